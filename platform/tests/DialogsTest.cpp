// The platform's dialogs with real widgets on the offscreen platform: the message-box service
// (scripted and real), the welcome picture, the login against a hashed password in a real
// setting.ini, and the database-load progress.
#include "DlgLoading.h"
#include "DlgMyProgress.h"
#include "DlgWelcome.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "PasswordHash.h"
#include "SoftSettings.h"
#include "TempDir.h"
#include "support/QtDialogTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <thread>

namespace {

QString SourceRoot()
{
    // The environment variable wins over the path compiled in, so a binary run beside a moved
    // source tree can still find the shipped data. Unset and empty both read as an empty string
    // and fall back to the compiled-in path.
    const QString env = QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR"));
    return env.isEmpty() ? QStringLiteral(KIVORA_SOURCE_DIR) : env;
}

// The shipped English texts, through a real language handler.
class English : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(dir / "setting.ini", "[Setting]\nLanguage=EN\n");
        ASSERT_TRUE(lan.InitLanguage(SourceRoot() + QStringLiteral("/data/Language/language.ini")));
        const QString setting = QString::fromStdString((dir / "setting.ini").string());
        lan.SetSettingIniPathName(setting);
        // The empty third argument leaves the choice to the Language entry written above, EN here.
        // The settings file must therefore be on disk before this call; the null check below
        // catches a load that did not take.
        lan.LoadLanguage(setting, QString(), QString());
        ASSERT_NE(lan.CurrentLanguage(), nullptr);
    }
    QString Text(const char* key) const { return lan.LoadIniString(QString::fromLatin1(key)); }

    // Derived fixtures rewrite the setting.ini in here. It is declared before lan and so is
    // destroyed after it.
    TempDir dir;
    CKXLanHandle lan;
};

// --- message boxes ---------------------------------------------------------------------------

class MessageBoxes : public ::testing::Test {
protected:
    // The caption is shared by the whole process, and the first test below expects "Error" before
    // it sets one of its own, so each test puts it back.
    void TearDown() override { SetMessageBoxCaption(QStringLiteral("Error")); }
};

TEST_F(MessageBoxes, ScriptAnswersInOrderAndRecordsCaptionTextButtonsAndIcon)
{
    // Two answers for four calls. The first is Cancel for a box that offers just OK: the script
    // hands its answers out in order and does not match them to the buttons.
    CScriptedMessageBox script{MsgAnswer::Cancel, MsgAnswer::Yes};
    CMessageBoxScope scope(&script);

    EXPECT_EQ(KXMessageBox(QStringLiteral("[setting.ini] not found!"), MsgButtons::Ok, MsgIcon::Error),
              MsgAnswer::Cancel);
    // Changed between two calls to show that the caption is taken at the time of the call: the
    // first request below holds "Error", the later three "Kivora".
    SetMessageBoxCaption(QStringLiteral("Kivora"));
    EXPECT_EQ(KXMessageBox(QStringLiteral("Close the project?"), MsgButtons::YesNo), MsgAnswer::Yes);
    EXPECT_EQ(KXMessageBox(QStringLiteral("Log in?"), MsgButtons::OkCancel), MsgAnswer::Cancel);
    EXPECT_EQ(KXMessageBox(QStringLiteral("Saved.")), MsgAnswer::Ok);

    // Where the call gave no icon, the request holds the one chosen from the buttons: Question for
    // YesNo, Warning for OkCancel and for a plain OK.
    const std::vector<MsgRequest> expected{
        {QStringLiteral("Error"), QStringLiteral("[setting.ini] not found!"), MsgButtons::Ok, MsgIcon::Error},
        {QStringLiteral("Kivora"), QStringLiteral("Close the project?"), MsgButtons::YesNo, MsgIcon::Question},
        {QStringLiteral("Kivora"), QStringLiteral("Log in?"), MsgButtons::OkCancel, MsgIcon::Warning},
        {QStringLiteral("Kivora"), QStringLiteral("Saved."), MsgButtons::Ok, MsgIcon::Warning},
    };
    EXPECT_EQ(script.Asked(), expected);
    // The last two had no answer left: they got what Escape gives.
    EXPECT_EQ(script.Unscripted(), 2);
}

