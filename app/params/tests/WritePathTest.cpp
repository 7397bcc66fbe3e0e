// Typed values through the parameter editor against the simulated KV300: normalising to the
// parameter's decimals, the raw word written and logged, unchanged values, refused texts, limits
// that name other parameters, a drive whose link takes no write, the password input, and what the
// views and the event line make of the drive's answer (a refusal, or none).
#include "WritePathTestSupport.h"

#include "AllParaTabPane.h"

namespace {

using namespace writetest;

class WritePath : public WritePathProject {
protected:
    void SetUp() override
    {
        WritePathProject::SetUp();
        if (HasFatalFailure())
            return;
        Show(0); // the pump is the current drive: the frame's log shows it
        OpenEditor(0);
    }
};

TEST_F(WritePath, TypedDecimalsAreNormalisedWrittenAndLoggedAsTheirRawWord)
{
    CMachine* pump = Drive(0);
    ASSERT_TRUE(WaitForValue(pump, 1, 1, 50)); // P01.01 starts at 0.50
    const int reg = pump->IndexToAddress(1, 1);
    const struct {
        const char* typed;
        const char* shown;
        unsigned raw;
    } cases[] = {
        {"1.239", "1.24", 124}, {"1.2", "1.20", 120}, {"0.29", "0.29", 29}, // not 28
        {"2.55", "2.55", 255},                                              // not 254
        {" 7 ", "7.00", 700},
    };
    for (const auto& c : cases) {
        const QString before = Cell(1, 1);
        const size_t records = RecordsOf(pump).size();
        Type(1, 1, QString::fromLatin1(c.typed));
        EXPECT_EQ(Cell(1, 1), c.shown) << c.typed;
        EXPECT_EQ(pump->GetValue(1, 1), c.raw) << c.typed;
        EXPECT_TRUE(Painted(1, 1)) << c.typed;
        ASSERT_FALSE(writes->To(pump, reg).empty()) << c.typed;
        EXPECT_EQ(writes->To(pump, reg).back().value, c.raw) << c.typed;
        const auto log = RecordsOf(pump);
        ASSERT_EQ(log.size(), records + 1) << c.typed;
        EXPECT_EQ(log.back().code, (1 << 16) | 1);
        EXPECT_EQ(log.back().newRaw, static_cast<int>(c.raw)) << c.typed;
        EXPECT_TRUE(IsChangeTime(log.back().time)) << log.back().time;
        // The log view shows the texts of the edit, newest on top.
        CTreeListCtrl* rows = GetFormviewModifyPara()->GetTree();
        EXPECT_EQ(rows->ListGetItemText(0, 1), "P01.01");
        EXPECT_EQ(rows->ListGetItemText(0, 3), c.shown) << c.typed;
        EXPECT_EQ(rows->ListGetItemText(0, 4), before) << c.typed;
        // The simulated drive holds it.
        EXPECT_TRUE(DriveHolds(pump, 1, 1, c.raw)) << c.typed;
    }
    // The cells of the group page and the marked list are painted too.
    EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), "MarkWritten P01.01"), 2 * 5);
}

TEST_F(WritePath, ASignedValueIsWrittenAsItsTwosComplementAndAnUnchangedOneNotAtAll)
{
    CMachine* pump = Drive(0);
    Type(5, 8, QStringLiteral("-1.5")); // P05.08, scale -10
    EXPECT_EQ(Cell(5, 8), "-1.5");
    EXPECT_EQ(pump->GetValue(5, 8), 65521);
    ASSERT_FALSE(RecordsOf(pump).empty());
    EXPECT_EQ(RecordsOf(pump).back().newRaw, 65521);
    EXPECT_EQ(RecordsOf(pump).back().oldRaw, 0);
    EXPECT_TRUE(DriveHolds(pump, 5, 8, 65521));

    // P01.02, scale 10: 5 over "5.0" is the same value.
    Type(1, 2, QStringLiteral("5.0"));
    ASSERT_EQ(Cell(1, 2), "5.0");
    const int reg = pump->IndexToAddress(1, 2);
    const size_t sent = writes->To(pump, reg).size();
    const size_t records = RecordsOf(pump).size();
    views.calls.clear();
    Type(1, 2, QStringLiteral("5"));
    EXPECT_EQ(Cell(1, 2), "5.0");
    EXPECT_EQ(writes->To(pump, reg).size(), sent);
    EXPECT_EQ(RecordsOf(pump).size(), records);
    EXPECT_TRUE(views.calls.empty());
}

