#include "CommuManage.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

bool IsCyclicList(int list) { return list == TASK_TYPE_PERIODIC || list == TASK_TYPE_CYCLIC; }

tagTaskItem IdleTask()
{
    tagTaskItem t{};
    t.nType = 0;
    t.nState = TASK_STATE_FINISHED;
    return t;
}

// The manager whose passes this thread is running (its callbacks run inside them), and the one
// this thread is delivering a received block to.
thread_local CCommuManage* t_pRunning = nullptr;
thread_local CCommuManage* t_pDelivering = nullptr;

// Longest sleep of the manage thread while something is queued. It sleeps until the next task
// is due or the request in flight times out, measured on a steady clock; a change of the local
// clock, which moves the time base, can only make a task due sooner than that, and is seen
// within this time.
constexpr u32 MANAGE_LOOK_MAX_MS = 1000;
// While the link is down nothing is answered and every send fails at once: the lists are looked
// at no more often than this.
constexpr u32 MANAGE_LINK_DOWN_LOOK_MS = 50;

} // namespace

CCommuManage::CCommuManage(enCommuType type, std::unique_ptr<CCommuBase> transport)
    : m_type(type), m_transport(std::move(transport))
{
    Init();
}

void CCommuManage::Init()
{
    m_curTask = IdleTask();
    if (m_transport && m_transport->GetCommuType() != m_type)
        m_transport.reset();
    if (m_transport)
        m_transport->SetOwner(this, &SFunCallback_State, &SFunCallback_RecvNormal, &SFunCallback_RecvOscillo,
                              &SFunCallback_Delivered);
}

CCommuManage::~CCommuManage()
{
    if (m_transport)
        m_transport->Disconnect();
    ExitThread_Manage();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_index.clear();
    for (auto& due : m_due)
        due.clear();
    for (auto& list : m_lists)
        list.clear();
    m_refused.clear();
    std::lock_guard<std::mutex> inbox(m_inboxMutex);
    m_inbox.clear();
}

std::uint64_t CCommuManage::IdentityKey(int nID, u32 dwAddress)
{
    return (static_cast<std::uint64_t>(static_cast<u32>(nID)) << 32) | dwAddress;
}

CCommuManage::TaskList::iterator CCommuManage::Enqueue(TaskList& node)
{
    auto it = node.begin();
    const int list = it->item.nType;
    m_lists[list].splice(m_lists[list].end(), node, it);
    it->nOrder = ++m_backOrder[list];
    m_index.emplace(IdentityKey(it->item.nID, it->item.dwAddress), it);
    IndexDue(list, it);
    NoteIfOdd(list, *it);
    return it;
}

void CCommuManage::MoveToBack(int list, TaskList::iterator it)
{
    TaskList& l = m_lists[list];
    l.splice(l.end(), l, it);
    it->nOrder = ++m_backOrder[list];
    NoteIfOdd(list, *it);
}

void CCommuManage::MoveToFront(int list, TaskList::iterator it)
{
    TaskList& l = m_lists[list];
    if (l.begin() != it)
        NoteIfOdd(list, l.front()); // the front it was goes behind it
    l.splice(l.begin(), l, it);
    it->nOrder = --m_frontOrder[list];
}

void CCommuManage::SetLastTime(int list, TaskList::iterator it, int nLastTime)
{
    UnindexDue(list, it);
    it->item.nLastTime = nLastTime;
    IndexDue(list, it);
    if (it != m_lists[list].begin())
        NoteIfOdd(list, *it);
}

void CCommuManage::SetPeriod(int list, TaskList::iterator it, int nPeriod)
{
    UnindexDue(list, it);
    it->item.nPeriod = nPeriod;
    IndexDue(list, it);
}

std::int64_t CCommuManage::DueTimeOf(const tagQueuedTask& q)
{
    return static_cast<std::int64_t>(q.item.nLastTime) + q.item.nPeriod;
}

void CCommuManage::IndexDue(int list, TaskList::iterator it)
{
    if (!IsCyclicList(list))
        return;
    it->due = m_due[list].emplace(DueTimeOf(*it), it);
    m_nLatestSend[list] = std::max<std::int64_t>(m_nLatestSend[list], it->item.nLastTime);
}

void CCommuManage::UnindexDue(int list, TaskList::iterator it)
{
    if (IsCyclicList(list))
        m_due[list].erase(it->due);
}

CCommuManage::TaskList::iterator CCommuManage::EraseTask(int list, TaskList::iterator it)
{
    UnindexDue(list, it);
    auto range = m_index.equal_range(IdentityKey(it->item.nID, it->item.dwAddress));
    for (auto e = range.first; e != range.second; ++e) {
        if (e->second == it) {
            m_index.erase(e);
            break;
        }
    }
    return m_lists[list].erase(it);
}

void CCommuManage::SetClock(CCommuClock* pClock)
{
    m_pClock.store(pClock ? pClock : &CCommuSystemClock::Instance());
    Wake();
}

u32 CCommuManage::Now() const { return m_pClock.load()->Now(); }

u32 CCommuManage::UserGetMillisecond() { return CCommuSystemClock::Instance().Now(); }

void CCommuManage::WakeManageWithin(u32 ms)
{
    if (ms == LOOK_NONE)
        return; // nothing to look at until something changes, which wakes the thread itself
    // A clock of a test moves only when told to: the manage thread then looks every millisecond.
    const bool bRealTime = m_pClock.load() == &CCommuSystemClock::Instance();
    if (ms > 1 && !bRealTime)
        ms = 1;
    if (ms > MANAGE_LOOK_MAX_MS)
        ms = MANAGE_LOOK_MAX_MS;
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::lock_guard<std::mutex> guard(m_wakeMutex);
    // The lists count whole milliseconds, so one due time read a moment apart comes out up to a
    // millisecond apart here: a time less than a millisecond before the one set is that same time,
    // and waking the thread for it would only make it sleep again.
    if (ms > 0 && m_wakeAt != std::chrono::steady_clock::time_point::max() &&
        m_wakeAt - at < std::chrono::milliseconds(1))
        return;
    if (at < m_wakeAt) {
        m_wakeAt = at;
        m_wakeCv.notify_all();
    }
}

