/*
 * Paints a one-line power diagram and a framed backdrop for a picture with a progress display. The
 * overloads that take ids look up child widgets of a window, open a painter on that window and
 * pass the children's rectangles to the overloads that do the drawing. Positions are worked out as
 * parts of the given area, so the diagram scales with it. SwitchRect places the three switches,
 * and the wires are then drawn to the edges of those boxes. Switch states come from the object's
 * members and are only read here.
 */
#include "DiagramSketch.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// Finds a direct child by its "ctrlId" property, or returns null. Only direct children will do,
// because the callers use geometry(), which is relative to the parent, as window coordinates. A
// child without the property reads as 0, so id 0 would match the first such child.
QWidget* ChildById(QWidget* window, int id)
{
    if (!window)
        return nullptr;
    for (QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property("ctrlId").toInt() == id)
            return w;
    return nullptr;
}

const QColor kLine(40, 48, 60);

// Heights of the drawing as parts of the area's height, top to bottom.
constexpr double kSourceY = 0.08; // centre of the mains symbol
constexpr double kQfTop = 0.16;   // breaker QF
constexpr double kQfBottom = 0.37;
constexpr double kBusY = 0.45;  // the bus that feeds both contactors
constexpr double kKmTop = 0.50; // contactors KM1 and KM2
constexpr double kKmBottom = 0.71;
constexpr double kUnitTop = 0.79; // the two pairs of power units
constexpr double kUnitBottom = 0.95;

// Turns a part of the height into a y coordinate, rounded to the nearest pixel. With top 0 and
// height 400, 0.16 gives 64.
int At(const QRect& area, double part) { return area.top() + static_cast<int>(std::lround(area.height() * part)); }

// A small sine wave centred on c.
QPainterPath Sine(QPointF c, double halfWidth, double amplitude)
{
    QPainterPath path;
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = static_cast<double>(i) / kSteps;
        // t runs from 0 to 1 over one full period. Screen y grows downwards, so the sine is
        // subtracted to make the first half wave rise.
        const QPointF p(c.x() - halfWidth + 2 * halfWidth * t, c.y() - amplitude * std::sin(t * 2 * 3.14159265358979));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    return path;
}

} // namespace

// Box of the breaker (0), the left contactor (1) or, for any other value, the right one. In an
// area of 440 by 400 at the origin the boxes are 40 wide and centred on x 220, 110 and 330; the
// breaker runs from y 64 to 148. The width never falls below 16 pixels.
QRect CDiagramSketch::SwitchRect(const QRect& area, int which)
{
    const int w = std::max(area.width() / 11, 16);
    const int cx = which == 0   ? area.left() + area.width() / 2
                   : which == 1 ? area.left() + area.width() / 4
                                : area.left() + area.width() * 3 / 4;
    const int top = At(area, which == 0 ? kQfTop : kKmTop);
    const int bottom = At(area, which == 0 ? kQfBottom : kKmBottom);
    return QRect(cx - w / 2, top, w, bottom - top);
}

// Draws one switch in its box; a state that is neither closed nor open gets the grey dashed look.
// The painter's pen and brush are left changed, so the caller has to save and restore them.
void CDiagramSketch::DrawSwitch(QPainter& painter, const QRect& box, int state) const
{
    QColor fill, pen;
    Qt::PenStyle style = Qt::SolidLine;
    switch (state) {
    case SWITCH_CLOSED:
        fill = QColor(196, 238, 200);
        pen = QColor(20, 130, 50);
        break;
    case SWITCH_OPEN:
        fill = QColor(250, 210, 206);
        pen = QColor(200, 30, 30);
        break;
    default: // out of use
        fill = QColor(226, 226, 226);
        pen = QColor(140, 140, 140);
        style = Qt::DashLine;
        break;
    }
    painter.setPen(QPen(pen, 1, style));
    painter.setBrush(fill);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both are
    // reduced to keep it inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    // The blade: straight through when closed, swung aside when open or out of use.
    const int cx = box.center().x();
    // Hinge and contact sit a sixth of the height in from the ends. For the box from y 64 to 148,
    // whose bottom() is 147, that gives 133 and 78.
    const QPoint hinge(cx, box.bottom() - box.height() / 6);
    const QPoint contact(cx, box.top() + box.height() / 6);
    painter.setPen(QPen(pen, 3, style, Qt::RoundCap));
    painter.drawLine(QPoint(cx, box.top()), contact);
    painter.drawLine(hinge, QPoint(cx, box.bottom()));
    // The open blade keeps its hinge but ends near the right edge at about the contact's height,
    // which leaves a visible gap to the contact.
    if (state == SWITCH_CLOSED)
        painter.drawLine(hinge, contact);
    else
        painter.drawLine(hinge, QPoint(box.right() - 2, contact.y() + 2));
    // The hinge dot goes on last, over the ends of the lines that meet there.
    painter.setBrush(pen);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(hinge, 3, 3);
}

