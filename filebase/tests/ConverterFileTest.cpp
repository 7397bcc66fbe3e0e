/*
 * Runs whole drives in a temporary folder and checks what reaches the disk. A test sets the
 * fixture's date, prepares day files of a chosen age, opens a CConverterFile with the fixture's
 * clock, and compares its lists and counts with the files' raw bytes. A day file's path holds
 * month and day but no year, so the modification date decides whether its records belong to the
 * latest occurrence of that day. Moving the fixture's date while a drive is open makes the next
 * add roll the day files over. Further cases cover the cache of past days, damaged files and
 * copies.
 */
#include "TestUtil.h"

#include <filebase/ConverterFile.h>

#include <filesystem>

using namespace kxtest;

namespace {

// The default name is the folder that DriveDir() looks in; with another name the path helpers
// would miss the drive's files.
tagConverterInfo Drive(const std::string& model, const std::string& name = "Drive1")
{
    tagConverterInfo d;
    d.strModel = model;
    d.strVersion = "V1.0";
    d.strName = name;
    d.nCommType = COMM_TYPE_SERIAL;
    d.nComPort = 1;
    d.nStation = 1;
    return d;
}

// The first value identifies the record in later checks and the second is derived from it, so
// stamp 5 gives 5 and 15.
tagValueInfo Rec(int stamp)
{
    tagValueInfo r;
    r.nValCount = 2;
    r.nValue[0] = stamp;
    r.nValue[1] = stamp * 3;
    return r;
}

// Gives the bytes of a complete file holding these records in this order, so a comparison with it
// also catches a leftover or reordered record. An empty list gives a file without records.
Bytes StoredRecords(std::initializer_list<int> stamps)
{
    std::string payload;
    for (int s : stamps)
        CDataFile::EncodeTip(Rec(s), payload);
    return Stored(Bytes(payload.begin(), payload.end()));
}

// Opens the file separately from the drive under test and gives -1 when that fails, which keeps an
// unreadable file apart from an empty one with 0.
int RecordsIn(const std::string& path)
{
    CDataFile f;
    if (f.Open(path, false) != ERR_OK)
        return -1;
    return f.GetTipCount();
}

class ConverterFileTest : public TempDirTest {
protected:
    tagKXDate today{2024, 3, 13};
    // The clock reads today through this at the moment it is asked, so assigning today moves the
    // date of a drive that is already open.
    KXTodayFunc clock = [this] { return today; };
    std::string DriveDir() const { return Path("Drive1"); }
    std::string Day(const char* kind, int month, int day) const
    {
        return DriveDir() + "/" + std::to_string(month) + "/" + kind + "_" + std::to_string(day) + ".kxdb";
    }
    // A day file with records, last written on the given date.
    void PutDay(const char* kind, int month, int day, std::initializer_list<int> stamps, tagKXDate written)
    {
        std::filesystem::create_directories(DriveDir() + "/" + std::to_string(month));
        WriteBytes(Day(kind, month, day), StoredRecords(stamps));
        // Has to follow the write, which stamps the file with the real time; the path tells month
        // and day, and this date supplies the year.
        SetModifiedDate(Day(kind, month, day), written.year, written.month, written.day);
    }
};

TEST_F(ConverterFileTest, OpeningANewDriveCreatesItsFolderAndEmptyFiles)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    // Four files in the drive folder and four for the day, the alarm handling one because of the
    // model. 32 bytes is the size of a file without records.
    for (const char* name : {"config.kxdb", "runtime.kxdb", "mark.kxdb", "modify.kxdb", "3/fault_13.kxdb",
                             "3/state_13.kxdb", "3/log_13.kxdb", "3/alarmhandle_13.kxdb"})
        EXPECT_EQ(ReadBytes(DriveDir() + "/" + name).size(), 32u) << name;
    EXPECT_EQ(file.GetConfigSize(), 0);
    EXPECT_EQ(file.GetConfigType(), "");
    EXPECT_EQ(file.GetConfig(0, 0), 0xFFFF);
    EXPECT_EQ(file.GetInfo().strName, "Drive1");
}

