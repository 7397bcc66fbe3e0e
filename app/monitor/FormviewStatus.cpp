/*
 * Keeps a tree list in step with listAlarmInfo, where block i holds the row handles and fault
 * texts of drive i of the drive list. Rebuild creates the blocks and their rows; the later calls
 * find their block through PositionOf and do nothing for a drive without one. UpdateFault reads
 * the fault words and lists the rows anew, then lets SetConnState write the state column. For
 * VQ7400 and uMPX drives the fault texts are also stored in the block, so that SetConnState can
 * blank the cells while a drive is away and write them back afterwards.
 */
#include "FormviewStatus.h"

#include "FormviewUnit.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MonitorKit.h"
#include "ParamViewKit.h"
#include "TreeListCtrl.h"

#include <algorithm>
#include <mutex>

using monitorkit::Text;

namespace {

CFormviewStatus* g_formviewStatus = nullptr;

using monitorkit::kBackground;
constexpr int kPanelDialog = 326;

// The words a drive's fault rows come from, read together under its lock.
struct FaultWords {
    int runState = 0;
    std::array<int, 3> vq{};
    std::array<std::uint16_t, 4> mpx{};
};

// Returns copies taken under one lock, so that the run state and the words belong to the same
// moment and the caller can work on the rows without holding the drive.
FaultWords ReadFaultWords(CMachine* m)
{
    FaultWords w;
    std::lock_guard<std::recursive_mutex> guard(m->Lock());
    w.runState = m->GetStatusValue(0);
    w.vq = {m->GetFaultWord(), m->GetFaultWord2(), m->GetFaultWord3()};
    // Copies the whole source array, which therefore must not have more than the four elements of
    // w.mpx.
    std::copy(std::begin(m->umpxFaultWords), std::end(m->umpxFaultWords), w.mpx.begin());
    return w;
}

} // namespace

CFormviewStatus* GetFormviewStatus() { return g_formviewStatus; }

CFormviewStatus::CFormviewStatus(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusTree"));
    treeList = new CTreeListCtrl(this, 0, kListId);
    treeList->Create(0x5080100C, rect(), this, kListId);
    treeList->InsertColumn(0, Text("IDS_CDownloadDlg_str3"), LVCFMT_CENTER, 140, 0x8000);
    treeList->InsertColumn(1, Text("IDS_CFormviewStatus_str1"), LVCFMT_CENTER, 140, 0x8000);
    treeList->InsertColumn(2, Text("IDS_CFormviewAlarm_str2"), LVCFMT_CENTER, 200, 0x8000);
    treeList->InsertColumn(3, Text("IDS_CFormviewAlarm_str3"), LVCFMT_LEFT, -1, 0x8000);
    treeList->InsertColumn(4, Text("IDS_CFormviewAlarm_str4"), LVCFMT_LEFT, -1, 0x8000);
    treeList->SetExtendedStyle(0xF0000);
    treeList->SetUserDataSize(256);
    treeList->SetColor(TLC_ODDROW, kBackground);
    treeList->SetColor(TLC_EVENROW, kBackground);
    treeList->SetBkColor(kBackground);
    g_formviewStatus = this;
    shellviews::SetStatusTree(this);
}

CFormviewStatus::~CFormviewStatus()
{
    // Clears the pointer only while it still names this view, so that a view created later stays
    // reachable.
    if (g_formviewStatus == this)
        g_formviewStatus = nullptr;
    shellviews::Forget(static_cast<IStatusTreeView*>(this));
}

void CFormviewStatus::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    treeList->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// Helpers

CFormviewStatus::Kind CFormviewStatus::KindOf(const CMachine* machine)
{
    const QString model = machine->GetModelName();
    if (model == QLatin1String("VQ7400"))
        return Kind::VQ7400;
    if (model == QLatin1String("uMPX"))
        return Kind::UMPX;
    return Kind::Other;
}

