// The project pane's view: the open project as a tree. The project is the root; under it one
// branch per drive of the drive list with a fixed set of items (the parameter window with its
// parameter list, modification log and one item per parameter group, the marked and run
// parameters, the monitoring and history views, the control panel) in the list's order. Drive
// texts follow the link state and the run state. A double-click asks the main frame to open the
// view of the selected item for that drive.
//
// The view keeps one record of item handles per drive, in the order of the drive list. It learns
// of drives added to and removed from the list as one of the list's observers, and takes a
// drive's branch away when the main frame releases that drive.
//
// UI thread only. One view per process while the main window exists: GetProjectView.
#pragma once

#include "MachineManager.h"
#include "ShellViews.h"

#include <QFont>
#include <QIcon>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QTreeWidgetItem;

// The tree items of one drive: slots 0 to 12 the fixed items, 13 + g the item of parameter group g.
// A slot whose item does not exist is null.
struct tagMachineTreeitem {
    static constexpr int kSlots = 113;
    std::array<QTreeWidgetItem*, kSlots> hItem{};
    // The drive the record belongs to.
    CMachine* machine = nullptr;
};

// The tree window: reports every double-click, on an item or not, once the tree has handled it.
class CViewTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit CViewTree(QWidget* parent = nullptr);

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CProjectView : public QWidget, public IProjectPaneView, public IMachineListObserver {
    Q_OBJECT

public:
    static constexpr int kTreeId = 1029;
    static constexpr int kGroupSlot = 13; // slot of group 0
    // The slots of one drive that lead to a view.
    enum Slot {
        SLOT_DRIVE = 0,
        SLOT_PARAMETERS = 1,
        SLOT_PARAMETER_LIST = 2,
        SLOT_MODIFY_LOG = 3,
        SLOT_MARKED = 4,
        SLOT_RUN_PARAMETERS = 5,
        SLOT_STATUS = 6,
        SLOT_FAULTS = 7,
        SLOT_STATE_HISTORY = 8,
        SLOT_FAULT_HISTORY = 9,
        SLOT_CONTROL = 10,
        SLOT_ALARM_HANDLING = 11,
        SLOT_POWER_CELLS = 12,
    };

    explicit CProjectView(QWidget* parent = nullptr);
    ~CProjectView() override;

    QWidget* Widget() override { return this; }

    // Shows the project of this drive list (null: none). Nothing when it shows that list already.
    void RebuildTree(CMachineManager* list);
    // Empties the tree and forgets the list.
    void ClearTree();
    // Appends the branch of a drive of the shown list; nothing without a root.
    void AddMachineItems(CMachine* machine);
    // Takes a drive's branch away.
    void RemoveMachineItems(CMachine* machine);
    // The drive's text with its link state: connected, connecting or disconnected.
    void SetDriveStateText(CMachine* machine, int state);
    // The drive's text with its run state, when value (start register in the low 16 bits) is the
    // block of its status item 0 and the text changes.
    void UpdateDriveRunText(CMachine* machine, int value);
    // Inserts every drive's group items again, leaving out its present hidden group.
    void RefreshGroupItems();
    // Selects the first visible parameter-list item; nothing when none is visible.
    void SelectParameterItem();
    // The double-click: opens the view of the selected item.
    void OnTreeDblClk();
    // A drive's name (its record's), read under its lock; empty without its converter file.
    static QString NameOf(const CMachine* machine);

    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    void OnMachineAdded(CMachineManager* list, CMachine* machine) override;
    void OnMachineRemoving(CMachineManager* list, CMachine* machine) override;
    void OnMachineRemoved(CMachineManager*, CMachine*) override {}

    // Where a double-click goes: (drive position, item kind, text).
    using OpenHandler = std::function<void(int drive, int kind, const QString& text)>;
    void SetOpenHandler(OpenHandler handler) { open_ = std::move(handler); }

    // Whether a drive of that model has the slot (slots 11 and 12 depend on the model).
    static bool HasModelSlot(int slot, const QString& model);

    CViewTree* Tree() const { return tree_; }
    QTreeWidgetItem* Root() const { return root_; }
    CMachineManager* List() const { return list_; }
    const std::vector<tagMachineTreeitem>& Records() const { return items_; }
    // The record of a drive, null when it has none.
    const tagMachineTreeitem* RecordOf(const CMachine* machine) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    tagMachineTreeitem* FindRecord(const CMachine* machine);
    QTreeWidgetItem* NewItem(QTreeWidgetItem* parent, const QString& text, int image);
    void InsertGroupItems(tagMachineTreeitem& record);
    QString Text(const char* key) const;

    QFont font_;
    CMachineManager* list_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    CViewTree* tree_ = nullptr;
    std::array<QIcon, 15> images_;
    std::vector<tagMachineTreeitem> items_;
    OpenHandler open_;
};

// The project pane's view while it exists, else null.
CProjectView* GetProjectView();
