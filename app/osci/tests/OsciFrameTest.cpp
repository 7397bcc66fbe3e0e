// The oscilloscope frame in the main window's document area of the started program: opened with
// the project, kept open against the close button, full screen by F11, ended with the project.
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "OsciViews.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "ShellViews.h"
#include "TrendFileFormat.h"

#include <QMdiArea>
#include <QPointer>
#include <QSplitter>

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
    shellviews::SetOsciFrameMaker(nullptr);
    shellviews::SetOsciFrameViewMaker(nullptr);
    SetTrendMessageFunc(nullptr);
}

} // namespace

KIVORA_QT_TEST_MAIN()
