/*
 * Shows the marked parameters of the current drive as a list in which row k, rowCodes_[k] and mark
 * record k of the drive's converter file belong together. SetMachine builds the rows from the
 * records, AddMarked and RemoveMarked change both sides, and RefreshAll takes the codes from the
 * records again and repaints. UpdateValues repaints the value cells whose registers were read. A
 * click stores the parameter, its old text and the edit column; the end of an in-place edit then
 * writes the typed text for that stored parameter. Records are reached under the drive's lock,
 * while watches are started and stopped outside it.
 */
#include "FormViewSelectPara.h"

#include "DlgHex.h"
#include "FormViewMould.h"
#include "FormviewParaEdit.h"
#include "FunCodeData.h"
#include "Machine.h"
#include "ParamWritePath.h"
#include "SelectParaKeyFilter.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>
#include <mutex>

namespace {

using namespace paramkit;

// Points to the view constructed last and is null once that view is destroyed.
CFormViewSelectPara* g_selectParaView = nullptr;

// Column 0 has a fixed width, the others take shares of w: for w = 600, columns 2 and 3 get 100
// each and the remaining ones 60 each.
int ColumnWidth(int column, int w)
{
    switch (column) {
    case 0: return 80;
    case 2:
    case 3: return w / 6;
    default: return w / 10;
    }
}

// Packs a parameter into one int, the form kept in rowCodes_ and in the mark records. Group 2,
// index 5 gives 0x20005, and code >> 16 and code & 0xFFFF give 2 and 5 back. The index must lie in
// 0..65535 or it would spill into the group. Negative codes are left free to mean "no record".
int Code(int group, int index) { return (group << 16) | index; }

} // namespace

CFormViewSelectPara* GetFormViewSelectParaView() { return g_selectParaView; }

CFormViewSelectPara::CFormViewSelectPara(QWidget* parent) : QWidget(parent)
{
    // The view registers itself in three places, and the destructor withdraws it from each of
    // them.
    g_selectParaView = this;
    SetFormViewSelectPara(this);
    shellviews::SetSelectPara(this);
    SetUpForm(*this, QStringLiteral("FormViewSelectPara"), kDialogId);
    OnInitialUpdate();
}

CFormViewSelectPara::~CFormViewSelectPara()
{
    // A view created later may have taken this place already, so it is cleared only while it still
    // points here.
    if (g_selectParaView == this)
        g_selectParaView = nullptr;
    if (GetFormViewSelectPara() == this)
        SetFormViewSelectPara(nullptr);
    shellviews::Forget(static_cast<ISelectParaView*>(this));
    // The list goes first, while this view can still hear (and ignore) what it says as it empties.
    DropTree(treeList);
}

void CFormViewSelectPara::OnInitialUpdate()
{
    if (treeList)
        return;
    treeList = new CTreeListCtrl;
    // Check boxes in column 0, lines and buttons, in-place editing, whole rows selected.
    constexpr std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_CHECKBOXES | TVS_FULLROWSELECT |
                                    TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS;
    treeList->Create(style, rect(), this, kTreeId);
    treeList->setObjectName(QStringLiteral("SelectParaList"));
    SetUpTree(*treeList, kRowColour);
    // The view may have no useful width yet. With at least 100, the shares come to 10 and 16
    // instead of nothing, until showEvent sets the real ones.
    const int w = std::max(width(), 100);
    for (int c = 0; c < kColumns; ++c)
        treeList->InsertColumn(c, Text(kGroupHeadingKeys[c]), IsCentredGroupColumn(c) ? LVCFMT_CENTER : LVCFMT_LEFT,
                               ColumnWidth(c, w), 0x8000);
    nEditColumn = 0;
    // The handler captures this view, so the list must not outlive it. The destructor drops the
    // list for that reason.
    treeList->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
}

void CFormViewSelectPara::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (treeList)
        treeList->setGeometry(rect());
}

void CFormViewSelectPara::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list is made before the pane gives the view its width: the columns take their shares of
    // the width the view has when it is first shown.
    if (!sizedWhenShown_ && treeList && width() > 0) {
        // Set once and never reset, so hiding and showing the view again, or resizing it, leaves
        // the column widths as they are.
        sizedWhenShown_ = true;
        for (int c = 0; c < kColumns; ++c)
            treeList->SetColumnWidth(c, ColumnWidth(c, width()));
    }
}

