// The main window of Kivora: menus, one toolbar, a status bar with the prompt and the
// communication-event panes, three docking panes (project tree on the left, run parameters on the
// right, the statistics pane at the bottom) and the document area that holds the parameter
// window, the oscilloscope and the control panel. It is the drives' notification sink: every
// drive message becomes an event posted to it and is handled on the user interface thread. It
// relabels its menus in the current language, toggles the panes and the statistics tabs, goes
// full screen, shows communication events, and ends the program in an orderly way (close,
// layout reset, language switch).
//
// The window layout (toolbar, panes, placement) is kept in QSettings under the organisation
// "ORVA" and the program title, saved when the window closes and restored when it is made.
//
// Commands are numbered as in the program's resources (ShellIds.h); a command runs through
// OnCommand and reports its state through OnUpdateCommand. Commands that later parts of the
// program handle are added with SetCommandHandler; a command without a handler stays enabled and
// does nothing. The project, drive, settings and help commands are installed when the frame is
// made (ProjectCommands.h). Drive messages reach the handlers given with SetMachineMessageHandler; the frame
// installs its own when it is made (MainFrameDispatch.cpp): each finds the drive by its serial
// number among the project's drives, drops the message when the drive is gone, and hands it to the
// views that show that drive.
//
// Of the project's drives one is current: the one whose parameters, faults, histories, signals
// and control panel the views show (MainFrameViews.cpp). Making a drive current creates the three
// child frames once per project; closing the project's views lets go of them and of every drive.
// Before a drive is freed the frame gives every view that may hold it another drive or none.
//
// Threads: PostMachineMessage and PostToUiThread may be called from any thread while the frame
// exists; everything else belongs to the user interface thread.
#pragma once

#include "CmdUi.h"
#include "MachineManager.h"
#include "MachineNotify.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

