// The manage thread: service order, sends and retries, periods, time-outs and the midnight wrap,
// callbacks that change their own manager, and a link that goes away. Time is a manual clock.
#include "FakeTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>

namespace {

constexpr u32 T0 = 10000000;

int Reg(const FakeTransport::Frame& f) { return (f.bytes[2] << 8) | f.bytes[3]; }

// A clock that runs a hook on the manage thread once it has been read at or after a given time.
class HookClock : public CCommuClock {
public:
    std::atomic<u32> now{T0};
    std::atomic<u32> armAt{0xFFFFFFFF};
    std::atomic<int> reads{0};
    std::function<void(int)> hook;
    u32 Now() override
    {
        const u32 v = now.load();
        if (v >= armAt.load() && hook)
            hook(++reads);
        return v;
    }
};

// Holds the callback of the task with nID 1, and so the manager's lock, until released (at most
// 10 s).
struct HeldCallback {
    explicit HeldCallback(CallbackLog& log)
    {
        log.onCall = [this](const CallbackLog::Entry& e) {
            if (e.nID != 1)
                return;
            inCallback = true;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!released && std::chrono::steady_clock::now() < limit)
                std::this_thread::yield();
            releasedInTime = released.load();
        };
    }
    std::atomic<bool> inCallback{false}, released{false}, releasedInTime{false};
};

class ManageThread : public ::testing::Test {
protected:
    // A manager whose link is not opened yet: nothing serves its lists.
    void Make(enCommuType type = COMMU_SERIAL, CCommuClock* clock = nullptr)
    {
        auto t = std::make_unique<FakeTransport>(type);
        transport = t.get();
        manager = std::make_unique<CCommuManage>(type, std::move(t));
        manager->SetClock(clock ? clock : &clock_);
    }
    void Start(enCommuType type = COMMU_SERIAL, CCommuClock* clock = nullptr)
    {
        Make(type, clock);
        ASSERT_TRUE(manager->UserConnect());
    }
    // Answers every RTU read with register + i as values.
    void AnswerReads()
    {
        transport->SetResponder([](const std::vector<u8>& f, u32) {
            if (f[1] != 3)
                return std::vector<u8>{};
            const int reg = (f[2] << 8) | f[3];
            std::vector<u16> values;
            for (int i = 0; i < f[5]; ++i)
                values.push_back(static_cast<u16>(reg + i));
            return RtuReadAnswer(f[0], values);
        });
    }
    void TearDown() override { manager.reset(); }

    CCommuManualClock clock_{T0};
    FakeTransport* transport = nullptr;
    std::unique_ptr<CCommuManage> manager;
};

} // namespace

TEST_F(ManageThread, OneShotTasksAreServedBeforeTheNextCyclicTask)
{
    Start();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 100, 3, 0x100, 1, 100, 1, 1000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    // While the cyclic task waits, two one-shot tasks arrive.
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x201, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x202, 1, 100, 1, 0, &log)));
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 1u) << "one request in flight at a time";
    AnswerReads();
    transport->Inject(RtuReadAnswer(1, {7}));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 3; }));
    clock_.Advance(1000);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 4; }));
    std::vector<int> regs;
    for (auto& f : transport->Frames())
        regs.push_back(Reg(f));
    EXPECT_EQ(regs, (std::vector<int>{0x100, 0x201, 0x202, 0x100}));
    auto entries = log.Copy();
    EXPECT_EQ(entries[0].nID, 100);
    EXPECT_EQ(entries[0].data, std::vector<u16>{7});
    EXPECT_EQ(entries[1].data, std::vector<u16>{0x201});
    EXPECT_EQ(entries[0].byResult, TASK_RESULT_OK);
}

TEST_F(ManageThread, ListZeroIsDrainedFirst)
{
    Make();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_PERIODIC, 30, 3, 0x300, 1, 100, 1, 1000, &log)));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 10, 3, 0x100, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE_FIRST, 1, 3, 0x001, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE_FIRST, 2, 3, 0x002, 1, 100, 1, 0, &log)));
    AnswerReads();
    ASSERT_TRUE(manager->UserConnect());
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 4; }));
    std::vector<int> regs;
    for (auto& f : transport->Frames())
        regs.push_back(Reg(f));
    EXPECT_EQ(regs, (std::vector<int>{0x001, 0x002, 0x100, 0x300}));
}