TEST_F(WritePath, TextsThatAreNoValueWithinTheLimitsAreRefusedAndReported)
{
    CMachine* pump = Drive(0);
    ASSERT_TRUE(WaitForValue(pump, 1, 1, 50));
    const int reg = pump->IndexToAddress(1, 1);
    for (const char* typed : {"50.01", "-0.01", "", "abc", "12abc", "1.2.3", "0x10", "1e1"}) {
        messages->Clear();
        Type(1, 1, QString::fromLatin1(typed));
        EXPECT_EQ(Cell(1, 1), "0.50") << typed;
        EXPECT_EQ(pump->GetValue(1, 1), 50) << typed;
        EXPECT_FALSE(Painted(1, 1)) << typed;
        EXPECT_EQ(messages->Count(WM_MACHINE_COMM_ERROR, pump, LimitError(1, 1)), 1) << typed;
    }
    EXPECT_TRUE(writes->To(pump, reg).empty());
    EXPECT_TRUE(RecordsOf(pump).empty());
    EXPECT_TRUE(views.calls.empty());
    // The bounds themselves are values.
    Type(1, 1, QStringLiteral("50"));
    EXPECT_EQ(pump->GetValue(1, 1), 5000);
}

TEST_F(WritePath, ALimitNamingAParameterHandsTheValueToTheDrivesCheck)
{
    CMachine* pump = Drive(0);
    ASSERT_TRUE(WaitForValue(pump, 0, 3, 5000)); // P00.03, the upper limit of P00.07, is 50.00
    ASSERT_TRUE(WaitForValue(pump, 0, 7, 5000));
    Type(0, 7, QStringLiteral("20"));
    // The cell keeps the typed text while the drive reads P00.03.
    EXPECT_EQ(Cell(0, 7), "20");
    ASSERT_TRUE(WaitForValue(pump, 0, 7, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RecordsOf(pump).empty(); }, kWaitMs));
    const Record r = RecordsOf(pump).back();
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.newRaw, 2000);
    EXPECT_EQ(r.oldRaw, 5000);
    EXPECT_TRUE(DriveHolds(pump, 0, 7, 2000));

    // Above the named limit: the drive shows the stored value again and reports the limit.
    messages->Clear();
    Type(0, 7, QStringLiteral("60"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return messages->Count(WM_MACHINE_COMM_ERROR, pump, LimitError(0, 7)) == 1; }, kWaitMs));
    EXPECT_EQ(pump->GetValue(0, 7), 2000);
    EXPECT_EQ(RecordsOf(pump).size(), 1u);
}

