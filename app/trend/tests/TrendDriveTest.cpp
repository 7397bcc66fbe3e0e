// The trend against real drives of a temporary project, linked to simulated drives
// (tools/drivesim): channel names with the option text of a bit, the drives' connection and
// running states, values converted by a drive parameter, and a drive on UDP streaming through
// the communication library into the rings, armed through the drive object.
#include "CrtText.h"
#include "MachineManager.h"
#include "TrendDriveTestSupport.h"
#include "OsciChannelRules.h"
#include "TrendTestSupport.h"

#include <CommuManage.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

using machinetest::Eventually;
using trendtest::UdpDrive;

tagConverterInfo SerialDrive(const std::string& name, int com)
{
    tagConverterInfo r = machinetest::Record("KV300", "1.00", COMM_TYPE_SERIAL, name);
    r.nComPort = com;
    r.nStation = 1;
    r.nBaud = 19200;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

const std::string kLongName(90, 'F');

} // namespace

class TrendDrives : public ::testing::Test {
protected:
    void SetUp() override
    {
        machinetest::LoadShippedModels();
        trendtest::ResetOsciState();
        setenv("KIVORA_COM63", "/nonexistent/kivora-tty63", 1);
        ASSERT_TRUE(sim.Ok());
        const std::vector<tagConverterInfo> records = {
            UdpDrive("Pump", "127.0.0.2", sim.UdpPort(0), "KV300", "1.00"),
            UdpDrive(kLongName, "127.0.0.3", sim.UdpPort(1), "VQ7400", "2.00"),
            SerialDrive("Spare", 63),
        };
        ASSERT_TRUE(
            list->NewProject(QString::fromStdString(dir.path().string()), QStringLiteral("Trend"), &records[0]));
        for (size_t i = 1; i < records.size(); ++i)
            ASSERT_TRUE(list->AddMachine(&records[i]));
        for (int k = 0; k < list->GetMachineCount(); ++k)
            SeatSignalTable(Drive(k));
        ASSERT_TRUE(Eventually([&] {
            return Drive(0)->GetConnState() == MACHINE_STATE_CONNECTED &&
                   Drive(1)->GetConnState() == MACHINE_STATE_CONNECTED;
        }));
    }
    void TearDown() override
    {
        SetOsciFileView(false);
        SetOsciFaultWaveMode(false);
        list->CloseProject();
        trendtest::ResetOsciState();
    }

    CMachine* Drive(int k) const { return list->GetMachine(k); }
    const tagSignalTable* Table(int k) const { return GetSeatedSignalTable(Drive(k)); }
    tagOsciChannel& Channel(int i) const { return GetOsciChannelSet()->aChannel[i]; }
    // Channel b from row `row` of drive k, as a fault-waveform upload fills it.
    void Assign(int k, int row, int b)
    {
        ASSERT_TRUE(AssignChannelFromSignal(static_cast<unsigned char>(k), Table(k)->items[row].sigCode, b));
        ++GetOsciChannelSet()->nChannelCount;
    }
    QString Text(const char* key) const { return ModelText(QString::fromLatin1(key)); }
    // The registers of the stream's start, configuration and stop, and the word written to them.
    static constexpr int kStreamStart = 0x3200;
    static constexpr int kStreamConfig = 0x3212;
    static constexpr int kStreamStop = 0x3213;
    static constexpr u16 kZero = 0;
    // Arms the drive's stream as the acquisition does: stream request, start, configuration, and
    // the map of the signals to the used channels of drive 0's table.
    void ArmStream(CMachine* pump)
    {
        ASSERT_TRUE(pump->StartOsciStream());
        ASSERT_TRUE(pump->WriteMulti(kStreamStart, 1, 6, &kZero));
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_OSCI_ANSWER, (kStreamStart << 16) | 0));
        ASSERT_TRUE(pump->WriteMulti(kStreamConfig, 1, 6, &kZero));
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_OSCI_ANSWER, (kStreamConfig << 16) | 0));
        const tagSignalTable* table = Table(0);
        const int c0 = table->items[0].sigControlCode;
        const int c1 = table->items[table->count - 1].sigControlCode;
        std::vector<u16> map(static_cast<size_t>(c1 - c0 + 1), 0);
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            if (Channel(i).bUsed)
                map[static_cast<size_t>(Channel(i).nControlCode - c0)] = static_cast<u16>(i + 1);
        ASSERT_TRUE(pump->WriteMulti(c0, static_cast<int>(map.size()), 7, map.data()));
        ASSERT_TRUE(sink.WaitForMessage(WM_MACHINE_OSCI_ANSWER, (c0 << 16) | 0));
    }

    machinetest::SettingsFile settings{{{"RETRY-CONNECT", "FALSE"}, {"FUNCODE-TIME", "0"}, {"COM-TIME_OUT", "100"}}};
    machinetest::RecordingSink sink;
    machinetest::Simulation sim{{{"KV300", "1.00", "127.0.0.2", 0}, {"VQ7400", "2.00", "127.0.0.3", 0}}};
    TempDir dir;
    CMachineManager* list = GetMachineManager();
    trendtest::ManualClock clock;
    CTrend trend{&clock};
};

