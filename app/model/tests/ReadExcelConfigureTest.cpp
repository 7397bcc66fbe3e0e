// Loading the drive-type databases through the real loader, from a temporary program folder whose
// Database/ each test fills with SQLite files of its own.
#include "KXLanHandle.h"
#include "ReadExcelConfigure.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Looks texts up by the exact key, case included. A key absent from the map gives an empty string,
// so a test that expects a new message needs its key added here first.
class FakeTexts : public IModelTexts {
public:
    // Tests compare messages with these strings word for word, so change both together. The
    // placeholders are filled by the loader: %1 and %2 become 4 and 2 in the faulty-row test.
    // FunCodeTable writes the same "Function code group" text into the first column of its group
    // row, so those two must stay equal.
    std::map<QString, QString> texts{
        {QStringLiteral("IDS_CReadExcelConfigure_str12"), QStringLiteral("Function code group")},
        {QStringLiteral("IDS_CReadExcelConfigure_str16"), QStringLiteral("Communication parameters")},
        {QStringLiteral("IDS_CReadExcelConfigure_str17"),
         QStringLiteral("Row %1, column %2: the code does not belong to the group")},
        {QStringLiteral("IDS_CReadExcelConfigure_str1"), QStringLiteral("Table not found")},
        {QStringLiteral("IDS_CReadExcelConfigure_str31"), QStringLiteral("The model list holds no model")},
        {QStringLiteral("IDS_CDlgloadResult_str9"), QStringLiteral("Not a drive-type database")},
        {QStringLiteral("IDS_CDlgloadResult_str10"), QStringLiteral("The file cannot be opened")},
        {QStringLiteral("IDS_CDlgloadResult_str12"), QStringLiteral("Loaded")},
        {QStringLiteral("IDS_LoadDataFile_str2"), QStringLiteral("At most 256 files")},
    };
    QString LoadIniString(const QString& key) const override
    {
        auto it = texts.find(key);
        return it == texts.end() ? QString() : it->second;
    }
};

// Stands in for a modal progress window without showing one. DoModal blocks the calling thread
// until PostDone arrives, which may come from another thread; that is why the done flag is guarded
// by a mutex and the range and position are atomic.
class FakeProgress : public IDlgMyProgress {
public:
    // The counter belongs to the FakeUi that creates the dialog, so it outlives the dialog and
    // still holds the count once the load is over.
    explicit FakeProgress(std::atomic<int>* shown) : m_shown(shown) {}
    void SetProgressRange(int total) override { range = total; }
    void SetProgressPos(int position) override { pos = position; }
    void PostDone() override
    {
        // Setting the flag under the lock closes the gap between the waiter's check of the flag
        // and its going to sleep; a notification landing in that gap would otherwise be lost.
        std::lock_guard<std::mutex> g(m_lock);
        m_done = true;
        m_cv.notify_all();
    }
    // Counts the showing before it waits. The predicate lets it return at once when PostDone came
    // first, and keeps a spurious wake-up from ending it early. If PostDone is never called, the
    // test hangs here.
    void DoModal() override
    {
        ++*m_shown;
        std::unique_lock<std::mutex> lk(m_lock);
        m_cv.wait(lk, [this] { return m_done; });
    }
    std::atomic<int> range{0};
    std::atomic<int> pos{0};

private:
    std::atomic<int>* m_shown;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
};

// Records what the loader would show to the user. The dialogs it hands out write back into it, so
// it must outlive them, and tests can still read the outcome after the loader has destroyed the
// dialogs.
class FakeUi : public IModelLoadUi {
public:
    class Dialog : public IDlgLoadResult {
    public:
        explicit Dialog(FakeUi* ui) : m_ui(ui) {}
        void AddResult(const tagLoadResult& r) override { m_results.push_back(r); }
        int GetResultCount() const override { return static_cast<int>(m_results.size()); }
        // Copies the whole list into the owner as one entry, so shownResults counts dialogs shown,
        // not faults: two faults in one dialog give size 1 with an inner size of 2. A dialog that
        // is created but not shown leaves no trace. The answer is read at this moment, so a test
        // can change acceptFaults between loads.
        bool DoModal() override
        {
            m_ui->shownResults.push_back(m_results);
            return m_ui->acceptFaults;
        }

