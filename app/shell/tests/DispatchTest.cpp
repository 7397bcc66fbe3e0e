// The main frame's handling of drive messages, given synchronously to real widgets over offline
// drives: which views each message reaches for the current drive and for the others, messages of
// drives that are gone, the status-bar texts by link and event, the control panel's labels and
// the drives' notices.
#include "DispatchTestSupport.h"
#include "ShellIds.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace dispatchtest;

namespace {

// Gives the main frame one drive message at a time and checks what it sets off: calls to the
// views, a status-bar text, panel labels or a message box. The frame first matches the drive's
// address and serial with the open project and drops the message if they do not fit. What remains
// is relayed by the message, the drive's model and whether the drive is current. Since the relay
// is synchronous, the calls can be read from the placeholder views' shared log right after the
// message.
class DriveMessages : public ProjectFrame {
protected:
    void SetUp() override
    {
        ProjectFrame::SetUp();
        ASSERT_TRUE(Open());
        // The expectations below depend on which drive is current, so the fixture confirms that it
        // is the fan before any message is sent.
        ASSERT_EQ(frame->GetCurrentMachine(), Drive(0));
    }
};

// --- Relays -----------------------------------------------------------------------------------

struct RelayCase {
    const char* name;
    unsigned message;
    int drive; // 0 the fan (VQ7400, current and the control panel's), 1 the pump (KV300), 2 the
               // compressor (uMPX); -1 no drive
    std::int64_t lParam;
    // Expected calls as "View.Operation", in order; an empty list means that the message must
    // reach no view.
    std::vector<std::string> calls;
};

// Lets GoogleTest print the case's name instead of the bytes of the struct.
void PrintTo(const RelayCase& c, std::ostream* os) { *os << c.name; }

class Relays : public DriveMessages, public ::testing::WithParamInterface<RelayCase> {};

TEST_P(Relays, ReachTheViewsOfTheTable)
{
    const RelayCase& c = GetParam();
    CMachine* machine = c.drive < 0 ? nullptr : Drive(c.drive);
    const std::size_t from = PlaceholderCalls().size();
    Dispatch(c.message, machine, c.lParam);
    std::vector<std::string> calls;
    // A status message of the control panel's drive also sets labels, and only when their text
    // changes. These calls are left out so that the table does not depend on the text shown
    // before.
    for (const std::string& call : CallsSince(from))
        if (call != "Control.SetLabelText")
            calls.push_back(call); // the labels have a test of their own
    EXPECT_EQ(calls, c.calls);
    // Goes through the full records, as the list above has only names. A view must get the drive
    // that sent the message; calls recorded without a drive are passed over.
    for (std::size_t i = from; i < PlaceholderCalls().size(); ++i) {
        const tagPlaceholderCall& call = PlaceholderCalls()[i];
        if (call.machine) {
            EXPECT_EQ(call.machine, machine) << call.op.toStdString();
        }
        // These operations hand on the message's parameter, which must arrive unchanged. For
        // others, such as RefreshToday, the recorded value is not compared.
        if (call.op == u"UpdateBlock" || call.op == u"UpdateStatus" || call.op == u"OnPolledValue" ||
            call.op == u"UpdateValues" || call.op == u"SetConnState" || call.op == u"SetConnectState" ||
            call.op == u"ShowConnState" || call.op == u"OnConnectState" || call.op == u"OnDownloadProgress" ||
            call.op == u"OnCommTaskDone") {
            EXPECT_EQ(call.value, c.lParam) << call.op.toStdString();
        }
    }
}

// Works out to 0x41100. Both halves are non-zero, so a relay that drops or swaps one of them fails
// the comparison of values.
const std::int64_t kBlock = 0x1100 | (4 << 16);
// Works out to 0x03010002, with a different number in each field for the same reason.
const std::int64_t kValues = (3 << 24) | (1 << 16) | 2;

// Cases come in pairs to separate the rules. Status, faults and link states of another drive still
// reach the status tree, while the views of a single drive hear only of the current one. Cell and
// alarm messages go by model: the compressor's are relayed although it is not current, the pump's
// are not. The lists are compared as a whole, so the order of the calls counts too.
INSTANTIATE_TEST_SUITE_P(
    Messages, Relays,
    ::testing::Values(
        RelayCase{"StatusOfTheCurrentDrive",
                  WM_MACHINE_STATUS_VALUE,
                  0,
                  kBlock,
                  {"RunParam.UpdateBlock", "StatusTree.UpdateStatus", "OsciListBar.OnPolledValue"}},
        RelayCase{"StatusOfAnother",
                  WM_MACHINE_STATUS_VALUE,
                  1,
                  kBlock,
                  {"StatusTree.UpdateStatus", "OsciListBar.OnPolledValue"}},
        RelayCase{"StateSavedOfTheCurrentDrive", WM_MACHINE_STATE_SAVED, 0, 0, {"HistoryStatus.RefreshToday"}},
        RelayCase{"StateSavedOfAnother", WM_MACHINE_STATE_SAVED, 1, 0, {}},
        RelayCase{"ValuesOfTheCurrentDrive",
                  WM_MACHINE_VALUE_CHANGED,
                  0,
                  kValues,
                  {"ParaTab.UpdateValues", "SelectPara.UpdateValues"}},
        RelayCase{"ValuesOfAnother", WM_MACHINE_VALUE_CHANGED, 1, kValues, {}},
        RelayCase{"FaultOfTheCurrentDrive",
                  WM_MACHINE_FAULT_CHANGED,
                  0,
                  1,
                  {"HistoryAlarm.RefreshToday", "Alarm.RefreshFault", "StatusTree.UpdateFault"}},
        RelayCase{"FaultOfAnother", WM_MACHINE_FAULT_CHANGED, 1, 1, {"StatusTree.UpdateFault"}},
        RelayCase{"LinkOfTheCurrentDrive",
                  WM_MACHINE_CONN_STATE,
                  0,
                  MACHINE_STATE_DISCONNECTED,
                  {"Alarm.SetConnectState", "RunParam.ShowConnState", "StatusTree.SetConnState",
                   "OsciListBar.OnConnectState"}},
        RelayCase{"LinkOfAnother",
                  WM_MACHINE_CONN_STATE,
                  1,
                  MACHINE_STATE_CONNECTED,
                  {"StatusTree.SetConnState", "OsciListBar.OnConnectState"}},
        RelayCase{"CellsOfAVQ7400", WM_MACHINE_UNIT_CHANGED, 0, 1, {"Unit.RefreshUnits"}},
        RelayCase{"CellsOfAuMPX", WM_MACHINE_UNIT_CHANGED, 2, 1, {"Unit.RefreshUnits"}},
        RelayCase{"CellsOfAKV300", WM_MACHINE_UNIT_CHANGED, 1, 1, {}},
        RelayCase{"AlarmsOfAVQ7400", WM_MACHINE_ALARM_CHANGED, 0, 1, {"AlarmHandle.AppendNewest"}},
        RelayCase{"AlarmsOfAuMPX", WM_MACHINE_ALARM_CHANGED, 2, 1, {"AlarmHandle.AppendNewest"}},
        RelayCase{"AlarmsOfAKV300", WM_MACHINE_ALARM_CHANGED, 1, 1, {}},
        RelayCase{"ControlChannelOfTheCurrentDrive", WM_MACHINE_CONTROL_CHANNEL, 0, 1, {"Control.ShowControlChannel"}},
        RelayCase{"ControlChannelOfAnother", WM_MACHINE_CONTROL_CHANNEL, 2, 1, {}},
        RelayCase{"CabinetsOfAVQ7400", WM_MACHINE_CABINET_COUNT, 0, 1, {"Control.FillCabinetCombo"}},
        RelayCase{"CabinetsOfAuMPX", WM_MACHINE_CABINET_COUNT, 2, 1, {}},
        RelayCase{"SwitchesOfAuMPX", WM_MACHINE_SWITCH_STATE, 2, 1, {"Control.UpdateSwitchStates"}},
        RelayCase{"SwitchesOfAVQ7400", WM_MACHINE_SWITCH_STATE, 0, 1, {}},
        RelayCase{"Angle", WM_MACHINE_DEGREE_VALUE, 1, 0, {"Control.ShowAngle"}},
        RelayCase{"TransferProgress", WM_MACHINE_TRANSFER_PROGRESS, 1, 5, {"Control.OnDownloadProgress"}},
        RelayCase{"TransferEnd", WM_MACHINE_TRANSFER_PROGRESS, 1, -1, {"Control.OnDownloadProgress"}},
        RelayCase{"OscilloscopeAnswer", WM_MACHINE_OSCI_ANSWER, 1, (0x3201 << 16) | 3, {"OsciView.OnCommTaskDone"}},
        RelayCase{"HiddenGroup", WM_HIDDEN_GROUP_CHANGED, -1, 0, {"SelectPara.RefreshAll"}},
        RelayCase{"LinkLostOfAnother", WM_MACHINE_LINK_LOST, 1, 0, {}},
        RelayCase{"UnknownMessage", WM_USER_BASE + 999, 1, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Drives that are gone ---------------------------------------------------------------------

TEST_F(DriveMessages, AMessageIsDroppedUnlessItsSerialNamesThatDriveOfTheProject)
{
    CMachine* pump = Drive(1);
    // Read while the pump exists; it is needed again after the drive has been deleted.
    const std::uint64_t serial = pump->GetSerial();
    std::size_t from = PlaceholderCalls().size();
    // Four ways for address and serial not to fit: a serial no drive has, the serial of a
    // different drive, no address, and serial 0. Each has to be dropped without a call.
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, pump, serial + 1000, 1); // no drive has it
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, Drive(0), serial, 1);    // another drive's
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, nullptr, serial, 1);
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, pump, 0, 1);
    EXPECT_TRUE(CallsSince(from).empty());
    // The matching pair does find the drive, so the silence above comes from the mismatch and not
    // from a lookup that finds nothing.
    EXPECT_EQ(frame->ProjectMachine(pump, serial), pump);

