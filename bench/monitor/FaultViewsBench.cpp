// What the current-fault, status and power-cell views cost the user interface thread in a project
// of 256 drives (a VQ7400 and a uMPX in every eight, the others KV300): the status messages of
// every drive relayed through the main frame, several per drive (what a second of polling brings),
// a fault change that lists 64 rows in the status tree and 128 detail rows in the current-fault
// view, and one refresh of a full power-cell table.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, with the real views; the project's drives are offline (a serial port that does not
// exist) and do not reconnect. The fault and cell words are written into the drives as their
// answers would store them.
#include "FormviewAlarm.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "MonitorViews.h"
#include "ShellPlaceholders.h"
#include "TreeListCtrl.h"
#include "ViewControl.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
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
    char pattern[] = "/tmp/kivora-fault-views-bench-XXXXXX";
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
        // Every eighth drive a VQ7400, the one after it a uMPX, the others KV300.
        d.strModel = i % 8 == 0 ? "VQ7400" : i % 8 == 1 ? "uMPX" : "KV300";
        d.strVersion = i % 8 == 0 ? "2.00" : "1.00";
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
    p.ok = GetMachineManager()->GetMachineCount() == kDrives && GetFormviewStatus() && GetFormviewAlarm() &&
           GetFormviewUnit() && GetViewControl();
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

bool Ready(benchmark::State& state)
{
    if (TheProgram().ok)
        return true;
    state.SkipWithError("the program did not start");
    return false;
}

// `perDrive` status messages of every drive, as the main frame relays them.
void BM_StatusMessagesOf256Drives(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const int perDrive = static_cast<int>(state.range(0));
    CMainFrame* frame = TheProgram().frame;
    CMachineManager* list = GetMachineManager();
    for (auto _ : state)
        for (int k = 0; k < perDrive; ++k)
            for (int i = 0; i < list->GetMachineCount(); ++i) {
                CMachine* m = list->GetMachine(i);
                frame->DispatchMachineMessage(WM_MACHINE_STATUS_VALUE, m, m->GetSerial(), 0x000C0000 | 4000);
            }
    state.counters["messages"] = benchmark::Counter(static_cast<double>(perDrive) * list->GetMachineCount(),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StatusMessagesOf256Drives)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// A uMPX in its fault state whose four fault words change between all 64 bits and 63 of them:
// each change lists the drive's rows anew in the status tree and the current-fault view.
void BM_FaultChangeListing64Rows(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CMachine* m = GetMachineManager()->GetMachine(1);
    CFormviewStatus* status = GetFormviewStatus();
    CFormviewAlarm* alarm = GetFormviewAlarm();
    TheProgram().frame->SetCurrentMachine(m);
    bool all = false;
    for (auto _ : state) {
        all = !all;
        {
            std::lock_guard<std::recursive_mutex> guard(m->Lock());
            m->status[0] = 3;
            for (auto& w : m->umpxFaultWords)
                w = 0xFFFF;
            if (!all)
                m->umpxFaultWords[0] = 0xFFFE;
        }
        status->UpdateFault(m);
        alarm->RefreshFault();
    }
    state.counters["status rows"] = static_cast<double>(status->Rows(1).size());
    state.counters["fault view rows"] = alarm->List()->GetRowCount();
}
BENCHMARK(BM_FaultChangeListing64Rows)->Unit(benchmark::kMicrosecond);

// One refresh of a VQ7400 table of 36 cells and of a uMPX table of 36 modules, the control panel
// showing the same drive.
void BM_PowerCellRefresh(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const bool mpx = state.range(0) != 0;
    // A drive of its own: one that never connected keeps its rows.
    CMachine drive(mpx ? QStringLiteral("uMPX") : QStringLiteral("VQ7400"),
                   mpx ? QStringLiteral("1.00") : QStringLiteral("2.00"));
    {
        std::lock_guard<std::recursive_mutex> guard(drive.Lock());
        drive.unitTail = 0x0FFF;
        for (int k = 0; k < 36; ++k) {
            drive.unitTables[0][k] = 0x0205;
            drive.unitTables[1][k] = 7800;
            drive.unitTables[3][k] = static_cast<u16>(k & 3);
            drive.umpxUnitBlocks[0][k] = 0xAB;
            drive.umpxUnitBlocks[3][k] = 0x0205;
            drive.umpxUnitBlocks[4][k] = 1;
        }
    }
    CViewControl* panel = GetViewControl();
    CFormviewUnit* unit = GetFormviewUnit();
    CMachine* before = panel->GetMachine();
    panel->SetMachine(&drive);
    unit->SetMachine(&drive);
    for (auto _ : state)
        unit->RefreshUnits();
    state.counters["rows"] = unit->List()->GetRowCount();
    unit->SetMachine(nullptr);
    panel->SetMachine(before);
}
BENCHMARK(BM_PowerCellRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
