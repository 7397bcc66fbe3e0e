// Reading the workbook stream out of a compound document, for the checks and additions that the
// reader makes next to FreeXL. Every sector number and chain is bounds-checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelis::xls {

// Reads the whole file into memory; false when it cannot be read or is larger than 1 GiB.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out);

// Finds the stream "Workbook" (BIFF8) or "Book" (BIFF5) and copies it out, from the normal sectors
// or from the mini stream. False when the container cannot be followed.
bool ReadWorkbookStream(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& stream);

} // namespace trelis::xls