TEST_F(MessageBoxes, ScopeRestoresTheServiceBefore)
{
    // Both scripts are declared before the scopes that point to them, so they outlive them. The
    // end of the inner block destroys b, which must put outer back in charge and not the real
    // message box.
    CScriptedMessageBox outer, inner;
    CMessageBoxScope a(&outer);
    {
        CMessageBoxScope b(&inner);
        KXMessageBox(QStringLiteral("one"));
    }
    KXMessageBox(QStringLiteral("two"));
    // "one" went to inner alone and "two" to outer alone. The sizes are asserted because the next
    // check indexes the first element.
    ASSERT_EQ(inner.Asked().size(), 1u);
    ASSERT_EQ(outer.Asked().size(), 1u);
    EXPECT_EQ(outer.Asked()[0].text, u"two");
}

// One call of the real message box: what is asked for, the Qt icon it must show, what the user
// does and the answer expected. The user action has to close the box, since KXMessageBox waits for
// that before it returns.
struct RealBoxCase {
    const char* name;
    MsgButtons buttons;
    MsgIcon icon;
    QMessageBox::Icon qtIcon;
    std::function<void(QMessageBox*)> user;
    MsgAnswer expected;
};

// GoogleTest picks this up by argument-dependent lookup and prints the case name on a failure;
// without it the struct would be dumped as raw bytes.
void PrintTo(const RealBoxCase& c, std::ostream* os) { *os << c.name; }

// Built on MessageBoxes for its TearDown, which resets the caption after each case. No
// CMessageBoxScope is set here, so the real box opens.
class RealMessageBox : public MessageBoxes, public ::testing::WithParamInterface<RealBoxCase> {};

// QMessageBox::button() gives null for a button the box does not have, so a case may click just
// the buttons it asked for.
void Click(QMessageBox* box, QMessageBox::StandardButton which)
{
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

TEST_P(RealMessageBox, ShowsCaptionTextIconAndButtonsAndReturnsTheAnswer)
{
    const RealBoxCase& c = GetParam();
    SetMessageBoxCaption(QStringLiteral("Kivora"));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Set up before the call because KXMessageBox blocks until the box is closed. What the box
    // shows is copied out first, as c.user closes it and it cannot be read afterwards.
    WhenShown<QMessageBox> user([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        c.user(box);
    });
    EXPECT_EQ(KXMessageBox(QStringLiteral("The message"), c.buttons, c.icon), c.expected);
    // Proves that the callback ran, once; otherwise the values compared below would still be their
    // initial ones.
    EXPECT_EQ(user.Count(), 1);
    EXPECT_EQ(title, u"Kivora");
    EXPECT_EQ(text, u"The message");
    EXPECT_EQ(icon, c.qtIcon);
    // The last branch takes whatever is neither Ok nor OkCancel, which is YesNo in the cases
    // below. A case with another set of buttons needs a branch of its own here.
    const QMessageBox::StandardButtons expectedButtons =
        c.buttons == MsgButtons::Ok         ? QMessageBox::StandardButtons(QMessageBox::Ok)
        : c.buttons == MsgButtons::OkCancel ? (QMessageBox::Ok | QMessageBox::Cancel)
                                            : (QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(buttons, expectedButtons);
}

// MsgIcon::Default is resolved from the buttons: Warning for OkCancel, Question for YesNo. None
// shows no icon at all. Closing a Yes/No box by its window counts as No. The names become part of
// the test names, so they must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Offscreen, RealMessageBox,
    ::testing::Values(RealBoxCase{"OkByClick", MsgButtons::Ok, MsgIcon::Error, QMessageBox::Critical,
                                  [](QMessageBox* b) { Click(b, QMessageBox::Ok); }, MsgAnswer::Ok},
                      RealBoxCase{"OkByEnter", MsgButtons::OkCancel, MsgIcon::Warning, QMessageBox::Warning,
                                  [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, MsgAnswer::Ok},
                      RealBoxCase{"CancelByClick", MsgButtons::OkCancel, MsgIcon::Default, QMessageBox::Warning,
                                  [](QMessageBox* b) { Click(b, QMessageBox::Cancel); }, MsgAnswer::Cancel},
                      RealBoxCase{"CancelByEscape", MsgButtons::OkCancel, MsgIcon::Information,
                                  QMessageBox::Information, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); },
                                  MsgAnswer::Cancel},
                      RealBoxCase{"YesByClick", MsgButtons::YesNo, MsgIcon::Default, QMessageBox::Question,
                                  [](QMessageBox* b) { Click(b, QMessageBox::Yes); }, MsgAnswer::Yes},
                      RealBoxCase{"NoByCloseBox", MsgButtons::YesNo, MsgIcon::None, QMessageBox::NoIcon,
                                  [](QMessageBox* b) { b->close(); }, MsgAnswer::No}),
    [](const auto& info) { return std::string(info.param.name); });

