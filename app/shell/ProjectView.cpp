/*
 * Shows the open project as a tree, with the project name at the root and a branch for each drive,
 * and turns a double click into a drive position and a slot number. A record in items_ maps a
 * drive's slots to its tree items; the tree owns those items, so records and items have to be
 * removed together. After RebuildTree has set the list, the view follows added and removed drives
 * as an observer of the machine manager. ClearTree must come before RebuildTree when the same list
 * is to be shown afresh. The drive items also carry the connection or run state in brackets after
 * the name.
 */
#include "ProjectView.h"

#include "KivoraApp.h"
#include "ShellIcons.h"

#include <filebase/ProjectAllFile.h>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

// The view made last; null before the first one and after that view is destroyed.
CProjectView* g_projectView = nullptr;

const QColor kBackground(220, 235, 255);

// slot is the index in the record's hItem where the finished item is kept, key names its text and
// image is an index into images_. A row must stand below its parent's row, because AddMachineItems
// reads the parent's item from the record when it makes the child.
struct FixedItem {
    int slot;
    int parent; // the slot of its parent (-1: the root)
    const char* key;
    int image;
};

// The fixed items of a drive in the order they are made; each goes last under its parent.
constexpr FixedItem kFixedItems[] = {
    {CProjectView::SLOT_PARAMETERS, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str10", 1},
    {CProjectView::SLOT_MARKED, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str3", 4},
    {CProjectView::SLOT_PARAMETER_LIST, CProjectView::SLOT_PARAMETERS, "IDS_CProjectView_str1", 2},
    {CProjectView::SLOT_MODIFY_LOG, CProjectView::SLOT_PARAMETERS, "IDS_CProjectView_str2", 14},
    // the group items follow here
    {CProjectView::SLOT_RUN_PARAMETERS, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str8", 7},
    {CProjectView::SLOT_STATUS, CProjectView::SLOT_DRIVE, "IDS_CProjectView_str3", 8},
    {CProjectView::SLOT_FAULTS, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str2", 9},
    {CProjectView::SLOT_STATE_HISTORY, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str4", 10},
    {CProjectView::SLOT_FAULT_HISTORY, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str5", 11},
    {CProjectView::SLOT_CONTROL, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str11", 13},
    {CProjectView::SLOT_ALARM_HANDLING, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str6", 9},
    {CProjectView::SLOT_POWER_CELLS, CProjectView::SLOT_DRIVE, "IDS_CMainFrame_str7", 6},
};
// Has to equal the number of rows above the marker in kFixedItems. When AddMachineItems reaches
// row 4 it inserts the groups, and row 0 has by then made the SLOT_PARAMETERS item they hang
// under.
constexpr int kFixedBeforeGroups = 4; // the items made before the group items
constexpr int kDriveImage = 5;
constexpr int kGroupImage = 3;
constexpr int kRootImage = 0;

// The next item in display order, whether shown or not.
QTreeWidgetItem* NextInOrder(QTreeWidgetItem* item)
{
    // The children of a collapsed item are passed over.
    if (item->childCount() > 0 && item->isExpanded())
        return item->child(0);
    // Climbs until a level has a following sibling. After the last child of drive A this goes up
    // to A and returns drive B; after the last item of the whole tree it returns null. Top-level
    // items have no parent and are counted through the tree widget.
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        QTreeWidgetItem* parent = at->parent();
        QTreeWidget* tree = at->treeWidget();
        const int index = parent ? parent->indexOfChild(at) : tree->indexOfTopLevelItem(at);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count)
            return parent ? parent->child(index + 1) : tree->topLevelItem(index + 1);
    }
    return nullptr;
}

// Shown in the tree: every item above it is expanded.
bool IsShownItem(const QTreeWidgetItem* item)
{
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            return false;
    return true;
}

} // namespace

CProjectView* GetProjectView() { return g_projectView; }

// ---------------------------------------------------------------------------------------------
// CViewTree

CViewTree::CViewTree(QWidget* parent) : QTreeWidget(parent) {}

void CViewTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class goes first, so its own handling is finished when the signal is sent. The
    // signal carries no item; OnTreeDblClk takes the selected one.
    QTreeWidget::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

// ---------------------------------------------------------------------------------------------
// CProjectView

CProjectView::CProjectView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectView"));
    font_ = QFont(QStringLiteral("Arial"));
    font_.setPixelSize(15);
    for (int i = 0; i < static_cast<int>(images_.size()); ++i)
        images_[i] = ProjectTreeImage(i);

    tree_ = new CViewTree(this);
    tree_->setObjectName(QStringLiteral("ProjectTree"));
    tree_->setProperty("ctrlId", kTreeId);
    tree_->setFont(font_);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(true); // buttons and lines, also at the root
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(16, 16));
    tree_->setFrameShape(QFrame::NoFrame);
    QPalette palette = tree_->palette();
    palette.setColor(QPalette::Base, kBackground);
    palette.setColor(QPalette::Window, kBackground);
    tree_->setPalette(palette);
    connect(tree_, &CViewTree::DoubleClicked, this, &CProjectView::OnTreeDblClk);
    // Giving this view the focus puts the keyboard into the tree.
    setFocusProxy(tree_);

    QPalette own = this->palette();
    own.setColor(QPalette::Window, kBackground);
    setPalette(own);
    setAutoFillBackground(true);

    // The view makes itself known last, because a call from the manager uses tree_ straight away.
    g_projectView = this;
    shellviews::SetProjectView(this);
    GetMachineManager()->AddObserver(this);
}

CProjectView::~CProjectView()
{
    // Taken off the observers before anything else goes, so no notice reaches a view that is being
    // destroyed. The manager has to outlive the view for this.
    GetMachineManager()->RemoveObserver(this);
    shellviews::Forget(static_cast<IProjectPaneView*>(this));
    // A newer view may have taken the pointer over, and it must then keep it.
    if (g_projectView == this)
        g_projectView = nullptr;
}

QString CProjectView::Text(const char* key) const { return ShellText(key); }

QString CProjectView::NameOf(const CMachine* machine)
{
    // The name is copied while the drive's lock is held. The mutex is recursive, so a caller that
    // already holds it can call this. A drive without a file gives an empty name.
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    return file ? QString::fromStdString(file->GetInfo().strName) : QString();
}

bool CProjectView::HasModelSlot(int slot, const QString& model)
{
    // Two slots depend on the model: the first pair of models has both, the second pair has power
    // cells alone, and other models have neither. The names must match exactly, including case.
    const bool cellsAndAlarms = model == QLatin1String("VQ7400") || model == QLatin1String("uMPX");
    const bool cellsOnly = model == QLatin1String("VQ610") || model == QLatin1String("VQ610RECTIFIER");
    if (slot == SLOT_ALARM_HANDLING)
        return cellsAndAlarms;
    if (slot == SLOT_POWER_CELLS)
        return cellsAndAlarms || cellsOnly;
    // Tests the range and nothing else, so the slot of an empty group counts as present too.
    return slot >= 0 && slot < tagMachineTreeitem::kSlots;
}

// The pointer leads into items_ and must not be kept once a record is added or removed.
tagMachineTreeitem* CProjectView::FindRecord(const CMachine* machine)
{
    for (tagMachineTreeitem& record : items_)
        if (record.machine == machine)
            return &record;
    return nullptr;
}

const tagMachineTreeitem* CProjectView::RecordOf(const CMachine* machine) const
{
    for (const tagMachineTreeitem& record : items_)
        if (record.machine == machine)
            return &record;
    return nullptr;
}

QTreeWidgetItem* CProjectView::NewItem(QTreeWidgetItem* parent, const QString& text, int image)
{
    auto* item = new QTreeWidgetItem(QStringList(text));
    // An image number outside the table leaves the item without an icon instead of reading past
    // the end.
    if (image >= 0 && image < static_cast<int>(images_.size()))
        item->setIcon(0, images_[image]);
    if (parent)
        parent->addChild(item);
    else
        tree_->addTopLevelItem(item);
    return item;
}

void CProjectView::RebuildTree(CMachineManager* list)
{
    if (list == list_)
        return;
    list_ = list;
    // The records and root_ are dropped together with tree_->clear(), which deletes the items they
    // point to.
    items_.clear();
    root_ = nullptr;
    tree_->clear();
    if (!list)
        return;
    const std::string name = static_cast<const CProjectFile&>(*list->GetProjectFile()).GetInfo().strName;
    root_ = NewItem(nullptr, QString::fromStdString(name), kRootImage);
    QFont bold = font_;
    bold.setBold(true);
    root_->setFont(0, bold);
    for (int i = 0; i < list->GetMachineCount(); ++i)
        AddMachineItems(list->GetMachine(i));
}

void CProjectView::ClearTree()
{
    items_.clear();
    tree_->clear();
    // With no list set, OnMachineAdded ignores new drives until the next RebuildTree.
    list_ = nullptr;
    root_ = nullptr;
}

void CProjectView::InsertGroupItems(tagMachineTreeitem& record)
{
    CMachine* machine = record.machine;
    QTreeWidgetItem* parent = record.hItem[SLOT_PARAMETERS];
    const CFunCodeData* data = machine->GetFunCodeData();
    if (!parent || !data)
        return;
    // Asked anew at each call, so RefreshGroupItems picks up a changed hidden group.
    const int hidden = machine->GetHiddenGroup();
    for (int g = 0; g < CMachine::kGroups; ++g) {
        const CFunCodeGroup* group = data->GetGroup(g);
        if (g == hidden || !group || group->count == 0)
            continue;
        // The slot follows the group's own number, not a running count. If group 1 is empty, P00
        // and P02 are made and the slot for 1 is left alone. The format pads to two digits: 3
        // gives "P03 ".
        record.hItem[kGroupSlot + g] = NewItem(parent, QString::asprintf("P%.2d ", g) + group->name, kGroupImage);
    }
}

void CProjectView::AddMachineItems(CMachine* machine)
{
    // A drive that already has a record is not added again, and without a root there is nothing to
    // hang it on.
    if (!machine || !root_ || FindRecord(machine))
        return;
    tagMachineTreeitem record;
    record.machine = machine;
    record.hItem[SLOT_DRIVE] = NewItem(root_, NameOf(machine), kDriveImage);
    root_->setExpanded(true);
    const QString model = machine->GetModelName();
    int made = 0;
    for (const FixedItem& fixed : kFixedItems) {
        // Counts the rows passed, including those the model leaves out, so it stays in step with
        // the table.
        if (made++ == kFixedBeforeGroups)
            InsertGroupItems(record);
        if (!HasModelSlot(fixed.slot, model))
            continue;
        record.hItem[fixed.slot] = NewItem(record.hItem[fixed.parent], Text(fixed.key), fixed.image);
    }
    record.hItem[SLOT_DRIVE]->setExpanded(true);
    // Stored at the end because push_back copies the record; items filled in afterwards would be
    // missing from the copy.
    items_.push_back(record);
}

// Compares the drive by address and does not read it. ReleaseMachine and OnMachineRemoving can
// both arrive for one drive; the second finds no record and does nothing.
void CProjectView::RemoveMachineItems(CMachine* machine)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->machine != machine)
            continue;
        delete it->hItem[SLOT_DRIVE]; // the whole branch
        items_.erase(it);
        return;
    }
}

