// Record-file costs that matter at a live machine: a state record per second for a whole day
// goes through AddTip with unique set (a search of the whole day's list each time), and the
// history views open large day files.
#include <filebase/DataFile.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string TempFolder()
{
    char pattern[] = "/tmp/kxfb-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "/tmp";
}

tagValueInfo StateRecord(int second)
{
    tagValueInfo r;
    r.nValCount = 11; // time stamp and twenty recorded 16-bit values, two per integer
    r.nValue[0] = second * 1000;
    for (int i = 1; i < 11; ++i)
        r.nValue[i] = (second * 31 + i) & 0x7FFF7FFF;
    return r;
}

// Fills a day file with n records; the figure is the cost of the whole day's AddTip calls.
void BM_AddTipUniqueDay(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string dir = TempFolder();
    for (auto _ : state) {
        CDataFile file;
        file.Open(dir + "/state.kxdb", true);
        for (int s = 0; s < n; ++s)
            file.AddTip(StateRecord(s), true, true);
        benchmark::DoNotOptimize(file.GetTipCount());
    }
    state.counters["records"] = n;
    // Every record is held in memory as well: its size times the count is the day's footprint.
    state.counters["record_bytes"] = static_cast<double>(sizeof(tagValueInfo));
    state.counters["day_MB"] = static_cast<double>(sizeof(tagValueInfo)) * n / (1024.0 * 1024.0);
    state.counters["per_add_us"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AddTipUniqueDay)->Arg(10000)->Arg(50000)->Arg(86400)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same unique add once the day's list has been handed out for change (a history view showing
// today's states through GetStateByTime): the search walks the day's records. The figure is the
// cost of one add to a day that already holds n records.
void BM_AddTipUniqueAfterHandOut(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::string dir = TempFolder();
    CDataFile file;
    file.Open(dir + "/state.kxdb", true);
    for (int s = 0; s < n; ++s)
        file.AddTip(StateRecord(s), true, false);
    file.GetAllTip();
    int s = n;
    for (auto _ : state)
        benchmark::DoNotOptimize(file.AddTip(StateRecord(s++), true, false));
    state.counters["records"] = n;
    file.Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AddTipUniqueAfterHandOut)->Arg(10000)->Arg(86400)->Unit(benchmark::kMicrosecond);

// Opening (reading and parsing) a record file of about 20 MB.
void BM_Open20MB(benchmark::State& state)
{
    const std::string dir = TempFolder();
    const std::string path = dir + "/big.kxdb";
    int records = 0;
    {
        CDataFile file;
        file.Open(path, true);
        tagValueInfo r;
        r.nValCount = 60;
        r.nStrCount = 4;
        for (int i = 0; i < 4; ++i)
            r.strText[i] = "text of a fault record " + std::to_string(i);
        // 2 + 4 * 24 + 240 = 338 bytes per record
        for (; records < 20 * 1024 * 1024 / 338; ++records) {
            r.nValue[0] = records;
            file.AddTip(r, false, false);
        }
        file.Save();
    }
    for (auto _ : state) {
        CDataFile file;
        file.Open(path, false);
        benchmark::DoNotOptimize(file.GetTipCount());
    }
    state.counters["records"] = records;
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Open20MB)->Unit(benchmark::kMillisecond);

} // namespace
