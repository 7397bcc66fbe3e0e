// Parameter transfer against simulated drives on Modbus RTU (a pseudo-terminal) and UDP: what a
// download and an upload queue and move, the results and progress they report, records that
// must not be written, time-outs on a shared link, late answers, and the function-code file.
#include "MachineTestSupport.h"

#include "CrtText.h"

#include <filebase/DataFile.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

using namespace machinetest;

namespace {

QString Text(const char* key) { return ModelText(QLatin1String(key)); }

// A record of the function-code file: (group, index) with its flag and value.
tagValueInfo Param(int group, int index, int value, int flag = 1)
{
    tagValueInfo r;
    r.nStrCount = 0;
    r.nValCount = 2;
    // The head word packs group, index and flag as group<<24, index<<16 and flag, so Param(1, 2,
    // v) gives 0x01020001. The sum is built in unsigned arithmetic and cast once at the end, which
    // keeps large group numbers clear of signed overflow.
    r.nValue[0] = static_cast<int32_t>((static_cast<u32>(group) << 24) + (static_cast<u32>(index) << 16) +
                                       static_cast<u32>(flag));
    r.nValue[1] = value;
    return r;
}

// A header record carries one text and no values. That is what tells it from a parameter record,
// which has two values and no text.
tagValueInfo Header(const std::string& text)
{
    tagValueInfo r;
    r.nStrCount = 1;
    r.nValCount = 0;
    r.strText[0] = text;
    return r;
}

// The pointers refer into the caller's vector. It must outlive their use and must not grow in
// between, because a reallocation would leave them dangling.
std::vector<const tagValueInfo*> Pointers(const std::vector<tagValueInfo>& records)
{
    std::vector<const tagValueInfo*> out;
    for (const tagValueInfo& r : records)
        out.push_back(&r);
    return out;
}

// One simulated drive and one drive object linked to it.
class LinkedDrive {
public:
    // Members are built in the order they are declared, so the simulator is running, and the
    // KIVORA_COM variable for its serial port is set, before the drive object exists. Inside the
    // constructor `ip` names the text parameter; the converted address is reached as this->ip.
    LinkedDrive(int link, int com, const char* ip, const std::string& model = "KV300",
                const std::string& version = "1.00", std::vector<std::pair<std::string, std::string>> values = {})
        : link(link), sim({{model, version, ip, com}}, std::move(values)), folder(Record(model, version, link)),
          machine(QString::fromStdString(model), QString::fromStdString(version)), com(com), ip(Ip(ip))
    {
        machine.SetConverterFile(folder.File());
        // The address is the drive's IP on UDP and its station number on serial. Simulation gives
        // each simulated drive station 1, so the serial address has to be 1 as well.
        machine.SetAddress(link == COMM_TYPE_ETHERNET_UDP ? this->ip : 1);
    }
    // The drive is stopped while the folder it points to and the simulator it talks to still
    // exist; both are destroyed after the machine.
    ~LinkedDrive() { machine.Stop(); }
    bool Connect()
    {
        // The port is only known once the simulator has started, since Simulation is created here
        // with port 0 and picks a free one.
        if (link == COMM_TYPE_ETHERNET_UDP)
            return machine.ConnectUdp(sim.UdpPort(0), static_cast<u16>(sim.UdpPort(0) + 1));
        tagSerialInfo s;
        s.nPort = com;
        return machine.ConnectSerial(s);
    }
    int link;
    Simulation sim;
    DriveFolder folder;
    CMachine machine;
    int com;
    u32 ip;
};

// The writes and reads a simulated drive was asked for, outside the link's own traffic.
std::vector<drivesim::SimDrive::Request> ParameterRequests(Simulation& sim, bool writes)
{
    std::vector<drivesim::SimDrive::Request> out;
    // TakeSeen empties the record, so one call uses up reads and writes alike, and a later call
    // only finds newer requests. Registers follow group * 256 + index (P01.02 is 258), so the
    // range 256 to 0x1FFF keeps groups 1 to 31.
    for (auto& r : sim.TakeSeen(0))
        if (r.write == writes && r.start >= 256 && r.start < 0x2000)
            out.push_back(r);
    return out;
}

// Copies the results under the drive's lock, because answers complete them from another thread.
// The copies stay valid after the drive clears its list.
std::vector<tagDownResult> Results(const CMachine& m)
{
    std::lock_guard<std::recursive_mutex> g(m.Lock());
    std::vector<tagDownResult> out;
    for (int i = 0; i < m.GetTransferResultCount(); ++i)
        out.push_back(*m.GetTransferResult(i));
    return out;
}

// The lParam of a progress message is the number of finished blocks, or -1 when the message
// completes no block. The values come back in the order they were posted.
std::vector<std::int64_t> Progress(const RecordingSink& sink, const CMachine* m)
{
    std::vector<std::int64_t> out;
    for (const Message& msg : sink.Messages())
        if (msg.machine == m && msg.msg == WM_MACHINE_TRANSFER_PROGRESS)
            out.push_back(msg.lParam);
    return out;
}

// Searches everything recorded since the last Clear, so a value posted before the call counts too.
// Clear the sink first when an earlier transfer may have posted the same number. The condition
// runs under the sink's lock and must therefore use the list it is given instead of calling
// Messages().
bool WaitForProgress(RecordingSink& sink, const CMachine* m, std::int64_t value, int ms = 15000)
{
    return sink.WaitFor(
        [&](const std::vector<Message>& all) {
            return std::any_of(all.begin(), all.end(), [&](const Message& x) {
                return x.machine == m && x.msg == WM_MACHINE_TRANSFER_PROGRESS && x.lParam == value;
            });
        },
        ms);
}

std::vector<tagTaskItem> TransferTasks(const TaskRecorder& tasks, const CMachine* m)
{
    std::vector<tagTaskItem> out;
    // Transfer tasks are recognised by the top four bits of their id, all set. Tasks the library
    // refused are returned as well, since `accepted` is not looked at here.
    for (const auto& q : tasks.Tasks())
        if (q.machine == m && (static_cast<u32>(q.task.nID) & 0xF0000000u) == 0xF0000000u)
            out.push_back(q.task);
    return out;
}

// A drive type of the test's own: group 1 of `count` parameters at consecutive registers from
// 1000, group 2 of one parameter at 2000.
class TestModel {
public:
    // Builds the model in memory, without a database file. The row goes into the shared model list
    // and is not taken out again, so each test picks a name of its own.
    TestModel(const QString& name, int count) : name(name)
    {
        CMachineConfigList* list = GetMachineConfigList();
        auto row = std::make_unique<tagMachineListItem>();
        row->machineName = name;
        row->ethAddr = 900;
        row->comAddr = 901;
        row->controlAddr = 8192;
        row->faultType = 1;
        row->statusType = 1;
        row->factoryGroup = 99;
        row->machineCode = -1;
        // The current row count is used as the index, which puts the new row behind the shipped
        // models.
        list->SetRow(std::move(row), list->GetRowCount());
        data = list->GetOrCreate(name, QStringLiteral("1.00"));
        data->statusTable = std::make_shared<tagStatusTable>();
        data->alarmTable = std::make_shared<tagAlarmTable>();
        data->loaded = true;
        CFunCodeGroup* g1 = data->GetGroup(1);
        // The registers follow each other without a gap, so a UDP download can join the whole
        // group into one run. Group 2 at 2000 lies apart and always needs a block of its own.
        for (int i = 0; i < count; ++i)
            g1->AddParameter(1000 + i, 1000 + i, i, QStringLiteral("p"), QStringLiteral("0"), QStringLiteral("0"),
                             QStringLiteral("60000"), QStringLiteral("-"), 1, 0, 0, 1);
        CFunCodeGroup* g2 = data->GetGroup(2);
        g2->AddParameter(2000, 2000, 0, QStringLiteral("q"), QStringLiteral("0"), QStringLiteral("0"),
                         QStringLiteral("60000"), QStringLiteral("-"), 1, 0, 0, 1);
    }
    QString name;
    CFunCodeData* data;
};

// A drive of a test model on UDP at an address where nothing answers.
struct QuietDrive {
    explicit QuietDrive(const QString& model, const char* ip = "127.0.0.9")
        : folder(Record(model.toStdString(), "1.00", COMM_TYPE_ETHERNET_UDP)), machine(model, QStringLiteral("1.00"))
    {
        // The bind address is a process-wide default and has to be set before ConnectUdp opens the
        // channel. The destructor puts it back to 0 for the tests that follow.
        CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
        machine.SetConverterFile(folder.File());
        machine.SetAddress(Ip(ip));
        // The outcome is kept in a field because a GoogleTest ASSERT cannot be used in a
        // constructor. The test has to assert `connected` itself.
        connected = machine.ConnectUdp(0, 0);
    }
    ~QuietDrive()
    {
        machine.Stop();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
    }
    DriveFolder folder;
    CMachine machine;
    bool connected = false;
};

} // namespace