// ---------------------------------------------------------------------------------------------
// Rows and records

const tagFunCodeParam* CFormViewSelectPara::ParamOf(int group, int index) const
{
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    return data ? std::as_const(*data).GetParam(group, index) : nullptr;
}

// Takes the lock for this call alone, so the number holds only until the records next change.
// Loops that delete records have to ask again.
int CFormViewSelectPara::MarkCount() const
{
    if (!pMachine)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
    CConverterFile* file = pMachine->GetConverterFile();
    return file ? file->GetMarkCount() : 0;
}

// Gives -1 without a drive, without its file, without a record at k, or for a record that holds no
// value. The code is copied out under the lock, so callers never hold a pointer into the records.
int CFormViewSelectPara::MarkCode(int k) const
{
    if (!pMachine)
        return -1;
    std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
    CConverterFile* file = pMachine->GetConverterFile();
    const tagValueInfo* r = file ? file->GetMark(k) : nullptr;
    return r && r->nValCount >= 1 ? r->nValue[0] : -1;
}

// The position found in rowCodes_ is used directly in listRows, so both vectors must always grow
// and shrink together. 0 means the parameter has no row.
HTREEITEM CFormViewSelectPara::RowOf(int group, int index) const
{
    const auto it = std::find(rowCodes_.begin(), rowCodes_.end(), Code(group, index));
    return it == rowCodes_.end() ? 0 : listRows[static_cast<size_t>(it - rowCodes_.begin())];
}

// Gives an empty text for a parameter the drive's model does not have.
QString CFormViewSelectPara::ValueTextOf(int group, int index) const
{
    const tagFunCodeParam* p = ParamOf(group, index);
    if (!p)
        return QString();
    // Option lists show the text of the option whose value is stored, through the register.
    if (p->showLevel == 0)
        return pMachine->OptionTextByAddress(pMachine->IndexToAddress(group, index), pMachine->GetValue(group, index));
    return pMachine->ValueText(group, index);
}

// Appends a row and sees that the parameter has its record. False means that neither the list nor
// the records were changed. With watch false the row appears, but no cyclic read is started for
// it.
bool CFormViewSelectPara::AddRow(int group, int index, bool watch)
{
    if (!pMachine || !treeList || group < 0 || index < 0)
        return false;
    // Row k pairs with record k: a parameter that has its row already gets no second one (and no
    // second record), or every later row would show another record than its own.
    if (RowOf(group, index))
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        if (!pMachine->GetConverterFile())
            return false;
    }
    const HTREEITEM item = treeList->InsertItem(QString(), TVI_ROOT, TVI_LAST);
    if (!item)
        return false;
    // May be null for a code the model does not know. Such a row still appears, showing only its
    // code, so that its record keeps a partner.
    const tagFunCodeParam* p = ParamOf(group, index);
    treeList->SetItemText(item, CodeText(group, index), kCodeColumn);
    if (p) {
        treeList->SetItemImageEx(item, RowPictureOf(p->writeLevel, p->noRead, false), kCodeColumn);
        // A read-only parameter is greyed in every column but the value column, which gets its own
        // colour further down.
        if (IsReadOnlyLevel(p->writeLevel))
            for (int c = 0; c < kColumns; ++c)
                if (c != kValueColumn)
                    treeList->SetItemTextColor(item, c, kGreyText);
    }
    listRows.push_back(item);
    rowCodes_.push_back(Code(group, index));
    treeList->Expand(item, TVE_EXPAND);
    if (p) {
        treeList->SetItemText(item, p->name, 2);
        treeList->SetItemText(item, ValueTextOf(group, index), kValueColumn);
        treeList->SetItemText(item, p->minVal, 4);
        treeList->SetItemText(item, p->maxVal, 5);
        treeList->SetItemText(item, p->defaultVal, 6);
        treeList->SetItemText(item, p->unit, 7);
    }
    treeList->SetItemTextColor(item, kValueColumn, kValueText);
    treeList->SetCheck(item, true);
    treeList->SetFocusItem(listRows.front(), 0);

    // A mark is a record of one integer, the packed code, which MarkCode reads back from
    // nValue[0].
    tagValueInfo record;
    record.nStrCount = 0;
    record.nValCount = 1;
    record.nValue[0] = Code(group, index);
    {
        // The lock was released after the first check, so the file is looked up again instead of
        // being kept from there.
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        if (CConverterFile* file = pMachine->GetConverterFile())
            file->AddMark(record); // a parameter marked already keeps its one record
    }
    // The watch reaches the drive's link: never under its lock.
    if (watch)
        pMachine->StartParameterWatch(Code(group, index));
    return true;
}

