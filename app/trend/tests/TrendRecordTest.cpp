// The automatic recording's hand-over, against a sink that keeps every record: the record budget,
// consecutive records of whole packets, a lagging drive, a restarted stream and a restart of one
// drive among others, the flush after a rotated ring, a held-up sink, the end of a run while a
// record is being written, and a clear while records still wait for their samples.
#include "TrendTestSupport.h"

#include <chrono>
#include <future>
#include <string>

using namespace trendtest;

namespace {

constexpr std::uint32_t kSpan = 16383; // packets per record with 1 to 20 channels, less one

// Every packet of the record's channel c from packet `from` on is the packet of that number, and
// every one before it is that packet or a gap (it may have been overwritten before the copy).
void ExpectRecordPackets(const tagTrendRecord& r, int c, std::uint32_t exactFrom = 0)
{
    ASSERT_EQ(r.aSamples[c].size(), static_cast<size_t>(r.SampleCount())) << "channel " << c;
    for (int k = 0; k < r.PacketCount(); ++k) {
        const std::uint32_t n = r.nFirstPacket + static_cast<std::uint32_t>(k);
        const std::vector<int> got = RecordPacket(r, c, k);
        const bool exact = n >= exactFrom;
        if (got == Expected(n, c) || (!exact && got == Gap()))
            continue;
        ADD_FAILURE() << "record " << r.nFirstPacket << ".." << r.nLastPacket << " channel " << c << " packet " << n
                      << " holds " << got[0] << "..." << got[63];
        return;
    }
}

} // namespace

class TrendRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsciState();
        SetOsciAutoSave(true);
        trend.SetRecordSink(&sink);
    }
    void TearDown() override
    {
        sink.Release();
        trend.Shutdown();
        ResetOsciState();
    }
    // Feeds packets first to last of channel c and lets the writer finish every record handed
    // over that waits for no lagging drive before the next packet, so that what a record holds
    // does not depend on timing.
    void FeedSync(int c, std::uint32_t first, std::uint32_t last)
    {
        for (std::uint32_t n = first;; ++n) {
            Feed(trend, c, n, n);
            if (trend.GetPendingRecordCount() > 0)
                trend.WaitForSettledRecords();
            if (n == last)
                break;
        }
    }
    std::vector<tagTrendRecord> Written()
    {
        trend.WaitForRecords();
        return sink.Records();
    }

    ManualClock clock;
    RecordingSink sink;
    CTrend trend{&clock};
};

TEST_F(TrendRecords, TheBudgetGivesSixteenThousandPacketsPerRecordForAnyChannelCount)
{
    const QDateTime constructed = trend.GetStartTime();
    for (int count = 0; count <= OSCI_CHANNEL_COUNT; ++count) {
        SCOPED_TRACE(count);
        GetOsciChannelSet()->nChannelCount = count;
        clock.Set(clock.Now().addSecs(1));
        trend.BeginRecordFile(5);
        EXPECT_EQ(trend.GetRecordLimit(), count == 0 ? 20000 : 16384);
        EXPECT_FLOAT_EQ(GetTrendFileLimitMB(), 4.0f * static_cast<float>(count));
        EXPECT_TRUE(trend.IsRecording());
        EXPECT_EQ(trend.GetRecordFirst(), 5u);
        EXPECT_EQ(trend.GetRecordStartTime(), clock.Now());
    }
    // A record keeps its own start time; the data's start time stays.
    EXPECT_EQ(trend.GetStartTime(), constructed);
}

