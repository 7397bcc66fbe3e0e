// The curves: every shown channel's samples from the ring turned into lines and pixels of the
// plot, by the rules of its link (stream channels sample by sample, polled channels packet by
// packet), in sample, column, interpolated or packet-segment mode, for a screen that lies within
// the ring, reaches back into the previous lap of a full ring, or ends at the start of a ring not
// yet full.
//
// Arithmetic. Positions and rows are worked out in 64 bits (a 600-second screen across a few
// thousand pixels overflows 32-bit products); the steps that the drawing defines in single
// precision (samples per pixel, the crossings with the plot's edges, the column rows) stay in
// single precision so that the same samples always give the same pixels.
#include "TrendDraw.h"

#include "TrendShared.h"

#include <QPainter>

#include <algorithm>
#include <climits>

namespace {

using trend_shared::N;
using trend_shared::P;
// Plots beyond this size are no screen or page: nothing is drawn into them.
constexpr long long kMaxPlotSide = 1 << 16;

using trend_shared::Trunc;

bool IsGap(int s) { return s == OSCI_NO_SAMPLE; }

// A coordinate known to lie near the plot, as an int.
int Coord(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); }

// The geometry and value mapping of one channel in one frame.
struct Plot {
    long long left, top, right, bottom, W, H;
    long long V, S, F;
    long long U, L, R;
    bool invert;
    float kY; // H / R, single precision

    // The value as drawn: inverted channels are reflected about zero before the mapping.
    long long Value(int s) const { return invert ? -static_cast<long long>(s) : s; }
    // Exact form: bottom - ((v - L) × H) / R, truncating.
    long long Row(long long v) const { return bottom - ((v - L) * H) / R; }
    // Column form: bottom - trunc((v - L) × kY) in single precision.
    long long ColumnRow(long long v) const { return bottom - Trunc(static_cast<float>(v - L) * kY); }
    bool Within(long long v) const { return v >= L && v <= U; }
    // x of the sample `dist` samples older than the right edge.
    long long X(long long dist) const { return right - (dist * W) / S; }
};

class CurveOut {
public:
    explicit CurveOut(tagTrendCurve& c) : m_curve(c) {}
    void Line(long long x1, long long y1, long long x2, long long y2)
    {
        m_curve.lines.emplace_back(Coord(x1), Coord(y1), Coord(x2), Coord(y2));
    }
    void Point(long long x, long long y) { m_curve.points.emplace_back(Coord(x), Coord(y)); }

private:
    tagTrendCurve& m_curve;
};

// The crossing offset trunc(num × k / den), in single precision.
long long Cross(long long num, float k, long long den)
{
    return Trunc(static_cast<float>(num) * k / static_cast<float>(den));
}

// One segment from the newer point A (value a) to the older point B (value b), k pixels apart,
// clipped at the plot's top and bottom. Where both ends fall on one row no crossing can be
// worked out: the piece lies along that row, drawn when the row is inside the plot.
void SegmentRule(const Plot& p, CurveOut& out, long long a, long long b, long long xa, long long xb, float k)
{
    const long long ya = p.Row(a);
    const long long yb = p.Row(b);
    const bool aIn = a >= p.L && a < p.U;
    const bool aLow = a < p.L;
    const bool bIn = b >= p.L && b <= p.U;
    const bool bHigh = b > p.U;
    if (aIn && bIn) {
        out.Line(xa, ya, xb, yb);
        return;
    }
    if ((aLow && !bIn && !bHigh) || (!aIn && !aLow && bHigh))
        return; // both below, or both above
    if (ya == yb) {
        if (ya >= p.top && ya <= p.bottom)
            out.Line(xa, ya, xb, yb);
        return;
    }
    if (aIn) {
        if (bHigh)
            out.Line(xa, ya, xb + Cross(yb - p.top, k, yb - ya), p.top);
        else
            out.Line(xa, ya, xb + Cross(p.bottom - yb, k, ya - yb), p.bottom);
        return;
    }
    if (aLow) {
        const long long xs = xa - Cross(ya - p.bottom, k, ya - yb);
        if (bIn)
            out.Line(xs, p.bottom, xb, yb);
        else
            out.Line(xs, p.bottom, xb + Cross(p.top - yb, k, ya - yb), p.top);
        return;
    }
    const long long xs = xa - Cross(ya - p.top, k, ya - yb);
    if (bIn)
        out.Line(xs, p.top, xb, yb);
    else
        out.Line(xs, p.top, xb + Cross(p.bottom - yb, k, ya - yb), p.bottom);
}

