// The day history views end to end: simulated drives on Modbus-TCP in a project opened through the
// main frame, alarms and faults injected at the simulation's console and states recorded every
// second, the rows awaited as they arrive through the drives' messages; then the drives deleted
// and the project closed while the views show them.
#include "DayHistoryTestSupport.h"

#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormviewAlarmHandle.h"
#include "QtTsanSuppressions.h"
#include "ViewControl.h"

using namespace dayhistorytest;

namespace {

enum Row { kPump = 0, kFan = 1, kBlower = 2 };

class SimulatedDayHistory : public SimulatedDrivesTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(
            {
                {"KV300", "1.00", "127.0.0.2", 0, -1, 1, {}},
                {"VQ7400", "2.00", "127.0.0.3", 0, -1, 1, {}},
                {"VQ7400", "2.00", "127.0.0.4", 0, -1, 1, {}},
            },
            {{"SAVE-TIME", "1"}})); // a state record every second
        LoadModels({"VQ7400", "KV300"});
        NameEveryAlarmRow("VQ7400", "2.00", 140);
        RecordStatusRows("KV300", "1.00", 3, {1, 10, 100});
        ASSERT_NO_FATAL_FAILURE(OpenProject({"pump", "fan", "blower"}));
        handle = GetFormviewAlarmHandle();
        faults = GetFormViewHistoryAlarm();
        states = GetFormViewHistoryStatus();
        ASSERT_TRUE(handle && faults && states);
        ASSERT_TRUE(AllConnected(3));
    }
    CFormviewAlarmHandle* handle = nullptr;
    CFormViewHistoryAlarm* faults = nullptr;
    CFormViewHistoryStatus* states = nullptr;
};

TEST_F(SimulatedDayHistory, AnAlarmOfTheFanAddsARowAndTurnsThePanelsIndicatorRed)
{
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(kFan)));
    ASSERT_EQ(handle->GetMachine(), Drive(kFan));
    ASSERT_NE(Panel(), nullptr);
    ASSERT_EQ(Panel()->GetMachine(), Drive(kFan));
    EXPECT_EQ(handle->List()->GetRowCount(), 0);

    Say("alarm 2 98 2");
    ASSERT_TRUE(Wait([&] { return handle->List()->GetRowCount() == 1 && Panel()->IsAlarmRed(); }));
    EXPECT_EQ(handle->List()->GetItemText(handle->List()->GetItemOfRow(0), 1), QStringLiteral("2 N86"));
    EXPECT_EQ(Panel()->LabelText(IControlView::kAlarmLabel), Text("IDS_CFormviewAlarmHandle_str8"));

    // The panel on the blower: the fan's next alarm adds no row, and the indicator follows the
    // blower, which has none; then the blower's alarm turns it red, the rows still the same.
    Panel()->SetMachine(Drive(kBlower));
    Say("alarm 2 99 0");
    ASSERT_TRUE(Wait([&] {
        std::lock_guard<std::recursive_mutex> guard(Drive(kFan)->Lock());
        return Drive(kFan)->unitAlarmWords[1] == 99;
    }));
    ASSERT_TRUE(Wait([&] { return !Panel()->IsAlarmRed(); }));
    EXPECT_EQ(Panel()->LabelText(IControlView::kAlarmLabel), Text("IDS_CFormviewAlarmHandle_str9"));
    Say("alarm 3 0 1");
    ASSERT_TRUE(Wait([&] { return Panel()->IsAlarmRed(); }));
    EXPECT_EQ(handle->List()->GetRowCount(), 1);
    EXPECT_EQ(handle->GetMachine(), Drive(kFan));

    // The fan is deleted while the pump is current (the view keeps the fan meanwhile): the view
    // lets go of it.
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(kPump)));
    EXPECT_EQ(handle->GetMachine(), Drive(kFan));
    CMachine* fan = Drive(kFan);
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(fan));
    EXPECT_EQ(handle->GetMachine(), nullptr);
    EXPECT_EQ(handle->List()->GetRowCount(), 0);
}

TEST_F(SimulatedDayHistory, AFaultAndTheStatesOfThePumpAreListedAsTheyCome)
{
    frame->SetCurrentMachine(Drive(kPump)); // the first drive is current after opening
    ASSERT_EQ(frame->GetCurrentMachine(), Drive(kPump));
    ASSERT_EQ(faults->GetMachine(), Drive(kPump));
    ASSERT_EQ(states->GetMachine(), Drive(kPump));
    ASSERT_EQ(states->List()->GetColumnCount(), 4);

    Say("fault 1 4");
    ASSERT_TRUE(Wait([&] { return faults->List()->GetRowCount() == 1; }));
    EXPECT_EQ(faults->List()->GetItemText(faults->List()->GetItemOfRow(0), 1), Drive(kPump)->FaultName(4));

    // Following the last page, each state record adds a row.
    const int before = states->List()->GetRowCount();
    ASSERT_TRUE(states->FollowsLast());
    ASSERT_TRUE(Wait([&] { return states->List()->GetRowCount() >= before + 2; }));

    // The project closes: every view lets go of its drive.
    frame->CloseProjectViews();
    EXPECT_EQ(faults->GetMachine(), nullptr);
    EXPECT_EQ(states->GetMachine(), nullptr);
    EXPECT_EQ(handle->GetMachine(), nullptr);
}

} // namespace

KIVORA_QT_TEST_MAIN()
