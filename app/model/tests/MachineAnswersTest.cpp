// What the drive does with answers: connection states with the link watchdog and the reconnect
// prober, faults and alarm handling into the day files, state records, refused writes and
// dependent limit checks. End to end against simulated drives; rules that depend on exact words
// are fed to the drive's own answer callbacks on a drive whose channel has no peer.
#include "MachineTestSupport.h"

#include "CrtText.h"
#include "MachineThreadCounters.h"

#include <algorithm>

using namespace machinetest;

namespace {

QString T(const char* key) { return ModelText(QLatin1String(key)); }

// Makes a queued task of the drive come round sooner (the library's own change of period).
void Hurry(CMachine& m, int id, u16 period)
{
    tagUserAction a;
    a.nAction = ACTION_ADDRESS_ID;
    a.nWhat = MODIFY_PERIOD;
    a.dwAddress = m.GetAddress();
    a.nIDFrom = id;
    ASSERT_TRUE(m.GetCommuManage()->UserModifyTask(a, period));
}

int Probes(const TaskRecorder& tasks)
{
    const auto t = tasks.Tasks();
    return static_cast<int>(
        std::count_if(t.begin(), t.end(), [](const auto& q) { return q.task.nID == TASK_ID_RECONNECT_PROBE; }));
}

// A drive on UDP linked to one simulated drive.
struct UdpDrive {
    UdpDrive(const char* model, const char* version, const char* ip = "127.0.0.2",
             std::vector<std::pair<std::string, std::string>> values = {})
        : sim({{model, version, ip, 0}}, values), folder(Record(model, version, COMM_TYPE_ETHERNET_UDP)),
          machine(QString::fromLatin1(model), QString::fromLatin1(version))
    {
        machine.SetConverterFile(folder.File());
        machine.SetAddress(Ip(ip));
    }
    bool Connect() { return machine.ConnectUdp(sim.UdpPort(0), static_cast<u16>(sim.UdpPort(0) + 1)); }
    std::string Console(const std::string& line)
    {
        bool quit = false;
        return sim.Sim().Execute(line, &quit);
    }
    Simulation sim;
    DriveFolder folder;
    CMachine machine;
};

// Reads the drive's day fault or alarm-handling records under its lock.
std::vector<tagValueInfo> Records(CMachine& m, bool alarms)
{
    std::lock_guard<std::recursive_mutex> g(m.Lock());
    CConverterFile* f = m.GetConverterFile();
    std::vector<tagValueInfo> out;
    const int n = alarms ? f->GetAlarmHandleCount() : f->GetFaultCount();
    for (int i = 0; i < n; ++i)
        out.push_back(*(alarms ? f->GetAlarmHandle(i) : f->GetFault(i)));
    return out;
}

std::vector<int> Values(const tagValueInfo& r, int from = 1)
{
    return std::vector<int>(r.nValue + from, r.nValue + r.nValCount);
}

} // namespace

class MachineAnswers : public ::testing::Test {
protected:
    void SetUp() override { LoadShippedModels(); }
    void TearDown() override { SetMachineClock(nullptr); }
    SettingsFile settings{{{"ETH-TIME_OUT", "150"},
                           {"ETH-RETRY", "1"},
                           {"COM-TIME_OUT", "150"},
                           {"COM-RETRY", "1"},
                           {"RETRY-CONNECT", "TRUE"},
                           {"RETRY-TIME", "600000"},
                           {"SAVE-TIME", "30"},
                           {"FUNCODE-TIME", "0"}}};
    RecordingSink sink;
    TaskRecorder tasks;
};

TEST_F(MachineAnswers, ConnectionStatesFollowTheKeepAliveAndTheProberFindsTheDriveAgain)
{
    UdpDrive d("KV300", "1.00");
    ASSERT_TRUE(d.sim.Ok());
    const u16 port = d.sim.UdpPort(0);
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    Hurry(d.machine, 0x02010000 + 0x3200, 200);

    // The drive goes away: the keep-alive times out and the cyclic reads are suspended.
    d.sim.Sim().Stop();
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_DISCONNECTED));
    // Alone on its channel the drive is probed on every pass.
    ASSERT_TRUE(Eventually([&] { return Probes(tasks) >= 2; }));
    for (const auto& q : tasks.Tasks()) {
        if (q.task.nID != TASK_ID_RECONNECT_PROBE)
            continue;
        EXPECT_EQ(q.task.nRegister, 0x3200);
        EXPECT_EQ(q.task.byFunCode, 6);
        EXPECT_EQ(q.task.wData[0], 1);
        EXPECT_EQ(q.task.nType, TASK_TYPE_ONCE_FIRST);
    }
    // The drive comes back where it was: the probe finds it, every task runs again.
    Simulation back({{"KV300", "1.00", "127.0.0.2", 0}}, {}, port);
    ASSERT_TRUE(back.Ok());
    ASSERT_TRUE(Eventually([&] { return d.machine.GetConnState() == MACHINE_STATE_CONNECTED; }));
    EXPECT_TRUE(back.WaitForRequest(0, [&](const auto& r) { return r.start == d.machine.GetTypeCodeAddress(); }));
    EXPECT_TRUE(back.WaitForRequest(0, [&](const auto& r) { return r.start == d.machine.GetStatusAddress(0); }))
        << "the suspended status reads did not come back";

    std::vector<std::int64_t> states;
    for (const Message& m : sink.Of(WM_MACHINE_CONN_STATE))
        states.push_back(m.lParam);
    // Waiting comes first unless the keep-alive was answered before the status blocks were queued.
    if (states.front() == MACHINE_STATE_WAITING)
        states.erase(states.begin());
    EXPECT_EQ(states, (std::vector<std::int64_t>{MACHINE_STATE_CONNECTED, MACHINE_STATE_DISCONNECTED,
                                                 MACHINE_STATE_CONNECTED}));
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, COMM_EVT_CONNECTED), 2);
    d.machine.Stop();
}

