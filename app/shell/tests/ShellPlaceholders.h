// The shell's test doubles: stand-ins for the views of the view families, so that the shell's tests
// run the main window without them: each is an empty form titled by the text of its language key
// that records every call it is given (tests read the calls back, in order across all placeholders)
// and remembers the drive it holds. The statistics pane is the shell's own, its tabs the stand-ins.
// Every stand-in registers itself while it exists, as the real views do; tests set the oscilloscope
// view's running flag. The shipped program holds none of them.
#pragma once

#include "ShellViews.h"
#include "StatisticsPane.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class QLabel;

// One call a placeholder was given.
struct tagPlaceholderCall {
    QString view; // the placeholder's object name ("RunParam", "ParaTab" ...)
    QString op;   // the operation ("SetMachine", "UpdateStatus" ...)
    CMachine* machine = nullptr;
    std::int64_t value = 0;
};

// Every call of every placeholder, in order, while recording is on.
std::vector<tagPlaceholderCall>& PlaceholderCalls();
// Whether the placeholders keep their calls: off by default, so that the running program does not
// pile them up; tests turn it on.
void SetPlaceholderRecording(bool on);

class CPlaceholderForm : public QWidget {
    Q_OBJECT

public:
    explicit CPlaceholderForm(const char* key, QWidget* parent = nullptr, const char* name = nullptr);

    const QString& Key() const { return key_; }
    QString Title() const { return windowTitle(); }

    // Keeps the drive it is given as the one it holds.
    void RememberMachine(CMachine* machine)
    {
        lastMachine_ = machine;
        ++machineCalls_;
        Record("SetMachine", machine);
    }
    CMachine* LastMachine() const { return lastMachine_; }
    int MachineCalls() const { return machineCalls_; }
    void RememberTab(int tab) { lastTab_ = tab; }
    int LastTab() const { return lastTab_; } // -1: none given

    // Adds a call to the log.
    void Record(const char* op, CMachine* machine = nullptr, std::int64_t value = 0);
    // How many calls of that operation this placeholder was given.
    int Count(const char* op) const;
    // The drive this view holds: null when it holds none.
    virtual CMachine* Held() const { return lastMachine_; }

protected:
    // The common release: a held drive that goes is replaced by next.
    void Release(CMachine* gone, CMachine* next);

private:
    QString key_;
    QLabel* label_ = nullptr;
    CMachine* lastMachine_ = nullptr;
    int machineCalls_ = 0;
    int lastTab_ = -1;
};

class CPlaceholderRunParamView : public CPlaceholderForm, public IRunParamView {
    Q_OBJECT

public:
    explicit CPlaceholderRunParamView(QWidget* parent = nullptr);
    ~CPlaceholderRunParamView() override;

    QWidget* Widget() override { return this; }
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void ShowConnState(int state) override;
    void UpdateBlock(int block) override;
    void OnHelp() override { ++helpCalls_; }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }

    int LastConnState() const { return lastConnState_; }
    int LastBlock() const { return lastBlock_; }
    int HelpCalls() const { return helpCalls_; }

private:
    int lastConnState_ = -2;
    int lastBlock_ = 0;
    int helpCalls_ = 0;
};

// The parameter window: which tabs are shown, the active tab, the drive of each group page and how
// often each page was loaded. It makes and registers the modified-parameter log.
class CPlaceholderParaTabView : public CPlaceholderForm, public IParaTabView {
    Q_OBJECT

public:
    CPlaceholderParaTabView(QWidget* parent, const QString& model, const QString& version);
    ~CPlaceholderParaTabView() override;

