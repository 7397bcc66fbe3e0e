// What the start-up and main-window tests share: a program folder of their own in a temporary
// folder (the shipped language files, help pages and setting.ini, the built drive-type
// databases), its own runtime folder for the single-instance lock and its own settings folder for
// the window layout, message boxes answered from a script, and the application started on it.
#pragma once

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "MainFrame.h"
#include "ShellPlaceholders.h"
#include "TempDir.h"

#include <filebase/ProjectAllFile.h>
#include "support/QtDialogTestSupport.h"

#include <QApplication>
#include <QSettings>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace shelltest {

namespace fs = std::filesystem;

inline fs::path SourceDir() { return fs::path(qgetenv("KIVORA_TEST_SOURCE_DIR").toStdString()); }

inline QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A program folder with everything start-up reads, and settings and runtime folders beside it.
class ProgramFolder {
public:
    ProgramFolder()
    {
        fs::create_directories(Program() / "Database");
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        fs::copy(SourceDir() / "data" / "Language", Program() / "Language", fs::copy_options::recursive);
        fs::copy_file(SourceDir() / "data" / "setting.ini", Program() / "setting.ini");
        fs::copy(KIVORA_TEST_PROGRAM_DIR "/Help", Program() / "Help", fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(KIVORA_TEST_PROGRAM_DIR "/Database"))
            if (e.path().extension() == ".kxdb")
                fs::copy_file(e.path(), Program() / "Database" / e.path().filename());
        // The window layout goes to this test's own settings folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Q(root_ / "config"));
    }

    fs::path Program() const { return root_ / "program"; }
    fs::path Root() const { return root_.path(); }
    fs::path Settings() const { return Program() / "setting.ini"; }

    tagKivoraAppOptions Options() const
    {
        tagKivoraAppOptions o;
        o.programDir = Q(Program());
        o.runtimeDir = Q(root_ / "run");
        o.welcomeMs = 0;
        return o;
    }

    // Replaces (or adds) a line KEY=... of a language file; an empty value keeps "KEY=".
    void SetText(const char* language, const std::string& key, const std::string& text) const
    {
        SetLine(Program() / "Language" / (std::string(language) + ".lng"), key, text);
    }
    // Replaces (or adds, in [Setting]) a line KEY=... of setting.ini; remove: drops it.
    void SetSetting(const std::string& key, const std::string& value) const { SetLine(Settings(), key, value); }
    void RemoveSetting(const std::string& key) const { SetLine(Settings(), key, std::string(), true); }

    std::string Setting(const std::string& key) const
    {
        const std::string text = ReadFile(Settings());
        const std::string prefix = "\n" + key + "=";
        const auto at = ("\n" + text).find(prefix);
        if (at == std::string::npos)
            return "<missing>";
        const auto start = at + prefix.size() - 1;
        const auto end = text.find_first_of("\r\n", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

private:
    static void SetLine(const fs::path& file, const std::string& key, const std::string& value, bool remove = false)
    {
        std::string text = ReadFile(file);
        std::string out;
        // A key that is there is replaced where it is; a new one goes under [Setting] (or at the end).
        const bool present = ("\n" + text).find("\n" + key + "=") != std::string::npos;
        bool done = false;
        std::size_t pos = 0;
        while (pos < text.size()) {
            auto end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            std::string bare = line;
            if (!bare.empty() && bare.back() == '\r')
                bare.pop_back();
            if (bare.rfind(key + "=", 0) == 0) {
                if (!remove && !done)
                    out += key + "=" + value + "\n";
                done = true;
                continue;
            }
            out += line + "\n";
            if (!remove && !done && !present && bare == "[Setting]") {
                out += key + "=" + value + "\n";
                done = true;
            }
        }
        if (!remove && !done)
            out += key + "=" + value + "\n";
        WriteFile(file, out);
    }

    TempDir root_;
};

// The application on a program folder, with scripted message boxes.
class StartedApp {
public:
    explicit StartedApp(const ProgramFolder& folder) : app(WithViews(folder.Options())) {}
    ~StartedApp() { app.ExitInstance(); }

    bool Start() { return app.InitInstance(); }
    CMainFrame* Frame() const { return app.GetMainFrame(); }
    QString Text(const char* key) const { return app.GetLanHandle()->LoadIniString(QLatin1String(key)); }

    CScriptedMessageBox box;
    CMessageBoxScope scope{&box};
    CKivoraApp app;

private:
    // The views the test set (the placeholders by default).
    static tagKivoraAppOptions WithViews(tagKivoraAppOptions options)
    {
        options.views = TestViews();
        return options;
    }
};

// A project with one KV300 drive on a serial port that does not exist: it opens, and its drive
// stays offline. Returns the project file's path.
inline std::string MakeOfflineProject(const fs::path& folder, const char* name = "Plant")
{
    setenv("KIVORA_COM40", "/nonexistent/kivora-test-port", 1);
    tagConverterInfo drive;
    drive.strModel = "KV300";
    drive.strVersion = "1.00";
    drive.strName = "pump";
    drive.nCommType = COMM_TYPE_SERIAL;
    drive.nComPort = 40;
    drive.nStation = 1;
    drive.nBaud = 19200;
    drive.nDataBits = 8;
    drive.nStopBits = 1;
    drive.cParity = 'n';
    CProjectAllFile project;
    EXPECT_EQ(project.CreateProject(folder.string(), name, &drive), ERR_OK);
    EXPECT_EQ(project.AddConverter(&drive), ERR_OK);
    project.CloseProject();
    return (folder / name / (std::string(name) + ".kpj")).string();
}

inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace shelltest
