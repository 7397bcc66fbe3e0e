// The oscilloscope's channel list bar: the run, stop and fault-waveform commands, the relays of
// the drives' polled values and connection states, and the channel list (OsciListBarList.cpp):
// one row per used channel in display order, its read-outs and check boxes, and the commands that
// add, delete, move and invert channels.
//
// User interface thread only. The stream thread tells it that the channel count changed by a
// posted event (WM_OSCI_CHANNELS_CHANGED).
#pragma once

#include "CmdUi.h"
#include "OsciChannelRules.h"
#include "ReportCtrl.h"
#include "ShellViews.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class CMachine;
class CFormviewOsciView;
class CDlgAddSingal;
class CMFCToolBarToolTip;
class QAction;

// Posted to the list bar when the stream thread has changed the channel set (wParam 0, lParam 0).
inline constexpr unsigned WM_OSCI_CHANNELS_CHANGED = 0x0400 + 0x1F0;

// What deleting a channel needs while a drive of this model and link holds channels: a
// confirmation first, and the delete command locked for three ticks of the view's watch timer.
struct tagOsciDeleteRule {
    bool confirm = false;
    bool lock = false;
};
tagOsciDeleteRule OsciDeleteRuleOf(const QString& model, int commType);

// A read-out text shown in hexadecimal: the number at its start truncated to 32 bits, as "0x" and
// at least `digits` upper-case digits (a negative value as its two's complement). An empty text
// stays empty when keepEmpty is set and reads as 0 otherwise.
QString OsciHexReadout(const QString& text, int digits, bool keepEmpty);

class CFormviewOsciListBar : public QWidget,
                             public IOsciListBar,
                             public IOsciChannelRows,
                             public IReportCtrlOwner,
                             public ICmdUiTarget {
    Q_OBJECT

public:
    // The event type of WM_OSCI_CHANNELS_CHANGED.
    static QEvent::Type ChannelsChangedEvent();

    explicit CFormviewOsciListBar(CFormviewOsciView* view, QWidget* parent = nullptr);
    ~CFormviewOsciListBar() override;

    // --- IOsciListBar ---
    void OnFullScreen() override;
    void SetMachine(CMachine* machine) override;
    void OnPolledValue(CMachine* machine, int block) override;
    void OnConnectState(CMachine* machine, int state) override;
    void DropDriveChannels(CMachine* machine) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    // --- IOsciChannelRows ---
    int GetRowCount() const override;
    std::uint32_t GetRowData(int row) const override;
    void DeleteRow(int row) override;

    // --- IReportCtrlOwner (the channel list, OsciListBarList.cpp) ---
    // Column 13 (signed) or 14 (radix) toggled for channel c: the channel, its drive's signal
    // table row and the drive's scale file take the choice.
    void ApplyChannelEdit(int column, int c, int choice) override;
    void RefreshRowColour(int row) override;
    void OnListItemChanged(int row, int oldState, int newState) override;
    void RedrawPlot() override;

    // --- commands ---
    void OnRun();
    void OnStop();
    void OnFaultWave();

    // --- channel commands (toolbar buttons; OsciListBarList.cpp) ---
    void OnAddChannels();
    void OnDeleteChannel();
    void OnMoveUp();
    void OnMoveDown();
    void OnInvert();
    // Removes the selected row's channel (and its slot); while running, its drive is stopped or
    // gets its new channel map.
    void DeleteSelectedChannel();
    // The view's watch timer: the delete lock ends on the third tick after it was set.
    void OnDeleteLockTick();

    // The rows from the channel set and the slots: rebuilt from the channels in file and fault
    // modes, extended by the newly ticked slots otherwise.
    void RefreshList();
    // nOrder of each channel := its row.
    void RenumberChannels();
    void DropOrphanChannels();
    // Columns 2 to 11, 13 and 14 of every row; returns 0.
    int UpdateReadouts();
    int ReadoutUpdates() const { return m_nReadoutUpdates; }
    void ClearRows();
    // The list's columns.
    void InitColumns();
    // The list's start: the drives' signal tables seated (UDP and serial links), an empty channel
    // set, and the drives' scale and range files read into their tables.
    void OnInitialUpdate();
    CReportCtrl* List() const { return m_list; }

    // Runs the channel dialog modally and returns its result (tests replace it).
    static void SetAddChannelsDialogRunner(std::function<int(CDlgAddSingal&)> runner);
    // Saves the recorded data (the save-as command); called when adding channels discards them.
    static void SetSaveAsHook(std::function<void()> hook);

    CMachine* GetMachine() const { return m_pMachine; }
    int m_bFaultWaveAsked = 0;
    int m_bDeleteLocked = 0;
    int m_bMovingRow = 0;
    int m_nRowCount = 0;
    int m_nDeleteLockTicks = 0;
    int m_nPlotRedraws = 0; // plot redraws the list asked for

    // --- the oscilloscope toolbar (OsciToolbar.cpp) ---

    // The buttons in their order, 0 for a separator.
    static const std::vector<int>& ToolBarIds();
    CMFCToolBarToolTip* ToolBar() const { return m_toolBar; }
    // The button of a command, null for one the toolbar does not carry.
    QAction* CommandAction(int id) const;
    // The enable and check rule of every toolbar command.
    bool OnUpdateCommand(int id, CCmdUI& ui) override;
    // Every button given its state now.
    void UpdateToolBar();
    // A button's command, as a click gives it.
    void OnCommand(int id);
    // The work of a command that lives elsewhere (records, time axis, invert, channels, files,
    // colours): the button calls it. Null: the button does nothing.
    void SetCommandHandler(int id, std::function<void()> handler);
    void OnPause();
    void OnPageEarlier();
    void OnPageLater();
    void OnBoxZoom();
    void OnPrint();
    void OnPrintPreview();
    int m_bBoxZoomOn = 1;

    // At least the toolbar and a list that shows its header and three rows, so that the splitter
    // of a small window never squeezes the list out of sight.
    QSize minimumSizeHint() const override;

protected:
    void customEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<CFormviewOsciView> m_pView; // null once the view has gone (the frame deletes it first)
    CMachine* m_pMachine = nullptr;
    CReportCtrl* m_list = nullptr;
    std::recursive_mutex m_csList; // around the rebuild asked for by the stream thread
    int m_nReadoutUpdates = 0;

    void LayoutList();
    bool MakeChannelFromSlot(int s);
    void AppendChannelRow(int j);
    void SendChannelMaps();

    // The toolbar (OsciToolbar.cpp).
    void CreateToolBar();
    CMFCToolBarToolTip* m_toolBar = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
};
