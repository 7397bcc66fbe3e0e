// Modbus RTU over the pseudo-terminal and Modbus-TCP, each asked by libmodbus's own client.
#include "Simulator.h"
#include "TestSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <unistd.h>

namespace drivesim {
namespace {

struct ModbusLinks : ::testing::Test {
    ManualClock clock;
    Simulator sim;
    modbus_t* rtu = nullptr;
    modbus_t* tcp = nullptr;

    void SetUp() override
    {
        SimOptions o;
        o.databaseFolder = test::DatabaseFolder();
        o.tcpPort = 0; // any free port: tests run side by side
        o.udpPort = 0;
        o.osciPort = 0;
        std::string error;
        DriveSetup kv, vq;
        ASSERT_TRUE(ParseDriveLine("KV300:1.00,station=3,P00.07=35.00", 1, &kv, &error)) << error;
        ASSERT_TRUE(ParseDriveLine("VQ7400:2.00", 2, &vq, &error)) << error;
        o.drives = {kv, vq};
        ASSERT_TRUE(sim.Start(o, &clock, &error)) << error;

        rtu = modbus_new_rtu(sim.RtuPath(0).c_str(), 19200, 'N', 8, 1);
        ASSERT_NE(nullptr, rtu);
        ASSERT_EQ(0, modbus_connect(rtu)) << modbus_strerror(errno);
        modbus_set_slave(rtu, 3);
        modbus_set_response_timeout(rtu, 5, 0); // generous: an answer that must come, under load
        tcp = modbus_new_tcp("127.0.0.2", sim.TcpPort(0));
        ASSERT_NE(nullptr, tcp);
        ASSERT_EQ(0, modbus_connect(tcp)) << modbus_strerror(errno);
        modbus_set_slave(tcp, 3);
        modbus_set_response_timeout(tcp, 5, 0);
    }
    void TearDown() override
    {
        for (modbus_t* c : {rtu, tcp})
            if (c) {
                modbus_close(c);
                modbus_free(c);
            }
        sim.Stop();
    }
    static int Read(modbus_t* c, int reg)
    {
        uint16_t v = 0;
        return modbus_read_registers(c, reg, 1, &v) == 1 ? v : -1000 - errno + MODBUS_ENOBASE;
    }
    static int Refusal(int rc) { return rc == -1 ? errno - MODBUS_ENOBASE : 0; }
};

TEST_F(ModbusLinks, ReadsAndWritesOnBothLinksShareOneDrive)
{
    uint16_t v[15] = {};
    ASSERT_EQ(15, modbus_read_registers(rtu, 0, 15, v)); // a whole run of group P00
    EXPECT_EQ(3500, v[7]);
    EXPECT_EQ(100, v[8]);
    EXPECT_EQ(768, Read(rtu, 12302));
    EXPECT_EQ(768, Read(tcp, 12302));

    ASSERT_EQ(1, modbus_write_register(rtu, 8, 250)); // function 6 on RTU
    EXPECT_EQ(250, Read(tcp, 8));                     // read back over TCP
    const uint16_t two[2] = {300, 310};
    ASSERT_EQ(2, modbus_write_registers(rtu, 8, 2, two)); // function 16
    EXPECT_EQ(310, Read(tcp, 9));
    ASSERT_EQ(1, modbus_write_register(tcp, 257, 100)); // function 6 on TCP: P01.01 1.00 Hz
    EXPECT_EQ(100, Read(rtu, 257));
}

TEST_F(ModbusLinks, AMutedDriveAnswersNothingUntilItIsHeardAgain)
{
    sim.Drive(0).SetMuted(true);
    for (modbus_t* c : {rtu, tcp}) {
        modbus_set_response_timeout(c, 0, 200000); // no answer is to come
        EXPECT_EQ(-1000 - ETIMEDOUT + MODBUS_ENOBASE, Read(c, 8));
        modbus_set_response_timeout(c, 5, 0);
    }
    sim.Drive(0).SetMuted(false);
    for (modbus_t* c : {rtu, tcp}) {
        modbus_flush(c);
        EXPECT_EQ(100, Read(c, 8)); // P00.08 at its default, 10.0 s
    }
}

// Lost answers: the writes are carried out, their answers never come, until the loss is off.
TEST_F(ModbusLinks, LostAnswersLeaveTheWritesCarriedOut)
{
    bool quit = false;
    ASSERT_EQ("drive 1: writes of P01.01 get no answer\n", sim.Execute("lose 1 P01.01", &quit));
    EXPECT_EQ("drive 1: refused: no parameter P99.99\n", sim.Execute("lose 1 P99.99", &quit));
    ASSERT_EQ(1, modbus_write_register(tcp, 8, 250)); // another parameter is answered
    for (uint16_t value : {120, 125}) {
        modbus_set_response_timeout(tcp, 0, 200000); // no answer is to come
        EXPECT_EQ(-1, modbus_write_register(tcp, 257, value));
        EXPECT_EQ(ETIMEDOUT, errno);
        modbus_set_response_timeout(tcp, 5, 0);
        modbus_flush(tcp);
        EXPECT_EQ(value, Read(tcp, 257)) << "reads are answered";
    }
    ASSERT_EQ("drive 1: every write is answered\n", sim.Execute("lose 1 off", &quit));
    ASSERT_EQ(1, modbus_write_register(tcp, 257, 130));
    EXPECT_EQ(130, Read(rtu, 257));
}

TEST_F(ModbusLinks, RefusalsArriveAsExceptionCodes)
{
    uint16_t v[4];
    EXPECT_EQ(2, Refusal(modbus_read_registers(rtu, 100, 1, v)));
    EXPECT_EQ(2, Refusal(modbus_read_registers(tcp, 12, 4, v)));
    EXPECT_EQ(4, Refusal(modbus_write_register(rtu, 1540, 1))); // read-only
    EXPECT_EQ(3, Refusal(modbus_write_register(tcp, 0, 7)));    // out of range
    EXPECT_EQ(3, Refusal(modbus_write_register(rtu, 8192, 0))); // no such command
    uint8_t bits[2];
    EXPECT_EQ(1, Refusal(modbus_read_bits(tcp, 0, 2, bits))); // coils: no such function
    modbus_set_slave(tcp, 9);
    EXPECT_EQ(MODBUS_EXCEPTION_GATEWAY_TARGET, Refusal(modbus_read_registers(tcp, 0, 1, v)));
    // The drive still answers right after every refusal.
    modbus_set_slave(tcp, 3);
    EXPECT_EQ(3500, Read(tcp, 7));
    EXPECT_EQ(3500, Read(rtu, 7));
}

TEST_F(ModbusLinks, ControlWordChangesTheStateAndTheRampFollows)
{
    EXPECT_EQ(3, Read(rtu, 12288)); // stopped
    ASSERT_EQ(1, modbus_write_register(rtu, 8192, kCmdRunForward));
    EXPECT_EQ(1, Read(tcp, 12288));
    clock.Advance(4000);
    EXPECT_EQ(2000, Read(tcp, 12290)); // 50 Hz in 10 s: 20.00 Hz after 4 s
    uint16_t block[14] = {};
    ASSERT_EQ(14, modbus_read_registers(rtu, 12288, 14, block)); // the status block
    EXPECT_EQ(3500, block[1]);
    EXPECT_GT(block[4], 0); // output current
    ASSERT_EQ(1, modbus_write_register(tcp, 8192, kCmdStop));
    clock.Advance(4000);
    EXPECT_EQ(3, Read(rtu, 12288));
    EXPECT_EQ(0, Read(rtu, 12290));
}

TEST_F(ModbusLinks, InjectedFaultShowsInFaultWordAndIsReset)
{
    ASSERT_EQ(1, modbus_write_register(tcp, 8192, kCmdRunForward));
    clock.Advance(10000);
    bool quit = false;
    EXPECT_NE(std::string::npos, sim.Execute("fault 1 6", &quit).find("OC3"));
    EXPECT_EQ(4, Read(rtu, 12288));
    EXPECT_EQ(6, Read(tcp, 1792));
    uint16_t rec[7] = {};
    ASSERT_EQ(7, modbus_read_registers(rtu, 1795, 7, rec)); // the fault-detail read
    EXPECT_EQ(3500, rec[0]);
    EXPECT_EQ(4, Refusal(modbus_write_register(rtu, 8192, kCmdRunForward)));
    ASSERT_EQ(1, modbus_write_register(rtu, 8192, kCmdFaultReset));
    EXPECT_EQ(0, Read(tcp, 1792));
    EXPECT_EQ(3, Read(tcp, 12288));

    // The second drive is a VQ7400: its own fault words, on its own pseudo-terminal.
    EXPECT_NE(std::string::npos, sim.Execute("fault VQ7400-2 1", &quit).find("E001"));
    modbus_t* vq = modbus_new_rtu(sim.RtuPath(1).c_str(), 19200, 'N', 8, 1);
    ASSERT_EQ(0, modbus_connect(vq));
    modbus_set_slave(vq, 1);
    modbus_set_response_timeout(vq, 5, 0);
    uint16_t words[6] = {};
    EXPECT_EQ(6, modbus_read_registers(vq, 4320, 6, words));
    EXPECT_EQ(1, words[0]);
    EXPECT_EQ(7400, Read(vq, 709));
    modbus_close(vq);
    modbus_free(vq);
}

// Terminal numbers are handed out again as soon as a line closes, to any process. A client of a
// stopped drive that opens its path again (a serial link reconnects by path) must find nothing
// there, not a line of the same number that another drive or program has opened since.
TEST(RtuLine, APathOfAStoppedDriveLeadsToNoOtherLine)
{
    ManualClock clock;
    Simulator sim;
    SimOptions o;
    o.databaseFolder = test::DatabaseFolder();
    o.tcp = o.udp = false;
    std::string error;
    DriveSetup kv;
    ASSERT_TRUE(ParseDriveLine("KV300:1.00", 1, &kv, &error)) << error;
    o.drives = {kv};
    ASSERT_TRUE(sim.Start(o, &clock, &error)) << error;
    const std::string path = sim.RtuPath(0);
    char device[PATH_MAX] = {};
    ASSERT_NE(nullptr, realpath(path.c_str(), device)) << path;
    sim.Stop();

    // Open terminals until one has the stopped line's number: the lowest free number comes first.
    std::vector<int> lines;
    bool sameNumber = false;
    while (!sameNumber && lines.size() < 64) {
        const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[64] = {};
        if (m < 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
            if (m >= 0)
                close(m);
            break;
        }
        lines.push_back(m);
        sameNumber = std::string(name) == device;
    }
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_LT(fd, 0) << path << " leads to " << (sameNumber ? "a new line of the same number" : "another line");
    if (fd >= 0)
        close(fd);
    for (int m : lines)
        close(m);
}

} // namespace
} // namespace drivesim
