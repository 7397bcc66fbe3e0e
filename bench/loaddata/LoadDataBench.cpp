// Loading drive-type databases with KXLoadData against reading the same tables with plain
// sqlite3_get_table on one thread, in the same run. Each database is built like a real drive-type
// file: 100 parameter groups of up to 100 parameters with option lists, 200 status rows, 700 alarms
// and 200 signals in each of the three signal tables. The peak resident memory of the process is
// reported beside each figure.

#include "KXLoadData.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Aborts the process on any SQL error, so a failed table creation or commit cannot leave a partly
// built database to be measured.
void Exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "");
        std::abort();
    }
}

// Binds every value as text and lets SQLite convert it by the column's declared type, so "100" is
// stored as an integer in an INT column. Parameters count from 1, hence i + 1. The reset makes the
// statement ready for the next row but keeps the old bindings; each row must therefore supply as
// many values as the statement has placeholders.
void Insert(sqlite3_stmt* st, const std::vector<std::string>& values)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), values[i].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
}

// Builds the parameter list of a VALUES clause; 3 gives "(?,?,?)". The count passed must equal the
// table's column count, or the prepare fails.
std::string Placeholders(int n)
{
    std::string s = "(";
    for (int i = 0; i < n; ++i)
        s += i ? ",?" : "?";
    return s + ")";
}

void BuildDriveDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // One transaction spans all tables and rows; without it SQLite would commit, and sync to disk,
    // after every single insert.
    Exec(db, "BEGIN");
    Exec(db, "CREATE TABLE FUNCODE_100 (ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, "
             "scale SAMLLINT, writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), "
             "details NVARCHAR)");
    Exec(db, "CREATE TABLE STATUS (staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), "
             "name NVARCHAR(200), scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN)");
    Exec(db, "CREATE TABLE ALARM (faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256), "
             "faultReason NVARCHAR(512), solution NVARCHAR(512))");
    const char* signalColumns =
        " (sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, preUnitScale SAMLLINT, "
        "unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT, associatedPara INT, bitIndex INT, "
        "sigDataType TINYINT, preUnitBasicVal TINYINT, convertEnable BOOLEAN, detail NVARCHAR)";
    for (const char* t : {"COMSIGNAL", "ETHSIGNAL", "SDSIGNAL"})
        Exec(db, std::string("CREATE TABLE ") + t + signalColumns);

    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("INSERT INTO FUNCODE_100 VALUES " + Placeholders(12)).c_str(), -1, &st, nullptr);
    for (int g = 0; g < 100; ++g) {
        // The remainder runs from 0 to 60, so group sizes vary but are the same on every run:
        // group 0 gets 40 parameters, group 1 gets 77 and group 2 gets 53 (74 % 61 = 13).
        const int count = 40 + (g * 37) % 61; // 40..100 parameters per group
        for (int i = 0; i < count; ++i) {
            std::string options;
            // Every third parameter carries six option lines, each ended by a newline; the others
            // store an empty string, not NULL.
            if (i % 3 == 0) {
                for (int o = 0; o < 6; ++o)
                    options += std::to_string(o) + ":\xE9\x80\x89\xE9\xA1\xB9 option " + std::to_string(o) + "\n";
            }
            char code[16];
            std::snprintf(code, sizeof code, "P%02d.%02d", g, i);
            // Both address columns hold group * 256 + index. Indexes stay below 100, so groups
            // cannot overlap: group 2, parameter 5 is 517 with the code P02.05.
            Insert(st, {std::to_string(g * 256 + i), std::to_string(g * 256 + i), code,
                        std::string("\xE5\x8F\x82\xE6\x95\xB0 parameter ") + code, std::to_string(i * 10), "1",
                        std::to_string(i % 3), "0", "0", "65535", "Hz", options});
        }
    }
    sqlite3_finalize(st);

    sqlite3_prepare_v2(db, ("INSERT INTO STATUS VALUES " + Placeholders(9)).c_str(), -1, &st, nullptr);
    for (int r = 0; r < 200; ++r)
        Insert(st, {std::to_string(r), std::to_string(0x3000 + r), std::to_string(0x3000 + r), "d" + std::to_string(r),
                    "Status value " + std::to_string(r), "10", "1", std::to_string(r / 20), "1"});
    sqlite3_finalize(st);

    sqlite3_prepare_v2(db, ("INSERT INTO ALARM VALUES " + Placeholders(5)).c_str(), -1, &st, nullptr);
    for (int r = 0; r < 700; ++r)
        Insert(st, {std::to_string(r), "E" + std::to_string(r), "Fault " + std::to_string(r),
                    std::string(120, 'r') + " reason", std::string(160, 's') + " solution"});
    sqlite3_finalize(st);

    // The same statement pointer serves all three tables, so each statement is finalized before
    // the next prepare overwrites it. A statement left open would also make sqlite3_close refuse
    // to close the database.
    for (const char* t : {"COMSIGNAL", "ETHSIGNAL", "SDSIGNAL"}) {
        sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + t + " VALUES " + Placeholders(15)).c_str(), -1, &st,
                           nullptr);
        for (int r = 0; r < 200; ++r)
            Insert(st, {std::to_string(0x5000 + r), std::to_string(r), "Signal " + std::to_string(r), "-1", "0", "V",
                        "1000", "-1000", "0", "0", "0", "0", "0", "1", "detail"});
        sqlite3_finalize(st);
    }
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// The databases live in one temporary folder for the whole run.
class Databases {
public:
    // The folder is built on the first call, which both benchmarks make before their timing loop,
    // and is removed when the process exits normally.
    static Databases& Get()
    {
        static Databases d;
        return d;
    }
    // Returns copies of the first n paths; n must not exceed the ten the constructor makes.
    std::vector<std::string> Paths(int n) const { return {m_paths.begin(), m_paths.begin() + n}; }
    ~Databases()
    {
        // With an error code remove_all reports a file system failure there instead of throwing
        // out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    // Only the first database is built row by row; the other nine are file copies, so ten files
    // hold exactly ten times the cells of one.
    Databases()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "kxloaddata-bench-XXXXXX").string();
        m_dir = ::mkdtemp(templ.data());
        const std::string first = m_dir + "/en_VQ7400.kxdb";
        BuildDriveDatabase(first);
        m_paths.push_back(first);
        for (int i = 1; i < 10; ++i) {
            m_paths.push_back(m_dir + "/en_M" + std::to_string(i) + ".kxdb");
            std::filesystem::copy_file(first, m_paths.back());
        }
    }
    std::string m_dir;
    std::vector<std::string> m_paths;
};

