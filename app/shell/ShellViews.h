// The views of the later view families as the shell sees them. The main frame hosts the project
// tree, the run-parameter view and the statistics pane in its docking panes and reaches the
// oscilloscope when it closes, resets its layout or switches the language; it does so only
// through these interfaces. Each view family implements its own and installs a factory for the
// pane views; until then the shell's placeholder windows stand in (ShellPlaceholders.h).
//
// The shell's registry of the views that exist (shellviews::...) plays the part of the
// program-wide instance getters: a view is registered while it exists, and a getter returns null
// while there is none. Everything here belongs to the user interface thread.
#pragma once

class CMachine;
class QWidget;

// --- Project tree (left pane) ---------------------------------------------------------------

class IProjectPaneView {
 public:
  virtual ~IProjectPaneView() = default;
  virtual QWidget* Widget() = 0;
};

// --- Parameter views --------------------------------------------------------------------------

// The run-parameter view of the run-parameter pane: the status values of a drive marked for the
// run view.
class IRunParamView {
 public:
  virtual ~IRunParamView() = default;
  virtual QWidget* Widget() = 0;
  // The drive to show (null: none).
  virtual void SetMachine(CMachine* machine) = 0;
  // A connection state of the shown drive (a state other than connected blanks the values).
  virtual void ShowConnState(int state) = 0;
  // A status block was read: start register | count << 16.
  virtual void UpdateBlock(int block) = 0;
  virtual void OnHelp() = 0;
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

// --- Oscilloscope -----------------------------------------------------------------------------

// The oscilloscope's plot view, while it exists.
class IOsciView {
 public:
  virtual ~IOsciView() = default;
  // True while an acquisition runs.
  virtual bool IsRunning() const = 0;
  // The main window is closing: drops orphan channels, saves the channel snapshot, ends a running
  // acquisition and restores the Ethernet time-out and retries.
  virtual void OnMainClose() = 0;
  // Stops the acquisition on every drive.
  virtual void StopAcquisition() = 0;
  // The drive at this 0-based place of the project goes off line for the oscilloscope: it no
  // longer samples, and an acquisition that no other connected drive feeds ends.
  virtual void OnDriveOffline(int position) = 0;
  // Stops the sampling of the drive at this 0-based place (its stream or its polling).
  virtual void StopDrive(int position) = 0;
};

// The oscilloscope's channel list bar, while it exists.
class IOsciListBar {
 public:
  virtual ~IOsciListBar() = default;
  // Its full-screen command: the main frame's full screen, then the oscilloscope's rows divided
  // again.
  virtual void OnFullScreen() = 0;
  // Removes the drive's channels, with their rows and slots.
  virtual void DropDriveChannels(CMachine* machine) = 0;
};

// --- Making the pane views --------------------------------------------------------------------

// How the main frame makes the views of its panes. Each returns a view whose widget has the
// given parent (the pane) or null when it cannot be made.
class IShellViewFactory {
 public:
  virtual ~IShellViewFactory() = default;
  virtual IProjectPaneView* CreateProjectView(QWidget* parent) = 0;
  virtual IRunParamView* CreateRunParamView(QWidget* parent) = 0;
  virtual IStatisticsPane* CreateStatisticsPane(QWidget* parent) = 0;
};

namespace shellviews {

// The factory in use: the installed one, else the placeholders'. The installed factory must
// outlive its installation (nullptr: the placeholders again).
IShellViewFactory* Factory();
void SetFactory(IShellViewFactory* factory);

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

// True while the oscilloscope acquires: its view exists and runs.
bool IsOsciRunning();

// Clear a registration only while it still names the given view (a view's destructor).
void Forget(IProjectPaneView* view);
void Forget(IRunParamView* view);
void Forget(IStatisticsPane* view);
void Forget(IOsciView* view);
void Forget(IOsciListBar* bar);

}  // namespace shellviews
