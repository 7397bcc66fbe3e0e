// Drive descriptions, set-up files and the command line of drivesim.
#include "Simulator.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace drivesim {
namespace {

// Text goes through the three parsers, ParseDriveLine, ParseSetupFile and ParseCommandLine, and
// the tests check the DriveSetup or SimOptions they fill. A parser returns false for bad input and
// explains it in the error string. Drives from a file or a command line gather in the drives of
// SimOptions, which Simulator::Start takes. Start makes its own checks on the complete set, such
// as unknown parameters and drives that clash with each other.
TEST(SetupTest, DriveLineTakesModelVersionAndKeys)
{
    DriveSetup d;
    std::string error;
    // Spaces after a comma are dropped, but the one inside "Pump 1" is kept. A key that is a
    // parameter code goes into values instead of a field of its own.
    ASSERT_TRUE(ParseDriveLine("KV300:1.00, name=Pump 1, station=7, ip=127.0.0.9, com=3, password=42, "
                               "type-code=768, P00.07=35.00",
                               1, &d, &error))
        << error;
    EXPECT_EQ("KV300", d.model);
    EXPECT_EQ("1.00", d.version);
    EXPECT_EQ("Pump 1", d.name);
    EXPECT_EQ(7, d.station);
    // The first part of the address is in the highest byte: 0x7F is 127 and the last byte is 9.
    EXPECT_EQ(0x7F000009u, d.ip);
    EXPECT_EQ(3, d.com);
    EXPECT_EQ(42, d.password);
    EXPECT_EQ(768, d.typeCode);
    ASSERT_EQ(1u, d.values.size());
    EXPECT_EQ("P00.07", d.values[0].first);

    // d still holds the first line's results, so the empty version below also shows that parsing
    // clears what an earlier line left.
    ASSERT_TRUE(ParseDriveLine("uMPX", 3, &d, &error));
    EXPECT_EQ("", d.version);
    EXPECT_EQ(0x7F000004u, d.ip); // the n-th drive defaults to 127.0.0.(n+1)
    EXPECT_EQ("uMPX-3", d.name);
}

TEST(SetupTest, DriveLineRefusesBadValues)
{
    const char* bad[] = {
        "",                // no model
        "KV300,station=0", // stations are 1..247
        "KV300,station=300",
        "KV300,ip=10.0.0.5", // only loopback addresses
        "KV300,ip=not-an-address",
        "KV300,password=70000",
        "KV300,colour=red", // unknown key
    };
    // Both objects are new in each pass, so a message left by an earlier line cannot satisfy the
    // second check.
    for (const char* text : bad) {
        DriveSetup d;
        std::string error;
        EXPECT_FALSE(ParseDriveLine(text, 1, &d, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Gives each test its own folder. The process id and the test name keep tests that run side by
// side from touching each other's files.
struct TempDir : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override
    {
        dir =
            std::filesystem::temp_directory_path() / ("drivesim-setup-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a parser opens it.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
};

TEST_F(TempDir, SetupFileListsDrivesAndSettings)
{
    const std::string path = Write("a.sim", "# comment\n"
                                            "database = db\n"
                                            "tcp-port = 0\nudp-port = 7000\nosci-port = 7001\n"
                                            "drive = KV300:1.00, name=A\n"
                                            "drive = VQ7400, name=B\n"
                                            "command = run 1\n");
    SimOptions o;
    std::string error;
    ASSERT_TRUE(ParseSetupFile(path, &o, &error)) << error;
    EXPECT_EQ((dir / "db").string(), o.databaseFolder); // relative to the file
    EXPECT_EQ(0, o.tcpPort);
    EXPECT_EQ(7000, o.udpPort);
    EXPECT_EQ(7001, o.osciPort);
    ASSERT_EQ(2u, o.drives.size());
    EXPECT_EQ(0x7F000003u, o.drives[1].ip);
    EXPECT_EQ((std::vector<std::string>{"run 1"}), o.startCommands);
}

TEST_F(TempDir, SetupFileErrorsNameTheLine)
{
    SimOptions o;
    std::string error;
    EXPECT_FALSE(ParseSetupFile(Write("b.sim", "drive = KV300\nudp-port = 99999\n"), &o, &error));
    EXPECT_NE(std::string::npos, error.find(":2:"));
    EXPECT_FALSE(ParseSetupFile(Write("c.sim", "just words\n"), &o, &error));
    EXPECT_FALSE(ParseSetupFile((dir / "missing.sim").string(), &o, &error));
}

TEST(SetupTest, CommandLineAndStartChecks)
{
    // Both spellings of an option are covered, with the value as the next argument and after an
    // equals sign.
    const char* argv[] = {"drivesim", "--drive", "KV300:1.00", "--drive=uMPX", "--tcp-port", "0",         "--links",
                          "tcp,udp",  "--fault", "2:7",        "--ready-file", "/tmp/x",     "--no-stdin"};
    SimOptions o;
    bool help = false;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(13, const_cast<char**>(argv), &o, &help, &error)) << error;
    EXPECT_FALSE(help);
    EXPECT_EQ(2u, o.drives.size());
    // The list given to --links replaces the default set, so a link it does not name is off.
    EXPECT_FALSE(o.rtu);
    // The option is turned into the console command of the same meaning: "2:7" is fault 7 on drive
    // 2.
    EXPECT_EQ((std::vector<std::string>{"fault 2 7"}), o.startCommands);
    EXPECT_EQ("/tmp/x", o.readyFile);

    const char* bad[] = {"drivesim", "--links", "serial"};
    EXPECT_FALSE(ParseCommandLine(3, const_cast<char**>(bad), &o, &help, &error));
    // The option is the last argument, so its value is missing and the parser must not read past
    // the count of 2.
    const char* dangling[] = {"drivesim", "--drive"};
    EXPECT_FALSE(ParseCommandLine(2, const_cast<char**>(dangling), &o, &help, &error));

    // Start refuses what cannot be simulated, before anything listens.
    ManualClock clock;
    Simulator sim;
    SimOptions s;
    s.databaseFolder = test::DatabaseFolder();
    // The same simulator is started three times in a row, so each refusal has to leave it fit for
    // another try.
    EXPECT_FALSE(sim.Start(s, &clock, &error)); // no drives
    DriveSetup d;
    ParseDriveLine("KV300,P77.01=3", 1, &d, &error);
    s.drives = {d};
    EXPECT_FALSE(sim.Start(s, &clock, &error));
    EXPECT_NE(std::string::npos, error.find("P77.01"));
    ParseDriveLine("KV300,ip=127.0.0.9", 1, &d, &error);
    s.drives = {d, d};
    EXPECT_FALSE(sim.Start(s, &clock, &error));
    EXPECT_NE(std::string::npos, error.find("share"));
    // No drive of a refused set stays behind.
    EXPECT_EQ(0u, sim.Count());
}

} // namespace
} // namespace drivesim
