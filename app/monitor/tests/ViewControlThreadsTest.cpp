// The control panel end to end: simulated drives on the three links (a KV300 "pump" on UDP, a
// VQ7400 "fan" on Modbus-TCP, a uMPX "compressor" on a serial line) and one offline KV300
// "spare", in a project opened through the main frame. The panel is clicked; what reached a drive
// is read back from the simulation.
#include "PanelTestSupport.h"

#include "DlgProgress.h"
#include "DlgSetHex.h"
#include "FormViewRunParam.h"
#include "FormviewStatus.h"
#include "ParamTestViews.h"
#include "ProjectView.h"
#include "QtTsanSuppressions.h"
#include "SimDrive.h"

#include <QLineEdit>
#include <QTimer>

#include <map>
#include <mutex>
#include <set>

using namespace paneltest;

namespace {

constexpr int kWaitMs = 30000;
constexpr int kControlWord = 8192;
enum Row { kPump = 0, kFan = 1, kCompressor = 2, kSpare = 3 };

// The control words the drives were handed, in order, as the drives queued them.
class ControlWordLog : public IMachineTaskObserver {
public:
    void OnTaskQueued(const CMachine* machine, const tagTaskItem& task, bool) override
    {
        if (task.byFunCode != 6 || task.nRegister != kControlWord)
            return;
        std::lock_guard<std::mutex> guard(lock_);
        words_[machine].push_back(task.wData[0]);
    }
    void OnTasksModified(const CMachine*, const tagUserAction&, u16, bool) override {}
    std::vector<u16> Of(const CMachine* machine)
    {
        std::lock_guard<std::mutex> guard(lock_);
        return words_[machine];
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        words_.clear();
    }

private:
    std::mutex lock_;
    std::map<const CMachine*, std::vector<u16>> words_;
};

class SimulatedPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = std::make_unique<DriveSimulation>(
            std::vector<DriveSimulation::Drive>{{"KV300", "1.00", "127.0.0.2"},
                                                {"VQ7400", "2.00", "127.0.0.3", 0, -1, 3},
                                                {"uMPX", "1.00", "127.0.0.4", 41}});
        ASSERT_TRUE(sim->Ok());
        folder.SetSetting("RETRY-CONNECT", "FALSE"); // a drive that goes offline stays offline
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        const std::vector<tagConverterInfo> records = {
            sim->Record(0, COMM_TYPE_ETHERNET_UDP, "pump"), sim->Record(1, COMM_TYPE_MODBUS_TCP, "fan"),
            sim->Record(2, COMM_TYPE_SERIAL, "compressor"), OfflineDrive("KV300", "1.00", "spare", 1)};
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(folder.Root(), records)));
        panel = ThePanel();
        ASSERT_NE(panel, nullptr);
        ShowPanel(frame);
        ASSERT_TRUE(Connected({kPump, kFan, kCompressor}));
        for (int i = 0; i < 3; ++i)
            sim->Sim().Drive(i).TakeRequests();
        SetMachineTaskObserver(&words);
    }
    void TearDown() override
    {
        SetMachineTaskObserver(nullptr);
        CDlgSetHex::SetModalHook(nullptr);
        app.reset(); // the drives stop before their simulation
        sim.reset();
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    bool Connected(std::initializer_list<int> rows, int state = MACHINE_STATE_CONNECTED)
    {
        return QTest::qWaitFor(
            [&] {
                for (int row : rows)
                    if (Drive(row)->GetConnState() != state)
                        return false;
                return true;
            },
            kWaitMs);
    }
    // The values written to a register of simulated drive i, oldest first, over any link.
    std::vector<u16> Written(int i, int reg)
    {
        for (auto& r : sim->Sim().Drive(i).TakeRequests())
            log[i].push_back(std::move(r));
        std::vector<u16> out;
        for (const auto& r : log[i])
            if (r.write && r.result == drivesim::kOk)
                for (int k = 0; k < r.count; ++k)
                    if (r.start + k == reg)
                        out.push_back(r.values[k]);
        return out;
    }
    bool WaitWritten(int i, int reg, const std::vector<u16>& want)
    {
        return QTest::qWaitFor([&] { return Written(i, reg) == want; }, kWaitMs);
    }
    bool WaitState(int i, drivesim::SimDrive::RunState state)
    {
        return QTest::qWaitFor([&] { return sim->Sim().Drive(i).State() == state; }, kWaitMs);
    }
    u16 Register(int i, int reg)
    {
        u16 v = 0;
        sim->Sim().Drive(i).Read(drivesim::Link::Modbus, static_cast<uint16_t>(reg), 1, &v);
        return v;
    }
    QString Text(const char* key) const { return app->Text(key); }
    std::vector<QString> Asked(std::size_t from) const { return AskedSince(app->box, from); }
    std::size_t AskedCount() const { return app->box.Asked().size(); }

    ProgramFolder folder;
    MonitorViewsInstalled installed;
    std::unique_ptr<DriveSimulation> sim;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
    CViewControl* panel = nullptr;
    ControlWordLog words;
    std::map<int, std::vector<drivesim::SimDrive::Request>> log;
};

