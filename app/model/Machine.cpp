// The drive object: construction and end, accessors, the local store of values, registers and the
// texts of values, run states, task results and faults.
#include "Machine.h"

#include "CrtText.h"
#include "MachineThreadCounters.h"
#include "ModelTexts.h"
#include "SoftSettings.h"
#include "TableReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

// Serials start at 1 and only count up, so a serial kept after its drive has gone cannot match a
// later drive, as a reused address could.
std::atomic<std::uint64_t> g_nextSerial{1};
std::atomic<IMachineViews*> g_views{nullptr};
std::atomic<IMachineTaskObserver*> g_taskObserver{nullptr};
std::atomic<CCommuClock*> g_clock{nullptr};
std::atomic<bool> g_hiddenMode{false};

std::mutex g_textLock; // the placeholder cache and the two error tables
QString g_unknownText;
QString g_errorTable20[20];
QString g_errorTable10[10];

// Guards g_live, which holds each drive from the start of its constructor until its destructor has
// stopped it.
std::mutex g_liveLock;
std::map<std::uint64_t, CMachine*> g_live;

} // namespace

void SetMachineViews(IMachineViews* views) { g_views = views; }
IMachineViews* GetMachineViews() { return g_views.load(); }
void SetMachineTaskObserver(IMachineTaskObserver* observer) { g_taskObserver = observer; }
IMachineTaskObserver* MachineTaskObserver() { return g_taskObserver.load(); }

void SetMachineClock(CCommuClock* clock) { g_clock = clock; }
bool MachineClockInstalled() { return g_clock.load() != nullptr; }

u32 MachineMillisecond()
{
    // The pointer is loaded once, so the test and the call use the same clock even if another
    // thread replaces it in between.
    CCommuClock* clock = g_clock.load();
    return clock ? clock->Now() : CCommuManage::UserGetMillisecond();
}

QString GetUnknownValueText()
{
    // The text is fetched under g_textLock, which is not recursive, so the source of texts must
    // not call back into this function. An empty answer is not kept and the next call asks again;
    // the first text that is not empty stays for the rest of the run.
    std::lock_guard<std::mutex> guard(g_textLock);
    if (g_unknownText.isEmpty())
        g_unknownText = ModelText("IDS_CKivoraApp_str2");
    return g_unknownText;
}

QString* GetErrorTextTable20() { return g_errorTable20; }
QString* GetErrorTextTable10() { return g_errorTable10; }

void FillErrorTextTables()
{
    std::lock_guard<std::mutex> guard(g_textLock);
    // Slots 1 to 9 take the keys str48 to str56: n = 1 gives 47 + 1 = 48. Slot 0 is left alone
    // because ErrorText reads this table only from 1 on.
    for (int n = 1; n <= 9; ++n)
        g_errorTable10[n] = ModelText(QStringLiteral("IDS_CMachine_str%1").arg(47 + n));
    // Maps a result code to its text key. Codes not listed get no text here, and ErrorText then
    // answers with the general text that carries the number.
    static const struct {
        int slot;
        const char* key;
    } k20[] = {{1, "IDS_CMachine_str57"},  {2, "IDS_CMachine_str49"},  {3, "IDS_CMachine_str50"},
               {6, "IDS_CMachine_str58"},  {16, "IDS_CMachine_str52"}, {17, "IDS_CMachine_str59"},
               {18, "IDS_CMachine_str60"}, {19, "IDS_CMachine_str61"}};
    for (const auto& k : k20)
        g_errorTable20[k.slot] = ModelText(k.key);
}

void SetHiddenParamMode(bool on)
{
    // exchange returns the previous state, so setting the same mode again posts nothing, and of
    // two threads switching at once only the one that made the change posts.
    if (g_hiddenMode.exchange(on) == on)
        return;
    // The mode belongs to the whole program, so the message names no drive.
    PostMachineMessage(WM_HIDDEN_GROUP_CHANGED, nullptr, 0);
}

bool IsHiddenParamMode() { return g_hiddenMode.load(); }

// ---------------------------------------------------------------------------------------------
// Construction and end

