// The transport interface a channel manager talks to: one physical link that moves bytes.
// A transport opens and closes its link, writes the frame its manager hands over, and delivers
// every received block to its owner through a callback on its receive thread, together with the
// link's state changes. Transports know nothing about tasks or protocols.
#pragma once

#include "CommuDefine.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CCommuBase {
public:
    CCommuBase(const CCommuBase&) = delete;
    CCommuBase& operator=(const CCommuBase&) = delete;
    virtual ~CCommuBase();

    // Called on the receive thread after a block was delivered, once the transport's lock is
    // released: the owner carries on there with what the block finished (a manager runs its
    // next pass), free to hand a frame over.
    using DeliveredCallBackFunc = void (*)(void* pOwner);

    // Owner and callbacks; set once, before Connect.
    void SetOwner(void* pOwner, CommuStateCallBackFunc pState, CommuRecvCallBackFunc pRecv,
                  CommuRecvCallBackFunc pOscillo = nullptr, DeliveredCallBackFunc pDelivered = nullptr);

    virtual bool Connect() = 0;
    // Stops the threads and closes the link; safe to call more than once.
    virtual void Disconnect() = 0;
    // Drops whatever is queued in both directions (serial); other links have nothing to purge.
    virtual bool ClearComBuf() { return true; }

    // Writes a frame (at most COMMU_SEND_SIZE bytes) on the link, on the calling thread and under
    // the transport's lock, so that frames go out whole and in the order they were handed over,
    // without a wake-up of another thread. dwDest is the IPv4 address (host order) the frame goes
    // to on UDP and is ignored elsewhere. Sends nothing and returns false when the link is not
    // connected or the transport is stopping.
    bool SendData(const u8* pData, int nLength, u32 dwDest = 0);
    static constexpr int COMMU_SEND_SIZE = 256;

    enCommuType GetCommuType() const { return m_type; }
    enCommuState GetCommuState() const { return m_state.load(); }
    std::recursive_mutex& GetLock() { return m_lock; }

protected:
    explicit CCommuBase(enCommuType type);

    // Stores the state and reports a change to the owner, under the transport's lock.
    void SetCurCommuState(enCommuState state);
    // Deliver a received block to the owner under the transport's lock; then, with the lock
    // released, tell the owner it was delivered.
    void DeliverRecv(const u8* pData, u32 dwPeer, int nLength);
    void DeliverOscillo(const u8* pData, u32 dwPeer, int nLength);

    // Starts the receive thread.
    bool CreateThread_Base();
    // Raises the exit flag, wakes the receive thread and joins it.
    void ExitThread_Base();
    bool IsExiting() const { return m_exit.load(); }
    // Waits up to ms milliseconds, returning early when the threads are told to exit.
    void WaitExit(int ms);
    // Descriptor that becomes readable when the threads are told to exit; receive threads poll
    // it beside their own descriptor so that they stop at once.
    int WakeFd() const { return m_wakeFd; }

    virtual void ThreadProc_ReceiveNormal() = 0;
    // Writes one frame on the link; called by SendData with the transport's lock held.
    virtual void WriteFrame(const u8* pData, int nLength, u32 dwDest) = 0;

    std::recursive_mutex m_lock;

private:
    enCommuType m_type;
    std::atomic<enCommuState> m_state{COMMU_DISCONNECTED};
    void* m_pOwner = nullptr;
    CommuStateCallBackFunc m_pStateCallBack = nullptr;
    CommuRecvCallBackFunc m_pRecvCallBack = nullptr;
    CommuRecvCallBackFunc m_pOscilloCallBack = nullptr;
    DeliveredCallBackFunc m_pDeliveredCallBack = nullptr;

    std::atomic<bool> m_exit{false};
    int m_wakeFd = -1;
    std::thread m_recvThread;
    std::mutex m_exitMutex;
    std::condition_variable m_exitCv;
};
