// The box zoom, its undo, the column-to-sample rule of the mouse and the value tooltip, on a real
// trend filled through its intake. Messages go to a scripted message-box service; texts come from
// the program's real language files.
#include "TrendTestSupport.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "ModelTexts.h"

#include <cmath>

using namespace trendtest;

namespace {

// The plot size keeps the arithmetic simple: with 640 samples per screen one column is one sample,
// and with a range of 0 .. 1000 one row is 2.5 units.
constexpr int kW = 640;
constexpr int kH = 400;

// The program's texts in English, as the language handler gives them to the model.
class LanguageTexts : public IModelTexts {
public:
    // The language list has to be read first, because LoadLanguage then picks the language by its
    // code from it.
    explicit LanguageTexts(const QString& code)
    {
        lan.InitLanguage(QStringLiteral(KIVORA_SOURCE_DIR "/data/Language/language.ini"));
        lan.LoadLanguage(QString(), QString(), code);
    }
    QString LoadIniString(const QString& key) const override { return lan.LoadIniString(key); }
    // Public because the language test asks the handler itself whether a key exists, which
    // LoadIniString alone does not tell.
    CKXLanHandle lan;
};

// Counts the calls instead of setting a flag, so that a test can tell one pause from a pause
// reported twice.
class PauseObserver : public ITrendObserver {
public:
    void OnTrendPaused() override { ++paused; }
    int paused = 0;
};

// A test claims its channels with Value, fills the ring, places the view and then zooms. Fill must
// come after Value, since it writes to used channels only, and before Set and View, since it
// overwrites the whole ring and its packets move the view.
class TrendZoom : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Channels, zoom record and sample buffers are global, so what an earlier test left there
        // has to go before this one starts.
        ResetOsciState();
        SetModelTexts(&texts);
        trend.ClearAll();
        trend.SetObserver(&observer);
        trend.SetPlotRect(0, 0, kW, kH, 0, 0, kW + 100, kH + 40);
    }
    void TearDown() override
    {
        // The model must let go of texts here, because the fixture destroys that member right
        // after TearDown.
        SetModelTexts(nullptr);
        ResetOsciState();
    }

    // Channel c: a value channel (or a bit channel) with range 0 .. upper.
    tagOsciChannel& Value(int c, int kind = 0, int upper = 1000)
    {
        // Call this once per channel and test: UseChannel raises the channel count and hands out
        // the next order number at each call.
        tagOsciChannel& ch = UseChannel(c);
        ch.nKind = kind;
        ch.nRangeMax = upper;
        ch.nRangeMin = 0;
        return ch;
    }
    // Packets 0 .. count - 1 of channel 0 through the intake (the view follows them), then every
    // used channel's samples set to value.
    void Fill(int packets, int value)
    {
        // Ten packets of 64 samples put the newest sample at index 639. The count must be at least
        // 1, as 0 would wrap to the largest packet number and Feed would run through all of them.
        Feed(trend, 0, 0, static_cast<std::uint32_t>(packets - 1));
        // This writes the slots beyond the fed packets too, but the fill count stays that of the
        // intake, so a column before the first sample still gives -1.
        SetAll(0, N - 1, value);
    }
    void SetAll(int first, int last, int value)
    {
        {
            // The samples are written past the intake, so the rewrite guard keeps others off the
            // ring. Its block ends before the envelopes are rebuilt, which would otherwise still
            // describe the old samples.
            auto guard = trend.LockForRewrite();
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
                if (GetOsciChannelSet()->aChannel[c].bUsed)
                    for (int i = first; i <= last; ++i)
                        GetOsciSampleBuffers()[c][i] = value;
        }
        trend.RebuildEnvelopes();
    }
    void Set(int c, int first, int last, int value)
    {
        {
            // Unlike SetAll this writes one channel and does not ask whether it is used.
            auto guard = trend.LockForRewrite();
            for (int i = first; i <= last; ++i)
                GetOsciSampleBuffers()[c][i] = value;
        }
        trend.RebuildEnvelopes();
    }
    // A stopped view: position, samples per screen, 32 ms per packet and the time they make.
    void View(int viewPos, int samples, int continuous = 0, int paused = 0)
    {
        trend.SetRunState(continuous, paused);
        trend.SetViewPos(viewPos);
        trend.SetSamplesPerScreen(samples);
        trend.SetSamplePeriod(32);
        // A packet of 64 samples in 32 ms makes 2,000 samples a second, so 640 samples are 0.32 s.
        trend.SetTimePerScreen(static_cast<float>(samples) * 32.0f / 64000.0f);
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // trend goes before the observer it points to, and the scope before the message box it
    // installed.
    LanguageTexts texts{QStringLiteral("EN")};
    CScriptedMessageBox box;
    CMessageBoxScope boxScope{&box};
    PauseObserver observer;
    CTrend trend;
};

