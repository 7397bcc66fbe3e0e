// Text lookups are made for every label and message; settings reads open the file each time.
#include "KXLanHandle.h"
#include "ProfileFile.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A language file of n keys in a fresh temporary folder.
struct Language {
    explicit Language(int n)
    {
        // mkdtemp overwrites the six X characters in place, so the template has to be a writable
        // string of its own.
        std::string tmpl = (std::filesystem::temp_directory_path() / "kivora-bench-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        std::ofstream(dir / "language.ini") << "[Language]\nEN=English\n";
        // The stream closes when the constructor returns, so the whole file is written out before
        // a benchmark loads it.
        std::ofstream out(dir / "EN.lng");
        for (int i = 0; i < n; ++i)
            out << "IDS_CBench_str" << i << "=Text number " << i << " with %1\n";
    }
    ~Language() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

void BM_LoadIniString(benchmark::State& state)
{
    // Declared before the handler, so the folder is removed only after the handler is destroyed.
    Language files(static_cast<int>(state.range(0)));
    CKXLanHandle lan;
    lan.InitLanguage(QString::fromStdString((files.dir / "language.ini").string()));
    lan.LoadLanguage(QString(), QString(), QStringLiteral("EN"));
    // Takes a key from the middle of the file, ids_cbench_str50 for 100 keys; it is in lower case
    // while the file writes IDS_CBench_str50, so a hit depends on the lookup ignoring case.
    const QString key = QStringLiteral("ids_cbench_str%1").arg(state.range(0) / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(lan.LoadIniString(key));
}
BENCHMARK(BM_LoadIniString)->Arg(100)->Arg(10000);

void BM_LoadLanguage(benchmark::State& state)
{
    Language files(static_cast<int>(state.range(0)));
    CKXLanHandle lan;
    lan.InitLanguage(QString::fromStdString((files.dir / "language.ini").string()));
    // Writing the 5000 keys and InitLanguage stay outside the loop, so only the repeated load is
    // timed.
    for (auto _ : state)
        lan.LoadLanguage(QString(), QString(), QStringLiteral("EN"));
}
BENCHMARK(BM_LoadLanguage)->Arg(5000);

void BM_ReadShippedSetting(benchmark::State& state)
{
    const auto file = std::filesystem::path(KIVORA_SOURCE_DIR) / "data" / "setting.ini";
    for (auto _ : state)
        benchmark::DoNotOptimize(kivora::profile::GetPrivateProfileString("Setting", "FUNCODE-TIME", "5", 1000, file));
}
BENCHMARK(BM_ReadShippedSetting);

} // namespace

BENCHMARK_MAIN();
