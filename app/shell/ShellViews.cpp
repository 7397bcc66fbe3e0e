/*
 * Keeps one non-owning pointer per view interface, through which the shell and the views find each
 * other. A setter replaces whatever the slot held, a getter returns it as it is, and Forget
 * empties it only for the view it still names. Nothing here creates or deletes a view, so each
 * must be forgotten before it is destroyed, or its getter would return a dangling pointer.
 */
#include "ShellViews.h"

#include "KivoraApp.h"

namespace shellviews {

namespace {

struct Registry {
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

// The local static is set up on first use, so a view can register however early it is made.
// Registry has no destructor work, so late Forget calls at exit still find valid slots.
Registry& Views()
{
    static Registry registry;
    return registry;
}

// When view B replaces A before A is destroyed, A's Forget finds B in the slot and leaves it
// registered.
template <class T>
void ForgetIf(T*& slot, T* view)
{
    if (slot == view)
        slot = nullptr;
}

} // namespace

IShellViewFactory* Factory()
{
    // Looked up on each call, so the answer follows the application object and is not cached.
    const CKivoraApp* app = GetKivoraApp();
    return app ? app->GetViews() : nullptr;
}

// Forget is overloaded on the interface type alone, so each type can have just one slot; a second
// line with the same type would define Forget twice.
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