void CCommuManage::WaitForManageWork()
{
    using clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> guard(m_wakeMutex);
    while (!m_exit.load()) {
        if (m_wakeAt == clock::time_point::max()) {
            // Nothing to watch: sleep until something comes up (a look a second costs nothing).
            const bool timedOut = m_wakeCv.wait_for(guard, std::chrono::seconds(1)) == std::cv_status::timeout;
            m_nWakeups.fetch_add(1, std::memory_order_relaxed);
            if (timedOut)
                break;
        } else if (clock::now() >= m_wakeAt) {
            break;
        } else {
            m_wakeCv.wait_until(guard, m_wakeAt);
            m_nWakeups.fetch_add(1, std::memory_order_relaxed);
        }
    }
    m_wakeAt = clock::time_point::max();
}

bool CCommuManage::IsOneShotWrite(enCommuType type, const tagTaskItem& t)
{
    if (t.nType != TASK_TYPE_ONCE_FIRST && t.nType != TASK_TYPE_ONCE)
        return false;
    if (type == COMMU_ETHERNET_UDP)
        return t.byFunCode == UDP_CMD_WRITE_REGISTER || t.byFunCode == UDP_CMD_WRITE_REGISTERS;
    return t.byFunCode == MODBUS_FUN_WRITE_REGISTER || t.byFunCode == MODBUS_FUN_WRITE_REGISTERS;
}

bool CCommuManage::UserAddTask(tagTaskItem task)
{
    if (static_cast<unsigned>(task.nType) > 3u)
        return false;
    if (IsCyclicList(task.nType)) {
        if (task.nPeriod == 0)
            return false;
    } else {
        task.nPeriod = 0;
    }
    if (task.nState != TASK_STATE_READY || task.nLastTime != 0 || task.wTimeOut == 0 || task.byRetry == 0)
        return false;
    task.byRetryReload = task.byRetry;
    if (!m_transport)
        return false;
    const unsigned count = static_cast<unsigned>(task.nCount);
    switch (m_type) {
    case COMMU_ETHERNET_UDP:
        if (task.byFunCode == UDP_CMD_READ_REGISTERS || task.byFunCode == UDP_CMD_WRITE_REGISTERS) {
            // A count of 0 would go out as a request no drive can answer.
            if (count == 0 || count > 100)
                return false;
        } else if (task.byFunCode == UDP_CMD_WRITE_REGISTER) {
            if (count != 1)
                return false;
        } else if (task.byFunCode == UDP_CMD_OSCILLO_REQUEST) {
            task.nRegister = 0;
            task.nID = 0;
        } else {
            return false;
        }
        break;
    case COMMU_SERIAL:
    case COMMU_MODBUS_TCP:
        if (task.byFunCode == MODBUS_FUN_READ_REGISTERS ||
            (task.byFunCode == MODBUS_FUN_WRITE_REGISTERS && m_type == COMMU_SERIAL)) {
            if (count == 0 || count > 16)
                return false;
        } else if (task.byFunCode == MODBUS_FUN_WRITE_REGISTER) {
            if (count != 1)
                return false;
        } else {
            // Function 16 has no Modbus-TCP frame: refusing it beats a task that can only time out.
            return false;
        }
        break;
    case COMMU_ETHERNET_TCP: break;
    }
    task.nFrameLen = 0;

    if (m_type == COMMU_ETHERNET_UDP) {
        std::lock_guard<std::mutex> peers(m_peerMutex);
        m_peers.insert(task.dwAddress);
    }

    // The list node is made before the lock is taken: under it, queueing only links the node.
    TaskList node(1);
    node.front().item = task;
    // Answers and passes go first: a caller that queues task after task must not keep an answer
    // waiting for the lock until it is done (callbacks, which hold the lock, never wait here).
    if (!t_pRunning)
        for (int n; (n = m_nServiceWaiting.load()) != 0;)
            m_nServiceWaiting.wait(n);
    std::unique_lock<std::recursive_mutex> lists(m_lock, std::try_to_lock);
    if (!lists.owns_lock()) {
        // The lists are busy, mostly with a callback that has just told this caller its answer:
        // rather than wait for it, the task is left where the next holder of the lists takes it.
        // A few tasks at most, so that taking them in never holds the lock for long.
        bool left = false;
        {
            std::lock_guard<std::mutex> inbox(m_inboxMutex);
            // A callback never waits for another manager's lock, however many it queues.
            if (m_nInbox < INBOX_MAX || t_pRunning) {
                m_inbox.splice(m_inbox.end(), node);
                ++m_nInbox;
                m_bInbox.store(true);
                left = true;
            }
        }
        if (left) {
            if (!m_bInFlight.load())
                RunPasses(RUNNER_CALLER);
            return true;
        }
        lists.lock();
    }
    DrainInbox();
    bool clash = false;
    const bool bIdle = QueueTask(node, &clash);
    lists.unlock();
    if (clash)
        return false;
    // While an exchange is in flight, its end runs the next pass; otherwise the task may be sent
    // at once, on this thread.
    if (bIdle)
        RunPasses(RUNNER_CALLER);
    return true;
}

std::unique_lock<std::recursive_mutex> CCommuManage::LockForService()
{
    std::unique_lock<std::recursive_mutex> guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock()) {
        m_nServiceWaiting.fetch_add(1);
        guard.lock();
        if (m_nServiceWaiting.fetch_sub(1) == 1)
            m_nServiceWaiting.notify_all();
    }
    return guard;
}

void CCommuManage::DrainInbox()
{
    if (!m_bInbox.load())
        return;
    TaskList tasks;
    {
        std::lock_guard<std::mutex> inbox(m_inboxMutex);
        tasks.splice(tasks.end(), m_inbox);
        m_nInbox = 0;
        m_bInbox.store(false);
    }
    while (!tasks.empty()) {
        TaskList node;
        node.splice(node.end(), tasks, tasks.begin());
        bool clash = false;
        QueueTask(node, &clash);
        if (clash) {
            // Its caller was told it was queued: the refusal reaches it through its callback.
            m_refused.splice(m_refused.end(), node);
            Wake();
        }
    }
}

