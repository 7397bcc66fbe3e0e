// The column modes take a column's minimum and maximum from the envelopes instead of scanning
// every sample. This test holds the pictures to a plain scan: random rings (gaps of whole packets
// and of single samples, the seam of a full ring, rotated and cleared rings, signed and unsigned
// samples, channels cleared for a new signal and shifted in time), random screens (every mode and
// screen case, plots up to 3,000 pixels wide, inverted channels, zoom entries as bounds, wide and
// dashed pens), each drawn once through the trend and once through a reader that scans a copy of
// the same samples; the two images must agree in every pixel.
#include "TrendDrawTestSupport.h"
#include "TrendTestSupport.h"

#include <QImage>
#include <QPainter>

#include <random>
#include <set>
#include <utility>

using namespace trendtest;

namespace {

constexpr int kChannels = 6;

class TrendEnvelopeDiff : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsciState();
        trend.ClearAll();
    }
    void TearDown() override { ResetOsciState(); }

    // Channel c with a random walk of samples, signed for odd channels.
    void Prepare(int c)
    {
        tagOsciChannel& ch = UseChannel(c, 1, 100 + c, c % 2 ? -1 : 1);
        ch.crColor = set_colour(c);
        walk[c] = c % 2 ? 0 : 30000;
    }
    static COLORREF set_colour(int c) { return GetOsciChannelSet()->crDefault[c]; }

    void FeedPacket(int c, std::uint32_t n)
    {
        tagEthernetOscilloBody b{};
        b.wChannel = static_cast<std::uint16_t>(c);
        for (int k = 0; k < P; ++k) {
            // Mostly small steps, now and then a jump.
            const int step =
                rng() % 50 == 0 ? static_cast<int>(rng() % 20001) - 10000 : static_cast<int>(rng() % 41) - 20;
            walk[c] = std::clamp(walk[c] + step, c % 2 ? -32768 : 0, c % 2 ? 32767 : 65535);
            b.wSample[k] = static_cast<std::uint16_t>(walk[c]);
        }
        trend.AddPacket(n, &b);
    }

    // Packets first..last of every channel; some never arrive (gaps of 64 samples).
    void Feed(std::uint32_t first, std::uint32_t last)
    {
        for (std::uint32_t n = first; n <= last; ++n)
            for (int c = 0; c < kChannels; ++c)
                if (rng() % 40 != 0)
                    FeedPacket(c, n);
    }

    // Single samples turned into gaps and values rewritten, as a file reader does, with the
    // envelopes built again.
    void Rewrite()
    {
        {
            auto guard = trend.LockForRewrite();
            for (int c = 0; c < kChannels; ++c) {
                int* buf = GetOsciSampleBuffers()[c];
                for (int k = 0; k < 3000; ++k) {
                    const int i = static_cast<int>(rng() % N);
                    buf[i] = rng() % 3 == 0 ? static_cast<int>(rng() % 65536) - (c % 2 ? 32768 : 0) : OSCI_NO_SAMPLE;
                }
            }
        }
        trend.RebuildEnvelopes();
    }

    // The screen drawn through the trend (envelopes) and through a scan of copies of the rings.
    void Compare(int frameNo, const std::vector<std::vector<int>>& rings)
    {
        const int width = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                              ? 3000
                              : std::uniform_int_distribution<int>(40, 3000)(rng);
        const int height = std::uniform_int_distribution<int>(40, 800)(rng);
        trend.SetPlotRect(8, 8, 8 + width, 8 + height, 0, 0, width + 16, height + 16);
        const int fill = trend.GetFillCount();
        // Samples per screen over every mode, in turn: fewer than pixels, less than a packet per
        // pixel, more, and 600 s across.
        const int kind = frameNo % 4;
        const int samples = kind == 0   ? std::max(1, static_cast<int>(rng() % static_cast<unsigned>(width)))
                            : kind == 1 ? width + static_cast<int>(rng() % static_cast<unsigned>(63 * width))
                            : kind == 2 ? 64 * width + static_cast<int>(rng() % 200000u)
                                        : 1200000;
        trend.SetSamplesPerScreen(samples);
        // A view anywhere in the data, or, every other round, close enough to index 0 that the
        // screen reaches over it.
        const bool overZero = (frameNo / 4) % 2 == 1;
        const unsigned span = static_cast<unsigned>(overZero ? std::min(samples, fill) : fill);
        const int view = static_cast<int>(rng() % span);
        trend.SetViewPos(view);
        COsciChannelSet* set = GetOsciChannelSet();
        for (int c = 0; c < kChannels; ++c) {
            tagOsciChannel& ch = set->aChannel[c];
            const int links[] = {1, 1, 0, 4};
            ch.nCommType = links[rng() % 4];
            ch.bInvert = rng() % 3 == 0;
            ch.bShown = rng() % 6 != 0;
            ch.nLineWidth = 1 + static_cast<int>(rng() % 3);
            ch.nLineStyle = static_cast<int>(rng() % 3);
            const int lo = static_cast<int>(rng() % 70000) - 40000;
            ch.nRangeMin = lo;
            ch.nRangeMax = lo + static_cast<int>(rng() % 70000);
            trend.SetZoomEntry(c, lo + 20000, lo);
        }
        trend.SetZoomUndo(rng() % 3 == 0);

        QImage viaTrend(width + 16, height + 16, QImage::Format_RGB32);
        viaTrend.fill(Qt::black);
        QImage viaScan = viaTrend;
        {
            QPainter dc(&viaTrend);
            trend.DrawCurves(&dc);
        }
        const tagTrendCurveFrame frame = TrendCurveFrame(trend);
        std::vector<tagTrendCurve> curves;
        bool columns = false;
        for (const tagTrendCurveChannel& c : frame.channels) {
            drawtest::ScanReader scan(rings[static_cast<size_t>(c.nIndex)]);
            curves.push_back(TrendChannelCurve(frame, c, scan));
            columns = columns || curves.back().mode == TrendCurveMode::Columns;
            cases.insert({static_cast<int>(curves.back().mode), static_cast<int>(curves.back().screen)});
            drawn += curves.back().lines.size() + curves.back().points.size();
        }
        {
            QPainter dc(&viaScan);
            PaintTrendCurves(&dc, frame, curves);
        }
        if (columns)
            ++columnFrames;
        ASSERT_TRUE(viaTrend == viaScan) << "frame " << frameNo << ": W " << width << " H " << height << " V " << view
                                         << " S " << samples << " fill " << fill;
    }

    std::vector<std::vector<int>> Rings() const
    {
        std::vector<std::vector<int>> rings;
        for (int c = 0; c < kChannels; ++c)
            rings.push_back(Samples(trend, c, 0, N));
        return rings;
    }

    ManualClock clock;
    CTrend trend{&clock};
    std::mt19937 rng{20240611};
    int walk[kChannels] = {};
    size_t drawn = 0;
    int columnFrames = 0;
    std::set<std::pair<int, int>> cases; // (mode, screen) drawn
};

