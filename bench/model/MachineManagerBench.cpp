// Opening and closing projects of 1, 32 and 256 drives, every drive a simulated drive answering on
// one shared UDP link (as the drives of one plant network are reached): the opening creates,
// links and loads every drive; the closing stops their threads, gives back the channel and
// closes the project store. Reported beside the time of a round: the opening, the time until
// every drive is online, the closing, and the very first opening of the project.
#include "BenchModels.h"
#include "KXLanHandle.h"
#include "MachineManager.h"
#include "ReadExcelConfigure.h"
#include "Simulator.h"
#include "SoftSettings.h"

#include <CommuEthernetUDP.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QHash>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString kProgramDir = QStringLiteral(KIVORA_BENCH_PROGRAM_DIR);

// The shipped texts, settings and the KV300 parameter model, once per program.
bool Prepare(const std::string& folder)
{
    static bool ready = false;
    if (ready)
        return true;
    const std::string ini = folder + "/setting.ini";
    QFile f(QString::fromStdString(ini));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(
        "[Setting]\r\nETH-TIME_OUT=300\r\nETH-RETRY=2\r\nFUNCODE-TIME=0\r\nRETRY-CONNECT=FALSE\r\nSAVE-TIME=30\r\n");
    f.close();
    SetSoftSettingsPath(QString::fromStdString(ini));
    LoadSoftSettings();
    ready = benchmodels::LoadShippedModel("KV300");
    return ready;
}

// A UDP port on 127.0.0.1 that is free together with the one after it.
uint16_t FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        const uint16_t port = ntohs(a.sin_port);
        int t = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in b = a;
        b.sin_port = htons(static_cast<uint16_t>(port + 1));
        const bool free = port < 65534 && bind(t, reinterpret_cast<sockaddr*>(&b), sizeof(b)) == 0;
        close(t);
        close(s);
        if (free)
            return port;
    }
    return 0;
}

uint32_t DriveIp(int i)
{
    return (127u << 24) | (1u << 16) | (static_cast<uint32_t>(i / 250) << 8) | static_cast<uint32_t>(i % 250 + 2);
}

void BM_OpenAndCloseProject(benchmark::State& state)
{
    const int drives = static_cast<int>(state.range(0));
    char pattern[] = "/tmp/kivora-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = pattern;
    if (!Prepare(folder)) {
        state.SkipWithError("the shipped model does not load");
        return;
    }
    const uint16_t port = FreePortPair();
    drivesim::SimOptions o;
    o.databaseFolder = kProgramDir.toStdString() + "/Database";
    o.rtu = false;
    o.tcp = false;
    o.udpPort = port;
    o.osciPort = 0;
    for (int i = 0; i < drives; ++i) {
        drivesim::DriveSetup s;
        s.name = "Drive" + std::to_string(i);
        s.model = "KV300";
        s.version = "1.00";
        s.ip = DriveIp(i);
        o.drives.push_back(s);
    }
    drivesim::SteadyClock simClock;
    drivesim::Simulator sim;
    std::string error;
    if (!sim.Start(o, &simClock, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CCommuEthernetUDP::SetDefaultBindAddress(INADDR_LOOPBACK);

    // The project file, written by the project store.
    {
        CProjectAllFile store;
        store.CreateProject(folder, "Plant", nullptr);
        for (int i = 0; i < drives; ++i) {
            tagConverterInfo r;
            r.strModel = "KV300";
            r.strVersion = "1.00";
            r.strName = "Drive" + std::to_string(i);
            r.nCommType = COMM_TYPE_ETHERNET_UDP;
            r.dwIP = static_cast<int32_t>(DriveIp(i));
            r.nDataPort = port;
            r.nOsciPort = port + 1;
            store.AddConverter(&r);
        }
        store.CloseProject();
    }
    const QString path = QString::fromStdString(folder + "/Plant/Plant.kpj");

    CMachineManager list;
    // The first opening of a drive that was never opened writes its model's defaults into its
    // configuration file; it is timed apart, and the rounds below open drives that were opened
    // before, as a plant's project usually is.
    const auto f0 = Clock::now();
    if (!list.OpenProject(path)) {
        state.SkipWithError("the project does not open");
        return;
    }
    const double firstOpenMs = std::chrono::duration<double, std::milli>(Clock::now() - f0).count();
    list.CloseProject();
    state.counters["first_open_ms"] = firstOpenMs;

    double openMs = 0, onlineMs = 0, closeMs = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!list.OpenProject(path) || list.GetMachineCount() != drives) {
            state.SkipWithError("the project does not open");
            break;
        }
        const auto t1 = Clock::now();
        // Every drive online before the project closes, so that the closing ends live links.
        const auto deadline = t1 + std::chrono::seconds(60);
        auto allOnline = [&] {
            for (int i = 0; i < list.GetMachineCount(); ++i)
                if (list.GetMachine(i)->GetConnState() != MACHINE_STATE_CONNECTED)
                    return false;
            return true;
        };
        while (!allOnline() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto t2 = Clock::now();
        list.CloseProject();
        const auto t3 = Clock::now();
        openMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        onlineMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        closeMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
        ++rounds;
    }
    if (rounds > 0) {
        state.counters["open_ms"] = openMs / rounds;
        state.counters["online_ms"] = onlineMs / rounds;
        state.counters["close_ms"] = closeMs / rounds;
    }
    state.counters["drives"] = drives;
    list.CloseProject();
    sim.Stop();
    CCommuEthernetUDP::SetDefaultBindAddress(0);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_OpenAndCloseProject)
    ->Arg(1)
    ->Arg(32)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
