// The back layer of the page: the dotted grid, the frame with its ticks, the time labels below
// the plot and the value scales beside it.
#include "TrendDraw.h"

#include "CrtText.h"
#include "ModelTexts.h"
#include "TrendShared.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Label times are reduced modulo this, so a value handed to ClockText stays within 0 to 3599999
// ms.
constexpr int kHourMs = 3600000;
constexpr int kLabelHeight = 15;

// A rectangle given by its edges as the page counts them (right and bottom exclusive).
QRect Box(int left, int top, int right, int bottom)
{
    // The point and size constructor gives a width of exactly right - left; QRect built from two
    // corner points would count the second corner as inside the box.
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

using trend_shared::Trunc;

// Expects milliseconds already wrapped into the hour, since the minutes are not reduced here:
// 754321 gives "12:34:321".
QString ClockText(long long t)
{
    const int ms = static_cast<int>(t);
    return QString::asprintf("%02d:%02d:%03d", ms / 60000, (ms % 60000) / 1000, ms % 1000);
}

using trend_shared::DigitsOf;

} // namespace

// ---------------------------------------------------------------------------------------------
// Grid and frame

std::vector<QLine> TrendGridLines(const tagTrendRect& plot)
{
    std::vector<QLine> lines;
    const int w = plot.right - plot.left;
    const int h = plot.bottom - plot.top;
    // Whole pixels per division, so the rightmost division takes the remainder: a plot 403 wide
    // has lines at offsets 100, 200 and 300 and a last division of 103.
    const int step = w / 4;
    for (int k = 1; k <= 3; ++k)
        lines.emplace_back(plot.left + k * step, plot.top, plot.left + k * step, plot.bottom);
    for (int k = 1; k <= 7; ++k) {
        // Each row is worked out from the full height instead of adding up a truncated step, so
        // the rounding does not accumulate: with h = 300 the first rows lie at offsets 37, 75 and
        // 112.
        const int y = plot.top + Trunc(static_cast<float>(h) * static_cast<float>(k) / 8.0f);
        lines.emplace_back(plot.left, y, plot.right, y);
    }
    return lines;
}

std::vector<QLine> TrendFrameLines(const tagTrendRect& plot)
{
    const int left = plot.left;
    const int top = plot.top;
    const int right = plot.right;
    const int bottom = plot.bottom;
    std::vector<QLine> lines;
    // Three sides, no bottom: the time ticks close the frame there.
    lines.emplace_back(left - 3, top - 1, right + 3, top - 1);
    lines.emplace_back(left - 3, top - 1, left - 3, bottom - 2);
    lines.emplace_back(right + 3, top - 1, right + 3, bottom - 2);
    // Value ticks on both sides: 8 divisions of 5, the frame one pixel taller than the grid.
    const float h1 = static_cast<float>(bottom - top + 1);
    for (int i = 0; i < 8; ++i) {
        // The division's position stays a float and the minor ticks start from it, so every tick
        // is truncated once only. With top = 0 and bottom = 319, h1 is 320 and division 1 starts
        // at row 39, its first minor tick at 47.
        const float major = static_cast<float>(top - 1) + h1 * static_cast<float>(i) / 8.0f;
        const int y = Trunc(major);
        lines.emplace_back(left - 3, y, left - 10, y);
        lines.emplace_back(right + 3, y, right + 10, y);
        for (int j = 1; j <= 4; ++j) {
            const int ym = Trunc(major + static_cast<float>(j) * (h1 / 8.0f) / 5.0f);
            lines.emplace_back(left - 3, ym, left - 6, ym);
            lines.emplace_back(right + 3, ym, right + 6, ym);
        }
    }
    // The loop places ticks only at the upper end of each division; the tick at the lower end of
    // the scale is added here, on the row where the frame's sides end.
    lines.emplace_back(left - 3, bottom - 2, left - 10, bottom - 2);
    lines.emplace_back(right + 3, bottom - 2, right + 10, bottom - 2);
    // Time ticks: 4 divisions of 5 along a line below the plot.
    lines.emplace_back(left, bottom + 3, right, bottom + 3);
    // The same whole-pixel quarter as in TrendGridLines, so the long ticks stand under the
    // vertical grid lines.
    const int quarter = (right - left) / 4;
    int x = left;
    for (int k = 0; k < 4; ++k, x += quarter) {
        lines.emplace_back(x, bottom + 3, x, bottom + 10);
        for (int j = 1; j <= 4; ++j) {
            // Minor ticks use the exact quarter: at a width of 403 they are 20.15 pixels apart,
            // which puts the fourth at offset 80.
            const int xm = x + static_cast<int>(j * (static_cast<double>(right - left) / 4.0) / 5.0);
            lines.emplace_back(xm, bottom + 3, xm, bottom + 6);
        }
    }
    // Four whole-pixel quarters can end up to 3 pixels short of the right edge, so the last long
    // tick is placed at the edge itself.
    lines.emplace_back(right, bottom + 3, right, bottom + 10);
    return lines;
}

