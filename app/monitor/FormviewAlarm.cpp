/*
 * Shows a drive's last event, its active faults and its fault record in a list addressed by slot
 * numbers instead of list positions. SetMachine lays out the fixed rows for the drive's model and
 * then calls RefreshFault or SetConnectState for the present state. RefreshFault copies the fault
 * words under the drive's lock, fills the name and record rows and, for the models with fault
 * bits, adds or removes detail rows. The rows table links slots to list items and has to change
 * together with the list.
 */
#include "FormviewAlarm.h"

#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MonitorKit.h"
#include "ParamViewKit.h"
#include "TreeListCtrl.h"

#include <QFontMetrics>
#include <QMenu>

#include <algorithm>
#include <mutex>

using monitorkit::Text;

namespace {

CFormviewAlarm* g_formviewAlarm = nullptr;

using monitorkit::kBackground;
// Both the starting width of the caption column and the least it shrinks to in FitCaptionColumn.
constexpr int kCaptionWidth = 180;
using monitorkit::kMpxRunStateFault;
using monitorkit::kRunStateFault;

// "fault", in lower case where the language is English ("DSP fault").
QString FaultWordText()
{
    QString t = Text("IDS_CFormviewAlarm_str2");
    const CKivoraApp* app = GetKivoraApp();
    const CKXLanHandle* lan = app ? app->GetLanHandle() : nullptr;
    const tagLanguage* language = lan ? lan->CurrentLanguage() : nullptr;
    // The word follows a prefix in the captions. Without an application, a language handler or a
    // current language it keeps the case of the text table.
    if (language && language->strCode == QLatin1String("EN"))
        t = t.toLower();
    return t;
}

} // namespace

CFormviewAlarm* GetFormviewAlarm() { return g_formviewAlarm; }

CFormviewAlarm::CFormviewAlarm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Alarm"));
    treeList = new CTreeListCtrl(this, 0, kListId);
    treeList->Create(0x5080100C, rect(), this, kListId);
    treeList->InsertColumn(0, Text("IDS_CDownloadDlg_str3"), LVCFMT_CENTER, kCaptionWidth, 0x8000);
    treeList->InsertColumn(1, Text("IDS_CDownloadDlg_str4"), LVCFMT_LEFT, -1, 0x8000);
    treeList->InsertColumn(2, Text("IDS_CDownloadDlg_str6"), LVCFMT_LEFT, -1, 0x8000);
    treeList->SetExtendedStyle(0xF0000);
    treeList->SetUserDataSize(256);
    treeList->SetColor(TLC_ODDROW, kBackground);
    treeList->SetColor(TLC_EVENROW, kBackground);
    treeList->SetBkColor(kBackground);
    treeList->SetNotifyHandler([this](NMTREEVIEWW& nm) -> LRESULT {
        // Answers 1 only for a right click; other notifications get 0. The point is in viewport
        // coordinates and is mapped to the screen, where the menu opens.
        if (nm.code != NM_RCLICK)
            return 0;
        OnRClickList(treeList->viewport()->mapToGlobal(QPoint(nm.ptDrag.x, nm.ptDrag.y)));
        return 1;
    });
    g_formviewAlarm = this;
    shellviews::SetAlarm(this);
}

CFormviewAlarm::~CFormviewAlarm()
{
    // Only the view that is still registered clears the pointer, so a newer one stays reachable.
    if (g_formviewAlarm == this)
        g_formviewAlarm = nullptr;
    shellviews::Forget(static_cast<IAlarmView*>(this));
}

void CFormviewAlarm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    treeList->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// Slots

CFormviewAlarm::Layout CFormviewAlarm::LayoutOf(const CMachine* machine) const
{
    if (!machine)
        return Layout::Other;
    // The names must match exactly, case included; other models, and no drive at all, use the
    // common layout.
    const QString model = machine->GetModelName();
    if (model == QLatin1String("VQ7400"))
        return Layout::VQ7400;
    if (model == QLatin1String("uMPX"))
        return Layout::UMPX;
    return Layout::Other;
}

