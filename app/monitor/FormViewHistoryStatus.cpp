/*
 * Lists one day of a drive's state records as pages of rows. SetMachine makes the columns from the
 * drive's status table, QueryDay counts the day's records and builds the page list, and
 * OnCbnSelchangePage copies the chosen page and shows it. RefreshToday does the same work in small
 * steps when a record has been added. Records are copied out under the drive's lock and drawn
 * after it is released. m_nFirstRow and m_bFollowLast carry the page position from one call to the
 * next.
 */
#include "FormViewHistoryStatus.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MonitorKit.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <mutex>

using monitorkit::Text;

namespace {

// Set by the constructor and cleared by the destructor; it does not own the view.
CFormViewHistoryStatus* g_historyStatus = nullptr;

QString PageText(int page) { return Text("IDS_CFormviewAlarmHandle_str1").arg(page); }

} // namespace

CFormViewHistoryStatus* GetFormViewHistoryStatus() { return g_historyStatus; }

CFormViewHistoryStatus::CFormViewHistoryStatus(QWidget* parent) : CDayHistoryForm(parent, 0x1808, true)
{
    setObjectName(QStringLiteral("HistoryStatus"));
    const CKivoraApp* app = GetKivoraApp();
    if (app && app->GetLanHandle())
        app->GetLanHandle()->SetDialogStrings(this, kDialogId);
    // A stand-alone entry keeps index 0 valid until QueryDay fills in real pages.
    m_page->addItem(QStringLiteral("NULL"));
    m_page->setCurrentIndex(0);
    // QComboBox emits activated only for a choice by the user, so setCurrentIndex in code loads
    // nothing. QueryDay therefore calls OnCbnSelchangePage itself.
    connect(m_page, &QComboBox::activated, this, [this] { OnCbnSelchangePage(); });
    InitDateLists();
    g_historyStatus = this;
    shellviews::SetHistoryStatus(this);
}

CFormViewHistoryStatus::~CFormViewHistoryStatus()
{
    // A view created later may have taken the pointer over, and its entry must survive this
    // destructor.
    if (g_historyStatus == this)
        g_historyStatus = nullptr;
    shellviews::Forget(static_cast<IHistoryStatusView*>(this));
}

QString CFormViewHistoryStatus::ScaledText(int scale, unsigned value)
{
    // Only the low 16 bits of the scale count, read as signed: 65436 becomes -100.
    const int s = static_cast<std::int16_t>(scale);
    int a = std::abs(s);
    int d = 0;
    // Counts the decimals from the size of the scale: 100 goes to 10, then 1, so d is 2. Scales 1
    // and 0 give no decimals and take the integer path, so there is no division by zero.
    while (a > 1) {
        a /= 10;
        ++d;
    }
    // A negative scale marks a signed value: with scale -10 the word 0xFFF6 is read as -10 and
    // shown as "-1.0". With a positive scale of 10 the same word is 65526 and shows "6552.6".
    if (s < 0) {
        const int v = static_cast<std::int16_t>(value & 0xFFFFu);
        if (d > 0)
            return QString::asprintf("%0.*f", d, static_cast<double>(static_cast<float>(v) / static_cast<float>(-s)));
        return QString::asprintf("%d", v);
    }
    const int v = static_cast<int>(value & 0xFFFFu);
    if (d > 0)
        return QString::asprintf("%0.*f", d, static_cast<double>(static_cast<float>(v) / static_cast<float>(s)));
    return QString::asprintf("%d", v);
}

std::vector<int> CFormViewHistoryStatus::RecordedScales() const
{
    std::vector<int> out;
    const CFunCodeData* data = m_pMachine ? m_pMachine->GetFunCodeData() : nullptr;
    const tagStatusTable* table = data ? data->statusTable.get() : nullptr;
    for (int i = 0; table && i < table->count && i < tagStatusTable::kCapacity; ++i)
        if (table->items[i].isSave == 1)
            out.push_back(table->items[i].scale);
    return out;
}

