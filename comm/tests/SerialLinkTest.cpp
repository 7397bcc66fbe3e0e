// RTU through the manage thread and the termios transport against the libmodbus server on a
// pseudo-terminal pair.
#include "CommuManage.h"
#include "CommuSerial.h"
#include "FakeTransport.h"
#include "ModbusPeers.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace {

// The same number goes into the device path setting and into nPort, which is what ties the port
// opened by a test to the peer's pseudo-terminal.
constexpr int COM = 1;

// The peer is a member, so its slave path exists before SetUp hands it to the transport, and it
// outlives the manager, which TearDown destroys first.
class SerialLink : public ::testing::Test {
protected:
    void SetUp() override { CCommuSerial::SetComDevicePath(COM, peer.SlavePath()); }
    void TearDown() override
    {
        manager.reset();
        // The path is static state of the transport, not of the fixture, so it would otherwise
        // carry over into later tests.
        CCommuSerial::SetComDevicePath(COM, "");
    }
    bool Open(tagSerialInfo info = {})
    {
        // Overwrites the caller's port, so tests fill in line settings alone.
        info.nPort = COM;
        manager = std::make_unique<CCommuManage>(info);
        // The manager is kept when connecting fails, so a test can still ask for its state.
        return manager->UserConnect();
    }
    // Queues one task and waits for its callback.
    CallbackLog::Entry Run(tagTaskItem t)
    {
        CallbackLog log;
        t.pCallBack = &CallbackLog::Callback;
        t.pUser = &log;
        EXPECT_TRUE(manager->UserAddTask(t));
        // EXPECT is used because the fatal ASSERT macros need a function returning void; after a
        // failed wait the code below still runs.
        EXPECT_TRUE(WaitUntil([&] { return log.Count() == 1; }, 10000));
        auto entries = log.Copy();
        // Without a callback there is no element 0 to return, hence the default entry.
        return entries.empty() ? CallbackLog::Entry{} : entries[0];
    }

    ModbusRtuPeer peer;
    std::unique_ptr<CCommuManage> manager;
};

} // namespace

TEST_F(SerialLink, ReadsAndWritesRegisters)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(manager->UserGetCommuState(), COMMU_CONNECTED);
    peer.Set(0x1000, 0x1234);
    peer.Set(0x1003, 0xFFFF);
    auto read = Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x1000, 4, 2000, 1));
    EXPECT_EQ(read.byResult, TASK_RESULT_OK);
    EXPECT_EQ(read.data, (std::vector<u16>{0x1234, 0, 0, 0xFFFF}));

    tagTaskItem w = MakeTask(TASK_TYPE_ONCE, 2, 6, 0x1010, 1, 2000, 1);
    w.wData[0] = 0xBEEF;
    EXPECT_EQ(Run(w).byResult, TASK_RESULT_OK);
    EXPECT_EQ(peer.Get(0x1010), 0xBEEF);

    tagTaskItem block = MakeTask(TASK_TYPE_ONCE, 3, 16, 0x1020, 3, 2000, 1);
    block.wData[0] = 1;
    block.wData[1] = 2;
    block.wData[2] = 3;
    EXPECT_EQ(Run(block).byResult, TASK_RESULT_OK);
    // The last of the three registers, 0x1020 + 2, shows that the whole block arrived.
    EXPECT_EQ(peer.Get(0x1022), 3);
}

TEST_F(SerialLink, ExceptionAnswerEndsTheRunAtOnce)
{
    ASSERT_TRUE(Open());
    // 0x2000 lies beyond the peer's registers, which end at 0x1063. Three sends are allowed, yet
    // one request is expected because the exception already counts as the answer.
    auto e = Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x2000, 2, 2000, 3));
    EXPECT_EQ(e.byResult, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
    EXPECT_EQ(peer.Requests(), 1);
}

TEST_F(SerialLink, SilentStationTimesOutAfterItsRetries)
{
    ASSERT_TRUE(Open());
    peer.SetMute(true);
    // The final argument is the total number of sends, not extra retries: 3 gives three requests,
    // which the peer counts even while mute.
    auto e = Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x1000, 2, 50, 3));
    EXPECT_EQ(e.byResult, TASK_RESULT_TIMEOUT);
    EXPECT_EQ(peer.Requests(), 3);
    peer.SetMute(false);
    EXPECT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x1000, 1, 2000, 1)).byResult, TASK_RESULT_OK);
}

