// The trend's rings without drives: where packets land (also for packet numbers past 2^31),
// the view and fill count, late and restarted streams, bit channels and ranges, the view held by
// the slowest live channel, the rotation into time order, the envelopes and the clearing.
#include "TrendTestSupport.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>

using namespace trendtest;

// Exercises the trend's sample rings with synthetic packets and no drive: a test sets up channels
// in the shared channel set, feeds numbered packets and reads back samples, counters, view and
// envelopes. Nearly every check rests on one rule, that packet n takes the 64 positions from n x
// 64 modulo the ring size N, so expected indexes are worked out rather than recorded. The channel
// set lives outside the fixture and is reset around each test. Rotation and restarted streams
// shift where later packets land, so the order of feeding, rotating and clearing matters within a
// test.
class TrendRing : public ::testing::Test {
protected:
    // The members are already constructed when this runs, so the reset reaches the channel state
    // after the trend exists; the one in TearDown runs before the trend is destroyed.
    void SetUp() override { ResetOsciState(); }
    void TearDown() override { ResetOsciState(); }

    // Declared before the trend, which holds its address: members are built in this order and
    // destroyed in reverse, so the clock outlives its user.
    ManualClock clock;
    CTrend trend{&clock};
};

// --- where packets land ---

struct RingCase {
    // Also the text a failing case is reported with, through PrintTo.
    const char* what;
    std::vector<std::uint32_t> packets; // in order, all for channel 0
    // Samples from index 0 to the end of the newest packet, whether or not the earlier slots were
    // ever written, and at most N: a lone packet 100 would give 101 x 64.
    int fill;
    // Index of the last sample of the newest packet, hence the + 63 in the cases.
    int view;
    // The number that arrived last on the channel, even if its samples were dropped as late.
    std::uint32_t latest;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const RingCase& c, std::ostream* os) { *os << c.what; }

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> out;
    // The end is tested after the push, so a range may end at 4,294,967,295; a condition n <= last
    // would hold for every value there. Requires first <= last, otherwise n wraps through 0 first.
    for (std::uint32_t n = first;; ++n) {
        out.push_back(n);
        if (n == last)
            break;
    }
    return out;
}

// The 64-bit parameter keeps n x 64 from overflowing. Packet 2^31 is 3,648 modulo 20,000 and so
// starts at index 3,648 x 64 = 233,472.
int IndexOf(std::uint64_t n) { return static_cast<int>(n * 64 % N); }

// Adds the case parameter to the fixture; each case gets a fresh trend and clock.
class TrendRingCases : public TrendRing, public ::testing::WithParamInterface<RingCase> {};

TEST_P(TrendRingCases, PacketsLandAtTheirIndexAndMoveTheViewAndTheFill)
{
    const RingCase& c = GetParam();
    UseChannel(0);
    for (std::uint32_t n : c.packets) {
        const tagEthernetOscilloBody b = Packet(0, n);
        trend.AddPacket(n, &b);
    }
    EXPECT_EQ(trend.GetFillCount(), c.fill);
    EXPECT_EQ(trend.GetViewPos(), c.view);
    EXPECT_EQ(trend.GetLatestPacket(), c.latest);
    // The newest packet stored sits whole at its own index, and nothing lies just before it
    // unless an earlier packet was stored there.
    std::uint32_t newest = 0;
    // The head can differ from the latest number: after packets 100 and 90 it is still 100, and
    // that is the packet looked up here.
    ASSERT_TRUE(trend.GetHeadPacket(&newest));
    const int at = IndexOf(newest);
    EXPECT_EQ(trend.PacketIndex(newest), at);
    EXPECT_EQ(Samples(trend, 0, at, P), Expected(newest, 0));
    // With one packet stored, the position before it must still be a gap. Packets 0 and 100,000
    // start at index 0 and have no position before them to look at.
    if (c.packets.size() == 1 && at > 0) {
        EXPECT_EQ(Samples(trend, 0, at - 1, 1), std::vector<int>{OSCI_NO_SAMPLE});
    }
}

