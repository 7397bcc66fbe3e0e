// The download choice on the largest file it can show: 100 groups of 100 parameters, every one of
// which may be chosen. Measured: opening the dialog (both trees filled from the file, every
// parameter already chosen in the file), and Select all from a file where none is chosen.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.99" of that size; the drive is offline and
// its function-code file is written by its own export.
#include "BenchProgram.h"
#include "BigVersion.h"
#include "DownloadDlg.h"
#include "MachineManager.h"

#include <benchmark/benchmark.h>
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
    CMachine* drive = nullptr;
    CDataFile file;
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
    if (!benchprogram::StartOnBigDrive(p, "download", 2))
        return false;
    p.drive = GetMachineManager()->GetMachine(0);
    if (!p.drive || !p.drive->GetFunCodeData() || p.drive->GetFunCodeData()->GetGroup(99)->count != kParams)
        return false;
    // The factory group too, so that the file holds all 100 groups.
    SetHiddenParamMode(true);
    const std::string path = (p.root / "big.dat").string();
    if (!p.drive->ExportParameters(QString::fromStdString(path)))
        return false;
    if (p.file.Open(path, false) != ERR_OK || p.file.GetTipCount() != 1 + kGroups * kParams)
        return false;
    p.ok = true;
    return true;
}

void Stop()
{
    SetHiddenParamMode(false);
    TheProgram().file.Close();
    benchprogram::Stop(TheProgram());
}

void SetFlags(CValueInfoList& list, int flag)
{
    for (std::size_t r = 1; r < list.size(); ++r)
        list[r]->nValue[0] = (list[r]->nValue[0] & ~0xFF) | flag;
}

// Both trees filled: every record chosen in the file, so that each parameter has two rows.
void BM_OpenWithEveryParameterChosen(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CValueInfoList* list = p.file.GetAllTip();
    SetFlags(*list, 1);
    unsigned rows = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<CDownloadDlg>();
        dialog->SetMachine(p.drive);
        dialog->SetValueList(list);
        dialog->OnInitDialog();
        // The dialog's end is not part of opening it.
        state.PauseTiming();
        rows = dialog->SourceTree()->GetCount() + dialog->ChosenTree()->GetCount();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
}
BENCHMARK(BM_OpenWithEveryParameterChosen)->Unit(benchmark::kMillisecond);

// Select all on a file where nothing is chosen.
void BM_SelectAll(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CValueInfoList* list = p.file.GetAllTip();
    SetFlags(*list, 0);
    unsigned rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CDownloadDlg>();
        dialog->SetMachine(p.drive);
        dialog->SetValueList(list);
        dialog->OnInitDialog();
        state.ResumeTiming();
        dialog->OnSelectAll();
        state.PauseTiming();
        rows = dialog->ChosenTree()->GetCount();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["chosenRows"] = rows;
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
