// The converter program's dialog, single-instance guard and settings file, with real widgets on
// the offscreen platform, real files and the engine over in-memory workbooks.
#include "TestSupport.h"
#include "TrelisApp.h"
#include "TrelisDlg.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace trelis::test {
namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

bool SpinUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RecordingMessages final : public IMessageSink {
public:
    void ShowMessage(QWidget*, const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

class ScriptedPicker final : public IPathPicker {
public:
    QString PickFolder(QWidget*, const QString& title, const QString&) override
    {
        titles.push_back(title);
        return answer;
    }
    QString PickFile(QWidget*, const QString& filter) override
    {
        filters.push_back(filter);
        return answer;
    }
    QString answer;
    std::vector<QString> titles, filters;
};

class TrelisDialog : public ::testing::Test {
protected:
    TempDir in, out, cfg;
    FakeWorkbooks world;
    RecordingMessages messages;
    ScriptedPicker picker;
    std::unique_ptr<CIniSettingStore> settings;
    std::vector<std::vector<tagLoadResult>> shown;
    std::vector<int> shownElapsed;
    int enginesMade = 0;

    std::string IniPath() const { return cfg / "setting.ini"; }

    std::unique_ptr<CTrelisDlg> MakeDialog()
    {
        settings = std::make_unique<CIniSettingStore>(Q(IniPath()));
        TrelisDlgServices s;
        s.settings = settings.get();
        s.messages = &messages;
        s.picker = &picker;
        s.makeEngine = [this] {
            ++enginesMade;
            return std::make_unique<CConvertManage>(FakeServices(world));
        };
        s.showResults = [this](QWidget*, const std::vector<tagLoadResult>& r, int elapsed) {
            shown.push_back(r);
            shownElapsed.push_back(elapsed);
        };
        return std::make_unique<CTrelisDlg>(s);
    }
    std::string Workbook(const std::string& name)
    {
        const std::string path = in / name;
        WriteTextFile(path, "book");
        FakeBook b;
        b.sheets.push_back({"FUNCODE", 1, {{"1"}}});
        world.AddBook(path, b);
        return path;
    }
    std::string Database(const std::string& name)
    {
        const std::string path = in / name;
        Db db(path);
        db.Exec("CREATE TABLE ALARM(a, b)");
        db.Exec("INSERT INTO ALARM VALUES('1', 'x')");
        return path;
    }
};

TEST_F(TrelisDialog, OpensWithTheStoredPathsTenBarsAndWorkbookDirection)
{
    WriteTextFile(IniPath(), "[Setting]\r\nLanguage=en\r\nExcel_Path=/data/in\r\nData_Path=/data/out\r\n");
    auto dlg = MakeDialog();
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ORVA-Excel转换工具"));
    EXPECT_EQ(dlg->ExcelPathEdit()->text(), QStringLiteral("/data/in"));
    EXPECT_EQ(dlg->DataPathEdit()->text(), QStringLiteral("/data/out"));
    EXPECT_TRUE(dlg->ExcelToSql());
    EXPECT_FALSE(dlg->SqlToExcel());
    for (int i = 0; i < CONVERT_SLOT_COUNT; ++i) {
        QProgressBar* bar = dlg->Progress(i);
        EXPECT_EQ(bar->property("ctrlId").toInt(), 2001 + i);
        EXPECT_EQ(bar->geometry(), QRect(20, 165 + 35 * i, 505, 20));
        EXPECT_EQ(bar->value(), 0);
    }
    EXPECT_EQ(dlg->height(), 570);
    for (auto* g : dlg->findChildren<QGroupBox*>()) {
        if (g->property("ctrlId").toInt() == 1011) {
            EXPECT_EQ(g->height(), 420);
        }
    }
    EXPECT_EQ(dlg->Engine(), nullptr);
}

TEST_F(TrelisDialog, DirectionAndChoosersFillTheirControls)
{
    auto dlg = MakeDialog();
    auto radios = dlg->findChildren<QRadioButton*>();
    QRadioButton* toExcel = nullptr;
    for (auto* r : radios)
        if (r->property("ctrlId").toInt() == 1016)
            toExcel = r;
    ASSERT_NE(toExcel, nullptr);
    QTest::mouseClick(toExcel, Qt::LeftButton);
    EXPECT_TRUE(dlg->SqlToExcel());
    EXPECT_FALSE(dlg->ExcelToSql());

    picker.answer = QStringLiteral("/picked/model.kxdb");
    dlg->OnBnClickedFile();
    EXPECT_EQ(dlg->ExcelPathEdit()->text(), picker.answer);
    EXPECT_EQ(picker.filters.back(), QStringLiteral("Sql File (*.kxdb)"));
    dlg->OnBnClickedExcelToSql();
    dlg->OnBnClickedFile();
    EXPECT_EQ(picker.filters.back(), QStringLiteral("Excel File (*.xls)"));

    picker.answer = QStringLiteral("/picked/out");
    dlg->OnBnClickedSaveFolder();
    EXPECT_EQ(dlg->DataPathEdit()->text(), picker.answer);
    EXPECT_EQ(picker.titles.back(), QStringLiteral("选择路径"));
    picker.answer.clear();  // Cancel
    dlg->OnBnClickedSaveFolder();
    dlg->OnBnClickedExcelFolder();
    EXPECT_EQ(dlg->DataPathEdit()->text(), QStringLiteral("/picked/out"));
    EXPECT_EQ(dlg->ExcelPathEdit()->text(), QStringLiteral("/picked/model.kxdb"));
}

TEST_F(TrelisDialog, RefusedStartsShowTheirMessageAndReturnToTheDialog)
{
    struct Case {
        const char* label;
        std::string input, output;
        QString text;
    };
    fs::create_directories(in.path() / "many");
    for (int i = 0; i < 11; ++i)
        Workbook("many/b" + std::to_string(i) + ".xls");
    fs::create_directories(in.path() / "empty");
    const std::vector<Case> cases = {
        {"no output folder", in / "many", "", QStringLiteral("数据保存路径不正确！")},
        {"output is a file", in / "many", in / "many/b0.xls", QStringLiteral("数据保存路径不正确！")},
        {"eleven workbooks", in / "many", out.path().string(), QStringLiteral("读取的文件数目大于10请减少读取文件数目！")},
        {"missing workbook", in / "nothere.xls", out.path().string(),
         QStringLiteral("没有找到") + Q(in / "nothere.xls") + QStringLiteral("文件！")},
        {"upper-case extension is taken as a folder", in / "model.XLS", out.path().string(),
         QStringLiteral("没有找到可以转换的文件！")},
        {"empty folder", in / "empty", out.path().string(), QStringLiteral("没有找到可以转换的文件！")},
    };
    auto dlg = MakeDialog();
    for (const auto& c : cases) {
        messages.texts.clear();
        dlg->ExcelPathEdit()->setText(Q(c.input));
        dlg->DataPathEdit()->setText(Q(c.output));
        dlg->OnBnClickedStart();
        ASSERT_EQ(messages.texts.size(), 1u) << c.label;
        EXPECT_EQ(messages.texts[0], c.text) << c.label;
        EXPECT_EQ(dlg->Engine(), nullptr) << c.label << ": a refused Start does not use up the run";
    }
    EXPECT_FALSE(fs::exists(IniPath())) << "a run that never started a batch writes nothing";

    // After all these, a good Start still runs.
    dlg->ExcelPathEdit()->setText(Q(in / "many/b3.xls"));
    dlg->OnBnClickedStart();
    ASSERT_NE(dlg->Engine(), nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !shown.empty(); }));
    EXPECT_TRUE(fs::exists(out / "b3.kxdb"));
}

