// Small drawings the control panel paints into an area of itself: the main circuit of a uMPX (mains
// through breaker QF to two contactors KM1 and KM2, each feeding one pair of power units) in the
// switch states the drive reports, and the frame around the picture and progress bar of a
// VQ150PRO.
//
// A fresh object is made for each paint. The window forms take the area by control id (the
// "ctrlId" property of the window's children) and paint on the window itself, so they are called
// from that window's paint handler; the forms that take a painter and a rectangle draw anywhere
// (an image in a test or a benchmark).
#pragma once

#include <QRect>

class QPainter;
class QWidget;

class CDiagramSketch {
public:
    // The looks of a switch: out of use (its branch not in service), closed, open.
    enum enSwitchCol { SWITCH_UNUSED = 0, SWITCH_CLOSED = 1, SWITCH_OPEN = 2 };

    void SetQFSwitch(int state) { m_nQF = state; }
    void SetKM1Switch(int state) { m_nKM1 = state; }
    void SetKM2Switch(int state) { m_nKM2 = state; }

    // The main circuit into the area of control `areaId` of `window`; nothing when the window has
    // no such visible control.
    void DrawDiagram(int areaId, QWidget* window) const;
    void DrawDiagram(QPainter& painter, const QRect& area) const;
    // A frame around the picture `pictureId` and the progress bar `progressId`, over the area
    // `areaId` of `window`.
    void DrawCartoon(int areaId, int pictureId, int progressId, QWidget* window) const;
    void DrawCartoon(QPainter& painter, const QRect& area, const QRect& picture, const QRect& progress) const;

    // Where the switches lie in a drawing of `area`: the centre of each switch's blade, for tests
    // that look at the pixels there.
    static QRect SwitchRect(const QRect& area, int which); // 0 QF, 1 KM1, 2 KM2

private:
    void DrawSwitch(QPainter& painter, const QRect& box, int state) const;

    int m_nQF = SWITCH_OPEN;
    int m_nKM1 = SWITCH_OPEN;
    int m_nKM2 = SWITCH_OPEN;
};
