// Whole conversions through the real workbook layer: a parameter workbook written by an
// independent writer (xlwt) becomes a database of the fixed tables, and databases (ours and the
// shipped drive-type databases) go to workbooks and back without losing what they hold.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace trelis::test {
namespace {

// A cell as SQLite holds it: its storage class and its text.
struct Cell {
    std::string type; // "integer", "real", "text", "null", "blob"
    std::string text;
    bool operator==(const Cell& o) const { return type == o.type && text == o.text; }
};

struct Table {
    std::vector<std::pair<std::string, std::string>> columns; // name, declared type
    std::vector<std::vector<Cell>> rows;
};

using Tables = std::map<std::string, Table>;

std::ostream& operator<<(std::ostream& os, const Cell& c) { return os << c.type << ":'" << c.text << "'"; }

Tables ReadTables(const std::string& path)
{
    Tables out;
    Db db(path);
    for (const auto& name : db.Tables()) {
        Table& t = out[name];
        for (const auto& info : db.Query("PRAGMA table_info(" + CConvertManage::QuoteIdentifier(name) + ")"))
            t.columns.emplace_back(info[1], info[2]);
        sqlite3_stmt* st = nullptr;
        const std::string sql = "SELECT * FROM " + CConvertManage::QuoteIdentifier(name) + " ORDER BY rowid";
        if (sqlite3_prepare_v2(db.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db.db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int j = 0; j < sqlite3_column_count(st); ++j) {
                static const char* kTypes[] = {"", "integer", "real", "text", "blob", "null"};
                const int type = sqlite3_column_type(st, j);
                if (type == SQLITE_FLOAT) { // every digit, so a changed last digit shows
                    char exact[40];
                    std::snprintf(exact, sizeof exact, "%.17g", sqlite3_column_double(st, j));
                    row.push_back({kTypes[type], exact});
                    continue;
                }
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, j));
                row.push_back({kTypes[type], text ? text : ""});
            }
            t.rows.push_back(row);
        }
        sqlite3_finalize(st);
    }
    return out;
}

std::vector<std::string> Names(const Tables& tables)
{
    std::vector<std::string> names;
    for (const auto& [name, t] : tables)
        names.push_back(name);
    return names;
}

// What a workbook round trip makes of a database cell by the reading rules: an SQL NULL is read
// from the database as an empty text, and a text read from a workbook is trimmed of blanks.
Cell AfterWorkbook(const Cell& c)
{
    if (c.type == "null")
        return {"text", ""};
    if (c.type != "text")
        return c;
    const auto b = c.text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {"text", ""};
    return {"text", c.text.substr(b, c.text.find_last_not_of(" \t\r\n") - b + 1)};
}

// The rows a table has after a workbook round trip: every cell as AfterWorkbook makes it, and a
// row whose cells are all empty dropped, as the workbook reader drops a row of empty cells.
std::vector<std::vector<Cell>> AfterWorkbook(const std::vector<std::vector<Cell>>& rows)
{
    std::vector<std::vector<Cell>> out;
    for (const auto& row : rows) {
        std::vector<Cell> mapped;
        bool filled = false;
        for (const auto& c : row) {
            mapped.push_back(AfterWorkbook(c));
            filled = filled || !(mapped.back() == Cell{"text", ""});
        }
        if (filled)
            out.push_back(mapped);
    }
    return out;
}

// Compares a table after a round trip with what it was before, cell by cell.
void ExpectCameBack(const std::string& name, const Table& before, const Table& after)
{
    EXPECT_EQ(after.columns, before.columns) << name;
    const auto expected = AfterWorkbook(before.rows);
    ASSERT_EQ(after.rows.size(), expected.size()) << name;
    for (size_t r = 0; r < expected.size(); ++r) {
        for (size_t j = 0; j < expected[r].size(); ++j)
            EXPECT_EQ(after.rows[r][j], expected[r][j]) << name << " row " << r << " column " << j;
    }
}

