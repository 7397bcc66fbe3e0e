// The oscilloscope page drawn from full rings: axes, grid and 20 stream channels over a plot 800
// pixels high and 1,536 or 3,000 wide, at 10 s and at 600 s across the plot (20,000 and
// 1,200,000 samples per channel and screen):
//   - BM_FullFrame: the page as the view paints it, the curves' column extremes taken from the
//     envelopes; its counters give the longest single hold of the trend lock in a frame and the
//     memory the envelopes take per channel against the samples;
//   - BM_PlainScanFrame: the same page with every column scanned sample by sample;
//   - BM_ScanOnly: only reading the samples on screen once (24 M at 600 s), the floor a plain
//     scan cannot go below.
#include "TrendDraw.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

constexpr int N = OSCI_RING_SAMPLES;
constexpr int P = OSCI_PACKET_SAMPLES;
constexpr int kChannels = 20;
constexpr int kHeight = 800;

CTrend& Trend()
{
    static CTrend* trend = [] {
        auto* t = new CTrend;
        COsciChannelSet* set = GetOsciChannelSet();
        set->ResetAll();
        for (int c = 0; c < kChannels; ++c) {
            tagOsciChannel& ch = set->aChannel[c];
            ch.bUsed = 1;
            ch.bShown = 1;
            ch.nDrive = 1;
            ch.nConnState = 0;
            ch.nRegister = 100 + c;
            ch.sScale = 1;
            ch.nOrder = c;
            ch.nCommType = 1;
            ch.nRangeMax = 40000;
            ch.nRangeMin = 0;
            ch.nLineWidth = 1;
            ++set->nChannelCount;
        }
        t->SetGridColor(0x808080);
        t->SetFrameColor(0x00FFFF);
        t->SetTextColor(0xFFFFFF);
        // A full ring of noisy signals.
        std::uint32_t seed = 1;
        for (std::uint32_t n = 0; n <= static_cast<std::uint32_t>(N / P); ++n)
            for (int c = 0; c < kChannels; ++c) {
                tagEthernetOscilloBody b{};
                b.wChannel = static_cast<std::uint16_t>(c);
                for (int k = 0; k < P; ++k) {
                    seed = seed * 1664525u + 1013904223u;
                    b.wSample[k] =
                        static_cast<std::uint16_t>(20000 + 1000 * c + static_cast<int>((seed >> 16) % 4000u));
                }
                t->AddPacket(n, &b);
            }
        t->Linearize();
        return t;
    }();
    return *trend;
}

void Layout(int width, int seconds)
{
    CTrend& t = Trend();
    t.SetPlotRect(130, 40, 130 + width, 40 + kHeight, 0, 0, width + 260, kHeight + 80);
    t.SetSamplesPerScreen(seconds * 2000);
    t.SetTimePerScreen(static_cast<float>(seconds));
    t.SetViewPos(N - 1);
}

// The trend's reader, timing every hold of the trend lock it takes.
class TimedReader : public ITrendSampleReader {
public:
    TimedReader(const CTrend& trend, int channel, double& longest)
        : m_trend(trend), m_channel(channel), m_longest(longest)
    {}
    void ReadRange(int first, int count, int* out) override
    {
        for (int done = 0; done < count;) {
            const int n = std::min(CTrendSampleReader::kRangeBatch, count - done);
            Time([&] { m_trend.CopySamples(m_channel, first + done, n, out + done); });
            done += n;
        }
    }
    void ReadAt(const int* indexes, int count, int* out) override
    {
        for (int done = 0; done < count;) {
            const int n = std::min(CTrendSampleReader::kIndexBatch, count - done);
            Time([&] { m_trend.GatherSamples(m_channel, indexes + done, n, out + done); });
            done += n;
        }
    }
    void Reduce(const tagTrendSpan* spans, int count, tagTrendMinMax* out) override
    {
        for (int done = 0; done < count;) {
            const int n = std::min(CTrendSampleReader::kSpanBatch, count - done);
            Time([&] { m_trend.ReduceSpans(m_channel, spans + done, n, out + done); });
            done += n;
        }
    }

private:
    template <typename F>
    void Time(F f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        m_longest = std::max(m_longest, us);
    }
    const CTrend& m_trend;
    int m_channel;
    double& m_longest;
};