TEST_F(TrendDrives, ChannelNamesAreRebuiltFromTheDriveTheSignalAndTheBitsOptionText)
{
    Assign(0, 1, 0);
    Assign(0, 8, 1); // "S1 terminal", bit 0 of register 12297, named by P05.00
    Assign(1, 0, 2);
    CMachine* pump = Drive(0);
    Channel(0).szName = QStringLiteral("stale");
    EXPECT_EQ(trend.FormatChannelName(0), QStringLiteral("Pump\\Running frequency"));
    EXPECT_EQ(Channel(0).szName, QStringLiteral("Pump\\Running frequency"));

    const QString option = pump->OptionTextByAddress(pump->IndexToAddress(5, 0), pump->GetValue(5, 0));
    ASSERT_NE(option, GetUnknownValueText());
    EXPECT_EQ(trend.FormatChannelName(1), QStringLiteral("Pump\\S1 terminal\\") + option);
    // The bit's text follows the parameter's current value.
    const QString other = pump->OptionTextByAddress(pump->IndexToAddress(5, 0), 2);
    ASSERT_NE(other, option);
    ASSERT_TRUE(pump->SetValue(5, 0, 2));
    EXPECT_EQ(trend.FormatChannelName(1), QStringLiteral("Pump\\S1 terminal\\") + other);
    // During a fault-waveform upload the bit keeps no text.
    SetOsciFaultWaveMode(true);
    EXPECT_EQ(trend.FormatChannelName(1), QStringLiteral("Pump\\S1 terminal"));
    SetOsciFaultWaveMode(false);

    // A name longer than a channel keeps is returned whole and kept cut.
    const QString full = QString::fromStdString(kLongName) + QStringLiteral("\\Output frequency");
    EXPECT_EQ(trend.FormatChannelName(2), full);
    EXPECT_EQ(Channel(2).szName, full.left(OSCI_NAME_CHARS));

    // A shown file keeps its names; a channel without a drive or a row has none.
    SetOsciFileView(true);
    Channel(0).szName = QStringLiteral("From\\a file");
    EXPECT_EQ(trend.FormatChannelName(0), QStringLiteral("From\\a file"));
    SetOsciFileView(false);
    for (int drive : {0, OSCI_DRIVE_DELETED, 4, 200}) {
        Channel(0).nDrive = drive;
        EXPECT_EQ(trend.FormatChannelName(0), QString()) << drive;
    }
    Channel(0).nDrive = 1;
    Channel(0).nRow = OSCI_NO_ROW;
    EXPECT_EQ(trend.FormatChannelName(0), QString());
}