bool CCommuManage::QueueTask(TaskList& node, bool* pClash)
{
    const tagTaskItem& task = node.front().item;
    const bool bIdle = m_curTask.nState != TASK_STATE_WAITING;
    const bool write = IsOneShotWrite(m_type, task);
    tagQueuedTask* pUnsentWrite = nullptr;
    tagQueuedTask* pMatch = nullptr;
    tagQueuedTask* pLive = nullptr; // the first match not marked for deletion
    auto sameRequest = [&task](const tagTaskItem& q) {
        return q.byFunCode == task.byFunCode && q.nRegister == task.nRegister && q.nCount == task.nCount;
    };
    // The first match in the order of service (list by list, front to back), as a scan of all
    // four lists would meet it.
    auto before = [](const tagQueuedTask* a, const tagQueuedTask* b) {
        return !b || a->item.nType < b->item.nType || (a->item.nType == b->item.nType && a->nOrder < b->nOrder);
    };
    auto range = m_index.equal_range(IdentityKey(task.nID, task.dwAddress));
    for (auto e = range.first; e != range.second; ++e) {
        tagQueuedTask& q = *e->second;
        if (before(&q, pMatch))
            pMatch = &q;
        if (q.item.nState != TASK_STATE_DELETE && before(&q, pLive))
            pLive = &q;
        if (write && IsOneShotWrite(m_type, q.item) && q.item.nState == TASK_STATE_READY && q.item.nLastTime == 0 &&
            q.qwSerial != m_qwCurSerial && before(&q, pUnsentWrite))
            pUnsentWrite = &q;
    }
    if (write) {
        // A write is never lost: one not yet sent takes the new data, otherwise the new write
        // goes behind the one already on its way.
        if (pUnsentWrite) {
            tagTaskItem& old = pUnsentWrite->item;
            old.byFunCode = task.byFunCode;
            old.nRegister = task.nRegister;
            old.nCount = task.nCount;
            std::memcpy(old.wData, task.wData, sizeof(old.wData));
            old.wTimeOut = task.wTimeOut;
            old.byRetry = task.byRetry;
            old.byRetryReload = task.byRetryReload;
            old.pCallBack = task.pCallBack;
            old.pUser = task.pUser;
            old.nTag = task.nTag;
            return bIdle;
        }
    } else if (pLive) {
        // The identity is taken by a task that asks for something else: queueing this one would
        // leave one of the two requests unserved while both callers were told they were queued.
        if (!sameRequest(pLive->item)) {
            if (pClash)
                *pClash = true;
            return bIdle;
        }
        if (pLive->item.nState == TASK_STATE_SUSPENDED) {
            pLive->item.nState = TASK_STATE_READY;
            NoteIfOdd(pLive->item.nType, *pLive);
        }
        return bIdle;
    } else if (pMatch && sameRequest(pMatch->item)) {
        pMatch->item.nState = TASK_STATE_READY;
        NoteIfOdd(pMatch->item.nType, *pMatch);
        return bIdle;
    }
    node.front().qwSerial = m_qwNextSerial++;
    Enqueue(node);
    return bIdle;
}

bool CCommuManage::UserModifyTask(tagUserAction action, u16 wValue)
{
    switch (action.nWhat) {
    case MODIFY_STATE:
        if (wValue > 2)
            return false;
        break;
    case MODIFY_PERIOD:
    case MODIFY_TIMEOUT:
        if (wValue == 0)
            return false;
        break;
    case MODIFY_RETRY:
        // Only the low byte is kept; 0 sends would end every later run unanswered yet "accepted".
        if ((wValue & 0xFF) == 0)
            return false;
        break;
    default: return false;
    }
    if (static_cast<unsigned>(action.nAction) > 4u)
        return false;
    if (action.nAction == ACTION_ADDRESS_ID_RANGE && static_cast<u32>(action.nIDTo) < static_cast<u32>(action.nIDFrom))
        return false;

    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DrainInbox();
    for (int l = 0; l < TASK_LIST_COUNT; ++l) {
        if (action.nAction == ACTION_LIST_ADDRESS && l != action.nList)
            continue;
        for (auto it = m_lists[l].begin(); it != m_lists[l].end(); ++it) {
            tagQueuedTask& q = *it;
            tagTaskItem& t = q.item;
            bool selected = false;
            switch (action.nAction) {
            case ACTION_ALL_TASK: selected = true; break;
            case ACTION_LIST_ADDRESS:
            case ACTION_ADDRESS: selected = t.dwAddress == action.dwAddress; break;
            case ACTION_ADDRESS_ID: selected = t.dwAddress == action.dwAddress && t.nID == action.nIDFrom; break;
            case ACTION_ADDRESS_ID_RANGE:
                selected = t.dwAddress == action.dwAddress &&
                           static_cast<u32>(t.nID) >= static_cast<u32>(action.nIDFrom) &&
                           static_cast<u32>(t.nID) <= static_cast<u32>(action.nIDTo);
                break;
            }
            if (!selected)
                continue;
            switch (action.nWhat) {
            case MODIFY_STATE:
                if (wValue == TASK_STATE_SUSPENDED && !IsCyclicList(l))
                    break;
                // A run that is over stays over: its callback is due, and a write that was ended
                // unanswered must never go out again when its drive is made ready.
                if (wValue == TASK_STATE_READY && t.nState == TASK_STATE_FINISHED)
                    break;
                if (t.nState == TASK_STATE_WAITING) {
                    // The exchange in flight for this task is over: a late answer is not stored
                    // in it. Its send brought no outcome, so it is not counted: the task is sent
                    // again rather than reporting a run that was never answered.
                    if (q.qwSerial == m_qwCurSerial)
                        CleanCurrentTask();
                    if (t.byRetry < 0xFF)
                        ++t.byRetry;
                }
                t.nState = wValue;
                NoteIfOdd(l, q);
                break;
            case MODIFY_PERIOD: SetPeriod(l, it, wValue); break;
            case MODIFY_TIMEOUT: t.wTimeOut = wValue; break;
            case MODIFY_RETRY: t.byRetryReload = static_cast<u8>(wValue); break;
            }
        }
    }
    Wake();
    return true;
}

