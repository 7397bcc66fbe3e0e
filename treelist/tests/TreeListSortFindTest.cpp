// Sorting children and finding items in the tree-list core.
#include "TreeListFixture.h"

using SortFind = TreeListFixture;

TEST_F(SortFind, SortingTheRootByTextIgnoresCaseAndIsStable)
{
    Add("b");
    Add("A");
    Add("c");
    EXPECT_EQ(d.SortChildren(TVI_ROOT, 0), 1);
    EXPECT_EQ(Children(), "A b c");
    EXPECT_EQ(Rows(), "A b c");
    // A sort that finds the children already in order still returns 1, so the result tells a valid
    // parent from an invalid one, not whether anything moved.
    EXPECT_EQ(d.SortChildren(TVI_ROOT, 0), 1);
    EXPECT_EQ(Children(), "A b c");
    EXPECT_EQ(d.SortChildren(0, 0), 0) << "0 is neither an item nor the root";
    EXPECT_EQ(d.SortChildren(999, 0), 0);
}

// The parent p has a single child, so there is nothing to order at its own level and the sort
// moves on to z, y, x below that child. Both values of the second argument must do this, not just
// the recursive one.
TEST_F(SortFind, OneChildPassesTheSortToItsChildren)
{
    for (std::uintptr_t recursive : {std::uintptr_t{0}, std::uintptr_t{1}}) {
        SCOPED_TRACE(recursive);
        d.DeleteItem(TVI_ROOT);
        HTREEITEM p = Add("p");
        HTREEITEM only = Add("only", p);
        Add("z", only);
        Add("y", only);
        Add("x", only);
        EXPECT_EQ(d.SortChildren(p, recursive), 1);
        EXPECT_EQ(Children(only), "x y z");
    }
}

TEST_F(SortFind, RecursiveSortReachesEveryLevel)
{
    HTREEITEM b = Add("b");
    HTREEITEM a = Add("a");
    Add("b2", b);
    Add("b1", b);
    HTREEITEM a2 = Add("a2", a);
    Add("a1", a);
    Add("a22", a2);
    Add("a21", a2);
    // Rows() lists expanded branches only, so a and a2 are opened here. The collapsed b is sorted
    // as well, but b1 and b2 show up through Children(b) alone and are absent from the final row
    // list.
    d.Expand(a, TVE_EXPAND);
    d.Expand(a2, TVE_EXPAND);
    EXPECT_EQ(d.SortChildren(TVI_ROOT, 1), 1);
    EXPECT_EQ(Children(), "a b");
    EXPECT_EQ(Children(a), "a1 a2");
    EXPECT_EQ(Children(b), "b1 b2");
    EXPECT_EQ(Children(a2), "a21 a22");
    EXPECT_EQ(Rows(), "a a1 a2 a21 a22 b");
}

TEST_F(SortFind, InnerMarkerSortsWithoutRowRebuild)
{
    HTREEITEM b = Add("b");
    Add("a");
    // With this marker the sibling order changes at once while the row table keeps its old order:
    // the first child is now a, yet row 0 still gives b.
    EXPECT_EQ(d.SortChildren(TVI_ROOT, TL_SORT_INNER), 1);
    EXPECT_EQ(Children(), "a b");
    EXPECT_EQ(d.GetItemOfRow(0), b) << "rows stay as they were until the next rebuild";
}

TEST_F(SortFind, CollapsedParentSortsWithoutRowsAndShowsTheOrderOnExpansion)
{
    HTREEITEM p = Add("p");
    Add("2", p);
    Add("1", p);
    EXPECT_EQ(d.SortChildren(p, 0), 1);
    EXPECT_EQ(d.GetRowCount(), 1);
    d.Expand(p, TVE_EXPAND);
    EXPECT_EQ(Rows(), "p 1 2");
}

