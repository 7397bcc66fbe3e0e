/*
 * Checks the layout of a configuration file: a type text closed by a zero byte, then numbered
 * blocks of 100 little-endian words, 200 bytes a block. The tests write through a CConfigFile in a
 * temporary folder and read the result back through the same object, through a second one, or as
 * raw payload bytes. The type's length decides where the blocks start, so many cases set or reopen
 * the type and then check block offsets. A file has to be open before it stores anything.
 */
#include "TestUtil.h"

#include <filebase/ConfigFile.h>

using namespace kxtest;

namespace {

class ConfigFileTest : public TempDirTest {
protected:
    // A value names its own place, 4207 being block 42 index 7, so a read from a wrong offset
    // shows up. The largest, 9999, stays clear of 0xFFFF, which stands for no value.
    static void Block(unsigned short* v, int block)
    {
        for (int i = 0; i < 100; ++i)
            v[i] = static_cast<unsigned short>(block * 100 + i);
    }
    // Type "VQ7400_V1.0" and the blocks 0..count-1 holding block * 100 + index.
    void Build(int count)
    {
        ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
        ASSERT_TRUE(file.SetConfigType("VQ7400_V1.0"));
        unsigned short v[100];
        for (int b = 0; b < count; ++b) {
            Block(v, b);
            ASSERT_TRUE(file.SaveConfig(v, b));
        }
    }
    CConfigFile file;
};

TEST_F(ConfigFileTest, NewFileHoldsNothing)
{
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    EXPECT_EQ(file.GetConfigSize(), 0);
    EXPECT_EQ(file.GetConfigType(), "");
    EXPECT_EQ(file.GetConfig(0, 0), 0xFFFF);
}

TEST_F(ConfigFileTest, FullFileHasTypeAndHundredBlocks)
{
    Build(100);
    const int L = 11;
    // 11 type bytes, one zero and 100 blocks of 200 bytes: 11 + 1 + 20000 = 20012.
    EXPECT_EQ(file.GetConfigSize(), L + 20001);
    EXPECT_EQ(file.GetConfig(99, 99), 9999);
    EXPECT_EQ(file.GetConfig(100, 0), 0xFFFF);
    EXPECT_EQ(file.GetConfig(0, 0), 0);
    EXPECT_EQ(file.GetConfig(42, 7), 4207);
    unsigned short v[100] = {};
    file.getConfig(99, v); // the block that ends exactly at the payload end
    EXPECT_EQ(v[0], 9900);
    EXPECT_EQ(v[99], 9999);
    unsigned short untouched[100];
    std::fill(untouched, untouched + 100, 7);
    file.getConfig(100, untouched);
    EXPECT_EQ(untouched[0], 7);
    file.getConfig(-1, untouched);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(file.GetConfig(-1, 0), 0); // negative offset

    const Bytes payload = PayloadOf(ReadBytes(Path("config.kxdb")));
    ASSERT_EQ(payload.size(), static_cast<size_t>(L + 20001));
    // The count of 12 makes the string take the closing zero with it.
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 12), FromText(std::string("VQ7400_V1.0\0", 12)));
    // Value 4207 = 0x106F of block 42 index 7, little-endian.
    EXPECT_EQ(payload[L + 1 + 200 * 42 + 14], 0x6F);
    EXPECT_EQ(payload[L + 1 + 200 * 42 + 15], 0x10);
}

TEST_F(ConfigFileTest, ValuesAreLittleEndianWords)
{
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    ASSERT_TRUE(file.SetConfigType("T"));
    unsigned short v[100] = {};
    v[0] = 0x1234;
    ASSERT_TRUE(file.SaveConfig(v, 0));
    const Bytes payload = PayloadOf(ReadBytes(Path("config.kxdb")));
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 4), Hex("54 00 34 12"));
}

TEST_F(ConfigFileTest, ANewObjectReadsTheTypeWhenItOpens)
{
    Build(3);
    file.Close();
    CConfigFile other;
    // The block offset depends on the type's length: value 205 sits at byte 12 + 2 * 200 + 5 * 2 =
    // 422. An object that took the type for empty would look at byte 411.
    ASSERT_EQ(other.Open(Path("config.kxdb")), ERR_OK);
    // No GetConfigType call needed before the blocks are read.
    EXPECT_EQ(other.GetConfig(2, 5), 205);
    EXPECT_EQ(other.GetConfigType(), "VQ7400_V1.0");
}

TEST_F(ConfigFileTest, ShortFileWithTypeOnlyKeepsItsType)
{
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    ASSERT_TRUE(file.SetConfigType("ABC"));
    file.Close();
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    EXPECT_EQ(file.GetConfigType(), "ABC");
    EXPECT_EQ(file.GetConfigSize(), 4);
}

TEST_F(ConfigFileTest, SavingAFarBlockFillsTheGapAndLandsAtItsOwnOffset)
{
    Build(3);
    unsigned short v[100];
    Block(v, 5);
    ASSERT_TRUE(file.SaveConfig(v, 5));
    // Saving block 5 after blocks 0 to 2 grows the payload from 612 to 1212 bytes; blocks 3 and 4
    // are the filled gap.
    EXPECT_EQ(file.GetConfigSize(), 11 + 1 + 6 * 200);
    EXPECT_EQ(file.GetConfig(5, 3), 503);
    EXPECT_EQ(file.GetConfig(3, 0), 0xFFFF); // filled: nothing read for group 3 yet
    EXPECT_EQ(file.GetConfig(4, 99), 0xFFFF);
    EXPECT_EQ(file.GetConfig(2, 99), 299);
}

