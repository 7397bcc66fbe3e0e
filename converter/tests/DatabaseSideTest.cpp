// The drive-type database schema, writer and reader on real SQLite files.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace trelis::test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// These tests call the engine's steps directly on the test's thread, without queueing files:
// SetSheets fills a slot, WriteDatabase saves it, ReadDatabase loads one. Nothing has to be waited
// for.
class DatabaseSide : public ::testing::Test {
protected:
    TempDir dir;
    FakeWorkbooks world;
    CConvertManage engine{FakeServices(world)};

    // Uses slot 0 and pairs names with sheets by index. The path is returned even when the write
    // failed, so a test checks engine.Written() before it relies on the file.
    std::string Write(const std::vector<std::string>& names, const std::vector<Rows>& sheets,
                      const std::string& file = "out.kxdb")
    {
        engine.SetSheets(0, names, sheets);
        const std::string path = dir / file;
        engine.WriteDatabase(0, path);
        return path;
    }
};

TEST_F(DatabaseSide, EveryKindIsCreatedWithExactlyItsColumns)
{
    std::vector<std::string> names;
    std::vector<Rows> sheets;
    for (const auto& c : KindCases()) {
        names.push_back(c.table);
        // A sheet without rows still becomes a table, so the columns can be checked without any
        // data.
        sheets.push_back({});
    }
    const std::string path = Write(names, sheets);
    ASSERT_TRUE(engine.Written()) << engine.WriteError();
    Db db(path);
    for (const auto& c : KindCases()) {
        EXPECT_EQ(CConvertManage::GetDbSchema(c.table).kind, c.kind) << c.table;
        // The count must match the columns, since the insert statement has one placeholder for
        // each.
        EXPECT_EQ(CConvertManage::GetDbSchema(c.table).paramCount, static_cast<int>(c.columns.size()));
        // Each row of table_info describes one column; its first three fields are the number, the
        // name and the declared type.
        const auto info = db.Query("PRAGMA table_info(\"" + c.table + "\")");
        ASSERT_EQ(info.size(), c.columns.size()) << c.table;
        for (size_t i = 0; i < info.size(); ++i) {
            EXPECT_EQ(info[i][0], std::to_string(i));
            EXPECT_EQ(info[i][1], c.columns[i].first) << c.table;
            EXPECT_EQ(info[i][2], c.columns[i].second) << c.table;
        }
    }
}

// Kinds are tried in a fixed order and the first one found anywhere in the name wins, not the
// leftmost: ALARM_FUNCODE is 0 because FUNCODE is tried before ALARM, and STATUS_ALARM is 1
// because ALARM is tried before STATUS. Case matters, and -1 means no kind.
TEST(DatabaseSchema, KindIsTheFirstSubstringInOrder)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"ALARM_FUNCODE", 0}, {"FUNCODE_2", 0}, {"MY_ETHSIGNAL", 3}, {"STATUS_ALARM", 1},
        {"SDSIGNAL", -1},     {"Sheet3", -1},   {"funcode", -1},     {"MACHINE_LIST", 5},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(CConvertManage::GetDbSchema(name).kind, kind) << name;
}

