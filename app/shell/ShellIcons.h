// The main window's pictures, drawn for this program: the toolbar's buttons, the icon of the
// status bar's event pane and the program icon.
#pragma once

#include <QIcon>
#include <QPixmap>

// The picture of a command, a null icon for a command without one.
QIcon CommandIcon(int id);
// The event pane's icon (16 x 16).
QPixmap EventPaneIcon();
QIcon ProgramIcon();
// The project tree's fifteen pictures (16 x 16), by index: 0 a house, 1 a window, 2 a grid with an
// open folder, 3 a grid, 4 a pointing hand, 5 connected boxes, 6 a line chart, 7 a bar chart,
// 8 a page with a bar chart, 9 a warning sign, 10 a page of text lines, 11 a table with a warning
// sign, 12 a warning sign, 13 gear wheels, 14 a grid with a pencil. A null icon for any other.
QIcon ProjectTreeImage(int index);
inline constexpr int kProjectTreeImages = 15;
