/*
 * Tests ReadWorkbookStream, which takes the workbook stream out of a compound file. Container
 * wraps a stream with the project's own writer for the round trip and for the damage test, while a
 * stored sample covers the mini stream. Damage is tried both as fixed cases and as random byte
 * changes.
 */
#include "Biff8Workbook.h"
#include "CompoundFile.h"
#include "CompoundReader.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace trelis::xls {
namespace {

std::vector<std::uint8_t> Container(const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint8_t> file;
    std::string error;
    EXPECT_TRUE(WriteCompoundFile(
        stream,
        [&](const std::uint8_t* p, std::size_t n) {
            file.insert(file.end(), p, p + n);
            return true;
        },
        error));
    return file;
}

TEST(CompoundReaderTest, GetsTheStreamBackFromOurContainer)
{
    Biff8Workbook book;
    book.AddSheet(u"S");
    // The cells alone take over 500 sectors, more than the 128 entries of one FAT sector, so the
    // chain crosses several.
    for (int i = 0; i < 20000; ++i)
        book.AddRow({u"row " + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(i % 40, u'x')});
    const auto stream = book.BuildStream(kMiniStreamCutoff);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(ReadWorkbookStream(Container(stream), back));
    EXPECT_TRUE(back == stream);
}

TEST(CompoundReaderTest, ReadsAStreamFromTheMiniStream)
{
    // LibreOffice keeps this small workbook's stream in 64-byte mini sectors.
    std::vector<std::uint8_t> file, stream;
    ASSERT_TRUE(ReadWholeFile(test::TestScript("data/small.xls"), file));
    ASSERT_TRUE(ReadWorkbookStream(file, stream));
    // A size below the cut-off confirms that the sample really exercises the mini stream path.
    EXPECT_LT(stream.size(), kMiniStreamCutoff);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(stream[0], 0x09); // BOF
    EXPECT_EQ(stream[1], 0x08);
}

TEST(CompoundReaderTest, DamagedContainersAreRefusedSafely)
{
    Biff8Workbook book;
    book.AddSheet(u"S");
    book.AddRow({u"x"});
    // Padding up to the cut-off keeps this tiny workbook in ordinary sectors.
    const auto good = Container(book.BuildStream(kMiniStreamCutoff));
    std::vector<std::uint8_t> stream;
    EXPECT_FALSE(ReadWorkbookStream({}, stream));
    // Leaves the header and only 88 bytes of the first sector.
    EXPECT_FALSE(ReadWorkbookStream(std::vector<std::uint8_t>(good.begin(), good.begin() + 600), stream));
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        auto bad = good;
        for (int k = 0; k < 4; ++k)
            bad[rng() % 512] = static_cast<std::uint8_t>(rng()); // the header
        for (int k = 0; k < 4; ++k)
            bad[bad.size() - 1 - rng() % 1024] = static_cast<std::uint8_t>(rng()); // directory, FAT
        // The result is ignored because a changed byte may be one that does not matter, so success
        // and refusal are both acceptable.
        ReadWorkbookStream(bad, stream);                                           // must not crash or loop
    }
}

} // namespace
} // namespace trelis::xls
