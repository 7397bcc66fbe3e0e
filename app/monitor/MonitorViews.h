// The monitoring views of the main window: installing them makes the main frame build the real
// control panel, the statistics pane and its monitoring tabs in place of their placeholders.
#pragma once

void InstallMonitorViews();
// Only the statistics pane and its monitoring tabs (current faults, status of all drives, the
// state, fault and alarm-handling histories, power cells); null makers again with false.
void InstallStatisticsViews(bool install = true);
