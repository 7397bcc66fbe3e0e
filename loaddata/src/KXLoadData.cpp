#include "KXLoadData.h"

#include "LoadDataText.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kPollPeriod = 10ms;

constexpr const char* kKeyListed = "IDS_LoadDataFile_str3";
constexpr const char* kKeyAddBusy = "IDS_LoadDataFile_str1";
constexpr const char* kKeyAddFull = "IDS_LoadDataFile_str2";
constexpr const char* kKeyRemoveBusy = "IDS_LoadDataFile_str4";
constexpr const char* kKeyBadPath = "IDS_LoadDataFile_str5";
constexpr const char* kKeyStartBusy = "IDS_LoadDataFile_str10";
constexpr const char* kKeyStartEmpty = "IDS_LoadDataFile_str11";
constexpr const char* kKeyCannotOpen = " IDS_CDlgloadResult_str10";
constexpr const char* kKeyLoaded = "IDS_CDlgloadResult_str12";

// Marks the loader's own threads, so that a call made from inside a callback never waits for the
// thread it runs on.
thread_local const CKXLoadData* t_loaderOfThread = nullptr;

int ClampToInt(std::int64_t v)
{
    if (v < 0)
        return 0;
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Errors that mean the file itself is damaged or unreadable, not that one table is unusable: a file
// with such an error must not be reported as loaded.
bool IsFileError(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL: return true;
    default: return false;
    }
}

std::string QuoteIdentifier(const std::string& name)
{
    std::string q;
    q.reserve(name.size() + 2);
    q.push_back('"');
    for (char ch : name) {
        if (ch == '"')
            q.push_back('"');
        q.push_back(ch);
    }
    q.push_back('"');
    return q;
}

} // namespace

CKXLoadData::CKXLoadData()
{
    // SQLite's memory statistics put one process-wide mutex around every allocation; get-table
    // allocates every value, so ten workers spent their time queueing on that mutex and loaded ten
    // files slower than one thread reading them in turn. Nothing in the program reads these
    // statistics. The setting only takes effect before SQLite's first use in the process; later
    // calls are refused by SQLite and change nothing.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

CKXLoadData::~CKXLoadData()
{
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_exit = true;
    }
    m_wake.notify_all();
    _joinThreads();
}

bool CKXLoadData::_onLoaderThread() const { return t_loaderOfThread == this; }

void CKXLoadData::_joinThreads()
{
    std::lock_guard<std::mutex> tl(m_threadsLock);
    const auto self = std::this_thread::get_id();
    if (m_manager.joinable()) {
        if (m_manager.get_id() == self)
            m_manager.detach();
        else
            m_manager.join();
    }
    for (auto& w : m_workers) {
        if (w.joinable()) {
            if (w.get_id() == self)
                w.detach();
            else
                w.join();
        }
    }
}

bool CKXLoadData::CreateLoadDataThread()
{
    if (_onLoaderThread())
        return false;
    {
        std::lock_guard<std::mutex> tl(m_threadsLock);
        std::lock_guard<std::mutex> lk(m_lock);
        if (!m_exit && m_manager.joinable())
            return true; // already running
    }
    _joinThreads(); // threads of an earlier exitThread

    std::lock_guard<std::mutex> tl(m_threadsLock);
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_exit = false;
        m_clear = false;
        for (auto& s : m_slots) {
            s.busy = false;
            s.path.clear();
        }
        m_running = 1 + kWorkers;
    }
    int started = 0;
    try {
        m_manager = std::thread(&CKXLoadData::_ManagerFunc, this);
        ++started;
        for (int s = 0; s < kWorkers; ++s) {
            m_workers[s] = std::thread(&CKXLoadData::_WorkerFunc, this, s);
            ++started;
        }
    } catch (const std::system_error&) {
        std::unique_lock<std::mutex> lk(m_lock);
        m_exit = true;
        m_running -= 1 + kWorkers - started;
        lk.unlock();
        m_wake.notify_all();
        if (m_manager.joinable())
            m_manager.join();
        for (auto& w : m_workers)
            if (w.joinable())
                w.join();
        return false;
    }
    return true;
}

void CKXLoadData::exitThread()
{
    {
        std::lock_guard<std::mutex> lk(m_lock);
        m_exit = true;
    }
    m_wake.notify_all();
    if (!_onLoaderThread())
        _joinThreads();
}

