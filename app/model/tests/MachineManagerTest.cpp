// The project's drive list: projects of simulated drives on the three links opened and closed,
// the list, the project file and the channel registry kept in step while drives are added,
// deleted, reconnected and re-linked (also when the store refuses), and the clash tests of new
// link settings.
#include "MachineManager.h"
#include "MachineTestSupport.h"

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <set>

using namespace machinetest;

namespace {

// Data bits, stop bits and parity are fixed at 8, 1 and 'n', so two serial records differ in line
// settings only by port and baud rate unless the caller edits the returned copy.
tagConverterInfo SerialRecord(const std::string& name, int com, int station, int baud = 19200,
                              const std::string& model = "KV300", const std::string& version = "1.00")
{
    tagConverterInfo r = Record(model, version, COMM_TYPE_SERIAL, name);
    r.nComPort = com;
    r.nStation = station;
    r.nBaud = baud;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

// Both ports are part of a UDP link: the clash tests below compare the data port and the nOsciPort
// stream port against those of other drives at the same address.
tagConverterInfo UdpRecord(const std::string& name, const char* ip, int dataPort, int osciPort,
                           const std::string& model = "KV300", const std::string& version = "1.00")
{
    tagConverterInfo r = Record(model, version, COMM_TYPE_ETHERNET_UDP, name);
    r.dwIP = static_cast<int32_t>(Ip(ip));
    r.nDataPort = dataPort;
    r.nOsciPort = osciPort;
    return r;
}

// The Modbus unit travels in nStation, the field that holds the station of a serial record, and
// the TCP port in nDataPort.
tagConverterInfo TcpRecord(const std::string& name, const char* ip, int port, int unit,
                           const std::string& model = "KV300", const std::string& version = "1.00")
{
    tagConverterInfo r = Record(model, version, COMM_TYPE_MODBUS_TCP, name);
    r.dwIP = static_cast<int32_t>(Ip(ip));
    r.nDataPort = port;
    r.nStation = unit;
    return r;
}

// Linux lists one directory entry per thread of the process under /proc/self/task, so counting
// entries counts threads. The result is 0 if the directory cannot be opened.
int ThreadCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        // The entries "." and ".." are no threads and are skipped by their leading dot.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}

// Sums the open channels of the three link kinds, so 0 means that no drive holds a link of any of
// them.
int ManagerCount()
{
    return g_CommuAction.GetManagerCount(COMMU_SERIAL) + g_CommuAction.GetManagerCount(COMMU_MODBUS_TCP) +
           g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP);
}

// Reads under the drive's own lock and returns a copy, so the name stays usable after the lock is
// gone. A drive without a converter file gives an empty name.
std::string NameOf(const CMachine* m)
{
    std::lock_guard<std::recursive_mutex> g(m->Lock());
    return m->GetConverterFile() ? m->GetConverterFile()->GetInfo().strName : std::string();
}

// Unlike NameOf this has no fallback: the drive must have its converter file when it is called.
tagConverterInfo RecordOfDrive(const CMachine* m)
{
    std::lock_guard<std::recursive_mutex> g(m->Lock());
    return m->GetConverterFile()->GetInfo();
}

// What the views would have been told.
class RecordingObserver : public IMachineListObserver {
public:
    // Count and membership are sampled inside the callback, because the list has moved on by the
    // time a test looks at the events. That is how a test tells a call made before a removal from
    // one made after it.
    struct Event {
        char kind; // 'a' added, 'r' removing, 'd' removed
        CMachine* machine;
        int countAtCall;
        bool containedAtCall;
    };
    void OnMachineAdded(CMachineManager* list, CMachine* m) override
    {
        events.push_back({'a', m, list->GetMachineCount(), list->Contains(m)});
    }
    void OnMachineRemoving(CMachineManager* list, CMachine* m) override
    {
        events.push_back({'r', m, list->GetMachineCount(), list->Contains(m)});
    }
    void OnMachineRemoved(CMachineManager* list, CMachine* m) override
    {
        // The drive has left the list here, so the pointer is only stored and looked up, not
        // dereferenced.
        events.push_back({'d', m, list->GetMachineCount(), list->Contains(m)});
    }
    std::vector<Event> events;
};

// COM ports no device answers: opening them fails at once.
void UnreachableComPorts(std::initializer_list<int> ports)
{
    // Port 41, for example, becomes KIVORA_COM41=/nonexistent/kivora-tty41. The variable belongs
    // to the whole process and is not reset after the test, so a port named here must not be one
    // that a simulation uses.
    for (int p : ports)
        setenv(("KIVORA_COM" + std::to_string(p)).c_str(), ("/nonexistent/kivora-tty" + std::to_string(p)).c_str(), 1);
}

} // namespace

