// How fast the communication library is against real peers on this machine, beside libmodbus's
// own client (quiet, and with one busy thread per core), what queueing costs with many tasks
// queued, and what idle managers cost. Run: build/benchmarks/comm_bench
#include "CommuEthernetUDP.h"
#include "CommuManage.h"
#include "CommuSerial.h"
#include "ModbusPeers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sched.h>
#include <sys/resource.h>
#include <vector>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

// Round trips per second by link and load, for the summary printed at the end.
struct PairRates {
    double manager = 0, libmodbus = 0;
};
std::map<std::string, PairRates> g_pairs;

constexpr int READ_COUNT = 16; // registers per read: the most a task reads on a Modbus link

// Waits for one task's callback.
struct Done {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    u8 result = 0;
    static void Callback(void* user, int, u32, u8, int, int, u16*, int, enCommuType, enCommuState, u8 result)
    {
        auto* d = static_cast<Done*>(user);
        {
            std::lock_guard<std::mutex> g(d->m);
            ++d->count;
            d->result = result;
        }
        d->cv.notify_all();
    }
};

tagTaskItem ReadTask(int type, int id, Done* done)
{
    tagTaskItem t;
    t.nType = type;
    t.nID = id;
    t.byFunCode = MODBUS_FUN_READ_REGISTERS;
    t.nRegister = PEER_FIRST_REGISTER;
    t.nCount = READ_COUNT;
    t.wTimeOut = 1000;
    t.byRetry = 1;
    t.dwAddress = 1;
    t.pCallBack = &Done::Callback;
    t.pUser = done;
    return t;
}

// One request in flight: queue a read on this thread and wait for its callback. Beside the
// round trip this takes the wake-up of the waiting thread by the callback, which a blocking
// client such as libmodbus's does not have.
bool RoundTrip(CCommuManage& m, Done& done, int id)
{
    std::unique_lock<std::mutex> g(done.m);
    const int before = done.count;
    g.unlock();
    if (!m.UserAddTask(ReadTask(TASK_TYPE_ONCE, id, &done)))
        return false;
    g.lock();
    done.cv.wait_for(g, std::chrono::seconds(5), [&] { return done.count > before; });
    return done.count > before && done.result == TASK_RESULT_OK;
}

// n round trips one after another, each read queued by the callback of the one before, as a
// drive's transfer queues its next block: the request goes out on the thread that took the
// answer. The caller waits once, for the last.
struct Chain {
    CCommuManage* m = nullptr;
    int left = 0, id = 0;
    bool failed = false;
    Done done;
    static void Callback(void* user, int, u32, u8, int, int, u16*, int, enCommuType, enCommuState, u8 result)
    {
        auto* c = static_cast<Chain*>(user);
        if (result == TASK_RESULT_OK && --c->left > 0) {
            tagTaskItem t = ReadTask(TASK_TYPE_ONCE, c->id++, nullptr);
            t.pCallBack = &Chain::Callback;
            t.pUser = c;
            if (c->m->UserAddTask(t))
                return;
        }
        c->failed = result != TASK_RESULT_OK || c->left > 0;
        Done::Callback(&c->done, 0, 0, 0, 0, 0, nullptr, 0, COMMU_MODBUS_TCP, COMMU_CONNECTED, result);
    }
    bool Run(CCommuManage& manager, int n, int64_t& firstId)
    {
        m = &manager;
        left = n;
        id = static_cast<int>(firstId);
        failed = false;
        {
            std::lock_guard<std::mutex> g(done.m);
            done.count = 0;
        }
        tagTaskItem t = ReadTask(TASK_TYPE_ONCE, id++, nullptr);
        t.pCallBack = &Chain::Callback;
        t.pUser = this;
        if (!m->UserAddTask(t))
            return false;
        std::unique_lock<std::mutex> g(done.m);
        done.cv.wait_for(g, std::chrono::seconds(30), [&] { return done.count > 0; });
        firstId = id;
        return done.count > 0 && !failed;
    }
};

// The manager's side of a block: the caller waits for every answer, or the callbacks chain.
auto ManagerBlock(CCommuManage& m, Done& done, Chain& chain, bool chained)
{
    return [&m, &done, &chain, chained](int n, int64_t& id) {
        if (chained)
            return chain.Run(m, n, id);
        for (int i = 0; i < n; ++i)
            if (!RoundTrip(m, done, static_cast<int>(id++)))
                return false;
        return true;
    };
}

std::string PairName(const char* link, const benchmark::State& state)
{
    return std::string(link) + (state.range(1) ? ", callback queues the next" : ", caller waits") +
           (state.range(0) ? ", cpu load" : "");
}

