/*
 * Runs a serial line as a transport: it turns a port number into a device path, opens the device
 * for exclusive use, sets the line and then exchanges bytes. Connect opens the port and starts the
 * thread, whose loop passes input to DeliverRecv and opens the port again after a loss. The
 * descriptor in m_fd is shared by sender, receiver and ClearComBuf, with -1 standing for a closed
 * port. Path overrides are shared by all instances under their own mutex.
 */
#include "CommuSerial.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::mutex g_pathMutex;
std::map<int, std::string> g_pathOverride;

// Only the listed rates are supported; 0 marks any other, and BuildLineSettings then refuses the
// settings.
speed_t BaudConstant(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
    }
}

} // namespace

// Changes only the structure, not a device. On false it may be half filled and must not be
// applied; ApplyLineSettings ensures this by calling tcsetattr last in its && chain.
bool CCommuSerial::BuildLineSettings(const tagSerialInfo& info, termios& tio)
{
    // Has to come first: cfmakeraw itself selects 8 data bits without parity and would overwrite
    // the choices made below.
    cfmakeraw(&tio);
    const speed_t speed = BaudConstant(info.nBaud);
    if (speed == 0 || cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0)
        return false;
    // The old size, stop, parity and flow control bits are cleared because the code below only
    // sets bits. For 7 data bits, 'E' and 2 stop bits the result is CS7 | PARENB | CSTOPB.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    switch (info.nDataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    case 8: tio.c_cflag |= CS8; break;
    default: return false;
    }
    if (info.nStopBits == 2)
        tio.c_cflag |= CSTOPB;
    else if (info.nStopBits != 1)
        return false;
    switch (info.cParity) {
    case 'n':
    case 'N': break;
    case 'e':
    case 'E': tio.c_cflag |= PARENB; break;
    case 'o':
    // PARODD only selects the kind of parity; without PARENB no parity bit would be used.
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
    default: return false;
    }
    // CLOCAL ignores the modem control lines, so a cable without carrier detect works; CREAD
    // enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    // With both at 0 a read does not wait for bytes, and it may return 0 merely because nothing
    // has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return true;
}

namespace {

bool ApplyLineSettings(int fd, const tagSerialInfo& info)
{
    termios tio{};
    return tcgetattr(fd, &tio) == 0 && CCommuSerial::BuildLineSettings(info, tio) && tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

CCommuSerial::CCommuSerial(const tagSerialInfo& info) : CCommuBase(COMMU_SERIAL), m_info(info) {}

CCommuSerial::~CCommuSerial() { Disconnect(); }

// An override wins over the environment variable, and that over the fixed ranges: 1 gives
// /dev/ttyS0, 17 gives /dev/ttyUSB0 and 80 gives /dev/ttyACM31. Any other number gives an empty
// path, which OpenPort refuses.
std::string CCommuSerial::GetComDevicePath(int nPort)
{
    {
        std::lock_guard<std::mutex> guard(g_pathMutex);
        auto it = g_pathOverride.find(nPort);
        if (it != g_pathOverride.end())
            return it->second;
    }
    const std::string var = "KIVORA_COM" + std::to_string(nPort);
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv(var.c_str()); env && *env)
        return env;
    if (nPort >= 1 && nPort <= 16)
        return "/dev/ttyS" + std::to_string(nPort - 1);
    if (nPort >= 17 && nPort <= 48)
        return "/dev/ttyUSB" + std::to_string(nPort - 17);
    if (nPort >= 49 && nPort <= 80)
        return "/dev/ttyACM" + std::to_string(nPort - 49);
    return {};
}

// An empty path removes the override. A port already open keeps its device; the change counts from
// the next OpenPort, which may be a reconnect.
void CCommuSerial::SetComDevicePath(int nPort, const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_pathMutex);
    if (path.empty())
        g_pathOverride.erase(nPort);
    else
        g_pathOverride[nPort] = path;
}

// Gives 1 for the same port and settings, 0 for another port, and -1 for the same port with other
// settings.
int CCommuSerial::IsExist(const tagSerialInfo& info) const
{
    if (info.nPort != m_info.nPort)
        return 0;
    if (info.nBaud == m_info.nBaud && info.nDataBits == m_info.nDataBits && info.nStopBits == m_info.nStopBits &&
        info.cParity == m_info.cParity)
        return 1;
    return -1;
}

