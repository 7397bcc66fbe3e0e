// Queueing and changing tasks: every rule of UserAddTask and UserModifyTask, on a manager whose
// link is not connected, so the manage thread does not run.
#include "FakeTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// The fake link carries the same type as the manager. Each call gives a manager with empty lists,
// so no case can see the tasks of another.
std::unique_ptr<CCommuManage> MakeManager(enCommuType type)
{
    return std::make_unique<CCommuManage>(type, std::make_unique<FakeTransport>(type));
}

struct AddCase {
    const char* name;
    enCommuType link;
    tagTaskItem task;
    bool accepted;
};

// The task comes in by value: f changes the copy, and the base task stays as it was for the next
// case.
tagTaskItem With(tagTaskItem t, const std::function<void(tagTaskItem&)>& f)
{
    f(t);
    return t;
}

} // namespace

TEST(TaskQueue, UserAddTaskRules)
{
    // The base is a valid one-shot read of two values. Each case below changes just what it is
    // about, so a refusal can be put down to that change.
    const tagTaskItem read = MakeTask(TASK_TYPE_ONCE, 1, 3, 0x3000, 2);
    const AddCase cases[] = {
        {"plain read", COMMU_SERIAL, read, true},
        {"list 4", COMMU_SERIAL, With(read, [](auto& t) { t.nType = 4; }), false},
        {"negative list", COMMU_SERIAL, With(read, [](auto& t) { t.nType = -1; }), false},
        {"cyclic period 0", COMMU_SERIAL, With(read, [](auto& t) { t.nType = TASK_TYPE_CYCLIC; }), false},
        {"periodic 500", COMMU_SERIAL,
         With(read,
              [](auto& t) {
                  // A periodic task needs a period as well as the type. The cyclic case above sets
                  // the type alone, keeps period 0 and is refused.
                  t.nType = TASK_TYPE_PERIODIC;
                  t.nPeriod = 500;
              }),
         true},
        {"not ready", COMMU_SERIAL, With(read, [](auto& t) { t.nState = TASK_STATE_SUSPENDED; }), false},
        {"last time set", COMMU_SERIAL, With(read, [](auto& t) { t.nLastTime = 5; }), false},
        {"time-out 0", COMMU_SERIAL, With(read, [](auto& t) { t.wTimeOut = 0; }), false},
        {"retry 0", COMMU_SERIAL, With(read, [](auto& t) { t.byRetry = 0; }), false},
        {"serial read 16", COMMU_SERIAL, With(read, [](auto& t) { t.nCount = 16; }), true},
        {"serial read 17", COMMU_SERIAL, With(read, [](auto& t) { t.nCount = 17; }), false},
        {"serial read 0", COMMU_SERIAL, With(read, [](auto& t) { t.nCount = 0; }), false},
        {"serial write 16 of 0", COMMU_SERIAL,
         With(read,
              [](auto& t) {
                  // Function 16 writes a block, so it needs at least one value: 0 is refused here
                  // and 3 is accepted in the next case.
                  t.byFunCode = 16;
                  t.nCount = 0;
              }),
         false},
        {"serial write 16 of 3", COMMU_SERIAL,
         With(read,
              [](auto& t) {
                  t.byFunCode = 16;
                  t.nCount = 3;
              }),
         true},
        {"serial write 6 count 2", COMMU_SERIAL,
         With(read,
              [](auto& t) {
                  // Function 6 writes a single value. A count of 2 is refused rather than cut down
                  // to 1.
                  t.byFunCode = 6;
                  t.nCount = 2;
              }),
         false},
        {"serial write 6 count 1", COMMU_SERIAL,
         With(read,
              [](auto& t) {
                  t.byFunCode = 6;
                  t.nCount = 1;
              }),
         true},
        {"serial function 4", COMMU_SERIAL, With(read, [](auto& t) { t.byFunCode = 4; }), false},
        {"tcp read 17", COMMU_MODBUS_TCP, With(read, [](auto& t) { t.nCount = 17; }), false},
        {"tcp write 6 count 2", COMMU_MODBUS_TCP,
         With(read,
              [](auto& t) {
                  t.byFunCode = 6;
                  t.nCount = 2;
              }),
         false},
        {"tcp function 16", COMMU_MODBUS_TCP,
         With(read,
              [](auto& t) {
                  // Function 16 with a count of 2 would pass on the serial link. Here the link
                  // type alone makes it invalid.
                  t.byFunCode = 16;
                  t.nCount = 2;
              }),
         false},
        {"udp read 17", COMMU_ETHERNET_UDP, With(read, [](auto& t) { t.nCount = 17; }), true},
        {"udp read 100", COMMU_ETHERNET_UDP, With(read, [](auto& t) { t.nCount = 100; }), true},
        {"udp read 101", COMMU_ETHERNET_UDP, With(read, [](auto& t) { t.nCount = 101; }), false},
        {"udp read 0", COMMU_ETHERNET_UDP, With(read, [](auto& t) { t.nCount = 0; }), false},
        {"udp write 7 of 0", COMMU_ETHERNET_UDP,
         With(read,
              [](auto& t) {
                  // Function 7 is the block write of the UDP link and, like 16 on the serial link,
                  // refuses an empty block.
                  t.byFunCode = 7;
                  t.nCount = 0;
              }),
         false},
        {"udp write 6 count 2", COMMU_ETHERNET_UDP,
         With(read,
              [](auto& t) {
                  t.byFunCode = 6;
                  t.nCount = 2;
              }),
         false},
        {"udp command 8", COMMU_ETHERNET_UDP,
         With(read,
              [](auto& t) {
                  // Function 8 carries no values, so a count of 0 is right for it, while the UDP
                  // read and block write refuse 0.
                  t.byFunCode = 8;
                  t.nCount = 0;
              }),
         true},
        {"udp function 16", COMMU_ETHERNET_UDP, With(read, [](auto& t) { t.byFunCode = 16; }), false},
        {"ethernet tcp anything", COMMU_ETHERNET_TCP,
         With(read,
              [](auto& t) {
                  // This link type has no rules for function or count: even function 99 with
                  // nothing to transfer is queued.
                  t.byFunCode = 99;
                  t.nCount = 0;
              }),
         true},
    };
    for (const auto& c : cases) {
        auto m = MakeManager(c.link);
        EXPECT_EQ(m->UserAddTask(c.task), c.accepted) << c.name;
        // Looks at the queue as well as the answer: a refused task must leave nothing behind, and
        // an accepted one must really be in a list.
        EXPECT_EQ(m->UserGetTaskIsAllEmpty(), !c.accepted) << c.name;
    }
}