// One event row plus the name rows: 1 + 3 for VQ7400, 1 + 4 for uMPX and 1 + 1 for the rest. It
// has to agree with the rows SetMachine adds.
int CFormviewAlarm::Base() const
{
    switch (LayoutOf(pMachine)) {
    case Layout::VQ7400: return 4;
    case Layout::UMPX: return 5;
    default: return 2;
    }
}

HTREEITEM CFormviewAlarm::SlotItem(int slot) const
{
    // A slot inside the table can still be empty, so callers have to test the result for null as
    // well.
    return slot >= 0 && slot < static_cast<int>(rows.size()) ? rows[slot] : HTREEITEM{};
}

HTREEITEM CFormviewAlarm::AddRow(int slot, const QString& caption)
{
    // Slots skipped by the growth are filled with null. The new item goes to the end of the list
    // whatever its slot, so rows must be added in slot order to appear in that order, and a slot
    // that already has a row must not be added again.
    if (slot >= static_cast<int>(rows.size()))
        rows.resize(slot + 1, HTREEITEM{});
    rows[slot] = treeList->InsertItem(caption, TVI_ROOT, TVI_LAST);
    return rows[slot];
}

void CFormviewAlarm::SetValue(int slot, const QString& text)
{
    // A slot without a row is passed over, including the -1 that RecordSlot returns for a hidden
    // parameter.
    if (HTREEITEM item = SlotItem(slot))
        treeList->SetItemText(item, text, 1);
}

void CFormviewAlarm::SetCaption(int slot, const QString& caption)
{
    if (HTREEITEM item = SlotItem(slot))
        treeList->SetItemText(item, caption, 0);
}

void CFormviewAlarm::DeleteSlotsFrom(int first)
{
    for (int slot = std::max(first, 0); slot < static_cast<int>(rows.size()); ++slot)
        if (rows[slot])
            treeList->DeleteItem(rows[slot]);
    // Drops the handles of the deleted items, so that SlotItem answers null for them and
    // RefreshFault makes new rows.
    if (first >= 0 && first < static_cast<int>(rows.size()))
        rows.resize(first);
}

void CFormviewAlarm::FitCaptionColumn()
{
    const QFontMetrics fm(treeList->font());
    int need = kCaptionWidth;
    for (int row = 0; row < treeList->GetRowCount(); ++row) {
        const QString caption = treeList->GetItemText(treeList->GetItemOfRow(row), 0);
        // the caption's indent at the root and the cell's margins
        need = std::max(need, fm.horizontalAdvance(caption) + treeList->GetIndent() + 8);
    }
    // Can be negative, which gives width back: if the need grows from 180 to 230, a value column
    // of 300 becomes 250, and when it falls to 180 again the column returns to 300.
    const int change = need - treeList->GetColumnWidth(0);
    if (change == 0)
        return;
    treeList->SetColumnWidth(0, need);
    treeList->SetColumnWidth(1, std::max(0, treeList->GetColumnWidth(1) - change));
}

int CFormviewAlarm::RecordSlot(int i) const
{
    // The VQ2300 rectifier keeps two fault-record parameters that are not shown: the one after
    // them moves up into their place.
    if (pMachine && pMachine->GetModelName() == QLatin1String("VQ2300RECTIFIER")) {
        // With base 2, parameter 4 is in slot 6, 5 and 6 have none, and 7 takes slot 7. Parameter
        // 8 is back to the plain rule with slot 10, so slots 8 and 9 have no record row.
        if (i == 5 || i == 6)
            return -1;
        if (i == 7)
            return Base() + 5;
    }
    return Base() + i;
}

// ---------------------------------------------------------------------------------------------
// The drive

