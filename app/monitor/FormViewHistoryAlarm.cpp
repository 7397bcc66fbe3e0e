/*
 * Lists a drive's fault records, with columns that depend on the drive's model. SetMachine
 * rebuilds the columns and fills the rows from the recent records; later listings come from
 * QueryDay, through the base class, or from RefreshToday, and all end in FillRow. ColumnOf and
 * FirstParameterValue tie a parameter number to its column and to its integer in the record, so
 * headings and cells agree as long as both sides use them. FillRow takes its date from the shown
 * day and its model from m_pMachine, so both must be set before rows are written.
 */
#include "FormViewHistoryAlarm.h"

#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MonitorKit.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QPushButton>

#include <mutex>
#include <vector>

using monitorkit::Text;

namespace {

// The view constructed last; null before the first and after that one is destroyed.
CFormViewHistoryAlarm* g_historyAlarm = nullptr;

using monitorkit::kMpxRunStateFault;
using monitorkit::kRunStateFault;

// The first member serves the listings of a chosen day, the other two serve CopyRecent.
const CDayHistoryForm::RecordKind kFaults = {&CConverterFile::GetFaultByTime, &CConverterFile::GetFaultCount,
                                             &CConverterFile::GetFault};

// Any missing link gives an empty code, for which Heading shortens nothing.
QString LanguageCode()
{
    const CKivoraApp* app = GetKivoraApp();
    const CKXLanHandle* lan = app ? app->GetLanHandle() : nullptr;
    const tagLanguage* language = lan ? lan->CurrentLanguage() : nullptr;
    return language ? language->strCode : QString();
}

} // namespace

CFormViewHistoryAlarm* GetFormViewHistoryAlarm() { return g_historyAlarm; }

CFormViewHistoryAlarm::CFormViewHistoryAlarm(QWidget* parent) : CDayHistoryForm(parent, 0x100C, false)
{
    setObjectName(QStringLiteral("HistoryAlarm"));
    for (int id : {kTodayId, kPrevId, kNextId, kSpecifiedId})
        Button(id)->setText(monitorkit::DialogText(kDialogId, id));
    // The base class creates the page list for every view but places it only in the state layout,
    // so here it would lie about without a position.
    m_page->hide();
    InitDateLists();
    g_historyAlarm = this;
    shellviews::SetHistoryAlarm(this);
}

CFormViewHistoryAlarm::~CFormViewHistoryAlarm()
{
    // A newer view may have taken the pointer over, so only its current holder clears it.
    if (g_historyAlarm == this)
        g_historyAlarm = nullptr;
    shellviews::Forget(static_cast<IHistoryAlarmView*>(this));
}

// ---------------------------------------------------------------------------------------------
// Columns

int CFormViewHistoryAlarm::ColumnOf(const QString& model, int i)
{
    int k = i;
    if (model == QLatin1String("VQ2300RECTIFIER")) {
        // Its parameters 5 and 6 are not shown and 7 moves into the place of 5; the places after
        // it are not defined for this model, so its parameters beyond 7 are not shown either.
        if (i == 5 || i == 6 || i > 7)
            return -1;
        // Parameters 0 to 4 take columns 2 to 6 and parameter 7 takes column 7, so this model's
        // columns have no gap.
        if (i == 7)
            k = 5;
    }
    // Columns 0 and 1 hold the time and the fault.
    const int column = k + 2;
    return column < TL_MAX_COLUMNS ? column : -1;
}

// Integer 0 is the time and the fault masks, words or code follow, so these offsets must stay in
// step with what FaultText reads.
int CFormViewHistoryAlarm::FirstParameterValue(const QString& model)
{
    if (model == QLatin1String("VQ7400"))
        return 4;
    if (model == QLatin1String("uMPX"))
        return 5;
    return 2;
}