// A column reduced by reading every sample of it straight from the buffer.
class ScanningReader : public ITrendSampleReader {
public:
    explicit ScanningReader(int channel) : m_buf(GetOsciSampleBuffers()[channel]) {}
    void ReadRange(int first, int count, int* out) override { std::copy_n(m_buf + first, count, out); }
    void ReadAt(const int* indexes, int count, int* out) override
    {
        for (int k = 0; k < count; ++k)
            out[k] = m_buf[indexes[k]];
    }
    void Reduce(const tagTrendSpan* spans, int count, tagTrendMinMax* out) override
    {
        for (int k = 0; k < count; ++k) {
            tagTrendMinMax mm{INT_MAX, INT_MIN};
            for (int i = spans[k].nOldest; i <= spans[k].nNewest; ++i) {
                const int s = m_buf[i];
                if (s == OSCI_NO_SAMPLE)
                    continue;
                mm.nMin = std::min(mm.nMin, s);
                mm.nMax = std::max(mm.nMax, s);
            }
            out[k] = mm;
        }
    }

private:
    const int* m_buf;
};

// The page's back layer as the view paints it: page colour, axes, frame, plot colour, grid.
void PaintBack(QPainter& dc, QImage& img)
{
    CTrend& t = Trend();
    const tagTrendRect p = t.GetPlotRect();
    dc.fillRect(img.rect(), QColor(32, 32, 32));
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(QColor(32, 32, 32));
    t.DrawTimeAxis(&dc, 1);
    t.DrawFrame(&dc, 1);
    t.DrawValueAxes(&dc, 1);
    dc.fillRect(QRect(p.left, p.top, p.right - p.left + 1, p.bottom - p.top + 2), Qt::black);
    dc.setBackground(Qt::black);
    t.DrawGrid(&dc);
}

void BM_FullFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    Layout(width, seconds);
    CTrend& t = Trend();
    QImage img(width + 260, kHeight + 80, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter dc(&img);
        PaintBack(dc, img);
        t.DrawCurves(&dc);
    }
    // One more frame through a reader that times each hold of the lock.
    double longest = 0.0;
    const auto t0 = std::chrono::steady_clock::now();
    const tagTrendCurveFrame frame = TrendCurveFrame(t);
    longest = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    size_t primitives = 0;
    for (const tagTrendCurveChannel& c : frame.channels) {
        TimedReader reader(t, c.nIndex, longest);
        const tagTrendCurve curve = TrendChannelCurve(frame, c, reader);
        primitives += curve.lines.size() + curve.points.size();
    }
    state.counters["longest_hold_us"] = longest;
    state.counters["primitives"] = static_cast<double>(primitives);
    state.counters["envelope_bytes_per_channel"] =
        static_cast<double>((TREND_FINE_BLOCKS + TREND_COARSE_BLOCKS) * sizeof(tagTrendMinMax));
    state.counters["sample_bytes_per_channel"] = static_cast<double>(N * sizeof(int));
}
BENCHMARK(BM_FullFrame)
    ->ArgNames({"W", "s"})
    ->Args({1536, 10})
    ->Args({1536, 600})
    ->Args({3000, 10})
    ->Args({3000, 600})
    ->Unit(benchmark::kMillisecond);

void BM_PlainScanFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int seconds = static_cast<int>(state.range(1));
    Layout(width, seconds);
    CTrend& t = Trend();
    QImage img(width + 260, kHeight + 80, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter dc(&img);
        PaintBack(dc, img);
        // The scan holds the lock for each channel's whole screen.
        const tagTrendCurveFrame frame = TrendCurveFrame(t);
        std::vector<tagTrendCurve> curves;
        for (const tagTrendCurveChannel& c : frame.channels) {
            std::lock_guard<std::recursive_mutex> guard(t.GetLock());
            ScanningReader reader(c.nIndex);
            curves.push_back(TrendChannelCurve(frame, c, reader));
        }
        PaintTrendCurves(&dc, frame, curves);
    }
}
BENCHMARK(BM_PlainScanFrame)
    ->ArgNames({"W", "s"})
    ->Args({1536, 10})
    ->Args({1536, 600})
    ->Args({3000, 10})
    ->Args({3000, 600})
    ->Unit(benchmark::kMillisecond);

void BM_ScanOnly(benchmark::State& state)
{
    const int samples = static_cast<int>(state.range(0)) * 2000;
    Trend();
    for (auto _ : state) {
        int lo = INT_MAX;
        int hi = INT_MIN;
        for (int c = 0; c < kChannels; ++c) {
            const int* buf = GetOsciSampleBuffers()[c] + (N - samples);
            for (int i = 0; i < samples; ++i) {
                lo = std::min(lo, buf[i]);
                hi = std::max(hi, buf[i]);
            }
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(samples) * kChannels);
}
BENCHMARK(BM_ScanOnly)->ArgNames({"s"})->Arg(10)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
