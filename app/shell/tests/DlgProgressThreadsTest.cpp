// The progress dialog moved from other threads while it runs modally, as the drive search moves
// it from a channel manager's thread. Run under ThreadSanitizer too.
#include "CommuClock.h"
#include "DlgProgress.h"
#include "support/QtDialogTestSupport.h"

#include <QProgressBar>

#include <thread>
#include <vector>

namespace {

// The window shows (visible, modal) but is never exposed or painted: Qt's raster engine paints on
// a thread pool of its own, outside what ThreadSanitizer can follow, and painting is not what
// these tests are about.
void OffScreen(QWidget& w)
{
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.setUpdatesEnabled(false);
}

constexpr int kWorkers = 4;
constexpr int kSteps = 50;

TEST(ProgressThreads, WorkersStepAndRetitleAModalDialogUntilItEndsDone)
{
    CCommuManualClock clock(1000);
    CDlgProgress dlg(nullptr, nullptr, &clock);
    OffScreen(dlg);
    dlg.AddTotal(kWorkers * kSteps);
    dlg.SetCancelAllowed(true);
    dlg.SetTimeOut(2100);

    std::vector<std::thread> workers;
    WhenShown<CDlgProgress> start([&](CDlgProgress* d) {
        for (int w = 0; w < kWorkers; ++w)
            workers.emplace_back([d, w, &clock] {
                for (int i = 0; i < kSteps; ++i) {
                    clock.Advance(1);
                    d->SetText(QStringLiteral("Worker %1, step %2").arg(w).arg(i));
                    d->OffsetPos(1);
                }
            });
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    // The workers may still be inside their last call; they stop before the dialog goes.
    for (auto& w : workers)
        w.join();

    EXPECT_TRUE(dlg.IsDone());
    EXPECT_EQ(dlg.Position(), kWorkers * kSteps);
    EXPECT_EQ(dlg.Bar()->value(), 100);
    QCoreApplication::sendPostedEvents(&dlg);
    EXPECT_TRUE(dlg.windowTitle().startsWith(u"Worker "));
}

TEST(ProgressThreads, AManagerThreadThatFinishesBeforeTheDialogShowsStillEndsIt)
{
    for (int round = 0; round < 20; ++round) {
        CCommuManualClock clock(1000);
        CDlgProgress dlg(nullptr, nullptr, &clock);
        OffScreen(dlg);
        dlg.AddTotal(3);
        std::thread manager([&] {
            for (int i = 0; i < 3; ++i)
                dlg.OffsetPos(1);
        });
        dlg.DoModal();
        manager.join();
        EXPECT_TRUE(dlg.IsDone());
    }
}

} // namespace

KIVORA_QT_TEST_MAIN()
