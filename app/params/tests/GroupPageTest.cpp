// The parameter window and its group pages in the real main frame, against the simulated KV300
// "pump" and VQ7400 "fan": which tabs show, which page a group opens, what a page shows after it
// is filled and after it is opened, value changes, marks, commands, F5, editing in place with the
// write to the simulated drive, and a drive that leaves the project.
#include "GroupPageTestSupport.h"

namespace {

using namespace grouppagetest;

// --- The tab window -------------------------------------------------------------------------

TEST_F(GroupPages, OnlyTheTipShowsUntilAGroupOfADriveIsOpened)
{
    CAllParaTabPane* pane = Pane();
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(pane->count(), CAllParaTabPane::kAllTabs);
    for (int t = 0; t < pane->count(); ++t)
        EXPECT_EQ(pane->IsTabShown(t), t == CAllParaTabPane::kTipTab) << t;
    EXPECT_EQ(pane->currentWidget(), pane->Tip());
    EXPECT_EQ(pane->tabText(0), Text("IDS_CAllParaTabPane_str1"));
    EXPECT_EQ(pane->tabText(1), Text("IDS_CAllParaTabPane_str2"));
    EXPECT_EQ(pane->tabText(2), "P00");
    EXPECT_EQ(pane->tabText(101), "P99");
    EXPECT_EQ(pane->tabText(102), Text("IDS_CFormViewTip_str1"));
    // A page that was never opened has made no controls and runs no timer.
    EXPECT_FALSE(pane->GetPage(5)->IsBuilt());
    EXPECT_FALSE(pane->GetPage(5)->IsTimerRunning());

    // Group 5 of the pump: position 7 shows, is active and holds the pump's group 5.
    CFormViewMould* page = Open(0, 5);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(pane->IsTabShown(7));
    EXPECT_EQ(pane->currentIndex(), 7);
    EXPECT_EQ(page->GetMachine(), Drive(0));
    const CFunCodeGroup* group = Drive(0)->GetFunCodeData()->GetGroup(5);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(page->RowCount(), group->count);
    EXPECT_EQ(Cell(page, 0, 1), "P05.00");
    EXPECT_EQ(Cell(page, 0, 2), group->GetParam(0)->name);
    EXPECT_EQ(page->GetLabel()->text(), Text("IDS_CFormViewMould_str15").arg("05").arg(group->name));
    // The visible page looks for its focused row; the hidden ones do not.
    EXPECT_TRUE(page->IsTimerRunning());
    EXPECT_FALSE(pane->GetPage(6)->IsTimerRunning());

    struct {
        int view, tab;
    } const indexes[] = {{0, 0}, {1, 1}, {2, 2}, {7, 7}, {101, 101}, {102, -1}, {-1, -1}};
    for (const auto& t : indexes)
        EXPECT_EQ(pane->GetTabIndex(t.view), t.tab) << t.view;

    // The active group page is remembered and its label written again.
    EXPECT_EQ(pane->GetActivePage(), nullptr);
    page->GetLabel()->clear();
    pane->RefreshActivePage();
    EXPECT_EQ(pane->GetActivePage(), page);
    EXPECT_EQ(page->GetLabel()->text(), Text("IDS_CFormViewMould_str15").arg("05").arg(group->name));

    // Another drive hides the tabs again; the tip shows.
    frame->OpenTreeItem(1, 2, QString());
    Settle();
    EXPECT_FALSE(pane->IsTabShown(7));
    EXPECT_TRUE(pane->IsTabShown(0));
    // The editor's tab is no group page: the page remembered stays.
    pane->RefreshActivePage();
    EXPECT_EQ(pane->GetActivePage(), page);
}

TEST_F(GroupPages, AGroupTheModelLacksLeavesItsPageAsItWas)
{
    CFormViewMould* page = Open(1, 10);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->RowCount(), 100);
    // The KV300 has no parameter in group 10, the fan's test version an empty group 11.
    const CFunCodeGroup* lacking = Drive(0)->GetFunCodeData()->GetGroup(10);
    ASSERT_TRUE(!lacking || lacking->count == 0);
    Pane()->LoadGroupPage(12, Drive(0));
    EXPECT_EQ(page->GetMachine(), Drive(1));
    EXPECT_EQ(page->RowCount(), 100);
    CFormViewMould* empty = Pane()->GetPage(11);
    Pane()->LoadGroupPage(13, Drive(1));
    EXPECT_EQ(empty->GetMachine(), nullptr);
    EXPECT_EQ(empty->RowCount(), 0);
    // A page filled for such a group stays without rows.
    empty->SetMachine(Drive(0));
    EXPECT_EQ(empty->RowCount(), 0);
}

