/*
 * Builds a tree of drives and their signals, lets clicks tick signals into slots, and turns the
 * result into the program's slot table. Opening the dialog seats the drives' signal tables, drops
 * slots that can no longer be served, reloads the tree's private copy and only then creates the
 * items. Clicks change that copy and the item images, nothing else. OK checks the copy against a
 * running acquisition, writes it over the shared table under the trend lock, and recounts the
 * channels from it before sending read requests to the drives.
 */
#include "DlgAddSingal.h"

#include "FormviewOsciView.h"
#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "OsciUiHelpers.h"

#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

using osciui::Text;

// Each item carries its state in data roles: the image number here and the slot code in the next
// role. Clicks are decided by the stored number, because a QIcon cannot be turned back into one.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kCodeRole = Qt::UserRole + 2;

// Our own 16 x 16 images: a folder for the nodes, an empty and a ticked box for the signals, a
// stack of bits for a group header.
QIcon TreeIcon(int image)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined content, so it is cleared before the shapes are drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (image) {
    case OSCI_TREE_IMAGE_NODE:
        p.fillRect(1, 4, 14, 10, QColor(0xE8, 0xC0, 0x50));
        p.fillRect(1, 2, 6, 3, QColor(0xE8, 0xC0, 0x50));
        p.setPen(QColor(0x80, 0x60, 0x10));
        // With a one pixel pen drawRect covers one pixel more than the width and height given, so
        // 13 x 9 frames exactly the 14 x 10 fill above. The tick box does the same with 11 and 12.
        p.drawRect(1, 4, 13, 9);
        break;
    case OSCI_TREE_IMAGE_UNTICKED:
    case OSCI_TREE_IMAGE_TICKED:
        p.fillRect(2, 2, 12, 12, Qt::white);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.drawRect(2, 2, 11, 11);
        if (image == OSCI_TREE_IMAGE_TICKED) {
            QPen pen(QColor(0x00, 0x80, 0x00));
            pen.setWidth(2);
            p.setPen(pen);
            p.drawLine(4, 8, 7, 11);
            p.drawLine(7, 11, 12, 4);
        }
        break;
    default:
        p.setPen(QColor(0x20, 0x40, 0x80));
        for (int y = 3; y <= 12; y += 3)
            p.drawLine(2, y, 13, y);
        break;
    }
    return QIcon(pixmap);
}

// Takes a 0-based position, while slot codes hold the drive 1-based, so callers pass
// OsciSlotDrive(code) - 1. A number outside the project's drives gives null, which callers must
// expect because a slot can name a drive that is not there.
CMachine* DriveAt(int a)
{
    CMachineManager* list = GetMachineManager();
    return a >= 0 && a < list->GetMachineCount() ? list->GetMachine(a) : nullptr;
}

// The rows of these models' tables that are not offered: 40 to 68 and everything after 80.
bool IsHiddenRow(const QString& model, int r)
{
    if (model != QLatin1String("VQ7400") && model != QLatin1String("uMPX"))
        return false;
    // Both ends of the gap are hidden: rows 39, 69 and 80 are offered, rows 40, 68 and 81 are not.
    return (r >= 40 && r <= 68) || r > 80;
}

// The slot table changes under the trend lock while a stream may read it.
std::unique_lock<std::recursive_mutex> SlotLock()
{
    // Without an active view there is no trend lock to take, and the returned guard owns nothing.
    // Callers must keep the guard in a named variable, as the lock is released when it is
    // destroyed.
    CFormviewOsciView* view = GetActiveOsciView();
    return view ? std::unique_lock<std::recursive_mutex>(view->Trend().GetLock())
                : std::unique_lock<std::recursive_mutex>();
}

} // namespace

// --- tree -----------------------------------------------------------------------------------

CTreeOptionsCtrl::CTreeOptionsCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setProperty("ctrlId", 1132);
    LoadSlots();
}

// Only code and flag are carried over. It overwrites ticks not yet saved, so it belongs before the
// tree is filled.
void CTreeOptionsCtrl::LoadSlots()
{
    const tagChannelSlot* slotTable = GetOsciChannelSlots();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        m_slots[s] = {slotTable[s].nCode, slotTable[s].nFlag};
}

