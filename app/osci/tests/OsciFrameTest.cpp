// The oscilloscope frame in the main window's document area of the started program: opened with
// the project, kept open against the close button, full screen by F11, ended with the project, and
// its channel list in the default layout at the smallest screen.
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "MonitorTestViews.h"
#include "OsciTestViews.h"
#include "ParamTestViews.h"
#include "ReportCtrl.h"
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

} // namespace

KIVORA_QT_TEST_MAIN()
