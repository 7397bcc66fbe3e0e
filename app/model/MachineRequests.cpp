// The drive's link and requests: obtaining, resuming and giving back its channel manager, and
// every task it queues (reads in runs, status blocks, the model's own blocks, writes, the link
// watchdogs and the oscilloscope's polls and stream request).
#include "Machine.h"

#include "SoftSettings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

IMachineTaskObserver* MachineTaskObserver();

namespace {

// Answer callback of the oscilloscope's stream request, whose task answer is dropped here.
void NoAnswer(void*, int, u32, u8, int, int, u16*, int, enCommuType, enCommuState, u8) {}

// The low eight bits of a write's tag go above the 16-bit register in its identity: tag 0x103 and
// register 0x1001 give 0x031001, joined with the base. The sequence part repeats after 256 writes.
constexpr int kWriteIdSequenceShift = 16;

} // namespace

// ---------------------------------------------------------------------------------------------
// Queue helpers

bool CMachine::ChannelIsUdp() const
{
    // The pointer is loaded once, so the test and the use see the same channel. An open channel
    // decides the kind; without one the drive's configured link kind stands in.
    CCommuManage* m = commuManage.load();
    return m ? m->UserGetCommuType() == COMMU_ETHERNET_UDP : LinkIsUdp();
}

bool CMachine::LinkIsUdp() const { return GetCommType() == COMM_TYPE_ETHERNET_UDP; }

bool CMachine::ChannelConnected() const
{
    CCommuManage* m = commuManage.load();
    return m && m->UserGetCommuState() == COMMU_CONNECTED;
}

// Follows the channel in use, so runs built before a change of channel kind may have the wrong
// length; AfterChannelOpened rebuilds them.
int CMachine::MaxRun() const { return ChannelIsUdp() ? MAX_RUN_UDP : MAX_RUN_MODBUS; }

// Fills in the user's retry and time limit for the channel kind. The heartbeat, the keep-alive on
// UDP, the oscilloscope polls and the stream request overwrite them after NewTask.
void CMachine::SettingsRetryTimeout(tagTaskItem& task) const
{
    if (ChannelIsUdp()) {
        task.byRetry = static_cast<u8>(GetEthTaskRetry());
        task.wTimeOut = static_cast<u16>(GetEthTaskTimeOut());
    } else {
        task.byRetry = static_cast<u8>(GetComRetry());
        task.wTimeOut = static_cast<u16>(GetComTimeOut());
    }
}

// Builds a task that is ready to run but queues nothing. It carries this drive as the callback's
// user pointer, hence the const_cast, and the drive's address, by which ModifyTasks later selects
// it. Data words and tag are left for the caller to set.
tagTaskItem CMachine::NewTask(int type, int id, u8 functionCode, int reg, int count, int period,
                              TaskCallBackFunc callback) const
{
    tagTaskItem t;
    t.nType = type;
    t.nState = TASK_STATE_READY;
    t.nID = id;
    t.nPeriod = period;
    t.byFunCode = functionCode;
    t.nRegister = reg;
    t.nCount = count;
    t.pCallBack = callback;
    t.pUser = const_cast<CMachine*>(this);
    t.dwAddress = address;
    SettingsRetryTimeout(t);
    return t;
}

// False has two meanings: without a channel nothing is reported, while a refusal by the manager
// also goes to ReportRefused. The observer is told of both outcomes of a queueing attempt.
bool CMachine::AddTask(tagTaskItem task)
{
    CCommuManage* m = commuManage.load();
    if (!m)
        return false;
    const bool accepted = m->UserAddTask(task);
    if (IMachineTaskObserver* o = MachineTaskObserver())
        o->OnTaskQueued(this, task, accepted);
    if (!accepted)
        ReportRefused(task);
    return accepted;
}

void CMachine::ReportRefused(const tagTaskItem& task)
{
    // A request that never went out is said once per connection, not at every rebuild.
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The insert fails for a pair of identity and register that is already known, which ends
        // the repeat here. The three connect methods clear the set, so a new attempt reports its
        // refusals again.
        if (!reportedRefusals.insert({task.nID, task.nRegister}).second)
            return;
    }
    // The register goes into bits 16 to 31 and the event into the low bits: register 0x9001 gives
    // 0x90010000 plus the event. Widening before the shift keeps registers from 0x8000 up from
    // overflowing an int. The post is made after the drive lock is released.
    PostMachineMessage(WM_MACHINE_COMM_ERROR, this,
                       (static_cast<std::int64_t>(task.nRegister & 0xFFFF) << 16) | COMM_EVT_TASK_REFUSED);
}

