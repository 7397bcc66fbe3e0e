// The curves read the rings while the stream stores packets: the frame is copied in one short
// hold of the trend lock and the samples in bounded holds, so a reader on the user interface
// thread and the intake on the stream thread run side by side (ThreadSanitizer checks them).
#include "TrendDrawTestSupport.h"

#include <atomic>
#include <thread>

using namespace trendtest;

TEST(TrendDrawThreads, CurvesAreBuiltWhilePacketsArrive)
{
    ResetOsciState();
    ManualClock clock;
    CTrend trend(&clock);
    for (int c = 0; c < 4; ++c) {
        tagOsciChannel& ch = UseChannel(c);
        ch.nCommType = c % 2 ? 1 : 0;
        ch.nRangeMax = 30000;
        ch.nRangeMin = 0;
    }
    trend.SetPlotRect(0, 0, 800, 400, 0, 0, 900, 450);
    // Some data before the stream thread starts, so that every frame has curves to build.
    for (std::uint32_t n = 0; n < 400; ++n)
        for (int c = 0; c < 4; ++c) {
            const tagEthernetOscilloBody b = Packet(c, n);
            trend.AddPacket(n, &b);
        }
    std::atomic<bool> stop{false};
    std::thread stream([&] {
        for (std::uint32_t n = 400; n < 22000 && !stop.load(); ++n)
            for (int c = 0; c < 4; ++c) {
                const tagEthernetOscilloBody b = Packet(c, n);
                trend.AddPacket(n, &b);
            }
    });
    const int perScreen[] = {400, 20000, 160000, 1200000};
    size_t drawn = 0;
    for (int k = 0; k < 40; ++k) {
        trend.SetSamplesPerScreen(perScreen[k % 4]);
        const tagTrendCurveFrame frame = TrendCurveFrame(trend);
        for (const tagTrendCurve& c : TrendCurves(trend, frame))
            drawn += c.lines.size() + c.points.size();
        std::vector<tagTrendAxisChannel> axes = TrendAxisChannels(trend);
        EXPECT_EQ(axes.size(), static_cast<size_t>(OSCI_CHANNEL_COUNT));
    }
    stop = true;
    stream.join();
    EXPECT_GT(drawn, 0u);
    ResetOsciState();
}
