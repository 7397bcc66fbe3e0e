// The read-outs without drives: the rule from a plot column to a ring index (full and running,
// full and stopped, not full, a wide plot over a long time), which cursor is left, the value
// texts of every conversion kind with their decimals and divisors, the 16-bit rule, the time
// between the cursors and the cursor state.
#include "TrendTestSupport.h"

using namespace trendtest;

// Fixture for all suites here. The plot spans x 0 to 640, which is 641 columns, and a screen holds
// 640 samples, so one column back from the right edge is one sample back in the ring.
class TrendReadouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channel set and the file-view flag are set through free functions and outlive the
        // fixture, so they are reset both before and after each test.
        ResetOsciState();
        trend.SetPlotRectData({0, 20, 640, 420});
        trend.SetPlotColumns(641);
        trend.SetSamplesPerScreen(640);
        trend.SetSamplePeriod(32);
    }
    void TearDown() override { ResetOsciState(); }
    // Reads the raw sample from the trend itself, so the expected texts check which index a cursor
    // picks, not what the ring holds.
    int SampleAt(int c, int index) { return Samples(trend, c, index, 1)[0]; }

    // Must stay declared before the trend, which is built with its address: members are
    // constructed in this order and destroyed in reverse.
    ManualClock clock;
    CTrend trend{&clock};
};

// --- plot column to ring index ---

TEST_F(TrendReadouts, NothingReceivedGivesEmptyTexts)
{
    UseChannel(0);
    trend.SetCursorOffsets(0, 0, 1);
    EXPECT_EQ(trend.GetCursorASample(), -1);
    EXPECT_EQ(trend.GetCursorBSample(), -1);
    EXPECT_EQ(trend.FormatCursorAValue(0), QString());
    EXPECT_EQ(trend.FormatCursorBValue(0), QString());
    EXPECT_EQ(trend.FormatCursorDelta(0), QString());
    EXPECT_EQ(trend.FormatLastValue(0), QString());
}

TEST_F(TrendReadouts, AFullRunningRingShowsTheOldestSamplesBeforeItsPhysicalStart)
{
    UseChannel(0);
    // Packets 0 to 20000 are 20,001 packets of 64 samples, one more than the ring holds, so the
    // last one wraps onto indexes 0 to 63.
    Feed(trend, 0, 0, 20000); // full; the newest sample at index 63
    trend.SetRunState(1, 0);
    ASSERT_EQ(trend.GetViewPos(), 63);
    // Columns are counted from the right edge, where the newest sample lies. Column 100 gives 63 -
    // 100 = -37, which a full running ring wraps to N - 37.
    EXPECT_EQ(trend.SampleAtColumn(0), 63);
    EXPECT_EQ(trend.SampleAtColumn(63), 0);
    EXPECT_EQ(trend.SampleAtColumn(100), N - 37);
    // Beyond the oldest sample (view position + 1) there is nothing.
    trend.SetSamplesPerScreen(2000000);
    EXPECT_EQ(trend.SampleAtColumn(640), -1);
    trend.SetSamplesPerScreen(640);
    // Stopped, a column before the physical start shows nothing.
    trend.SetRunState(0, 0);
    EXPECT_EQ(trend.SampleAtColumn(100), -1);
    trend.SetRunState(1, 0);

    // The second offset is measured from the right edge, so cursor B at 100 reads the same sample
    // as column 100. The first is measured from the left edge.
    trend.SetCursorOffsets(0, 100, 1);
    EXPECT_EQ(trend.GetStoredCursorBSample(), N - 37);
    EXPECT_EQ(trend.FormatCursorBValue(0), QString::number(SampleAt(0, N - 37)));
    // Cursor A at the left edge: 640 samples back.
    EXPECT_EQ(trend.GetStoredCursorASample(), 63 - 640 + N);
}

TEST_F(TrendReadouts, ARingNotFullShowsOnlyWhatLiesAfterItsStart)
{
    UseChannel(0);
    // Ten packets fill indexes 0 to 639, so column 639 reaches index 0 and column 640 would need
    // index -1.
    Feed(trend, 0, 0, 9); // view at 639
    EXPECT_EQ(trend.SampleAtColumn(0), 639);
    EXPECT_EQ(trend.SampleAtColumn(639), 0);
    EXPECT_EQ(trend.SampleAtColumn(640), -1);
    // A view position of 0 shows no sample at all, although index 0 can be read from a later view,
    // as column 639 did above.
    trend.SetViewPos(0);
    EXPECT_EQ(trend.SampleAtColumn(0), -1);
    // A view or a column that lies outside the ring never reads outside it.
    trend.SetViewPos(N);
    EXPECT_EQ(trend.SampleAtColumn(0), -1);
    trend.SetViewPos(639);
    EXPECT_EQ(trend.SampleAtColumn(-2000000), -1);
}