    private:
        FakeUi* m_ui;
        std::vector<tagLoadResult> m_results;
    };
    std::unique_ptr<IDlgMyProgress> CreateProgress() override { return std::make_unique<FakeProgress>(&progressShown); }
    std::unique_ptr<IDlgLoadResult> CreateLoadResult() override { return std::make_unique<Dialog>(this); }
    void ShowMessage(const QString& text) override { messages.push_back(text); }

    bool acceptFaults = true;
    // Incremented by the progress dialog's DoModal, not on creation, and not reset between loads.
    std::atomic<int> progressShown{0};
    std::vector<std::vector<tagLoadResult>> shownResults;
    std::vector<QString> messages;
};

// Appended directly to a table name, hence the leading bracket. SQLite's integer affinity stores
// the text '256' as a number but leaves text that is no number as it is, so ethAddr can hold both
// addresses and the group row's marker text.
const char* const kCreateFunCode =
    "(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, "
    "writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR)";

// Builds the SQL for one function code table: a group row for P01, then the given number of
// parameters in that group, then optionally one row with badCode. With params = 2 and badCode
// "P02.00" the table has four rows, P01, P01.00, P01.01 and P02.00, and the last does not fit the
// group it follows.
std::string FunCodeTable(const std::string& name, int params, const std::string& badCode = "")
{
    std::string sql = "CREATE TABLE " + name + kCreateFunCode + ";";
    sql += "INSERT INTO " + name +
           " VALUES('Function code group','P01','Start',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL);";
    for (int i = 0; i < params; ++i) {
        // The single padded zero gives two digits only while i is below 10. Addresses run from
        // 256, so i = 1 gives P01.01 at 257.
        const std::string code = "P01.0" + std::to_string(i);
        sql += "INSERT INTO " + name + " VALUES('" + std::to_string(256 + i) + "','" + std::to_string(256 + i) + "','" +
               code + "','Param " + std::to_string(i) + "','0','1','0','1','0','10','s','0~10');";
    }
    // The bad row goes last so that a test can tell the rows kept before it from the one refused.
    // Its address 300 stays clear of the parameters' addresses as long as there are fewer than 45
    // of them.
    if (!badCode.empty())
        sql += "INSERT INTO " + name + " VALUES('300','300','" + badCode + "','Bad','0','1','0','1','0','10','s','x');";
    return sql;
}

// Four tables with one row apiece. Together with a single function code table they make five, one
// more than the four at which a file is listed as bad. The signal rows refer to P01.00, which
// FunCodeTable creates when params is at least 1.
const char* const kOtherTables =
    "CREATE TABLE STATUS(staNum, ethAddr, comAddr, infoCode, name, scale, refreshRate, taskBlock, isSave);"
    "INSERT INTO STATUS VALUES('0','4096','4096','S0','State','1','66','11','1');"
    "CREATE TABLE ALARM(faultNum, faultCode, faultrName, faultReason, solution);"
    "INSERT INTO ALARM VALUES('1','E1','Overcurrent','load','check');"
    "CREATE TABLE COMSIGNAL(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o);"
    "INSERT INTO COMSIGNAL VALUES('1','1','Speed','1','1','Hz','100','0','0','P01.00','0','0',NULL,'0','d');"
    "CREATE TABLE ETHSIGNAL(a,b,c,d,e,f,g,h,i,j,k,l,m,n,o);"
    "INSERT INTO ETHSIGNAL VALUES('1','1','Speed','1','1','Hz','100','0','0','P01.00','0','0',NULL,'0','d');";

// Four models, in the order in which the list returns them. M_X has an underscore in its own name
// to exercise the file name matching, and XB710 is the model whose function code tables are
// skipped.
const char* const kModelList =
    "CREATE TABLE MACHINE_LIST(machineName, ethAddr, comAddr, controlAddr, faultType, statusType, factoryGroup, "
    "pswAddr, pswFaultCode, faultPosition, faultStartAddr, faultCount, controlID, machineCode, pswInput, unsupportLan);"
    "INSERT INTO MACHINE_LIST VALUES('VQ7400','1','2','3','2','1','99','0','5','4320','800','6','127','7400','0','');"
    "INSERT INTO MACHINE_LIST VALUES('M_X','1','2','3','1','1','99','0','5','0','0','0','127','-1','0','');"
    "INSERT INTO MACHINE_LIST VALUES('uMPX','1','2','3','1','1','99','0','5','0','0','0','63','-1','0','');"
    "INSERT INTO MACHINE_LIST VALUES('XB710','1','2','3','1','1','99','0','5','0','0','0','63','-1','0','');";

