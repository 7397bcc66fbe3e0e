// UTF-8 reading and writing shared by the libraries, the program and the converter.
// Plain C++ with no dependency and header-only, so that every one of them can include it without
// linking another library. The primitives say whether a sequence was valid; what to do with an
// invalid one (refuse the text, replace it by U+FFFD or pass it through) stays the caller's rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivora::text {

// One character read from UTF-8 text.
struct Decoded {
    char32_t cp = 0;        // the code point; U+FFFD when !valid
    std::size_t length = 1; // bytes it takes; 1 when !valid
    bool valid = false;
};

// How a sequence is recognised.
//   Strict: well-formed UTF-8 only. A truncated sequence, a stray continuation byte, an overlong
//           form, a surrogate, a value above U+10FFFF and the bytes C0, C1, F5-FF are invalid.
//   Loose:  by its shape only, as the profile files and the stored settings have always been read:
//           lead C2-DF takes 2 bytes, E0-EF and F5-FF take 3, F0-F4 take 4, when followed by as
//           many continuation bytes; the value is not checked (overlong forms and surrogates pass).
//           Bytes 80-C1 and a lead without its continuation bytes are invalid.
enum class Form { Strict, Loose };

namespace detail {

constexpr bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

constexpr Decoded Invalid() { return Decoded{0xFFFD, 1, false}; }

} // namespace detail

// Reads the character that starts at s[i] (i < s.size()).
constexpr Decoded DecodeAt(std::string_view s, std::size_t i, Form form = Form::Strict)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80)
        return Decoded{b0, 1, true};
    std::size_t n = 0;
    char32_t v = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        v = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        v = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        v = b0 & 0x07;
    } else if (b0 >= 0xF5 && form == Form::Loose) {
        n = 3;
        v = b0 & 0x0F;
    } else {
        return detail::Invalid();
    }
    if (s.size() - i < n)
        return detail::Invalid();
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!detail::IsContinuation(b))
            return detail::Invalid();
        v = (v << 6) | (b & 0x3F);
    }
    if (form == Form::Strict) {
        const char32_t min = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
            return detail::Invalid();
    }
    return Decoded{v, n, true};
}

// UTF-16 code units the character takes: a four-byte sequence needs a surrogate pair, everything
// else (an invalid byte too, read as U+FFFD) one unit.
constexpr std::size_t Utf16Units(const Decoded& d) { return d.length == 4 ? 2 : 1; }

// True when the whole text is well-formed UTF-8.
constexpr bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeAt(s, i);
        if (!d.valid)
            return false;
        i += d.length;
    }
    return true;
}

// Number of UTF-16 code units the text takes; an invalid byte counts one unit.
constexpr std::size_t Utf16Length(std::string_view s, Form form = Form::Strict)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = DecodeAt(s, i, form);
        units += Utf16Units(d);
        i += d.length;
    }
    return units;
}

// Length in bytes of the longest head of s that holds at most maxUnits UTF-16 code units and
// ends between two characters (a surrogate pair that would not fit whole is left out); an invalid
// byte counts one unit.
constexpr std::size_t CutLength(std::string_view s, std::size_t maxUnits, Form form = Form::Strict)
{
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const Decoded d = DecodeAt(s, i, form);
        const std::size_t u = Utf16Units(d);
        if (units + u > maxUnits)
            break;
        units += u;
        i += d.length;
    }
    return i;
}

// Appends cp as UTF-8 (one to four bytes; the caller decides what cp may be).
inline void AppendUtf8(std::string& out, char32_t cp)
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

// Appends cp as UTF-16: one unit below U+10000, else a surrogate pair.
inline void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

} // namespace kivora::text