// Removes the row at k, its record and its watch. If k lies beyond the rows, only the record and
// the watch go. The editor and the group pages are not told; UnmarkRow does that.
void CFormViewSelectPara::RemoveRow(int k)
{
    if (!pMachine || k < 0)
        return;
    if (k < RowCount()) {
        const HTREEITEM item = listRows[static_cast<size_t>(k)];
        // The handle is about to die, so the edit state must let go of it.
        if (item == hEditItem) {
            hEditItem = 0;
            nEditColumn = -1;
        }
        // Both vectors lose the entry before the list does, so a notification sent during
        // DeleteItem finds no row with a dead handle.
        listRows.erase(listRows.begin() + k);
        rowCodes_.erase(rowCodes_.begin() + k);
        treeList->DeleteItem(item);
    }
    // Stays -1 when there is no usable record, and then no watch is stopped. Otherwise the code is
    // read before DelMark, because r points into the record being deleted.
    int code = -1;
    {
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        if (CConverterFile* file = pMachine->GetConverterFile()) {
            if (const tagValueInfo* r = file->GetMark(k); r && r->nValCount >= 1)
                code = r->nValue[0];
            file->DelMark(k);
        }
    }
    // The drive ends the cyclic read unless another mark still lies in that run.
    if (code >= 0)
        pMachine->StopParameterWatch(code);
}

// Removes a mark from this side and passes the change on to the parameter editor and the group's
// page.
void CFormViewSelectPara::UnmarkRow(int k)
{
    // Read first, because after RemoveRow position k belongs to the next mark.
    const int code = MarkCode(k);
    RemoveRow(k);
    if (code < 0)
        return;
    const int g = code >> 16;
    const int i = code & 0xFFFF;
    if (CFormviewParaEdit* editor = GetFormviewParaEdit())
        editor->SetMarkImage(g, i);
    if (IGroupPageView* page = GetGroupPage(g))
        page->UncheckParameter(g, i);
}

// The refresh also applies the hidden-group rule: a parameter of that group loses its new row and
// mark again at once. A parameter that has its row already changes nothing.
void CFormViewSelectPara::AddMarked(int group, int index)
{
    if (!pMachine || group == -1)
        return;
    if (AddRow(group, index, true))
        RefreshAll();
}

// Searches the records rather than the rows, so a mark without a row is found as well. The count
// taken beforehand is good enough, because the loop ends with the first removal.
void CFormViewSelectPara::RemoveMarked(int group, int index)
{
    if (!pMachine)
        return;
    const int n = MarkCount();
    for (int k = 0; k < n; ++k)
        if (MarkCode(k) == Code(group, index)) {
            RemoveRow(k);
            return;
        }
}

void CFormViewSelectPara::SetMachine(CMachine* machine)
{
    if (machine == pMachine)
        return;
    if (treeList) {
        // An open edit is ended while pMachine and the rows still belong to the old drive, since
        // the end of an edit reports back to OnListEndEdit.
        treeList->EndEditLabelNow(true);
        treeList->DeleteAllItems();
    }
    // DeleteAllItems made every handle invalid, so the vectors and the edit state are emptied
    // before the new drive is taken over.
    listRows.clear();
    rowCodes_.clear();
    hEditItem = 0;
    nEditColumn = -1;
    bKeyFilter = false;
    pMachine = machine;
    if (!pMachine || !treeList)
        return;
    // Every record gets its row, in record order; one refresh afterwards drops the records of the
    // hidden group again (their parameters are not watched meanwhile).
    const int hidden = pMachine->GetHiddenGroup();
    // The count is asked for in each pass because records may be deleted on the way, and k moves
    // on only after a row was added. For records A, A, B the second A is deleted at k = 1, and the
    // next pass finds B there, so rows A, B match records A, B.
    for (int k = 0; k < MarkCount();) {
        const int code = MarkCode(k);
        const int g = code >> 16;
        const int i = code & 0xFFFF;
        // The sign is tested first, so AddRow never sees the group and index taken apart from -1.
        if (code < 0 || !AddRow(g, i, g != hidden)) {
            // A record that cannot have a row of its own (damaged, or a second one of a parameter)
            // would shift every later row onto another record: it goes.
            std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
            if (CConverterFile* file = pMachine->GetConverterFile())
                file->DelMark(k);
            continue;
        }
        if (IGroupPageView* page = GetGroupPage(g))
            page->CheckParameter(g, i);
        ++k;
    }
    RefreshAll();
}

