// The page's data without painting: the plot geometry and the cursors on a resize, the time
// text, the display bounds and the zoom record helpers, and the two readers of the curves (the
// span reduction through the envelopes against a scan of the same samples, also after a rotation
// of a channel and a clear by the channel set).
#include "TrendDrawTestSupport.h"
#include "TrendTestSupport.h"

#include <random>

using namespace trendtest;

namespace {

class TrendPlotData : public ::testing::Test {
protected:
    void SetUp() override { ResetOsciState(); }
    void TearDown() override { ResetOsciState(); }
    ManualClock clock;
    CTrend trend{&clock};
};

void ExpectRect(const tagTrendRect& r, int l, int t, int rr, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

} // namespace

// --- geometry ---

TEST_F(TrendPlotData, TheFirstLayoutPutsTheCursorsOnTheEdgesAndDerivesTheStrips)
{
    EXPECT_EQ(trend.GetPlotColumns(), 0);
    EXPECT_EQ(trend.GetCursorAOffset(), -1);
    trend.SetPlotRect(100, 50, 500, 450, 0, 0, 640, 500);
    EXPECT_EQ(trend.GetCursorAOffset(), 0);
    EXPECT_EQ(trend.GetCursorBOffset(), 0);
    EXPECT_EQ(trend.GetPlotColumns(), 401);
    ExpectRect(trend.GetPlotRect(), 100, 50, 500, 450);
    ExpectRect(trend.GetOuterRect(), 0, 0, 640, 500);
    ExpectRect(trend.GetLeftAxisRect(), 0, 40, 97, 460);
    ExpectRect(trend.GetRightAxisRect(), 503, 40, 640, 460);
}

TEST_F(TrendPlotData, AResizeKeepsTheCursorsAtTheirFractionsOfTheWidth)
{
    trend.SetPlotRect(0, 0, 400, 300, 0, 0, 500, 400);
    trend.SetCursorOffsets(100, 40, 1); // fractions 0.25 and 0.1
    EXPECT_FLOAT_EQ(trend.GetCursorAFraction(), 0.25f);
    trend.SetPlotRect(0, 0, 800, 300, 0, 0, 900, 400);
    EXPECT_EQ(trend.GetCursorAOffset(), 200);
    EXPECT_EQ(trend.GetCursorBOffset(), 80);
    EXPECT_EQ(trend.GetPlotColumns(), 801);
    // The fractions stay as they were placed by the user.
    EXPECT_FLOAT_EQ(trend.GetCursorAFraction(), 0.25f);
}

TEST_F(TrendPlotData, APlotOfZeroWidthResetsTheCursorsAndTheNextLayoutStartsAgain)
{
    trend.SetPlotRect(0, 0, 400, 300, 0, 0, 500, 400);
    trend.SetCursorOffsets(100, 100, 1);
    trend.SetPlotRect(50, 0, 50, 300, 0, 0, 500, 400);
    EXPECT_EQ(trend.GetPlotColumns(), 0);
    EXPECT_EQ(trend.GetCursorAOffset(), 0);
    EXPECT_EQ(trend.GetCursorBOffset(), 0);
    trend.SetPlotRect(0, 0, 400, 300, 0, 0, 500, 400);
    EXPECT_EQ(trend.GetCursorAOffset(), 0);
    EXPECT_EQ(trend.GetCursorBOffset(), 0);
    EXPECT_EQ(trend.GetPlotColumns(), 401);
    // A plot turned inside out counts as no width.
    trend.SetPlotRect(400, 0, 300, 300, 0, 0, 500, 400);
    EXPECT_EQ(trend.GetPlotColumns(), 0);
}

TEST_F(TrendPlotData, CoincidingCursorsStillCoincideAfterAResize)
{
    trend.SetPlotRect(0, 0, 400, 300, 0, 0, 500, 400);
    trend.SetCursorOffsets(100, 300, 1);
    ASSERT_TRUE(trend.CursorsCoincide());
    trend.SetPlotRect(0, 0, 800, 300, 0, 0, 900, 400);
    ASSERT_EQ(trend.GetCursorAOffset() + trend.GetCursorBOffset(), 800);
    EXPECT_TRUE(trend.CursorsCoincide());
    trend.SetCursorOffsets(100, 300, 1);
    trend.SetPlotRect(0, 0, 400, 300, 0, 0, 500, 400);
    EXPECT_FALSE(trend.CursorsCoincide());
}

// --- time text ---

TEST(TrendFormatTime, MinutesSecondsAndMilliseconds)
{
    const struct {
        float seconds;
        const char* text;
    } table[] = {
        {75.25f, "01:15:250"}, {3725.0f, "62:05:000"}, {10.0f, "00:10:000"},  {1.6f, "00:01:600"},
        {0.001f, "00:00:001"}, {0.0f, "00:00:000"},    {600.0f, "10:00:000"},
    };
    for (const auto& row : table)
        EXPECT_EQ(CTrend::FormatTime(row.seconds), QString::fromLatin1(row.text)) << row.seconds;
    // Undefined and huge times give a text all the same.
    EXPECT_EQ(CTrend::FormatTime(std::numeric_limits<float>::quiet_NaN()), QStringLiteral("00:00:000"));
    EXPECT_EQ(CTrend::FormatTime(1e30f), QStringLiteral("00:00:000"));
}

// --- display bounds and the zoom record ---

TEST_F(TrendPlotData, DisplayBoundsAreTheZoomEntryWhileAZoomIsInForce)
{
    tagOsciChannel& ch = UseChannel(3);
    ch.nRangeMax = 1000;
    ch.nRangeMin = -1000;
    int u = 0;
    int l = 0;
    ASSERT_TRUE(trend.GetDisplayBounds(3, &u, &l));
    EXPECT_EQ(u, 1000);
    EXPECT_EQ(l, -1000);
    trend.SetZoomEntry(3, 200, 100);
    ASSERT_TRUE(trend.GetDisplayBounds(3, &u, &l));
    EXPECT_EQ(u, 1000) << "the entry counts only while a zoom is in force";
    trend.SetZoomUndo(1);
    ASSERT_TRUE(trend.GetDisplayBounds(3, &u, &l));
    EXPECT_EQ(u, 200);
    EXPECT_EQ(l, 100);
    EXPECT_FALSE(trend.GetDisplayBounds(20, &u, &l));
    EXPECT_FALSE(trend.GetDisplayBounds(-1, &u, &l));
}

TEST_F(TrendPlotData, ZoomRecordHelpersKeepTheEntriesAndTheirCount)
{
    tagOsciZoomUndo& z = GetOsciChannelSet()->zoomUndo;
    z.nViewPos = 77;
    z.fTimePerScreen = 3.0f;
    z.nState = 0;
    z.nMarker = 1;
    trend.SetZoomEntry(0, 10, 5);
    trend.SetZoomEntry(7, 30, -30);
    EXPECT_EQ(z.nEntryCount, 2);
    EXPECT_EQ(z.aEntry[7].nUpper, 30);
    EXPECT_EQ(z.aEntry[7].nLower, -30);
    EXPECT_EQ(z.aEntry[7].bSaved, 1);
    trend.ClearZoomEntry(7);
    EXPECT_EQ(z.nEntryCount, 1);
    EXPECT_EQ(z.aEntry[7].bSaved, 0);
    EXPECT_EQ(z.aEntry[7].nUpper, 0);
    trend.ClearZoomEntry(7); // not saved: the count stays
    EXPECT_EQ(z.nEntryCount, 1);
    trend.ClearZoomRecord();
    EXPECT_EQ(z.nViewPos, 0);
    EXPECT_EQ(z.fTimePerScreen, 0.0f);
    EXPECT_EQ(z.nEntryCount, 0);
    EXPECT_EQ(z.nState, 1);
    EXPECT_EQ(z.nMarker, 0);
    for (const auto& e : z.aEntry)
        EXPECT_EQ(e.bSaved + e.nUpper + e.nLower, 0);
}

// --- the readers ---

TEST_F(TrendPlotData, SpansReducedThroughTheEnvelopesEqualAScanOfTheSamples)
{
    UseChannel(0);
    // Packets with gaps between them (never received) and one rewritten by a file reader with
    // single missing samples.
    std::mt19937 rng(7);
    for (std::uint32_t n = 0; n < 3000; ++n) {
        if (rng() % 7 == 0)
            continue;
        const tagEthernetOscilloBody b = Packet(0, n);
        trend.AddPacket(n, &b);
    }
    {
        auto guard = trend.LockForRewrite();
        int* buf = GetOsciSampleBuffers()[0];
        for (int i = 0; i < 3000 * P; i += 1 + static_cast<int>(rng() % 97))
            buf[i] = OSCI_NO_SAMPLE;
    }
    trend.RebuildEnvelopes();
    drawtest::ScanReader scan(Samples(trend, 0, 0, N));
    std::vector<tagTrendSpan> spans;
    for (int k = 0; k < 4000; ++k) {
        const int a = static_cast<int>(rng() % (3000 * P + 500));
        const int len = static_cast<int>(rng() % (k % 3 == 0 ? 5000 : 300));
        spans.push_back({a, std::min(a + len, N - 1)});
    }
    spans.push_back({0, N - 1});
    spans.push_back({255, 256});
    spans.push_back({16, 31});
    spans.push_back({10, 9}); // empty
    std::vector<tagTrendMinMax> got(spans.size());
    ASSERT_EQ(trend.ReduceSpans(0, spans.data(), static_cast<int>(spans.size()), got.data()),
              static_cast<int>(spans.size()));
    for (size_t k = 0; k < spans.size(); ++k) {
        const tagTrendMinMax want = scan.ScanSpan(spans[k]);
        ASSERT_EQ(got[k].IsEmpty(), want.IsEmpty()) << spans[k].nOldest << ".." << spans[k].nNewest;
        if (!want.IsEmpty()) {
            EXPECT_EQ(got[k].nMin, want.nMin) << spans[k].nOldest << ".." << spans[k].nNewest;
            EXPECT_EQ(got[k].nMax, want.nMax) << spans[k].nOldest << ".." << spans[k].nNewest;
        }
    }
    EXPECT_EQ(trend.ReduceSpans(20, spans.data(), 1, got.data()), 0);
}

TEST_F(TrendPlotData, GatheredSamplesAreThoseAtTheIndexesAndNothingOutsideTheRing)
{
    UseChannel(2);
    Feed(trend, 2, 0, 3);
    const int idx[] = {0, 63, 64, 255, 256, -1, N, N - 1};
    int out[8] = {};
    ASSERT_EQ(trend.GatherSamples(2, idx, 8, out), 8);
    EXPECT_EQ(out[0], SampleOf(0, 2, 0));
    EXPECT_EQ(out[1], SampleOf(0, 2, 63));
    EXPECT_EQ(out[2], SampleOf(1, 2, 0));
    EXPECT_EQ(out[3], SampleOf(3, 2, 63));
    EXPECT_EQ(out[4], OSCI_NO_SAMPLE);
    EXPECT_EQ(out[5], OSCI_NO_SAMPLE);
    EXPECT_EQ(out[6], OSCI_NO_SAMPLE);
    EXPECT_EQ(out[7], OSCI_NO_SAMPLE);
}

TEST_F(TrendPlotData, TheEnvelopesFollowAClearByTheChannelSetAndARotation)
{
    UseChannel(1);
    Feed(trend, 1, 0, 99); // indexes 0 .. 6399
    const auto expectScan = [&](const char* what) {
        drawtest::ScanReader scan(Samples(trend, 1, 0, N));
        const tagTrendSpan spans[] = {{0, N - 1}, {0, 6399}, {3, 300}, {6300, 7000}, {N - 500, N - 1}, {17, 17}};
        tagTrendMinMax got[6];
        ASSERT_EQ(trend.ReduceSpans(1, spans, 6, got), 6);
        for (int k = 0; k < 6; ++k) {
            const tagTrendMinMax want = scan.ScanSpan(spans[k]);
            ASSERT_EQ(got[k].IsEmpty(), want.IsEmpty()) << what << " span " << k;
            if (!want.IsEmpty()) {
                EXPECT_EQ(got[k].nMin, want.nMin) << what << " span " << k;
                EXPECT_EQ(got[k].nMax, want.nMax) << what << " span " << k;
            }
        }
    };
    expectScan("fed");

    // Rotated left by 100 samples: sample 100 comes to index 0, the first 100 go to the end.
    const std::vector<int> before = Samples(trend, 1, 0, N);
    trend.RotateChannel(1, 1, 100);
    std::vector<int> after = Samples(trend, 1, 0, N);
    EXPECT_EQ(after[0], before[100]);
    EXPECT_EQ(after[N - 100], before[0]);
    EXPECT_EQ(after[N - 1], before[99]);
    expectScan("rotated left");
    // And back to the right, where everything was.
    trend.RotateChannel(1, 0, 100);
    EXPECT_EQ(Samples(trend, 1, 0, N), before);
    expectScan("rotated back");
    // Counts outside 1 .. N - 1 and other channels change nothing.
    trend.RotateChannel(1, 1, 0);
    trend.RotateChannel(1, 1, N);
    trend.RotateChannel(20, 1, 5);
    EXPECT_EQ(Samples(trend, 1, 0, N), before);

    // The channel set clears the buffer for a new signal behind the trend's back: the column
    // extremes no longer show the old samples, also where new packets came in meanwhile.
    GetOsciChannelSet()->ResetChannel(1);
    UseChannel(1);
    Feed(trend, 1, 100, 101);
    expectScan("cleared and refilled");
    tagTrendMinMax fine[4];
    ASSERT_EQ(trend.CopyEnvelope(1, 0, 0, 4, fine), 4);
    EXPECT_TRUE(fine[0].IsEmpty());
}
