// The page painted into images on the offscreen platform, as the view paints it: the page
// colour, the axes and the frame, the plot colour, the grid and the curves. Checked at known
// pixels: the dotted grid and its gaps in the painter's background colour, the frame's ticks,
// the labels' colours and alignment, and one picture per curve mode and screen.
#include "TrendDrawTestSupport.h"
#include "TrendTestSupport.h"

#include <QImage>
#include <QPainter>

using namespace trendtest;

namespace {

constexpr COLORREF kPage = 0x202020;
constexpr COLORREF kPlotColour = 0x000000;
constexpr COLORREF kGrid = 0x808080;
constexpr COLORREF kFrame = 0x00FFFF; // yellow
constexpr COLORREF kText = 0xFF0000;  // blue
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;

class TrendPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsciState();
        trend.ClearAll();
        trend.SetGridColor(kGrid);
        trend.SetFrameColor(kFrame);
        trend.SetTextColor(kText);
        trend.SetTimePerScreen(10.0f);
        Layout(160, 60, 760, 460); // W 600, H 400
    }
    void TearDown() override { ResetOsciState(); }

    void Layout(int l, int t, int r, int b) { trend.SetPlotRect(l, t, r, b, 0, 0, r + 160, b + 60); }

    // The page as the view paints it; background: the colour the grid's gaps are to take.
    QImage Paint(bool curves = true, COLORREF background = kPlotColour)
    {
        const tagTrendRect o = trend.GetOuterRect();
        const tagTrendRect p = trend.GetPlotRect();
        QImage img(o.right, o.bottom, QImage::Format_RGB32);
        QPainter dc(&img);
        dc.fillRect(img.rect(), TrendColor(kPage));
        dc.setBackgroundMode(Qt::OpaqueMode);
        dc.setBackground(TrendColor(kPage));
        trend.DrawTimeAxis(&dc, 1);
        trend.DrawFrame(&dc, 1);
        trend.DrawValueAxes(&dc, 1);
        dc.fillRect(QRect(p.left, p.top, p.right - p.left + 1, p.bottom - p.top + 2), TrendColor(kPlotColour));
        dc.setBackground(TrendColor(background));
        trend.DrawGrid(&dc);
        if (curves)
            trend.DrawCurves(&dc);
        dc.end();
        return img;
    }

    // A stream channel (or a polled one) with bounds 0 .. 1000.
    tagOsciChannel& Stream(int c, int commType = 1, COLORREF colour = kRed)
    {
        tagOsciChannel& ch = UseChannel(c);
        ch.nCommType = commType;
        ch.nRangeMax = 1000;
        ch.nRangeMin = 0;
        ch.crColor = colour;
        ch.nLineWidth = 1;
        ch.nLineStyle = 0;
        return ch;
    }
    // Packets first..last of channel c: 900 for odd packet numbers, 100 for even ones (or value).
    void Feed(int c, std::uint32_t first, std::uint32_t last, int value = -1)
    {
        for (std::uint32_t n = first; n <= last; ++n) {
            const std::uint16_t v = static_cast<std::uint16_t>(value >= 0 ? value : (n % 2 ? 900 : 100));
            const tagEthernetOscilloBody b = FlatPacket(c, v);
            trend.AddPacket(n, &b);
        }
    }

    ManualClock clock;
    CTrend trend{&clock};
};

bool Is(const QImage& img, int x, int y, COLORREF c) { return img.pixelColor(x, y) == TrendColor(c); }

// Pixels of the box whose colour leans to the given primary (text is antialiased).
int Leaning(const QImage& img, const QRect& box, char primary)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int r = c.red(), g = c.green(), b = c.blue();
            const bool leans = primary == 'r'   ? r > 120 && r > g + 60 && r > b + 60
                               : primary == 'b' ? b > 120 && b > r + 60 && b > g + 60
                                                : false;
            count += leans ? 1 : 0;
        }
    return count;
}

