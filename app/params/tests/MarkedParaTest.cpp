// The marked-parameters list in tab 1 of the statistics pane of the real main frame, against the
// simulated KV300 "pump" and VQ7400 "fan" over Modbus-TCP: marks from the editor and the group
// pages, the records in the drive's "mark.kxdb", the drive's watch of the marked runs, the hidden
// group, value changes by register range and editing in place through the write path.
#include "DlgHex.h"
#include "DlgSetPassWord.h"
#include "FormViewSelectPara.h"
#include "GroupPageTestSupport.h"
#include "ParamTestViews.h"

#include <filebase/DataFile.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenu>

namespace {

using namespace grouppagetest;

// Groups the marked list needs beyond the test version: an option list whose values are not
// 0, 1, 2, one with more options than a drop-down list offers, a signed decimal value with one
// decimal and a hexadecimal value the user may not write.
std::string MarkedGroups()
{
    // 120 options: a cell holds fewer, so the second half goes on in a continuation row.
    std::string first, second;
    for (int v = 0; v < 120; ++v)
        (v < 60 ? first : second) += (v % 60 ? "\n" : "") + std::to_string(v) + ":C" + std::to_string(v);
    std::string s = GroupRow(12, "Marked list");
    s += Row(12, 0, "Sparse option", "0", 1, 0, 0, "0", "5", "-", "0:Zero\n2:Two\n5:Five");
    s += Row(12, 1, "Many options", "0", 1, 0, 0, "0", "119", "-", first);
    s += "INSERT INTO FUNCODE_290 VALUES('/', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '" + second +
         "');\n";
    s += Row(12, 2, "Signed tenths", "0.0", -10, 0, 1, "-100.0", "100.0", "%");
    s += Row(12, 3, "Read-only mask", "0x0011", 1, 2, 2, "0", "255");
    return s;
}

// Cyclic reads a drive queues (the watch of a marked run) and the task removals it asks for.
class Watches : public IMachineTaskObserver {
public:
    Watches() { SetMachineTaskObserver(this); }
    ~Watches() override { SetMachineTaskObserver(nullptr); }
    void OnTaskQueued(const CMachine* m, const tagTaskItem& task, bool accepted) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (accepted && task.byFunCode == 3 && task.nPeriod == WATCH_READ_PERIOD_MS)
            reads_.push_back({m, task.nRegister, task.nCount});
    }
    void OnTasksModified(const CMachine* m, const tagUserAction&, u16 value, bool) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (value == TASK_STATE_DELETE)
            removals_.push_back(m);
    }
    int ReadsCovering(const CMachine* m, int reg)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(std::count_if(reads_.begin(), reads_.end(), [&](const Read& r) {
            return r.machine == m && r.reg <= reg && reg < r.reg + r.count;
        }));
    }
    int Removals(const CMachine* m)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return static_cast<int>(std::count(removals_.begin(), removals_.end(), m));
    }

private:
    struct Read {
        const CMachine* machine;
        int reg, count;
    };
    std::mutex lock_;
    std::vector<Read> reads_;
    std::vector<const CMachine*> removals_;
};

class MarkedPara : public GroupPages {
protected:
    MarkedPara() { extraGroups = MarkedGroups(); }
    void SetUp() override
    {
        InstallMarkedParaView();
        GroupPages::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(List(), nullptr);
        frame->resize(1400, 900);
        shellviews::Statistics()->ShowAndActivateTab(1);
        Settle();
    }
    void TearDown() override
    {
        CDlgHex::SetModalHook({});
        CDlgSetPassWord::SetModalHook({});
        GroupPages::TearDown();
        InstallMarkedParaView(false);
    }

    static CFormViewSelectPara* List() { return GetFormViewSelectParaView(); }
    static int Code(int g, int i) { return (g << 16) | i; }

