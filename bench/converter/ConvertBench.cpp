// Speed of the converter's database side: writing a parameter sheet as a table (one transaction
// per table) and reading a database back into a slot, for growing row counts.
#include "ConvertManage.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder()
    {
        std::string tmpl = (fs::temp_directory_path() / "trelis-bench-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

std::vector<std::vector<std::string>> FuncodeRows(int rows)
{
    std::vector<std::vector<std::string>> sheet;
    for (int r = 0; r < rows; ++r) {
        sheet.push_back({std::to_string(r), std::to_string(r + 1000), std::to_string(r % 100),
                         "参数名称" + std::to_string(r), "1.5", "-1", "1", "1", "0", "65535", "Hz",
                         "说明文字 details of the parameter"});
    }
    return sheet;
}

void BM_WriteDatabase(benchmark::State& state)
{
    Folder dir;
    trelis::CConvertManage engine;
    const int rows = static_cast<int>(state.range(0));
    engine.SetSheets(0, {"FUNCODE", "STATUS"}, {FuncodeRows(rows), FuncodeRows(rows / 4)});
    const std::string out = dir.path + "/bench.kxdb";
    for (auto _ : state) {
        engine.WriteDatabase(0, out);
        if (!engine.Written())
            state.SkipWithError(engine.WriteError().c_str());
    }
    state.SetItemsProcessed(state.iterations() * (rows + rows / 4));
}
BENCHMARK(BM_WriteDatabase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReadDatabase(benchmark::State& state)
{
    Folder dir;
    trelis::CConvertManage engine;
    const int rows = static_cast<int>(state.range(0));
    engine.SetSheets(0, {"FUNCODE", "STATUS"}, {FuncodeRows(rows), FuncodeRows(rows / 4)});
    const std::string path = dir.path + "/bench.kxdb";
    engine.WriteDatabase(0, path);
    std::string message;
    for (auto _ : state) {
        if (!engine.ReadDatabase(path, 1, &message))
            state.SkipWithError(message.c_str());
    }
    state.SetItemsProcessed(state.iterations() * (rows + rows / 4));
}
BENCHMARK(BM_ReadDatabase)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A whole file through the real workbook layer: a parameter workbook of a FUNCODE and a STATUS
// sheet read into a slot and saved as a database, and that database read and saved as a
// workbook again (the two save steps the engine runs under its lock).
void BM_WorkbookToDatabaseAndBack(benchmark::State& state)
{
    Folder dir;
    trelis::CConvertManage engine;
    const int rows = static_cast<int>(state.range(0));
    engine.SetSheets(0, {"FUNCODE", "STATUS"}, {FuncodeRows(rows), FuncodeRows(rows / 4)});
    const std::string seed = dir.path + "/seed.kxdb";
    engine.WriteDatabase(0, seed);
    std::string message;
    if (!engine.ReadDatabase(seed, 0, &message))
        state.SkipWithError(message.c_str());
    const std::string book = dir.path + "/book.xls";
    engine.WriteExcel(0, book);
    const std::string out = dir.path + "/book.kxdb";
    for (auto _ : state) {
        if (!engine.ReadExcel(book, 1, &message)) {
            state.SkipWithError(message.c_str());
            break;
        }
        engine.WriteDatabase(1, out);
        if (!engine.ReadDatabase(out, 2, &message)) {
            state.SkipWithError(message.c_str());
            break;
        }
        engine.WriteExcel(2, dir.path + "/again.xls");
        if (!engine.Written()) {
            state.SkipWithError(engine.WriteError().c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * (rows + rows / 4));
}
BENCHMARK(BM_WorkbookToDatabaseAndBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
