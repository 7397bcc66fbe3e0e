// The monitoring views of the main window: installing them makes the main frame build the real
// control panel and the real current-fault, status and power-cell tabs of the statistics pane in
// place of their placeholders.
#pragma once

void InstallMonitorViews();
// Only the three statistics tabs (current faults, status of all drives, power cells); null makers
// again with false.
void InstallStatisticsViews(bool install = true);
