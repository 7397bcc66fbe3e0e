/*
 * Shows one day's alarm-handling records of the drive held in m_pMachine and turns the bit words
 * of a record into alarm names. kAlarmHandling names the record calls that QueryDay, SetMachine
 * and AppendNewest hand to the day-history base, and FillRow writes a record's time and AlarmText
 * into the two columns. The control panel may show another drive: AppendNewest sets the indicator
 * from the panel's drive and reloads the list only when both are the same.
 */
#include "FormviewAlarmHandle.h"

#include "Machine.h"
#include "MonitorKit.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QPushButton>

#include <mutex>

using monitorkit::Text;

namespace {

CFormviewAlarmHandle* g_alarmHandle = nullptr;

// A null drive matches no model, so callers need no null test of their own; ReleaseMachine relies
// on this for next.
bool IsModel(const CMachine* machine, const char* model)
{
    return machine && machine->GetModelName() == QLatin1String(model);
}

bool HasAlarmHandling(const CMachine* machine) { return IsModel(machine, "VQ7400") || IsModel(machine, "uMPX"); }

// The low 16 bits of an integer of the record.
unsigned Word(const tagDayRecord& record, int i) { return static_cast<unsigned>(record.Value(i)) & 0xFFFFu; }

const CDayHistoryForm::RecordKind kAlarmHandling = {
    &CConverterFile::GetAlarmHandleByTime, &CConverterFile::GetAlarmHandleCount, &CConverterFile::GetAlarmHandle};

} // namespace

CFormviewAlarmHandle* GetFormviewAlarmHandle() { return g_alarmHandle; }

CFormviewAlarmHandle::CFormviewAlarmHandle(QWidget* parent) : CDayHistoryForm(parent, 0x1808, false)
{
    setObjectName(QStringLiteral("AlarmHandle"));
    m_List->InsertColumn(0, Text("IDS_CFormviewAlarm_str1"), LVCFMT_CENTER, 260, 0x8000);
    m_List->InsertColumn(1, Text("IDS_CFormviewAlarmHandle_str7"), LVCFMT_LEFT, -1, 0x8000);
    for (int id : {kTodayId, kPrevId, kNextId, kSpecifiedId})
        Button(id)->setText(monitorkit::DialogText(kDialogId, id));
    m_page->hide();
    InitDateLists();
    g_alarmHandle = this;
    shellviews::SetAlarmHandle(this);
}

CFormviewAlarmHandle::~CFormviewAlarmHandle()
{
    if (g_alarmHandle == this)
        g_alarmHandle = nullptr;
    shellviews::Forget(static_cast<IAlarmHandleView*>(this));
}

// Writes *text only when it returns true; after false the caller must supply its own text, as
// FillRow does.
bool CFormviewAlarmHandle::AlarmText(const CMachine* machine, const tagDayRecord& record, QString* text)
{
    QString out;
    if (IsModel(machine, "VQ7400")) {
        if (record.Value(1) == 0)
            return false;
        const int group = record.Value(2);
        unsigned word = Word(record, 3);
        int base;
        if (group == 0)
            base = 78;
        else if (group >= 1 && group <= 36)
            base = 124;
        else if (group == 98)
            base = 84;
        else if (group == 99) {
            word = Word(record, 4);
            base = 96;
        } else
            return false;
        // Group 5 with word 0x0005 has base 124 and bits 0 and 2 set, so rows 124 and 126 are
        // written as "0 name;2 name".
        for (int b = 0; b < 16; ++b)
            if ((word >> b) & 1u)
                out += QStringLiteral("%1 ").arg(b) + monitorkit::AlarmRow(machine, base + b).name + QLatin1Char(';');
    } else if (IsModel(machine, "uMPX")) {
        if (record.Value(1) == 0)
            return false;
        // Runs on across the four words: bit 3 of the first and bit 0 of the second name rows 3
        // and 16 but are numbered 0 and 1.
        int count = 0;
        for (int k = 0; k < 4; ++k) {
            const unsigned word = Word(record, 2 + k);
            for (int b = 0; b < 16; ++b)
                if ((word >> b) & 1u)
                    out += QStringLiteral("%1 ").arg(count++) + monitorkit::AlarmRow(machine, 16 * k + b).name +
                           QLatin1Char(';');
        }
    } else {
        return false;
    }
    // Each name was written with a ";" after it, so the last one goes. A set flag with no bits
    // gives an empty text and still returns true.
    if (out.endsWith(QLatin1Char(';')))
        out.chop(1);
    *text = out;
    return true;
}

void CFormviewAlarmHandle::FillRow(HTREEITEM row, const tagDayRecord& record)
{
    m_List->SetItemText(row, TimeText(m_nYear, m_nMonth, m_nDay, record.Value(0)), 0);
    // Rows are reused: a record without alarm text must not show the text of an earlier record.
    QString text;
    if (!AlarmText(m_pMachine, record, &text))
        text.clear();
    m_List->SetItemText(row, text, 1);
}

void CFormviewAlarmHandle::FillRecordRow(HTREEITEM row, const tagDayRecord& record, int) { FillRow(row, record); }

bool CFormviewAlarmHandle::QueryDay() { return QueryWholeDay(kAlarmHandling); }

void CFormviewAlarmHandle::SetMachine(CMachine* machine)
{
    if (machine == m_pMachine)
        return;
    m_pMachine = machine;
    m_List->DeleteAllItems();
    if (!machine)
        return;
    InitDateLists();
    ShowDayRecords(CopyRecent(*machine, kAlarmHandling));
}

void CFormviewAlarmHandle::ReleaseMachine(CMachine* gone, CMachine* next)
{
    // The view keeps its drive while a drive of another model is current, so the drive it holds
    // may go while another is current: it then takes the next drive only when that one keeps
    // alarm-handling records, and none otherwise.
    if (!gone || gone != m_pMachine)
        return;
    // A next equal to gone counts as none; SetMachine would otherwise return early on the same
    // pointer and keep the drive that goes.
    SetMachine(next != gone && HasAlarmHandling(next) ? next : nullptr);
}

void CFormviewAlarmHandle::SetIndicator(bool alarm)
{
    IControlView* panel = shellviews::Control();
    if (!panel)
        return;
    panel->SetLabelText(IControlView::kAlarmLabel,
                        Text(alarm ? "IDS_CFormviewAlarmHandle_str8" : "IDS_CFormviewAlarmHandle_str9"));
    panel->SetAlarmRed(alarm);
}

void CFormviewAlarmHandle::AppendNewest()
{
    IControlView* panel = shellviews::Control();
    CMachine* p = panel ? panel->GetMachine() : nullptr;
    if (!p)
        return;
    const bool vq7400 = IsModel(p, "VQ7400");
    const bool mpx = IsModel(p, "uMPX");
    // A drive of another model passes only when the list holds it; alarm then stays false and the
    // indicator is set to its no-alarm state.
    if (p != m_pMachine && !vq7400 && !mpx)
        return;
    bool alarm = false;
    bool listed = false;
    std::vector<tagDayRecord> records;
    {
        // The alarm word and the records are copied under one lock, and the widgets are touched
        // after it is released. CopyShownDay stands last in the test, so an alarm that has cleared
        // leaves the rows alone.
        std::lock_guard<std::recursive_mutex> guard(p->Lock());
        alarm = (vq7400 && p->unitAlarmWords[0] != 0) || (mpx && p->umpxWords[1] != 0);
        listed = p == m_pMachine && alarm && CopyShownDay(*p, kAlarmHandling, &records);
    }
    if (listed)
        ShowDayRecords(records);
    SetIndicator(alarm);
}