// Turns the loader's completion message into something a benchmark can block on. The object is
// passed as the callback's user pointer and must outlive the last callback.
struct Waiter {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    static void CallBack(void* user, int msg, int, int)
    {
        auto* w = static_cast<Waiter*>(user);
        if (msg != LOAD_MSG_ALL_DONE)
            return;
        // The flag changes under the mutex, so the waiting side cannot check it, miss this
        // notification and then sleep for good.
        std::lock_guard<std::mutex> lk(w->m);
        w->done = true;
        w->cv.notify_all();
    }
};

void ReportPeakMemory(benchmark::State& state)
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // Linux gives ru_maxrss in KiB. It is the high-water mark of the whole process and never
    // falls, so a figure also includes the peaks of benchmarks that ran earlier.
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}

void BM_LoaderLoad(benchmark::State& state)
{
    const auto paths = Databases::Get().Paths(static_cast<int>(state.range(0)));
    CKXLoadData loader;
    loader.CreateLoadDataThread();
    Waiter waiter;
    loader.setCallBack(&Waiter::CallBack, &waiter);
    long long cells = 0;
    for (auto _ : state) {
        {
            // Cleared before startWork, because a flag left over from the previous pass would end
            // the wait at once, and clearing it later could wipe out a completion already
            // reported.
            std::lock_guard<std::mutex> lk(waiter.m);
            waiter.done = false;
        }
        for (const auto& p : paths)
            loader.addLoadFilePath(p);
        loader.startWork();
        {
            std::unique_lock<std::mutex> lk(waiter.m);
            // The predicate covers both a spurious wake-up and a load that finishes before the
            // wait begins.
            waiter.cv.wait(lk, [&] { return waiter.done; });
        }
        // Counting the cells and clearing the buffers stay out of the measured time. Tables are
        // fetched by the file's position in paths, which starts at 0 again in each pass, so the
        // buffers are cleared before the next files are added.
        state.PauseTiming();
        cells = 0;
        for (std::size_t i = 0; i < paths.size(); ++i)
            for (const char* t : {"FUNCODE_100", "STATUS", "ALARM", "COMSIGNAL", "ETHSIGNAL", "SDSIGNAL"}) {
                CStdStringArray* g = loader.getTableDataBuffer(static_cast<int>(i), t);
                cells += static_cast<long long>(g->getCol()) * g->getRow();
            }
        loader.clearAllDataBuffer();
        state.ResumeTiming();
    }
    // Called while the waiter still exists: it is declared after the loader and is therefore
    // destroyed first.
    loader.exitThread();
    state.counters["cells"] = static_cast<double>(cells);
    state.SetItemsProcessed(state.iterations() * cells);
    ReportPeakMemory(state);
}

void BM_PlainGetTable(benchmark::State& state)
{
    const auto paths = Databases::Get().Paths(static_cast<int>(state.range(0)));
    long long cells = 0;
    for (auto _ : state) {
        cells = 0;
        for (const auto& p : paths) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            char** names = nullptr;
            int rows = 0;
            int cols = 0;
            sqlite3_get_table(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", &names, &rows,
                              &cols, nullptr);
            // The result array begins with the column heading, so names[0] is "name" and the
            // tables start at index 1. With a single column, names[r] is the r-th table.
            for (int r = 1; r <= rows; ++r) {
                char** res = nullptr;
                int tr = 0;
                int tc = 0;
                sqlite3_get_table(db, (std::string("SELECT * FROM \"") + names[r] + "\"").c_str(), &res, &tr, &tc,
                                  nullptr);
                // The row count leaves out the heading row, so STATUS adds 200 * 9 = 1800 cells.
                // Freeing the results and closing the database are part of the measured time here.
                cells += static_cast<long long>(tr) * tc;
                benchmark::DoNotOptimize(res);
                sqlite3_free_table(res);
            }
            sqlite3_free_table(names);
            sqlite3_close(db);
        }
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.SetItemsProcessed(state.iterations() * cells);
    ReportPeakMemory(state);
}

} // namespace

// Real time is the basis because BM_LoaderLoad sleeps on a condition variable while the files
// load, which costs its own thread hardly any CPU time. The plain reads are registered first, so
// their memory peak is already contained in the loader's figures.
BENCHMARK(BM_PlainGetTable)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoaderLoad)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // As in the program, the loader exists before SQLite is first used (it sets up SQLite's
    // allocation statistics then), so both ways of reading run with the same SQLite set-up.
    CKXLoadData first;
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the arguments it knows; anything left over ends the program with code 1
    // before a benchmark runs or a database is built.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
