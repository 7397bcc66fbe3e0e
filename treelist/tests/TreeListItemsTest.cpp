// Items, handles, rows, set and get, deletion, user data and columns of the tree-list core.
#include "TreeListFixture.h"

#include <memory>

using Items = TreeListFixture;

// ---- handles and growth ------------------------------------------------------------------------

TEST_F(Items, FirstHandleIsOneAndTablesGrowByHalfPlus64)
{
    struct Case {
        unsigned inserted;
        unsigned capacity;
    };
    // The counts are running totals in one control, so each case goes on from the one before. A
    // full table grows by half its size plus 64: 64 + 32 + 64 = 160, 160 + 80 + 64 = 304, 304 +
    // 152 + 64 = 520. Growth comes with the first item that no longer fits, hence the pairs 64/65
    // and 160/161.
    const Case cases[] = {{1, 64}, {64, 64}, {65, 160}, {160, 160}, {161, 304}, {305, 520}};
    unsigned done = 0;
    for (const Case& c : cases) {
        while (done < c.inserted) {
            HTREEITEM h = Add(QString::number(done));
            ASSERT_EQ(h, done + 1) << "handles are given in order in a fresh control";
            ++done;
        }
        EXPECT_EQ(d.Capacity(), c.capacity) << "after " << c.inserted << " items";
        EXPECT_EQ(d.GetCount(), c.inserted);
    }
}

TEST_F(Items, DeletedHandleIsReusedOnlyAfterTheSearchWraps)
{
    // Ten items leave the search standing after handle 10, well inside the first table of 64. The
    // freed handle 5 therefore lies behind the search until it has passed 64.
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(Add(QString::number(i)), HTREEITEM(i));
    ASSERT_EQ(d.DeleteItem(5), 1);
    EXPECT_EQ(Add("next"), 11u) << "the search starts after the handle given last";
    for (HTREEITEM want = 12; want <= 64; ++want)
        ASSERT_EQ(Add("fill"), want);
    // 63 items are live here: ten less one, plus handle 11, plus the 53 fills from 12 to 64. This
    // one takes the last free slot, so the capacity stays 64 and the next insertion must grow the
    // table.
    EXPECT_EQ(Add("wrapped"), 5u) << "handle 5 comes back after the search wrapped";
    EXPECT_EQ(d.Capacity(), 64u);
    EXPECT_EQ(Add("grow"), 65u);
    EXPECT_EQ(d.Capacity(), 160u);
}

TEST_F(Items, FreshControlNumbersItemsOneToN)
{
    // The delete-drives list relies on handles 1..n in insertion order in a fresh control.
    for (int i = 1; i <= 127; ++i)
        ASSERT_EQ(Add(QString("drive %1").arg(i)), HTREEITEM(i));
    // Rows count from 0 and handles from 1, so handle i sits in row i - 1. 127 items also take the
    // table through one growth, which must not disturb the numbering.
    for (int i = 1; i <= 127; ++i)
        EXPECT_EQ(d.GetItemOfRow(i - 1), HTREEITEM(i));
}

// ---- insertion positions -----------------------------------------------------------------------

TEST_F(Items, EveryInsertPositionPlacesTheItem)
{
    // Handles are known only once a case has built its tree, so the table names the parent and the
    // sibling by small codes that the loop turns into handles.
    struct Case {
        const char* name;
        int parentIs; // 0 root, 1 item B (a sibling), 2 item A's child, 3 a bogus handle
        HTREEITEM after;
        int afterIs; // when after is 0: 1 = item B, 2 = A's child
        const char* order;
    };
    // The tree is A (with child a1), B, C before X goes in. With TLI_AFTER and TLI_BEFORE the
    // parent argument names the sibling, so B as parent still puts X on the top level next to B. A
    // sibling from another branch, a position past the end and an unknown value all fall back to
    // appending. TVI_ROOT as position wins over the parent a1.
    const Case cases[] = {
        {"first", 0, TVI_FIRST, 0, "X A B C"},
        {"last", 0, TVI_LAST, 0, "A B C X"},
        {"after an item", 0, 0, 1, "A B X C"},
        {"after an item of another parent", 0, 0, 2, "A B C X"},
        {"TLI_AFTER", 1, TLI_AFTER, 0, "A B X C"},
        {"TLI_BEFORE", 1, TLI_BEFORE, 0, "A X B C"},
        {"position 0", 0, TLI_POSITION + 0, 0, "X A B C"},
        {"position 2", 0, TLI_POSITION + 2, 0, "A B X C"},
        {"position beyond", 0, TLI_POSITION + 9, 0, "A B C X"},
        {"TVI_ROOT ignores the parent", 2, TVI_ROOT, 0, "A B C X"},
        {"unknown value", 0, 0x12345678, 0, "A B C X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree. The result goes unchecked because the first pass
        // has nothing to delete.
        d.DeleteItem(TVI_ROOT);
        HTREEITEM a = Add("A"), b = Add("B");
        Add("C");
        HTREEITEM child = Add("a1", a);
        HTREEITEM parent = c.parentIs == 1 ? b : (c.parentIs == 2 ? child : TVI_ROOT);
        // A zero in after means the position is a real handle, chosen by afterIs: 1 gives B, 2
        // gives a1.
        HTREEITEM after = c.after ? c.after : (c.afterIs == 1 ? b : child);
        ASSERT_NE(Add("X", parent, after), 0u);
        EXPECT_EQ(Children(), c.order);
    }
}

TEST_F(Items, ParentMustBeAnItemOrTheRoot)
{
    // One item makes a table of 64 slots, so handle 40 below lies inside the table and must be
    // refused for being empty, not for being out of range.
    HTREEITEM a = Add("A");
    EXPECT_EQ(Add("x", TVI_FIRST), 0u) << "a special value other than TVI_ROOT is no parent";
    EXPECT_EQ(Add("x", 40), 0u) << "an empty slot is no parent";
    EXPECT_NE(Add("x", 0), 0u) << "0 means the top level";
    HTREEITEM c = Add("c", a);
    EXPECT_EQ(d.GetNextItem(c, TVGN_PARENT), a);
    EXPECT_EQ(d.Item(c)->level, 1);
}

TEST_F(Items, SortedInsertFollowsTextOrderAndPutsEqualTextsBefore)
{
    Add("b", TVI_ROOT, TVI_SORT);
    Add("A", TVI_ROOT, TVI_SORT);
    Add("c", TVI_ROOT, TVI_SORT);
    EXPECT_EQ(Children(), "A b c");
    // The new B takes row 1 and pushes the old b to row 2, which is why the next check looks for
    // its neighbour there: A, B, b, c are rows 0 to 3.
    HTREEITEM dup = Add("B", TVI_ROOT, TVI_SORT);
    EXPECT_EQ(d.GetNextItem(dup, TVGN_NEXT), d.GetItemOfRow(2)) << "directly before the b met";
    EXPECT_EQ(Children(), "A B b c");
}

TEST_F(Items, SortedInsertAsksTheNewItemsCallbackTextToo)
{
    Add("b", TVI_ROOT, TVI_SORT);
    Add("d", TVI_ROOT, TVI_SORT);
    // Items b and d carry texts of their own, so the new item is the one whose text has to be
    // asked for. Without that question it would have no text to be sorted by.
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_GETDISPINFOW && (nm.itemNew.mask & TVIF_TEXT))
            nm.itemNew.pszText = "c";
        return 0;
    };
    TVINSERTSTRUCTW ins;
    ins.hInsertAfter = TVI_SORT;
    ins.item.mask = TVIF_TEXT;
    // The text is marked as the owner's instead of being given. The search has to fetch it through
    // TVN_GETDISPINFOW before it can choose between the front, the middle and the end.
    ins.item.textCallback = true;
    const HTREEITEM h = d.InsertItem(ins);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(d.GetNextItem(h, TVGN_PREVIOUS), d.GetItemOfRow(0)) << "after b, as its text c says";
    EXPECT_EQ(d.GetNextItem(h, TVGN_NEXT), d.GetItemOfRow(2));
}

