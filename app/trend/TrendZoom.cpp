// The box zoom and its undo, the column-to-sample rule for the mouse and the value tooltip.
//
// The zoom narrows the time range to the samples of the value channels that lie inside the box's
// value band. The search of a channel holds the trend lock (its samples must not change under it)
// and skips whole envelope blocks whose minimum and maximum miss the band, so that a box over a
// full ring costs the blocks that touch the band, not every sample. Products of pixels and value spans are
// taken in 64 bits: a span of 2^31 times a plot of a few hundred pixels overflows 32.
#include "Trend.h"

#include "KXMessageBox.h"
#include "ModelTexts.h"
#include "TrendShared.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using trend_shared::N;

// A missing sample is never inside a band, whatever the band's bounds.
bool InBand(int s, int low, int high) { return s != OSCI_NO_SAMPLE && s >= low && s <= high; }

bool Touches(const tagTrendMinMax& block, int low, int high)
{
    return !block.IsEmpty() && block.nMax >= low && block.nMin <= high;
}

// The value band of the box between the pixel rows top and bottom of a plot of height h whose
// bottom edge stands for lower and top edge for upper.
void BoxBand(int upper, int lower, long long plotBottom, long long h, int top, int bottom, int* low, int* high)
{
    const long long span = static_cast<long long>(upper) - lower;
    const long long lo = lower + (plotBottom - bottom) * span / h;
    const long long hi = lower + (plotBottom - top) * span / h;
    *low = static_cast<int>(std::clamp<long long>(lo, INT_MIN, INT_MAX));
    *high = static_cast<int>(std::clamp<long long>(hi, INT_MIN, INT_MAX));
}

} // namespace

// The first (forward) or last index from first to last (inclusive, not crossing the ring's end)
// whose sample lies in the band, or -1.
int CTrend::FindInBandLocked(int c, int first, int last, int low, int high, bool forward) const
{
    SyncEnvelopeLocked(c);
    const int* buf = GetOsciSampleBuffers()[c];
    const tagTrendMinMax* fine = m_rings[c].fine.get();
    const tagTrendMinMax* coarse = m_rings[c].coarse.get();
    constexpr int F = TREND_FINE_BLOCK;
    constexpr int C = TREND_COARSE_BLOCK;
    if (forward) {
        int s = first;
        while (s <= last) {
            if (s % C == 0 && s + C - 1 <= last && !Touches(coarse[s / C], low, high)) {
                s += C;
                continue;
            }
            if (s % F == 0 && s + F - 1 <= last && !Touches(fine[s / F], low, high)) {
                s += F;
                continue;
            }
            if (InBand(buf[s], low, high))
                return s;
            ++s;
        }
    } else {
        int s = last;
        while (s >= first) {
            if ((s + 1) % C == 0 && s - C + 1 >= first && !Touches(coarse[s / C], low, high)) {
                s -= C;
                continue;
            }
            if ((s + 1) % F == 0 && s - F + 1 >= first && !Touches(fine[s / F], low, high)) {
                s -= F;
                continue;
            }
            if (InBand(buf[s], low, high))
                return s;
            --s;
        }
    }
    return -1;
}

int CTrend::PixelToSample(int x) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return SampleAtColumnLocked(static_cast<long long>(m_rcPlot.right) - m_rcPlot.left - x);
}

void CTrend::SaveChannelRange(int i, int upper, int lower)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    GetOsciChannelSet()->zoomUndo.SaveEntry(i, upper, lower);
}