TEST(TaskQueue, NormalisesWhatItQueues)
{
    auto m = MakeManager(COMMU_ETHERNET_UDP);
    tagTaskItem once = MakeTask(TASK_TYPE_ONCE, 1, 3, 10, 2, 100, 3);
    // A period makes no sense for a one-shot task. It is not refused but set to 0 on the way into
    // the list.
    once.nPeriod = 5000;
    // For function 8 the caller's id and register are dropped: 77 and 1234 both become 0. Tasks of
    // this kind for one drive therefore share one identity.
    tagTaskItem stream = MakeTask(TASK_TYPE_ONCE_FIRST, 77, 8, 1234, 0);
    ASSERT_TRUE(m->UserAddTask(once));
    ASSERT_TRUE(m->UserAddTask(stream));
    auto l1 = CCommuManageTestAccess::List(*m, 1);
    ASSERT_EQ(l1.size(), 1u);
    EXPECT_EQ(l1[0].nPeriod, 0);
    // The reload value is taken from byRetry when the task is queued, so the count can be restored
    // for a later run.
    EXPECT_EQ(l1[0].byRetryReload, 3);
    auto l0 = CCommuManageTestAccess::List(*m, 0);
    ASSERT_EQ(l0.size(), 1u);
    EXPECT_EQ(l0[0].nRegister, 0);
    EXPECT_EQ(l0[0].nID, 0);
}