// ---------------------------------------------------------------------------------------------
// Time axis

std::vector<tagTrendLabel> TrendTimeAxisLabels(const tagTrendTimeAxisInput& in, COLORREF textColor, bool withCaption,
                                               const QString& caption)
{
    const tagTrendRect& p = in.plot;
    const int cx = (p.left + p.right) / 2;
    std::vector<tagTrendLabel> labels;
    if (withCaption)
        labels.push_back({Box(cx - 295, p.top - 29, cx + 295, p.top - 14),
                          caption + CTrend::FormatTime(in.fTimePerScreen), textColor, Qt::AlignHCenter});

    // The right edge's time within the hour; the hour and the date are not shown.
    int m = 0;
    int s = 0;
    int ms = 0;
    if (in.bContinuous) {
        m = in.nNowMinute;
        s = in.nNowSecond;
        ms = in.nNowMs;
    } else {
        // The sample at index nViewPos closes nViewPos + 1 sample intervals since the start, each
        // nPacketPeriod / OSCI_PACKET_SAMPLES ms long. Multiplying first keeps the fraction, and
        // 64 bits keep the product from overflowing.
        const long long t = static_cast<long long>(in.nStartMinute) * 60000 +
                            static_cast<long long>(in.nStartSecond) * 1000 + in.nStartMs +
                            (static_cast<long long>(in.nViewPos) + 1) * in.nPacketPeriod / OSCI_PACKET_SAMPLES;
        // The remainder takes the sign of t in C++, so an hour is added and the remainder taken
        // again; -500 becomes 3599500.
        const long long inHour = ((t % kHourMs) + kHourMs) % kHourMs;
        m = static_cast<int>(inHour / 60000);
        s = static_cast<int>((inHour % 60000) / 1000);
        ms = static_cast<int>(inHour % 1000);
    }
    const long long edge = static_cast<long long>(m) * 60000 + static_cast<long long>(s) * 1000 + ms;
    labels.push_back(
        {Box(p.right - 25, p.bottom + 9, p.right + 40, p.bottom + 24), ClockText(edge), textColor, Qt::AlignLeft});

    // One label per division to the left, wrapped into the hour (also for more than an hour
    // across the plot).
    const float perDivision = in.fTimePerScreen * 1000.0f / 4.0f;
    // Zero, a negative value or NaN gives a step of 0, and all five labels then show the edge's
    // time. The upper limit keeps the conversion to an integer defined and 4 * d within range.
    const long long d = perDivision > 0.0f ? static_cast<long long>(std::min(perDivision, 4.0e12f)) : 0;
    const int w = p.right - p.left;
    // In the order of k, from one division left of the right edge to the left edge; the times
    // below depend on this order.
    const int xs[4] = {p.right - w / 4, cx, p.right - (3 * w) / 4, p.left};
    for (int k = 1; k <= 4; ++k) {
        // With 10 s across the plot d is 2500, so an edge at 00:01:000 is followed by 59:58:500,
        // 59:56:000, 59:53:500 and 59:51:000.
        long long t = edge - k * d;
        t = ((t % kHourMs) + kHourMs) % kHourMs;
        const int x = xs[k - 1];
        labels.push_back({Box(x - 25, p.bottom + 9, x + 40, p.bottom + 24), ClockText(t), textColor, Qt::AlignLeft});
    }
    return labels;
}

tagTrendTimeAxisInput TrendTimeAxisState(const CTrend& trend)
{
    tagTrendTimeAxisInput in;
    in.plot = trend.GetPlotRect();
    QDateTime start;
    {
        // Position, start time and packet period are combined into one time later, so they must
        // come from the same moment; a start time from one run with a position from another would
        // give a time that belongs to neither.
        std::lock_guard<std::recursive_mutex> guard(trend.GetLock());
        in.nViewPos = trend.GetViewPos();
        in.bContinuous = trend.IsContinuous() != 0;
        in.nPacketPeriod = trend.GetSamplePeriod();
        in.fTimePerScreen = trend.GetTimePerScreen();
        start = trend.GetStartTime();
    }
    const QTime st = start.time();
    in.nStartMinute = st.minute();
    in.nStartSecond = st.second();
    in.nStartMs = st.msec();
    // Without a running acquisition the clock fields stay 0, and TrendTimeAxisLabels does not read
    // them.
    if (in.bContinuous) {
        const QTime now = trend.GetClock()->Now().time();
        in.nNowMinute = now.minute();
        in.nNowSecond = now.second();
        in.nNowMs = now.msec();
    }
    return in;
}

