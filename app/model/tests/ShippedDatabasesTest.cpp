// The shipped drive-type databases, read straight from the built files with SQLite, pass every
// reader check and agree with the model list's special registers.
#include "KXLanHandle.h"
#include "TableReaders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <map>
#include <set>

using namespace TableRows;

namespace {

// A shipped language file: its marker texts must be the ones the databases of that language use.
class ShippedTexts : public IModelTexts {
public:
    explicit ShippedTexts(const QString& code)
    {
        QString error;
        EXPECT_TRUE(CKXLanHandle::ReadLanguageFile(QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR")) +
                                                       QStringLiteral("/data/Language/") + code +
                                                       QStringLiteral(".lng"),
                                                   m_texts, error))
            << error.toStdString();
    }
    QString LoadIniString(const QString& key) const override { return m_texts.value(key.toUpper()); }

private:
    QHash<QString, QString> m_texts;
};

// Reads every table of a database into grids, NULL values as "NULL", as the loader hands them.
std::map<QString, CMemoryGrid> ReadAll(const QString& path)
{
    std::map<QString, CMemoryGrid> tables;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return tables;
    }
    std::vector<QString> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    for (const QString& name : names) {
        const QByteArray sql = "SELECT * FROM \"" + name.toUtf8() + "\"";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        const int cols = sqlite3_column_count(st);
        CMemoryGrid grid({}, cols);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < cols; ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
            grid.AddRow(row);
        }
        sqlite3_finalize(st);
        tables.emplace(name, std::move(grid));
    }
    sqlite3_close(db);
    return tables;
}

QString DatabaseDir() { return QStringLiteral(KIVORA_TEST_PROGRAM_DIR "/Database"); }

std::string Describe(const tagReadFault& f)
{
    return QStringLiteral("%1 row %2 column %3").arg(f.key).arg(f.row).arg(f.col).toStdString();
}

// A register the model list names is a row of the model: a parameter of a numbered group or of
// the communication group, or a status value.
bool HasRegister(const CFunCodeData& data, const tagStatusTable& status, int reg)
{
    for (const auto& [g, group] : data.groups)
        for (const auto& [pos, p] : group.params)
            if (p.comAddr == reg && p.ethAddr == reg)
                return true;
    for (const auto& [pos, p] : data.extraGroup.params)
        if (p.comAddr == reg && p.ethAddr == reg)
            return true;
    for (int i = 0; i < status.count; ++i)
        if (status.items[i].comAddr == reg && status.items[i].ethAddr == reg)
            return true;
    return false;
}

class ShippedDatabases : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedDatabases, EveryModelFileReadsWithoutFaultAndMatchesItsModelRow)
{
    const QString code = QString::fromLatin1(GetParam());
    auto listTables = ReadAll(DatabaseDir() + QStringLiteral("/MACHINE_LIST.kxdb"));
    ASSERT_EQ(listTables.count(QStringLiteral("MACHINE_LIST")), 1u);
    CMachineConfigList list;
    tagReadFault fault;
    ASSERT_EQ(ReadMachineListTable(listTables[QStringLiteral("MACHINE_LIST")], list, &fault), 0);
    ASSERT_GE(list.GetRowCount(), 3);

    const QStringList files = QDir(DatabaseDir()).entryList({code + QStringLiteral("_*.kxdb")}, QDir::Files);
    ASSERT_GE(files.size(), 3);
    ShippedTexts texts(code);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString model = QFileInfo(file).completeBaseName().section(QLatin1Char('_'), 1);
        const tagMachineListItem* row = list.FindRow(model);
        ASSERT_NE(row, nullptr);
        auto tables = ReadAll(DatabaseDir() + QLatin1Char('/') + file);
        EXPECT_GT(tables.size(), 4u);

