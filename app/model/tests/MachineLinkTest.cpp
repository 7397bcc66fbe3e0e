// The drive object against simulated drives of the shipped models on Modbus RTU (a
// pseudo-terminal), Modbus-TCP and UDP: what connecting queues, resuming and re-opening a
// channel, disconnecting, writes in order, and answers arriving while the user interface reads.
#include "MachineTestSupport.h"

#include "CrtText.h"

#include <CommuSerial.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

using namespace machinetest;

// Reads the queued tasks of a channel manager.
class CCommuManageTestAccess {
public:
    static std::vector<tagTaskItem> All(CCommuManage& m)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        m.DrainInbox();
        std::vector<tagTaskItem> out;
        for (auto& list : m.m_lists)
            for (auto& q : list)
                out.push_back(q.item);
        return out;
    }
};

namespace {

constexpr int kComTimeOut = 400, kComRetry = 2, kEthTimeOut = 300, kEthRetry = 3;

struct Combo {
    const char* model;
    const char* version;
    int link; // COMM_TYPE_*
};

std::string Name(const Combo& c)
{
    const char* link = c.link == COMM_TYPE_SERIAL ? "Rtu" : c.link == COMM_TYPE_MODBUS_TCP ? "ModbusTcp" : "Udp";
    return std::string(c.model) + link;
}

// One simulated drive and one drive object linked to it.
class Linked {
public:
    Linked(const Combo& c, int com = 5, const char* ip = "127.0.0.2")
        : combo(c), sim({{c.model, c.version, ip, com}}), folder(Record(c.model, c.version, c.link)),
          machine(QString::fromLatin1(c.model), QString::fromLatin1(c.version))
    {
        machine.SetConverterFile(folder.File());
        machine.SetAddress(c.link == COMM_TYPE_ETHERNET_UDP ? Ip(ip) : 1);
        this->com = com;
        this->ip = Ip(ip);
    }
    bool Connect()
    {
        switch (combo.link) {
        case COMM_TYPE_SERIAL: {
            tagSerialInfo s;
            s.nPort = com;
            s.nBaud = 19200;
            return machine.ConnectSerial(s);
        }
        case COMM_TYPE_MODBUS_TCP: return machine.ConnectModbusTcp(ip, sim.TcpPort(0), 1);
        default: return machine.ConnectUdp(sim.UdpPort(0), static_cast<u16>(sim.UdpPort(0) + 1));
        }
    }
    int Reg(int group, int index) const { return machine.IndexToAddress(group, index); }

    Combo combo;
    Simulation sim;
    DriveFolder folder;
    CMachine machine;
    int com = 0;
    u32 ip = 0;
};

bool IsRead(const tagTaskItem& t) { return t.byFunCode == 3; }

} // namespace

