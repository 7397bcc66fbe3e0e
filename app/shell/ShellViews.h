// The views of the later view families as the shell sees them. The main frame hosts the project
// tree, the run-parameter view and the statistics pane in its docking panes, opens the parameter
// window, the oscilloscope and the control panel as child frames, hands them the current drive
// and relays the drives' notifications to them; it does so only through these interfaces. Each
// view family implements its own; the program hands the application one factory that makes them
// (IShellViewFactory).
//
// Every view that may hold a drive has one call in common, ReleaseMachine: before a drive is
// freed (deleted from the project, or the project closed) the main frame gives each view another
// drive or none through it, so that no view keeps a pointer to a drive that is gone.
//
// The shell's registry of the views that exist (shellviews::...) plays the part of the
// program-wide instance getters: a view is registered while it exists, and a getter returns null
// while there is none. Everything here belongs to the user interface thread.
#pragma once

#include <QString>

class CMachine;
class CMachineManager;
class QMdiSubWindow;
class QWidget;

// --- The call every view has -------------------------------------------------------------------

class IMachineView {
public:
    virtual ~IMachineView() = default;
    // `gone` is about to be freed. A view that holds it (as its drive, a page's drive, a row) takes
    // `next` in its place (null: no drive) and keeps nothing of `gone`; any other view does nothing.
    virtual void ReleaseMachine(CMachine* gone, CMachine* next) = 0;
};

// --- Help of a view ------------------------------------------------------------------------------

// A view that gives help of its own: the help key asks it while the keyboard focus is inside its
// widget.
class IHelpView {
public:
    virtual ~IHelpView() = default;
    // The widget that holds the focus when the help key is meant for this view (null: none).
    virtual QWidget* HelpWidget() { return nullptr; }
    virtual void OnHelp() {}
};

// --- Project tree (left pane) ---------------------------------------------------------------

class IProjectPaneView : public IMachineView {
public:
    virtual QWidget* Widget() = 0;
};

// --- Parameter views --------------------------------------------------------------------------

// The run-parameter view of the run-parameter pane: the status values of a drive marked for the
// run view.
class IRunParamView : public IMachineView, public IHelpView {
public:
    virtual QWidget* Widget() = 0;
    QWidget* HelpWidget() override { return Widget(); }
    // The drive to show (null: none).
    virtual void SetMachine(CMachine* machine) = 0;
    // A connection state of the shown drive (a state other than connected blanks the values).
    virtual void ShowConnState(int state) = 0;
    // A status block was read: start register | count << 16.
    virtual void UpdateBlock(int block) = 0;
    void OnHelp() override = 0;
};

// The parameter window: 102 tabs, 0 the parameter editor, 1 the modified-parameter log, 2 + g the
// page of parameter group g. All tabs start hidden.
class IParaTabView : public IMachineView {
public:
    static constexpr int kTabCount = 102;

    virtual QWidget* Widget() = 0;
    // The drive of the window (null: none); with a drive the editor loads its parameters.
    virtual void SetMachine(CMachine* machine) = 0;
    // Hands the drive to the page of tab (2..101) and fills it; nothing for a group without a page.
    virtual void LoadGroupPage(int tab, CMachine* machine) = 0;
    // The tab index of view k: 0 the editor, 1 the log, k >= 2 the (k - 2)-th existing group page;
    // -1 when there is none.
    virtual int GetTabIndex(int view) const = 0;
    // Shows a tab without activating it; hides every tab.
    virtual void ShowTab(int tab) = 0;
    virtual void HideAllTabs() = 0;
    // Makes the window show the tab at that index.
    virtual void SetActiveTab(int index) = 0;
    // Parameter values changed: group << 24 | first index << 16 | count.
    virtual void UpdateValues(int code) = 0;
    // Remembers the active tab when it is a group page and refreshes that page's title.
    virtual void RefreshActivePage() = 0;
    // The help of the group page on the active tab, and of the parameter editor (null: none).
    virtual IHelpView* ActivePageHelp() { return nullptr; }
    virtual IHelpView* EditorHelp() { return nullptr; }
};

// The marked parameters (statistics tab 1). Its help is that of its focused row.
class ISelectParaView : public IMachineView, public IHelpView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
    // group << 24 | index << 16 | count: refreshes the marked rows in that run.
    virtual void UpdateValues(int code) = 0;
    // Re-formats every row and drops the marks of the drive's hidden group.
    virtual void RefreshAll() = 0;
};

// The modified-parameter log (tab 1 of the parameter window). Its help is that of its focused row.
class IModifyParaView : public IMachineView, public IHelpView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
};

// --- Monitoring views -------------------------------------------------------------------------

// The seven-tab statistics view of the bottom pane. Tabs by index: 0 current faults, 1 marked
// parameters, 2 status of all drives, 3 state history, 4 fault history, 5 alarm handling,
// 6 power cells. Every operation ignores another index (IsTabVisible gives false). Which tabs are
// shown is kept in setting.ini, section [Window], "pane_0" to "pane_6" and "pane_active".
class IStatisticsPane {
public:
    static constexpr int kTabCount = 7;

