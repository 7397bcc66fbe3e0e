// The curves as primitives, over mode × screen × link type: which rules a channel is drawn by,
// the pixel columns of a screen, gaps, the clipping at the plot's edges, polled channels at 10 s
// and 80 s, inversion, bad bounds, a signal held at a bound, and a wide plot over a full ring.
#include "TrendDrawTestSupport.h"

#include <set>

using namespace drawtest;

namespace {

const tagTrendRect kCurvePlot{100, 50, 900, 450}; // W 800, H 400

std::set<int> XsOfPoints(const tagTrendCurve& c)
{
    std::set<int> xs;
    for (const QPoint& p : c.points)
        xs.insert(p.x());
    return xs;
}

} // namespace

TEST(TrendCurveRules, ModeAndScreenByLinkSamplesPerScreenAndRing)
{
    const struct {
        int link;
        int S;
        int V;
        int F;
        TrendCurveMode mode;
        TrendScreen screen;
    } table[] = {
        {1, 400, 10000, N, TrendCurveMode::Samples, TrendScreen::Straight},
        {1, 400, 400, N, TrendCurveMode::Samples, TrendScreen::Straight},
        {1, 400, 399, N, TrendCurveMode::Samples, TrendScreen::Wrapped},
        {1, 400, 399, 6400, TrendCurveMode::Samples, TrendScreen::Partial},
        {1, 800, 10000, N, TrendCurveMode::Columns, TrendScreen::Straight},
        {1, 20000, 20000, N, TrendCurveMode::Columns, TrendScreen::Straight},
        {1, 20000, 100, N, TrendCurveMode::Columns, TrendScreen::Wrapped},
        {1, 20000, 100, 6400, TrendCurveMode::Columns, TrendScreen::Partial},
        {0, 400, 10000, N, TrendCurveMode::Interpolated, TrendScreen::Straight},
        {0, 400, 400, N, TrendCurveMode::Interpolated, TrendScreen::Wrapped},
        {0, 400, 300, 6400, TrendCurveMode::Interpolated, TrendScreen::Partial},
        {0, 20000, 100000, N, TrendCurveMode::PacketSegments, TrendScreen::Straight},
        {0, 20000, 20000, N, TrendCurveMode::PacketSegments, TrendScreen::Wrapped},
        {0, 20000, 1000, 6400, TrendCurveMode::PacketSegments, TrendScreen::Partial},
        {0, 51199, 60000, N, TrendCurveMode::PacketSegments, TrendScreen::Straight},
        {0, 51200, 51200, N, TrendCurveMode::Columns, TrendScreen::Straight},
        {0, 160000, 200000, N, TrendCurveMode::Columns, TrendScreen::Straight},
        {0, 160000, 100, N, TrendCurveMode::Columns, TrendScreen::Wrapped},
        {0, 160000, 100, 6400, TrendCurveMode::Columns, TrendScreen::Partial},
        // Modbus-TCP drives are polled like serial ones: the packet rules.
        {4, 20000, 100000, N, TrendCurveMode::PacketSegments, TrendScreen::Straight},
        {4, 400, 10000, N, TrendCurveMode::Interpolated, TrendScreen::Straight},
        {4, 160000, 200000, N, TrendCurveMode::Columns, TrendScreen::Straight},
        // Other link types, an empty ring and positions outside the ring draw nothing.
        {3, 400, 10000, N, TrendCurveMode::None, TrendScreen::Straight},
        {2, 20000, 100000, N, TrendCurveMode::None, TrendScreen::Straight},
        {1, 400, 10000, 0, TrendCurveMode::None, TrendScreen::Straight},
        {0, 0, 10000, N, TrendCurveMode::None, TrendScreen::Straight},
        {1, 400, -1, N, TrendCurveMode::None, TrendScreen::Straight},
        {1, 400, N, N, TrendCurveMode::None, TrendScreen::Straight},
    };
    ScanReader ring(500);
    for (const auto& row : table) {
        const tagTrendCurve c = Curve(Frame(kCurvePlot, row.V, row.F, row.S), Channel(row.link, 1000, 0), ring);
        EXPECT_EQ(c.mode, row.mode) << "link " << row.link << " S " << row.S << " V " << row.V << " F " << row.F;
        if (row.mode == TrendCurveMode::None)
            EXPECT_TRUE(c.lines.empty() && c.points.empty());
        else
            EXPECT_EQ(c.screen, row.screen)
                << "link " << row.link << " S " << row.S << " V " << row.V << " F " << row.F;
    }
}

