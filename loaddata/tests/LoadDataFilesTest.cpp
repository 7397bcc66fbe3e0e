// What one load makes of each kind of file: cells, table names, empty, damaged and foreign files.

#include "KXLoadData.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <unistd.h>

namespace {

using namespace kxtest;

constexpr const char* kLoaded = "IDS_CDlgloadResult_str12";
// The leading blank is part of the expected message; the comparisons are exact, so dropping it
// would fail the tests.
constexpr const char* kCannotOpen = " IDS_CDlgloadResult_str10";

// GoogleTest builds a new fixture for each test, so no grids or results carry over from one test
// to the next. Within one test, loader and rec are shared by all its loads, and rec goes on
// collecting messages.
class LoadDataFiles : public ::testing::Test {
protected:
    TempDir dir;
    CKXLoadData loader;
    Recorder rec;

    // Loads the files and returns the FILE_DONE size of each index.
    std::vector<int> Load(const std::vector<std::string>& paths)
    {
        EXPECT_TRUE(LoadFiles(loader, rec, paths));
        // -1 marks an index for which no FILE_DONE came, which keeps it apart from a reported size
        // of 0, as a missing file gives.
        std::vector<int> sizes(paths.size(), -1);
        // In a FILE_DONE message a is the file index and b the size. The range check keeps a stray
        // index from writing outside the vector; if an index came twice, the later size would win.
        for (const auto& m : rec.messages())
            if (m.msg == LOAD_MSG_FILE_DONE && m.a >= 0 && m.a < static_cast<int>(sizes.size()))
                sizes[m.a] = m.b;
        return sizes;
    }
};

// SQL NULL must arrive as the text "NULL" and an empty string as "", so the two stay distinct in
// the grid. Numbers arrive as SQLite's text for them, and 'text' stays text although its column is
// declared REAL.
TEST_F(LoadDataFiles, ReadsEveryCellAsTextWithoutHeaderRow)
{
    const std::string path = dir.file("en_VQ7400.kxdb");
    const std::string cjk = "\xE5\x8F\x82\xE6\x95\xB0"; // two characters
    MakeDatabase(path, {
                           "CREATE TABLE T (a INT, b TEXT, c REAL)",
                           "INSERT INTO T VALUES (1, 'x', NULL)",
                           "INSERT INTO T VALUES (NULL, '', 2.5)",
                           "INSERT INTO T VALUES (-7, '" + cjk + "', 'text')",
                       });
    const auto sizes = Load({path});

    const tagLoadResult r = loader.getResult(0);
    EXPECT_TRUE(r.bSuccess);
    EXPECT_EQ(r.szMessage, kLoaded);
    EXPECT_EQ(r.szPath, path);
    // The size sent with FILE_DONE is that of the file on disk, not of the data read from it.
    EXPECT_EQ(sizes[0], static_cast<int>(std::filesystem::file_size(path)));

    CStdStringArray* g = loader.getTableDataBuffer(0, "T");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getCol(), 3);
    EXPECT_EQ(g->getRow(), 3);
    // The empty string at row 2, column 1 is only a placeholder: the loop skips that cell, and the
    // check after it compares the cell with cjk. The array is indexed by row first, while Cell
    // takes the column first.
    const char* expected[3][3] = {{"1", "x", "NULL"}, {"NULL", "", "2.5"}, {"-7", "", "text"}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!(row == 2 && col == 1)) {
                EXPECT_EQ(Cell(g, col, row), expected[row][col]) << col << "," << row;
            }
        }
    }
    EXPECT_EQ(Cell(g, 1, 2), cjk);

    // The file's only table is also its last grid.
    CStdStringArray* last = loader.getDataBuffer(0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Cell(last, 0, 2), "-7");
}

