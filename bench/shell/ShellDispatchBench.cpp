// What a drive notification costs the user interface thread in a project of 256 drives: the main
// frame finds the drive by its serial number among the project's drives and hands the status block
// to the status tree, the project tree and the oscilloscope list (and, for the current drive, the
// run parameters). Measured for the first and the last drive of the list (the lookup's best and
// worst case) and for the current drive. Beside it, the project tree's rebuild of every drive's
// group items, which the hidden-parameter mode asks for.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform; the drives are offline (a serial port that does not exist) and do not reconnect.
#include "KivoraApp.h"
#include "MachineEvent.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "ProjectView.h"
#include "ShellPlaceholders.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QSettings>
#include <QTreeWidgetItem>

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
    char pattern[] = "/tmp/kivora-shell-bench-XXXXXX";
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
    // The views are the placeholders, which keep no calls here: what they keep for tests is not the
    // frame's cost.
    SetPlaceholderRecording(false);
    p.ok = GetMachineManager()->GetMachineCount() == kDrives;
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

// One status notification as the frame receives it, handled at once.
void BM_StatusNotification(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMachineManager* list = GetMachineManager();
    CMachine* machine =
        state.range(0) < 0 ? p.frame->GetCurrentMachine() : list->GetMachine(static_cast<int>(state.range(0)));
    const std::int64_t block = machine->GetStatusAddress(0) | (4 << 16);
    for (auto _ : state) {
        CMachineEvent event(WM_MACHINE_STATUS_VALUE, machine, machine->GetSerial(), block);
        QCoreApplication::sendEvent(p.frame, &event);
    }
    state.counters["drives"] = list->GetMachineCount();
}
BENCHMARK(BM_StatusNotification)->Arg(0)->Arg(kDrives - 1)->Arg(-1)->ArgName("drive")->Unit(benchmark::kMicrosecond);

// A notification of a drive that is gone: the lookup of all 256 drives, then nothing.
void BM_StaleNotification(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CMachine* machine = GetMachineManager()->GetMachine(0);
    for (auto _ : state) {
        CMachineEvent event(WM_MACHINE_STATUS_VALUE, machine, ~std::uint64_t{0}, 0);
        QCoreApplication::sendEvent(p.frame, &event);
    }
}
BENCHMARK(BM_StaleNotification)->Unit(benchmark::kMicrosecond);

// Every drive's group items taken away and made again.
void BM_RefreshGroupItems(benchmark::State& state)
{
    Program& p = TheProgram();
    CProjectView* view = GetProjectView();
    if (!p.ok || !view) {
        state.SkipWithError("the program did not start");
        return;
    }
    for (auto _ : state)
        view->RefreshGroupItems();
    int groups = 0;
    for (const tagMachineTreeitem& record : view->Records())
        for (int slot = CProjectView::kGroupSlot; slot < tagMachineTreeitem::kSlots; ++slot)
            groups += record.hItem[slot] != nullptr;
    state.counters["drives"] = static_cast<double>(view->Records().size());
    state.counters["groupItems"] = groups;
}
BENCHMARK(BM_RefreshGroupItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool started = Start();
    if (!started)
        fprintf(stderr, "the program did not start on its temporary folder\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Stop();
    return started ? 0 : 1;
}