TEST_F(Items, SortedInsertByCallbackUsesTheOwnersOrderAndRefusesChangesMeanwhile)
{
    std::vector<HTREEITEM> made;
    // The owner's order is the sign of added - item: above 0 the new item belongs after the one
    // compared, below 0 before it. For 20, the item 10 gives +10 and the item 30 gives -10, so 20
    // lands between them. The nested calls check that the core refuses changes while it walks the
    // siblings, since they would alter the list under the search. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    auto byParam = [this](HTREEITEM, const QString&, const QString&, LPARAM item, LPARAM added) {
        EXPECT_TRUE(d.Busy());
        EXPECT_EQ(Add("intruder"), 0u) << "no insertion while the search runs";
        EXPECT_EQ(d.DeleteItem(TVI_ROOT), 0) << "no deletion while the search runs";
        return static_cast<int>(added - item);
    };
    for (LPARAM lp : {30, 10, 20, 40}) {
        TVINSERTSTRUCTW ins;
        ins.hInsertAfter = TLI_SORTCB;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = QString::number(lp);
        ins.item.lParam = lp;
        ins.compare = byParam;
        made.push_back(d.InsertItem(ins));
    }
    EXPECT_EQ(Children(), "10 20 30 40");
    // The lock must be released after the last search, or later insertions and deletions would be
    // refused.
    EXPECT_FALSE(d.Busy());
}

TEST_F(Items, InsertedItemsGetTheirStateAndRows)
{
    // A core of its own is needed because the fixture's d is made without check boxes.
    TreeListData cb(TVS_CHECKBOXES);
    TVINSERTSTRUCTW ins;
    ins.item.mask = TVIF_TEXT;
    HTREEITEM h = cb.InsertItem(ins);
    EXPECT_EQ(cb.GetItemState(h), 0x1000u | TVIS_EXPANDEDONCE) << "unchecked box, expanded once";
    cb.SetExtendedStyle(TLS_EX_BITCHECKBOX, TLS_EX_BITCHECKBOX);
    // The style change between the two insertions affects the starting state of the second item,
    // which gets no state image at all.
    h = cb.InsertItem(ins);
    EXPECT_EQ(cb.GetItemState(h) & TVIS_STATEIMAGEMASK, 0u) << "bit check boxes start at 0";

    HTREEITEM p = Add("p");
    Add("c1", p);
    EXPECT_EQ(d.GetRowCount(), 1) << "a child of a collapsed parent has no row";
    EXPECT_EQ(d.GetRowOfItem(d.GetNextItem(p, TVGN_CHILD)), -1);
    EXPECT_EQ(d.GetCount(), 2u);
    // Expansion gives the existing child its row. From here on the parent is open, so new children
    // get rows at once, at their place among the siblings: c0 goes in first and takes row 1,
    // directly below p.
    ASSERT_EQ(d.Expand(p, TVE_EXPAND), 1);
    Add("c2", p);
    EXPECT_EQ(Rows(), "p c1 c2");
    HTREEITEM first = Add("c0", p, TVI_FIRST);
    EXPECT_EQ(Rows(), "p c0 c1 c2");
    EXPECT_EQ(d.GetRowOfItem(first), 1);
}

TEST_F(Items, InsertingASelectedItemMakesItTheCaret)
{
    TVINSERTSTRUCTW ins;
    ins.item.mask = TVIF_TEXT | TVIF_STATE;
    ins.item.state = TVIS_SELECTED;
    ins.item.stateMask = TVIS_SELECTED;
    // Selection asked for at insertion runs through the normal caret change, so the owner hears
    // the changing and the changed notification in that order.
    HTREEITEM h = d.InsertItem(ins);
    EXPECT_EQ(d.Caret(), h);
    EXPECT_EQ(d.SelectedCount(), 1u);
    EXPECT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
}

// ---- set and get -------------------------------------------------------------------------------

class SetGet : public TreeListFixture {
protected:
    void SetUp() override
    {
        // Three columns make 0 to 2 the valid column numbers for the tests below. The item's
        // parameter 77 gives it a value that differs from the 1234 written later.
        for (int i = 0; i < 3; ++i) {
            LVCOLUMNW col;
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.cx = 80;
            col.pszText = QString("col%1").arg(i);
            ASSERT_EQ(d.InsertColumn(i, col), i);
        }
        h = Add("item", TVI_ROOT, TVI_LAST, 77);
    }
    HTREEITEM h = 0;
};

TEST_F(SetGet, ColumnsAddressItemOrCellAndRefuseBeyondTheCount)
{
    struct Case {
        int column;
        int result;
    };
    // Column 3 is the first one past the end and -1 lies before the start. Set and get must agree
    // on what is refused, and a refused set must not be readable afterwards.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.column);
        TVITEMW it;
        it.mask = TVIF_TEXT | TLIF_SUBITEM;
        it.hItem = h;
        it.cChildren = c.column;
        it.pszText = QString("t%1").arg(c.column);
        EXPECT_EQ(d.SetItem(it), c.result);
        TVITEMW get;
        get.mask = TVIF_TEXT | TLIF_SUBITEM;
        get.hItem = h;
        get.cChildren = c.column;
        // A buffer of 100 is longer than any text here, so the comparison below sees whole texts.
        get.cchTextMax = 100;
        EXPECT_EQ(d.GetItem(get), c.result);
        if (c.result) {
            EXPECT_EQ(get.pszText, it.pszText);
        }
    }
    EXPECT_EQ(Text(h, 0), "t0") << "column 0 is the item itself";
    TVITEMW none;
    none.mask = TVIF_TEXT;
    // Handle 999 lies beyond the table, which holds 64 slots at this point, so the range must be
    // checked before the slot is looked at.
    none.hItem = 999;
    EXPECT_EQ(d.SetItem(none), 0);
    EXPECT_EQ(d.GetItem(none), 0);
}