using RunState = drivesim::SimDrive::RunState;

TEST_F(SimulatedPanel, RunStopAndFaultResetReachEveryTickedDrive)
{
    TickOnly(panel, {kPump, kFan, kCompressor});
    Click(panel, 1045);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(WaitState(i, RunState::Running)) << i;
    Click(panel, 1048);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(WaitWritten(i, kControlWord, {1, 5})) << i;

    std::string message;
    ASSERT_TRUE(sim->Sim().Drive(kPump).InjectFault(2, &message)) << message;
    ASSERT_TRUE(sim->Sim().Drive(kFan).InjectFault(2, &message)) << message;
    TickOnly(panel, {kPump, kFan});
    Click(panel, 1050);
    EXPECT_TRUE(WaitState(kPump, RunState::Stopped));
    EXPECT_TRUE(WaitState(kFan, RunState::Stopped));
    EXPECT_TRUE(WaitWritten(kPump, kControlWord, {1, 5, 7}));
    EXPECT_TRUE(WaitWritten(kFan, kControlWord, {1, 5, 7}));
    EXPECT_EQ(Written(kCompressor, kControlWord), (std::vector<u16>{1, 5})) << "no longer ticked";
}

TEST_F(SimulatedPanel, SendRunCommandAsksAndSendsByTheTicksAndTheirLinks)
{
    const QString str3 = Text("IDS_CViewControl_str3"), str20 = Text("IDS_CViewControl_str20"),
                  str21 = Text("IDS_CViewControl_str21");
    // A drive that is not connected is named and gets nothing, jog stop and a Yes included.
    const QString spareSkipped = Text("IDS_CViewControl_str49").arg(QStringLiteral("spare"));
    struct Case {
        std::vector<int> rows; // ticked; kSpare is not connected
        int type;
        MsgAnswer answer;
        std::vector<QString> messages;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {{}, 5, MsgAnswer::Yes, {}, {}},
        {{}, 3, MsgAnswer::Yes, {}, {}},
        {{kPump}, 3, MsgAnswer::Yes, {}, {kPump}},
        {{kPump}, 8, MsgAnswer::Yes, {}, {kPump}},
        {{kPump}, 5, MsgAnswer::Yes, {}, {kPump}},
        {{kSpare}, 3, MsgAnswer::Yes, {str21}, {}},
        {{kSpare}, 8, MsgAnswer::Yes, {spareSkipped}, {}},
        {{kSpare}, 5, MsgAnswer::Yes, {str21}, {}},
        {{kPump, kFan, kCompressor}, 4, MsgAnswer::Yes, {}, {kPump, kFan, kCompressor}},
        {{kPump, kFan, kCompressor}, 8, MsgAnswer::Yes, {}, {kPump, kFan, kCompressor}},
        {{kPump, kFan, kCompressor}, 6, MsgAnswer::No, {}, {kPump, kFan, kCompressor}},
        {{kPump, kFan, kSpare}, 3, MsgAnswer::Yes, {str20}, {}},
        {{kPump, kFan, kSpare}, 8, MsgAnswer::Yes, {spareSkipped}, {kPump, kFan}},
        {{kPump, kFan, kSpare}, 5, MsgAnswer::Yes, {str3, spareSkipped}, {kPump, kFan}},
        {{kPump, kFan, kSpare}, 5, MsgAnswer::No, {str3}, {}},
    };
    for (const Case& c : cases) {
        const std::string what = "ticked " + std::to_string(c.rows.size()) + ", type " + std::to_string(c.type) +
                                 (c.answer == MsgAnswer::Yes ? ", Yes" : ", No");
        panel->OnTickNone();
        for (int row : c.rows)
            ClickTick(panel, row);
        words.Clear();
        app->box.Then(c.answer);
        const std::size_t from = AskedCount();
        panel->SendRunCommand(c.type);
        const std::vector<QString> asked = Asked(from);
        EXPECT_EQ(asked, c.messages) << what;
        // An unused answer does not carry over to the next case.
        if (std::find(asked.begin(), asked.end(), str3) == asked.end())
            app->box = CScriptedMessageBox();
        for (int row = kPump; row <= kSpare; ++row) {
            const bool sent = std::find(c.sent.begin(), c.sent.end(), row) != c.sent.end();
            EXPECT_EQ(words.Of(Drive(row)), sent ? std::vector<u16>{static_cast<u16>(c.type)} : std::vector<u16>{})
                << what << ", row " << row;
        }
    }
}

