/*
 * Checks ReadBiff8 against streams built in memory by Biff8Workbook, so no workbook on disk is
 * needed. Sample supplies one good stream; Find locates a record in it, and the tests then change
 * single bytes, cut the stream short or splice in extra records. The expected result code, error
 * text or cell texts show how the reader took each change. Byte positions rely on each record
 * being a two-byte type, a two-byte length and then the data, all low byte first.
 */
#include "Biff8Reader.h"
#include "Biff8Workbook.h"

#include <gtest/gtest.h>

namespace trelis::xls {
namespace {

// Texts in first-use order are a, b, 1, x\ny and c, which makes five shared strings. Tests below
// depend on that count, on the seven-letter first name and on rows 0 and 1 being the only ones
// used.
std::vector<std::uint8_t> Sample()
{
    Biff8Workbook book;
    book.AddSheet(u"FUNCODE");
    book.AddRow({u"a", u"b"});
    book.AddRow({u"1", u"", u"x\ny"});
    book.AddSheet(u"\u72B6\u6001");
    book.AddRow({u"c"});
    return book.BuildStream(0);
}

// Position of the first record of the given type.
std::size_t Find(const std::vector<std::uint8_t>& s, std::uint16_t type)
{
    for (std::size_t pos = 0; pos + 4 <= s.size();) {
        const std::uint16_t t = s[pos] | (s[pos + 1] << 8), len = s[pos + 2] | (s[pos + 3] << 8);
        if (t == type)
            return pos;
        // Stepping over whole records keeps data bytes that happen to look like a type from
        // matching.
        pos += 4 + len;
    }
    return std::string::npos;
}

TEST(Biff8ReaderTest, ReadsSheetsAndCells)
{
    std::vector<ParsedSheet> sheets;
    std::string error;
    ASSERT_EQ(ReadBiff8(Sample(), sheets, error), Biff8Result::Ok) << error;
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, "FUNCODE");
    EXPECT_EQ(sheets[1].name, "状态");
    // Five texts were added to this sheet, but the empty one yields no cell, so the fourth cell
    // sits at column 2.
    ASSERT_EQ(sheets[0].cells.size(), 4u);
    EXPECT_EQ(sheets[0].cells[3].row, 1u);
    EXPECT_EQ(sheets[0].cells[3].column, 2u);
    EXPECT_EQ(sheets[0].cells[3].text, "x\ny");
}

TEST(Biff8ReaderTest, DamageIsNamed)
{
    const auto good = Sample();
    std::vector<ParsedSheet> sheets;
    std::string error;

    auto badIndex = good;
    const std::size_t cell = Find(badIndex, kRecLabelSst);
    ASSERT_NE(cell, std::string::npos);
    // Skips the 4-byte header, then row, column and format at two bytes each, to reach the low
    // byte of the index.
    badIndex[cell + 4 + 6] = 0x77; // shared-text index 0x77: there are only five texts
    EXPECT_EQ(ReadBiff8(badIndex, sheets, error), Biff8Result::Damaged);
    EXPECT_NE(error.find("names no shared text"), std::string::npos) << error;
    EXPECT_NE(error.find("FUNCODE"), std::string::npos) << error;

    // Keeps the record's header and two data bytes, so its declared length runs past the end.
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + Find(good, kRecLabelSst) + 6);
    EXPECT_EQ(ReadBiff8(cut, sheets, error), Biff8Result::Damaged);
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;

    auto sheetGone = good;
    const std::size_t bound = Find(sheetGone, kRecBoundSheet);
    sheetGone[bound + 4] ^= 0x40; // the sheet's offset points elsewhere
    EXPECT_EQ(ReadBiff8(sheetGone, sheets, error), Biff8Result::Damaged);

    // A table that counts more strings than it holds is read as far as it goes.
    auto overcounted = good;
    const std::size_t sst = Find(overcounted, kRecSst);
    overcounted[sst + 4 + 4] += 3; // unique strings: 8 instead of 5
    EXPECT_EQ(ReadBiff8(overcounted, sheets, error), Biff8Result::Ok) << error;

