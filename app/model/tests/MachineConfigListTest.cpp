/*
 * Checks the list that holds machine rows and, for a listed model, the function code data of its
 * versions. The fixture fills rows 0 and 1; GetOrCreate then adds data under a listed name, and
 * Find, IsKnown and the two removal calls look it up or take it away again. The pointers handed
 * out stay owned by the list, so a test stops using one once its entry is removed. Later tests
 * cover shared tables, the program-wide list and use from two threads.
 */
#include "MachineConfigList.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::unique_ptr<tagMachineListItem> Row(const QString& name)
{
    auto r = std::make_unique<tagMachineListItem>();
    r->machineName = name;
    return r;
}

class MachineConfigListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These checks are fatal: if one fails, gtest skips the test body, so the tests can rely
        // on both rows being there.
        ASSERT_TRUE(list.SetRow(Row(QStringLiteral("VQ7400")), 0));
        ASSERT_TRUE(list.SetRow(Row(QStringLiteral("uMPX")), 1));
    }
    CMachineConfigList list;
};

TEST_F(MachineConfigListTest, RowsZeroToNinetyNine)
{
    EXPECT_FALSE(list.SetRow(Row(QStringLiteral("X")), 100));
    EXPECT_FALSE(list.SetRow(Row(QStringLiteral("X")), -1));
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetRow(1)->machineName, QStringLiteral("uMPX"));
    // Row 2 is within the range but was never set, so the lookup gives null.
    EXPECT_EQ(list.GetRow(2), nullptr);
    EXPECT_EQ(list.FindRow(QStringLiteral("umpx")), nullptr); // exact case
    // Setting an occupied row replaces it: row 1 held uMPX, and that name can no longer be found.
    ASSERT_TRUE(list.SetRow(Row(QStringLiteral("KV300")), 1));
    EXPECT_EQ(list.FindRow(QStringLiteral("uMPX")), nullptr);
}

TEST_F(MachineConfigListTest, GetOrCreateNeedsBothTextsAndAListedModel)
{
    EXPECT_EQ(list.GetOrCreate(QStringLiteral("VQ7400"), QString()), nullptr);
    EXPECT_EQ(list.GetOrCreate(QString(), QStringLiteral("100")), nullptr);
    EXPECT_EQ(list.GetOrCreate(QStringLiteral("NOPE"), QStringLiteral("100")), nullptr);
    // The three refusals above must leave no half-made entry behind.
    EXPECT_EQ(list.GetConfigCount(), 0);
    CFunCodeData* a = list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("100"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("100")), a);
    EXPECT_EQ(list.GetConfigCount(), 1);
}

TEST_F(MachineConfigListTest, FindIgnoresDotsOfTheVersion)
{
    CFunCodeData* a = list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("100"));
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("1.00")), a);
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("100")), a);
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("200")), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("uMPX"), QStringLiteral("100")), nullptr);
    // A version created with its dots is the same model: it is found, and not created twice.
    CFunCodeData* b = list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("2.00"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("200")), b);
    EXPECT_EQ(list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("200")), b);
}

TEST_F(MachineConfigListTest, KnownWhileNotYetLoaded)
{
    EXPECT_FALSE(list.IsKnown(QStringLiteral("VQ7400")));
    CFunCodeData* a = list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("100"));
    // GetOrCreate only makes the entry. The flag stays false until the caller sets it, and IsKnown
    // does not wait for that.
    EXPECT_FALSE(a->loaded);
    EXPECT_TRUE(list.IsKnown(QStringLiteral("VQ7400")));
}

TEST_F(MachineConfigListTest, RemoveUnloadedAndRemoveChosen)
{
    CFunCodeData* a = list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("100"));
    CFunCodeData* b = list.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("200"));
    CFunCodeData* c = list.GetOrCreate(QStringLiteral("uMPX"), QStringLiteral("100"));
    a->loaded = true;
    c->loaded = true;
    // Only the entry of version 200 still has its flag unset, hence the count of 1. It is then
    // looked up by name, because b may no longer point to an entry.
    EXPECT_EQ(list.RemoveUnloaded(), 1);
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("200")), nullptr);
    (void)b;
    EXPECT_EQ(list.Remove({c}), 1);
    // Version 100 was the only one of uMPX, so the model is unknown once it is removed.
    EXPECT_FALSE(list.IsKnown(QStringLiteral("uMPX")));
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("100")), a);
}

TEST_F(MachineConfigListTest, SharedTablesSurviveTheReleaseOfOneVersion)
{
    auto alarms = std::make_shared<tagAlarmTable>();
    {
        CMachineConfigList local;
        // The row has to come first: GetOrCreate returns null for an unlisted model, and the next
        // lines dereference its result.
        local.SetRow(Row(QStringLiteral("VQ7400")), 0);
        local.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("100"))->alarmTable = alarms;
        local.GetOrCreate(QStringLiteral("VQ7400"), QStringLiteral("200"))->alarmTable = alarms;
        // One reference is the test's own and each of the two versions holds another.
        EXPECT_EQ(alarms.use_count(), 3);
    }
    // Released exactly once: only the test's reference is left.
    EXPECT_EQ(alarms.use_count(), 1);
}

TEST(MachineConfigListSingleton, CreatedOnFirstUseAndReleased)
{
    CMachineConfigList* a = GetMachineConfigList();
    EXPECT_EQ(GetMachineConfigList(), a);
    ReleaseMachineConfigList();
    // A second release in a row must be harmless. The pointer a is not used after the first one.
    ReleaseMachineConfigList();
}

// The loader thread adds models while other threads look them up.
TEST_F(MachineConfigListTest, ConcurrentCreateAndFind)
{
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i)
            list.GetOrCreate(QStringLiteral("VQ7400"), QString::number(i));
    });
    std::thread reader([&] {
        for (int i = 0; i < 200; ++i) {
            // The results are not checked, because whether version i exists yet depends on timing.
            // The loop is there to run lookups against the writer.
            list.Find(QStringLiteral("VQ7400"), QString::number(i));
            list.IsKnown(QStringLiteral("uMPX"));
        }
    });
    // Both lambdas capture the fixture's list by reference, so the threads must end before it
    // does. The count is final only after the writer is joined: the texts 0 to 199 are all
    // different, which makes 200 entries.
    writer.join();
    reader.join();
    EXPECT_EQ(list.GetConfigCount(), 200);
}

} // namespace