void CProjectView::SetDriveStateText(CMachine* machine, int state)
{
    tagMachineTreeitem* record = FindRecord(machine);
    if (!record || !record->hItem[SLOT_DRIVE])
        return;
    // A state other than connected or waiting gets the last text.
    const char* key = state == MACHINE_STATE_CONNECTED ? "IDS_CFormviewStatus_str3"
                      : state == MACHINE_STATE_WAITING ? "IDS_CFormviewAlarm_str6"
                                                       : "IDS_CFormviewStatus_str2";
    // Built from the drive's name, not from the item's present text, so repeated changes do not
    // pile up brackets.
    record->hItem[SLOT_DRIVE]->setText(0, NameOf(machine) + u'(' + Text(key) + u')');
}

void CProjectView::UpdateDriveRunText(CMachine* machine, int value)
{
    tagMachineTreeitem* record = FindRecord(machine);
    if (!record || !record->hItem[SLOT_DRIVE])
        return;
    // The low 16 bits of value are compared as an address: 0x00051001 counts as 0x1001. Calls for
    // other addresses leave the text alone.
    if ((value & 0xFFFF) != machine->GetStatusAddress(0))
        return;
    const QString text = NameOf(machine) + u'(' + machine->RunStateText() + u')';
    QTreeWidgetItem* item = record->hItem[SLOT_DRIVE];
    // Set when the text differs, which spares the tree a change for each repeated status value.
    if (item->text(0) != text)
        item->setText(0, text);
}