TEST_F(MachineAnswers, WithoutRetryConnectNothingProbesAndOnASharedLinkTheProbeWaitsRetryTime)
{
    CCommuManualClock clock(1000);
    SetMachineClock(&clock);
    Simulation sim({{"KV300", "1.00", "127.0.0.2", 0}, {"KV300", "1.00", "127.0.0.3", 0}});
    ASSERT_TRUE(sim.Ok());
    DriveFolder fa(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "a"));
    DriveFolder fb(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "b"));
    CMachine a(QStringLiteral("KV300"), QStringLiteral("1.00"));
    CMachine b(QStringLiteral("KV300"), QStringLiteral("1.00"));
    a.SetConverterFile(fa.File());
    b.SetConverterFile(fb.File());
    a.SetAddress(Ip("127.0.0.2"));
    b.SetAddress(Ip("127.0.0.9")); // nobody answers there
    const u16 port = sim.UdpPort(0);
    ASSERT_TRUE(a.ConnectUdp(port, port + 1));
    ASSERT_TRUE(b.ConnectUdp(port, port + 1));
    ASSERT_TRUE(Eventually([&] { return a.GetConnState() == MACHINE_STATE_CONNECTED; }));
    Hurry(b, 0x02010000 + 0x3200, 200);
    ASSERT_TRUE(Eventually([&] { return b.GetConnState() == MACHINE_STATE_DISCONNECTED; }));
    // Shared channel: nothing until RETRY-TIME has passed on the drives' clock.
    for (int pass = 0; pass < 4; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(Probes(tasks), 0);
    }
    clock.Advance(600001);
    ASSERT_TRUE(Eventually([&] { return Probes(tasks) == 1; }));

    // With RETRY-CONNECT off nothing probes at all.
    SetRetryConnect(false);
    clock.Advance(600001);
    for (int pass = 0; pass < 4; ++pass) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(Probes(tasks), 1);
    }
    a.Stop();
    b.Stop();
}