TEST_F(TrendRecords, ConsecutiveRecordsHoldConsecutiveWholePackets)
{
    UseChannel(0);
    const std::uint32_t p = 7;
    const QDateTime t1 = clock.Now();
    FeedSync(0, p, p + kSpan - 1);
    const QDateTime t2 = t1.addSecs(524);
    clock.Set(t2);
    FeedSync(0, p + kSpan, p + 2 * kSpan - 1);
    clock.Set(t2.addSecs(524));
    FeedSync(0, p + 2 * kSpan, p + 3 * kSpan);
    const auto records = Written();
    ASSERT_EQ(records.size(), 3u);
    for (size_t r = 0; r < records.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(records[r].nFirstPacket, p + static_cast<std::uint32_t>(r) * kSpan);
        EXPECT_EQ(records[r].nLastPacket, p + static_cast<std::uint32_t>(r + 1) * kSpan - 1);
        ExpectRecordPackets(records[r], 0, records[r].nFirstPacket);
        EXPECT_TRUE(records[r].aSamples[1].empty());
        EXPECT_EQ(records[r].aChannel[0].bUsed, 1);
        EXPECT_EQ(records[r].aChannel[0].pSamples, nullptr);
        EXPECT_EQ(records[r].aChannel[0].pSignal, nullptr);
        EXPECT_EQ(records[r].nChannelCount, 1);
        EXPECT_EQ(records[r].nPacketPeriod, OSCI_PACKET_PERIOD);
    }
    EXPECT_EQ(records[0].stStart, t1);
    EXPECT_EQ(records[1].stStart, t2);
    EXPECT_EQ(trend.GetRecordFirst(), p + 3 * kSpan);
    EXPECT_EQ(trend.GetRecordStartTime(), t2.addSecs(524));
}

TEST_F(TrendRecords, ARecordBegunAtPacketZeroStartsWithPacketZero)
{
    UseChannel(0);
    GetOsciChannelSet()->szText = QStringLiteral("set note");
    trend.SetTimePerScreen(10.0f);
    FeedSync(0, 0, kSpan);
    const auto records = Written();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nFirstPacket, 0u);
    EXPECT_EQ(records[0].nLastPacket, kSpan - 1);
    EXPECT_EQ(RecordPacket(records[0], 0, 0), Expected(0, 0));
    ExpectRecordPackets(records[0], 0, 0);
    EXPECT_EQ(records[0].szText, QStringLiteral("set note"));
    EXPECT_FLOAT_EQ(records[0].fTimePerScreen, 10.0f);
}

TEST_F(TrendRecords, ADriveAFewPacketsBehindDoesNotRotateAndEndsTheRecordWithItsOwnPackets)
{
    UseChannel(0, 1);
    UseChannel(1, 2);
    // Drive 2 sends, at every moment, the packet 30 numbers behind drive 1's, from the start on.
    const std::uint32_t behind = TREND_LAG_PACKETS;
    const std::uint32_t start = 1000;
    const std::uint32_t first = start - behind;
    const std::uint32_t rotation = first + kSpan;
    for (std::uint32_t n = start; n <= rotation + 2 * behind; ++n) {
        FeedSync(0, n, n);
        // While a packet of the lagging drive up to the record's last is still to come, the
        // record waits for it.
        if (n >= rotation && n - behind < rotation) {
            EXPECT_EQ(trend.GetPendingRecordCount(), 1) << n;
        }
        FeedSync(1, n - behind, n - behind);
    }
    const auto records = Written();
    ASSERT_EQ(records.size(), 1u);
    // The first record reaches back to the lagging drive's first packet, and its packets up to
    // the record's last came after the hand-over: they are in the record, not gaps.
    EXPECT_EQ(records[0].nFirstPacket, first);
    EXPECT_EQ(records[0].nLastPacket, rotation - 1);
    ExpectRecordPackets(records[0], 0, start);
    ExpectRecordPackets(records[0], 1, first);
    EXPECT_EQ(trend.GetRecordFirst(), rotation);
    // Its later packets belong to the next record, which ends with the positions it never sent.
    trend.FlushRecordFile();
    const auto after = Written();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].nFirstPacket, rotation);
    for (int k = 0; k < after[1].PacketCount(); ++k) {
        const std::uint32_t n = rotation + static_cast<std::uint32_t>(k);
        ASSERT_EQ(RecordPacket(after[1], 1, k), n <= rotation + behind ? Expected(n, 1) : Gap()) << n;
    }
}

