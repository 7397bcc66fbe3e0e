// What the tests of the current-fault, status and power-cell views share: the test-only drive
// models (VQ610, VQ610RECTIFIER, VQ2300RECTIFIER) in the program folder and for drivesim, the
// views installed in the statistics pane, and reading the views' lists.
#pragma once

#include "DispatchTestSupport.h"
#include "FormviewAlarm.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
#include "MachineConfigList.h"
#include "MonitorKit.h"
#include "MonitorTestViews.h"
#include "TestModels.h"
#include "TreeListCtrl.h"
#include "ViewControl.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include <string>
#include <vector>

// Texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace faultviewstest {

using namespace dispatchtest;

// The test models' rows of the model list: a fault code at P07.00 (1792) with its fault record
// from P07.01 (four parameters, eight for the VQ2300 rectifier), the model code at 12302. The VQ610
// rectifier is the VQ610 database under the rectifier's name.
inline const machinetest::TestProgramFolder& TestModels()
{
    // Removed when the program ends, so that no run leaves the folder behind.
    static const machinetest::TestProgramFolder folder(
        {{"'VQ610', '12302', '12302', '8192', '1', '1', '99', '1536', '5', '1792', '1793', '4', '127', '610', "
          "'1536', ''",
          QStringLiteral(KIVORA_TEST_MONITOR_DATA "/EN_VQ610.sql")},
         {"'VQ610RECTIFIER', '12302', '12302', '8192', '1', '1', '99', '1536', '5', '1792', '1793', '4', '127', "
          "'611', '1536', ''",
          QStringLiteral(KIVORA_TEST_MONITOR_DATA "/EN_VQ610.sql"), QStringLiteral("EN_VQ610RECTIFIER")},
         {"'VQ2300RECTIFIER', '12302', '12302', '8192', '1', '1', '99', '1536', '5', '1792', '1793', '8', '127', "
          "'2300', '1536', ''",
          QStringLiteral(KIVORA_TEST_MONITOR_DATA "/EN_VQ2300RECTIFIER.sql")}});
    return folder;
}

// A program folder whose Database/ also holds the test models.
class TestModelProgramFolder : public ProgramFolder {
public:
    TestModelProgramFolder()
    {
        const fs::path from = TestModels().Path().toStdString() + "/Database";
        for (const auto& e : fs::directory_iterator(from))
            fs::copy_file(e.path(), Program() / "Database" / e.path().filename(), fs::copy_options::overwrite_existing);
    }
};

// The three views in the statistics pane that the main frame makes while this lives.
class StatisticsViewsInstalled {
public:
    StatisticsViewsInstalled() { InstallStatisticsViews(true); }
    ~StatisticsViewsInstalled() { InstallStatisticsViews(false); }
};

// The loaded parameter model of a model and version gets an ALARM table that names every row: row
// r is "N<r>" with reason "R<r>", solution "S<r>" and code "C<r>"; rows beyond the model's own are
// added, up to `count`.
inline void NameEveryAlarmRow(const char* model, const char* version, int count)
{
    CFunCodeData* data = GetMachineConfigList()->Find(QString::fromLatin1(model), QString::fromLatin1(version));
    ASSERT_NE(data, nullptr) << model;
    ASSERT_TRUE(data->alarmTable);
    tagAlarmTable& table = *data->alarmTable;
    for (int r = 0; r < count; ++r) {
        tagAlarmItem& item = table.items[r];
        item.faultNum = r + 1;
        item.faultCode = QStringLiteral("C%1").arg(r);
        item.faultrName = QStringLiteral("N%1").arg(r);
        item.faultReason = QStringLiteral("R%1").arg(r);
        item.solution = QStringLiteral("S%1").arg(r);
    }
    table.count = std::max(table.count, count);
}

// The texts of a row's columns.
inline std::vector<QString> RowTexts(CTreeListCtrl* list, HTREEITEM item, int columns)
{
    std::vector<QString> out;
    for (int c = 0; c < columns; ++c)
        out.push_back(list->GetItemText(item, c));
    return out;
}

inline QString Heading(CTreeListCtrl* list, int column)
{
    LVCOLUMNW col;
    return list->GetColumn(column, col) ? col.pszText : QString();
}

// Column `column` of every row of the list, in list order.
inline std::vector<QString> Column(CTreeListCtrl* list, int column)
{
    std::vector<QString> out;
    for (int row = 0; row < list->GetRowCount(); ++row)
        out.push_back(list->GetItemText(list->GetItemOfRow(row), column));
    return out;
}

inline std::vector<QString> Texts(std::initializer_list<const char*> texts)
{
    std::vector<QString> out;
    for (const char* t : texts)
        out.push_back(QString::fromUtf8(t));
    return out;
}

// The views end to end: simulated drives on Modbus-TCP, the program with the monitoring views on
// the test models' program folder (a drive that goes offline stays offline), and a project of
// the drives opened through the main frame.
class SimulatedDrivesTest : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 30000;

    // The simulation of the drives and the program; `settings` are set in setting.ini before the
    // program starts.
    void StartProgram(std::vector<DriveSimulation::Drive> drives,
                      const std::vector<std::pair<const char*, const char*>>& settings = {})
    {
        InstallMonitorViews();
        sim = std::make_unique<DriveSimulation>(std::move(drives));
        ASSERT_TRUE(sim->Ok());
        folder.SetSetting("RETRY-CONNECT", "FALSE");
        for (const auto& [key, value] : settings)
            folder.SetSetting(key, value);
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
    }
    // The project of the simulated drives, named in simulation order, opened through the frame.
    void OpenProject(const std::vector<const char*>& names)
    {
        std::vector<tagConverterInfo> records;
        for (std::size_t i = 0; i < names.size(); ++i)
            records.push_back(sim->Record(i, COMM_TYPE_MODBUS_TCP, names[i]));
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(folder.Root(), records)));
    }
    // Whether the first `count` drives of the project get connected.
    bool AllConnected(int count) const
    {
        return Wait([&] {
            for (int i = 0; i < count; ++i)
                if (Drive(i)->GetConnState() != MACHINE_STATE_CONNECTED)
                    return false;
            return true;
        });
    }
    void TearDown() override
    {
        app.reset(); // the drives stop before their simulation
        sim.reset();
        InstallStatisticsViews(false);
        PlaceholderMakers().control = nullptr;
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    QString Text(const char* key) const { return app->Text(key); }
    static bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }
    // A console command to the simulation, which must take it.
    void Say(const std::string& line)
    {
        bool quit = false;
        const std::string answer = sim->Sim().Execute(line, &quit);
        EXPECT_EQ(answer.find("usage"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("refuse"), std::string::npos) << answer;
    }
    CViewControl* Panel() const { return GetViewControl(); }

    TestModelProgramFolder folder;
    std::unique_ptr<DriveSimulation> sim;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
};

} // namespace faultviewstest
