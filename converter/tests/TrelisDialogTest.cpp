// The converter program's dialog, single-instance guard and settings file, with real widgets on
// the offscreen platform, real files and the engine over in-memory workbooks.
#include "TestSupport.h"
#include "TrelisApp.h"
#include "TrelisDlg.h"

#include <QApplication>
#include <QDir>
#include <QImage>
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

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The engine works on other threads, but its messages reach the dialog only when this thread
// handles events, so a plain sleep would wait in vain. Returns false if the condition does not
// hold within kWaitLimit.
bool SpinUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Handles waiting events for at most about 5 ms, then the condition is tested again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Keeps the texts instead of opening a box, which would halt the test until somebody closed it.
class RecordingMessages final : public IMessageSink {
public:
    void ShowMessage(QWidget*, const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// Returns the same answer to each request until a test changes it; an empty answer plays the part
// of Cancel.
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

// The dialog itself is not a member: each test holds it as a local, so it is destroyed before the
// settings, messages, picker and world that it points to.
class TrelisDialog : public ::testing::Test {
protected:
    TempDir in, out, cfg;
    FakeWorkbooks world;
    RecordingMessages messages;
    ScriptedPicker picker;
    std::unique_ptr<CIniSettingStore> settings;
    // One entry for each call of showResults, so its size tells how many runs were reported, and
    // the entry holds that run's files.
    std::vector<std::vector<tagLoadResult>> shown;
    std::vector<int> shownElapsed;
    int enginesMade = 0;

    // Only names the file. It does not exist until a test writes it or the dialog stores its
    // paths.
    std::string IniPath() const { return cfg / "setting.ini"; }

    std::unique_ptr<CTrelisDlg> MakeDialog()
    {
        // Replaces the store of an earlier call, to which an earlier dialog would still point, so
        // keep one dialog at a time.
        settings = std::make_unique<CIniSettingStore>(Q(IniPath()));
        TrelisDlgServices s;
        s.settings = settings.get();
        s.messages = &messages;
        s.picker = &picker;
        s.makeEngine = [this] {
            ++enginesMade;
            // Only the workbook side is replaced by fakes here; the .kxdb files are real files on
            // disk.
            return std::make_unique<CConvertManage>(FakeServices(world));
        };
        // Records the results in place of the result window, which lets SpinUntil wait for shown
        // to fill.
        s.showResults = [this](QWidget*, const std::vector<tagLoadResult>& r, int elapsed) {
            shown.push_back(r);
            shownElapsed.push_back(elapsed);
        };
        return std::make_unique<CTrelisDlg>(s);
    }
    std::string Workbook(const std::string& name)
    {
        const std::string path = in / name;
        // The workbook exists twice under one path: as a file on disk, which the dialog can find,
        // and as a book in the world, which the fake reader opens. The text in the file is never
        // parsed by the fake.
        WriteTextFile(path, "book");
        FakeBook b;
        b.sheets.push_back({"FUNCODE", 1, {{"1"}}});
        world.AddBook(path, b);
        return path;
    }
    std::string Database(const std::string& name)
    {
        const std::string path = in / name;
        // The connection closes when the function returns, so the engine later opens a file nobody
        // else holds.
        Db db(path);
        db.Exec("CREATE TABLE ALARM(a, b)");
        db.Exec("INSERT INTO ALARM VALUES('1', 'x')");
        return path;
    }
};

TEST_F(TrelisDialog, OpensWithTheStoredPathsTenBarsAndWorkbookDirection)
{
    // Language stands between the brackets of another owner's data: the dialog must pick out its
    // own two keys from the section.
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
        EXPECT_EQ(bar->value(), 0);
    }
    // Opening the dialog makes no engine; that happens at the first accepted Start.
    EXPECT_EQ(dlg->Engine(), nullptr);
}

// ---- layout -----------------------------------------------------------------------------------

QGroupBox* Box(QWidget* dlg, const QString& title)
{
    for (auto* g : dlg->findChildren<QGroupBox*>())
        if (g->title() == title)
            return g;
    return nullptr;
}

QWidget* Control(QWidget* dlg, int ctrlId)
{
    // A widget without the property reads as 0, so searching for 0 would return some unnumbered
    // widget. Searches all levels and returns null when nothing matches.
    for (auto* w : dlg->findChildren<QWidget*>())
        if (w->property("ctrlId").toInt() == ctrlId)
            return w;
    return nullptr;
}

// Every control of a box lies inside the box's contents area (inside the frame, below the title,
// as the style draws them), and the controls as a whole keep the same margin on all four sides.
void ExpectEvenlyInside(QGroupBox* box, int margin)
{
    QRect used;
    for (auto* w : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden widgets would stretch the rectangle. As isVisible is false until the dialog is
        // shown, call show before this check; otherwise the rectangle stays empty.
        if (w->isVisible())
            used |= w->geometry();
    }
    // Both rectangles are in the box's own coordinates, because the geometry of a direct child is
    // relative to its parent.
    const QRect area = box->contentsRect();
    ASSERT_TRUE(area.contains(used)) << box->title().toStdString();
    const int left = used.left() - area.left();
    // QRect's right() and bottom() are the last pixel inside, so comparing two of them needs no
    // correction: an area ending at 99 and controls ending at 87 leave 12.
    const int right = area.right() - used.right();
    const int top = used.top() - area.top();
    const int bottom = area.bottom() - used.bottom();
    EXPECT_EQ(left, margin) << box->title().toStdString();
    EXPECT_EQ(right, margin) << box->title().toStdString();
    EXPECT_EQ(top, margin) << box->title().toStdString();
    EXPECT_EQ(bottom, margin) << box->title().toStdString();
}

TEST_F(TrelisDialog, EveryControlSitsInsideItsBoxWithEvenMargins)
{
    auto dlg = MakeDialog();
    dlg->show();
    // Lets the show and layout events run, so that the positions read below are the final ones.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dlg->isSizeGripEnabled());
    QGroupBox* ops = Box(dlg.get(), QStringLiteral("操作"));
    QGroupBox* bars = Box(dlg.get(), QStringLiteral("读取进度"));
    ASSERT_NE(ops, nullptr);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->property("ctrlId").toInt(), 1011);
    const int margin = 12; // 7 dialog units

