// The workbook stream of a BIFF8 (.xls) file: global records, a shared-string table and one
// worksheet of text cells per sheet. Sizes are checked by the caller against the limits below.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trelis::xls {

inline constexpr std::size_t kMaxRows = 65536;        // rows of a worksheet, header included
inline constexpr std::size_t kMaxColumns = 256;       // columns of a worksheet
inline constexpr std::size_t kMaxCellChars = 32767;   // UTF-16 code units of one cell text
inline constexpr std::size_t kMaxSheetNameChars = 31; // UTF-16 code units of a sheet name
inline constexpr std::size_t kMaxRecordData = 8224;   // bytes of data in one record

// Record numbers used by the writer (and checked by the tests).
enum : std::uint16_t {
    kRecBof = 0x0809,
    kRecEof = 0x000A,
    kRecBoundSheet = 0x0085,
    kRecSst = 0x00FC,
    kRecContinue = 0x003C,
    kRecExtSst = 0x00FF,
    kRecLabelSst = 0x00FD,
    kRecDimensions = 0x0200,
    kRecWindow2 = 0x023E,
    kRecXf = 0x00E0,
    kRecFont = 0x0031,
    kRecStyle = 0x0293,
};

// Whether a text fits into the shared-string table in at most two records: up to 16444 characters
// of U+0000..U+00FF, else up to 8221 UTF-16 code units. Some readers (FreeXL) take a string from
// no more than two records, so the writer starts such a text in a fresh record when that keeps it
// within two; longer texts are valid all the same and span more.
bool FitsSharedStringTable(std::u16string_view text);

inline constexpr std::uint16_t kXfCell = 15;     // the default cell format
inline constexpr std::uint16_t kXfCellWrap = 16; // the same with text wrapping, for multi-line texts

class Biff8Workbook {
public:
    Biff8Workbook() = default;
    // The string index holds views into the string store, so a copy would point into the original.
    Biff8Workbook(const Biff8Workbook&) = delete;
    Biff8Workbook& operator=(const Biff8Workbook&) = delete;
    Biff8Workbook(Biff8Workbook&&) = default;
    Biff8Workbook& operator=(Biff8Workbook&&) = default;

    void AddSheet(std::u16string name);
    // Appends a row to the sheet added last; an empty text leaves its cell out.
    void AddRow(const std::vector<std::u16string>& cells);

    std::size_t SheetCount() const { return sheets_.size(); }
    // Rows of the sheet added last, header included.
    std::size_t LastSheetRows() const { return sheets_.empty() ? 0 : sheets_.back().rows.size(); }

    // The complete workbook stream, padded with zeros to at least minSize bytes.
    std::vector<std::uint8_t> BuildStream(std::size_t minSize) const;

private:
    static constexpr std::uint32_t kNoCell = 0xFFFFFFFF;

    struct Sheet {
        std::u16string name;
        std::vector<std::vector<std::uint32_t>> rows; // shared-string index per cell
        std::uint16_t columns = 0;
    };

    std::uint32_t Intern(const std::u16string& text);

    std::vector<Sheet> sheets_;
    std::deque<std::u16string> strings_; // deque: the map's keys view into it
    std::vector<bool> multiLine_;
    std::unordered_map<std::u16string_view, std::uint32_t> index_;
    std::uint32_t cellCount_ = 0;
};

} // namespace trelis::xls
