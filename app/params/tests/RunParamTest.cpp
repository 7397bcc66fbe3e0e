// The run-parameter list and the marked list without a main window: a drive of the shipped models
// in a drive folder of its own, its status values set by the test or read from a simulated KV300
// over Modbus-TCP on the link's own threads, and the drive's notifications relayed to the views as
// the main frame relays them.
#include "FormViewRunParam.h"
#include "FormViewSelectPara.h"
#include "KXMessageBox.h"
#include "MachineTestSupport.h"
#include "ParamViewKit.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace machinetest;

// Gives a model another status table for as long as it lives (the models are loaded once per
// program, so the table is put back afterwards).
class StatusTableSwap {
public:
    explicit StatusTableSwap(CMachine& m) : data_(m.GetFunCodeData()), saved_(data_->statusTable)
    {
        data_->statusTable = std::make_shared<tagStatusTable>(*saved_);
    }
    ~StatusTableSwap() { data_->statusTable = saved_; }
    tagStatusTable& Table() { return *data_->statusTable; }

private:
    CFunCodeData* data_;
    std::shared_ptr<tagStatusTable> saved_;
};

class RecordingHelp : public paramkit::IHelpViewer {
public:
    RecordingHelp() : before_(paramkit::SetHelpViewer(this)) {}
    ~RecordingHelp() override { paramkit::SetHelpViewer(before_); }
    void Show(QWidget*, const QString&, int, int topic) override { topics.push_back(topic); }
    std::vector<int> topics;

private:
    paramkit::IHelpViewer* before_;
};

class RunParam : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShippedModels();
        view.resize(400, 300);
    }
    // The drive of a model on a Modbus-TCP record, not connected.
    std::unique_ptr<CMachine> Drive(const char* model, const char* version, DriveFolder& folder)
    {
        auto m = std::make_unique<CMachine>(QString::fromLatin1(model), QString::fromLatin1(version));
        m->SetConverterFile(folder.File());
        return m;
    }
    // Code and name of every row in list order, and the items of the rows.
    std::vector<int> RowItems(CMachine& m) const
    {
        std::vector<int> items;
        for (int i = 1; i < CFormViewRunParam::kSlots; ++i)
            if (view.RowOfItem(i))
                items.push_back(i);
        (void)m;
        return items;
    }
    QString Value(int item) const { return view.GetTree()->GetItemText(view.RowOfItem(item), 2); }
    static int StatusCount(CMachine& m) { return m.GetFunCodeData()->statusTable->count; }
    static int Reg(CMachine& m, int item) { return m.GetStatusAddress(item); }
    static void SetStatus(CMachine& m, int item, u16 value)
    {
        std::lock_guard<std::recursive_mutex> guard(m.Lock());
        m.status[item] = value;
    }

    SettingsFile settings{{{"ETH-TIME_OUT", "300"}, {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
    CFormViewRunParam view;
};

TEST_F(RunParam, AnEmptyRuntimeListGetsEveryItemAndRowsForTheItemsFromOneOnThatHaveARegister)
{
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_MODBUS_TCP));
    auto m = Drive("KV300", "1.00", folder);
    const int n = StatusCount(*m);
    ASSERT_GT(n, 5);
    view.SetMachine(m.get());

    ASSERT_EQ(folder.File()->GetRuntimeCount(), n);
    for (int i = 0; i < n; ++i) {
        const tagValueInfo* r = folder.File()->GetRuntime(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->nValCount, 1);
        EXPECT_EQ(r->nStrCount, 0);
        EXPECT_EQ(r->nValue[0], i);
    }
    std::vector<int> expected;
    for (int i = 1; i < n; ++i)
        if (Reg(*m, i) > 0)
            expected.push_back(i);
    EXPECT_EQ(RowItems(*m), expected);
    const tagStatusItem& first = m->GetFunCodeData()->statusTable->items[1];
    EXPECT_EQ(view.GetTree()->GetItemText(view.RowOfItem(1), 0), first.infoCode);
    EXPECT_EQ(view.GetTree()->GetItemText(view.RowOfItem(1), 1), first.name);
    // Not connected: every value cell says so.
    EXPECT_EQ(Value(1), GetUnknownValueText());

    // The same drive again: the same rows, and no second set of records.
    view.SetMachine(m.get());
    EXPECT_EQ(RowItems(*m), expected);
    EXPECT_EQ(folder.File()->GetRuntimeCount(), n);
    EXPECT_EQ(view.GetTree()->GetCount(), expected.size());

    view.SetMachine(nullptr);
    EXPECT_EQ(view.GetTree()->GetCount(), 0u);
}

