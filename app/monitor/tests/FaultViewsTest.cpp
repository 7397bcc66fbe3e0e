// The current-fault, status and power-cell views on drives without a link: the fault-bit maps and
// the cell texts as tables, the rows each model gets, the connection texts, the help command, the
// status tree between projects, and the power-cell tables fed from a drive's own words (drives of
// their own, not in the project, whose words the test writes under the drive's lock).
#include "FaultViewsTestSupport.h"

#include "ParamViewKit.h"
#include "ShellIds.h"

#include <QApplication>

#include <climits>
#include <memory>

using namespace faultviewstest;

namespace {

// --- The maps and texts as tables -----------------------------------------------------------

TEST(FaultBitMaps, VQ7400AndUmpxWordsNameTheirAlarmRows)
{
    using monitorkit::FaultMap;
    struct Case {
        const char* what;
        std::array<std::uint32_t, 3> words;
        FaultMap map;
        std::vector<int> rows;
    } cases[] = {
        {"tree: bit 0 of the first and third word", {1, 0, 1}, FaultMap::StatusTree, {0, 44}},
        {"tree: bit 28 of the second word and bit 0 of the third", {0, 1u << 28, 1}, FaultMap::StatusTree, {44, 44}},
        {"tree: bits 16..31 of the first word are not scanned", {0xFFFF0000u, 0, 0}, FaultMap::StatusTree, {}},
        {"faults: bit 3 of word 0 and bit 1 of word 1", {8, 2, 0}, FaultMap::CurrentFaults, {3, 25}},
        {"faults: bit 31 of word 2", {0, 0, 1u << 31}, FaultMap::CurrentFaults, {85}},
    };
    for (const Case& c : cases) {
        std::vector<int> rows;
        for (const monitorkit::FaultBit& b : monitorkit::Vq7400FaultBits(c.words, c.map))
            rows.push_back(b.row);
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    // Every scanned bit but bit 31 of the second word: 63 rows; with it (a word that reads as
    // negative) 64, the last the third word's bit 15.
    EXPECT_EQ(monitorkit::Vq7400FaultBits({0xFFFF, 0x7FFFFFFF, 0xFFFF}, FaultMap::StatusTree).size(), 63u);
    const auto all = monitorkit::Vq7400FaultBits({0xFFFF, 0xFFFFFFFF, 0xFFFF}, FaultMap::StatusTree);
    ASSERT_EQ(all.size(), 64u);
    EXPECT_EQ(all[47].row, 47);
    EXPECT_EQ(all.back().row, 59);

    EXPECT_EQ(monitorkit::MpxFaultBits({0, 0, 0, 0x8000}).front().row, 63);
    EXPECT_EQ(monitorkit::MpxFaultBits({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}).size(), 64u);
    EXPECT_TRUE(monitorkit::MpxFaultBits({0, 0, 0, 0}).empty());

    // Only the three marks of words never read are unread; bit 31, or every bit of a word, is a
    // fault like any other.
    EXPECT_TRUE(monitorkit::IsUnreadFaultWords({-1, -1, -1}));
    EXPECT_FALSE(monitorkit::IsUnreadFaultWords({0, INT_MIN, 0}));
    EXPECT_FALSE(monitorkit::IsUnreadFaultWords({0xFFFF, -1, 0xFFFF}));
    EXPECT_FALSE(monitorkit::IsUnreadFaultWords({0, 0, 0}));
}

TEST(PowerCellTexts, WordsAreShownAsTheColumnsSay)
{
    struct Case {
        const char* what;
        QString shown;
        const char* want;
    } cases[] = {
        {"VQ7400 version 0x0205, column 3", CFormviewUnit::CellVersionText(0x0205, true), "X2.00"},
        {"VQ7400 version 0x0205, column 4", CFormviewUnit::CellVersionText(0x0205, false), "X1.01"},
        {"VQ7400 version 0xFFFF, column 3", CFormviewUnit::CellVersionText(0xFFFF, true), "X15.03"},
        {"VQ7400 version 0xFFFF, column 4", CFormviewUnit::CellVersionText(0xFFFF, false), "X15.03"},
        {"uMPX version 0x0205", CFormviewUnit::ModuleVersionText(0x0205), "V10.01.1"},
        {"uMPX version 0xFFFF", CFormviewUnit::ModuleVersionText(0xFFFF), "V73.37.3"},
        {"tenths 1234", CFormviewUnit::TenthsText(1234), "123.4"},
        {"tenths 65535", CFormviewUnit::TenthsText(65535), "6553.5"},
        {"code 0xab", CFormviewUnit::CodeText(0xAB), "0xab"},
        {"code 0", CFormviewUnit::CodeText(0), "0x0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, QString::fromLatin1(c.want)) << c.what;
}

// --- Views in the statistics pane of a project of offline drives ---------------------------

enum Row { kFan = 0, kPump = 1, kCompressor = 2, kRectifier = 3, kCells = 4, kRectCells = 5 };

class OfflineViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        frame = app.Frame();
        for (const char* model : {"VQ7400", "uMPX"})
            if (!GetMachineConfigList()->IsKnown(QString::fromLatin1(model)))
                GetReadExcelConfigure()->LoadMachineFiles(QString::fromLatin1(model));
        NameEveryAlarmRow("VQ7400", "2.00", 96);
        NameEveryAlarmRow("uMPX", "1.00", 64);
        std::vector<tagConverterInfo> drives = ThreeOfflineDrives();
        drives.push_back(OfflineDrive("VQ2300RECTIFIER", "1.00", "rectifier", 4));
        drives.push_back(OfflineDrive("VQ610", "1.00", "cells", 5));
        drives.push_back(OfflineDrive("VQ610RECTIFIER", "1.00", "rectifier cells", 6));
        const bool opened = frame->OpenStartupProject(MakeProject(folder.Root(), drives));
        std::string asked;
        for (const auto& a : app.box.Asked())
            asked += a.text.toStdString() + "\n";
        ASSERT_TRUE(opened) << asked;
        Settle();
        alarm = GetFormviewAlarm();
        status = GetFormviewStatus();
        unit = GetFormviewUnit();
        ASSERT_NE(alarm, nullptr);
        ASSERT_NE(status, nullptr);
        ASSERT_NE(unit, nullptr);
        SetPlaceholderRecording(true);
        PlaceholderCalls().clear();
    }
    void TearDown() override
    {
        SetPlaceholderRecording(false);
        // Drives of the test's own go before the views and the project's drives.
        if (unit)
            unit->SetMachine(nullptr);
        if (CPlaceholderControlView* panel = Panel())
            panel->SetMachine(frame->GetCurrentMachine());
        own.clear();
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    QString Text(const char* key) const { return app.Text(key); }
    CPlaceholderControlView* Panel() const { return dynamic_cast<CPlaceholderControlView*>(shellviews::Control()); }
    // A drive of the test's own: never connected, its words written by the test.
    CMachine* Own(const char* model, const char* version)
    {
        own.push_back(std::make_unique<CMachine>(QString::fromLatin1(model), QString::fromLatin1(version)));
        EXPECT_TRUE(own.back()->IsValid()) << model;
        return own.back().get();
    }
    std::vector<QString> AlarmCaptions() const { return Column(alarm->List(), 0); }
    std::vector<QString> Cells(HTREEITEM item, int columns) const { return RowTexts(unit->List(), item, columns); }

    TestModelProgramFolder folder;
    StatisticsViewsInstalled installed;
    StartedApp app{folder};
    CMainFrame* frame = nullptr;
    CFormviewAlarm* alarm = nullptr;
    CFormviewStatus* status = nullptr;
    CFormviewUnit* unit = nullptr;
    std::vector<std::unique_ptr<CMachine>> own;
};

TEST_F(OfflineViews, TheCurrentFaultViewLaysOutEachModelsRows)
{
    const QString event = Text("IDS_CFormviewAlarm_str1");
    const QString fault = Text("IDS_CFormviewAlarm_str2");
    const QString record = Text("IDS_CFormviewAlarm_str7");
    const QString reason = Text("IDS_CFormviewAlarm_str3");
    const QString solution = Text("IDS_CFormviewAlarm_str4");
    ASSERT_EQ(fault, QStringLiteral("Fault"));
    struct Case {
        int row;
        std::vector<QString> captions;
    } cases[] = {
        {kFan,
         {event, "DSP fault", "ARM fault", record, "Last fault code", "Output frequency at last fault",
          "Output current at last fault", "Output voltage at last fault", "Power cell at last fault",
          "Running time at last fault"}},
        {kPump,
         {event, fault, "Running frequency at current fault", "Output current at current fault",
          "Bus voltage at current fault", "Max. temperature at current fault", "Input terminal state at current fault",
          "Output terminal state at current fault", "Running time at current fault", reason, solution}},
        {kCompressor, {event, "C0 fault", "C16 fault", "C32 fault", "C48 fault"}},
        // The rectifier's sixth and seventh record parameters get no row; the eighth takes the
        // sixth's place.
        {kRectifier,
         {event, fault, "Frequency at fault", "Current at fault", "Bus voltage at fault", "Temperature at fault",
          "Input terminals at fault", "Rectifier state at fault", reason, solution}},
    };
    for (const Case& c : cases) {
        frame->SetCurrentMachine(Drive(c.row));
        ASSERT_EQ(alarm->GetMachine(), Drive(c.row));
        std::vector<QString> got = AlarmCaptions();
        if (c.row == kCompressor) {
            got.resize(std::min<std::size_t>(got.size(), 5));
            EXPECT_EQ(got, c.captions);
            EXPECT_EQ(alarm->List()->GetRowCount(), 5 + Drive(c.row)->GetFaultCount());
            continue;
        }
        EXPECT_EQ(got, c.captions) << c.row;
    }
    // The rectifier's slots: record parameters 5 and 6 have none, the reason row follows the record.
    EXPECT_EQ(alarm->Base(), 2);
    EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(7)), QStringLiteral("Rectifier state at fault"));
    EXPECT_EQ(alarm->SlotItem(8), HTREEITEM{});
    EXPECT_EQ(alarm->SlotItem(9), HTREEITEM{});
    EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(10)), reason);
    EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(2), 2), QStringLiteral("Hz"));

    // The same drive again changes nothing; none empties the list.
    const HTREEITEM first = alarm->SlotItem(0);
    alarm->SetMachine(Drive(kRectifier));
    EXPECT_EQ(alarm->SlotItem(0), first);
    alarm->SetMachine(nullptr);
    EXPECT_EQ(alarm->List()->GetRowCount(), 0);
    EXPECT_FALSE(alarm->IsHelpEnabled());
}