// ---------------------------------------------------------------------------------------------
// Value axes

QString TrendAxisLabelText(int v, const tagTrendAxisChannel& c, bool fileView, bool middle)
{
    // Scales v by fRated / nFullScale: v = 5000 with a rated value of 2.5 and a full scale of
    // 10000 gives 1.25. nRatedScale sets only the number of decimals.
    const auto rated = [&]() -> QString {
        if (c.nFullScale == 0)
            return QString();
        const float x = static_cast<float>(v) * c.fRated / static_cast<float>(c.nFullScale);
        return FormatFixed(static_cast<double>(x), DigitsOf(c.nRatedScale));
    };
    switch (c.nConvert) {
    case 0: {
        if (c.sScale == 1) {
            // Between bounds 0 and 1 the middle value would be 0 again, so its label is left
            // empty; between 0 and 2 it shows 1. The difference is taken in 64 bits because two
            // int bounds can lie further apart than an int holds.
            const long long half = (static_cast<long long>(c.nUpper) - c.nLower) / 2;
            if (middle && half < 1)
                return QString();
            return QString::number(v);
        }
        if (c.sScale == 0)
            return QString();
        // A negative scale divides by its magnitude and gets one decimal less than DigitsOf
        // returns, but never fewer than none.
        const int decimals = std::max(0, DigitsOf(c.sScale) - (c.sScale < 0 ? 1 : 0));
        const float x = static_cast<float>(v) / static_cast<float>(std::abs(static_cast<int>(c.sScale)));
        return FormatFixed(static_cast<double>(x), decimals);
    }
    case 1:
    case 3: return rated();
    case 2:
    case 4:
    case 5:
    case 6: {
        // This has to come before the term check: TrendAxisChannels reads no terms in file view,
        // so bTermValue is false there and the label would be empty.
        if (fileView)
            return rated();
        if (!c.bTermValue)
            return QString();
        // One product covers both zero cases, and forming it in float avoids an integer overflow.
        const float divisor = static_cast<float>(c.nFullScale) * static_cast<float>(std::abs(c.nTermScale));
        if (divisor == 0.0f)
            return QString();
        // Widened to int first, since a 16-bit parameter plus 2000 may no longer fit 16 bits.
        const int parameter = c.nConvert == 5 ? static_cast<int>(c.nTermValue) + 2000 : static_cast<int>(c.nTermValue);
        // As the read-outs: the term's factor too, so a scale and a read-out of one value agree.
        float x = static_cast<float>(v) * static_cast<float>(parameter);
        if (c.bTermFactor)
            x = x * c.fTermFactor;
        // For example v = 500, a parameter of 150, no factor, a full scale of 1000 and a term
        // scale of -10 give 75000 / 10000 = 7.5.
        return FormatFixed(static_cast<double>(x / divisor), DigitsOf(c.nRatedScale));
    }
    default: return QString();
    }
}

std::vector<tagTrendLabel> TrendValueAxisLabels(const tagTrendRect& plot, const tagTrendAxisChannel* channels,
                                                bool fileView)
{
    std::vector<tagTrendLabel> labels;
    // Counts every used and shown channel, even beyond the four that get a scale; the count
    // decides how many scales each side stacks.
    int shown = 0;
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        if (channels[i].bUsed && channels[i].bShown)
            ++shown;
    const int h = plot.bottom - plot.top;
    int scaled = 0;
    // Goes through display places, not channel indexes. An empty place or a hidden channel uses up
    // no scale, and if two used channels share a place the lower index wins.
    for (int p = 0; p < OSCI_CHANNEL_COUNT && scaled < 4; ++p) {
        const tagTrendAxisChannel* c = nullptr;
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            if (channels[i].bUsed && channels[i].nOrder == p) {
                c = &channels[i];
                break;
            }
        if (!c || !c->bShown)
            continue;
        const bool left = scaled % 2 == 0;
        // The scale's position within its side: scales 0 and 1 get j = 0, scales 2 and 3 get j =
        // 1.
        const int j = left ? scaled / 2 : (scaled - 1) / 2;
        // The left side takes the larger half: three shown channels give two scales on the left
        // and one on the right. The cap of 2 holds when more than four are shown.
        const int n = std::min(left ? shown - shown / 2 : shown / 2, 2);
        const int half = n / 2;
        // Adding half the 64-bit difference to the lower bound cannot overflow: -5 and 10 give -5
        // + 7 = 2.
        const int middle =
            static_cast<int>(static_cast<long long>(c->nLower) + (static_cast<long long>(c->nUpper) - c->nLower) / 2);
        const int values[3] = {c->nLower, middle, c->nUpper};
        // Two scales on a side are stacked 15 pixels apart, the first below the second: j = 0 sits
        // at bottom, centre + 15 and top + 15, j = 1 at bottom - 15, centre and top. A single
        // scale sits on the three rows themselves.
        const int ys[3] = {plot.bottom - 15 * j, plot.top + h / 2 + 15 * (half - j), plot.top + 15 * (n - 1 - j)};
        for (int k = 0; k < 3; ++k) {
            const float y = static_cast<float>(ys[k]);
            // The box is centred on the row and 15 pixels high: y = 100 gives 92 to 107.
            const int y0 = Trunc(y - 7.5f);
            const int y1 = Trunc(y + 7.5f);
            const QRect box =
                left ? Box(plot.left - 130, y0, plot.left - 15, y1) : Box(plot.right + 15, y0, plot.right + 130, y1);
            labels.push_back({box, TrendAxisLabelText(values[k], *c, fileView, k == 1), c->crColor,
                              left ? Qt::AlignRight : Qt::AlignLeft});
        }
        ++scaled;
    }
    return labels;
}

