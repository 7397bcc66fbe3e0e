#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace trelis::xls {
namespace {

bool ParseDigits(std::string_view text, std::size_t pos, std::size_t count, int& value)
{
    if (pos + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool ParseDate(std::string_view text, bool mode1904, double& serial)
{
    int y, m, d;
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return false;
    if (!ParseDigits(text, 0, 4, y) || !ParseDigits(text, 5, 2, m) || !ParseDigits(text, 8, 2, d))
        return false;
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    if (mode1904) {
        serial = static_cast<double>(days - DaysFromCivil(1904, 1, 1));
    } else {
        // The 1900 system counts a 29 February 1900 that never was: serial 60. Days from 1 March
        // 1900 on are counted from 30 December 1899, days before it from 31 December 1899.
        const std::int64_t from1899 = days - DaysFromCivil(1899, 12, 30);
        serial = static_cast<double>(from1899 >= 61 ? from1899 : from1899 - 1);
    }
    return true;
}

bool ParseTime(std::string_view text, double& fraction)
{
    int h, mi, s;
    if (text.size() != 8 || text[2] != ':' || text[5] != ':')
        return false;
    if (!ParseDigits(text, 0, 2, h) || !ParseDigits(text, 3, 2, mi) || !ParseDigits(text, 6, 2, s))
        return false;
    fraction = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
    return true;
}

} // namespace

std::string FormatNumber(double value)
{
    if (value == 0.0)
        return "0"; // also -0
    // The notation of a spreadsheet's General format: integers below 2^53 and other magnitudes
    // from 1E-09 up to 1E+15 in plain decimals, the rest with an exponent. The digits are always
    // the shortest that read back to the same double, never the fifteen a spreadsheet rounds to.
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    constexpr double kPlainLow = 1e-9;
    constexpr double kPlainHigh = 1e15;
    const double magnitude = std::fabs(value);
    if (std::isfinite(value) && value == std::trunc(value) && magnitude < kExactIntegers)
        return std::to_string(static_cast<long long>(value));
    char buf[64]; // the longest plain form, about 1e-9 with 17 digits, needs 28
    if (magnitude >= kPlainLow && magnitude < kPlainHigh) {
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        return std::string(buf, res.ptr);
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, res.ptr);
    for (char& c : text)
        if (c == 'e')
            c = 'E'; // "1E+16", "9.99E-10": the exponent as a spreadsheet writes it
    return text;
}

bool DateTextToNumber(DateKind kind, std::string_view text, bool mode1904, std::string& out)
{
    double serial = 0.0;
    double fraction = 0.0;
    switch (kind) {
    case DateKind::Date:
        if (text.size() != 10 || !ParseDate(text, mode1904, serial))
            return false;
        break;
    case DateKind::DateTime:
        if (text.size() != 19 || text[10] != ' ')
            return false;
        if (!ParseDate(text.substr(0, 10), mode1904, serial) || !ParseTime(text.substr(11), fraction))
            return false;
        break;
    case DateKind::Time:
        if (!ParseTime(text, fraction))
            return false;
        break;
    }
    out = FormatNumber(serial + fraction);
    return true;
}

} // namespace trelis::xls
