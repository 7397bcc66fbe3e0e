// Little-endian fields read out of written bytes, for the tests that check file layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trelis::xls::le {

inline std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

inline std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace trelis::xls::le
