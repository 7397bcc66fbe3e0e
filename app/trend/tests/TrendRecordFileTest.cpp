// The automatic record files: their names, the fill level of the disk and the purge that makes
// room before a record is written, measured on a fake disk over a real folder; and records handed
// over by the intake written as files by the trend's own sink, on its writer thread.
#include "TrendFileTestSupport.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

using namespace trendfiletest;

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMB = 1024 * 1024;

// A disk of `capacity` bytes whose use is a fixed part plus `perFile` bytes for every regular file
// in the folder (`heavyBytes` for the one named `heavy`), so that each deletion shows in the next measure. Counts the measures.
class FakeDisk : public ITrendDiskSpace {
public:
    bool Query(const QString& folder, tagTrendDiskSpace* out) override
    {
        std::lock_guard<std::mutex> g(lock);
        ++queries;
        if (fail)
            return false;
        std::uint64_t used = fixed;
        std::error_code ec;
        for (fs::directory_iterator it(fs::path(folder.toStdString()), ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code sec;
            if (it->symlink_status(sec).type() == fs::file_type::regular)
                used += it->path().filename() == heavy ? heavyBytes : perFile;
        }
        out->nCapacity = capacity;
        out->nAvailable = used >= capacity ? 0 : capacity - used;
        return true;
    }
    std::mutex lock;
    std::uint64_t capacity = 1000 * kMB;
    std::uint64_t fixed = 0;
    std::uint64_t perFile = 0;
    std::string heavy; // a file that weighs heavyBytes instead
    std::uint64_t heavyBytes = 0;
    bool fail = false;
    int queries = 0;
};

// Gives fixed figures.
class FixedDisk : public ITrendDiskSpace {
public:
    FixedDisk(std::uint64_t capacity, std::uint64_t available, bool ok) : m_space{capacity, available}, m_ok(ok) {}
    bool Query(const QString&, tagTrendDiskSpace* out) override
    {
        *out = m_space;
        return m_ok;
    }

private:
    tagTrendDiskSpace m_space;
    bool m_ok;
};

std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

void Touch(const fs::path& p) { WriteFile(p, "x"); }

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

} // namespace

class TrendRecordFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestModels();
        trendtest::ResetOsciState();
        SetOsciSavePath(Q(dir.path()));
    }
    void TearDown() override
    {
        trend.Shutdown();
        trend.SetDiskSpace(nullptr);
        trendtest::ResetOsciState();
        SetOsciSavePath(QString());
    }

    TempDir dir;
    trendtest::ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 500))};
    CTrend trend{&clock};
};

TEST_F(TrendRecordFiles, NamesFollowTheLocalTimeAndANameInUseGetsANumber)
{
    const QString base = Q(dir.path()) + QStringLiteral("/20240305 070809");
    EXPECT_EQ(trend.MakeRecordFileName(), base + QStringLiteral(".osc"));
    Touch(dir / "20240305 070809.osc");
    EXPECT_EQ(trend.MakeRecordFileName(), base + QStringLiteral("_2.osc"));
    // A folder or a dangling link takes the name as well.
    fs::create_directory(dir / "20240305 070809_2.osc");
    fs::create_symlink(dir / "nowhere", dir / "20240305 070809_3.osc");
    EXPECT_EQ(trend.MakeRecordFileName(), base + QStringLiteral("_4.osc"));

    // Leading zeros everywhere; a folder given with a slash at its end.
    clock.Set(QDateTime(QDate(987, 1, 2), QTime(0, 0, 1)));
    SetOsciSavePath(Q(dir.path()) + QStringLiteral("/"));
    EXPECT_EQ(trend.MakeRecordFileName(), Q(dir.path()) + QStringLiteral("/09870102 000001.osc"));

    // Without an auto-save folder and without a project there is nowhere to write.
    SetOsciSavePath(QString());
    trend.SetRunState(1, 0);
    EXPECT_EQ(trend.MakeRecordFileName(), QString());
    tagTrendRecord record;
    EXPECT_EQ(trend.WriteRecordFile(record), -1);
}