QString CFormViewHistoryAlarm::Heading(const QString& model, const QString& language, int i, int n, const QString& name,
                                       const QString& unit)
{
    QString heading = name;
    // A unit of "-" stands for none and adds no brackets.
    if (unit != QLatin1String("-"))
        heading += QLatin1Char('(') + unit + QLatin1Char(')');
    if (language == QLatin1String("CN")) {
        // Chinese names lose a prefix of fixed length. For VQ7400 it is two characters for
        // parameters 0 to 2 and the last one, four for the rest; n is needed only to recognise the
        // last.
        int drop = 4;
        if (model == QLatin1String("VQ7400") && (i <= 2 || i == n - 1))
            drop = 2;
        heading.remove(0, drop);
    } else if (language == QLatin1String("EN")) {
        // The first phrase found is removed and the search ends. "Current fault output frequency"
        // with unit Hz becomes "Output frequency(Hz)" once the leading blank is gone and the first
        // letter raised.
        for (const char* phrase : {"at the current fault", "at current fault", "Current fault"}) {
            const QString p = QString::fromLatin1(phrase);
            if (heading.contains(p)) {
                heading.remove(p);
                break;
            }
        }
        // Blanks go first, or the capital would be applied to a blank and the word stay in lower
        // case.
        while (heading.startsWith(QLatin1Char(' ')))
            heading.remove(0, 1);
        if (!heading.isEmpty() && heading[0] >= QLatin1Char('a') && heading[0] <= QLatin1Char('z'))
            heading[0] = heading[0].toUpper();
    }
    return heading;
}

QString CFormViewHistoryAlarm::CellText(unsigned value)
{
    // Three groups of twelve: 13 is B1, 24 is B12 and 25 is C1. 0 and anything above 36 appear as
    // plain numbers.
    if (value >= 1 && value <= 12)
        return QStringLiteral("A%1").arg(value);
    if (value >= 13 && value <= 24)
        return QStringLiteral("B%1").arg(value - 12);
    if (value >= 25 && value <= 36)
        return QStringLiteral("C%1").arg(value - 24);
    return QString::number(value);
}

void CFormViewHistoryAlarm::SetMachine(CMachine* machine)
{
    if (machine == m_pMachine)
        return;
    // Set before any row is written, because FillRow and FaultText read the drive from here. With
    // null, the view ends up with neither rows nor columns.
    m_pMachine = machine;
    m_List->DeleteAllItems();
    while (m_List->GetColumnCount() > 0)
        m_List->DeleteColumn(0);
    if (!machine)
        return;

    constexpr int kTimeWidth = 130;
    constexpr int kFaultWidth = 100;
    m_List->InsertColumn(0, Text("IDS_CFormviewAlarm_str1"), LVCFMT_CENTER, kTimeWidth, 0x8000);
    m_List->InsertColumn(1, Text("IDS_CFormviewAlarm_str2"), LVCFMT_LEFT, kFaultWidth, 0x8000);
    const QString model = machine->GetModelName();
    const int n = machine->GetFaultCount();
    const int start = machine->GetFaultRecordAddress();
    // Without a record address only the time and fault columns exist; FillRow stops on the same
    // condition.
    if (start > 0) {
        const QString language = LanguageCode();
        const CFunCodeData* data = machine->GetFunCodeData();
        std::vector<monitorkit::SharedColumn> columns;
        for (int i = 0; i < n; ++i) {
            const int column = ColumnOf(model, i);
            if (column < 0)
                continue;
            // A register that no parameter of the model has gets an empty heading.
            const int gi = machine->AddressToIndex(start + i);
            // gi carries two indexes, one in each 16-bit half: 0x00030005 asks for GetParam(3, 5).
            // A negative value means no parameter was found.
            const tagFunCodeParam* p = gi >= 0 && data ? data->GetParam(gi >> 16, gi & 0xFFFF) : nullptr;
            columns.push_back({column, p ? Heading(model, language, i, n, p->name, p->unit) : QString(), LVCFMT_LEFT});
        }
        // The parameter columns share what the time and fault columns leave, for every model (six
        // VQ7400 columns of 120 pixels do not fit beside them at 1366 pixels).
        monitorkit::InsertSharedColumns(m_List, columns, m_List->viewport()->width() - kTimeWidth - kFaultWidth);
    }

    // Must come before the rows are written: FillRow puts the shown day in front of each time, and
    // from here on that is today.
    InitDateLists();
    ShowDayRecords(CopyRecent(*machine, kFaults));
}