TEST_F(ManageThread, SendsUpToRetryTimesThenOneCallbackWithTheLastResult)
{
    Start();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 2, 100, 3, 0, &log)));
    for (size_t sent = 1; sent <= 3; ++sent) {
        ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == sent; }));
        clock_.Advance(99);
        LetRun(10);
        EXPECT_EQ(transport->FrameCount(), sent) << "no resend before the time-out";
        clock_.Advance(1);
    }
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 3u);
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_TIMEOUT);
    EXPECT_TRUE(manager->UserGetTaskIsAllEmpty());
}

TEST_F(ManageThread, CrcErrorUsesOneSendAndIsReportedWhenSendsRunOut)
{
    Start();
    CallbackLog log;
    transport->SetResponder([](const std::vector<u8>&, u32) {
        auto a = RtuReadAnswer(1, {1});
        std::swap(a[a.size() - 1], a[a.size() - 2]);
        return a;
    });
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 2, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(transport->FrameCount(), 2u);
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_CRC);
    EXPECT_EQ(transport->Purges(), 2);
}

TEST_F(ManageThread, CyclicPeriodIsMeasuredFromTheLastSend)
{
    Start();
    AnswerReads();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 1, 1000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    clock_.Advance(999);
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 1u);
    clock_.Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    EXPECT_EQ(transport->FrameCount(), 2u);
}

TEST_F(ManageThread, CyclicRunThatTimedOutRestartsOnePeriodAfterItEnded)
{
    Start();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 2, 1000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    clock_.Advance(100);
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 2; }));
    clock_.Advance(100); // the run ends here, at T0 + 200
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_TIMEOUT);
    clock_.Advance(999);
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 2u);
    clock_.Advance(1);
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 3; }));
}

TEST_F(ManageThread, OneShotTimeOutDoesNotHurryTheCyclicTask)
{
    Start();
    transport->SetResponder([](const std::vector<u8>& f, u32) {
        return Reg(FakeTransport::Frame{f, 0}) == 0x100 ? RtuReadAnswer(1, {1}) : std::vector<u8>{};
    });
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x100, 1, 100, 1, 1000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x200, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 2; }));
    clock_.Advance(100);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    clock_.Advance(800);
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 2u);
    clock_.Advance(100);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 3; }));
}

TEST_F(ManageThread, TaskDeletedWhileWaitingDoesNotHurryTheCyclicTask)
{
    // On UDP every send starts with result 100; the task that leaves must take it along.
    Start(COMMU_ETHERNET_UDP);
    const u32 drive = 0x0A000002;
    transport->SetResponder([&](const std::vector<u8>& f, u32) {
        if (f[4] != 100)
            return std::vector<u8>{};
        return UdpAnswer(3, 100, {0, 0, 0, 0, 1, 0, 0, 0, 0x34, 0x12});
    });
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 100, 3, 0x100, 1, 100, 1, 1000, &log, drive)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_OK);
    EXPECT_EQ(log.Copy()[0].data, std::vector<u16>{0x1234});
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 200, 3, 0x200, 1, 5000, 1, 0, &log, drive)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 2; }));
    tagUserAction del;
    del.nAction = ACTION_ADDRESS_ID;
    del.dwAddress = drive;
    del.nIDFrom = 200;
    ASSERT_TRUE(manager->UserModifyTask(del, TASK_STATE_DELETE));
    ASSERT_TRUE(WaitUntil([&] { return manager->UserGetTaskNum(1, static_cast<int>(drive)) == 0; }));
    clock_.Advance(500);
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 2u);
    clock_.Advance(500);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    EXPECT_EQ(log.Copy()[1].nID, 100) << "the deleted task gets no callback";
}