// Gives each test an empty program folder and a reader with its own list, so neither files nor
// loaded models carry over from one test to the next.
class LoadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Database")));
        reader = std::make_unique<CReadExcelConfigure>(&texts, &ui, &list);
    }
    QString Db(const QString& name) const { return dir.path() + QStringLiteral("/Database/") + name; }
    // Opens the file, creating it if needed, and runs the SQL in it. Calling it twice with one
    // name adds to the existing file, so a repeated CREATE TABLE fails. A failed assertion in here
    // leaves this helper only; the calling test goes on.
    void MakeDb(const QString& name, const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Db(name).toUtf8().constData(), &db), SQLITE_OK);
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        // Closing releases the file before the loader opens it or a test removes it, which some
        // platforms refuse while a handle is open.
        sqlite3_close(db);
    }
    // The model list has to come first because the scan matches file names against its models.
    // Drive databases must already be in the folder, since the scan picks up what it finds at that
    // time; a file removed afterwards is still known to the reader.
    void StartUp(const QString& lang = QStringLiteral("en"))
    {
        MakeDb(QStringLiteral("MACHINE_LIST.kxdb"), kModelList);
        ASSERT_EQ(reader->LoadMachineList(dir.path(), lang), 0);
        reader->ScanDatabases(dir.path(), lang);
    }

    // Members are destroyed in reverse order, so the reader, declared last, goes before the texts,
    // UI and list it was given pointers to.
    QTemporaryDir dir;
    FakeTexts texts;
    FakeUi ui;
    CMachineConfigList list;
    std::unique_ptr<CReadExcelConfigure> reader;
};

TEST_F(LoadingTest, ModelListLoads)
{
    MakeDb(QStringLiteral("MACHINE_LIST.kxdb"), kModelList);
    ASSERT_EQ(reader->LoadMachineList(dir.path(), QStringLiteral("en")), 0);
    EXPECT_EQ(list.GetRowCount(), 4);
    EXPECT_EQ(list.GetRow(0)->machineCode, 7400);
    EXPECT_TRUE(ui.messages.empty());
}

// Runs each fault with a new reader and list, so rows or state from one case cannot hide a failure
// in the next. An empty sql string means that no file is created at all.
TEST_F(LoadingTest, ModelListFaultsEndStartUpWithAMessage)
{
    struct Case {
        const char* what;
        std::string sql;
        const char* text;
    } cases[] = {
        {"missing file", "", "The file cannot be opened"},
        {"no rows", "CREATE TABLE MACHINE_LIST(machineName);", "The model list holds no model"},
        // Fetched by name, not as the file's last table; a file without it lacks the table.
        {"other table only", "CREATE TABLE ZZZ(a); INSERT INTO ZZZ VALUES('VQ7400');", "Table not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the table made by the previous case would still be in the file, and MakeDb
        // would add to it.
        QFile::remove(Db(QStringLiteral("MACHINE_LIST.kxdb")));
        if (!c.sql.empty())
            MakeDb(QStringLiteral("MACHINE_LIST.kxdb"), c.sql);
        ui.messages.clear();
        CMachineConfigList fresh;
        CReadExcelConfigure r(&texts, &ui, &fresh);
        EXPECT_EQ(r.LoadMachineList(dir.path(), QStringLiteral("en")), -1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("\"MACHINE_LIST.kxdb\""))) << ui.messages[0].toStdString();
        EXPECT_TRUE(ui.messages[0].contains(QString::fromLatin1(c.text))) << ui.messages[0].toStdString();
        EXPECT_EQ(fresh.GetRowCount(), 0);
        // Matters for the missing-file case: SQLite creates an absent file when opened with its
        // default flags, and a failed load must not leave an empty database behind.
        EXPECT_FALSE(QFile::exists(Db(QStringLiteral("MACHINE_LIST.kxdb"))) && c.sql.empty());
    }
}

