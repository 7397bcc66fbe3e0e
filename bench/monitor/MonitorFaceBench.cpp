// What the control panel's face costs the user interface thread: one tick of timer 1 of a
// VQ150PRO panel drive with its picture drawn and painted (the run pictures cycle, so every tick
// draws another one), and one paint of the uMPX main-circuit sketch after its switch words changed.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real panel and the shipped pictures; the VQ150PRO model is the tests' own
// (app/monitor/tests/data/face), added to the model list here. The drives are offline (a serial port
// that does not exist) and their values are set by hand.
#include "DiagramSketch.h"
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "MonitorViews.h"
#include "ShellPlaceholders.h"
#include "ViewControl.h"

#include <filebase/ProjectAllFile.h>
#include <sqlite3.h>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

enum Row { kPress = 0, kCompressor = 1 };

struct Program {
    fs::path root;
    std::unique_ptr<CKivoraApp> app;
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

tagConverterInfo OfflineDrive(const char* model, const char* name, int station)
{
    tagConverterInfo d;
    d.strModel = model;
    d.strVersion = "1.00";
    d.strName = name;
    d.nCommType = COMM_TYPE_SERIAL;
    d.nComPort = 40;
    d.nStation = station;
    d.nBaud = 19200;
    d.nDataBits = 8;
    d.nStopBits = 1;
    d.cParity = 'n';
    return d;
}

// A program folder knowing the VQ150PRO, the application on it, and a project of an offline
// VQ150PRO and an offline uMPX opened through the main frame.
bool Start()
{
    Program& p = TheProgram();
    char pattern[] = "/tmp/kivora-face-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    p.root = pattern;
    const fs::path program = p.root / "program";
    const fs::path shipped = KIVORA_BENCH_PROGRAM_DIR;
    fs::create_directories(program / "Database");
    fs::create_directories(p.root / "run");
    fs::permissions(p.root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(shipped / "Language", program / "Language", fs::copy_options::recursive);
    fs::copy(shipped / "Pic", program / "Pic", fs::copy_options::recursive);
    fs::copy_file(shipped / "setting.ini", program / "setting.ini");
    for (const auto& e : fs::directory_iterator(shipped / "Database"))
        if (e.path().extension() == ".kxdb")
            fs::copy_file(e.path(), program / "Database" / e.path().filename());
    fs::permissions(program / "Database" / "MACHINE_LIST.kxdb", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
    if (!Exec(program / "Database" / "MACHINE_LIST.kxdb",
              "INSERT INTO MACHINE_LIST VALUES('VQ150PRO', '12544', '12544', '8192', '1', '1', '99', '1536', '5', "
              "'1792', '1795', '7', '51', '150', '1536', '');") ||
        !Exec(program / "Database" / "EN_VQ150PRO.kxdb", ReadText(KIVORA_BENCH_VQ150PRO_SQL)))
        return false;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((p.root / "config").string()));

    tagKivoraAppOptions options;
    options.programDir = QString::fromStdString(program.string());
    options.runtimeDir = QString::fromStdString((p.root / "run").string());
    options.welcomeMs = 0;
    p.app = std::make_unique<CKivoraApp>(options);
    if (!p.app->InitInstance())
        return false;
    setenv("KIVORA_COM40", "/nonexistent/kivora-bench-port", 1);
    const std::vector<tagConverterInfo> drives = {OfflineDrive("VQ150PRO", "press", 1),
                                                  OfflineDrive("uMPX", "compressor", 2)};
    {
        CProjectAllFile project;
        if (project.CreateProject(p.root.string(), "Plant", &drives.front()) != ERR_OK)
            return false;
        for (const tagConverterInfo& d : drives)
            if (project.AddConverter(&d) != ERR_OK)
                return false;
        project.CloseProject();
    }
    if (!p.app->GetMainFrame()->OpenStartupProject(QString::fromStdString((p.root / "Plant" / "Plant.kpj").string())))
        return false;
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SetPlaceholderRecording(false);
    CViewControl* panel = GetViewControl();
    p.ok = panel && GetMachineManager()->GetMachineCount() == 2 &&
           GetMachineManager()->GetMachine(kPress)->GetModelName() == QLatin1String("VQ150PRO");
    if (p.ok) {
        // The panel shown whole, so that what it paints is painted.
        CMainFrame* frame = p.app->GetMainFrame();
        frame->show();
        if (QMdiSubWindow* sub = frame->ControlFrame())
            sub->showMaximized();
        for (int i = 0; i < 3 && (panel->width() < 900 || panel->height() < 640); ++i) {
            frame->resize(frame->width() + std::max(0, 900 - panel->width()),
                          frame->height() + std::max(0, 640 - panel->height()));
            QApplication::processEvents();
        }
        p.ok = panel->isVisible() && panel->width() >= 900 && panel->height() >= 640;
    }
    return p.ok;
}

void Stop()
{
    Program& p = TheProgram();
    if (p.app)
        p.app->ExitInstance();
    p.app.reset();
    std::error_code ec;
    if (!p.root.empty())
        fs::remove_all(p.root, ec);
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallMonitorViews();
    benchmark::Initialize(&argc, argv);
    const bool started = Start();
    if (!started)
        fprintf(stderr, "the program did not start on its temporary folder\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Stop();
    return started ? 0 : 1;
}
