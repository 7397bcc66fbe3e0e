#include "FormViewRunParam.h"

#include "FunCodeData.h"
#include "Machine.h"
#include "ParamViewKit.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QResizeEvent>

#include <mutex>

namespace {

using namespace paramkit;

CFormViewRunParam* g_runParamView = nullptr;

struct Column {
    const char* key;
    int width;
    int format;
};
const Column kColumnsOf[CFormViewRunParam::kColumns] = {
    {"IDS_CDownloadDlg_str2", 60, LVCFMT_LEFT},
    {"IDS_CDownloadDlg_str3", 120, LVCFMT_LEFT},
    {"IDS_CFormViewMould_str1", 60, LVCFMT_CENTER},
};
constexpr int kNameColumn = 1;
// What a cell's text needs beside it: the list's margins around a text.
constexpr int kCellMargins = 8;

// The width a column needs for its heading and for the texts it is known to show, never less
// than the width it was given.
int FittedWidth(const CTreeListCtrl& list, int column, const QStringList& texts)
{
    const QHeaderView* header = list.GetHeaderCtrl();
    const int margin = header ? header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) : 0;
    const QFontMetrics headerFont = header ? header->fontMetrics() : list.fontMetrics();
    int need =
        std::max(kColumnsOf[column].width, headerFont.horizontalAdvance(Text(kColumnsOf[column].key)) + 2 * margin);
    for (const QString& text : texts)
        need = std::max(need, list.fontMetrics().horizontalAdvance(text) + kCellMargins);
    return need;
}

// VQ7400 keeps a 32-bit value in status items 58 (high word) and 59 (low word).
constexpr int kHighWordItem = 58;
constexpr int kLowWordItem = 59;

int StatusCount(const CMachine& m)
{
    const CFunCodeData* data = m.GetFunCodeData();
    return data && data->statusTable ? data->statusTable->count : 0;
}

} // namespace

CFormViewRunParam* GetFormViewRunParam() { return g_runParamView; }

CFormViewRunParam::CFormViewRunParam(QWidget* parent) : QWidget(parent)
{
    g_runParamView = this;
    SetUpForm(*this, QStringLiteral("FormViewRunParam"), kDialogId);
    OnInitialUpdate();
}

CFormViewRunParam::~CFormViewRunParam()
{
    if (g_runParamView == this)
        g_runParamView = nullptr;
    shellviews::Forget(static_cast<IRunParamView*>(this));
    if (treeList)
        treeList->viewport()->removeEventFilter(this);
    DropTree(treeList);
}

void CFormViewRunParam::OnInitialUpdate()
{
    if (treeList)
        return;
    treeList = new CTreeListCtrl;
    // Lines at the root, label editing, whole rows selected; no check boxes.
    constexpr std::uint32_t style =
        WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_LINESATROOT | TVS_EDITLABELS | TVS_FULLROWSELECT;
    treeList->Create(style, rect(), this, kTreeId);
    treeList->setObjectName(QStringLiteral("RunParamList"));
    // The columns fill the pane: the code and the value column are as wide as their headings and
    // the text of a value not known need, the name column takes the rest (FitColumns).
    for (int c = 0; c < kColumns; ++c)
        treeList->InsertColumn(c, Text(kColumnsOf[c].key), kColumnsOf[c].format,
                               FittedWidth(*treeList, c, {c == kValueColumn ? GetUnknownValueText() : QString()}),
                               0x8000);
    treeList->viewport()->installEventFilter(this);
    treeList->SetExtendedStyle(kExtendedStyle);
    treeList->SetUserDataSize(kUserDataSize);
    treeList->SetColor(TLC_ODDROW, kBackground);
    treeList->SetColor(TLC_EVENROW, kBackground);
    treeList->SetBkColor(kBackground);
    treeList->setGeometry(rect());
    treeList->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
}

void CFormViewRunParam::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (treeList)
        treeList->setGeometry(rect());
}

bool CFormViewRunParam::eventFilter(QObject* watched, QEvent* event)
{
    // The list's width changes with the pane and with its vertical scroll bar.
    if (event->type() == QEvent::Resize && treeList && watched == treeList->viewport())
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

void CFormViewRunParam::FitColumns()
{
    const int rest =
        treeList->viewport()->width() - treeList->GetColumnWidth(0) - treeList->GetColumnWidth(kValueColumn);
    const int name = std::max(kColumnsOf[kNameColumn].width, rest);
    if (treeList->GetColumnWidth(kNameColumn) != name)
        treeList->SetColumnWidth(kNameColumn, name);
}

void CFormViewRunParam::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (gone && gone == pMachine)
        SetMachine(next);
}

