// The back layer as primitives: the grid and frame lines, the time labels (running and stopped,
// across the hour), the value scales for one to five shown channels with their places and texts,
// and the label texts of every conversion kind.
#include "TrendDrawTestSupport.h"
#include "TrendTestSupport.h"

using namespace trendtest;

namespace {

// The corners are left, top, right and bottom. The sizes divide evenly, 800 / 4 = 200 and 800 / 20
// = 40, so the expected tick and label columns are whole numbers.
const tagTrendRect kPlot{100, 50, 900, 450}; // W 800, H 400

// The comparison is exact and takes the end points in order: a line drawn from its other end does
// not match. The tick checks therefore also fix that a tick starts at the frame and runs outward.
bool Contains(const std::vector<QLine>& lines, QLine l)
{
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// Built from a point and a size because QRect's constructor from two points counts the second
// point as inside, which would make the box one pixel wider and higher than r - l and b - t.
QRect Box(int l, int t, int r, int b) { return QRect(QPoint(l, t), QSize(r - l, b - t)); }

} // namespace

// --- grid and frame ---

TEST(TrendGrid, ThreeVerticalAndSevenHorizontalDottedLinesInsideThePlot)
{
    // A width that 4 does not divide shows the rounding: 401 × k / 4 gives 100.25, 200.5 and
    // 300.75, and the fractions are dropped before the left edge 10 is added, hence 110, 210 and
    // 310. The vertical lines come first in the list, the horizontal ones from index 3.
    const std::vector<QLine> lines = TrendGridLines({10, 20, 411, 320}); // W 401, H 300
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], QLine(110, 20, 110, 320));
    EXPECT_EQ(lines[1], QLine(210, 20, 210, 320));
    EXPECT_EQ(lines[2], QLine(310, 20, 310, 320));
    const int ys[] = {57, 95, 132, 170, 207, 245, 282}; // 20 + trunc(300 × k / 8)
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(lines[static_cast<size_t>(3 + k)], QLine(10, ys[k], 411, ys[k])) << k;
}

// The counts follow from the divisions: eight value intervals have nine major ticks and 8 × 4 = 32
// minor ones per side, four time intervals have five major ticks and 4 × 4 = 16 minor ones. The
// total of 107 catches an extra or doubled line that the single lookups would miss.
TEST(TrendFrame, ThreeSidesWithValueAndTimeTicks)
{
    const std::vector<QLine> lines = TrendFrameLines(kPlot);
    // Sides: 3; value ticks: 9 major and 32 minor on both sides; time: the line, 5 major, 16 minor.
    EXPECT_EQ(lines.size(), 3u + 2u * (9u + 32u) + 1u + 5u + 16u);
    EXPECT_TRUE(Contains(lines, QLine(97, 49, 903, 49)));
    EXPECT_TRUE(Contains(lines, QLine(97, 49, 97, 448)));
    EXPECT_TRUE(Contains(lines, QLine(903, 49, 903, 448)));
    // H' = 401: majors at trunc(49 + 401 × i / 8), minors every 401 / 40 = 10.025 pixels.
    EXPECT_TRUE(Contains(lines, QLine(97, 49, 90, 49)));
    EXPECT_TRUE(Contains(lines, QLine(903, 49, 910, 49)));
    EXPECT_TRUE(Contains(lines, QLine(97, 59, 94, 59)));
    EXPECT_TRUE(Contains(lines, QLine(97, 109, 94, 109))); // 99.125 + 10.025
    // The fourth minor tick of the first interval falls here: 49 + 4 × 10.025 = 89.1. It ends at
    // 94; a line to 90 would be a major tick.
    EXPECT_FALSE(Contains(lines, QLine(97, 89, 90, 89)));  // a minor tick is short
    EXPECT_TRUE(Contains(lines, QLine(97, 99, 90, 99)));   // i = 1: 49 + 50.125
    EXPECT_TRUE(Contains(lines, QLine(97, 399, 90, 399))); // i = 7: 49 + 350.875
    EXPECT_TRUE(Contains(lines, QLine(97, 448, 90, 448))); // the ninth at bottom - 2
    // Time ticks.
    EXPECT_TRUE(Contains(lines, QLine(100, 453, 900, 453)));
    for (int x : {100, 300, 500, 700, 900})
        EXPECT_TRUE(Contains(lines, QLine(x, 453, x, 460))) << x;
    // Minor ticks are 40 pixels apart and leave out the major columns: after 260 comes the major
    // at 300, then 340.
    for (int x : {140, 180, 220, 260, 340, 740, 860})
        EXPECT_TRUE(Contains(lines, QLine(x, 453, x, 456))) << x;
    // The right end has its major tick, and no minor one is laid over it.
    EXPECT_FALSE(Contains(lines, QLine(900, 453, 900, 456)));
}