void CProjectView::RefreshGroupItems()
{
    // One repaint for the whole change, however many drives and groups it touches.
    tree_->setUpdatesEnabled(false);
    for (tagMachineTreeitem& record : items_) {
        for (int slot = kGroupSlot; slot < tagMachineTreeitem::kSlots; ++slot) {
            delete record.hItem[slot];
            // InsertGroupItems leaves the slots of hidden and empty groups untouched, so an old
            // pointer would stay here and be deleted again at the next refresh.
            record.hItem[slot] = nullptr;
        }
        // The groups are the last children of SLOT_PARAMETERS, so appending them again restores
        // the order.
        InsertGroupItems(record);
    }
    tree_->setUpdatesEnabled(true);
}

void CProjectView::SelectParameterItem()
{
    QTreeWidgetItem* first = tree_->topLevelItem(0);
    if (!first)
        return;
    int visible = 0;
    // Counts the items reachable from the root as an upper limit for the steps of the search
    // below.
    for (QTreeWidgetItem* item = first; item; item = NextInOrder(item))
        ++visible;
    const QString wanted = Text("IDS_CProjectView_str1");
    // Starts at the first drive and compares by text, so the first matching item wins. The walk
    // does not enter collapsed items; if the wanted one lies in such a branch, the selection stays
    // as it was.
    QTreeWidgetItem* item = first->childCount() > 0 ? first->child(0) : nullptr;
    for (int step = 0; item && step < visible; ++step, item = NextInOrder(item)) {
        if (IsShownItem(item) && item->text(0) == wanted) {
            tree_->setCurrentItem(item);
            tree_->scrollToItem(item);
            return;
        }
    }
}

