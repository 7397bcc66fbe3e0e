// The trend files at their largest: writing and reading one record of 20 channels of 1,280,000
// samples (about 102 MB of samples), each against a plain write or read of as many bytes from and
// into the same ring buffers, so that what the format adds (the translated text parts, the end
// offset, the temporary file and rename, the check, the binding and the envelopes) shows as the
// difference. Files go to a temporary folder.
#include "BenchModels.h"
#include "Machine.h"
#include "ModelTexts.h"
#include "ReadExcelConfigure.h"
#include "Trend.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int N = OSCI_RING_SAMPLES;
// Starting with qint64 makes the product 64-bit: 1,280,000 samples * 4 bytes per int * 20 channels
// = 102,400,000 bytes, which each benchmark multiplies by its iteration count.
constexpr qint64 kSampleBytes = qint64{N} * 4 * OSCI_CHANNEL_COUNT;

struct Fixture {
    QTemporaryDir dir;
    CTrend trend;
    QString record;
    QString plain;
    bool ok = false;

    Fixture()
    {
        // Set before Fill, which only ever lowers it: a failed load or one refused binding leaves
        // ok false for good, and the two record benchmarks then skip.
        ok = benchmodels::LoadShippedModel("KV300");
        record = dir.path() + QStringLiteral("/full.osc");
        plain = dir.path() + QStringLiteral("/plain.bin");
        Fill();
    }

    // 20 channels of KV300's "Running frequency", every ring full.
    void Fill()
    {
        COsciChannelSet* set = GetOsciChannelSet();
        set->ResetAll();
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            // With ok already false the binding is not attempted, but the rest of the loop still
            // runs, so the plain benchmarks find filled rings even without models.
            ok = ok && trend.BindChannelToSignal(QStringLiteral("KV300"), QStringLiteral("1.00"), COMM_TYPE_SERIAL,
                                                 12290, 0, c);
            tagOsciChannel& ch = set->aChannel[c];
            ch.szModel = QStringLiteral("KV300");
            ch.szVersion = QStringLiteral("1.00");
            ch.szName = QStringLiteral("Pump\\Running frequency");
            ch.bShown = 1;
            ch.nCommType = COMM_TYPE_SERIAL;
            ch.nRegister = 12290;
            ch.nOrder = c;
            int* ring = GetOsciSampleBuffers()[c];
            // A ramp in steps of 7, shifted by the channel number and kept within 0 .. 39,999:
            // sample 10 of channel 3 is 73. The largest product, 1,279,999 * 7, fits an int.
            for (int k = 0; k < N; ++k)
                ring[k] = (k * 7 + c) % 40000;
        }
        set->nChannelCount = OSCI_CHANNEL_COUNT;
    }
};

Fixture& F()
{
    // Built on the first call, whichever benchmark runs first, and shared by all of them; it is
    // never deleted, so it outlives every benchmark.
    static Fixture* f = new Fixture;
    return *f;
}

void WriteRecord(benchmark::State& state)
{
    Fixture& f = F();
    if (!f.ok) {
        state.SkipWithError("models not loaded");
        return;
    }
    // Restores the known channels and samples, since a read benchmark that ran earlier loads into
    // the same rings.
    f.Fill();
    for (auto _ : state)
        if (f.trend.WriteTrendFile(f.record, 1, 0, N - 1, 0) != 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}

void PlainWrite(benchmark::State& state)
{
    // Needs only the filled rings, not the models, so ok is not asked here.
    Fixture& f = F();
    for (auto _ : state) {
        // QSaveFile writes to a temporary file and renames it in commit, so that cost is part of
        // this baseline too.
        QSaveFile out(f.plain);
        bool ok = out.open(QIODevice::WriteOnly);
        // Stops at the first short write; commit is then not reached and the unfinished file is
        // dropped. One channel is 5,120,000 bytes.
        for (int c = 0; ok && c < OSCI_CHANNEL_COUNT; ++c)
            ok = out.write(reinterpret_cast<const char*>(GetOsciSampleBuffers()[c]), qint64{N} * 4) == qint64{N} * 4;
        if (!ok || !out.commit())
            state.SkipWithError("plain write failed");
    }
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}

void ReadRecord(benchmark::State& state)
{
    Fixture& f = F();
    if (!f.ok) {
        state.SkipWithError("models not loaded");
        return;
    }
    f.Fill();
    // Writes its own file ahead of the timed loop, so it runs correctly when WriteRecord was
    // filtered out.
    if (f.trend.WriteTrendFile(f.record, 1, 0, N - 1, 0) != 0) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state)
        if (const int r = f.trend.ReadTrendFile(f.record, 1); r != 0)
            state.SkipWithError(("read failed: " + std::to_string(r)).c_str());
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}

void PlainRead(benchmark::State& state)
{
    Fixture& f = F();
    {
        // The inner scope closes the file, and so flushes it, before the timed loop opens it for
        // reading.
        QFile out(f.plain);
        out.open(QIODevice::WriteOnly);
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
            out.write(reinterpret_cast<const char*>(GetOsciSampleBuffers()[c]), qint64{N} * 4);
    }
    for (auto _ : state) {
        QFile in(f.plain);
        bool ok = in.open(QIODevice::ReadOnly);
        // Reads straight into the rings the file was written from, in the same channel order, so
        // their contents stay the same.
        for (int c = 0; ok && c < OSCI_CHANNEL_COUNT; ++c)
            ok = in.read(reinterpret_cast<char*>(GetOsciSampleBuffers()[c]), qint64{N} * 4) == qint64{N} * 4;
        if (!ok)
            state.SkipWithError("plain read failed");
    }
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}

} // namespace

// Wall-clock time counts the waits for the disk, which CPU time would leave out of the byte rate.
BENCHMARK(WriteRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
