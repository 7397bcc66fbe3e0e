/*
 * Keeps the oscilloscope's channels, its slot array and the drives' signal tables consistent while
 * drives connect, change, move and disappear. Seating gives a drive its model's shared table, and
 * the first request to write replaces that with a copy of the drive's own. Assigning a channel
 * finds a row in the active table, copies its fields into the channel and derives the conversion
 * data. Channels also keep a raw pointer to their row, so replacing or discarding a drive's own
 * table has to repair those pointers. Drive numbers in channels and slot codes count from 1, while
 * positions in the machine list count from 0.
 */
#include "OsciChannelRules.h"

#include "FunCodeData.h"
#include "Machine.h"
#include "MachineManager.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A drive's seated table: the model's rows it came from and the table in use, shared with the
// model until the drive's own copy is made.
struct SeatedTable {
    // Only compared, never dereferenced: it tells whether the model still offers the same table,
    // even after `table` has become the drive's own copy.
    const tagSignalTable* source = nullptr;
    std::shared_ptr<tagSignalTable> table;
    bool own = false;
};

// By drive serial number; user interface thread only.
std::map<std::uint64_t, SeatedTable>& SeatedTables()
{
    // Never deleted, so the map stays usable for code that runs during static destruction at exit.
    static auto* tables = new std::map<std::uint64_t, SeatedTable>;
    return *tables;
}

bool RowOf(const tagSignalTable* table, const tagSignalItem* row)
{
    if (!table || !row)
        return false;
    // std::less orders pointers into unrelated arrays, where the built-in operator gives no
    // specified result. The range spans the whole capacity, so a row beyond the table's count
    // still belongs to it.
    const std::less<const tagSignalItem*> less;
    return !less(row, table->items) && less(row, table->items + tagSignalTable::kCapacity);
}

// Channels whose row lies in a table that goes away keep no pointer into it.
void ForgetRows(const tagSignalTable* table)
{
    COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        if (RowOf(table, set->aChannel[i].pSignal))
            set->aChannel[i].pSignal = nullptr;
}

void SetActiveTable(CMachine* machine, tagSignalTable* table)
{
    // GetSeatedSignalTable and AssignChannelFromSignal read the pointer under this same lock.
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    machine->pSignalTable = table;
}

// Discards the entries whose serial number no longer belongs to a live machine. The iterator moves
// on by itself only for kept entries, because erase already returns the next one.
void PruneSeatedTables()
{
    auto& tables = SeatedTables();
    for (auto it = tables.begin(); it != tables.end();) {
        if (FindLiveMachine(it->first)) {
            ++it;
            continue;
        }
        // Must come before the erase, which frees an own copy. A shared table may live on in the
        // model, so pointers into it are left alone.
        if (it->second.own)
            ForgetRows(it->second.table.get());
        it = tables.erase(it);
    }
}

// Zero-based place in the machine list, or -1 when the machine is not in it; a channel of that
// drive stores this value plus 1.
int PositionOf(const CMachine* machine)
{
    CMachineManager* list = GetMachineManager();
    for (int k = 0; k < list->GetMachineCount(); ++k)
        if (list->GetMachine(k) == machine)
            return k;
    return -1;
}

// Resets the marked channels, empties their slots (the slot that holds the channel's code, which
// need not be the slot of the channel's index) and deletes the marked rows from the last up.
void RemoveChannels(const bool (&marked)[OSCI_CHANNEL_COUNT], std::vector<int> rows, IOsciChannelRows* list)
{
    COsciChannelSet* set = GetOsciChannelSet();
    tagChannelSlot* slotTable = GetOsciChannelSlots();
    CMachineManager* drives = GetMachineManager();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        if (!marked[i])
            continue;
        const tagOsciChannel& c = set->aChannel[i];
        // `c` refers to the live channel, so its used flag and its slot code are taken before
        // ResetChannel changes them.
        const bool used = c.bUsed != 0;
        if (used && c.nDrive > 0) {
            const std::int64_t code = set->ChannelCode(i);
            const int s = FindOsciSlot(code);
            if (s >= 0) {
                slotTable[s] = {};
                // The slot was counted on the drive it names.
                if (CMachine* m = drives->GetMachine(OsciSlotDrive(code) - 1); m && m->osciChannelCount > 0)
                    --m->osciChannelCount;
            }
        }
        set->ResetChannel(i);
        if (used && set->nChannelCount > 0)
            --set->nChannelCount;
    }
    if (!list)
        return;
    // Each deletion shifts the rows below it: of rows 2 and 5, deleting 5 first leaves 2 valid. A
    // repeated index would delete an unrelated row that had moved up, hence the unique.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows)
        list->DeleteRow(r);
}