void CCommuManage::UserRemoveUserTasks(void* pUser)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DrainInbox();
    m_refused.remove_if([pUser](const tagQueuedTask& q) { return q.item.pUser == pUser; });
    std::set<u32> left; // drive addresses of the tasks dropped here
    for (auto& list : m_lists) {
        for (auto it = list.begin(); it != list.end();) {
            if (it->item.pUser != pUser) {
                ++it;
                continue;
            }
            left.insert(it->item.dwAddress);
            if (it->qwSerial == m_qwCurSerial)
                CleanCurrentTask();
            // The front task may be the one whose callback runs now; it is removed there.
            if (it == list.begin() && it->item.nState == TASK_STATE_FINISHED) {
                it->item.nState = TASK_STATE_DELETE;
                ++it;
            } else {
                it = EraseTask(static_cast<int>(&list - m_lists), it);
            }
        }
    }
    // A drive that gave the manager back no longer streams to it: its address is forgotten
    // unless a task of another user still names it.
    for (auto& list : m_lists)
        for (auto& q : list)
            if (q.item.pUser != pUser)
                left.erase(q.item.dwAddress);
    if (!left.empty()) {
        for (u32 address : left)
            m_linkWatch.erase(address);
        std::lock_guard<std::mutex> peers(m_peerMutex);
        for (u32 address : left)
            m_peers.erase(address);
    }
    Wake();
}

void CCommuManage::UserSetLinkWatch(u32 dwAddress, int nID)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (nID == 0)
        m_linkWatch.erase(dwAddress);
    else
        m_linkWatch[dwAddress] = nID;
}

void CCommuManage::StartLinkWatch(const tagTaskItem& timedOut)
{
    // Once a run: the first send of a run that goes unanswered calls the watch, the retries
    // after it do not.
    if (static_cast<int>(timedOut.byRetry) + 1 != static_cast<int>(timedOut.byRetryReload))
        return;
    // Periodic tasks are the watches themselves and the oscilloscope's stream request, whose
    // unanswered sends are ordinary: they call no watch.
    if (timedOut.nType == TASK_TYPE_PERIODIC)
        return;
    const auto w = m_linkWatch.find(timedOut.dwAddress);
    if (w == m_linkWatch.end() || w->second == timedOut.nID)
        return;
    auto range = m_index.equal_range(IdentityKey(w->second, timedOut.dwAddress));
    for (auto e = range.first; e != range.second; ++e) {
        const TaskList::iterator it = e->second;
        const int list = it->item.nType;
        // Only a watch that waits for its turn: not one that is suspended, going, or the task
        // that timed out itself.
        if (!IsCyclicList(list) || it->item.nState != TASK_STATE_READY)
            continue;
        SetLastTime(list, it, 0); // due at once
        it->byResult = TASK_RESULT_OK;
        MoveToFront(list, it);
        // A task with sends left stays failed at the front of its list and is sent again after
        // the watch has run. One whose last send went unanswered ends first: its failure must
        // not come after what the watch finds.
        if (timedOut.byRetry > 0)
            m_nCursor = list;
        return;
    }
}

void CCommuManage::FailQueuedWrites(u32 dwAddress)
{
    for (int l = 0; l < TASK_LIST_COUNT; ++l) {
        for (auto& q : m_lists[l]) {
            tagTaskItem& t = q.item;
            if (t.dwAddress != dwAddress || !IsOneShotWrite(m_type, t) || t.nState == TASK_STATE_DELETE ||
                t.nState == TASK_STATE_FINISHED)
                continue;
            if (t.nState == TASK_STATE_WAITING && q.qwSerial == m_qwCurSerial)
                CleanCurrentTask();
            // Finished unanswered: its callback follows when its turn comes, it is not sent again.
            t.nState = TASK_STATE_FINISHED;
            q.byResult = TASK_RESULT_TIMEOUT;
        }
    }
}

bool CCommuManage::UserGetTaskIsAllEmpty()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DrainInbox();
    for (auto& list : m_lists)
        if (!list.empty())
            return false;
    return true;
}

int CCommuManage::UserGetTaskNum(int nList, int nAddress)
{
    if (static_cast<unsigned>(nList) > 3u)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DrainInbox();
    int n = 0;
    for (auto& q : m_lists[nList])
        if (q.item.dwAddress == static_cast<u32>(nAddress))
            ++n;
    return n;
}

enTaskState CCommuManage::UserGetTaskState()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<enTaskState>(m_curTask.nState);
}

bool CCommuManage::UserConnect()
{
    if (!m_transport || !m_transport->Connect())
        return false;
    return CreateThread_Manage();
}

void CCommuManage::UserDisconnect()
{
    if (m_transport)
        m_transport->Disconnect();
    ExitThread_Manage();
}

bool CCommuManage::CreateThread_Manage()
{
    if (m_manageThread.joinable())
        return true;
    m_exit.store(false);
    try {
        m_manageThread = std::thread([this] { ThreadProc_Manage(); });
    } catch (...) {
        m_exit.store(true);
        return false;
    }
    return true;
}

void CCommuManage::ExitThread_Manage()
{
    {
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_exit.store(true);
        m_wakeCv.notify_all();
    }
    if (m_manageThread.joinable() && m_manageThread.get_id() != std::this_thread::get_id())
        m_manageThread.join();
}

void CCommuManage::UserSetOscilloCallBack(OscilloCallBackFunc pCallBack, void* pUser)
{
    std::lock_guard<std::recursive_mutex> guard(m_oscMutex);
    m_pOscilloCallBack = pCallBack;
    m_pOscilloUser = pUser;
}

void CCommuManage::SFunCallback_State(void* pOwner, enCommuType, enCommuState state)
{
    auto* self = static_cast<CCommuManage*>(pOwner);
    {
        // Bytes gathered on a connection that went away never belong to an answer on the next
        // one. Called with the transport's lock held, so the order transport, manager is kept.
        // The state changes under the lock, where a pass looks at it together with the lists.
        std::lock_guard<std::recursive_mutex> guard(self->m_lock);
        self->m_tcpAnswer.Reset();
        self->m_rtuAnswer.Reset();
        self->m_commuState.store(state);
        // The request in flight went with the link: its send is over, unanswered, now rather than
        // at its time-out.
        if (state != COMMU_CONNECTED && self->m_curTask.nState == TASK_STATE_WAITING) {
            const tagTaskItem lost = self->m_curTask;
            self->m_byCurResult = TASK_RESULT_TIMEOUT;
            self->UpdateCurrentTask(TASK_STATE_FAILED);
            self->StartLinkWatch(lost);
        }
    }
    self->Wake();
}