// The large numbers sit where 32-bit arithmetic would change sign or wrap, either in the number
// itself or in n x 64. Packet 100,000 is five whole turns, so it lands on index 0 and the view is
// 63, while the fill is already N.
INSTANTIATE_TEST_SUITE_P(
    Packets, TrendRingCases,
    ::testing::Values(
        RingCase{"first packet 0", {0}, 64, 63, 0},
        RingCase{"packets 0 to 19,999 fill the ring", Range(0, 19999), N, N - 1, 19999},
        RingCase{"packet 20,000 lands on index 0 again", Range(0, 20000), N, 63, 20000},
        RingCase{"a first packet 100,000 fills at once", {100000}, N, 63, 100000},
        RingCase{"packet 2^31", {2147483648u}, N, IndexOf(2147483648u) + 63, 2147483648u},
        RingCase{"packet 2^32 - 1", {4294967295u}, N, IndexOf(4294967295u) + 63, 4294967295u},
        RingCase{"packet 33,554,432 (n x 64 = 2^31)", {33554432u}, N, IndexOf(33554432u) + 63, 33554432u},
        RingCase{"around 2^31", Range(2147483640u, 2147483650u), N, IndexOf(2147483650u) + 63, 2147483650u},
        RingCase{"an older packet changes only the latest number", {100, 90}, 101 * 64, 101 * 64 - 1, 90},
        RingCase{"the same packet again is stored over itself", {100, 100}, 101 * 64, 101 * 64 - 1, 100}));

TEST_F(TrendRing, PacketsOfOtherChannelNumbersChangeNothing)
{
    UseChannel(0);
    Feed(trend, 0, 5, 5);
    // Channels run from 0 to 19, so 20 is the first number past the end. Unlike a late packet,
    // such a packet does not even move the latest number.
    for (int channel : {20, 65535}) {
        const tagEthernetOscilloBody b = Packet(channel, 9);
        trend.AddPacket(9, &b);
    }
    EXPECT_EQ(trend.GetLatestPacket(), 5u);
    EXPECT_EQ(trend.GetViewPos(), 6 * 64 - 1);
    trend.AddPacket(10, nullptr);
    EXPECT_EQ(trend.GetLatestPacket(), 5u);
}

TEST_F(TrendRing, NothingIsStoredWhileDrivesAreDeleted)
{
    UseChannel(0);
    SetDeletingDrives(true);
    Feed(trend, 0, 0, 3);
    SetDeletingDrives(false);
    EXPECT_EQ(trend.GetFillCount(), 0);
    EXPECT_EQ(trend.GetLatestPacket(), 0u);
    // Null is passed because only the answer matters: no packet has been stored.
    EXPECT_FALSE(trend.GetHeadPacket(nullptr));
    EXPECT_EQ(Samples(trend, 0, 0, 1), std::vector<int>{OSCI_NO_SAMPLE});
}

TEST_F(TrendRing, LateDuplicatesAreDroppedButARestartedStreamGoesOnAfterTheNewestPacket)
{
    tagOsciChannel& ch = UseChannel(0);
    Feed(trend, 0, 1000, 1100);
    // 30 back: a late packet; the slot keeps packet 1070.
    const tagEthernetOscilloBody late = FlatPacket(0, 5);
    // 1100 - 1070 = 30 is still within the lag allowed. The body is flat 5s, so a store by mistake
    // would show in the comparison below.
    trend.AddPacket(1070, &late);
    EXPECT_EQ(Samples(trend, 0, IndexOf(1070), P), Expected(1070, 0));
    EXPECT_EQ(ch.nLastPacket, 1100);
    // 31 and more back: the stream started again, from 0 here. Its packets follow packet 1,100
    // and overwrite nothing of the old stream.
    Feed(trend, 0, 0, 2);
    // The channel keeps the continued number, not the one sent: 0, 1 and 2 become 1101, 1102 and
    // 1103.
    EXPECT_EQ(ch.nLastPacket, 1103);
    for (std::uint32_t k = 0; k <= 2; ++k)
        EXPECT_EQ(Samples(trend, 0, IndexOf(1101 + k), P), Expected(k, 0)) << k;
    for (std::uint32_t n : {1000u, 1070u, 1100u})
        EXPECT_EQ(Samples(trend, 0, IndexOf(n), P), Expected(n, 0)) << n;
    // Index 0 is where packet 0 would go without the shift; it stays empty.
    EXPECT_EQ(Samples(trend, 0, 0, 1), std::vector<int>{OSCI_NO_SAMPLE});
    EXPECT_EQ(trend.GetViewPos(), 1104 * 64 - 1);
    std::uint32_t head = 0;
    ASSERT_TRUE(trend.GetHeadPacket(&head));
    EXPECT_EQ(head, 1103u);
    // The restarted stream's own late packets are dropped as any other's.
    const tagEthernetOscilloBody again = FlatPacket(0, 5);
    // Packet 1 now stands for 1102, one behind the head 1103, so it counts as late and not as
    // another restart.
    trend.AddPacket(1, &again);
    EXPECT_EQ(Samples(trend, 0, IndexOf(1102), P), Expected(1, 0));
}

