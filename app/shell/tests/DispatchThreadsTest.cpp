// The drive notifications end to end, with threads: simulated drives on all three links answer,
// their messages cross to the user interface thread and reach the views; faults of every drive
// and value changes of the current one; a drive deleted while its answers and messages are still
// under way; the model check of drives that report another model; the parameter refresh of the
// current drive; a lost link.
#include "DispatchTestSupport.h"
#include "DlgTypeError.h"
#include "MachineTestSupport.h"
#include "ProjectView.h"
#include "QtTsanSuppressions.h"

#include <QPushButton>
#include <QTest>

#include <chrono>
#include <thread>

using namespace dispatchtest;

namespace {

constexpr int kWaitMs = 30000;

// A project of three simulated drives: a KV300 "pump" on UDP, a VQ7400 "fan" on Modbus-TCP and a
// uMPX "compressor" on a serial line, opened through the main frame once every drive answers.
class SimulatedDrives : public ::testing::Test {
protected:
    virtual std::vector<DriveSimulation::Drive> Drives() const
    {
        return {{"KV300", "1.00", "127.0.0.2"}, {"VQ7400", "2.00", "127.0.0.3"}, {"uMPX", "1.00", "127.0.0.4", 41}};
    }
    virtual std::vector<tagConverterInfo> Records() const
    {
        return {sim->Record(0, COMM_TYPE_ETHERNET_UDP, "pump"), sim->Record(1, COMM_TYPE_MODBUS_TCP, "fan"),
                sim->Record(2, COMM_TYPE_SERIAL, "compressor")};
    }
    // Drives reconnect by themselves, as shipped: on a busy machine a first answer can come later
    // than the link watch waits, and the drive must come back for the case to go on.
    virtual void Prepare(ProgramFolder&) {}

    void SetUp() override
    {
        sim = std::make_unique<DriveSimulation>(Drives());
        ASSERT_TRUE(sim->Ok());
        Prepare(folder);
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        SetPlaceholderRecording(true);
        PlaceholderCalls().clear();
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(folder.Root(), Records())));
    }
    void TearDown() override
    {
        app.reset(); // the drives stop before their simulation
        sim.reset();
        SetHiddenParamMode(false);
        SetPlaceholderRecording(false);
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    bool AllConnected()
    {
        return QTest::qWaitFor(
            [&] {
                for (int i = 0; i < GetMachineManager()->GetMachineCount(); ++i)
                    if (Drive(i)->GetConnState() != MACHINE_STATE_CONNECTED)
                        return false;
                return true;
            },
            kWaitMs);
    }
    bool WaitForCalls(const char* view, const char* op, const CMachine* machine, int count, std::size_t from = 0)
    {
        return QTest::qWaitFor([&] { return CountCalls(view, op, machine, from) >= count; }, kWaitMs);
    }

    ProgramFolder folder;
    std::unique_ptr<DriveSimulation> sim;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(SimulatedDrives, AFaultReachesTheStatusTreeOfEveryDriveAndTheFaultViewsOfTheCurrentOnly)
{
    ASSERT_TRUE(AllConnected());
    ASSERT_EQ(frame->GetCurrentMachine(), Drive(0));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WaitForCalls("StatusTree", "UpdateStatus", Drive(i), 1)) << i;
    const std::size_t from = PlaceholderCalls().size();
    std::string message;
    ASSERT_TRUE(sim->Sim().Drive(1).InjectFault(2, &message)) << message;
    ASSERT_TRUE(sim->Sim().Drive(2).InjectFault(2, &message)) << message;
    EXPECT_TRUE(WaitForCalls("StatusTree", "UpdateFault", Drive(1), 1, from));
    EXPECT_TRUE(WaitForCalls("StatusTree", "UpdateFault", Drive(2), 1, from));
    EXPECT_EQ(CountCalls("Alarm", "RefreshFault", nullptr, from), 0);
    EXPECT_EQ(CountCalls("HistoryAlarm", "RefreshToday", nullptr, from), 0);

    ASSERT_TRUE(sim->Sim().Drive(0).InjectFault(2, &message)) << message;
    EXPECT_TRUE(WaitForCalls("StatusTree", "UpdateFault", Drive(0), 1, from));
    EXPECT_TRUE(WaitForCalls("Alarm", "RefreshFault", nullptr, 1, from));
    EXPECT_TRUE(WaitForCalls("HistoryAlarm", "RefreshToday", nullptr, 1, from));
    // The project tree shows the fault as the pump's run state.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return GetProjectView()->RecordOf(Drive(0))->hItem[0]->text(0) ==
                   QStringLiteral("pump(") + Drive(0)->RunStateText() + u')';
        },
        kWaitMs));
}

