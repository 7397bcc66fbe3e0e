// The tree-list widget on the offscreen platform: real Qt events in, notifications and pixels out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "WidgetFixture.h"

namespace {

// ---- mouse ---------------------------------------------------------------------------------

TEST_F(Widget, CheckBoxClickNotifiesToggleThenCaretThenClick)
{
    Make(kDialogStyle | TVS_CHECKBOXES);
    Columns({200, 100});
    HTREEITEM a = ctrl->InsertItem("alpha");
    HTREEITEM b = ctrl->InsertItem("beta");
    // Plain check boxes count from 1, with 1 for unchecked and 2 for checked. The bit form tried
    // in SpaceTogglesCheckBoxesPlainAndBit uses 0 and 1 instead.
    EXPECT_EQ(ctrl->GetItemCheckBox(a, 0, 0xF), 1) << "a new item is unchecked";
    RECT r;
    ctrl->GetItemRect(b, &r, 0);
    // The point lies 8 pixels past the indent, halfway down the row of b. The hit test below must
    // name the state icon first, so a shift in the layout fails there and not as a puzzling list
    // of notifications.
    const QPoint box(ctrl->GetIndent() + 8, (r.top + r.bottom) / 2);
    std::uint32_t flags = 0;
    ASSERT_EQ(ctrl->HitTest(box, &flags), b);
    ASSERT_EQ(flags, TVHT_ONITEMSTATEICON);
    // The log is emptied so that the exact comparison below sees only what this click sends.
    log.clear();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, box);
    // The order is part of the contract: the check state changes first, the caret moves next and
    // the click is reported last, so an owner handling NM_CLICK already finds the new check state
    // and the new caret.
    EXPECT_EQ(Codes(), (std::vector<int>{TLN_CHECKCHANGED, TVN_SELCHANGINGW, TVN_SELCHANGEDW, NM_CLICK}));
    EXPECT_TRUE(ctrl->GetCheck(b));
    EXPECT_EQ(ctrl->GetSelectedItem(), b);
    const NMTREEVIEWW& click = log.back();
    EXPECT_EQ(click.itemNew.hItem, b);
    EXPECT_EQ(click.itemNew.mask, 0x401Cu);
    EXPECT_EQ(click.ptDrag.x, box.x());
    EXPECT_EQ(click.idFrom, 125u);
    // Entry 1 is TVN_SELCHANGINGW in the list above, and it tells the owner that the mouse caused
    // the move.
    EXPECT_EQ(log[1].action, TVC_BYMOUSE);

    log.clear();
    // The caret stands on b from the first click, so this double click on a has to move it too.
    // Only the last code is fixed; those before it are left open.
    QTest::mouseDClick(vp(), Qt::LeftButton, {}, At(a, 0, TVHT_ONITEMLABEL));
    std::vector<int> codes = Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), NM_DBLCLK) << "the double click comes last";
    EXPECT_EQ(ctrl->GetSelectedItem(), a);
}

TEST_F(Widget, ExpandButtonFollowsTheOwnersAnswerToTheClick)
{
    Make(kDialogStyle);
    HTREEITEM p = ctrl->InsertItem("parent");
    ctrl->InsertItem("child", p);
    // The answer function plays the owner window: it sees each notification by reference, and what
    // it returns goes back to the control. Here 1 is returned for NM_CLICK alone.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == NM_CLICK ? 1 : 0; };
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Button(p));
    EXPECT_EQ(ctrl->GetItemState(p, TVIS_EXPANDED), 0u) << "the owner's 1 stops the toggle";
    answer = nullptr;
    log.clear();
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Button(p));
    EXPECT_EQ(ctrl->GetItemState(p, TVIS_EXPANDED), TVIS_EXPANDED);
    // On the expand button the click is reported before the branch opens, the reverse of the check
    // box, because the owner's answer to NM_CLICK decides whether the toggle happens at all.
    EXPECT_EQ(Codes(), (std::vector<int>{NM_CLICK, TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW}));
    EXPECT_EQ(ctrl->GetRowCount(), 2);
    // The branch is open now, so the next click asks to close it. TVN_ITEMEXPANDINGW is sent for
    // closing as well, and the comparison yields 1 for it, which refuses the change.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_ITEMEXPANDINGW; };
    QTest::mouseClick(vp(), Qt::LeftButton, {}, Button(p));
    EXPECT_EQ(ctrl->GetItemState(p, TVIS_EXPANDED), TVIS_EXPANDED) << "refused collapse";
}

TEST_F(Widget, ClicksSelectCellsAndMultipleItems)
{
    Make(kDialogStyle, 0x000F0000 | TLS_EX_MULTISELECT);
    Columns({150, 100, 100});
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(ctrl->InsertItem(QString("item %1").arg(i)));
        ctrl->SetItemText(items.back(), "x", 1);
    }
    // The hit flags of a sub-item carry the column number in the top byte, so 1u << 24 stands for
    // column 1, as 2u << 24 stands for column 2 in the tool tip test.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, At(items[1], 1, (1u << 24) | TLHT_ONCOLUMNLABEL));
    EXPECT_EQ(ctrl->GetSelectedItem(), items[1]);
    EXPECT_EQ(ctrl->GetSelectionColumn(), 1) << "cell selection";
    // The plain click left items[1] as the start of the range, so Shift on items[3] selects items
    // 1, 2 and 3.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ShiftModifier, At(items[3], 0, TVHT_ONITEMLABEL));
    EXPECT_EQ(ctrl->Data().SelectedCount(), 3u) << "a Shift range";
    // Focus and selection are separate with multiple selection: the item loses its selected state
    // and still becomes the focus item.
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::ControlModifier, At(items[2], 0, TVHT_ONITEMLABEL));
    EXPECT_EQ(ctrl->GetItemState(items[2], TVIS_SELECTED), 0u) << "Ctrl takes one out";
    EXPECT_EQ(ctrl->GetFocusItem(), items[2]);
    // Item 4 lies outside the earlier range, so a count of 1 means that the whole old selection
    // was dropped.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, At(items[4], 0, TVHT_ONITEMLABEL));
    EXPECT_EQ(ctrl->Data().SelectedCount(), 1u) << "a plain click selects one";
}

