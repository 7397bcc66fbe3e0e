// In-place editing of the tree-list widget on the offscreen platform.
#include "WidgetFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

namespace {

// Every test that opens an editor needs TVS_EDITLABELS: StartRequestAsksTheOwner takes it away
// again and then gets 0 from StartEdit and null from EditLabel.
constexpr std::uint32_t kEditStyle = kDialogStyle | TVS_EDITLABELS;

// Works on eight rows whose column 1 holds "v0" to "v7", while column 2 has no text until a test
// sets it. A test steers the owner's replies through `answer` and reads the notifications back
// from `log`. Most tests clear the log just before the step they check, so that the counts cover
// this step alone.
class Edit : public Widget {
protected:
    void SetUp() override
    {
        Make(kEditStyle);
        Columns({150, 120, 120});
        for (int i = 0; i < 8; ++i) {
            rows.push_back(ctrl->InsertItem(QString("row %1").arg(i)));
            ctrl->SetItemText(rows.back(), QString("v%1").arg(i), 1);
        }
    }

    // Returns copies in the order they were logged, so a result stays usable after a later
    // log.clear().
    std::vector<NMTREEVIEWW> Of(int code) const
    {
        std::vector<NMTREEVIEWW> out;
        for (const auto& nm : log)
            if (nm.code == code)
                out.push_back(nm);
        return out;
    }

