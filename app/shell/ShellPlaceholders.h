// Stand-ins for the views of the later view families, so that the main window is whole before
// they exist: each is an empty form titled by the text of its language key that remembers the
// last drive or tab it was given (tests read that back). The statistics pane's stand-in does its
// tab operations for real, settings included. The oscilloscope's stand-ins register themselves
// while they exist, as the real views do; tests set the view's running flag.
#pragma once

#include "ShellViews.h"

#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <vector>

class QLabel;

class CPlaceholderForm : public QWidget {
  Q_OBJECT

 public:
  explicit CPlaceholderForm(const char* key, QWidget* parent = nullptr);

  const QString& Key() const { return key_; }
  QString Title() const { return windowTitle(); }

  void RememberMachine(CMachine* machine) {
    lastMachine_ = machine;
    ++machineCalls_;
  }
  CMachine* LastMachine() const { return lastMachine_; }
  int MachineCalls() const { return machineCalls_; }
  void RememberTab(int tab) { lastTab_ = tab; }
  int LastTab() const { return lastTab_; }  // -1: none given

 private:
  QString key_;
  QLabel* label_ = nullptr;
  CMachine* lastMachine_ = nullptr;
  int machineCalls_ = 0;
  int lastTab_ = -1;
};

class CPlaceholderProjectView : public CPlaceholderForm, public IProjectPaneView {
  Q_OBJECT

 public:
  explicit CPlaceholderProjectView(QWidget* parent = nullptr);
  ~CPlaceholderProjectView() override;
  QWidget* Widget() override { return this; }
};

class CPlaceholderRunParamView : public CPlaceholderForm, public IRunParamView {
  Q_OBJECT

 public:
  explicit CPlaceholderRunParamView(QWidget* parent = nullptr);
  ~CPlaceholderRunParamView() override;

  QWidget* Widget() override { return this; }
  void SetMachine(CMachine* machine) override { RememberMachine(machine); }
  void ShowConnState(int state) override { lastConnState_ = state; }
  void UpdateBlock(int block) override { lastBlock_ = block; }
  void OnHelp() override { ++helpCalls_; }

  int LastConnState() const { return lastConnState_; }
  int LastBlock() const { return lastBlock_; }
  int HelpCalls() const { return helpCalls_; }

 private:
  int lastConnState_ = -2;
  int lastBlock_ = 0;
  int helpCalls_ = 0;
};

// The seven tabs with their captions; which are shown follows setting.ini as the real pane's do.
class CPlaceholderStatisticsPane : public QTabWidget, public IStatisticsPane {
  Q_OBJECT

 public:
  // Adds the seven tabs and shows those the settings show.
  explicit CPlaceholderStatisticsPane(QWidget* parent = nullptr);
  ~CPlaceholderStatisticsPane() override;

  // The caption key of a tab, null outside 0..6.
  static const char* TabKey(int tab);

  QWidget* Widget() override { return this; }
  void ShowTab(int tab) override;
  void HideTab(int tab) override;
  void ShowAndActivateTab(int tab) override;
  bool IsTabVisible(int tab) const override;
  void RestoreTabs() override;
  void HideAllTabs() override;

  CPlaceholderForm* TabForm(int tab) const;

 private:
  static bool Valid(int tab) { return tab >= 0 && tab < kTabCount; }
  static bool SettingShows(int tab);
};

// The oscilloscope's plot view: registered while it exists.
class CPlaceholderOsciView : public CPlaceholderForm, public IOsciView {
  Q_OBJECT

 public:
  explicit CPlaceholderOsciView(QWidget* parent = nullptr);
  ~CPlaceholderOsciView() override;

  void SetRunning(bool running) { running_ = running; }
  // Whether OnMainClose ends a running acquisition (as the real view does), or leaves it running.
  void SetMainCloseStops(bool stops) { mainCloseStops_ = stops; }

  bool IsRunning() const override { return running_; }
  void OnMainClose() override;
  void StopAcquisition() override;

  int MainCloseCalls() const { return mainCloseCalls_; }
  int StopCalls() const { return stopCalls_; }

  // Remembered: the positions given, in order.
  void OnDriveOffline(int position) override { offlineDrives_.push_back(position); }
  void StopDrive(int position) override { stoppedDrives_.push_back(position); }
  const std::vector<int>& OfflineDrives() const { return offlineDrives_; }
  const std::vector<int>& StoppedDrives() const { return stoppedDrives_; }

 private:
  bool running_ = false;
  bool mainCloseStops_ = true;
  int mainCloseCalls_ = 0;
  int stopCalls_ = 0;
  std::vector<int> offlineDrives_;
  std::vector<int> stoppedDrives_;
};

// The oscilloscope's channel list bar: registered while it exists; its full-screen command is
// the main frame's.
class CPlaceholderOsciListBar : public CPlaceholderForm, public IOsciListBar {
  Q_OBJECT

 public:
  explicit CPlaceholderOsciListBar(QWidget* parent = nullptr);
  ~CPlaceholderOsciListBar() override;

  void OnFullScreen() override;
  int FullScreenCalls() const { return fullScreenCalls_; }
  // Drops the drive's channels from the channel set, as the list does.
  void DropDriveChannels(CMachine* machine) override;

 private:
  int fullScreenCalls_ = 0;
};

class CPlaceholderViewFactory : public IShellViewFactory {
 public:
  IProjectPaneView* CreateProjectView(QWidget* parent) override;
  IRunParamView* CreateRunParamView(QWidget* parent) override;
  IStatisticsPane* CreateStatisticsPane(QWidget* parent) override;
};