    // Run at three sizes, so each rule must hold after growing and after a refused shrink too; the
    // trace names the size in a failure.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        ExpectEvenlyInside(ops, margin);
        ExpectEvenlyInside(bars, margin);
        // The boxes keep the same margin to the dialog's edges and between them.
        EXPECT_EQ(ops->geometry().topLeft(), QPoint(margin, margin));
        EXPECT_EQ(bars->geometry().left(), margin);
        // bottom() is the last pixel inside the box, hence the extra 1: a box ending at pixel 111
        // and the next starting at 124 have 124 - 111 - 1 = 12 pixels between them.
        EXPECT_EQ(bars->geometry().top() - ops->geometry().bottom() - 1, margin);
        EXPECT_EQ(dlg->width() - ops->geometry().right() - 1, margin);
        EXPECT_EQ(dlg->width() - bars->geometry().right() - 1, margin);
        EXPECT_EQ(dlg->height() - bars->geometry().bottom() - 1, margin);
        // The bars: 20 pixels high, 35 apart, at least 505 wide.
        for (int i = 0; i < CONVERT_SLOT_COUNT; ++i) {
            const QRect r = dlg->Progress(i)->geometry();
            EXPECT_EQ(dlg->Progress(i)->parentWidget(), bars);
            EXPECT_EQ(r.height(), 20);
            EXPECT_GE(r.width(), 505);
            if (i > 0) {
                // Measured from top to top: 20 pixels of bar and 15 of gap.
                EXPECT_EQ(r.top() - dlg->Progress(i - 1)->geometry().top(), 35);
            }
        }
        // The direction's label on the line of its radio buttons.
        QWidget* mode = nullptr;
        for (auto* l : ops->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("转换方式："))
                mode = l;
        ASSERT_NE(mode, nullptr);
        // Centres are whole pixels, so controls whose heights differ by an odd number can be one
        // pixel apart even when centred.
        for (int id : {1015, 1016})
            EXPECT_LE(std::abs(mode->geometry().center().y() - Control(dlg.get(), id)->geometry().center().y()), 1);
        EXPECT_LT(Control(dlg.get(), 1015)->geometry().right(), Control(dlg.get(), 1016)->geometry().left());
        // Each path line: label, field and buttons side by side, centred on one line.
        for (auto line : {std::vector<int>{1006, 1003, 1005, 1008}, std::vector<int>{1007, 1004, 1009}}) {
            // Compares each control with its left neighbour, so the ids in the list must stand in
            // order from left to right.
            for (size_t k = 1; k < line.size(); ++k) {
                const QRect a = Control(dlg.get(), line[k - 1])->geometry();
                const QRect b = Control(dlg.get(), line[k])->geometry();
                EXPECT_LT(a.right(), b.left()) << line[k];
                EXPECT_LE(std::abs(a.center().y() - b.center().y()), 1) << line[k];
            }
        }
    };

    // The designed sizes, where the style's text leaves room for them.
    const struct {
        int id, w, h; // pixels of the designed dialog units
    } designed[] = {{1001, 61, 47}, {1003, 231, 24}, {1004, 231, 24}, {1005, 57, 24}, {1008, 59, 24}, {1009, 120, 24}};
    for (const auto& d : designed) {
        EXPECT_GE(Control(dlg.get(), d.id)->width(), d.w) << d.id;
        EXPECT_GE(Control(dlg.get(), d.id)->height(), d.h) << d.id;
    }
    // The dialog opens at its smallest size, which is why the attempt to shrink it further down
    // must end at first again.
    EXPECT_EQ(dlg->size(), dlg->minimumSizeHint());
    check("at the first size");

    // Wider: fields and bars take the room, the height stays what the boxes need.
    const QSize first = dlg->size();
    const int barWidth = dlg->Progress(0)->width();
    dlg->resize(first.width() + 200, first.height() + 150);
    QCoreApplication::processEvents();
    // The 200 extra pixels of width are accepted and the 150 of height refused. The next line
    // checks that the bars receive the whole 200.
    EXPECT_EQ(dlg->size(), QSize(first.width() + 200, first.height()));
    EXPECT_EQ(dlg->Progress(0)->width(), barWidth + 200);
    check("wider");
    // It does not shrink below what the controls need.
    dlg->resize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg->size(), first);
    check("after trying to shrink it");
}