void CDiagramSketch::DrawDiagram(QPainter& painter, const QRect& area) const
{
    // Below 40 pixels either way nothing is painted, not even the background.
    if (area.width() < 40 || area.height() < 40)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(area);
    painter.fillRect(area, QColor(250, 251, 253));
    painter.setPen(QPen(QColor(150, 160, 175), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(0, 0, -1, -1));

    // The boxes come first because the wires take their x positions and end points from them.
    const QRect qf = SwitchRect(area, 0), km1 = SwitchRect(area, 1), km2 = SwitchRect(area, 2);
    const int cx = qf.center().x();
    const int sourceY = At(area, kSourceY);
    // The lower limits keep the symbols visible in a small area. At 440 by 400 the mains circle
    // has radius 16 and each unit is 96 wide.
    const int r = std::max(area.height() / 24, 5);
    const int busY = At(area, kBusY);
    const int unitTop = At(area, kUnitTop), unitBottom = At(area, kUnitBottom);
    const int unitHalf = std::max(area.width() / 9, 14);

    painter.setPen(QPen(kLine, 2));
    // Mains, down to the breaker, the bus, and down to each contactor and its units.
    painter.drawEllipse(QPoint(cx, sourceY), r, r);
    painter.drawPath(Sine(QPointF(cx, sourceY), r * 0.6, r * 0.4));
    painter.drawLine(cx, sourceY + r, cx, qf.top());
    painter.drawLine(cx, qf.bottom(), cx, busY);
    // The bus reaches exactly from one contactor's centre to the other's, so the drops below start
    // at its ends.
    painter.drawLine(km1.center().x(), busY, km2.center().x(), busY);
    for (const QRect& km : {km1, km2}) {
        const int x = km.center().x();
        painter.drawLine(x, busY, x, km.top());
        painter.drawLine(x, km.bottom(), x, unitTop);
        const QRect unit(x - unitHalf, unitTop, 2 * unitHalf, unitBottom - unitTop);
        painter.setBrush(QColor(225, 233, 245));
        painter.drawRect(unit);
        // The fill must be off again before the wave is drawn: drawPath also fills an open path,
        // which would paint over the unit.
        painter.setBrush(Qt::NoBrush);
        // A converter's symbol: a diagonal with a wave above it and a bar below it.
        painter.drawLine(unit.bottomLeft() + QPoint(3, -3), unit.topRight() + QPoint(-3, 3));
        painter.drawPath(Sine(QPointF(unit.left() + unit.width() * 0.3, unit.top() + unit.height() * 0.3),
                              unit.width() * 0.15, unit.height() * 0.12));
        painter.drawLine(QPointF(unit.left() + unit.width() * 0.55, unit.top() + unit.height() * 0.75),
                         QPointF(unit.left() + unit.width() * 0.85, unit.top() + unit.height() * 0.75));
    }
    painter.setBrush(kLine);
    painter.drawEllipse(QPoint(cx, busY), 3, 3);
    // The switches follow the wires, so they cover the wire ends that touch their boxes.
    DrawSwitch(painter, qf, m_nQF);
    DrawSwitch(painter, km1, m_nKM1);
    DrawSwitch(painter, km2, m_nKM2);
    painter.restore();
}

// Paints on the window itself, at the place of the area child, so it has to be called from the
// window's paint event: Qt widgets can't be painted at other times. A missing or hidden area draws
// nothing.
void CDiagramSketch::DrawDiagram(int areaId, QWidget* window) const
{
    QWidget* area = ChildById(window, areaId);
    if (!area || !area->isVisible())
        return;
    QPainter painter(window);
    DrawDiagram(painter, area->geometry());
}

void CDiagramSketch::DrawCartoon(QPainter& painter, const QRect& area, const QRect& picture,
                                 const QRect& progress) const
{
    if (area.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The frame reaches 6 pixels beyond the picture and the progress display; whatever passes the
    // area's edge is cut off.
    painter.setClipRect(area);
    painter.fillRect(area, QColor(244, 247, 251));
    // united() ignores a null rectangle, so if one of the two is missing the frame fits the other.
    const QRect frame = picture.united(progress).adjusted(-6, -6, 6, 6);
    painter.setPen(QPen(QColor(70, 110, 160), 2));
    painter.setBrush(Qt::NoBrush);
    // The two-pixel pen is centred on its path, so moving the path in by one pixel keeps the whole
    // stroke inside the frame.
    painter.drawRoundedRect(QRectF(frame).adjusted(1, 1, -1, -1), 6, 6);
    if (!picture.isEmpty() && !progress.isEmpty()) {
        // The separator lies midway in the gap, with the picture taken to be above the progress
        // display: a picture bottom of 99 and a progress top of 110 give 104.
        const int y = (picture.bottom() + progress.top()) / 2;
        painter.setPen(QPen(QColor(170, 190, 215), 1));
        painter.drawLine(frame.left() + 6, y, frame.right() - 6, y);
    }
    painter.restore();
}

void CDiagramSketch::DrawCartoon(int areaId, int pictureId, int progressId, QWidget* window) const
{
    QWidget* area = ChildById(window, areaId);
    if (!area || !area->isVisible())
        return;
    // Either of these may be missing; it is then passed as an empty rectangle and the separator is
    // left out. Only the area is required.
    QWidget* picture = ChildById(window, pictureId);
    QWidget* progress = ChildById(window, progressId);
    QPainter painter(window);
    DrawCartoon(painter, area->geometry(), picture ? picture->geometry() : QRect(),
                progress ? progress->geometry() : QRect());
}