TEST_F(TrendDrives, TheDrivesConnectionAndRunningStatesAreItsOwn)
{
    Assign(0, 0, 0);
    Assign(2, 0, 1);
    EXPECT_EQ(trend.FormatDriveConnState(0), Text("IDS_CFormviewStatus_str3"));
    EXPECT_EQ(Text("IDS_CFormviewStatus_str3"), QStringLiteral("Online"));

    // The spare drive's port does not exist: it is offline, then, told so, connecting.
    CMachine* spare = Drive(2);
    ASSERT_TRUE(Eventually([&] { return spare->GetConnState() == MACHINE_STATE_DISCONNECTED; }));
    EXPECT_EQ(trend.FormatDriveConnState(1), Text("IDS_CFormviewStatus_str2"));
    EXPECT_EQ(trend.FormatDriveRunState(1), spare->RunStateText());
    for (int state : {MACHINE_STATE_WAITING, MACHINE_STATE_NEW}) {
        spare->SetConnState(state);
        EXPECT_EQ(trend.FormatDriveConnState(1), Text("IDS_CFormviewAlarm_str6")) << state;
    }

    // The pump runs: its running state reaches the channel.
    sim.DriveAt(0).Command(1);
    EXPECT_TRUE(Eventually([&] { return trend.FormatDriveRunState(0) == Text("IDS_CMachine_str9"); }))
        << trend.FormatDriveRunState(0).toStdString();
    EXPECT_EQ(Text("IDS_CMachine_str9"), QStringLiteral("Running forward"));

    // No drive: offline, no running state; a shown file has no running state either.
    for (int drive : {0, OSCI_DRIVE_DELETED, 4}) {
        Channel(0).nDrive = drive;
        EXPECT_EQ(trend.FormatDriveConnState(0), Text("IDS_CFormviewStatus_str2")) << drive;
        EXPECT_EQ(trend.FormatDriveRunState(0), QString()) << drive;
    }
    Channel(0).nDrive = 1;
    SetOsciFileView(true);
    EXPECT_EQ(trend.FormatDriveRunState(0), QString());
    EXPECT_EQ(trend.FormatDriveConnState(0), Text("IDS_CFormviewStatus_str3"));
}

TEST_F(TrendDrives, ConvertedValuesReadTheDrivesParameter)
{
    CMachine* pump = Drive(0);
    tagOsciChannel& ch = trendtest::UseChannel(0);
    ch.nFullScale = 4096;
    ch.nRatedScale = 10;
    ch.pTermValue[0] = {pump->GetSerial(), 2, 10};
    ch.nTermScale[0] = 10;
    ASSERT_TRUE(pump->SetValue(2, 10, 150));
    const tagEthernetOscilloBody b = trendtest::FlatPacket(0, 2048);
    trend.AddPacket(1, &b);

    struct Case {
        int kind;
        int factor;
        int ratedScale;
        int termScale;
        const char* text;
    };
    const Case cases[] = {
        {2, 0, 10, 10, "7.5"},                            // 2048 x 150 / (4096 x 10)
        {4, 0, 10, -10, "7.5"},                           // the term's scale counts without its sign
        {6, 0, 100, 10, "7.50"}, {5, 0, 10, 10, "107.5"}, // 2048 x (150 + 2000) / (4096 x 10)
        {2, 1, 100, 10, "0.75"},                          // with the term's factor 0.1
        {2, 0, 10, 0, ""},                                // no divisor
    };
    for (const Case& c : cases) {
        ch.nConvert = c.kind;
        ch.bTermFactor[0] = c.factor;
        ch.fTermFactor[0] = 0.1f;
        ch.nRatedScale = c.ratedScale;
        ch.nTermScale[0] = c.termScale;
        EXPECT_EQ(trend.FormatLastValue(0), QString::fromLatin1(c.text)) << c.kind << "/" << c.termScale;
    }
    // The parameter's value now, not when the channel was made.
    ch.nConvert = 2;
    ch.bTermFactor[0] = 0;
    ch.nRatedScale = 10;
    ch.nTermScale[0] = 10;
    ASSERT_TRUE(pump->SetValue(2, 10, 300));
    EXPECT_EQ(trend.FormatLastValue(0), QStringLiteral("15.0"));

    // A channel filled from the table: "Output current", kind 2 with P02.05 x 0.1.
    trendtest::ResetOsciState();
    Assign(0, 3, 0);
    trend.SetDriveConnState(1, MACHINE_STATE_CONNECTED);
    const tagEthernetOscilloBody full = trendtest::FlatPacket(0, 4096);
    trend.AddPacket(1, &full);
    const tagOsciChannel& out = Channel(0);
    ASSERT_EQ(out.nConvert, 2);
    ASSERT_EQ(out.bTermFactor[0], 1);
    const float expected = static_cast<float>(4096) * static_cast<float>(pump->GetValue(2, 5)) * out.fTermFactor[0] /
                           (static_cast<float>(out.nFullScale) * static_cast<float>(std::abs(out.nTermScale[0])));
    EXPECT_EQ(trend.FormatLastValue(0),
              FormatFixed(expected, static_cast<int>(QString::number(out.nRatedScale).size()) - 1));
}