void CFormViewHistoryStatus::BuildColumns()
{
    m_List->DeleteAllItems();
    while (m_List->GetColumnCount() > 0)
        m_List->DeleteColumn(0);
    m_page->clear();
    m_page->addItem(QStringLiteral("NULL"));
    m_page->setCurrentIndex(0);
    InitDateLists();
    // Cleared before the null test, so that without a drive no scales of the last one remain.
    scales_.clear();
    if (!m_pMachine)
        return;
    // The time column is as wide as a record's time; the value columns share the rest of the
    // list, each heading broken into lines that fit its share and the column never narrower than
    // them, so that the list needs no sideways scrolling.
    const QString time = QStringLiteral("0000-00-00 00:00:00");
    m_List->InsertColumn(0, Text("IDS_CFormviewAlarm_str1"), LVCFMT_CENTER, monitorkit::HeadingFloor(m_List, time),
                         0x8000);
    const CFunCodeData* data = m_pMachine->GetFunCodeData();
    const tagStatusTable* table = data ? data->statusTable.get() : nullptr;
    std::vector<monitorkit::SharedColumn> columns;
    for (int i = 0; table && i < table->count && i < tagStatusTable::kCapacity; ++i) {
        if (table->items[i].isSave != 1)
            continue;
        // The scale is kept even when the item gets no column. Columns go to the leading items
        // only, so scales_[c] still belongs to column c + 1.
        scales_.push_back(table->items[i].scale);
        // The 1 stands for the time column, which takes index 0.
        if (columns.size() + 1 < TL_MAX_COLUMNS)
            columns.push_back({static_cast<int>(columns.size()) + 1, table->items[i].name, LVCFMT_CENTER});
    }
    monitorkit::InsertSharedColumns(m_List, columns,
                                    m_List->viewport()->width() - monitorkit::HeadingFloor(m_List, time));
}

void CFormViewHistoryStatus::SetMachine(CMachine* machine)
{
    m_pMachine = machine;
    BuildColumns();
    // Without a converter file there are no records to list, and the view stays with its empty
    // columns.
    if (machine && machine->GetConverterFile())
        OnBnClickedToday();
}

void CFormViewHistoryStatus::ReleaseMachine(CMachine* gone, CMachine* next)
{
    // Moves off the drive only if it is the one shown. If next is the same drive, null is used, so
    // that no pointer to it is kept.
    if (gone && gone == m_pMachine)
        SetMachine(next != gone ? next : nullptr);
}

void CFormViewHistoryStatus::FillRow(HTREEITEM row, const tagDayRecord& record)
{
    m_List->SetItemText(row, TimeText(m_nYear, m_nMonth, m_nDay, record.Value(0)), 0);
    const int columns = m_List->GetColumnCount();
    // Stops at the last column, since scales_ can be longer than the list is wide.
    for (int c = 0; c < static_cast<int>(scales_.size()) && c + 1 < columns; ++c) {
        const int slot = 1 + c / 2;
        QString text;
        if (record.Holds(slot)) {
            // Unsigned, so that the shift brings in no sign bits. With 0x000A0014 in integer 2,
            // item 2 gets 10 and item 3 gets 20.
            const auto word = static_cast<std::uint32_t>(record.Value(slot));
            text = ScaledText(scales_[static_cast<std::size_t>(c)], c % 2 == 0 ? word >> 16 : word & 0xFFFFu);
        }
        // An item the record does not hold is written as empty text, which also wipes what the
        // cell showed before.
        m_List->SetItemText(row, text, c + 1);
    }
}

void CFormViewHistoryStatus::ShowPage(const std::vector<tagDayRecord>& records)
{
    // Row j takes record j, so FitRows must not return more rows than there are records.
    const std::vector<HTREEITEM> rows = FitRows(static_cast<int>(records.size()));
    for (std::size_t j = 0; j < rows.size(); ++j)
        FillRow(rows[j], records[j]);
}

