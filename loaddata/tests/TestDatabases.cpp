/*
 * Gives the loader tests their surroundings: a temporary folder that removes itself, SQLite files
 * built from statements, and a recorder that receives the loader's callbacks. LoadFiles ties these
 * together by starting the threads, listing the paths, setting the recorder as callback and
 * blocking until the end message. The recorder is written by the loader's threads and read by the
 * test, so its mutex guards everything except the hook.
 */
#include "TestDatabases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kxtest {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp writes the unique name over the six X characters, so it needs a writable buffer, and
    // templ holds the real path afterwards. An empty TMPDIR counts as unset.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/kxloaddata-XXXXXX";
    char* made = ::mkdtemp(templ.data());
    if (!made)
        ADD_FAILURE() << "mkdtemp failed";
    m_path = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::filesystem::remove_all(m_path, ec);
}

std::vector<std::string> TempDir::list() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_path))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void MakeDatabase(const std::string& path, const std::vector<std::string>& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    // One transaction around all statements saves SQLite a separate commit for each insert.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& s : statements) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, s.c_str(), nullptr, nullptr, &err);
        // Not fatal, so the remaining statements run and the database is still closed.
        EXPECT_EQ(rc, SQLITE_OK) << s << ": " << (err ? err : "");
        sqlite3_free(err);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Recorder::CallBack(void* user, int msg, int a, int b)
{
    auto* self = static_cast<Recorder*>(user);
    {
        std::lock_guard<std::mutex> lk(self->m_mutex);
        // The count is above zero here only if another callback has not yet returned. The lock is
        // released before the hook runs, so an overlapping callback can get in and be noticed, and
        // the hook may block or call the loader.
        if (self->m_inside++ != 0)
            self->m_overlap = true;
        self->m_messages.push_back({msg, a, b});
    }
    if (self->hook)
        self->hook(msg, a, b);
    std::lock_guard<std::mutex> lk(self->m_mutex);
    --self->m_inside;
    if (msg == LOAD_MSG_ALL_DONE) {
        // Recorded on return, so a waiter sees the end only after the callback has finished.
        ++self->m_allDone;
        self->m_cv.notify_all();
    }
}

bool Recorder::WaitAllDone(int count)
{
    std::unique_lock<std::mutex> lk(m_mutex);
    // The count is never reset, so an end that came before this call satisfies it at once.
    return m_cv.wait_for(lk, std::chrono::seconds(120), [&] { return m_allDone >= count; });
}

std::vector<Message> Recorder::messages()
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_messages;
}

bool Recorder::overlapped()
{
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_overlap;
}

bool LoadFiles(CKXLoadData& loader, Recorder& rec, const std::vector<std::string>& paths)
{
    if (!loader.CreateLoadDataThread())
        return false;
    for (const auto& p : paths)
        if (!loader.addLoadFilePath(p))
            return false;
    // Set before startWork, so the start message is not missed.
    loader.setCallBack(&Recorder::CallBack, &rec);
    if (!loader.startWork())
        return false;
    return rec.WaitAllDone();
}

std::string Cell(CStdStringArray* grid, int col, int row)
{
    if (!grid)
        return "<no grid>";
    const char* s = grid->getString(col, row);
    return s ? std::string(s) : std::string("<null>");
}

} // namespace kxtest