// Drives that went offline with their links still open (the fan on Modbus-TCP, the compressor on
// a serial line) get none of the panel's commands and writes: each is named in the panel's
// refusal, the connected pump still gets its commands, and once the two are back nothing asked
// for meanwhile reaches them.
TEST_F(SimulatedPanel, CommandsAndWritesForOfflineDrivesAreRefusedByNameAndNeverSentLater)
{
    bool quit = false;
    sim->Sim().Execute("mute 2", &quit);
    sim->Sim().Execute("mute 3", &quit);
    ASSERT_TRUE(Connected({kFan, kCompressor}, MACHINE_STATE_DISCONNECTED));
    ASSERT_NE(Drive(kFan)->GetCommuManage(), nullptr) << "the link stays open";
    const QString fan = Text("IDS_CViewControl_str49").arg(QStringLiteral("fan"));
    const QString compressor = Text("IDS_CViewControl_str49").arg(QStringLiteral("compressor"));
    const QString both = Text("IDS_CViewControl_str49").arg(QStringLiteral("fan, compressor"));
    for (int i = 0; i < 3; ++i)
        Written(i, -1);
    const std::map<int, std::vector<u16>> before = {{kFan, Written(kFan, kControlWord)},
                                                    {kCompressor, Written(kCompressor, kControlWord)}};

    TickOnly(panel, {kPump});
    ClickTick(panel, kFan);
    ASSERT_EQ(panel->GetMachine(), Drive(kPump));
    struct Command {
        const char* what;
        std::function<void()> click;
        std::vector<QString> messages;
        std::vector<u16> pump; // control words written to the pump so far
    };
    const Command commands[] = {
        {"jog stop", [&] { panel->OnJogStop(); }, {fan}, {8}},
        {"decelerate stop, Yes", [&] { panel->OnDecelStop(); }, {Text("IDS_CViewControl_str3"), fan}, {8, 5}},
    };
    for (const Command& c : commands) {
        words.Clear();
        app->box.Then(MsgAnswer::Yes);
        const std::size_t from = AskedCount();
        c.click();
        EXPECT_EQ(Asked(from), c.messages) << c.what;
        EXPECT_TRUE(WaitWritten(kPump, kControlWord, c.pump)) << c.what;
        EXPECT_TRUE(words.Of(Drive(kFan)).empty()) << c.what << ": nothing queued for the fan";
    }
    app->box = CScriptedMessageBox();

    // The control channel of both offline drives: neither gets it, and the combo keeps the
    // channel the panel drive holds.
    TickOnly(panel, {kFan});
    ClickTick(panel, kCompressor);
    ASSERT_EQ(panel->GetMachine(), Drive(kFan));
    QComboBox* channel = panel->Combo(1089);
    ASSERT_GE(channel->count(), 3);
    const int held = channel->currentIndex();
    std::size_t from = AskedCount();
    channel->setCurrentIndex(2);
    emit channel->activated(2);
    EXPECT_EQ(Asked(from), std::vector<QString>{both});
    EXPECT_EQ(channel->currentIndex(), held);

    // A communication parameter of the fan alone: refused before any check of the value.
    TickOnly(panel, {kFan});
    QComboBox* comm = panel->Combo(1037);
    ASSERT_GT(comm->count(), 0);
    comm->setCurrentIndex(0);
    emit comm->activated(0);
    const int commReg = Drive(kFan)->GetFunCodeData()->commGroup.GetParam(0)->ethAddr;
    panel->findChild<QLabel*>(QStringLiteral("c1038"))->setText(QStringLiteral("1"));
    from = AskedCount();
    panel->OnSetCommValue(); // the send button of a single ticked drive
    EXPECT_EQ(Asked(from), std::vector<QString>{fan});

    // A reference of the uMPX panel drive.
    TickOnly(panel, {kCompressor});
    ASSERT_EQ(panel->GetMachine(), Drive(kCompressor));
    static_cast<QLineEdit*>(panel->Control(1252))->setText(QStringLiteral("1"));
    from = AskedCount();
    panel->OnSetReference(1251);
    EXPECT_EQ(Asked(from), std::vector<QString>{compressor});

    // Back again: what was asked for during the outage never arrives.
    sim->Sim().Execute("mute 2 off", &quit);
    sim->Sim().Execute("mute 3 off", &quit);
    TickOnly(panel, {kFan, kCompressor});
    Click(panel, 1138);
    ASSERT_TRUE(Connected({kFan, kCompressor}));
    for (int row : {kFan, kCompressor}) {
        const int state0 = Drive(row)->GetStatusAddress(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& r : sim->Sim().Drive(row).TakeRequests()) {
                    log[row].push_back(r);
                    if (!r.write && r.start == state0)
                        return true;
                }
                return false;
            },
            kWaitMs))
            << row;
        EXPECT_EQ(Written(row, kControlWord), before.at(row)) << row;
    }
    EXPECT_TRUE(Written(kFan, 1).empty()) << "control channel";
    EXPECT_TRUE(Written(kFan, commReg).empty()) << "communication parameter";
    EXPECT_TRUE(Written(kCompressor, 0).empty()) << "control channel";
    EXPECT_TRUE(Written(kCompressor, 5).empty()) << "reference";
}