class MachineManagerTest : public ::testing::Test {
protected:
    // The models must be loaded before a test adds drives, since the list refuses a drive whose
    // model is not loaded.
    void SetUp() override
    {
        LoadShippedModels();
        list.AddObserver(&observer);
    }
    void TearDown() override
    {
        // The observer leaves first, so nothing the closing does can add to its events. Closing
        // here also covers tests that end with a project still open or stop early at a failed
        // assertion.
        list.RemoveObserver(&observer);
        list.CloseProject();
        SetHiddenParamMode(false);
    }
    // The records of the project file as another opening would find them.
    std::vector<tagConverterInfo> StoredRecords(const std::string& path)
    {
        // A copy: the open project keeps its file to itself.
        const std::filesystem::path copy = copies.path() / ("copy" + std::to_string(++copied) + ".kpj");
        // The running number gives each copy a fresh name (copy1.kpj, copy2.kpj and so on),
        // because copy_file fails on a target that already exists.
        std::filesystem::copy_file(path, copy);
        CProjectFile file;
        std::vector<tagConverterInfo> out;
        // A fatal assertion cannot be used in a function that returns a value. A failed opening is
        // therefore recorded, and the empty result makes the caller's comparison fail as well.
        EXPECT_EQ(file.OpenProject(copy.string()), ERR_OK);
        if (!file.IsOpen())
            return out;
        // The records are copied by value while the file is open, so the result does not depend on
        // it after CloseProject.
        for (int i = 0; i < file.GetInfo().nCount; ++i)
            out.push_back(*file.GetInfo().pConverter[i]);
        file.CloseProject();
        return out;
    }
    // Names as the open project's own header holds them, in header order. Together with ListNames
    // (the drives) and StoredRecords (the disk) this gives the three views that have to agree.
    std::vector<std::string> HeaderNames()
    {
        std::vector<std::string> out;
        const tagProjectSaveInfo info = list.GetProjectFile()->GetInfo();
        for (int i = 0; i < info.nCount; ++i)
            out.push_back(info.pConverter[i]->strName);
        return out;
    }
    std::vector<std::string> ListNames()
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetMachineCount(); ++i)
            out.push_back(NameOf(list.GetMachine(i)));
        return out;
    }
    QString Folder() const { return QString::fromStdString(dir.path().string()); }

    // Members are built in the order of declaration, so the settings are in place before the list
    // and its drives exist.
    SettingsFile settings{{{"COM-TIME_OUT", "300"},
                           {"COM-RETRY", "2"},
                           {"ETH-TIME_OUT", "300"},
                           {"ETH-RETRY", "2"},
                           {"FUNCODE-TIME", "0"},
                           {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
    TaskRecorder tasks;
    TempDir dir;
    TempDir copies;
    int copied = 0;
    RecordingObserver observer;
    // Declared last and so destroyed first, while the observer, the recorders and the temporary
    // folders it may still refer to are alive.
    CMachineManager list;
};

// The project is built and closed once before anything is measured, so the counts that follow
// belong to OpenProject alone.
TEST_F(MachineManagerTest, AProjectOfThreeLinksConnectsEachDriveOnceAndClosingLeavesNothingRunning)
{
    // The serial drive takes COM 31, the port its record names. The two network drives are reached
    // through the port numbers the simulation reports.
    Simulation sim(
        {{"KV300", "1.00", "127.0.0.2", 31}, {"KV300", "1.00", "127.0.0.3", 0}, {"VQ7400", "2.00", "127.0.0.4", 0}});
    // This has to hold before the records are built, because they take their ports from the
    // running simulation.
    ASSERT_TRUE(sim.Ok());
    const std::vector<tagConverterInfo> records = {
        SerialRecord("Rtu", 31, 1),
        TcpRecord("Tcp", "127.0.0.3", sim.TcpPort(1), 1),
        UdpRecord("Udp", "127.0.0.4", sim.UdpPort(2), sim.UdpPort(2) + 1, "VQ7400", "2.00"),
    };
    ASSERT_TRUE(list.NewProject(Folder(), QStringLiteral("Plant"), &records[0]));
    ASSERT_TRUE(list.AddMachine(&records[1]));
    ASSERT_TRUE(list.AddMachine(&records[2]));
    const QString path = list.GetProjectPath();
    EXPECT_EQ(path, Folder() + QStringLiteral("/Plant/Plant.kpj"));
    list.CloseProject();
    EXPECT_EQ(ManagerCount(), 0);

    // Taken with the project closed but the simulation running, so the simulation's own threads
    // are on both sides of the comparison at the end.
    const int threadsBefore = ThreadCount();
    // Creating the project has connected the same drives already; without clearing, its tasks and
    // messages could be taken for those of the opening.
    tasks.Clear();
    sink.Clear();
    ASSERT_TRUE(list.OpenProject(path));
    ASSERT_EQ(list.GetMachineCount(), 3);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Rtu", "Tcp", "Udp"}));
    EXPECT_EQ(HeaderNames(), ListNames());
    EXPECT_EQ(list.GetProjectPath(), path);

    // Each drive holds a channel of its own link kind; one channel per link.
    for (int i = 0; i < 3; ++i) {
        CMachine* m = list.GetMachine(i);
        ASSERT_NE(m->GetCommuManage(), nullptr) << i;
        EXPECT_EQ(m->GetCommuManage()->UserGetCommuType(), CommuTypeOfLink(records[static_cast<size_t>(i)].nCommType))
            << i;
    }
    // Three drives on three different links need three channels, one of each kind.
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_SERIAL), 1);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_MODBUS_TCP), 1);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP), 1);
    // Connected once: one model-code read per drive.
    for (int i = 0; i < 3; ++i) {
        // A model-code read is recognised by all its parts: function code 3, a one-time task, the
        // drive's type-code address and a count of one register. Two matches would mean that the
        // drive was connected twice.
        CMachine* m = list.GetMachine(i);
        int modelReads = 0;
        for (const auto& q : tasks.Tasks())
            if (q.machine == m && q.task.byFunCode == 3 && q.task.nType == TASK_TYPE_ONCE &&
                q.task.nRegister == m->GetTypeCodeAddress() && q.task.nCount == 1)
                ++modelReads;
        EXPECT_EQ(modelReads, 1) << i;
    }
    // Every simulated drive is asked over its link, and every drive comes online.
    EXPECT_TRUE(sim.WaitForRequest(0, [](const auto& r) { return r.link == drivesim::Link::Modbus; }));
    // Serial and Modbus-TCP drives both speak Modbus and differ here only by the simulated drive's
    // index; the third is asked over its UDP link.
    EXPECT_TRUE(sim.WaitForRequest(1, [](const auto& r) { return r.link == drivesim::Link::Modbus; }));
    EXPECT_TRUE(sim.WaitForRequest(2, [](const auto& r) { return r.link == drivesim::Link::Udp; }));
    // A set is used because one drive may report the connected state more than once: three
    // messages from one drive must not pass for three drives.
    EXPECT_TRUE(sink.WaitFor([&](const std::vector<Message>& all) {
        std::set<CMachine*> online;
        for (const Message& msg : all)
            if (msg.msg == WM_MACHINE_CONN_STATE && msg.lParam == MACHINE_STATE_CONNECTED)
                online.insert(msg.machine);
        return online.size() == 3;
    }));

    // The pointers are saved before the closing empties the list. Afterwards they serve only as
    // keys to look up in the channel registry.
    std::vector<CMachine*> drives;
    for (int i = 0; i < 3; ++i)
        drives.push_back(list.GetMachine(i));
    // A current drive is chosen so that the closing has something to clear.
    list.SetCurrentMachine(drives[1]);
    list.CloseProject();
    EXPECT_FALSE(list.IsProjectOpen());
    EXPECT_EQ(list.GetMachineCount(), 0);
    EXPECT_EQ(list.GetCurrentMachine(), nullptr);
    EXPECT_TRUE(list.GetProjectPath().isEmpty());
    EXPECT_EQ(ManagerCount(), 0);
    for (CMachine* m : drives)
        EXPECT_EQ(g_CommuAction.GetMachine(m), nullptr);
    // Polled instead of read once, since a thread's entry under /proc can outlast its end for a
    // moment.
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == threadsBefore; })) << ThreadCount() << " vs " << threadsBefore;
}

