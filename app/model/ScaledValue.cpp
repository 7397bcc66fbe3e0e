/*
 * Turns a typed display value into a 16-bit register word.
 */
#include "ScaledValue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int ScaleMagnitude(int scale) { return scale == 0 ? 1 : std::abs(scale); }

std::uint16_t ScaledRawValue(double value, int scale)
{
    const double scaled = std::round(value * ScaleMagnitude(scale));
    // std::clamp would let a NaN through, and casting a NaN to an integer is undefined.
    if (std::isnan(scaled))
        return 0;
    if (scale < 0) {
        const double held = std::clamp(scaled, -32768.0, 32767.0);
        return static_cast<std::uint16_t>(static_cast<std::int16_t>(held));
    }
    return static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0));
}