TEST(TrendCurveRules, ABadRangeSkipsOnlyThatChannel)
{
    ScanReader ring(0);
    const tagTrendCurveFrame f = Frame(kCurvePlot, 10000, N, 400);
    EXPECT_EQ(Curve(f, Channel(1, 0, 0), ring).mode, TrendCurveMode::None);
    EXPECT_EQ(Curve(f, Channel(1, -5, 5), ring).mode, TrendCurveMode::None);
    const tagTrendCurve drawn = Curve(f, Channel(1, 1, 0), ring);
    EXPECT_EQ(drawn.mode, TrendCurveMode::Samples);
    EXPECT_FALSE(drawn.lines.empty());
}

// --- pixel columns ---

TEST(TrendCurveColumns, EightHundredColumnsOfTwentyThousandSamples)
{
    const int V = 100000;
    ScanReader ring;                // gaps but for the three newest columns
    ring.Fill(V - 25, V, 2000);     // column 0: above the upper bound
    ring.Fill(V - 50, V - 26, 500); // column 1: spans the whole range
    ring[V - 30] = -10;
    ring[V - 40] = 2000;
    ring[V - 51] = 250;             // shared by columns 1 and 2
    ring.Fill(V - 75, V - 52, 500); // column 2: inside the bounds
    const tagTrendCurve c = Curve(Frame(kCurvePlot, V, N, 20000), Channel(1, 1000, 0), ring);
    ASSERT_EQ(c.mode, TrendCurveMode::Columns);
    ASSERT_EQ(ring.spans_.size(), 800u);
    EXPECT_EQ(ring.spans_[0].nNewest, V);
    EXPECT_EQ(ring.spans_[0].nOldest, V - 25);
    EXPECT_EQ(ring.spans_[1].nNewest, V - 26);
    EXPECT_EQ(ring.spans_[1].nOldest, V - 51);
    EXPECT_EQ(ring.spans_[2].nNewest, V - 51);
    EXPECT_EQ(ring.spans_[2].nOldest, V - 76);
    // The last column stops at the screen's oldest index.
    EXPECT_EQ(ring.spans_.back().nOldest, V - 20000);
    EXPECT_EQ(ring.spans_.back().nNewest, V - 19976);

    EXPECT_EQ(c.lines, (std::vector<QLine>{QLine(899, 450, 899, 50), QLine(898, 350, 898, 250)}));
    EXPECT_EQ(c.points, (std::vector<QPoint>{QPoint(898, 350), QPoint(898, 250)}));
}

TEST(TrendCurveColumns, TheColumnRuleAgainstTheBounds)
{
    const int V = 100000;
    // Column 0 only (its samples V - 25 .. V), everything else missing; bounds 0 .. 1000.
    const struct {
        int lo;
        int hi;
        std::vector<QLine> lines;
        std::vector<QPoint> points;
    } table[] = {
        {-5, 2000, {QLine(900, 450, 900, 50)}, {}},
        {0, 1000, {QLine(900, 450, 900, 50)}, {}},
        {-5, 500, {QLine(900, 450, 900, 250)}, {}},
        {500, 1200, {QLine(900, 250, 900, 50)}, {}},
        {250, 500, {QLine(900, 350, 900, 250)}, {QPoint(900, 350), QPoint(900, 250)}},
        {500, 500, {}, {QPoint(900, 250), QPoint(900, 250)}}, // a dot
        {1001, 1200, {}, {}},                                 // above
        {-9, -1, {}, {}},                                     // below
        {-9, 0, {}, {}},                                      // touches the lower bound from outside
        {1000, 1200, {}, {}},                                 // touches the upper bound from outside
    };
    for (const auto& row : table) {
        ScanReader ring;
        ring.Fill(V - 25, V, row.lo);
        ring[V - 3] = row.hi;
        const tagTrendCurve c = Curve(Frame(kCurvePlot, V, N, 20000), Channel(1, 1000, 0), ring);
        EXPECT_EQ(c.lines, row.lines) << row.lo << ".." << row.hi;
        EXPECT_EQ(c.points, row.points) << row.lo << ".." << row.hi;
    }
}

