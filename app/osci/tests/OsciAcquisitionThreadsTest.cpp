// The acquisition while simulated drives stream on UDP: the user interface thread starts, stops,
// resets the channels and deletes a drive as the program does, and the stream thread feeds the
// trend meanwhile. Run under ThreadSanitizer.
#include "AcqTestSupport.h"
#include "support/QtDialogTestSupport.h"

using namespace acqtest;

namespace {

class AcqThreads : public AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{
            {"KV300", "1.00", "127.0.0.2", 0}, {"VQ7400", "2.00", "127.0.0.3", 0}, {"KV300", "1.00", "127.0.0.4", 65}});
        ASSERT_TRUE(sim->Ok());
        Open({UdpRecord("KV300", "1.00", "K", "127.0.0.2", sim->UdpPort(0)),
              UdpRecord("VQ7400", "2.00", "V", "127.0.0.3", sim->UdpPort(1)), SerialRecord("S", 65)});
        ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    }
    void ChooseChannels()
    {
        for (int k = 0; k < list->GetMachineCount(); ++k)
            AddChannel(k, list->GetMachine(k)->GetCommType() == COMM_TYPE_SERIAL ? 2 : 0);
    }
    bool Streaming(int before) { return view->IsRunning() && view->m_nBodyCount.load() > before + 30; }

    // The delete-drives command's steps for the drive at position j.
    void DeleteDrive(int j)
    {
        CMachine* m = Drive(j);
        SetDeletingDrives(true);
        view->ReleaseMachine(m, nullptr);
        bar->ReleaseMachine(m, nullptr);
        ASSERT_TRUE(list->DeleteMachine(m));
        RenumberChannelsForDeletedDrive(j);
        view->RemoveDriveSlot(j);
        bar->DropOrphanChannels();
        SetDeletingDrives(false);
    }

    std::unique_ptr<Simulation> sim;
};

TEST_F(AcqThreads, StartsStopsResetsAndDeletesWhileDrivesStream)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ChooseChannels();
        const int before = view->m_nBodyCount.load();
        bar->OnRun();
        ASSERT_TRUE(PumpUntil([&] { return Streaming(before); }));
        if (round == 0) {
            // Stopped as the stop command does; the streamed drives end the run with their answers.
            bar->OnStop();
            ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning() && !HasEthLinkOverride(); }));
        }
        // A reset while the drives still stream: the next records find an empty set.
        bar->OnStop();
        view->ResetChannels();
        EXPECT_FALSE(view->IsRunning());
        ASSERT_TRUE(PumpUntil([&] { return !HasEthLinkOverride(); }));
    }
    ChooseChannels();
    const int before = view->m_nBodyCount.load();
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return Streaming(before); }));
    // The VQ7400 leaves the project while the KV300 streams on.
    DeleteDrive(1);
    EXPECT_EQ(2, list->GetMachineCount());
    const int after = view->m_nBodyCount.load();
    ASSERT_TRUE(PumpUntil([&] { return view->m_nBodyCount.load() > after + 30; }));
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning() && !HasEthLinkOverride(); }));
}

} // namespace

KIVORA_QT_TEST_MAIN()