TEST_F(SimulatedPanel, AVQ7400JogsWhileItsButtonIsHeldAndStopsWheneverThePressEnds)
{
    TickOnly(panel, {kFan});
    ASSERT_EQ(panel->GetMachine(), Drive(kFan));
    QPushButton* forward = panel->Button(1043);
    QPushButton* reverse = panel->Button(1044);
    std::vector<u16> want;
    // A click of its own sends nothing more than the press and the release.
    struct Loss {
        const char* how;
        QPushButton* button;
        std::function<void()> end;
    };
    const Loss losses[] = {
        {"released", forward, [&] { QTest::mouseRelease(forward, Qt::LeftButton); }},
        {"released (reverse)", reverse, [&] { QTest::mouseRelease(reverse, Qt::LeftButton); }},
        {"disabled", forward, [&] { forward->setEnabled(false); }},
        {"hidden", forward, [&] { forward->hide(); }},
        {"focus taken", forward, [&] { panel->Combo(1089)->setFocus(); }},
    };
    for (const Loss& l : losses) {
        forward->setEnabled(true);
        forward->show();
        l.button->setFocus();
        QTest::mousePress(l.button, Qt::LeftButton);
        want.push_back(l.button == forward ? 3 : 4);
        EXPECT_TRUE(WaitWritten(kFan, kControlWord, want)) << l.how;
        EXPECT_TRUE(WaitState(kFan, RunState::Jogging)) << l.how;
        l.end();
        want.push_back(8);
        EXPECT_TRUE(WaitWritten(kFan, kControlWord, want)) << l.how;
        if (l.button->isDown())
            QTest::mouseRelease(l.button, Qt::LeftButton);
        EXPECT_TRUE(WaitWritten(kFan, kControlWord, want)) << l.how << ": the end of a press sends 8 once";
        EXPECT_TRUE(WaitState(kFan, RunState::Stopped)) << l.how;
    }
}

TEST_F(SimulatedPanel, OtherModelsJogOnAClickAndUMPXButtonsAddressThePanelDriveAlone)
{
    TickOnly(panel, {kPump});
    Click(panel, 1043);
    EXPECT_TRUE(WaitWritten(kPump, kControlWord, {3, 8}));
    Click(panel, 1044);
    EXPECT_TRUE(WaitWritten(kPump, kControlWord, {3, 8, 4, 8}));

    TickOnly(panel, {kCompressor});
    ClickTick(panel, kPump);
    ASSERT_EQ(panel->GetMachine(), Drive(kCompressor)) << "the panel drive stays with two ticked";
    struct Button {
        int id, reg;
    };
    std::map<int, std::vector<u16>> want;
    // The drive's pair select (status item 6) decides which pair of run buttons is enabled: the
    // first pair while it is 0, the second pair otherwise.
    auto pairSelect = [&](const char* word, int enabled, int disabled) {
        bool quit = false;
        sim->Sim().Execute(std::string("hold 3 6 ") + word, &quit);
        return QTest::qWaitFor(
            [&] { return panel->Button(enabled)->isEnabled() && !panel->Button(disabled)->isEnabled(); }, kWaitMs);
    };
    ASSERT_TRUE(pairSelect("0", 1045, 1046));
    for (const Button& b : {Button{1045, 0x1006}, Button{1043, 0x1003}, Button{1047, 0x1001}, Button{1048, 0x1002}}) {
        Click(panel, b.id);
        want[b.reg].push_back(1);
        EXPECT_TRUE(WaitWritten(kCompressor, b.reg, want[b.reg])) << b.id;
    }
    ASSERT_TRUE(pairSelect("1", 1046, 1045));
    for (const Button& b : {Button{1046, 0x1006}, Button{1044, 0x1003}}) {
        Click(panel, b.id);
        want[b.reg].push_back(1);
        EXPECT_TRUE(WaitWritten(kCompressor, b.reg, want[b.reg])) << b.id;
    }
    ASSERT_TRUE(pairSelect("0", 1045, 1046));
    // Fault reset is no slot of the shipped uMPX row: its handler is called as the button would.
    panel->OnFaultReset();
    EXPECT_TRUE(WaitWritten(kCompressor, 0x1000, {1}));
    EXPECT_EQ(Written(kPump, kControlWord), (std::vector<u16>{3, 8, 4, 8})) << "the pump got none of them";

    // A disconnected uMPX gets nothing and the user is told.
    Click(panel, 1139);
    ASSERT_TRUE(Connected({kCompressor}, MACHINE_STATE_DISCONNECTED));
    const std::size_t from = AskedCount();
    Click(panel, 1045);
    EXPECT_EQ(Asked(from), std::vector<QString>{Text("IDS_CViewControl_str20")});
    EXPECT_EQ(Written(kCompressor, 0x1006), (std::vector<u16>{1, 1}));
}

