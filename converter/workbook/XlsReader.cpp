// IWorkbookReader for .xls. BIFF8 workbooks (Excel 97 to 2003) are read by our own record reader;
// older BIFF5 workbooks by FreeXL. Either way the whole workbook is read at Open() and kept as the
// cells that hold a value.
#include "Biff8Reader.h"
#include "CompoundReader.h"
#include "NumberText.h"
#include "Workbook.h"

#include <freexl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/stat.h>

namespace trelis {
namespace {

// Gives a reason without the path, which the caller appends; a code with no text of its own keeps
// its number in the message.
std::string FreeXlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return "file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY: return "not enough memory to read the workbook";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE: return "not an .xls workbook";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR: return "workbook is truncated";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "file holds no workbook";
    case FREEXL_UNSUPPORTED_CHARSET: return "workbook uses an unsupported character set";
    case FREEXL_INVALID_CHARACTER: return "workbook holds a text that cannot be decoded";
    default: return "workbook is damaged (code " + std::to_string(code) + ")";
    }
}

// Holds one workbook fully in memory after Open(), so the getters and ReadDataRows() do not touch
// the file again. Both parsers deliver ParsedSheet lists, which Measure() turns into the stored
// form.
class XlsReader final : public IWorkbookReader {
public:
    bool Open(const std::string& path, std::string& error) override
    {
        // Sheets of an earlier workbook go first, so a failed Open() leaves the reader empty
        // instead of showing old data.
        Close();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = "file not found: " + path;
            return false;
        }
        // A folder or device passes stat(), so it is turned away here with its own message before
        // any reading.
        if (!S_ISREG(st.st_mode)) {
            error = "not a file: " + path;
            return false;
        }
        if (st.st_size == 0) {
            error = "file is empty: " + path;
            return false;
        }
        std::vector<std::uint8_t> stream;
        {
            // The inner block frees the raw file bytes before parsing starts; only the extracted
            // stream is needed from then on.
            std::vector<std::uint8_t> file;
            if (!xls::ReadWholeFile(path, file)) {
                error = "file cannot be read: " + path;
                return false;
            }
            // A workbook is a compound document; say so plainly for anything else.
            static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
            if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) {
                error = "not an .xls workbook: " + path;
                return false;
            }
            if (!xls::ReadWorkbookStream(file, stream)) {
                error = "workbook is damaged (its container cannot be followed): " + path;
                return false;
            }
        }
        std::vector<xls::ParsedSheet> parsed;
        std::string what;
        // Damaged and password-protected BIFF8 files stop here; only a stream that is not BIFF8 at
        // all is passed on to FreeXL.
        switch (xls::ReadBiff8(stream, parsed, what)) {
        case xls::Biff8Result::Ok: break;
        case xls::Biff8Result::Encrypted: error = "workbook is password-protected: " + path; return false;
        case xls::Biff8Result::Damaged: error = "workbook is damaged (" + what + "): " + path; return false;
        // FreeXL opens the file by its path, so the extracted stream is of no further use and its
        // memory is given back first; clear() alone would keep the capacity.
        case xls::Biff8Result::NotBiff8:
            stream.clear();
            stream.shrink_to_fit();
            if (!ReadWithFreeXl(path, parsed, error))
                return false;
            break;
        }
        // sheets_ is filled only once all sheets were parsed, so a failure halfway leaves none
        // behind.
        for (auto& p : parsed)
            sheets_.push_back(Measure(std::move(p)));
        return true;
    }

    void Close() override { sheets_.clear(); }

    int GetSheetCount() const override { return static_cast<int>(sheets_.size()); }
    // An index out of range gives an empty name or a zero count; only ReadDataRows() reports it as
    // an error.
    std::string GetSheetName(int index) const override { return Valid(index) ? sheets_[index].name : std::string(); }
    int GetUsedColumnCount(int index) const override { return Valid(index) ? sheets_[index].columns : 0; }
    int GetUsedRowCount(int index) const override { return Valid(index) ? static_cast<int>(sheets_[index].rows) : 0; }

    bool ReadDataRows(int index, std::vector<std::vector<std::string>>& rows, std::string& error) override
    {
        rows.clear();
        if (!Valid(index)) {
            error = "no sheet " + std::to_string(index + 1) + " in the workbook";
            return false;
        }
        const Sheet& sheet = sheets_[index];
        // A sheet without values has firstRow 0 and rows 0, so the subtraction below would wrap
        // around.
        if (sheet.rows == 0)
            return true;
        // The worksheet's first row holds the column names, blank or not; the data rows are the
        // rows below it, down to the last used one.
        const std::uint32_t lastRow = sheet.firstRow + sheet.rows - 1;
        // Only the header row holds values: success with no data rows.
        if (lastRow == 0)
            return true;
        // Row numbers count from 0, so lastRow is also the number of rows below the header. With
        // values in rows 3 to 5, five rows come back and the first two are empty.
        rows.assign(lastRow, std::vector<std::string>(sheet.columns));
        for (const auto& cell : sheet.cells) {
            if (cell.row == 0)
                continue; // the header row
            // Columns are shifted to the used range: with firstColumn 2, a cell in column 4 lands
            // at index 2. If a cell occurs twice, the later one wins.
            rows[cell.row - 1][cell.column - sheet.firstColumn] = cell.text;
        }
        return true;
    }