// Changes the state or period of tasks already queued. The drive's address is put into a copy of
// the action here, because other drives can share the same channel; callers leave the address out.
bool CMachine::ModifyTasks(const tagUserAction& action, u16 value)
{
    CCommuManage* m = commuManage.load();
    if (!m)
        return false;
    tagUserAction a = action;
    a.dwAddress = address;
    const bool accepted = m->UserModifyTask(a, value);
    if (IMachineTaskObserver* o = MachineTaskObserver())
        o->OnTasksModified(this, a, value, accepted);
    return accepted;
}

namespace {

// Leaves the address unset, since ModifyTasks fills it in. The identity bounds matter only for the
// kinds that select by identity; the plain address kind is used without them.
tagUserAction Action(int kind, int what, int idFrom = 0, int idTo = 0, int list = 0)
{
    tagUserAction a;
    a.nAction = kind;
    a.nWhat = what;
    a.nIDFrom = idFrom;
    a.nIDTo = idTo;
    a.nList = list;
    return a;
}

} // namespace

// The identity must match the task that watches the link: WritePeriodic queues the UDP keep-alive
// under the base plus its register, StartHeartbeat queues the heartbeat under the base alone.
// Identity 0 ends the watch.
void CMachine::WatchLink(bool on)
{
    CCommuManage* m = commuManage.load();
    if (!m)
        return;
    const int id = m->UserGetCommuType() == COMMU_ETHERNET_UDP
                       ? TASK_ID_LINK_WATCH + ModelQuirks::KeepAliveRegister(modelKind)
                       : TASK_ID_LINK_WATCH;
    m->UserSetLinkWatch(address, on ? id : 0);
}

void CMachine::MakeAllTasksReady() { ModifyTasks(Action(ACTION_ADDRESS, MODIFY_STATE), TASK_STATE_READY); }

// ---------------------------------------------------------------------------------------------
// Connecting

bool CMachine::ResumeOrRelease(int existsAnswer)
{
    CCommuManage* m = commuManage.load();
    if (!m)
        return false;
    // Only the answer 1 keeps the channel. Its tasks are still queued, so they are made ready
    // again and the connect method returns without building them anew. Callers pass 0 when the
    // held channel is of another kind, which leads to the release below.
    if (existsAnswer == 1) {
        MakeAllTasksReady();
        WaitUnlessConnected();
        return true;
    }
    {
        // The pointer is cleared before the manager is given back, so a method that loads it from
        // now on finds null rather than a channel this drive no longer holds.
        std::lock_guard<std::mutex> probe(probeLock);
        commuManage = nullptr;
    }
    g_CommuAction.RemoveManager(m, this);
    return false;
}

// Needs commuManage set already: the run length depends on the channel kind, and the tasks are
// queued through it. The runs come first because reads are cut along them. The one-off read of the
// type code is queued last.
void CMachine::AfterChannelOpened()
{
    BuildReadRuns();
    RestartWatchReads();
    StartMonitoring();
    ReadBlock(GetTypeCodeAddress(), 0, 1);
}

bool CMachine::ConnectSerial(tagSerialInfo settings)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reportedRefusals.clear();
    }
    CCommuManage* held = commuManage.load();
    // A held channel is either resumed, which ends the connect here, or released before a new one
    // is requested. A channel of another kind is not asked about these settings at all.
    if (held && ResumeOrRelease(held->UserGetCommuType() == COMMU_SERIAL ? held->UserGetIsExist(settings) : 0))
        return true;
    CCommuManage* m = g_CommuAction.GetSerialManager(settings, this);
    if (!m) {
        // The old channel, if there was one, has been released by now, so a failed open leaves the
        // drive without a channel and the state has to say so.
        SetConnState(MACHINE_STATE_DISCONNECTED);
        PostMachineMessage(WM_MACHINE_COMM_ERROR, this, COMM_EVT_OPEN_FAILED);
        return false;
    }
    // Stored before the first task is built: AddTask drops tasks while the pointer is null, and
    // ChannelIsUdp would fall back to the configured link kind.
    commuManage = m;
    if (ModelQuirks::OverridesControlId(modelKind))
        controlID = 127;
    StartHeartbeat();
    AfterChannelOpened();
    return true;
}

bool CMachine::ConnectModbusTcp(u32 ip, u16 port, u16 unit)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reportedRefusals.clear();
    }
    // A drive whose address changed must not go on talking to the old one: the held channel is
    // resumed only for the same address, port and unit.
    CCommuManage* held = commuManage.load();
    // As on a serial line, a channel of another kind counts as the answer 0 and is released.
    if (held && ResumeOrRelease(held->UserGetCommuType() == COMMU_MODBUS_TCP
                                    ? held->UserGetIsExist(static_cast<int>(ip), port, unit, 0)
                                    : 0))
        return true;
    CCommuManage* m = g_CommuAction.GetModbusTCPManager(static_cast<int>(ip), port, unit, this);
    if (!m) {
        SetConnState(MACHINE_STATE_DISCONNECTED);
        PostMachineMessage(WM_MACHINE_COMM_ERROR, this, COMM_EVT_OPEN_FAILED);
        return false;
    }
    // Must come before StartHeartbeat, which queues through this pointer.
    commuManage = m;
    StartHeartbeat();
    AfterChannelOpened();
    return true;
}