TEST_F(TrendRecordFiles, OnlyTheNamesOfAutomaticRecordsCount)
{
    const struct {
        const char* name;
        bool record;
    } cases[] = {
        {"20240305 070809.osc", true},
        {"20240305 070809_2.osc", true},
        {"20240305 070809_12.osc", true},
        {"20240305 070809_0.osc", false},
        {"20240305 070809_.osc", false},
        {"20240305 070809.OSC", false},
        {"20240305 070809.Osc", false},
        {"20240305_070809.osc", false},
        {"2024030 0708091.osc", false},
        {"ReplayOsc.osc", false},
        {"trend.osc", false},
        {"20240305 070809.osc.tmp", false},
        {"x20240305 070809.osc", false},
        {"20240305 07080a.osc", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTrendRecordFileName(QString::fromLatin1(c.name)), c.record) << c.name;
    EXPECT_TRUE(TrendRecordFileBefore(QStringLiteral("20240305 070809.osc"), QStringLiteral("20240305 070809_2.osc")));
    EXPECT_TRUE(
        TrendRecordFileBefore(QStringLiteral("20240305 070809_2.osc"), QStringLiteral("20240305 070809_10.osc")));
    EXPECT_TRUE(TrendRecordFileBefore(QStringLiteral("20240305 070809_10.osc"), QStringLiteral("20240305 070810.osc")));
    EXPECT_FALSE(TrendRecordFileBefore(QStringLiteral("20240305 070810.osc"), QStringLiteral("20240305 070809.osc")));
}

TEST_F(TrendRecordFiles, TheDiskIsAlmostFullAboveNinetyPercent)
{
    const struct {
        std::uint64_t capacity;
        std::uint64_t available;
        bool ok;
        bool full;
    } cases[] = {
        {1000 * kMB, 100 * kMB, true, false},           // exactly 90 %
        {1000 * kMB, 99 * kMB, true, true},             // 90.1 %
        {1000 * kMB, 100 * kMB - 1, true, true},        // the available megabytes are cut down
        {1000 * kMB + kMB - 1, 100 * kMB, true, false}, // and so are the total ones
        {1000 * kMB, 0, false, false},                  // a failed query
        {0, 0, true, false},                            // a disk of nothing
        {kMB - 1, 0, true, false},                      // less than a megabyte: 0
        {1000 * kMB, 2000 * kMB, true, false},          // more available than there is
        {4096ull * 1024 * kMB, 100 * kMB, true, true},  // beyond 32 bits of megabytes
    };
    for (const auto& c : cases) {
        FixedDisk disk(c.capacity, c.available, c.ok);
        trend.SetDiskSpace(&disk);
        EXPECT_EQ(trend.IsDiskAlmostFull(Q(dir.path())), c.full) << c.capacity << " / " << c.available;
    }
    trend.SetDiskSpace(nullptr);
    // The real disk answers too (whatever its level); a folder that does not exist cannot be measured.
    (void)trend.IsDiskAlmostFull(Q(dir.path()));
    EXPECT_FALSE(trend.IsDiskAlmostFull(Q(dir / "missing" / "deeper")));
}

TEST_F(TrendRecordFiles, ThePurgeDeletesRecordFilesOldestFirstAndNothingElse)
{
    TempDir outside;
    Touch(outside / "kept.osc");
    const std::vector<std::string> records = {"20240305 070809_10.osc", "20240305 070809_2.osc", "20240101 000000.osc",
                                              "20240305 070809.osc"};
    for (const auto& name : records)
        Touch(dir / name);
    const std::vector<std::string> others = {"ReplayOsc.osc", "trend.osc", "20240102 000000.OSC", "notes.txt"};
    for (const auto& name : others)
        Touch(dir / name);
    fs::create_directory(dir / "20240103 000000.osc");
    fs::create_symlink(outside / "kept.osc", dir / "20240104 000000.osc");
    Touch(dir / "20240999 000000.osc"); // the file being written
    const QString writing = Q(dir / "20240999 000000.osc");

    // 9 regular files of 10 MB on a disk of 1000 MB with 830 MB used otherwise: 920 MB. Two
    // deletions bring it to 900 MB, exactly 90 %.
    FakeDisk disk;
    disk.fixed = 830 * kMB;
    disk.perFile = 10 * kMB;
    trend.SetDiskSpace(&disk);
    ASSERT_TRUE(trend.IsDiskAlmostFull(Q(dir.path())));
    disk.queries = 0;
    EXPECT_EQ(trend.PurgeRecordFiles(Q(dir.path()), writing), 2);
    EXPECT_EQ(disk.queries, 3); // before, and after each deletion
    std::set<std::string> left = Entries(dir.path());
    EXPECT_FALSE(left.count("20240101 000000.osc"));
    EXPECT_FALSE(left.count("20240305 070809.osc"));
    EXPECT_TRUE(left.count("20240305 070809_2.osc"));
    EXPECT_TRUE(left.count("20240305 070809_10.osc"));

    // A disk full of something else: every record file goes, then the purge gives up.
    disk.fixed = 990 * kMB;
    disk.queries = 0;
    EXPECT_EQ(trend.PurgeRecordFiles(Q(dir.path()), writing), 2);
    EXPECT_EQ(disk.queries, 3);
    left = Entries(dir.path());
    for (const auto& name : records)
        EXPECT_FALSE(left.count(name)) << name;
    for (const auto& name : others)
        EXPECT_TRUE(left.count(name)) << name;
    EXPECT_TRUE(left.count("20240103 000000.osc"));
    EXPECT_TRUE(left.count("20240104 000000.osc"));
    EXPECT_TRUE(left.count("20240999 000000.osc"));
    EXPECT_TRUE(fs::exists(outside / "kept.osc"));
    EXPECT_EQ(trend.PurgeRecordFiles(Q(dir.path()), writing), 0);

    // Not full, or not measurable: nothing is listed or deleted.
    Touch(dir / "20240101 000000.osc");
    disk.fixed = 0;
    EXPECT_EQ(trend.PurgeRecordFiles(Q(dir.path()), writing), 0);
    disk.fixed = 990 * kMB;
    disk.fail = true;
    EXPECT_EQ(trend.PurgeRecordFiles(Q(dir.path()), writing), 0);
    EXPECT_TRUE(fs::exists(dir / "20240101 000000.osc"));
    trend.SetDiskSpace(nullptr);
}

namespace {

// The trend's record-file sink, noting the thread each record is written on.
class ThreadNotingSink : public CTrendRecordFileSink {
public:
    using CTrendRecordFileSink::CTrendRecordFileSink;
    void WriteRecord(const tagTrendRecord& record) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            threads.push_back(std::this_thread::get_id());
            ranges.emplace_back(record.nFirstPacket, record.nLastPacket);
        }
        CTrendRecordFileSink::WriteRecord(record);
    }
    std::mutex lock;
    std::vector<std::thread::id> threads;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

} // namespace

