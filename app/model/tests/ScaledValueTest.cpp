// The conversion of a typed value to its register word, by scale.
#include <gtest/gtest.h>

#include "ScaledValue.h"

namespace {

struct Case {
    double value;
    // The sign picks the range and the magnitude multiplies: a negative scale means 16 signed
    // bits, zero or a positive one 16 unsigned bits.
    int scale;
    // A negative result is expected in two's complement: -1.5 at scale -10 gives -15, which is
    // 65536 - 15 = 0xFFF1.
    std::uint16_t raw;
    const char* why;
};

TEST(ScaledValue, RoundsToNearestSignsByScaleAndTakesScaleZeroAsOne)
{
    const Case cases[] = {
        {0.29, 100, 29, "0.29 × 100 is 28.999...: rounded, not cut"},
        {1.15, 100, 115, "1.15 × 100 is 114.999..."},
        {2.5, 1, 3, "halves round away from zero"},
        {50.0, 100, 5000, "a plain value"},
        {-1.5, -10, 0xFFF1, "a negative value of a signed parameter goes through 16 signed bits"},
        {-100.0, -10, static_cast<std::uint16_t>(-1000), "the lower limit of a signed percentage"},
        {12.3, -10, 123, "a positive value of a signed parameter"},
        {7.0, 0, 7, "scale 0 counts as 1"},
        {-3.0, 1, 0, "an unsigned parameter holds no negative value"},
        {70000.0, 1, 65535, "held at the top of 16 bits"},
        {4000.0, -10, 32767, "held at the top of 16 signed bits"},
        {-4000.0, -10, 0x8000, "held at the bottom of 16 signed bits"},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's reason tells which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(ScaledRawValue(c.value, c.scale), c.raw) << c.why;
}

TEST(ScaledValue, MagnitudeOfAScale)
{
    EXPECT_EQ(ScaleMagnitude(100), 100);
    EXPECT_EQ(ScaleMagnitude(-10), 10);
    // Zero must not give 0, or the 7.0 row above would scale to 0 instead of 7.
    EXPECT_EQ(ScaleMagnitude(0), 1);
}

} // namespace