bool CMachine::ConnectUdp(u16 dataPort, u16 osciPort)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        reportedRefusals.clear();
    }
    CCommuManage* held = commuManage.load();
    if (held &&
        ResumeOrRelease(held->UserGetCommuType() == COMMU_ETHERNET_UDP ? held->UserGetIsExist(dataPort, osciPort) : 0))
        return true;
    CCommuManage* m = g_CommuAction.GetEthernetUDPManager(dataPort, osciPort, this);
    if (!m) {
        SetConnState(MACHINE_STATE_DISCONNECTED);
        PostMachineMessage(WM_MACHINE_COMM_ERROR, this, COMM_EVT_OPEN_FAILED);
        return false;
    }
    // Must come before WritePeriodic, which queues through this pointer and takes its retry and
    // time limit from the channel kind.
    commuManage = m;
    // UDP drives have no heartbeat read; the keep-alive write watches the link.
    WritePeriodic(ModelQuirks::KeepAliveRegister(modelKind), 1);
    if (ModelQuirks::OverridesControlId(modelKind))
        controlID = 122;
    AfterChannelOpened();
    // Only the drive the views show polls its parameters, and only with a positive setting. The
    // setting is scaled to the milliseconds that task periods use: 5 becomes 5000.
    if (isCurrent && GetFuncodeTime() > 0)
        StartParameterPolling(GetFuncodeTime() * 1000);
    return true;
}

void CMachine::Disconnect()
{
    if (CCommuManage* m = commuManage.load()) {
        // The tasks are deleted while the pointer is still set, because ModifyTasks does nothing
        // without a channel. Other drives on the same channel keep theirs, as the action selects
        // by address.
        ModifyTasks(Action(ACTION_ADDRESS, MODIFY_STATE), TASK_STATE_DELETE);
        {
            std::lock_guard<std::mutex> probe(probeLock);
            commuManage = nullptr;
        }
        g_CommuAction.RemoveManager(m, this);
        // Tested before the state is set below, so a drive that was already known to be
        // disconnected does not announce it a second time.
        if (connState.load() != MACHINE_STATE_DISCONNECTED)
            PostMachineMessage(WM_MACHINE_COMM_ERROR, this, COMM_EVT_DISCONNECTED);
    }
    SetConnState(MACHINE_STATE_DISCONNECTED);
}

void CMachine::ModifyConverterInfo(const tagConverterInfo& info)
{
    // The link is given up before the record changes, and before this method takes the drive lock.
    // Nothing here connects again; that is left to the caller.
    Disconnect();
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (converterFile)
        converterFile->ModifyInfo(&info);
}

// ---------------------------------------------------------------------------------------------
// Reading

bool CMachine::ReadBlock(int reg, int period, int count)
{
    // An empty block counts as read, even without a channel.
    if (count == 0)
        return true;
    if (!commuManage.load())
        return false;
    // Period 0 asks for a single read, other values for a cyclic one. The kind, count and register
    // together form the identity, so the same block asked for twice is one task, and
    // StopParameterWatch can compute the identity again to remove it.
    const int type = period == 0 ? TASK_TYPE_ONCE : TASK_TYPE_CYCLIC;
    const int id = TaskIdBlock(type, count, reg);
    if (type != TASK_TYPE_CYCLIC)
        return AddTask(NewTask(type, id, 3, reg, count, period, &CMachine::OnAnswer));
    // A removed cyclic read stays in the manager until its turn comes, and queueing its identity
    // again only makes that copy ready, at the period it had. So the first read of an identity
    // since it was removed sets its period; a read still running keeps the period it was queued
    // with.
    bool first;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        first = liveCyclicReads.insert(id).second;
    }
    if (!AddTask(NewTask(type, id, 3, reg, count, period, &CMachine::OnAnswer))) {
        if (first) {
            // Taken back when the queueing fails, or the next attempt would not count as the first
            // and would leave an old period in place.
            std::lock_guard<std::recursive_mutex> guard(lock);
            liveCyclicReads.erase(id);
        }
        return false;
    }
    // ModifyTasks takes a 16-bit value, so a period above 65535 is not set this way; the task then
    // has just the period it was queued with.
    if (first && period > 0 && period <= 0xFFFF)
        ModifyTasks(Action(ACTION_ADDRESS_ID, MODIFY_PERIOD, id, id), static_cast<u16>(period));
    return true;
}