// Common ground of the transfer tests. The settings file, the sink and the task recorder are
// members, so they are in place before a test creates a drive and are still there when the drives
// local to the test body are destroyed.
class TransferTest : public ::testing::Test {
protected:
    // The models are loaded by the first call in the test program; later calls return at once.
    void SetUp() override { LoadShippedModels(); }
    // Hidden-parameter mode is global. Resetting it here also covers a test that left early
    // through a failed ASSERT while the mode was on.
    void TearDown() override { SetHiddenParamMode(false); }
    // RETRY-CONNECT is off by default here, which decides how a time-out ends: the drive posts
    // WM_MACHINE_LINK_LOST instead of being suspended. The test that needs the other behaviour
    // loads its own settings.
    SettingsFile settings{{{"COM-TIME_OUT", "400"},
                           {"COM-RETRY", "2"},
                           {"ETH-TIME_OUT", "300"},
                           {"ETH-RETRY", "3"},
                           {"FUNCODE-TIME", "0"},
                           {"RETRY-CONNECT", "FALSE"}}};
    RecordingSink sink;
    TaskRecorder tasks;
};

// Runs each test once per link type. The parameter is the communication type, used both for the
// drive's record and for choosing how to connect.
class MachineTransfer : public TransferTest, public ::testing::WithParamInterface<int> {
protected:
    bool Udp() const { return GetParam() == COMM_TYPE_ETHERNET_UDP; }
};

// The prefix is empty, so the tests are named after the suite, with Rtu or Udp at the end in place
// of a bare index.
INSTANTIATE_TEST_SUITE_P(, MachineTransfer, ::testing::Values(COMM_TYPE_SERIAL, COMM_TYPE_ETHERNET_UDP),
                         [](const auto& info) { return std::string(info.param == COMM_TYPE_SERIAL ? "Rtu" : "Udp"); });