// The limit counts UTF-16 units, not bytes or characters. 600 letters are cut to 511. Each CJK
// character takes 3 bytes but one unit, so 511 of them, 1533 bytes, are kept. 510 letters and an
// emoji make 512 units, so the whole emoji goes and 510 letters stay. The last row has exactly 511
// units and passes uncut.
TEST_F(LoadDataFiles, LongValuesAreCutTo511Utf16Units)
{
    const std::string path = dir.file("long.kxdb");
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string cjk = "\xE5\x8F\x82";
    std::string cjkLong;
    for (int i = 0; i < 600; ++i)
        cjkLong += cjk;
    MakeDatabase(path, {
                           "CREATE TABLE T (v TEXT)",
                           "INSERT INTO T VALUES ('" + std::string(600, 'a') + "')",
                           "INSERT INTO T VALUES ('" + cjkLong + "')",
                           "INSERT INTO T VALUES ('" + std::string(510, 'b') + emoji + "')",
                           "INSERT INTO T VALUES ('" + std::string(511, 'c') + "')",
                       });
    Load({path});
    CStdStringArray* g = loader.getTableDataBuffer(0, "T");
    std::string cjk511;
    for (int i = 0; i < 511; ++i)
        cjk511 += cjk;
    EXPECT_EQ(Cell(g, 0, 0), std::string(511, 'a'));
    EXPECT_EQ(Cell(g, 0, 1), cjk511);
    EXPECT_EQ(Cell(g, 0, 2), std::string(510, 'b')); // a surrogate pair is never split
    EXPECT_EQ(Cell(g, 0, 3), std::string(511, 'c'));
}

// Each table stores its own name as its only cell, so a table read under a wrongly quoted name, or
// put in another table's grid, shows up as a wrong cell.
TEST_F(LoadDataFiles, OddTableNamesAreReadLikeAnyOther)
{
    const std::string path = dir.file("names.kxdb");
    const std::vector<std::string> names = {
        "with blank",  "quo\"te", "two\"\"quotes", "semi;colon", "single'quote", "\xE5\x8F\x82\xE6\x95\xB0",
        "FUNCODE_100", "select",
    };
    std::vector<std::string> sql;
    for (const auto& n : names) {
        // SQL doubles a quote inside a quoted name: quo"te becomes "quo""te", and the two quotes
        // in a row of another name become four. Quoting is also what lets the keyword select serve
        // as a table name.
        std::string q = "\"";
        for (char ch : n)
            q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        q += "\"";
        sql.push_back("CREATE TABLE " + q + " (v TEXT)");
        std::string value = n;
        // Inside a string literal it is the single quote that is doubled, so single'quote is
        // written as 'single''quote'.
        std::string escaped;
        for (char ch : value)
            escaped += ch == '\'' ? std::string("''") : std::string(1, ch);
        sql.push_back("INSERT INTO " + q + " VALUES ('" + escaped + "')");
    }
    MakeDatabase(path, sql);
    Load({path});
    EXPECT_TRUE(loader.getResult(0).bSuccess);
    for (const auto& n : names) {
        CStdStringArray* g = loader.getTableDataBuffer(0, n);
        EXPECT_EQ(g->getRow(), 1) << n;
        EXPECT_EQ(Cell(g, 0, 0), n);
    }
    // Names are compared exactly.
    EXPECT_EQ(loader.getTableDataBuffer(0, "funcode_100")->getRow(), 0);
}

TEST_F(LoadDataFiles, DatabaseWithoutTablesLoads)
{
    const std::string noTable = dir.file("none.kxdb");
    // Creating and dropping a table leaves a real database file with an empty schema, as opposed
    // to the file of zero length below.
    MakeDatabase(noTable, {"PRAGMA user_version = 3", "CREATE TABLE gone (v)", "DROP TABLE gone"});
    const std::string zeroBytes = dir.file("zero.kxdb"); // SQLite's empty database
    WriteFile(zeroBytes, "");
    Load({noTable, zeroBytes});
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(loader.getResult(i).bSuccess) << i;
        EXPECT_EQ(loader.getResult(i).szMessage, kLoaded);
        // Without any table the last grid still exists and is 0 by 0, so callers can read its size
        // without a null check.
        EXPECT_EQ(loader.getDataBuffer(i)->getRow(), 0);
        EXPECT_EQ(loader.getDataBuffer(i)->getCol(), 0);
    }
}

