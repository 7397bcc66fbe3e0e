// Workbooks written by our writer, read back by our reader and by an independent one (xlrd).
#include "TestSupport.h"
#include "Workbook.h"

#include <gtest/gtest.h>

namespace trelis {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// One sheet as given to the writer. Rows may be shorter or wider than columns; the expectations
// even them out.
struct SheetData {
    std::string name;
    std::vector<std::string> columns;
    Rows rows;
};

class XlsRoundTripTest : public ::testing::Test {
protected:
    void Write(const std::string& path, const std::vector<SheetData>& sheets)
    {
        auto writer = CreateXlsWriter();
        std::string error;
        ASSERT_TRUE(writer->Create(path, error)) << error;
        for (const auto& s : sheets) {
            ASSERT_TRUE(writer->AddSheet(s.name, s.columns, error)) << error;
            for (const auto& r : s.rows)
                ASSERT_TRUE(writer->AddRow(r, error)) << error;
        }
        ASSERT_TRUE(writer->Close(error)) << error;
    }

    // What our reader gives: rows as wide as the used range, empty texts for missing cells.
    static Rows Expected(const SheetData& s)
    {
        // The widest of header and rows counts. In the STATUS sample the header has one cell and
        // the first row two, so the width is 2 and the row {"2"} becomes {"2", ""}.
        std::size_t width = s.columns.size();
        for (const auto& r : s.rows)
            width = std::max(width, r.size());
        Rows out;
        // Copies each row, so padding leaves the sheet data as it was written.
        for (auto r : s.rows) {
            r.resize(width);
            out.push_back(r);
        }
        return out;
    }

    void ExpectOurReaderGives(const std::string& path, const std::vector<SheetData>& sheets)
    {
        auto reader = CreateXlsReader();
        std::string error;
        ASSERT_TRUE(reader->Open(path, error)) << error;
        ASSERT_EQ(reader->GetSheetCount(), static_cast<int>(sheets.size()));
        for (int i = 0; i < reader->GetSheetCount(); ++i) {
            const SheetData& s = sheets[i];
            EXPECT_EQ(reader->GetSheetName(i), s.name);
            const Rows expected = Expected(s);
            // One is added for the header row. This holds only while the header and the last row
            // each have a value, since the used range runs from the first value to the last.
            EXPECT_EQ(reader->GetUsedRowCount(i), static_cast<int>(s.rows.size() + 1));
            // Without data rows the width can come only from the header.
            EXPECT_EQ(reader->GetUsedColumnCount(i),
                      static_cast<int>(expected.empty() ? s.columns.size() : expected[0].size()));
            Rows rows;
            ASSERT_TRUE(reader->ReadDataRows(i, rows, error)) << error;
            ASSERT_EQ(rows.size(), expected.size()) << s.name;
            for (std::size_t r = 0; r < rows.size(); ++r)
                ASSERT_EQ(rows[r], expected[r]) << s.name << " row " << r;
        }
    }

    // Builds the text the dump script should write: a line "S" with the sheet name, then a line
    // "R" per row, header included, with a tab before each cell. A skip in here marks the whole
    // test as skipped, so callers run this check last.
    void ExpectXlrdGives(const std::string& path, const std::vector<SheetData>& sheets)
    {
        if (!test::HavePythonPeers())
            GTEST_SKIP() << "python3-xlrd not installed";
        const std::string dump = dir_.File("dump.txt");
        ASSERT_TRUE(test::RunScript("dump_workbook.py", {path, dump}));
        std::string expected;
        for (const auto& s : sheets) {
            expected += "S\t" + test::DumpEscape(s.name) + "\n";
            Rows all = {s.columns};
            for (const auto& r : Expected(s))
                all.push_back(r);
            const std::size_t width = Expected(s).empty() ? s.columns.size() : Expected(s)[0].size();
            for (auto r : all) {
                // The header is padded too: the one-cell STATUS header gives "R", a tab, "staNum"
                // and another tab for the empty second cell.
                r.resize(width);
                expected += "R";
                for (const auto& c : r)
                    expected += "\t" + test::DumpEscape(c);
                expected += "\n";
            }
        }
        EXPECT_EQ(test::ReadText(dump), expected);
    }