TEST_P(MachineTransfer, DownloadWritesOnePerParameterOnSerialAndRunsOnUdp)
{
    LinkedDrive d(GetParam(), 61, "127.0.0.2");
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    // The wait also looks at messages already recorded, so it does not matter if the link came up
    // before this line is reached.
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;
    // Connecting queues tasks and sends requests of its own. Both records are emptied here, so
    // that what is checked below comes after this point.
    tasks.Clear();
    d.sim.TakeSeen(0);

    // P01.02 is named twice: the later value counts, and it is written once. Unticked records,
    // the header and the hidden factory group are passed over.
    const std::vector<tagValueInfo> file = {
        Header("KV300_1.00"), Param(1, 2, 100),   Param(1, 3, 300), Param(1, 4, 50, 0),
        Param(5, 0, 3),       Param(99, 2, 1100), Param(1, 2, 250),
    };
    // Download returns the number of blocks handed to the library, not the number of parameters.
    // Three parameters remain here: three blocks on serial, two on UDP.
    const int handed = m.Download(Pointers(file));
    struct Expected {
        int reg;
        int count;
        std::vector<u16> words;
    };
    // P01.02 and P01.03 are registers 258 and 259. As neighbours they share one request with
    // function code 7 on UDP, while serial sends one request with function code 6 for each. P05.00
    // is register 1280 and stands alone on both links.
    const std::vector<Expected> expected =
        Udp() ? std::vector<Expected>{{258, 2, {250, 300}}, {1280, 1, {3}}}
              : std::vector<Expected>{{258, 1, {250}}, {259, 1, {300}}, {1280, 1, {3}}};
    EXPECT_EQ(handed, static_cast<int>(expected.size()));
    const auto queued = TransferTasks(tasks, &m);
    ASSERT_EQ(queued.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const tagTaskItem& t = queued[i];
        EXPECT_EQ(t.nType, TASK_TYPE_ONCE_FIRST);
        EXPECT_EQ(t.byFunCode, Udp() ? 7 : 6);
        EXPECT_EQ(t.nRegister, expected[i].reg);
        EXPECT_EQ(t.nCount, expected[i].count);
        // The id is made from the block itself: two registers from 258 give 0xF0000000 + 0x20000 +
        // 0x102 = 0xF0020102. The leading F is what TransferTasks and the deletion by id range
        // rely on.
        EXPECT_EQ(static_cast<u32>(t.nID),
                  0xF0000000u + (static_cast<u32>(expected[i].count) << 16) + static_cast<u32>(expected[i].reg));
        // Transfer tasks carry 3 and 1000 on both links, whatever the settings say; the fixture
        // has 2 and 400 for serial, and 3 and 300 for UDP.
        EXPECT_EQ(t.byRetry, 3);
        EXPECT_EQ(t.wTimeOut, 1000);
        EXPECT_EQ(std::vector<u16>(t.wData, t.wData + t.nCount), expected[i].words);
    }

    // Progress equal to the number of blocks is the last completion, so the results can be read
    // after it without racing the answers.
    ASSERT_TRUE(WaitForProgress(sink, &m, static_cast<std::int64_t>(expected.size())));
    EXPECT_EQ(m.GetDoneResultCount(), m.GetTransferResultCount());
    const auto results = Results(m);
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_TRUE(results[i].ok && results[i].done) << i;
        EXPECT_EQ(results[i].text, Text("IDS_CMachine_str30"));
        EXPECT_EQ(results[i].start, expected[i].reg);
        EXPECT_EQ(results[i].count, expected[i].count);
    }
    // The drive holds the values; the drive object's table is left to the next read.
    EXPECT_EQ(d.sim.DriveAt(0).ParamRaw(1, 2), 250);
    EXPECT_EQ(d.sim.DriveAt(0).ParamRaw(1, 3), 300);
    EXPECT_EQ(d.sim.DriveAt(0).ParamRaw(5, 0), 3);
    // Compares what the drive was really asked to write, in order. A missing, extra or repeated
    // write would show up as a different list.
    std::vector<std::pair<int, std::vector<u16>>> writes;
    for (const auto& r : ParameterRequests(d.sim, true))
        writes.push_back({r.start, r.values});
    std::vector<std::pair<int, std::vector<u16>>> want;
    for (const Expected& e : expected)
        want.push_back({e.reg, e.words});
    EXPECT_EQ(writes, want);
}

TEST_P(MachineTransfer, ACraftedFileWritesNothingItMustNot)
{
    LinkedDrive d(GetParam(), 62, "127.0.0.3");
    ASSERT_TRUE(d.sim.Ok());
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;

    // Written to a *.dat file and read back as the import hands it over.
    const std::string path = (std::filesystem::path(d.folder.Folder()) / "crafted.dat").string();
    {
        tagValueInfo noValue = Param(1, 3, 0);
        noValue.nValCount = 1;
        const std::vector<tagValueInfo> records = {
            Header("KV300_1.00"),
            Param(120, 5, 1),     // no group 120
            Param(1, 50, 1),      // group 1 has no index 50
            Param(6, 4, 10),      // read-only
            Param(1, 2, 600),     // 60.0 above the limit of 50.0
            Param(5, 8, 0xF000),  // -409.6 below the limit of -100.0 (a signed parameter)
            Param(5, 4, 16),      // hexadecimal 0x0010 above 15
            noValue,              // a ticked record without its value
            Param(99, 2, 0xFFFF), // the hidden factory group: passed over
        };
        // The writing object is saved and gone at the end of this block, before the same path is
        // opened for reading.
        CDataFile out;
        ASSERT_EQ(out.Open(path, true), ERR_OK);
        for (const tagValueInfo& r : records)
            ASSERT_TRUE(out.AddTip(r, false, false));
        ASSERT_TRUE(out.Save());
    }
    CDataFile in;
    ASSERT_EQ(in.Open(path, false), ERR_OK);
    std::vector<const tagValueInfo*> list;
    // The list only borrows the records, which belong to `in`, so that object has to stay alive
    // until Download has returned.
    for (const auto& r : *in.GetAllTip())
        list.push_back(r.get());
    ASSERT_EQ(list.size(), 9u);

    tasks.Clear();
    d.sim.TakeSeen(0);
    EXPECT_EQ(m.Download(list), 0);
    EXPECT_TRUE(TransferTasks(tasks, &m).empty());
    // Seven of the nine records leave a result, in file order; the header and the hidden group
    // leave none. The start is -1 where the parameter or its value is missing. A known parameter
    // that is read-only or out of limits is reported with its register, as P06.04 with 6 * 256 + 4
    // = 1540.
    const std::vector<std::pair<QString, int>> expected = {
        {Text("IDS_CMachine_str69").arg(QStringLiteral("P120.05")), -1},
        {Text("IDS_CMachine_str69").arg(QStringLiteral("P01.50")), -1},
        {Text("IDS_CMachine_str70").arg(QStringLiteral("P06.04")), 1540},
        {Text("IDS_CMachine_str71").arg(QStringLiteral("P01.02")), 258},
        {Text("IDS_CMachine_str71").arg(QStringLiteral("P05.08")), 1288},
        {Text("IDS_CMachine_str71").arg(QStringLiteral("P05.04")), 1284},
        {Text("IDS_CMachine_str69").arg(QStringLiteral("P01.03")), -1},
    };
    const auto results = Results(m);
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_FALSE(results[i].ok) << i;
        EXPECT_TRUE(results[i].done) << i;
        EXPECT_EQ(results[i].text, expected[i].first) << i;
        EXPECT_EQ(results[i].start, expected[i].second) << i;
    }
    // Expected and actual texts come from the same language table, so a missing key would compare
    // empty with empty and pass. This line rules that out.
    EXPECT_FALSE(results[0].text.isEmpty());
    EXPECT_TRUE(ParameterRequests(d.sim, true).empty());

    // The same values inside their limits are written.
    const std::vector<tagValueInfo> fine = {Param(1, 2, 500), Param(5, 8, 0xFC18), Param(5, 4, 15)};
    // These values sit exactly on the limits: 500 is 50.0, and 0xFC18 is -1000 as a signed 16-bit
    // number, so -100.0. Registers 258, 1288 and 1284 are not neighbours, which makes three blocks
    // on UDP as well.
    EXPECT_EQ(m.Download(Pointers(fine)), 3);
    ASSERT_TRUE(WaitForProgress(sink, &m, 3));
    for (const auto& r : Results(m))
        EXPECT_TRUE(r.ok) << r.start;
    // ParamRaw gives the unsigned 16-bit word, so a negative parameter is compared in its raw
    // form.
    EXPECT_EQ(d.sim.DriveAt(0).ParamRaw(5, 8), 0xFC18);
}

