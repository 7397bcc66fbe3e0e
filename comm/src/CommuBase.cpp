/*
 * Holds what the transports share: the link state, the owner's callbacks, the receive thread and
 * its stop signals. Received blocks go through DeliverRecv or DeliverOscillo to the owner, and
 * requests go through SendData to the derived WriteFrame. Both directions use one recursive lock,
 * so a callback may send from inside a delivery.
 */
#include "CommuBase.h"

#include <chrono>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

CCommuBase::CCommuBase(enCommuType type) : m_type(type) { m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

CCommuBase::~CCommuBase()
{
    // Derived destructors disconnect first; the threads are gone by now.
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void CCommuBase::SetOwner(void* pOwner, CommuStateCallBackFunc pState, CommuRecvCallBackFunc pRecv,
                          CommuRecvCallBackFunc pOscillo, DeliveredCallBackFunc pDelivered)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_pOwner = pOwner;
    m_pStateCallBack = pState;
    m_pRecvCallBack = pRecv;
    m_pOscilloCallBack = pOscillo;
    m_pDeliveredCallBack = pDelivered;
}

// The owner hears of changes only, and the new state is stored before the callback so that the
// callback can already read it.
void CCommuBase::SetCurCommuState(enCommuState state)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_state.load() != state) {
        m_state.store(state);
        if (m_pStateCallBack)
            m_pStateCallBack(m_pOwner, m_type, state);
    }
}

void CCommuBase::DeliverRecv(const u8* pData, u32 dwPeer, int nLength)
{
    DeliveredCallBackFunc delivered = nullptr;
    void* owner = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_pRecvCallBack)
            m_pRecvCallBack(m_pOwner, m_type, pData, dwPeer, nLength);
        // Copied under the lock but called after its release, so the follow-up, which may send the
        // next request, does not start with this lock held.
        delivered = m_pDeliveredCallBack;
        owner = m_pOwner;
    }
    if (delivered)
        delivered(owner);
}

void CCommuBase::DeliverOscillo(const u8* pData, u32 dwPeer, int nLength)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_pOscilloCallBack)
        m_pOscilloCallBack(m_pOwner, m_type, pData, dwPeer, nLength);
}

bool CCommuBase::SendData(const u8* pData, int nLength, u32 dwDest)
{
    if (nLength <= 0)
        return false;
    // True means the frame was handed to WriteFrame, which reports no result, not that it reached
    // the drive.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (GetCommuState() != COMMU_CONNECTED || m_exit.load())
        return false;
    WriteFrame(pData, nLength < COMMU_SEND_SIZE ? nLength : COMMU_SEND_SIZE, dwDest);
    return true;
}

bool CCommuBase::CreateThread_Base()
{
    m_exit.store(false);
    // Takes back a wake-up left by an earlier stop, which would otherwise wake the new thread at
    // once. The descriptor is non-blocking, so the read returns even when nothing is pending.
    if (m_wakeFd >= 0) {
        eventfd_t value;
        eventfd_read(m_wakeFd, &value);
    }
    try {
        m_recvThread = std::thread([this] { ThreadProc_ReceiveNormal(); });
    } catch (...) {
        ExitThread_Base();
        return false;
    }
    return true;
}

void CCommuBase::ExitThread_Base()
{
    {
        // The flag changes under the mutex WaitExit uses, so the notification cannot fall between
        // its test and its sleep. The eventfd wakes a thread that waits on descriptors instead.
        // The receive thread must not call this, as it would join itself.
        std::lock_guard<std::mutex> guard(m_exitMutex);
        m_exit.store(true);
        m_exitCv.notify_all();
    }
    if (m_wakeFd >= 0)
        eventfd_write(m_wakeFd, 1);
    if (m_recvThread.joinable())
        m_recvThread.join();
}

void CCommuBase::WaitExit(int ms)
{
    std::unique_lock<std::mutex> guard(m_exitMutex);
    // The predicate keeps a spurious wake-up from shortening the pause and returns at once when a
    // stop was already requested.
    m_exitCv.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_exit.load(); });
}
