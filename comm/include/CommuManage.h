// One channel: one physical link, the transport that drives it, four task lists, and the passes
// that serve them one request at a time.
//
// A pass (the service order, sends, time-outs and retries) runs on whichever thread has something
// for it, one thread at a time: the transport's receive thread right after it took an answer
// (the task's callback, then the next request), the caller of UserAddTask when the manager was
// idle (the request goes out at once; callers never run callbacks), and the manage thread, which
// stays for periods, time-outs and link changes. So a round trip costs no wake-up beyond the
// answer's own. Task callbacks run on the manage thread or on the receive thread, never on a
// caller's thread, with the manager's lock held and never two at a time.
#pragma once

#include "CommuBase.h"
#include "CommuClock.h"
#include "CommuDefine.h"
#include "CommuFrame.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

class CCommuManage {
public:
    // UDP link on a data port and an oscilloscope port.
    CCommuManage(u16 wDataPort, u16 wOscilloPort);
    // Ethernet TCP link (address in host order); the third value is not used.
    CCommuManage(u32 dwIP, u16 wPort, u16 wUnused);
    // Modbus-TCP link (address in host order) identified by its unit; the fourth value is not used.
    CCommuManage(int nIP, u16 wPort, u16 wUnit, u16 wUnused);
    // Serial link.
    explicit CCommuManage(const tagSerialInfo& info);
    // A link of the given kind over a transport made by the caller (another bind address, a
    // device path of its own, or a stand-in transport in tests). The transport's kind must match.
    CCommuManage(enCommuType type, std::unique_ptr<CCommuBase> transport);

    CCommuManage(const CCommuManage&) = delete;
    CCommuManage& operator=(const CCommuManage&) = delete;
    virtual ~CCommuManage();

    // The clock of all task timing; the system clock unless a test installs another. The clock
    // must outlive the manager.
    void SetClock(CCommuClock* pClock);

    // Queueing and changing tasks; callable from any thread, including task callbacks (of this
    // or another manager). On an idle, connected manager the request of a task queued here is
    // written before UserAddTask returns, on the calling thread; its callback comes later, on a
    // thread of the manager.
    bool UserAddTask(tagTaskItem task);
    // A waiting task whose state is changed loses its answer; that send is not counted, so
    // a task made ready again is sent again instead of ending a run that was never answered.
    bool UserModifyTask(tagUserAction action, u16 wValue);
    // Drops every queued task whose pUser is the given one, without callbacks; once this returns,
    // no callback for those tasks runs or will run.
    void UserRemoveUserTasks(void* pUser);
    // The task (its nID) that watches the link to a drive address: its heartbeat or keep-alive.
    // A first unanswered send of a one-shot or cyclic task (lists 0, 1 and 3) of that address
    // makes the watch go next, before that task's retries, so that a drive that stopped answering
    // is found after one time-out. A run of the watch that ends without an answer ends every one-shot write still queued for
    // the address at once, failed with TASK_RESULT_TIMEOUT (callbacks as usual): no write waits
    // for a drive that went silent. nID 0 ends the watch of the address.
    void UserSetLinkWatch(u32 dwAddress, int nID);
    // The queries take the manager's lock: one returns only after a task callback in progress
    // has returned.
    bool UserGetTaskIsAllEmpty();
    int UserGetTaskNum(int nList, int nAddress);
    enTaskState UserGetTaskState();
    static u32 UserGetMillisecond();

    enCommuType UserGetCommuType() const { return m_type; }
    enCommuState UserGetCommuState() const { return m_commuState.load(); }

    bool UserConnect();
    void UserDisconnect();

    // The oscilloscope stream callback of a UDP link; null stops the delivery. Once this returns,
    // the previous callback is no longer running and will not be called again.
    void UserSetOscilloCallBack(OscilloCallBackFunc pCallBack, void* pUser);

