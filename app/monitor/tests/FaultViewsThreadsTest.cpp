// The current-fault, status and power-cell views end to end: simulated drives on Modbus-TCP in a
// project opened through the main frame (one VQ7400 with its parameters locked), faults injected and reset at the simulation's console,
// links dropped by the program, and a drive deleted while the views show it. What the views show
// is awaited as it arrives through the drives' messages.
#include "FaultViewsTestSupport.h"

#include "FormviewAlarmHandle.h"
#include "QtTsanSuppressions.h"
#include "ViewControl.h"

#include <QLabel>

using namespace faultviewstest;

namespace {

enum Row { kPump = 0, kFan = 1, kCompressor = 2, kBlower = 3, kLocked = 4 };

class SimulatedFaultViews : public SimulatedDrivesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram({
            {"KV300", "1.00", "127.0.0.2"},
            {"VQ7400", "2.00", "127.0.0.3", 0, -1, 1, {{"P00.08", "12"}}},
            {"uMPX", "1.00", "127.0.0.4"},
            {"uMPX", "1.00", "127.0.0.5"},
            {"VQ7400", "2.00", "127.0.0.6", 0, -1, 1, {}, 1234},
        }));
        for (const char* model : {"VQ7400", "uMPX"})
            if (!GetMachineConfigList()->IsKnown(QString::fromLatin1(model)))
                GetReadExcelConfigure()->LoadMachineFiles(QString::fromLatin1(model));
        NameEveryAlarmRow("VQ7400", "2.00", 96);
        NameEveryAlarmRow("uMPX", "1.00", 64);
        ASSERT_NO_FATAL_FAILURE(OpenProject({"pump", "fan", "compressor", "blower", "locked"}));
        alarm = GetFormviewAlarm();
        status = GetFormviewStatus();
        unit = GetFormviewUnit();
        ASSERT_TRUE(alarm && status && unit);
        ASSERT_TRUE(AllConnected(5));
    }
    // A console command to the simulated drive at that place of the project.
    void Say(const char* command, int row, int code = -1)
    {
        bool quit = false;
        std::string line = std::string(command) + " " + std::to_string(row + 1);
        if (code >= 0)
            line += " " + std::to_string(code);
        const std::string answer = sim->Sim().Execute(line, &quit);
        EXPECT_EQ(answer.find("usage"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("unknown"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("refuse"), std::string::npos) << answer;
    }
    QString AlarmValue(int slot) const
    {
        const HTREEITEM item = alarm->SlotItem(slot);
        return item ? alarm->List()->GetItemText(item, 1) : QStringLiteral("<no row>");
    }
    QString AlarmCaption(int slot) const
    {
        const HTREEITEM item = alarm->SlotItem(slot);
        return item ? alarm->List()->GetItemText(item) : QStringLiteral("<no row>");
    }
    // Column `column` of the status rows of the drive at `position`.
    std::vector<QString> StatusColumn(int position, int column) const
    {
        std::vector<QString> out;
        for (HTREEITEM item : status->Rows(position))
            out.push_back(status->List()->GetItemText(item, column));
        return out;
    }

    CFormviewAlarm* alarm = nullptr;
    CFormviewStatus* status = nullptr;
    CFormviewUnit* unit = nullptr;
};

TEST_F(SimulatedFaultViews, AKv300FaultShowsItsNameRecordReasonAndSolutionUntilItIsReset)
{
    CMachine* pump = Drive(kPump);
    ASSERT_EQ(alarm->GetMachine(), pump);
    const int count = pump->GetFaultCount();
    const tagAlarmItem* item = pump->FindAlarmItem(4);
    ASSERT_NE(item, nullptr);
    Say("fault", kPump, 4);
    ASSERT_TRUE(Wait([&] { return AlarmValue(2 + count) == item->faultReason; }))
        << AlarmValue(2 + count).toStdString();
    EXPECT_EQ(AlarmValue(1), pump->FaultName(4));
    EXPECT_EQ(AlarmValue(3 + count), item->solution);
    // P07.03, the frequency at the fault, once the fault record has been read.
    EXPECT_TRUE(Wait([&] { return AlarmValue(2) == pump->ValueText(7, 3); })) << AlarmValue(2).toStdString();
    EXPECT_TRUE(Wait([&] { return StatusColumn(kPump, 2) == std::vector<QString>{pump->FaultName(4)}; }));
    EXPECT_EQ(StatusColumn(kPump, 3), std::vector<QString>{item->faultReason});

    // Out of the fault state (reset at the drive) the view shows no fault and no values, without
    // being asked to look again.
    Say("reset", kPump);
    ASSERT_TRUE(Wait([&] { return AlarmValue(1) == Text("IDS_CMachine_str22"); })) << AlarmValue(1).toStdString();
    EXPECT_TRUE(pump->GetStatusValue(0) != 4 && pump->GetFaultWord() == 0);
    EXPECT_EQ(AlarmValue(2 + count), QString());
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(AlarmValue(2 + i), QString()) << i;
    EXPECT_EQ(AlarmValue(3 + count), QString());
    EXPECT_TRUE(Wait([&] { return StatusColumn(kPump, 2) == std::vector<QString>{Text("IDS_CMachine_str22")}; }));
}

// Switched to while in fault, the view shows the drive's fault at once; reset at the drive, it
// shows none, without another fault of the drive.
TEST_F(SimulatedFaultViews, TheViewShowsTheFaultOfADriveSwitchedToAndNoneAfterItsReset)
{
    ASSERT_EQ(alarm->GetMachine(), Drive(kPump));
    // A VQ7400 and a uMPX, each in fault before it is switched to: fault 4 is bit 3 of its first
    // fault word, in the run state that means fault for its model.
    const struct {
        int row;
        u16 faultState;
    } drives[] = {{kFan, 4}, {kCompressor, 3}};
    for (const auto& d : drives) {
        CMachine* drive = Drive(d.row);
        Say("fault", d.row, 4);
        ASSERT_TRUE(Wait([&] {
            std::lock_guard<std::recursive_mutex> guard(drive->Lock());
            const int word = d.row == kFan ? drive->GetFaultWord() : drive->umpxFaultWords[0];
            return drive->GetStatusValue(0) == d.faultState && word == 8;
        })) << d.row;
        Settle();
        frame->SetCurrentMachine(drive);
        EXPECT_EQ(AlarmValue(1), QStringLiteral("N3")) << d.row;
        const int first = alarm->Base() + drive->GetFaultCount();
        EXPECT_EQ(AlarmValue(first), QStringLiteral("R3")) << d.row;
        EXPECT_EQ(AlarmValue(first + 1), QStringLiteral("S3")) << d.row;

        Say("reset", d.row);
        ASSERT_TRUE(Wait([&] { return AlarmValue(1) == Text("IDS_CMachine_str22"); })) << AlarmValue(1).toStdString();
        for (int i = 0; i < drive->GetFaultCount(); ++i)
            EXPECT_EQ(AlarmValue(alarm->Base() + i), QString()) << d.row << " " << i;
    }
}

TEST_F(SimulatedFaultViews, AParameterLockedDriveShowsQuestionMarksForItsRecord)
{
    // Its fault words answer, its fault record (parameters) is refused.
    CMachine* locked = Drive(kLocked);
    frame->SetCurrentMachine(locked);
    Say("fault", kLocked, 4);
    ASSERT_TRUE(Wait([&] { return AlarmValue(1) == QStringLiteral("N3"); })) << AlarmValue(1).toStdString();
    ASSERT_TRUE(Wait([&] { return AlarmValue(4) == QStringLiteral("????"); })) << AlarmValue(4).toStdString();
    for (int i = 0; i < locked->GetFaultCount(); ++i)
        EXPECT_EQ(AlarmValue(4 + i), QStringLiteral("????")) << i;
}

TEST_F(SimulatedFaultViews, Vq7400FaultBitsGiveNameAndDetailRowsAndStatusRows)
{
    CMachine* fan = Drive(kFan);
    frame->SetCurrentMachine(fan);
    ASSERT_EQ(alarm->GetMachine(), fan);
    const int first = alarm->Base() + fan->GetFaultCount(); // 4 + 6
    // Bit 3 of word 0 (fault 4) and bit 1 of word 1 (fault 34).
    Say("fault", kFan, 4);
    Say("fault", kFan, 34);
    ASSERT_TRUE(Wait([&] { return AlarmValue(2) == QStringLiteral("N25"); })) << AlarmValue(2).toStdString();
    EXPECT_EQ(AlarmValue(1), QStringLiteral("N3"));
    EXPECT_EQ(AlarmValue(3), Text("IDS_CMachine_str22"));
    ASSERT_EQ(alarm->SlotCount(), first + 4);
    const QString reason = Text("IDS_CFormviewAlarm_str3");
    const QString solution = Text("IDS_CFormviewAlarm_str4");
    const std::vector<std::pair<QString, QString>> details = {{"DSP N3" + reason, "R3"},
                                                              {"DSP N3" + solution, "S3"},
                                                              {"ARM N25" + reason, "R25"},
                                                              {"ARM N25" + solution, "S25"}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(AlarmCaption(first + k), details[k].first) << k;
        EXPECT_EQ(AlarmValue(first + k), details[k].second) << k;
    }
    // The rows are in list order too.
    EXPECT_EQ(alarm->List()->GetRowOfItem(alarm->SlotItem(first + 3)), alarm->List()->GetRowCount() - 1);
    // The same words again rewrite the rows, they add none.
    const int rows = alarm->List()->GetRowCount();
    alarm->RefreshFault();
    EXPECT_EQ(alarm->List()->GetRowCount(), rows);
    // The status tree maps the second word's bit 1 to row 17.
    ASSERT_TRUE(Wait([&] { return StatusColumn(kFan, 2) == Texts({"N3", "N17"}); }));
    EXPECT_EQ(StatusColumn(kFan, 4), Texts({"S3", "S17"}));
    // Listed faults are red until the next status read turns them white.
    status->SetConnState(fan, fan->GetConnState());
    for (HTREEITEM item : status->Rows(kFan))
        EXPECT_EQ(status->List()->GetItemBkColor(item, 1), CFormviewStatus::kRed);
    status->UpdateStatus(fan, 0);
    for (HTREEITEM item : status->Rows(kFan)) {
        EXPECT_EQ(status->List()->GetItemBkColor(item, 1), CFormviewStatus::kWhite);
        EXPECT_NE(status->List()->GetItemText(item, 2), Text("IDS_CMachine_str22"));
    }

    // Every scanned bit, bit 31 of the second word included: 64 status rows, and two detail rows a
    // bit in the current-fault view, past the first hundred slots.
    for (int code = 1; code <= 80; ++code)
        if (code <= 16 || code >= 33)
            Say("fault", kFan, code);
    ASSERT_TRUE(Wait([&] { return status->Rows(kFan).size() == 64u; })) << status->Rows(kFan).size();
    EXPECT_EQ(StatusColumn(kFan, 2).back(), QStringLiteral("N59"));
    EXPECT_EQ(StatusColumn(kFan, 2)[47], QStringLiteral("N47"));
    ASSERT_TRUE(Wait([&] { return alarm->SlotCount() == first + 2 * 64; })) << alarm->SlotCount();
    EXPECT_EQ(AlarmValue(first + 2 * 64 - 1), QStringLiteral("S69"));
    EXPECT_EQ(AlarmValue(2).count(QLatin1Char(',')), 31); // the 32 names of word 1
    // Faults 45..60 are cell faults of cell A1 as well.
    ASSERT_TRUE(Wait([&] { return unit->List()->GetRowCount() == 36; }));
    ASSERT_TRUE(Wait([&] {
        return unit->List()->GetItemText(unit->List()->GetItemOfRow(0), 2).startsWith(QStringLiteral("N44;N45;"));
    }));
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(1), 2), Text("IDS_CMachine_str22"));

    // Reset: every status row says so at the next status read; the current faults at the next
    // refresh, their detail rows staying until the words change.
    Say("reset", kFan);
    ASSERT_TRUE(Wait([&] { return StatusColumn(kFan, 2) == std::vector<QString>(64, Text("IDS_CMachine_str22")); }));
    ASSERT_TRUE(Wait([&] { return fan->GetFaultWord2() == 0; }));
    alarm->RefreshFault();
    EXPECT_EQ(AlarmValue(1), Text("IDS_CMachine_str22"));
    EXPECT_EQ(AlarmValue(2), Text("IDS_CMachine_str22"));
    for (int i = 0; i < fan->GetFaultCount(); ++i)
        EXPECT_EQ(AlarmValue(4 + i), QString()) << i;
}