TEST_P(MachineTransfer, ValuesTheDriveRefusesAreReportedPerBlock)
{
    LinkedDrive d(GetParam(), 63, "127.0.0.4");
    ASSERT_TRUE(d.sim.Ok());
    bool quit = false;
    d.sim.Sim().Execute("run 1", &quit); // P01.05 may change only while the drive stands still
    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    CMachine& m = d.machine;
    const std::vector<tagValueInfo> file = {Param(1, 4, 100), Param(1, 5, 1), Param(1, 6, 1), Param(5, 0, 2)};
    const int blocks = m.Download(Pointers(file));
    // P01.04 to P01.06 are registers 260 to 262: one run on UDP, three single writes on serial.
    // P05.00 adds one block on either link.
    ASSERT_EQ(blocks, Udp() ? 2 : 4);
    ASSERT_TRUE(WaitForProgress(sink, &m, blocks));
    // The text for a refused write has the drive's error text filled in; error code 6 is the one
    // returned for a parameter that may not change while running.
    const QString refused = Text("IDS_CMachine_str32").arg(m.ErrorText(6));
    struct Expected {
        int reg;
        bool ok;
    };
    // On UDP the run P01.04..P01.06 is checked by the drive as a whole.
    const std::vector<Expected> expected =
        Udp() ? std::vector<Expected>{{260, false}, {1280, true}}
              : std::vector<Expected>{{260, true}, {261, false}, {262, true}, {1280, true}};
    const auto results = Results(m);
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].start, expected[i].reg);
        EXPECT_TRUE(results[i].done);
        EXPECT_EQ(results[i].ok, expected[i].ok) << results[i].start;
        EXPECT_EQ(results[i].text, expected[i].ok ? Text("IDS_CMachine_str30") : refused) << results[i].start;
    }
    // A refused block does not stop the transfer; the blocks behind it are still written.
    EXPECT_EQ(d.sim.DriveAt(0).ParamRaw(5, 0), 2);
    // P01.04 would be acceptable by itself, and serial writes it as 100. On UDP it shares its
    // request with the refused P01.05, so the drive keeps the old 0.
    EXPECT_EQ(d.sim.DriveAt(0).ParamRaw(1, 4), Udp() ? 0 : 100);
}

TEST_P(MachineTransfer, UploadReadsEveryRunOutsideTheHiddenGroup)
{
    LinkedDrive d(GetParam(), 64, "127.0.0.5", "KV300", "1.00",
                  {{"P01.02", "12.5"}, {"P05.05", "0.250"}, {"P99.02", "1.100"}});
    ASSERT_TRUE(d.sim.Ok());
    CMachine& m = d.machine;
    // Before the link is up nothing is read and the previous results stay.
    const std::vector<tagValueInfo> one = {Param(1, 2, 1)};
    // Nothing is handed over without a link, yet the block is entered as a failed result. That
    // entry is what shows below that UploadAll left the list alone.
    EXPECT_EQ(m.Download(Pointers(one)), 0);
    ASSERT_EQ(m.GetTransferResultCount(), 1);
    EXPECT_EQ(Results(m)[0].text, Text("IDS_CMachine_str68"));
    m.UploadAll();
    EXPECT_EQ(m.GetTransferResultCount(), 1);

    ASSERT_TRUE(d.Connect());
    ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_CONN_STATE, MACHINE_STATE_CONNECTED));
    // Both recorders are emptied, as the failed download and the connecting left entries that the
    // checks and waits below would otherwise find.
    tasks.Clear();
    sink.Clear();
    // The user interface walks the results while the answers complete them.
    std::atomic<bool> stop{false};
    // A result pointer may only be used while the drive's lock is held, since answers change the
    // text and flags in place. The lock is taken for one whole walk and given back between walks,
    // so that the answers can get in.
    std::thread reader([&] {
        while (!stop) {
            std::lock_guard<std::recursive_mutex> g(m.Lock());
            for (int i = 0; i < m.GetTransferResultCount(); ++i) {
                const tagDownResult* r = m.GetTransferResult(i);
                (void)r->text.size();
                (void)r->done;
            }
        }
    });
    m.UploadAll();
    // Exports read the table while the answers write it.
    const QString during = QString::fromStdString((std::filesystem::path(d.folder.Folder()) / "during.dat").string());
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(m.ExportParameters(during));
    // The upload is expected to use the drive's own read runs without those of group 99, in the
    // same order and with the same lengths.
    std::vector<tagReadRun> runs;
    for (const tagReadRun& r : m.GetReadRuns())
        if (r.group != 99)
            runs.push_back(r);
    ASSERT_FALSE(runs.empty());
    const auto queued = TransferTasks(tasks, &m);
    ASSERT_EQ(queued.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(queued[i].nType, TASK_TYPE_ONCE);
        EXPECT_EQ(queued[i].byFunCode, 3);
        EXPECT_EQ(queued[i].nRegister, runs[i].start);
        EXPECT_EQ(queued[i].nCount, runs[i].count);
        // A single read covers at most 100 registers on UDP and 16 on serial.
        EXPECT_LE(queued[i].nCount, Udp() ? 100 : 16);
        EXPECT_EQ(queued[i].byRetry, 3);
        EXPECT_EQ(queued[i].wTimeOut, 1000);
    }
    const bool finished = WaitForProgress(sink, &m, static_cast<std::int64_t>(runs.size()));
    // The reader is stopped and joined before the outcome of the wait is asserted, so it is no
    // longer walking the drive's results when the test returns.
    stop = true;
    reader.join();
    ASSERT_TRUE(finished);
    for (const auto& r : Results(m)) {
        EXPECT_TRUE(r.ok && r.done) << r.start;
        EXPECT_EQ(r.text, Text("IDS_CMachine_str29"));
    }
    // The table holds raw numbers with the decimal point dropped: 12.5 has one decimal and becomes
    // 125, 0.250 has three and becomes 250.
    EXPECT_EQ(m.GetValue(1, 2), 125);
    EXPECT_EQ(m.GetValue(5, 5), 250);
    EXPECT_NE(m.GetValue(99, 2), 1100); // the hidden group is not read
    {
        // An upload also stores the values in the drive's file. The answers write there too, so
        // the test reads it under the drive's lock.
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        EXPECT_EQ(d.folder.File()->GetConfig(1, 2), 125);
    }
    // Each block is announced with its own count.
    std::multiset<std::int64_t> announced, wanted;
    for (const Message& msg : sink.Of(WM_MACHINE_VALUE_CHANGED))
        announced.insert(msg.lParam);
    for (const tagReadRun& r : runs) {
        // AddressToIndex returns the group in the upper half and the index in the lower 16 bits.
        // The message packs group<<24, index<<16 and count, so 16 parameters from P01.00 are
        // announced as 0x01000010.
        const int code = m.AddressToIndex(r.start);
        wanted.insert((static_cast<std::int64_t>(code >> 16) << 24) | ((code & 0xFFFF) << 16) | r.count);
    }
    // Each wanted announcement has to be there, but others may be present too, so the two sets are
    // not compared for equality.
    for (std::int64_t w : wanted)
        EXPECT_TRUE(announced.count(w)) << std::hex << w;
    EXPECT_TRUE(ParameterRequests(d.sim, true).empty());
}

