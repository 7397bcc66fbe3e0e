// Reading workbooks into a slot and writing a slot's tables as a workbook, through in-memory
// workbooks; the database tables come from real SQLite files.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace trelis::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Google Test builds a new fixture object for each test, so the temporary directory, the fake
// books and the engine start afresh and a test must fill the slots it reads.
class WorkbookSide : public ::testing::Test {
protected:
    TempDir dir;
    FakeWorkbooks world;
    RecordingNotify notify;
    // The engine stays last among the members. They are built in declaration order, so world
    // exists when FakeServices takes it, and destroyed in reverse, so notify outlives the engine
    // that was given its address.
    CConvertManage engine{FakeServices(world)};

    void SetUp() override { engine.SetNotify(&notify); }

    // Reads a database made by the test into slot 4, for the writer.
    void LoadTables(const std::vector<std::pair<std::string, Rows>>& tables, int columns)
    {
        // Each table gets the same number of columns, named c0, c1 and so on, and a row must hold
        // at least that many cells, since the insert loop reads row[j] for each of them. These
        // names differ from the schema's, so the tables are recognised by table name and column
        // position.
        const std::string path = dir / "src.kxdb";
        {
            // The inner block ends the life of db before ReadDatabase opens the same file.
            Db db(path);
            for (const auto& [name, rows] : tables) {
                std::string create = "CREATE TABLE " + CConvertManage::QuoteIdentifier(name) + "(";
                for (int j = 0; j < columns; ++j)
                    create += (j ? ",c" : "c") + std::to_string(j);
                db.Exec(create + ")");
                for (const auto& row : rows) {
                    std::string insert = "INSERT INTO " + CConvertManage::QuoteIdentifier(name) + " VALUES(";
                    for (int j = 0; j < columns; ++j) {
                        insert += j ? "," : "";
                        std::string v;
                        // A quote inside an SQL literal has to be doubled: O'Brien is sent as
                        // 'O''Brien' and stored with one quote again.
                        for (char ch : row[j])
                            v += ch == '\'' ? std::string("''") : std::string(1, ch);
                        // The marker <NULL> makes a real SQL NULL, while the plain word NULL is
                        // quoted and stored as text. The writer test needs both to tell them
                        // apart.
                        insert += row[j] == "<NULL>" ? "NULL" : "'" + v + "'";
                    }
                    db.Exec(insert + ")");
                }
            }
        }
        std::string message;
        // A failed ASSERT leaves just this helper, not the test that called it, so the test would
        // run on with slot 4 not loaded.
        ASSERT_TRUE(engine.ReadDatabase(path, 4, &message)) << message;
    }
};

TEST_F(WorkbookSide, ReaderKeepsWorkbookOrderTrimsAndDropsOnlyEmptyRows)
{
    FakeBook book;
    // Four rows go in and three come out. The second has nothing but empty strings and is dropped;
    // the last has blanks in its first cell, so it is kept although trimming leaves it empty.
    book.sheets.push_back({"FUNCODE_1", 3, {{" 1 ", "a\t", "x"}, {"", "", ""}, {"2", "b", ""}, {"  ", "", ""}}});
    // A sheet without columns or rows keeps its place in the list, so STATUS must still be found
    // at index 2.
    book.sheets.push_back({"Sheet2", 0, {}});
    book.sheets.push_back({"STATUS", 2, {{"s", "t"}}});
    world.AddBook("/w/book.xls", book);

    std::string message;
    ASSERT_TRUE(engine.ReadExcel("/w/book.xls", 6, &message));
    EXPECT_EQ(message, "获取数据成功！");
    EXPECT_EQ(engine.SheetNames(6), (std::vector<std::string>{"FUNCODE_1", "Sheet2", "STATUS"}));
    EXPECT_EQ(engine.SheetSize(6, 0).nCol, 3);
    EXPECT_EQ(engine.SheetSize(6, 0).nRow, 3) << "a row of blanks counts as filled, a row of empty cells does not";
    // Cells come back as one flat list, row after row: with three columns, cell (1, 0), the "2",
    // is at index 1 * 3 + 0 = 3.
    EXPECT_EQ(engine.SheetCells(6, 0), (std::vector<std::string>{"1", "a", "x", "2", "b", "", "", "", ""}));
    EXPECT_EQ(engine.SheetSize(6, 1).nRow, 0);
    EXPECT_TRUE(engine.SheetCells(6, 1).empty());
    EXPECT_EQ(engine.SheetCells(6, 2), (std::vector<std::string>{"s", "t"}));
}

