// A whole automatic recording against three simulated drives streaming over UDP through the
// communication library, each datagram let out by the test (tools/drivesim, paced streams), with
// auto-save on and the ring overrun by more than a whole lap: one drive 30 packets behind the
// others, one that starts its numbers again, and one deleted from the project while a record is
// being written. Every packet
// received lies in exactly one record file, no record file is all gaps or holds one packet only,
// and the rated values of the records are those the drives had when each record was handed over.
#include "MachineManager.h"
#include "TrendDriveTestSupport.h"
#include "OsciChannelRules.h"
#include "TrendTestSupport.h"

#include <CommuManage.h>

#include <QDir>

#include <TempDir.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using trendtest::UdpDrive;

constexpr int kPump = 0;  // starts its numbers again
constexpr int kPress = 1; // deleted during a record write
constexpr int kFan = 2;   // 30 packets behind
constexpr std::uint32_t kFirstPacket = 19950;
constexpr int kRecordCap = 2000;
// Datagrams of each drive per round: the fan's lag, which it keeps when it goes first.
constexpr int kBatch = TREND_LAG_PACKETS;
constexpr int kRestartRound = 80;
// Rounds enough to fill the ring and then overwrite every packet of it once more.
constexpr int kLapRounds = 2 * TREND_RING_PACKETS / kBatch + 1;

// A disk with room enough: no record file is purged.
class RoomyDisk : public ITrendDiskSpace {
public:
    bool Query(const QString&, tagTrendDiskSpace* out) override
    {
        *out = {std::uint64_t{1} << 40, std::uint64_t{1} << 39};
        return true;
    }
};

// The acquisition's part of the drives' stream callbacks. Each record's samples are marked with
// its channel and its number among that channel's packets (first samples), so that the files
// tell every packet apart; the packet then goes to the trend as the oscilloscope's callback
// hands it over.
struct StreamLog {
    CTrend* trend = nullptr;
    std::mutex lock;
    std::condition_variable wake;
    int datagrams[3] = {};
    std::map<int, int> sent; // packets per channel

    // The user pointer of drive k's callback.
    struct Tap {
        StreamLog* log;
        int drive;
    } taps[3] = {{this, 0}, {this, 1}, {this, 2}};

    static void Callback(void* user, u32, u16 count, u16, u32 packet, tagEthernetOscilloBody* records)
    {
        const Tap* tap = static_cast<const Tap*>(user);
        StreamLog* log = tap->log;
        std::lock_guard<std::mutex> g(log->lock);
        for (int r = 0; r < count; ++r) {
            tagEthernetOscilloBody& body = records[r];
            body.wChannel = static_cast<u16>(body.wChannel - 1);
            const int seq = log->sent[body.wChannel]++;
            body.wSample[0] = static_cast<u16>(seq & 0x3FFF);
            body.wSample[1] = static_cast<u16>(seq >> 14);
            body.wSample[2] = static_cast<u16>(body.wChannel + 1);
            for (int k = 3; k < OSCI_PACKET_SAMPLES; ++k)
                body.wSample[k] = static_cast<u16>(k);
            log->trend->AddPacket(packet, &body);
        }
        ++log->datagrams[tap->drive];
        log->wake.notify_all();
    }
    int Datagrams(int k)
    {
        std::lock_guard<std::mutex> g(lock);
        return datagrams[k];
    }
    int Sent(int channel)
    {
        std::lock_guard<std::mutex> g(lock);
        return sent[channel];
    }
    bool WaitFor(int k, int count)
    {
        std::unique_lock<std::mutex> g(lock);
        return wake.wait_for(g, std::chrono::seconds(20), [&] { return datagrams[k] >= count; });
    }
};

// The trend's record-file sink, noting the packets of each record it writes; the next record can
// be held up in the middle of its writing until released.
class HoldingFileSink : public trendtest::NotingFileSink {
public:
    using NotingFileSink::NotingFileSink;
    void WriteRecord(const tagTrendRecord& record) override
    {
        {
            std::unique_lock<std::mutex> g(holdLock);
            if (holdNext) {
                holdNext = false;
                held = true;
                wake.wait(g, [this] { return !held; });
            }
        }
        NotingFileSink::WriteRecord(record);
    }
    void HoldNext()
    {
        std::lock_guard<std::mutex> g(holdLock);
        holdNext = true;
    }
    bool Holding()
    {
        std::lock_guard<std::mutex> g(holdLock);
        return held;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> g(holdLock);
            held = false;
        }
        wake.notify_all();
    }