    // Picks the point to click from a hit-test code. For column 0 that is the item label. For the
    // others the column number goes into the top byte, so column 1 gives 0x01000000 |
    // TLHT_ONCOLUMNLABEL. The point is worked out once, before the first click, and both clicks
    // land on it.
    void DoubleClick(HTREEITEM item, int column)
    {
        const std::uint32_t flags =
            column ? ((static_cast<std::uint32_t>(column) << 24) | TLHT_ONCOLUMNLABEL) : TVHT_ONITEMLABEL;
        // as a real mouse does it: a click, then the double click
        const QPoint at = At(item, column, flags);
        // This leading click matters to ParameterEditorArmsOnClickAndTheOwnersTextWins, where the
        // owner sets up the column on NM_CLICK and the double click then finds it ready.
        QTest::mouseClick(vp(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(vp(), Qt::LeftButton, {}, at);
    }

    void Key(QWidget* to, Qt::Key key) { QTest::keyClick(to, key); }

    std::vector<HTREEITEM> rows;
};

TEST_F(Edit, DropDownListOpensOnTheCellsEntryAndStoresTheChoice)
{
    const QStringList options{"off", "v2", "on"};
    // The mode sits above the low byte and the flags within it: 0x286 is mode 2 with flags 0x86.
    // Mode 2 gives a list whose field cannot be typed in.
    ctrl->SetColumnAutoEdit(1, 0x286, options, 3);
    DoubleClick(rows[2], 1);
    auto* combo = qobject_cast<QComboBox*>(ctrl->GetEditControl());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable()) << "a drop-down list";
    EXPECT_EQ(combo->currentText(), "v2") << "the cell's text is the selected entry";
    EXPECT_EQ(combo->count(), 3);
    combo->hidePopup();
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits the signal itself to stand for the user's pick of "on".
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    log.clear();
    Key(combo, Qt::Key_Return);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    EXPECT_EQ(ctrl->GetItemText(rows[2], 1), "on");
    auto ends = Of(TVN_ENDLABELEDITW);
    ASSERT_EQ(ends.size(), 1u);
    // Two separate facts travel in the mask: that the text differs from the cell's, and that Enter
    // ended the edit. Other tests see one without the other.
    EXPECT_EQ(ends[0].itemNew.mask & (TLIF_TEXTCHANGED | TLIF_ENTERKEY), TLIF_TEXTCHANGED | TLIF_ENTERKEY);
    // In these notifications cChildren carries the column number, not a count of children.
    EXPECT_EQ(ends[0].itemNew.cChildren, 1);
    EXPECT_EQ(ends[0].itemNew.hItem, rows[2]);
}

TEST_F(Edit, EveryAutoEditModeOnEnter)
{
    // One row per mode, all run against the same cell (rows[3], column 2). An editorKind of -1
    // means that Enter changes the cell directly and leaves no editor open.
    struct Case {
        const char* name;
        std::uint32_t value;
        QStringList list;
        QString before;
        QString after;    // the cell's text after Enter (no editor modes)
        int editorKind;   // -1 none, 0 edit box, 1 list, 2 editable combo
        int notification; // sent by the editor-less modes, 0 none
    };
    // The third hex digit is the mode, 1 to 7. Mode 4 steps through the list: "c" is the last of
    // a, b, c and wraps to "a", "x" is not in the list and so starts at "a", and an empty list
    // leaves "x" alone and sends nothing. Modes 5 and 7 open an edit box on Enter instead of
    // stepping or toggling.
    const Case cases[] = {
        {"edit", 0x100, {}, "x", "x", 0, 0},
        {"combo", 0x200, {"a", "b"}, "b", "b", 1, 0},
        {"drop-down", 0x300, {"a", "b"}, "q", "q", 2, 0},
        {"step from the last", 0x400, {"a", "b", "c"}, "c", "a", -1, TLN_AUTOTEXTCHANGED},
        {"step from outside the list", 0x400, {"a", "b", "c"}, "x", "a", -1, TLN_AUTOTEXTCHANGED},
        {"step with an empty list", 0x400, {}, "x", "x", -1, 0},
        {"step-edit opens an edit box", 0x500, {"a", "b"}, "a", "a", 0, 0},
        {"check toggles", 0x600, {}, "c", "c", -1, TLN_CHECKCHANGED},
        {"check-edit opens an edit box", 0x700, {}, "c", "c", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left its editor open. It has to go before the column gets a
        // new mode and the cell a new text.
        ctrl->EndEditLabelNow(true);
        ctrl->SetColumnAutoEdit(2, c.value, c.list, static_cast<int>(c.list.size()));
        ctrl->SetItemText(rows[3], c.before, 2);
        // Enter acts on the selected cell, so the column is selected along with the item;
        // selecting the row alone would not aim the key at column 2.
        ctrl->SelectItem(rows[3], 2);
        ctrl->setFocus();
        log.clear();
        Key(ctrl.get(), Qt::Key_Return);
        QWidget* editor = ctrl->GetEditControl();
        if (c.editorKind < 0) {
            EXPECT_EQ(editor, nullptr);
        } else {
            ASSERT_NE(editor, nullptr);
            auto* combo = qobject_cast<QComboBox*>(editor);
            EXPECT_EQ(c.editorKind == 0, qobject_cast<QLineEdit*>(editor) != nullptr);
            if (combo) {
                EXPECT_EQ(combo->isEditable(), c.editorKind == 2);
                if (c.editorKind == 2) {
                    // This holds for a list set on the column. A combo that the owner asks for
                    // shows no entry in the same situation, as the OwnerCombo tests check.
                    EXPECT_EQ(combo->currentIndex(), 0) << "no equal entry: the editable combo takes the first";
                }
            }
        }
        EXPECT_EQ(ctrl->GetItemText(rows[3], 2), c.after);
        EXPECT_EQ(Of(c.notification ? c.notification : 1).size(), c.notification ? 1u : 0u);
        if (c.notification == TLN_CHECKCHANGED) {
            // 2 is the ticked state and 1 the unticked one, following the tree view's state
            // images. The cell's text "c" is not touched by the toggle.
            EXPECT_EQ(ctrl->GetItemCheckBox(rows[3], 2), 2);
            EXPECT_EQ(Of(TLN_CHECKCHANGED)[0].action, 13u);
        }
    }
    // The refusal shows in the return value: 0 here, where an accepted setting returns 1.
    EXPECT_EQ(ctrl->SetColumnAutoEdit(0, 0x600), 0) << "no check mode in column 0";
}

TEST_F(Edit, TypedCharactersOpenTheEditBoxWithThemAndSpaceOpensNothing)
{
    // Mode 1 with flags 0x04 is an edit box opened from the keyboard; a double click on such a
    // column goes to the owner instead.
    ctrl->SetColumnAutoEdit(1, 0x104);
    ctrl->SelectItem(rows[1], 1);
    ctrl->setFocus();
    // The space is sent while the column is ready to edit, so the missing editor is due to the
    // character itself. The "k" that follows opens one under the same conditions.
    QTest::keyClicks(ctrl.get(), " ");
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    QTest::keyClicks(ctrl.get(), "k");
    auto* edit = qobject_cast<QLineEdit*>(ctrl->GetEditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "k");
    // The opening character must not be left selected: "W" then goes behind it and gives "kW",
    // where a selected "k" would have been replaced.
    QTest::keyClicks(edit, "W");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(ctrl->GetItemText(rows[1], 1), "kW");
}

TEST_F(Edit, EscapeCancelsAndTheCellKeepsItsText)
{
    ctrl->SetColumnAutoEdit(1, 0x186);
    DoubleClick(rows[4], 1);
    auto* edit = qobject_cast<QLineEdit*>(ctrl->GetEditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "v4");
    QTest::keyClicks(edit, "zzz");
    log.clear();
    Key(edit, Qt::Key_Escape);
    auto ends = Of(TVN_ENDLABELEDITW);
    ASSERT_EQ(ends.size(), 1u);
    // A cancelled edit still sends its one end notification, but with no text and a length of 0.
    // An owner has to look at TLIF_CANCELED to tell it from a cell that was emptied, and cannot
    // read the dropped "zzz".
    EXPECT_TRUE(ends[0].itemNew.mask & TLIF_CANCELED);
    EXPECT_TRUE(ends[0].itemNew.pszText.isEmpty());
    EXPECT_EQ(ends[0].itemNew.cchTextMax, 0);
    EXPECT_EQ(ctrl->GetItemText(rows[4], 1), "v4");
}

TEST_F(Edit, FocusLossAccepts)
{
    ctrl->SetColumnAutoEdit(1, 0x186);
    DoubleClick(rows[0], 1);
    auto* edit = qobject_cast<QLineEdit*>(ctrl->GetEditControl());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "9");
    QWidget other;
    other.show();
    other.activateWindow();
    other.setFocus();
    // Sent by hand so that the editor gets a focus loss even if the platform did not move the
    // activation to the other window. The reason given is the one Qt uses when another window
    // becomes active.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    EXPECT_EQ(ctrl->GetItemText(rows[0], 1), "9") << "the typed key replaced the selected text";
    auto ends = Of(TVN_ENDLABELEDITW);
    // The log was not cleared in this test, so the single entry also shows that showing the other
    // window and sending the event together end the edit just once.
    ASSERT_EQ(ends.size(), 1u);
    // Accepting by focus loss stores the text as Enter does, but without the Enter flag, so an
    // owner can tell the two apart.
    EXPECT_EQ(ends[0].itemNew.mask & TLIF_ENTERKEY, 0u);
}

TEST_F(Edit, OwnerRefusesOrRejectsOrReplaces)
{
    ctrl->SetColumnAutoEdit(1, 0x186);
    // The comparison turns into 1 for the begin notification and 0 for everything else. A nonzero
    // reply here means that no editor is created.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_BEGINLABELEDITW; };
    DoubleClick(rows[1], 1);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr) << "refused at the start";

    // A nonzero reply at the end throws the typed text away. This is the opposite of the plain
    // Win32 tree view, where the owner returns TRUE to accept a label.
    answer = [](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TVN_ENDLABELEDITW; };
    DoubleClick(rows[1], 1);
    auto* edit = qobject_cast<QLineEdit*>(ctrl->GetEditControl());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "!");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(ctrl->GetItemText(rows[1], 1), "v1") << "rejected at the end";

