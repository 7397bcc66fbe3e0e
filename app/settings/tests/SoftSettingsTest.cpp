/*
 * Checks the program settings kept in an ini file: reading with defaults, writing changes, handing
 * link settings to queued tasks, and storing the login password and access code as hashes. The
 * settings sit behind free functions with one cache, path and hook for the whole process, so the
 * fixture gives each test its own path and hook, and a test normally loads a known text before it
 * acts. A setter can refuse a value, find it unchanged or take it. The tests tell these outcomes
 * apart by its result, the getter, the file's text and the recorded hook calls.
 */
#include "SoftSettings.h"

#include "PasswordHash.h"
#include "ProfileFile.h"
#include "TempDir.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <tuple>
#include <vector>

namespace {

// The settings store many secrets here: they are hashed with few iterations (a stored count
// travels with its hash, so checking works alike).
const bool kQuickSecretHashes = (kivora::settings::SetStoredSecretIterations(1000), true);

using Call = std::tuple<int, int, int>; // nWhat, value, serial

// Table rows print as their names.
template <typename T>
requires requires(const T& t) { t.name; }
// The constraint keeps this overload to types with a name member. GoogleTest finds it by
// argument-dependent lookup, because the row types live in the same unnamed namespace.
void PrintTo(const T& row, std::ostream* os) { *os << row.name; }

// Points the settings at a file in a temporary folder and records each hook call in order. SetUp
// only sets the path: the file does not exist until Load writes it, which the test for a missing
// file relies on.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSoftSettingsPath(QString::fromStdString(file.string()));
        SetSoftSettingsModifyTaskHook(
            [this](int what, std::uint16_t value, int serial) { calls.emplace_back(what, value, serial); });
    }
    // The hook captures this, so it must be gone before the fixture is destroyed.
    void TearDown() override { SetSoftSettingsModifyTaskHook(nullptr); }

    // Writing the file alone leaves the cached values as they were; LoadSoftSettings brings them
    // in line with the new text.
    void Load(const std::string& content)
    {
        WriteFile(file, content);
        LoadSoftSettings();
    }
    // Reads the file itself, past the cache. The default text tells an absent key from one that is
    // present but empty, which mean different things for the login password.
    std::string Stored(const char* key)
    {
        return kivora::profile::GetPrivateProfileString("Setting", key, "<missing>", 1000, file);
    }

    TempDir dir;
    std::filesystem::path file = dir / "setting.ini";
    std::vector<Call> calls;
};

// --- reading ---------------------------------------------------------------------------------

struct ReadCase {
    const char* name;
    const char* lines; // of section Setting
    int (*getter)();
    int expected;
};

// The table holds plain functions returning int, so the two flag getters are wrapped to give 1 or
// 0.
int RetryConnect() { return GetRetryConnect() ? 1 : 0; }
int OsciSet() { return GetOsciSetFlag() ? 1 : 0; }

class SettingsRead : public Settings, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsRead, CacheHoldsWhatTheFileSays)
{
    // The second section repeats a key with the value 7, so a reader that ignored sections would
    // fail. Rows with lines must end in a line feed, or the next header would become part of their
    // value.
    Load(std::string("; program settings\n[Setting]\n") + GetParam().lines + "[Window]\nCOM-TIME_OUT=7\n");
    EXPECT_EQ(GetParam().getter(), GetParam().expected);
}

