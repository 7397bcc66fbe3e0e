// The reader on workbooks from an independent writer (xlwt) and on damaged input.
#include "CompoundFile.h"
#include "TestSupport.h"
#include "Workbook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace trelis {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class XlsReaderTest : public ::testing::Test {
protected:
    // Gives the path of a valid workbook with two sheets, FUNCODE (300 data rows) and STATUS
    // (one). The index, reopening and damage tests rely on that sheet count and on a file big
    // enough to cut. EXPECT is used because ASSERT can only return from a void function.
    std::string WriteOurs()
    {
        const std::string path = dir_.File("ours.xls");
        auto writer = CreateXlsWriter();
        std::string error;
        EXPECT_TRUE(writer->Create(path, error));
        EXPECT_TRUE(writer->AddSheet("FUNCODE", {"a", "b"}, error));
        for (int i = 0; i < 300; ++i)
            EXPECT_TRUE(writer->AddRow({std::to_string(i), "text " + std::to_string(i)}, error));
        EXPECT_TRUE(writer->AddSheet("STATUS", {"c"}, error));
        EXPECT_TRUE(writer->AddRow({"状态"}, error));
        EXPECT_TRUE(writer->Close(error)) << error;
        return path;
    }

    // GoogleTest builds a new fixture for each test, so each one has its own folder, removed with
    // its files afterwards.
    test::TempDir dir_;
};

TEST_F(XlsReaderTest, ReadsAWorkbookOfAnotherWriter)
{
    if (!test::HavePythonPeers())
        GTEST_SKIP() << "python3-xlwt not installed";
    const std::string path = dir_.File("xlwt.xls");
    ASSERT_TRUE(test::RunScript("make_sample_workbook.py", {"params", path}));
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    ASSERT_EQ(reader->GetSheetCount(), 4);

    EXPECT_EQ(reader->GetSheetName(0), "FUNCODE_1");
    // The used row count includes the header row, while ReadDataRows leaves it out: 6 used rows
    // give 5 data rows.
    EXPECT_EQ(reader->GetUsedRowCount(0), 6);
    EXPECT_EQ(reader->GetUsedColumnCount(0), 5);
    Rows rows;
    ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
    // Rows come back padded to the used width, and blanks around or instead of a text are kept,
    // not trimmed.
    const Rows funcode = {
        {"1", "4096", "Run frequency", "0.1", "first\nsecond line"},
        {"2", "-3", "O'Brien", "0.00000015", "  padded  "},
        {"", "", "", "", ""}, // the blank row is the caller's to drop
        {"3", "3", "频率设定", "123456.789", ""},
        {"4", "1099511627776", "big", "-0.25", "   "},
    };
    EXPECT_EQ(rows, funcode);

    // An empty sheet keeps its place in the order.
    EXPECT_EQ(reader->GetSheetName(1), "Sheet2");
    EXPECT_EQ(reader->GetUsedRowCount(1), 0);
    EXPECT_EQ(reader->GetUsedColumnCount(1), 0);
    ASSERT_TRUE(reader->ReadDataRows(1, rows, error));
    EXPECT_TRUE(rows.empty());

    // The used range begins where the first value is (C3 here), not at A1; row 1 is still the
    // header row, so the rows from row 2 on are data rows.
    EXPECT_EQ(reader->GetSheetName(2), "STATUS");
    EXPECT_EQ(reader->GetUsedRowCount(2), 4);
    EXPECT_EQ(reader->GetUsedColumnCount(2), 2);
    ASSERT_TRUE(reader->ReadDataRows(2, rows, error));
    // The used range is C3:D6, hence 4 rows and 2 columns. Data rows run from row 2 to row 6, so
    // there are 5 of them, one more than the used count, and the first is blank. Columns A and B
    // are left out.
    EXPECT_EQ(rows, (Rows{{"", ""}, {"staNum", "name"}, {"7", "电压"}, {"", ""}, {"", "last"}}));

    // Date cells give their serial day number.
    ASSERT_TRUE(reader->ReadDataRows(3, rows, error));
    // 41813 is 23 June 2014, and the added .5 is noon of that day.
    EXPECT_EQ(rows, (Rows{{"41813"}, {"41813.5"}, {"1"}}));
}

