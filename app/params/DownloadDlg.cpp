/*
 * Implements the two-tree dialog in which records of a parameter file are picked for transfer.
 * FillTrees unpacks each record into a row of the source tree and, when its flag byte is 1, a
 * second row in the chosen tree. Two tables from group and slot to row, and two maps from row back
 * to group and slot, tie the trees together; Remember and ForgetRow change a table and its map as
 * a pair. Clicks and menu commands end in ChooseItem or UnchooseItem, which update both trees.
 * OnOK reads the choice back from the chosen table, not from the pictures, and writes it into the
 * records' flag bytes.
 */
#include "DownloadDlg.h"

#include "DialogUnits.h"
#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "ParamViewKit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>

#include <utility>

namespace {

using namespace paramkit;

// Headings by column: 0 holds the picture or the group's text, 1 the parameter's code, 2 its name,
// 3 its value. The order must match the alignments below and the cells set in SetParameterCells.
const char* const kDownloadHeadingKeys[CDownloadDlg::kColumns] = {
    "IDS_CDownloadDlg_str1",
    "IDS_CDownloadDlg_str2",
    "IDS_CDownloadDlg_str3",
    "IDS_CDownloadDlg_str4",
};
constexpr int kDownloadHeadingFormat[CDownloadDlg::kColumns] = {LVCFMT_LEFT, LVCFMT_CENTER, LVCFMT_LEFT, LVCFMT_CENTER};

// Room below the trees for the note and the buttons, in pixels.
constexpr int kBottomStrip = 50;

// Each tree has its own command ids, although OnCommand leads both clear commands of a kind to the
// same handler. The chosen tree offers no select commands, as its rows are chosen already.
const MenuEntry kSourceMenu[] = {
    {ID_DOWNLOAD_SELECT_GROUP, "IDS_RBT_MENU_SELECT_GROUP_Str"},
    {ID_DOWNLOAD_CLEAR_GROUP, "IDS_RBT_MENU_CLEAR_GROUP_Str"},
    {ID_DOWNLOAD_SELECT_ALL, "IDS_RBT_MENU_SELECT_ALL_Str"},
    {ID_DOWNLOAD_CLEAR_ALL, "IDS_RBT_MENU_CLEAR_ALL_Str"},
};
const MenuEntry kChosenMenu[] = {
    {ID_DOWNLOAD_CLEAR_GROUP_CHOSEN, "IDS_RBT_MENU_CLEAR_GROUP_Str"},
    {ID_DOWNLOAD_CLEAR_ALL_CHOSEN, "IDS_RBT_MENU_CLEAR_ALL_Str"},
};

// Guards the indexing of both row tables, which do no range check of their own. Slot is index + 1,
// so index 254 is the last that fits: index 255 would give slot 256 and is refused.
bool InTable(int group, int slot)
{
    return group >= 0 && group < CDownloadDlg::kGroups && slot >= 0 && slot < CDownloadDlg::kSlots;
}

// A parameter the user may not write, or a hidden one: shown, never chosen.
bool NeverChosen(const tagFunCodeParam& p) { return p.writeLevel > 1 || p.noRead == 2; }

} // namespace