TEST_F(ConverterFileTest, AlarmHandlingFilesOnlyForTheTwoModels)
{
    struct Case {
        const char* model;
        bool file;
    };
    for (const Case& c : {Case{"VQ7400", true}, Case{"uMPX", true}, Case{"VQ7300", false}, Case{"umpx", false}}) {
        // A file left by the case before would make a model without alarm handling look as if it
        // had written one.
        std::filesystem::remove_all(DriveDir());
        CConverterFile file(clock);
        const tagConverterInfo d = Drive(c.model);
        ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
        EXPECT_EQ(FileExists(Day("alarmhandle", 3, 13)), c.file) << c.model;
        // For a model without the file the add still succeeds and counts, but the record lives in
        // memory alone.
        EXPECT_TRUE(file.AddAlarmHandle(Rec(1)));
        EXPECT_EQ(file.GetAlarmHandleCount(), 1);
        EXPECT_EQ(FileExists(Day("alarmhandle", 3, 13)), c.file) << c.model;
        file.Close();
        EXPECT_EQ(RecordsIn(Day("alarmhandle", 3, 13)) == 1, c.file) << c.model;
    }
}

TEST_F(ConverterFileTest, KeepsEightDescriptorsPlusItsCache)
{
    const int before = CountOpenDescriptors();
    {
        CConverterFile file(clock);
        const tagConverterInfo d = Drive("VQ7400");
        ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
        EXPECT_EQ(CountOpenDescriptors() - before, 8);
        // 25 days outrun the 20 cache slots, so the files of the first five must have been closed
        // for the count to stay at its limit.
        for (int day = 1; day <= 25; ++day)
            ASSERT_NE(file.GetStateByTime(1, day), nullptr);
        EXPECT_EQ(CountOpenDescriptors() - before, KX_FILES_PER_DRIVE);
    }
    // Leaving the scope runs the destructor, which has to give the descriptors back without a call
    // of Close().
    EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST_F(ConverterFileTest, MidnightRollsTheDayFilesOver)
{
    // The new day's file still holds last year's records.
    PutDay("fault", 3, 14, {111, 222}, {2023, 3, 14});
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    ASSERT_TRUE(file.AddFault(Rec(1)));
    ASSERT_TRUE(file.AddState(Rec(2)));
    today = {2024, 3, 14};
    // The add notices the new date and switches the day files before it stores the record. The two
    // records from 2023 are emptied on the way, so the count is 1 and not 3.
    ASSERT_TRUE(file.AddFault(Rec(3)));
    EXPECT_EQ(file.GetCurrentDay(), 14);
    EXPECT_EQ(file.GetFaultCount(), 1);
    EXPECT_EQ(file.GetFault(0)->nValue[0], 3);
    EXPECT_EQ(file.GetStateCount(), 0);
    file.Close();
    EXPECT_EQ(RecordsIn(Day("fault", 3, 14)), 1);
    EXPECT_EQ(RecordsIn(Day("fault", 3, 13)), 1);
    EXPECT_EQ(RecordsIn(Day("state", 3, 13)), 1);
}

TEST_F(ConverterFileTest, ClockSetBackOverMidnightKeepsTheDay)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    ASSERT_TRUE(file.AddState(Rec(1)));
    ASSERT_TRUE(file.AddState(Rec(2)));
    // The disk stamps files by the real clock, which is not the test's 2024; without this date the
    // file would count as another year's when it is reopened below.
    SetModifiedDate(Day("state", 3, 13), 2024, 3, 13); // written today, as the clock says
    today = {2024, 3, 14};
    ASSERT_TRUE(file.AddState(Rec(3)));
    today = {2024, 3, 13}; // a time correction steps back over midnight
    ASSERT_TRUE(file.AddState(Rec(4)));
    // Stamps 1 and 2 are read back from day 13 and 4 joins them; 3 stays in the file of day 14.
    EXPECT_EQ(file.GetStateCount(), 3);
    file.Close();
    EXPECT_EQ(ReadBytes(Day("state", 3, 13)), StoredRecords({1, 2, 4}));
}

TEST_F(ConverterFileTest, RollOverIntoANewMonthCreatesItsFolder)
{
    today = {2024, 2, 29};
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7300");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    // 2024 is a leap year, so 1 March follows 29 February and the roll-over needs a folder for
    // month 3.
    today = {2024, 3, 1};
    ASSERT_TRUE(file.AddLog(Rec(5)));
    EXPECT_EQ(file.GetLogCount(), 1);
    // Read while the drive is still open: the add itself brings the record to the file.
    EXPECT_EQ(ReadBytes(Day("log", 3, 1)), StoredRecords({5}));
}

