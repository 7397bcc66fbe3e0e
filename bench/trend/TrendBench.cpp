// The trend engine's intake and ring operations:
//   - packets stored per second, for one value channel and for 20 bit channels of one register
//     (each packet fans out into all 20);
//   - the longest wait of a packet while the writer thread copies a record of 20 channels, and
//     while a reader copies whole screens and formats read-outs;
//   - the rotation of a full ring into time order and the clearing of all rings;
//   - the user interface thread's longest block at the stop of a run of 20 channels with a full
//     ring while the writer thread writes a record file of 84 MB: the end of the acquisition
//     (run state, rotation, flush of the open record) must not wait for the write (goal: back to
//     the event loop within 50 ms); the same with the replay page the view appends at a stop;
//   - the memory a channel takes, and that a long run with rotations does not grow.
// The real rate is 20 packets every 32 ms (625 per second).
#include "SoftSettings.h"
#include "Trend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

constexpr int N = OSCI_RING_SAMPLES;
constexpr int P = OSCI_PACKET_SAMPLES;

class DiscardingSink : public ITrendRecordSink {
public:
    void WriteRecord(const tagTrendRecord& record) override
    {
        ++records;
        benchmark::DoNotOptimize(record.aSamples[0].data());
    }
    std::atomic<int> records{0};
};

void Prepare(int channels, bool bits)
{
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    SetOsciAutoSave(false);
    for (int c = 0; c < channels; ++c) {
        tagOsciChannel& ch = set->aChannel[c];
        ch.bUsed = 1;
        ch.nDrive = 1;
        ch.nConnState = 0;
        ch.nRegister = bits ? 12297 : 100 + c;
        ch.nKind = bits ? 1 : 0;
        ch.nBit = c % 16;
        ch.sScale = 10;
        ++set->nChannelCount;
    }
}

tagEthernetOscilloBody Body(int channel, std::uint32_t n)
{
    tagEthernetOscilloBody b{};
    b.wChannel = static_cast<std::uint16_t>(channel);
    for (int k = 0; k < P; ++k)
        b.wSample[k] = static_cast<std::uint16_t>(n * 3 + static_cast<std::uint32_t>(k));
    return b;
}

// The wait below which 99.9 % of the packets stayed.
double Percentile999(std::vector<double> waits)
{
    if (waits.empty())
        return 0.0;
    const size_t k = waits.size() * 999 / 1000;
    std::nth_element(waits.begin(), waits.begin() + static_cast<std::ptrdiff_t>(k), waits.end());
    return waits[k];
}

long ResidentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

