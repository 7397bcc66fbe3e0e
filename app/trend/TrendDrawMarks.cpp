// The cursors over the plot and the legend of the printed page: what to draw, worked out from
// values copied out of the trend, and the thin painting of it.
//
// Cursor lines are drawn in NOT XOR (dest = NOT (pen XOR dest)), so drawing a line a second time
// restores what was under it: a cursor moves on the window without the plot being redrawn. Two
// coinciding lines would cancel each other, so coinciding cursors are one line.
#include "TrendDraw.h"

#include "ModelTexts.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

class PainterScope {
public:
    explicit PainterScope(QPainter* dc) : m_dc(dc)
    {
        m_dc->save();
        m_dc->setRenderHint(QPainter::Antialiasing, false);
    }
    ~PainterScope() { m_dc->restore(); }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

private:
    QPainter* m_dc;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Cursors

std::vector<QLine> TrendGdiLine(QPoint from, QPoint to)
{
    if (from == to)
        return {};
    // The end point is left out, as a line to it on the window leaves it out.
    if (from.x() == to.x())
        return {QLine(from.x(), from.y(), to.x(), to.y() + (to.y() > from.y() ? -1 : 1))};
    if (from.y() == to.y())
        return {QLine(from.x(), from.y(), to.x() + (to.x() > from.x() ? -1 : 1), to.y())};
    return {QLine(from, to)};
}

tagTrendCursorPlan TrendCursorPlan(const tagTrendCursorInput& in, bool full)
{
    tagTrendCursorPlan plan;
    const tagTrendRect& p = in.plot;
    const int xA = p.left + in.nCursorA;
    const int xB = p.right - in.nCursorB;
    // The strip reaches down to the handles' lowest row, so that a moved handle leaves nothing.
    plan.strip = QRect(p.left - 4, p.top - 12, p.right - p.left + 8, 12);
    plan.crPage = in.crPage;
    plan.handleA = QRect(xA - 4, p.top - 12, 8, 12);
    plan.handleB = QRect(xB - 4, p.top - 12, 8, 12);
    plan.crHandleA = in.bASelected ? TREND_SELECTED_COLOR : TREND_HANDLE_COLOR;
    plan.crHandleB = in.bBSelected ? TREND_SELECTED_COLOR : TREND_HANDLE_COLOR;

    const QPoint aTop(xA, p.top);
    const QPoint aBottom(xA, p.bottom + 2);
    const QPoint bTop(xB, p.top);
    const QPoint bBottom(xB, p.bottom + 2);
    const auto add = [](std::vector<QLine>& into, QPoint from, QPoint to) {
        const std::vector<QLine> l = TrendGdiLine(from, to);
        into.insert(into.end(), l.begin(), l.end());
    };
    if (full) {
        add(plan.draw, aTop, aBottom);
        if (!in.bCoincide)
            add(plan.draw, bTop, bBottom);
    } else {
        add(plan.erase, in.drawn[0], in.drawn[1]);
        if (in.drawn[0].x() != in.drawn[2].x())
            add(plan.erase, in.drawn[2], in.drawn[3]);
        add(plan.draw, bTop, bBottom);
        if (!in.bCoincide)
            add(plan.draw, aTop, aBottom);
    }
    plan.drawn[0] = aTop;
    plan.drawn[1] = aBottom;
    plan.drawn[2] = bTop;
    plan.drawn[3] = bBottom;
    return plan;
}

void PaintTrendCursors(QPainter* dc, const tagTrendCursorPlan& plan)
{
    if (!dc)
        return;
    PainterScope scope(dc);
    dc->fillRect(plan.strip, TrendColor(plan.crPage));
    // The outline is the caller's pen; a cosmetic pen of width 1 covers the rectangle's last
    // column and row, as the handle rectangle does not.
    dc->setBrush(TrendColor(plan.crHandleA));
    dc->drawEllipse(plan.handleA.adjusted(0, 0, -1, -1));
    dc->setBrush(TrendColor(plan.crHandleB));
    dc->drawEllipse(plan.handleB.adjusted(0, 0, -1, -1));
    dc->setBrush(Qt::NoBrush);

    dc->setPen(TrendPen(TREND_CURSOR_COLOR, 1, 0));
    const QPaintEngine* engine = dc->paintEngine();
    if (engine && engine->type() == QPaintEngine::Raster) {
        dc->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        // Each line on its own: lines of one call that share pixels must still cancel there.
        for (const QLine& l : plan.erase)
            dc->drawLine(l);
        for (const QLine& l : plan.draw)
            dc->drawLine(l);
    } else if (!plan.draw.empty()) {
        // A printer or a PDF has no raster operations and nothing to remove: plain lines.
        dc->drawLines(plan.draw.data(), static_cast<int>(plan.draw.size()));
    }
}

void CTrend::DrawCursors(QPainter* dc, int full)
{
    if (!dc)
        return;
    tagTrendCursorInput in;
    in.plot = m_rcPlot;
    in.nCursorA = m_nCursorA;
    in.nCursorB = m_nCursorB;
    in.bCoincide = m_bCursorsCoincide;
    in.bASelected = m_bCursorASelected;
    in.bBSelected = m_bCursorBSelected;
    std::copy(std::begin(m_ptDrawnCursor), std::end(m_ptDrawnCursor), std::begin(in.drawn));
    in.crPage = m_crPage;
    const tagTrendCursorPlan plan = TrendCursorPlan(in, full != 0);
    PaintTrendCursors(dc, plan);
    std::copy(std::begin(plan.drawn), std::end(plan.drawn), std::begin(m_ptDrawnCursor));
}

// ---------------------------------------------------------------------------------------------
// Printed legend

tagTrendLegend TrendLegendLayout(const tagTrendLegendInput& in, int rowHeight, int digitWidth,
                                 const TrendTextWidth& width)
{
    tagTrendLegend legend;
    const int h = rowHeight;
    const int d = digitWidth;
    int nameWidth = width(in.headers[0]);
    for (const tagTrendLegendRow& row : in.rows)
        nameWidth = std::max(nameWidth, width(row.widthName));

    int x[11];
    x[0] = in.plot.left - (in.plot.left - in.outer.left) / 2;
    x[1] = x[0] + nameWidth;
    const int colourLeft = x[1] + 20;
    x[2] = colourLeft + width(in.headers[1]);
    const int valuesLeft = x[2] + d / 2;
    // Column k (0 to 9) spans [left(k), x[k + 1]).
    int lefts[10];
    lefts[0] = x[0];
    lefts[1] = colourLeft;
    lefts[2] = valuesLeft;
    x[3] = valuesLeft + d;
    for (int k = 3; k < 10; ++k) {
        lefts[k] = x[k];
        x[k + 1] = x[k] + d;
    }
    const int y0 = in.nTop + 10;
    const auto alignOf = [](int column) { return column <= 1 ? Qt::AlignLeft : Qt::AlignHCenter; };
    for (int k = 0; k < 10; ++k) {
        legend.columns[k] = QRect(lefts[k], y0, x[k + 1] - lefts[k], h);
        legend.cells.push_back({legend.columns[k], in.headers[k], 0, alignOf(k)});
    }
    for (size_t r = 0; r < in.rows.size(); ++r) {
        const tagTrendLegendRow& row = in.rows[r];
        const int top = y0 + static_cast<int>(r + 1) * h;
        const int bottom = top + h;
        legend.cells.push_back({QRect(lefts[0], top, x[1] - lefts[0], h), row.cells[0], 0, Qt::AlignLeft});
        legend.swatches.push_back(QRect(lefts[1], top + h / 3, x[2] - lefts[1], (bottom - h / 3) - (top + h / 3)));
        legend.swatchColors.push_back(row.crColor);
        for (int k = 2; k < 10; ++k)
            legend.cells.push_back(
                {QRect(lefts[k], top, x[k + 1] - lefts[k], h), row.cells[k - 1], 0, Qt::AlignHCenter});
    }
    return legend;
}

tagTrendLegendInput TrendLegendState(CTrend& trend, int top)
{
    tagTrendLegendInput in;
    in.plot = trend.GetPlotRect();
    in.outer = trend.GetOuterRect();
    in.nTop = top;
    static const char* const kHeaders[10] = {"IDS_CFormviewOsciListBar_str1", "IDS_CFormviewOsciListBar_str12",
                                             "IDS_CFormViewMould_str16",      "IDS_CFormViewMould_str17",
                                             "IDS_CFormViewMould_str18",      "IDS_CFormViewMould_str19",
                                             "IDS_CFormViewMould_str20",      "IDS_CFormviewModifyPara_str5",
                                             "IDS_CFormviewModifyPara_str4",  "IDS_CFormViewMould_str2"};
    for (int k = 0; k < 10; ++k)
        in.headers[k] = ModelText(QString::fromLatin1(kHeaders[k]));
    in.headers[0] += QLatin1Char(':');

    // Every used and shown channel, whatever its index: deleting a channel leaves a hole in the
    // indexes and lowers the count, so the count is no bound for the rows.
    std::vector<std::pair<int, COLORREF>> shown;
    {
        std::lock_guard<std::recursive_mutex> guard(trend.GetLock());
        const COsciChannelSet* set = GetOsciChannelSet();
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
            const tagOsciChannel& c = set->aChannel[i];
            if (c.bUsed && c.bShown)
                shown.emplace_back(i, c.crColor);
        }
    }
    const QString timeDelta = trend.FormatCursorTimeDelta();
    for (const auto& [i, colour] : shown) {
        tagTrendLegendRow row;
        row.nIndex = i;
        row.crColor = colour;
        // The name as the list shows it; it also brings the stored name up to date.
        row.widthName = trend.FormatChannelName(i);
        {
            std::lock_guard<std::recursive_mutex> guard(trend.GetLock());
            row.cells[0] = GetOsciChannelSet()->aChannel[i].szName;
        }
        row.cells[1] = trend.FormatLastValue(i);
        row.cells[2] = trend.FormatCursorAValue(i);
        row.cells[3] = trend.FormatCursorBValue(i);
        row.cells[4] = trend.FormatCursorDelta(i);
        row.cells[5] = timeDelta;
        row.cells[6] = trend.FormatMaxValue(i);
        row.cells[7] = trend.FormatMinValue(i);
        row.cells[8] = trend.FormatChannelUnit(i);
        in.rows.push_back(std::move(row));
    }
    return in;
}