// --- end to end ---

namespace {

struct Received {
    std::uint32_t packet;
    int channel;
    std::vector<int> samples;
};

// The acquisition's part of the stream callback: channel numbers 1..20 become 0..19 in the
// record, which goes to the trend as it is.
struct StreamTap {
    CTrend* trend = nullptr;
    std::mutex lock;
    std::condition_variable wake;
    std::vector<Received> got;

    static void Callback(void* user, u32, u16 count, u16, u32 packet, tagEthernetOscilloBody* records)
    {
        auto* tap = static_cast<StreamTap*>(user);
        for (int r = 0; r < count; ++r) {
            tagEthernetOscilloBody& body = records[r];
            body.wChannel = static_cast<u16>(body.wChannel - 1);
            tap->trend->AddPacket(packet, &body);
            Received rec{packet, body.wChannel, std::vector<int>(OSCI_PACKET_SAMPLES)};
            for (int k = 0; k < OSCI_PACKET_SAMPLES; ++k)
                rec.samples[static_cast<size_t>(k)] = body.wSample[k];
            std::lock_guard<std::mutex> g(tap->lock);
            tap->got.push_back(std::move(rec));
            tap->wake.notify_all();
        }
    }
    size_t Count(int channel)
    {
        std::lock_guard<std::mutex> g(lock);
        return static_cast<size_t>(
            std::count_if(got.begin(), got.end(), [&](const Received& r) { return r.channel == channel; }));
    }
};

} // namespace

TEST_F(TrendDrives, AStreamingDriveFillsTheRingsThroughTheCommunicationLibrary)
{
    CMachine* pump = Drive(0);
    Assign(0, 0, 0); // Set frequency, position code 1
    Assign(0, 2, 1); // Output voltage, position code 3
    trend.SetDriveConnState(1, pump->GetConnState());
    trend.ClearAll();
    trend.SetRunState(1, 0);

    StreamTap tap;
    tap.trend = &trend;
    CCommuManage* manager = pump->GetCommuManage();
    ASSERT_NE(manager, nullptr);
    manager->UserSetOscilloCallBack(&StreamTap::Callback, &tap);

    ASSERT_NO_FATAL_FAILURE(ArmStream(pump));

    ASSERT_TRUE(Eventually([&] { return tap.Count(0) >= 40 && tap.Count(1) >= 40; }, 20000))
        << tap.Count(0) << " / " << tap.Count(1);
    ASSERT_TRUE(pump->WriteMulti(kStreamStop, 1, 6, &kZero));
    manager->UserSetOscilloCallBack(nullptr, nullptr);

    // Every packet received sits whole at its index; the view stands at the newest.
    std::lock_guard<std::mutex> g(tap.lock);
    std::map<int, std::uint32_t> newest;
    for (const Received& r : tap.got) {
        ASSERT_LT(r.channel, 2);
        ASSERT_LT(r.packet, static_cast<std::uint32_t>(TREND_RING_PACKETS));
        EXPECT_EQ(trendtest::Samples(trend, r.channel, trend.PacketIndex(r.packet), OSCI_PACKET_SAMPLES), r.samples)
            << "channel " << r.channel << " packet " << r.packet;
        newest[r.channel] = std::max(newest[r.channel], r.packet);
    }
    EXPECT_EQ(static_cast<std::uint32_t>(Channel(0).nLastPacket), newest[0]);
    EXPECT_EQ(static_cast<std::uint32_t>(Channel(1).nLastPacket), newest[1]);
    const std::uint32_t view = std::min(newest[0], newest[1]);
    EXPECT_GE(trend.GetViewPos(), static_cast<int>(view * 64 + 63) - 64 * TREND_LAG_PACKETS);
    EXPECT_EQ(trend.GetFillCount(), trend.GetViewPos() + 1);
    EXPECT_EQ(Channel(0).bMinMaxSet, 1);
}

