/*
 * Converts whole texts between UTF-8 and UTF-16 one code point at a time, giving up on malformed
 * UTF-8 but replacing unpaired surrogates.
 */
#include "TextCodec.h"

#include "Utf8Text.h"

namespace trelis::xls {

bool Utf8ToUtf16(std::string_view in, std::u16string& out)
{
    out.clear();
    // UTF-16 never needs more units than UTF-8 needs bytes.
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const kivora::text::Decoded d = kivora::text::DecodeAt(in, i);
        if (!d.valid)
            return false;
        kivora::text::AppendUtf16(out, d.cp);
        i += d.length;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // Each half carries ten bits of the value above 0x10000: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        kivora::text::AppendUtf8(out, cp);
    }
    return out;
}

bool FitsCompressed(std::u16string_view text)
{
    for (char16_t c : text)
        if (c > 0xFF)
            return false;
    return true;
}

} // namespace trelis::xls