TEST(TaskQueue, DuplicateReadOrCyclicTaskIsMergedNotQueued)
{
    auto m = MakeManager(COMMU_SERIAL);
    tagTaskItem cyc = MakeTask(TASK_TYPE_CYCLIC, 5, 3, 100, 2, 100, 1, 1000);
    cyc.wData[0] = 0xAAAA;
    ASSERT_TRUE(m->UserAddTask(cyc));
    // nWhat is left at its default, which selects the state, as the check after the call shows.
    tagUserAction suspend;
    suspend.nAction = ACTION_ADDRESS_ID;
    suspend.dwAddress = 1;
    suspend.nIDFrom = 5;
    ASSERT_TRUE(m->UserModifyTask(suspend, TASK_STATE_SUSPENDED));
    ASSERT_EQ(CCommuManageTestAccess::List(*m, 3)[0].nState, TASK_STATE_SUSPENDED);

    // Same identity and request, other fields: the queued one is made ready with its old period
    // and data.
    tagTaskItem again = MakeTask(TASK_TYPE_ONCE, 5, 3, 100, 2, 100, 1);
    // Other data than the queued task holds, so the check for 0xAAAA below shows that merging a
    // read does not copy the data.
    again.wData[0] = 0x5555;
    EXPECT_TRUE(m->UserAddTask(again));
    // Same identity for another register or count: refused, not dropped behind a true.
    EXPECT_FALSE(m->UserAddTask(MakeTask(TASK_TYPE_ONCE, 5, 3, 999, 2, 100, 1)));
    // Only the count differs here, 4 instead of 2, and that is enough to make it another request.
    // Type and period play no part in the comparison.
    EXPECT_FALSE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 5, 3, 100, 4, 100, 1, 1000)));
    auto l3 = CCommuManageTestAccess::List(*m, 3);
    ASSERT_EQ(l3.size(), 1u);
    EXPECT_EQ(l3[0].nState, TASK_STATE_READY);
    EXPECT_EQ(l3[0].nPeriod, 1000);
    EXPECT_EQ(l3[0].nRegister, 100);
    EXPECT_EQ(l3[0].wData[0], 0xAAAA);
    // The accepted one-shot read went into the cyclic task of list 3, so nothing may turn up in
    // the list of its own type.
    EXPECT_TRUE(CCommuManageTestAccess::List(*m, 1).empty());

    // Another address is another task.
    EXPECT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_ONCE, 5, 3, 0, 1, 100, 1, 0, nullptr, 2)));
    // The arguments are list and address. The task with id 5 for address 2 counts there and not
    // for address 1, and list 7, which does not exist, gives 0 instead of failing.
    EXPECT_EQ(m->UserGetTaskNum(1, 2), 1);
    EXPECT_EQ(m->UserGetTaskNum(1, 1), 0);
    EXPECT_EQ(m->UserGetTaskNum(7, 2), 0);
}

TEST(TaskQueue, SecondWriteNotYetSentTakesTheNewData)
{
    // A Stop written while a Run to the same register is still queued must win, not be dropped.
    struct Case {
        enCommuType link;
        u8 fn;
        int count;
    };
    // Covers the single write of each of the three links and the block write where there is one:
    // 16 on the serial link, 7 on UDP.
    for (const Case c : {Case{COMMU_SERIAL, 6, 1}, Case{COMMU_SERIAL, 16, 2}, Case{COMMU_ETHERNET_UDP, 6, 1},
                         Case{COMMU_ETHERNET_UDP, 7, 2}, Case{COMMU_MODBUS_TCP, 6, 1}}) {
        auto m = MakeManager(c.link);
        tagTaskItem run = MakeTask(TASK_TYPE_ONCE, 40, c.fn, 0x2000, c.count);
        run.wData[0] = 1;
        // Copied from run, so identity, register and count agree. Only the value and the tag
        // differ, and both must end up in the queued task.
        tagTaskItem stop = run;
        stop.wData[0] = 6;
        stop.nTag = 9;
        ASSERT_TRUE(m->UserAddTask(run));
        ASSERT_TRUE(m->UserAddTask(stop));
        auto l1 = CCommuManageTestAccess::List(*m, 1);
        ASSERT_EQ(l1.size(), 1u) << int(c.fn);
        EXPECT_EQ(l1[0].wData[0], 6) << int(c.fn);
        // The tag has to move along with the data, or the callback would report the first write
        // although the second one was sent.
        EXPECT_EQ(l1[0].nTag, 9) << int(c.fn);
    }
}