TEST_F(GroupPages, AValueChangeReachesTheEditorAndThePageOfThatGroupOnly)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CFormViewMould* five = Open(1, 5);
    CFormViewMould* ten = Open(1, 10);
    ASSERT_TRUE(five && ten);
    CMachine* fan = Drive(1);
    // Group 5 changed without telling anyone: only a notification of group 5 would show it.
    Store(fan, 5, 0, 200);
    ASSERT_TRUE(fan->SetValue(10, 3, 777));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(ten, 3, 3) == "777"; }, kWaitMs));
    EXPECT_EQ(editor->GetTree()->GetItemText(editor->ItemOf(10, 3), 3), "777");
    EXPECT_NE(Cell(five, 0, 3), "200");
    EXPECT_NE(editor->GetTree()->GetItemText(editor->ItemOf(5, 0), 3), "200");
    // The window splits the relayed code: group << 24 | first << 16 | count.
    Store(fan, 10, 0, 11);
    Store(fan, 10, 1, 12);
    Store(fan, 10, 2, 13);
    Pane()->UpdateValues(10 << 24 | 1 << 16 | 2);
    EXPECT_EQ(Cell(ten, 1, 3), "12");
    EXPECT_EQ(Cell(ten, 2, 3), "13");
    EXPECT_NE(Cell(ten, 0, 3), "11");
}

// --- What a page shows ------------------------------------------------------------------------

TEST(GroupPageLayout, ControlsTakeTheirPlacesForEverySize)
{
    struct Case {
        int w, h;
        int legendWidth; // what the legend's texts need
        QRect label, table, legend, options;
    } const cases[] = {
        {880, 480, 0, {0, 0, 880, 26}, {0, 26, 880, 340}, {0, 365, 352, 115}, {352, 365, 528, 115}},
        {1366, 768, 0, {0, 0, 1366, 26}, {0, 26, 1366, 628}, {0, 653, 546, 115}, {546, 653, 819, 115}},
        {1001, 600, 0, {0, 0, 1001, 26}, {0, 26, 1001, 460}, {0, 485, 400, 115}, {400, 485, 600, 115}},
        // Texts that need less than the share keep the share; more widens the legend at the
        // option list's cost, never beyond the page.
        {880, 480, 352, {0, 0, 880, 26}, {0, 26, 880, 340}, {0, 365, 352, 115}, {352, 365, 528, 115}},
        {880, 480, 440, {0, 0, 880, 26}, {0, 26, 880, 340}, {0, 365, 440, 115}, {440, 365, 440, 115}},
        {300, 480, 440, {0, 0, 300, 26}, {0, 26, 300, 340}, {0, 365, 300, 115}, {300, 365, 0, 115}},
        // Smaller than the fixed parts: nothing gets a negative size.
        {100, 100, 0, {0, 0, 100, 26}, {0, 26, 100, 0}, {0, 0, 40, 115}, {40, 0, 60, 115}},
    };
    for (const Case& c : cases) {
        const CFormViewMould::Layout l = CFormViewMould::LayoutFor(c.w, c.h, c.legendWidth);
        EXPECT_EQ(l.label, c.label) << c.w << "x" << c.h;
        EXPECT_EQ(l.table, c.table) << c.w << "x" << c.h;
        EXPECT_EQ(l.legend, c.legend) << c.w << "x" << c.h;
        EXPECT_EQ(l.options, c.options) << c.w << "x" << c.h;
    }
}

