// Opening a project of 256 drives: every drive folder with its fixed files and today's day files.
#include <filebase/KXFileBase.h>

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int OpenDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
    }
    // Three entries of the listing are not descriptors the caller holds: ".", ".." and the one
    // opendir itself has open while it lists. With 12 entries read, the result is 9.
    return count - 3;
}

void BM_OpenProject256Drives(benchmark::State& state)
{
    char pattern[] = "/tmp/kxfb-bench-XXXXXX";
    const std::string dir = mkdtemp(pattern) ? pattern : "/tmp";
    {
        // This object ends with the block, before the baseline count is taken, so whatever its
        // destructor releases is in neither the baseline nor the timed part.
        CProjectAllFile project;
        project.CreateProject(dir, "Plant", nullptr);
        for (int i = 0; i < MAX_CONVERTER; ++i) {
            tagConverterInfo d;
            d.strModel = i % 2 ? "VQ7400" : "VQ7300";
            d.strVersion = "V1.0";
            d.strName = "Drive" + std::to_string(i);
            d.nCommType = COMM_TYPE_MODBUS_TCP;
            d.dwIP = static_cast<int32_t>(0x0A000000 + i);
            d.nDataPort = 502;
            project.AddConverter(&d);
        }
    }
    const std::string path = dir + "/Plant/Plant.kpj";
    const int before = OpenDescriptors();
    int open = 0;
    for (auto _ : state) {
        CProjectAllFile project;
        project.OpenProject(path);
        // Counted while the project is still alive, since its destructor runs at the end of each
        // pass, inside the timed part. The counters report the last pass.
        open = OpenDescriptors() - before;
        benchmark::DoNotOptimize(project.GetConverterFileCount());
    }
    state.counters["descriptors_open"] = open;
    state.counters["descriptors_per_drive"] = open / static_cast<double>(MAX_CONVERTER);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenProject256Drives)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