TEST_F(SimulatedDrives, AValueChangeOfAnotherDriveReachesNoParameterView)
{
    ASSERT_TRUE(AllConnected());
    const std::size_t from = PlaceholderCalls().size();
    // Both are posted from here, in this order: once the second has arrived, so has the first.
    ASSERT_TRUE(Drive(1)->SetValue(42, 42, 7));
    ASSERT_TRUE(Drive(0)->SetValue(42, 41, 7));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (std::size_t i = from; i < PlaceholderCalls().size(); ++i)
                if (PlaceholderCalls()[i].op == u"UpdateValues" &&
                    PlaceholderCalls()[i].value == ((42 << 24) | (41 << 16) | 1))
                    return true;
            return false;
        },
        kWaitMs));
    Settle();
    for (std::size_t i = from; i < PlaceholderCalls().size(); ++i)
        EXPECT_NE(PlaceholderCalls()[i].value, (42 << 24) | (42 << 16) | 1) << PlaceholderCalls()[i].view.toStdString();
    EXPECT_EQ(CountCalls("ParaTab", "UpdateValues", nullptr, from),
              CountCalls("SelectPara", "UpdateValues", nullptr, from));
}

TEST_F(SimulatedDrives, ADriveDeletedWhileItsMessagesAreQueuedReachesNoViewAndNoNewerDrive)
{
    ASSERT_TRUE(AllConnected());
    CMachine* gone = Drive(0);
    frame->OpenTreeItem(0, CMainFrame::kKindGroupFirst + 7, QString());
    ASSERT_TRUE(WaitForCalls("StatusTree", "UpdateStatus", gone, 3));
    const std::uint64_t goneSerial = gone->GetSerial();

    // The event loop stands still while the pump goes on answering: its messages pile up.
    sim->Sim().Drive(0).TakeRequests();
    std::size_t asked = 0;
    for (int i = 0; i < 2000 && asked < 6; ++i) {
        asked += sim->Sim().Drive(0).TakeRequests().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(asked, 6u);
    const std::size_t from = PlaceholderCalls().size();
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(gone));
    const tagConverterInfo record = OfflineDrive("KV300", "1.00", "newcomer", 9);
    ASSERT_TRUE(GetMachineManager()->AddMachine(&record));
    CMachine* newcomer = Drive(2);
    // A late message of the pump that names the newcomer's address.
    frame->PostMachineMessage(WM_MACHINE_STATUS_VALUE, newcomer, goneSerial, 0x1234);
    frame->PostMachineMessage(WM_MACHINE_FAULT_CHANGED, newcomer, goneSerial, 1);
    frame->PostMachineMessage(WM_MACHINE_LINK_LOST, newcomer, goneSerial, 0);

    // The remaining drives' messages come through after the queued ones.
    const std::size_t after = PlaceholderCalls().size();
    ASSERT_TRUE(WaitForCalls("StatusTree", "UpdateStatus", Drive(0), 2, after));
    ASSERT_TRUE(WaitForCalls("StatusTree", "UpdateStatus", Drive(1), 2, after));
    for (const char* op : {"UpdateStatus", "OnPolledValue", "UpdateFault"}) {
        EXPECT_EQ(CountCalls("StatusTree", op, gone, from), 0) << op;
        EXPECT_EQ(CountCalls("OsciListBar", op, gone, from), 0) << op;
        EXPECT_EQ(CountCalls("StatusTree", op, newcomer, from), 0) << op;
        EXPECT_EQ(CountCalls("OsciListBar", op, newcomer, from), 0) << op;
    }
    EXPECT_EQ(CountCalls("RunParam", "UpdateBlock", nullptr, from), 0); // no drive is current
    EXPECT_EQ(frame->GetCurrentMachine(), nullptr);
    shellviews::ForEachMachineView([&](IMachineView* view) {
        if (auto* form = dynamic_cast<CPlaceholderForm*>(view); form && gone != newcomer) {
            EXPECT_NE(form->Held(), gone) << form->objectName().toStdString();
        }
    });
    EXPECT_EQ(GetProjectView()->RecordOf(gone == newcomer ? nullptr : gone), nullptr);
}

