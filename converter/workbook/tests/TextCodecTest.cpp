/*
 * Checks the text conversions from a table of labelled cases: valid UTF-8 must give the listed
 * UTF-16 and convert back to the same bytes, malformed UTF-8 must be refused. Separate tests cover
 * an unpaired surrogate on the way back and which texts fit one byte per character.
 */
#include "TextCodec.h"

#include <gtest/gtest.h>

namespace trelis::xls {
namespace {

struct Utf8Case {
    const char* label;
    std::string utf8;
    bool valid;
    std::u16string utf16;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
// bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsOrRefuses)
{
    const Utf8Case& c = GetParam();
    std::u16string out;
    EXPECT_EQ(Utf8ToUtf16(c.utf8, out), c.valid);
    // After a refusal the content of out is left unchecked.
    if (c.valid) {
        EXPECT_EQ(out, c.utf16);
        EXPECT_EQ(Utf16ToUtf8(out), c.utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToUtf16Test,
    ::testing::Values(Utf8Case{"ascii", "O'Brien", true, u"O'Brien"}, Utf8Case{"empty", "", true, u""},
                      Utf8Case{"latin1", "caf\xC3\xA9", true, u"caf\u00E9"},
                      Utf8Case{"chinese", "\xE9\xA2\x91\xE7\x8E\x87", true, u"\u9891\u7387"},
                      Utf8Case{"astral", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
                      Utf8Case{"nul kept", std::string("a\0b", 3), true, std::u16string(u"a\0b", 3)},
                      Utf8Case{"lone continuation", "\x80", false, u""}, Utf8Case{"truncated", "\xE9\xA2", false, u""},
                      Utf8Case{"overlong slash", "\xC0\xAF", false, u""},
                      Utf8Case{"overlong 3 byte", "\xE0\x80\xAF", false, u""},
                      Utf8Case{"surrogate", "\xED\xA0\x80", false, u""},
                      Utf8Case{"beyond unicode", "\xF4\x90\x80\x80", false, u""},
                      Utf8Case{"latin1 byte", "caf\xE9", false, u""}),
    [](const auto& info) {
        std::string name = info.param.label;
        // Test names take no blanks, so "nul kept" becomes nul_kept; labels must stay distinct
        // after this.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(Utf16ToUtf8Test, UnpairedSurrogateBecomesReplacementCharacter)
{
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(FitsCompressedTest, OnlyOneByteUnits)
{
    // U+00E9 still fits in one byte; U+0100 is the first value that does not.
    EXPECT_TRUE(FitsCompressed(u"caf\u00E9"));
    EXPECT_FALSE(FitsCompressed(u"\u9891"));
    EXPECT_FALSE(FitsCompressed(u"a\u0100"));
}

} // namespace
} // namespace trelis::xls