TEST_F(Widget, DragStartsBeyondTwoPixels)
{
    Make(kDialogStyle);
    HTREEITEM a = ctrl->InsertItem("alpha");
    ctrl->InsertItem("beta");
    const QPoint p = At(a, 0, TVHT_ONITEMLABEL, 10);
    struct Case {
        QPoint move;
        bool drag;
    };
    // The limit holds for each axis by itself. A move of (2,2) covers about 2.8 pixels and still
    // starts no drag, while (3,0) does. Negative moves count by their size.
    for (const Case& c : {Case{{2, 0}, false}, Case{{0, -2}, false}, Case{{2, 2}, false}, Case{{3, 0}, true},
                          Case{{0, 3}, true}, Case{{-3, 0}, true}}) {
        SCOPED_TRACE(testing::Message() << c.move.x() << "," << c.move.y());
        log.clear();
        QTest::mousePress(vp(), Qt::LeftButton, {}, p);
        // The move is built by hand because QTest::mouseMove has no argument for held buttons. A
        // move event names no button of its own, and Qt::LeftButton in the second place says that
        // the left one is still down.
        QMouseEvent move(QEvent::MouseMove, p + c.move, vp()->mapToGlobal(p + c.move), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(vp(), &move);
        // The release ends the press in both outcomes, so the next case starts with no button
        // held.
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, p + c.move);
        const bool dragged =
            std::any_of(log.begin(), log.end(), [](const NMTREEVIEWW& nm) { return nm.code == TVN_BEGINDRAGW; });
        EXPECT_EQ(dragged, c.drag);
    }
}

// ---- keys ----------------------------------------------------------------------------------

TEST_F(Widget, KeyTable)
{
    // The view is kept low so that the 20 rows do not fit, which the paging and Ctrl+End checks
    // need.
    Make(kDialogStyle, 0x000F0000, QSize(400, 120));
    Columns({150, 100, 100});
    std::vector<HTREEITEM> top;
    for (int i = 0; i < 20; ++i)
        top.push_back(ctrl->InsertItem(QString("row %1").arg(i)));
    // The parent stays collapsed, so the child takes no row and row numbers equal the indexes in
    // top, with 19 as the last.
    HTREEITEM kid = ctrl->InsertItem("kid", top[1]);
    const int whole = ctrl->GetVisibleCount();
    ASSERT_GE(whole, 3);
    struct Case {
        const char* name;
        HTREEITEM start;
        int startColumn;
        int key;
        Qt::KeyboardModifiers mods;
        int wantRow; // of the caret afterwards
        int wantColumn;
    };
    // A page is one row less than the rows that fit whole, so one row of context remains. With 5
    // whole rows, Page Down goes from row 0 to 4 and Page Up from row 10 to 6.
    const int page = whole - 1;
    const Case cases[] = {
        {"down", top[0], 0, Qt::Key_Down, {}, 1, 0},
        {"up at the top", top[0], 0, Qt::Key_Up, {}, 0, 0},
        {"end", top[0], 0, Qt::Key_End, {}, 19, 0},
        {"home", top[5], 0, Qt::Key_Home, {}, 0, 0},
        {"page down", top[0], 0, Qt::Key_PageDown, {}, page, 0},
        {"page up", top[10], 0, Qt::Key_PageUp, {}, 10 - page, 0},
        {"right moves the cell", top[2], 1, Qt::Key_Right, {}, 2, 2},
        {"right on the last column stays", top[2], 2, Qt::Key_Right, {}, 2, 2},
        {"left moves the cell", top[2], 2, Qt::Key_Left, {}, 2, 1},
        {"left in column 0 stays", top[2], 0, Qt::Key_Left, {}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own caret and column, so it does not inherit where the case before it
        // ended.
        ctrl->SelectItem(c.start, c.startColumn);
        QTest::keyClick(ctrl.get(), static_cast<Qt::Key>(c.key), c.mods);
        EXPECT_EQ(ctrl->GetRowOfItem(ctrl->GetSelectedItem()), c.wantRow);
        EXPECT_EQ(ctrl->GetSelectionColumn(), c.wantColumn);
    }
    // without cell selection Left and Right open and close branches
    ctrl->SetExtendedStyle(0x000B0000);
    // The keys below form one walk and depend on each other: open the branch, enter it, return to
    // the parent, close it, then stay.
    ctrl->SelectItem(top[1]);
    QTest::keyClick(ctrl.get(), Qt::Key_Right);
    // Row 2 is directly below top[1]. An item inside a collapsed branch has no row and gives -1,
    // as the check after the second Left shows.
    EXPECT_EQ(ctrl->GetRowOfItem(kid), 2) << "Right expands";
    QTest::keyClick(ctrl.get(), Qt::Key_Right);
    EXPECT_EQ(ctrl->GetSelectedItem(), kid) << "Right on an expanded item goes down";
    QTest::keyClick(ctrl.get(), Qt::Key_Left);
    EXPECT_EQ(ctrl->GetSelectedItem(), top[1]) << "Left goes to the parent";
    QTest::keyClick(ctrl.get(), Qt::Key_Left);
    EXPECT_EQ(ctrl->GetRowOfItem(kid), -1) << "Left collapses";
    QTest::keyClick(ctrl.get(), Qt::Key_Left);
    EXPECT_EQ(ctrl->GetSelectedItem(), top[1]) << "Left on a collapsed top-level item stays";

    // Ctrl+End scrolls without moving the caret; with Home/End selection it moves it
    ctrl->SelectItem(top[0]);
    QTest::keyClick(ctrl.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ctrl->GetSelectedItem(), top[0]);
    EXPECT_GT(ctrl->Data().TopRow(), 0);
    // The first argument holds the new bits and the second the mask of bits to change, so the
    // other extended styles stay as they are. A call with 0 and a mask clears those bits.
    ctrl->SetExtendedStyle(TLS_EX_HOMEENDSELECT, TLS_EX_HOMEENDSELECT);
    QTest::keyClick(ctrl.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ctrl->GetSelectedItem(), top[19]);

    // every key is reported after its handling
    log.clear();
    // Up moves the caret from row 19, so caret notifications are sent too. The key report still
    // has to be the last entry.
    QTest::keyClick(ctrl.get(), Qt::Key_Up);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().code, TVN_KEYDOWN);
    // The owner gets the Windows virtual key code, 0x26 for the Up key, and not the value of
    // Qt::Key_Up.
    EXPECT_EQ(log.back().wVKey, 0x26u);
}