void CMachine::ForgetCyclicReads(int idFrom, int idTo)
{
    // Identities compare as unsigned numbers, as the manager selects them.
    const u32 from = static_cast<u32>(idFrom);
    // An upper end of -1 becomes 0xFFFFFFFF and is cut to INT_MAX, so the call with 0 and -1
    // forgets every identity from 0 up. A negative lower end turns into a larger number than this
    // limit and selects nothing.
    const u32 to = std::min(static_cast<u32>(idTo), static_cast<u32>(INT_MAX));
    if (to < from)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Both ends belong to the range: the upper bound is the first identity after idTo.
    liveCyclicReads.erase(liveCyclicReads.lower_bound(static_cast<int>(from)),
                          liveCyclicReads.upper_bound(static_cast<int>(to)));
}

// Cuts a block into pieces of at most MaxRun registers: with a limit of 20, 50 registers from 100
// are read as 20 from 100, 20 from 120 and 10 from 140.
void CMachine::QueueRunsOf(int reg, int count, int period)
{
    const int max = MaxRun();
    for (int done = 0; done < count; done += max)
        ReadBlock(reg + done, period, std::min(max, count - done));
}

bool CMachine::ReadGroup(int group, int period)
{
    if (group < 0 || group >= kGroups)
        return false;
    const CFunCodeGroup* g = funCodeData ? funCodeData->GetGroup(group) : nullptr;
    // A group without parameters has nothing to read and counts as done, whether or not the drive
    // is connected.
    if (!g || g->count == 0)
        return true;
    if (!ChannelConnected() || IndexToAddress(group, 0) == -1)
        return false;
    // Reading by the prepared runs keeps registers that must not be read out of the requests. True
    // means that the reads were requested; single refusals are reported by AddTask.
    for (const tagReadRun& run : GetReadRuns()) {
        if (run.group == group)
            ReadBlock(run.start, period, run.count);
    }
    return true;
}

bool CMachine::ReadAll()
{
    if (!ChannelConnected())
        return false;
    const int hidden = GetHiddenGroup();
    // Queues one-off reads, so a cyclic read of the same run keeps its own identity and goes on.
    for (const tagReadRun& run : GetReadRuns()) {
        if (run.group != hidden)
            ReadBlock(run.start, 0, run.count);
    }
    return true;
}

// Returns the number of runs queued, so 0 also stands for a drive that is not connected, not on
// UDP or of a model that is not polled. The period is in milliseconds and should not be 0, which
// would make each read a single one.
int CMachine::StartParameterPolling(int period)
{
    if (!ChannelConnected() || !LinkIsUdp() || !ModelQuirks::PollsParametersOnUdp(modelKind))
        return 0;
    const int hidden = GetHiddenGroup();
    int queued = 0;
    for (const tagReadRun& run : GetReadRuns()) {
        if (run.group != hidden && ReadBlock(run.start, period, run.count))
            ++queued;
    }
    return queued;
}

// Turns the parameter table into the longest runs that one request can read. Registers 100, 101,
// 102 and 105 of a group give a run of three from 100 and a run of one at 105. The channel must be
// known first, since it sets the limit.
void CMachine::BuildReadRuns()
{
    std::vector<tagReadRun> runs;
    const int max = MaxRun();
    for (int g = 0; g < kGroups && funCodeData; ++g) {
        const CFunCodeGroup* group = funCodeData->GetGroup(g);
        if (!group || group->count == 0)
            continue;
        tagReadRun open;
        bool isOpen = false;
        auto close = [&] {
            if (isOpen)
                runs.push_back(open);
            isOpen = false;
        };
        for (int i = 0; i < group->count; ++i) {
            const tagFunCodeParam* p = group->GetParam(i);
            // A missing parameter, one whose noRead is 2 or more, or one without a register
            // becomes -1 and ends the run, so that no request reads across it.
            const int reg = p && p->noRead < 2 ? IndexToAddress(g, i) : -1;
            if (reg < 0) {
                close();
                continue;
            }
            // A run reads consecutive registers: a parameter whose register does not follow the
            // previous one starts a new run, or its value would be read from the wrong register.
            if (isOpen && reg != open.start + open.count)
                close();
            if (!isOpen) {
                // Opened with count 0, because the increment below counts this first parameter as
                // it does the later ones.
                open = {reg, 0, g};
                isOpen = true;
            }
            ++open.count;
            if (open.count >= max)
                close();
        }
        // Closed at the end of each group even if the next group's registers follow on: ReadGroup
        // and the hidden group's exclusion rely on a run belonging to one group.
        close();
    }
    // The list is built without the lock and put in place in one step, so a reader gets either the
    // old runs or the complete new ones.
    std::lock_guard<std::recursive_mutex> guard(lock);
    readRuns = std::move(runs);
}

// Returns a copy, so callers can queue reads while they walk it without holding the drive lock,
// even if the runs are rebuilt meanwhile.
std::vector<tagReadRun> CMachine::GetReadRuns() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return readRuns;
}

