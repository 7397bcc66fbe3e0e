// The drives' UDP protocol through the manage thread and the socket transport, against fake
// drives on 127.0.0.2 and 127.0.0.3 that use the same port numbers as the library on 127.0.0.1.
#include "CommuEthernetUDP.h"
#include "CommuManage.h"
#include "FakeTransport.h"
#include "UdpPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Addresses are plain numbers with the first part in the highest byte: 0x7F000001 is 127.0.0.1.
constexpr u32 HOST = 0x7F000001;
constexpr u32 DRIVE = 0x7F000002;
constexpr u32 DRIVE2 = 0x7F000003;

std::vector<u8> StreamDatagram(u16 count, u16 channel, u32 packet)
{
    // The payload starts with the record count, low byte first, and the word 7, which the callback
    // hands on as extra. Each record adds 4 bytes and 64 samples of 2 bytes, so two records make 4
    // + 2 * 132 = 268 bytes.
    std::vector<u8> p{static_cast<u8>(count), static_cast<u8>(count >> 8), 0x07, 0x00};
    for (int r = 0; r < count; ++r) {
        p.push_back(static_cast<u8>(channel));
        p.push_back(0);
        p.push_back(0x10);
        p.push_back(0x00);
        for (int s = 0; s < 64; ++s) {
            p.push_back(static_cast<u8>(s));
            p.push_back(0);
        }
    }
    std::vector<u8> d = UdpAnswer(10, packet, p);
    d[3] = 2;
    return d;
}

// Filled from the library's side while the test thread reads it, hence the mutex.
struct StreamLog {
    std::mutex mutex;
    std::vector<std::tuple<u32, u16, u16, u32, u16>> packets; // sender, count, extra, packet, first channel
    static void Callback(void* user, u32 sender, u16 count, u16 extra, u32 packet, tagEthernetOscilloBody* rec)
    {
        auto* self = static_cast<StreamLog*>(user);
        std::lock_guard<std::mutex> g(self->mutex);
        // Keeps the channel of the first record only, so it relies on a packet holding at least
        // one record.
        self->packets.emplace_back(sender, count, extra, packet, rec[0].wChannel);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> g(mutex);
        return packets.size();
    }
};

class UdpLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three ports, so that a test can open a second transport that clashes on the data port
        // alone.
        ports = FreePorts(3);
        dataPort = ports[0];
        oscPort = ports[1];
        spare = ports[2];
        // Bound to HOST and not to all addresses, which leaves the same port numbers free for the
        // fake drives on their own loopback addresses.
        manager = std::make_unique<CCommuManage>(COMMU_ETHERNET_UDP,
                                                 std::make_unique<CCommuEthernetUDP>(dataPort, oscPort, HOST));
        ASSERT_TRUE(manager->UserConnect());
    }
    void TearDown() override { manager.reset(); }
    FreePortRun ports;
    // Sends one task and waits for its callback, replacing any callback the caller set. It uses
    // EXPECT because ASSERT cannot be used in a function that returns a value. Without a callback
    // the test is marked failed and an empty entry comes back, so data must be checked for its
    // size before it is indexed.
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

    u16 dataPort = 0, oscPort = 0, spare = 0;
    std::unique_ptr<CCommuManage> manager;
};

} // namespace

TEST_F(UdpLink, ReadsWritesAndRequestsTheStream)
{
    UdpDrive drive(DRIVE, dataPort, oscPort);
    ASSERT_TRUE(drive.Ok());
    auto read = Run(MakeTask(TASK_TYPE_ONCE, 0x11, 3, 0x40, 10, 2000, 1, 0, nullptr, DRIVE));
    EXPECT_EQ(read.byResult, TASK_RESULT_OK);
    ASSERT_EQ(read.data.size(), 10u);
    // The fake drive answers with the register plus 0x100 times the last byte of its address: 0x40
    // + 2 * 0x100 = 0x240, and nine registers on 0x249.
    EXPECT_EQ(read.data[0], 0x240);
    EXPECT_EQ(read.data[9], 0x249);

    tagTaskItem block = MakeTask(TASK_TYPE_ONCE, 0x12, 7, 0x50, 5, 2000, 1, 0, nullptr, DRIVE);
    EXPECT_EQ(Run(block).byResult, TASK_RESULT_OK);
    EXPECT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 0, 8, 0, 0, 2000, 1, 0, nullptr, DRIVE)).byResult, TASK_RESULT_OK);
}

TEST_F(UdpLink, EveryFrameGoesToItsOwnDrive)
{
    UdpDrive one(DRIVE, dataPort, oscPort);
    UdpDrive two(DRIVE2, dataPort, oscPort);
    ASSERT_TRUE(one.Ok() && two.Ok());
    CallbackLog log;
    for (int i = 0; i < 10; ++i) {
        // Even rounds go to the first drive and odd ones to the second, so each must have seen
        // five requests at the end.
        const u32 to = i % 2 ? DRIVE2 : DRIVE;
        ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, i + 1, 3, 0x10, 1, 2000, 1, 0, &log, to)));
    }
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 10; }, 10000));
    for (auto& e : log.Copy()) {
        EXPECT_EQ(e.byResult, TASK_RESULT_OK) << e.nID;
        ASSERT_EQ(e.data.size(), 1u);
        EXPECT_EQ(e.data[0], 0x10 + (e.dwAddress & 0xFF) * 0x100) << e.nID;
    }
    EXPECT_EQ(one.Requests(), 5);
    EXPECT_EQ(two.Requests(), 5);
}

