// The console commands as a user types them, on drives started without links and a clock moved by
// hand.
#include "Simulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace drivesim {
namespace {

class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimOptions o;
        o.databaseFolder = test::DatabaseFolder();
        o.rtu = o.tcp = o.udp = false;
        for (const char* line : {"KV300:1.00,name=KV300 pump,P00.07=35.00", "VQ7400:2.00,name=VQ7400 fan",
                                 "uMPX:1.00,name=it's \"big\""}) {
            DriveSetup d;
            std::string error;
            ASSERT_TRUE(ParseDriveLine(line, static_cast<int>(o.drives.size()) + 1, &d, &error)) << error;
            o.drives.push_back(d);
        }
        std::string error;
        ASSERT_TRUE(sim.Start(o, &clock, &error)) << error;
    }
    std::string Say(const std::string& line)
    {
        bool quit = false;
        return sim.Execute(line, &quit);
    }

    ManualClock clock;
    Simulator sim;
};

TEST_F(Console, UnknownCommandsAndMissingWordsAreNamed)
{
    const struct {
        const char* line;
        const char* reply; // the start of the reply
    } cases[] = {
        {"frobnicate", "unknown command \"frobnicate\""},
        {"frobnicate 1", "unknown command \"frobnicate\""},
        {"RUN 1", "unknown command \"RUN\""},
        {"run", "usage: run D [reverse]\n"},
        {"jog", "usage: jog D [reverse]\n"},
        {"stop", "usage: stop D\n"},
        {"coast", "usage: coast D\n"},
        {"reset", "usage: reset D\n"},
        {"fault 1", "usage: fault D CODE\n"},
        {"alarm 2", "usage: alarm D CODE|clear\n"},
        {"list 1", "usage: list\n"},
        {"run 1 sideways", "usage: run D [reverse]\n"},
        {"jog 1 forward", "usage: jog D [reverse]\n"},
        {"stop 1 now", "usage: stop D\n"},
        // An unquoted name with a blank is two words.
        {"status KV300 pump", "usage: status [D]\n"},
        {"status \"KV300 pump", "missing closing \""},
        {"status \"KV300 pump\"x", "a blank must follow the closing \""},
        {"status KV300", "no drive \"KV300\""},
        {"run 9", "no drive \"9\""},
    };
    for (const auto& c : cases) {
        const std::string reply = Say(c.line);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << c.line << " -> " << reply;
    }
    // Where a drive name was wrong or missing, the reply says how to name one.
    EXPECT_NE(Say("status KV300 pump").find("quote a name that holds blanks"), std::string::npos);
    EXPECT_NE(Say("status KV300").find("quote a name that holds blanks"), std::string::npos);
    // None of them touched a drive.
    EXPECT_EQ(sim.Drive(0).State(), SimDrive::RunState::Stopped);
    EXPECT_EQ(Say(""), "");
    EXPECT_EQ(Say("   "), "");
}

TEST_F(Console, DrivesAreNamedByNumberOrQuotedName)
{
    EXPECT_EQ(Say("status \"KV300 pump\"").rfind("drive 1: stopped", 0), 0u);
    EXPECT_EQ(Say("  run   'VQ7400 fan'  ").rfind("drive 2: running forward", 0), 0u);
    EXPECT_EQ(sim.Drive(1).State(), SimDrive::RunState::Running);
    EXPECT_EQ(Say("run \"KV300 pump\" reverse").rfind("drive 1: running reverse", 0), 0u);
    EXPECT_NE(Say("fault \"KV300 pump\" 4").find("OC1"), std::string::npos);
    EXPECT_EQ(sim.Drive(0).State(), SimDrive::RunState::Fault);
    EXPECT_EQ(Say("reset 1").rfind("drive 1: stopped", 0), 0u);
    // A name holding both kinds of quote is reached by number; one kind goes inside the other.
    EXPECT_EQ(Say("status 3").rfind("drive 3: stopped", 0), 0u);
    EXPECT_EQ(Say("status 'it's \"big\"'").rfind("a blank must follow", 0), 0u);
}

TEST_F(Console, QuotedWordsSplitBackAsTheyWereWritten)
{
    for (const std::string word : {"plain", "KV300 pump", "it's", "say \"hi\"", "tab\there", ""}) {
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(SplitConsoleLine("status " + QuoteConsoleWord(word) + " x", &words, &error)) << word;
        EXPECT_EQ(words, (std::vector<std::string>{"status", word, "x"})) << QuoteConsoleWord(word);
    }
    // --fault takes a name with a blank too.
    const char* argv[] = {"drivesim", "--fault", "KV300 pump:4"};
    SimOptions o;
    bool help = false;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(3, const_cast<char**>(argv), &o, &help, &error)) << error;
    ASSERT_EQ(o.startCommands.size(), 1u);
    EXPECT_NE(Say(o.startCommands[0]).find("OC1"), std::string::npos) << o.startCommands[0];
}