// ---------------------------------------------------------------------------------------------
// Marked parameters

void CMachine::StartParameterWatch(int code)
{
    // A code holds the group in its upper 16 bits and the parameter index in the lower 16:
    // 0x00030005 is parameter 5 of group 3.
    const int reg = IndexToAddress(code >> 16, code & 0xFFFF);
    if (reg < 0)
        return;
    if (LinkIsUdp() && !ModelQuirks::WatchesOnUdp(modelKind))
        return;
    tagReadRun run;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The whole run is watched rather than the one register, so marked parameters that lie
        // close together share a single read.
        auto it = std::find_if(readRuns.begin(), readRuns.end(),
                               [reg](const tagReadRun& r) { return r.start <= reg && reg < r.start + r.count; });
        if (it == readRuns.end())
            return;
        run = *it;
        for (const tagReadRun& w : watchedRuns) {
            if (w.start == run.start && w.count == run.count)
                return;
        }
        // Remembered even while there is no channel; RestartWatchReads queues the read once the
        // drive is connected.
        watchedRuns.push_back(run);
    }
    ReadBlock(run.start, WATCH_READ_PERIOD_MS, run.count);
}

void CMachine::StopParameterWatch(int code)
{
    const int reg = IndexToAddress(code >> 16, code & 0xFFFF);
    if (reg < 0)
        return;
    tagReadRun run;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto it = std::find_if(readRuns.begin(), readRuns.end(),
                               [reg](const tagReadRun& r) { return r.start <= reg && reg < r.start + r.count; });
        if (it == readRuns.end())
            return;
        run = *it;
        // Another marked parameter in the same run keeps the watch.
        const int marks = converterFile ? converterFile->GetMarkCount() : 0;
        // The parameter's own mark must be gone from the converter file before this method is
        // called. Otherwise the loop finds that mark inside the run and the watch stays.
        for (int i = 0; i < marks; ++i) {
            const tagValueInfo* mark = converterFile->GetMark(i);
            if (!mark || mark->nValCount < 1)
                continue;
            const int other = IndexToAddress(mark->nValue[0] >> 16, mark->nValue[0] & 0xFFFF);
            if (other >= run.start && other < run.start + run.count)
                return;
        }
        // Compared by start and length, since the runs may have been rebuilt with other bounds
        // after the watch began.
        auto w = std::find_if(watchedRuns.begin(), watchedRuns.end(),
                              [&run](const tagReadRun& r) { return r.start == run.start && r.count == run.count; });
        if (w == watchedRuns.end())
            return;
        watchedRuns.erase(w);
    }
    // The model's own reads of the group (VQ610 power cells) share the run's identity: the read
    // stays for them.
    if (ModelQuirks::ReadsGroup18(modelKind) && run.group == 18)
        return;
    // Must be formed from the same kind, count and start that ReadBlock used, or the removal would
    // miss the task.
    const int id = TaskIdBlock(TASK_TYPE_CYCLIC, run.count, run.start);
    RemoveTasks(id, id);
}

void CMachine::QueueExtraReads()
{
    // Blocks marked split are cut to the channel's run limit; the others go out as one request.
    for (const ModelQuirks::ExtraBlock& b : ModelQuirks::ExtraBlocks(modelKind, ChannelIsUdp())) {
        if (b.split)
            QueueRunsOf(b.reg, b.count, EXTRA_READ_PERIOD_MS);
        else
            ReadBlock(b.reg, EXTRA_READ_PERIOD_MS, b.count);
    }
    if (ModelQuirks::ReadsGroup18(modelKind))
        ReadGroup(18, EXTRA_READ_PERIOD_MS);
    for (const auto& [g, i] : ModelQuirks::ScalingParameters(modelKind, LinkIsUdp()))
        ReadBlock(IndexToAddress(g, i), EXTRA_READ_PERIOD_MS, 1);
}

void CMachine::RestartWatchReads()
{
    if (!commuManage.load())
        return;
    // Old cyclic reads are deleted before the new ones are queued; the other way round the new
    // ones would be deleted too.
    ModifyTasks(Action(ACTION_ADDRESS_ID_RANGE, MODIFY_STATE, TASK_ID_CYCLIC_READ_FIRST, TASK_ID_CYCLIC_READ_LAST),
                TASK_STATE_DELETE);
    // Goes with the deletion: only a forgotten identity counts as first in ReadBlock, and only
    // then is its period set again.
    ForgetCyclicReads(TASK_ID_CYCLIC_READ_FIRST, TASK_ID_CYCLIC_READ_LAST);
    if (!LinkIsUdp() || ModelQuirks::WatchesOnUdp(modelKind)) {
        std::vector<tagReadRun> watched;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            watched = watchedRuns;
        }
        for (const tagReadRun& run : watched)
            ReadBlock(run.start, WATCH_READ_PERIOD_MS, run.count);
    }
    // The model's own blocks are cyclic reads too: they come back with the watched runs, so that a
    // restart (a changed setting) never ends them.
    QueueExtraReads();
}