bool CFormViewHistoryStatus::QueryDay()
{
    CMachine* m = m_pMachine;
    if (!m)
        return false;
    if (!ShownDayAccepted())
        return false;
    // Only the count leaves the locked block. The list pointer is not used after it, and
    // OnCbnSelchangePage fetches the list again.
    int n = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        CConverterFile* file = m->GetConverterFile();
        if (!file) {
            NoDriveMessage();
            return false;
        }
        const CValueInfoList* list = file->GetStateByTime(m_nMonth, m_nDay);
        if (!list)
            return false;
        n = static_cast<int>(list->size());
    }
    // Rounds up: 2500 records give 3 pages and 2000 give 2. An empty day still gets one page, so
    // that a last page exists to select.
    int pages = n / m_nPageSize + (n % m_nPageSize != 0 ? 1 : 0);
    if (pages == 0)
        pages = 1;
    m_page->clear();
    for (int p = 1; p <= pages; ++p)
        m_page->addItem(PageText(p));
    m_page->setCurrentIndex(pages - 1);
    OnCbnSelchangePage();
    return true;
}

void CFormViewHistoryStatus::OnCbnSelchangePage()
{
    CMachine* m = m_pMachine;
    if (!m) {
        NoDriveMessage();
        return;
    }
    std::vector<tagDayRecord> records;
    {
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        CConverterFile* file = m->GetConverterFile();
        const CValueInfoList* list = file ? file->GetStateByTime(m_nMonth, m_nDay) : nullptr;
        if (list) {
            const int n = static_cast<int>(list->size());
            // currentIndex is -1 when nothing is selected; that counts as the first page.
            const int selected = std::max(m_page->currentIndex(), 0);
            m_nFirstRow = selected * m_nPageSize;
            m_bFollowLast = selected == m_page->count() - 1;
            // The last page may be short: with 2500 records page 3 starts at row 2000 and has 500
            // rows.
            const int rows = m_nFirstRow + m_nPageSize < n ? m_nPageSize : n - m_nFirstRow;
            records = CopyRecords(*list, m_nFirstRow, rows);
        } else {
            // Null marks the failure, so that the message box opens after the lock is released and
            // does not hold it while the user reads.
            m = nullptr;
        }
    }
    if (!m) {
        KXMessageBox(QStringLiteral("Error!"), MsgButtons::Ok, MsgIcon::Default, this);
        return;
    }
    ShowPage(records);
}

void CFormViewHistoryStatus::RefreshToday()
{
    CMachine* m = m_pMachine;
    if (!m)
        return;
    std::vector<tagDayRecord> records;
    {
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        CConverterFile* file = m->GetConverterFile();
        const CValueInfoList* list = file ? file->GetStateByTime(m_nMonth, m_nDay) : nullptr;
        if (!list)
            return;
        const int n = static_cast<int>(list->size());
        // 1000 records need 1 page, 1001 need 2, and none still need 1.
        const int needed = n > 0 ? (n - 1) / m_nPageSize + 1 : 1;
        if (needed > m_page->count()) {
            m_page->addItem(PageText(m_page->count() + 1));
            // Only moves the selection in the page list; the rows are set below from m_nFirstRow.
            if (m_bFollowLast)
                m_page->setCurrentIndex(m_page->count() - 1);
        }
        // With an earlier page chosen the page list may grow, but the rows on screen stay as they
        // are.
        if (!m_bFollowLast)
            return;
        // Slides the window instead of jumping to the new page: at 1001 records the first row goes
        // from 0 to 1, and 1000 rows stay in view.
        if (n - m_nFirstRow > m_nPageSize)
            m_nFirstRow = n - m_nPageSize;
        const int rows = m_nFirstRow + m_nPageSize < n ? m_nPageSize : n - m_nFirstRow;
        records = CopyRecords(*list, m_nFirstRow, rows);
    }
    ShowPage(records);
    if (const HTREEITEM last = m_List->GetItemOfRow(m_List->GetRowCount() - 1))
        m_List->EnsureVisible(last);
}