TEST_F(TrendZoom, TheColumnRuleOfTheExample)
{
    // The right border shows the view position and each column to the left lies one sample
    // earlier: x 320 is 639 - (640 - 320) = 319.
    Value(0);
    Fill(10, 500);
    View(639, 640);
    EXPECT_EQ(trend.PixelToSample(320), 319);
    EXPECT_EQ(trend.PixelToSample(480), 479);
    EXPECT_EQ(trend.PixelToSample(640), 639);
    EXPECT_EQ(trend.PixelToSample(0), -1); // before the first sample of a ring not full
    // A view position of 0 yields no sample even at the right border.
    trend.SetViewPos(0);
    EXPECT_EQ(trend.PixelToSample(640), -1);
}

// Boxes over a ring of 640 samples (view position 639, 640 samples per screen, plot 640 x 400):
// channel 0 has the range 0 .. 1000, so the box's rows y map to values (400 - y) * 1000 / 400.
struct BoxCase {
    const char* name;
    int kind0;        // channel 0's kind
    int upper0;       // channel 0's upper bound
    int background;   // every sample
    int a, b, value;  // channel 0's samples a .. b set to value (a < 0: none)
    int use1, a1, b1; // channel 1 used, in band only at a1 .. b1
    // In plot pixels, y counting downwards, so top gives the upper bound and bottom the lower one.
    int left, top, right, bottom;
    int result;
    int messages;
    int viewPos, samples; // afterwards (unchanged when not zoomed)
    // Both stay 0 when nothing was zoomed, as no entry is saved then.
    int upper, lower;     // channel 0's zoom entry afterwards
};

// In the first case x 320 and 480 are samples 319 and 479, and the new width is their difference,
// 160; y 100 and 300 give 750 and 250. With two value channels in band at 340 .. 360 and 400 ..
// 430, the range runs from the earliest to the latest, 430 - 340 = 90. The last box is first cut
// to x 640 and y 0, hence the upper bound 1000.
const BoxCase kBoxes[] = {
    {"AllSamplesInBand", 0, 1000, 500, -1, -1, 0, 0, 0, 0, 320, 100, 480, 300, 1, 0, 479, 160, 750, 250},
    {"BandNarrowsToTheSamplesInside",
     0,
     1000,
     100,
     350,
     420,
     500,
     0,
     0,
     0,
     320,
     100,
     480,
     300,
     1,
     0,
     420,
     70,
     750,
     250},
    {"TwoValueChannelsTakeTheWidestReach",
     0,
     1000,
     100,
     340,
     360,
     500,
     1,
     400,
     430,
     320,
     100,
     480,
     300,
     1,
     0,
     430,
     90,
     750,
     250},
    {"NoSampleInBandChangesNothing", 0, 1000, 100, -1, -1, 0, 0, 0, 0, 320, 100, 480, 300, 0, 0, 639, 640, 0, 0},
    {"UnderThreeSamplesTellsTheUser", 0, 1000, 500, -1, -1, 0, 0, 0, 0, 320, 100, 322, 300, 0, 1, 639, 640, 0, 0},
    {"ThreeSamplesZoom", 0, 1000, 500, -1, -1, 0, 0, 0, 0, 320, 100, 323, 300, 1, 0, 322, 3, 750, 250},
    {"OnlyBitChannelsKeepTheTimeRangeAndTheRange",
     1,
     1,
     1,
     -1,
     -1,
     0,
     0,
     0,
     0,
     320,
     100,
     480,
     300,
     1,
     0,
     479,
     160,
     1,
     0},
    {"AGapIsNeverInsideABand",
     0,
     70000,
     OSCI_NO_SAMPLE,
     400,
     450,
     500,
     0,
     0,
     0,
     320,
     0,
     480,
     400,
     1,
     0,
     450,
     50,
     70000,
     0},
    {"ABoxCutToThePlot", 0, 1000, 500, -1, -1, 0, 0, 0, 0, 320, -50, 900, 300, 1, 0, 639, 320, 1000, 250},
};

