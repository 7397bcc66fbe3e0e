// The reader on workbooks from an independent writer (xlwt) and on damaged input.
#include "TestSupport.h"
#include "Workbook.h"

#include <gtest/gtest.h>

#include <random>

namespace trelis {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class XlsReaderTest : public ::testing::Test {
protected:
    std::string WriteOurs()
    {
        const std::string path = dir_.File("ours.xls");
        auto writer = CreateXlsWriter();
        std::string error;
        EXPECT_TRUE(writer->Create(path, error));
        EXPECT_TRUE(writer->AddSheet("FUNCODE", {"a", "b"}, error));
        for (int i = 0; i < 300; ++i) EXPECT_TRUE(writer->AddRow({std::to_string(i), "text " + std::to_string(i)}, error));
        EXPECT_TRUE(writer->AddSheet("STATUS", {"c"}, error));
        EXPECT_TRUE(writer->AddRow({"状态"}, error));
        EXPECT_TRUE(writer->Close(error)) << error;
        return path;
    }

    test::TempDir dir_;
};

TEST_F(XlsReaderTest, ReadsAWorkbookOfAnotherWriter)
{
    if (!test::HavePythonPeers()) GTEST_SKIP() << "python3-xlwt not installed";
    const std::string path = dir_.File("xlwt.xls");
    ASSERT_TRUE(test::RunScript("make_sample_workbook.py", {"params", path}));
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    ASSERT_EQ(reader->GetSheetCount(), 4);

    EXPECT_EQ(reader->GetSheetName(0), "FUNCODE_1");
    EXPECT_EQ(reader->GetUsedRowCount(0), 6);
    EXPECT_EQ(reader->GetUsedColumnCount(0), 5);
    Rows rows;
    ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
    const Rows funcode = {
        {"1", "4096", "Run frequency", "0.1", "first\nsecond line"},
        {"2", "-3", "O'Brien", "1.5e-07", "  padded  "},
        {"", "", "", "", ""},  // the blank row is the caller's to drop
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

    // The used range begins where the first value is (C3 here), not at A1.
    EXPECT_EQ(reader->GetSheetName(2), "STATUS");
    EXPECT_EQ(reader->GetUsedRowCount(2), 4);
    EXPECT_EQ(reader->GetUsedColumnCount(2), 2);
    ASSERT_TRUE(reader->ReadDataRows(2, rows, error));
    EXPECT_EQ(rows, (Rows{{"7", "电压"}, {"", ""}, {"", "last"}}));

    // Date cells give their serial day number.
    ASSERT_TRUE(reader->ReadDataRows(3, rows, error));
    EXPECT_EQ(rows, (Rows{{"41813"}, {"41813.5"}, {"1"}}));
}

// FreeXL takes a shared string from at most two records and reads past its buffer for a longer
// one, so such a workbook is refused before FreeXL sees it.
TEST_F(XlsReaderTest, TextsSpanningMoreThanTwoRecordsAreRefused)
{
    if (!test::HavePythonPeers()) GTEST_SKIP() << "python3-xlwt not installed";
    for (const char* kind : {"long-wide", "long-narrow"}) {
        const std::string path = dir_.File(std::string(kind) + ".xls");
        ASSERT_TRUE(test::RunScript("make_sample_workbook.py", {kind, path}));
        auto reader = CreateXlsReader();
        std::string error;
        EXPECT_FALSE(reader->Open(path, error)) << kind;
        EXPECT_NE(error.find("too long"), std::string::npos) << error;
    }
    const std::string path = dir_.File("fits.xls");
    ASSERT_TRUE(test::RunScript("make_sample_workbook.py", {"fits-wide", path}));
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    Rows rows;
    ASSERT_TRUE(reader->ReadDataRows(0, rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    std::string expected;
    for (int i = 0; i < 4000; ++i) expected += "\u89e3";
    EXPECT_EQ(rows[1][0], expected);
}

TEST_F(XlsReaderTest, OutOfRangeSheetIndex)
{
    const std::string path = WriteOurs();
    auto reader = CreateXlsReader();
    std::string error;
    ASSERT_TRUE(reader->Open(path, error)) << error;
    EXPECT_EQ(reader->GetSheetName(2), "");
    EXPECT_EQ(reader->GetUsedRowCount(-1), 0);
    EXPECT_EQ(reader->GetUsedColumnCount(7), 0);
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
    test::WriteBytes(dir_.File("header-only.xls"), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 512));
    test::WriteBytes(dir_.File("half.xls"), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
    std::filesystem::create_directory(dir_.File("folder.xls"));

    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing.xls", "file not found"},
        {"empty.xls", "file is empty"},
        {"folder.xls", "not a file"},
        {"text.xls", "not an .xls workbook"},
        {"header-only.xls", ""},
        {"half.xls", ""},
    };
    for (const auto& c : cases) {
        auto reader = CreateXlsReader();
        std::string error;
        EXPECT_FALSE(reader->Open(dir_.File(c.file), error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << c.file << ": " << error;
        EXPECT_EQ(reader->GetSheetCount(), 0);
    }
}

// Cut or corrupted workbooks either open or fail; they never crash the reader, and whatever
// opens can be read to the end.
TEST_F(XlsReaderTest, DamagedWorkbooksNeverCrash)
{
    const auto bytes = test::ReadBytes(WriteOurs());
    std::mt19937 rng(20140623);
    const std::string path = dir_.File("damaged.xls");
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> damaged = bytes;
        if (round % 2 == 0) {
            damaged.resize(rng() % bytes.size());
        } else {
            for (int k = 0; k < 1 + round % 8; ++k) damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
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
            reader->ReadDataRows(i, rows, error);
        }
    }
}

}  // namespace
}  // namespace trelis
