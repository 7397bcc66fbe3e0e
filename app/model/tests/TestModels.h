// Drive models that only the tests know (models the program does not ship, such as VQ610 or
// VQ150PRO): for each test model a row of the model list and a database built from the model's
// SQL text. The program's model list reads them in-process, and tools/drivesim serves them with
// the shipped models when started with --database DatabaseFolder() (or Options::databaseFolder).
#pragma once

#include "MachineTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <string>
#include <vector>

namespace machinetest {

struct TestModel {
    std::string listValues; // the values of the model's MACHINE_LIST row, e.g. "'VQ610', '12312', ..."
    QString sqlFile;        // the model's database as SQL text; its file name, with .kxdb for .sql, in Database/
    QString databaseName{}; // when not empty, the database's file name in Database/ instead (without .kxdb), so
                            // that two models can be made from one SQL text
};

inline bool ExecSql(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        ADD_FAILURE() << (error ? error : "sqlite error");
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

// Two folders: the program folder, whose Database/ holds the model list with the test models' rows
// and the test models' databases (the shipped models stay loaded from the real program folder),
// and a folder for tools/drivesim holding the shipped databases as well.
class TestProgramFolder {
public:
    explicit TestProgramFolder(const std::vector<TestModel>& models) { Build(models); }

    QString Path() const { return QString::fromStdString((m_dir.path() / "program").string()); }
    std::string DatabaseFolder() const { return (m_dir.path() / "drivesim" / "Database").string(); }

private:
    void Build(const std::vector<TestModel>& models)
    {
        const QString program = Path() + QStringLiteral("/Database");
        const QString sim = QString::fromStdString(DatabaseFolder());
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(sim));
        const QDir shipped(ProgramDir() + QStringLiteral("/Database"));
        for (const QString& name : shipped.entryList({QStringLiteral("*.kxdb")}, QDir::Files)) {
            const bool list = name == QLatin1String("MACHINE_LIST.kxdb");
            for (const QString& folder : list ? QStringList{program, sim} : QStringList{sim}) {
                const QString to = folder + QLatin1Char('/') + name;
                ASSERT_TRUE(QFile::copy(shipped.filePath(name), to)) << name.toStdString();
                QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
            }
        }
        for (const QString& folder : {program, sim}) {
            sqlite3* db = nullptr;
            const QString list = folder + QStringLiteral("/MACHINE_LIST.kxdb");
            ASSERT_EQ(sqlite3_open(list.toUtf8().constData(), &db), SQLITE_OK);
            for (const TestModel& m : models)
                EXPECT_TRUE(ExecSql(db, "INSERT INTO MACHINE_LIST VALUES(" + m.listValues + ");"));
            sqlite3_close(db);
            for (const TestModel& m : models) {
                QFile f(m.sqlFile);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << m.sqlFile.toStdString();
                const QByteArray sql = f.readAll();
                const QString name =
                    m.databaseName.isEmpty() ? QFileInfo(m.sqlFile).completeBaseName() : m.databaseName;
                const QString out = folder + QLatin1Char('/') + name + QStringLiteral(".kxdb");
                ASSERT_EQ(sqlite3_open(out.toUtf8().constData(), &db), SQLITE_OK);
                EXPECT_TRUE(ExecSql(db, sql.toStdString())) << m.sqlFile.toStdString();
                sqlite3_close(db);
            }
        }
    }

    TempDir m_dir;
};

// The shipped models and the given test models made known to the model list, once per test
// program (later calls return the same folder); the test models are loaded when a drive or a file
// asks for them. The folder lives as long as the program.
inline const TestProgramFolder& LoadTestModels(const std::vector<TestModel>& models)
{
    static const TestProgramFolder* folder = nullptr;
    if (folder)
        return *folder;
    LoadShippedModels();
    // Removed when the program ends, so that no run leaves the folder behind.
    static const TestProgramFolder made(models);
    folder = &made;
    CReadExcelConfigure* reader = GetReadExcelConfigure();
    EXPECT_EQ(reader->LoadMachineList(folder->Path(), QStringLiteral("EN")), 0);
    reader->ScanDatabases(folder->Path(), QStringLiteral("EN"));
    return *folder;
}

} // namespace machinetest
