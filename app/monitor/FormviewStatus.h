// The status of every drive of the open project (statistics tab 2): one row block per drive, in
// drive-list order, with the drive's name, its connection or running state (column 1 red while
// offline, waiting or listing faults of a power-cell model) and the name, reason and solution of
// its faults. VQ7400 and uMPX drives get one row per fault bit set; every other model one row.
//
// The view keeps no drive of its own: every call names the drive it is about, found by its place
// in the drive list given to the last Rebuild. Going off line, a VQ7400 or uMPX also returns the
// control panel's status texts (when the panel shows it) and empties the power-cell table (a
// VQ7400 the power-cell view shows). Everything runs on the user interface thread; a drive's words
// are read under its lock.
#pragma once

#include "ShellViews.h"
#include "TreeListDefs.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class CMachine;
class CMachineManager;
class CTreeListCtrl;

// One drive's row block.
struct tagHtreeAlarmInfo {
    static constexpr int kSlots = 64;
    std::array<HTREEITEM, kSlots> hItem{};
    std::array<QString, kSlots> strFaultName;
    std::array<QString, kSlots> strFaultReason;
    std::array<QString, kSlots> strSolution;
    // The uMPX fault words this drive's rows were last listed for.
    std::array<std::uint16_t, 4> wLastMpxFaultWords{};
};

class CFormviewStatus : public QWidget, public IStatusTreeView {
    Q_OBJECT

public:
    static constexpr int kListId = 123;
    static constexpr COLORREF kRed = 0x0000FF;
    static constexpr COLORREF kWhite = 0xFFFFFF;

    explicit CFormviewStatus(QWidget* parent = nullptr);
    ~CFormviewStatus() override;

    // --- what the main frame and the drive list call ---
    void Rebuild(CMachineManager* list) override;
    void AddMachine(CMachine* machine) override;
    void SetConnState(CMachine* machine, int state) override;
    void UpdateStatus(CMachine* machine, int block) override;
    void UpdateFault(CMachine* machine) override;
    // The rows follow the drive list; a drive that leaves it is forgotten by the next Rebuild.
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    // --- for the program's tests ---
    CTreeListCtrl* List() const { return treeList; }
    CMachineManager* GetMachineManager() const { return pMachineManager; }
    // The row block of the drive at that place of the list, null outside it.
    const tagHtreeAlarmInfo* Block(int position) const;
    // The rows of the drive at that place, by slot.
    std::vector<HTREEITEM> Rows(int position) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Kind { Other, VQ7400, UMPX };

    static Kind KindOf(const CMachine* machine);
    static bool InFault(const CMachine* machine, Kind kind);
    int PositionOf(const CMachine* machine) const;
    HTREEITEM AppendRow(const CMachine* machine);
    void SetText(HTREEITEM item, int column, const QString& text);
    // Lists the drive's rows into an empty block.
    void ListRows(CMachine* machine, tagHtreeAlarmInfo& block);
    void ListFaultRows(CMachine* machine, tagHtreeAlarmInfo& block, Kind kind);
    void OfflineReset(CMachine* machine, Kind kind);

    CTreeListCtrl* treeList = nullptr;
    std::vector<tagHtreeAlarmInfo> listAlarmInfo;
    CMachineManager* pMachineManager = nullptr;
};

// The view while it exists, else null.
CFormviewStatus* GetFormviewStatus();