TEST_F(ManageThread, LateAnswerAfterTimeOutIsNotTaken)
{
    HookClock clock;
    Start(COMMU_SERIAL, &clock);
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    // Right after the time-out, on the manage thread, the drive's late answer arrives.
    CCommuManage* m = manager.get();
    const auto late = RtuReadAnswer(1, {0xBEEF});
    clock.hook = [m, late](int read) {
        if (read == 2 || read == 3)
            m->Serial_DealWith_RecvNormal(late.data(), COMMU_PEER_SERIAL, static_cast<int>(late.size()));
    };
    clock.armAt = T0 + 100;
    clock.now = T0 + 100;
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    auto e = log.Copy()[0];
    EXPECT_EQ(e.byResult, TASK_RESULT_TIMEOUT);
    EXPECT_EQ(e.data, std::vector<u16>{0});
}

TEST_F(ManageThread, CallbackMaySuspendItselfAndQueueTasksOnItsManager)
{
    Start();
    AnswerReads();
    CallbackLog log;
    CCommuManage* m = manager.get();
    std::atomic<int> calls{0};
    log.onCall = [&, m](const CallbackLog::Entry& e) {
        if (e.nID != 1 || calls++ > 0)
            return;
        tagUserAction a;
        a.nAction = ACTION_ADDRESS_ID;
        a.dwAddress = 1;
        a.nIDFrom = 1;
        m->UserModifyTask(a, TASK_STATE_SUSPENDED);
        m->UserAddTask(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x20, 1, 100, 1, 0, &log));
    };
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 1, 1000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    clock_.Advance(5000);
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 2u);
    auto l3 = CCommuManageTestAccess::List(*manager, 3);
    ASSERT_EQ(l3.size(), 1u);
    EXPECT_EQ(l3[0].nState, TASK_STATE_SUSPENDED);
    // Made ready again by queueing the same identity, it runs again.
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 1, 1000)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 3; }));
}

TEST_F(ManageThread, CallbacksRunOnTheManagersThreadsNeverOnTheCaller)
{
    // An idle manager sends a new request on the caller's thread, and this drive answers inside
    // the send; the callback still runs on a thread of the manager, never inside UserAddTask.
    Start();
    AnswerReads();
    std::mutex mutex;
    std::set<std::thread::id> threads;
    CallbackLog log;
    log.onCall = [&](const CallbackLog::Entry&) {
        std::lock_guard<std::mutex> g(mutex);
        threads.insert(std::this_thread::get_id());
    };
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, i, 3, 0x10 + i, 1, 100, 1, 0, &log)));
        ASSERT_TRUE(WaitUntil([&] { return log.Count() == static_cast<size_t>(i + 1); }));
    }
    std::lock_guard<std::mutex> g(mutex);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    for (const auto& e : log.Copy())
        EXPECT_EQ(e.byResult, TASK_RESULT_OK);
}

TEST_F(ManageThread, TasksQueuedWhileACallbackRunsNeitherWaitNorLoseTheirOrder)
{
    // While a callback holds the manager's lock, queueing returns at once; the tasks are served
    // afterwards in the order they were queued.
    Start();
    AnswerReads();
    CallbackLog log;
    HeldCallback held(log);
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return held.inCallback.load(); }));
    for (int id = 2; id <= 4; ++id)
        ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, id, 3, 0x10 + id, 1, 100, 1, 0, &log)));
    held.released = true;
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 4; }));
    EXPECT_TRUE(held.releasedInTime.load()) << "UserAddTask waited for the callback";
    std::vector<int> ids;
    for (const auto& e : log.Copy())
        ids.push_back(e.nID);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
}

// A task left in the inbox while a callback holds the lists is judged when the inbox is taken
// in: one whose identity a queued task of another request holds was told it was queued, so the
// refusal reaches its caller through its callback, and the request never goes out.
TEST_F(ManageThread, AClashFoundWhenTheInboxIsTakenInReachesItsCallbackAsARefusal)
{
    Start();
    AnswerReads();
    CallbackLog log;
    HeldCallback held(log);
    // The identity 7 is held by a cyclic read of 0x20.
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 7, 3, 0x20, 1, 100, 1, 100000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return held.inCallback.load(); }));
    EXPECT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 7, 3, 0x99, 1, 100, 1, 0, &log, 1)))
        << "left in the inbox: no answer yet";
    held.released = true;
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 3; }));
    const CallbackLog::Entry refused = log.Copy().back();
    EXPECT_EQ(refused.nID, 7);
    EXPECT_EQ(refused.byResult, TASK_RESULT_REFUSED);
    for (const auto& f : transport->Frames())
        EXPECT_NE(Reg(f), 0x99) << "the refused request went out";
    auto l3 = CCommuManageTestAccess::List(*manager, TASK_TYPE_CYCLIC);
    ASSERT_EQ(l3.size(), 1u);
    EXPECT_EQ(l3[0].nRegister, 0x20) << "the task that holds the identity stays";
}

