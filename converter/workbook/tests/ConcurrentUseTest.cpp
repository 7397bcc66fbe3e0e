// The converter reads and writes workbooks on up to ten worker threads at once, each with its own
// reader or writer object.
#include "TestSupport.h"
#include "Workbook.h"

#include <gtest/gtest.h>

#include <thread>

namespace trelis {
namespace {

// Six threads each write and reread a file of their own and also read one common file, so state
// shared between reader or writer objects would show up as an error, a wrong row count or a wrong
// cell.
TEST(ConcurrentUseTest, ReadersAndWritersOnSeveralThreads)
{
    test::TempDir dir;
    const std::string shared = dir.File("shared.xls");
    {
        // The common file is closed before any thread starts, so the threads only read it.
        auto writer = CreateXlsWriter();
        std::string error;
        ASSERT_TRUE(writer->Create(shared, error));
        ASSERT_TRUE(writer->AddSheet("FUNCODE", {"a", "b"}, error));
        for (int r = 0; r < 500; ++r)
            ASSERT_TRUE(writer->AddRow({std::to_string(r), "共享 " + std::to_string(r)}, error));
        ASSERT_TRUE(writer->Close(error)) << error;
    }
    constexpr int kThreads = 6;
    // Sized in advance, with one slot per thread, so the threads need no lock to report.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is copied because the loop goes on changing it; the other captures
        // outlive the threads.
        threads.emplace_back([&, t] {
            std::string error;
            const std::string own = dir.File("own" + std::to_string(t) + ".xls");
            auto writer = CreateXlsWriter();
            if (!writer->Create(own, error) || !writer->AddSheet("STATUS_" + std::to_string(t), {"x"}, error)) {
                failures[t] = error;
                return;
            }
            for (int r = 0; r < 300; ++r)
                writer->AddRow({std::to_string(t * 1000 + r)}, error);
            if (!writer->Close(error)) {
                failures[t] = error;
                return;
            }
            for (const std::string& path : {own, shared}) {
                auto reader = CreateXlsReader();
                std::vector<std::vector<std::string>> rows;
                if (!reader->Open(path, error) || !reader->ReadDataRows(0, rows, error)) {
                    failures[t] = error;
                    return;
                }
                // Counts exclude the header row passed to AddSheet.
                const std::size_t expected = path == own ? 300 : 500;
                if (rows.size() != expected)
                    failures[t] = path + ": wrong row count";
                // Values differ by thread: thread 2 must end with 2299.
                if (path == own && rows[299][0] != std::to_string(t * 1000 + 299))
                    failures[t] = "wrong cell";
            }
        });
    }
    // Joining first makes the slots complete before they are read.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(failures[t], "") << t;
}

} // namespace
} // namespace trelis