class CKivoraApp;
class CMFCToolBarToolTip;
class CMachine;
class CPaneRunParam;
class CProjectView;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class CMainFrame : public QMainWindow,
                   public IMachineNotifySink,
                   public ICmdUiTarget,
                   public IMessageStringTarget,
                   public IMachineListObserver {
    Q_OBJECT

public:
    static constexpr int kErrorTimerId = 1;
    static constexpr int kErrorTimerMs = 1000;
    static constexpr int kErrorClearTicks = 10; // cleared on the tick after the tenth
    static constexpr int kTabFlags = 102;       // parameter editor, modification log, P00..P99
    static constexpr int kTypeCheckMs = 1000;   // the model check looks again while a mismatch waits

    // The project tree's item kinds as OpenTreeItem takes them (the slot of the item in its drive's
    // record): 0 the drive, 1 the parameter folder, 2 the parameter editor, 3 the modification log,
    // 4 to 12 the views below, 13 + g parameter group g.
    static constexpr int kKindGroupFirst = 13;
    static constexpr int kKindGroupLast = 112;
    // The statistics tab a tree item kind opens, -1 for any other kind.
    static int StatisticsTabOfKind(int kind);
    // Statistics tabs 5 (alarm handling) and 6 (power cells) for a drive of that model.
    struct StatisticsTabs {
        bool alarmHandle;
        bool unit;
    };
    static StatisticsTabs StatisticsTabsOfModel(const QString& model);

    // The commands of the toolbar in button order, 0 a separator.
    static const std::vector<int>& ToolBarButtons();

    // Loads the settings cache.
    explicit CMainFrame(CKivoraApp* app);
    // Closes the project (the drives stop) before the panes go, then stops being the drives' sink.
    ~CMainFrame() override;

    // Makes the menus, toolbar, status bar, panes and document area, restores the stored layout,
    // becomes the drives' notification sink and shows itself maximised. False when the window could
    // not be made.
    bool LoadFrame();

    // --- operations the other windows use
    void ToggleFullScreen();
    bool IsFullScreen() const { return bFullScreen; }
    void ForgetOsciFrame() { pOsciFrame = nullptr; }
    void ForgetChildFrame(QMdiSubWindow* frame);
    QDialog* GetFindDialog() const { return pFindDlg; }
    void SetFindDialog(QDialog* box) { pFindDlg = box; }
    void SetFindDialogOpen(bool open) { bFindDlgOpen = open; }
    bool IsFindDialogOpen() const { return bFindDlgOpen; }
    // Shows the bottom pane when a statistics tab is visible, hides it when none is.
    void SyncBottomPane();
    // Relabels the menus in the current language and refills the Language menu.
    void LocalizeMenu();

    // --- commands
    void OnCommand(int id);
    bool OnUpdateCommand(int id, CCmdUI& ui) override;
    // Brings every command's menu item and button up to date.
    void UpdateCommandUI();
    using CommandHandler = std::function<void()>;
    using UpdateHandler = std::function<void(CCmdUI&)>;
    // Handles a command (and reports its state) instead of the frame's own handling.
    void SetCommandHandler(int id, CommandHandler run, UpdateHandler update = {});
    // The action of a command (its menu item and its button share it), null for none.
    QAction* Action(int id) const { return actions_.value(id, nullptr); }
    // A menu of the menu bar by position (0 File ... 4 Help), the statistics and Language menus.
    QMenu* Menu(int position) const;
    QMenu* StatisticsMenu() const { return statisticsMenu_; }
    QMenu* LanguageMenu() const { return languageMenu_; }

    // --- exits
    // The close handler (window close and command 32839): asks before closing an open project and
    // lets the oscilloscope end its acquisition. True when the frame may close.
    bool OnClose();
    // The layout reset (command 32837).
    void OnResetView();
    // A command of the Language menu; true when it was handled (refused or switched).
    bool OnLanguageCommand(int id);

    // --- drives
    void PostMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam) override;
    void PostToUiThread(std::function<void()> work) override;
    using MachineMessageHandler = std::function<void(CMachine* machine, std::uint64_t serial, std::int64_t lParam)>;
    // Handles one drive message; without a handler the message is dropped.
    void SetMachineMessageHandler(unsigned message, MachineMessageHandler handler);
    void DispatchMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam);
    // Opens a project named at start-up and shows it (ShowOpenedProject); on failure says so and
    // leaves no project open.
    bool OpenStartupProject(const QString& path);
    // The project's drive with that serial number, null when it is gone (or pointer does not name
    // it): every drive message is checked here before anything reads the drive.
    CMachine* ProjectMachine(const CMachine* machine, std::uint64_t serial) const;
    // The status-bar text of a communication event of the drive; an empty text for a model check.
    QString CommEventText(CMachine* machine, std::int64_t lParam) const;
    // Opens the model-check dialog when drives are mismatched and no connected drive still waits
    // for its check; while one waits, looks again every second. Nothing while the dialog is open:
    // the check runs again when it closes.
    void CheckModelTypes();
    bool IsTypeDialogOpen() const { return typeDialogOpen_; }
    bool IsTypeCheckWaiting() const { return typeCheckTimer_.isActive(); }

    // --- the current drive and the project's views
    // Makes a drive of the open project current: false when it is current already (or no drive of
    // the project), true otherwise.
    bool SetCurrentMachine(CMachine* machine);
    // Creates the child frames that do not exist yet (nothing without a current drive).
    void OpenChildFrames(const QString& model, const QString& version);
    // Opens the view of a project-tree item: drive position, item kind, item text.
    void OpenTreeItem(int drive, int kind, const QString& text);
    // Closes the child frames, gives every view no drive, empties the trees and closes the project.
    void CloseProjectViews();
    // What follows the opening of a project: drive 0 current, the trees and the control panel
    // rebuilt, the marked parameters and group items refreshed, the tab flags cleared.
    void ShowOpenedProject();
    // Gives every view that holds the drive another one (the current drive) or none; a current
    // drive that goes leaves no drive current.
    void ReleaseMachineFromViews(CMachine* gone);
    QMdiSubWindow* ParaFrame() const { return pParaFrame; }
    QMdiSubWindow* ControlFrame() const { return pControlFrame; }
    QMdiSubWindow* OsciFrame() const { return pOsciFrame; }
    QString ParaDocTitle() const { return paraDocTitle_; }
    bool IsTabShown(int tab) const { return tab >= 0 && tab < kTabFlags && bTabShown[tab]; }
    void ClearTabShown() { bTabShown.fill(false); }
    void SetTabShown(int tab)
    {
        if (tab >= 0 && tab < kTabFlags)
            bTabShown[tab] = true;
    }

    // The drive list's changes: the status tree and the control panel follow them, and a drive
    // that leaves is taken from every view first.
    void OnMachineAdded(CMachineManager* list, CMachine* machine) override;
    void OnMachineRemoving(CMachineManager* list, CMachine* machine) override;
    void OnMachineRemoved(CMachineManager* list, CMachine* machine) override;

    // --- status bar
    void SetMessageText(const QString& text) override;
    void ShowIdlePrompt() override;
    QString MessageText() const;
    // A communication event: shown in the event pane with its icon and tool tip, cleared with its
    // icon on the eleventh tick of timer 1 after the last event (the tip keeps the text).
    void ShowEventText(const QString& text);
    QString EventText() const { return strErrorText; }
    QString EventTip() const { return strErrorTip; }
    bool IsEventShown() const { return bErrorShown; }
    int EventTicks() const { return nErrorTicks; }
    QWidget* EventPane() const { return eventPane_; }
    QLabel* EventLabel() const { return eventText_; }
    void OnTimer(int id);

    // --- parts of the window
    QDockWidget* ProjectPane() const { return projectPane_; }
    CPaneRunParam* RunParamPane() const { return runParamPane_; }
    QDockWidget* BottomPane() const { return bottomPane_; }
    CMFCToolBarToolTip* ToolBar() const { return toolBar_; }
    QMdiArea* MdiArea() const { return mdiArea_; }
    // Shown or not, whatever the window's own state (a pane the user closed is hidden).
    static bool IsShown(const QWidget* widget);

    // --- state of the project's views
    CMachine* GetCurrentMachine() const { return pCurMachine; }
    bool IsAlarmHandleTabAllowed() const { return bAlarmHandleTab; }
    bool IsUnitTabAllowed() const { return bUnitTab; }
    void SetStatisticsTabsAllowed(bool alarmHandle, bool unit)
    {
        bAlarmHandleTab = alarmHandle;
        bUnitTab = unit;
    }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString Text(const char* key) const;
    QAction* MakeAction(int id, bool checkable = false);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    bool CreateDockingWindows();
    void CreateAccelerators();
    void FillLanguageMenu();
    void TogglePane(QDockWidget* pane);
    void ToggleStatisticsTab(int tab);
    void OnViewTotal();
    void CyclePane(int step);
    void SaveWorkspace();
    void RestoreWorkspace();
    bool CanStoreWorkspace() const;
    // Puts a child frame with its view into the document area, maximised.
    QMdiSubWindow* NewChildFrame(QMdiSubWindow* frame, QWidget* view, const QString& title);
    void ActivateChildFrame(QMdiSubWindow* frame);

    // The drive notifications (MainFrameDispatch.cpp).
    void InstallMachineHandlers();
    void OnDriveStatusValue(CMachine* machine, std::int64_t lParam);
    void OnDriveStateSaved(CMachine* machine, std::int64_t lParam);
    void OnDriveValueChanged(CMachine* machine, std::int64_t lParam);
    void OnDriveFaultChanged(CMachine* machine, std::int64_t lParam);
    void OnDriveConnState(CMachine* machine, std::int64_t lParam);
    void OnDriveUnitChanged(CMachine* machine, std::int64_t lParam);
    void OnDriveAlarmChanged(CMachine* machine, std::int64_t lParam);
    void OnDriveControlChannel(CMachine* machine, std::int64_t lParam);
    void OnDriveCabinetCount(CMachine* machine, std::int64_t lParam);
    void OnDriveSwitchState(CMachine* machine, std::int64_t lParam);
    void OnDriveDegreeValue(CMachine* machine, std::int64_t lParam);
    void OnTransferProgress(CMachine* machine, std::int64_t lParam);
    void OnDriveLinkLost(CMachine* machine, std::int64_t lParam);
    void OnDriveOsciAnswer(CMachine* machine, std::int64_t lParam);
    void OnDriveCommError(CMachine* machine, std::int64_t lParam);
    void OnDriveNotice(CMachine* machine, std::int64_t lParam);
    void OnHiddenGroupChanged();
    void UpdateRunStateLabels(CMachine* machine);

    CKivoraApp* app_;
    QHash<int, QAction*> actions_;
    std::map<int, std::pair<CommandHandler, UpdateHandler>> handlers_;
    std::map<unsigned, MachineMessageHandler> messageHandlers_;
    std::array<QMenu*, 5> menus_{};
    QMenu* statisticsMenu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    CMFCToolBarToolTip* toolBar_ = nullptr;
    QLabel* prompt_ = nullptr;
    QWidget* eventPane_ = nullptr;
    QLabel* eventIcon_ = nullptr; // shown only while the pane has a text
    QLabel* eventText_ = nullptr;
    QDockWidget* projectPane_ = nullptr;
    CPaneRunParam* runParamPane_ = nullptr;
    QDockWidget* bottomPane_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    bool defaultDockSizes_ = false; // no stored layout: the panes get their sizes once shown
    int idleTimer_ = 0;
    int errorTimer_ = 0;

    // The child frames and the find box of the project's views.
    QPointer<QMdiSubWindow> pParaFrame;
    QPointer<QMdiSubWindow> pControlFrame;
    QPointer<QMdiSubWindow> pOsciFrame;
    QPointer<QDialog> pFindDlg;
    bool bFindDlgOpen = false;

    // The event pane.
    QString strErrorText;
    QString strErrorTip;
    bool bErrorShown = false;
    int nErrorTicks = 0;

    // Full screen: what was shown before.
    bool bFullScreen = false;
    QByteArray wpSaved;
    Qt::WindowStates statesSaved;
    bool toolBarWasShown_ = false;
    bool runParamWasShown_ = false;
    bool projectWasShown_ = false;
    bool bottomWasShown_ = false;

    bool bAlarmHandleTab = true;
    bool bUnitTab = true;
    CMachine* pCurMachine = nullptr;
    QString paraDocTitle_; // the parameter window's title: the current drive's name and its caption
    std::array<bool, kTabFlags> bTabShown{};

    // The model check.
    QTimer typeCheckTimer_;
    bool typeDialogOpen_ = false;
    bool typeCheckAgain_ = false;
    std::vector<std::uint64_t> lateMismatches_; // reported while the dialog was open
    // The notices of the drives that are open: one box per kind at a time.
    std::set<std::int64_t> noticesShown_;
};

// The main frame while it exists, else null.
CMainFrame* GetMainFrame();