    // The notification comes by reference, so the owner's change reaches the control. With "?"
    // typed the owner puts "owner's ?" in pszText, and the reply of 0 lets that text be stored.
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_ENDLABELEDITW)
            nm.itemNew.pszText = "owner's " + nm.itemNew.pszText;
        return 0;
    };
    DoubleClick(rows[1], 1);
    edit = qobject_cast<QLineEdit*>(ctrl->GetEditControl());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "?");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(ctrl->GetItemText(rows[1], 1), "owner's ?") << "the owner's text wins";
}

TEST_F(Edit, ItemLockKeepsTheCellFromAutoEditing)
{
    // The lock is made of two parts: the column is given TLAE_ITEMLOCK, and the single cell is
    // then marked through DisableItemAutoEdit. Both ways in, double click and Enter, are tried
    // against it.
    ctrl->SetColumnAutoEdit(1, 0x186 | TLAE_ITEMLOCK);
    ctrl->DisableItemAutoEdit(rows[2], 1, true);
    DoubleClick(rows[2], 1);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    ctrl->SelectItem(rows[2], 1);
    Key(ctrl.get(), Qt::Key_Return);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    // The same double click works once the mark is taken off, which shows that the lock had
    // stopped it and not the column's setup.
    ctrl->DisableItemAutoEdit(rows[2], 1, false);
    DoubleClick(rows[2], 1);
    EXPECT_NE(ctrl->GetEditControl(), nullptr);
}

TEST_F(Edit, StartRequestAsksTheOwner)
{
    std::vector<HTREEITEM> more;
    for (int i = 0; i < 3; ++i)
        ctrl->InsertItem("x");
    // The handle is written as a plain number below, so the test first makes sure that it names an
    // item.
    ASSERT_TRUE(ctrl->Data().IsItem(7));
    ctrl->SetItemText(7, "cell", 2);
    log.clear();
    // Column 2 has no edit mode of its own here, so StartEdit turns to the owner with
    // TLN_STARTEDIT. Without a wish from the owner it opens nothing and returns 0.
    EXPECT_EQ(ctrl->StartEdit(7, 2), 0) << "the owner answered 0";
    auto asks = Of(TLN_STARTEDIT);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].itemNew.hItem, 7u);
    EXPECT_EQ(asks[0].itemNew.cChildren, 2);
    EXPECT_EQ(asks[0].uAction, 13u);
    // The low bits are TVIF_HANDLE, TVIF_STATE and TVIF_PARAM; TVIF_TEXT (1) is missing. An owner
    // that goes by the mask alone would overlook the text.
    EXPECT_EQ(asks[0].itemNew.mask, 0x801Cu) << "the text travels, but the mask does not name it";
    EXPECT_EQ(asks[0].itemNew.pszText, "cell");

    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code != TLN_STARTEDIT)
            return 0;
        nm.pTextEntries = "low|mid|high";
        nm.hasTextEntries = true;
        // The separator sits in bits 8 to 15 of the reply: '|' is 0x7C, so the whole value is
        // 0x20007C00.
        return 0x20000000 | ('|' << 8); // a drop-down list of the separated text
    };
    ctrl->SetItemText(7, "mid", 2);
    EXPECT_EQ(ctrl->StartEdit(7, 2), 1);
    auto* combo = qobject_cast<QComboBox*>(ctrl->GetEditControl());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "mid");
    ctrl->EndEditLabelNow(true);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);

    TreeListData& d = ctrl->Data();
    // The owner's answer from above is still in place and would offer a combo, so it is the
    // missing style alone that stops both calls.
    d.SetStyle(d.GetStyle() & ~TVS_EDITLABELS);
    EXPECT_EQ(ctrl->StartEdit(7, 2), 0) << "nothing is edited without the editing style";
    EXPECT_EQ(ctrl->EditLabel(7, 1), nullptr);
}

TEST_F(Edit, CallbackTextEndsInSetDispInfo)
{
    // Marks the cell as one whose text belongs to the owner. TLIF_SUBITEM makes cChildren name the
    // column, and textCallback takes the place of a text.
    TVITEMW set;
    set.mask = TVIF_TEXT | TLIF_SUBITEM;
    set.hItem = rows[5];
    set.cChildren = 1;
    set.textCallback = true;
    ctrl->SetItem(set);
    answer = [](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_GETDISPINFOW)
            nm.itemNew.pszText = "asked";
        return 0;
    };
    // The editor is filled by asking the owner through TVN_GETDISPINFOW, so it starts with "asked"
    // although the cell stores no text.
    QLineEdit* edit = ctrl->EditLabel(rows[5], 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "asked");
    QTest::keyClicks(edit, "X");
    log.clear();
    Key(edit, Qt::Key_Return);
    auto sets = Of(TVN_SETDISPINFOW);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].itemNew.pszText, "X") << "the whole text was selected and replaced";
    EXPECT_EQ(sets[0].itemNew.stateMask, 0xFFFFFF1Du);
    // The result goes out through TVN_SETDISPINFOW and the cell keeps its callback mark. Storing
    // "X" in the cell instead would cut the owner off as the source of the text.
    EXPECT_TRUE(ctrl->Data().Cell(rows[5], 1)->callback & TLCB_TEXT) << "nothing stored";
}

TEST_F(Edit, NextRowMovesOnlyAfterAChange)
{
    // TLAE_NEXTROW takes the selection one row down after Enter. It depends on a changed text, so
    // the test runs the same edit twice: untouched, then with "new" typed.
    ctrl->SetColumnAutoEdit(1, 0x100 | TLAE_NEXTROW | TLAE_DBLCLICK);
    DoubleClick(rows[2], 1);
    QWidget* editor = ctrl->GetEditControl();
    ASSERT_NE(editor, nullptr);
    Key(editor, Qt::Key_Return);
    EXPECT_EQ(ctrl->GetSelectedItem(), rows[2]) << "no change: the caret stays";
    DoubleClick(rows[2], 1);
    auto* edit = qobject_cast<QLineEdit*>(ctrl->GetEditControl());
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "new");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(ctrl->GetItemText(rows[2], 1), "new");
    EXPECT_EQ(ctrl->GetSelectedItem(), rows[3]);
    // The move keeps the column, so a user can fill a column downwards.
    EXPECT_EQ(ctrl->GetSelectionColumn(), 1);
}