        tagStatusTable status;
        ASSERT_EQ(ReadStatusTable(tables[QStringLiteral("STATUS")], status, &fault), 0) << Describe(fault);
        tagAlarmTable alarms;
        ASSERT_EQ(ReadAlarmTable(tables[QStringLiteral("ALARM")], alarms, &fault), 0) << Describe(fault);
        tagSignalTable com, eth;
        ASSERT_EQ(ReadSignalTable(tables[QStringLiteral("COMSIGNAL")], com, &fault), 0) << Describe(fault);
        ASSERT_EQ(ReadSignalTable(tables[QStringLiteral("ETHSIGNAL")], eth, &fault), 0) << Describe(fault);
        tagSDSignalTable sd;
        ASSERT_EQ(ReadSDSignalTable(tables[QStringLiteral("SDSIGNAL")], sd, &fault), 0) << Describe(fault);
        EXPECT_GT(status.count, 0);
        EXPECT_GT(alarms.count, 0);
        EXPECT_GT(com.typedCount, 0);
        // Status values are read in blocks of one refresh digit: a block's registers follow on
        // each other, and every refresh class has an interval (classes 0 to 7).
        for (int i = 1; i < status.count; ++i) {
            const tagStatusItem& a = status.items[i - 1];
            const tagStatusItem& b = status.items[i];
            if (a.taskBlock % 10 == b.taskBlock % 10) {
                EXPECT_EQ(b.comAddr, a.comAddr + 1) << "status item " << i;
            }
            if (a.taskBlock / 10 % 10 == b.taskBlock / 10 % 10) {
                EXPECT_EQ(b.ethAddr, a.ethAddr + 1) << "status item " << i;
            }
        }
        for (int i = 0; i < status.count; ++i) {
            EXPECT_LE(status.items[i].refreshRate % 10, 7);
            EXPECT_LE(status.items[i].refreshRate / 10 % 10, 7);
        }
        // Fault code n is described by row n - 1, each alarm in one row of its own.
        for (int i = 0; i < alarms.count; ++i)
            EXPECT_EQ(alarms.items[i].faultNum, i + 1);
        EXPECT_EQ(tables[QStringLiteral("ALARM")].GetRow(), alarms.count);
        // Every row the views name for a fault or alarm the drives report has its texts: VQ7400
        // fault bits to row 85, cell fault bits rows 44 to 59, alarm handling to row 139; uMPX
        // four fault words of 16 bits, rows 0 to 63.
        const int named = model == QLatin1String("VQ7400") ? 140 : model == QLatin1String("uMPX") ? 64 : 1;
        EXPECT_GE(alarms.count, named);
        for (int i = 0; i < alarms.count; ++i) {
            const tagAlarmItem& a = alarms.items[i];
            EXPECT_FALSE(a.faultCode.isEmpty() || a.faultrName.isEmpty() || a.faultReason.isEmpty() ||
                         a.solution.isEmpty())
                << "alarm row " << i;
        }
        // uMPX: status item 8 is the alarm state the drive watches.
        if (model == QLatin1String("uMPX")) {
            // The drive copies items 1, 2, 3, 5, 6, 7, 8 and 9 as the unit state, QF, KM1, KM2,
            // the pair selection, the first pair lock, the alarm and the fault state: state words.
            ASSERT_GE(status.count, 10);
            for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 9})
                EXPECT_EQ(status.items[i].scale, 1) << "status item " << i;
        }

        int versions = 0;
        for (auto& [name, grid] : tables) {
            if (!name.startsWith(QLatin1String("FUNCODE_")))
                continue;
            ++versions;
            SCOPED_TRACE(name.toStdString());
            CFunCodeData data;
            ASSERT_EQ(ReadFunCodeTable(grid, data, texts, &fault), 0) << Describe(fault);
            // The hidden factory group exists and has parameters.
            EXPECT_GT(data.GetGroup(row->factoryGroup)->count, 0);
            // Every parameter-limit reference names an existing parameter.
            for (const auto& [g, group] : data.groups)
                for (const auto& [pos, p] : group.params)
                    for (const tagFunCodeLimit& lim : {p.minLimit, p.maxLimit})
                        if (lim.isParam) {
                            EXPECT_NE(data.GetParam(lim.value >> 16, lim.value & 0xFFFF), nullptr)
                                << p.name.toStdString();
                        }
            // The password parameter that the model row names.
            const tagFunCodeParam* psw = data.GetParam(row->pswInput >> 8, row->pswInput & 0xFF);
            ASSERT_NE(psw, nullptr);
            EXPECT_EQ(psw->comAddr, row->pswAddr);
            // The fault-record parameters.
            int start = -1;
            if (model == QLatin1String("VQ7400")) {
                const tagFunCodeParam* p = data.GetParam(row->faultStartAddr / 100, row->faultStartAddr % 100);
                ASSERT_NE(p, nullptr);
                EXPECT_NE(data.GetParam(row->faultStartAddr / 100, row->faultStartAddr % 100 + row->faultCount - 1),
                          nullptr);
                start = p->comAddr;
            } else if (model == QLatin1String("uMPX")) {
                start = row->faultStartAddr;
            } else {
                EXPECT_NE(data.GetParam(row->faultPosition >> 8, row->faultPosition & 0xFF), nullptr);
                EXPECT_NE(data.GetParam(row->faultStartAddr >> 8, (row->faultStartAddr & 0xFF) + row->faultCount - 1),
                          nullptr);
                start = data.GetParam(row->faultStartAddr >> 8, row->faultStartAddr & 0xFF)->comAddr;
            }
            bool found = false;
            for (const auto& [g, group] : data.groups)
                for (const auto& [pos, p] : group.params)
                    found = found || p.comAddr == start;
            EXPECT_TRUE(found) << "fault records start at register " << start;
            EXPECT_GT(data.extraGroup.count, 0);

            // The registers read or written raw are rows of the model too, so that every view and
            // a simulated drive know them: the model code, the control word, the password and the
            // fault words (six registers on VQ7400, four on uMPX, else the parameter named above).
            EXPECT_TRUE(HasRegister(data, status, row->comAddr)) << "model code " << row->comAddr;
            EXPECT_TRUE(HasRegister(data, status, row->ethAddr)) << "model code " << row->ethAddr;
            EXPECT_TRUE(HasRegister(data, status, row->controlAddr)) << "control word " << row->controlAddr;
            EXPECT_TRUE(HasRegister(data, status, row->pswAddr)) << "password " << row->pswAddr;
            const int faultWords = model == QLatin1String("VQ7400") ? 6 : model == QLatin1String("uMPX") ? 4 : 0;
            for (int k = 0; k < faultWords; ++k)
                EXPECT_TRUE(HasRegister(data, status, row->faultPosition + k))
                    << "fault word " << row->faultPosition + k;

            // Option lists parse: every line of an option-list parameter is a numbered option, the
            // default is one of them; every parameter names its unit ("-" for none).
            const QString byModel = texts.LoadIniString(QStringLiteral("IDS_TYPE_MACHINE"));
            auto checkParam = [&](const tagFunCodeParam& p) {
                SCOPED_TRACE(p.name.toStdString());
                EXPECT_FALSE(p.unit.isEmpty());
                // A default is a number, a hexadecimal text, or the language's model-dependent mark.
                bool number = false;
                p.defaultVal.toDouble(&number);
                const bool hex = p.defaultVal.startsWith(QLatin1String("0x"));
                EXPECT_TRUE(number || hex || p.defaultVal == byModel) << p.defaultVal.toStdString();
                if (p.showLevel != 0)
                    return;
                ASSERT_GT(p.optionCount, 0);
                bool defaultListed = p.defaultVal == byModel;
                std::set<int> numbers;
                for (const tagFunCodeOption* o = p.options.get(); o; o = o->next.get()) {
                    EXPECT_EQ(ParseOptionNumber(o->text), o->value) << o->text.toStdString();
                    EXPECT_TRUE(numbers.insert(o->value).second) << "option number twice: " << o->value;
                    defaultListed = defaultListed || CellToInt(p.defaultVal) == o->value;
                }
                EXPECT_TRUE(defaultListed) << p.defaultVal.toStdString();
            };
            for (const auto& [g, group] : data.groups)
                for (const auto& [pos, p] : group.params)
                    checkParam(p);
            for (const auto& [pos, p] : data.extraGroup.params)
                checkParam(p);

            // Signals read registers of the model and name existing parameters: the associated
            // parameter and every term.
            for (const tagSignalTable* sig : {&com, &eth})
                for (int i = 0; i < sig->count; ++i)
                    EXPECT_TRUE(HasRegister(data, status, sig->items[i].sigCode)) << sig->items[i].name.toStdString();
            for (const tagSignalTable* sig : {&com, &eth})
                for (int i = 0; i < sig->count; ++i) {
                    const tagSignalItem& it = sig->items[i];
                    EXPECT_NE(data.GetParam(it.associatedPara >> 16, it.associatedPara & 0xFFFF), nullptr)
                        << it.name.toStdString();
                    for (int k = 0; k < it.termCount; ++k)
                        EXPECT_NE(data.GetParam(it.terms[k].value >> 16, it.terms[k].value & 0xFFFF), nullptr)
                            << it.name.toStdString() << " term " << k;
                }
            for (int i = 0; i < sd.count; ++i)
                EXPECT_NE(data.GetParam(sd.items[i].associatedPara >> 16, sd.items[i].associatedPara & 0xFFFF), nullptr)
                    << sd.items[i].name.toStdString();
        }
        EXPECT_EQ(versions, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedDatabases, ::testing::Values("EN", "CN"));

