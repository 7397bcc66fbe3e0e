// What the tests of the current drive, the project tree and the drive notifications share: a
// project in the test's folder opened through the main frame, offline drives (a serial port that
// does not exist) or simulated drives (tools/drivesim) on the three links, and the calls the
// placeholder views recorded.
#pragma once

#include "MachineManager.h"
#include "ShellPlaceholders.h"
#include "ShellTestSupport.h"
#include "ShellViews.h"
#include "Simulator.h"

#include <CommuEthernetUDP.h>
#include <CommuSerial.h>
#include <arpa/inet.h>

#include <QTreeWidgetItem>

#include <string>
#include <vector>

namespace dispatchtest {

using namespace shelltest;

inline std::int32_t IpOf(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return static_cast<std::int32_t>(ntohl(a.s_addr));
}

// A drive on a serial port that does not exist: it opens and stays offline.
inline tagConverterInfo OfflineDrive(const char* model, const char* version, const char* name, int station)
{
    setenv("KIVORA_COM40", "/nonexistent/kivora-test-port", 1);
    tagConverterInfo d;
    d.strModel = model;
    d.strVersion = version;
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

// The three offline drives most tests use: a VQ7400 "fan", a KV300 "pump", a uMPX "compressor".
inline std::vector<tagConverterInfo> ThreeOfflineDrives()
{
    return {OfflineDrive("VQ7400", "2.00", "fan", 1), OfflineDrive("KV300", "1.00", "pump", 2),
            OfflineDrive("uMPX", "1.00", "compressor", 3)};
}

// Writes "<folder>/<name>/<name>.kpj" with the drives; returns its path.
inline QString MakeProject(const fs::path& folder, const std::vector<tagConverterInfo>& drives,
                           const char* name = "Plant")
{
    CProjectAllFile project;
    EXPECT_EQ(project.CreateProject(folder.string(), name, &drives.front()), ERR_OK);
    for (const tagConverterInfo& d : drives)
        EXPECT_EQ(project.AddConverter(&d), ERR_OK);
    project.CloseProject();
    return Q(folder / name / (std::string(name) + ".kpj"));
}

// Simulated drives, each answering on RTU (a pseudo-terminal), Modbus-TCP and UDP at its own
// loopback address, ports picked free.
class DriveSimulation {
public:
    struct Drive {
        std::string model;
        std::string version;
        std::string ip;
        int com = 0;
        int typeCode = -1;                                       // -1: the model's own code
        int cabinets = 1;                                        // VQ7400: switching-cabinet entries
        std::vector<std::pair<std::string, std::string>> values{}; // parameter values, "P00.08" = "12"
        std::uint16_t password = 0;                              // 0: parameters not locked
    };

    // The drives' models come from the shipped databases, or from another Database folder (one
    // that also holds test-only models).
    explicit DriveSimulation(const std::vector<Drive>& drives, const std::string& databaseFolder = std::string())
    {
        drivesim::SimOptions o;
        o.databaseFolder = databaseFolder.empty() ? std::string(KIVORA_TEST_PROGRAM_DIR) + "/Database" : databaseFolder;
        o.tcpPort = 0;
        o.udpPort = 0;
        o.osciPort = 0;
        int n = 0;
        for (const Drive& d : drives) {
            drivesim::DriveSetup s;
            s.name = d.model + "-" + std::to_string(++n);
            s.model = d.model;
            s.version = d.version;
            s.station = 1;
            s.ip = static_cast<uint32_t>(IpOf(d.ip.c_str()));
            s.com = d.com;
            s.typeCode = d.typeCode;
            s.cabinets = d.cabinets;
            s.values = d.values;
            s.password = d.password;
            o.drives.push_back(s);
        }
        std::string error;
        ok_ = sim_.Start(o, &clock_, &error);
        EXPECT_TRUE(ok_) << error;
        for (size_t i = 0; ok_ && i < drives.size(); ++i)
            if (drives[i].com > 0)
                setenv(("KIVORA_COM" + std::to_string(drives[i].com)).c_str(), sim_.RtuPath(i).c_str(), 1);
        // The drives listen on 127.0.0.x; the program's links bind the same ports on 127.0.0.1.
        CCommuEthernetUDP::SetDefaultBindAddress(static_cast<unsigned>(IpOf("127.0.0.1")));
        drives_ = drives;
        options_ = o;
        if (ok_ && sim_.Count() > 0) {
            tcpPort_ = sim_.TcpPort(0);
            udpPort_ = sim_.UdpPort(0);
        }
    }
    ~DriveSimulation()
    {
        sim_.Stop();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
        for (const Drive& d : drives_)
            if (d.com > 0 && restarted_)
                CCommuSerial::SetComDevicePath(d.com, "");
    }

    // The console's "quit": every link of the simulation closes, as when the simulator ends.
    bool Quit()
    {
        bool quit = false;
        sim_.Execute("quit", &quit);
        if (quit)
            sim_.Stop();
        return quit;
    }
    // Starts the same drives again on the ports of the first drive's links (a simulation of one
    // drive comes back where it was); a serial drive's new pseudo-terminal takes its COM port.
    bool Restart()
    {
        drivesim::SimOptions o = options_;
        o.tcpPort = tcpPort_;
        o.udpPort = udpPort_;
        sim_.Stop();
        std::string error;
        ok_ = sim_.Start(o, &clock_, &error);
        EXPECT_TRUE(ok_) << error;
        restarted_ = true;
        for (size_t i = 0; ok_ && i < drives_.size(); ++i)
            if (drives_[i].com > 0)
                CCommuSerial::SetComDevicePath(drives_[i].com, sim_.RtuPath(i));
        return ok_;
    }

    bool Ok() const { return ok_; }
    drivesim::Simulator& Sim() { return sim_; }

    // The record of simulated drive i on a link of that kind.
    tagConverterInfo Record(size_t i, int commType, const char* name) const
    {
        const Drive& d = drives_[i];
        tagConverterInfo r;
        r.strModel = d.model;
        r.strVersion = d.version;
        r.strName = name;
        r.nCommType = commType;
        r.nStation = 1;
        if (commType == COMM_TYPE_ETHERNET_UDP) {
            r.dwIP = IpOf(d.ip.c_str());
            r.nDataPort = sim_.UdpPort(i);
            r.nOsciPort = sim_.UdpPort(i) + 1;
        } else if (commType == COMM_TYPE_MODBUS_TCP) {
            r.dwIP = IpOf(d.ip.c_str());
            r.nDataPort = sim_.TcpPort(i);
        } else {
            r.nComPort = d.com;
            r.nBaud = 19200;
            r.nDataBits = 8;
            r.nStopBits = 1;
            r.cParity = 'n';
        }
        return r;
    }

private:
    drivesim::SteadyClock clock_;
    drivesim::Simulator sim_;
    std::vector<Drive> drives_;
    drivesim::SimOptions options_;
    uint16_t tcpPort_ = 0, udpPort_ = 0; // where the first drive listens
    bool ok_ = false;
    bool restarted_ = false;
};

// The placeholder calls from position `from` on, as "View.Op" texts, optionally only those of one
// drive.
inline std::vector<std::string> CallsSince(std::size_t from, const CMachine* machine = nullptr)
{
    std::vector<std::string> out;
    const auto& calls = PlaceholderCalls();
    for (std::size_t i = from; i < calls.size(); ++i)
        if (!machine || calls[i].machine == machine)
            out.push_back((calls[i].view + u'.' + calls[i].op).toStdString());
    return out;
}

inline int CountCalls(const char* view, const char* op, const CMachine* machine = nullptr, std::size_t from = 0)
{
    int n = 0;
    const auto& calls = PlaceholderCalls();
    for (std::size_t i = from; i < calls.size(); ++i)
        if (calls[i].view == QLatin1String(view) && calls[i].op == QLatin1String(op) &&
            (!machine || calls[i].machine == machine))
            ++n;
    return n;
}

// The placeholder behind a registered view.
template <class T, class I>
T* PlaceholderOf(I* view)
{
    return dynamic_cast<T*>(view);
}

// The main window with a project of its own opened through it.
class ProjectFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        frame = app.Frame();
        ASSERT_NE(frame, nullptr);
        SetPlaceholderRecording(true);
        PlaceholderCalls().clear();
    }
    void TearDown() override
    {
        SetHiddenParamMode(false);
        SetPlaceholderRecording(false);
    }

    // Opens a project of these drives the way the run command does.
    bool Open(const std::vector<tagConverterInfo>& drives = ThreeOfflineDrives())
    {
        const bool ok = frame->OpenStartupProject(MakeProject(folder.Root(), drives));
        Settle();
        return ok;
    }
    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    QString Text(const char* key) const { return app.Text(key); }
    void Dispatch(unsigned message, CMachine* machine, std::int64_t lParam)
    {
        frame->DispatchMachineMessage(message, machine, machine ? machine->GetSerial() : 0, lParam);
    }

    ProgramFolder folder;
    StartedApp app{folder};
    CMainFrame* frame = nullptr;
};

} // namespace dispatchtest
