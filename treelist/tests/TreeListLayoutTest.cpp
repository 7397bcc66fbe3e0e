// Layout arithmetic of the tree-list core: item height, columns, scrolling, rectangles,
// visibility, hit test, colours and the keyboard-free selection helpers.
#include "TreeListFixture.h"

using Layout = TreeListFixture;

namespace {
// Only the width flag is set, so cx is taken as a width in pixels that stays put when the control
// is resized.
LVCOLUMNW Fixed(int width)
{
    LVCOLUMNW c;
    c.mask = LVCF_WIDTH;
    c.cx = width;
    return c;
}
// The mask leaves out LVCF_WIDTH, and cx then carries a weight instead of pixels. The tests below
// rely on this mask alone to tell the two kinds of column apart.
LVCOLUMNW Weighted(int weight)
{
    LVCOLUMNW c;
    c.mask = LVCF_SUBITEM;
    c.cx = weight;
    return c;
}
} // namespace

TEST_F(Layout, WeightedColumnsShareTheFreeWidthAndItsChanges)
{
    d.Resize(300, 200);
    d.InsertColumn(0, Fixed(100));
    d.InsertColumn(1, Weighted(1));
    d.InsertColumn(2, Weighted(2));
    // The fixed 100 of 300 pixels leave 200, shared 1:2 as 66.67 and 133.33 and rounded to 67 and
    // 133.
    EXPECT_EQ(d.GetColumnWidth(0), 100);
    EXPECT_EQ(d.GetColumnWidth(1), 67);
    EXPECT_EQ(d.GetColumnWidth(2), 133);
    d.Resize(330, 200);
    // 230 pixels are free now, so the shares are 76.67 and 153.33, rounded to 77 and 153.
    EXPECT_EQ(d.GetColumnWidth(1), 77);
    EXPECT_EQ(d.GetColumnWidth(2), 153);
    // edges: column 0 one pixel narrower; the last edge is the client width + 1
    EXPECT_EQ(d.ColumnEdge(1), 99);
    // The widths sum to 330, but with column 0 one pixel narrower the edge would fall on 329,
    // which is the client width - 1, and it is moved to 330.
    EXPECT_EQ(d.ColumnEdge(3), 99 + 77 + 153 + 1) << "reaching the client width - 1 it moves on";
    EXPECT_EQ(d.ColumnEdge(4), 331);
    // a fixed column takes its width from the weighted ones; deleting gives it back
    d.InsertColumn(3, Fixed(30));
    EXPECT_EQ(d.GetColumnWidth(1) + d.GetColumnWidth(2), 230 - 30);
    d.DeleteColumn(3);
    EXPECT_EQ(d.GetColumnWidth(1) + d.GetColumnWidth(2), 230);
}

// New weights share what the weighted columns hold by the new proportion; a column's floor holds
// however the control is sized afterwards, and a fixed column takes no weight.
TEST_F(Layout, NewWeightsShareTheWeightedWidthAgainAndFloorsHold)
{
    d.Resize(400, 200);
    d.InsertColumn(0, Fixed(100));
    d.InsertColumn(1, Weighted(1));
    d.InsertColumn(2, Weighted(1));
    d.InsertColumn(3, Weighted(1));
    // The arguments are column, weight and floor. Column 0 is fixed, so the call returns 0 and its
    // width stays.
    EXPECT_EQ(d.SetColumnWeight(0, 5, 50), 0);
    EXPECT_EQ(d.GetColumnWidth(0), 100);
    ASSERT_EQ(d.SetColumnWeight(1, 1, 40), 1);
    ASSERT_EQ(d.SetColumnWeight(2, 1, 40), 1);
    ASSERT_EQ(d.SetColumnWeight(3, 4, 150), 1);
    // The three columns hold 300 pixels together, and weights 1:1:4 split them into 50, 50 and
    // 200. None of the floors 40, 40 and 150 is reached yet.
    EXPECT_EQ(d.GetColumnWidth(1), 50);
    EXPECT_EQ(d.GetColumnWidth(2), 50);
    EXPECT_EQ(d.GetColumnWidth(3), 200);
    EXPECT_EQ(d.ColumnEdge(3), 99 + 50 + 50) << "the edges follow at once";
    d.Resize(340, 200);
    // 240 pixels are free, giving 40 and 160. Column 1 now stands exactly on its floor.
    EXPECT_EQ(d.GetColumnWidth(1), 40);
    EXPECT_EQ(d.GetColumnWidth(3), 160);
    d.Resize(250, 200);
    // 150 free pixels would give column 3 only 100 by weight, so its floor of 150 decides.
    EXPECT_EQ(d.GetColumnWidth(3), 150) << "never below its floor";
}