// One busy thread per core this process may run on, for as long as it lives.
class CpuLoad {
public:
    explicit CpuLoad(bool on)
    {
        if (!on)
            return;
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cores = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
        for (int i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~CpuLoad()
    {
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }
    int Threads() const { return static_cast<int>(m_threads.size()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// The manager and libmodbus's own client take turns in blocks of round trips against equal
// peers, so that both see the same machine; the rates and their ratio are reported. manager(n, id)
// runs n round trips with task identities from id on.
template <class Manager, class Libmodbus>
void TakeTurns(benchmark::State& state, const std::string& name, Manager&& manager, Libmodbus&& libmodbus)
{
    constexpr int BLOCK = 200;
    double secsManager = 0, secsLibmodbus = 0;
    int64_t n = 0, id = 0;
    // Voluntary context switches of the whole process (both clients, both peers): how often a
    // thread went to sleep, and so had to be woken, per round trip.
    long switchesManager = 0, switchesLibmodbus = 0;
    auto timed = [](long& switches, auto&& f) {
        rusage r0{}, r1{};
        getrusage(RUSAGE_SELF, &r0);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = f();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        getrusage(RUSAGE_SELF, &r1);
        switches += r1.ru_nvcsw - r0.ru_nvcsw;
        return ok ? secs : -1.0;
    };
    bool managerFirst = true;
    for (auto _ : state) {
        // Each goes first in every other turn, so that neither always follows the other.
        double a = 0, b = 0;
        auto runManager = [&] { a = timed(switchesManager, [&] { return manager(BLOCK, id); }); };
        auto runLibmodbus = [&] {
            b = timed(switchesLibmodbus, [&] {
                for (int i = 0; i < BLOCK; ++i)
                    if (!libmodbus())
                        return false;
                return true;
            });
        };
        if (managerFirst) {
            runManager();
            runLibmodbus();
        } else {
            runLibmodbus();
            runManager();
        }
        managerFirst = !managerFirst;
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? "manager exchange failed" : "libmodbus exchange failed");
            return;
        }
        secsManager += a;
        secsLibmodbus += b;
        n += BLOCK;
    }
    PairRates r{static_cast<double>(n) / secsManager, static_cast<double>(n) / secsLibmodbus};
    g_pairs[name] = r;
    state.counters["manager_per_s"] = r.manager;
    state.counters["libmodbus_per_s"] = r.libmodbus;
    state.counters["ratio"] = r.manager / r.libmodbus;
    state.counters["manager_rtt_us"] = 1e6 / r.manager;
    state.counters["libmodbus_rtt_us"] = 1e6 / r.libmodbus;
    state.counters["manager_sleeps_per_rt"] = static_cast<double>(switchesManager) / static_cast<double>(n);
    state.counters["libmodbus_sleeps_per_rt"] = static_cast<double>(switchesLibmodbus) / static_cast<double>(n);
}

void BM_ModbusTcpRoundTrip(benchmark::State& state)
{
    CpuLoad load(state.range(0) != 0);
    ModbusTcpPeer peerA, peerB;
    CCommuManage m(0x7F000001, static_cast<u16>(peerA.Port()), 1, 0);
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", peerB.Port());
    if (!m.UserConnect() || modbus_connect(ctx) != 0) {
        state.SkipWithError("connect");
        modbus_free(ctx);
        return;
    }
    Done done;
    Chain chain;
    uint16_t regs[READ_COUNT];
    TakeTurns(state, PairName("tcp", state), ManagerBlock(m, done, chain, state.range(1) != 0),
              [&] { return modbus_read_registers(ctx, PEER_FIRST_REGISTER, READ_COUNT, regs) == READ_COUNT; });
    state.counters["load_threads"] = load.Threads();
    modbus_close(ctx);
    modbus_free(ctx);
}

void BM_RtuRoundTrip(benchmark::State& state)
{
    CpuLoad load(state.range(0) != 0);
    // Two pseudo-terminals: the manager opens its port exclusively.
    ModbusRtuPeer peerA, peerB;
    CCommuSerial::SetComDevicePath(1, peerA.SlavePath());
    tagSerialInfo info;
    CCommuManage m(info);
    modbus_t* ctx = modbus_new_rtu(peerB.SlavePath().c_str(), 19200, 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    if (!m.UserConnect() || modbus_connect(ctx) != 0) {
        state.SkipWithError("connect");
        modbus_free(ctx);
        return;
    }
    Done done;
    Chain chain;
    uint16_t regs[READ_COUNT];
    TakeTurns(state, PairName("rtu", state), ManagerBlock(m, done, chain, state.range(1) != 0),
              [&] { return modbus_read_registers(ctx, PEER_FIRST_REGISTER, READ_COUNT, regs) == READ_COUNT; });
    state.counters["load_threads"] = load.Threads();
    modbus_close(ctx);
    modbus_free(ctx);
    CCommuSerial::SetComDevicePath(1, "");
}

// Counts the outcomes of a flood of tasks and when each ended.
struct Flood {
    std::atomic<int> finished{0}, timeouts{0}, other{0};
    std::vector<int64_t> endNs;
    explicit Flood(int n) : endNs(static_cast<size_t>(n), 0) {}
    static void Callback(void* user, int nID, u32, u8, int, int, u16*, int, enCommuType, enCommuState, u8 result)
    {
        auto* f = static_cast<Flood*>(user);
        if (result == TASK_RESULT_TIMEOUT)
            ++f->timeouts;
        else if (result != TASK_RESULT_OK)
            ++f->other;
        if (nID >= 0 && static_cast<size_t>(nID) < f->endNs.size())
            f->endNs[static_cast<size_t>(nID)] = std::chrono::steady_clock::now().time_since_epoch().count();
        ++f->finished;
    }
};

// 100,000 reads queued at once on a Modbus-TCP link whose drive answers: how long queueing
// takes, how long each exchange takes while they are queued (they are served one after another
// in the order queued, so the time between two answers is one round trip), and that every one
// of them is answered without a time-out (1000 ms, one send).
void BM_ModbusTcpFlood(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    ModbusTcpPeer peer;
    CCommuManage m(0x7F000001, static_cast<u16>(peer.Port()), 1, 0);
    if (!m.UserConnect()) {
        state.SkipWithError("connect");
        return;
    }
    Done done;
    double idleRtt = 0, exchange = 0, exchangeMax = 0, queueSecs = 0, drainSecs = 0;
    int timeouts = 0, failures = 0;
    for (auto _ : state) {
        constexpr int PROBES = 200;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < PROBES; ++i)
            if (!RoundTrip(m, done, -1 - i)) {
                state.SkipWithError("round trip failed");
                return;
            }
        idleRtt += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / PROBES;

        Flood flood(tasks);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < tasks; ++i) {
            tagTaskItem t = ReadTask(TASK_TYPE_ONCE, i, nullptr);
            t.pCallBack = &Flood::Callback;
            t.pUser = &flood;
            if (!m.UserAddTask(t)) {
                state.SkipWithError("refused");
                return;
            }
        }
        queueSecs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (flood.finished.load() < tasks && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        drainSecs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timeouts += flood.timeouts.load();
        failures += flood.other.load() + (tasks - flood.finished.load());
        int64_t longest = 0;
        for (size_t i = 1; i < flood.endNs.size(); ++i)
            longest = std::max(longest, flood.endNs[i] - flood.endNs[i - 1]);
        exchangeMax = std::max(exchangeMax, static_cast<double>(longest) / 1e9);
        exchange += static_cast<double>(flood.endNs.back() - flood.endNs.front()) / 1e9 / (tasks - 1);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["queue_ms"] = 1e3 * queueSecs / runs;
    state.counters["queue_ns_per_task"] = 1e9 * queueSecs / runs / tasks;
    state.counters["idle_rtt_us"] = 1e6 * idleRtt / runs;
    state.counters["queued_rtt_us"] = 1e6 * exchange / runs;
    state.counters["queued_rtt_max_us"] = 1e6 * exchangeMax;
    state.counters["served_per_s"] = tasks * runs / drainSecs;
    state.counters["timeouts"] = timeouts;
    state.counters["failed"] = failures;
}

// The cost of queueing one task with few or many tasks already queued (a link that is not up,
// so that nothing is served meanwhile): the duplicate search does not depend on the queue.
void BM_UserAddTask(benchmark::State& state)
{
    const int queued = static_cast<int>(state.range(0));
    CCommuManage m(0x7F000001, 1, 1, 0); // never connected
    Done keep, batch;
    for (int i = 0; i < queued; ++i)
        m.UserAddTask(ReadTask(TASK_TYPE_ONCE, i, &keep));
    constexpr int BATCH = 1000;
    int next = queued;
    for (auto _ : state) {
        for (int i = 0; i < BATCH; ++i)
            m.UserAddTask(ReadTask(TASK_TYPE_ONCE, next++, &batch));
        // And a duplicate of a task queued long ago, found and left as it is.
        m.UserAddTask(ReadTask(TASK_TYPE_ONCE, 0, &keep));
        state.PauseTiming();
        m.UserRemoveUserTasks(&batch);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * (BATCH + 1));
    state.counters["queued"] = queued;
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
        while (lat > prev && !s->maxLatencyNs.compare_exchange_weak(prev, lat)) {}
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
        sink.received.load()
            ? static_cast<double>(sink.latencyNs.load()) / static_cast<double>(sink.received.load()) / 1000.0
            : 0;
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

BENCHMARK(BM_ModbusTcpRoundTrip)
    ->ArgNames({"cpu_load", "chained"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(60)
    ->UseRealTime();
BENCHMARK(BM_RtuRoundTrip)
    ->ArgNames({"cpu_load", "chained"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(60)
    ->UseRealTime();
BENCHMARK(BM_ModbusTcpFlood)->ArgName("tasks")->Arg(100000)->Iterations(1)->UseRealTime();
BENCHMARK(BM_UserAddTask)->ArgName("queued")->Arg(10)->Arg(100000)->UseRealTime();
BENCHMARK(BM_UdpStream20Channels)->Iterations(20000)->UseRealTime();
BENCHMARK(BM_IdleManagers)->Arg(1)->Arg(32)->Arg(256)->Iterations(2)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, r] : g_pairs)
        std::printf("%s round trips/s: manager %.0f, libmodbus %.0f, ratio %.2f\n", name.c_str(), r.manager,
                    r.libmodbus, r.manager / r.libmodbus);
    return 0;
}
