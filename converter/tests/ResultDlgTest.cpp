// The result dialog with real widgets on the offscreen platform: filled from a batch's records,
// and shown by the main dialog at the end of a real batch through the engine.
#include "ResultDlg.h"
#include "TestSupport.h"
#include "TrelisDlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace trelis::test {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

tagLoadResult Result(const std::string& path, const std::string& message, bool success)
{
    tagLoadResult r;
    r.strPath = path;
    r.strMessage = message;
    r.bSuccess = success;
    return r;
}

struct Row {
    QString number, name, result;
    COLORREF resultBk = CLR_NONE;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.number.toStdString() << " | " << r.name.toStdString() << " | " << r.result.toStdString() << " | bk "
              << std::hex << r.resultBk << std::dec;
}

std::vector<Row> Rows(CTreeListCtrl& list)
{
    std::vector<Row> rows;
    for (int i = 0; i < list.GetRowCount(); ++i)
        rows.push_back({list.ListGetItemText(i, 0), list.ListGetItemText(i, 1), list.ListGetItemText(i, 2),
                        list.ListGetItemBkColor(i, 2)});
    return rows;
}

const QString kSaved = QStringLiteral("保存文件成功！");
const QString kSaveFailed = QStringLiteral("保存数据文件失败！");

class ResultDialog : public ::testing::Test {
protected:
    std::unique_ptr<CResultDlg> Show(const std::vector<tagLoadResult>& results, int elapsed)
    {
        auto dlg = std::make_unique<CResultDlg>();
        dlg->SetResults(results);
        dlg->nElapsed = elapsed;
        dlg->show();
        return dlg;
    }
};

TEST_F(ResultDialog, ListsEveryFileWithFailuresOnRedAndTheCountsAndTime)
{
    auto dlg = Show({Result("/in/a.xls", "保存文件成功！", true), Result("/in/b.xls", "保存数据文件失败！", false),
                     Result("/in/c.xls", "保存文件成功！", true)},
                    1234);
    CTreeListCtrl& list = dlg->TreeList();
    EXPECT_EQ(Rows(list), (std::vector<Row>{
                              {"1", "a.xls", kSaved, CLR_NONE},
                              {"2", "b.xls", kSaveFailed, 0x0000FF},
                              {"3", "c.xls", kSaved, CLR_NONE},
                          }));
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetChildItem(list.GetItemOfRow(0)), 0u) << "a flat list";
    EXPECT_EQ(dlg->Summary()->text(), QStringLiteral("成功：2   失败：1    转换耗时：1234ms"));

    // The red is what is painted: the empty right end of the result cell of each row.
    const QImage shot = list.viewport()->grab().toImage();
    const int x = list.Data().ColumnEdge(3) - 4;
    auto pixel = [&](int row) {
        RECT r;
        list.ListGetItemRect(row, 0, &r, 0);
        return shot.pixelColor(x, (r.top + r.bottom) / 2);
    };
    EXPECT_EQ(pixel(1), QColor(255, 0, 0));
    EXPECT_NE(pixel(0), QColor(255, 0, 0));
    EXPECT_NE(pixel(2), QColor(255, 0, 0));
}

TEST_F(ResultDialog, FileNameIsThePartAfterTheLastSeparatorOfEitherKind)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"D:\\in/x.kxdb", "x.kxdb"}, {"D:/in\\y.kxdb", "y.kxdb"},
        {"C:\\in\\p.xls", "p.xls"},  {"/home/user/参数表.xls", "参数表.xls"},
        {"plain.xls", "plain.xls"},  {"/in/folder/", ""},
    };
    std::vector<tagLoadResult> results;
    for (const auto& c : cases)
        results.push_back(Result(c.path, "保存文件成功！", true));
    auto dlg = Show(results, 0);
    ASSERT_EQ(dlg->TreeList().GetRowCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(dlg->TreeList().ListGetItemText(static_cast<int>(i), 1), QString::fromUtf8(cases[i].name))
            << cases[i].path;
}