void CCommuManage::SFunCallback_RecvNormal(void* pOwner, enCommuType, const u8* pData, u32 dwPeer, int nLength)
{
    auto* self = static_cast<CCommuManage*>(pOwner);
    if (!self->m_transport)
        return;
    CCommuManage* const outer = t_pDelivering;
    t_pDelivering = self;
    switch (self->m_type) {
    case COMMU_ETHERNET_UDP: self->EthernetUDP_DealWith_RecvNormal(pData, dwPeer, nLength); break;
    case COMMU_SERIAL: self->Serial_DealWith_RecvNormal(pData, dwPeer, nLength); break;
    case COMMU_MODBUS_TCP: self->ModbusTCP_DealWith_RecvNormal(pData, dwPeer, nLength); break;
    case COMMU_ETHERNET_TCP: break;
    }
    t_pDelivering = outer;
}

void CCommuManage::SFunCallback_Delivered(void* pOwner)
{
    auto* self = static_cast<CCommuManage*>(pOwner);
    // The exchange is over: its callback and the next request follow here, without waking the
    // manage thread.
    if (self->m_bAnswerTaken.exchange(false))
        self->RunPasses(RUNNER_ANSWER);
}

void CCommuManage::SFunCallback_RecvOscillo(void* pOwner, enCommuType, const u8* pData, u32 dwPeer, int nLength)
{
    auto* self = static_cast<CCommuManage*>(pOwner);
    if (self->m_type == COMMU_ETHERNET_UDP && self->m_transport)
        self->EthernetUDP_DealWith_RecvOscillo(pData, dwPeer, nLength);
}

void CCommuManage::CleanCurrentTask()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bInFlight.store(false);
    m_curTask = IdleTask();
    m_qwCurSerial = 0;
    m_rtuAnswer.Reset();
}

void CCommuManage::UpdateCurrentTask(enTaskState state)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_curTask.nState = state;
    const int type = m_curTask.nType;
    if (m_qwCurSerial != 0 && static_cast<unsigned>(type) <= 3u && !m_lists[type].empty()) {
        tagQueuedTask& front = m_lists[type].front();
        // Only the send still waiting for its answer takes it; a task that timed out, or was made
        // ready, suspended or deleted meanwhile, does not.
        if (front.qwSerial == m_qwCurSerial && front.item.nState == TASK_STATE_WAITING) {
            front.item.nState = state;
            const int n =
                m_curTask.nCount < 0 ? 0 : (m_curTask.nCount > TASK_DATA_WORDS ? TASK_DATA_WORDS : m_curTask.nCount);
            std::memcpy(front.item.wData, m_curTask.wData, sizeof(u16) * static_cast<size_t>(n));
            front.byResult = m_byCurResult;
        }
    }
    CleanCurrentTask();
    // The next pass follows on the receive thread once the block is delivered; taken any other
    // way, the answer is followed up by the pass running on this thread or by the manage thread.
    if (t_pDelivering == this) {
        m_bAnswerTaken.store(true);
    } else {
        m_bPassWanted.store(true);
        if (t_pRunning != this)
            Wake();
    }
}

void CCommuManage::ApplyVerdict(const tagAnswerVerdict& verdict)
{
    if (verdict.kind == tagAnswerVerdict::NONE)
        return;
    if (verdict.bPurge && m_transport)
        m_transport->ClearComBuf();
    m_byCurResult = verdict.byResult;
    UpdateCurrentTask(verdict.kind == tagAnswerVerdict::FINISHED ? TASK_STATE_FINISHED : TASK_STATE_FAILED);
}

void CCommuManage::Serial_DealWith_RecvNormal(const u8* pData, u32, int nLength)
{
    const auto guard = LockForService();
    if (m_curTask.nState != TASK_STATE_WAITING) {
        m_rtuAnswer.Reset();
        return;
    }
    // Judged byte by byte, however the bytes were grouped on their way here.
    for (int i = 0; i < nLength; ++i) {
        const tagAnswerVerdict verdict = m_rtuAnswer.Feed(pData[i], m_curTask);
        if (verdict.kind != tagAnswerVerdict::NONE) {
            ApplyVerdict(verdict);
            return;
        }
    }
}

void CCommuManage::ModbusTCP_DealWith_RecvNormal(const u8* pData, u32, int nLength)
{
    const auto guard = LockForService();
    // The byte stream is followed even while nothing waits, so that a late answer does not
    // put the next one out of step.
    tagTaskItem idle = IdleTask();
    tagTaskItem& task = m_curTask.nState == TASK_STATE_WAITING ? m_curTask : idle;
    const u16 tid = m_curTask.nState == TASK_STATE_WAITING ? m_wTransaction : static_cast<u16>(m_wTransaction + 1);
    const tagAnswerVerdict verdict = m_tcpAnswer.Feed(pData, nLength, tid, task);
    if (&task == &m_curTask)
        ApplyVerdict(verdict);
}

void CCommuManage::EthernetUDP_DealWith_RecvNormal(const u8* pData, u32 dwSender, int nLength)
{
    const auto guard = LockForService();
    if (m_curTask.nState != TASK_STATE_WAITING)
        return;
    ApplyVerdict(CheckUdpAnswer(pData, nLength, dwSender, m_curTask));
}

void CCommuManage::EthernetUDP_DealWith_RecvOscillo(const u8* pData, u32 dwSender, int nLength)
{
    {
        std::lock_guard<std::mutex> peers(m_peerMutex);
        if (m_peers.find(dwSender) == m_peers.end())
            return;
    }
    tagOscilloPacket packet;
    if (!ParseOscilloDatagram(pData, nLength, packet))
        return;
    std::lock_guard<std::recursive_mutex> guard(m_oscMutex);
    if (m_pOscilloCallBack) {
        // The records lie in the transport's own receive buffer, which the receiver may change.
        auto* records = reinterpret_cast<tagEthernetOscilloBody*>(const_cast<u8*>(packet.pRecords));
        m_pOscilloCallBack(m_pOscilloUser, dwSender, packet.wCount, packet.wExtra, packet.dwPacket, records);
    }
}