// The leftmost and rightmost column of the box holding a pixel that leans to the primary.
std::pair<int, int> InkColumns(const QImage& img, const QRect& box, char primary)
{
    int first = INT_MAX;
    int last = INT_MIN;
    for (int x = box.left(); x <= box.right(); ++x)
        if (Leaning(img, QRect(x, box.top(), 1, box.height()), primary) > 0) {
            first = std::min(first, x);
            last = std::max(last, x);
        }
    return {first, last};
}

QRect Box(int l, int t, int r, int b) { return QRect(QPoint(l, t), QSize(r - l, b - t)); }

} // namespace

// --- back layer ---

TEST_F(TrendPaint, TheGridIsDottedInsideThePlotWithGapsInTheBackgroundColour)
{
    const QImage img = Paint(false, 0xFF00FF);
    // Vertical line at 160 + 150: three pixels on, three off from the top.
    for (int y : {60, 61, 62, 66})
        EXPECT_TRUE(Is(img, 310, y, kGrid)) << y;
    for (int y : {63, 64, 65})
        EXPECT_TRUE(Is(img, 310, y, 0xFF00FF)) << y;
    for (int x : {460, 610})
        EXPECT_TRUE(Is(img, x, 60, kGrid)) << x;
    // Horizontal lines at 60 + trunc(400 × k / 8).
    for (int y : {110, 160, 260, 410})
        EXPECT_TRUE(Is(img, 160, y, kGrid)) << y;
    EXPECT_TRUE(Is(img, 163, 110, 0xFF00FF));
    // No grid on the plot's edges.
    EXPECT_TRUE(Is(img, 160, 200, kPlotColour));
    EXPECT_TRUE(Is(img, 760, 200, kPlotColour));
    EXPECT_TRUE(Is(img, 300, 60, kPlotColour));
}

TEST_F(TrendPaint, TheFrameAndItsTicks)
{
    const QImage img = Paint(false);
    // Corners of the three sides, no bottom side.
    EXPECT_TRUE(Is(img, 157, 59, kFrame));
    EXPECT_TRUE(Is(img, 763, 59, kFrame));
    EXPECT_TRUE(Is(img, 157, 458, kFrame));
    EXPECT_TRUE(Is(img, 157, 459, kPage));
    EXPECT_TRUE(Is(img, 763, 458, kFrame));
    // Major value ticks reach 10 pixels out, minor ones 6 (H' = 401: minor every 10.025).
    EXPECT_TRUE(Is(img, 150, 59, kFrame));
    EXPECT_TRUE(Is(img, 149, 59, kPage));
    EXPECT_TRUE(Is(img, 770, 59, kFrame));
    EXPECT_TRUE(Is(img, 154, 69, kFrame));
    EXPECT_TRUE(Is(img, 153, 69, kPage));
    EXPECT_TRUE(Is(img, 150, 109, kFrame)); // 59 + 50.125
    EXPECT_TRUE(Is(img, 150, 458, kFrame)); // the ninth at bottom - 2
    // Time ticks below the plot.
    EXPECT_TRUE(Is(img, 400, 463, kFrame));
    for (int x : {160, 310, 460, 610, 760})
        EXPECT_TRUE(Is(img, x, 470, kFrame)) << x;
    EXPECT_TRUE(Is(img, 190, 466, kFrame)); // 160 + 150 / 5
    EXPECT_TRUE(Is(img, 190, 467, kPage));
}

TEST_F(TrendPaint, WithoutItsFlagNeitherFrameNorScalesAreDrawnButTheTimeLabelsAre)
{
    Stream(0);
    QImage img(920, 520, QImage::Format_RGB32);
    img.fill(TrendColor(kPage));
    QPainter dc(&img);
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(TrendColor(kPage));
    trend.DrawFrame(&dc, 0);
    trend.DrawValueAxes(&dc, 0);
    dc.end();
    QImage blank(920, 520, QImage::Format_RGB32);
    blank.fill(TrendColor(kPage));
    EXPECT_EQ(img, blank);
    dc.begin(&img);
    trend.DrawTimeAxis(&dc, 0);
    dc.end();
    EXPECT_GT(Leaning(img, Box(735, 469, 800, 484), 'b'), 5);
    EXPECT_EQ(Leaning(img, Box(0, 0, 920, 40), 'b'), 0) << "no caption";
}