namespace {

// A run of requests that moves from link to link: each callback queues the next request on the
// other link, while it holds its own manager's lock.
struct Relay {
    CCommuManage* links[2] = {};
    int rounds = 0;
    std::atomic<int> calls{0};
    std::atomic<int> failed{0};

    bool Start(int link, int id)
    {
        tagTaskItem t = MakeTask(TASK_TYPE_ONCE, id, 3, 0x10, 1, 100, 1, 0, nullptr, 1);
        t.pCallBack = &Relay::Callback;
        t.pUser = this;
        t.nTag = link;
        return links[link]->UserAddTask(t);
    }
    static void Callback(void* user, int nID, u32, u8, int, int, u16*, int nTag, enCommuType, enCommuState, u8 result)
    {
        auto* relay = static_cast<Relay*>(user);
        relay->failed += result != TASK_RESULT_OK;
        if (++relay->calls < relay->rounds && !relay->Start(1 - nTag, nID + 1))
            ++relay->failed;
    }
};

} // namespace

TEST_F(ManageThread, CallbacksQueueingOnEachOthersManagerDoNotDeadlock)
{
    // Two relays at once, one starting on each link: the callbacks of both links queue on the
    // other link at the same time.
    FakeTransport* transports[2];
    std::unique_ptr<CCommuManage> managers[2];
    for (int k = 0; k < 2; ++k) {
        auto t = std::make_unique<FakeTransport>(COMMU_SERIAL);
        transports[k] = t.get();
        managers[k] = std::make_unique<CCommuManage>(COMMU_SERIAL, std::move(t));
        managers[k]->SetClock(&clock_);
        transports[k]->SetResponder([](const std::vector<u8>& f, u32) { return RtuReadAnswer(f[0], {1}); });
        ASSERT_TRUE(managers[k]->UserConnect());
    }
    Relay relays[2];
    for (int k = 0; k < 2; ++k) {
        relays[k].links[0] = managers[0].get();
        relays[k].links[1] = managers[1].get();
        relays[k].rounds = 300;
    }
    ASSERT_TRUE(relays[0].Start(0, 0));
    ASSERT_TRUE(relays[1].Start(1, 100000));
    ASSERT_TRUE(WaitUntil([&] { return relays[0].calls == 300 && relays[1].calls == 300; }, 30000));
    EXPECT_EQ(relays[0].failed.load() + relays[1].failed.load(), 0);
    for (auto& m : managers)
        m.reset();
}

// A link that goes away holds nothing back: the request in flight ends unanswered at once, what is
// queued while the link is down fails without waiting for it, and nothing of it goes out later.
TEST_F(ManageThread, ALinkThatIsDownFailsItsTasksAtOnceAndSendsThemNeverLater)
{
    Start();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 2, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    transport->SetLinkState(COMMU_DISCONNECTED);
    EXPECT_EQ(manager->UserGetCommuState(), COMMU_DISCONNECTED);
    // The clock stands still: no time-out is needed to end either task.
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    tagTaskItem write = MakeTask(TASK_TYPE_ONCE_FIRST, 2, 6, 0x2000, 1, 100, 3, 0, &log);
    write.wData[0] = 1;
    ASSERT_TRUE(manager->UserAddTask(write));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    for (const auto& e : log.Copy())
        EXPECT_EQ(e.byResult, TASK_RESULT_TIMEOUT) << e.nID;
    EXPECT_TRUE(manager->UserGetTaskIsAllEmpty());
    AnswerReads();
    transport->SetLinkState(COMMU_CONNECTED);
    LetRun();
    EXPECT_EQ(transport->FrameCount(), 1u) << "nothing asked for while the link was down goes out";
    // The link serves again.
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 3, 3, 0x30, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 3; }));
    EXPECT_EQ(log.Copy()[2].byResult, TASK_RESULT_OK);
}