// Grids are kept by file index and table name together. If the name alone were the key, the second
// file would overwrite "from a" in the grid of the first.
TEST_F(LoadDataFiles, TablesOfTheSameNameInTwoFilesKeepSeparateGrids)
{
    const std::string a = dir.file("en_A.kxdb");
    const std::string b = dir.file("en_B.kxdb");
    MakeDatabase(a, {"CREATE TABLE FUNCODE (v)", "INSERT INTO FUNCODE VALUES ('from a')"});
    MakeDatabase(b, {"CREATE TABLE FUNCODE (v)", "INSERT INTO FUNCODE VALUES ('from b')",
                     "INSERT INTO FUNCODE VALUES ('b again')", "CREATE TABLE STATUS (s)"});
    Load({a, b});
    CStdStringArray* ga = loader.getTableDataBuffer(0, "FUNCODE");
    CStdStringArray* gb = loader.getTableDataBuffer(1, "FUNCODE");
    ASSERT_NE(ga, gb);
    EXPECT_EQ(ga->getRow(), 1);
    EXPECT_EQ(Cell(ga, 0, 0), "from a");
    EXPECT_EQ(gb->getRow(), 2);
    EXPECT_EQ(Cell(gb, 0, 1), "b again");
    EXPECT_EQ(loader.getTableDataBuffer(0, "STATUS")->getCol(), 0); // file a has none
}

// A file that SQLite opens lazily but cannot read was once reported as loaded with no tables.
TEST_F(LoadDataFiles, FilesThatAreNotReadableDatabasesFail)
{
    std::string good;
    {
        // The valid database serves only as a source of bytes for the half.kxdb case; it is
        // removed so that it does not appear in the directory listings compared below.
        const std::string p = dir.file("good.kxdb");
        MakeDatabase(p, {"CREATE TABLE T (v)", "INSERT INTO T VALUES (1)"});
        good = ReadFile(p);
        std::filesystem::remove(p);
    }
    // The explicit length 16 keeps the zero byte that ends the SQLite signature; built from the
    // literal alone, the string would stop before it. The two cases with that signature are 216
    // and 4096 bytes long, and half.kxdb ends in the middle of the 100-byte database header.
    struct Case {
        const char* name;
        std::string bytes; // empty with `create` false: the file does not exist
        bool create;
    } cases[] = {
        {"missing.kxdb", "", false},
        {"garbage.kxdb", std::string(5000, 'g'), true},
        {"text.kxdb", "machineName,ethAddr\nVQ7400,1\n", true},
        {"header-only.kxdb", std::string("SQLite format 3\0", 16) + std::string(200, '\x7f'), true},
        {"bad-header.kxdb", std::string("SQLite format 3\0", 16) + std::string(4080, '\xff'), true},
        {"half.kxdb", good.substr(0, 50), true},
    };
    std::vector<std::string> paths;
    for (const auto& c : cases) {
        paths.push_back(dir.file(c.name));
        if (c.create)
            WriteFile(paths.back(), c.bytes);
    }
    // A directory is added as the last path, after the entries made from cases, so its index lies
    // one past the end of that array.
    std::filesystem::create_directory(dir.file("folder.kxdb"));
    paths.push_back(dir.file("folder.kxdb"));

    // The listing is taken after every test file is written and before the load, so a difference
    // can only come from loading.
    const auto before = dir.list();
    const auto sizes = Load(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const tagLoadResult r = loader.getResult(static_cast<int>(i));
        EXPECT_FALSE(r.bSuccess) << paths[i];
        EXPECT_EQ(r.szMessage, kCannotOpen) << paths[i];
        // A file that fails still reports its size: 5000 for garbage.kxdb, 50 for half.kxdb. The
        // missing file has empty bytes and so expects 0, as does the folder, whose index must not
        // be used to read cases.
        const int expectedSize = i < std::size(cases) ? static_cast<int>(cases[i].bytes.size()) : 0;
        EXPECT_EQ(sizes[i], expectedSize) << paths[i];
    }
    EXPECT_EQ(dir.list(), before); // the missing file was not created, no journal left behind
}