TEST_F(MachineAnswers, AFaultOfTheDriveIsRecordedOnceWithItsDetails)
{
    struct Case {
        const char* model;
        const char* version;
        int code;
    } cases[] = {{"KV300", "1.00", 2}, {"VQ7400", "2.00", 3}, {"uMPX", "1.00", 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        sink.Clear();
        UdpDrive d(c.model, c.version);
        ASSERT_TRUE(d.sim.Ok());
        ASSERT_TRUE(d.Connect());
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
        CMachine& m = d.machine;
        const ModelKind kind = m.GetModelKind();
        const int faultTaskId = 2000 + m.GetFunCodeData()->statusTable->count;
        Hurry(m, faultTaskId, 100);
        // A marked parameter's cyclic read of the very registers of the details must not record.
        ASSERT_TRUE(m.ReadBlock(m.GetFaultRecordAddress(), 100, m.GetFaultCount()));

        d.Console("fault 1 " + std::to_string(c.code));
        // Two messages: the fault occurred, and its record was written.
        ASSERT_TRUE(Eventually([&] { return CountOf(sink, WM_MACHINE_FAULT_CHANGED, 1) >= 2; }));
        EXPECT_EQ(Records(m, false).size(), 1u);
        EXPECT_TRUE(m.GetEventText().endsWith(T("IDS_CMachine_str5").mid(9)));
        // The same fault word read again changes nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const auto records = Records(m, false);
        ASSERT_EQ(records.size(), 1u);
        const tagValueInfo& r = records[0];
        EXPECT_EQ(r.nStrCount, 0);
        const int head = kind == ModelKind::VQ7400 ? 4 : kind == ModelKind::UMPX ? 5 : 2;
        ASSERT_EQ(r.nValCount, head + m.GetFaultCount());
        if (kind == ModelKind::VQ7400) {
            EXPECT_EQ(Values(r).front(), 1 << (c.code - 1));
            EXPECT_EQ(m.GetFaultWord(), 1 << (c.code - 1));
        } else if (kind == ModelKind::UMPX) {
            EXPECT_EQ(r.nValue[1 + (c.code - 1) / 16], 1 << ((c.code - 1) % 16));
        } else {
            EXPECT_EQ(r.nValue[1], c.code);
            EXPECT_EQ(m.GetFaultWord(), c.code);
        }
        // Details: (group << 24) + ((index + k) << 16) + the value, from the detail parameters.
        const int code = m.AddressToIndex(m.GetFaultRecordAddress());
        ASSERT_GE(code, 0);
        for (int k = 0; k < m.GetFaultCount(); ++k) {
            const int v = r.nValue[head + k];
            EXPECT_EQ(v >> 24, code >> 16);
            EXPECT_EQ((v >> 16) & 0xFF, (code & 0xFFFF) + k);
            EXPECT_EQ(v & 0xFFFF, m.GetValue(code >> 16, (code & 0xFFFF) + k));
        }
        // Reset: the run state leaves the fault, the fault words clear.
        d.Console("reset 1");
        EXPECT_TRUE(Eventually([&] { return m.GetEventText().endsWith(T("IDS_CMachine_str4").mid(9)); }));
        EXPECT_EQ(Records(m, false).size(), 1u);
        m.Stop();
    }
}

TEST_F(MachineAnswers, AlarmsOfCascadedDrivesAreRecordedWhileTheyLast)
{
    {
        UdpDrive d("VQ7400", "2.00");
        ASSERT_TRUE(d.sim.Ok());
        ASSERT_TRUE(d.Connect());
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
        Hurry(d.machine, TaskIdBlock(3, 4, 4330), 100);
        // Bit 17 is word 1: the alarm words change without an alarm in word 0, no record.
        d.Console("alarm 1 17");
        ASSERT_TRUE(Eventually([&] { return CountOf(sink, WM_MACHINE_ALARM_CHANGED, 1) == 1; }));
        EXPECT_TRUE(Records(d.machine, true).empty());
        d.Console("alarm 1 2");
        ASSERT_TRUE(Eventually([&] { return Records(d.machine, true).size() == 1; }));
        EXPECT_EQ(Values(Records(d.machine, true)[0]), (std::vector<int>{2, 1, 0, 0}));
        d.machine.Stop();
    }
    {
        sink.Clear();
        UdpDrive d("uMPX", "1.00", "127.0.0.3");
        ASSERT_TRUE(d.sim.Ok());
        ASSERT_TRUE(d.Connect());
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
        Hurry(d.machine, 2000 + d.machine.GetFunCodeData()->statusTable->count, 100);
        d.Console("alarm 1 4");
        // The message follows its record.
        ASSERT_TRUE(Eventually([&] { return CountOf(sink, WM_MACHINE_ALARM_CHANGED, 1) >= 1; }));
        ASSERT_EQ(Records(d.machine, true).size(), 1u);
        EXPECT_EQ(Values(Records(d.machine, true)[0]), (std::vector<int>{1, 8, 0, 0, 0}));
        EXPECT_TRUE(Records(d.machine, false).empty());
        // While the alarm lasts the drive polls on: the unchanged words add nothing, and no fault
        // was cleared (every status answer clears the words between two polls).
        const int faultReg = d.machine.GetFaultAddress();
        for (int polls = 0; polls < 5; ++polls) {
            ASSERT_TRUE(d.sim.WaitForRequest(0, [&](const auto& r) { return !r.write && r.start == faultReg; }));
            ASSERT_TRUE(d.sim.WaitForRequest(
                0, [&](const auto& r) { return !r.write && r.start == d.machine.GetStatusAddress(0); }));
        }
        ASSERT_TRUE(d.sim.WaitForRequest(0, [&](const auto& r) { return !r.write && r.start == faultReg; }));
        d.machine.Stop();
        EXPECT_EQ(Records(d.machine, true).size(), 1u);
        EXPECT_EQ(CountOf(sink, WM_MACHINE_ALARM_CHANGED, 1), 1);
        EXPECT_FALSE(d.machine.GetEventText().endsWith(T("IDS_CMachine_str4").mid(9)));
        // Another alarm is a change: it is recorded.
        d.Connect();
        ASSERT_TRUE(Eventually([&] { return d.machine.GetConnState() == MACHINE_STATE_CONNECTED; }));
        Hurry(d.machine, 2000 + d.machine.GetFunCodeData()->statusTable->count, 100);
        d.Console("alarm 1 6");
        ASSERT_TRUE(Eventually([&] { return Records(d.machine, true).size() == 2; }));
        EXPECT_EQ(Values(Records(d.machine, true)[1]), (std::vector<int>{1, 8 | 32, 0, 0, 0}));
        d.machine.Stop();
    }
}

TEST_F(MachineAnswers, ARefusedWriteLeavesThePreviousValueInTheTableAndTheFile)
{
    UdpDrive d("KV300", "1.00");
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;

    struct Case {
        int group, index;
        u16 value;
        u8 code; // the simulated drive's refusal
    } cases[] = {
        {0, 4, 60000, 3}, // P00.04 outside its limits (named by P00.05 and P00.03)
        {7, 0, 5, 4},     // P07.00 read-only
    };
    auto check = [&](CMachine& m, Simulation& sim, const Case& c) {
        const u16 before = m.GetValue(c.group, c.index);
        const int reg = m.IndexToAddress(c.group, c.index);
        sink.Clear();
        m.SetValue(c.group, c.index, c.value);
        ASSERT_TRUE(m.WriteValue(reg, c.value));
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, (static_cast<std::int64_t>(reg) << 16) | c.code))
            << c.group << "." << c.index;
        EXPECT_TRUE(Eventually([&] { return m.GetValue(c.group, c.index) == before; }));
        {
            std::lock_guard<std::recursive_mutex> g(m.Lock());
            EXPECT_EQ(m.GetConverterFile()->GetConfig(c.group, c.index), before);
        }
        EXPECT_NE(sim.DriveAt(0).ParamRaw(c.group, c.index), c.value);
    };
    for (const Case& c : cases)
        check(m, d.sim, c);
    m.Stop();

    // A drive whose parameters are locked by a password refuses every write with its code.
    Simulation locked({{"KV300", "1.00", "127.0.0.4", 0, 4321}});
    ASSERT_TRUE(locked.Ok());
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "locked"));
    CMachine lm(QStringLiteral("KV300"), QStringLiteral("1.00"));
    lm.SetConverterFile(folder.File());
    lm.SetAddress(Ip("127.0.0.4"));
    ASSERT_TRUE(lm.ConnectUdp(locked.UdpPort(0), static_cast<u16>(locked.UdpPort(0) + 1)));
    ASSERT_TRUE(Eventually([&] { return lm.GetConnState() == MACHINE_STATE_CONNECTED; }));
    check(lm, locked, {0, 4, 3000, static_cast<u8>(lm.GetPasswordFaultCode())});
    lm.Stop();
}