TEST_F(Widget, SpaceTogglesCheckBoxesPlainAndBit)
{
    // Both kinds of box go through the same steps. Only the stored numbers differ: 1 and 2 for the
    // plain form, 0 and 1 for the bit form.
    for (std::uint32_t ex : {0x000F0000u, 0x000F0000u | TLS_EX_BITCHECKBOX}) {
        SCOPED_TRACE(ex);
        Make(kDialogStyle | TVS_CHECKBOXES, ex);
        HTREEITEM a = ctrl->InsertItem("alpha");
        const int unchecked = (ex & TLS_EX_BITCHECKBOX) ? 0 : 1;
        const int checked = (ex & TLS_EX_BITCHECKBOX) ? 1 : 2;
        EXPECT_EQ(ctrl->GetItemCheckBox(a), unchecked);
        ctrl->SelectItem(a);
        log.clear();
        QTest::keyClick(ctrl.get(), Qt::Key_Space);
        EXPECT_EQ(ctrl->GetItemCheckBox(a), checked);
        // The toggle is reported at the front because TVN_KEYDOWN follows only after the key has
        // been handled.
        EXPECT_EQ(Codes().front(), TLN_CHECKCHANGED);
        EXPECT_EQ(log.front().ptDrag.x, 0);
        QTest::keyClick(ctrl.get(), Qt::Key_Space);
        EXPECT_EQ(ctrl->GetItemCheckBox(a), unchecked);
    }
}

TEST_F(Widget, TypingSearchesOnTheInjectedClock)
{
    Make(kDialogStyle);
    // The order of the items matters: from no selection, "a" finds alpha, and the next match after
    // it is apple, with Speed in between to be skipped.
    for (const char* t : {"Motor", "alpha", "Speed", "apple", "about"})
        ctrl->InsertItem(t);
    QTest::keyClick(ctrl.get(), Qt::Key_A, {}, -1);
    EXPECT_EQ(ctrl->GetItemText(ctrl->GetSelectedItem()), "alpha");
    // The test moves the clock by hand, so the pause between two keys is exact and costs no
    // waiting. A gap of 100 keeps the search going.
    now += 100;
    QTest::keyClicks(ctrl.get(), "a");
    EXPECT_EQ(ctrl->GetItemText(ctrl->GetSelectedItem()), "apple") << "the same letter steps on";
    // A gap of 5000 ends the old search. The "a" then starts a new one, and the "b" 100 later
    // extends it to "ab", with which only about begins.
    now += 5000;
    QTest::keyClicks(ctrl.get(), "a");
    now += 100;
    QTest::keyClicks(ctrl.get(), "b");
    EXPECT_EQ(ctrl->GetItemText(ctrl->GetSelectedItem()), "about");
    // The pause makes "s" a search of its own, which would otherwise lead to Speed. That the caret
    // stays on about is therefore due to the style and not to a longer search text.
    now += 5000;
    ctrl->SetExtendedStyle(TLS_EX_NOSEARCH, TLS_EX_NOSEARCH);
    QTest::keyClicks(ctrl.get(), "s");
    EXPECT_EQ(ctrl->GetItemText(ctrl->GetSelectedItem()), "about") << "no search with the style";
}

TEST_F(Widget, OwnerAnswerToKeyDownSuppressesTheSearch)
{
    Make(kDialogStyle);
    ctrl->InsertItem("one");
    ctrl->InsertItem("two");
    // The comparison gives 1 for the key notification and 0 for the others. Without that 1, typing
    // "t" would select two; a result of 0 from GetSelectedItem means that no item is selected.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_KEYDOWN; };
    QTest::keyClicks(ctrl.get(), "t");
    EXPECT_EQ(ctrl->GetSelectedItem(), 0u);
}

// ---- scrolling -----------------------------------------------------------------------------

TEST_F(Widget, WheelScrollsTwoRowsAndNotWithCtrl)
{
    Make(kDialogStyle, 0x000F0000, QSize(300, 150));
    for (int i = 0; i < 50; ++i)
        ctrl->InsertItem(QString::number(i));
    // The event carries only an angle delta, with an empty pixel delta. 120 is one notch of an
    // ordinary wheel, and a negative value turns it towards the user, which scrolls down.
    auto wheel = [this](int delta, Qt::KeyboardModifiers mods) {
        QWheelEvent ev(QPointF(20, 40), vp()->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, delta), Qt::NoButton,
                       mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &ev);
    };
    // One notch moves two rows, and the scroll bar has to follow the data. The setValue call
    // further down checks the other direction, from bar to data.
    wheel(-120, {});
    EXPECT_EQ(ctrl->Data().TopRow(), 2);
    EXPECT_EQ(ctrl->verticalScrollBar()->value(), 2);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(ctrl->Data().TopRow(), 2);
    ctrl->verticalScrollBar()->setValue(10);
    EXPECT_EQ(ctrl->Data().TopRow(), 10) << "the scroll bar counts rows";
    // The range ends at the greatest top row and not at the last row, so the final page stays
    // filled.
    EXPECT_EQ(ctrl->verticalScrollBar()->maximum(), ctrl->Data().MaxTopRow());
    EXPECT_EQ(ctrl->ListGetTopIndex(), 10);
}

TEST_F(Widget, HeaderFollowsTheColumnsAndTheirWidths)
{
    Make(kDialogStyle);
    ctrl->InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    ctrl->InsertColumn(1, "Value", LVCFMT_CENTER, -1);
    QHeaderView* header = ctrl->GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    EXPECT_EQ(header->count(), 2);
    // ColumnEdge(1) is where column 1 begins, so the first header section has to end exactly at
    // the dividing line of the rows.
    EXPECT_EQ(header->sectionSize(0), ctrl->Data().ColumnEdge(1));
    EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), "Value");
    ctrl->SetColumnWidth(0, 150);
    // The first section is one pixel narrower than its column: a width of 150 shows as 149. Going
    // back, a section dragged to 99 is stored as a width of 100.
    EXPECT_EQ(header->sectionSize(0), 149);
    header->resizeSection(0, 99); // the user drags the divider
    EXPECT_EQ(ctrl->GetColumnWidth(0), 100);
    ctrl->DeleteColumn(1);
    ctrl->DeleteColumn(0);
    // The header exists only while there are columns. The pointer fetched earlier is not used past
    // the removal of the last one.
    EXPECT_EQ(ctrl->GetHeaderCtrl(), nullptr);
}