// ---------------------------------------------------------------------------------------------
// Monitoring and writing

void CMachine::StartMonitoring()
{
    if (!funCodeData || !funCodeData->statusTable)
        return;
    const tagStatusTable& table = *funCodeData->statusTable;
    const bool udp = LinkIsUdp();
    // One number holds the block for both links, the tens digit for UDP and the ones digit for the
    // others: 21 means block 2 on UDP and block 1 elsewhere.
    auto blockDigit = [udp](const tagStatusItem& it) { return udp ? (it.taskBlock / 10) % 10 : it.taskBlock % 10; };
    auto period = [udp](const tagStatusItem& it) {
        // The refresh class is coded with the same two digits. A class outside the interval table
        // gives period 0.
        const int cls = udp ? (it.refreshRate / 10) % 10 : it.refreshRate % 10;
        return cls >= 0 && cls < REFRESH_CLASS_COUNT ? REFRESH_INTERVAL_TABLE[cls] : 0;
    };
    bool waiting = false;
    // The first row decides the register and period of the whole block. The count is in table
    // rows, so a row without a register inside the block still takes up a place.
    auto queue = [&](int id, int first, int count) {
        tagTaskItem t = NewTask(TASK_TYPE_CYCLIC, id, 3, GetStatusAddress(first), count, period(table.items[first]),
                                &CMachine::OnAnswer);
        // The block that holds the run state stays active during the serial oscilloscope.
        if (first == 0) {
            std::lock_guard<std::recursive_mutex> guard(lock);
            runStateBlockId = id;
            runStateBlockPeriod = t.nPeriod;
        }
        AddTask(t);
        if (!waiting) {
            waiting = true;
            // An answer may already have come back (a request can go out before AddTask returns):
            // a connected drive does not fall back to waiting.
            WaitUnlessConnected();
        }
    };
    int blockStart = -1;
    int lastWithRegister = -1;
    // Rows 0 to 4 with block digits 1, 1, 2, 2, 2 and no register in row 4: row 2 differs from row
    // 0, so rows 0 and 1 are queued with count 2. After the loop the last row with a register is
    // 3, and rows 2 and 3 are queued with count 2.
    for (int p = 0; p < table.count; ++p) {
        if (GetStatusAddress(p) <= 0)
            continue;
        lastWithRegister = p;
        if (blockStart < 0) {
            blockStart = p;
            continue;
        }
        if (blockDigit(table.items[p]) != blockDigit(table.items[blockStart])) {
            queue(TASK_ID_STATUS_NEXT + p, blockStart, p - blockStart);
            blockStart = p;
        }
    }
    // The last block ends at the last item that has a register (a last row without one would
    // otherwise leave the whole block unread).
    if (blockStart >= 0)
        queue(StatusLastBlockId(lastWithRegister), blockStart, lastWithRegister - blockStart + 1);

    const int faultReg = GetFaultAddress();
    if (faultReg > 0) {
        AddTask(NewTask(TASK_TYPE_CYCLIC, TASK_ID_FAULT_WORDS + table.count, 3, faultReg,
                        ModelQuirks::FaultWordCount(modelKind), FAULT_WORD_PERIOD_MS, &CMachine::OnAnswer));
    }
    QueueExtraReads();
}

void CMachine::StartHeartbeat()
{
    tagTaskItem t =
        NewTask(TASK_TYPE_PERIODIC, TASK_ID_LINK_WATCH, 3, 0, 1, HEARTBEAT_PERIOD_MS, &CMachine::OnLinkAnswer);
    // Fixed values replace the user's settings, so the time it takes to notice a lost link does
    // not depend on them.
    t.byRetry = 3;
    t.wTimeOut = ChannelIsUdp() ? 200 : 300;
    AddTask(t);
}

void CMachine::WritePeriodic(int reg, u16 value)
{
    // The register is part of the identity because WatchLink looks for the keep-alive write under
    // the same sum.
    tagTaskItem t =
        NewTask(TASK_TYPE_PERIODIC, TASK_ID_LINK_WATCH + reg, 6, reg, 1, KEEP_ALIVE_PERIOD_MS, &CMachine::OnLinkAnswer);
    t.wData[0] = value;
    if (ChannelIsUdp()) {
        t.byRetry = 3;
        t.wTimeOut = 200;
    }
    AddTask(t);
}

bool CMachine::WriteValue(int reg, u16 value) { return WriteValue(reg, value, {}); }

bool CMachine::HasPendingWrite(int reg) const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // Searches the entries and not the keys, since a write is kept under its tag and not under its
    // register.
    return std::any_of(pendingWrites.begin(), pendingWrites.end(),
                       [reg](const auto& w) { return w.second.reg == reg; });
}

