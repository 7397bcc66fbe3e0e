// The write path while the drive's link works on its own threads: typed values stored, written and
// logged on this thread while the answers of the writes and their read-backs are stored by the
// channel manager's thread, and a dependent-limit check completed there and handed back here. A
// simulated KV300 over Modbus-TCP, a drive folder of its own and the log view showing the drive;
// no main window.
#include "FormviewModifyPara.h"
#include "MachineTestSupport.h"
#include "ParamWritePath.h"
#include "ParamViewKit.h"

#include <gtest/gtest.h>

namespace {

using namespace machinetest;

// Completes in-range dependent-limit checks through the write path, as the parameter window does.
class WritePathViews : public IMachineViews {
public:
    WritePathViews() { SetMachineViews(this); }
    ~WritePathViews() override { SetMachineViews(nullptr); }
    bool ApplyCheckedValue(CMachine* machine, int group, int index, const QString& oldText,
                           const QString& newText) override
    {
        last = paramwrite::ApplyCheckedText(machine, group, index, oldText, newText, paramkit::CodeText(group, index));
        return true;
    }
    paramwrite::Result last;
};

class WritePathThreads : public ::testing::Test {
protected:
    void SetUp() override { LoadShippedModels(); }
    SettingsFile settings{{{"ETH-TIME_OUT", "300"}, {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
};

TEST_F(WritePathThreads, WritesAndLogsWhileTheLinkAnswersOnItsOwnThread)
{
    Simulation sim({{"KV300", "1.00", "127.0.0.2"}});
    ASSERT_TRUE(sim.Ok());
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_MODBUS_TCP, "pump"));
    CMachine machine(QStringLiteral("KV300"), QStringLiteral("1.00"));
    machine.SetConverterFile(folder.File());
    machine.SetAddress(1);
    CFormviewModifyPara log;
    log.SetMachine(&machine);
    WritePathViews views;
    ASSERT_TRUE(machine.ConnectModbusTcp(Ip("127.0.0.2"), sim.TcpPort(0), 1));
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));

    // Twenty changes of P01.01 (two decimals) in a row, each answered and read back by the link.
    const int reg = machine.IndexToAddress(1, 1);
    QString shown = machine.ValueText(1, 1);
    for (int k = 1; k <= 20; ++k) {
        const QString typed = QString::number(k) + QStringLiteral(".5");
        const auto r = paramwrite::WriteTypedValue(&machine, 1, 1, typed, shown, QStringLiteral("P01.01"));
        ASSERT_EQ(r.outcome, paramwrite::Outcome::Written) << k;
        shown = r.cellText;
    }
    EXPECT_EQ(shown, "20.50");
    ASSERT_TRUE(sim.WaitForRequest(0, [&](const drivesim::SimDrive::Request& q) {
        return q.write && q.start == reg && q.values == std::vector<uint16_t>{2050};
    }));
    // Every write answered well (the read-backs that follow them may still be on their way).
    for (const Message& m : sink.Of(WM_MACHINE_COMM_ERROR))
        EXPECT_NE(m.lParam >> 16, reg) << std::hex << m.lParam;
    {
        std::lock_guard<std::recursive_mutex> guard(machine.Lock());
        // The new values in the order they were typed (an old value is whatever the table held
        // then, which a read-back of an earlier write may have set).
        ASSERT_EQ(folder.File()->GetModifyCount(), 20);
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(folder.File()->GetModify(k)->nValue[1], 150 + 100 * k) << k;
    }
    EXPECT_EQ(log.GetTree()->GetRowCount(), 20);

    // P00.07 is limited by P00.03: the link reads it, and the check comes back to this thread.
    const auto pending = paramwrite::WriteTypedValue(&machine, 0, 7, QStringLiteral("20"), machine.ValueText(0, 7),
                                                     QStringLiteral("P00.07"));
    ASSERT_EQ(pending.outcome, paramwrite::Outcome::Pending);
    ASSERT_TRUE(sink.WaitForWork());
    EXPECT_GE(sink.RunUiWork(), 1);
    EXPECT_EQ(views.last.outcome, paramwrite::Outcome::Written);
    EXPECT_EQ(machine.GetValue(0, 7), 2000);
    EXPECT_EQ(log.GetTree()->GetRowCount(), 21);
    EXPECT_EQ(log.GetTree()->ListGetItemText(0, 1), "P00.07");
    machine.Stop();
}

} // namespace
