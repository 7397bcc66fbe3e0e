// How fast the communication library is against real peers on this machine, beside libmodbus's
// own client, and what idle managers cost. Run: build/bench/comm_bench
#include "CommuEthernetUDP.h"
#include "CommuManage.h"
#include "CommuSerial.h"
#include "ModbusPeers.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

std::map<std::string, double> g_rates; // round trips per second by benchmark

// Waits for one task's callback.
struct Done {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    u8 result = 0;
    static void Callback(void* user, int, u32, u8, int, int, u16*, int, enCommuType, enCommuState, u8 result)
    {
        auto* d = static_cast<Done*>(user);
        std::lock_guard<std::mutex> g(d->m);
        ++d->count;
        d->result = result;
        d->cv.notify_all();
    }
};

bool RoundTrip(CCommuManage& m, Done& done, int id)
{
    tagTaskItem t;
    t.nType = TASK_TYPE_ONCE;
    t.nID = id;
    t.byFunCode = 3;
    t.nRegister = PEER_FIRST_REGISTER;
    t.nCount = 10;
    t.wTimeOut = 1000;
    t.byRetry = 1;
    t.dwAddress = 1;
    t.pCallBack = &Done::Callback;
    t.pUser = &done;
    std::unique_lock<std::mutex> g(done.m);
    const int before = done.count;
    g.unlock();
    if (!m.UserAddTask(t))
        return false;
    g.lock();
    done.cv.wait_for(g, std::chrono::seconds(5), [&] { return done.count > before; });
    return done.count > before && done.result == TASK_RESULT_OK;
}