    QWidget* Widget() override { return this; }
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void LoadGroupPage(int tab, CMachine* machine) override;
    int GetTabIndex(int view) const override { return view >= 0 && view < kTabCount ? view : -1; }
    void ShowTab(int tab) override;
    void HideAllTabs() override;
    void SetActiveTab(int index) override;
    void UpdateValues(int code) override { Record("UpdateValues", nullptr, code); }
    void RefreshActivePage() override { Record("RefreshActivePage"); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    QString Model() const { return model_; }
    QString Version() const { return version_; }
    bool IsTabShown(int tab) const { return tab >= 0 && tab < kTabCount && shown_[tab]; }
    int ShownTabCount() const;
    int ActiveTab() const { return activeTab_; }
    CMachine* PageMachine(int tab) const { return tab >= 0 && tab < kTabCount ? pages_[tab] : nullptr; }
    int PageLoads(int tab) const { return tab >= 0 && tab < kTabCount ? loads_[tab] : 0; }
    CMachine* Held() const override;

private:
    QString model_;
    QString version_;
    std::array<bool, kTabCount> shown_{};
    std::array<CMachine*, kTabCount> pages_{};
    std::array<int, kTabCount> loads_{};
    int activeTab_ = -1;
};

class CPlaceholderModifyParaView : public CPlaceholderForm, public IModifyParaView {
    Q_OBJECT

public:
    explicit CPlaceholderModifyParaView(QWidget* parent = nullptr);
    ~CPlaceholderModifyParaView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

// The seven views of the statistics pane.
class CPlaceholderAlarmView : public CPlaceholderForm, public IAlarmView {
    Q_OBJECT

public:
    explicit CPlaceholderAlarmView(QWidget* parent = nullptr);
    ~CPlaceholderAlarmView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void RefreshFault() override { Record("RefreshFault"); }
    void SetConnectState(int state) override { Record("SetConnectState", nullptr, state); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

class CPlaceholderSelectParaView : public CPlaceholderForm, public ISelectParaView {
    Q_OBJECT

public:
    explicit CPlaceholderSelectParaView(QWidget* parent = nullptr);
    ~CPlaceholderSelectParaView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void UpdateValues(int code) override { Record("UpdateValues", nullptr, code); }
    void RefreshAll() override { Record("RefreshAll"); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

// Keeps the drives of its rows: those of the list it was given and those added since.
class CPlaceholderStatusTreeView : public CPlaceholderForm, public IStatusTreeView {
    Q_OBJECT

public:
    explicit CPlaceholderStatusTreeView(QWidget* parent = nullptr);
    ~CPlaceholderStatusTreeView() override;
    void Rebuild(CMachineManager* list) override;
    void AddMachine(CMachine* machine) override;
    void SetConnState(CMachine* machine, int state) override { Record("SetConnState", machine, state); }
    void UpdateFault(CMachine* machine) override { Record("UpdateFault", machine); }
    void UpdateStatus(CMachine* machine, int block) override { Record("UpdateStatus", machine, block); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    const std::vector<CMachine*>& Rows() const { return rows_; }
    CMachine* Held() const override { return rows_.empty() ? nullptr : rows_.front(); }

private:
    std::vector<CMachine*> rows_;
};

class CPlaceholderHistoryStatusView : public CPlaceholderForm, public IHistoryStatusView {
    Q_OBJECT

public:
    explicit CPlaceholderHistoryStatusView(QWidget* parent = nullptr);
    ~CPlaceholderHistoryStatusView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void RefreshToday() override { Record("RefreshToday"); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

class CPlaceholderHistoryAlarmView : public CPlaceholderForm, public IHistoryAlarmView {
    Q_OBJECT

public:
    explicit CPlaceholderHistoryAlarmView(QWidget* parent = nullptr);
    ~CPlaceholderHistoryAlarmView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void RefreshToday() override { Record("RefreshToday"); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

class CPlaceholderAlarmHandleView : public CPlaceholderForm, public IAlarmHandleView {
    Q_OBJECT

public:
    explicit CPlaceholderAlarmHandleView(QWidget* parent = nullptr);
    ~CPlaceholderAlarmHandleView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void AppendNewest() override { Record("AppendNewest"); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

class CPlaceholderUnitView : public CPlaceholderForm, public IUnitView {
    Q_OBJECT

public:
    explicit CPlaceholderUnitView(QWidget* parent = nullptr);
    ~CPlaceholderUnitView() override;
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void RefreshUnits() override { Record("RefreshUnits"); }
    void SetBuiltMask(int mask) override { Record("SetBuiltMask", nullptr, mask); }
    void SetRowsInserted(bool inserted) override { Record("SetRowsInserted", nullptr, inserted ? 1 : 0); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
};

// The shell's statistics pane; its tabs hold what the factory in use makes (the placeholders'
// factory: the real view of a tab whose maker a test set, else the stand-in).
class CPlaceholderStatisticsPane : public CStatisticsPane {
    Q_OBJECT

public:
    explicit CPlaceholderStatisticsPane(QWidget* parent = nullptr) : CStatisticsPane(parent) {}

    // Also tells the tab's stand-in that it was activated.
    void ShowAndActivateTab(int tab) override;

    // The stand-in of a tab; null where a real view is.
    CPlaceholderForm* TabForm(int tab) const;
};

// The control panel with its four labels; counts the texts set and the labels' repaints.
class CPlaceholderControlView : public CPlaceholderForm, public IControlView {
    Q_OBJECT

public:
    explicit CPlaceholderControlView(QWidget* parent = nullptr);
    ~CPlaceholderControlView() override;

    QWidget* Widget() override { return this; }
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    CMachine* GetMachine() const override { return LastMachine(); }
    void RebuildDriveList() override { Record("RebuildDriveList"); }
    void UpdateReadouts() override { Record("UpdateReadouts"); }
    void ShowControlChannel() override { Record("ShowControlChannel"); }
    void FillCabinetCombo() override { Record("FillCabinetCombo"); }
    void UpdateSwitchStates() override { Record("UpdateSwitchStates"); }
    void ShowAngle() override { Record("ShowAngle"); }
    void OnDownloadProgress(int position) override { Record("OnDownloadProgress", nullptr, position); }
    QString LabelText(int id) const override;
    void SetLabelText(int id, const QString& text) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }

    QLabel* Label(int id) const;
    int Paints(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<int, QLabel*> labels_;
    std::map<int, int> paints_;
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
    void OnCommTaskDone(CMachine* machine, int answer) override { Record("OnCommTaskDone", machine, answer); }
    void RemoveDriveSlot(int position) override { Record("RemoveDriveSlot", nullptr, position); }
    void SetSavedEthLink(int timeOut, int retry) override
    {
        Record("SetSavedEthLink", nullptr, timeOut * 1000 + retry);
    }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }

    int MainCloseCalls() const { return mainCloseCalls_; }
    int StopCalls() const { return stopCalls_; }

    // Remembered: the positions given, in order.
    void OnDriveOffline(int position) override
    {
        Record("OnDriveOffline", nullptr, position);
        offlineDrives_.push_back(position);
    }
    void StopDrive(int position) override
    {
        Record("StopDrive", nullptr, position);
        stoppedDrives_.push_back(position);
    }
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
    void SetMachine(CMachine* machine) override { RememberMachine(machine); }
    void OnPolledValue(CMachine* machine, int block) override { Record("OnPolledValue", machine, block); }
    void OnConnectState(CMachine* machine, int state) override { Record("OnConnectState", machine, state); }
    void ReleaseMachine(CMachine* gone, CMachine* next) override { Release(gone, next); }
    int FullScreenCalls() const { return fullScreenCalls_; }
    // Drops the drive's channels from the channel set, as the list does.
    void DropDriveChannels(CMachine* machine) override;

private:
    int fullScreenCalls_ = 0;
};

// The real views the placeholders' factories make in place of their stand-ins (null: the
// stand-in), shared by every such factory. A test sets what its case needs and clears it again.
struct tagPlaceholderMakers {
    IControlView* (*control)(QWidget* parent) = nullptr;
    // The oscilloscope window's content, and the whole oscilloscope frame around it.
    QWidget* (*osciFrameView)(QWidget* parent) = nullptr;
    QMdiSubWindow* (*osciFrame)() = nullptr;
    IStatisticsPane* (*statisticsPane)(QWidget* parent) = nullptr;
    std::array<QWidget* (*)(QWidget* parent), IStatisticsPane::kTabCount> statisticsTabs{};
};
tagPlaceholderMakers& PlaceholderMakers();

class CPlaceholderViewFactory : public IShellViewFactory {
public:
    IRunParamView* CreateRunParamView(QWidget* parent) override;
    IStatisticsPane* CreateStatisticsPane(QWidget* parent) override;
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override;
    IControlView* CreateControlView(QWidget* parent) override;
    QWidget* CreateOsciFrameView(QWidget* parent) override;
    QMdiSubWindow* CreateOsciFrame() override;
    QWidget* CreateStatisticsTab(int tab, QWidget* parent) override;
};

// The placeholders' factory.
CPlaceholderViewFactory& PlaceholderViews();
// The factory the tests hand to the application they start (shelltest::StartedApp): the one a test
// set for its case (null: the placeholders' again).
void SetTestViews(IShellViewFactory* views);
IShellViewFactory* TestViews();
