// The loader's threads: message order, callbacks that never overlap, refusals while loading, clearing,
// stopping and restarting.

#include "KXLoadData.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>

namespace {

using namespace kxtest;

// Waits for a state the loader reaches on its own threads; a guard keeps a fault from hanging the run.
template <class Pred>
bool Eventually(Pred pred)
{
    // 12000 passes with a 10 ms sleep give a guard of at least 120 seconds, the same time
    // Recorder::WaitAllDone allows. A state that already holds costs no sleep.
    for (int i = 0; i < 12000; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, so a state reached during the final sleep still counts.
    return pred();
}

// Fixture with one loader, one recorder and a folder for their databases. Members are destroyed in
// reverse order, so rec goes before loader; TearDown must therefore stop the threads while rec
// still exists, because the callbacks use its address. The folder goes last, after the loader.
class LoadDataThreads : public ::testing::Test {
protected:
    TempDir dir;
    CKXLoadData loader;
    Recorder rec;

    // Each row of T holds the file's index and its own row number, so a grid can be matched to its
    // file. With the default of three rows, file 7 holds (7, 0), (7, 1) and (7, 2).
    std::vector<std::string> MakeFiles(int n, int rows = 3)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < n; ++i) {
            paths.push_back(dir.file("en_M" + std::to_string(i) + ".kxdb"));
            std::vector<std::string> sql = {"CREATE TABLE T (file, row)"};
            for (int r = 0; r < rows; ++r)
                sql.push_back("INSERT INTO T VALUES (" + std::to_string(i) + ", " + std::to_string(r) + ")");
            MakeDatabase(paths.back(), sql);
        }
        return paths;
    }

    void TearDown() override { loader.exitThread(); }
};

TEST_F(LoadDataThreads, TwelveFilesOnTenWorkersReportInOrder)
{
    auto paths = MakeFiles(12);
    // Index 12 does not exist on disk: it must still be reported once, with size 0 and a failed
    // result, and must not stop the other twelve.
    paths.push_back(dir.file("missing.kxdb"));

    // Every FILE_DONE callback reads its file's grid and result: the state lock is not held.
    std::atomic<int> wrongGrids{0};
    // Runs inside the loader's callback, so calling the loader here would hang if a lock that
    // these getters need were held. The missing file has no grid to check and is skipped.
    rec.hook = [&](int msg, int a, int) {
        if (msg != LOAD_MSG_FILE_DONE || a == 12)
            return;
        CStdStringArray* g = loader.getTableDataBuffer(a, "T");
        if (!g || g->getRow() != 3 || std::string(g->getString(0, 2)) != std::to_string(a) ||
            !loader.getResult(a).bSuccess)
            ++wrongGrids;
    };
    ASSERT_TRUE(LoadFiles(loader, rec, paths));

    const auto msgs = rec.messages();
    // 13 files plus the start and the end message make 15.
    ASSERT_EQ(msgs.size(), paths.size() + 2);
    EXPECT_EQ(msgs.front().msg, LOAD_MSG_START);
    EXPECT_EQ(msgs.front().a, 0);
    // The start message carries the bytes of the whole load; the missing file adds nothing to
    // them.
    long long total = 0;
    for (int i = 0; i < 12; ++i)
        total += static_cast<long long>(std::filesystem::file_size(paths[i]));
    EXPECT_EQ(msgs.front().b, total);
    EXPECT_EQ(msgs.back().msg, LOAD_MSG_ALL_DONE);
    EXPECT_EQ(msgs.back().a, 0);
    EXPECT_EQ(msgs.back().b, 0);
    // Files may finish in any order, so only the first and last messages have fixed places. The
    // set catches a file reported twice, and its final size shows that none was left out.
    std::set<int> done;
    for (std::size_t i = 1; i + 1 < msgs.size(); ++i) {
        ASSERT_EQ(msgs[i].msg, LOAD_MSG_FILE_DONE);
        EXPECT_TRUE(done.insert(msgs[i].a).second) << "file " << msgs[i].a << " reported twice";
        const int expected = msgs[i].a == 12 ? 0 : static_cast<int>(std::filesystem::file_size(paths[msgs[i].a]));
        EXPECT_EQ(msgs[i].b, expected);
    }
    EXPECT_EQ(done.size(), paths.size());
    EXPECT_FALSE(rec.overlapped());
    EXPECT_EQ(wrongGrids.load(), 0);
    EXPECT_FALSE(loader.getResult(12).bSuccess);
}