TEST_F(SetGet, TextIsCutToTheBufferOrGivenByPointer)
{
    SetText(h, 1, "abcdef");
    TVITEMW get;
    get.mask = TVIF_TEXT | TLIF_SUBITEM;
    get.hItem = h;
    get.cChildren = 1;
    // The size counts the terminator, as in the Windows messages, so 4 leaves room for three
    // characters.
    get.cchTextMax = 4;
    ASSERT_EQ(d.GetItem(get), 1);
    EXPECT_EQ(get.pszText, "abc") << "three characters and the terminator";
    // With TLIF_TEXTPTR the core hands out a pointer to the whole text and reports the size it
    // needs: six characters and the terminator make 7. The buffer size given before no longer cuts
    // anything.
    get.mask |= TLIF_TEXTPTR;
    ASSERT_EQ(d.GetItem(get), 1);
    ASSERT_NE(get.textPtr, nullptr);
    EXPECT_EQ(*get.textPtr, "abcdef");
    EXPECT_EQ(get.cchTextMax, 7);
    get.cChildren = 2; // a cell never set
    ASSERT_EQ(d.GetItem(get), 1);
    EXPECT_EQ(*get.textPtr, "");
    EXPECT_EQ(get.cchTextMax, 0) << "a cell without a text of its own";
    // Storing an empty text still gives the cell a text of its own. Both cells read as empty, and
    // the size alone tells them apart: 0 for a cell never set, 1 for the lone terminator.
    SetText(h, 2, "");
    ASSERT_EQ(d.GetItem(get), 1);
    EXPECT_EQ(get.cchTextMax, 1) << "an empty text of its own";
}

TEST_F(SetGet, EachMaskSetsAndGetsOnlyItsPart)
{
    struct Case {
        std::uint32_t mask;
        int column;
    };
    // The last case writes the parameter through column 1 and expects to read it back there, so
    // addressing a cell does not block it. Image and state are tried on the item and on a cell.
    for (const Case& c : {Case{TVIF_PARAM, 0}, Case{TVIF_IMAGE, 0}, Case{TVIF_SELECTEDIMAGE, 0}, Case{TVIF_STATE, 0},
                          Case{TVIF_IMAGE, 2}, Case{TVIF_STATE, 2}, Case{TVIF_PARAM, 1}}) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " column " << c.column);
        TVITEMW before;
        before.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TLIF_SUBITEM;
        before.hItem = h;
        before.cChildren = c.column;
        // All state bits are asked for, so a change to a bit outside the tested mask would show up
        // in the comparison.
        before.stateMask = 0xFFFFFFFF;
        ASSERT_EQ(d.GetItem(before), 1);

        TVITEMW set;
        set.mask = c.mask | TLIF_SUBITEM;
        set.hItem = h;
        set.cChildren = c.column;
        // Every field gets a new value whatever the case, so the mask alone decides what is
        // stored. A part that ignored the mask would differ from the values read before.
        set.lParam = 1234;
        set.iImage = 5;
        set.iSelectedImage = 6;
        set.state = TVIS_BOLD | TVIS_UNDERLINE;
        set.stateMask = TVIS_BOLD | TVIS_UNDERLINE;
        ASSERT_EQ(d.SetItem(set), 1);

        // The copy keeps mask, handle, column and stateMask of the first get, so both gets ask for
        // exactly the same parts.
        TVITEMW after = before;
        ASSERT_EQ(d.GetItem(after), 1);
        EXPECT_EQ(after.lParam, c.mask == TVIF_PARAM ? 1234 : before.lParam);
        EXPECT_EQ(after.iImage, c.mask == TVIF_IMAGE ? 5 : before.iImage);
        if (c.column == 0) {
            EXPECT_EQ(after.iSelectedImage, c.mask == TVIF_SELECTEDIMAGE ? 6 : before.iSelectedImage);
        }
        if (c.mask == TVIF_STATE) {
            EXPECT_EQ(after.state & 0x11u, 0x11u);
        } else {
            EXPECT_EQ(after.state, before.state);
        }
        // reset
        TVITEMW reset = before;
        // The old values go back so that the next case starts from the same item. State is handled
        // apart: 0 under the mask 0x11 clears the two bits set above and leaves the others alone.
        reset.mask = (c.mask & (TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE)) | TLIF_SUBITEM;
        if (c.mask == TVIF_STATE) {
            reset.mask |= TVIF_STATE;
            reset.state = 0;
            reset.stateMask = 0x11;
        }
        d.SetItem(reset);
    }
}

TEST_F(SetGet, CellStateLeavesTheItemWideBitsToTheItem)
{
    TVITEMW set;
    set.mask = TVIF_STATE | TLIF_SUBITEM;
    set.hItem = h;
    set.cChildren = 1;
    set.state = TVIS_SELECTED | TVIS_BOLD;
    // The mask names bold alone, so the selected bit in state must be ignored. If it got through,
    // writing a cell would select something.
    set.stateMask = TVIS_BOLD;
    ASSERT_EQ(d.SetItem(set), 1);
    TVITEMW get;
    get.mask = TVIF_STATE | TLIF_SUBITEM;
    get.hItem = h;
    get.cChildren = 1;
    // Even with every bit asked for, the cell answers with bold alone. None of the item's own
    // state bits are mixed in.
    get.stateMask = 0xFFFFFFFF;
    d.GetItem(get);
    EXPECT_EQ(get.state, TVIS_BOLD);
    EXPECT_EQ(d.GetItemState(h) & TVIS_BOLD, 0u) << "a cell's bold is its own";
}

TEST_F(SetGet, CallbackMarksAreSetAndClearedOneByOne)
{
    TVITEMW set;
    set.mask = TVIF_TEXT | TVIF_IMAGE;
    set.hItem = h;
    set.textCallback = true;
    set.iImage = I_IMAGECALLBACK;
    d.SetItem(set);
    EXPECT_EQ(d.Item(h)->callback & (TLCB_TEXT | TLCB_IMAGE), TLCB_TEXT | TLCB_IMAGE);
    // textCallback is still true in the struct, but the mask now names just the image. The text
    // mark therefore has to survive while the real image 3 clears the image mark.
    set.mask = TVIF_IMAGE;
    set.iImage = 3;
    d.SetItem(set);
    EXPECT_EQ(d.Item(h)->callback & (TLCB_TEXT | TLCB_IMAGE), TLCB_TEXT) << "text callback stays";
    EXPECT_EQ(d.Item(h)->image, 3);
    set.iImage = I_IMAGECALLBACK;
    d.SetItem(set);
    EXPECT_EQ(d.Item(h)->callback & (TLCB_TEXT | TLCB_IMAGE), TLCB_TEXT | TLCB_IMAGE);
    // A text left to the owner reads as empty here. The log has not been cleared since the fixture
    // was built, so its being empty also covers the insertion and the sets before.
    EXPECT_EQ(Text(h), "") << "a get does not ask the owner";
    EXPECT_TRUE(log.empty());
}

