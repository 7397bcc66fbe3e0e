/*
 * Shows a drive's parameters as a tree, with parameter rows under group rows, and lets the user
 * edit values, mark parameters, reread them and search. LoadMachine builds the tree and fills two
 * tables: hItems leads from group and index to a row, rows_ leads back. A click stores the row,
 * its code and its old text, which the later edit, the dialogs and the menu commands go by, and
 * arms the editor of the cell. Typed text goes through OnTreeEndEdit to the shared write path; new
 * values arrive in UpdateValues. A rebuild makes stored row handles worthless.
 */
#include "FormviewParaEdit.h"

#include "DlgCompareCode.h"
#include "DlgFindCode.h"
#include "FunCodeData.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MainFrame.h"
#include "ParamViews.h"
#include "ParamWritePath.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

#include <mutex>
#include <vector>

namespace {

using namespace paramkit;

CFormviewParaEdit* g_editor = nullptr;

// Integer shares of the width: at 1000, columns 0, 2 and 3 get 250 each and the others 100.
// Columns 0 to 7 add up to 1250 that way, more than the view's own width.
int ColumnShare(int column, int w) { return (column == 0 || column == 2 || column == 3) ? w / 4 : w / 10; }

} // namespace

CFormviewParaEdit* GetFormviewParaEdit() { return g_editor; }

CFormviewParaEdit::CFormviewParaEdit(QWidget* parent) : QWidget(parent)
{
    g_editor = this;
    SetParaEditCommands(this);
    SetUpForm(*this, QStringLiteral("FormviewParaEdit"), kDialogId);
    OnInitialUpdate();
}

CFormviewParaEdit::~CFormviewParaEdit()
{
    if (g_editor == this)
        g_editor = nullptr;
    // Only this editor's own registration is taken back; a newer editor may hold the place by now.
    if (ParaEditCommands() == this)
        SetParaEditCommands(nullptr);
    // The tree goes first, while this view can still hear (and ignore) what it says as it empties.
    DropTree(treeList, this);
}

void CFormviewParaEdit::OnInitialUpdate()
{
    if (treeList)
        return;
    treeList = new CTreeListCtrl;
    constexpr std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS |
                                    TVS_INFOTIP | TVS_FULLROWSELECT;
    treeList->Create(style, rect(), this, kTreeId);
    treeList->setObjectName(QStringLiteral("ParaEditTree"));
    SetUpTree(*treeList, kRowColour);
    // The view may not have been laid out yet. With at least 100, the columns start at 25 and 10
    // instead of shrinking to nothing.
    const int w = std::max(width(), 100);
    for (int c = 0; c < kColumns; ++c)
        treeList->InsertColumn(c, Text(kGroupHeadingKeys[c]), IsCentredGroupColumn(c) ? LVCFMT_CENTER : LVCFMT_LEFT,
                               ColumnShare(c, w), 0x8000);
    treeList->SetColumnAutoEdit(kValueColumn, kEditBoxInitial);
    treeList->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
    // Keys go to the tree when it has the focus, so F5 is caught through eventFilter.
    treeList->installEventFilter(this);
}

void CFormviewParaEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (treeList)
        treeList->setGeometry(rect());
    // A view first shown inside a frame that is still being laid out (or hidden behind another
    // tab) gets its real width only afterwards: until the user sizes a column by hand, the columns
    // keep their shares of the view's width.
    if (treeList && treeList->GetColumnCount() > 0 && (!shares_.Applied() || shares_.StillShown(treeList)))
        shares_.Apply(treeList, width(), ColumnShare);
}

void CFormviewParaEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The columns take their share of the width the view has when it is first shown.
    if (!sizedWhenShown_) {
        // Later shows must not set the widths again, or they would undo what the user sized by
        // hand.
        sizedWhenShown_ = true;
        shares_.Apply(treeList, width(), ColumnShare);
    }
}

// ---------------------------------------------------------------------------------------------
// Building and refreshing

void CFormviewParaEdit::ClearTable()
{
    // Both tables are emptied together; one left filled would lead to rows that are gone.
    for (auto& group : hItems)
        group.fill(0);
    rows_.clear();
}

const tagFunCodeParam* CFormviewParaEdit::ParamOf(int group, int index) const
{
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    return data ? data->GetParam(group, index) : nullptr;
}

HTREEITEM CFormviewParaEdit::ItemOf(int group, int index) const
{
    // Slot 0 of a group is its own row and parameter i sits in slot i + 1, so index -1 asks for
    // the group row and P03.12 is hItems[3][13]. A position out of range, or one without a row,
    // gives 0; callers test for that instead of checking ranges themselves.
    if (group < 0 || group >= kGroups || index < -1 || index + 1 >= kSlots)
        return 0;
    return hItems[group][index + 1];
}