int CTrend::ZoomToSelection(int left, int top, int right, int bottom)
{
    const tagTrendRect plot = m_rcPlot;
    const long long w = static_cast<long long>(plot.right) - plot.left;
    const long long h = static_cast<long long>(plot.bottom) - plot.top;
    if (w <= 0 || h <= 0)
        return 0;
    // The view keeps the mouse inside the plot; a box reaching out of it is cut to it, so that
    // no column right of the newest sample and no value outside the range is taken.
    left = static_cast<int>(std::clamp<long long>(left, plot.left, plot.right));
    right = static_cast<int>(std::clamp<long long>(right, plot.left, plot.right));
    top = static_cast<int>(std::clamp<long long>(top, plot.top, plot.bottom));
    bottom = static_cast<int>(std::clamp<long long>(bottom, plot.top, plot.bottom));

    bool paused = false;
    {
        std::unique_lock<std::recursive_mutex> lock(m_lock);
        int end = SampleAtColumnLocked(w - (right - plot.left));
        int start = SampleAtColumnLocked(w - (left - plot.left));
        if (end < 0)
            return 0;
        // A full ring that the acquisition still fills keeps its oldest sample right after the
        // view position; a box reaching further left starts there, and a box whose start lies
        // after its end crosses the ring's physical end.
        const bool fullRunning = m_nFillCount == N && m_bContinuous;
        if (start < 0)
            start = fullRunning ? (m_nViewPos + 1) % N : 0;
        const bool crossing = fullRunning && start > end;
        const long long count =
            crossing ? static_cast<long long>(end) + N + 1 - start : static_cast<long long>(end) - start;
        if (count < 3) {
            lock.unlock();
            KXMessageBox(ModelText(QStringLiteral("IDS_CTrend_str10")), MsgButtons::Ok);
            return 0;
        }

        // Positions counted from start along the data, so that a crossing range orders too.
        const auto position = [&](int index) { return index >= start ? index - start : index + N - start; };
        const int endPos = position(end);
        COsciChannelSet* set = GetOsciChannelSet();
        tagOsciZoomUndo& record = set->zoomUndo;
        int lows[OSCI_CHANNEL_COUNT] = {};
        int highs[OSCI_CHANNEL_COUNT] = {};
        bool seeded = false;
        int firstPos = 0;
        int lastPos = endPos;
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            // The lock is held for one channel's search at a time: the intake waits for one
            // channel's ring at most, not for all of them. The indexes stay valid meanwhile
            // (only this thread moves or clears the ring).
            if (c > 0) {
                lock.unlock();
                lock.lock();
            }
            const tagOsciChannel& ch = set->aChannel[c];
            if (!ch.bUsed || ch.nKind != 0)
                continue;
            // Before the first zoom the band is cut from the range, inside a zoom from the zoomed
            // band, so that a zoom inside a zoom narrows it further.
            const int upper = record.nState == 1 ? ch.nRangeMax : record.aEntry[c].nUpper;
            const int lower = record.nState == 1 ? ch.nRangeMin : record.aEntry[c].nLower;
            BoxBand(upper, lower, plot.bottom, h, top, bottom, &lows[c], &highs[c]);
            int first = -1;
            int last = -1;
            if (crossing) {
                first = FindInBandLocked(c, start, N - 1, lows[c], highs[c], true);
                if (first < 0)
                    first = FindInBandLocked(c, 0, end, lows[c], highs[c], true);
                last = FindInBandLocked(c, 0, end, lows[c], highs[c], false);
                if (last < 0)
                    last = FindInBandLocked(c, start, N - 1, lows[c], highs[c], false);
            } else {
                first = FindInBandLocked(c, start, end, lows[c], highs[c], true);
                last = FindInBandLocked(c, start, end, lows[c], highs[c], false);
            }
            const int f = position(first < 0 ? end : first);
            const int l = position(last < 0 ? end : last);
            if (!seeded) {
                firstPos = f;
                lastPos = l;
                seeded = true;
            } else {
                firstPos = std::min(firstPos, f);
                lastPos = std::max(lastPos, l);
            }
        }
        if (firstPos >= lastPos)
            return 0;

        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            const tagOsciChannel& ch = set->aChannel[c];
            if (!ch.bUsed)
                continue;
            if (ch.nKind == 0)
                record.SaveEntry(c, highs[c], lows[c]);
            else
                record.SaveEntry(c, ch.nRangeMax, ch.nRangeMin);
        }
        if (record.nState == 1) {
            record.nViewPos = m_nViewPos;
            record.fTimePerScreen = m_fTimePerScreen;
            record.nState = 0;
        }
        record.nMarker = 1;

        const int newStart = (start + firstPos) % N;
        const int newEnd = (start + lastPos) % N;
        // A range still crossing the ring's end spans its samples inclusively, as the view
        // expects of it; a straight one spans end - start.
        const int samples = newStart > newEnd ? lastPos - firstPos + 1 : newEnd - newStart;
        m_nSamplesPerScreen = samples;
        m_nViewPos = newEnd;
        SetZoomUndo(1);
        m_fTimePerScreen = static_cast<float>(static_cast<long long>(samples) * m_nPacketPeriod) / 64000.0f;
        // A live view that follows the newest packet would move the view position with the next
        // packet and show the zoomed span over the newest data: it is paused first.
        if (m_bContinuous && !m_bPaused) {
            m_bPaused = 1;
            paused = true;
        }
    }
    if (paused && m_observer)
        m_observer->OnTrendPaused();
    return 1;
}

void CTrend::UndoZoom()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    tagOsciZoomUndo& record = GetOsciChannelSet()->zoomUndo;
    // Without a zoom in force the record holds nothing to return to: the view would go to index
    // 0 with no samples per screen.
    if (!m_bZoomActive)
        return;
    m_nViewPos = record.nViewPos;
    // The samples per screen of the time per screen saved before the first zoom, in single
    // precision; a period of 0 or a time that gives no count keeps them.
    if (m_nPacketPeriod > 0) {
        const float samples = 1000.0f * record.fTimePerScreen * 64.0f / static_cast<float>(m_nPacketPeriod);
        if (std::isfinite(samples) && samples >= 0.0f && samples < 2147483520.0f)
            m_nSamplesPerScreen = static_cast<int>(samples);
    }
    m_fTimePerScreen = record.fTimePerScreen;
    record.Clear();
    SetZoomUndo(0);
}

QString CTrend::FormatValueAtPoint(int i, int x, int y)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return QString();
    const tagTrendRect plot = m_rcPlot;
    if (x < plot.left || x > plot.right || y < plot.top || y > plot.bottom)
        return QString();
    int s = OSCI_NO_SAMPLE;
    int upper = 0;
    int lower = 0;
    bool drawn = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const int index = SampleAtColumnLocked(static_cast<long long>(plot.right) - x);
        if (index < 0)
            return QString();
        s = GetOsciSampleBuffers()[i][index];
        const COsciChannelSet* set = GetOsciChannelSet();
        const tagOsciChannel& ch = set->aChannel[i];
        DisplayBoundsOf(ch, set->zoomUndo, i, m_bZoomActive, &upper, &lower);
        drawn = ch.bUsed && ch.bShown;
    }
    const long long span = static_cast<long long>(upper) - lower;
    if (span <= 0 || !drawn || s == OSCI_NO_SAMPLE)
        return QString();
    const long long curve =
        (static_cast<long long>(s) - lower) * (static_cast<long long>(plot.bottom) - plot.top) / span;
    const long long mouse = static_cast<long long>(plot.bottom) - y;
    if (mouse < curve || mouse > curve + 2)
        return QString();
    return FormatSampleValue(i, s);
}