// ---- painting and tool tips ----------------------------------------------------------------

class Painted : public Widget {
protected:
    void SetUp() override
    {
        Make(kDialogStyle);
        // These are Windows colour values with blue in the high byte: 0xF2EEEE is red 0xEE, green
        // 0xEE, blue 0xF2. ColorRefToQColor swaps the order before a pixel is compared.
        ctrl->SetColor(TLC_ODDROW, 0xF2EEEE);
        ctrl->SetColor(TLC_EVENROW, 0xFFEBDC);
        Columns({150, 60, 150});
        // Column 2 gets a one-letter text, which leaves its right end blank for reading background
        // pixels. Column 1 stays unset except for the long text in row 1.
        for (int i = 0; i < 4; ++i) {
            rows.push_back(ctrl->InsertItem(QString("row %1").arg(i)));
            ctrl->SetItemText(rows.back(), "v", 2);
        }
        ctrl->SetItemText(rows[1], "a text far too long for its narrow column", 1);
        // The caret is put on a cell of row 2, and keyboard focus is then taken away, so the shots
        // show a selected row in a control without focus.
        ctrl->SelectItem(rows[2], 2);
        ctrl->clearFocus();
    }
    // Grabbing paints the viewport into a picture at once, so changes made just before are in it
    // without running the event loop.
    QImage Shot() { return vp()->grab().toImage(); }
    QColor PixelOfRow(const QImage& img, int row, int x)
    {
        RECT r;
        // The rectangle gives only the height of the row; the caller chooses x. One pixel below
        // the top edge stays clear of the grid line, which lies on the last pixel line of the row.
        ctrl->GetItemRect(rows[static_cast<size_t>(row)], &r, 0);
        return img.pixelColor(x, r.top + 1);
    }
    std::vector<HTREEITEM> rows;
};

TEST_F(Painted, RowColoursSelectionAndGrid)
{
    const QImage img = Shot();
    // empty space of column 2 at the right end of each row (text is short)
    const int x = ctrl->Data().ColumnEdge(3) - 10;
    EXPECT_EQ(PixelOfRow(img, 0, x), ColorRefToQColor(0xFFEBDC)) << "even row";
    EXPECT_EQ(PixelOfRow(img, 1, x), ColorRefToQColor(0xF2EEEE)) << "odd row";
    // With alternating colours on, the selected row has this fixed yellow instead of TLC_MARKROW,
    // although row 2 would otherwise be an even row.
    EXPECT_EQ(PixelOfRow(img, 2, x), QColor(255, 255, 0)) << "a selected row with full-row mark";
    RECT r;
    ctrl->GetItemRect(rows[0], &r, 0);
    // The bottom of a RECT is exclusive, so the last pixel line of the row, where the grid is
    // drawn, is at bottom - 1.
    EXPECT_EQ(img.pixelColor(x, r.bottom - 1), ColorRefToQColor(ctrl->GetColor(TLC_GRID))) << "grid";
    ctrl->SetExtendedStyle(0, TLS_EX_ALTERNATECOLOR);
    const QImage plain = Shot();
    EXPECT_EQ(PixelOfRow(plain, 2, x), ColorRefToQColor(ctrl->GetColor(TLC_MARKROW)))
        << "without alternating colours the mark colour";
}

TEST_F(Painted, CutTextEndsInDotsAndIsPaintedSo)
{
    const QString full = ctrl->GetItemText(rows[1], 1);
    // The text does not get the full width of the column: 6 pixels go to the margins, so a column
    // of 60 leaves 54. FittingColumnWidth is held to the same 6 pixels in the last test.
    const int room = ctrl->Data().ColumnEdge(2) - ctrl->Data().ColumnEdge(1) - 2 - 4;
    const QString cut = ctrl->CutText(full, room, false);
    EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
    EXPECT_LT(cut.size(), full.size());
    const QImage withLong = Shot();
    // The cut form now becomes the text itself. It fits, so it is drawn as it stands, and equal
    // pictures prove that the painter cuts exactly as CutText does.
    ctrl->SetItemText(rows[1], cut, 1);
    const QImage withCut = Shot();
    RECT r;
    ctrl->GetItemRect(rows[1], 1, &r, 0x80);
    const QRect cell(r.left, r.top, r.right - r.left, r.bottom - r.top);
    EXPECT_EQ(withLong.copy(cell), withCut.copy(cell)) << "the long text is painted as its cut form";
    // Two blank cells would also be equal, so this looks for one pixel that differs from the
    // background near the top right corner of the cell.
    bool inked = false;
    // QRect counts right() and bottom() as the last pixel inside. The loops therefore leave out
    // the last pixel column and the last two lines, so the grid line at the bottom cannot pass for
    // text.
    for (int xx = cell.left(); xx < cell.right() && !inked; ++xx)
        for (int yy = cell.top(); yy < cell.bottom() - 1 && !inked; ++yy)
            inked = withLong.pixelColor(xx, yy) != withLong.pixelColor(cell.right() - 2, cell.top() + 1);
    EXPECT_TRUE(inked) << "some text was drawn";
}

TEST_F(Painted, ToolTipShowsACutTextAndHidesOnItsTimer)
{
    const QPoint on = At(rows[1], 1, (1u << 24) | TLHT_ONCOLUMNLABEL, 5);
    QTest::mouseMove(vp(), on);
    ASSERT_TRUE(ctrl->ToolTipWindow()->isVisible());
    EXPECT_EQ(ctrl->ToolTipWindow()->text(), "a text far too long for its narrow column");
    EXPECT_EQ(ctrl->ToolTipItem(), rows[1]);
    // a text that fits shows no tip
    QTest::mouseMove(vp(), At(rows[0], 2, (2u << 24) | TLHT_ONCOLUMNLABEL, 2));
    EXPECT_FALSE(ctrl->ToolTipWindow()->isVisible());
    // The tip has to be up again before the leave event, or its later disappearance would prove
    // nothing.
    QTest::mouseMove(vp(), on);
    ASSERT_TRUE(ctrl->ToolTipWindow()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ctrl.get(), &leave);
    EXPECT_TRUE(ctrl->ToolTipWindow()->isVisible()) << "stays until the timer looks again";
    // The timer's work is called directly, so the test does not wait for real time.
    ctrl->ToolTipTimerTick();
    EXPECT_FALSE(ctrl->ToolTipWindow()->isVisible());
}