TEST_F(WorkbookSide, TrimmingTakesEveryWhiteSpaceAtBothEnds)
{
    // Chinese workbooks pad with the ideographic space as often as with blanks.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" \t name \r\n", "name"},
        {"\u3000名称\u3000", "名称"},
        {"\u00A0x\u00A0", "x"},
        {"\u2003\u3000 mixed \u00A0\u2009", "mixed"},
        {"inner\u3000space", "inner\u3000space"},
        {"first\nsecond", "first\nsecond"},
        {"\u3000", ""},
        {"\u200B zero-width is no white space", "\u200B zero-width is no white space"},
    };
    FakeBook book;
    FakeSheet sheet{"ALARM", 1, {}};
    // One column and one row per case make the flat cell index equal the case index. This holds as
    // long as the row made of a single ideographic space is kept.
    for (const auto& c : cases)
        sheet.dataRows.push_back({c.first});
    book.sheets.push_back(sheet);
    world.AddBook("trim.xls", book);

    std::string message;
    ASSERT_TRUE(engine.ReadExcel("trim.xls", 5, &message)) << message;
    // This has to be an ASSERT, because the loop below indexes the cells by case number and would
    // read past the end if a row were missing.
    ASSERT_EQ(engine.SheetSize(5, 0).nRow, static_cast<int>(cases.size())) << "white space alone fills a row";
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(engine.SheetCells(5, 0)[i], cases[i].second) << i;
}

TEST_F(WorkbookSide, ReaderFailuresGiveTheirTexts)
{
    FakeBook closed;
    closed.openFails = true;
    FakeBook many;
    // Twenty-one sheets are one over the limit and the twenty below are exactly on it, so the pair
    // pins the comparison as "greater than 20".
    for (int i = 0; i < 21; ++i)
        many.sheets.push_back({"S" + std::to_string(i), 1, {{"x"}}});
    FakeBook twenty;
    for (int i = 0; i < 20; ++i)
        twenty.sheets.push_back({"S" + std::to_string(i), 1, {{"x"}}});
    // A book that opens without trouble but holds no sheets gets its own text, different from that
    // of a failed open.
    FakeBook none;
    FakeBook badSheet;
    badSheet.sheets.push_back({"FUNCODE", 1, {{"x"}}});
    // The last field makes this sheet fail to read. The good sheet before it shows that one bad
    // sheet fails the whole read, with a message that names the bad one.
    badSheet.sheets.push_back({"STATUS", 1, {{"y"}}, true});
    world.AddBook("closed.xls", closed);
    world.AddBook("many.xls", many);
    world.AddBook("twenty.xls", twenty);
    world.AddBook("none.xls", none);
    world.AddBook("badsheet.xls", badSheet);

    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"closed.xls", false, "Excel文件打开失败！damaged"},
        {"missing.xls", false, "Excel文件打开失败！no such book"},
        {"many.xls", false, "工作表数目大于20，无法转换！"},
        {"twenty.xls", true, "获取数据成功！"},
        {"none.xls", false, "获取数据失败！"},
        {"badsheet.xls", false, "Excel表读取失败！[STATUS]bad record"},
    };
    // All cases read into slot 0, with the one success between failures, so a result carried over
    // from the previous read would show up here.
    for (const auto& [path, ok, text] : cases) {
        std::string message;
        EXPECT_EQ(engine.ReadExcel(path, 0, &message), ok) << path;
        EXPECT_EQ(message, text) << path;
    }
}

