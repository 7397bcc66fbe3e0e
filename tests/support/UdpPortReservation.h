// A run of consecutive UDP ports that is free on every address of this machine when it is picked
// and stays reserved against every other picker, in any process, while the reservation lives.
//
// A simulated drive and its client meet at the drive's data port and the next one (where the
// oscilloscope stream goes): the drive binds its own address (127.0.0.x), the client another one
// (tests: 127.0.0.1) or every address. Test programs run side by side, so a port found free at
// one moment is no promise by the time the client binds it: a port picked here is free for both
// sides, and each port of the run holds a name in the abstract socket namespace (nothing on disk,
// gone with the process), which every picker takes before it hands out a port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

class UdpPortReservation {
public:
    UdpPortReservation() = default;
    // Picks and reserves `count` consecutive ports; First() is 0 when none could be had.
    explicit UdpPortReservation(int count)
    {
        for (int attempt = 0; attempt < kAttempts && !first_; ++attempt)
            TryOnce(count);
    }
    ~UdpPortReservation() { Release(); }
    UdpPortReservation(UdpPortReservation&& o) noexcept
        : first_(std::exchange(o.first_, 0)), names_(std::move(o.names_))
    {}
    UdpPortReservation& operator=(UdpPortReservation&& o) noexcept
    {
        if (this != &o) {
            Release();
            first_ = std::exchange(o.first_, 0);
            names_ = std::move(o.names_);
        }
        return *this;
    }
    UdpPortReservation(const UdpPortReservation&) = delete;
    UdpPortReservation& operator=(const UdpPortReservation&) = delete;

    uint16_t First() const { return first_; }
    void Release()
    {
        for (int s : names_)
            close(s);
        names_.clear();
        first_ = 0;
    }

private:
    static constexpr int kAttempts = 200;

    // A UDP socket bound to every address at port (0: a free one picked by the system), without
    // SO_REUSEADDR: the bind fails while any socket holds the port on any address.
    static int BindEveryAddress(uint16_t port)
    {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(s);
            return -1;
        }
        return s;
    }
    static uint16_t PortOf(int s)
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        return getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0 ? ntohs(a.sin_port) : 0;
    }
    // The port's name; -1 while another picker holds it.
    static int TakeName(uint16_t port)
    {
        const int s = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return -1;
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // Abstract: the name starts with a zero byte and lives only as long as the socket.
        const int n = std::snprintf(a.sun_path + 1, sizeof a.sun_path - 1, "kivora-test-udp-port-%u", port);
        const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), len) != 0) {
            close(s);
            return -1;
        }
        return s;
    }

    void TryOnce(int count)
    {
        std::vector<int> probes;
        const auto done = [&] {
            for (int p : probes)
                if (p >= 0)
                    close(p);
        };
        probes.push_back(BindEveryAddress(0));
        const uint16_t first = probes[0] >= 0 ? PortOf(probes[0]) : 0;
        if (first == 0 || first + count - 1 > 65535) {
            done();
            return;
        }
        for (int k = 1; k < count; ++k) {
            probes.push_back(BindEveryAddress(static_cast<uint16_t>(first + k)));
            if (probes.back() < 0) {
                done();
                return;
            }
        }
        for (int k = 0; k < count; ++k) {
            const int name = TakeName(static_cast<uint16_t>(first + k));
            if (name < 0) {
                done();
                Release();
                return;
            }
            names_.push_back(name);
        }
        // Free now on every address, and reserved for whoever binds them next through this.
        done();
        first_ = first;
    }

    uint16_t first_ = 0;
    std::vector<int> names_;
};