TEST_F(OfflineViews, ALinkedDriveShowsItsFaultStateAndALostLinkBlanksTheRecord)
{
    const QString unknown = Text("IDS_CKivoraApp_str2");
    CMachine* pump = Drive(kPump);
    frame->SetCurrentMachine(pump);
    // The "Fault" row of a linked drive names its present fault state (the name of its fault word),
    // never the link's state; a drive outside its fault state shows no record values.
    struct Case {
        int state;
        QString text;   // the "Fault" row
        QString record; // every record value
    } cases[] = {
        {MACHINE_STATE_CONNECTED, pump->FaultName(pump->GetFaultWord()), QString()},
        {MACHINE_STATE_WAITING, Text("IDS_CFormviewAlarm_str6"), unknown},
        {MACHINE_STATE_DISCONNECTED, unknown, unknown},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < pump->GetFaultCount(); ++i)
            alarm->List()->SetItemText(alarm->SlotItem(2 + i), QStringLiteral("v"), 1);
        alarm->SetConnectState(c.state);
        EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(1), 1), c.text) << c.state;
        EXPECT_NE(alarm->List()->GetItemText(alarm->SlotItem(1), 1), Text("IDS_CFormviewAlarm_str5")) << c.state;
        EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(0), 1), pump->GetEventText());
        for (int i = 0; i < pump->GetFaultCount(); ++i)
            EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(2 + i), 1), c.record) << c.state << " record " << i;
    }

    // A VQ7400 blanks the rows of its own record, and leaves its name rows alone.
    frame->SetCurrentMachine(Drive(kFan));
    alarm->List()->SetItemText(alarm->SlotItem(2), QStringLiteral("arm"), 1);
    alarm->SetConnectState(MACHINE_STATE_DISCONNECTED);
    EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(2), 1), QStringLiteral("arm"));
    for (int slot = 4; slot < 4 + Drive(kFan)->GetFaultCount(); ++slot)
        EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(slot), 1), unknown) << slot;
}