// Drives are loaded in file order and the loading stops at the first unknown model: "Three" fails,
// so "One" and "Two" are in the list and "Four" is not, although its model is loaded.
TEST_F(MachineManagerTest, AMissingModelFailsTheOpeningWithTheDrivesBeforeItInTheList)
{
    UnreachableComPorts({41, 42});
    const std::string folder = dir.path().string();
    {
        // The file is written through the store itself, because the list would refuse the unknown
        // model and such a project could not be made through it.
        CProjectAllFile store;
        const tagConverterInfo first = SerialRecord("One", 41, 1);
        // Creating the project with the first record does not store it as a drive, so the loop
        // below adds it too; the four records counted at the end confirm this.
        ASSERT_EQ(store.CreateProject(folder, "Broken", &first), ERR_OK);
        for (const tagConverterInfo& r :
             {first, SerialRecord("Two", 42, 1, 19200, "VQ7400", "2.00"),
              SerialRecord("Three", 42, 2, 19200, "NOSUCHMODEL", "1.00"), SerialRecord("Four", 42, 3)})
            ASSERT_EQ(store.AddConverter(&r), ERR_OK);
        // The store must let go of the file before the list opens it, since an open project keeps
        // its file to itself.
        store.CloseProject();
    }
    const QString path = QString::fromStdString(folder + "/Broken/Broken.kpj");
    EXPECT_FALSE(list.OpenProject(path));
    EXPECT_EQ(list.GetMachineCount(), 2);
    // After a failed opening the project still counts as open although its path is empty, so the
    // caller has to close it before going on.
    EXPECT_TRUE(list.IsProjectOpen());
    EXPECT_TRUE(list.GetProjectPath().isEmpty());
    list.CloseProject();
    EXPECT_EQ(list.GetMachineCount(), 0);
    EXPECT_FALSE(list.IsProjectOpen());
    EXPECT_EQ(ManagerCount(), 0);
    // The closing kept every record.
    EXPECT_EQ(StoredRecords(path.toStdString()).size(), 4u);
}

