// Speed of writing and reading parameter workbooks: a FUNCODE-like sheet of 12 columns, at the
// sizes of a real table and of the largest sheet the format holds.
#include "Workbook.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The process id keeps two runs at the same time from writing over each other's file; within one
// process the same name gives the same path.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()) + ".xls"))
        .string();
}

// Builds the 12 cells from r alone, so every run writes the same sheet. Row 1234 starts "1234",
// "9426" (8192 + 1234), "P12.34".
std::vector<std::string> Row(int r)
{
    std::vector<std::string> row;
    row.push_back(std::to_string(r));
    row.push_back(std::to_string(0x2000 + r));
    row.push_back("P" + std::to_string(r / 100) + "." + std::to_string(r % 100));
    row.push_back("参数名称 " + std::to_string(r));
    // Seven short numbers below 1000: row 1234 gives 258 for c = 4, up to 264 for c = 10.
    for (int c = 4; c < 11; ++c)
        row.push_back(std::to_string((r * 31 + c) % 1000));
    // Non-ASCII text with a line break, and different in every row because it holds r.
    row.push_back("说明文字，第 " + std::to_string(r) + " 行\nsecond line");
    return row;
}

// Gives up at the first step that fails and returns false; the error text stays here. The result
// of Close counts as well, so true means the file was finished.
bool Write(const std::string& path, int rows)
{
    auto writer = trelis::CreateXlsWriter();
    std::string error;
    if (!writer->Create(path, error))
        return false;
    std::vector<std::string> columns = {"ethAddr",    "comAddr",   "funCode", "name",   "defaultVal", "scale",
                                        "writeLevel", "showLevel", "minVal",  "maxVal", "unit",       "details"};
    if (!writer->AddSheet("FUNCODE_1", columns, error))
        return false;
    for (int r = 0; r < rows; ++r)
        if (!writer->AddRow(Row(r), error))
            return false;
    return writer->Close(error);
}

void BM_WriteWorkbook(benchmark::State& state)
{
    const std::string path = TempPath("bench-write");
    // The timed part includes building the row strings, and each pass writes to the same path
    // again.
    for (auto _ : state) {
        if (!Write(path, static_cast<int>(state.range(0))))
            state.SkipWithError("write failed");
    }
    // Taken before the file is removed, from what the last pass left.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteWorkbook)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BM_ReadWorkbook(benchmark::State& state)
{
    const std::string path = TempPath("bench-read");
    // The sheet is written once, outside the timing.
    if (!Write(path, static_cast<int>(state.range(0)))) {
        state.SkipWithError("write failed");
        return;
    }
    // Reader and rows are new in each pass, so opening, parsing and freeing them are all measured.
    for (auto _ : state) {
        auto reader = trelis::CreateXlsReader();
        std::string error;
        std::vector<std::vector<std::string>> rows;
        if (!reader->Open(path, error) || !reader->ReadDataRows(0, rows, error))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReadWorkbook)->Arg(2000)->Arg(65535)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