// Out-of-range numbers must give the default, not a shortened value: 70000 cut to 16 bits would be
// 4464, and 256 cut to 8 bits would be 0. FUNCODE-TIME keeps a negative number. A present text
// without digits reads as 0, while a missing RETRY-TIME reads as 300000. Flags compare exact
// texts, so a lower-case false leaves RETRY-CONNECT on and a lower-case true leaves OSCI-SET off.
// The quotes in the last row keep its leading blank, which the conversion skips.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRead,
    ::testing::Values(
        // Missing keys and their defaults; a missing time-out reads as the dialog's 1000 ms so that
        // drives can connect at all.
        ReadCase{"MissingComTimeOut", "", GetComTimeOut, 1000}, ReadCase{"MissingEthTimeOut", "", GetEthTimeOut, 1000},
        ReadCase{"MissingComRetry", "", GetComRetry, 1}, ReadCase{"MissingEthRetry", "", GetEthRetry, 1},
        ReadCase{"MissingRetryConnect", "", RetryConnect, 1}, ReadCase{"MissingRetryTime", "", GetRetryTime, 300000},
        ReadCase{"MissingSaveTime", "", GetSaveTime, 30}, ReadCase{"MissingFuncodeTime", "", GetFuncodeTime, 5},
        ReadCase{"MissingOsciSet", "", OsciSet, 0},
        ReadCase{"NotFoundTextIsMissing", "SAVE-TIME=Not Found\n", GetSaveTime, 30},
        // Stored values.
        ReadCase{"ComTimeOut", "com-time_out = 1500\n", GetComTimeOut, 1500},
        ReadCase{"EthTimeOut", "ETH-TIME_OUT=2000\n", GetEthTimeOut, 2000},
        ReadCase{"ComRetry", "COM-RETRY=7\n", GetComRetry, 7}, ReadCase{"EthRetry", "ETH-RETRY=9\n", GetEthRetry, 9},
        // A time-out or retry count the communication library refuses reads as the default.
        ReadCase{"ZeroTimeOut", "COM-TIME_OUT=0\n", GetComTimeOut, 1000},
        ReadCase{"HugeTimeOut", "ETH-TIME_OUT=70000\n", GetEthTimeOut, 1000},
        ReadCase{"NegativeTimeOut", "COM-TIME_OUT=-5\n", GetComTimeOut, 1000},
        ReadCase{"ZeroRetry", "COM-RETRY=0\n", GetComRetry, 1},
        ReadCase{"HugeRetry", "ETH-RETRY=256\n", GetEthRetry, 1},
        // Flags: exact, case-sensitive texts.
        ReadCase{"RetryConnectFALSE", "RETRY-CONNECT=FALSE\n", RetryConnect, 0},
        ReadCase{"RetryConnectLowerFalse", "RETRY-CONNECT=false\n", RetryConnect, 1},
        ReadCase{"RetryConnectTRUE", "RETRY-CONNECT=TRUE\n", RetryConnect, 1},
        ReadCase{"OsciSetTRUE", "OSCI-SET=TRUE\n", OsciSet, 1},
        ReadCase{"OsciSetLowerTrue", "OSCI-SET=true\n", OsciSet, 0},
        ReadCase{"OsciSetFALSE", "OSCI-SET=FALSE\n", OsciSet, 0},
        // Numbers as _wtoi reads them.
        ReadCase{"FuncodeNegative", "FUNCODE-TIME=-15\n", GetFuncodeTime, -15},
        ReadCase{"TrailingLetters", "SAVE-TIME=12abc\n", GetSaveTime, 12},
        ReadCase{"NoDigits", "RETRY-TIME=abc\n", GetRetryTime, 0},
        ReadCase{"LeadingBlank", "SAVE-TIME=\" 7\"\n", GetSaveTime, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading must also replace what an earlier test left in the cache, since that cache outlives the
// fixture.
TEST_F(Settings, MissingFileGivesTheDefaults)
{
    LoadSoftSettings();
    EXPECT_EQ(GetComTimeOut(), 1000);
    EXPECT_EQ(GetSaveTime(), 30);
    EXPECT_TRUE(GetRetryConnect());
    EXPECT_FALSE(GetOsciSetFlag());
}

TEST_F(Settings, ReadSettingString)
{
    // The doubled backslash puts a backslash and the letter n into the file, which reading turns
    // into a real line feed. The long value has 1200 characters and comes back cut to 999.
    Load("[Setting]\nText=line one\\nline two\nLong=" + std::string(1200, 'x') + "\n");
    EXPECT_EQ(ReadSettingString(QStringLiteral("Text")), u"line one\nline two");
    EXPECT_EQ(ReadSettingString(QStringLiteral("Absent")), u"Not Found");
    EXPECT_EQ(ReadSettingString(QStringLiteral("Long")).size(), 999);
}

// --- writing ---------------------------------------------------------------------------------

const std::string kFile = "; program settings\n"
                          "[Setting]\n"
                          "COM-TIME_OUT=1000\n"
                          "ETH-TIME_OUT=1000\n"
                          "COM-RETRY=3\n"
                          "ETH-RETRY=3\n"
                          "RETRY-CONNECT=TRUE\n"
                          "FUNCODE-TIME=15\n"
                          "OSCI-SET=FALSE\n"
                          "Excel_Path=/home/user/books\n"
                          "\n"
                          "; tabs of the statistics pane\n"
                          "[Window]\n"
                          "pane_0=true\n";

TEST_F(Settings, EqualValuesWriteNothing)
{
    Load(kFile);
    // The inode is compared as well as the text: a rewrite that put a new file in place of the old
    // one could leave equal text but would show a different inode.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Setting the value already held counts as success, so callers need not compare first.
    EXPECT_TRUE(SetComTimeOut(1000));
    EXPECT_TRUE(SetComRetry(3));
    EXPECT_TRUE(SetRetryConnect(true));
    EXPECT_TRUE(SetOsciSetFlag(false));
    EXPECT_TRUE(SetFuncodeTime(15));
    EXPECT_TRUE(SetSaveTime(30)); // missing from the file, equal to its default: stays missing
    EXPECT_TRUE(SetRetryTime(300000));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(file), kFile);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_TRUE(calls.empty());
}

// The whole text is compared to show that a changed key stays on its line and that comments,
// unknown keys and the other section survive. SAVE-TIME was absent, so it is added after the last
// key of its section, before the blank line.
TEST_F(Settings, ChangedValuesReachCacheAndFileAndKeepTheRest)
{
    Load(kFile);
    EXPECT_TRUE(SetComTimeOut(2000));
    EXPECT_TRUE(SetRetryConnect(false));
    EXPECT_TRUE(SetOsciSetFlag(true));
    EXPECT_TRUE(SetFuncodeTime(-30));
    EXPECT_TRUE(SetSaveTime(60));
    EXPECT_EQ(GetComTimeOut(), 2000);
    EXPECT_FALSE(GetRetryConnect());
    EXPECT_TRUE(GetOsciSetFlag());
    EXPECT_EQ(GetFuncodeTime(), -30);
    EXPECT_EQ(GetSaveTime(), 60);
    EXPECT_EQ(ReadFile(file), "; program settings\n"
                              "[Setting]\n"
                              "COM-TIME_OUT=2000\n"
                              "ETH-TIME_OUT=1000\n"
                              "COM-RETRY=3\n"
                              "ETH-RETRY=3\n"
                              "RETRY-CONNECT=FALSE\n"
                              "FUNCODE-TIME=-30\n"
                              "OSCI-SET=TRUE\n"
                              "Excel_Path=/home/user/books\n"
                              "SAVE-TIME=60\n"
                              "\n"
                              "; tabs of the statistics pane\n"
                              "[Window]\n"
                              "pane_0=true\n");
    LoadSoftSettings(); // what was written reads back the same
    EXPECT_EQ(GetComTimeOut(), 2000);
    EXPECT_FALSE(GetRetryConnect());
    EXPECT_EQ(GetFuncodeTime(), -30);
}

// An empty expected list means the setter must succeed without touching queued tasks.
struct HookCase {
    const char* name;
    bool (*setter)(int);
    int value;
    std::vector<Call> expected;
};

class SettingsHook : public Settings, public ::testing::WithParamInterface<HookCase> {};

// The third number of a recorded call is the link kind: 1 for serial, 0 for Ethernet.
TEST_P(SettingsHook, LinkSettersPassTheirValueToTheQueuedTasks)
{
    Load(kFile);
    EXPECT_TRUE(GetParam().setter(GetParam().value));
    EXPECT_EQ(calls, GetParam().expected);
}

// 65535 is the largest number the hook's 16-bit value can carry. EqualValue sets the 3 that is
// already in the file, so nothing is handed on. The last three rows do change their setting, but
// it is not a field of queued tasks.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsHook,
    ::testing::Values(HookCase{"ComTimeOut", SetComTimeOut, 1500, {Call{kModifyTaskTimeOut, 1500, 1}}},
                      HookCase{"EthTimeOut", SetEthTimeOut, 5000, {Call{kModifyTaskTimeOut, 5000, 0}}},
                      HookCase{"ComRetry", SetComRetry, 7, {Call{kModifyTaskRetry, 7, 1}}},
                      HookCase{"EthRetry", SetEthRetry, 9, {Call{kModifyTaskRetry, 9, 0}}},
                      HookCase{"MaxTimeOut", SetComTimeOut, 65535, {Call{kModifyTaskTimeOut, 65535, 1}}},
                      HookCase{"EqualValue", SetEthRetry, 3, {}}, HookCase{"RetryTime", SetRetryTime, 60000, {}},
                      HookCase{"SaveTime", SetSaveTime, 10, {}}, HookCase{"FuncodeTime", SetFuncodeTime, 60, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The getter must belong to the same setting as the setter, or the comparison before and after
// would prove nothing.
struct RefusedCase {
    const char* name;
    bool (*setter)(int);
    int value;
    int (*getter)();
};

class SettingsRefused : public Settings, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal has to come before all three effects: the cached value, the file and the hook call.
TEST_P(SettingsRefused, ValuesTheLibraryWouldRefuseChangeNothing)
{
    Load(kFile);
    const int before = GetParam().getter();
    EXPECT_FALSE(GetParam().setter(GetParam().value));
    EXPECT_EQ(GetParam().getter(), before);
    EXPECT_EQ(ReadFile(file), kFile);
    EXPECT_TRUE(calls.empty());
}

// Without the range check, narrowing would hide the mistake: 65536 becomes 0 in 16 bits, and 256
// becomes 0 in 8 bits.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsRefused,
                         ::testing::Values(RefusedCase{"ZeroTimeOut", SetComTimeOut, 0, GetComTimeOut},
                                           RefusedCase{"NegativeTimeOut", SetEthTimeOut, -1, GetEthTimeOut},
                                           RefusedCase{"HugeTimeOut", SetComTimeOut, 65536, GetComTimeOut},
                                           RefusedCase{"ZeroRetry", SetComRetry, 0, GetComRetry},
                                           RefusedCase{"HugeRetry", SetEthRetry, 256, GetEthRetry}),
                         [](const auto& info) { return std::string(info.param.name); });

// A registry with the shape of the communication library's: the hook made for it selects every
// queued task and changes only the requested field.
struct FakeUserAction {
    // The members start at values the hook must not leave in place, so the test can tell a field
    // the hook sets to 0 from one it forgot.
    int nAction = -1;
    int nList = -1;
    int nWhat = -1;
    std::uint32_t dwAddress = 1;
    int nIDFrom = -1;
    int nIDTo = -1;
};

// Offers the one member function the hook template calls and records the arguments instead of
// changing tasks.
struct FakeRegistry {
    struct Entry {
        FakeUserAction action;
        std::uint16_t value;
        int serial;
    };
    std::vector<Entry> entries;
    bool ModifyTask(FakeUserAction action, std::uint16_t value, int serial)
    {
        entries.push_back({action, value, serial});
        return true;
    }
};

TEST_F(Settings, RegistryHookSelectsEveryQueuedTask)
{
    Load(kFile);
    FakeRegistry registry;
    // This replaces the recording hook of SetUp, so calls stays empty here. The registry is a
    // local variable while the hook stays installed until TearDown, so no setter may run after the
    // test body.
    SetSoftSettingsModifyTaskHook(MakeModifyTaskHook<FakeUserAction>(registry));
    EXPECT_TRUE(SetComTimeOut(1500));
    EXPECT_TRUE(SetEthRetry(7));
    ASSERT_EQ(registry.entries.size(), 2u);
    for (const auto& e : registry.entries) {
        EXPECT_EQ(e.action.nAction, 0); // ACTION_ALL_TASK
        EXPECT_EQ(e.action.nList, 0);
        EXPECT_EQ(e.action.dwAddress, 0u);
        EXPECT_EQ(e.action.nIDFrom, 0);
        EXPECT_EQ(e.action.nIDTo, 0);
    }
    // Entries keep the order of the setter calls: the serial time-out first, then the Ethernet
    // retry count.
    EXPECT_EQ(registry.entries[0].action.nWhat, kModifyTaskTimeOut);
    EXPECT_EQ(registry.entries[0].value, 1500);
    EXPECT_EQ(registry.entries[0].serial, 1);
    EXPECT_EQ(registry.entries[1].action.nWhat, kModifyTaskRetry);
    EXPECT_EQ(registry.entries[1].value, 7);
    EXPECT_EQ(registry.entries[1].serial, 0);
}

// Follows an override of the Ethernet link values through its life: put in force, kept while the
// stored values change, repeated, refused and cleared. The task getters return the override while
// the ordinary getters keep returning the stored values.
TEST_F(Settings, TheUdpRaiseReachesTheTasksButNeverTheFile)
{
    Load(kFile);
    // Both values are handed on, the time-out first, although 1000 is also the stored time-out.
    SetEthLinkOverride(1000, 9);
    EXPECT_TRUE(HasEthLinkOverride());
    EXPECT_EQ(GetEthTaskTimeOut(), 1000);
    EXPECT_EQ(GetEthTaskRetry(), 9);
    EXPECT_EQ(GetEthRetry(), 3);
    EXPECT_THAT(calls, ::testing::ElementsAre(Call{kModifyTaskTimeOut, 1000, 0}, Call{kModifyTaskRetry, 9, 0}));
    // The user's new values are stored meanwhile; the tasks keep the raise.
    EXPECT_TRUE(SetEthTimeOut(2500));
    // While the override is in force the setters still write the file but call no hook, so the
    // count below stays at 2.
    EXPECT_TRUE(SetEthRetry(4));
    EXPECT_EQ(Stored("ETH-TIME_OUT"), "2500");
    EXPECT_EQ(GetEthTaskTimeOut(), 1000);
    EXPECT_EQ(calls.size(), 2u);
    // Raising again to the same values changes nothing; a raise the library would refuse is ignored.
    SetEthLinkOverride(1000, 9);
    // A time-out of 0 makes the whole call void, and the earlier override stays in force, as the
    // clearing below shows by handing on new values.
    SetEthLinkOverride(0, 9);
    EXPECT_EQ(calls.size(), 2u);
    // Clearing hands the tasks the stored values as they are now, 2500 and 4, not the 1000 and 3
    // from before the override.
    ClearEthLinkOverride();
    EXPECT_FALSE(HasEthLinkOverride());
    EXPECT_EQ(GetEthTaskTimeOut(), 2500);
    EXPECT_EQ(GetEthTaskRetry(), 4);
    EXPECT_THAT(calls, ::testing::ElementsAre(Call{kModifyTaskTimeOut, 1000, 0}, Call{kModifyTaskRetry, 9, 0},
                                              Call{kModifyTaskTimeOut, 2500, 0}, Call{kModifyTaskRetry, 4, 0}));
    ClearEthLinkOverride(); // nothing in force: nothing to hand on
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(Stored("ETH-RETRY"), "4");
}

TEST_F(Settings, SettersWorkWithoutAHook)
{
    Load(kFile);
    // Takes away the hook SetUp installed; a setter must then still write the file and report
    // success.
    SetSoftSettingsModifyTaskHook(nullptr);
    EXPECT_TRUE(SetEthTimeOut(1500));
    EXPECT_EQ(Stored("ETH-TIME_OUT"), "1500");
}

// A value counts only once the file holds it: a refused write changes nothing, also when the
// same value is set again.
TEST_F(Settings, AValueTheFileRefusesIsNotTaken)
{
    Load(kFile);
    // The new values below, such as 5 for a count of 3, are within range, so only the failed write
    // can cause the refusal.
    const int retry = GetComRetry();
    const int saveTime = GetSaveTime();
    const bool reconnect = GetRetryConnect();
    // The path changes without a reload, so the cache keeps the values of the old file while
    // writes go to a folder that does not exist.
    SetSoftSettingsPath(QString::fromStdString((dir / "missing-folder" / "setting.ini").string()));
    // If the first round had put the refused value in the cache, the second would find it equal,
    // skip the write and wrongly return true.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(SetComRetry(retry + 2));
        EXPECT_FALSE(SetSaveTime(saveTime + 5));
        EXPECT_FALSE(SetRetryConnect(!reconnect));
    }
    EXPECT_EQ(GetComRetry(), retry);
    EXPECT_EQ(GetSaveTime(), saveTime);
    EXPECT_EQ(GetRetryConnect(), reconnect);
    EXPECT_TRUE(calls.empty());
}

// The second argument of a read is the result for a missing key, as pane_active shows before it is
// written.
TEST_F(Settings, WindowSection)
{
    Load(kFile);
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_0"), QStringLiteral("true")), u"true");
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0")), u"0");
    // Key names ignore case: writing PANE_0 changes the existing pane_0, which is read back under
    // its old spelling.
    EXPECT_TRUE(WriteWindowSetting(QStringLiteral("PANE_0"), QStringLiteral("false")));
    EXPECT_TRUE(WriteWindowSetting(QStringLiteral("pane_active"), QStringLiteral("4")));
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_0"), QStringLiteral("true")), u"false");
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0")), u"4");
    EXPECT_EQ(Stored("Excel_Path"), "/home/user/books"); // the other section is untouched
    // A line feed inside a value would start a new line in the file, here a second section header,
    // so the write is refused.
    EXPECT_FALSE(WriteWindowSetting(QStringLiteral("pane_1"), QStringLiteral("true\n[Setting]")));
}

// Stored looks only in the section Setting, so this also fixes where the language code is kept.
TEST_F(Settings, LanguageCode)
{
    Load(kFile);
    EXPECT_TRUE(WriteLanguageCode(QStringLiteral("CN")));
    EXPECT_EQ(Stored("Language"), "CN");
}

// --- login password --------------------------------------------------------------------------

TEST_F(Settings, EmptyPasswordMeansNoLogin)
{
    // The key is present with an empty value. This state means no login: the empty password passes
    // and another text does not.
    Load("[Setting]\nPALO=\n");
    EXPECT_TRUE(IsLoginPasswordEmpty());
    EXPECT_TRUE(CheckLoginPassword(QString()));
    EXPECT_FALSE(CheckLoginPassword(QStringLiteral("x")));
}

// A missing key is not the same as an empty one: removing the line does not turn the login off, it
// leaves no password that these checks accept.
TEST_F(Settings, MissingPasswordKeyAcceptsNothing)
{
    Load("[Setting]\nCOM-RETRY=3\n");
    EXPECT_FALSE(IsLoginPasswordEmpty()); // start-up shows the login
    EXPECT_FALSE(CheckLoginPassword(QString()));
    // This is the text a read returns for an absent key, so comparing the candidate with that
    // result would let it through.
    EXPECT_FALSE(CheckLoginPassword(QStringLiteral("Not Found")));
}

TEST_F(Settings, PasswordRoundTrip)
{
    Load(kFile);
    // The non-ASCII characters also test that writing and checking convert the text to bytes in
    // the same way.
    ASSERT_TRUE(WriteLoginPassword(QStringLiteral("s3cret 密码")));
    const std::string stored = Stored("PALO");
    EXPECT_TRUE(kivora::settings::IsHashedSecret(stored));
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_FALSE(IsLoginPasswordEmpty());
    EXPECT_TRUE(CheckLoginPassword(QStringLiteral("s3cret 密码")));
    EXPECT_FALSE(CheckLoginPassword(QStringLiteral("S3cret 密码"))); // case-sensitive
    EXPECT_FALSE(CheckLoginPassword(QString()));

    // Writing the same password again gives a different stored text. Comparing stored texts
    // therefore cannot show that two passwords are equal; only CheckLoginPassword can.
    ASSERT_TRUE(WriteLoginPassword(QStringLiteral("s3cret 密码")));
    EXPECT_NE(Stored("PALO"), stored); // a fresh salt each time

    // The empty password is stored as an empty value, not as a hash, because IsLoginPasswordEmpty
    // goes by that value.
    ASSERT_TRUE(WriteLoginPassword(QString())); // turns the login off
    EXPECT_EQ(Stored("PALO"), "");
    EXPECT_TRUE(IsLoginPasswordEmpty());
}

// The limit is 255 UTF-16 units. A longer password is refused before anything is written, so the
// key stays absent.
TEST_F(Settings, PasswordLengthLimit)
{
    Load(kFile);
    EXPECT_FALSE(WriteLoginPassword(QString(256, u'a')));
    EXPECT_EQ(Stored("PALO"), "<missing>");
    EXPECT_TRUE(WriteLoginPassword(QString(255, u'a')));
    EXPECT_TRUE(CheckLoginPassword(QString(255, u'a')));
}

// The old form keeps each UTF-16 unit complemented; U+20AC complemented is a lone surrogate,
// which only a lenient reading of the file can carry.
struct LegacyCase {
    const char* name;
    std::string stored; // bytes in the file
    const char16_t* password;
};

class SettingsLegacyPassword : public Settings, public ::testing::WithParamInterface<LegacyCase> {};

// The wrong password has to come first, because the first correct one replaces the old form with a
// hash. The final check then takes the other route with the same password.
TEST_P(SettingsLegacyPassword, AcceptedOnceThenStoredHashed)
{
    Load("[Setting]\nPALO=" + GetParam().stored + "\n");
    const QString password = QString::fromUtf16(GetParam().password);
    EXPECT_FALSE(CheckLoginPassword(password + u'x'));
    EXPECT_EQ(Stored("PALO"), GetParam().stored); // a wrong password changes nothing
    EXPECT_TRUE(CheckLoginPassword(password));
    EXPECT_TRUE(kivora::settings::IsHashedSecret(Stored("PALO")));
    EXPECT_TRUE(CheckLoginPassword(password)); // now through the hash
}

// For the first row, the letter a is U+0061; its complement is U+FF9E, which UTF-8 writes as the
// bytes EF BE 9E.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLegacyPassword,
                         ::testing::Values(LegacyCase{"Abc", "\xEF\xBE\x9E\xEF\xBE\x9D\xEF\xBE\x9C", u"abc"},
                                           LegacyCase{"Euro", "\xED\xBD\x93", u"\u20AC"},
                                           LegacyCase{"Chinese", "\xEA\xBA\x8F\xEA\x98\xB0", u"\u5170\u59CF"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- factory access code ---------------------------------------------------------------------

TEST_F(Settings, ShippedFileHoldsEveryKeyAndTheDefaultAccessCode)
{
    // The environment variable, if set and not empty, takes precedence over the source folder
    // compiled in, so the test can run where that folder has another path.
    const char* env = std::getenv("KIVORA_TEST_SOURCE_DIR");
    const std::filesystem::path root = env && *env ? env : KIVORA_SOURCE_DIR;
    const std::string shipped = ReadFile(root / "data" / "setting.ini");
    ASSERT_FALSE(shipped.empty());
    // The text is copied into the temporary file, so the shipped file itself is only read.
    Load(shipped);
    // Presence is checked apart from the value because a key may be empty: PALO must exist and be
    // empty for the login to be off.
    for (const char* key : {"COM-TIME_OUT", "ETH-TIME_OUT", "COM-RETRY", "ETH-RETRY", "RETRY-CONNECT", "RETRY-TIME",
                            "SAVE-TIME", "FUNCODE-TIME", "OSCI-SET", "PALO", "ACCESS-CODE", "Language"})
        EXPECT_TRUE(kivora::profile::HasProfileKey("Setting", key, file)) << key;
    for (const char* key : {"pane_0", "pane_1", "pane_2", "pane_3", "pane_4", "pane_5", "pane_6", "pane_active"})
        EXPECT_TRUE(kivora::profile::HasProfileKey("Window", key, file)) << key;
    EXPECT_TRUE(IsLoginPasswordEmpty());
    EXPECT_TRUE(HasAccessCode());
    EXPECT_TRUE(CheckAccessCode(QStringLiteral("58396")));
    EXPECT_FALSE(CheckAccessCode(QStringLiteral("58397")));
    EXPECT_EQ(GetComTimeOut(), 1000);
    // The default would be 1, so 5 shows that the count really came from the file.
    EXPECT_EQ(GetComRetry(), 5);
}

// Without a stored code no candidate may pass, neither the one that fits the shipped file nor the
// empty text.
TEST_F(Settings, WithoutTheAccessCodeSettingNoCodeOpensTheMode)
{
    Load(kFile);
    EXPECT_FALSE(HasAccessCode());
    EXPECT_FALSE(CheckAccessCode(QStringLiteral("58396")));
    EXPECT_FALSE(CheckAccessCode(QString()));
}

TEST_F(Settings, AccessCodeIsFiveDigitsStoredHashed)
{
    Load(kFile);
    // The last text consists of five full-width digits. They count as digits in Unicode, so a
    // general digit test would accept them; only ASCII digits are allowed.
    for (const char* bad : {"1234", "123456", "12a45", "", "１２３４５"})
        EXPECT_FALSE(WriteAccessCode(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(HasAccessCode());
    // The leading zero shows that codes are handled as text: compared as numbers, the four-digit
    // candidate below would be equal.
    ASSERT_TRUE(WriteAccessCode(QStringLiteral("01234")));
    EXPECT_EQ(Stored("ACCESS-CODE").find("01234"), std::string::npos);
    EXPECT_TRUE(CheckAccessCode(QStringLiteral("01234")));
    EXPECT_FALSE(CheckAccessCode(QStringLiteral("1234")));
}

// Unlike the login password, which is still accepted in its old form, an access code counts only
// when it is stored as a hash. A plain one is treated as if no code were set.
TEST_F(Settings, AccessCodeInTheClearIsNotAccepted)
{
    Load("[Setting]\nACCESS-CODE=58396\n");
    EXPECT_FALSE(HasAccessCode());
    EXPECT_FALSE(CheckAccessCode(QStringLiteral("58396")));
}

} // namespace
