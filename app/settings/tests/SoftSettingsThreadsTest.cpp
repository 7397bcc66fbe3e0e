// The drives' threads read the settings while the UI thread changes them.
#include "SoftSettings.h"
#include "TempDir.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Four threads read without pause while this thread changes the settings.
TEST(SettingsThreads, GettersWhileSettersRun)
{
    TempDir dir;
    const auto file = dir / "setting.ini";
    WriteFile(file, "[Setting]\nCOM-TIME_OUT=1000\nETH-RETRY=3\n");
    SetSoftSettingsPath(QString::fromStdString(file.string()));
    std::atomic<int> hookCalls{0};
    SetSoftSettingsModifyTaskHook([&](int, std::uint16_t, int) { ++hookCalls; });
    LoadSoftSettings();

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const int timeOut = GetComTimeOut();
                // Only these two values are ever set, and the file was loaded before the threads
                // started, so another number would mean a reader saw a half-made change.
                if (timeOut != 1000 && timeOut != 2000)
                    ++bad;
                const int retry = GetEthRetry();
                if (retry != 3 && retry != 5)
                    ++bad;
                (void)GetRetryConnect();
                (void)GetFuncodeTime();
                (void)GetSoftSettingsPath();
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        // Round 0 sets 2000 and 5 against the loaded 1000 and 3, and each later round flips both.
        // Every call is thus a change, giving 50 times 2, or 100 hook calls; the other two setters
        // add none.
        SetComTimeOut(i % 2 ? 1000 : 2000);
        SetEthRetry(i % 2 ? 3 : 5);
        SetRetryConnect(i % 2 == 0);
        SetFuncodeTime(i % 2 ? 15 : -15);
    }
    stop = true;
    for (auto& r : readers)
        r.join();
    // The hook refers to a local counter, so it is removed before the function returns.
    SetSoftSettingsModifyTaskHook(nullptr);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(hookCalls.load(), 100);
}

} // namespace
