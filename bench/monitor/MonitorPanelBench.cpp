// What the control panel's drive list costs the user interface thread in a project of 256
// drives: the list rebuilt (as after a drive was added or deleted) and every drive ticked and
// unticked again (the list's context menu), each with the panel's re-evaluation and layout.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real panel; the drives are offline (a serial port that does not exist) and do
// not reconnect.
#include "BenchProgram.h"
#include "MachineManager.h"
#include "MonitorTestViews.h"
#include "ShellPlaceholders.h"
#include "ViewControl.h"

#include <benchmark/benchmark.h>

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

// The application on its program folder, and a project of 256 offline KV300 drives.
bool Start()
{
    Program& p = TheProgram();
    if (!benchprogram::MakeFolder(p, "monitor") || !benchprogram::StartApp(p) ||
        !benchprogram::OpenProject(p, benchprogram::OfflineKv300Drives(kDrives)))
        return false;
    SetPlaceholderRecording(false);
    p.ok = GetMachineManager()->GetMachineCount() == kDrives && GetViewControl() != nullptr;
    return p.ok;
}

void Stop() { benchprogram::Stop(TheProgram()); }

void BM_RebuildDriveList(benchmark::State& state)
{
    CViewControl* panel = GetViewControl();
    if (!TheProgram().ok || !panel) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state)
        panel->RebuildDriveList();
    state.counters["rows"] = GetMachineManager()->GetMachineCount();
}
BENCHMARK(BM_RebuildDriveList)->Unit(benchmark::kMillisecond);

// Every drive ticked, then none: two re-evaluations of the ticks with their layouts.
void BM_TickAllAndNone(benchmark::State& state)
{
    CViewControl* panel = GetViewControl();
    if (!TheProgram().ok || !panel) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        panel->OnTickAll();
        panel->OnTickNone();
    }
    panel->OnTickAll();
    state.counters["ticked"] = panel->TickedCount();
}
BENCHMARK(BM_TickAllAndNone)->Unit(benchmark::kMillisecond);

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
