// The parameter editor on the largest drive it can show: 100 groups of 100 parameters. Measured:
// building the tree as the parameter window does when it is given a drive (LoadMachine, then
// RefreshDisplay), a burst of value changes (every group's 100 values, as 100 notifications), and
// the memory a row costs (heap in use before and after a build, divided by the rows).
//
// The program runs on a program folder of its own in a temporary folder, on the offscreen
// platform, whose VQ7400 database gains a version "9.99" of that size; the drive is offline.
#include "FormviewParaEdit.h"
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <malloc.h>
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
    std::unique_ptr<CFormviewParaEdit> editor;
    CMachine* drive = nullptr;
    bool ok = false;
};

Program& TheProgram()
{
    static Program program;
    return program;
}

// The table of version 9.99: every group full, values of every kind in turn.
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
            std::snprintf(
                line, sizeof line,
                "INSERT INTO FUNCODE_999 VALUES('%d', '%d', 'P%02d.%02d', 'Parameter %d of group %d', '%s', '%d', "
                "'%d', '%d', '0', '%s', '%s', '%s');\n",
                reg, reg, g, i, i, g, kind == 2 ? "0x0010" : "1", kind == 3 ? 100 : 1, i % 3,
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
    char pattern[] = "/tmp/kivora-params-bench-XXXXXX";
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
        if (e.path().extension() == ".kxdb" && e.path().filename() != "EN_VQ7400.kxdb")
            fs::copy_file(e.path(), program / "Database" / e.path().filename());
    // The shipped VQ7400 database with the big version added.
    {
        fs::copy_file(shipped / "Database" / "EN_VQ7400.kxdb", program / "Database" / "EN_VQ7400.kxdb");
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
    p.editor = std::make_unique<CFormviewParaEdit>();
    p.editor->resize(1200, 800);
    p.ok = p.drive && p.drive->GetFunCodeData() && p.drive->GetFunCodeData()->GetGroup(99)->count == kParams;
    return p.ok;
}

void Stop()
{
    Program& p = TheProgram();
    p.editor.reset();
    if (p.app)
        p.app->ExitInstance();
    p.app.reset();
    std::error_code ec;
    if (!p.root.empty())
        fs::remove_all(p.root, ec);
}

// Heap bytes in use (the allocator's count, so that memory freed and taken again is not counted
// twice, as resident pages would be).
long HeapBytes() { return static_cast<long>(mallinfo2().uordblks); }

// The factory group is shown, so that every one of the 100 groups has its rows.
void BM_BuildAsTheTabWindowDoes(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetHiddenParamMode(true);
    for (auto _ : state) {
        p.editor->LoadMachine(p.drive);
        p.editor->RefreshDisplay();
    }
    state.counters["rows"] = p.editor->GetTree()->GetCount();
    SetHiddenParamMode(false);
}
BENCHMARK(BM_BuildAsTheTabWindowDoes)->Unit(benchmark::kMillisecond);

// 100 notifications of 100 values each: every value of the drive rewritten once.
void BM_BurstOfValueChanges(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetHiddenParamMode(true);
    p.editor->LoadMachine(p.drive);
    p.editor->RefreshDisplay();
    for (auto _ : state)
        for (int g = 0; g < kGroups; ++g)
            p.editor->UpdateValues(g << 24 | 0 << 16 | kParams);
    state.SetItemsProcessed(state.iterations() * kGroups * kParams);
    SetHiddenParamMode(false);
}
BENCHMARK(BM_BurstOfValueChanges)->Unit(benchmark::kMillisecond);

// Heap memory of a full tree per row (an empty tree before).
void BM_MemoryPerRow(benchmark::State& state)
{
    Program& p = TheProgram();
    if (!p.ok) {
        state.SkipWithError("the program did not start");
        return;
    }
    SetHiddenParamMode(true);
    double perRow = 0;
    for (auto _ : state) {
        p.editor->LoadMachine(nullptr);
        const long before = HeapBytes();
        p.editor->LoadMachine(p.drive);
        p.editor->RefreshDisplay();
        const long after = HeapBytes();
        perRow = static_cast<double>(after - before) / p.editor->GetTree()->GetCount();
    }
    state.counters["bytesPerRow"] = perRow;
    state.counters["rows"] = p.editor->GetTree()->GetCount();
    SetHiddenParamMode(false);
}
BENCHMARK(BM_MemoryPerRow)->Iterations(1)->Unit(benchmark::kMillisecond);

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
