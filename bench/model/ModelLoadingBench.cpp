// Time to load one shipped drive model (its database file through the loader's threads) and parse
// it into its parameter models, and the parsing alone over grids held in memory.
#include "ReadExcelConfigure.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the program's text lookup, and a key other than these two gets a null QString. The
// text for str12 is also the first cell of each group row in BM_ParseFunCodeGrid, so change both
// together.
class BenchTexts : public IModelTexts {
public:
    QString LoadIniString(const QString& key) const override
    {
        if (key == QLatin1String("IDS_CReadExcelConfigure_str12"))
            return QStringLiteral("Function code group");
        if (key == QLatin1String("IDS_CReadExcelConfigure_str16"))
            return QStringLiteral("Communication parameters");
        return QString();
    }
};

// Lets the loader run unattended: both DoModal calls return at once, and the result dialog answers
// true whatever was reported.
class AcceptAll : public IModelLoadUi {
public:
    class Progress : public IDlgMyProgress {
    public:
        void SetProgressRange(int) override {}
        void SetProgressPos(int) override {}
        void PostDone() override {}
        void DoModal() override {}
    };
    class Results : public IDlgLoadResult {
    public:
        // Keeps only the number of results, so GetResultCount stays right while their content is
        // dropped.
        void AddResult(const tagLoadResult&) override { ++count; }
        int GetResultCount() const override { return count; }
        bool DoModal() override { return true; }
        int count = 0;
    };
    std::unique_ptr<IDlgMyProgress> CreateProgress() override { return std::make_unique<Progress>(); }
    std::unique_ptr<IDlgLoadResult> CreateLoadResult() override { return std::make_unique<Results>(); }
    void ShowMessage(const QString&) override {}
};

void BM_LoadAndParseShippedModel(benchmark::State& state, const char* model)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Database"));
    const QDir shipped(QStringLiteral(KIVORA_BENCH_PROGRAM_DIR "/Database"));
    // The loader works on a temporary copy, removed with dir, so the shipped folder is not the one
    // it is pointed at.
    for (const QString& f : shipped.entryList({QStringLiteral("*.kxdb")}, QDir::Files))
        QFile::copy(shipped.filePath(f), dir.path() + QStringLiteral("/Database/") + f);
    BenchTexts texts;
    AcceptAll ui;
    // The machine list is read once, before timing, and serves as the template for the list of
    // each round.
    CMachineConfigList rowsOnly;
    {
        CReadExcelConfigure reader(&texts, &ui, &rowsOnly);
        if (reader.LoadMachineList(dir.path(), QStringLiteral("EN")) != 0) {
            state.SkipWithError("model list does not load");
            return;
        }
    }
    int versions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts from a new list, so no model loaded by an earlier round is in it. Rows
        // are copied because SetRow takes a unique_ptr, while rowsOnly must keep its own for the
        // next round. List and reader are destroyed at the end of the body, after timing has
        // resumed.
        CMachineConfigList list;
        for (int i = 0; i < rowsOnly.GetRowCount(); ++i)
            list.SetRow(std::make_unique<tagMachineListItem>(*rowsOnly.GetRow(i)), i);
        CReadExcelConfigure reader(&texts, &ui, &list);
        reader.ScanDatabases(dir.path(), QStringLiteral("EN"));
        state.ResumeTiming();
        if (reader.LoadMachineFiles(QString::fromLatin1(model)) != 0)
            state.SkipWithError("model does not load");
        versions = list.GetConfigCount();
    }
    state.counters["versions"] = versions;
}
// Real time counts here because CPU time of the benchmark thread would leave out the loader's
// threads.
BENCHMARK_CAPTURE(BM_LoadAndParseShippedModel, KV300, "KV300")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadAndParseShippedModel, VQ7400, "VQ7400")->Unit(benchmark::kMillisecond)->UseRealTime();

// Parsing alone: a FUNCODE table of 100 groups' worth of rows held in memory.
void BM_ParseFunCodeGrid(benchmark::State& state)
{
    CMemoryGrid grid({}, 12);
    for (int g = 0; g < 99; ++g) {
        grid.AddRow({QStringLiteral("Function code group"), QStringLiteral("P%1").arg(g, 2, 10, QLatin1Char('0')),
                     QStringLiteral("Group")});
        // The number holds the group above the low byte: P03.07 gives 3 * 256 + 7 = 775. Numbers
        // stay unique while the argument is at most 256.
        for (int i = 0; i < state.range(0); ++i)
            grid.AddRow({QString::number(g * 256 + i), QString::number(g * 256 + i),
                         QStringLiteral("P%1.%2").arg(g, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Parameter"), QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("0"),
                         QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("655.35"), QStringLiteral("Hz"),
                         QStringLiteral("0:Off\n1:On\n2:Auto")});
    }
    BenchTexts texts;
    for (auto _ : state) {
        // A new target each round keeps the parse from adding to earlier results.
        CFunCodeData data;
        tagReadFault fault;
        benchmark::DoNotOptimize(TableRows::ReadFunCodeTable(grid, data, texts, &fault));
    }
    state.SetItemsProcessed(state.iterations() * grid.GetRow());
}
// The argument is the parameters per group: 10 gives 99 * 11 = 1089 rows, 100 gives 9999.
BENCHMARK(BM_ParseFunCodeGrid)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