TEST_F(SimulatedFaultViews, ADriveSwitchWithEqualWordsShowsTheDetailsAtOnce)
{
    CMachine* compressor = Drive(kCompressor);
    CMachine* blower = Drive(kBlower);
    frame->SetCurrentMachine(compressor);
    for (int row : {kCompressor, kBlower})
        for (int code : {1, 64})
            Say("fault", row, code);
    const int first = alarm->Base() + compressor->GetFaultCount();
    ASSERT_TRUE(Wait([&] { return alarm->SlotCount() == first + 4; })) << alarm->SlotCount();
    EXPECT_EQ(AlarmValue(1), QStringLiteral("N0"));
    EXPECT_EQ(AlarmValue(4), QStringLiteral("N63"));
    EXPECT_EQ(AlarmCaption(first + 2), QStringLiteral("C48N63") + Text("IDS_CFormviewAlarm_str3"));

    // Both uMPX drives list their rows, though their words are the same.
    ASSERT_TRUE(Wait([&] { return StatusColumn(kCompressor, 2) == Texts({"N0", "N63"}); }));
    ASSERT_TRUE(Wait([&] { return StatusColumn(kBlower, 2) == Texts({"N0", "N63"}); }));

    frame->SetCurrentMachine(blower);
    ASSERT_TRUE(Wait([&] { return blower->umpxFaultWords[3] == 0x8000; }));
    alarm->RefreshFault();
    EXPECT_EQ(alarm->SlotCount(), first + 4);
    EXPECT_EQ(AlarmValue(first), QStringLiteral("R0"));

    // All 64 bits of a uMPX: 64 status rows.
    for (int code = 2; code < 64; ++code)
        Say("fault", kCompressor, code);
    ASSERT_TRUE(Wait([&] { return status->Rows(kCompressor).size() == 64u; })) << status->Rows(kCompressor).size();
}