void CFormviewAlarm::SetMachine(CMachine* machine)
{
    // Setting the same drive again changes nothing; the rows and the remembered words stay.
    if (machine == pMachine)
        return;
    // Set before any row is added, because Base and RecordSlot read the model from it.
    pMachine = machine;
    treeList->DeleteAllItems();
    rows.clear();
    // Another drive's words say nothing about this one: its detail rows follow its own words.
    lastFaultWords = {-1, -1, -1};
    lastMpxFaultWords = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    if (!machine)
        return;
    AddRow(0, Text("IDS_CFormviewAlarm_str1"));
    // A drive without a fault address gets only the event row. RefreshFault does nothing for it,
    // and writes to the other slots are ignored.
    if (machine->GetFaultAddress() < 0)
        return;

    const Layout layout = LayoutOf(machine);
    const QString t = FaultWordText();
    switch (layout) {
    case Layout::VQ7400:
        AddRow(1, QStringLiteral("DSP ") + t);
        AddRow(2, QStringLiteral("ARM ") + t);
        AddRow(3, Text("IDS_CFormviewAlarm_str7"));
        break;
    case Layout::UMPX:
        // Each of the four words covers 16 rows of the alarm table, so the code in rows 0, 16, 32
        // and 48 names the unit of each word.
        for (int k = 0; k < 4; ++k)
            AddRow(1 + k, monitorkit::AlarmRow(machine, 16 * k).code + QLatin1Char(' ') + t);
        break;
    case Layout::Other: AddRow(1, Text("IDS_CFormviewAlarm_str2")); break;
    }

    const int addr = machine->GetFaultRecordAddress();
    const int count = machine->GetFaultCount();
    const CFunCodeData* data = machine->GetFunCodeData();
    for (int i = 0; i < count; ++i) {
        const int slot = RecordSlot(i);
        if (slot < 0)
            continue;
        // AddressToIndex packs the group into the high half and the index into the low half:
        // 0x00020005 is group 2, index 5. A negative result means no parameter.
        const int gi = addr >= 0 ? machine->AddressToIndex(addr + i) : -1;
        const tagFunCodeParam* p = gi >= 0 && data ? data->GetParam(gi >> 16, gi & 0xFFFF) : nullptr;
        // An unknown parameter still gets a row, with an empty caption, so that its slot keeps
        // matching the record.
        AddRow(slot, p ? p->name : QString());
        if (p)
            treeList->SetItemText(rows[slot], p->unit, 2);
    }
    // Reason and solution of the single fault code follow the record: with 6 parameters they are
    // slots 8 and 9. The other layouts get their detail rows in RefreshFault, one pair per fault
    // bit.
    if (layout == Layout::Other) {
        AddRow(Base() + count, Text("IDS_CFormviewAlarm_str3"));
        AddRow(Base() + count + 1, Text("IDS_CFormviewAlarm_str4"));
    }
    // Needed here because RefreshFault returns before its own fitting in the common layout.
    FitCaptionColumn();
    // The drive's present state at once: a drive already in fault shows its fault, not empty rows
    // until its next fault message.
    const int state = machine->GetConnState();
    if (state == MACHINE_STATE_CONNECTED)
        RefreshFault();
    else
        SetConnectState(state);
}

void CFormviewAlarm::ReleaseMachine(CMachine* gone, CMachine* next)
{
    // The drive shown is given up before it goes away; passing the same drive as next leaves the
    // view empty.
    if (gone && gone == pMachine)
        SetMachine(next != gone ? next : nullptr);
}

bool CFormviewAlarm::FaultWordsChanged(const std::array<int, 3>& words)
{
    // Comparing also updates the memory, so a second call with the same words answers false. Call
    // it once per refresh.
    if (words == lastFaultWords)
        return false;
    lastFaultWords = words;
    return true;
}