TEST_F(MachineAnswers, DependentLimitsAreCheckedOnTheValuesTheyName)
{
    UdpDrive d("KV300", "1.00");
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;
    const QString model = m.GetModelName(), version = m.GetModelVersion();
    const int reg = m.IndexToAddress(0, 4); // P00.04: from P00.05 (0.00) to P00.03 (50.00)

    // In range: the named parameters are read, then the value is applied (no parameter window
    // here: it is stored and written directly).
    tagLimitValue in = CheckParameterValue(0, 4, QStringLiteral("40.00"), model, version, -1);
    ASSERT_TRUE(in.valid && in.limitIsParam);
    in.oldText = m.ValueText(0, 4);
    tasks.Clear();
    m.CheckDependentLimits(in);
    int reads = 0;
    for (const auto& q : tasks.Tasks())
        if (q.task.byFunCode == 3 && q.task.nCount == 1)
            ++reads;
    EXPECT_EQ(reads, 2);
    ASSERT_TRUE(sink.WaitForWork());
    EXPECT_EQ(sink.RunUiWork(), 1);
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
    EXPECT_EQ(m.GetValue(0, 4), 4000);
    EXPECT_TRUE(Eventually([&] { return d.sim.DriveAt(0).ParamRaw(0, 4) == 4000; }));

    // Out of range: refused with its notification, the stored value shown again.
    tagLimitValue out = CheckParameterValue(0, 4, QStringLiteral("60.00"), model, version, -1);
    out.oldText = m.ValueText(0, 4);
    sink.Clear();
    m.CheckDependentLimits(out);
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, (0 << 24) | (4 << 16) | COMM_EVT_LIMIT_ERROR));
    EXPECT_EQ(m.GetValue(0, 4), 4000);
    EXPECT_EQ(m.GetPendingLimitCount(), 0);

    // A lost answer ends the check, and the next check of the parameter is not blocked.
    d.sim.Sim().Stop();
    tagLimitValue lost = CheckParameterValue(0, 4, QStringLiteral("30.00"), model, version, -1);
    lost.oldText = m.ValueText(0, 4);
    sink.Clear();
    m.CheckDependentLimits(lost);
    EXPECT_EQ(m.GetPendingLimitCount(), 1);
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_NOTICE, MACHINE_NOTICE_LIMIT_CHECK_DROPPED));
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
    EXPECT_EQ(m.GetValue(0, 4), 4000);
    (void)reg;
    m.Stop();
}

// ---------------------------------------------------------------------------------------------
// Answer rules on a drive whose channel has no peer: the answers are handed to its callbacks.

namespace {

class FedModel {
public:
    FedModel(const QString& name, int machineCode = 77)
    {
        CMachineConfigList* list = GetMachineConfigList();
        // Made once per program (a repeated test finds it made).
        if ((data = list->Find(name, QStringLiteral("1.00"))) != nullptr)
            return;
        auto row = std::make_unique<tagMachineListItem>();
        row->machineName = name;
        row->ethAddr = 900;
        row->comAddr = 900;
        row->controlAddr = 8192;
        row->faultType = 1;
        row->statusType = 1;
        row->factoryGroup = 99;
        row->machineCode = machineCode;
        row->pswAddr = 950;
        row->pswFaultCode = 5;
        row->faultPosition = 0x0107;  // P01.07
        row->faultStartAddr = 0x0200; // P02.00
        row->faultCount = 2;
        list->SetRow(std::move(row), list->GetRowCount());
        data = list->GetOrCreate(name, QStringLiteral("1.00"));
        data->statusTable = std::make_shared<tagStatusTable>();
        data->alarmTable = std::make_shared<tagAlarmTable>();
        data->loaded = true;
        for (int i = 0; i < 8; ++i)
            Param(1, 100 + i, QStringLiteral("0"), QStringLiteral("100"));
        Param(2, 200, QStringLiteral("0"), QStringLiteral("100"));
        Param(2, 201, QStringLiteral("0"), QStringLiteral("100"));
        Param(3, 300, QStringLiteral("P03.01"), QStringLiteral("P03.01")); // both limits name P03.01
        Param(3, 301, QStringLiteral("0"), QStringLiteral("100"), -10);
        for (int i = 0; i < 6; ++i) {
            tagStatusItem& it = data->statusTable->items[data->statusTable->count++];
            it.comAddr = it.ethAddr = 400 + i;
            it.refreshRate = 11;
            it.taskBlock = 11;
            it.scale = 1;
            it.isSave = i < 3 ? 1 : 0;
        }
    }
    void Param(int group, int reg, const QString& min, const QString& max, int16_t scale = 1)
    {
        CFunCodeGroup* g = data->GetGroup(group);
        g->AddParameter(reg, reg, g->count, QStringLiteral("p"), QStringLiteral("0"), min, max, QStringLiteral("-"),
                        scale, 0, 0, 1);
    }
    CFunCodeData* data;
};

// Its own tasks go nowhere: they are taken off the channel, and the prober is off, so that only
// the answers the test hands over reach the drive.
struct FedDrive {
    FedDrive(const QString& model, RecordingSink& sink, TaskRecorder& tasks)
        : folder(Record(model.toStdString(), "1.00", COMM_TYPE_ETHERNET_UDP)), machine(model, QStringLiteral("1.00"))
    {
        SetRetryConnect(false);
        CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
        machine.SetConverterFile(folder.File());
        machine.SetAddress(Ip("127.0.0.9"));
        EXPECT_TRUE(machine.ConnectUdp(0, 0));
        tagUserAction a;
        a.nAction = ACTION_ADDRESS;
        a.nWhat = MODIFY_STATE;
        a.dwAddress = machine.GetAddress();
        machine.GetCommuManage()->UserModifyTask(a, TASK_STATE_DELETE);
        // A task already on its way ends within its time-out.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sink.Clear();
        tasks.Clear();
    }
    ~FedDrive()
    {
        machine.Stop();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
        SetRetryConnect(true);
    }
    // An answer as the library hands it over.
    void Answer(u8 function, int reg, std::vector<u16> words, u8 result = 0, int tag = 0,
                enCommuType type = COMMU_ETHERNET_UDP)
    {
        CMachine::OnAnswer(&machine, 0, machine.GetAddress(), function, reg, static_cast<int>(words.size()),
                           words.data(), tag, type, COMMU_CONNECTED, result);
    }
    // A typed value checked as the parameter views check it, with the text it replaces.
    tagLimitValue Check(int group, int index, const char* text, const char* old = "0")
    {
        tagLimitValue r = CheckParameterValue(group, index, QString::fromLatin1(text), machine.GetModelName(),
                                              machine.GetModelVersion(), -1);
        r.oldText = QString::fromLatin1(old);
        return r;
    }
    void Link(u8 result)
    {
        CMachine::OnLinkAnswer(&machine, 0, machine.GetAddress(), 6, 0x3200, 1, nullptr, 0, COMMU_ETHERNET_UDP,
                               COMMU_CONNECTED, result);
    }
    DriveFolder folder;
    CMachine machine;
};

} // namespace

