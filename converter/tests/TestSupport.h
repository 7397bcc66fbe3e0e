// Shared helpers of the converter tests: unique temporary folders, in-memory workbooks behind the
// workbook interfaces, a message recorder and small SQLite helpers.
#pragma once

#include "ConvertManage.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace trelis::test {

namespace fs = std::filesystem;

// Generous bound for waits on other threads; it only keeps a broken test from hanging.
constexpr auto kWaitLimit = std::chrono::seconds(60);

class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six X characters in the buffer it is given, so the template must
        // be a writable string, and only after the call does it hold the real folder name.
        std::string tmpl = (fs::temp_directory_path() / "trelis-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        // The overload with an error code keeps a failed cleanup from throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Only joins the names and creates nothing, so a nested name such as "many/b0.xls" needs its
    // folder made first.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Lists one level only, files and folders alike. The order of directory_iterator is unspecified,
// so the names are sorted to make them comparable with a fixed list.
inline std::vector<std::string> ListFolder(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Tests fill this by position, as in {"FUNCODE", 1, {{"1"}}}, so the order of the fields matters.
struct FakeSheet {
    std::string name;
    // Reported as it stands by GetUsedColumnCount; it is not derived from the width of dataRows.
    int columns = 0;
    // Holds no header row; the reader adds one to the row count for it.
    std::vector<std::vector<std::string>> dataRows;
    bool readFails = false;
};

// openFails makes Open return false with an error text, throwOnOpen makes it throw. With both set
// the exception wins, because FakeReader tests it first.
struct FakeBook {
    std::vector<FakeSheet> sheets;
    bool openFails = false;
    bool throwOnOpen = false;
    bool gated = false; // Open waits until the test releases this path
};

// The maps sort by sheet name, so sheetNames is what keeps the order in which the sheets were
// added.
struct WrittenBook {
    std::vector<std::string> sheetNames;
    std::map<std::string, std::vector<std::string>> header;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;
};

// The in-memory world behind the fake reader and writer, shared by all engine threads.
class FakeWorkbooks {
public:
    void AddBook(const std::string& path, FakeBook book)
    {
        std::lock_guard<std::mutex> l(m);
        books[path] = std::move(book);
    }

    // ---- gates: reading a gated book blocks until Release(path)
    void Release(const std::string& path)
    {
        // The path is remembered, so a release that comes before the book is opened works as well.
        std::lock_guard<std::mutex> l(m);
        released.insert(path);
        cv.notify_all();
    }
    void ReleaseAll()
    {
        std::lock_guard<std::mutex> l(m);
        // The flag is never reset: gated books opened later pass without waiting too.
        releaseAll = true;
        cv.notify_all();
    }
    // Counts attempts to open, including those for unknown paths and those still held at a gate.
    // Returns false when the time limit passes first.
    bool WaitStarted(size_t count)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, kWaitLimit, [&] { return started.size() >= count; });
    }
    std::vector<std::string> Started()
    {
        std::lock_guard<std::mutex> l(m);
        return started;
    }
    // A path appears here once its gate is passed and its content copied, even if the reader then
    // reports the book as damaged or throws. Unknown paths never appear.
    std::vector<std::string> FinishedReading()
    {
        std::lock_guard<std::mutex> l(m);
        return finished;
    }

    // ---- writer side
    std::map<std::string, WrittenBook> Written()
    {
        std::lock_guard<std::mutex> l(m);
        return written;
    }
    int MaxConcurrentWriters() const { return maxWriters.load(); }
    // The writers read failSheet, failRowCell and closeFails without the mutex, so set them before
    // any engine thread runs.
    std::string failSheet;   // AddSheet of this name fails
    std::string failRowCell; // AddRow of a row holding this cell fails
    bool closeFails = false;
    std::atomic<int> closeCalls{0};

    // ---- used by the fakes
    bool OpenBook(const std::string& path, FakeBook& out)
    {
        std::unique_lock<std::mutex> l(m);
        // Recorded before the lookup and before the gate, so that WaitStarted can see a reader
        // that is about to block.
        started.push_back(path);
        cv.notify_all();
        auto it = books.find(path);
        if (it == books.end())
            return false;
        // The wait gives up the mutex, so tests and other readers go on meanwhile. The iterator
        // stays valid because books is a std::map from which nothing is erased; if AddBook
        // replaces this entry during the wait, the new content is what gets copied.
        if (it->second.gated)
            cv.wait(l, [&] { return releaseAll || released.count(path) > 0; });
        out = it->second;
        finished.push_back(path);
        cv.notify_all();
        return true;
    }
    void EnterWriter()
    {
        const int now = ++writers;
        int seen = maxWriters.load();
        // Raises the maximum only if this count is higher. A failed exchange reloads seen: with
        // now 3 and seen 2, if another thread has just stored 4, seen becomes 4 and the loop ends
        // with 4 kept.
        while (now > seen && !maxWriters.compare_exchange_weak(seen, now)) {}
    }
    void LeaveWriter() { --writers; }
    void Store(const std::string& path, WrittenBook book)
    {
        std::lock_guard<std::mutex> l(m);
        written[path] = std::move(book);
    }

private:
    // Protects the containers and releaseAll. The atomic counters are used without it.
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, FakeBook> books;
    std::set<std::string> released;
    bool releaseAll = false;
    std::vector<std::string> started;
    std::vector<std::string> finished;
    std::map<std::string, WrittenBook> written;
    std::atomic<int> writers{0};
    std::atomic<int> maxWriters{0};
};

