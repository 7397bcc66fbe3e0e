// The drive control panel: every drive of the open project in a list with ticks, and the commands
// that act on the ticked drives (run, jog, stop, fault reset, pre-excitation, connect and
// disconnect, a communication parameter, the bypass steps of a switching cabinet, the control
// channel and the uMPX references).
//
// One drive is the panel drive: the main frame's current drive (SetMachine), or the one drive
// ticked when exactly one is. It decides which controls are shown and which path a command takes
// by model (VQ7400, uMPX, every other model). The panel never changes the main frame's current
// drive.
//
// Rows follow the project's drive list: row i is drive i (CMachineManager::GetMachine), up to
// 256 rows. Everything runs on the user interface thread; a drive's words are read under its lock.
#pragma once

#include "ShellViews.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "TreeListDefs.h"

class CDlgProgress;
class CMachine;
class CTreeListCtrl;
class QComboBox;
class QLabel;
class QPushButton;
struct tagFunCodeParam;

class CViewControl : public QWidget, public IControlView {
    Q_OBJECT

public:
    static constexpr int kDialogId = 326;
    static constexpr int kListId = 123;
    static constexpr int kSlotCount = 16;
    static constexpr int kMaxRows = 256;
    // The command button of each slot: bit k of the button mask shows slot k.
    static constexpr std::array<int, kSlotCount> kSlotIds = {1043, 1045, 1044, 1046, 1047, 1048, 1050, 1121,
                                                             1014, 1223, 1227, 1225, 1221, 1226, 1224, 1222};
    // The run-command type of slots 0..8, the bypass step of slots 9..15.
    static constexpr std::array<int, kSlotCount> kSlotValues = {3, 1, 4, 2, 6, 5, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7};
    static constexpr int kFirstBypassSlot = 9;
    static constexpr int kAllSlots = 0xFFFF;
    // Menu commands of the list's context menu.
    static constexpr int kTickAllCommand = 32876;
    static constexpr int kTickNoneCommand = 32877;

    explicit CViewControl(QWidget* parent = nullptr);
    ~CViewControl() override;

    // --- what the main frame calls ---
    QWidget* Widget() override { return this; }
    void SetMachine(CMachine* machine) override;
    CMachine* GetMachine() const override { return m_pMachine; }
    void RebuildDriveList() override;
    void ShowControlChannel() override;
    void FillCabinetCombo() override;
    void OnDownloadProgress(int position) override;
    QString LabelText(int id) const override;
    void SetLabelText(int id, const QString& text) override;
    void SetAlarmRed(bool red) override;
    bool IsAlarmRed() const override { return m_bAlarmRed; }
    void ReleaseMachine(CMachine* gone, CMachine* next) override;
    // The read-outs, pictures and main-circuit sketch of the VQ150PRO and uMPX faces are not part of
    // this panel yet: these relays do nothing.
    void UpdateReadouts() override {}
    void UpdateSwitchStates() override {}
    void ShowAngle() override {}

    // --- the panel's own operations ---
    // Reads every parameter of the parameter window's drive with a progress dialog; true when every
    // block arrived. False without a dialog while the parameter window shows no drive.
    bool ReadAllWithProgress();
    int TickedCount() const;
    // False when a ticked drive is not connected; true when none is ticked.
    bool AllTickedConnected() const;
    void UpdateTickState();
    void LayoutControls();
    // The model's texts of the labels and run buttons: the last step of every layout.
    void LabelButtons();
    // Writes the run-command type to every ticked drive after the checks of the connection.
    void SendRunCommand(int type);

    // Command handlers, by control.
    void OnForwardJog();
    void OnForwardRun();
    void OnReverseJog();
    void OnReverseRun();
    void OnJogStop();
    void OnCoastStop();
    void OnDecelStop();
    void OnFaultReset();
    void OnPreExcitation();
    void OnConnect();
    void OnDisconnect();
    void OnCommParamChange();
    void OnInputValue();
    void OnSetCommValue();
    void OnLinkSettings();
    void OnTickAll();
    void OnTickNone();
    void OnBypassButton(int step);
    void OnControlChannelChange(int index);
    // The uMPX references: button 1251, 1255 or 1258.
    void OnSetReference(int button);
    // Tree-list notifications of list 123.
    LRESULT OnDriveListClick(HTREEITEM item);
    LRESULT OnDriveListDblClk(HTREEITEM item);
    void OnDriveListRClick(const QPoint& global);
    // The status texts 1216, 1217, 1218 and 1228 of a VQ7400 or uMPX panel drive.
    void RefreshStatusTexts();

    // The shell's link settings dialog for a drive (true: the link was changed). Installed by the
    // program; without one button 1176 does nothing.
    using LinkSettingsDialog = std::function<bool(QWidget* parent, CMachine* machine)>;
    static void SetLinkSettingsDialog(LinkSettingsDialog dialog);

    // --- for the program's tests ---
    QWidget* Control(int id) const;
    QLabel* Label(int id) const;
    QPushButton* Button(int id) const;
    QComboBox* Combo(int id) const;
    CTreeListCtrl* DriveList() const { return m_DriveList; }
    HTREEITEM RowItem(int row) const;
    int TickState() const { return m_nTickState; }
    int ButtonMask() const { return m_nButtonMask; }
    CDlgProgress* ProgressDialog() const { return m_pProgressDlg; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Branch { Other, VQ7400, UMPX };

    void CreateControls();
    QString Text(const char* key) const;
    QString DialogText(int id) const;
    Branch BranchOf(const CMachine* machine) const;
    CMachine* RowMachine(int row) const;
    std::vector<CMachine*> TickedMachines() const;
    void SetShown(std::initializer_list<int> ids, bool shown);
    void SetEnabled(std::initializer_list<int> ids, bool enabled);
    void SetText(int id, const QString& text);
    void ShowLink(CMachine* machine);
    void ShowOptionTexts(CMachine* machine);
    void FillOptionCombo(QComboBox* combo, CMachine* machine, int group, int index);
    void FillCabinetEntries();
    const tagFunCodeParam* CommParam(CMachine* machine) const;
    double LimitOf(CMachine* machine, const tagFunCodeParam& p, bool upper) const;
    // Checks a typed value of parameter p (found by register) and writes it, or hands it to the
    // drive's dependent-limit check; false when refused (said in a message).
    bool CheckAndWrite(CMachine* machine, int group, int index, const tagFunCodeParam& p, int reg, const QString& text,
                       double value);
    // A uMPX command: 1 to the register of the panel drive, only while it is connected.
    void WriteMpxCommand(int reg);
    void ApplyAlarmColour();
    // The VQ7400 jog while the button is held: the press sends 3 or 4, the end of the press 8.
    void OnJogPressed(int type);
    void EndJogPress();

    CMachine* m_pMachine = nullptr;
    bool m_bSkipRelayout = true;
    bool m_bAlarmRed = false;
    int m_nTickState = 1;
    int m_nButtonMask = 0;
    std::array<QPushButton*, kSlotCount> m_pButtons{};
    CDlgProgress* m_pProgressDlg = nullptr;
    CTreeListCtrl* m_DriveList = nullptr;
    std::vector<HTREEITEM> m_hDriveItems;
    std::map<int, QWidget*> controls_;
    bool jogHeld_ = false;
};

// The panel while it exists, else null.
CViewControl* GetViewControl();
