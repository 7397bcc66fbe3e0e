// The channel registry: sharing, reference counts, link identity, users and their late answers,
// ModifyTask and the explicit shutdown, over real links on loopback and a pseudo-terminal.
#include "CommuAction.h"
#include "CommuEthernetUDP.h"
#include "CommuSerial.h"
#include "FakeTransport.h"
#include "ModbusPeers.h"
#include "UdpPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr u32 HOST = UDP_PEER_HOST;

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCommuSerial::SetComDevicePath(1, peer.SlavePath());
        CCommuEthernetUDP::SetDefaultBindAddress(HOST);
    }
    void TearDown() override
    {
        registry.Shutdown();
        CCommuSerial::SetComDevicePath(1, "");
        CCommuEthernetUDP::SetDefaultBindAddress(INADDR_ANY);
    }
    ModbusRtuPeer peer;
    CCommuAction registry;
    int a = 0, b = 0, c = 0; // stand-ins for drive objects
};

tagTaskItem UserTask(int type, int id, void* user, int period = 0)
{
    tagTaskItem t = MakeTask(type, id, 3, 0x1000, 1, 60000, 1, period);
    t.pUser = user;
    return t;
}

} // namespace

TEST_F(Registry, DrivesOnOneComPortShareOneManager)
{
    tagSerialInfo info; // COM 1, 19200, 8, 1, n
    CCommuManage* m1 = registry.GetSerialManager(info, &a);
    ASSERT_NE(m1, nullptr);
    CCommuManage* m2 = registry.GetSerialManager(info, &b);
    EXPECT_EQ(m1, m2);
    ASSERT_NE(registry.GetManagerInfo(m1), nullptr);
    EXPECT_EQ(registry.GetManagerInfo(m1)->nRefCount, 2);
    EXPECT_EQ(registry.GetMachine(&a), &a);

    registry.RemoveManager(m1, &a);
    EXPECT_EQ(registry.GetMachine(&a), nullptr);
    EXPECT_EQ(registry.GetMachine(&b), &b);
    ASSERT_NE(registry.GetManagerInfo(m1), nullptr);
    EXPECT_EQ(registry.GetManagerInfo(m1)->nRefCount, 1);
    registry.RemoveManager(m1, &b);
    EXPECT_EQ(registry.GetManagerCount(COMMU_SERIAL), 0);
    EXPECT_EQ(registry.GetMachine(&b), nullptr);
}

TEST_F(Registry, ComPortOpenWithOtherSettingsIsRefusedAndRegistersNobody)
{
    tagSerialInfo info;
    ASSERT_NE(registry.GetSerialManager(info, &a), nullptr);
    tagSerialInfo other = info;
    other.nBaud = 9600;
    EXPECT_EQ(registry.GetSerialManager(other, &c), nullptr);
    EXPECT_EQ(registry.GetManagerCount(COMMU_SERIAL), 1);
    EXPECT_EQ(registry.GetMachine(&c), nullptr);
    registry.RemoveManager(nullptr, &c); // what a drive does when it goes away: harmless
    EXPECT_EQ(registry.GetMachine(&a), &a);
}

TEST_F(Registry, FailedLinkLeavesNoManagerAndNoUser)
{
    tagSerialInfo info;
    info.nPort = 2;
    CCommuSerial::SetComDevicePath(2, "/nonexistent/tty");
    EXPECT_EQ(registry.GetSerialManager(info, &a), nullptr);
    CCommuSerial::SetComDevicePath(2, "");
    EXPECT_EQ(registry.GetManagerCount(COMMU_SERIAL), 0);
    EXPECT_EQ(registry.GetMachine(&a), nullptr);
}

TEST_F(Registry, UdpLinksAreTheirPairOfPorts)
{
    const auto ports = FreePorts(3);
    const u16 data = ports[0], osc = ports[1], osc2 = ports[2];
    CCommuManage* m1 = registry.GetEthernetUDPManager(data, osc, &a);
    ASSERT_NE(m1, nullptr);
    EXPECT_EQ(registry.GetEthernetUDPManager(data, osc, &b), m1);
    EXPECT_EQ(registry.GetManagerInfo(m1)->nRefCount, 2);
    // Same data port, other oscilloscope port: a new manager whose port is taken.
    EXPECT_EQ(registry.GetEthernetUDPManager(data, osc2, &c), nullptr);
    EXPECT_EQ(registry.GetManagerCount(COMMU_ETHERNET_UDP), 1);
    EXPECT_EQ(registry.GetMachine(&c), nullptr);
}

