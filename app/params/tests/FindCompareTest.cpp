// The find box and the comparison with defaults through the real main frame, against the
// simulated KV300 "pump" whose description sets three parameters away from their defaults (an
// option, a decimal of scale 10 and a hexadecimal word), with the real control panel reading every
// parameter under its progress dialog. The comparison rule on its own is a table of cases.
#include "AllParaTabPane.h"
#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "DlgProgress.h"
#include "ParamsTestSupport.h"
#include "ShellIds.h"
#include "ViewControl.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace paramstest;
using namespace shellid;

// ---------------------------------------------------------------------------------------------
// The rule

TEST(CompareRule, DecidesByDisplayKind)
{
    const QString byModel = QStringLiteral("By model");
    const struct {
        const char* value;
        const char* def;
        int showLevel;
        int scale;
        bool differs;
        const char* shown;
    } cases[] = {
        // Options: the number before the colon, ASCII or full width.
        {"3: Run", "3", 0, 1, false, "3"},
        {"3\xEF\xBC\x9A"
         "Run",
         "3", 0, 1, false, "3"},
        {"3: Run", "4", 0, 1, true, "3"},
        {"3\xEF\xBC\x9A"
         "Run",
         "4", 0, 1, true, "3"},
        {"Run", "0", 0, 1, false, "Run"}, // no number: 0
        // Decimals: rewritten with the scale's decimals, then compared as texts.
        {"5", "5.0", 1, 10, false, "5"},
        {"5.1", "5.0", 1, 10, true, "5.1"},
        {"-2.5", "-2.50", 1, -100, false, "-2.5"},
        {"5", "5", 1, 1, false, "5"},
        {"1460", "1460.0", 1, 1, false, "1460"}, // scale 1: whole numbers, however written
        {"1461", "1460.0", 1, 1, true, "1461"},
        {"-3", "-3.0", 1, -1, false, "-3"},
        // Hexadecimal words: as numbers, whichever way they are written.
        {"0x000A", "0x000a", 2, 1, false, "0x000A"},
        {"0x000A", "10", 2, 1, false, "0x000A"},
        {"0x000A", "0xa", 2, 1, false, "0x000A"},
        {"0X000A", "0XA", 2, 1, false, "0X000A"},
        {"0x000B", "10", 2, 1, true, "0x000B"},
        {"0x0000", "zero", 2, 1, false, "0x0000"}, // no number: 0
        // Never listed: a model-dependent default, a hidden parameter.
        {"0x1234", "By model", 2, 1, false, "0x1234"},
        {"7", "By model", 1, 1, false, "7"},
        {"****", "0", 3, 1, false, "****"},
    };
    for (const auto& c : cases) {
        QString shown;
        EXPECT_EQ(CDlgCompareCode::ValueDiffers(QString::fromUtf8(c.value), QString::fromUtf8(c.def), c.showLevel,
                                                c.scale, byModel, &shown),
                  c.differs)
            << c.value << " / " << c.def;
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.value << " / " << c.def;
    }
}

// ---------------------------------------------------------------------------------------------
// Through the main frame

IControlView* MakePanel(QWidget* parent) { return new CViewControl(parent); }

// The rows of a list: "group" for a root row, "  c0|c1|..." for a child row.
std::vector<std::string> Rows(CTreeListCtrl* tree, int columns)
{
    std::vector<std::string> out;
    for (HTREEITEM g = tree->GetFirstItem(); g; g = tree->GetNextSiblingItem(g)) {
        out.push_back(tree->GetItemText(g, 0).toStdString());
        for (HTREEITEM r = tree->GetChildItem(g); r; r = tree->GetNextSiblingItem(r)) {
            std::string line = " ";
            for (int c = 0; c < columns; ++c)
                line += (c ? "|" : " ") + tree->GetItemText(r, c).toStdString();
            out.push_back(line);
        }
    }
    return out;
}