TEST_F(SortFind, CallbackSortsAndTheTreeIsFrozenWhileTheyRun)
{
    // The lParam serves as both text and sort key, because this kind of comparator receives the
    // two lParams and not the items.
    for (LPARAM lp : {3, 1, 2})
        Add(QString::number(lp), TVI_ROOT, TVI_LAST, lp);
    TVSORTCB cb;
    cb.hParent = TVI_ROOT;
    // This value reaches the comparator unchanged as its third argument. For 3 and 1 the result is
    // (3 - 1) * -1 = -2, so 3 goes before 1.
    cb.lParam = -1; // descending
    cb.lpfnCompare = [this](LPARAM a, LPARAM b, LPARAM sort) {
        // Inserting and deleting must both be refused with 0 during a compare, since a change to
        // the child list would upset the running sort. The count of 3 afterwards confirms that
        // nothing was added or removed.
        EXPECT_EQ(Add("x"), 0u);
        EXPECT_EQ(d.DeleteItem(d.GetItemOfRow(0)), 0);
        return static_cast<int>((a - b) * sort);
    };
    EXPECT_EQ(d.SortChildrenCB(cb, 0), 1);
    EXPECT_EQ(Children(), "3 2 1");
    EXPECT_EQ(d.GetCount(), 3u);

    TVSORTEX ex;
    ex.hParent = TVI_ROOT;
    // Here the comparator gets item handles first. Handles grow in insertion order, so sorting by
    // them turns 3 2 1 back into 3 1 2.
    ex.lpfnCompare = [](HTREEITEM a, HTREEITEM b, LPARAM, LPARAM, LPARAM) {
        return static_cast<int>(a) - static_cast<int>(b);
    };
    EXPECT_EQ(d.SortChildrenEX(ex, 0), 1);
    EXPECT_EQ(Children(), "3 1 2") << "by handle";
    // The freeze has to end with the sort, or later inserts and deletes would still be refused.
    EXPECT_FALSE(d.Busy());
}

TEST_F(SortFind, InconsistentComparatorStaysInsideTheList)
{
    for (int i = 0; i < 300; ++i)
        Add(QString::number(i));
    TVSORTCB cb;
    // Answering "less" for both (a, b) and (b, a) breaks the strict weak ordering that std::sort
    // requires, and under such a comparator it may read outside its range. The resulting order is
    // left open; only success and the 300 rows are checked.
    cb.lpfnCompare = [](LPARAM, LPARAM, LPARAM) { return -1; }; // every pair "less"
    EXPECT_EQ(d.SortChildrenCB(cb, 0), 1);
    EXPECT_EQ(d.GetRowCount(), 300);
}

TEST_F(SortFind, CallbackTextsAreAskedForSortAndFind)
{
    TVINSERTSTRUCTW ins;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.textCallback = true;
    for (LPARAM lp : {2, 1}) {
        ins.item.lParam = lp;
        d.InsertItem(ins);
    }
    // The stored items carry no text, so the order rests on these answers: "one" sorts before
    // "two", which moves lParam 1 to the front although it was inserted second.
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_GETDISPINFOW && (nm.itemNew.mask & TVIF_TEXT))
            nm.itemNew.pszText = nm.itemNew.lParam == 1 ? "one" : "two";
        return 0;
    };
    ASSERT_EQ(d.SortChildren(TVI_ROOT, 0), 1);
    EXPECT_EQ(d.Item(d.GetItemOfRow(0))->lParam, 1);
    TVFIND f;
    f.uFlags = TLF_CHILDREN | TLF_TEXT;
    f.pText = "two";
    HTREEITEM found = d.FindItem(TVI_ROOT, f);
    ASSERT_NE(found, 0u);
    EXPECT_EQ(d.Item(found)->lParam, 2);
}

class Find : public TreeListFixture {
protected:
    void SetUp() override
    {
        LVCOLUMNW col;
        col.mask = LVCF_WIDTH;
        col.cx = 50;
        for (int i = 0; i < 3; ++i)
            d.InsertColumn(i, col);
        // The values overlap on purpose of the searches: abc and ghi share lParam 10, so a first
        // match differs from a next match, and kid differs from its parent's text only in case.
        abc = Add("ABC", TVI_ROOT, TVI_LAST, 10);
        def = Add("def", TVI_ROOT, TVI_LAST, 20);
        ghi = Add("ghi", TVI_ROOT, TVI_LAST, 10);
        kid = Add("abc", abc, TVI_LAST, 30);
        // Only def gets text in column 1, and column 2 stays without cells, which gives the table
        // a filled, a missing and an out-of-range column.
        SetText(def, 1, "Unit");
        TVITEMW st;
        st.mask = TVIF_STATE;
        st.hItem = ghi;
        st.state = TVIS_BOLD;
        st.stateMask = TVIS_BOLD;
        d.SetItem(st);
    }
    HTREEITEM abc = 0, def = 0, ghi = 0, kid = 0;
};