// The name must begin with the language code in the same case, may carry extra characters after
// it, and needs an underscore before the model. So enA_VQ7400 matches, while EN_VQ7400 and
// en-VQ7400 do not. en_M_X shows that a model name may itself contain an underscore, and en_M that
// part of a model name is not enough.
TEST_F(LoadingTest, MatchingFileNames)
{
    MakeDb(QStringLiteral("MACHINE_LIST.kxdb"), kModelList);
    ASSERT_EQ(reader->LoadMachineList(dir.path(), QStringLiteral("en")), 0);
    struct Case {
        const char* name;
        int found;
        const char* model;
    } cases[] = {
        {"enA_VQ7400.kxdb", 1, "VQ7400"},
        {"en_VQ7400.kxdb", 1, "VQ7400"},
        {"de_VQ7400.kxdb", 0, ""},
        {"en-VQ7400.kxdb", 0, ""},
        {"EN_VQ7400.kxdb", 0, ""},
        {"en_M_X.kxdb", 1, "M_X"},
        {"en_M.kxdb", 0, ""},
        {"a.kxd", 0, ""},
    };
    for (const auto& c : cases) {
        const tagModelMatch m =
            reader->MatchDatabaseFile(dir.path() + QStringLiteral("/Database/") + c.name, QStringLiteral("en"));
        EXPECT_EQ(m.found, c.found) << c.name;
        EXPECT_EQ(m.name, QString::fromLatin1(c.model)) << c.name;
    }
    // The same name matched above with its folder in front; without a folder it is not accepted.
    EXPECT_EQ(reader->MatchDatabaseFile(QStringLiteral("en_VQ7400.kxdb"), QStringLiteral("en")).found, 0);
}

TEST_F(LoadingTest, ScanListsFilesWithFourTablesOrFewerAsBad)
{
    MakeDb(QStringLiteral("en_VQ7400.kxdb"), FunCodeTable("FUNCODE_100", 2) + kOtherTables); // five tables
    // Exactly four tables, the highest count that still makes a file bad.
    MakeDb(QStringLiteral("en_uMPX.kxdb"), "CREATE TABLE A(a);CREATE TABLE B(a);CREATE TABLE C(a);CREATE TABLE D(a);");
    MakeDb(QStringLiteral("de_uMPX.kxdb"), "CREATE TABLE A(a);"); // another language: ignored
    StartUp();
    ASSERT_EQ(reader->GetBadFiles().size(), 1);
    EXPECT_TRUE(reader->GetBadFiles()[0].endsWith(QStringLiteral("en_uMPX.kxdb")));
    // The scan itself shows this dialog, before any model is loaded.
    ASSERT_EQ(ui.shownResults.size(), 1u);
    ASSERT_EQ(ui.shownResults[0].size(), 1u);
    EXPECT_EQ(ui.shownResults[0][0].szMessage, "Not a drive-type database");
    EXPECT_FALSE(ui.shownResults[0][0].bSuccess);
    EXPECT_EQ(reader->GetModelFiles(QStringLiteral("uMPX")).size(), 1); // still loaded with its model
    // The two lookups differ on purpose here: a model whose one file is bad keeps that file in
    // GetModelFiles, yet FindModel reports it as not found.
    EXPECT_EQ(reader->FindModel(QStringLiteral("VQ7400")).found, 1);
    EXPECT_EQ(reader->FindModel(QStringLiteral("uMPX")).found, 0);
}

TEST_F(LoadingTest, TwoVersionsShareTheTableBlocks)
{
    MakeDb(QStringLiteral("en_VQ7400.kxdb"),
           FunCodeTable("FUNCODE_100", 3) + FunCodeTable("FUNCODE_200", 4) + FunCodeTable("FUNCODE", 1) + kOtherTables);
    StartUp();
    // The table without a suffix is left out of this list, although it is loaded and can be found
    // below.
    EXPECT_EQ(reader->GetTableSuffixes(QStringLiteral("VQ7400")), (QStringList{"100", "200"}));
    ASSERT_EQ(reader->LoadMachineFiles(QStringLiteral("VQ7400")), 0);
    EXPECT_EQ(ui.progressShown.load(), 1);
    EXPECT_TRUE(ui.shownResults.empty());
    // Find takes a version with or without its dot, so "1.00" reaches FUNCODE_100. The blank
    // version reaches the plain FUNCODE table.
    CFunCodeData* v100 = list.Find(QStringLiteral("VQ7400"), QStringLiteral("1.00"));
    CFunCodeData* v200 = list.Find(QStringLiteral("VQ7400"), QStringLiteral("200"));
    CFunCodeData* plain = list.Find(QStringLiteral("VQ7400"), QStringLiteral(" "));
    ASSERT_TRUE(v100 && v200 && plain);
    EXPECT_TRUE(v100->loaded && v200->loaded && plain->loaded);
    EXPECT_EQ(v100->GetGroup(1)->count, 3);
    EXPECT_EQ(v200->GetGroup(1)->count, 4);
    // These compare pointers, not contents: versions from one file use the same status, alarm and
    // signal blocks, so a change made through one version shows in the other.
    EXPECT_EQ(v100->statusTable, v200->statusTable);
    EXPECT_EQ(v100->alarmTable, v200->alarmTable);
    EXPECT_EQ(v100->comSignals, v200->comSignals);
    ASSERT_NE(v100->statusTable, nullptr);
    EXPECT_EQ(v100->statusTable->count, 1);
    EXPECT_EQ(v100->sdSignals, nullptr); // the file has none
}