// What the screen shows: from each side of the bars, the same plain room (to a pixel) out to the box's frame,
// and room between the frame's top and the first bar.
TEST_F(TrelisDialog, TheProgressBarsArePaintedClearOfTheirBoxsFrame)
{
    auto dlg = MakeDialog();
    dlg->show();
    QCoreApplication::processEvents();
    QGroupBox* box = Box(dlg.get(), QStringLiteral("读取进度"));
    ASSERT_NE(box, nullptr);
    // The image covers the box alone, so positions inside the box serve as image positions without
    // conversion.
    const QImage shot = box->grab().toImage();
    const QRect area = box->contentsRect();
    // Two pixels in from the corner of the contents lies in the empty margin, so this samples the
    // plain background colour.
    const QColor inside = shot.pixelColor(area.left() + 2, area.top() + 2);

    // Steps from a point outwards while the box's plain inside shows; returns the plain pixels
    // passed before the frame (or the image's edge).
    auto room = [&](QPoint from, QPoint step) {
        // If no frame is met, the count runs to the image's edge. The checks below compare it with
        // the distance to the edge for that reason: in an image 529 wide, a bar ending at pixel
        // 516 has 529 - 516 - 1 = 12 pixels beside it, and a count of 12 would mean no frame was
        // found.
        int n = 0;
        for (QPoint p = from; shot.rect().contains(p) && shot.pixelColor(p) == inside; p += step)
            ++n;
        return n;
    };
    const QRect first = dlg->Progress(0)->geometry();
    const QRect last = dlg->Progress(CONVERT_SLOT_COUNT - 1)->geometry();
    for (int i = 0; i < CONVERT_SLOT_COUNT; ++i) {
        const QRect bar = dlg->Progress(i)->geometry();
        // Starts one pixel outside the bar, at half its height, so the bar's own drawing is not
        // counted.
        const int left = room(QPoint(bar.left() - 1, bar.center().y()), QPoint(-1, 0));
        const int right = room(QPoint(bar.right() + 1, bar.center().y()), QPoint(1, 0));
        EXPECT_GE(left, 12) << "bar " << i;
        EXPECT_LE(std::abs(left - right), 1) << "bar " << i; // the style may draw a line a pixel in
        ASSERT_LT(right, shot.width() - bar.right() - 1) << "no frame right of bar " << i;
    }
    // The room left of the first bar is the measure for the room under the last one and the least
    // for the room above the first.
    const int side = room(QPoint(first.left() - 1, first.center().y()), QPoint(-1, 0));
    const int below = room(QPoint(last.center().x(), last.bottom() + 1), QPoint(0, 1));
    const int above = room(QPoint(first.center().x(), first.top() - 1), QPoint(0, -1));
    EXPECT_LE(std::abs(below - side), 1) << "room under the last bar";
    ASSERT_LT(below, shot.height() - last.bottom() - 1) << "no frame under the last bar";
    EXPECT_GE(above, side) << "the first bar sits on the box's top";
    // first.top() equals the number of pixel rows above the bar, so reaching it would mean the
    // frame was missed.
    ASSERT_LT(above, first.top()) << "no frame above the first bar";
    // Between two bars nothing but the box's inside.
    for (int i = 1; i < CONVERT_SLOT_COUNT; ++i) {
        const QRect a = dlg->Progress(i - 1)->geometry();
        // Bars start 35 pixels apart and are 20 high, which leaves 35 - 20 = 15. A stray line or a
        // wrong shade in the gap would end the count early.
        EXPECT_EQ(room(QPoint(a.center().x(), a.bottom() + 1), QPoint(0, 1)), 15) << "after bar " << i - 1;
    }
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

    // The direction is read from the buttons, however they were set.
    dlg->OnBnClickedExcelToSql();
    EXPECT_TRUE(dlg->ExcelToSql());
    EXPECT_FALSE(toExcel->isChecked());
    // setChecked does not emit clicked, so a direction remembered only in the click handlers would
    // be out of date here.
    toExcel->setChecked(true);
    EXPECT_TRUE(dlg->SqlToExcel());
    EXPECT_FALSE(dlg->ExcelToSql());

    picker.answer = QStringLiteral("/picked/model.kxdb");
    dlg->OnBnClickedFile();
    EXPECT_EQ(dlg->ExcelPathEdit()->text(), picker.answer);
    EXPECT_EQ(picker.filters.back(), QStringLiteral("Sql File (*.kxdb)"));
    // The file filter follows the direction: databases when converting to Excel, workbooks after
    // switching back.
    dlg->OnBnClickedExcelToSql();
    dlg->OnBnClickedFile();
    EXPECT_EQ(picker.filters.back(), QStringLiteral("Excel File (*.xls)"));

    picker.answer = QStringLiteral("/picked/out");
    dlg->OnBnClickedSaveFolder();
    EXPECT_EQ(dlg->DataPathEdit()->text(), picker.answer);
    EXPECT_EQ(picker.titles.back(), QStringLiteral("选择路径"));
    // After Cancel both fields must keep their earlier text, not be emptied.
    picker.answer.clear(); // Cancel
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
    // Workbook creates no folders, so this one must exist before the files are written into it.
    fs::create_directories(in.path() / "many");
    // Eleven is one more than the ten files a run accepts.
    for (int i = 0; i < 11; ++i)
        Workbook("many/b" + std::to_string(i) + ".xls");
    fs::create_directories(in.path() / "empty");
    // The first two cases also use the folder with eleven workbooks, yet expect the message about
    // the output, so the output folder has to be checked before the files are counted. model.XLS
    // is never created: taken as a folder it yields no files, and the message differs from that
    // for a missing .xls file.
    const std::vector<Case> cases = {
        {"no output folder", in / "many", "", QStringLiteral("数据保存路径不正确！")},
        {"output is a file", in / "many", in / "many/b0.xls", QStringLiteral("数据保存路径不正确！")},
        {"eleven workbooks", in / "many", out.path().string(),
         QStringLiteral("读取的文件数目大于10请减少读取文件数目！")},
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
        // Exactly one message: a refused Start must stop at the first problem.
        ASSERT_EQ(messages.texts.size(), 1u) << c.label;
        EXPECT_EQ(messages.texts[0], c.text) << c.label;
        EXPECT_EQ(dlg->Engine(), nullptr) << c.label << ": a refused Start does not use up the run";
    }
    EXPECT_FALSE(fs::exists(IniPath())) << "a run that never started a batch writes nothing";

    // After all these, a good Start still runs.
    dlg->ExcelPathEdit()->setText(Q(in / "many/b3.xls"));
    // The output field still holds the valid folder from the last case, so only the input needed
    // changing.
    dlg->OnBnClickedStart();
    ASSERT_NE(dlg->Engine(), nullptr);
    ASSERT_TRUE(SpinUntil([&] { return !shown.empty(); }));
    EXPECT_TRUE(fs::exists(out / "b3.kxdb"));
}

