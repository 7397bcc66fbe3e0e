// The oscilloscope window, shown on the offscreen platform with twenty channels:
//   - the paint of a full frame of the plot (page, axes, grid, curves, cursors) with 10 s and
//     600 s across the plot, the rings full;
//   - printing that page to a PDF file;
//   - the latency from a datagram handed to the stream callback to the paint that shows it, with
//     the view's own timers running;
//   - the process's processor time over a minute of acquiring: twenty channels streamed at the
//     drives' pace (a datagram of 20 records every 32 ms) with the window shown and its timers
//     running, reported as a share of one core.
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 20;
constexpr int P = OSCI_PACKET_SAMPLES;

void Prepare()
{
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    for (int c = 0; c < kChannels; ++c) {
        tagOsciChannel& ch = set->aChannel[c];
        ch.bUsed = 1;
        ch.bShown = 1;
        ch.nDrive = 1;
        ch.nConnState = 0;
        ch.nCommType = 1;
        ch.nRegister = 100 + c;
        ch.sScale = 10;
        ch.nRangeMax = 4000;
        ch.nRangeMin = 0;
        ch.nLineWidth = 1;
        ch.szName = QStringLiteral("drive\\signal %1").arg(c);
    }
    set->nChannelCount = kChannels;
}

// A record of channel c for packet n: a sine-like wave of its own phase.
void FillRecord(tagEthernetOscilloBody& r, int c, std::uint32_t n)
{
    r.wChannel = static_cast<std::uint16_t>(c + 1);
    for (int j = 0; j < P; ++j) {
        const double t = (static_cast<double>(n) * P + j) / 2000.0 + c;
        r.wSample[j] = static_cast<std::uint16_t>(2000 + 1800 * std::sin(t));
    }
}

// The window: the plot view above the list bar, shown at a working size, twenty channels.
struct Window {
    Window()
    {
        Prepare();
        view = new CFormviewOsciView;
        bar = new CFormviewOsciListBar(view);
        Prepare(); // the bar starts from an empty set
        view->Trend().SetChannelCount(kChannels);
        view->resize(1200, 600);
        view->show();
        QApplication::processEvents();
    }
    ~Window()
    {
        view->m_bRunning = 0;
        delete bar;
        delete view;
    }
    // Packets 0 .. count - 1 of every channel through the stream callback.
    void Fill(int count)
    {
        view->m_bRunning = 1;
        view->Trend().SetRunState(1, 0);
        std::vector<tagEthernetOscilloBody> records(kChannels);
        for (int n = 0; n < count; ++n) {
            for (int c = 0; c < kChannels; ++c)
                FillRecord(records[static_cast<size_t>(c)], c, static_cast<std::uint32_t>(n));
            CFormviewOsciView::OsciStreamCallback(nullptr, 0, kChannels, 0, static_cast<std::uint32_t>(n),
                                                  records.data());
        }
        view->m_bRunning = 0;
        view->Trend().SetRunState(0, 0);
    }
    void SetSecondsAcross(float seconds)
    {
        view->Trend().SetTimePerScreen(seconds);
        view->Trend().SetSamplesPerScreen(static_cast<int>(1000.0 * seconds * 64.0) / OSCI_PACKET_PERIOD);
    }
    CFormviewOsciView* view = nullptr;
    CFormviewOsciListBar* bar = nullptr;
};

void BM_PaintFullFrame(benchmark::State& state)
{
    Window w;
    w.Fill(TREND_RING_PACKETS);
    w.SetSecondsAcross(static_cast<float>(state.range(0)));
    for (auto _ : state) {
        w.view->RedrawPlot();
        w.view->repaint();
    }
    state.counters["paints"] = w.view->FullPaints();
}
BENCHMARK(BM_PaintFullFrame)->Arg(10)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_PrintPageToPdf(benchmark::State& state)
{
    Window w;
    w.Fill(TREND_RING_PACKETS);
    w.SetSecondsAcross(10.0f);
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        w.view->PreparePrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
        w.view->PrintPage(printer);
    }
    state.SetLabel(QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).exists() ? "printed" : "not printed");
}
BENCHMARK(BM_PrintPageToPdf)->Unit(benchmark::kMillisecond);

// From the datagram to the end of the paint that shows it, with the view's timers at work.
void BM_DatagramToPaint(benchmark::State& state)
{
    Window w;
    w.view->OnInitialUpdate();
    w.view->m_bRunning = 1;
    w.view->Trend().SetRunState(1, 0);
    std::vector<tagEthernetOscilloBody> records(kChannels);
    std::uint32_t n = 0;
    double total = 0.0;
    double longest = 0.0;
    for (auto _ : state) {
        for (int c = 0; c < kChannels; ++c)
            FillRecord(records[static_cast<size_t>(c)], c, n);
        const int paints = w.view->FullPaints();
        QElapsedTimer clock;
        clock.start();
        CFormviewOsciView::OsciStreamCallback(nullptr, 0, kChannels, 0, n++, records.data());
        while (w.view->FullPaints() == paints)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        total += ms;
        longest = std::max(longest, ms);
    }
    state.counters["mean_ms"] = total / static_cast<double>(state.iterations());
    state.counters["longest_ms"] = longest;
    w.view->m_bRunning = 0;
}
BENCHMARK(BM_DatagramToPaint)->Iterations(25)->Unit(benchmark::kMillisecond);

double CpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// A minute of acquiring with the window shown; the share of one core the whole process used.
void BM_CpuWhileAcquiring(benchmark::State& state)
{
    const auto length = std::chrono::seconds(state.range(0));
    Window w;
    w.view->OnInitialUpdate();
    w.view->m_bRunning = 1;
    w.view->Trend().SetRunState(1, 0);
    double share = 0.0;
    long long sent = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        const double cpu0 = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        std::thread drive([&] {
            std::vector<tagEthernetOscilloBody> records(kChannels);
            auto next = start;
            for (std::uint32_t n = 0; std::chrono::steady_clock::now() - start < length; ++n) {
                for (int c = 0; c < kChannels; ++c)
                    FillRecord(records[static_cast<size_t>(c)], c, n);
                CFormviewOsciView::OsciStreamCallback(nullptr, 0, kChannels, 0, n, records.data());
                ++sent;
                next += std::chrono::milliseconds(OSCI_PACKET_PERIOD);
                std::this_thread::sleep_until(next);
            }
            done = true;
        });
        while (!done.load())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drive.join();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (CpuSeconds() - cpu0) / wall;
    }
    state.counters["cpu_share"] = share;
    state.counters["datagrams"] = static_cast<double>(sent);
    state.counters["paints"] = w.view->FullPaints();
    w.view->m_bRunning = 0;
}
BENCHMARK(BM_CpuWhileAcquiring)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