// True means queued, not carried out. The callback is kept only for a parameter's register on a
// connected drive. When the result is false it is not called, so the caller has to report the
// failure itself.
bool CMachine::WriteValue(int reg, u16 value, std::function<void(int result)> refused)
{
    // A drive that does not answer gets no write to carry out whenever it comes back: the value
    // is refused now (the caller reports it), not queued for later. Nothing is sent: the hold of
    // an edit of the register ends, and reads store the drive's value again.
    const auto dropHold = [this, reg] {
        std::lock_guard<std::recursive_mutex> guard(lock);
        pendingWrites.erase(EditHoldKey(reg));
    };
    if (connState.load() == MACHINE_STATE_DISCONNECTED || !commuManage.load()) {
        dropHold();
        return false;
    }
    int tag, id;
    const int code = AddressToIndex(reg);
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The write takes over the hold of the edit that stored its value, and its value before.
        std::optional<u16> heldPrevious;
        if (const auto hold = pendingWrites.find(EditHoldKey(reg)); hold != pendingWrites.end()) {
            heldPrevious = hold->second.previous;
            pendingWrites.erase(hold);
        }
        tag = nextWriteTag++;
        if (nextWriteTag <= 0)
            nextWriteTag = 1;
        // Every write keeps an identity of its own, so that a second write to the register before
        // the first went out is sent after it instead of replacing it (run, then stop).
        id = TASK_ID_WRITE_SEQ_BASE | ((tag & 0xFF) << kWriteIdSequenceShift) | (reg & 0xFFFF);
        // Only a register that belongs to a parameter has a stored value to go back to; a control
        // word, for example, gets no entry unless it is one.
        if (code >= 0 && connState.load() == MACHINE_STATE_CONNECTED) {
            const int g = code >> 16, i = code & 0xFFFF;
            // If the value was 10 and an edit has already stored 20, the entry must keep 10;
            // taking the stored value would keep 20, the very value being written.
            tagPendingWrite w;
            w.group = g;
            w.index = i;
            w.reg = reg;
            // The value before the edit that this write carries: SetValue has usually stored the new
            // value already and kept the one it replaced.
            if (heldPrevious)
                w.previous = *heldPrevious;
            else
                w.previous = (g == lastGroup && i == lastIndex && lastValue == value) ? lastPrevious : values[g][i];
            w.refused = std::move(refused);
            // Entered before the task is queued, because the answer can arrive on another thread
            // before AddTask returns.
            pendingWrites[tag] = std::move(w);
        }
    }
    tagTaskItem t = NewTask(TASK_TYPE_ONCE_FIRST, id, 6, reg, 1, 0, &CMachine::OnAnswer);
    t.wData[0] = value;
    t.nTag = tag;
    if (AddTask(t))
        return true;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // No answer will come for a write that was not queued, so its entry would otherwise stay
    // pending. Without an entry the erase does nothing.
    pendingWrites.erase(tag);
    return false;
}

bool CMachine::WriteMulti(int reg, int count, int functionCode, const u16* words)
{
    // The upper limit keeps the copy below inside the task's data array. A null pointer for the
    // words is allowed and copies nothing.
    if (!commuManage.load() || count < 0 || count > TASK_DATA_WORDS)
        return false;
    tagTaskItem t = NewTask(TASK_TYPE_ONCE_FIRST, TASK_ID_WRITE_BASE + reg, static_cast<u8>(functionCode), reg, count,
                            0, &CMachine::OnOsciWriteAnswer);
    if (words && count > 0)
        std::memcpy(t.wData, words, sizeof(u16) * static_cast<size_t>(count));
    return AddTask(t);
}

bool CMachine::WriteControlWord(u16 value) { return modelRow && WriteValue(modelRow->controlAddr, value); }

void CMachine::RemoveTasks(int idFrom, int idTo)
{
    if (!commuManage.load() || connState.load() != MACHINE_STATE_CONNECTED)
        return;
    // Either end being -1 selects every task of the drive, the link watch included.
    if (idFrom == -1 || idTo == -1) {
        ModifyTasks(Action(ACTION_ADDRESS, MODIFY_STATE), TASK_STATE_DELETE);
        ForgetCyclicReads(0, -1);
    } else {
        ModifyTasks(Action(ACTION_ADDRESS_ID_RANGE, MODIFY_STATE, idFrom, idTo), TASK_STATE_DELETE);
        // Keeps the set of live reads in step with the manager, so a read queued again later gets
        // its new period.
        ForgetCyclicReads(idFrom, idTo);
    }
}

// ---------------------------------------------------------------------------------------------
// Oscilloscope