TEST_F(LoadDataThreads, EndIsReportedOnceAfterEveryFileInRepeatedLoads)
{
    const auto paths = MakeFiles(10, 1);
    ASSERT_TRUE(loader.CreateLoadDataThread());
    loader.setCallBack(&Recorder::CallBack, &rec);
    constexpr int kLoads = 15;
    for (int load = 1; load <= kLoads; ++load) {
        for (const auto& p : paths)
            ASSERT_TRUE(loader.addLoadFilePath(p));
        ASSERT_TRUE(loader.startWork());
        // The recorder counts ends over its whole life, so load number n waits for the n-th end.
        // Waiting for one would return at once from the second load on.
        ASSERT_TRUE(rec.WaitAllDone(load));
        loader.clearAllDataBuffer();
        // With the load over, the clear must take effect before the call returns; the next round
        // starts from an empty list.
        ASSERT_EQ(loader.getFileCount(), 0);
    }
    const auto msgs = rec.messages();
    // Each load gives one start, ten files and one end, 12 messages, so 15 loads give 180. Load 2,
    // counted from 0, begins at index 24.
    ASSERT_EQ(msgs.size(), static_cast<std::size_t>(kLoads * 12));
    for (int load = 0; load < kLoads; ++load) {
        const auto* m = &msgs[static_cast<std::size_t>(load) * 12];
        EXPECT_EQ(m[0].msg, LOAD_MSG_START);
        for (int i = 1; i <= 10; ++i)
            EXPECT_EQ(m[i].msg, LOAD_MSG_FILE_DONE);
        EXPECT_EQ(m[11].msg, LOAD_MSG_ALL_DONE);
    }
    EXPECT_FALSE(rec.overlapped());
}

TEST_F(LoadDataThreads, CallsAreRefusedWhileLoadingAndClearWaitsForTheEnd)
{
    const auto paths = MakeFiles(3);
    // Two signals hold the load still: entered tells the test that the start callback is running,
    // release lets that callback return. A promise can be set only once, which fits the single
    // start message of this test.
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    rec.hook = [&](int msg, int, int) {
        if (msg == LOAD_MSG_START) {
            entered.set_value();
            released.wait();
        }
    };
    ASSERT_TRUE(loader.CreateLoadDataThread());
    for (const auto& p : paths)
        ASSERT_TRUE(loader.addLoadFilePath(p));
    loader.setCallBack(&Recorder::CallBack, &rec);
    ASSERT_TRUE(loader.startWork());
    // From here until release is set the start callback is blocked, so the loader is certain to be
    // loading and the refusals don't depend on timing.
    entered.get_future().wait();

    struct Refusal {
        const char* what;
        std::function<bool()> call;
        const char* key;
    } refusals[] = {
        {"add", [&] { return loader.addLoadFilePath(paths[0]); }, "IDS_LoadDataFile_str1"},
        {"remove", [&] { return loader.removeLoadFilePath(paths[0]); }, "IDS_LoadDataFile_str4"},
        {"start", [&] { return loader.startWork(); }, "IDS_LoadDataFile_str10"},
    };
    // The key is read right after its call, while it still belongs to that refusal.
    for (const auto& r : refusals) {
        EXPECT_FALSE(r.call()) << r.what;
        EXPECT_EQ(loader.getLastError(), r.key) << r.what;
    }
    loader.clearAllDataBuffer();
    EXPECT_EQ(loader.getFileCount(), 3); // the clear waits for the end of the load
    release.set_value();

    ASSERT_TRUE(rec.WaitAllDone());
    // The recorder wakes the test from within the last callback, and the loader may empty its list
    // only after that, so the count is polled.
    ASSERT_TRUE(Eventually([&] { return loader.getFileCount() == 0; }));
    // The clear empties the file list and the grid of getDataBuffer, which stays a valid object
    // with no rows. Results and table grids survive it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(loader.getResult(i).bSuccess);
        EXPECT_EQ(loader.getTableDataBuffer(i, "T")->getRow(), 3);
        EXPECT_EQ(loader.getDataBuffer(i)->getRow(), 0);
    }
    EXPECT_EQ(rec.messages().size(), 5u);
}

// Starting again with only already loaded files listed once left the loader busy for ever.
TEST_F(LoadDataThreads, StartWithNothingNewEndsAtOnce)
{
    const auto paths = MakeFiles(2);
    ASSERT_TRUE(LoadFiles(loader, rec, paths));
    ASSERT_TRUE(loader.startWork());
    ASSERT_TRUE(rec.WaitAllDone(2));
    const auto msgs = rec.messages();
    // The first load leaves four messages: start, two files, end. The second adds only a start and
    // an end, at indexes 4 and 5.
    ASSERT_EQ(msgs.size(), 6u);
    EXPECT_EQ(msgs[4].msg, LOAD_MSG_START);
    EXPECT_EQ(msgs[5].msg, LOAD_MSG_ALL_DONE);
    // The loader can still count as loading for a moment after the end callback, so a refused
    // first try is repeated.
    EXPECT_TRUE(loader.addLoadFilePath(paths[0]) || Eventually([&] { return loader.addLoadFilePath(paths[0]); }));
}

TEST_F(LoadDataThreads, NoCallbackWithoutUserPointer)
{
    const auto paths = MakeFiles(2);
    ASSERT_TRUE(loader.CreateLoadDataThread());
    for (const auto& p : paths)
        ASSERT_TRUE(loader.addLoadFilePath(p));
    loader.setCallBack(&Recorder::CallBack, nullptr);
    ASSERT_TRUE(loader.startWork());
    // No message will arrive to wait for. Adding is refused during a load, so the first add that
    // succeeds marks its end.
    ASSERT_TRUE(Eventually([&] { return loader.addLoadFilePath(paths[0]); })); // load ended
    EXPECT_TRUE(loader.getResult(1).bSuccess);
    EXPECT_TRUE(rec.messages().empty());
}