void CFormViewHistoryAlarm::ReleaseMachine(CMachine* gone, CMachine* next)
{
    // Acts only when the drive being shown goes away. If next is that same drive, null is used, so
    // the view does not keep a pointer to it.
    if (gone && gone == m_pMachine)
        SetMachine(next != gone ? next : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Rows

QString CFormViewHistoryAlarm::FaultText(const tagDayRecord& record) const
{
    // Used without a null test; FillRow has made it before calling.
    const CMachine* m = m_pMachine;
    const QString model = m->GetModelName();
    QStringList names;
    if (model == QLatin1String("VQ7400")) {
        // The alarm row of bit 0 in each of the three masks: bit 3 of the second mask is row 24 +
        // 3 = 27.
        static const int kFirstRow[3] = {0, 24, 54};
        for (int k = 0; k < 3; ++k) {
            const auto word = static_cast<std::uint32_t>(record.Value(1 + k));
            for (int b = 0; b < 32; ++b)
                if ((word >> b) & 1u)
                    names << monitorkit::AlarmRow(m, kFirstRow[k] + b).name;
        }
    } else if (model == QLatin1String("uMPX")) {
        for (int k = 0; k < 4; ++k) {
            // Only 16 bits of each word count, so bit 5 of the third word is row 16 * 2 + 5 = 37.
            // A word the record lacks reads as 0 and adds no name.
            const auto word = static_cast<std::uint32_t>(record.Value(1 + k)) & 0xFFFFu;
            for (int b = 0; b < 16; ++b)
                if ((word >> b) & 1u)
                    names << monitorkit::AlarmRow(m, 16 * k + b).name;
        }
    } else {
        return m->FaultName(record.Value(1));
    }
    return names.isEmpty() ? Text("IDS_CMachine_str22") : names.join(QLatin1Char(','));
}

void CFormViewHistoryAlarm::FillRow(const tagDayRecord& record, HTREEITEM row, int)
{
    CMachine* m = m_pMachine;
    if (!m)
        return;
    m_List->SetItemText(row, TimeText(m_nYear, m_nMonth, m_nDay, record.Value(0)), 0);
    m_List->SetItemText(row, FaultText(record), 1);

    const QString model = m->GetModelName();
    const int n = m->GetFaultCount();
    const int start = m->GetFaultRecordAddress();
    // The time and fault cells are already written, so the row is complete for a drive without
    // parameter columns.
    if (start <= 0)
        return;
    const int first = FirstParameterValue(model);
    const bool vq7400 = model == QLatin1String("VQ7400");
    for (int i = 0; i < n; ++i) {
        const int column = ColumnOf(model, i);
        // SetMachine built the columns earlier while the count is read afresh here, so a column
        // that is not in the list is skipped.
        if (column < 0 || column >= m_List->GetColumnCount())
            continue;
        // Starts empty and is written in every case, because rows are reused: a skipped write
        // would leave another record's value in the cell.
        QString text;
        if (record.hasText) {
            text = record.text;
        } else if (record.Holds(first + i)) {
            // Parameter 2 comes from integer 6 for VQ7400 and 7 for uMPX, and goes to column 4 for
            // both. The mask turns a stored -1 into 65535.
            const unsigned v = static_cast<unsigned>(record.Value(first + i)) & 0xFFFFu;
            const int gi = m->AddressToIndex(start + i);
            // The cell number is tested first, so it needs no matching parameter; the other values
            // need one for FormatValue, and their cell stays empty without it.
            if (vq7400 && i == 0)
                text = CellText(v);
            else if (gi >= 0)
                text = m->FormatValue(gi >> 16, gi & 0xFFFF, static_cast<u16>(v));
        }
        m_List->SetItemText(row, text, column);
    }
}

void CFormViewHistoryAlarm::FillRecordRow(HTREEITEM row, const tagDayRecord& record, int number)
{
    FillRow(record, row, number);
}

bool CFormViewHistoryAlarm::QueryDay() { return QueryWholeDay(kFaults); }

void CFormViewHistoryAlarm::RefreshToday()
{
    CMachine* m = m_pMachine;
    if (!m)
        return;
    const int fault = m->GetModelName() == QLatin1String("uMPX") ? kMpxRunStateFault : kRunStateFault;
    std::vector<tagDayRecord> records;
    {
        // One lock covers the state test and the copy, so both describe the same moment. The block
        // ends before ShowDayRecords, so the drive's threads do not wait while rows are written.
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        // If the drive is in another state or has no list for the shown day, the rows stay as they
        // are and no message appears.
        if (m->GetStatusValue(0) != fault || !CopyShownDay(*m, kFaults, &records))
            return;
    }
    ShowDayRecords(records);
}
