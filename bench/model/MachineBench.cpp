// What connected drives cost while nothing happens (CPU of this process in % of one core, its
// threads, how often each manage thread wakes against how often the drives' own tasks come due)
// and how long stopping them all takes: 1, 32 and 256 KV300 drives on one UDP channel, or each on
// a Modbus-TCP channel of its own, each answered by a simulated drive of its own address in a
// drivesim child process (so that its work is not counted). Goal: a manage thread wakes no more
// than its sends (the tasks' due events) plus 20 a second; 256 drives under 5 % of one core.
// process_switches_per_s counts the context switches of all threads of this process: every
// wake-up of any thread of ours (manage, receive and the drives' own threads) shows there.
#include "BenchModels.h"
#include "KXLanHandle.h"
#include "Machine.h"
#include "MachineThreadCounters.h"
#include "ReadExcelConfigure.h"
#include "SoftSettings.h"

#include <CommuEthernetUDP.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

class NullSink : public IMachineNotifySink {
public:
    void PostMachineMessage(unsigned, CMachine*, std::uint64_t, std::int64_t) override {}
    void PostToUiThread(std::function<void()>) override {}
};

bool Setup()
{
    static bool done = false, ok = false;
    if (done)
        return ok;
    done = true;
    static QTemporaryDir settingsDir;
    QFile f(settingsDir.path() + QStringLiteral("/setting.ini"));
    f.open(QIODevice::WriteOnly);
    f.write("[Setting]\r\nRETRY-CONNECT=TRUE\r\nFUNCODE-TIME=0\r\n");
    f.close();
    SetSoftSettingsPath(f.fileName());
    LoadSoftSettings();
    ok = benchmodels::LoadShippedModel("KV300");
    static NullSink sink;
    SetMachineNotifyWindow(&sink);
    return ok;
}

uint16_t FreeUdpPortPair()
{
    for (;;) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        const uint16_t p = ntohs(a.sin_port);
        if (p < 65000)
            return p;
    }
}

std::string Ip(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250); }

// drivesim with n drives on UDP (or Modbus-TCP) at port, in a child process; killed by the
// destructor.
class SimProcess {
public:
    SimProcess(int n, uint16_t port, bool tcp = false)
    {
        ready_ =
            (std::filesystem::temp_directory_path() / ("kivora-bench-" + std::to_string(getpid()) + ".ready")).string();
        std::vector<std::string> args = {KIVORA_BENCH_DRIVESIM,
                                         "--links",
                                         tcp ? "tcp" : "udp",
                                         tcp ? "--tcp-port" : "--udp-port",
                                         std::to_string(port),
                                         "--osci-port",
                                         std::to_string(port + 1),
                                         "--no-stdin",
                                         "--ready-file",
                                         ready_,
                                         "--database",
                                         KIVORA_BENCH_PROGRAM_DIR "/Database"};
        for (int i = 0; i < n; ++i) {
            args.push_back("--drive");
            args.push_back("KV300:1.00,ip=" + Ip(i));
        }
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(ready_) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok_ = std::filesystem::exists(ready_);
    }
    ~SimProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Ok() const { return ok_; }

private:
    pid_t pid_ = -1;
    std::string ready_;
    bool ok_ = false;
};

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Context switches of all threads of this process so far: each is a thread going to sleep or
// being put aside, so their rate tells how often the process wakes up.
double ProcessSwitches()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_nvcsw + u.ru_nivcsw);
}

int ThreadCount()
{
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)e;
        ++n;
    }
    return n;
}