TEST_F(LoadDataThreads, ThreadsStopAndStartAgain)
{
    const auto paths = MakeFiles(2);
    ASSERT_TRUE(loader.CreateLoadDataThread());
    ASSERT_TRUE(loader.CreateLoadDataThread()); // running threads are kept
    loader.exitThread();
    // A second stop finds no thread running and must simply return.
    loader.exitThread();
    // LoadFiles creates the threads itself, which is the restart under test.
    ASSERT_TRUE(LoadFiles(loader, rec, paths));
    loader.clearAllDataBuffer();
    loader.exitThread();

    // A load listed while no thread runs waits for the threads.
    for (const auto& p : paths)
        ASSERT_TRUE(loader.addLoadFilePath(p));
    ASSERT_TRUE(loader.startWork());
    ASSERT_TRUE(loader.CreateLoadDataThread());
    ASSERT_TRUE(rec.WaitAllDone(2));
}

TEST_F(LoadDataThreads, ExitFromInsideTheCallbackDoesNotWaitForItself)
{
    const auto paths = MakeFiles(4);
    // The callback runs on one of the loader's own threads, and a thread that joined itself would
    // never return.
    rec.hook = [&](int msg, int, int) {
        if (msg == LOAD_MSG_ALL_DONE)
            loader.exitThread();
    };
    ASSERT_TRUE(LoadFiles(loader, rec, paths));
    loader.exitThread(); // joins the threads the callback could only ask to stop
    // The hook is changed only after the join above, when no thread can be calling it.
    rec.hook = nullptr;
    ASSERT_TRUE(LoadFiles(loader, rec, paths));
}

// A clear asked for while the threads are already on their way out (stopped from inside the
// callback) was left to a manager that had gone: the caller waited for a count that never fell.
TEST_F(LoadDataThreads, ClearAskedWhileTheThreadsStopStillEmptiesTheList)
{
    const auto paths = MakeFiles(1);
    // With one file this branch runs once: the stop is asked first and the clear second, both
    // before the end message.
    rec.hook = [&](int msg, int, int) {
        if (msg == LOAD_MSG_FILE_DONE) {
            loader.exitThread();
            loader.clearAllDataBuffer();
        }
    };
    ASSERT_TRUE(LoadFiles(loader, rec, paths));
    bool emptied = false;
    // Polls for about five seconds before the join below, so the list has to empty without help
    // from that second exitThread.
    for (int i = 0; i < 500 && !emptied; ++i) {
        emptied = loader.getFileCount() == 0;
        if (!emptied)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(emptied);
    loader.exitThread();
    EXPECT_EQ(loader.getFileCount(), 0);
    EXPECT_EQ(loader.getDataBuffer(0)->getRow(), 0);
    EXPECT_EQ(loader.getTableDataBuffer(0, "T")->getRow(), 3); // the table store keeps the load
}

TEST_F(LoadDataThreads, DestroyingARunningLoaderStopsItsThreads)
{
    // Ten files of 50 rows give the threads work that may still be going on when the loader is
    // destroyed.
    const auto paths = MakeFiles(10, 50);
    auto own = std::make_unique<CKXLoadData>();
    ASSERT_TRUE(own->CreateLoadDataThread());
    for (const auto& p : paths)
        ASSERT_TRUE(own->addLoadFilePath(p));
    ASSERT_TRUE(own->startWork());
    own.reset(); // returns once every thread has ended
    SUCCEED();
}

class FillableGrid : public CStdStringArray {
public:
    using CStdStringArray::_setSize;
    using CStdStringArray::_setString;
};

// Reading a cell that was never set once created it, so two readers raced.
TEST(StdStringArrayThreads, ConcurrentReadsChangeNothing)
{
    FillableGrid g;
    g._setSize(50, 200);
    // Fills one cell in every second row, 100 cells in all, and leaves the other 9900 unset so
    // that the readers meet both kinds.
    for (int r = 0; r < 200; r += 2)
        g._setString("set", r % 50, r);
    // Through a const reference the readers can call only const members.
    const CStdStringArray& shared = g;
    auto reader = [&shared] {
        std::size_t sum = 0;
        for (int pass = 0; pass < 5; ++pass)
            for (int r = 0; r < 200; ++r)
                for (int c = 0; c < 50; ++c)
                    sum += std::string(shared.getString(c, r)).size();
        return sum;
    };
    // The async policy gives each reader its own thread; the default policy could run them one
    // after the other. Each should sum 100 cells of 3 characters over 5 passes, 1500.
    auto a = std::async(std::launch::async, reader);
    auto b = std::async(std::launch::async, reader);
    EXPECT_EQ(a.get(), b.get());
}

} // namespace