TEST_F(Find, TableOfSearches)
{
    struct Case {
        const char* name;
        HTREEITEM* start; // null: TVI_ROOT
        std::uint32_t flags;
        int column;
        const char* text;
        LPARAM lp;
        std::uint32_t state, mask;
        HTREEITEM* want; // null: not found
    };
    // A search for lParam 10 from the root stops at abc; with TLF_NEXT from abc it begins behind
    // it and reaches ghi. State is compared under the mask, so state 0 with mask TVIS_BOLD demands
    // an item that is not bold. With no criteria the first candidate matches.
    const Case cases[] = {
        {"text needs case", nullptr, TLF_CHILDREN | TLF_TEXT, 0, "abc", 0, 0, 0, nullptr},
        {"text without case", nullptr, TLF_CHILDREN | TLF_TEXT | TLF_NOCASE, 0, "abc", 0, 0, 0, &abc},
        {"prefix never matches", nullptr, TLF_CHILDREN | TLF_TEXT | TLF_NOCASE, 0, "ab", 0, 0, 0, nullptr},
        {"children are not searched", nullptr, TLF_CHILDREN | TLF_TEXT, 0, "abc", 0, 0, 0, nullptr},
        {"children of an item", &abc, TLF_CHILDREN | TLF_TEXT, 0, "abc", 0, 0, 0, &kid},
        {"root without children flag", nullptr, TLF_TEXT, 0, "def", 0, 0, 0, nullptr},
        {"start item itself", &def, TLF_TEXT, 0, "def", 0, 0, 0, &def},
        {"after the start", &def, TLF_NEXT | TLF_TEXT, 0, "def", 0, 0, 0, nullptr},
        {"param", nullptr, TLF_CHILDREN | TLF_PARAM, 0, "", 10, 0, 0, &abc},
        {"param after", &abc, TLF_NEXT | TLF_PARAM, 0, "", 10, 0, 0, &ghi},
        {"state under mask", nullptr, TLF_CHILDREN | TLF_STATE, 0, "", 0, TVIS_BOLD, TVIS_BOLD, &ghi},
        {"param and state", nullptr, TLF_CHILDREN | TLF_PARAM | TLF_STATE, 0, "", 20, 0, TVIS_BOLD, &def},
        {"cell text", nullptr, TLF_CHILDREN | TLF_TEXT | TLF_NOCASE, 1, "unit", 0, 0, 0, &def},
        {"missing cell is empty", nullptr, TLF_CHILDREN | TLF_TEXT, 2, "", 0, 0, 0, &abc},
        {"column beyond the count", nullptr, TLF_CHILDREN | TLF_TEXT, 5, "", 0, 0, 0, nullptr},
        {"no flags: the start", nullptr, TLF_CHILDREN, 0, "", 0, 0, 0, &abc},
    };
    for (const Case& c : cases) {
        TVFIND f;
        f.uFlags = c.flags;
        f.uColumn = c.column;
        f.pText = c.text;
        f.lParam = c.lp;
        f.uState = c.state;
        f.uStateMask = c.mask;
        EXPECT_EQ(d.FindItem(c.start ? *c.start : TVI_ROOT, f), c.want ? *c.want : 0u) << c.name;
    }
    TVFIND f;
    f.uFlags = TLF_TEXT;
    EXPECT_EQ(d.FindItem(999, f), 0u) << "a start that is not an item";
}

TEST_F(Find, ACallbackCellOfAFurtherColumnCountsAsEmpty)
{
    TVITEMW set;
    set.mask = TVIF_TEXT | TLIF_SUBITEM;
    set.hItem = ghi;
    // With TLIF_SUBITEM set, cChildren carries the column index, here 1, and not a child count.
    set.cChildren = 1;
    set.textCallback = true;
    ASSERT_EQ(d.SetItem(set), 1);
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_GETDISPINFOW)
            nm.itemNew.pszText = "Unit";
        return 0;
    };
    // Dropping the notifications from the setup leaves only those sent during the two searches for
    // the loop at the end.
    log.clear();
    TVFIND f;
    // Starting behind def matters, as its own column 1 holds "Unit" and would satisfy the second
    // search. That leaves ghi as the only candidate.
    f.uFlags = TLF_NEXT | TLF_TEXT;
    f.uColumn = 1;
    f.pText = "";
    EXPECT_EQ(d.FindItem(def, f), ghi) << "the callback cell is empty to the search";
    f.pText = "Unit";
    EXPECT_EQ(d.FindItem(def, f), 0u) << "its display text is not searched";
    for (const auto& nm : log)
        EXPECT_NE(nm.code, TVN_GETDISPINFOW) << "the owner is not asked";
}
