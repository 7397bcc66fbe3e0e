/*
 * Paints the program's icons in code instead of loading image files. PainterOf and TreePainterOf
 * map a command id or a tree index to a drawing function, Draw runs that function once per icon
 * size, and the public functions wrap the pair, giving a null icon when there is no drawing. Small
 * helpers such as Page, Badge and Warning paint shared motifs; they leave their pen and brush set
 * on the painter, so a drawing sets its own again after calling one. Later shapes cover earlier
 * ones, which makes the drawing order part of each picture. QPixmap needs a running
 * QGuiApplication, so no icon can be made before that exists.
 */
#include "ShellIcons.h"

#include "ShellIds.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Painter = std::function<void(QPainter&)>;

// Every picture is drawn on a 20 x 20 grid and rendered at one and two times that size.
QIcon Draw(const Painter& paint)
{
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(20 * scale, 20 * scale);
        // A new pixmap has undefined content, so it is cleared before anything is painted.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale lets one drawing serve both sizes: grid point (10, 10) lands on pixel (20, 20)
        // of the 40 x 40 pixmap, and pen widths grow alike.
        p.scale(scale, scale);
        paint(p);
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor kInk(0x30, 0x38, 0x48);
const QColor kBlue(0x2a, 0x6f, 0xc9);
const QColor kGreen(0x2e, 0x9d, 0x4a);
const QColor kRed(0xd0, 0x33, 0x2b);
const QColor kAmber(0xe8, 0xa3, 0x17);
const QColor kPaper(0xfb, 0xfb, 0xf6);
const QColor kGrey(0x9a, 0xa0, 0xa8);

// Widths are in grid units, so the default 1.4 becomes 2.8 pixels at scale 2. The round cap also
// makes drawPoint leave a round dot as wide as the pen, which the exclamation and question marks
// rely on.
QPen Pen(const QColor& c, double w = 1.4) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void Cabinet(QPainter& p)
{ // a drive: a cabinet with a display and two buttons
    p.setPen(Pen(kInk));
    p.setBrush(QColor(0xdc, 0xe3, 0xec));
    // The cabinet ends at x = 12.5 and leaves the right side free for a Badge.
    p.drawRoundedRect(QRectF(2.5, 2.5, 10, 15), 1.5, 1.5);
    p.setBrush(kBlue);
    p.drawRect(QRectF(4.5, 4.5, 6, 3));
    p.setBrush(kGrey);
    p.drawEllipse(QPointF(5.8, 11), 1, 1);
    p.drawEllipse(QPointF(9.2, 11), 1, 1);
}

void Badge(QPainter& p, const QColor& c)
{
    // The white rim sets the disc off from the cabinet it overlaps: it spans 9.5 to 19.5 both
    // ways. Signs drawn on it are centred on (14.5, 14.5).
    p.setPen(Pen(Qt::white, 1));
    p.setBrush(c);
    p.drawEllipse(QPointF(14.5, 14.5), 5, 5);
}

void Page(QPainter& p)
{
    QPainterPath path;
    path.moveTo(4.5, 1.5);
    path.lineTo(12.5, 1.5);
    path.lineTo(16.5, 5.5);
    path.lineTo(16.5, 18.5);
    path.lineTo(4.5, 18.5);
    path.closeSubpath();
    p.setPen(Pen(kInk));
    p.setBrush(kPaper);
    p.drawPath(path);
    // The fold of the corner; a polyline is not filled, so the paper below stays as it is.
    p.drawPolyline(QPolygonF({QPointF(12.5, 1.5), QPointF(12.5, 5.5), QPointF(16.5, 5.5)}));
}

void Clock(QPainter& p, const QColor& rim)
{
    p.setPen(Pen(rim, 1.6));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    p.setPen(Pen(kInk));
    // The hands show four o'clock: one points straight up, the other about 30 degrees below the
    // horizontal.
    p.drawLine(QPointF(10, 10), QPointF(10, 5));
    p.drawLine(QPointF(10, 10), QPointF(13.5, 12));
}

void Link(QPainter& p, const QColor& c, bool broken)
{
    p.setPen(Pen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 7, 8, 6), 3, 3);
    p.drawRoundedRect(QRectF(10.5, 7, 8, 6), 3, 3);
    if (!broken) {
        // The two links lie one unit apart, from 9.5 to 10.5, and this bar joins them; a broken
        // link gets a red stroke across the gap instead, whatever the colour c.
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
    } else {
        p.setPen(Pen(kRed, 1.6));
        p.drawLine(QPointF(8, 3), QPointF(12, 17));
    }
}

