// The parameter editor on the largest drive it can show: 100 groups of 100 parameters. Measured:
// building the tree as the parameter window does when it is given a drive (LoadMachine, then
// RefreshDisplay), a burst of value changes (every group's 100 values, as 100 notifications), and
// the memory a row costs (heap in use before and after a build, divided by the rows).
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.99" of that size; the drive is offline.
#include "BenchProgram.h"
#include "BigVersion.h"
#include "FormviewParaEdit.h"
#include "MachineManager.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = benchprogram::kBigGroups;
constexpr int kParams = benchprogram::kBigParams;

struct Program : benchprogram::Program {
    std::unique_ptr<CFormviewParaEdit> editor;
    CMachine* drive = nullptr;
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

bool Start()
{
    Program& p = TheProgram();
    // The shipped VQ7400 database with the big version added.
    if (!benchprogram::StartOnBigDrive(p, "params", 3))
        return false;
    p.drive = GetMachineManager()->GetMachine(0);
    p.editor = std::make_unique<CFormviewParaEdit>();
    p.editor->resize(1200, 800);
    p.ok = p.drive && p.drive->GetFunCodeData() && p.drive->GetFunCodeData()->GetGroup(99)->count == kParams;
    return p.ok;
}

void Stop()
{
    TheProgram().editor.reset();
    benchprogram::Stop(TheProgram());
}

// Heap bytes in use (the allocator's count, so that memory freed and taken again is not counted
// twice, as resident pages would be).
long HeapBytes() { return static_cast<long>(mallinfo2().uordblks); }

// The factory group is shown, so that every one of the 100 groups has its rows.
void BM_BuildAsTheTabWindowDoes(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetHiddenParamMode(true);
    for (auto _ : state) {
        p.editor->LoadMachine(p.drive);
        p.editor->RefreshDisplay();
    }
    state.counters["rows"] = p.editor->GetTree()->GetCount();
    SetHiddenParamMode(false);
}
BENCHMARK(BM_BuildAsTheTabWindowDoes)->Unit(benchmark::kMillisecond);

// 100 notifications of 100 values each: every value of the drive rewritten once.
void BM_BurstOfValueChanges(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetHiddenParamMode(true);
    p.editor->LoadMachine(p.drive);
    p.editor->RefreshDisplay();
    for (auto _ : state)
        for (int g = 0; g < kGroups; ++g)
            p.editor->UpdateValues(g << 24 | 0 << 16 | kParams);
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
    SetHiddenParamMode(false);
}
BENCHMARK(BM_BurstOfValueChanges)->Unit(benchmark::kMillisecond);

// Heap memory of a full tree per row (an empty tree before).
void BM_MemoryPerRow(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetHiddenParamMode(true);
    double perRow = 0;
    for (auto _ : state) {
        p.editor->LoadMachine(nullptr);
        const long before = HeapBytes();
        p.editor->LoadMachine(p.drive);
        p.editor->RefreshDisplay();
        const long after = HeapBytes();
        perRow = static_cast<double>(after - before) / p.editor->GetTree()->GetCount();
    }
    state.counters["bytesPerRow"] = perRow;
    state.counters["rows"] = p.editor->GetTree()->GetCount();
    SetHiddenParamMode(false);
}
BENCHMARK(BM_MemoryPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