TEST(TrendCurveColumns, AGapEmptiesOnlyTheColumnsMadeOfGapsAndMovesNoOther)
{
    const int V = 100000;
    ScanReader whole;
    whole.Fill(V - 20000, V, 500);
    ScanReader gap(whole.Ring());
    gap.Fill(V - 1000, V - 937, GAP);
    const tagTrendCurveFrame f = Frame(kCurvePlot, V, N, 20000);
    const std::set<int> all = XsOfPoints(Curve(f, Channel(1, 1000, 0), whole));
    std::set<int> holed = XsOfPoints(Curve(f, Channel(1, 1000, 0), gap));
    ASSERT_EQ(all.size(), 800u);
    std::set<int> want = all;
    want.erase(862); // column 38 holds samples V - 976 .. V - 951 only
    EXPECT_EQ(holed, want);
}

TEST(TrendCurveColumns, PolledChannelsAtEightySecondsAreDrawnInColumns)
{
    ScanReader ring(500);
    const tagTrendCurve c = Curve(Frame(kCurvePlot, 200000, N, 160000), Channel(0, 1000, 0), ring);
    ASSERT_EQ(c.mode, TrendCurveMode::Columns);
    EXPECT_EQ(ring.spans_.size(), 800u);
    EXPECT_TRUE(c.lines.empty()); // flat columns are dots
    EXPECT_EQ(c.points.size(), 1600u);
    EXPECT_EQ(c.points.front(), QPoint(900, 250));
    EXPECT_EQ(c.points.back(), QPoint(101, 250));
}

TEST(TrendCurveColumns, InversionSwapsAndNegatesTheExtremes)
{
    const int V = 100000;
    ScanReader ring;
    ring.Fill(V - 25, V, 20);
    ring[V - 5] = 60;
    tagTrendCurve c = Curve(Frame(kCurvePlot, V, N, 20000), Channel(1, 100, -100, true), ring);
    EXPECT_EQ(c.lines, (std::vector<QLine>{QLine(900, 370, 900, 290)})); // -60 and -20
    c = Curve(Frame(kCurvePlot, V, N, 20000), Channel(1, 100, -100, false), ring);
    EXPECT_EQ(c.lines, (std::vector<QLine>{QLine(900, 210, 900, 130)})); // mirrored about row 250
}

TEST(TrendCurveColumns, WrappedAndPartialScreensWalkBothLapsOrStopAtIndexZero)
{
    ScanReader ring(500);
    // 25 samples per column; 101 samples of this lap (V = 100), the rest from the previous one.
    const tagTrendCurve wrapped = Curve(Frame(kCurvePlot, 100, N, 20000), Channel(1, 1000, 0), ring);
    ASSERT_EQ(wrapped.screen, TrendScreen::Wrapped);
    const std::vector<tagTrendSpan> spans = ring.spans_;
    ASSERT_GE(spans.size(), 6u);
    EXPECT_EQ(spans[0].nNewest, 100);
    EXPECT_EQ(spans[0].nOldest, 75);
    EXPECT_EQ(spans[3].nNewest, 24);
    EXPECT_EQ(spans[3].nOldest, 0); // the column that reaches index 0 ends this lap
    EXPECT_EQ(spans[4].nNewest, N - 1);
    EXPECT_EQ(spans[4].nOldest, N - 26);
    EXPECT_EQ(spans.back().nOldest, N - (20000 - 100 - 1) - 1);
    // The previous lap's first column is drawn at the x where this lap ended.
    const std::set<int> xs = XsOfPoints(wrapped);
    EXPECT_EQ(*xs.rbegin(), 900);
    EXPECT_EQ(wrapped.points[6].x(), 897);
    EXPECT_EQ(wrapped.points[8].x(), 897);

    ScanReader ring2(500);
    const tagTrendCurve partial = Curve(Frame(kCurvePlot, 100, 6400, 20000), Channel(1, 1000, 0), ring2);
    ASSERT_EQ(partial.screen, TrendScreen::Partial);
    EXPECT_EQ(ring2.spans_.size(), 4u);
    EXPECT_EQ(partial.points.size(), 8u);
}

