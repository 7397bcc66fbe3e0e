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
//
// The face of the panel: controls sit at fixed client pixels (the template's rectangles), and the
// layout moves the lower part by model and by the number of ticked drives. A VQ150PRO panel drive
// adds read-outs, an animated progress picture and a progress bar (timer 1, 50 ms); a uMPX panel
// drive adds the sketch of its main circuit in the switch states it reports.
#pragma once

#include "ShellViews.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <cstdint>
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

// The font a button of fixed size paints its text with: the button's own font, made smaller (down
// to 6 points) until the text fits between the button's margins. Model texts are longer in some
// languages than the buttons the panel lays out for them.
QFont FittedButtonFont(const QPushButton* button);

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
    // The widget the main frame shows: the scroll area the panel lives in, or the panel itself.
    QWidget* Widget() override { return m_Host ? m_Host : this; }
    // The scroll area the panel lives in: its height decides whether the run commands come first.
    void SetHost(QWidget* host);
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
    // The VQ150PRO read-outs from the panel drive's status items.
    void UpdateReadouts() override;
    // The uMPX run buttons enabled and the sketch's switch states by the panel drive's words; the
    // sketch is repainted when one of the words it shows changed.
    void UpdateSwitchStates() override;
    // The VQ150PRO angle read-out from the panel drive.
    void ShowAngle() override;

    // --- the panel's own operations ---
    // Reads every parameter of the parameter window's drive with a progress dialog; true when every
    // block arrived. False without a dialog while the parameter window shows no drive.
    bool ReadAllWithProgress() override;
    int TickedCount() const;
    // False when a ticked drive is not connected; true when none is ticked.
    bool AllTickedConnected() const;
    void UpdateTickState();
    void LayoutControls();
    // The controls sit at fixed pixels, the run commands below the value box. Where the panel's
    // frame is too low to show the run commands below it (a 1366 x 768 screen leaves some 450
    // pixels), the run commands change places with the value box, so that they are in sight
    // without scrolling; the two keep their inner layout. A uMPX ticked alone has its run buttons
    // in the value box and is left as it is.
    void ArrangeBands();
    // True while the run commands lie above the value box.
    bool RunCommandsFirst() const { return !unfolded_.empty(); }
    void KeepControlsReachable();
    // The model's texts of the labels and run buttons: the last step of every layout.
    void LabelButtons();
    // Writes the run-command type to every ticked drive after the checks of the connection; a
    // ticked drive that is not connected gets nothing and is named in a message (unless
    // reportSkipped is false). False when a message refused the command before anything was sent.
    bool SendRunCommand(int type, bool reportSkipped = true);
    // A tick of a panel timer: timer 1 moves the VQ150PRO progress bar and picture.
    void OnTimer(int id);
    // Draws the picture file stretched over the control; a file that cannot be read draws nothing
    // and the control keeps what it showed.
    void DrawPicture(const QString& path, int id);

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
    // Button 1140: the ticked drive's parameters into a function-code file or a text list.
    void OnExportFunctionCodes();
    // Button 1142: chosen parameters of a function-code file to the ticked drive, or into its
    // stored values while it is not connected.
    void OnImportFunctionCodes();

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
    QRect ValueBoxRect() const { return m_rcValueBox; }
    bool PictureTimerActive() const { return m_timer.isActive(); }
    QTimer* PictureTimer() { return &m_timer; }
    int AnimationFrame() const { return m_nFrame; }
    int ProgressTotal() const { return m_nProgressTotal; }
    int ProgressPos() const { return m_nProgressPos; }
    // The picture file last drawn into 1259, empty before the first.
    QString ShownPicture() const { return shownPicture_; }
    QString RunPicture(int key) const;
    QString StopPicture(int quarter) const;
    QString FinishPicture() const { return m_strFinishPicture; }
    // The switch states handed to the sketch, and how often and with which states it was drawn.
    std::array<int, 3> SwitchStates() const { return {m_nQFSwitch, m_nKM1Switch, m_nKM2Switch}; }
    int SketchDraws() const { return sketchDraws_; }
    std::array<int, 3> DrawnSwitchStates() const { return drawnStates_; }
    // The fixed rectangle of a control as the template places it.
    static QRect TemplateRect(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Branch { Other, VQ7400, UMPX };

    void CreateControls();
    void PlaceAtTemplate();
    void OnSize();
    void OnPaint(const QRegion& dirty);
    // The read-out members written to their edits.
    void DoDataExchange();
    // The run and bypass buttons in grid cells from `start`, `columns` to a row; returns the cell
    // after the last one used.
    int PlaceGrid(int firstSlot, int lastSlot, int start, int columns, int top, int width);
    // The first grid cell from `cell` whose button would lie clear of the list left of it.
    int FirstCellRightOf(const QWidget* list, int cell) const;
    void LayoutReadouts(bool shown);
    // Puts the controls ArrangeBands moved back where the layout placed them.
    void RestoreBandPlaces();
    // The uMPX run buttons enabled by the panel drive's words, and with `states` the sketch's switch
    // states taken from them; another model's run buttons are all enabled.
    void ApplySwitchEnabling(bool states);
    int ButtonWidth() const;
    int ComboWidth() const;
    bool IsVq150Pro(const CMachine* machine) const;
    double ScaledStatus(int item) const;
    const QPixmap* PictureFor(const QString& path, const QSize& size);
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
    // drive's dependent-limit check; false when refused (said in a message) or when the drive did
    // not take the write.
    bool CheckAndWrite(CMachine* machine, int group, int index, const tagFunCodeParam& p, int reg, const QString& text,
                       double value);
    // A uMPX command: 1 to the register of the panel drive, only while it is connected.
    void WriteMpxCommand(int reg);
    void ApplyAlarmColour();
    // The VQ7400 jog while the button is held: the press sends 3 or 4, the end of the press 8.
    void OnJogPressed(int type);
    void EndJogPress(bool reportSkipped = true);
    // Calls send for each connected drive of drives; the drives that are not connected (before, or
    // found so by a refused send) are named in one message unless reportSkipped is false.
    void SendToConnected(const std::vector<CMachine*>& drives, const std::function<bool(CMachine*)>& send,
                         bool reportSkipped = true);

    // Parameter export and import (ParamTransferCommands.cpp). Every parameter of the drive read
    // under the progress dialog: true when every block arrived.
    bool ReadAllForExport(CMachine* machine);
    // Writes the chosen file of the drive's stored values; false only when the text list could
    // not be created or written (the export then ends at once).
    bool WriteExportFile(CMachine* machine, int type);
    // The progress dialog over `total` transfer results of a download.
    void RunDownloadProgress(int total);
    // The failed blocks of the drive's last transfer, listed when there are any; the drive's
    // results are cleared and its remaining transfer tasks removed either way.
    void ShowTransferResults(CMachine* machine);
    // The drive made current and shown in the parameter editor, every group expanded.
    void ShowParametersOf(CMachine* machine);
    // One ticked drive's import; false when the import ends.
    bool ImportInto(CMachine* machine, bool online);

    CMachine* m_pMachine = nullptr;
    bool m_bSkipRelayout = true;
    bool m_bAlarmRed = false;
    int m_nTickState = 1;
    int m_nButtonMask = 0;
    std::array<QPushButton*, kSlotCount> m_pButtons{};
    CDlgProgress* m_pProgressDlg = nullptr;
    CTreeListCtrl* m_DriveList = nullptr;
    QWidget* m_Host = nullptr;
    std::vector<HTREEITEM> m_hDriveItems;
    std::map<int, QWidget*> controls_;
    bool jogHeld_ = false;
    // The controls moved by ArrangeBands, at the places the layout gave them.
    std::vector<std::pair<QWidget*, QRect>> unfolded_;

    // The face: the value box as first laid out, the uMPX switch states, the VQ150PRO pictures,
    // progress and read-outs.
    bool m_bValueBoxSaved = false;
    QRect m_rcValueBox;
    int m_nQFSwitch = 2;
    int m_nKM1Switch = 2;
    int m_nKM2Switch = 2;
    std::uint16_t m_wSeenQF = 0;
    std::uint16_t m_wSeenKM1 = 0;
    std::uint16_t m_wSeenKM2 = 0;
    std::uint16_t m_wSeenPair = 0;
    std::map<int, QString> m_RunPictures;
    std::map<int, QString> m_StopPictures;
    QString m_strFinishPicture;
    int m_nFrame = 1;
    int m_nProgressTotal = 0;
    int m_nProgressPos = 0;
    QString m_strDegree;
    int m_nStatus39 = 0;
    int m_nStatus40 = 0;
    double m_dStatus1 = 0;
    double m_dStatus2 = 0;
    int m_nStatus6 = 0;
    int m_nStatus28 = 0;
    double m_dStatus26 = 0;
    QTimer m_timer;
    // Pictures are read once: the file's image (null when it could not be read), and the image
    // stretched to the control's size.
    std::map<QString, QImage> pictureFiles_;
    std::map<QString, QPixmap> stretched_;
    QSize stretchedSize_;
    QString shownPicture_;
    int sketchDraws_ = 0;
    std::array<int, 3> drawnStates_{-1, -1, -1};
};

// The panel while it exists, else null.
CViewControl* GetViewControl();
