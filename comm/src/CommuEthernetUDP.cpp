/*
 * Exchanges datagrams over two bound IPv4 sockets, one for requests and answers and one for the
 * oscilloscope stream. Connect opens both and starts the receive threads; it succeeds as a whole
 * or undoes what it opened. The receive loops hand datagrams to DeliverRecv and DeliverOscillo
 * with the sender's address in host byte order, while WriteFrame sends from the data socket.
 * Disconnect ends the threads before closing the sockets they poll.
 */
#include "CommuEthernetUDP.h"

#include "CommuFrame.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<u32> g_bindAddr{INADDR_ANY};

int BoundUdpSocket(u32 addr, u16 port)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(addr);
    sa.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        close(s);
        return -1;
    }
    return s;
}

} // namespace

void CCommuEthernetUDP::SetDefaultBindAddress(u32 dwBindAddr) { g_bindAddr.store(dwBindAddr); }
u32 CCommuEthernetUDP::GetDefaultBindAddress() { return g_bindAddr.load(); }

// Reads the default bind address once, at construction; a later SetDefaultBindAddress does not
// move an object that already exists.
CCommuEthernetUDP::CCommuEthernetUDP(u16 wDataPort, u16 wOscilloPort)
    : CCommuEthernetUDP(wDataPort, wOscilloPort, g_bindAddr.load())
{}

CCommuEthernetUDP::CCommuEthernetUDP(u16 wDataPort, u16 wOscilloPort, u32 dwBindAddr)
    : CCommuBase(COMMU_ETHERNET_UDP), m_wDataPort(wDataPort), m_wOscilloPort(wOscilloPort), m_dwBindAddr(dwBindAddr),
      m_oscilloBuf(UDP_OSCILLO_MAX)
{}

CCommuEthernetUDP::~CCommuEthernetUDP() { Disconnect(); }

int CCommuEthernetUDP::IsExist(u16 wDataPort, u16 wOscilloPort) const
{
    return wDataPort == m_wDataPort && wOscilloPort == m_wOscilloPort ? 1 : 0;
}

bool CCommuEthernetUDP::Connect()
{
    if (m_bConnected)
        return false;
    SetCurCommuState(COMMU_CONNECTING);
    m_dataSocket = BoundUdpSocket(m_dwBindAddr, m_wDataPort);
    // The second socket is tried only when the first is bound, so after a failure m_oscilloSocket
    // stays -1 and CloseSockets skips it.
    if (m_dataSocket >= 0)
        m_oscilloSocket = BoundUdpSocket(m_dwBindAddr, m_wOscilloPort);
    if (m_oscilloSocket >= 0) {
        // Room for a burst of the stream while the consumer's callback is busy.
        int size = 1 << 20;
        setsockopt(m_oscilloSocket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    }
    if (m_dataSocket < 0 || m_oscilloSocket < 0 || !CreateThread_Base()) {
        CloseSockets();
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    try {
        m_oscilloThread = std::thread([this] { ThreadProc_ReceiveOscillo(); });
    } catch (...) {
        // std::thread throws when no thread can be started. The base thread has been created by
        // then, so it is ended before its socket is closed.
        ExitThread_Base();
        CloseSockets();
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    m_bConnected = true;
    SetCurCommuState(COMMU_CONNECTED);
    return true;
}

void CCommuEthernetUDP::Disconnect()
{
    if (!m_bConnected)
        return;
    m_bConnected = false;
    // This comes before the join: the stream thread polls without a time-out and leaves its loop
    // only once IsExiting() is true, so joining first would block.
    ExitThread_Base();
    if (m_oscilloThread.joinable())
        m_oscilloThread.join();
    CloseSockets();
    SetCurCommuState(COMMU_DISCONNECTED);
}

void CCommuEthernetUDP::CloseSockets()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_dataSocket >= 0)
        close(m_dataSocket);
    if (m_oscilloSocket >= 0)
        close(m_oscilloSocket);
    m_dataSocket = m_oscilloSocket = -1;
}

void CCommuEthernetUDP::WriteFrame(const u8* pData, int nLength, u32 dwDest)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    // A destination of 0 selects the stored remote address. The destination port is the local data
    // port number, so both ends use the same one.
    sa.sin_addr.s_addr = htonl(dwDest ? dwDest : m_dwRemoteIP.load());
    sa.sin_port = htons(m_wDataPort);
    sendto(m_dataSocket, pData, static_cast<size_t>(nLength), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa),
           sizeof(sa));
}

void CCommuEthernetUDP::ThreadProc_ReceiveNormal()
{
    u8 buf[COMMU_ANSWER_SIZE];
    while (!IsExiting()) {
        pollfd fds[2] = {{m_dataSocket, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        // There is no time-out here: the wake descriptor is what gets the thread out of poll on
        // exit. When it alone fired, the socket's revents is 0 and there is nothing to read.
        if (poll(fds, 2, -1) <= 0 || IsExiting() || fds[0].revents == 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        // MSG_TRUNC gives the datagram's real length, so a truncated one is recognised and dropped.
        const ssize_t n = recvfrom(m_dataSocket, buf, sizeof(buf), MSG_TRUNC | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
        // The pause keeps a lasting socket error from turning the loop into a busy spin; EAGAIN
        // and EINTR simply lead back to poll.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            WaitExit(1);
        if (n <= 0 || n > static_cast<ssize_t>(sizeof(buf)))
            continue;
        DeliverRecv(buf, ntohl(from.sin_addr.s_addr), static_cast<int>(n));
    }
}

void CCommuEthernetUDP::ThreadProc_ReceiveOscillo()
{
    while (!IsExiting()) {
        pollfd fds[2] = {{m_oscilloSocket, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        if (poll(fds, 2, -1) <= 0 || IsExiting() || fds[0].revents == 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof(from);
        const ssize_t n = recvfrom(m_oscilloSocket, m_oscilloBuf.data(), m_oscilloBuf.size(), MSG_TRUNC | MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            WaitExit(1);
        if (n <= 0 || n > static_cast<ssize_t>(m_oscilloBuf.size()))
            continue;
        DeliverOscillo(m_oscilloBuf.data(), ntohl(from.sin_addr.s_addr), static_cast<int>(n));
    }
}