TEST_F(TrendReadouts, AWidePlotOverTenMinutesCountsInSixtyFourBits)
{
    UseChannel(0);
    Feed(trend, 0, 0, 19999);
    trend.SetRunState(0, 0);
    trend.SetPlotRectData({0, 20, 3000, 420});
    trend.SetPlotColumns(3001);
    // 1,200,000 samples over 3,000 pixels are 400 samples a column, so column 1790 lies 716,000
    // samples back. Cursor A at the left edge lies the full 1,200,000 back, still inside the ring.
    trend.SetSamplesPerScreen(1200000); // 600 s at 32 ms per packet
    // 1,200,000 x 1,790 exceeds 2^31.
    EXPECT_EQ(trend.SampleAtColumn(1790), N - 1 - 716000);
    trend.SetCursorOffsets(0, 1790, 1);
    EXPECT_EQ(trend.GetStoredCursorBSample(), N - 1 - 716000);
    EXPECT_EQ(trend.FormatCursorBValue(0), QString::number(SampleAt(0, N - 1 - 716000)));
    EXPECT_EQ(trend.GetStoredCursorASample(), N - 1 - 1200000);
}

TEST_F(TrendReadouts, CrossedCursorsShowTheLeftValueFirstAndTheDifferenceRightMinusLeft)
{
    UseChannel(0);
    Feed(trend, 0, 0, 19);               // view at 1,279
    trend.SetCursorOffsets(500, 500, 1); // A at x 500, B at x 140: crossed
    // The stored indexes stay with their own cursors when these cross: A lies 140 columns from the
    // right edge and B 500. Only the texts are swapped, so A's text shows the sample under B.
    const int atA = trend.GetStoredCursorASample();
    const int atB = trend.GetStoredCursorBSample();
    ASSERT_EQ(atA, 1279 - 140);
    ASSERT_EQ(atB, 1279 - 500);
    EXPECT_EQ(trend.FormatCursorAValue(0), QString::number(SampleAt(0, atB)));
    EXPECT_EQ(trend.FormatCursorBValue(0), QString::number(SampleAt(0, atA)));
    EXPECT_EQ(trend.FormatCursorDelta(0), QString::number(SampleAt(0, atA) - SampleAt(0, atB)));
    trend.SetCursorOffsets(140, 140, 1); // A at x 140, B at x 500
    EXPECT_EQ(trend.FormatCursorAValue(0), QString::number(SampleAt(0, 1279 - 500)));
    EXPECT_EQ(trend.FormatCursorDelta(0), QString::number(SampleAt(0, 1279 - 140) - SampleAt(0, 1279 - 500)));
}

TEST_F(TrendReadouts, PrintingUsesTheStoredIndexesAndTheScreenStoresThem)
{
    UseChannel(0);
    Feed(trend, 0, 0, 19);
    trend.SetCursorOffsets(10, 10, 1);
    trend.SetPrinting(1);
    // While printing, the indexes set here are used as they are, and the offsets of 10 are
    // ignored. An index of -1 or one past the ring's end gives an empty text instead of a read
    // outside the ring.
    trend.SetCursorASample(5);
    trend.SetCursorBSample(700);
    EXPECT_EQ(trend.FormatCursorAValue(0), QString::number(SampleAt(0, 5)));
    EXPECT_EQ(trend.FormatCursorBValue(0), QString::number(SampleAt(0, 700)));
    trend.SetCursorASample(-1);
    EXPECT_EQ(trend.FormatCursorAValue(0), QString());
    trend.SetCursorASample(N + 5);
    EXPECT_EQ(trend.FormatCursorAValue(0), QString());
    trend.SetPrinting(0);
    // Off the printer the index comes from the offset again: x 10 is 630 columns from the right
    // edge, index 649. It also replaces the stored N + 5.
    EXPECT_EQ(trend.FormatCursorAValue(0), QString::number(SampleAt(0, 1279 - 630)));
    EXPECT_EQ(trend.GetStoredCursorASample(), 1279 - 630);
}