TEST_F(TransferTest, WithoutAChannelEveryBlockFailsAndNothingIsQueued)
{
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_SERIAL));
    CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    const std::vector<tagValueInfo> file = {Param(1, 2, 10), Param(1, 3, 20), Param(6, 4, 1)};
    EXPECT_EQ(m.Download(Pointers(file)), 0);
    EXPECT_TRUE(tasks.Tasks().empty());
    const auto results = Results(m);
    ASSERT_EQ(results.size(), 3u);
    // The refused record comes first although it is last in the file: records are checked before
    // the accepted ones are made into blocks, and the blocks' results follow.
    EXPECT_EQ(results[0].text, Text("IDS_CMachine_str70").arg(QStringLiteral("P06.04")));
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_TRUE(results[i].done && !results[i].ok);
        EXPECT_EQ(results[i].text, Text("IDS_CMachine_str68"));
        // With i from 1 to 2 this gives registers 258 and 259, one result per parameter as the
        // record says serial.
        EXPECT_EQ(results[i].start, static_cast<int>(257 + i));
    }
    // A failed block counts as done, so the transfer is complete even though nothing was sent.
    EXPECT_EQ(m.GetDoneResultCount(), 3);
    EXPECT_EQ(m.GetTransferResult(3), nullptr);
    EXPECT_EQ(m.GetTransferResult(-1), nullptr);
    // Nothing ticked: nothing at all.
    const std::vector<tagValueInfo> none = {Header("KV300_1.00"), Param(1, 2, 10, 0)};
    // The three results of the call before are gone as well: Download starts a new list even when
    // no record is ticked.
    EXPECT_EQ(m.Download(Pointers(none)), 0);
    EXPECT_EQ(m.GetTransferResultCount(), 0);
}

TEST_F(TransferTest, ABlockTheLibraryRefusesIsDoneAndFailedAtOnce)
{
    // A drive whose record says Ethernet UDP but which was linked over a serial line: its runs
    // are no requests a serial channel can carry.
    Simulation sim({{"KV300", "1.00", "127.0.0.7", 65}});
    ASSERT_TRUE(sim.Ok());
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP));
    CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    m.SetAddress(1);
    tagSerialInfo s;
    s.nPort = 65;
    ASSERT_TRUE(m.ConnectSerial(s));
    const std::vector<tagValueInfo> file = {Param(1, 2, 100), Param(1, 3, 200), Param(5, 0, 4)};
    // The count includes the block the library turns down. P01.02 and P01.03 form one run because
    // the record says UDP, and P05.00 forms the other.
    EXPECT_EQ(m.Download(Pointers(file)), 2);
    {
        const auto results = Results(m);
        ASSERT_EQ(results.size(), 2u);
        // The refusal is known while Download is still running, so this result is final without
        // waiting for any message.
        EXPECT_TRUE(results[0].done && !results[0].ok);
        EXPECT_EQ(results[0].text, Text("IDS_CMachine_str72"));
        // A refused block moves the progress on like an answered one. Without that the count would
        // never reach 2 and the wait below would time out.
        EXPECT_EQ(Progress(sink, &m).front(), 1);
    }
    ASSERT_TRUE(WaitForProgress(sink, &m, 2));
    const auto results = Results(m);
    EXPECT_TRUE(results[1].ok && results[1].done);
    // The refused run does not hold up the single parameter behind it, which reaches the drive,
    // while P01.02 keeps its old value.
    EXPECT_EQ(sim.DriveAt(0).ParamRaw(5, 0), 4);
    EXPECT_EQ(sim.DriveAt(0).ParamRaw(1, 2), 0);
    m.Stop();
}

