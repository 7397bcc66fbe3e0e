// The shared UTF-8 helper: what counts as a valid sequence in either form, how many UTF-16 units a
// text takes, and where a cut falls.

#include "Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kivora::text::CutLength;
using kivora::text::DecodeAt;
using kivora::text::Form;
using kivora::text::IsValidUtf8;
using kivora::text::Utf16Length;

// One text with its expected count under both readings. The name becomes part of the test name, so
// it must be unique and hold only letters, digits or underscores.
struct TextCase {
    const char* name;
    // Filled from plain literals, which end at the first zero byte, so a text containing U+0000
    // cannot be put in this table.
    std::string bytes;
    bool valid;             // well-formed UTF-8
    std::size_t units;      // UTF-16 units, an invalid byte counting one (strict reading)
    std::size_t looseUnits; // the same by sequence shape only
};

class Utf8TextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(Utf8TextCases, ValidityAndUtf16Length)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    EXPECT_EQ(Utf16Length(c.bytes), c.units);
    EXPECT_EQ(Utf16Length(c.bytes, Form::Loose), c.looseUnits);
}

// The strict reading counts each byte of a bad sequence: E0 80 AF gives 3 units, while the loose
// one sees a single three-byte shape and gives 1. C0 and C1 are no lead bytes in either reading,
// so those rows give 2 twice. In BrokenByNextLead the bytes E5 and 8F count one each and C3 A9 is
// a whole character, which makes 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8TextCases,
    ::testing::Values(
        TextCase{"Empty", "", true, 0, 0}, TextCase{"Ascii", "Drive 1", true, 7, 7},
        TextCase{"TwoByte", "\xC3\xA9", true, 1, 1},                         // é
        TextCase{"ThreeByte", "\xE5\x8F\x98\xE9\xA2\x91", true, 2, 2},       // 变频
        TextCase{"FourByteIsSurrogatePair", "\xF0\x9F\x98\x80", true, 2, 2}, // U+1F600
        TextCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true, 2, 2},
        TextCase{"Mixed", "a\xC3\xA9\xE5\x8F\x98\xF0\x9F\x98\x80", true, 5, 5},
        TextCase{"OverlongTwoByte", "\xC0\xAF", false, 2, 2}, TextCase{"OverlongC1", "\xC1\xBF", false, 2, 2},
        TextCase{"OverlongThreeByte", "\xE0\x80\xAF", false, 3, 1},
        TextCase{"OverlongFourByte", "\xF0\x80\x80\xAF", false, 4, 2},
        TextCase{"EncodedHighSurrogate", "\xED\xA0\x80", false, 3, 1},
        TextCase{"EncodedLowSurrogate", "\xED\xBF\xBF", false, 3, 1},
        TextCase{"AboveLastCodePoint", "\xF4\x90\x80\x80", false, 4, 2},
        TextCase{"TruncatedTwoByte", "\xC3", false, 1, 1}, TextCase{"TruncatedThreeByte", "a\xE5\x8F", false, 3, 3},
        TextCase{"TruncatedFourByte", "\xF0\x9F\x98", false, 3, 3},
        TextCase{"BrokenByNextLead", "\xE5\x8F\xC3\xA9", false, 3, 3},
        TextCase{"StrayContinuation", "\x80\xBF", false, 2, 2},
        TextCase{"ByteF5", "\xF5\x80\x80\x80", false, 4, 2}, // loose: a three-byte shape, then a stray byte
        TextCase{"ByteF8", "\xF8\x88\x80\x80\x80", false, 5, 3}, TextCase{"ByteFF", "\xFF", false, 1, 1},
        TextCase{"ByteFE", "\xFE\x80\x80", false, 3, 1}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(Utf8TextDecode, InvalidSequenceTakesOneByteAsReplacement)
{
    // Taking one byte only lets the caller try again at the very next byte, so a good character
    // after a bad lead is not swallowed. The last text ends in the middle of a sequence and must
    // not be read past its end.
    for (const char* raw : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80", "\xE5\x8F"}) {
        const std::string bad(raw);
        const auto d = DecodeAt(bad, 0);
        EXPECT_FALSE(d.valid) << bad;
        EXPECT_EQ(d.length, 1u) << bad;
        EXPECT_EQ(d.cp, U'\uFFFD') << bad;
    }
}

TEST(Utf8TextDecode, ReadsCodePoints)
{
    const std::string s = "a\xC3\xA9\xE5\x8F\x98\xF0\x9F\x98\x80";
    const char32_t expected[] = {U'a', U'\u00E9', U'\u53D8', U'\U0001F600'};
    std::size_t i = 0;
    for (char32_t cp : expected) {
        const auto d = DecodeAt(s, i);
        ASSERT_TRUE(d.valid);
        EXPECT_EQ(d.cp, cp);
        // The steps are 1, 2, 3 and 4 bytes, so the loop must end exactly at the size of the text,
        // 10.
        i += d.length;
    }
    EXPECT_EQ(i, s.size());
}