TEST_F(MachineAnswers, FedAnswersFollowTheRules)
{
    FedModel model(QStringLiteral("FED1"));
    FedDrive d(QStringLiteral("FED1"), sink, tasks);
    CMachine& m = d.machine;
    EXPECT_NE(m.GetConnState(), MACHINE_STATE_CONNECTED);

    // A time-out of a read while waiting is said; then the keep-alive's answer connects.
    d.Answer(3, 100, {}, TASK_RESULT_TIMEOUT);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (100 << 16) | 100), 1);
    d.Link(0);
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_CONNECTED);

    // Model code: a wrong one is said once while unchecked; a mismatch is the user's to resolve.
    d.Answer(3, 900, {12});
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (12 << 16) | COMM_EVT_WRONG_TYPE), 1);
    EXPECT_EQ(m.GetTypeCheckState(), TYPE_CHECK_NONE);
    m.SetTypeCheckState(TYPE_CHECK_MISMATCH);
    d.Answer(3, 900, {77});
    EXPECT_EQ(m.GetTypeCheckState(), TYPE_CHECK_MISMATCH);
    EXPECT_EQ(m.GetReadTypeCode(), 77);
    m.SetTypeCheckState(TYPE_CHECK_NONE);
    d.Answer(3, 900, {77});
    EXPECT_EQ(m.GetTypeCheckState(), TYPE_CHECK_ACCEPTED);

    // Parameters: stored, saved and announced; a block running past the group stores nothing.
    d.Answer(3, 102, {7, 8, 9});
    EXPECT_EQ(m.GetValue(1, 2), 7);
    EXPECT_EQ(m.GetValue(1, 4), 9);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_VALUE_CHANGED, (1 << 24) | (2 << 16) | 3), 1);
    d.Answer(3, 106, {1, 2, 3});
    EXPECT_EQ(m.GetValue(1, 6), 0);

    // Status blocks: two answers of the first items count; the block is announced.
    d.Answer(3, 400, {1, 2, 3});
    d.Answer(3, 401, {2});
    d.Answer(3, 400, {1, 2, 3});
    EXPECT_EQ(m.GetStatusValue(2), 3);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_STATUS_VALUE, 400 | (3 << 16)), 2);

    // A refused read with the password code locks; the next parameter answer unlocks.
    d.Answer(3, 100, {}, 5);
    EXPECT_TRUE(m.IsPasswordLocked());
    d.Answer(3, 100, {1});
    EXPECT_FALSE(m.IsPasswordLocked());

    // A good write of a parameter is read back once; of the password register, a notice.
    tasks.Clear();
    d.Answer(6, 101, {5});
    ASSERT_EQ(tasks.Tasks().size(), 1u);
    EXPECT_EQ(tasks.Tasks()[0].task.nRegister, 101);
    EXPECT_EQ(tasks.Tasks()[0].task.nType, TASK_TYPE_ONCE);
    d.Answer(6, 950, {1234});
    EXPECT_EQ(CountOf(sink, WM_MACHINE_NOTICE, MACHINE_NOTICE_PASSWORD_ACCEPTED), 1);

    // Disconnected by the watchdog: the first good answer resumes but its data is not used.
    d.Link(TASK_RESULT_TIMEOUT);
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_DISCONNECTED);
    d.Answer(3, 100, {}, TASK_RESULT_TIMEOUT);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (100 << 16) | 100), 1) << "nothing said while disconnected";
    d.Answer(3, 105, {42});
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_CONNECTED);
    EXPECT_EQ(m.GetValue(1, 5), 0);
    d.Link(TASK_RESULT_CRC);
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_CONNECTED);
}

