// Reading and writing of .xls parameter workbooks for the converter.
//
// The converter talks to workbooks only through these two interfaces, so that the conversion
// engine can be exercised with in-memory fakes and the file format lives in one place.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace trelis {

// One opened workbook, read sheet by sheet.
class IWorkbookReader {
public:
    virtual ~IWorkbookReader() = default;

    // Opens the workbook at path. On failure returns false and sets error to a short reason.
    virtual bool Open(const std::string& path, std::string& error) = 0;
    virtual void Close() = 0;

    // Worksheets in workbook order (index from 0).
    virtual int GetSheetCount() const = 0;
    virtual std::string GetSheetName(int index) const = 0;
    // Width of the sheet's used range (columns from the first to the last used one).
    virtual int GetUsedColumnCount(int index) const = 0;
    // Number of rows of the sheet's used range (from the first to the last row holding a value).
    virtual int GetUsedRowCount(int index) const = 0;

    // The rows below the worksheet's first row, which holds the column names whether it is blank
    // or not, down to the last used row, each exactly GetUsedColumnCount(index) texts wide,
    // every cell as text exactly as stored (not trimmed; empty for an empty cell). Rows are not
    // filtered: the caller decides which count as filled. Returns false with error when the
    // sheet cannot be read.
    virtual bool ReadDataRows(int index, std::vector<std::vector<std::string>>& rows, std::string& error) = 0;
};

// A new workbook, written table by table.
class IWorkbookWriter {
public:
    virtual ~IWorkbookWriter() = default;

    // Starts a new workbook at path (an existing file there is replaced only by Close()).
    virtual bool Create(const std::string& path, std::string& error) = 0;
    // Adds a worksheet named name whose first row holds the column names.
    virtual bool AddSheet(const std::string& name, const std::vector<std::string>& columns, std::string& error) = 0;
    // Appends one row of text cells to the sheet added last.
    virtual bool AddRow(const std::vector<std::string>& cells, std::string& error) = 0;
    // Writes the workbook file. Returns false with error when it could not be written.
    virtual bool Close(std::string& error) = 0;
};

std::unique_ptr<IWorkbookReader> CreateXlsReader();
std::unique_ptr<IWorkbookWriter> CreateXlsWriter();

} // namespace trelis
