// The conversion engine of Trelis: a manager thread hands queued input files to ten worker
// threads; each worker reads its file into its own slot's buffers, then saves the output under
// the engine lock, so outputs are written one at a time. One result record per input file.
//
// Texts are UTF-8 in std::string; the dialog converts them at its boundary.
#pragma once

#include "Workbook.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace trelis {

constexpr int CONVERT_SLOT_COUNT = 10;
constexpr int MAX_SLOT_TABLES = 512;
constexpr int MAX_SLOT_SHEETS = 20;

constexpr unsigned WM_USER = 0x0400;
constexpr unsigned WM_CONVERT_PROGRESS_RANGE = WM_USER + 3636;
constexpr unsigned WM_CONVERT_PROGRESS_POS = WM_USER + 3637;
constexpr unsigned WM_CONVERT_DONE = WM_USER + 3638;

constexpr int MS_PER_DAY = 86400000;

// One input file's result.
struct tagLoadResult {
    std::string strPath;    // the input path as it was queued
    std::string strMessage; // the text shown in the result list
    bool bSuccess = false;  // converted and saved
};

// Receiver of the engine's three messages. Called from engine threads, sometimes with the engine
// lock held: an implementation only posts (it must never wait for the receiving thread).
class IConvertNotify {
public:
    virtual ~IConvertNotify() = default;
    virtual void PostConvertMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// What the engine takes from outside, replaceable in tests.
struct ConvertServices {
    std::function<std::unique_ptr<IWorkbookReader>()> makeReader;
    std::function<std::unique_ptr<IWorkbookWriter>()> makeWriter;
    // Milliseconds since local midnight.
    std::function<int()> msSinceMidnight;

    static ConvertServices Default();
};

// Milliseconds since local midnight of the system clock.
int LocalMsSinceMidnight();

// The kind of a drive-type database table and how it is created and filled.
struct DbSchema {
    int kind = -1;            // 0 FUNCODE, 1 ALARM, 2 COMSIGNAL, 3 ETHSIGNAL, 4 STATUS, 5 MACHINE_LIST
    const char* columns = ""; // the column list appended to the create statement
    const char* params = "";  // the parameter text appended to the insert statement
    int paramCount = 0;
};

// The kind of a worksheet written from a database table.
struct ExcelSchema {
    int kind = -1;            // 0 ALARM, 1 COMSIGNAL, 2 ETHSIGNAL, 3 FUNCODE, 4 STATUS, 5 MACHINE_LIST
    const char* columns = ""; // the worksheet's column list
    int valueCount = 0;       // values written per row
};

// What the workbook writer is given for one table: the sheet, its header row and the width of
// every data row.
struct ExcelSheetPlan {
    int kind = -1;
    std::string sheetName;
    std::vector<std::string> columnNames;
    int valueCount = 0;
};

class CConvertManage {
public:
    explicit CConvertManage(ConvertServices services = ConvertServices::Default());
    ~CConvertManage();
    CConvertManage(const CConvertManage&) = delete;
    CConvertManage& operator=(const CConvertManage&) = delete;

    // The receiver of the engine's messages (the dialog); null drops them.
    void SetNotify(IConvertNotify* notify);
    void SetSavePath(const std::string& folder);
    void AddFile(const std::string& path);
    // Queues several files at once, so that none of them can end the batch before the others
    // have joined it.
    void AddFiles(const std::vector<std::string>& paths);
    void ClearAll();
    // Drops the queued files and asks every engine thread to stop; a worker that is converting
    // finishes its current file first. The destructor calls it and then waits for the threads.
    void RequestStop();

    // A copy of the current batch's results, in the order the conversions finished.
    std::vector<tagLoadResult> GetResults() const;
    bool IsConverting() const;

    // ---- database side ----
    static DbSchema GetDbSchema(const std::string& name);
    static std::string QuoteIdentifier(const std::string& name);
    static std::string BuildCreateTableSql(const std::string& name, const char* columns);
    static std::string BuildInsertSql(const std::string& name, const char* params);

    bool ReadDatabase(const std::string& path, int slot, std::string* message);
    // Writes the slot's worksheets as a new database; sets bWritten, or strWriteError.
    void WriteDatabase(int slot, const std::string& outputPath);