TEST_F(SetGet, ChildrenValueOfGet)
{
    TVITEMW get;
    get.mask = TVIF_CHILDREN;
    get.hItem = h;
    d.GetItem(get);
    EXPECT_EQ(get.cChildren, 0);
    Add("kid", h);
    // Without an owner's mark the value follows the real children, so the same request changes
    // from 0 to 1 after the insertion.
    d.GetItem(get);
    EXPECT_EQ(get.cChildren, 1);
    TVITEMW set;
    set.mask = TVIF_CHILDREN;
    set.hItem = h;
    // The mark hides the real count: the kid is still there, yet get answers with the callback
    // value -1.
    set.cChildren = I_CHILDRENCALLBACK;
    d.SetItem(set);
    d.GetItem(get);
    EXPECT_EQ(get.cChildren, -1);
}

TEST_F(SetGet, StateChangesOfSelectionAndExpansionGoThroughTheirLogic)
{
    HTREEITEM kid = Add("kid", h);
    TVITEMW set;
    set.mask = TVIF_STATE;
    set.hItem = h;
    set.state = TVIS_EXPANDED;
    set.stateMask = TVIS_EXPANDED;
    // The insertions and the set are kept apart so that the codes below come from the state change
    // alone.
    log.clear();
    EXPECT_EQ(d.SetItem(set), 1);
    EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(d.GetRowOfItem(kid), 1);

    // A nonzero answer to the expanding notification refuses the change. State 0 under the
    // expanded mask asks for a collapse, so the refusal must leave the kid in row 1.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_ITEMEXPANDINGW; };
    set.state = 0;
    EXPECT_EQ(d.SetItem(set), 0) << "a refused expansion of the item gives 0";
    EXPECT_EQ(d.GetRowOfItem(kid), 1);
    answer = nullptr;

    set.state = TVIS_SELECTED;
    set.stateMask = TVIS_SELECTED;
    EXPECT_EQ(d.SetItem(set), 1);
    EXPECT_EQ(d.Caret(), h);
    // Clearing the selected bit of the caret item takes the caret away too, so selection count and
    // caret stay in step at 0.
    set.state = 0;
    EXPECT_EQ(d.SetItem(set), 1);
    EXPECT_EQ(d.Caret(), 0u);
    EXPECT_EQ(d.SelectedCount(), 0u);
}

TEST_F(SetGet, ItemAndCellColoursAreOwnOrNone)
{
    EXPECT_EQ(d.GetItemTextColor(h, 1), CLR_NONE);
    // The setter returns the colour that was there before, so CLR_NONE means the cell had none of
    // its own. Passing CLR_NONE removes the colour again. A missing item or column also returns
    // CLR_NONE, so the result cannot tell a refusal from a first colour.
    EXPECT_EQ(d.SetItemBkColor(h, 1, 0x123456), CLR_NONE);
    EXPECT_EQ(d.SetItemBkColor(h, 1, 0x654321), 0x123456u);
    EXPECT_EQ(d.GetItemBkColor(h, 1), 0x654321u);
    EXPECT_EQ(d.SetItemBkColor(h, 1, CLR_NONE), 0x654321u);
    EXPECT_EQ(d.GetItemBkColor(h, 1), CLR_NONE);
    EXPECT_EQ(d.SetItemTextColor(h, 0, 0xFF), CLR_NONE);
    EXPECT_EQ(d.GetItemTextColor(h, 0), 0xFFu);
    EXPECT_EQ(d.SetItemTextColor(h, 5, 0xFF), CLR_NONE) << "missing column";
    EXPECT_EQ(d.SetItemTextColor(999, 0, 0xFF), CLR_NONE) << "missing item";
}

// ---- deletion ----------------------------------------------------------------------------------

TEST_F(Items, DeletingEverything)
{
    EXPECT_EQ(d.DeleteItem(0), 0) << "nothing to delete";
    HTREEITEM a = Add("a");
    Add("a1", a);
    Add("b");
    d.Expand(a, TVE_EXPAND);
    EXPECT_EQ(d.DeleteItem(TVI_ROOT), 1);
    EXPECT_EQ(d.GetCount(), 0u);
    EXPECT_EQ(d.GetRowCount(), 0);
    EXPECT_EQ(d.GetNextItem(TVI_ROOT, TVGN_CHILD), 0u);
}