TEST_F(SimulatedFaultViews, GoingOfflineEmptiesTheCellTableAndResetsThePanelOnlyForItsOwnDrive)
{
    CMachine* fan = Drive(kFan);
    CMachine* compressor = Drive(kCompressor);
    frame->SetCurrentMachine(fan);
    ASSERT_EQ(unit->GetMachine(), fan);
    ASSERT_EQ(Panel()->GetMachine(), fan);
    ASSERT_TRUE(Wait([&] { return unit->List()->GetRowCount() == 36; }));
    const std::vector<QString> labels = Column(unit->List(), 0);
    ASSERT_TRUE(Wait([&] { return Panel()->LabelText(1217) == Text("IDS_CFormviewUnit_str8"); }));

    // A uMPX that the panel does not show leaves the panel and the cell table alone.
    compressor->Disconnect();
    ASSERT_TRUE(Wait([&] { return StatusColumn(kCompressor, 1) == Texts({"Offline"}); }));
    EXPECT_EQ(Panel()->LabelText(1217), Text("IDS_CFormviewUnit_str8"));
    EXPECT_EQ(unit->List()->GetRowCount(), 36);

    fan->Disconnect();
    ASSERT_TRUE(Wait([&] { return unit->List()->GetRowCount() == 0; }));
    ASSERT_TRUE(Wait([&] { return StatusColumn(kFan, 1) == Texts({"Offline"}); }));
    EXPECT_EQ(Panel()->LabelText(1216), Text("IDS_CMainFrame_str32"));
    EXPECT_EQ(Panel()->LabelText(1217), Text("IDS_CFormviewUnit_str9"));
    EXPECT_EQ(Panel()->LabelText(1218), Text("IDD326_1218"));
    EXPECT_FALSE(Panel()->IsAlarmRed());
    EXPECT_EQ(status->List()->GetItemBkColor(status->Rows(kFan).at(0), 1), CFormviewStatus::kRed);

    // Answering again, the rows come back with their labels.
    const tagConverterInfo record = sim->Record(kFan, COMM_TYPE_MODBUS_TCP, "fan");
    ASSERT_TRUE(fan->ConnectModbusTcp(static_cast<u32>(record.dwIP), static_cast<u16>(record.nDataPort), 1));
    ASSERT_TRUE(Wait([&] { return unit->List()->GetRowCount() == 36; }));
    EXPECT_EQ(Column(unit->List(), 0), labels);
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(0), 3), QStringLiteral("X2.00"));
    EXPECT_EQ(unit->List()->GetItemText(unit->List()->GetItemOfRow(0), 6), QStringLiteral("780.0"));
}

