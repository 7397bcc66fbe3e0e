#include "TestUtil.h"

#include <filebase/ProjectAllFile.h>

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

using namespace kxtest;
namespace fs = std::filesystem;

namespace {

tagConverterInfo Drive(const std::string& name, const std::string& model = "VQ7400")
{
    tagConverterInfo d;
    d.strModel = model;
    d.strVersion = "V1.0";
    d.strName = name;
    d.nCommType = COMM_TYPE_SERIAL;
    d.nComPort = 1;
    d.nStation = 1;
    d.nBaud = 19200;
    d.nDataBits = 8;
    d.nStopBits = 1;
    d.cParity = 'N';
    return d;
}

tagValueInfo Rec(int stamp)
{
    tagValueInfo r;
    r.nValCount = 1;
    r.nValue[0] = stamp;
    return r;
}

int RecordsIn(const std::string& path)
{
    CDataFile f;
    if (f.Open(path, false) != ERR_OK)
        return -1;
    return f.GetTipCount();
}

class ProjectAllFileTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        fs::create_directories(Path("work"));
        WriteBytes(Path("sentinel.txt"), FromText("keep"));
        WriteBytes(Path("work/sentinel.txt"), FromText("keep"));
    }
    void TearDown() override
    {
        EXPECT_EQ(ReadBytes(Path("sentinel.txt")), FromText("keep"));
        EXPECT_EQ(ReadBytes(Path("work/sentinel.txt")), FromText("keep"));
        TempDirTest::TearDown();
    }
    std::string ProjectDir() const { return Path("work/Line1"); }
    std::string Kpj() const { return ProjectDir() + "/Line1.kpj"; }
    std::string Day(const std::string& drive, const char* kind, int month, int day) const
    {
        return ProjectDir() + "/" + drive + "/" + std::to_string(month) + "/" + kind + "_" + std::to_string(day) +
               ".kxdb";
    }
    // A project with the drives A (VQ7400) and B (VQ7300), closed.
    void MakeProject(tagKXDate closed)
    {
        today = closed;
        CProjectAllFile p(clock);
        ASSERT_EQ(p.CreateProject(Path("work"), "Line1", nullptr), ERR_OK);
        const tagConverterInfo a = Drive("A");
        const tagConverterInfo b = Drive("B", "VQ7300");
        ASSERT_EQ(p.AddConverter(&a), ERR_OK);
        ASSERT_EQ(p.AddConverter(&b), ERR_OK);
        p.CloseProject();
    }
    // One record in the drive's state, fault, log and alarm-handling files of a date, last written
    // on the date given (that day by default).
    void PutDay(const std::string& drive, tagKXDate date, tagKXDate written = {})
    {
        if (written.year == 1970)
            written = date;
        fs::create_directories(ProjectDir() + "/" + drive + "/" + std::to_string(date.month));
        for (const char* kind : {"state", "fault", "log", "alarmhandle"}) {
            std::string payload;
            CDataFile::EncodeTip(Rec(date.day), payload);
            const std::string path = Day(drive, kind, date.month, date.day);
            WriteBytes(path, Stored(Bytes(payload.begin(), payload.end())));
            SetModifiedDate(path, written.year, written.month, written.day);
        }
    }
    tagKXDate today{2024, 3, 10};
    KXTodayFunc clock = [this] { return today; };
};

TEST_F(ProjectAllFileTest, CreateAddReopen)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(p.GetProjectFolder(), ProjectDir());
    EXPECT_EQ(p.GetInfo().nCount, 2);
    ASSERT_NE(p.FindConverterFile("A"), nullptr);
    EXPECT_EQ(p.FindConverterFile("B")->GetInfo().strModel, "VQ7300");
    EXPECT_EQ(p.FindConverterFile("a"), nullptr);
    EXPECT_EQ(p.GetInfo().nDate, KXPackDate({2024, 3, 10}));
}

TEST_F(ProjectAllFileTest, NewProjectWithoutDrivesReopens)
{
    CProjectAllFile p(clock);
    ASSERT_EQ(p.CreateProject(Path("work"), "Line1", nullptr), ERR_OK);
    p.CloseProject();
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(p.GetConverterFileCount(), 0);
}

TEST_F(ProjectAllFileTest, DeletedDriveFolderIsRecreated)
{
    MakeProject({2024, 3, 10});
    fs::remove_all(ProjectDir() + "/A");
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(ReadBytes(ProjectDir() + "/A/runtime.kxdb").size(), 32u);
}