namespace {

using Lists = std::vector<std::vector<tagTaskItem>>;

// Copies the four lists by value, indexed by list number, so the picture stays as it was while the
// manager goes on changing its own lists.
Lists Snapshot(CCommuManage& m)
{
    Lists lists;
    for (int l = 0; l < TASK_LIST_COUNT; ++l)
        lists.push_back(CCommuManageTestAccess::List(m, l));
    return lists;
}

// Periodic and cyclic writes do not count here and are merged like reads. The block write is 7 on
// UDP and 16 on the other links, and function 6 is common to both.
bool IsOneShotWrite(enCommuType link, const tagTaskItem& t)
{
    if (t.nType != TASK_TYPE_ONCE_FIRST && t.nType != TASK_TYPE_ONCE)
        return false;
    return link == COMMU_ETHERNET_UDP ? t.byFunCode == 6 || t.byFunCode == 7 : t.byFunCode == 6 || t.byFunCode == 16;
}

// What queueing a valid task does, found by walking every list from the front in the order of
// service: the first task of the same identity that is not to be deleted decides (another request
// under that identity refuses the task), and a write goes into the first write of its identity
// that has not been sent yet. accepted: what UserAddTask must answer.
Lists ScanAndAdd(Lists lists, enCommuType link, tagTaskItem task, bool* accepted)
{
    *accepted = true;
    // The same normalising that UserAddTask does. Without it a newly queued task would differ from
    // the expected one in period or reload value.
    if (task.nType == TASK_TYPE_ONCE_FIRST || task.nType == TASK_TYPE_ONCE)
        task.nPeriod = 0;
    task.byRetryReload = task.byRetry;
    const bool write = IsOneShotWrite(link, task);
    // One walk collects three answers: match is the first task of the identity in any state, live
    // the first that is not to be deleted, unsent the first write still open to change. The
    // pointers refer to elements of the local copy, so nothing may be added to the lists until
    // they have been used.
    tagTaskItem* match = nullptr;
    tagTaskItem* live = nullptr;
    tagTaskItem* unsent = nullptr;
    // List 0 is served first and list 3 last, so the first hit in this order is the task the
    // manager would come to first.
    for (auto& list : lists) {
        for (auto& q : list) {
            // Identity is id plus address. The list does not belong to it, so a one-shot read can
            // meet a cyclic task.
            if (q.nID != task.nID || q.dwAddress != task.dwAddress)
                continue;
            if (!match)
                match = &q;
            if (!live && q.nState != TASK_STATE_DELETE)
                live = &q;
            // A last time of 0 means not sent yet. Once a write has gone out, new data put into it
            // might never reach the drive, so the new write gets a place of its own.
            if (write && !unsent && IsOneShotWrite(link, q) && q.nState == TASK_STATE_READY && q.nLastTime == 0)
                unsent = &q;
        }
    }
    // The queued write takes over the request, the timing and the callback, but keeps its type,
    // state and place. A new write of type 0 that meets an unsent one in list 1 therefore stays in
    // list 1.
    if (write && unsent) {
        unsent->byFunCode = task.byFunCode;
        unsent->nRegister = task.nRegister;
        unsent->nCount = task.nCount;
        // The whole array is copied, not just nCount values, so nothing of the old write is left
        // in the unused part.
        std::copy(std::begin(task.wData), std::end(task.wData), std::begin(unsent->wData));
        unsent->wTimeOut = task.wTimeOut;
        unsent->byRetry = task.byRetry;
        unsent->byRetryReload = task.byRetryReload;
        unsent->pCallBack = task.pCallBack;
        unsent->pUser = task.pUser;
        unsent->nTag = task.nTag;
        return lists;
    }
    // Two requests are the same if function, register and count agree. Data, time-out, period and
    // type may differ, and the queued task keeps its own.
    auto same = [&task](const tagTaskItem& q) {
        return q.byFunCode == task.byFunCode && q.nRegister == task.nRegister && q.nCount == task.nCount;
    };
    // Reads and repeating tasks stop here if the identity is in use. With the same request a
    // suspended task is woken and a ready one stays as it is; with another request the new task is
    // refused and the lists do not change.
    if (!write && live) {
        if (!same(*live))
            *accepted = false;
        else if (live->nState == TASK_STATE_SUSPENDED)
            live->nState = TASK_STATE_READY;
        return lists;
    }
    // Reached only if all tasks of the identity are marked for deletion. The first one is brought
    // back if its request is the same; otherwise the new task is queued beside it.
    if (!write && match && same(*match)) {
        match->nState = TASK_STATE_READY;
        return lists;
    }
    // The list number is the task type, and new tasks go to the back. Writes with no unsent
    // partner also end here, even if a read with the same identity is queued.
    lists[task.nType].push_back(task);
    return lists;
}

// Text for a failed step only. It prints fewer fields than SameLists compares: register, count,
// period and time-out are left out, so two equal texts can still stand for different lists.
std::string Describe(const Lists& lists)
{
    std::string out;
    for (size_t l = 0; l < lists.size(); ++l) {
        out += "list " + std::to_string(l) + ":";
        for (auto& t : lists[l])
            out += " [id " + std::to_string(t.nID) + " @" + std::to_string(t.dwAddress) + " fn " +
                   std::to_string(t.byFunCode) + " st " + std::to_string(t.nState) + " tag " + std::to_string(t.nTag) +
                   " d " + std::to_string(t.wData[0]) + " last " + std::to_string(t.nLastTime) + " retry " +
                   std::to_string(t.byRetry) + "]";
        out += "\n";
    }
    return out;
}

// Order counts: two lists with the same tasks in another sequence are different. Of the data only
// the first word is compared, the one the random test fills in.
bool SameLists(const Lists& a, const Lists& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t l = 0; l < a.size(); ++l) {
        if (a[l].size() != b[l].size())
            return false;
        for (size_t i = 0; i < a[l].size(); ++i) {
            const tagTaskItem &x = a[l][i], &y = b[l][i];
            if (x.nID != y.nID || x.dwAddress != y.dwAddress || x.nType != y.nType || x.nState != y.nState ||
                x.byFunCode != y.byFunCode || x.nRegister != y.nRegister || x.nCount != y.nCount ||
                x.wData[0] != y.wData[0] || x.nTag != y.nTag || x.nLastTime != y.nLastTime || x.nPeriod != y.nPeriod ||
                x.wTimeOut != y.wTimeOut || x.byRetry != y.byRetry || x.byRetryReload != y.byRetryReload)
                return false;
        }
    }
    return true;
}

} // namespace