// The watch of a drive's link (its heartbeat) goes right after the first unanswered send of any
// other task of that drive; when the watch is not answered either, the drive's queued writes end
// failed and are never sent, while reads and the writes of other drives stay.
TEST_F(ManageThread, ATimedOutSendCallsTheLinkWatchWhichFailsTheQueuedWritesOfItsDrive)
{
    Start();
    CallbackLog log;
    const u32 other = 2;
    manager->UserSetLinkWatch(1, 900);
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_PERIODIC, 900, 3, 0x0, 1, 300, 3, 180000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    AnswerReads();
    transport->Inject(RtuReadAnswer(1, {0}));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    transport->SetResponder(nullptr); // the drive goes silent

    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 3, 1000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 2; }));
    tagTaskItem run = MakeTask(TASK_TYPE_ONCE_FIRST, 2, 6, 0x2000, 1, 100, 3, 0, &log);
    run.wData[0] = 1;
    ASSERT_TRUE(manager->UserAddTask(run));
    tagTaskItem otherWrite = run;
    otherWrite.nID = 3;
    otherWrite.dwAddress = other;
    ASSERT_TRUE(manager->UserAddTask(otherWrite));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 4, 3, 0x40, 1, 100, 1, 0, &log)));
    clock_.Advance(100);
    // The heartbeat goes next, before the cyclic read's retries and before the queued writes.
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 3; }));
    EXPECT_EQ(Reg(transport->Frames()[2]), 0x0);
    // The other drive answers its write; drive 1 stays silent. Time goes on until every task of
    // the test has ended.
    transport->SetResponder(
        [other](const std::vector<u8>& f, u32) { return f[0] == other && f[1] == 6 ? f : std::vector<u8>{}; });
    auto ended = [&](int id) {
        for (const auto& e : log.Copy())
            if (e.nID == id)
                return true;
        return false;
    };
    for (int k = 0; k < 200 && !(ended(2) && ended(3) && ended(4)); ++k) {
        clock_.Advance(100);
        LetRun(2);
    }
    ASSERT_TRUE(ended(2) && ended(3) && ended(4));
    std::vector<int> order;
    for (const auto& e : log.Copy()) {
        order.push_back(e.nID);
        if (e.nID == 2) {
            EXPECT_EQ(e.byResult, TASK_RESULT_TIMEOUT);
        }
        if (e.nID == 3) {
            EXPECT_EQ(e.byResult, TASK_RESULT_OK);
        }
    }
    // The watch's failure came before the write's.
    const auto watchFailed = std::find(order.begin() + 1, order.end(), 900);
    EXPECT_LT(watchFailed - order.begin(), std::find(order.begin(), order.end(), 2) - order.begin());
    bool silentSent = false, otherSent = false;
    for (const auto& f : transport->Frames()) {
        silentSent = silentSent || (f.bytes[0] == 1 && f.bytes[1] == 6);
        otherSent = otherSent || (f.bytes[0] == other && f.bytes[1] == 6);
    }
    EXPECT_FALSE(silentSent) << "no write of the silent drive went out";
    EXPECT_TRUE(otherSent);
}

TEST_F(ManageThread, WaitingTaskTimesOutAcrossMidnight)
{
    clock_.Set(COMMU_MS_PER_DAY - 100);
    Start();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 200, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    clock_.Set(50); // 150 ms later
    LetRun();
    EXPECT_EQ(log.Count(), 0u);
    clock_.Set(100);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_TIMEOUT);
}

TEST_F(ManageThread, CyclicTaskSentBeforeMidnightIsDueAfterIt)
{
    clock_.Set(COMMU_MS_PER_DAY - 1000);
    Start();
    AnswerReads();
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 1, 5000, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    clock_.Set(10);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
}

