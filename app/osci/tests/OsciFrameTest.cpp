// The oscilloscope frame in the main window's document area of the started program: opened with
// the project, kept open against the close button, full screen by F11, ended with the project, and
// its channel list in the default layout at the smallest screen.
#include "DispatchTestSupport.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "MonitorTestViews.h"
#include "OsciChannelRules.h"
#include "OsciDriveFiles.h"
#include "OsciTestViews.h"
#include "ParamTestViews.h"
#include "ReportCtrl.h"
#include "SelectDelDlg.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "ShellViews.h"
#include "TrendFileFormat.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QSplitter>
#include <QTest>

#include "support/QtDialogTestSupport.h"

namespace {

// --- the frame in the main window ---------------------------------------------------------------

TEST(OsciFrame, OpensWithTheProjectStaysOpenWhenClosedTogglesFullScreenAndGoesWithTheProject)
{
    shelltest::ProgramFolder folder;
    shelltest::StartedApp app(folder);
    InstallOsciViews();
    ASSERT_TRUE(app.Start());
    CMainFrame* main = app.Frame();
    ASSERT_NE(nullptr, main);
    const std::string path = shelltest::MakeOfflineProject(folder.Root());
    ASSERT_TRUE(main->OpenStartupProject(QString::fromStdString(path)));
    auto* frame = qobject_cast<CFormViewFrameOsci*>(main->OsciFrame());
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(main->MdiArea()->subWindowList().contains(frame));
    EXPECT_EQ(app.Text("IDS_CMainFrame_str9"), frame->windowTitle());
    ASSERT_NE(nullptr, frame->View());
    ASSERT_NE(nullptr, frame->ListBar());
    EXPECT_EQ(frame->View(), GetActiveOsciView());
    EXPECT_EQ(frame->ListBar(), frame->View()->m_pListBar);

    // The close button leaves it open.
    frame->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame, main->OsciFrame());
    EXPECT_TRUE(frame->isVisible());

    // F11 toggles full screen through the list bar, which divides the rows 4 : 3.
    main->OnCommand(shellid::ID_FULL_SCREEN);
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->IsFullScreen());
    main->OnCommand(shellid::ID_FULL_SCREEN);
    EXPECT_FALSE(main->IsFullScreen());

    // The rows full screen divides: the plot 4/7 and the list 3/7 of the frame's client height.
    frame->showNormal();
    frame->resize(640, 820);
    QCoreApplication::processEvents();
    frame->DivideRowsForFullScreen();
    const QList<int> rows = frame->Splitter()->sizes();
    ASSERT_EQ(2, rows.size());
    int plot = 0;
    int list = 0;
    CFormViewFrameOsci::FullScreenRows(frame->Splitter()->height(), &plot, &list);
    EXPECT_NEAR(plot, rows[0], frame->Splitter()->handleWidth());
    EXPECT_NEAR(list, rows[1], frame->Splitter()->handleWidth());

    // Closing the project ends the frame and its views.
    QPointer<CFormViewFrameOsci> alive(frame);
    main->CloseProjectViews();
    GetMachineManager()->CloseProject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(nullptr, main->OsciFrame());
    EXPECT_EQ(nullptr, GetActiveOsciView());
    EXPECT_EQ(nullptr, shellviews::OsciView());
    EXPECT_EQ(nullptr, shellviews::OsciListBar());
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    EXPECT_FALSE(IsOsciRunning());
    PlaceholderMakers().osciFrame = nullptr;
    PlaceholderMakers().osciFrameView = nullptr;
    SetTrendMessageFunc(nullptr);
}