TEST(TaskQueue, DuplicateSearchFindsWhatAScanOfTheListsFinds)
{
    // Few identities, all four lists, reads and writes, tasks sent, suspended, deleted, moved to
    // the back and to the front as the manage thread moves them: every queueing must decide as
    // a walk through the lists in the order of service would.
    for (const enCommuType link : {COMMU_SERIAL, COMMU_ETHERNET_UDP}) {
        auto m = MakeManager(link);
        CCommuManualClock clock(100000);
        m->SetClock(&clock);
        // Fixed seeds, one for each link, make every run take the same steps, so the step number
        // in a failure message is enough to get back to it.
        std::mt19937 rng(link == COMMU_SERIAL ? 48 : 49);
        // Gives 0 to n - 1. Each call uses up a random number, so an added or removed call changes
        // all the steps after it.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        const u8 reads[] = {3, 3};
        const u8 writes[] = {6, static_cast<u8>(link == COMMU_SERIAL ? 16 : 7)};
        int adds = 0, duplicates = 0;
        for (int step = 0; step < 4000; ++step) {
            // Values 0 to 4 queue a task, which is half of the steps. Each of the other five
            // values does one thing to the lists that changes what the next search will find.
            const int op = pick(10);
            if (op < 5) {
                const bool write = pick(2) == 0;
                const u8 fn = write ? writes[pick(2)] : reads[pick(2)];
                const int type = pick(4);
                // Each task built here is valid by the rules for its link: function 6 has count 1,
                // and repeating types get a period of 100 to 999. A refusal can then only come
                // from a clash of identities. Ids 1 to 3 and addresses 1 and 2 give six
                // identities, few enough to meet often.
                tagTaskItem t =
                    MakeTask(type, 1 + pick(3), fn, pick(50), fn == 6 ? 1 : 2, static_cast<u16>(50 + pick(50)),
                             static_cast<u8>(1 + pick(3)), type >= TASK_TYPE_PERIODIC ? 100 + pick(900) : 0, nullptr,
                             static_cast<u32>(1 + pick(2)));
                t.wData[0] = static_cast<u16>(rng());
                // The step number as tag tells apart tasks that are otherwise alike, so a merge
                // into the wrong one is noticed.
                t.nTag = step;
                // Has to be taken before UserAddTask runs, because the expected lists are worked
                // out from the state the manager starts from.
                const Lists before = Snapshot(*m);
                bool accepted = true;
                const Lists expected = ScanAndAdd(before, link, t, &accepted);
                ASSERT_EQ(m->UserAddTask(t), accepted) << step;
                const Lists actual = Snapshot(*m);
                ASSERT_TRUE(SameLists(actual, expected))
                    << "step " << step << " queueing id " << t.nID << " @" << t.dwAddress << " fn " << int(fn)
                    << " list " << type << "\nbefore:\n"
                    << Describe(before) << "expected:\n"
                    << Describe(expected) << "actual:\n"
                    << Describe(actual);
                ++adds;
                // An unchanged total means the task was merged or refused, and both count as
                // duplicates. The lists are summed because the task met may be in another list
                // than the new one's type.
                size_t sizeBefore = 0, sizeAfter = 0;
                for (int l = 0; l < TASK_LIST_COUNT; ++l) {
                    sizeBefore += before[l].size();
                    sizeAfter += actual[l].size();
                }
                duplicates += sizeAfter == sizeBefore ? 1 : 0;
            } else if (op == 5) {
                // The list picked may be empty, here and in the other steps that work on the
                // front, so these helpers have to cope with having no task.
                CCommuManageTestAccess::MoveFrontToBack(*m, pick(4));
            } else if (op == 6) {
                // The times run from 90000 to 99999: never 0, so the task counts as sent, and
                // always before the clock, which does not go below 100000.
                CCommuManageTestAccess::MarkFrontSent(*m, pick(4), 90000 + pick(10000));
            } else if (op == 7) {
                tagUserAction a;
                a.nAction = ACTION_ADDRESS_ID;
                a.dwAddress = static_cast<u32>(1 + pick(2));
                a.nIDFrom = 1 + pick(3);
                a.nWhat = MODIFY_STATE;
                // States 0 to 2 are the ones UserModifyTask accepts, so this call must succeed
                // even if no task has the chosen id and address.
                ASSERT_TRUE(m->UserModifyTask(a, static_cast<u16>(pick(3))));
            } else if (op == 8) {
                // The clock is set before the pass over the cyclic list, which works by this time.
                // It may also jump back, for instance from 101500 to 100200.
                clock.Set(static_cast<u32>(100000 + pick(2000)));
                m->ErgodicList(TASK_TYPE_CYCLIC);
            } else {
                CCommuManageTestAccess::EraseFront(*m, pick(4));
            }
            // Keep the lists short, so that identities meet often.
            for (int l = 0; l < TASK_LIST_COUNT; ++l)
                while (CCommuManageTestAccess::List(*m, l).size() > 6)
                    CCommuManageTestAccess::EraseFront(*m, l);
        }
        // Guards the test itself: about 2000 of the 4000 steps should queue something. If a change
        // to the random steps made meetings rare, the comparisons would pass while proving little.
        EXPECT_GT(adds, 1000);
        EXPECT_GT(duplicates, 300);
    }
}