// The two tables hold 100 x 256 handles each, so they live on the heap, not in the dialog object.
// make_unique zeroes them, and 0 means "no row" throughout.
CDownloadDlg::CDownloadDlg(QWidget* parent)
    : QDialog(parent), hSourceRow(std::make_unique<RowTable>()), hChosenRow(std::make_unique<RowTable>())
{
    setObjectName(QStringLiteral("DownloadDlg"));
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const dlgunits::BaseUnits du = dlgunits::Of(font());
    setFixedSize(dlgunits::Size(du, 625, 279));

    note_ = new QLabel(this);
    note_->setProperty("ctrlId", kNoteId);
    note_->setGeometry(dlgunits::Rect(du, 7, 261, 166, 8));
    ok_ = new QPushButton(this);
    ok_->setProperty("ctrlId", kOkId);
    ok_->setGeometry(dlgunits::Rect(du, 207, 258, 50, 14));
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setProperty("ctrlId", kCancelId);
    cancel_->setGeometry(dlgunits::Rect(du, 368, 258, 50, 14));
    connect(ok_, &QPushButton::clicked, this, &CDownloadDlg::OnOK);
    // Cancel goes straight to reject, so no record is touched. OK and accept() both lead to OnOK.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

CDownloadDlg::~CDownloadDlg()
{
    // The trees go first, while they can still tell this dialog (which no longer listens) that
    // they empty.
    for (CTreeListCtrl** tree : {&treeSource, &treeChosen}) {
        if (*tree) {
            (*tree)->SetNotifyHandler({});
            // Deleted here, the trees go while the row tables and maps still exist; the members
            // are destroyed before the base class destructor runs.
            delete *tree;
            *tree = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

bool CDownloadDlg::OnInitDialog()
{
    // Both showEvent and a direct call come here. The flag is set before anything is built, so
    // that a call arriving during the set-up returns at once instead of making a second pair of
    // trees. OnOK also reads it: a dialog that was never set up leaves the records alone.
    if (initialised_)
        return true;
    initialised_ = true;
    const CKivoraApp* app = GetKivoraApp();
    if (app && app->GetLanHandle())
        app->GetLanHandle()->SetDialogStrings(this, kDialogId);

    treeSource = new CTreeListCtrl;
    treeSource->Create(kTreeStyle, QRect(), this, kSourceTreeId);
    treeSource->setObjectName(QStringLiteral("DownloadSourceTree"));
    treeChosen = new CTreeListCtrl;
    treeChosen->Create(kTreeStyle, QRect(), this, kChosenTreeId);
    treeChosen->setObjectName(QStringLiteral("DownloadChosenTree"));
    PlaceTrees();
    SetUpTree(treeSource);
    SetUpTree(treeChosen);
    // The handlers capture this dialog, which is why the destructor takes them off before it
    // deletes the trees.
    treeSource->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnSourceNotify(nm); });
    treeChosen->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnChosenNotify(nm); });

    FillTrees();

    setWindowTitle(Text("IDD428_Title"));
    note_->setText(Text("IDD428_1202"));
    ok_->setText(Text("IDD428_1"));
    cancel_->setText(Text("IDD428_2"));

    // A damaged or hand-edited file: the user hears once how much of it is not offered.
    if (skipped_ > 0)
        KXMessageBox(Text("IDS_CDownloadDlg_Skipped").arg(skipped_), MsgButtons::Ok, MsgIcon::Warning, this);
    return true;
}

// For a dialog 900 pixels wide, w is 899 and each tree gets 899 / 2 - 5 = 444 pixels. The left
// tree covers 1 to 444; moved by 444 + 6, the right one covers 451 to 894. The dialog has a fixed
// size, so placing them once is enough.
void CDownloadDlg::PlaceTrees()
{
    // Two trees side by side over the dialog less a strip at the bottom, 6 pixels apart.
    QRect r(QPoint(1, 1), QPoint(width() - 1, height() - 1 - kBottomStrip));
    const int w = r.right() + 1 - r.left();
    r.setWidth(w / 2 - 5);
    treeSource->setGeometry(r);
    r.translate(r.width() + 6, 0);
    treeChosen->setGeometry(r);
}

void CDownloadDlg::SetUpTree(CTreeListCtrl* tree)
{
    tree->SetImageList(RowImages(), 0);
    tree->SetColor(TLC_ODDROW, kTreeColour);
    tree->SetColor(TLC_EVENROW, kTreeColour);
    tree->SetBkColor(kTreeColour);
    for (int c = 0; c < kColumns; ++c)
        tree->InsertColumn(c, Text(kDownloadHeadingKeys[c]), kDownloadHeadingFormat[c], -1, 0x8000);
}

