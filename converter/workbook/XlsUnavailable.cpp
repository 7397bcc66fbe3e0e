/*
 * Provides a reader and a writer that can be created but whose calls that can report an error do
 * so with a fixed message, defining the same factory functions as XlsReader.cpp and XlsWriter.cpp,
 * so that a program links either this or that pair.
 */
#include "Workbook.h"

namespace trelis {
namespace {

class UnavailableReader final : public IWorkbookReader {
public:
    bool Open(const std::string&, std::string& error) override { error = "xls reading is not available"; return false; }
    void Close() override {}
    int GetSheetCount() const override { return 0; }
    std::string GetSheetName(int) const override { return {}; }
    int GetUsedColumnCount(int) const override { return 0; }
    int GetUsedRowCount(int) const override { return 0; }
    bool ReadDataRows(int, std::vector<std::vector<std::string>>& rows, std::string& error) override
    {
        // Cleared as in XlsReader, so rows from an earlier call are not taken for this sheet's.
        rows.clear();
        error = "xls reading is not available";
        return false;
    }
};

class UnavailableWriter final : public IWorkbookWriter {
public:
    bool Create(const std::string&, std::string& error) override { error = "xls writing is not available"; return false; }
    bool AddSheet(const std::string&, const std::vector<std::string>&, std::string& error) override { error = "xls writing is not available"; return false; }
    bool AddRow(const std::vector<std::string>&, std::string& error) override { error = "xls writing is not available"; return false; }
    bool Close(std::string& error) override { error = "xls writing is not available"; return false; }
};

}  // namespace

// A non-null object is returned, so callers learn of the missing support from Open() or Create(),
// not from a null pointer.
std::unique_ptr<IWorkbookReader> CreateXlsReader() { return std::make_unique<UnavailableReader>(); }
std::unique_ptr<IWorkbookWriter> CreateXlsWriter() { return std::make_unique<UnavailableWriter>(); }

}  // namespace trelis
