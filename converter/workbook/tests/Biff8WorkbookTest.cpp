#include "Biff8Workbook.h"

#include "LittleEndianBytes.h"

#include <gtest/gtest.h>

#include <array>

namespace trelis::xls {
namespace {

struct Record {
    std::size_t pos;
    std::uint16_t type;
    std::vector<std::uint8_t> data;
};

using le::U16;
using le::U32;

// Splits the stream into records up to the last EOF; the padding after it is all zeros.
std::vector<Record> Records(const std::vector<std::uint8_t>& s, std::size_t& end)
{
    std::vector<Record> out;
    std::size_t pos = 0;
    end = 0;
    while (pos + 4 <= s.size()) {
        const std::uint16_t type = U16(s, pos), len = U16(s, pos + 2);
        if (type == 0 && len == 0)
            break;
        EXPECT_LE(pos + 4 + len, s.size());
        out.push_back({pos, type, std::vector<std::uint8_t>(s.begin() + pos + 4, s.begin() + pos + 4 + len)});
        pos += 4 + len;
        if (type == kRecEof)
            end = pos;
    }
    return out;
}

std::vector<std::u16string> Strings(std::initializer_list<const char16_t*> list)
{
    std::vector<std::u16string> v;
    for (auto* s : list)
        v.emplace_back(s);
    return v;
}

TEST(Biff8WorkbookTest, StreamBeginsWithGlobalsBofAndIsPadded)
{
    Biff8Workbook book;
    book.AddSheet(u"A");
    book.AddRow(Strings({u"x"}));
    const auto s = book.BuildStream(4096);
    ASSERT_EQ(s.size(), 4096u);
    const std::vector<std::uint8_t> bof = {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x05, 0x00, 0xBB, 0x0D,
                                           0xCC, 0x07, 0,    0,    0,    0,    0x06, 0,    0,    0};
    EXPECT_EQ(std::vector<std::uint8_t>(s.begin(), s.begin() + 20), bof);
    std::size_t end = 0;
    Records(s, end);
    for (std::size_t i = end; i < s.size(); ++i)
        ASSERT_EQ(s[i], 0) << i;
}

TEST(Biff8WorkbookTest, SheetsPointAtTheirOwnBofAndCellsAtSharedStrings)
{
    Biff8Workbook book;
    book.AddSheet(u"FUNCODE");
    book.AddRow(Strings({u"a", u"b"}));
    book.AddRow(Strings({u"same", u"", u"line\nbreak"}));
    book.AddSheet(u"\u62A5\u8B66"); // a name that needs two-byte characters
    book.AddRow(Strings({u"same"}));
    const auto s = book.BuildStream(0);
    std::size_t end = 0;
    const auto recs = Records(s, end);

    std::vector<std::uint32_t> offsets;
    std::vector<std::u16string> names;
    const Record* sst = nullptr;
    for (const auto& r : recs) {
        ASSERT_LE(r.data.size(), kMaxRecordData);
        if (r.type == kRecBoundSheet) {
            offsets.push_back(U32(r.data, 0));
            const std::size_t n = r.data[6];
            std::u16string name;
            for (std::size_t i = 0; i < n; ++i)
                name += r.data[7] ? char16_t(U16(r.data, 8 + 2 * i)) : char16_t(r.data[8 + i]);
            names.push_back(name);
        }
        if (r.type == kRecSst)
            sst = &r;
    }
    EXPECT_EQ(names, Strings({u"FUNCODE", u"\u62A5\u8B66"}));
    ASSERT_NE(sst, nullptr);
    EXPECT_EQ(U32(sst->data, 0), 5u); // cells referring to strings
    EXPECT_EQ(U32(sst->data, 4), 4u); // distinct strings: a, b, same, line\nbreak
    ASSERT_EQ(offsets.size(), 2u);
    for (std::uint32_t off : offsets) {
        EXPECT_EQ(U16(s, off), kRecBof);
        EXPECT_EQ(U16(s, off + 6), 0x0010); // worksheet
    }
    // The second row of the first sheet: "same" at column 0, no cell at column 1, the multi-line
    // text with the wrapping format at column 2.
    std::vector<std::array<std::uint32_t, 4>> cells; // row, column, format, string
    for (const auto& r : recs)
        if (r.type == kRecLabelSst)
            cells.push_back({U16(r.data, 0), U16(r.data, 2), U16(r.data, 4), U32(r.data, 6)});
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[2], (std::array<std::uint32_t, 4>{1, 0, kXfCell, 2}));
    EXPECT_EQ(cells[3], (std::array<std::uint32_t, 4>{1, 2, kXfCellWrap, 3}));
    EXPECT_EQ(cells[4], (std::array<std::uint32_t, 4>{0, 0, kXfCell, 2}));
}

// Reassembles the shared strings from SST and its CONTINUE records the way a reader must.
std::vector<std::u16string> ReadSst(const std::vector<Record>& recs, std::size_t& continues)
{
    std::vector<const Record*> parts;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (recs[i].type != kRecSst)
            continue;
        parts.push_back(&recs[i]);
        for (std::size_t j = i + 1; j < recs.size() && recs[j].type == kRecContinue; ++j)
            parts.push_back(&recs[j]);
        break;
    }
    continues = parts.empty() ? 0 : parts.size() - 1;
    std::vector<std::u16string> out;
    if (parts.empty())
        return out;
    std::size_t part = 0, pos = 8;
    const std::uint32_t count = U32(parts[0]->data, 4);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (pos == parts[part]->data.size()) {
            ++part;
            pos = 0;
        }
        const auto& d = parts[part]->data;
        EXPECT_LE(pos + 3, d.size()) << "string header split";
        const std::size_t n = U16(d, pos);
        bool wide = d[pos + 2] & 1;
        pos += 3;
        std::u16string text;
        int spans = 1;
        while (text.size() < n) {
            if (pos == parts[part]->data.size()) {
                ++part;
                EXPECT_LE(++spans, 2) << "string " << k << " spans more than two records";
                wide = parts[part]->data[0] & 1;
                pos = 1;
            }
            const auto& dd = parts[part]->data;
            if (wide) {
                text += char16_t(U16(dd, pos));
                pos += 2;
            } else {
                text += char16_t(dd[pos]);
                pos += 1;
            }
        }
        out.push_back(text);
    }
    return out;
}