    // The mark records of a drive as its converter file holds them.
    static std::vector<int> Marks(CMachine* m)
    {
        std::vector<int> out;
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        CConverterFile* file = m->GetConverterFile();
        for (int k = 0; file && k < file->GetMarkCount(); ++k)
            out.push_back(file->GetMark(k)->nValue[0]);
        return out;
    }
    // The same, read back from the drive's "mark.kxdb".
    static std::vector<int> MarksOnDisk(CMachine* m)
    {
        std::string path;
        {
            std::lock_guard<std::recursive_mutex> guard(m->Lock());
            path = m->GetConverterFile()->GetFolder() + "/mark.kxdb";
        }
        // The drive holds its file open: the test reads a copy of it.
        TempDir copy;
        const std::string readBack = (copy.path() / "mark.kxdb").string();
        std::error_code error;
        fs::copy_file(path, readBack, error);
        EXPECT_FALSE(error) << error.message();
        CDataFile file;
        EXPECT_EQ(file.Open(readBack, false), ERR_OK);
        std::vector<int> out;
        for (int k = 0; k < file.GetTipCount(); ++k) {
            const tagValueInfo* r = file.GetTip(k);
            EXPECT_EQ(r->nValCount, 1);
            EXPECT_EQ(r->nStrCount, 0);
            out.push_back(r->nValue[0]);
        }
        return out;
    }
    static void AddRecord(CMachine* m, int code)
    {
        tagValueInfo r;
        r.nStrCount = 0;
        r.nValCount = 1;
        r.nValue[0] = code;
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        m->GetConverterFile()->AddMark(r);
    }
    // The code cells of the list's rows, in row order.
    static std::vector<QString> Codes()
    {
        std::vector<QString> out;
        for (int k = 0; k < List()->RowCount(); ++k)
            out.push_back(List()->GetTree()->GetItemText(List()->RowAt(k), 1));
        return out;
    }
    static QString ListValue(int g, int i)
    {
        return List()->GetTree()->GetItemText(List()->RowOf(g, i), CFormViewSelectPara::kValueColumn);
    }
    // Ticks or unticks Pgg.ii in the parameter editor, as the user clicks its mark column.
    void TickInEditor(int drive, int g, int i)
    {
        CFormviewParaEdit* editor = Show(drive);
        ASSERT_NE(editor, nullptr);
        editor->OnExpandAll();
        Settle();
        CTreeListCtrl* tree = editor->GetTree();
        const HTREEITEM item = editor->ItemOf(g, i);
        ASSERT_NE(item, 0u);
        tree->EnsureVisible(item, 0);
        Settle();
        RECT r;
        ASSERT_TRUE(tree->GetItemRect(item, 0, &r, 0x80));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        Settle();
    }
    static int EditorMark(int g, int i)
    {
        CFormviewParaEdit* editor = GetFormviewParaEdit();
        return editor->GetTree()->GetItemImageEx(editor->ItemOf(g, i), 0);
    }
    // Clicks (or double-clicks) a cell of the list's row of Pgg.ii.
    void ClickList(int g, int i, int column, bool twice = false)
    {
        CTreeListCtrl* tree = List()->GetTree();
        const HTREEITEM item = List()->RowOf(g, i);
        ASSERT_NE(item, 0u);
        tree->EnsureVisible(item, column);
        Settle();
        RECT r;
        ASSERT_TRUE(tree->GetItemRect(item, column, &r, 0x80));
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        if (twice)
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    QLineEdit* OpenValueEdit(int g, int i)
    {
        ClickList(g, i, CFormViewSelectPara::kValueColumn, true);
        return qobject_cast<QLineEdit*>(List()->GetTree()->GetEditControl());
    }

    Watches watches;
};

TEST_F(MarkedPara, TickingInTheEditorOrOnAPageAddsARowARecordAndTheWatchOfItsRun)
{
    CMachine* pump = Drive(0);
    const int reg = pump->IndexToAddress(1, 1);
    ASSERT_GT(reg, 0);
    TickInEditor(0, 1, 1);
    ASSERT_EQ(List()->GetMachine(), pump);
    EXPECT_EQ(Codes(), std::vector<QString>{QStringLiteral("P01.01")});
    EXPECT_EQ(MarksOnDisk(pump), std::vector<int>{Code(1, 1)});
    EXPECT_EQ(watches.ReadsCovering(pump, reg), 1);
    EXPECT_TRUE(List()->GetTree()->GetCheck(List()->RowAt(0)));
    EXPECT_EQ(List()->GetTree()->GetItemTextColor(List()->RowAt(0), CFormViewSelectPara::kValueColumn),
              paramkit::kValueText);

    // A second parameter of the same run, ticked on its group page: its row and record, and the
    // run stays watched once.
    CFormViewMould* page = Open(0, 1);
    ASSERT_NE(page, nullptr);
    const int reg2 = pump->IndexToAddress(1, 2);
    ClickCheckBox(page, 2);
    EXPECT_EQ(Codes(), (std::vector<QString>{QStringLiteral("P01.01"), QStringLiteral("P01.02")}));
    EXPECT_EQ(MarksOnDisk(pump), (std::vector<int>{Code(1, 1), Code(1, 2)}));
    const bool sameRun = watches.ReadsCovering(pump, reg2) == 1;

    // The run's read ends with the last mark in it.
    const int removalsBefore = watches.Removals(pump);
    ClickCheckBox(page, 1);
    EXPECT_EQ(Codes(), std::vector<QString>{QStringLiteral("P01.02")});
    EXPECT_EQ(MarksOnDisk(pump), std::vector<int>{Code(1, 2)});
    EXPECT_EQ(EditorMark(1, 1), paramkit::kUnmarked);
    if (sameRun) {
        EXPECT_EQ(watches.Removals(pump), removalsBefore) << "P01.02 still lies in the run";
    }
    const int removalsBetween = watches.Removals(pump);
    ClickCheckBox(page, 2);
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(MarksOnDisk(pump).empty());
    EXPECT_EQ(watches.Removals(pump), removalsBetween + 1);
}

TEST_F(MarkedPara, TickingAMarkedParameterAgainAddsNoRowAndNoRecord)
{
    CMachine* pump = Drive(0);
    TickInEditor(0, 1, 1);
    TickInEditor(0, 1, 3);
    // The page ticks what is marked already, as it does when it is filled or ticked twice.
    List()->AddMarked(1, 1);
    List()->AddMarked(1, 3);
    EXPECT_EQ(Codes(), (std::vector<QString>{QStringLiteral("P01.01"), QStringLiteral("P01.03")}));
    EXPECT_EQ(Marks(pump), (std::vector<int>{Code(1, 1), Code(1, 3)}));
    // Row and record stay paired: the box of the second row unmarks the second parameter.
    treeclick::ClickRowPart(List()->GetTree(), List()->RowAt(1), TVHT_ONITEMSTATEICON, 0);
    EXPECT_EQ(Codes(), std::vector<QString>{QStringLiteral("P01.01")});
    EXPECT_EQ(Marks(pump), std::vector<int>{Code(1, 1)});
    EXPECT_EQ(EditorMark(1, 3), paramkit::kUnmarked);
    EXPECT_EQ(EditorMark(1, 1), paramkit::kMarked);
}

TEST_F(MarkedPara, ShowingADriveDropsTheRecordsOfTheHiddenGroupAndKeepsTheOthersInOrder)
{
    CMachine* fan = Drive(1);
    ASSERT_EQ(fan->GetHiddenGroup(), 99);
    for (int code : {Code(5, 1), Code(99, 1), Code(99, 0), Code(5, 3)})
        AddRecord(fan, code);
    CFormViewMould* page = Open(1, 5);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Codes(), (std::vector<QString>{QStringLiteral("P05.01"), QStringLiteral("P05.03")}));
    EXPECT_EQ(MarksOnDisk(fan), (std::vector<int>{Code(5, 1), Code(5, 3)}));
    EXPECT_TRUE(page->GetTree()->GetCheck(page->RowOf(1)));
    EXPECT_TRUE(page->GetTree()->GetCheck(page->RowOf(3)));
    EXPECT_FALSE(page->GetTree()->GetCheck(page->RowOf(2)));