TEST_F(TrendDrives, AStreamingDriveWithAutoSaveLeavesRecordFilesInTheProjectFolder)
{
    CMachine* pump = Drive(0);
    Assign(0, 0, 0);
    Assign(0, 2, 1);
    trend.SetDriveConnState(1, pump->GetConnState());
    SetOsciAutoSave(true);
    SetOsciSavePath(QString()); // the project's folder
    trendtest::NotingFileSink files(&trend);
    trend.SetRecordSink(&files);
    trendtest::RestoreFileSink restore(trend);
    trend.SetRecordPacketCap(8);
    trend.ClearAll();
    trend.SetRunState(1, 0);

    StreamTap tap;
    tap.trend = &trend;
    std::mutex threadLock;
    std::set<std::thread::id> streamThreads;
    CCommuManage* manager = pump->GetCommuManage();
    ASSERT_NE(manager, nullptr);
    struct Context {
        StreamTap* tap;
        std::mutex* lock;
        std::set<std::thread::id>* threads;
    } context{&tap, &threadLock, &streamThreads};
    manager->UserSetOscilloCallBack(
        [](void* user, u32 a, u16 count, u16 b, u32 packet, tagEthernetOscilloBody* records) {
            auto* c = static_cast<Context*>(user);
            {
                std::lock_guard<std::mutex> g(*c->lock);
                c->threads->insert(std::this_thread::get_id());
            }
            StreamTap::Callback(c->tap, a, count, b, packet, records);
        },
        &context);

    ASSERT_NO_FATAL_FAILURE(ArmStream(pump));

    ASSERT_TRUE(Eventually([&] { return tap.Count(0) >= 30 && tap.Count(1) >= 30; }, 20000))
        << tap.Count(0) << " / " << tap.Count(1);
    ASSERT_TRUE(pump->WriteMulti(kStreamStop, 1, 6, &kZero));
    manager->UserSetOscilloCallBack(nullptr, nullptr);
    // The end of the acquisition.
    trend.SetRunState(0, 0);
    trend.Linearize();
    trend.FlushRecordFile();
    trend.WaitForRecords();

    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    {
        std::lock_guard<std::mutex> g(files.lock);
        ranges = files.ranges;
        std::lock_guard<std::mutex> t(threadLock);
        for (const std::thread::id& id : files.threads) {
            EXPECT_EQ(streamThreads.count(id), 0u) << "a record was written on the stream thread";
            EXPECT_NE(id, std::this_thread::get_id());
        }
    }
    ASSERT_GE(ranges.size(), 3u);
    for (size_t r = 1; r < ranges.size(); ++r)
        EXPECT_EQ(ranges[r].first, ranges[r - 1].second + 1);

    // The record files, oldest first, in the project's folder.
    const QDir folder = QFileInfo(list->GetProjectPath()).absoluteDir();
    const QStringList names = trendtest::RecordFileNames(folder);
    ASSERT_EQ(static_cast<size_t>(names.size()), ranges.size());

    const QString name0 = Channel(0).szName;
    std::lock_guard<std::mutex> g(tap.lock);
    for (size_t r = 0; r < ranges.size(); ++r) {
        SCOPED_TRACE(names[static_cast<qsizetype>(r)].toStdString());
        ASSERT_EQ(trend.ReadTrendFile(folder.filePath(names[static_cast<qsizetype>(r)]), 1), 0);
        EXPECT_EQ(trend.GetFillCount(), static_cast<int>(ranges[r].second - ranges[r].first + 1) * OSCI_PACKET_SAMPLES);
        // Where each original channel now lies.
        int position[2] = {GetOsciChannelSet()->aChannel[0].szName == name0 ? 0 : 1, 0};
        position[1] = 1 - position[0];
        for (const Received& got : tap.got) {
            if (got.packet < ranges[r].first || got.packet > ranges[r].second)
                continue;
            const int index = static_cast<int>(got.packet - ranges[r].first) * OSCI_PACKET_SAMPLES;
            EXPECT_EQ(trendtest::Samples(trend, position[got.channel], index, OSCI_PACKET_SAMPLES), got.samples)
                << "channel " << got.channel << " packet " << got.packet;
        }
    }
    // Every packet received lies in a record.
    for (const Received& got : tap.got)
        EXPECT_TRUE(got.packet >= ranges.front().first && got.packet <= ranges.back().second) << got.packet;
    SetOsciFileLoading(false);
}