class MachineLink : public ::testing::TestWithParam<Combo> {
protected:
    void SetUp() override { LoadShippedModels(); }
    SettingsFile settings{{{"COM-TIME_OUT", std::to_string(kComTimeOut)},
                           {"COM-RETRY", std::to_string(kComRetry)},
                           {"ETH-TIME_OUT", std::to_string(kEthTimeOut)},
                           {"ETH-RETRY", std::to_string(kEthRetry)},
                           {"FUNCODE-TIME", "0"},
                           {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
    TaskRecorder tasks;
};

INSTANTIATE_TEST_SUITE_P(
    , MachineLink,
    ::testing::Values(Combo{"KV300", "1.00", COMM_TYPE_SERIAL}, Combo{"KV300", "1.00", COMM_TYPE_MODBUS_TCP},
                      Combo{"KV300", "1.00", COMM_TYPE_ETHERNET_UDP}, Combo{"VQ7400", "2.00", COMM_TYPE_SERIAL},
                      Combo{"VQ7400", "2.00", COMM_TYPE_MODBUS_TCP}, Combo{"VQ7400", "2.00", COMM_TYPE_ETHERNET_UDP},
                      Combo{"uMPX", "1.00", COMM_TYPE_SERIAL}, Combo{"uMPX", "1.00", COMM_TYPE_MODBUS_TCP},
                      Combo{"uMPX", "1.00", COMM_TYPE_ETHERNET_UDP}),
    [](const auto& info) { return Name(info.param); });

TEST_P(MachineLink, ConnectQueuesTheWatchdogRunsStatusBlocksExtrasAndTheModelCodeRead)
{
    Linked d(GetParam());
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    CMachine& m = d.machine;
    const bool udp = GetParam().link == COMM_TYPE_ETHERNET_UDP;
    const int maxRun = udp ? 100 : 16;
    const int retry = udp ? kEthRetry : kComRetry;
    const int timeOut = udp ? kEthTimeOut : kComTimeOut;
    const ModelKind kind = m.GetModelKind();
    const auto queued = tasks.Tasks();
    ASSERT_FALSE(queued.empty());
    for (const auto& q : queued) {
        EXPECT_TRUE(q.accepted) << "refused: id " << std::hex << q.task.nID;
        EXPECT_EQ(q.task.dwAddress, udp ? d.ip : 1u);
        EXPECT_EQ(q.task.pUser, &m);
    }

    // The link watchdog comes first: a heartbeat read, or the UDP keep-alive write.
    const tagTaskItem& first = queued.front().task;
    EXPECT_EQ(first.nType, TASK_TYPE_PERIODIC);
    EXPECT_EQ(first.byRetry, 3);
    if (udp) {
        const int reg = kind == ModelKind::VQ7400 ? 0x3202 : 0x3200;
        EXPECT_EQ(first.nID, 0x02010000 + reg);
        EXPECT_EQ(first.byFunCode, 6);
        EXPECT_EQ(first.nRegister, reg);
        EXPECT_EQ(first.wData[0], 1);
        EXPECT_EQ(first.nPeriod, 120000);
        EXPECT_EQ(first.wTimeOut, 200);
    } else {
        EXPECT_EQ(first.nID, 0x02010000);
        EXPECT_EQ(first.byFunCode, 3);
        EXPECT_EQ(first.nRegister, 0);
        EXPECT_EQ(first.nPeriod, 180000);
        EXPECT_EQ(first.wTimeOut, 300);
    }

    // Status blocks: the whole table in blocks of one refresh digit, each at its class's period.
    const tagStatusTable& table = *m.GetFunCodeData()->statusTable;
    std::vector<int> covered(table.count, 0);
    int blocks = 0;
    for (const auto& q : queued) {
        const tagTaskItem& t = q.task;
        if (t.nID < 1000 || t.nID >= 2000)
            continue;
        ++blocks;
        EXPECT_EQ(t.nType, TASK_TYPE_CYCLIC);
        EXPECT_EQ(t.byRetry, retry);
        EXPECT_EQ(t.wTimeOut, timeOut);
        int firstItem = -1;
        for (int p = 0; p < table.count; ++p)
            if (m.GetStatusAddress(p) == t.nRegister)
                firstItem = p;
        ASSERT_GE(firstItem, 0);
        const tagStatusItem& it = table.items[firstItem];
        const int cls = udp ? (it.refreshRate / 10) % 10 : it.refreshRate % 10;
        EXPECT_EQ(t.nPeriod, REFRESH_INTERVAL_TABLE[cls]);
        const int digit = udp ? (it.taskBlock / 10) % 10 : it.taskBlock % 10;
        for (int p = firstItem; p < firstItem + t.nCount; ++p) {
            ++covered[p];
            const int d2 = udp ? (table.items[p].taskBlock / 10) % 10 : table.items[p].taskBlock % 10;
            EXPECT_EQ(d2, digit) << "item " << p << " in a block of another digit";
        }
        // Identity: 1100 + the item that opened the next block, or 1000 + the last item.
        const int end = firstItem + t.nCount;
        EXPECT_EQ(t.nID, end < table.count ? 1100 + end : 1000 + end - 1);
    }
    EXPECT_GT(blocks, 1);
    for (int p = 0; p < table.count; ++p)
        EXPECT_EQ(covered[p], 1) << "status item " << p;

    // The fault-word block.
    const int faultCount = kind == ModelKind::VQ7400 ? 6 : kind == ModelKind::UMPX ? 4 : 1;
    auto faultTask =
        std::find_if(queued.begin(), queued.end(), [&](const auto& q) { return q.task.nID == 2000 + table.count; });
    ASSERT_NE(faultTask, queued.end());
    EXPECT_EQ(faultTask->task.nRegister, m.GetFaultAddress());
    EXPECT_EQ(faultTask->task.nCount, faultCount);
    EXPECT_EQ(faultTask->task.nPeriod, 1000);

    // Every cyclic read fits one request and reads consecutive registers of existing data.
    std::set<std::pair<int, int>> cyclic;
    for (const auto& q : queued) {
        const tagTaskItem& t = q.task;
        if (!IsRead(t))
            continue;
        EXPECT_LE(t.nCount, maxRun);
        if (t.nType == TASK_TYPE_CYCLIC && (static_cast<unsigned>(t.nID) >> 24) == 3) {
            EXPECT_EQ(t.nID, TaskIdBlock(3, t.nCount, t.nRegister));
            EXPECT_EQ(t.nPeriod, 1000);
            cyclic.insert({t.nRegister, t.nCount});
        }
    }
    // The model's own blocks.
    auto covers = [&](int first, int count) {
        int next = first;
        for (const auto& [reg, n] : cyclic)
            if (reg == next)
                next += n;
        return next >= first + count;
    };
    if (kind == ModelKind::VQ7400) {
        EXPECT_TRUE(covers(4105, 202));
        for (auto [reg, n] : {std::pair{4330, 4}, {1, 1}, {710, 1}, {4334, 2}})
            EXPECT_TRUE(cyclic.count({reg, n})) << reg;
    } else if (kind == ModelKind::UMPX) {
        for (int w : {0x3020, 0x304A, 0x3090, 0x30D6, 0x5000}) {
            EXPECT_TRUE(covers(w, 36)) << w;
            EXPECT_EQ(cyclic.count({w, 36}), udp ? 1u : 0u) << w;
        }
        EXPECT_TRUE(cyclic.count({0, 1}));
        EXPECT_TRUE(cyclic.count({0x301A, 1}));
    } else {
        EXPECT_TRUE(cyclic.empty());
    }

    // The model code is read once, last.
    const tagTaskItem& last = queued.back().task;
    EXPECT_EQ(last.nType, TASK_TYPE_ONCE);
    EXPECT_EQ(last.nRegister, m.GetTypeCodeAddress());
    EXPECT_EQ(last.nCount, 1);

    // The simulated drive answers: the drive waits, then is connected, and its model code fits.
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    // Waiting until the first answer, unless an answer came back before the status blocks were
    // queued; never back to waiting once connected.
    std::vector<std::int64_t> states;
    for (const Message& msg : sink.Of(WM_MACHINE_CONN_STATE))
        states.push_back(msg.lParam);
    if (states.front() == MACHINE_STATE_WAITING)
        states.erase(states.begin());
    EXPECT_EQ(states, std::vector<std::int64_t>{MACHINE_STATE_CONNECTED});
    EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, COMM_EVT_CONNECTED));
    EXPECT_TRUE(Eventually([&] { return m.GetTypeCheckState() == TYPE_CHECK_ACCEPTED; }));
    EXPECT_TRUE(d.sim.WaitForRequest(0, [&](const auto& r) { return !r.write && r.start == m.GetTypeCodeAddress(); }));
    EXPECT_TRUE(sink.WaitFor([](const auto& all) {
        return std::count_if(all.begin(), all.end(),
                             [](const Message& x) { return x.msg == WM_MACHINE_STATUS_VALUE; }) >= 2;
    }));
    for (const Message& msg : sink.Messages())
        EXPECT_NE(msg.lParam & 0xFFFF, COMM_EVT_TASK_REFUSED) << "a task was refused";
}

TEST_P(MachineLink, TwoWritesToOneRegisterBothReachTheDriveInOrder)
{
    Linked d(GetParam());
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;

    // A writable decimal parameter with numeric limits.
    const CFunCodeData* data = m.GetFunCodeData();
    int group = -1, index = -1;
    for (int g = 0; g < 100 && group < 0; ++g) {
        const CFunCodeGroup* grp = data->GetGroup(g);
        for (int i = 0; grp && i < grp->count; ++i) {
            const tagFunCodeParam* p = grp->GetParam(i);
            if (p->writeLevel == 0 && p->showLevel == 1 && !p->minVal.startsWith(QLatin1Char('P')) &&
                !p->maxVal.startsWith(QLatin1Char('P')) && WToF(p->maxVal) > WToF(p->minVal) && WToF(p->minVal) >= 0) {
                group = g;
                index = i;
                break;
            }
        }
    }
    ASSERT_GE(group, 0);
    const tagFunCodeParam* p = data->GetParam(group, index);
    const u16 low = static_cast<u16>(std::lround(WToF(p->minVal) * std::abs(p->scale)));
    const u16 high = static_cast<u16>(std::lround(WToF(p->maxVal) * std::abs(p->scale)));
    const int reg = m.IndexToAddress(group, index);
    const int control = m.GetModelRow()->controlAddr;
    d.sim.TakeSeen(0);

    // Run then stop on the control word; two quick edits of one parameter.
    ASSERT_TRUE(m.WriteControlWord(1));
    ASSERT_TRUE(m.WriteControlWord(5));
    m.SetValue(group, index, high);
    ASSERT_TRUE(m.WriteValue(reg, high));
    m.SetValue(group, index, low);
    ASSERT_TRUE(m.WriteValue(reg, low));

    std::vector<u16> controlWrites, paramWrites;
    ASSERT_TRUE(Eventually([&] {
        for (const auto& r : d.sim.TakeSeen(0)) {
            if (!r.write || r.values.empty())
                continue;
            if (r.start == control)
                controlWrites.push_back(r.values[0]);
            if (r.start == reg)
                paramWrites.push_back(r.values[0]);
        }
        return controlWrites.size() >= 2 && paramWrites.size() >= 2;
    }));
    EXPECT_EQ(controlWrites, (std::vector<u16>{1, 5}));
    EXPECT_EQ(paramWrites, (std::vector<u16>{high, low}));
    // Both writes were accepted: the drive reads the parameter back and keeps the last value.
    EXPECT_TRUE(
        Eventually([&] { return m.GetValue(group, index) == low && d.sim.DriveAt(0).ParamRaw(group, index) == low; }));
}

TEST_P(MachineLink, AnswersArriveWhileTheUserInterfaceReads)
{
    Linked d(GetParam());
    ASSERT_TRUE(d.sim.Ok());
    bool quit = false;
    d.sim.Sim().Execute("run 1", &quit);
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;
    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread reader([&] {
        while (!stop) {
            for (int g = 0; g < 5; ++g)
                for (int i = 0; i < 10; ++i)
                    (void)m.ValueText(g, i);
            for (int s = 0; s < 10; ++s)
                (void)m.FormatStatusValue(s);
            (void)m.RunStateText();
            (void)m.GetEventText();
            ++passes;
        }
    });
    // The user interface refreshes groups while the cyclic reads answer.
    for (int k = 0; k < 20; ++k) {
        m.ReadGroup(k % 3, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(sink.WaitFor([](const auto& all) {
        return std::count_if(all.begin(), all.end(),
                             [](const Message& x) { return x.msg == WM_MACHINE_VALUE_CHANGED; }) >= 3;
    }));
    stop = true;
    reader.join();
    EXPECT_GT(passes.load(), 0);
    m.Stop();
}

// --- A lost link --------------------------------------------------------------------------
// The simulated drive goes silent (muted: its socket, port and pseudo-terminal stay open) or
// stops (its links close, as when its program ends). The drive object must go offline on its own
// within a few seconds, say so, refuse what is asked for meanwhile, come back through the prober,
// and nothing asked for during the outage may reach the drive afterwards.

class MachineLinkLoss : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { LoadShippedModels(); }
    SettingsFile settings{{{"COM-TIME_OUT", "500"},
                           {"COM-RETRY", "2"},
                           {"ETH-TIME_OUT", "500"},
                           {"ETH-RETRY", "2"},
                           {"FUNCODE-TIME", "0"},
                           {"RETRY-CONNECT", "TRUE"},
                           {"RETRY-TIME", "300000"}}};
    RecordingSink sink;
    TaskRecorder tasks;

    Combo Kv300() const { return {"KV300", "1.00", GetParam()}; }
    bool WaitForState(const CMachine& m, int state, int ms = 20000)
    {
        return Eventually([&] { return m.GetConnState() == state; }, ms);
    }
    // Every write of the control word or of the parameter that reached the simulated drive.
    static std::vector<drivesim::SimDrive::Request> WritesTo(Simulation& sim, int control, int reg)
    {
        std::vector<drivesim::SimDrive::Request> out;
        for (const auto& r : sim.TakeSeen(0))
            if (r.write && (r.start == control || r.start == reg))
                out.push_back(r);
        return out;
    }
    void ExpectOfflineSaid()
    {
        EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_DISCONNECTED));
        EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, COMM_EVT_DISCONNECTED))
            << "the event pane hears of the lost link";
    }
    // Connects the drive with its serial port named here, so that a restarted drive's new
    // pseudo-terminal can take its place; true once it is connected.
    bool ConnectNamed(Linked& d, int com)
    {
        if (!d.sim.Ok())
            return false;
        CCommuSerial::SetComDevicePath(com, d.sim.Sim().RtuPath(0));
        return d.Connect() && WaitForState(d.machine, MACHINE_STATE_CONNECTED);
    }
    // While offline a run command and a parameter write are refused at once.
    void ExpectRefusedWhileOffline(CMachine& m, int reg)
    {
        EXPECT_FALSE(m.WriteValue(reg, static_cast<u16>(m.GetValue(0, 7) + 100)));
        EXPECT_FALSE(m.WriteControlWord(1));
    }
};