// A line between two samples drawn only when both are valid and within the bounds (the screens
// that reach into the previous lap clip nothing).
void WithinSegment(const Plot& p, CurveOut& out, int sa, int sb, long long xa, long long xb)
{
    if (IsGap(sa) || IsGap(sb))
        return;
    const long long a = p.Value(sa);
    const long long b = p.Value(sb);
    if (!p.Within(a) || !p.Within(b))
        return;
    out.Line(xa, p.Row(a), xb, p.Row(b));
}

// Samples first..last (both included) read at once.
class Window {
public:
    Window(ITrendSampleReader& reader, long long first, long long last) : m_first(first)
    {
        if (last >= first) {
            m_samples.resize(static_cast<size_t>(last - first + 1));
            reader.ReadRange(static_cast<int>(first), static_cast<int>(m_samples.size()), m_samples.data());
        }
    }
    int At(long long g) const { return m_samples[static_cast<size_t>(g - m_first)]; }

private:
    long long m_first;
    std::vector<int> m_samples;
};

// ---------------------------------------------------------------------------------------------
// Stream channels, fewer samples than pixels

void StreamSamples(const Plot& p, TrendScreen screen, ITrendSampleReader& reader, CurveOut& out)
{
    const float k = static_cast<float>(p.W) / static_cast<float>(p.S);
    const auto raised = [&](long long x) { return std::max(x, p.left); };
    if (screen == TrendScreen::Straight) {
        const Window w(reader, p.V - p.S, p.V);
        for (long long g = p.V; g >= p.V - p.S + 1; --g) {
            const int sa = w.At(g);
            const int sb = w.At(g - 1);
            if (IsGap(sa) || IsGap(sb))
                continue;
            SegmentRule(p, out, p.Value(sa), p.Value(sb), raised(p.X(p.V - g)), raised(p.X(p.V - g + 1)), k);
        }
        return;
    }
    const Window w(reader, 0, p.V);
    if (screen == TrendScreen::Partial) {
        // The newest segment, from V to V - 1, is left out.
        for (long long g = p.V - 1; g >= 1; --g)
            WithinSegment(p, out, w.At(g), w.At(g - 1), raised(p.X(p.V - g)), raised(p.X(p.V - g + 1)));
        return;
    }
    for (long long g = p.V; g >= 1; --g)
        WithinSegment(p, out, w.At(g), w.At(g - 1), p.X(p.V - g), p.X(p.V - g + 1));
    // The previous lap: index N - 1 at the x of index 0, and no segment joins the two.
    const long long c = std::min<long long>(p.S, N) - p.V - 1;
    if (c <= 0)
        return;
    const Window lap(reader, N - c - 1, N - 1);
    for (long long a = N - 1; a >= N - c; --a)
        WithinSegment(p, out, lap.At(a), lap.At(a - 1), p.X(p.V + N - 1 - a), p.X(p.V + N - a));
}

// ---------------------------------------------------------------------------------------------
// Pixel columns

// The column rule: a column's smallest and largest valid sample against the bounds.
void ColumnRule(const Plot& p, CurveOut& out, long long x, const tagTrendMinMax& mm)
{
    if (mm.IsEmpty())
        return;
    long long m = mm.nMin;
    long long M = mm.nMax;
    if (p.invert) {
        const long long t = m;
        m = -M;
        M = -t;
    }
    if (m <= p.L && M >= p.U) {
        out.Line(x, p.bottom, x, p.top);
    } else if (m <= p.L && M > p.L && M < p.U) {
        out.Line(x, p.bottom, x, p.ColumnRow(M));
    } else if (m > p.L && m < p.U && M >= p.U) {
        out.Line(x, p.ColumnRow(m), x, p.top);
    } else if (m > p.L && M < p.U) {
        const long long ym = p.ColumnRow(m);
        const long long yM = p.ColumnRow(M);
        // A line of no length draws nothing; the two pixels show such a column as a dot.
        if (ym != yM)
            out.Line(x, ym, x, yM);
        out.Point(x, ym);
        out.Point(x, yM);
    }
}