TEST_F(RunParam, AnItemWithoutARegisterHasNoRowAndABlockFillsTheRowsOfItsItems)
{
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_MODBUS_TCP));
    auto m = Drive("KV300", "1.00", folder);
    StatusTableSwap swap(*m);
    swap.Table().items[3].comAddr = 0;
    view.SetMachine(m.get());
    EXPECT_EQ(view.RowOfItem(3), 0u);
    ASSERT_NE(view.RowOfItem(2), 0u);
    ASSERT_NE(view.RowOfItem(4), 0u);
    ASSERT_NE(view.RowOfItem(5), 0u);

    SetStatus(*m, 2, 1234);
    SetStatus(*m, 4, 123);
    SetStatus(*m, 5, 5400);
    view.UpdateBlock(Reg(*m, 4) | (2 << 16));
    EXPECT_EQ(Value(4), m->FormatStatusValue(4));
    EXPECT_EQ(Value(5), m->FormatStatusValue(5));
    EXPECT_EQ(Value(4), QStringLiteral("12.3"));
    EXPECT_EQ(Value(2), GetUnknownValueText()) << "not in the block";

    // A block at a register no item has changes nothing.
    view.UpdateBlock(54321 | (2 << 16));
    EXPECT_EQ(Value(2), GetUnknownValueText());
}

TEST_F(RunParam, ABlockThatStartsAtTheRunStateWordFillsTheOtherItemsOfTheBlock)
{
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_MODBUS_TCP));
    auto m = Drive("KV300", "1.00", folder);
    view.SetMachine(m.get());
    for (int i = 0; i <= 5; ++i)
        SetStatus(*m, i, static_cast<u16>(100 * i + 1));
    view.UpdateBlock(Reg(*m, 0) | (6 << 16));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(Value(i), m->FormatStatusValue(i)) << i;
    EXPECT_NE(Value(1), GetUnknownValueText());
    EXPECT_EQ(Value(6), GetUnknownValueText()) << "beyond the block";
}

TEST_F(RunParam, Vq7400ShowsItem59AsTheThirtyTwoBitValueOfItems58And59)
{
    DriveFolder folder(Record("VQ7400", "2.00", COMM_TYPE_MODBUS_TCP));
    auto m = Drive("VQ7400", "2.00", folder);
    ASSERT_TRUE(m->IsValid());
    StatusTableSwap swap(*m);
    tagStatusTable& t = swap.Table();
    for (int i = t.count; i < 60; ++i) {
        t.items[i] = t.items[t.count - 1];
        t.items[i].comAddr = 30000 + i;
        t.items[i].ethAddr = 30000 + i;
        t.items[i].infoCode = QStringLiteral("r-%1").arg(i);
        t.items[i].scale = 1;
    }
    t.count = 60;
    view.SetMachine(m.get());
    ASSERT_NE(view.RowOfItem(59), 0u);
    SetStatus(*m, 58, 1);
    SetStatus(*m, 59, 0);
    view.UpdateBlock(Reg(*m, 58) | (2 << 16));
    EXPECT_EQ(Value(58), QStringLiteral("1"));
    EXPECT_EQ(Value(59), QStringLiteral("65536"));
}

TEST_F(RunParam, ADisconnectionShowsTheNoOptionTextUntilTheNextBlock)
{
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_MODBUS_TCP));
    auto m = Drive("KV300", "1.00", folder);
    view.SetMachine(m.get());
    SetStatus(*m, 1, 5000);
    view.UpdateBlock(Reg(*m, 1) | (1 << 16));
    EXPECT_EQ(Value(1), QStringLiteral("50.00"));
    view.ShowConnState(MACHINE_STATE_DISCONNECTED);
    EXPECT_EQ(Value(1), GetUnknownValueText());
    view.ShowConnState(MACHINE_STATE_CONNECTED);
    EXPECT_EQ(Value(1), GetUnknownValueText()) << "reconnecting leaves the cells";
    view.UpdateBlock(Reg(*m, 1) | (1 << 16));
    EXPECT_EQ(Value(1), QStringLiteral("50.00"));
}