INSTANTIATE_TEST_SUITE_P(, MachineLinkLoss,
                         ::testing::Values(COMM_TYPE_SERIAL, COMM_TYPE_MODBUS_TCP, COMM_TYPE_ETHERNET_UDP),
                         [](const auto& info) {
                             return Name({"KV300", "1.00", info.param});
                         });

TEST_P(MachineLinkLoss, ASilentDriveGoesOfflineAndWhatWasAskedMeanwhileNeverReachesIt)
{
    Linked d(Kv300());
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    CMachine& m = d.machine;
    ASSERT_TRUE(WaitForState(m, MACHINE_STATE_CONNECTED));
    const int control = m.GetModelRow()->controlAddr;
    const int reg = d.Reg(0, 7);
    sink.Clear();
    d.sim.TakeSeen(0);

    bool quit = false;
    d.sim.Sim().Execute("mute 1", &quit);
    // Asked for before the drive knows: queued, but it must fail rather than wait for the drive.
    ASSERT_TRUE(m.WriteControlWord(1));
    ASSERT_TRUE(WaitForState(m, MACHINE_STATE_DISCONNECTED));
    ExpectOfflineSaid();
    EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, (static_cast<std::int64_t>(control) << 16) | 100))
        << "the run command that could not be sent is said";
    ExpectRefusedWhileOffline(m, reg);

    d.sim.Sim().Execute("mute 1 off", &quit);
    ASSERT_TRUE(WaitForState(m, MACHINE_STATE_CONNECTED));
    EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, COMM_EVT_CONNECTED));
    // The drive is read again...
    ASSERT_TRUE(d.sim.WaitForRequest(0, [&](const auto& r) { return !r.write && r.start == m.GetStatusAddress(0); }));
    // ...and nothing asked for during the outage came with it.
    EXPECT_TRUE(WritesTo(d.sim, control, reg).empty());
    EXPECT_EQ(d.sim.DriveAt(0).State(), drivesim::SimDrive::RunState::Stopped);
    m.Stop();
}