    // Matching helpers: does this manager serve the given link?
    int UserGetIsExist(u16 wDataPort, u16 wOscilloPort);
    // Compares port and unit only, so a drive whose address changed would keep its old manager;
    // drives decide with the form below, which also compares the address.
    [[deprecated("compares no address: use UserGetIsExist(ip, port, unit, 0)")]] int
    UserGetIsExist(u16 wPort, u16 wUnit, u16 wUnused);
    int UserGetIsExist(int nIP, u16 wPort, u16 wUnit, u16 wUnused);
    int UserGetIsExist(const tagSerialInfo& info);

    CCommuBase* GetTransport() { return m_transport.get(); }

    // What the manage thread has done so far, for tests and benchmarks: how often it woke up
    // (every return from its wait), and how many requests the manager handed to its transport.
    struct tagManageCounters {
        std::uint64_t qwWakeups = 0;
        std::uint64_t qwSends = 0;
    };
    tagManageCounters GetManageCounters() const { return {m_nWakeups.load(), m_nSends.load()}; }

    // Transport callbacks.
    static void SFunCallback_State(void* pOwner, enCommuType type, enCommuState state);
    static void SFunCallback_RecvNormal(void* pOwner, enCommuType type, const u8* pData, u32 dwPeer, int nLength);
    static void SFunCallback_RecvOscillo(void* pOwner, enCommuType type, const u8* pData, u32 dwPeer, int nLength);
    // After a block was delivered: a finished exchange is followed up on the receive thread.
    static void SFunCallback_Delivered(void* pOwner);

    // Finishes the exchange in flight with the given state (the handlers set the result first).
    void UpdateCurrentTask(enTaskState state);
    void CleanCurrentTask();
    void ErgodicList(enTaskType list);

    bool CreateThread_Manage();
    void ExitThread_Manage();

    // Answer handlers, called on the transport's receive threads.
    void Serial_DealWith_RecvNormal(const u8* pData, u32 dwPeer, int nLength);
    void ModbusTCP_DealWith_RecvNormal(const u8* pData, u32 dwPeer, int nLength);
    void EthernetUDP_DealWith_RecvNormal(const u8* pData, u32 dwSender, int nLength);
    void EthernetUDP_DealWith_RecvOscillo(const u8* pData, u32 dwSender, int nLength);

    static u16 GetCRC(const u8* pData, int nLength) { return ::GetCRC(pData, nLength); }

private:
    friend class CCommuManageTestAccess;
    struct tagQueuedTask;
    using TaskList = std::list<tagQueuedTask>;
    using DueOrder = std::multimap<std::int64_t, TaskList::iterator>; // by last send plus period
    // The item comes last: what a look at the lists reads (these fields and the item's first
    // ones) then shares a cache line, not the item's data words in between.
    struct tagQueuedTask {
        u8 byResult = TASK_RESULT_OK; // result of this task's last send in its current run
        std::uint64_t qwSerial = 0;   // tells queued tasks apart, also when nID repeats
        std::int64_t nOrder = 0;      // grows from the front of its list to the back
        DueOrder::iterator due{};     // its place in the due order of a cyclic list
        tagTaskItem item;
    };

    // The list primitives: every change of the lists' content or order goes through them, so
    // that the identity index and the order stamps stay true.
    TaskList::iterator Enqueue(TaskList& node); // the one task of node goes to the back of its list
    void MoveToBack(int list, TaskList::iterator it);
    void MoveToFront(int list, TaskList::iterator it);
    TaskList::iterator EraseTask(int list, TaskList::iterator it);
    static std::uint64_t IdentityKey(int nID, u32 dwAddress);
    // A task's last send or period changes only through these, for the due order's sake.
    void SetLastTime(int list, TaskList::iterator it, int nLastTime);
    void SetPeriod(int list, TaskList::iterator it, int nPeriod);
    // The due order of the cyclic lists: a task enters it when it enters its list, and leaves it
    // before anything it is ordered by changes.
    static std::int64_t DueTimeOf(const tagQueuedTask& q);
    void IndexDue(int list, TaskList::iterator it);
    void UnindexDue(int list, TaskList::iterator it);
    // Of the tasks in the due order, the first that is ready and due at now, or end when none
    // is (or the due order cannot tell, past midnight).
    TaskList::iterator FirstDueReady(int list, u32 now);

