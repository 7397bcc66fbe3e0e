/*
 * Shows the changes written to one drive as a list with the newest on top, and carries out the
 * write that makes such a change. SetMachine rebuilds the rows from the drive's file;
 * WriteAndRecord stores a record, sends the value and adds a row if the view shows that drive.
 * Both finish with TrimRows, which holds the list to its limit. A refusal by the drive leads to
 * ForgetRefusedChange, which takes the record and its row back out. These three methods share one
 * packed record layout, so it can only be changed in all of them together.
 */
#include "FormviewModifyPara.h"

#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "ParamViewKit.h"
#include "ParamWritePath.h"

#include <QAction>
#include <QMenu>
#include <QResizeEvent>

#include <mutex>
#include <vector>

namespace {

using namespace paramkit;

// Set by the constructor and cleared by the destructor, so that the static write step can find the
// view or learn that there is none.
CFormviewModifyPara* g_log = nullptr;

// A column's heading is kept as a key, not as a text: Text() looks it up when the column is
// inserted, not when this constant table is set up.
struct ColumnSpec {
    const char* key;
    int format;
    int width;
};

const ColumnSpec kColumnSpecs[CFormviewModifyPara::kColumns] = {
    {"IDS_CDownloadDlg_str1", LVCFMT_LEFT, 60},          {"IDS_CDownloadDlg_str2", LVCFMT_CENTER, 60},
    {"IDS_CDownloadDlg_str3", LVCFMT_LEFT, -1},          {"IDS_CFormviewModifyPara_str1", LVCFMT_LEFT, -1},
    {"IDS_CFormviewModifyPara_str2", LVCFMT_LEFT, -1},   {"IDS_CFormviewModifyPara_str3", LVCFMT_LEFT, -1},
    {"IDS_CFormviewModifyPara_str4", LVCFMT_CENTER, 80}, {"IDS_CFormviewModifyPara_str5", LVCFMT_CENTER, 80},
    {"IDS_CFormviewModifyPara_str6", LVCFMT_CENTER, 80},
};

// Group and index of a code text "Pgg.ii": the digits after its first character up to the first
// ".", and those after it; false when the text is no code.
bool ParseCode(const QString& code, int* group, int* index)
{
    const int dot = code.indexOf(QLatin1Char('.'));
    // The dot has to stand at position 2 or later, so that something fits between the first
    // character and it. In "P03.12" the dot is at 3, mid(1, 2) gives "03" and mid(4) gives "12",
    // hence group 3 and index 12.
    if (code.size() < 2 || dot < 2)
        return false;
    bool okGroup = false;
    bool okIndex = false;
    *group = code.mid(1, dot - 1).toInt(&okGroup);
    *index = code.mid(dot + 1).toInt(&okIndex);
    return okGroup && okIndex && *group >= 0 && *index >= 0;
}

// A record of the log as the file keeps it, checked before use: a record of another shape (a file
// written by something else) is skipped, never read past its counts.
struct LoggedChange {
    int group = 0;
    int index = 0;
    std::uint16_t newRaw = 0;
    std::uint16_t oldRaw = 0;
    QString time;
};

} // namespace

CFormviewModifyPara* GetFormviewModifyPara() { return g_log; }

CFormviewModifyPara::CFormviewModifyPara(QWidget* parent) : QWidget(parent)
{
    g_log = this;
    SetUpForm(*this, QStringLiteral("FormviewModifyPara"), kDialogId);
    OnInitialUpdate();
}

CFormviewModifyPara::~CFormviewModifyPara()
{
    // A view made later may have put itself here already; the older one must not wipe that out.
    if (g_log == this)
        g_log = nullptr;
    // The cast matters: with several base classes the interface part can lie at another address
    // than the widget.
    shellviews::Forget(static_cast<IModifyParaView*>(this));
    DropTree(treeList);
}