TEST_F(Items, DeletingAParentNotifiesEveryDescendantFirstAndTheCaretChangeBefore)
{
    HTREEITEM p = Add("p");
    HTREEITEM c1 = Add("c1", p), c2 = Add("c2", p);
    HTREEITEM g = Add("g", c1);
    d.Expand(p, TVE_EXPAND);
    ASSERT_EQ(d.SelectItem(p, 0, 0), 1);
    log.clear();
    // Children go from last to first, each after its own descendants: c2, then g, then c1, and p
    // at the end. Losing the caret is reported between them, while p still exists. No
    // TVN_SELCHANGINGW appears, since a deletion leaves the owner nothing to refuse.
    ASSERT_EQ(d.DeleteItem(p), 1);
    std::vector<std::pair<int, HTREEITEM>> got;
    for (const auto& nm : log)
        got.emplace_back(nm.code, nm.itemOld.hItem);
    const std::vector<std::pair<int, HTREEITEM>> want = {
        {TVN_DELETEITEMW, c2}, {TVN_DELETEITEMW, g}, {TVN_DELETEITEMW, c1}, {TVN_SELCHANGEDW, p}, {TVN_DELETEITEMW, p}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(log[3].itemNew.hItem, 0u) << "the caret change names no new item";
    EXPECT_EQ(log[3].itemOld.state & TVIS_SELECTED, 0u);
    EXPECT_EQ(d.Caret(), 0u);
    EXPECT_EQ(d.SelectedCount(), 0u);
    EXPECT_EQ(d.GetCount(), 0u);
}

TEST_F(Items, DeletingChildrenOnlyKeepsTheItem)
{
    HTREEITEM p = Add("p");
    // With 0x88 as second argument the call takes the children and leaves the item, and gives 0
    // when there were none.
    EXPECT_EQ(d.DeleteItem(p, 0x88), 0) << "no children";
    Add("c1", p);
    Add("c2", p);
    d.Expand(p, TVE_EXPAND);
    // The item q stands below the children so that the test sees rows move up: q goes from row 3
    // to row 1.
    Add("q");
    EXPECT_EQ(Rows(), "p c1 c2 q");
    EXPECT_EQ(d.DeleteItem(p, 0x88), 1);
    EXPECT_EQ(Rows(), "p q");
    EXPECT_EQ(d.GetCount(), 2u);
    EXPECT_EQ(d.Item(p)->flags & TLFL_HASCHILDREN, 0);
}

TEST_F(Items, RowsFollowDeletionAnywhere)
{
    HTREEITEM a = Add("a");
    HTREEITEM a1 = Add("a1", a);
    Add("a2", a);
    HTREEITEM b = Add("b");
    d.Expand(a, TVE_EXPAND);
    EXPECT_EQ(Rows(), "a a1 a2 b");
    d.DeleteItem(a1);
    EXPECT_EQ(Rows(), "a a2 b");
    // With a1 gone, a2 is the first child, so this removes the last child of an open parent. The
    // row of a must stay although nothing hangs below it.
    d.DeleteItem(d.GetNextItem(a, TVGN_CHILD));
    EXPECT_EQ(Rows(), "a b");
    d.DeleteItem(a);
    EXPECT_EQ(Rows(), "b");
    EXPECT_EQ(d.GetRowOfItem(b), 0);
}

TEST_F(Items, OwnerMayDeleteFromInsideADeleteNotification)
{
    struct Case {
        const char* name;
        int victim; // 0 the parent, 1 the sibling, 2 everything, 3 the item itself
    };
    for (const Case& c : {Case{"parent", 0}, Case{"sibling", 1}, Case{"everything", 2}, Case{"itself", 3}}) {
        SCOPED_TRACE(c.name);
        answer = nullptr;
        d.DeleteItem(TVI_ROOT);
        HTREEITEM p = Add("p");
        HTREEITEM k1 = Add("k1", p);
        HTREEITEM k2 = Add("k2", p);
        Add("g", k1);
        HTREEITEM other = Add("other");
        d.Expand(p, TVE_EXPAND);
        d.Expand(k1, TVE_EXPAND);
        d.SelectItem(k1, 0, 0);
        // The nested deletion may notify for k1 again. The flag lets the owner act once, so the
        // hook does not call itself without end.
        bool fired = false;
        answer = [&](NMTREEVIEWW& nm) -> LRESULT {
            if (nm.code == TVN_DELETEITEMW && nm.itemOld.hItem == k1 && !fired) {
                fired = true;
                HTREEITEM v = c.victim == 0 ? p : c.victim == 1 ? k2 : c.victim == 2 ? TVI_ROOT : k1;
                d.DeleteItem(v);
            }
            return 0;
        };
        // The nested call can free k1, its parent or the whole tree before the outer deletion goes
        // on. The outer one must look again at what is still there instead of trusting links it
        // read before the notification.
        d.DeleteItem(k1);
        EXPECT_TRUE(fired);
        // The function refers to locals of this pass, so it is dropped before they go out of
        // scope.
        answer = nullptr;
        // Five items exist: p, k1, k2, g, other. Deleting the parent leaves other. Deleting the
        // sibling as well as k1 with g leaves p and other. Deleting k1 twice counts once and
        // leaves p, k2 and other.
        const unsigned left = c.victim == 0 ? 1u : c.victim == 1 ? 2u : c.victim == 2 ? 0u : 3u;
        EXPECT_EQ(d.GetCount(), left);
        EXPECT_EQ(d.IsItem(other), c.victim != 2);
        // every row names a live item, every item with a row is in the table
        for (int r = 0; r < d.GetRowCount(); ++r)
            EXPECT_NE(d.GetItemOfRow(r), 0u);
        // This walk follows the tree links and enters collapsed branches too, so it finds damage
        // the rows would not show. A link to a freed item or a lost sibling would make it differ
        // from the count.
        int walked = 0;
        for (HTREEITEM h = d.GetNextItem(TVI_ROOT, TLGN_NEXTITEM); h; h = d.GetNextItem(h, TLGN_NEXTITEM))
            ++walked;
        EXPECT_EQ(walked, static_cast<int>(left));
    }
}

TEST_F(Items, OwnerMayDeleteTheNewCaretFromInsideTheSelectionNotification)
{
    HTREEITEM a = Add("a");
    HTREEITEM b = Add("b");
    // The item chosen as the new caret dies between the question and the change. The selection
    // must check it again after the owner returns, or the caret would name a freed handle.
    answer = [&](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_SELCHANGINGW && nm.itemNew.hItem == b)
            d.DeleteItem(b);
        return 0;
    };
    EXPECT_EQ(d.SelectItem(b, 0, 0), 0) << "the item vanished during the notification";
    EXPECT_EQ(d.Caret(), 0u);
    // A second selection must work normally, which shows that the broken-off one left nothing
    // locked. The owner's function ignores it because it looks for b.
    EXPECT_EQ(d.SelectItem(a, 0, 0), 1);
}

// ---- user data ---------------------------------------------------------------------------------