class TrendZoomBoxes : public TrendZoom, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(TrendZoomBoxes, ZoomTo)
{
    const BoxCase& k = GetParam();
    // Channels are claimed before Fill so that the background reaches channel 1 as well; the 500
    // set later lies inside the box's band of 250 .. 750.
    Value(0, k.kind0, k.upper0);
    if (k.use1)
        Value(1);
    Fill(10, k.background);
    if (k.a >= 0)
        Set(0, k.a, k.b, k.value);
    if (k.use1)
        Set(1, k.a1, k.b1, 500);
    View(639, 640);

    EXPECT_EQ(trend.ZoomToSelection(k.left, k.top, k.right, k.bottom), k.result);
    // An ASSERT, because the next lines index the first message.
    ASSERT_EQ(static_cast<int>(box.Asked().size()), k.messages);
    if (k.messages) {
        EXPECT_EQ(box.Asked()[0].text, texts.LoadIniString(QStringLiteral("IDS_CTrend_str10")));
        // The comparison above would also hold if both lookups came back empty.
        EXPECT_FALSE(box.Asked()[0].text.isEmpty());
    }
    EXPECT_EQ(trend.GetViewPos(), k.viewPos);
    EXPECT_EQ(trend.GetSamplesPerScreen(), k.samples);
    const tagOsciZoomUndo& record = GetOsciChannelSet()->zoomUndo;
    // The result, 1 or 0, is also the expected value of the undo flag, the marker and the saved
    // flag of channel 0.
    EXPECT_EQ(trend.GetZoomUndo(), k.result);
    EXPECT_EQ(record.nMarker, k.result);
    EXPECT_EQ(record.aEntry[0].nUpper, k.upper);
    EXPECT_EQ(record.aEntry[0].nLower, k.lower);
    EXPECT_EQ(record.aEntry[0].bSaved, k.result);
    if (k.result) {
        // State 0 means that a view is stored for the undo, 1 that none is. The stored position
        // and time are those before the zoom.
        EXPECT_EQ(record.nState, 0);
        EXPECT_EQ(record.nViewPos, 639);
        EXPECT_FLOAT_EQ(record.fTimePerScreen, 640 * 32.0f / 64000.0f);
        EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), static_cast<float>(k.samples * 32) / 64000.0f);
    } else {
        EXPECT_EQ(record.nState, 1);
        EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 640 * 32.0f / 64000.0f);
    }
    // A stopped view is not paused by a zoom.
    EXPECT_EQ(observer.paused, 0);
    EXPECT_EQ(trend.IsPaused(), 0);
}

// The case names become test names, so they must be unique and hold letters and digits only.
INSTANTIATE_TEST_SUITE_P(Boxes, TrendZoomBoxes, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(TrendZoom, ThreeThousandTwoHundredSamplesAtThirtyTwoMillisecondsAreOnePointSixSeconds)
{
    Value(0);
    Fill(100, 500);
    // Ten samples per column: x 320 is 6399 - 3200 = 3199, which leaves 3,200 samples, and 3200 *
    // 32 / 64000 is 1.6 s.
    View(6399, 6400);
    ASSERT_EQ(trend.ZoomToSelection(320, 0, 640, 400), 1);
    EXPECT_EQ(trend.GetSamplesPerScreen(), 3200);
    EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 1.6f);
}