TEST_F(TransferTest, UdpRunsFitOneRequestAndRepeatedRecordsAreMerged)
{
    // A group holds at most 100 parameters: its longest run is the longest request UDP takes.
    TestModel model(QStringLiteral("XFERCAP"), 100);
    QuietDrive d(model.name);
    ASSERT_TRUE(d.connected);
    CMachine& m = d.machine;
    std::vector<tagValueInfo> file;
    // Parameter i gets the value i + 1, so a word that slipped to another place in the request
    // would be noticed. Only index 7 differs, with 777 in place of 8.
    for (int i = 0; i < 100; ++i)
        file.push_back(Param(1, i, i + 1));
    file.push_back(Param(1, 7, 777)); // named again: the later value is written, once
    file.push_back(Param(1, 100, 1)); // past the group
    file.push_back(Param(2, 0, 5));
    tasks.Clear();
    // Registers 1000 to 1099 make one block and register 2000 the other. The repeated record and
    // the one past the group add none.
    EXPECT_EQ(m.Download(Pointers(file)), 2);
    const auto queued = TransferTasks(tasks, &m);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].nRegister, 1000);
    EXPECT_EQ(queued[0].nCount, 100);
    EXPECT_EQ(queued[0].wData[6], 7);
    EXPECT_EQ(queued[0].wData[7], 777);
    EXPECT_EQ(queued[0].wData[99], 100);
    EXPECT_EQ(queued[1].nRegister, 2000);
    EXPECT_EQ(queued[1].nCount, 1);
    EXPECT_EQ(queued[1].wData[0], 5);
    for (const auto& q : tasks.Tasks())
        EXPECT_TRUE(q.accepted);
    // The two blocks and the refused P01.100, whose result stands in front of them.
    ASSERT_EQ(m.GetTransferResultCount(), 3);
    EXPECT_EQ(Results(m)[0].text, Text("IDS_CMachine_str69").arg(QStringLiteral("P01.100")));

    // Clearing with the tasks drops every queued transfer task of the drive.
    m.ClearTransferResults(true);
    EXPECT_EQ(m.GetTransferResultCount(), 0);
    const auto mods = tasks.Modifications();
    ASSERT_FALSE(mods.empty());
    EXPECT_EQ(mods.back().action.nAction, ACTION_ADDRESS_ID_RANGE);
    // The range spans the ids of the transfer tasks: 100 registers from 1000, for example, have
    // the id 0xF06403E8. The action also carries the drive's address, as ids are built from
    // register and count and say nothing about which drive they belong to.
    EXPECT_EQ(static_cast<u32>(mods.back().action.nIDFrom), 0xF0000000u);
    EXPECT_EQ(static_cast<u32>(mods.back().action.nIDTo), 0xFF000000u);
    EXPECT_EQ(mods.back().value, TASK_STATE_DELETE);
    EXPECT_EQ(mods.back().action.dwAddress, m.GetAddress());
}

TEST_F(TransferTest, AnswersCompleteTheirBlockOnce)
{
    TestModel model(QStringLiteral("XFERANS"), 5);
    QuietDrive d(model.name);
    ASSERT_TRUE(d.connected);
    CMachine& m = d.machine;
    const QString waitingRead = Text("IDS_CMachine_str28");
    struct Row {
        const char* what;
        u8 functionCode;
        int reg;
        int count;
        u8 result;
        bool ok;
        QString text;
        bool valueChanged;
    };
    // Each row is one answer passed straight to the drive's callback. Result 0 means success and
    // other values are error codes. The last row names registers the model does not have: its
    // block is finished but not ok, and keeps the waiting text.
    const std::vector<Row> rows = {
        {"read", 3, 1000, 5, 0, true, Text("IDS_CMachine_str29"), true},
        {"read refused", 3, 2000, 1, 3, false, Text("IDS_CMachine_str31").arg(m.ErrorText(3)), false},
        {"write", 7, 1000, 2, 0, true, Text("IDS_CMachine_str30"), false},
        {"write refused", 7, 1001, 1, 6, false, Text("IDS_CMachine_str32").arg(m.ErrorText(6)), false},
        {"no parameter of the model", 3, 5000, 2, 0, false, waitingRead, false},
    };
    u16 words[5] = {11, 12, 13, 14, 15};
    for (const Row& row : rows) {
        // Leaves exactly one open block per row, and drops the read task queued for the row
        // before.
        m.ClearTransferResults(true);
        auto r = std::make_unique<tagDownResult>();
        r->text = waitingRead;
        r->start = row.reg;
        r->count = row.count;
        // Ownership of the result passes to the drive, and `r` is empty afterwards. The write rows
        // use the same call, because a block is found by its start and count, while the function
        // code of the answer only decides the text and whether values are stored.
        m.QueueUploadRead(std::move(r));
        ASSERT_EQ(m.GetTransferResultCount(), 1) << row.what;
        sink.Clear();
        // The callback runs on the test's own thread, so its effects can be checked right after it
        // without waiting.
        CMachine::OnTransferAnswer(&m, 0, m.GetAddress(), row.functionCode, row.reg, row.count, words, 0,
                                   COMMU_ETHERNET_UDP, COMMU_CONNECTED, row.result);
        const auto results = Results(m);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].done) << row.what;
        EXPECT_EQ(results[0].ok, row.ok) << row.what;
        EXPECT_EQ(results[0].text, row.text) << row.what;
        EXPECT_EQ(Progress(sink, &m), std::vector<std::int64_t>{1}) << row.what;
        EXPECT_EQ(sink.Of(WM_MACHINE_VALUE_CHANGED).size(), row.valueChanged ? 1u : 0u) << row.what;
        if (row.valueChanged) {
            // Group 1, index 0 and five values: 0x01000005.
            EXPECT_EQ(sink.Of(WM_MACHINE_VALUE_CHANGED)[0].lParam, (1 << 24) | 5);
        }

        // A second answer for a block that is done finds nothing to complete.
        sink.Clear();
        CMachine::OnTransferAnswer(&m, 0, m.GetAddress(), row.functionCode, row.reg, row.count, words, 0,
                                   COMMU_ETHERNET_UDP, COMMU_CONNECTED, row.result);
        // A progress of -1 says that the answer completed no block.
        EXPECT_EQ(Progress(sink, &m), std::vector<std::int64_t>{-1}) << row.what;
        EXPECT_TRUE(sink.Of(WM_MACHINE_VALUE_CHANGED).empty());
    }
    // Only the successful read stored values. The write rows carried the same words but left the
    // table as it was.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m.GetValue(1, i), words[i]);
    {
        std::lock_guard<std::recursive_mutex> g(m.Lock());
        EXPECT_EQ(d.folder.File()->GetConfig(1, 4), 15);
    }

    // After the results are cleared a late answer changes nothing.
    auto r = std::make_unique<tagDownResult>();
    r->start = 1000;
    r->count = 5;
    m.QueueUploadRead(std::move(r));
    m.ClearTransferResults(true);
    sink.Clear();
    u16 late[5] = {91, 92, 93, 94, 95};
    // The late words differ from the stored ones, so P01.00 would turn from 11 to 91 if they were
    // taken over.
    CMachine::OnTransferAnswer(&m, 0, m.GetAddress(), 3, 1000, 5, late, 0, COMMU_ETHERNET_UDP, COMMU_CONNECTED, 0);
    EXPECT_EQ(Progress(sink, &m), std::vector<std::int64_t>{-1});
    EXPECT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(m.GetTransferResultCount(), 0);
    EXPECT_EQ(m.GetValue(1, 0), 11);

    // An answer for a drive that is not registered is dropped.
    CMachine stranger(model.name, QStringLiteral("1.00"));
    sink.Clear();
    // This drive was never linked. Not even a progress of -1 is posted, unlike for a registered
    // drive without a matching block.
    CMachine::OnTransferAnswer(&stranger, 0, 0, 3, 1000, 5, late, 0, COMMU_ETHERNET_UDP, COMMU_CONNECTED, 0);
    EXPECT_TRUE(sink.Messages().empty());
}

