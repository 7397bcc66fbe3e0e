// The cursors' state and drawing plan and the printed legend's rows and cells, as plain data.
#include "TrendDrawTestSupport.h"
#include "TrendTestSupport.h"

using namespace trendtest;

namespace {

// --- cursor state ---

class TrendCursorState : public ::testing::Test {
protected:
    // A's offset is counted from the plot's left edge and B's from its right edge, so the cursors
    // sit at x = 100 + a and x = 740 - b, and they meet when a + b equals the width of 640.
    void SetUp() override { trend.SetPlotRect(100, 50, 740, 450, 0, 0, 800, 500); } // W 640
    CTrend trend;
};

TEST_F(TrendCursorState, HandleRectanglesTouchThePlotsTopEdge)
{
    // A lands on 100 + 40 = 140 and B on 740 - 100 = 640. A handle reaches 4 pixels to either side
    // of its cursor and 12 up from the plot's top: 136 to 144 and 636 to 644, from 38 to 50.
    trend.SetCursorOffsets(40, 100, 1);
    const tagTrendRect a = trend.GetCursorAHandleRect();
    const tagTrendRect b = trend.GetCursorBHandleRect();
    EXPECT_EQ((std::vector<int>{a.left, a.top, a.right, a.bottom}), (std::vector<int>{136, 38, 144, 50}));
    EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}), (std::vector<int>{636, 38, 644, 50}));
}

TEST_F(TrendCursorState, SelectionStartsWithAAndFollowsTheHitHandle)
{
    EXPECT_EQ(trend.IsCursorASelected(), 1);
    EXPECT_EQ(trend.IsCursorBSelected(), 0);
    trend.SetCursorSelection(0, 1);
    EXPECT_EQ(trend.IsCursorASelected(), 0);
    EXPECT_EQ(trend.IsCursorBSelected(), 1);
}

// One move of both cursors from the common start of 160 and 320. Offsets are pixels, and the
// fractions are offsets divided by the width of 640.
struct OffsetCase {
    int a, b, recompute;
    bool coincide;
    float fa, fb; // fractions afterwards (starting from 0.25 and 0.5)
};

TEST_F(TrendCursorState, CoincidenceAndFractions)
{
    const OffsetCase cases[] = {
        {320, 320, 1, true, 320.0f / 640.0f, 320.0f / 640.0f},
        {0, 640, 1, true, 0.0f, 1.0f},
        {320, 319, 1, false, 320.0f / 640.0f, 319.0f / 640.0f},
        {400, 240, 0, true, 0.25f, 0.5f}, // recompute 0 keeps the fractions
        {10, 20, 0, false, 0.25f, 0.5f},
    };
    // All cases share one trend, so each first goes back to 160 and 320 with recompute 1. Without
    // that, the cases with recompute 0 would be compared with the fractions left by the case
    // before them.
    for (const OffsetCase& k : cases) {
        trend.SetCursorOffsets(160, 320, 1);
        ASSERT_FLOAT_EQ(trend.GetCursorAFraction(), 0.25f);
        trend.SetCursorOffsets(k.a, k.b, k.recompute);
        // Coincidence follows the current offsets, whether or not the fractions were recomputed:
        // 400 + 240 = 640 coincides with recompute 0 while the fractions stay at 0.25 and 0.5, and
        // 320 + 319 = 639 misses by one pixel.
        EXPECT_EQ(trend.CursorsCoincide(), k.coincide) << k.a << " " << k.b;
        EXPECT_FLOAT_EQ(trend.GetCursorAFraction(), k.fa) << k.a;
        EXPECT_FLOAT_EQ(trend.GetCursorBFraction(), k.fb) << k.b;
    }
}

// --- cursor drawing plan ---

tagTrendCursorInput CursorInput(int a, int b, bool coincide, QPoint drawnA, QPoint drawnB)
{
    // The stored end points go in pairs, top then bottom, first A's and then B's. They describe
    // the previous drawing, whereas the offsets describe the new position.
    tagTrendCursorInput in;
    in.plot = {100, 50, 740, 450};
    in.nCursorA = a;
    in.nCursorB = b;
    in.bCoincide = coincide ? 1 : 0;
    in.drawn[0] = drawnA;
    in.drawn[1] = QPoint(drawnA.x(), 452);
    in.drawn[2] = drawnB;
    in.drawn[3] = QPoint(drawnB.x(), 452);
    in.crPage = 0x123456;
    return in;
}