struct CleanCase {
    const char* name;
    int lastClose; // packed; 0 = never closed
    tagKXDate today;
    std::vector<tagKXDate> emptied;
    std::vector<tagKXDate> kept;
};

class ProjectCleanUpTest : public ProjectAllFileTest, public ::testing::WithParamInterface<CleanCase> {};

TEST_P(ProjectCleanUpTest, EmptiesTheDaysTheProjectWasNotOpen)
{
    const CleanCase& c = GetParam();
    MakeProject({2024, 3, 10});
    // Put the close date wanted into the file.
    {
        CProjectFile raw;
        ASSERT_EQ(raw.OpenProject(Kpj()), ERR_OK);
        const_cast<tagProjectSaveInfo&>(raw.GetInfo()).nDate = c.lastClose;
        ASSERT_TRUE(raw.Save());
        raw.CloseBaseFile();
    }
    // The days to be emptied hold records of the same date a year earlier.
    for (const tagKXDate& d : c.emptied)
        PutDay("A", d, {d.year - 1, d.month, d.day == 29 && d.month == 2 ? 28 : d.day});
    for (const tagKXDate& d : c.kept)
        PutDay("A", d);
    today = c.today;
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    p.CloseProject();
    for (const tagKXDate& d : c.emptied) {
        for (const char* kind : {"state", "fault", "log"})
            EXPECT_EQ(RecordsIn(Day("A", kind, d.month, d.day)), 0) << kind << " " << d.month << "/" << d.day;
        // Alarm handling is not cleaned up; only today's, left from an earlier year, is emptied on opening.
        if (d.month != c.today.month || d.day != c.today.day) {
            EXPECT_EQ(RecordsIn(Day("A", "alarmhandle", d.month, d.day)), 1) << d.month << "/" << d.day;
        }
    }
    for (const tagKXDate& d : c.kept) {
        for (const char* kind : {"state", "fault", "log", "alarmhandle"})
            EXPECT_EQ(RecordsIn(Day("A", kind, d.month, d.day)), 1) << kind << " " << d.month << "/" << d.day;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, ProjectCleanUpTest,
    ::testing::Values(
        CleanCase{"NeverClosed", 0, {2024, 3, 13}, {}, {{2024, 3, 11}, {2024, 3, 12}, {2024, 3, 13}}},
        CleanCase{"ClosedToday", KXPackDate({2024, 3, 13}), {2024, 3, 13}, {}, {{2024, 3, 12}, {2024, 3, 13}}},
        CleanCase{"ClosedYesterday", KXPackDate({2024, 3, 12}), {2024, 3, 13}, {}, {{2024, 3, 12}, {2024, 3, 13}}},
        CleanCase{"ClosedThreeDaysAgo",
                  KXPackDate({2024, 3, 10}),
                  {2024, 3, 13},
                  {{2024, 3, 11}, {2024, 3, 12}},
                  {{2024, 3, 10}, {2024, 3, 13}, {2024, 3, 9}}},
        CleanCase{"AcrossTheEndOfFebruary",
                  KXPackDate({2024, 2, 27}),
                  {2024, 3, 2},
                  {{2024, 2, 28}, {2024, 2, 29}, {2024, 3, 1}},
                  {{2024, 2, 27}, {2024, 3, 2}}},
        // Over a year: every day is walked, today's open files included.
        CleanCase{"MoreThanAYear",
                  KXPackDate({2021, 6, 1}),
                  {2024, 3, 13},
                  {{2024, 3, 13}, {2024, 3, 12}, {2023, 6, 2}, {2024, 2, 29}},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The program ended without closing the project: the close date is old, but the days since then
// were recorded while the project was open, and they stay.
TEST_F(ProjectAllFileTest, CleanUpKeepsDaysRecordedAfterTheLastCloseWithoutAClose)
{
    MakeProject({2024, 3, 10});
    PutDay("A", {2024, 3, 11});                // recorded on the day itself
    PutDay("A", {2024, 3, 12}, {2023, 3, 12}); // left from last year
    today = {2024, 3, 14};
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    p.CloseProject();
    EXPECT_EQ(RecordsIn(Day("A", "state", 3, 11)), 1);
    EXPECT_EQ(RecordsIn(Day("A", "fault", 3, 11)), 1);
    EXPECT_EQ(RecordsIn(Day("A", "state", 3, 12)), 0);
    EXPECT_EQ(RecordsIn(Day("A", "log", 3, 12)), 0);
}

// Last closed more than a year ago, then opened yesterday and ended without a close: the walk
// passes yesterday's and today's month and day of the previous year, which must not empty the
// files recorded on these days since.
TEST_F(ProjectAllFileTest, CleanUpAfterMoreThanAYearKeepsDaysRecordedWithoutAClose)
{
    MakeProject({2021, 6, 1});
    PutDay("A", {2023, 3, 12});
    PutDay("A", {2023, 3, 13});
    PutDay("A", {2023, 3, 11}, {2022, 3, 11}); // left from last year
    today = {2023, 3, 13};
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    p.CloseProject();
    for (const char* kind : {"state", "fault", "log"}) {
        EXPECT_EQ(RecordsIn(Day("A", kind, 3, 12)), 1) << kind;
        EXPECT_EQ(RecordsIn(Day("A", kind, 3, 13)), 1) << kind;
        EXPECT_EQ(RecordsIn(Day("A", kind, 3, 11)), 0) << kind;
    }
}

// A copy made with SaveAs carries the close date of the original; opening the copy later keeps
// the history it was given.
TEST_F(ProjectAllFileTest, CopyKeepsItsHistoryWhenOpenedLater)
{
    MakeProject({2024, 3, 10});
    today = {2024, 3, 13};
    {
        CProjectAllFile p(clock);
        ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
        ASSERT_TRUE(p.FindConverterFile("A")->AddFault(Rec(13)));
        ASSERT_TRUE(p.SaveAs(Path("work/Copy"), "Copy"));
        SetModifiedDate(Path("work/Copy/A/3/fault_13.kxdb"), 2024, 3, 13); // as written during the day
    }
    today = {2024, 3, 20};
    CProjectAllFile copy(clock);
    ASSERT_EQ(copy.OpenProject(Path("work/Copy/Copy.kpj")), ERR_OK);
    EXPECT_EQ(copy.FindConverterFile("A")->GetFaultByTime(3, 13)->size(), 1u);
}

TEST_F(ProjectAllFileTest, AddingADrivePresentChangesNothing)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    ASSERT_TRUE(p.FindConverterFile("A")->AddMark(Rec(1)));
    const Bytes before = ReadBytes(Kpj());
    const tagConverterInfo again = Drive("A");
    EXPECT_EQ(p.AddConverter(&again), ERR_ADD_CONVERTER);
    EXPECT_EQ(ReadBytes(Kpj()), before);
    EXPECT_EQ(p.FindConverterFile("A")->GetMarkCount(), 1);
    EXPECT_EQ(RecordsIn(ProjectDir() + "/A/mark.kxdb"), -1); // still open, so still locked
    EXPECT_EQ(p.AddConverter(nullptr), ERR_PARAMETER);
    CProjectAllFile closed;
    EXPECT_EQ(closed.AddConverter(&again), ERR_ADD_CONVERTER);
}

TEST_F(ProjectAllFileTest, DriveWhoseFolderCannotBeMadeIsNotKeptInTheProject)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    const tagConverterInfo clash = Drive("Line1.kpj"); // the project file stands where its folder would
    EXPECT_EQ(p.AddConverter(&clash), ERR_CREATE);
    EXPECT_EQ(p.GetInfo().nCount, 2);
    EXPECT_TRUE(fs::is_regular_file(Kpj()));
    p.CloseProject();
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(p.GetInfo().nCount, 2);
}

TEST_F(ProjectAllFileTest, DeleteRefusesTheOnlyAndUnknownDrives)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(p.DelConverter("nobody"), ERR_NO_CONVERTER);
    ASSERT_EQ(p.DelConverter("A"), ERR_OK);
    EXPECT_EQ(p.DelConverter("B"), ERR_LAST_CONVERTER);
    EXPECT_TRUE(fs::exists(ProjectDir() + "/B"));
}

TEST_F(ProjectAllFileTest, DeleteRemovesTheFolderAndSavesTheProjectAtOnce)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    ASSERT_EQ(p.DelConverter("A"), ERR_OK);
    EXPECT_FALSE(fs::exists(ProjectDir() + "/A"));
    EXPECT_EQ(p.FindConverterFile("A"), nullptr);
    // Without a close: the file on disk already lists only B.
    const Bytes payload = PayloadOf(ReadBytes(Kpj()));
    const std::string text(payload.begin(), payload.end());
    EXPECT_EQ(text.find("/^/A/^/"), std::string::npos);
    EXPECT_NE(text.find("/^/B/^/"), std::string::npos);
}