TEST_F(ConfigFileTest, BlockSavedBeforeAnyTypeStillLandsBehindTheType)
{
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    unsigned short v[100];
    Block(v, 1);
    ASSERT_TRUE(file.SaveConfig(v, 1));
    // An empty type still takes its zero byte, so block 1 starts at byte 201 and ends the payload
    // at 401.
    EXPECT_EQ(file.GetConfigSize(), 1 + 400);
    EXPECT_EQ(file.GetConfig(1, 1), 101);
    EXPECT_EQ(file.GetConfig(0, 0), 0xFFFF);
    file.Close();
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    EXPECT_EQ(file.GetConfig(1, 1), 101);
}

TEST_F(ConfigFileTest, AnotherTypeStartsTheFileAfresh)
{
    Build(100);
    ASSERT_TRUE(file.SetConfigType("uMPX_V2.00"));
    EXPECT_EQ(file.GetConfigType(), "uMPX_V2.00");
    // Ten type characters and the zero: the 20000 block bytes of the former type are gone.
    EXPECT_EQ(file.GetConfigSize(), 11);
    EXPECT_EQ(file.GetConfig(0, 0), 0xFFFF);
    // The same type again keeps the blocks.
    unsigned short v[100];
    Block(v, 0);
    ASSERT_TRUE(file.SaveConfig(v, 0));
    ASSERT_TRUE(file.SetConfigType("uMPX_V2.00"));
    EXPECT_EQ(file.GetConfig(0, 9), 9);
}

TEST_F(ConfigFileTest, LongTypeIsCutAtACharacterBoundary)
{
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    std::string type(126, 'x');
    type += "温"; // three bytes: would end at byte 129
    // Keeping part of the last character would leave broken UTF-8, so the cut drops its three
    // bytes and leaves 126.
    ASSERT_TRUE(file.SetConfigType(type));
    EXPECT_EQ(file.GetConfigType(), std::string(126, 'x'));
}

TEST_F(ConfigFileTest, ClosedFileRefusesEverything)
{
    unsigned short v[100] = {};
    EXPECT_FALSE(file.SaveConfig(v, 0));
    EXPECT_FALSE(file.SetConfigType("x"));
    EXPECT_EQ(file.GetConfigType(), "");
    EXPECT_EQ(file.GetConfig(0, 0), 0xFFFF);
    // -1 tells a closed file from an open one that is empty, which reports 0.
    EXPECT_EQ(file.GetConfigSize(), -1);
}

TEST_F(ConfigFileTest, SaveAsCopiesTheFile)
{
    Build(2);
    ASSERT_EQ(file.ConfigSaveAs(Path("copy.kxdb")), ERR_OK);
    CConfigFile copy;
    ASSERT_EQ(copy.Open(Path("copy.kxdb")), ERR_OK);
    EXPECT_EQ(copy.GetConfig(1, 50), 150);
}

} // namespace

namespace {
int g_configSyncs = 0;
// The comma expression counts the call and returns 0, the value with which fsync reports success.
int CountConfigSync(int) { return ++g_configSyncs, 0; }
} // namespace

TEST_F(ConfigFileTest, ManyBlocksAtOnceAreTheSameBytesInOneFlush)
{
    Build(100);
    const auto oneByOne = ReadBytes(Path("config.kxdb"));
    file.Close();
    std::remove(Path("config.kxdb").c_str());

    unsigned short table[100][100];
    for (int b = 0; b < 100; ++b)
        Block(table[b], b);
    ASSERT_EQ(file.Open(Path("config.kxdb")), ERR_OK);
    ASSERT_TRUE(file.SetConfigType("VQ7400_V1.0"));
    // Reset after the open and the type, so that just the flushes of the block save are counted.
    g_configSyncs = 0;
    KXSetSyncForTest(&CountConfigSync);
    // The result is kept until the hook is taken out again: a failing ASSERT returns at once and
    // would leave the counter installed for later tests.
    const bool ok = file.SaveConfigBlocks(table, 0, 100);
    KXSetSyncForTest(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(g_configSyncs, 1);
    EXPECT_EQ(ReadBytes(Path("config.kxdb")), oneByOne);

    // A later run of blocks lands at its own offset, the missing ones before it as 0xFFFF.
    unsigned short two[2][100];
    Block(two[0], 7);
    Block(two[1], 8);
    CConfigFile other;
    ASSERT_EQ(other.Open(Path("other.kxdb")), ERR_OK);
    ASSERT_TRUE(other.SetConfigType("T"));
    ASSERT_TRUE(other.SaveConfigBlocks(two, 7, 2));
    EXPECT_EQ(other.GetConfig(6, 99), 0xFFFF);
    EXPECT_EQ(other.GetConfig(7, 0), 700);
    EXPECT_EQ(other.GetConfig(8, 99), 899);
    EXPECT_FALSE(other.SaveConfigBlocks(two, -1, 2));
    EXPECT_FALSE(other.SaveConfigBlocks(two, 0, 0));
}