// Weights have no width to share until the control has a size, so the first Resize has to hand out
// 400 - 100 = 300 pixels to columns that already exist.
TEST_F(Layout, ColumnsInsertedBeforeTheFirstSizeFitIt)
{
    d.InsertColumn(0, Fixed(100));
    d.InsertColumn(1, Weighted(1));
    d.Resize(400, 100);
    EXPECT_EQ(d.GetColumnWidth(1), 300);
}

// A control narrower than its fixed columns (a view's list before the view is first laid out)
// gives the weighted columns nothing; once it is wide enough they share exactly what the fixed
// columns leave, so the control needs no sideways scrolling.
TEST_F(Layout, WeightedColumnsNeverShareMoreThanTheFixedOnesLeave)
{
    struct Case {
        const char* what;
        std::vector<int> widths; // the control's widths in turn; the last is checked
    };
    const Case cases[] = {
        {"first sized narrower than the fixed columns", {98, 1014}},
        {"shrunk below the fixed columns and grown again", {600, 120, 50, 700}},
        {"shrunk below, grown partly, shrunk and grown", {600, 100, 200, 150, 900}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh object, because the widths under test depend on the whole series
        // of sizes the control went through.
        TreeListData data(0, 1);
        data.InsertColumn(0, Fixed(180));
        data.InsertColumn(1, Weighted(1));
        data.InsertColumn(2, Weighted(2));
        for (int w : c.widths)
            data.Resize(w, 100);
        const int last = c.widths.back();
        // The fixed column takes 180, so a last width of 1014 must leave exactly 834 for the two
        // weighted ones. A shortage booked while the control was too narrow would show up here as
        // a wrong sum.
        EXPECT_EQ(data.Column(1)->width + data.Column(2)->width, last - 180) << c.what;
        EXPECT_EQ(data.MaxHPos(), 0) << c.what;
    }
    // Deleting a fixed column while the control is narrower than the fixed ones gives the weighted
    // columns only what is then free.
    d.Resize(200, 100);
    // Two fixed columns of 150 overrun the 200 pixel client by 100, so the weighted column starts
    // with nothing.
    d.InsertColumn(0, Fixed(150));
    d.InsertColumn(1, Fixed(150));
    d.InsertColumn(2, Weighted(1));
    d.DeleteColumn(1);
    // Of the 150 pixels set free, 100 only make up for the overrun. The weighted column gets 200 -
    // 150 = 50.
    EXPECT_EQ(d.GetColumnWidth(1), 50);
}

// Seven weights from 1 to 7 total 28, so few shares are whole pixels: at width 1001 the first is
// 35.75. Rounding each share on its own could miss the total by some pixels.
TEST_F(Layout, SharesOfManyColumnsAddUpExactly)
{
    d.Resize(1000, 100);
    for (int i = 0; i < 7; ++i)
        d.InsertColumn(i, Weighted(i + 1));
    // The sizes follow each other on the same object, growing and shrinking, so a rounding error
    // kept from one size would spoil the next sum.
    for (int w : {1001, 1013, 977, 640, 1500}) {
        d.Resize(w, 100);
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += d.Column(i)->width;
        EXPECT_EQ(sum, w) << "width " << w;
    }
}

TEST_F(Layout, ColumnResizeRules)
{
    d.Resize(300, 100);
    d.InsertColumn(0, Fixed(100));
    d.InsertColumn(1, Weighted(1));
    EXPECT_TRUE(d.CanTrackColumn(1));
    // From here on a resize may only move width between neighbours. The last column has no
    // neighbour to its right and can't be dragged.
    d.SetExtendedStyle(TLS_EX_KEEPTOTALWIDTH, TLS_EX_KEEPTOTALWIDTH);
    EXPECT_FALSE(d.CanTrackColumn(1)) << "nothing after it could take the difference";
    EXPECT_TRUE(d.CanTrackColumn(0));
    // Column 0 grows from 100 to 150, and column 1 shrinks from 200 to 150, so the total stays
    // 300.
    EXPECT_EQ(d.TrackColumn(0, 150), 1);
    EXPECT_EQ(d.GetColumnWidth(0), 150);
    EXPECT_EQ(d.Column(1)->width, 150) << "the next column gave the difference";
    // This style blocks both ways to resize: dragging is refused and a double click on the divider
    // returns 0.
    d.SetExtendedStyle(TLS_EX_NOCOLUMNRESIZE, TLS_EX_NOCOLUMNRESIZE);
    EXPECT_FALSE(d.CanTrackColumn(0));
    EXPECT_EQ(d.DividerDoubleClick(0), 0);
}

TEST_F(Layout, DividerDoubleClickFitsTheWidestText)
{
    // A fake measure makes the result independent of fonts: "wide" is 40 pixels and any other text
    // 10.
    d.SetTextMeasure([](const QString& t, bool) { return t == "wide" ? 40 : 10; });
    d.Resize(300, 100);
    d.InsertColumn(0, Fixed(100));
    d.InsertColumn(1, Fixed(100));
    HTREEITEM a = Add("a"), b = Add("b");
    SetText(a, 1, "wide");
    SetText(b, 1, "x");
    EXPECT_EQ(d.DividerDoubleClick(1), 1);
    // The widest cell text in the column is 40 pixels, and 8 more are added as margin.
    EXPECT_EQ(d.GetColumnWidth(1), 48);
}

// A flat list of 100 rows of 20 pixels in a client 200 high. No column is inserted, so no header
// takes space and row numbers map directly to pixels, which the numbers in the tests below depend
// on.
class Rows100 : public TreeListFixture {
protected:
    void SetUp() override
    {
        d.SetItemHeight(20);
        d.Resize(200, 200); // no header: 10 whole rows
        for (int i = 0; i < 100; ++i)
            Add(QString::number(i));
    }
};

TEST_F(Rows100, VerticalRangeAndClamps)
{
    EXPECT_EQ(d.WholeRowsPerPage(), 10);
    EXPECT_EQ(d.VScrollMax(), 100);
    // The last top row is 100 - 10 + 1 = 91, one more than needed to show the last row, so one
    // blank row can follow it.
    EXPECT_EQ(d.MaxTopRow(), 91);
    // SetTopRow returns the row it really set, after clamping to 0 and 91.
    EXPECT_EQ(d.SetTopRow(500), 91);
    EXPECT_EQ(d.SetTopRow(-5), 0);
    struct Case {
        int code, pos, start, want;
    };
    // A page moves by 9 rows, one less than the 10 that fit, so one row stays in view: 0 goes to 9
    // and 20 goes back to 11. Codes 4 and 5 take the row from pos, and there too 95 is clamped to
    // 91.
    for (const Case& c : {Case{1, 0, 0, 1}, Case{0, 0, 0, 0}, Case{3, 0, 0, 9}, Case{2, 0, 20, 11}, Case{5, 42, 0, 42},
                          Case{4, 95, 0, 91}, Case{7, 0, 0, 91}, Case{6, 0, 50, 0}}) {
        d.SetTopRow(c.start);
        EXPECT_EQ(d.ScrollVertical(c.code, c.pos), c.want) << "code " << c.code;
    }
}

TEST_F(Rows100, WheelStepsAndRefusals)
{
    EXPECT_EQ(d.MouseWheel(-120, 0), 1);
    // A full wheel step of 120 moves two rows, so one row needs 60.
    EXPECT_EQ(d.TopRow(), 2);
    EXPECT_EQ(d.MouseWheel(-120, 0x0008 /* Ctrl */), 0);
    EXPECT_EQ(d.TopRow(), 2);
    EXPECT_EQ(d.MouseWheel(240, 0), 1);
    EXPECT_EQ(d.TopRow(), 0);
    d.SetEdit(d.GetItemOfRow(0), 0);
    EXPECT_EQ(d.MouseWheel(-120, 0), 0) << "ignored while an edit is open";
    // The same call moves to row 1 in the test above; with an edit open it leaves the top row at
    // 0.
    EXPECT_EQ(d.ScrollVertical(1), 0);
    d.SetEdit(0, 0);
    d.SetStyle(d.GetStyle() | TVS_NOSCROLL);
    // With TVS_NOSCROLL the event still counts as handled and returns 1, but the top row doesn't
    // move.
    EXPECT_EQ(d.MouseWheel(-120, 0), 1);
    EXPECT_EQ(d.TopRow(), 0);
}

TEST_F(Rows100, FineWheelStepsAddUp)
{
    // Touchpads and free-spinning wheels report parts of a step; each part alone moves nothing.
    struct Case {
        const char* name;
        std::vector<int> deltas;
        int top;
    };
    // Deltas are collected until they make up a row of 60. Two of -20 reach only -40 and move
    // nothing. In the last case 40 drops the -50, then 40 + 30 = 70 moves one row up, to 9;
    // without the drop the sum would be 20 and the row would stay 10.
    const Case cases[] = {
        {"four quarter steps down", {-30, -30, -30, -30}, 12},
        {"a whole step as before", {-120}, 12},
        {"parts below one row", {-20, -20}, 10},
        {"a turn back drops the part left over", {-50, 40, 30}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.SetTopRow(10);
        for (int delta : c.deltas)
            EXPECT_EQ(d.MouseWheel(delta, 0), 1);
        EXPECT_EQ(d.TopRow(), c.top);
        // This keeps the cases apart. The third one leaves -40 behind; added to the -50 of the
        // next case it would move a row down and spoil the expected 9.
        d.MouseWheel(1, 0x0008); // an ignored event forgets the parts
    }
}

TEST_F(Rows100, ItemRectanglesAndVisibility)
{
    d.Resize(200, 210); // 10 whole rows and a partly shown eleventh
    EXPECT_EQ(d.RowsPerPage(), 11);
    d.SetTopRow(5);
    RECT r;
    EXPECT_EQ(d.GetItemRect(d.GetItemOfRow(4), 0, r), 0) << "above the top row";
    // On failure the rectangle is cleared, so the caller never sees old coordinates.
    EXPECT_EQ(r, RECT{});
    ASSERT_EQ(d.GetItemRect(d.GetItemOfRow(7), 0, r), 1);
    // Row 7 is two rows below top row 5, so it starts at 2 * 20 = 40 and spans the full client
    // width.
    EXPECT_EQ(r, (RECT{0, 40, 200, 60}));
    struct Case {
        int row;
        int want;
    };
    // 4 means wholly visible, 2 partly visible and 1 scrolled out of view. From top row 5 the ten
    // whole rows are 5 to 14, and row 15 has only 10 of its 20 pixels.
    for (const Case& c : {Case{4, 1}, Case{5, 4}, Case{14, 4}, Case{15, 2}, Case{16, 1}}) {
        EXPECT_EQ(d.IsItemVisible(d.GetItemOfRow(c.row), 0), c.want) << "row " << c.row;
    }
    EXPECT_EQ(d.IsItemVisible(999, 0), -1);
    HTREEITEM p = d.GetItemOfRow(0);
    HTREEITEM kid = Add("kid", p);
    // The parent is collapsed, so the child exists without a row. It counts in GetCount but not in
    // GetRowCount, and this answer differs from the -1 for an unknown item.
    EXPECT_EQ(d.IsItemVisible(kid, 0), 0) << "no row";
    EXPECT_EQ(d.GetRowOfItem(kid), -1);
    EXPECT_EQ(d.GetCount(), 101u);
    EXPECT_EQ(d.GetRowCount(), 100);
}

TEST_F(Rows100, EnsureVisibleScrollsTheLeastAndExpandsAncestors)
{
    EXPECT_EQ(d.EnsureVisible(d.GetItemOfRow(30), -1), 1);
    // Row 30 becomes the last whole row: 30 - 10 + 1 = 21.
    EXPECT_EQ(d.TopRow(), 21);
    EXPECT_EQ(d.EnsureVisible(d.GetItemOfRow(25), -1), 1);
    // Rows 21 to 30 are in view, so asking for row 25 scrolls nothing.
    EXPECT_EQ(d.TopRow(), 21);
    EXPECT_EQ(d.EnsureVisible(d.GetItemOfRow(3), -1), 1);
    // A row above the view becomes the top row.
    EXPECT_EQ(d.TopRow(), 3);
    HTREEITEM p = d.GetItemOfRow(50);
    HTREEITEM kid = Add("kid", p);
    Add("grandkid", kid);
    HTREEITEM g = d.GetNextItem(kid, TVGN_CHILD);
    EXPECT_EQ(d.EnsureVisible(g, -1), 0) << "ancestors had to be expanded";
    // Both ancestors are open now: the parent is row 50, its child 51 and the grandchild 52.
    EXPECT_EQ(d.GetRowOfItem(g), 52);
    EXPECT_EQ(d.EnsureVisible(999, -1), -1);
    EXPECT_EQ(d.SelectItemCode(d.GetItemOfRow(40), TVGN_FIRSTVISIBLE), 1);
    EXPECT_EQ(d.TopRow(), 40);
}

TEST_F(Layout, ItemHeightRules)
{
    d.SetFontMetrics(13, 11, false);
    // The automatic height is the font height 13 plus 2, and grid lines below add one more. It may
    // be odd; lowering applies to heights set by hand.
    EXPECT_EQ(d.GetItemHeight(), 15);
    d.SetExtendedStyle(TLS_EX_GRIDLINES, TLS_EX_GRIDLINES);
    EXPECT_EQ(d.GetItemHeight(), 16);
    d.SetImageListSize(0, 16, 20);
    // An image 20 high exceeds the text of 13, so the height becomes 20 + 2 + 1.
    EXPECT_EQ(d.GetItemHeight(), 23);
    // SetItemHeight returns the previous height, not the new one.
    EXPECT_EQ(d.SetItemHeight(19), 23);
    EXPECT_EQ(d.GetItemHeight(), 18) << "odd heights are lowered";
    d.SetExtendedStyle(TLS_EX_EDITARROWS, TLS_EX_EDITARROWS);
    d.SetItemHeight(19);
    EXPECT_EQ(d.GetItemHeight(), 19) << "unless the edit-arrows style is on";
    d.SetItemHeight(1000);
    EXPECT_EQ(d.GetItemHeight(), 256);
    d.SetFontMetrics(30, 25, false);
    EXPECT_EQ(d.GetItemHeight(), 256) << "a fixed height stays";
    // -1 returns to the automatic height, which then follows the font set meanwhile: 30 + 2 + 1 =
    // 33.
    EXPECT_EQ(d.SetItemHeight(-1), 256);
    EXPECT_EQ(d.GetItemHeight(), 33);
    TreeListData even(TVS_EVENHEIGHT);
    even.SetFontMetrics(13, 11, false);
    // TVS_EVENHEIGHT raises the automatic 15 to 16, whereas an odd height set by hand is lowered.
    EXPECT_EQ(even.GetItemHeight(), 16);
}

TEST_F(Layout, TheCurrentHeightGivenAgainKeepsItAutomatic)
{
    d.SetFontMetrics(14, 12, false);
    ASSERT_EQ(d.GetItemHeight(), 16);
    for (int asked : {16, 17}) { // 17 is lowered to the same 16
        SCOPED_TRACE(asked);
        EXPECT_EQ(d.SetItemHeight(asked), 16);
        EXPECT_EQ(d.GetItemHeight(), 16);
    }
    d.SetFontMetrics(20, 17, false);
    // Had either call fixed the height, it would still be 16. It follows the new font instead: 20
    // + 2.
    EXPECT_EQ(d.GetItemHeight(), 22) << "an unchanged value returned at once: still automatic";
}

TEST_F(Layout, IndentOptionColoursAndExtendedStyle)
{
    // SetIndent returns the old indent, 19 at the start, and clamps the new one to 5 to 64.
    EXPECT_EQ(d.SetIndent(3), 19);
    EXPECT_EQ(d.GetIndent(), 5);
    EXPECT_EQ(d.SetIndent(100), 5);
    EXPECT_EQ(d.GetIndent(), 64);
    EXPECT_EQ(d.SetOption(2, 5), 0);
    EXPECT_EQ(d.GetOption(1), 1);
    EXPECT_EQ(d.SetOption(1, 3), 1);
    EXPECT_EQ(d.GetOption(1), 3);
    EXPECT_EQ(d.SetColor(16, 0x123456), CLR_NONE);
    // Slot 16 holds no colour: setting it has no effect and reading it gives CLR_NONE.
    EXPECT_EQ(d.GetColor(16), CLR_NONE);
    EXPECT_EQ(d.SetExtendedStyle(0, 0x000F0000), 0x000F0000u);
    // The first argument is a mask and the result is the new style. A mask of 0 let the whole
    // value through above; here just the grid-lines bit is cleared.
    EXPECT_EQ(d.SetExtendedStyle(TLS_EX_GRIDLINES, 0), 0x000E0000u);
}

TEST_F(Layout, DefaultColoursFollowTheSystemAndOtherSlots)
{
    TreeListData::SystemColours sys;
    sys.window = 0xFFFFFF;
    sys.infoBk = 0xFFFFFD; // too close to the even rows
    sys.btnFace = 0xF0F0F0;
    sys.highlight = 0x800000;
    sys.scrollbar = 0x808080;
    d.SetSystemColours(sys);
    EXPECT_EQ(d.GetColor(TLC_ODDROW), 0xF7FFFFu) << "even-row colour with blue 8 lower";
    // Seven parts odd-row colour and one part highlight. Each channel is divided by 8 before
    // adding, and the 0x1F mask removes bits shifted in from the channel above. The result is
    // 0xE2D9D9.
    EXPECT_EQ(d.GetColor(TLC_MARKROW), ((0xF7FFFFu >> 3) & 0x1F1F1Fu) * 7 + ((0x800000u >> 3) & 0x1F1F1Fu));
    EXPECT_EQ(d.GetColor(TLC_MARKEDCOLUMN), 0xEFEFEFu);
    EXPECT_EQ(d.GetColor(TLC_DISABLED), 0x404040u + 0x7F7F7Fu);
    EXPECT_EQ(d.GetColor(TLC_HOTTEXT), 0xFF0000u);
    // SetColor returns the colour in effect before the call, here the default taken from btnFace.
    EXPECT_EQ(d.SetColor(TLC_GRID, 0x00FF00), 0xF0F0F0u);
    EXPECT_TRUE(d.ColorSet(TLC_GRID));
    EXPECT_EQ(d.SetColor(TLC_GRID, CLR_NONE), 0x00FF00u);
    EXPECT_EQ(d.GetColor(TLC_GRID), 0xF0F0F0u) << "the default came back";
    d.SetColor(TLC_EVENROW, 0x112233);
    EXPECT_EQ(d.GetColor(TLC_ODDROW), 0xFFFFFDu) << "far enough from the new even colour";
}

// Each character counts 10 pixels here. Column 0 ends at 149 and the others at 249 and 349, since
// column 0 is drawn one pixel narrower. The label of a top-level item starts at 19 and that of its
// child at 38.
TEST_F(Layout, HitTestFlags)
{
    d.SetTextMeasure([](const QString& t, bool) { return static_cast<int>(t.size()) * 10; });
    d.SetItemHeight(20);
    d.Resize(400, 200);
    d.InsertColumn(0, Fixed(150));
    d.InsertColumn(1, Fixed(100));
    d.InsertColumn(2, Fixed(100));
    d.SetColumnAutoEdit(2, TLAE_CHECK, 0, {});
    HTREEITEM p = Add("abc");
    HTREEITEM c = Add("kid", p);
    d.Expand(p, TVE_EXPAND);
    SetText(p, 1, "xy");
    const int head = d.HeaderHeight();
    const int row0 = head + 10, row1 = head + 30;
    struct Case {
        int x, y;
        HTREEITEM item;
        std::uint32_t flags;
    };
    // The label zone runs 5 pixels past the text: "abc" is 30 wide, so offset 34 still hits the
    // label and 35 is to its right. For later columns the flags carry the column number from bit
    // 24 up. The two rows end at head + 40, so head + 45 hits nothing.
    const Case cases[] = {
        {-1, row0, 0, TVHT_TOLEFT},
        {400, row0, 0, TVHT_TORIGHT},
        {10, head - 1, 0, TVHT_ABOVE},
        {10, 200, 0, TVHT_BELOW},
        {10, head + 45, 0, TVHT_NOWHERE},
        {7, row0, p, TVHT_ONITEMBUTTON},
        {16, row0, p, TVHT_ONITEMINDENT},
        {7, row1, c, TVHT_ONITEMINDENT},
        {19 + 5, row0, p, TVHT_ONITEMLABEL},
        {19 + 34, row0, p, TVHT_ONITEMLABEL},
        {19 + 35, row0, p, TVHT_ONITEMRIGHT},
        {38 + 5, row1, c, TVHT_ONITEMLABEL},
        {160, row0, p, (1u << 24) | TLHT_ONCOLUMNLABEL},
        {149 + 26, row0, p, (1u << 24) | TLHT_ONCOLUMNRIGHT},
        {249 + 5, row0, p, (2u << 24) | TLHT_ONCOLUMNICON},
        {249 + 20, row0, p, (2u << 24) | TLHT_ONCOLUMNLABEL},
        {380, row0, p, TLHT_ONRIGHTSPACE},
    };
    for (const Case& k : cases) {
        TVHITTESTINFO info;
        info.pt = {k.x, k.y};
        EXPECT_EQ(d.HitTest(info), k.item) << k.x << "," << k.y;
        EXPECT_EQ(info.flags, k.flags) << k.x << "," << k.y;
    }
}

// ---- multi-selection, focus and check boxes ----------------------------------------------------

TEST_F(Layout, MultiSelectionKeepsOldSelectionUnlessAskedToDeselect)
{
    d.SetExtendedStyle(TLS_EX_MULTISELECT, TLS_EX_MULTISELECT);
    HTREEITEM a = Add("a"), b = Add("b"), c = Add("c");
    d.SelectItem(a, 0, 0);
    d.SelectItem(b, 0, 0);
    EXPECT_EQ(d.SelectedCount(), 2u) << "the old caret keeps its selection";
    EXPECT_EQ(d.ToggleSelect(c, 0), 1);
    EXPECT_EQ(d.SelectedCount(), 3u);
    EXPECT_EQ(d.ToggleSelect(b, 0), 0) << "never the caret";
    // TVC_DESELECTALL drops the other selected items first, so c alone remains.
    d.SelectItem(c, 0, TVC_DESELECTALL);
    EXPECT_EQ(d.SelectedCount(), 1u);
    EXPECT_EQ(d.GetNextItem(TVI_ROOT, TVGN_NEXTSELECTED), c);
    // Mode 2 selects all children of the given item and mode 0 deselects them, the caret included.
    EXPECT_EQ(d.SelectChilds(TVI_ROOT, 2), 1);
    EXPECT_EQ(d.SelectedCount(), 3u);
    EXPECT_EQ(d.SelectChilds(TVI_ROOT, 0), 1);
    EXPECT_EQ(d.SelectedCount(), 0u);
    EXPECT_EQ(d.SetFocusItem(a, 0), 1);
    EXPECT_EQ(d.FocusItem(), a);
    EXPECT_EQ(d.GetNextItem(0, TLGN_FOCUS), a);
    EXPECT_EQ(d.SetFocusItem(999, 0), 0);
    TreeListData single;
    EXPECT_EQ(single.SelectChilds(TVI_ROOT, 2), 0) << "only with multi-selection";
}

TEST_F(Layout, CheckBoxesPlainBitAndSingle)
{
    struct Case {
        const char* name;
        std::uint32_t ex;
        std::uint32_t first, second; // state images after the first and second toggle
    };
    // Plain boxes switch the state image between 0x1000 and 0x2000. Bit boxes flip just the 0x1000
    // bit, so a state of 0x8000 goes to 0x9000 and back.
    for (const Case& k : {Case{"plain", 0, 0x2000, 0x1000}, Case{"bit", TLS_EX_BITCHECKBOX, 0x1000, 0x0000},
                          Case{"bit keeps the other state-image bits", TLS_EX_BITCHECKBOX, 0x9000, 0x8000}}) {
        SCOPED_TRACE(k.name);
        TreeListData t(TVS_CHECKBOXES);
        t.SetExtendedStyle(k.ex, k.ex);
        TVINSERTSTRUCTW ins;
        ins.item.mask = TVIF_TEXT;
        HTREEITEM h = t.InsertItem(ins);
        if (k.second & 0x8000) { // a cell locked against auto editing
            TVITEMW lock;
            lock.mask = TVIF_STATE;
            lock.hItem = h;
            lock.state = 0x8000;
            lock.stateMask = 0x8000;
            t.SetItem(lock);
        }
        std::vector<NMTREEVIEWW> got;
        // The hook is set after the insertion and the lock, so it records the toggles alone: one
        // notification for each.
        t.SetNotifyHook([&got](NMTREEVIEWW& nm) -> LRESULT {
            got.push_back(nm);
            return 0;
        });
        t.ToggleCheckBox(h, {3, 4});
        EXPECT_EQ(t.GetItemState(h) & 0xF000, k.first);
        t.ToggleCheckBox(h, {0, 0});
        EXPECT_EQ(t.GetItemState(h) & 0xF000, k.second);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].code, TLN_CHECKCHANGED);
        EXPECT_EQ(got[0].action, 0x10000u);
        // The point given to ToggleCheckBox is passed on in ptDrag, and itemNew already holds the
        // state after the toggle.
        EXPECT_EQ(got[0].ptDrag.x, 3);
        EXPECT_EQ(got[0].itemNew.state & 0xF000, k.first);
    }
    // With single check the boxes act like radio buttons: one can be checked by toggling it, but
    // unchecked only by checking another.
    TreeListData s(TVS_CHECKBOXES);
    s.SetExtendedStyle(TLS_EX_SINGLECHECK, TLS_EX_SINGLECHECK);
    TVINSERTSTRUCTW ins;
    HTREEITEM a = s.InsertItem(ins), b = s.InsertItem(ins);
    s.ToggleCheckBox(a, {});
    s.ToggleCheckBox(b, {});
    EXPECT_EQ(s.GetItemState(a) & 0xF000, 0x1000u) << "checking b unchecked a";
    EXPECT_EQ(s.GetItemState(b) & 0xF000, 0x2000u);
    s.ToggleCheckBox(b, {});
    EXPECT_EQ(s.GetItemState(b) & 0xF000, 0x2000u) << "the checked item stays checked";
}

