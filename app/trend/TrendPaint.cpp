// Handing the page's primitives to a QPainter: pens and the axis font as the page defines them,
// one drawLines call per pen, aliased, and the painter left as it was found.
#include "TrendDraw.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <atomic>

namespace {

constexpr int kCellHeight = 15;

// The dash patterns of the stored pen styles, in pixels: dash, dot, dash-dot, dash-dot-dot.
QList<qreal> DashPattern(int style)
{
    switch (style) {
    case 1: return {18, 6};
    case 2: return {3, 3};
    case 3: return {9, 6, 3, 6};
    case 4: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

// Saves the painter's state and turns antialiasing off for the time of one layer.
class AliasedScope {
public:
    explicit AliasedScope(QPainter* dc) : m_dc(dc)
    {
        m_dc->save();
        m_dc->setRenderHint(QPainter::Antialiasing, false);
        m_dc->setRenderHint(QPainter::TextAntialiasing, true);
    }
    ~AliasedScope() { m_dc->restore(); }
    AliasedScope(const AliasedScope&) = delete;
    AliasedScope& operator=(const AliasedScope&) = delete;

private:
    QPainter* m_dc;
};

QFont BaseAxisFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Weight(500));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

} // namespace

QColor TrendColor(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QFont TrendAxisFont()
{
    // The height of 15 is the font's cell (ascent and descent); the largest pixel size whose
    // cell fits is found once.
    static std::atomic<int> pixelSize{0};
    QFont font = BaseAxisFont();
    int size = pixelSize.load();
    if (size == 0) {
        size = kCellHeight;
        for (; size > 6; --size) {
            font.setPixelSize(size);
            if (QFontMetrics(font).height() <= kCellHeight)
                break;
        }
        pixelSize.store(size);
    }
    font.setPixelSize(size);
    return font;
}

QPen TrendPen(COLORREF colour, int width, int style)
{
    QPen pen(TrendColor(colour));
    pen.setCosmetic(true);
    if (width <= 1) {
        pen.setWidth(1);
        // Both end points drawn.
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        const QList<qreal> dashes = DashPattern(style);
        if (!dashes.isEmpty())
            pen.setDashPattern(dashes);
    } else {
        pen.setWidth(width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QPen TrendDotPen(COLORREF colour) { return TrendPen(colour, 1, 2); }

void PaintTrendLines(QPainter* dc, const std::vector<QLine>& lines, const QPen& pen)
{
    if (!dc || lines.empty())
        return;
    AliasedScope scope(dc);
    dc->setPen(pen);
    dc->drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PaintTrendLabels(QPainter* dc, const std::vector<tagTrendLabel>& labels, const QFont& font)
{
    if (!dc || labels.empty())
        return;
    AliasedScope scope(dc);
    dc->setFont(font);
    for (const tagTrendLabel& l : labels) {
        if (l.text.isEmpty())
            continue;
        dc->setPen(TrendColor(l.color));
        dc->drawText(l.rect, static_cast<int>(l.align | Qt::AlignVCenter | Qt::TextSingleLine), l.text);
    }
}

void PaintTrendCurves(QPainter* dc, const tagTrendCurveFrame& frame, const std::vector<tagTrendCurve>& curves)
{
    if (!dc || curves.empty())
        return;
    AliasedScope scope(dc);
    for (const tagTrendCurve& curve : curves) {
        const auto it = std::find_if(frame.channels.begin(), frame.channels.end(),
                                     [&](const tagTrendCurveChannel& c) { return c.nIndex == curve.nIndex; });
        if (it == frame.channels.end())
            continue;
        if (!curve.lines.empty()) {
            dc->setPen(TrendPen(it->crColor, it->nLineWidth, it->nLineStyle));
            dc->drawLines(curve.lines.data(), static_cast<int>(curve.lines.size()));
        }
        if (!curve.points.empty()) {
            dc->setPen(TrendPen(it->crColor, 1, 0));
            dc->drawPoints(curve.points.data(), static_cast<int>(curve.points.size()));
        }
    }
}