TEST_F(TrendRing, ValuesAreSignExtendedOnlyForSignedSignals)
{
    tagOsciChannel& unsignedChannel = UseChannel(0, 1, 100, 10);
    tagOsciChannel& signedChannel = UseChannel(1, 1, 101, -10);
    // Both channels get the same word, 40000. The one set up with -10 reads it as a signed 16-bit
    // value, 40000 - 65536 = -25536; the one set up with 10 keeps it as it is.
    const tagEthernetOscilloBody a = FlatPacket(0, 40000);
    const tagEthernetOscilloBody b = FlatPacket(1, 40000);
    trend.AddPacket(0, &a);
    trend.AddPacket(0, &b);
    EXPECT_EQ(Samples(trend, 0, 0, 1), std::vector<int>{40000});
    EXPECT_EQ(Samples(trend, 1, 0, 1), std::vector<int>{40000 - 65536});
    EXPECT_EQ(unsignedChannel.nMax, 40000);
    EXPECT_EQ(signedChannel.nMin, 40000 - 65536);
}

TEST_F(TrendRing, TheRangeIsSeededByTheFirstPacketAndWidenedByEveryOther)
{
    tagOsciChannel& ch = UseChannel(0);
    tagEthernetOscilloBody b = FlatPacket(0, 500);
    // One differing sample makes the first range 500..520, which shows that the seed comes from
    // the whole packet and not just its first sample.
    b.wSample[10] = 520;
    trend.AddPacket(0, &b);
    EXPECT_EQ(ch.bMinMaxSet, 1);
    EXPECT_EQ(ch.nMin, 500);
    EXPECT_EQ(ch.nMax, 520);
    b = FlatPacket(0, 480);
    trend.AddPacket(1, &b);
    EXPECT_EQ(ch.nMin, 480);
    EXPECT_EQ(ch.nMax, 520);
    // Both limits read 0 until the next packet, but that 0 means "no range yet" and must not be
    // widened from.
    trend.ResetMinMax();
    EXPECT_EQ(ch.nMin, 0);
    EXPECT_EQ(ch.nMax, 0);
    EXPECT_EQ(ch.nLastPacket, 0);
    // Seeded again by the next packet: 0 does not stay in the range.
    b = FlatPacket(0, 700);
    trend.AddPacket(2, &b);
    EXPECT_EQ(ch.nMin, 700);
    EXPECT_EQ(ch.nMax, 700);
}

