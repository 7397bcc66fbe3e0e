// What the parameter-view tests share: a program folder of their own whose VQ7400 database holds a
// test version "2.90" with what the shipped versions lack (option, decimal, hexadecimal,
// read-only and hidden parameters side by side, the version parameters P07.02 to P07.04, the
// cell-number parameters of P09, a group of 100 parameters and an empty group); the drivesim
// program as a child process serving a KV300 and a VQ7400 of that database over Modbus-TCP; a
// project of those two drives made through the project store; the application with the
// parameter views installed, and the project opened through its main frame.
#pragma once

#include "DispatchTestSupport.h"
#include "FormviewParaEdit.h"
#include "ParamTestViews.h"
#include "ParamViewKit.h"
#include "ParamViews.h"

#include <sqlite3.h>

#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace paramstest {

using namespace dispatchtest;

constexpr int kWaitMs = 30000;

// Register of Pgg.ii in the test version, as in the shipped VQ7400 versions.
inline int RegisterOf(int group, int index) { return 24576 + group * 256 + index; }

inline std::string Row(int group, int index, const std::string& name, const std::string& def, int scale, int writeLevel,
                       int showLevel, const std::string& min, const std::string& max, const std::string& unit = "-",
                       const std::string& details = "test")
{
    const std::string reg = std::to_string(RegisterOf(group, index));
    char code[16];
    std::snprintf(code, sizeof code, "P%02d.%02d", group, index);
    return "INSERT INTO FUNCODE_290 VALUES('" + reg + "', '" + reg + "', '" + code + "', '" + name + "', '" + def +
           "', '" + std::to_string(scale) + "', '" + std::to_string(writeLevel) + "', '" + std::to_string(showLevel) +
           "', '" + min + "', '" + max + "', '" + unit + "', '" + details + "');\n";
}

inline std::string GroupRow(int group, const std::string& name)
{
    char code[8];
    std::snprintf(code, sizeof code, "P%02d", group);
    return "INSERT INTO FUNCODE_290 VALUES('Function code group', '" + std::string(code) + "', '" + name +
           "', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);\n";
}

// The rows of the test version; extraGroups (group and parameter rows of groups 12 to 98) go in
// before the factory group.
inline std::string TestVersionTable(const std::string& extraGroups = "")
{
    std::string s =
        "CREATE  TABLE  FUNCODE_290(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, "
        "scale SAMLLINT, writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details "
        "NVARCHAR);\n";
    s += GroupRow(0, "Test settings");
    s += Row(0, 0, "Option value", "1", 1, 0, 0, "0", "2", "-", "0:First\n1:Second\n2:Third");
    s += Row(0, 1, "Decimal value", "5.00", 100, 0, 1, "0.00", "50.00", "Hz");
    s += Row(0, 2, "Hexadecimal value", "0x03FF", 1, 0, 2, "0", "65535");
    s += Row(0, 3, "Hexadecimal by model", "By model", 1, 1, 2, "0", "P00.02");
    s += Row(0, 4, "Read-only value", "0", 1, 2, 1, "0", "100");
    s += Row(0, 5, "Hidden protected value", "0", 1, 2, 3, "0", "65535");
    s += Row(0, 6, "Hidden writable value", "0", 1, 0, 3, "0", "65535");
    s += Row(0, 7, "Tenths value", "0.0", 10, 0, 1, "0.0", "10.0");
    s += Row(0, 8, "Option read-only", "0", 1, 2, 0, "0", "1", "-", "0:Off\n1:On");
    s += Row(0, 9, "Byte mask", "0x0011", 1, 0, 2, "0", "255");
    s += Row(0, 10, "Zero mask", "0x0000", 1, 0, 2, "0", "0");
    s += GroupRow(5, "Communication");
    s += Row(5, 0, "Station address", "1", 1, 0, 1, "1", "247");
    s += Row(5, 1, "PID gain", "1.00", 100, 0, 1, "0.00", "10.00");
    s += Row(5, 2, "Baud rate", "3", 1, 0, 1, "0", "5");
    s += Row(5, 3, "PID integral time", "1.0", 10, 0, 1, "0.0", "100.0", "s");
    s += Row(5, 4, "Parity", "0", 1, 0, 1, "0", "2");
    s += GroupRow(7, "Versions");
    s += Row(7, 0, "Product number", "0", 1, 2, 1, "0", "65535");
    s += Row(7, 1, "Hardware number", "0", 1, 2, 1, "0", "65535");
    for (int i = 2; i <= 4; ++i)
        s += Row(7, i, "Software version " + std::to_string(i - 1), "0.00", 100, 2, 1, "0.00", "655.35");
    s += GroupRow(9, "Power cells");
    for (int i = 0; i <= 50; ++i) {
        if (i == 12 || i == 31 || i == 50)
            s += Row(9, i, "Cell of fault " + std::to_string(i), "0", 1, 2, 1, "0", "36");
        else
            s += Row(9, i, "Cell setting " + std::to_string(i), "0", 1, 0, 1, "0", "100");
    }
    s += GroupRow(10, "Long group");
    for (int i = 0; i < 100; ++i)
        s += Row(10, i, "Setting " + std::to_string(i), std::to_string(i), 1, 0, 1, "0", "1000");
    s += GroupRow(11, "Empty group");
    s += extraGroups;
    s += GroupRow(99, "Factory parameters");
    s += Row(99, 0, "Factory password", "0", 1, 0, 3, "0", "65535");
    s += Row(99, 1, "Rated voltage", "6000", 1, 1, 1, "3000", "11000", "V");
    // The registers the drive model reads by address.
    s += "INSERT INTO FUNCODE_290 VALUES('Communication parameters: command registers', NULL, NULL, NULL, NULL, NULL, "
         "NULL, NULL, NULL, NULL, NULL, NULL);\n";
    s += "INSERT INTO FUNCODE_290 VALUES('8192', '8192', 'P00.00', 'Control command', '0', '1', '0', '0', '0', '7', "
         "'-', '0:No command\n1:Run\n5:Stop\n6:Emergency stop\n7:Fault reset');\n";
    s += "INSERT INTO FUNCODE_290 VALUES('709', '709', 'P00.02', 'Drive model code', '7400', '1', '2', '1', '0', "
         "'65535', '-', 'test');\n";
    int k = 3;
    for (int reg : {4320, 4321, 4322, 4323, 4324, 4325, 4330, 4331, 4332, 4333})
        s += "INSERT INTO FUNCODE_290 VALUES('" + std::to_string(reg) + "', '" + std::to_string(reg) + "', 'P00." +
             std::to_string(k++) + "', 'Word', '0x0000', '1', '2', '2', '0', '65535', '-', 'test');\n";
    return s;
}