// The state before the first drawing: every stored end point at the origin.
tagTrendCursorInput NothingDrawn(int a, int b)
{
    // Empty points passed to CursorInput still give bottom ends at (0, 452), so all four are
    // overwritten to get the true initial state.
    tagTrendCursorInput in = CursorInput(a, b, false, {}, {});
    for (QPoint& p : in.drawn)
        p = QPoint();
    return in;
}

// The line's last row is 451, while the stored bottom end is 452, one row past it.
QLine Cursor(int x) { return QLine(x, 50, x, 451); }

// The vectors are compared in order, so the sequence of lines is part of the expectation: a full
// drawing gives A and then B, a move gives B and then A. Coinciding cursors give a single line.
TEST(TrendCursorPlan, LinesToRemoveAndToDraw)
{
    struct Case {
        const char* name;
        tagTrendCursorInput in;
        bool full;
        std::vector<QLine> erase;
        std::vector<QLine> draw;
    };
    // To check a case by hand, turn the offsets into columns: 41 and 100 put A at 141 and B at
    // 640, and the stored points 140 and 640 are the lines to remove. When both stored points are
    // 420, that line may appear only once in the erase list.
    const Case cases[] = {
        {"FullDrawsBoth", CursorInput(40, 100, false, {}, {}), true, {}, {Cursor(140), Cursor(640)}},
        {"FullCoincidingDrawsA", CursorInput(320, 320, true, {}, {}), true, {}, {Cursor(420)}},
        {"MoveRemovesBothAndDrawsBA",
         CursorInput(41, 100, false, {140, 50}, {640, 50}),
         false,
         {Cursor(140), Cursor(640)},
         {Cursor(640), Cursor(141)}},
        {"MoveFromOneLineRemovesItOnce",
         CursorInput(321, 320, false, {420, 50}, {420, 50}),
         false,
         {Cursor(420)},
         {Cursor(420), Cursor(421)}},
        {"MoveOntoTheOtherDrawsB",
         CursorInput(320, 320, true, {419, 50}, {420, 50}),
         false,
         {Cursor(419), Cursor(420)},
         {Cursor(420)}},
        {"NothingDrawnYetRemovesNothing", NothingDrawn(0, 0), false, {}, {Cursor(740), Cursor(100)}},
    };
    for (const Case& k : cases) {
        const tagTrendCursorPlan plan = TrendCursorPlan(k.in, k.full);
        EXPECT_EQ(plan.erase, k.erase) << k.name;
        EXPECT_EQ(plan.draw, k.draw) << k.name;
        // Both cursors' end points are expected in every case, also where they coincide and only
        // one line is drawn.
        const int xA = 100 + k.in.nCursorA;
        const int xB = 740 - k.in.nCursorB;
        EXPECT_EQ(plan.drawn[0], QPoint(xA, 50)) << k.name;
        EXPECT_EQ(plan.drawn[1], QPoint(xA, 452)) << k.name;
        EXPECT_EQ(plan.drawn[2], QPoint(xB, 50)) << k.name;
        EXPECT_EQ(plan.drawn[3], QPoint(xB, 452)) << k.name;
        EXPECT_EQ(plan.handleA, QRect(xA - 4, 38, 8, 12)) << k.name;
        // The strip is the plot's width plus 4 pixels at either end, 640 + 8 = 648, so it covers a
        // handle standing on either edge of the plot.
        EXPECT_EQ(plan.strip, QRect(96, 38, 648, 12)) << k.name;
    }
}

TEST(TrendCursorPlan, TheSelectedHandleIsWhiteTheOtherCyan)
{
    // No selection is set here: the first plan relies on a new input having A selected.
    tagTrendCursorInput in = CursorInput(0, 0, false, {}, {});
    tagTrendCursorPlan plan = TrendCursorPlan(in, true);
    EXPECT_EQ(plan.crHandleA, 0xFFFFFFu);
    // A COLORREF keeps red in its low byte, so 0xFFFF00 is blue plus green, which is cyan.
    EXPECT_EQ(plan.crHandleB, 0xFFFF00u);
    in.bASelected = 0;
    in.bBSelected = 1;
    plan = TrendCursorPlan(in, true);
    EXPECT_EQ(plan.crHandleA, 0xFFFF00u);
    EXPECT_EQ(plan.crHandleB, 0xFFFFFFu);
    EXPECT_EQ(plan.crPage, 0x123456u);
}