// --- time axis ---

TEST(TrendTimeAxis, FiveLabelsRightToLeftAcrossTheScreen)
{
    tagTrendTimeAxisInput in;
    in.plot = kPlot;
    in.bContinuous = true;
    in.nNowMinute = 0;
    in.nNowSecond = 12;
    in.nNowMs = 0;
    // Five labels enclose four steps, so 10 s across the plot puts them 2.5 s and 200 pixels
    // apart. The newest time, 12 s, stands at the right edge.
    in.fTimePerScreen = 10.0f;
    const std::vector<tagTrendLabel> labels = TrendTimeAxisLabels(in, 0x123456, false, QString());
    ASSERT_EQ(labels.size(), 5u);
    const struct {
        int x;
        const char* text;
    } want[] = {{900, "00:12:000"}, {700, "00:09:500"}, {500, "00:07:000"}, {300, "00:04:500"}, {100, "00:02:000"}};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(labels[k].text, QString::fromLatin1(want[k].text)) << k;
        // A label's box is not centred on its tick: it starts 25 pixels left of the column and
        // ends 40 right of it. Its rows are the plot's bottom 450 plus 9 and plus 24.
        EXPECT_EQ(labels[k].rect, Box(want[k].x - 25, 459, want[k].x + 40, 474)) << k;
        EXPECT_EQ(labels[k].color, 0x123456u);
        EXPECT_EQ(labels[k].align, Qt::AlignLeft);
    }
}

// The leftmost label lies 10 s before 00:01, at -9 s, and has to read 3600 - 9 = 3591 s, which is
// 59:51.
TEST(TrendTimeAxis, LabelsBeforeTheFullHourWrapIntoThePreviousHour)
{
    tagTrendTimeAxisInput in;
    in.plot = kPlot;
    in.bContinuous = true;
    in.nNowSecond = 1;
    in.fTimePerScreen = 10.0f;
    const std::vector<tagTrendLabel> labels = TrendTimeAxisLabels(in, 0, false, QString());
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].text, QStringLiteral("00:01:000"));
    EXPECT_EQ(labels[4].text, QStringLiteral("59:51:000"));
    // More than an hour across the plot still gives times within the hour.
    in.fTimePerScreen = 20000.0f;
    // The leftmost time is now 1 - 20000 = -19999 s. Adding a single hour would still leave it
    // negative, so the time has to be reduced by as many hours as it takes.
    for (const tagTrendLabel& l : TrendTimeAxisLabels(in, 0, false, QString()))
        EXPECT_FALSE(l.text.startsWith(QLatin1Char('-'))) << l.text.toStdString();
}

TEST(TrendTimeAxis, StoppedDataShowTheStartTimePlusTheViewPosition)
{
    tagTrendTimeAxisInput in;
    in.plot = kPlot;
    in.bContinuous = false;
    in.nNowMinute = 33; // not used while stopped
    in.nStartMinute = 59;
    in.nStartSecond = 59;
    in.nStartMs = 990;
    in.nViewPos = 63; // + 64 × 32 / 64 = 32 ms
    in.nPacketPeriod = 32;
    in.fTimePerScreen = 2.0f;
    const std::vector<tagTrendLabel> labels = TrendTimeAxisLabels(in, 0, false, QString());
    // The view position is an index, so 63 stands for 64 samples. 59:59:990 plus 32 ms passes the
    // hour and starts again at zero; the next label is a quarter of 2 s earlier.
    EXPECT_EQ(labels[0].text, QStringLiteral("00:00:022")); // past the full hour
    EXPECT_EQ(labels[1].text, QStringLiteral("59:59:522"));
    in.nStartMs = 0;
    in.nViewPos = 1279999; // the whole ring: 640 s later
    // 1,280,000 samples × 32 / 64 are 640,000 ms, or 10:40. Added to 59:59 this gives 70:39, shown
    // without the full hour.
    EXPECT_EQ(TrendTimeAxisLabels(in, 0, false, QString())[0].text, QStringLiteral("10:39:000"));
}