TEST_F(ConverterFileTest, FailedRollOverIsReportedAndRetried)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7300");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    WriteBytes(DriveDir() + "/4", FromText("a file where the month folder belongs"));
    today = {2024, 4, 1};
    EXPECT_FALSE(file.AddFault(Rec(1)));
    EXPECT_EQ(file.GetFaultCount(), 1); // kept in memory
    std::filesystem::remove(DriveDir() + "/4");
    // With the obstacle gone this add repeats the roll-over and writes the waiting record first,
    // which gives the file {1, 2} below.
    EXPECT_TRUE(file.AddFault(Rec(2)));
    EXPECT_EQ(file.GetFaultCount(), 2);
    file.Close();
    EXPECT_EQ(ReadBytes(Day("fault", 4, 1)), StoredRecords({1, 2}));
}

TEST_F(ConverterFileTest, TodaysListIsTheSameByTime)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    ASSERT_TRUE(file.AddFault(Rec(1)));
    CValueInfoList* list = file.GetFaultByTime(3, 13);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 1u);
    // The same object, not an equal one: for the current day the by-time call hands out the live
    // list instead of reading the file a second time.
    EXPECT_EQ((*list)[0].get(), file.GetFault(0));
    ASSERT_TRUE(file.AddAlarmHandle(Rec(2)));
    EXPECT_EQ(file.GetAlarmHandleByTime(3, 13)->size(), 1u);
}

TEST_F(ConverterFileTest, CacheIsARingOfTwentySlots)
{
    PutDay("state", 1, 1, {7, 8}, {2024, 1, 1});
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    CValueInfoList* first = file.GetStateByTime(1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 2u);
    EXPECT_EQ(file.GetStateByTime(1, 1), first); // a hit: no reopen
    std::vector<CValueInfoList*> lists{first};
    // Day 1 holds the first slot and these 19 days fill the rest.
    for (int day = 2; day <= 20; ++day)
        lists.push_back(file.GetStateByTime(1, day));
    // The 21st day takes the first day's slot ...
    EXPECT_EQ(file.GetStateByTime(1, 21), first);
    // The list belongs to the slot and not to the day: a pointer kept from an earlier call now
    // shows day 21, which has no records.
    EXPECT_TRUE(first->empty());
    // ... and asking for the first day again reopens and reparses it in the next slot.
    CValueInfoList* again = file.GetStateByTime(1, 1);
    // The slot after day 21's is the one that held day 2, hence lists[1].
    EXPECT_EQ(again, lists[1]);
    EXPECT_EQ(again->size(), 2u);
    // Another kind of the same day is another file.
    EXPECT_NE(file.GetFaultByTime(1, 1), again);
}

TEST_F(ConverterFileTest, DayWithoutAFileGivesAnEmptyListAndAnEmptyFile)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    CValueInfoList* list = file.GetStateByTime(7, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(ReadBytes(Day("state", 7, 4)).size(), 32u);
    // Month 13, day 0 and day 32 are out of range and give null, in contrast to the empty list of
    // a day without records; callers have to tell the two apart.
    EXPECT_EQ(file.GetStateByTime(13, 1), nullptr);
    EXPECT_EQ(file.GetStateByTime(1, 0), nullptr);
    EXPECT_EQ(file.GetStateByTime(1, 32), nullptr);
}

TEST_F(ConverterFileTest, ClearEmptiesOneDayFile)
{
    PutDay("fault", 2, 2, {1, 2}, {2024, 2, 2});
    PutDay("state", 2, 2, {1, 2}, {2024, 2, 2});
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    ASSERT_TRUE(file.AddFault(Rec(9)));
    // Kinds 5 and 0 name no day file, so these calls must leave the fault and state files alone.
    file.Clear(5, 2, 2);
    file.Clear(0, 2, 2);
    file.Clear(CConverterFile::KIND_FAULT, 2, 2);
    // 13 March is the current day: its live list is emptied together with the file.
    file.Clear(CConverterFile::KIND_FAULT, 3, 13);
    EXPECT_EQ(file.GetFaultCount(), 0);
    EXPECT_TRUE(file.GetFaultByTime(2, 2)->empty());
    EXPECT_EQ(file.GetStateByTime(2, 2)->size(), 2u);
    file.Close();
    EXPECT_EQ(RecordsIn(Day("fault", 2, 2)), 0);
    EXPECT_EQ(RecordsIn(Day("state", 2, 2)), 2);
    EXPECT_EQ(RecordsIn(Day("fault", 3, 13)), 0);
}