TEST_F(TrendZoom, NestedZoomsNarrowTheBandAndOneUndoRestoresTheStateBeforeTheFirst)
{
    Value(0);
    Value(1, 1, 1); // a bit channel keeps its range
    Fill(10, 800);
    View(639, 640);
    trend.SetTimePerScreen(0.32f);

    ASSERT_EQ(trend.ZoomToSelection(0, 0, 640, 200), 1); // band 500 .. 1000
    // A reference into the global channel set, so the checks below see what the second zoom and
    // the undo do to the record.
    const tagOsciZoomUndo& record = GetOsciChannelSet()->zoomUndo;
    EXPECT_EQ(record.aEntry[0].nUpper, 1000);
    EXPECT_EQ(record.aEntry[0].nLower, 500);
    EXPECT_EQ(trend.GetViewPos(), 639);
    // x 0 lies before the first sample, so the range starts at index 0 and 639 - 0 samples remain.
    EXPECT_EQ(trend.GetSamplesPerScreen(), 639);

    // Rows now map to the zoomed range 500 .. 1000, so y 200, half the height, is 750 and no
    // longer 500.
    ASSERT_EQ(trend.ZoomToSelection(320, 0, 640, 200), 1); // inside: 750 .. 1000
    EXPECT_EQ(record.aEntry[0].nUpper, 1000);
    EXPECT_EQ(record.aEntry[0].nLower, 750);
    EXPECT_EQ(record.aEntry[1].nUpper, 1);
    EXPECT_EQ(record.aEntry[1].nLower, 0);
    EXPECT_EQ(record.nEntryCount, 2);
    EXPECT_EQ(record.nViewPos, 639); // still the state before the first zoom
    EXPECT_FLOAT_EQ(record.fTimePerScreen, 0.32f);
    int upper = 0;
    int lower = 0;
    ASSERT_TRUE(trend.GetDisplayBounds(0, &upper, &lower));
    EXPECT_EQ(upper, 1000);
    EXPECT_EQ(lower, 750);

    // One call leaves both levels: the width is that of 0.32 s again, not the 639 samples of the
    // first zoom, and the bounds fall back to the channel's own range.
    trend.UndoZoom();
    EXPECT_EQ(trend.GetViewPos(), 639);
    EXPECT_EQ(trend.GetSamplesPerScreen(), 640); // 1000 x 0.32 s x 64 / 32 ms
    EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 0.32f);
    EXPECT_EQ(trend.GetZoomUndo(), 0);
    EXPECT_EQ(record.nState, 1);
    EXPECT_EQ(record.nMarker, 0);
    EXPECT_EQ(record.nEntryCount, 0);
    EXPECT_EQ(record.aEntry[0].bSaved, 0);
    ASSERT_TRUE(trend.GetDisplayBounds(0, &upper, &lower));
    EXPECT_EQ(upper, 1000);
    EXPECT_EQ(lower, 0);
}

TEST_F(TrendZoom, AnUndoWithoutAZoomChangesNothing)
{
    Value(0);
    Fill(10, 500);
    View(639, 640);
    trend.UndoZoom();
    EXPECT_EQ(trend.GetViewPos(), 639);
    EXPECT_EQ(trend.GetSamplesPerScreen(), 640);
    EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 640 * 32.0f / 64000.0f);
}