TEST_F(GroupPages, APageShowsItsTextsAfterFillingAndAfterOpening)
{
    CFormViewMould* page = Open(1, 0);
    ASSERT_NE(page, nullptr);
    // The placed controls follow the page's size.
    const CFormViewMould::Layout l = CFormViewMould::LayoutFor(page->width(), page->height(), page->LegendWidth());
    EXPECT_EQ(page->GetTree()->geometry(), l.table);
    EXPECT_EQ(page->GetLegend()->geometry(), l.legend);
    EXPECT_EQ(page->GetOptionList()->geometry(), l.options);
    EXPECT_EQ(page->GetLegend()->topLevelItemCount(), 5);
    EXPECT_EQ(page->GetLegend()->topLevelItem(2)->text(1), Text("IDS_CFormViewMould_str8"));

    // After opening: hexadecimal limits and default in "0x%04X"; after a fill alone, as stored.
    EXPECT_EQ(Cell(page, 2, 4), "0x0000");
    EXPECT_EQ(Cell(page, 2, 5), "0xFFFF");
    EXPECT_EQ(Cell(page, 2, 6), "0x03FF");
    page->FillGroup();
    EXPECT_EQ(Cell(page, 2, 4), "0");
    EXPECT_EQ(Cell(page, 2, 5), "65535");
    EXPECT_EQ(Cell(page, 1, 7), "Hz");
    CTreeListCtrl* tree = page->GetTree();
    struct {
        int index, picture;
        bool grey;
    } const rows[] = {{0, kWriteAlways, false}, {3, kWriteStopped, false}, {4, kReadOnly, true}, {8, kReadOnly, true}};
    for (const auto& r : rows) {
        EXPECT_EQ(tree->GetItemImageEx(page->RowOf(r.index), 0), TL_NOIMAGE) << r.index;
        EXPECT_EQ(tree->GetItemText(page->RowOf(r.index), 0), "") << r.index;
        EXPECT_EQ(tree->GetItemImageEx(page->RowOf(r.index), 1), r.picture) << r.index;
        EXPECT_EQ(tree->GetItemTextColor(page->RowOf(r.index), 2) == kGreyText, r.grey) << r.index;
        EXPECT_EQ(tree->GetItemTextColor(page->RowOf(r.index), 7) == kGreyText, r.grey) << r.index;
        EXPECT_EQ(tree->GetItemTextColor(page->RowOf(r.index), 3), kValueText) << r.index;
    }
    // A hidden value is not written by a fill.
    EXPECT_EQ(Cell(page, 5, 3), "");

    // The cell numbers of the VQ7400 after a fill, the plain value after opening.
    CFormViewMould* cells = Open(1, 9);
    ASSERT_NE(cells, nullptr);
    struct {
        u16 value;
        const char* filled;
    } const numbers[] = {{13, "B1"}, {36, "C12"}, {37, "0"}, {0, "0"}, {1, "A1"}, {24, "B12"}};
    for (const auto& n : numbers) {
        Store(Drive(1), 9, 31, n.value);
        cells->SetMachine(Drive(1));
        EXPECT_EQ(Cell(cells, 31, 3), n.filled) << n.value;
        cells->RefreshRows();
        EXPECT_EQ(Cell(cells, 31, 3), QString::number(n.value)) << n.value;
        // A value change of that parameter shows its cell number again.
        cells->UpdateValues(9 << 8 | 31, 1);
        EXPECT_EQ(Cell(cells, 31, 3), n.filled) << n.value;
    }
    EXPECT_EQ(cells->GetLabel()->text(), Text("IDS_CFormViewMould_str15").arg("09").arg("Power cells"));
    // Versions with a dot after their first digit after a fill only.
    CFormViewMould* versions = Open(1, 7);
    Store(Drive(1), 7, 3, 10012);
    versions->SetMachine(Drive(1));
    EXPECT_EQ(Cell(versions, 3, 3), "1.00.12");
    versions->UpdateValues(7 << 8 | 3, 1);
    EXPECT_EQ(Cell(versions, 3, 3), "100.12");
}

TEST_F(GroupPages, TheOptionListFollowsTheFocusedRow)
{
    CFormViewMould* page = Open(1, 0);
    ASSERT_NE(page, nullptr);
    CMyListBox* list = page->GetOptionList();
    const QString tail = QStringLiteral(" ") + Text("IDS_CFormViewMould_str11");
    // A click fills it.
    Click(page, 0, 2);
    ASSERT_GE(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "P00.00 Option value" + tail);
    const QStringList options = OptionTexts(Drive(1)->GetFunCodeData()->GetGroup(0), 0);
    ASSERT_EQ(options.size(), 3);
    ASSERT_EQ(list->count(), 4);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(list->item(k + 1)->text(), options[k]);
    // The focus moves by keyboard: the next look of the timer shows the new row.
    page->GetTree()->setFocus();
    QTest::keyClick(page->GetTree(), Qt::Key_Down);
    page->ShowFocusedOptions();
    // A parameter without an option list has its heading alone.
    ASSERT_EQ(list->count(), 1 + OptionTexts(Drive(1)->GetFunCodeData()->GetGroup(0), 1).size());
    EXPECT_EQ(list->item(0)->text(), "P00.01 Decimal value" + tail);
    EXPECT_EQ(page->SelectedIndex(), 1);
    // An unchanged focus leaves the list alone.
    list->addItem(QStringLiteral("kept"));
    page->ShowFocusedOptions();
    EXPECT_EQ(list->item(list->count() - 1)->text(), "kept");
}

