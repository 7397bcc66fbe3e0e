/*
 * Checks the in-memory parameter model from the bottom up: first a single group, then the whole
 * set of groups. A group is filled by position, counted from 0 in the order of adding, and options
 * and limits can be attached only to a parameter that is already there. Most group tests start
 * with AddSimple and then push one rule to its edge. The last tests cover what outlives a Clear:
 * the groups themselves, and status tables shared between models.
 */
#include "FunCodeData.h"

#include <gtest/gtest.h>

namespace {

// The other arguments are all acceptable, so a result of -1 can come only from the name or from a
// full group.
int AddSimple(CFunCodeGroup& g, const QString& name = QStringLiteral("p"))
{
    return g.AddParameter(1, 2, 3, name, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10"),
                          QStringLiteral("Hz"), 1, 0, 0, 1);
}

TEST(FunCodeGroup, HoldsAtMostOneHundredParameters)
{
    CFunCodeGroup g;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(AddSimple(g), 0);
    EXPECT_EQ(AddSimple(g, QStringLiteral("over")), -1);
    EXPECT_EQ(g.count, 100);
    EXPECT_EQ(g.GetParam(99)->name, QStringLiteral("p"));
    EXPECT_EQ(g.GetParam(100), nullptr);
}

// A null QString and an empty one compare equal, so the group has to tell them apart by isNull()
// or the like.
TEST(FunCodeGroup, NullNameRefusedEmptyAccepted)
{
    CFunCodeGroup g;
    EXPECT_EQ(AddSimple(g, QString()), -1);
    EXPECT_EQ(AddSimple(g, QStringLiteral("")), 0);
    EXPECT_EQ(g.count, 1);
}

TEST(FunCodeGroup, OptionsByPositionAndBounds)
{
    CFunCodeGroup g;
    ASSERT_EQ(AddSimple(g), 0);
    EXPECT_EQ(g.AddOption(1, QStringLiteral("0:x"), 0), -1); // position == count
    // 255 is the answer for a position without a parameter, yet also the count of a full list;
    // GetOptionList tells the two apart.
    EXPECT_EQ(g.GetOptionCount(1), 255);
    EXPECT_EQ(g.GetOptionList(1), nullptr);
    EXPECT_EQ(g.AddOption(0, QString(), 0), -1);
    // On success the result is the new number of options, not 0 as with AddParameter.
    EXPECT_EQ(g.AddOption(0, QStringLiteral("0:Off"), 0), 1);
    EXPECT_EQ(g.AddOption(0, QStringLiteral("1:On"), 1), 2);
    const tagFunCodeOption* o = g.GetOptionList(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->text, QStringLiteral("0:Off"));
    ASSERT_NE(o->next, nullptr);
    EXPECT_EQ(o->next->text, QStringLiteral("1:On"));
    EXPECT_EQ(o->next->value, 1);
    EXPECT_EQ(o->next->next, nullptr);
}

TEST(FunCodeGroup, AtMost255CountedOptions)
{
    CFunCodeGroup g;
    ASSERT_EQ(AddSimple(g), 0);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(g.AddOption(0, QStringLiteral("o"), i), i + 1);
    EXPECT_EQ(g.AddOption(0, QStringLiteral("o"), 255), -1);
    EXPECT_EQ(g.GetOptionCount(0), 255);
}

// Texts that are too long are shortened, not refused: AddParameter still returns 0.
TEST(FunCodeGroup, TextsAreCutToTheirFields)
{
    CFunCodeGroup g;
    const QString longText(600, QLatin1Char('x'));
    ASSERT_EQ(g.AddParameter(0, 0, 0, longText, longText, longText, longText, longText, 1, 0, 0, 1), 0);
    const tagFunCodeParam* p = g.GetParam(0);
    EXPECT_EQ(p->name.size(), 511);
    EXPECT_EQ(p->defaultVal.size(), 99);
    EXPECT_EQ(p->unit.size(), 19);
    EXPECT_EQ(p->minVal.size(), 19);
    EXPECT_EQ(p->maxVal.size(), 19);
    g.AddOption(0, longText, 0);
    EXPECT_EQ(g.GetOptionList(0)->text.size(), 511);
    g.SetName(longText);
    EXPECT_EQ(g.name.size(), 199);
    // A null name is ignored, so the cut name from before stays.
    g.SetName(QString());
    EXPECT_EQ(g.name.size(), 199);
}

TEST(FunCodeGroup, LimitsByPosition)
{
    CFunCodeGroup g;
    ASSERT_EQ(AddSimple(g), 0);
    // The value packs a parameter code as group * 0x10000 + index, so 0x10005 names P01.05.
    tagFunCodeLimit lim{1, 0x10005};
    EXPECT_EQ(g.SetMinValue(0, &lim), 0);
    EXPECT_EQ(g.SetMaxValue(0, nullptr), -1);
    EXPECT_EQ(g.SetMaxValue(1, &lim), -1);
    EXPECT_EQ(g.GetParam(0)->minLimit.value, 0x10005);
    EXPECT_EQ(g.GetParam(0)->minLimit.isParam, 1);
}

TEST(FunCodeGroup, ReleaseOptionsEmptiesTheGroup)
{
    CFunCodeGroup g;
    AddSimple(g);
    g.AddOption(0, QStringLiteral("0:a"), 0);
    g.ReleaseOptions();
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.GetParam(0), nullptr);
    EXPECT_EQ(AddSimple(g), 0);
    // The new parameter takes position 0 again and must not inherit the option of the one released
    // there.
    EXPECT_EQ(g.GetOptionCount(0), 0);
}

