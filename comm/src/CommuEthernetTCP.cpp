/*
 * Runs one outgoing IPv4 TCP link on a non-blocking socket. Connect only starts the attempt and
 * the receive thread; that thread waits for the outcome, moves the state to COMMU_CONNECTED or
 * back to COMMU_DISCONNECTED, and afterwards reads just to notice that the link has gone.
 * SlaveSend works only in the connected state. Once a link is lost, Disconnect has to run before
 * Connect will start another one.
 */
#include "CommuEthernetTCP.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CCommuEthernetTCP::CCommuEthernetTCP(u32 dwIP, u16 wPort) : CCommuBase(COMMU_ETHERNET_TCP), m_dwIP(dwIP), m_wPort(wPort)
{}

CCommuEthernetTCP::~CCommuEthernetTCP() { Disconnect(); }

bool CCommuEthernetTCP::Connect()
{
    if (m_bStarted)
        return false;
    SetCurCommuState(COMMU_CONNECTING);
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) {
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(m_dwIP);
    sa.sin_port = htons(m_wPort);
    if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 && errno != EINPROGRESS) {
        close(s);
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    // Stored before the thread starts, so its loop finds the descriptor at once instead of waiting
    // out the 500 ms it spends on -1.
    m_fd.store(s);
    if (!CreateThread_Base()) {
        CloseSocket();
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    m_bStarted = true;
    return true;
}

void CCommuEthernetTCP::Disconnect()
{
    if (!m_bStarted)
        return;
    m_bStarted = false;
    ExitThread_Base();
    CloseSocket();
    SetCurCommuState(COMMU_DISCONNECTED);
}

void CCommuEthernetTCP::CloseSocket()
{
    // SlaveSend holds the same lock, so the descriptor cannot be closed, and its number reused, in
    // the middle of a send. The exchange makes a second call find -1 and do nothing.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int s = m_fd.exchange(-1);
    if (s >= 0)
        close(s);
}

bool CCommuEthernetTCP::SlaveSend(const u8* pData, int nLength)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int s = m_fd.load();
    return s >= 0 && GetCommuState() == COMMU_CONNECTED &&
           send(s, pData, static_cast<size_t>(nLength), MSG_NOSIGNAL) == nLength;
}

void CCommuEthernetTCP::WriteFrame(const u8* pData, int nLength, u32) { SlaveSend(pData, nLength); }

void CCommuEthernetTCP::ThreadProc_ReceiveNormal()
{
    u8 buf[256];
    while (!IsExiting()) {
        const int s = m_fd.load();
        if (s < 0) {
            WaitExit(500);
            continue;
        }
        // A pending connect shows its end, good or bad, as writability, so POLLOUT is watched
        // until the state is COMMU_CONNECTED; SO_ERROR below then tells which it was.
        const bool connecting = GetCommuState() != COMMU_CONNECTED;
        pollfd fds[2] = {{s, static_cast<short>(connecting ? POLLOUT : POLLIN), 0}, {WakeFd(), POLLIN, 0}};
        if (poll(fds, 2, 500) <= 0 || IsExiting() || fds[0].revents == 0)
            continue;
        if (connecting) {
            int err = 0;
            socklen_t len = sizeof(err);
            if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
                CloseSocket();
                SetCurCommuState(COMMU_DISCONNECTED);
            } else {
                SetCurCommuState(COMMU_CONNECTED);
            }
            continue;
        }
        const ssize_t n = recv(s, buf, sizeof(buf), 0); // what the peer sends is not used
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            CloseSocket();
            SetCurCommuState(COMMU_DISCONNECTED);
        }
    }
}