void PaintTrendLegend(QPainter* dc, const tagTrendLegend& legend)
{
    if (!dc)
        return;
    PainterScope scope(dc);
    for (size_t k = 0; k < legend.swatches.size(); ++k) {
        dc->setBrush(TrendColor(legend.swatchColors[k]));
        dc->drawRect(legend.swatches[k].adjusted(0, 0, -1, -1));
    }
    dc->setBrush(Qt::NoBrush);
    for (const tagTrendLabel& l : legend.cells)
        if (!l.text.isEmpty())
            dc->drawText(l.rect, static_cast<int>(l.align | Qt::AlignVCenter | Qt::TextSingleLine), l.text);
}

void CTrend::DrawLegend(QPainter* dc, int top)
{
    if (!dc)
        return;
    const QFontMetrics fm(dc->font(), dc->device());
    // The row height is the font's cell with its internal leading (the cell less the em).
    const QFont& font = dc->font();
    const double em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * fm.fontDpi() / 72.0;
    const int leading = std::max(0, fm.height() - static_cast<int>(std::lround(em)));
    const int rowHeight = fm.height() + leading;
    const int digitWidth = fm.horizontalAdvance(QStringLiteral("0123456789"));
    const tagTrendLegend legend = TrendLegendLayout(TrendLegendState(*this, top), rowHeight, digitWidth,
                                                    [&fm](const QString& text) { return fm.horizontalAdvance(text); });
    PaintTrendLegend(dc, legend);
}