// Counts the private copy, which also holds the channels that existed when the dialog opened. With
// 7 channels of a drive already there, 3 more can be ticked for it. The total is tested first, so
// a full table gives -1 even when the drive is at its own limit as well.
int CTreeOptionsCtrl::CheckSlotLimits(int driveByte) const
{
    int used = 0;
    int ofDrive = 0;
    for (const tagChannelSlot& s : m_slots) {
        if (s.nCode == 0)
            continue;
        ++used;
        if (OsciSlotDrive(s.nCode) == driveByte)
            ++ofDrive;
    }
    if (used >= OSCI_CHANNEL_COUNT)
        return -1;
    if (ofDrive >= OSCI_SIGNALS_PER_DRIVE)
        return -2;
    return 0;
}

void CTreeOptionsCtrl::CopySlots(tagChannelSlot* dest) const
{
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        dest[s] = {m_slots[s].nCode, m_slots[s].nFlag};
}

int CTreeOptionsCtrl::ItemImage(const QTreeWidgetItem* item) { return item ? item->data(0, kImageRole).toInt() : -1; }

std::int64_t CTreeOptionsCtrl::ItemCode(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kCodeRole).toLongLong() : 0;
}

// Number and icon are set together here; changing one alone would make the picture disagree with
// what a click does.
void CTreeOptionsCtrl::SetItemImage(QTreeWidgetItem* item, int image)
{
    item->setData(0, kImageRole, image);
    item->setIcon(0, TreeIcon(image));
}

void CTreeOptionsCtrl::SetItemCode(QTreeWidgetItem* item, std::int64_t code)
{
    // The cast picks one QVariant constructor; where std::int64_t is long, passing it directly
    // would be ambiguous.
    item->setData(0, kCodeRole, static_cast<qlonglong>(code));
}

// Slot and image change together, so a ticked item has its code in m_slots. Nodes and group
// headers fall through to the default case and take no slot. Unticking leaves a gap in the array,
// which the next tick fills, so slot order need not follow the order of ticking.
bool CTreeOptionsCtrl::OnLButtonDown(QTreeWidgetItem* item)
{
    if (!item)
        return true;
    const std::int64_t code = ItemCode(item);
    switch (ItemImage(item)) {
    case OSCI_TREE_IMAGE_UNTICKED: {
        const int limit = CheckSlotLimits(OsciSlotDrive(code));
        if (limit == -1) {
            KXMessageBox(Text("IDS_CTreeOptionsCtrl_str1"), MsgButtons::Ok, MsgIcon::Default, this);
            return false;
        }
        if (limit == -2) {
            KXMessageBox(Text("IDS_CTreeOptionsCtrl_str2"), MsgButtons::Ok, MsgIcon::Default, this);
            return false;
        }
        // CheckSlotLimits did not return -1, so at least one slot is empty and this loop finds a
        // place. The image may therefore be set to ticked without testing for success.
        for (tagChannelSlot& s : m_slots) {
            if (s.nCode == 0) {
                s = {code, 1};
                break;
            }
        }
        SetItemImage(item, OSCI_TREE_IMAGE_TICKED);
        return true;
    }
    case OSCI_TREE_IMAGE_TICKED:
        SetItemImage(item, OSCI_TREE_IMAGE_UNTICKED);
        for (tagChannelSlot& s : m_slots) {
            if (s.nCode == code) {
                s = {};
                break;
            }
        }
        return true;
    default: return true;
    }
}

void CTreeOptionsCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        // A refused tick swallows the press, so the base class neither selects the item nor starts
        // any other action. Other presses go on to it, which keeps expanding and selecting
        // working.
        if (item && !OnLButtonDown(item))
            return;
    }
    QTreeWidget::mousePressEvent(event);
}

// --- dialog ---------------------------------------------------------------------------------