// With a row list, the candidates are the channels the rows name, used or not; without one, they
// are the used channels. Marking finishes before anything is removed, so row numbers and channel
// data hold still while `drop` is evaluated.
template <class Pred>
void DropChannels(IOsciChannelRows* rows, Pred drop)
{
    COsciChannelSet* set = GetOsciChannelSet();
    bool marked[OSCI_CHANNEL_COUNT] = {};
    std::vector<int> markedRows;
    if (rows) {
        const int n = rows->GetRowCount();
        for (int r = 0; r < n; ++r) {
            // The low byte of the row data is the channel index: 0x0113 gives 19. Rows whose byte
            // is out of range are skipped and stay in the list.
            const int c = static_cast<int>(rows->GetRowData(r) & 0xFF);
            if (c >= OSCI_CHANNEL_COUNT)
                continue;
            if (drop(set->aChannel[c])) {
                marked[c] = true;
                markedRows.push_back(r);
            }
        }
    } else {
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
            if (set->aChannel[c].bUsed && drop(set->aChannel[c]))
                marked[c] = true;
    }
    RemoveChannels(marked, std::move(markedRows), rows);
}

} // namespace

// --- the drives' signal tables ---

void SeatSignalTable(CMachine* machine)
{
    // Runs before the null check, so a call without a machine still clears out entries of vanished
    // drives.
    PruneSeatedTables();
    if (!machine)
        return;
    CFunCodeData* model = machine->GetFunCodeData();
    if (!model)
        return;
    const int type = machine->GetCommType();
    std::shared_ptr<tagSignalTable> source;
    if (type == COMM_TYPE_ETHERNET_UDP)
        source = model->ethSignals;
    else if (type == COMM_TYPE_SERIAL || type == COMM_TYPE_MODBUS_TCP)
        source = model->comSignals;
    else
        return;
    // Creates an empty entry on the drive's first seating; its null table then fails the test
    // below and the entry is filled.
    SeatedTable& seated = SeatedTables()[machine->GetSerial()];
    // The model still offers the same rows, so the table in use stays, including an own copy with
    // whatever was written to it.
    if (seated.table && seated.source == source.get()) {
        SetActiveTable(machine, seated.table.get());
        return;
    }
    // This copy of the entry holds the old table alive until the function ends, so the machine
    // already points at the new table and the channels have let go of their rows before an own
    // copy is freed.
    const SeatedTable old = seated;
    seated = {source.get(), source, false};
    SetActiveTable(machine, source.get());
    if (old.own)
        ForgetRows(old.table.get());
}

// Copy on first write: the model's table may serve several drives, so a change for one must not
// reach the others. Later calls return the same copy. Null means the drive has not been seated or
// its model offered no table.
tagSignalTable* GetWritableSignalTable(CMachine* machine)
{
    if (!machine)
        return nullptr;
    auto it = SeatedTables().find(machine->GetSerial());
    if (it == SeatedTables().end() || !it->second.table)
        return nullptr;
    SeatedTable& seated = it->second;
    if (!seated.own) {
        auto copy = std::make_shared<tagSignalTable>(*seated.table);
        const tagSignalTable* shared = seated.table.get();
        // The drive's channels follow their rows into the copy.
        const int position = PositionOf(machine);
        // Only this drive's channels move, since others may use the same shared rows. The row
        // offset is kept: a pointer to row 7 of the shared table becomes one to row 7 of the copy.
        // The shared table is released only after this loop.
        COsciChannelSet* set = GetOsciChannelSet();
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
            tagOsciChannel& c = set->aChannel[i];
            if (position >= 0 && c.nDrive == position + 1 && RowOf(shared, c.pSignal))
                c.pSignal = copy->items + (c.pSignal - shared->items);
        }
        seated.table = std::move(copy);
        seated.own = true;
        SetActiveTable(machine, seated.table.get());
    }
    return seated.table.get();
}