// Walks columns x0, x0 - 1 ... over ring indexes from `top` down to `floor`. newest(d) gives the
// newer boundary of column d; the column's older boundary is newest(d + 1) raised to floor.
// Column 0 takes its indexes from top down to its older boundary, a later column from one below
// its newer boundary down to one below its older one (neighbours share a boundary sample); the
// column that reaches floor takes one index less at its older end and ends the walk. Returns the
// number of columns walked.
template <typename Newest>
long long WalkColumns(const Plot& p, ITrendSampleReader& reader, CurveOut& out, long long top, long long floor,
                      long long x0, Newest newest)
{
    std::vector<tagTrendSpan> spans;
    std::vector<long long> xs;
    const auto flush = [&]() {
        if (spans.empty())
            return;
        std::vector<tagTrendMinMax> mm(spans.size());
        reader.Reduce(spans.data(), static_cast<int>(spans.size()), mm.data());
        for (size_t k = 0; k < spans.size(); ++k)
            ColumnRule(p, out, xs[k], mm[k]);
        spans.clear();
        xs.clear();
    };
    long long d = 0;
    // A column advances at least one index (there are at least as many samples as pixels), so
    // the walk ends within the plot's width; the bound only guards against the impossible.
    for (; d <= p.W + 2; ++d) {
        const long long hi = newest(d);
        long long lo = newest(d + 1);
        if (lo < floor)
            lo = floor;
        const bool last = lo == floor;
        long long first = d == 0 ? top : hi - 1;
        long long oldest = d == 0 ? lo : lo - 1;
        if (last)
            oldest = d == 0 ? lo + 1 : lo;
        first = std::min(first, top);
        oldest = std::max(oldest, floor);
        if (first >= oldest) {
            spans.push_back({static_cast<int>(oldest), static_cast<int>(first)});
            xs.push_back(x0 - d);
            if (spans.size() >= 512)
                flush();
        }
        if (last)
            break;
    }
    flush();
    return d;
}

void Columns(const Plot& p, TrendScreen screen, ITrendSampleReader& reader, CurveOut& out)
{
    if (screen == TrendScreen::Straight) {
        const float spp = static_cast<float>(p.S) / static_cast<float>(p.W);
        const float v = static_cast<float>(p.V);
        WalkColumns(p, reader, out, p.V, p.V - p.S, p.right,
                    [&](long long c) { return static_cast<long long>(Trunc(v - static_cast<float>(c) * spp)); });
        return;
    }
    const long long c0 =
        WalkColumns(p, reader, out, p.V, 0, p.right, [&](long long c) { return p.V - (p.S * c) / p.W; });
    if (screen == TrendScreen::Partial)
        return;
    // The previous lap goes on from the column where the first part ended.
    const long long c = std::min<long long>(p.S, N) - p.V - 1;
    WalkColumns(p, reader, out, N - 1, N - c - 1, p.right - c0, [&](long long d) { return (N - 1) - (d * p.S) / p.W; });
}

// ---------------------------------------------------------------------------------------------
// Packet channels: the polled values at every 64th index, counted back from the right edge

// The values at g, g - 64 ... while g > stop, and the one 64 below the last of them: pairs
// (vals[k], vals[k + 1]) are the packet values at g_k and g_k - 64.
struct PacketValues {
    std::vector<long long> g;
    std::vector<int> vals;
};

PacketValues ReadPackets(ITrendSampleReader& reader, long long from, long long stop)
{
    PacketValues pv;
    for (long long g = from; g > stop; g -= P)
        pv.g.push_back(g);
    if (pv.g.empty())
        return pv;
    std::vector<int> idx;
    idx.reserve(pv.g.size() + 1);
    for (long long g : pv.g)
        idx.push_back(static_cast<int>(g));
    idx.push_back(static_cast<int>(pv.g.back() - P));
    pv.vals.resize(idx.size());
    reader.ReadAt(idx.data(), static_cast<int>(idx.size()), pv.vals.data());
    return pv;
}

