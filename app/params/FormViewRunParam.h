// The running values of the current drive, in the run-parameter pane: one row per status item of
// the drive's model (output frequency, currents, voltages and the like) with its code, its name
// and its latest value. Which items are shown is kept per drive in its "runtime.kxdb", one record
// per status item; the view creates those records the first time it shows a drive without any.
// Status item 0, the drive's run-state word, is never shown, nor is an item without a register.
//
// The drive reads its status blocks on its own; the main frame relays each answer (UpdateBlock)
// and each change of the connection (ShowConnState) of the current drive.
//
// Threads: the user interface thread only. Status values are read through the drive's own
// operations; its runtime list is read and changed under the drive's lock.
#pragma once

#include "FormviewModifyPara.h"
#include "ShellViews.h"
#include "TreeListCtrl.h"

#include <QWidget>

#include <array>

class CMachine;
class QMenu;

// Its help command is the views' help command ID_VIEW_HELP (FormviewModifyPara.h).

class CFormViewRunParam : public QWidget, public IRunParamView {
    Q_OBJECT

public:
    static constexpr int kDialogId = 328;
    static constexpr int kColumns = 3;
    static constexpr int kValueColumn = 2;
    static constexpr int kSlots = 256;

    explicit CFormViewRunParam(QWidget* parent = nullptr);
    ~CFormViewRunParam() override;

    // Makes the list and its columns (once).
    void OnInitialUpdate();

    // IRunParamView: what the main frame calls.
    QWidget* Widget() override { return this; }
    void SetMachine(CMachine* machine) override;
    void ShowConnState(int state) override;
    void UpdateBlock(int block) override;
    void OnHelp() override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    int GetHelpTopic();

    // --- for the program's tests ---
    CMachine* GetMachine() const { return pMachine; }
    CTreeListCtrl* GetTree() const { return treeList; }
    // The row of status item i (1..256), 0 when it has none.
    HTREEITEM RowOfItem(int item) const { return item >= 1 && item <= kSlots ? hStatusRow[item - 1] : 0; }
    QMenu* ContextMenu() const { return menu_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The name column takes the width the code and the value column leave, never less than 120.
    void FitColumns();
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnListRClick(NMTREEVIEWW& nm);
    void AddRow(int item);
    bool IsHelpModel() const;

    CTreeListCtrl* treeList = nullptr;
    CMachine* pMachine = nullptr;
    std::array<HTREEITEM, kSlots> hStatusRow{};
    QMenu* menu_ = nullptr;
};

CFormViewRunParam* GetFormViewRunParam();