// Replaces the program folder's English VQ7400 database by the shipped one with the test version.
inline void WriteTestDatabase(const fs::path& program, const std::string& extraGroups = "")
{
    std::string sql = ReadFile(SourceDir() / "data" / "Database" / "EN_VQ7400.sql");
    const auto commit = sql.rfind("COMMIT;");
    ASSERT_NE(commit, std::string::npos);
    sql.insert(commit, TestVersionTable(extraGroups) + "\n");
    const fs::path file = program / "Database" / "EN_VQ7400.kxdb";
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// drivesim as a child process: started with its drives on Modbus-TCP only, ports picked free,
// running the console commands given once it runs, ready once its ready file exists; stopped
// with SIGTERM.
class SimProcess {
public:
    bool Start(const fs::path& database, const fs::path& readyFile, const std::vector<std::string>& drives,
               const std::vector<std::string>& commands = {})
    {
        std::vector<std::string> args = {
            DRIVESIM_EXE, "--database", database.string(), "--links",      "tcp",
            "--tcp-port", "0",          "--no-stdin",      "--ready-file", readyFile.string()};
        for (const std::string& d : drives) {
            args.push_back("--drive");
            args.push_back(d);
        }
        for (const std::string& c : commands) {
            args.push_back("--command");
            args.push_back(c);
        }
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawn(&pid_, args[0].c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        // The file is written whole and renamed once every drive listens.
        if (!QTest::qWaitFor([&] { return fs::exists(readyFile); }, kWaitMs))
            return false;
        const std::string text = ReadFile(readyFile);
        const std::regex line("drive ([0-9]+) .*TCP ([0-9.]+):([0-9]+)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
            endpoints_.push_back({(*it)[2].str(), std::stoi((*it)[3].str())});
        return endpoints_.size() == drives.size();
    }
    ~SimProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    struct Endpoint {
        std::string ip;
        int port = 0;
    };
    const Endpoint& At(size_t i) const { return endpoints_.at(i); }

private:
    pid_t pid_ = -1;
    std::vector<Endpoint> endpoints_;
};

inline tagConverterInfo TcpDrive(const char* model, const char* version, const char* name,
                                 const SimProcess::Endpoint& at)
{
    tagConverterInfo r;
    r.strModel = model;
    r.strVersion = version;
    r.strName = name;
    r.nCommType = COMM_TYPE_MODBUS_TCP;
    r.dwIP = IpOf(at.ip.c_str());
    r.nDataPort = at.port;
    r.nStation = 1;
    return r;
}

// Records the calls the editor makes into the marked list and the group pages. Made, it stands in
// for the marked list; StandIn makes it the page of every group as well (after the parameter
// window's own pages registered), showing the given drive.
class RecordingViews : public IMarkedParaView, public IGroupPageView {
public:
    RecordingViews()
    {
        SetFormViewSelectPara(this);
        SetFormViewMould(this);
    }
    ~RecordingViews() override
    {
        SetFormViewSelectPara(nullptr);
        SetFormViewMould(nullptr);
        for (int g = 0; g < 100; ++g)
            if (GetGroupPage(g) == this)
                SetGroupPage(g, nullptr);
    }
    void StandIn(CMachine* shown)
    {
        machine = shown;
        SetFormViewMould(this);
        for (int g = 0; g < 100; ++g)
            SetGroupPage(g, this);
    }
    void AddMarked(int g, int i) override { Add("AddMarked", g, i); }
    void RemoveMarked(int g, int i) override { Add("RemoveMarked", g, i); }
    void CheckParameter(int g, int i) override { Add("CheckParameter", g, i); }
    void UncheckParameter(int g, int i) override { Add("UncheckParameter", g, i); }
    void MarkWritten(int g, int i) override { Add("MarkWritten", g, i); }
    void ClearWritten(int g, int i) override { Add("ClearWritten", g, i); }
    CMachine* GetMachine() const override { return machine; }
    std::vector<std::string> calls;
    CMachine* machine = nullptr;

private:
    void Add(const char* op, int g, int i)
    {
        calls.push_back(std::string(op) + " " + paramkit::CodeText(g, i).toStdString());
    }
};

class RecordingHelp : public paramkit::IHelpViewer {
public:
    RecordingHelp() : before_(paramkit::SetHelpViewer(this)) {}
    ~RecordingHelp() override { paramkit::SetHelpViewer(before_); }
    void Show(QWidget*, const QString& file, int command, int topic) override
    {
        shown.push_back({file, command, topic});
    }
    struct Call {
        QString file;
        int command;
        int topic;
    };
    std::vector<Call> shown;

private:
    paramkit::IHelpViewer* before_;
};

// The simulated KV300 "pump" (drive 0) and VQ7400 "fan" (drive 1, test version) in a project opened
// through the main frame, both connected; the editor shows neither until a test opens one.
class EditorProject : public ::testing::Test {
protected:
    // Parameter values the simulated VQ7400 starts with (display units).
    static constexpr const char* kFan =
        "VQ7400:2.90,name=fan,ip=127.0.0.3,P09.31=14,P09.12=0,P09.50=37,P07.03=100.12,P07.02=99.12,P10.99=123";

    void SetUp() override
    {
        WriteTestDatabase(folder.Program(), extraGroups);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(
            sim.Start(folder.Program() / "Database", folder.Root() / "sim.ready", {pumpDrive, fanDrive}, simCommands));
        folder.SetSetting("RETRY-CONNECT", "FALSE");
        SetTestViews(&factory);
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        projectPath = MakeProject(folder.Root(), {TcpDrive("KV300", "1.00", "pump", sim.At(0)),
                                                  TcpDrive("VQ7400", fanVersion, "fan", sim.At(1))});
        ASSERT_TRUE(frame->OpenStartupProject(projectPath));
        ASSERT_TRUE(BothConnected());
    }
    bool BothConnected()
    {
        return QTest::qWaitFor(
            [&] {
                return Drive(0) && Drive(1) && Drive(0)->GetConnState() == MACHINE_STATE_CONNECTED &&
                       Drive(1)->GetConnState() == MACHINE_STATE_CONNECTED;
            },
            kWaitMs);
    }
    void TearDown() override
    {
        app.reset(); // the drives stop before their simulation
        SetTestViews(nullptr);
        SetHiddenParamMode(false);
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    // Opens drive i's parameter list: the drive becomes current and the editor shows it.
    CFormviewParaEdit* Show(int drive)
    {
        frame->OpenTreeItem(drive, 2, QString());
        Settle();
        return GetFormviewParaEdit();
    }
    // Waits until the drive's stored value of Pgg.ii is the given one (its reads have arrived).
    bool WaitForValue(CMachine* m, int g, int i, unsigned value)
    {
        return QTest::qWaitFor([&] { return m->GetValue(g, i) == value; }, kWaitMs);
    }
    QString Text(const char* key) const { return app->Text(key); }

    // What the simulation serves as drive 0 and 1; a fixture may choose others before SetUp.
    std::string pumpDrive = "KV300:1.00,name=pump,ip=127.0.0.2";
    std::string fanDrive = kFan;
    const char* fanVersion = "2.90";
    // Groups a fixture adds to the test version before SetUp.
    std::string extraGroups;
    // Console commands the simulation runs at its start; a fixture may choose them before SetUp.
    std::vector<std::string> simCommands;

    ProgramFolder folder;
    QString projectPath;
    SimProcess sim;
    CParamViewFactory factory;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
};

// The texts of a row's cells, columns 0 to 7, joined by "|".
inline std::string RowTexts(CTreeListCtrl* tree, HTREEITEM item)
{
    std::string out;
    for (int c = 0; c < CFormviewParaEdit::kColumns; ++c) {
        if (c)
            out += '|';
        out += tree->GetItemText(item, c).toStdString();
    }
    return out;
}

} // namespace paramstest
