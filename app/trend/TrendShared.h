// Short names and small number helpers that the trend's source files share.
#pragma once

#include "OsciChannelSet.h"

#include <QString>

#include <algorithm>

namespace trend_shared {

inline constexpr int N = OSCI_RING_SAMPLES;   // samples per channel ring
inline constexpr int P = OSCI_PACKET_SAMPLES; // samples per packet

// Channel kinds 1 and 2 carry bits (a status bit, a fault bit) rather than values.
inline bool IsBitKind(int kind) { return kind == 1 || kind == 2; }

// Truncation of a float toward zero that stays defined for any value.
inline int Trunc(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483520.0f)
        return -2147483520;
    return static_cast<int>(v);
}

// Digits after the point: the characters of the number printed with "%d", less one.
inline int DigitsOf(int scale) { return std::max(0, static_cast<int>(QString::number(scale).size()) - 1); }

} // namespace trend_shared
