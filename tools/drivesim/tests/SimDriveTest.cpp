// The simulated drive on its own: registers, refusals, control word, ramp and faults, with a clock
// moved by hand.
#include "SimDrive.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace drivesim {
namespace {

using test::Load;

struct DriveFixture : ::testing::Test {
    ManualClock clock;
    std::unique_ptr<SimDrive> Make(const std::string& model, const std::string& version, DriveSetup setup = {})
    {
        setup.model = model;
        return std::make_unique<SimDrive>(Load(model, version), setup, &clock);
    }
    static uint16_t Get(SimDrive& d, int reg, Link link = Link::Modbus)
    {
        uint16_t v = 0xDEAD;
        EXPECT_EQ(kOk, d.Read(link, static_cast<uint16_t>(reg), 1, &v)) << "register " << reg;
        return v;
    }
    static uint8_t Put(SimDrive& d, int reg, uint16_t v)
    {
        return d.Write(Link::Modbus, static_cast<uint16_t>(reg), 1, &v);
    }
    void Seconds(double s) { clock.Advance(static_cast<uint64_t>(s * 1000)); }
};

TEST(SimModelTest, LoadsTablesOfAModelAndVersion)
{
    const SimModel m = Load("KV300", "1.00");
    EXPECT_EQ("100", m.version);
    EXPECT_EQ(8192, m.row.controlAddr);
    EXPECT_EQ(14u, m.status.size());
    EXPECT_EQ(21u, m.alarms.size()); // the continuation row is no alarm of its own
    EXPECT_EQ(11u, m.ethSignals.size());
    ASSERT_NE(nullptr, m.FindCode("P00.07"));
    EXPECT_EQ(7, m.FindCode("P00.07")->comAddr);
    EXPECT_EQ(nullptr, m.FindCode("P00.15")); // only in version 1.10
    const Param* control = nullptr;
    for (const Param& p : m.params)
        if (p.comAddr == 8192)
            control = &p;
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(-1, control->group); // listed after the extra-section marker

    EXPECT_NE(nullptr, Load("KV300", "110").FindCode("P00.15"));
    EXPECT_TRUE(Load("KV300", "").FindCode("P00.07")); // no version: the first of the file
}

TEST(SimModelTest, RefusesUnknownModelsAndVersions)
{
    SimModel m;
    std::string error;
    EXPECT_FALSE(LoadModel(test::DatabaseFolder(), "EN", "KV999", "", &m, &error));
    EXPECT_NE(std::string::npos, error.find("KV999"));
    EXPECT_FALSE(LoadModel(test::DatabaseFolder(), "EN", "KV300", "9.99", &m, &error));
    EXPECT_NE(std::string::npos, error.find("9.99"));
    EXPECT_FALSE(LoadModel(test::DatabaseFolder(), "XX", "KV300", "", &m, &error));
    EXPECT_FALSE(LoadModel("/nonexistent", "EN", "KV300", "", &m, &error));
    EXPECT_TRUE(LoadModel(test::DatabaseFolder(), "CN", "VQ7400", "2.10", &m, &error)) << error;
}

TEST(SimModelTest, DamagedDatabasesGiveAClearError)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("drivesim-damaged-" + std::to_string(getpid()));
    fs::create_directories(dir);
    SimModel m;
    std::string error;
    std::ofstream(dir / "MACHINE_LIST.kxdb") << "this is no database";
    EXPECT_FALSE(LoadModel(dir.string(), "EN", "KV300", "", &m, &error));
    EXPECT_FALSE(error.empty());