private:
    struct Sheet {
        std::string name;
        std::uint32_t firstRow = 0;
        std::uint32_t rows = 0; // used rows, from the first used one to the last
        std::uint32_t firstColumn = 0;
        int columns = 0;
        // Sparse: only cells with a value, at their absolute worksheet position rather than
        // relative to firstRow and firstColumn.
        std::vector<xls::CellText> cells;
    };

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(sheets_.size()); }

    // The used range: from the first to the last row and column that hold a value.
    static Sheet Measure(xls::ParsedSheet&& parsed)
    {
        Sheet sheet;
        sheet.name = std::move(parsed.name);
        sheet.cells = std::move(parsed.cells);
        if (sheet.cells.empty())
            return sheet;
        // The minima start at the largest value so that the first cell replaces them; an empty
        // list has returned already.
        std::uint32_t minRow = UINT32_MAX, maxRow = 0, minCol = UINT32_MAX, maxCol = 0;
        for (const auto& c : sheet.cells) {
            minRow = std::min(minRow, c.row);
            maxRow = std::max(maxRow, c.row);
            minCol = std::min<std::uint32_t>(minCol, c.column);
            maxCol = std::max<std::uint32_t>(maxCol, c.column);
        }
        sheet.firstRow = minRow;
        // Both ends count: rows 3 to 5 give 3 rows.
        sheet.rows = maxRow - minRow + 1;
        sheet.firstColumn = minCol;
        sheet.columns = static_cast<int>(maxCol - minCol + 1);
        return sheet;
    }

    // Older (BIFF5) workbooks: every cell that holds a value, through FreeXL.
    static bool ReadWithFreeXl(const std::string& path, std::vector<xls::ParsedSheet>& sheets, std::string& error)
    {
        const void* handle = nullptr;
        const int rc = freexl_open(path.c_str(), &handle);
        if (rc != FREEXL_OK || !handle) {
            if (handle)
                freexl_close(handle);
            // FreeXL gives up on some damaged records without a code of its own.
            error =
                (rc != FREEXL_OK ? FreeXlError(rc) : std::string("workbook is damaged (its records cannot be read)")) +
                ": " + path;
            return false;
        }
        // Declared only after the open succeeded, so every later return closes the handle exactly
        // once.
        struct Closer {
            const void* h;
            ~Closer() { freexl_close(h); }
        } closer{handle};
        unsigned int info = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            error = "workbook is password-protected: " + path;
            return false;
        }
        // A workbook whose date mode cannot be queried is taken as using the 1900 system.
        const bool mode1904 =
            freexl_get_info(handle, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK && info == FREEXL_BIFF_DATEMODE_1904;
        unsigned int count = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            error = "workbook is damaged (no sheet list): " + path;
            return false;
        }
        for (unsigned int i = 0; i < count; ++i) {
            xls::ParsedSheet sheet;
            const char* name = nullptr;
            unsigned int rows = 0;
            unsigned short columns = 0;
            if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
                freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK ||
                freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
                error = "workbook is damaged (sheet " + std::to_string(i + 1) + " cannot be read): " + path;
                return false;
            }
            // A null pointer must not be assigned to a std::string, so a missing name becomes an
            // empty one.
            sheet.name = name ? name : "";
            for (unsigned int r = 0; r < rows; ++r) {
                for (unsigned short c = 0; c < columns; ++c) {
                    FreeXL_CellValue cell;
                    if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                        error = "workbook is damaged (sheet " + std::to_string(i + 1) + " cannot be read): " + path;
                        return false;
                    }
                    // Empty cells are left out because Measure() takes each listed cell as part of
                    // the used range; a text cell with an empty text still counts.
                    if (cell.type != FREEXL_CELL_NULL)
                        sheet.cells.push_back({r, c, CellText(cell, mode1904)});
                }
            }
            sheets.push_back(std::move(sheet));
        }
        return true;
    }

    static std::string CellText(const FreeXL_CellValue& cell, bool mode1904)
    {
        std::string out;
        switch (cell.type) {
        case FREEXL_CELL_INT: return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE: return xls::FormatNumber(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: return cell.value.text_value ? cell.value.text_value : "";
        // FreeXL hands dates over as formatted text; they are turned back into the serial number,
        // so "2000-01-01" becomes "36526" in the 1900 system.
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            const char* text = cell.value.text_value ? cell.value.text_value : "";
            const xls::DateKind kind = cell.type == FREEXL_CELL_DATE       ? xls::DateKind::Date
                                       : cell.type == FREEXL_CELL_DATETIME ? xls::DateKind::DateTime
                                                                           : xls::DateKind::Time;
            // A text that is not in the expected form is kept as it is rather than failing the
            // whole sheet.
            return xls::DateTextToNumber(kind, text, mode1904, out) ? out : std::string(text);
        }
        default: return {};
        }
    }

    std::vector<Sheet> sheets_;
};

} // namespace

std::unique_ptr<IWorkbookReader> CreateXlsReader() { return std::make_unique<XlsReader>(); }

} // namespace trelis
