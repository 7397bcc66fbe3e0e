// Profile (INI) files read and written the way the Windows profile functions do it, so that
// setting.ini behaves as users of the original tool know it:
//   - section and key names compare without regard to ASCII case; the first match wins;
//   - a value is the text after the first '=', with surrounding blanks and one pair of matching
//     quotes removed;
//   - a write changes only the one line of the key (or adds it), every other line, comment,
//     blank and line ending stays byte for byte as it was;
//   - writing a value equal to the stored one leaves the file untouched;
//   - the file is UTF-8 (a leading byte-order mark is accepted and kept).
// Plain C++ so that both programs can use it. Errors are returned, never thrown.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kivora::profile {

// Number of UTF-16 code units the UTF-8 text takes (length limits are counted in these units).
std::size_t Utf16Length(std::string_view utf8);

// Cuts the UTF-8 text to at most maxUnits UTF-16 code units, never inside a character.
std::string TruncateUtf16(std::string_view utf8, std::size_t maxUnits);

// The value of key in section, or def when the file, the section or the key is missing.
// size is the caller's buffer in UTF-16 units including the terminator, as for
// GetPrivateProfileString: the result holds at most size - 1 units (nothing when size is 0).
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::size_t size, const std::filesystem::path& file);

// True when the key exists in the section (its value may be empty).
bool HasProfileKey(std::string_view section, std::string_view key, const std::filesystem::path& file);

// Writes key=value into section, creating the file, the section or the key as needed. A section
// is added at the end of the file, a key after the last line of its section that is neither
// blank nor a comment. The new file replaces the old one through a rename, so a failed write
// never leaves a half-written file.
// Refuses (false, error set when given) an empty or malformed section or key, a value holding a
// line break (it would add lines of its own), and a file that cannot be read or written.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::filesystem::path& file, std::string* error = nullptr);

// The integer a text gives the way _wtoi reads it: leading blanks skipped, an optional sign,
// then the decimal digits up to the first other character; no digits give 0; values beyond
// the int range are clamped to it.
int ProfileToInt(std::string_view text);

} // namespace kivora::profile
