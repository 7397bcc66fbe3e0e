// The oscilloscope window while drives stream: twenty channels of two simulated drives run,
// paused and stopped from the toolbar, the plot painted by the view's own timer meanwhile (the
// stream thread fills the rings while the user interface thread draws them).
#include "AcqTestSupport.h"
#include "MFCToolBarToolTip.h"
#include "support/QtDialogTestSupport.h"

#include <QAction>
#include <QTest>

#include <algorithm>

using namespace acqtest;

namespace {

// Qt's raster engine fills large spans on a thread pool of its own, whose hand-over the sanitizer
// cannot see (Qt is not instrumented): under ThreadSanitizer the view stays hidden and only the
// acquisition, the timers and the toolbar run against the streaming threads.
#if defined(__SANITIZE_THREAD__)
constexpr bool kPaints = false;
#else
constexpr bool kPaints = true;
#endif

// --- simulated drives from the toolbar ------------------------------------------------------------

// The drives' streams are paced: each drive sends its next datagram once the view has taken the
// one before. A receiving thread that lags on a busy machine then finds no full socket buffer
// that drops datagrams, so a missing sample can only be the view's own loss.
class ToolbarRun : public AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        sim = std::make_unique<Simulation>(
            std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.2", 0}, {"KV300", "1.00", "127.0.0.3", 0}});
        ASSERT_TRUE(sim->Ok());
        for (size_t k = 0; k < kDrives; ++k)
            sim->DriveAt(k).PaceStream(true);
        Open({UdpRecord("KV300", "1.00", "K1", "127.0.0.2", sim->UdpPort(0)),
              UdpRecord("KV300", "1.00", "K2", "127.0.0.3", sim->UdpPort(1))});
        ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
        bar->SetMachine(Drive(0));
        view->resize(600, 400);
        if (kPaints) {
            view->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        }
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        if (view && view->IsRunning()) {
            bar->OnStop();
            PumpUntil([this] { return !view->IsRunning(); });
        }
        AcqTest::TearDown();
        sim.reset();
    }
    bool Enabled(int id)
    {
        bar->UpdateToolBar();
        return bar->CommandAction(id)->isEnabled();
    }
    // Every ring index of the channel from its first to its last packet holds a sample.
    int MissingSamples(int k) const
    {
        std::uint32_t head = 0;
        if (!view->Trend().GetHeadPacket(&head))
            return -1;
        const int end = view->Trend().PacketIndex(head) + OSCI_PACKET_SAMPLES;
        std::vector<int> samples(static_cast<size_t>(end));
        view->Trend().CopySamples(k, 0, end, samples.data());
        // The drives number their packets from 1, so that the ring's first packet holds none:
        // count between the channel's first and last sample.
        const auto sampled = [](int v) { return v != OSCI_NO_SAMPLE; };
        const auto first = std::find_if(samples.begin(), samples.end(), sampled);
        const auto last = std::find_if(samples.rbegin(), samples.rend(), sampled).base();
        return first < last ? static_cast<int>(std::count(first, last, OSCI_NO_SAMPLE)) : -1;
    }

