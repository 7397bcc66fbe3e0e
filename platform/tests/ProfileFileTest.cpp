/*
 * Checks reading, number parsing and writing of INI settings against small files, each made in a
 * temporary folder of its own. Reads are compared with the expected text, cut to a size in UTF-16
 * units. Writes are checked on the raw bytes of the whole file, so that a changed line end,
 * comment or neighbouring key shows up as well as a wrong value. Refused writes must leave the old
 * bytes in place and give an error text. Tests share only the constant sample texts, so they can
 * run in any order.
 */
#include "ProfileFile.h"
#include "TempDir.h"

#include <climits>

#include <sys/stat.h>

using namespace kivora::profile;

namespace {

// Holds one example of each reading rule: blanks around names and values, quotes, an empty value,
// a repeated key, a commented key, a line without an equals sign, and a section header that comes
// twice in different case. The read cases depend on these exact lines.
const std::string kSample = "; settings of the program\n"
                            "[Setting]\n"
                            "COM-TIME_OUT=1500\n"
                            "  eth-time_out =  2000  \n"
                            "Quoted=\"  spaced  \"\n"
                            "Single='x'\n"
                            "Empty=\n"
                            "Dup=first\n"
                            "Dup=second\n"
                            ";Commented=1\n"
                            "NoEquals\n"
                            "Cjk=中文😀x\n"
                            "\n"
                            "[ Window ]\n"
                            "pane_0=false\n"
                            "[setting]\n"
                            "Later=in a second header of the same section\n";

// One lookup in kSample. The size is a buffer size in UTF-16 units with the terminator included,
// so at most size - 1 units of text come back.
struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    std::size_t size;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; a failure then names the lookup instead of dumping raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.section << "/" << c.key << " size " << c.size; }

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, ReadsAsTheWindowsProfileFunctions)
{
    TempDir dir;
    WriteFile(dir / "setting.ini", kSample);
    const ReadCase& c = GetParam();
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, c.size, dir / "setting.ini"), c.expected);
}

// The cut works on whole characters. For Cjk, size 4 leaves room for 3 units: the two Chinese
// characters take 2, the emoji needs 2 more and is dropped whole. Size 6 leaves 5 units, which is
// exactly 2 + 2 + 1 for the full text. Size 3 turns 1500 into 15, and size 0 gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(ReadCase{"Setting", "COM-TIME_OUT", "Not Found", 1000, "1500"},
                      ReadCase{"SETTING", "com-time_out", "Not Found", 1000, "1500"}, // names ignore case
                      ReadCase{"Setting", "ETH-TIME_OUT", "Not Found", 1000, "2000"}, // blanks trimmed
                      ReadCase{"Setting", "Quoted", "", 1000, "  spaced  "},          // one pair of quotes goes
                      ReadCase{"Setting", "Single", "", 1000, "x"},
                      ReadCase{"Setting", "Empty", "Not Found", 1000, ""},            // present but empty
                      ReadCase{"Setting", "Missing", "Not Found", 1000, "Not Found"}, // default
                      ReadCase{"Setting", "Dup", "", 1000, "first"},                  // first key wins
                      ReadCase{"Setting", "Commented", "none", 1000, "none"},         // comments are no keys
                      ReadCase{"Setting", "NoEquals", "none", 1000, "none"},
                      ReadCase{"Setting", "Later", "none", 1000, "none"},  // first section wins
                      ReadCase{"Window", "pane_0", "true", 1000, "false"}, // blanks in brackets
                      ReadCase{"Nowhere", "pane_0", "true", 1000, "true"},
                      ReadCase{"Setting", "COM-TIME_OUT", "", 3, "15"}, // size counts the terminator
                      ReadCase{"Setting", "COM-TIME_OUT", "", 0, ""},
                      ReadCase{"Setting", "Missing", "abcdef", 4, "abc"}, // the default is cut too
                      ReadCase{"Setting", "Cjk", "", 4, "中文"},          // the emoji takes 2 UTF-16 units: not split
                      ReadCase{"Setting", "Cjk", "", 6, "中文😀x"}));

// A file that does not exist reads like one without the key: the caller gets its default and no
// error.
TEST(ProfileReadFile, MissingFileGivesTheDefault)
{
    TempDir dir;
    EXPECT_EQ(GetPrivateProfileString("Setting", "PALO", "Not Found", 1000, dir / "none.ini"), "Not Found");
    EXPECT_FALSE(HasProfileKey("Setting", "PALO", dir / "none.ini"));
}

TEST(ProfileReadFile, CrLfAndByteOrderMarkAreRead)
{
    TempDir dir;
    // The mark stands directly before the bracket, so unless it is skipped the first header is not
    // recognised and both keys are lost. The value of B also loses its blank and its carriage
    // return.
    WriteFile(dir / "s.ini", "\xEF\xBB\xBF[Setting]\r\nA=1\r\nB=two \r\n");
    EXPECT_EQ(GetPrivateProfileString("Setting", "A", "", 100, dir / "s.ini"), "1");
    EXPECT_EQ(GetPrivateProfileString("Setting", "B", "", 100, dir / "s.ini"), "two");
}