// One unreadable table makes the whole file fail, yet tables read before it keep their cells. A
// and B are created in that order so that the good table is read before the damaged one.
TEST_F(LoadDataFiles, DamagedTablePageFailsTheFile)
{
    const std::string path = dir.file("damaged.kxdb");
    std::vector<std::string> sql = {"PRAGMA page_size = 1024", "CREATE TABLE A (v)", "INSERT INTO A VALUES ('fine')",
                                    "CREATE TABLE B (v)"};
    // 200 texts of 100 characters cannot fit in one page of 1024 bytes, so the table spreads over
    // several pages and its root page only leads to the others. Overwriting the root therefore
    // cuts off every row.
    for (int i = 0; i < 200; ++i)
        sql.push_back("INSERT INTO B VALUES ('" + std::string(100, static_cast<char>('a' + i % 26)) + "')");
    MakeDatabase(path, sql);

    int root = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // The root page number is looked up in the schema rather than assumed, since SQLite
        // chooses it.
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name='B'", -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        root = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Page 1 holds the database header and the schema. Damage there would make the file unreadable
    // as a whole and not test a single bad table.
    ASSERT_GT(root, 1);
    std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), static_cast<std::size_t>(root) * 1024);
    // SQLite numbers pages from 1, so page root covers the bytes from (root - 1) * 1024 up to root
    // * 1024. For root 3 that is 2048 to 3071.
    std::fill(bytes.begin() + (root - 1) * 1024, bytes.begin() + root * 1024, '\xA5');
    WriteFile(path, bytes);

    Load({path});
    const tagLoadResult r = loader.getResult(0);
    EXPECT_FALSE(r.bSuccess);
    EXPECT_EQ(r.szMessage, kCannotOpen);
    EXPECT_EQ(Cell(loader.getTableDataBuffer(0, "A"), 0, 0), "fine"); // what could be read is kept
    EXPECT_EQ(loader.getTableDataBuffer(0, "B")->getRow(), 0);
    EXPECT_EQ(loader.getDataBuffer(0)->getCol(), 0); // B, read last, gave nothing
}

TEST_F(LoadDataFiles, LoadingChangesNothingOnDisk)
{
    const std::string path = dir.file("en_VQ7400.kxdb");
    MakeDatabase(path, {"CREATE TABLE T (v)", "INSERT INTO T VALUES (1)"});
    const std::string bytes = ReadFile(path);
    const auto mtime = std::filesystem::last_write_time(path);
    const auto before = dir.list();
    // The same path is listed twice, so one load opens the file under two indexes.
    Load({path, path});
    EXPECT_TRUE(loader.getResult(0).bSuccess);
    EXPECT_EQ(dir.list(), before);
    EXPECT_EQ(ReadFile(path), bytes);
    // The time is compared as well as the bytes, because rewriting the file with equal contents
    // would pass the byte comparison.
    EXPECT_EQ(std::filesystem::last_write_time(path), mtime);
}