// One long sequence on a single project: each step starts from the state the previous one left, so
// moving or removing a step changes the expected names, channels and event counts after it.
TEST_F(MachineManagerTest, ChangesKeepListProjectFileAndRegistryInStepAlsoWhenTheStoreRefuses)
{
    Simulation sim({{"KV300", "1.00", "127.0.0.5", 32}, {"KV300", "1.00", "127.0.0.6", 0}});
    ASSERT_TRUE(sim.Ok());
    UnreachableComPorts({43});
    const tagConverterInfo a = SerialRecord("A", 32, 1);
    ASSERT_TRUE(list.NewProject(Folder(), QStringLiteral("Line"), &a));
    const std::string kpj = list.GetProjectPath().toStdString();
    const std::filesystem::path projectFolder = dir.path() / "Line";
    CMachine* driveA = list.GetMachine(0);
    ASSERT_NE(driveA, nullptr);
    ASSERT_NE(g_CommuAction.GetMachine(driveA), nullptr);
    // The drive created with a new project is announced like one added later.
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].kind, 'a');
    // The new drive's run list holds every status item.
    {
        std::lock_guard<std::recursive_mutex> g(driveA->Lock());
        EXPECT_EQ(driveA->GetConverterFile()->GetRuntimeCount(), driveA->GetFunCodeData()->statusTable->count);
    }

    // Order matters as well as content, since all three name lists are compared element by
    // element. Only the folders of the named drives are looked for; that a deleted or refused
    // drive has none is checked separately.
    auto inStep = [&](const std::vector<std::string>& names) {
        EXPECT_EQ(ListNames(), names);
        EXPECT_EQ(HeaderNames(), names);
        std::vector<std::string> stored;
        for (const tagConverterInfo& r : StoredRecords(kpj))
            stored.push_back(r.strName);
        EXPECT_EQ(stored, names);
        for (const std::string& n : names)
            EXPECT_TRUE(std::filesystem::is_directory(projectFolder / n)) << n;
    };

    // Refused adds write nothing: a name in use, a model that is not loaded, no record.
    const tagConverterInfo sameName = UdpRecord("A", "127.0.0.6", sim.UdpPort(1), sim.UdpPort(1) + 1);
    // Link and model of this record are usable, so the name alone is the reason for the refusal.
    EXPECT_FALSE(list.AddMachine(&sameName));
    const tagConverterInfo unknown = SerialRecord("X", 43, 1, 19200, "NOSUCHMODEL", "1.00");
    EXPECT_FALSE(list.AddMachine(&unknown));
    EXPECT_FALSE(list.AddMachine(nullptr));
    inStep({"A"});
    // A refusal must leave no trace outside the list either: no folder for "X", no UDP channel for
    // the second "A" and no event for the views.
    EXPECT_FALSE(std::filesystem::exists(projectFolder / "X"));
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP), 0);
    EXPECT_EQ(observer.events.size(), 1u);

    // The store refuses to delete the project's only drive: the drive stays, linked and whole.
    CConverterFile* fileA = driveA->GetConverterFile();
    EXPECT_FALSE(list.DeleteMachine(driveA));
    inStep({"A"});
    // The same object, not an equal one: a refused deletion must not have closed and reloaded the
    // drive's file, and the project must still find it by name.
    EXPECT_EQ(driveA->GetConverterFile(), fileA);
    EXPECT_EQ(list.GetProjectFile()->FindConverterFile("A"), fileA);
    EXPECT_NE(g_CommuAction.GetMachine(driveA), nullptr);
    EXPECT_NE(driveA->GetCommuManage(), nullptr);
    EXPECT_EQ(observer.events.size(), 1u);

    // A second drive, on UDP.
    const tagConverterInfo b = UdpRecord("B", "127.0.0.6", sim.UdpPort(1), sim.UdpPort(1) + 1);
    ASSERT_TRUE(list.AddMachine(&b));
    inStep({"A", "B"});
    // New drives go to the end of the list, so the second one has index 1.
    CMachine* driveB = list.GetMachine(1);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP), 1);
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[1].machine, driveB);
    EXPECT_TRUE(observer.events[1].containedAtCall);

    // A link the store cannot hold (a parity byte no file may carry): the drive keeps its record
    // and its serial link.
    tagConverterInfo badParity = a;
    badParity.cParity = '\x01';
    EXPECT_FALSE(list.ModifyMachineInfo(driveA, &badParity));
    // The refusal is checked in memory and on disk, because a change applied to only one of them
    // would bring the two out of step.
    EXPECT_EQ(RecordOfDrive(driveA).cParity, 'n');
    ASSERT_EQ(StoredRecords(kpj).size(), 2u);
    EXPECT_EQ(StoredRecords(kpj)[0].cParity, 'n');
    ASSERT_NE(driveA->GetCommuManage(), nullptr);
    EXPECT_EQ(driveA->GetCommuManage()->UserGetCommuType(), COMMU_SERIAL);
    // Only the link may change.
    tagConverterInfo renamed = a;
    // All other fields equal the drive's present record, so the name is the only reason to refuse.
    renamed.strName = "A2";
    EXPECT_FALSE(list.ModifyMachineInfo(driveA, &renamed));
    inStep({"A", "B"});

    // From serial to Modbus-TCP: the project file, the drive folder's record and the channel
    // follow; the serial channel is given back.
    const tagConverterInfo aTcp = TcpRecord("A", "127.0.0.5", sim.TcpPort(0), 1);
    // Cleared before the change, so that a connected message from the serial link cannot satisfy
    // the wait below.
    sink.Clear();
    ASSERT_TRUE(list.ModifyMachineInfo(driveA, &aTcp));
    EXPECT_EQ(RecordOfDrive(driveA).nCommType, COMM_TYPE_MODBUS_TCP);
    // The size is asserted first because the next lines index the records.
    ASSERT_EQ(StoredRecords(kpj).size(), 2u);
    EXPECT_EQ(StoredRecords(kpj)[0].nCommType, COMM_TYPE_MODBUS_TCP);
    EXPECT_EQ(StoredRecords(kpj)[0].nDataPort, sim.TcpPort(0));
    ASSERT_NE(driveA->GetCommuManage(), nullptr);
    EXPECT_EQ(driveA->GetCommuManage()->UserGetCommuType(), COMMU_MODBUS_TCP);
    // Drive A was the only user of the serial channel, so giving up its reference removes the
    // channel.
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_SERIAL), 0);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_MODBUS_TCP), 1);
    // The serial channel is gone: only the Modbus-TCP link can bring the drive online.
    EXPECT_TRUE(sink.WaitFor([&](const std::vector<Message>& all) {
        return std::any_of(all.begin(), all.end(), [&](const Message& m) {
            return m.machine == driveA && m.msg == WM_MACHINE_CONN_STATE && m.lParam == MACHINE_STATE_CONNECTED;
        });
    }));

    // Reconnecting keeps the one reference the drive holds.
    CCommuManage* held = driveA->GetCommuManage();
    EXPECT_TRUE(list.Reconnect(0));
    EXPECT_EQ(driveA->GetCommuManage(), held);
    // A reconnect that took a new reference without giving back the old one would show 2 here, and
    // the channel would then outlive the drive's link.
    EXPECT_EQ(g_CommuAction.GetManagerInfo(held)->nRefCount.load(), 1);
    // With two drives the valid indexes are 0 and 1; the first one past the end and a negative one
    // are refused.
    EXPECT_FALSE(list.Reconnect(2));
    EXPECT_FALSE(list.Reconnect(-1));

    // Deleting the current drive: views told before and after, the folder gone, the drive's
    // channel given back.
    list.SetCurrentMachine(driveB);
    EXPECT_EQ(list.GetCurrentMachine(), driveB);
    ASSERT_TRUE(list.DeleteMachine(driveB));
    inStep({"A"});
    EXPECT_FALSE(std::filesystem::exists(projectFolder / "B"));
    EXPECT_EQ(list.GetCurrentMachine(), nullptr);
    EXPECT_FALSE(list.Contains(driveB));
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP), 0);
    // Two additions and the two calls for this removal. The changed link and the reconnect in
    // between, like every refused request, were not announced.
    ASSERT_EQ(observer.events.size(), 4u);
    EXPECT_EQ(observer.events[2].kind, 'r');
    EXPECT_TRUE(observer.events[2].containedAtCall);
    // The first call still counts the drive (2), the second no longer does (1), so views can use
    // the drive in the first and must have dropped it by the second.
    EXPECT_EQ(observer.events[2].countAtCall, 2);
    EXPECT_EQ(observer.events[3].kind, 'd');
    EXPECT_FALSE(observer.events[3].containedAtCall);
    EXPECT_EQ(observer.events[3].countAtCall, 1);
    EXPECT_FALSE(list.DeleteMachine(driveB));

    // A drive that is not in the list is never made current.
    CMachine stranger(QStringLiteral("KV300"), QStringLiteral("1.00"));
    // The stranger has a loaded model and differs from the list's drives only in not being one of
    // them.
    list.SetCurrentMachine(&stranger);
    EXPECT_EQ(list.GetCurrentMachine(), nullptr);

    // Reopened, the project is what the list showed.
    list.CloseProject();
    // Opening again reads everything from disk, which proves that the new Modbus-TCP link was
    // saved and was not just held in memory.
    ASSERT_TRUE(list.OpenProject(QString::fromStdString(kpj)));
    inStep({"A"});
    EXPECT_EQ(list.GetMachine(0)->GetCommuManage()->UserGetCommuType(), COMMU_MODBUS_TCP);
    list.CloseProject();
}