    // A real model list, but the model's file lacks its parameter table.
    fs::copy_file(fs::path(test::DatabaseFolder()) / "MACHINE_LIST.kxdb", dir / "MACHINE_LIST.kxdb",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "EN_KV300.kxdb") << "";
    EXPECT_FALSE(LoadModel(dir.string(), "EN", "KV300", "", &m, &error));
    EXPECT_NE(std::string::npos, error.find("version")) << error;
    std::ofstream(dir / "EN_KV300.kxdb") << std::string(4096, 'x');
    EXPECT_FALSE(LoadModel(dir.string(), "EN", "KV300", "", &m, &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

TEST(SimModelTest, TextToRawFollowsTheScale)
{
    uint16_t raw = 0;
    ASSERT_TRUE(TextToRaw("12.34", 100, &raw));
    EXPECT_EQ(1234, raw);
    ASSERT_TRUE(TextToRaw("-5.5", -10, &raw));
    EXPECT_EQ(0xFFC9, raw);
    ASSERT_TRUE(TextToRaw("0x03FF", 1, &raw));
    EXPECT_EQ(0x03FF, raw);
    EXPECT_FALSE(TextToRaw("By model", 10, &raw));
    EXPECT_FALSE(TextToRaw("70000", 1, &raw));
}

TEST_F(DriveFixture, ParametersStartAtTheirDefaultsAndTheModelCodeAnswers)
{
    auto d = Make("KV300", "1.00");
    EXPECT_EQ(5000, Get(*d, 7));      // P00.07 50.00 Hz
    EXPECT_EQ(100, Get(*d, 8));       // P00.08 10.0 s
    EXPECT_EQ(0x03FF, Get(*d, 1539)); // P06.03 written in hexadecimal
    EXPECT_EQ(768, Get(*d, 12302));   // model code register, the model list's machineCode
    EXPECT_EQ(768, Get(*d, 12302, Link::Udp));
    EXPECT_EQ(4, Get(*d, 25345)); // P99.01 "By model": its lower limit 0.4 kW
    EXPECT_EQ(3, Get(*d, 12288)); // run state: stopped

    auto v = Make("VQ7400", "2.00");
    EXPECT_EQ(7400, Get(*v, 709));
    // The unit record: unit state, the versions, values and fault word of each cell present, and
    // the mask of the P00.08 cells per phase.
    EXPECT_EQ(1, Get(*v, 4105));
    EXPECT_EQ(0x0205, Get(*v, 4112));
    EXPECT_EQ(7800, Get(*v, 4160 + 12 + 5)); // phase B, cell 6
    EXPECT_EQ(0, Get(*v, 4160 + 6));         // phase A, cell 7 is not there
    EXPECT_EQ(35, Get(*v, 4208 + 24));
    EXPECT_EQ(0, Get(*v, 4256));
    EXPECT_EQ(0x003F, Get(*v, 4306));

    DriveSetup s;
    s.typeCode = 1234;
    s.values = {{"P00.07", "35.00"}};
    auto o = Make("KV300", "1.00", s);
    EXPECT_EQ(1234, Get(*o, 12302));
    EXPECT_EQ(3500, Get(*o, 7));
}

TEST_F(DriveFixture, RefusesWhatARealDriveRefuses)
{
    auto d = Make("KV300", "1.00");
    ASSERT_EQ(kOk, Put(*d, 8192, kCmdRunForward));
    struct Case {
        const char* what;
        bool write;
        int reg;
        uint16_t count_or_value;
        uint8_t code;
    } cases[] = {
        {"read of a register that does not exist", false, 100, 1, kIllegalAddress},
        {"read running into a gap", false, 12, 5, kIllegalAddress},
        {"write of a read-only parameter", true, 1540, 10, kRefused},
        {"write of the model code", true, 12302, 1, kRefused},
        {"write of a status value", true, 12290, 1, kRefused},
        {"write of a register that does not exist", true, 100, 1, kIllegalAddress},
        {"option out of range", true, 0, 3, kIllegalValue},
        {"frequency above the limit held by another parameter", true, 7, 6000, kIllegalValue},
        {"unknown control command", true, 8192, 10, kIllegalValue},
        {"stop-only parameter while running", true, 3, 4000, kBusyRunning},
    };
    for (const Case& c : cases) {
        uint16_t buf[8] = {};
        const uint8_t rc = c.write ? Put(*d, c.reg, c.count_or_value)
                                   : d->Read(Link::Modbus, static_cast<uint16_t>(c.reg), c.count_or_value, buf);
        EXPECT_EQ(c.code, rc) << c.what;
    }
    // A multi-register write is all or nothing.
    const uint16_t three[3] = {2, 0, 5}; // P00.00, P00.01 fine, P00.02 out of range
    EXPECT_EQ(kIllegalValue, d->Write(Link::Modbus, 0, 3, three));
    EXPECT_EQ(1, Get(*d, 0));
    const uint16_t two[2] = {0, 2};
    EXPECT_EQ(kOk, d->Write(Link::Modbus, 0, 2, two));
    EXPECT_EQ(2, Get(*d, 1));
}

TEST_F(DriveFixture, ControlWordRunsTheRampAndStops)
{
    DriveSetup s;
    s.values = {{"P00.07", "35.00"}};
    auto d = Make("KV300", "1.00", s); // 50 Hz in 10 s both ways
    ASSERT_EQ(kOk, Put(*d, 8192, kCmdRunForward));
    Seconds(5);
    EXPECT_EQ(2500, Get(*d, 12290)); // running frequency 25.00 Hz
    EXPECT_EQ(1, Get(*d, 12288));    // running forward
    EXPECT_EQ(3500, Get(*d, 12289)); // set frequency
    EXPECT_GT(Get(*d, 12292), 0);    // output current
    Seconds(10);
    EXPECT_EQ(3500, Get(*d, 12290)); // held at the reference

    ASSERT_EQ(kOk, Put(*d, 8193, 2000)); // communication reference 20.00 Hz wins
    Seconds(10);
    EXPECT_EQ(2000, Get(*d, 12290));

    ASSERT_EQ(kOk, Put(*d, 8192, kCmdStop));
    Seconds(2);
    EXPECT_EQ(1000, Get(*d, 12290));
    EXPECT_EQ(1, Get(*d, 12288)); // still turning while it ramps down
    Seconds(3);
    EXPECT_EQ(0, Get(*d, 12290));
    EXPECT_EQ(3, Get(*d, 12288));
    EXPECT_EQ(0, Get(*d, 12292));

    ASSERT_EQ(kOk, Put(*d, 8192, kCmdRunReverse));
    Seconds(1);
    EXPECT_EQ(2, Get(*d, 12288));
    ASSERT_EQ(kOk, Put(*d, 8192, kCmdCoastStop));
    EXPECT_EQ(0, Get(*d, 12290));
    ASSERT_EQ(kOk, Put(*d, 8192, kCmdJogForward));
    Seconds(10);
    EXPECT_EQ(500, Get(*d, 12290));
    EXPECT_EQ(5, Get(*d, 12288));
    EXPECT_EQ(kCmdJogForward, Get(*d, 8192)); // the control word reads back
}

// A run or jog the other way while turning ramps down through zero and up in the new direction,
// at the deceleration and acceleration rates, in small steps and in one long step alike.
TEST_F(DriveFixture, ReversingWhileTurningRampsThroughZero)
{
    const struct {
        uint16_t command;
        double endHz; // signed: negative is reverse
    } cases[] = {{kCmdJogReverse, -5.0}, {kCmdRunReverse, -35.0}};
    for (const auto& c : cases) {
        DriveSetup s;
        s.values = {{"P00.07", "35.00"}};
        auto d = Make("KV300", "1.00", s); // 50 Hz in 10 s both ways
        auto signedHz = [&] {
            const std::string text = d->Describe();
            const bool reverse = text.rfind("running reverse", 0) == 0 || text.rfind("jogging reverse", 0) == 0;
            return reverse ? -d->Frequency() : d->Frequency();
        };
        ASSERT_EQ(kOk, d->Command(kCmdRunForward));
        Seconds(10);
        ASSERT_DOUBLE_EQ(signedHz(), 35.0);
        ASSERT_EQ(kOk, d->Command(c.command));
        EXPECT_DOUBLE_EQ(signedHz(), 35.0) << "no jump at the command";
        EXPECT_NE(d->Describe().find("(reversing)"), std::string::npos) << d->Describe();
        double last = signedHz();
        for (int step = 0; step < 40; ++step) { // 20 s in half seconds: 2.5 Hz per step at most
            Seconds(0.5);
            const double now = signedHz();
            EXPECT_LE(now, last + 1e-9) << c.command << " step " << step;
            EXPECT_GE(now, last - 2.5 - 1e-9) << c.command << " step " << step;
            last = now;
        }
        EXPECT_NEAR(last, c.endHz, 1e-9) << c.command;
        EXPECT_EQ(d->Describe().find("(reversing)"), std::string::npos) << d->Describe();

        // One long step: 7 s down to zero, the remaining 1 s up the other way.
        auto e = Make("KV300", "1.00", s);
        ASSERT_EQ(kOk, e->Command(kCmdRunForward));
        Seconds(10);
        ASSERT_EQ(kOk, e->Command(c.command));
        Seconds(8);
        EXPECT_NEAR(e->Frequency(), 5.0, 1e-9) << c.command;
        if (c.command == kCmdRunReverse) {
            EXPECT_EQ(2, Get(*e, 12288)); // running reverse
        } else {
            EXPECT_EQ(e->Describe().rfind("jogging reverse", 0), 0u) << e->Describe();
        }
    }
}

TEST_F(DriveFixture, InjectedFaultSetsFaultWordAndRecordsUntilReset)
{
    DriveSetup s;
    s.values = {{"P00.07", "35.00"}};
    auto d = Make("KV300", "1.00", s);
    ASSERT_EQ(kOk, Put(*d, 8192, kCmdRunForward));
    Seconds(10);
    std::string msg;
    ASSERT_TRUE(d->InjectFault(7, &msg));
    EXPECT_NE(std::string::npos, msg.find("OV1"));
    EXPECT_EQ(4, Get(*d, 12288)); // run state: fault
    EXPECT_EQ(0, Get(*d, 12290));
    EXPECT_EQ(7, Get(*d, 1792));    // P07.00 current fault
    EXPECT_EQ(3500, Get(*d, 1795)); // P07.03 frequency at the fault
    EXPECT_GT(Get(*d, 1796), 0);    // P07.04 current at the fault
    EXPECT_FALSE(d->InjectFault(5, &msg));
    EXPECT_EQ(kRefused, Put(*d, 8192, kCmdRunForward));

    ASSERT_EQ(kOk, Put(*d, 8192, kCmdFaultReset));
    EXPECT_EQ(0, Get(*d, 1792));
    EXPECT_EQ(3, Get(*d, 12288));
    EXPECT_EQ(3500, Get(*d, 1795)); // the record stays
    ASSERT_TRUE(d->InjectFault(10, &msg));
    EXPECT_EQ(10, Get(*d, 1792));
    EXPECT_EQ(7, Get(*d, 1793)); // P07.01 previous fault
    EXPECT_FALSE(d->InjectFault(0, &msg));
}

TEST_F(DriveFixture, FaultWordsOfThePowerCellModels)
{
    std::string msg;
    auto v = Make("VQ7400", "2.00");
    ASSERT_TRUE(v->InjectFault(35, &msg)); // bit 34: second 32-bit mask, bit 2
    uint16_t words[6] = {};
    ASSERT_EQ(kOk, v->Read(Link::Modbus, 4320, 6, words));
    EXPECT_EQ((std::vector<uint16_t>{0, 0, 4, 0, 0, 0}), std::vector<uint16_t>(words, words + 6));
    // The database lists the fault words as read-only rows too: the computed word still answers,
    // on UDP as well, and a write stays refused.
    EXPECT_EQ(4, Get(*v, 4322, Link::Udp));
    EXPECT_EQ(kRefused, Put(*v, 4322, 0));
    EXPECT_EQ(4, Get(*v, 4000));
    EXPECT_EQ(35, Get(*v, 26624)); // P08.00 last fault code
    // A further fault adds its bit; faults 45..60 also set bit code - 45 of cell A1's fault word.
    ASSERT_TRUE(v->InjectFault(4, &msg)) << msg;
    ASSERT_TRUE(v->InjectFault(46, &msg)) << msg;
    ASSERT_TRUE(v->InjectFault(64, &msg)) << msg; // bit 31 of the second mask
    ASSERT_EQ(kOk, v->Read(Link::Modbus, 4320, 6, words));
    EXPECT_EQ((std::vector<uint16_t>{8, 0, 0x2004, 0x8000, 0, 0}), std::vector<uint16_t>(words, words + 6));
    EXPECT_EQ(2, Get(*v, 4256));
    EXPECT_EQ(kOk, Put(*v, 8192, kCmdFaultReset));
    EXPECT_EQ(0, Get(*v, 4322));
    EXPECT_EQ(0, Get(*v, 4256));

    auto u = Make("uMPX", "1.00");
    ASSERT_TRUE(u->InjectFault(18, &msg)); // word 1, bit 1
    uint16_t uw[4] = {};
    ASSERT_EQ(kOk, u->Read(Link::Modbus, 0x3010, 4, uw));
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 0, 0}), std::vector<uint16_t>(uw, uw + 4));
    ASSERT_TRUE(u->InjectFault(64, &msg)) << msg;
    ASSERT_TRUE(u->InjectFault(1, &msg)) << msg;
    ASSERT_EQ(kOk, u->Read(Link::Modbus, 0x3010, 4, uw));
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 0, 0x8000}), std::vector<uint16_t>(uw, uw + 4));
    EXPECT_EQ(3, Get(*u, 4096)); // uMPX counts fault as 3
    EXPECT_EQ(kOk, Put(*u, 8192, kCmdFaultReset));
    EXPECT_EQ(1, Get(*u, 4096));
    EXPECT_EQ(0, Get(*u, 0x3011));
}