TEST(TrendTimeAxis, TheCaptionIsCentredAboveThePlot)
{
    tagTrendTimeAxisInput in;
    in.plot = kPlot;
    in.fTimePerScreen = 10.0f;
    const std::vector<tagTrendLabel> labels = TrendTimeAxisLabels(in, 7, true, QStringLiteral("Time:"));
    ASSERT_EQ(labels.size(), 6u);
    // The caption comes before the five time labels and shows the time across the screen, 10 s, in
    // their minute, second and millisecond format.
    EXPECT_EQ(labels[0].text, QStringLiteral("Time:00:10:000"));
    // The box is centred on the plot's middle column, (205 + 795) / 2 = 500, and ends 14 pixels
    // above the plot's top edge.
    EXPECT_EQ(labels[0].rect, Box(205, 21, 795, 36));
    EXPECT_EQ(labels[0].align, Qt::AlignHCenter);
    EXPECT_EQ(labels[0].color, 7u);
}

TEST(TrendTimeAxis, TheTrendGivesTheClockWhileRunningAndItsStartTimeWhenStopped)
{
    ResetOsciState();
    // Declared before the trend it is given to, so it is destroyed after it.
    ManualClock clock(QDateTime(QDate(2024, 1, 2), QTime(8, 21, 42, 125)));
    CTrend trend(&clock);
    trend.SetPlotRect(kPlot.left, kPlot.top, kPlot.right, kPlot.bottom, 0, 0, 1000, 500);
    trend.SetTimePerScreen(10.0f);
    trend.SetStartTime(QDateTime(QDate(2024, 1, 2), QTime(7, 5, 6, 7)));
    trend.SetRunState(1, 0);
    tagTrendTimeAxisInput in = TrendTimeAxisState(trend);
    EXPECT_TRUE(in.bContinuous);
    // The hour of the clock is left out. The start time set above, 7:05:06, must not show while
    // the trend runs.
    EXPECT_EQ(TrendTimeAxisLabels(in, 0, false, QString())[0].text, QStringLiteral("21:42:125"));
    trend.SetRunState(0, 0);
    trend.SetViewPos(127); // + 64 ms
    in = TrendTimeAxisState(trend);
    // The state is taken again after the stop because the earlier one is a copy. Index 127 stands
    // for 128 samples, or two packets; their 64 ms are added to 05:06:007.
    EXPECT_EQ(TrendTimeAxisLabels(in, 0, false, QString())[0].text, QStringLiteral("05:06:071"));
    // The channel set lives outside the trend, so it is reset here as well as at the start, and
    // nothing of this test reaches the next.
    ResetOsciState();
}

// --- value axes ---

namespace {

struct AxisChannels {
    // Holds the full channel count because TrendValueAxisLabels is given a bare pointer and no
    // length.
    tagTrendAxisChannel c[OSCI_CHANNEL_COUNT];
    // Channel i shown at display position order with bounds lower..upper, an integer signal.
    tagTrendAxisChannel& Show(int i, int order, int lower = 0, int upper = 4096)
    {
        // The entry is returned by reference so that a test can change one field afterwards, such
        // as bShown. A second call for the same channel overwrites its bounds and adds no scale.
        tagTrendAxisChannel& a = c[i];
        a.bUsed = 1;
        a.bShown = 1;
        a.nOrder = order;
        a.nLower = lower;
        a.nUpper = upper;
        a.sScale = 1;
        // A colour of its own per channel lets a test tell from a label which channel it belongs
        // to.
        a.crColor = static_cast<COLORREF>(0x100 + i);
        return a;
    }
};

// The label centred on y, on the left or the right of kPlot.
QRect LabelBox(bool left, int y)
{
    // The half pixels are cut off, not rounded: row 450 gives 442 to 457. The box is 15 pixels
    // high, the same as the shift between two scales on one side.
    const int y0 = static_cast<int>(static_cast<float>(y) - 7.5f);
    const int y1 = static_cast<int>(static_cast<float>(y) + 7.5f);
    return left ? Box(kPlot.left - 130, y0, kPlot.left - 15, y1) : Box(kPlot.right + 15, y0, kPlot.right + 130, y1);
}

// A scale's lower bound is written at the plot's bottom row 450, its middle at 250 and its upper
// bound at 50.
const int kBottom = kPlot.bottom;
const int kCentre = kPlot.top + (kPlot.bottom - kPlot.top) / 2;
const int kTop = kPlot.top;

} // namespace

TEST(TrendValueAxes, NoShownChannelNoLabels)
{
    AxisChannels a;
    a.Show(0, 0).bShown = 0;
    EXPECT_TRUE(TrendValueAxisLabels(kPlot, a.c, false).empty());
}

