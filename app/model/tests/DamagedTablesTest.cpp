// The drive-type table readers over damaged copies of the shipped tables: cells replaced by
// texts a damaged database may hold, rows lost or repeated. A reader either accepts the table or
// names the first faulty row by its language key, row and column; it never crashes and never
// fills more items than its table holds.
#include "TableReaders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>

#include <map>
#include <random>

using namespace TableRows;

namespace {

// A text source in memory, so that the readers and FormatFault run without a language file. It
// knows just the two marker texts that the first cell of a parameter table's marker rows holds.
// The damage list contains both texts as well, so a damaged cell can turn an ordinary row into a
// marker row.
class MarkerTexts : public IModelTexts {
public:
    QString LoadIniString(const QString& key) const override
    {
        if (key == QLatin1String(ModelKeys::kGroupMarker))
            return QStringLiteral("Function code group");
        if (key == QLatin1String(ModelKeys::kExtraMarker))
            return QStringLiteral("Communication parameters");
        // A null text makes FormatFault show the key itself with the row and column appended, and
        // ReadChecked looks for the row number there.
        return QString();
    }
};

using Rows = std::vector<QStringList>;

// Reads the tables of an SQLite file into rows of text, keyed by table name. A file that cannot be
// opened gives an empty map, so the caller has to notice missing tables itself.
std::map<QString, Rows> ReadAll(const QString& path)
{
    std::map<QString, Rows> tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails, and that one must be
        // closed too; closing a null one does nothing.
        sqlite3_close(db);
        return tables;
    }
    // The names are gathered first, so that st is finalized before it is reused for the rows of
    // each table.
    std::vector<QString> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    for (const QString& name : names) {
        const QByteArray sql = "SELECT * FROM \"" + name.toUtf8() + "\"";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        // The width comes from the statement, not from a row, so all rows of one table get the
        // same number of cells.
        const int cols = sqlite3_column_count(st);
        Rows rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < cols; ++c) {
                // SQLite returns a null pointer for an SQL NULL, which becomes the text "NULL".
                // Other text belongs to the statement and is gone after the next step, so it is
                // copied into a QString at once.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        tables.emplace(name, std::move(rows));
    }
    sqlite3_close(db);
    return tables;
}

// KIVORA_TEST_PROGRAM_DIR has to be a string literal, because it is joined with "/Database" at
// compile time.
QString DatabaseDir() { return QStringLiteral(KIVORA_TEST_PROGRAM_DIR "/Database"); }

// Texts a damaged cell may hold.
const QStringList& Damage()
{
    // A text's position here is the number in the "= damage" notes of a failed case, so adding or
    // moving entries changes what the fixed seed picks. Note the near twins: QString() is null,
    // while the literal "\x00" is a string of one NUL character.
    static const QStringList texts = {
        QString(),
        QStringLiteral("NULL"),
        QStringLiteral("0"),
        QStringLiteral("-1"),
        QStringLiteral("4"),
        QStringLiteral("99999999999999999999"),
        QStringLiteral("-99999999999999999999"),
        QStringLiteral("2147483648"),
        QStringLiteral("1e999"),
        QStringLiteral("-1e999"),
        QStringLiteral("1e300"),
        QStringLiteral("nan"),
        QStringLiteral("inf"),
        QStringLiteral("P"),
        QStringLiteral("P."),
        QStringLiteral("P100.1"),
        QStringLiteral("P99.99"),
        QStringLiteral("P1.2.3"),
        QStringLiteral("p01.02 "),
        QStringLiteral("P01.02*1e999"),
        QStringLiteral("P01.02 P01.03 P01.04 P01.05 P01.06 P01.07 P01.08 P01.09 P01.10"),
        QStringLiteral("/"),
        QStringLiteral("//"),
        QStringLiteral(":"),
        QStringLiteral("99999999999:x"),
        QStringLiteral("\n\r\n/"),
        QStringLiteral("1:a/\n2:b"),
        QStringLiteral("\xFF1A"),
        QString(QChar(0xD800)),
        QStringLiteral("\x00"),
        QStringLiteral("Function code group"),
        QStringLiteral("Communication parameters"),
        QString(300, QLatin1Char('9')),
        QString(5000, QLatin1Char('x')),
    };
    return texts;
}