std::vector<tagTrendAxisChannel> TrendAxisChannels(const CTrend& trend)
{
    std::vector<tagTrendAxisChannel> out(OSCI_CHANNEL_COUNT);
    // The term references are copied under the trend lock and read after it is released, so the
    // trend lock is not held while a drive's lock is taken.
    tagOsciTermRef terms[OSCI_CHANNEL_COUNT];
    {
        std::lock_guard<std::recursive_mutex> guard(trend.GetLock());
        const COsciChannelSet* set = GetOsciChannelSet();
        const int zoom = trend.GetZoomUndo();
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
            const tagOsciChannel& ch = set->aChannel[i];
            tagTrendAxisChannel& a = out[static_cast<size_t>(i)];
            a.bUsed = ch.bUsed;
            a.bShown = ch.bShown;
            a.nOrder = ch.nOrder;
            a.crColor = ch.crColor;
            CTrend::DisplayBoundsOf(ch, set->zoomUndo, i, zoom, &a.nUpper, &a.nLower);
            a.sScale = ch.sScale;
            a.nConvert = ch.nConvert;
            a.fRated = ch.fRated;
            a.nFullScale = ch.nFullScale;
            a.nRatedScale = ch.nRatedScale;
            a.nTermScale = ch.nTermScale[0];
            a.bTermFactor = ch.bTermFactor[0];
            a.fTermFactor = ch.fTermFactor[0];
            terms[i] = ch.pTermValue[0];
        }
    }
    // The live kinds read their drive's current parameter on every redraw, under the drive's
    // lock only.
    if (!IsOsciFileView())
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
            tagTrendAxisChannel& a = out[static_cast<size_t>(i)];
            // Kinds 2, 4, 5 and 6 are those for which TrendAxisLabelText uses the term; the two
            // must change together, because a live kind left out here gets an empty label.
            if (a.bUsed && a.bShown && a.nConvert >= 2 && a.nConvert <= 6 && a.nConvert != 3) {
                std::uint16_t value = 0;
                // After a failed read nTermValue means nothing; bTermValue is what
                // TrendAxisLabelText checks first.
                a.bTermValue = ReadOsciTermValue(terms[i], &value);
                a.nTermValue = value;
            }
        }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The trend's layers

void CTrend::DrawGrid(QPainter* dc)
{
    if (!dc)
        return;
    PaintTrendLines(dc, TrendGridLines(m_rcPlot), TrendDotPen(m_crGrid));
}

void CTrend::DrawFrame(QPainter* dc, int draw)
{
    if (!dc || !draw)
        return;
    PaintTrendLines(dc, TrendFrameLines(m_rcPlot), TrendPen(m_crFrame, 1, 0));
}

void CTrend::DrawTimeAxis(QPainter* dc, int withCaption)
{
    if (!dc)
        return;
    const QString caption = withCaption ? ModelText(QStringLiteral("IDS_CTrend_str1")) : QString();
    PaintTrendLabels(dc, TrendTimeAxisLabels(TrendTimeAxisState(*this), m_crText, withCaption != 0, caption),
                     TrendAxisFont());
}

void CTrend::DrawValueAxes(QPainter* dc, int draw)
{
    if (!dc || !draw)
        return;
    const std::vector<tagTrendAxisChannel> channels = TrendAxisChannels(*this);
    // The file view flag must agree with the one TrendAxisChannels saw, since it decided there
    // whether the terms were read.
    PaintTrendLabels(dc, TrendValueAxisLabels(m_rcPlot, channels.data(), IsOsciFileView()), TrendAxisFont());
}