TEST_F(TrendZoom, SaveAndClearChannelRangeCountTheEntries)
{
    trend.SaveChannelRange(3, 70, 10);
    trend.SaveChannelRange(5, 80, 20);
    const tagOsciZoomUndo& record = GetOsciChannelSet()->zoomUndo;
    EXPECT_EQ(record.nEntryCount, 2);
    EXPECT_EQ(record.aEntry[3].nUpper, 70);
    EXPECT_EQ(record.aEntry[3].nLower, 10);
    trend.ClearSavedRange(3);
    // Clearing an entry that is already clear must not lower the count a second time.
    trend.ClearSavedRange(3);
    EXPECT_EQ(record.nEntryCount, 1);
    EXPECT_EQ(record.aEntry[3].bSaved, 0);
    // Indices on either side of the channel range are ignored and not counted.
    trend.SaveChannelRange(-1, 1, 0);
    trend.SaveChannelRange(OSCI_CHANNEL_COUNT, 1, 0);
    EXPECT_EQ(record.nEntryCount, 1);
}

// A full ring that the acquisition still fills: 20,010 packets leave the newest sample at 639.
class TrendZoomFullRing : public TrendZoom {
protected:
    void SetUp() override
    {
        TrendZoom::SetUp();
        Value(0);
        // The ring has to be running while it is filled, so that the view follows the newest
        // sample past the end. 20,010 * 64 samples are 640 more than the ring holds, hence index
        // 639.
        trend.SetRunState(1, 0);
        Fill(TREND_RING_PACKETS + 10, 500);
        ASSERT_EQ(trend.GetFillCount(), N);
        ASSERT_EQ(trend.GetViewPos(), 639);
    }
};

TEST_F(TrendZoomFullRing, ABoxOverTheRingsEndCountsTheSamplesOnBothSides)
{
    View(639, 1280, 1, 0);
    // Two samples per column reach back 1,280 from 639, which is 641 before the ring's end.
    ASSERT_EQ(trend.PixelToSample(0), N - 641);
    ASSERT_EQ(trend.ZoomToSelection(0, 0, 640, 400), 1);
    EXPECT_EQ(trend.GetViewPos(), 639);
    // A range over the end counts both its end samples: 641 up to N - 1 and 640 from index 0,
    // together 1,281. A range on one side is the plain difference of its ends.
    EXPECT_EQ(trend.GetSamplesPerScreen(), 639 + N + 1 - (N - 641));
}

TEST_F(TrendZoomFullRing, TheBandSearchRunsOnOverTheRingsEnd)
{
    // SetUp left 500 everywhere, which is inside the band, so the background has to be lowered
    // before the in-band samples are set.
    SetAll(0, N - 1, 100);
    Set(0, N - 100, N - 1, 500);
    Set(0, 0, 100, 500);
    View(639, 1280, 1, 0);
    ASSERT_EQ(trend.ZoomToSelection(0, 100, 640, 300), 1);
    EXPECT_EQ(trend.GetViewPos(), 100);
    // 100 samples before the end and 101 from index 0 on make 201.
    EXPECT_EQ(trend.GetSamplesPerScreen(), 100 + N + 1 - (N - 100));
}

TEST_F(TrendZoomFullRing, ANarrowedRangeOnOneSideIsAStraightRange)
{
    SetAll(0, N - 1, 100);
    Set(0, 200, 300, 500);
    View(639, 1280, 1, 0);
    ASSERT_EQ(trend.ZoomToSelection(0, 100, 640, 300), 1);
    EXPECT_EQ(trend.GetViewPos(), 300);
    // The box runs over the ring's end but the samples in band do not, so the width is 300 - 200
    // without the ring length added.
    EXPECT_EQ(trend.GetSamplesPerScreen(), 100);
}

TEST_F(TrendZoomFullRing, UnderThreeSamplesOverTheRingsEndTellsTheUser)
{
    // View position 1, one sample per column: x 638 is index N - 1, x 639 index 0.
    View(1, 640, 1, 1);
    ASSERT_EQ(trend.PixelToSample(638), N - 1);
    ASSERT_EQ(trend.PixelToSample(639), 0);
    // 0 + N + 1 - (N - 1) is 2, one short of the minimum of three.
    EXPECT_EQ(trend.ZoomToSelection(638, 0, 639, 400), 0);
    EXPECT_EQ(box.Asked().size(), 1u);
    EXPECT_EQ(trend.GetViewPos(), 1);
    EXPECT_EQ(trend.GetSamplesPerScreen(), 640);
    EXPECT_EQ(trend.ZoomToSelection(638, 0, 640, 400), 1); // N - 1, 0, 1: three samples
    EXPECT_EQ(trend.GetSamplesPerScreen(), 3);
    EXPECT_EQ(box.Asked().size(), 1u);
}