int CCommuSerial::OpenPort()
{
    const std::string path = GetComDevicePath(m_info.nPort);
    if (path.empty())
        return -1;
    // An existing device only, never created; not our controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Exclusive: the advisory lock holds against every process, root included; TIOCEXCL keeps
    // out programs that do not take the lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0 || !ApplyLineSettings(fd, m_info)) {
        // Closing also gives up the lock if a later step of the condition failed.
        close(fd);
        return -1;
    }
    // Drops bytes that came in before the line settings were in force and could be garbled.
    tcflush(fd, TCIOFLUSH);
    return fd;
}

bool CCommuSerial::Connect()
{
    if (m_bConnected)
        return false;
    SetCurCommuState(COMMU_CONNECTING);
    const int fd = OpenPort();
    if (fd < 0) {
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    m_fd.store(fd);
    if (!CreateThread_Base()) {
        ClosePort();
        SetCurCommuState(COMMU_DISCONNECTED);
        return false;
    }
    m_bConnected = true;
    SetCurCommuState(COMMU_CONNECTED);
    return true;
}

void CCommuSerial::Disconnect()
{
    if (!m_bConnected)
        return;
    m_bConnected = false;
    ExitThread_Base();
    ClosePort();
    SetCurCommuState(COMMU_DISCONNECTED);
}

void CCommuSerial::ClosePort()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) {
        // Exclusive mode is lifted while the descriptor is still valid. The results are ignored,
        // as these calls may fail on an adapter that was pulled out.
        ioctl(fd, TIOCNXCL);
        tcflush(fd, TCIOFLUSH);
        close(fd);
    }
}

// False means that no port is open or that the flush failed. The lock, also taken by ClosePort,
// keeps the descriptor from being closed in between.
bool CCommuSerial::ClearComBuf()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int fd = m_fd.load();
    return fd >= 0 && tcflush(fd, TCIOFLUSH) == 0;
}

void CCommuSerial::WriteFrame(const u8* pData, int nLength, u32)
{
    const int fd = m_fd.load();
    if (fd < 0)
        return;
    // Unread input belongs to an earlier exchange.
    tcflush(fd, TCIOFLUSH);
    int done = 0;
    while (done < nLength && !IsExiting()) {
        // The driver may accept only part of the frame; done marks where the next write goes on.
        const ssize_t n = write(fd, pData + done, static_cast<size_t>(nLength - done));
        if (n > 0) {
            done += static_cast<int>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0)
                return;
        } else {
            return; // the receive thread notices a port that went away
        }
    }
}

void CCommuSerial::ThreadProc_ReceiveNormal()
{
    u8 buf[256];
    int backoff = RECONNECT_FIRST_MS;
    while (!IsExiting()) {
        const int fd = m_fd.load();
        if (fd < 0) {
            // The adapter went away: try to open the port again, less often each time.
            WaitExit(backoff);
            if (IsExiting())
                break;
            SetCurCommuState(COMMU_CONNECTING);
            const int nfd = OpenPort();
            if (nfd >= 0) {
                m_fd.store(nfd);
                backoff = RECONNECT_FIRST_MS;
                SetCurCommuState(COMMU_CONNECTED);
            } else {
                SetCurCommuState(COMMU_DISCONNECTED);
                // The wait doubles after each failed attempt up to RECONNECT_MAX_MS and starts
                // again from the short one after a success.
                backoff = backoff * 2 > RECONNECT_MAX_MS ? RECONNECT_MAX_MS : backoff * 2;
            }
            continue;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
        const int r = poll(fds, 2, -1);
        if (r <= 0 || IsExiting())
            continue;
        // An error or invalid descriptor counts as a loss without a read. A hang-up is read first,
        // so that bytes still waiting are delivered.
        bool lost = (fds[0].revents & (POLLERR | POLLNVAL)) != 0;
        if (!lost && (fds[0].revents & (POLLIN | POLLHUP))) {
            const ssize_t n = read(fd, buf, sizeof(buf));
            if (n > 0)
                DeliverRecv(buf, COMMU_PEER_SERIAL, static_cast<int>(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                lost = true; // EIO, ENODEV: the adapter is gone
            else if (n == 0 && (fds[0].revents & POLLHUP))
                lost = true;
        }
        if (lost) {
            // Sets m_fd to -1, which sends the next round of the loop into the reopen branch.
            ClosePort();
            SetCurCommuState(COMMU_DISCONNECTED);
        }
    }
}