TEST_F(TrendRing, BitChannelsOfOneRegisterEachTakeTheirBit)
{
    tagOsciChannel& bit0 = UseChannel(0, 1, 12297);
    tagOsciChannel& bit3 = UseChannel(1, 1, 12297);
    tagOsciChannel& otherDrive = UseChannel(2, 2, 12297);
    bit0.nKind = 1;
    bit0.nBit = 0;
    bit3.nKind = 1;
    bit3.nBit = 3;
    otherDrive.nKind = 1;
    otherDrive.nBit = 0;
    tagEthernetOscilloBody b = FlatPacket(1, 0x0009); // bits 0 and 3
    b.wSample[5] = 0x0001;                            // bit 3 clear
    // The packet names channel 1 only, yet channel 0 takes its bit from it too, because both watch
    // the same register of the same drive. Channel 2 watches that register on another drive and
    // gets nothing.
    trend.AddPacket(7, &b);
    std::vector<int> ones(P, 1);
    std::vector<int> bit3Samples(P, 1);
    bit3Samples[5] = 0;
    EXPECT_EQ(Samples(trend, 0, IndexOf(7), P), ones);
    EXPECT_EQ(Samples(trend, 1, IndexOf(7), P), bit3Samples);
    EXPECT_EQ(Samples(trend, 2, IndexOf(7), 1), std::vector<int>{OSCI_NO_SAMPLE});
    EXPECT_EQ(bit0.nLastPacket, 7);
    EXPECT_EQ(bit3.nLastPacket, 7);
    EXPECT_EQ(otherDrive.nLastPacket, 0);
    // Each channel's own range: all ones stays 1..1.
    EXPECT_EQ(bit0.nMin, 1);
    EXPECT_EQ(bit0.nMax, 1);
    EXPECT_EQ(bit3.nMin, 0);
    EXPECT_EQ(bit3.nMax, 1);

    // During a fault-waveform upload a bit channel stores the whole word.
    SetOsciFaultWaveMode(true);
    b = FlatPacket(0, 0x0009);
    trend.AddPacket(8, &b);
    // 9 is the whole word 0x0009, not bit 0 of it. Channel 1 stays empty at this packet: in this
    // mode the word goes only to the channel the packet names.
    EXPECT_EQ(Samples(trend, 0, IndexOf(8), 1), std::vector<int>{9});
    EXPECT_EQ(Samples(trend, 1, IndexOf(8), 1), std::vector<int>{OSCI_NO_SAMPLE});
}

// --- the view ---

TEST_F(TrendRing, TheViewFollowsTheSlowestLiveChannelWithinThirtyPackets)
{
    // Channel 1 stops at packet 70 while channel 0 goes on to 100, a lag of exactly 30, so the
    // view ends with packet 70 at 71 x 64 - 1 = 4,543. One more packet on channel 0 lets it jump
    // to 6,527.
    UseChannel(0, 1);
    tagOsciChannel& lagging = UseChannel(1, 2);
    Feed(trend, 1, 0, 70);
    Feed(trend, 0, 0, 100);
    // Drive 2 is 30 behind: it holds the view.
    EXPECT_EQ(trend.GetViewPos(), 71 * 64 - 1);
    Feed(trend, 0, 101, 101);
    // 31 behind: no longer.
    EXPECT_EQ(trend.GetViewPos(), 102 * 64 - 1);
    // A drive that is not connected never holds it.
    Feed(trend, 1, 71, 100);
    // Drive 2 ends only 10 packets behind, well within the limit, so its connection state alone is
    // what releases the view.
    trend.SetDriveConnState(2, 1);
    EXPECT_EQ(lagging.nConnState, 1);
    Feed(trend, 0, 102, 110);
    EXPECT_EQ(trend.GetViewPos(), 111 * 64 - 1);
}

TEST_F(TrendRing, TheFirstLiveChannelHoldsTheViewHoweverFarBehind)
{
    UseChannel(0, 1);
    UseChannel(1, 2);
    Feed(trend, 0, 0, 10);
    Feed(trend, 1, 0, 200);
    // Channel 0 is 190 packets behind and still decides the view. The limit of 30 applies to
    // channels after the first live one, which is why the test above lets channel 1 lag.
    EXPECT_EQ(trend.GetViewPos(), 11 * 64 - 1);
}

TEST_F(TrendRing, APausedViewStaysWhileTheRingFillsOn)
{
    UseChannel(0);
    Feed(trend, 0, 0, 9);
    // The second argument pauses the view only: packets 10 to 19 are still stored and counted.
    trend.SetRunState(1, 1);
    Feed(trend, 0, 10, 19);
    EXPECT_EQ(trend.GetViewPos(), 10 * 64 - 1);
    EXPECT_EQ(trend.GetFillCount(), 20 * 64);
    trend.SetRunState(1, 0);
    Feed(trend, 0, 20, 20);
    EXPECT_EQ(trend.GetViewPos(), 21 * 64 - 1);
}

// --- rotation into time order ---