TEST_F(SerialLink, LineSettingsAreApplied)
{
    tagSerialInfo info;
    info.nBaud = 9600;
    info.nDataBits = 7;
    info.nStopBits = 2;
    info.cParity = 'e';
    ASSERT_TRUE(Open(info));
    // A pseudo-terminal keeps speed, stop bits and raw mode; it forces 8 bits without parity,
    // so those two are checked on the settings built for the port.
    termios tio{};
    // Line settings belong to the terminal, not to a descriptor, so the peer's own slave
    // descriptor shows what the transport set.
    ASSERT_EQ(tcgetattr(peer.SlaveFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_lflag & ICANON);
    EXPECT_FALSE(tio.c_lflag & ECHO);
    EXPECT_FALSE(tio.c_oflag & OPOST);
    termios built{};
    ASSERT_TRUE(CCommuSerial::BuildLineSettings(info, built));
    // The character size is a field of several bits, so it is masked and compared rather than
    // tested as a flag.
    EXPECT_EQ(built.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_TRUE(built.c_cflag & PARENB);
    // Even parity is PARENB set with PARODD clear.
    EXPECT_FALSE(built.c_cflag & PARODD);
    info.cParity = 'o';
    ASSERT_TRUE(CCommuSerial::BuildLineSettings(info, built));
    EXPECT_TRUE(built.c_cflag & PARODD);
}

TEST_F(SerialLink, SecondOpenOfThePortIsRefused)
{
    ASSERT_TRUE(Open());
    tagSerialInfo info;
    info.nPort = COM;
    CCommuSerial second(info);
    EXPECT_FALSE(second.Connect());
    EXPECT_EQ(second.GetCommuState(), COMMU_DISCONNECTED);
    // Destroying the manager closes the first open, which the next Connect depends on.
    manager.reset();
    EXPECT_TRUE(second.Connect()) << "free again once the first closed it";
    second.Disconnect();
}

TEST_F(SerialLink, RefusedLineSettingsCloseThePortAgain)
{
    tagSerialInfo bad;
    bad.nPort = COM;
    // Each change starts from a fresh copy, so one bad field alone causes each refusal. The first
    // parity is the digit zero, not the letter o.
    for (auto change : std::vector<std::function<void(tagSerialInfo&)>>{
             [](tagSerialInfo& i) { i.cParity = '0'; }, [](tagSerialInfo& i) { i.nBaud = 12345; },
             [](tagSerialInfo& i) { i.nDataBits = 9; }, [](tagSerialInfo& i) { i.nStopBits = 3; }}) {
        tagSerialInfo i = bad;
        change(i);
        CCommuSerial serial(i);
        EXPECT_FALSE(serial.Connect());
        EXPECT_EQ(serial.GetCommuState(), COMMU_DISCONNECTED);
    }
    // A port left open by a refused attempt would make this open fail, as a second open is
    // refused.
    EXPECT_TRUE(Open());
}

TEST_F(SerialLink, MissingDeviceFails)
{
    CCommuSerial::SetComDevicePath(COM, "/nonexistent/tty");
    EXPECT_FALSE(Open());
    EXPECT_EQ(manager->UserGetCommuState(), COMMU_DISCONNECTED);
}

TEST(SerialPortNames, ComNumbersMapToDevices)
{
    struct Case {
        int com;
        const char* path;
    };
    // Both ends of each range are checked: 1-16 map to ttyS from 0, 17-48 to ttyUSB and 49-80 to
    // ttyACM, so 48 gives 48 - 17 = 31. Numbers outside 1-80 give an empty path.
    for (const Case c :
         {Case{1, "/dev/ttyS0"}, Case{16, "/dev/ttyS15"}, Case{17, "/dev/ttyUSB0"}, Case{48, "/dev/ttyUSB31"},
          Case{49, "/dev/ttyACM0"}, Case{80, "/dev/ttyACM31"}, Case{0, ""}, Case{81, ""}})
        EXPECT_EQ(CCommuSerial::GetComDevicePath(c.com), c.path) << c.com;
    // The environment variable takes precedence over the table, which would give /dev/ttyS4 for 5.
    setenv("KIVORA_COM5", "/dev/serial/by-id/adapter", 1);
    EXPECT_EQ(CCommuSerial::GetComDevicePath(5), "/dev/serial/by-id/adapter");
    unsetenv("KIVORA_COM5");
}

TEST(SerialPortNames, IsExistComparesPortAndSettings)
{
    tagSerialInfo mine;
    CCommuSerial serial(mine);
    tagSerialInfo other = mine;
    // The result has three values: 1 for the same port and settings, -1 for the same port with
    // other settings, 0 for another port.
    EXPECT_EQ(serial.IsExist(other), 1);
    other.nBaud = 9600;
    EXPECT_EQ(serial.IsExist(other), -1);
    other = mine;
    other.cParity = 'e';
    EXPECT_EQ(serial.IsExist(other), -1);
    // The parity still differs here, so 0 shows that another port outweighs differing settings.
    other.nPort = 2;
    EXPECT_EQ(serial.IsExist(other), 0);
}

TEST_F(SerialLink, UnpluggedAdapterIsNoticedAndTheLinkComesBack)
{
    ASSERT_TRUE(Open());
    ASSERT_EQ(Run(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x1000, 1, 2000, 1)).byResult, TASK_RESULT_OK);
    peer.Unplug();
    // Any state but connected will do, since the manager may already be trying to reconnect.
    ASSERT_TRUE(WaitUntil([&] { return manager->UserGetCommuState() != COMMU_CONNECTED; }, 10000));
    // The adapter is plugged in again (here: the port now names a new pseudo-terminal).
    ModbusRtuPeer again;
    // Set before the path changes, so the value is in place before the link can return; the old
    // peer never held 42, so reading it proves the new one answered.
    again.Set(0x1001, 42);
    CCommuSerial::SetComDevicePath(COM, again.SlavePath());
    // The test does not call UserConnect again; the manager has to reconnect by itself and pick up
    // the new path.
    ASSERT_TRUE(WaitUntil([&] { return manager->UserGetCommuState() == COMMU_CONNECTED; }, 15000));
    auto e = Run(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x1001, 1, 2000, 1));
    EXPECT_EQ(e.byResult, TASK_RESULT_OK);
    EXPECT_EQ(e.data, std::vector<u16>{42});
    // The second peer is local and is destroyed before TearDown runs, so the manager using it must
    // go first.
    manager.reset();
}