    // The pump leaves; a newer drive may take its address, but never its messages.
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(pump));
    // Added straight after the deletion, when the allocator may hand out the pump's address again.
    // The test holds whether or not that happens.
    const tagConverterInfo record = OfflineDrive("KV300", "1.00", "newcomer", 9);
    ASSERT_TRUE(GetMachineManager()->AddMachine(&record));
    // Two drives were left, so the added one is last, at index 2.
    CMachine* newcomer = Drive(2);
    from = PlaceholderCalls().size();
    // Late messages of the pump, with its old serial and the newcomer's address. An address check
    // alone would accept them; the serial makes them stale.
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, newcomer, serial, 1);
    frame->DispatchMachineMessage(WM_MACHINE_STATUS_VALUE, newcomer, serial, 0x10);
    EXPECT_TRUE(CallsSince(from).empty());
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, newcomer, newcomer->GetSerial(), 1);
    // With its own serial the message gets through. The newcomer is not current, so only the
    // status tree hears of the fault.
    EXPECT_EQ(CallsSince(from), std::vector<std::string>{"StatusTree.UpdateFault"});

    // Without a project nothing is relayed.
    CMachine* fan = Drive(0);
    // Read before closing, since the drive leaves the project with it. From then on the pointer is
    // passed only as an address, and the frame has to reject it without reading through it.
    const std::uint64_t fanSerial = fan->GetSerial();
    frame->CloseProjectViews();
    from = PlaceholderCalls().size();
    frame->DispatchMachineMessage(WM_MACHINE_FAULT_CHANGED, fan, fanSerial, 1);
    frame->DispatchMachineMessage(WM_MACHINE_LINK_LOST, fan, fanSerial, 0);
    EXPECT_TRUE(CallsSince(from).empty());
}