TEST_F(Edit, CaretPlacementCodes)
{
    ctrl->SetItemText(rows[0], "abcdef", 1);
    // 0x80000 plus a position puts the caret there and selects nothing: 2 places it between "b"
    // and "c".
    QLineEdit* edit = ctrl->EditLabel(rows[0], 1, false, 0x80000 + 2);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_FALSE(edit->hasSelectedText());
    ctrl->EndEditLabelNow(true);
    // 0xC0000 selects a range, with the start in the low bits and the end shifted up by 9. Start 1
    // and end 4 give "bcd", so the end is the position behind the last selected character.
    edit = ctrl->EditLabel(rows[0], 1, false, 0xC0000 + 1 + (4 << 9));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), "bcd");
    ctrl->EndEditLabelNow(true);
    // With no placement code the whole text is selected, so the first typed key replaces it. Other
    // tests rely on this when they type into a freshly opened editor.
    edit = ctrl->EditLabel(rows[0], 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), "abcdef");
    ctrl->EndEditLabelNow(false);
    QComboBox* cb = ctrl->EditLabelCb(rows[0], 1, true, true);
    ASSERT_NE(cb, nullptr);
    EXPECT_TRUE(cb->isEditable());
}

TEST_F(Edit, DeletingTheEditedItemOrColumnEndsWithoutNotice)
{
    ctrl->SetColumnAutoEdit(2, 0x186);
    // EditLabel is called directly, so the edit does not depend on a double click or a key
    // reaching the cell.
    ASSERT_NE(ctrl->EditLabel(rows[6], 2), nullptr);
    log.clear();
    ctrl->DeleteColumn(2);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    EXPECT_TRUE(Of(TVN_ENDLABELEDITW).empty());
    ASSERT_NE(ctrl->EditLabel(rows[6], 1), nullptr);
    ctrl->DeleteItem(rows[6]);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    // The log has not been cleared since the column went, so this covers both deletions. An end
    // notification would name a cell that no longer exists.
    EXPECT_TRUE(Of(TVN_ENDLABELEDITW).empty());
}

TEST_F(Edit, ScrollingIsIgnoredWhileAnEditIsOpen)
{
    // The forty extra rows make the content taller than the view. Without them there would be
    // nothing to scroll and the checks below would hold for the wrong reason.
    for (int i = 0; i < 40; ++i)
        ctrl->InsertItem("more");
    ASSERT_NE(ctrl->EditLabel(rows[0], 1), nullptr);
    EXPECT_EQ(ctrl->Data().MouseWheel(-120, 0), 0);
    EXPECT_EQ(ctrl->Data().TopRow(), 0);
    // This path does not pass through the wheel handler, so the bar's change has to be refused on
    // its own and the bar put back to match the rows.
    ctrl->verticalScrollBar()->setValue(5); // the scroll bar dragged with the mouse
    EXPECT_EQ(ctrl->Data().TopRow(), 0) << "the editor stays over its cell";
    EXPECT_EQ(ctrl->verticalScrollBar()->value(), 0) << "the bar goes back";
    ctrl->EndEditLabelNow(true);
    // The same call now works and moves the view by five rows, so the block ends together with the
    // edit.
    ctrl->verticalScrollBar()->setValue(5);
    EXPECT_EQ(ctrl->Data().TopRow(), 5);
}

TEST_F(Edit, DoubleClickOnAModeWithoutTheDoubleClickFlagAsksTheOwner)
{
    ctrl->SetColumnAutoEdit(1, 0x104); // an edit box opened by keys only
    struct Case {
        const char* name;
        LRESULT reply;
        bool editor;
    };
    for (const Case& c : {Case{"owner opens an edit box", 1, true}, Case{"owner declines", 0, false}}) {
        SCOPED_TRACE(c.name);
        ctrl->EndEditLabelNow(true);
        // Only the start request gets the case's reply, where 1 asks for a plain edit box. The
        // other notifications get 0, since a nonzero reply to TVN_BEGINLABELEDITW would refuse the
        // edit that was just granted.
        answer = [&c](NMTREEVIEWW& nm) -> LRESULT { return nm.code == TLN_STARTEDIT ? c.reply : 0; };
        log.clear();
        DoubleClick(rows[5], 1);
        auto asks = Of(TLN_STARTEDIT);
        ASSERT_EQ(asks.size(), 1u);
        // uAction tells the owner what caused the request: 0x10000 for a double click, and
        // 0x1000000 plus the character code for a typed key, as the OwnerCombo test shows.
        EXPECT_EQ(asks[0].uAction, 0x10000u);
        EXPECT_EQ(asks[0].itemNew.cChildren, 1);
        EXPECT_EQ(ctrl->GetEditControl() != nullptr, c.editor);
    }
}

TEST_F(Edit, RowMembersHandBackTheEditor)
{
    ctrl->SetItemText(rows[2], "abcdef", 1);
    // These members take a row number counted from 0 in place of an item handle; row 2 is rows[2].
    // The caret codes are the same as for EditLabel.
    QLineEdit* edit = ctrl->ListEditLabel(2, 1, false, 0x80000 + 3);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit, ctrl->GetEditControl());
    EXPECT_EQ(edit->cursorPosition(), 3);
    ctrl->EndEditLabelNow(true);
    QComboBox* combo = ctrl->ListEditLabelCb(2, 1, true, true);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    ctrl->EndEditLabelNow(true);
    // A row past the end gives null and opens nothing, so a caller has to check the pointer before
    // using it.
    EXPECT_EQ(ctrl->ListEditLabel(99, 1), nullptr) << "no such row";
}