TEST_F(ConverterFileTest, FixedRecordFilesKeepOneCopyAndRewriteOnDelete)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(file.AddMark(Rec(i)));
        // Adding an equal record again reports success but stores nothing, so six calls leave
        // three marks.
        ASSERT_TRUE(file.AddMark(Rec(i)));
        ASSERT_TRUE(file.AddModify(Rec(i)));
        ASSERT_TRUE(file.AddRuntime(Rec(i)));
    }
    EXPECT_EQ(file.GetMarkCount(), 3);
    ASSERT_TRUE(file.DelMark(1));
    EXPECT_EQ(ReadBytes(DriveDir() + "/mark.kxdb"), StoredRecords({0, 2}));
    // An index beyond the list removes nothing and still counts as success.
    EXPECT_TRUE(file.DelModify(5));
    EXPECT_EQ(file.GetModifyCount(), 3);
    EXPECT_EQ(file.GetRuntime(2)->nValue[0], 2);
    EXPECT_EQ(file.GetRuntime(3), nullptr);
}

TEST_F(ConverterFileTest, DamagedFilesAreMovedAsideAndTheDriveOpens)
{
    std::filesystem::create_directories(DriveDir() + "/3");
    // Three kinds of damage follow: a cut container, a whole container around a record that does
    // not parse, and no container at all.
    Bytes torn = StoredRecords({1, 2});
    torn.resize(torn.size() - 5); // a torn append: trailing magic cut
    WriteBytes(Day("fault", 3, 13), torn);
    Bytes badRecord = Stored(Hex("02 01 61"));
    WriteBytes(DriveDir() + "/mark.kxdb", badRecord);
    WriteBytes(DriveDir() + "/config.kxdb", FromText("not a container"));
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    ASSERT_EQ(file.GetDamagedFiles().size(), 3u);
    EXPECT_EQ(ReadBytes(Day("fault", 3, 13) + ".damaged"), torn);
    EXPECT_EQ(ReadBytes(DriveDir() + "/mark.kxdb.damaged"), badRecord);
    EXPECT_EQ(ReadBytes(DriveDir() + "/config.kxdb.damaged"), FromText("not a container"));
    EXPECT_EQ(file.GetFaultCount(), 0);
    ASSERT_TRUE(file.AddFault(Rec(3)));
    // A damaged day in the history is moved aside too, beside an earlier damaged copy.
    WriteBytes(Day("fault", 3, 12), torn);
    WriteBytes(Day("fault", 3, 12) + ".damaged", FromText("older"));
    SetModifiedDate(Day("fault", 3, 12), 2024, 3, 12);
    ASSERT_NE(file.GetFaultByTime(3, 12), nullptr);
    // The name .damaged is taken, so this copy gets -2 and the earlier one keeps its bytes.
    EXPECT_EQ(ReadBytes(Day("fault", 3, 12) + ".damaged-2"), torn);
    EXPECT_EQ(ReadBytes(Day("fault", 3, 12) + ".damaged"), FromText("older"));
}

TEST_F(ConverterFileTest, DayFilesFromAnEarlierYearAreEmptiedBeforeUse)
{
    // Records count when the file was last written on the latest occurrence of its day up to 13
    // March 2024. For 31 December that is in 2023 and for 29 February in 2024, so the files from
    // 2022 and 2020 are shown as empty.
    PutDay("fault", 3, 13, {1}, {2023, 3, 13});   // today's date, last year
    PutDay("state", 3, 13, {1}, {2024, 3, 13});   // today's, written today
    PutDay("fault", 3, 10, {1}, {2024, 3, 10});   // a few days ago
    PutDay("state", 3, 10, {1}, {2023, 3, 10});   // the same day a year earlier
    PutDay("fault", 12, 31, {1}, {2023, 12, 31}); // the most recent 31 December
    PutDay("state", 12, 31, {1}, {2022, 12, 31});
    PutDay("fault", 2, 29, {1}, {2024, 2, 29});
    PutDay("state", 2, 29, {1}, {2020, 2, 29});
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    EXPECT_EQ(file.GetFaultCount(), 0);
    EXPECT_EQ(file.GetStateCount(), 1);
    EXPECT_EQ(file.GetFaultByTime(3, 10)->size(), 1u);
    EXPECT_EQ(file.GetStateByTime(3, 10)->size(), 0u);
    EXPECT_EQ(file.GetFaultByTime(12, 31)->size(), 1u);
    EXPECT_EQ(file.GetStateByTime(12, 31)->size(), 0u);
    EXPECT_EQ(file.GetFaultByTime(2, 29)->size(), 1u);
    EXPECT_EQ(file.GetStateByTime(2, 29)->size(), 0u);
}