// A read with an empty default gives the same empty text for both situations, so a caller that
// must tell them apart has to ask for the key itself.
TEST(ProfileReadFile, HasKeyTellsEmptyFromMissing)
{
    TempDir dir;
    WriteFile(dir / "s.ini", kSample);
    EXPECT_TRUE(HasProfileKey("setting", "EMPTY", dir / "s.ini"));
    EXPECT_FALSE(HasProfileKey("Setting", "PALO", dir / "s.ini"));
}

struct IntCase {
    const char* text;
    int expected;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ProfileInt : public ::testing::TestWithParam<IntCase> {};

// Leading blanks are skipped, then a sign and digits are read up to the first other character. So
// "12abc" gives 12, "0x10" stops at the x and gives 0, and "- 5" gives 0 because the sign must
// touch the digits. Values out of range stop at INT_MAX or INT_MIN.
TEST_P(ProfileInt, ParsesAsWtoi) { EXPECT_EQ(ProfileToInt(GetParam().text), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, ProfileInt,
                         ::testing::Values(IntCase{"-15", -15}, IntCase{"12abc", 12}, IntCase{"abc", 0},
                                           IntCase{" 7", 7}, IntCase{"\t42", 42}, IntCase{"", 0}, IntCase{"+8", 8},
                                           IntCase{"- 5", 0}, IntCase{"0x10", 0}, IntCase{"1 000", 1},
                                           IntCase{"99999999999", INT_MAX}, IntCase{"-99999999999", INT_MIN}));

TEST(ProfileUtf16, CountsUnits)
{
    EXPECT_EQ(Utf16Length("abc"), 3u);
    EXPECT_EQ(Utf16Length("中文"), 2u);
    EXPECT_EQ(Utf16Length("😀"), 2u);
    EXPECT_EQ(Utf16Length("\xFF"), 1u); // a stray byte counts as one unit
}

// --- writing ---------------------------------------------------------------------------------

const std::string kFormatted = "; keep me\r\n"
                               "[Setting]\r\n"
                               "  COM-TIME_OUT = 1000 \r\n"
                               "SAVE-TIME=30\r\n"
                               "\r\n"
                               "[Window]\r\n"
                               "pane_0=true\r\n"
                               "; trailing comment";

TEST(ProfileWrite, EqualValueLeavesTheFileUntouched)
{
    TempDir dir;
    const auto file = dir / "setting.ini";
    WriteFile(file, kFormatted);
    // The inode is noted because equal bytes alone would not reveal a file that was replaced by an
    // identical new one.
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // The stored line has blanks around its value and another spelling of the key, yet it counts
    // as equal: names compare without case and the value after trimming.
    EXPECT_TRUE(WritePrivateProfileString("setting", "com-time_out", "1000", file));
    EXPECT_TRUE(WritePrivateProfileString("Setting", "SAVE-TIME", "30", file));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(file), kFormatted);
    EXPECT_EQ(before.st_ino, after.st_ino); // not even rewritten
}

TEST(ProfileWrite, ChangedValueTouchesOnlyItsLine)
{
    TempDir dir;
    const auto file = dir / "setting.ini";
    WriteFile(file, kFormatted);
    // Only the matching line is built anew: its blanks around the equals sign and after the value
    // go, while its CR LF end stays.
    ASSERT_TRUE(WritePrivateProfileString("SETTING", "com-time_out", "2000", file));
    EXPECT_EQ(ReadFile(file),
              "; keep me\r\n"
              "[Setting]\r\n"
              "  COM-TIME_OUT=2000\r\n" // stored spelling and indentation kept
              "SAVE-TIME=30\r\n"
              "\r\n"
              "[Window]\r\n"
              "pane_0=true\r\n"
              "; trailing comment");
}

// Blank lines and comments at the end of a section do not count as its last line. PALO therefore
// lands directly below SAVE-TIME, above the empty line, and pane_active above the trailing
// comment, which still ends without a line break.
TEST(ProfileWrite, NewKeyGoesAfterTheLastLineOfItsSection)
{
    TempDir dir;
    const auto file = dir / "setting.ini";
    WriteFile(file, kFormatted);
    ASSERT_TRUE(WritePrivateProfileString("Setting", "PALO", "", file));
    ASSERT_TRUE(WritePrivateProfileString("Window", "pane_active", "3", file));
    EXPECT_EQ(ReadFile(file), "; keep me\r\n"
                              "[Setting]\r\n"
                              "  COM-TIME_OUT = 1000 \r\n"
                              "SAVE-TIME=30\r\n"
                              "PALO=\r\n"
                              "\r\n"
                              "[Window]\r\n"
                              "pane_0=true\r\n"
                              "pane_active=3\r\n"
                              "; trailing comment");
    // The empty value was stored as a key of its own, not taken as a request to leave the key out.
    EXPECT_TRUE(HasProfileKey("Setting", "PALO", file));
}

TEST(ProfileWrite, NewSectionIsAppended)
{
    TempDir dir;
    const auto file = dir / "s.ini";
    // The last line has no line end, so one must be added first; otherwise the new header would be
    // glued to x=1 and never be read as a header.
    WriteFile(file, "[A]\nx=1");
    ASSERT_TRUE(WritePrivateProfileString("Setting", "Excel_Path", "/home/u/book.xls", file));
    EXPECT_EQ(ReadFile(file), "[A]\nx=1\n[Setting]\nExcel_Path=/home/u/book.xls\n");
}

// With no existing line ends to follow, the new file gets plain LF ends.
TEST(ProfileWrite, CreatesAMissingFile)
{
    TempDir dir;
    const auto file = dir / "new.ini";
    ASSERT_TRUE(WritePrivateProfileString("Setting", "Data_Path", "/data", file));
    EXPECT_EQ(ReadFile(file), "[Setting]\nData_Path=/data\n");
}

// If the mark hid the first header, the write would append a second [Setting] section instead of
// changing A.
TEST(ProfileWrite, ByteOrderMarkStays)
{
    TempDir dir;
    const auto file = dir / "s.ini";
    WriteFile(file, "\xEF\xBB\xBF[Setting]\nA=1\n");
    ASSERT_TRUE(WritePrivateProfileString("Setting", "A", "2", file));
    EXPECT_EQ(ReadFile(file), "\xEF\xBB\xBF[Setting]\nA=2\n");
}

TEST(ProfileWrite, ComplementedUnitsComeBackUnchanged)
{
    // The old login-password form: every UTF-16 unit of "abc" complemented.
    TempDir dir;
    const auto file = dir / "s.ini";
    // Each unit is 0xFFFF minus the letter: 0xFFFF - 0x61 gives 0xFF9E for the a. Each takes three
    // bytes in UTF-8, and the value must survive the write and the read byte for byte.
    const std::string units = "\xEF\xBE\x9E\xEF\xBE\x9D\xEF\xBE\x9C"; // U+FF9E U+FF9D U+FF9C
    ASSERT_TRUE(WritePrivateProfileString("Setting", "PALO", units, file));
    EXPECT_EQ(GetPrivateProfileString("Setting", "PALO", "Not Found", 1000, file), units);
}

struct BadWrite {
    const char* section;
    const char* key;
    const char* value;
};

void PrintTo(const BadWrite& c, std::ostream* os) { *os << c.section << "/" << c.key; }

class ProfileWriteRefused : public ::testing::TestWithParam<BadWrite> {};

// A refusal has three parts that callers can rely on: a false result, an error text, and a file
// that still holds its old bytes.
TEST_P(ProfileWriteRefused, LeavesTheFileAsItWas)
{
    TempDir dir;
    const auto file = dir / "s.ini";
    WriteFile(file, kFormatted);
    std::string error;
    EXPECT_FALSE(WritePrivateProfileString(GetParam().section, GetParam().key, GetParam().value, file, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(file), kFormatted);
}

// Each case would read back as something else than was written. A line break ends the value early,
// a closing bracket ends the section name, an equals sign splits the key, and a key starting with
// a bracket or semicolon looks like a header or a comment. Empty names are refused too.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteRefused,
                         ::testing::Values(BadWrite{"Setting", "A", "1\n[Evil]\nB=2"}, // would add lines
                                           BadWrite{"Setting", "A", "1\r"}, BadWrite{"", "A", "1"},
                                           BadWrite{"Set]ting", "A", "1"}, BadWrite{"Setting", "A=B", "1"},
                                           BadWrite{"Setting", "", "1"}, BadWrite{"Setting", "[A", "1"},
                                           BadWrite{"Setting", ";A", "1"}));

TEST(ProfileWriteFile, MissingFolderIsAnError)
{
    TempDir dir;
    std::string error;
    // A missing file is created, but a missing folder is not.
    EXPECT_FALSE(WritePrivateProfileString("Setting", "A", "1", dir / "no" / "s.ini", &error));
    EXPECT_FALSE(error.empty());
}

TEST(ProfileWriteFile, KeepsPermissionsAndWritesThroughALink)
{
    TempDir dir;
    const auto real = dir / "real.ini";
    const auto link = dir / "setting.ini";
    WriteFile(real, "[Setting]\nA=1\n");
    // Group read without access for others differs from the usual mode of a new file, so a
    // replacement made with default permissions would be noticed.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink(real, link);
    // Replacing the path itself would turn the link into a plain file and leave real.ini with the
    // old value.
    ASSERT_TRUE(WritePrivateProfileString("Setting", "A", "2", link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "[Setting]\nA=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The two entries are real.ini and the link to it.
    EXPECT_EQ(entries, 2);
}

} // namespace