TEST_F(TrendPaint, LabelsInTheirColoursBoxesAndAlignment)
{
    tagOsciChannel& ch = Stream(0);
    ch.nRangeMax = 1; // an integer scale 0 .. 1: its middle label is empty
    Stream(1, 1, 0xFF0000).nRangeMax = 4096;
    const QImage img = Paint(false);
    // Channel 0 on the left, right-aligned; channel 1 on the right, left-aligned (blue).
    const QRect lower0 = Box(30, 452, 145, 467);
    const QRect middle0 = Box(30, 252, 145, 267);
    const QRect upper0 = Box(30, 52, 145, 67);
    EXPECT_GT(Leaning(img, lower0, 'r'), 5);
    EXPECT_GT(Leaning(img, upper0, 'r'), 5);
    EXPECT_EQ(Leaning(img, middle0, 'r'), 0);
    EXPECT_GE(InkColumns(img, lower0, 'r').second, 145 - 4);
    const QRect middle1 = Box(775, 252, 890, 267);
    EXPECT_GT(Leaning(img, middle1, 'b'), 5);
    EXPECT_LE(InkColumns(img, middle1, 'b').first, 775 + 3);
    // The time labels, left-aligned in their boxes, in the text colour; the caption above.
    const QRect edge = Box(735, 469, 800, 484);
    EXPECT_GT(Leaning(img, edge, 'b'), 5);
    EXPECT_LE(InkColumns(img, edge, 'b').first, 735 + 3);
    EXPECT_GT(Leaning(img, Box(135, 469, 200, 484), 'b'), 5); // the left edge's label
}

TEST(TrendAxisFontTest, ArialOfWeight500WithACellOfFifteenPixels)
{
    const QFont f = TrendAxisFont();
    EXPECT_EQ(f.family(), QStringLiteral("Arial"));
    EXPECT_EQ(f.weight(), QFont::Weight(500));
    EXPECT_LE(QFontMetrics(f).height(), 15);
    QFont bigger = f;
    bigger.setPixelSize(f.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(bigger).height(), 15);
}

// --- curves ---

TEST_F(TrendPaint, SampleModeDrawsALineThroughTheSamples)
{
    Stream(0);
    Feed(0, 0, 99, 500); // view 6399
    trend.SetSamplesPerScreen(300);
    const QImage img = Paint();
    for (int x : {760, 700, 460, 161})
        EXPECT_TRUE(Is(img, x, 260, kRed)) << x;
    EXPECT_FALSE(Is(img, 460, 259, kRed));
    EXPECT_FALSE(Is(img, 460, 261, kRed));
}

TEST_F(TrendPaint, ColumnModeDrawsOneLinePerColumnWhereThePacketsChange)
{
    Stream(0);
    Feed(0, 0, 99);                  // 900 in odd packets, 100 in even ones
    trend.SetSamplesPerScreen(6000); // 10 per column
    const QImage img = Paint();
    // The column over packets 98 and 99 spans both values; those inside one packet are dots.
    EXPECT_TRUE(Is(img, 754, 260, kRed));
    EXPECT_TRUE(Is(img, 754, 100, kRed));
    EXPECT_TRUE(Is(img, 754, 420, kRed));
    EXPECT_TRUE(Is(img, 757, 100, kRed));
    EXPECT_FALSE(Is(img, 757, 260, kRed));
    EXPECT_FALSE(Is(img, 757, 420, kRed));
}

TEST_F(TrendPaint, InterpolatedModeRampsFromPacketToPacket)
{
    Stream(0, 0);
    Feed(0, 0, 99);
    trend.SetSamplesPerScreen(300);
    const QImage img = Paint();
    EXPECT_TRUE(Is(img, 760, 100, kRed)); // the newest packet value, 900
    EXPECT_TRUE(Is(img, 696, 263, kRed)); // half-way down the ramp
    EXPECT_TRUE(Is(img, 633, 420, kRed)); // the older value, 100, held for one sample
    EXPECT_FALSE(Is(img, 760, 420, kRed));
}