// A database left by a writer that stopped mid-transaction has a hot journal beside it. Opening it
// for writing would roll the journal back into the database and delete it; the loader opens files
// read-only, so it reports the file and leaves both files as they are.
TEST_F(LoadDataFiles, HotJournalIsNeverRolledBackByLoading)
{
    // The writer works in its own directory, so dir holds only the copied database and journal,
    // and the writer's rollback cannot touch them.
    TempDir writerDir;
    const std::string source = writerDir.file("en_VQ7400.kxdb");
    std::vector<std::string> sql = {"PRAGMA page_size = 1024", "CREATE TABLE T (v)"};
    for (int i = 0; i < 500; ++i)
        sql.push_back("INSERT INTO T VALUES ('" + std::string(60, static_cast<char>('a' + i % 26)) + "')");
    MakeDatabase(source, sql);

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &writer), SQLITE_OK);
    // With a cache of 2 pages the update, which changes some 30000 bytes of text, cannot stay in
    // memory. SQLite must write changed pages to the database before the commit, and it keeps the
    // old pages in the journal. Without the small cache the copied database might hold no change
    // at all.
    ASSERT_EQ(
        sqlite3_exec(writer, "PRAGMA cache_size = 2; BEGIN; UPDATE T SET v = 'changed'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const std::string path = dir.file("en_VQ7400.kxdb");
    std::filesystem::copy_file(source, path); // the state a crash would leave
    std::filesystem::copy_file(source + "-journal", path + "-journal");
    // The rollback must wait until both copies are made, since it restores the source database and
    // ends its journal.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    const std::string db = ReadFile(path);
    const std::string journal = ReadFile(path + "-journal");
    const auto before = dir.list();
    Load({path});
    EXPECT_FALSE(loader.getResult(0).bSuccess);
    EXPECT_EQ(loader.getResult(0).szMessage, kCannotOpen);
    EXPECT_EQ(dir.list(), before);
    EXPECT_EQ(ReadFile(path), db);
    EXPECT_EQ(ReadFile(path + "-journal"), journal);
}

// SQLite here reads names beginning with "file:" as URIs; a relative path of that form must still
// name the file it names.
TEST_F(LoadDataFiles, RelativePathLikeAnUriIsThePlainFile)
{
    // Both readings of the name lead to an existing database: as a URI, file:x.kxdb would open
    // x.kxdb with table VIA_URI, and as a plain path it opens the file with table PLAIN. The table
    // found tells which reading was used.
    MakeDatabase(dir.file("x.kxdb"), {"CREATE TABLE VIA_URI (v)"});
    MakeDatabase(dir.file("file:x.kxdb"), {"CREATE TABLE PLAIN (v)", "INSERT INTO PLAIN VALUES ('plain')"});
    const auto cwd = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is changed only for the load and
    // put back before the checks. The test needs it because an absolute path would not begin with
    // "file:".
    std::filesystem::current_path(dir.path());
    Load({"file:x.kxdb"});
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(loader.getResult(0).bSuccess);
    EXPECT_EQ(Cell(loader.getTableDataBuffer(0, "PLAIN"), 0, 0), "plain");
    EXPECT_EQ(loader.getTableDataBuffer(0, "VIA_URI")->getCol(), 0);
}

TEST_F(LoadDataFiles, ReloadReplacesOnlyTheTablesTheNewFileHas)
{
    const std::string first = dir.file("first.kxdb");
    const std::string second = dir.file("second.kxdb");
    MakeDatabase(first, {"CREATE TABLE A (v)", "INSERT INTO A VALUES ('a1')", "CREATE TABLE B (v)",
                         "INSERT INTO B VALUES ('b1')"});
    MakeDatabase(second, {"CREATE TABLE A (v)", "INSERT INTO A VALUES ('a2')", "INSERT INTO A VALUES ('a2b')"});
    Load({first});
    // The pointer is kept across the clear and the second load on purpose: the test checks that
    // both leave the grid object in place.
    CStdStringArray* a = loader.getTableDataBuffer(0, "A");
    EXPECT_EQ(Cell(a, 0, 0), "a1");
    EXPECT_EQ(Cell(loader.getDataBuffer(0), 0, 0), "b1"); // B was read last

    loader.clearAllDataBuffer();
    ASSERT_EQ(loader.getFileCount(), 0);
    // The clear empties the last grid of the index, while the grids found by table name stay as
    // they were.
    EXPECT_EQ(loader.getDataBuffer(0)->getRow(), 0);
    EXPECT_EQ(Cell(a, 0, 0), "a1"); // the table store keeps the grids of the load

    ASSERT_TRUE(loader.addLoadFilePath(second));
    ASSERT_TRUE(loader.startWork());
    // rec has already seen the first load end, so the wait asks for the second end; waiting for
    // one could return before the new file is read.
    ASSERT_TRUE(rec.WaitAllDone(2));
    EXPECT_EQ(loader.getTableDataBuffer(0, "A"), a); // same grid object, new contents
    EXPECT_EQ(a->getRow(), 2);
    EXPECT_EQ(Cell(a, 0, 1), "a2b");
    // The second file has no table B, so the grid from the first file stays. A caller that reuses
    // an index can therefore see tables of an earlier file.
    EXPECT_EQ(Cell(loader.getTableDataBuffer(0, "B"), 0, 0), "b1");
    EXPECT_EQ(loader.getResult(0).szPath, second);
}

// Valid indexes run from 0 to 255. Outside them the grid methods return null, while getResult
// returns an empty, unsuccessful record, so its caller has no pointer to check.
TEST_F(LoadDataFiles, ReadingOutsideTheIndexRange)
{
    EXPECT_EQ(loader.getTableDataBuffer(-1, "T"), nullptr);
    EXPECT_EQ(loader.getTableDataBuffer(256, "T"), nullptr);
    EXPECT_EQ(loader.getDataBuffer(-1), nullptr);
    EXPECT_EQ(loader.getDataBuffer(256), nullptr);
    // Asking for an unknown table at a valid index gives an empty grid, and asking again gives the
    // same object.
    CStdStringArray* fresh = loader.getTableDataBuffer(255, "never loaded");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getCol(), 0);
    EXPECT_EQ(fresh->getRow(), 0);
    EXPECT_EQ(loader.getTableDataBuffer(255, "never loaded"), fresh);
    for (int i : {-1, 256, 300}) {
        const tagLoadResult r = loader.getResult(i);
        EXPECT_TRUE(r.szPath.empty());
        EXPECT_TRUE(r.szMessage.empty());
        EXPECT_FALSE(r.bSuccess);
    }
}