TEST_F(ProjectAllFileTest, CreateIntoAnExistingFolderReusesItAndRemovesOnlyTheStaleDriveFolder)
{
    MakeProject({2024, 3, 10});
    fs::create_directories(ProjectDir() + "/Other");
    CProjectAllFile p(clock);
    const tagConverterInfo first = Drive("A");
    ASSERT_EQ(p.CreateProject(Path("work"), "Line1", &first), ERR_OK);
    EXPECT_FALSE(fs::exists(ProjectDir() + "/A"));
    EXPECT_TRUE(fs::exists(ProjectDir() + "/B"));
    EXPECT_TRUE(fs::exists(ProjectDir() + "/Other"));
    EXPECT_EQ(p.GetInfo().nCount, 0);
    ASSERT_EQ(p.AddConverter(&first), ERR_OK);
    EXPECT_EQ(p.GetConverterFileCount(), 1);
}

TEST_F(ProjectAllFileTest, SaveAsCopiesProjectFileAndDriveFolders)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    ASSERT_TRUE(p.FindConverterFile("B")->AddFault(Rec(4)));
    ASSERT_TRUE(p.SaveAs(Path("work/New.kpj"), "New"));
    EXPECT_TRUE(fs::is_regular_file(Path("work/New/New.kpj")));
    EXPECT_FALSE(fs::exists(Path("work/New.kpj")));
    EXPECT_EQ(RecordsIn(Path("work/New/B/3/fault_10.kxdb")), 1);
    EXPECT_TRUE(fs::exists(Path("work/New/A/config.kxdb")));
    EXPECT_TRUE(p.IsOpen());
    // The copy opens on its own, as the project of its name; the original keeps its own.
    CProjectAllFile copy(clock);
    ASSERT_EQ(copy.OpenProject(Path("work/New/New.kpj")), ERR_OK);
    EXPECT_EQ(copy.GetInfo().strName, "New");
    EXPECT_EQ(copy.GetInfo().nCount, 2);
    EXPECT_EQ(p.GetInfo().strName, "Line1");
    // Onto itself: refused, nothing destroyed.
    EXPECT_FALSE(p.SaveAs(ProjectDir(), "Line1"));
    EXPECT_FALSE(p.SaveAs(Path("work/X"), ".."));
}

