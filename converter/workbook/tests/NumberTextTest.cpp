#include "NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace trelis::xls {
namespace {

// Where LibreOffice Calc's General format shows a value in plain decimals, so do we; where it shows
// an exponent, so do we. (Checked by hand against Calc 7.4; Calc rounds to 15 digits for showing,
// the texts here keep every digit.)
TEST(FormatNumberTest, FixedTextForm)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {3.0, "3"},
        {-12.0, "-12"},
        {4096.0, "4096"},
        {123456789012.0, "123456789012"},
        {1099511627776.0, "1099511627776"},
        {1e15, "1000000000000000"},
        {5e15, "5000000000000000"},
        {9007199254740991.0, "9007199254740991"},
        {-9007199254740991.0, "-9007199254740991"},
        {0.1, "0.1"},
        {-0.25, "-0.25"},
        {123456.789, "123456.789"},
        {0.1 + 0.2, "0.30000000000000004"},
        {0.0001, "0.0001"},
        {-0.0001, "-0.0001"},
        {0.00001, "0.00001"},
        {0.0000125, "0.0000125"},
        {1.5e-7, "0.00000015"},
        {1e-9, "0.000000001"},
        {-1.5e-9, "-0.0000000015"},
        {999999999999999.5, "999999999999999.5"},
        {12345678901234.56, "12345678901234.56"},
        // An exponent from 2^53 on for integers, from 1E+15 on for the rest, below 1E-09.
        {9007199254740992.0, "9.007199254740992E+15"},
        {-9007199254740992.0, "-9.007199254740992E+15"},
        {1500000000000000.5, "1.5000000000000005E+15"},
        {1e16, "1E+16"},
        {-1e16, "-1E+16"},
        {1e17, "1E+17"},
        {12345678901234567890.0, "1.2345678901234567E+19"},
        {1.5e300, "1.5E+300"},
        {9.99e-10, "9.99E-10"},
        {1e-10, "1E-10"},
        {1.5e-16, "1.5E-16"},
        {5e-324, "5E-324"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumberTest, ShortestFormReadsBackExactly)
{
    for (double v : {0.1, 1.0 / 3.0, 2.5e-300, 6.02214076e23, -7.0e-5, 41813.123456789, 0.0001, 1e16,
                     1.7976931348623157e308, -4.9406564584124654e-324, 123456789.12345678, 1.2345678901234567e-9,
                     std::nextafter(1e-9, 0.0), std::nextafter(1e15, 0.0), std::nextafter(1e15, 2e15),
                     std::nextafter(9007199254740992.0, 0.0), -std::nextafter(1e-9, 1.0)})
        EXPECT_EQ(std::strtod(FormatNumber(v).c_str(), nullptr), v) << FormatNumber(v);
}

TEST(FormatNumberTest, IgnoresTheUsersLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The other cases of this program run in the same process: the locale goes back whatever happens.
    struct Restore {
        std::string locale;
        ~Restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{old ? old : "C"};
    // The test command's setup makes de_DE.UTF-8; without a decimal-comma locale this test could
    // not see a locale-dependent conversion, so it fails instead of passing unchecked.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        FAIL() << "no locale with a decimal comma installed (scripts/setup.sh makes de_DE.UTF-8)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the locale is in force";
    EXPECT_EQ(FormatNumber(1.5), "1.5");
    EXPECT_EQ(FormatNumber(-2.25e-12), "-2.25E-12");
}

TEST(DateTextToNumberTest, GivesTheSerialDayNumber)
{
    const struct {
        DateKind kind;
        const char* text;
        bool mode1904;
        const char* number;
    } cases[] = {
        {DateKind::Date, "1900-01-01", false, "1"},
        {DateKind::Date, "1900-02-28", false, "59"},
        {DateKind::Date, "1900-03-01", false, "61"},
        {DateKind::Date, "2014-06-23", false, "41813"},
        {DateKind::DateTime, "2014-06-23 12:00:00", false, "41813.5"},
        {DateKind::DateTime, "2014-06-23 00:00:00", false, "41813"},
        {DateKind::Time, "06:00:00", false, "0.25"},
        {DateKind::Date, "1904-01-02", true, "1"},
        {DateKind::Date, "2014-06-23", true, "40351"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(DateTextToNumber(c.kind, c.text, c.mode1904, out)) << c.text;
        EXPECT_EQ(out, c.number) << c.text;
    }
}

TEST(DateTextToNumberTest, RefusesOtherTexts)
{
    std::string out;
    EXPECT_FALSE(DateTextToNumber(DateKind::Date, "2014/06/23", false, out));
    EXPECT_FALSE(DateTextToNumber(DateKind::Date, "2014-13-01", false, out));
    EXPECT_FALSE(DateTextToNumber(DateKind::Date, "", false, out));
    EXPECT_FALSE(DateTextToNumber(DateKind::DateTime, "2014-06-23", false, out));
    EXPECT_FALSE(DateTextToNumber(DateKind::Time, "6:00", false, out));
}

} // namespace
} // namespace trelis::xls