TEST_F(TrendRing, LinearizeOfARingThatNeverFilledChangesNothing)
{
    UseChannel(0);
    Feed(trend, 0, 0, 500);
    const QDateTime before = trend.GetStartTime();
    const std::vector<int> samples = Samples(trend, 0, 0, 501 * P);
    // Moving the clock makes a start time wrongly recomputed from "now" visible.
    clock.Set(clock.Now().addSecs(60));
    trend.Linearize();
    EXPECT_EQ(trend.GetStartTime(), before);
    EXPECT_EQ(Samples(trend, 0, 0, 501 * P), samples);
    EXPECT_EQ(trend.GetViewPos(), 501 * 64 - 1);
}

// Checks that the ring holds packets head - 19,999 to head in order from index 0, each whole, or
// a gap where `gap` says so.
void ExpectInTimeOrder(const CTrend& trend, int c, std::uint32_t head, const std::function<bool(std::uint32_t)>& gap)
{
    // One copy of the whole ring, then cut into packets, instead of 20,000 separate reads.
    const std::vector<int> all = Samples(trend, c, 0, N);
    for (int k = 0; k < TREND_RING_PACKETS; ++k) {
        // Slot 19,999 holds the head and slot 0 the packet 19,999 before it; with head 20,001 slot
        // 0 must hold packet 2.
        const std::uint32_t n = head - static_cast<std::uint32_t>(TREND_RING_PACKETS - 1 - k);
        const std::vector<int> got(all.begin() + k * P, all.begin() + (k + 1) * P);
        const std::vector<int> want = gap(n) ? Gap() : Expected(n, c);
        if (got != want) {
            ADD_FAILURE() << "channel " << c << " slot " << k << " packet " << n << ": " << got[0] << " vs " << want[0];
            // Stops at the first wrong slot, since a ring rotated by the wrong amount would
            // otherwise report thousands.
            return;
        }
    }
}

TEST_F(TrendRing, LinearizePutsAFullRingInTimeOrderAroundTheNewestPacket)
{
    UseChannel(0);
    Feed(trend, 0, 0, 20001); // the newest packet ends at index 127: the seam
    // Packet 20,001 occupies 64 to 127, so the oldest packet left, number 2, begins right behind
    // it at 128. The rotation must bring 128 to index 0.
    const std::vector<int> oldest = Samples(trend, 0, 128, P);
    const std::vector<int> newest = Samples(trend, 0, 64, P);
    // Paged back while paused: the view is not where the seam is.
    trend.SetRunState(1, 1);
    trend.SetViewPos(99);
    trend.SetRunState(0, 0);
    trend.Linearize();
    EXPECT_EQ(Samples(trend, 0, 0, P), oldest);
    EXPECT_EQ(Samples(trend, 0, N - P, P), newest);
    EXPECT_EQ(trend.GetViewPos(), N - 1);
    // The newest packet counts as "now" and each packet covers 32 ms, so a full ring starts 640
    // seconds earlier.
    EXPECT_EQ(trend.GetStartTime(), clock.Now().addMSecs(-32 * 20000));
    ExpectInTimeOrder(trend, 0, 20001, [](std::uint32_t) { return false; });
    // The intake goes on where the ring now continues, and a second rotation moves nothing.
    EXPECT_EQ(trend.PacketIndex(20002), 0);
    trend.Linearize();
    ExpectInTimeOrder(trend, 0, 20001, [](std::uint32_t) { return false; });
}

TEST_F(TrendRing, LinearizeAfterAPauseBringsTheViewToTheNewestPacket)
{
    UseChannel(0);
    Feed(trend, 0, 0, 25000);
    trend.SetRunState(1, 1);
    Feed(trend, 0, 25001, 30000);
    // The view still ends with packet 25,000, although the seam has moved on by 5,000 packets.
    EXPECT_EQ(trend.GetViewPos(), IndexOf(25001) - 1);
    trend.SetRunState(0, 0);
    trend.Linearize();
    EXPECT_EQ(trend.GetViewPos(), N - 1);
    ExpectInTimeOrder(trend, 0, 30000, [](std::uint32_t) { return false; });
}