TEST_F(ManageThread, DuplicateOfAWaitingTaskChangesNothing)
{
    Start();
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 1)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    EXPECT_EQ(manager->UserGetTaskState(), TASK_STATE_WAITING);
    EXPECT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 1)));
    // The same identity for another request is refused, not dropped behind a true.
    EXPECT_FALSE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x99, 1, 100, 1)));
    auto l1 = CCommuManageTestAccess::List(*manager, 1);
    ASSERT_EQ(l1.size(), 1u);
    EXPECT_EQ(l1[0].nRegister, 0x10);
    EXPECT_EQ(l1[0].nState, TASK_STATE_WAITING);
}

TEST_F(ManageThread, SecondWriteAfterTheFirstWasSentIsQueuedBehindIt)
{
    Start();
    CallbackLog log;
    tagTaskItem run = MakeTask(TASK_TYPE_ONCE, 40, 6, 0x2000, 1, 100, 1, 0, &log);
    run.wData[0] = 1;
    ASSERT_TRUE(manager->UserAddTask(run));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    tagTaskItem stop = run;
    stop.wData[0] = 6;
    ASSERT_TRUE(manager->UserAddTask(stop));
    EXPECT_EQ(manager->UserGetTaskNum(1, 1), 2);
    transport->SetResponder([](const std::vector<u8>& f, u32) { return f; }); // the echo
    transport->Inject(RtuWithCrc({1, 6, 0x20, 0x00, 0x00, 0x01}));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    auto frames = transport->Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].bytes[5], 6);
    EXPECT_EQ(log.Copy()[1].byResult, TASK_RESULT_OK);
}

TEST_F(ManageThread, ErgodicListMovesTheMostOverdueTaskToTheFront)
{
    auto cyc = [](int id, int last, int period) {
        tagTaskItem t = MakeTask(TASK_TYPE_CYCLIC, id, 3, 0, 1, 100, 1, period);
        t.nLastTime = last;
        return t;
    };
    struct Case {
        const char* name;
        std::vector<tagTaskItem> tasks;
        std::vector<int> order;
        std::function<void(CCommuManage&)> change = nullptr; // made to the queued tasks first
    };
    const int now = static_cast<int>(T0);
    auto period = [](int id, u16 ms) {
        return [id, ms](CCommuManage& m) {
            tagUserAction a;
            a.nAction = ACTION_ADDRESS_ID;
            a.dwAddress = 1;
            a.nIDFrom = id;
            a.nWhat = MODIFY_PERIOD;
            ASSERT_TRUE(m.UserModifyTask(a, ms));
        };
    };
    const Case cases[] = {
        {"second overdue", {cyc(1, now - 500, 1000), cyc(2, now - 2000, 1000)}, {2, 1}},
        {"tie keeps the earlier",
         {cyc(1, now - 100, 1000), cyc(2, now - 1500, 1000), cyc(3, now - 1500, 1000)},
         {2, 1, 3}},
        {"none overdue", {cyc(1, now - 100, 1000), cyc(2, now - 200, 1000)}, {1, 2}},
        {"never sent counts from 0", {cyc(1, now - 5000, 1000), cyc(2, 0, 1000)}, {2, 1}},
        {"single task", {cyc(1, now - 5000, 1000)}, {1}},
        {"sent before midnight",
         {cyc(1, now - 1500, 1000), cyc(2, static_cast<int>(COMMU_MS_PER_DAY) - 1, 1000)},
         {2, 1}},
        // What a task is ordered by changes while it is queued: its period, its place, its last send.
        {"a shorter period makes it the most overdue",
         {cyc(1, now - 900, 1000), cyc(2, now - 1200, 1000)},
         {1, 2},
         period(1, 500)},
        {"a longer period leaves it behind",
         {cyc(1, now - 1200, 1000), cyc(2, now - 3000, 2000), cyc(3, now - 100, 1000)},
         {1, 2, 3},
         period(2, 6000)},
        {"a tie goes to the earlier place after a move",
         {cyc(1, now - 1500, 1000), cyc(2, now - 1500, 1000), cyc(3, now - 100, 1000)},
         {2, 3, 1},
         [](CCommuManage& m) { CCommuManageTestAccess::MoveFrontToBack(m, TASK_TYPE_CYCLIC); }},
        {"a send makes it the least overdue",
         {cyc(1, now - 3000, 1000), cyc(2, now - 1500, 1000)},
         {2, 1},
         [now](CCommuManage& m) { CCommuManageTestAccess::MarkFrontSent(m, TASK_TYPE_CYCLIC, now); }},
        {"sent again after midnight",
         {cyc(1, static_cast<int>(COMMU_MS_PER_DAY) - 1, 1000), cyc(2, now - 1500, 1000)},
         {2, 1},
         [now](CCommuManage& m) { CCommuManageTestAccess::MarkFrontSent(m, TASK_TYPE_CYCLIC, now - 10); }},
    };
    for (const auto& c : cases) {
        auto m = std::make_unique<CCommuManage>(COMMU_SERIAL, std::make_unique<FakeTransport>(COMMU_SERIAL));
        m->SetClock(&clock_);
        for (auto& t : c.tasks)
            CCommuManageTestAccess::Append(*m, t);
        if (c.change)
            c.change(*m);
        m->ErgodicList(TASK_TYPE_CYCLIC);
        // Asked again, the list stays as it is: its front is the most overdue.
        m->ErgodicList(TASK_TYPE_CYCLIC);
        std::vector<int> order;
        for (auto& t : CCommuManageTestAccess::List(*m, 3))
            order.push_back(t.nID);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST_F(ManageThread, DisconnectStopsTheThreadPromptlyWithTasksQueued)
{
    Start();
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 1, 3, 0x10, 1, 100, 1, 10)));
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x10, 1, 60000, 1)));
    LetRun(5);
    manager->UserDisconnect();
    EXPECT_EQ(manager->UserGetCommuState(), COMMU_DISCONNECTED);
    EXPECT_FALSE(manager->UserGetTaskIsAllEmpty());
}

