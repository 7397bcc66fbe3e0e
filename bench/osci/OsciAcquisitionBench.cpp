// The oscilloscope's acquisition:
//   - twenty channels stream through the stream callback at the drives' pace (a datagram of 20
//     records every 32 ms) for 30 s while a reader takes the trend lock for a frame-sized scan
//     every 200 ms: every packet must arrive, and the longest callback (its wait for the lock
//     included) is reported;
//   - the user interface thread's time for a polled call that follows a 10 s gap: 313 packets of
//     interpolated samples for each of 20 channels.
// Runs on the offscreen platform (the plot view is a widget).
#include "FormviewOsciView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Feeds packets into an oscilloscope view by two routes and times each. Both benchmarks fill the
// shared channel set through Prepare, then build a view of their own and put its trend in the run
// state. The streaming one passes records to the static stream callback while a second thread
// competes for the trend lock; the polled one interpolates packets and hands them straight to the
// trend. Records number their channels from 1 on the callback route and from 0 on the direct one.
constexpr int kChannels = 20;
constexpr int P = OSCI_PACKET_SAMPLES;

// The set comes from GetOsciChannelSet and is shared by both benchmarks, so it is reset before the
// 20 channels are written. Channel 3, for example, gets register 103 of drive 1.
void Prepare()
{
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    for (int c = 0; c < kChannels; ++c) {
        tagOsciChannel& ch = set->aChannel[c];
        ch.bUsed = 1;
        ch.nDrive = 1;
        ch.nConnState = 0;
        ch.nRegister = 100 + c;
        ch.sScale = 10;
    }
    set->nChannelCount = kChannels;
}

void BM_StreamUnderFrameScans(benchmark::State& state)
{
    Prepare();
    const auto seconds = std::chrono::seconds(state.range(0));
    CFormviewOsciView view;
    view.Trend().SetSamplesPerScreen(20000);
    view.Trend().SetRunState(1, 0);
    view.m_bRunning = 1;
    long long sent = 0;
    double longest = 0.0;
    long long scans = 0;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread reader([&] {
            std::vector<int> screen(20000);
            auto next = std::chrono::steady_clock::now();
            while (!stop.load()) {
                {
                    // Held over all 20 copies, 400000 samples in total, so a callback that arrives
                    // during a scan has to wait for the whole of it.
                    std::lock_guard<std::recursive_mutex> guard(view.Trend().GetLock());
                    const int end = view.Trend().GetViewPos();
                    // The window ends at the view position, that sample included. Adding the ring
                    // size first keeps the start from going negative: at position 100 it starts at
                    // OSCI_RING_SAMPLES - 19899, which gives 19899 samples up to the ring's end
                    // and 101 from its beginning.
                    for (int c = 0; c < kChannels; ++c)
                        view.Trend().CopySamples(c, (end + OSCI_RING_SAMPLES - 19999) % OSCI_RING_SAMPLES, 20000,
                                                 screen.data());
                }
                ++scans;
                next += std::chrono::milliseconds(200);
                std::this_thread::sleep_until(next);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        std::vector<tagEthernetOscilloBody> records(kChannels);
        // At 32 ms a turn, 30 s make about 938 datagrams, or 18760 packets. The due times are
        // absolute, so a late turn is followed by shorter sleeps and the average pace holds.
        for (std::uint32_t n = 0; std::chrono::steady_clock::now() - start < seconds; ++n) {
            for (int c = 0; c < kChannels; ++c) {
                records[static_cast<size_t>(c)].wChannel = static_cast<std::uint16_t>(c + 1);
                std::fill_n(records[static_cast<size_t>(c)].wSample, P, static_cast<std::uint16_t>(n + c));
            }
            // The clock starts after the records are filled, so only the callback itself counts
            // towards the longest time.
            const auto t0 = std::chrono::steady_clock::now();
            CFormviewOsciView::OsciStreamCallback(nullptr, 0, kChannels, 0, n, records.data());
            longest = std::max(
                longest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            sent += kChannels;
            next += std::chrono::milliseconds(32);
            std::this_thread::sleep_until(next);
        }
        // The reader uses stop, view and scans by reference, so it must be joined before they are
        // read or go out of scope. It may be asleep, which can add up to 200 ms to the iteration.
        stop.store(true);
        reader.join();
    }
    state.counters["packets_sent"] = static_cast<double>(sent);
    state.counters["packets_arrived"] = static_cast<double>(view.m_nBodyCount.load());
    state.counters["longest_callback_us"] = longest;
    state.counters["frame_scans"] = static_cast<double>(scans);
    // The callback runs synchronously on this thread, so the count is final here; it has to grow
    // by one per record, 20 per datagram.
    if (view.m_nBodyCount.load() != sent)
        state.SkipWithError("packets were lost");
}
BENCHMARK(BM_StreamUnderFrameScans)->Arg(30)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PolledCallAfterTenSecondGap(benchmark::State& state)
{
    Prepare();
    CFormviewOsciView view;
    view.Trend().SetRunState(1, 0);
    // With a packet every 32 ms this is 10000 / 32 + 1 = 312 + 1 = 313.
    const int packets = 10000 / OSCI_PACKET_PERIOD + 1;
    std::uint32_t base = 0;
    for (auto _ : state) {
        tagEthernetOscilloBody record{};
        for (int l = 0; l < packets; ++l) {
            for (int c = 0; c < kChannels; ++c) {
                record.wChannel = static_cast<std::uint16_t>(c);
                // The single record is refilled for each channel of each packet. The sixth
                // argument is true for even channels and false for odd ones, so both cases are
                // timed.
                InterpolatePolledPacket(100, 60000, l, 0, packets, c % 2 == 0, false, record.wSample);
                view.Trend().AddPacket(base + static_cast<std::uint32_t>(l), &record);
            }
        }
        // Packet numbers run on between iterations, 0 to 312 and then 313 to 625, so no iteration
        // sends numbers the trend has just had.
        base += static_cast<std::uint32_t>(packets);
    }
    state.SetItemsProcessed(state.iterations() * packets * kChannels);
}
BENCHMARK(BM_PolledCallAfterTenSecondGap)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when the application object is built, so the variable must be set
    // before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