TEST_F(ResultDialog, AFailureWithoutTextShowsAnEmptyRedCell)
{
    // An unknown extension and a file that could not be opened leave the text empty.
    auto dlg = Show({Result("/in/a.XLS", "", false), Result("/in/b.xls", "打开文件失败：damaged", false)}, 7);
    EXPECT_EQ(Rows(dlg->TreeList()), (std::vector<Row>{
                                         {"1", "a.XLS", "", 0x0000FF},
                                         {"2", "b.xls", QStringLiteral("打开文件失败：damaged"), 0x0000FF},
                                     }));
    EXPECT_EQ(dlg->Summary()->text(), QStringLiteral("成功：0   失败：2    转换耗时：7ms"));
}

TEST_F(ResultDialog, ALongBatchIsNumberedInTheEnginesOrderAndScrolls)
{
    std::vector<tagLoadResult> results;
    for (int i = 0; i < 40; ++i)
        results.push_back(Result("/in/f" + std::to_string(i) + ".kxdb", "保存文件成功！", i % 3 != 0));
    auto dlg = Show(results, 86399999);
    CTreeListCtrl& list = dlg->TreeList();
    ASSERT_EQ(list.GetRowCount(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(list.ListGetItemText(i, 0), QString::number(i + 1));
        EXPECT_EQ(list.ListGetItemText(i, 1), QStringLiteral("f%1.kxdb").arg(i));
        EXPECT_EQ(list.ListGetItemBkColor(i, 2), i % 3 != 0 ? CLR_NONE : 0x0000FFu) << i;
    }
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0) << "more rows than the list shows";
    EXPECT_EQ(dlg->Summary()->text(), QStringLiteral("成功：26   失败：14    转换耗时：86399999ms"));
}

TEST_F(ResultDialog, AnEmptyBatchShowsZeroCounts)
{
    auto dlg = Show({}, 0);
    EXPECT_EQ(dlg->TreeList().GetRowCount(), 0);
    EXPECT_EQ(dlg->Summary()->text(), QStringLiteral("成功：0   失败：0    转换耗时：0ms"));
}

TEST_F(ResultDialog, LayoutColumnsAndStylesOfTheList)
{
    auto dlg = Show({Result("/in/a.xls", "保存文件成功！", true)}, 1);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("转换结果"));
    EXPECT_EQ(dlg->property("ctrlId").toInt(), 130);
    EXPECT_TRUE(dlg->findChildren<QPushButton*>().isEmpty()) << "the dialog has no buttons";

    CTreeListCtrl& list = dlg->TreeList();
    EXPECT_EQ(list.parentWidget(), dlg.get());
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.GetDlgCtrlID(), 125);
    EXPECT_EQ(list.GetStyle(), 0x50801000u) << "a flat list: no tree lines or buttons";
    EXPECT_EQ(list.GetExtendedStyle(), 0x000F0000u);
    EXPECT_EQ(list.GetUserDataSize(), 256);

    const QRect client = dlg->rect();
    EXPECT_EQ(list.geometry(), QRect(1, 1, client.width() - 2, client.height() - 19));
    EXPECT_EQ(dlg->Summary()->property("ctrlId").toInt(), 1010);
    // The summary line keeps a margin of 7 dialog units on both sides.
    EXPECT_EQ(dlg->Summary()->geometry(), QRect(10, client.height() - 17, client.width() - 20, 16));

    const struct {
        const char* header;
        int fmt;
    } columns[] = {{"序号", LVCFMT_CENTER}, {"文件名称", LVCFMT_LEFT}, {"转换结果", LVCFMT_LEFT}};
    ASSERT_EQ(list.GetColumnCount(), 3);
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW col;
        col.mask = LVCF_TEXT | LVCF_FMT;
        col.cchTextMax = 256;
        ASSERT_TRUE(list.GetColumn(i, col));
        EXPECT_EQ(col.pszText, QString::fromUtf8(columns[i].header));
        EXPECT_EQ(col.fmt & 3, columns[i].fmt) << i;
    }
    EXPECT_EQ(list.GetColumnWidth(0), 80);
    EXPECT_GT(list.GetColumnWidth(1), 80);
    EXPECT_LE(std::abs(list.GetColumnWidth(1) - list.GetColumnWidth(2)), 1) << "name and result share the rest";

    // A larger window gives the list and the summary line the room.
    dlg->resize(client.width() + 200, client.height() + 100);
    EXPECT_EQ(list.geometry(), QRect(1, 1, client.width() + 198, client.height() + 81));
    EXPECT_EQ(dlg->Summary()->geometry(), QRect(10, client.height() + 83, client.width() + 180, 16));
}