bool CFormviewParaEdit::Locate(HTREEITEM item, int* group, int* index) const
{
    if (!item)
        return false;
    const auto it = rows_.find(item);
    if (it == rows_.end())
        return false;
    // rows_ holds group << 8 | slot: 0x030D is group 3, slot 13, so index 12, while 0x0300 is the
    // group row with index -1. The slot has to fit into eight bits, so kSlots must not exceed 256.
    // Callers pass null for a part they do not need.
    if (group)
        *group = it->second >> 8;
    if (index)
        *index = (it->second & 0xFF) - 1;
    return true;
}

bool CFormviewParaEdit::IsGroupRow(HTREEITEM item) const
{
    int index = 0;
    return Locate(item, nullptr, &index) && index < 0;
}

QString CFormviewParaEdit::BuildValueText(int group, int index) const
{
    const tagFunCodeParam* p = ParamOf(group, index);
    if (!p)
        return QString();
    // showLevel picks the form: 1 and 2 are numbers, 3 is covered by a fixed text whatever the
    // value, and the rest are options shown by their text. UpdateValues chooses in a similar way
    // for new values, so a new level has to be handled in both.
    switch (p->showLevel) {
    case 1:
    case 2:
        if (pMachine->GetModelName() == QLatin1String("VQ7400") && IsCellNumberParameter(group, index))
            return CellNumberText(pMachine->GetValue(group, index));
        return pMachine->ValueText(group, index);
    case 3: return QStringLiteral("****");
    default:
        return pMachine->OptionTextByAddress(pMachine->IndexToAddress(group, index), pMachine->GetValue(group, index));
    }
}