// The lock covers fetching the pointer, not later use of the rows; a reseat can replace the table
// afterwards.
const tagSignalTable* GetSeatedSignalTable(const CMachine* machine)
{
    if (!machine)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    return machine->pSignalTable;
}

// --- channels ---

QString OsciDriveName(const CMachine* machine)
{
    if (!machine)
        return QString();
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    return file ? QString::fromStdString(file->GetInfo().strName) : QString();
}

// Text before the first backslash: "K1\Speed" gives "K1". A name without a backslash gives an
// empty string.
QString OsciChannelDriveName(const QString& channelName)
{
    const qsizetype slash = channelName.indexOf(QLatin1Char('\\'));
    return slash < 0 ? QString() : channelName.left(slash);
}

bool OsciChannelMatchesDrive(const tagOsciChannel& channel, const CMachine* machine, int position, bool checkPosition)
{
    // Without this test a name lacking a backslash would yield an empty drive name and could match
    // a drive that has no name.
    if (!machine || !channel.szName.contains(QLatin1Char('\\')))
        return false;
    // RebindChannels passes false here, to recognise a drive that now stands at another position.
    if (checkPosition && position + 1 != channel.nDrive)
        return false;
    return OsciChannelDriveName(channel.szName) == OsciDriveName(machine) &&
           machine->GetCommType() == channel.nCommType && machine->GetModelName() == channel.szModel &&
           machine->GetModelVersion() == channel.szVersion;
}

// Kinds 1 and 3 take a fixed rated value from the row, kinds 2, 4, 5 and 6 take references to
// drive parameters. Any other kind returns early and leaves the channel's conversion fields as
// they were.
void DeriveConversionData(tagOsciChannel& channel, const tagSignalItem& row, const CMachine* machine)
{
    const int kind = row.sigDataType;
    switch (kind) {
    case 1:
    // The integer holds the bit pattern of a float, so it is reinterpreted, not converted:
    // 0x3F800000 becomes 1.0.
    case 3: channel.fRated = std::bit_cast<float>(row.terms[0].value); break;
    case 2:
    case 4:
    case 5:
    case 6: {
        const CFunCodeData* model = machine ? machine->GetFunCodeData() : nullptr;
        const int terms = std::clamp(row.termCount, 0, OSCI_MAX_TERMS);
        for (int k = 0; k < terms; ++k) {
            // The group sits in bits 16 to 23 and the index in bits 0 to 7: 0x00030012 gives group
            // 3, index 18. The other bits are ignored.
            const int code = row.terms[k].value;
            const int group = (code >> 16) & 0xFF;
            const int index = code & 0xFF;
            channel.pTermValue[k] = {machine ? machine->GetSerial() : 0, group, index};
            const tagFunCodeParam* param = model ? model->GetParam(group, index) : nullptr;
            // A parameter the model lacks scales by 1, so no reader divides by 0.
            channel.nTermScale[k] = param && param->scale != 0 ? param->scale : 1;
            if (row.termHasFactor[k]) {
                channel.fTermFactor[k] = row.termFactor[k];
                channel.bTermFactor[k] = 1;
            } else {
                channel.bTermFactor[k] = 0;
            }
        }
        break;
    }
    default: return;
    }
    channel.nFullScale = OsciKindFullScale(kind);
    channel.nRatedScale = static_cast<std::uint16_t>(row.preUnitScale);
}

bool AssignChannelFromSignal(unsigned char d, int reg, int b)
{
    return AssignChannelFromSignal(GetMachineManager()->GetMachine(d), d, reg, b);
}