TEST_F(Painted, OwnerSuppliedTipWaitsForItsDelay)
{
    ctrl->SetExtendedStyle(TLS_EX_TOOLTIPNOTIFY, TLS_EX_TOOLTIPNOTIFY);
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code != TLN_ITEMTOOLTIP)
            return 0;
        nm.itemNew.pszText = "from the owner";
        // The text alone would not delay the tip. The extra mask bit marks lParam as holding a
        // delay, and the 1200 given here runs out on the third timer tick.
        nm.itemNew.mask |= 0x40000000u;
        nm.itemNew.lParam = 1200;
        return 1;
    };
    const QPoint on = At(rows[0], 0, TVHT_ONITEMLABEL, 5);
    QTest::mouseMove(vp(), on);
    EXPECT_FALSE(ctrl->ToolTipWindow()->isVisible());
    // The ticks are counted by hand. Unlike the tip for a cut text, this one must not appear with
    // the mouse move itself.
    ctrl->ToolTipTimerTick();
    ctrl->ToolTipTimerTick();
    EXPECT_FALSE(ctrl->ToolTipWindow()->isVisible()) << "two of three ticks";
    ctrl->ToolTipTimerTick();
    EXPECT_TRUE(ctrl->ToolTipWindow()->isVisible());
    EXPECT_EQ(ctrl->ToolTipWindow()->text(), "from the owner");
}

// ---- row members -----------------------------------------------------------------------------

TEST_F(Widget, RowMembersAndFind)
{
    Make(kDialogStyle | TVS_CHECKBOXES);
    Columns({100, 100});
    HTREEITEM p = ctrl->InsertItem("drives");
    HTREEITEM k = ctrl->InsertItem("child", p);
    ctrl->SetItemText(k, "MoToR", 1);
    // The search starts at p and reaches its child although the branch is collapsed. The last
    // argument makes it ignore case, so "motor" finds "MoToR"; without it the result is 0, for no
    // item.
    EXPECT_EQ(ctrl->FindItem(p, QString("motor"), 1, true), k);
    EXPECT_EQ(ctrl->FindItem(p, QString("motor"), 1, false), 0u);
    EXPECT_EQ(ctrl->ListDeleteItem(5), 0) << "a row beyond the last does nothing";
    // Row 0 is p. The background is set for column 1 and the text colour is passed as CLR_NONE,
    // which reads back as not set.
    EXPECT_EQ(ctrl->ListSetColor(0, 1, 0xF2EEEE, CLR_NONE), 1);
    EXPECT_EQ(ctrl->GetItemBkColor(p, 1), 0xF2EEEEu);
    EXPECT_EQ(ctrl->GetItemTextColor(p, 1), CLR_NONE);
    // GetRowCount counts only rows that can be seen, while GetCount counts all items. Deleting row
    // 0 must take the hidden child along, or the count below would not reach 0.
    while (ctrl->GetRowCount() > 0)
        ctrl->ListDeleteItem(0);
    EXPECT_EQ(ctrl->GetCount(), 0u);
}

TEST(HiddenView, ColumnsMadeBeforeTheViewShowsFitItsWidth)
{
    // A view builds its list in its first update, before it is shown: Qt holds the sizes of hidden
    // widgets back until they show, but the weighted columns must share the width they will have.
    struct Case {
        const char* name;
        bool create; // through Create, else the constructor and a geometry of its own
    };
    for (const Case& c : {Case{"created", true}, Case{"constructed", false}}) {
        SCOPED_TRACE(c.name);
        QWidget view;
        view.resize(500, 300);
        // The list is not deleted here: once it is a child of the view, Qt destroys it with its
        // parent at the end of each pass.
        CTreeListCtrl* list = c.create ? new CTreeListCtrl : new CTreeListCtrl(&view, 0x50801007, 123);
        if (c.create) {
            ASSERT_TRUE(list->Create(0x50801007, QRect(0, 0, 500, 300), &view, 123));
        } else {
            list->setGeometry(0, 0, 500, 300);
        }
        list->SetExtendedStyle(0x000F0000);
        list->InsertColumn(0, "Name", LVCFMT_LEFT, 260);
        // The first column keeps its fixed 260 pixels, and the two made with -1 divide what
        // remains.
        list->InsertColumn(1, "A", LVCFMT_LEFT, -1, 0x8000);
        list->InsertColumn(2, "B", LVCFMT_LEFT, -1, 0x8000);
        view.show();
        // The sizes held back by Qt take effect once the view shows, so the comparisons wait for
        // the window to be exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const TreeListData& d = list->Data();
        EXPECT_EQ(d.ClientWidth(), list->viewport()->width());
        EXPECT_EQ(d.ColumnEdge(3), d.ClientWidth()) << "the columns end at the right edge";
        // An odd remainder cannot be halved: 239 pixels would give 119 and 120, so a difference of
        // one is allowed.
        EXPECT_NEAR(d.GetColumnWidth(1), d.GetColumnWidth(2), 1) << "equal weights, equal shares";
    }
}