void CFormviewParaEdit::LoadMachine(CMachine* machine)
{
    // The awaited runs belong to the drive shown until now. Loading the same drive directly again
    // keeps them.
    if (machine != pMachine)
        rereadRuns_.clear();
    pMachine = machine;
    if (treeList) {
        // An open edit has to end while its row still exists.
        treeList->EndEditLabelNow(true);
        treeList->DeleteAllItems();
    }
    ClearTable();
    // Every handle of the old tree is gone.
    hEditItem = 0;
    nEditColumn = -1;
    if (!pMachine || !treeList)
        return;
    const CFunCodeData* data = pMachine->GetFunCodeData();
    if (!data)
        return;

    const int hidden = pMachine->GetHiddenGroup();

    int groupRows = 0;
    for (int g = 0; g < kGroups; ++g) {
        const CFunCodeGroup* group = data->GetGroup(g);
        // An empty group, and the one the drive hides, gets no row. Its slots stay 0, so methods
        // that walk hItems pass over it.
        if (!group || group->count == 0 || g == hidden)
            continue;
        const QString label =
            Text("IDS_CDownloadDlg_str5").arg(g, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') + group->name;
        const HTREEITEM row = treeList->InsertItem(label, kGroupCollapsed, kGroupCollapsed, TVI_ROOT, TVI_LAST);
        if (!row)
            continue;
        hItems[g][0] = row;
        rows_[row] = g << 8;
        // The stripe follows the rows shown, not g: with groups 0, 1 and 3 on show, group 3 is the
        // third row and takes kBackground, so the alternation survives the gap.
        const COLORREF back = (groupRows % 2 == 0) ? kBackground : kRowColour;
        ++groupRows;
        for (int c = 0; c < kColumns; ++c)
            treeList->SetItemBkColor(row, c, back);

        // The group row takes one slot, hence i + 1 < kSlots. The first missing parameter ends the
        // group.
        for (int i = 0; i + 1 < kSlots; ++i) {
            const tagFunCodeParam* p = group->GetParam(i);
            if (!p)
                break;
            const HTREEITEM item = treeList->InsertItem(QString(), kUnmarked, kUnmarked, row, TVI_LAST);
            if (!item)
                break;
            hItems[g][i + 1] = item;
            rows_[item] = (g << 8) | (i + 1);
            treeList->SetItemText(item, CodeText(g, i), 1);
            // This second picture, in column 1, follows the parameter's access levels; the one in
            // column 0 shows the mark.
            treeList->SetItemImageEx(item, RowPictureOf(p->writeLevel, p->noRead), 1);
            // Greys the whole row for write levels other than 0 and 1. It has to come before the
            // value column gets its own colour below, which would otherwise be painted over.
            if (p->writeLevel != 0 && p->writeLevel != 1)
                for (int c = 0; c < kColumns; ++c)
                    treeList->SetItemTextColor(item, c, kGreyText);
            treeList->SetItemText(item, p->name, 2);
            treeList->SetItemText(item, BuildValueText(g, i), kValueColumn);
            treeList->SetItemTextColor(item, kValueColumn, kValueText);
            treeList->SetItemText(item, p->minVal, 4);
            treeList->SetItemText(item, p->maxVal, 5);
            treeList->SetItemText(item, p->defaultVal, 6);
            treeList->SetItemText(item, p->unit, 7);
        }
        // Brings the row into line with the collapsed picture it was inserted with.
        treeList->Expand(row, TVE_COLLAPSE);
    }

    // The marks kept in the drive's folder.
    std::vector<int> marks;
    {
        // Only the codes are copied under the lock; the pictures are set after it is released.
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        if (CConverterFile* file = pMachine->GetConverterFile()) {
            const int n = file->GetMarkCount();
            for (int k = 0; k < n; ++k)
                if (const tagValueInfo* r = file->GetMark(k))
                    marks.push_back(r->nValue[0]);
        }
    }
    // Code 0x0003000C marks group 3, index 12. A mark of a parameter without a row has no effect
    // here, since ItemOf gives 0 for it.
    for (int code : marks)
        SetMarkedImage(code >> 16, code & 0xFFFF);
}

void CFormviewParaEdit::RefreshDisplay()
{
    // The first LoadMachine sets pMachine to null, so the drive is kept aside for the second.
    CMachine* held = pMachine;
    LoadMachine(nullptr);
    LoadMachine(held);
    if (!pMachine)
        return;
    for (int g = 0; g < kGroups; ++g) {
        for (int i = 0; i + 1 < kSlots; ++i) {
            const HTREEITEM item = hItems[g][i + 1];
            if (!item)
                continue;
            const tagFunCodeParam* p = ParamOf(g, i);
            if (!p)
                continue;
            const int reg = pMachine->IndexToAddress(g, i);
            // The plain value: a cell number shows its text again with the next value change.
            const QString value = p->showLevel != 0
                                      ? pMachine->ValueTextByAddress(reg)
                                      : pMachine->OptionTextByAddress(reg, pMachine->GetValueByAddress(reg));
            treeList->SetItemText(item, value, kValueColumn);
            // LoadMachine put the limits in as the table holds them; here they are replaced by
            // texts that take showLevel into account.
            treeList->SetItemText(item, LimitText(p->minVal, p->showLevel), 4);
            treeList->SetItemText(item, LimitText(p->maxVal, p->showLevel), 5);
            treeList->SetItemText(item, LimitText(p->defaultVal, p->showLevel), 6);
            treeList->SetItemText(item, CodeText(g, i), 1);
        }
    }
}

void CFormviewParaEdit::UpdateValues(int code)
{
    if (!pMachine || !treeList)
        return;
    // OnRefreshAll left the codes of the runs it waits for. erase reports a hit only for one of
    // those, so the finished text appears once, with the last awaited run, and not with ordinary
    // updates.
    if (rereadRuns_.erase(code) && rereadRuns_.empty())
        ShowDoneText(Text("IDS_CFormviewParaEdit_str4").arg(DriveName(pMachine)));
    // The code packs group, first index and count: 0x03050004 means group 3, indices 5 to 8.
    const int g = (code >> 24) & 0xFF;
    const int first = (code >> 16) & 0xFF;
    const int count = code & 0xFF;
    const bool vq7400 = pMachine->GetModelName() == QLatin1String("VQ7400");
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        // A run may reach past the rows of the group; ItemOf gives 0 there and the entry is
        // skipped.
        const HTREEITEM item = ItemOf(g, i);
        if (!item)
            continue;
        const tagFunCodeParam* p = ParamOf(g, i);
        if (!p)
            continue;
        QString text;
        if (p->showLevel == 1 || p->showLevel == 2) {
            if (vq7400 && IsCellNumberParameter(g, i))
                text = CellNumberText(pMachine->GetValue(g, i));
            else if (vq7400 && IsVersionParameter(g, i))
                text = VersionText(pMachine->ValueText(g, i), pMachine->GetValue(g, i));
            else
                text = pMachine->ValueText(g, i);
        } else if (p->showLevel == 0) {
            text = pMachine->OptionTextByAddress(pMachine->IndexToAddress(g, i), pMachine->GetValue(g, i));
        } else {
            // Any other level, the covered 3 among them, leaves the cell as it is.
            continue;
        }
        treeList->SetItemText(item, text, kValueColumn);
    }
}

// ---------------------------------------------------------------------------------------------
// Marks, written cells, expansion

void CFormviewParaEdit::SetMarkImage(int group, int index)
{
    // This puts the unmarked picture on the row, whatever the name suggests; SetMarkedImage is its
    // counterpart. Index -1 would make ItemOf return the group row, so negative values are stopped
    // first.
    if (index < 0)
        return;
    if (const HTREEITEM item = ItemOf(group, index))
        SetRowPicture(*treeList, item, kUnmarked);
}

void CFormviewParaEdit::SetMarkedImage(int group, int index)
{
    if (index < 0)
        return;
    if (const HTREEITEM item = ItemOf(group, index))
        SetRowPicture(*treeList, item, kMarked);
}

