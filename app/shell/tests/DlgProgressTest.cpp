// The progress dialog with real widgets on the offscreen platform and a clock that only moves
// when the test says so: steps, completion, the time-out with its midnight wrap, and the keys.
#include "CommuClock.h"
#include "DlgProgress.h"
#include "KXLanHandle.h"
#include "TempDir.h"
#include "support/QtDialogTestSupport.h"

#include <QProgressBar>
#include <QTest>

namespace {

// That is 36,000,000 ms after midnight, so tests that advance by a few seconds stay far from the
// wrap at 86,400,000.
constexpr u32 kStart = 10 * 3600 * 1000; // 10:00:00.000

class Progress : public ::testing::Test {
protected:
    // Applies whatever the steps queued for the UI thread.
    void Flush() { QCoreApplication::sendPostedEvents(&dlg); }

    // Declared before the dialog, which is given its address: members are destroyed in reverse
    // order, so the clock outlives the dialog.
    CCommuManualClock clock{kStart};
    CDlgProgress dlg{nullptr, nullptr, &clock};
};

TEST_F(Progress, FourStepsOfOneOverFourMoveTheBarAndEndItDone)
{
    // With a total of 4, each step of 1 is worth 25 percent of the bar.
    dlg.AddTotal(4);
    dlg.SetCancelAllowed(true);
    std::vector<int> bars;
    bool openBeforeLast = false;
    // DoModal blocks this thread, so the steps have to run from inside it, once the dialog is up.
    WhenShown<CDlgProgress> work([&](CDlgProgress* d) {
        for (int i = 0; i < 4; ++i) {
            // Overwritten in each round, so what remains is the state just before the fourth step:
            // 75 percent must not have closed the dialog.
            openBeforeLast = d->isVisible();
            d->OffsetPos(1);
            Flush();
            bars.push_back(d->Bar()->value());
        }
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected); // the cancel code, also when done
    EXPECT_EQ(bars, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_TRUE(openBeforeLast);
    // A cancel and a completion both return Rejected; IsDone is what tells them apart.
    EXPECT_TRUE(dlg.IsDone());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST_F(Progress, AZeroStepAndAnUnchangedSetPosLeaveEverythingAlone)
{
    dlg.AddTotal(4);
    dlg.SetCancelAllowed(true);
    dlg.SetTimeOut(2100);
    dlg.show();
    dlg.SetPos(2);
    Flush();
    ASSERT_EQ(dlg.Bar()->value(), 50);

    // Neither call below changes the position, so neither may stamp a new progress time. If one
    // did, only 101 ms would have passed at the last OnTimer and the dialog would stay open.
    clock.Advance(2000);
    dlg.OffsetPos(0);
    dlg.SetPos(2);
    Flush();
    EXPECT_EQ(dlg.GetLastProgressTime(), static_cast<int>(kStart));
    EXPECT_EQ(dlg.Position(), 2);
    EXPECT_EQ(dlg.Bar()->value(), 50);
    // The clock was not restarted: the time-out counts from the real step.
    clock.Advance(100);
    // Called directly, so the check does not depend on real time. The silence is now 2000 + 100 =
    // 2100 ms, equal to the time-out and not yet longer than it.
    dlg.OnTimer(CDlgProgress::kTimerId);
    EXPECT_TRUE(dlg.isVisible());
    clock.Advance(1);
    dlg.OnTimer(CDlgProgress::kTimerId);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsDone());
}

struct TimeOutCase {
    const char* name;
    bool cancelAllowed;
    u32 quiet; // ms without progress
    bool ends;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct; failures
// then print the case's name and not its bytes.
void PrintTo(const TimeOutCase& c, std::ostream* os) { *os << c.name; }

class ProgressTimeOut : public Progress, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(ProgressTimeOut, NoProgressForLongerThanTheTimeOutCancelsOnlyWhenAllowed)
{
    const TimeOutCase& c = GetParam();
    dlg.AddTotal(4);
    dlg.SetCancelAllowed(c.cancelAllowed);
    dlg.SetTimeOut(2100);
    dlg.show();
    dlg.OffsetPos(1);
    Flush();
    clock.Advance(c.quiet);
    dlg.OnTimer(CDlgProgress::kTimerId);
    // A dialog that ended is hidden, hence the negation. The limit is exclusive: 2100 ms of
    // silence keeps it open, 2101 ms ends it if cancelling is allowed.
    EXPECT_EQ(!dlg.isVisible(), c.ends);
    EXPECT_FALSE(dlg.IsDone());
}

INSTANTIATE_TEST_SUITE_P(Clock, ProgressTimeOut,
                         ::testing::Values(TimeOutCase{"AllowedAfter2101", true, 2101, true},
                                           TimeOutCase{"AllowedAtExactly2100", true, 2100, false},
                                           TimeOutCase{"NotAllowed", false, 2101, false},
                                           TimeOutCase{"NotAllowedAfterAnHour", false, 3600000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Progress, ItsOwnTimerEndsAModalDialogThatGetsNoProgress)
{
    dlg.AddTotal(4);
    dlg.SetCancelAllowed(true);
    dlg.SetTimeOut(2100);
    // Only the clock moves here and nobody calls OnTimer, so the dialog's own running timer has to
    // notice the silence and end DoModal.
    WhenShown<CDlgProgress> silence([&](CDlgProgress*) { clock.Advance(2101); });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_FALSE(dlg.IsDone());
}

TEST_F(Progress, WithoutATimeOutSilenceNeverEndsIt)
{
    dlg.AddTotal(4);
    dlg.SetCancelAllowed(true);
    dlg.show();
    // Over 22 hours of silence; as SetTimeOut was not called, there is no limit for it to exceed.
    clock.Advance(80000000);
    dlg.OnTimer(CDlgProgress::kTimerId);
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(Progress, ATotalOfZeroMovesNothingAndPostsNoCompletion)
{
    dlg.AddTotal(0);
    dlg.show();
    // Both calls go past the total, yet a total of zero has no percentage: the bar stays at 0 and
    // reaching the total does not count as completion.
    dlg.SetPos(5);
    dlg.OffsetPos(3);
    Flush();
    EXPECT_EQ(dlg.Bar()->value(), 0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsDone());
}

TEST_F(Progress, ACompletionBeforeTheDialogShowsEndsItAtOnce)
{
    dlg.AddTotal(2);
    // With cancelling refused, only the completion that happened earlier can bring DoModal back.
    dlg.SetCancelAllowed(false);
    dlg.OffsetPos(1);
    dlg.OffsetPos(1);
    Flush(); // applied while no window is shown: nothing ends yet
    WhenShown<CDlgProgress> seen;
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    // The dialog did show once; DoModal did not simply return early because the work was over.
    EXPECT_EQ(seen.Count(), 1);
    EXPECT_TRUE(dlg.IsDone());
    EXPECT_EQ(dlg.Bar()->value(), 100);
}

TEST_F(Progress, AStepJustBeforeMidnightDoesNotTimeOutAfterIt)
{
    clock.Set(86399000); // 23:59:59.000
    dlg.AddTotal(10);
    dlg.SetCancelAllowed(true);
    dlg.SetTimeOut(2100);
    dlg.show();
    // 100 ms before midnight, which is at 86,400,000.
    clock.Set(86399900);
    // There is no Flush after this step: its time has to count from the call itself, even while
    // the bar's move is still queued.
    dlg.OffsetPos(1);
    // A plain unsigned 1000 - 86399900 would give about 4.2 billion ms and cancel at once; the
    // dialog must add the 100 ms before midnight to the 1000 after it.
    clock.Set(1000); // 00:00:01.000, 1100 ms after the step
    dlg.OnTimer(CDlgProgress::kTimerId);
    EXPECT_TRUE(dlg.isVisible());
    clock.Set(2000); // 2100 ms after it
    dlg.OnTimer(CDlgProgress::kTimerId);
    EXPECT_TRUE(dlg.isVisible());
    // 100 + 2001 = 2101 ms, the first value longer than the time-out.
    clock.Set(2001);
    dlg.OnTimer(CDlgProgress::kTimerId);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsDone());
}

struct KeyCase {
    const char* name;
    bool cancelAllowed;
    // What the user does to the open dialog, so one test body serves both keys and the close box.
    std::function<void(CDlgProgress*)> user;
    bool ends;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ProgressKeys : public Progress, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ProgressKeys, EnterDoesNothingEscapeAndCloseCancelOnlyWhenAllowed)
{
    const KeyCase& c = GetParam();
    dlg.AddTotal(4);
    dlg.SetCancelAllowed(c.cancelAllowed);
    dlg.show();
    c.user(&dlg);
    EXPECT_EQ(!dlg.isVisible(), c.ends);
    EXPECT_FALSE(dlg.IsDone());
}

// Enter is tried with cancelling allowed, so the dialog staying open shows that the key itself
// does nothing, not that a cancel was refused.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgressKeys,
    ::testing::Values(KeyCase{"EnterAllowed", true, [](CDlgProgress* d) { QTest::keyClick(d, Qt::Key_Return); }, false},
                      KeyCase{"EscapeAllowed", true, [](CDlgProgress* d) { QTest::keyClick(d, Qt::Key_Escape); }, true},
                      KeyCase{"EscapeNotAllowed", false, [](CDlgProgress* d) { QTest::keyClick(d, Qt::Key_Escape); },
                              false},
                      KeyCase{"CloseBoxAllowed", true, [](CDlgProgress* d) { d->close(); }, true},
                      KeyCase{"CloseBoxNotAllowed", false, [](CDlgProgress* d) { d->close(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Progress, ACancelAfterSomeStepsIsNotDone)
{
    dlg.AddTotal(3);
    dlg.SetCancelAllowed(true);
    WhenShown<CDlgProgress> user([](CDlgProgress* d) {
        // Two of three steps: some progress was made, but the total is not reached when Escape
        // arrives.
        d->OffsetPos(2);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dlg.DoModal();
    EXPECT_FALSE(dlg.IsDone());
}

TEST(ProgressCaption, IsTheProgramTitleUnlessATextIsSet)
{
    TempDir dir;
    WriteFile(dir / "setting.ini", "[Setting]\nLanguage=CN\n");
    CKXLanHandle lan;
    // The variable has to name the source tree. When it is unset the path starts at /data, and the
    // assertion below stops the test if no language file loads from there.
    const QString root = QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR"));
    ASSERT_TRUE(lan.InitLanguage(root + QStringLiteral("/data/Language/language.ini")));
    const QString setting = QString::fromStdString((dir / "setting.ini").string());
    lan.SetSettingIniPathName(setting);
    lan.LoadLanguage(setting, QString(), QString());
    ASSERT_NE(lan.CurrentLanguage(), nullptr);

    CDlgProgress plain(nullptr, &lan);
    plain.show();
    // The caption is read right after this, so anything still queued for the dialog is delivered
    // first.
    QCoreApplication::sendPostedEvents(&plain);
    EXPECT_EQ(plain.windowTitle(), lan.GetSoftTitle());

    CDlgProgress search(nullptr, &lan);
    search.SetText(QStringLiteral("Searching..."));
    search.show();
    QCoreApplication::sendPostedEvents(&search);
    EXPECT_EQ(search.windowTitle(), u"Searching...");
    // An empty text leaves the caption it has.
    search.SetText(QString());
    QCoreApplication::sendPostedEvents(&search);
    EXPECT_EQ(search.windowTitle(), u"Searching...");
}

} // namespace

KIVORA_QT_TEST_MAIN()