namespace {

// The answer a Modbus-TCP drive gives to a read request: same transaction, values register + i.
std::vector<u8> ModbusTcpReadAnswer(const std::vector<u8>& req)
{
    const int reg = (req[8] << 8) | req[9];
    const int count = req[11];
    std::vector<u8> a{req[0], req[1], 0, 0, 0, static_cast<u8>(3 + 2 * count), req[6], 3, static_cast<u8>(2 * count)};
    for (int i = 0; i < count; ++i) {
        a.push_back(static_cast<u8>((reg + i) >> 8));
        a.push_back(static_cast<u8>(reg + i));
    }
    return a;
}

} // namespace

TEST_F(ManageThread, ModbusTcpAnswerAfterReconnectIsNotJoinedToBytesOfTheOldConnection)
{
    Start(COMMU_MODBUS_TCP);
    CallbackLog log;
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0x10, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; }));
    // The connection breaks in the middle of the drive's answer and is opened again.
    const auto req = transport->Frames()[0].bytes;
    transport->Inject({req[0], req[1], 0, 0, 0}, 0x7F000001);
    transport->SetLinkState(COMMU_DISCONNECTED);
    transport->SetLinkState(COMMU_CONNECTED);
    clock_.Advance(100);
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
    EXPECT_EQ(log.Copy()[0].byResult, TASK_RESULT_TIMEOUT);
    // On the new connection the drive answers whole; the half answer of the old one is gone.
    transport->SetResponder([](const std::vector<u8>& f, u32) { return ModbusTcpReadAnswer(f); });
    ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, 2, 3, 0x20, 1, 100, 1, 0, &log)));
    ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2; }));
    EXPECT_EQ(log.Copy()[1].byResult, TASK_RESULT_OK);
    EXPECT_EQ(log.Copy()[1].data, std::vector<u16>{0x20});
}