// The default is applied when a drive is added, also to the first drive of a new project, so
// switching it between two additions gives two drives of different display.
TEST_F(MachineManagerTest, HexadecimalDefaultIsGivenToAddedDrives)
{
    UnreachableComPorts({44});
    list.SetHexDefault(true);
    const tagConverterInfo first = SerialRecord("H1", 44, 1);
    ASSERT_TRUE(list.NewProject(Folder(), QStringLiteral("Hex"), &first));
    EXPECT_TRUE(list.GetMachine(0)->IsHexDisplay());
    list.SetHexDefault(false);
    // Station 2 on the same port with the same settings, so the second drive shares the line
    // without a clash.
    const tagConverterInfo second = SerialRecord("H2", 44, 2);
    ASSERT_TRUE(list.AddMachine(&second));
    EXPECT_FALSE(list.GetMachine(1)->IsHexDisplay());
    // An index past the end gives null, which callers have to check for.
    EXPECT_EQ(list.GetMachine(2), nullptr);
}

// The new project is undone as a whole when its first drive fails, down to the folder on disk.
TEST_F(MachineManagerTest, NewProjectWithAFirstDriveThatCannotBeAddedLeavesNothingOpen)
{
    const tagConverterInfo unknown = SerialRecord("X", 45, 1, 19200, "NOSUCHMODEL", "1.00");
    EXPECT_FALSE(list.NewProject(Folder(), QStringLiteral("Nothing"), &unknown));
    EXPECT_FALSE(list.IsProjectOpen());
    EXPECT_EQ(list.GetMachineCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Nothing"));
    // A first drive is required. With the refusal to delete the only drive, this keeps a project
    // from having none.
    EXPECT_FALSE(list.NewProject(Folder(), QStringLiteral("Nothing"), nullptr));
}

// The fixture above works on a list of its own, so its drives do not show in this shared one.
TEST_F(MachineManagerTest, TheProgramHasOneDriveList)
{
    EXPECT_NE(GetMachineManager(), nullptr);
    EXPECT_EQ(GetMachineManager(), GetMachineManager());
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 0);
    EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
}

