// What the control panel's drive list costs the user interface thread in a project of 256
// drives: the list rebuilt (as after a drive was added or deleted) and every drive ticked and
// unticked again (the list's context menu), each with the panel's re-evaluation and layout.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real panel; the drives are offline (a serial port that does not exist) and do
// not reconnect.
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "MonitorViews.h"
#include "ShellPlaceholders.h"
#include "ViewControl.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kDrives = 256;

struct Program {
    fs::path root;
    std::unique_ptr<CKivoraApp> app;
    CMainFrame* frame = nullptr;
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

void WriteSettingsFile(const fs::path& path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto at = text.find("RETRY-CONNECT=");
    if (at != std::string::npos)
        text.replace(at, text.find_first_of("\r\n", at) - at, "RETRY-CONNECT=FALSE");
    std::ofstream(path, std::ios::trunc) << text;
}

// A program folder, the application on it, and a project of 256 offline KV300 drives opened
// through the main frame.
bool Start()
{
    Program& p = TheProgram();
    char pattern[] = "/tmp/kivora-monitor-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    p.root = pattern;
    const fs::path program = p.root / "program";
    const fs::path shipped = KIVORA_BENCH_PROGRAM_DIR;
    fs::create_directories(program / "Database");
    fs::create_directories(p.root / "run");
    fs::permissions(p.root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(shipped / "Language", program / "Language", fs::copy_options::recursive);
    fs::copy_file(shipped / "setting.ini", program / "setting.ini");
    WriteSettingsFile(program / "setting.ini");
    for (const auto& e : fs::directory_iterator(shipped / "Database"))
        if (e.path().extension() == ".kxdb")
            fs::copy_file(e.path(), program / "Database" / e.path().filename());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((p.root / "config").string()));

    tagKivoraAppOptions options;
    options.programDir = QString::fromStdString(program.string());
    options.runtimeDir = QString::fromStdString((p.root / "run").string());
    options.welcomeMs = 0;
    p.app = std::make_unique<CKivoraApp>(options);
    if (!p.app->InitInstance())
        return false;
    p.frame = p.app->GetMainFrame();

    setenv("KIVORA_COM40", "/nonexistent/kivora-bench-port", 1);
    setenv("KIVORA_COM41", "/nonexistent/kivora-bench-port", 1);
    std::vector<tagConverterInfo> drives;
    for (int i = 0; i < kDrives; ++i) {
        tagConverterInfo d;
        d.strModel = "KV300";
        d.strVersion = "1.00";
        d.strName = "drive " + std::to_string(i + 1);
        d.nCommType = COMM_TYPE_SERIAL;
        d.nComPort = 40 + i / 200; // at most 247 stations share a line
        d.nStation = i % 200 + 1;
        d.nBaud = 19200;
        d.nDataBits = 8;
        d.nStopBits = 1;
        d.cParity = 'n';
        drives.push_back(d);
    }
    {
        CProjectAllFile project;
        if (project.CreateProject(p.root.string(), "Plant", &drives.front()) != ERR_OK)
            return false;
        for (const tagConverterInfo& d : drives)
            if (project.AddConverter(&d) != ERR_OK)
                return false;
        project.CloseProject();
    }
    if (!p.frame->OpenStartupProject(QString::fromStdString((p.root / "Plant" / "Plant.kpj").string())))
        return false;
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SetPlaceholderRecording(false);
    p.ok = GetMachineManager()->GetMachineCount() == kDrives && GetViewControl() != nullptr;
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

void BM_RebuildDriveList(benchmark::State& state)
{
    CViewControl* panel = GetViewControl();
    if (!TheProgram().ok || !panel) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state)
        panel->RebuildDriveList();
    state.counters["rows"] = GetMachineManager()->GetMachineCount();
}
BENCHMARK(BM_RebuildDriveList)->Unit(benchmark::kMillisecond);

// Every drive ticked, then none: two re-evaluations of the ticks with their layouts.
void BM_TickAllAndNone(benchmark::State& state)
{
    CViewControl* panel = GetViewControl();
    if (!TheProgram().ok || !panel) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state) {
        panel->OnTickAll();
        panel->OnTickNone();
    }
    panel->OnTickAll();
    state.counters["ticked"] = panel->TickedCount();
}
BENCHMARK(BM_TickAllAndNone)->Unit(benchmark::kMillisecond);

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