TEST_F(RunParam, HelpAndItsMenuOnlyForVqModels)
{
    // The view is not shown: showing a window starts Qt's own pooled threads, which this build's
    // ThreadSanitizer cannot see into. Without an application there is no program folder with
    // help pages: help asked for is said to be missing (the pages open in the main frame's tests).
    RecordingHelp help;
    CScriptedMessageBox box;
    CMessageBoxScope scope(&box);
    struct Case {
        const char* model;
        const char* version;
        bool help;
    };
    for (const Case& c : {Case{"KV300", "1.00", false}, Case{"VQ7400", "2.00", true}}) {
        SCOPED_TRACE(c.model);
        DriveFolder folder(Record(c.model, c.version, COMM_TYPE_MODBUS_TCP));
        auto m = Drive(c.model, c.version, folder);
        view.SetMachine(m.get());
        const std::size_t asked = box.Asked().size();
        CTreeListCtrl* tree = view.GetTree();
        const HTREEITEM row = view.RowOfItem(1);
        ASSERT_NE(row, 0u);
        tree->SelectItem(row, 0);
        view.OnHelp();
        RECT r;
        ASSERT_TRUE(tree->GetItemRect(row, 1, &r, 0x80));
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier,
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        QApplication::processEvents();
        EXPECT_TRUE(help.topics.empty());
        if (c.help) {
            const QString code = tree->GetItemText(row, 0);
            EXPECT_EQ(view.GetHelpTopic(), 10000 + code.mid(1, 2).toInt());
            EXPECT_EQ(box.Asked().size(), asked + 1);
            ASSERT_NE(view.ContextMenu(), nullptr);
            view.ContextMenu()->close();
        } else {
            EXPECT_EQ(box.Asked().size(), asked);
            EXPECT_EQ(view.ContextMenu(), nullptr);
        }
        view.SetMachine(nullptr);
    }
}

// The drive reads its status blocks on the link's threads; the answers reach the list as the main
// frame relays them.
TEST_F(RunParam, ARunningSimulatedDriveShowsLiveValues)
{
    Simulation sim({{"KV300", "1.00", "127.0.0.2"}});
    ASSERT_TRUE(sim.Ok());
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_MODBUS_TCP, "pump"));
    CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    m.SetAddress(1);
    view.SetMachine(&m);
    ASSERT_TRUE(m.ConnectModbusTcp(Ip("127.0.0.2"), sim.TcpPort(0), 1));
    const int reg1 = Reg(m, 1);
    size_t relayed = 0;
    auto relay = [&] {
        const std::vector<Message> all = sink.Messages();
        for (; relayed < all.size(); ++relayed) {
            const Message& msg = all[relayed];
            if (msg.msg == WM_MACHINE_STATUS_VALUE)
                view.UpdateBlock(static_cast<int>(msg.lParam));
        }
    };
    ASSERT_TRUE(sink.WaitFor([&](const std::vector<Message>& all) {
        return std::any_of(all.begin(), all.end(), [&](const Message& msg) {
            return msg.msg == WM_MACHINE_STATUS_VALUE && (msg.lParam & 0xFFFF) <= reg1 &&
                   reg1 < (msg.lParam & 0xFFFF) + (msg.lParam >> 16);
        });
    }));
    relay();
    m.Stop();
    relay();
    // The last block read is what the rows show.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NE(Value(i), QString()) << i;
        EXPECT_EQ(Value(i), m.FormatStatusValue(i)) << i;
    }
}

// The marked list on each link of a simulated KV300: the mark is kept on both, but only the
// Modbus-TCP drive adds the cyclic read of the parameter's run.
TEST(MarkedParaLink, AMarkOnAUdpLinkAddsNoRead)
{
    LoadShippedModels();
    SettingsFile settings{{{"ETH-TIME_OUT", "300"}, {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
    TaskRecorder tasks;
    Simulation sim({{"KV300", "1.00", "127.0.0.2"}});
    ASSERT_TRUE(sim.Ok());
    CFormViewSelectPara list;
    for (int link : {COMM_TYPE_ETHERNET_UDP, COMM_TYPE_MODBUS_TCP}) {
        SCOPED_TRACE(link);
        DriveFolder folder(Record("KV300", "1.00", link));
        CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
        m.SetConverterFile(folder.File());
        sink.Clear();
        if (link == COMM_TYPE_ETHERNET_UDP) {
            m.SetAddress(Ip("127.0.0.2"));
            ASSERT_TRUE(m.ConnectUdp(sim.UdpPort(0), static_cast<u16>(sim.UdpPort(0) + 1)));
        } else {
            m.SetAddress(1);
            ASSERT_TRUE(m.ConnectModbusTcp(Ip("127.0.0.2"), sim.TcpPort(0), 1));
        }
        ASSERT_TRUE(Eventually([&] { return m.GetConnState() == MACHINE_STATE_CONNECTED; }));
        const int reg = m.IndexToAddress(1, 1);
        tasks.Clear();
        list.SetMachine(&m);
        list.AddMarked(1, 1);
        EXPECT_EQ(list.RowCount(), 1);
        EXPECT_EQ(folder.File()->GetMarkCount(), 1);
        int cyclic = 0;
        for (const auto& q : tasks.Tasks())
            if (q.accepted && q.task.nPeriod == WATCH_READ_PERIOD_MS && q.task.nRegister <= reg &&
                reg < q.task.nRegister + q.task.nCount)
                ++cyclic;
        EXPECT_EQ(cyclic, link == COMM_TYPE_ETHERNET_UDP ? 0 : 1);
        list.SetMachine(nullptr);
        m.Stop();
    }
}

} // namespace