TEST_F(TrendRing, LinearizeTurnsALaggingChannelsStalePositionsIntoGaps)
{
    UseChannel(0, 1);
    UseChannel(1, 2);
    // Drive 2 five packets behind: its last five slots held packets 20,000 older.
    for (std::uint32_t n = 0; n <= 25000; ++n) {
        Feed(trend, 0, n, n);
        // Without this test n - 5 would wrap to a huge unsigned packet number for the first five
        // rounds.
        if (n >= 5)
            Feed(trend, 1, n - 5, n - 5);
    }
    // The ring turns around the newest packet of all channels, 25,000. Channel 1 has none of
    // 24,996 to 25,000; those slots still hold 4,996 to 5,000, which would look like its newest
    // data if they were not emptied.
    trend.Linearize();
    ExpectInTimeOrder(trend, 0, 25000, [](std::uint32_t) { return false; });
    ExpectInTimeOrder(trend, 1, 25000, [](std::uint32_t n) { return n > 24995; });
}

// --- envelopes ---

TEST_F(TrendRing, EnvelopesHoldTheMinimumAndMaximumOfEveryBlockWithoutGaps)
{
    UseChannel(0);
    tagEthernetOscilloBody b = FlatPacket(0, 100);
    // Fine blocks are 16 samples long, so samples 3, 20 and 63 of the packet fall into blocks 4, 5
    // and 7.
    b.wSample[3] = 90;
    b.wSample[20] = 130;
    b.wSample[63] = 7;
    trend.AddPacket(1, &b); // indexes 64..127: fine blocks 4..7, coarse block 0
    tagTrendMinMax fine[8];
    ASSERT_EQ(trend.CopyEnvelope(0, 0, 0, 8, fine), 8);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(fine[k].IsEmpty()) << k;
    EXPECT_EQ(fine[4].nMin, 90);
    EXPECT_EQ(fine[4].nMax, 100);
    EXPECT_EQ(fine[5].nMin, 100);
    EXPECT_EQ(fine[5].nMax, 130);
    EXPECT_EQ(fine[7].nMin, 7);
    tagTrendMinMax coarse[2];
    ASSERT_EQ(trend.CopyEnvelope(0, 1, 0, 2, coarse), 2);
    EXPECT_EQ(coarse[0].nMin, 7);
    EXPECT_EQ(coarse[0].nMax, 130);
    EXPECT_TRUE(coarse[1].IsEmpty());

    // A block whose samples are overwritten is computed afresh.
    Feed(trend, 0, 20001, 20001);
    ASSERT_EQ(trend.CopyEnvelope(0, 1, 0, 1, coarse), 1);
    const std::vector<int> s = Expected(20001, 0);
    EXPECT_EQ(coarse[0].nMin, *std::min_element(s.begin(), s.end()));
    EXPECT_EQ(coarse[0].nMax, *std::max_element(s.begin(), s.end()));

    // Blocks wrap at the ring's end; reading past the last block starts at the first.
    tagTrendMinMax wrap[2];
    ASSERT_EQ(trend.CopyEnvelope(0, 1, TREND_COARSE_BLOCKS - 1, 2, wrap), 2);
    EXPECT_TRUE(wrap[0].IsEmpty());
    EXPECT_EQ(wrap[1].nMax, coarse[0].nMax);
    // There are two levels, 0 fine and 1 coarse; an unknown level or channel yields no blocks.
    EXPECT_EQ(trend.CopyEnvelope(0, 2, 0, 1, wrap), 0);
    EXPECT_EQ(trend.CopyEnvelope(20, 0, 0, 1, wrap), 0);

    // Rotation and clearing keep them in step with the samples.
    Feed(trend, 0, 20002, 40000);
    // The head, 40,000, sits at 0 to 63, so this turns the ring by 64 samples, less than a coarse
    // block. Old blocks do not line up with the new ones and cannot simply be moved.
    trend.Linearize();
    tagTrendMinMax last;
    ASSERT_EQ(trend.CopyEnvelope(0, 1, TREND_COARSE_BLOCKS - 1, 1, &last), 1);
    // The ring is full, so this stretch has no gaps; a gap marker would otherwise enter the plain
    // minimum and maximum below.
    const std::vector<int> tail = Samples(trend, 0, N - TREND_COARSE_BLOCK, TREND_COARSE_BLOCK);
    EXPECT_EQ(last.nMin, *std::min_element(tail.begin(), tail.end()));
    EXPECT_EQ(last.nMax, *std::max_element(tail.begin(), tail.end()));
    trend.ClearAll();
    ASSERT_EQ(trend.CopyEnvelope(0, 1, TREND_COARSE_BLOCKS - 1, 1, &last), 1);
    EXPECT_TRUE(last.IsEmpty());
}