// The clear sets the file count to 0 but leaves the result records, so a caller can still show the
// outcome of the last load.
TEST_F(LoadDataFiles, ResultsOfAnEarlierLoadStayReadableAfterClear)
{
    const std::string path = dir.file("one.kxdb");
    MakeDatabase(path, {"CREATE TABLE T (v)"});
    Load({path});
    loader.clearAllDataBuffer();
    EXPECT_EQ(loader.getFileCount(), 0);
    EXPECT_TRUE(loader.getResult(0).bSuccess);
    EXPECT_EQ(loader.getResult(0).szPath, path);
}

TEST_F(LoadDataFiles, CallerMarksEveryResultOfAPath)
{
    const std::string p = dir.file("db.kxdb");
    const std::string other = dir.file("other.kxdb");
    MakeDatabase(p, {"CREATE TABLE T (v)"});
    MakeDatabase(other, {"CREATE TABLE T (v)"});
    Load({p, other, p});
    // The path is listed at indexes 0 and 2, and one call must change both and leave index 1
    // alone.
    loader.setResultBuffer(p, false, "Row 3, column 2 is not a number");
    EXPECT_FALSE(loader.getResult(0).bSuccess);
    EXPECT_EQ(loader.getResult(0).szMessage, "Row 3, column 2 is not a number");
    EXPECT_FALSE(loader.getResult(2).bSuccess);
    EXPECT_TRUE(loader.getResult(1).bSuccess);
    // Messages obey the same limit as cells: of 700 characters, 511 are kept.
    loader.setResultBuffer(p, false, std::string(700, 'm'));
    EXPECT_EQ(loader.getResult(0).szMessage, std::string(511, 'm'));
    loader.setResultBuffer(p + "/", true, "nothing"); // paths compared exactly
    EXPECT_FALSE(loader.getResult(0).bSuccess);

    // This builds a failed record for a path without any loader object.
    const tagLoadResult rejected = CKXLoadData::_loadDbFileErrorInfo(p, "IDS_CDlgloadResult_str9");
    EXPECT_EQ(rejected.szPath, p);
    EXPECT_EQ(rejected.szMessage, "IDS_CDlgloadResult_str9");
    EXPECT_FALSE(rejected.bSuccess);
}

// ---- listing files without running threads -------------------------------------------------------

TEST(LoadDataList, RefusesThe257thFileAndPathsItCannotHold)
{
    CKXLoadData loader;
    // Starting with an empty list is refused, and the reason is left in getLastError as a text
    // key.
    EXPECT_FALSE(loader.startWork());
    EXPECT_EQ(loader.getLastError(), "IDS_LoadDataFile_str11");
    // The 256 files take indexes 0 to 255, so the next one is refused and the count stays at 256.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(loader.addLoadFilePath("/data/f" + std::to_string(i) + ".kxdb"));
    EXPECT_FALSE(loader.addLoadFilePath("/data/one-more.kxdb"));
    EXPECT_EQ(loader.getLastError(), "IDS_LoadDataFile_str2");
    EXPECT_EQ(loader.getFileCount(), 256);
    // A file that is listed but not yet loaded already has a record with its path and a message of
    // its own, and it does not count as a success.
    const tagLoadResult r = loader.getResult(255);
    EXPECT_EQ(r.szPath, "/data/f255.kxdb");
    EXPECT_EQ(r.szMessage, "IDS_LoadDataFile_str3");
    EXPECT_FALSE(r.bSuccess);

    CKXLoadData other;
    EXPECT_FALSE(other.addLoadFilePath(""));
    EXPECT_EQ(other.getLastError(), "IDS_LoadDataFile_str5");
    // The slash counts too: 1 + 511 is one unit over the limit, while 1 + 510 makes 511 and is
    // accepted. An overlong path is refused, not cut, since a cut path would name another file.
    // Refused paths take no index, so the count ends at 1.
    EXPECT_FALSE(other.addLoadFilePath("/" + std::string(511, 'p'))); // 512 units
    EXPECT_TRUE(other.addLoadFilePath("/" + std::string(510, 'p')));
    EXPECT_EQ(other.getFileCount(), 1);
}