Painter PainterOf(int id)
{
    using namespace shellid;
    // The drawings capture nothing, so the returned function can be kept and called at any time.
    // An id without a case yields an empty function, which CommandIcon has to test for.
    switch (id) {
    case ID_OPERATE_ADD:
        return [](QPainter& p) {
            Cabinet(p);
            Badge(p, kGreen);
            // Badge leaves a white pen of width 1, too thin for the sign. Both strokes run from 12
            // to 17 and cross in the middle of the disc; the delete picture keeps just the
            // horizontal one as a minus.
            p.setPen(Pen(Qt::white, 1.8));
            p.drawLine(QPointF(12, 14.5), QPointF(17, 14.5));
            p.drawLine(QPointF(14.5, 12), QPointF(14.5, 17));
        };
    case ID_OPERATE_DEL:
        return [](QPainter& p) {
            Cabinet(p);
            Badge(p, kRed);
            p.setPen(Pen(Qt::white, 1.8));
            p.drawLine(QPointF(12, 14.5), QPointF(17, 14.5));
        };
    case ID_OPERATE_ONLINE: return [](QPainter& p) { Link(p, kGreen, false); };
    case ID_OPERATE_OFFLINE: return [](QPainter& p) { Link(p, kGrey, true); };
    case ID_PRO_NEW:
        return [](QPainter& p) {
            Page(p);
            p.setPen(Pen(kAmber, 1.8));
            p.drawLine(QPointF(7, 11), QPointF(14, 11));
            p.drawLine(QPointF(10.5, 7.5), QPointF(10.5, 14.5));
        };
    case ID_PRO_OPEN:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kAmber);
            QPainterPath back;
            back.moveTo(1.5, 4.5);
            back.lineTo(7, 4.5);
            back.lineTo(8.5, 6.5);
            back.lineTo(16.5, 6.5);
            back.lineTo(16.5, 16.5);
            back.lineTo(1.5, 16.5);
            back.closeSubpath();
            p.drawPath(back);
            // The lighter front flap is painted after the back, so that it covers the back's lower
            // part and leaves the tab showing.
            p.setBrush(QColor(0xf6, 0xc8, 0x5f));
            p.drawPolygon(QPolygonF({QPointF(4, 9), QPointF(19, 9), QPointF(16.5, 16.5), QPointF(1.5, 16.5)}));
        };
    case ID_PRO_CLOSE:
        return [](QPainter& p) {
            Page(p);
            p.setPen(Pen(kRed, 1.8));
            p.drawLine(QPointF(7.5, 8), QPointF(13.5, 14));
            p.drawLine(QPointF(13.5, 8), QPointF(7.5, 14));
        };
    case ID_PRO_SAVE_AS:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(2.5, 2.5, 15, 15), 1.5, 1.5);
            p.setBrush(kPaper);
            p.drawRect(QRectF(5.5, 2.5, 9, 5));
            p.drawRect(QRectF(5, 11, 10, 6.5));
            p.setPen(Pen(kAmber, 1.6));
            p.drawLine(QPointF(7, 15), QPointF(13, 13));
        };
    case ID_VIEW_CLASSVIEW:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            // The connecting lines come first, so the root box hides the start of the trunk. The
            // branches at y = 10 and 15 meet the middle of the two child boxes.
            p.drawLine(QPointF(5, 5), QPointF(5, 15));
            p.drawLine(QPointF(5, 10), QPointF(10, 10));
            p.drawLine(QPointF(5, 15), QPointF(10, 15));
            p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 2.5, 5, 4));
            p.setBrush(kGreen);
            p.drawRect(QRectF(10.5, 8, 7, 4));
            p.drawRect(QRectF(10.5, 13, 7, 4));
        };
    case ID_VIEW_OUTPUTWND:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(QRectF(2.5, 3.5, 15, 13));
            for (int row = 0; row < 3; ++row) {
                // The rows lie at y = 6.5, 10 and 13.5, and the middle one gets the red lamp.
                const double y = 6.5 + row * 3.5;
                p.setBrush(row == 1 ? kRed : kGreen);
                p.drawEllipse(QPointF(5.5, y), 1.2, 1.2);
                p.drawLine(QPointF(8, y), QPointF(15, y));
            }
        };
    case ID_VIEW_OUTPUTALARM:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF({QPointF(10, 2), QPointF(18.5, 17.5), QPointF(1.5, 17.5)}));
            p.setPen(Pen(Qt::white, 2));
            p.drawLine(QPointF(10, 7.5), QPointF(10, 12));
            p.drawPoint(QPointF(10, 15));
        };
    case ID_VIEW_OUTPUTSELECTPARA:
        return [](QPainter& p) {
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Ten corners, 36 degrees apart, alternate between the outer radius 8.2 and the
                // inner 3.6. The first angle is -90 degrees, which is up because y grows
                // downwards: i = 0 gives (10, 2.3), i = 1 about (12.1, 7.6).
                const double r = i % 2 ? 3.6 : 8.2;
                const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
                star << QPointF(10 + r * std::cos(a), 10.5 + r * std::sin(a));
            }
            p.setPen(Pen(kInk));
            p.setBrush(kAmber);
            p.drawPolygon(star);
        };
    case ID_VIEW_RUNPARA:
        return [](QPainter& p) {
            p.setPen(Pen(kInk, 1.6));
            p.setBrush(kPaper);
            // Qt counts these angles in sixteenths of a degree, counterclockwise from three
            // o'clock, so 180 * 16 is the upper half of the circle. Its centre is (10, 12), where
            // the needle starts and the hub is drawn last to cover the needle's end.
            p.drawPie(QRectF(2, 4, 16, 16), 0, 180 * 16);
            p.setPen(Pen(kRed, 1.8));
            p.drawLine(QPointF(10, 12), QPointF(14.5, 6.5));
            p.setPen(Pen(kInk));
            p.setBrush(kInk);
            p.drawEllipse(QPointF(10, 12), 1.3, 1.3);
        };
    case ID_VIEW_PROPERTIESWND: return [](QPainter& p) { Clock(p, kBlue); };
    case ID_VIEW_HISTORYALARM:
        return [](QPainter& p) {
            Clock(p, kInk);
            p.setPen(Pen(Qt::white, 1));
            p.setBrush(kRed);
            // Smaller than a Badge, whose radius of 5 around (14.5, 14.5) would cover the tip of
            // the clock's hand at (13.5, 12).
            p.drawEllipse(QPointF(15.5, 15.5), 3.5, 3.5);
        };
    case ID_FUNCCODE_COMPARE:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 6.5, 4, 11));
            p.setBrush(kAmber);
            p.drawRect(QRectF(13.5, 3.5, 4, 14));
            p.setPen(Pen(kInk, 1.6));
            p.drawLine(QPointF(8.5, 9), QPointF(11.5, 9));
            p.drawLine(QPointF(8.5, 12), QPointF(11.5, 12));
        };
    case ID_FUNCCODE_FIND:
        return [](QPainter& p) {
            p.setPen(Pen(kInk, 2));
            p.setBrush(QColor(0xd6, 0xe8, 0xfa));
            p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
            p.setPen(Pen(kInk, 3));
            // The handle begins at the lens's rim: (12, 12) is about 5.7 from the centre (8, 8),
            // and the radius is 5.5.
            p.drawLine(QPointF(12, 12), QPointF(17.5, 17.5));
        };
    case ID_HELP_HELP:
    case ID_HELP_USER:
        return [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(10, 10), 8.5, 8.5);
            p.setPen(Pen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            // The hook of the question mark: from 150 degrees, at the upper left, a negative span
            // runs 240 degrees clockwise to -90, the bottom of the circle. That is (10, 10.5),
            // exactly where the stem below starts.
            p.drawArc(QRectF(7, 4.5, 6, 6), 150 * 16, -240 * 16);
            p.drawLine(QPointF(10, 10.5), QPointF(10, 12));
            p.drawPoint(QPointF(10, 15));
        };
    case ID_APP_ABOUT:
        return [](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(10, 10), 8.5, 8.5);
            p.setPen(Pen(Qt::white, 2.2));
            p.drawPoint(QPointF(10, 5.8));
            p.drawLine(QPointF(10, 9), QPointF(10, 15));
        };
    case ID_PRO_EXIT:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(QColor(0xb9, 0x7a, 0x4a));
            p.drawRect(QRectF(3.5, 2.5, 9, 15));
            p.setPen(Pen(kRed, 2));
            p.drawLine(QPointF(9, 10), QPointF(18, 10));
            p.drawPolyline(QPolygonF({QPointF(15, 7), QPointF(18, 10), QPointF(15, 13)}));
        };
    case ID_OPERATOR_RESETVIEW:
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(QRectF(2.5, 3.5, 15, 13));
            p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 3.5, 15, 3));
            p.setBrush(QColor(0xdc, 0xe3, 0xec));
            p.drawRect(QRectF(2.5, 6.5, 4, 10));
        };
    default: return {};
    }
}

} // namespace