namespace {

// The trend's record-file sink, held up until released.
class HeldFileSink : public CTrendRecordFileSink {
public:
    using CTrendRecordFileSink::CTrendRecordFileSink;
    void WriteRecord(const tagTrendRecord& record) override
    {
        {
            std::unique_lock<std::mutex> g(lock);
            ++entered;
            wake.notify_all();
            wake.wait(g, [this] { return !held; });
        }
        CTrendRecordFileSink::WriteRecord(record);
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            held = false;
        }
        wake.notify_all();
    }
    void WaitEntered(int count)
    {
        std::unique_lock<std::mutex> g(lock);
        wake.wait(g, [&] { return entered >= count; });
    }
    std::mutex lock;
    std::condition_variable wake;
    bool held = true;
    int entered = 0;
};

} // namespace

// Auto-save into `folder` through the held-up sink, a record every three packets, of channel 0:
// "Output current" of the pump, conversion kind 2 by P02.05.
class TrendDriveRecords : public TrendDrives {
protected:
    void SetUp() override
    {
        TrendDrives::SetUp();
        if (HasFatalFailure())
            return;
        Assign(0, 3, 0);
        ASSERT_EQ(Channel(0).nConvert, 2);
        trend.SetDriveConnState(1, Drive(0)->GetConnState());
        SetOsciAutoSave(true);
        SetOsciSavePath(QString::fromStdString(records.path().string()));
        trend.SetRecordSink(&files);
        trend.SetRecordPacketCap(4);
    }
    void TearDown() override
    {
        files.Release();
        trend.SetRecordSink(trend.GetRecordFileSink());
        SetOsciSavePath(QString());
        TrendDrives::TearDown();
    }
    void Feed(std::uint32_t first, std::uint32_t last)
    {
        for (std::uint32_t n = first; n <= last; ++n) {
            const tagEthernetOscilloBody b = trendtest::FlatPacket(0, 2048);
            trend.AddPacket(n, &b);
        }
    }
    // The rated value channel 0 is stored with in the record file `name`.
    void ExpectRatedInFile(const char* name, int parameter)
    {
        const tagOsciChannel ch = Channel(0);
        ASSERT_EQ(trend.ReadTrendFile(QString::fromStdString((records.path() / name).string()), 1), 0);
        EXPECT_FLOAT_EQ(GetOsciChannelSet()->aChannel[0].fRated, trendtest::RatedFor(ch, parameter));
        SetOsciFileLoading(false);
    }
    TempDir records;
    HeldFileSink files{&trend};
};

TEST_F(TrendDriveRecords, ARecordFlushedAtTheEndKeepsTheDriveParameterOfThatMoment)
{
    CMachine* pump = Drive(0);
    // The first record converts by no parameter; the writer is held up in it.
    Channel(0).nConvert = 0;
    Feed(0, 4);
    files.WaitEntered(1);
    // The last record reads the parameter as the acquisition ends, not when it is written.
    Channel(0).nConvert = 2;
    ASSERT_TRUE(pump->SetValue(2, 5, 120));
    trend.FlushRecordFile();
    ASSERT_TRUE(pump->SetValue(2, 5, 300));
    files.Release();
    trend.WaitForRecords();
    ExpectRatedInFile("20240309 140506_2.osc", 120);
}

TEST_F(TrendDriveRecords, ARecordWaitingWhenAutoSaveIsSwitchedOffTakesTheDriveParameterAtTheEndOfTheRun)
{
    CMachine* pump = Drive(0);
    ASSERT_TRUE(pump->SetValue(2, 5, 120));
    Feed(0, 4);
    // The user interface thread is busy until after the end of the run, and auto-save has been
    // switched off meanwhile: the record still waiting takes the parameter as the run ends.
    SetOsciAutoSave(false);
    trend.FlushRecordFile();
    ASSERT_TRUE(pump->SetValue(2, 5, 300));
    sink.RunUiWork();
    files.WaitEntered(1);
    files.Release();
    trend.WaitForRecords();
    ExpectRatedInFile("20240309 140506.osc", 120);
}
