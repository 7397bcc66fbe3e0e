// One channel: one physical link, the transport that drives it, four task lists and the manage
// thread that serves them one request at a time.
#pragma once

#include "CommuBase.h"
#include "CommuClock.h"
#include "CommuDefine.h"
#include "CommuFrame.h"

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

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

    // Queueing and changing tasks; callable from any thread, including task callbacks.
    bool UserAddTask(tagTaskItem task);
    // A waiting task whose state is changed loses its answer; that send is not counted, so
    // a task made ready again is sent again instead of ending a run that was never answered.
    bool UserModifyTask(tagUserAction action, u16 wValue);
    // Drops every queued task whose pUser is the given one, without callbacks; once this returns,
    // no callback for those tasks runs or will run.
    void UserRemoveUserTasks(void* pUser);
    // The queries take the manager's lock: one returns only after a task callback in progress
    // on the manage thread has returned.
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
    [[deprecated("compares no address: use UserGetIsExist(ip, port, unit, 0)")]]
    int UserGetIsExist(u16 wPort, u16 wUnit, u16 wUnused);
    int UserGetIsExist(int nIP, u16 wPort, u16 wUnit, u16 wUnused);
    int UserGetIsExist(const tagSerialInfo& info);

    CCommuBase* GetTransport() { return m_transport.get(); }

    // Transport callbacks.
    static void SFunCallback_State(void* pOwner, enCommuType type, enCommuState state);
    static void SFunCallback_RecvNormal(void* pOwner, enCommuType type, const u8* pData, u32 dwPeer, int nLength);
    static void SFunCallback_RecvOscillo(void* pOwner, enCommuType type, const u8* pData, u32 dwPeer, int nLength);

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
    struct tagQueuedTask {
        tagTaskItem item;
        u8 byResult = TASK_RESULT_OK;    // result of this task's last send in its current run
        std::uint64_t qwSerial = 0;      // tells queued tasks apart, also when nID repeats
        std::int64_t nOrder = 0;         // grows from the front of its list to the back
    };
    using TaskList = std::list<tagQueuedTask>;

    // The list primitives: every change of the lists' content or order goes through them, so
    // that the identity index and the order stamps stay true.
    TaskList::iterator Enqueue(const tagQueuedTask& q);
    void MoveToBack(int list, TaskList::iterator it);
    void MoveToFront(int list, TaskList::iterator it);
    TaskList::iterator EraseTask(int list, TaskList::iterator it);
    static std::uint64_t IdentityKey(int nID, u32 dwAddress);

    void Init();
    void ThreadProc_Manage();
    u32 Now() const;
    void Sleep1ms();
    void WaitIdle();
    void Wake();
    bool AnyReady() const;
    void ApplyVerdict(const tagAnswerVerdict& verdict);
    // Request builders of the current task, called by the manage thread under the lock; the
    // frame is handed to the transport after the lock is released.
    int BuildFrame(u8* out, u32& dwDest);
    int Serial_DealWith_SendNormal(u8* out);
    int ModbusTCP_DealWith_SendNormal(u8* out);
    int EthernetUDP_DealWith_SendNormal(u8* out, u32& dwDest);
    static bool IsOneShotWrite(enCommuType type, const tagTaskItem& t);

    const enCommuType m_type;
    std::unique_ptr<CCommuBase> m_transport;
    std::atomic<CCommuClock*> m_pClock{&CCommuSystemClock::Instance()};
    std::atomic<enCommuState> m_commuState{COMMU_DISCONNECTED};

    std::recursive_mutex m_lock; // lists, current task, current result, answer buffers
    TaskList m_lists[TASK_LIST_COUNT];
    // Queued tasks by identity (nID and address), so that the duplicate search of UserAddTask
    // costs the same however many tasks are queued. Within a list, a task's nOrder tells its
    // place: tasks enter and move only at the ends, so the stamps of the front shrink and those
    // of the back grow.
    std::unordered_multimap<std::uint64_t, TaskList::iterator> m_index;
    std::int64_t m_frontOrder[TASK_LIST_COUNT] = {};
    std::int64_t m_backOrder[TASK_LIST_COUNT] = {};
    std::uint64_t m_qwNextSerial = 1;
    tagTaskItem m_curTask;
    std::uint64_t m_qwCurSerial = 0;
    u8 m_byCurResult = TASK_RESULT_OK;
    u16 m_wTransaction = 0;
    CRtuAnswer m_rtuAnswer;
    CModbusTcpAnswer m_tcpAnswer;

    // Addresses of the drives that queued tasks here: the stream is taken from them only.
    std::mutex m_peerMutex;
    std::set<u32> m_peers;

    std::recursive_mutex m_oscMutex;
    OscilloCallBackFunc m_pOscilloCallBack = nullptr;
    void* m_pOscilloUser = nullptr;

    std::atomic<bool> m_exit{true};
    std::thread m_manageThread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCv;
    bool m_bWake = false;
};
