// Modbus-TCP through the manage thread and the socket transport against the libmodbus server
// on loopback.
#include "CommuManage.h"
#include "CommuModbusTCP.h"
#include "FakeTransport.h"
#include "ModbusPeers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr u32 LOOPBACK = 0x7F000001;

class ModbusTcpLink : public ::testing::Test {
protected:
    bool Open(u16 port)
    {
        manager = std::make_unique<CCommuManage>(static_cast<int>(LOOPBACK), port, 1, 0);
        return manager->UserConnect();
    }
    CallbackLog::Entry Run(tagTaskItem t)
    {
        CallbackLog log;
        t.pCallBack = &CallbackLog::Callback;
        t.pUser = &log;
        EXPECT_TRUE(manager->UserAddTask(t));
        EXPECT_TRUE(WaitUntil([&] { return log.Count() == 1; }, 10000));
        auto entries = log.Copy();
        return entries.empty() ? CallbackLog::Entry{} : entries[0];
    }
    void TearDown() override { manager.reset(); }

    ModbusTcpPeer peer;
    std::unique_ptr<CCommuManage> manager;
};

int ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    socklen_t len = sizeof(sa);
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    close(s);
    return ntohs(sa.sin_port);
}

} // namespace

TEST_F(ModbusTcpLink, ReadsWritesAndReportsExceptions)
{
    ASSERT_TRUE(Open(static_cast<u16>(peer.Port())));
    peer.Set(0x1005, 0xA5A5);
    auto read = Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x1004, 3, 2000, 1));
    EXPECT_EQ(read.byResult, TASK_RESULT_OK);
    EXPECT_EQ(read.data, (std::vector<u16>{0, 0xA5A5, 0}));

    tagTaskItem w = MakeTask(TASK_TYPE_ONCE, 2, 6, 0x1030, 1, 2000, 1);
    w.wData[0] = 0x0102;
    EXPECT_EQ(Run(w).byResult, TASK_RESULT_OK);
    EXPECT_EQ(peer.Get(0x1030), 0x0102);

    // An exception is an answer, not a silent drive.
    auto ex = Run(MakeTask(TASK_TYPE_ONCE, 3, 3, 0x0010, 2, 2000, 3));
    EXPECT_EQ(ex.byResult, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    EXPECT_EQ(peer.Requests(), 3);
}

TEST_F(ModbusTcpLink, SilentPeerTimesOutAfterItsRetries)
{
    ASSERT_TRUE(Open(static_cast<u16>(peer.Port())));
    peer.SetMute(true);
    auto e = Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x1000, 2, 50, 3));
    EXPECT_EQ(e.byResult, TASK_RESULT_TIMEOUT);
    EXPECT_EQ(peer.Requests(), 3);
    peer.SetMute(false);
    EXPECT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x1000, 2, 2000, 1)).byResult, TASK_RESULT_OK)
        << "late answers of the silent requests do not get in the way";
}

TEST_F(ModbusTcpLink, ConnectionClosedByTheDriveIsOpenedAgain)
{
    ASSERT_TRUE(Open(static_cast<u16>(peer.Port())));
    ASSERT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x1000, 1, 2000, 1)).byResult, TASK_RESULT_OK);
    peer.DropConnection();
    ASSERT_TRUE(WaitUntil([&] { return peer.Accepted() == 2; }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return manager->UserGetCommuState() == COMMU_CONNECTED; }, 10000));
    peer.Set(0x1000, 77);
    auto e = Run(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x1000, 1, 2000, 2));
    EXPECT_EQ(e.byResult, TASK_RESULT_OK);
    EXPECT_EQ(e.data, std::vector<u16>{77});
}

TEST_F(ModbusTcpLink, FloodOfQueuedReadsIsAnsweredInOrderWithoutATimeOut)
{
    // Thousands of reads queued in one go while the drive answers: each goes out once, in the
    // order queued, and its answer is taken; none is kept waiting behind the queueing until it
    // times out.
    ASSERT_TRUE(Open(static_cast<u16>(peer.Port())));
    constexpr int N = 5000;
    CallbackLog log;
    for (int r = 0; r < PEER_REGISTERS; ++r)
        peer.Set(PEER_FIRST_REGISTER + r, static_cast<u16>(r));
    for (int i = 0; i < N; ++i)
        ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, i, 3, 0x1000 + i % 85, 16, 1000, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == N; }, 120000));
    const auto entries = log.Copy();
    int outOfOrder = 0, failed = 0, wrong = 0;
    for (int i = 0; i < N; ++i) {
        outOfOrder += entries[static_cast<size_t>(i)].nID != i;
        failed += entries[static_cast<size_t>(i)].byResult != TASK_RESULT_OK;
        wrong += entries[static_cast<size_t>(i)].data.front() != entries[static_cast<size_t>(i)].nID % 85;
    }
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrong, 0) << "every read got its own answer";
    EXPECT_EQ(peer.Requests(), N) << "each sent once";
    EXPECT_TRUE(manager->UserGetTaskIsAllEmpty());
}