TEST_F(OfflineViews, AVq7400InFaultWhoseWordsWereNeverReadShowsNoRecordValues)
{
    CMachine* fan = Drive(kFan);
    frame->SetCurrentMachine(fan);
    {
        std::lock_guard<std::recursive_mutex> guard(fan->Lock());
        fan->status[0] = 4;
    }
    for (int slot = 1; slot < 4 + fan->GetFaultCount(); ++slot)
        alarm->List()->SetItemText(alarm->SlotItem(slot), QStringLiteral("x"), 1);
    alarm->RefreshFault();
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(slot), 1), QStringLiteral("x")) << slot;
    for (int slot = 4; slot < 4 + fan->GetFaultCount(); ++slot)
        EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(slot), 1), QString()) << slot;
    EXPECT_EQ(alarm->SlotCount(), 4 + fan->GetFaultCount());
    // The status tree gives it its single row.
    status->UpdateFault(fan);
    EXPECT_EQ(status->Rows(kFan).size(), 1u);
}

TEST_F(OfflineViews, AUmpxWhoseFaultsClearKeepsOneRowWithoutTheOldFault)
{
    CMachine* compressor = Drive(kCompressor);
    auto setWords = [&](std::array<u16, 4> words) {
        std::lock_guard<std::recursive_mutex> guard(compressor->Lock());
        compressor->status[0] = 3;
        std::copy(words.begin(), words.end(), compressor->umpxFaultWords);
    };
    setWords({0x0001, 0, 0, 0x8000});
    status->UpdateFault(compressor);
    status->SetConnState(compressor, MACHINE_STATE_CONNECTED);
    EXPECT_EQ(Column(status->List(), 0).back(), QStringLiteral("compressor"));
    std::vector<QString> names;
    for (HTREEITEM item : status->Rows(kCompressor))
        names.push_back(status->List()->GetItemText(item, 2));
    EXPECT_EQ(names, Texts({"N0", "N63"}));

    setWords({0, 0, 0, 0});
    status->UpdateFault(compressor);
    status->SetConnState(compressor, MACHINE_STATE_CONNECTED);
    const std::vector<HTREEITEM> rows = status->Rows(kCompressor);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(RowTexts(status->List(), rows[0], 5),
              (std::vector<QString>{"compressor", compressor->RunStateText(), "", "", ""}));
    EXPECT_EQ(status->List()->GetRowCount(), 6);
}

