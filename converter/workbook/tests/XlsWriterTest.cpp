// The writer's limits, its errors and its file handling.
#include "TestSupport.h"
#include "Workbook.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace trelis {
namespace {

// Drives a workbook writer through Create, AddSheet, AddRow and Close, judging it by the returned
// bool, the error text and what lies in the folder. Started hands a test a writer whose workbook
// is already open in that test's own folder. Several tests go on using a writer after a refused
// call, so a refusal must leave it usable. Output collects in a temporary file in the target's
// folder and takes the target's name only at Close.
class XlsWriterTest : public ::testing::Test {
protected:
    std::unique_ptr<IWorkbookWriter> Started(const std::string& name = "out.xls")
    {
        auto writer = CreateXlsWriter();
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this helper
        // returns the writer.
        EXPECT_TRUE(writer->Create(dir_.File(name), error)) << error;
        return writer;
    }

    test::TempDir dir_;
};

TEST_F(XlsWriterTest, SheetNamesTheFormatCannotHoldAreRefused)
{
    // Length is counted in characters, not bytes: the 31-character Chinese name takes 93 bytes and
    // still passes. An apostrophe is refused only at either end, and the last name stops after a
    // UTF-8 lead byte.
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"FUNCODE_1", true},
        {std::string(31, 'N'), true},
        {std::string(32, 'N'), false},
        {"参数表参数表参数表参数表参数表参数表参数表参数表参数表参数表参", true},    // 31 characters
        {"参数表参数表参数表参数表参数表参数表参数表参数表参数表参数表参数", false}, // 32 characters
        {"", false},
        {"A:B", false},
        {"A\\B", false},
        {"A/B", false},
        {"A?B", false},
        {"A*B", false},
        {"A[B", false},
        {"A]B", false},
        {"'ALARM", false},
        {"ALARM'", false},
        {"O'Brien", true},
        {"bad \xC3", false},
    };
    for (const auto& c : cases) {
        // A new writer for each name, so no case can fail through a sheet left by an earlier one.
        auto writer = Started();
        std::string error;
        EXPECT_EQ(writer->AddSheet(c.name, {"a"}, error), c.ok) << c.name;
        // The error text must stay empty on success and be filled on refusal.
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
    }
}

TEST_F(XlsWriterTest, SheetNamesMustDifferIgnoringCase)
{
    auto writer = Started();
    std::string error;
    ASSERT_TRUE(writer->AddSheet("FUNCODE", {"a"}, error));
    EXPECT_FALSE(writer->AddSheet("funcode", {"a"}, error));
    EXPECT_NE(error.find("twice"), std::string::npos) << error;
}

TEST_F(XlsWriterTest, CellLimits)
{
    auto writer = Started();
    std::string error;
    EXPECT_FALSE(writer->AddRow({"before any sheet"}, error));
    // The refused sheet must not reserve its name, as the next call adds WIDE again with 256
    // columns.
    EXPECT_FALSE(writer->AddSheet("WIDE", std::vector<std::string>(257, "c"), error));
    ASSERT_TRUE(writer->AddSheet("WIDE", std::vector<std::string>(256, "c"), error)) << error;
    EXPECT_TRUE(writer->AddRow(std::vector<std::string>(256, "v"), error)) << error;
    EXPECT_FALSE(writer->AddRow(std::vector<std::string>(257, "v"), error));
    EXPECT_TRUE(writer->AddRow({std::string(32767, 'x')}, error)) << error;
    std::string wide;
    // Ends at 32767 characters but 98301 bytes, so a limit counted in bytes would refuse this
    // cell.
    for (int i = 0; i < 32767; ++i)
        wide += "频";
    EXPECT_TRUE(writer->AddRow({wide}, error)) << error;
    error.clear();
    EXPECT_FALSE(writer->AddRow({"ok", std::string(32768, 'x')}, error));
    // The header is row 1 and the three accepted rows are 2 to 4. The refused 257-column row took
    // no number, so this one is row 5.
    EXPECT_NE(error.find("row 5 column 2"), std::string::npos) << error;
    EXPECT_FALSE(writer->AddRow({wide + "频"}, error));
    EXPECT_FALSE(writer->AddRow({"bad \xFF utf-8"}, error));
    EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
    // The refused rows must not spoil the workbook: it still closes.
    EXPECT_TRUE(writer->Close(error)) << error;
}