// Lets go of a drive that is being given up, but only if it is the one shown. A null successor
// leaves the list empty.
void CFormViewSelectPara::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (gone && gone == pMachine)
        SetMachine(next);
}

void CFormViewSelectPara::ShowCode(int k, int group, int index)
{
    treeList->SetItemText(listRows[static_cast<size_t>(k)], CodeText(group, index), kCodeColumn);
}

// Repaints the value, the limits and the default of row k, which must exist. The name and the unit
// stay as AddRow set them. For a parameter unknown to the model only the code is painted.
void CFormViewSelectPara::ShowRow(int k)
{
    const HTREEITEM item = listRows[static_cast<size_t>(k)];
    const int code = rowCodes_[static_cast<size_t>(k)];
    const int g = code >> 16;
    const int i = code & 0xFFFF;
    const tagFunCodeParam* p = ParamOf(g, i);
    if (p) {
        const int reg = pMachine->IndexToAddress(g, i);
        treeList->SetItemText(item,
                              p->showLevel == 0 ? pMachine->OptionTextByAddress(reg, pMachine->GetValueByAddress(reg))
                                                : pMachine->ValueTextByAddress(reg),
                              kValueColumn);
        treeList->SetItemText(item, LimitText(p->minVal, p->showLevel), 4);
        treeList->SetItemText(item, LimitText(p->maxVal, p->showLevel), 5);
        treeList->SetItemText(item, LimitText(p->defaultVal, p->showLevel), 6);
    }
    ShowCode(k, g, i);
}

// Brings the rows back in line with the records. Each pass either removes the row at k or moves k
// on, so the loop ends.
void CFormViewSelectPara::RefreshAll()
{
    if (!pMachine || !treeList)
        return;
    const int hidden = pMachine->GetHiddenGroup();
    for (int k = 0; k < RowCount();) {
        const int code = MarkCode(k);
        if (code < 0) {
            // A row without its record: the pairing is lost from here on, so the row goes.
            const HTREEITEM item = listRows[static_cast<size_t>(k)];
            // Only the row is taken out here: there is no record to delete and no code whose watch
            // could be stopped.
            listRows.erase(listRows.begin() + k);
            rowCodes_.erase(rowCodes_.begin() + k);
            treeList->DeleteItem(item);
            continue;
        }
        // The record decides which parameter the row stands for, and ShowRow reads the code from
        // here.
        rowCodes_[static_cast<size_t>(k)] = code;
        if ((code >> 16) == hidden) {
            // The hidden group's marks go; the same position is looked at again.
            UnmarkRow(k);
            continue;
        }
        ShowRow(k);
        ++k;
    }
}

// The code is packed differently here than in the rows: group in bits 24 to 31, first index in
// bits 16 to 23, number of registers in the low 16 bits. 0x02050003 means three registers from
// group 2, index 5. If that parameter lies at register 100, the rows with registers 100 to 102 are
// repainted.
void CFormViewSelectPara::UpdateValues(int code)
{
    if (!pMachine || !treeList)
        return;
    const int g = (code >> 24) & 0xFF;
    const int first = (code >> 16) & 0xFF;
    const int count = code & 0xFFFF;
    const int start = pMachine->IndexToAddress(g, first);
    if (start < 0)
        return;
    for (int k = 0; k < RowCount(); ++k) {
        const int rowCode = rowCodes_[static_cast<size_t>(k)];
        const int rg = rowCode >> 16;
        const int ri = rowCode & 0xFFFF;
        const int reg = pMachine->IndexToAddress(rg, ri);
        // Rows are matched by register, not by group and index. A negative address falls below
        // start and is skipped here too.
        if (reg < start || reg >= start + count)
            continue;
        const tagFunCodeParam* p = ParamOf(rg, ri);
        if (!p)
            continue;
        const QString text = p->showLevel != 0 ? pMachine->ValueText(rg, ri)
                                               : pMachine->OptionTextByAddress(reg, pMachine->GetValue(rg, ri));
        const HTREEITEM item = listRows[static_cast<size_t>(k)];
        // A value read again unchanged costs no paint.
        if (treeList->GetItemText(item, kValueColumn) != text)
            treeList->SetItemText(item, text, kValueColumn);
    }
}