// --- Event texts ------------------------------------------------------------------------------

class EventTexts : public ProjectFrame {
protected:
    void SetUp() override
    {
        // The UDP drive's link sends from 127.0.0.1, never to its own socket.
        CCommuEthernetUDP::SetDefaultBindAddress(static_cast<unsigned>(IpOf("127.0.0.1")));
        // Runs after the bind address is set, so that any link opened from here on already uses
        // it.
        ProjectFrame::SetUp();
        // The three drives share model and version, so their texts start alike and differ only by
        // link. Stations 5, 7 and 9 are distinct, which shows whose number a text uses.
        tagConverterInfo udp = OfflineDrive("KV300", "1.00", "udp", 7);
        udp.nCommType = COMM_TYPE_ETHERNET_UDP;
        udp.dwIP = IpOf("127.0.0.20");
        udp.nDataPort = 47820;
        udp.nOsciPort = 47821;
        tagConverterInfo tcp = OfflineDrive("KV300", "1.00", "tcp", 9);
        tcp.nCommType = COMM_TYPE_MODBUS_TCP;
        tcp.dwIP = IpOf("127.0.0.21");
        tcp.nDataPort = 1;
        // The order fixes the indices used below: 0 serial, 1 UDP, 2 TCP.
        ASSERT_TRUE(Open({OfflineDrive("KV300", "1.00", "serial", 5), udp, tcp}));
    }
    void TearDown() override
    {
        // The application is shut down while the fixture's bind address still applies. The address
        // is a static setting that would carry over to later tests in the same process, so it then
        // goes back to 0.
        app.app.ExitInstance();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
        ProjectFrame::TearDown();
    }
};