// What the screen shows: failed results on red with light text, no tree lines in the flat list,
// and the summary's text clear of the dialog's left edge.
TEST_F(ResultDialog, FailuresAreLegibleOnRedAndTheListIsFlat)
{
    auto dlg = Show({Result("/in/a.xls", "保存文件成功！", true), Result("/in/b.xls", "保存数据文件失败！", false),
                     Result("/in/c.xls", "保存文件成功！", true)},
                    5);
    QCoreApplication::processEvents();
    CTreeListCtrl& list = dlg->TreeList();
    EXPECT_EQ(list.ListGetItemTextColor(1, 2), 0xFFFFFFu);
    const QImage shot = list.viewport()->grab().toImage();
    auto cellRect = [&](int row, int column) {
        RECT r;
        list.ListGetItemRect(row, 0, &r, 0);
        return QRect(QPoint(list.Data().ColumnEdge(column), r.top),
                     QPoint(list.Data().ColumnEdge(column + 1) - 1, r.bottom - 1));
    };

    // The failed result cell: red all over but for its text, which is light (no dark pixel).
    const QRect failed = cellRect(1, 2).adjusted(0, 0, -1, -1); // without the grid lines
    int light = 0, dark = 0;
    for (int y = failed.top(); y <= failed.bottom(); ++y) {
        for (int x = failed.left(); x <= failed.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            dark += c.red() < 250;
            light += c.green() > 200 && c.blue() > 200;
        }
    }
    EXPECT_EQ(dark, 0) << "dark paint in the red cell";
    EXPECT_GT(light, 10) << "the failure's text shows";

    // The number column: no dotted line through the rows' top edges, and the number begins at the
    // cell's left, with no room kept for tree lines.
    for (int row = 0; row < 3; ++row) {
        const QRect cell = cellRect(row, 0);
        const QColor background = shot.pixelColor(cell.right() - 2, cell.top() + 1);
        int lines = 0;
        for (int x = cell.left(); x < cell.right() - 1; ++x)
            lines += shot.pixelColor(x, cell.top()) != background;
        EXPECT_EQ(lines, 0) << "paint on the top edge of row " << row;
        int first = cell.left();
        auto inkInColumn = [&](int x) {
            for (int y = cell.top(); y < cell.bottom(); ++y)
                if (shot.pixelColor(x, y) != background)
                    return true;
            return false;
        };
        while (first < cell.right() && !inkInColumn(first))
            ++first;
        EXPECT_LT(first - cell.left(), 8) << "row " << row;
    }

    // The summary's first letter stands clear of the edge.
    const QImage dialogShot = dlg->grab().toImage();
    const QRect line = dlg->Summary()->geometry();
    const QColor face = dialogShot.pixelColor(1, line.center().y());
    int ink = 0;
    while (ink < line.right()) {
        bool found = false;
        for (int y = line.top(); y <= line.bottom() && !found; ++y)
            found = dialogShot.pixelColor(ink, y) != face;
        if (found)
            break;
        ++ink;
    }
    EXPECT_GE(ink, 10) << "the summary starts at the edge";
    EXPECT_LT(ink, line.right()) << "the summary shows";
}

