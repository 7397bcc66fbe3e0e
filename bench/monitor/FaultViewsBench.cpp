// What the current-fault, status and power-cell views cost the user interface thread in a project
// of 256 drives (a VQ7400 and a uMPX in every eight, the others KV300): the status messages of
// every drive relayed through the main frame, several per drive (what a second of polling brings),
// a fault change that lists 64 rows in the status tree and 128 detail rows in the current-fault
// view, and one refresh of a full power-cell table.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real views; the project's drives are offline (a serial port that does not
// exist) and do not reconnect. The fault and cell words are written into the drives as their
// answers would store them.
#include "FormviewAlarm.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
#include "BenchProgram.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MonitorTestViews.h"
#include "ShellPlaceholders.h"
#include "TreeListCtrl.h"
#include "ViewControl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr int kDrives = 256;

struct Program : benchprogram::Program {
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// The application on its program folder, and a project of 256 offline drives: every eighth a
// VQ7400, the one after it a uMPX, the others KV300.
bool Start()
{
    Program& p = TheProgram();
    std::vector<tagConverterInfo> drives;
    for (int i = 0; i < kDrives; ++i)
        drives.push_back(benchprogram::OfflineDrive(i % 8 == 0   ? "VQ7400"
                                                    : i % 8 == 1 ? "uMPX"
                                                                 : "KV300",
                                                    i % 8 == 0 ? "2.00" : "1.00", "drive " + std::to_string(i + 1),
                                                    40 + i / 200, i % 200 + 1));
    if (!benchprogram::MakeFolder(p, "fault-views") || !benchprogram::StartApp(p) ||
        !benchprogram::OpenProject(p, drives))
        return false;
    SetPlaceholderRecording(false);
    p.ok = GetMachineManager()->GetMachineCount() == kDrives && GetFormviewStatus() && GetFormviewAlarm() &&
           GetFormviewUnit() && GetViewControl();
    return p.ok;
}

void Stop() { benchprogram::Stop(TheProgram()); }

bool Ready(benchmark::State& state)
{
    if (TheProgram().ok)
        return true;
    state.SkipWithError("the program did not start");
    return false;
}

// `perDrive` status messages of every drive, as the main frame relays them.
void BM_StatusMessagesOf256Drives(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const int perDrive = static_cast<int>(state.range(0));
    CMainFrame* frame = TheProgram().frame;
    CMachineManager* list = GetMachineManager();
    for (auto _ : state)
        for (int k = 0; k < perDrive; ++k)
            for (int i = 0; i < list->GetMachineCount(); ++i) {
                CMachine* m = list->GetMachine(i);
                frame->DispatchMachineMessage(WM_MACHINE_STATUS_VALUE, m, m->GetSerial(), 0x000C0000 | 4000);
            }
    state.counters["messages"] = benchmark::Counter(static_cast<double>(perDrive) * list->GetMachineCount(),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StatusMessagesOf256Drives)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A uMPX in its fault state whose four fault words change between all 64 bits and 63 of them:
// each change lists the drive's rows anew in the status tree and the current-fault view.
void BM_FaultChangeListing64Rows(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CMachine* m = GetMachineManager()->GetMachine(1);
    CFormviewStatus* status = GetFormviewStatus();
    CFormviewAlarm* alarm = GetFormviewAlarm();
    TheProgram().frame->SetCurrentMachine(m);
    bool all = false;
    for (auto _ : state) {
        all = !all;
        {
            std::lock_guard<std::recursive_mutex> guard(m->Lock());
            m->status[0] = 3;
            for (auto& w : m->umpxFaultWords)
                w = 0xFFFF;
            if (!all)
                m->umpxFaultWords[0] = 0xFFFE;
        }
        status->UpdateFault(m);
        alarm->RefreshFault();
    }
    state.counters["status rows"] = static_cast<double>(status->Rows(1).size());
    state.counters["fault view rows"] = alarm->List()->GetRowCount();
}
BENCHMARK(BM_FaultChangeListing64Rows)->Unit(benchmark::kMicrosecond);

// One refresh of a VQ7400 table of 36 cells and of a uMPX table of 36 modules, the control panel
// showing the same drive.
void BM_PowerCellRefresh(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool mpx = state.range(0) != 0;
    // A drive of its own: one that never connected keeps its rows.
    CMachine drive(mpx ? QStringLiteral("uMPX") : QStringLiteral("VQ7400"),
                   mpx ? QStringLiteral("1.00") : QStringLiteral("2.00"));
    {
        std::lock_guard<std::recursive_mutex> guard(drive.Lock());
        drive.unitTail = 0x0FFF;
        for (int k = 0; k < 36; ++k) {
            drive.unitTables[0][k] = 0x0205;
            drive.unitTables[1][k] = 7800;
            drive.unitTables[3][k] = static_cast<u16>(k & 3);
            drive.umpxUnitBlocks[0][k] = 0xAB;
            drive.umpxUnitBlocks[3][k] = 0x0205;
            drive.umpxUnitBlocks[4][k] = 1;
        }
    }
    CViewControl* panel = GetViewControl();
    CFormviewUnit* unit = GetFormviewUnit();
    CMachine* before = panel->GetMachine();
    panel->SetMachine(&drive);
    unit->SetMachine(&drive);
    for (auto _ : state)
        unit->RefreshUnits();
    state.counters["rows"] = unit->List()->GetRowCount();
    unit->SetMachine(nullptr);
    panel->SetMachine(before);
}
BENCHMARK(BM_PowerCellRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchprogram::Main(
        argc, argv,
        [] {
            InstallMonitorViews();
            return Start();
        },
        Stop);
}