    virtual ~IStatisticsPane() = default;
    virtual QWidget* Widget() = 0;
    // Shows the tab without activating it; writes "pane_<tab>" = "true".
    virtual void ShowTab(int tab) = 0;
    // Hides the tab; writes "pane_<tab>" = "false".
    virtual void HideTab(int tab) = 0;
    // Shows and activates the tab; writes "pane_<tab>" = "true" and "pane_active" = tab.
    virtual void ShowAndActivateTab(int tab) = 0;
    virtual bool IsTabVisible(int tab) const = 0;
    // Shows each tab whose "pane_<tab>" is "true" (missing: "true") and hides the others; writes
    // nothing.
    virtual void RestoreTabs() = 0;
    // Hides every tab; writes nothing.
    virtual void HideAllTabs() = 0;
};

// Current faults (tab 0). Its help is the view's own topic.
class IAlarmView : public IMachineView, public IHelpView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
    virtual void RefreshFault() = 0;
    virtual void SetConnectState(int state) = 0;
};

// Alarm handling (tab 5).
class IAlarmHandleView : public IMachineView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
    // Appends its drive's newest alarm-handling record when that drive is the control panel's.
    virtual void AppendNewest() = 0;
};

// Fault history (tab 4) and state history (tab 3).
class IHistoryAlarmView : public IMachineView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
    virtual void RefreshToday() = 0;
};

class IHistoryStatusView : public IMachineView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
    virtual void RefreshToday() = 0;
};

// The status of all drives (tab 2): one row block per drive of the list it was given.
class IStatusTreeView : public IMachineView {
public:
    // Keeps the list and adds one row block per drive; null only empties the tree.
    virtual void Rebuild(CMachineManager* list) = 0;
    virtual void AddMachine(CMachine* machine) = 0;
    virtual void SetConnState(CMachine* machine, int state) = 0;
    virtual void UpdateFault(CMachine* machine) = 0;
    // start register | count << 16 of the status block that was read.
    virtual void UpdateStatus(CMachine* machine, int block) = 0;
};

// Power cells (tab 6).
class IUnitView : public IMachineView {
public:
    virtual void SetMachine(CMachine* machine) = 0;
    virtual void RefreshUnits() = 0;
    // The project closes: the view forgets the cell layout it remembered (which cells it built and
    // whether their rows are in). Nothing by default.
    virtual void SetBuiltMask(int mask) { (void)mask; }
    virtual void SetRowsInserted(bool inserted) { (void)inserted; }
};

// --- Control panel ----------------------------------------------------------------------------

class IControlView : public IMachineView {
public:
    // The labels whose texts the main frame writes: run state, and the uMPX unit, alarm and
    // breaker states.
    static constexpr int kRunStateLabel = 1216;
    static constexpr int kUnitStateLabel = 1217;
    static constexpr int kAlarmLabel = 1218;
    static constexpr int kBreakerLabel = 1228;

    virtual QWidget* Widget() = 0;
    virtual void SetMachine(CMachine* machine) = 0;
    // The panel's own drive (the one ticked in its list), or null.
    virtual CMachine* GetMachine() const = 0;
    virtual void RebuildDriveList() = 0;
    virtual void UpdateReadouts() = 0;
    virtual void ShowControlChannel() = 0;
    virtual void FillCabinetCombo() = 0;
    virtual void UpdateSwitchStates() = 0;
    virtual void ShowAngle() = 0;
    // A negative position ends the panel's running progress dialog, any other sets its position.
    virtual void OnDownloadProgress(int position) = 0;
    // Reads every parameter of the parameter window's drive under a progress dialog: true when the
    // read completed, false when it was cancelled or ran out of time (or the panel cannot read).
    virtual bool ReadAllWithProgress() { return false; }
    // The text of a label; setting it repaints just that label.
    virtual QString LabelText(int id) const = 0;
    virtual void SetLabelText(int id, const QString& text) = 0;
    // Whether the alarm label is drawn red; setting it repaints that label.
    virtual void SetAlarmRed(bool) {}
    virtual bool IsAlarmRed() const { return false; }
};

// --- Oscilloscope -----------------------------------------------------------------------------

// The oscilloscope's plot view, while it exists.
class IOsciView : public IMachineView {
public:
    // True while an acquisition runs.
    virtual bool IsRunning() const = 0;
    // The main window is closing: drops orphan channels, saves the channel snapshot, ends a running
    // acquisition and restores the Ethernet time-out and retries.
    virtual void OnMainClose() = 0;
    // Stops the acquisition on every drive.
    virtual void StopAcquisition() = 0;
    // An oscilloscope register write finished: register << 16 | result byte.
    virtual void OnCommTaskDone(CMachine* machine, int answer) = 0;
    // The drive at this 0-based place of the project goes off line for the oscilloscope: it no
    // longer samples, and an acquisition that no other connected drive feeds ends.
    virtual void OnDriveOffline(int position) = 0;
    // Stops the sampling of the drive at this 0-based place (its stream or its polling).
    virtual void StopDrive(int position) = 0;
    // Drives leave the project (the delete-drives command): the per-drive polling tables move down
    // from a deleted position. Nothing by default.
    virtual void RemoveDriveSlot(int position) { (void)position; }
    // The Ethernet time-out and retries it restores when an acquisition ends (the settings dialog).
    virtual void SetSavedEthLink(int timeOut, int retry)
    {
        (void)timeOut;
        (void)retry;
    }
};

