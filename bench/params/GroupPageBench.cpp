// The parameter window and its group pages on a drive whose every group holds 100 parameters.
// Measured: a page filled and refreshed as the window does when the user opens a group; a value
// change of all 100 rows of a shown page, with the paint that follows (rows, scroll position and
// selection must survive it); making the window with its 103 tabs, in time and heap; and how often
// an idle window wakes up.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.98" of that size; the drive is offline.
#include "AllParaTabPane.h"
#include "BenchProgram.h"
#include "FormViewMould.h"
#include "MachineManager.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 100;
constexpr int kParams = 100;
constexpr int kGroup = 5;

struct Program : benchprogram::Program {
    CMachine* drive = nullptr;
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// The table of version 9.98: every group full, values of every kind in turn.
std::string BigVersion()
{
    std::string s =
        "CREATE TABLE FUNCODE_998(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, "
        "scale SAMLLINT, writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details "
        "NVARCHAR);\n";
    char line[512];
    for (int g = 0; g < kGroups; ++g) {
        std::snprintf(line, sizeof line,
                      "INSERT INTO FUNCODE_998 VALUES('Function code group', 'P%02d', 'Group %d', NULL, NULL, NULL, "
                      "NULL, NULL, NULL, NULL, NULL, NULL);\n",
                      g, g);
        s += line;
        for (int i = 0; i < kParams; ++i) {
            const int reg = 20000 + g * kParams + i;
            const int kind = i % 4; // options, decimal, hexadecimal, two decimals
            std::snprintf(
                line, sizeof line,
                "INSERT INTO FUNCODE_998 VALUES('%d', '%d', 'P%02d.%02d', 'Parameter %d of group %d', '%s', '%d', "
                "'%d', '%d', '0', '%s', '%s', '%s');\n",
                reg, reg, g, i, i, g, kind == 2 ? "0x0010" : "1", kind == 3 ? 100 : 1, i % 3,
                kind == 0 ? 0 : (kind == 2 ? 2 : 1), kind == 2 ? "65535" : (kind == 3 ? "600" : "1000"),
                kind == 3 ? "Hz" : "-", kind == 0 ? "0:Off\n1:On\n2:Auto" : "bench");
            s += line;
        }
    }
    s += "INSERT INTO FUNCODE_998 VALUES('Communication parameters: command registers', NULL, NULL, NULL, NULL, NULL, "
         "NULL, NULL, NULL, NULL, NULL, NULL);\n"
         "INSERT INTO FUNCODE_998 VALUES('709', '709', 'P00.00', 'Drive model code', '7400', '1', '2', '1', '0', "
         "'65535', '-', 'bench');\n";
    return s;
}

bool Start()
{
    Program& p = TheProgram();
    if (!benchprogram::MakeFolder(p, "pages", [](const fs::path& db) { return db.filename() != "EN_VQ7400.kxdb"; }))
        return false;
    {
        const fs::path database = p.programDir / "Database" / "EN_VQ7400.kxdb";
        fs::copy_file(fs::path(KIVORA_BENCH_PROGRAM_DIR) / "Database" / "EN_VQ7400.kxdb", database);
        sqlite3* db = nullptr;
        if (sqlite3_open(database.string().c_str(), &db) != SQLITE_OK)
            return false;
        const std::string sql = "BEGIN;\n" + BigVersion() + "COMMIT;\n";
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            return false;
    }
    if (!benchprogram::StartApp(p) ||
        !benchprogram::OpenProject(p, {benchprogram::OfflineDrive("VQ7400", "9.98", "big", 40, 1)}))
        return false;
    p.drive = GetMachineManager()->GetMachine(0);
    const CFunCodeData* data = p.drive ? p.drive->GetFunCodeData() : nullptr;
    p.ok = data && data->GetGroup(kGroup) && data->GetGroup(kGroup)->count == kParams;
    return p.ok;
}

void Stop() { benchprogram::Stop(TheProgram()); }

long HeapBytes() { return static_cast<long>(mallinfo2().uordblks); }

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A shown window of its own at the size the parameter frame has on a 1366 x 768 screen, with the
// page of the group opened.
struct ShownPage {
    std::unique_ptr<CAllParaTabPane> pane;
    CFormViewMould* page = nullptr;