TEST_F(Widget, ShortInsertFormsAndRowRectangle)
{
    Make(kDialogStyle);
    Columns({100, 100});
    struct Case {
        const char* name;
        std::function<HTREEITEM(HTREEITEM parent)> insert;
        QString text;
        int image, selectedImage;
        LPARAM lParam;
    };
    // The forms are told apart only by the number and types of their arguments, which is why the
    // value is cast to LPARAM. A form without a value leaves 0, and one without images leaves
    // image 0 for both states.
    const Case cases[] = {
        {"text, parent, after, value", [&](HTREEITEM p) { return ctrl->InsertItem("t1", p, TVI_LAST, LPARAM(11)); },
         "t1", 0, 0, 11},
        {"one image for both", [&](HTREEITEM p) { return ctrl->InsertItem("t2", 4, p, TVI_LAST); }, "t2", 4, 4, 0},
        {"one image and value", [&](HTREEITEM p) { return ctrl->InsertItem("t3", 5, p, TVI_LAST, LPARAM(13)); }, "t3",
         5, 5, 13},
        {"two images and value", [&](HTREEITEM p) { return ctrl->InsertItem("t4", 6, 7, p, TVI_LAST, LPARAM(14)); },
         "t4", 6, 7, 14},
    };
    const HTREEITEM parent = ctrl->InsertItem("parent");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HTREEITEM h = c.insert(parent);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(ctrl->GetParentItem(h), parent);
        EXPECT_EQ(ctrl->GetItemText(h), c.text);
        // No case expects -9, so an output left unwritten shows up as a failure.
        int selected = -9;
        EXPECT_EQ(ctrl->GetItemImageEx(h, &selected, 0), c.image);
        EXPECT_EQ(selected, c.selectedImage);
        EXPECT_EQ(ctrl->GetItemData(h), c.lParam);
    }
    // the sorted forms take the owner's order in place of "after"
    const TreeListInsertCompare byText = [](HTREEITEM, const QString& itemText, const QString& newText, LPARAM,
                                            LPARAM) { return QString::compare(newText, itemText); };
    // The order function compares the new text with that of an existing item, and a negative
    // result puts the new one in front. "k" is above "c" and below "m", so it lands between them.
    const HTREEITEM sorted = ctrl->InsertItem("s");
    for (const char* t : {"m", "c", "x"})
        ASSERT_NE(ctrl->InsertItem(t, sorted, byText), 0u);
    ASSERT_NE(ctrl->InsertItem("k", 2, sorted, byText, LPARAM(3)), 0u);
    ASSERT_NE(ctrl->InsertItem(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, 9, byText, sorted), 0u);
    QStringList order;
    for (HTREEITEM h = ctrl->GetChildItem(sorted); h; h = ctrl->GetNextSiblingItem(h))
        order << ctrl->GetItemText(h);
    EXPECT_EQ(order, (QStringList{"a", "c", "k", "m", "x"}));

    RECT byRow, byItem;
    // The four children of the first parent are hidden in its collapsed branch, so row 1 is the
    // item "s". The rectangle has to be the same whether asked by row or by item.
    ASSERT_EQ(ctrl->ListGetItemRect(1, &byRow, 0), 1);
    ASSERT_EQ(ctrl->GetItemRect(ctrl->GetItemOfRow(1), &byItem, 0), 1);
    EXPECT_EQ(byRow, byItem);
}

} // namespace

namespace {

TEST_F(Widget, ClassicButtonsOnceAButtonColourIsSet)
{
    Make(kDialogStyle);
    HTREEITEM p = ctrl->InsertItem("parent");
    ctrl->InsertItem("child", p);
    const QPoint centre = Button(p);
    // The classic button has its left frame 4 pixels from its centre. The centre itself belongs to
    // the sign in both states.
    const QPoint frame(centre.x() - 4, centre.y());
    ctrl->SetColor(TLC_BUTTONFRAME, RGB(255, 0, 0));
    ctrl->SetColor(TLC_LINE, RGB(0, 0, 255));
    QImage img = vp()->grab().toImage();
    EXPECT_EQ(img.pixelColor(frame), QColor(255, 0, 0)) << "the frame in colour 6";
    EXPECT_EQ(img.pixelColor(centre), QColor(0, 0, 255)) << "the sign in colour 5";
    // Two pixels above the centre lies the upright stroke, which only the plus has, so this one
    // pixel tells plus from minus.
    EXPECT_EQ(img.pixelColor(centre + QPoint(0, -2)), QColor(0, 0, 255)) << "a plus while collapsed";
    ctrl->Expand(p, TVE_EXPAND);
    img = vp()->grab().toImage();
    EXPECT_NE(img.pixelColor(centre + QPoint(0, -2)), QColor(0, 0, 255)) << "a minus when open";
    // Both colours are put back to CLR_NONE before the last shot, and the red frame must then be
    // gone.
    ctrl->SetColor(TLC_BUTTONFRAME, CLR_NONE);
    ctrl->SetColor(TLC_LINE, CLR_NONE);
    img = vp()->grab().toImage();
    EXPECT_NE(img.pixelColor(frame), QColor(255, 0, 0)) << "themed again";
}

TEST_F(Widget, FontChangesTheAutomaticItemHeightOnly)
{
    Make(kDialogStyle);
    ctrl->InsertItem("a");
    const int before = ctrl->GetItemHeight();
    QFont big = ctrl->font();
    // A size in pixels does not depend on the screen resolution, so the growth checked below holds
    // on any machine.
    big.setPixelSize(40);
    ctrl->setFont(big);
    EXPECT_GT(ctrl->GetItemHeight(), before + 20);
    // From here on the height is set by hand. It stays at 20 even under a font of 60 pixels, which
    // would not fit into the row.
    ctrl->SetItemHeight(20);
    QFont bigger = big;
    bigger.setPixelSize(60);
    ctrl->setFont(bigger);
    EXPECT_EQ(ctrl->GetItemHeight(), 20) << "a fixed height stays";
}

TEST_F(Widget, DragImageOfACellNeverSet)
{
    Make(kDialogStyle);
    Columns({100, 100});
    HTREEITEM a = ctrl->InsertItem("alpha");
    auto img = ctrl->CreateDragImage(a, 1);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->GetImageCount(), 1);
    // The cell in column 1 was never given a text, and its drag image is as wide as four question
    // marks instead of being empty or missing.
    EXPECT_EQ(img->Width(), QFontMetrics(ctrl->font()).horizontalAdvance("????"));
    EXPECT_EQ(ctrl->CreateDragImage(999, 0), nullptr);
}

TEST_F(Widget, EnterStaysInTheControlAndEscapeGoesToTheDialog)
{
    Make(kDialogStyle);
    ctrl->InsertItem("a");
    // A key event that a Qt widget ignores travels on to its parent. Accepting Enter keeps it from
    // the dialog, while Escape has to come back unaccepted so the dialog can act on it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(ctrl.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(ctrl.get(), &esc);
    EXPECT_FALSE(esc.isAccepted());
}

