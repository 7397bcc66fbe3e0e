// The marked-parameters list and the run-parameter list on a drive of 100 groups of 100
// parameters. Measured: showing a drive with 100 and with 1,000 marks (every record gets its row
// and its watch), one value change of a run of 100 parameters while 1,000 rows are marked, and a
// status block of 200 items written into the run list.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.99" of that size; the drive is offline.
#include "BenchProgram.h"
#include "BigVersion.h"
#include "FormViewRunParam.h"
#include "FormViewSelectPara.h"
#include "FunCodeData.h"
#include "MachineManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

namespace {

constexpr int kParams = benchprogram::kBigParams;

struct Program : benchprogram::Program {
    std::unique_ptr<CFormViewSelectPara> marked;
    std::unique_ptr<CFormViewRunParam> run;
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
    if (!benchprogram::StartOnBigDrive(p, "livelists", 3))
        return false;
    p.drive = GetMachineManager()->GetMachine(0);
    p.marked = std::make_unique<CFormViewSelectPara>();
    p.marked->resize(1200, 400);
    p.run = std::make_unique<CFormViewRunParam>();
    p.run->resize(400, 800);
    p.ok = p.drive && p.drive->GetFunCodeData() && p.drive->GetConverterFile();
    return p.ok;
}

void Stop()
{
    TheProgram().marked.reset();
    TheProgram().run.reset();
    benchprogram::Stop(TheProgram());
}

// The drive's mark records: the first n parameters, group by group.
void SetMarks(CMachine* drive, int n)
{
    std::lock_guard<std::recursive_mutex> guard(drive->Lock());
    CConverterFile* file = drive->GetConverterFile();
    while (file->GetMarkCount() > 0)
        file->DelMark(file->GetMarkCount() - 1);
    for (int k = 0; k < n; ++k) {
        tagValueInfo r;
        r.nStrCount = 0;
        r.nValCount = 1;
        r.nValue[0] = ((k / kParams) << 16) | (k % kParams);
        file->AddMark(r);
    }
}

void BM_ShowADriveWithMarks(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int marks = static_cast<int>(state.range(0));
    SetMarks(p.drive, marks);
    for (auto _ : state) {
        p.marked->SetMachine(nullptr);
        p.marked->SetMachine(p.drive);
    }
    state.counters["rows"] = p.marked->RowCount();
    p.marked->SetMachine(nullptr);
}
BENCHMARK(BM_ShowADriveWithMarks)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One notification of a run of 100 values while 1,000 rows are marked: every row is looked at,
// 100 of them are rewritten.
void BM_ValueChangeOverAThousandRows(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetMarks(p.drive, 1000);
    p.marked->SetMachine(p.drive);
    int g = 0;
    for (auto _ : state) {
        // Another value each time, so that the cells are really rewritten.
        {
            std::lock_guard<std::recursive_mutex> guard(p.drive->Lock());
            for (int i = 0; i < kParams; ++i)
                ++p.drive->values[g][i];
        }
        p.marked->UpdateValues(g << 24 | 0 << 16 | kParams);
        g = (g + 1) % 10;
    }
    state.counters["rows"] = p.marked->RowCount();
    p.marked->SetMachine(nullptr);
}
BENCHMARK(BM_ValueChangeOverAThousandRows)->Unit(benchmark::kMicrosecond);

// A status block of 200 items, each with a register of its own, into the run list.
void BM_StatusBlockOfTwoHundredItems(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CFunCodeData* data = p.drive->GetFunCodeData();
    const auto saved = data->statusTable;
    auto table = std::make_shared<tagStatusTable>(*saved);
    for (int i = 0; i < tagStatusTable::kCapacity; ++i) {
        table->items[i] = saved->items[std::min(i, saved->count - 1)];
        table->items[i].comAddr = 20000 + i;
        table->items[i].ethAddr = 20000 + i;
        table->items[i].scale = i % 2 ? 10 : 1;
    }
    table->count = tagStatusTable::kCapacity;
    data->statusTable = table;
    p.run->SetMachine(p.drive);
    u16 v = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::recursive_mutex> guard(p.drive->Lock());
            ++v;
            for (int i = 0; i < tagStatusTable::kCapacity; ++i)
                p.drive->status[i] = static_cast<u16>(v + i);
        }
        p.run->UpdateBlock(20000 | (tagStatusTable::kCapacity << 16));
    }
    state.SetItemsProcessed(state.iterations() * tagStatusTable::kCapacity);
    p.run->SetMachine(nullptr);
    data->statusTable = saved;
}
BENCHMARK(BM_StatusBlockOfTwoHundredItems)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