void CDownloadDlg::showEvent(QShowEvent* event)
{
    // Set up before the base class handles the event, so that the trees are already filled when it
    // does.
    OnInitDialog();
    QDialog::showEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Rows

void CDownloadDlg::Remember(int tree, int group, int slot, HTREEITEM row)
{
    (tree == kSourceTree ? *hSourceRow : *hChosenRow)[group][slot] = row;
    (tree == kSourceTree ? sourceCodes_ : chosenCodes_)[row] = group << 16 | slot;
}

// Takes a row out of the table and out of the map. The map entry goes first because row is a
// reference into the table: once it is set to 0, the key needed for the erase is lost.
void CDownloadDlg::ForgetRow(int tree, int group, int slot)
{
    HTREEITEM& row = (tree == kSourceTree ? *hSourceRow : *hChosenRow)[group][slot];
    (tree == kSourceTree ? sourceCodes_ : chosenCodes_).erase(row);
    row = 0;
}

HTREEITEM CDownloadDlg::AppendGroupRow(CTreeListCtrl* tree, const QString& text)
{
    return tree->InsertItem(text, kGroupCollapsed, kGroupCollapsed, TVI_ROOT, TVI_LAST);
}

// Fills columns 1 to 3 for either tree; column 0 keeps the picture given at insertion. The value
// shown is the one from the file, while the drive supplies the texts and the number format. There
// is no null check here: FillTrees calls it after the drive's data and the parameter have been
// found.
void CDownloadDlg::SetParameterCells(CTreeListCtrl* tree, HTREEITEM row, int group, int index, std::uint16_t value)
{
    const CFunCodeData* data = pMachine->GetFunCodeData();
    const tagFunCodeParam* p = data->GetParam(group, index);
    tree->SetItemText(row, CodeText(group, index), 1);
    tree->SetItemImageEx(row, RowPictureOf(p->writeLevel, p->noRead), 1);
    tree->SetItemText(row, p->name, 2);
    // showLevel 0 marks a parameter whose value stands for an option, so the option's text is
    // shown instead of the number.
    const QString shown = p->showLevel == 0
                              ? pMachine->OptionTextByAddress(pMachine->IndexToAddress(group, index), value)
                              : pMachine->FormatValue(group, index, value);
    tree->SetItemText(row, shown, 3);
}

void CDownloadDlg::FillTrees()
{
    // Filled anew: the trees and both tables start empty.
    for (CTreeListCtrl* tree : {treeSource, treeChosen})
        if (tree)
            tree->DeleteAllItems();
    *hSourceRow = RowTable{};
    *hChosenRow = RowTable{};
    sourceCodes_.clear();
    chosenCodes_.clear();
    skipped_ = 0;
    offered_.clear();
    if (!pValueList || !treeSource || !treeChosen)
        return;
    // One entry for each record, all false at first. A record passed over below keeps false, and
    // OnOK then gives it flag 0.
    offered_.assign(pValueList->size(), false);
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    const int hidden = pMachine ? pMachine->GetHiddenGroup() : -1;

    // Starts at 1 because record 0 is the header and holds no parameter.
    for (std::size_t r = 1; r < pValueList->size(); ++r) {
        const tagValueInfo* rec = (*pValueList)[r].get();
        if (!rec)
            continue;
        if (rec->nValCount < 2) {
            ++skipped_; // no value to offer
            continue;
        }
        // The first integer packs group, index and flag from the top byte down. For example,
        // 0x030A0001 is group 3, index 10, flag 1, and its row goes to slot 11. A flag other than
        // 1 counts as not chosen.
        const auto head = static_cast<std::uint32_t>(rec->nValue[0]);
        const int group = static_cast<int>((head >> 24) & 0xFF);
        const int index = static_cast<int>((head >> 16) & 0xFF);
        const int slot = index + 1;
        bool chosen = (head & 0xFF) == 1;
        // The hidden group is passed over without raising skipped_, so the user gets no warning
        // about it.
        if (group == hidden)
            continue;
        // A record that names no parameter of the drive, or one already listed, is left out: the
        // tables hold 100 groups, the model says which parameters exist.
        const tagFunCodeParam* p = data && InTable(group, slot) ? data->GetParam(group, index) : nullptr;
        // The order of the tests matters: p is set only when InTable accepted the pair, so the
        // table on the right is indexed within its bounds. Without a drive p stays null and every
        // record that gets this far counts as skipped.
        if (!p || (*hSourceRow)[group][slot]) {
            ++skipped_;
            continue;
        }
        // Only the low 16 bits are the register's value; a stored -1 becomes 65535.
        const auto value = static_cast<std::uint16_t>(static_cast<std::uint32_t>(rec->nValue[1]) & 0xFFFFu);

        // A group row is made with the first parameter listed under it, so a group without listed
        // parameters does not appear. The number is padded to two digits: group 3 gives 03.
        if (!(*hSourceRow)[group][0]) {
            // The group's number and name with no blank between them.
            const CFunCodeGroup* g = data->GetGroup(group);
            const QString text =
                Text("IDS_CDownloadDlg_str5").arg(group, 2, 10, QLatin1Char('0')) + (g ? g->name : QString());
            Remember(kSourceTree, group, 0, AppendGroupRow(treeSource, text));
        }
        int image = chosen ? kMarked : kUnmarked;
        // The flag in the file does not count for such a parameter: even with flag 1 it gets no
        // row in the chosen tree, and OnOK then writes 0.
        if (NeverChosen(*p)) {
            image = kNotSelectable;
            chosen = false;
        }
        const HTREEITEM row = treeSource->InsertItem(QString(), image, image, (*hSourceRow)[group][0], TVI_LAST);
        Remember(kSourceTree, group, slot, row);
        offered_[r] = true;
        SetParameterCells(treeSource, row, group, index, value);

        // The chosen tree is filled in the same pass by appending, so its rows come in the order
        // of the source rows. The group's text is copied from the source tree to keep the two
        // alike.
        if (chosen) {
            if (!(*hChosenRow)[group][0])
                Remember(kChosenTree, group, 0,
                         AppendGroupRow(treeChosen, treeSource->GetItemText((*hSourceRow)[group][0], 0)));
            const HTREEITEM mark =
                treeChosen->InsertItem(QString(), kMarked, kMarked, (*hChosenRow)[group][0], TVI_LAST);
            Remember(kChosenTree, group, slot, mark);
            SetParameterCells(treeChosen, mark, group, index, value);
        }
    }
}

// Marks the source row and adds its copy to the chosen tree. Calls for a group row, an unknown
// parameter, a row already marked or one that cannot be selected do nothing, so a repeated call
// adds no second row.
void CDownloadDlg::ChooseItem(int group, int slot)
{
    if (!InTable(group, slot) || slot == 0 || !treeChosen)
        return;
    const HTREEITEM source = (*hSourceRow)[group][slot];
    if (!source)
        return;
    const int image = treeSource->GetItemImageEx(source, 0);
    if (image == kMarked || image == kNotSelectable)
        return;
    SetRowPicture(*treeSource, source, kMarked);

    // The group row goes after the nearest lower group that is shown, the parameter row after the
    // nearest lower parameter of its group: the right tree keeps the order of the left.
    HTREEITEM groupRow = (*hChosenRow)[group][0];
    // With groups 2 and 7 shown and a parameter of group 5 chosen, the search runs through 4 and 3
    // and stops at 2, so group 5 lands between them. When no lower group is shown, the row goes to
    // the top.
    if (!groupRow) {
        HTREEITEM after = TVI_FIRST;
        for (int g = group - 1; g >= 0; --g) {
            if ((*hChosenRow)[g][0]) {
                after = (*hChosenRow)[g][0];
                break;
            }
        }
        groupRow = treeChosen->InsertItem(treeSource->GetItemText((*hSourceRow)[group][0], 0), kGroupCollapsed,
                                          kGroupCollapsed, TVI_ROOT, after);
        Remember(kChosenTree, group, 0, groupRow);
    }
    HTREEITEM after = TVI_FIRST;
    // Stops at slot 1, because slot 0 holds the group's row, which is the parent here and not a
    // sibling.
    for (int s = slot - 1; s >= 1; --s) {
        if ((*hChosenRow)[group][s]) {
            after = (*hChosenRow)[group][s];
            break;
        }
    }
    const HTREEITEM row = treeChosen->InsertItem(QString(), kMarked, kMarked, groupRow, after);
    Remember(kChosenTree, group, slot, row);
    // The cells are copied from the source row, so the value need not be looked up in the records
    // again. Only the picture of column 1 has to be carried over separately.
    for (int c = 0; c < kColumns; ++c)
        treeChosen->SetItemText(row, treeSource->GetItemText(source, c), c);
    treeChosen->SetItemImageEx(row, treeSource->GetItemImageEx(source, 1), 1);
    treeChosen->EnsureVisible(row);
}

// The reverse of ChooseItem: clears the mark in the source tree, removes the copy, and removes the
// group row once its last parameter is gone. A row that is already unmarked is left as it is.
void CDownloadDlg::UnchooseItem(int group, int slot)
{
    if (!InTable(group, slot) || slot == 0 || !treeChosen)
        return;
    const HTREEITEM source = (*hSourceRow)[group][slot];
    if (!source)
        return;
    const int image = treeSource->GetItemImageEx(source, 0);
    if (image == kUnmarked || image == kNotSelectable)
        return;
    SetRowPicture(*treeSource, source, kUnmarked);
    if (const HTREEITEM row = (*hChosenRow)[group][slot]) {
        // Forgotten before it is deleted, so that at no time does a table or map hold the handle
        // of a deleted row.
        ForgetRow(kChosenTree, group, slot);
        treeChosen->DeleteItem(row);
    }
    const HTREEITEM groupRow = (*hChosenRow)[group][0];
    if (groupRow && !treeChosen->GetChildItem(groupRow)) {
        ForgetRow(kChosenTree, group, 0);
        treeChosen->DeleteItem(groupRow);
    }
}

// Gives the position of a clicked row as one number: group 3, slot 11 is 3 << 16 | 11 = 196619. A
// low half of 0 means a group row. Handle 0, a click beside the rows, and an unknown row give -1,
// which callers test before unpacking.
int CDownloadDlg::FindItem(HTREEITEM item, int tree) const
{
    if (!item)
        return -1;
    const auto& codes = tree == kSourceTree ? sourceCodes_ : chosenCodes_;
    const auto it = codes.find(item);
    return it == codes.end() ? -1 : it->second;
}

// Index -1 leads to slot 0 and so to the group's own row.
HTREEITEM CDownloadDlg::SourceRow(int group, int index) const
{
    return InTable(group, index + 1) ? (*hSourceRow)[group][index + 1] : 0;
}

HTREEITEM CDownloadDlg::ChosenRow(int group, int index) const
{
    return InTable(group, index + 1) ? (*hChosenRow)[group][index + 1] : 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse

LRESULT CDownloadDlg::OnSourceNotify(NMTREEVIEWW& nm)
{
    switch (nm.code) {
    case NM_CLICK: OnSourceClick(nm); break;
    case NM_DBLCLK: OnSourceDblClk(nm); break;
    case NM_RCLICK: OnSourceRClick(nm); break;
    default: break;
    }
    return 0;
}

LRESULT CDownloadDlg::OnChosenNotify(NMTREEVIEWW& nm)
{
    switch (nm.code) {
    case NM_CLICK: OnChosenClick(nm); break;
    case NM_DBLCLK: OnChosenDblClk(nm); break;
    case NM_RCLICK: OnChosenRClick(nm); break;
    default: break;
    }
    return 0;
}

void CDownloadDlg::OnSourceClick(NMTREEVIEWW& nm)
{
    // In these notifications cChildren carries the clicked column, not a number of children.
    // Clicks beyond column 0 leave the choice alone.
    const HTREEITEM item = nm.itemNew.hItem;
    if (!item || nm.itemNew.cChildren != 0)
        return;
    const int code = FindItem(item, kSourceTree);
    if (code < 0 || (code & 0xFFFF) == 0)
        return;
    // The picture is the state of the row, so it decides the direction of the toggle. A row that
    // cannot be selected matches neither case.
    switch (treeSource->GetItemImageEx(item, 0)) {
    case kMarked: UnchooseItem(code >> 16, code & 0xFFFF); break;
    case kUnmarked: ChooseItem(code >> 16, code & 0xFFFF); break;
    default: break;
    }
}

void CDownloadDlg::OnChosenClick(NMTREEVIEWW& nm)
{
    const HTREEITEM item = nm.itemNew.hItem;
    if (!item || nm.itemNew.cChildren != 0)
        return;
    // Works on the group and slot, not on the clicked handle, because UnchooseItem deletes that
    // very row and must also update the source tree.
    const int code = FindItem(item, kChosenTree);
    if (code >= 0 && (code & 0xFFFF) != 0)
        UnchooseItem(code >> 16, code & 0xFFFF);
}

// Shared by both trees and meant for group rows: a parameter row has a slot other than 0 and is
// left alone. It changes the picture only; the opening and closing is not done here.
void CDownloadDlg::OnGroupDblClk(CTreeListCtrl* tree, NMTREEVIEWW& nm, int which)
{
    const HTREEITEM item = nm.itemNew.hItem;
    if (!item || nm.itemNew.cChildren != 0)
        return;
    const int code = FindItem(item, which);
    if (code < 0 || (code & 0xFFFF) != 0)
        return;
    // The picture of the state the double-click leads to.
    const bool expanded = (tree->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    SetRowPicture(*tree, item, expanded ? kGroupCollapsed : kGroupExpanded);
}

void CDownloadDlg::OnSourceDblClk(NMTREEVIEWW& nm) { OnGroupDblClk(treeSource, nm, kSourceTree); }

void CDownloadDlg::OnChosenDblClk(NMTREEVIEWW& nm) { OnGroupDblClk(treeChosen, nm, kChosenTree); }

void CDownloadDlg::OnSourceRClick(NMTREEVIEWW& nm)
{
    // Keeps the position of the row for the group commands, which read it later. A right-click
    // beside the rows stores -1; the group commands then do nothing, while those for the whole
    // list still work.
    nMenuItem = FindItem(nm.itemNew.hItem, kSourceTree);
    TrackMenu(treeSource, nm, kSourceMenuId);
}

void CDownloadDlg::OnChosenRClick(NMTREEVIEWW& nm)
{
    nMenuItem = FindItem(nm.itemNew.hItem, kChosenTree);
    TrackMenu(treeChosen, nm, kChosenMenuId);
}

void CDownloadDlg::TrackMenu(CTreeListCtrl* tree, NMTREEVIEWW& nm, int menuId)
{
    // The two entry tables differ in length, so the choice is made between spans. An id other than
    // the source menu's selects the chosen tree's entries.
    const std::span<const MenuEntry> entries =
        menuId == kSourceMenuId ? std::span<const MenuEntry>(kSourceMenu) : std::span<const MenuEntry>(kChosenMenu);
    RemakeMenu(this, menu_, QStringLiteral("DownloadMenu%1").arg(menuId), entries, nullptr,
               [this](int id) { OnCommand(id); });
    PopupOnTree(menu_, *tree, nm);
}

// ---------------------------------------------------------------------------------------------
// Commands

void CDownloadDlg::OnCommand(int id)
{
    // The clear commands of both menus share their handlers, since UnchooseItem keeps both trees
    // in step whichever one was clicked.
    switch (id) {
    case ID_DOWNLOAD_SELECT_GROUP: OnSelectGroup(); break;
    case ID_DOWNLOAD_CLEAR_GROUP:
    case ID_DOWNLOAD_CLEAR_GROUP_CHOSEN: OnClearGroup(); break;
    case ID_DOWNLOAD_SELECT_ALL: OnSelectAll(); break;
    case ID_DOWNLOAD_CLEAR_ALL:
    case ID_DOWNLOAD_CLEAR_ALL_CHOSEN: OnClearAll(); break;
    default: break;
    }
}

// Walks the source table, not the tree, and leaves each change to ChooseItem or UnchooseItem. The
// group numbers are not checked here: callers pass a group taken from FindItem, or 0 to kGroups -
// 1. Slot 0 is left out because it is the group's row.
void CDownloadDlg::ChooseRange(int firstGroup, int lastGroup, bool choose)
{
    if (!treeSource)
        return;
    for (int g = firstGroup; g <= lastGroup; ++g) {
        for (int s = 1; s < kSlots; ++s) {
            const HTREEITEM row = (*hSourceRow)[g][s];
            if (!row || treeSource->GetItemImageEx(row, 0) == kNotSelectable)
                continue;
            if (choose)
                ChooseItem(g, s);
            else
                UnchooseItem(g, s);
        }
    }
}

void CDownloadDlg::OnSelectGroup()
{
    // Only after a right-click on a row: the group of that row.
    if (nMenuItem < 0 || (nMenuItem & 0xFF) == 0xFF)
        return;
    ChooseRange(nMenuItem >> 16, nMenuItem >> 16, true);
}

void CDownloadDlg::OnClearGroup()
{
    if (nMenuItem < 0 || (nMenuItem & 0xFF) == 0xFF)
        return;
    ChooseRange(nMenuItem >> 16, nMenuItem >> 16, false);
}

void CDownloadDlg::OnSelectAll() { ChooseRange(0, kGroups - 1, true); }

void CDownloadDlg::OnClearAll() { ChooseRange(0, kGroups - 1, false); }

// ---------------------------------------------------------------------------------------------
// OK

void CDownloadDlg::OnOK()
{
    // The choice becomes each parameter record's flag byte; the header (record 0) and the rest of
    // every record stay as they are. A record the trees never offered gets 0, also the second
    // record of a parameter named twice: the download takes the value the user saw.
    if (pValueList && initialised_) {
        // Unpacks the head exactly as FillTrees does; a change to the packing has to be made in
        // both places.
        for (std::size_t r = 1; r < pValueList->size(); ++r) {
            tagValueInfo* rec = (*pValueList)[r].get();
            if (!rec || rec->nValCount < 1)
                continue;
            const auto head = static_cast<std::uint32_t>(rec->nValue[0]);
            const int group = static_cast<int>((head >> 24) & 0xFF);
            const int slot = static_cast<int>((head >> 16) & 0xFF) + 1;
            // The size test covers a list that grew after FillTrees, and InTable must come before
            // the table is indexed.
            const bool chosen =
                r < offered_.size() && offered_[r] && InTable(group, slot) && (*hChosenRow)[group][slot] != 0;
            // Replaces the low byte alone: 0x030A0001 becomes 0x030A0000 when the parameter is no
            // longer chosen, with group and index unchanged.
            rec->nValue[0] = static_cast<std::int32_t>((head & ~0xFFu) | (chosen ? 1u : 0u));
        }
    }
    // Calls the base class by name: this class overrides accept() to call OnOK, so a plain
    // accept() would recurse without end.
    QDialog::accept();
}