// One drive whose folder cannot be made in the target: the save-as fails, the other drive is
// still copied and the project stays open as it was.
TEST_F(ProjectAllFileTest, SaveAsFailsWhenADriveFolderCannotBeCopied)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    ASSERT_TRUE(p.FindConverterFile("A")->AddFault(Rec(7)));
    fs::create_directories(Path("work/New"));
    WriteBytes(Path("work/New/B"), FromText("in the way"));
    EXPECT_FALSE(p.SaveAs(Path("work/New"), "New"));
    EXPECT_EQ(RecordsIn(Path("work/New/A/3/fault_10.kxdb")), 1);
    EXPECT_EQ(ReadBytes(Path("work/New/B")), FromText("in the way"));
    EXPECT_TRUE(p.IsOpen());
    EXPECT_EQ(p.GetConverterFileCount(), 2);
    EXPECT_EQ(p.GetInfo().nCount, 2);
    ASSERT_TRUE(p.FindConverterFile("B")->AddFault(Rec(8)));
    EXPECT_EQ(p.FindConverterFile("B")->GetFaultCount(), 1);
    // Once the way is clear the same save-as succeeds.
    fs::remove(Path("work/New/B"));
    EXPECT_TRUE(p.SaveAs(Path("work/New"), "New"));
    EXPECT_EQ(RecordsIn(Path("work/New/B/3/fault_10.kxdb")), 1);
}