// --- printed legend ---

// Every character 10 pixels wide.
int TenPerChar(const QString& text) { return 10 * static_cast<int>(text.size()); }

tagTrendLegendInput LegendInput(int rows)
{
    tagTrendLegendInput in;
    in.plot = {100, 50, 740, 450};
    in.outer = {0, 0, 800, 700};
    in.nTop = 460;
    const char* const headers[10] = {"Name:", "Colour", "Last", "A", "B", "B-A", "dT", "Max", "Min", "Unit"};
    for (int k = 0; k < 10; ++k)
        in.headers[k] = QString::fromLatin1(headers[k]);
    for (int r = 0; r < rows; ++r) {
        tagTrendLegendRow row;
        row.nIndex = r;
        row.crColor = 0x0000FF + static_cast<COLORREF>(r);
        // The name column is measured from this text and not from cells[0]: 3, 7 and 11 characters
        // for rows 0 to 2, while the printed name stays four characters long.
        row.widthName = QString(3 + 4 * r, QLatin1Char('n'));
        for (int c = 0; c < 9; ++c)
            row.cells[c] = QStringLiteral("r%1c%2").arg(r).arg(c);
        in.rows.push_back(row);
    }
    return in;
}

TEST(TrendLegendLayout, ColumnsRowsAndColourCells)
{
    // Row height 18, digit width 70; names 3, 7, 11 characters: the widest is 110 pixels.
    const tagTrendLegend legend = TrendLegendLayout(LegendInput(3), 18, 70, TenPerChar);
    const int x0 = 100 - 100 / 2; // 50
    // The name column ends at 50 + 110 = 160 and a gap of 20 puts the colour column at 180. Its 60
    // pixels and a gap of 35 lead to 275, and from there the columns follow each other every 70
    // pixels.
    const int expectedLefts[10] = {x0, x0 + 110 + 20, 180 + 60 + 35, 345, 415, 485, 555, 625, 695, 765};
    const int expectedWidths[10] = {110, 60, 70, 70, 70, 70, 70, 70, 70, 70};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(legend.columns[k].left(), expectedLefts[k]) << k;
        EXPECT_EQ(legend.columns[k].width(), expectedWidths[k]) << k;
        EXPECT_EQ(legend.columns[k].top(), 470) << k;
        EXPECT_EQ(legend.columns[k].height(), 18) << k;
    }
    // Headers, then 9 texts per row; the colour column has a rectangle instead of a text.
    ASSERT_EQ(legend.cells.size(), 10u + 3u * 9u);
    EXPECT_EQ(legend.cells[0].text, QStringLiteral("Name:"));
    EXPECT_EQ(legend.cells[0].align, Qt::AlignLeft);
    EXPECT_EQ(legend.cells[1].align, Qt::AlignLeft);
    EXPECT_EQ(legend.cells[2].align, Qt::AlignHCenter);
    for (int r = 0; r < 3; ++r) {
        const int top = 470 + (r + 1) * 18;
        // The ten headers come first, then nine cells per row, so the name of row 1 is cell 19.
        const tagTrendLabel& name = legend.cells[10 + 9 * r];
        EXPECT_EQ(name.text, QStringLiteral("r%1c0").arg(r));
        EXPECT_EQ(name.rect, QRect(50, top, 110, 18));
        EXPECT_EQ(name.align, Qt::AlignLeft);
        for (int c = 1; c < 9; ++c) {
            const tagTrendLabel& cell = legend.cells[10 + 9 * r + c];
            EXPECT_EQ(cell.text, QStringLiteral("r%1c%2").arg(r).arg(c));
            // The colour column has no cell, so from cell 1 on the column number is one higher
            // than the cell number.
            EXPECT_EQ(cell.rect, QRect(expectedLefts[c + 1], top, 70, 18)) << r << " " << c;
            EXPECT_EQ(cell.align, Qt::AlignHCenter);
        }
        // The middle third of the row: top + 6 up to bottom - 6.
        EXPECT_EQ(legend.swatches[static_cast<size_t>(r)], QRect(180, top + 6, 60, 6));
        EXPECT_EQ(legend.swatchColors[static_cast<size_t>(r)], 0x0000FFu + static_cast<COLORREF>(r));
    }
}