private:
    std::mutex holdLock;
    std::condition_variable wake;
    bool holdNext = false;
    bool held = false;
};

} // namespace

class TrendDriveRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        machinetest::LoadShippedModels();
        trendtest::ResetOsciState();
        ASSERT_TRUE(sim.Ok());
        const std::vector<tagConverterInfo> records = {
            UdpDrive("Pump", "127.0.0.2", sim.UdpPort(kPump), "KV300", "1.00"),
            UdpDrive("Press", "127.0.0.3", sim.UdpPort(kPress), "KV300", "1.00"),
            UdpDrive("Fan", "127.0.0.4", sim.UdpPort(kFan), "VQ7400", "2.00"),
        };
        ASSERT_TRUE(list->NewProject(QString::fromStdString(dir.path().string()), QStringLiteral("Run"), &records[0]));
        for (size_t i = 1; i < records.size(); ++i)
            ASSERT_TRUE(list->AddMachine(&records[i]));
        for (int k = 0; k < list->GetMachineCount(); ++k)
            SeatSignalTable(list->GetMachine(k));
        ASSERT_TRUE(machinetest::Eventually([&] {
            for (int k = 0; k < list->GetMachineCount(); ++k)
                if (list->GetMachine(k)->GetConnState() != MACHINE_STATE_CONNECTED)
                    return false;
            return true;
        }));
    }
    void TearDown() override
    {
        for (CCommuManage* manager : managers)
            if (manager)
                manager->UserSetOscilloCallBack(nullptr, nullptr);
        list->CloseProject();
        SetOsciAutoSave(false);
        SetOsciSavePath(QString());
        SetOsciFileLoading(false);
        trendtest::ResetOsciState();
    }

    // Channel b from row `row` of drive k's signal table.
    void Assign(int k, int row, int b)
    {
        const tagSignalTable* table = GetSeatedSignalTable(list->GetMachine(k));
        ASSERT_NE(table, nullptr);
        ASSERT_TRUE(AssignChannelFromSignal(static_cast<unsigned char>(k), table->items[row].sigCode, b));
        ++GetOsciChannelSet()->nChannelCount;
    }
    // Starts drive k's stream, paced, with the map of its channels, numbered from `first` on.
    void StartStream(int k, std::uint32_t first)
    {
        CMachine* m = list->GetMachine(k);
        drivesim::SimDrive& drive = sim.DriveAt(static_cast<size_t>(k));
        drive.PaceStream(true);
        managers[k] = m->GetCommuManage();
        ASSERT_NE(managers[k], nullptr);
        managers[k]->UserSetOscilloCallBack(&StreamLog::Callback, &log.taps[k]);
        ASSERT_TRUE(m->StartOsciStream());
        const tagSignalTable* table = GetSeatedSignalTable(m);
        const int c0 = table->items[0].sigControlCode;
        std::vector<u16> map(static_cast<size_t>(table->items[table->count - 1].sigControlCode - c0 + 1), 0);
        const COsciChannelSet* set = GetOsciChannelSet();
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            if (set->aChannel[i].bUsed && set->aChannel[i].nDrive == k + 1)
                map[static_cast<size_t>(set->aChannel[i].nControlCode - c0)] = static_cast<u16>(i + 1);
        ASSERT_TRUE(m->WriteMulti(c0, static_cast<int>(map.size()), 7, map.data()));
        ASSERT_TRUE(notices.WaitFor([&](const std::vector<machinetest::Message>& all) {
            return std::any_of(all.begin(), all.end(), [&](const machinetest::Message& n) {
                return n.msg == WM_MACHINE_OSCI_ANSWER && n.machine == m && n.lParam == ((c0 << 16) | 0);
            });
        }));
        drive.SetStreamPacket(first);
    }
    // A batch of datagrams of drive k, received and stored before this returns.
    void Step(int k)
    {
        const int before = log.Datagrams(k);
        sim.DriveAt(static_cast<size_t>(k)).ReleaseStreamPackets(kBatch);
        ASSERT_TRUE(log.WaitFor(k, before + kBatch)) << "drive " << k;
    }

    machinetest::SettingsFile settings{{{"RETRY-CONNECT", "FALSE"}, {"FUNCODE-TIME", "0"}}};
    machinetest::RecordingSink notices; // also the user interface thread's queue of work
    machinetest::Simulation sim{
        {{"KV300", "1.00", "127.0.0.2", 0}, {"KV300", "1.00", "127.0.0.3", 0}, {"VQ7400", "2.00", "127.0.0.4", 0}}};
    TempDir dir;
    TempDir recordDir;
    CMachineManager* list = GetMachineManager();
    trendtest::ManualClock clock;
    RoomyDisk disk;
    StreamLog log;
    CTrend trend{&clock};
    CCommuManage* managers[3] = {};
};