void CCommuManage::ErgodicList(enTaskType list)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    DrainInbox();
    TaskList& l = m_lists[list];
    if (l.size() <= 1)
        return;
    const std::int64_t now = Now();
    auto best = l.end();
    if (IsCyclicList(list) && m_nLatestSend[list] <= now) {
        // Every task was last sent today: the most overdue one is the one due first, the first
        // such in the list on ties, and overdue when it was due before now.
        const auto first = m_due[list].begin();
        if (first->first < now) {
            best = first->second;
            for (auto tie = std::next(first); tie != m_due[list].end() && tie->first == first->first; ++tie)
                if (tie->second->nOrder < best->nOrder)
                    best = tie->second;
        }
    } else {
        std::int64_t bestOver = 0;
        std::int64_t latest = 0;
        for (auto it = l.begin(); it != l.end(); ++it) {
            latest = std::max<std::int64_t>(latest, it->item.nLastTime);
            std::int64_t elapsed = now - it->item.nLastTime;
            if (elapsed < 0)
                elapsed += COMMU_MS_PER_DAY;
            const std::int64_t over = elapsed - it->item.nPeriod;
            if (over > bestOver) {
                bestOver = over;
                best = it;
            }
        }
        if (IsCyclicList(list))
            m_nLatestSend[list] = latest;
    }
    if (best != l.end() && best != l.begin())
        MoveToFront(list, best);
}

bool CCommuManage::IsOddTask(const tagQueuedTask& q)
{
    const tagTaskItem& t = q.item;
    if (t.nState == TASK_STATE_SUSPENDED)
        return false;
    return t.nState != TASK_STATE_READY || q.byResult != TASK_RESULT_OK || t.nLastTime == 0;
}

void CCommuManage::NoteIfOdd(int list, const tagQueuedTask& q)
{
    if (IsCyclicList(list) && IsOddTask(q))
        m_bOddTasks = true;
}

// Milliseconds until the task needs a pass on its own; 0 when it needs one now.
u32 CCommuManage::LookMs(int list, const tagQueuedTask& q, u32 now)
{
    const tagTaskItem& t = q.item;
    switch (t.nState) {
    case TASK_STATE_SUSPENDED: return LOOK_NONE; // only a change makes it go again
    case TASK_STATE_READY: {
        // As the due test of the pass sees it.
        if (!IsCyclicList(list) || t.nLastTime == 0)
            return 0;
        u32 limit = 0;
        if (q.byResult == TASK_RESULT_OK)
            limit = static_cast<u32>(t.nPeriod);
        else if (q.byResult == TASK_RESULT_TIMEOUT)
            limit = t.wTimeOut;
        const u32 elapsed = now - static_cast<u32>(t.nLastTime);
        return elapsed >= limit ? 0 : limit - elapsed;
    }
    case TASK_STATE_WAITING: {
        std::int64_t elapsed = static_cast<std::int64_t>(now) - t.nLastTime;
        if (elapsed < 0)
            elapsed += COMMU_MS_PER_DAY;
        if (elapsed >= t.wTimeOut)
            return 0;
        u32 ms = static_cast<u32>(t.wTimeOut - elapsed);
        // Answered in time, a cyclic task comes due again one period after this send: the
        // answer's own pass finds the same time, so it need not wake the thread.
        if (IsCyclicList(list) && elapsed < t.nPeriod)
            ms = std::min(ms, static_cast<u32>(t.nPeriod - elapsed));
        return ms;
    }
    default: return 0; // a retry, a callback or a removal is due
    }
}

u32 CCommuManage::NextLookMs(u32 now)
{
    u32 next = LOOK_NONE;
    bool odd = false;
    for (int l = 0; l < TASK_LIST_COUNT; ++l) {
        const TaskList& list = m_lists[l];
        if (list.empty())
            continue;
        if (IsCyclicList(l) && !m_bOddTasks && m_nLatestSend[l] <= now) {
            // Apart from the front, every task is suspended or waits for its period: the first
            // of those in the due order that is not suspended is the next of them to come due.
            const u32 front = LookMs(l, list.front(), now);
            if (front == 0)
                return 0;
            next = std::min(next, front);
            for (const auto& due : m_due[l]) {
                const tagQueuedTask& q = *due.second;
                if (&q == &list.front() || q.item.nState == TASK_STATE_SUSPENDED)
                    continue;
                const u32 ms = LookMs(l, q, now);
                if (ms == 0)
                    return 0;
                next = std::min(next, ms);
                break;
            }
            continue;
        }
        std::int64_t latest = 0;
        for (const auto& q : list) {
            const u32 ms = LookMs(l, q, now);
            if (ms == 0)
                return 0;
            next = std::min(next, ms);
            latest = std::max<std::int64_t>(latest, q.item.nLastTime);
            if (IsCyclicList(l) && &q != &list.front() && IsOddTask(q))
                odd = true;
        }
        if (IsCyclicList(l))
            m_nLatestSend[l] = latest;
    }
    // A look at every task found none out of the due order (apart from the fronts): the next
    // looks may go by it again.
    m_bOddTasks = odd;
    return next;
}

CCommuManage::TaskList::iterator CCommuManage::FirstDueReady(int list, u32 now)
{
    TaskList& l = m_lists[list];
    if (!IsCyclicList(list) || m_nLatestSend[list] > now)
        return l.end();
    // Suspended tasks keep the place of their last send in the due order, ahead of the others: a
    // few are stepped over here, many are left to the turn.
    int stepped = 0;
    for (const auto& due : m_due[list]) {
        if (due.first > now)
            break; // neither this task nor any after it is due
        const tagQueuedTask& q = *due.second;
        if (q.item.nState == TASK_STATE_READY && q.byResult == TASK_RESULT_OK)
            return due.second;
        if (++stepped >= 64)
            break;
    }
    return l.end();
}