TEST_F(LoadingTest, FaultyRowIsReportedAndTheRowsBeforeItStayWhenAccepted)
{
    MakeDb(QStringLiteral("en_VQ7400.kxdb"), FunCodeTable("FUNCODE_100", 2, "P02.00") + kOtherTables);
    StartUp();
    ASSERT_EQ(reader->LoadMachineFiles(QStringLiteral("VQ7400")), 0);
    ASSERT_EQ(ui.shownResults.size(), 1u);
    ASSERT_EQ(ui.shownResults[0].size(), 1u);
    // The group row is row 1 and the two parameters are rows 2 and 3, so the bad code stands in
    // row 4. Its funCode field is the third column, which is 2 when counted from zero.
    EXPECT_EQ(ui.shownResults[0][0].szMessage, "Row 4, column 2: the code does not belong to the group");
    EXPECT_TRUE(QString::fromStdString(ui.shownResults[0][0].szPath).endsWith(QStringLiteral("en_VQ7400.kxdb")));
    CFunCodeData* data = list.Find(QStringLiteral("VQ7400"), QStringLiteral("100"));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(data->GetGroup(1)->count, 2);
}

// Declining undoes the whole load, including version 200, whose table has no fault. The second
// attempt shows that no leftover entry blocks a reload.
TEST_F(LoadingTest, DeclinedLoadRemovesTheModelsItCreated)
{
    MakeDb(QStringLiteral("en_VQ7400.kxdb"),
           FunCodeTable("FUNCODE_100", 2, "P02.00") + FunCodeTable("FUNCODE_200", 2) + kOtherTables);
    StartUp();
    ui.acceptFaults = false;
    EXPECT_EQ(reader->LoadMachineFiles(QStringLiteral("VQ7400")), -1);
    EXPECT_FALSE(list.IsKnown(QStringLiteral("VQ7400")));
    EXPECT_EQ(list.GetConfigCount(), 0);
    // It can be loaded again, and accepted this time.
    ui.acceptFaults = true;
    EXPECT_EQ(reader->LoadMachineFiles(QStringLiteral("VQ7400")), 0);
    EXPECT_EQ(list.GetConfigCount(), 2);
}

TEST_F(LoadingTest, FilesThatFailToOpenCreateNoModel)
{
    MakeDb(QStringLiteral("en_VQ7400.kxdb"), FunCodeTable("FUNCODE_100", 2) + kOtherTables);
    StartUp();
    // Removed after the scan, so the reader still has the path and meets the failure when it opens
    // the file.
    ASSERT_TRUE(QFile::remove(Db(QStringLiteral("en_VQ7400.kxdb"))));
    // The result is 0 because the user accepted the dialog, even though no model came of it. A
    // model with no file, as at the end of this test, gives -1 instead.
    EXPECT_EQ(reader->LoadMachineFiles(QStringLiteral("VQ7400")), 0);
    ASSERT_EQ(ui.shownResults.size(), 1u);
    EXPECT_EQ(ui.shownResults[0][0].szMessage, "The file cannot be opened");
    EXPECT_EQ(list.Find(QStringLiteral("VQ7400"), QStringLiteral("100")), nullptr);
    EXPECT_FALSE(QFile::exists(Db(QStringLiteral("en_VQ7400.kxdb"))));
    EXPECT_EQ(reader->LoadMachineFiles(QStringLiteral("uMPX")), -1); // no file at all
}