class HelpLog : public paramkit::IHelpViewer {
public:
    void Show(QWidget*, const QString& file, int command, int topic) override
    {
        shown.push_back({file, command, topic});
    }
    struct Shown {
        QString file;
        int command;
        int topic;
    };
    std::vector<Shown> shown;
};

TEST_F(OfflineViews, HelpOpensTopic60002OnlyWhileADriveIsShown)
{
    HelpLog log;
    paramkit::IHelpViewer* before = paramkit::SetHelpViewer(&log);
    frame->SetCurrentMachine(Drive(kPump));
    ASSERT_TRUE(alarm->IsHelpEnabled());
    // The help key while the list holds the focus.
    if (IStatisticsPane* pane = shellviews::Statistics())
        pane->ShowAndActivateTab(0);
    frame->show();
    QApplication::setActiveWindow(frame);
    alarm->List()->setFocus();
    Settle();
    ASSERT_TRUE(alarm->isAncestorOf(QApplication::focusWidget()));
    frame->UpdateCommandUI();
    frame->Action(shellid::ID_HELP_HELP)->trigger();
    ASSERT_EQ(log.shown.size(), 1u);
    EXPECT_EQ(log.shown[0].topic, 60002);
    EXPECT_EQ(log.shown[0].command, paramkit::kHelpContext);
    EXPECT_TRUE(log.shown[0].file.endsWith(QStringLiteral("Help/EN_KV300/index.html")))
        << log.shown[0].file.toStdString();
    alarm->SetMachine(nullptr);
    EXPECT_FALSE(alarm->IsHelpEnabled());
    alarm->OnHelp();
    EXPECT_EQ(log.shown.size(), 1u);
    paramkit::SetHelpViewer(before);
}