TEST_F(Console, HelpListsEveryCommandWithItsWords)
{
    const std::string help = Say("help");
    for (const char* usage :
         {"list", "status [D]", "fault D CODE", "alarm D CODE|clear", "reset D", "run D [reverse]", "jog D [reverse]",
          "stop D", "coast D", "hold D ITEM VALUE|off", "mute D [off]", "lose D Pgg.ii|off", "quit"})
        EXPECT_NE(help.find(usage), std::string::npos) << usage << " in\n" << help;
    EXPECT_NE(help.find("\"KV300 pump\""), std::string::npos) << help;
}

// The VQ7400's alarm group and bit, as alarm handling reads its words; other models refuse.
TEST_F(Console, AlarmGroupAndBitOfAVq7400)
{
    EXPECT_EQ(Say("alarm 2 99 15"), "drive 2: alarm group 99 bit 15\n");
    uint16_t w[4] = {};
    ASSERT_EQ(sim.Drive(1).Read(Link::Modbus, 4330, 4, w), 0);
    EXPECT_EQ(std::vector<uint16_t>(w, w + 4), (std::vector<uint16_t>{1, 99, 0, 0x8000}));
    EXPECT_EQ(Say("alarm 2 100 0").rfind("drive 2: alarm needs a group 0..99 and a bit 0..15", 0), 0u);
    EXPECT_EQ(Say("alarm 1 98 0").rfind("drive 1: refused:", 0), 0u);
    // The reply to missing words names both forms.
    EXPECT_NE(Say("alarm 2").find("alarm D GROUP BIT"), std::string::npos);
    EXPECT_NE(Say("help").find("alarm D GROUP BIT"), std::string::npos);
    EXPECT_EQ(Say("alarm 2 clear"), "drive 2: alarms cleared\n");
}

// A held status item answers its word on the links until released; the simulation goes on beneath.
TEST_F(Console, HoldKeepsAStatusItemAtAWordUntilReleased)
{
    auto readItem = [this](int item) {
        uint16_t v = 0;
        const StatusItem& s = sim.Drive(0).Model().status[item];
        EXPECT_EQ(sim.Drive(0).Read(Link::Modbus, static_cast<uint16_t>(s.comAddr), 1, &v), kOk);
        uint16_t u = 0;
        EXPECT_EQ(sim.Drive(0).Read(Link::Udp, static_cast<uint16_t>(s.ethAddr), 1, &u), kOk);
        EXPECT_EQ(u, v) << "the same word on every link";
        return v;
    };
    const uint16_t before = readItem(0);
    const struct {
        const char* line;
        const char* reply; // the start of the reply
        int item0;         // status item 0 afterwards
    } cases[] = {
        {"hold 1 0 7", "drive 1: status item 0 held at 7", 7},
        {"hold 1 0 -2", "drive 1: status item 0 held at 65534", 65534},
        {"hold 1 0 65536", "drive 1: hold needs a value -32768..65535 or off", 65534},
        {"hold 1 x 1", "drive 1: hold needs a status item 0..199", 65534},
        {"hold 1 150 1", "drive 1: refused: status item must lie in 0..", 65534},
        {"hold 1 0", "usage: hold D ITEM VALUE|off", 65534},
        {"hold 1 0 off", "drive 1: status item 0 released", before},
        {"hold 1 0 off", "drive 1: refused: status item 0 is not held", before},
    };
    for (const auto& c : cases) {
        const std::string reply = Say(c.line);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << c.line << " -> " << reply;
        EXPECT_EQ(readItem(0), c.item0) << c.line;
    }
    // A held run-state word leaves the drive's own state alone.
    Say("hold 1 0 4");
    EXPECT_EQ(sim.Drive(0).State(), SimDrive::RunState::Stopped);
}

// A muted drive keeps its links and answers nothing until it is heard again.
TEST_F(Console, MuteSilencesADriveUntilOff)
{
    const struct {
        const char* line;
        const char* reply;
        bool muted;
    } cases[] = {
        {"mute 1", "drive 1: muted: answers nothing\n", true},
        {"mute 1 on", "usage: mute D [off]\n", true},
        {"mute 1 off", "drive 1: answers again\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Say(c.line), c.reply) << c.line;
        EXPECT_EQ(sim.Drive(0).Muted(), c.muted) << c.line;
    }
    Say("mute 1");
    EXPECT_NE(Say("status 1").find(", muted"), std::string::npos);
    Say("mute 1 off");
    EXPECT_EQ(Say("status 1").find(", muted"), std::string::npos);
}

TEST_F(Console, QuitEndsAndOtherCommandsDoNot)
{
    bool quit = true;
    sim.Execute("list", &quit);
    EXPECT_FALSE(quit);
    sim.Execute("quit", &quit);
    EXPECT_TRUE(quit);
    sim.Execute("exit", &quit);
    EXPECT_TRUE(quit);
}

} // namespace
} // namespace drivesim