TEST_F(TrelisDialog, FolderRunQueuesOnlyExactExtensionsAndStoresThePathsAtTheEnd)
{
    const std::string a = Workbook("a.xls");
    Workbook("b.xlsx");
    Workbook("c.XLS");
    auto dlg = MakeDialog();
    dlg->ExcelPathEdit()->setText(Q(in.path().string()));
    dlg->DataPathEdit()->setText(Q(out.path().string()));
    dlg->OnBnClickedStart();
    ASSERT_TRUE(SpinUntil([&] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 1u);
    EXPECT_EQ(shown[0][0].strPath, a);
    EXPECT_TRUE(shown[0][0].bSuccess);
    EXPECT_EQ(shown[0][0].strMessage, "保存文件成功！");

    CIniSettingStore store(Q(IniPath()));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Excel_Path")), Q(in.path().string()));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Data_Path")), Q(out.path().string()));

    // One workbook run per program start: a second Start shows the message and changes nothing.
    CConvertManage* engine = dlg->Engine();
    dlg->OnBnClickedStart();
    EXPECT_EQ(messages.texts, std::vector<QString>{QStringLiteral("请重新打开程序！")});
    EXPECT_EQ(dlg->Engine(), engine);
}

TEST_F(TrelisDialog, EachDatabaseRunReplacesTheEngineAndListsOnlyItsOwnFiles)
{
    const std::string first = Database("first.kxdb");
    const std::string second = Database("second.kxdb");
    auto dlg = MakeDialog();
    dlg->OnBnClickedSqlToExcel();
    dlg->DataPathEdit()->setText(Q(out.path().string()));

    dlg->ExcelPathEdit()->setText(Q(first));
    dlg->OnBnClickedStart();
    // Let the first run end without handling its done message: it is still queued when the
    // second Start replaces the engine, and must not be taken for the second run's.
    CConvertManage* engine = dlg->Engine();
    ASSERT_NE(engine, nullptr);
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (engine->GetResults().size() < 1 || engine->IsConverting())
        ASSERT_LT(std::chrono::steady_clock::now(), end);

    dlg->ExcelPathEdit()->setText(Q(second));
    dlg->OnBnClickedStart();
    EXPECT_EQ(enginesMade, 2);
    ASSERT_TRUE(SpinUntil([&] { return !shown.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 1u);
    EXPECT_EQ(shown[0][0].strPath, second);
    EXPECT_TRUE(world.Written().count(out / "second.xls"));

    // A missing database file: the message, and the dialog goes on.
    dlg->ExcelPathEdit()->setText(Q(in / "gone.kxdb"));
    dlg->OnBnClickedStart();
    EXPECT_EQ(messages.texts.back(), QStringLiteral("没有找到") + Q(in / "gone.kxdb") + QStringLiteral("文件！"));
}

TEST_F(TrelisDialog, ProgressMessagesMoveOnlyExistingBarsAndTheEndResetsThem)
{
    auto dlg = MakeDialog();
    dlg->OnConvertProgressRange(3, 0x10007);
    EXPECT_EQ(dlg->Progress(3)->maximum(), 7);
    dlg->OnConvertProgressPos(3, 5);
    EXPECT_EQ(dlg->Progress(3)->value(), 5);
    dlg->OnConvertProgressRange(10, 9);  // no such bar
    dlg->OnConvertProgressPos(99, 9);
    dlg->OnConvertDone(0);
    EXPECT_EQ(dlg->Progress(3)->value(), 0);
}

TEST_F(TrelisDialog, EnterClosesTheDialogUnlessAButtonHasTheFocus)
{
    auto dlg = MakeDialog();
    dlg->show();
    picker.answer = QStringLiteral("/chosen");
    QPushButton* saveFolder = nullptr;
    for (auto* b : dlg->findChildren<QPushButton*>())
        if (b->property("ctrlId").toInt() == 1009)
            saveFolder = b;
    ASSERT_NE(saveFolder, nullptr);
    saveFolder->setFocus();
    QTest::keyClick(saveFolder, Qt::Key_Return);
    EXPECT_EQ(dlg->DataPathEdit()->text(), QStringLiteral("/chosen"));
    EXPECT_TRUE(dlg->isVisible());

    dlg->DataPathEdit()->setFocus();
    QTest::keyClick(dlg->DataPathEdit(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(TrelisDialog, FindFilesMatchesTheExactEndOfTheName)
{
    for (const char* n : {"a.xls", "b.xlsx", "c.XLS", "d.kxdb", "e.xls.bak"})
        WriteTextFile(in / n, "x");
    fs::create_directories(in.path() / "dir.xls");
    EXPECT_EQ(CTrelisDlg::FindFiles(Q(in.path().string()), QStringLiteral(".xls")), QStringList{Q(in / "a.xls")});
    EXPECT_EQ(CTrelisDlg::FindFiles(Q(in.path().string()), QStringLiteral(".kxdb")), QStringList{Q(in / "d.kxdb")});
    EXPECT_TRUE(CTrelisDlg::FindFiles(Q(in / "none"), QStringLiteral(".xls")).isEmpty());
}

TEST(TrelisSingleInstance, OneCopyPerMachineAndADeadCopysLockIsTakenOver)
{
    TempDir dir;
    const QString lockPath = Q(dir / "trelis.lock");
    RecordingMessages messages;
    CTrelisApp first(lockPath, &messages);
    ASSERT_TRUE(first.InitInstance());
    CTrelisApp second(lockPath, &messages);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(messages.texts, std::vector<QString>{QStringLiteral("应用程序已经在运行!")});
    first.ExitInstance();
    EXPECT_TRUE(second.InitInstance());
    second.ExitInstance();

    // A lock file left by a copy that no longer runs.
    WriteTextFile(lockPath.toStdString(),
                  "999999999\ntrelis\n" + QSysInfo::machineHostName().toStdString() + "\n");
    CTrelisApp third(lockPath, &messages);
    EXPECT_TRUE(third.InitInstance());
}

TEST(TrelisAbout, AboutBoxShowsNameAndVersion)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Trelis"));
    bool found = false;
    for (auto* l : about.findChildren<QLabel*>())
        found = found || l->text() == QStringLiteral("Trelis，1.0 版");
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace trelis::test

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test environment: widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
