/*
 * Serves one SimDrive over three transports. For both Modbus links, a thread waits for bytes,
 * libmodbus frames the request, and ReplyModbus turns it into a drive read or write and answers
 * through the same context. The UDP thread parses its own datagrams in Answer and, between
 * requests, sends the stream and fault waveforms it fetches from the drive. Start opens the
 * descriptors before the thread that uses them; Stop wakes and joins that thread before closing
 * them, so no descriptor is closed while the thread still polls it.
 */
#include "Links.h"

#include "UdpCodec.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace drivesim {
namespace {

// Modbus sends registers high byte first: the bytes 0x12, 0x34 give 0x1234 on any host.
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// Makes an eventfd readable. The link threads leave without reading it, so it stays readable and a
// wake sent before the thread reaches poll() is not lost. A link whose Start failed early has no
// eventfd yet, hence the test for a negative number.
void Wake(int fd)
{
    if (fd < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}

// Resets the number to -1 so that Stop can run again, from the destructor after an explicit call,
// without closing a descriptor that has meanwhile been given to something else.
void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Reads errno when called, so it has to come before Stop, whose own system calls may overwrite the
// value.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

// Decodes the request itself instead of letting libmodbus serve a fixed register map, because the
// drive decides per register what is allowed. A muted drive returns before Read or Write, so a
// write it receives then changes nothing. A broadcast write is carried out but gets neither an
// answer nor an exception.
void ReplyModbus(modbus_t* ctx, SimDrive* drive, const uint8_t* req, int length, bool broadcast)
{
    // The bytes before the function code differ by transport: 1 for RTU (the station), 7 for TCP
    // (the MBAP header). Every index below counts from this offset.
    const int off = modbus_get_header_length(ctx);
    if (length < off + 1 || drive->Muted())
        return;
    const uint8_t function = req[off];
    auto refuse = [&](uint8_t code) {
        if (!broadcast)
            modbus_reply_exception(ctx, req, code);
    };
    // Lets libmodbus build the normal answer from a throwaway mapping that starts at the requested
    // address and holds just these registers. For a write request, modbus_reply stores the values
    // into that mapping again and sends the confirmation; the drive is not touched a second time.
    auto echo = [&](uint16_t addr, int count, const uint16_t* values) {
        modbus_mapping_t* m = modbus_mapping_new_start_address(0, 0, 0, 0, addr, count, 0, 0);
        if (!m)
            return;
        for (int i = 0; i < count; ++i)
            m->tab_registers[i] = values[i];
        modbus_reply(ctx, req, length, m);
        modbus_mapping_free(m);
    };
    if (function == MODBUS_FC_READ_HOLDING_REGISTERS && length >= off + 5) {
        if (broadcast)
            return;
        const uint16_t addr = Be16(req + off + 1), count = Be16(req + off + 3);
        if (count < 1 || count > MODBUS_MAX_READ_REGISTERS)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        // The sum is computed as int, so it does not wrap at 16 bits: address 0xFFFF with count 1
        // gives 0x10000 and passes, with count 2 it is refused.
        if (addr + count > 0x10000)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        std::vector<uint16_t> v(count);
        const uint8_t rc = drive->Read(Link::Modbus, addr, count, v.data());
        if (rc != kOk)
            return refuse(rc);
        echo(addr, count, v.data());
    } else if (function == MODBUS_FC_WRITE_SINGLE_REGISTER && length >= off + 5) {
        const uint16_t addr = Be16(req + off + 1), value = Be16(req + off + 3);
        const uint8_t rc = drive->Write(Link::Modbus, addr, 1, &value);
        if (rc != kOk)
            return refuse(rc);
        // The write has already taken effect here. When the drive is set to lose answers for this
        // parameter, the client sees a timeout although the value was stored.
        if (!broadcast && !drive->AnswerLost(Link::Modbus, addr))
            echo(addr, 1, &value);
    } else if (function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS && length >= off + 6) {
        const uint16_t addr = Be16(req + off + 1), count = Be16(req + off + 3);
        const int bytes = req[off + 5];
        // The byte count has to agree with the register count and the bytes must really have
        // arrived, otherwise the loop below would read past the request. Three registers need
        // bytes == 6 and a length of at least off + 12.
        if (count < 1 || count > MODBUS_MAX_WRITE_REGISTERS || bytes != 2 * count || length < off + 6 + bytes)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        if (addr + count > 0x10000)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        std::vector<uint16_t> v(count);
        for (int i = 0; i < count; ++i)
            v[i] = Be16(req + off + 6 + 2 * i);
        const uint8_t rc = drive->Write(Link::Modbus, addr, count, v.data());
        if (rc != kOk)
            return refuse(rc);
        if (!broadcast)
            echo(addr, count, v.data());
    } else {
        refuse(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
}

// ---- RTU -----------------------------------------------------------------------------------

bool RtuLink::Start(SimDrive* drive, std::string* error)
{
    drive_ = drive;
    char name[128] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        *error = Errno("openpty");
        return false;
    }
    // Keeps the terminal out of child processes; an inherited copy would hold the line open after
    // Stop.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Raw line from the start: an echoing terminal would hand our own answers back as requests.
    // The slave side stays open here, so the master never sees a hang-up between two clients.
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        temp = "/tmp";
    // mkdtemp replaces the six X characters in the string's own buffer, so folder holds the real
    // path afterwards.
    std::string folder = (temp / "drivesim-rtu-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        *error = Errno(("folder for the RTU line in " + temp.string()).c_str());
        Stop();
        return false;
    }
    // Stored only once the folder exists, as link_ is once the symlink exists, so Stop removes
    // just what this Start created.
    linkFolder_ = folder;
    const std::string link = folder + "/tty";
    if (symlink(name, link.c_str()) != 0) {
        *error = Errno(("link " + link).c_str());
        Stop();
        return false;
    }
    link_ = link;
    // The context is created from the terminal name but modbus_connect is not called: it would
    // open the slave side. The master descriptor is handed over below instead, and libmodbus reads
    // and writes the frames on that.
    ctx_ = modbus_new_rtu(name, 19200, 'N', 8, 1);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // modbus_set_slave gives the context its station, which is how modbus_receive tells requests
    // for this drive from those for others on the line; a station it does not accept fails the
    // start.
    if (!ctx_ || wake_ < 0 || modbus_set_slave(ctx_, drive->Setup().station) != 0) {
        *error = "cannot set up the Modbus RTU server for station " + std::to_string(drive->Setup().station);
        Stop();
        return false;
    }
    modbus_set_socket(ctx_, master_);
    thread_ = std::thread([this] { Run(); });
    return true;
}

void RtuLink::Run()
{
    uint8_t req[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        pollfd p[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
        if (poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the line, so a stop request wins over a request that arrived at the same
        // moment.
        if (p[0].revents)
            return;
        // A hang-up or error makes poll() return at once, so the short sleep keeps the loop from
        // spinning. The next round still looks at the eventfd first.
        if (p[1].revents & (POLLHUP | POLLERR)) {
            usleep(10000);
            continue;
        }
        if (!(p[1].revents & POLLIN))
            continue;
        const int rc = modbus_receive(ctx_, req);
        // A result of 0 means a frame for another station and a negative one a damaged or
        // incomplete frame; both are dropped in silence, as on a real serial bus. Station 0 is the
        // RTU broadcast address.
        if (rc > 0)
            ReplyModbus(ctx_, drive_, req, rc, req[0] == 0);
    }
}

// Also cleans up after a Start that failed halfway: each step tests whether its resource exists,
// so the call works from any stage and may be repeated.
void RtuLink::Stop()
{
    Wake(wake_);
    if (thread_.joinable())
        thread_.join();
    // The path goes before the line: nobody reaches the terminal's number through it afterwards.
    if (!link_.empty())
        unlink(link_.c_str());
    if (!linkFolder_.empty())
        rmdir(linkFolder_.c_str());
    link_.clear();
    linkFolder_.clear();
    if (ctx_) {
        // Takes the descriptor away from the context first; the link owns it and closes it below.
        modbus_set_socket(ctx_, -1);
        modbus_free(ctx_);
        ctx_ = nullptr;
    }
    CloseFd(master_);
    CloseFd(slave_);
    CloseFd(wake_);
}

// ---- Modbus-TCP ----------------------------------------------------------------------------

bool TcpLink::Start(SimDrive* drive, const std::string& ip, uint16_t port, std::string* error)
{
    drive_ = drive;
    ctx_ = modbus_new_tcp(ip.c_str(), port);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!ctx_ || wake_ < 0) {
        *error = "cannot set up the Modbus-TCP server";
        Stop();
        return false;
    }
    listen_ = modbus_tcp_listen(ctx_, 8);
    if (listen_ < 0) {
        *error = Errno(("Modbus-TCP listen on " + ip + ":" + std::to_string(port)).c_str());
        Stop();
        return false;
    }
    fcntl(listen_, F_SETFD, FD_CLOEXEC);
    // With port 0 the system chooses the port, so the real number is read back from the listening
    // socket.
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Serves all clients from one thread with one context, which is pointed at the socket of each
// client in turn. After the start clients_ belongs to this thread; Stop touches it only after the
// join.
void TcpLink::Run()
{
    uint8_t req[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        // Rebuilt every round because clients come and go. The first two places are fixed, and the
        // clients start at index 2.
        std::vector<pollfd> p = {{wake_, POLLIN, 0}, {listen_, POLLIN, 0}};
        for (int c : clients_)
            p.push_back({c, POLLIN, 0});
        if (poll(p.data(), p.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[0].revents)
            return;
        // A new client is added to clients_ but not to p, so it is first served in the next round.
        // Accepting before any close also keeps its number distinct from those still in p.
        if (p[1].revents & POLLIN) {
            const int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0)
                clients_.push_back(c);
        }
        for (size_t i = 2; i < p.size(); ++i) {
            if (!p[i].revents)
                continue;
            const int c = p[i].fd;
            modbus_set_socket(ctx_, c);
            // A client with an error or hang-up and nothing to read counts as a failed receive and
            // is closed below.
            const int rc = (p[i].revents & POLLIN) ? modbus_receive(ctx_, req) : -1;
            if (rc > 0) {
                const int unit = req[6];
                const int station = drive_->Setup().station;
                // Any other unit gets an exception rather than silence, as from a gateway that
                // cannot reach the device. Unit 0 is no broadcast here, so it is answered.
                if (unit == station || unit == 0 || unit == 0xFF)
                    ReplyModbus(ctx_, drive_, req, rc, false);
                else
                    modbus_reply_exception(ctx_, req, MODBUS_EXCEPTION_GATEWAY_TARGET);
            } else if (rc < 0) {
                // Removing the client from clients_ does not disturb the loop, which walks the
                // copy in p.
                close(c);
                std::erase(clients_, c);
            }
        }
    }
}

void TcpLink::Stop()
{
    Wake(wake_);
    if (thread_.joinable())
        thread_.join();
    for (int c : clients_)
        close(c);
    clients_.clear();
    if (ctx_) {
        modbus_set_socket(ctx_, -1);
        modbus_free(ctx_);
        ctx_ = nullptr;
    }
    CloseFd(listen_);
    CloseFd(wake_);
}

// ---- UDP -----------------------------------------------------------------------------------

bool UdpLink::Start(SimDrive* drive, uint32_t ip, uint16_t port, uint16_t osciPort, std::string* error)
{
    drive_ = drive;
    ip_ = ip;
    osciPort_ = osciPort;
    sock_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (sock_ < 0 || wake_ < 0) {
        *error = Errno("UDP socket");
        Stop();
        return false;
    }
    // A fixed port is shared with a client that binds the same port number on the wildcard address
    // with the same option; datagrams for this drive's own address still come here. A port picked
    // as free must not take the option: another simulator could then share it on this address, and
    // one of the two would get the other's datagrams.
    if (port != 0) {
        const int on = 1;
        setsockopt(sock_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    bool bound = false;
    if (port != 0) {
        bound = bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    } else {
        // The client binds this port and the next at its own address: a pair free on every address,
        // reserved against other pickers until the link stops. Between the pick and this bind a
        // program that does not reserve may still take the port; then another pair is picked.
        for (int attempt = 0; attempt < 20 && !bound; ++attempt) {
            UdpPortReservation pair(2);
            // No pair could be reserved. errno is set by hand because no system call failed, and
            // the message below is built from it.
            if (!pair.First()) {
                errno = EADDRINUSE;
                break;
            }
            a.sin_port = htons(pair.First());
            bound = bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            // The reservation moves into the link only after the bind succeeds; otherwise pair
            // releases its ports at the end of the round.
            if (bound)
                picked_ = std::move(pair);
        }
    }
    if (!bound) {
        in_addr ia{htonl(ip)};
        *error = Errno(("UDP bind on " + std::string(inet_ntoa(ia)) + ":" + std::to_string(port)).c_str());
        Stop();
        return false;
    }
    socklen_t len = sizeof a;
    getsockname(sock_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Takes address and port in host byte order, the order in which Run hands them to Answer and the
// drive.
void UdpLink::SendTo(const std::vector<uint8_t>& b, uint32_t ip, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    sendto(sock_, b.data(), b.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

// Runs on the link's thread, so the drive call, the answer and any waveform it asks for follow one
// another without a second lock. A muted drive drops the datagram before parsing, so nothing in it
// takes effect.
void UdpLink::Answer(const uint8_t* data, size_t length, uint32_t peer, uint16_t peerPort)
{
    if (drive_->Muted())
        return;
    UdpRequest r;
    const UdpParse pr = ParseRequest(data, length, &r);
    if (pr == UdpParse::UnknownCommand) {
        SendTo(BuildStatusAnswer(r.command, r.id, kIllegalFunction), peer, peerPort);
        return;
    }
    if (pr != UdpParse::Ok)
        return; // a damaged or foreign datagram gets no answer
    switch (r.command) {
    case kUdpRead: {
        // The limit bounds the answer and the vector. Count 0 is refused here as an illegal value.
        if (r.count == 0 || r.count > 500) {
            SendTo(BuildReadAnswer(r.id, kIllegalValue, 0, nullptr), peer, peerPort);
            return;
        }
        std::vector<uint16_t> v(r.count);
        // The sum is formed in 64 bits so a huge register number cannot wrap into range:
        // 0xFFFFFFFF + 2 stays above 0x10000. Only after this test are the casts to 16 bits exact.
        const uint8_t rc = uint64_t{r.reg} + r.count > 0x10000 ? static_cast<uint8_t>(kIllegalAddress)
                                                               : drive_->Read(Link::Udp, static_cast<uint16_t>(r.reg),
                                                                              static_cast<uint16_t>(r.count), v.data());
        SendTo(BuildReadAnswer(r.id, rc, r.count, v.data()), peer, peerPort);
        return;
    }
    case kUdpWrite:
    case kUdpWriteMulti: {
        const uint8_t rc = r.count == 0 || uint64_t{r.reg} + r.count > 0x10000
                               ? static_cast<uint8_t>(kIllegalAddress)
                               : drive_->Write(Link::Udp, static_cast<uint16_t>(r.reg), static_cast<uint16_t>(r.count),
                                               r.values.data(), peer);
        // A client that asks for the fault waveform without ever asking for the stream gets it
        // at its own port + 1 all the same.
        if (requesterPort_.load() == 0)
            requesterPort_ = peerPort;
        if (rc == kOk && r.count == 1 && drive_->AnswerLost(Link::Udp, static_cast<uint16_t>(r.reg)))
            return;
        SendTo(BuildStatusAnswer(r.command, r.id, rc), peer, peerPort);
        return;
    }
    case kUdpStreamRequest:
        requesterPort_ = peerPort;
        drive_->StreamRequest(peer);
        SendTo(BuildStatusAnswer(kUdpStreamRequest, r.id, kOk), peer, peerPort);
        return;
    }
}

// Each round waits, answers at most one request, sends a pending fault waveform, and then sends
// stream packets if they are due. Unpaced, the steady clock sets the rhythm; paced, packets go out
// only as the drive releases them.
void UdpLink::Run()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kPacket = std::chrono::milliseconds(32); // 64 samples per channel and packet
    auto due = Clock::now();
    std::vector<uint8_t> buf(4096);
    std::vector<StreamRecord> records;
    for (;;) {
        uint32_t peer = 0;
        const bool streaming = drive_->Streaming(&peer);
        const bool paced = drive_->StreamPaced();
        // Without a stream the loop still turns every 100 ms, which bounds how long a fault
        // waveform requested over another link waits.
        int timeout = 100;
        if (streaming && paced) {
            timeout = 1; // a released datagram goes out promptly
        } else if (streaming) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 100));
        }
        pollfd p[2] = {{wake_, POLLIN, 0}, {sock_, POLLIN, 0}};
        if (poll(p, 2, timeout) < 0 && errno != EINTR)
            return;
        if (p[0].revents)
            return;
        if (p[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                recvfrom(sock_, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            if (n > 0)
                Answer(buf.data(), static_cast<size_t>(n), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
        }
        // Worked out after Answer, so a request handled in this very round already counts towards
        // the port.
        const uint16_t osci = osciPort_ ? osciPort_ : static_cast<uint16_t>(requesterPort_ + 1);
        std::vector<std::vector<StreamRecord>> parts;
        uint32_t wavePeer = 0;
        if (drive_->TakeFaultWave(&wavePeer, &parts))
            for (uint32_t k = 0; k < parts.size(); ++k)
                SendTo(BuildFaultWavePart(k, parts[k]), wavePeer, osci);
        // Asked again because the request just answered may have started or stopped the stream.
        // While none runs, due follows the clock, so the first packet of a new stream leaves
        // without delay.
        if (!drive_->Streaming(&peer)) {
            due = Clock::now();
            continue;
        }
        const auto now = Clock::now();
        if (paced ? !drive_->TakeStreamTurn() : now < due)
            continue;
        // A paced stream sends every datagram released so far at once.
        do {
            const uint32_t packet = drive_->NextStreamPacket(&records);
            if (!records.empty()) {
                // Counted before it leaves: a client that has received it must find it counted.
                ++streamed_;
                SendTo(BuildStream(packet, 0, records), peer, osci);
            }
        } while (paced && drive_->TakeStreamTurn());
        // Stepping from the previous due time, not from now, keeps the average rate at one packet
        // per 32 ms even when a round runs late.
        due += kPacket;
        // With due at 1000 ms and now at 1100, due becomes 1032 and the missed packets follow
        // quickly; at 1200, 1032 + 128 lies in the past, so due restarts at 1232.
        if (due + 4 * kPacket < now)
            due = now + kPacket; // after a stall, do not burst to catch up
    }
}

void UdpLink::Stop()
{
    Wake(wake_);
    if (thread_.joinable())
        thread_.join();
    CloseFd(sock_);
    CloseFd(wake_);
    // Released after the socket is closed, so the pair is not offered to another picker while this
    // link is still bound to it.
    picked_.Release();
}

} // namespace drivesim