// Looking at a past day changes nothing on disk, for every kind of day file (alarm handling,
// which no clean-up empties, included): the earlier year's records are not shown, and the file
// keeps its bytes and its age until that day comes round again.
TEST_F(ConverterFileTest, ViewingAPastDayLeftFromAnEarlierYearLeavesItsFileAsItIs)
{
    struct Case {
        const char* kind;
        int number;
        CValueInfoList* (CConverterFile::*byTime)(int, int);
        bool (CConverterFile::*add)(const tagValueInfo&);
    };
    const Case cases[] = {
        {"state", CConverterFile::KIND_STATE, &CConverterFile::GetStateByTime, &CConverterFile::AddState},
        {"fault", CConverterFile::KIND_FAULT, &CConverterFile::GetFaultByTime, &CConverterFile::AddFault},
        {"log", CConverterFile::KIND_LOG, &CConverterFile::GetLogByTime, &CConverterFile::AddLog},
        {"alarmhandle", CConverterFile::KIND_ALARM_HANDLE, &CConverterFile::GetAlarmHandleByTime,
         &CConverterFile::AddAlarmHandle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::filesystem::remove_all(DriveDir());
        // The case before ended on 14 March, so the date is set back.
        today = {2024, 3, 13};
        PutDay(c.kind, 3, 14, {1, 2}, {2022, 3, 14}); // tomorrow's date, two years ago
        PutDay(c.kind, 2, 1, {3}, {2023, 2, 1});      // a past day, a year before its last occurrence
        const Bytes tomorrow = ReadBytes(Day(c.kind, 3, 14));
        const Bytes past = ReadBytes(Day(c.kind, 2, 1));
        // The age is compared besides the bytes: rewriting the same bytes would give the file a
        // new date, and its old records would then pass for current ones.
        const auto tomorrowAge = std::filesystem::last_write_time(Day(c.kind, 3, 14));
        const auto pastAge = std::filesystem::last_write_time(Day(c.kind, 2, 1));
        CConverterFile file(clock);
        const tagConverterInfo d = Drive("VQ7400");
        ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
        for (int pass = 0; pass < 2; ++pass) { // opened into the cache, then a cache hit
            CValueInfoList* list = (file.*c.byTime)(3, 14);
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->empty());
            list = (file.*c.byTime)(2, 1);
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(list->empty());
        }
        EXPECT_EQ(ReadBytes(Day(c.kind, 3, 14)), tomorrow);
        EXPECT_EQ(ReadBytes(Day(c.kind, 2, 1)), past);
        EXPECT_EQ(std::filesystem::last_write_time(Day(c.kind, 3, 14)), tomorrowAge);
        EXPECT_EQ(std::filesystem::last_write_time(Day(c.kind, 2, 1)), pastAge);
        // A copy of the project keeps such a file as it is, age included.
        std::filesystem::create_directories(Path("copy"));
        ASSERT_TRUE(file.SaveAs(Path("copy")));
        EXPECT_EQ(ReadBytes(Path("copy/Drive1/2/" + std::string(c.kind) + "_1.kxdb")), past);
        std::filesystem::remove_all(Path("copy"));
        // Clearing the day on purpose still empties it.
        file.Clear(c.number, 2, 1);
        EXPECT_EQ(ReadBytes(Day(c.kind, 2, 1)), Stored({}));
        // When the day comes round, the roll-over empties it as before (the viewed slot is let go).
        today = {2024, 3, 14};
        ASSERT_TRUE((file.*c.add)(Rec(7)));
        // One record and not three: the two from 2022 are gone, and 14 March is now answered from
        // the live list, not the cached one.
        EXPECT_EQ((file.*c.byTime)(3, 14)->size(), 1u);
        file.Close();
        EXPECT_EQ(ReadBytes(Day(c.kind, 3, 14)), StoredRecords({7}));
    }
}

