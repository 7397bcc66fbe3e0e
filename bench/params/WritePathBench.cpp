// One typed value through the write path with a full log: the check, the normalising, the store
// (which saves the group in the drive's configuration file), the write queued to the drive, the
// oldest of 100 records dropped from "modify.kxdb" and the new one added, and the log view's row
// added on top with its bottom row dropped. Every file write is flushed to the disk, so the figure
// is mostly the disk's.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with one KV300 on a serial port that does not exist (offline).
#include "BenchProgram.h"
#include "FormviewModifyPara.h"
#include "MachineManager.h"
#include "ParamWritePath.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Program : benchprogram::Program {
    std::unique_ptr<CFormviewModifyPara> log;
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
    if (!benchprogram::MakeFolder(p, "writepath") || !benchprogram::StartApp(p) ||
        !benchprogram::OpenProject(p, {benchprogram::OfflineDrive("KV300", "1.00", "pump", 40, 1)}))
        return false;
    p.drive = GetMachineManager()->GetMachine(0);
    if (!p.drive || !p.drive->GetConverterFile())
        return false;
    // A full log: 100 earlier changes.
    {
        std::lock_guard<std::recursive_mutex> guard(p.drive->Lock());
        for (int k = 0; k < CFormviewModifyPara::kMaxRecords; ++k) {
            tagValueInfo r;
            r.nStrCount = 1;
            char time[32];
            std::snprintf(time, sizeof time, "2020-01-01 00:%02d:%02d", k / 60, k % 60);
            r.strText[0] = time;
            r.nValCount = 3;
            r.nValue[0] = (1 << 16) | 1;
            r.nValue[1] = k;
            r.nValue[2] = k + 1;
            p.drive->GetConverterFile()->AddModify(r);
        }
    }
    p.log = std::make_unique<CFormviewModifyPara>();
    p.log->resize(1200, 600);
    p.log->SetMachine(p.drive);
    p.ok = p.log->GetTree()->GetRowCount() == CFormviewModifyPara::kMaxRecords;
    return p.ok;
}

void Stop()
{
    TheProgram().log.reset();
    benchprogram::Stop(TheProgram());
}

// P01.01 (two decimals) typed as 0.01, 0.02 ...: each one a change.
void BM_TypedWriteWithAFullLog(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    QString old = p.drive->ValueText(1, 1);
    int step = 0;
    for (auto _ : state) {
        // Another value every time, so that every record is a new one.
        step = step % 4999 + 1;
        const QString typed = QString::number(step / 100.0, 'f', 2);
        const auto r = paramwrite::WriteTypedValue(p.drive, 1, 1, typed, old, QStringLiteral("P01.01"));
        old = r.cellText;
        benchmark::DoNotOptimize(r);
        state.PauseTiming();
        // The value-change notifications the store posted.
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = p.log->GetTree()->GetRowCount();
    std::lock_guard<std::recursive_mutex> guard(p.drive->Lock());
    state.counters["records"] = p.drive->GetConverterFile()->GetModifyCount();
}
BENCHMARK(BM_TypedWriteWithAFullLog)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