void CFormviewModifyPara::OnInitialUpdate()
{
    if (treeList)
        return;
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
    treeList = new CTreeListCtrl;
    constexpr std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_LINESATROOT | TVS_FULLROWSELECT;
    treeList->Create(style, rect(), this, kTreeId);
    treeList->setObjectName(QStringLiteral("ModifyParaTree"));
    SetUpTree(*treeList, kRowColour);
    for (int c = 0; c < kColumns; ++c)
        treeList->InsertColumn(c, Text(kColumnSpecs[c].key), kColumnSpecs[c].format, kColumnSpecs[c].width, 0x8000);
    treeList->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
}

void CFormviewModifyPara::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (treeList)
        treeList->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// Rows

void CFormviewModifyPara::SetMachine(CMachine* machine)
{
    if (machine == pMachine)
        return;
    pMachine = machine;
    if (!treeList)
        return;
    treeList->DeleteAllItems();
    if (!pMachine)
        return;
    // The records are copied under the lock and turned into rows after it is released, so that
    // formatting texts and filling the list do not hold up the drive.
    std::vector<LoggedChange> changes;
    {
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        if (CConverterFile* file = pMachine->GetConverterFile()) {
            const int n = file->GetModifyCount();
            for (int k = 0; k < n; ++k) {
                const tagValueInfo* r = file->GetModify(k);
                if (!r || r->nStrCount < 1 || r->nValCount < 3)
                    continue;
                LoggedChange c;
                // The packed code is taken apart: 0x0003000C gives group 3 and index 12.
                c.group = (r->nValue[0] >> 16) & 0xFFFF;
                c.index = r->nValue[0] & 0xFFFF;
                c.newRaw = static_cast<std::uint16_t>(r->nValue[1]);
                c.oldRaw = static_cast<std::uint16_t>(r->nValue[2]);
                c.time = QString::fromStdString(r->strText[0]);
                changes.push_back(std::move(c));
            }
        }
    }
    const CFunCodeData* data = pMachine->GetFunCodeData();
    for (const LoggedChange& c : changes) {
        // p is null when the drive has no table or the table does not know the code. The change is
        // listed all the same, with its values taking the option text branch below.
        const tagFunCodeParam* p = data ? std::as_const(*data).GetParam(c.group, c.index) : nullptr;
        // Both texts are made from the raw values in the record, not from the drive's present
        // value, so a row keeps showing what was written at its time.
        auto text = [&](std::uint16_t raw) {
            if (p && p->showLevel != 0)
                return pMachine->FormatValue(c.group, c.index, raw);
            return pMachine->OptionTextByAddress(pMachine->IndexToAddress(c.group, c.index), raw);
        };
        AddRow(CodeText(c.group, c.index), text(c.newRaw), text(c.oldRaw), c.time);
    }
    TrimRows();
}

void CFormviewModifyPara::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (!gone || pMachine != gone)
        return;
    // The rows of the drive that goes are dropped without a look at it.
    pMachine = nullptr;
    // The rows must be deleted here: when next is null, SetMachine finds it equal to the pMachine
    // just cleared and returns before it empties anything.
    if (treeList)
        treeList->DeleteAllItems();
    SetMachine(next);
}