bool CKXLoadData::addLoadFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_busy || m_start) {
        m_lastError = kKeyAddBusy;
        return false;
    }
    if (m_fileCount >= kMaxFiles) {
        m_lastError = kKeyAddFull;
        return false;
    }
    // A path the result record cannot hold whole would name another file: refused, not cut.
    if (path.empty() || path.find('\0') != std::string::npos || kxloaddata::Utf16Length(path) > kMaxTextUnits) {
        m_lastError = kKeyBadPath;
        return false;
    }
    m_paths[m_fileCount] = path;
    m_results[m_fileCount] = tagLoadResult{path, kKeyListed, false};
    ++m_fileCount;
    return true;
}

bool CKXLoadData::removeLoadFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_busy || m_start) {
        m_lastError = kKeyRemoveBusy;
        return false;
    }
    for (int i = 0; i < m_fileCount; ++i) {
        if (m_paths[i] != path)
            continue;
        for (int k = i; k + 1 < m_fileCount; ++k) {
            m_paths[k] = std::move(m_paths[k + 1]);
            m_results[k] = std::move(m_results[k + 1]);
        }
        --m_fileCount;
        m_paths[m_fileCount].clear();
        m_results[m_fileCount] = tagLoadResult{};
        if (m_nextIndex > i)
            --m_nextIndex;
        break;
    }
    return true;
}

void CKXLoadData::setCallBack(LoadDataCallBackFunc fn, void* user)
{
    std::lock_guard<std::mutex> lk(m_lock);
    m_fn = fn;
    m_user = user;
}

bool CKXLoadData::startWork()
{
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (m_busy || m_start) {
            m_lastError = kKeyStartBusy;
            return false;
        }
        if (m_fileCount == 0) {
            m_lastError = kKeyStartEmpty;
            return false;
        }
        for (auto& s : m_slots) {
            s.busy = false;
            s.path.clear();
        }
        m_start = true;
    }
    m_wake.notify_all();
    return true;
}

int CKXLoadData::getFileCount()
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_fileCount;
}

tagLoadResult CKXLoadData::getResult(int i)
{
    if (i < 0 || i >= kMaxFiles)
        return tagLoadResult{};
    std::lock_guard<std::mutex> lk(m_lock);
    return m_results[i];
}

CStdStringArray* CKXLoadData::getTableDataBuffer(int i, const std::string& table)
{
    if (i < 0 || i >= kMaxFiles)
        return nullptr;
    std::lock_guard<std::mutex> lk(m_lock);
    auto& grid = m_tables[i][table];
    if (!grid)
        grid = std::make_unique<CStdStringArray>();
    return grid.get();
}

CStdStringArray* CKXLoadData::getDataBuffer(int i)
{
    if (i < 0 || i >= kMaxFiles)
        return nullptr;
    std::lock_guard<std::mutex> lk(m_lock);
    return &m_lastGrids[i];
}

void CKXLoadData::setResultBuffer(const std::string& path, bool ok, const std::string& key)
{
    const std::string message = kxloaddata::CutUtf16(key, kMaxTextUnits);
    std::lock_guard<std::mutex> lk(m_lock);
    for (int i = 0; i < m_fileCount; ++i) {
        if (m_paths[i] == path) {
            m_results[i].bSuccess = ok;
            m_results[i].szMessage = message;
        }
    }
}

void CKXLoadData::_clearLocked()
{
    for (auto& g : m_lastGrids)
        g._setSize(0, 0);
    m_fileCount = 0;
    m_nextIndex = 0;
    m_start = false;
    m_clear = false;
    m_busy = false;
}

void CKXLoadData::clearAllDataBuffer()
{
    {
        std::lock_guard<std::mutex> lk(m_lock);
        if (!m_busy && !m_start) {
            _clearLocked();
        } else if (m_running == 0) {
            // No thread is left to finish this load (it was stopped by exitThread): drop it rather
            // than leave the caller waiting for a count that would never fall.
            for (auto& s : m_slots) {
                s.busy = false;
                s.path.clear();
            }
            _clearLocked();
        } else {
            m_clear = true; // done by the manager once the running load has ended
        }
    }
    m_wake.notify_all();
}

void CKXLoadData::SubtracFileCount()
{
    std::lock_guard<std::mutex> lk(m_lock);
    if (m_fileCount > 0)
        --m_fileCount;
    if (m_nextIndex > m_fileCount)
        m_nextIndex = m_fileCount;
}

std::string CKXLoadData::getLastError()
{
    std::lock_guard<std::mutex> lk(m_lock);
    return m_lastError;
}