TEST_F(SimulatedDrives, ALostLinkDisconnectsTheDriveAndTheEventPaneSaysSoForEachLink)
{
    ASSERT_TRUE(AllConnected());
    CMachine* fan = Drive(1);
    frame->PostMachineMessage(WM_MACHINE_LINK_LOST, fan, fan->GetSerial(), 1);
    Settle();
    EXPECT_EQ(fan->GetConnState(), MACHINE_STATE_CONNECTED);

    const struct {
        int drive;
        const char* text;
    } links[] = {{1, "Drive VQ7400_2.00:  127.0.0.3 was disconnected."},
                 {0, "Drive KV300_1.00:  127.0.0.2 was disconnected."},
                 {2, "Drive uMPX_1.00:  Station 1 was disconnected."}};
    for (const auto& link : links) {
        CMachine* machine = Drive(link.drive);
        frame->PostMachineMessage(WM_MACHINE_LINK_LOST, machine, machine->GetSerial(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return machine->GetConnState() == MACHINE_STATE_DISCONNECTED; }, kWaitMs));
        EXPECT_EQ(machine->GetCommuManage(), nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == QString::fromUtf8(link.text); }, kWaitMs))
            << frame->EventText().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return GetProjectView()->RecordOf(machine)->hItem[0]->text(0).endsWith(
                    u'(' + app->Text("IDS_CFormviewStatus_str2") + u')');
            },
            kWaitMs));
    }
}

// --- The parameter refresh of the current drive ---------------------------------------------

class ParameterRefresh : public SimulatedDrives, public ::testing::WithParamInterface<int> {
protected:
    void Prepare(ProgramFolder& f) override { f.SetSetting("FUNCODE-TIME", std::to_string(GetParam())); }
};

TEST_P(ParameterRefresh, FollowsItsSettingWhenADriveBecomesCurrent)
{
    ASSERT_TRUE(AllConnected());
    CMachine* pump = Drive(0); // on UDP, where parameters are polled
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(1)));
    machinetest::TaskRecorder tasks;
    ASSERT_TRUE(frame->SetCurrentMachine(pump));
    std::set<int> starts;
    for (const tagReadRun& run : pump->GetReadRuns())
        if (run.group != pump->GetHiddenGroup())
            starts.insert(run.start);
    ASSERT_FALSE(starts.empty());
    std::set<int> polled;
    for (const auto& t : tasks.Tasks()) {
        if (t.machine != pump || t.task.byFunCode != 3 || !starts.count(t.task.nRegister))
            continue;
        EXPECT_EQ(t.task.nPeriod, GetParam() * 1000) << t.task.nRegister;
        polled.insert(t.task.nRegister);
    }
    EXPECT_EQ(polled.size(), GetParam() > 0 ? starts.size() : 0u);
}

INSTANTIATE_TEST_SUITE_P(Seconds, ParameterRefresh, ::testing::Values(3, 0, -1), [](const auto& info) {
    return info.param < 0 ? std::string("Off") : std::to_string(info.param);
});

// --- Model check ------------------------------------------------------------------------------

