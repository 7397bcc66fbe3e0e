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