TEST_P(MachineLinkLoss, AStoppedDriveGoesOfflineAndComesBackWhereItWasWithoutLateWrites)
{
    const Combo c = Kv300();
    const int com = 7;
    Linked d(c, com);
    ASSERT_TRUE(ConnectNamed(d, com));
    CMachine& m = d.machine;
    const int control = m.GetModelRow()->controlAddr;
    const int reg = d.Reg(0, 7);
    const u16 udpPort = d.sim.UdpPort(0), tcpPort = d.sim.TcpPort(0);
    sink.Clear();

    d.sim.Sim().Stop();
    ASSERT_TRUE(WaitForState(m, MACHINE_STATE_DISCONNECTED));
    ExpectOfflineSaid();
    ExpectRefusedWhileOffline(m, reg);

    Simulation back({{c.model, c.version, "127.0.0.2", 0}}, {}, udpPort, tcpPort);
    ASSERT_TRUE(back.Ok());
    CCommuSerial::SetComDevicePath(com, back.Sim().RtuPath(0));
    ASSERT_TRUE(WaitForState(m, MACHINE_STATE_CONNECTED));
    ASSERT_TRUE(back.WaitForRequest(0, [&](const auto& r) { return !r.write && r.start == m.GetStatusAddress(0); }));
    EXPECT_TRUE(WritesTo(back, control, reg).empty());
    EXPECT_EQ(back.DriveAt(0).State(), drivesim::SimDrive::RunState::Stopped);
    m.Stop();
    CCommuSerial::SetComDevicePath(com, "");
}