TEST_F(SimulatedFaultViews, AUmpxInAlarmLosesTheRedAlarmTextWhenItGoesOffline)
{
    CMachine* compressor = Drive(kCompressor);
    frame->SetCurrentMachine(compressor);
    ASSERT_EQ(Panel()->GetMachine(), compressor);
    Say("alarm", kCompressor, 3);
    ASSERT_TRUE(Wait([&] {
        std::lock_guard<std::recursive_mutex> guard(compressor->Lock());
        return compressor->umpxWords[1] != 0;
    }));
    Panel()->RefreshStatusTexts();
    ASSERT_TRUE(Panel()->IsAlarmRed());
    compressor->Disconnect();
    ASSERT_TRUE(Wait([&] { return StatusColumn(kCompressor, 1) == Texts({"Offline"}); }));
    EXPECT_EQ(Panel()->LabelText(1218), Text("IDD326_1218"));
    EXPECT_FALSE(Panel()->IsAlarmRed());
}

TEST_F(SimulatedFaultViews, DeletingTheDriveTheViewsShowLeavesThemWithoutIt)
{
    CMachine* fan = Drive(kFan);
    frame->SetCurrentMachine(fan);
    Say("fault", kFan, 4);
    ASSERT_TRUE(Wait([&] { return AlarmValue(1) == QStringLiteral("N3"); }));
    ASSERT_TRUE(Wait([&] { return unit->List()->GetRowCount() == 36; }));
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(fan));
    Settle();
    EXPECT_NE(alarm->GetMachine(), fan);
    EXPECT_NE(unit->GetMachine(), fan);
    EXPECT_EQ(status->List()->GetRowCount(), 4);
    EXPECT_EQ(Column(status->List(), 0), Texts({"pump", "compressor", "blower", "locked"}));
    // The views go on with the drives that are left.
    Say("fault", kPump, 4);
    ASSERT_TRUE(Wait([&] { return StatusColumn(0, 2) == std::vector<QString>{Drive(0)->FaultName(4)}; }));
    unit->RefreshUnits();
    alarm->RefreshFault();
}

