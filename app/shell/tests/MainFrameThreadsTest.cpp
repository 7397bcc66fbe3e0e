// The main frame as the drives' notification sink, with threads: messages posted from many
// threads reach their handlers on the user interface thread in posting order, and the demo
// project's three simulated drives (UDP, Modbus-TCP, serial) connect through the program's
// start-up and stop, with the communication library, when the program ends.
#include "CommuAction.h"
#include "CommuEthernetUDP.h"
#include "DemoProject.h"
#include "MachineManager.h"
#include "MachineTestSupport.h"
#include "ShellTestSupport.h"
#include "SoftSettings.h"

#include <filebase/ProjectAllFile.h>

#include <atomic>
#include <set>
#include <thread>

using namespace shelltest;

#if defined(__SANITIZE_THREAD__)
// Qt is not built for ThreadSanitizer: its locks are futexes it cannot see, so the memory calls Qt
// makes under them (events posted from several threads at once, Qt's own thread pool) look like
// races. Those calls of Qt's are left out; the program's own code stays checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n";
}
#endif

// Reads a channel manager's queued tasks.
class CCommuManageTestAccess {
public:
    static std::vector<tagTaskItem> List(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        std::vector<tagTaskItem> out;
        for (auto& q : m.m_lists[list])
            out.push_back(q.item);
        return out;
    }
};