template <class F>
void Rate(benchmark::State& state, const char* name, F&& once)
{
    const auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        if (!once(n++)) {
            state.SkipWithError("exchange failed");
            return;
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_rates[name] = static_cast<double>(n) / secs;
    state.counters["round_trips_per_s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_ModbusTcp_Manager(benchmark::State& state)
{
    ModbusTcpPeer peer;
    CCommuManage m(0x7F000001, static_cast<u16>(peer.Port()), 1, 0);
    if (!m.UserConnect()) {
        state.SkipWithError("connect");
        return;
    }
    Done done;
    Rate(state, "tcp.manager", [&](int64_t i) { return RoundTrip(m, done, static_cast<int>(i)); });
}

void BM_ModbusTcp_Libmodbus(benchmark::State& state)
{
    ModbusTcpPeer peer;
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", peer.Port());
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("connect");
        modbus_free(ctx);
        return;
    }
    uint16_t regs[10];
    Rate(state, "tcp.libmodbus", [&](int64_t) { return modbus_read_registers(ctx, PEER_FIRST_REGISTER, 10, regs) == 10; });
    modbus_close(ctx);
    modbus_free(ctx);
}

void BM_Rtu_Manager(benchmark::State& state)
{
    ModbusRtuPeer peer;
    CCommuSerial::SetComDevicePath(1, peer.SlavePath());
    tagSerialInfo info;
    CCommuManage m(info);
    if (!m.UserConnect()) {
        state.SkipWithError("connect");
        return;
    }
    Done done;
    Rate(state, "rtu.manager", [&](int64_t i) { return RoundTrip(m, done, static_cast<int>(i)); });
}

void BM_Rtu_Libmodbus(benchmark::State& state)
{
    ModbusRtuPeer peer;
    modbus_t* ctx = modbus_new_rtu(peer.SlavePath().c_str(), 19200, 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("connect");
        modbus_free(ctx);
        return;
    }
    uint16_t regs[10];
    Rate(state, "rtu.libmodbus", [&](int64_t) { return modbus_read_registers(ctx, PEER_FIRST_REGISTER, 10, regs) == 10; });
    modbus_close(ctx);
    modbus_free(ctx);
}

// The stream: datagrams of 20 records sent by a drive on 127.0.0.2, each carrying its send time.
struct StreamSink {
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> latencyNs{0};
    std::atomic<int64_t> maxLatencyNs{0};
    static void Callback(void* user, u32, u16 count, u16, u32, tagEthernetOscilloBody* rec)
    {
        auto* s = static_cast<StreamSink*>(user);
        int64_t sent = 0;
        std::memcpy(&sent, rec[count - 1].wSample, sizeof(sent));
        const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
        const int64_t lat = now - sent;
        s->latencyNs += lat;
        int64_t prev = s->maxLatencyNs.load();
        while (lat > prev && !s->maxLatencyNs.compare_exchange_weak(prev, lat)) {
        }
        ++s->received;
    }
};

int BoundUdp(u32 addr, u16 port)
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

u16 PortOf(int s)
{
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
}

void BM_UdpStream20Channels(benchmark::State& state)
{
    const int probeA = BoundUdp(0x7F000001, 0), probeB = BoundUdp(0x7F000001, 0);
    const u16 data = PortOf(probeA), osc = PortOf(probeB);
    close(probeA);
    close(probeB);
    CCommuManage m(COMMU_ETHERNET_UDP, std::make_unique<CCommuEthernetUDP>(data, osc, 0x7F000001));
    if (!m.UserConnect()) {
        state.SkipWithError("connect");
        return;
    }
    tagTaskItem t;
    t.byFunCode = 8;
    t.wTimeOut = 100;
    t.byRetry = 1;
    t.dwAddress = 0x7F000002; // makes the drive known to the manager
    m.UserAddTask(t);
    StreamSink sink;
    m.UserSetOscilloCallBack(&StreamSink::Callback, &sink);
    const int drive = BoundUdp(0x7F000002, osc);
    std::vector<u8> d(16 + 4 + 132 * 20, 0);
    d[2] = 10;
    d[3] = 2;
    const u32 payload = 4 + 132 * 20;
    std::memcpy(&d[12], &payload, 4);
    d[16] = 20;
    for (int r = 0; r < 20; ++r)
        d[20 + 132 * r] = static_cast<u8>(r + 1);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7F000001);
    to.sin_port = htons(osc);
    int64_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Paced so that the receiver is never more than 64 datagrams behind: what is measured is
        // the rate taken without loss.
        while (sent - sink.received.load() > 64)
            std::this_thread::yield();
        const int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::memcpy(&d[20 + 132 * 19 + 4], &now, sizeof(now));
        sendto(drive, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        ++sent;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (sink.received.load() < sent && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.UserSetOscilloCallBack(nullptr, nullptr);
    close(drive);
    state.counters["datagrams_per_s"] = static_cast<double>(sink.received.load()) / secs;
    state.counters["lost"] = static_cast<double>(sent - sink.received.load());
    state.counters["send_to_callback_us"] =
        sink.received.load() ? static_cast<double>(sink.latencyNs.load()) / static_cast<double>(sink.received.load()) / 1000.0 : 0;
    state.counters["max_send_to_callback_us"] = static_cast<double>(sink.maxLatencyNs.load()) / 1000.0;
}

int Threads()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return 0;
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_IdleManagers(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CCommuManage>> managers;
    std::vector<int> probes;
    std::vector<u16> ports;
    for (int i = 0; i < 2 * n; ++i) {
        probes.push_back(BoundUdp(0x7F000001, 0));
        ports.push_back(PortOf(probes.back()));
    }
    for (int s : probes)
        close(s);
    const int threadsBefore = Threads();
    for (int i = 0; i < n; ++i) {
        managers.push_back(std::make_unique<CCommuManage>(
            COMMU_ETHERNET_UDP, std::make_unique<CCommuEthernetUDP>(ports[2 * i], ports[2 * i + 1], 0x7F000001)));
        if (!managers.back()->UserConnect()) {
            state.SkipWithError("connect");
            return;
        }
    }
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = CpuSeconds();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        cpu += CpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    }
    state.counters["threads"] = Threads() - threadsBefore;
    state.counters["idle_cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
}

} // namespace

BENCHMARK(BM_ModbusTcp_Manager)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_ModbusTcp_Libmodbus)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Rtu_Manager)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_Rtu_Libmodbus)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_UdpStream20Channels)->Iterations(20000)->UseRealTime();
BENCHMARK(BM_IdleManagers)->Arg(1)->Arg(32)->Arg(256)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* kind : {"tcp", "rtu"}) {
        const std::string a = std::string(kind) + ".manager", b = std::string(kind) + ".libmodbus";
        if (g_rates.count(a) && g_rates.count(b) && g_rates[b] > 0)
            std::printf("%s round trips/s: manager %.0f, libmodbus %.0f, ratio %.2f\n", kind, g_rates[a], g_rates[b],
                        g_rates[a] / g_rates[b]);
    }
    return 0;
}
