// The CSV export at its largest: a 600-s screen of 20 channels (1,200,000 samples each, 24 million
// values) in the three ways values become text (plain integers, a scale of ten, a rated
// conversion), against a plain write of as many bytes; and the purge of a record folder of a few
// thousand files on a fake disk that stays full, so that every file is listed, sorted, deleted and
// followed by a new measure. Files go to a temporary folder.
#include "Trend.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int N = OSCI_RING_SAMPLES;
constexpr int kScreen = 1200000; // 600 s at 2,000 samples a second

void FillChannels(int convert, short scale)
{
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    SetOsciFileView(true);
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
        tagOsciChannel& ch = set->aChannel[c];
        ch.bUsed = 1;
        ch.bShown = 1;
        ch.nOrder = c;
        ch.nRow = c;
        ch.szName = QStringLiteral("Drive\\Signal ") + QString::number(c);
        ch.nConvert = convert;
        ch.sScale = scale;
        ch.fRated = 380.0f;
        ch.nFullScale = 4096;
        ch.nRatedScale = 10;
        int* buf = GetOsciSampleBuffers()[c];
        for (int k = 0; k < N; ++k)
            buf[k] = (k * 7 + c * 131) % 30000;
    }
    set->nChannelCount = OSCI_CHANNEL_COUNT;
}

void BM_CsvExport(benchmark::State& state)
{
    const int convert = static_cast<int>(state.range(0));
    const short scale = static_cast<short>(state.range(1));
    QTemporaryDir dir;
    CTrend trend;
    FillChannels(convert, scale);
    const QString path = dir.filePath(QStringLiteral("screen.csv"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (trend.WriteCsvFile(path, 1, N - 1 - kScreen, N - 1, 0) != 0) {
            state.SkipWithError("export failed");
            break;
        }
        bytes = QFile(path).size();
    }
    state.counters["values"] = static_cast<double>(kScreen) * OSCI_CHANNEL_COUNT;
    state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CsvExport)->Args({0, 1})->Args({0, 10})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: as many bytes written through the same kind of file.
void BM_PlainWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.bin"));
    const qint64 bytes = static_cast<qint64>(kScreen) * OSCI_CHANNEL_COUNT * 6;
    const QByteArray chunk(1 << 20, '7');
    for (auto _ : state) {
        QSaveFile f(path);
        f.open(QIODevice::WriteOnly);
        for (qint64 done = 0; done < bytes; done += chunk.size())
            f.write(chunk);
        f.commit();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// A disk that never has room: the purge goes through the whole folder.
class FullDisk : public ITrendDiskSpace {
public:
    bool Query(const QString&, tagTrendDiskSpace* out) override
    {
        ++queries;
        out->nCapacity = 1000ull << 20;
        out->nAvailable = 0;
        return true;
    }
    long long queries = 0;
};

void BM_PurgeFolder(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    CTrend trend;
    FullDisk disk;
    trend.SetDiskSpace(&disk);
    // Files that stay as well: the replay file and a few the user saved.
    for (const char* name : {"ReplayOsc.osc", "trend.osc", "notes.txt"})
        std::ofstream(folder / name) << "x";
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < files; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "2024%02d%02d %02d%02d%02d.osc", 1 + k % 12, 1 + k % 28, k % 24,
                          k / 24 % 60, k / 1440 % 60);
            std::ofstream(folder / name) << "x";
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(trend.PurgeRecordFiles(dir.path(), QString()));
    }
    state.counters["files"] = files;
    state.counters["measures/purge"] = static_cast<double>(disk.queries) / static_cast<double>(state.iterations());
    trend.SetDiskSpace(nullptr);
}
BENCHMARK(BM_PurgeFolder)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
