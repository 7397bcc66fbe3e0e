// What the drawing tests share: a ring of samples held in a vector with a reader that scans it
// sample by sample (the reference the envelopes are held against, and a record of what the
// curves asked for), frames and channels built in one line, and lookups in primitive lists.
#pragma once

#include "TrendDraw.h"
#include "TrendTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace drawtest {

using trendtest::N;
using trendtest::P;
constexpr int GAP = OSCI_NO_SAMPLE;

// A whole ring in a vector; the reader scans it for every span.
class ScanReader : public ITrendSampleReader {
public:
    explicit ScanReader(std::vector<int> ring) : m_ring(std::move(ring)) {}
    explicit ScanReader(int fill = GAP) : m_ring(N, fill) {}

    void ReadRange(int first, int count, int* out) override
    {
        EXPECT_GE(first, 0);
        EXPECT_LE(static_cast<long long>(first) + count, N);
        std::copy_n(m_ring.begin() + first, count, out);
        rangeSamples += count;
    }
    void ReadAt(const int* indexes, int count, int* out) override
    {
        for (int k = 0; k < count; ++k) {
            EXPECT_GE(indexes[k], 0);
            EXPECT_LT(indexes[k], N);
            out[k] = m_ring[static_cast<size_t>(indexes[k])];
        }
        pointSamples += count;
    }
    void Reduce(const tagTrendSpan* spans, int count, tagTrendMinMax* out) override
    {
        for (int k = 0; k < count; ++k) {
            EXPECT_GE(spans[k].nOldest, 0);
            EXPECT_LT(spans[k].nNewest, N);
            EXPECT_LE(spans[k].nOldest, spans[k].nNewest);
            out[k] = ScanSpan(spans[k]);
            spans_.push_back(spans[k]);
        }
    }
    tagTrendMinMax ScanSpan(const tagTrendSpan& span) const
    {
        tagTrendMinMax mm{INT_MAX, INT_MIN};
        for (int i = span.nOldest; i <= span.nNewest; ++i) {
            const int s = m_ring[static_cast<size_t>(i)];
            if (s == GAP)
                continue;
            mm.nMin = std::min(mm.nMin, s);
            mm.nMax = std::max(mm.nMax, s);
        }
        return mm;
    }

    int& operator[](int i) { return m_ring[static_cast<size_t>(i)]; }
    void Fill(int first, int last, int value)
    {
        for (int i = first; i <= last; ++i)
            m_ring[static_cast<size_t>(i)] = value;
    }
    const std::vector<int>& Ring() const { return m_ring; }

    std::vector<tagTrendSpan> spans_; // every span reduced, in the order asked
    long long rangeSamples = 0;
    long long pointSamples = 0;

private:
    std::vector<int> m_ring;
};

inline tagTrendCurveFrame Frame(tagTrendRect plot, int viewPos, int fill, int samplesPerScreen)
{
    tagTrendCurveFrame f;
    f.plot = plot;
    f.nViewPos = viewPos;
    f.nFillCount = fill;
    f.nSamplesPerScreen = samplesPerScreen;
    return f;
}

inline tagTrendCurveChannel Channel(int commType, int upper, int lower, bool invert = false, int index = 0)
{
    tagTrendCurveChannel c;
    c.nIndex = index;
    c.nCommType = commType;
    c.nUpper = upper;
    c.nLower = lower;
    c.bInvert = invert ? 1 : 0;
    c.crColor = 0x0000FF;
    return c;
}

inline tagTrendCurve Curve(const tagTrendCurveFrame& f, const tagTrendCurveChannel& c, ScanReader& r)
{
    return TrendChannelCurve(f, c, r);
}

inline bool HasLine(const tagTrendCurve& c, QLine l)
{
    return std::find(c.lines.begin(), c.lines.end(), l) != c.lines.end();
}

} // namespace drawtest