TEST_F(TrendReadouts, AGapShowsNothing)
{
    UseChannel(0);
    Feed(trend, 0, 0, 1);
    // Packet 3 goes to the place its number gives it, indexes 192 to 255, which leaves 128 to 191
    // without data and puts the view at 255.
    Feed(trend, 0, 3, 3);                    // packet 2 never came
    trend.SetCursorOffsets(640 - 130, 0, 1); // A at index 255 - 130 = 125 (packet 1)
    EXPECT_NE(trend.FormatCursorAValue(0), QString());
    trend.SetCursorOffsets(640 - 100, 100, 1); // A at 155, B at 155: both in packet 2
    EXPECT_EQ(trend.FormatCursorAValue(0), QString());
    EXPECT_EQ(trend.FormatCursorBValue(0), QString());
    EXPECT_EQ(trend.FormatCursorDelta(0), QString());
}

// --- value texts ---

struct ValueCase {
    const char* what;
    // Its size is the divisor for kind 0 and sets the decimals; a negative sign makes the word a
    // signed 16-bit number. 0xFF85 with -10 is -123, shown as -12.3.
    short scale;
    int convert;
    float rated;
    int fullScale;
    // Sets only the decimals of a converted value: 1 gives none, 10 one and 100 two.
    int ratedScale;
    bool fileView;
    std::uint16_t word;
    const char* text;    // the last value (and the cursors)
    const char* extreme; // the maximum and minimum
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. A failing case is then reported by its description, not as a dump of bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

// Takes the plot set-up from the fixture and adds only the parameter, since the fixture already
// derives from the test base class.
class TrendValueTexts : public TrendReadouts, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(TrendValueTexts, FormatTheValueByItsKindAndScale)
{
    const ValueCase& v = GetParam();
    tagOsciChannel& ch = UseChannel(0, 1, 100, v.scale);
    ch.nConvert = v.convert;
    ch.fRated = v.rated;
    ch.nFullScale = v.fullScale;
    ch.nRatedScale = v.ratedScale;
    // Each sample of the packet holds the same word, so the last value, cursor B at the right
    // edge, the maximum and the minimum must all agree.
    const tagEthernetOscilloBody b = FlatPacket(0, v.word);
    trend.AddPacket(1, &b);
    SetOsciFileView(v.fileView);
    trend.SetCursorOffsets(0, 0, 1);
    EXPECT_EQ(trend.FormatLastValue(0), QString::fromUtf8(v.text));
    EXPECT_EQ(trend.FormatCursorBValue(0), QString::fromUtf8(v.text));
    EXPECT_EQ(trend.FormatMaxValue(0), QString::fromUtf8(v.extreme));
    EXPECT_EQ(trend.FormatMinValue(0), QString::fromUtf8(v.extreme));
}

// Converted rows follow word x rated / full scale: 8192 x 200 / 16384 is 100.00. In the file view
// a negative scale still decides the sign: 0xF800 is -2048, and -2048 x 100 / 4096 gives -50.0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TrendValueTexts,
    ::testing::Values(
        ValueCase{"scale 1 prints the sample", 1, 0, 0, 0, 0, false, 42, "42", "42"},
        ValueCase{"scale -10, signed", -10, 0, 0, 0, 0, false, 0xFF85, "-12.3", "-12.3"},
        ValueCase{"scale 100", 100, 0, 0, 0, 0, false, 987, "9.87", "9.87"},
        ValueCase{"scale 10, unsigned 40,000", 10, 0, 0, 0, 0, false, 40000, "4000.0", "4000.0"},
        ValueCase{"file view, scale 10, unsigned 40,000 keeps its value", 10, 0, 0, 0, 0, true, 40000, "4000.0",
                  "4000.0"},
        ValueCase{"file view, scale -10, signed", -10, 0, 0, 0, 0, true, 40000, "-2553.6", "-2553.6"},
        ValueCase{"scale 0 has no divisor", 0, 0, 0, 0, 0, false, 5, "", ""},
        ValueCase{"kind 1: rated value over full scale", 1, 1, 537.4f, 4096, 10, false, 4096, "537.4", "537.4"},
        ValueCase{"kind 3 with half the full scale", 1, 3, 200.0f, 16384, 100, false, 8192, "100.00", "100.00"},
        ValueCase{"rated scale 1 has no decimals", 1, 1, 10.0f, 4096, 1, false, 4096, "10", "10"},
        ValueCase{"kind 1 without a full scale", 1, 1, 537.4f, 0, 10, false, 4096, "", ""},
        ValueCase{"an unknown kind reads as kind 0", 10, 7, 0, 0, 0, false, 55, "5.5", "5.5"},
        ValueCase{"file view: any kind but 0 uses the rated value", 10, 2, 100.0f, 4096, 100, true, 2048, "50.00",
                  "50.00"},
        ValueCase{"file view kind 2 with a signed scale", -10, 2, 100.0f, 4096, 10, true, 0xF800, "-50.0", "-50.0"}));