    // ---- workbook side ----
    static ExcelSchema GetExcelSchema(const std::string& name);
    static ExcelSheetPlan BuildExcelSql(const std::string& name);
    // The cells of one data row as written into the worksheet, cut or padded to the kind's value
    // count (an SQL NULL was read as an empty text; the text "NULL" stays as it is).
    static std::vector<std::string> MakeExcelRow(const std::string* cells, int count, int valueCount);

    bool ReadExcel(const std::string& path, int slot, std::string* message);
    bool ReadSheet(IWorkbookReader& reader, int index, const std::string& name, int rows, int columns, int slot, int k,
                   std::string* message);
    void WriteExcel(int slot, const std::string& outputPath);

    // The save step of one file; called with the lock held.
    void SaveResult(tagLoadResult* result, int slot);

    // File name of a path: the part after its last '\' or '/'.
    static std::string FileNameOf(const std::string& path);
    static bool EndsWith(const std::string& text, const char* suffix);

    // Slot buffers, for the save step and for tests.
    struct TableSize {
        int nCol = 0;
        int nRow = 0;
    };
    const std::vector<std::string>& SheetNames(int slot) const { return lstSheetName[slot]; }
    const std::vector<std::string>& SheetCells(int slot, int k) const { return lstSheetCell[slot][k]; }
    TableSize SheetSize(int slot, int k) const { return sheetSize[slot][k]; }
    const std::vector<std::string>& TableNames(int slot) const { return lstTableName[slot]; }
    const std::vector<std::string>& TableCells(int slot, int k) const { return lstTableCell[slot][k]; }
    TableSize GetTableSize(int slot, int k) const { return tableSize[slot][k]; }
    // Fills a slot's worksheet buffers directly (tests of the database writer).
    void SetSheets(int slot, const std::vector<std::string>& names,
                   const std::vector<std::vector<std::vector<std::string>>>& sheets);
    bool Written() const { return bWritten; }
    const std::string& WriteError() const { return strWriteError; }

private:
    void ManagerLoop();
    void WorkerLoop(int slot);
    void Post(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    bool ConvertOne(tagLoadResult& result, int slot);
    // Makes an empty file beside outputPath (named in tmpPath) and opens it into pDb.
    bool CreateDatabaseFile(const std::string& outputPath, std::string* tmpPath);
    bool OpenDatabase(const std::string& path);
    bool GetDbTableNames(sqlite3* db, int slot, std::string* error);
    bool LoadDbTables(sqlite3* db, int slot, std::string* error);
    bool LoadTableData(sqlite3* db, const std::string& query, int slot, int k, std::string* error);
    bool WriteTable(const std::string& name, int slot, int k, bool* known);
    bool InsertRows(const std::string& insertSql, int slot, int k, int paramCount, const std::string& name);
    bool ExecSimple(const char* sql, const std::string& what);
    void SetDbError(const std::string& what);

    ConvertServices services;

    // Per-slot buffers: owned by the slot's worker while it reads and by the save step while it
    // writes; no other thread touches them.
    std::array<std::vector<std::string>, CONVERT_SLOT_COUNT> lstTableName;
    std::vector<std::array<std::vector<std::string>, MAX_SLOT_TABLES>> lstTableCell;
    std::vector<std::array<TableSize, MAX_SLOT_TABLES>> tableSize;
    std::array<std::vector<std::string>, CONVERT_SLOT_COUNT> lstSheetName;
    std::array<std::array<std::vector<std::string>, MAX_SLOT_SHEETS>, CONVERT_SLOT_COUNT> lstSheetCell;
    std::array<std::array<TableSize, MAX_SLOT_SHEETS>, CONVERT_SLOT_COUNT> sheetSize;

    // Used only inside the save step (under the lock).
    sqlite3* pDb = nullptr;
    sqlite3_stmt* pInsertStmt = nullptr;
    bool bWritten = false;
    std::string strWriteError;

    // Guarded by csLock.
    std::list<std::string> lstPending;
    std::list<std::unique_ptr<tagLoadResult>> lstResult;
    mutable std::mutex csLock;
    std::condition_variable cvWake;
    int nRunThread = 0;
    bool bExit = false;
    std::array<std::string, CONVERT_SLOT_COUNT> strSlotFile;
    IConvertNotify* hNotifyWnd = nullptr;
    bool bConverting = false;
    int nStartTime = 0;
    std::string strSavePath;

    std::thread managerThread;
    std::array<std::thread, CONVERT_SLOT_COUNT> workerThreads;
};

} // namespace trelis
