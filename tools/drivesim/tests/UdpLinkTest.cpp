// The UDP protocol asked with datagrams built here byte by byte, so that the simulator's codec is
// checked against the protocol and not against itself.
#include "Simulator.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace drivesim {
namespace {

using Bytes = std::vector<uint8_t>;

uint16_t Crc(const uint8_t* p, size_t n)
{ // CRC-16/Modbus, written out once more on purpose
    uint16_t c = 0xFFFF;
    while (n--) {
        c ^= *p++;
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    return c;
}
void Le16(Bytes& b, uint16_t v)
{
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}
uint16_t At16(const Bytes& b, size_t i) { return static_cast<uint16_t>(b[i] | b[i + 1] << 8); }
uint32_t At32(const Bytes& b, size_t i) { return At16(b, i) | static_cast<uint32_t>(At16(b, i + 2)) << 16; }

Bytes Request(uint8_t cmd, uint32_t id, const Bytes& payload)
{
    Bytes b = {0, 0, cmd, 0};
    Le32(b, id);
    Le32(b, 0);
    Le32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    const uint16_t c = Crc(b.data() + 2, b.size() - 2);
    b[0] = c & 0xFF;
    b[1] = c >> 8;
    return b;
}
Bytes ReadReq(uint32_t id, uint32_t reg, uint32_t count)
{
    Bytes p;
    Le32(p, reg);
    Le32(p, count);
    return Request(3, id, p);
}
Bytes WriteReq(uint32_t id, uint32_t reg, uint16_t value)
{
    Bytes p;
    Le32(p, reg);
    Le32(p, value);
    return Request(6, id, p);
}
Bytes WriteMultiReq(uint32_t id, uint32_t reg, const std::vector<uint16_t>& values)
{
    Bytes p;
    Le32(p, reg);
    Le32(p, static_cast<uint32_t>(values.size()));
    for (uint16_t v : values)
        Le16(p, v);
    return Request(7, id, p);
}

struct Socket {
    int fd = -1;
    uint16_t port = 0;
    explicit Socket(const char* ip = "127.0.0.1")
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ip, &a.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Socket() { close(fd); }
    void Send(const Bytes& b, const char* ip, uint16_t to) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to);
        inet_pton(AF_INET, ip, &a.sin_addr);
        sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // The next datagram; the wait is only a guard against a hang, never a measured time.
    Bytes Receive(uint32_t* from = nullptr) const
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1)
            return {};
        Bytes b(40000);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const ssize_t n = recvfrom(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), &len);
        b.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (from)
            *from = ntohl(a.sin_addr.s_addr);
        return b;
    }
};

// Checks the header of an answer and returns its payload's first byte (the status).
int Status(const Bytes& b, uint8_t cmd, uint32_t id)
{
    if (b.size() < 17)
        return -1;
    EXPECT_EQ(Crc(b.data() + 2, b.size() - 2), At16(b, 0));
    EXPECT_EQ(cmd, b[2]);
    EXPECT_EQ(1, b[3]);
    EXPECT_EQ(id, At32(b, 4));
    EXPECT_EQ(b.size() - 16, At32(b, 12));
    return b[16];
}

struct UdpLinks : ::testing::Test {
    ManualClock clock;
    Simulator sim;
    Socket client; // the data side of a client
    Socket osci;   // where the stream comes to
    uint16_t port = 0;

    void SetUp() override
    {
        SimOptions o;
        o.databaseFolder = test::DatabaseFolder();
        o.rtu = o.tcp = false;
        o.udpPort = 0;
        o.osciPort = osci.port;
        std::string error;
        DriveSetup kv, vq;
        ASSERT_TRUE(ParseDriveLine("KV300:1.00,P00.07=35.00", 1, &kv, &error));
        ASSERT_TRUE(ParseDriveLine("VQ7400:2.00", 2, &vq, &error));
        o.drives = {kv, vq};
        ASSERT_TRUE(sim.Start(o, &clock, &error)) << error;
        port = sim.UdpPort(0);
    }
    Bytes Ask(const Bytes& req, const char* ip = "127.0.0.2", uint16_t to = 0)
    {
        client.Send(req, ip, to ? to : port);
        return client.Receive();
    }
};

