// The monitoring views of the main window: installing them makes the main frame build the real
// control panel in place of its placeholder.
#pragma once

void InstallMonitorViews();
