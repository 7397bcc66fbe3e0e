// A fake drive of the UDP protocol on its own loopback address, for end-to-end tests.
#pragma once

#include "FakeTransport.h"
#include "UdpPortReservation.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

constexpr u32 UDP_PEER_HOST = 0x7F000001;

inline int Bound(u32 addr, u16 port)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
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

// n consecutive UDP ports, free on every address when picked and reserved against the other
// test programs while the result lives: a drive and its manager bind the same ports, each at an
// address of its own.
struct FreePortRun {
    UdpPortReservation held;
    u16 operator[](int k) const { return static_cast<u16>(held.First() + k); }
};
inline FreePortRun FreePorts(int n) { return {UdpPortReservation(n)}; }

inline void SendTo(int s, u32 addr, u16 port, const std::vector<u8>& b)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(addr);
    sa.sin_port = htons(port);
    sendto(s, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
}

inline u32 Le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

// A drive on its own loopback address: answers reads with register + i, writes with status 0.
class UdpDrive {
public:
    UdpDrive(u32 addr, u16 dataPort, u16 oscPort) : m_addr(addr), m_dataPort(dataPort), m_oscPort(oscPort)
    {
        m_data = Bound(addr, dataPort);
        m_osc = Bound(addr, oscPort);
        m_thread = std::thread([this] { Run(); });
    }
    ~UdpDrive()
    {
        m_stop = true;
        m_thread.join();
        close(m_data);
        close(m_osc);
    }
    bool Ok() const { return m_data >= 0 && m_osc >= 0; }
    int Requests() const { return m_requests.load(); }
    void SetMute(bool mute) { m_mute = mute; }
    void Stream(u32 to, const std::vector<u8>& datagram) { SendTo(m_osc, to, m_oscPort, datagram); }
    void SendData(u32 to, const std::vector<u8>& datagram) { SendTo(m_data, to, m_dataPort, datagram); }

private:
    void Run()
    {
        std::vector<u8> buf(2048);
        while (!m_stop) {
            pollfd p{m_data, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            const ssize_t n = recvfrom(m_data, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 16 || buf[3] != 0)
                continue;
            ++m_requests;
            if (m_mute)
                continue;
            const u8 cmd = buf[2];
            const u32 id = Le32(&buf[4]);
            std::vector<u8> payload;
            if (cmd == 3) {
                const u32 reg = Le32(&buf[16]);
                const u32 count = Le32(&buf[20]);
                payload = {0, 0, 0, 0};
                for (int i = 0; i < 4; ++i)
                    payload.push_back(static_cast<u8>(count >> (8 * i)));
                for (u32 i = 0; i < count; ++i) {
                    const u16 v = static_cast<u16>(reg + i + (m_addr & 0xFF) * 0x100);
                    payload.push_back(static_cast<u8>(v));
                    payload.push_back(static_cast<u8>(v >> 8));
                }
            } else {
                payload = {0};
            }
            // A block write is answered as a single write, as some drives do.
            SendTo(m_data, ntohl(from.sin_addr.s_addr), m_dataPort, UdpAnswer(cmd == 7 ? 6 : cmd, id, payload));
        }
    }
    u32 m_addr;
    u16 m_dataPort, m_oscPort;
    int m_data = -1, m_osc = -1;
    std::atomic<bool> m_stop{false}, m_mute{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};