TEST_F(Items, UserDataSizeOnlyBeforeItemsAndZeroedPerItem)
{
    // One byte more than 16 MiB is refused with -1. An accepted size is returned, and 0 says that
    // items already exist.
    EXPECT_EQ(d.SetUserDataSize(0x1000001), -1);
    EXPECT_EQ(d.SetUserDataSize(256), 256);
    HTREEITEM h = Add("a");
    EXPECT_EQ(d.SetUserDataSize(16), 0) << "items exist";
    EXPECT_EQ(d.GetUserDataSize(), 256);
    auto* p = static_cast<unsigned char*>(d.GetUserData(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(p[i], 0);
    // The last byte of the area is written, so an area cut short or moved would lose the mark.
    p[255] = 0xAB;
    Add("b"); // growth of the tables keeps the area where it is
    // In all 102 items exist afterwards, more than the 64 of the first table, so the tables have
    // grown at least once. An owner may hold the pointer across that growth.
    for (int i = 0; i < 100; ++i)
        Add("more");
    EXPECT_EQ(d.GetUserData(h), p);
    EXPECT_EQ(p[255], 0xAB);
    EXPECT_EQ(d.GetUserData(999), nullptr);
    TreeListData none;
    TVINSERTSTRUCTW ins;
    HTREEITEM n = none.InsertItem(ins);
    EXPECT_EQ(none.GetUserData(n), nullptr) << "size 0 gives no area";
}

// ---- columns -----------------------------------------------------------------------------------

TEST_F(Items, ThirtyTwoColumnsAndNoMore)
{
    LVCOLUMNW col;
    col.mask = LVCF_TEXT;
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(d.InsertColumn(99, col), i) << "beyond the count appends";
    // Position 5 would be valid, so this refusal comes from the full set of 32 alone. Valid
    // numbers then run from 0 to 31, which is why deleting 32 fails and 31 works.
    EXPECT_EQ(d.InsertColumn(5, col), -1);
    EXPECT_EQ(d.GetColumnCount(), 32);
    EXPECT_EQ(d.DeleteColumn(32), 0);
    EXPECT_EQ(d.DeleteColumn(31), 1);
    EXPECT_EQ(d.GetColumnCount(), 31);
}

TEST_F(Items, ColumnDescriptionIsRead)
{
    // A width of -1 means the case does not check it, because a weighted column is not given its
    // width by the description.
    struct Case {
        std::uint32_t mask;
        int fmt, cx, order;
        int weight, width, minWidth, align;
        bool enforced, fixed, marked;
    };
    // A plain width gives weight 0. Without one the column is weighted: cx is the weight under
    // LVCF_SUBITEM, held to 1 to 255, so 300 becomes 255 and 0 becomes 1. The order field carries
    // the minimum width: 30 is enforced, -30 gives the same 30 unenforced, and no order gives 16.
    // The fixed and marked bits count only when the mask names them too, as the last two cases
    // show with the same fmt.
    const Case cases[] = {
        {LVCF_WIDTH | LVCF_FMT, LVCFMT_RIGHT, 50, 0, 0, 50, 16, 2, false, false, false},
        {LVCF_FMT, LVCFMT_CENTER, 0, 0, 1, -1, 16, 1, false, false, false},
        {LVCF_SUBITEM, 0, 300, 0, 255, -1, 16, 0, false, false, false},
        {LVCF_SUBITEM, 0, 0, 0, 1, -1, 16, 0, false, false, false},
        {LVCF_WIDTH | LVCF_ORDER, 0, 40, 30, 0, 40, 30, 0, true, false, false},
        {LVCF_WIDTH | LVCF_ORDER, 0, 40, -30, 0, 40, 30, 0, false, false, false},
        {LVCF_WIDTH | LVCF_FMT | TLCF_FIXED | TLCF_MARKED, TLCFMT_FIXED | TLCFMT_MARK, 40, 0, 0, 40, 16, 0, false, true,
         true},
        {LVCF_WIDTH | LVCF_FMT, TLCFMT_FIXED | TLCFMT_MARK, 40, 0, 0, 40, 16, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " fmt " << c.fmt);
        TreeListData t;
        t.Resize(400, 200);
        LVCOLUMNW col;
        col.mask = c.mask;
        col.fmt = c.fmt;
        col.cx = c.cx;
        col.iOrder = c.order;
        ASSERT_EQ(t.InsertColumn(0, col), 0);
        const TreeListColumn* r = t.Column(0);
        EXPECT_EQ(r->weight, c.weight);
        if (c.width >= 0) {
            EXPECT_EQ(r->width, c.width);
        }
        EXPECT_EQ(r->minWidth, c.minWidth);
        EXPECT_EQ(r->minEnforced, c.enforced);
        EXPECT_EQ(r->align, c.align);
        EXPECT_EQ(r->fixed, c.fixed);
        EXPECT_EQ(r->marked, c.marked);
    }
}

TEST_F(Items, DeletingAColumnMovesCellsAndStoredColumnsDown)
{
    LVCOLUMNW col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 50;
    for (const char* name : {"tree", "one", "two", "three"}) {
        col.pszText = name;
        d.InsertColumn(99, col);
    }
    d.SetExtendedStyle(TLS_EX_SUBSELECT, TLS_EX_SUBSELECT);
    HTREEITEM h = Add("t");
    SetText(h, 1, "1");
    SetText(h, 2, "2");
    SetText(h, 3, "3");
    // The caret goes to column 3, to the right of the column about to be deleted. Deleting column
    // 2 moves the cell text 3 and the caret from column 3 to 2 together.
    d.SelectItem(h, 3, 0);
    ASSERT_EQ(d.DeleteColumn(2), 1);
    EXPECT_EQ(Text(h, 1), "1");
    EXPECT_EQ(Text(h, 2), "3");
    EXPECT_EQ(d.CaretColumn(), 2) << "the caret's column moved down with its cells";
    // Now the caret stands in the very column that goes, so there is no cell left for it to
    // follow.
    d.SelectItem(h, 2, 0);
    ASSERT_EQ(d.DeleteColumn(2), 1);
    EXPECT_EQ(d.CaretColumn(), 0) << "a caret in a deleted column goes to column 0";
    LVCOLUMNW get;
    d.GetColumn(1, get);
    EXPECT_EQ(get.pszText, "one");
}

TEST_F(Items, DeletingColumnZeroKeepsHeaderAndTextsInStep)
{
    // Mended: the header of column 1 used to end up over the old tree texts.
    LVCOLUMNW col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 50;
    for (const char* name : {"Name", "Value", "Unit"}) {
        col.pszText = name;
        d.InsertColumn(99, col);
    }
    HTREEITEM a = Add("speed"), b = Add("torque");
    // The item torque gets no Value cell on purpose. When column 0 goes, its tree text has to come
    // from a cell that does not exist.
    SetText(a, 1, "1500");
    SetText(a, 2, "rpm");
    SetText(b, 2, "Nm");
    d.SetItemTextColor(a, 1, 0xFF);
    // Each text moves one column to the left, and the cell of column 1 becomes the item itself,
    // colour included. For speed, 1500 and rpm end up in columns 0 and 1, below the headers Value
    // and Unit.
    ASSERT_EQ(d.DeleteColumn(0), 1);
    LVCOLUMNW get;
    d.GetColumn(0, get);
    EXPECT_EQ(get.pszText, "Value");
    EXPECT_EQ(Text(a, 0), "1500");
    EXPECT_EQ(Text(b, 0), "") << "a missing cell leaves an empty tree text";
    EXPECT_EQ(Text(a, 1), "rpm");
    EXPECT_EQ(Text(b, 1), "Nm");
    EXPECT_EQ(d.GetItemTextColor(a, 0), 0xFFu);

    // and the other way round: a column put in front of the tree column takes the tree texts over
    col.pszText = "New";
    // The move runs backwards: the item's own text 1500 becomes the cell of column 1, rpm goes on
    // to column 2, and the new tree column starts empty.
    ASSERT_EQ(d.InsertColumn(0, col), 0);
    EXPECT_EQ(Text(a, 0), "");
    EXPECT_EQ(Text(a, 1), "1500");
    EXPECT_EQ(Text(a, 2), "rpm");
}

TEST_F(Items, ColumnOptionListIsCopied)
{
    // Mended: the option list used to be kept as the caller's pointer.
    LVCOLUMNW col;
    col.mask = LVCF_WIDTH;
    col.cx = 60;
    d.InsertColumn(0, col);
    d.InsertColumn(1, col);
    auto options = std::make_unique<QStringList>(QStringList{"off", "on", "auto"});
    ASSERT_EQ(d.SetColumnAutoEdit(1, TLAE_COMBO, TLAE_AUTODROP, *options), 1);
    // The caller's list is destroyed before the column's is read, so the check below holds only if
    // the column has a copy.
    options.reset();
    EXPECT_EQ(d.Column(1)->editList, (QStringList{"off", "on", "auto"}));
    EXPECT_EQ(d.SetColumnAutoEdit(0, TLAE_CHECK, 0, {}), 0) << "no check mode in column 0";
    EXPECT_EQ(d.SetColumnAutoEdit(2, TLAE_EDIT, 0, {}), 0) << "no such column";
    EXPECT_EQ(d.SetColumnAutoIcon(0, 3), 0) << "column 0 has no mode";
    EXPECT_EQ(d.SetColumnAutoIcon(1, 3), 1);
    // Mode 0 switches editing off. The flags 0xFF and the list passed along must be dropped, and
    // the earlier list with them.
    ASSERT_EQ(d.SetColumnAutoEdit(1, 0, 0xFF, {"x"}), 1);
    EXPECT_EQ(d.Column(1)->editFlags, 0u) << "mode 0 clears the flags";
    EXPECT_TRUE(d.Column(1)->editList.isEmpty());
}

// ---- navigation --------------------------------------------------------------------------------

TEST_F(Items, NextItemCodes)
{
    // The tree is a with a1 and a2, then b, and x below a1. Branch a is open and a1 is closed, so
    // x exists without a row.
    HTREEITEM a = Add("a"), b = Add("b");
    HTREEITEM a1 = Add("a1", a), a2 = Add("a2", a);
    HTREEITEM x = Add("x", a1);
    d.Expand(a, TVE_EXPAND);
    d.SelectItem(a2, 0, 0);
    struct Case {
        HTREEITEM item;
        unsigned code;
        HTREEITEM want;
    };
    // TLGN_NEXTITEM walks depth first through closed branches too: a, a1, x, a2, b, then 0.
    // TVGN_LASTVISIBLE gives the last row, b. With a2 the one selected item, a search from the
    // root finds it and a search from a2 itself ends with 0. A handle outside the table and
    // unknown codes give 0 as well.
    const Case cases[] = {
        {0, TVGN_ROOT, a},
        {a, TVGN_NEXT, b},
        {b, TVGN_PREVIOUS, a},
        {a1, TVGN_PARENT, a},
        {TVI_ROOT, TVGN_CHILD, a},
        {a, TVGN_CHILD, a1},
        {0, TVGN_CARET, a2},
        {0, TVGN_LASTVISIBLE, b},
        {TVI_ROOT, TLGN_LASTCHILD, b},
        {a, TLGN_LASTCHILD, a2},
        {a1, TLGN_NEXTITEM, x},
        {x, TLGN_NEXTITEM, a2},
        {a2, TLGN_NEXTITEM, b},
        {b, TLGN_NEXTITEM, 0},
        {TVI_ROOT, TLGN_NEXTITEM, a},
        {TVI_ROOT, TVGN_NEXTSELECTED, a2},
        {a2, TVGN_NEXTSELECTED, 0},
        {a, TLGN_NEXTSELECTEDCHILD, a2},
        {b, TLGN_NEXTSELECTEDCHILD, 0},
        {0, TLGN_FOCUS, a2},
        {999, TVGN_NEXT, 0},
        {a, 0x0E, 0},
        {a, 0x40, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d.GetNextItem(c.item, c.code), c.want) << "item " << c.item << " code " << c.code;
    }
}

// ---- expansion and caret -----------------------------------------------------------------------

TEST_F(Items, ExpandActions)
{
    struct Case {
        const char* name;
        std::uint32_t start; // state bits expanded / partial before
        std::uint32_t action;
        int result;
        std::uint32_t after;
        int notes; // expansion notifications sent
    };
    const std::uint32_t E = TVIS_EXPANDED, P = TVIS_EXPANDPARTIAL;
    // Two notifications, before and after, go out exactly where the expanded bit changes. Setting
    // or clearing the partial bit alone is silent but still returns 1. Toggling an open partial
    // branch drops the partial bit and keeps it open; a second toggle would close it. The unknown
    // action 4 returns 0.
    const Case cases[] = {
        {"collapse expanded", E, TVE_COLLAPSE, 1, 0, 2},
        {"collapse collapsed partial", P, TVE_COLLAPSE, 1, 0, 0},
        {"expand collapsed", 0, TVE_EXPAND, 1, E, 2},
        {"expand partial", 0, TVE_EXPAND | TVE_EXPANDPARTIAL, 1, E | P, 2},
        {"expand expanded marks partial", E, TVE_EXPAND | TVE_EXPANDPARTIAL, 1, E | P, 0},
        {"expand expanded clears partial", E | P, TVE_EXPAND, 1, E, 0},
        {"toggle expanded partial", E | P, TVE_TOGGLE, 1, E, 0},
        {"toggle expanded", E, TVE_TOGGLE, 1, 0, 2},
        {"bad action", 0, 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.DeleteItem(TVI_ROOT);
        HTREEITEM p = Add("p");
        Add("c", p);
        TVITEMW set;
        set.mask = TVIF_STATE;
        set.hItem = p;
        set.state = c.start;
        // state holds both wanted bits and stateMask lets one through per call. That way a start
        // with the partial bit alone can be built as well.
        set.stateMask = E;
        d.SetItem(set);
        set.stateMask = P;
        d.SetItem(set);
        // Building the start state may itself have expanded the item, so those notifications are
        // dropped before counting.
        log.clear();
        EXPECT_EQ(d.Expand(p, c.action), c.result);
        EXPECT_EQ(d.GetItemState(p) & (E | P), c.after);
        EXPECT_EQ(static_cast<int>(log.size()), c.notes);
        // The parent and its one child make two rows when open. The rows must follow the expanded
        // bit, whatever the partial bit says.
        EXPECT_EQ(d.GetRowCount(), (c.after & E) ? 2 : 1);
    }
}

TEST_F(Items, RefusedExpansionChangesNothing)
{
    HTREEITEM p = Add("p");
    Add("c", p);
    // The refusal ends the matter at the question: the log holds the expanding notification and no
    // expanded one. The notification already shows the new state while the item itself keeps the
    // old.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_ITEMEXPANDINGW; };
    EXPECT_EQ(d.Expand(p, TVE_EXPAND), 0);
    EXPECT_EQ(d.GetItemState(p) & TVIS_EXPANDED, 0u);
    EXPECT_EQ(d.GetRowCount(), 1);
    EXPECT_EQ(Codes(), std::vector<int>{TVN_ITEMEXPANDINGW});
    EXPECT_EQ(log[0].action, TVE_EXPAND);
    EXPECT_TRUE(log[0].itemNew.state & TVIS_EXPANDED) << "the state it would have";
}

TEST_F(Items, CollapseResetDeletesChildrenAndClearsOnlyExpandedOnce)
{
    HTREEITEM p = Add("p");
    Add("c1", p);
    Add("c2", p);
    d.Expand(p, TVE_EXPAND);
    // The reset deletes c1 and c2, so the count falls from 3 to 1. Clearing the expanded-once bit
    // puts the item back to a branch not opened yet.
    EXPECT_EQ(d.Expand(p, TVE_COLLAPSE | TVE_COLLAPSERESET), 1);
    EXPECT_EQ(d.GetCount(), 1u);
    EXPECT_EQ(d.GetItemState(p) & (TVIS_EXPANDED | TVIS_EXPANDEDONCE), 0u);
}

TEST_F(Items, CollapsingTheCaretsParentMakesTheParentTheCaret)
{
    HTREEITEM p = Add("p");
    HTREEITEM c = Add("c", p);
    d.Expand(p, TVE_EXPAND);
    d.SelectItem(c, 0, 0);
    log.clear();
    // The caret must not stay on an item without a row, so it moves up to p. The collapse is
    // finished and reported first, then the caret change goes through its usual two notifications.
    ASSERT_EQ(d.Expand(p, TVE_COLLAPSE), 1);
    EXPECT_EQ(d.Caret(), p);
    EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, TVN_SELCHANGINGW, TVN_SELCHANGEDW}));
    EXPECT_EQ(d.GetItemState(c) & TVIS_SELECTED, 0u);
}