// The model's register index serves every drive of the model: answers only read it, and it is
// built again only when the model's parameters change.
TEST_F(MachineAnswers, FedParameterAnswersKeepTheModelsRegisterIndex)
{
    FedModel model(QStringLiteral("FED8"));
    FedDrive d(QStringLiteral("FED8"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    d.Answer(3, 102, {7});
    const std::uint64_t builds = model.data->GetIndexBuilds();
    EXPECT_GE(builds, 1u);
    d.Answer(3, 103, {8, 9});
    d.Answer(3, 201, {4});
    d.Answer(3, 300, {5});
    EXPECT_EQ(m.GetValue(1, 3), 8);
    EXPECT_EQ(m.GetValue(2, 1), 4);
    EXPECT_EQ(m.GetValue(3, 0), 5);
    EXPECT_EQ(model.data->GetIndexBuilds(), builds) << "parameter answers do not rebuild the index";

    // A parameter added to the model: its register is found at once.
    model.Param(3, 302, QStringLiteral("0"), QStringLiteral("100"));
    d.Answer(3, 302, {6});
    EXPECT_EQ(m.GetValue(3, 2), 6);
    EXPECT_EQ(model.data->GetIndexBuilds(), builds + 1);
}

// A refused read of the model-code register ends the model check as a mismatch, unless the
// refusal is not the drive's own: a Modbus-TCP gateway with no drive behind it (10, 11), or the
// drive's parameters locked by a password (the model's password code).
TEST_F(MachineAnswers, FedModelCodeRefusalsOfTheDriveItselfAreAMismatch)
{
    FedModel model(QStringLiteral("FED1"));
    const struct {
        const char* name;
        u8 result;
        enCommuType type;
        bool mismatch;
    } cases[] = {
        {"gateway path on Modbus-TCP", 10, COMMU_MODBUS_TCP, false},
        {"gateway target on Modbus-TCP", 11, COMMU_MODBUS_TCP, false},
        {"password code", 5, COMMU_MODBUS_TCP, false},
        {"password code on UDP", 5, COMMU_ETHERNET_UDP, false},
        {"time-out", TASK_RESULT_TIMEOUT, COMMU_MODBUS_TCP, false},
        {"11 on UDP is the drive's", 11, COMMU_ETHERNET_UDP, true},
        {"10 on a serial line is the drive's", 10, COMMU_SERIAL, true},
        {"unknown register", 2, COMMU_MODBUS_TCP, true},
    };
    FedDrive d(QStringLiteral("FED1"), sink, tasks);
    d.Link(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.Clear();
        d.machine.SetTypeCheckState(TYPE_CHECK_NONE);
        d.Answer(3, 900, {0}, c.result, 0, c.type); // a refused read of one word
        const int wrong = CountOf(sink, WM_MACHINE_COMM_ERROR,
                                  (static_cast<std::int64_t>(TYPE_CODE_REFUSED & 0xFFFF) << 16) | COMM_EVT_WRONG_TYPE);
        EXPECT_EQ(wrong, c.mismatch ? 1 : 0);
        EXPECT_EQ(d.machine.GetReadTypeCode() == TYPE_CODE_REFUSED, c.mismatch);
        EXPECT_EQ(d.machine.GetTypeCheckState(), TYPE_CHECK_NONE) << "the drive's own code still decides";
        d.Answer(3, 900, {77}); // a code that fits: the next case starts from it
    }
}

TEST_F(MachineAnswers, FedFaultsRecordOnlyFromTheReadThatAskedForThem)
{
    FedModel model(QStringLiteral("FED2"));
    FedDrive d(QStringLiteral("FED2"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    d.Answer(3, 400, {4, 0, 0}); // run state: fault
    tasks.Clear();
    d.Answer(3, 107, {9}); // the fault word (P01.07)
    EXPECT_EQ(m.GetFaultWord(), 9);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_FAULT_CHANGED, 1), 1);
    ASSERT_EQ(tasks.Tasks().size(), 1u);
    const tagTaskItem details = tasks.Tasks()[0].task;
    EXPECT_EQ(details.nRegister, 200);
    EXPECT_EQ(details.nCount, 2);
    // The same words from another read (a cyclic read of the same registers) record nothing.
    d.Answer(3, 200, {11, 12});
    EXPECT_TRUE(Records(m, false).empty());
    d.Answer(3, 200, {11, 12}, 0, details.nTag);
    auto records = Records(m, false);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Values(records[0], 1), (std::vector<int>{9, (2 << 24) | (0 << 16) | 11, (2 << 24) | (1 << 16) | 12}));
    // The same word again changes nothing; the run state leaving the fault clears it.
    d.Answer(3, 107, {9});
    EXPECT_EQ(CountOf(sink, WM_MACHINE_FAULT_CHANGED, 1), 2);
    d.Answer(3, 400, {1, 0, 0});
    EXPECT_EQ(m.GetFaultWord(), 0);
    EXPECT_TRUE(m.GetEventText().endsWith(T("IDS_CMachine_str4").mid(9)));
    // A refused detail read with the password code still records the fault, marked "????".
    d.Answer(3, 400, {4, 0, 0});
    tasks.Clear();
    d.Answer(3, 107, {3});
    ASSERT_EQ(tasks.Tasks().size(), 1u);
    d.Answer(3, 200, {}, 5, tasks.Tasks()[0].task.nTag);
    records = Records(m, false);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].nStrCount, 1);
    EXPECT_EQ(records[1].strText[0], "????");
    EXPECT_EQ(Values(records[1], 1), (std::vector<int>{3}));
}

