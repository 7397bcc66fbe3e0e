#include "LoadDataText.h"

namespace kxloaddata {
namespace {

// Decodes one character at text[i]. Returns the number of bytes it takes and sets cp; an invalid or
// truncated sequence, an overlong form, a surrogate or a value above U+10FFFF takes one byte and
// gives U+FFFD.
std::size_t DecodeOne(const unsigned char* text, std::size_t length, std::size_t i, char32_t& cp)
{
    const unsigned char b0 = text[i];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t n;
    char32_t v;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2; v = b0 & 0x1F; min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3; v = b0 & 0x0F; min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4; v = b0 & 0x07; min = 0x10000;
    } else {
        cp = 0xFFFD;
        return 1;
    }
    if (length - i < n) {
        cp = 0xFFFD;
        return 1;
    }
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char b = text[i + k];
        if ((b & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return 1;
        }
        v = (v << 6) | (b & 0x3F);
    }
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        cp = 0xFFFD;
        return 1;
    }
    cp = v;
    return n;
}

void Encode(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::size_t Utf16Length(const char* text, std::size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t units = 0;
    for (std::size_t i = 0; i < length;) {
        char32_t cp;
        i += DecodeOne(p, length, i, cp);
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

void AppendCutUtf16(std::string& out, const char* text, std::size_t length, std::size_t maxUnits)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Most cells are short ASCII: copy those in one go.
    std::size_t ascii = 0;
    while (ascii < length && ascii < maxUnits && p[ascii] < 0x80)
        ++ascii;
    out.append(text, ascii);
    std::size_t units = ascii;
    for (std::size_t i = ascii; i < length;) {
        char32_t cp;
        const std::size_t n = DecodeOne(p, length, i, cp);
        const std::size_t u = cp >= 0x10000 ? 2 : 1;
        if (units + u > maxUnits)
            break;
        if (cp == 0xFFFD && n == 1)
            Encode(out, cp);
        else
            out.append(text + i, n);
        units += u;
        i += n;
    }
}

}  // namespace kxloaddata