class FakeReader final : public IWorkbookReader {
public:
    // Keeps a reference, so the world has to outlive every reader made from it.
    explicit FakeReader(FakeWorkbooks& w) : world(w) {}
    bool Open(const std::string& path, std::string& error) override
    {
        // OpenBook hands over a copy, so the other methods read this reader's own book and need no
        // lock.
        if (!world.OpenBook(path, book)) {
            error = "no such book";
            return false;
        }
        if (book.throwOnOpen)
            throw std::runtime_error("broken book");
        if (book.openFails) {
            error = "damaged";
            return false;
        }
        return true;
    }
    void Close() override {}
    int GetSheetCount() const override { return static_cast<int>(book.sheets.size()); }
    std::string GetSheetName(int i) const override { return book.sheets[i].name; }
    int GetUsedColumnCount(int i) const override { return book.sheets[i].columns; }
    // Adds the header row: one data row gives 2, and a sheet without data still gives 1.
    int GetUsedRowCount(int i) const override { return static_cast<int>(book.sheets[i].dataRows.size()) + 1; }
    bool ReadDataRows(int i, std::vector<std::vector<std::string>>& rows, std::string& error) override
    {
        // On failure rows is left as the caller passed it.
        if (book.sheets[i].readFails) {
            error = "bad record";
            return false;
        }
        rows = book.sheets[i].dataRows;
        return true;
    }

private:
    FakeWorkbooks& world;
    FakeBook book;
};

class FakeWriter final : public IWorkbookWriter {
public:
    explicit FakeWriter(FakeWorkbooks& w) : world(w) {}
    ~FakeWriter() override
    {
        // Only a writer that passed Create was counted, so one destroyed earlier must not lower
        // the count. A writer counts as active until it is destroyed, not until Close.
        if (entered)
            world.LeaveWriter();
    }
    bool Create(const std::string& p, std::string&) override
    {
        path = p;
        entered = true;
        world.EnterWriter();
        return true;
    }
    bool AddSheet(const std::string& name, const std::vector<std::string>& columns, std::string& error) override
    {
        if (name == world.failSheet) {
            error = "sheet refused";
            return false;
        }
        current = name;
        book.sheetNames.push_back(name);
        book.header[name] = columns;
        // Creates the empty row list, so a sheet without rows is found in the map with no rows
        // instead of being absent.
        book.rows[name];
        return true;
    }
    bool AddRow(const std::vector<std::string>& cells, std::string& error) override
    {
        for (const auto& c : cells) {
            // Compares whole cells. An empty failRowCell switches the failure off, as empty cells
            // would otherwise match it. A refused row is not stored.
            if (!world.failRowCell.empty() && c == world.failRowCell) {
                error = "row refused";
                return false;
            }
        }
        // Rows go to the sheet of the last successful AddSheet, so AddSheet has to come first.
        book.rows[current].push_back(cells);
        return true;
    }
    bool Close(std::string& error) override
    {
        // Counted before the failure check, so failed calls are included.
        ++world.closeCalls;
        if (world.closeFails) {
            error = "disk full";
            return false;
        }
        // The book reaches the world only here: Written() shows no book whose Close failed or was
        // never called.
        world.Store(path, book);
        return true;
    }

private:
    FakeWorkbooks& world;
    std::string path;
    std::string current;
    WrittenBook book;
    bool entered = false;
};

