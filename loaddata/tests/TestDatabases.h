#pragma once
// Helpers of the loader tests: a unique temporary folder, databases built with the SQLite API and a
// recorder of the loader's messages.

#include "KXLoadData.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    std::vector<std::string> list() const; // names in the folder, sorted

private:
    std::string m_path;
};

// Creates the database at path and runs the statements; fails the test on an SQLite error.
void MakeDatabase(const std::string& path, const std::vector<std::string>& statements);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

struct Message {
    int msg;
    int a;
    int b;
};

// Records every message; the callbacks check that they never overlap and can run a hook.
class Recorder {
public:
    static void CallBack(void* user, int msg, int a, int b);

    // Waits until `count` LOAD_MSG_ALL_DONE have arrived; false after a generous guard time.
    bool WaitAllDone(int count = 1);
    std::vector<Message> messages();
    bool overlapped();

    std::function<void(int msg, int a, int b)> hook; // runs inside the callback

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Message> m_messages;
    int m_inside = 0;
    bool m_overlap = false;
    int m_allDone = 0;
};

// Lists the paths, starts the load on running threads and waits for its end.
bool LoadFiles(CKXLoadData& loader, Recorder& rec, const std::vector<std::string>& paths);

std::string Cell(CStdStringArray* grid, int col, int row);

} // namespace kxtest
