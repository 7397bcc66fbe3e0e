// The fixed text form of workbook numbers. Parameter values travel as text from the workbook into
// the database and back, so one number must always give the same text, whatever the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace trelis::xls {

// Integral values of magnitude below 2^53 without a fraction ("12", "-3", "0"); every other value
// in the shortest form that reads back to the same double ("0.1", "1.5e-07", "1e+300").
std::string FormatNumber(double value);

enum class DateKind { Date, DateTime, Time };

// Turns the date texts of a date-formatted cell ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "HH:MM:SS")
// back into the workbook's serial day number, in the form of FormatNumber. Returns false when the
// text does not have the expected form.
bool DateTextToNumber(DateKind kind, std::string_view text, bool mode1904, std::string& out);

}  // namespace trelis::xls