void BM_ConnectedDrivesIdleAndStop(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the shipped models do not load");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const bool tcp = state.range(1) == COMM_TYPE_MODBUS_TCP;
    const uint16_t port = FreeUdpPortPair();
    SimProcess sim(n, port, tcp);
    if (!sim.Ok()) {
        state.SkipWithError("drivesim did not start");
        return;
    }
    CCommuEthernetUDP::SetDefaultBindAddress(INADDR_LOOPBACK);
    QTemporaryDir project;
    for (auto _ : state) {
        const int before = ThreadCount();
        std::vector<std::unique_ptr<CConverterFile>> files;
        std::vector<std::unique_ptr<CMachine>> drives;
        for (int i = 0; i < n; ++i) {
            tagConverterInfo info;
            info.strModel = "KV300";
            info.strVersion = "1.00";
            info.strName = "d" + std::to_string(i);
            info.nCommType = COMM_TYPE_ETHERNET_UDP;
            auto file = std::make_unique<CConverterFile>();
            file->Open(project.path().toStdString(), &info);
            auto m = std::make_unique<CMachine>(QStringLiteral("KV300"), QStringLiteral("1.00"));
            m->SetConverterFile(file.get());
            in_addr a{};
            inet_pton(AF_INET, Ip(i).c_str(), &a);
            if (tcp) {
                m->SetAddress(1);
                m->ConnectModbusTcp(ntohl(a.s_addr), port, 1);
            } else {
                m->SetAddress(ntohl(a.s_addr));
                m->ConnectUdp(port, static_cast<uint16_t>(port + 1));
            }
            files.push_back(std::move(file));
            drives.push_back(std::move(m));
        }
        // Let every drive connect and settle, then measure a quiet while.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int connected = 0;
        while (std::chrono::steady_clock::now() < until) {
            connected = 0;
            for (auto& m : drives)
                connected += m->GetConnState() == MACHINE_STATE_CONNECTED;
            if (connected == n)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::set<CCommuManage*> managers;
        if (CCommuManage* c = drives.front()->GetCommuManage())
            for (int l = 0; l < 4; ++l)
                state.counters["list" + std::to_string(l) + "_tasks_per_drive"] =
                    c->UserGetTaskNum(l, static_cast<int>(drives.front()->GetAddress()));
        for (auto& m : drives)
            if (CCommuManage* c = m->GetCommuManage())
                managers.insert(c);
        auto counters = [&managers] {
            std::map<CCommuManage*, CCommuManage::tagManageCounters> out;
            for (CCommuManage* c : managers)
                out[c] = c->GetManageCounters();
            return out;
        };
        const auto before0 = counters();
        const double cpu0 = ProcessCpuSeconds();
        const double switches0 = ProcessSwitches();
        const double passes0 = static_cast<double>(MachineThreadPasses());
        const auto t0 = std::chrono::steady_clock::now();
        // KIVORA_BENCH_QUIET_S makes the quiet while longer, for a profiler to attach to it.
        const char* quiet = std::getenv("KIVORA_BENCH_QUIET_S");
        if (quiet)
            std::fprintf(stderr, "quiet while of %d drives begins\n", n);
        std::this_thread::sleep_for(std::chrono::seconds(quiet ? std::atoi(quiet) : tcp && n > 32 ? 5 : 3));
        const double cpu = ProcessCpuSeconds() - cpu0;
        const double switches = ProcessSwitches() - switches0;
        const double passes = static_cast<double>(MachineThreadPasses()) - passes0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const auto after0 = counters();
        const int threads = ThreadCount() - before;
        // Per manage thread: wake-ups and sends (each send is a task of the drives coming due).
        double wakeups = 0, sends = 0, worstOver = -1e9;
        for (CCommuManage* c : managers) {
            const double w = static_cast<double>(after0.at(c).qwWakeups - before0.at(c).qwWakeups) / wall;
            const double d = static_cast<double>(after0.at(c).qwSends - before0.at(c).qwSends) / wall;
            wakeups += w;
            sends += d;
            worstOver = std::max(worstOver, w - d);
        }
        const double perManager = managers.empty() ? 1.0 : static_cast<double>(managers.size());

        const auto s0 = std::chrono::steady_clock::now();
        for (auto& m : drives)
            m->Stop();
        drives.clear();
        const double stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
        state.SetIterationTime(wall);
        state.counters["connected"] = connected;
        state.counters["threads"] = threads;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["process_switches_per_s"] = switches / wall;
        // The drives' recorder and prober together, per drive.
        state.counters["drive_thread_passes_per_s"] = passes / wall / n;
        state.counters["managers"] = static_cast<double>(managers.size());
        state.counters["wakeups_per_s"] = wakeups / perManager;
        state.counters["due_per_s"] = sends / perManager;
        state.counters["worst_wakeups_over_due_per_s"] = worstOver;
        state.counters["stop_all_ms"] = stopMs;
    }
    CCommuEthernetUDP::SetDefaultBindAddress(0);
}

} // namespace

BENCHMARK(BM_ConnectedDrivesIdleAndStop)
    ->ArgNames({"drives", "link"})
    ->ArgsProduct({{1, 32, 256}, {COMM_TYPE_ETHERNET_UDP, COMM_TYPE_MODBUS_TCP}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_CommuAction.Shutdown();
    return 0;
}