TEST_F(Items, RefusedSelectionKeepsTheCaret)
{
    HTREEITEM a = Add("a"), b = Add("b");
    d.SelectItem(a, 0, 0);
    // The refusal is installed after a has been selected, so that first selection passes. A
    // refused change sends no TVN_SELCHANGEDW, hence the last log entry is the question, with a as
    // old item and b as new.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_SELCHANGINGW; };
    EXPECT_EQ(d.SelectItem(b, 0, TVC_BYMOUSE), 0);
    EXPECT_EQ(d.Caret(), a);
    EXPECT_EQ(log.back().action, TVC_BYMOUSE);
    EXPECT_EQ(log.back().itemOld.hItem, a);
    EXPECT_EQ(log.back().itemNew.hItem, b);
    EXPECT_EQ(log.back().itemNew.mask, 0x801Cu);
}

TEST_F(Items, InsertMarkIsAColouredPlaceholderAmongTheSiblings)
{
    LVCOLUMNW col;
    col.mask = LVCF_WIDTH;
    col.cx = 50;
    d.InsertColumn(0, col);
    d.InsertColumn(1, col);
    HTREEITEM a = Add("a"), b = Add("b");
    EXPECT_EQ(d.SetInsertMark(0, false), 0u) << "no mark to remove";
    // The second argument true puts the mark before the item, false after it. The mark is a real
    // item with a handle, and it counts in GetCount.
    const HTREEITEM mark = d.SetInsertMark(b, true);
    ASSERT_NE(mark, 0u);
    EXPECT_EQ(d.GetNextItem(a, TVGN_NEXT), mark) << "before b";
    EXPECT_EQ(Text(mark), "");
    EXPECT_EQ(d.GetItemBkColor(mark, 0), d.GetColor(TLC_INSERTMARK));
    EXPECT_EQ(d.GetItemBkColor(mark, 1), d.GetColor(TLC_INSERTMARK));
    col.mask = LVCF_WIDTH;
    // This column arrives while the mark is in place, so its cell has to be coloured as part of
    // inserting the column.
    d.InsertColumn(2, col);
    EXPECT_EQ(d.GetItemBkColor(mark, 2), d.GetColor(TLC_INSERTMARK)) << "a later column too";
    // Setting a new mark removes the one before, so the count stays at a, b and one placeholder.
    const HTREEITEM after = d.SetInsertMark(a, false);
    EXPECT_FALSE(d.IsItem(mark) && d.Item(mark)->text == "x");
    EXPECT_EQ(d.GetNextItem(a, TVGN_NEXT), after);
    EXPECT_EQ(d.GetCount(), 3u) << "the old placeholder went";
    EXPECT_EQ(d.SetInsertMark(0, false), 1u) << "the result of removing the old mark";
    EXPECT_EQ(d.GetCount(), 2u);
}

