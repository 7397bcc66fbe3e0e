// What the page's drawing needs of the trend without painting anything: the plot geometry with
// the cursors kept at their fractions of the width, the display bounds of a channel and the zoom
// record helpers, the time text, and the two readers with which the curves take their samples
// (single samples, and the minimum and maximum of pixel columns through the envelopes).
#include "Trend.h"

#include "TrendShared.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using trend_shared::N;
static_assert(TREND_COARSE_BLOCK % TREND_FINE_BLOCK == 0, "a coarse block is made of whole fine blocks");

void Merge(tagTrendMinMax& into, const tagTrendMinMax& block)
{
    into.nMin = std::min(into.nMin, block.nMin);
    into.nMax = std::max(into.nMax, block.nMax);
}

void MergeSample(tagTrendMinMax& into, int s)
{
    if (s == OSCI_NO_SAMPLE)
        return;
    into.nMin = std::min(into.nMin, s);
    into.nMax = std::max(into.nMax, s);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

void CTrend::SetPlotRect(int left, int top, int right, int bottom, int outerLeft, int outerTop, int outerRight,
                         int outerBottom)
{
    // A plot turned inside out has no width either: no columns, no fractions to keep.
    const long long width = static_cast<long long>(right) - left;
    if (width <= 0) {
        SetCursorOffsets(0, 0, 0);
        m_nPlotColumns = 0;
    } else {
        // The cursors move while the previous plot is still stored: their coincidence test
        // compares against the width they were placed on.
        if (m_nPlotColumns == 0 || m_nPlotColumns == 1) {
            SetCursorOffsets(0, 0, 0);
        } else {
            const float w = static_cast<float>(width);
            SetCursorOffsets(static_cast<int>(w * m_fCursorA), static_cast<int>(w * m_fCursorB), 0);
        }
        m_nPlotColumns = static_cast<int>(std::min<long long>(width + 1, INT_MAX));
    }
    m_rcPlot = {left, top, right, bottom};
    // Cursors placed at their fractions coincide on the new plot exactly when they did on the
    // old one; tested against the old width, two coinciding lines would be drawn twice in NOT
    // XOR and cancel each other out.
    m_bCursorsCoincide = static_cast<long long>(m_nCursorA) + m_nCursorB == width;
    m_rcOuter = {outerLeft, outerTop, outerRight, outerBottom};
    m_rcLeftAxis = {outerLeft, top - 10, left - 3, bottom + 10};
    m_rcRightAxis = {right + 3, top - 10, outerRight, bottom + 10};
}

QString CTrend::FormatTime(float seconds)
{
    // Out-of-range and undefined times read as 0 instead of an undefined conversion.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 2.0e9f)
        seconds = 0.0f;
    const int n = static_cast<int>(seconds);
    const float fraction = seconds - static_cast<float>(n);
    const int ms = static_cast<int>((static_cast<double>(fraction) + 0.0009) * 1000.0);
    return QString::asprintf("%02d:%02d:%03d", n / 60, n % 60, ms);
}

// ---------------------------------------------------------------------------------------------
// Display bounds and the zoom record

void CTrend::DisplayBoundsOf(const tagOsciChannel& channel, const tagOsciZoomUndo& zoom, int i, int zoomActive,
                             int* upper, int* lower)
{
    if (zoomActive && i >= 0 && i < OSCI_CHANNEL_COUNT) {
        *upper = zoom.aEntry[i].nUpper;
        *lower = zoom.aEntry[i].nLower;
    } else {
        *upper = channel.nRangeMax;
        *lower = channel.nRangeMin;
    }
}

bool CTrend::GetDisplayBounds(int i, int* upper, int* lower) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || !upper || !lower)
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const COsciChannelSet* set = GetOsciChannelSet();
    DisplayBoundsOf(set->aChannel[i], set->zoomUndo, i, m_bZoomActive, upper, lower);
    return true;
}

void CTrend::ClearZoomRecord()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    GetOsciChannelSet()->zoomUndo.Clear();
}

void CTrend::SetZoomEntry(int i, int upper, int lower)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    GetOsciChannelSet()->zoomUndo.SaveEntry(i, upper, lower);
}

void CTrend::ClearZoomEntry(int i)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    GetOsciChannelSet()->zoomUndo.ClearEntry(i);
}

// ---------------------------------------------------------------------------------------------
// Readers of the curves

int CTrend::ReduceSpans(int i, const tagTrendSpan* spans, int count, tagTrendMinMax* out) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || !spans || !out || count <= 0)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SyncEnvelopeLocked(i);
    const int* buf = GetOsciSampleBuffers()[i];
    const tagTrendMinMax* fine = m_rings[i].fine.get();
    const tagTrendMinMax* coarse = m_rings[i].coarse.get();
    for (int k = 0; k < count; ++k) {
        tagTrendMinMax mm{INT_MAX, INT_MIN};
        const int first = std::max(spans[k].nOldest, 0);
        const int last = std::min(spans[k].nNewest, N - 1);
        int s = first;
        // Samples up to the first fine block that lies wholly inside, fine blocks up to the first
        // coarse one, coarse blocks, then the same steps down again at the newer end. The
        // envelopes leave missing samples out exactly as the sample scan does.
        while (s <= last && (s % TREND_FINE_BLOCK != 0 || s + TREND_FINE_BLOCK - 1 > last))
            MergeSample(mm, buf[s++]);
        while (s <= last && s % TREND_COARSE_BLOCK != 0 && s + TREND_FINE_BLOCK - 1 <= last) {
            Merge(mm, fine[s / TREND_FINE_BLOCK]);
            s += TREND_FINE_BLOCK;
        }
        while (s + TREND_COARSE_BLOCK - 1 <= last) {
            Merge(mm, coarse[s / TREND_COARSE_BLOCK]);
            s += TREND_COARSE_BLOCK;
        }
        while (s + TREND_FINE_BLOCK - 1 <= last) {
            Merge(mm, fine[s / TREND_FINE_BLOCK]);
            s += TREND_FINE_BLOCK;
        }
        while (s <= last)
            MergeSample(mm, buf[s++]);
        out[k] = mm;
    }
    return count;
}

int CTrend::GatherSamples(int i, const int* indexes, int count, int* out) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || !indexes || !out || count <= 0)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int* buf = GetOsciSampleBuffers()[i];
    for (int k = 0; k < count; ++k) {
        const int g = indexes[k];
        out[k] = g >= 0 && g < N ? buf[g] : OSCI_NO_SAMPLE;
    }
    return count;
}