TEST_F(Widget, DisabledControlIgnoresKeysAndClicks)
{
    Make(kDialogStyle);
    HTREEITEM a = ctrl->InsertItem("a");
    ctrl->InsertItem("b");
    // The point is worked out while the control is still enabled and used for both clicks. The
    // second one selects a, so the first was ignored because of the style and not because it
    // missed.
    const QPoint at = At(a, 0, TVHT_ONITEMLABEL);
    ctrl->SetStyle(ctrl->GetStyle() | WS_DISABLED);
    EXPECT_FALSE(ctrl->isEnabled());
    QMouseEvent press(QEvent::MouseButtonPress, at, vp()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(vp(), &press);
    EXPECT_EQ(ctrl->GetSelectedItem(), 0u);
    ctrl->SetStyle(ctrl->GetStyle() & ~WS_DISABLED);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, at);
    EXPECT_EQ(ctrl->GetSelectedItem(), a);
}

} // namespace

namespace {

TEST_F(Widget, ImagesAndCallbackImagesArePainted)
{
    Make(kDialogStyle);
    // The list lives on the stack of this test, while the control belongs to the fixture and
    // outlives it. The last line therefore takes the list away from the control before it is
    // destroyed.
    CImageList list(16, 16);
    for (QColor c : {QColor(255, 0, 0), QColor(0, 200, 0)}) {
        QPixmap pm(16, 16);
        pm.fill(c);
        list.Add(pm);
    }
    ctrl->SetImageList(&list, 0);
    HTREEITEM fixed = ctrl->InsertItem("fixed", 0, 0);
    TVINSERTSTRUCTW ins;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = "asked";
    ins.item.iImage = I_IMAGECALLBACK;
    ins.item.iSelectedImage = I_IMAGECALLBACK;
    HTREEITEM asked = ctrl->InsertItem(ins);
    // The image number is returned through the notification itself, which the function gets by
    // reference. It is filled in only when the mask asks for an image.
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_GETDISPINFOW && (nm.itemNew.mask & TVIF_IMAGE))
            nm.itemNew.iImage = 1;
        return 0;
    };
    std::uint32_t flags = 0;
    RECT r;
    ctrl->GetItemRect(fixed, &r, 0);
    // the image follows the indent (lines at the root) and the grid pixel
    const QPoint image(ctrl->GetIndent() + 1 + 8, (r.top + r.bottom) / 2);
    // The point is the middle of the 16-pixel image. The hit test confirms that before any pixel
    // is compared.
    ASSERT_EQ(ctrl->HitTest(image, &flags), fixed);
    EXPECT_EQ(flags, TVHT_ONITEMICON);
    const QImage img = vp()->grab().toImage();
    EXPECT_EQ(img.pixelColor(image), QColor(255, 0, 0));
    RECT r2;
    ctrl->GetItemRect(asked, &r2, 0);
    // The same x in the second row shows green, picture 1 of the list, so the number came from the
    // answer function and not from a default of 0.
    EXPECT_EQ(img.pixelColor(image.x(), (r2.top + r2.bottom) / 2), QColor(0, 200, 0)) << "asked from the owner";
    ctrl->SetImageList(nullptr, 0);
}

} // namespace

namespace {

TEST(Converter, ResultListAsTheConverterBuildsIt)
{
    // The converter's result dialog: create, style, columns by description, rows of cells with
    // their own background colours.
    EXPECT_EQ(RegisterTreeListClass(), 1);
    // The dialog is declared before the list, so the list is destroyed first and leaves its
    // parent. In the other order the dialog would try to delete an object on the stack.
    QWidget dialog;
    dialog.resize(500, 300);
    CTreeListCtrl list;
    ASSERT_TRUE(list.Create(0x50801007, QRect(10, 10, 480, 280), &dialog, 125));
    EXPECT_EQ(list.GetDlgCtrlID(), 125);
    EXPECT_EQ(list.parentWidget(), &dialog);
    EXPECT_EQ(list.geometry(), QRect(10, 10, 480, 280));
    EXPECT_EQ(list.GetStyle(), 0x50801007u);
    // A mask of 0 replaces the whole extended style instead of single bits.
    EXPECT_EQ(list.SetExtendedStyle(0x000F0000, 0), 0x000F0000u);
    EXPECT_EQ(list.SetUserDataSize(256), 256);
    LVCOLUMNW col;
    col.mask = 0x80000007;
    col.fmt = LVCFMT_CENTER;
    col.cx = 80;
    col.pszText = "No.";
    EXPECT_EQ(list.InsertColumn(0, col), 0);
    // With this mask cx is a weight and no longer a width, so the 1 arrives as weight 1 below. The
    // same structure serves for the third column, with only the text changed.
    col.mask = 0x8000000D;
    col.fmt = 0;
    col.cx = 1;
    col.pszText = "Sheet";
    EXPECT_EQ(list.InsertColumn(1, col), 1);
    col.pszText = "Result";
    EXPECT_EQ(list.InsertColumn(2, col), 2);
    EXPECT_EQ(list.Data().Column(0)->align, 1);
    EXPECT_EQ(list.Data().Column(1)->weight, 1);
    for (int i = 0; i < 3; ++i) {
        TVINSERTSTRUCTW ins;
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        const HTREEITEM h = list.InsertItem(ins);
        // Handles count up from 1 in the order of insertion, which leaves 0 free to mean no item.
        ASSERT_EQ(h, HTREEITEM(i + 1));
        TVITEMW set;
        set.mask = TVIF_TEXT | TLIF_SUBITEM;
        set.hItem = h;
        // With TLIF_SUBITEM in the mask, cChildren holds the column number. There are columns 0 to
        // 2, so the 3 tried further down is refused.
        set.cChildren = 2;
        set.pszText = i == 1 ? "failed" : "ok";
        EXPECT_EQ(list.SetItem(set), 1);
        if (i == 1) {
            // The call returns the colour that was set before: CLR_NONE the first time, the first
            // colour the second time.
            EXPECT_EQ(list.SetItemBkColor(h, 2, RGB(255, 200, 200)), CLR_NONE);
            EXPECT_EQ(list.SetItemBkColor(h, 2, RGB(255, 0, 0)), RGB(255, 200, 200));
        }
    }
    EXPECT_EQ(list.SetItemBkColor(99, 2, 0), CLR_NONE) << "no such item";
    TVITEMW bad;
    bad.mask = TVIF_TEXT | TLIF_SUBITEM;
    bad.hItem = 1;
    bad.cChildren = 3;
    EXPECT_EQ(list.SetItem(bad), 0) << "no such column";
    // Handle 2 is the row made with i == 1, the one that got "failed". The refused calls above
    // must not have disturbed it.
    EXPECT_EQ(list.GetItemText(2, 2), "failed");
}

} // namespace

