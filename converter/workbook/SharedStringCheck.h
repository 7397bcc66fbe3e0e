// A look at a workbook's shared-string table before FreeXL parses it. FreeXL takes the text of a
// shared string from at most two records (the record where it starts and one CONTINUE); a longer
// string, which Excel and LibreOffice write for texts of more than about 8200 characters, makes it
// read past its record buffer. Such workbooks are refused before they reach FreeXL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trelis::xls {

enum class SharedStringCheck {
    Ok,          // no shared string spans more than two records
    TooLong,     // one does: the workbook must not be given to FreeXL
    Unreadable,  // the container or the records could not be followed; FreeXL gives its own error
};

SharedStringCheck CheckSharedStrings(const std::vector<std::uint8_t>& file);
SharedStringCheck CheckSharedStringsOfFile(const std::string& path);

}  // namespace trelis::xls