TEST_F(SimulatedPanel, DisconnectAndConnectFollowEachDrivesLinkKind)
{
    TickOnly(panel, {kPump, kFan, kCompressor});
    Click(panel, 1139);
    ASSERT_TRUE(Connected({kPump, kFan, kCompressor}, MACHINE_STATE_DISCONNECTED));
    for (int i = 0; i < 3; ++i) {
        sim->Sim().Drive(i).TakeRequests();
        log[i].clear();
    }
    Click(panel, 1138);
    ASSERT_TRUE(Connected({kPump, kFan, kCompressor}));
    Written(kPump, -1);
    Written(kFan, -1);
    Written(kCompressor, -1);
    auto linksOf = [&](int i) {
        std::set<drivesim::Link> links;
        for (const auto& r : log[i])
            links.insert(r.link);
        return links;
    };
    EXPECT_EQ(linksOf(kPump), std::set<drivesim::Link>{drivesim::Link::Udp});
    EXPECT_EQ(linksOf(kFan), std::set<drivesim::Link>{drivesim::Link::Modbus});
    EXPECT_EQ(linksOf(kCompressor), std::set<drivesim::Link>{drivesim::Link::Modbus});
    // The pump's link shows as UDP with both ports.
    TickOnly(panel, {kPump});
    EXPECT_EQ(LabelOf(panel, 1144), Text("IDS_CFindMachineDlg_str4"));
    EXPECT_EQ(LabelOf(panel, 1146), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(LabelOf(panel, 1149), QString::number(sim->Sim().UdpPort(0)));
    EXPECT_EQ(LabelOf(panel, 1150), QString::number(sim->Sim().UdpPort(0) + 1));
    EXPECT_TRUE(panel->Control(1150)->isVisible());
    TickOnly(panel, {kFan});
    EXPECT_EQ(LabelOf(panel, 1144), QStringLiteral("Modbus-TCP"));
    EXPECT_EQ(LabelOf(panel, 1146), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(LabelOf(panel, 1149), QString::number(sim->Sim().TcpPort(1)));
    EXPECT_FALSE(panel->Control(1150)->isVisible());
}

TEST_F(SimulatedPanel, ACommunicationParameterIsCheckedScaledAndWritten)
{
    TickOnly(panel, {kPump});
    // Nothing entered yet.
    QComboBox* comm = panel->Combo(1037);
    const int pid = comm->findText(QStringLiteral("PID reference"));
    ASSERT_GE(pid, 0);
    comm->setCurrentIndex(pid);
    emit comm->activated(pid);
    QString options;
    for (const tagFunCodeOption* o = Drive(kPump)->GetFunCodeData()->commGroup.GetOptionList(pid); o; o = o->next.get())
        options += o->text + QStringLiteral("\r\n");
    EXPECT_EQ(LabelOf(panel, 1040), options) << "the option texts of the chosen parameter";
    ASSERT_TRUE(panel->Button(1039)->isEnabled());
    std::size_t from = AskedCount();
    Click(panel, 1039);
    EXPECT_EQ(Asked(from), std::vector<QString>{Text("IDS_CViewControl_str11")});

    // The value-entry dialog gets the parameter's type and limits; its value goes to 1038.
    QString typed;
    std::vector<std::pair<double, double>> limits;
    CDlgSetHex::SetModalHook([&](CDlgSetHex& dlg) {
        limits.emplace_back(dlg.MinLimit(), dlg.MaxLimit());
        dlg.ValueEdit()->setText(typed);
        return dlg.OnOK() ? QDialog::Accepted : QDialog::Rejected;
    });
    struct Entry {
        const char* text;
        bool refused;
        std::vector<u16> written; // all values at the register so far
    };
    const Entry entries[] = {
        {"-1.5", false, {0xFFF1}},
        {"12.3", false, {0xFFF1, 123}},
        {"0.29", false, {0xFFF1, 123, 3}},
    };
    for (const Entry& e : entries) {
        typed = QString::fromLatin1(e.text);
        Click(panel, 1175);
        EXPECT_EQ(LabelOf(panel, 1038), typed);
        from = AskedCount();
        Click(panel, 1039);
        EXPECT_TRUE(Asked(from).empty()) << e.text;
        EXPECT_TRUE(WaitWritten(kPump, 8194, e.written)) << e.text;
    }
    EXPECT_EQ(limits.front(), (std::pair<double, double>{-100.0, 100.0}));
    // A value outside the limits set by the table is refused with the drive's message.
    panel->findChild<QLabel*>(QStringLiteral("c1038"))->setText(QStringLiteral("150"));
    from = AskedCount();
    Click(panel, 1039);
    EXPECT_EQ(Asked(from), std::vector<QString>{Text("IDS_CMachine_str27")});
    EXPECT_EQ(Written(kPump, 8194), (std::vector<u16>{0xFFF1, 123, 3}));

    // A cancelled dialog leaves the value to send as it was.
    CDlgSetHex::SetModalHook([](CDlgSetHex&) { return QDialog::Rejected; });
    Click(panel, 1175);
    EXPECT_EQ(LabelOf(panel, 1038), QStringLiteral("150"));
}

TEST_F(SimulatedPanel, BypassStepsAndTheControlChannelReachTheFan)
{
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(kFan)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard<std::recursive_mutex> guard(Drive(kFan)->Lock());
            return Drive(kFan)->cabinetCount == 3;
        },
        kWaitMs));
    Settle();
    QComboBox* cabinets = panel->Combo(1092);
    ASSERT_TRUE(cabinets->isVisible());
    ASSERT_EQ(cabinets->count(), 3);
    EXPECT_EQ(cabinets->itemText(2), Text("IDS_CViewControl_str15").arg(2).arg(2));
    cabinets->setCurrentIndex(2);
    Click(panel, 1225); // inverter to mains: step 3
    EXPECT_TRUE(WaitWritten(kFan, 0x2001, {0x0203}));
    EXPECT_EQ(Register(kFan, 0x2001), 0x0203);
    // Without a chosen cabinet nothing is sent.
    cabinets->clear();
    const std::size_t from = AskedCount();
    Click(panel, 1223);
    EXPECT_EQ(Asked(from), std::vector<QString>{Text("IDS_CViewControl_str46")});
    EXPECT_EQ(Written(kFan, 0x2001), (std::vector<u16>{0x0203}));

    // The control channel: written, read back by the drive and shown.
    QComboBox* channel = panel->Combo(1089);
    ASSERT_GE(channel->count(), 3);
    channel->setCurrentIndex(2);
    emit channel->activated(2);
    EXPECT_TRUE(WaitWritten(kFan, 1, {2}));
    channel->setCurrentIndex(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return channel->currentIndex() == 2; }, kWaitMs));
}

