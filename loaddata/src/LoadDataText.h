#pragma once
// Text helpers of the loader. Texts are UTF-8; limits given in characters count UTF-16 code units,
// as the grids and result records were sized for wide strings.

#include <cstddef>
#include <string>

namespace kxloaddata {

// Number of UTF-16 code units of a UTF-8 text; an invalid byte counts as one unit (it is read as
// U+FFFD).
std::size_t Utf16Length(const char* text, std::size_t length);
inline std::size_t Utf16Length(const std::string& text) { return Utf16Length(text.data(), text.size()); }

// Appends text to out as valid UTF-8 holding at most maxUnits UTF-16 code units: invalid sequences
// become U+FFFD, and a character that would not fit whole (a surrogate pair at the limit) is left
// out with everything after it.
void AppendCutUtf16(std::string& out, const char* text, std::size_t length, std::size_t maxUnits);

inline std::string CutUtf16(const std::string& text, std::size_t maxUnits)
{
    std::string out;
    AppendCutUtf16(out, text.data(), text.size(), maxUnits);
    return out;
}

} // namespace kxloaddata
