// What the control panel's face costs the user interface thread: one tick of timer 1 of a
// VQ150PRO panel drive with its picture drawn and painted (the run pictures cycle, so every tick
// draws another one), and one paint of the uMPX main-circuit sketch after its switch words changed.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real panel and the shipped pictures; the VQ150PRO model is the tests' own
// (app/monitor/tests/data/face), added to the model list here. The drives are offline (a serial port
// that does not exist) and their values are set by hand.
#include "DiagramSketch.h"
#include "BenchProgram.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "MonitorTestViews.h"
#include "ShellPlaceholders.h"
#include "ViewControl.h"

#include <filebase/ProjectAllFile.h>
#include <sqlite3.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

enum Row { kPress = 0, kCompressor = 1 };

struct Program : benchprogram::Program {
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

bool Exec(const fs::path& db, const std::string& sql)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open(db.string().c_str(), &handle) != SQLITE_OK) {
        sqlite3_close(handle);
        return false;
    }
    const bool ok = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A program folder knowing the VQ150PRO, the application on it, and a project of an offline
// VQ150PRO and an offline uMPX opened through the main frame.
bool Start()
{
    Program& p = TheProgram();
    if (!benchprogram::MakeFolder(p, "face"))
        return false;
    const fs::path database = p.programDir / "Database";
    fs::copy(fs::path(KIVORA_BENCH_PROGRAM_DIR) / "Pic", p.programDir / "Pic", fs::copy_options::recursive);
    fs::permissions(database / "MACHINE_LIST.kxdb", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
    if (!Exec(database / "MACHINE_LIST.kxdb",
              "INSERT INTO MACHINE_LIST VALUES('VQ150PRO', '12544', '12544', '8192', '1', '1', '99', '1536', '5', "
              "'1792', '1795', '7', '51', '150', '1536', '');") ||
        !Exec(database / "EN_VQ150PRO.kxdb", ReadText(KIVORA_BENCH_VQ150PRO_SQL)))
        return false;
    if (!benchprogram::StartApp(p) ||
        !benchprogram::OpenProject(p, {benchprogram::OfflineDrive("VQ150PRO", "1.00", "press", 40, 1),
                                       benchprogram::OfflineDrive("uMPX", "1.00", "compressor", 40, 2)}))
        return false;
    SetPlaceholderRecording(false);
    CViewControl* panel = GetViewControl();
    p.ok = panel && GetMachineManager()->GetMachineCount() == 2 &&
           GetMachineManager()->GetMachine(kPress)->GetModelName() == QLatin1String("VQ150PRO");
    if (p.ok) {
        // The panel shown whole (its scroll area's viewport holds it), so that what it paints is
        // painted.
        CMainFrame* frame = p.frame;
        frame->show();
        if (QMdiSubWindow* sub = frame->ControlFrame())
            sub->showMaximized();
        auto* area = qobject_cast<QAbstractScrollArea*>(panel->Widget());
        QWidget* shown = area ? area->viewport() : panel;
        const int needW = std::max(900, panel->minimumWidth());
        const int needH = std::max(640, panel->minimumHeight());
        for (int i = 0; i < 5 && (shown->width() < needW || shown->height() < needH); ++i) {
            frame->resize(frame->width() + std::max(0, needW - shown->width()) + 20,
                          frame->height() + std::max(0, needH - shown->height()) + 20);
            QApplication::processEvents();
        }
        p.ok = panel->isVisible() && panel->width() >= 900 && panel->height() >= 640;
    }
    return p.ok;
}

void Stop() { benchprogram::Stop(TheProgram()); }

// One tick of timer 1 with the picture it draws painted: a running VQ150PRO half way through, so
// that the run pictures of the second quarter take turns.
void BM_PictureTick(benchmark::State& state)
{
    CViewControl* panel = GetViewControl();
    if (!TheProgram().ok || !panel) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMachine* press = GetMachineManager()->GetMachine(kPress);
    press->SetValue(10, 3, 120);
    press->SetValue(10, 33, 80);
    {
        std::lock_guard<std::recursive_mutex> guard(press->Lock());
        press->proStatusWord = 100;
        press->status[0] = 1;
    }
    panel->SetMachine(press);
    panel->PictureTimer()->stop(); // ticked here, not by the clock
    QWidget* picture = panel->Control(1259);
    for (auto _ : state) {
        panel->OnTimer(1);
        picture->repaint();
    }
    state.counters["total"] = panel->ProgressTotal();
}
BENCHMARK(BM_PictureTick)->Unit(benchmark::kMicrosecond);

// A change of the uMPX switch words: the buttons re-enabled and the sketch repainted at once.
void BM_SketchPaint(benchmark::State& state)
{
    CViewControl* panel = GetViewControl();
    if (!TheProgram().ok || !panel) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMachine* compressor = GetMachineManager()->GetMachine(kCompressor);
    panel->SetMachine(compressor);
    u16 qf = 0;
    const int before = panel->SketchDraws();
    for (auto _ : state) {
        qf ^= 1;
        {
            std::lock_guard<std::recursive_mutex> guard(compressor->Lock());
            compressor->umpxWords[8] = qf;
        }
        panel->UpdateSwitchStates();
    }
    state.counters["paints"] = panel->SketchDraws() - before;
}
BENCHMARK(BM_SketchPaint)->Unit(benchmark::kMicrosecond);

// The sketch alone, drawn into an image of the panel's sketch area.
void BM_SketchIntoImage(benchmark::State& state)
{
    QImage image(330, 190, QImage::Format_ARGB32_Premultiplied);
    int n = 0;
    for (auto _ : state) {
        CDiagramSketch sketch;
        sketch.SetQFSwitch(n % 3);
        sketch.SetKM1Switch((n + 1) % 3);
        sketch.SetKM2Switch((n + 2) % 3);
        QPainter painter(&image);
        sketch.DrawDiagram(painter, image.rect());
        ++n;
    }
}
BENCHMARK(BM_SketchIntoImage)->Unit(benchmark::kMicrosecond);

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