struct FakeClock {
    // Atomic so that a test can move the time while another thread reads it. It stands still
    // between changes.
    std::atomic<int> now{0};
};

// The factories keep a reference to the world and the pointer to the clock, so both must outlive
// the services and any engine built on them. Without a clock, msSinceMidnight stays as
// ConvertServices sets it up.
inline ConvertServices FakeServices(FakeWorkbooks& world, FakeClock* clock = nullptr)
{
    ConvertServices s;
    s.makeReader = [&world] { return std::make_unique<FakeReader>(world); };
    s.makeWriter = [&world] { return std::make_unique<FakeWriter>(world); };
    if (clock)
        s.msSinceMidnight = [clock] { return clock->now.load(); };
    return s;
}

struct Message {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class RecordingNotify final : public IConvertNotify {
public:
    void PostConvertMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        std::lock_guard<std::mutex> l(m);
        messages.push_back({message, wParam, lParam});
        cv.notify_all();
    }
    // Counts done messages since the recorder was made, not since the last call: to wait for a
    // second run, pass 2.
    bool WaitDone(int count)
    {
        std::unique_lock<std::mutex> l(m);
        return cv.wait_for(l, kWaitLimit, [&] { return DoneCountLocked() >= count; });
    }
    int DoneCount()
    {
        std::lock_guard<std::mutex> l(m);
        return DoneCountLocked();
    }
    std::vector<Message> All()
    {
        std::lock_guard<std::mutex> l(m);
        return messages;
    }

private:
    // The caller must hold m. WaitDone's predicate runs with the mutex already locked, and
    // std::mutex cannot be locked again by the same thread, so this method does not lock it
    // itself.
    int DoneCountLocked() const
    {
        int n = 0;
        for (const auto& msg : messages)
            n += msg.message == WM_CONVERT_DONE ? 1 : 0;
        return n;
    }
    std::mutex m;
    std::condition_variable cv;
    std::vector<Message> messages;
};

struct KindCase {
    std::string table;
    int kind;
    std::vector<std::pair<std::string, std::string>> columns; // name, declared type
};