// The pump and the fan answer with codes their models do not have; the compressor's model takes
// any code. No drive reconnects by itself: a refused drive stays offline, and no drive's code is
// read again while the cases count the dialogs.
class ModelCheck : public SimulatedDrives {
protected:
    void Prepare(ProgramFolder& f) override { f.SetSetting("RETRY-CONNECT", "FALSE"); }
    std::vector<DriveSimulation::Drive> Drives() const override
    {
        return {{"KV300", "1.00", "127.0.0.2", 0, 291},
                {"VQ7400", "2.00", "127.0.0.3", 0, 0x1111},
                {"uMPX", "1.00", "127.0.0.4", 43}};
    }
    std::vector<tagConverterInfo> Records() const override
    {
        return {sim->Record(0, COMM_TYPE_ETHERNET_UDP, "pump"), sim->Record(1, COMM_TYPE_ETHERNET_UDP, "fan"),
                sim->Record(2, COMM_TYPE_SERIAL, "compressor")};
    }
    static std::vector<std::vector<QString>> Rows(CDlgTypeError* dialog)
    {
        std::vector<std::vector<QString>> rows;
        CTreeListCtrl& list = dialog->TreeList();
        for (HTREEITEM item = list.GetFirstItem(); item; item = list.GetNextSiblingItem(item)) {
            rows.emplace_back();
            for (int column = 0; column < 5; ++column)
                rows.back().push_back(list.GetItemText(item, column));
        }
        return rows;
    }
};

class ModelCheckAnswer : public ModelCheck, public ::testing::WithParamInterface<const char*> {};

TEST_P(ModelCheckAnswer, TwoMismatchedDrivesShareOneDialog)
{
    const std::string how = GetParam();
    std::vector<std::vector<QString>> rows;
    WhenShown<CDlgTypeError> dialogs([&](CDlgTypeError* dialog) {
        rows = Rows(dialog);
        if (how == "OK")
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        else if (how == "Cancel")
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const int final = how == "OK" ? TYPE_CHECK_ACCEPTED : TYPE_CHECK_NONE;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs.Count() == 1 && Drive(0)->GetTypeCheckState() == final &&
                   Drive(1)->GetTypeCheckState() == final && !frame->IsTypeDialogOpen();
        },
        kWaitMs));
    EXPECT_EQ(rows, (std::vector<std::vector<QString>>{{"1", "pump", "KV300_1.00", "0X 0300", "0X 0123"},
                                                       {"2", "fan", "VQ7400_2.00", "0X 1CE8", "0X 1111"}}));
    EXPECT_EQ(Drive(2)->GetTypeCheckState(), TYPE_CHECK_ACCEPTED);
    const int link = how == "OK" ? MACHINE_STATE_CONNECTED : MACHINE_STATE_DISCONNECTED;
    EXPECT_EQ(Drive(0)->GetConnState(), link);
    EXPECT_EQ(Drive(1)->GetConnState(), link);
    EXPECT_FALSE(frame->IsTypeCheckWaiting());
    Settle();
    EXPECT_EQ(dialogs.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ModelCheckAnswer, ::testing::Values("OK", "Cancel", "Escape"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ModelCheck, AMismatchWaitsForTheLastPendingDriveEvenWhenItsCodeFits)
{
    int shown = 0;
    WhenShown<CDlgTypeError> dialogs([&](CDlgTypeError* dialog) {
        ++shown;
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return shown == 1 && Drive(0)->GetTypeCheckState() == TYPE_CHECK_ACCEPTED &&
                   Drive(1)->GetTypeCheckState() == TYPE_CHECK_ACCEPTED && !frame->IsTypeDialogOpen();
        },
        kWaitMs));
    ASSERT_TRUE(AllConnected());

    // The pump's code is found wrong again while the compressor, connected, has no result yet.
    CMachine* pump = Drive(0);
    CMachine* compressor = Drive(2);
    pump->SetTypeCheckState(TYPE_CHECK_NONE);
    compressor->SetTypeCheckState(TYPE_CHECK_NONE);
    frame->PostMachineMessage(WM_MACHINE_COMM_ERROR, pump, pump->GetSerial(),
                              (std::int64_t{291} << 16) | COMM_EVT_WRONG_TYPE);
    Settle();
    EXPECT_EQ(pump->GetTypeCheckState(), TYPE_CHECK_MISMATCH);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(frame->IsTypeCheckWaiting());

    // The compressor's code fits: it says nothing, and the dialog opens all the same.
    compressor->SetTypeCheckState(TYPE_CHECK_ACCEPTED);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown == 2 && !frame->IsTypeDialogOpen(); }, kWaitMs));
    EXPECT_EQ(pump->GetTypeCheckState(), TYPE_CHECK_ACCEPTED);
    EXPECT_FALSE(frame->IsTypeCheckWaiting());
}

