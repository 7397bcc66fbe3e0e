#include "CrtText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

int WToI(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i)
        v = std::min(v * 10 + (text.at(i).unicode() - '0'), kCap);
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        v = std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

double WToF(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Only ASCII can belong to a number; stop at the first other character.
    std::string s;
    for (int j = i; j < n && text.at(j).unicode() < 0x80; ++j)
        s.push_back(static_cast<char>(text.at(j).unicode()));
    const char* b = s.c_str();
    const char* e = b + s.size();
    double v = 0;
    std::from_chars_result res{};
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        res = std::from_chars(b + 2, e, v, std::chars_format::hex);
        if (res.ec == std::errc::invalid_argument)
            v = 0; // "0x" alone reads as the 0 before it
    } else {
        res = std::from_chars(b, e, v, std::chars_format::general);
        if (res.ec == std::errc::invalid_argument)
            v = 0;
    }
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v alone on a range error. A negative exponent, or no digit but zeros
        // before the point, is an underflow; anything else an overflow.
        bool big = false;
        bool negativeExponent = false;
        bool beforePoint = true;
        for (const char* p = b; p < res.ptr; ++p) {
            if (*p == 'e' || *p == 'E' || *p == 'p' || *p == 'P') {
                negativeExponent = p + 1 < res.ptr && p[1] == '-';
                break;
            }
            if (*p == '.')
                beforePoint = false;
            else if (beforePoint && *p != '0')
                big = true;
        }
        big = big && !negativeExponent;
        v = big ? HUGE_VAL : 0.0;
    }
    return negative ? -v : v;
}

QString FormatFixed(double value, int decimals)
{
    // QString::asprintf formats numbers in the C locale whatever the process locale says.
    return QString::asprintf("%0.*f", decimals, value);
}