// Fills channel `b` from the first row whose signal code equals `reg`. Every failure returns
// before the channel is touched. `d` counts from 0, the drive number stored in the channel from 1.
bool AssignChannelFromSignal(CMachine* machine, unsigned char d, int reg, int b)
{
    if (!machine || b < 0 || b >= OSCI_CHANNEL_COUNT)
        return false;
    const QString driveName = OsciDriveName(machine);
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const tagSignalTable* table = machine->pSignalTable;
    if (!table)
        return false;
    // Clamped so that a wrong count cannot lead the search past the array.
    const int count = std::clamp(table->count, 0, tagSignalTable::kCapacity);
    int r = 0;
    while (r < count && table->items[r].sigCode != reg)
        ++r;
    if (r == count)
        return false;
    const tagSignalItem& row = table->items[r];
    tagOsciChannel& c = GetOsciChannelSet()->aChannel[b];
    FillChannelFromSignalRow(c, row, r, machine, d + 1);
    // The cut applies to the joined name, so a long drive name shortens the signal's part.
    c.szName = (driveName + QLatin1Char('\\') + row.name).left(OSCI_NAME_CHARS);
    // The fill leaves nBit alone, so the code carries the bit the channel already held. When no
    // slot is free, the channel is still assigned, just without one.
    if (const int s = FindFreeOsciSlot(); s >= 0)
        GetOsciChannelSlots()[s] = {MakeOsciSlotCode(d + 1, c.nBit, r), 0};
    DeriveConversionData(c, row, machine);
    c.bUsed = 1;
    return true;
}

// Stores the address of `row`, which must therefore be an element of the drive's table and not a
// temporary copy.
void FillChannelFromSignalRow(tagOsciChannel& c, const tagSignalItem& row, int r, const CMachine* machine,
                              int driveNumber)
{
    c.szUnit = row.unit.left(OSCI_UNIT_CHARS);
    c.sScale = row.unitScale;
    c.nRow = r;
    c.nRangeMax = row.maxVal;
    c.nRangeMin = row.minVal;
    c.nKind = row.sigType;
    c.sRadix = static_cast<unsigned short>(row.scaleBase);
    c.nDrive = driveNumber;
    c.nRegister = row.sigCode;
    c.szModel = machine->GetModelName();
    c.szVersion = machine->GetModelVersion();
    c.nControlCode = row.sigControlCode;
    c.nConvert = row.sigDataType;
    c.bCanInvert = row.convertEnable;
    c.pSignal = &row;
    c.nCommType = machine->GetCommType();
}

// Derives the conversion data again from each channel's row, found by index in the active table
// rather than through pSignal. Channels whose drive, table or row is not there keep their previous
// values.
void RefreshConversionTerms()
{
    CMachineManager* list = GetMachineManager();
    COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        tagOsciChannel& c = set->aChannel[i];
        if (!c.bUsed)
            continue;
        const CMachine* machine = list->GetMachine(c.nDrive - 1);
        if (!machine)
            continue;
        std::lock_guard<std::recursive_mutex> guard(machine->Lock());
        const tagSignalTable* table = machine->pSignalTable;
        if (!table || c.nRow < 0 || c.nRow >= std::clamp(table->count, 0, tagSignalTable::kCapacity))
            continue;
        DeriveConversionData(c, table->items[c.nRow], machine);
    }
}

// A channel survives only if the drive at its own position still agrees in name, communication
// type, model and version. With an empty machine list, every candidate is dropped.
void DropOrphanChannels(IOsciChannelRows* rows)
{
    CMachineManager* list = GetMachineManager();
    const int n = list->GetMachineCount();
    DropChannels(rows, [&](const tagOsciChannel& c) {
        for (int k = 0; k < n; ++k)
            if (OsciChannelMatchesDrive(c, list->GetMachine(k), k, true))
                return false;
        return true;
    });
}

void DropDriveChannels(IOsciChannelRows* rows, CMachine* machine)
{
    const int position = PositionOf(machine);
    if (position < 0)
        return;
    DropChannels(rows, [&](const tagOsciChannel& c) { return OsciChannelMatchesDrive(c, machine, position, true); });
}