void CProjectView::OnTreeDblClk()
{
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* item = selected.front();
    // Searches back from the item to its drive and slot. A double click on group 3 of the second
    // drive calls open_ with 1 and kGroupSlot + 3; the root is in no record, so it opens nothing.
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        for (int slot = 0; slot < tagMachineTreeitem::kSlots; ++slot) {
            if (items_[i].hItem[slot] != item)
                continue;
            // The records follow the list's order; the drive's own position is asked all the same.
            int position = i;
            for (int j = 0; list_ && j < list_->GetMachineCount(); ++j)
                if (list_->GetMachine(j) == items_[i].machine)
                    position = j;
            if (open_)
                open_(position, slot, QString());
            return;
        }
    }
}

// The second drive is not needed, as the tree shows all drives and is not tied to a current one.
void CProjectView::ReleaseMachine(CMachine* gone, CMachine*) { RemoveMachineItems(gone); }

void CProjectView::OnMachineAdded(CMachineManager* list, CMachine* machine)
{
    if (list == list_)
        AddMachineItems(machine);
}

// No comparison of lists is needed, since a drive this tree does not show has no record.
void CProjectView::OnMachineRemoving(CMachineManager*, CMachine* machine) { RemoveMachineItems(machine); }

void CProjectView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setPen(palette().color(QPalette::Dark)); // the button-shadow colour
    // drawRect reaches one pixel beyond the width and height it is given, so both are reduced by
    // one to keep the right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CProjectView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // One pixel is left free on each side for the line paintEvent draws: in a view of 200x100 the
    // tree gets 198x98 at (1,1).
    tree_->setGeometry(rect().adjusted(1, 1, -1, -1));
}