// Reads that fail are reported while the drive is not offline: the model-code
// read of a drive that cannot be reached (a refused connect, nothing at the address; a serial
// port that is gone fails to open), and the reads of a drive that fell silent or stopped (a closed
// TCP peer, a pseudo-terminal that went away). Once the drive is offline its failed reads say
// nothing more.
TEST_P(MachineLinkLoss, FailedReadsAreReportedUntilTheDriveIsOffline)
{
    // One send per run: a read that fails ends its run before the link watch finds the drive gone.
    ASSERT_TRUE(SetComRetry(1));
    ASSERT_TRUE(SetEthRetry(1));
    const Combo c = Kv300();
    const int com = 8;
    auto failedRead = [](const Message& msg, const std::set<int>& reads) {
        return msg.msg == WM_MACHINE_COMM_ERROR && (msg.lParam & 0xFFFF) == TASK_RESULT_TIMEOUT &&
               reads.count(static_cast<int>(msg.lParam >> 16)) != 0;
    };
    auto readsOf = [&](const CMachine& m) {
        std::set<int> reads;
        for (const auto& t : tasks.Tasks())
            if (t.machine == &m && t.task.byFunCode == 3)
                reads.insert(t.task.nRegister);
        return reads;
    };

    // Nothing there to answer.
    {
        Linked nobody(c, com);
        ASSERT_TRUE(nobody.sim.Ok());
        // UDP: ports of our own where no drive listens.
        const UdpPortReservation unused(2);
        const u16 port = c.link == COMM_TYPE_MODBUS_TCP ? 1 : unused.First();
        nobody.sim.Sim().Stop(); // the serial port goes away with the pseudo-terminal
        CCommuSerial::SetComDevicePath(com, "/nonexistent/kivora-port");
        CMachine& m = nobody.machine;
        bool opened = false;
        if (c.link == COMM_TYPE_SERIAL) {
            tagSerialInfo s;
            s.nPort = com;
            s.nBaud = 19200;
            opened = m.ConnectSerial(s);
        } else if (c.link == COMM_TYPE_MODBUS_TCP) {
            opened = m.ConnectModbusTcp(nobody.ip, port, 1);
        } else {
            opened = m.ConnectUdp(port, static_cast<u16>(port + 1));
        }
        if (opened) {
            // A refused connect or a port that errs fails each send at once, so the read ends
            // before the drive's link watch; on UDP the keep-alive's shorter sends find no drive
            // first, and the read that ends later is not said.
            const int typeCode = (m.GetTypeCodeAddress() << 16) | TASK_RESULT_TIMEOUT;
            if (c.link != COMM_TYPE_ETHERNET_UDP) {
                EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, typeCode)) << "the failed model-code read";
            }
            ASSERT_TRUE(WaitForState(m, MACHINE_STATE_DISCONNECTED));
            EXPECT_LE(CountOf(sink, WM_MACHINE_COMM_ERROR, typeCode), 1);
        } else {
            EXPECT_TRUE(sink.WaitForMessage(WM_MACHINE_COMM_ERROR, COMM_EVT_OPEN_FAILED));
            EXPECT_EQ(m.GetConnState(), MACHINE_STATE_DISCONNECTED);
        }
        EXPECT_EQ(CountOf(sink, WM_MACHINE_COMM_ERROR, COMM_EVT_DISCONNECTED), 0) << "it was never connected";
        m.Stop();
        CCommuSerial::SetComDevicePath(com, "");
    }

    sink.Clear();
    tasks.Clear();
    Linked d(c, com);
    ASSERT_TRUE(ConnectNamed(d, com));
    CMachine& m = d.machine;
    const std::set<int> reads = readsOf(m);
    ASSERT_FALSE(reads.empty());
    const u16 udpPort = d.sim.UdpPort(0), tcpPort = d.sim.TcpPort(0);
    std::unique_ptr<Simulation> back;
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "silent");
        sink.Clear();
        bool quit = false;
        if (stopped)
            d.sim.Sim().Stop();
        else
            d.sim.Sim().Execute("mute 1", &quit);
        ASSERT_TRUE(WaitForState(m, MACHINE_STATE_DISCONNECTED));
        ExpectOfflineSaid();
        if (stopped) {
            back = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{c.model, c.version, "127.0.0.2", 0}},
                                                std::vector<std::pair<std::string, std::string>>{}, udpPort, tcpPort);
            ASSERT_TRUE(back->Ok());
            CCommuSerial::SetComDevicePath(com, back->Sim().RtuPath(0));
        } else {
            d.sim.Sim().Execute("mute 1 off", &quit);
        }
        ASSERT_TRUE(WaitForState(m, MACHINE_STATE_CONNECTED));
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
        // In the order said: reads that failed before the drive was offline, then nothing until it is
        // back.
        const std::vector<Message> said = sink.Messages();
        auto offline = std::find_if(said.begin(), said.end(), [](const Message& msg) {
            return msg.msg == WM_MACHINE_CONN_STATE && msg.lParam == MACHINE_STATE_DISCONNECTED;
        });
        auto online = std::find_if(offline, said.end(), [](const Message& msg) {
            return msg.msg == WM_MACHINE_CONN_STATE && msg.lParam == MACHINE_STATE_CONNECTED;
        });
        ASSERT_NE(offline, said.end());
        EXPECT_EQ(std::count_if(offline, online, [&](const Message& msg) { return failedRead(msg, reads); }), 0)
            << "a read said while the drive was offline";
        // A silent drive fails its reads before its watch gives it up. A stopped one may be given up
        // first, when its link reports the loss before a read fails; a read failing after that is
        // not said, as for any drive already offline.
        if (!stopped) {
            EXPECT_NE(std::find_if(said.begin(), offline, [&](const Message& msg) { return failedRead(msg, reads); }),
                      offline)
                << "no failed read was said before the drive went offline";
        }
    }
    m.Stop();
    CCommuSerial::SetComDevicePath(com, "");
}

namespace {

Combo Udp(const char* model, const char* version) { return {model, version, COMM_TYPE_ETHERNET_UDP}; }

} // namespace