TEST_F(Layout, IncrementalSearchStepsAndRestartsOnTheClock)
{
    for (const char* t : {"alpha", "beta", "apple", "about", "Abba"})
        Add(t);
    // The caller supplies the time, so the test can let the typing pause run out without waiting.
    qint64 now = 1000000;
    d.IncrementalSearch('a', now);
    EXPECT_EQ(Text(d.Caret()), "alpha");
    d.IncrementalSearch('a', now += 100);
    EXPECT_EQ(Text(d.Caret()), "apple") << "the same letter steps on";
    // A gap of 2000 starts a new search, so this 'b' stands alone and doesn't extend the letters
    // before it.
    d.IncrementalSearch('b', now += 2000);
    EXPECT_EQ(Text(d.Caret()), "beta");
    d.IncrementalSearch('a', now += 2000);
    d.IncrementalSearch('b', now += 100);
    EXPECT_EQ(Text(d.Caret()), "about") << "two letters typed quickly";
    QString buffer;
    // Without a buffer the call returns the number of letters typed, with one it returns 1 and
    // fills in the letters in upper case. After a gap of 800 the search counts as over and gives
    // 0.
    EXPECT_EQ(d.GetISearchString(nullptr, now + 100), 2);
    EXPECT_EQ(d.GetISearchString(&buffer, now + 100), 1);
    EXPECT_EQ(buffer, "AB");
    EXPECT_EQ(d.GetISearchString(nullptr, now + 800), 0);
    // The query with a later time did not end the search: by the clock only 100 has passed. The
    // repeated 'b' steps on to the next item starting with "ab", ignoring case.
    d.IncrementalSearch('b', now += 100);
    EXPECT_EQ(Text(d.Caret()), "Abba") << "a continued search keeps the typed letters";
}

TEST_F(Layout, OneColumnEndsInRightSpace)
{
    d.Resize(300, 100);
    d.InsertColumn(0, Fixed(100));
    HTREEITEM a = Add("a");
    TVHITTESTINFO info;
    info.pt = {150, d.HeaderHeight() + 2};
    EXPECT_EQ(d.HitTest(info), a);
    // x = 150 lies past the only column, yet the row's item is still returned. At x = 60 the point
    // is inside the column but behind the text, which gives a different flag.
    EXPECT_EQ(info.flags, TLHT_ONRIGHTSPACE);
    info.pt = {60, d.HeaderHeight() + 2};
    d.HitTest(info);
    EXPECT_EQ(info.flags, TVHT_ONITEMRIGHT);
}
