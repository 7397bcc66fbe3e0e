// The engine's threads, batches and results, with in-memory workbooks and real SQLite outputs.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace trelis::test {
namespace {

// One sheet of a known kind, so its conversion succeeds. A gated book holds its worker until the
// test releases its path, which lets a test choose the order in which files end.
FakeBook SmallBook(bool gated)
{
    FakeBook b;
    b.gated = gated;
    b.sheets.push_back({"FUNCODE", 2, {{"1", "2"}}});
    return b;
}

std::vector<std::string> Paths(const std::vector<tagLoadResult>& results)
{
    std::vector<std::string> p;
    for (const auto& r : results)
        p.push_back(r.strPath);
    return p;
}

// Polls because results arrive one by one, while the done message comes only with the batch's end.
// False after kWaitLimit, so a stuck worker fails the test instead of hanging it.
bool WaitResults(CConvertManage& engine, size_t count)
{
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (engine.GetResults().size() < count) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An engine made in a test body is destroyed before the fixture's members, so its threads are
// joined while the folders, workbooks, clock and recorder they use still exist.
class ConvertEngine : public ::testing::Test {
protected:
    // Inputs and outputs have separate folders, so a listing of out counts outputs alone.
    TempDir in, out;
    FakeWorkbooks world;
    FakeClock clock;
    RecordingNotify notify;

    // The notify target and the save folder are set before the engine is handed out, because a
    // worker may start on a file as soon as it is queued.
    std::unique_ptr<CConvertManage> MakeEngine()
    {
        auto e = std::make_unique<CConvertManage>(FakeServices(world, &clock));
        e->SetNotify(&notify);
        e->SetSavePath(out.path().string());
        return e;
    }
    std::string Book(int i, bool gated = true)
    {
        const std::string path = in / ("p" + std::to_string(i) + ".xls");
        world.AddBook(path, SmallBook(gated));
        return path;
    }
};

TEST_F(ConvertEngine, FifteenFilesFillTenSlotsAndFinishInTheOrderTheyEnd)
{
    auto engine = MakeEngine();
    clock.now = 1000;
    std::vector<std::string> paths;
    for (int i = 0; i < 15; ++i)
        paths.push_back(Book(i));
    for (const auto& p : paths)
        engine->AddFile(p);

    ASSERT_TRUE(world.WaitStarted(10));
    auto started = world.Started();
    // Ten threads start in no fixed order, so only the set of files is compared.
    std::sort(started.begin(), started.end());
    std::vector<std::string> firstTen(paths.begin(), paths.begin() + 10);
    std::sort(firstTen.begin(), firstTen.end());
    EXPECT_EQ(started, firstTen) << "the ten slots take the oldest ten files";

    // Finish the files one at a time in a chosen order; each freed slot takes the next file.
    const std::vector<int> order = {7, 2, 10, 0, 13, 9, 1, 3, 4, 5, 6, 8, 11, 12, 14};
    std::vector<std::string> expected;
    for (int i : order) {
        // The clock moves just before the last release: the batch began at 1000 and ends at 3000,
        // so the done message must carry 2000.
        if (expected.size() == 14)
            clock.now = 3000;
        // The order releases a file only once a slot is there for it: 7 and 2 free the slots that
        // take 10 and 11, then 10 and 0 free those for 12 and 13.
        world.Release(paths[i]);
        expected.push_back(paths[i]);
        // Without this wait two workers could record their results in either order, and the
        // comparison with expected would fail at random.
        ASSERT_TRUE(WaitResults(*engine, expected.size()));
        EXPECT_EQ(notify.DoneCount(), expected.size() == 15 ? 1 : 0);
    }
    ASSERT_TRUE(notify.WaitDone(1));

    const auto results = engine->GetResults();
    EXPECT_EQ(Paths(results), expected);
    for (const auto& r : results) {
        EXPECT_TRUE(r.bSuccess) << r.strPath;
        EXPECT_EQ(r.strMessage, "保存文件成功！");
    }
    EXPECT_EQ(ListFolder(out.path()).size(), 15u);
    // Ends the threads, so no message can follow and the last one recorded is final.
    engine.reset();
    const auto all = notify.All();
    ASSERT_EQ(notify.DoneCount(), 1);
    EXPECT_EQ(all.back().message, WM_CONVERT_DONE);
    EXPECT_EQ(all.back().wParam, 0u);
    EXPECT_EQ(all.back().lParam, 2000);
}

TEST_F(ConvertEngine, LateFileJoinsTheRunningBatchAndOneAfterTheEndStartsANewOne)
{
    auto engine = MakeEngine();
    const std::string a = Book(1), b = Book(2), c = Book(3, false);
    clock.now = 5000;
    engine->AddFile(a);
    ASSERT_TRUE(world.WaitStarted(1));
    engine->AddFile(b); // a is still being converted
    ASSERT_TRUE(world.WaitStarted(2));
    // Set before both releases, so whichever file ends last reads 7000: 2000 ms after a was added
    // at 5000.
    clock.now = 7000;
    world.Release(a);
    world.Release(b);
    ASSERT_TRUE(notify.WaitDone(1));
    EXPECT_EQ(engine->GetResults().size(), 2u);
    EXPECT_FALSE(engine->IsConverting());
    EXPECT_EQ(notify.All().back().lParam, 2000);

    // The first batch is over, so this opens a second one. c is not gated and ends without a
    // release.
    engine->AddFile(c);
    ASSERT_TRUE(notify.WaitDone(2));
    EXPECT_EQ(Paths(engine->GetResults()), std::vector<std::string>{c}) << "a new batch drops the old results";
}

TEST_F(ConvertEngine, StopWaitsForTheCurrentFilesAndDropsTheQueuedOnes)
{
    auto engine = MakeEngine();
    std::vector<std::string> paths;
    for (int i = 0; i < 13; ++i) {
        paths.push_back(Book(i));
        engine->AddFile(paths.back());
    }
    ASSERT_TRUE(world.WaitStarted(10));
    // Must come before the release: otherwise a freed slot could take one of the three waiting
    // files before the stop is seen.
    engine->RequestStop();
    world.ReleaseAll();
    engine.reset(); // joins: the ten files being read were finished and saved

    EXPECT_EQ(world.Started().size(), 10u) << "queued files are not handed out after the stop";
    EXPECT_EQ(world.FinishedReading().size(), 10u);
    EXPECT_EQ(ListFolder(out.path()).size(), 10u);
}

TEST_F(ConvertEngine, BatchAcrossMidnightReportsAPositiveDuration)
{
    auto engine = MakeEngine();
    const std::string a = Book(1);
    // The clock counts the milliseconds of the day and starts again at midnight: 1500 ms before it
    // and 2500 after make 4000, where a plain subtraction would be negative.
    clock.now = MS_PER_DAY - 1500;
    engine->AddFile(a);
    ASSERT_TRUE(world.WaitStarted(1));
    clock.now = 2500;
    world.Release(a);
    ASSERT_TRUE(notify.WaitDone(1));
    EXPECT_EQ(notify.All().back().lParam, 4000);
}

TEST_F(ConvertEngine, NoTwoWritersEverRunAtOnce)
{
    // Databases to workbooks: real SQLite reads in parallel, the fake workbook writer counts how
    // many saves overlap.
    auto engine = MakeEngine();
    std::vector<std::string> paths;
    // More files than slots, with fifty rows each, so that several workers are likely to reach the
    // save at the same time.
    for (int i = 0; i < 24; ++i) {
        const std::string p = in / ("d" + std::to_string(i) + ".kxdb");
        Db db(p);
        db.Exec("CREATE TABLE STATUS(a, b)");
        for (int r = 0; r < 50; ++r)
            db.Exec("INSERT INTO STATUS VALUES('x" + std::to_string(r) + "', NULL)");
        paths.push_back(p);
    }
    // Queued in one call, so the batch cannot run empty between two files and end early; the first
    // done message then covers all 24.
    engine->AddFiles(paths);
    ASSERT_TRUE(notify.WaitDone(1));
    const auto results = engine->GetResults();
    ASSERT_EQ(results.size(), 24u);
    for (const auto& r : results)
        EXPECT_TRUE(r.bSuccess) << r.strPath << " " << r.strMessage;
    // Exactly 1, not at most 1: a count of 0 would mean that the writer was never entered and the
    // test proved nothing.
    EXPECT_EQ(world.MaxConcurrentWriters(), 1);
    EXPECT_EQ(world.Written().size(), 24u);
    EXPECT_TRUE(world.Written().count(out / "d3.xls"));
}

// An input that must fail. book stays empty where the file is turned down by its name alone.
struct FailureCase {
    const char* label;
    std::string fileName; // in the input folder
    FakeBook book;        // for .xls inputs
    std::string expected; // the result text
};

TEST_F(ConvertEngine, EveryFailedFileEndsWithItsReasonAndTheWorkersGoOn)
{
    FakeBook unreadable;
    unreadable.openFails = true;
    FakeBook throwing;
    throwing.throwOnOpen = true;
    FakeBook unknownSheets;
    unknownSheets.sheets.push_back({"Sheet1", 1, {{"x"}}});
    // The cases fail at different stages: name, open, read and save. Where there is an underlying
    // reason it follows the stage's fixed text, as "damaged" does after the open failure and
    // "broken book" after the exception.
    const std::vector<FailureCase> cases = {
        {"upper-case extension is no workbook", "a.XLS", {}, "文件格式不正确！"},
        {"unsupported extension", "a.txt", {}, "文件格式不正确！"},
        {"workbook that does not open", "bad.xls", unreadable, "Excel文件打开失败！damaged"},
        {"reader that throws", "throws.xls", throwing, "文件读取失败！broken book"},
        {"only unknown sheet names", "unknown.xls", unknownSheets,
         "保存数据文件失败！没有可以转换的工作表（FUNCODE、ALARM、COMSIGNAL、ETHSIGNAL、STATUS、MACHINE_LIST）！"},
    };
    auto engine = MakeEngine();
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        paths.push_back(in / c.fileName);
        WriteTextFile(paths.back(), "x");
        world.AddBook(paths.back(), c.book);
    }
    // A convertible file in the same batch: its success shows that a failure, even an exception,
    // stays with its own file.
    const std::string good = Book(99, false);
    paths.push_back(good);
    engine->AddFiles(paths);
    ASSERT_TRUE(notify.WaitDone(1));
    const auto results = engine->GetResults();
    ASSERT_EQ(results.size(), cases.size() + 1);
    for (const auto& c : cases) {
        // Looked up by path, because results stand in the order the files ended, which differs
        // from run to run.
        auto it = std::find_if(results.begin(), results.end(),
                               [&](const tagLoadResult& r) { return r.strPath == in / c.fileName; });
        ASSERT_NE(it, results.end()) << c.label;
        EXPECT_FALSE(it->bSuccess) << c.label;
        EXPECT_EQ(it->strMessage, c.expected) << c.label;
    }
    auto it = std::find_if(results.begin(), results.end(), [&](const tagLoadResult& r) { return r.strPath == good; });
    ASSERT_NE(it, results.end());
    EXPECT_TRUE(it->bSuccess);
    // The good file's output stands alone: a failed input leaves neither an output nor a partial
    // file.
    EXPECT_EQ(ListFolder(out.path()), std::vector<std::string>{"p99.kxdb"});
    engine.reset();
    EXPECT_EQ(notify.DoneCount(), 1) << "files queued together make one batch, however fast they fail";
}

// Both separators count on every platform and the last of either wins, so D:\in/x.kxdb gives
// x.kxdb. A path without one is returned whole.
TEST(ConvertEngineNames, FileNameAndOutputNameFollowTheLastSeparator)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\in\\p.xls", "p.xls"},
        {"/in/p.kxdb", "p.kxdb"},
        {"D:\\in/x.kxdb", "x.kxdb"},
        {"plain.xls", "plain.xls"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(CConvertManage::FileNameOf(path), name) << path;
    EXPECT_TRUE(CConvertManage::EndsWith("a.xls", ".xls"));
    EXPECT_FALSE(CConvertManage::EndsWith("a.XLS", ".xls"));
    EXPECT_FALSE(CConvertManage::EndsWith("a.xlsx", ".xls"));
    // A text shorter than the suffix is simply no match; the comparison must not start before its
    // beginning.
    EXPECT_FALSE(CConvertManage::EndsWith("xls", ".xls"));
}

TEST_F(ConvertEngine, OutputGoesIntoTheSaveFolderUnderTheInputsBaseName)
{
    auto engine = MakeEngine();
    const std::string x = Book(5, false);
    const std::string d = in / "model.kxdb";
    {
        Db db(d);
        // A table without rows is enough for a workbook to be written.
        db.Exec("CREATE TABLE FUNCODE(a)");
    }
    // The extension chooses the direction, so one batch can mix both: p5.xls becomes p5.kxdb and
    // model.kxdb becomes model.xls.
    engine->AddFiles({x, d});
    ASSERT_TRUE(notify.WaitDone(1));
    EXPECT_TRUE(fs::exists(out / "p5.kxdb"));
    EXPECT_TRUE(world.Written().count(out / "model.xls"));
}

} // namespace
} // namespace trelis::test