TEST(TrendCurveColumns, AWidePlotOverAFullRingAtSixHundredSeconds)
{
    const tagTrendRect wide{0, 0, 3000, 800};
    const int S = 1200000;
    std::vector<int> ramp(N);
    for (int i = 0; i < N; ++i)
        ramp[static_cast<size_t>(i)] = i % 1000;
    for (int V : {N - 1, 100000}) {
        ScanReader ring(ramp);
        const tagTrendCurve c = Curve(Frame(wide, V, N, S), Channel(1, 1000, 0), ring);
        ASSERT_EQ(c.mode, TrendCurveMode::Columns) << V;
        const std::vector<tagTrendSpan>& sp = ring.spans_;
        ASSERT_EQ(sp.size(), 3000u) << V;
        EXPECT_EQ(sp[0].nNewest, V);
        // Neighbouring columns share one boundary sample from the second column on, in both laps.
        const size_t lapStart = V == N - 1 ? sp.size() : 250;
        for (size_t k = 2; k < sp.size(); ++k) {
            if (k == lapStart || k == lapStart + 1)
                continue;
            ASSERT_EQ(sp[k].nNewest, sp[k - 1].nOldest) << V << " column " << k;
        }
        if (V == N - 1) {
            EXPECT_EQ(sp.back().nOldest, V - S);
        } else {
            EXPECT_EQ(sp[249].nOldest, 0);
            EXPECT_EQ(sp[250].nNewest, N - 1);
            EXPECT_EQ(sp[250].nOldest, N - 1 - 400);
            EXPECT_EQ(sp.back().nOldest, 180000); // N - (S - V - 1) - 1
            EXPECT_EQ(sp.back().nNewest, 180398);
        }
        // Every column draws, and the columns fill the width (one x shared where the laps meet).
        std::set<int> xs = XsOfPoints(c);
        for (const QLine& l : c.lines)
            xs.insert(l.x1());
        EXPECT_EQ(xs.size(), V == N - 1 ? 3000u : 2999u) << V;
        EXPECT_EQ(*xs.rbegin(), 3000);
    }
}

// --- samples ---

TEST(TrendCurveSamples, AGapOfSixtyFourSamplesLeavesTheSixtyFiveSegmentsThatTouchIt)
{
    const int V = 10000;
    ScanReader ring;
    ring.Fill(V - 400, V, 500);
    ring.Fill(V - 200, V - 137, GAP);
    const tagTrendCurve c = Curve(Frame(kCurvePlot, V, N, 400), Channel(1, 1000, 0), ring);
    ASSERT_EQ(c.mode, TrendCurveMode::Samples);
    EXPECT_EQ(c.lines.size(), 400u - 65u);
    EXPECT_TRUE(HasLine(c, QLine(630, 250, 628, 250)));  // V - 135 to V - 136
    EXPECT_FALSE(HasLine(c, QLine(628, 250, 626, 250))); // V - 136 to the gap
    EXPECT_FALSE(HasLine(c, QLine(500, 250, 498, 250))); // the gap's oldest to V - 201
    EXPECT_TRUE(HasLine(c, QLine(498, 250, 496, 250)));
}

TEST(TrendCurveSamples, ASegmentLeavingThePlotIsClippedAtItsEdgeOnAStraightScreenOnly)
{
    // Bounds 0 .. 100, two samples per pixel step (k = 2).
    const struct {
        int newer;
        int older;
        std::vector<QLine> lines;
    } table[] = {
        {50, 200, {QLine(900, 250, 899, 50)}},   // to the crossing with the top
        {50, -100, {QLine(900, 250, 899, 450)}}, // to the crossing with the bottom
        {200, 50, {QLine(899, 50, 898, 250)}},   // from the top crossing
        {-100, 50, {QLine(899, 450, 898, 250)}}, // from the bottom crossing
        {-100, 200, {QLine(900, 450, 898, 50)}}, // through the whole plot
        {200, -100, {QLine(900, 50, 898, 450)}}, {200, 300, {}}, {-100, -200, {}},
        {50, 60, {QLine(900, 250, 898, 210)}},
    };
    const int V = 10000;
    for (const auto& row : table) {
        ScanReader ring;
        ring[V] = row.newer;
        ring[V - 1] = row.older;
        const tagTrendCurve c = Curve(Frame(kCurvePlot, V, N, 400), Channel(1, 100, 0), ring);
        EXPECT_EQ(c.lines, row.lines) << row.newer << " to " << row.older;
    }
    // A wrapped screen clips nothing: a segment leaving the bounds is left out.
    ScanReader wrapped;
    wrapped[100] = 50;
    wrapped[99] = 200;
    wrapped[98] = 60;
    const tagTrendCurve w = Curve(Frame(kCurvePlot, 100, N, 400), Channel(1, 100, 0), wrapped);
    ASSERT_EQ(w.screen, TrendScreen::Wrapped);
    EXPECT_TRUE(w.lines.empty());
}

