// The box zoom and the value tooltip over a full ring of 20 value channels:
//   - a box over the whole screen of a full ring (1,280,000 samples per channel) whose band holds
//     samples only in the middle: the search skips the envelope blocks that miss the band;
//   - the worst case, samples alternating above and below a band that none of them meets: every
//     block touches the band and every sample is looked at (the zoom then changes nothing);
//   - FormatValueAtPoint for each of the 20 channels, as the view asks on every mouse move.
#include "SoftSettings.h"
#include "Trend.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int N = OSCI_RING_SAMPLES;
constexpr int kChannels = 20;

// 20 value channels with range 0 .. 1000, a full stopped ring whose newest sample is at N - 1,
// the whole ring on the screen of a 1,000 x 400 plot. sample(c, i) fills the buffers.
template <class F>
void Prepare(CTrend& trend, F sample)
{
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    set->zoomUndo.Clear();
    SetOsciAutoSave(false);
    trend.ClearAll();
    for (int c = 0; c < kChannels; ++c) {
        tagOsciChannel& ch = set->aChannel[c];
        ch.bUsed = 1;
        ch.bShown = 1;
        ch.nDrive = 1;
        ch.nConnState = 0;
        ch.nKind = 0;
        ch.sScale = 10;
        ch.nRangeMax = 1000;
        ch.nRangeMin = 0;
        ++set->nChannelCount;
    }
    // The intake fills the ring and sets the fill count; the samples are then set directly.
    for (std::uint32_t n = 0; n < static_cast<std::uint32_t>(TREND_RING_PACKETS); ++n) {
        tagEthernetOscilloBody b{};
        b.wChannel = 0;
        trend.AddPacket(n, &b);
    }
    {
        auto guard = trend.LockForRewrite();
        for (int c = 0; c < kChannels; ++c)
            for (int i = 0; i < N; ++i)
                GetOsciSampleBuffers()[c][i] = sample(c, i);
    }
    trend.RebuildEnvelopes();
    trend.SetRunState(0, 0);
    trend.SetSamplePeriod(32);
    trend.SetViewPos(N - 1);
    trend.SetSamplesPerScreen(N);
    trend.SetTimePerScreen(640.0f);
    trend.SetPlotRect(0, 0, 1000, 400, 0, 0, 1100, 440);
}

void BM_ZoomFullRingBandInTheMiddle(benchmark::State& state)
{
    CTrend trend;
    // 100 everywhere, 500 in 2,000 samples around the middle: both searches of every channel
    // pass half the ring before they find the band.
    Prepare(trend, [](int c, int i) { return (i > N / 2 - 1000 - c && i < N / 2 + 1000 + c) ? 500 : 100; });
    int zooms = 0;
    for (auto _ : state) {
        const int zoomed = trend.ZoomToSelection(0, 100, 1000, 300); // band 250 .. 750
        zooms += zoomed;
        trend.UndoZoom();
        trend.SetViewPos(N - 1);
        trend.SetSamplesPerScreen(N);
    }
    state.counters["samples_per_channel"] = N;
    state.counters["zoomed"] = benchmark::Counter(zooms, benchmark::Counter::kAvgIterations);
    trend.Shutdown();
}
BENCHMARK(BM_ZoomFullRingBandInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_ZoomFullRingNoSampleInBandWorstCase(benchmark::State& state)
{
    CTrend trend;
    // 100 and 900 alternating: every block's minimum and maximum straddle the band 250 .. 750.
    Prepare(trend, [](int, int i) { return i % 2 ? 900 : 100; });
    for (auto _ : state) {
        const int zoomed = trend.ZoomToSelection(0, 100, 1000, 300);
        benchmark::DoNotOptimize(zoomed);
    }
    state.counters["samples_scanned"] =
        benchmark::Counter(static_cast<double>(N) * 2 * kChannels, benchmark::Counter::kIsIterationInvariantRate);
    trend.Shutdown();
}
BENCHMARK(BM_ZoomFullRingNoSampleInBandWorstCase)->Unit(benchmark::kMillisecond);

void BM_FormatValueAtPointTwentyChannels(benchmark::State& state)
{
    CTrend trend;
    Prepare(trend, [](int c, int) { return 100 + 40 * c; });
    int x = 0;
    for (auto _ : state) {
        // One mouse move: every channel asked at the same point, on the curve of channel 7.
        x = (x + 7) % 1000;
        for (int c = 0; c < kChannels; ++c)
            benchmark::DoNotOptimize(trend.FormatValueAtPoint(c, x, 400 - 152));
    }
    trend.Shutdown();
}
BENCHMARK(BM_FormatValueAtPointTwentyChannels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