bool CMachine::StartOsciStream()
{
    // Queued under the plain link watch identity, with no registers to read.
    tagTaskItem t = NewTask(TASK_TYPE_PERIODIC, TASK_ID_LINK_WATCH, 8, 0, 0, OSCI_STREAM_PERIOD_MS, &NoAnswer);
    t.byRetry = 1;
    t.wTimeOut = 10;
    AddTask(t);
    return true;
}

void CMachine::StartOsciPolling()
{
    if (!commuManage.load())
        return;
    // The order matters: everything is suspended first, then the old polls are deleted and the run
    // state block is woken, so that serial time goes to the oscilloscope. Suspending later would
    // stop the woken block and the new polls as well.
    ModifyTasks(Action(ACTION_ADDRESS, MODIFY_STATE), TASK_STATE_SUSPENDED);
    ModifyTasks(Action(ACTION_ADDRESS_ID_RANGE, MODIFY_STATE, TASK_ID_OSCI_POLL, TASK_ID_OSCI_POLL_LAST),
                TASK_STATE_DELETE);
    int keptId;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        keptId = runStateBlockId;
    }
    // StartMonitoring recorded this block when it queued table row 0. It goes on with a period of
    // its own for the time of the oscilloscope.
    if (keptId > 0) {
        ModifyTasks(Action(ACTION_ADDRESS_ID, MODIFY_STATE, keptId, keptId), TASK_STATE_READY);
        ModifyTasks(Action(ACTION_ADDRESS_ID, MODIFY_PERIOD, keptId, keptId), OSCI_KEPT_STATUS_PERIOD_MS);
    }
    // Runs need ascending registers: the items come in the order the channels were chosen.
    std::vector<std::pair<int, int>> items; // (register, item)
    for (int item : GetOsciItems()) {
        const int reg = GetStatusAddress(item);
        if (reg > 0)
            items.push_back({reg, item});
    }
    // Pairs sort by register first, then by item.
    std::stable_sort(items.begin(), items.end());
    auto queue = [this](int start, int count, int item) {
        tagTaskItem t = NewTask(TASK_TYPE_CYCLIC, TASK_ID_OSCI_POLL + (item << 8) + count, 3, start, count,
                                OSCI_POLL_PERIOD_MS, &CMachine::OnAnswer);
        t.byRetry = 2;
        t.wTimeOut = static_cast<u16>(GetComTimeOut());
        AddTask(t);
    };
    int s = 0, n = 0, lastItem = 0;
    for (const auto& [reg, item] : items) {
        // Registers of 0 or less were left out above, so 0 can stand for no run yet.
        if (s == 0) {
            s = reg;
            n = 1;
        } else if (reg - s >= MAX_RUN_MODBUS) {
            queue(s, n, item);
            s = reg;
            n = 1;
        } else {
            // The run reaches up to this register and includes the gap: 100 and 103 give a count
            // of 4, so 101 and 102 are read along.
            n = reg - s + 1;
        }
        lastItem = item;
    }
    if (n > 0)
        queue(s, n, lastItem);
}

void CMachine::StopOsciPolling()
{
    if (!commuManage.load())
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Cleared so that the next oscilloscope session starts with an empty choice of items.
        osciItems.clear();
    }
    ModifyTasks(Action(ACTION_ADDRESS_ID_RANGE, MODIFY_STATE, TASK_ID_OSCI_POLL, TASK_ID_OSCI_POLL_LAST),
                TASK_STATE_DELETE);
    // Wakes the tasks that StartOsciPolling suspended.
    ModifyTasks(Action(ACTION_ADDRESS_ID_RANGE, MODIFY_STATE, 0, 0x40000000), TASK_STATE_READY);
    int keptId, keptPeriod;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        keptId = runStateBlockId;
        keptPeriod = runStateBlockPeriod;
    }
    // Gives the run state block back the period StartMonitoring recorded; without this it would
    // keep the oscilloscope's.
    if (keptId > 0 && keptPeriod > 0)
        ModifyTasks(Action(ACTION_ADDRESS_ID, MODIFY_PERIOD, keptId, keptId), static_cast<u16>(keptPeriod));
}

void CMachine::AddOsciStatusItem(int item, bool restart)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // An item already chosen changes nothing, so the polls are not restarted either.
        if (std::find(osciItems.begin(), osciItems.end(), item) != osciItems.end())
            return;
        osciItems.push_back(item);
    }
    // With restart false a caller can choose several items and start the polls once, at the last
    // one.
    if (restart)
        StartOsciPolling();
}

void CMachine::RemoveOsciStatusItem(int item, bool restart)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto it = std::find(osciItems.begin(), osciItems.end(), item);
        if (it != osciItems.end())
            osciItems.erase(it);
    }
    // Restarts even when the item was not in the list. With no item left, no poll is queued, but
    // the other tasks stay suspended until StopOsciPolling.
    if (restart)
        StartOsciPolling();
}

std::vector<int> CMachine::GetOsciItems() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return osciItems;
}