// --- Editing ----------------------------------------------------------------------------------

TEST_F(GroupPages, ARefusedTextKeepsTheCellAndReportsTheLimitError)
{
    CFormViewMould* page = Open(1, 5);
    ASSERT_NE(page, nullptr);
    const QString before = Cell(page, 1, 3);
    // The main frame shows the limit error of P05.01 for every text that is no value within the
    // limits, also for those the limits alone would let through.
    const QString error = frame->CommEventText(Drive(1), 5 << 24 | 1 << 16 | COMM_EVT_LIMIT_ERROR);
    EXPECT_TRUE(error.contains(QStringLiteral("PID gain")));
    for (const char* typed : {"1.2.3", "10.01", "", "abc", "12abc"}) {
        frame->ShowEventText(QString());
        Type(page, 1, QString::fromLatin1(typed));
        EXPECT_EQ(Cell(page, 1, 3), before) << typed;
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == error; }, kWaitMs)) << typed;
    }
    EXPECT_EQ(Drive(1)->GetValue(5, 1), 100);
    {
        std::lock_guard<std::recursive_mutex> guard(Drive(1)->Lock());
        EXPECT_EQ(Drive(1)->GetConverterFile()->GetModifyCount(), 0);
    }

    // The pump's P00.04, whose limits name P00.05 and P00.03: no text that is no value goes to
    // the drive's check.
    CFormViewMould* pumpPage = Open(0, 0);
    ASSERT_NE(pumpPage, nullptr);
    ASSERT_TRUE(WaitForValue(Drive(0), 0, 3, 5000));
    const QString shown = Cell(pumpPage, 4, 3);
    const u16 stored = Drive(0)->GetValue(0, 4);
    const QString pumpError = frame->CommEventText(Drive(0), 0 << 24 | 4 << 16 | COMM_EVT_LIMIT_ERROR);
    const int low = Drive(0)->IndexToAddress(0, 5), high = Drive(0)->IndexToAddress(0, 3);
    Reads reads;
    for (const char* typed : {"", "abc", "12abc"}) {
        frame->ShowEventText(QString());
        Type(pumpPage, 4, QString::fromLatin1(typed));
        EXPECT_EQ(reads.Within(Drive(0), low, low) + reads.Within(Drive(0), high, high), 0) << typed;
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == pumpError; }, kWaitMs)) << typed;
        EXPECT_EQ(Cell(pumpPage, 4, 3), shown) << typed;
    }
    EXPECT_EQ(Drive(0)->GetValue(0, 4), stored);
    // Nor is a check that ends with such a text silent: it is refused with the limit error.
    frame->ShowEventText(QString());
    EXPECT_TRUE(Pane()->ApplyCheckedValue(Drive(0), 0, 4, shown, QStringLiteral("12abc")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == pumpError; }, kWaitMs));
    EXPECT_EQ(Drive(0)->GetValue(0, 4), stored);
    {
        std::lock_guard<std::recursive_mutex> guard(Drive(0)->Lock());
        EXPECT_EQ(Drive(0)->GetConverterFile()->GetModifyCount(), 0);
    }
}