// The program's own views in the main window at the smallest screen, the default layout with the
// statistics pane open below the document area: the channel list under the plot shows rows, and
// the splitter between them moves both ways.
TEST(OsciFrame, TheChannelListIsUsableInTheDefaultLayoutAtTheSmallestScreenAndItsSplitterMoves)
{
    shelltest::ProgramFolder folder;
    InstallMonitorViews();
    CParamViewFactory views;
    SetTestViews(&views);
    {
        shelltest::StartedApp app(folder);
        InstallOsciViews();
        ASSERT_TRUE(app.Start());
        CMainFrame* main = app.Frame();
        ASSERT_NE(nullptr, main);
        main->showNormal();
        main->setGeometry(0, 0, 1366, 768);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        ASSERT_TRUE(main->OpenStartupProject(QString::fromStdString(shelltest::MakeOfflineProject(folder.Root()))));
        shelltest::Settle();
        ASSERT_EQ(QSize(1366, 768), main->size());
        ASSERT_TRUE(main->BottomPane()->isVisible());
        auto* frame = qobject_cast<CFormViewFrameOsci*>(main->OsciFrame());
        ASSERT_NE(nullptr, frame);
        main->MdiArea()->setActiveSubWindow(frame);
        shelltest::Settle();
        ASSERT_TRUE(frame->isVisible());

        CReportCtrl* list = frame->ListBar()->List();
        const int row = list->verticalHeader()->defaultSectionSize();
        auto rowsInSight = [&] { return list->viewport()->height() / row; };
        EXPECT_TRUE(list->isVisible());
        EXPECT_GE(rowsInSight(), 3);
        EXPECT_GT(frame->View()->height(), frame->ListBar()->height());

        // The handle dragged as a hand does: pressed, moved with the button held, released.
        QSplitter* splitter = frame->Splitter();
        QSplitterHandle* handle = splitter->handle(1);
        ASSERT_NE(nullptr, handle);
        auto drag = [&](int dy) {
            const QPoint from = handle->rect().center();
            const QPoint to = from + QPoint(0, dy);
            QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(handle, &press);
            QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(handle, &release);
            shelltest::Settle();
        };
        const int listBefore = frame->ListBar()->height();
        drag(-60);
        EXPECT_EQ(listBefore + 60, frame->ListBar()->height());
        EXPECT_GE(rowsInSight(), 5);
        drag(40);
        EXPECT_EQ(listBefore + 20, frame->ListBar()->height());
        // Down to the list's least height, where three rows stay in sight.
        drag(400);
        EXPECT_LE(frame->ListBar()->height(), listBefore);
        EXPECT_GE(rowsInSight(), 3);

        main->CloseProjectViews();
        GetMachineManager()->CloseProject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PlaceholderMakers().osciFrame = nullptr;
    PlaceholderMakers().osciFrameView = nullptr;
    SetTrendMessageFunc(nullptr);
    SetTestViews(nullptr);
    PlaceholderMakers().control = nullptr;
    InstallStatisticsViews(false);
}

// Deleting a drive through the program's command seats the signal table of every drive that
// stays: each keeps the table of its own link's rows that its scale and range files were read
// into, and the files written from it at its new place in the project are the files it read.
TEST(OsciFrame, ADeletedDriveLeavesEveryOtherDriveTheTableItsScaleAndRangeFilesWereReadInto)
{
    shelltest::ProgramFolder folder;
    dispatchtest::DriveSimulation sim({{.model = "KV300", .version = "1.00", .ip = "127.0.0.2", .values = {}},
                                       {.model = "KV300", .version = "1.00", .ip = "127.0.0.5", .values = {}},
                                       {.model = "VQ7400", .version = "2.00", .ip = "127.0.0.3", .values = {}}});
    ASSERT_TRUE(sim.Ok());
    {
        shelltest::StartedApp app(folder);
        InstallOsciViews();
        ASSERT_TRUE(app.Start());
        CMainFrame* main = app.Frame();
        ASSERT_NE(nullptr, main);
        const QString path = dispatchtest::MakeProject(folder.Root(), {sim.Record(0, COMM_TYPE_ETHERNET_UDP, "K"),
                                                                       sim.Record(1, COMM_TYPE_MODBUS_TCP, "T"),
                                                                       sim.Record(2, COMM_TYPE_ETHERNET_UDP, "V")});
        CMachineManager* list = GetMachineManager();
        auto reopen = [&] {
            main->CloseProjectViews();
            list->CloseProject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(main->OpenStartupProject(path));
            shelltest::Settle();
        };
        ASSERT_TRUE(main->OpenStartupProject(path));
        shelltest::Settle();

        // The files of T and V as an earlier session left them, each with a row of its own signed,
        // hexadecimal and of another range; the window reads them when the project opens again.
        struct Kept {
            int position; // before the deletion
            int row;
            QByteArray scale;
            QByteArray range;
        };
        const Kept kept[] = {{1, 2, "-1,16", "777,-7"}, {2, 4, "-10,16", "555,-5"}};
        auto fileText = [](const char* magic, int rows, int row, const QByteArray& own, const QByteArray& other) {
            QByteArray text = QByteArray(magic) + "\r\n";
            for (int r = 0; r < rows; ++r)
                text += QByteArray::number(r) + ',' + (r == row ? own : other) + "\r\n";
            return text + "12345678\r\n";
        };
        std::map<QString, QByteArray> written; // file path -> text
        for (const Kept& k : kept) {
            CMachine* m = list->GetMachine(k.position);
            const tagSignalTable* table = GetSeatedSignalTable(m);
            ASSERT_NE(nullptr, table);
            written[OsciDriveFilePath(m, OSCI_SCALE_FILE)] =
                fileText(OSCI_SCALE_MAGIC, table->count, k.row, k.scale, "1,10");
            written[OsciDriveFilePath(m, OSCI_RANGE_FILE)] =
                fileText(OSCI_RANGE_MAGIC, table->count, k.row, k.range, "1000,0");
        }
        for (const auto& [file, text] : written) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size());
        }
        reopen();
        CMachine* t = list->GetMachine(1);
        CMachine* v = list->GetMachine(2);
        auto expectKept = [&](CMachine* m, const Kept& k, const std::shared_ptr<tagSignalTable>& rows) {
            const tagSignalTable* table = GetSeatedSignalTable(m);
            ASSERT_NE(nullptr, table);
            EXPECT_EQ(rows->count, table->count);
            EXPECT_EQ(rows->items[0].sigCode, table->items[0].sigCode);
            EXPECT_EQ(k.scale.split(',')[0].toInt(), table->items[k.row].unitScale);
            EXPECT_EQ(k.range.split(',')[0].toInt(), table->items[k.row].maxVal);
            std::lock_guard<std::recursive_mutex> guard(m->Lock());
            EXPECT_EQ(table, m->pSignalTable);
        };
        expectKept(t, kept[0], t->GetFunCodeData()->comSignals);
        expectKept(v, kept[1], v->GetFunCodeData()->ethSignals);

        // Drive K deleted as the user does: ticked in the dialog, OK, and the question answered.
        app.box.Then(MsgAnswer::Yes);
        WhenShown<CSelectDelDlg> dialog([](CSelectDelDlg* d) {
            d->TreeList().SetCheck(d->Row(0), true);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        main->UpdateCommandUI();
        main->Action(shellid::ID_OPERATE_DEL)->trigger();
        shelltest::Settle();
        ASSERT_EQ(1, dialog.Count());
        ASSERT_EQ(2, list->GetMachineCount());
        ASSERT_EQ(t, list->GetMachine(0));
        ASSERT_EQ(v, list->GetMachine(1));
        expectKept(t, kept[0], t->GetFunCodeData()->comSignals);
        expectKept(v, kept[1], v->GetFunCodeData()->ethSignals);
        // Each drive's files written from its table at its new place: what it read, and nothing of
        // the other's.
        for (int position = 0; position < 2; ++position) {
            EXPECT_TRUE(SaveScaleFile(position));
            EXPECT_TRUE(SaveMaxMinFile(position));
        }
        for (const auto& [file, text] : written) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
            EXPECT_EQ(text, f.readAll()) << file.toStdString();
        }

        main->CloseProjectViews();
        list->CloseProject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PlaceholderMakers().osciFrame = nullptr;
    PlaceholderMakers().osciFrameView = nullptr;
    SetTrendMessageFunc(nullptr);
}

} // namespace

KIVORA_QT_TEST_MAIN()