TEST_F(SimulatedPanel, ReadingAllParametersCompletesAndStopsOnMinusOne)
{
    ASSERT_EQ(frame->GetCurrentMachine(), Drive(kPump));
    EXPECT_TRUE(panel->ReadAllWithProgress());
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
    QTimer::singleShot(0, frame, [&] {
        frame->DispatchMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, Drive(kPump), Drive(kPump)->GetSerial(), -1);
    });
    EXPECT_FALSE(panel->ReadAllWithProgress());
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
}

TEST_F(SimulatedPanel, AnAlarmTurnsTheAlarmTextRedAtTheNextClickAndBlackAfterItClears)
{
    // The alarm-handling history also sets the indicator on every alarm change it is told of;
    // without it the indicator is the panel's alone, which is what this test is about.
    shellviews::SetAlarmHandle(nullptr);
    TickOnly(panel, {kFan});
    ClickRow(panel, kFan);
    EXPECT_FALSE(panel->IsAlarmRed());
    EXPECT_EQ(LabelOf(panel, 1218), Text("IDS_CFormviewAlarmHandle_str9"));
    std::string message;
    ASSERT_TRUE(sim->Sim().Drive(kFan).InjectAlarm(5, &message)) << message;
    auto alarmWord = [&] {
        std::lock_guard<std::recursive_mutex> guard(Drive(kFan)->Lock());
        return Drive(kFan)->unitAlarmWords[0];
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return alarmWord() != 0; }, kWaitMs));
    EXPECT_FALSE(panel->IsAlarmRed()) << "only a click looks";
    ClickRow(panel, kFan);
    EXPECT_TRUE(panel->IsAlarmRed());
    EXPECT_EQ(panel->Label(1218)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(LabelOf(panel, 1218), Text("IDS_CFormviewAlarmHandle_str8"));
    sim->Sim().Drive(kFan).ClearAlarms();
    ASSERT_TRUE(QTest::qWaitFor([&] { return alarmWord() == 0; }, kWaitMs));
    ClickRow(panel, kFan);
    EXPECT_FALSE(panel->IsAlarmRed());
    EXPECT_EQ(panel->Label(1218)->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(LabelOf(panel, 1216).startsWith(Text("IDS_CMainFrame_str32")));
}

} // namespace