TEST_F(LoadingTest, EachFileReadsItsOwnTablesAndAMissingTableIsReported)
{
    // Two files of one model: the second has no STATUS table and must not read the first's.
    MakeDb(QStringLiteral("en_VQ7400.kxdb"), FunCodeTable("FUNCODE_100", 2) + kOtherTables);
    // Two function code tables make up for the absent STATUS table and keep the count at five, so
    // the scan does not list this file and the one dialog comes from the load. The signal tables
    // have no rows, which is not reported as a fault.
    MakeDb(QStringLiteral("enA_VQ7400.kxdb"),
           FunCodeTable("FUNCODE_300", 1) + FunCodeTable("FUNCODE_301", 1) +
               "CREATE TABLE ALARM(a,b,c,d,e);INSERT INTO ALARM VALUES('1','E9','Other','r','s');"
               "CREATE TABLE COMSIGNAL(a);CREATE TABLE ETHSIGNAL(a);");
    StartUp();
    ASSERT_EQ(reader->LoadMachineFiles(QStringLiteral("VQ7400")), 0);
    ASSERT_EQ(ui.shownResults.size(), 1u);
    ASSERT_EQ(ui.shownResults[0].size(), 1u);
    EXPECT_TRUE(QString::fromStdString(ui.shownResults[0][0].szPath).endsWith(QStringLiteral("enA_VQ7400.kxdb")));
    EXPECT_EQ(ui.shownResults[0][0].szMessage, "Table not found (STATUS)");
    CFunCodeData* a = list.Find(QStringLiteral("VQ7400"), QStringLiteral("100"));
    CFunCodeData* b = list.Find(QStringLiteral("VQ7400"), QStringLiteral("300"));
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->statusTable, nullptr);
    EXPECT_EQ(b->statusTable, nullptr);
    // The different codes prove which file each alarm table was read from.
    EXPECT_EQ(a->alarmTable->items[0].faultCode, QStringLiteral("E1"));
    EXPECT_EQ(b->alarmTable->items[0].faultCode, QStringLiteral("E9"));
}

TEST_F(LoadingTest, ExtensionCardFunCodeTablesAreSkippedAndCountAsRead)
{
    // P07.00 under group P01 would be reported for another model. Here no fault appears and even
    // the valid P01.00 is absent, so the table was not read; the version still counts as loaded
    // and its other tables are filled.
    MakeDb(QStringLiteral("en_XB710.kxdb"), FunCodeTable("FUNCODE_100", 1, "P07.00") + kOtherTables);
    StartUp();
    ASSERT_EQ(reader->LoadMachineFiles(QStringLiteral("XB710")), 0);
    EXPECT_TRUE(ui.shownResults.empty());
    CFunCodeData* data = list.Find(QStringLiteral("XB710"), QStringLiteral("100"));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->loaded);
    EXPECT_EQ(data->GetGroup(1)->count, 0);
    ASSERT_NE(data->alarmTable, nullptr);
}

// The loader takes at most 256 files at once: a model with more lists the files beyond them with
// the loader's reason and loads the rest.
TEST_F(LoadingTest, FilesBeyondWhatTheLoaderTakesAreListedAndTheRestLoad)
{
    // Two files over the limit, so that the test sees more than one refusal.
    const int files = CKXLoadData::kMaxFiles + 2;
    for (int i = 0; i < files; ++i) {
        char name[32];
        // Padding to three digits makes name order equal number order, so with 258 files the two
        // beyond the limit are en256 and en257.
        std::snprintf(name, sizeof name, "en%03d_uMPX.kxdb", i);
        // One transaction without disk syncs keeps the creation of several hundred databases fast;
        // otherwise SQLite would commit and sync after each statement.
        MakeDb(QString::fromLatin1(name), "PRAGMA synchronous=OFF;BEGIN;" +
                                              FunCodeTable("FUNCODE_" + std::to_string(100 + i), 1) + kOtherTables +
                                              "COMMIT;");
    }
    StartUp();
    ASSERT_EQ(reader->GetModelFiles(QStringLiteral("uMPX")).size(), files);
    EXPECT_EQ(reader->LoadMachineFiles(QStringLiteral("uMPX")), 0);
    EXPECT_EQ(ui.progressShown.load(), 1);
    ASSERT_EQ(ui.shownResults.size(), 1u);
    ASSERT_EQ(ui.shownResults[0].size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const tagLoadResult& r = ui.shownResults[0][k];
        EXPECT_TRUE(QString::fromStdString(r.szPath).endsWith(QStringLiteral("en%1_uMPX.kxdb").arg(256 + k)))
            << r.szPath;
        EXPECT_EQ(r.szMessage, "At most 256 files");
        EXPECT_FALSE(r.bSuccess);
    }
    for (int i = 0; i < files; ++i) {
        // File i holds version 100 + i, so versions 100 to 355 must exist, and 356 and 357 must
        // not.
        CFunCodeData* data = list.Find(QStringLiteral("uMPX"), QString::number(100 + i));
        EXPECT_EQ(data != nullptr, i < CKXLoadData::kMaxFiles) << i;
        if (data) {
            EXPECT_TRUE(data->loaded) << i;
        }
    }
}