TEST(TrendLegendLayout, TheHeaderSetsTheNameWidthWhenItIsWider)
{
    tagTrendLegendInput in = LegendInput(1);
    // 24 characters make 240 pixels, against 30 for the only row's name.
    in.headers[0] = QStringLiteral("A very long name header:");
    const tagTrendLegend legend = TrendLegendLayout(in, 18, 70, TenPerChar);
    EXPECT_EQ(legend.columns[0].width(), 240);
    EXPECT_EQ(legend.cells.size(), 19u);
}

// The rows from the channel set (file view: the names are the stored ones).
class TrendLegendRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The channel set is shared state outside the fixture. It is reset before and after each
        // test, or channels of one test would show up as rows in the next.
        ResetOsciState();
        SetOsciFileView(true);
        trend.ClearAll();
        trend.SetPlotRect(100, 50, 740, 450, 0, 0, 800, 700);
    }
    void TearDown() override { ResetOsciState(); }
    void Channel(int c, const char* name, bool shown = true)
    {
        tagOsciChannel& ch = UseChannel(c);
        ch.szName = QString::fromLatin1(name);
        ch.szUnit = QStringLiteral("rpm");
        ch.bShown = shown ? 1 : 0;
    }
    std::vector<int> Rows()
    {
        std::vector<int> rows;
        for (const tagTrendLegendRow& r : TrendLegendState(trend, 460).rows)
            rows.push_back(r.nIndex);
        return rows;
    }
    CTrend trend;
};

TEST_F(TrendLegendRows, EveryUsedAndShownChannelInIndexOrder)
{
    Channel(0, "speed");
    Channel(1, "current");
    Channel(2, "voltage");
    EXPECT_EQ(Rows(), (std::vector<int>{0, 1, 2}));
    const tagTrendLegendInput in = TrendLegendState(trend, 460);
    EXPECT_EQ(in.rows[1].cells[0], QStringLiteral("current"));
    EXPECT_EQ(in.rows[1].widthName, QStringLiteral("current"));
    EXPECT_EQ(in.rows[1].cells[8], QStringLiteral("rpm"));
    EXPECT_TRUE(in.headers[0].endsWith(QLatin1Char(':')));
    EXPECT_EQ(in.nTop, 460);
    // The time difference is one text, repeated in every row.
    const QString dt = trend.FormatCursorTimeDelta();
    // Cell 5 is printed in column 6, under the dT header.
    for (const tagTrendLegendRow& r : in.rows)
        EXPECT_EQ(r.cells[5], dt);
}

TEST_F(TrendLegendRows, AUsedButHiddenChannelHasNoRow)
{
    Channel(0, "speed");
    Channel(1, "current", false);
    Channel(2, "voltage");
    EXPECT_EQ(Rows(), (std::vector<int>{0, 2}));
}

TEST_F(TrendLegendRows, DeletingTheMiddleChannelKeepsTheOtherTwo)
{
    Channel(0, "speed");
    Channel(1, "current");
    Channel(2, "voltage");
    // A deleted channel is reset in place and the count drops: index 2 lies beyond the count.
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetChannel(1);
    // The count is now 2 although channel 2 is still in use. Collecting rows only up to the count
    // would visit 0 and 1 and lose "voltage", so the rows have to depend on each channel's own
    // state.
    --set->nChannelCount;
    EXPECT_EQ(Rows(), (std::vector<int>{0, 2}));
    const tagTrendLegend legend = TrendLegendLayout(TrendLegendState(trend, 460), 18, 70, TenPerChar);
    EXPECT_EQ(legend.swatches.size(), 2u);
}

TEST_F(TrendLegendRows, NoShownChannelGivesTheHeaderAlone)
{
    Channel(0, "speed", false);
    EXPECT_TRUE(Rows().empty());
    const tagTrendLegend legend = TrendLegendLayout(TrendLegendState(trend, 460), 18, 70, TenPerChar);
    EXPECT_EQ(legend.cells.size(), 10u);
    EXPECT_TRUE(legend.swatches.empty());
}

} // namespace
