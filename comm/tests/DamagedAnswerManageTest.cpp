// Damaged answers through a manager: the task in flight ends with a failure (or, for an answer
// the damage left valid, with that answer's values), its callback never sees values of a refused
// answer, and the next exchange on the line is not disturbed by what the damaged one left.
#include "CommuFrame.h"
#include "FakeTransport.h"
#include "Mutations.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 T0 = 20000000;

class DamagedAnswerManage : public ::testing::Test {
protected:
    void Start(enCommuType type)
    {
        auto t = std::make_unique<FakeTransport>(type);
        transport = t.get();
        manager = std::make_unique<CCommuManage>(type, std::move(t));
        manager->SetClock(&clock);
        ASSERT_TRUE(manager->UserConnect());
    }
    void TearDown() override { manager.reset(); }

    // Queues a read of two registers and waits until its request is on the line.
    void Request(int id)
    {
        const size_t frames = transport->FrameCount();
        ASSERT_TRUE(manager->UserAddTask(MakeTask(TASK_TYPE_ONCE, id, 3, 0x100, 2, 100, 1, 0, &log, 1)));
        ASSERT_TRUE(WaitUntil([&] { return transport->FrameCount() > frames; }));
    }
    // Ends the exchange in flight by its time-out unless the answer, judged as it was handed
    // over, ended it already (a task no longer waiting has no time-out).
    void Finish(size_t calls)
    {
        clock.Advance(150);
        ASSERT_TRUE(WaitUntil([&] { return log.Count() >= calls; }));
    }

    CCommuManualClock clock{T0};
    FakeTransport* transport = nullptr;
    std::unique_ptr<CCommuManage> manager;
    CallbackLog log;
};

TEST_F(DamagedAnswerManage, SerialLineRecoversAfterEveryDamagedAnswer)
{
    Start(COMMU_SERIAL);
    const std::vector<u8> golden = RtuReadAnswer(1, {0x1234, 0x5678});
    const auto all = mutate::Mutants(golden, 0xAB, 20);
    size_t calls = 0;
    int id = 1;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& m = all[i];
        SCOPED_TRACE(m.what);
        Request(id++);
        transport->Inject(m.bytes);
        Finish(++calls);
        const auto damaged = log.Copy().back();
        if (damaged.byResult == TASK_RESULT_OK) {
            EXPECT_EQ(damaged.data, (std::vector<u16>{0x1234, 0x5678}));
        } else {
            for (u16 w : damaged.data)
                EXPECT_EQ(w, 0) << "values of a refused answer reached the callback";
        }
        // The next exchange, answered correctly, succeeds.
        Request(id++);
        transport->Inject(RtuReadAnswer(1, {0x0A0B, 0x0C0D}));
        Finish(++calls);
        const auto next = log.Copy().back();
        EXPECT_EQ(next.byResult, TASK_RESULT_OK);
        EXPECT_EQ(next.data, (std::vector<u16>{0x0A0B, 0x0C0D}));
    }
}

} // namespace
