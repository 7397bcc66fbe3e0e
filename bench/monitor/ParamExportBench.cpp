// The control panel's parameter export of a VQ7400 read whole from a simulated drive (drivesim in
// this process) over RTU (a pseudo-terminal) and over Modbus-TCP: the export command as the user
// runs it, the file type and path answered in place of the user. Reports the read blocks, the time
// of the read under the progress dialog and the time of writing the function-code file.
#include "BenchProgram.h"

#include "DlgFileType.h"
#include "MachineManager.h"
#include "MonitorTestViews.h"
#include "ParamTransferCommands.h"
#include "Simulator.h"
#include "TreeListCtrl.h"
#include "ViewControl.h"

#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>

namespace {

using namespace benchprogram;

Program g_program;
drivesim::SteadyClock g_simClock;
drivesim::Simulator g_sim;
bool g_started = false;

// The save dialog answers with a path and marks the end of the read.
class BenchFileDialogs : public IParamFileDialogs {
public:
    QString SaveFileName(QWidget*, bool) override
    {
        readEnd = timer.nsecsElapsed();
        return path;
    }
    QString OpenFileName(QWidget*) override { return QString(); }
    QString path;
    QElapsedTimer timer;
    qint64 readEnd = 0;
};

bool Start()
{
    InstallMonitorViews();
    if (!MakeFolder(g_program, "param-export") || !StartApp(g_program))
        return false;
    drivesim::SimOptions o;
    o.databaseFolder = (g_program.programDir / "Database").string();
    o.udp = false;
    o.tcpPort = 0;
    for (int i = 0; i < 2; ++i) {
        drivesim::DriveSetup s;
        s.name = "VQ7400-" + std::to_string(i + 1);
        s.model = "VQ7400";
        s.version = "2.00";
        s.ip = 0x7F000002u + static_cast<uint32_t>(i);
        s.com = 43 + i;
        o.drives.push_back(s);
    }
    std::string error;
    if (!g_sim.Start(o, &g_simClock, &error)) {
        std::fprintf(stderr, "drivesim: %s\n", error.c_str());
        return false;
    }
    setenv("KIVORA_COM43", g_sim.RtuPath(0).c_str(), 1);
    std::vector<tagConverterInfo> drives;
    tagConverterInfo rtu = OfflineDrive("VQ7400", "2.00", "rtu", 43, 1);
    drives.push_back(rtu);
    tagConverterInfo tcp = rtu;
    tcp.strName = "tcp";
    tcp.nCommType = COMM_TYPE_MODBUS_TCP;
    tcp.dwIP = static_cast<int32_t>(0x7F000003u);
    tcp.nDataPort = g_sim.TcpPort(1);
    drives.push_back(tcp);
    if (!OpenProject(g_program, drives))
        return false;
    g_started = QTest::qWaitFor(
        [] {
            for (int i = 0; i < 2; ++i)
                if (GetMachineManager()->GetMachine(i)->GetConnState() != MACHINE_STATE_CONNECTED)
                    return false;
            return true;
        },
        30000);
    return g_started;
}

void BM_ExportReadWhole(benchmark::State& state)
{
    const int row = static_cast<int>(state.range(0));
    CViewControl* panel = GetViewControl();
    CMachine* machine = g_started ? GetMachineManager()->GetMachine(row) : nullptr;
    if (!panel || !machine) {
        state.SkipWithError("the program or the simulated drives did not start");
        return;
    }
    for (int r = 0; r < 2; ++r)
        panel->DriveList()->SetCheck(panel->RowItem(r), r == row);
    panel->UpdateTickState();

    BenchFileDialogs files;
    files.path = QString::fromStdString((g_program.root / "vq7400.dat").string());
    IParamFileDialogs* before = SetParamFileDialogs(&files);
    CDlgFileType::SetModalHook([](CDlgFileType& d) {
        d.SetChosen(CDlgFileType::kDat);
        d.accept();
        return d.result();
    });
    double readMs = 0, fileMs = 0;
    int blocks = 0;
    for (auto _ : state) {
        files.readEnd = 0;
        files.timer.start();
        panel->OnExportFunctionCodes();
        const qint64 end = files.timer.nsecsElapsed();
        if (files.readEnd == 0) {
            state.SkipWithError("the read did not complete");
            break;
        }
        readMs += files.readEnd / 1e6;
        fileMs += (end - files.readEnd) / 1e6;
        blocks = 0;
        for (const tagReadRun& run : machine->GetReadRuns())
            blocks += run.group != machine->GetHiddenGroup();
    }
    CDlgFileType::SetModalHook(nullptr);
    SetParamFileDialogs(before);
    state.counters["blocks"] = blocks;
    state.counters["read_ms"] = benchmark::Counter(readMs, benchmark::Counter::kAvgIterations);
    state.counters["file_ms"] = benchmark::Counter(fileMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ExportReadWhole)->ArgName("tcp")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void StopAll()
{
    // The drives stop before their simulation.
    benchprogram::Stop(g_program);
    g_sim.Stop();
}

} // namespace

int main(int argc, char** argv) { return Main(argc, argv, Start, StopAll); }