TEST_F(ManageThread, SendAbandonedByAStateChangeIsSentAgainNotReported)
{
    // A waiting task made ready (or suspended and resumed) has lost its answer; with no send left
    // it must not report the run as answered (serial) or as timed out (UDP): it is sent again.
    struct Case {
        const char* name;
        enCommuType link;
        int list;
        bool suspendFirst;
    };
    const u32 drive = 0x0A000002;
    const Case cases[] = {
        {"serial one-shot made ready", COMMU_SERIAL, TASK_TYPE_ONCE, false},
        {"serial cyclic suspended and resumed", COMMU_SERIAL, TASK_TYPE_CYCLIC, true},
        {"udp one-shot made ready", COMMU_ETHERNET_UDP, TASK_TYPE_ONCE, false},
        {"udp cyclic suspended and resumed", COMMU_ETHERNET_UDP, TASK_TYPE_CYCLIC, true},
    };
    for (const auto& c : cases) {
        Start(c.link);
        CallbackLog log;
        const u32 address = c.link == COMMU_SERIAL ? 1 : drive;
        const int period = c.list == TASK_TYPE_CYCLIC ? 1000 : 0;
        ASSERT_TRUE(manager->UserAddTask(MakeTask(c.list, 5, 3, 0x30, 1, 100, 1, period, &log, address))) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() == 1; })) << c.name;
        if (c.link == COMMU_SERIAL) {
            AnswerReads();
        } else {
            transport->SetResponder([](const std::vector<u8>&, u32) {
                return UdpAnswer(3, 5, {0, 0, 0, 0, 1, 0, 0, 0, 0x30, 0x00});
            });
        }
        tagUserAction a;
        a.nAction = ACTION_ADDRESS_ID;
        a.dwAddress = address;
        a.nIDFrom = 5;
        if (c.suspendFirst) {
            ASSERT_TRUE(manager->UserModifyTask(a, TASK_STATE_SUSPENDED)) << c.name;
        }
        ASSERT_TRUE(manager->UserModifyTask(a, TASK_STATE_READY)) << c.name;
        // A one-shot task is sent again at once; moving the clock then could pass its time-out
        // before the answer is in. A cyclic task waits for its period.
        if (c.list == TASK_TYPE_CYCLIC)
            clock_.Advance(1000);
        ASSERT_TRUE(WaitUntil([&] { return log.Count() >= 1; })) << c.name;
        const auto e = log.Copy()[0];
        EXPECT_EQ(e.byResult, TASK_RESULT_OK) << c.name;
        EXPECT_EQ(e.data, std::vector<u16>{0x30}) << c.name;
        EXPECT_EQ(transport->FrameCount(), 2u) << c.name;
        manager.reset();
    }
}

namespace {

struct StreamCount {
    std::atomic<int> fromA{0}, fromB{0};
    static void Callback(void* user, u32 sender, u16, u16, u32, tagEthernetOscilloBody*)
    {
        auto* self = static_cast<StreamCount*>(user);
        (sender == 0x0A000002 ? self->fromA : self->fromB).fetch_add(1);
    }
};

std::vector<u8> OneRecordStream()
{
    std::vector<u8> p{1, 0, 0, 0, 1, 0, 0x10, 0};
    p.resize(4 + 132, 0);
    std::vector<u8> d = UdpAnswer(10, 1, p);
    d[3] = 2;
    return d;
}

} // namespace

TEST_F(ManageThread, StreamOfADriveThatLeftTheManagerIsNoLongerTaken)
{
    Make(COMMU_ETHERNET_UDP); // not opened: the tasks only mark their drives as users
    const u32 a = 0x0A000002, b = 0x0A000003;
    int driveA = 0, driveB = 0;
    tagTaskItem keepA = MakeTask(TASK_TYPE_PERIODIC, 1, 6, 0x3200, 1, 200, 3, 120000, nullptr, a);
    keepA.pUser = &driveA;
    tagTaskItem keepB = MakeTask(TASK_TYPE_PERIODIC, 1, 6, 0x3200, 1, 200, 3, 120000, nullptr, b);
    keepB.pUser = &driveB;
    ASSERT_TRUE(manager->UserAddTask(keepA));
    ASSERT_TRUE(manager->UserAddTask(keepB));
    StreamCount count;
    manager->UserSetOscilloCallBack(&StreamCount::Callback, &count);
    const auto d = OneRecordStream();
    transport->InjectOscillo(d, a);
    transport->InjectOscillo(d, b);
    EXPECT_EQ(count.fromA.load(), 1);
    EXPECT_EQ(count.fromB.load(), 1);
    // Drive A is given back (its tasks dropped); its stream is a stranger's from now on.
    manager->UserRemoveUserTasks(&driveA);
    transport->InjectOscillo(d, a);
    transport->InjectOscillo(d, b);
    EXPECT_EQ(count.fromA.load(), 1);
    EXPECT_EQ(count.fromB.load(), 2);
}
