// IWorkbookReader for .xls (BIFF5 and BIFF8) on top of FreeXL, which parses the whole workbook
// when it is opened; the reader then only looks cells up.
#include "NumberText.h"
#include "SharedStringCheck.h"
#include "Workbook.h"

#include <freexl.h>

#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace trelis {
namespace {

std::string FreeXlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "not enough memory to read the workbook";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return "not an .xls workbook";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return "workbook is truncated";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "file holds no workbook";
    case FREEXL_UNSUPPORTED_CHARSET:
        return "workbook uses an unsupported character set";
    case FREEXL_INVALID_CHARACTER:
        return "workbook holds a text that cannot be decoded";
    default:
        return "workbook is damaged (code " + std::to_string(code) + ")";
    }
}

class XlsReader final : public IWorkbookReader {
public:
    ~XlsReader() override { Close(); }

    bool Open(const std::string& path, std::string& error) override
    {
        Close();
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = "file not found: " + path;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "not a file: " + path;
            return false;
        }
        if (st.st_size == 0) {
            error = "file is empty: " + path;
            return false;
        }
        // A workbook is a compound document; say so plainly for anything else.
        static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        unsigned char head[8] = {};
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const std::size_t got = f ? std::fread(head, 1, sizeof head, f) : 0;
        if (f) std::fclose(f);
        if (!f) {
            error = "file cannot be opened: " + path;
            return false;
        }
        if (got != sizeof head || std::memcmp(head, kSignature, sizeof head) != 0) {
            error = "not an .xls workbook: " + path;
            return false;
        }
        if (xls::CheckSharedStringsOfFile(path) == xls::SharedStringCheck::TooLong) {
            error = "workbook holds a text too long for this reader (more than 8221 characters): " + path;
            return false;
        }
        const void* handle = nullptr;
        const int rc = freexl_open(path.c_str(), &handle);
        if (rc != FREEXL_OK || !handle) {
            if (handle) freexl_close(handle);
            // FreeXL gives up on some damaged records without a code of its own.
            error = (rc != FREEXL_OK ? FreeXlError(rc) : std::string("workbook is damaged (its records cannot be read)")) + ": " + path;
            return false;
        }
        handle_ = handle;
        unsigned int info = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
            Close();
            error = "workbook is password-protected: " + path;
            return false;
        }
        mode1904_ = freexl_get_info(handle_, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK && info == FREEXL_BIFF_DATEMODE_1904;
        unsigned int count = 0;
        if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
            Close();
            error = "workbook is damaged (no sheet list): " + path;
            return false;
        }
        for (unsigned int i = 0; i < count; ++i) {
            Sheet sheet;
            if (!Measure(static_cast<unsigned short>(i), sheet)) {
                Close();
                error = "workbook is damaged (sheet " + std::to_string(i + 1) + " cannot be read): " + path;
                return false;
            }
            sheets_.push_back(std::move(sheet));
        }
        return true;
    }

    void Close() override
    {
        if (handle_) freexl_close(handle_);
        handle_ = nullptr;
        sheets_.clear();
    }

    int GetSheetCount() const override { return static_cast<int>(sheets_.size()); }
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
        if (sheet.rows <= 1) return true;
        if (freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK) {
            error = "sheet \"" + sheet.name + "\" cannot be read";
            return false;
        }
        rows.reserve(sheet.rows - 1);
        for (unsigned int r = sheet.firstRow + 1; r < sheet.firstRow + sheet.rows; ++r) {
            std::vector<std::string> row(sheet.columns);
            for (int c = 0; c < sheet.columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle_, r, static_cast<unsigned short>(sheet.firstColumn + c), &cell) != FREEXL_OK) {
                    rows.clear();
                    error = "sheet \"" + sheet.name + "\" cannot be read at row " + std::to_string(r + 1);
                    return false;
                }
                row[c] = CellText(cell);
            }
            rows.push_back(std::move(row));
        }
        return true;
    }

private:
    struct Sheet {
        std::string name;
        unsigned int firstRow = 0;
        unsigned int rows = 0;  // used rows, from the first used one to the last
        unsigned short firstColumn = 0;
        int columns = 0;
    };

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(sheets_.size()); }

    // The used range: from the first to the last row and column that hold a value.
    bool Measure(unsigned short index, Sheet& sheet)
    {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle_, index, &name) != FREEXL_OK) return false;
        sheet.name = name ? name : "";
        if (freexl_select_active_worksheet(handle_, index) != FREEXL_OK) return false;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle_, &rows, &columns) != FREEXL_OK) return false;
        unsigned int minRow = rows, maxRow = 0;
        unsigned short minCol = columns, maxCol = 0;
        bool any = false;
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle_, r, c, &cell) != FREEXL_OK) return false;
                if (cell.type == FREEXL_CELL_NULL) continue;
                any = true;
                if (r < minRow) minRow = r;
                if (r > maxRow) maxRow = r;
                if (c < minCol) minCol = c;
                if (c > maxCol) maxCol = c;
            }
        }
        if (any) {
            sheet.firstRow = minRow;
            sheet.rows = maxRow - minRow + 1;
            sheet.firstColumn = minCol;
            sheet.columns = maxCol - minCol + 1;
        }
        return true;
    }

    std::string CellText(const FreeXL_CellValue& cell) const
    {
        std::string out;
        switch (cell.type) {
        case FREEXL_CELL_INT:
            return std::to_string(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return xls::FormatNumber(cell.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return cell.value.text_value ? cell.value.text_value : "";
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            const char* text = cell.value.text_value ? cell.value.text_value : "";
            const xls::DateKind kind = cell.type == FREEXL_CELL_DATE       ? xls::DateKind::Date
                                       : cell.type == FREEXL_CELL_DATETIME ? xls::DateKind::DateTime
                                                                           : xls::DateKind::Time;
            return xls::DateTextToNumber(kind, text, mode1904_, out) ? out : std::string(text);
        }
        default:
            return {};
        }
    }

    const void* handle_ = nullptr;
    bool mode1904_ = false;
    std::vector<Sheet> sheets_;
};

}  // namespace

std::unique_ptr<IWorkbookReader> CreateXlsReader() { return std::make_unique<XlsReader>(); }

}  // namespace trelis