TEST_F(TrendRecords, ARestartedStreamEndsTheRecordAtTheNewestPacketAndOpensANewOne)
{
    UseChannel(0);
    FeedSync(0, 0, 1000);
    const QDateTime restart = clock.Now().addSecs(40);
    clock.Set(restart);
    FeedSync(0, 0, 10);
    const auto records = Written();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nFirstPacket, 0u);
    EXPECT_EQ(records[0].nLastPacket, 1000u);
    // The new stream reuses the numbers but goes on after packet 1,000: the old record keeps
    // every packet of its own, packet 0 included.
    ExpectRecordPackets(records[0], 0, 0);
    EXPECT_EQ(trend.GetRecordFirst(), 1001u);
    EXPECT_EQ(trend.GetRecordStartTime(), restart);
    trend.FlushRecordFile();
    const auto after = Written();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].nFirstPacket, 1001u);
    EXPECT_EQ(after[1].nLastPacket, 1011u);
    for (int k = 0; k < after[1].PacketCount(); ++k)
        ASSERT_EQ(RecordPacket(after[1], 0, k), Expected(static_cast<std::uint32_t>(k), 0)) << k;
}

TEST_F(TrendRecords, ARestartOfOneDriveIsOneHandOverAndLeavesEveryOtherDrivesPacketsWhereTheyAre)
{
    UseChannel(0, 1);
    UseChannel(1, 2);
    UseChannel(2, 2);
    // Drive 2 (channels 1 and 2) starts its numbers again at packet 21,000 of drive 1, after the
    // ring has wrapped.
    constexpr std::uint32_t kRestart = 21000;
    constexpr std::uint32_t kLast = 21999;
    auto drive2 = [&](std::uint32_t n) { return n < kRestart ? n : n - kRestart; };
    for (std::uint32_t n = 0; n <= kLast; ++n) {
        FeedSync(1, drive2(n), drive2(n));
        FeedSync(2, drive2(n), drive2(n));
        FeedSync(0, n, n);
    }
    trend.SetRunState(0, 0);
    trend.Linearize();
    trend.FlushRecordFile();

    // The ring: drive 1 whole; drive 2 its old stream, then the new one where it went on.
    const std::vector<int> ring[3] = {Samples(trend, 0, 0, N), Samples(trend, 1, 0, N), Samples(trend, 2, 0, N)};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < TREND_RING_PACKETS; ++k) {
            const std::uint32_t n = kLast - static_cast<std::uint32_t>(TREND_RING_PACKETS - 1 - k);
            const std::vector<int> got(ring[c].begin() + k * P, ring[c].begin() + (k + 1) * P);
            ASSERT_EQ(got, Expected(c == 0 ? n : drive2(n), c)) << "channel " << c << " packet " << n;
        }

    // One record up to the restart, one from it on: every packet of each drive in exactly one.
    const auto records = Written();
    ASSERT_EQ(records.size(), 3u);
    const std::uint32_t bounds[3][2] = {{0, kSpan - 1}, {kSpan, kRestart - 1}, {kRestart, kLast}};
    for (size_t r = 0; r < records.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(records[r].nFirstPacket, bounds[r][0]);
        EXPECT_EQ(records[r].nLastPacket, bounds[r][1]);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < records[r].PacketCount(); ++k) {
                const std::uint32_t n = records[r].nFirstPacket + static_cast<std::uint32_t>(k);
                ASSERT_EQ(RecordPacket(records[r], c, k), Expected(c == 0 ? n : drive2(n), c))
                    << "channel " << c << " packet " << n;
            }
    }
}

TEST_F(TrendRecords, TheFlushAfterRotatingAFullRingHoldsItsOwnPacketsUpToTheNewest)
{
    UseChannel(0);
    FeedSync(0, 0, 25000);
    trend.SetRunState(0, 0);
    trend.Linearize();
    trend.FlushRecordFile();
    const auto records = Written();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nFirstPacket, kSpan);
    EXPECT_EQ(records[1].nLastPacket, 25000u);
    ExpectRecordPackets(records[1], 0, kSpan);
    // The flush leaves the record open.
    EXPECT_TRUE(trend.IsRecording());
}