// Run state 3 is the fault state of a uMPX and 4 that of the other models, so the kind must belong
// to the same drive.
bool CFormviewStatus::InFault(const CMachine* machine, Kind kind)
{
    return machine->GetStatusValue(0) == (kind == Kind::UMPX ? 3 : 4);
}

int CFormviewStatus::PositionOf(const CMachine* machine) const
{
    if (!pMachineManager || !machine)
        return -1;
    // The drive list and the blocks can differ in length between two rebuilds. With three drives
    // and two blocks only the first two places are searched, and the third drive gives -1 instead
    // of an index past the blocks.
    const int n = std::min(pMachineManager->GetMachineCount(), static_cast<int>(listAlarmInfo.size()));
    for (int i = 0; i < n; ++i)
        if (pMachineManager->GetMachine(i) == machine)
            return i;
    return -1;
}

const tagHtreeAlarmInfo* CFormviewStatus::Block(int position) const
{
    return position >= 0 && position < static_cast<int>(listAlarmInfo.size()) ? &listAlarmInfo[position] : nullptr;
}

// Empty slots are skipped, so an index into the result equals the slot number only while the slots
// are filled from 0 without a gap.
std::vector<HTREEITEM> CFormviewStatus::Rows(int position) const
{
    std::vector<HTREEITEM> out;
    if (const tagHtreeAlarmInfo* b = Block(position))
        for (HTREEITEM item : b->hItem)
            if (item)
                out.push_back(item);
    return out;
}

HTREEITEM CFormviewStatus::AppendRow(const CMachine* machine)
{
    const HTREEITEM item = treeList->InsertItem(QString(), TVI_ROOT, TVI_LAST);
    treeList->SetItemText(item, paramkit::DriveName(machine), 0);
    return item;
}