TEST_F(ConverterFileTest, SaveAsCopiesTheWholeFolder)
{
    PutDay("fault", 1, 5, {1, 2}, {2024, 1, 5}); // held in the cache
    PutDay("state", 6, 30, {3}, {2023, 6, 30});  // never opened
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    file.SetConfigType("VQ7400_V1.0");
    unsigned short v[100] = {1, 2, 3};
    ASSERT_TRUE(file.SaveConfig(v, 0));
    ASSERT_TRUE(file.AddMark(Rec(4)));
    ASSERT_TRUE(file.AddFault(Rec(5)));
    ASSERT_NE(file.GetFaultByTime(1, 5), nullptr);
    // SaveAs makes the drive folder inside the target but not the target itself.
    std::filesystem::create_directories(Path("copy"));
    file.SaveAs(Path("copy"));
    const std::string c = Path("copy/Drive1");
    // The copy draws on files held open, the current day, a cached day and a day file that was not
    // opened before.
    EXPECT_EQ(ReadBytes(c + "/config.kxdb"), ReadBytes(DriveDir() + "/config.kxdb"));
    EXPECT_EQ(ReadBytes(c + "/mark.kxdb"), StoredRecords({4}));
    EXPECT_EQ(ReadBytes(c + "/3/fault_13.kxdb"), StoredRecords({5}));
    EXPECT_EQ(ReadBytes(c + "/1/fault_5.kxdb"), StoredRecords({1, 2}));
    EXPECT_EQ(ReadBytes(c + "/6/state_30.kxdb"), StoredRecords({3}));
    // Month folders are made even where there is nothing to copy, but no day files are invented.
    EXPECT_TRUE(std::filesystem::is_directory(c + "/12"));
    EXPECT_FALSE(FileExists(c + "/6/state_29.kxdb"));
    // The copy keeps the age of a day file, so it is not taken for a stale one.
    EXPECT_EQ(std::filesystem::last_write_time(c + "/6/state_30.kxdb"),
              std::filesystem::last_write_time(Day("state", 6, 30)));
}