QIcon CommandIcon(int id)
{
    const Painter paint = PainterOf(id);
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    return paint ? Draw(paint) : QIcon();
}

QPixmap EventPaneIcon()
{
    // The same sign as the current-faults button, in amber with a dark mark; the icon scales its
    // picture down to the 16 x 16 asked for.
    return Draw([](QPainter& p) {
               p.setPen(Pen(kInk));
               p.setBrush(kAmber);
               p.drawPolygon(QPolygonF({QPointF(10, 2), QPointF(18.5, 17.5), QPointF(1.5, 17.5)}));
               p.setPen(Pen(kInk, 2));
               p.drawLine(QPointF(10, 7.5), QPointF(10, 12));
               p.drawPoint(QPointF(10, 15));
           })
        .pixmap(16, 16);
}

QIcon ProgramIcon()
{
    return Draw([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1, 1, 18, 18), 4, 4);
        p.setPen(Pen(Qt::white, 2.4));
        // Three strokes form a K; the lower leg starts at (9, 9), which lies on the upper arm.
        p.drawLine(QPointF(6.5, 5), QPointF(6.5, 15));
        p.drawLine(QPointF(14, 5), QPointF(7, 10.5));
        p.drawLine(QPointF(9, 9), QPointF(14, 15));
    });
}