namespace {

std::string ThreadNames()
{
    std::string out;
    for (const auto& e : fs::directory_iterator("/proc/self/task"))
        out += ReadFile(e.path() / "comm");
    return out;
}

// Threads of the process but Qt's idle pool (its threads end on their own after a while).
int ThreadCount()
{
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/task"))
        if (ReadFile(e.path() / "comm") != "Thread (pooled)\n")
            ++n;
    return n;
}

TEST(DriveNotifications, PostedFromManyThreadsArriveInOrderOnTheUserInterfaceThread)
{
    ProgramFolder folder;
    StartedApp app(folder);
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.Frame();
    IMachineNotifySink* sink = GetMachineNotifyWindow();
    ASSERT_EQ(sink, static_cast<IMachineNotifySink*>(frame));

    const auto ui = std::this_thread::get_id();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::map<std::uint64_t, std::vector<std::int64_t>> got;
    int offThread = 0;
    int wrongDrive = 0;
    int work = 0;
    frame->SetMachineMessageHandler(WM_MACHINE_CONN_STATE,
                                    [&](CMachine* machine, std::uint64_t serial, std::int64_t lParam) {
                                        if (std::this_thread::get_id() != ui)
                                            ++offThread;
                                        if (machine != reinterpret_cast<CMachine*>(serial * 16))
                                            ++wrongDrive;
                                        got[serial].push_back(lParam);
                                    });
    std::vector<std::thread> threads;
    for (int t = 1; t <= kThreads; ++t) {
        threads.emplace_back([=, &work, &offThread] {
            for (int i = 0; i < kEach; ++i) {
                sink->PostMachineMessage(WM_MACHINE_CONN_STATE, reinterpret_cast<CMachine*>(t * 16), t, i);
                sink->PostMachineMessage(WM_MACHINE_FAULT_CHANGED, nullptr, t, i); // no handler: dropped
                if (i % 100 == 0)
                    sink->PostToUiThread([&work, &offThread, ui] {
                        if (std::this_thread::get_id() != ui)
                            ++offThread;
                        ++work;
                    });
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::size_t n = 0;
            for (const auto& [serial, list] : got)
                n += list.size();
            return n == kThreads * kEach && work == kThreads * kEach / 100;
        },
        20000));
    EXPECT_EQ(offThread, 0);
    EXPECT_EQ(wrongDrive, 0);
    for (const auto& [serial, list] : got) {
        ASSERT_EQ(list.size(), static_cast<std::size_t>(kEach)) << serial;
        for (int i = 0; i < kEach; ++i)
            EXPECT_EQ(list[i], i) << serial;
    }

    // Once the frame has gone nothing reaches it: the drives' sink is cleared.
    app.app.ExitInstance();
    EXPECT_EQ(GetMachineNotifyWindow(), nullptr);
    PostMachineMessage(WM_MACHINE_CONN_STATE, nullptr, 0);
    PostToUiThread([] { ADD_FAILURE() << "work ran without a frame"; });
    QApplication::processEvents();
}

TEST(DemoProject, ItsThreeDrivesConnectAndTheEndStopsEveryDriveThreadAndTheRegistry)
{
    machinetest::Simulation sim(
        {{"KV300", "1.00", "127.0.0.2"}, {"VQ7400", "2.00", "127.0.0.3"}, {"uMPX", "1.00", "127.0.0.4", 3}});
    ASSERT_TRUE(sim.Ok());
    CCommuEthernetUDP::SetDefaultBindAddress(0); // start-up sets it from the environment

    // A copy of the demo project on the simulation's ports (the demo's own are fixed).
    ProgramFolder folder;
    std::vector<tagConverterInfo> drives = kivora::demo::DemoDrives();
    ASSERT_EQ(drives.size(), 3u);
    drives[0].nDataPort = sim.UdpPort(0);
    drives[0].nOsciPort = sim.UdpPort(0) + 1;
    drives[1].nDataPort = sim.TcpPort(1);
    {
        CProjectAllFile project;
        ASSERT_EQ(project.CreateProject(folder.Root().string(), kivora::demo::kDemoProjectName, &drives[0]), ERR_OK);
        for (const tagConverterInfo& d : drives)
            ASSERT_EQ(project.AddConverter(&d), ERR_OK);
        project.CloseProject();
    }
    const fs::path path = folder.Root() / "KivoraDemo" / "KivoraDemo.kpj";
    setenv("KIVORA_PROJECT", path.c_str(), 1);
    setenv("KIVORA_UDP_BIND", "127.0.0.1", 1);

    const int baseline = ThreadCount();
    StartedApp app(folder);
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(CCommuEthernetUDP::GetDefaultBindAddress(), 0x7F000001u);
    std::set<std::uint64_t> connected;
    app.Frame()->SetMachineMessageHandler(WM_MACHINE_CONN_STATE,
                                          [&](CMachine*, std::uint64_t serial, std::int64_t state) {
                                              if (state == MACHINE_STATE_CONNECTED)
                                                  connected.insert(serial);
                                          });
    ASSERT_TRUE(app.app.OpenStartupProject());
    unsetenv("KIVORA_PROJECT");
    unsetenv("KIVORA_UDP_BIND");
    CMachineManager* list = GetMachineManager();
    ASSERT_EQ(list->GetMachineCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return connected.size() == 3; }, 30000));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetMachine(i)->GetConnState(), MACHINE_STATE_CONNECTED) << i;
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP), 1);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_MODBUS_TCP), 1);
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_SERIAL), 1);
    EXPECT_GT(ThreadCount(), baseline);

    // Start-up hooked the settings to the registry: a new serial time-out reaches the queued tasks
    // of the serial and Modbus-TCP drives, not those of the UDP drive.
    const int timeOut = GetComTimeOut() + 7;
    ASSERT_TRUE(SetComTimeOut(timeOut));
    for (int i = 0; i < 3; ++i) {
        const auto tasks = CCommuManageTestAccess::List(*list->GetMachine(i)->GetCommuManage(), TASK_TYPE_CYCLIC);
        ASSERT_FALSE(tasks.empty()) << i;
        for (const tagTaskItem& t : tasks)
            EXPECT_EQ(t.wTimeOut == timeOut, i != 0) << i;
    }

    app.box.Then(MsgAnswer::Yes);
    EXPECT_TRUE(app.Frame()->close());
    app.app.ExitInstance();
    EXPECT_FALSE(list->IsProjectOpen());
    EXPECT_EQ(list->GetMachineCount(), 0);
    for (enCommuType type : {COMMU_ETHERNET_UDP, COMMU_MODBUS_TCP, COMMU_SERIAL})
        EXPECT_EQ(g_CommuAction.GetManagerCount(type), 0);
    // Every drive thread and every thread of the communication library has ended.
    EXPECT_LE(ThreadCount(), baseline) << ThreadNames();
}

} // namespace

KIVORA_QT_TEST_MAIN()