namespace {

// Messages of one drive that tell how a transfer ended, in order.
std::vector<std::pair<unsigned, std::int64_t>> EndOfTransfer(const RecordingSink& sink, const CMachine* m)
{
    std::vector<std::pair<unsigned, std::int64_t>> out;
    for (const Message& msg : sink.Messages())
        if (msg.machine == m && (msg.msg == WM_MACHINE_TRANSFER_PROGRESS || msg.msg == WM_MACHINE_LINK_LOST))
            out.push_back({msg.msg, msg.lParam});
    return out;
}

} // namespace

TEST_F(TransferTest, ATimeOutOnASharedLinkAsksToDisconnectWhenReconnectingIsOff)
{
    // One answering drive and one silent address on a single UDP channel.
    Simulation sim({{"KV300", "1.00", "127.0.0.8", 0}});
    ASSERT_TRUE(sim.Ok());
    DriveFolder fa(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "a"));
    DriveFolder fb(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP, "b"));
    CMachine a(QStringLiteral("KV300"), QStringLiteral("1.00"));
    CMachine b(QStringLiteral("KV300"), QStringLiteral("1.00"));
    a.SetConverterFile(fa.File());
    b.SetConverterFile(fb.File());
    a.SetAddress(Ip("127.0.0.8"));
    b.SetAddress(Ip("127.0.0.9"));
    const u16 port = sim.UdpPort(0);
    ASSERT_TRUE(a.ConnectUdp(port, port + 1));
    ASSERT_TRUE(b.ConnectUdp(port, port + 1));
    // Both drives asked for the same ports and share one channel. The test depends on this, since
    // a time-out is handled differently for a drive that is alone on its link.
    ASSERT_EQ(a.GetCommuManage(), b.GetCommuManage());
    const std::vector<tagValueInfo> file = {Param(1, 2, 100), Param(5, 0, 2)};
    ASSERT_EQ(b.Download(Pointers(file)), 2);
    ASSERT_TRUE(WaitForProgress(sink, &b, 2));
    using P = std::pair<unsigned, std::int64_t>;
    // Each of the two blocks runs into its own time-out and posts three messages: link lost, a
    // progress of -1, and then the count of finished blocks. The transfer is therefore over at 2,
    // not at the first -1.
    EXPECT_EQ(EndOfTransfer(sink, &b), (std::vector<P>{{WM_MACHINE_LINK_LOST, 0},
                                                       {WM_MACHINE_TRANSFER_PROGRESS, -1},
                                                       {WM_MACHINE_TRANSFER_PROGRESS, 1},
                                                       {WM_MACHINE_LINK_LOST, 0},
                                                       {WM_MACHINE_TRANSFER_PROGRESS, -1},
                                                       {WM_MACHINE_TRANSFER_PROGRESS, 2}}));
    for (const auto& r : Results(b)) {
        EXPECT_TRUE(r.done && !r.ok);
        EXPECT_EQ(r.text, Text("IDS_CMachine_str24"));
    }
    // The drive that answers is not touched.
    EXPECT_TRUE(EndOfTransfer(sink, &a).empty());
    b.Stop();
    a.Stop();
}

TEST_F(TransferTest, ATimeOutAloneOnTheLinkWithReconnectingOnSuspendsTheDrive)
{
    // The constructor makes this file the current settings in place of the fixture's, so it has to
    // come before the drive is linked. The next test gets its own file again from its fixture.
    SettingsFile retrying{
        {{"ETH-TIME_OUT", "300"}, {"ETH-RETRY", "3"}, {"FUNCODE-TIME", "0"}, {"RETRY-CONNECT", "TRUE"}}};
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP));
    CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
    CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    m.SetAddress(Ip("127.0.0.9"));
    ASSERT_TRUE(m.ConnectUdp(0, 0));
    tasks.Clear();
    const std::vector<tagValueInfo> file = {Param(5, 0, 2)};
    ASSERT_EQ(m.Download(Pointers(file)), 1);
    ASSERT_TRUE(WaitForProgress(sink, &m, 1));
    using P = std::pair<unsigned, std::int64_t>;
    // No WM_MACHINE_LINK_LOST this time: with reconnecting on, the drive goes to the disconnected
    // state and its tasks are suspended instead.
    EXPECT_EQ(EndOfTransfer(sink, &m),
              (std::vector<P>{{WM_MACHINE_TRANSFER_PROGRESS, -1}, {WM_MACHINE_TRANSFER_PROGRESS, 1}}));
    EXPECT_EQ(m.GetConnState(), MACHINE_STATE_DISCONNECTED);
    bool suspended = false;
    // The suspension is addressed to the drive as a whole rather than to an id range, so it is not
    // limited to the transfer tasks.
    for (const auto& mod : tasks.Modifications())
        suspended = suspended || (mod.action.nAction == ACTION_ADDRESS && mod.action.nWhat == MODIFY_STATE &&
                                  mod.value == TASK_STATE_SUSPENDED);
    EXPECT_TRUE(suspended);
    m.Stop();
    CCommuEthernetUDP::SetDefaultBindAddress(0);
}