namespace {

// The region of every paint the viewport gets.
class PaintLog : public QObject {
public:
    // The widget is watched but not owned. It has to outlive this object, because the destructor
    // takes the filter off it again.
    explicit PaintLog(QWidget* w) : w_(w) { w_->installEventFilter(this); }
    ~PaintLog() override { w_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The filter sees the event before the widget does and adds up the regions, so several
        // small paints count together.
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        // Returning false passes every event on, so the widget still paints itself.
        return false;
    }
    QRegion painted;

private:
    QWidget* w_;
};

} // namespace

// A new text in a sub-item repaints that cell alone; a row out of sight repaints nothing; a
// change of picture or state still repaints the view.
TEST_F(Widget, ANewCellTextRepaintsThatCellOnly)
{
    Make(kDialogStyle, 0x000F0000, QSize(400, 120));
    Columns({100, 100, 100});
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back(ctrl->InsertItem(QString("row %1").arg(i)));
    // The paints left over from filling the list are worked off before the logging starts, or they
    // would be counted as caused by the new text.
    QApplication::processEvents();
    // This local log hides the fixture's notification log of the same name for the rest of the
    // test.
    PaintLog log(ctrl->viewport());

    ASSERT_EQ(ctrl->SetItemText(rows[1], "new", 1), 1);
    // A repaint is only requested by the change and carried out by the event loop, so the region
    // may be read only after this call.
    QApplication::processEvents();
    RECT r;
    ASSERT_EQ(ctrl->GetItemRect(rows[1], 1, &r, 0x80), 1);
    // RECT leaves out its right and bottom edge, while a QRect made from two points includes both,
    // hence the two subtractions.
    EXPECT_EQ(log.painted.boundingRect(), QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    EXPECT_EQ(ctrl->GetItemText(rows[1], 1), "new");

    log.painted = QRegion();
    // Row 19 is far below the 120 pixels of the view, so its new text needs no paint at all.
    ASSERT_EQ(ctrl->SetItemText(rows[19], "far", 2), 1);
    QApplication::processEvents();
    EXPECT_TRUE(log.painted.isEmpty());

    log.painted = QRegion();
    ctrl->SetItemImageEx(rows[1], 2, 1);
    QApplication::processEvents();
    // The whole list below the header.
    EXPECT_EQ(log.painted.boundingRect().bottomRight(), ctrl->viewport()->rect().bottomRight());
    EXPECT_EQ(log.painted.boundingRect().left(), 0);
    // Row 1 is the second one, so one item height above its top is the top of row 0. The painted
    // area has to reach at least that far up.
    EXPECT_LE(log.painted.boundingRect().top(), r.top - ctrl->GetItemHeight());
}

// Columns that share the width in proportion to what their texts need: a long text, a collapsed
// item's and the tree column's indent count; none of them is cut once the control is sized.
TEST_F(Widget, WeightedColumnsShareTheWidthByWhatTheirTextsNeed)
{
    // The control starts only 10 pixels wide, so the shares cannot come from its first size and
    // have to be worked out when it is resized.
    Make(kDialogStyle, 0x000F0000, QSize(10, 300));
    ctrl->InsertColumn(0, QStringLiteral("No."), LVCFMT_LEFT, 60);
    ctrl->InsertColumn(1, QStringLiteral("Name"));
    ctrl->InsertColumn(2, QStringLiteral("Address"));
    ctrl->InsertColumn(3, QStringLiteral("State"));
    const HTREEITEM group = ctrl->InsertItem(QStringLiteral("1"), TVI_ROOT, TVI_LAST);
    ctrl->SetItemText(group, QStringLiteral("Pump"), 1);
    ctrl->SetItemText(group, QStringLiteral("Modbus-TCP-127.0.0.3-1"), 2);
    ctrl->SetItemText(group, QStringLiteral("On"), 3);
    const HTREEITEM child = ctrl->InsertItem(QStringLiteral("2"), group, TVI_LAST);
    ctrl->SetItemText(child, QStringLiteral("A name that is rather long"), 1);
    // The child with the longest name is hidden from here on, yet its text still has to count
    // towards the width of column 1.
    ctrl->Expand(group, TVE_COLLAPSE);
    // The texts are all in place before this call. The resizes below do not repeat it, so what it
    // sets up has to hold at every width.
    ctrl->ShareWidthByTexts();
    const QFontMetrics fm(ctrl->font());
    // The 6 pixels are the margins that the painter keeps free of text. The comparison is not
    // exact because column 1 may need room for more than this one text.
    EXPECT_GE(ctrl->FittingColumnWidth(1), fm.horizontalAdvance(QStringLiteral("A name that is rather long")) + 6);
    EXPECT_GE(ctrl->FittingColumnWidth(2), fm.horizontalAdvance(QStringLiteral("Modbus-TCP-127.0.0.3-1")) + 6);
    // The widths go up and then down below the first one. At 380 the fixed 60 of column 0 leaves
    // about 320 for the three others, and still none may be cut.
    for (int width : {500, 700, 380}) {
        ctrl->resize(width, 300);
        QCoreApplication::processEvents();
        for (int c = 1; c < 4; ++c)
            EXPECT_GE(ctrl->GetColumnWidth(c), ctrl->FittingColumnWidth(c)) << width << " column " << c;
        // The address is much longer than "On" or "State", so equal shares would fail here even
        // where all texts fit.
        EXPECT_GT(ctrl->GetColumnWidth(2), ctrl->GetColumnWidth(3)) << width;
    }
}