TEST_F(EventTexts, FollowTheLinkAndTheEventKind)
{
    // Taken from the drive's own parameter data, so the expected text follows the table the frame
    // reads.
    const QString name = Drive(0)->GetFunCodeData()->GetGroup(0)->GetParam(3)->name;
    // The low 16 bits hold the event. For a limit error the index follows from bit 16 and the
    // group from bit 24, here index 3 of group 0.
    const std::int64_t limit = (0 << 24) | (3 << 16) | COMM_EVT_LIMIT_ERROR;
    // For a failed task the low 16 bits hold the error code and the bits above them the register:
    // 0x1234 is the 4660 of the expected text.
    const std::int64_t failed = (std::int64_t{0x1234} << 16) | 100;
    // 0x2000 is register 8192. The text for a refused request names neither station nor address,
    // so it is the same for all three links.
    const std::int64_t refused = (std::int64_t{0x2000} << 16) | COMM_EVT_TASK_REFUSED;
    const struct {
        const char* event;
        std::int64_t lParam;
        // A serial drive is named by its station and a network drive by its IP address. The limit
        // error is the exception and gives the station for every link: 5, 7 and 9.
        std::string serial, udp, tcp;
    } cases[] = {
        {"connected", COMM_EVT_CONNECTED, "Station 5 answers again.", "127.0.0.20 answers again.",
         "127.0.0.21 answers again."},
        {"open failed", COMM_EVT_OPEN_FAILED, "Station 5: the link could not be opened.",
         "127.0.0.20: the link could not be opened.", "127.0.0.21: the link could not be opened."},
        {"disconnected", COMM_EVT_DISCONNECTED, "Station 5 was disconnected.", "127.0.0.20 was disconnected.",
         "127.0.0.21 was disconnected."},
        {"limit", limit,
         "Station 5: the value of group 0, index 3 (" + name.toStdString() +
             ") is outside the limits set by other parameters.",
         "Station 7: the value of group 0, index 3 (" + name.toStdString() +
             ") is outside the limits set by other parameters.",
         "Station 9: the value of group 0, index 3 (" + name.toStdString() +
             ") is outside the limits set by other parameters."},
        {"failed task", failed, "Station 5, register 4660: No answer (time-out)",
         "127.0.0.20, register 4660: No answer (time-out)", "127.0.0.21, register 4660: No answer (time-out)"},
        {"refused task", refused, "A request to register 8192 could not be queued.",
         "A request to register 8192 could not be queued.", "A request to register 8192 could not be queued."},
    };
    for (const auto& c : cases) {
        // Same order as the drives of the project, so one index picks both the drive and its text.
        const std::string* details[] = {&c.serial, &c.udp, &c.tcp};
        for (int link = 0; link < 3; ++link)
            EXPECT_EQ(frame->CommEventText(Drive(link), c.lParam).toStdString(), "Drive KV300_1.00:  " + *details[link])
                << c.event << " " << link;
    }
    // A model check has no text.
    for (int link = 0; link < 3; ++link)
        EXPECT_TRUE(frame->CommEventText(Drive(link), (std::int64_t{291} << 16) | COMM_EVT_WRONG_TYPE).isEmpty());

    // The event goes to the status bar's event pane with its tip.
    Dispatch(WM_MACHINE_COMM_ERROR, Drive(0), (std::int64_t{0x10} << 16) | 101);
    // Code 101 gives the check-sum text, and 0x10 above it gives register 16.
    EXPECT_EQ(frame->EventText(), u"Drive KV300_1.00:  Station 5, register 16: Answer damaged (check sum)");
    EXPECT_EQ(frame->EventTip(), frame->EventText());
    EXPECT_TRUE(frame->IsEventShown());
}