class MachineChannel : public ::testing::Test {
protected:
    void SetUp() override { LoadShippedModels(); }
    SettingsFile settings{{{"COM-TIME_OUT", "400"}, {"ETH-TIME_OUT", "300"}, {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
    TaskRecorder tasks;
};

TEST_F(MachineChannel, SameSettingsResumeTheChannelOtherSettingsOpenAnother)
{
    // Serial: the same line settings resume the held channel; other settings give it back.
    Linked rtu({"KV300", "1.00", COMM_TYPE_SERIAL}, 6);
    ASSERT_TRUE(rtu.sim.Ok());
    ASSERT_TRUE(rtu.Connect());
    CCommuManage* held = rtu.machine.GetCommuManage();
    ASSERT_NE(held, nullptr);
    tasks.Clear();
    ASSERT_TRUE(rtu.Connect());
    EXPECT_EQ(rtu.machine.GetCommuManage(), held);
    EXPECT_TRUE(tasks.Tasks().empty()) << "a resumed channel keeps its tasks";
    const auto mods = tasks.Modifications();
    ASSERT_EQ(mods.size(), 1u);
    EXPECT_EQ(mods[0].action.nAction, ACTION_ADDRESS);
    EXPECT_EQ(mods[0].value, TASK_STATE_READY);
    tagSerialInfo other;
    other.nPort = 6;
    other.nBaud = 9600;
    ASSERT_TRUE(rtu.machine.ConnectSerial(other));
    EXPECT_NE(rtu.machine.GetCommuManage(), nullptr);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_SERIAL), 1);

    // Modbus-TCP: a drive whose address changed must reach the new address, not the old one.
    Linked a({"KV300", "1.00", COMM_TYPE_MODBUS_TCP}, 0, "127.0.0.3");
    Simulation b({{"KV300", "1.00", "127.0.0.4", 0}});
    ASSERT_TRUE(a.sim.Ok() && b.Ok());
    ASSERT_TRUE(a.machine.ConnectModbusTcp(Ip("127.0.0.3"), a.sim.TcpPort(0), 1));
    CCommuManage* first = a.machine.GetCommuManage();
    ASSERT_TRUE(a.machine.ConnectModbusTcp(Ip("127.0.0.3"), a.sim.TcpPort(0), 1));
    EXPECT_EQ(a.machine.GetCommuManage(), first);
    b.TakeSeen(0);
    ASSERT_TRUE(a.machine.ConnectModbusTcp(Ip("127.0.0.4"), b.TcpPort(0), 1));
    EXPECT_TRUE(b.WaitForRequest(0, [&](const auto& r) { return r.start == a.machine.GetTypeCodeAddress(); }))
        << "the drive at the new address was never asked";
    rtu.machine.Stop();
    a.machine.Stop();
}

TEST_F(MachineChannel, DisconnectLeavesNothingOfTheDriveQueuedOnASharedChannel)
{
    Simulation sim({{"KV300", "1.00", "127.0.0.5", 0}, {"KV300", "1.00", "127.0.0.6", 0}});
    ASSERT_TRUE(sim.Ok());
    // Two drives on one UDP channel (one pair of ports): the simulator picked its ports for the
    // first drive; the second answers on its own address at another port, so both drives use the
    // first drive's port for their channel and only the first answers.
    DriveFolder fa(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "a"));
    DriveFolder fb(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "b"));
    CMachine a(QStringLiteral("KV300"), QStringLiteral("1.00"));
    CMachine b(QStringLiteral("KV300"), QStringLiteral("1.00"));
    a.SetConverterFile(fa.File());
    b.SetConverterFile(fb.File());
    a.SetAddress(Ip("127.0.0.5"));
    b.SetAddress(Ip("127.0.0.6"));
    const u16 port = sim.UdpPort(0);
    ASSERT_TRUE(a.ConnectUdp(port, port + 1));
    ASSERT_TRUE(b.ConnectUdp(port, port + 1));
    CCommuManage* shared = a.GetCommuManage();
    ASSERT_EQ(b.GetCommuManage(), shared);
    auto queuedFor = [&](const CMachine& m) {
        int n = 0;
        for (int list = 0; list < TASK_LIST_COUNT; ++list)
            n += shared->UserGetTaskNum(list, static_cast<int>(m.GetAddress()));
        return n;
    };
    ASSERT_GT(queuedFor(a), 0);
    ASSERT_GT(queuedFor(b), 0);
    a.Disconnect();
    EXPECT_EQ(a.GetCommuManage(), nullptr);
    EXPECT_EQ(a.GetConnState(), MACHINE_STATE_DISCONNECTED);
    EXPECT_TRUE(Eventually([&] { return queuedFor(a) == 0; }));
    EXPECT_GT(queuedFor(b), 0);
    EXPECT_EQ(g_CommuAction.GetMachine(&a), nullptr);
    b.Stop();
    a.Stop();
}

namespace {

// A model of the test's own on a UDP link to an address where nothing answers: what the drive
// queues is all there is to see.
class QuietModel {
public:
    explicit QuietModel(const QString& name) : m_name(name)
    {
        CMachineConfigList* list = GetMachineConfigList();
        auto row = std::make_unique<tagMachineListItem>();
        row->machineName = name;
        row->ethAddr = 900;
        row->comAddr = 901;
        row->controlAddr = 8192;
        row->faultType = 1;
        row->statusType = 1;
        row->factoryGroup = 99;
        row->machineCode = -1;
        list->SetRow(std::move(row), list->GetRowCount());
        data = list->GetOrCreate(name, QStringLiteral("1.00"));
        data->statusTable = std::make_shared<tagStatusTable>();
        data->alarmTable = std::make_shared<tagAlarmTable>();
        data->loaded = true;
    }
    void Status(int reg, int refresh, int block)
    {
        tagStatusItem& it = data->statusTable->items[data->statusTable->count++];
        it.comAddr = it.ethAddr = reg;
        it.refreshRate = refresh;
        it.taskBlock = static_cast<int16_t>(block);
        it.scale = 1;
    }
    void Param(int group, int reg)
    {
        CFunCodeGroup* g = data->GetGroup(group);
        g->AddParameter(reg, reg, g->count, QStringLiteral("p"), QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("100"), QStringLiteral("-"), 1, 0, 0, 1);
    }
    QString m_name;
    CFunCodeData* data;
};

struct QuietDrive {
    explicit QuietDrive(const QString& model)
        : folder(Record(model.toStdString(), "1.00", COMM_TYPE_ETHERNET_UDP)), machine(model, QStringLiteral("1.00"))
    {
        CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
        machine.SetConverterFile(folder.File());
        machine.SetAddress(Ip("127.0.0.9"));
        connected = machine.ConnectUdp(0, 0);
    }
    ~QuietDrive()
    {
        machine.Stop();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
    }
    DriveFolder folder;
    CMachine machine;
    bool connected = false;
};

} // namespace

TEST_F(MachineChannel, ARefusedTaskIsSaidOnceAConnection)
{
    QuietModel model(QStringLiteral("QUIET1"));
    model.Status(3000, 0, 1); // refresh class 0: no period, the library refuses the cyclic read
    model.Status(3001, 0, 1);
    model.Status(3002, 11, 2);
    QuietDrive d(model.m_name);
    ASSERT_TRUE(d.connected);
    auto refused = [&] {
        int n = 0;
        for (const Message& msg : sink.Of(WM_MACHINE_COMM_ERROR))
            if ((msg.lParam & 0xFFFF) == COMM_EVT_TASK_REFUSED)
                ++n;
        return n;
    };
    EXPECT_EQ(refused(), 1);
    EXPECT_EQ(sink.Of(WM_MACHINE_COMM_ERROR).back().lParam, (3000 << 16) | COMM_EVT_TASK_REFUSED);
    d.machine.RestartWatchReads();
    d.machine.StartMonitoring();
    EXPECT_EQ(refused(), 1);
    d.machine.Disconnect();
    d.machine.ConnectUdp(0, 0);
    EXPECT_EQ(refused(), 2);
}