int CCommuManage::Serial_DealWith_SendNormal(u8* out)
{
    m_rtuAnswer.Reset();
    return BuildRtuRequest(m_curTask, out);
}

int CCommuManage::ModbusTCP_DealWith_SendNormal(u8* out)
{
    // Every request carries a transaction of its own; only the answer with it is taken. The
    // stream reassembly is kept, so that a late answer does not put the next one out of step.
    ++m_wTransaction;
    return BuildModbusTcpRequest(m_curTask, m_wTransaction, out);
}

int CCommuManage::EthernetUDP_DealWith_SendNormal(u8* out, u32& dwDest)
{
    dwDest = m_curTask.dwAddress;
    return BuildUdpRequest(m_curTask, out);
}

int CCommuManage::BuildFrame(u8* out, u32& dwDest)
{
    dwDest = 0;
    switch (m_type) {
    case COMMU_SERIAL: return Serial_DealWith_SendNormal(out);
    case COMMU_MODBUS_TCP: return ModbusTCP_DealWith_SendNormal(out);
    case COMMU_ETHERNET_UDP: return EthernetUDP_DealWith_SendNormal(out, dwDest);
    case COMMU_ETHERNET_TCP: return 0;
    }
    return 0;
}

void CCommuManage::ThreadProc_Manage()
{
    while (!m_exit.load()) {
        RunPasses(RUNNER_MANAGE);
        WaitForManageWork();
    }
}

void CCommuManage::RunPasses(enRunner who)
{
    m_bPassWanted.store(true);
    if (t_pRunning == this)
        return; // called from a callback: the pass it runs in carries on with the change
    if (t_pRunning) {
        // From a callback of another manager: running this manager's pass here would take this
        // transport's lock inside that manager's lock. The manage thread takes it up.
        Wake();
        return;
    }
    std::unique_lock<std::mutex> pass(m_passMutex, std::try_to_lock);
    if (!pass.owns_lock()) {
        // The thread that runs the passes runs them again for the change. Only a caller, which
        // leaves a callback that comes due to others, is waited for when an answer came in; it
        // holds the passes for one send at most.
        if (who != RUNNER_ANSWER || m_passRunner.load() != RUNNER_CALLER)
            return;
        m_nAnswersWaiting.fetch_add(1);
        pass.lock();
        m_nAnswersWaiting.fetch_sub(1);
    }
    for (;;) {
        m_passRunner.store(who);
        t_pRunning = this;
        m_bPassWanted.store(false);
        enStep step = STEP_IDLE;
        u32 watchMs = 0;
        do {
            step = Step(who, watchMs);
            // A runner is done once its request is out: the answer is followed up where it
            // arrives. Going on to the waiting task would take the lock again just when the
            // answer's thread wants it.
        } while (step == STEP_GO_ON);
        t_pRunning = nullptr;
        m_passRunner.store(RUNNER_NONE);
        pass.unlock();
        switch (step) {
        case STEP_SENT:
        case STEP_SLEEP: WakeManageWithin(watchMs); break;
        case STEP_CALLBACK_DUE:
            // The answer that made it due runs it if it waits for the passes; else the manage thread.
            if (m_nAnswersWaiting.load() == 0)
                Wake();
            return;
        default: break;
        }
        if (!m_bPassWanted.load())
            return;
        if (who == RUNNER_CALLER && step == STEP_SENT) {
            // What changed meanwhile is for the answer that waits to run the passes, or else for
            // the manage thread.
            if (m_nAnswersWaiting.load() == 0)
                Wake();
            return;
        }
        if (!pass.try_lock())
            return;
    }
}

