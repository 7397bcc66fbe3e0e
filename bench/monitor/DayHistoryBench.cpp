// What the day history views cost: listing a past day of 86,400 state records of 20 items (one a
// second), a new state record while the state view follows a full page, stepping back day by day
// through a month of such days (time per step, and the memory the store's 20 cached day lists
// hold), and listing a fault day of 10,000 records again.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real views; the drive is one of the benchmark's own (a KV300 whose STATUS
// table records its first 20 rows) with a store that takes "today" from the benchmark.
#include "BenchProgram.h"
#include "DayHistoryForm.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "Machine.h"
#include "MachineConfigList.h"
#include "ReadExcelConfigure.h"
#include "TreeListCtrl.h"

#include <filebase/ConverterFile.h>

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace {

constexpr tagKXDate kToday{2025, 5, 15};
constexpr int kDays = 31;      // the month stepped through, today - 1 back to today - 31
constexpr int kPerDay = 86400; // a state record every second
constexpr int kItems = 20;     // recorded status items
constexpr int kFaults = 10000; // fault records of the fault day

struct Program : benchprogram::Program {
    bool ok = false;
    std::unique_ptr<CMachine> drive;
    std::unique_ptr<CConverterFile> store;
    std::unique_ptr<CFormViewHistoryStatus> states;
    std::unique_ptr<CFormViewHistoryAlarm> faults;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

tagKXDate DaysBefore(int n) { return KXDateFromDays(KXDaysFromDate(kToday) - n); }

tagValueInfo StateRecord(int second)
{
    tagValueInfo r;
    r.nValCount = 1 + kItems / 2;
    r.nValue[0] = second * 1000;
    for (int k = 1; k < r.nValCount; ++k)
        r.nValue[k] = (second + k) << 16 | ((second * k) & 0xFFFF);
    return r;
}

bool WriteDay(const std::string& path, const tagKXDate& date, int count, tagValueInfo (*make)(int))
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CDataFile f;
    if (f.Open(path, true) != ERR_OK)
        return false;
    for (int i = 0; i < count; ++i)
        f.AddTip(make(i), false, false);
    const bool ok = f.Save();
    f.Close();
    const timespec noon{static_cast<time_t>(KXLocalMidnight(date) + 12 * 3600), 0};
    const timespec times[2] = {noon, noon};
    return ok && utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

tagValueInfo FaultRecord(int i)
{
    tagValueInfo r;
    r.nValCount = 6;
    r.nValue[0] = i * 8000;
    r.nValue[1] = 1 + i % 20;
    for (int k = 2; k < 6; ++k)
        r.nValue[k] = i + k;
    return r;
}

// Resident memory of the process in bytes.
double Resident()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

bool Start()
{
    Program& p = TheProgram();
    if (!benchprogram::MakeFolder(p, "day-history") || !benchprogram::StartApp(p))
        return false;
    if (!GetMachineConfigList()->IsKnown(QStringLiteral("KV300")))
        GetReadExcelConfigure()->LoadMachineFiles(QStringLiteral("KV300"));
    CFunCodeData* data = GetMachineConfigList()->Find(QStringLiteral("KV300"), QStringLiteral("1.00"));
    if (!data || !data->statusTable)
        return false;
    tagStatusTable& table = *data->statusTable;
    table.count = std::max(table.count, kItems);
    for (int i = 0; i < table.count; ++i)
        table.items[i].isSave = i < kItems ? 1 : 0;

    SetDayHistoryToday([] { return kToday; });
    tagConverterInfo info;
    info.strModel = "KV300";
    info.strVersion = "1.00";
    info.strName = "pump";
    const std::string folder = (p.root / "store").string();
    const std::string drive = folder + "/pump/";
    for (int n = 0; n <= kDays; ++n) {
        const tagKXDate d = DaysBefore(n);
        if (!WriteDay(drive + std::to_string(d.month) + "/state_" + std::to_string(d.day) + ".kxdb", d,
                      n == 0 ? 1000 : kPerDay, &StateRecord))
            return false;
    }
    const tagKXDate faultDay = DaysBefore(1);
    if (!WriteDay(drive + std::to_string(faultDay.month) + "/fault_" + std::to_string(faultDay.day) + ".kxdb", faultDay,
                  kFaults, &FaultRecord))
        return false;
    p.store = std::make_unique<CConverterFile>([] { return kToday; });
    if (p.store->Open(folder, &info) != ERR_OK)
        return false;
    p.drive = std::make_unique<CMachine>(QStringLiteral("KV300"), QStringLiteral("1.00"));
    p.drive->SetConverterFile(p.store.get());
    p.states = std::make_unique<CFormViewHistoryStatus>();
    p.states->resize(1200, 400);
    p.states->SetMachine(p.drive.get());
    p.faults = std::make_unique<CFormViewHistoryAlarm>();
    p.faults->resize(1200, 400);
    p.faults->SetMachine(p.drive.get());
    p.ok = p.states->List()->GetRowCount() == 1000;
    return p.ok;
}

void Stop()
{
    Program& p = TheProgram();
    p.states.reset();
    p.faults.reset();
    if (p.drive)
        p.drive->SetConverterFile(nullptr);
    if (p.store)
        p.store->Close();
    p.drive.reset();
    p.store.reset();
    SetDayHistoryToday(nullptr);
    benchprogram::Stop(p);
}

bool Ready(benchmark::State& state)
{
    if (TheProgram().ok)
        return true;
    state.SkipWithError("the program did not start");
    return false;
}

// The user picks a day in the lists and presses Specified.
void Specify(CDayHistoryForm* view, const tagKXDate& d)
{
    QComboBox* year = view->Combo(CDayHistoryForm::kYearId);
    year->setCurrentIndex(d.year == kToday.year ? 1 : 0);
    view->OnCbnSelchangeYear();
    view->Combo(CDayHistoryForm::kMonthId)->setCurrentIndex(d.month - 1);
    view->OnCbnSelchangeMonth();
    view->Combo(CDayHistoryForm::kDayId)->setCurrentIndex(d.day - 1);
    view->OnBnClickedSpecified();
}

// Listing a past day of 86,400 records: read from its file (the day is taken out of the cache
// first), paged, and its last page of 1000 rows written.
void BM_QueryDayOfAFullPastDay(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Program& p = TheProgram();
    int n = 0;
    for (auto _ : state) {
        // Days 2 to 31 in turn: more days than the cache's 20 slots, so every listing reads.
        Specify(p.states.get(), DaysBefore(2 + n++ % (kDays - 1)));
    }
    state.counters["rows"] = p.states->List()->GetRowCount();
    state.counters["pages"] = p.states->Combo(CDayHistoryForm::kPageId)->count();
}
BENCHMARK(BM_QueryDayOfAFullPastDay)->Unit(benchmark::kMillisecond);

// A new state record of today while the view follows a full page: the page slides by one.
void BM_NewStateRecordWhileFollowing(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Program& p = TheProgram();
    p.states->OnBnClickedToday();
    int second = 1000;
    for (auto _ : state) {
        {
            // Straight into today's list, as the recorder's add leaves it (the file write is not
            // the view's cost).
            std::lock_guard<std::recursive_mutex> guard(p.drive->Lock());
            p.store->GetStateByTime(kToday.month, kToday.day)
                ->push_back(std::make_unique<tagValueInfo>(StateRecord(second++ % kPerDay)));
        }
        p.states->RefreshToday();
    }
    state.counters["rows"] = p.states->List()->GetRowCount();
}
BENCHMARK(BM_NewStateRecordWhileFollowing)->Unit(benchmark::kMicrosecond);

// Previous, day by day through the month: time per step, and what the store holds afterwards in
// its 20 cached day lists (the growth of resident memory over the walk).
void BM_StepBackThroughAMonth(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Program& p = TheProgram();
    p.store->Close();
    tagConverterInfo info = p.store->GetInfo();
    p.store->Open((p.root / "store").string(), &info);
    const double before = Resident();
    int steps = 0;
    for (auto _ : state) {
        p.states->OnBnClickedToday();
        for (int n = 1; n < kDays; ++n) {
            p.states->OnBnClickedPrevDay();
            ++steps;
        }
    }
    state.counters["step_ms"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["held_MB"] = (Resident() - before) / (1024.0 * 1024.0);
    state.counters["record_bytes"] = static_cast<double>(sizeof(tagValueInfo));
}
BENCHMARK(BM_StepBackThroughAMonth)->Iterations(1)->Unit(benchmark::kMillisecond);

// The fault view lists its day of 10,000 records again (the day is in the cache).
void BM_RefillAFaultDay(benchmark::State& state)
{
    if (!Ready(state))
        return;
    Program& p = TheProgram();
    Specify(p.faults.get(), DaysBefore(1));
    for (auto _ : state)
        p.faults->QueryDay();
    state.counters["rows"] = p.faults->List()->GetRowCount();
}
BENCHMARK(BM_RefillAFaultDay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
