// The current faults of the current drive (statistics tab 0): its last event, the fault active now
// by name, the values the drive keeps with a fault (its fault record) and, for every active fault,
// its reason and solution from the model's ALARM table.
//
// The list is kept by slot: slot 0 the event, then the name rows of the model (one fault code for
// most models, VQ7400's three 32-bit fault words, uMPX's four 16-bit words), then the fault-record
// rows from slot `base` (4 VQ7400, 5 uMPX, 2 others), then the reason and solution rows (most
// models) or two detail rows per active fault bit (VQ7400, uMPX). The slot table grows with the
// rows, so a drive with many fault bits gets every detail row.
//
// Everything runs on the user interface thread; the drive's words are read under its lock.
#pragma once

#include "ShellViews.h"
#include "TreeListDefs.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class CMachine;
class CTreeListCtrl;

class CFormviewAlarm : public QWidget, public IAlarmView {
    Q_OBJECT

public:
    static constexpr int kListId = 123;
    static constexpr int kHelpCommand = 32896;
    static constexpr int kHelpTopic = 60002;

    explicit CFormviewAlarm(QWidget* parent = nullptr);
    ~CFormviewAlarm() override;

    // --- what the main frame calls ---
    void SetMachine(CMachine* machine) override;
    void RefreshFault() override;
    void SetConnectState(int state) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;
    // The help topic of the view, only while it shows a drive (the help key while the view holds
    // the focus, and the list's context menu).
    QWidget* HelpWidget() override { return this; }
    void OnHelp() override;
    bool IsHelpEnabled() const { return pMachine != nullptr; }
    // The list's context menu at a point of the screen: its one command opens the help.
    void OnRClickList(const QPoint& global);

    // The change tests of the refresh: true (and the words remembered) when any word differs from
    // the remembered ones.
    bool FaultWordsChanged(const std::array<int, 3>& words);
    bool MpxFaultWordsChanged(const std::array<std::uint16_t, 4>& words);

    // --- for the program's tests ---
    CMachine* GetMachine() const { return pMachine; }
    CTreeListCtrl* List() const { return treeList; }
    // The row of a slot, null when the slot has none.
    HTREEITEM SlotItem(int slot) const;
    int SlotCount() const { return static_cast<int>(rows.size()); }
    // The first slot of the fault-record rows for the drive's model.
    int Base() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Layout { Other, VQ7400, UMPX };

    Layout LayoutOf(const CMachine* machine) const;
    // Sets the row of a slot, growing the table as needed.
    HTREEITEM AddRow(int slot, const QString& caption);
    void SetValue(int slot, const QString& text);
    void SetCaption(int slot, const QString& caption);
    void DeleteSlotsFrom(int first);
    // Widens the caption column to its widest caption (never below its 180 pixels), the value
    // column giving up what it takes, so that no caption is cut and the list keeps its width.
    void FitCaptionColumn();
    // The slot of fault-record parameter i, -1 when it gets no row.
    int RecordSlot(int i) const;
    void ClearRecordValues(const QString& text);
    void FillRecordValues();
    void RefreshUnitFaults(bool changed, const std::vector<int>& shownWords, const QString& prefix0);

    CMachine* pMachine = nullptr;
    CTreeListCtrl* treeList = nullptr;
    std::vector<HTREEITEM> rows;
    std::array<int, 3> lastFaultWords{-1, -1, -1};
    std::array<std::uint16_t, 4> lastMpxFaultWords{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

// The view while it exists, else null.
CFormviewAlarm* GetFormviewAlarm();