// A drive that stops answering on any link goes offline by itself: the status tree and the project
// tree show it offline and the event pane says so; a run clicked meanwhile is refused with the
// panel's message, and once the drive is heard and connected again it has not run.
TEST_F(SimulatedPanel, ARunClickedWhileADriveIsSilentIsRefusedAndTheDriveNeverRuns)
{
    CFormviewStatus* status = GetFormviewStatus();
    ASSERT_NE(status, nullptr);
    const QString offline = Text("IDS_CFormviewStatus_str2");
    const struct {
        int row;
        const char* event;
        const char* refusal; // a uMPX panel drive answers with the message of its own buttons
    } links[] = {{kPump, "Drive KV300_1.00:  127.0.0.2 was disconnected.", "IDS_CViewControl_str21"},
                 {kFan, "Drive VQ7400_2.00:  127.0.0.3 was disconnected.", "IDS_CViewControl_str21"},
                 {kCompressor, "Drive uMPX_1.00:  Station 1 was disconnected.", "IDS_CViewControl_str20"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.event);
        CMachine* machine = Drive(link.row);
        const std::string which = std::to_string(link.row + 1);
        bool quit = false;
        sim->Sim().Execute("mute " + which, &quit);
        ASSERT_TRUE(Connected({link.row}, MACHINE_STATE_DISCONNECTED));
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == QString::fromUtf8(link.event); }, kWaitMs))
            << frame->EventText().toStdString();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return status->List()->GetItemText(status->Rows(link.row).at(0), 1) == offline; }, kWaitMs));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return GetProjectView()->RecordOf(machine)->hItem[0]->text(0).endsWith(u'(' + offline + u')'); },
            kWaitMs));

        TickOnly(panel, {link.row});
        const std::size_t from = AskedCount();
        Click(panel, 1045);
        EXPECT_EQ(Asked(from), std::vector<QString>{Text(link.refusal)});

        sim->Sim().Execute("mute " + which + " off", &quit);
        Click(panel, 1138);
        ASSERT_TRUE(Connected({link.row}));
        const int state0 = machine->GetStatusAddress(0);
        sim->Sim().Drive(link.row).TakeRequests();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& r : sim->Sim().Drive(link.row).TakeRequests()) {
                    log[link.row].push_back(r);
                    if (!r.write && r.start == state0)
                        return true;
                }
                return false;
            },
            kWaitMs));
        EXPECT_TRUE(Written(link.row, kControlWord).empty());
        EXPECT_EQ(sim->Sim().Drive(link.row).State(), RunState::Stopped);
    }
}

namespace {

// Each simulated drive on a link and a simulation of its own (the pump on UDP, the fan on
// Modbus-TCP, the compressor on a serial line), so that one link is lost alone; reconnecting is
// on, so that a drive comes back through the prober. The run-parameter pane is the real one.
class LostLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<DriveSimulation::Drive> drives = {
            {"KV300", "1.00", "127.0.0.2"}, {"VQ7400", "2.00", "127.0.0.3"}, {"uMPX", "1.00", "127.0.0.4", 41}};
        for (int i = 0; i < 3; ++i) {
            sims[i] = std::make_unique<DriveSimulation>(std::vector<DriveSimulation::Drive>{drives[i]});
            ASSERT_TRUE(sims[i]->Ok());
        }
        folder.SetSetting("RETRY-CONNECT", "TRUE");
        SetTestViews(&factory);
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        const std::vector<tagConverterInfo> records = {sims[kPump]->Record(0, COMM_TYPE_ETHERNET_UDP, "pump"),
                                                       sims[kFan]->Record(0, COMM_TYPE_MODBUS_TCP, "fan"),
                                                       sims[kCompressor]->Record(0, COMM_TYPE_SERIAL, "compressor")};
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(folder.Root(), records)));
        panel = ThePanel();
        ASSERT_NE(panel, nullptr);
        ShowPanel(frame);
        ASSERT_TRUE(InState({kPump, kFan, kCompressor}, MACHINE_STATE_CONNECTED));
    }
    void TearDown() override
    {
        app.reset(); // the drives stop before their simulations
        SetTestViews(nullptr);
        for (auto& sim : sims)
            sim.reset();
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    bool InState(std::initializer_list<int> rows, int state)
    {
        return QTest::qWaitFor(
            [&] {
                return std::all_of(rows.begin(), rows.end(),
                                   [&](int row) { return Drive(row)->GetConnState() == state; });
            },
            kWaitMs);
    }
    // The value texts of the run-parameter pane's rows.
    std::vector<QString> RunValues() const
    {
        CFormViewRunParam* pane = GetFormViewRunParam();
        std::vector<QString> out;
        for (int item = 1; item <= CFormViewRunParam::kSlots; ++item)
            if (HTREEITEM row = pane->RowOfItem(item))
                out.push_back(pane->GetTree()->GetItemText(row, CFormViewRunParam::kValueColumn));
        return out;
    }
    QString Text(const char* key) const { return app->Text(key); }
    std::vector<QString> Asked(std::size_t from) const { return AskedSince(app->box, from); }

    ProgramFolder folder;
    MonitorViewsInstalled installed;
    CParamViewFactory factory;
    std::unique_ptr<DriveSimulation> sims[3];
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
    CViewControl* panel = nullptr;
};

} // namespace