TEST(TrendCurveSamples, ASignalHeldAtABoundIsDrawnAlongThatRow)
{
    const int V = 10000;
    ScanReader atUpper;
    atUpper.Fill(V - 400, V, 100);
    tagTrendCurve c = Curve(Frame(kCurvePlot, V, N, 400), Channel(1, 100, 0), atUpper);
    ASSERT_EQ(c.lines.size(), 400u);
    for (const QLine& l : c.lines) {
        EXPECT_EQ(l.y1(), 50);
        EXPECT_EQ(l.y2(), 50);
    }
    EXPECT_EQ(c.lines.front(), QLine(900, 50, 898, 50));
    // Just below the lower bound to the bound, on a plot lower than the range: one row.
    ScanReader atLower;
    atLower[V] = -1;
    atLower[V - 1] = 0;
    c = Curve(Frame(kCurvePlot, V, N, 400), Channel(1, 1000, 0), atLower);
    EXPECT_EQ(c.lines, (std::vector<QLine>{QLine(900, 450, 898, 450)}));
    // From the bound to above it: both ends outside, nothing.
    ScanReader above;
    above[V] = 100;
    above[V - 1] = 101;
    EXPECT_TRUE(Curve(Frame(kCurvePlot, V, N, 400), Channel(1, 100, 0), above).lines.empty());
}

TEST(TrendCurveSamples, InversionMirrorsAboutTheMiddleRow)
{
    const int V = 10000;
    ScanReader fifty;
    fifty.Fill(V - 400, V, 50);
    ScanReader minusFifty;
    minusFifty.Fill(V - 400, V, -50);
    const tagTrendCurveFrame f = Frame(kCurvePlot, V, N, 400);
    const tagTrendCurve inverted = Curve(f, Channel(1, 100, -100, true), fifty);
    const tagTrendCurve plain = Curve(f, Channel(1, 100, -100, false), fifty);
    const tagTrendCurve negative = Curve(f, Channel(1, 100, -100, false), minusFifty);
    ASSERT_EQ(inverted.lines.size(), 400u);
    EXPECT_EQ(inverted.lines.front(), QLine(900, 350, 898, 350));
    EXPECT_EQ(plain.lines.front(), QLine(900, 150, 898, 150));
    EXPECT_EQ(inverted.lines, negative.lines);
}

TEST(TrendCurveSamples, WrappedAndPartialScreens)
{
    ScanReader ring(500);
    // Wrapped: 100 segments down to index 0, then 299 of the previous lap; none joins 0 to N - 1.
    const tagTrendCurve w = Curve(Frame(kCurvePlot, 100, N, 400), Channel(1, 1000, 0), ring);
    ASSERT_EQ(w.screen, TrendScreen::Wrapped);
    EXPECT_EQ(w.lines.size(), 399u);
    EXPECT_EQ(w.lines[99], QLine(702, 250, 700, 250));  // index 1 to index 0
    EXPECT_EQ(w.lines[100], QLine(700, 250, 698, 250)); // N - 1 at the x of index 0
    // Partial: the newest segment is left out.
    const tagTrendCurve p = Curve(Frame(kCurvePlot, 100, 6400, 400), Channel(1, 1000, 0), ring);
    ASSERT_EQ(p.screen, TrendScreen::Partial);
    EXPECT_EQ(p.lines.size(), 99u);
    EXPECT_EQ(p.lines.front(), QLine(898, 250, 896, 250));
}

// --- packets ---