    test::TempDir dir_;
};

// Small sheets that cover line breaks, tabs, outer blanks, empty cells, a sheet name outside
// ASCII, a sheet without data rows, and rows both wider and shorter than the widest.
std::vector<SheetData> Sample()
{
    return {
        {"FUNCODE_1",
         {"ethAddr", "comAddr", "name", "details"},
         {{"1", "4096", "O'Brien", "first line\nsecond line"},
          {"2", "", "频率设定", ""},
          {"", "", "", "only the last"},
          {"3", "0.1", "  blanks kept  ", "tab\there"}}},
        {"报警记录", {"faultNum", "faultCode"}, {{"E001", "过流"}}},
        {"Sheet2", {"a", "b", "c"}, {}},
        {"STATUS", {"staNum"}, {{"1", "wider than header"}, {"2"}}},
    };
}

TEST_F(XlsRoundTripTest, OurReaderGetsNamesCellsAndEmptyCellsBack)
{
    const auto sheets = Sample();
    const std::string path = dir_.File("sample.xls");
    Write(path, sheets);
    ExpectOurReaderGives(path, sheets);
}

TEST_F(XlsRoundTripTest, IndependentReaderGetsTheSameWorkbook)
{
    const auto sheets = Sample();
    const std::string path = dir_.File("sample.xls");
    Write(path, sheets);
    ExpectXlrdGives(path, sheets);
}

// Long texts and many distinct ones spill the shared-string table over many CONTINUE records.
std::vector<SheetData> LongTexts()
{
    SheetData s{"ALARM", {"faultNum", "solution"}, {}};
    // The longest texts a cell holds.
    std::string longNarrow(32767, 'x');
    std::string longWide;
    for (int i = 0; i < 32767; ++i)
        longWide += "频";
    // Each emoji takes two UTF-16 units, so 16383 of them make 32766, and the "y" put in front
    // brings the text to 32767. It also moves the surrogate pairs to odd positions.
    std::string emoji;
    for (int i = 0; i < 16383; ++i)
        emoji += "\xF0\x9F\x98\x80";
    s.rows.push_back({"1", longNarrow});
    s.rows.push_back({"2", longWide});
    s.rows.push_back({"3", "y" + emoji});
    for (int i = 0; i < 4000; ++i) {
        // Adds eight more long texts, of 4000 to 32000 characters in steps of 4000. The factor 3
        // is the UTF-8 size of the character, so no cut splits one.
        if (i % 500 == 0)
            s.rows.push_back({"long " + std::to_string(i), longWide.substr(0, 3 * (i / 500 + 1) * 4000)});
        // The number makes each text different, so the shared table cannot merge them.
        s.rows.push_back({std::to_string(i), "解决方法 " + std::to_string(i * 7919) + "\nline two"});
    }
    return {s};
}

TEST_F(XlsRoundTripTest, LongAndManyTextsSurviveContinueRecords)
{
    const auto sheets = LongTexts();
    const std::string path = dir_.File("long.xls");
    Write(path, sheets);
    ExpectOurReaderGives(path, sheets);
    ExpectXlrdGives(path, sheets);
}

// The most rows a sheet holds, with distinct texts: a file of several megabytes whose container
// needs more FAT sectors than its header can list, so DIFAT sectors too.
TEST_F(XlsRoundTripTest, FullSheetNeedsDifatSectorsAndReadsBack)
{
    SheetData s{"FUNCODE_MAX", {"ethAddr", "name", "details"}, {}};
    // With the header this fills all 65536 rows of a BIFF8 sheet.
    for (int i = 0; i < 65535; ++i)
        s.rows.push_back({std::to_string(i), "parameter name number " + std::to_string(i),
                          "详细说明 " + std::to_string(i * 31) + " 参数的详细说明文字"});
    const std::string path = dir_.File("full.xls");
    Write(path, {s});
    const auto bytes = test::ReadBytes(path);
    // Stops the test before the header bytes are indexed in a file too short to have them.
    ASSERT_GT(bytes.size(), 0x4Cu);
    // The header's count of DIFAT sectors, low byte first; its lower two bytes are enough here.
    // The header itself lists 109 FAT sectors, which with 512-byte sectors cover 109 * 128 * 512 =
    // 7143424 bytes, so a larger file needs at least one.
    const std::uint32_t difatSectors = bytes[0x48] | (bytes[0x49] << 8);
    EXPECT_GE(difatSectors, 1u);
    ExpectOurReaderGives(path, {s});
    ExpectXlrdGives(path, {s});
}

TEST_F(XlsRoundTripTest, WorkbookWithoutTablesGetsOneEmptySheet)
{
    const std::string path = dir_.File("empty.xls");
    // No AddSheet call is made, so Close has to supply the sheet itself.
    Write(path, {});
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    ASSERT_EQ(reader->GetSheetCount(), 1);
    EXPECT_EQ(reader->GetSheetName(0), "Sheet1");
    EXPECT_EQ(reader->GetUsedRowCount(0), 0);
    EXPECT_EQ(reader->GetUsedColumnCount(0), 0);
    // Reading an empty sheet succeeds, and it too must clear the old rows.
    Rows rows{{"stale"}};
    EXPECT_TRUE(reader->ReadDataRows(0, rows, error));
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace trelis