TEST_F(ResultDialog, EscAndTheCloseBoxCloseIt)
{
    auto dlg = Show({Result("/in/a.xls", "保存文件成功！", true)}, 1);
    QTest::keyClick(&dlg->TreeList(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);

    auto again = Show({}, 0);
    EXPECT_TRUE(again->close());
    EXPECT_FALSE(again->isVisible());
}

// ---- the main dialog shows it at the end of a real batch -----------------------------------

class RecordingMessages final : public IMessageSink {
public:
    void ShowMessage(QWidget*, const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

struct Seen {
    std::vector<Row> rows;
    QString summary;
    QString title;
    bool modal = false;
};

TEST(ResultDialogFromBatch, TheEndOfABatchInTheMainDialogShowsItsResults)
{
    TempDir in, out, cfg;
    FakeWorkbooks world;
    FakeClock clock;
    const std::string good = in / "good.xls";
    const std::string bad = in / "bad.xls";
    WriteTextFile(good, "book");
    WriteTextFile(bad, "book");
    FakeBook g;
    g.sheets.push_back({"FUNCODE", 1, {{"1"}}});
    g.gated = true; // holds the batch open until the clock has moved on
    world.AddBook(good, g);
    FakeBook b;
    b.openFails = true;
    world.AddBook(bad, b);

    CIniSettingStore settings(Q(cfg / "setting.ini"));
    RecordingMessages messages;
    TrelisDlgServices s; // the result viewer stays the default: the result dialog
    s.settings = &settings;
    s.messages = &messages;
    s.makeEngine = [&] { return std::make_unique<CConvertManage>(FakeServices(world, &clock)); };
    CTrelisDlg main(s);
    main.show();
    main.ExcelPathEdit()->setText(Q(in.path().string()));
    main.DataPathEdit()->setText(Q(out.path().string()));

    // The result dialog runs modally inside the main dialog's handling of the batch's end: look
    // at it from a timer, then close it with Esc as a user would.
    std::vector<Seen> seen;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (CResultDlg* r : main.findChildren<CResultDlg*>()) {
            if (!r->isVisible())
                continue;
            seen.push_back(
                {Rows(r->TreeList()), r->Summary()->text(), r->windowTitle(), QApplication::activeModalWidget() == r});
            QTest::keyClick(&r->TreeList(), Qt::Key_Escape);
        }
    });
    watch.start();

    clock.now = 1000;
    main.OnBnClickedStart();
    ASSERT_NE(main.Engine(), nullptr);
    ASSERT_TRUE(world.WaitStarted(2));
    // The failed open ends while the good book is held, so the rows' order is known.
    const auto failed = std::chrono::steady_clock::now() + kWaitLimit;
    while (main.Engine()->GetResults().empty() && std::chrono::steady_clock::now() < failed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(main.Engine()->GetResults().size(), 1u);
    clock.now = 1750;
    world.ReleaseAll();

    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    while (seen.empty() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    watch.stop();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].modal);
    EXPECT_EQ(seen[0].title, QStringLiteral("转换结果"));
    EXPECT_EQ(seen[0].summary, QStringLiteral("成功：1   失败：1    转换耗时：750ms"));
    // Rows in the order the conversions finished: the failed open ends first.
    ASSERT_EQ(seen[0].rows.size(), 2u);
    EXPECT_EQ(seen[0].rows[0].number, "1");
    EXPECT_EQ(seen[0].rows[0].name, "bad.xls");
    EXPECT_EQ(seen[0].rows[0].resultBk, 0x0000FFu);
    EXPECT_NE(seen[0].rows[0].result, kSaved);
    EXPECT_EQ(seen[0].rows[1], (Row{"2", "good.xls", kSaved, CLR_NONE}));

    // After the dialog closed, the main dialog went on: paths stored, the output written.
    EXPECT_EQ(settings.ReadSetting(QStringLiteral("Data_Path")), Q(out.path().string()));
    EXPECT_TRUE(fs::exists(out / "good.kxdb"));
    EXPECT_FALSE(fs::exists(out / "bad.kxdb"));
    EXPECT_TRUE(messages.texts.empty());
}

} // namespace
} // namespace trelis::test

int main(int argc, char** argv)
{
    // Test discovery runs the program without the test environment: widgets need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