class EndToEnd : public ::testing::Test {
protected:
    TempDir dir;

    static bool HaveIndependentWriter()
    {
        return std::system("/usr/bin/python3 -c 'import xlwt' >/dev/null 2>&1") == 0;
    }
    static bool MakeWorkbook(const std::string& kind, const std::string& path)
    {
        const std::string cmd =
            "/usr/bin/python3 '" TRELIS_WORKBOOK_TEST_DIR "/make_sample_workbook.py' '" + kind + "' '" + path + "'";
        return std::system(cmd.c_str()) == 0;
    }

    // One batch through a real engine (real reader, writer and SQLite) into folder; every file
    // is expected to convert unless expectSuccess is false.
    std::vector<tagLoadResult> Convert(const std::vector<std::string>& inputs, const fs::path& folder,
                                       bool expectSuccess = true)
    {
        fs::create_directories(folder);
        RecordingNotify notify;
        CConvertManage engine;
        engine.SetNotify(&notify);
        engine.SetSavePath(folder.string());
        engine.AddFiles(inputs);
        EXPECT_TRUE(notify.WaitDone(1));
        auto results = engine.GetResults();
        EXPECT_EQ(results.size(), inputs.size());
        for (const auto& r : results) {
            if (!expectSuccess)
                break;
            EXPECT_TRUE(r.bSuccess) << r.strPath << ": " << r.strMessage;
            EXPECT_EQ(r.strMessage, "保存文件成功！") << r.strPath;
        }
        return results;
    }
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(EndToEnd, ParameterWorkbookOfAnotherWriterBecomesTheFixedTablesAndComesBackTheSame)
{
    if (!HaveIndependentWriter())
        GTEST_SKIP() << "python3-xlwt not installed";
    const std::string book = dir / "drive.xls";
    ASSERT_TRUE(MakeWorkbook("drive", book));

    Convert({book}, dir.path() / "db");
    const std::string first = (dir.path() / "db" / "drive.kxdb").string();
    const Tables tables = ReadTables(first);
    // Notes and SDSIGNAL have no kind.
    ASSERT_EQ(Names(tables),
              (std::vector<std::string>{"ALARM", "COMSIGNAL", "ETHSIGNAL", "FUNCODE_100", "MACHINE_LIST", "STATUS"}));
    for (const auto& kind : KindCases()) {
        for (const auto& [name, table] : tables) {
            if (CConvertManage::GetDbSchema(name).kind == kind.kind) {
                EXPECT_EQ(table.columns, kind.columns) << name;
            }
        }
    }

    Db db(first);
    EXPECT_EQ(
        db.Query("SELECT * FROM FUNCODE_100"),
        (Rows{{"功能码组", "P00", "基本功能组", "", "", "", "", "", "", "", "", ""},
              {"0", "0", "P00.00", "速度控制模式", "1.0", "1", "0", "0", "0", "2", "",
               "0:无速度传感器矢量控制\n1:V/F控制"},
              {"3", "3", "P00.03", "最大输出频率", "50.5", "100", "1", "1", "P00.04", "400", "Hz", "P00.04~400.00Hz"},
              {"", "", "", "", "", "", "", "", "", "", "", ""},
              {"4", "4", "P00.04", "O'Brien", "0.1", "-1", "0", "1", "-32768", "65535", "%", "tab\tinside"},
              {"5", "5", "P00.05", "sum", "0.3", "1", "0", "1", "0.0001", "10000000000000000", "0.0001", "1E+16"}}))
        << "blank rows dropped, a row of blanks kept, texts trimmed (the ideographic space too)";
    EXPECT_EQ(db.Query("SELECT typeof(ethAddr), typeof(defaultVal), typeof(funCode) FROM FUNCODE_100 WHERE rowid = 2"),
              (Rows{{"integer", "real", "text"}}));
    // Numbers arrive in the notation a spreadsheet shows (in the text columns) and with every digit.
    EXPECT_EQ(db.Query("SELECT defaultVal = 0.1 + 0.2, typeof(minVal), minVal = 0.0001, typeof(maxVal), typeof(unit), "
                       "typeof(details) FROM FUNCODE_100 WHERE rowid = 6"),
              (Rows{{"1", "real", "1", "integer", "text", "text"}}));
    EXPECT_EQ(db.Query("SELECT * FROM ALARM"), (Rows{{"1", "E001", "加速过电流", "加速太快", "延长加速时间"},
                                                     {"/", "", "", "或电网电压偏低", "检查输入电源"}}));
    EXPECT_EQ(db.Query("SELECT unit, preUnitBasicVal FROM COMSIGNAL"), (Rows{{"Hz", ""}, {"NULL", ""}}));
    EXPECT_EQ(db.Query("SELECT * FROM ETHSIGNAL"), (Rows{{"12290", "1", "运行频率", "100", "1", "Hz", "40000", "0", "0",
                                                          "P00.00", "0", "1", "5000", "1", "输出频率"}}))
        << "the column beyond the kind is not stored";
    EXPECT_EQ(db.Query("SELECT * FROM STATUS"),
              (Rows{{"1", "12290", "12290", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"},
                    {"2", "12291", "12291", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>", "<NULL>"}}))
        << "columns the sheet does not have stay NULL";
    EXPECT_EQ(db.Query("SELECT machineName, unsupportLan FROM MACHINE_LIST"), (Rows{{"KV300", "EN"}}));

    // Back to a workbook, one sheet per table in name order, and again to a database.
    Convert({first}, dir.path() / "xls");
    const std::string again = (dir.path() / "xls" / "drive.xls").string();
    {
        auto reader = CreateXlsReader();
        std::string error;
        ASSERT_TRUE(reader->Open(again, error)) << error;
        std::vector<std::string> sheets;
        for (int i = 0; i < reader->GetSheetCount(); ++i)
            sheets.push_back(reader->GetSheetName(i));
        EXPECT_EQ(sheets, Names(tables));
    }
    Convert({again}, dir.path() / "db2");
    const Tables second = ReadTables((dir.path() / "db2" / "drive.kxdb").string());
    ASSERT_EQ(Names(second), Names(tables));
    // What changes: the NULLs of the narrow STATUS sheet come back as empty texts, and the
    // FUNCODE row of blanks, empty texts in the database, is an empty row of the workbook.
    for (const auto& [name, table] : tables)
        ExpectCameBack(name, table, second.at(name));
    EXPECT_EQ(second.at("FUNCODE_100").rows.size(), 5u);
}

// A worksheet whose row 1 is blank: row 1 is its header row all the same, so every data row
// below it reaches the database.
TEST_F(EndToEnd, WorkbookWhoseFirstRowIsBlankConvertsWithNoRowLost)
{
    const std::string book = dir / "blank.xls";
    {
        auto writer = CreateXlsWriter();
        std::string error;
        ASSERT_TRUE(writer->Create(book, error)) << error;
        ASSERT_TRUE(writer->AddSheet("STATUS", {"", "", ""}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"1", "12290", "12290"}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"2", "12291", "12291"}, error)) << error;
        ASSERT_TRUE(writer->AddSheet("ALARM", {"", "", "", "", ""}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"", "", "", "", ""}, error)) << error;
        ASSERT_TRUE(writer->AddRow({"1", "E001", "过电流", "加速太快", "延长加速时间"}, error)) << error;
        ASSERT_TRUE(writer->Close(error)) << error;
    }
    Convert({book}, dir.path() / "db");
    Db db((dir.path() / "db" / "blank.kxdb").string());
    EXPECT_EQ(db.Query("SELECT staNum, ethAddr, comAddr FROM STATUS"),
              (Rows{{"1", "12290", "12290"}, {"2", "12291", "12291"}}));
    EXPECT_EQ(db.Query("SELECT * FROM ALARM"), (Rows{{"1", "E001", "过电流", "加速太快", "延长加速时间"}}));
}

TEST_F(EndToEnd, ShippedDatabasesGoToWorkbooksAndBackWithoutLoss)
{
    std::vector<std::string> shipped;
    const fs::path folder = KIVORA_TEST_PROGRAM_DIR "/Database";
    if (fs::is_directory(folder)) {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".kxdb")
                shipped.push_back(e.path().string());
        }
    }
    if (shipped.empty())
        GTEST_SKIP() << "no drive-type databases in " << folder;
    ASSERT_LE(shipped.size(), static_cast<size_t>(CONVERT_SLOT_COUNT));
    std::sort(shipped.begin(), shipped.end());

    Convert(shipped, dir.path() / "xls");
    std::vector<std::string> books;
    for (const auto& path : shipped)
        books.push_back((dir.path() / "xls" / fs::path(path).stem()).string() + ".xls");
    Convert(books, dir.path() / "db");

    for (const auto& path : shipped) {
        SCOPED_TRACE(path);
        const Tables before = ReadTables(path);
        const Tables after = ReadTables((dir.path() / "db" / fs::path(path).filename()).string());
        for (const auto& [name, table] : before) {
            // A table of no kind on either side (SDSIGNAL) is never written by the converter.
            const bool carried =
                CConvertManage::GetDbSchema(name).kind >= 0 && CConvertManage::GetExcelSchema(name).kind >= 0;
            ASSERT_EQ(after.count(name), carried ? 1u : 0u) << name;
            if (!carried)
                continue;
            ExpectCameBack(name, table, after.at(name));
            EXPECT_EQ(after.at(name).rows.size(), table.rows.size()) << name << ": no row is dropped";
        }
        EXPECT_EQ(after.size(), before.size() - before.count("SDSIGNAL"));
    }
}

TEST_F(EndToEnd, DamagedWorkbooksAndFilesThatAreNoDatabaseFailWithTheirTextsAndLeaveNothing)
{
    const fs::path in = dir.path() / "in";
    const fs::path out = dir.path() / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header.resize(4096, '\x07');
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.xls", ""},
        {"text.xls", "ethAddr,comAddr\n1,2\n"},
        {"truncated.xls", header},
        {"empty.kxdb", ""},
        {"text.kxdb", "SQLite format 2? no, a text file long enough to be no database at all.\n"},
    };
    std::vector<std::string> inputs;
    for (const auto& [name, content] : files) {
        inputs.push_back((in / name).string());
        WriteTextFile(inputs.back(), content);
    }
    // An older output of the same name stays as it was.
    WriteTextFile((out / "text.kxdb").string(), "older output");

    const auto results = Convert(inputs, out, false);
    ASSERT_EQ(results.size(), files.size());
    for (const auto& r : results) {
        EXPECT_FALSE(r.bSuccess) << r.strPath;
        const bool workbook = CConvertManage::EndsWith(r.strPath, ".xls");
        // SQLite takes an empty file for an empty database: it has no table to convert.
        const std::string start = workbook ? "Excel文件打开失败！"
                                  : CConvertManage::FileNameOf(r.strPath) == "empty.kxdb"
                                      ? "保存数据文件失败！没有可以转换的数据表"
                                      : "不是有效的.kxdb数据库文件！";
        EXPECT_EQ(r.strMessage.rfind(start, 0), 0u) << r.strPath << ": " << r.strMessage;
        if (workbook) {
            EXPECT_NE(r.strMessage.find(r.strPath), std::string::npos) << "the text names the file: " << r.strMessage;
        }
    }
    EXPECT_EQ(ListFolder(out), std::vector<std::string>{"text.kxdb"});
    EXPECT_EQ(ReadTextFile((out / "text.kxdb").string()), "older output");
}

} // namespace
} // namespace trelis::test