    // Who runs a pass. Callers of UserAddTask never run callbacks: a callback that comes due
    // on their pass is left to the manage thread.
    enum enRunner : int { RUNNER_NONE = -1, RUNNER_MANAGE, RUNNER_ANSWER, RUNNER_CALLER };
    // How a step of a pass ended.
    enum enStep { STEP_GO_ON, STEP_SENT, STEP_SLEEP, STEP_IDLE, STEP_CALLBACK_DUE };

    void Init();
    void ThreadProc_Manage();
    // Runs steps on the calling thread unless another thread runs them; that one then runs again.
    void RunPasses(enRunner who);
    // One step of a pass. dwWatchMs: when the manage thread must look next (STEP_SENT, STEP_SLEEP).
    enStep Step(enRunner who, u32& dwWatchMs);
    u32 Now() const;
    // The manage thread looks again within ms milliseconds (0: at once).
    void WakeManageWithin(u32 ms);
    // Something changed that a pass must look at: the pass running now runs again, and the
    // manage thread looks at once.
    void Wake()
    {
        m_bPassWanted.store(true);
        WakeManageWithin(0);
    }
    void WaitForManageWork();
    // Milliseconds until the lists next need a pass on their own (a cyclic task comes due, the
    // request in flight times out, or sooner): 0 when something needs one now, LOOK_NONE when
    // nothing will until something changes (a task queued or changed, an answer, the link).
    static constexpr u32 LOOK_NONE = 0xFFFFFFFFu;
    u32 NextLookMs(u32 now);
    static u32 LookMs(int list, const tagQueuedTask& q, u32 now);
    // A task of a cyclic list that the due order does not place: one that is neither suspended
    // nor ready after an answered run (a send, retry, callback or removal is due, or it was
    // never sent). Such a task behind the front makes the next look go over every task.
    static bool IsOddTask(const tagQueuedTask& q);
    void NoteIfOdd(int list, const tagQueuedTask& q);
    void ApplyVerdict(const tagAnswerVerdict& verdict);
    // Request builders of the current task, called by the pass under the lock; the frame is
    // handed to the transport after the lock is released.
    int BuildFrame(u8* out, u32& dwDest);
    int Serial_DealWith_SendNormal(u8* out);
    int ModbusTCP_DealWith_SendNormal(u8* out);
    int EthernetUDP_DealWith_SendNormal(u8* out, u32& dwDest);
    static bool IsOneShotWrite(enCommuType type, const tagTaskItem& t);
    // The first send of a run of this task went unanswered: the link watch of its address goes
    // next, when it waits for its turn.
    void StartLinkWatch(const tagTaskItem& timedOut);
    // The watch of an address found no answer: its queued one-shot writes end failed.
    void FailQueuedWrites(u32 dwAddress);
    // Queues the checked task held in node (a list of one) or applies it to its duplicate, with
    // the lock held; true when no exchange is in flight. A task whose identity a queued task of
    // another request holds is not queued (*pClash set, when given).
    bool QueueTask(TaskList& node, bool* pClash = nullptr);
    // Queues the tasks left in the inbox, in the order they came; with the lock held, before the
    // lists are looked at.
    void DrainInbox();
    // Takes the lock for answers and passes, ahead of UserAddTask callers, which give way while
    // a service thread waits for it.
    std::unique_lock<std::recursive_mutex> LockForService();