TEST_F(GroupPages, AValueInRangeIsWrittenToTheDriveAndPaintsThePageAndTheEditor)
{
    MarkedList marked(Drive(1));
    CFormviewParaEdit* editor = Show(1);
    CFormViewMould* page = Open(1, 5);
    ASSERT_TRUE(editor && page);
    CMachine* fan = Drive(1);
    Type(page, 1, QStringLiteral("2.5"));
    // The value was stored, the cell follows the drive's notification in the drive's form.
    EXPECT_EQ(fan->GetValue(5, 1), 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(page, 1, 3) == "2.50"; }, kWaitMs));
    EXPECT_EQ(page->GetTree()->GetItemBkColor(page->RowOf(1), 3), kWrittenCell);
    EXPECT_EQ(editor->GetTree()->GetItemBkColor(editor->ItemOf(5, 1), 3), kWrittenCell);
    EXPECT_EQ(marked.calls, std::vector<std::string>{"MarkWritten P05.01"});
    EXPECT_TRUE(DriveHolds(fan, 5, 1, 250));

    // The same value in another form writes nothing: 2.50 over 2.50.
    marked.calls.clear();
    Type(page, 1, QStringLiteral("2.500"));
    EXPECT_TRUE(marked.calls.empty());
    // An option value goes by its number.
    CFormViewMould* zero = Open(1, 0);
    Click(zero, 0, 3);
    EXPECT_EQ(zero->OptionTextsOfClick().size(), 3);
    zero->ApplyValue(0, 0, Cell(zero, 0, 3), QStringLiteral("2:Third"));
    EXPECT_EQ(fan->GetValue(0, 0), 2);
    // Not the page's group, or no drive: nothing.
    zero->ApplyValue(5, 1, QStringLiteral("2.50"), QStringLiteral("3"));
    EXPECT_EQ(fan->GetValue(5, 1), 250);
}

// Through the main window: the current drive changes while the check waits.
TEST_F(GroupPages, ADependentLimitIsAppliedToTheDriveThatCheckedIt)
{
    // KV300 P00.04 lies between P00.05 and P00.03, which the pump reads first.
    CFormViewMould* page = Open(0, 0);
    ASSERT_NE(page, nullptr);
    CMachine* pump = Drive(0);
    Type(page, 4, QStringLiteral("40.00"));
    ASSERT_TRUE(WaitForValue(pump, 0, 4, 4000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cell(page, 4, 3) == "40.00"; }, kWaitMs));
    EXPECT_EQ(page->GetTree()->GetItemBkColor(page->RowOf(4), 3), kWrittenCell);
    EXPECT_TRUE(DriveHolds(pump, 0, 4, 4000));

    // Checked on the pump, completed after the fan became current and its group 0 was opened: the
    // page keeps the fan, the value goes to the pump, and the marked list, which shows the fan
    // then, paints none of its cells.
    MarkedList marked(pump);
    Click(page, 4, 3);
    ASSERT_NE(page->GetTree()->EditLabel(page->RowOf(4), 3), nullptr);
    auto* edit = qobject_cast<QLineEdit*>(page->GetTree()->GetEditControl());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("30.00"));
    QTest::keyClick(edit, Qt::Key_Return);
    // No event was handled since: the reads' answers wait for the loop.
    frame->OpenTreeItem(1, CMainFrame::kKindGroupFirst + 0, QString());
    marked.machine = Drive(1);
    EXPECT_EQ(page->GetMachine(), Drive(1));
    ASSERT_TRUE(WaitForValue(pump, 0, 4, 3000));
    EXPECT_EQ(page->GetMachine(), Drive(1));
    EXPECT_TRUE(DriveHolds(pump, 0, 4, 3000));
    EXPECT_NE(Drive(1)->GetValue(0, 4), 3000);
    EXPECT_TRUE(marked.calls.empty());

    // Out of range: the stored value is shown again and the limit error reported.
    page = Open(0, 0);
    Type(page, 4, QStringLiteral("60.00"));
    const QString error = frame->CommEventText(pump, 0 << 24 | 4 << 16 | COMM_EVT_LIMIT_ERROR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == error; }, kWaitMs));
    EXPECT_EQ(pump->GetValue(0, 4), 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(page, 4, 3) == "30.00"; }, kWaitMs));
}

// --- Marks, commands, keys --------------------------------------------------------------------