// Any part of the copy that cannot be written makes the whole copy a failure, while the other
// parts are still copied. Each case puts something in the way of one part of the target.
TEST_F(ConverterFileTest, SaveAsReportsAPartThatCouldNotBeCopied)
{
    PutDay("fault", 1, 5, {1, 2}, {2024, 1, 5}); // held in the cache
    PutDay("state", 6, 30, {3}, {2023, 6, 30});  // never opened
    struct Case {
        const char* blocked;
        bool asFolder; // a folder where a file goes, else a plain file where a folder goes
    };
    const Case cases[] = {
        {"Drive1", false},
        {"Drive1/5", false},
        {"Drive1/config.kxdb", true},
        {"Drive1/runtime.kxdb", true},
        {"Drive1/mark.kxdb", true},
        {"Drive1/modify.kxdb", true},
        {"Drive1/3/fault_13.kxdb", true},
        {"Drive1/1/fault_5.kxdb", true},
        {"Drive1/6/state_30.kxdb", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        CConverterFile file(clock);
        const tagConverterInfo d = Drive("VQ7400");
        ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
        ASSERT_NE(file.GetFaultByTime(1, 5), nullptr);
        // A target of its own keeps one case's obstacle and copied files out of the next.
        const std::string target = Path("copy" + std::to_string(n++));
        const std::string blocker = target + "/" + c.blocked;
        std::filesystem::create_directories(std::filesystem::path(blocker).parent_path());
        // The folder is given an entry because an empty one could simply be removed to make room
        // for the file.
        if (c.asFolder)
            std::filesystem::create_directories(blocker + "/inside");
        else
            WriteBytes(blocker, FromText("in the way"));
        EXPECT_FALSE(file.SaveAs(target)) << c.blocked;
        const std::string blocked = c.blocked;
        // With a plain file in place of Drive1 there is no folder to copy into, so nothing further
        // can be expected.
        if (blocked != "Drive1") {
            // What could be copied still was.
            EXPECT_TRUE(std::filesystem::is_directory(target + "/Drive1/12")) << blocked;
            if (blocked != "Drive1/6/state_30.kxdb") {
                EXPECT_EQ(ReadBytes(target + "/Drive1/6/state_30.kxdb"), StoredRecords({3})) << blocked;
            }
        }
        // Nothing of the drive's own folder was touched.
        EXPECT_EQ(ReadBytes(Day("state", 6, 30)), StoredRecords({3}));
    }
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    std::filesystem::create_directories(Path("clean"));
    EXPECT_TRUE(file.SaveAs(Path("clean")));
    EXPECT_FALSE(file.SaveAs(Path("missing"))); // the target folder itself is not made
    EXPECT_FALSE(file.SaveAs(""));
    CConverterFile closed(clock);
    EXPECT_FALSE(closed.SaveAs(Path("closed")));
}

// Saving a drive over the folder of a drive that is open elsewhere (another project, the same
// drive name) replaces none of the files that drive holds; it keeps writing into them.
TEST_F(ConverterFileTest, SaveAsLeavesTheFilesAnOpenDriveHoldsAsTheyAre)
{
    PutDay("fault", 1, 5, {1, 2}, {2024, 1, 5}); // copied from the closed file
    CConverterFile source(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(source.Open(m_dir, &d), ERR_OK);
    ASSERT_TRUE(source.AddFault(Rec(3)));
    ASSERT_TRUE(source.AddMark(Rec(4)));
    std::filesystem::create_directories(Path("other"));
    CConverterFile holder(clock);
    ASSERT_EQ(holder.Open(Path("other"), &d), ERR_OK);
    // This creates an empty fault_5 in the other folder and keeps it open, so the source's {1, 2}
    // must not land there.
    ASSERT_NE(holder.GetFaultByTime(1, 5), nullptr); // held in its cache
    ASSERT_TRUE(holder.AddFault(Rec(9)));
    ASSERT_TRUE(holder.AddMark(Rec(8)));
    EXPECT_FALSE(source.SaveAs(Path("other")));
    // On a POSIX system a replaced file lives on under its open descriptor, and later writes would
    // vanish from the path. The adds after the refused copy prove that the paths still lead to the
    // held files.
    ASSERT_TRUE(holder.AddFault(Rec(10)));
    ASSERT_TRUE(holder.AddMark(Rec(11)));
    holder.Close();
    const std::string held = Path("other/Drive1");
    EXPECT_EQ(ReadBytes(held + "/3/fault_13.kxdb"), StoredRecords({9, 10}));
    EXPECT_EQ(ReadBytes(held + "/mark.kxdb"), StoredRecords({8, 11}));
    EXPECT_EQ(ReadBytes(held + "/1/fault_5.kxdb"), StoredRecords({}));
    // With the other drive closed the copy goes through.
    EXPECT_TRUE(source.SaveAs(Path("other")));
    // The closed drive's {9, 10} is overwritten, not merged.
    EXPECT_EQ(ReadBytes(held + "/3/fault_13.kxdb"), StoredRecords({3}));
    EXPECT_EQ(ReadBytes(held + "/1/fault_5.kxdb"), StoredRecords({1, 2}));
}

TEST_F(ConverterFileTest, ConfigSaveAsReportsItsResult)
{
    CConverterFile file(clock);
    const tagConverterInfo d = Drive("VQ7400");
    ASSERT_EQ(file.Open(m_dir, &d), ERR_OK);
    EXPECT_TRUE(file.ConfigSaveAs(Path("config_copy.kxdb")));
    EXPECT_EQ(ReadBytes(Path("config_copy.kxdb")), ReadBytes(DriveDir() + "/config.kxdb"));
    std::filesystem::create_directories(Path("blocked.kxdb/inside"));
    EXPECT_FALSE(file.ConfigSaveAs(Path("blocked.kxdb")));
    EXPECT_FALSE(file.ConfigSaveAs(Path("no/such/folder/config.kxdb")));
}

TEST_F(ConverterFileTest, RefusesANameThatIsNoFolderName)
{
    CConverterFile file(clock);
    // The name becomes a folder under the project folder: .. or a slash would lead elsewhere,
    // while . and the empty name would mean the project folder itself.
    for (const char* bad : {"..", ".", "a/b", ""}) {
        const tagConverterInfo d = Drive("VQ7400", bad);
        EXPECT_EQ(file.Open(m_dir, &d), ERR_PARAMETER) << bad;
    }
    EXPECT_EQ(file.Open(m_dir, nullptr), ERR_PARAMETER);
    const tagConverterInfo d = Drive("VQ7400");
    EXPECT_EQ(file.Open("", &d), ERR_PARAMETER);
}

} // namespace