TEST(TrendCurvePackets, PolledAtTenSecondsOneClippedSegmentPerPacket)
{
    ScanReader ring(500);
    const tagTrendCurve c = Curve(Frame(kCurvePlot, 100000, N, 20000), Channel(0, 1000, 0), ring);
    ASSERT_EQ(c.mode, TrendCurveMode::PacketSegments);
    ASSERT_EQ(c.lines.size(), 313u);
    EXPECT_EQ(c.lines.front(), QLine(900, 250, 898, 250));
    EXPECT_EQ(c.lines.back(), QLine(102, 250, 100, 250)); // the older end raised to the left edge
    EXPECT_EQ(ring.pointSamples, 314);                    // every 64th sample only
    EXPECT_EQ(ring.rangeSamples, 0);

    // Clipped like samples, with 64 samples per step: k = 64 × 800 / 20000 = 2.56.
    ScanReader clip;
    clip[100000] = 50;
    clip[100000 - 64] = 200;
    const tagTrendCurve k = Curve(Frame(kCurvePlot, 100000, N, 20000), Channel(0, 100, 0), clip);
    // Crossing: 898 + trunc(-400 × 2.56 / -600) = 899.
    EXPECT_EQ(k.lines, (std::vector<QLine>{QLine(900, 250, 899, 50)}));
}

TEST(TrendCurvePackets, InterpolatedBetweenPacketValuesInOneSamplePieces)
{
    const tagTrendRect tall{100, 50, 900, 680}; // H 630: one row per unit for bounds 0 .. 630
    const int V = 10000;
    ScanReader ring;
    ring[V] = 63;
    ring[V - 64] = 0;
    const tagTrendCurve c = Curve(Frame(tall, V, N, 640), Channel(0, 630, 0), ring);
    ASSERT_EQ(c.mode, TrendCurveMode::Interpolated);
    ASSERT_EQ(c.lines.size(), 64u);
    EXPECT_EQ(c.lines[0], QLine(900, 617, 899, 618));
    EXPECT_EQ(c.lines[62], QLine(823, 679, 822, 680));
    EXPECT_EQ(c.lines[63], QLine(822, 680, 820, 680)); // the flat last sample

    // Pieces that leave the plot are left out.
    ScanReader out;
    out[V] = 600;
    out[V - 64] = 700;
    const tagTrendCurve o = Curve(Frame(tall, V, N, 640), Channel(0, 630, 0), out);
    EXPECT_EQ(o.lines.size(), 18u);
    for (const QLine& l : o.lines) {
        EXPECT_GE(std::min(l.y1(), l.y2()), 50);
        EXPECT_LE(std::max(l.y1(), l.y2()), 680);
    }
}

TEST(TrendCurvePackets, WrappedAndPartialScreens)
{
    ScanReader ring(500);
    // Wrapped: unclipped segments down to index 0 and on from N - 1.
    tagTrendCurve c = Curve(Frame(kCurvePlot, 10000, N, 20000), Channel(0, 1000, 0), ring);
    ASSERT_EQ(c.screen, TrendScreen::Wrapped);
    EXPECT_EQ(c.lines.size(), 156u + 156u);
    c = Curve(Frame(kCurvePlot, 20000, N, 20000), Channel(0, 1000, 0), ring);
    EXPECT_EQ(c.lines.size(), 312u);
    // Partial: from V - 1 down while above 63.
    c = Curve(Frame(kCurvePlot, 1000, 6400, 20000), Channel(0, 1000, 0), ring);
    ASSERT_EQ(c.screen, TrendScreen::Partial);
    EXPECT_EQ(c.lines.size(), 15u);
    c = Curve(Frame(kCurvePlot, 300, 6400, 400), Channel(0, 1000, 0), ring);
    ASSERT_EQ(c.mode, TrendCurveMode::Interpolated);
    EXPECT_EQ(c.lines.size(), 4u * 64u); // 299, 235, 171, 107
    // A wrapped segment leaving the bounds is left out, not clipped.
    ScanReader leave(500);
    leave[10000 - 64] = 2000;
    c = Curve(Frame(kCurvePlot, 10000, N, 20000), Channel(0, 1000, 0), leave);
    EXPECT_EQ(c.lines.size(), 156u + 156u - 2u);
}