// A straight line from the newer packet value to the older one over 63 samples and one flat
// sample, in one-sample pieces; a piece is drawn only where both its ends lie inside the plot.
void InterpolatedPackets(const Plot& p, long long from, long long stop, ITrendSampleReader& reader, CurveOut& out)
{
    const PacketValues pv = ReadPackets(reader, from, stop);
    for (size_t k = 0; k < pv.g.size(); ++k) {
        const int sa = pv.vals[k];
        const int sb = pv.vals[k + 1];
        if (IsGap(sa) || IsGap(sb))
            continue;
        const long long g = pv.g[k];
        const long long y1 = p.Row(p.Value(sa));
        const long long y0 = p.Row(p.Value(sb));
        const float step = static_cast<float>(y0 - y1) / 63.0f;
        for (int j = 64; j >= 1; --j) {
            const long long x1 = p.X((p.V - g) + 64 - j);
            const long long x2 = p.X((p.V - g) + 65 - j);
            const long long ys = j == 1 ? y0 : y0 - Trunc(static_cast<float>(j - 1) * step);
            const long long ye = j == 1 ? y0 : y0 - Trunc(static_cast<float>(j - 2) * step);
            if (ys < p.top || ys > p.bottom || ye < p.top || ye > p.bottom || x1 < p.left || x2 < p.left)
                continue;
            out.Line(x1, ys, x2, ye);
        }
    }
}

// One clipped segment per pair of packet values.
void SegmentPackets(const Plot& p, long long from, long long stop, ITrendSampleReader& reader, CurveOut& out)
{
    const float k = static_cast<float>(64 * p.W) / static_cast<float>(p.S);
    const PacketValues pv = ReadPackets(reader, from, stop);
    for (size_t j = 0; j < pv.g.size(); ++j) {
        const int sa = pv.vals[j];
        const int sb = pv.vals[j + 1];
        if (IsGap(sa) || IsGap(sb))
            continue;
        const long long g = pv.g[j];
        SegmentRule(p, out, p.Value(sa), p.Value(sb), std::max(p.X(p.V - g), p.left),
                    std::max(p.X(p.V + 64 - g), p.left), k);
    }
}

