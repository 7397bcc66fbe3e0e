// A long acquisition with automatic recording: 20 channels and 40,000 packets, twice around the
// ring, written by the trend's own record sink into record files and read back, every packet in
// exactly one record, the flush at the end after the ring was put in time order included.
#include "TrendFileTestSupport.h"

#include <filesystem>
#include <thread>

using namespace trendfiletest;

TEST(TrendRecordStream, TwentyChannelsOfFortyThousandPacketsLandInRecordFilesEveryPacketOnce)
{
    LoadTestModels();
    trendtest::ResetOsciState();
    TempDir dir;
    SetOsciAutoSave(true);
    SetOsciSavePath(QString::fromStdString(dir.path().string()));
    trendtest::ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    CTrend trend(&clock);
    trendtest::NotingFileSink sink(&trend);
    trend.SetRecordSink(&sink);
    trendtest::RestoreFileSink restore(trend);

    // 20 value channels of KV300 rows, in channel order.
    const CFunCodeData* model = Model("KV300", "1.00");
    ASSERT_TRUE(model);
    std::vector<int> rows;
    for (int r = 0; r < model->comSignals->count; ++r)
        if (model->comSignals->items[r].sigType == 0)
            rows.push_back(r);
    ASSERT_FALSE(rows.empty());
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
        tagOsciChannel& ch =
            UseRow(c, c, "KV300", "1.00", COMM_TYPE_SERIAL, rows[static_cast<size_t>(c) % rows.size()]);
        ch.nDrive = 1;
        ch.nConnState = 0;
    }

    trend.ClearAll();
    trend.SetRunState(1, 0);
    const std::uint32_t packets = 40000;
    for (std::uint32_t n = 0; n < packets; ++n) {
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            const tagEthernetOscilloBody b = trendtest::Packet(c, n);
            trend.AddPacket(n, &b);
        }
        // A drive sends a packet every 32 ms, which leaves the writer two minutes to copy a
        // record before the ring overwrites it; this stream waits for the writer instead.
        if (trend.GetPendingRecordCount() > 0)
            trend.WaitForRecords();
    }
    // The end of the acquisition: the ring in time order, then the last record.
    trend.SetRunState(0, 0);
    trend.Linearize();
    trend.FlushRecordFile();
    trend.WaitForRecords();

    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    {
        std::lock_guard<std::mutex> g(sink.lock);
        ranges = sink.ranges;
        for (const std::thread::id& id : sink.threads)
            EXPECT_NE(id, std::this_thread::get_id()) << "a record was written on the stream thread";
    }
    ASSERT_EQ(ranges.size(), 3u);
    std::uint32_t next = 0;
    for (const auto& r : ranges) {
        EXPECT_EQ(r.first, next);
        next = r.second + 1;
    }
    EXPECT_EQ(next, packets);

    for (size_t r = 0; r < ranges.size(); ++r) {
        SCOPED_TRACE(r);
        const std::string name = r == 0 ? "20240305 070809.osc" : "20240305 070809_" + std::to_string(r + 1) + ".osc";
        ASSERT_EQ(trend.ReadTrendFile(QString::fromStdString((dir / name).string()), 1), 0);
        const int count = static_cast<int>(ranges[r].second - ranges[r].first) + 1;
        ASSERT_EQ(trend.GetFillCount(), count * trendtest::P);
        ASSERT_EQ(GetOsciChannelSet()->nChannelCount, OSCI_CHANNEL_COUNT);
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            const std::vector<int> got = trendtest::Samples(trend, c, 0, count * trendtest::P);
            std::vector<int> want;
            want.reserve(got.size());
            for (int k = 0; k < count; ++k) {
                const std::vector<int> p = trendtest::Expected(ranges[r].first + static_cast<std::uint32_t>(k), c);
                want.insert(want.end(), p.begin(), p.end());
            }
            ASSERT_TRUE(got == want) << "channel " << c;
        }
    }
    trend.Shutdown();
    SetOsciFileLoading(false);
    SetOsciSavePath(QString());
    trendtest::ResetOsciState();
}