int CFormviewModifyPara::AddRow(const QString& codeText, const QString& newText, const QString& oldText,
                                const QString& timeText)
{
    if (!treeList)
        return 0;
    // Name, picture and limits are looked up by the code text. If it does not parse or the
    // parameter is unknown, p stays null and the row gets the read-only picture, an empty name and
    // empty limit columns.
    int g = -1;
    int i = -1;
    const tagFunCodeParam* p = nullptr;
    if (ParseCode(codeText, &g, &i) && pMachine)
        if (const CFunCodeData* data = pMachine->GetFunCodeData())
            p = std::as_const(*data).GetParam(g, i);
    const int picture = p ? RowPictureOf(p->writeLevel, p->noRead, false) : kReadOnly;
    // Each row goes in at the top, which is why a caller with several changes has to pass the
    // oldest first.
    const HTREEITEM row = treeList->InsertItem(QString(), picture, picture, TVI_ROOT, TVI_FIRST);
    if (!row)
        return 0;
    treeList->SetItemText(row, codeText, 1);
    treeList->SetItemText(row, p ? p->name : QString(), 2);
    treeList->SetItemText(row, newText, kNewValueColumn);
    treeList->SetItemBkColor(row, kNewValueColumn, kNewValueBack);
    treeList->SetItemText(row, oldText, 4);
    treeList->SetItemText(row, timeText, 5);
    if (p) {
        treeList->SetItemText(row, LimitText(p->minVal, p->showLevel), 6);
        treeList->SetItemText(row, LimitText(p->maxVal, p->showLevel), 7);
        treeList->SetItemText(row, LimitText(p->defaultVal, p->showLevel), 8);
    }
    // The row just added is the first one; GetHelpTopic goes by this focus.
    treeList->SetFocusItem(treeList->GetFirstItem(), -1);
    return 0;
}

void CFormviewModifyPara::TrimRows()
{
    if (!treeList)
        return;
    // With 101 rows the one at position 100, the last and oldest, is deleted and the loop ends.
    while (treeList->GetRowCount() > kMaxRecords)
        treeList->ListDeleteItem(treeList->GetRowCount() - 1);
}

int CFormviewModifyPara::WriteAndRecord(CMachine* drive, int group, int index, const QString& codeText,
                                        const QString& newText, const QString& oldText, const QString& timeText,
                                        std::uint16_t newRaw, std::uint16_t oldRaw, bool* queued)
{
    // Set before the first return, so that the caller does not read a stale value from it.
    if (queued)
        *queued = false;
    if (!drive)
        return -1;
    const int reg = drive->IndexToAddress(group, index);
    tagValueInfo record;
    record.nStrCount = 1;
    record.strText[0] = timeText.toStdString();
    record.nValCount = 3;
    // Group 3, index 12 is packed as 0x0003000C.
    record.nValue[0] = (group << 16) | (index & 0xFFFF);
    record.nValue[1] = newRaw;
    record.nValue[2] = oldRaw;
    // The record is made whatever the write's fate, before the write goes out.
    bool logged = false;
    {
        // One lock spans the search, the dropping and the adding, so they work on the same set of
        // records; it is released before the drive is asked to write.
        std::lock_guard<std::recursive_mutex> guard(drive->Lock());
        if (CConverterFile* file = drive->GetConverterFile()) {
            // The file takes no second copy of a record it holds (the same change within one
            // second): then the oldest record is not dropped for it either.
            bool held = false;
            for (int k = 0; k < file->GetModifyCount() && !held; ++k)
                if (const tagValueInfo* r = file->GetModify(k))
                    held = r->SameAs(record);
            if (!held) {
                // At 100 records one is deleted, leaving 99, and the new one brings the count back
                // to 100. A delete that fails ends the loop instead of repeating it for ever.
                while (file->GetModifyCount() > kMaxRecords - 1 && file->DelModify(0)) {}
                file->AddModify(record);
                logged = true;
            }
        }
    }
    // The result of the write is not awaited: a write that fails at the drive is reported by the
    // drive. One that never left is reported here the same way. When the drive refuses it, the
    // change did not happen: its record and row go again and its cells are no longer "written".
    const auto refused = [drive, record, logged, codeText, newText, timeText](int) {
        // This can run after WriteAndRecord has returned, so the lambda holds copies of the record
        // and the texts instead of references.
        ForgetRefusedChange(drive, record, logged, codeText, newText, timeText);
    };
    const bool sent = reg >= 0 && drive->WriteValue(reg, newRaw, refused);
    // The register goes above the low 16 bits and the event into them: register 0x1234 gives
    // 0x12340000 plus the event. It is widened to 64 bits before the shift, so that a register
    // from 0x8000 up does not reach the sign bit of an int.
    if (!sent && reg >= 0)
        PostMachineMessage(WM_MACHINE_COMM_ERROR, drive,
                           (static_cast<std::int64_t>(reg & 0xFFFF) << 16) | COMM_EVT_TASK_REFUSED);
    if (queued)
        *queued = sent;

    CFormviewModifyPara* log = GetFormviewModifyPara();
    if (!log || log->pMachine != drive)
        return 0;
    const int result = log->AddRow(codeText, newText, oldText, timeText);
    log->TrimRows();
    return result;
}

