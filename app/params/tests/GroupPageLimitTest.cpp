// A value whose limits name other parameters, checked by a drive on its communication thread and
// applied through the parameter window on the user interface thread: to the drive that checked it,
// also when the page of that group was given another drive meanwhile. No main window here, so
// that ThreadSanitizer sees only the drive's threads and this one.
#include "AllParaTabPane.h"
#include "FormViewMould.h"
#include "LimitCheck.h"
#include "MachineTestSupport.h"

namespace {

using namespace machinetest;

class PageLimits : public ::testing::Test {
protected:
    void SetUp() override { LoadShippedModels(); }
    SettingsFile settings{{{"ETH-TIME_OUT", "150"},
                           {"ETH-RETRY", "1"},
                           {"RETRY-CONNECT", "FALSE"},
                           {"SAVE-TIME", "30"},
                           {"FUNCODE-TIME", "0"}}};
    RecordingSink sink;
};

TEST_F(PageLimits, ACheckedValueGoesToTheDriveThatCheckedIt)
{
    Simulation sim({{"KV300", "1.00", "127.0.0.2", 0}, {"KV300", "1.00", "127.0.0.3", 0}});
    ASSERT_TRUE(sim.Ok());
    DriveFolder pumpFolder(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "pump"));
    DriveFolder fanFolder(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "fan"));
    CMachine pump(QStringLiteral("KV300"), QStringLiteral("1.00"));
    CMachine fan(QStringLiteral("KV300"), QStringLiteral("1.00"));
    pump.SetConverterFile(pumpFolder.File());
    pump.SetAddress(Ip("127.0.0.2"));
    fan.SetConverterFile(fanFolder.File());
    fan.SetAddress(Ip("127.0.0.3"));
    ASSERT_TRUE(pump.ConnectUdp(sim.UdpPort(0), static_cast<u16>(sim.UdpPort(0) + 1)));
    ASSERT_TRUE(fan.ConnectUdp(sim.UdpPort(1), static_cast<u16>(sim.UdpPort(1) + 1)));
    ASSERT_TRUE(Eventually([&] {
        return pump.GetConnState() == MACHINE_STATE_CONNECTED && fan.GetConnState() == MACHINE_STATE_CONNECTED;
    }));
    {
        CAllParaTabPane pane(nullptr, QStringLiteral("KV300"), QStringLiteral("1.00"));
        pane.LoadGroupPage(2, &pump);
        CFormViewMould* page = pane.GetPage(0);
        ASSERT_EQ(page->GetMachine(), &pump);

        // P00.04 lies between P00.05 (0.00) and P00.03 (50.00), which the pump reads; before
        // their answers are handled here, the page shows the fan.
        tagLimitValue check =
            CheckParameterValue(0, 4, QStringLiteral("40.00"), pump.GetModelName(), pump.GetModelVersion(), -1);
        ASSERT_TRUE(check.valid && check.limitIsParam);
        check.oldText = pump.ValueText(0, 4);
        pump.CheckDependentLimits(check);
        pane.LoadGroupPage(2, &fan);
        ASSERT_TRUE(sink.WaitForWork());
        EXPECT_EQ(sink.RunUiWork(), 1);
        EXPECT_EQ(page->GetMachine(), &fan);
        EXPECT_EQ(pump.GetValue(0, 4), 4000);
        EXPECT_NE(fan.GetValue(0, 4), 4000);
        EXPECT_TRUE(Eventually([&] { return sim.DriveAt(0).ParamRaw(0, 4) == 4000; }));
        EXPECT_NE(sim.DriveAt(1).ParamRaw(0, 4), 4000);

        // A page without a drive takes the drive that checked, and paints its cell.
        page->SetMachine(nullptr);
        check = CheckParameterValue(0, 4, QStringLiteral("30.00"), pump.GetModelName(), pump.GetModelVersion(), -1);
        check.oldText = pump.ValueText(0, 4);
        pump.CheckDependentLimits(check);
        // The first write's own work may still come in first: run what comes until the check's.
        ASSERT_TRUE(Eventually([&] {
            sink.RunUiWork();
            return pump.GetValue(0, 4) == 3000;
        }));
        EXPECT_EQ(page->GetMachine(), &pump);
        EXPECT_EQ(page->GetTree()->GetItemBkColor(page->RowOf(4), 3), paramkit::kWrittenCell);
        EXPECT_TRUE(Eventually([&] { return sim.DriveAt(0).ParamRaw(0, 4) == 3000; }));
    }
    pump.Stop();
    fan.Stop();
}

} // namespace