TEST_F(TrendReadouts, AConvertedKindWithoutItsDriveShowsNothing)
{
    tagOsciChannel& ch = UseChannel(0);
    // Live, kind 2 takes its rating from the drive, and none is set up here, so the texts stay
    // empty even with every scale filled in. In the file view the same kind uses the channel's
    // rated value, as the table above shows.
    ch.nConvert = 2;
    ch.nFullScale = 4096;
    ch.nTermScale[0] = 10;
    ch.nRatedScale = 10;
    Feed(trend, 0, 0, 1);
    EXPECT_EQ(trend.FormatLastValue(0), QString());
    EXPECT_EQ(trend.FormatMaxValue(0), QString());
}

struct DeltaCase {
    const char* what;
    short scale;
    int convert;
    bool fileView;
    std::uint16_t left;
    std::uint16_t right;
    const char* text;
    // The defaults make the conversion factor 100 / 100 = 1 with no decimals, so rows that leave
    // them out show the plain difference of the words.
    float rated = 100.0f;
    int fullScale = 100;
    int ratedScale = 1;
};

void PrintTo(const DeltaCase& c, std::ostream* os) { *os << c.what; }

class TrendDeltaTexts : public TrendReadouts, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(TrendDeltaTexts, TheDifferenceIsRightMinusLeft)
{
    const DeltaCase& d = GetParam();
    tagOsciChannel& ch = UseChannel(0, 1, 100, d.scale);
    ch.nConvert = d.convert;
    ch.fRated = d.rated;
    ch.nFullScale = d.fullScale;
    ch.nRatedScale = d.ratedScale;
    const tagEthernetOscilloBody a = FlatPacket(0, d.left);
    const tagEthernetOscilloBody b = FlatPacket(0, d.right);
    trend.AddPacket(0, &a);
    trend.AddPacket(9, &b); // view at 639: packet 0 from x 1, packet 9 up to x 640
    SetOsciFileView(d.fileView);
    // Cursor A stands at x 1 because x 0 would be column 640, one sample before the ring's start.
    // It reads index 0 in packet 0, and B reads index 639 in packet 9.
    trend.SetCursorOffsets(1, 0, 1);
    EXPECT_EQ(trend.FormatCursorDelta(0), QString::fromUtf8(d.text));
}

// The sign rule applies to each word before subtracting: with scale -10, 0xFFFF is -1, and -1 -
// 500 = -501 gives -50.1. A converted difference ignores the divisor, so 39,900 stays 39900 at
// scale 10.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TrendDeltaTexts,
    ::testing::Values(DeltaCase{"scale 1", 1, 0, false, 400, 500, "100"},
                      DeltaCase{"scale 10", 10, 0, false, 400, 500, "10.0"},
                      DeltaCase{"scale -10, falling", -10, 0, false, 500, 0xFFFF, "-50.1"},
                      DeltaCase{"file view, scale 10, unsigned", 10, 0, true, 100, 40000, "3990.0"},
                      DeltaCase{"file view, converted, scale 10", 10, 1, true, 100, 40000, "39900"},
                      DeltaCase{"live, converted", 1, 1, false, 100, 200, "100"},
                      // A fall too small for the decimals shown is no fall: no "-0".
                      DeltaCase{"live, converted, rounds to 0", 1, 1, false, 500, 499, "0", 1.0f, 1000, 1},
                      DeltaCase{"live, converted, rounds to 0.00", 1, 1, false, 500, 499, "0.00", 1.0f, 1000, 100},
                      DeltaCase{"live, converted, small but shown", 1, 1, false, 500, 499, "-0.001", 1.0f, 1000, 1000},
                      DeltaCase{"scale 3 with no decimals, rounds to 0", 3, 0, false, 500, 499, "0"},
                      DeltaCase{"file view, converted, rounds to 0.0", 10, 1, true, 500, 499, "0.0", 1.0f, 1000, 10}));

// --- time between the cursors and the cursor state ---