TEST_F(OfflineViews, TheStatusTreeListsOfflineDrivesInRedAndNothingWithoutAList)
{
    // One row per drive: a VQ7400 whose words were never read and a uMPX without faults have one.
    ASSERT_EQ(status->List()->GetRowCount(), 6);
    EXPECT_EQ(Column(status->List(), 0), Texts({"fan", "pump", "compressor", "rectifier", "cells", "rectifier cells"}));
    for (int i = 0; i < 6; ++i) {
        const HTREEITEM row = status->Rows(i).at(0);
        EXPECT_EQ(
            RowTexts(status->List(), row, 5),
            (std::vector<QString>{status->List()->GetItemText(row), Text("IDS_CFormviewStatus_str2"), "", "", ""}))
            << i;
        EXPECT_EQ(status->List()->GetItemBkColor(row, 1), CFormviewStatus::kRed) << i;
    }

    // Waiting: column 2 empties, the reason and solution stay.
    const HTREEITEM pump = status->Rows(kPump).at(0);
    status->List()->SetItemText(pump, QStringLiteral("why"), 3);
    status->List()->SetItemText(pump, QStringLiteral("how"), 4);
    status->List()->SetItemText(pump, QStringLiteral("what"), 2);
    status->SetConnState(Drive(kPump), MACHINE_STATE_WAITING);
    EXPECT_EQ(RowTexts(status->List(), pump, 5),
              (std::vector<QString>{"pump", Text("IDS_CFormviewAlarm_str6"), "", "why", "how"}));
    // A status read turns column 1 white and, out of fault, shows the no-fault text.
    status->UpdateStatus(Drive(kPump), 0);
    EXPECT_EQ(status->List()->GetItemBkColor(pump, 1), CFormviewStatus::kWhite);
    EXPECT_EQ(status->List()->GetItemText(pump, 2), Text("IDS_CMachine_str22"));

    status->Rebuild(nullptr);
    EXPECT_EQ(status->List()->GetRowCount(), 0);
    for (int i = 0; i < 6; ++i) {
        status->SetConnState(Drive(i), MACHINE_STATE_DISCONNECTED);
        status->UpdateStatus(Drive(i), 0);
        status->UpdateFault(Drive(i));
    }
    EXPECT_EQ(status->List()->GetRowCount(), 0);
    status->Rebuild(GetMachineManager());
    EXPECT_EQ(status->List()->GetRowCount(), 6);
}

// --- The power-cell table on drives of the test's own ---------------------------------------