class FindCompare : public EditorProject {
protected:
    void SetUp() override
    {
        pumpDrive = "KV300:1.00,name=pump,ip=127.0.0.2,P00.01=1,P00.08=25.0,P05.04=0x0005";
        PlaceholderMakers().control = &MakePanel;
        EditorProject::SetUp();
        if (HasFatalFailure())
            return;
        editor = Show(0); // the pump is the current drive, its parameter list open
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->GetMachine(), Drive(0));
        tabs = GetAllParaTabPane();
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(GetViewControl(), nullptr);
    }
    void TearDown() override
    {
        CDlgCompareCode::SetModalHook({});
        EditorProject::TearDown();
        PlaceholderMakers().control = nullptr;
    }

    CDlgFindCode* FindBox() const { return qobject_cast<CDlgFindCode*>(frame->GetFindDialog()); }
    std::string Selected() const
    {
        int g = -1, i = -2;
        if (!editor->Locate(editor->GetTree()->GetSelectedItem(), &g, &i))
            return "none";
        return i < 0 ? "group " + std::to_string(g) : paramkit::CodeText(g, i).toStdString();
    }
    bool EditorTabActive() const { return tabs->currentWidget() == tabs->Editor(); }
    QString ValueCell(int g, int i) const
    {
        return editor->GetTree()->GetItemText(editor->ItemOf(g, i), CFormviewParaEdit::kValueColumn);
    }

    // One run of the compare command; `press` stands for the user in the dialog.
    struct Lists {
        std::vector<std::string> source;
        std::vector<std::string> result;
    };
    void Compare(const std::function<void(CDlgCompareCode&)>& press)
    {
        CDlgCompareCode::SetModalHook([&](CDlgCompareCode& dialog) {
            press(dialog);
            return int(QDialog::Rejected);
        });
        frame->OnCommand(ID_FUNCCODE_COMPARE);
        CDlgCompareCode::SetModalHook({});
    }

    CFormviewParaEdit* editor = nullptr;
    CAllParaTabPane* tabs = nullptr;
};