// The manage thread sleeps until something is due: over a stretch of real exchanges it wakes
// about once per send (a cyclic task coming due, a time-out), not every millisecond between them.
TEST_F(ModbusTcpLink, ManageThreadWakesOnlyForWhatIsDue)
{
    struct Case {
        const char* what;
        bool mute;
        std::vector<tagTaskItem> tasks; // their callbacks are counted
        size_t runs;                    // callbacks to wait for
    };
    const std::vector<Case> cases = {
        {"three cyclic reads answered",
         false,
         {MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x1000, 4, 1000, 3, 60),
          MakeTask(TASK_TYPE_CYCLIC, 2, 3, 0x1010, 8, 1000, 3, 90),
          MakeTask(TASK_TYPE_PERIODIC, 3, 3, 0x1020, 2, 1000, 3, 250)},
         40},
        {"a read the drive leaves unanswered, sent three times",
         true,
         {MakeTask(TASK_TYPE_ONCE, 4, 3, 0x1000, 2, 400, 3)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Open(static_cast<u16>(peer.Port())));
        peer.SetMute(c.mute);
        CallbackLog log;
        // Counted from the first send on: connecting and the start are not what is measured.
        const auto before = manager->GetManageCounters();
        for (tagTaskItem t : c.tasks) {
            t.pCallBack = &CallbackLog::Callback;
            t.pUser = &log;
            ASSERT_TRUE(manager->UserAddTask(t));
        }
        ASSERT_TRUE(WaitUntil([&] { return log.Count() >= c.runs; }, 60000));
        const auto after = manager->GetManageCounters();
        manager.reset();
        const auto wakeups = after.qwWakeups - before.qwWakeups;
        const auto sends = after.qwSends - before.qwSends;
        EXPECT_GE(sends, c.mute ? 3u : c.runs);
        // About one wake-up per due send, a few more for the start and the end (a thread that
        // looked every millisecond would wake a thousand times a second).
        EXPECT_LE(wakeups, sends * 5 / 4 + 5) << wakeups << " wake-ups for " << sends << " sends";
        peer.SetMute(false);
    }
}

TEST(ModbusTcpTransport, RefusedConnectFails)
{
    CCommuManage manager(static_cast<int>(LOOPBACK), static_cast<u16>(ClosedPort()), 1, 0);
    EXPECT_FALSE(manager.UserConnect());
    EXPECT_EQ(manager.UserGetCommuState(), COMMU_DISCONNECTED);
}

TEST(ModbusTcpTransport, IsExistComparesPortAndUnit)
{
    CCommuManage manager(static_cast<int>(LOOPBACK), 502, 1, 0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    EXPECT_EQ(manager.UserGetIsExist(502, 1, 0), 1);
    EXPECT_EQ(manager.UserGetIsExist(502, 2, 0), 0);
    EXPECT_EQ(manager.UserGetIsExist(503, 1, 0), 0);
#pragma GCC diagnostic pop
    EXPECT_EQ(manager.UserGetIsExist(static_cast<int>(LOOPBACK), 502, 1, 0), 1);
    EXPECT_EQ(manager.UserGetIsExist(static_cast<int>(LOOPBACK + 1), 502, 1, 0), 0) << "another address";
    EXPECT_EQ(manager.UserGetIsExist(502, 1), 0) << "not a UDP link";
    tagSerialInfo info;
    EXPECT_EQ(manager.UserGetIsExist(info), 0);
}

namespace {

// A listening socket on loopback with the given backlog; its port through Port().
struct Listener {
    explicit Listener(int backlog)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        listen(fd, backlog);
    }
    ~Listener() { close(fd); }
    u16 Port() const
    {
        sockaddr_in sa{};
        socklen_t len = sizeof(sa);
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        return ntohs(sa.sin_port);
    }
    int fd;
};

} // namespace

TEST(ModbusTcpTransport, ConnectToAPeerThatNeverAnswersGivesUp)
{
    // A full accept queue drops further connection requests without an answer, like a drive
    // that is switched off: the attempt must end at its limit, not after minutes.
    Listener full(0);
    const int filler = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    sa.sin_port = htons(full.Port());
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
    CCommuModbusTCP::SetConnectTimeout(200);
    CCommuManage manager(static_cast<int>(LOOPBACK), full.Port(), 1, 0);
    EXPECT_FALSE(manager.UserConnect());
    EXPECT_EQ(manager.UserGetCommuState(), COMMU_DISCONNECTED);
    CCommuModbusTCP::SetConnectTimeout(3000);
    close(filler);
}

TEST(EthernetTcpTransport, ConnectsSendsNothingAndNoticesTheClose)
{
    Listener peer(4);
    CCommuManage manager(LOOPBACK, peer.Port(), u16{0});
    ASSERT_EQ(manager.UserGetCommuType(), COMMU_ETHERNET_TCP);
    ASSERT_TRUE(manager.UserConnect());
    ASSERT_TRUE(WaitUntil([&] { return manager.UserGetCommuState() == COMMU_CONNECTED; }));
    const int conn = accept(peer.fd, nullptr, nullptr);
    ASSERT_GE(conn, 0);
    CallbackLog log;
    ASSERT_TRUE(manager.UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 77, 0, 0, 30, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_TIMEOUT);
    u8 byte;
    EXPECT_EQ(recv(conn, &byte, 1, MSG_DONTWAIT), -1) << "nothing was sent";
    close(conn);
    ASSERT_TRUE(WaitUntil([&] { return manager.UserGetCommuState() == COMMU_DISCONNECTED; }));
}