// A full ring reached back over index 0: unclipped segments between packet values, on into the
// previous lap from index N - 1.
void WrappedPackets(const Plot& p, ITrendSampleReader& reader, CurveOut& out)
{
    const PacketValues now = ReadPackets(reader, p.V, 63);
    for (size_t j = 0; j < now.g.size(); ++j) {
        const long long g = now.g[j];
        WithinSegment(p, out, now.vals[j], now.vals[j + 1], p.X(p.V - g), p.X(p.V + 64 - g));
    }
    const long long c = std::min<long long>(p.S, N) - p.V - 64;
    const PacketValues lap = ReadPackets(reader, N - 1, N - c - 1);
    for (size_t j = 0; j < lap.g.size(); ++j) {
        const long long a = lap.g[j];
        WithinSegment(p, out, lap.vals[j], lap.vals[j + 1], p.X(p.V + N - 1 - a), p.X(p.V + N - 1 - a + 64));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// One channel

tagTrendCurve TrendChannelCurve(const tagTrendCurveFrame& frame, const tagTrendCurveChannel& channel,
                                ITrendSampleReader& reader)
{
    tagTrendCurve curve;
    curve.nIndex = channel.nIndex;
    Plot p{};
    p.left = frame.plot.left;
    p.top = frame.plot.top;
    p.right = frame.plot.right;
    p.bottom = frame.plot.bottom;
    p.W = p.right - p.left;
    p.H = p.bottom - p.top;
    p.V = frame.nViewPos;
    p.S = frame.nSamplesPerScreen;
    p.F = frame.nFillCount;
    p.U = channel.nUpper;
    p.L = channel.nLower;
    p.R = p.U - p.L;
    p.invert = channel.bInvert != 0;
    const bool stream = channel.nCommType == 1;
    const bool packet = channel.nCommType == 0 || channel.nCommType == 4;
    // A bad range leaves this channel undrawn, and only this one.
    if (p.F <= 0 || (!stream && !packet) || p.R < 1 || p.W <= 0 || p.W > kMaxPlotSide || p.H < 0 ||
        p.H > kMaxPlotSide || p.S <= 0 || p.V < 0 || p.V >= N)
        return curve;
    p.kY = static_cast<float>(p.H) / static_cast<float>(p.R);
    CurveOut out(curve);

    const auto screenOf = [&](bool straight) {
        if (straight)
            return TrendScreen::Straight;
        return p.F == N ? TrendScreen::Wrapped : TrendScreen::Partial;
    };
    if (stream) {
        if (p.S < p.W) {
            curve.mode = TrendCurveMode::Samples;
            curve.screen = screenOf(p.S <= p.V);
            StreamSamples(p, curve.screen, reader, out);
        } else {
            curve.mode = TrendCurveMode::Columns;
            curve.screen = screenOf(p.S <= p.V);
            Columns(p, curve.screen, reader, out);
        }
        return curve;
    }
    const float spp = static_cast<float>(p.S) / static_cast<float>(p.W);
    if (p.S >= p.W && spp >= 64.0f) {
        curve.mode = TrendCurveMode::Columns;
        curve.screen = screenOf(p.S <= p.V);
        Columns(p, curve.screen, reader, out);
        return curve;
    }
    curve.mode = p.S < p.W ? TrendCurveMode::Interpolated : TrendCurveMode::PacketSegments;
    curve.screen = screenOf(p.S < p.V);
    if (curve.screen == TrendScreen::Wrapped) {
        WrappedPackets(p, reader, out);
        return curve;
    }
    const bool straight = curve.screen == TrendScreen::Straight;
    const long long from = straight ? p.V : p.V - 1;
    const long long stop = straight ? std::max<long long>(p.V - p.S, 64) : 63;
    if (curve.mode == TrendCurveMode::Interpolated)
        InterpolatedPackets(p, from, stop, reader, out);
    else
        SegmentPackets(p, from, stop, reader, out);
    return curve;
}

// ---------------------------------------------------------------------------------------------
// The trend's frame

void CTrendSampleReader::ReadRange(int first, int count, int* out)
{
    for (int done = 0; done < count;) {
        const int n = std::min(kRangeBatch, count - done);
        if (m_trend.CopySamples(m_channel, first + done, n, out + done) != n)
            std::fill_n(out + done, n, OSCI_NO_SAMPLE);
        done += n;
    }
}

void CTrendSampleReader::ReadAt(const int* indexes, int count, int* out)
{
    for (int done = 0; done < count;) {
        const int n = std::min(kIndexBatch, count - done);
        m_trend.GatherSamples(m_channel, indexes + done, n, out + done);
        done += n;
    }
}

void CTrendSampleReader::Reduce(const tagTrendSpan* spans, int count, tagTrendMinMax* out)
{
    for (int done = 0; done < count;) {
        const int n = std::min(kSpanBatch, count - done);
        m_trend.ReduceSpans(m_channel, spans + done, n, out + done);
        done += n;
    }
}

tagTrendCurveFrame TrendCurveFrame(const CTrend& trend)
{
    tagTrendCurveFrame frame;
    frame.plot = trend.GetPlotRect();
    std::lock_guard<std::recursive_mutex> guard(trend.GetLock());
    frame.nViewPos = trend.GetViewPos();
    frame.nFillCount = trend.GetFillCount();
    frame.nSamplesPerScreen = trend.GetSamplesPerScreen();
    const COsciChannelSet* set = GetOsciChannelSet();
    const int zoom = trend.GetZoomUndo();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        const tagOsciChannel& ch = set->aChannel[i];
        if (!ch.bUsed || !ch.bShown)
            continue;
        tagTrendCurveChannel c;
        c.nIndex = i;
        c.nCommType = ch.nCommType;
        CTrend::DisplayBoundsOf(ch, set->zoomUndo, i, zoom, &c.nUpper, &c.nLower);
        c.bInvert = ch.bInvert;
        c.crColor = ch.crColor;
        c.nLineWidth = ch.nLineWidth;
        c.nLineStyle = ch.nLineStyle;
        frame.channels.push_back(c);
    }
    return frame;
}

std::vector<tagTrendCurve> TrendCurves(const CTrend& trend, const tagTrendCurveFrame& frame)
{
    std::vector<tagTrendCurve> curves;
    curves.reserve(frame.channels.size());
    for (const tagTrendCurveChannel& c : frame.channels) {
        CTrendSampleReader reader(trend, c.nIndex);
        curves.push_back(TrendChannelCurve(frame, c, reader));
    }
    return curves;
}

void CTrend::DrawCurves(QPainter* dc)
{
    if (!dc)
        return;
    const tagTrendCurveFrame frame = TrendCurveFrame(*this);
    if (frame.nFillCount <= 0)
        return;
    PaintTrendCurves(dc, frame, TrendCurves(*this, frame));
}