CDlgAddSingal::CDlgAddSingal(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgAddSingal"));
    auto* layout = new QVBoxLayout(this);
    m_tree = new CTreeOptionsCtrl(this);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(15);
    m_tree->setFont(font);
    m_tree->setIconSize(QSize(16, 16));
    layout->addWidget(m_tree);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    ok->setProperty("ctrlId", 1);
    cancel->setProperty("ctrlId", 2);
    connect(ok, &QPushButton::clicked, this, &CDlgAddSingal::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(360, 480);
    // Runs inside the constructor, so the tree is complete and can be searched before the dialog
    // is shown. It needs m_tree to exist already.
    OnInitDialog();
}

// The order matters: seat the tables, clean the shared slots, reload the copy, then build the
// items. Loading the copy before the cleaning would let OK write the dropped bit signals back.
void CDlgAddSingal::OnInitDialog()
{
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
    CMachineManager* list = GetMachineManager();
    // Every drive's table is seated before any slot is checked against it.
    for (int a = 0; a < list->GetMachineCount(); ++a)
        SeatSignalTable(list->GetMachine(a));
    {
        // Bit signals of disconnected drives are given up.
        auto guard = SlotLock();
        tagChannelSlot* slotTable = GetOsciChannelSlots();
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s) {
            if (slotTable[s].nCode == 0)
                continue;
            const CMachine* m = DriveAt(OsciSlotDrive(slotTable[s].nCode) - 1);
            const tagSignalTable* table = m ? GetSeatedSignalTable(m) : nullptr;
            const int row = OsciSlotRow(slotTable[s].nCode);
            // The row comes from a stored code and may lie beyond the table seated now. Such a
            // slot, or one without a drive or table, is left as it is, since its signal type
            // cannot be looked up.
            if (!table || row >= std::clamp(table->count, 0, tagSignalTable::kCapacity))
                continue;
            if (m->GetConnState() == MACHINE_STATE_DISCONNECTED && table->items[row].sigType == 1)
                slotTable[s] = {};
        }
    }
    // The tree's own copy starts from the table as cleaned.
    m_tree->LoadSlots();
    m_root = new QTreeWidgetItem(m_tree, {Text("IDS_CDlgAddSingal_str1")});
    CTreeOptionsCtrl::SetItemImage(m_root, OSCI_TREE_IMAGE_NODE);
    // Every drive gets a node, even one without signals, so the child index equals the drive's
    // position. DriveNode relies on this.
    for (int a = 0; a < list->GetMachineCount(); ++a) {
        CMachine* m = list->GetMachine(a);
        auto* node = new QTreeWidgetItem(m_root, {OsciDriveName(m)});
        CTreeOptionsCtrl::SetItemImage(node, OSCI_TREE_IMAGE_NODE);
        AddSignalRows(node, a, m);
    }
    m_root->setExpanded(true);
    if (list->GetMachineCount() == 1)
        m_root->child(0)->setExpanded(true);
}

void CDlgAddSingal::AddSignalRows(QTreeWidgetItem* node, int a, CMachine* machine)
{
    const tagSignalTable* table = GetSeatedSignalTable(machine);
    if (!table)
        return;
    const QString model = machine->GetModelName();
    // The count is limited to the array's capacity before it is used as a bound, so a bad count
    // cannot lead the loop outside items.
    const int count = std::clamp(table->count, 0, tagSignalTable::kCapacity);
    for (int r = 0; r < count; ++r) {
        if (IsHiddenRow(model, r))
            continue;
        const tagSignalItem& row = table->items[r];
        const std::int64_t code = MakeOsciSlotCode(a + 1, row.bitIndex, r);
        // Signals that already have a slot get no item. They remain in the tree's copy, so they
        // count towards the limits and OK writes them back.
        if (FindOsciSlot(code) >= 0)
            continue;
        auto* item = new QTreeWidgetItem(node, {row.name});
        CTreeOptionsCtrl::SetItemCode(item, code);
        if (row.sigType != 0) {
            CTreeOptionsCtrl::SetItemImage(item, OSCI_TREE_IMAGE_GROUP);
            AddBitRows(item, r, a, machine);
            // Steps over the bit rows that AddBitRows has handled. For a header at row 5 the bits
            // are rows 6 to 21; r becomes 21 and the loop goes on at row 22.
            r += 16;
        } else {
            CTreeOptionsCtrl::SetItemImage(item, OSCI_TREE_IMAGE_UNTICKED);
        }
    }
}

