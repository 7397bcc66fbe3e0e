#include "ShellViews.h"

#include "ShellPlaceholders.h"

namespace shellviews {

namespace {

struct Registry {
    IShellViewFactory* factory = nullptr;
    IProjectPaneView* project = nullptr;
    IRunParamView* runParam = nullptr;
    IStatisticsPane* statistics = nullptr;
    IOsciView* osciView = nullptr;
    IOsciListBar* osciListBar = nullptr;
    IParaTabView* paraTab = nullptr;
    IModifyParaView* modifyPara = nullptr;
    ISelectParaView* selectPara = nullptr;
    IAlarmView* alarm = nullptr;
    IAlarmHandleView* alarmHandle = nullptr;
    IHistoryAlarmView* historyAlarm = nullptr;
    IHistoryStatusView* historyStatus = nullptr;
    IStatusTreeView* statusTree = nullptr;
    IUnitView* unit = nullptr;
    IControlView* control = nullptr;
};

Registry& Views()
{
    static Registry registry;
    return registry;
}

template <class T>
void ForgetIf(T*& slot, T* view)
{
    if (slot == view)
        slot = nullptr;
}

} // namespace

IShellViewFactory* Factory()
{
    static CPlaceholderViewFactory placeholders;
    return Views().factory ? Views().factory : &placeholders;
}
void SetFactory(IShellViewFactory* factory) { Views().factory = factory; }

namespace {
ControlViewMaker g_controlViewMaker = nullptr;
}
void SetControlViewMaker(ControlViewMaker maker) { g_controlViewMaker = maker; }
ControlViewMaker GetControlViewMaker() { return g_controlViewMaker; }

namespace {
OsciFrameViewMaker g_osciFrameViewMaker = nullptr;
}
void SetOsciFrameViewMaker(OsciFrameViewMaker maker) { g_osciFrameViewMaker = maker; }
OsciFrameViewMaker GetOsciFrameViewMaker() { return g_osciFrameViewMaker; }

namespace {
StatisticsPaneMaker g_statisticsPaneMaker = nullptr;
}
void SetStatisticsPaneMaker(StatisticsPaneMaker maker) { g_statisticsPaneMaker = maker; }
StatisticsPaneMaker GetStatisticsPaneMaker() { return g_statisticsPaneMaker; }

namespace {
OsciFrameMaker g_osciFrameMaker = nullptr;
}
void SetOsciFrameMaker(OsciFrameMaker maker) { g_osciFrameMaker = maker; }
OsciFrameMaker GetOsciFrameMaker() { return g_osciFrameMaker; }

namespace {
StatisticsTabMaker g_statisticsTabMakers[IStatisticsPane::kTabCount] = {};
}
void SetStatisticsTabMaker(int tab, StatisticsTabMaker maker)
{
    if (tab >= 0 && tab < IStatisticsPane::kTabCount)
        g_statisticsTabMakers[tab] = maker;
}
StatisticsTabMaker GetStatisticsTabMaker(int tab)
{
    return tab >= 0 && tab < IStatisticsPane::kTabCount ? g_statisticsTabMakers[tab] : nullptr;
}

#define KIVORA_SHELL_VIEW(Type, Getter, Setter, slot)                                                                  \
    Type* Getter() { return Views().slot; }                                                                            \
    void Setter(Type* view) { Views().slot = view; }                                                                   \
    void Forget(Type* view) { ForgetIf(Views().slot, view); }

KIVORA_SHELL_VIEW(IProjectPaneView, ProjectView, SetProjectView, project)
KIVORA_SHELL_VIEW(IRunParamView, RunParam, SetRunParam, runParam)
KIVORA_SHELL_VIEW(IStatisticsPane, Statistics, SetStatistics, statistics)
KIVORA_SHELL_VIEW(IOsciView, OsciView, SetOsciView, osciView)
KIVORA_SHELL_VIEW(IOsciListBar, OsciListBar, SetOsciListBar, osciListBar)
KIVORA_SHELL_VIEW(IParaTabView, ParaTab, SetParaTab, paraTab)
KIVORA_SHELL_VIEW(IModifyParaView, ModifyPara, SetModifyPara, modifyPara)
KIVORA_SHELL_VIEW(ISelectParaView, SelectPara, SetSelectPara, selectPara)
KIVORA_SHELL_VIEW(IAlarmView, Alarm, SetAlarm, alarm)
KIVORA_SHELL_VIEW(IAlarmHandleView, AlarmHandle, SetAlarmHandle, alarmHandle)
KIVORA_SHELL_VIEW(IHistoryAlarmView, HistoryAlarm, SetHistoryAlarm, historyAlarm)
KIVORA_SHELL_VIEW(IHistoryStatusView, HistoryStatus, SetHistoryStatus, historyStatus)
KIVORA_SHELL_VIEW(IStatusTreeView, StatusTree, SetStatusTree, statusTree)
KIVORA_SHELL_VIEW(IUnitView, Unit, SetUnit, unit)
KIVORA_SHELL_VIEW(IControlView, Control, SetControl, control)

#undef KIVORA_SHELL_VIEW

bool IsOsciRunning()
{
    const IOsciView* view = OsciView();
    return view && view->IsRunning();
}

} // namespace shellviews
