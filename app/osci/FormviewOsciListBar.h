// The oscilloscope's channel list bar, its acquisition side: the run, stop and fault-waveform
// commands, the relays of the drives' polled values and connection states, and the rows of the
// channel list as far as acquisition needs them (one row per used channel, in display order).
// The list's own columns, toolbar and commands build on this.
//
// User interface thread only. The stream thread tells it that the channel count changed by a
// posted event (WM_OSCI_CHANNELS_CHANGED).
#pragma once

#include "CmdUi.h"
#include "OsciChannelRules.h"
#include "ShellViews.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CMachine;
class CFormviewOsciView;
class CMFCToolBarToolTip;
class QAction;
class QListWidget;

// Posted to the list bar when the stream thread has changed the channel set (wParam 0, lParam 0).
inline constexpr unsigned WM_OSCI_CHANNELS_CHANGED = 0x0400 + 0x1F0;

class CFormviewOsciListBar : public QWidget, public IOsciListBar, public IOsciChannelRows, public ICmdUiTarget {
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
    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    std::uint32_t GetRowData(int row) const override;
    void DeleteRow(int row) override;

    // --- commands ---
    void OnRun();
    void OnStop();
    void OnFaultWave();

    // The rows again from the channel set: one per used channel, kept in their order, new ones
    // appended.
    void RefreshList();
    // nOrder of each channel := its row.
    void RenumberChannels();
    void DropOrphanChannels();
    // The read-outs of the rows (drawn by the list); here only counted.
    void UpdateReadouts() { ++m_nReadoutUpdates; }
    int ReadoutUpdates() const { return m_nReadoutUpdates; }

    CMachine* GetMachine() const { return m_pMachine; }
    int m_bFaultWaveAsked = 0;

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
    int m_bDeleteLocked = 0;

protected:
    void customEvent(QEvent* event) override;

private:
    QPointer<CFormviewOsciView> m_pView; // null once the view has gone (the frame deletes it first)
    CMachine* m_pMachine = nullptr;
    std::vector<std::uint32_t> m_rows; // (signal row << 16) | channel index
    QListWidget* m_list = nullptr;
    int m_nReadoutUpdates = 0;

    void ShowRows();

    // The toolbar (OsciToolbar.cpp).
    void CreateToolBar();
    CMFCToolBarToolTip* m_toolBar = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
};