// Colours the value cell of a written parameter. Without a row for it nothing happens, so callers
// need not check.
void CFormViewSelectPara::MarkWritten(int group, int index)
{
    if (!pMachine || !treeList)
        return;
    if (const HTREEITEM item = RowOf(group, index))
        treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
}

void CFormViewSelectPara::ClearWritten(int group, int index)
{
    if (!pMachine || !treeList)
        return;
    // CLR_NONE takes the cell's own background away again.
    if (const HTREEITEM item = RowOf(group, index))
        treeList->SetItemBkColor(item, kValueColumn, CLR_NONE);
}

// ---------------------------------------------------------------------------------------------
// Notifications of the list

LRESULT CFormViewSelectPara::OnNotify(NMTREEVIEWW& nm)
{
    switch (nm.code) {
    case NM_CLICK: OnListClick(nm); return 0;
    case NM_DBLCLK: OnListDblClk(nm); return 0;
    case NM_RCLICK: OnListRClick(nm); return 0;
    case TVN_SELCHANGEDW: OnListSelChanged(nm); return 0;
    case TVN_ENDLABELEDITW: return OnListEndEdit(nm);
    default: return 0;
    }
}

// Turns a point into a row position, or -1 when it hits no item or one that is not in listRows.
// The check box answer is optional and is filled in even when -1 is returned.
int CFormViewSelectPara::RowUnder(const POINT& pt, bool* onCheckBox) const
{
    TVHITTESTINFO info;
    info.pt = pt;
    const HTREEITEM hit = treeList->HitTest(info);
    if (onCheckBox)
        *onCheckBox = hit && (info.flags & TVHT_ONITEMSTATEICON);
    if (!hit)
        return -1;
    const auto it = std::find(listRows.begin(), listRows.end(), hit);
    return it == listRows.end() ? -1 : static_cast<int>(it - listRows.begin());
}

// Prepares everything a later edit needs: parameter, row, column, code text and old value.
// OnListEndEdit and the double click rely on these members, so they must be set before either
// runs.
void CFormViewSelectPara::OnListClick(NMTREEVIEWW& nm)
{
    if (!pMachine)
        return;
    bool onCheckBox = false;
    const int k = RowUnder(nm.ptDrag, &onCheckBox);
    if (k < 0)
        return;
    const int code = MarkCode(k);
    if (code < 0)
        return;
    nGroup = code >> 16;
    nIndex = code & 0xFFFF;
    if (const HTREEITEM item = nm.itemNew.hItem) {
        hEditItem = item;
        // The list passes the clicked column in cChildren.
        nEditColumn = nm.itemNew.cChildren;
        HTREEITEM focus = treeList->GetSelectedItem();
        if (!focus)
            focus = item;
        strCodeText = treeList->GetItemText(focus, kCodeColumn);
        if (nEditColumn == kValueColumn) {
            strOldValue = treeList->GetItemText(focus, kValueColumn);
            const tagFunCodeParam* p = ParamOf(nGroup, nIndex);
            if (!p || IsReadOnlyLevel(p->writeLevel)) {
                // Whatever a click armed before, a read-only value is never edited in place.
                treeList->SetColumnAutoEdit(kValueColumn, 0);
                hEditItem = 0;
                nEditColumn = -1;
                return;
            }
            if (paramwrite::IsPasswordInput(*pMachine, nGroup, nIndex)) {
                // The password is set through its dialog (double click): a typed one would be logged.
                treeList->SetColumnAutoEdit(kValueColumn, 0);
            } else {
                // Option parameters offer the texts of their options; for the others the list is
                // emptied, so no choices of an earlier parameter remain.
                const CFunCodeData* data = pMachine->GetFunCodeData();
                pOptionText = p->showLevel == 0
                                  ? OptionTexts(data ? std::as_const(*data).GetGroup(nGroup) : nullptr, nIndex)
                                  : QStringList();
                ArmValueEditor(*treeList, kValueColumn, *p, pOptionText);
            }
        }
    } else {
        hEditItem = 0;
        nEditColumn = -1;
    }
    if (onCheckBox) {
        // A click on the box unmarks the parameter, whatever the box shows now.
        treeList->SelectItem(listRows[static_cast<size_t>(k)], 0);
        // Comes last because it deletes the row. RemoveRow also clears hEditItem if the lines
        // above have just set it to this row.
        UnmarkRow(k);
    }
}

