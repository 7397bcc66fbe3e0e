// The three links of a simulated drive. Modbus RTU and Modbus-TCP go through libmodbus's server
// side; the UDP protocol (with its oscilloscope stream) uses the codec of this folder. Each link
// runs one thread that blocks in poll() and is woken through an eventfd to stop.
#pragma once

#include "SimDrive.h"
#include "UdpPortReservation.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;

namespace drivesim {

// Modbus RTU on a pseudo-terminal: the drive holds the master side, a client opens SlavePath().
// That path is a link of this line's own (in a new folder under the temporary folder) to the
// terminal's slave side, and it is removed before the line closes: terminal numbers are taken
// again at once, by any process, and a client of a stopped drive that opens its path again (a
// serial link reconnects by path) must find nothing there rather than another drive's line.
class RtuLink {
public:
    ~RtuLink() { Stop(); }
    bool Start(SimDrive* drive, std::string* error);
    void Stop();
    const std::string& SlavePath() const { return link_; }

private:
    void Run();
    SimDrive* drive_ = nullptr;
    modbus_t* ctx_ = nullptr;
    int master_ = -1, slave_ = -1, wake_ = -1;
    std::string linkFolder_, link_;
    std::thread thread_;
};

// Modbus-TCP on ip:port (port 0: any free port); the unit identifier must be the drive's station
// (0 and 255 are taken as "this drive" too).
class TcpLink {
public:
    ~TcpLink() { Stop(); }
    bool Start(SimDrive* drive, const std::string& ip, uint16_t port, std::string* error);
    void Stop();
    uint16_t Port() const { return port_; }

private:
    void Run();
    SimDrive* drive_ = nullptr;
    modbus_t* ctx_ = nullptr;
    int listen_ = -1, wake_ = -1;
    uint16_t port_ = 0;
    std::vector<int> clients_;
    std::thread thread_;
};

// The UDP protocol on ip:port. The oscilloscope stream goes to the requesting client's address at
// osciPort (0: the client's own port + 1), one datagram every 32 ms while it runs. Port 0 picks
// a port P such that P and P + 1 are free on every address and stay reserved while the link
// lives: the client binds both at an address of its own.
class UdpLink {
public:
    ~UdpLink() { Stop(); }
    bool Start(SimDrive* drive, uint32_t ip, uint16_t port, uint16_t osciPort, std::string* error);
    void Stop();
    uint16_t Port() const { return port_; }
    uint16_t OsciPort() const { return osciPort_; }
    // Stream datagrams sent so far; each is counted before it is sent, so the count never lags
    // behind what a client has received.
    uint64_t StreamDatagrams() const { return streamed_.load(); }

private:
    void Run();
    void Answer(const uint8_t* data, size_t length, uint32_t peer, uint16_t peerPort);
    void SendTo(const std::vector<uint8_t>& b, uint32_t ip, uint16_t port);
    SimDrive* drive_ = nullptr;
    int sock_ = -1, wake_ = -1;
    uint32_t ip_ = 0;
    uint16_t port_ = 0, osciPort_ = 0;
    std::atomic<uint16_t> requesterPort_{0};
    std::atomic<uint64_t> streamed_{0};
    UdpPortReservation picked_;
    std::thread thread_;
};

// Handles one Modbus request that libmodbus has received and checked; shared by RTU and TCP.
void ReplyModbus(modbus_t* ctx, SimDrive* drive, const uint8_t* req, int length, bool broadcast);

} // namespace drivesim