    const enCommuType m_type;
    std::unique_ptr<CCommuBase> m_transport;
    std::atomic<CCommuClock*> m_pClock{&CCommuSystemClock::Instance()};
    std::atomic<enCommuState> m_commuState{COMMU_DISCONNECTED};

    std::recursive_mutex m_lock; // lists, current task, current result, answer buffers

    // Held by the thread that runs passes; the cursor and the idle counter belong to it.
    std::mutex m_passMutex;
    std::atomic<int> m_passRunner{RUNNER_NONE};
    std::atomic<bool> m_bPassWanted{false};  // something changed that a pass must look at
    std::atomic<bool> m_bAnswerTaken{false}; // an answer finished an exchange during a delivery
    std::atomic<int> m_nAnswersWaiting{0};   // receive threads waiting to run the passes
    int m_nCursor = 0;
    std::size_t m_nIdle = 0;

    TaskList m_lists[TASK_LIST_COUNT];
    // Queued tasks by identity (nID and address), so that the duplicate search of UserAddTask
    // costs the same however many tasks are queued. Within a list, a task's nOrder tells its
    // place: tasks enter and move only at the ends, so the stamps of the front shrink and those
    // of the back grow.
    std::unordered_multimap<std::uint64_t, TaskList::iterator> m_index;
    std::int64_t m_frontOrder[TASK_LIST_COUNT] = {};
    std::int64_t m_backOrder[TASK_LIST_COUNT] = {};
    // The cyclic lists' tasks by the time they come due (last send plus period): the most overdue
    // task is the first, found without a look at every task; a move in the list leaves the order
    // as it is, and tasks due at the same time are told apart by their place there. Times are
    // of one day: a task last sent later than now was sent before midnight, where this order is
    // not the overdue order; m_nLatestSend tells whether any may be (the latest last send given,
    // or found by the last look at every task).
    DueOrder m_due[TASK_LIST_COUNT];
    std::int64_t m_nLatestSend[TASK_LIST_COUNT] = {};
    bool m_bOddTasks = false; // an odd task may stand behind a cyclic list's front
    // Checked tasks of UserAddTask calls that found the lock taken; whoever takes it next queues
    // them, so a caller is not held up by a callback in progress.
    static constexpr int INBOX_MAX = 64;
    std::mutex m_inboxMutex;
    TaskList m_inbox;
    int m_nInbox = 0;
    std::atomic<bool> m_bInbox{false};
    // Tasks of the inbox that clashed when it was taken in: a pass gives each its callback with
    // TASK_RESULT_REFUSED (its caller was told it was queued). Under m_lock.
    TaskList m_refused;
    std::atomic<int> m_nServiceWaiting{0}; // answer and pass threads waiting for the lock
    std::atomic<bool> m_bInFlight{false};  // the current task waits for its answer
    std::uint64_t m_qwNextSerial = 1;
    tagTaskItem m_curTask;
    std::uint64_t m_qwCurSerial = 0;
    u8 m_byCurResult = TASK_RESULT_OK;
    u16 m_wTransaction = 0;
    CRtuAnswer m_rtuAnswer;
    CModbusTcpAnswer m_tcpAnswer;

    std::unordered_map<u32, int> m_linkWatch; // drive address -> nID of its link watch; under m_lock

    // Addresses of the drives that queued tasks here: the stream is taken from them only.
    std::mutex m_peerMutex;
    std::set<u32> m_peers;

    std::recursive_mutex m_oscMutex;
    OscilloCallBackFunc m_pOscilloCallBack = nullptr;
    void* m_pOscilloUser = nullptr;

    std::atomic<std::uint64_t> m_nWakeups{0};
    std::atomic<std::uint64_t> m_nSends{0};

    std::atomic<bool> m_exit{true};
    std::thread m_manageThread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCv;
    // When the manage thread looks next; time_point::max() while nothing needs it.
    std::chrono::steady_clock::time_point m_wakeAt = std::chrono::steady_clock::time_point::max();
};