tagLoadResult CKXLoadData::_loadDbFileErrorInfo(const std::string& path, const std::string& key)
{
    return tagLoadResult{kxloaddata::CutUtf16(path, kMaxTextUnits), kxloaddata::CutUtf16(key, kMaxTextUnits), false};
}

bool CKXLoadData::_checkName(const std::string& path, const std::string& name)
{
    const auto pos = path.find_last_of("\\/");
    const std::string tail = pos == std::string::npos ? path : path.substr(pos + 1);
    return tail == name;
}

void CKXLoadData::_Encry(char* buffer, int length)
{
    if (!buffer)
        return;
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(~static_cast<unsigned char>(buffer[i]));
}

std::int64_t CKXLoadData::_getFileSize(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::int64_t>(st.st_size);
}

void CKXLoadData::_callMessageFunc(int msg, int a, int b)
{
    LoadDataCallBackFunc fn;
    void* user;
    {
        std::lock_guard<std::mutex> lk(m_lock);
        fn = m_fn;
        user = m_user;
    }
    if (!fn || !user)
        return;
    std::lock_guard<std::mutex> cb(m_callbackLock);
    fn(user, msg, a, b);
}

bool CKXLoadData::_allSlotsIdleLocked() const
{
    for (const auto& s : m_slots)
        if (s.busy)
            return false;
    return true;
}

// ---- threads -------------------------------------------------------------------------------------

void CKXLoadData::_ManagerFunc(CKXLoadData* self)
{
    t_loaderOfThread = self;
    self->_Manager();
}

void CKXLoadData::_WorkerFunc(CKXLoadData* self, int slot)
{
    t_loaderOfThread = self;
    self->_Worker(slot);
}

void CKXLoadData::_Manager()
{
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_exit) {
        if (m_start && !m_ending) { // a new load starts after the last one's end was reported
            m_busy = true;
            m_start = false;
            std::vector<std::string> paths(m_paths.begin(), m_paths.begin() + m_fileCount);
            lk.unlock();
            std::int64_t total = 0;
            for (const auto& p : paths)
                total += _getFileSize(p);
            _callMessageFunc(LOAD_MSG_START, 0, ClampToInt(total));
            lk.lock();
            continue;
        }
        if (m_busy && !m_ending) {
            bool handed = false;
            for (auto& s : m_slots) {
                if (m_nextIndex >= m_fileCount)
                    break;
                if (!s.busy) {
                    s.busy = true;
                    s.path = m_paths[m_nextIndex];
                    s.index = m_nextIndex;
                    ++m_nextIndex;
                    handed = true;
                }
            }
            if (handed) {
                m_wake.notify_all();
            } else if (m_nextIndex >= m_fileCount && _allSlotsIdleLocked()) {
                // Nothing was left to load (every listed file was loaded before, or the workers were
                // stopped in between): the end is reported here, as no worker will finish a file.
                _reportEnd(lk);
                continue;
            }
        }
        if (!m_busy && !m_start && m_clear && _allSlotsIdleLocked())
            _clearLocked();
        m_wake.wait_for(lk, kPollPeriod);
    }
    _leaveLocked();
}

void CKXLoadData::_reportEnd(std::unique_lock<std::mutex>& lk)
{
    // The load is over as soon as busy drops, so that the receiver may list the next files (or
    // clear) from inside its callback; a new start waits in the manager until this report returned.
    m_busy = false;
    m_ending = true;
    lk.unlock();
    _callMessageFunc(LOAD_MSG_ALL_DONE, 0, 0);
    lk.lock();
    m_ending = false;
    m_wake.notify_all();
}

void CKXLoadData::_Worker(int slot)
{
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_exit) {
        Slot& s = m_slots[slot];
        if (!s.busy) {
            m_wake.wait_for(lk, kPollPeriod);
            continue;
        }
        const std::string path = s.path;
        const int index = s.index;
        lk.unlock();

        std::int64_t size = 0;
        tagLoadResult result = _loadDbData(path, index, size);
        lk.lock();
        m_results[index] = std::move(result);
        lk.unlock();

        _callMessageFunc(LOAD_MSG_FILE_DONE, index, ClampToInt(size));

        lk.lock();
        s.busy = false;
        s.path.clear();
        // Only one thread can see this state, under the lock, so the end is reported once, and only
        // after the last file's message has returned.
        if (m_busy && !m_ending && m_nextIndex >= m_fileCount && _allSlotsIdleLocked())
            _reportEnd(lk);
        m_wake.notify_all();
    }
    _leaveLocked();
}