TEST_F(Edit, ItemDeletedWhileItsBranchOpensForTheEditorOpensNothing)
{
    const HTREEITEM hidden = ctrl->InsertItem("hidden", rows[0]);
    ctrl->SetItemText(hidden, "x", 1);
    // The item must start out without a row. If it were already in view, EditLabel would have no
    // branch to open and the handler below would not run.
    ASSERT_EQ(ctrl->GetRowOfItem(hidden), -1);
    // The owner deletes the item from inside the call that wants to edit it: EditLabel opens the
    // branch, that sends TVN_ITEMEXPANDEDW, and the handle is dead on return. EditLabel therefore
    // has to look at the item again after expanding.
    answer = [this, hidden](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == TVN_ITEMEXPANDEDW)
            ctrl->DeleteItem(hidden);
        return 0;
    };
    EXPECT_EQ(ctrl->EditLabel(hidden, 0), nullptr) << "the tree column";
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    // Shows that the handler really ran, so the null above comes from the deletion.
    EXPECT_FALSE(ctrl->Data().IsItem(hidden));
}

TEST_F(Edit, AnEditorOpenedElsewhereFirstEndsTheOpenEditKeepingItsText)
{
    QLineEdit* first = ctrl->EditLabel(rows[0], 1);
    ASSERT_NE(first, nullptr);
    QTest::keyClicks(first, "typed");
    log.clear();
    // Only one editor exists at a time. Opening the second one stores "typed" in the first cell
    // before it takes over, so nothing the user wrote is lost.
    ASSERT_NE(ctrl->EditLabel(rows[1], 1), nullptr);
    auto ends = Of(TVN_ENDLABELEDITW);
    ASSERT_EQ(ends.size(), 1u) << "the first edit ended as when its editor loses the focus";
    EXPECT_EQ(ends[0].itemNew.hItem, rows[0]);
    EXPECT_EQ(ends[0].itemNew.mask & (TLIF_TEXTCHANGED | TLIF_ENTERKEY), TLIF_TEXTCHANGED);
    EXPECT_EQ(ctrl->GetItemText(rows[0], 1), "typed");
    EXPECT_EQ(ctrl->Data().EditItem(), rows[1]);
}

// Builds its own window in place of the fixture, because the control needs a sibling that can take
// the focus. The control and the field are children of `top`, which deletes them when it goes out
// of scope.
TEST(EditFocus, ComboLosingTheFocusToAnotherFieldLetsItGo)
{
    QWidget top;
    top.resize(500, 300);
    auto* c = new CTreeListCtrl(&top, kEditStyle, 125);
    c->setGeometry(0, 0, 400, 300);
    auto* other = new QLineEdit(&top);
    other->setGeometry(400, 0, 100, 24);
    c->InsertColumn(0, "a", LVCFMT_LEFT, 150);
    c->InsertColumn(1, "b", LVCFMT_LEFT, 150);
    const HTREEITEM h = c->InsertItem("row");
    c->SetItemText(h, "x", 1);
    top.show();
    top.activateWindow();
    // Qt reports hasFocus() as true only in the active window, so without this wait the focus
    // checks below could not succeed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    QComboBox* combo = c->EditLabelCb(h, 1, false, true);
    ASSERT_NE(combo, nullptr);
    QApplication::processEvents();
    // In an editable combo the focus may rest on the combo or on its inner line edit, and either
    // counts as the editor having it.
    ASSERT_TRUE(combo->hasFocus() || (combo->lineEdit() && combo->lineEdit()->hasFocus()));
    QTest::mouseClick(other, Qt::LeftButton);
    // Lets queued events run, so that a late attempt by the closing editor to give the focus back
    // to the control would show up in the checks.
    QApplication::processEvents();
    EXPECT_EQ(c->GetEditControl(), nullptr) << "the edit ended";
    EXPECT_TRUE(other->hasFocus()) << "the field the user went to keeps the focus";
}

// ---- which entry a combo editor shows, and what counts as a change ---------------------------

TEST_F(Edit, EnterOnTheOpenDropListChangesOnlyWhenTheEntryMoved)
{
    const QStringList options{"off", "v2", "on"};
    // drop-down list opened at once, a double click opens it, Enter after a change goes a row down
    ctrl->SetColumnAutoEdit(1, 0x200 | TLAE_AUTODROP | TLAE_DBLCLICK | TLAE_NEXTROW, options, 3);
    struct Case {
        const char* name;
        int downs; // Down keys in the open list before Enter
        const char* stored;
        bool changed;
        int caretRow;
    };
    // "v2" is entry 1 of the list. With no Down key Enter finds the same entry, reports no change
    // and stays on row 2; one Down reaches "on", which is stored and takes the selection to row 3.
    for (const Case& c : {Case{"unchanged", 0, "v2", false, 2}, Case{"moved", 1, "on", true, 3}}) {
        SCOPED_TRACE(c.name);
        ctrl->SetItemText(rows[2], "v2", 1);
        DoubleClick(rows[2], 1);
        auto* combo = qobject_cast<QComboBox*>(ctrl->GetEditControl());
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->view()->isVisible()) << "the list dropped down at once";
        EXPECT_EQ(combo->currentText(), "v2");
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(combo->view(), Qt::Key_Down);
        log.clear();
        // The keys go to the list's view, which holds the keyboard while it is open. A single
        // Enter both closes the list and ends the edit.
        Key(combo->view(), Qt::Key_Return);
        EXPECT_EQ(ctrl->GetEditControl(), nullptr);
        auto ends = Of(TVN_ENDLABELEDITW);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_TRUE(ends[0].itemNew.mask & TLIF_ENTERKEY);
        EXPECT_EQ((ends[0].itemNew.mask & TLIF_TEXTCHANGED) != 0, c.changed);
        EXPECT_EQ(ctrl->GetItemText(rows[2], 1), c.stored);
        EXPECT_EQ(ctrl->GetSelectedItem(), rows[c.caretRow]);
    }
}