// A null handle is ignored, so a slot without a row can be written to without a test.
void CFormviewStatus::SetText(HTREEITEM item, int column, const QString& text)
{
    if (item)
        treeList->SetItem(item, column, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Listing

void CFormviewStatus::ListFaultRows(CMachine* machine, tagHtreeAlarmInfo& block, Kind kind)
{
    const FaultWords w = ReadFaultWords(machine);
    std::vector<monitorkit::FaultBit> bits;
    if (kind == Kind::VQ7400) {
        // Words not yet read from the drive leave bits empty, and the drive then gets its single
        // row without fault texts.
        if (!monitorkit::IsUnreadFaultWords(w.vq))
            bits =
                monitorkit::Vq7400FaultBits({static_cast<std::uint32_t>(w.vq[0]), static_cast<std::uint32_t>(w.vq[1]),
                                             static_cast<std::uint32_t>(w.vq[2])},
                                            monitorkit::FaultMap::StatusTree);
    } else {
        bits = monitorkit::MpxFaultBits(w.mpx);
        // UpdateFault compares with these words and leaves the rows alone when a uMPX reports the
        // same ones again.
        block.wLastMpxFaultWords = w.mpx;
    }
    // A drive without fault bits still needs a row in slot 0: it shows the name, and SetConnState
    // and UpdateStatus write the state there.
    if (bits.empty()) {
        block.hItem[0] = AppendRow(machine);
        return;
    }
    // Slots follow the order of the bits found, not the alarm rows: faults at rows 3 and 20 go
    // into slots 0 and 1.
    int k = 0;
    for (const monitorkit::FaultBit& fb : bits) {
        // Four 16-bit words fill at most 64 slots, but three 32-bit words have room for 96 bits; a
        // fault beyond slot 63 is dropped rather than written past the arrays.
        if (k >= tagHtreeAlarmInfo::kSlots)
            break;
        const monitorkit::AlarmTexts a = monitorkit::AlarmRow(machine, fb.row);
        const HTREEITEM item = AppendRow(machine);
        block.hItem[k] = item;
        // Stored as well as shown, because SetConnState blanks the cells of an offline drive and
        // takes the texts from here when the drive is back in fault.
        block.strFaultName[k] = a.name;
        block.strFaultReason[k] = a.reason;
        block.strSolution[k] = a.solution;
        SetText(item, 2, a.name);
        SetText(item, 3, a.reason);
        SetText(item, 4, a.solution);
        ++k;
    }
}

void CFormviewStatus::ListRows(CMachine* machine, tagHtreeAlarmInfo& block)
{
    const Kind kind = KindOf(machine);
    if (kind == Kind::Other) {
        block.hItem[0] = AppendRow(machine);
        return;
    }
    ListFaultRows(machine, block, kind);
}

void CFormviewStatus::Rebuild(CMachineManager* list)
{
    pMachineManager = list;
    listAlarmInfo.clear();
    treeList->DeleteAllItems();
    if (!list)
        return;
    const int n = list->GetMachineCount();
    listAlarmInfo.reserve(n);
    for (int i = 0; i < n; ++i) {
        CMachine* machine = list->GetMachine(i);
        // A null entry of the drive list gets an empty block too; without it the blocks of all
        // later drives would move up by one place.
        listAlarmInfo.emplace_back();
        if (machine)
            ListRows(machine, listAlarmInfo.back());
    }
    // The listing above writes no state text, so this pass fills column 1. It can also reset the
    // control panel and the unit table, through OfflineReset, for a drive that is offline or
    // waiting.
    for (int i = 0; i < n; ++i)
        if (CMachine* machine = list->GetMachine(i))
            SetConnState(machine, machine->GetConnState());
}

void CFormviewStatus::AddMachine(CMachine* machine)
{
    if (!machine)
        return;
    // The block goes to the end, so the drive must be the last of the drive list; otherwise
    // PositionOf would pair it with the block of another drive. The state column stays empty until
    // a state call comes for the drive.
    listAlarmInfo.emplace_back();
    listAlarmInfo.back().hItem[0] = AppendRow(machine);
}

void CFormviewStatus::ReleaseMachine(CMachine* gone, CMachine*)
{
    // The block keeps its place until the next Rebuild, so that the others stay beside their
    // drives; only its rows go.
    const int position = PositionOf(gone);
    if (position < 0)
        return;
    tagHtreeAlarmInfo& block = listAlarmInfo[position];
    for (HTREEITEM& item : block.hItem)
        if (item) {
            treeList->DeleteItem(item);
            // Later state calls skip empty slots; a handle left here would make them write to a
            // deleted row.
            item = HTREEITEM{};
        }
}

// ---------------------------------------------------------------------------------------------
// States

void CFormviewStatus::SetConnState(CMachine* machine, int state)
{
    const int position = PositionOf(machine);
    if (position < 0)
        return;
    tagHtreeAlarmInfo& block = listAlarmInfo[position];
    const Kind kind = KindOf(machine);
    const bool unit = kind != Kind::Other;

    if (state == MACHINE_STATE_DISCONNECTED || state == MACHINE_STATE_WAITING) {
        const bool offline = state == MACHINE_STATE_DISCONNECTED;
        const QString text = Text(offline ? "IDS_CFormviewStatus_str2" : "IDS_CFormviewAlarm_str6");
        // Models other than VQ7400 and uMPX use slot 0 alone.
        for (int k = 0; k < (unit ? tagHtreeAlarmInfo::kSlots : 1); ++k) {
            const HTREEITEM item = block.hItem[k];
            if (!item)
                continue;
            SetText(item, 1, text);
            SetText(item, 2, QString());
            // A waiting drive loses only the fault name here; reason and solution are blanked when
            // it is disconnected.
            if (offline) {
                SetText(item, 3, QString());
                SetText(item, 4, QString());
            }
            treeList->SetItemBkColor(item, 1, kRed);
        }
        // Runs for a waiting drive as well as for a disconnected one.
        if (unit)
            OfflineReset(machine, kind);
        return;
    }

    const QString runText = machine->RunStateText();
    if (kind == Kind::Other) {
        const HTREEITEM item = block.hItem[0];
        if (!item)
            return;
        SetText(item, 1, runText);
        int code = 0;
        bool inFault = false;
        {
            // The run state and the fault code are read under one lock so that they match; the
            // cells are written after it is released.
            std::lock_guard<std::recursive_mutex> guard(machine->Lock());
            inFault = InFault(machine, kind);
            code = machine->GetFaultWord();
        }
        if (!inFault) {
            SetText(item, 2, QString());
            SetText(item, 3, QString());
            SetText(item, 4, QString());
        } else if (code > 0) {
            const tagAlarmTable* table =
                machine->GetFunCodeData() ? machine->GetFunCodeData()->alarmTable.get() : nullptr;
            // Codes count from 1 and alarm rows from 0: with a count of 40, code 40 reads row 39
            // and code 41 takes the branch below. A drive without a table goes there too.
            if (table && code <= table->count) {
                const monitorkit::AlarmTexts a = monitorkit::AlarmRow(machine, code - 1);
                SetText(item, 2, a.name);
                SetText(item, 3, a.reason);
                SetText(item, 4, a.solution);
            } else {
                // A code beyond the table: the drive's placeholder name, and nothing to explain it.
                SetText(item, 2, machine->FaultName(code));
                SetText(item, 3, QString());
                SetText(item, 4, QString());
            }
        }
        treeList->SetItemBkColor(item, 1, kWhite);
        return;
    }

    if (InFault(machine, kind)) {
        // The texts come from the block, not from the drive, so they are those of the last
        // listing.
        for (int k = 0; k < tagHtreeAlarmInfo::kSlots; ++k) {
            const HTREEITEM item = block.hItem[k];
            if (!item)
                continue;
            SetText(item, 1, runText);
            SetText(item, 2, block.strFaultName[k]);
            SetText(item, 3, block.strFaultReason[k]);
            SetText(item, 4, block.strSolution[k]);
            treeList->SetItemBkColor(item, 1, kRed);
        }
    } else if (const HTREEITEM item = block.hItem[0]) {
        SetText(item, 1, runText);
        SetText(item, 2, QString());
        SetText(item, 3, QString());
        SetText(item, 4, QString());
    }
}

void CFormviewStatus::OfflineReset(CMachine* machine, Kind kind)
{
    // The unit table and the panel each show a drive of their own choice, so each is tested
    // separately before it is changed.
    if (kind == Kind::VQ7400)
        if (CFormviewUnit* unit = GetFormviewUnit(); unit && unit->GetMachine() == machine)
            unit->DeleteAllRows();
    IControlView* panel = shellviews::Control();
    // The panel's texts belong to the drive it shows and must stay when some other drive goes
    // away.
    if (!panel || panel->GetMachine() != machine)
        return;
    panel->SetLabelText(IControlView::kRunStateLabel, Text("IDS_CMainFrame_str32"));
    panel->SetLabelText(IControlView::kUnitStateLabel,
                        Text(kind == Kind::VQ7400 ? "IDS_CFormviewUnit_str9" : "IDS_CViewControl_str22"));
    panel->SetLabelText(IControlView::kAlarmLabel, monitorkit::DialogText(kPanelDialog, IControlView::kAlarmLabel));
    // An offline drive reports no alarm: the alarm text loses its red for both models.
    panel->SetAlarmRed(false);
    // SetConnState calls this for the two unit models only, so this branch is the uMPX.
    if (kind != Kind::VQ7400)
        panel->SetLabelText(IControlView::kBreakerLabel,
                            monitorkit::DialogText(kPanelDialog, IControlView::kBreakerLabel));
}

void CFormviewStatus::UpdateStatus(CMachine* machine, int)
{
    const int position = PositionOf(machine);
    if (position < 0)
        return;
    tagHtreeAlarmInfo& block = listAlarmInfo[position];
    const Kind kind = KindOf(machine);
    const QString runText = machine->RunStateText();
    const bool inFault = InFault(machine, kind);
    const QString none = Text("IDS_CMachine_str22");
    for (int k = 0; k < (kind == Kind::Other ? 1 : tagHtreeAlarmInfo::kSlots); ++k) {
        const HTREEITEM item = block.hItem[k];
        if (!item)
            continue;
        SetText(item, 1, runText);
        treeList->SetItemBkColor(item, 1, kWhite);
        // A drive in fault keeps its fault texts here; UpdateFault is the call that reads the
        // faults anew.
        if (!inFault) {
            SetText(item, 2, none);
            SetText(item, 3, QString());
            SetText(item, 4, QString());
        }
    }
}

void CFormviewStatus::UpdateFault(CMachine* machine)
{
    const int position = PositionOf(machine);
    if (position < 0)
        return;
    const Kind kind = KindOf(machine);
    if (!InFault(machine, kind))
        return;
    tagHtreeAlarmInfo& block = listAlarmInfo[position];
    const FaultWords w = ReadFaultWords(machine);

    if (kind == Kind::Other) {
        const HTREEITEM item = block.hItem[0];
        // For these models the first fault word is a single code, not a set of bits. A negative
        // code changes nothing, and code 0 skips the table lookup and blanks reason and solution.
        const int code = w.vq[0];
        if (!item || code < 0)
            return;
        SetText(item, 2, machine->FaultName(code));
        const tagAlarmItem* a = code != 0 ? machine->FindAlarmItem(code) : nullptr;
        SetText(item, 3, a ? a->faultReason : QString());
        SetText(item, 4, a ? a->solution : QString());
        return;
    }

    // Each drive keeps the words it was last listed for: a second uMPX with the same words still
    // gets its rows.
    if (kind == Kind::UMPX && w.mpx == block.wLastMpxFaultWords)
        return;
    // Slot 0 is spared at first, because a drive that turns out to have no fault bits keeps that
    // row.
    for (int k = 1; k < tagHtreeAlarmInfo::kSlots; ++k)
        if (block.hItem[k]) {
            treeList->DeleteItem(block.hItem[k]);
            block.hItem[k] = HTREEITEM{};
        }
    // Unread words of a VQ7400 count as no fault, just as ListFaultRows treats them.
    const bool none = kind == Kind::VQ7400
                          ? monitorkit::IsUnreadFaultWords(w.vq) ||
                                std::all_of(w.vq.begin(), w.vq.end(), [](int v) { return v == 0; })
                          : std::all_of(w.mpx.begin(), w.mpx.end(), [](std::uint16_t v) { return v == 0; });
    if (none) {
        // The single row stays, and no fault of an earlier listing is written back to it.
        if (kind == Kind::UMPX)
            block.wLastMpxFaultWords = w.mpx;
        // Slot 0 can be empty here, for instance after ReleaseMachine has removed the rows.
        if (!block.hItem[0])
            block.hItem[0] = AppendRow(machine);
        for (int k = 0; k < tagHtreeAlarmInfo::kSlots; ++k) {
            block.strFaultName[k].clear();
            block.strFaultReason[k].clear();
            block.strSolution[k].clear();
        }
        const HTREEITEM item = block.hItem[0];
        treeList->SetItemText(item, paramkit::DriveName(machine), 0);
        SetText(item, 2, QString());
        SetText(item, 3, QString());
        SetText(item, 4, QString());
    } else {
        // ListFaultRows appends new rows from slot 0 on and overwrites the handles, so the old
        // first row must be deleted before or it would stay in the tree with no handle.
        if (block.hItem[0]) {
            treeList->DeleteItem(block.hItem[0]);
            block.hItem[0] = HTREEITEM{};
        }
        // The new listing fills only as many slots as there are faults: after five faults and then
        // two, slots 2 to 4 would still hold the old texts.
        for (int k = 0; k < tagHtreeAlarmInfo::kSlots; ++k) {
            block.strFaultName[k].clear();
            block.strFaultReason[k].clear();
            block.strSolution[k].clear();
        }
        ListFaultRows(machine, block, kind);
    }
    // Comes last because rows just appended have no state text or colour yet.
    SetConnState(machine, machine->GetConnState());
}