// Chooses how a value is edited: showLevel 2 in the hex dialog, the password in its own dialog,
// and the rest in place with the key filter. Outside the value column only the check box reacts.
// The old value and the code text come from the click handled before.
void CFormViewSelectPara::OnListDblClk(NMTREEVIEWW& nm)
{
    if (!pMachine)
        return;
    bool onCheckBox = false;
    const int k = RowUnder(nm.ptDrag, &onCheckBox);
    if (k < 0)
        return;
    const int code = MarkCode(k);
    if (code < 0)
        return;
    const int g = code >> 16;
    const int i = code & 0xFFFF;
    if (onCheckBox) {
        treeList->SelectItem(listRows[static_cast<size_t>(k)], 0);
        UnmarkRow(k);
        return;
    }
    if (treeList->GetSelectionColumn() != kValueColumn)
        return;
    const tagFunCodeParam* p = ParamOf(g, i);
    if (!p)
        return;
    if (p->showLevel == 2) {
        // Kept in a local variable because hEditItem can change while the dialog is open.
        const HTREEITEM item = hEditItem;
        if (IsReadOnlyLevel(p->writeLevel)) {
            // The dialog shows the bits of a value the user may not write, and nothing is written.
            CDlgHex dialog(this);
            dialog.SetData(pMachine->GetValue(g, i), Code(g, i), pMachine->GetModelName(), pMachine->GetModelVersion());
            dialog.SetMachine(pMachine);
            dialog.DoModal();
            return;
        }
        const auto r = paramwrite::EditInHexDialog(this, pMachine, g, i, strOldValue, strCodeText);
        // Only this list's cell is painted; the dialog may have outlived the row.
        if (r.outcome == paramwrite::Outcome::Written && item && item == RowOf(g, i))
            treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
    } else if (paramwrite::IsPasswordInput(*pMachine, g, i)) {
        paramwrite::SetDrivePassword(this, pMachine);
    } else {
        bKeyFilter = true;
        ArmKeyFilter();
    }
}

void CFormViewSelectPara::ArmKeyFilter()
{
    // The double click opened the edit box before it reached this view: the filter goes onto the
    // box that is open now, for decimal values only.
    auto* edit = qobject_cast<QLineEdit*>(treeList->GetEditControl());
    // Uses the parameter of the last click, the same one OnListEndEdit will write.
    const tagFunCodeParam* p = ParamOf(nGroup, nIndex);
    if (!edit || !p || p->showLevel != 1)
        return;
    // The edit box is the validator's parent and deletes it when it is destroyed itself.
    edit->setValidator(new CSelectParaKeyFilter(p->scale, edit));
}

void CFormViewSelectPara::OnListRClick(NMTREEVIEWW& nm)
{
    hEditItem = nm.itemNew.hItem;
    static const MenuEntry entries[] = {
        {ID_SELECT_CLEAR_MARKS, "IDS_RBT_MENU_CLEAR_ALL_Str"},
        {ID_SELECT_HELP, "IDS_CHM"},
    };
    // OnUpdateCommand decides which entries are enabled, and the chosen id goes to OnCommand.
    RemakeMenu(
        this, menu_, QStringLiteral("SelectParaMenu"), entries, [this](CCmdUI* ui) { OnUpdateCommand(ui); },
        [this](int id) { OnCommand(id); });
    PopupOnTree(menu_, *treeList, nm);
}