CCommuManage::enStep CCommuManage::Step(enRunner who, u32& dwWatchMs)
{
    // A link that is down holds nothing back: the tasks go on, and a send that cannot be handed
    // over fails at once, so that every task ends and is reported instead of waiting for the link.
    if (m_exit.load())
        return STEP_IDLE;
    enStep result = STEP_GO_ON;
    int frameLen = 0;
    u32 dest = 0;
    u8 frame[COMMU_FRAME_SIZE];
    {
        const auto guard = LockForService();
        DrainInbox();
        if (!m_refused.empty()) {
            if (who == RUNNER_CALLER)
                return STEP_CALLBACK_DUE;
            TaskList node;
            node.splice(node.end(), m_refused, m_refused.begin());
            tagTaskItem& t = node.front().item;
            if (t.pCallBack)
                t.pCallBack(t.pUser, t.nID, t.dwAddress, t.byFunCode, t.nRegister, t.nCount, t.wData, t.nTag, m_type,
                            m_commuState.load(), TASK_RESULT_REFUSED);
            return STEP_GO_ON;
        }
        if (m_lists[0].empty() && m_lists[1].empty() && m_lists[2].empty() && m_lists[3].empty())
            return STEP_IDLE; // a task queued wakes whoever is needed
        if (m_nCursor > 3)
            m_nCursor = 0;
        const int listNo = m_nCursor;
        TaskList& list = m_lists[listNo];
        if (list.empty()) {
            m_nCursor = listNo + 1;
            return STEP_GO_ON;
        }
        auto it = list.begin();
        tagTaskItem& t = it->item;
        if (who == RUNNER_CALLER &&
            (t.nState == TASK_STATE_FINISHED || t.nState > TASK_STATE_FINISHED || t.nState < TASK_STATE_READY))
            return STEP_CALLBACK_DUE;
        const u32 now = Now();
        bool sendStep = false;
        bool sleep = false;
        dwWatchMs = 1;
        // While a request is in flight nothing else can go out: the manage thread need look only
        // when the next task would be due had the answer come, or when the request times out.
        // What is due at once waits for the answer, whose own pass serves it.
        auto lookWhileWaiting = [&](std::int64_t elapsed) {
            const u32 next = NextLookMs(now);
            if (next != 0)
                return next;
            u32 own = static_cast<u32>(t.wTimeOut - elapsed);
            if (IsCyclicList(listNo) && elapsed < t.nPeriod)
                own = std::min(own, static_cast<u32>(t.nPeriod - elapsed));
            return own;
        };
        // A task passed over (not due, or suspended) goes to the back of its list; the turn would
        // come to the list's due tasks one look after another, so the first of them by the due
        // order is brought to the front at once and sent next.
        auto passOver = [&] {
            MoveToBack(listNo, it);
            const auto due = FirstDueReady(listNo, now);
            if (due == list.end())
                return false;
            MoveToFront(listNo, due);
            return true;
        };
        // Once a turn of lists 2 and 3 found none to send (at once, when the due order tells),
        // the thread sleeps until the next task is due, unless one is due already and the turn
        // goes on to it.
        auto passedOver = [&] {
            if (!m_lists[0].empty() || !m_lists[1].empty())
                return;
            const bool dueOrderTells =
                !m_bOddTasks && m_nLatestSend[TASK_TYPE_PERIODIC] <= now && m_nLatestSend[TASK_TYPE_CYCLIC] <= now;
            if (dueOrderTells || m_nIdle >= m_lists[2].size() + m_lists[3].size()) {
                dwWatchMs = NextLookMs(now);
                sleep = dwWatchMs != 0;
                m_nIdle = 0;
            }
            ++m_nIdle;
        };
        switch (t.nState) {
        case TASK_STATE_READY:
            if (!IsCyclicList(listNo)) {
                SetLastTime(listNo, it, static_cast<int>(now));
                sendStep = true;
            } else {
                bool due = t.nLastTime == 0;
                if (!due) {
                    u32 limit = 0;
                    if (it->byResult == TASK_RESULT_OK)
                        limit = static_cast<u32>(t.nPeriod);
                    else if (it->byResult == TASK_RESULT_TIMEOUT)
                        limit = t.wTimeOut;
                    due = static_cast<u32>(now - static_cast<u32>(t.nLastTime)) >= limit;
                }
                if (due) {
                    SetLastTime(listNo, it, static_cast<int>(now));
                    sendStep = true;
                } else if (!passOver()) {
                    m_nCursor = listNo + 1;
                    passedOver();
                }
            }
            break;
        case TASK_STATE_SUSPENDED:
            if (!passOver()) {
                m_nCursor = listNo + 1;
                passedOver();
            }
            break;
        case TASK_STATE_DELETE:
            if (it->qwSerial == m_qwCurSerial)
                CleanCurrentTask();
            EraseTask(listNo, it);
            m_nCursor = listNo + 1;
            break;
        case TASK_STATE_WAITING: {
            std::int64_t elapsed = static_cast<std::int64_t>(now) - t.nLastTime;
            if (elapsed < 0)
                elapsed += COMMU_MS_PER_DAY;
            if (elapsed >= t.wTimeOut) {
                t.nState = TASK_STATE_FAILED;
                it->byResult = TASK_RESULT_TIMEOUT;
                m_byCurResult = TASK_RESULT_TIMEOUT;
                // The send is over: an answer that still comes is not taken for it.
                if (it->qwSerial == m_qwCurSerial)
                    CleanCurrentTask();
                StartLinkWatch(t);
                break; // the retry or the callback follows at once
            }
            dwWatchMs = lookWhileWaiting(elapsed); // the answer comes first, or this
            sleep = true;
            break;
        }
        case TASK_STATE_FAILED: t.nState = TASK_STATE_READY; break;
        case TASK_STATE_FINISHED:
        default: {
            if (it->byResult == TASK_RESULT_TIMEOUT) {
                const auto w = m_linkWatch.find(t.dwAddress);
                if (w != m_linkWatch.end() && w->second == t.nID)
                    FailQueuedWrites(t.dwAddress);
            }
            if (t.pCallBack)
                t.pCallBack(t.pUser, t.nID, t.dwAddress, t.byFunCode, t.nRegister, t.nCount, t.wData, t.nTag, m_type,
                            m_commuState.load(), it->byResult);
            it->byResult = TASK_RESULT_OK;
            m_byCurResult = TASK_RESULT_OK;
            if (!IsCyclicList(listNo)) {
                EraseTask(listNo, it);
            } else {
                t.byRetry = t.byRetryReload;
                if (t.nState != TASK_STATE_SUSPENDED && t.nState != TASK_STATE_DELETE)
                    t.nState = TASK_STATE_READY;
                MoveToBack(listNo, it);
                ErgodicList(TASK_TYPE_CYCLIC);
                m_nCursor = listNo + 1;
            }
            break;
        }
        }
        if (sendStep) {
            if (t.byRetry == 0) {
                t.nState = TASK_STATE_FINISHED;
            } else if (m_commuState.load() != COMMU_CONNECTED) {
                // Nothing can be handed over: the send is used up, unanswered, without waiting.
                --t.byRetry;
                it->byResult = TASK_RESULT_TIMEOUT;
                m_byCurResult = TASK_RESULT_TIMEOUT;
                t.nState = TASK_STATE_FAILED;
                StartLinkWatch(t);
            } else {
                const u8 start =
                    (m_type == COMMU_SERIAL || m_type == COMMU_MODBUS_TCP) ? TASK_RESULT_OK : TASK_RESULT_TIMEOUT;
                it->byResult = start;
                m_byCurResult = start;
                --t.byRetry;
                m_curTask = t;
                m_qwCurSerial = it->qwSerial;
                frameLen = BuildFrame(frame, dest);
                m_curTask.nFrameLen = frameLen;
                t.nFrameLen = frameLen;
                t.nState = TASK_STATE_WAITING;
                m_curTask.nState = TASK_STATE_WAITING;
                m_bInFlight.store(true);
                result = STEP_SENT;
                // The manage thread watches the request from here on.
                dwWatchMs = lookWhileWaiting(0);
            }
        }
        if (sleep) {
            result = STEP_SLEEP;
            // While the link is down nothing is answered and every send fails at once: looking
            // again every millisecond would buy nothing.
            if (m_commuState.load() != COMMU_CONNECTED && dwWatchMs < MANAGE_LINK_DOWN_LOOK_MS)
                dwWatchMs = MANAGE_LINK_DOWN_LOOK_MS;
        }
    }
    // The frame goes to the transport without the manager's lock, so that answers keep coming in.
    if (frameLen > 0 && m_transport) {
        m_nSends.fetch_add(1, std::memory_order_relaxed);
        m_transport->SendData(frame, frameLen, dest);
    }
    return result;
}
