// Automatic records written as files from their hand-over copies on the trend's writer thread,
// while the intake goes on, and read back whole: every packet in its record, the record's own
// start time, the drive named by the channels' names.
#include "TrendFileTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <string>

using namespace trendfiletest;

namespace {

// Writes every record it is given into a file of its own (on the writer thread).
class FileSink : public ITrendRecordSink {
public:
    FileSink(CTrend* trend, std::string folder) : m_trend(trend), m_folder(std::move(folder)) {}
    void WriteRecord(const tagTrendRecord& record) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        const QString path = QString::fromStdString(m_folder + "/rec" + std::to_string(m_results.size() + 1) + ".osc");
        m_results.push_back(m_trend->WriteTrendFile(path, record));
        m_records.push_back({record.nFirstPacket, record.nLastPacket, record.stStart});
    }
    struct Written {
        std::uint32_t first, last;
        QDateTime start;
    };
    std::vector<int> Results()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_results;
    }
    std::vector<Written> Records()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_records;
    }

private:
    CTrend* m_trend;
    std::string m_folder;
    std::mutex m_lock;
    std::vector<int> m_results;
    std::vector<Written> m_records;
};

} // namespace

TEST(TrendFileRecords, RecordsHandedOverAreWrittenOnTheWriterThreadAndReadBackWhole)
{
    LoadTestModels();
    trendtest::ResetOsciState();
    SetOsciAutoSave(true);
    TempDir dir;
    trendtest::ManualClock clock(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6, 789)));
    CTrend trend(&clock);
    FileSink sink(&trend, dir.path().string());
    trend.SetRecordSink(&sink);
    trend.SetTimePerScreen(20.0f);

    // Two channels of drive 1 (no project is open: their names give the drive's name).
    for (int c : {0, 1}) {
        tagOsciChannel& ch =
            UseRow(c, 1 - c, "KV300", "1.00", c == 0 ? COMM_TYPE_SERIAL : COMM_TYPE_ETHERNET_UDP, c == 0 ? 2 : 4,
                   c == 0 ? QStringLiteral("Pump") : QString::fromUtf8("\xE6\xB3\xB5"));
        ch.nDrive = 1;
        ch.nConnState = 0;
        ch.szNote = QStringLiteral("note\n") + QString::number(c);
    }
    GetOsciChannelSet()->szText = QStringLiteral("auto");
    const std::uint32_t span = 16384;
    const std::uint32_t last = span + 99;
    // The second record starts 524 s after the first, with its first packet.
    for (std::uint32_t n = 0; n <= last; ++n) {
        if (n == span)
            clock.Set(clock.Now().addSecs(524));
        trendtest::Feed(trend, 0, n, n);
        trendtest::Feed(trend, 1, n, n);
    }
    trend.FlushRecordFile();
    trend.WaitForRecords();
    trend.Shutdown();

    const std::vector<int> results = sink.Results();
    const auto records = sink.Records();
    ASSERT_EQ(results, (std::vector<int>{0, 0}));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, 0u);
    EXPECT_EQ(records[1].last, last);
    for (size_t r = 0; r < records.size(); ++r) {
        SCOPED_TRACE(r);
        const QString path = QString::fromStdString(dir.path().string() + "/rec" + std::to_string(r + 1) + ".osc");
        ASSERT_EQ(trend.ReadTrendFile(path, 1), 0);
        const int packets = static_cast<int>(records[r].last - records[r].first) + 1;
        EXPECT_EQ(trend.GetFillCount(), packets * trendtest::P);
        EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 20.0f);
        const QTime start = records[r].start.time();
        EXPECT_EQ(trend.GetStartTime().time(), QTime(0, start.minute(), start.second(), start.msec()));
        const COsciChannelSet* set = GetOsciChannelSet();
        ASSERT_EQ(set->nChannelCount, 2);
        EXPECT_EQ(set->szText, QStringLiteral("auto"));
        // Display order: channel 1 first.
        EXPECT_EQ(set->aChannel[0].szName, QString::fromUtf8("\xE6\xB3\xB5\\Bus voltage"));
        EXPECT_EQ(set->aChannel[1].szName, QStringLiteral("Pump\\Output voltage"));
        EXPECT_EQ(set->aChannel[1].szNote, QStringLiteral("note\r0"));
        for (int pos = 0; pos < 2; ++pos) {
            const int channel = 1 - pos;
            const std::vector<int> got = trendtest::Samples(trend, pos, 0, packets * trendtest::P);
            for (int k = 0; k < packets; ++k) {
                const std::uint32_t n = records[r].first + static_cast<std::uint32_t>(k);
                const std::vector<int> packet(got.begin() + k * trendtest::P, got.begin() + (k + 1) * trendtest::P);
                ASSERT_EQ(packet, trendtest::Expected(n, channel)) << "packet " << n << " position " << pos;
            }
        }
    }
    trendtest::ResetOsciState();
    SetOsciFileLoading(false);
}

// A page queued for the page writer while the stream thread goes on storing packets (over the
// page's own positions, too): the file holds the page as it was when it was queued.
TEST(TrendFilePages, APageWrittenWhilePacketsComeIsThePageAsItWasQueued)
{
    LoadTestModels();
    trendtest::ResetOsciState();
    TempDir dir;
    trendtest::ManualClock clock(QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6, 789)));
    CTrend trend(&clock);
    trend.SetTimePerScreen(20.0f);
    for (int c : {0, 1}) {
        tagOsciChannel& ch = UseRow(c, c, "KV300", "1.00", COMM_TYPE_ETHERNET_UDP, c == 0 ? 2 : 4);
        ch.nDrive = 1;
        ch.nConnState = 0;
    }
    constexpr std::uint32_t kPackets = 2000;
    for (std::uint32_t n = 0; n < kPackets; ++n) {
        trendtest::Feed(trend, 0, n, n);
        trendtest::Feed(trend, 1, n, n);
    }
    const int last = static_cast<int>(kPackets) * trendtest::P - 1;
    const QString now = QString::fromStdString(dir.path().string() + "/now.osc");
    const QString later = QString::fromStdString(dir.path().string() + "/later.osc");
    ASSERT_EQ(trend.WriteTrendFile(now, 1, 0, last, 0), 0);

    std::atomic<int> result{1};
    std::atomic<bool> queued{false};
    std::atomic<std::uint32_t> fed{0};
    // The stream goes on a whole ring later, over every slot of the page, while the page waits
    // and while it is written.
    std::thread stream([&] {
        while (!queued.load())
            std::this_thread::yield();
        for (std::uint32_t n = TREND_RING_PACKETS; n < TREND_RING_PACKETS + kPackets; ++n) {
            trendtest::Feed(trend, 0, n, n);
            trendtest::Feed(trend, 1, n, n);
            ++fed;
        }
    });
    trend.HoldPageWrites(true);
    trend.WriteTrendFileLater(later, 1, 0, last, [&](int r) { result = r; });
    queued = true;
    while (fed.load() < 100)
        std::this_thread::yield();
    trend.HoldPageWrites(false);
    stream.join();
    trend.WaitForPageWrites();
    EXPECT_EQ(result.load(), 0);
    QFile a(now);
    QFile b(later);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
    trend.Shutdown();
    trendtest::ResetOsciState();
}