// P00.03 may change only while the drive stands still: written while the pump runs, the drive
// refuses it. A refused write is no change: its record and row go, no cell stays "written", the
// views show the value the drive holds, and the refusal says why.
TEST_F(WritePath, AWriteTheDriveRefusesLeavesNoChangeBehind)
{
    CMachine* pump = Drive(0);
    ASSERT_TRUE(WaitForValue(pump, 0, 3, 5000));
    CFormviewParaEdit* shown = GetAllParaTabPane()->Editor();
    ASSERT_EQ(shown->GetMachine(), pump);
    CTreeListCtrl* log = GetFormviewModifyPara()->GetTree();
    const int reg = pump->IndexToAddress(0, 3);
    ASSERT_TRUE(pump->WriteControlWord(1)); // run forward
    ASSERT_TRUE(QTest::qWaitFor([&] { return pump->GetStatusValue(0) == 1; }, kWaitMs));

    messages->Clear();
    Type(0, 3, QStringLiteral("60"));
    // Its limit names P00.04: written once that was read, and refused.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return messages->Count(WM_MACHINE_COMM_ERROR, pump, (static_cast<std::int64_t>(reg) << 16) | 6) == 1; },
        kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return RecordsOf(pump).empty() && std::count(views.calls.begin(), views.calls.end(), "ClearWritten P00.03");
        },
        kWaitMs));
    EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), "MarkWritten P00.03"), 2);
    EXPECT_FALSE(Painted(0, 3));
    EXPECT_EQ(log->GetRowCount(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shown->GetTree()->GetItemText(shown->ItemOf(0, 3), CFormviewParaEdit::kValueColumn) == "50.00"; },
        kWaitMs));
    EXPECT_EQ(pump->GetValue(0, 3), 5000);
    EXPECT_TRUE(DriveHolds(pump, 0, 3, 5000));
    // The KV300's table calls code 6 "drive busy"; for a parameter that may change only while the
    // drive stands still, the refusal is said as what it is.
    EXPECT_EQ(pump->ErrorText(6), Text("IDS_CMachine_str53"));
    EXPECT_EQ(pump->ErrorText(6, reg), Text("IDS_CMachine_str58"));
    EXPECT_EQ(pump->ErrorText(6, pump->IndexToAddress(0, 8)), Text("IDS_CMachine_str53")) << "any time";

    // Standing still, the same value is taken and stays a change.
    ASSERT_TRUE(pump->WriteControlWord(6)); // coast stop
    ASSERT_TRUE(QTest::qWaitFor([&] { return pump->GetStatusValue(0) == 3; }, kWaitMs));
    views.calls.clear();
    editor->UpdateValues((0 << 24) | (3 << 16) | 1); // the test's editor hears of no value change itself
    Type(0, 3, QStringLiteral("60"));
    ASSERT_TRUE(WaitForValue(pump, 0, 3, 6000));
    EXPECT_TRUE(DriveHolds(pump, 0, 3, 6000));
    Settle();
    ASSERT_EQ(RecordsOf(pump).size(), 1u);
    EXPECT_EQ(RecordsOf(pump).back().newRaw, 6000);
    EXPECT_EQ(log->GetRowCount(), 1);
    EXPECT_TRUE(Painted(0, 3));
    EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), "ClearWritten P00.03"), 0);
}

TEST_F(WritePath, AValueTheLinkDoesNotTakeIsStoredAndLoggedButNotShownAsWritten)
{
    CMachine* pump = Drive(0);
    const int reg = pump->IndexToAddress(1, 1);
    pump->Disconnect();
    messages->Clear();
    Type(1, 1, QStringLiteral("3"));
    EXPECT_EQ(pump->GetValue(1, 1), 300);
    EXPECT_EQ(Cell(1, 1), "3.00");
    EXPECT_FALSE(Painted(1, 1));
    EXPECT_TRUE(views.calls.empty());
    EXPECT_EQ(messages->Count(WM_MACHINE_COMM_ERROR, pump, NotQueued(reg)), 1);
    ASSERT_EQ(RecordsOf(pump).size(), 1u);
    EXPECT_EQ(RecordsOf(pump).back().newRaw, 300);
}