// ---------------------------------------------------------------------------------------------
// Function-code file

namespace {

// Returns copies, since the records belong to the file object that ends here. A failure to open is
// reported with EXPECT because ASSERT needs a function without a return value.
std::vector<tagValueInfo> ReadBack(const std::string& path)
{
    std::vector<tagValueInfo> out;
    CDataFile file;
    EXPECT_EQ(file.Open(path, false), ERR_OK) << path;
    for (const auto& r : *file.GetAllTip())
        out.push_back(*r);
    return out;
}

} // namespace

TEST_F(TransferTest, ExportWritesEveryParameterOutsideTheHiddenGroupAndReadsBackWhole)
{
    DriveFolder folder(Record("KV300", "1.00", COMM_TYPE_SERIAL));
    CMachine m(QStringLiteral("KV300"), QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    m.LoadConfig(QStringLiteral("KV300"), QStringLiteral("1.00"));
    m.SetValue(1, 2, 123);
    m.SetValue(5, 8, 0xFC18);
    const std::filesystem::path dir(folder.Folder());
    const std::string path = (dir / "pump.dat").string();
    ASSERT_TRUE(m.ExportParameters(QString::fromStdString(path)));

    // Walks the model and the records side by side, so it checks order and completeness as well as
    // content. A failed ASSERT in here leaves only the lambda, not the test.
    auto expectFile = [&](bool withHidden) {
        const auto records = ReadBack(path);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].nStrCount, 1);
        EXPECT_EQ(records[0].nValCount, 0);
        EXPECT_EQ(records[0].strText[0], "KV300_1.00");
        size_t k = 1;
        const CFunCodeData* data = m.GetFunCodeData();
        for (int g = 0; g < 100; ++g) {
            if (g == 99 && !withHidden)
                continue;
            const CFunCodeGroup* group = data->GetGroup(g);
            for (int i = 0; group && i < group->count; ++i, ++k) {
                ASSERT_LT(k, records.size());
                const tagValueInfo& r = records[k];
                // Parameters with a write level of 2 or more are exported with flag 0, and
                // Download passes over records with that flag.
                const int flag = group->GetParam(i)->writeLevel < 2 ? 1 : 0;
                EXPECT_EQ(r.nStrCount, 0);
                EXPECT_EQ(r.nValCount, 2);
                EXPECT_EQ(static_cast<u32>(r.nValue[0]),
                          (static_cast<u32>(g) << 24) | (static_cast<u32>(i) << 16) | flag);
                EXPECT_EQ(r.nValue[1], m.GetValue(g, i)) << g << "." << i;
            }
        }
        // All records are used up, so the file holds nothing beyond the header and the listed
        // parameters.
        EXPECT_EQ(k, records.size());
    };
    expectFile(false);
    EXPECT_EQ(ReadBack(path)[0].nValCount, 0);

    // Shown in the hidden-parameter mode, the factory group goes into the file; an existing file
    // is replaced whole.
    SetHiddenParamMode(true);
    // A new value tells the second export from the first. It is looked for again at the end, to
    // show that the failed exports left this file alone.
    m.SetValue(1, 2, 321);
    ASSERT_TRUE(m.ExportParameters(QString::fromStdString(path)));
    expectFile(true);
    SetHiddenParamMode(false);

    // Nothing is left beside it.
    int files = 0;
    // The drive folder keeps .kxdb files of its own, which are not counted. Any helper file left
    // behind by the export would raise the count above 1.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() != ".kxdb")
            ++files;
    EXPECT_EQ(files, 1);

    // A folder that cannot hold the file: false, and nothing written.
    WriteFile(dir / "plain", "x");
    // Three targets that cannot work: a parent that is a plain file, a parent that does not exist
    // and must not be created, and a path already taken by a folder, which must stay in place and
    // empty.
    EXPECT_FALSE(m.ExportParameters(QString::fromStdString((dir / "plain" / "pump.dat").string())));
    EXPECT_FALSE(m.ExportParameters(QString::fromStdString((dir / "missing" / "pump.dat").string())));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::filesystem::create_directory(dir / "taken.dat");
    EXPECT_FALSE(m.ExportParameters(QString::fromStdString((dir / "taken.dat").string())));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.dat"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "taken.dat"));
    // The file that was there is untouched by the failures.
    bool found = false;
    for (const tagValueInfo& r : ReadBack(path))
        if (r.nValCount == 2 && (static_cast<u32>(r.nValue[0]) >> 16) == 0x0102u) {
            found = true;
            EXPECT_EQ(r.nValue[1], 321);
        }
    EXPECT_TRUE(found);
    EXPECT_FALSE(m.ExportParameters(QString()));
}

TEST_F(TransferTest, TheFileOfASmallModelHoldsTheHeaderAndOneRecordPerParameter)
{
    TestModel model(QStringLiteral("XFEREXP"), 3);
    // Raises the write level to the point where the export clears the flag, which is why the last
    // head below ends in 0 and the others in 1.
    model.data->GetGroup(2)->GetParam(0)->writeLevel = 2;
    DriveFolder folder(Record("XFEREXP", "1.00", COMM_TYPE_SERIAL));
    CMachine m(model.name, QStringLiteral("1.00"));
    m.SetConverterFile(folder.File());
    m.SetValue(1, 1, 0xBEEF);
    const std::string path = (std::filesystem::path(folder.Folder()) / "small.dat").string();
    ASSERT_TRUE(m.ExportParameters(QString::fromStdString(path)));
    const auto records = ReadBack(path);
    // The header, three parameters of group 1 and one of group 2.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].strText[0], "XFEREXP_1.00");
    const u32 heads[4] = {0x01000001u, 0x01010001u, 0x01020001u, 0x02000000u};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(static_cast<u32>(records[static_cast<size_t>(k + 1)].nValue[0]), heads[k]) << k;
    // Record 0 is the header, so record 2 is P01.01. The value has its top bit set and must come
    // back as 48879, not as a negative number.
    EXPECT_EQ(records[2].nValue[1], 0xBEEF);
}