TEST_F(TrendRecords, AHeldUpSinkDoesNotHoldUpTheIntakeAndOverwrittenPacketsBecomeGaps)
{
    UseChannel(0);
    sink.Hold();
    Feed(trend, 0, 0, 60000); // hands over three records while the first is being written
    sink.WaitEntered(1);
    EXPECT_EQ(trend.GetPendingRecordCount(), 3);
    EXPECT_EQ(trend.GetFillCount(), N);
    sink.Release();
    const auto records = Written();
    ASSERT_EQ(records.size(), 3u);
    ExpectRecordPackets(records[0], 0, kSpan);
    // The ring holds packets 40,001 to 60,000 when the later records are copied.
    EXPECT_EQ(records[1].nFirstPacket, kSpan);
    for (int k = 0; k < records[1].PacketCount(); ++k)
        ASSERT_EQ(RecordPacket(records[1], 0, k), Gap()) << k;
    EXPECT_EQ(records[2].nFirstPacket, 2 * kSpan);
    for (int k = 0; k < records[2].PacketCount(); ++k) {
        const std::uint32_t n = 2 * kSpan + static_cast<std::uint32_t>(k);
        ASSERT_EQ(RecordPacket(records[2], 0, k), n >= 40001 ? Expected(n, 0) : Gap()) << n;
    }
}

TEST_F(TrendRecords, TheEndOfARunWaitsForNoRecordBeingWritten)
{
    // A channel that converts by a parameter of a drive that is not there: its own rated value
    // stands in.
    tagOsciChannel& ch = UseChannel(0);
    ch.nConvert = 2;
    ch.fRated = 12.5f;
    ch.pTermValue[0] = {0x7FFFFFFFu, 2, 5};
    trend.SetRecordPacketCap(4);
    sink.Hold();
    Feed(trend, 0, 0, 5);
    // The record waits for its drive parameters, which only the user interface thread takes.
    trend.TakeRecordTerms();
    sink.WaitEntered(1);
    // The end of the run while the writer is in the middle of that record: the user interface
    // thread (here another one, so that a wait cannot hang the test) comes back at once.
    auto stop = std::async(std::launch::async, [this] {
        trend.SetRunState(0, 0);
        trend.Linearize();
        trend.FlushRecordFile();
    });
    const bool returned = stop.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    sink.Release();
    stop.wait();
    EXPECT_TRUE(returned) << "the end of the run waited for the record being written";
    const auto records = Written();
    ASSERT_EQ(records.size(), 2u);
    for (const tagTrendRecord& r : records) {
        EXPECT_TRUE(r.bTermsRead);
        EXPECT_FLOAT_EQ(r.aTermRated[0], 12.5f);
    }
}

TEST_F(TrendRecords, AClearKeepsTheSamplesOfEveryRecordHandedOver)
{
    UseChannel(0);
    sink.Hold();
    Feed(trend, 0, 0, 20000);
    sink.WaitEntered(1);
    trend.FlushRecordFile();
    EXPECT_EQ(trend.GetPendingRecordCount(), 2);
    trend.ClearAll();
    sink.Release();
    const auto records = Written();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nFirstPacket, kSpan);
    EXPECT_EQ(records[1].nLastPacket, 20000u);
    ExpectRecordPackets(records[1], 0, kSpan);
}

TEST_F(TrendRecords, ARecordNeverSpansMoreThanTheRing)
{
    UseChannel(0);
    Feed(trend, 0, 0, 10);
    Feed(trend, 0, 100000, 100000);
    const auto records = Written();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].nFirstPacket, 80000u);
    EXPECT_EQ(records[0].nLastPacket, 99999u);
    EXPECT_EQ(records[0].PacketCount(), TREND_RING_PACKETS);
    EXPECT_EQ(trend.GetRecordFirst(), 100000u);
}

TEST_F(TrendRecords, NothingIsHandedOverWithoutAutoSaveWhileDeletingOrWithoutAnOpenRecord)
{
    UseChannel(0);
    trend.FlushRecordFile(); // no record open
    SetOsciAutoSave(false);
    Feed(trend, 0, 0, kSpan + 5);
    EXPECT_FALSE(trend.IsRecording());
    trend.FlushRecordFile();
    SetOsciAutoSave(true);
    Feed(trend, 0, kSpan + 6, kSpan + 7);
    ASSERT_TRUE(trend.IsRecording());
    SetDeletingDrives(true);
    trend.FlushRecordFile();
    SetDeletingDrives(false);
    EXPECT_TRUE(Written().empty());
    // Without a sink nothing is handed over; the record state goes on.
    trend.SetRecordSink(nullptr);
    trend.FlushRecordFile();
    EXPECT_EQ(trend.GetPendingRecordCount(), 0);
    trend.SetRecordSink(&sink);
    trend.FlushRecordFile();
    ASSERT_EQ(Written().size(), 1u);
}