void CFormViewRunParam::AddRow(int item)
{
    if (item < 1 || item > kSlots || pMachine->GetStatusAddress(item) <= 0)
        return;
    const tagStatusItem& s = pMachine->GetFunCodeData()->statusTable->items[item];
    const HTREEITEM row = treeList->InsertItem(QString(), TVI_ROOT, TVI_LAST);
    if (!row)
        return;
    hStatusRow[item - 1] = row;
    treeList->Expand(row, TVE_EXPAND);
    treeList->SetItemText(row, s.infoCode, 0);
    treeList->SetItemText(row, s.name, 1);
}

void CFormViewRunParam::SetMachine(CMachine* machine)
{
    if (treeList)
        treeList->DeleteAllItems();
    hStatusRow.fill(0);
    pMachine = machine;
    if (!pMachine || !treeList)
        return;
    const int count = StatusCount(*pMachine);
    // The items the drive's runtime list names, from its second record on; a list found empty is
    // filled with every item of the model first.
    std::vector<int> items;
    bool filled = false;
    {
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        CConverterFile* file = pMachine->GetConverterFile();
        if (file && file->GetRuntimeCount() == 0) {
            for (int i = 0; i < count; ++i) {
                tagValueInfo record;
                record.nStrCount = 0;
                record.nValCount = 1;
                record.nValue[0] = i;
                file->AddRuntime(record);
                if (i >= 1)
                    items.push_back(i);
            }
            filled = true;
        }
        if (file && !filled) {
            const int n = file->GetRuntimeCount();
            for (int k = 1; k < n; ++k)
                if (const tagValueInfo* r = file->GetRuntime(k); r && r->nValCount >= 1)
                    items.push_back(r->nValue[0]);
        }
    }
    for (int item : items)
        if (item >= 1 && item < count)
            AddRow(item);
    ShowConnState(pMachine->GetConnState());
}

void CFormViewRunParam::ShowConnState(int state)
{
    if (!pMachine || !treeList || state == MACHINE_STATE_CONNECTED)
        return;
    const QString unknown = GetUnknownValueText();
    for (HTREEITEM row : hStatusRow)
        if (row)
            treeList->SetItemText(row, unknown, kValueColumn);
}

void CFormViewRunParam::UpdateBlock(int block)
{
    if (!pMachine || !treeList)
        return;
    const int start = block & 0xFFFF;
    const int count = (block >> 16) & 0xFFFF;
    // The first item at the block's register, as the drive stores the block from there. Item 0
    // (the run-state word) has no row, but the items read with it in the same block do.
    const int items = StatusCount(*pMachine);
    int position = -1;
    if (start <= 0)
        return;
    for (int i = 0; i < items && position < 0; ++i)
        if (pMachine->GetStatusAddress(i) == start)
            position = i;
    if (position < 0)
        return;
    const bool vq7400 = pMachine->GetModelName() == QLatin1String("VQ7400");
    for (int k = 0; k < count; ++k) {
        const int item = position + k;
        if (item >= items)
            break;
        const HTREEITEM row = RowOfItem(item);
        if (!row)
            continue;
        QString text;
        if (vq7400 && item == kLowWordItem) {
            const std::uint32_t high = pMachine->GetStatusValue(kHighWordItem);
            const std::uint32_t low = pMachine->GetStatusValue(kLowWordItem);
            text = QString::number((high << 16) | low);
        } else {
            text = pMachine->FormatStatusValue(item);
        }
        if (treeList->GetItemText(row, kValueColumn) != text)
            treeList->SetItemText(row, text, kValueColumn);
    }
}

bool CFormViewRunParam::IsHelpModel() const
{
    return pMachine && pMachine->GetModelName().startsWith(QLatin1String("VQ"));
}

LRESULT CFormViewRunParam::OnNotify(NMTREEVIEWW& nm)
{
    if (nm.code == NM_RCLICK)
        OnListRClick(nm);
    return 0;
}

void CFormViewRunParam::OnListRClick(NMTREEVIEWW& nm)
{
    if (!IsHelpModel())
        return;
    static const MenuEntry entries[] = {{ID_VIEW_HELP, "IDS_CHM"}};
    RemakeMenu(this, menu_, QStringLiteral("RunParamMenu"), entries, nullptr, [this](int) { OnHelp(); });
    PopupOnTree(menu_, *treeList, nm);
}

int CFormViewRunParam::GetHelpTopic()
{
    const HTREEITEM focus = treeList ? treeList->GetSelectedItem() : 0;
    const QString code = focus ? treeList->GetItemText(focus, 0) : QString();
    if (code.isEmpty())
        return kNoTopic;
    return kGroupTopicBase + code.mid(1, 2).toInt();
}

void CFormViewRunParam::OnHelp()
{
    if (!IsHelpModel())
        return;
    HtmlHelpW(this, GetHelpFilePath(pMachine->GetModelName()), kHelpContext, GetHelpTopic());
}
