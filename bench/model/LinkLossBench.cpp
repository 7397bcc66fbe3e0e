// How long a drive that stops answering is still shown as online: from the moment its simulated
// drive goes silent (muted: its socket, UDP port and pseudo-terminal stay open, it answers
// nothing) or stops (its simulator quits: the links close, the pseudo-terminal goes away) until
// the drive object is DISCONNECTED, on Modbus RTU, Modbus-TCP and UDP, with the link settings the
// program ships (time-out 1000 ms, 5 sends). The loss starts at a random moment of the drive's
// cyclic reads, as a pulled cable does; a stopped simulator starts again on the same ports and the
// prober brings the drive back. Goal: below 3 s on every link, both ways.
#include "BenchModels.h"
#include "Machine.h"
#include "Simulator.h"
#include "SoftSettings.h"

#include <CommuEthernetUDP.h>
#include <CommuSerial.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <filebase/ConverterFile.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kCom = 9;

// Wakes the benchmark when a drive message of the connection state arrives.
class StateSink : public IMachineNotifySink {
public:
    void PostMachineMessage(unsigned message, CMachine*, std::uint64_t, std::int64_t lParam) override
    {
        if (message != WM_MACHINE_CONN_STATE)
            return;
        std::lock_guard<std::mutex> guard(lock_);
        last_ = static_cast<int>(lParam);
        at_ = Clock::now();
        wake_.notify_all();
    }
    void PostToUiThread(std::function<void()>) override {}
    // Waits for the state; the time it was taken, or none after the limit.
    bool WaitFor(const CMachine& m, int state, Clock::time_point* at, int limitMs = 60000)
    {
        std::unique_lock<std::mutex> guard(lock_);
        const bool ok = wake_.wait_for(guard, std::chrono::milliseconds(limitMs),
                                       [&] { return last_ == state && m.GetConnState() == state; });
        if (at)
            *at = at_;
        return ok;
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    int last_ = MACHINE_STATE_NEW;
    Clock::time_point at_;
};

bool Prepare(const QString& folder)
{
    static bool ready = false;
    if (ready)
        return true;
    QFile f(folder + QStringLiteral("/setting.ini"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The link settings of the shipped setting.ini.
    f.write("[Setting]\r\nCOM-TIME_OUT=1000\r\nETH-TIME_OUT=1000\r\nCOM-RETRY=5\r\nETH-RETRY=5\r\n"
            "RETRY-CONNECT=TRUE\r\nRETRY-TIME=300000\r\nFUNCODE-TIME=0\r\n");
    f.close();
    SetSoftSettingsPath(f.fileName());
    LoadSoftSettings();
    ready = benchmodels::LoadShippedModel("KV300");
    return ready;
}

uint32_t Ip(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

void BM_LostDriveToDisconnected(benchmark::State& state)
{
    const int link = static_cast<int>(state.range(0));
    const bool stopped = state.range(1) != 0;
    QTemporaryDir dir;
    if (!Prepare(dir.path())) {
        state.SkipWithError("the KV300 model could not be loaded");
        return;
    }
    StateSink sink;
    SetMachineNotifyWindow(&sink);

    drivesim::SimOptions o;
    o.databaseFolder = std::string(KIVORA_BENCH_PROGRAM_DIR) + "/Database";
    o.tcpPort = 0;
    o.udpPort = 0;
    o.osciPort = 0;
    drivesim::DriveSetup s;
    s.name = "pump";
    s.model = "KV300";
    s.version = "1.00";
    s.ip = Ip("127.0.0.2");
    o.drives.push_back(s);
    drivesim::SteadyClock simClock;
    drivesim::Simulator sim;
    std::string error;
    if (!sim.Start(o, &simClock, &error)) {
        state.SkipWithError(error.c_str());
        SetMachineNotifyWindow(nullptr);
        return;
    }
    CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
    CCommuSerial::SetComDevicePath(kCom, sim.RtuPath(0));
    // A stopped simulator starts again where it listened.
    drivesim::SimOptions again = o;
    again.tcpPort = sim.TcpPort(0);
    again.udpPort = sim.UdpPort(0);

    tagConverterInfo info;
    info.strModel = "KV300";
    info.strVersion = "1.00";
    info.strName = "pump";
    info.nCommType = link;
    CConverterFile file;
    file.Open(dir.path().toStdString(), &info);
    {
        CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
        m.SetConverterFile(&file);
        bool connected = false;
        if (link == COMM_TYPE_ETHERNET_UDP) {
            m.SetAddress(Ip("127.0.0.2"));
            connected = m.ConnectUdp(sim.UdpPort(0), static_cast<u16>(sim.UdpPort(0) + 1));
        } else if (link == COMM_TYPE_MODBUS_TCP) {
            m.SetAddress(1);
            connected = m.ConnectModbusTcp(Ip("127.0.0.2"), sim.TcpPort(0), 1);
        } else {
            m.SetAddress(1);
            tagSerialInfo serial;
            serial.nPort = kCom;
            serial.nBaud = 19200;
            connected = m.ConnectSerial(serial);
        }
        if (!connected || !sink.WaitFor(m, MACHINE_STATE_CONNECTED, nullptr)) {
            state.SkipWithError("the drive did not connect");
        } else {
            std::mt19937 rng(static_cast<unsigned>(link) + 1);
            double worst = 0;
            for (auto _ : state) {
                // The silence falls anywhere between two reads of the run state (the fastest
                // cyclic reads come every 200 ms, the slowest every 10 s).
                std::this_thread::sleep_for(std::chrono::milliseconds(500 + rng() % 1000));
                const Clock::time_point lost = Clock::now();
                if (stopped) {
                    // The console's quit: the simulator ends and its links close.
                    bool quit = false;
                    sim.Execute("quit", &quit);
                    sim.Stop();
                } else {
                    sim.Drive(0).SetMuted(true);
                }
                Clock::time_point offline;
                if (!sink.WaitFor(m, MACHINE_STATE_DISCONNECTED, &offline)) {
                    state.SkipWithError("the lost drive stayed online");
                    break;
                }
                const double seconds = std::chrono::duration<double>(offline - lost).count();
                worst = std::max(worst, seconds);
                state.SetIterationTime(seconds);
                if (!stopped) {
                    sim.Drive(0).SetMuted(false);
                } else if (!sim.Start(again, &simClock, &error)) {
                    state.SkipWithError(error.c_str());
                    break;
                } else {
                    CCommuSerial::SetComDevicePath(kCom, sim.RtuPath(0));
                }
                if (!sink.WaitFor(m, MACHINE_STATE_CONNECTED, nullptr)) {
                    state.SkipWithError("the drive did not come back");
                    break;
                }
            }
            state.counters["worst_s"] = worst;
        }
        m.Stop();
    }
    file.Close();
    sim.Stop();
    CCommuSerial::SetComDevicePath(kCom, "");
    CCommuEthernetUDP::SetDefaultBindAddress(0);
    SetMachineNotifyWindow(nullptr);
}

BENCHMARK(BM_LostDriveToDisconnected)
    ->ArgsProduct({{COMM_TYPE_SERIAL, COMM_TYPE_MODBUS_TCP, COMM_TYPE_ETHERNET_UDP}, {0, 1}})
    ->ArgNames({"link", "stopped"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