void CFormViewSelectPara::OnListSelChanged(NMTREEVIEWW& nm)
{
    if (!nm.itemNew.hItem)
        return;
    nEditColumn = nm.itemNew.cChildren;
    // The editor is armed again only by a click in the value column.
    treeList->SetColumnAutoEdit(nEditColumn, 0);
}

// On entry pszText holds the typed text; on return it holds the text the cell is to show. Only a
// changed, uncancelled edit on the row of the last click reaches the drive.
LRESULT CFormViewSelectPara::OnListEndEdit(NMTREEVIEWW& nm)
{
    strNewValue.clear();
    const bool typed = (nm.itemNew.mask & TLIF_TEXTCHANGED) && !(nm.itemNew.mask & TLIF_CANCELED);
    // The filter was made for one parameter's decimals and must not stay on the box for another.
    if (auto* edit = qobject_cast<QLineEdit*>(treeList->GetEditControl()))
        edit->setValidator(nullptr);
    if (!typed || !pMachine) {
        bKeyFilter = false;
        return 0;
    }
    // An unknown handle gives k equal to the number of rows, which the next test catches before
    // rowCodes_ is indexed.
    const int k = static_cast<int>(std::find(listRows.begin(), listRows.end(), nm.itemNew.hItem) - listRows.begin());
    if (k >= RowCount() || rowCodes_[static_cast<size_t>(k)] != Code(nGroup, nIndex)) {
        // Not the row of the last click: its own text stays.
        nm.itemNew.pszText = treeList->GetItemText(nm.itemNew.hItem, kValueColumn);
        bKeyFilter = false;
        return 0;
    }
    const paramwrite::Result r =
        paramwrite::WriteTypedValue(pMachine, nGroup, nIndex, nm.itemNew.pszText, strOldValue, strCodeText);
    // The cell takes the text of the result whatever the outcome, so a refused entry does not stay
    // as typed unless the result says so.
    nm.itemNew.pszText = r.cellText;
    // For the other outcomes strNewValue stays empty, as it was cleared at the start.
    if (r.outcome == paramwrite::Outcome::Unchanged || r.outcome == paramwrite::Outcome::Written ||
        r.outcome == paramwrite::Outcome::NotSent)
        strNewValue = r.cellText;
    if (r.outcome == paramwrite::Outcome::Written)
        paramwrite::PaintWritten(pMachine, nGroup, nIndex, true);
    bKeyFilter = false;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Commands and help

void CFormViewSelectPara::OnCommand(int id)
{
    switch (id) {
    case ID_SELECT_CLEAR_MARKS: OnClearMarks(); break;
    case ID_SELECT_HELP: OnHelp(); break;
    default: break;
    }
}

void CFormViewSelectPara::OnUpdateCommand(CCmdUI* ui)
{
    if (ui->Id() == ID_SELECT_CLEAR_MARKS)
        ui->Enable(pMachine && RowCount() > 0);
    else if (ui->Id() == ID_SELECT_HELP)
        ui->Enable(pMachine != nullptr);
}

// Takes the first row away again and again, so the positions moving up do no harm. UnmarkRow also
// clears the marks shown in the editor and the group pages.
void CFormViewSelectPara::OnClearMarks()
{
    while (pMachine && RowCount() > 0) {
        const int before = RowCount();
        UnmarkRow(0);
        // Without this, a row that could not be removed would keep the loop running forever.
        if (RowCount() == before)
            break;
    }
}

// Takes the topic from the second and third characters of the selected row's code text: a text
// like "P12.04" would give kGroupTopicBase + 12. If they are no decimal number, toInt gives 0 and
// the base topic is used.
int CFormViewSelectPara::GetHelpTopic()
{
    const HTREEITEM focus = treeList ? treeList->GetSelectedItem() : 0;
    const QString code = focus ? treeList->GetItemText(focus, kCodeColumn) : QString();
    if (code.isEmpty())
        return kNoTopic;
    return kGroupTopicBase + code.mid(1, 2).toInt();
}

void CFormViewSelectPara::OnHelp()
{
    // The help file is chosen by the drive's model name, so without a drive there is nothing to
    // open.
    if (!pMachine)
        return;
    HtmlHelpW(this, GetHelpFilePath(pMachine->GetModelName()), kHelpContext, GetHelpTopic());
}