TEST_F(OfflineViews, TheVq7400TableHasARowPerCellPresentWithItsTexts)
{
    CMachine* d = Own("VQ7400", "2.00");
    Panel()->SetMachine(d);
    unit->SetMachine(d);
    EXPECT_EQ(unit->List()->GetColumnCount(), 7);
    auto setMask = [&](std::uint16_t mask) {
        {
            std::lock_guard<std::recursive_mutex> guard(d->Lock());
            d->unitTail = mask;
        }
        unit->RefreshUnits();
    };
    struct Case {
        std::uint16_t mask;
        std::vector<QString> labels;
    } cases[] = {
        {0x0005,
         {"Phase A cell 1", "Phase A cell 3", "Phase B cell 1", "Phase B cell 3", "Phase C cell 1", "Phase C cell 3"}},
        {0x0000, {}},
        {0xF005, // bits 12..15 make no rows, but their change rebuilds the table
         {"Phase A cell 1", "Phase A cell 3", "Phase B cell 1", "Phase B cell 3", "Phase C cell 1", "Phase C cell 3"}},
    };
    for (const Case& c : cases) {
        setMask(c.mask);
        EXPECT_EQ(Column(unit->List(), 0), c.labels) << c.mask;
        EXPECT_EQ(unit->List()->GetColumnCount(), 7);
        EXPECT_EQ(unit->BuiltMask(), c.mask);
    }
    setMask(0x0FFF);
    ASSERT_EQ(unit->List()->GetRowCount(), 36);
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(12)), QStringLiteral("Phase B cell 1"));
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(35)), QStringLiteral("Phase C cell 12"));

    // Phase B cell 1 is word 12 of each table; its flag is bit 0 of the second flag word.
    {
        std::lock_guard<std::recursive_mutex> guard(d->Lock());
        d->unitWords[1] = 0x0001;
        d->unitTables[0][12] = 0x0205;
        d->unitTables[1][12] = 1234;
        d->unitTables[2][12] = 65535;
        d->unitTables[3][12] = 0x8001;
    }
    unit->RefreshUnits();
    EXPECT_EQ(Cells(unit->List()->GetItemOfRow(12), 7),
              Texts({"Phase B cell 1", "Flagged", "N44;N59", "X2.00", "X1.01", "65535", "123.4"}));
    EXPECT_EQ(
        Cells(unit->List()->GetItemOfRow(0), 7),
        (std::vector<QString>{"Phase A cell 1", "Normal", Text("IDS_CMachine_str22"), "X0.00", "X0.00", "0", "0.0"}));

    // Off line the table empties; answering again, the rows come back with the same labels.
    d->SetConnState(MACHINE_STATE_DISCONNECTED);
    unit->RefreshUnits();
    EXPECT_EQ(unit->List()->GetRowCount(), 0);
    d->SetConnState(MACHINE_STATE_CONNECTED);
    unit->RefreshUnits();
    EXPECT_EQ(unit->List()->GetRowCount(), 36);
    EXPECT_EQ(Cells(unit->List()->GetItemOfRow(12), 3), Texts({"Phase B cell 1", "Flagged", "N44;N59"}));
}

TEST_F(OfflineViews, TheVq610TablesShowGroup18WithUnitsAndStateNames)
{
    const QString celsius(QChar(0x2103));
    for (int row : {kCells, kRectCells}) {
        CMachine* v = Drive(row);
        const QString model = v->GetModelName();
        // The panel shows another drive: a VQ610 table is filled all the same.
        unit->SetMachine(v);
        ASSERT_EQ(unit->List()->GetRowCount(), 6) << model.toStdString();
        ASSERT_EQ(unit->List()->GetColumnCount(), 8);
        EXPECT_EQ(Heading(unit->List(), 2),
                  Text(model == QLatin1String("VQ610") ? "IDS_CFormviewUnit_str15" : "IDS_CFormviewUnit_str19"));
        EXPECT_EQ(Cells(unit->List()->GetItemOfRow(0), 8),
                  (std::vector<QString>{"Unit 1", "10.5A", "780V", "35" + celsius, "40" + celsius, "0:Normal", "100",
                                        "0x0100"}));
        EXPECT_EQ(Cells(unit->List()->GetItemOfRow(5), 8),
                  (std::vector<QString>{"Unit 6", "15.5A", "785V", "40" + celsius, "45" + celsius, "2:Faulted", "600",
                                        "0x0105"}));
        // A state P19.00 does not name: the no-option text.
        v->SetValue(18, 15, 7);
        unit->RefreshUnits();
        EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(1), 5), Text("IDS_CKivoraApp_str2"));
        // The same drive again keeps the rows.
        const HTREEITEM first = unit->List()->GetItemOfRow(0);
        unit->SetMachine(v);
        EXPECT_EQ(unit->List()->GetItemOfRow(0), first);
        EXPECT_TRUE(unit->RowsInserted());
    }
}