TEST(FunCodeData, GroupsZeroToNinetyNineExistAndLookupsNeverInsert)
{
    CFunCodeData data;
    EXPECT_EQ(data.groups.size(), 100u);
    const CFunCodeGroup* g57 = data.GetGroup(57);
    ASSERT_NE(g57, nullptr);
    EXPECT_EQ(g57->count, 0);
    EXPECT_TRUE(g57->name.isEmpty());
    EXPECT_EQ(data.GetGroup(100), nullptr);
    EXPECT_EQ(data.GetGroup(-1), nullptr);
    // Group 3 exists but is empty, so the parameter is missing and not the group.
    EXPECT_EQ(data.GetParam(3, 0), nullptr);
    EXPECT_EQ(data.groups.size(), 100u);
}

TEST(FunCodeData, CommunicationGroupIsTheExtraGroup)
{
    // The control panel lists the communication parameters through commGroup, the limit check
    // searches the extra group by register: both must see the same rows.
    CFunCodeData data;
    EXPECT_EQ(&data.commGroup, &data.extraGroup);
    AddSimple(data.extraGroup);
    EXPECT_EQ(data.commGroup.count, 1);
    data.Clear(false);
    EXPECT_EQ(data.commGroup.count, 0);
}

TEST(FunCodeData, ClearKeepsOrDropsTheSharedTables)
{
    auto status = std::make_shared<tagStatusTable>();
    status->count = 3;
    CFunCodeData a, b;
    a.statusTable = status;
    b.statusTable = status;
    AddSimple(*a.GetGroup(1));
    a.loaded = true;

    a.Clear(false);
    EXPECT_FALSE(a.loaded);
    // Clear empties the groups but keeps them, so GetGroup still returns one to look into.
    EXPECT_EQ(a.GetGroup(1)->count, 0);
    ASSERT_NE(a.statusTable, nullptr);
    EXPECT_EQ(a.statusTable->count, 3);

    a.Clear(true);
    EXPECT_EQ(a.statusTable, nullptr);
    // The other model built from the same file still has its block.
    ASSERT_NE(b.statusTable, nullptr);
    EXPECT_EQ(b.statusTable->count, 3);
    // The two owners left are the local pointer and b; a has let go of its share.
    EXPECT_EQ(status.use_count(), 2);
}

} // namespace