TEST_F(GroupPages, MarksShowTickedAndTheBoxesMarkThroughTheOtherViews)
{
    {
        std::lock_guard<std::recursive_mutex> guard(Drive(1)->Lock());
        CConverterFile* file = Drive(1)->GetConverterFile();
        ASSERT_NE(file, nullptr);
        for (int code : {0 << 16 | 1, 0 << 16 | 7, 10 << 16 | 99}) {
            tagValueInfo mark;
            mark.nValue[0] = code;
            ASSERT_TRUE(file->AddMark(mark));
        }
    }
    MarkedList marked;
    CFormviewParaEdit* editor = Show(1);
    CFormViewMould* page = Open(1, 0);
    ASSERT_TRUE(editor && page);
    CTreeListCtrl* tree = page->GetTree();
    for (int i = 0; i < page->RowCount(); ++i)
        EXPECT_EQ(tree->GetCheck(page->RowOf(i)), i == 1 || i == 7) << i;
    EXPECT_TRUE(Open(1, 10)->GetTree()->GetCheck(Pane()->GetPage(10)->RowOf(99)));

    // A click on a box marks and unmarks through the marked list and the editor.
    ClickCheckBox(page, 2);
    EXPECT_TRUE(tree->GetCheck(page->RowOf(2)));
    EXPECT_EQ(editor->GetTree()->GetItemImageEx(editor->ItemOf(0, 2), 0), kMarked);
    ClickCheckBox(page, 1);
    EXPECT_FALSE(tree->GetCheck(page->RowOf(1)));
    EXPECT_EQ(editor->GetTree()->GetItemImageEx(editor->ItemOf(0, 1), 0), kUnmarked);
    EXPECT_EQ(marked.calls, (std::vector<std::string>{"AddMarked P00.02", "RemoveMarked P00.01"}));
    // A click elsewhere in the row marks nothing.
    marked.calls.clear();
    Click(page, 3, 2);
    EXPECT_TRUE(marked.calls.empty());

    // The editor reaches the page of the group through the window, whichever page was made last.
    if (IGroupPageView* any = GetFormViewMould())
        any->CheckParameter(0, 3);
    Pane()->GetPage(50)->UncheckParameter(0, 2);
    EXPECT_TRUE(tree->GetCheck(page->RowOf(3)));
    EXPECT_FALSE(tree->GetCheck(page->RowOf(2)));

    // The whole group, then no mark.
    marked.calls.clear();
    page->OnCommand(ID_GROUP_SELECT);
    for (int i = 0; i < page->RowCount(); ++i)
        EXPECT_TRUE(tree->GetCheck(page->RowOf(i))) << i;
    EXPECT_EQ(static_cast<int>(marked.calls.size()), page->RowCount() - 2); // rows 3 and 7 were ticked
    marked.calls.clear();
    page->OnCommand(ID_GROUP_UNSELECT);
    for (int i = 0; i < page->RowCount(); ++i)
        EXPECT_FALSE(tree->GetCheck(page->RowOf(i))) << i;
    EXPECT_EQ(static_cast<int>(marked.calls.size()), page->RowCount());
    EXPECT_EQ(editor->GetTree()->GetItemImageEx(editor->ItemOf(0, 7), 0), kUnmarked);
}

// A project opened over the open one makes a new parameter window before the old one goes, and the
// old pages go last: the editor and the marked list still tick the new window's pages.
TEST_F(GroupPages, TicksReachTheNewPagesAfterAProjectIsOpenedOverTheOpenOne)
{
    ASSERT_NO_FATAL_FAILURE(ReopenProject());
    MarkedList marked(Drive(1));
    CFormViewMould* page = Open(1, 0);
    CFormviewParaEdit* editor = Show(1);
    ASSERT_TRUE(editor && page);
    CTreeListCtrl* tree = editor->GetTree();
    editor->OnExpandAll();
    const HTREEITEM row = editor->ItemOf(0, 2);
    tree->EnsureVisible(row, 0);
    Settle();
    RECT r;
    ASSERT_TRUE(tree->GetItemRect(row, 0, &r, 0x80));
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(tree->GetItemImageEx(row, 0), kMarked);
    EXPECT_TRUE(page->GetTree()->GetCheck(page->RowOf(2)));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_FALSE(page->GetTree()->GetCheck(page->RowOf(2)));
    EXPECT_EQ(marked.calls, (std::vector<std::string>{"AddMarked P00.02", "RemoveMarked P00.02"}));
}