void BM_AddPacketOneValueChannel(benchmark::State& state)
{
    Prepare(1, false);
    CTrend trend;
    std::uint32_t n = 0;
    tagEthernetOscilloBody b = Body(0, 0);
    for (auto _ : state) {
        b.wSample[0] = static_cast<std::uint16_t>(n);
        trend.AddPacket(n++, &b);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["x_real_rate"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 625.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddPacketOneValueChannel);

void BM_AddPacketTwentyBitChannelsOfOneRegister(benchmark::State& state)
{
    Prepare(20, true);
    CTrend trend;
    std::uint32_t n = 0;
    tagEthernetOscilloBody b = Body(0, 0);
    for (auto _ : state) {
        b.wSample[0] = static_cast<std::uint16_t>(n);
        trend.AddPacket(n++, &b);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["samples_stored_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 20 * P, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddPacketTwentyBitChannelsOfOneRegister);

// Rounds of 20 packets through one rotation: the writer copies 20 channels of 16,383 packets
// while the intake goes on. Reports the longest wait of a single packet.
void BM_LongestWaitAtATwentyChannelRotation(benchmark::State& state)
{
    Prepare(20, false);
    SetOsciAutoSave(true);
    DiscardingSink sink;
    CTrend trend;
    trend.SetRecordSink(&sink);
    std::uint32_t n = 0;
    double longest = 0.0;
    double total = 0.0;
    long long packets = 0;
    std::vector<double> waits;
    for (auto _ : state) {
        // Up to the packet before the rotation, untimed; then time the rotation and the
        // 4,000 rounds after it, while the writer copies.
        state.PauseTiming();
        auto round = [&] {
            for (int c = 0; c < 20; ++c) {
                const tagEthernetOscilloBody b = Body(c, n);
                trend.AddPacket(n, &b);
            }
            ++n;
        };
        if (!trend.IsRecording())
            round();
        const std::uint32_t rotation = trend.GetRecordFirst() + static_cast<std::uint32_t>(trend.GetRecordLimit() - 1);
        while (n < rotation)
            round();
        trend.WaitForRecords();
        state.ResumeTiming();
        for (int r = 0; r < 4000; ++r, ++n)
            for (int c = 0; c < 20; ++c) {
                const tagEthernetOscilloBody b = Body(c, n);
                const auto t0 = std::chrono::steady_clock::now();
                trend.AddPacket(n, &b);
                const double us =
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                longest = std::max(longest, us);
                total += us;
                ++packets;
                waits.push_back(us);
            }
    }
    trend.WaitForRecords();
    state.counters["p999_wait_us"] = Percentile999(std::move(waits));
    state.counters["longest_wait_us"] = longest;
    state.counters["mean_us"] = packets ? total / static_cast<double>(packets) : 0.0;
    state.counters["records"] = sink.records.load();
    trend.Shutdown();
    SetOsciAutoSave(false);
}
BENCHMARK(BM_LongestWaitAtATwentyChannelRotation)->Iterations(3)->Unit(benchmark::kMillisecond);

// 20 channels stored while a reader copies the screen (20,000 samples) of every channel and
// formats the read-outs, as the view's timers do, without pause.
void BM_LongestWaitUnderReaders(benchmark::State& state)
{
    Prepare(20, false);
    CTrend trend;
    trend.SetPlotRectData({0, 20, 1000, 420});
    trend.SetPlotColumns(1001);
    trend.SetSamplesPerScreen(20000);
    trend.SetRunState(1, 0);
    std::atomic<bool> stop{false};
    std::atomic<long long> screens{0};
    std::thread reader([&] {
        std::vector<int> screen(20000);
        while (!stop.load()) {
            const int view = trend.GetViewPos();
            for (int c = 0; c < 20; ++c) {
                trend.CopySamples(c, (view + N - 19999) % N, 20000, screen.data());
                trend.SetCursorOffsets(100, 200, 1);
                benchmark::DoNotOptimize(trend.FormatCursorAValue(c));
                benchmark::DoNotOptimize(trend.FormatCursorDelta(c));
                benchmark::DoNotOptimize(trend.FormatMaxValue(c));
            }
            ++screens;
        }
    });
    std::uint32_t n = 0;
    double longest = 0.0;
    double total = 0.0;
    long long packets = 0;
    std::vector<double> waits;
    waits.reserve(static_cast<size_t>(state.max_iterations) * 20);
    for (auto _ : state) {
        for (int c = 0; c < 20; ++c) {
            const tagEthernetOscilloBody b = Body(c, n);
            const auto t0 = std::chrono::steady_clock::now();
            trend.AddPacket(n, &b);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            longest = std::max(longest, us);
            total += us;
            ++packets;
            waits.push_back(us);
        }
        ++n;
    }
    stop.store(true);
    reader.join();
    state.SetItemsProcessed(packets);
    state.counters["p999_wait_us"] = Percentile999(std::move(waits));
    state.counters["longest_wait_us"] = longest;
    state.counters["mean_us"] = packets ? total / static_cast<double>(packets) : 0.0;
    state.counters["reader_screens"] = static_cast<double>(screens.load());
}
BENCHMARK(BM_LongestWaitUnderReaders)->Iterations(50000);

void BM_Linearize(benchmark::State& state)
{
    Prepare(20, false);
    CTrend trend;
    std::uint32_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Move the newest packet, so that every rotation has work to do.
        for (int k = 0; k < 777; ++k, ++n)
            for (int c = 0; c < 20; ++c) {
                const tagEthernetOscilloBody b = Body(c, n + 20000);
                trend.AddPacket(n + 20000, &b);
            }
        state.ResumeTiming();
        trend.Linearize();
    }
    state.SetBytesProcessed(state.iterations() * 20LL * N * static_cast<long long>(sizeof(int)));
}
BENCHMARK(BM_Linearize)->Unit(benchmark::kMillisecond);

// The trend's own record-file sink, telling when it starts writing a record.
class EnteringFileSink : public CTrendRecordFileSink {
public:
    using CTrendRecordFileSink::CTrendRecordFileSink;
    void WriteRecord(const tagTrendRecord& record) override
    {
        ++entered;
        CTrendRecordFileSink::WriteRecord(record);
    }
    std::atomic<int> entered{0};
};

void BM_StopDuringALargeRecordWrite(benchmark::State& state)
{
    const bool replayPage = state.range(0) != 0;
    Prepare(20, false);
    QTemporaryDir folder;
    SetOsciSavePath(folder.path());
    SetOsciAutoSave(true);
    CTrend trend;
    EnteringFileSink sink(&trend);
    trend.SetRecordSink(&sink);
    double longest = 0.0;
    for (auto _ : state) {
        // A run whose first record (16,383 packets of 20 channels) is being written, with the
        // ring wrapped and 5,617 packets in the open record.
        trend.ClearAll();
        trend.SetRunState(1, 0);
        const int before = sink.entered.load();
        for (std::uint32_t n = 0; n < 22000; ++n)
            for (int c = 0; c < 20; ++c) {
                const tagEthernetOscilloBody b = Body(c, n);
                trend.AddPacket(n, &b);
            }
        while (sink.entered.load() == before)
            std::this_thread::yield();

        // The end of the acquisition on the user interface thread.
        const auto t0 = std::chrono::steady_clock::now();
        trend.SetRunState(0, 0);
        trend.Linearize();
        trend.FlushRecordFile();
        if (replayPage)
            trend.WriteTrendFileLater(folder.filePath(QStringLiteral("ReplayOsc.osc")), 1, 0, trend.GetViewPos(),
                                      nullptr);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        longest = std::max(longest, ms);

        trend.WaitForPageWrites();
        trend.WaitForRecords();
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
    }
    trend.SetRecordSink(trend.GetRecordFileSink());
    trend.Shutdown();
    SetOsciAutoSave(false);
    SetOsciSavePath(QString());
    state.counters["longest_ui_block_ms"] = longest;
}
BENCHMARK(BM_StopDuringALargeRecordWrite)
    ->ArgName("with_replay_page")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ClearAll(benchmark::State& state)
{
    Prepare(20, false);
    CTrend trend;
    for (auto _ : state)
        trend.ClearAll();
    state.SetBytesProcessed(state.iterations() * 20LL * N * static_cast<long long>(sizeof(int)));
}
BENCHMARK(BM_ClearAll)->Unit(benchmark::kMillisecond);

// The memory of one channel, and the resident size over a long run: 200,000 rounds of 20
// channels (over 100 minutes of stream at the real rate) with records rotating, after a first
// such run has touched everything once.
void BM_MemoryPerChannelAndLongRun(benchmark::State& state)
{
    Prepare(20, false);
    SetOsciAutoSave(true);
    DiscardingSink sink;
    CTrend trend;
    trend.SetRecordSink(&sink);
    std::uint32_t n = 0;
    auto run = [&](int rounds) {
        for (int r = 0; r < rounds; ++r, ++n)
            for (int c = 0; c < 20; ++c) {
                const tagEthernetOscilloBody b = Body(c, n);
                trend.AddPacket(n, &b);
            }
        trend.WaitForRecords();
    };
    run(40000);
    long before = 0;
    long after = 0;
    for (auto _ : state) {
        before = ResidentKiB();
        run(200000);
        after = ResidentKiB();
    }
    trend.Shutdown();
    SetOsciAutoSave(false);
    const double samples = static_cast<double>(N) * sizeof(int);
    const double stamps = static_cast<double>(TREND_RING_PACKETS) * sizeof(std::int64_t);
    const double envelopes = static_cast<double>(TREND_FINE_BLOCKS + TREND_COARSE_BLOCKS) * sizeof(tagTrendMinMax);
    state.counters["channel_samples_KiB"] = samples / 1024.0;
    state.counters["channel_trend_extra_KiB"] = (stamps + envelopes) / 1024.0;
    state.counters["rss_growth_KiB"] = static_cast<double>(after - before);
    state.counters["records"] = sink.records.load();
}
BENCHMARK(BM_MemoryPerChannelAndLongRun)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
