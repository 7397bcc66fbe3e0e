// After the ring has wrapped, a position whose packet the ring does not hold reads as a gap for
// every reader, live and after the rotation at the stop: a lost packet of one drive, and the
// newest positions of a drive that stopped streaming, which still held the packets of the lap
// before (640 s older). Readers: the samples and envelopes the curves take, the cursor read-outs,
// the zoom with its value tooltip, and the CSV export.
#include "TrendTestSupport.h"

#include <QFile>

#include <TempDir.h>

#include <string>

using namespace trendtest;

namespace {

constexpr std::uint32_t kNewest = 21000;
constexpr std::uint32_t kLost = 20500;   // never sent by drive 1
constexpr std::uint32_t kSilent = 20600; // drive 2's last packet
constexpr int kWidth = 600;              // plot columns, 64 samples each
constexpr int kBottom = 420;
constexpr int kHeight = 400;
constexpr int kRange = 4000;

// A drive's packet value: the lap before the newest one is told apart from it.
int ValueOf(int c, std::uint32_t n) { return (c == 0 ? 1000 : 1500) + (n >= TREND_RING_PACKETS ? 2000 : 0); }

// The pixel row of a value on the plot.
int RowOf(int value) { return kBottom - value * kHeight / kRange; }

} // namespace

class TrendGaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsciState();
        for (int c = 0; c < 2; ++c) {
            tagOsciChannel& ch = UseChannel(c, c + 1, 100 + c);
            ch.nRangeMax = kRange;
            ch.nRangeMin = 0;
        }
        trend.SetPlotRectData({0, kBottom - kHeight, kWidth, kBottom});
        trend.SetPlotColumns(kWidth + 1);
        trend.SetSamplesPerScreen(kWidth * P);
        trend.SetRunState(1, 0);
        for (std::uint32_t n = 0; n <= kNewest; ++n)
            for (int c = 0; c < 2; ++c) {
                if ((c == 0 && n == kLost) || (c == 1 && n > kSilent))
                    continue;
                const tagEthernetOscilloBody b = FlatPacket(c, static_cast<std::uint16_t>(ValueOf(c, n)));
                trend.AddPacket(n, &b);
            }
    }
    void TearDown() override { ResetOsciState(); }

    // The first ring index of packet n when the view stands at the newest packet.
    int IndexOf(std::uint32_t n) const { return trend.GetViewPos() - static_cast<int>(kNewest - n) * P - (P - 1); }
    // The values of channel c's CSV line (the export holds channel 0, then channel 1).
    std::vector<std::string> CsvValues(int c, int first, int last)
    {
        const QString path = QString::fromStdString((dir / "gaps.csv").string());
        EXPECT_EQ(trend.WriteCsvFile(path, 1, first, last, 0), 0);
        const std::string text = ReadFile(dir / "gaps.csv");
        QFile::remove(path);
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        EXPECT_EQ(lines.size(), 4u);
        std::vector<std::string> values;
        const std::string& line = lines.at(static_cast<size_t>(2 * c + 1));
        for (size_t at = 0;;) {
            const size_t comma = line.find(',', at);
            values.push_back(line.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
        return values;
    }
    // Every reader finds drive 1's lost packet and drive 2's positions after its last packet
    // empty, and the packets next to them whole.
    void ExpectGapsForEveryReader()
    {
        const int lost = IndexOf(kLost);
        const int silent = IndexOf(kSilent + 1);
        const int silentCount = static_cast<int>(kNewest - kSilent) * P;
        const std::string v0 = std::to_string(ValueOf(0, kNewest));
        const std::string v1 = std::to_string(ValueOf(1, kNewest));

        // The samples and the envelopes of the curves.
        EXPECT_EQ(Samples(trend, 0, lost, P), Gap());
        EXPECT_EQ(Samples(trend, 0, lost - P, P), std::vector<int>(P, ValueOf(0, kLost - 1)));
        EXPECT_EQ(Samples(trend, 1, silent, silentCount), std::vector<int>(silentCount, OSCI_NO_SAMPLE));
        EXPECT_EQ(Samples(trend, 1, silent - P, P), std::vector<int>(P, ValueOf(1, kSilent)));
        const int indexes[] = {lost, lost + P - 1, lost + P};
        int gathered[3] = {};
        ASSERT_EQ(trend.GatherSamples(0, indexes, 3, gathered), 3);
        EXPECT_EQ(gathered[0], OSCI_NO_SAMPLE);
        EXPECT_EQ(gathered[1], OSCI_NO_SAMPLE);
        EXPECT_EQ(gathered[2], ValueOf(0, kLost + 1));
        const tagTrendSpan spans[] = {{lost, lost + P - 1}, {lost - P, lost + 2 * P - 1}};
        tagTrendMinMax reduced[2];
        ASSERT_EQ(trend.ReduceSpans(0, spans, 2, reduced), 2);
        EXPECT_TRUE(reduced[0].IsEmpty());
        EXPECT_EQ(reduced[1].nMin, ValueOf(0, kNewest));
        EXPECT_EQ(reduced[1].nMax, ValueOf(0, kNewest));
        const tagTrendSpan tail{silent, silent + silentCount - 1};
        ASSERT_EQ(trend.ReduceSpans(1, &tail, 1, reduced), 1);
        EXPECT_TRUE(reduced[0].IsEmpty());
        tagTrendMinMax fine[P / TREND_FINE_BLOCK];
        ASSERT_EQ(trend.CopyEnvelope(0, 0, lost / TREND_FINE_BLOCK, P / TREND_FINE_BLOCK, fine), P / TREND_FINE_BLOCK);
        for (const tagTrendMinMax& block : fine)
            EXPECT_TRUE(block.IsEmpty());

        // The read-outs: cursor A on the lost packet (500 columns from the right edge), cursor B
        // and the last value on the newest packet, which drive 2 never sent.
        trend.SetCursorOffsets(kWidth - static_cast<int>(kNewest - kLost), 0, 1);
        EXPECT_EQ(trend.FormatCursorAValue(0).toStdString(), "");
        EXPECT_EQ(trend.FormatCursorAValue(1).toStdString(), v1);
        EXPECT_EQ(trend.FormatCursorBValue(0).toStdString(), v0);
        EXPECT_EQ(trend.FormatCursorBValue(1).toStdString(), "");
        EXPECT_EQ(trend.FormatCursorDelta(0).toStdString(), "");
        EXPECT_EQ(trend.FormatCursorDelta(1).toStdString(), "");
        EXPECT_EQ(trend.FormatLastValue(0).toStdString(), v0);
        EXPECT_EQ(trend.FormatLastValue(1).toStdString(), "");

        // The zoom: the tooltip finds no curve where the old lap's value would be drawn, and a box
        // whose value band holds only drive 2's old values finds nothing to zoom to.
        const int x = kWidth - static_cast<int>(kNewest - kLost);
        EXPECT_EQ(trend.FormatValueAtPoint(0, x, RowOf(ValueOf(0, kLost - TREND_RING_PACKETS))).toStdString(), "");
        EXPECT_EQ(trend.FormatValueAtPoint(0, x - 1, RowOf(ValueOf(0, kNewest))).toStdString(), v0);
        const int old1 = ValueOf(1, kNewest - TREND_RING_PACKETS);
        EXPECT_EQ(trend.ZoomToSelection(x + 10, RowOf(old1 + 100), kWidth - 10, RowOf(old1 - 100)), 0);
        EXPECT_EQ(trend.GetZoomUndo(), 0);

        // The CSV export: gaps are empty fields.
        std::vector<std::string> values = CsvValues(0, lost - P, lost + 2 * P - 1);
        ASSERT_EQ(values.size(), static_cast<size_t>(3 * P));
        for (int k = 0; k < 3 * P; ++k)
            ASSERT_EQ(values[static_cast<size_t>(k)], k >= P && k < 2 * P ? "" : v0) << k;
        values = CsvValues(1, silent - P, silent + 2 * P - 1);
        ASSERT_EQ(values.size(), static_cast<size_t>(3 * P));
        for (int k = 0; k < 3 * P; ++k)
            ASSERT_EQ(values[static_cast<size_t>(k)], k >= P ? "" : v1) << k;
    }

    ManualClock clock;
    CTrend trend{&clock};
    TempDir dir;
};

TEST_F(TrendGaps, APositionWhosePacketTheRingDoesNotHoldIsAGapForEveryReaderLiveAndAfterTheStop)
{
    ASSERT_EQ(trend.GetFillCount(), N);
    ASSERT_EQ(trend.GetViewPos(), static_cast<int>(kNewest % TREND_RING_PACKETS) * P + P - 1);
    {
        SCOPED_TRACE("live");
        ExpectGapsForEveryReader();
    }
    trend.SetRunState(0, 0);
    trend.Linearize();
    ASSERT_EQ(trend.GetViewPos(), N - 1);
    {
        SCOPED_TRACE("after the stop");
        ExpectGapsForEveryReader();
    }
}