void CKXLoadData::_leaveLocked()
{
    // A clear asked for while the threads were already stopping would otherwise wait for a manager
    // that has gone: the last thread to leave carries it out.
    if (--m_running == 0 && m_clear) {
        for (auto& s : m_slots) {
            s.busy = false;
            s.path.clear();
        }
        _clearLocked();
    }
}

// ---- loading one file ----------------------------------------------------------------------------

tagLoadResult CKXLoadData::_loadDbData(const std::string& path, int index, std::int64_t& size)
{
    size = 0;
    const tagLoadResult failed{path, kKeyCannotOpen, false};

    // Learn the size from the file itself; what is not a readable regular file is never handed to
    // SQLite, so nothing is created in its place.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failed;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular)
        return failed;
    size = static_cast<std::int64_t>(st.st_size);

    // An absolute path, so that a name such as "file:..." is never read as an SQLite URI.
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec || absolute.empty() || absolute[0] != '/')
        return failed;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(absolute.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return failed;
    }

    // SQLite opens any file lazily; the first query is what tells a database from other bytes.
    char** names = nullptr;
    int nameRows = 0;
    int nameCols = 0;
    const int rc = sqlite3_get_table(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", &names,
                                     &nameRows, &nameCols, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_free_table(names);
        sqlite3_close(db);
        return failed;
    }
    std::vector<std::string> tables;
    tables.reserve(static_cast<std::size_t>(nameRows));
    for (int r = 0; r < nameRows && nameCols > 0; ++r) {
        if (const char* n = names[(r + 1) * nameCols])
            tables.emplace_back(n);
    }
    sqlite3_free_table(names);

    bool damaged = false;
    CStdStringArray* lastRead = nullptr;
    for (const auto& name : tables) {
        CStdStringArray* grid = nullptr;
        const int trc = _loadTableData(db, "SELECT * FROM " + QuoteIdentifier(name), index, name, &grid);
        if (trc != SQLITE_OK && IsFileError(trc))
            damaged = true;
        lastRead = grid;
    }
    sqlite3_close(db);

    // The last grid is the table read last (empty when that read failed). Only this worker changes
    // the grids of this index while the file loads, so the copy is made outside the lock; earlier
    // tables never need a copy of their own, since no one reads the last grid before the file is done.
    if (!tables.empty()) {
        CStdStringArray last;
        if (lastRead)
            last = *lastRead;
        std::lock_guard<std::mutex> lk(m_lock);
        m_lastGrids[index]._swap(last);
    }
    if (damaged)
        return failed;
    return tagLoadResult{path, kKeyLoaded, true};
}

int CKXLoadData::_loadTableData(sqlite3* db, const std::string& query, int index, const std::string& name,
                                CStdStringArray** stored)
{
    if (stored)
        *stored = nullptr;
    char** res = nullptr;
    int rows = 0;
    int cols = 0;
    int rc = sqlite3_get_table(db, query.c_str(), &res, &rows, &cols, nullptr);

    // Built outside the state lock; only the hand-over into the table store is locked.
    CStdStringArray grid;
    if (rc == SQLITE_OK) {
        if (!grid._setSize(cols, rows)) {
            rc = SQLITE_NOMEM;
        } else {
            std::string cut;
            for (int r = 0; r < rows; ++r) {
                char** row = res + static_cast<std::size_t>(r + 1) * static_cast<std::size_t>(cols);
                for (int c = 0; c < cols; ++c) {
                    const char* v = row[c] ? row[c] : "NULL";
                    const std::size_t len = std::strlen(v);
                    std::size_t k = 0;
                    if (len <= kMaxTextUnits) {
                        while (k < len && static_cast<unsigned char>(v[k]) < 0x80)
                            ++k;
                    }
                    if (k == len && len <= kMaxTextUnits) {
                        grid._setString(v, len, c, r);
                    } else {
                        cut.clear();
                        kxloaddata::AppendCutUtf16(cut, v, len, kMaxTextUnits);
                        grid._setString(cut.data(), cut.size(), c, r);
                    }
                }
            }
        }
    }
    sqlite3_free_table(res);
    if (rc != SQLITE_OK)
        return rc; // a failed read stores nothing for that table
    {
        std::lock_guard<std::mutex> lk(m_lock);
        auto& slot = m_tables[index][name];
        if (!slot)
            slot = std::make_unique<CStdStringArray>();
        // The grid object stays the same, so pointers handed out earlier stay valid.
        slot->_swap(grid);
        if (stored)
            *stored = slot.get();
    }
    // The replaced grid is freed here, outside the lock.
    return rc;
}