// A status table of more than 101 rows: the last block ends at an item whose 1000 + position
// would be the identity 1100 + q of a block closed at item q. Every block is queued and read.
TEST_F(MachineChannel, EveryStatusBlockOfALongTableHasAnIdentityOfItsOwn)
{
    QuietModel model(QStringLiteral("QUIET5"));
    for (int i = 0; i < 121; ++i)
        model.Status(3000 + i, 11, i < 20 ? 10 : i < 100 ? 20 : 30); // blocks 0..19, 20..99, 100..120
    QuietDrive d(model.m_name);
    ASSERT_TRUE(d.connected);
    std::set<int> ids;
    int blocks = 0;
    for (const auto& q : tasks.Tasks()) {
        if (q.task.nType != TASK_TYPE_CYCLIC || q.task.nRegister < 3000 || q.task.nRegister > 3120)
            continue;
        ++blocks;
        EXPECT_TRUE(q.accepted) << q.task.nID;
        ids.insert(q.task.nID);
    }
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(ids.size(), 3u);
    for (const Message& msg : sink.Of(WM_MACHINE_COMM_ERROR))
        EXPECT_NE(msg.lParam & 0xFFFF, COMM_EVT_TASK_REFUSED) << "refused register " << (msg.lParam >> 16);
    int queued = 0;
    for (const tagTaskItem& t : CCommuManageTestAccess::All(*d.machine.GetCommuManage()))
        if (t.nRegister == 3000 || t.nRegister == 3020 || t.nRegister == 3100)
            ++queued;
    EXPECT_EQ(queued, 3) << "every block is read";
}

// VQ610: the power-cell values are the cyclic read of group 18, whose runs are those a marked
// parameter of the group is watched with. Unmarking the parameter keeps the group's read.
TEST_F(MachineChannel, UnmarkingAGroup18ParameterOfAVq610KeepsThePowerCellRead)
{
    QuietModel model(QStringLiteral("VQ610"));
    if (model.data->GetGroup(18)->count == 0)
        for (int i = 0; i < 5; ++i)
            model.Param(18, 500 + i);
    // A Modbus-TCP link: the drive only needs a peer that answers.
    Simulation peer({{"KV300", "1.00", "127.0.0.7", 0}});
    ASSERT_TRUE(peer.Ok());
    DriveFolder folder(Record("VQ610", "1.00", COMM_TYPE_MODBUS_TCP));
    CMachine m(QStringLiteral("VQ610"), QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    m.SetAddress(1);
    ASSERT_TRUE(m.ConnectModbusTcp(Ip("127.0.0.7"), peer.TcpPort(0), 1));
    const int id = TaskIdBlock(TASK_TYPE_CYCLIC, 5, 500);
    auto groupRead = [&] {
        for (const tagTaskItem& t : CCommuManageTestAccess::All(*m.GetCommuManage()))
            if (t.nID == id && t.nState != TASK_STATE_DELETE)
                return true;
        return false;
    };
    ASSERT_TRUE(groupRead());
    ASSERT_TRUE(Eventually([&] { return m.GetConnState() == MACHINE_STATE_CONNECTED; }));
    m.StartParameterWatch((18 << 16) | 2);
    m.StopParameterWatch((18 << 16) | 2);
    EXPECT_TRUE(groupRead()) << "the power-cell read went with the mark";
    m.Stop();
}

TEST_F(MachineChannel, OscilloscopePollsAscendingRunsAndKeepsTheRunStateBlock)
{
    QuietModel model(QStringLiteral("QUIET2"));
    for (int i = 0; i < 4; ++i)
        model.Status(100 + i, 11, 11); // items 0..3 at 100..103, one block
    model.Status(120, 11, 22);         // item 4 at 120, the next block
    QuietDrive d(model.m_name);
    ASSERT_TRUE(d.connected);
    CMachine& m = d.machine;
    tasks.Clear();
    // Given out of order, as the channels were chosen.
    m.AddOsciStatusItem(4, false);
    m.AddOsciStatusItem(2, false);
    m.AddOsciStatusItem(0, false);
    m.AddOsciStatusItem(1, false);
    m.AddOsciStatusItem(1, true); // already there: nothing happens
    EXPECT_TRUE(tasks.Tasks().empty());
    m.AddOsciStatusItem(0, false);
    m.StartOsciPolling();
    std::vector<std::pair<int, int>> runs;
    for (const auto& q : tasks.Tasks()) {
        EXPECT_EQ(q.task.nType, TASK_TYPE_CYCLIC);
        EXPECT_EQ(q.task.nPeriod, 90);
        EXPECT_EQ(q.task.byRetry, 2);
        EXPECT_EQ(static_cast<unsigned>(q.task.nID) & 0xFFFF0000u, 0x4FFF0000u);
        runs.push_back({q.task.nRegister, q.task.nCount});
    }
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{100, 3}, {120, 1}}));
    // Every cyclic task suspended, earlier polls gone, the run-state block kept at 2 s.
    const auto mods = tasks.Modifications();
    ASSERT_GE(mods.size(), 4u);
    EXPECT_EQ(mods[0].value, TASK_STATE_SUSPENDED);
    EXPECT_EQ(mods[1].action.nIDFrom, 0x4FFF0000);
    EXPECT_EQ(mods[2].action.nAction, ACTION_ADDRESS_ID);
    EXPECT_EQ(mods[2].action.nIDFrom, 1104);
    EXPECT_EQ(mods[3].action.nWhat, MODIFY_PERIOD);
    EXPECT_EQ(mods[3].value, 2000);
    tasks.Clear();
    m.StopOsciPolling();
    EXPECT_TRUE(m.GetOsciItems().empty());
    const auto after = tasks.Modifications();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().action.nWhat, MODIFY_PERIOD);
    EXPECT_EQ(after.back().value, REFRESH_INTERVAL_TABLE[1]);
}