TEST_F(UdpLink, StreamIsTakenOnlyFromDrivesOfThisManager)
{
    UdpDrive drive(DRIVE, dataPort, oscPort);
    UdpDrive stranger(DRIVE2, dataPort, oscPort);
    ASSERT_TRUE(drive.Ok() && stranger.Ok());
    StreamLog log;
    manager->UserSetOscilloCallBack(&StreamLog::Callback, &log);
    // This request makes the drive one of the manager's own. The stranger never gets a task, so
    // its otherwise valid packet must be dropped.
    ASSERT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 0, 8, 0, 0, 2000, 1, 0, nullptr, DRIVE)).byResult, TASK_RESULT_OK);
    stranger.Stream(HOST, StreamDatagram(2, 3, 1));
    drive.Stream(HOST, StreamDatagram(1, 21, 2)); // channel out of range
    // The good packet goes last, so once it has arrived the two bad ones have most likely been
    // dealt with. The extra wait after it gives a late one time to show up.
    drive.Stream(HOST, StreamDatagram(2, 5, 3));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 1; }));
    LetRun();
    std::lock_guard<std::mutex> g(log.mutex);
    ASSERT_EQ(log.packets.size(), 1u);
    EXPECT_EQ(log.packets[0], std::make_tuple(DRIVE, u16{2}, u16{7}, u32{3}, u16{5}));
}

TEST_F(UdpLink, StreamWithoutCallbackIsDroppedAndNullStopsDelivery)
{
    UdpDrive drive(DRIVE, dataPort, oscPort);
    ASSERT_TRUE(drive.Ok());
    ASSERT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 0, 8, 0, 0, 2000, 1, 0, nullptr, DRIVE)).byResult, TASK_RESULT_OK);
    drive.Stream(HOST, StreamDatagram(1, 1, 1));
    StreamLog log;
    // Gives packet 1 time to be read and dropped while no callback is set. If it were still
    // waiting when the callback is installed, it could be delivered and spoil the count.
    LetRun(100);
    manager->UserSetOscilloCallBack(&StreamLog::Callback, &log);
    drive.Stream(HOST, StreamDatagram(1, 1, 2));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    // Packet 3 is sent after this, so the count must stay at the 1 that packet 2 brought.
    manager->UserSetOscilloCallBack(nullptr, nullptr);
    drive.Stream(HOST, StreamDatagram(1, 1, 3));
    LetRun(100);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(UdpLink, OversizedDatagramIsDroppedAndAnswersGoOn)
{
    UdpDrive drive(DRIVE, dataPort, oscPort);
    ASSERT_TRUE(drive.Ok());
    // 1500 bytes are more than the transport accepts. The pause lets it read them before the next
    // request, so the read after it shows that the socket still works.
    drive.SendData(HOST, std::vector<u8>(1500, 0x55));
    LetRun();
    EXPECT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 9, 3, 0x10, 2, 2000, 1, 0, nullptr, DRIVE)).byResult, TASK_RESULT_OK);
}

TEST_F(UdpLink, SilentDriveTimesOutAfterItsRetries)
{
    // No drive is started here, so nothing answers. With a time-out of 30 and 3 tries the task
    // must still end in one callback instead of staying queued.
    auto e = Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 2, 30, 3, 0, nullptr, DRIVE));
    EXPECT_EQ(e.byResult, TASK_RESULT_TIMEOUT);
}

TEST_F(UdpLink, TakenDataPortFailsTheConnect)
{
    // The fixture's manager already holds dataPort on this address. The spare port is free, so the
    // data port alone can make the connect fail.
    CCommuEthernetUDP second(dataPort, spare, HOST);
    EXPECT_FALSE(second.Connect());
    EXPECT_EQ(second.GetCommuState(), COMMU_DISCONNECTED);
    EXPECT_EQ(manager->UserGetIsExist(dataPort, oscPort), 1);
    // One differing port is enough for the pair to count as another link, even though the data
    // port matches.
    EXPECT_EQ(manager->UserGetIsExist(dataPort, static_cast<u16>(oscPort + 1)), 0);
}

TEST(UdpTransport, ConnectsAndStopsRepeatedly)
{
    const auto ports = FreePorts(2);
    const u16 data = ports[0], osc = ports[1];
    // The same two ports are used in each round, so the second and third connect succeed only if
    // the round before has released its sockets.
    for (int i = 0; i < 3; ++i) {
        CCommuManage manager(COMMU_ETHERNET_UDP, std::make_unique<CCommuEthernetUDP>(data, osc, HOST));
        ASSERT_TRUE(manager.UserConnect());
        manager.UserDisconnect();
        EXPECT_EQ(manager.UserGetCommuState(), COMMU_DISCONNECTED);
    }
}
