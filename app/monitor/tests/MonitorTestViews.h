// The monitoring views in the placeholders' program of the tests: the real statistics pane and its
// monitoring tabs, and the real control panel, in place of their stand-ins.
#pragma once

#include "MonitorViews.h"
#include "ShellPlaceholders.h"

// The statistics pane and its monitoring tabs (current faults, status of all drives, the state,
// fault and alarm-handling histories, power cells); the stand-ins again with false.
template <int Tab>
QWidget* MakeMonitorTabView(QWidget* parent)
{
    return MakeMonitorTab(Tab, parent);
}

inline void InstallStatisticsViews(bool install = true)
{
    tagPlaceholderMakers& makers = PlaceholderMakers();
    makers.statisticsTabs[0] = install ? &MakeMonitorTabView<0> : nullptr;
    makers.statisticsTabs[2] = install ? &MakeMonitorTabView<2> : nullptr;
    makers.statisticsTabs[3] = install ? &MakeMonitorTabView<3> : nullptr;
    makers.statisticsTabs[4] = install ? &MakeMonitorTabView<4> : nullptr;
    makers.statisticsTabs[5] = install ? &MakeMonitorTabView<5> : nullptr;
    makers.statisticsTabs[6] = install ? &MakeMonitorTabView<6> : nullptr;
    makers.statisticsPane = install ? &MakeStatisticsPane : nullptr;
}

// The statistics views and the control panel with its link-settings dialog.
inline void InstallMonitorViews()
{
    InstallStatisticsViews();
    PlaceholderMakers().control = &MakeControlView;
    InstallMonitorHooks();
}