TEST_F(TrelisDialog, FolderRunQueuesOnlyExactExtensionsAndStoresThePathsAtTheEnd)
{
    // All three are also in the world, so a wrongly queued b.xlsx or c.XLS would convert and show
    // up as an extra result.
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

    // A new store, so the values have to come from the file and not from the dialog's own store.
    CIniSettingStore store(Q(IniPath()));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Excel_Path")), Q(in.path().string()));
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Data_Path")), Q(out.path().string()));

    // One workbook run per program start: a second Start shows the message and changes nothing.
    CConvertManage* engine = dlg->Engine();
    dlg->OnBnClickedStart();
    EXPECT_EQ(messages.texts, std::vector<QString>{QStringLiteral("请重新打开程序！")});
    // The same pointer shows that the finished engine was neither replaced nor dropped.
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
    // Polls the engine without processing events on purpose: SpinUntil would deliver the done
    // message and spoil the case. Both conditions are needed, since a result can be listed while
    // the engine is still converting.
    while (engine->GetResults().size() < 1 || engine->IsConverting())
        ASSERT_LT(std::chrono::steady_clock::now(), end);

    dlg->ExcelPathEdit()->setText(Q(second));
    dlg->OnBnClickedStart();
    EXPECT_EQ(enginesMade, 2);
    ASSERT_TRUE(SpinUntil([&] { return !shown.empty(); }));
    // One more round of events, so that a left-over message from the first run would show itself
    // as a second entry in shown.
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 1u);
    EXPECT_EQ(shown[0][0].strPath, second);
    // The workbook is looked up in the world because the fake writer puts no file on disk.
    EXPECT_TRUE(world.Written().count(out / "second.xls"));

    // A missing database file: the message, and the dialog goes on.
    dlg->ExcelPathEdit()->setText(Q(in / "gone.kxdb"));
    dlg->OnBnClickedStart();
    EXPECT_EQ(messages.texts.back(), QStringLiteral("没有找到") + Q(in / "gone.kxdb") + QStringLiteral("文件！"));
}

