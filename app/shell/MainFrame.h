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
// does nothing. Drive messages reach the handlers given with SetMachineMessageHandler.
//
// Threads: PostMachineMessage and PostToUiThread may be called from any thread while the frame
// exists; everything else belongs to the user interface thread.
#pragma once

#include "CmdUi.h"
#include "MachineNotify.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CKivoraApp;
class CMFCToolBarToolTip;
class CMachine;
class CPaneRunParam;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class CMainFrame : public QMainWindow,
                   public IMachineNotifySink,
                   public ICmdUiTarget,
                   public IMessageStringTarget {
  Q_OBJECT

 public:
  static constexpr int kErrorTimerId = 1;
  static constexpr int kErrorTimerMs = 1000;
  static constexpr int kErrorClearTicks = 10;  // cleared on the tick after the tenth
  static constexpr int kTabFlags = 102;        // parameter editor, modification log, P00..P99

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
  void SetFindDialogOpen(bool open) { bFindDlgOpen = open; }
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
  // Opens a project named at start-up; on failure says so and leaves no project open.
  bool OpenStartupProject(const QString& path);

  // --- status bar
  void SetMessageText(const QString& text) override;
  void ShowIdlePrompt() override;
  QString MessageText() const;
  // A communication event: shown in the event pane with its tool tip, cleared on the eleventh
  // tick of timer 1 after the last event (the tip keeps the text).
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
  void SetStatisticsTabsAllowed(bool alarmHandle, bool unit) {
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
  QLabel* eventText_ = nullptr;
  QDockWidget* projectPane_ = nullptr;
  CPaneRunParam* runParamPane_ = nullptr;
  QDockWidget* bottomPane_ = nullptr;
  QMdiArea* mdiArea_ = nullptr;
  bool defaultDockSizes_ = false;  // no stored layout: the panes get their sizes once shown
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
  std::array<bool, kTabFlags> bTabShown{};
};

// The main frame while it exists, else null.
CMainFrame* GetMainFrame();