// Names that would become paths outside the drive's own folder are refused everywhere, and a
// drive folder that is a link is removed as a link, never followed.
TEST_F(ProjectAllFileTest, NamesCannotReachOutsideTheProject)
{
    CProjectAllFile p(clock);
    for (const char* bad : {"..", ".", "a/b", "/", "x/*/y", "x/&/y", "x/^/y", "a\tb"}) {
        tagConverterInfo d = Drive(bad);
        EXPECT_NE(p.CreateProject(Path("work"), bad, nullptr), ERR_OK) << bad;
        EXPECT_EQ(p.CreateProject(Path("work"), "Line1", &d), ERR_PARAMETER) << bad;
    }
    ASSERT_EQ(p.CreateProject(Path("work"), "Line1", nullptr), ERR_OK);
    for (const char* bad : {"..", ".", "a/b", "../work", "x/*/y", "x/&/y", "x/^/y", "a\nb", ""}) {
        tagConverterInfo d = Drive(bad);
        EXPECT_EQ(p.AddConverter(&d), ERR_PARAMETER) << bad;
        EXPECT_EQ(p.DelConverter(bad), ERR_NO_CONVERTER) << bad;
    }
    EXPECT_TRUE(fs::exists(Kpj()));

    fs::create_directories(Path("outside"));
    WriteBytes(Path("outside/precious.txt"), FromText("keep"));
    fs::create_directory_symlink(Path("outside"), ProjectDir() + "/Linked");
    const tagConverterInfo linked = Drive("Linked");
    ASSERT_EQ(p.AddConverter(&linked), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("outside/precious.txt")), FromText("keep"));
    EXPECT_FALSE(fs::is_symlink(ProjectDir() + "/Linked"));
    const tagConverterInfo other = Drive("Other");
    ASSERT_EQ(p.AddConverter(&other), ERR_OK);
    // A link planted inside a drive folder: deleting the drive removes the link, not its target.
    fs::create_directory_symlink(Path("outside"), ProjectDir() + "/Linked/inner");
    ASSERT_EQ(p.DelConverter("Linked"), ERR_OK);
    EXPECT_FALSE(fs::exists(ProjectDir() + "/Linked"));
    EXPECT_EQ(ReadBytes(Path("outside/precious.txt")), FromText("keep"));
    EXPECT_TRUE(fs::exists(Kpj()));
}

TEST_F(ProjectAllFileTest, ProjectFileNamingAFolderOutsideIsRefused)
{
    fs::create_directories(ProjectDir());
    WriteBytes(Kpj(), Stored(FromText("/*/Line1/*/1/*/0/*/1/*//&//^/VQ7400/^/V1.0/^/../^/0/^/-1/^/-1/^/-1/^/1/^/1/^/"
                                      "19200/^/8/^/1/^/N/^//&//*/")));
    const Bytes before = ReadBytes(Kpj());
    CProjectAllFile p(clock);
    EXPECT_EQ(p.OpenProject(Kpj()), ERR_FORMAT);
    EXPECT_EQ(ReadBytes(Kpj()), before);
    EXPECT_FALSE(fs::exists(Path("work/runtime.kxdb")));
}

TEST_F(ProjectAllFileTest, FailedOpenChangesNothing)
{
    MakeProject({2024, 3, 10});
    PutDay("A", {2024, 3, 11});
    // B's folder cannot be created: a file stands in its place.
    fs::remove_all(ProjectDir() + "/B");
    WriteBytes(ProjectDir() + "/B", FromText("in the way"));
    const Bytes before = ReadBytes(Kpj());
    today = {2024, 3, 13};
    CProjectAllFile p(clock);
    EXPECT_EQ(p.OpenProject(Kpj()), ERR_CREATE);
    EXPECT_FALSE(p.IsOpen());
    EXPECT_EQ(ReadBytes(Kpj()), before);
    EXPECT_EQ(RecordsIn(Day("A", "state", 3, 11)), 1);
    EXPECT_EQ(p.GetConverterFileCount(), 0);
}

TEST_F(ProjectAllFileTest, DamagedDayFileIsMovedAsideAndTheProjectOpens)
{
    MakeProject({2024, 3, 10});
    Bytes torn = ReadBytes(Day("B", "fault", 3, 10));
    torn.push_back(0x12); // bytes behind the trailing magic: a torn append
    WriteBytes(Day("B", "fault", 3, 10), torn);
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    ASSERT_EQ(p.GetDamagedFiles().size(), 1u);
    EXPECT_EQ(p.GetDamagedFiles()[0], Day("B", "fault", 3, 10) + ".damaged");
    EXPECT_EQ(ReadBytes(Day("B", "fault", 3, 10) + ".damaged"), torn);
}

long FailingWrite(int, const void*, unsigned long, long)
{
    errno = ENOSPC;
    return -1;
}