// --- welcome ---------------------------------------------------------------------------------

QString ShippedSplash() { return SourceRoot() + QStringLiteral("/data/splash.bmp"); }

TEST(Welcome, ShowsTheShippedPictureAndClosesItselfWhenTheTimeIsUp)
{
    // Three seconds leave room for the callback below to end the dialog by calling OnTimer itself,
    // so the test does not wait for the real time to pass.
    CDlgWelcome dlg(ShippedSplash(), 3000);
    ASSERT_TRUE(dlg.HasPicture());
    EXPECT_GE(dlg.Picture().width(), 320);
    EXPECT_GE(dlg.Picture().height(), 200);
    EXPECT_EQ(dlg.TimeMs(), 3000);

    bool shownWithPicture = false;
    WhenShown<CDlgWelcome> clock([&](CDlgWelcome* w) {
        // Read while the dialog is open, because it is hidden again once DoModal returns. The
        // equal sizes mean that the picture fills the window with no margin.
        shownWithPicture = w->isVisible() && w->size() == w->Picture().size();
        w->OnTimer(1); // the time is up
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(shownWithPicture);
    EXPECT_FALSE(dlg.isVisible());
    // Escape does not cut it short.
}

TEST(Welcome, ItsOwnTimerEndsIt)
{
    // With one millisecond and a watcher that has no action, nothing but the dialog's own timer
    // can end the modal loop; the test would hang if that timer did not start.
    CDlgWelcome dlg(ShippedSplash(), 1);
    WhenShown<CDlgWelcome> seen;
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(seen.Count(), 1);
}

TEST(Welcome, EscapeDoesNotEndIt)
{
    CDlgWelcome dlg(ShippedSplash(), 3000);
    bool stillShown = false;
    WhenShown<CDlgWelcome> user([&](CDlgWelcome* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        // Visibility has to be read between the key and OnTimer, which closes the dialog and would
        // hide the effect of Escape.
        stillShown = w->isVisible();
        w->OnTimer(1);
    });
    dlg.DoModal();
    EXPECT_TRUE(stillShown);
}

TEST(Welcome, WithoutAPictureShowsNothing)
{
    TempDir dir;
    WriteFile(dir / "splash.bmp", "not a bitmap");
    // A path with no file and a file that is no bitmap must end alike: DoModal returns Rejected
    // straight away, and the watcher's count of 0 shows that no window appeared even briefly.
    for (const QString& path : {QString::fromStdString((dir / "missing.bmp").string()),
                                QString::fromStdString((dir / "splash.bmp").string())}) {
        CDlgWelcome dlg(path, 3000);
        WhenShown<CDlgWelcome> seen;
        EXPECT_FALSE(dlg.HasPicture());
        EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
        EXPECT_EQ(seen.Count(), 0);
    }
}

// --- login -----------------------------------------------------------------------------------

class Login : public English {
protected:
    void SetUp() override
    {
        // Has to come first: the base writes a setting.ini with the language alone, which would
        // wipe out the password entry if it ran after the write below.
        English::SetUp();
        // A cheap hash: the stored form carries its iteration count.
        const auto hash = kivora::settings::HashSecret("s3cret", 1000);
        // The hash is dereferenced on the next line, so an empty result must stop here.
        ASSERT_TRUE(hash);
        WriteFile(dir / "setting.ini", "[Setting]\nLanguage=EN\nPALO=" + *hash + "\n");
        // Points the settings used by the login at this test's own file. Tests may rewrite that
        // file later, as the path stays the same.
        SetSoftSettingsPath(QString::fromStdString((dir / "setting.ini").string()));
    }

    // Types each password in turn and presses OK, then presses Cancel if the dialog is still open.
    int Run(CDlgLoading& dlg, std::vector<QString> tries, bool cancel = false)
    {
        // Runs inside DoModal, while the dialog is open. Callers must see to it that the dialog
        // gets closed: if the last password is refused and cancel is false, nothing here ends the
        // modal loop.
        WhenShown<CDlgLoading> user([&](CDlgLoading* d) {
            for (const QString& t : tries) {
                // Keeps a retry independent of what the dialog does with refused text: with
                // "wrong" left in the field, the second try would read "wrongs3cret".
                d->PasswordEdit()->clear();
                QTest::keyClicks(d->PasswordEdit(), t);
                QTest::mouseClick(d->OkButton(), Qt::LeftButton);
                // A closed dialog means that the password was accepted; the remaining tries and
                // Cancel must not be sent to it.
                if (!d->isVisible())
                    return;
                stayedOpen++;
            }
            if (cancel)
                QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
        });
        return dlg.DoModal();
    }

    // Takes the message about a refused password, so that no real box opens and blocks the test.
    // It must be declared before scope, which holds its address. With no answers scripted, an OK
    // box is answered with Ok.
    CScriptedMessageBox script;
    CMessageBoxScope scope{&script};
    // Counts the refused tries over all Run calls of one test; GoogleTest builds a new fixture for
    // the next test.
    int stayedOpen = 0;
};

TEST_F(Login, TheRightPasswordLogsIn)
{
    CDlgLoading dlg(false);
    dlg.SetLanHandlePoint(&lan);
    EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.windowTitle(), Text("IDS_CDlgLoading_str1"));
    EXPECT_EQ(dlg.Label()->text(), Text("IDS_CDlgLoading_str2"));
    EXPECT_EQ(Run(dlg, {QStringLiteral("s3cret")}), QDialog::Accepted);
    EXPECT_TRUE(dlg.GetFlagLoading());
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(Login, AWrongPasswordIsSaidAndTheDialogStaysOpenForAnotherTry)
{
    CDlgLoading dlg(false);
    dlg.SetLanHandlePoint(&lan);
    // The message box service takes its caption from here, which is why the request below is
    // expected to say "Kivora".
    SetMessageBoxCaption(lan.GetSoftTitle());
    EXPECT_EQ(Run(dlg, {QStringLiteral("wrong"), QStringLiteral("s3cret")}), QDialog::Accepted);
    EXPECT_EQ(stayedOpen, 1);
    EXPECT_TRUE(dlg.GetFlagLoading());
    ASSERT_EQ(script.Asked().size(), 1u);
    EXPECT_EQ(script.Asked()[0],
              (MsgRequest{QStringLiteral("Kivora"), Text("IDS_CDlgLoading_str4"), MsgButtons::Ok, MsgIcon::Warning}));
    // The comparison above would also hold if the key were missing, as both sides would then be
    // empty.
    EXPECT_FALSE(Text("IDS_CDlgLoading_str4").isEmpty());
    // This fixture has no TearDown that resets the caption, and other tests in this program count
    // on "Error".
    SetMessageBoxCaption(QStringLiteral("Error"));
}

TEST_F(Login, CancelLeavesTheFlagAsGiven)
{
    // Both starting values are tried, since a dialog that simply cleared the flag on Cancel would
    // pass with false alone.
    for (bool given : {false, true}) {
        CDlgLoading dlg(given);
        dlg.SetLanHandlePoint(&lan);
        EXPECT_EQ(Run(dlg, {QStringLiteral("wrong")}, true), QDialog::Rejected);
        EXPECT_EQ(dlg.GetFlagLoading(), given);
    }
}

TEST_F(Login, AlreadyLoggedInStaysLoggedInAndMayLogInAgain)
{
    // No language handler is set here, so the login also has to work without one.
    CDlgLoading dlg(true);
    EXPECT_TRUE(dlg.GetFlagLoading());
    EXPECT_EQ(Run(dlg, {QStringLiteral("s3cret")}), QDialog::Accepted);
    EXPECT_TRUE(dlg.GetFlagLoading());
}

TEST_F(Login, NoStoredPasswordLetsNobodyIn)
{
    // Drops the PALO entry that SetUp wrote. Neither an empty password nor the literal text "Not
    // Found" may match the absent entry; each try brings one message, hence the two counted below.
    WriteFile(dir / "setting.ini", "[Setting]\nLanguage=EN\n");
    CDlgLoading dlg(false);
    EXPECT_EQ(Run(dlg, {QString(), QStringLiteral("Not Found")}, true), QDialog::Rejected);
    EXPECT_FALSE(dlg.GetFlagLoading());
    EXPECT_EQ(script.Asked().size(), 2u);
}

TEST_F(Login, EnterInTheFieldIsOk)
{
    CDlgLoading dlg(false);
    // Does not go through Run, which clicks OK; here the Return key in the field has to do it.
    WhenShown<CDlgLoading> user([](CDlgLoading* d) {
        QTest::keyClicks(d->PasswordEdit(), QStringLiteral("s3cret"));
        QTest::keyClick(d->PasswordEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(dlg.GetFlagLoading());
}

// --- database-load progress ------------------------------------------------------------------

class MyProgress : public English {};

TEST_F(MyProgress, FollowsTheBytesAndClosesOnlyWhenTheLoadEnds)
{
    CDlgMyProgress dlg;
    dlg.SetLanHandlePoint(&lan);
    std::vector<int> bars;
    bool openAtFullBar = false;
    bool openAfterEscape = false;
    WhenShown<CDlgMyProgress> loader([&](CDlgMyProgress* d) {
        // The bar shows percent, not bytes: with a total of 1000, the positions 250, 600 and 1000
        // must read 25, 60 and 100.
        d->SetProgressRange(1000);
        for (int pos : {250, 600, 1000}) {
            d->SetProgressPos(pos);
            // The callback holds up the event loop, so the events posted to the dialog are
            // delivered by hand before the bar is read.
            QCoreApplication::sendPostedEvents(d);
            bars.push_back(d->Bar()->value());
        }
        openAtFullBar = d->isVisible();
        // Neither Escape nor closing the window may end the dialog while the load is running, even
        // with the bar at 100. PostDone below is what ends it.
        QTest::keyClick(d, Qt::Key_Escape);
        d->close();
        openAfterEscape = d->isVisible();
        d->PostDone();
    });
    // The result is Rejected although the load ended normally, so callers have to ask IsDone
    // instead of the result.
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_EQ(bars, (std::vector<int>{25, 60, 100}));
    EXPECT_TRUE(openAtFullBar);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(dlg.IsDone());
    EXPECT_EQ(dlg.windowTitle(), Text("IDS_CDlgMyProgress_str1"));
}

TEST_F(MyProgress, ALoadThatEndedBeforeTheDialogShowedClosesItAtOnce)
{
    CDlgMyProgress dlg;
    std::thread loader([&] {
        dlg.SetProgressRange(10);
        dlg.SetProgressPos(10);
        dlg.PostDone();
    });
    // Joined before DoModal, so range, position and end have all been set before there is a
    // window. The dialog must remember the end; if it were lost, DoModal would not return.
    loader.join();
    WhenShown<CDlgMyProgress> seen;
    dlg.DoModal();
    EXPECT_TRUE(dlg.IsDone());
    EXPECT_EQ(seen.Count(), 1);
    EXPECT_EQ(dlg.Bar()->value(), 100);
}

TEST_F(MyProgress, HugeFilesDoNotOverflowTheBar)
{
    CDlgMyProgress dlg;
    // 1,500,000,000 * 100 is 150,000,000,000, far above the 2,147,483,647 a 32-bit int can hold,
    // so the percentage needs a wider type on the way to 75.
    dlg.SetProgressRange(2000000000);
    dlg.SetProgressPos(1500000000);
    // No modal loop runs in this test, so the posted update has to be delivered here.
    QCoreApplication::sendPostedEvents(&dlg);
    EXPECT_EQ(dlg.Bar()->value(), 75);
}

} // namespace

KIVORA_QT_TEST_MAIN()