// Index 300 lies beyond the loader's 256 files and -1 below the first; both must be refused before
// anything is read or written through them.
TEST_F(LoadingTest, ReadersRefuseANullTargetOrAFileIndexOutsideTheLoader)
{
    tagStatusTable status;
    EXPECT_EQ(reader->ParseStatusTable(0, QStringLiteral("STATUS"), nullptr), -1);
    EXPECT_EQ(reader->ParseStatusTable(300, QStringLiteral("STATUS"), &status), -1);
    EXPECT_EQ(reader->ParseFunCodeTable(0, QStringLiteral("FUNCODE_100"), nullptr), -1);
    CFunCodeData data;
    EXPECT_EQ(reader->ParseFunCodeTable(-1, QStringLiteral("FUNCODE_100"), &data), -1);
}

TEST(ReadExcelConfigureSingleton, CreatedOnFirstUseAndReleased)
{
    CReadExcelConfigure* a = GetReadExcelConfigure();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetReadExcelConfigure(), a);
    // Without a language handler the texts show as their keys; nothing crashes without windows.
    EXPECT_EQ(a->LoadMachineFiles(QStringLiteral("VQ7400")), -1);
    // These objects are global to the process and would otherwise stay for later tests. The reader
    // goes first because a reader is built with a pointer to a list.
    ReleaseReadExcelConfigure();
    ReleaseMachineConfigList();
}

// The shipped language files as the source of texts.
class LanguageFileTexts : public IModelTexts {
public:
    // Needs the source folder in the environment variable; if it is unset the path starts at /data
    // and the check fails. A non-fatal check is used because gtest's fatal ones return from the
    // function, which a constructor does not allow.
    explicit LanguageFileTexts(const QString& code)
    {
        QString error;
        EXPECT_TRUE(CKXLanHandle::ReadLanguageFile(QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR")) +
                                                       QStringLiteral("/data/Language/") + code +
                                                       QStringLiteral(".lng"),
                                                   m_texts, error))
            << error.toStdString();
    }
    // The key is upper-cased before the lookup, so callers may pass it in mixed case. An unknown
    // key gives an empty string.
    QString LoadIniString(const QString& key) const override { return m_texts.value(key.toUpper()); }

private:
    QHash<QString, QString> m_texts;
};

// The databases the program ships load without a single reported fault, in every shipped language.
class ShippedDatabaseLoading : public ::testing::TestWithParam<const char*> {};

