// The face of the control panel with simulated drives on Modbus-TCP (tools/drivesim serving the
// test-only models): two VQ150PRO drives, "press" with segment lengths of 120 and 80 and "idle"
// without any, and a KV110 "mixer". Status items are held at chosen words through the simulation's
// console; timer 1 runs at its own pace, and the tests wait for what it shows.
#include "FaceTestSupport.h"

#include "QtTsanSuppressions.h"
#include "SimDrive.h"
#include "Simulator.h"

#include <algorithm>
#include <map>

using namespace facetest;

namespace {

constexpr int kWaitMs = 30000;
enum Row { kPress = 0, kIdle, kMixer };
constexpr int kGroup10 = 2560; // P10.00 on Modbus links

class SimulatedFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        drivesim::SimOptions o;
        o.databaseFolder = FaceModels().DatabaseFolder();
        o.rtu = false;
        o.udp = false;
        o.tcpPort = 0;
        const struct {
            const char *name, *model, *ip;
            std::vector<std::pair<std::string, std::string>> values;
        } drives[] = {{"press", "VQ150PRO", "127.0.0.5", {{"P10.03", "120"}, {"P10.33", "80"}, {"P07.16", "123.4"}}},
                      {"idle", "VQ150PRO", "127.0.0.6", {}},
                      {"mixer", "KV110", "127.0.0.7", {}}};
        for (const auto& d : drives) {
            drivesim::DriveSetup s;
            s.name = d.name;
            s.model = d.model;
            s.version = "1.00";
            s.ip = static_cast<uint32_t>(IpOf(d.ip));
            s.values = d.values;
            o.drives.push_back(s);
        }
        std::string error;
        ASSERT_TRUE(sim.Start(o, &clock, &error)) << error;
        folder.SetSetting("RETRY-CONNECT", "FALSE");
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        std::vector<tagConverterInfo> records;
        for (std::size_t i = 0; i < std::size(drives); ++i) {
            tagConverterInfo r;
            r.strModel = drives[i].model;
            r.strVersion = "1.00";
            r.strName = drives[i].name;
            r.nCommType = COMM_TYPE_MODBUS_TCP;
            r.nStation = 1;
            r.dwIP = IpOf(drives[i].ip);
            r.nDataPort = sim.TcpPort(i);
            records.push_back(r);
        }
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(folder.Root(), records)));
        panel = ThePanel();
        ASSERT_NE(panel, nullptr);
        ShowPanel(frame);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int row : {kPress, kIdle, kMixer})
                    if (Drive(row)->GetConnState() != MACHINE_STATE_CONNECTED)
                        return false;
                return true;
            },
            kWaitMs));
    }
    void TearDown() override
    {
        app.reset(); // the drives stop before their simulation
        sim.Stop();
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    QString EditText(int id) const { return static_cast<QLineEdit*>(panel->Control(id))->text(); }
    QProgressBar* Bar() const { return static_cast<QProgressBar*>(panel->Control(kProgressBar)); }
    void Say(const std::string& line)
    {
        bool quit = false;
        const std::string reply = sim.Execute(line, &quit);
        ASSERT_NE(reply.find(" held at "), std::string::npos) << line << " -> " << reply;
    }
    bool ShowsRunPictureOf(int quarter) const
    {
        for (int frame = 1; frame <= 3; ++frame)
            if (panel->ShownPicture() == panel->RunPicture(quarter * 10 + frame))
                return true;
        return false;
    }
    // Reads starting at a register that simulated drive i answered so far.
    int ReadsOf(int i, int reg)
    {
        for (auto& r : sim.Drive(i).TakeRequests())
            log[i].push_back(std::move(r));
        return static_cast<int>(
            std::count_if(log[i].begin(), log[i].end(), [reg](const auto& r) { return !r.write && r.start == reg; }));
    }

    drivesim::SteadyClock clock;
    drivesim::Simulator sim;
    ProgramFolder folder;
    FaceFiles files{folder};
    MonitorViewsInstalled installed;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
    CViewControl* panel = nullptr;
    std::map<int, std::vector<drivesim::SimDrive::Request>> log;
};