TEST_F(ModelCheck, AMismatchReportedWhileTheDialogIsOpenGetsADialogOfItsOwn)
{
    int shown = 0;
    std::vector<std::size_t> listed;
    WhenShown<CDlgTypeError> dialogs([&](CDlgTypeError* dialog) {
        ++shown;
        listed.push_back(Rows(dialog).size());
        if (shown == 1) {
            // The compressor reports a wrong code now: the open dialog does not take it.
            CMachine* compressor = Drive(2);
            frame->PostMachineMessage(WM_MACHINE_COMM_ERROR, compressor, compressor->GetSerial(),
                                      (std::int64_t{5} << 16) | COMM_EVT_WRONG_TYPE);
            Settle();
            EXPECT_NE(compressor->GetTypeCheckState(), TYPE_CHECK_MISMATCH);
        }
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown == 2 && !frame->IsTypeDialogOpen(); }, kWaitMs));
    EXPECT_EQ(listed, (std::vector<std::size_t>{2, 1}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Drive(i)->GetTypeCheckState(), TYPE_CHECK_ACCEPTED) << i;
}

// A drive of another model behind a uMPX record on UDP, as a drive search lists it (the search
// cannot tell them apart): the uMPX model takes any model code, but the drive refuses the read of
// the uMPX's model-code register, and that ends its check in the type-error dialog. A refusal
// disconnects it; the KV300 beside it, whose code fits, is left alone.
class ModelCodeRefused : public ModelCheck {
protected:
    std::vector<DriveSimulation::Drive> Drives() const override
    {
        return {{"VQ7400", "2.00", "127.0.0.3"}, {"KV300", "1.00", "127.0.0.2"}};
    }
    std::vector<tagConverterInfo> Records() const override
    {
        tagConverterInfo compressor = sim->Record(0, COMM_TYPE_ETHERNET_UDP, "compressor");
        compressor.strModel = "uMPX";
        compressor.strVersion = "1.00";
        return {compressor, sim->Record(1, COMM_TYPE_MODBUS_TCP, "pump")};
    }
};

TEST_F(ModelCodeRefused, ADriveThatRefusesItsModelsCodeRegisterEndsInTheTypeErrorDialog)
{
    std::vector<std::vector<QString>> rows;
    WhenShown<CDlgTypeError> dialogs([&](CDlgTypeError* dialog) {
        rows = Rows(dialog);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialogs.Count() == 1 && !frame->IsTypeDialogOpen() &&
                   Drive(0)->GetConnState() == MACHINE_STATE_DISCONNECTED;
        },
        kWaitMs));
    EXPECT_EQ(rows,
              (std::vector<std::vector<QString>>{{"1", "compressor", "uMPX_1.00", app->Text("IDS_CDlgTypeError_str10"),
                                                  app->Text("IDS_CDlgTypeError_str9")}}));
    EXPECT_EQ(Drive(0)->GetTypeCheckState(), TYPE_CHECK_NONE);
    EXPECT_EQ(Drive(0)->GetReadTypeCode(), TYPE_CODE_REFUSED);
    EXPECT_EQ(Drive(1)->GetTypeCheckState(), TYPE_CHECK_ACCEPTED);
    EXPECT_EQ(Drive(1)->GetConnState(), MACHINE_STATE_CONNECTED);
}

} // namespace

KIVORA_QT_TEST_MAIN()