// Scales alternate between left and right in display order, and a fifth shown channel gets none.
// Where two share a side, the first moves its middle and upper labels down by 15 and the second
// its lower label up by 15, giving rows 450 and 435, 265 and 250, 65 and 50: the boxes touch
// without overlapping. With three shown, the right scale is alone and keeps its plain rows.
TEST(TrendValueAxes, PlacesForOneTwoThreeAndFiveShownChannels)
{
    struct Place {
        // The position in the display order, not the channel index: position 0 is channel 10.
        int channel;
        bool left;
        int lower, middle, upper; // centre rows of the three labels
    };
    const struct {
        int shown;
        std::vector<Place> places;
    } table[] = {
        {1, {{0, true, kBottom, kCentre, kTop}}},
        {2, {{0, true, kBottom, kCentre, kTop}, {1, false, kBottom, kCentre, kTop}}},
        {3,
         {{0, true, kBottom, kCentre + 15, kTop + 15},
          {1, false, kBottom, kCentre, kTop},
          {2, true, kBottom - 15, kCentre, kTop}}},
        {5,
         {{0, true, kBottom, kCentre + 15, kTop + 15},
          {1, false, kBottom, kCentre + 15, kTop + 15},
          {2, true, kBottom - 15, kCentre, kTop},
          {3, false, kBottom - 15, kCentre, kTop}}},
    };
    for (const auto& row : table) {
        AxisChannels a;
        // Channel indexes run against the display order: the scale follows the order.
        for (int k = 0; k < row.shown; ++k)
            a.Show(10 - k, k);
        const std::vector<tagTrendLabel> labels = TrendValueAxisLabels(kPlot, a.c, false);
        ASSERT_EQ(labels.size(), row.places.size() * 3) << row.shown;
        for (size_t p = 0; p < row.places.size(); ++p) {
            const Place& want = row.places[p];
            // Turns the display position back into the channel's colour: position 2 is channel 8,
            // so 0x108.
            const COLORREF colour = static_cast<COLORREF>(0x100 + 10 - want.channel);
            const int ys[3] = {want.lower, want.middle, want.upper};
            for (int k = 0; k < 3; ++k) {
                // Labels come in threes per scale, from the lower bound up.
                const tagTrendLabel& l = labels[p * 3 + static_cast<size_t>(k)];
                EXPECT_EQ(l.rect, LabelBox(want.left, ys[k]))
                    << row.shown << " channel " << want.channel << " label " << k;
                EXPECT_EQ(l.color, colour);
                EXPECT_EQ(l.align, want.left ? Qt::AlignRight : Qt::AlignLeft);
            }
        }
    }
}

TEST(TrendValueAxes, AHiddenChannelGivesItsPlaceToTheNext)
{
    AxisChannels a;
    a.Show(0, 0);
    a.Show(1, 1).bShown = 0;
    a.Show(2, 2);
    const std::vector<tagTrendLabel> labels = TrendValueAxisLabels(kPlot, a.c, false);
    ASSERT_EQ(labels.size(), 6u);
    // The second group of three belongs to channel 2; the hidden channel 1 leaves neither labels
    // nor an unused side.
    EXPECT_EQ(labels[3].color, 0x102u);
    EXPECT_EQ(labels[3].align, Qt::AlignLeft); // second scale: the right side
}

TEST(TrendValueAxes, IntegerLabelsAndTheEmptyMiddleOfANarrowScale)
{
    AxisChannels a;
    a.Show(0, 0, 0, 1);
    std::vector<tagTrendLabel> labels = TrendValueAxisLabels(kPlot, a.c, false);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, QStringLiteral("0"));
    // With a span of 1 the integer middle, 0 + 1 / 2 = 0, would repeat the lower bound. The label
    // stays in the list with an empty text, so there are still three per scale.
    EXPECT_EQ(labels[1].text, QString());
    EXPECT_EQ(labels[2].text, QStringLiteral("1"));
    a.Show(0, 0, 0, 4096);
    labels = TrendValueAxisLabels(kPlot, a.c, false);
    EXPECT_EQ(labels[0].text, QStringLiteral("0"));
    EXPECT_EQ(labels[1].text, QStringLiteral("2048"));
    EXPECT_EQ(labels[2].text, QStringLiteral("4096"));
    a.Show(0, 0, -7, 0);
    labels = TrendValueAxisLabels(kPlot, a.c, false);
    // Half the span is truncated before the lower bound is added: -7 + 3 = -4. Halving the sum of
    // the bounds would give -3 instead.
    EXPECT_EQ(labels[1].text, QStringLiteral("-4")); // -7 + 7 / 2, truncating
}

