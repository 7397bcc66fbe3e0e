#include "CommuBase.h"

#include <chrono>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

CCommuBase::CCommuBase(enCommuType type) : m_type(type), m_sendBuf(256, 0)
{
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

CCommuBase::~CCommuBase()
{
    // Derived destructors disconnect first; the threads are gone by now.
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void CCommuBase::SetOwner(void* pOwner, CommuStateCallBackFunc pState, CommuRecvCallBackFunc pRecv,
                          CommuRecvCallBackFunc pOscillo)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_pOwner = pOwner;
    m_pStateCallBack = pState;
    m_pRecvCallBack = pRecv;
    m_pOscilloCallBack = pOscillo;
}

void CCommuBase::SetCurCommuState(enCommuState state)
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (m_state.load() != state) {
            m_state.store(state);
            if (m_pStateCallBack)
                m_pStateCallBack(m_pOwner, m_type, state);
        }
    }
    // A sender waiting for the slot gives up when the link goes down.
    std::lock_guard<std::mutex> slot(m_slotMutex);
    m_slotCv.notify_all();
}

void CCommuBase::DeliverRecv(const u8* pData, u32 dwPeer, int nLength)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_pRecvCallBack)
        m_pRecvCallBack(m_pOwner, m_type, pData, dwPeer, nLength);
}

void CCommuBase::DeliverOscillo(const u8* pData, u32 dwPeer, int nLength)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_pOscilloCallBack)
        m_pOscilloCallBack(m_pOwner, m_type, pData, dwPeer, nLength);
}

bool CCommuBase::SendData(const u8* pData, int nLength, u32 dwDest)
{
    if (nLength <= 0 || GetCommuState() != COMMU_CONNECTED)
        return false;
    std::unique_lock<std::mutex> slot(m_slotMutex);
    m_slotCv.wait(slot, [&] { return m_nPending == 0 || GetCommuState() != COMMU_CONNECTED || m_exit.load(); });
    if (GetCommuState() != COMMU_CONNECTED || m_exit.load())
        return false;
    const int n = nLength < static_cast<int>(m_sendBuf.size()) ? nLength : static_cast<int>(m_sendBuf.size());
    std::memcpy(m_sendBuf.data(), pData, static_cast<size_t>(n));
    m_nPending = n;
    m_dwPendingDest = dwDest;
    m_slotCv.notify_all();
    return true;
}

void CCommuBase::ThreadProc_SendNormal()
{
    std::vector<u8> frame(m_sendBuf.size());
    while (!m_exit.load()) {
        int n = 0;
        u32 dest = 0;
        {
            std::unique_lock<std::mutex> slot(m_slotMutex);
            m_slotCv.wait(slot, [&] { return m_exit.load() || (m_nPending > 0 && GetCommuState() == COMMU_CONNECTED); });
            if (m_exit.load())
                break;
            n = m_nPending;
            dest = m_dwPendingDest;
            std::memcpy(frame.data(), m_sendBuf.data(), static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            WriteFrame(frame.data(), n, dest);
        }
        std::lock_guard<std::mutex> slot(m_slotMutex);
        m_nPending = 0;
        m_slotCv.notify_all();
    }
}

bool CCommuBase::CreateThread_Base()
{
    m_exit.store(false);
    if (m_wakeFd >= 0) {
        eventfd_t value;
        eventfd_read(m_wakeFd, &value);
    }
    {
        std::lock_guard<std::mutex> slot(m_slotMutex);
        m_nPending = 0;
    }
    try {
        m_recvThread = std::thread([this] { ThreadProc_ReceiveNormal(); });
        m_sendThread = std::thread([this] { ThreadProc_SendNormal(); });
    } catch (...) {
        ExitThread_Base();
        return false;
    }
    return true;
}

void CCommuBase::ExitThread_Base()
{
    {
        std::lock_guard<std::mutex> slot(m_slotMutex);
        m_exit.store(true);
        m_slotCv.notify_all();
    }
    if (m_wakeFd >= 0)
        eventfd_write(m_wakeFd, 1);
    if (m_sendThread.joinable())
        m_sendThread.join();
    if (m_recvThread.joinable())
        m_recvThread.join();
}

void CCommuBase::WaitExit(int ms)
{
    std::unique_lock<std::mutex> slot(m_slotMutex);
    m_slotCv.wait_for(slot, std::chrono::milliseconds(ms), [&] { return m_exit.load(); });
}