TEST_F(UdpLinks, APortPickedAsFreeIsNotShared)
{
    // Simulators of tests running side by side use the same drive addresses; a port picked as free
    // must stay this drive's, or another simulator's datagrams would be answered here.
    const int other = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    EXPECT_NE(0, bind(other, reinterpret_cast<sockaddr*>(&a), sizeof a));
    close(other);
}

// A socket bound to ip:port without SO_REUSEADDR, as a client binds; -1 when the port is taken.
int BindUdp(const char* ip, uint16_t port)
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, ip, &a.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// The client binds the drive's port and the next one at an address of its own. A port picked as
// free must be free there too, with the next one, though other tests' clients hold ports on that
// address. Shown in a network namespace of its own, where the system hands out only four ports,
// two of which a client holds on 127.0.0.1: a drive that took any port free on its own address
// would leave its client without one three times in four.
TEST(UdpPortPick, ThePickedPortAndTheNextAreFreeForTheClientToo)
{
    std::string skip;
    std::vector<std::string> clashes;
    int picks = 0;
    // The namespace is the thread's own; the rest of the program keeps the machine's.
    std::thread inNamespace([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            skip = std::string("no network namespace of its own: ") + std::strerror(errno);
            return;
        }
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq lo{};
        std::strcpy(lo.ifr_name, "lo");
        ioctl(s, SIOCGIFFLAGS, &lo);
        lo.ifr_flags |= IFF_UP;
        const bool up = ioctl(s, SIOCSIFFLAGS, &lo) == 0;
        close(s);
        std::ofstream("/proc/sys/net/ipv4/ip_local_port_range") << "40000 40003\n";
        std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
        int low = 0, high = 0;
        range >> low >> high;
        if (!up || low != 40000 || high != 40003) {
            skip = "cannot set up the namespace's loopback and port range";
            return;
        }
        const int held[2] = {BindUdp("127.0.0.1", 40000), BindUdp("127.0.0.1", 40002)};
        for (int i = 0; i < 8; ++i) {
            ManualClock clock;
            Simulator sim;
            SimOptions o;
            o.databaseFolder = test::DatabaseFolder();
            o.rtu = o.tcp = false;
            o.udpPort = 0;
            o.osciPort = 0;
            std::string error;
            DriveSetup kv;
            ParseDriveLine("KV300:1.00", 1, &kv, &error);
            o.drives = {kv};
            if (!sim.Start(o, &clock, &error)) {
                clashes.push_back(error);
                continue;
            }
            ++picks;
            const uint16_t port = sim.UdpPort(0);
            for (const uint16_t p : {port, static_cast<uint16_t>(port + 1)}) {
                const int client = BindUdp("127.0.0.1", p);
                if (client < 0)
                    clashes.push_back("127.0.0.1:" + std::to_string(p) + " is taken (drive at " + std::to_string(port) +
                                      ")");
                else
                    close(client);
            }
        }
        for (int h : held)
            if (h >= 0)
                close(h);
    });
    inNamespace.join();
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(8, picks);
    EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
}

TEST_F(UdpLinks, ReadAnswerCarriesCountAndValues)
{
    uint32_t from = 0;
    client.Send(ReadReq(0x1234, 0, 10), "127.0.0.2", port);
    const Bytes a = client.Receive(&from);
    EXPECT_EQ(0x7F000002u, from); // answers come from the drive's own address
    ASSERT_EQ(0, Status(a, 3, 0x1234));
    ASSERT_EQ(24u + 20, a.size());
    EXPECT_EQ(10u, At32(a, 20));
    EXPECT_EQ(1, At16(a, 24));         // P00.00
    EXPECT_EQ(3500, At16(a, 24 + 14)); // P00.07
}