// Row 1 of a worksheet is its header row whether it holds names or not: a blank row 1 takes
// none of the data rows with it.
TEST_F(XlsReaderTest, RowOneIsTheHeaderRowEvenWhenBlank)
{
    const std::string path = dir_.File("blank_header.xls");
    {
        // The block ends the writer's life before the reader opens the same path.
        auto writer = CreateXlsWriter();
        std::string error;
        ASSERT_TRUE(writer->Create(path, error)) << error;
        ASSERT_TRUE(writer->AddSheet("FUNCODE_1", {"", "", ""}, error)) << error; // a blank row 1
        ASSERT_TRUE(writer->AddRow({"1", "a", "x"}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"", "", ""}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"3", "c", ""}, error)) << error;
        ASSERT_TRUE(writer->AddSheet("STATUS", {"", ""}, error)) << error; // blank row 1 and row 2
        ASSERT_TRUE(writer->AddRow({"", ""}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"", "v"}, error)) << error;
        ASSERT_TRUE(writer->AddSheet("ALARM", {"", ""}, error)) << error;        // nothing at all
        ASSERT_TRUE(writer->AddSheet("MACHINE_LIST", {"name"}, error)) << error; // names only
        ASSERT_TRUE(writer->Close(error)) << error;
    }
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    const struct {
        int sheet;
        int columns;
        // In sheet 1 the only value is in B3, so the width is one column, yet blank row 2 still
        // comes first. Sheet 2 has no value and so no width; sheet 3 has a header but nothing
        // below it.
        Rows rows;
    } cases[] = {
        {0, 3, {{"1", "a", "x"}, {"", "", ""}, {"3", "c", ""}}},
        {1, 1, {{""}, {"v"}}},
        {2, 0, {}},
        {3, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(reader->GetSheetName(c.sheet));
        EXPECT_EQ(reader->GetUsedColumnCount(c.sheet), c.columns);
        Rows rows;
        ASSERT_TRUE(reader->ReadDataRows(c.sheet, rows, error)) << error;
        EXPECT_EQ(rows, c.rows);
    }
}

// Excel, LibreOffice and xlwt continue a long shared text over as many records as it needs.
TEST_F(XlsReaderTest, LongTextsOverManyRecords)
{
    if (!test::HavePythonPeers())
        GTEST_SKIP() << "python3-xlwt not installed";
    // A BIFF8 record holds at most 8224 data bytes. 20000 wide characters take 40000 bytes and
    // 20000 narrow ones at least 20000, so both must continue; 4000 wide ones take 8000 and fit in
    // one record.
    const struct {
        const char* kind;
        std::string piece;
        int count;
    } cases[] = {{"long-wide", "解", 20000}, {"long-narrow", "x", 20000}, {"fits-wide", "解", 4000}};
    for (const auto& c : cases) {
        const std::string path = dir_.File(std::string(c.kind) + ".xls");
        ASSERT_TRUE(test::RunScript("make_sample_workbook.py", {c.kind, path}));
        auto reader = CreateXlsReader();
        std::string error;
        ASSERT_TRUE(reader->Open(path, error)) << error;
        Rows rows;
        ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
        std::string expected;
        for (int i = 0; i < c.count; ++i)
            expected += c.piece;
        EXPECT_EQ(rows, (Rows{{"short"}, {expected}})) << c.kind;
    }
}

// Workbooks saved by LibreOffice Calc from data/formulas.fods and data/small.fods: formula cells
// give the result stored with them.
TEST_F(XlsReaderTest, FormulaCellsGiveTheirStoredResult)
{
    auto reader = CreateXlsReader();
    std::string error;
    // TestScript only joins a name to the test folder, so it finds data files as well as scripts.
    ASSERT_TRUE(reader->Open(test::TestScript("data/formulas.xls"), error)) << error;
    ASSERT_EQ(reader->GetSheetCount(), 2);
    // The formula in G3 widens the used range beyond the header.
    EXPECT_EQ(reader->GetUsedRowCount(0), 3);
    EXPECT_EQ(reader->GetUsedColumnCount(0), 7);
    Rows rows;
    ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
    // 5000 characters of two bytes each make 10000 bytes, more than one record can take.
    std::string repeated;
    for (int i = 0; i < 5000; ++i)
        repeated += "解"; // a text result continued over records
    // An error result reads as an empty text, like a missing cell, and booleans read as 1 and 0.
    // G2 is empty but present, because 42 in G3 sets the width for both rows.
    const Rows expected = {
        {"7", "3", "abcd", "1", "", "41813", ""}, // number, text, boolean, error, date
        {"参数", "0.30000000000000004", repeated, "0", "", "", "42"},
    };
    EXPECT_EQ(rows, expected);

    // A small workbook whose stream lies in the container's mini stream.
    ASSERT_TRUE(reader->Open(test::TestScript("data/small.xls"), error)) << error;
    ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
    EXPECT_EQ(rows, (Rows{{"5", "10"}}));
}