// The oscilloscope's channel list bar, while it exists.
class IOsciListBar : public IMachineView {
public:
    // Its full-screen command: the main frame's full screen, then the oscilloscope's rows divided
    // again.
    virtual void OnFullScreen() = 0;
    // The current drive of the oscilloscope window.
    virtual void SetMachine(CMachine* machine) = 0;
    // A status block of a drive was read (lParam of the status notification).
    virtual void OnPolledValue(CMachine* machine, int block) = 0;
    virtual void OnConnectState(CMachine* machine, int state) = 0;
    // Removes the drive's channels, with their rows and slots.
    virtual void DropDriveChannels(CMachine* machine) = 0;
};

// --- Making the views -------------------------------------------------------------------------

// How the main frame makes the views of its panes and child frames. Each returns a view whose
// widget has the given parent or null when it cannot be made. A view registers itself while it
// exists (the statistics pane registers its seven views, the parameter window its log, the
// oscilloscope's frame view its plot view and list bar).
class IShellViewFactory {
public:
    virtual ~IShellViewFactory() = default;
    virtual IRunParamView* CreateRunParamView(QWidget* parent) = 0;
    virtual IStatisticsPane* CreateStatisticsPane(QWidget* parent) = 0;
    // The parameter window, its group pages built from the parameter model of that model and
    // function-code version.
    virtual IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) = 0;
    virtual IControlView* CreateControlView(QWidget* parent) = 0;
    // The oscilloscope window's content: the plot view above the channel list bar.
    virtual QWidget* CreateOsciFrameView(QWidget* parent) = 0;
    // The whole oscilloscope frame (a child frame of the document area holding that content); null:
    // the main frame puts the content into a child frame of its own.
    virtual QMdiSubWindow* CreateOsciFrame() { return nullptr; }
    // The view of a statistics tab (0..6), made by the statistics pane (null: an empty tab).
    virtual QWidget* CreateStatisticsTab(int tab, QWidget* parent) = 0;
};

namespace shellviews {

// The factory the program handed to the application (tagKivoraAppOptions::views); null without an
// application or factory.
IShellViewFactory* Factory();

IProjectPaneView* ProjectView();
void SetProjectView(IProjectPaneView* view);
IRunParamView* RunParam();
void SetRunParam(IRunParamView* view);
IStatisticsPane* Statistics();
void SetStatistics(IStatisticsPane* view);
IOsciView* OsciView();
void SetOsciView(IOsciView* view);
IOsciListBar* OsciListBar();
void SetOsciListBar(IOsciListBar* bar);
IParaTabView* ParaTab();
void SetParaTab(IParaTabView* view);
IModifyParaView* ModifyPara();
void SetModifyPara(IModifyParaView* view);
ISelectParaView* SelectPara();
void SetSelectPara(ISelectParaView* view);
IAlarmView* Alarm();
void SetAlarm(IAlarmView* view);
IAlarmHandleView* AlarmHandle();
void SetAlarmHandle(IAlarmHandleView* view);
IHistoryAlarmView* HistoryAlarm();
void SetHistoryAlarm(IHistoryAlarmView* view);
IHistoryStatusView* HistoryStatus();
void SetHistoryStatus(IHistoryStatusView* view);
IStatusTreeView* StatusTree();
void SetStatusTree(IStatusTreeView* view);
IUnitView* Unit();
void SetUnit(IUnitView* view);
IControlView* Control();
void SetControl(IControlView* view);

// True while the oscilloscope acquires: its view exists and runs.
bool IsOsciRunning();

// Every registered view that may hold a drive, in a fixed order.
template <class F>
void ForEachMachineView(F f);

// Clear a registration only while it still names the given view (a view's destructor).
void Forget(IProjectPaneView* view);
void Forget(IRunParamView* view);
void Forget(IStatisticsPane* view);
void Forget(IOsciView* view);
void Forget(IOsciListBar* bar);
void Forget(IParaTabView* view);
void Forget(IModifyParaView* view);
void Forget(ISelectParaView* view);
void Forget(IAlarmView* view);
void Forget(IAlarmHandleView* view);
void Forget(IHistoryAlarmView* view);
void Forget(IHistoryStatusView* view);
void Forget(IStatusTreeView* view);
void Forget(IUnitView* view);
void Forget(IControlView* view);

template <class F>
void ForEachMachineView(F f)
{
    IMachineView* const views[] = {ProjectView(), RunParam(),    ParaTab(),      ModifyPara(),    SelectPara(),
                                   Alarm(),       AlarmHandle(), HistoryAlarm(), HistoryStatus(), StatusTree(),
                                   Unit(),        Control(),     OsciView(),     OsciListBar()};
    for (IMachineView* v : views)
        if (v)
            f(v);
}

} // namespace shellviews