// --- clearing ---

TEST_F(TrendRing, ClearAllEmptiesEverySampleCounterAndTheZoom)
{
    tagOsciChannel& ch = UseChannel(0);
    SetOsciAutoSave(true);
    Feed(trend, 0, 0, 30);
    GetOsciChannelSet()->szText = QStringLiteral("note");
    GetOsciChannelSet()->zoomUndo.SaveEntry(0, 10, 5);
    // Set to 0 because a clear leaves 1; otherwise the check below could pass without any reset.
    GetOsciChannelSet()->zoomUndo.nState = 0;
    trend.SetZoomUndo(1);
    ASSERT_TRUE(trend.IsRecording());
    trend.ClearAll();
    EXPECT_EQ(trend.GetFillCount(), 0);
    EXPECT_EQ(trend.GetViewPos(), 0);
    EXPECT_FALSE(trend.IsRecording());
    EXPECT_FALSE(trend.GetHeadPacket(nullptr));
    EXPECT_EQ(ch.nLastPacket, 0);
    EXPECT_EQ(ch.nMax, 0);
    EXPECT_EQ(ch.nMin, 0);
    EXPECT_TRUE(GetOsciChannelSet()->szText.isEmpty());
    EXPECT_EQ(trend.GetZoomUndo(), 0);
    const tagOsciZoomUndo& z = GetOsciChannelSet()->zoomUndo;
    EXPECT_EQ(z.nState, 1);
    EXPECT_EQ(z.nMarker, 0);
    EXPECT_EQ(z.nEntryCount, 0);
    EXPECT_EQ(z.aEntry[0].bSaved, 0);
    const std::vector<int> all = Samples(trend, 0, 0, N);
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](int s) { return s == OSCI_NO_SAMPLE; }));
    // A new start after a rotated ring lands where it always did.
    Feed(trend, 0, 20500, 20500);
    trend.Linearize();
    trend.ClearAll();
    EXPECT_EQ(trend.PacketIndex(3), 3 * 64);
}

TEST_F(TrendRing, ClearChannelDataForgetsOneChannelsPackets)
{
    UseChannel(0);
    UseChannel(1);
    Feed(trend, 0, 0, 3);
    Feed(trend, 1, 0, 3);
    // Channel 0 holds the same packet numbers at the same indexes, which shows that only the one
    // channel's ring and envelope are emptied.
    trend.ClearChannelData(1);
    EXPECT_EQ(Samples(trend, 1, 0, 1), std::vector<int>{OSCI_NO_SAMPLE});
    EXPECT_EQ(Samples(trend, 0, 0, P), Expected(0, 0));
    tagTrendMinMax m;
    trend.CopyEnvelope(1, 0, 0, 1, &m);
    EXPECT_TRUE(m.IsEmpty());
}

TEST_F(TrendRing, ReadersCopyAcrossTheRingsEndAndRefuseWhatLiesOutside)
{
    UseChannel(0);
    // These two packets are neighbours in time but lie at opposite ends of the ring, N - 64 and 0,
    // so the copy has to wrap once.
    Feed(trend, 0, 19999, 20000);
    std::vector<int> out(2 * P);
    EXPECT_EQ(trend.CopySamples(0, N - P, 2 * P, out.data()), 2 * P);
    std::vector<int> want = Expected(19999, 0);
    const std::vector<int> second = Expected(20000, 0);
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(out, want);
    // N is one past the last index. A start outside the ring, an unknown channel or a count of 0
    // copies nothing and returns 0.
    EXPECT_EQ(trend.CopySamples(0, N, 1, out.data()), 0);
    EXPECT_EQ(trend.CopySamples(0, -1, 1, out.data()), 0);
    EXPECT_EQ(trend.CopySamples(20, 0, 1, out.data()), 0);
    EXPECT_EQ(trend.CopySamples(0, 0, 0, out.data()), 0);
}