TEST_F(FindCompare, FindBoxSearchesFromEveryWindowAndStartsAfreshAfterCancel)
{
    const std::size_t asked = app->box.Asked().size();
    frame->OnCommand(ID_FUNCCODE_FIND);
    QPointer<CDlgFindCode> box = FindBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(frame->IsFindDialogOpen());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->DownButton()->isChecked());
    EXPECT_FALSE(box->GetSearchOption());

    // Enter in the text runs the search the button runs.
    QTest::keyClicks(box->SearchEdit(), QStringLiteral("p0.8"));
    QTest::keyClick(box->SearchEdit(), Qt::Key_Return);
    EXPECT_EQ(Selected(), "P00.08");
    EXPECT_TRUE(box->isVisible()) << "Enter ended the box";
    box->SearchEdit()->setText(QStringLiteral("P05.04"));
    QTest::mouseClick(box->FindButton(), Qt::LeftButton);
    EXPECT_EQ(Selected(), "P05.04");
    EXPECT_EQ(box->SearchText(), QStringLiteral("P05.04"));

    // From the control panel: the parameter window and its editor tab come forward.
    frame->OpenTreeItem(0, 10, QString());
    ASSERT_EQ(frame->MdiArea()->currentSubWindow(), frame->ControlFrame());
    box->SearchEdit()->setText(QStringLiteral("P01.02"));
    QTest::mouseClick(box->FindButton(), Qt::LeftButton);
    EXPECT_EQ(frame->MdiArea()->currentSubWindow(), frame->ParaFrame());
    EXPECT_TRUE(EditorTabActive());
    EXPECT_EQ(Selected(), "P01.02");

    // From a group page the window switches to the editor tab.
    frame->OpenTreeItem(0, CMainFrame::kKindGroupFirst + 2, QString());
    ASSERT_FALSE(EditorTabActive());
    ASSERT_EQ(frame->MdiArea()->currentSubWindow(), frame->ParaFrame());
    box->SearchEdit()->setText(QStringLiteral("P02.03"));
    QTest::keyClick(box->SearchEdit(), Qt::Key_Enter);
    EXPECT_TRUE(EditorTabActive());
    EXPECT_EQ(Selected(), "P02.03");
    EXPECT_EQ(app->box.Asked().size(), asked);

    // The direction of the editor's search is the box's.
    editor->SetSearchUp(false);
    editor->GetTree()->SelectItem(editor->GetTree()->GetFirstItem(), 0);
    box->UpButton()->click();
    EXPECT_TRUE(box->GetSearchOption());
    app->box.Then(MsgAnswer::Ok);
    EXPECT_EQ(editor->FindCode(QStringLiteral("Speed")), -1) << "an upward search from the first row";
    ASSERT_EQ(app->box.Asked().size(), asked + 1);
    EXPECT_EQ(app->box.Asked().back().text, Text("IDS_CFormviewParaEdit_str3"));
    box->DownButton()->click();
    EXPECT_FALSE(box->GetSearchOption());
    EXPECT_EQ(editor->FindCode(QStringLiteral("Speed")), 0);
    EXPECT_EQ(Selected(), "P00.00");
    // Neither button chosen: downwards.
    box->UpButton()->setAutoExclusive(false);
    box->DownButton()->setAutoExclusive(false);
    box->DownButton()->setChecked(false);
    EXPECT_FALSE(box->UpButton()->isChecked());
    EXPECT_FALSE(box->GetSearchOption());
    box->UpButton()->setChecked(true);
    box->DownButton()->setChecked(true);
    EXPECT_FALSE(box->GetSearchOption()) << "both chosen";
    box->UpButton()->setChecked(false);

    // The find command while the box is open shows the same box.
    box->hide();
    frame->OnCommand(ID_FUNCCODE_FIND);
    EXPECT_EQ(FindBox(), box.data());
    EXPECT_TRUE(box->isVisible());

    // Cancel ends it; the next find command makes a new one, empty and downwards.
    box->UpButton()->setChecked(true);
    QTest::mouseClick(box->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(frame->IsFindDialogOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()) << "the box outlived its cancel";
    frame->OnCommand(ID_FUNCCODE_FIND);
    CDlgFindCode* fresh = FindBox();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(frame->IsFindDialogOpen());
    EXPECT_TRUE(fresh->SearchEdit()->text().isEmpty());
    EXPECT_TRUE(fresh->DownButton()->isChecked());
    EXPECT_FALSE(fresh->UpButton()->isChecked());
    EXPECT_FALSE(fresh->GetSearchOption());
    // Escape ends it as Cancel does.
    QTest::keyClick(fresh->SearchEdit(), Qt::Key_Escape);
    EXPECT_FALSE(frame->IsFindDialogOpen());
}

// What the pump's comparison lists once its values were read: the three parameters set away from
// their defaults, under their groups, in the editor's order; no other group.
const std::vector<std::string> kPumpDifferences = {
    "P00 Basic functions",
    "  P00.01|Run command channel|1|0.0",
    "  P00.08|Acceleration time 1|25.0|10.0",
    "P05 Input terminals",
    "  P05.04|Polarity of input terminals|0x0005|0x0000",
};

