// The zoom, its undo and the tooltip on the user interface thread while a producer thread stores
// packets of a live acquisition: the zoom reads the samples and sets the view under the trend
// lock, pauses the live view in the same hold, and the paused view no longer moves.
#include "TrendTestSupport.h"

#include "KXMessageBox.h"

#include <atomic>
#include <thread>

using namespace trendtest;

namespace {

class CountingObserver : public ITrendObserver {
public:
    void OnTrendPaused() override { ++paused; }
    int paused = 0;
};

TEST(TrendZoomThreads, ZoomUndoAndTooltipWhilePacketsArrive)
{
    ResetOsciState();
    CScriptedMessageBox box;
    CMessageBoxScope scope(&box);
    CountingObserver observer;
    CTrend trend;
    trend.ClearAll();
    trend.SetObserver(&observer);
    trend.SetPlotRect(0, 0, 640, 400, 0, 0, 700, 440);
    for (int c = 0; c < 2; ++c) {
        tagOsciChannel& ch = UseChannel(c, 1, 100 + c);
        ch.nRangeMax = 1000;
        ch.nRangeMin = 0;
    }
    trend.SetSamplePeriod(32);
    trend.SetSamplesPerScreen(6400);
    trend.SetTimePerScreen(3.2f); // what the undo gives back: 6400 samples
    trend.SetRunState(1, 0);
    // A first stretch of data, so that every box spans samples.
    for (std::uint32_t n = 0; n < 200; ++n)
        for (int c = 0; c < 2; ++c) {
            const tagEthernetOscilloBody b = FlatPacket(c, static_cast<std::uint16_t>(100 + n % 800));
            trend.AddPacket(n, &b);
        }

    constexpr std::uint32_t kPackets = 30000; // more than a ring: the ring wraps meanwhile
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (std::uint32_t n = 200; n < kPackets; ++n)
            for (int c = 0; c < 2; ++c) {
                const tagEthernetOscilloBody b = FlatPacket(c, static_cast<std::uint16_t>(100 + n % 800));
                trend.AddPacket(n, &b);
            }
        done = true;
    });

    int zooms = 0;
    int rounds = 0;
    while (!done || rounds < 50) {
        ++rounds;
        if (trend.ZoomToSelection(100, 0, 600, 400) == 1) {
            ++zooms;
            EXPECT_EQ(trend.IsPaused(), 1);
            const int pos = trend.GetViewPos();
            for (int x = 0; x <= 640; x += 160)
                for (int y = 0; y <= 400; y += 50)
                    (void)trend.FormatValueAtPoint(0, x, y);
            EXPECT_GE(trend.PixelToSample(600), 0);
            // Paused: the packets that came meanwhile left the view where the zoom put it.
            EXPECT_EQ(trend.GetViewPos(), pos);
            trend.UndoZoom();
            EXPECT_EQ(trend.GetZoomUndo(), 0);
        }
        // Resume, as the run command does.
        trend.SetRunState(1, 0);
    }
    producer.join();
    EXPECT_GT(zooms, 0);
    EXPECT_EQ(observer.paused, zooms);
    EXPECT_TRUE(box.Asked().empty());
    ResetOsciState();
}

} // namespace
