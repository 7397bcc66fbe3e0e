/*
 * Tests the compound file container that wraps a workbook stream, from the writing side. Write
 * collects the output of WriteCompoundFile in memory, and ReadBack follows the sector tables
 * itself, without the project's reader, so an error shared by writer and reader cannot hide. One
 * test compares exact bytes of a small file, another checks the sector arithmetic of
 * ComputeLayout, and the rest cover round trips and a sink that refuses data.
 */
#include "CompoundFile.h"

#include "LittleEndianBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace trelis::xls {
namespace {

using le::U16;
using le::U32;

// The sink may be called many times, so each piece is appended in order. A failed write is
// reported without ending the test, because a function that returns a value cannot use the ASSERT
// macros.
std::vector<std::uint8_t> Write(const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteCompoundFile(
        stream,
        [&](const std::uint8_t* p, std::size_t n) {
            file.insert(file.end(), p, p + n);
            return true;
        },
        error))
        << error;
    return file;
}

// An independent walk through the container: header, DIFAT chain, FAT, directory, stream chain.
::testing::AssertionResult ReadBack(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& stream)
{
    if (file.size() % kSectorSize != 0)
        return ::testing::AssertionFailure() << "size not whole sectors";
    // The header takes the first 512 bytes and has no sector number, so it is not counted. Sector
    // 0 therefore starts at byte 512 and sector 9 at byte 5120.
    const std::size_t sectors = file.size() / kSectorSize - 1;
    auto at = [&](std::uint32_t s) { return (std::size_t(s) + 1) * kSectorSize; };
    std::vector<std::uint32_t> fatSectors;
    const std::uint32_t numFat = U32(file, 0x2C);
    // The header lists the first FAT sectors itself; any beyond those come from the DIFAT chain.
    for (std::uint32_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < numFat; ++i)
        fatSectors.push_back(U32(file, 0x4C + 4 * i));
    std::uint32_t difat = U32(file, 0x44);
    for (std::uint32_t n = 0; n < U32(file, 0x48); ++n) {
        if (difat >= sectors)
            return ::testing::AssertionFailure() << "bad DIFAT link";
        // A DIFAT sector holds 127 FAT sector numbers; its last four bytes, at 508, link to the
        // next one.
        for (std::uint32_t i = 0; i < 127 && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(U32(file, at(difat) + 4 * i));
        difat = U32(file, at(difat) + 508);
    }
    if (difat != kEndOfChain)
        return ::testing::AssertionFailure() << "DIFAT chain not ended";
    if (fatSectors.size() != numFat)
        return ::testing::AssertionFailure() << "FAT sectors missing";
    std::vector<std::uint32_t> fat;
    for (std::uint32_t s : fatSectors) {
        if (s >= sectors)
            return ::testing::AssertionFailure() << "FAT sector out of file";
        for (std::uint32_t i = 0; i < 128; ++i)
            fat.push_back(U32(file, at(s) + 4 * i));
    }
    // FAT sectors occupy entries in the table they form, and these must carry the special mark
    // instead of a chain link.
    for (std::uint32_t s : fatSectors)
        if (fat[s] != kFatSect)
            return ::testing::AssertionFailure() << "FAT sector not marked";
    // Past this check, a sector number below the sector count is also a valid index into the
    // table, which the stream walk relies on.
    if (fat.size() < sectors)
        return ::testing::AssertionFailure() << "FAT shorter than file";
    // Directory entries are 128 bytes long. Entry 0 is the root, so the stream's entry starts at
    // 128, with its first sector at 116 and its size at 120 within it.
    const std::size_t dir = at(U32(file, 0x30));
    const char16_t expected[] = u"Workbook";
    for (int i = 0; i < 8; ++i)
        if (U16(file, dir + 128 + 2 * i) != expected[i])
            return ::testing::AssertionFailure() << "no Workbook entry";
    const std::uint32_t size = U32(file, dir + 128 + 120);
    stream.clear();
    std::uint32_t s = U32(file, dir + 128 + 116);
    while (s != kEndOfChain) {
        // Every step adds 512 bytes, so the size limit also ends a chain that loops back on
        // itself.
        if (s >= sectors || stream.size() >= size)
            return ::testing::AssertionFailure() << "bad stream chain";
        stream.insert(stream.end(), file.begin() + at(s), file.begin() + at(s) + kSectorSize);
        s = fat[s];
    }
    if (stream.size() < size)
        return ::testing::AssertionFailure() << "stream chain too short";
    // Drops the filling of the last sector: 4097 bytes occupy nine sectors, or 4608 bytes, and are
    // cut back to 4097.
    stream.resize(size);
    return ::testing::AssertionSuccess();
}

TEST(CompoundFileTest, HeaderOfASmallWorkbook)
{
    const std::vector<std::uint8_t> file = Write(std::vector<std::uint8_t>(kMiniStreamCutoff, 0xAB));
    // 4096 bytes fill sectors 0 to 7, the directory is sector 8 and the FAT sector 9; the header
    // makes eleven blocks.
    ASSERT_EQ(file.size(), 11u * kSectorSize); // header, 8 stream sectors, directory, FAT
    const std::uint8_t golden[] = {
        0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1,                               // signature
        0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, // class id
        0x3E, 0x00, 0x03, 0x00, 0xFE, 0xFF, 0x09, 0x00, 0x06, 0x00, // versions, byte order, sector sizes
        0,    0,    0,    0,    0,    0,                            // reserved
        0,    0,    0,    0,                                        // directory sectors (always 0 in version 3)
        1,    0,    0,    0,                                        // FAT sectors
        8,    0,    0,    0,                                        // first directory sector
        0,    0,    0,    0,                                        // transaction signature
        0x00, 0x10, 0x00, 0x00,                                     // mini stream cut-off 4096
        0xFE, 0xFF, 0xFF, 0xFF,                                     // no mini FAT
        0,    0,    0,    0,    0xFE, 0xFF, 0xFF, 0xFF,             // no DIFAT sector
        0,    0,    0,    0,    9,    0,    0,    0,                // the FAT sector
        0xFF, 0xFF, 0xFF, 0xFF,
    };
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + sizeof golden),
              std::vector<std::uint8_t>(std::begin(golden), std::end(golden)));
    // The header's remaining FAT slots are unused and must read as free, since only the slot at
    // 0x4C is taken.
    for (std::size_t i = 0x50; i < kSectorSize; ++i)
        ASSERT_EQ(file[i], 0xFF) << i;
    // FAT: stream chain 0..7, directory end of chain, FAT sector marked, the rest free.
    const std::size_t fat = 10 * kSectorSize;
    for (std::uint32_t s = 0; s < 7; ++s)
        EXPECT_EQ(U32(file, fat + 4 * s), s + 1);
    EXPECT_EQ(U32(file, fat + 28), kEndOfChain);
    EXPECT_EQ(U32(file, fat + 32), kEndOfChain);
    EXPECT_EQ(U32(file, fat + 36), kFatSect);
    EXPECT_EQ(U32(file, fat + 40), kFreeSect);
    // Directory: "Root Entry" (storage 5) with child 1, "Workbook" (stream 2) of 4096 bytes at sector 0.
    const std::size_t dir = 9 * kSectorSize;
    // Name lengths count bytes including the terminator: ten characters plus one, at two bytes
    // each, give 22. Workbook gives 18 in the same way.
    EXPECT_EQ(U16(file, dir + 64), 22);
    EXPECT_EQ(file[dir + 66], 5);
    EXPECT_EQ(U32(file, dir + 76), 1u);
    // The root entry would point at the mini stream; an end-of-chain mark says there is none.
    EXPECT_EQ(U32(file, dir + 116), kEndOfChain);
    EXPECT_EQ(U16(file, dir + 128 + 64), 18);
    EXPECT_EQ(file[dir + 128 + 66], 2);
    EXPECT_EQ(U32(file, dir + 128 + 116), 0u);
    EXPECT_EQ(U32(file, dir + 128 + 120), kMiniStreamCutoff);
}