// Every mode of the curves drawn on a straight screen and on the given other kind of screen.
void ExpectEveryMode(const std::set<std::pair<int, int>>& cases, TrendScreen screen)
{
    for (TrendCurveMode mode : {TrendCurveMode::Samples, TrendCurveMode::Columns, TrendCurveMode::Interpolated,
                                TrendCurveMode::PacketSegments})
        for (TrendScreen s : {TrendScreen::Straight, screen})
            EXPECT_TRUE(cases.count({static_cast<int>(mode), static_cast<int>(s)}))
                << "mode " << static_cast<int>(mode) << " screen " << static_cast<int>(s) << " never drawn";
}

} // namespace

TEST_F(TrendEnvelopeDiff, ARingThatWrappedWasRotatedAndRewritten)
{
    for (int c = 0; c < kChannels; ++c)
        Prepare(c);
    // More than a lap, so the ring is full and its seam lies inside the data.
    Feed(0, 23000);
    ASSERT_EQ(trend.GetFillCount(), N);
    std::vector<std::vector<int>> rings = Rings();
    for (int f = 0; f < 32; ++f)
        Compare(f, rings);
    // Rotated into time order, then more packets on top, single samples rewritten, one channel
    // cleared by the trend and one by the channel set for a new signal, both partly refilled,
    // and two channels shifted in time against the others.
    trend.Linearize();
    Feed(23001, 23900);
    Rewrite();
    trend.ClearChannelData(3);
    GetOsciChannelSet()->ResetChannel(4);
    Prepare(4);
    for (std::uint32_t n = 24000; n < 24100; ++n) {
        FeedPacket(3, n);
        FeedPacket(4, n);
    }
    trend.RotateChannel(5, 1, 3000);
    trend.RotateChannel(2, 0, 777);
    rings = Rings();
    for (int f = 32; f < 64; ++f)
        Compare(f, rings);
    EXPECT_GT(drawn, 10000u);
    EXPECT_GT(columnFrames, 15);
    ExpectEveryMode(cases, TrendScreen::Wrapped);
}

TEST_F(TrendEnvelopeDiff, ARingNotYetFull)
{
    for (int c = 0; c < kChannels; ++c)
        Prepare(c);
    Feed(0, 7000);
    Rewrite();
    ASSERT_LT(trend.GetFillCount(), N);
    const std::vector<std::vector<int>> rings = Rings();
    for (int f = 0; f < 32; ++f)
        Compare(f, rings);
    EXPECT_GT(drawn, 5000u);
    ExpectEveryMode(cases, TrendScreen::Partial);
}