// --- Control-panel labels ---------------------------------------------------------------------

TEST_F(DriveMessages, ThePanelLabelsOfItsDriveChangeAndRepaintOnlyWhenTheirTextChanges)
{
    CMachine* compressor = Drive(2);
    ASSERT_TRUE(frame->SetCurrentMachine(compressor));
    // Only a visible panel gets paint events, and the paint counts below need them.
    frame->OpenTreeItem(2, 10, QString()); // the control panel in front
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    auto* panel = PlaceholderOf<CPlaceholderControlView>(shellviews::Control());
    // The panel has followed the change of the current drive, so the compressor's messages are now
    // the ones that set its labels.
    ASSERT_EQ(panel->GetMachine(), compressor);
    // A status message carries the address of the block that changed. The first block's address is
    // used for all of the compressor's messages here.
    const int status0 = compressor->GetStatusAddress(0);
    auto texts = [&] {
        return std::vector<QString>{panel->LabelText(1216), panel->LabelText(1217), panel->LabelText(1218),
                                    panel->LabelText(1228)};
    };
    // Writes a state word directly, as if it had been polled. The drive's lock is held because its
    // data is shared with other threads.
    auto set = [&](int word, u16 value) {
        std::lock_guard<std::recursive_mutex> guard(compressor->Lock());
        compressor->umpxWords[word] = value;
    };

    std::size_t from = PlaceholderCalls().size();
    Dispatch(WM_MACHINE_STATUS_VALUE, compressor, status0);
    // The first message fills all four labels, as none of them has its text yet.
    EXPECT_EQ(CountCalls("Control", "SetLabelText", nullptr, from), 4);
    EXPECT_EQ(texts(), (std::vector<QString>{Text("IDS_CMainFrame_str32") + compressor->RunStateText(),
                                             Text("IDS_CViewControl_str34"), Text("IDS_CFormviewAlarmHandle_str9"),
                                             Text("IDS_CViewControl_str37")}));
    Settle();
    // Counted after the pending paints are done, so that a late one is not taken for the effect of
    // the next message.
    const int paints = panel->Paints(1217);
    ASSERT_GT(paints, 0);

    from = PlaceholderCalls().size();
    Dispatch(WM_MACHINE_STATUS_VALUE, compressor, status0);
    Settle();
    // The same state gives the same texts, so nothing is sent to the panel and nothing is painted
    // again. Status messages keep coming while a drive is polled, and repainting each time would
    // be wasted work.
    EXPECT_EQ(CountCalls("Control", "SetLabelText", nullptr, from), 0);
    EXPECT_EQ(panel->Paints(1217), paints);

    // The rows build on each other: each has to give its label a text other than the one it shows.
    // Label 1217 starts with str34 and goes to str35 with 1, to str22 with 7 and back to str34
    // with 0. Reordering rows may leave one without a change and fail the count.
    const struct {
        int word;
        u16 value;
        int label;
        const char* key;
    } changes[] = {{0, 1, 1217, "IDS_CViewControl_str35"},        {0, 7, 1217, "IDS_CViewControl_str22"},
                   {0, 0, 1217, "IDS_CViewControl_str34"},        {1, 1, 1218, "IDS_CFormviewAlarmHandle_str8"},
                   {1, 2, 1218, "IDS_CFormviewAlarmHandle_str9"}, {2, 1, 1228, "IDS_CViewControl_str36"},
                   {2, 3, 1228, "IDS_CViewControl_str37"}};
    for (const auto& c : changes) {
        set(c.word, c.value);
        from = PlaceholderCalls().size();
        const int before = panel->Paints(c.label);
        Dispatch(WM_MACHINE_STATUS_VALUE, compressor, status0);
        Settle();
        // Exactly one call: the message covers all the labels, but the three whose text stays the
        // same are not sent.
        EXPECT_EQ(CountCalls("Control", "SetLabelText", nullptr, from), 1) << c.word << " " << c.value;
        EXPECT_EQ(panel->LabelText(c.label), Text(c.key));
        // At least one more paint, not exactly one, since the window system may ask for further
        // ones.
        EXPECT_GT(panel->Paints(c.label), before);
    }

    // Other drives' states leave the panel's labels alone.
    from = PlaceholderCalls().size();
    // Neither the fan nor the pump is the panel's drive any more, although the fan was when the
    // project opened.
    Dispatch(WM_MACHINE_STATUS_VALUE, Drive(0), Drive(0)->GetStatusAddress(0));
    Dispatch(WM_MACHINE_STATUS_VALUE, Drive(1), Drive(1)->GetStatusAddress(0));
    EXPECT_EQ(CountCalls("Control", "SetLabelText", nullptr, from), 0);
}