    // Another drive and back: the same rows.
    Show(0);
    EXPECT_TRUE(Codes().empty());
    Show(1);
    EXPECT_EQ(Codes(), (std::vector<QString>{QStringLiteral("P05.01"), QStringLiteral("P05.03")}));
    EXPECT_EQ(EditorMark(5, 1), paramkit::kMarked);
}

TEST_F(MarkedPara, SwitchingTheFactoryModeOffDropsItsMarksAndOnRestoresNothing)
{
    CMachine* fan = Drive(1);
    SetHiddenParamMode(true);
    Settle();
    Show(1);
    List()->AddMarked(5, 2);
    // The factory parameter is ticked on its page, which marks it in the editor too.
    CFormViewMould* factoryPage = Open(1, 99);
    ASSERT_NE(factoryPage, nullptr);
    ClickCheckBox(factoryPage, 1);
    EXPECT_EQ(Codes(), (std::vector<QString>{QStringLiteral("P05.02"), QStringLiteral("P99.01")}));
    EXPECT_EQ(EditorMark(99, 1), paramkit::kMarked);
    SetHiddenParamMode(false);
    Settle();
    EXPECT_EQ(Codes(), std::vector<QString>{QStringLiteral("P05.02")});
    EXPECT_EQ(MarksOnDisk(fan), std::vector<int>{Code(5, 2)});
    EXPECT_FALSE(factoryPage->GetTree()->GetCheck(factoryPage->RowOf(1)));
    if (GetFormviewParaEdit()->ItemOf(99, 1)) {
        EXPECT_EQ(EditorMark(99, 1), paramkit::kUnmarked);
    }
    SetHiddenParamMode(true);
    Settle();
    EXPECT_EQ(Codes(), std::vector<QString>{QStringLiteral("P05.02")});
    EXPECT_EQ(Marks(fan), std::vector<int>{Code(5, 2)});
}