TEST_F(TrendDriveRun, EveryPacketOfLaggingRestartedAndDeletedDrivesLandsInExactlyOneRecordFile)
{
    CMachine* pump = list->GetMachine(kPump);
    CMachine* press = list->GetMachine(kPress);
    // Channels 0 and 1 of the pump ("Output current" converts by P02.05), 2 of the press (the
    // same signal), 3 of the fan.
    Assign(kPump, 3, 0);
    Assign(kPump, 0, 1);
    Assign(kPress, 3, 2);
    Assign(kFan, 0, 3);
    const tagOsciChannel pumpCurrent = GetOsciChannelSet()->aChannel[0];
    const tagOsciChannel pressCurrent = GetOsciChannelSet()->aChannel[2];
    ASSERT_EQ(pumpCurrent.nConvert, 2);
    ASSERT_EQ(pressCurrent.nConvert, 2);
    for (int k = 0; k < 3; ++k)
        trend.SetDriveConnState(k + 1, MACHINE_STATE_CONNECTED);
    ASSERT_TRUE(pump->SetValue(2, 5, 110));
    ASSERT_TRUE(press->SetValue(2, 5, 70));

    SetOsciAutoSave(true);
    SetOsciSavePath(QString::fromStdString(recordDir.path().string()));
    trend.SetDiskSpace(&disk);
    HoldingFileSink files(&trend);
    trend.SetRecordSink(&files);
    trendtest::RestoreFileSink restore(trend);
    trend.SetRecordPacketCap(kRecordCap);
    log.trend = &trend;
    trend.ClearAll();
    trend.SetRunState(1, 0);
    StartStream(kPump, kFirstPacket);
    StartStream(kPress, kFirstPacket);
    StartStream(kFan, kFirstPacket - TREND_LAG_PACKETS);

    bool pressLeft = false;
    bool heldDuringDeletion = false;
    std::uint32_t headAtChange = 0;
    // The fan first: it catches up with the others, which then move its lag ahead again.
    auto round = [&](int r) {
        if (r == kRestartRound)
            sim.DriveAt(kPump).SetStreamPacket(0); // the pump starts its numbers again
        Step(kFan);
        Step(kPump);
        if (!pressLeft)
            Step(kPress);
        // The user interface thread takes the drive parameters of the records handed over.
        notices.RunUiWork();
    };
    int r = 0;
    for (; r < kLapRounds; ++r)
        ASSERT_NO_FATAL_FAILURE(round(r));
    ASSERT_EQ(trend.GetFillCount(), OSCI_RING_SAMPLES);
    ASSERT_GT(log.Sent(3), 2 * TREND_RING_PACKETS); // the fan's packets: the ring overrun by a lap

    // The next record written is held up in its writing; meanwhile the pump's parameter changes
    // and the press is deleted from the project, as the shell deletes a drive.
    files.HoldNext();
    for (; !files.Holding(); ++r) {
        ASSERT_LT(r, kLapRounds + 2 * kRecordCap / kBatch) << "no record came to be written";
        ASSERT_NO_FATAL_FAILURE(round(r));
    }
    ASSERT_TRUE(trend.GetHeadPacket(&headAtChange));
    ASSERT_TRUE(pump->SetValue(2, 5, 230));
    managers[kPress]->UserSetOscilloCallBack(nullptr, nullptr);
    managers[kPress] = nullptr;
    SetDeletingDrives(true);
    trend.SetDriveConnState(kPress + 1, MACHINE_STATE_DISCONNECTED);
    ASSERT_TRUE(list->DeleteMachine(press));
    RenumberChannelsForDeletedDrive(kPress);
    DropOrphanChannels(nullptr);
    SetDeletingDrives(false);
    pressLeft = true;
    heldDuringDeletion = files.Holding();
    EXPECT_EQ(GetOsciChannelSet()->aChannel[3].nDrive, 2); // the fan moved up
    for (int stop = r + 60; r < stop; ++r) {
        if (r == stop - 30)
            files.Release();
        ASSERT_NO_FATAL_FAILURE(round(r));
    }

    // The end of the run.
    trend.SetRunState(0, 0);
    trend.Linearize();
    trend.FlushRecordFile();
    trend.WaitForRecords();
    EXPECT_TRUE(heldDuringDeletion);

    // The record files, in the order they were written.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    {
        std::lock_guard<std::mutex> g(files.lock);
        ranges = files.ranges;
    }
    const QDir folder(QString::fromStdString(recordDir.path().string()));
    const QStringList names = trendtest::RecordFileNames(folder);
    ASSERT_EQ(static_cast<size_t>(names.size()), ranges.size());
    ASSERT_GE(names.size(), 5);

    std::map<int, std::set<int>> found; // per channel, the packet numbers the files hold
    for (qsizetype f = 0; f < names.size(); ++f) {
        SCOPED_TRACE(names[f].toStdString());
        ASSERT_EQ(trend.ReadTrendFile(folder.filePath(names[f]), 1), 0);
        const int samples = trend.GetFillCount();
        EXPECT_GT(samples, OSCI_PACKET_SAMPLES) << "a record of one packet";
        const bool before = static_cast<std::int32_t>(ranges[static_cast<size_t>(f)].second - headAtChange) < 0;
        int packets = 0;
        const COsciChannelSet* set = GetOsciChannelSet();
        for (int i = 0; i < set->nChannelCount; ++i) {
            const std::vector<int> s = trendtest::Samples(trend, i, 0, samples);
            int channel = -1;
            for (int k = 0; k + OSCI_PACKET_SAMPLES <= samples; k += OSCI_PACKET_SAMPLES) {
                if (s[static_cast<size_t>(k)] == OSCI_NO_SAMPLE) {
                    for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j)
                        ASSERT_EQ(s[static_cast<size_t>(k + j)], OSCI_NO_SAMPLE) << "a packet cut at " << k;
                    continue;
                }
                const int c = s[static_cast<size_t>(k + 2)] - 1;
                ASSERT_TRUE(channel < 0 || c == channel) << "two channels at one position";
                channel = c;
                for (int j = 3; j < OSCI_PACKET_SAMPLES; ++j)
                    ASSERT_EQ(s[static_cast<size_t>(k + j)], j) << "a packet cut at " << k;
                const int seq = s[static_cast<size_t>(k)] | (s[static_cast<size_t>(k + 1)] << 14);
                EXPECT_TRUE(found[c].insert(seq).second) << "channel " << c << " packet " << seq << " twice";
                ++packets;
            }
            // The rated values the drives had when the record was handed over.
            if (channel == 0) {
                EXPECT_FLOAT_EQ(set->aChannel[i].fRated, trendtest::RatedFor(pumpCurrent, before ? 110 : 230));
            }
            if (channel == 2) {
                EXPECT_FLOAT_EQ(set->aChannel[i].fRated, trendtest::RatedFor(pressCurrent, 70));
            }
        }
        EXPECT_GT(packets, 0) << "a record of gaps only";
    }
    // Every packet received, of every drive, in a record.
    std::lock_guard<std::mutex> g(log.lock);
    ASSERT_EQ(log.sent.size(), 4u);
    for (const auto& [c, count] : log.sent) {
        EXPECT_EQ(static_cast<int>(found[c].size()), count) << "channel " << c;
        if (!found[c].empty()) {
            EXPECT_EQ(*found[c].begin(), 0) << "channel " << c;
            EXPECT_EQ(*found[c].rbegin(), count - 1) << "channel " << c;
        }
    }
}
