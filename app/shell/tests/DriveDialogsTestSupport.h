// What the drive-dialog tests share: a program folder of their own with the shipped language files
// and drive-type databases and two models more, made from the KV300's tables: "VQ170" (the model
// offered on Modbus-TCP) and the rectifier "VQ610RECTIFIER"; the English texts; the model list and
// the parameter models of every model loaded once per test program; projects in temporary folders.
#pragma once

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "MachineTestSupport.h"
#include "ModelTexts.h"
#include "ReadExcelConfigure.h"
#include "TempDir.h"

#include <CommuEthernetUDP.h>

#include <filebase/ProjectAllFile.h>

#include <QString>
#include <QWidget>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace drivetest {

namespace fs = std::filesystem;

inline fs::path SourceDir() { return fs::path(qgetenv("KIVORA_TEST_SOURCE_DIR").toStdString()); }

class LanTexts : public IModelTexts {
public:
    explicit LanTexts(const CKXLanHandle* lan) : lan_(lan) {}
    QString LoadIniString(const QString& key) const override { return lan_->LoadIniString(key); }

private:
    const CKXLanHandle* lan_;
};

// Once per test program: the program folder, the English texts and every model loaded.
class World {
public:
    static World& Get()
    {
        static World world;
        return world;
    }
    ~World()
    {
        GetReadExcelConfigure()->SetTexts(nullptr);
        GetReadExcelConfigure()->SetUi(nullptr);
        SetModelTexts(nullptr);
    }
    const CKXLanHandle* Lan() const { return &lan_; }
    QString Text(const char* key) const { return lan_.LoadIniString(QString::fromLatin1(key)); }
    fs::path Program() const { return dir_.path() / "program"; }

private:
    World() : texts_(&lan_)
    {
        const fs::path program = Program();
        fs::create_directories(program / "Database");
        fs::copy(SourceDir() / "data" / "Language", program / "Language", fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(KIVORA_TEST_PROGRAM_DIR "/Database"))
            if (e.path().extension() == ".kxdb")
                fs::copy_file(e.path(), program / "Database" / e.path().filename());
        for (const char* model : {"VQ170", "VQ610RECTIFIER"}) {
            fs::copy_file(program / "Database" / "EN_KV300.kxdb",
                          program / "Database" / ("EN_" + std::string(model) + ".kxdb"));
            AddModelRow(program / "Database" / "MACHINE_LIST.kxdb", model);
        }
        EXPECT_TRUE(lan_.InitLanguage(QString::fromStdString((program / "Language" / "language.ini").string())));
        lan_.LoadLanguage(QString(), QString(), QStringLiteral("EN"));
        EXPECT_NE(lan_.CurrentLanguage(), nullptr);
        SetMessageBoxCaption(QStringLiteral("Kivora"));

        SetModelTexts(&texts_);
        FillErrorTextTables();
        CReadExcelConfigure* reader = GetReadExcelConfigure();
        reader->SetTexts(&texts_);
        reader->SetUi(&ui_);
        const QString dir = QString::fromStdString(program.string());
        EXPECT_EQ(reader->LoadMachineList(dir, QStringLiteral("EN")), 0);
        reader->ScanDatabases(dir, QStringLiteral("EN"));
        for (const char* model : {"KV300", "VQ7400", "uMPX", "VQ170", "VQ610RECTIFIER"})
            EXPECT_EQ(reader->LoadMachineFiles(QString::fromLatin1(model)), 0) << model;
    }

    // A row of the model list for another model, copied from the KV300's.
    static void AddModelRow(const fs::path& file, const char* model)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        const std::string sql =
            "INSERT INTO MACHINE_LIST SELECT '" + std::string(model) +
            "', ethAddr, comAddr, controlAddr, faultType, statusType, factoryGroup, pswAddr, pswFaultCode, "
            "faultPosition, faultStartAddr, faultCount, controlID, machineCode, pswInput, unsupportLan "
            "FROM MACHINE_LIST WHERE machineName = 'KV300'";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    TempDir dir_;
    CKXLanHandle lan_;
    LanTexts texts_;
    machinetest::SilentLoadUi ui_;
};

// A serial drive record.
inline tagConverterInfo SerialRecord(const std::string& name, int port, int station, int baud = 19200,
                                     const std::string& model = "KV300", const std::string& version = "100")
{
    tagConverterInfo r;
    r.strModel = model;
    r.strVersion = version;
    r.strName = name;
    r.nCommType = COMM_TYPE_SERIAL;
    r.nComPort = port;
    r.nStation = station;
    r.nBaud = baud;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

inline tagConverterInfo UdpRecord(const std::string& name, u32 ip, int dataPort, int osciPort,
                                  const std::string& model = "KV300", const std::string& version = "100")
{
    tagConverterInfo r;
    r.strModel = model;
    r.strVersion = version;
    r.strName = name;
    r.nCommType = COMM_TYPE_ETHERNET_UDP;
    r.dwIP = static_cast<int32_t>(ip);
    r.nDataPort = dataPort;
    r.nOsciPort = osciPort;
    return r;
}

// The program's project with the given drives, in a temporary folder; closed at the end.
class Project {
public:
    explicit Project(const std::vector<tagConverterInfo>& drives)
    {
        CMachineManager* list = GetMachineManager();
        if (drives.empty())
            return;
        EXPECT_TRUE(
            list->NewProject(QString::fromStdString(dir_.path().string()), QStringLiteral("Plant"), &drives[0]));
        for (std::size_t i = 1; i < drives.size(); ++i)
            EXPECT_TRUE(list->AddMachine(&drives[i])) << drives[i].strName;
    }
    ~Project() { GetMachineManager()->CloseProject(); }
    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    tagConverterInfo Record(int i) const
    {
        CMachine* m = Drive(i);
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        return m->GetConverterFile()->GetInfo();
    }

private:
    TempDir dir_;
};

// The window shows (modal) but is never painted: Qt's raster engine paints on threads of its own,
// and painting is not what these tests are about.
inline void OffScreen(QWidget& w)
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.setUpdatesEnabled(false);
}

// Simulated KV300 drives at the given loopback addresses, all at one UDP port; the first also on a
// pseudo-terminal given as COM com.
class SimulatedDrives {
public:
    explicit SimulatedDrives(const std::vector<std::string>& ips, int com = 0)
    {
        for (std::size_t i = 0; i < ips.size(); ++i) {
            const u16 port = sims_.empty() ? 0 : sims_.front()->UdpPort(0);
            sims_.push_back(std::make_unique<machinetest::Simulation>(
                std::vector<machinetest::Simulation::Drive>{{"KV300", "1.00", ips[i], i == 0 ? com : 0}},
                std::vector<std::pair<std::string, std::string>>{}, port));
            EXPECT_TRUE(sims_.back()->Ok());
        }
    }
    ~SimulatedDrives()
    {
        while (!sims_.empty())
            sims_.pop_back();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
    }
    u16 UdpPort() const { return sims_.front()->UdpPort(0); }
    u16 TcpPort() const { return sims_.front()->TcpPort(0); }
    std::size_t Count() const { return sims_.size(); }
    std::vector<drivesim::SimDrive::Request> Requests(std::size_t i) { return sims_[i]->DriveAt(0).TakeRequests(); }

private:
    std::vector<std::unique_ptr<machinetest::Simulation>> sims_;
};

// The window (or its frame) fits a 1366 x 768 screen.
inline bool FitsSmallScreen(const QWidget& w)
{
    const QSize size = w.frameGeometry().size().expandedTo(w.size());
    return size.width() <= 1366 && size.height() <= 768;
}

} // namespace drivetest