void CFormviewModifyPara::ForgetRefusedChange(CMachine* drive, const tagValueInfo& record, bool logged,
                                              const QString& codeText, const QString& newText, const QString& timeText)
{
    const int group = (record.nValue[0] >> 16) & 0xFFFF;
    const int index = record.nValue[0] & 0xFFFF;
    // logged is false when the file already held an equal record, or when there is no file. An
    // equal record belongs to an earlier write and must stay.
    if (logged) {
        {
            std::lock_guard<std::recursive_mutex> guard(drive->Lock());
            if (CConverterFile* file = drive->GetConverterFile()) {
                // The newest record of this change: older ones may have gone for newer changes.
                for (int k = file->GetModifyCount() - 1; k >= 0; --k) {
                    const tagValueInfo* r = file->GetModify(k);
                    if (r && r->SameAs(record)) {
                        // Deleting moves the later records, and only one belongs to this write, so
                        // the search ends here.
                        file->DelModify(k);
                        break;
                    }
                }
            }
        }
        CFormviewModifyPara* log = GetFormviewModifyPara();
        // The user may have changed to another drive since the write; its rows are left alone.
        if (log && log->pMachine == drive && log->treeList) {
            CTreeListCtrl* rows = log->treeList;
            for (HTREEITEM row = rows->GetFirstItem(); row; row = rows->GetNextSiblingItem(row)) {
                // A row has no link to its record, so it is recognised by code, new text and time
                // together. The search starts at the top, where the newest rows are.
                if (rows->GetItemText(row, 1) == codeText && rows->GetItemText(row, kNewValueColumn) == newText &&
                    rows->GetItemText(row, 5) == timeText) {
                    rows->DeleteItem(row);
                    break;
                }
            }
        }
    }
    // A later write of the parameter that is still on its way keeps the cells "written".
    if (!drive->HasPendingWrite(drive->IndexToAddress(group, index)))
        paramwrite::PaintWritten(drive, group, index, false);
}

// ---------------------------------------------------------------------------------------------
// Help and the context menu

LRESULT CFormviewModifyPara::OnNotify(NMTREEVIEWW& nm)
{
    if (nm.code == NM_RCLICK)
        OnTreeRClick(nm);
    return 0;
}

void CFormviewModifyPara::OnTreeRClick(NMTREEVIEWW& nm)
{
    static const MenuEntry entries[] = {{ID_VIEW_HELP, "IDS_CHM"}};
    // Help is the only entry, so there is no update handler and the command id is ignored.
    RemakeMenu(this, menu_, QStringLiteral("ModifyParaMenu"), entries, nullptr, [this](int) { OnHelp(); });
    PopupOnTree(menu_, *treeList, nm);
}

int CFormviewModifyPara::GetHelpTopic()
{
    // The focused row counts first, the selected one only when nothing has the focus.
    HTREEITEM item = treeList ? treeList->GetFocusItem() : 0;
    if (!item && treeList)
        item = treeList->GetSelectedItem();
    const QString code = item ? treeList->GetItemText(item, 1) : QString();
    if (code.isEmpty())
        return kNoTopic;
    // "P03.12" gives "03", so the topic is the base plus 3. This relies on the code text having
    // two group digits.
    return kGroupTopicBase + code.mid(1, 2).toInt();
}

void CFormviewModifyPara::OnHelp()
{
    if (!pMachine)
        return;
    HtmlHelpW(this, GetHelpFilePath(pMachine->GetModelName()), kHelpContext, GetHelpTopic());
}