void RebindChannels()
{
    CMachineManager* list = GetMachineManager();
    COsciChannelSet* set = GetOsciChannelSet();
    tagChannelSlot* slotTable = GetOsciChannelSlots();
    const int n = list->GetMachineCount();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        tagOsciChannel& c = set->aChannel[i];
        if (!c.bUsed)
            continue;
        for (int k = 0; k < n; ++k) {
            CMachine* machine = list->GetMachine(k);
            if (!OsciChannelMatchesDrive(c, machine, k, false))
                continue;
            // The slot code is built from the new number, so this step has to follow the match: a
            // drive that moved from second to first place turns nDrive from 2 into 1.
            c.nDrive = k + 1;
            c.nConnState = machine->GetConnState();
            const std::int64_t code = MakeOsciSlotCode(k + 1, c.nBit, c.nRow);
            // An existing slot is not added again, and the drive's channel counter rises only
            // together with a new slot.
            if (FindOsciSlot(code) >= 0)
                continue;
            if (const int s = FindFreeOsciSlot(); s >= 0) {
                slotTable[s] = {code, 0};
                ++machine->osciChannelCount;
            }
        }
    }
}

// Closes the gap a deleted drive leaves in the numbering. With position 1, channels of drive 2 are
// marked deleted, those of drive 3 become drive 2, and those of drive 1 stay as they are.
void RenumberChannelsForDeletedDrive(int position)
{
    if (position < 0)
        return;
    const int deleted = position + 1;
    COsciChannelSet* set = GetOsciChannelSet();
    tagChannelSlot* slotTable = GetOsciChannelSlots();
    // Every slot changes at most once: each channel claims the first unclaimed slot holding its
    // code, then the slots no channel claimed (signals ticked but not yet listed) follow their
    // own drive number.
    bool claimed[OSCI_CHANNEL_COUNT] = {};
    // New codes are collected here and written after the channel loop, so claims compare against
    // old codes only. Otherwise a slot renumbered from drive 3 to 2 could be taken for one of the
    // deleted drive 2.
    std::int64_t newCode[OSCI_CHANNEL_COUNT] = {};
    auto claim = [&](std::int64_t code) {
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
            if (!claimed[s] && code != 0 && slotTable[s].nCode == code) {
                claimed[s] = true;
                return s;
            }
        return -1;
    };
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        tagOsciChannel& c = set->aChannel[i];
        if (!c.bUsed || c.nDrive < deleted)
            continue;
        // Claimed before nDrive changes, while the channel's code can still match its slot.
        const int s = claim(set->ChannelCode(i));
        if (c.nDrive == deleted) {
            c.nDrive = OSCI_DRIVE_DELETED;
            if (s >= 0)
                newCode[s] = 0;
        } else {
            --c.nDrive;
            if (s >= 0)
                newCode[s] = WithOsciSlotDrive(slotTable[s].nCode, c.nDrive);
        }
    }
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s) {
        if (claimed[s]) {
            // A renumbered slot keeps its flag; a slot of the deleted drive loses both code and
            // flag.
            slotTable[s] = {newCode[s], newCode[s] == 0 ? 0 : slotTable[s].nFlag};
            continue;
        }
        if (slotTable[s].nCode == 0)
            continue;
        const int drive = OsciSlotDrive(slotTable[s].nCode);
        if (drive == deleted)
            slotTable[s] = {};
        else if (drive > deleted)
            slotTable[s].nCode = WithOsciSlotDrive(slotTable[s].nCode, drive - 1);
    }
}

// Kinds share a full scale in pairs up to 4, while 5 and 6 have their own. DeriveConversionData
// calls this only for kinds 1 to 6, so it never stores the 0 of an unknown kind.
int OsciKindFullScale(int kind)
{
    switch (kind) {
    case 1:
    case 2: return 0x1000;
    case 3:
    case 4: return 0x4000;
    case 5: return 0x7FFF;
    case 6: return 0xB50;
    default: return 0;
    }
}