TEST(CompoundFileTest, LayoutGrowsFatAndDifatAtTheirBoundaries)
{
    // FAT and DIFAT sectors need FAT entries too, so the tables add to their own size. In the
    // fourth case 13843 stream sectors, the directory, 110 FAT sectors and one DIFAT sector make
    // 13955, just over the 13952 entries that 109 FAT sectors hold.
    const struct {
        std::uint64_t streamBytes;
        std::uint32_t fat, difat;
    } cases[] = {
        {126 * 512, 1, 0},                 // 126 + directory + FAT = 128 entries: one FAT sector
        {127 * 512, 2, 0},                 // one more sector needs a second FAT sector
        {(109 * 128 - 110) * 512, 109, 0}, // the header's 109 FAT entries exactly filled
        {(109 * 128 - 109) * 512, 110, 1}, // the 110th FAT sector needs a DIFAT sector
        {(236 * 128 - 238) * 512, 236, 1}, // 109 + 127 FAT sectors: one DIFAT sector still
        {(236 * 128 - 237) * 512, 237, 2},
    };
    for (const auto& c : cases) {
        CompoundLayout lay;
        ASSERT_TRUE(ComputeLayout(c.streamBytes, lay));
        EXPECT_EQ(lay.fatSectors, c.fat) << c.streamBytes;
        EXPECT_EQ(lay.difatSectors, c.difat) << c.streamBytes;
        EXPECT_GE(std::uint64_t(lay.fatSectors) * 128, lay.totalSectors);
    }
    CompoundLayout lay;
    // A stream of 2 GiB must be refused rather than laid out.
    EXPECT_FALSE(ComputeLayout(0x80000000ull, lay));
}

TEST(CompoundFileTest, StreamsReadBackThroughFatAndDifat)
{
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Sizes around sector boundaries, and one large enough for two DIFAT sectors.
    for (std::size_t size : {std::size_t(4096), std::size_t(4097), std::size_t(127 * 512), std::size_t(16 << 20)}) {
        std::vector<std::uint8_t> stream(size);
        for (auto& b : stream)
            b = static_cast<std::uint8_t>(rng());
        const auto file = Write(stream);
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(ReadBack(file, back)) << size;
        EXPECT_TRUE(back == stream) << size;
    }
}

TEST(CompoundFileTest, SinkFailureStopsTheWrite)
{
    int calls = 0;
    std::string error;
    // The sink accepts the first piece and refuses the second. A count of exactly two shows that
    // the writer did not call it again after the refusal.
    EXPECT_FALSE(WriteCompoundFile(
        std::vector<std::uint8_t>(8192), [&](const std::uint8_t*, std::size_t) { return ++calls < 2; }, error));
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace trelis::xls
