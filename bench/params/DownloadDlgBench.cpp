// The download choice on the largest file it can show: 100 groups of 100 parameters, every one of
// which may be chosen. Measured: opening the dialog (both trees filled from the file, every
// parameter already chosen in the file), and Select all from a file where none is chosen.
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.99" of that size; the drive is offline and
// its function-code file is written by its own export.
#include "DownloadDlg.h"
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kGroups = 100;
constexpr int kParams = 100;

struct Program {
    fs::path root;
    std::unique_ptr<CKivoraApp> app;
    CMachine* drive = nullptr;
    CDataFile file;
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// Version 9.99: every group full, writable parameters of every kind in turn.
std::string BigVersion()
{
    std::string s =
        "CREATE TABLE FUNCODE_999(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, "
        "scale SAMLLINT, writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details "
        "NVARCHAR);\n";
    char line[512];
    for (int g = 0; g < kGroups; ++g) {
        std::snprintf(
            line, sizeof line,
            "INSERT INTO FUNCODE_999 VALUES('Function code group', 'P%02d', 'Group %d', NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL);\n",
            g, g);
        s += line;
        for (int i = 0; i < kParams; ++i) {
            const int reg = 20000 + g * kParams + i;
            const int kind = i % 4; // options, decimal, hexadecimal, two decimals
            std::snprintf(line, sizeof line,
                          "INSERT INTO FUNCODE_999 VALUES('%d', '%d', 'P%02d.%02d', 'Parameter %d of group %d', '%s', "
                          "'%d', '%d', '%d', '0', '%s', '%s', '%s');\n",
                          reg, reg, g, i, i, g, kind == 2 ? "0x0010" : "1", kind == 3 ? 100 : 1, i % 2,
                          kind == 0 ? 0 : (kind == 2 ? 2 : 1), kind == 2 ? "65535" : (kind == 3 ? "600" : "1000"),
                          kind == 3 ? "Hz" : "-", kind == 0 ? "0:Off\n1:On\n2:Auto" : "bench");
            s += line;
        }
    }
    s += "INSERT INTO FUNCODE_999 VALUES('Communication parameters: command registers', NULL, NULL, NULL, NULL, NULL, "
         "NULL, NULL, NULL, NULL, NULL, NULL);\n"
         "INSERT INTO FUNCODE_999 VALUES('709', '709', 'P00.00', 'Drive model code', '7400', '1', '2', '1', '0', "
         "'65535', '-', 'bench');\n";
    return s;
}

bool Start()
{
    Program& p = TheProgram();
    char pattern[] = "/tmp/kivora-download-bench-XXXXXX";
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
    for (const auto& e : fs::directory_iterator(shipped / "Database"))
        if (e.path().extension() == ".kxdb")
            fs::copy_file(e.path(), program / "Database" / e.path().filename());
    {
        sqlite3* db = nullptr;
        if (sqlite3_open((program / "Database" / "EN_VQ7400.kxdb").string().c_str(), &db) != SQLITE_OK)
            return false;
        const std::string sql = "BEGIN;\n" + BigVersion() + "COMMIT;\n";
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        if (rc != SQLITE_OK)
            return false;
    }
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
    tagConverterInfo d;
    d.strModel = "VQ7400";
    d.strVersion = "9.99";
    d.strName = "big";
    d.nCommType = COMM_TYPE_SERIAL;
    d.nComPort = 40;
    d.nStation = 1;
    d.nBaud = 19200;
    d.nDataBits = 8;
    d.nStopBits = 1;
    d.cParity = 'n';
    {
        CProjectAllFile project;
        if (project.CreateProject(p.root.string(), "Plant", &d) != ERR_OK)
            return false;
        if (project.AddConverter(&d) != ERR_OK)
            return false;
        project.CloseProject();
    }
    if (!p.app->GetMainFrame()->OpenStartupProject(QString::fromStdString((p.root / "Plant" / "Plant.kpj").string())))
        return false;
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    p.drive = GetMachineManager()->GetMachine(0);
    if (!p.drive || !p.drive->GetFunCodeData() || p.drive->GetFunCodeData()->GetGroup(99)->count != kParams)
        return false;
    // The factory group too, so that the file holds all 100 groups.
    SetHiddenParamMode(true);
    const std::string path = (p.root / "big.dat").string();
    if (!p.drive->ExportParameters(QString::fromStdString(path)))
        return false;
    if (p.file.Open(path, false) != ERR_OK || p.file.GetTipCount() != 1 + kGroups * kParams)
        return false;
    p.ok = true;
    return true;
}

void Stop()
{
    Program& p = TheProgram();
    SetHiddenParamMode(false);
    p.file.Close();
    if (p.app)
        p.app->ExitInstance();
    p.app.reset();
    std::error_code ec;
    if (!p.root.empty())
        fs::remove_all(p.root, ec);
}

void SetFlags(CValueInfoList& list, int flag)
{
    for (std::size_t r = 1; r < list.size(); ++r)
        list[r]->nValue[0] = (list[r]->nValue[0] & ~0xFF) | flag;
}

// Both trees filled: every record chosen in the file, so that each parameter has two rows.
void BM_OpenWithEveryParameterChosen(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CValueInfoList* list = p.file.GetAllTip();
    SetFlags(*list, 1);
    unsigned rows = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<CDownloadDlg>();
        dialog->SetMachine(p.drive);
        dialog->SetValueList(list);
        dialog->OnInitDialog();
        // The dialog's end is not part of opening it.
        state.PauseTiming();
        rows = dialog->SourceTree()->GetCount() + dialog->ChosenTree()->GetCount();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
}
BENCHMARK(BM_OpenWithEveryParameterChosen)->Unit(benchmark::kMillisecond);

// Select all on a file where nothing is chosen.
void BM_SelectAll(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    CValueInfoList* list = p.file.GetAllTip();
    SetFlags(*list, 0);
    unsigned rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = std::make_unique<CDownloadDlg>();
        dialog->SetMachine(p.drive);
        dialog->SetValueList(list);
        dialog->OnInitDialog();
        state.ResumeTiming();
        dialog->OnSelectAll();
        state.PauseTiming();
        rows = dialog->ChosenTree()->GetCount();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["chosenRows"] = rows;
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool started = Start();
    if (!started)
        std::fprintf(stderr, "the program did not start on its temporary folder\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Stop();
    return started ? 0 : 1;
}
