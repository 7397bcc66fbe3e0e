// The trend under load from two threads, as in an acquisition: a producer on its own thread
// stores packets of 20 channels at ten times the real rate (a round of 20 packets every 3.2 ms)
// while the user interface thread reads values and samples, moves cursors, copies the
// connection state, rotates the ring and clears it, and the writer thread copies and writes the
// records the producer hands over. No reader and no record ever sees half a packet.
#include "TrendTestSupport.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace trendtest;

namespace {

// Every packet number the producer sends is a multiple of kStep, so that records rotate every
// 1,024 rounds instead of every 16,384.
constexpr std::uint32_t kStep = 16;
constexpr int kRounds = 3000;

std::uint16_t ValueOf(std::uint32_t n, int c)
{
    return static_cast<std::uint16_t>((n / kStep * 31u + static_cast<std::uint32_t>(c)) % 30011u);
}

// A packet is whole when all its samples are one value (the producer sends flat packets) or all
// are missing.
bool Whole(const int* s)
{
    for (int k = 1; k < P; ++k)
        if (s[k] != s[0])
            return false;
    return true;
}

// Checks every record as the writer hands it over, and keeps only counts.
class CheckingSink : public ITrendRecordSink {
public:
    void WriteRecord(const tagTrendRecord& record) override
    {
        ++records;
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            if (!record.aChannel[c].bUsed)
                continue;
            if (record.aSamples[c].size() != static_cast<size_t>(record.SampleCount())) {
                ++faults;
                continue;
            }
            for (int k = 0; k < record.PacketCount(); ++k) {
                const std::uint32_t n = record.nFirstPacket + static_cast<std::uint32_t>(k);
                const int* s = record.aSamples[c].data() + k * P;
                const bool gap = s[0] == OSCI_NO_SAMPLE && Whole(s);
                const bool right = n % kStep == 0 && s[0] == ValueOf(n, c) && Whole(s);
                if (right)
                    ++packets;
                else if (!gap)
                    ++faults;
            }
        }
    }
    std::atomic<int> records{0};
    std::atomic<long long> packets{0};
    std::atomic<long long> faults{0};
};

} // namespace

TEST(TrendThreads, AProducerAtTenTimesTheRealRateAgainstReadersRotationsAndClears)
{
    ResetOsciState();
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
        UseChannel(c, 1 + c / 5, 100 + c, c % 2 ? 10 : -10);
    SetOsciAutoSave(true);
    CheckingSink sink;
    CTrend trend;
    trend.SetRecordSink(&sink);
    trend.SetPlotRectData({0, 20, 640, 420});
    trend.SetPlotColumns(641);
    trend.SetSamplesPerScreen(20000);
    trend.SetSamplePeriod(32);
    trend.SetRunState(1, 0);

    std::atomic<int> round{0};
    std::atomic<bool> producing{true};
    // The producer goes on past its rounds until the reader has rotated and cleared the ring under
    // it, however slowly a loaded machine runs the reader.
    std::atomic<bool> readerDone{false};
    std::thread producer([&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (int r = 0; r < kRounds || (!readerDone.load() && r < 20 * kRounds); ++r) {
            const std::uint32_t n = static_cast<std::uint32_t>(r) * kStep;
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
                const tagEthernetOscilloBody b = FlatPacket(c, ValueOf(n, c));
                trend.AddPacket(n, &b);
            }
            round.store(r + 1);
            std::this_thread::sleep_until(t0 + std::chrono::microseconds(3200) * (r + 1));
        }
        producing.store(false);
    });

    std::mt19937 random(7);
    std::vector<int> packet(P);
    long long halves = 0;
    bool linearized = false;
    bool cleared = false;
    int reads = 0;
    while (producing.load()) {
        const int c = static_cast<int>(random() % OSCI_CHANNEL_COUNT);
        trend.SetCursorOffsets(static_cast<int>(random() % 640), static_cast<int>(random() % 640), 1);
        trend.FormatCursorAValue(c);
        trend.FormatCursorBValue(c);
        trend.FormatCursorDelta(c);
        trend.FormatLastValue(c);
        trend.FormatMaxValue(c);
        trend.FormatMinValue(c);
        trend.FormatCursorTimeDelta();
        trend.FormatChannelUnit(c);
        trend.SetDriveConnState(1 + c / 5, reads % 7 == 0 ? 1 : 0);
        // The newest packet in view, and any packet slot, are whole.
        const int view = trend.GetViewPos();
        if (view >= P - 1 && trend.CopySamples(c, view - (P - 1), P, packet.data()) == P && !Whole(packet.data()))
            ++halves;
        const int slot = static_cast<int>(random() % TREND_RING_PACKETS);
        if (trend.CopySamples(c, slot * P, P, packet.data()) == P && !Whole(packet.data()))
            ++halves;
        tagTrendMinMax mm[4];
        trend.CopyEnvelope(c, 0, slot * 4, 4, mm);
        ++reads;
        const int r = round.load();
        if (!linearized && r >= 1400 && trend.GetFillCount() == N) {
            trend.Linearize(); // the ring rotates under the running intake
            linearized = true;
        }
        if (!cleared && r >= 2200) {
            trend.FlushRecordFile();
            trend.ClearAll();
            cleared = true;
        }
        if (linearized && cleared)
            readerDone.store(true);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    producer.join();
    trend.FlushRecordFile();
    trend.WaitForRecords();
    trend.Shutdown();

    EXPECT_EQ(halves, 0);
    EXPECT_TRUE(linearized);
    EXPECT_TRUE(cleared);
    // Two rotations, the flush before the clear and the last flush.
    EXPECT_GE(sink.records.load(), 4);
    EXPECT_EQ(sink.faults.load(), 0);
    EXPECT_GT(sink.packets.load(), 0);
    EXPECT_GT(reads, 100);
    ResetOsciState();
}