// ---------------------------------------------------------------------------------------------
// Clash tests

namespace {

// The project every clash case is checked against.
struct ClashProject {
    // S1 and S2 share a line at 19200 baud while S3 has its own at 9600. U1 and U3 have different
    // addresses. T1 and T2 share address and port but differ in unit, and T3 differs in port. The
    // order is that of the list, and the expected names in the link cases follow it.
    std::vector<tagConverterInfo> records = {
        SerialRecord("S1", 51, 1),
        SerialRecord("S2", 51, 2),
        SerialRecord("S3", 52, 1, 9600),
        UdpRecord("U1", "10.1.1.1", 47010, 47011),
        UdpRecord("U3", "10.1.1.3", 47041, 47042),
        TcpRecord("T1", "127.0.0.1", 9, 1),
        TcpRecord("T2", "127.0.0.1", 9, 2),
        TcpRecord("T3", "127.0.0.1", 10, 1),
    };
};

struct ClashCase {
    const char* what;
    tagConverterInfo record;
    const char* skip; // drive not compared, or null
    bool usable;
};

// Describes a change of one drive's link: the record it would get and the drives that would have
// to move along with it.
struct LinkCase {
    const char* what;
    const char* drive;
    tagConverterInfo record;
    std::vector<std::string> sharing; // empty: 0, a clash
};

} // namespace