TEST(TrendValueAxes, LabelTextsOfEveryConversionKind)
{
    // Fills in the operands of all the kinds at once, so that a row picking the wrong one gives a
    // different text: 380 leads to 190.0 at half scale, the drive term 150 to 7.5.
    const auto channel = [](int convert, short scale) {
        tagTrendAxisChannel c;
        c.nConvert = convert;
        c.sScale = scale;
        c.fRated = 380.0f;
        c.nFullScale = 4096;
        c.nRatedScale = 10;
        // Negative on purpose: the texts below are still positive, so the magnitude divides and
        // the sign has no effect.
        c.nTermScale = -10;
        c.bTermValue = true;
        c.nTermValue = 150;
        return c;
    };
    tagTrendAxisChannel factor = channel(2, 1);
    factor.bTermFactor = 1;
    factor.fTermFactor = 2.0f;
    tagTrendAxisChannel unread = channel(4, 1);
    // The value 150 is still in place, so an empty text shows that the flag decides and not the
    // number.
    unread.bTermValue = false;
    tagTrendAxisChannel noFull = channel(1, 1);
    // Would be the divisor in 100 × 380 / 0; the label has to come out empty.
    noFull.nFullScale = 0;
    tagTrendAxisChannel noTermScale = channel(6, 1);
    // The same for the term's scale, which is part of the divisor 4096 × 10 in the kinds that read
    // a drive term.
    noTermScale.nTermScale = 0;
    const struct {
        tagTrendAxisChannel c;
        int v;
        bool fileView;
        const char* text;
    } table[] = {
        {channel(0, 1), -123, false, "-123"},
        {channel(0, -10), -123, false, "-12.3"},
        {channel(0, 100), 987, false, "9.87"},
        {channel(0, -1000), 5, false, "0.005"},
        {channel(0, 0), 5, false, ""},
        {channel(1, 1), 2048, false, "190.0"}, // 2048 × 380 / 4096, one decimal
        {channel(3, 1), 2048, true, "190.0"},
        {channel(2, 1), 2048, false, "7.5"},   // 2048 × 150 / (4096 × 10)
        {factor, 2048, false, "15.0"},         // with the term's factor, as the read-outs
        {channel(2, 1), 2048, true, "190.0"},  // a shown file: the stored rated value
        {channel(5, 1), 2048, false, "107.5"}, // (150 + 2000)
        {channel(5, 1), 2048, true, "190.0"},
        {channel(6, 1), 4096, false, "15.0"},
        {unread, 100, false, ""},
        {noFull, 100, false, ""},
        {noTermScale, 100, false, ""},
        {channel(7, 1), 100, false, ""}, // a kind outside 0 to 6
        {channel(-1, 1), 100, true, ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(TrendAxisLabelText(row.v, row.c, row.fileView, false), QString::fromLatin1(row.text))
            << "kind " << row.c.nConvert << " scale " << row.c.sScale << " v " << row.v;
}

TEST(TrendValueAxes, TheTrendGivesTheZoomEntryAsBounds)
{
    ResetOsciState();
    ManualClock clock;
    CTrend trend(&clock);
    tagOsciChannel& ch = UseChannel(4);
    ch.nRangeMax = 1000;
    ch.nRangeMin = 0;
    ch.nOrder = 0;
    std::vector<tagTrendAxisChannel> channels = TrendAxisChannels(trend);
    EXPECT_EQ(channels[4].nUpper, 1000);
    // The upper bound comes first. The range of 0 to 1000 stays in the channel, so the bounds read
    // below can come from the zoom entry alone.
    trend.SetZoomEntry(4, 600, 200);
    trend.SetZoomUndo(1);
    // Read again because the vector is a copy taken before the zoom.
    channels = TrendAxisChannels(trend);
    EXPECT_EQ(channels[4].nUpper, 600);
    EXPECT_EQ(channels[4].nLower, 200);
    const std::vector<tagTrendLabel> labels = TrendValueAxisLabels(kPlot, channels.data(), false);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].text, QStringLiteral("200"));
    // The middle follows the zoomed band, 200 + 400 / 2; the full range would give 500.
    EXPECT_EQ(labels[1].text, QStringLiteral("400"));
    EXPECT_EQ(labels[2].text, QStringLiteral("600"));
    ResetOsciState();
}