// A drive whose simulator quits (its links close) or goes silent (they stay open) goes offline on
// its own, on each link: the event pane says so, the project tree, the status rows, the
// run-parameter pane and the panel's read-outs show their offline texts and no value; commands
// clicked meanwhile are refused; back again, the drive is connected by the prober and gets none of
// them.
TEST_F(LostLinks, ADriveThatStopsOrFallsSilentShowsOfflineEverywhereAndGetsNothingLate)
{
    CFormviewStatus* status = GetFormviewStatus();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(GetFormViewRunParam(), nullptr);
    const QString offline = Text("IDS_CFormviewStatus_str2");
    const QString unknown = GetUnknownValueText();
    const struct {
        int row;
        const char* name;
        const char* event;
        const char* refusal;     // a uMPX panel drive answers with the message of its own buttons
        const char* unitOffline; // the panel's unit read-out offline; null: the model has none
        int run;                 // the register the forward run button writes
    } links[] = {
        {kPump, "pump", "Drive KV300_1.00:  127.0.0.2 was disconnected.", "IDS_CViewControl_str21", nullptr,
         kControlWord},
        {kFan, "fan", "Drive VQ7400_2.00:  127.0.0.3 was disconnected.", "IDS_CViewControl_str21",
         "IDS_CFormviewUnit_str9", kControlWord},
        {kCompressor, "compressor", "Drive uMPX_1.00:  Station 1 was disconnected.", "IDS_CViewControl_str20",
         "IDS_CViewControl_str22", 0x1006},
    };
    for (const bool stopped : {true, false}) {
        for (const auto& link : links) {
            SCOPED_TRACE(std::string(stopped ? "stopped: " : "silent: ") + link.event);
            CMachine* machine = Drive(link.row);
            if (frame->GetCurrentMachine() != machine) {
                ASSERT_TRUE(frame->SetCurrentMachine(machine));
            }
            TickOnly(panel, {link.row});
            ASSERT_EQ(panel->GetMachine(), machine);
            // Live values first, so that the offline texts are a change.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const std::vector<QString> values = RunValues();
                    return std::any_of(values.begin(), values.end(),
                                       [&](const QString& v) { return v != unknown && !v.isEmpty(); });
                },
                kWaitMs));
            if (link.unitOffline) {
                ClickRow(panel, link.row);
                EXPECT_NE(LabelOf(panel, 1216), Text("IDS_CMainFrame_str32")) << "the run state is shown";
            }

            bool quit = false;
            if (stopped)
                ASSERT_TRUE(sims[link.row]->Quit());
            else
                sims[link.row]->Sim().Execute("mute 1", &quit);
            ASSERT_TRUE(InState({link.row}, MACHINE_STATE_DISCONNECTED));
            EXPECT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == QString::fromUtf8(link.event); }, kWaitMs))
                << frame->EventText().toStdString();
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return GetProjectView()->RecordOf(machine)->hItem[0]->text(0).endsWith(u'(' + offline + u')'); },
                kWaitMs));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    for (HTREEITEM row : status->Rows(link.row)) {
                        if (status->List()->GetItemText(row, 1) != offline)
                            return false;
                        for (int column = 2; column <= 4; ++column)
                            if (!status->List()->GetItemText(row, column).isEmpty())
                                return false;
                    }
                    return !status->Rows(link.row).empty();
                },
                kWaitMs));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const std::vector<QString> values = RunValues();
                    return std::all_of(values.begin(), values.end(), [&](const QString& v) { return v == unknown; });
                },
                kWaitMs));
            if (link.unitOffline) {
                EXPECT_EQ(LabelOf(panel, 1216), Text("IDS_CMainFrame_str32"));
                EXPECT_EQ(LabelOf(panel, 1217), Text(link.unitOffline));
                EXPECT_EQ(LabelOf(panel, 1218), Text("IDD326_1218"));
                EXPECT_FALSE(panel->IsAlarmRed());
            }

            // Clicked during the outage: refused, each with its message.
            std::size_t from = app->box.Asked().size();
            Click(panel, 1045);
            panel->OnJogStop();
            EXPECT_EQ(Asked(from),
                      (std::vector<QString>{Text(link.refusal),
                                            Text("IDS_CViewControl_str49").arg(QLatin1String(link.name))}));

            if (stopped) {
                ASSERT_TRUE(sims[link.row]->Restart());
            } else {
                sims[link.row]->Sim().Drive(0).TakeRequests();
                sims[link.row]->Sim().Execute("mute 1 off", &quit);
            }
            ASSERT_TRUE(InState({link.row}, MACHINE_STATE_CONNECTED));
            // The drive is read again, and nothing asked for during the outage came with it.
            const int state0 = machine->GetStatusAddress(0);
            bool wrote = false;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    for (const auto& r : sims[link.row]->Sim().Drive(0).TakeRequests()) {
                        for (int k = 0; r.write && k < r.count; ++k)
                            wrote = wrote || r.start + k == link.run || r.start + k == kControlWord;
                        if (!r.write && r.start == state0)
                            return true;
                    }
                    return false;
                },
                kWaitMs));
            EXPECT_FALSE(wrote);
            EXPECT_EQ(sims[link.row]->Sim().Drive(0).State(), RunState::Stopped);
        }
    }
}

KIVORA_QT_TEST_MAIN()