TEST_F(DriveMessages, AVQ7400PanelDriveGetsOnlyItsRunStateLabel)
{
    auto* panel = PlaceholderOf<CPlaceholderControlView>(shellviews::Control());
    ASSERT_EQ(panel->GetMachine(), Drive(0));
    const std::size_t from = PlaceholderCalls().size();
    Dispatch(WM_MACHINE_STATUS_VALUE, Drive(0), Drive(0)->GetStatusAddress(0));
    // The three labels for the state words belong to the uMPX; this model sets only the run state,
    // and label 1217 stays empty.
    EXPECT_EQ(CountCalls("Control", "SetLabelText", nullptr, from), 1);
    EXPECT_EQ(panel->LabelText(1216), Text("IDS_CMainFrame_str32") + Drive(0)->RunStateText());
    // Written out in full because the check above takes the label from the same text table as the
    // frame and could not notice a blank missing there.
    EXPECT_EQ(panel->LabelText(1216), QStringLiteral("Run state: ") + Drive(0)->RunStateText())
        << "a blank between the label and the state";
    EXPECT_TRUE(panel->LabelText(1217).isEmpty());
}

// --- Notices ----------------------------------------------------------------------------------

TEST_F(DriveMessages, ADrivesNoticeShowsItsTextOnce)
{
    // The notices come from the pump, which is not current: they are shown for any drive of the
    // project.
    const std::pair<std::int64_t, const char*> notices[] = {{MACHINE_NOTICE_PASSWORD_ACCEPTED, "IDS_CMachine_str6"},
                                                            {MACHINE_NOTICE_LIMIT_REFUSED, "IDS_CMachine_str27"},
                                                            {MACHINE_NOTICE_LIMIT_CHECK_DROPPED, "IDS_CMachine_str63"},
                                                            {MACHINE_NOTICE_FAULT_NOT_RECORDED, "IDS_CMachine_str64"},
                                                            {MACHINE_NOTICE_ALARM_NOT_RECORDED, "IDS_CMachine_str65"},
                                                            {MACHINE_NOTICE_STATE_NOT_RECORDED, "IDS_CMachine_str66"}};
    for (const auto& [notice, key] : notices) {
        const std::size_t asked = app.box.Asked().size();
        // The answer is queued first because the box is asked inside the Dispatch call, which
        // needs the answer to return.
        app.box.Then(MsgAnswer::Ok);
        Dispatch(WM_MACHINE_NOTICE, Drive(1), notice);
        // Fatal on purpose: without a new question, back() would give an earlier notice or read
        // from an empty list.
        ASSERT_EQ(app.box.Asked().size(), asked + 1) << key;
        EXPECT_EQ(app.box.Asked().back().text, Text(key));
        EXPECT_EQ(app.box.Asked().back().buttons, MsgButtons::Ok);
    }
    const std::size_t asked = app.box.Asked().size();
    // 99 is none of the notices above. An unknown number must not open a box, so no answer is
    // queued for it.
    Dispatch(WM_MACHINE_NOTICE, Drive(1), 99);
    EXPECT_EQ(app.box.Asked().size(), asked);
}

} // namespace

KIVORA_QT_TEST_MAIN()