TEST_F(Registry, ModbusTcpLinksAreAddressPortAndUnit)
{
    ModbusTcpPeer one("127.0.0.1");
    ModbusTcpPeer two("127.0.0.2", one.Port());
    const u16 port = static_cast<u16>(one.Port());
    CCommuManage* m1 = registry.GetModbusTCPManager(0x7F000001, port, 1, &a);
    CCommuManage* m2 = registry.GetModbusTCPManager(0x7F000002, port, 1, &b);
    CCommuManage* m3 = registry.GetModbusTCPManager(0x7F000001, port, 2, &c);
    ASSERT_TRUE(m1 && m2 && m3);
    EXPECT_NE(m1, m2);
    EXPECT_NE(m1, m3);
    EXPECT_EQ(registry.GetModbusTCPManager(0x7F000001, port, 1, &c), m1);
    EXPECT_EQ(registry.GetManagerCount(COMMU_MODBUS_TCP), 3);
    // A drive whose address changed is not served by its old manager any more.
    EXPECT_EQ(m1->UserGetIsExist(0x7F000001, port, 1, 0), 1);
    EXPECT_EQ(m1->UserGetIsExist(0x7F000002, port, 1, 0), 0);
}

TEST_F(Registry, UserHoldingTwoReferencesStaysUntilItGivesBothBack)
{
    tagSerialInfo info;
    const auto ports = FreePorts(2);
    const u16 data = ports[0], osc = ports[1];
    CCommuManage* serial = registry.GetSerialManager(info, &a);
    CCommuManage* udp = registry.GetEthernetUDPManager(data, osc, &a);
    ASSERT_TRUE(serial && udp);
    registry.RemoveManager(serial, &a);
    EXPECT_EQ(registry.GetMachine(&a), &a) << "answers on its other link still reach it";
    registry.RemoveManager(udp, &a);
    EXPECT_EQ(registry.GetMachine(&a), nullptr);
}

TEST_F(Registry, LateAnswersOfAGoneUserNeverReachANewUserAtItsAddress)
{
    tagSerialInfo info;
    CCommuManage* m = registry.GetSerialManager(info, &a);
    ASSERT_EQ(registry.GetSerialManager(info, &b), m);
    // The old drive's cyclic task counts its answers in the drive object itself.
    tagTaskItem t = UserTask(TASK_TYPE_CYCLIC, 7, &a, 10);
    t.wTimeOut = 500;
    t.pCallBack = [](void* user, int, u32, u8, int, int, u16*, int, enCommuType, enCommuState, u8) {
        static_cast<int*>(user)[0] += 1;
    };
    ASSERT_TRUE(m->UserAddTask(t));
    ASSERT_TRUE(m->UserAddTask(UserTask(TASK_TYPE_ONCE, 8, &a)));
    ASSERT_TRUE(m->UserAddTask(UserTask(TASK_TYPE_CYCLIC, 9, &b, 60000)));
    ASSERT_TRUE(WaitUntil([&] {
        return registry.GetManagerInfo(m) && m->UserGetTaskNum(3, 1) == 2 &&
               CCommuManageTestAccess::List(*m, 3).size() == 2;
    }));
    ASSERT_TRUE(WaitUntil([&] {
        // the old drive's task has been answered at least once
        return CCommuManageTestAccess::List(*m, 3)[0].nLastTime != 0 ||
               CCommuManageTestAccess::List(*m, 3)[1].nLastTime != 0;
    }));
    registry.RemoveManager(m, &a); // the drive at &a is deleted ...
    auto left = CCommuManageTestAccess::List(*m, 3);
    size_t mine = 0;
    for (auto& q : left)
        mine += q.pUser == &a && q.nState != TASK_STATE_DELETE;
    EXPECT_EQ(mine, 0u) << "the old drive's tasks are gone";
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 1).size(), 0u);
    a = 0;
    ASSERT_EQ(registry.GetSerialManager(info, &a), m); // ... and a new one is made at its address
    LetRun(100);
    EXPECT_EQ(a, 0) << "no callback of the old drive's tasks ran";
}

// RemoveManager without a manager of the registry (none, or one it does not hold) unregisters the
// user altogether, however many references it holds: a drive that gives back a manager it never
// got, or none, is unknown once it is gone, and a new drive at its address inherits nothing.
TEST_F(Registry, RemovingWithoutARegisteredManagerUnregistersTheUserEverywhere)
{
    tagSerialInfo info;
    int notAManager = 0;
    CCommuManage* const forms[] = {nullptr, reinterpret_cast<CCommuManage*>(&notAManager)};
    for (CCommuManage* form : forms) {
        SCOPED_TRACE(form ? "unknown manager" : "null manager");
        CCommuManage* m = registry.GetSerialManager(info, &a);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(registry.GetSerialManager(info, &a), m); // a holds two references
        ASSERT_EQ(registry.GetSerialManager(info, &b), m);
        m->UserDisconnect(); // the tasks stay queued
        ASSERT_TRUE(m->UserAddTask(UserTask(TASK_TYPE_CYCLIC, 1, &a, 60000)));
        ASSERT_TRUE(m->UserAddTask(UserTask(TASK_TYPE_CYCLIC, 2, &b, 60000)));

        registry.RemoveManager(form, &a);
        EXPECT_EQ(registry.GetMachine(&a), nullptr);
        EXPECT_EQ(registry.GetMachine(&b), &b);
        ASSERT_NE(registry.GetManagerInfo(m), nullptr);
        EXPECT_EQ(registry.GetManagerInfo(m)->nRefCount, 3) << "no reference is given back";
        size_t ofA = 0, ofB = 0;
        for (auto& q : CCommuManageTestAccess::List(*m, 3)) {
            ofA += q.pUser == &a && q.nState != TASK_STATE_DELETE;
            ofB += q.pUser == &b && q.nState != TASK_STATE_DELETE;
        }
        EXPECT_EQ(ofA, 0u) << "the gone user's tasks are dropped";
        EXPECT_EQ(ofB, 1u);

        // A new drive at the same address holds one reference and is gone after one give-back.
        ASSERT_EQ(registry.GetSerialManager(info, &a), m);
        EXPECT_EQ(registry.GetMachine(&a), &a);
        registry.RemoveManager(m, &a);
        EXPECT_EQ(registry.GetMachine(&a), nullptr);
        // The old references are still given back one by one; the last deletes the manager.
        registry.RemoveManager(m, &a);
        registry.RemoveManager(m, &a);
        EXPECT_EQ(registry.GetManagerInfo(m)->nRefCount, 1);
        EXPECT_EQ(registry.GetMachine(&b), &b);
        registry.RemoveManager(m, &b);
        EXPECT_EQ(registry.GetManagerCount(COMMU_SERIAL), 0);
        // Nobody registered: nothing to do.
        registry.RemoveManager(form, &c);
        registry.RemoveManager(form, nullptr);
    }
}