bool Contains(const std::vector<std::string>& rows, const std::string& row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

class Comparison : public FindCompare {
protected:
    // Presses Compare once with the answers given, and keeps both lists as they are afterwards.
    Lists Press(CDlgCompareCode& dialog, std::initializer_list<MsgAnswer> answers)
    {
        for (MsgAnswer a : answers)
            app->box.Then(a);
        QTest::mouseClick(dialog.CompareButton(), Qt::LeftButton);
        return {Rows(dialog.SourceTree(), 3), Rows(dialog.ResultTree(), 4)};
    }
    std::size_t Asked() const { return app->box.Asked().size(); }
    QString LastQuestion() const { return app->box.Asked().empty() ? QString() : app->box.Asked().back().text; }
    // Every block of the last read of the pump has its answer, and its values reached the windows.
    bool ReadEnded()
    {
        CMachine* pump = Drive(0);
        const bool ended = QTest::qWaitFor(
            [&] {
                std::lock_guard<std::recursive_mutex> guard(pump->Lock());
                const int n = pump->GetTransferResultCount();
                return n > 0 && pump->GetDoneResultCount() == n;
            },
            kWaitMs);
        Settle();
        return ended;
    }
    void SetValueCell(int g, int i, const char* text)
    {
        editor->GetTree()->SetItemText(editor->ItemOf(g, i), QString::fromUtf8(text), CFormviewParaEdit::kValueColumn);
    }
};

TEST_F(Comparison, ConnectedDriveReadFirstListsExactlyTheParametersAwayFromTheirDefaults)
{
    Lists lists;
    Compare([&](CDlgCompareCode& d) {
        // The left list is the editor's table as it is: nothing read yet, the defaults.
        EXPECT_TRUE(Contains(Rows(d.SourceTree(), 3), "  P00.08|Acceleration time 1|10.0"));
        EXPECT_TRUE(Rows(d.ResultTree(), 4).empty());
        lists = Press(d, {MsgAnswer::Yes});
    });
    ASSERT_EQ(Asked(), 1u);
    EXPECT_EQ(LastQuestion(), Text("IDS_CDlgCompareCode_str5"));
    EXPECT_EQ(app->box.Asked().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(lists.result, kPumpDifferences);
    // The left list was built again from the values just read.
    EXPECT_TRUE(Contains(lists.source, "  P00.08|Acceleration time 1|25.0"));
    EXPECT_TRUE(Contains(lists.source, "  P05.04|Polarity of input terminals|0x0005"));
    EXPECT_EQ(lists.source.front(), "P00 Basic functions");
    EXPECT_EQ(GetViewControl()->ProgressDialog(), nullptr);

    // With the factory group shown, its model-dependent rated power (the drive holds its lower
    // limit) and its hidden password are read and shown, and still never listed.
    SetHiddenParamMode(true);
    Settle();
    editor->LoadMachine(Drive(0));
    editor->RefreshDisplay();
    ASSERT_NE(editor->ItemOf(99, 1), 0);
    Compare([&](CDlgCompareCode& d) { lists = Press(d, {MsgAnswer::Yes}); });
    EXPECT_TRUE(Contains(lists.source, "  P99.01|Inverter rated power|0.4"));
    EXPECT_EQ(editor->GetTree()->GetItemText(editor->ItemOf(99, 1), 6), Text("IDS_TYPE_MACHINE"));
    EXPECT_TRUE(Contains(lists.source, "  P99.00|Factory password|****"));
    EXPECT_EQ(lists.result, kPumpDifferences);
}

TEST_F(Comparison, ReadThatDoesNotCompleteLeavesBothListsAsTheyWere)
{
    CMachine* pump = Drive(0);
    int cancelled = 0;
    // The end of the read is queued before the read starts, so it reaches the progress dialog
    // before any answer does: the drive's own time-out message, or the user's cancel.
    const std::function<void()> ends[] = {
        [&] { frame->PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, pump, pump->GetSerial(), -1); },
        [&] {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    if (auto* progress = qobject_cast<CDlgProgress*>(QApplication::activeModalWidget())) {
                        ++cancelled;
                        progress->reject();
                    }
                },
                Qt::QueuedConnection);
        },
    };
    for (const auto& end : ends) {
        // What a completed read would change: the first time the defaults are shown, the second
        // time (the first read went on and its values arrived) one value shown is not the drive's.
        SetValueCell(0, 1, "0: Keypad");
        Lists before;
        Lists after;
        Compare([&](CDlgCompareCode& d) {
            before = Press(d, {MsgAnswer::No});
            app->box.Then(MsgAnswer::Yes);
            end();
            d.OnBnClickedCompare();
            after = {Rows(d.SourceTree(), 3), Rows(d.ResultTree(), 4)};
        });
        EXPECT_EQ(after.source, before.source);
        EXPECT_EQ(after.result, before.result);
        EXPECT_FALSE(Contains(after.result, "  P00.01|Run command channel|1|0"));
        EXPECT_TRUE(Contains(after.source, "  P00.01|Run command channel|0: Keypad"));
        EXPECT_EQ(GetViewControl()->ProgressDialog(), nullptr);
        // The read itself goes on without its dialog.
        ASSERT_TRUE(ReadEnded());
        EXPECT_EQ(ValueCell(0, 8), QStringLiteral("25.0"));
    }
    EXPECT_EQ(cancelled, 1);
}