TEST_F(TrendZoomFullRing, ABoxReachingBeforeTheOldestSampleStartsRightAfterTheViewPosition)
{
    View(639, N + 1000, 1, 1);
    ASSERT_EQ(trend.PixelToSample(0), -1);
    ASSERT_EQ(trend.ZoomToSelection(0, 0, 640, 400), 1);
    EXPECT_EQ(trend.GetViewPos(), 639);
    // In a full running ring the slot after the view position holds the oldest sample, so the
    // range from 640 round to 639 is the whole ring, N samples.
    EXPECT_EQ(trend.GetSamplesPerScreen(), 639 + N + 1 - 640);
}

TEST_F(TrendZoomFullRing, AStoppedFullRingStartsAtIndexZero)
{
    // The same box as over the running ring, but a stopped view does not run back over the ring's
    // end: 639 samples instead of 1,281.
    View(639, 1280, 0, 0);
    ASSERT_EQ(trend.ZoomToSelection(0, 0, 640, 400), 1);
    EXPECT_EQ(trend.GetViewPos(), 639);
    EXPECT_EQ(trend.GetSamplesPerScreen(), 639);
}

TEST_F(TrendZoomFullRing, AZoomOnALiveViewPausesItSoThatTheNextPacketKeepsTheZoom)
{
    View(639, 640, 1, 0);
    ASSERT_EQ(trend.ZoomToSelection(320, 0, 640, 400), 1);
    EXPECT_EQ(observer.paused, 1);
    EXPECT_EQ(trend.IsPaused(), 1);
    EXPECT_EQ(trend.IsContinuous(), 1);
    // The numbers go on from the last packet of SetUp. Three more packets would take a running
    // view to 639 + 192 = 831.
    Feed(trend, 0, TREND_RING_PACKETS + 10, TREND_RING_PACKETS + 12);
    EXPECT_EQ(trend.GetViewPos(), 639);
    EXPECT_EQ(trend.GetSamplesPerScreen(), 320);
    // Already paused: nothing to tell.
    ASSERT_EQ(trend.ZoomToSelection(320, 0, 640, 400), 1);
    EXPECT_EQ(observer.paused, 1);
}

TEST_F(TrendZoomFullRing, AFailedZoomOnALiveViewLeavesItRunning)
{
    View(639, 640, 1, 0);
    // One sample is too few to zoom, and a refused zoom must not stop the view on its way out.
    EXPECT_EQ(trend.ZoomToSelection(320, 0, 321, 400), 0);
    EXPECT_EQ(observer.paused, 0);
    EXPECT_EQ(trend.IsPaused(), 0);
}

// The tooltip over channel 0 (range 0 .. 1000, samples 500): the curve stands 200 pixels above
// the plot's bottom, at y 200.
struct TipCase {
    const char* name;
    int x, y;
    bool shown;
    int sample;
    // 500 of 2000 is a quarter of the 400 rows, 100 pixels above the bottom.
    bool zoomed; // zoom entry 0 .. 2000: the curve at y 300
    bool value;  // "500" expected, else empty
};