// The owner answers TLN_STARTEDIT with a combo over a separated list.
class OwnerCombo : public Edit {
protected:
    // Installs the owner's reply for the tests below. The lambda holds its own copies of the kind
    // and the list, since it runs long after this call has returned.
    void Answer(std::uint32_t kind, const QString& list)
    {
        answer = [kind, list](NMTREEVIEWW& nm) -> LRESULT {
            if (nm.code != TLN_STARTEDIT)
                return 0;
            nm.pTextEntries = list;
            nm.hasTextEntries = true;
            return static_cast<LRESULT>(kind | ('|' << 8));
        };
    }
    static constexpr std::uint32_t kDropList = 0x20000000;
    // Differs from kDropList by the bit 0x40000000, which makes the field one that can be typed
    // in.
    static constexpr std::uint32_t kEditable = 0x60000000;
};

TEST_F(OwnerCombo, OpenedByEnterShowsTheCellsEntryOrNoneAndEnterKeepsTheText)
{
    struct Case {
        const char* name;
        std::uint32_t kind;
        const char* cell;
        int index; // the entry shown
    };
    // Text that matches no entry gives index -1 in both kinds. Selecting the first entry instead
    // would make a plain Enter overwrite "zz" with "a".
    const Case cases[] = {
        {"editable, text in no entry", kEditable, "zz", -1},
        {"editable, text is an entry", kEditable, "b", 1},
        {"drop list, text in no entry", kDropList, "zz", -1},
        {"drop list, text is an entry", kDropList, "c", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.kind, "a|b|c");
        ctrl->SetItemText(rows[4], c.cell, 2);
        ASSERT_EQ(ctrl->StartEdit(rows[4], 2), 1);
        auto* combo = qobject_cast<QComboBox*>(ctrl->GetEditControl());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->currentIndex(), c.index);
        if (combo->isEditable()) {
            EXPECT_EQ(combo->currentText(), c.cell) << "the field holds the cell's text";
        }
        log.clear();
        // In an editable combo the typing goes to the inner line edit, so Enter is sent there; a
        // drop list takes it itself.
        Key(combo->isEditable() ? static_cast<QWidget*>(combo->lineEdit()) : combo, Qt::Key_Return);
        EXPECT_EQ(ctrl->GetEditControl(), nullptr);
        auto ends = Of(TVN_ENDLABELEDITW);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].itemNew.pszText, c.cell);
        EXPECT_EQ(ends[0].itemNew.mask & TLIF_TEXTCHANGED, 0u);
        EXPECT_EQ(ctrl->GetItemText(rows[4], 2), c.cell);
    }
}

TEST_F(OwnerCombo, ATypedCharacterReachesTheEditorItOpened)
{
    struct Case {
        const char* name;
        std::uint32_t kind;
        const char* typed;
        int index;          // the entry shown after the character
        const char* stored; // after Enter
        bool changed;
    };
    // The key that opens the editor is also its first input. In low, mid, high the "h" picks entry
    // 2, while "x" finds none and Enter then keeps "mid". An editable combo takes "q" as new text
    // in place of "mid".
    const Case cases[] = {
        {"drop list picks the entry of the character", kDropList, "h", 2, "high", true},
        {"drop list without such an entry picks none", kDropList, "x", -1, "mid", false},
        {"editable combo takes the character as its text", kEditable, "q", -1, "q", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer(c.kind, "low|mid|high");
        ctrl->SetItemText(rows[5], "mid", 2);
        ctrl->SelectItem(rows[5], 2);
        ctrl->setFocus();
        log.clear();
        QTest::keyClicks(ctrl.get(), c.typed);
        auto asks = Of(TLN_STARTEDIT);
        ASSERT_EQ(asks.size(), 1u);
        // The typed character is added to 0x1000000, so "h" (0x68) arrives as 0x1000068.
        EXPECT_EQ(asks[0].uAction, 0x1000000u + QChar(c.typed[0]).unicode());
        auto* combo = qobject_cast<QComboBox*>(ctrl->GetEditControl());
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentIndex(), c.index);
        // Cleared a second time, because the opening has logged its own notifications and only the
        // end of the edit is counted below.
        log.clear();
        Key(combo->isEditable() ? static_cast<QWidget*>(combo->lineEdit()) : combo, Qt::Key_Return);
        auto ends = Of(TVN_ENDLABELEDITW);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ((ends[0].itemNew.mask & TLIF_TEXTCHANGED) != 0, c.changed);
        EXPECT_EQ(ctrl->GetItemText(rows[5], 2), c.stored);
    }
}

TEST_F(Edit, ComboEditorRequestsOpenWithAnEmptyListForTheCallerToFill)
{
    const QStringList options{"off", "v3", "on"};
    ctrl->SetColumnAutoEdit(1, 0x286, options, 3); // the column's own list is not the editor's
    struct Case {
        const char* name;
        bool editable;
        bool byRow;
    };
    // Runs both kinds of combo through both ways of asking for one, by item handle and by row
    // number; row 3 is rows[3].
    for (const Case& c : {Case{"drop list", false, false}, Case{"editable", true, false},
                          Case{"drop list by row", false, true}, Case{"editable by row", true, true}}) {
        SCOPED_TRACE(c.name);
        QComboBox* combo =
            c.byRow ? ctrl->ListEditLabelCb(3, 1, false, c.editable) : ctrl->EditLabelCb(rows[3], 1, false, c.editable);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->count(), 0);
        EXPECT_EQ(combo->isEditable(), c.editable);
        if (c.editable) {
            EXPECT_EQ(combo->currentText(), "v3");
        }
        combo->addItems({"x", "y"}); // the caller fills the list and chooses nothing
        // A plain QComboBox makes its first entry current when an empty list gets entries. Here
        // that must not happen, or Enter could store "x" although nobody chose it.
        EXPECT_EQ(combo->currentIndex(), -1) << "filling the list chooses no entry";
        log.clear();
        Key(c.editable ? static_cast<QWidget*>(combo->lineEdit()) : combo, Qt::Key_Return);
        auto ends = Of(TVN_ENDLABELEDITW);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].itemNew.mask & TLIF_TEXTCHANGED, 0u);
        EXPECT_EQ(ctrl->GetItemText(rows[3], 1), "v3");
    }
}