TEST(TaskQueue, UserModifyTaskRefusals)
{
    // No task is queued, so the answers depend on the arguments alone: true means the request was
    // valid, not that a task was changed.
    auto m = MakeManager(COMMU_SERIAL);
    tagUserAction a;
    a.nWhat = MODIFY_STATE;
    EXPECT_FALSE(m->UserModifyTask(a, 3));
    // 2 is the highest state a caller may set, and 3, just above it, is refused.
    EXPECT_TRUE(m->UserModifyTask(a, 2));
    a.nWhat = MODIFY_TIMEOUT;
    EXPECT_FALSE(m->UserModifyTask(a, 0));
    a.nWhat = MODIFY_PERIOD;
    EXPECT_FALSE(m->UserModifyTask(a, 0));
    a.nWhat = MODIFY_RETRY;
    EXPECT_FALSE(m->UserModifyTask(a, 0));
    // Only the low byte is kept: 0x0100 would leave cyclic tasks without a single send.
    EXPECT_FALSE(m->UserModifyTask(a, 0x0100));
    // The value 1 would be fine for each known field, so the refusal comes from the unknown nWhat.
    a.nWhat = 4;
    EXPECT_FALSE(m->UserModifyTask(a, 1));
    // Back to a valid field and value first, so that the unknown action is the only thing wrong
    // with the next call.
    a.nWhat = MODIFY_TIMEOUT;
    a.nAction = 5;
    EXPECT_FALSE(m->UserModifyTask(a, 10));
    a.nAction = ACTION_ADDRESS_ID_RANGE;
    // A range from 10 to 9 is refused as an error, unlike a list number that merely selects
    // nothing.
    a.nIDFrom = 10;
    a.nIDTo = 9;
    EXPECT_FALSE(m->UserModifyTask(a, 10));
    a.nAction = ACTION_LIST_ADDRESS;
    a.nList = 7; // selects nothing, still true
    EXPECT_TRUE(m->UserModifyTask(a, 10));
}