CMachine::CMachine(QString model, QString version)
    : serial(g_nextSerial.fetch_add(1)), modelName(std::move(model)), modelVersion(std::move(version))
{
    {
        std::lock_guard<std::mutex> guard(g_liveLock);
        g_live[serial] = this;
    }
    savePeriod = GetSaveTime() * 1000;
    modelKind = ModelKindOf(modelName);
    CMachineConfigList* list = GetMachineConfigList();
    funCodeData = list->Find(modelName, modelVersion);
    modelRow = list->FindRow(modelName);
    // A drive that is not valid ends its construction here: it can be found by serial, but it has
    // no defaults and no threads. The lines below read modelRow and rely on this return.
    if (!IsValid())
        return;
    for (int g = 0; g < kGroups; ++g)
        FillDefaults(g, values[g]);
    std::fill(std::begin(status), std::end(status), u16(0));
    faultPosition = modelRow->faultPosition;
    faultStartAddr = modelRow->faultStartAddr;
    faultCount = modelRow->faultCount;
    controlID = modelRow->controlID;
    std::fill(std::begin(umpxFaultWords), std::end(umpxFaultWords), u16(0));
    // Must come last: the two threads run on this object at once, and everything set above is
    // written without the lock.
    StartThreads();
}

CMachine::~CMachine()
{
    // The threads use this object's members, so they have to be joined before any member is
    // destroyed. The drive leaves the live list only after that.
    Stop();
    std::lock_guard<std::mutex> guard(g_liveLock);
    g_live.erase(serial);
}

// Finds a drive by serial, or gives null once it has been destroyed. The lock covers only the
// lookup: the returned pointer does not keep the drive alive.
CMachine* FindLiveMachine(std::uint64_t serial)
{
    std::lock_guard<std::mutex> guard(g_liveLock);
    auto it = g_live.find(serial);
    return it == g_live.end() ? nullptr : it->second;
}

void CMachine::Stop()
{
    {
        // This lock is released before the joins below. Each thread takes it once more at its end
        // to count itself out, so joining while holding it would wait forever.
        std::lock_guard<std::recursive_mutex> guard(lock);
        pendingLimits.clear();
        limitDeadlines.clear();
    }
    // Only the first call passes, so calling Stop again, as the destructor does after an explicit
    // stop, does not join twice; Disconnect runs on each call. Stop must not run on either of the
    // two threads, since a thread cannot join itself.
    if (!stopFlag.exchange(true)) {
        {
            // Taking stopMutex closes the gap in WaitOrStop between testing the flag and falling
            // asleep: the notification cannot come in that moment and be missed.
            std::lock_guard<std::mutex> g(stopMutex);
            stopWake.notify_all();
        }
        if (recorderThread.joinable())
            recorderThread.join();
        if (reconnectThread.joinable())
            reconnectThread.join();
    }
    Disconnect();
}

// Sleeps up to ms milliseconds and returns true when the time ran out, false when the drive is
// stopping. Because the flag is part of the wait, a call made after Stop has begun returns false
// at once.
bool CMachine::WaitOrStop(int ms)
{
    std::unique_lock<std::mutex> lk(stopMutex);
    const bool stopping = stopWake.wait_for(lk, std::chrono::milliseconds(ms), [this] { return stopFlag.load(); });
    CountMachineThreadPass();
    return !stopping;
}

void CMachine::StartThreads()
{
    // Each thread is counted before it starts; one that cannot be made is counted out again and
    // the drive lives without it.
    auto start = [this](std::thread& t, void (CMachine::*loop)()) {
        {
            // Counted before the thread exists, because a loop that ends at once could otherwise
            // take the count below zero.
            std::lock_guard<std::recursive_mutex> guard(lock);
            ++runningThreads;
        }
        try {
            t = std::thread([this, loop] {
                (this->*loop)();
                std::lock_guard<std::recursive_mutex> guard(lock);
                --runningThreads;
            });
        } catch (const std::system_error&) {
            // Only a failure to create the thread ends up here. The thread object then stays not
            // joinable, so Stop passes over it.
            std::lock_guard<std::recursive_mutex> guard(lock);
            --runningThreads;
        }
    };
    start(recorderThread, &CMachine::RecordStates);
    start(reconnectThread, &CMachine::ReconnectLoop);
}