    explicit ShownPage(CMachine* drive)
    {
        pane = std::make_unique<CAllParaTabPane>(nullptr, drive->GetModelName(), drive->GetModelVersion());
        pane->resize(880, 480);
        pane->HideAllTabs();
        pane->ShowTab(2 + kGroup);
        pane->SetActiveTab(2 + kGroup);
        pane->show();
        pane->LoadGroupPage(2 + kGroup, drive);
        page = pane->GetPage(kGroup);
        Settle();
    }
};

// Opening a group: the page filled for the drive, then its texts refreshed.
void BM_PageFilledAndRefreshed(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    ShownPage shown(p.drive);
    for (auto _ : state) {
        shown.page->SetMachine(p.drive);
        shown.page->RefreshRows();
    }
    state.counters["rows"] = shown.page->RowCount();
}
BENCHMARK(BM_PageFilledAndRefreshed)->Unit(benchmark::kMicrosecond);

// What the viewport is asked to paint.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QWidget* viewport) : viewport_(viewport) { viewport_->installEventFilter(this); }
    ~PaintWatcher() override { viewport_->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long long>(r.width()) * r.height();
        }
        return false;
    }
    long paints = 0;
    long long pixels = 0;

private:
    QWidget* viewport_;
};

// Every value of the shown page changes at once (one notification of 100 values), then the page
// paints what the change made dirty. Rows, scroll position and selection must be what they were;
// the share of the viewport painted tells whether only the value cells were.
void BM_ValueChangeOfAllRows(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    ShownPage shown(p.drive);
    CFormViewMould* page = shown.page;
    CTreeListCtrl* tree = page->GetTree();
    const HTREEITEM selected = page->RowOf(60);
    tree->SelectItem(selected, CFormViewMould::kValueColumn);
    tree->EnsureVisible(selected, CFormViewMould::kValueColumn);
    Settle();
    const HTREEITEM first = page->RowOf(0);
    const HTREEITEM last = page->RowOf(kParams - 1);
    const int scroll = tree->verticalScrollBar()->value();
    PaintWatcher watcher(tree->viewport());
    qint64 paintNs = 0;
    QElapsedTimer clock;
    u16 step = 0;
    for (auto _ : state) {
        // Every value differs from the one shown, as after a read of a drive that changed them all.
        ++step;
        {
            std::lock_guard<std::recursive_mutex> guard(p.drive->Lock());
            for (int i = 0; i < kParams; ++i)
                p.drive->values[kGroup][i] = static_cast<u16>((step + i) % 2);
        }
        page->UpdateValues(kGroup << 8 | 0, kParams);
        clock.start();
        QApplication::processEvents();
        paintNs += clock.nsecsElapsed();
    }
    const bool kept = page->RowOf(0) == first && page->RowOf(kParams - 1) == last && page->RowCount() == kParams &&
                      tree->verticalScrollBar()->value() == scroll && tree->GetSelectedItem() == selected;
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    const QSize area = tree->viewport()->size();
    state.counters["kept"] = kept ? 1 : 0;
    state.counters["paintUsPerRefresh"] = static_cast<double>(paintNs) / 1000.0 / n;
    state.counters["paintsPerRefresh"] = watcher.paints / n;
    state.counters["viewportSharePainted"] =
        area.isEmpty() ? 0 : static_cast<double>(watcher.pixels) / n / (area.width() * area.height());
    state.SetItemsProcessed(state.iterations() * kParams);
}
BENCHMARK(BM_ValueChangeOfAllRows)->Unit(benchmark::kMicrosecond);

// The window with its 103 tabs made and freed; the heap it holds while it exists.
void BM_TabWindowMade(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    long held = 0;
    for (auto _ : state) {
        const long before = HeapBytes();
        auto pane = std::make_unique<CAllParaTabPane>(nullptr, p.drive->GetModelName(), p.drive->GetModelVersion());
        held = HeapBytes() - before;
        pane.reset();
    }
    state.counters["heapBytes"] = static_cast<double>(held);
    state.counters["tabs"] = CAllParaTabPane::kAllTabs;
}
BENCHMARK(BM_TabWindowMade)->Unit(benchmark::kMillisecond);

// Timer events the shown window receives while nothing happens, per second of idle time.
class TimerCounter : public QObject {
public:
    explicit TimerCounter(QWidget* root) : root_(root) { qApp->installEventFilter(this); }
    ~TimerCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            for (QObject* o = watched; o; o = o->parent())
                if (o == root_) {
                    ++count;
                    break;
                }
        return false;
    }
    long count = 0;

private:
    QWidget* root_;
};

void BM_IdleWakeUps(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    ShownPage shown(p.drive);
    TimerCounter counter(shown.pane.get());
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        QElapsedTimer slice;
        slice.start();
        while (slice.elapsed() < 200)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    const double seconds = clock.elapsed() / 1000.0;
    state.counters["wakeUpsPerSecond"] = seconds > 0 ? counter.count / seconds : 0;
    state.counters["timersRunning"] = [&] {
        int n = 0;
        for (int g = 0; g < CAllParaTabPane::kGroups; ++g)
            n += shown.pane->GetPage(g)->IsTimerRunning() ? 1 : 0;
        return n;
    }();
}
BENCHMARK(BM_IdleWakeUps)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchprogram::Main(argc, argv, Start, Stop); }
