// The database-load progress driven the way the loader drives it: a manager thread sets the
// range, ten worker threads move the position as their files finish and the last one posts the
// end, while the dialog runs modally on the UI thread. Run under ThreadSanitizer too.
#include "DlgMyProgress.h"
#include "support/QtDialogTestSupport.h"

#include <QProgressBar>

#include <atomic>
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

constexpr int kWorkers = 10;
constexpr int kFilesPerWorker = 20;
constexpr int kFileSize = 1000;

TEST(MyProgressThreads, WorkersMoveTheBarAndTheLastOneEndsTheModalDialog)
{
    CDlgMyProgress dlg;
    OffScreen(dlg);
    std::atomic<long long> loaded{0};
    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    std::thread manager;

    WhenShown<CDlgMyProgress> start([&](CDlgMyProgress* d) {
        manager = std::thread([&, d] {
            d->SetProgressRange(kWorkers * kFilesPerWorker * kFileSize);
            for (int w = 0; w < kWorkers; ++w)
                workers.emplace_back([&, d] {
                    for (int f = 0; f < kFilesPerWorker; ++f)
                        d->SetProgressPos(static_cast<int>(loaded.fetch_add(kFileSize) + kFileSize));
                    if (running.fetch_sub(1) == 1)
                        d->PostDone();
                });
        });
    });
    dlg.DoModal();
    manager.join();
    for (auto& w : workers)
        w.join();

    EXPECT_TRUE(dlg.IsDone());
    EXPECT_FALSE(dlg.isVisible());
    QCoreApplication::sendPostedEvents(&dlg);
    // The position is whichever worker wrote last; the bar shows it.
    EXPECT_EQ(dlg.Bar()->value(), static_cast<int>(static_cast<long long>(dlg.Position()) * 100 / dlg.Total()));
}

TEST(MyProgressThreads, TheEndPostedWhileTheDialogIsNotYetShownStillEndsIt)
{
    for (int round = 0; round < 20; ++round) {
        CDlgMyProgress dlg;
        OffScreen(dlg);
        std::thread loader([&] {
            dlg.SetProgressRange(100);
            dlg.SetProgressPos(100);
            dlg.PostDone();
        });
        // The race between the end and the showing is left open on purpose.
        dlg.DoModal();
        loader.join();
        EXPECT_TRUE(dlg.IsDone());
    }
}

} // namespace

KIVORA_QT_TEST_MAIN()
