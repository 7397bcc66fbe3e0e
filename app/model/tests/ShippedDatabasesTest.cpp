// The shipped drive-type databases, read straight from the built files with SQLite, pass every
// reader check and agree with the model list's special registers.
#include "KXLanHandle.h"
#include "TableReaders.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <map>

using namespace TableRows;

namespace {

// A shipped language file: its marker texts must be the ones the databases of that language use.
class ShippedTexts : public IModelTexts {
public:
    explicit ShippedTexts(const QString& code)
    {
        QString error;
        EXPECT_TRUE(CKXLanHandle::ReadLanguageFile(QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR")) +
                                                       QStringLiteral("/data/Language/") + code + QStringLiteral(".lng"),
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
        // uMPX: status item 8 is the alarm state the drive watches.
        if (model == QLatin1String("uMPX")) {
            EXPECT_GE(status.count, 10);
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
                EXPECT_NE(data.GetParam(row->faultStartAddr / 100, row->faultStartAddr % 100 + row->faultCount - 1), nullptr);
                start = p->comAddr;
            } else if (model == QLatin1String("uMPX")) {
                start = row->faultStartAddr;
            } else {
                EXPECT_NE(data.GetParam(row->faultPosition >> 8, row->faultPosition & 0xFF), nullptr);
                EXPECT_NE(data.GetParam(row->faultStartAddr >> 8, (row->faultStartAddr & 0xFF) + row->faultCount - 1), nullptr);
                start = data.GetParam(row->faultStartAddr >> 8, row->faultStartAddr & 0xFF)->comAddr;
            }
            bool found = false;
            for (const auto& [g, group] : data.groups)
                for (const auto& [pos, p] : group.params)
                    found = found || p.comAddr == start;
            EXPECT_TRUE(found) << "fault records start at register " << start;
            EXPECT_GT(data.extraGroup.count + (model == QLatin1String("uMPX") ? 1 : 0), 0);
        }
        EXPECT_EQ(versions, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedDatabases, ::testing::Values("EN", "CN"));

}  // namespace