TEST(TaskQueue, UserModifyTaskSelections)
{
    struct Case {
        const char* name;
        tagUserAction action;
        std::vector<int> changedIds; // ids whose time-out becomes 777
    };
    // Fields an action does not use are still filled in. The "all" case passes address 99, which
    // no task has, to show that it is ignored.
    auto act = [](int action, int list, u32 addr, int from, int to) {
        tagUserAction a;
        a.nAction = action;
        a.nList = list;
        a.nWhat = MODIFY_TIMEOUT;
        a.dwAddress = addr;
        a.nIDFrom = from;
        a.nIDTo = to;
        return a;
    };
    // Ids with the top bit set are negative as int. The range runs from 0xF0000000 to 0xFF000000,
    // so top1 and top2 lie inside and topOut is one past its end.
    const int top1 = static_cast<int>(0xF1000000u);
    const int top2 = static_cast<int>(0xFE000000u);
    const int topOut = static_cast<int>(0xFF000001u);
    const Case cases[] = {
        {"all", act(ACTION_ALL_TASK, 0, 99, 0, 0), {1, 2, 3, 4, top1, top2, topOut}},
        {"list 1 address 1", act(ACTION_LIST_ADDRESS, 1, 1, 0, 0), {2}},
        {"address 2", act(ACTION_ADDRESS, 0, 2, 0, 0), {3, 4}},
        {"address 1 id 3", act(ACTION_ADDRESS_ID, 0, 1, 3, 0), {}},
        {"address 2 id 3", act(ACTION_ADDRESS_ID, 0, 2, 3, 0), {3}},
        {"unsigned range",
         act(ACTION_ADDRESS_ID_RANGE, 0, 1, static_cast<int>(0xF0000000u), static_cast<int>(0xFF000000u)),
         {top1, top2}},
    };
    // A new manager for each case, so a time-out of 777 can only come from the action under test.
    // The tasks start with 100.
    for (const auto& c : cases) {
        auto m = MakeManager(COMMU_ETHERNET_UDP);
        // One task in each of lists 0 to 2 and four in list 3. Ids 1 and 2 share address 1 but not
        // the list, which lets the list selection be told from the address selection.
        ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_ONCE_FIRST, 1, 3, 0, 1, 100, 1, 0, nullptr, 1)));
        ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_ONCE, 2, 3, 0, 1, 100, 1, 0, nullptr, 1)));
        ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_PERIODIC, 3, 3, 0, 1, 100, 1, 500, nullptr, 2)));
        ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 4, 3, 0, 1, 100, 1, 500, nullptr, 2)));
        for (int id : {top1, top2, topOut})
            ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, id, 3, 0, 1, 100, 1, 500, nullptr, 1)));
        ASSERT_TRUE(m->UserModifyTask(c.action, 777)) << c.name;
        std::vector<int> changed;
        for (int l = 0; l < 4; ++l)
            for (auto& t : CCommuManageTestAccess::List(*m, l))
                if (t.wTimeOut == 777)
                    changed.push_back(t.nID);
        // The ids are collected list by list and the negative ones sort to the front, so both
        // sides are sorted before they are compared.
        std::sort(changed.begin(), changed.end());
        auto expected = c.changedIds;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(changed, expected) << c.name;
    }
}