TEST(WorkbookSchema, KindsAreTestedAlarmFirstAndCarryTheDatabaseColumnNames)
{
    // The names are matched by the word they contain. MY_FUNCODE_ALARM holds two of them and must
    // give 0, not 3, which fixes the order of the tests; SDSIGNAL shares an ending with two kinds
    // but is neither, so it gives -1.
    const std::vector<std::pair<std::string, int>> cases = {
        {"ALARM", 0},  {"MY_FUNCODE_ALARM", 0}, {"COMSIGNAL", 1}, {"ETHSIGNAL", 2}, {"FUNCODE_3", 3},
        {"STATUS", 4}, {"MACHINE_LIST", 5},     {"SDSIGNAL", -1}, {"Sheet1", -1},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(CConvertManage::GetExcelSchema(name).kind, kind) << name;

    const auto alarm = CConvertManage::BuildExcelSql("MY_FUNCODE_ALARM");
    EXPECT_EQ(alarm.columnNames,
              (std::vector<std::string>{"faultNum", "faultCode", "faultrName", "faultReason", "solution"}));
    const auto machines = CConvertManage::BuildExcelSql("MACHINE_LIST");
    // The size is asserted before the elements are looked at, since indexing a shorter vector
    // would be undefined. Index 15 is the last of the 16 columns.
    ASSERT_EQ(machines.columnNames.size(), 16u);
    EXPECT_EQ(machines.columnNames[5], "statusType");
    EXPECT_EQ(machines.columnNames[15], "unsupportLan");
    const auto signals = CConvertManage::BuildExcelSql("ETHSIGNAL");
    ASSERT_EQ(signals.columnNames.size(), 15u);
    EXPECT_EQ(signals.columnNames[10], "bitIndex");
    EXPECT_EQ(CConvertManage::BuildExcelSql("FUNCODE").columnNames.size(), 12u);
    EXPECT_EQ(CConvertManage::BuildExcelSql("STATUS").columnNames[8], "isSave");
}

TEST_F(WorkbookSide, WriterMakesOneSheetPerKnownTableInNameOrder)
{
    // The tables are created out of name order, so the sorted sheet names below cannot come from
    // creation order. All have nine columns: just right for STATUS, four too many for ALARM.
    // SDSIGNAL has no schema and must get no sheet.
    LoadTables({{"STATUS", {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}}},
                {"SDSIGNAL", {}},
                {"ALARM", {{"1", "E1", "O'Brien", "NULL", "<NULL>", "x", "y", "z", "w"}}},
                {"FUNCODE", {}},
                {"ETHSIGNAL", {}},
                {"COMSIGNAL", {}}},
               9);
    engine.WriteExcel(4, dir / "out.xls");
    ASSERT_TRUE(engine.Written()) << engine.WriteError();
    const auto written = world.Written();
    ASSERT_EQ(written.count(dir / "out.xls"), 1u);
    const auto& book = written.at(dir / "out.xls");
    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"ALARM", "COMSIGNAL", "ETHSIGNAL", "FUNCODE", "STATUS"}));
    EXPECT_EQ(book.header.at("ALARM").size(), 5u);
    // Quotes pass unchanged, an SQL NULL becomes empty, extra columns are cut. The text "NULL"
    // stays: the main program reads it (a bit signal's unit "NULL" shows as "-") and refuses
    // an empty unit, so blanking it would break the database made from this workbook.
    EXPECT_EQ(book.rows.at("ALARM"), (Rows{{"1", "E1", "O'Brien", "NULL", ""}}));
    EXPECT_EQ(book.rows.at("STATUS"), (Rows{{"1", "2", "3", "4", "5", "6", "7", "8", "9"}}));

    // Progress for slot 4: the range once, then one step per sheet.
    std::vector<std::pair<unsigned, long>> progress;
    for (const auto& m : notify.All()) {
        EXPECT_EQ(m.wParam, 4u);
        progress.push_back({m.message, static_cast<long>(m.lParam)});
    }
    // The range is 5, not 6, because the skipped SDSIGNAL table is not counted. Tables without
    // rows still get a sheet and a step of their own.
    EXPECT_EQ(progress, (std::vector<std::pair<unsigned, long>>{{WM_CONVERT_PROGRESS_RANGE, 5},
                                                                {WM_CONVERT_PROGRESS_POS, 1},
                                                                {WM_CONVERT_PROGRESS_POS, 2},
                                                                {WM_CONVERT_PROGRESS_POS, 3},
                                                                {WM_CONVERT_PROGRESS_POS, 4},
                                                                {WM_CONVERT_PROGRESS_POS, 5}}));
}

