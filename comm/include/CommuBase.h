// The transport interface a channel manager talks to: one physical link that moves bytes.
// A transport opens and closes its link, sends the frame its manager hands over on its send
// thread, and delivers every received block to its owner through a callback, together with the
// link's state changes. Transports know nothing about tasks or protocols.
#pragma once

#include "CommuDefine.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CCommuBase {
public:
    CCommuBase(const CCommuBase&) = delete;
    CCommuBase& operator=(const CCommuBase&) = delete;
    virtual ~CCommuBase();

    // Owner and callbacks; set once, before Connect.
    void SetOwner(void* pOwner, CommuStateCallBackFunc pState, CommuRecvCallBackFunc pRecv,
                  CommuRecvCallBackFunc pOscillo = nullptr);

    virtual bool Connect() = 0;
    // Stops the threads and closes the link; safe to call more than once.
    virtual void Disconnect() = 0;
    // Drops whatever is queued in both directions (serial); other links have nothing to purge.
    virtual bool ClearComBuf() { return true; }

    // Hands a frame over to the send thread. dwDest is the IPv4 address (host order) the frame
    // goes to on UDP and is ignored elsewhere: it travels with the frame so that a frame never
    // goes to the address of a later one. Waits while the previous frame is still pending; sends
    // nothing and returns false when the link is or becomes not connected.
    bool SendData(const u8* pData, int nLength, u32 dwDest = 0);

    enCommuType GetCommuType() const { return m_type; }
    enCommuState GetCommuState() const { return m_state.load(); }
    std::recursive_mutex& GetLock() { return m_lock; }

protected:
    explicit CCommuBase(enCommuType type);

    // Stores the state and reports a change to the owner, under the transport's lock.
    void SetCurCommuState(enCommuState state);
    // Deliver a received block to the owner under the transport's lock.
    void DeliverRecv(const u8* pData, u32 dwPeer, int nLength);
    void DeliverOscillo(const u8* pData, u32 dwPeer, int nLength);

    // Starts the receive thread, then the send thread.
    bool CreateThread_Base();
    // Raises the exit flag, wakes the threads and joins the send thread, then the receive thread.
    void ExitThread_Base();
    bool IsExiting() const { return m_exit.load(); }
    // Waits up to ms milliseconds, returning early when the threads are told to exit.
    void WaitExit(int ms);
    // Descriptor that becomes readable when the threads are told to exit; receive threads poll
    // it beside their own descriptor so that they stop at once.
    int WakeFd() const { return m_wakeFd; }

    virtual void ThreadProc_SendNormal();
    virtual void ThreadProc_ReceiveNormal() = 0;
    // Writes one frame on the link; called by the send thread with the transport's lock held.
    virtual void WriteFrame(const u8* pData, int nLength, u32 dwDest) = 0;

    std::recursive_mutex m_lock;

private:
    enCommuType m_type;
    std::atomic<enCommuState> m_state{COMMU_DISCONNECTED};
    void* m_pOwner = nullptr;
    CommuStateCallBackFunc m_pStateCallBack = nullptr;
    CommuRecvCallBackFunc m_pRecvCallBack = nullptr;
    CommuRecvCallBackFunc m_pOscilloCallBack = nullptr;

    std::atomic<bool> m_exit{false};
    int m_wakeFd = -1;
    std::thread m_sendThread;
    std::thread m_recvThread;

    // The send slot: one pending frame at a time.
    std::mutex m_slotMutex;
    std::condition_variable m_slotCv;
    std::vector<u8> m_sendBuf;
    int m_nPending = 0;
    u32 m_dwPendingDest = 0;
};
