// The drive's two threads: the state recorder, which stores the recorded status values in the day
// state file every SAVE-TIME while the drive is connected, and the reconnect prober, which queues
// a probe write while the drive is not connected so that a drive that comes back is noticed.
// Both wait on the drive's stop signal, so that Stop ends them at once. A connected drive that is
// left alone costs them next to nothing: the recorder sleeps until its next record is due and the
// prober until the link state changes or a limit check runs out.
#include "Machine.h"

#include "MachineThreadCounters.h"
#include "SoftSettings.h"
#include "TableReaders.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kRecorderPassMs = 10;
constexpr int kRecorderIdleWaitMs = 200;
constexpr int kProberPassMs = 200;
constexpr int kMinSavePeriodMs = 1000;
constexpr int kMaxRecordedItems = TableRows::kMaxRecordedStatusItems;

std::atomic<std::uint64_t> g_threadPasses{0};
std::atomic<std::uint64_t> g_limitChecksStarted{0};

// A clock installed by a test moves only when told to: the recorder then looks every pass rather
// than sleeping for what the clock says.
bool OnSystemClock() { return !MachineClockInstalled(); }

} // namespace

std::uint64_t MachineThreadPasses() { return g_threadPasses.load(); }
void CountMachineThreadPass() { g_threadPasses.fetch_add(1, std::memory_order_relaxed); }
std::uint64_t LimitChecksStarted() { return g_limitChecksStarted.load(); }
void NoteLimitCheckStarted() { g_limitChecksStarted.fetch_add(1); }

void CMachine::RecordStates()
{
    u32 last = 0;
    bool lastAddFailed = false;
    int wait = kRecorderPassMs;
    while (WaitOrStop(wait)) {
        // A pass is due at the next record, not every 10 ms: hundreds of idle drives would
        // otherwise wake tens of thousands of times a second. Waits stay short enough that a
        // record is never late by more than a pass of the prober.
        wait = kRecorderIdleWaitMs;
        if (connState.load() != MACHINE_STATE_CONNECTED || !commuManage.load())
            continue;
        tagValueInfo rec;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (!converterFile || statusAnswers < 2)
                continue;
            const u32 now = MachineMillisecond();
            // At least a second apart: a period of 0 would write a record on every pass.
            const u32 period = static_cast<u32>(std::max(savePeriod, kMinSavePeriodMs));
            if (!(now - last >= period || now < last)) {
                // On the system clock the recorder sleeps until the record is due, or until just
                // after midnight, where the clock wraps and the next record is due at once.
                u32 cap = kRecorderIdleWaitMs;
                if (OnSystemClock())
                    cap = std::max<u32>((now < COMMU_MS_PER_DAY ? COMMU_MS_PER_DAY - now : 0) + 1, kRecorderPassMs);
                wait = static_cast<int>(std::clamp<u32>(period - (now - last), kRecorderPassMs, cap));
                continue;
            }
            last = now;
            rec.nStrCount = 0;
            rec.nValue[0] = static_cast<int32_t>(now);
            int n = 0;
            const tagStatusTable* table = funCodeData ? funCodeData->statusTable.get() : nullptr;
            for (int i = 0; table && i < table->count && n < kMaxRecordedItems; ++i) {
                if (table->items[i].isSave != 1)
                    continue;
                const int slot = 1 + n / 2;
                if (n % 2 == 0)
                    rec.nValue[slot] = static_cast<int32_t>(static_cast<u32>(status[i]) << 16);
                else
                    rec.nValue[slot] = static_cast<int32_t>(static_cast<u32>(rec.nValue[slot]) | status[i]);
                ++n;
            }
            if (n == 0)
                continue;
            rec.nValCount = 1 + (n + 1) / 2;
            const bool ok = converterFile->AddState(rec);
            // A lost record is said once, not every period while the file stays unwritable.
            if (!ok && !lastAddFailed)
                PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_STATE_NOT_RECORDED);
            lastAddFailed = !ok;
        }
        PostMachineMessage(WM_MACHINE_STATE_SAVED, this, 0);
    }
}

void CMachine::ReconnectLoop()
{
    u32 last = MachineMillisecond();
    // While the drive is connected there is nothing to probe: the prober then sleeps until the
    // link state changes, a limit check starts (both wake it) or a pending check runs out.
    bool asleepConnected = false;
    std::uint64_t checks = LimitChecksStarted();
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProberPassMs);
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(stopMutex);
            stopWake.wait_until(lk, until, [&] {
                return stopFlag.load() || (asleepConnected && (connState.load() != MACHINE_STATE_CONNECTED ||
                                                               LimitChecksStarted() != checks));
            });
        }
        CountMachineThreadPass();
        if (stopFlag.load())
            break;
        // Read before the deadlines are: a check that starts later wakes the sleep below.
        checks = LimitChecksStarted();
        ExpireLimitChecks();
        until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProberPassMs);
        asleepConnected = connState.load() == MACHINE_STATE_CONNECTED;
        if (asleepConnected) {
            until = std::chrono::steady_clock::now() + std::chrono::hours(24);
            std::lock_guard<std::recursive_mutex> guard(lock);
            for (const auto& d : limitDeadlines)
                until = std::min(until, d.second);
            continue;
        }
        if (!GetRetryConnect())
            continue;
        const u32 now = MachineMillisecond();
        long long elapsed = static_cast<long long>(now) - static_cast<long long>(last);
        if (elapsed < 0)
            elapsed += COMMU_MS_PER_DAY;
        // The channel manager may be given back by the user interface thread at any time: it is
        // used only while probeLock keeps the release waiting.
        std::lock_guard<std::mutex> probe(probeLock);
        CCommuManage* m = commuManage.load();
        tagManagerInfo* info = m ? g_CommuAction.GetManagerInfo(m) : nullptr;
        if (!info)
            continue; // a drive whose channel failed to open waits for a new connect
        // Alone on its channel the drive is probed on every pass; drives sharing one are probed
        // every RETRY-TIME, so that they do not crowd the line.
        const long long interval = info->nRefCount > 1 ? GetRetryTime() : 0;
        if (interval > 0 && elapsed <= interval)
            continue;
        tagTaskItem t =
            NewTask(TASK_TYPE_ONCE_FIRST, TASK_ID_RECONNECT_PROBE, 6, REG_KEEP_ALIVE, 1, 0, &CMachine::OnLinkAnswer);
        t.wData[0] = 1;
        AddTask(t);
        last = now;
    }
}