struct TableCase {
    const char* table; // name, or prefix ending in '_' for the parameter tables
    int capacity;      // items the reader's table holds; 0: not an item table
};

// Runs the reader of the table over the grid; checks what any reader result must satisfy.
int ReadChecked(const QString& table, const CMemoryGrid& grid, tagReadFault& fault, std::string& where)
{
    static const MarkerTexts texts;
    // Callers reuse one fault for many reads, so it is reset here; a leftover key or row could
    // otherwise satisfy the checks below.
    fault = tagReadFault();
    fault.key.clear();
    int rc = 0;
    int count = 0;
    int capacity = 0;
    // Parameter tables are known by their prefix. Their capacity stays 0, as does that of
    // MACHINE_LIST, which skips the count checks below.
    if (table.startsWith(QLatin1String("FUNCODE"))) {
        CFunCodeData data;
        rc = ReadFunCodeTable(grid, data, texts, &fault);
    } else if (table == QLatin1String("STATUS")) {
        auto t = std::make_unique<tagStatusTable>();
        rc = ReadStatusTable(grid, *t, &fault);
        count = t->count;
        capacity = tagStatusTable::kCapacity;
    } else if (table == QLatin1String("ALARM")) {
        auto t = std::make_unique<tagAlarmTable>();
        rc = ReadAlarmTable(grid, *t, &fault);
        count = t->count;
        capacity = tagAlarmTable::kCapacity;
    } else if (table == QLatin1String("COMSIGNAL") || table == QLatin1String("ETHSIGNAL")) {
        auto t = std::make_unique<tagSignalTable>();
        rc = ReadSignalTable(grid, *t, &fault);
        count = t->count;
        capacity = tagSignalTable::kCapacity;
        EXPECT_LE(t->typedCount, t->count);
        // The expectations do not stop the function, so the loop also tests capacity: a count that
        // is too large is reported further down without reading past the items here.
        for (int i = 0; i < t->count && i < capacity; ++i) {
            EXPECT_GE(t->items[i].termCount, 0);
            EXPECT_LE(t->items[i].termCount, tagSignalItem::kMaxTerms);
        }
    } else if (table == QLatin1String("SDSIGNAL")) {
        auto t = std::make_unique<tagSDSignalTable>();
        rc = ReadSDSignalTable(grid, *t, &fault);
        count = t->count;
        capacity = tagSDSignalTable::kCapacity;
    } else if (table == QLatin1String("MACHINE_LIST")) {
        CMachineConfigList list;
        rc = ReadMachineListTable(grid, list, &fault);
    } else {
        // A table that has no reader counts as accepted, so other tables in the databases do not
        // fail the test.
        return 0;
    }
    EXPECT_TRUE(rc == 0 || rc == -1) << where;
    if (capacity > 0) {
        EXPECT_GE(count, 0) << where;
        EXPECT_LE(count, capacity) << where;
    }
    if (rc != 0) {
        // The fault names its key and a place inside the table.
        EXPECT_TRUE(fault.key.startsWith(QLatin1String("IDS_"))) << where;
        // With no rows the range 1 to GetRow() is empty, so a fault of an empty table passes only
        // when its args are None.
        if (fault.args != tagReadFault::None) {
            EXPECT_GE(fault.row, 1) << where;
            EXPECT_LE(fault.row, grid.GetRow()) << where;
            EXPECT_GE(fault.col, 0) << where;
            // Cutting rows can leave a grid narrower than its reader expects. The reader may then
            // name a column that is gone, so up to 15 is accepted whatever the width.
            EXPECT_LE(fault.col, std::max(grid.GetCol(), 15)) << where;
            const QString text = FormatFault(fault, texts);
            EXPECT_TRUE(text.contains(QString::number(fault.row))) << where;
        }
    }
    return rc;
}

// Merges the tables of both databases into one map. emplace keeps the first entry, so for a name
// found in both files the rows of EN_VQ7400.kxdb win.
std::map<QString, Rows> ShippedTables()
{
    std::map<QString, Rows> all;
    for (const char* file : {"EN_VQ7400.kxdb", "MACHINE_LIST.kxdb"}) {
        auto t = ReadAll(DatabaseDir() + QLatin1Char('/') + QLatin1String(file));
        for (auto& [name, rows] : t)
            all.emplace(name, std::move(rows));
    }
    return all;
}

