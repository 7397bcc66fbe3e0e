#include "LoadDataText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kxloaddata::CutUtf16;
using kxloaddata::Utf16Length;

TEST(LoadDataText, CountsUtf16Units)
{
    struct Case {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xE5\x8F\x82\xE6\x95\xB0", 2}, // two CJK characters, one unit each
        {"\xF0\x9F\x98\x80", 2},         // outside the BMP: a surrogate pair
        {"a\xFF"
         "b",
         3},             // an invalid byte counts as one unit
        {"\xE5\x8F", 2}, // truncated sequence: each byte one unit
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
}

TEST(LoadDataText, CutsAtUnitLimitWithoutSplittingCharacters)
{
    const std::string cjk = "\xE5\x8F\x82";
    const std::string emoji = "\xF0\x9F\x98\x80";
    struct Case {
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {std::string(600, 'x'), 511, std::string(511, 'x')},
        {std::string(511, 'x'), 511, std::string(511, 'x')},
        {cjk + cjk + cjk, 2, cjk + cjk},
        {std::string(510, 'x') + emoji, 511, std::string(510, 'x')}, // the pair does not fit whole
        {std::string(509, 'x') + emoji + "y", 511, std::string(509, 'x') + emoji},
        {"a\xFF"
         "b",
         10,
         "a\xEF\xBF\xBD"
         "b"}, // invalid byte becomes U+FFFD
        {"abc", 0, ""},
    };
    for (const auto& c : cases) {
        const std::string out = CutUtf16(c.text, c.max);
        EXPECT_EQ(out, c.expected);
        EXPECT_LE(Utf16Length(out), c.max);
    }
}

} // namespace