// ---- where the editor lies -----------------------------------------------------------------------

class EditPlace : public Widget {
protected:
    void SetUp() override
    {
        Make(kEditStyle, 0x000F0000, QSize(600, 200));
        ctrl->InsertColumn(0, "name", LVCFMT_LEFT, 120);
        ctrl->InsertColumn(1, "left", LVCFMT_LEFT, 140);
        ctrl->InsertColumn(2, "centre", LVCFMT_CENTER, 140);
        ctrl->InsertColumn(3, "right", LVCFMT_RIGHT, 140);
        for (int i = 0; i < 3; ++i) {
            rows.push_back(ctrl->InsertItem(QString("row %1").arg(i)));
            for (int c = 1; c <= 3; ++c)
                ctrl->SetItemText(rows.back(), "42.50 Hz", c);
        }
    }

    QRect Cell(HTREEITEM item, int column)
    {
        RECT r;
        EXPECT_EQ(ctrl->GetItemRect(item, column, &r, 0x80), 1);
        // A RECT's right and bottom lie just outside the cell, while QRect's corner points belong
        // to it, hence the -1. A cell from 0 to 140 becomes a QRect with right() 139 and width
        // 140.
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }

    // The cell's pixels (its grid lines left out) that differ from its background; pixels inside
    // `skip` are not looked at.
    static QRect Ink(const QImage& img, const QRect& cell, const QRect& skip = QRect())
    {
        // The background colour is read at the left edge, halfway down, which presumes that no
        // text touches that pixel.
        const QRgb bk = img.pixel(cell.left(), cell.center().y());
        QRect ink;
        // Both loops stop one short of the last row and column, where the grid lines are drawn.
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                if (!skip.contains(x, y) && img.pixel(x, y) != bk)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    }

    // grab() paints the child widgets as well, so an open editor is part of this picture.
    QImage Shot() { return vp()->grab().toImage(); }
    // The viewport as it paints itself, without the editor over it.
    QImage Bare()
    {
        QImage img(vp()->size(), QImage::Format_ARGB32);
        // A new QImage holds undefined pixels and render() paints over what is there, so it is
        // filled first.
        img.fill(Qt::transparent);
        // Passing only DrawWindowBackground leaves out DrawChildren, which is what keeps the
        // editor out of the picture.
        vp()->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return img;
    }

    std::vector<HTREEITEM> rows;
};