TEST_F(ProjectAllFileTest, DeleteThatCannotSaveKeepsTheDriveAndItsFolder)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    const Bytes before = ReadBytes(Kpj());
    KXSetPwriteForTest(&FailingWrite);
    EXPECT_EQ(p.DelConverter("A"), ERR_SAVE);
    KXSetPwriteForTest(nullptr);
    EXPECT_EQ(ReadBytes(Kpj()), before);
    EXPECT_TRUE(fs::exists(ProjectDir() + "/A/config.kxdb"));
    ASSERT_NE(p.FindConverterFile("A"), nullptr);
    ASSERT_EQ(p.GetInfo().nCount, 2);
    EXPECT_EQ(p.GetInfo().pConverter[0]->strName, "A");
    ASSERT_EQ(p.DelConverter("A"), ERR_OK);
}

// A changed link that the project file refuses stays out of the header too: a later save (every
// close stamps the date) must not write it, and the drive list judges clashes on the header.
TEST_F(ProjectAllFileTest, ModifyThatCannotSaveLeavesTheHeaderAsItWas)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    const Bytes before = ReadBytes(Kpj());
    const tagConverterInfo old = *p.GetInfo().pConverter[0];
    tagConverterInfo changed = old;
    changed.nStation = old.nStation + 7;
    KXSetPwriteForTest(&FailingWrite);
    EXPECT_FALSE(p.ModifyInfo(&changed));
    KXSetPwriteForTest(nullptr);
    EXPECT_EQ(ReadBytes(Kpj()), before);
    EXPECT_EQ(p.GetInfo().pConverter[0]->nStation, old.nStation);
    today = {2024, 3, 11};
    p.CloseProject();
    CProjectAllFile reader(clock);
    ASSERT_EQ(reader.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(reader.GetInfo().pConverter[0]->nStation, old.nStation);
}

// An add whose project file cannot be saved leaves the project as it was, in memory as on disk:
// a record kept in the header would reach the file with the next save although the add failed,
// and the header would list a drive that has no folder object.
TEST_F(ProjectAllFileTest, AddThatCannotSaveLeavesTheProjectAsItWas)
{
    MakeProject({2024, 3, 10});
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    const Bytes before = ReadBytes(Kpj());
    const tagConverterInfo c = Drive("C");
    KXSetPwriteForTest(&FailingWrite);
    EXPECT_EQ(p.AddConverter(&c), ERR_ADD_CONVERTER);
    KXSetPwriteForTest(nullptr);
    EXPECT_EQ(ReadBytes(Kpj()), before);
    EXPECT_EQ(p.GetInfo().nCount, 2);
    EXPECT_EQ(p.GetInfo().pConverter[2], nullptr);
    EXPECT_EQ(p.FindConverterFile("C"), nullptr);
    // Nothing of the failed add comes back with a later save, and the name can be added again.
    ASSERT_TRUE(p.Save());
    p.CloseProject();
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(p.GetInfo().nCount, 2);
    EXPECT_EQ(p.AddConverter(&c), ERR_OK);
    EXPECT_EQ(p.GetInfo().nCount, 3);
}

// 256 drives keep more files open than the usual default limit of 1024 descriptors: the project
// raises its soft limit as far as the hard limit allows.
TEST_F(ProjectAllFileTest, TwoHundredFiftySixDrivesOpenUnderADefaultDescriptorLimit)
{
    struct rlimit lim {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < 256 * 9 + 256)
        GTEST_SKIP() << "hard descriptor limit too low on this machine";
    lim.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lim), 0);
    {
        CProjectAllFile p(clock);
        ASSERT_EQ(p.CreateProject(Path("work"), "Line1", nullptr), ERR_OK);
        for (int i = 0; i < MAX_CONVERTER; ++i) {
            const tagConverterInfo d = Drive("D" + std::to_string(i));
            ASSERT_EQ(p.AddConverter(&d), ERR_OK) << i;
        }
    }
    CProjectAllFile p(clock);
    ASSERT_EQ(p.OpenProject(Kpj()), ERR_OK);
    EXPECT_EQ(p.GetConverterFileCount(), MAX_CONVERTER);
    ASSERT_TRUE(p.FindConverterFile("D255")->AddFault(Rec(1)));
    EXPECT_NE(p.FindConverterFile("D255")->GetStateByTime(1, 1), nullptr);
}

TEST_F(ProjectAllFileTest, GlobalProjectPointerStartsNull) { EXPECT_EQ(g_pProjectFile, nullptr); }

} // namespace