// Each test of this fixture starts with all eight drives in the list. No simulation runs, as the
// checks work on the drives' records and need no drive online.
class MachineManagerLinks : public MachineManagerTest {
protected:
    void SetUp() override
    {
        MachineManagerTest::SetUp();
        UnreachableComPorts({51, 52, 53});
        ClashProject p;
        ASSERT_TRUE(list.NewProject(Folder(), QStringLiteral("Links"), &p.records[0]));
        for (size_t i = 1; i < p.records.size(); ++i)
            ASSERT_TRUE(list.AddMachine(&p.records[i])) << p.records[i].strName;
    }
    CMachine* Drive(const char* name)
    {
        // No name means that no drive is left out of the comparison.
        if (!name)
            return nullptr;
        for (int i = 0; i < list.GetMachineCount(); ++i)
            if (NameOf(list.GetMachine(i)) == name)
                return list.GetMachine(i);
        // Reported as a failure, because the null alone would read as "skip nobody" and a misspelt
        // name in a table could go unnoticed.
        ADD_FAILURE() << "no drive " << name;
        return nullptr;
    }
};

TEST_F(MachineManagerLinks, CheckAddressClash)
{
    // Serial drives on one port must agree in line settings, and only then does the station
    // decide. UDP ports are compared crosswise at one address: data port 47011 clashes with U1's
    // stream port 47011. Modbus-TCP clashes only when address, port and unit are all equal. Links
    // of different kinds do not clash, even with the same address and port number.
    const std::vector<ClashCase> cases = {
        {"a name in use", UdpRecord("S1", "10.9.9.9", 40000, 40001), nullptr, false},
        {"serial: another baud rate on a used port", SerialRecord("N", 51, 5, 9600), nullptr, false},
        {"serial: same line, free station", SerialRecord("N", 51, 3), nullptr, true},
        {"serial: same line, station in use", SerialRecord("N", 51, 1), nullptr, false},
        {"serial: station of the skipped drive", SerialRecord("N", 51, 1), "S1", true},
        {"serial: another port", SerialRecord("N", 53, 1, 9600), nullptr, true},
        {"serial: other parity on a used port",
         [] {
             // Baud rate matches S3 and station 7 is free, so the parity is the only thing left to
             // refuse.
             auto r = SerialRecord("N", 52, 7, 9600);
             r.cParity = 'e';
             return r;
         }(),
         nullptr, false},
        {"udp: data port is another's stream port", UdpRecord("N", "10.1.1.1", 47011, 47020), nullptr, false},
        {"udp: stream port is another's data port", UdpRecord("N", "10.1.1.1", 47020, 47010), nullptr, false},
        {"udp: same data port", UdpRecord("N", "10.1.1.1", 47010, 47020), nullptr, false},
        {"udp: four different ports", UdpRecord("N", "10.1.1.1", 47020, 47021), nullptr, true},
        {"udp: other address", UdpRecord("N", "10.1.1.2", 47010, 47011), nullptr, true},
        {"udp: data port equals its own stream port", UdpRecord("N", "10.1.1.9", 47030, 47030), nullptr, false},
        {"udp: the skipped drive's own ports", UdpRecord("U1", "10.1.1.1", 47010, 47011), "U1", true},
        {"modbus-tcp: address, port and unit in use", TcpRecord("N", "127.0.0.1", 9, 1), nullptr, false},
        {"modbus-tcp: another unit", TcpRecord("N", "127.0.0.1", 9, 3), nullptr, true},
        {"modbus-tcp: another port", TcpRecord("N", "127.0.0.1", 11, 1), nullptr, true},
        {"modbus-tcp: another address", TcpRecord("N", "127.0.0.2", 9, 1), nullptr, true},
        {"modbus-tcp: unit of the skipped drive", TcpRecord("N", "127.0.0.1", 9, 1), "T1", true},
        {"modbus-tcp beside udp ports of one address", TcpRecord("N", "10.1.1.1", 47010, 1), nullptr, true},
    };
    // Non-fatal checks, so one run shows every failing case under its label.
    for (const ClashCase& c : cases)
        EXPECT_EQ(list.CheckAddressClash(&c.record, Drive(c.skip)), c.usable) << c.what;
    // A missing record counts as not usable.
    EXPECT_FALSE(list.CheckAddressClash(nullptr, nullptr));
}