// ---------------------------------------------------------------------------------------------
// The project tree's pictures, drawn on the same 20 x 20 grid and shown at 16 x 16.

namespace {

void Grid(QPainter& p, const QRectF& r)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Pen(kGrey, 1));
    for (int i = 1; i < 3; ++i) {
        // Two lines each way cut the rectangle into nine cells: with left 3.5 and width 13 they
        // stand at about 7.8 and 12.2.
        const double x = r.left() + r.width() * i / 3;
        const double y = r.top() + r.height() * i / 3;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
}

void Warning(QPainter& p, const QPointF& c, double size)
{
    p.setPen(Pen(kInk, 1));
    p.setBrush(kAmber);
    // Size is the distance from c to the tip and to either side, and the base lies 0.8 of it below
    // c: c = (10, 10.5) with size 8 spans y from 2.5 to 16.9.
    p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - size), QPointF(c.x() + size, c.y() + size * 0.8),
                             QPointF(c.x() - size, c.y() + size * 0.8)}));
    // This width does not shrink with size. Stroke end and dot are 0.35 * size apart, 1.75 at size
    // 5, so at sizes below about 4.6 the two would run together.
    p.setPen(Pen(kInk, 1.6));
    p.drawLine(QPointF(c.x(), c.y() - size * 0.4), QPointF(c.x(), c.y() + size * 0.2));
    p.drawPoint(QPointF(c.x(), c.y() + size * 0.55));
}

void Bars(QPainter& p, double x, double bottom, double scale)
{
    p.setPen(Pen(kInk, 1));
    const double heights[] = {5, 9, 7};
    const QColor colours[] = {kBlue, kGreen, kAmber};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        // Each bar is 3 wide with a step of 4, so the group takes 11 * scale across and 9 * scale
        // up. At x = 6.5, bottom 16 and scale 0.75 it ends at x = 14.75 and y = 9.25, inside the
        // sheet that Page draws.
        p.drawRect(QRectF(x + i * 4 * scale, bottom - heights[i] * scale, 3 * scale, heights[i] * scale));
    }
}

void Gear(QPainter& p, const QPointF& c, double r, const QColor& colour)
{
    QPolygonF teeth;
    for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8;
        // The integer division pairs the corners: 0 and 1 lie on the outer radius, 2 and 3 on the
        // inner, and so on. The 16 corners, 22.5 degrees apart, thus make four flat teeth; with r
        // = 6 the gaps sit at 4.32.
        const double radius = (i / 2) % 2 ? r * 0.72 : r;
        teeth << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    }
    p.setPen(Pen(kInk, 1));
    p.setBrush(colour);
    p.drawPolygon(teeth);
    p.setBrush(kPaper);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