TEST_F(UdpLinks, WritesAndRefusalsCarryTheirStatus)
{
    EXPECT_EQ(0, Status(Ask(WriteReq(1, 8, 250)), 6, 1));
    Bytes a = Ask(ReadReq(2, 8, 1));
    ASSERT_EQ(0, Status(a, 3, 2));
    EXPECT_EQ(250, At16(a, 24));
    EXPECT_EQ(0, Status(Ask(WriteMultiReq(3, 8, {300, 310})), 7, 3));
    a = Ask(ReadReq(4, 8, 2));
    EXPECT_EQ(310, At16(a, 26));

    a = Ask(ReadReq(5, 100, 3));
    EXPECT_EQ(2, Status(a, 3, 5));
    EXPECT_EQ(3u, At32(a, 20)); // a refused read still carries the count asked for
    EXPECT_EQ(4, Status(Ask(WriteReq(6, 1540, 1)), 6, 6));
    EXPECT_EQ(3, Status(Ask(WriteMultiReq(7, 0, {2, 0, 9})), 7, 7));
    EXPECT_EQ(1, Status(Ask(Request(5, 8, {})), 5, 8)); // a command the drive does not know

    // A damaged datagram gets no answer: the next answer that arrives is the next request's.
    Bytes bad = ReadReq(9, 0, 1);
    bad[0] ^= 0xFF;
    client.Send(bad, "127.0.0.2", port);
    Bytes shortLength = ReadReq(10, 0, 1);
    shortLength[12] = 4;
    client.Send(shortLength, "127.0.0.2", port);
    EXPECT_EQ(0, Status(Ask(ReadReq(11, 0, 1)), 3, 11));
}

TEST_F(UdpLinks, ControlWordFaultAndKeepAliveOverUdp)
{
    EXPECT_EQ(0, Status(Ask(WriteReq(1, 8192, kCmdRunForward)), 6, 1));
    clock.Advance(10000);
    Bytes a = Ask(ReadReq(2, 12288, 3));
    EXPECT_EQ(1, At16(a, 24));
    EXPECT_EQ(3500, At16(a, 28));
    bool quit;
    sim.Execute("fault 1 9", &quit);
    a = Ask(ReadReq(3, 1792, 1));
    EXPECT_EQ(9, At16(a, 24));
    EXPECT_EQ(4, Status(Ask(WriteReq(4, 8192, kCmdRunForward)), 6, 4));
    EXPECT_EQ(0, Status(Ask(WriteReq(5, 8192, kCmdFaultReset)), 6, 5));
    EXPECT_EQ(0, Status(Ask(WriteReq(6, 0x3200, 1)), 6, 6)); // keep-alive
    EXPECT_EQ(1, sim.Drive(0).KeepAlives());
}

TEST_F(UdpLinks, OscilloscopeStreamsRecordsOfTheMappedChannels)
{
    // The oscilloscope's sequence for a KV300: start, configuration, channel map from the first
    // signal row's control code (the map register 0x3220), then the periodic stream request.
    EXPECT_EQ(0, Status(Ask(WriteReq(1, 0x3200, 0)), 6, 1));
    EXPECT_EQ(0, Status(Ask(WriteReq(2, 0x3212, 0)), 6, 2));
    EXPECT_EQ(0, Status(Ask(WriteMultiReq(3, 0x3220, {1, 0, 2, 0, 0, 0, 0, 0, 0, 0})), 7, 3));
    Bytes req8;
    Le32(req8, 0x7F000002);
    int streamed = 0;
    uint32_t lastPacket = 0;
    for (int round = 0; round < 4; ++round) {
        client.Send(Request(8, 0, req8), "127.0.0.2", port); // kept alive as a client does
        EXPECT_EQ(0, Status(client.Receive(), 8, 0));
        for (int k = 0; k < 5; ++k) {
            uint32_t from = 0;
            const Bytes s = osci.Receive(&from);
            ASSERT_EQ(16u + 4 + 2 * 132, s.size());
            EXPECT_EQ(0x7F000002u, from);
            EXPECT_EQ(10, s[2]);
            EXPECT_EQ(2, s[3]);
            EXPECT_EQ(Crc(s.data() + 2, s.size() - 2), At16(s, 0));
            EXPECT_EQ(268u, At32(s, 12));
            EXPECT_EQ(2, At16(s, 16)); // records
            EXPECT_EQ(1, At16(s, 20)); // channel of signal row 1 (set frequency)
            EXPECT_EQ(12289, At16(s, 22));
            EXPECT_EQ(2, At16(s, 20 + 132)); // row 3 (output voltage)
            EXPECT_EQ(12291, At16(s, 22 + 132));
            if (streamed) {
                EXPECT_GT(At32(s, 4), lastPacket);
            }
            lastPacket = At32(s, 4);
            ++streamed;
        }
    }
    EXPECT_EQ(20, streamed);
    EXPECT_GE(sim.StreamDatagrams(0), 20u);
    EXPECT_EQ(0, Status(Ask(WriteReq(9, 0x3213, 0)), 6, 9)); // stop
    uint32_t peer = 0;
    EXPECT_FALSE(sim.Drive(0).Streaming(&peer));
}

