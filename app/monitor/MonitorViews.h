// The monitoring views of the main window, as the program's view factory makes them: the control
// panel, the statistics pane and its monitoring tabs.
#pragma once

class IControlView;
class IStatisticsPane;
class QWidget;

// The control panel, scrolling inside its frame.
IControlView* MakeControlView(QWidget* parent);
// The statistics pane (its content in the docking pane).
IStatisticsPane* MakeStatisticsPane(QWidget* parent);
// The monitoring view of a statistics tab: current faults (0), status of all drives (2), the
// state, fault and alarm-handling histories (3, 4, 5), power cells (6); null for any other tab.
QWidget* MakeMonitorTab(int tab, QWidget* parent);
// The control panel's link button opens the shell's link-settings dialog.
void InstallMonitorHooks();