TEST_F(WorkbookSide, ShortRowsArePaddedAndLongRowsCut)
{
    // Two columns are fewer than either schema has, so the ALARM row needs three empty cells more
    // and the FUNCODE row ten.
    LoadTables({{"MY_FUNCODE_ALARM", {{"a", "b"}}}, {"FUNCODE", {{"1", "2"}}}}, 2);
    engine.WriteExcel(4, dir / "short.xls");
    ASSERT_TRUE(engine.Written());
    const auto book = world.Written().at(dir / "short.xls");
    EXPECT_EQ(book.rows.at("MY_FUNCODE_ALARM"), (Rows{{"a", "b", "", "", ""}}));
    EXPECT_EQ(book.rows.at("FUNCODE").front().size(), 12u);

    // Thirteen cells with a width of 12 lose the last one, so the row ends with "11" and not "12".
    const std::string cells[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    EXPECT_EQ(CConvertManage::MakeExcelRow(cells, 13, 12).size(), 12u);
    EXPECT_EQ(CConvertManage::MakeExcelRow(cells, 13, 12).back(), "11");
}

TEST_F(WorkbookSide, WriterFailuresAreReportedAndNothingIsReplaced)
{
    struct Case {
        const char* label;
        std::string failSheet, failRowCell;
        bool closeFails;
        std::string errorStart;
    };
    // Each case breaks a later stage than the one before: creating a sheet, writing a row, closing
    // the file. The row number in the second text counts data rows from 1 without the header, as
    // "bad" is in the second row of STATUS.
    const std::vector<Case> cases = {
        {"sheet refused", "STATUS", "", false, "创建工作表[STATUS]失败：sheet refused"},
        {"row refused", "", "bad", false, "写入工作表[STATUS]第2行失败：row refused"},
        {"file not written", "", "", true, "无法写入文件"},
    };
    LoadTables({{"ALARM", {{"1", "2", "3", "4", "5"}}}, {"STATUS", {{"ok", "", "", "", ""}, {"bad", "", "", "", ""}}}},
               5);
    for (const auto& c : cases) {
        // All three switches are set on each pass, which also clears the fault of the previous
        // case.
        world.failSheet = c.failSheet;
        world.failRowCell = c.failRowCell;
        world.closeFails = c.closeFails;
        engine.WriteExcel(4, dir / "x.xls");
        EXPECT_FALSE(engine.Written()) << c.label;
        // rfind with position 0 finds a match at the very start or none at all, so this compares
        // the beginning and leaves the rest of the text open.
        EXPECT_EQ(engine.WriteError().rfind(c.errorStart, 0), 0u) << c.label << ": " << engine.WriteError();
        EXPECT_TRUE(world.Written().empty()) << c.label;
    }
    // Of the three cases, just the last gets as far as closing; the first two must give up before
    // it.
    EXPECT_EQ(world.closeCalls.load(), 1) << "a workbook that failed half-way is never closed over the old file";
}

TEST_F(WorkbookSide, DatabaseWithoutKnownTablesOrNotADatabaseMakesNoWorkbook)
{
    // SDSIGNAL holds a row, so the refusal comes from the table names and not from a lack of data.
    LoadTables({{"SDSIGNAL", {{"1"}}}, {"other", {}}}, 1);
    engine.WriteExcel(4, dir / "none.xls");
    EXPECT_FALSE(engine.Written());
    EXPECT_EQ(engine.WriteError().rfind("没有可以转换的数据表", 0), 0u);
    EXPECT_TRUE(world.Written().empty());
}

} // namespace
} // namespace trelis::test