TEST_F(XlsWriterTest, AtMost65535DataRows)
{
    auto writer = Started();
    std::string error;
    ASSERT_TRUE(writer->AddSheet("FUNCODE", {"a"}, error));
    for (int i = 0; i < 65535; ++i)
        ASSERT_TRUE(writer->AddRow({}, error)) << i;
    // Together with the header, 65535 data rows fill the 65536 rows of an xls sheet. Empty rows
    // count too.
    EXPECT_FALSE(writer->AddRow({}, error));
    EXPECT_NE(error.find("65535"), std::string::npos) << error;
    // The next sheet starts counting afresh.
    ASSERT_TRUE(writer->AddSheet("STATUS", {"a"}, error));
    EXPECT_TRUE(writer->AddRow({"1"}, error)) << error;
}

TEST_F(XlsWriterTest, TargetIsReplacedOnlyOnClose)
{
    const std::string target = dir_.File("out.xls");
    // Same path as the default name in Started, so the writer meets an existing file.
    test::WriteBytes(target, {'o', 'l', 'd'});
    auto writer = Started();
    std::string error;
    ASSERT_TRUE(writer->AddSheet("ALARM", {"faultNum"}, error));
    EXPECT_EQ(test::ReadText(target), "old");
    ASSERT_TRUE(writer->Close(error)) << error;
    // The temporary file must be gone as well, having become the target.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.xls"});
    auto reader = CreateXlsReader();
    ASSERT_TRUE(reader->Open(target, error)) << error;
    EXPECT_EQ(reader->GetSheetName(0), "ALARM");
    // The new file has the usual permissions, not those of a private temporary file.
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << st.st_mode;
    // Nothing is open after the first Close, so a second one fails.
    EXPECT_FALSE(writer->Close(error));
}

TEST_F(XlsWriterTest, AbandonedWorkbookLeavesNothingBehind)
{
    {
        // The inner scope destroys the writer without Close, and its destructor has to remove the
        // temporary file.
        auto writer = Started();
        std::string error;
        ASSERT_TRUE(writer->AddSheet("ALARM", {"faultNum"}, error));
        EXPECT_EQ(dir_.Entries().size(), 1u); // the temporary file
    }
    EXPECT_TRUE(dir_.Entries().empty());
}

TEST_F(XlsWriterTest, UnwritablePlacesFail)
{
    // Made without Started, which expects Create to succeed.
    auto writer = CreateXlsWriter();
    std::string error;
    EXPECT_FALSE(writer->Create("", error));
    EXPECT_FALSE(writer->Create(dir_.File("no/such/folder/out.xls"), error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
    std::filesystem::create_directory(dir_.File("folder.xls"));
    EXPECT_FALSE(writer->Create(dir_.File("folder.xls"), error));
    // After a failed Create no workbook is open, so adding a sheet and closing both fail.
    EXPECT_FALSE(writer->AddSheet("ALARM", {}, error));
    EXPECT_FALSE(writer->Close(error));

    // The folder disappears before Close: the error names the target and nothing is left.
    std::filesystem::create_directory(dir_.File("gone"));
    // The same writer recovers from its failed Create calls.
    ASSERT_TRUE(writer->Create(dir_.File("gone/out.xls"), error)) << error;
    ASSERT_TRUE(writer->AddSheet("ALARM", {"faultNum"}, error));
    std::filesystem::remove_all(dir_.File("gone"));
    EXPECT_FALSE(writer->Close(error));
    // Close must not bring the removed folder back.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("gone")));
}

TEST_F(XlsWriterTest, SecondCreateWhileWritingIsRefused)
{
    auto writer = Started();
    std::string error;
    EXPECT_FALSE(writer->Create(dir_.File("other.xls"), error));
    // The refused Create must leave the first workbook open; it closes even without a sheet.
    EXPECT_TRUE(writer->Close(error)) << error;
    // After Close the writer can start the next workbook.
    EXPECT_TRUE(writer->Create(dir_.File("other.xls"), error)) << error;
    EXPECT_TRUE(writer->Close(error)) << error;
}

} // namespace
} // namespace trelis
