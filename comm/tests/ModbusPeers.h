// Independent peers for end-to-end tests: the libmodbus server over loopback TCP and over a
// pseudo-terminal pair, holding 100 holding registers from 0x1000 on.
#pragma once

#include <modbus/modbus.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

constexpr int PEER_FIRST_REGISTER = 0x1000;
constexpr int PEER_REGISTERS = 100;

class PeerRegisters {
public:
    PeerRegisters();
    ~PeerRegisters();
    uint16_t Get(int reg);
    void Set(int reg, uint16_t value);

protected:
    std::mutex m_mutex;
    modbus_mapping_t* m_map;
};

class ModbusTcpPeer : public PeerRegisters {
public:
    explicit ModbusTcpPeer(const char* ip = "127.0.0.1", int port = 0);
    ~ModbusTcpPeer();
    int Port() const { return m_port; }
    void SetMute(bool mute) { m_mute = mute; }
    // Closes the open connections; the peer goes on accepting new ones.
    void DropConnection() { m_drop = true; }
    int Accepted() const { return m_accepted.load(); }
    int Requests() const { return m_requests.load(); }

private:
    void Run();
    modbus_t* m_ctx;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false}, m_mute{false}, m_drop{false};
    std::atomic<int> m_accepted{0}, m_requests{0};
    std::thread m_thread;
};

class ModbusRtuPeer : public PeerRegisters {
public:
    // Serves station 1 on the master side of a new pseudo-terminal pair.
    explicit ModbusRtuPeer(int slaveId = 1);
    ~ModbusRtuPeer();
    const std::string& SlavePath() const { return m_slavePath; }
    int SlaveFd() const { return m_slave; }
    // Stops serving and closes the master side: to the slave it looks like an unplugged adapter.
    void Unplug();
    int Requests() const { return m_requests.load(); }
    void SetMute(bool mute) { m_mute = mute; }

private:
    void Run();
    modbus_t* m_ctx = nullptr;
    int m_master = -1, m_slave = -1;
    std::string m_slavePath;
    std::atomic<bool> m_stop{false}, m_mute{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};
