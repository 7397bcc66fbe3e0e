#include "LoadDataText.h"

#include "Utf8Text.h"

namespace kxloaddata {

std::size_t Utf16Length(const char* text, std::size_t length)
{
    return kivora::text::Utf16Length(std::string_view(text, length));
}

void AppendCutUtf16(std::string& out, const char* text, std::size_t length, std::size_t maxUnits)
{
    const std::string_view s(text, length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // Most cells are short ASCII: copy those in one go.
    std::size_t ascii = 0;
    while (ascii < length && ascii < maxUnits && p[ascii] < 0x80)
        ++ascii;
    out.append(text, ascii);
    std::size_t units = ascii;
    for (std::size_t i = ascii; i < length;) {
        const kivora::text::Decoded d = kivora::text::DecodeAt(s, i);
        const std::size_t u = kivora::text::Utf16Units(d);
        if (units + u > maxUnits)
            break;
        // An invalid byte is written as U+FFFD so that the result is always valid UTF-8.
        if (d.valid)
            out.append(text + i, d.length);
        else
            kivora::text::AppendUtf8(out, 0xFFFD);
        units += u;
        i += d.length;
    }
}

} // namespace kxloaddata
