#pragma once
// KXLoadData: reads every table of a list of SQLite database files into string grids, on one
// manager thread and ten worker threads, and reports the start, each finished file and the end of a
// load through a callback. Texts are UTF-8; limits in characters count UTF-16 code units.

#include "StdStringArray.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

// Loader messages: (user, msg, a, b).
constexpr int LOAD_MSG_START = 0x1001;     // a 0, b total size in bytes of all listed files
constexpr int LOAD_MSG_FILE_DONE = 0x1002; // a file index, b the file's size in bytes
constexpr int LOAD_MSG_ALL_DONE = 0x1003;  // a 0, b 0; once per load, after the last file's message

using LoadDataCallBackFunc = void (*)(void* user, int msg, int a, int b);

// The state of one listed file.
struct tagLoadResult {
    std::string szPath;    // the file's path (at most 511 UTF-16 units)
    std::string szMessage; // language key of the file's state, or a ready text set by the caller
    bool bSuccess = false; // the file was opened and its tables read
};

class CKXLoadData {
public:
    static constexpr int kMaxFiles = 256;
    static constexpr int kWorkers = 10;
    static constexpr std::size_t kMaxTextUnits = 511;

    CKXLoadData();
    ~CKXLoadData();
    CKXLoadData(const CKXLoadData&) = delete;
    CKXLoadData& operator=(const CKXLoadData&) = delete;

    // Starts the manager and the ten worker threads; first waits for threads of an earlier
    // exitThread. Threads that are already running (no exit requested) are kept. False when called
    // from a loader thread while its threads are stopping.
    bool CreateLoadDataThread();
    // Raises the exit request; each thread ends after the file it is loading. Called from outside
    // the loader's threads it also waits until they have ended.
    void exitThread();

    bool addLoadFilePath(const std::string& path);
    bool removeLoadFilePath(const std::string& path);
    void setCallBack(LoadDataCallBackFunc fn, void* user);
    bool startWork();

    int getFileCount();
    tagLoadResult getResult(int i);
    // The grid of that table of file i (names compared exactly), created empty when there is none;
    // null for i outside 0..255. Pointers stay valid until the loader is destroyed.
    CStdStringArray* getTableDataBuffer(int i, const std::string& table);
    // The grid of the table read last from file i; null for i outside 0..255.
    CStdStringArray* getDataBuffer(int i);

    void setResultBuffer(const std::string& path, bool ok, const std::string& key);
    // Ends the listing of the last load: the file count and the last grids are reset at once when
    // no load is running, else as soon as the running load has ended. The table store and the
    // result records keep their contents.
    void clearAllDataBuffer();
    void SubtracFileCount();

    // The language key of the last refused call ("" when none was refused).
    std::string getLastError();

    static tagLoadResult _loadDbFileErrorInfo(const std::string& path, const std::string& key);

protected:
    static bool _checkName(const std::string& path, const std::string& name);
    static void _Encry(char* buffer, int length);
    static std::int64_t _getFileSize(const std::string& path);

    static void _ManagerFunc(CKXLoadData* self);
    static void _WorkerFunc(CKXLoadData* self, int slot);
    void _Manager();
    void _Worker(int slot);

    // Loads one file; returns its result and sets size (0 when it could not be opened at all).
    tagLoadResult _loadDbData(const std::string& path, int index, std::int64_t& size);
    // Reads one table into the table store of file index under name; a failed query stores nothing.
    // Returns SQLite's result code and, on success, the stored grid.
    int _loadTableData(sqlite3* db, const std::string& query, int index, const std::string& name,
                       CStdStringArray** stored);
    void _callMessageFunc(int msg, int a, int b);

private:
    struct Slot {
        bool busy = false;
        std::string path;
        int index = 0;
    };

    bool _allSlotsIdleLocked() const;
    void _reportEnd(std::unique_lock<std::mutex>& lk);
    void _clearLocked();
    void _leaveLocked(); // a loader thread ends (state lock held)
    bool _onLoaderThread() const;
    void _joinThreads();

    std::mutex m_lock; // the state lock
    std::condition_variable m_wake;
    std::mutex m_callbackLock; // held only around each callback call, so calls never overlap
    std::mutex m_threadsLock;  // serialises starting and joining the threads

    std::array<std::map<std::string, std::unique_ptr<CStdStringArray>>, kMaxFiles> m_tables;
    std::array<CStdStringArray, kMaxFiles> m_lastGrids;
    std::array<std::string, kMaxFiles> m_paths;
    std::array<tagLoadResult, kMaxFiles> m_results;
    std::array<Slot, kWorkers> m_slots;

    bool m_busy = false;
    bool m_ending = false; // the end of the last load is being reported
    int m_fileCount = 0;
    int m_nextIndex = 0;
    bool m_exit = false;
    bool m_start = false;
    bool m_clear = false;
    int m_running = 0;

    LoadDataCallBackFunc m_fn = nullptr;
    void* m_user = nullptr;
    std::string m_lastError;

    std::thread m_manager;
    std::array<std::thread, kWorkers> m_workers;
};