TEST_F(EditPlace, TheEditorCoversTheTextWhereTheColumnAlignsItAndTheCellShowsNoTextBeside)
{
    struct Case {
        const char* name;
        int column;
        bool fullCell;
        bool combo;
    };
    const Case cases[] = {
        {"left", 1, false, false},
        {"centre", 2, false, false},
        {"right", 3, false, false},
        {"right, whole cell", 3, true, false},
        {"right, editable combo", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HTREEITEM item = rows[1];
        // Selected before the first picture is taken, so that the selection's colours do not
        // differ between the pictures with and without an editor.
        ctrl->SelectItem(item, c.column);
        const QRect cell = Cell(item, c.column);
        const QRect text = Ink(Shot(), cell);
        ASSERT_TRUE(text.isValid()) << "the cell shows its text";
        if (c.column == 3) {
            EXPECT_GT(text.left(), cell.center().x()) << "on the right";
        }
        QWidget* editor = c.combo ? static_cast<QWidget*>(ctrl->EditLabelCb(item, c.column, c.fullCell, true))
                                  : static_cast<QWidget*>(ctrl->EditLabel(item, c.column, c.fullCell));
        ASSERT_NE(editor, nullptr);
        const QRect placed = editor->geometry();
        // The text was measured before the editor opened, so this compares the editor with where
        // the cell really drew it, not with a computed position.
        EXPECT_TRUE(placed.contains(text))
            << "editor " << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
            << " text " << text.x() << "," << text.y() << " " << text.width() << "x" << text.height();
        EXPECT_GE(placed.left(), cell.left()) << "inside the cell";
        EXPECT_LE(placed.right(), cell.right());
        EXPECT_FALSE(Ink(Shot(), cell, placed).isValid()) << "no text of the cell beside the editor";
        // The check before this one skips the area of the editor. This one looks beneath it, since
        // text painted there could show through or flash up when the editor moves.
        EXPECT_FALSE(Ink(Bare(), cell).isValid()) << "the cell paints no text under the editor";
        ctrl->EndEditLabelNow(true);
        EXPECT_TRUE(Ink(Shot(), cell).isValid()) << "the text is back once the edit ended";
    }
}

// ---- the packed auto-edit request ------------------------------------------------------------

TEST(AutoEditPacking, FieldsNeverSpillAndEntriesNeverExceedTheList)
{
    // Mended: the fields used to be added, and the 7-bit count could reach past the list.
    struct Case {
        const char* name;
        std::uint32_t packed;
        int column;
        std::uint32_t mode, flags;
        int entries;
    };
    const QStringList list{"a", "b", "c"};
    // The packed value holds the count from bit 25, the separator from bit 17, the column from bit
    // 11, the mode from bit 8 and the flags below. A count of 100 over three entries gives 3, a
    // count of 2 gives 2, and 0 stands for all of them. 0xFE000000 is the highest count, 127, and
    // must leave the column at 0.
    const Case cases[] = {
        {"count beyond the list", (100u << 25) | (2u << 8) | TLAE_LISTARRAY | (3u << 11), 3, 2, TLAE_LISTARRAY, 3},
        {"count inside the list", (2u << 25) | (2u << 8) | TLAE_LISTARRAY | (1u << 11), 1, 2, TLAE_LISTARRAY, 2},
        {"count 0 takes all", (2u << 8) | TLAE_LISTARRAY | (5u << 11), 5, 2, TLAE_LISTARRAY, 3},
        {"highest count", 0xFE000000u | (1u << 8), 0, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeListAutoEdit a = TreeListAutoEdit::Decode(c.packed);
        EXPECT_EQ(a.column, c.column);
        EXPECT_EQ(a.mode, c.mode);
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_EQ(a.Entries(&list, nullptr).size(), c.entries);
    }
    // Without TLAE_LISTARRAY the entries come from one text cut at the separator, so the list
    // pointer may be null. The count is 0 here and all three parts are taken.
    TreeListAutoEdit sep = TreeListAutoEdit::Decode((static_cast<std::uint32_t>(';') << 17) | (4u << 8));
    const QString text = "x;y;z";
    EXPECT_EQ(sep.Entries(nullptr, &text), (QStringList{"x", "y", "z"}));
}

TEST_F(Edit, MemberFormsOrTheirFieldsTogether)
{
    const QStringList list{"a", "b", "c"};
    // the value already carries the list-array bit: adding it again would have made 0x96
    ASSERT_EQ(ctrl->SetColumnAutoEdit(1, 0x28E, list, 100), 1);
    EXPECT_EQ(ctrl->Data().Column(1)->editFlags, 0x8Eu);
    EXPECT_EQ(ctrl->Data().Column(1)->editMode, 2u);
    EXPECT_EQ(ctrl->Data().Column(1)->editList.size(), 3);
    // The separator form applies its count after the split: "1,2,3,4" with a count of 2 leaves "1"
    // and "2".
    ASSERT_EQ(ctrl->SetColumnAutoEdit(2, 0x400, QChar(','), QString("1,2,3,4"), 2), 1);
    EXPECT_EQ(ctrl->Data().Column(2)->editList, (QStringList{"1", "2"}));
    // The packed form names its column inside the value, here column 2 with mode 1. It replaces
    // mode 4 from the call before, and mode 1 needs no entries, so both pointers may be null.
    ASSERT_EQ(ctrl->SetColumnAutoEditPacked((2u << 11) | (1u << 8), nullptr, nullptr), 1);
    EXPECT_EQ(ctrl->Data().Column(2)->editMode, 1u);
}

// ---- how the programs use it -------------------------------------------------------------------

TEST_F(Edit, ParameterEditorArmsOnClickAndTheOwnersTextWins)
{
    // The parameter view arms the value column with a freshly built option list on every click,
    // opens it with a double click and shows its own formatting of the chosen value.
    answer = [this](NMTREEVIEWW& nm) -> LRESULT {
        // A click on empty space has no item and does not touch the column.
        if (nm.code == NM_CLICK && nm.itemNew.hItem) {
            QStringList options{"0: off", "1: on", "2: auto"}; // gone when the handler returns
            // Called from within the click's own notification. The control has to keep its own
            // copy of the entries, because the editor opens only after the handler has returned.
            ctrl->SetColumnAutoEdit(1, 0x286, options, static_cast<int>(options.size()));
        }
        // Only a changed text is rewritten; otherwise an Enter on an untouched cell would turn "1:
        // on" into "1 (written)".
        if (nm.code == TVN_ENDLABELEDITW && (nm.itemNew.mask & TLIF_TEXTCHANGED))
            nm.itemNew.pszText = nm.itemNew.pszText.left(1) + " (written)";
        return 0;
    };
    ctrl->SetItemText(rows[3], "1: on", 1);
    DoubleClick(rows[3], 1);
    auto* combo = qobject_cast<QComboBox*>(ctrl->GetEditControl());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "1: on");
    ASSERT_EQ(combo->count(), 3);
    // The list stands on entry 1, so one Down reaches "2: auto". The owner keeps its first
    // character and the cell ends up as "2 (written)".
    QTest::keyClick(combo->view(), Qt::Key_Down);
    Key(combo->view(), Qt::Key_Return);
    EXPECT_EQ(ctrl->GetEditControl(), nullptr);
    EXPECT_EQ(ctrl->GetItemText(rows[3], 1), "2 (written)");
}

TEST(DeleteDrives, FreshControlNumbersDrivesOneToNWithCheckBoxes)
{
    CTreeListCtrl ctrl(nullptr, kDialogStyle | TVS_CHECKBOXES, 125);
    ctrl.resize(300, 200);
    ctrl.SetExtendedStyle(0x000F0000);
    ctrl.SetUserDataSize(256);
    ctrl.InsertColumn(0, "Drive", LVCFMT_CENTER, 80);
    ctrl.InsertColumn(1, "Name", LVCFMT_LEFT, -1);
    for (int i = 1; i <= 12; ++i) {
        const HTREEITEM h = ctrl.InsertItem(QString::number(i));
        // The drive number and the item handle must be the same, since the calls below pass drive
        // numbers straight in as handles.
        ASSERT_EQ(h, HTREEITEM(i));
        ctrl.SetItemText(h, QString("drive %1").arg(i), 1);
    }
    ctrl.SetCheck(3);
    ctrl.SetCheck(12);
    std::vector<int> ticked;
    // Counting handles up to GetCount() reaches every item only because they run from 1 without
    // gaps; after a deletion the highest handle could lie above the count.
    for (HTREEITEM h = 1; h <= ctrl.GetCount(); ++h)
        if (ctrl.GetCheck(h))
            ticked.push_back(static_cast<int>(h));
    EXPECT_EQ(ticked, (std::vector<int>{3, 12}));
    // Drive 1 was not ticked, yet its box reads 1 and not 0, so a nonzero state alone does not
    // mean ticked.
    EXPECT_EQ(ctrl.GetItemCheckBox(1, 0, 0xF), 1);
}

} // namespace