    auto encrypted = good;
    const std::size_t codepage = Find(encrypted, 0x0042);
    // Only the type's low byte changes, 0x0042 to 0x002F; the length stays valid and later records
    // keep their places.
    encrypted[codepage] = 0x2F; // now a FILEPASS record
    EXPECT_EQ(ReadBiff8(encrypted, sheets, error), Biff8Result::Encrypted);

    EXPECT_EQ(ReadBiff8({}, sheets, error), Biff8Result::Damaged);
    auto biff5 = good;
    biff5[5] = 0x05; // BOF version 0x0500
    EXPECT_EQ(ReadBiff8(biff5, sheets, error), Biff8Result::NotBiff8);
}

TEST(Biff8ReaderTest, NumberCellsInEveryEncoding)
{
    // NUMBER, RK (integer, integer/100, float bits) and MULRK records, as Excel writes numbers.
    std::vector<std::uint8_t> s = Sample();
    // Being behind the first sheet's BOF, the insertion leaves that sheet's own offset valid.
    const std::size_t at = Find(s, kRecWindow2); // insert the cells before the first sheet's WINDOW2
    std::vector<std::uint8_t> cells;
    auto rec = [&](std::uint16_t type, std::vector<std::uint8_t> data) {
        cells.push_back(static_cast<std::uint8_t>(type));
        cells.push_back(static_cast<std::uint8_t>(type >> 8));
        cells.push_back(static_cast<std::uint8_t>(data.size()));
        cells.push_back(static_cast<std::uint8_t>(data.size() >> 8));
        cells.insert(cells.end(), data.begin(), data.end());
    };
    auto rk = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    auto cat = [](std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // 0.1 as a double: 0x3FB999999999999A
    rec(0x0203, {5, 0, 0, 0, 15, 0, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F});
    // The low two bits of an RK value are flags: 2 marks an integer, 1 a division by 100. Here
    // 0xFFFFFFD2 shifted right by two with its sign gives -12.
    rec(0x027E, cat({5, 0, 1, 0, 15, 0}, rk((std::uint32_t(-12) << 2) | 2))); // -12
    rec(0x027E, cat({5, 0, 2, 0, 15, 0}, rk((123u << 2) | 3)));               // 1.23
    // With both flags clear, the value is the upper half of a double: 0x3FF8000000000000 is 1.5.
    rec(0x027E, cat({5, 0, 3, 0, 15, 0}, rk(0x3FF80000u)));                   // 1.5 (float bits)
    // One record covers row 6 from column 0: a format and an RK value per cell, then the last
    // column, 1.
    rec(0x00BD, cat(cat(cat({6, 0, 0, 0}, cat({15, 0}, rk((7u << 2) | 2))), cat({15, 0}, rk((250u << 2) | 3))),
                    {1, 0}));               // 7, 2.5
    rec(0x0205, {6, 0, 2, 0, 15, 0, 1, 0}); // TRUE
    rec(0x0205, {6, 0, 3, 0, 15, 0, 7, 1}); // #DIV/0!
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), cells.begin(), cells.end());
    // The second sheet moved by the inserted bytes.
    const std::size_t bound2 = Find(s, kRecBoundSheet) + 4 + 4 + 4 + 7 + 4; // the second BOUNDSHEET's data
    std::uint32_t off = s[bound2] | (s[bound2 + 1] << 8) | (s[bound2 + 2] << 16) | (std::uint32_t(s[bound2 + 3]) << 24);
    off += static_cast<std::uint32_t>(cells.size());
    for (int i = 0; i < 4; ++i)
        s[bound2 + i] = static_cast<std::uint8_t>(off >> (8 * i));

    std::vector<ParsedSheet> sheets;
    std::string error;
    ASSERT_EQ(ReadBiff8(s, sheets, error), Biff8Result::Ok) << error;
    std::vector<std::string> texts;
    for (const auto& c : sheets[0].cells)
        if (c.row >= 5)
            texts.push_back(c.text);
    // The error cell is still reported, with empty text, while TRUE reads as 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"0.1", "-12", "1.23", "1.5", "7", "2.5", "1", ""}));
    EXPECT_EQ(sheets[1].name, "状态");
}

} // namespace
} // namespace trelis::xls