TEST_F(MarkedPara, ClearAllEmptiesTheListTheRecordsAndTheTicks)
{
    CMachine* pump = Drive(0);
    for (int i : {1, 2, 3})
        TickInEditor(0, 1, i);
    CFormViewMould* page = Open(0, 1);
    ASSERT_EQ(List()->RowCount(), 3);
    CCmdUI ui(ID_SELECT_CLEAR_MARKS);
    List()->OnUpdateCommand(&ui);
    EXPECT_TRUE(ui.IsEnabled());
    List()->OnCommand(ID_SELECT_CLEAR_MARKS);
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(MarksOnDisk(pump).empty());
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(EditorMark(1, i), paramkit::kUnmarked) << i;
        EXPECT_FALSE(page->GetTree()->GetCheck(page->RowOf(i))) << i;
    }
    CCmdUI after(ID_SELECT_CLEAR_MARKS);
    List()->OnUpdateCommand(&after);
    EXPECT_FALSE(after.IsEnabled());
}

// After a project is opened over the open one, the editor's group tick and its clear, and the
// list's own unmark and its drive, reach the pages of the new parameter window.
TEST_F(MarkedPara, AfterAProjectIsOpenedOverTheOpenOneEveryTickReachesTheNewPages)
{
    ASSERT_NO_FATAL_FAILURE(ReopenProject());
    CMachine* pump = Drive(0);
    CFormViewMould* page = Open(0, 1);
    ASSERT_NE(page, nullptr);
    CFormviewParaEdit* editor = Show(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(Pane()->GetPage(1), page);
    editor->OnExpandAll();
    Settle();
    // The rows of group 1 on the page, and those of them ticked.
    std::vector<int> rows;
    for (int i = 0; i < pump->GetFunCodeData()->GetGroup(1)->count; ++i)
        if (page->RowOf(i))
            rows.push_back(i);
    ASSERT_GE(rows.size(), 3u);
    auto ticked = [&] {
        std::vector<int> out;
        for (int i : rows)
            if (page->GetTree()->GetCheck(page->RowOf(i)))
                out.push_back(i);
        return out;
    };

    // The whole group, chosen on the group's row in the editor.
    treeclick::ClickCell(editor->GetTree(), editor->ItemOf(1, -1), 1);
    editor->OnCommand(ID_PARA_SELECT_GROUP);
    Settle();
    EXPECT_EQ(ticked(), rows);
    EXPECT_EQ(List()->RowCount(), static_cast<int>(rows.size()));

    // The list's box of P01.02 unmarks it.
    treeclick::ClickRowPart(List()->GetTree(), List()->RowOf(1, 2), TVHT_ONITEMSTATEICON, 0);
    std::vector<int> left = rows;
    left.erase(std::find(left.begin(), left.end(), 2));
    EXPECT_EQ(ticked(), left);

    // The list given the drive again (after another one) ticks the drive's marks on the page.
    for (int i : rows)
        page->GetTree()->SetCheck(page->RowOf(i), false);
    List()->SetMachine(Drive(1));
    List()->SetMachine(pump);
    Settle();
    EXPECT_EQ(ticked(), left);

    // Every mark away, from the editor.
    editor->OnCommand(ID_PARA_CLEAR_MARKS);
    Settle();
    EXPECT_TRUE(ticked().empty());
    EXPECT_EQ(List()->RowCount(), 0);
}

TEST_F(MarkedPara, AValueChangeRewritesExactlyTheMarkedRowsOfItsRegisters)
{
    CMachine* fan = Drive(1);
    Show(1);
    fan->Disconnect(); // no answer rewrites a value meanwhile
    Settle();
    for (int i : {9, 10, 12, 13, 14})
        List()->AddMarked(10, i);
    for (int i : {9, 10, 12, 13, 14}) {
        Store(fan, 10, i, static_cast<u16>(500 + i));
        List()->GetTree()->SetItemText(List()->RowOf(10, i), QStringLiteral("x"), CFormViewSelectPara::kValueColumn);
    }
    List()->UpdateValues((10 << 24) | (10 << 16) | 4);
    EXPECT_EQ(ListValue(10, 9), QStringLiteral("x"));
    EXPECT_EQ(ListValue(10, 10), QStringLiteral("510"));
    EXPECT_EQ(ListValue(10, 12), QStringLiteral("512"));
    EXPECT_EQ(ListValue(10, 13), QStringLiteral("513"));
    EXPECT_EQ(ListValue(10, 14), QStringLiteral("x"));
}

TEST_F(MarkedPara, AnOptionShowsTheSameTextAfterAddingRefreshingAndAValueChange)
{
    CMachine* fan = Drive(1);
    Show(1);
    fan->Disconnect();
    Settle();
    for (int v : {0, 2, 5}) {
        SCOPED_TRACE(v);
        Store(fan, 12, 0, static_cast<u16>(v));
        List()->AddMarked(12, 0);
        const QString added = ListValue(12, 0);
        EXPECT_TRUE(added.startsWith(QString::number(v) + QLatin1Char(':'))) << added.toStdString();
        List()->RefreshAll();
        EXPECT_EQ(ListValue(12, 0), added);
        List()->UpdateValues((12 << 24) | (0 << 16) | 1);
        EXPECT_EQ(ListValue(12, 0), added);
        List()->RemoveMarked(12, 0);
    }
    // A value no option has shows the no-option text.
    Store(fan, 12, 0, 3);
    List()->AddMarked(12, 0);
    EXPECT_EQ(ListValue(12, 0), GetUnknownValueText());
}

TEST_F(MarkedPara, AnEditInTheListWritesThroughTheWritePathAndPaintsThreeCells)
{
    CMachine* fan = Drive(1);
    CFormViewMould* page = Open(1, 5);
    ASSERT_NE(page, nullptr);
    List()->AddMarked(5, 1);
    Settle();
    QLineEdit* edit = OpenValueEdit(5, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(List()->IsKeyFilterOn());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("2.5"));
    // The edit ends within the key press; what it left is looked at before any answer of the
    // drive's cyclic read of the run can arrive.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(List()->IsKeyFilterOn());
    EXPECT_EQ(fan->GetValue(5, 1), 250);
    EXPECT_EQ(ListValue(5, 1), QStringLiteral("2.50"));
    EXPECT_EQ(List()->GetTree()->GetItemBkColor(List()->RowOf(5, 1), CFormViewSelectPara::kValueColumn),
              paramkit::kWrittenCell);
    EXPECT_EQ(page->GetTree()->GetItemBkColor(page->RowOf(1), CFormViewMould::kValueColumn), paramkit::kWrittenCell);
    CFormviewParaEdit* editor = GetFormviewParaEdit();
    EXPECT_EQ(editor->GetTree()->GetItemBkColor(editor->ItemOf(5, 1), CFormviewParaEdit::kValueColumn),
              paramkit::kWrittenCell);
    EXPECT_TRUE(DriveHolds(fan, 5, 1, 250));

    // A value outside the limits writes nothing and is not shown. (The row's text itself follows
    // the value messages of the check above and of the cyclic read, which may still be on their
    // way, so the drive is asked what it holds.)
    edit = OpenValueEdit(5, 1);
    ASSERT_NE(edit, nullptr);
    const u16 stored = fan->GetValue(5, 1);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(fan->GetValue(5, 1), stored);
    EXPECT_NE(ListValue(5, 1), QStringLiteral("99"));
    EXPECT_NE(ListValue(5, 1), QStringLiteral("99.00"));
    EXPECT_TRUE(DriveHolds(fan, 5, 1, stored));
}

// What the edit box of a decimal value keeps of a text typed key by key and of the same text
// pasted whole.
TEST_F(MarkedPara, TheEditBoxKeepsToTheKeyFilterForTypedAndPastedText)
{
    struct Case {
        int g, i; // P12.02 has scale -10, P05.00 scale 1
        const char* text;
        const char* typed;
        const char* pasted;
    };
    const Case cases[] = {
        {12, 2, "-1.5", "-1.5", "-1.5"},
        {12, 2, "1-2", "12", ""},
        {12, 2, "1.2.3", "1.23", ""},
        {12, 2, ".5", "5", ""},
        {12, 2, "-.5", "-5", ""},
        {12, 2, "7a", "7", ""},
        {12, 2, "--3", "-3", ""},
        {5, 0, "-3", "3", ""},
        {5, 0, "1.5", "15", ""},
        {5, 0, "42", "42", "42"},
        {12, 2, "10.25", "10.25", "10.25"},
    };
    Show(1);
    List()->AddMarked(12, 2);
    List()->AddMarked(5, 0);
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at P" + std::to_string(c.g) + "." + std::to_string(c.i));
        QLineEdit* edit = OpenValueEdit(c.g, c.i);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.text));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        edit->clear();
        QApplication::clipboard()->setText(QString::fromLatin1(c.text));
        edit->paste();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.pasted));
        // Escape goes on to the edit box and cancels.
        QTest::keyClick(edit, Qt::Key_Escape);
        Settle();
        EXPECT_EQ(List()->GetTree()->GetEditControl() ? List()->GetTree()->GetEditControl()->isVisible() : false,
                  false);
        EXPECT_FALSE(List()->IsKeyFilterOn());
    }
}

