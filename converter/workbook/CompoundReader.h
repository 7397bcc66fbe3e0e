// Reading the workbook stream out of a compound document, for the checks and additions that the
// reader makes next to FreeXL. Every sector number and chain is bounds-checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelis::xls {

// Little-endian words of the file's structures.
inline std::uint32_t U32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
inline std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Reads the whole file into memory; false when it cannot be read or is larger than 1 GiB.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

// Finds the stream "Workbook" (BIFF8) or "Book" (BIFF5) and copies it out, from the normal sectors
// or from the mini stream. False when the container cannot be followed.
bool ReadWorkbookStream(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& stream);

} // namespace trelis::xls