// ---------------------------------------------------------------------------------------------
// Accessors

void CMachine::SetConverterFile(CConverterFile* file)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    converterFile = file;
}

// COMM_TYPE_UNSET until a converter file is set. The register lookups below depend on this:
// without a link type they answer -1, since a parameter has one register for serial and Modbus TCP
// and another for Ethernet UDP.
int CMachine::GetCommType() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return converterFile ? converterFile->GetInfo().nCommType : COMM_TYPE_UNSET;
}

// Out of range answers 0, which looks the same as a stored 0; a caller that must tell them apart
// has to check the range itself.
u16 CMachine::GetValue(int group, int index) const
{
    if (group < 0 || group >= kGroups || index < 0 || index >= kIndexes)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(lock);
    return values[group][index];
}

u16 CMachine::GetStatusValue(int item) const
{
    if (item < 0 || item >= kStatusItems)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(lock);
    return status[item];
}

QString CMachine::GetEventText() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return eventText;
}

int CMachine::GetFaultWord() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return faultWord;
}

int CMachine::GetFaultWord2() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return faultWord2;
}

int CMachine::GetFaultWord3() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return faultWord3;
}

bool CMachine::IsPasswordLocked() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return passwordLocked;
}

int CMachine::GetTypeCheckState() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return typeCheckState;
}

void CMachine::SetTypeCheckState(int state)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    typeCheckState = state;
}

int CMachine::GetReadTypeCode() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return readTypeCode;
}

int CMachine::GetPasswordAddress() const { return modelRow ? modelRow->pswAddr : -1; }
int CMachine::GetPasswordFaultCode() const { return modelRow ? modelRow->pswFaultCode : -1; }
int CMachine::GetPasswordInput() const { return modelRow ? modelRow->pswInput : -1; }

// Gives the model's factoryGroup as the group to hide. -1 means that no group is hidden, either
// because the hidden mode is on or because the drive has no model row.
int CMachine::GetHiddenGroup() const
{
    if (IsHiddenParamMode() || !modelRow)
        return -1;
    return modelRow->factoryGroup;
}

int CMachine::GetTypeCodeAddress() const
{
    if (!modelRow)
        return -1;
    return GetCommType() == COMM_TYPE_ETHERNET_UDP ? modelRow->ethAddr : modelRow->comAddr;
}

int CMachine::GetFaultAddress() const
{
    if (ModelQuirks::FaultPositionIsRegister(modelKind))
        return faultPosition;
    // The group is in the upper byte and the index in the lower: 0x0510 is group 5, index 16. The
    // result is -1 when no such parameter exists or no link type is set.
    return IndexToAddress(faultPosition >> 8, faultPosition & 0xFF);
}

