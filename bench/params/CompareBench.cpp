// The comparison with defaults on the largest table the editor can show: 100 groups of 100
// parameters of every display kind in turn. Measured: one press of Compare (the question answered
// Yes, the editor's table walked, the result list emptied and filled) with every seventh value
// away from its default, so that the result list holds about 1,400 rows under 100 group rows.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.99" of that size; the drive is offline, so
// the comparison asks before comparing the values shown and never reads.
#include "BenchProgram.h"
#include "BigVersion.h"
#include "DlgCompareCode.h"
#include "FormviewParaEdit.h"
#include "KXMessageBox.h"
#include "MachineManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kGroups = benchprogram::kBigGroups;
constexpr int kParams = benchprogram::kBigParams;
constexpr int kEvery = 7;

// Every question is answered Yes.
class YesBox final : public IMessageBox {
public:
    MsgAnswer Ask(const MsgRequest&, QWidget*) override { return MsgAnswer::Yes; }
};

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
    if (!benchprogram::StartOnBigDrive(p, "compare", 3))
        return false;
    p.drive = GetMachineManager()->GetMachine(0);
    if (!p.drive || !p.drive->GetFunCodeData() || p.drive->GetFunCodeData()->GetGroup(99)->count != kParams)
        return false;
    // The factory group too, so that the table holds all 100 groups.
    SetHiddenParamMode(true);
    p.editor = std::make_unique<CFormviewParaEdit>();
    p.editor->resize(1200, 800);
    p.editor->LoadMachine(p.drive);
    p.editor->RefreshDisplay();
    SetHiddenParamMode(false);
    CTreeListCtrl* tree = p.editor->GetTree();
    int rows = 0;
    for (int g = 0; g < kGroups; ++g)
        for (int i = 0; i < kParams; ++i)
            if (const HTREEITEM item = p.editor->ItemOf(g, i)) {
                ++rows;
                if (i % kEvery == 0)
                    tree->SetItemText(item, QStringLiteral("2"), CFormviewParaEdit::kValueColumn);
            }
    p.ok = rows == kGroups * kParams;
    return p.ok;
}

void Stop()
{
    TheProgram().editor.reset();
    benchprogram::Stop(TheProgram());
}

void BM_CompareOneHundredGroupsOfOneHundred(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    YesBox yes;
    CMessageBoxScope scope(&yes);
    CDlgCompareCode dialog;
    for (auto _ : state)
        dialog.OnBnClickedCompare();
    state.counters["resultRows"] = dialog.ResultTree()->GetCount();
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
}
BENCHMARK(BM_CompareOneHundredGroupsOfOneHundred)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
