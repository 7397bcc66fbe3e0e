/*
 * Runs small Modbus servers for tests, one over TCP and one over a pseudo-terminal, each answering
 * from its own thread. Requests are served from the same register map that Get and Set use, and a
 * mutex keeps a reply from overlapping a test's access. Teardown sets the stop flag and joins the
 * thread before closing the descriptors and freeing the context it uses.
 */
#include "ModbusPeers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

PeerRegisters::PeerRegisters()
{
    // Only holding registers exist; the coil, discrete input and input register counts are zero.
    m_map = modbus_mapping_new_start_address(0, 0, 0, 0, PEER_FIRST_REGISTER, PEER_REGISTERS, 0, 0);
}

PeerRegisters::~PeerRegisters() { modbus_mapping_free(m_map); }

uint16_t PeerRegisters::Get(int reg)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // The array starts at PEER_FIRST_REGISTER, so that address maps to index 0. The range is not
    // checked; callers must stay within PEER_REGISTERS entries.
    return m_map->tab_registers[reg - PEER_FIRST_REGISTER];
}

void PeerRegisters::Set(int reg, uint16_t value)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_map->tab_registers[reg - PEER_FIRST_REGISTER] = value;
}

ModbusTcpPeer::ModbusTcpPeer(const char* ip, int port)
{
    m_ctx = modbus_new_tcp(ip, port);
    m_listen = modbus_tcp_listen(m_ctx, 8);
    if (m_listen < 0)
        throw std::runtime_error("listen");
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    // Reads back the bound port, so passing port 0 yields the one the kernel picked.
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this] { Run(); });
}

ModbusTcpPeer::~ModbusTcpPeer()
{
    m_stop = true;
    m_thread.join();
    close(m_listen);
    modbus_free(m_ctx);
}

void ModbusTcpPeer::Run()
{
    std::vector<int> clients;
    std::vector<uint8_t> req(MODBUS_TCP_MAX_ADU_LENGTH);
    while (!m_stop) {
        // The exchange clears the flag, so one request drops the current clients once and later
        // connections survive.
        if (m_drop.exchange(false)) {
            for (int c : clients)
                close(c);
            clients.clear();
        }
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        for (int c : clients)
            fds.push_back({c, POLLIN, 0});
        if (poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            const int s = accept(m_listen, nullptr, nullptr);
            if (s >= 0) {
                clients.push_back(s);
                ++m_accepted;
            }
        }
        // fds is a snapshot: a client accepted above waits for the next pass, and erasing from
        // clients cannot disturb this loop.
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const int c = fds[i].fd;
            // One context serves every client, so it must point at this socket before the receive
            // and reply.
            modbus_set_socket(m_ctx, c);
            const int n = modbus_receive(m_ctx, req.data());
            if (n < 0) {
                close(c);
                clients.erase(std::find(clients.begin(), clients.end(), c));
                continue;
            }
            ++m_requests;
            // When muted, the request is still counted but the client gets no answer.
            if (n > 0 && !m_mute) {
                std::lock_guard<std::mutex> g(m_mutex);
                modbus_reply(m_ctx, req.data(), n, m_map);
            }
        }
    }
    for (int c : clients)
        close(c);
}

ModbusRtuPeer::ModbusRtuPeer(int slaveId)
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty");
    m_slavePath = name;
    termios tio{};
    tcgetattr(m_master, &tio);
    // Raw mode stops the terminal layer from echoing or translating binary frames.
    cfmakeraw(&tio);
    tcsetattr(m_master, TCSANOW, &tio);
    m_ctx = modbus_new_rtu(m_slavePath.c_str(), 19200, 'N', 8, 1);
    modbus_set_slave(m_ctx, slaveId);
    modbus_set_socket(m_ctx, m_master);
    // Receive gives up after 50 ms without a request, letting Run notice m_stop.
    modbus_set_indication_timeout(m_ctx, 0, 50000);
    m_thread = std::thread([this] { Run(); });
}

ModbusRtuPeer::~ModbusRtuPeer()
{
    Unplug();
    if (m_slave >= 0)
        close(m_slave);
    modbus_free(m_ctx);
}

void ModbusRtuPeer::Unplug()
{
    // Repeat calls are harmless: the thread is joined once and m_master becomes -1, so the
    // destructor can follow an explicit unplug.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_master >= 0) {
        close(m_master);
        m_master = -1;
    }
}

void ModbusRtuPeer::Run()
{
    std::vector<uint8_t> req(MODBUS_RTU_MAX_ADU_LENGTH);
    while (!m_stop) {
        const int n = modbus_receive(m_ctx, req.data());
        // Covers timeouts and errors (-1) and frames addressed to another slave (0).
        if (n <= 0)
            continue;
        ++m_requests;
        if (m_mute)
            continue;
        std::lock_guard<std::mutex> g(m_mutex);
        modbus_reply(m_ctx, req.data(), n, m_map);
    }
}