// Only the first match goes: /a, /b, /c, /b becomes /a, /c, /b. Removing a path that is not listed
// also returns true and changes nothing, so the return value does not tell whether a file was
// removed.
TEST(LoadDataList, RemoveMovesLaterFilesDown)
{
    CKXLoadData loader;
    for (const char* p : {"/a", "/b", "/c", "/b"})
        ASSERT_TRUE(loader.addLoadFilePath(p));
    EXPECT_TRUE(loader.removeLoadFilePath("/b"));
    EXPECT_EQ(loader.getFileCount(), 3);
    EXPECT_EQ(loader.getResult(0).szPath, "/a");
    EXPECT_EQ(loader.getResult(1).szPath, "/c");
    EXPECT_EQ(loader.getResult(2).szPath, "/b");
    EXPECT_TRUE(loader.removeLoadFilePath("/none"));
    EXPECT_EQ(loader.getFileCount(), 3);
    // This lowers the count by one, here from 3 to 2, without naming a path.
    loader.SubtracFileCount();
    EXPECT_EQ(loader.getFileCount(), 2);
}

// Clearing once waited for the manager thread; without threads the caller's wait never ended.
TEST(LoadDataList, ClearWithoutThreadsEndsAtOnce)
{
    CKXLoadData loader;
    ASSERT_TRUE(loader.addLoadFilePath("/a"));
    ASSERT_TRUE(loader.addLoadFilePath("/b"));
    loader.clearAllDataBuffer();
    EXPECT_EQ(loader.getFileCount(), 0);

    // A load requested while no thread runs is dropped by the clear as well.
    ASSERT_TRUE(loader.addLoadFilePath("/a"));
    ASSERT_TRUE(loader.startWork());
    // Once a load is requested the list is closed to new files, even with no thread there to carry
    // it out. The clear withdraws the request, which is why adding /b works again at the end.
    EXPECT_FALSE(loader.addLoadFilePath("/b"));
    EXPECT_EQ(loader.getLastError(), "IDS_LoadDataFile_str1");
    loader.clearAllDataBuffer();
    EXPECT_EQ(loader.getFileCount(), 0);
    EXPECT_TRUE(loader.addLoadFilePath("/b"));
}

// The using declarations make these inherited members public, so the tests can call them through
// the class name without creating a loader.
class LoaderHelpers : public CKXLoadData {
public:
    using CKXLoadData::_checkName;
    using CKXLoadData::_Encry;
    using CKXLoadData::_getFileSize;
};

TEST(LoadDataList, Helpers)
{
    EXPECT_TRUE(LoaderHelpers::_checkName("/opt/kivora/Database/MACHINE_LIST.kxdb", "MACHINE_LIST.kxdb"));
    EXPECT_TRUE(LoaderHelpers::_checkName("C:\\Kivora\\Database\\MACHINE_LIST.kxdb", "MACHINE_LIST.kxdb"));
    EXPECT_TRUE(LoaderHelpers::_checkName("MACHINE_LIST.kxdb", "MACHINE_LIST.kxdb"));
    EXPECT_FALSE(LoaderHelpers::_checkName("/x/machine_list.kxdb", "MACHINE_LIST.kxdb"));
    EXPECT_FALSE(LoaderHelpers::_checkName("/x/MACHINE_LIST.kxdb/", "MACHINE_LIST.kxdb"));

    char bytes[] = {0x00, 0x0F, static_cast<char>(0xFF), 0x41};
    // Every bit of each byte is inverted, so 0x0F becomes 0xF0 and 0x41 becomes 0xBE. A zero byte
    // is changed like the others and does not end the run; the length alone does.
    LoaderHelpers::_Encry(bytes, 4);
    // The cast is needed because char may be signed: 0xFF would then read as -1 and not equal 255.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xF0);
    EXPECT_EQ(static_cast<unsigned char>(bytes[2]), 0x00);
    EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0xBE);

    TempDir dir;
    WriteFile(dir.file("f"), std::string(1234, 'x'));
    EXPECT_EQ(LoaderHelpers::_getFileSize(dir.file("f")), 1234);
    // A missing file and a directory both give 0, so a size of 0 alone does not prove that an
    // empty file exists.
    EXPECT_EQ(LoaderHelpers::_getFileSize(dir.file("none")), 0);
    EXPECT_EQ(LoaderHelpers::_getFileSize(dir.path()), 0);
}

} // namespace