TEST_F(DriveFixture, AlarmsOfThePowerCellModelsLeaveTheDriveRunning)
{
    std::string msg;
    auto v = Make("VQ7400", "2.00");
    ASSERT_EQ(kOk, Put(*v, 8192, kCmdRunForward));
    ASSERT_TRUE(v->InjectAlarm(2, &msg));
    ASSERT_TRUE(v->InjectAlarm(21, &msg)); // word 1, bit 4
    uint16_t w[4] = {};
    ASSERT_EQ(kOk, v->Read(Link::Modbus, 4330, 4, w));
    EXPECT_EQ((std::vector<uint16_t>{2, 16, 0, 0}), std::vector<uint16_t>(w, w + 4));
    EXPECT_EQ(1, Get(*v, 4000)); // still running
    v->ClearAlarms();
    EXPECT_EQ(0, Get(*v, 4331));

    auto u = Make("uMPX", "1.00");
    ASSERT_TRUE(u->InjectAlarm(4, &msg));
    EXPECT_EQ(1, Get(*u, 4104));   // status item 8: the alarm flag
    EXPECT_EQ(8, Get(*u, 0x3010)); // the words of the fault register
    EXPECT_EQ(1, Get(*u, 4096));   // not in fault
    u->ClearAlarms();
    EXPECT_EQ(0, Get(*u, 4104));
    EXPECT_EQ(0, Get(*u, 0x3010));

    auto k = Make("KV300", "1.00");
    EXPECT_FALSE(k->InjectAlarm(1, &msg));
    EXPECT_FALSE(v->InjectAlarm(65, &msg));
}