bool CFormviewAlarm::MpxFaultWordsChanged(const std::array<std::uint16_t, 4>& words)
{
    if (words == lastMpxFaultWords)
        return false;
    lastMpxFaultWords = words;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Values

void CFormviewAlarm::ClearRecordValues(const QString& text)
{
    if (!pMachine)
        return;
    for (int i = 0; i < pMachine->GetFaultCount(); ++i)
        SetValue(RecordSlot(i), text);
}

void CFormviewAlarm::FillRecordValues()
{
    // Expects a drive to be set; RefreshFault tests for that before calling.
    CMachine* m = pMachine;
    const int addr = m->GetFaultRecordAddress();
    const int count = m->GetFaultCount();
    const CFunCodeData* data = m->GetFunCodeData();
    std::lock_guard<std::recursive_mutex> guard(m->Lock());
    const bool locked = m->IsPasswordLocked();
    const int gi = addr >= 0 ? m->AddressToIndex(addr) : -1;
    for (int i = 0; i < count; ++i) {
        const int slot = RecordSlot(i);
        if (slot < 0)
            continue;
        // While the password lock is on, the record rows keep their place but show question marks
        // instead of values.
        if (locked) {
            SetValue(slot, QStringLiteral("????"));
            continue;
        }
        // A record that starts at no parameter, or runs past its group, has no value to show.
        const int group = gi >> 16;
        // Only the start address is looked up; the rest of the record is taken as following
        // indexes of the same group. A start at index 5 puts parameter 3 at index 8.
        const int index = (gi & 0xFFFF) + i;
        const CFunCodeGroup* g = gi >= 0 && data ? data->GetGroup(group) : nullptr;
        if (!g || index >= g->count || index >= CMachine::kIndexes) {
            SetValue(slot, QString());
            continue;
        }
        const tagFunCodeParam* p = data->GetParam(group, index);
        // Parameters with show level 0 get the text of the option their raw value selects, the
        // others their formatted value.
        if (p && p->showLevel == 0)
            SetValue(slot, m->OptionTextByAddress(addr + i, m->GetValue(group, index)));
        else
            SetValue(slot, m->ValueText(group, index));
    }
}

void CFormviewAlarm::RefreshFault()
{
    CMachine* m = pMachine;
    if (!m || m->GetFaultAddress() < 0)
        return;
    const Layout layout = LayoutOf(m);
    int runState = 0;
    std::array<int, 3> words{};
    std::array<std::uint16_t, 4> mpx{};
    QString event;
    {
        // Run state, words and event are copied in one locked step, so that they belong together;
        // the list is filled from the copies.
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        runState = m->GetStatusValue(0);
        words = {m->GetFaultWord(), m->GetFaultWord2(), m->GetFaultWord3()};
        std::copy(std::begin(m->umpxFaultWords), std::end(m->umpxFaultWords), mpx.begin());
        event = m->GetEventText();
    }
    SetValue(0, event);

    if (layout == Layout::Other) {
        SetValue(1, m->FaultName(words[0]));
        FillRecordValues();
        const int base = Base();
        const int count = m->GetFaultCount();
        // The code counts only while the run state is fault. Otherwise it becomes 0, and the
        // record values just filled in are emptied again together with reason and solution.
        const int code = runState == kRunStateFault ? words[0] : 0;
        if (code > 0) {
            const tagAlarmItem* item = m->FindAlarmItem(code);
            // A code without an entry in the alarm table leaves both texts empty.
            SetValue(base + count, item ? item->faultReason : QString());
            SetValue(base + count + 1, item ? item->solution : QString());
        } else {
            ClearRecordValues(QString());
            SetValue(base + count, QString());
            SetValue(base + count + 1, QString());
        }
        return;
    }

    std::vector<monitorkit::FaultBit> bits;
    std::vector<QString> prefixes;
    bool changed = false;
    bool anyShown = false;
    if (layout == Layout::VQ7400) {
        // Compares the words as the drive holds them, before the run state blanks them for
        // display.
        changed = FaultWordsChanged(words);
        const std::array<int, 3> shown = runState == kRunStateFault ? words : std::array<int, 3>{};
        // Words that count as unread say nothing about faults, so the name and detail rows keep
        // what they show and only the record values are emptied.
        if (monitorkit::IsUnreadFaultWords(shown)) {
            ClearRecordValues(QString());
            return;
        }
        anyShown = std::any_of(shown.begin(), shown.end(), [](int w) { return w != 0; });
        bits = monitorkit::Vq7400FaultBits({static_cast<std::uint32_t>(shown[0]), static_cast<std::uint32_t>(shown[1]),
                                            static_cast<std::uint32_t>(shown[2])},
                                           monitorkit::FaultMap::CurrentFaults);
        // Indexed by the word a fault bit comes from; its size also sets the number of name rows
        // filled below, 3 here and 4 for uMPX.
        prefixes = {QStringLiteral("DSP "), QStringLiteral("ARM "), QString()};
    } else {
        changed = MpxFaultWordsChanged(mpx);
        const std::array<std::uint16_t, 4> shown = runState == kMpxRunStateFault ? mpx : std::array<std::uint16_t, 4>{};
        anyShown = std::any_of(shown.begin(), shown.end(), [](std::uint16_t w) { return w != 0; });
        bits = monitorkit::MpxFaultBits(shown);
        for (int k = 0; k < 4; ++k)
            prefixes.push_back(monitorkit::AlarmRow(m, 16 * k).code);
    }

    const int first = Base() + m->GetFaultCount();
    // With unchanged words the detail rows are kept and written over, which avoids rebuilding them
    // on each refresh.
    if (changed)
        DeleteSlotsFrom(first);
    std::vector<QString> names(prefixes.size());
    const QString reason = Text("IDS_CFormviewAlarm_str3");
    const QString solution = Text("IDS_CFormviewAlarm_str4");
    // Each bit takes two slots. On uMPX with 6 record parameters the first bit gets 11 and 12, the
    // second 13 and 14.
    int next = first;
    for (const monitorkit::FaultBit& fb : bits) {
        const monitorkit::AlarmTexts a = monitorkit::AlarmRow(m, fb.row);
        // Faults of the same word are collected in one comma-separated text for its name row.
        QString& name = names[fb.word];
        if (!name.isEmpty())
            name += QLatin1Char(',');
        name += a.name;
        // A slot without its row gets one, whether or not the words changed.
        for (int s : {next, next + 1})
            if (!SlotItem(s))
                AddRow(s, QString());
        SetCaption(next, prefixes[fb.word] + a.name + reason);
        SetValue(next, a.reason);
        SetCaption(next + 1, prefixes[fb.word] + a.name + solution);
        SetValue(next + 1, a.solution);
        next += 2;
    }
    // Kept apart from the names, because a set bit may have an empty name and must not be shown as
    // no fault. Four entries are enough for both layouts.
    bool anyBit[4] = {};
    for (const monitorkit::FaultBit& fb : bits)
        anyBit[fb.word] = true;
    const QString none = Text("IDS_CMachine_str22");
    for (int k = 0; k < static_cast<int>(names.size()); ++k)
        SetValue(1 + k, anyBit[k] ? names[k] : none);

    FitCaptionColumn();
    FillRecordValues();
    // Has to come after FillRecordValues, which would otherwise put the values back while no fault
    // is shown.
    if (!anyShown)
        ClearRecordValues(QString());
}

void CFormviewAlarm::SetConnectState(int state)
{
    CMachine* m = pMachine;
    if (!m)
        return;
    // Row 1 names the drive's fault: a linked drive shows its present fault state there (a
    // connection text would read as the name of a fault); without a link the fault is not known,
    // and the row says why.
    if (state == MACHINE_STATE_CONNECTED && m->GetFaultAddress() >= 0) {
        RefreshFault();
        return;
    }
    // Reached with a link only when the drive has no fault address. Such a drive has no row 1
    // either, so the text for it is dropped by SetValue.
    const QString text = state == MACHINE_STATE_CONNECTED ? Text("IDS_CFormviewAlarm_str5")
                         : state == MACHINE_STATE_WAITING ? Text("IDS_CFormviewAlarm_str6")
                                                          : GetUnknownValueText();
    SetValue(0, m->GetEventText());
    SetValue(1, text);
    // The values of the fault record mean nothing without a link: the rows of the record, for
    // every model.
    if (state != MACHINE_STATE_CONNECTED)
        ClearRecordValues(GetUnknownValueText());
}

// ---------------------------------------------------------------------------------------------
// Help

void CFormviewAlarm::OnHelp()
{
    if (!pMachine)
        return;
    paramkit::HtmlHelpW(this, paramkit::GetHelpFilePath(pMachine->GetModelName()), paramkit::kHelpContext, kHelpTopic);
}

void CFormviewAlarm::OnRClickList(const QPoint& global)
{
    // Built on the stack for one use, so the menu and its action are gone when the function ends.
    QMenu menu(window());
    QAction* help = menu.addAction(Text("IDS_CHM"));
    help->setData(kHelpCommand);
    help->setEnabled(IsHelpEnabled());
    // exec waits for the user and returns null if the menu is closed without a choice, which does
    // not match the help action.
    if (menu.exec(global) == help)
        OnHelp();
}