    // The newest packet of drive k the view has stored in every channel of the drive (a datagram
    // is stored one record after the other), 0 before any: the drives number their packets from 1
    // (see StartStreams).
    int Taken(size_t k)
    {
        const COsciChannelSet* set = GetOsciChannelSet();
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        int taken = -1;
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
            const tagOsciChannel& c = set->aChannel[i];
            if (c.bUsed && c.nDrive == static_cast<int>(k) + 1)
                taken = taken < 0 ? c.nLastPacket : std::min(taken, c.nLastPacket);
        }
        return taken;
    }
    // Once both drives have taken their channel maps (the run has started), their streams begin
    // with packet 1.
    bool StartStreams()
    {
        if (!PumpUntil([&] { return view->IsRunning() && Drive(0)->osciActive && Drive(1)->osciActive; }))
            return false;
        for (size_t k = 0; k < kDrives; ++k)
            sim->DriveAt(k).SetStreamPacket(1);
        return true;
    }
    // Relays until every drive's stream has reached packet `last`: a drive's next datagram is
    // released as soon as the view has stored the one before, and none beyond `last`.
    bool StreamTo(int last)
    {
        return PumpUntil([&] {
            bool reached = true;
            for (size_t k = 0; k < kDrives; ++k) {
                const int taken = Taken(k);
                if (taken >= last)
                    continue;
                reached = false;
                if (taken >= released[k] && released[k] < last) {
                    sim->DriveAt(k).ReleaseStreamPackets(1);
                    ++released[k];
                }
            }
            return reached;
        });
    }
    // Streams n more packets of each drive, every one stored by the view; false when one of them
    // is not stored in time.
    bool StreamPackets(int n)
    {
        const int from = *std::max_element(std::begin(released), std::end(released));
        for (int i = 1; i <= n; ++i)
            if (!StreamTo(from + i))
                return false;
        return true;
    }

    static constexpr size_t kDrives = 2;
    std::unique_ptr<Simulation> sim;
    int released[kDrives] = {};
};

TEST_F(ToolbarRun, TheButtonsRunPauseAndStopTwentyStreamedChannelsAndThePlotRepaintsAtTheTimerRate)
{
    EXPECT_FALSE(Enabled(32797)); // no channel yet
    // Twenty channels from the two drives' signal tables.
    int channels = 0;
    for (int k = 0; k < 2; ++k) {
        const tagSignalTable* table = GetSeatedSignalTable(Drive(k));
        ASSERT_TRUE(table);
        for (int row = 0; row < table->count && channels < OSCI_CHANNEL_COUNT; ++row) {
            AddChannel(k, row);
            ++channels;
        }
    }
    ASSERT_EQ(OSCI_CHANNEL_COUNT, channels);
    EXPECT_TRUE(Enabled(32797));
    EXPECT_TRUE(Enabled(32811)); // the current drive streams and is connected

    bar->CommandAction(32797)->trigger();
    ASSERT_TRUE(StartStreams());
    // The channel's packet counter belongs to the stream while it runs: read under the trend lock.
    const auto lastPacket = [&] {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        return GetOsciChannelSet()->aChannel[19].nLastPacket;
    };
    ASSERT_TRUE(StreamPackets(21));
    EXPECT_GT(lastPacket(), 20);
    EXPECT_FALSE(Enabled(32797));
    EXPECT_TRUE(Enabled(32798));
    EXPECT_TRUE(Enabled(32799));
    EXPECT_FALSE(Enabled(32811));
    EXPECT_FALSE(Enabled(32906));
    // The redraw timer repaints the plot while the run goes on.
    if (kPaints) {
        // Packet by packet, so that the run is not found stalled meanwhile.
        const int paints = view->FullPaints();
        for (int n = 0; view->FullPaints() < paints + 3; ++n) {
            ASSERT_LT(n, 300) << "no repaint while 300 packets streamed";
            ASSERT_TRUE(StreamPackets(1));
        }
    }
    EXPECT_EQ(200, view->RedrawPeriod());

    bar->CommandAction(32798)->trigger();
    EXPECT_EQ(1, view->m_bPaused);
    EXPECT_TRUE(Enabled(32797));
    EXPECT_FALSE(Enabled(32798));
    // The stream goes on into the rings while the plot stands still.
    const int bodies = view->m_nBodyCount.load();
    ASSERT_TRUE(StreamPackets(3));
    EXPECT_GT(view->m_nBodyCount.load(), bodies + 40);

    bar->CommandAction(32799)->trigger();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
    ASSERT_TRUE(ReplayPagesWritten());
    EXPECT_EQ(1, view->ReplayRecordsWritten());
    EXPECT_TRUE(Enabled(32797));
    EXPECT_TRUE(Enabled(32906));
    // Every packet of every channel arrived.
    for (int k = 0; k < OSCI_CHANNEL_COUNT; ++k)
        EXPECT_EQ(0, MissingSamples(k)) << k;
}

} // namespace

KIVORA_QT_TEST_MAIN()