TEST(Utf8TextDecode, LooseFormPassesSurrogatesAndOverlongForms)
{
    const auto surrogate = DecodeAt("\xED\xA0\x80", 0, Form::Loose);
    EXPECT_TRUE(surrogate.valid);
    // The payload bits are D, 20 and 00 in hex: 0xD000 + (0x20 << 6) = 0xD800.
    EXPECT_EQ(surrogate.cp, 0xD800u);
    EXPECT_EQ(surrogate.length, 3u);
    const auto overlong = DecodeAt("\xE0\x80\xAF", 0, Form::Loose);
    EXPECT_TRUE(overlong.valid);
    // Only the last byte carries bits, 0x2F, which is the slash. The two-byte spelling of the same
    // slash, C0 AF, stays invalid even in the loose form.
    EXPECT_EQ(overlong.cp, U'/');
    EXPECT_FALSE(DecodeAt("\xC0\xAF", 0, Form::Loose).valid);
}

// The limit is in UTF-16 units but the result in bytes, so the two numbers differ as soon as a
// text leaves ASCII.
struct CutCase {
    const char* name;
    std::string bytes;
    std::size_t maxUnits;
    std::size_t bytesKept;
};

class Utf8TextCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(Utf8TextCut, NeverSplitsACharacter)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(CutLength(c.bytes, c.maxUnits), c.bytesKept);
    // Counts the kept part again, so an expected value in the table that breaks the limit fails as
    // well.
    EXPECT_LE(Utf16Length(c.bytes.substr(0, c.bytesKept)), c.maxUnits);
}

// With the letter a and an emoji, a limit of 2 leaves one unit after the a; the emoji needs two,
// so 1 byte is kept. A limit of 3 takes both, 1 + 4 = 5 bytes. A truncated sequence has no
// character to protect and is cut between its bytes.
INSTANTIATE_TEST_SUITE_P(Table, Utf8TextCut,
                         ::testing::Values(CutCase{"Nothing", "abc", 0, 0}, CutCase{"AsciiFits", "abc", 3, 3},
                                           CutCase{"AsciiCut", "abcdef", 4, 4},
                                           CutCase{"BeforeTwoByte", "ab\xC3\xA9", 2, 2},
                                           CutCase{"AfterTwoByte", "ab\xC3\xA9x", 3, 4},
                                           CutCase{"ThreeByteWhole", "\xE5\x8F\x98\xE9\xA2\x91", 1, 3},
                                           CutCase{"SurrogatePairLeftOut", "a\xF0\x9F\x98\x80", 2, 1},
                                           CutCase{"SurrogatePairKept", "a\xF0\x9F\x98\x80", 3, 5},
                                           CutCase{"InvalidByteIsOneUnit", "\xFF\xFFz", 2, 2},
                                           CutCase{"TruncatedSequenceByteWise", "a\xE5\x8F", 2, 2}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST(Utf8TextCut, LooseFormCutsByShape)
{
    // An encoded surrogate is one three-byte character to the loose reading.
    EXPECT_EQ(CutLength("\xED\xA0\x80z", 1, Form::Loose), 3u);
    // To the strict reading the first byte is an invalid unit of its own, so the cut falls right
    // after it.
    EXPECT_EQ(CutLength("\xED\xA0\x80z", 1), 1u);
}

TEST(Utf8TextEncode, RoundTripsThroughUtf8AndUtf16)
{
    // These are the values on both sides of each change in encoded length, such as U+07FF with two
    // bytes and U+0800 with three. U+FFFD is included because a real one must decode as valid,
    // unlike the same value given for a bad byte.
    for (char32_t cp : {U'\0', U'A', U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFD', U'\uFFFF', U'\U00010000',
                        U'\U0010FFFF'}) {
        std::string utf8;
        kivora::text::AppendUtf8(utf8, cp);
        const auto d = DecodeAt(utf8, 0);
        ASSERT_TRUE(d.valid) << static_cast<unsigned>(cp);
        EXPECT_EQ(d.cp, cp);
        EXPECT_EQ(d.length, utf8.size());
        std::u16string utf16;
        kivora::text::AppendUtf16(utf16, cp);
        // One unit up to U+FFFF and two from U+10000 on; the encoder and the unit count must agree
        // on it.
        EXPECT_EQ(utf16.size(), kivora::text::Utf16Units(d));
    }
    std::u16string pair;
    kivora::text::AppendUtf16(pair, U'\U0001F600');
    EXPECT_EQ(pair, u"\U0001F600");
}

// Fails the build, not a test run, if IsValidUtf8 can no longer be evaluated in a constant
// expression.
static_assert(IsValidUtf8("\xE5\x8F\x98"), "usable at compile time");

} // namespace