// The VQ7400 shows the cell-number parameters as cells ("B2", "0" beyond C12): what is compared is
// the number the drive holds.
TEST_F(Comparison, Vq7400CellNumbersAreComparedByTheValueTheDriveHolds)
{
    editor = Show(1);
    ASSERT_EQ(editor->GetMachine(), Drive(1));
    // Read again: the editor shows the cell texts of the values just read.
    Drive(1)->ReadGroup(9, 0);
    ASSERT_TRUE(WaitForValue(Drive(1), 9, 50, 37));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ValueCell(9, 31) == QStringLiteral("B2"); }, kWaitMs));
    ASSERT_EQ(ValueCell(9, 50), QStringLiteral("0"));
    Lists lists;
    Compare([&](CDlgCompareCode& d) { lists = Press(d, {MsgAnswer::No}); });
    EXPECT_TRUE(Contains(lists.result, "  P09.31|Cell of fault 31|B2|0.0"));
    EXPECT_TRUE(Contains(lists.result, "  P09.50|Cell of fault 50|37|0.0"));
    EXPECT_FALSE(Contains(lists.result, "  P09.12|Cell of fault 12|0|0.0"));
}

TEST_F(Comparison, DriveNotConnectedIsComparedOnlyWhenTheUserSaysSo)
{
    CMachine* pump = Drive(0);
    frame->OnCommand(ID_OPERATE_OFFLINE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pump->GetConnState() == MACHINE_STATE_DISCONNECTED; }, kWaitMs));
    Settle();
    const std::vector<std::string> accelerationOnly = {"P00 Basic functions", "  P00.08|Acceleration time 1|25.0|10.0"};
    const std::vector<std::string> withPolarity = {"P00 Basic functions", "  P00.08|Acceleration time 1|25.0|10.0",
                                                   "P05 Input terminals",
                                                   "  P05.04|Polarity of input terminals|0x0005|0x0000"};

    Compare([&](CDlgCompareCode& d) {
        // What the editor shows is compared: one value set in its table.
        SetValueCell(0, 8, "25.0");
        EXPECT_EQ(Press(d, {MsgAnswer::Yes}).result, accelerationOnly);
        EXPECT_EQ(LastQuestion(), Text("IDS_CDlgCompareCode_str4"));
        SetValueCell(5, 4, "0x0005");
        // No: the result list stays as it was.
        EXPECT_EQ(Press(d, {MsgAnswer::No}).result, accelerationOnly);
        EXPECT_EQ(LastQuestion(), Text("IDS_CDlgCompareCode_str4"));

        // Waiting for a first answer is asked the same way.
        pump->SetConnState(MACHINE_STATE_WAITING);
        EXPECT_EQ(Press(d, {MsgAnswer::No}).result, accelerationOnly);
        EXPECT_EQ(Press(d, {MsgAnswer::Yes}).result, withPolarity);
        EXPECT_EQ(Asked(), 4u);

        // A drive never connected: compared without a question.
        pump->SetConnState(MACHINE_STATE_NEW);
        SetValueCell(0, 8, "10.0");
        const Lists lists = Press(d, {});
        EXPECT_EQ(Asked(), 4u);
        EXPECT_EQ(lists.result, (std::vector<std::string>{"P05 Input terminals",
                                                          "  P05.04|Polarity of input terminals|0x0005|0x0000"}));
        // None of this read anything: the left list still shows the table as it was opened.
        EXPECT_TRUE(Contains(lists.source, "  P00.08|Acceleration time 1|10.0"));
        EXPECT_TRUE(Contains(lists.source, "  P05.04|Polarity of input terminals|0x0000"));
    });
    EXPECT_EQ(app->box.Unscripted(), 0);
}

} // namespace