// Here r is the header's own row, so the bits start at r + 1. With the header at row 5 and a count
// of 12, only rows 6 to 11 are added.
void CDlgAddSingal::AddBitRows(QTreeWidgetItem* group, int r, int a, CMachine* machine)
{
    const tagSignalTable* table = GetSeatedSignalTable(machine);
    if (!table)
        return;
    const int count = std::clamp(table->count, 0, tagSignalTable::kCapacity);
    // A table may end before the group's 16 bits do.
    for (int i = 1; i <= 16 && r + i < count; ++i) {
        const tagSignalItem& row = table->items[r + i];
        const std::int64_t code = MakeOsciSlotCode(a + 1, row.bitIndex, r + i);
        if (FindOsciSlot(code) >= 0)
            continue;
        auto* item = new QTreeWidgetItem(group, {row.name});
        CTreeOptionsCtrl::SetItemImage(item, OSCI_TREE_IMAGE_UNTICKED);
        CTreeOptionsCtrl::SetItemCode(item, code);
    }
}

QTreeWidgetItem* CDlgAddSingal::DriveNode(int a) const
{
    return m_root && a >= 0 && a < m_root->childCount() ? m_root->child(a) : nullptr;
}

// The iterator also visits collapsed branches. Nodes have no code and read as 0, so they are
// excluded by their image; group headers carry a code and can be found.
QTreeWidgetItem* CDlgAddSingal::FindSignal(std::int64_t code) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (CTreeOptionsCtrl::ItemCode(*it) == code && CTreeOptionsCtrl::ItemImage(*it) != OSCI_TREE_IMAGE_NODE)
            return *it;
    return nullptr;
}

void CDlgAddSingal::OnBnClickedOk()
{
    CMachineManager* list = GetMachineManager();
    const tagChannelSlot* mine = m_tree->Slots();
    bool sampling = false;
    for (int a = 0; a < list->GetMachineCount(); ++a)
        sampling = sampling || list->GetMachine(a)->osciActive;
    // The test uses osciChannelCount as it was before this OK, so it has to come before the counts
    // are reset below. A refusal returns with the shared table untouched and the dialog still
    // open.
    if (sampling) {
        // While an acquisition runs, only drives that already sample take more signals.
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s) {
            if (mine[s].nCode == 0)
                continue;
            const CMachine* m = DriveAt(OsciSlotDrive(mine[s].nCode) - 1);
            if (m && m->osciChannelCount == 0) {
                KXMessageBox(Text("IDS_CFormviewOsciView_str22"), MsgButtons::Ok, MsgIcon::Default, this);
                return;
            }
        }
    }
    {
        auto guard = SlotLock();
        m_tree->CopySlots(GetOsciChannelSlots());
    }
    // Clearing all counts first makes this a full recount: slots of drives 1, 1 and 2 give counts
    // of 2 and 1, and a drive whose last slot went ends at 0. A slot whose drive does not exist is
    // not counted.
    for (int a = 0; a < list->GetMachineCount(); ++a)
        list->GetMachine(a)->osciChannelCount = 0;
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        if (mine[s].nCode != 0)
            if (CMachine* m = DriveAt(OsciSlotDrive(mine[s].nCode) - 1))
                ++m->osciChannelCount;
    // Runs after the recount because only drives that now have channels are asked. They must also
    // be connected over UDP. The model decides the blocks: four models read at 2900, VQ610DCDC
    // reads nothing, and the others read at 0 and at 200.
    for (int a = 0; a < list->GetMachineCount(); ++a) {
        CMachine* m = list->GetMachine(a);
        if (m->osciChannelCount <= 0 || m->GetCommType() != COMM_TYPE_ETHERNET_UDP ||
            m->GetConnState() != MACHINE_STATE_CONNECTED)
            continue;
        const QString model = m->GetModelName();
        if (model == QLatin1String("VQ610RECTIFIER") || model == QLatin1String("VQ2300RECTIFIER") ||
            model == QLatin1String("VQ7400") || model == QLatin1String("uMPX")) {
            m->ReadBlock(2900, 0, 10);
        } else if (model != QLatin1String("VQ610DCDC")) {
            m->ReadBlock(0, 0, 10);
            m->ReadBlock(200, 0, 10);
        }
    }
    accept();
}
