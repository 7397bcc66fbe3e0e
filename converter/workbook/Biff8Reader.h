// Our own reader of BIFF8 workbook streams (Excel 97 to 2003). FreeXL 1.0, which reads the older
// BIFF5 workbooks for us, crashes on some damaged files, skips formula cells and takes long texts
// only from two records; for BIFF8 every record is read here with its bounds checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelis::xls {

struct CellText {
    std::uint32_t row;
    std::uint16_t column;
    std::string text;
};

struct ParsedSheet {
    std::string name;
    std::vector<CellText> cells; // in stream order; a later cell at the same place wins
};

enum class Biff8Result {
    Ok,
    NotBiff8,  // a BIFF5 workbook (Excel 5.0/95): left to FreeXL
    Encrypted, // password-protected
    Damaged,   // error says what
};

// Reads the worksheets (not chart or macro sheets) with every cell that holds a value: numbers in
// the form of FormatNumber (dates as their serial number), texts as stored, booleans as "1"/"0",
// error values as empty texts, formula cells as their stored result.
Biff8Result ReadBiff8(const std::vector<std::uint8_t>& stream, std::vector<ParsedSheet>& sheets, std::string& error);

} // namespace trelis::xls