TEST_F(SimulatedFace, TheReadoutsTheAngleTheBarAndThePictureFollowTheDrive)
{
    // The press is the current drive: the panel drive, its face shown.
    ASSERT_EQ(panel->GetMachine(), Drive(kPress));
    EXPECT_TRUE(panel->PictureTimerActive());
    for (const char* line : {"hold press 0 1", "hold press 1 1234", "hold press 2 -15", "hold press 26 100",
                             "hold press 39 7", "hold press 40 8", "hold press 6 3", "hold press 28 42"})
        Say(line);
    const std::pair<int, QString> want[] = {{1265, QStringLiteral("123.4 °")}, {1266, QStringLiteral("7")},
                                            {1267, QStringLiteral("8")},       {1271, QStringLiteral("12.34")},
                                            {1272, QStringLiteral("-1.5")},    {1273, QStringLiteral("3")},
                                            {1276, QStringLiteral("42")},      {1277, QStringLiteral("100")}};
    const bool arrived = QTest::qWaitFor(
        [&] {
            for (const auto& [id, text] : want)
                if (EditText(id) != text)
                    return false;
            return panel->ProgressTotal() == 200 && Bar()->value() == 100 && ShowsRunPictureOf(2);
        },
        kWaitMs);
    EXPECT_TRUE(arrived) << Drive(kPress)->GetStatusValue(39) << " " << Drive(kPress)->GetStatusValue(0) << " "
                         << panel->ProgressTotal() << " " << panel->ShownPicture().toStdString();
    for (const auto& [id, text] : want)
        EXPECT_EQ(EditText(id), text) << id;
    EXPECT_EQ(Bar()->maximum(), 200);
    EXPECT_TRUE(ShowsRunPictureOf(2)) << panel->ShownPicture().toStdString();
    // Stopped, the picture holds; further on, the next quarter.
    Say("hold press 0 3");
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->ShownPicture() == panel->StopPicture(2); }, kWaitMs));
    Say("hold press 26 160");
    Say("hold press 0 2");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShowsRunPictureOf(4) && Bar()->value() == 160; }, kWaitMs));
}

TEST_F(SimulatedFace, WithoutATotalTheFinishPictureShowsAndGroup10IsReadUntilOneArrives)
{
    const int idleReads = ReadsOf(kIdle, kGroup10);
    panel->SetMachine(Drive(kIdle));
    ASSERT_TRUE(panel->PictureTimerActive());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return panel->ShownPicture() == panel->FinishPicture() && ReadsOf(kIdle, kGroup10) >= idleReads + 3; },
        kWaitMs))
        << ReadsOf(kIdle, kGroup10);
    // A total arrives: the bar takes it, and the quarter of the held position shows.
    Say("hold idle 26 25");
    ASSERT_TRUE(Drive(kIdle)->WriteValue(2563, 50));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return panel->ProgressTotal() == 50 && panel->ShownPicture() == panel->StopPicture(2); }, kWaitMs));
    EXPECT_EQ(Bar()->maximum(), 50);

    // Another model as the panel drive: the next tick stops the timer and reads nothing of it.
    Say("hold idle 26 0");
    ASSERT_TRUE(Drive(kIdle)->WriteValue(2563, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->ProgressTotal() == 0; }, kWaitMs));
    const int mixerReads = ReadsOf(kMixer, kGroup10);
    panel->SetMachine(Drive(kMixer));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->PictureTimerActive(); }, kWaitMs));
    const QString shown = panel->ShownPicture();
    bool stop = false;
    for (int key = 1; key <= 4; ++key)
        stop = stop || shown == panel->StopPicture(key);
    EXPECT_TRUE(stop) << shown.toStdString();
    // A status answer or two later, no read of the mixer's group 10 went out.
    const int statusReads = ReadsOf(kMixer, StatusRegister(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadsOf(kMixer, StatusRegister(0)) >= statusReads + 2; }, kWaitMs));
    EXPECT_EQ(ReadsOf(kMixer, kGroup10), mixerReads);
}

} // namespace

KIVORA_QT_TEST_MAIN()