// The converter writes the tables with these column lists, and the program reads every table by
// column position: a shipped database has exactly these tables, created with exactly these lists.
// SDSIGNAL, which the converter never writes, has the ten columns the reader takes.
TEST(ShippedDatabaseSchema, EveryTableHasTheConverterColumns)
{
    const std::map<QString, QString> columns{
        {QStringLiteral("FUNCODE"),
         QStringLiteral("(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, "
                        "\t\twriteLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details "
                        "NVARCHAR)")},
        {QStringLiteral("ALARM"),
         QStringLiteral(
             "(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),\t\tfaultReason NVARCHAR(512), "
             "solution NVARCHAR(512))")},
        {QStringLiteral("COMSIGNAL"),
         QStringLiteral(
             "(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, \t\tpreUnitScale SAMLLINT, "
             "unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, \t\t bitIndex INT, "
             "sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR)")},
        {QStringLiteral("STATUS"),
         QStringLiteral("(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), \t\tname NVARCHAR(200), "
                        "scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN)")},
        {QStringLiteral("MACHINE_LIST"),
         QStringLiteral("(machineName varchar, ethAddr varchar, comAddr varchar,controlAddr varchar, faultType varchar,"
                        "         statusType varchar, factoryGroup varchar, pswAddr varchar, pswFaultCode varchar, "
                        "faultPosition varchar,        faultStartAddr varchar, faultCount varchar, controlID varchar, "
                        "machineCode varchar, pswInput varchar,unsupportLan varchar)")},
    };
    auto kindOf = [](const QString& table) {
        for (const char* k : {"FUNCODE", "ALARM", "COMSIGNAL", "ETHSIGNAL", "STATUS", "MACHINE_LIST", "SDSIGNAL"})
            if (table.contains(QLatin1String(k)))
                return QString::fromLatin1(k) == QLatin1String("ETHSIGNAL") ? QStringLiteral("COMSIGNAL")
                                                                            : QString::fromLatin1(k);
        return QString();
    };

    const QStringList files = QDir(DatabaseDir()).entryList({QStringLiteral("*.kxdb")}, QDir::Files);
    ASSERT_GE(files.size(), 7);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((DatabaseDir() + QLatin1Char('/') + file).toUtf8().constData(), &db,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name", -1, &st,
                           nullptr);
        QStringList kinds;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            SCOPED_TRACE(name.toStdString());
            const QString kind = kindOf(name);
            kinds << kind;
            if (kind == QLatin1String("SDSIGNAL")) {
                sqlite3_stmt* info = nullptr;
                const QByteArray q = "SELECT * FROM \"" + name.toUtf8() + "\"";
                ASSERT_EQ(sqlite3_prepare_v2(db, q.constData(), -1, &info, nullptr), SQLITE_OK);
                EXPECT_EQ(sqlite3_column_count(info), 10);
                sqlite3_finalize(info);
                continue;
            }
            ASSERT_EQ(columns.count(kind), 1u) << "a table of no kind";
            // SQLite keeps the statement from the table name on as written (its head it rewrites).
            EXPECT_TRUE(sql.startsWith(QStringLiteral("CREATE TABLE ")));
            EXPECT_EQ(sql.mid(sql.indexOf(QLatin1Char('('))).toStdString(), columns.at(kind).toStdString());
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (file == QLatin1String("MACHINE_LIST.kxdb")) {
            EXPECT_EQ(kinds, QStringList{QStringLiteral("MACHINE_LIST")});
        } else {
            kinds.sort();
            EXPECT_EQ(kinds,
                      (QStringList{"ALARM", "COMSIGNAL", "COMSIGNAL", "FUNCODE", "FUNCODE", "SDSIGNAL", "STATUS"}));
        }
    }
}

} // namespace