// The VQ7400's alarm words as alarm handling reads them: flag, group, bits, bits of group 99.
TEST_F(DriveFixture, AlarmGroupsAndBitsOfTheVq7400)
{
    std::string msg;
    auto v = Make("VQ7400", "2.00");
    auto words = [&] {
        uint16_t w[4] = {};
        EXPECT_EQ(kOk, v->Read(Link::Modbus, 4330, 4, w));
        return std::vector<uint16_t>(w, w + 4);
    };
    struct Step {
        int group, bit;
        std::vector<uint16_t> words;
    } steps[] = {
        {98, 0, {1, 98, 1, 0}},       {98, 2, {1, 98, 5, 0}}, // the same group adds its bit
        {99, 15, {1, 99, 0, 0x8000}},                         // another group starts afresh; group 99 in the last word
        {99, 0, {1, 99, 0, 0x8001}},  {5, 3, {1, 5, 8, 0}},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(v->InjectAlarmBit(s.group, s.bit, &msg)) << msg;
        EXPECT_EQ(words(), s.words) << s.group << " " << s.bit;
    }
    v->ClearAlarms();
    EXPECT_EQ(words(), (std::vector<uint16_t>{0, 0, 0, 0}));
    EXPECT_FALSE(v->InjectAlarmBit(100, 0, &msg));
    EXPECT_FALSE(v->InjectAlarmBit(1, 16, &msg));
    auto u = Make("uMPX", "1.00");
    EXPECT_FALSE(u->InjectAlarmBit(1, 0, &msg));
}

