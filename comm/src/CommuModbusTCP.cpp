/*
 * Keeps one TCP connection open, sends request frames on it and hands received bytes to the base
 * class through DeliverRecv. Connect makes the first connection and starts the thread; after a
 * loss the receive loop closes the socket and reconnects by itself. Sender and receiver share the
 * descriptor in m_fd, where -1 means that there is no connection at the moment. m_bConnected stays
 * true during such a gap, because only Disconnect clears it.
 */
#include "CommuModbusTCP.h"

#include "CommuFrame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
std::atomic<int> g_connectTimeoutMs{3000};
}

// Zero and negative values become 1 ms, since poll would take a negative time-out as a wait
// without end.
void CCommuModbusTCP::SetConnectTimeout(int ms) { g_connectTimeoutMs.store(ms > 0 ? ms : 1); }

CCommuModbusTCP::CCommuModbusTCP(u32 dwIP, u16 wPort, u16 wUnit)
    : CCommuBase(COMMU_MODBUS_TCP), m_dwIP(dwIP), m_wPort(wPort), m_wUnit(wUnit)
{}

CCommuModbusTCP::~CCommuModbusTCP() { Disconnect(); }

int CCommuModbusTCP::IsExist(u16 wPort, u16 wUnit) const { return wPort == m_wPort && wUnit == m_wUnit ? 1 : 0; }

int CCommuModbusTCP::ConnectSocket()
{
    // Non-blocking, so that connect returns at once with EINPROGRESS and the wait below can be
    // limited.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    int one = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(m_dwIP);
    sa.sin_port = htons(m_wPort);
    if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        if (errno != EINPROGRESS) {
            close(s);
            return -1;
        }
        // Never the system's two-minute wait: a bounded attempt that also ends on exit.
        pollfd fds[2] = {{s, POLLOUT, 0}, {WakeFd(), POLLIN, 0}};
        if (poll(fds, 2, g_connectTimeoutMs.load()) <= 0 || !(fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            close(s);
            return -1;
        }
        // POLLOUT is reported for a failed attempt as well; only SO_ERROR tells whether the
        // connection was made.
        int err = 0;
        socklen_t len = sizeof(err);
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(s);
            return -1;
        }
    }
    return s;
}

bool CCommuModbusTCP::Connect()
{
    if (m_bConnected)
        return false;
    const int s = ConnectSocket();
    if (s < 0) {
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    // Stored before the thread starts, or the receive loop could find -1 and open a second
    // connection.
    m_fd.store(s);
    if (!CreateThread_Base()) {
        CloseSocket();
        return false;
    }
    m_bConnected = true;
    SetCurCommuState(COMMU_CONNECTED);
    return true;
}

void CCommuModbusTCP::Disconnect()
{
    if (!m_bConnected)
        return;
    m_bConnected = false;
    // The thread is ended before the socket is closed; in the other order the loop would see -1
    // and reconnect.
    ExitThread_Base();
    CloseSocket();
    SetCurCommuState(COMMU_DISCONNECTED);
}

void CCommuModbusTCP::CloseSocket()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The exchange gives the descriptor to one caller only, so it is not closed twice, which could
    // hit a number already reused.
    const int s = m_fd.exchange(-1);
    if (s >= 0)
        close(s);
}

void CCommuModbusTCP::WriteFrame(const u8* pData, int nLength, u32)
{
    const int s = m_fd.load();
    if (s < 0)
        return;
    int done = 0;
    while (done < nLength && !IsExiting()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = send(s, pData + done, static_cast<size_t>(nLength - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{s, POLLOUT, 0};
            // Each wait for buffer space lasts at most a second; after that the rest of the frame
            // is dropped.
            if (poll(&p, 1, 1000) <= 0)
                return;
        } else {
            return; // the receive thread notices the closed connection
        }
    }
}

void CCommuModbusTCP::ThreadProc_ReceiveNormal()
{
    u8 buf[COMMU_ANSWER_SIZE];
    int backoff = RECONNECT_FIRST_MS;
    while (!IsExiting()) {
        const int s = m_fd.load();
        if (s < 0) {
            WaitExit(backoff);
            if (IsExiting())
                break;
            const int ns = ConnectSocket();
            if (ns >= 0) {
                m_fd.store(ns);
                backoff = RECONNECT_FIRST_MS;
                SetCurCommuState(COMMU_CONNECTED);
            } else {
                backoff = backoff * 2 > RECONNECT_MAX_MS ? RECONNECT_MAX_MS : backoff * 2;
            }
            continue;
        }
        pollfd fds[2] = {{s, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || IsExiting())
            continue;
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = recv(s, buf, sizeof(buf), 0);
        if (n > 0) {
            // TCP keeps no frame borders: the bytes may be part of an answer or more than one.
            DeliverRecv(buf, m_dwIP, static_cast<int>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // The drive closed the connection: report it and open a new one.
            CloseSocket();
            SetCurCommuState(COMMU_DISCONNECTED);
        }
    }
}