void CFormviewParaEdit::MarkWritten(int group, int index)
{
    if (index < 0)
        return;
    if (const HTREEITEM item = ItemOf(group, index))
        treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
}

void CFormviewParaEdit::ClearWritten(int group, int index)
{
    if (index < 0)
        return;
    // CLR_NONE leaves the cell without a colour of its own.
    if (const HTREEITEM item = ItemOf(group, index))
        treeList->SetItemBkColor(item, kValueColumn, CLR_NONE);
}

void CFormviewParaEdit::ToggleMark(HTREEITEM item, int group, int index)
{
    IMarkedParaView* marked = GetFormViewSelectPara();
    IGroupPageView* page = GetGroupPage(group);
    // The editor keeps no flag for a mark: the picture in column 0 is its state and decides the
    // direction. The marked list and the group's page are told in the same step so that all three
    // agree; either can be absent.
    if (treeList->GetItemImageEx(item, 0) == kMarked) {
        SetRowPicture(*treeList, item, kUnmarked);
        if (marked)
            marked->RemoveMarked(group, index);
        if (page)
            page->UncheckParameter(group, index);
    } else {
        SetRowPicture(*treeList, item, kMarked);
        if (marked)
            marked->AddMarked(group, index);
        if (page)
            page->CheckParameter(group, index);
    }
}

void CFormviewParaEdit::OnSelectGroup()
{
    int g = 0;
    // Any row of the group will do, since Locate gives the group for a group row and a parameter
    // row alike.
    if (!pMachine || !Locate(hEditItem, &g, nullptr))
        return;
    const CFunCodeData* data = pMachine->GetFunCodeData();
    const CFunCodeGroup* group = data ? data->GetGroup(g) : nullptr;
    if (!group)
        return;
    for (int i = 0; i < group->count && i + 1 < kSlots; ++i) {
        const HTREEITEM item = hItems[g][i + 1];
        // Rows already marked are passed over, so the marked list is not asked to add a parameter
        // twice.
        if (!item || treeList->GetItemImageEx(item, 0) != kUnmarked)
            continue;
        if (IMarkedParaView* marked = GetFormViewSelectPara())
            marked->AddMarked(g, i);
        SetRowPicture(*treeList, item, kMarked);
        if (IGroupPageView* page = GetGroupPage(g))
            page->CheckParameter(g, i);
    }
}

void CFormviewParaEdit::OnClearMarks()
{
    for (int g = 0; g < kGroups; ++g) {
        for (int i = 0; i + 1 < kSlots; ++i) {
            const HTREEITEM item = hItems[g][i + 1];
            // Marks are taken back one at a time, because the marked list and the group's page
            // each have to hear of every parameter that loses its mark.
            if (!item || treeList->GetItemImageEx(item, 0) != kMarked)
                continue;
            if (IMarkedParaView* marked = GetFormViewSelectPara())
                marked->RemoveMarked(g, i);
            SetRowPicture(*treeList, item, kUnmarked);
            if (IGroupPageView* page = GetGroupPage(g))
                page->UncheckParameter(g, i);
        }
    }
}

void CFormviewParaEdit::OnExpandAll()
{
    for (int g = 0; g < kGroups; ++g)
        if (const HTREEITEM row = hItems[g][0]) {
            treeList->Expand(row, TVE_EXPAND);
            // The click handlers change the picture for the user's own clicks; after an Expand
            // from code it has to be set here.
            SetRowPicture(*treeList, row, kGroupExpanded);
        }
}

void CFormviewParaEdit::OnCollapseAll()
{
    for (int g = 0; g < kGroups; ++g)
        if (const HTREEITEM row = hItems[g][0]) {
            // State and picture are separate, so both are changed, as in OnExpandAll.
            treeList->Expand(row, TVE_COLLAPSE);
            SetRowPicture(*treeList, row, kGroupCollapsed);
        }
}

// ---------------------------------------------------------------------------------------------
// Notifications of the tree

LRESULT CFormviewParaEdit::OnNotify(NMTREEVIEWW& nm)
{
    switch (nm.code) {
    case NM_CLICK: OnTreeClick(nm); return 0;
    case NM_DBLCLK: OnTreeDblClk(nm); return 0;
    case NM_RCLICK: OnTreeRClick(nm); return 0;
    case TVN_SELCHANGEDW: OnTreeSelChanged(nm); return 0;
    case TVN_ENDLABELEDITW: return OnTreeEndEdit(nm);
    default: return 0;
    }
}