// Works on copies in a temporary folder, so loading cannot alter the shipped databases. The
// language code serves twice: it selects the text file and is the prefix by which the scan picks
// databases.
TEST_P(ShippedDatabaseLoading, EveryModelLoadsWithoutFault)
{
    const QString code = QString::fromLatin1(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Database")));
    const QDir shipped(QStringLiteral(KIVORA_TEST_PROGRAM_DIR "/Database"));
    for (const QString& f : shipped.entryList({QStringLiteral("*.kxdb")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), dir.path() + QStringLiteral("/Database/") + f));
    LanguageFileTexts texts(code);
    FakeUi ui;
    CMachineConfigList list;
    CReadExcelConfigure reader(&texts, &ui, &list);
    ASSERT_EQ(reader.LoadMachineList(dir.path(), code), 0);
    reader.ScanDatabases(dir.path(), code);
    EXPECT_TRUE(reader.GetBadFiles().isEmpty());
    int models = 0;
    for (int i = 0; i < list.GetRowCount(); ++i) {
        const QString model = list.GetRow(i)->machineName;
        SCOPED_TRACE(model.toStdString());
        ASSERT_EQ(reader.LoadMachineFiles(model), 0);
        const QStringList versions = reader.GetTableSuffixes(model);
        EXPECT_EQ(versions.size(), 2);
        for (const QString& v : versions) {
            CFunCodeData* data = list.Find(model, v);
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(data->loaded);
            EXPECT_GT(data->GetGroup(0)->count, 0);
            EXPECT_TRUE(data->statusTable && data->alarmTable && data->comSignals && data->ethSignals &&
                        data->sdSignals);
            EXPECT_GT(data->statusTable->count, 0);
        }
        ++models;
    }
    // Guards against a short model list, with which the loop above would pass after checking very
    // little.
    EXPECT_GE(models, 3);
    // A return value of 0 does not prove a clean load, since FakeUi accepts faults by default.
    // Listing what was shown names each file and its reason in the test output.
    for (const auto& shown : ui.shownResults)
        for (const auto& r : shown)
            ADD_FAILURE() << r.szPath << ": " << r.szMessage;
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedDatabaseLoading, ::testing::Values("EN", "CN"));

// A database path longer than the loader takes (511 UTF-16 units) is listed in the load-result
// dialog with the reason, in the language's text, and every other file of the shipped databases
// loads.
TEST(ModelLoadRefusals, OverLongPathIsListedWithItsReasonAndEveryOtherFileLoads)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A program folder deep enough that the shipped names fit and one longer name does not.
    const QString programDir = tmp.path() + QLatin1Char('/') + QString(200, QLatin1Char('p')) + QLatin1Char('/') +
                               QString(240 - tmp.path().size(), QLatin1Char('q'));
    ASSERT_TRUE(QDir(programDir).mkpath(QStringLiteral("Database")));
    const QDir shipped(QStringLiteral(KIVORA_TEST_PROGRAM_DIR "/Database"));
    // The second folder name shrinks as the temporary path grows, so programDir is 442 units long
    // whatever the machine, given a temporary path under 240. With "/Database/" that makes 452,
    // leaving 59 of the 511 for a file name. Two folders are used because many file systems limit
    // a single name to about 255.
    const QString db = programDir + QStringLiteral("/Database/");
    for (const QString& f : shipped.entryList({QStringLiteral("*.kxdb")}, QDir::Files)) {
        ASSERT_LE((db + f).size(), static_cast<int>(CKXLoadData::kMaxTextUnits)) << f.toStdString();
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), db + f));
    }
    // The name has 2 + 150 + 12 = 164 units, which brings the path to 616. The L's count as extra
    // characters after the language code, so the scan still assigns the file to VQ7400.
    const QString longPath =
        db + QStringLiteral("EN") + QString(150, QLatin1Char('L')) + QStringLiteral("_VQ7400.kxdb");
    ASSERT_GT(longPath.size(), static_cast<int>(CKXLoadData::kMaxTextUnits));
    // The content is a copy of a shipped database, so the length of the path is the one thing that
    // can get it refused.
    ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("EN_VQ7400.kxdb")), longPath));

    LanguageFileTexts texts(QStringLiteral("EN"));
    FakeUi ui;
    CMachineConfigList list;
    CReadExcelConfigure reader(&texts, &ui, &list);
    ASSERT_EQ(reader.LoadMachineList(programDir, QStringLiteral("EN")), 0);
    reader.ScanDatabases(programDir, QStringLiteral("EN"));
    // Confirms that the scan accepts the path, so the refusal checked below comes from loading.
    ASSERT_TRUE(reader.GetModelFiles(QStringLiteral("VQ7400")).contains(longPath));
    const QString reason = texts.LoadIniString(QStringLiteral("IDS_LoadDataFile_str5"));
    ASSERT_FALSE(reason.isEmpty());
    for (int i = 0; i < list.GetRowCount(); ++i) {
        const QString model = list.GetRow(i)->machineName;
        SCOPED_TRACE(model.toStdString());
        // Cleared for each model so that what is shown belongs to the load that follows. The
        // progress counter is not cleared, which is why it is compared with i + 1.
        ui.shownResults.clear();
        ASSERT_EQ(reader.LoadMachineFiles(model), 0);
        EXPECT_EQ(ui.progressShown.load(), i + 1) << "the other files load as usual";
        for (const QString& v : reader.GetTableSuffixes(model)) {
            CFunCodeData* data = list.Find(model, v);
            ASSERT_NE(data, nullptr) << v.toStdString();
            EXPECT_TRUE(data->loaded);
            EXPECT_GT(data->GetGroup(0)->count, 0);
        }
        // The long path belongs to VQ7400, so loading another model must show no dialog.
        if (model != QLatin1String("VQ7400")) {
            EXPECT_TRUE(ui.shownResults.empty());
            continue;
        }
        ASSERT_EQ(ui.shownResults.size(), 1u);
        ASSERT_EQ(ui.shownResults[0].size(), 1u);
        EXPECT_EQ(QString::fromStdString(ui.shownResults[0][0].szPath), longPath);
        EXPECT_EQ(QString::fromStdString(ui.shownResults[0][0].szMessage), reason);
        EXPECT_FALSE(ui.shownResults[0][0].bSuccess);
    }
}

} // namespace