TEST_F(WritePath, TheLogViewKeepsTheLast100ChangesOfItsDriveOnly)
{
    CMachine* pump = Drive(0);
    CMachine* fan = Drive(1);
    CFormviewModifyPara* log = GetFormviewModifyPara();
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->GetMachine(), pump);
    ASSERT_TRUE(WaitForValue(pump, 1, 1, 50));
    // 100 changes of P01.01 from earlier days, raw values 0 .. 99.
    {
        std::lock_guard<std::recursive_mutex> guard(pump->Lock());
        for (int k = 0; k < 100; ++k) {
            tagValueInfo r;
            r.nStrCount = 1;
            char time[32];
            std::snprintf(time, sizeof time, "2020-01-01 00:%02d:%02d", k / 60, k % 60);
            r.strText[0] = time;
            r.nValCount = 3;
            r.nValue[0] = (1 << 16) | 1;
            r.nValue[1] = k;
            r.nValue[2] = k + 1;
            ASSERT_TRUE(pump->GetConverterFile()->AddModify(r));
        }
    }
    // Rows come back formatted from the raw values, the newest on top.
    log->SetMachine(fan);
    EXPECT_EQ(log->GetTree()->GetRowCount(), 0);
    log->SetMachine(pump);
    CTreeListCtrl* rows = log->GetTree();
    ASSERT_EQ(rows->GetRowCount(), 100);
    EXPECT_EQ(rows->ListGetItemText(0, 3), "0.99");
    EXPECT_EQ(rows->ListGetItemText(0, 4), "1.00");
    EXPECT_EQ(rows->ListGetItemText(99, 3), "0.00");
    const QString secondOldest = rows->ListGetItemText(98, 5);
    EXPECT_EQ(rows->ListGetItemText(0, 2), "Starting frequency of direct start");
    EXPECT_EQ(rows->ListGetItemBkColor(0, 3), CFormviewModifyPara::kNewValueBack);
    EXPECT_EQ(rows->ListGetItemImageEx(0, 0), kWriteAlways);

    // The 101st change drops record 0 and the bottom row.
    Type(1, 1, QStringLiteral("1.5"));
    auto records = RecordsOf(pump);
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(records.front().newRaw, 1);
    EXPECT_EQ(records.back().newRaw, 150);
    ASSERT_EQ(rows->GetRowCount(), 100);
    EXPECT_EQ(rows->ListGetItemText(0, 3), "1.50");
    EXPECT_EQ(rows->ListGetItemText(99, 5), secondOldest);

    // The same change twice within one second: the file keeps one record of it and drops no
    // other record for the second.
    const auto before = RecordsOf(pump);
    for (int k = 0; k < 2; ++k)
        CFormviewModifyPara::WriteAndRecord(pump, 1, 1, QStringLiteral("P01.01"), QStringLiteral("1.60"),
                                            QStringLiteral("1.50"), QStringLiteral("2030-01-01 00:00:00"), 160, 150);
    records = RecordsOf(pump);
    ASSERT_EQ(records.size(), 100u);
    EXPECT_EQ(records.front().newRaw, before[1].newRaw);
    EXPECT_EQ(records.back().newRaw, 160);
    EXPECT_EQ(records[98].newRaw, 150);
    EXPECT_EQ(rows->GetRowCount(), 100);

    // A change of the fan goes to the fan's file; the pump's rows and file stay.
    const auto r =
        paramwrite::WriteTypedValue(fan, 0, 1, QStringLiteral("7"), fan->ValueText(0, 1), QStringLiteral("P00.01"));
    EXPECT_EQ(r.outcome, paramwrite::Outcome::Written);
    EXPECT_EQ(r.cellText, "7.00");
    ASSERT_EQ(RecordsOf(fan).size(), 1u);
    EXPECT_EQ(RecordsOf(fan).back().newRaw, 700);
    EXPECT_EQ(RecordsOf(pump).size(), 100u);
    EXPECT_EQ(rows->GetRowCount(), 100);
    EXPECT_EQ(rows->ListGetItemText(0, 3), "1.60");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !writes->To(fan, fan->IndexToAddress(0, 1)).empty(); }, kWaitMs));

    // The file on the disk holds the records in their layout once the project is closed.
    const fs::path file = fs::path(projectPath.toStdString()).parent_path() / "pump" / "modify.kxdb";
    editor.reset();
    messages.reset();
    app.reset();
    CDataFile data;
    ASSERT_EQ(data.Open(file.string(), false), ERR_OK);
    ASSERT_EQ(data.GetTipCount(), 100);
    const tagValueInfo* last = data.GetTip(98); // the typed change
    EXPECT_EQ(last->nStrCount, 1);
    EXPECT_TRUE(IsChangeTime(last->strText[0]));
    EXPECT_EQ(last->nValCount, 3);
    EXPECT_EQ(last->nValue[0], (1 << 16) | 1);
    EXPECT_EQ(last->nValue[1], 150);
    EXPECT_EQ(last->nValue[2], 50); // the stored value before, not a text read back
}

