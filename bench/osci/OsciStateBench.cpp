// The oscilloscope's sample buffers: the memory they take and what clearing them costs. A reset
// fills a channel's whole ring of 1,280,000 samples with the missing-sample mark; ResetAll does
// it for all 20 channels.
#include "OsciChannelSet.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void ReportMemory(benchmark::State& state)
{
    const double bytes = double(OSCI_BUFFER_COUNT) * OSCI_RING_SAMPLES * sizeof(int);
    state.counters["buffer_MiB"] = bytes / (1024.0 * 1024.0);
    state.counters["channel_set_KiB"] = sizeof(COsciChannelSet) / 1024.0;
}

// The first use: the 21 buffers allocated and the 20 channel buffers filled.
void BM_FirstUse(benchmark::State& state)
{
    for (auto _ : state) {
        COsciChannelSet* set = GetOsciChannelSet();
        benchmark::DoNotOptimize(set);
    }
    ReportMemory(state);
}
BENCHMARK(BM_FirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ResetChannel(benchmark::State& state)
{
    COsciChannelSet* set = GetOsciChannelSet();
    int i = 0;
    for (auto _ : state) {
        set->ResetChannel(i);
        benchmark::DoNotOptimize(set->aChannel[i].pSamples[OSCI_RING_SAMPLES - 1]);
        i = (i + 1) % OSCI_CHANNEL_COUNT;
    }
    state.SetBytesProcessed(state.iterations() * OSCI_RING_SAMPLES * int64_t(sizeof(int)));
    ReportMemory(state);
}
BENCHMARK(BM_ResetChannel)->Unit(benchmark::kMillisecond);

void BM_ResetAll(benchmark::State& state)
{
    COsciChannelSet* set = GetOsciChannelSet();
    for (auto _ : state) {
        set->ResetAll();
        benchmark::DoNotOptimize(set->aChannel[OSCI_CHANNEL_COUNT - 1].pSamples[0]);
    }
    state.SetBytesProcessed(state.iterations() * OSCI_CHANNEL_COUNT * OSCI_RING_SAMPLES * int64_t(sizeof(int)));
    ReportMemory(state);
}
BENCHMARK(BM_ResetAll)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
