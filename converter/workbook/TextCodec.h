// UTF-8 <-> UTF-16 for the workbook format, which keeps its texts in UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace trelis::xls {

// Converts well-formed UTF-8 to UTF-16. Returns false (out unspecified) for malformed input:
// bad lead or continuation bytes, overlong forms, surrogate code points, values above U+10FFFF.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);

// Converts UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view in);

// True when every code unit fits into one byte (the format's "compressed" string form).
bool FitsCompressed(std::u16string_view text);

} // namespace trelis::xls