// The curve is hit from two pixels above it down to its own row, not below: y 198 .. 200 here. x
// 640 still belongs to the plot, while x 0 lies before the first sample.
const TipCase kTips[] = {
    {"OnTheCurve", 320, 200, true, 500, false, true},
    {"TwoPixelsAbove", 320, 198, true, 500, false, true},
    {"ThreePixelsAbove", 320, 197, true, 500, false, false},
    {"OnePixelBelow", 320, 201, true, 500, false, false},
    {"RightOfThePlot", 641, 200, true, 500, false, false},
    {"OnTheRightBorder", 640, 200, true, 500, false, true},
    {"AboveThePlot", 320, -1, true, 500, false, false},
    {"HiddenChannel", 320, 200, false, 500, false, false},
    {"AGap", 320, 200, true, OSCI_NO_SAMPLE, false, false},
    {"ZoomedRangeMovesTheCurve", 320, 300, true, 500, true, true},
    {"ZoomedRangeOldPlace", 320, 200, true, 500, true, false},
    {"LeftOfTheData", 0, 200, true, 500, false, false},
};

class TrendZoomTips : public TrendZoom, public ::testing::WithParamInterface<TipCase> {};

TEST_P(TrendZoomTips, ValueAtPoint)
{
    const TipCase& k = GetParam();
    // UseChannel shows the channel, so hiding it has to come afterwards.
    Value(0).bShown = k.shown ? 1 : 0;
    Fill(10, k.sample);
    View(639, 640);
    if (k.zoomed) {
        // A real zoom leaves a saved range and the undo flag behind; both are set by hand here.
        trend.SaveChannelRange(0, 2000, 0);
        trend.SetZoomUndo(1);
    }
    EXPECT_EQ(trend.FormatValueAtPoint(0, k.x, k.y), k.value ? QStringLiteral("500") : QString());
}

INSTANTIATE_TEST_SUITE_P(Tips, TrendZoomTips, ::testing::ValuesIn(kTips),
                         [](const ::testing::TestParamInfo<TipCase>& info) { return std::string(info.param.name); });

TEST_F(TrendZoom, TheTooltipFormatsAsTheCursorReadoutAndRefusesABadRange)
{
    Value(0).sScale = 10;
    Fill(10, 505);
    View(639, 640);
    trend.SetCursorOffsets(0, 0, 1);
    // 505 of 1000 is 202 of the 400 rows, so the curve stands at y 198. With scale 10 the raw 505
    // reads 50.5.
    EXPECT_EQ(trend.FormatValueAtPoint(0, 640, 198), trend.FormatCursorBValue(0));
    EXPECT_EQ(trend.FormatValueAtPoint(0, 640, 198), QStringLiteral("50.5"));
    // Upper and lower bound are now both 0, a range without height in which no row can be
    // computed; the answer is an empty text.
    GetOsciChannelSet()->aChannel[0].nRangeMax = 0;
    EXPECT_EQ(trend.FormatValueAtPoint(0, 640, 400), QString());
    EXPECT_EQ(trend.FormatValueAtPoint(-1, 640, 198), QString());
    EXPECT_EQ(trend.FormatValueAtPoint(OSCI_CHANNEL_COUNT, 640, 198), QString());
}

// Every key this work brings has a text in both languages.
TEST(TrendLanguage, EveryNewKeyHasATextInBothLanguages)
{
    const char* const keys[] = {"IDS_CTrend_str10",
                                "IDS_CFormviewOsciListBar_str1",
                                "IDS_CFormviewOsciListBar_str12",
                                "IDS_CFormViewMould_str16",
                                "IDS_CFormViewMould_str17",
                                "IDS_CFormViewMould_str18",
                                "IDS_CFormViewMould_str19",
                                "IDS_CFormViewMould_str20",
                                "IDS_CFormviewModifyPara_str5",
                                "IDS_CFormviewModifyPara_str4",
                                "IDS_CFormViewMould_str2"};
    for (const char* code : {"EN", "CN"}) {
        LanguageTexts texts{QString::fromLatin1(code)};
        // Without a loaded language each key would be reported as lacking, so the test stops here
        // and names the code instead.
        ASSERT_NE(texts.lan.CurrentLanguage(), nullptr) << code;
        for (const char* key : keys)
            EXPECT_TRUE(texts.lan.HasString(QString::fromLatin1(key))) << code << " " << key;
    }
}

} // namespace