TEST(Biff8WorkbookTest, LongSharedStringTableGoesOnInContinueRecords)
{
    Biff8Workbook book;
    book.AddSheet(u"S");
    std::vector<std::u16string> expected;
    // Many short strings, then one long narrow and one long wide string that each span records,
    // and surrogate pairs that must not be cut between records.
    for (int i = 0; i < 3000; ++i)
        expected.push_back(u"text " + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(i % 7, u'x') + u"#" +
                           char16_t(u'0' + i % 10) + char16_t(u'a' + i / 260) + char16_t(u'a' + (i / 10) % 26));
    // The longest texts that still fit into two records, started at every kind of offset.
    for (int k = 0; k < 3; ++k) {
        expected.push_back(std::u16string(16444, char16_t(u'n' + k)));
        expected.push_back(std::u16string(8221, char16_t(u'\u9891' + k)));
        std::u16string pairs;
        while (pairs.size() + 2 <= 8218)
            pairs += u"\U0001F600";
        expected.push_back(std::u16string(1, char16_t(u'x' + k)) + pairs);
        expected.push_back(u"short " + std::u16string(1, char16_t(u'a' + k)));
    }
    for (const auto& e : expected)
        book.AddRow({e});
    std::size_t end = 0;
    const auto recs = Records(book.BuildStream(0), end);
    std::size_t continues = 0;
    const auto strings = ReadSst(recs, continues);
    EXPECT_GT(continues, 20u);
    ASSERT_EQ(strings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(strings[i], expected[i]) << i;
    for (const auto& r : recs) {
        ASSERT_LE(r.data.size(), kMaxRecordData);
        if (r.type != kRecContinue)
            continue;
        // A record never ends between the two halves of a surrogate pair.
        const std::size_t n = r.data.size();
        if (n >= 2 && (r.data[0] & 1)) {
            EXPECT_FALSE(U16(r.data, n - 2) >= 0xD800 && U16(r.data, n - 2) <= 0xDBFF);
        }
    }
}

TEST(Biff8WorkbookTest, TextsThatFitIntoTwoRecords)
{
    std::u16string pairs;
    while (pairs.size() < 8222)
        pairs += u"\U0001F600";
    const struct {
        std::u16string text;
        bool fits;
    } cases[] = {
        {std::u16string(16444, u'n'), true},
        {std::u16string(16445, u'n'), false},
        {std::u16string(16444, u'\u00E9'), true},
        {std::u16string(8221, u'\u9891'), true},
        {std::u16string(8222, u'\u9891'), false},
        {pairs.substr(0, 8220), true},
        // Behind one narrow character a pair would straddle the records' border, so the first
        // record takes one unit less.
        {u"x" + pairs.substr(0, 8218), true},
        {u"x" + pairs.substr(0, 8220), false},
        {pairs.substr(0, 8222), false},
        {u"", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitsSharedStringTable(c.text), c.fits) << c.text.size();
}

TEST(Biff8WorkbookTest, ExtSstPointsAtTheBucketStrings)
{
    Biff8Workbook book;
    book.AddSheet(u"S");
    for (int i = 0; i < 5000; ++i)
        book.AddRow({u"string number " + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'A' + (i / 26) % 26) +
                     char16_t(u'A' + i / 676)});
    const auto s = book.BuildStream(0);
    std::size_t end = 0;
    const auto recs = Records(s, end);
    const Record* ext = nullptr;
    for (const auto& r : recs)
        if (r.type == kRecExtSst)
            ext = &r;
    ASSERT_NE(ext, nullptr);
    const std::uint16_t bucket = U16(ext->data, 0);
    EXPECT_EQ(bucket, 40); // 5000 strings in at most 128 buckets
    const std::size_t buckets = (ext->data.size() - 2) / 8;
    EXPECT_EQ(buckets, 125u);
    for (std::size_t b = 0; b < buckets; ++b) {
        const std::uint32_t ib = U32(ext->data, 2 + 8 * b);
        const std::uint16_t cb = U16(ext->data, 6 + 8 * b);
        // The record that holds the string starts cb bytes before it, and the string's length
        // field gives "string number ..." (17 characters).
        const std::size_t recordStart = ib - cb;
        EXPECT_TRUE(U16(s, recordStart) == kRecSst || U16(s, recordStart) == kRecContinue) << b;
        EXPECT_EQ(U16(s, ib), 17) << b;
    }
}

} // namespace
} // namespace trelis::xls
