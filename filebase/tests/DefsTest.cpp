/*
 * Checks the free helper functions for packed dates, day counts, UTF-16 lengths, file names and
 * the limit on open files. Each test calls them directly with fixed inputs.
 */
#include <filebase/KXFileBaseDefs.h>

#include <gtest/gtest.h>

namespace {

TEST(PackedDate, PacksYearMonthDay)
{
    // The year is stored as its distance from 1900: 2024 gives 124 in the bits from 16 up, the
    // month starts at bit 8 and the day is the lowest byte.
    EXPECT_EQ(KXPackDate({2024, 1, 5}), (124 << 16) | (1 << 8) | 5);
    const tagKXDate d = KXUnpackDate((124 << 16) | (12 << 8) | 31);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
}

TEST(PackedDate, DayArithmeticFollowsTheCalendar)
{
    struct Case {
        tagKXDate date;
        int add;
        tagKXDate expected;
    };
    // 1900 is no leap year but 2000 is. Going back 366 days from 1 March 2024 crosses 29 February
    // and ends on 1 March 2023.
    const Case cases[] = {
        {{2024, 2, 28}, 1, {2024, 2, 29}}, {{2023, 2, 28}, 1, {2023, 3, 1}}, {{2024, 12, 31}, 1, {2025, 1, 1}},
        {{2000, 2, 28}, 1, {2000, 2, 29}}, {{1900, 2, 28}, 1, {1900, 3, 1}}, {{2024, 3, 1}, -366, {2023, 3, 1}},
    };
    for (const Case& c : cases) {
        const tagKXDate got = KXDateFromDays(KXDaysFromDate(c.date) + c.add);
        EXPECT_EQ(KXPackDate(got), KXPackDate(c.expected)) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
    EXPECT_EQ(KXDaysFromDate({1970, 1, 1}), 0);
    EXPECT_TRUE(KXIsValidDate({2024, 2, 29}));
    EXPECT_FALSE(KXIsValidDate({2023, 2, 29}));
    EXPECT_FALSE(KXIsValidDate({2023, 13, 1}));
    EXPECT_FALSE(KXIsValidDate({2023, 4, 31}));
}

TEST(Utf16Length, CountsCodeUnits)
{
    EXPECT_EQ(KXUtf16Length(""), 0);
    EXPECT_EQ(KXUtf16Length("abc"), 3);
    EXPECT_EQ(KXUtf16Length("Ü"), 1);
    EXPECT_EQ(KXUtf16Length("过流"), 2);
    EXPECT_EQ(KXUtf16Length("😀"), 2); // outside the basic plane: a surrogate pair
    // The literal is split because an "a" directly after \xFF would be read as another hex digit.
    EXPECT_EQ(KXUtf16Length("\xFF"
                            "a"),
              2);
    EXPECT_EQ(KXUtf16Length("\xE8\xBF"), 2); // a cut sequence counts per byte
}

TEST(NameCheck, RefusesNamesThatWouldChangeWhatAPathDoes)
{
    for (const char* bad : {"", ".", "..", "a/b", "/", "../x", "a\nb", "tab\there", "\x7F", "\xC2\x85", "\xFF"})
        EXPECT_FALSE(KXIsValidName(bad)) << bad;
    EXPECT_FALSE(KXIsValidName(std::string("a\0b", 3)));
    EXPECT_FALSE(KXIsValidName(std::string(256, 'a')));
    for (const char* good : {"Drive1", "变频器 1", "...", ".hidden", "a.b", "Line-1 (old)"})
        EXPECT_TRUE(KXIsValidName(good)) << good;
}

TEST(FileLimit, CoversTwoHundredFiftySixDrivesWhereTheHardLimitAllows)
{
    const long limit = KXEnsureFileLimit(256);
    EXPECT_GT(limit, 0);
}

} // namespace