TEST_F(TrendReadouts, TheTimeBetweenTheCursorsIsTheirShareOfTheScreen)
{
    // 3,200 samples are 50 packets of 32 ms, 1,600 ms across the plot. The cursors leave 1 - 0.25
    // - 0.25 = half of it between them, 800 ms. Crossed at 0.75 each, the share is -0.5 and its
    // size counts.
    trend.SetSamplesPerScreen(3200);
    trend.SetCursorOffsets(160, 160, 1); // fractions 0.25 and 0.25
    EXPECT_EQ(trend.FormatCursorTimeDelta(), QStringLiteral("00:00:800"));
    trend.SetCursorOffsets(480, 480, 1); // crossed: the same time
    EXPECT_EQ(trend.FormatCursorTimeDelta(), QStringLiteral("00:00:800"));
    trend.SetSamplesPerScreen(1200000);
    trend.SetCursorOffsets(0, 0, 1);
    EXPECT_EQ(trend.FormatCursorTimeDelta(), QStringLiteral("10:00:000"));
    // Half packets must count: cutting 312.5 down to 312 would give 9,984 ms. The cursor fractions
    // do not depend on the samples per screen, so the offsets need not be set again.
    trend.SetSamplesPerScreen(20000); // 10 s: 312.5 packets across the plot
    EXPECT_EQ(trend.FormatCursorTimeDelta(), QStringLiteral("00:10:000"));
    // A plot without width has no share to measure, so the text is empty.
    trend.SetPlotRectData({0, 0, 0, 0});
    EXPECT_EQ(trend.FormatCursorTimeDelta(), QString());
}

TEST_F(TrendReadouts, CursorOffsetsSetTheirFractionsHandlesAndCoincidence)
{
    // The cursors coincide when their offsets add up to the plot width: 10 + 630 = 640. The last
    // argument of 0 leaves the fractions as they were.
    trend.SetCursorOffsets(10, 630, 0);
    EXPECT_TRUE(trend.CursorsCoincide());
    EXPECT_FLOAT_EQ(trend.GetCursorAFraction(), 0.0f); // not recomputed
    trend.SetCursorOffsets(10, 20, 1);
    EXPECT_FALSE(trend.CursorsCoincide());
    EXPECT_FLOAT_EQ(trend.GetCursorAFraction(), 10.0f / 640.0f);
    EXPECT_FLOAT_EQ(trend.GetCursorBFraction(), 20.0f / 640.0f);
    const tagTrendRect a = trend.GetCursorAHandleRect();
    const tagTrendRect b = trend.GetCursorBHandleRect();
    // A handle reaches 4 pixels to each side of its cursor and 12 above the plot's top edge at 20.
    // Cursor B stands at 640 - 20 = 620, hence 616 to 624.
    EXPECT_EQ(a.left, 6);
    EXPECT_EQ(a.top, 8);
    EXPECT_EQ(a.right, 14);
    EXPECT_EQ(a.bottom, 20);
    EXPECT_EQ(b.left, 616);
    EXPECT_EQ(b.right, 624);
    EXPECT_EQ(trend.IsCursorASelected(), 1);
    trend.SetCursorSelection(0, 1);
    EXPECT_EQ(trend.IsCursorASelected(), 0);
    EXPECT_EQ(trend.IsCursorBSelected(), 1);
    // One column only: the fractions are 0.
    trend.SetPlotColumns(1);
    // The fractions divide by the number of columns less one, which is 0 here, so this case must
    // be caught before the division.
    trend.SetCursorOffsets(3, 4, 1);
    EXPECT_FLOAT_EQ(trend.GetCursorAFraction(), 0.0f);
    EXPECT_FLOAT_EQ(trend.GetCursorBFraction(), 0.0f);
}

TEST_F(TrendReadouts, ChannelsOutsideTheSetHaveNoTexts)
{
    UseChannel(0).szUnit = QStringLiteral("Hz");
    EXPECT_EQ(trend.FormatChannelUnit(0), QStringLiteral("Hz"));
    // Covers an index below the set and two past its end; each must give an empty text without
    // reading a channel.
    for (int i : {-1, 20, 21}) {
        EXPECT_EQ(trend.FormatCursorAValue(i), QString());
        EXPECT_EQ(trend.FormatCursorBValue(i), QString());
        EXPECT_EQ(trend.FormatCursorDelta(i), QString());
        EXPECT_EQ(trend.FormatLastValue(i), QString());
        EXPECT_EQ(trend.FormatMaxValue(i), QString());
        EXPECT_EQ(trend.FormatMinValue(i), QString());
        EXPECT_EQ(trend.FormatChannelUnit(i), QString());
        EXPECT_EQ(trend.FormatChannelName(i), QString());
        EXPECT_EQ(trend.FormatDriveConnState(i), QString());
        EXPECT_EQ(trend.FormatDriveRunState(i), QString());
    }
}