TEST_F(MachineChannel, WatchedRunsAreReadOnceAndStayWhileAParameterOfTheRunIsMarked)
{
    QuietModel model(QStringLiteral("LRW530"));
    for (int i = 0; i < 20; ++i)
        model.Param(1, 500 + i); // runs 500..515 and 516..519 on a Modbus channel, one on UDP
    model.Param(2, 520);
    QuietDrive d(model.m_name);
    ASSERT_TRUE(d.connected);
    CMachine& m = d.machine;
    tasks.Clear();
    auto watchReads = [&] {
        std::vector<std::pair<int, int>> out;
        for (const auto& q : tasks.Tasks())
            if (q.task.nPeriod == 1500)
                out.push_back({q.task.nRegister, q.task.nCount});
        return out;
    };
    m.StartParameterWatch((1 << 16) | 3);
    m.StartParameterWatch((1 << 16) | 7); // same run: no second read
    m.StartParameterWatch((2 << 16) | 0); // the register right after the run: the next run
    EXPECT_EQ(watchReads(), (std::vector<std::pair<int, int>>{{500, 20}, {520, 1}}));

    // Unwatching one while another of its run is still marked keeps the read.
    tagValueInfo mark;
    mark.nValCount = 1;
    mark.nValue[0] = (1 << 16) | 7;
    {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        d.folder.File()->AddMark(mark);
    }
    tasks.Clear();
    m.StopParameterWatch((1 << 16) | 3);
    EXPECT_TRUE(tasks.Modifications().empty());
    {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        d.folder.File()->DelMark(0);
    }
}

TEST_F(MachineChannel, RebuiltParameterPollingRunsOnlyAtTheNewPeriod)
{
    // The refresh period changes: the cyclic reads are rebuilt and polled again at the new period.
    // The removed reads are still queued until their turn; queued again, they must not keep the
    // old period.
    Linked udp(Udp("KV300", "1.00"));
    ASSERT_TRUE(udp.sim.Ok());
    ASSERT_TRUE(udp.Connect());
    CMachine& m = udp.machine;
    CCommuManage* manager = m.GetCommuManage();
    ASSERT_NE(manager, nullptr);
    const int runs = m.StartParameterPolling(15000);
    ASSERT_GT(runs, 1);
    struct Change {
        int period; // 0: polling off
    };
    for (const Change& c : {Change{60000}, Change{5000}, Change{0}, Change{30000}}) {
        SCOPED_TRACE(c.period);
        m.RestartWatchReads();
        if (c.period) {
            EXPECT_EQ(m.StartParameterPolling(c.period), runs);
        }
        std::map<int, int> copies; // identity: queued copies
        int polled = 0;
        for (const tagTaskItem& t : CCommuManageTestAccess::All(*manager)) {
            if (t.dwAddress != m.GetAddress())
                continue;
            ++copies[t.nID];
            if (t.nType != TASK_TYPE_CYCLIC || t.nState == TASK_STATE_DELETE || t.nID < TASK_ID_CYCLIC_READ_FIRST ||
                t.nID > TASK_ID_CYCLIC_READ_LAST)
                continue;
            // Only the model's own blocks run at their own period besides the polling.
            if (t.nPeriod != EXTRA_READ_PERIOD_MS) {
                EXPECT_EQ(t.nPeriod, c.period) << "task " << std::hex << t.nID;
                ++polled;
            }
        }
        EXPECT_EQ(polled, c.period ? runs : 0);
        for (const auto& [id, n] : copies)
            EXPECT_EQ(n, 1) << "task " << std::hex << id;
    }
}

TEST_F(MachineChannel, UnreadableRunsAndOutOfRangeGroupsAreRefused)
{
    QuietModel model(QStringLiteral("QUIET3"));
    model.Param(1, 600);
    QuietDrive d(model.m_name);
    CMachine& m = d.machine;
    EXPECT_TRUE(m.ReadBlock(600, 0, 0)); // nothing to read
    EXPECT_FALSE(m.ReadGroup(100, 0));
    EXPECT_FALSE(m.ReadGroup(-1, 0));
    EXPECT_TRUE(m.ReadGroup(7, 0)); // no parameters
    CMachine alone(model.m_name, QStringLiteral("1.00"));
    EXPECT_FALSE(alone.ReadBlock(600, 0, 1)); // no channel
    EXPECT_FALSE(alone.WriteValue(600, 1));
    EXPECT_FALSE(alone.WriteMulti(600, 1, 6, nullptr));
    EXPECT_TRUE(alone.StartOsciStream());
    EXPECT_FALSE(alone.ReadAll());
}

TEST_F(MachineChannel, WriteMultiSendsTheCallersWords)
{
    Linked d(Udp("KV300", "1.00"));
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    const u16 one[1] = {0};
    ASSERT_TRUE(d.machine.WriteMulti(0x3212, 1, 6, one));
    ASSERT_TRUE(sink.WaitFor([](const auto& all) {
        return std::any_of(all.begin(), all.end(), [](const Message& m) { return m.msg == WM_MACHINE_OSCI_ANSWER; });
    }));
    EXPECT_EQ(sink.Of(WM_MACHINE_OSCI_ANSWER)[0].lParam, 0x3212 << 16);
    bool seen = false;
    for (const auto& r : d.sim.TakeSeen(0))
        if (r.write && r.start == 0x3212)
            seen = r.values == std::vector<uint16_t>{0};
    EXPECT_TRUE(seen);
    d.machine.Stop();
}
