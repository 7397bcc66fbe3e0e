// The settings, login-password and access-code dialogs on a program folder of the test's own:
// what the settings dialog shows for the stored values, its defaults, the save-interval check
// (nothing stored on a refusal), the refresh flag the caller reads, a setting.ini that cannot be
// written, and the password changes.
#include "DispatchTestSupport.h"
#include "NewProjectDlg.h"
#include "PasswordHash.h"
#include "SelectDelDlg.h"
#include "SettingsDialogs.h"
#include "ShellIds.h"
#include "SoftSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <map>
#include <set>

#include "CommuManage.h"

// Reads the queued tasks of a channel manager.
class CCommuManageTestAccess {
public:
    // Copies the items while holding the manager's own lock, so the caller can walk the result
    // without it while the queue goes on changing. The list number indexes m_lists directly and
    // must be below TASK_LIST_COUNT.
    static std::vector<tagTaskItem> List(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        std::vector<tagTaskItem> out;
        for (auto& q : m.m_lists[list])
            out.push_back(q.item);
        return out;
    }
};

using namespace dispatchtest;

namespace {

// The settings store many secrets here: they are hashed with few iterations (a stored count
// travels with its hash, so checking works alike).
const bool kQuickSecretHashes = (kivora::settings::SetStoredSecretIterations(1000), true);

// Upper limit for the waits on the simulated drives; QTest::qWaitFor returns as soon as its
// condition holds, so only a failing wait takes the full 20 s.
constexpr int kWaitMs = 20000;

class SettingsDialogs : public ProjectFrame {
protected:
    // Writes the values, reloads the cache and opens the dialog on them.
    std::unique_ptr<CDlgSet> OpenWith(const std::map<std::string, std::string>& values)
    {
        // The order matters: the values go to the file first, then the cache is reloaded from it,
        // and only then is the dialog built. Keys not named here keep what the folder already
        // holds.
        for (const auto& [key, value] : values)
            folder.SetSetting(key, value);
        LoadSoftSettings();
        return std::make_unique<CDlgSet>(frame, app.app.GetLanHandle());
    }
    // The texts of all message boxes so far, in the order asked. Comparing the whole vector checks
    // the number of messages as well as their wording.
    std::vector<QString> Asked() const
    {
        std::vector<QString> texts;
        for (const MsgRequest& r : app.box.Asked())
            texts.push_back(r.text);
        return texts;
    }
};

// One row of the opening table: the settings to store, the control id of the list to look at and
// the entry it must show, and optionally a tick box with its expected state.
struct OpeningCase {
    const char* name;
    std::map<std::string, std::string> stored;
    int list;
    const char* shown;
    int check; // -1: not looked at
    bool checked;
};

class SettingsOpening : public SettingsDialogs, public ::testing::WithParamInterface<OpeningCase> {};

// Covers values that match an entry and values that match none: a time-out of 1234 shows 1000ms
// and 4 retries show 3.
TEST_P(SettingsOpening, EachListShowsTheStoredValueOrItsFirstEntry)
{
    const OpeningCase& c = GetParam();
    auto dialog = OpenWith(c.stored);
    EXPECT_EQ(dialog->List(c.list)->currentText(), QString::fromLatin1(c.shown));
    if (c.check >= 0) {
        EXPECT_EQ(dialog->Check(c.check)->isChecked(), c.checked);
    }
}

// In FUNCODE-TIME the sign carries the tick and the size picks the entry: -30 shows 30s with box
// 1139 clear, 60 shows 60s with it ticked. Zero shows 15s, ticked. RETRY-TIME is stored in
// milliseconds, so 600000 is 10min, while 120000 has no entry and shows 1min.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsOpening,
    ::testing::Values(OpeningCase{"ReconnectTwoMinutes", {{"RETRY-TIME", "120000"}}, 1089, "1min", -1, false},
                      OpeningCase{"ReconnectTenMinutes", {{"RETRY-TIME", "600000"}}, 1089, "10min", -1, false},
                      OpeningCase{"RefreshOffThirty", {{"FUNCODE-TIME", "-30"}}, 1094, "30s", 1139, false},
                      OpeningCase{"RefreshZero", {{"FUNCODE-TIME", "0"}}, 1094, "15s", 1139, true},
                      OpeningCase{"RefreshSixty", {{"FUNCODE-TIME", "60"}}, 1094, "60s", 1139, true},
                      OpeningCase{"UnlistedTimeOut", {{"COM-TIME_OUT", "1234"}}, 1092, "1000ms", -1, false},
                      OpeningCase{"EthTimeOut", {{"ETH-TIME_OUT", "2000"}}, 1093, "2000ms", -1, false},
                      OpeningCase{"UnlistedRetries", {{"ETH-RETRY", "4"}}, 1021, "3", -1, false},
                      OpeningCase{"Retries", {{"COM-RETRY", "9"}}, 1020, "9", -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from values that differ from the defaults (reconnect off, 5000 ms, 90), so the button has
// something to change, and then checks that neither the file nor the cache followed the controls.
TEST_F(SettingsDialogs, ReconnectTickEnablesItsListAndDefaultsTouchOnlyTheControls)
{
    auto dialog = OpenWith({{"RETRY-CONNECT", "FALSE"}, {"COM-TIME_OUT", "5000"}, {"SAVE-TIME", "90"}});
    EXPECT_FALSE(dialog->List(1089)->isEnabled());
    QTest::mouseClick(dialog->Check(1138), Qt::LeftButton);
    EXPECT_TRUE(dialog->List(1089)->isEnabled());
    // Taken after the tick and before the defaults button, and compared again after Cancel, so a
    // write by either button would show.
    const std::string before = ReadFile(folder.Settings());
    QTest::mouseClick(dialog->DefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->List(1092)->currentText(), u"1000ms");
    EXPECT_EQ(dialog->List(1093)->currentText(), u"1000ms");
    EXPECT_EQ(dialog->List(1020)->currentText(), u"5");
    EXPECT_EQ(dialog->List(1021)->currentText(), u"5");
    EXPECT_EQ(dialog->List(1089)->currentText(), u"5min");
    EXPECT_EQ(dialog->List(1094)->currentText(), u"15s");
    EXPECT_TRUE(dialog->Check(1138)->isChecked());
    EXPECT_TRUE(dialog->Check(1139)->isChecked());
    EXPECT_EQ(dialog->SaveEdit()->text(), u"30");
    EXPECT_EQ(ReadFile(folder.Settings()), before);
    // The list already shows 1000ms here, but the setting in use is still the stored 5000: the
    // defaults act on the controls until OK is pressed.
    EXPECT_EQ(GetComTimeOut(), 5000);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(ReadFile(folder.Settings()), before);
}

struct IntervalCase {
    const char* text;
    bool accepted;
};

class SaveInterval : public SettingsDialogs, public ::testing::WithParamInterface<IntervalCase> {};

// The interval is set together with two valid changes. A refusal must therefore hold back all
// three values, not just the bad one.
TEST_P(SaveInterval, OutsideOneTo65535NothingIsStoredAndTheDialogStaysOpen)
{
    const IntervalCase& c = GetParam();
    // The project is opened first because the accepted branch looks at the save period of its
    // first drive.
    ASSERT_TRUE(Open());
    auto dialog = OpenWith({{"COM-TIME_OUT", "1000"}, {"FUNCODE-TIME", "15"}});
    // Read after OpenWith, which writes the file itself; an earlier copy would differ from the
    // file even when the dialog stores nothing.
    const std::string before = ReadFile(folder.Settings());
    dialog->List(1092)->setCurrentIndex(3); // 5000 ms
    dialog->List(1094)->setCurrentIndex(0); // 5 s
    dialog->SaveEdit()->setText(QString::fromLatin1(c.text));
    // A dialog that was never shown is not visible, so without this the check that a refusal
    // leaves it open could not pass.
    dialog->show();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    if (c.accepted) {
        EXPECT_TRUE(app.box.Asked().empty());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(folder.Setting("SAVE-TIME"), c.text);
        EXPECT_EQ(folder.Setting("COM-TIME_OUT"), "5000");
        EXPECT_EQ(GetFuncodeTime(), 5);
        EXPECT_TRUE(dialog->IsFuncodeTimeChanged());
        // The drive's fields are read under its lock, held to the end of this block.
        std::lock_guard<std::recursive_mutex> guard(Drive(0)->Lock());
        // The setting is in seconds and the drive's period in milliseconds: 1 becomes 1000 and
        // 65535 becomes 65535000, which still fits an int.
        EXPECT_EQ(Drive(0)->savePeriod, std::stoi(c.text) * 1000);
    } else {
        EXPECT_EQ(Asked(), std::vector<QString>{Text("IDS_CDlgSet_str1")});
        EXPECT_EQ(app.box.Asked().front().icon, MsgIcon::None);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ReadFile(folder.Settings()), before);
        EXPECT_EQ(GetComTimeOut(), 1000);
        EXPECT_EQ(GetFuncodeTime(), 15);
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        EXPECT_EQ(ReadFile(folder.Settings()), before);
    }
}

// Both limits are tried from each side: 0 and 65536 are refused, 1 and 65535 accepted. A negative
// number, digits followed by a letter and an empty text must be refused in the same way.
INSTANTIATE_TEST_SUITE_P(Table, SaveInterval,
                         ::testing::Values(IntervalCase{"0", false}, IntervalCase{"1", true},
                                           IntervalCase{"65535", true}, IntervalCase{"65536", false},
                                           IntervalCase{"-5", false}, IntervalCase{"12x", false},
                                           IntervalCase{"", false}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, and no empty one, so the empty text and "-5" need
                             // names of their own. Plain numbers become names such as Value65535.
                             const std::string t = info.param.text;
                             return t.empty()    ? std::string("Empty")
                                    : t == "-5"  ? std::string("Minus5")
                                    : t == "12x" ? std::string("NotANumber")
                                                 : "Value" + t;
                         });

// Two dialogs in turn: the first is confirmed with the refresh left at 15 s, the second with a
// change that must reach a file that cannot be replaced.
TEST_F(SettingsDialogs, AnUnchangedRefreshIsNotReportedAndAFileThatCannotBeWrittenIsSaid)
{
    auto dialog = OpenWith({{"FUNCODE-TIME", "15"}, {"COM-TIME_OUT", "1000"}});
    dialog->show();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->IsFuncodeTimeChanged());

    // A settings file whose folder takes no new file (not even from root): the write's temporary
    // file cannot be made.
    const QString path = GetSoftSettingsPath();
    fs::create_symlink("/proc/version", folder.Root() / "setting-ro.ini");
    SetSoftSettingsPath(Q(folder.Root() / "setting-ro.ini"));
    // The cache is reloaded from the linked file before the second dialog is built, so that dialog
    // opens on what this path yields and not on the values stored above.
    LoadSoftSettings();
    auto second = std::make_unique<CDlgSet>(frame, app.app.GetLanHandle());
    second->List(1092)->setCurrentIndex(2); // 2000 ms: the file must change
    second->show();
    QTest::mouseClick(second->OkButton(), Qt::LeftButton);
    // The path and the cache outlive the dialog, so they are put back before the checks; the
    // message and the still open dialog can be examined afterwards.
    SetSoftSettingsPath(path);
    LoadSoftSettings();
    EXPECT_EQ(Asked(), std::vector<QString>{Text("IDS_CDlgSet_str5")});
    EXPECT_TRUE(second->isVisible());
    second->reject();
}

// A value counts only once setting.ini holds it: while the file takes nothing (a link into /proc,
// where no file can be made, not even by root) every OK says so, the dialog stays open and the
// settings in use stay those of the file; once the file takes them, OK stores them and reports the
// changed refresh.
TEST_F(SettingsDialogs, EveryOkOnAFileThatTakesNothingSaysSoAndNothingIsTakenUntilTheFileHoldsIt)
{
    // Opened before the settings are written, so the drive's save period at this point need not
    // match the 30 stored next. That is why the test records the period instead of assuming 30000.
    ASSERT_TRUE(Open());
    auto dialog = OpenWith({{"FUNCODE-TIME", "15"}, {"COM-TIME_OUT", "1000"}, {"SAVE-TIME", "30"}});
    dialog->List(1092)->setCurrentIndex(2); // 2000 ms
    dialog->List(1094)->setCurrentIndex(3); // 60 s
    dialog->SaveEdit()->setText(QStringLiteral("45"));
    dialog->show();
    // Reads the period under the drive's lock and releases it on return, so the lock is not held
    // while the OK button is clicked.
    auto period = [this] {
        std::lock_guard<std::recursive_mutex> guard(Drive(0)->Lock());
        return Drive(0)->savePeriod;
    };
    const int savePeriod = period();
    const QString path = GetSoftSettingsPath();
    fs::create_symlink("/proc/version", folder.Root() / "setting-ro.ini");
    SetSoftSettingsPath(Q(folder.Root() / "setting-ro.ini")); // the cache keeps the file's values
    // Two rounds, because a first refusal must not leave the values half taken and let the second
    // OK pass quietly. The messages add up over the rounds, so round 2 expects the same text
    // twice.
    for (int ok = 1; ok <= 2; ++ok) {
        SCOPED_TRACE(ok);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Asked(), std::vector<QString>(static_cast<std::size_t>(ok), Text("IDS_CDlgSet_str5")));
        EXPECT_EQ(GetComTimeOut(), 1000);
        EXPECT_EQ(GetFuncodeTime(), 15);
        EXPECT_EQ(GetSaveTime(), 30);
        EXPECT_EQ(period(), savePeriod);
        EXPECT_FALSE(dialog->IsFuncodeTimeChanged());
    }
    // Only the path is put back, without a reload: the cache still holds 1000, 15 and 30, and the
    // third OK must carry the pending entries into both file and cache.
    SetSoftSettingsPath(path);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsFuncodeTimeChanged());
    // Still the two messages of the failed rounds; the successful OK adds none.
    EXPECT_EQ(Asked().size(), 2u);
    EXPECT_EQ(GetComTimeOut(), 2000);
    EXPECT_EQ(GetFuncodeTime(), 60);
    EXPECT_EQ(period(), 45000);
    EXPECT_EQ(folder.Setting("COM-TIME_OUT"), "2000");
    EXPECT_EQ(folder.Setting("FUNCODE-TIME"), "60");
    EXPECT_EQ(folder.Setting("SAVE-TIME"), "45");
}

