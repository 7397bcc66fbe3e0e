// Dialog units of a dialog template as pixels of the dialog's font: a horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its height, each rounded
// to the nearest pixel.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>

namespace dlgunits {

struct BaseUnits {
    int x = 1;
    int y = 1;
};

// The average character width is taken over the 52 letters, as dialog templates measure it.
inline BaseUnits Of(const QFont& font)
{
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits b;
    b.x = std::max(1, (letters / 26 + 1) / 2);
    b.y = std::max(1, fm.height());
    return b;
}

inline int X(const BaseUnits& b, int units) { return (units * b.x + 2) / 4; }
inline int Y(const BaseUnits& b, int units) { return (units * b.y + 4) / 8; }
inline QSize Size(const BaseUnits& b, int w, int h) { return QSize(X(b, w), Y(b, h)); }
inline QRect Rect(const BaseUnits& b, int x, int y, int w, int h) { return QRect(X(b, x), Y(b, y), X(b, w), Y(b, h)); }

} // namespace dlgunits