TEST(TaskQueue, SuspendReachesCyclicTasksOnlyAndRetryReloadsNextRun)
{
    auto m = MakeManager(COMMU_SERIAL);
    ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_ONCE, 1, 3, 0, 1)));
    ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_PERIODIC, 2, 3, 0, 1, 100, 2, 300)));
    ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 3, 3, 0, 1, 100, 2, 300)));
    tagUserAction a;
    // The action selects every task, so it is the task type that keeps the one-shot read ready.
    // The periodic task is suspended just like the cyclic one.
    a.nAction = ACTION_ALL_TASK;
    a.nWhat = MODIFY_STATE;
    ASSERT_TRUE(m->UserModifyTask(a, TASK_STATE_SUSPENDED));
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 1)[0].nState, TASK_STATE_READY);
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 2)[0].nState, TASK_STATE_SUSPENDED);
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 3)[0].nState, TASK_STATE_SUSPENDED);

    a.nWhat = MODIFY_RETRY;
    // 0x0105 is cut to 0x05. It goes into the reload value, while byRetry keeps its 2: the run in
    // progress finishes with the count it started with.
    ASSERT_TRUE(m->UserModifyTask(a, 0x0105)); // low byte only
    auto t = CCommuManageTestAccess::List(*m, 3)[0];
    EXPECT_EQ(t.byRetryReload, 5);
    EXPECT_EQ(t.byRetry, 2);
    a.nWhat = MODIFY_PERIOD;
    ASSERT_TRUE(m->UserModifyTask(a, 1234));
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 3)[0].nPeriod, 1234);
}

// A run that is over (its callback due: a write the link watch ended unanswered) is not made ready
// again by a drive that resumes its tasks, or the write would go out after all.
TEST(TaskQueue, MakingTasksReadyLeavesAFinishedRunFinished)
{
    auto m = MakeManager(COMMU_SERIAL);
    // The write sits in list 0 and the cyclic read in list 3, both for address 1, so one action
    // reaches both and their different outcome comes from their state.
    tagTaskItem write = MakeTask(TASK_TYPE_ONCE_FIRST, 1, 6, 0x2000, 1);
    write.wData[0] = 1;
    ASSERT_TRUE(m->UserAddTask(write));
    ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 2, 3, 0, 1, 100, 2, 300)));
    CCommuManageTestAccess::MarkFrontFinished(*m, 0);
    tagUserAction a;
    a.nAction = ACTION_ADDRESS;
    a.dwAddress = 1;
    a.nWhat = MODIFY_STATE;
    // Suspend and then ready, as a drive does when it pauses and resumes. The cyclic task follows
    // both steps, and the finished write must ignore both.
    ASSERT_TRUE(m->UserModifyTask(a, TASK_STATE_SUSPENDED));
    ASSERT_TRUE(m->UserModifyTask(a, TASK_STATE_READY));
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 0)[0].nState, TASK_STATE_FINISHED);
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 3)[0].nState, TASK_STATE_READY);
    // Deleting is the one change of state that still applies to a finished run.
    ASSERT_TRUE(m->UserModifyTask(a, TASK_STATE_DELETE));
    EXPECT_EQ(CCommuManageTestAccess::List(*m, 0)[0].nState, TASK_STATE_DELETE) << "dropping still drops";
}

TEST(TaskQueue, DestructionFreesTasksWithoutCallbacks)
{
    // Declared outside the inner block, so it is still there when the manager is destroyed with
    // both tasks queued, and a callback made at that moment would be counted.
    CallbackLog log;
    {
        auto m = MakeManager(COMMU_SERIAL);
        // Connects the transport directly and not through UserConnect, so the manager goes away
        // while its link is up.
        ASSERT_TRUE(m->GetTransport()->Connect());
        ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_CYCLIC, 3, 3, 0, 1, 100, 2, 300, &log)));
        ASSERT_TRUE(m->UserAddTask(MakeTask(TASK_TYPE_ONCE, 4, 3, 0, 1, 100, 2, 0, &log)));
    }
    EXPECT_EQ(log.Count(), 0u);
}

TEST(TimeBase, SystemClockStaysWithinADay)
{
    const u32 now = CCommuManage::UserGetMillisecond();
    EXPECT_LT(now, COMMU_MS_PER_DAY);
    // Starts one millisecond before midnight. One step gives 0, not the full day, and a step of a
    // day plus 5 from there gives 5, so steps longer than a day wrap as well.
    CCommuManualClock clock(COMMU_MS_PER_DAY - 1);
    clock.Advance(1);
    EXPECT_EQ(clock.Now(), 0u);
    clock.Advance(COMMU_MS_PER_DAY + 5);
    EXPECT_EQ(clock.Now(), 5u);
}