// What the control panel writes besides the run commands: jog stop and pre-excitation, the uMPX
// command registers, and the VQ7400's control channel, bypass word and cabinet count.
TEST_F(DriveFixture, ThePanelsOtherCommandsAndWords)
{
    auto k = Make("KV300", "1.00");
    ASSERT_EQ(kOk, Put(*k, 8192, kCmdJogForward));
    Seconds(1);
    ASSERT_EQ(kOk, Put(*k, 8192, kCmdJogStop));
    Seconds(10);
    EXPECT_EQ(3, Get(*k, 12288)) << "the jog ramped down";
    ASSERT_EQ(kOk, Put(*k, 8192, kCmdJogStop)) << "jog stop is taken while stopped";
    ASSERT_EQ(kOk, Put(*k, 8192, kCmdPreExcitation));
    EXPECT_EQ(3, Get(*k, 12288));

    auto u = Make("uMPX", "1.00");
    struct Step {
        int reg;
        uint16_t value;
        uint8_t code;
        int state;          // status item 0 afterwards
        double seconds = 0; // then the time moves on
    } steps[] = {
        {0x1006, 1, kOk, 2, 1},                                  // run
        {0x1002, 1, kOk, 6},                                     // stop: ramping down
        {0x1001, 1, kOk, 1},                                     // coast: stopped at once
        {0x1003, 1, kOk, 5},                                     // jog
        {0x1001, 1, kOk, 1},      {0x1006, 2, kIllegalValue, 1}, // only 1 is a command
        {0x1004, 1, kRefused, 1},                                // a status item without a command
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.code, Put(*u, s.reg, s.value)) << s.reg;
        EXPECT_EQ(s.state, Get(*u, 4096)) << s.reg;
        Seconds(s.seconds);
    }
    std::string msg;
    ASSERT_TRUE(u->InjectFault(2, &msg)) << msg;
    EXPECT_EQ(kOk, Put(*u, 0x1000, 1));
    EXPECT_EQ(1, Get(*u, 4096)) << "reset";

    DriveSetup cabinets;
    cabinets.cabinets = 4;
    auto v = Make("VQ7400", "2.00", cabinets);
    EXPECT_EQ(4, Get(*v, 710));
    EXPECT_EQ(kOk, Put(*v, 1, 2));
    EXPECT_EQ(2, Get(*v, 1));
    ASSERT_EQ(kOk, Put(*v, 8192, kCmdRunForward));
    EXPECT_EQ(kOk, Put(*v, 0x2001, 0x0203));
    EXPECT_EQ(0x0203, Get(*v, 0x2001));
    Seconds(200);
    EXPECT_EQ(5000, Get(*v, 4001)) << "the bypass word is no frequency reference";
    EXPECT_EQ(1, Get(*Make("VQ7400", "2.00"), 710)) << "one cabinet by default";
}