// Every table kind of the drive-type databases with its columns (name, declared type) in order.
inline const std::vector<KindCase>& KindCases()
{
    // Each kind equals its position in the list, 0 to 5. The list is built once, on the first
    // call.
    static const std::vector<KindCase> cases = {
        {"FUNCODE_V2",
         0,
         {{"ethAddr", "INT"},
          {"comAddr", "INT"},
          {"funCode", "INT"},
          {"name", "NVARCHAR(512)"},
          {"defaultVal", "REAL"},
          {"scale", "SAMLLINT"},
          {"writeLevel", "TINYINT"},
          {"showLevel", "TINYINT"},
          {"minVal", "INT"},
          {"maxVal", "INT"},
          {"unit", "NVARCHAR(20)"},
          {"details", "NVARCHAR"}}},
        {"ALARM",
         1,
         {{"faultNum", "INT"},
          {"faultCode", "NVARCHAR(200)"},
          {"faultrName", "NVARCHAR(256)"},
          {"faultReason", "NVARCHAR(512)"},
          {"solution", "NVARCHAR(512)"}}},
        {"COMSIGNAL",
         2,
         {{"sigCode", "INT"},
          {"sigControlCode", "INT"},
          {"name", "NVARCHAR(100)"},
          {"unitScale", "SAMLLINT"},
          {"preUnitScale", "SAMLLINT"},
          {"unit", "NVARCHAR(8)"},
          {"maxVal", "INT"},
          {"minVal", "INT"},
          {"sigType", "TINYINT"},
          {"associatedPara", "INT"},
          {"bitIndex", "INT"},
          {"sigDataType", "TINYINT"},
          {"preUnitBasicVal", "TINYINT"},
          {"convertEnable", "BOOLEAN"},
          {"detail", "NVARCHAR"}}},
        {"ETHSIGNAL",
         3,
         {{"sigCode", "INT"},
          {"sigControlCode", "INT"},
          {"name", "NVARCHAR(100)"},
          {"unitScale", "SAMLLINT"},
          {"preUnitScale", "SAMLLINT"},
          {"unit", "NVARCHAR(8)"},
          {"maxVal", "INT"},
          {"minVal", "INT"},
          {"sigType", "TINYINT"},
          {"associatedPara", "INT"},
          {"bitIndex", "INT"},
          {"sigDataType", "TINYINT"},
          {"preUnitBasicVal", "TINYINT"},
          {"convertEnable", "BOOLEAN"},
          {"detail", "NVARCHAR"}}},
        {"STATUS",
         4,
         {{"staNum", "SAMLLINT"},
          {"ethAddr", "INT"},
          {"comAddr", "INT"},
          {"infoCode", "NVARCHAR(200)"},
          {"name", "NVARCHAR(200)"},
          {"scale", "SAMLLINT"},
          {"refreshRate", "TINYINT"},
          {"taskBlock", "INT"},
          {"isSave", "BOOLEAN"}}},
        {"MACHINE_LIST",
         5,
         {{"machineName", "varchar"},
          {"ethAddr", "varchar"},
          {"comAddr", "varchar"},
          {"controlAddr", "varchar"},
          {"faultType", "varchar"},
          {"statusType", "varchar"},
          {"factoryGroup", "varchar"},
          {"pswAddr", "varchar"},
          {"pswFaultCode", "varchar"},
          {"faultPosition", "varchar"},
          {"faultStartAddr", "varchar"},
          {"faultCount", "varchar"},
          {"controlID", "varchar"},
          {"machineCode", "varchar"},
          {"pswInput", "varchar"},
          {"unsupportLan", "varchar"}}},
    };
    return cases;
}

// ---- SQLite helpers on real files
class Db {
public:
    explicit Db(const std::string& path)
    {
        // sqlite3_open creates a file that does not exist, so this class also serves to make new
        // databases.
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("open failed");
    }
    ~Db() { sqlite3_close(db); }
    void Exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The text belongs to SQLite, so it is copied before it is freed and the exception
            // carries the copy.
            std::string e = err ? err : "?";
            sqlite3_free(err);
            throw std::runtime_error(e + " in " + sql);
        }
    }
    // Every row of a query, NULL as "<NULL>".
    std::vector<std::vector<std::string>> Query(const std::string& sql)
    {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* st = nullptr;
        // Prepares only the first statement of the text; use Exec for several.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in " + sql);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int j = 0; j < sqlite3_column_count(st); ++j) {
                // SQLite returns a null pointer for NULL, which std::string cannot take, hence the
                // marker. The text is valid only until the next step, so it is copied into the
                // row. Numbers arrive as text.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, j));
                row.push_back(t ? t : "<NULL>");
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }
    std::vector<std::string> Tables()
    {
        std::vector<std::string> names;
        // Sorted by name so the result does not depend on creation order.
        for (const auto& r : Query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
            names.push_back(r[0]);
        return names;
    }
    sqlite3* db = nullptr;
};

inline void WriteTextFile(const std::string& path, const std::string& content)
{
    // Binary mode keeps \r\n and \n exactly as given. The temporary stream closes at the end of
    // the statement, so the content can be read back at once. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadTextFile(const std::string& path)
{
    // Binary again, so line endings can be compared byte for byte. A file that cannot be opened
    // gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace trelis::test
