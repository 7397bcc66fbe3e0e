// The fixed text form of workbook numbers. Parameter values travel as text from the workbook into
// the database and back, so one number must always give the same text, whatever the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace trelis::xls {

// The notation a spreadsheet's General format uses: plain decimals for integers below 2^53 and for
// other magnitudes from 1E-09 up to 1E+15 ("12", "-3", "0.1", "0.0001", "0.00000015",
// "1000000000000000"), an exponent for the rest ("9.99E-10", "1E+16", "1E+300"). The digits are
// the shortest that read back to the same double, so every value travels exactly.
std::string FormatNumber(double value);

enum class DateKind { Date, DateTime, Time };

// Turns the date texts of a date-formatted cell ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS")
// back into the workbook's serial day number, in the form of FormatNumber. Returns false when the
// text does not have the expected form.
bool DateTextToNumber(DateKind kind, std::string_view text, bool mode1904, std::string& out);

} // namespace trelis::xls