TEST_F(DriveFixture, PasswordLocksParametersButNotStatus)
{
    DriveSetup s;
    s.password = 1234;
    auto d = Make("KV300", "1.00", s);
    uint16_t v = 0;
    EXPECT_EQ(5, d->Read(Link::Modbus, 7, 1, &v)); // the model's pswFaultCode
    EXPECT_EQ(3, Get(*d, 12288));                  // status still answers
    EXPECT_EQ(5, Put(*d, 1536, 1111));
    EXPECT_EQ(kOk, Put(*d, 1536, 1234));
    EXPECT_EQ(5000, Get(*d, 7));
    EXPECT_EQ(0, Get(*d, 1536)); // a password never reads back
}

TEST_F(DriveFixture, KeepAliveAndProbeWritesAreTaken)
{
    auto k = Make("KV300", "1.00");
    EXPECT_EQ(kOk, Put(*k, 0x3200, 1));
    EXPECT_EQ(1, k->KeepAlives());
    EXPECT_EQ(1, Get(*k, 0x3200));
    auto v = Make("VQ7400", "2.00");
    EXPECT_EQ(kOk, Put(*v, 0x3202, 1)); // its keep-alive
    EXPECT_EQ(kOk, Put(*v, 0x3200, 1)); // the reconnect probe
    EXPECT_EQ(2, v->KeepAlives());
    uint16_t hb = 0xFFFF;
    EXPECT_EQ(kOk, v->Read(Link::Modbus, 0, 1, &hb)); // the heartbeat reads register 0
}

} // namespace
} // namespace drivesim
