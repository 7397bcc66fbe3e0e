// What the benchmarks of the windows share: the program started on a program folder of its own in
// a temporary folder (languages, setting.ini with reconnection off, the shipped databases), on the
// offscreen platform, and a project of offline drives (a serial port that does not exist) opened
// through the main frame.
#pragma once

#include "KivoraApp.h"
#include "MainFrame.h"
#include "ShellPlaceholders.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace benchprogram {

namespace fs = std::filesystem;

struct Program {
    fs::path root;       // the temporary folder: program/, run/, config/ and the project
    fs::path programDir; // root/program
    std::unique_ptr<CKivoraApp> app;
    CMainFrame* frame = nullptr;
};

inline void TurnReconnectionOff(const fs::path& settings)
{
    std::ifstream in(settings);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const auto at = text.find("RETRY-CONNECT=");
    if (at != std::string::npos)
        text.replace(at, text.find_first_of("\r\n", at) - at, "RETRY-CONNECT=FALSE");
    std::ofstream(settings, std::ios::trunc) << text;
}

// Makes the temporary folder named after `name` and fills its program folder; a database that
// `copyDatabase` refuses is left for the caller to put there.
inline bool MakeFolder(Program& p, const char* name, const std::function<bool(const fs::path&)>& copyDatabase = {})
{
    std::string pattern = std::string("/tmp/kivora-") + name + "-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return false;
    p.root = pattern;
    p.programDir = p.root / "program";
    const fs::path shipped = KIVORA_BENCH_PROGRAM_DIR;
    fs::create_directories(p.programDir / "Database");
    fs::create_directories(p.root / "run");
    fs::permissions(p.root / "run", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(shipped / "Language", p.programDir / "Language", fs::copy_options::recursive);
    fs::copy_file(shipped / "setting.ini", p.programDir / "setting.ini");
    TurnReconnectionOff(p.programDir / "setting.ini");
    for (const auto& e : fs::directory_iterator(shipped / "Database"))
        if (e.path().extension() == ".kxdb" && (!copyDatabase || copyDatabase(e.path())))
            fs::copy_file(e.path(), p.programDir / "Database" / e.path().filename());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString((p.root / "config").string()));
    return true;
}

// The application started on the program folder, without its welcome picture, with the shell's
// placeholder views where a benchmark set no real one (PlaceholderMakers()).
inline bool StartApp(Program& p)
{
    tagKivoraAppOptions options;
    options.programDir = QString::fromStdString(p.programDir.string());
    options.runtimeDir = QString::fromStdString((p.root / "run").string());
    options.welcomeMs = 0;
    options.views = &PlaceholderViews();
    p.app = std::make_unique<CKivoraApp>(options);
    if (!p.app->InitInstance())
        return false;
    p.frame = p.app->GetMainFrame();
    return p.frame != nullptr;
}

// A drive on serial port COM<port> (KIVORA_COM40 and KIVORA_COM41 name a port that does not exist).
inline tagConverterInfo OfflineDrive(const char* model, const char* version, const std::string& name, int port,
                                     int station)
{
    tagConverterInfo d;
    d.strModel = model;
    d.strVersion = version;
    d.strName = name;
    d.nCommType = COMM_TYPE_SERIAL;
    d.nComPort = port;
    d.nStation = station;
    d.nBaud = 19200;
    d.nDataBits = 8;
    d.nStopBits = 1;
    d.cParity = 'n';
    return d;
}

// n offline KV300 drives "drive 1" ... on COM40 and COM41 (at most 247 stations share a line).
inline std::vector<tagConverterInfo> OfflineKv300Drives(int n)
{
    std::vector<tagConverterInfo> drives;
    for (int i = 0; i < n; ++i)
        drives.push_back(OfflineDrive("KV300", "1.00", "drive " + std::to_string(i + 1), 40 + i / 200, i % 200 + 1));
    return drives;
}

// The project "Plant" of the drives created in the temporary folder and opened through the frame.
inline bool OpenProject(Program& p, const std::vector<tagConverterInfo>& drives)
{
    setenv("KIVORA_COM40", "/nonexistent/kivora-bench-port", 1);
    setenv("KIVORA_COM41", "/nonexistent/kivora-bench-port", 1);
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
    return true;
}

inline void Stop(Program& p)
{
    if (p.app)
        p.app->ExitInstance();
    p.app.reset();
    p.frame = nullptr;
    std::error_code ec;
    if (!p.root.empty())
        fs::remove_all(p.root, ec);
}

// The main of such a benchmark: the application object on the offscreen platform, start, the
// benchmarks, stop. A start that fails is said; the benchmarks then skip themselves.
inline int Main(int argc, char** argv, const std::function<bool()>& start, const std::function<void()>& stop)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const bool started = start();
    if (!started)
        std::fprintf(stderr, "the program did not start on its temporary folder\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop();
    return started ? 0 : 1;
}

} // namespace benchprogram
