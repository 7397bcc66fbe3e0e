#include "NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace trelis::xls {
namespace {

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
        {1099511627776.0, "1099511627776"},
        {9007199254740991.0, "9007199254740991"},
        {0.1, "0.1"},
        {-0.25, "-0.25"},
        {123456.789, "123456.789"},
        {1.5e-7, "1.5e-07"},
        {1e300, "1e+300"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

TEST(FormatNumberTest, ShortestFormReadsBackExactly)
{
    for (double v : {0.1, 1.0 / 3.0, 2.5e-300, 6.02214076e23, -7.0e-5, 41813.123456789})
        EXPECT_EQ(std::strtod(FormatNumber(v).c_str(), nullptr), v);
}

TEST(FormatNumberTest, IgnoresTheUsersLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string text = FormatNumber(1.5);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "1.5");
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

}  // namespace
}  // namespace trelis::xls