TEST_F(TrendPaint, PacketSegmentModeJoinsThePacketValues)
{
    Stream(0, 0);
    Feed(0, 0, 99);
    trend.SetSamplesPerScreen(6000); // 10 per pixel: less than a packet
    const QImage img = Paint();
    EXPECT_TRUE(Is(img, 760, 100, kRed));
    EXPECT_TRUE(Is(img, 754, 420, kRed));
    EXPECT_TRUE(Is(img, 756, 260, kRed) || Is(img, 757, 260, kRed) || Is(img, 758, 260, kRed));
}

TEST_F(TrendPaint, AWrappedScreenGoesOnIntoThePreviousLapAndAPartialOneStops)
{
    Stream(0);
    Feed(0, 0, 20000, 500); // full; view 63
    ASSERT_EQ(trend.GetViewPos(), 63);
    trend.SetSamplesPerScreen(300);
    QImage img = Paint();
    EXPECT_TRUE(Is(img, 634, 260, kRed)); // index 0
    EXPECT_TRUE(Is(img, 632, 260, kRed)); // index N - 1
    EXPECT_TRUE(Is(img, 200, 260, kRed));

    trend.ClearAll();
    Feed(0, 0, 0, 500); // one packet: view 63, not full
    img = Paint();
    EXPECT_FALSE(Is(img, 760, 260, kRed)); // the newest segment is left out
    EXPECT_TRUE(Is(img, 758, 260, kRed));
    EXPECT_TRUE(Is(img, 634, 260, kRed));
    EXPECT_FALSE(Is(img, 630, 260, kRed));
}

TEST_F(TrendPaint, ABadRangeSkipsOnlyItsChannelAndLaterChannelsPaintOverEarlierOnes)
{
    tagOsciChannel& bad = Stream(0);
    bad.nRangeMax = 0;
    bad.nRangeMin = 0;
    Stream(1, 1, kGreen);
    Stream(2, 1, 0xFF0000);
    Feed(0, 0, 99, 500);
    Feed(1, 0, 99, 500);
    Feed(2, 0, 99, 500);
    GetOsciChannelSet()->aChannel[2].bShown = 0;
    trend.SetSamplesPerScreen(300);
    QImage img = Paint();
    EXPECT_TRUE(Is(img, 460, 260, kGreen));
    // With a good range channel 0 is drawn, under channel 1.
    bad.nRangeMax = 1000;
    img = Paint();
    EXPECT_TRUE(Is(img, 460, 260, kGreen));
    GetOsciChannelSet()->aChannel[1].bShown = 0;
    img = Paint();
    EXPECT_TRUE(Is(img, 460, 260, kRed));
}

TEST_F(TrendPaint, AnEmptyRingDrawsNoCurve)
{
    Stream(0);
    trend.SetSamplesPerScreen(300);
    const QImage with = Paint(true);
    const QImage without = Paint(false);
    EXPECT_EQ(with, without);
}

TEST_F(TrendPaint, WidePensDrawSolidAndDashedPensLeaveGaps)
{
    tagOsciChannel& ch = Stream(0);
    Feed(0, 0, 99, 500);
    // Segments of 30 pixels: the pattern starts again with every segment, so it shows on
    // segments longer than a dash.
    trend.SetSamplesPerScreen(20);
    ch.nLineStyle = 1; // dashed: 18 on, 6 off
    QImage img = Paint();
    int on = 0;
    for (int x = 200; x < 700; ++x)
        on += Is(img, x, 260, kRed) ? 1 : 0;
    EXPECT_GT(on, 250);
    EXPECT_LT(on, 450);
    ch.nLineWidth = 3; // wider pens draw solid, 3 rows
    img = Paint();
    for (int x = 200; x < 700; x += 7) {
        EXPECT_TRUE(Is(img, x, 259, kRed)) << x;
        EXPECT_TRUE(Is(img, x, 260, kRed)) << x;
        EXPECT_TRUE(Is(img, x, 261, kRed)) << x;
    }
}