TEST_F(GroupPages, TheBitEditorOpensOnWholeNumbersOnly)
{
    Dialogs dialogs;
    CFormViewMould* page = Open(1, 0);
    ASSERT_NE(page, nullptr);
    CMachine* fan = Drive(1);
    // Tenths (scale 10): disabled; a read-only row: disabled.
    Click(page, 7, 3);
    EXPECT_FALSE(Enabled(page, ID_GROUP_MULTI_RADIX));
    page->OnCommand(ID_GROUP_MULTI_RADIX);
    EXPECT_TRUE(dialogs.edited.empty());
    Click(page, 4, 3);
    EXPECT_FALSE(Enabled(page, ID_GROUP_MULTI_RADIX));
    // A hexadecimal value at scale 1: the dialog opens on the stored value; its answer is stored,
    // written and painted.
    Click(page, 2, 3);
    ASSERT_TRUE(Enabled(page, ID_GROUP_MULTI_RADIX));
    dialogs.answer = 0x1234;
    page->OnCommand(ID_GROUP_MULTI_RADIX);
    ASSERT_EQ(dialogs.edited.size(), 1u);
    EXPECT_EQ(dialogs.edited[0].code, 0 << 16 | 2);
    EXPECT_EQ(fan->GetValue(0, 2), 0x1234);
    EXPECT_EQ(page->GetTree()->GetItemBkColor(page->RowOf(2), 3), kWrittenCell);
    EXPECT_TRUE(DriveHolds(fan, 0, 2, 0x1234));
    // A double click on the value of a hexadecimal row opens it too.
    Click(page, 2, 3, true);
    EXPECT_EQ(dialogs.edited.size(), 2u);
    // A click on the value of a read-only row arms nothing.
    Click(page, 4, 3);
    EXPECT_EQ(page->EditItem(), 0u);
    EXPECT_EQ(page->EditColumn(), -1);
}

TEST_F(GroupPages, F5ReadsTheGroupOfAConnectedDriveAndTellsWhenItIsNot)
{
    Reads reads;
    CFormViewMould* page = Open(1, 5);
    ASSERT_NE(page, nullptr);
    CMachine* fan = Drive(1);
    EXPECT_TRUE(Enabled(page, ID_GROUP_REFRESH));
    QTest::keyClick(page->GetTree(), Qt::Key_F5);
    EXPECT_EQ(reads.Within(fan, RegisterOf(5, 0), RegisterOf(5, 4)), 1);
    EXPECT_TRUE(Asked().empty());
    // The key goes on to the table after the read is queued.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_FALSE(page->eventFilter(page->GetTree(), &press));

    fan->Disconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fan->GetConnState() != MACHINE_STATE_CONNECTED; }, kWaitMs));
    Settle();
    EXPECT_FALSE(Enabled(page, ID_GROUP_REFRESH));
    const int reads0 = reads.Within(fan, RegisterOf(5, 0), RegisterOf(5, 4));
    const std::size_t asked = Asked().size();
    EXPECT_TRUE(page->eventFilter(page->GetTree(), &press));
    ASSERT_EQ(Asked().size(), asked + 1);
    EXPECT_EQ(Asked().back(), Text("IDS_CFormViewMould_str12"));
    EXPECT_EQ(reads.Within(fan, RegisterOf(5, 0), RegisterOf(5, 4)), reads0);
}

TEST_F(GroupPages, HelpOpensTheGroupsTopic)
{
    RecordingHelp help;
    CFormViewMould* page = Open(1, 9);
    ASSERT_NE(page, nullptr);
    page->OnCommand(ID_GROUP_HELP);
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown[0].topic, 10009);
    EXPECT_TRUE(help.shown[0].file.endsWith("Help/EN_VQ7400/index.html")) << help.shown[0].file.toStdString();
    // A page without a drive opens nothing.
    Pane()->GetPage(30)->OnHelp();
    EXPECT_EQ(help.shown.size(), 1u);
}

TEST_F(GroupPages, UpdateValuesIgnoresCodesOutsideTheTable)
{
    CFormViewMould* page = Open(1, 10);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 100; ++i)
        Store(Drive(1), 10, i, 5000);
    struct {
        int code, count;
    } const ignored[] = {{-1, 5}, {101 << 8 | 0, 5}, {10 << 8 | 201, 5}, {5 << 8 | 0, 5}};
    for (const auto& c : ignored) {
        page->UpdateValues(c.code, c.count);
        for (int i = 0; i < 100; ++i)
            ASSERT_NE(Cell(page, i, 3), "5000") << c.code << " " << i;
    }
    // Indexes beyond the group are skipped: the last row is rewritten, nothing else happens.
    page->UpdateValues(10 << 8 | 98, 20);
    EXPECT_EQ(Cell(page, 98, 3), "5000");
    EXPECT_EQ(Cell(page, 99, 3), "5000");
    EXPECT_NE(Cell(page, 97, 3), "5000");
}