TEST_F(MachineAnswers, FedLimitChecksNeedOneReadForTwoLimitsAndUseTheNamedScale)
{
    FedModel model(QStringLiteral("FED3"));
    FedDrive d(QStringLiteral("FED3"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    tagLimitValue r = d.Check(3, 0, "12");
    ASSERT_TRUE(r.valid && r.limitIsParam);
    tasks.Clear();
    m.CheckDependentLimits(r);
    ASSERT_EQ(tasks.Tasks().size(), 1u) << "both limits name P03.01: one read";
    EXPECT_EQ(tasks.Tasks()[0].task.nRegister, 301);
    // A second check of the same parameter while the first waits is dropped and said.
    m.CheckDependentLimits(r);
    EXPECT_EQ(m.GetPendingLimitCount(), 1);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_NOTICE, MACHINE_NOTICE_LIMIT_CHECK_DROPPED), 1);
    // P03.01 has scale -10: the word 120 is 12.0, so 12 lies within [12.0, 12.0].
    d.Answer(3, 301, {120});
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
    EXPECT_EQ(sink.RunUiWork(), 1);
    EXPECT_EQ(m.GetValue(3, 0), 12);
    // The answer was taken by the check, not stored as P03.01's value.
    EXPECT_EQ(m.GetValue(3, 1), 0);

    // A failed read ends the check at once.
    m.CheckDependentLimits(r);
    d.Answer(3, 301, {}, 2);
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_NOTICE, MACHINE_NOTICE_LIMIT_CHECK_DROPPED), 2);

    // Unchanged text (1.0 and 1.00): the stored value is only shown again.
    tagLimitValue same = r;
    same.newText = QStringLiteral("1.0");
    same.oldText = QStringLiteral("1.00");
    tasks.Clear();
    m.CheckDependentLimits(same);
    EXPECT_TRUE(tasks.Tasks().empty());
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
}

// A read that was on its way before a write of one of its parameters answers after the write was
// asked for: its word for that parameter is the one the write replaces and must not come back.
TEST_F(MachineAnswers, FedReadOlderThanAPendingWriteLeavesTheWrittenValue)
{
    FedModel model(QStringLiteral("FED6"));
    // The write is never answered in time here: it stays pending while the read comes in.
    SetEthTimeOut(60000);
    FedDrive d(QStringLiteral("FED6"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    m.SetValue(1, 2, 55);
    ASSERT_TRUE(m.WriteValue(102, 55));
    int tag = 0;
    for (const auto& q : tasks.Tasks())
        if (q.task.byFunCode == 6 && q.task.nRegister == 102)
            tag = q.task.nTag;
    d.Answer(3, 101, {1, 2, 3}); // the read of P01.01 to P01.03, sent before the write
    EXPECT_EQ(m.GetValue(1, 1), 1);
    EXPECT_EQ(m.GetValue(1, 2), 55);
    EXPECT_EQ(m.GetValue(1, 3), 3);
    {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        EXPECT_EQ(m.GetConverterFile()->GetConfig(1, 2), 55);
    }
    // Once the write is answered, reads store every word again.
    d.Answer(6, 102, {55}, 0, tag);
    d.Answer(3, 101, {1, 56, 3});
    EXPECT_EQ(m.GetValue(1, 2), 56);
    SetEthTimeOut(150);
}

// An edit stores its value before its write is queued. A read that answers in between carries
// the value the edit replaced (it was sent before the write): it must not come back over the
// edit. When no write follows after all (the drive went), reads store the drive's value again.
TEST_F(MachineAnswers, FedReadBetweenAnEditAndItsWriteLeavesTheEditedValue)
{
    FedModel model(QStringLiteral("FED6"));
    SetEthTimeOut(60000);
    FedDrive d(QStringLiteral("FED6"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    d.Answer(3, 101, {1, 2, 3});
    ASSERT_TRUE(m.SetValueToWrite(1, 2, 55));
    d.Answer(3, 101, {1, 2, 3}); // sent before the edit, answered before its write is queued
    EXPECT_EQ(m.GetValue(1, 2), 55);
    EXPECT_EQ(m.GetValue(1, 3), 3);
    ASSERT_TRUE(m.WriteValue(102, 55));
    int tag = 0;
    for (const auto& q : tasks.Tasks())
        if (q.task.byFunCode == 6 && q.task.nRegister == 102)
            tag = q.task.nTag;
    d.Answer(3, 101, {1, 2, 3}); // still before the write reached the drive
    EXPECT_EQ(m.GetValue(1, 2), 55);
    // The drive refuses the write: the value before the edit comes back, and reads store again.
    d.Answer(6, 102, {55}, 3, tag); // an exception of the drive: the value is out of range
    EXPECT_EQ(m.GetValue(1, 2), 2);
    d.Answer(3, 101, {1, 7, 3});
    EXPECT_EQ(m.GetValue(1, 2), 7);

    // An edit whose write is not sent holds nothing.
    ASSERT_TRUE(m.SetValueToWrite(1, 2, 60));
    m.SetConnState(MACHINE_STATE_DISCONNECTED);
    EXPECT_FALSE(m.WriteValue(102, 60));
    EXPECT_FALSE(m.HasPendingWrite(102));
    m.SetConnState(MACHINE_STATE_CONNECTED);
    d.Answer(3, 101, {1, 8, 3});
    EXPECT_EQ(m.GetValue(1, 2), 8);
    SetEthTimeOut(150);
}

// A limit that names a parameter the model lacks is not checked: only the other limit decides.
TEST_F(MachineAnswers, FedLimitNamingAMissingParameterIsNotChecked)
{
    FedModel model(QStringLiteral("FED7"));
    if (model.data->GetGroup(4)->count == 0) {
        model.Param(4, 400, QStringLiteral("P04.01"), QStringLiteral("P98.00")); // no P98.00 in the model
        model.Param(4, 401, QStringLiteral("0"), QStringLiteral("100"));
    }
    // The reads of the limits are never answered by the link: only the answers fed here count.
    SetEthTimeOut(60000);
    FedDrive d(QStringLiteral("FED7"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    tagLimitValue r = d.Check(4, 0, "20");
    ASSERT_TRUE(r.valid && r.limitIsParam);
    m.CheckDependentLimits(r);
    d.Answer(3, 401, {10}); // the lower limit: 10
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (4 << 24) | (0 << 16) | COMM_EVT_LIMIT_ERROR), 0)
        << "the missing upper limit was taken as 0";
    EXPECT_EQ(sink.RunUiWork(), 1);
    EXPECT_EQ(m.GetValue(4, 0), 20);
    // Below the limit that exists it is still refused.
    m.CheckDependentLimits(d.Check(4, 0, "5", "20"));
    d.Answer(3, 401, {10});
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (4 << 24) | (0 << 16) | COMM_EVT_LIMIT_ERROR), 1);
    EXPECT_NE(m.GetValue(4, 0), 5);
    SetEthTimeOut(150);
}

// A task the library refused after it had taken it is reported as refused, like one refused at
// once; a refused watch says nothing about the link, and a refused limit read ends its check.
TEST_F(MachineAnswers, FedRefusalsOfTheLibraryReachTheRefusalReport)
{
    FedModel model(QStringLiteral("FED8"));
    FedDrive d(QStringLiteral("FED8"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    ASSERT_EQ(m.GetConnState(), MACHINE_STATE_CONNECTED);
    d.Answer(3, 400, {}, TASK_RESULT_REFUSED);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (400 << 16) | COMM_EVT_TASK_REFUSED), 1);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (400 << 16) | TASK_RESULT_REFUSED), 0);
    d.Link(TASK_RESULT_REFUSED);
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_CONNECTED);
    EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, (0x3200 << 16) | COMM_EVT_TASK_REFUSED), 1);
}