TEST_F(MarkedPara, ThePasswordsDoubleClickOpensItsDialogAndNoEditBox)
{
    int shown = 0;
    CDlgSetPassWord::SetModalHook([&](CDlgSetPassWord&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    Show(0);
    ASSERT_EQ(Drive(0)->GetPasswordInput(), 6 * 256);
    List()->AddMarked(6, 0);
    Settle();
    ClickList(6, 0, CFormViewSelectPara::kValueColumn, true);
    EXPECT_EQ(shown, 1);
    QWidget* edit = List()->GetTree()->GetEditControl();
    EXPECT_TRUE(!edit || !edit->isVisible());
}

TEST_F(MarkedPara, AnOptionListOffersAtMostAHundredOptions)
{
    Show(1);
    List()->AddMarked(12, 1);
    List()->AddMarked(12, 0);
    Settle();
    ClickList(12, 1, CFormViewSelectPara::kValueColumn);
    EXPECT_EQ(List()->OptionTextsOfClick().size(), 100);
    EXPECT_EQ(List()->OptionTextsOfClick().front(), QStringLiteral("0:C0"));
    EXPECT_EQ(List()->OptionTextsOfClick().back(), QStringLiteral("99:C99"));
    ClickList(12, 0, CFormViewSelectPara::kValueColumn);
    EXPECT_EQ(List()->OptionTextsOfClick(), (QStringList{"0:Zero", "2:Two", "5:Five"}));
}

TEST_F(MarkedPara, AnOptionChosenInTheDropDownListIsWrittenByItsNumber)
{
    CMachine* fan = Drive(1);
    Show(1);
    List()->AddMarked(12, 0);
    Settle();
    ASSERT_EQ(fan->GetValue(12, 0), 0);
    ClickList(12, 0, CFormViewSelectPara::kValueColumn, true);
    auto* combo = qobject_cast<QComboBox*>(List()->GetTree()->GetEditControl());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    if (!combo->view()->isVisible())
        combo->showPopup();
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_EQ(fan->GetValue(12, 0), 2);
    EXPECT_EQ(ListValue(12, 0), QStringLiteral("2:Two"));
    EXPECT_EQ(List()->GetTree()->GetItemBkColor(List()->RowOf(12, 0), CFormViewSelectPara::kValueColumn),
              paramkit::kWrittenCell);
}

TEST_F(MarkedPara, TheBitDialogWritesAWritableHexadecimalValueAndNeverAReadOnlyOne)
{
    CMachine* fan = Drive(1);
    Show(1);
    List()->AddMarked(0, 9);  // writable mask
    List()->AddMarked(12, 3); // read-only mask
    Settle();
    int shown = 0;
    CDlgHex::SetModalHook([&](CDlgHex& d) {
        ++shown;
        d.ToggleBit(1);
        return d.OnBnClickedOk() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    const u16 readOnlyBefore = fan->GetValue(12, 3);
    ClickList(12, 3, CFormViewSelectPara::kValueColumn, true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(fan->GetValue(12, 3), readOnlyBefore);
    EXPECT_NE(List()->GetTree()->GetItemBkColor(List()->RowOf(12, 3), CFormViewSelectPara::kValueColumn),
              paramkit::kWrittenCell);

    const u16 before = fan->GetValue(0, 9);
    ClickList(0, 9, CFormViewSelectPara::kValueColumn, true);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(fan->GetValue(0, 9), before ^ 0x2);
    EXPECT_EQ(List()->GetTree()->GetItemBkColor(List()->RowOf(0, 9), CFormViewSelectPara::kValueColumn),
              paramkit::kWrittenCell);
}

TEST_F(MarkedPara, HelpOpensTheTopicOfTheFocusedRowsGroup)
{
    RecordingHelp help;
    Show(0);
    List()->AddMarked(1, 2);
    Settle();
    List()->GetTree()->SelectItem(List()->RowAt(0), 0);
    List()->OnCommand(ID_SELECT_HELP);
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown[0].topic, 10001);
    EXPECT_EQ(help.shown[0].command, paramkit::kHelpContext);
    EXPECT_TRUE(help.shown[0].file.endsWith(QStringLiteral("Help/EN_KV300/index.html")));
    // The context menu offers both commands.
    ClickList(1, 2, 2);
    CTreeListCtrl* tree = List()->GetTree();
    RECT r;
    ASSERT_TRUE(tree->GetItemRect(List()->RowAt(0), 2, &r, 0x80));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    Settle();
    ASSERT_NE(List()->ContextMenu(), nullptr);
    const auto actions = List()->ContextMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), Text("IDS_RBT_MENU_CLEAR_ALL_Str"));
    EXPECT_EQ(actions[1]->text(), Text("IDS_CHM"));
    List()->ContextMenu()->close();
}

} // namespace