// Each table must first read without a fault as shipped; then copies with one to three random
// edits go through ReadChecked, whose expectations are the real test. A damaged copy may be
// accepted or refused, since some edits leave a valid table.
TEST(DamagedTables, RandomCellDamageOfEveryShippedTable)
{
    const auto tables = ShippedTables();
    ASSERT_FALSE(tables.empty()) << "no shipped database in " << DatabaseDir().toStdString();
    // The fixed seed and the plain remainders below repeat the same damage on each run. All tables
    // draw from this one generator, so a new table or another number of cases changes the damage
    // of the tables after it.
    std::mt19937 rng(0x7AB1E);
    int faults = 0;
    for (const auto& [name, golden] : tables) {
        SCOPED_TRACE(name.toStdString());
        // This must stop the test: the loop that grows the table would never end if it kept adding
        // an empty table.
        ASSERT_FALSE(golden.empty());
        tagReadFault fault;
        std::string where = "golden";
        ASSERT_EQ(ReadChecked(name, CMemoryGrid(golden), fault, where), 0) << fault.key.toStdString();
        const int cases = name.startsWith(QLatin1String("FUNCODE")) ? 600 : 1500;
        for (int c = 0; c < cases; ++c) {
            Rows rows = golden;
            std::string what;
            const int edits = 1 + static_cast<int>(rng() % 3);
            // Deletions can use up a short table, and a remainder by zero rows is undefined, so
            // the edits end there.
            for (int e = 0; e < edits && !rows.empty(); ++e) {
                const std::size_t r = rng() % rows.size();
                // Values 3 to 5 fall to default, so half of the draws damage a cell and one in six
                // each deletes, repeats or cuts a row.
                switch (rng() % 6) {
                case 0:
                    rows.erase(rows.begin() + static_cast<long>(r));
                    what += " delete row " + std::to_string(r);
                    break;
                case 1:
                    rows.insert(rows.begin() + static_cast<long>(r), rows[r]);
                    what += " repeat row " + std::to_string(r);
                    break;
                case 2: {
                    // Both ends are possible: a row of 12 cells keeps 0 to 12 of them, where 0
                    // leaves an empty row and 12 changes nothing.
                    const int keep = static_cast<int>(rng() % (rows[r].size() + 1));
                    rows[r] = rows[r].mid(0, keep);
                    what += " row " + std::to_string(r) + " cut to " + std::to_string(keep) + " cells";
                    break;
                }
                default: {
                    // An earlier cut in the same case may have left no cells to choose from; this
                    // edit then does nothing.
                    if (rows[r].isEmpty())
                        break;
                    const int col = static_cast<int>(rng() % rows[r].size());
                    const int d = static_cast<int>(rng() % Damage().size());
                    rows[r][col] = Damage()[d];
                    what += " cell " + std::to_string(r) + "," + std::to_string(col) + " = damage " + std::to_string(d);
                }
                }
            }
            if (ReadChecked(name, CMemoryGrid(rows), fault, what) != 0)
                ++faults;
        }
        // The tables themselves, emptied and grown past their capacity.
        ReadChecked(name, CMemoryGrid(), fault, where = "empty");
        Rows grown;
        // Whole copies are added, so the size may pass 800: a table of 300 rows ends with 900.
        while (grown.size() < 800)
            grown.insert(grown.end(), golden.begin(), golden.end());
        ReadChecked(name, CMemoryGrid(grown), fault, where = "grown");
    }
    // Without a single refusal the damage would not have reached the readers' checks, and the test
    // would prove nothing.
    EXPECT_GT(faults, 0);
}