// The drives found are those on the link the given drive has now, because a change of line
// settings concerns all of them; the new record is then checked against the remaining drives.
TEST_F(MachineManagerLinks, FindMachinesOnLink)
{
    const std::vector<LinkCase> cases = {
        {"serial line of two drives, unchanged", "S1", SerialRecord("S1", 51, 1), {"S1", "S2"}},
        {"serial line moved to a free port", "S2", SerialRecord("S2", 53, 2), {"S1", "S2"}},
        {"serial line moved onto a port of other settings", "S1", SerialRecord("S1", 52, 1), {}},
        {"serial line moved onto a port of the same settings", "S1", SerialRecord("S1", 52, 4, 9600), {"S1", "S2"}},
        {"serial drive alone on its port", "S3", SerialRecord("S3", 52, 1, 9600), {"S3"}},
        {"udp drive, new ports free", "U1", UdpRecord("U1", "10.1.1.1", 47050, 47051), {"U1"}},
        {"udp drive onto ports of another at that address", "U1", UdpRecord("U1", "10.1.1.3", 47040, 47041), {}},
        {"udp record whose ports are one", "U1", UdpRecord("U1", "10.1.1.1", 47060, 47060), {}},
        {"modbus-tcp: one address and port, two units", "T1", TcpRecord("T1", "127.0.0.1", 9, 1), {"T1", "T2"}},
        {"modbus-tcp: the other port is another link", "T3", TcpRecord("T3", "127.0.0.1", 10, 1), {"T3"}},
        {"modbus-tcp onto an address, port and unit in use", "T3", TcpRecord("T3", "127.0.0.1", 9, 2), {}},
    };
    for (const LinkCase& c : cases) {
        // The null marker shows that results are appended and the vector is not cleared, so the
        // names are read from index 1.
        std::vector<CMachine*> out = {nullptr}; // what the caller had stays
        const int n = list.FindMachinesOnLink(&c.record, Drive(c.drive), &out);
        std::vector<std::string> names;
        for (size_t i = 1; i < out.size(); ++i)
            names.push_back(NameOf(out[i]));
        // The returned number and the appended drives are checked separately: on a clash the
        // result is 0 and nothing may be appended.
        EXPECT_EQ(n, static_cast<int>(c.sharing.size())) << c.what;
        EXPECT_EQ(names, c.sharing) << c.what;
        EXPECT_EQ(out.front(), nullptr) << c.what;
    }
    std::vector<CMachine*> out;
    const tagConverterInfo r = SerialRecord("S1", 51, 1);
    // Each of the three arguments is required; leaving out any one gives 0, the same answer as a
    // clash.
    EXPECT_EQ(list.FindMachinesOnLink(nullptr, Drive("S1"), &out), 0);
    EXPECT_EQ(list.FindMachinesOnLink(&r, Drive("S1"), nullptr), 0);
    EXPECT_EQ(list.FindMachinesOnLink(&r, nullptr, &out), 0);
}

// Digits are read as hexadecimal in either case; a character that is no hex digit, a space
// included, or a value that does not fit gives -1.
TEST(MachineManagerHexText, HexTextToInt)
{
    // The first two characters are skipped whatever they are: "ab10" is read as "10", which is 16.
    // Nothing left after them gives 0. The limit is on the value and not on the length:
    // "0x000000001A" has ten digits and is still 1 * 16 + 10 = 26, while "0x123456789" needs more
    // than 32 bits and gives -1.
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0x1A", 26},
        {"0x1a", 26},
        {"0X00ff", 255},
        {"0x", 0},
        {"0", 0},
        {"", 0},
        {"0x1G", -1},
        {"0x 1", -1},
        {"0xFFFF", 65535},
        {"0x7FFFFFFF", 0x7FFFFFFF},
        {"0x000000001A", 26},
        {"0x123456789", -1},
        {"ab10", 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMachineManager::HexTextToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}
