// What a drive notification costs the user interface thread in a project of 256 drives: the main
// frame finds the drive by its serial number among the project's drives and hands the status block
// to the status tree, the project tree and the oscilloscope list (and, for the current drive, the
// run parameters). Measured for the first and the last drive of the list (the lookup's best and
// worst case) and for the current drive. Beside it, the project tree's rebuild of every drive's
// group items, which the hidden-parameter mode asks for.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform; the drives are offline (a serial port that does not exist) and do not reconnect.
#include "BenchProgram.h"
#include "MachineEvent.h"
#include "MachineManager.h"
#include "ProjectView.h"
#include "ShellPlaceholders.h"

#include <QTreeWidgetItem>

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
    if (!benchprogram::MakeFolder(p, "shell") || !benchprogram::StartApp(p) ||
        !benchprogram::OpenProject(p, benchprogram::OfflineKv300Drives(kDrives)))
        return false;
    // The views are the placeholders, which keep no calls here: what they keep for tests is not the
    // frame's cost.
    SetPlaceholderRecording(false);
    p.ok = GetMachineManager()->GetMachineCount() == kDrives;
    return p.ok;
}

void Stop() { benchprogram::Stop(TheProgram()); }

// One status notification as the frame receives it, handled at once.
void BM_StatusNotification(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMachineManager* list = GetMachineManager();
    CMachine* machine =
        state.range(0) < 0 ? p.frame->GetCurrentMachine() : list->GetMachine(static_cast<int>(state.range(0)));
    const std::int64_t block = machine->GetStatusAddress(0) | (4 << 16);
    for (auto _ : state) {
        CMachineEvent event(WM_MACHINE_STATUS_VALUE, machine, machine->GetSerial(), block);
        QCoreApplication::sendEvent(p.frame, &event);
    }
    state.counters["drives"] = list->GetMachineCount();
}
BENCHMARK(BM_StatusNotification)->Arg(0)->Arg(kDrives - 1)->Arg(-1)->ArgName("drive")->Unit(benchmark::kMicrosecond);

// A notification of a drive that is gone: the lookup of all 256 drives, then nothing.
void BM_StaleNotification(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMachine* machine = GetMachineManager()->GetMachine(0);
    for (auto _ : state) {
        CMachineEvent event(WM_MACHINE_STATUS_VALUE, machine, ~std::uint64_t{0}, 0);
        QCoreApplication::sendEvent(p.frame, &event);
    }
}
BENCHMARK(BM_StaleNotification)->Unit(benchmark::kMicrosecond);

// Every drive's group items taken away and made again.
void BM_RefreshGroupItems(benchmark::State& state)
{
    Program& p = TheProgram();
    CProjectView* view = GetProjectView();
    if (!p.ok || !view) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state)
        view->RefreshGroupItems();
    int groups = 0;
    for (const tagMachineTreeitem& record : view->Records())
        for (int slot = CProjectView::kGroupSlot; slot < tagMachineTreeitem::kSlots; ++slot)
            groups += record.hItem[slot] != nullptr;
    state.counters["drives"] = static_cast<double>(view->Records().size());
    state.counters["groupItems"] = groups;
}
BENCHMARK(BM_RefreshGroupItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