TEST_F(Items, SingleExpandOpensTheNewBranchAndClosesTheOld)
{
    // Single expansion is a style given when the core is made, so the test builds its own core and
    // hook instead of using d.
    TreeListData s(TVS_SINGLEEXPAND | TVS_HASBUTTONS);
    std::vector<int> codes;
    // The hook holds this by reference, so the test can change the owner's answer between two
    // selections.
    LRESULT reply = 0;
    s.SetNotifyHook([&](NMTREEVIEWW& nm) -> LRESULT {
        codes.push_back(nm.code);
        return nm.code == TVN_SINGLEEXPAND ? reply : 0;
    });
    TVINSERTSTRUCTW ins;
    ins.item.mask = TVIF_TEXT;
    HTREEITEM a = s.InsertItem(ins), b = s.InsertItem(ins);
    ins.hParent = a;
    s.InsertItem(ins);
    ins.hParent = b;
    s.InsertItem(ins);
    // Selecting a closed branch opens it by itself, and the result here is 2 where a plain
    // selection gives 1.
    EXPECT_EQ(s.SelectItem(a, 0, 0), 2);
    EXPECT_TRUE(s.GetItemState(a) & TVIS_EXPANDED);
    s.SelectItem(b, 0, 0);
    EXPECT_TRUE(s.GetItemState(b) & TVIS_EXPANDED);
    EXPECT_FALSE(s.GetItemState(a) & TVIS_EXPANDED) << "the old branch closed";
    // The two answer bits hold back each half of the step: the old branch b stays open and the new
    // branch a stays closed.
    reply = TVNRET_SKIPOLD | TVNRET_SKIPNEW;
    s.SelectItem(a, 0, 0);
    EXPECT_TRUE(s.GetItemState(b) & TVIS_EXPANDED) << "kept open by the owner";
    EXPECT_FALSE(s.GetItemState(a) & TVIS_EXPANDED) << "not opened by the owner's answer";
}

TEST_F(Items, OwnerMayEmptyTheTreeWhenSingleExpandClosesTheOldBranch)
{
    TreeListData s(TVS_SINGLEEXPAND | TVS_HASBUTTONS);
    TVINSERTSTRUCTW ins;
    ins.item.mask = TVIF_TEXT;
    const HTREEITEM a = s.InsertItem(ins), b = s.InsertItem(ins);
    ins.hParent = a;
    const HTREEITEM a1 = s.InsertItem(ins);
    ins.hParent = b;
    s.InsertItem(ins);
    s.Expand(a, TVE_EXPAND);
    // The caret sits on a child of a, so moving it to b makes a the old branch that has to close.
    s.SelectItem(a1, 0, 0);
    // an owner that rebuilds its whole list whenever a branch closes
    s.SetNotifyHook([&s](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_ITEMEXPANDEDW && nm.action == TVE_COLLAPSE)
            s.DeleteItem(TVI_ROOT);
        return 0;
    });
    // The owner empties the tree while this call is still closing a. The new item b is gone by the
    // time its own branch would be opened, so the call must check again after each notification.
    // Count, rows and caret all have to end at 0.
    s.SelectItem(b, 0, 0);
    EXPECT_EQ(s.GetCount(), 0u);
    EXPECT_EQ(s.GetRowCount(), 0);
    EXPECT_EQ(s.Caret(), 0u);
}