int CMachine::GetFaultRecordAddress() const
{
    // The same place is written in different ways by model: group 12, index 5 is 1205 in the
    // GroupTimes100 form and 0x0C05 in the GroupShift8 form, while the Register form already is
    // the address.
    switch (ModelQuirks::FaultStartFormOf(modelKind)) {
    case ModelQuirks::FaultStartForm::GroupTimes100: return IndexToAddress(faultStartAddr / 100, faultStartAddr % 100);
    case ModelQuirks::FaultStartForm::Register: return faultStartAddr;
    case ModelQuirks::FaultStartForm::GroupShift8: break;
    }
    return IndexToAddress(faultStartAddr >> 8, faultStartAddr & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Local store

void CMachine::FillDefaults(int group, u16 row[kIndexes]) const
{
    // The whole row is cleared first, so positions without a parameter hold 0, and so does the
    // complete row when the model or the group is missing.
    std::fill(row, row + kIndexes, u16(0));
    const CFunCodeGroup* g = funCodeData ? funCodeData->GetGroup(group) : nullptr;
    if (!g)
        return;
    const QString byModel = ModelText(QStringLiteral("IDS_TYPE_MACHINE"));
    // Bounded by the row's width as well as by the group's count, so a group with more parameters
    // than kIndexes cannot write past the row.
    for (int i = 0; i < g->count && i < kIndexes; ++i) {
        const tagFunCodeParam* p = g->GetParam(i);
        if (!p)
            continue;
        row[i] = TableRows::DefaultRawValue(p->defaultVal, p->scale, byModel, nullptr);
    }
}

bool CMachine::SetValue(int group, int index, u16 value)
{
    if (group < 0 || group >= kGroups || index < 0 || index >= kIndexes)
        return false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        StoreValueLocked(group, index, value);
    }
    // Posted after the lock is released, so the message never goes out while this call holds the
    // store.
    NotifyValueChanged(group, index, 1);
    return true;
}

// The caller must hold the lock. The previous value is taken before it is overwritten, so
// lastPrevious and lastValue describe this one change. With a converter file set, each store saves
// the group's complete row, not just the one value.
void CMachine::StoreValueLocked(int group, int index, u16 value)
{
    lastGroup = group;
    lastIndex = index;
    lastPrevious = values[group][index];
    values[group][index] = value;
    lastValue = value;
    if (converterFile)
        converterFile->SaveConfig(values[group], group);
}

// Stores a value that is still to be sent to the drive. Unlike SetValue it also leaves a hold for
// the register, but only while the drive is connected and the parameter has a register; otherwise
// it does the same as SetValue. It does not send anything itself.
bool CMachine::SetValueToWrite(int group, int index, u16 value)
{
    if (group < 0 || group >= kGroups || index < 0 || index >= kIndexes)
        return false;
    const int reg = IndexToAddress(group, index);
    {
        // The hold and the value go in together: an answer taken between them would store the
        // drive's old value over the new one.
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (reg >= 0 && connState.load() == MACHINE_STATE_CONNECTED) {
            tagPendingWrite hold;
            hold.group = group;
            hold.index = index;
            hold.reg = reg;
            // Has to be read before StoreValueLocked below replaces it; this is the value the
            // table held before the edit.
            hold.previous = values[group][index];
            pendingWrites[EditHoldKey(reg)] = std::move(hold);
        }
        StoreValueLocked(group, index, value);
    }
    NotifyValueChanged(group, index, 1);
    return true;
}

void CMachine::NotifyValueChanged(int group, int index, int count)
{
    // Packs the place into one number: the group from bit 24, the index from bit 16 and the count
    // below. Group 12, index 5, count 1 gives 0x0C050001. The group is widened to 64 bits before
    // the shift, so large group numbers do not overflow an int.
    PostMachineMessage(WM_MACHINE_VALUE_CHANGED, this,
                       (static_cast<std::int64_t>(group) << 24) | (index << 16) | count);
}

void CMachine::LoadConfig(const QString& model, const QString& version)
{
    // Without a loaded parameter model there are no defaults to start from, so neither the file
    // nor the table is touched.
    if (!GetMachineConfigList()->Find(modelName, modelVersion))
        return;
    const std::string type = (model + QLatin1Char('_') + version).toStdString();
    // Held through all the file work below, so other threads see the table either before or after
    // loading, never half filled. No value message is posted from here.
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!converterFile)
        return;
    // An empty file gets its type and defaults first. This branch does not return: once the type
    // check below has passed, the loop at the end reads the rows back into the table.
    if (converterFile->GetConfigSize() == 0) {
        // All groups in one write: a hundred writes, each flushed to the disk, made the first
        // opening of a project take seconds.
        auto defaults = std::make_unique<u16[][kIndexes]>(kGroups);
        converterFile->SetConfigType(type);
        for (int g = 0; g < kGroups; ++g)
            FillDefaults(g, defaults[g]);
        converterFile->SaveConfigBlocks(defaults.get(), 0, kGroups);
    }
    if (converterFile->GetConfigType() != type) {
        // The file belongs to another model or version: it and the table start again from this
        // model's defaults (zeros would be shown, exported and compared as if they were values).
        converterFile->SetConfigType(type);
        for (int g = 0; g < kGroups; ++g)
            FillDefaults(g, values[g]);
        converterFile->SaveConfigBlocks(values, 0, kGroups);
        return;
    }
    for (int g = 0; g < kGroups; ++g) {
        // Cleared before reading, so whatever getConfig does not fill shows 0 and not the value
        // held before.
        std::fill(values[g], values[g] + kIndexes, u16(0));
        converterFile->getConfig(g, values[g]);
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters and registers

const tagFunCodeParam* CMachine::ParamAt(int group, int index) const
{
    return funCodeData ? funCodeData->GetParam(group, index) : nullptr;
}

// Searches the extra group one by one, since the register index covers only groups 0 to 99. It
// compares comAddr whatever the link type is; the first match wins.
const tagFunCodeParam* CMachine::ExtraParamAt(int reg) const
{
    if (!funCodeData)
        return nullptr;
    const CFunCodeGroup& extra = funCodeData->extraGroup;
    for (int i = 0; i < extra.count; ++i) {
        const tagFunCodeParam* p = extra.GetParam(i);
        if (p && p->comAddr == reg)
            return p;
    }
    return nullptr;
}

// Turns a register into group * 0x10000 + index for the current link: 0x0C0005 is group 12, index
// 5, which callers take apart with >> 16 and & 0xFFFF. -1 stands for an unknown register, a
// missing model or a link type that is not one of these three.
int CMachine::AddressToIndex(int reg) const
{
    const int kind = GetCommType();
    if (!funCodeData || (kind != COMM_TYPE_SERIAL && kind != COMM_TYPE_ETHERNET_UDP && kind != COMM_TYPE_MODBUS_TCP))
        return -1;
    return funCodeData->FindByRegister(kind == COMM_TYPE_ETHERNET_UDP, reg);
}

int CMachine::IndexToAddress(int group, int index) const
{
    const tagFunCodeParam* p = ParamAt(group, index);
    if (!p)
        return -1;
    switch (GetCommType()) {
    case COMM_TYPE_SERIAL:
    case COMM_TYPE_MODBUS_TCP: return p->comAddr;
    case COMM_TYPE_ETHERNET_UDP: return p->ethAddr;
    default: return -1;
    }
}

// An unknown register answers 0xFFFF, which a stored value may also be; AddressToIndex tells the
// two apart.
u16 CMachine::GetValueByAddress(int reg) const
{
    const int code = AddressToIndex(reg);
    if (code < 0)
        return 0xFFFF;
    return GetValue(code >> 16, code & 0xFFFF);
}

int CMachine::GetStatusAddress(int item) const
{
    if (!funCodeData || !funCodeData->statusTable || item < 0 || item >= funCodeData->statusTable->count)
        return -1;
    const tagStatusItem& it = funCodeData->statusTable->items[item];
    switch (GetCommType()) {
    case COMM_TYPE_SERIAL:
    case COMM_TYPE_MODBUS_TCP: return it.comAddr;
    case COMM_TYPE_ETHERNET_UDP: return it.ethAddr;
    default: return -1;
    }
}

void CMachine::FindStatusBlock(int reg, int& position, int& count) const
{
    // 9999 stands for "not found" and goes back to the caller with count 0, so count is the one to
    // test before using position.
    position = 9999;
    count = 0;
    if (!funCodeData || !funCodeData->statusTable)
        return;
    const tagStatusTable& table = *funCodeData->statusTable;
    for (int i = 0; i < table.count; ++i) {
        // The search does not stop at a match: if several items share the register, the last one
        // becomes the start.
        if (GetStatusAddress(i) == reg)
            position = i;
    }
    if (position == 9999)
        return;
    // The items of the refresh block that starts at position: they are refreshed together.
    const bool udp = GetCommType() == COMM_TYPE_ETHERNET_UDP;
    // taskBlock holds one block number for each kind of link: 23 means block 2 over Ethernet UDP,
    // from the tens digit, and block 3 on the other links, from the units digit.
    auto digit = [udp](const tagStatusItem& it) { return udp ? (it.taskBlock / 10) % 10 : it.taskBlock % 10; };
    const int d = digit(table.items[position]);
    count = 1;
    // Counts only neighbours after position with the same digit. Items before it, or of the same
    // block after a gap, are not included.
    while (position + count < table.count && digit(table.items[position + count]) == d)
        ++count;
}

const tagAlarmItem* CMachine::FindAlarmItem(int code) const
{
    if (!funCodeData || !funCodeData->alarmTable)
        return nullptr;
    const tagAlarmTable& t = *funCodeData->alarmTable;
    // Bounded by the table's capacity as well as its count, so a count that is too large cannot
    // lead past the array.
    for (int i = 0; i < t.count && i < tagAlarmTable::kCapacity; ++i) {
        if (t.items[i].faultNum == code)
            return &t.items[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Texts

namespace {

// Decimals of a scale: how often it divides by 10 while at least 2 (1: none, 10: one, 100: two).
int ScaleDecimals(int s)
{
    int n = 0;
    // 100 goes to 10 and then to 1, which makes two decimals. The inner test keeps a scale below
    // 10 from adding one: 5 divides to 0 and gives none.
    while (s >= 2) {
        s /= 10;
        if (s >= 1)
            ++n;
    }
    return n;
}

} // namespace

// Builds the text in a fixed order of precedence: a hidden parameter and a default that depends on
// the model are masked, then a scale with decimals wins over hexadecimal, and a plain number comes
// last. The text is empty when there is no such parameter.
QString CMachine::FormatValue(int group, int index, u16 value) const
{
    const tagFunCodeParam* p = ParamAt(group, index);
    if (!p)
        return QString();
    if (p->showLevel == 3)
        return QStringLiteral("****");
    // Both conditions are needed: 0xFFFF is an ordinary value for any parameter whose default is
    // not this text.
    if (value == 0xFFFF && p->defaultVal == ModelText(QStringLiteral("IDS_TYPE_MACHINE")))
        return QStringLiteral("****");
    int s = p->scale;
    long v = value;
    // A negative scale marks a signed value: raw 0xFFF6 with scale -10 becomes -10 / 10 and shows
    // as "-1.0". With scale 100 a raw 1234 shows as "12.34".
    if (s < 0) {
        v = static_cast<int16_t>(value);
        s = -s;
    }
    const int n = ScaleDecimals(s);
    if (n > 0)
        return FormatFixed(static_cast<float>(v) / static_cast<float>(s), n);
    // The mask brings a value made negative above back to its 16 bits, so -1 shows as 0xFFFF.
    if (hexDisplay || p->showLevel == 2)
        return QString::asprintf("0x%04X", static_cast<unsigned>(v) & 0xFFFFu);
    return QString::number(v);
}

QString CMachine::ValueText(int group, int index) const { return FormatValue(group, index, GetValue(group, index)); }

QString CMachine::ValueTextByAddress(int reg) const
{
    const int code = AddressToIndex(reg);
    if (code < 0)
        return QString();
    return ValueText(code >> 16, code & 0xFFFF);
}

// Without such an item the scale is 1, so a caller that divides by it leaves the value as it is.
int CMachine::GetStatusScale(int item) const
{
    if (!funCodeData || !funCodeData->statusTable || item < 0 || item >= funCodeData->statusTable->count)
        return 1;
    return funCodeData->statusTable->items[item].scale;
}

// Follows the same scale and sign rules as FormatValue, but a status item has no display kind:
// only hexDisplay selects hexadecimal, and nothing is masked.
QString CMachine::FormatStatusValue(int item) const
{
    if (!funCodeData || !funCodeData->statusTable || item < 0 || item >= funCodeData->statusTable->count)
        return QString();
    const u16 raw = GetStatusValue(item);
    int s = GetStatusScale(item);
    long v = raw;
    if (s < 0) {
        v = static_cast<int16_t>(raw);
        s = -s;
    }
    const int n = ScaleDecimals(s);
    if (n > 0)
        return FormatFixed(static_cast<float>(v) / static_cast<float>(s), n);
    if (hexDisplay)
        return QString::asprintf("0x%04X", static_cast<unsigned>(v) & 0xFFFFu);
    return QString::number(v);
}

QString CMachine::OptionTextByAddress(int reg, int value) const
{
    const int code = AddressToIndex(reg);
    if (code >= 0 && funCodeData) {
        // Read through the model's const side: its writable side marks the register index stale,
        // and the next lookup by register would rebuild it.
        const CFunCodeGroup* g = std::as_const(*funCodeData).GetGroup(code >> 16);
        // A negative value is looked up as option 0.
        const int v = value < 0 ? 0 : value;
        for (const tagFunCodeOption* o = g ? g->GetOptionList(code & 0xFFFF) : nullptr; o; o = o->next.get()) {
            if (o->value == v)
                return o->text;
        }
    }
    return GetUnknownValueText();
}

int CMachine::OptionTextToValue(int, int, const QString& text) const { return WToI(text); }

// Reads the number before the first colon of an option line, so "12:Text" gives 12. The full-width
// colon 0xFF1A counts too. -1 comes back when there is no colon, nothing before it, or anything
// but the digits 0 to 9, a blank included.
int CMachine::ParseOptionNumber(const QString& text)
{
    int colon = -1;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(':') || text.at(i).unicode() == 0xFF1A) {
            colon = i;
            break;
        }
    }
    if (colon <= 0)
        return -1;
    long long v = 0;
    for (int i = 0; i < colon; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        // Held at the largest int on every digit, so a long number cannot turn negative and pass
        // for the -1 of a failure.
        v = std::min<long long>(v * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return static_cast<int>(v);
}

QString CMachine::RunStateText() const
{
    if (!modelRow)
        return GetUnknownValueText();
    u16 word, pair0, pair1;
    {
        // The state word and the pair are copied under one lock so that they belong to the same
        // moment; the texts are then looked up without holding it.
        std::lock_guard<std::recursive_mutex> guard(lock);
        word = status[0];
        pair0 = unitStatePair[0];
        pair1 = unitStatePair[1];
    }
    const char* key = nullptr;
    if (modelRow->statusType == 1) {
        if (modelKind == ModelKind::VQ610DCDC) {
            static const char* const k[] = {"IDS_CMachineStatus_str8",  "IDS_CMachineStatus_str9",
                                            "IDS_CMachine_str11",       "IDS_CMachine_str12",
                                            "IDS_CMachineStatus_str10", "IDS_CMachineStatus_str7"};
            // This model counts its states from 0, the others from 1, hence the missing - 1 in the
            // lookup. A word outside a model's range leaves key null and ends in the unknown text.
            if (word <= 5)
                key = k[word];
        } else if (modelKind == ModelKind::UMPX) {
            static const char* const k[] = {"IDS_CMachineStatus_str1", "IDS_CMachineStatus_str2",
                                            "IDS_CMachineStatus_str3", "IDS_CMachineStatus_str4",
                                            "IDS_CMachineStatus_str5", "IDS_CMachineStatus_str6"};
            if (word >= 1 && word <= 6)
                key = k[word - 1];
        } else if (word >= 1 && word <= 5) {
            static const char* const k[] = {"IDS_CMachine_str9", "IDS_CMachine_str10", "IDS_CMachine_str11",
                                            "IDS_CMachine_str12", "IDS_CMachine_str13"};
            // For this model the pair picks a variant of the text key: state 1 with pair0 at 1
            // asks for "IDS_CMachine_str9_1". pair0 is tested first and wins when both are 1; with
            // neither, the plain key is used.
            if (modelKind == ModelKind::VQ7400) {
                const QString base = QLatin1String(k[word - 1]);
                if (pair0 == 1)
                    return ModelText(base + QStringLiteral("_1"));
                if (pair1 == 1)
                    return ModelText(base + QStringLiteral("_2"));
            }
            key = k[word - 1];
        }
    } else if (modelRow->statusType == 2) {
        static const char* const k[] = {"IDS_CMachine_str14", "IDS_CMachine_str15", "IDS_CMachine_str16",
                                        "IDS_CMachine_str17", "IDS_CMachine_str13"};
        if (word >= 1 && word <= 5)
            key = k[word - 1];
    }
    return key ? ModelText(key) : GetUnknownValueText();
}

// Interprets the same state word as RunStateText, so the numbers here must stay in step with its
// tables. A drive without a model row, or of a kind with no turning states, answers false.
bool CMachine::IsTurning() const
{
    if (!modelRow)
        return false;
    u16 word;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        word = status[0];
    }
    if (modelRow->statusType == 2)
        return word == 2; // running
    if (modelRow->statusType != 1 || modelKind == ModelKind::VQ610DCDC)
        return false;
    if (modelKind == ModelKind::UMPX)
        return word == 2 || word == 4 || word == 5 || word == 6; // forward, reverse, jogging, stopping
    return word == 1 || word == 2 || word == 5;                  // forward, reverse, jogging
}

// Looks for a text from the specific to the general: failures of the exchange itself, then a
// refusal because the drive turns, then the table for the model's faultType, and last a text with
// the bare code. reg is used only for the refusal; a negative one skips that step.
QString CMachine::ErrorText(int result, int reg) const
{
    switch (result) {
    case TASK_RESULT_TIMEOUT: return ModelText("IDS_CMachine_str24");
    case TASK_RESULT_CRC: return ModelText("IDS_CMachine_str25");
    case TASK_RESULT_FORMAT: return ModelText("IDS_CMachine_str26");
    default: break;
    }
    // Code 6 is "busy" in the KV300's table: for a parameter that may change only while the drive
    // stands still, and a drive whose run state says it turns, the refusal is said as what it is.
    if (result == 6 && reg >= 0 && IsTurning()) {
        const int code = AddressToIndex(reg);
        const tagFunCodeParam* p = code >= 0 ? ParamAt(code >> 16, code & 0xFFFF) : nullptr;
        if (p && p->writeLevel == 1)
            return ModelText("IDS_CMachine_str58");
    }
    QString text;
    {
        // Taken only after IsTurning and AddressToIndex, which use the drive's own lock, have
        // returned, so the two locks are not held together here. The text is copied out before the
        // tables are released.
        std::lock_guard<std::mutex> guard(g_textLock);
        const int faultType = modelRow ? modelRow->faultType : 0;
        if (faultType == 1) {
            // Models of faultType 1 take codes 1 to 9 from the small table and borrow 18 from the
            // large one. Any other code leaves the text empty.
            if (result >= 1 && result <= 9)
                text = g_errorTable10[result];
            else if (result == 18)
                text = g_errorTable20[18];
        } else if (faultType == 2) {
            if (result >= 1 && result <= 19)
                text = g_errorTable20[result];
        }
    }
    if (!text.isEmpty())
        return text;
    // A code without a text of its own still says which code the drive gave.
    return ModelText("IDS_CMachine_str62").arg(result);
}

// Codes below 1 get a text of their own without a search; a positive code that the alarm table
// lacks gets the unknown text, as does every positive code when the model has no such table.
QString CMachine::FaultName(int code) const
{
    if (code < 1)
        return ModelText("IDS_CMachine_str22");
    // Names are looked up by fault number: the rows need not be in number order.
    const tagAlarmItem* item = FindAlarmItem(code);
    if (item)
        return item->faultrName;
    return GetUnknownValueText();
}

QString CMachine::TimeText(const char* key) const
{
    // Read once, so that all three parts come from the same moment: 3723000 ms gives 01, 02 and
    // 03. Hours are not wrapped at 24, and the width of 2 is a minimum, so 100 hours show as 100.
    const u32 ms = MachineMillisecond();
    const QLatin1Char zero('0');
    return ModelText(key)
        .arg(ms / 3600000, 2, 10, zero)
        .arg(ms % 3600000 / 60000, 2, 10, zero)
        .arg(ms % 60000 / 1000, 2, 10, zero);
}