// The shipped tables as they are: every fault, cell fault and alarm the drives report has its name.
class ShippedAlarmTexts : public SimulatedDrivesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram({
            {"VQ7400", "2.00", "127.0.0.3", 0, -1, 1, {{"P00.08", "12"}}},
            {"uMPX", "1.00", "127.0.0.4"},
        }));
        ASSERT_NO_FATAL_FAILURE(OpenProject({"fan", "compressor"}));
        ASSERT_TRUE(AllConnected(2));
    }
};

TEST_F(ShippedAlarmTexts, AlarmsCellFaultsAndUnitFaultsShowTheirNames)
{
    CMachine* fan = Drive(0);
    ASSERT_EQ(frame->GetCurrentMachine(), fan); // the first drive is current after opening
    CFormviewAlarmHandle* handle = GetFormviewAlarmHandle();
    CFormviewUnit* unit = GetFormviewUnit();
    CFormviewAlarm* alarm = GetFormviewAlarm();
    ASSERT_TRUE(handle && unit && alarm);
    ASSERT_EQ(handle->GetMachine(), fan);

    // Alarm group 3 (a cell), bit 5: ALARM row 124 + 5.
    Say("alarm 1 3 5");
    ASSERT_TRUE(Wait([&] { return handle->List()->GetRowCount() == 1; }));
    EXPECT_EQ(handle->List()->GetItemText(handle->List()->GetItemOfRow(0), 1),
              QStringLiteral("5 Cell board temperature high"));

    // Fault 46 is bit 1 of cell A1's fault word: ALARM row 44 + 1.
    Say("fault 1 46");
    ASSERT_TRUE(Wait([&] { return unit->List()->GetRowCount() == 36; }));
    EXPECT_TRUE(Wait([&] {
        return unit->List()->GetItemText(unit->List()->GetItemOfRow(0), 2) == QStringLiteral("Cell DC overvoltage");
    })) << unit->List()->GetItemText(unit->List()->GetItemOfRow(0), 2).toStdString();

    // uMPX fault 64, bit 15 of its fourth word: ALARM row 63, under the caption of row 48.
    CMachine* compressor = Drive(1);
    ASSERT_TRUE(frame->SetCurrentMachine(compressor));
    Say("fault 2 64");
    EXPECT_TRUE(Wait([&] {
        return alarm->SlotItem(4) &&
               alarm->List()->GetItemText(alarm->SlotItem(4), 1) == QStringLiteral("Controller fault (U4)");
    }));
    EXPECT_EQ(alarm->List()->GetItemText(alarm->SlotItem(4), 0), QStringLiteral("U4F01 fault"));
}

} // namespace

KIVORA_QT_TEST_MAIN()
