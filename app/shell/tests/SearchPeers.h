// Peers of our own for the drive-search tests, independent of the communication library: a serial
// line with several stations on a pseudo-terminal, and a drive of the UDP protocol on its own
// loopback address. Both answer one-register reads from a table of registers, can answer a
// register with an exception (or a UDP status), stay silent for a register, or damage their
// answers' check sums; both record what they were asked.
#pragma once

#include "CommuDefine.h"
#include "UdpCodec.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace searchpeers {

// What one drive answers.
struct Registers {
    std::map<int, u16> values;    // answered with the value
    std::map<int, u8> exceptions; // answered with this exception code (UDP: status byte)
    std::set<int> silent;         // not answered
    bool damaged = false;         // every answer with a wrong check sum
};

struct Request {
    u32 address; // the station, or the drive's IPv4 address
    int function;
    int reg;
    int count;
};

inline void Wake(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}

// A serial line on the master side of a pseudo-terminal: the stations of the table answer, any
// other station is silent. Requests are eight-byte frames (functions 3 and 6).
class RtuLine {
public:
    explicit RtuLine(std::map<int, Registers> stations) : stations_(std::move(stations))
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        EXPECT_EQ(openpty(&master_, &slave_, name, &raw, nullptr), 0);
        path_ = name;
        wake_ = eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { Run(); });
    }
    ~RtuLine()
    {
        Wake(wake_);
        thread_.join();
        close(master_);
        close(slave_);
        close(wake_);
    }
    const std::string& Path() const { return path_; }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

private:
    void Run()
    {
        std::vector<u8> buffer;
        for (;;) {
            pollfd p[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
            if (poll(p, 2, -1) < 0)
                continue;
            if (p[0].revents)
                return;
            if (!(p[1].revents & POLLIN)) {
                usleep(1000);
                continue;
            }
            u8 chunk[256];
            const ssize_t n = read(master_, chunk, sizeof chunk);
            if (n <= 0)
                continue;
            buffer.insert(buffer.end(), chunk, chunk + n);
            while (buffer.size() >= 8) {
                const u16 crc = drivesim::Crc16(buffer.data(), 6);
                if ((crc & 0xFF) != buffer[6] || (crc >> 8) != buffer[7]) {
                    buffer.erase(buffer.begin()); // out of step: look for the next frame
                    continue;
                }
                Answer(buffer.data());
                buffer.erase(buffer.begin(), buffer.begin() + 8);
            }
        }
    }
    void Answer(const u8* f)
    {
        const int station = f[0];
        const int function = f[1];
        const int reg = f[2] << 8 | f[3];
        const int count = f[4] << 8 | f[5];
        {
            std::lock_guard<std::mutex> g(lock_);
            requests_.push_back({static_cast<u32>(station), function, reg, count});
        }
        auto s = stations_.find(station);
        if (s == stations_.end() || s->second.silent.count(reg))
            return;
        const Registers& r = s->second;
        std::vector<u8> out{static_cast<u8>(station)};
        auto value = r.values.find(reg);
        if (auto e = r.exceptions.find(reg);
            e != r.exceptions.end() || function != 3 || count != 1 || value == r.values.end()) {
            out.push_back(static_cast<u8>(function | 0x80));
            out.push_back(e != r.exceptions.end() ? e->second : 2);
        } else {
            out.insert(out.end(), {3, 2, static_cast<u8>(value->second >> 8), static_cast<u8>(value->second)});
        }
        u16 crc = drivesim::Crc16(out.data(), out.size());
        if (r.damaged)
            crc ^= 0x5A5A;
        out.push_back(static_cast<u8>(crc));
        out.push_back(static_cast<u8>(crc >> 8));
        [[maybe_unused]] ssize_t n = write(master_, out.data(), out.size());
    }

    std::map<int, Registers> stations_;
    int master_ = -1, slave_ = -1, wake_ = -1;
    std::string path_;
    std::mutex lock_;
    std::vector<Request> requests_;
    std::thread thread_;
};

// A drive of the UDP protocol on its own loopback address and port.
class UdpDrive {
public:
    UdpDrive(u32 ip, u16 port, Registers registers) : ip_(ip), registers_(std::move(registers))
    {
        sock_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(sock_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(ip);
        a.sin_port = htons(port);
        ok_ = bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        wake_ = eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpDrive()
    {
        Wake(wake_);
        thread_.join();
        close(sock_);
        close(wake_);
    }
    bool Ok() const { return ok_; }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

private:
    void Run()
    {
        for (;;) {
            pollfd p[2] = {{wake_, POLLIN, 0}, {sock_, POLLIN, 0}};
            if (poll(p, 2, -1) < 0)
                continue;
            if (p[0].revents)
                return;
            u8 buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(sock_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            drivesim::UdpRequest q;
            if (n <= 0 || drivesim::ParseRequest(buf, static_cast<size_t>(n), &q) != drivesim::UdpParse::Ok)
                continue;
            {
                std::lock_guard<std::mutex> g(lock_);
                requests_.push_back({ip_, q.command, static_cast<int>(q.reg), static_cast<int>(q.count)});
            }
            const int reg = static_cast<int>(q.reg);
            if (registers_.silent.count(reg))
                continue;
            std::vector<u8> out;
            if (q.command == drivesim::kUdpRead) {
                auto e = registers_.exceptions.find(reg);
                auto v = registers_.values.find(reg);
                const u8 status = e != registers_.exceptions.end() ? e->second : v == registers_.values.end() ? 2 : 0;
                std::vector<u16> values(q.count, status == 0 ? v->second : 0);
                out = drivesim::BuildReadAnswer(q.id, status, q.count, values.data());
            } else {
                out = drivesim::BuildStatusAnswer(q.command, q.id, 1);
            }
            if (registers_.damaged)
                out[0] ^= 0x5A;
            sendto(sock_, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    }

    u32 ip_;
    Registers registers_;
    int sock_ = -1, wake_ = -1;
    bool ok_ = false;
    std::mutex lock_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace searchpeers