// --- Drives that go ----------------------------------------------------------------------------

TEST_F(GroupPages, ADeletedDriveIsHeldByNoView)
{
    CFormviewParaEdit* editor = Show(1);
    CFormViewMould* zero = Open(1, 0);
    CFormViewMould* ten = Open(1, 10);
    ASSERT_TRUE(editor && zero && ten);
    // Page 5 keeps the pump: only the pages that hold the fan follow.
    CFormViewMould* five = Open(0, 5);
    CMachine* fan = Drive(1);
    CMachine* pump = Drive(0);
    frame->OpenTreeItem(1, 2, QString());
    Settle();
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(fan));
    Settle();
    EXPECT_NE(editor->GetMachine(), fan);
    for (int g = 0; g < CAllParaTabPane::kGroups; ++g)
        EXPECT_NE(Pane()->GetPage(g)->GetMachine(), fan) << g;
    EXPECT_EQ(five->GetMachine(), pump);
    // The pump has group 0 but not group 10.
    EXPECT_EQ(ten->GetMachine(), nullptr);
    EXPECT_EQ(ten->RowCount(), 0);
    // What reaches the views after the drive went touches no drive that is gone.
    Pane()->UpdateValues(10 << 24 | 0 << 16 | 5);
    ten->OnCommand(ID_GROUP_SELECT);
    ten->OnCommand(ID_GROUP_REFRESH);
    ten->ShowFocusedOptions();
    zero->ShowFocusedOptions();
    Settle();
    // The project closes: the window goes with its frame.
    frame->CloseProjectViews();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetAllParaTabPane(), nullptr);
    EXPECT_EQ(GetFormViewMould(), nullptr);
    EXPECT_EQ(GetMachineViews(), nullptr);
}

// --- The tip -----------------------------------------------------------------------------------

TEST_F(GroupPages, TheTipIsCentredWithItsTopAtHalfHeight)
{
    CFormViewTip* tip = Pane()->Tip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->TipText(), Text("IDS_CFormViewTip_str2"));
    for (QSize size : {QSize(880, 480), QSize(1200, 700)}) {
        tip->resize(size);
        const QImage image = tip->grab().toImage();
        const QRgb back = image.pixel(0, 0);
        int top = image.height(), left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != back) {
                    top = std::min(top, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "nothing drawn";
        // Glyphs start a little below their line's top; nothing lies above the middle.
        EXPECT_GE(top, size.height() / 2);
        EXPECT_LE(top, size.height() / 2 + 8);
        EXPECT_LE(std::abs((left + right) / 2 - size.width() / 2), 4) << left << " " << right;
        EXPECT_EQ(tip->TextRect().top(), size.height() / 2);
    }
}

// A parameter with more options than a drop-down list offers.
class GroupPageOptions : public GroupPages {
protected:
    void SetUp() override
    {
        // 120 options: a cell holds fewer, so the second half goes on in a continuation row.
        std::string first, second;
        for (int v = 0; v < 120; ++v)
            (v < 60 ? first : second) += (v % 60 ? "\n" : "") + std::to_string(v) + ":C" + std::to_string(v);
        extraGroups = GroupRow(12, "Options") + Row(12, 0, "Many options", "0", 1, 0, 0, "0", "119", "-", first) +
                      "INSERT INTO FUNCODE_290 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                      "NULL, '" +
                      second + "');\n";
        GroupPages::SetUp();
    }
};

TEST_F(GroupPageOptions, TheOptionListShowsEveryOptionAndTheDropDownTheFirstHundred)
{
    CFormViewMould* page = Open(1, 12);
    ASSERT_NE(page, nullptr);
    Click(page, 0, 3);
    CMyListBox* list = page->GetOptionList();
    ASSERT_EQ(list->count(), 1 + 120);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("0:C0"));
    EXPECT_EQ(list->item(120)->text(), QStringLiteral("119:C119"));
    EXPECT_EQ(page->OptionTextsOfClick().size(), 100);
    EXPECT_EQ(page->OptionTextsOfClick().back(), QStringLiteral("99:C99"));
}

} // namespace