TEST_F(WritePath, ThePasswordInputIsNeverTypedNorLogged)
{
    CMachine* pump = Drive(0);
    // KV300: P06.00 is the password input.
    ASSERT_TRUE(paramwrite::IsPasswordInput(*pump, 6, 0));
    EXPECT_FALSE(paramwrite::IsPasswordInput(*pump, 6, 1));
    const auto r = paramwrite::WriteTypedValue(pump, 6, 0, QStringLiteral("1234"), QStringLiteral("****"),
                                               QStringLiteral("P06.00"));
    EXPECT_EQ(r.outcome, paramwrite::Outcome::Refused);
    EXPECT_EQ(r.cellText, "****");
    EXPECT_TRUE(RecordsOf(pump).empty());
    EXPECT_TRUE(writes->To(pump, pump->IndexToAddress(6, 0)).empty());
    Click(editor->ItemOf(6, 0), CFormviewParaEdit::kValueColumn);
    EXPECT_EQ(tree->Data().Column(CFormviewParaEdit::kValueColumn)->editMode, 0u);
}

// What the drive answered a write, through the program's own views: the editor of the parameter
// window, the modified-parameter log and the event line of the status bar.
struct AnswerCase {
    const char* name;
    std::vector<std::string> commands; // run by the simulation at its start
    int group;
    int index;
    const char* typed;
    const char* shown; // the value cell once the answer came
    bool kept;         // the change stays in the log and its cell stays "written"
    // The end of the event line: the key, and for the no-answer text the code and the value held.
    const char* key;
    const char* code = nullptr;
    const char* held = nullptr;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class WriteAnswers : public EditorProject, public ::testing::WithParamInterface<AnswerCase> {
protected:
    void SetUp() override
    {
        simCommands = GetParam().commands;
        EditorProject::SetUp();
    }
};

TEST_P(WriteAnswers, OnlyARefusalUndoesTheChangeAndTheEventLineSaysWhatTheDriveDid)
{
    const AnswerCase& c = GetParam();
    CMachine* pump = Drive(0);
    CFormviewParaEdit* shown = Show(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetMachine(), pump);
    shown->OnExpandAll();
    Settle();
    const int reg = pump->IndexToAddress(c.group, c.index);
    // The run state the drive reports has been read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pump->GetStatusValue(0) != 0; }, kWaitMs));

    TypeValue(shown, c.group, c.index, QString::fromLatin1(c.typed));
    QString said = Text(c.key);
    if (c.code)
        said = said.arg(QString::fromLatin1(c.code), QString::fromLatin1(c.held));
    const QString line = QStringLiteral("register %1: %2").arg(reg).arg(said);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText().endsWith(line); }, kWaitMs))
        << frame->EventText().toStdString() << "\nnot ending in " << line.toStdString();
    const HTREEITEM item = shown->ItemOf(c.group, c.index);
    CTreeListCtrl* cells = shown->GetTree();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return cells->GetItemText(item, CFormviewParaEdit::kValueColumn) == QLatin1String(c.shown); }, kWaitMs))
        << cells->GetItemText(item, CFormviewParaEdit::kValueColumn).toStdString();
    Settle();
    EXPECT_EQ(cells->GetItemBkColor(item, CFormviewParaEdit::kValueColumn) == kWrittenCell, c.kept);
    EXPECT_EQ(RecordsOf(pump).size(), c.kept ? 1u : 0u);
    CTreeListCtrl* log = GetFormviewModifyPara()->GetTree();
    ASSERT_EQ(log->GetRowCount(), c.kept ? 1 : 0);
    if (c.kept) {
        EXPECT_EQ(log->ListGetItemText(0, 1), paramkit::CodeText(c.group, c.index));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAnswers,
    ::testing::Values(
        // Carried out, its answer lost: the drive holds the new value, which is read back and said.
        AnswerCase{"NoAnswer", {"lose pump P01.01"}, 1, 1, "3", "3.00", true, "IDS_CMachine_str73", "P01.01", "3.00"},
        // P00.03 may change only while the drive stands still.
        AnswerCase{"RefusedWhileRunning", {"run pump"}, 0, 3, "60", "50.00", false, "IDS_CMachine_str58"},
        // The same refusal (code 6) from a drive whose run state says it stands still: the
        // model's own text for the code.
        AnswerCase{"RefusedWhileSaidStopped",
                   {"run pump", "hold pump 0 3"},
                   0,
                   3,
                   "60",
                   "50.00",
                   false,
                   "IDS_CMachine_str53"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

} // namespace