// Each parameter row with one cell made invalid is reported as that row, that column and the
// key of that check; the rows before it were read.
TEST(DamagedTables, EveryParameterRowWithABadCellIsNamed)
{
    const auto tables = ShippedTables();
    // The map is sorted by name, so this is the first parameter table in that order.
    const auto it = std::find_if(tables.begin(), tables.end(),
                                 [](const auto& t) { return t.first.startsWith(QLatin1String("FUNCODE_")); });
    ASSERT_NE(it, tables.end());
    const Rows& golden = it->second;
    const MarkerTexts texts;
    struct Bad {
        int col;
        QString text;
        const char* key;
    };
    // Each entry gives a column counted from 0, the text put there and the key expected for it.
    // Column 5 is the scale, an int16_t, so 40000 is refused just like 0.
    const Bad bads[] = {
        {2, QStringLiteral("P01"), "IDS_CReadExcelConfigure_str17"},
        {3, QString(), "IDS_CReadExcelConfigure_str18"},
        {5, QStringLiteral("0"), "IDS_CReadExcelConfigure_str19"},
        {5, QStringLiteral("40000"), "IDS_CReadExcelConfigure_str19"},
        {6, QStringLiteral("3"), "IDS_CReadExcelConfigure_str20"},
        {7, QStringLiteral("-1"), "IDS_CReadExcelConfigure_str21"},
        {8, QStringLiteral("P1"), "IDS_CReadExcelConfigure_str22"},
        {9, QStringLiteral("99999999999"), "IDS_CReadExcelConfigure_str25"},
        {9, QStringLiteral("1e999"), "IDS_CReadExcelConfigure_str25"},
        {11, QString(), "IDS_CReadExcelConfigure_str26"},
    };
    int checked = 0;
    // Every third row is tried, which is rows 1, 4, 7 and so on as a fault counts them.
    for (std::size_t r = 0; r < golden.size(); r += 3) {
        // Marker rows and rows with a slash in the first cell are left out, because the keys above
        // belong to ordinary parameter rows.
        const QString c0 = golden[r].value(0);
        if (c0.contains(QStringLiteral("Function code group")) ||
            c0.contains(QStringLiteral("Communication parameters")) || c0.contains(QLatin1Char('/')))
            continue;
        for (const Bad& bad : bads) {
            SCOPED_TRACE("row " + std::to_string(r + 1) + " column " + std::to_string(bad.col) + " = \"" +
                         bad.text.toStdString() + "\"");
            // With a scale of 1 a limit is the whole number the text begins with: "1e999" is 1.
            if (bad.text == QLatin1String("1e999") && golden[r].value(5).trimmed() == QLatin1String("1"))
                continue;
            // A fresh copy for each entry keeps the damage to one cell, so no earlier fault can be
            // reported instead. The row needs at least 12 cells, as the highest column is 11.
            Rows rows = golden;
            rows[r][bad.col] = bad.text;
            CFunCodeData data;
            tagReadFault fault;
            ASSERT_EQ(ReadFunCodeTable(CMemoryGrid(rows), data, texts, &fault), -1);
            EXPECT_EQ(fault.key, QLatin1String(bad.key));
            EXPECT_EQ(fault.row, static_cast<int>(r) + 1);
            EXPECT_EQ(fault.col, bad.col);
            ++checked;
        }
    }
    // With ten entries per row this takes at least eleven rows, so a table whose rows were nearly
    // all skipped fails.
    EXPECT_GT(checked, 100);
}

// Found by the damage above: a limit beyond the range of a double ("1e999" with a scale other
// than 1) was read as 0 and passed the range check. It is now out of range; an underflow is 0.
TEST(DamagedTables, LimitBeyondTheRangeOfADoubleIsOutOfRange)
{
    struct Case {
        std::string text;
        int rc;
        int value;
    };
    // All cases use the scale 10, so "12.5" gives 125. The exponent alone does not decide:
    // "0.000e999" is 0, and in the last case the 1 stands at the 401st decimal place, which with
    // e330 makes 1e-71 and rounds to 0.
    const Case cases[] = {
        {"1e999", 2, 0},
        {"-1e999", 2, 0},
        {"1e-999", 0, 0},
        {"-1e-999", 0, 0},
        {"0.000e999", 0, 0},
        {"12.5", 0, 125},
        {"1e400x", 2, 0},
        {"0.0001e-400", 0, 0},
        {"123456789012345678901234567890e300", 2, 0},
        {std::string("0.").append(400, '0').append("1e330"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The value starts at -7, which no case expects, so an accepted limit that was never
        // written shows up.
        tagFunCodeLimit limit{0, -7};
        ASSERT_EQ(ParseLimit(QString::fromStdString(c.text), 10, &limit), c.rc);
        // The value listed for a refused text is not compared; only the return code counts there.
        if (c.rc == 0) {
            EXPECT_EQ(limit.value, c.value);
        }
    }
}

} // namespace