TEST_F(OfflineViews, ThePanelsUnitStateTextIsWrittenOnlyWhenItChanges)
{
    CMachine* d = Own("VQ7400", "2.00");
    d->SetConnState(MACHINE_STATE_CONNECTED);
    Panel()->SetMachine(d);
    unit->SetMachine(d);
    auto writes = [] { return CountCalls("Control", "SetLabelText"); };
    struct Step {
        int state;
        const char* key;
        int writes;
    } steps[] = {{1, "IDS_CFormviewUnit_str8", 1},
                 {1, "IDS_CFormviewUnit_str8", 1},
                 {0, "IDS_CFormviewUnit_str7", 2},
                 {7, "IDS_CFormviewUnit_str9", 3},
                 {8, "IDS_CFormviewUnit_str9", 3}};
    PlaceholderCalls().clear();
    for (const Step& s : steps) {
        {
            std::lock_guard<std::recursive_mutex> guard(d->Lock());
            d->unitHead = static_cast<int16_t>(s.state);
        }
        unit->RefreshUnits();
        EXPECT_EQ(Panel()->LabelText(IControlView::kUnitStateLabel), Text(s.key)) << s.state;
        EXPECT_EQ(writes(), s.writes) << s.state;
    }
    // The panel's VQ7400 keeps its text in step while the view shows another drive.
    CMachine* u = Own("uMPX", "1.00");
    unit->SetMachine(u);
    {
        std::lock_guard<std::recursive_mutex> guard(d->Lock());
        d->unitHead = 1;
    }
    unit->RefreshUnits();
    EXPECT_EQ(Panel()->LabelText(IControlView::kUnitStateLabel), Text("IDS_CFormviewUnit_str8"));
    // Off line, the last cell record no longer stands: a refresh that comes after the drive was
    // lost (its cells' message was on its way) shows the state unknown, not "ready".
    d->SetConnState(MACHINE_STATE_DISCONNECTED);
    unit->RefreshUnits();
    EXPECT_EQ(Panel()->LabelText(IControlView::kUnitStateLabel), Text("IDS_CFormviewUnit_str9"));
}

TEST_F(OfflineViews, SwitchingVq7400ToUmpxAndBackRebuildsColumnsAndRows)
{
    CMachine* d = Own("VQ7400", "2.00");
    CMachine* u = Own("uMPX", "1.00");
    {
        std::lock_guard<std::recursive_mutex> guard(d->Lock());
        d->unitTail = 0x003F;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(u->Lock());
        u->umpxUnitBlocks[0][0] = 0xAB;  // code
        u->umpxUnitBlocks[1][0] = 8550;  // tenths A
        u->umpxUnitBlocks[2][0] = 350;   // tenths B
        u->umpxUnitBlocks[3][0] = 0x205; // version
        u->umpxUnitBlocks[4][0] = 1;     // state
        u->umpxUnitBlocks[4][1] = 9;     // a state without a text
    }
    Panel()->SetMachine(d);
    unit->SetMachine(d);
    EXPECT_EQ(unit->List()->GetRowCount(), 18);

    // The uMPX columns and rows come with the drive; its cells once it is the panel's drive too.
    unit->SetMachine(u);
    EXPECT_EQ(unit->List()->GetColumnCount(), 6);
    ASSERT_EQ(unit->List()->GetRowCount(), 36);
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(0), 1), QString());
    Panel()->SetMachine(u);
    unit->RefreshUnits();
    EXPECT_EQ(
        Cells(unit->List()->GetItemOfRow(0), 6),
        (std::vector<QString>{"Phase A cell 1", "0xab", "855.0", "35.0", "V10.01.1", Text("IDS_CFormviewUnit_str27")}));
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(1), 5), QString());
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(2), 5), Text("IDS_CFormviewUnit_str2"));

    // Back to the VQ7400 with the same mask: its columns at once, its rows at the first refresh
    // that finds it to be the panel's drive.
    unit->SetMachine(d);
    EXPECT_EQ(unit->List()->GetColumnCount(), 7);
    EXPECT_EQ(unit->List()->GetRowCount(), 0);
    unit->RefreshUnits();
    EXPECT_EQ(unit->List()->GetRowCount(), 0);
    Panel()->SetMachine(d);
    unit->RefreshUnits();
    EXPECT_EQ(unit->List()->GetRowCount(), 18);

    // The project closing: no drive and an empty table.
    frame->CloseProjectViews();
    EXPECT_EQ(unit->GetMachine(), nullptr);
    EXPECT_EQ(unit->List()->GetRowCount(), 0);
}

} // namespace

KIVORA_QT_TEST_MAIN()