Painter TreePainterOf(int index)
{
    // The cases run from 0 to 14 and must stay in step with kProjectTreeImages and the list in the
    // header.
    switch (index) {
    case 0: // the project: a house
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kRed);
            p.drawPolygon(QPolygonF({QPointF(10, 2), QPointF(18.5, 9.5), QPointF(1.5, 9.5)}));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4, 9.5, 12, 8));
            p.setBrush(kBlue);
            p.drawRect(QRectF(8.5, 12, 3.5, 5.5));
        };
    case 1: // the parameter window: a window
        return [](QPainter& p) {
            p.setPen(Pen(kInk));
            p.setBrush(kPaper);
            p.drawRect(QRectF(2.5, 3.5, 15, 13));
            p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 3.5, 15, 3.5));
        };
    case 2: // the parameter list: a grid with an open folder
        return [](QPainter& p) {
            Grid(p, QRectF(6.5, 2.5, 11, 11));
            // Grid leaves a grey pen behind, so the outline colour is set again.
            p.setPen(Pen(kInk, 1));
            p.setBrush(kAmber);
            p.drawPolygon(QPolygonF({QPointF(1.5, 10), QPointF(6, 10), QPointF(7.5, 11.5), QPointF(12.5, 11.5),
                                     QPointF(11, 17.5), QPointF(1.5, 17.5)}));
        };
    case 3: // a parameter group: a grid
        return [](QPainter& p) { Grid(p, QRectF(3.5, 3.5, 13, 13)); };
    case 4: // marked parameters: a pointing hand
        return [](QPainter& p) {
            p.setPen(Pen(kInk, 1.2));
            p.setBrush(QColor(0xf4, 0xd1, 0xae));
            QPainterPath hand;
            hand.moveTo(2.5, 9);
            hand.lineTo(13, 9);
            // The fingertip: a half circle clockwise from its top, (13, 9), where the path already
            // stands, to its bottom, (13, 12).
            hand.arcTo(QRectF(11.5, 9, 3, 3), 90, -180);
            hand.lineTo(10, 12);
            hand.lineTo(10, 17);
            hand.lineTo(4, 17);
            hand.lineTo(2.5, 14);
            hand.closeSubpath();
            p.drawPath(hand);
            p.drawLine(QPointF(13, 10.5), QPointF(18, 10.5));
        };
    case 5: // a drive: connected boxes
        return [](QPainter& p) {
            p.setPen(Pen(kInk, 1));
            // The lines run into both boxes, which are painted afterwards and hide the ends.
            p.drawLine(QPointF(6, 7), QPointF(6, 14));
            p.drawLine(QPointF(6, 14), QPointF(12, 14));
            p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 2.5, 7, 5));
            p.setBrush(kGreen);
            p.drawRect(QRectF(11.5, 11.5, 7, 5));
        };
    case 6: // power cells: a line chart
        return [](QPainter& p) {
            p.setPen(Pen(kInk, 1));
            p.drawLine(QPointF(2.5, 2.5), QPointF(2.5, 17.5));
            p.drawLine(QPointF(2.5, 17.5), QPointF(17.5, 17.5));
            p.setPen(Pen(kRed, 1.6));
            p.drawPolyline(
                QPolygonF({QPointF(3.5, 14), QPointF(7, 9), QPointF(10.5, 12), QPointF(14, 5), QPointF(17, 7)}));
        };
    case 7: // run parameters: a bar chart
        return [](QPainter& p) { Bars(p, 3, 17.5, 1.2); };
    case 8: // the status of all drives: a page with a bar chart
        return [](QPainter& p) {
            Page(p);
            Bars(p, 6.5, 16, 0.75);
        };
    case 9:  // current faults and alarm handling: a warning sign
    case 12: // (not used by the tree)
        return [](QPainter& p) { Warning(p, QPointF(10, 10.5), 8); };
    case 10: // state history: a page of text lines
        return [](QPainter& p) {
            Page(p);
            p.setPen(Pen(kGrey, 1.2));
            for (double y : {8.0, 11.0, 14.0})
                p.drawLine(QPointF(6.5, y), QPointF(14.5, y));
        };
    case 11: // fault history: a table with a warning sign
        return [](QPainter& p) {
            Grid(p, QRectF(2.5, 2.5, 12, 12));
            // Drawn second, so that it lies over the table's lower right corner.
            Warning(p, QPointF(14, 13.5), 5);
        };
    case 13: // the control panel: gear wheels
        return [](QPainter& p) {
            Gear(p, QPointF(7.5, 8), 6, kGrey);
            Gear(p, QPointF(14, 14), 4.5, kAmber);
        };
    case 14: // the modified-parameter log: a grid with a pencil
        return [](QPainter& p) {
            Grid(p, QRectF(2.5, 2.5, 12, 12));
            p.setPen(Pen(kInk, 1));
            p.setBrush(kAmber);
            p.drawPolygon(
                QPolygonF({QPointF(17.5, 8), QPointF(19, 9.5), QPointF(11, 17.5), QPointF(9, 18), QPointF(9.5, 16)}));
        };
    default: return {};
    }
}

} // namespace

QIcon ProjectTreeImage(int index)
{
    const Painter paint = TreePainterOf(index);
    // A negative index, or one of 15 and above, has no drawing and ends in the null icon.
    return paint ? Draw(paint) : QIcon();
}