TEST_F(UdpLinks, APacedStreamSendsWhatIsReleasedNumberedAsSet)
{
    sim.Drive(0).PaceStream(true);
    EXPECT_EQ(0, Status(Ask(WriteReq(1, 0x3200, 0)), 6, 1));
    EXPECT_EQ(0, Status(Ask(WriteReq(2, 0x3212, 0)), 6, 2));
    EXPECT_EQ(0, Status(Ask(WriteMultiReq(3, 0x3220, {1})), 7, 3));
    Bytes req8;
    Le32(req8, 0x7F000002);
    client.Send(Request(8, 0, req8), "127.0.0.2", port);
    EXPECT_EQ(0, Status(client.Receive(), 8, 0));
    // A drive near the end of its numbers, then one that starts them again.
    sim.Drive(0).SetStreamPacket(0xFFFFFFFEu);
    sim.Drive(0).ReleaseStreamPackets(2);
    for (uint32_t expected : {0xFFFFFFFEu, 0xFFFFFFFFu}) {
        const Bytes s = osci.Receive();
        ASSERT_EQ(16u + 4 + 132, s.size());
        EXPECT_EQ(expected, At32(s, 4));
    }
    EXPECT_EQ(2u, sim.StreamDatagrams(0));
    sim.Drive(0).SetStreamPacket(0);
    sim.Drive(0).ReleaseStreamPackets(1);
    const Bytes s = osci.Receive();
    ASSERT_EQ(16u + 4 + 132, s.size());
    EXPECT_EQ(0u, At32(s, 4));
    EXPECT_EQ(3u, sim.StreamDatagrams(0));
}

TEST_F(UdpLinks, FaultWaveformComesInEightParts)
{
    Socket vqClient;
    bool quit;
    sim.Execute("fault 2 3", &quit);
    vqClient.Send(WriteReq(1, 0x2004, 0), "127.0.0.3", sim.UdpPort(1));
    EXPECT_EQ(0, Status(vqClient.Receive(), 6, 1));
    // Ten records, at the first ten registers of the VQ7400's window (4001 to 4012).
    for (uint32_t part = 0; part < 8; ++part) {
        const Bytes s = osci.Receive();
        ASSERT_EQ(16u + 1320, s.size());
        EXPECT_EQ(37, s[2]);
        EXPECT_EQ(2, s[3]);
        EXPECT_EQ(part, At32(s, 4));
        EXPECT_EQ(1, At16(s, 16));            // first record: channel 1
        EXPECT_EQ(4001, At16(s, 18));         // at the first signal row's register
        EXPECT_EQ(10, At16(s, 16 + 9 * 132)); // the last record: channel 10
        EXPECT_EQ(4010, At16(s, 18 + 9 * 132));
    }
}

TEST_F(UdpLinks, ChannelMapOfAVq7400GoesToItsMapRegister)
{
    Socket vqClient;
    const uint16_t vqPort = sim.UdpPort(1);
    vqClient.Send(WriteReq(1, 0x3202, 0), "127.0.0.3", vqPort);
    EXPECT_EQ(0, Status(vqClient.Receive(), 6, 1));
    vqClient.Send(WriteMultiReq(2, 0x4100, {0, 0, 1}), "127.0.0.3", vqPort);
    EXPECT_EQ(0, Status(vqClient.Receive(), 7, 2));
    Bytes req8;
    Le32(req8, 0x7F000003);
    vqClient.Send(Request(8, 0, req8), "127.0.0.3", vqPort);
    EXPECT_EQ(0, Status(vqClient.Receive(), 8, 0));
    const Bytes s = osci.Receive();
    ASSERT_EQ(16u + 4 + 132, s.size());
    EXPECT_EQ(1, At16(s, 20));
    EXPECT_EQ(4003, At16(s, 22)); // control code 3: output voltage
}

} // namespace
} // namespace drivesim