// Runs the dialog through the frame's menu action instead of building it directly, choosing 60 s
// against the stored 15 s.
TEST_F(SettingsDialogs, TheCommandRestartsTheCurrentDrivesPollingOnlyWhenTheRefreshChanged)
{
    ASSERT_TRUE(Open());
    folder.SetSetting("FUNCODE-TIME", "15");
    LoadSoftSettings();
    int shown = 0;
    // Must be in place before the action is triggered, as it operates the dialog once that is
    // shown. The counter then proves that the dialog came up exactly once.
    WhenShown<CDlgSet> dialogs([&](CDlgSet* d) {
        ++shown;
        d->List(1094)->setCurrentIndex(3); // 60 s
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    frame->Action(shellid::ID_SOFT_SET)->trigger();
    Settle();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(GetFuncodeTime(), 60);
    EXPECT_EQ(folder.Setting("FUNCODE-TIME"), "60");
}

// With simulated drives: the chosen time-outs reach the queued tasks of the drives' managers, and
// the current drive polls its parameters with the new refresh period (or not at all when off).
TEST_F(SettingsDialogs, NewTimeOutsAndTheRefreshReachTheSimulatedDrives)
{
    DriveSimulation sim({{"KV300", "1.00", "127.0.0.41", 0}, {"KV300", "1.00", "127.0.0.42", 46}});
    ASSERT_TRUE(sim.Ok());
    // Stored and loaded before the project opens, so the drives start with the 15 s refresh that
    // the first step has to replace.
    folder.SetSetting("FUNCODE-TIME", "15");
    LoadSoftSettings();
    // One drive is reached over UDP and the other over the serial line, so each of the two
    // time-out settings has a drive to show up on.
    ASSERT_TRUE(Open({sim.Record(0, COMM_TYPE_ETHERNET_UDP, "udp"), sim.Record(1, COMM_TYPE_SERIAL, "rtu")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Drive(0)->GetConnState() == MACHINE_STATE_CONNECTED &&
                   Drive(1)->GetConnState() == MACHINE_STATE_CONNECTED;
        },
        kWaitMs));
    ASSERT_EQ(frame->GetCurrentMachine(), Drive(0));
    // The distinct periods of a drive's cyclic tasks, leaving out those marked for deletion: they
    // stay queued until their turn and would make an old period look alive.
    auto periods = [&](CMachine* m) {
        std::set<int> found;
        for (const tagTaskItem& t : CCommuManageTestAccess::List(*m->GetCommuManage(), TASK_TYPE_CYCLIC))
            if (t.nState != TASK_STATE_DELETE)
                found.insert(t.nPeriod); // a deleted task goes at its turn
        return found;
    };
    // The parameter polling must be seen at 15 s, that is 15000 ms, before the steps begin;
    // otherwise its later absence would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return periods(Drive(0)).count(15000) > 0; }, kWaitMs));

    // The entries are list positions, the last three fields the milliseconds they must lead to.
    // Step one picks 2000 ms serial, 5000 ms Ethernet and 60 s. Step two keeps the 60 s entry but
    // clears the tick, so no polling may remain.
    struct Step {
        int comEntry, ethEntry, refreshEntry;
        bool refreshOn;
        int comMs, ethMs, pollMs; // pollMs 0: no parameter polling
    } steps[] = {{2, 3, 3, true, 2000, 5000, 60000}, {1, 0, 3, false, 1500, 1000, 0}};
    // The period that must be gone after the step: 15000 after the first, 60000 after the second.
    int oldPollMs = 15000;
    for (const Step& st : steps) {
        WhenShown<CDlgSet> dialogs([&](CDlgSet* d) {
            d->List(1092)->setCurrentIndex(st.comEntry);
            d->List(1093)->setCurrentIndex(st.ethEntry);
            d->List(1094)->setCurrentIndex(st.refreshEntry);
            d->Check(1139)->setChecked(st.refreshOn);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        frame->Action(shellid::ID_SOFT_SET)->trigger();
        Settle();
        // The watcher is made anew in each step, so its count covers this step's dialog alone. The
        // step stops here if the dialog did not appear, as the checks below would then test old
        // settings.
        ASSERT_EQ(dialogs.Count(), 1);
        // The UDP drive must carry the Ethernet time-out and the serial drive the COM one, which
        // also catches the two being swapped.
        for (const auto& [machine, ms] : {std::pair{Drive(0), st.ethMs}, std::pair{Drive(1), st.comMs}}) {
            const auto tasks = CCommuManageTestAccess::List(*machine->GetCommuManage(), TASK_TYPE_CYCLIC);
            // The loop below would pass without checking anything if the list were empty.
            ASSERT_FALSE(tasks.empty());
            for (const tagTaskItem& t : tasks)
                EXPECT_EQ(t.wTimeOut, ms) << "task " << t.nID;
        }
        // The new period polls, and the old one no longer does.
        const std::set<int> now = periods(Drive(0));
        EXPECT_EQ(now.count(60000), st.pollMs ? 1u : 0u);
        EXPECT_EQ(now.count(oldPollMs), 0u) << "still polled at the old period " << oldPollMs;
        // Every task of a drive is queued once.
        for (CMachine* machine : {Drive(0), Drive(1)}) {
            // Counts each task id over all lists of the manager, for tasks with this drive's
            // address. A restart that queued a task again without removing the earlier one would
            // give a count of 2.
            std::map<int, int> copies;
            for (int list = 0; list < TASK_LIST_COUNT; ++list)
                for (const tagTaskItem& t : CCommuManageTestAccess::List(*machine->GetCommuManage(), list))
                    if (t.dwAddress == machine->GetAddress())
                        ++copies[t.nID];
            for (const auto& [id, n] : copies)
                EXPECT_EQ(n, 1) << "task " << std::hex << id;
        }
        // Moves on only when the step polls; a step with polling off leaves no new period to watch
        // for.
        if (st.pollMs)
            oldPollMs = st.pollMs;
    }
}

// --- Login password -------------------------------------------------------------------------

struct PasswordCase {
    const char* name;
    const char* oldText;
    const char* newText;
    const char* confirm;
    const char* refusal; // null: changed
};

class LoginPassword : public SettingsDialogs, public ::testing::WithParamInterface<PasswordCase> {};

// Each case starts from the known password "old-pass". A refusal must leave the stored text and
// the working password as they were; a change must make the new one valid and the old one invalid.
TEST_P(LoginPassword, TheOldOneMustBeRightAndTheNewOneConfirmed)
{
    const PasswordCase& c = GetParam();
    ASSERT_TRUE(WriteLoginPassword(QStringLiteral("old-pass")));
    // The stored form, compared as text after a refusal, so even storing the same password again
    // in a different form would be noticed.
    const std::string before = folder.Setting("PALO");
    CDlgLoadPass dialog(frame, app.app.GetLanHandle());
    for (QLineEdit* e : {dialog.OldEdit(), dialog.NewEdit(), dialog.ConfirmEdit()})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    dialog.show();
    dialog.OldEdit()->setText(QString::fromUtf8(c.oldText));
    dialog.NewEdit()->setText(QString::fromUtf8(c.newText));
    dialog.ConfirmEdit()->setText(QString::fromUtf8(c.confirm));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    if (c.refusal) {
        EXPECT_EQ(Asked(), std::vector<QString>{Text(c.refusal)});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(folder.Setting("PALO"), before);
        EXPECT_TRUE(CheckLoginPassword(QStringLiteral("old-pass")));
        dialog.reject();
    } else {
        EXPECT_TRUE(app.box.Asked().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(CheckLoginPassword(QString::fromUtf8(c.newText)));
        EXPECT_FALSE(CheckLoginPassword(QStringLiteral("old-pass")));
        // Never in the clear.
        if (*c.newText) {
            // An empty text is found at position 0 of any string, so this search makes sense only
            // for a password that has characters.
            EXPECT_EQ(folder.Setting("PALO").find(c.newText), std::string::npos);
        }
        EXPECT_EQ(IsLoginPasswordEmpty(), *c.newText == 0);
    }
}

// The two refusals differ from a valid entry by the case of one letter (Old-pass, n3W), so they
// also show that the comparison is case-sensitive. The accented password checks text beyond ASCII,
// and the empty one is accepted as a valid change.
INSTANTIATE_TEST_SUITE_P(Table, LoginPassword,
                         ::testing::Values(PasswordCase{"WrongOld", "Old-pass", "n3w", "n3w", "IDS_CDlgLoadPass_str1"},
                                           PasswordCase{"Mismatch", "old-pass", "n3w", "n3W", "IDS_CDlgLoadPass_str2"},
                                           PasswordCase{"Changed", "old-pass", "n3w pässword", "n3w pässword", nullptr},
                                           PasswordCase{"Empty", "old-pass", "", "", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsDialogs, AnEmptyPasswordSkipsTheLoginAtTheNextStart)
{
    ASSERT_TRUE(WriteLoginPassword(QStringLiteral("x")));
    CDlgLoadPass dialog(frame, app.app.GetLanHandle());
    dialog.OldEdit()->setText(QStringLiteral("x"));
    // Calls the OK handler directly on a dialog that was never shown; the new and confirm fields
    // stay empty, which stands for removing the password.
    dialog.OnBnClickedOk();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(IsLoginPasswordEmpty());
}

TEST_F(SettingsDialogs, TheDialogsFitTheSmallestScreen)
{
    CDlgSet set(frame, app.app.GetLanHandle());
    CDlgLoadPass pass(frame, app.app.GetLanHandle());
    CDlgPass code(frame, app.app.GetLanHandle());
    ASSERT_TRUE(Open());
    CSelectDelDlg del(frame, app.app.GetLanHandle());
    CNewProjectDlg project(frame);
    project.SetLanHandlePoint(app.app.GetLanHandle());
    // The casts give the list one element type, as the five dialogs are of different classes.
    for (QDialog* d : {static_cast<QDialog*>(&set), static_cast<QDialog*>(&pass), static_cast<QDialog*>(&code),
                       static_cast<QDialog*>(&del), static_cast<QDialog*>(&project)}) {
        d->show();
        // The window frame counts in frameGeometry and is known only once the dialog has been
        // shown, so events are processed before measuring.
        Settle();
        EXPECT_LE(d->frameGeometry().width(), 1366) << d->windowTitle().toStdString();
        // Leaves 40 of the 768 pixels free, so a dialog with its frame may be at most 728 high.
        EXPECT_LE(d->frameGeometry().height(), 768 - 40) << d->windowTitle().toStdString();
        // A title beginning with IDD would be a dialog's resource id shown in place of its text.
        EXPECT_FALSE(d->windowTitle().startsWith(u"IDD")) << d->windowTitle().toStdString();
        d->reject();
    }
}

} // namespace