TEST_F(Registry, ModifyTaskReachesTheManagersOfItsKind)
{
    ModbusTcpPeer tcpPeer;
    tagSerialInfo info;
    const auto ports = FreePorts(2);
    const u16 data = ports[0], osc = ports[1];
    CCommuManage* serial = registry.GetSerialManager(info, &a);
    CCommuManage* tcp = registry.GetModbusTCPManager(0x7F000001, static_cast<u16>(tcpPeer.Port()), 1, &b);
    CCommuManage* udp = registry.GetEthernetUDPManager(data, osc, &c);
    ASSERT_TRUE(serial && tcp && udp);
    // Tasks sit in the lists while the links are held down.
    for (CCommuManage* m : {serial, tcp, udp}) {
        m->UserDisconnect();
        ASSERT_TRUE(m->UserAddTask(UserTask(TASK_TYPE_CYCLIC, 1, nullptr, 1000)));
    }
    auto timeOut = [](CCommuManage* m) { return CCommuManageTestAccess::List(*m, 3)[0].wTimeOut; };
    tagUserAction all;
    all.nAction = ACTION_ALL_TASK;
    all.nWhat = MODIFY_TIMEOUT;
    registry.ModifyTask(all, 1234, 0);
    EXPECT_EQ(timeOut(udp), 1234);
    EXPECT_EQ(timeOut(serial), 60000);
    EXPECT_EQ(timeOut(tcp), 60000);
    registry.ModifyTask(all, 555, 1);
    EXPECT_EQ(timeOut(udp), 1234);
    EXPECT_EQ(timeOut(serial), 555);
    EXPECT_EQ(timeOut(tcp), 555) << "Modbus-TCP tasks take the serial settings";
}

TEST_F(Registry, ShutdownDeletesEveryManagerAndForgetsUsers)
{
    tagSerialInfo info;
    CallbackLog log;
    CCommuManage* m = registry.GetSerialManager(info, &a);
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x1000, 1, 100, 1, 10, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 2; }));
    registry.Shutdown();
    EXPECT_EQ(registry.GetManagerCount(COMMU_SERIAL), 0);
    EXPECT_EQ(registry.GetMachine(&a), nullptr);
    const size_t after = log.Count();
    LetRun();
    EXPECT_EQ(log.Count(), after);
    // The port is free again.
    EXPECT_NE(registry.GetSerialManager(info, &a), nullptr);
}

TEST_F(Registry, GlobalRegistryIsShutDownExplicitly)
{
    tagSerialInfo info;
    CCommuManage* m = g_CommuAction.GetSerialManager(info, &a);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(g_CommuAction.GetMachine(&a), &a);
    g_CommuAction.Shutdown();
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_SERIAL), 0);
}

TEST_F(Registry, ReferenceCountIsReadFromDriveThreadsWhileTheUiThreadChangesIt)
{
    // A drive's reconnect prober reads the count of its manager's users on its own thread while
    // the UI thread adds and removes drives on the same link.
    tagSerialInfo info;
    CCommuManage* m = registry.GetSerialManager(info, &a);
    ASSERT_NE(m, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> shared{0};
    std::thread prober([&] {
        while (!stop.load()) {
            if (tagManagerInfo* i = registry.GetManagerInfo(m); i && i->nRefCount > 1)
                shared.fetch_add(1);
        }
    });
    for (int k = 0; k < 5000; ++k) {
        ASSERT_EQ(registry.GetSerialManager(info, &b), m);
        registry.RemoveManager(m, &b);
    }
    stop = true;
    prober.join();
    EXPECT_EQ(registry.GetManagerInfo(m)->nRefCount, 1);
}