// A minimal Excel 5.0/95 (BIFF5) workbook, built here byte by byte: such older files go to FreeXL.
std::vector<std::uint8_t> Biff5Stream()
{
    std::vector<std::uint8_t> s;
    auto u16 = [&](unsigned v) {
        s.push_back(static_cast<std::uint8_t>(v));
        s.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    // Writes type, length and data, each number low byte first. The length leaves out these four
    // leading bytes, so an empty 0x000A record becomes 0A 00 00 00.
    auto record = [&](unsigned type, const std::vector<std::uint8_t>& data) {
        u16(type);
        u16(static_cast<unsigned>(data.size()));
        s.insert(s.end(), data.begin(), data.end());
    };
    auto bytes16 = [](std::initializer_list<unsigned> words) {
        std::vector<std::uint8_t> out;
        for (unsigned w : words) {
            out.push_back(static_cast<std::uint8_t>(w));
            out.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return out;
    };
    // Appends a length and the text to its own copy of head. The length is one byte for the sheet
    // name and two for cell texts; the high byte is fixed at zero, so a text must stay below 256
    // bytes.
    auto text = [](std::vector<std::uint8_t> head, const std::string& t, bool shortLength) {
        if (shortLength)
            head.push_back(static_cast<std::uint8_t>(t.size()));
        else {
            head.push_back(static_cast<std::uint8_t>(t.size()));
            head.push_back(0);
        }
        head.insert(head.end(), t.begin(), t.end());
        return head;
    };
    record(0x0809, bytes16({0x0500, 0x0005, 0x0DBB, 0x07CC}));
    record(0x0042, bytes16({0x04E4})); // code page 1252
    // The sheet record starts with the stream offset of its sheet, not known yet. Adding 4 skips
    // the record's type and length: 18 bytes are written so far, so the field lies at 22.
    const std::size_t boundPos = s.size() + 4;
    record(0x0085, text({0, 0, 0, 0, 0, 0}, "PARAM", true));
    record(0x000A, {});
    const std::uint32_t sheetPos = static_cast<std::uint32_t>(s.size());
    // Fills in the four zero bytes, low byte first. The sheet starts at 38, so they become 26 00
    // 00 00. Any record added before the sheet moves both positions, which is why they are taken
    // from the stream's size.
    for (int i = 0; i < 4; ++i)
        s[boundPos + i] = static_cast<std::uint8_t>(sheetPos >> (8 * i));
    record(0x0809, bytes16({0x0500, 0x0010, 0x0DBB, 0x07CC}));
    // First row, end row, first column and end column, the ends being one past the last: two rows
    // by two columns, matching the four cells below.
    record(0x0200, bytes16({0, 2, 0, 2, 0}));
    // Cell records begin with row, column and format index, counted from 0; the first two cells
    // form the header row.
    record(0x0204, text(bytes16({0, 0, 15}), "name", false));
    record(0x0204, text(bytes16({0, 1, 15}), "value", false));
    record(0x0204, text(bytes16({1, 0, 15}), "caf\xE9", false)); // é in code page 1252
    std::vector<std::uint8_t> number = bytes16({1, 1, 15});
    const double v = 2.5;
    std::uint8_t raw[8];
    // Copies the double in the host's byte order, which is the order of the file on a
    // little-endian machine.
    std::memcpy(raw, &v, 8);
    number.insert(number.end(), raw, raw + 8);
    record(0x0203, number);
    record(0x000A, {});
    // Compound files keep streams shorter than 4096 bytes in the mini stream. Zeros after the last
    // record bring this one up to that size, so it belongs in ordinary sectors.
    s.resize(4096, 0);
    return s;
}

TEST_F(XlsReaderTest, OlderWorkbooksAreReadThroughFreeXl)
{
    std::vector<std::uint8_t> file;
    std::string error;
    // The stream must be wrapped in a container before it is a workbook file. The callback
    // collects the pieces in order and returns true to let the writing go on.
    ASSERT_TRUE(xls::WriteCompoundFile(
        Biff5Stream(),
        [&](const std::uint8_t* p, std::size_t n) {
            file.insert(file.end(), p, p + n);
            return true;
        },
        error));
    const std::string path = dir_.File("biff5.xls");
    test::WriteBytes(path, file);
    auto reader = CreateXlsReader();
    ASSERT_TRUE(reader->Open(path, error)) << error;
    ASSERT_EQ(reader->GetSheetCount(), 1);
    EXPECT_EQ(reader->GetSheetName(0), "PARAM");
    Rows rows;
    ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
    // The single byte E9 comes back as two bytes of UTF-8, and the header texts are not among the
    // data rows.
    EXPECT_EQ(rows, (Rows{{"café", "2.5"}}));
}

TEST_F(XlsReaderTest, OutOfRangeSheetIndex)
{
    const std::string path = WriteOurs();
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    // The workbook has sheets 0 and 1, so 2 is the first index past the end. The getters have no
    // error text to fill and answer with an empty name or 0.
    EXPECT_EQ(reader->GetSheetName(2), "");
    EXPECT_EQ(reader->GetUsedRowCount(-1), 0);
    EXPECT_EQ(reader->GetUsedColumnCount(7), 0);
    // Filled beforehand to show that a refused read empties the rows rather than leaving old ones
    // for the caller.
    Rows rows{{"stale"}};
    EXPECT_FALSE(reader->ReadDataRows(2, rows, error));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(error.empty());
}

TEST_F(XlsReaderTest, ReopeningForgetsTheFormerWorkbook)
{
    const std::string path = WriteOurs();
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    // A failed Open also drops the workbook that was open before, so the count falls to 0 and the
    // reader can be opened again.
    EXPECT_FALSE(reader->Open(dir_.File("missing.xls"), error));
    EXPECT_EQ(reader->GetSheetCount(), 0);
    ASSERT_TRUE(reader->Open(path, error)) << error;
    EXPECT_EQ(reader->GetSheetCount(), 2);
    reader->Close();
    EXPECT_EQ(reader->GetSheetCount(), 0);
}

TEST_F(XlsReaderTest, BadFilesGiveAClearError)
{
    const std::string good = WriteOurs();
    const auto bytes = test::ReadBytes(good);
    test::WriteBytes(dir_.File("empty.xls"), {});
    const std::string text = "faultNum,faultCode\n1,E001\n";
    test::WriteBytes(dir_.File("text.xls"), std::vector<std::uint8_t>(text.begin(), text.end()));
    // Keeps the 512 bytes of the container's header and none of the sectors it points to.
    test::WriteBytes(dir_.File("header-only.xls"), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 512));
    test::WriteBytes(dir_.File("half.xls"), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    std::filesystem::create_directory(dir_.File("folder.xls"));

    const struct {
        const char* file;
        // An empty reason is found in any message, so the two cut files are checked only for the
        // failure and for their name in the error.
        const char* reason;
    } cases[] = {
        {"missing.xls", "file not found"},    {"empty.xls", "file is empty"}, {"folder.xls", "not a file"},
        {"text.xls", "not an .xls workbook"}, {"header-only.xls", ""},        {"half.xls", ""},
    };
    for (const auto& c : cases) {
        auto reader = CreateXlsReader();
        std::string error;
        EXPECT_FALSE(reader->Open(dir_.File(c.file), error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << c.file << ": " << error;
        // No sheets may remain from a file that was recognised in part before it failed.
        EXPECT_EQ(reader->GetSheetCount(), 0);
    }
}

// Cut or corrupted workbooks either open or fail; they never crash the reader, and whatever
// opens can be read to the end.
TEST_F(XlsReaderTest, DamagedWorkbooksNeverCrash)
{
    const auto bytes = test::ReadBytes(WriteOurs());
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(20140623);
    const std::string path = dir_.File("damaged.xls");
    for (int round = 0; round < 200; ++round) {
        // Each round starts from the intact bytes, so damage does not add up.
        std::vector<std::uint8_t> damaged = bytes;
        if (round % 2 == 0) {
            // The remainder is below the full size, so the file always loses at least one byte and
            // may end up empty.
            damaged.resize(rng() % bytes.size());
        } else {
            // Only odd rounds come here, so round % 8 is 1, 3, 5 or 7 and the loop writes 2, 4, 6
            // or 8 bytes. Positions may repeat, and a byte may get its old value.
            for (int k = 0; k < 1 + round % 8; ++k)
                damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        }
        test::WriteBytes(path, damaged);
        auto reader = CreateXlsReader();
        std::string error;
        if (!reader->Open(path, error)) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        for (int i = 0; i < reader->GetSheetCount(); ++i) {
            Rows rows;
            // The result is ignored on purpose: a damaged sheet may fail to read, it only has to
            // return.
            reader->ReadDataRows(i, rows, error);
        }
    }
}

} // namespace
} // namespace trelis