TEST_F(DatabaseSide, KnownSheetsBecomeTablesAndTheOthersAreSkipped)
{
    const std::string path =
        Write({"FUNCODE_2", "STATUS", "Sheet3"}, {{{"1", "2", "3"}}, {{"a", "b", "c"}, {"d", "e", "f"}}, {{"zz"}}});
    ASSERT_TRUE(engine.Written()) << engine.WriteError();
    Db db(path);
    // A table keeps the sheet's full name, here FUNCODE_2, not the name of its kind. An unknown
    // sheet does no harm as long as another one is known.
    EXPECT_EQ(db.Tables(), (std::vector<std::string>{"FUNCODE_2", "STATUS"}));
    // Fewer columns than the kind: the rest stay NULL.
    EXPECT_EQ(db.Query("SELECT * FROM STATUS"),
              (Rows{{"a", "b", "c", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"},
                    {"d", "e", "f", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"}}));
    EXPECT_EQ(db.Query("SELECT typeof(ethAddr), ethAddr FROM FUNCODE_2"), (Rows{{"integer", "1"}}))
        << "text values take the columns' affinity";
}

TEST_F(DatabaseSide, ColumnsBeyondTheKindAreNotStored)
{
    // Fourteen cells for twelve columns: the last two are dropped without an error. The fifth
    // column is REAL, so the text 4 is stored as a number and read back as 4.0.
    Rows sheet = {{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"}};
    const std::string path = Write({"FUNCODE"}, {sheet});
    ASSERT_TRUE(engine.Written());
    Db db(path);
    EXPECT_EQ(db.Query("SELECT * FROM FUNCODE"),
              (Rows{{"0", "1", "2", "3", "4.0", "5", "6", "7", "8", "9", "10", "11"}}))
        << "REAL affinity";
}

TEST_F(DatabaseSide, AnExistingOutputIsReplacedNotAddedTo)
{
    const std::string path = dir / "out.kxdb";
    {
        Db old(path);
        old.Exec("CREATE TABLE OLDTABLE(x)");
    }
    Write({"ALARM"}, {{{"1", "E01", "over", "why", "fix"}}});
    ASSERT_TRUE(engine.Written());
    Db db(path);
    EXPECT_EQ(db.Tables(), std::vector<std::string>{"ALARM"});
    // The listing also shows that no temporary or journal file stays beside the output.
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.kxdb"});
}

TEST_F(DatabaseSide, AFailedWriteKeepsTheOldOutputAndLeavesNoPartialFile)
{
    const std::string path = dir / "out.kxdb";
    {
        Db old(path);
        old.Exec("CREATE TABLE OLDTABLE(x)");
    }
    // Kept as bytes rather than as a table list, so any touch on the old file's content would
    // show.
    const std::string before = ReadTextFile(path);
    // The second FUNCODE sheet's table exists already: its creation fails.
    Write({"FUNCODE", "FUNCODE"}, {{{"1"}}, {{"2"}}});
    // The first FUNCODE table had been created when the second failed, so the write stopped midway
    // with a partial database to discard.
    EXPECT_FALSE(engine.Written());
    // rfind from position 0 tests for a prefix; the detail after it is left open.
    EXPECT_EQ(engine.WriteError().rfind("创建数据表[FUNCODE]失败：", 0), 0u) << engine.WriteError();
    EXPECT_EQ(ReadTextFile(path), before);
    EXPECT_EQ(ListFolder(dir.path()), std::vector<std::string>{"out.kxdb"});
}

TEST_F(DatabaseSide, AMissingOutputFolderFailsWithItsReason)
{
    // The folder gone does not exist and the writer does not create it; the message names the full
    // output path.
    Write({"ALARM"}, {{{"1"}}}, "gone/out.kxdb");
    EXPECT_FALSE(engine.Written());
    EXPECT_EQ(engine.WriteError().rfind("无法创建文件" + (dir / "gone/out.kxdb"), 0), 0u) << engine.WriteError();
}

TEST_F(DatabaseSide, OnlyUnknownSheetNamesIsAFailure)
{
    // SDSIGNAL resembles COMSIGNAL and ETHSIGNAL but contains no kind's name, so nothing is left
    // to write. That must not end in an empty database.
    Write({"Sheet1", "SDSIGNAL"}, {{{"1"}}, {{"2"}}});
    EXPECT_FALSE(engine.Written());
    EXPECT_FALSE(engine.WriteError().empty());
    EXPECT_TRUE(ListFolder(dir.path()).empty());
}

TEST_F(DatabaseSide, SheetNamesCannotChangeWhatAStatementDoes)
{
    // Each name contains a kind, so none is skipped and each reaches the SQL text. STATUS comes
    // first, so its table and row exist when the later names are used: a name that broke out of
    // its quotes would drop the table or delete the row.
    const std::vector<std::string> names = {
        "STATUS",
        "FUNCODE\"(a);DROP TABLE STATUS;--",
        "ALARM x; DELETE FROM STATUS",
        "COMSIGNAL'q",
    };
    const std::string path = Write(names, {{{"keep"}}, {{"1"}}, {{"2"}}, {{"3"}}});
    ASSERT_TRUE(engine.Written()) << engine.WriteError();
    Db db(path);
    auto tables = db.Tables();
    std::sort(tables.begin(), tables.end());
    auto expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(db.Query("SELECT staNum FROM STATUS"), (Rows{{"keep"}}));

    // Read back under the same names.
    std::string message;
    // Reading puts the stored names into statements again, so they need the same quoting. Slot 1
    // keeps the sheets still in slot 0 out of the count.
    ASSERT_TRUE(engine.ReadDatabase(path, 1, &message)) << message;
    EXPECT_EQ(engine.TableNames(1).size(), names.size());
}

TEST_F(DatabaseSide, ReaderListsTablesAlphabeticallyWithNullAsEmpty)
{
    const std::string path = dir / "in.kxdb";
    {
        Db db(path);
        // Created first but listed last: the reader's order is by name, so STATUS gets index 2.
        db.Exec("CREATE TABLE STATUS(a, b)");
        db.Exec("CREATE TABLE ALARM(a)");
        db.Exec("CREATE TABLE FUNCODE(a, b, c)");
        db.Exec("INSERT INTO STATUS VALUES('x', NULL)");
        db.Exec("INSERT INTO STATUS VALUES(3, '中文')");
        // An empty text and a NULL both come back as an empty cell; the reader does not keep the
        // difference.
        db.Exec("INSERT INTO FUNCODE VALUES(1.5, '', 'z')");
    }
    std::string message;
    ASSERT_TRUE(engine.ReadDatabase(path, 2, &message));
    EXPECT_EQ(message, ".kxdb数据读取成功！");
    EXPECT_EQ(engine.TableNames(2), (std::vector<std::string>{"ALARM", "FUNCODE", "STATUS"}));
    // ALARM has no rows, yet it keeps its place in the list.
    EXPECT_EQ(engine.GetTableSize(2, 0).nRow, 0);
    EXPECT_EQ(engine.GetTableSize(2, 1).nCol, 3);
    EXPECT_EQ(engine.TableCells(2, 1), (std::vector<std::string>{"1.5", "", "z"}));
    EXPECT_EQ(engine.GetTableSize(2, 2).nRow, 2);
    // Cells lie in one list, row after row: the cell at row r, column c is at r * nCol + c, so row
    // 1, column 0 is at 2 and holds 3.
    EXPECT_EQ(engine.TableCells(2, 2), (std::vector<std::string>{"x", "", "3", "中文"}));

    // A second database on the same slot keeps only its own tables.
    const std::string other = dir / "other.kxdb";
    {
        Db db(other);
        db.Exec("CREATE TABLE MACHINE_LIST(a)");
    }
    ASSERT_TRUE(engine.ReadDatabase(other, 2, &message));
    EXPECT_EQ(engine.TableNames(2), std::vector<std::string>{"MACHINE_LIST"});
}

// A real is read as SQLite writes it where that text gives the value back, and with every digit
// where SQLite's fifteen would lose some, so that a workbook round trip keeps the value.
TEST_F(DatabaseSide, RealsAreReadWithoutLosingDigits)
{
    // With fifteen digits 0.1 + 0.2 would read 0.3, a different double, so it needs seventeen; 1.0
    // / 3.0 needs sixteen. The exponent shows which form was used: e+16 is SQLite's own text, E+19
    // the longer one.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {50.5, "50.5"},
        {0.1, "0.1"},
        {1e16, "1.0e+16"},
        {1.5e-7, "1.5e-07"},
        {0.1 + 0.2, "0.30000000000000004"},
        {216.7673815861544, "216.7673815861544"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.0 / 3.0 * 1e20, "-6.666666666666666E+19"},
    };
    const std::string path = dir / "reals.kxdb";
    {
        Db db(path);
        db.Exec("CREATE TABLE FUNCODE(v REAL)");
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db.db, "INSERT INTO FUNCODE VALUES(?)", -1, &st, nullptr), SQLITE_OK);
        for (const auto& c : cases) {
            // Bound as a double instead of being written into the SQL, so the stored value is
            // exactly the one in the table, with no decimal text in between.
            sqlite3_bind_double(st, 1, c.value);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            // A statement that has been stepped takes no new binding until it is reset.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    std::string message;
    ASSERT_TRUE(engine.ReadDatabase(path, 1, &message)) << message;
    const std::vector<std::string> cells = engine.TableCells(1, 0);
    // Fatal, because the loop below indexes cases by the number of cells.
    ASSERT_EQ(cells.size(), std::size(cases));
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i], cases[i].text) << i;
        // Exact equality is meant here: the text must give back the same double, not one close to
        // it.
        EXPECT_EQ(std::strtod(cells[i].c_str(), nullptr), cases[i].value) << cells[i];
    }
}

TEST_F(DatabaseSide, ReaderRefusesMissingFilesAndFilesThatAreNoDatabase)
{
    std::string message;
    const std::string missing = dir / "missing.kxdb";
    // SQLite's default way of opening creates a file that is missing, so the reader has to report
    // this case instead of returning an empty database.
    EXPECT_FALSE(engine.ReadDatabase(missing, 0, &message));
    EXPECT_EQ(message, missing + " 文件打开失败! 请检查文件是否被占用！");

    const std::string text = dir / "text.kxdb";
    WriteTextFile(text, "this is a text file, long enough to be mistaken for nothing in particular.\n");
    message.clear();
    // SQLite looks at a file's header on first access, not on opening, so a text file can open
    // without an error and be recognised only afterwards.
    EXPECT_FALSE(engine.ReadDatabase(text, 0, &message));
    EXPECT_EQ(message.rfind("不是有效的.kxdb数据库文件！", 0), 0u) << message;
    EXPECT_TRUE(engine.TableNames(0).empty());
}

TEST_F(DatabaseSide, ADatabaseThatAnotherProgramHoldsIsReportedInUseNotInvalid)
{
    const std::string path = dir / "busy.kxdb";
    Db other(path);
    other.Exec("CREATE TABLE STATUS(a)");
    // Another program in the middle of writing it: no reader gets in until it commits.
    other.Exec("BEGIN EXCLUSIVE");
    other.Exec("INSERT INTO STATUS VALUES('x')");
    std::string message;
    // The lock is released further down on this same thread, so the reader has to give up after a
    // limited time; waiting for the commit would never end.
    EXPECT_FALSE(engine.ReadDatabase(path, 0, &message));
    EXPECT_EQ(message, path + " 文件打开失败! 请检查文件是否被占用！");
    other.Exec("COMMIT");
    // The failed attempt leaves nothing in the slot or on the file that prevents a second one.
    EXPECT_TRUE(engine.ReadDatabase(path, 0, &message)) << message;
}

TEST_F(DatabaseSide, WrittenTablesReadBackCellForCell)
{
    // Both rows fill all nine columns, so no NULL padding is involved. The second row checks that
    // empty cells survive, the first that numbers return in the same text, with no .0 added.
    const Rows status = {{"1", "100", "200", "U", "电压", "-1", "1", "0", "1"}, {"2", "", "", "", "", "", "", "", ""}};
    const std::string path = Write({"STATUS"}, {status});
    ASSERT_TRUE(engine.Written());
    std::string message;
    ASSERT_TRUE(engine.ReadDatabase(path, 3, &message));
    ASSERT_EQ(engine.TableNames(3), std::vector<std::string>{"STATUS"});
    // TableCells returns one flat list, so the two rows are joined in the same order into 18
    // cells.
    std::vector<std::string> flat;
    for (const auto& r : status)
        flat.insert(flat.end(), r.begin(), r.end());
    EXPECT_EQ(engine.TableCells(3, 0), flat);
}

TEST(DatabaseStatements, IdentifiersAreQuotedInEveryStatement)
{
    // A double quote inside a name is doubled, as SQL requires, so it cannot end the identifier.
    EXPECT_EQ(CConvertManage::QuoteIdentifier("A\"B"), "\"A\"\"B\"");
    EXPECT_EQ(CConvertManage::BuildCreateTableSql("ALARM", "(x INT)"), "CREATE  TABLE  \"ALARM\"(x INT)");
    // Five placeholders for ALARM's five columns: cell values are bound and never become part of
    // the statement's text.
    EXPECT_EQ(CConvertManage::BuildInsertSql("ALARM", CConvertManage::GetDbSchema("ALARM").params),
              "INSERT INTO \"ALARM\"  VALUES(?,?,?,?,?)");
}

} // namespace
} // namespace trelis::test