TEST_F(TrelisDialog, ProgressMessagesMoveOnlyExistingBarsAndTheEndResetsThem)
{
    auto dlg = MakeDialog();
    // Only the low 16 bits are the maximum: 0x10007 is 0x0001 above 0x0007, and the bar must get
    // 7.
    dlg->OnConvertProgressRange(3, 0x10007);
    EXPECT_EQ(dlg->Progress(3)->maximum(), 7);
    dlg->OnConvertProgressPos(3, 5);
    EXPECT_EQ(dlg->Progress(3)->value(), 5);
    // With ten bars the last index is 9, so 10 is the first one outside; it and 99 must be
    // ignored.
    dlg->OnConvertProgressRange(10, 9); // no such bar
    dlg->OnConvertProgressPos(99, 9);
    // No Start has run, so there is no engine here, and the handler has to cope with that and
    // still set the bar back from 5 to 0.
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
    // Return on the focused button must act as a click: the picker's answer arrives in the field
    // and the dialog stays open.
    QTest::keyClick(saveFolder, Qt::Key_Return);
    EXPECT_EQ(dlg->DataPathEdit()->text(), QStringLiteral("/chosen"));
    EXPECT_TRUE(dlg->isVisible());

    dlg->DataPathEdit()->setFocus();
    // From an edit field the same key reaches the dialog, which closes as accepted, not cancelled.
    QTest::keyClick(dlg->DataPathEdit(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(TrelisDialog, FindFilesMatchesTheExactEndOfTheName)
{
    for (const char* n : {"a.xls", "b.xlsx", "c.XLS", "d.kxdb", "e.xls.bak"})
        WriteTextFile(in / n, "x");
    // A folder whose name ends like a workbook must not be listed as a file.
    fs::create_directories(in.path() / "dir.xls");
    // The result holds full paths, not bare names. Both .xlsx and .xls.bak contain .xls but do not
    // end in it.
    EXPECT_EQ(CTrelisDlg::FindFiles(Q(in.path().string()), QStringLiteral(".xls")), QStringList{Q(in / "a.xls")});
    EXPECT_EQ(CTrelisDlg::FindFiles(Q(in.path().string()), QStringLiteral(".kxdb")), QStringList{Q(in / "d.kxdb")});
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(CTrelisDlg::FindFiles(Q(in / "none"), QStringLiteral(".xls")).isEmpty());
}

TEST(TrelisSingleInstance, OneCopyPerMachineAndADeadCopysLockIsTakenOver)
{
    TempDir dir;
    const QString lockPath = Q(dir / "trelis.lock");
    RecordingMessages messages;
    CTrelisApp first(lockPath, &messages);
    ASSERT_TRUE(first.InitInstance());
    // Both objects use the same lock path, which makes them two copies of the program within one
    // process.
    CTrelisApp second(lockPath, &messages);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(messages.texts, std::vector<QString>{QStringLiteral("应用程序已经在运行!")});
    // Gives up the lock, after which the object that was refused can try again and succeed.
    first.ExitInstance();
    EXPECT_TRUE(second.InitInstance());
    second.ExitInstance();

    // A lock file left by a copy that no longer runs.
    WriteTextFile(lockPath.toStdString(), "999999999\ntrelis\n" + QSysInfo::machineHostName().toStdString() + "\n");
    // The file just written names process 999999999, a number above those Linux hands out, so no
    // such process runs. The real host name matters: for another machine, whether the process
    // still lives could not be told from here.
    CTrelisApp third(lockPath, &messages);
    EXPECT_TRUE(third.InitInstance());
}

TEST(TrelisAbout, AboutBoxShowsNameAndVersion)
{
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("关于 Trelis"));
    // Looks through all labels, so their order does not matter, but one must carry the whole text
    // exactly.
    bool found = false;
    for (auto* l : about.findChildren<QLabel*>())
        found = found || l->text() == QStringLiteral("Trelis，1.0 版");
    EXPECT_TRUE(found);
}

} // namespace
} // namespace trelis::test

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test environment: widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must follow the environment setting, which Qt reads while this object is built, and precede
    // the tests, because widgets need an application object. It lives until all tests have run.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
