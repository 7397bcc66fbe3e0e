// The oscilloscope's channel list:
//   - the user interface thread's time of one read-out refresh (UpdateReadouts) of 20 rows, in
//     decimal and in hexadecimal;
//   - the process's CPU while 20 channels stream at the drives' pace (a datagram of 20 records
//     every 32 ms) and the user interface thread repaints the plot and refreshes the list every
//     200 ms, as the view's timer does.
// Runs on the offscreen platform (the list and the plot are widgets).
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// Times the channel list's read-outs alone, then measures the CPU load of the list and plot
// together during a live stream. Each benchmark builds a view and a list bar attached to it, and
// Prepare fills the shared channel set, sample buffers and slot table that back them. In the
// second benchmark a thread feeds the stream callback, while the main thread does all the widget
// work, as Qt requires, and paces its refreshes itself.
constexpr int kChannels = 20;
constexpr int P = OSCI_PACKET_SAMPLES;

// 20 used channels with rows in the list and a sample under the view position.
void Prepare(CFormviewOsciView& view, CFormviewOsciListBar& bar, unsigned short radix)
{
    // The rows differ so that the read-outs do too: channel 3 has register 103, scale -1, limits 3
    // and 1003 and the sample value 103. Odd channels have a negative scale, even ones a positive
    // one.
    COsciChannelSet* set = GetOsciChannelSet();
    for (int c = 0; c < kChannels; ++c) {
        tagOsciChannel& ch = set->aChannel[c];
        ch.bUsed = 1;
        ch.bShown = 1;
        ch.nDrive = 1;
        ch.nRegister = 100 + c;
        ch.sScale = static_cast<short>(c % 2 ? -1 : 1);
        ch.sRadix = radix;
        ch.szName = QStringLiteral("drive\\signal %1").arg(c);
        ch.szUnit = QStringLiteral("Hz");
        ch.nMax = 1000 + c;
        ch.nMin = c;
        GetOsciSampleBuffers()[c][100] = 100 + c;
        GetOsciChannelSlots()[c] = {MakeOsciSlotCode(1, 0, c), 0};
    }
    set->nChannelCount = kChannels;
    // The list is refreshed only after the channels and their count are in place, since its rows
    // come from them.
    bar.RefreshList();
    view.Trend().SetChannelCount(kChannels);
    // Must be the ring index the samples were written to above, 100, or the read-outs would not
    // show them.
    view.Trend().SetViewPos(100);
}

void BM_UpdateReadouts(benchmark::State& state)
{
    CFormviewOsciView view;
    CFormviewOsciListBar bar(&view);
    // The bar is never shown here, so the time holds the refresh of the values and no painting.
    bar.resize(1000, 400);
    Prepare(view, bar, static_cast<unsigned short>(state.range(0)));
    for (auto _ : state)
        bar.UpdateReadouts();
    state.SetItemsProcessed(state.iterations() * kChannels);
    state.SetLabel(state.range(0) == 16 ? "radix 16" : "radix 10");
}
BENCHMARK(BM_UpdateReadouts)->Arg(10)->Arg(16)->Unit(benchmark::kMicrosecond);

// This clock adds up the CPU time of all threads of the process, the stream thread included, while
// time spent asleep adds nothing.
double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_AcquireWithPlotAndList(benchmark::State& state)
{
    CFormviewOsciView view;
    CFormviewOsciListBar bar(&view);
    view.resize(1200, 600);
    bar.resize(1200, 300);
    // Both widgets have to be visible, because repaint does nothing on a hidden one.
    view.show();
    bar.show();
    Prepare(view, bar, 10);
    view.Trend().SetSamplesPerScreen(20000);
    view.Trend().SetRunState(1, 0);
    view.m_bRunning = 1;
    const auto seconds = std::chrono::seconds(state.range(0));
    double cpu = 0.0;
    long long refreshes = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        // Read before the thread starts and again after it is joined, so that the whole cost of
        // the stream falls between the two readings.
        const double cpu0 = ProcessCpuSeconds();
        std::thread stream([&] {
            std::vector<tagEthernetOscilloBody> records(kChannels);
            auto next = std::chrono::steady_clock::now();
            // One datagram of 20 records per packet period: about 625 datagrams, or 12500 packets,
            // in 20 s. The samples of a packet all hold the datagram number plus the channel
            // index.
            for (std::uint32_t n = 0; !stop.load(); ++n) {
                for (int c = 0; c < kChannels; ++c) {
                    records[static_cast<size_t>(c)].wChannel = static_cast<std::uint16_t>(c + 1);
                    std::fill_n(records[static_cast<size_t>(c)].wSample, P, static_cast<std::uint16_t>(n + c));
                }
                CFormviewOsciView::OsciStreamCallback(nullptr, 0, kChannels, 0, n, records.data());
                next += std::chrono::milliseconds(OSCI_PACKET_PERIOD);
                std::this_thread::sleep_until(next);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (std::chrono::steady_clock::now() - start < seconds) {
            // repaint draws at once, where update would let Qt merge requests, so each pass pays
            // for one full drawing of plot and list. 20 s at 200 ms make about 100 passes.
            view.repaint();
            bar.UpdateReadouts();
            bar.List()->viewport()->repaint();
            QCoreApplication::processEvents();
            ++refreshes;
            next += std::chrono::milliseconds(200);
            std::this_thread::sleep_until(next);
        }
        // The thread holds references to stop and reaches the view through the callback, so it
        // must end before either is destroyed.
        stop.store(true);
        stream.join();
        cpu = ProcessCpuSeconds() - cpu0;
    }
    view.m_bRunning = 0;
    // CPU seconds over the nominal duration: 3 s of CPU in a 20 s run give 15 percent. With two
    // threads at work the figure can exceed 100.
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / static_cast<double>(state.range(0));
    state.counters["ui_refreshes"] = static_cast<double>(refreshes);
    state.counters["packets_arrived"] = static_cast<double>(view.m_nBodyCount.load());
}
BENCHMARK(BM_AcquireWithPlotAndList)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built before the benchmarks run, since their widgets need an application object. Qt takes
    // its own options out of argv here, and the benchmark library then parses the rest.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