void CFormviewParaEdit::OnTreeClick(NMTREEVIEWW& nm)
{
    const HTREEITEM item = nm.itemNew.hItem;
    // In these notifications cChildren carries the column that was hit.
    const int column = nm.itemNew.cChildren;
    if (!item) {
        // A click beside the rows leaves no target for the commands that go by hEditItem.
        hEditItem = 0;
        nEditColumn = -1;
        return;
    }
    hEditItem = item;
    nEditColumn = column;
    int g = 0;
    int i = 0;
    const bool known = Locate(item, &g, &i);
    if (known && i < 0) {
        // The picture follows the state the row has now; the double click handler sets the
        // opposite one.
        const bool expanded = (treeList->GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        SetRowPicture(*treeList, item, expanded ? kGroupExpanded : kGroupCollapsed);
    }
    if (known && i >= 0 && column == 0)
        ToggleMark(item, g, i);

    // From here on the selected row counts, which need not be the one under the mouse. That is why
    // OnTreeEndEdit compares its row with the values stored here before it uses strOldValue and
    // strCodeText.
    HTREEITEM focus = treeList->GetSelectedItem();
    if (!focus)
        focus = item;
    strCodeText = treeList->GetItemText(focus, 1);
    // Group rows have no text in column 1 and stop here.
    if (strCodeText.isEmpty())
        return;
    if (!Locate(focus, &nGroup, &nIndex) || nIndex < 0)
        return;

    if (column == kValueColumn) {
        // Kept before the edit changes the cell: the write path is given it as the old value.
        strOldValue = treeList->GetItemText(focus, kValueColumn);
        const tagFunCodeParam* p = ParamOf(nGroup, nIndex);
        if (!p)
            return;
        if (IsReadOnlyLevel(p->writeLevel)) {
            // Whatever a click armed before, a read-only value is never edited in place.
            treeList->SetColumnAutoEdit(kValueColumn, 0);
            hEditItem = 0;
            nEditColumn = -1;
            return;
        }
        if (pMachine && paramwrite::IsPasswordInput(*pMachine, nGroup, nIndex)) {
            // The password is set through its dialog (double click): a typed one would be logged.
            treeList->SetColumnAutoEdit(kValueColumn, 0);
            return;
        }
        const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
        // Only showLevel 0 has options. For other levels the list is emptied, so that
        // ArmValueEditor does not get the options of a parameter clicked earlier.
        pOptionText = p->showLevel == 0 ? OptionTexts(data ? data->GetGroup(nGroup) : nullptr, nIndex) : QStringList();
        ArmValueEditor(*treeList, kValueColumn, *p, pOptionText);
    }
}

void CFormviewParaEdit::OnTreeDblClk(NMTREEVIEWW& nm)
{
    int g = 0;
    int i = 0;
    const bool current = Locate(treeList->GetSelectedItem(), &g, &i);
    hEditItem = nm.itemNew.hItem;
    if (current && i < 0 && hEditItem) {
        // The picture of the state the double click leads to.
        const bool expanded = (treeList->GetItemState(hEditItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
        SetRowPicture(*treeList, hEditItem, expanded ? kGroupCollapsed : kGroupExpanded);
    }
    if (current && i >= 0 && hEditItem && nm.itemNew.cChildren == 0)
        ToggleMark(hEditItem, g, i);
    if (!current || i < 0 || !hEditItem || !pMachine || treeList->GetSelectionColumn() != kValueColumn)
        return;
    const tagFunCodeParam* p = ParamOf(g, i);
    if (!p)
        return;
    // showLevel 2 opens the bit and hexadecimal dialog unless writeLevel is 2. The old text and
    // the code passed to it are those a click on the cell has stored before.
    if (p->showLevel == 2 && p->writeLevel != 2) {
        // The handle is taken before the dialog opens. If the tree is rebuilt meanwhile, the
        // comparison with ItemOf afterwards keeps the old handle from being painted.
        const HTREEITEM item = ItemOf(g, i);
        const auto r = paramwrite::EditInHexDialog(this, pMachine, g, i, strOldValue, strCodeText);
        if (r.outcome == paramwrite::Outcome::Written && item && item == ItemOf(g, i))
            treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
    } else if (paramwrite::IsPasswordInput(*pMachine, g, i)) {
        paramwrite::SetDrivePassword(this, pMachine);
    }
}

void CFormviewParaEdit::OnTreeRClick(NMTREEVIEWW& nm)
{
    // The group and radix commands act on this row, so it has to be stored before the menu asks
    // OnUpdateCommand which entries to enable.
    hEditItem = nm.itemNew.hItem;
    static const MenuEntry entries[] = {
        {ID_PARA_REFRESH_GROUP, "IDS_RBT_MENU_REFRESH_GROUP_Str"},
        {ID_PARA_REFRESH_ALL, "IDS_RBT_MENU_REFRESH_ALL_Str"},
        {0, nullptr},
        {ID_PARA_SELECT_GROUP, "IDS_RBT_MENU_SELECT_GROUP_Str"},
        {ID_PARA_CLEAR_MARKS, "IDS_RBT_MENU_CLEAR_ALL_Str"},
        {0, nullptr},
        {ID_PARA_COLLAPSE_ALL, "IDS_RBT_MENU_CLOSE_Str"},
        {ID_PARA_EXPAND_ALL, "IDS_RBT_MENU_OPEN_Str"},
        {0, nullptr},
        {ID_PARA_MULTI_RADIX, "IDS_RBT_MENU_MUL_Str"},
        {0, nullptr},
        {ID_PARAEDIT_HELP, "IDS_CHM"},
    };
    RemakeMenu(
        this, menu_, QStringLiteral("ParaEditMenu"), entries, [this](CCmdUI* ui) { OnUpdateCommand(ui); },
        [this](int id) { OnCommand(id); });
    PopupOnTree(menu_, *treeList, nm);
}

void CFormviewParaEdit::OnTreeSelChanged(NMTREEVIEWW& nm)
{
    if (!nm.itemNew.hItem)
        return;
    nEditColumn = nm.itemNew.cChildren;
    // In-place editing is off for the column just selected until OnTreeClick has looked at the
    // parameter and armed the fitting editor. Otherwise an editor armed for one parameter, with
    // its limits or options, could open on another.
    treeList->SetColumnAutoEdit(nEditColumn, 0);
}

LRESULT CFormviewParaEdit::OnTreeEndEdit(NMTREEVIEWW& nm)
{
    strNewValue.clear();
    // An edit that was cancelled or changed nothing writes nothing and leaves strNewValue empty.
    if (!(nm.itemNew.mask & TLIF_TEXTCHANGED) || (nm.itemNew.mask & TLIF_CANCELED))
        return 0;
    // The group and index of the row being edited travel with the write from here on.
    const HTREEITEM item = nm.itemNew.hItem;
    int g = 0;
    int i = 0;
    if (!pMachine || !Locate(item, &g, &i) || i < 0) {
        nm.itemNew.pszText = strOldValue;
        return 0;
    }
    // The texts stored by the click are used only if the edit is on that very row. For any other
    // row, the old text and the code are taken from the row itself, so that one parameter is not
    // logged with the texts of another.
    const bool clicked = item == hEditItem && g == nGroup && i == nIndex;
    const QString old = clicked ? strOldValue : treeList->GetItemText(item, kValueColumn);
    const QString code = clicked ? strCodeText : CodeText(g, i);
    const paramwrite::Result r = paramwrite::WriteTypedValue(pMachine, g, i, nm.itemNew.pszText, old, code);
    // The cell takes the text the write path settled on, not simply the typed one.
    nm.itemNew.pszText = r.cellText;
    if (r.outcome == paramwrite::Outcome::Unchanged || r.outcome == paramwrite::Outcome::Written ||
        r.outcome == paramwrite::Outcome::NotSent)
        strNewValue = r.cellText;
    // If the drive refuses the write later, the log's refusal step makes the same call with false,
    // unless another write of the parameter is pending.
    if (r.outcome == paramwrite::Outcome::Written)
        paramwrite::PaintWritten(pMachine, g, i, true);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Commands

void CFormviewParaEdit::OnCommand(int id)
{
    switch (id) {
    case ID_PARA_COLLAPSE_ALL: OnCollapseAll(); break;
    case ID_PARA_EXPAND_ALL: OnExpandAll(); break;
    case ID_PARA_REFRESH_GROUP: OnRefreshGroup(); break;
    case ID_PARA_REFRESH_ALL: OnRefreshAll(); break;
    case ID_PARA_MULTI_RADIX: OnMultiRadix(); break;
    case ID_PARA_SELECT_GROUP: OnSelectGroup(); break;
    case ID_PARA_CLEAR_MARKS: OnClearMarks(); break;
    case ID_PARAEDIT_HELP: OnHelp(); break;
    default: break;
    }
}

void CFormviewParaEdit::OnUpdateCommand(CCmdUI* ui)
{
    // Commands not named here keep the state the menu gave them.
    if (ui->Id() == ID_PARA_REFRESH_GROUP || ui->Id() == ID_PARA_REFRESH_ALL)
        OnUpdateRefresh(ui);
    else if (ui->Id() == ID_PARA_MULTI_RADIX)
        OnUpdateMultiRadix(ui);
}

void CFormviewParaEdit::OnRefreshGroup()
{
    int g = 0;
    if (pMachine && Locate(hEditItem, &g, nullptr))
        pMachine->ReadGroup(g, 0);
}

void CFormviewParaEdit::OnRefreshAll()
{
    // Cleared before any return, so that runs left from an earlier request cannot set off the
    // finished text after this one was turned down.
    rereadRuns_.clear();
    if (!pMachine || !pMachine->ReadAll())
        return;
    // Reading every parameter takes a while and shows nothing on its own: the runs read are
    // counted off as their values come, and the status bar says when the last has come.
    const int hidden = pMachine->GetHiddenGroup();
    for (const tagReadRun& run : pMachine->GetReadRuns()) {
        const int code = pMachine->AddressToIndex(run.start);
        // Must give exactly the code UpdateValues receives, or the run is never counted off: group
        // 3, first index 5 and four values make 0x03050004. Runs of the hidden group, or with a
        // start address that has no index, are not waited for.
        if (run.group != hidden && code >= 0)
            rereadRuns_.insert((run.group << 24) | ((code & 0xFF) << 16) | (run.count & 0xFF));
    }
}

void CFormviewParaEdit::OnUpdateRefresh(CCmdUI* ui)
{
    ui->Enable(pMachine && pMachine->GetConnState() == MACHINE_STATE_CONNECTED);
}

bool CFormviewParaEdit::MultiRadixTarget(int* group, int* index) const
{
    int g = 0;
    int i = 0;
    if (!treeList || treeList->GetSelectionColumn() != kValueColumn || !Locate(hEditItem, &g, &i) || i < 0)
        return false;
    const tagFunCodeParam* p = ParamOf(g, i);
    // Only a writable number with scale 1 qualifies; showLevel 1 or 2 leaves out options and
    // covered values. The outputs are set only on success.
    if (!p || p->scale != 1 || IsReadOnlyLevel(p->writeLevel) || (p->showLevel != 1 && p->showLevel != 2))
        return false;
    *group = g;
    *index = i;
    return true;
}

void CFormviewParaEdit::OnMultiRadix()
{
    int g = 0;
    int i = 0;
    if (!pMachine || !MultiRadixTarget(&g, &i))
        return;
    // Kept in a local, because a rebuild while the dialog is open sets hEditItem to 0.
    const HTREEITEM item = hEditItem;
    strOldValue = treeList->GetItemText(item, kValueColumn);
    strCodeText = treeList->GetItemText(item, 1);
    const auto r = paramwrite::EditInHexDialog(this, pMachine, g, i, strOldValue, strCodeText);
    // Only this view's cell is painted; the dialog may have outlived the row (a rebuild).
    if (r.outcome == paramwrite::Outcome::Written && item == ItemOf(g, i))
        treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
}

void CFormviewParaEdit::OnUpdateMultiRadix(CCmdUI* ui)
{
    int g = 0;
    int i = 0;
    ui->Enable(MultiRadixTarget(&g, &i));
}

bool CFormviewParaEdit::OnRefreshKey()
{
    if (!pMachine)
        return false;
    // A true result uses the key up. Without a connection the message is the answer, so the key
    // goes no further; without a known row false lets the tree handle it.
    if (pMachine->GetConnState() != MACHINE_STATE_CONNECTED) {
        KXMessageBox(Text("IDS_CFormViewMould_str12"), MsgButtons::Ok, MsgIcon::Default, this);
        return true;
    }
    int g = 0;
    if (!Locate(hEditItem, &g, nullptr))
        return false;
    pMachine->ReadGroup(g, 0);
    return true;
}

bool CFormviewParaEdit::eventFilter(QObject* watched, QEvent* event)
{
    // OnRefreshKey stands last in the condition because it already starts the read or shows the
    // message; the tests before it let only F5 on the tree through.
    if (watched == treeList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5 && OnRefreshKey())
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Help

int CFormviewParaEdit::GetHelpTopic()
{
    const HTREEITEM item = treeList ? treeList->GetSelectedItem() : 0;
    int g = 0;
    if (!item || (treeList->GetItemText(item, 1).isEmpty() && treeList->GetItemText(item, 0).isEmpty()) ||
        !Locate(item, &g, nullptr))
        return kNoTopic;
    // A group row and its parameters share a topic: any row of group 3 gives the base plus 3.
    return kGroupTopicBase + g;
}

void CFormviewParaEdit::OnHelp()
{
    if (!pMachine)
        return;
    HtmlHelpW(this, GetHelpFilePath(pMachine->GetModelName()), kHelpContext, GetHelpTopic());
}

// ---------------------------------------------------------------------------------------------
// Search

int CFormviewParaEdit::FindCode(QString text)
{
    // A code may be typed short: "p3.5" becomes "P03.05", the form column 1 is searched in, as the
    // comparison minds case. Without a dot the text is only put in capitals, so "p03" becomes
    // "P03" and can match part of a code.
    if (text.startsWith(QLatin1Char('p')) || text.startsWith(QLatin1Char('P'))) {
        const int dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            const QString groupDigits = text.mid(1, dot - 1);
            const QString indexDigits = text.mid(dot + 1);
            // Compares with 0 to 9 directly, as QChar::isDigit would also accept digits of other
            // scripts. An empty text passes, so the sizes are tested separately: "P3." and
            // "P123.1" are both turned down.
            auto digitsOnly = [](const QString& s) {
                for (QChar c : s)
                    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                        return false;
                return true;
            };
            if (groupDigits.size() < 1 || groupDigits.size() > 2 || indexDigits.size() < 1 || indexDigits.size() > 2 ||
                !digitsOnly(groupDigits) || !digitsOnly(indexDigits)) {
                KXMessageBox(Text("IDS_CFormviewParaEdit_str1"), MsgButtons::Ok, MsgIcon::Default, this);
                return -1;
            }
            text = QLatin1Char('P') + groupDigits.rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
                   indexDigits.rightJustified(2, QLatin1Char('0'));
        } else {
            text = text.toUpper();
        }
    }
    if (text.isEmpty()) {
        KXMessageBox(Text("IDS_CFormviewParaEdit_str2"), MsgButtons::Ok, MsgIcon::Default, this);
        return -1;
    }
    const bool up = SearchUpwards();
    // The same text again means "find the next one": a match counts only after the walk has passed
    // the selected row. A new text is searched from the first group on.
    const bool repeat = text == strLastFind;
    const HTREEITEM first = treeList->GetFirstItem();
    HTREEITEM focus = treeList->GetSelectedItem();
    if (!focus && first) {
        // A repeated search needs a selected row to pass; without one it would find nothing.
        treeList->SelectItem(first, 0);
        focus = first;
    }

    std::vector<HTREEITEM> groups;
    for (HTREEITEM g = first; g; g = treeList->GetNextSiblingItem(g))
        groups.push_back(g);
    // Nothing lies above the first row, so an upward search from there ends at once.
    if (up && !groups.empty() && focus == first) {
        KXMessageBox(Text("IDS_CFormviewParaEdit_str3"), MsgButtons::Ok, MsgIcon::Default, this);
        return -1;
    }

    auto matches = [&](HTREEITEM row, std::initializer_list<int> columns) {
        for (int c : columns)
            if (treeList->GetItemText(row, c).contains(text, Qt::CaseSensitive))
                return true;
        return false;
    };
    HTREEITEM found = 0;
    bool met = false;
    int gi = 0;
    const int n = static_cast<int>(groups.size());
    // Downwards gi runs to the end. Upwards it climbs until the selected row has been met, then
    // counts back: a repeated search with a parameter selected in the group at position 2 visits
    // 0, 1, 2, 1, 0 and stops at -1. If nothing is met, it runs off the end, so the loop ends
    // either way.
    while (!found && gi >= 0 && gi < n) {
        const HTREEITEM group = groups[gi];
        if (matches(group, {0}) && (!repeat || met)) {
            found = group;
            break;
        }
        // Set after the group's own test, so that a repeat does not stop on the selected group row
        // again.
        if (group == focus)
            met = true;
        std::vector<HTREEITEM> rows;
        for (HTREEITEM r = treeList->GetChildItem(group); r; r = treeList->GetNextSiblingItem(r))
            rows.push_back(r);
        if (up)
            std::reverse(rows.begin(), rows.end());
        for (HTREEITEM r : rows) {
            // The selected row is passed over, or a repeated search would find it for ever.
            if (repeat && r == focus) {
                met = true;
                continue;
            }
            // Name and code are searched, not the value or the limits.
            if (matches(r, {2, 1}) && (!repeat || met)) {
                found = r;
                break;
            }
        }
        if (!up || !met)
            ++gi;
        else
            --gi;
    }
    if (!found) {
        KXMessageBox(Text("IDS_CFormviewParaEdit_str3"), MsgButtons::Ok, MsgIcon::Default, this);
        return 0;
    }
    // Only a hit is remembered, so a new text that found nothing is not taken for a repeat when it
    // is entered again.
    strLastFind = text;
    treeList->SelectItem(found, 0);
    treeList->setFocus(Qt::OtherFocusReason);
    treeList->EnsureVisible(found);
    return 0;
}

bool CFormviewParaEdit::SearchUpwards() const
{
    // The open find box's direction buttons decide.
    if (const CMainFrame* frame = GetMainFrame())
        if (const auto* box = qobject_cast<const CDlgFindCode*>(frame->GetFindDialog()))
            return box->GetSearchOption();
    // Without an open find box the editor's own flag decides.
    return searchUp_;
}

// ---------------------------------------------------------------------------------------------
// The main frame's commands

void CFormviewParaEdit::RunCompareDialog(QWidget* parent)
{
    CDlgCompareCode dialog(parent);
    dialog.DoModal();
}

// Qt deletes the dialog with its parent, if it was given one and the dialog has not been deleted
// before.
QDialog* CFormviewParaEdit::CreateFindDialog(QWidget* parent) { return new CDlgFindCode(parent); }