TEST_F(MachineAnswers, StateRecordsEverySaveTimeOnlyWhileConnectedAndAcrossMidnight)
{
    CCommuManualClock clock(10000);
    SetMachineClock(&clock);
    SetSaveTime(2);
    FedModel model(QStringLiteral("FED4"));
    FedDrive d(QStringLiteral("FED4"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    auto states = [&] {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        return m.GetConverterFile()->GetStateCount();
    };
    // Not before two status answers of the first items.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(states(), 0);
    d.Answer(3, 400, {1, 2, 3, 4, 5, 6});
    d.Answer(3, 400, {1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(Eventually([&] { return states() == 1; }));
    {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        const tagValueInfo* r = m.GetConverterFile()->GetState(0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->nValCount, 3);
        EXPECT_EQ(r->nValue[0], 10000);
        EXPECT_EQ(r->nValue[1], 0x00010002);
        EXPECT_EQ(r->nValue[2], 0x00030000);
    }
    // The message follows the record.
    EXPECT_TRUE(Eventually([&] { return sink.Of(WM_MACHINE_STATE_SAVED).size() >= 1u; }));
    clock.Advance(1999);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(states(), 1);
    clock.Advance(1);
    ASSERT_TRUE(Eventually([&] { return states() == 2; }));
    // Midnight: the first pass after the clock wrapped records.
    clock.Set(COMMU_MS_PER_DAY - 500);
    ASSERT_TRUE(Eventually([&] { return states() == 3; }));
    clock.Set(100);
    ASSERT_TRUE(Eventually([&] { return states() == 4; }));
    // Disconnected: nothing.
    d.Link(TASK_RESULT_TIMEOUT);
    clock.Advance(10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(states(), 4);
    SetSaveTime(30);
}

TEST_F(MachineAnswers, AConnectedDriveLeftAloneKeepsItsThreadsAsleepYetEndsALimitCheckThatRunsOut)
{
    FedModel model(QStringLiteral("FED9"));
    FedDrive d(QStringLiteral("FED9"), sink, tasks);
    CMachine& m = d.machine;
    d.Link(0);
    d.Answer(3, 400, {1, 2, 3, 4, 5, 6});
    d.Answer(3, 400, {1, 2, 3, 4, 5, 6});
    auto states = [&] {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        return m.GetConverterFile()->GetStateCount();
    };
    ASSERT_TRUE(Eventually([&] { return states() == 1; }));
    // The next record is 30 s away and the link is up: neither thread has anything to do. (A
    // busy machine makes them wake less, never more.)
    const std::uint64_t passes = MachineThreadPasses();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(MachineThreadPasses() - passes, 2u);
    EXPECT_EQ(states(), 1);

    // A check whose read the library never answers (its task is dropped well within the read's
    // time-out) still ends when it runs out, while the drive stays connected.
    SetEthTimeOut(2000);
    tagLimitValue r = d.Check(3, 0, "12");
    ASSERT_TRUE(r.valid && r.limitIsParam);
    m.CheckDependentLimits(r);
    m.GetCommuManage()->UserRemoveUserTasks(&m);
    EXPECT_EQ(m.GetPendingLimitCount(), 1);
    EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_NOTICE, MACHINE_NOTICE_LIMIT_CHECK_DROPPED, 20000));
    EXPECT_EQ(m.GetPendingLimitCount(), 0);
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_CONNECTED);
    SetEthTimeOut(150);
}

TEST_F(MachineAnswers, ASaveTimeOfZeroStillRecordsOnceASecond)
{
    CCommuManualClock clock(5000);
    SetMachineClock(&clock);
    SetSaveTime(0);
    FedModel model(QStringLiteral("FED5"));
    FedDrive d(QStringLiteral("FED5"), sink, tasks);
    d.Link(0);
    d.Answer(3, 400, {1, 2, 3});
    d.Answer(3, 400, {1, 2, 3});
    auto states = [&] {
        std::lock_guard<std::recursive_mutex> g(d.machine.Lock());
        return d.machine.GetConverterFile()->GetStateCount();
    };
    ASSERT_TRUE(Eventually([&] { return states() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(states(), 1);
    clock.Advance(1000);
    ASSERT_TRUE(Eventually([&] { return states() == 2; }));
    SetSaveTime(30);
}