TEST_F(TrendRecordFiles, RecordsBecomeFilesOnTheWriterThreadAfterOldOnesMadeRoom)
{
    ASSERT_NE(trend.GetRecordFileSink(), nullptr);
    SetOsciAutoSave(true);
    UseRow(0, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 2);
    trend.SetRecordPacketCap(10);
    // An old record and the replay file; the disk is full until one file is gone.
    Touch(dir / "20200101 000000.osc");
    Touch(dir / "ReplayOsc.osc");
    FakeDisk disk;
    disk.fixed = 890 * kMB;
    disk.heavy = "20200101 000000.osc";
    disk.heavyBytes = 20 * kMB;
    trend.SetDiskSpace(&disk);

    // The trend's own sink, as it is in force from construction on (here noting its threads).
    ThreadNotingSink sink(&trend);
    trend.SetRecordSink(&sink);
    trendtest::RestoreFileSink restore(trend);
    trend.SetRunState(1, 0);
    trendtest::Feed(trend, 0, 0, 24); // records of packets 0..8 and 9..17; 18..24 open
    trend.SetRunState(0, 0);
    trend.FlushRecordFile();
    trend.WaitForRecords();

    std::lock_guard<std::mutex> g(sink.lock);
    ASSERT_EQ(sink.ranges.size(), 3u);
    EXPECT_EQ(sink.ranges[0], std::make_pair(0u, 8u));
    EXPECT_EQ(sink.ranges[1], std::make_pair(9u, 17u));
    EXPECT_EQ(sink.ranges[2], std::make_pair(18u, 24u));
    for (const std::thread::id& id : sink.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    const std::set<std::string> left = Entries(dir.path());
    EXPECT_EQ(left, (std::set<std::string>{"ReplayOsc.osc", "20240305 070809.osc", "20240305 070809_2.osc",
                                           "20240305 070809_3.osc"}));
    for (size_t r = 0; r < sink.ranges.size(); ++r) {
        const std::string name = r == 0 ? "20240305 070809.osc" : "20240305 070809_" + std::to_string(r + 1) + ".osc";
        ASSERT_EQ(trend.ReadTrendFile(Q(dir / name), 1), 0) << name;
        const int packets = static_cast<int>(sink.ranges[r].second - sink.ranges[r].first) + 1;
        ASSERT_EQ(trend.GetFillCount(), packets * trendtest::P);
        for (int k = 0; k < packets; ++k)
            EXPECT_EQ(trendtest::Samples(trend, 0, k * trendtest::P, trendtest::P),
                      trendtest::Expected(sink.ranges[r].first + static_cast<std::uint32_t>(k), 0));
    }
    SetOsciFileLoading(false);
    trend.SetDiskSpace(nullptr);
}

TEST_F(TrendRecordFiles, WithoutAChosenSinkTheTrendWritesRecordFilesItself)
{
    SetOsciAutoSave(true);
    UseRow(0, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 2);
    trend.SetRecordPacketCap(5);
    trendtest::Feed(trend, 0, 100, 106); // one record of 100..103, then 104..106 open
    trend.WaitForRecords();
    EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"20240305 070809.osc"});
    trend.FlushRecordFile();
    trend.WaitForRecords();
    EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"20240305 070809.osc", "20240305 070809_2.osc"}));
    ASSERT_EQ(trend.ReadTrendFile(Q(dir / "20240305 070809_2.osc"), 1), 0);
    EXPECT_EQ(trend.GetFillCount(), 3 * trendtest::P);
    EXPECT_EQ(trendtest::Samples(trend, 0, 2 * trendtest::P, trendtest::P), trendtest::Expected(106, 0));
    SetOsciFileLoading(false);
}
