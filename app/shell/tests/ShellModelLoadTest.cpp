// The drive-type database load with the shell's real windows, from a temporary program folder
// holding the shipped databases: the database progress, the load-result dialog answered by the
// user, and the loader's message box answered by a script.
#include "DlgLoadResult.h"
#include "DlgMyProgress.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "LanHandleTexts.h"
#include "ReadExcelConfigure.h"
#include "ShellModelLoadUi.h"
#include "TempDir.h"
#include "support/QtDialogTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// One line of the result dialog as text, its members in column order. The defaulted comparison
// lets a test check a whole table with a single EXPECT_EQ.
struct Row {
    QString number, path, message, model;
    bool operator==(const Row&) const = default;
};

// googletest finds this printer through the namespace of Row, so the two must stay together;
// without it a failed comparison would show raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.number.toStdString() << " | " << r.path.toStdString() << " | " << r.message.toStdString() << " | "
        << r.model.toStdString();
}

// Copies the cell texts out while the dialog is open, so a test can still check them after the
// load has returned.
std::vector<Row> Rows(CDlgLoadResult* d)
{
    std::vector<Row> rows;
    CTreeListCtrl& list = d->TreeList();
    for (int r = 0; r < list.GetRowCount(); ++r)
        rows.push_back({list.ListGetItemText(r, 0), list.ListGetItemText(r, 1), list.ListGetItemText(r, 2),
                        list.ListGetItemText(r, 3)});
    return rows;
}

// Goes by visibility, so a dialog that is closed but not yet deleted does not count.
int VisibleWindows(const char* className)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            ++n;
    return n;
}

class ShellLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // copy_file does not make folders, so the target folder has to exist first.
        fs::create_directories(dir / "Database");
        // Each test works on its own copies and may damage or delete them.
        for (const auto& e : fs::directory_iterator(KIVORA_TEST_PROGRAM_DIR "/Database"))
            if (e.path().extension() == ".kxdb")
                fs::copy_file(e.path(), dir / "Database" / e.path().filename());
        WriteFile(dir / "setting.ini", "[Setting]\nLanguage=EN\n");
        const QString root = QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR"));
        ASSERT_TRUE(lan.InitLanguage(root + QStringLiteral("/data/Language/language.ini")));
        const QString setting = Path("setting.ini");
        lan.SetSettingIniPathName(setting);
        lan.LoadLanguage(setting, Path(""), QString());
        // Code() dereferences the current language. A fatal failure in SetUp also keeps the test
        // body from running.
        ASSERT_NE(lan.CurrentLanguage(), nullptr);
        SetMessageBoxCaption(lan.GetSoftTitle());
    }
    // The caption is not a member of the fixture and would carry over into the next test.
    void TearDown() override { SetMessageBoxCaption(QStringLiteral("Error")); }

    // An empty name gives the program folder with a trailing separator: for a folder /tmp/x,
    // Path("") is "/tmp/x/".
    QString Path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }
    QString Text(const char* key) const { return lan.LoadIniString(QString::fromLatin1(key)); }
    QString Code() const { return lan.CurrentLanguage()->strCode; }

    void Sql(const std::string& file, const char* sql)
    {
        sqlite3* db = nullptr;
        // Opened without the create flag, so a misspelt file name fails here and does not make a
        // new empty database.
        ASSERT_EQ(sqlite3_open_v2((dir / "Database" / file).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    void StartUp()
    {
        // The ASSERT only leaves StartUp: the scan is skipped, but the calling test goes on.
        ASSERT_EQ(reader.LoadMachineList(Path(""), Code()), 0);
        reader.ScanDatabases(Path(""), Code());
    }

    // Members are built in this order and destroyed in reverse. The later ones hold pointers to
    // the earlier ones (texts and ui to lan, reader to texts, ui and list, scope to script), so
    // the order must stay.
    TempDir dir;
    CKXLanHandle lan;
    CLanHandleTexts texts{&lan};
    CShellModelLoadUi ui{&lan};
    CMachineConfigList list;
    CReadExcelConfigure reader{&texts, &ui, &list};
    CScriptedMessageBox script;
    CMessageBoxScope scope{&script};
};

TEST_F(ShellLoad, LoadingAModelShowsAndClosesTheDatabaseProgress)
{
    StartUp();
    WhenShown<CDlgLoadResult> noResult;
    WhenShown<CDlgMyProgress> progress;
    // Shows that the start-up alone does not make the model known, so the check after the load
    // proves what the load did.
    ASSERT_FALSE(list.IsKnown(QStringLiteral("VQ7400")));
    EXPECT_EQ(reader.LoadMachineFiles(QStringLiteral("VQ7400")), 0);
    EXPECT_EQ(progress.Count(), 1);
    EXPECT_EQ(VisibleWindows("CDlgMyProgress"), 0);
    EXPECT_EQ(noResult.Count(), 0);
    EXPECT_TRUE(list.IsKnown(QStringLiteral("VQ7400")));
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(ShellLoad, TheDatabaseProgressClosesAlsoWhenTheLoadEndedBeforeItShowed)
{
    WhenShown<CDlgMyProgress> progress;
    std::unique_ptr<IDlgMyProgress> dlg = ui.CreateProgress();
    std::thread loader([&] {
        dlg->SetProgressRange(4096);
        dlg->SetProgressPos(4096);
        dlg->PostDone();
    });
    // Joined before the dialog opens, so the end of the load is certainly posted by then. A
    // DoModal that waited for a later notice would hang here.
    loader.join();
    dlg->DoModal();
    EXPECT_EQ(progress.Count(), 1);
    EXPECT_EQ(VisibleWindows("CDlgMyProgress"), 0);
}

struct AnswerCase {
    const char* name;
    bool goOn;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class ShellLoadDamaged : public ShellLoad, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ShellLoadDamaged, TheDamagedFileIsListedAndTheUserDecidesWhetherTheLoadGoesOn)
{
    // One fault name of the English KV300 database is lost.
    Sql("EN_KV300.kxdb", "UPDATE ALARM SET faultrName='' WHERE rowid=(SELECT min(rowid) FROM ALARM);");
    StartUp();

    std::vector<Row> rows;
    // Set up before the load, because the dialog opens and is answered inside LoadMachineFiles.
    // The rows are copied before the click that ends the dialog.
    WhenShown<CDlgLoadResult> user([&](CDlgLoadResult* d) {
        rows = Rows(d);
        QTest::mouseClick(GetParam().goOn ? d->OkButton() : d->CancelButton(), Qt::LeftButton);
    });
    const int result = reader.LoadMachineFiles(QStringLiteral("KV300"));

    ASSERT_EQ(user.Count(), 1);
    // The update above changes the row with the lowest rowid and no other, hence one line.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].number, u"1");
    EXPECT_EQ(rows[0].path, Path("Database/EN_KV300.kxdb"));
    EXPECT_TRUE(rows[0].message.contains(u"fault name is empty")) << rows[0].message.toStdString();
    EXPECT_EQ(rows[0].model, u"KV300");
    EXPECT_EQ(VisibleWindows("CDlgLoadResult"), 0);
    // OK keeps the model in spite of the fault, with result 0; Cancel gives -1 and leaves the
    // model unknown.
    if (GetParam().goOn) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(list.IsKnown(QStringLiteral("KV300")));
    } else {
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(list.IsKnown(QStringLiteral("KV300")));
    }
    // The other models load untouched either way.
    EXPECT_EQ(reader.LoadMachineFiles(QStringLiteral("uMPX")), 0);
    // The count runs on from the KV300 load, so 1 means that no second dialog came.
    EXPECT_EQ(user.Count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ShellLoadDamaged,
                         ::testing::Values(AnswerCase{"Ok", true}, AnswerCase{"Cancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellLoad, AFileThatIsNoDatabaseIsListedAtStartUp)
{
    // Replaces the copied database by plain text, which SQLite cannot read as a database.
    WriteFile(dir / "Database" / "EN_uMPX.kxdb", "this is not a database");
    std::vector<Row> rows;
    WhenShown<CDlgLoadResult> user([&](CDlgLoadResult* d) {
        rows = Rows(d);
        QTest::keyClick(d, Qt::Key_Return);
    });
    StartUp();
    ASSERT_EQ(user.Count(), 1);
    EXPECT_EQ(rows, (std::vector<Row>{{QStringLiteral("1"), Path("Database/EN_uMPX.kxdb"),
                                       Text("IDS_CDlgloadResult_str9"), QStringLiteral("uMPX")}}));
    // Were the text missing from the language file, the comparison above could match two empty
    // strings.
    EXPECT_FALSE(Text("IDS_CDlgloadResult_str9").isEmpty());
}

TEST_F(ShellLoad, AMissingModelListIsSaidInAMessageWithTheProgramTitle)
{
    fs::remove(dir / "Database" / "MACHINE_LIST.kxdb");
    // Called directly, as StartUp would report the expected -1 as a failure.
    EXPECT_EQ(reader.LoadMachineList(Path(""), Code()), -1);
    ASSERT_EQ(script.Asked().size(), 1u);
    const MsgRequest& asked = script.Asked()[0];
    EXPECT_EQ(asked.caption, u"Kivora");
    EXPECT_TRUE(asked.text.startsWith(u"\"MACHINE_LIST.kxdb\"")) << asked.text.toStdString();
    EXPECT_EQ(asked.buttons, MsgButtons::Ok);
}

} // namespace

KIVORA_QT_TEST_MAIN()
