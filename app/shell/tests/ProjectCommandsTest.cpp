// The project and drive commands through the real menus and toolbar of the main window, on
// projects in the test's folder: the login guard, new, open, close and save-as, adding and
// deleting drives (with the delete-drives dialog and the renumbering of the oscilloscope's
// channels), compare and find, the access mode keys, help and the user manual. The add-drive
// dialog and the parameter editor are stood in for by small fakes of their interfaces.
#include "DispatchTestSupport.h"
#include "DlgLoading.h"
#include "MachineConfigList.h"
#include "ReadExcelConfigure.h"
#include "NewMachineDlg.h"
#include "NewMachineHook.h"
#include "NewProjectDlg.h"
#include "OsciChannelRules.h"
#include "OsciChannelSet.h"
#include "ProjectCommands.h"
#include "ProjectView.h"
#include "SelectDelDlg.h"
#include "SettingsDialogs.h"
#include "ShellIds.h"
#include "SoftSettings.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

using namespace dispatchtest;
using namespace shellid;

namespace {

// The add-drive dialog as the commands see it: answers OK with the given records.
class FakeNewMachineDlg : public INewMachineDialog {
public:
    // The test's half of the fake: the test fills in what the dialog answers and afterwards reads
    // what the command did to it. It lives in the fixture and not in the dialog, because the
    // factory makes a fresh dialog for a command and the counts must outlast it.
    struct Script {
        bool ok = true;
        std::vector<tagConverterInfo> records;
        // Returned whatever number the command passed in, so a test can tell the two apart: the
        // add test hands in 4, gets 9 back and expects 9 in the project.
        int finalNum = 7;
        int givenNum = -1; // what the command set
        int runs = 0;
    };
    // The script is borrowed; it belongs to the fixture, which outlives the dialogs its factory
    // makes.
    explicit FakeNewMachineDlg(Script* script) : script_(script) {}
    void SetMaxNum(int n) override { script_->givenNum = n; }
    // Returns at once without showing a window. The run is counted and the models are loaded even
    // when the script answers Cancel, so a test of a cancelled dialog differs from an accepted one
    // in the returned code alone.
    int DoModal() override
    {
        ++script_->runs;
        // As the real dialog does at OK: the chosen models' tables are loaded.
        for (const tagConverterInfo& r : script_->records) {
            // A model the list already knows is skipped, so records that share a known model cause
            // no second load.
            const QString model = QString::fromStdString(r.strModel);
            if (!GetMachineConfigList()->IsKnown(model))
                GetReadExcelConfigure()->LoadMachineFiles(model);
        }
        return script_->ok ? QDialog::Accepted : QDialog::Rejected;
    }
    // The count and the records do not depend on ok. After a scripted Cancel they are still there,
    // so the command has to go by DoModal's result and not by an empty list.
    int GetAddCount() const override { return static_cast<int>(script_->records.size()); }
    std::vector<tagConverterInfo> GetAddInfos() const override { return script_->records; }
    int GetMaxNum() const override { return script_->finalNum; }

private:
    Script* script_;
};

// Counts the calls the commands make on the parameter editor. Tests keep it as a local and
// register its address, which TearDown takes out again.
class FakeParaEdit : public IParaEditCommands {
public:
    void RunCompareDialog(QWidget*) override { ++compares; }
    QDialog* CreateFindDialog(QWidget* parent) override
    {
        ++finds;
        // The parent given by the command owns the box, so the fake keeps no pointer to it. The
        // find test relies on this: it watches the box being freed by the program and not by the
        // fake.
        auto* box = new QDialog(parent);
        box->setObjectName(QStringLiteral("FindBox"));
        return box;
    }
    int compares = 0;
    int finds = 0;
};

// Catches what the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the slot by its name, so Open must remain a slot of a Q_OBJECT class and the two
    // spellings must agree; the compiler would not notice a difference. The handler is set for the
    // whole process, so the destructor must unset it or Qt would keep a receiver that no longer
    // exists.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<QString> opened;
public slots:
    // Keeps the local path and not the URL, so tests can compare with absoluteFilePath() directly.
    void Open(const QUrl& url) { opened.push_back(url.toLocalFile()); }
};

// Fixture for the command tests: it puts the scripted add-drive dialog behind the commands and
// offers helpers that press, answer and read back. A test first arms the answers, then triggers
// the command, then compares the texts asked and the drives held.
class Commands : public ProjectFrame {
protected:
    // The base comes first because it provides the frame used below. The factory captures this
    // fixture and reads the script when a dialog is made, so a test may still change the script up
    // to the moment it runs the command.
    void SetUp() override
    {
        ProjectFrame::SetUp();
        previous_ =
            SetNewMachineDialogFactory([this](QWidget*) { return std::make_unique<FakeNewMachineDlg>(&script); });
        // Brings the actions into line with the state at the start. Click refreshes them again by
        // itself, but PressKey does not.
        frame->UpdateCommandUI();
    }
    // Undoes what outlives a test. The factory holds a pointer to this fixture, the editor may
    // have been a local of the test, and the oscilloscope's channels and slots are reached through
    // global functions, so leftovers would show up in the next test. The base goes last, since it
    // takes down what SetUp built first.
    void TearDown() override
    {
        SetNewMachineDialogFactory(previous_);
        SetParaEditCommands(nullptr);
        GetOsciChannelSet()->ResetAll();
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            GetOsciChannelSlots()[i] = {};
        ProjectFrame::TearDown();
    }
    // A function key on the main window, as the user presses it.
    void PressKey(Qt::Key key)
    {
        // Qt matches a window's shortcuts while that window is active, so the frame is made active
        // before the key is sent to it.
        QApplication::setActiveWindow(frame);
        frame->activateWindow();
        QTest::keyClick(frame, key);
        Settle();
    }
    // Runs a command as the user does: its menu item (or toolbar button; they share the action).
    void Click(int id)
    {
        // The enabled state is brought up to date first, since trigger() on a disabled action does
        // nothing and the test would then fail somewhere less clear. The ASSERT leaves this helper
        // and not the calling test. trigger() returns after the command has run, modal dialogs
        // included, so answers to boxes and dialogs must be in place before Click is called.
        frame->UpdateCommandUI();
        ASSERT_TRUE(frame->Action(id)->isEnabled()) << id;
        frame->Action(id)->trigger();
        Settle();
    }
    // The texts in the order they were asked. They add up over the whole test unless the test
    // replaces app.box, so two clicks with one question each give two entries.
    std::vector<QString> Asked() const
    {
        std::vector<QString> texts;
        for (const MsgRequest& r : app.box.Asked())
            texts.push_back(r.text);
        return texts;
    }
    // Turns text keys into the texts of the language in use, so that the result compares directly
    // with Asked().
    std::vector<QString> Keys(std::initializer_list<const char*> keys) const
    {
        std::vector<QString> texts;
        for (const char* k : keys)
            texts.push_back(Text(k));
        return texts;
    }
    // Drive names in the manager's list order. They are read through each drive's converter file,
    // so they show what the project holds and not what the tree displays.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        CMachineManager* list = GetMachineManager();
        for (int i = 0; i < list->GetMachineCount(); ++i)
            names.push_back(list->GetMachine(i)->GetConverterFile()->GetInfo().strName);
        return names;
    }
    // Every view that may hold a drive, and what it holds.
    static std::vector<CMachine*> HeldByViews()
    {
        // A form holds one drive or null, and its null is added too; the status tree adds one
        // entry per row and none when it is empty. After a close a caller therefore checks that
        // each entry is null, and after a delete that no entry is a deleted drive.
        std::vector<CMachine*> held;
        shellviews::ForEachMachineView([&](IMachineView* v) {
            if (auto* form = dynamic_cast<CPlaceholderForm*>(v))
                held.push_back(form->Held());
            if (auto* status = dynamic_cast<CPlaceholderStatusTreeView*>(v))
                held.insert(held.end(), status->Rows().begin(), status->Rows().end());
        });
        return held;
    }
    // Answers the next project file dialog with path (empty: Cancel).
    static std::unique_ptr<WhenShown<QFileDialog>> AnswerFileDialog(const QString& path)
    {
        // The caller must keep the returned object until the command has run, as it acts when the
        // dialog appears. The path is captured by value because this function has returned by
        // then.
        return std::make_unique<WhenShown<QFileDialog>>([path](QFileDialog* d) {
            if (path.isEmpty()) {
                d->reject();
                return;
            }
            d->selectFile(path);
            // QFileDialog declares accept() protected, so the call goes through QDialog, where it
            // is public. It is virtual, so the file dialog's version still runs.
            static_cast<QDialog*>(d)->accept(); // the file dialog's own accept checks the choice
        });
    }

    FakeNewMachineDlg::Script script;
    // The factory found at SetUp, put back in TearDown.
    NewMachineDialogFactory previous_;
};

// --- Login guard ------------------------------------------------------------------------------

struct GuardCase {
    const char* name;
    // Whether a user is logged in before the command runs. If so, neither the question nor the
    // login dialog may appear, and the question and typed fields do not matter.
    bool loggedIn;
    MsgAnswer question;         // the answer to "log in first?"
    std::vector<QString> typed; // passwords typed into the login dialog, then OK; empty: Cancel
    // What the case expects. It also stands for a successful login in the check after the command,
    // because the settings appear for a logged-in user alone.
    bool settingsShown;
};

class LoginGuard : public Commands, public ::testing::WithParamInterface<GuardCase> {};

// Arms the message answers, the login dialog and the settings dialog, then runs one command. For
// WrongThenRight the question gets Ok, "S3CRET" is refused because case counts and its message
// gets Ok, then "s3cret" lets the settings open: one login dialog, one settings dialog.
TEST_P(LoginGuard, TheSettingsCommandRunsOnlyForALoggedInUser)
{
    const GuardCase& c = GetParam();
    ASSERT_TRUE(WriteLoginPassword(QStringLiteral("s3cret")));
    app.app.SetLoggedIn(c.loggedIn);
    // Answers are used in the order they are queued, so the one for the login question must come
    // before those for the wrong-password messages.
    if (!c.loggedIn)
        app.box.Then(c.question);
    for (const QString& p : c.typed)
        if (p != QLatin1String("s3cret"))
            app.box.Then(MsgAnswer::Ok); // "the password is wrong"
    // The passwords are typed into one and the same dialog, since a wrong one leaves it open for
    // the next try. That is why the login dialog is expected once, however many passwords a case
    // types.
    WhenShown<CDlgLoading> login([&](CDlgLoading* d) {
        if (c.typed.empty()) {
            QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
            return;
        }
        for (const QString& p : c.typed) {
            d->PasswordEdit()->setText(p);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        }
        // Still visible means that the last password was wrong as well. Without this reject the
        // modal dialog would wait for a user and the test would hang.
        if (d->isVisible())
            d->reject();
    });
    // Cancel closes the settings without applying anything; the test needs to know just that they
    // appeared.
    WhenShown<CDlgSet> settings([](CDlgSet* d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); });
    Click(ID_SOFT_SET);
    EXPECT_EQ(settings.Count(), c.settingsShown ? 1 : 0);
    EXPECT_EQ(app.app.IsLoggedIn(), c.loggedIn || c.settingsShown);
    // The login dialog follows an Ok to the question, so CancelTheQuestion expects none, while
    // CancelTheLogin expects one although the settings stay away.
    EXPECT_EQ(login.Count(), !c.loggedIn && c.question == MsgAnswer::Ok ? 1 : 0);
    if (!c.loggedIn) {
        ASSERT_FALSE(app.box.Asked().empty());
        EXPECT_EQ(app.box.Asked().front().text, Text("IDS_CDlgLoading_str3"));
    } else {
        EXPECT_TRUE(app.box.Asked().empty());
    }
    // Zero means that each box found an answer waiting, so no message came that the case does not
    // foresee.
    EXPECT_EQ(app.box.Unscripted(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginGuard,
    ::testing::Values(
        GuardCase{"AlreadyLoggedIn", true, MsgAnswer::Ok, {}, true},
        GuardCase{"RightPassword", false, MsgAnswer::Ok, {QStringLiteral("s3cret")}, true},
        GuardCase{"WrongThenRight", false, MsgAnswer::Ok, {QStringLiteral("S3CRET"), QStringLiteral("s3cret")}, true},
        GuardCase{"CancelTheQuestion", false, MsgAnswer::Cancel, {}, false},
        GuardCase{"CancelTheLogin", false, MsgAnswer::Ok, {}, false},
        GuardCase{"WrongThenCancel", false, MsgAnswer::Ok, {QStringLiteral("nope")}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- New --------------------------------------------------------------------------------------

class NewProject : public Commands {
protected:
    // Fills the new-project dialog with the test's folder and name, then OK (or Cancel).
    std::unique_ptr<WhenShown<CNewProjectDlg>> AnswerNewProject(const QString& name, bool ok = true)
    {
        // The folder, name and choice are copied into the callback, which runs later, when the
        // dialog appears.
        const QString folderPath = Q(folder.Root());
        return std::make_unique<WhenShown<CNewProjectDlg>>([folderPath, name, ok](CNewProjectDlg* d) {
            if (!ok) {
                QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
                return;
            }
            d->FolderEdit()->setText(folderPath);
            d->NameEdit()->setText(name);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
    }
};

// The whole path of the New command: project dialog, add dialog, project on disk, drives, tree.
// The name "Line" becomes a folder of that name with Line.kpj in it.
TEST_F(NewProject, CreatesTheProjectWithItsFirstDriveCurrentAndTheTreeBuilt)
{
    script.records = ThreeOfflineDrives();
    // Differs from the number of records, 3, so the "12" expected in the project can only be the
    // dialog's own running number, stored as text.
    script.finalNum = 12;
    auto dialog = AnswerNewProject(QStringLiteral("Line"));
    Click(ID_PRO_NEW);
    EXPECT_EQ(dialog->Count(), 1);
    EXPECT_EQ(script.runs, 1);
    CMachineManager* list = GetMachineManager();
    ASSERT_TRUE(list->IsProjectOpen());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which would make equal places look different.
    EXPECT_EQ(QFileInfo(list->GetProjectPath()).canonicalFilePath(),
              QFileInfo(Q(folder.Root() / "Line" / "Line.kpj")).canonicalFilePath());
    EXPECT_EQ(dialog->Count(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fan", "pump", "compressor"}));
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0));
    EXPECT_EQ(list->GetCurrentMachine(), Drive(0));
    ASSERT_NE(GetProjectView(), nullptr);
    EXPECT_EQ(GetProjectView()->Records().size(), 3u);
    EXPECT_EQ(list->GetProjectFile()->GetInfo().strMaxNum, "12");
    EXPECT_TRUE(app.box.Asked().empty());
}

// Both records are called "pump", so the second is refused although its number differs. New then
// gives up the whole project with one message, unlike the Add command, which keeps the drives that
// went in and names the others.
TEST_F(NewProject, ASecondDriveThatCannotBeAddedClosesTheWholeNewProject)
{
    script.records = {OfflineDrive("KV300", "1.00", "pump", 1), OfflineDrive("KV300", "1.00", "pump", 2)};
    auto dialog = AnswerNewProject(QStringLiteral("Twice"));
    Click(ID_PRO_NEW);
    EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 0);
    EXPECT_EQ(Asked(), Keys({"IDS_CMainFrame_str38"}));
    EXPECT_EQ(GetProjectView()->Records().size(), 0u);
    for (CMachine* held : HeldByViews())
        EXPECT_EQ(held, nullptr);
}

// One way for New to stop before a project exists. The cases stop one step later each time: at the
// close question, in the project dialog, in the add dialog, and at an accepted add dialog without
// records.
struct EarlyEnd {
    const char* name;
    MsgAnswer closeQuestion;
    bool projectDialogOk;
    bool addDialogOk;
    // Leaves the script's records empty while the add dialog still answers OK, which is a
    // different end from a Cancel.
    bool addsNothing;
};

class NewEndsEarly : public NewProject, public ::testing::WithParamInterface<EarlyEnd> {};

// Opens a project with a page showing, runs New and stops it at the step of the case. After No the
// open project keeps its path; after Yes it is already closed, and a later Cancel does not bring
// it back.
TEST_P(NewEndsEarly, TheOpenProjectStaysAndItsPagesAreLoadedAgain)
{
    const EarlyEnd& c = GetParam();
    ASSERT_TRUE(Open());
    frame->OpenTreeItem(0, 2, QString());
    ASSERT_TRUE(frame->IsTabShown(0));
    const QString path = GetMachineManager()->GetProjectPath();
    app.box.Then(c.closeQuestion);
    script.ok = c.addDialogOk;
    if (!c.addsNothing)
        script.records = {OfflineDrive("KV300", "1.00", "other", 1)};
    auto dialog = AnswerNewProject(QStringLiteral("Other"), c.projectDialogOk);
    Click(ID_PRO_NEW);
    // Holds for No as well: the project stays open, but the tab that was showing is gone.
    EXPECT_FALSE(frame->IsTabShown(0));
    EXPECT_EQ(Asked(), Keys({"IDS_CMainFrame_str14"}));
    if (c.closeQuestion == MsgAnswer::Yes) {
        EXPECT_FALSE(GetMachineManager()->IsProjectOpen()); // closed before the dialogs ran
    } else {
        EXPECT_EQ(GetMachineManager()->GetProjectPath(), path);
        // New asks about closing before it shows its dialog, so a No means the dialog never
        // appears. The Open command works the other way round and asks after a file was chosen.
        EXPECT_EQ(dialog->Count(), 0);
    }
    // In two cases the project dialog was accepted, yet no project file may be left: it must not
    // be created until the add dialog has delivered records.
    EXPECT_FALSE(fs::exists(folder.Root() / "Other" / "Other.kpj"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NewEndsEarly,
                         ::testing::Values(EarlyEnd{"NoToTheClose", MsgAnswer::No, true, true, false},
                                           EarlyEnd{"ProjectDialogCancelled", MsgAnswer::Yes, false, true, false},
                                           EarlyEnd{"AddDialogCancelled", MsgAnswer::Yes, true, false, false},
                                           EarlyEnd{"NoDriveAdded", MsgAnswer::Yes, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- New-project dialog -------------------------------------------------------------------------

TEST_F(NewProject, TheDialogRefusesNamesTheStoreCannotHoldAndExistingProjects)
{
    // A project that really exists on disk, for the case that reuses its name.
    MakeProject(folder.Root(), {OfflineDrive("KV300", "1.00", "pump", 1)}, "Taken");
    // The length cases lie at the edge: 251 letters plus the four of ".kpj" make 255, the longest
    // file name common Linux file systems take, so 251 is accepted and 252 refused. A bad name, an
    // existing project and a bad folder have different messages, which tells which check refused.
    const struct {
        QString folder;
        QString name;
        const char* refusal; // null: accepted
    } cases[] = {
        {Q(folder.Root()), QStringLiteral("Good name"), nullptr},
        {Q(folder.Root()), QStringLiteral(" padded "), nullptr}, // blanks trimmed
        {Q(folder.Root()), QString(), "IDS_CNewProjectDlg_str8"},
        {Q(folder.Root()), QStringLiteral(".."), "IDS_CNewProjectDlg_str8"},
        {Q(folder.Root()), QStringLiteral("a/b"), "IDS_CNewProjectDlg_str8"},
        {Q(folder.Root()), QStringLiteral("x/*/y"), "IDS_CNewProjectDlg_str8"},
        {Q(folder.Root()), QStringLiteral("tab\there"), "IDS_CNewProjectDlg_str8"},
        {Q(folder.Root()), QString(252, u'n'), "IDS_CNewProjectDlg_str8"},
        {Q(folder.Root()), QString(251, u'n'), nullptr},
        {Q(folder.Root()), QStringLiteral("Taken"), "IDS_CNewProjectDlg_str7"},
        {Q(folder.Root() / "missing"), QStringLiteral("Fine"), "IDS_CNewProjectDlg_str4"},
        {QStringLiteral("relative"), QStringLiteral("Fine"), "IDS_CNewProjectDlg_str4"},
    };
    // Each case gets its own message box and dialog, so a refusal in one cannot count in the next.
    for (const auto& c : cases) {
        CScriptedMessageBox box;
        CMessageBoxScope scope(&box);
        CNewProjectDlg dialog(frame);
        dialog.SetLanHandlePoint(app.app.GetLanHandle());
        dialog.FolderEdit()->setText(c.folder);
        dialog.NameEdit()->setText(c.name);
        // OK is called on a dialog that was never shown. Its result is then still QDialog's
        // starting value, which equals Rejected, and a refusal is recognised by its staying that
        // way.
        dialog.OnOK();
        SCOPED_TRACE(c.name.left(20).toStdString());
        if (c.refusal) {
            ASSERT_EQ(box.Asked().size(), 1u);
            EXPECT_EQ(box.Asked()[0].text, Text(c.refusal));
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        } else {
            EXPECT_TRUE(box.Asked().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // The dialog hands out the trimmed name: " padded " comes back as "padded", so callers
            // need not trim again.
            EXPECT_EQ(dialog.getName(), c.name.trimmed());
            EXPECT_EQ(dialog.getPath(), Q(folder.Root()));
        }
    }
}

// --- Open, close, save as -------------------------------------------------------------------------

TEST_F(Commands, OpeningTheOpenProjectAgainAlsoSpeltAnotherWaySaysSoAndKeepsIt)
{
    // Three spellings lead to one file: the plain path, one with ".." in it and one through a
    // symbolic link. A comparison of path texts would miss the last two and go on to close and
    // reopen the project.
    ASSERT_TRUE(Open());
    const QString path = GetMachineManager()->GetProjectPath();
    CMachine* first = Drive(0);
    fs::create_symlink(folder.Root() / "Plant", folder.Root() / "link");
    for (const QString& spelt :
         {path, Q(folder.Root() / "Plant" / ".." / "Plant" / "Plant.kpj"), Q(folder.Root() / "link" / "Plant.kpj")}) {
        // A new box empties the list of asked texts, so that each spelling is checked for exactly
        // one message.
        app.box = CScriptedMessageBox();
        auto dialog = AnswerFileDialog(spelt);
        Click(ID_PRO_OPEN);
        EXPECT_EQ(Asked(), Keys({"IDS_CMainFrame_str13"})) << spelt.toStdString();
        EXPECT_EQ(GetMachineManager()->GetProjectPath(), path);
        // The same object as before, so the project was not closed and loaded again behind the
        // message.
        EXPECT_EQ(Drive(0), first);
    }
}

// First a No, which keeps the old drive object, then a Yes, which replaces the project. The box is
// not reset between them, so the question is expected twice.
TEST_F(Commands, OpeningAnotherProjectAsksClosesAndOpens)
{
    ASSERT_TRUE(Open());
    const QString other = MakeProject(folder.Root(), {OfflineDrive("KV300", "1.00", "solo", 1)}, "Other");
    CMachine* old = Drive(0);
    {
        app.box.Then(MsgAnswer::No);
        auto dialog = AnswerFileDialog(other);
        Click(ID_PRO_OPEN);
        EXPECT_EQ(Drive(0), old);
    }
    {
        app.box.Then(MsgAnswer::Yes);
        auto dialog = AnswerFileDialog(other);
        Click(ID_PRO_OPEN);
    }
    EXPECT_EQ(Asked(), Keys({"IDS_CMainFrame_str14", "IDS_CMainFrame_str14"}));
    EXPECT_EQ(GetMachineManager()->GetProjectPath(), other);
    EXPECT_EQ(Names(), (std::vector<std::string>{"solo"}));
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0));
    EXPECT_EQ(GetProjectView()->Records().size(), 1u);
}

// With no project open there is nothing to close, so choosing a file opens it without a question.
// The first block shows that a Cancel leaves the program without a project.
TEST_F(Commands, OpenWithoutAProjectAsksNothingAndACancelledDialogOpensNothing)
{
    const QString path = MakeProject(folder.Root(), ThreeOfflineDrives());
    {
        auto dialog = AnswerFileDialog(QString());
        Click(ID_PRO_OPEN);
        EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
    }
    auto dialog = AnswerFileDialog(path);
    Click(ID_PRO_OPEN);
    EXPECT_TRUE(app.box.Asked().empty());
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 3);
}

// The same command twice, first refused, then confirmed. After the Yes neither the frame nor a
// view may hold a drive, since the drives go with the project.
TEST_F(Commands, CloseAsksAndReleasesEveryView)
{
    ASSERT_TRUE(Open());
    app.box.Then(MsgAnswer::No);
    Click(ID_PRO_CLOSE);
    EXPECT_TRUE(GetMachineManager()->IsProjectOpen());
    app.box.Then(MsgAnswer::Yes);
    Click(ID_PRO_CLOSE);
    EXPECT_EQ(Asked(), Keys({"IDS_CChildFrame_str1", "IDS_CChildFrame_str1"}));
    EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
    EXPECT_EQ(frame->GetCurrentMachine(), nullptr);
    for (CMachine* held : HeldByViews())
        EXPECT_EQ(held, nullptr);
    EXPECT_EQ(frame->ParaFrame(), nullptr);
    auto* unit = PlaceholderOf<CPlaceholderForm>(shellviews::Unit());
    EXPECT_EQ(unit->Count("SetBuiltMask"), 1);
    EXPECT_EQ(unit->Count("SetRowsInserted"), 1);
    // The enabled state follows the project when it is refreshed, hence the call before the check
    // that Close is greyed out.
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(ID_PRO_CLOSE)->isEnabled());
}

// The chosen name makes a folder as well as a file: "Copy" gives Copy/Copy.kpj with the drives'
// folders beside it. In the second half a plain file already has the name of the folder to be
// made, so the copy fails and the other message comes. Neither outcome changes which project is
// open.
TEST_F(Commands, SaveAsAddsTheSuffixAndSaysWhetherItWorked)
{
    ASSERT_TRUE(Open());
    const QString path = GetMachineManager()->GetProjectPath();
    {
        auto dialog = AnswerFileDialog(Q(folder.Root() / "Copy"));
        Click(ID_PRO_SAVE_AS);
    }
    EXPECT_TRUE(fs::exists(folder.Root() / "Copy" / "Copy.kpj"));
    EXPECT_TRUE(fs::exists(folder.Root() / "Copy" / "pump"));
    {
        // A file where the copy's folder would go.
        WriteFile(folder.Root() / "Blocked", "x");
        auto dialog = AnswerFileDialog(Q(folder.Root() / "Blocked.kpj"));
        Click(ID_PRO_SAVE_AS);
    }
    EXPECT_EQ(Asked(), (std::vector<QString>{Text("IDS_CMainFrame_str16").arg(Q(folder.Root() / "Copy" / "Copy.kpj")),
                                             Text("IDS_CMainFrame_str17")}));
    EXPECT_EQ(GetMachineManager()->GetProjectPath(), path);
}

// Saved as a copy in a new folder while simulated drives answer: the copy is the project of its
// own name (its tree shows that name once it is opened), the project open here stays as it was,
// and the message says where the copy is.
TEST_F(Commands, SaveAsMakesACopyOfItsOwnNameAndTheOpenProjectStays)
{
    DriveSimulation sim({{"KV300", "1.00", "127.0.0.35", 0}, {"VQ7400", "2.00", "127.0.0.36", 0}});
    ASSERT_TRUE(sim.Ok());
    ASSERT_TRUE(Open({sim.Record(0, COMM_TYPE_MODBUS_TCP, "pump"), sim.Record(1, COMM_TYPE_MODBUS_TCP, "fan")}));
    // Asks for the drives anew at each poll, so the same check serves for the first project and
    // later for the opened copy, whose drive objects are different ones.
    auto connected = [&] {
        return QTest::qWaitFor(
            [&] {
                return Drive(0)->GetConnState() == MACHINE_STATE_CONNECTED &&
                       Drive(1)->GetConnState() == MACHINE_STATE_CONNECTED;
            },
            20000);
    };
    ASSERT_TRUE(connected());
    const QString path = GetMachineManager()->GetProjectPath();
    fs::create_directories(folder.Root() / "Copies");
    {
        auto dialog = AnswerFileDialog(Q(folder.Root() / "Copies" / "Line2"));
        Click(ID_PRO_SAVE_AS);
    }
    const fs::path copy = folder.Root() / "Copies" / "Line2" / "Line2.kpj";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(Asked(), std::vector<QString>{Text("IDS_CMainFrame_str16").arg(Q(copy))});
    EXPECT_EQ(GetMachineManager()->GetProjectPath(), path);
    // Saving a copy must not rename the tree of the project that stays open; the copy's own name
    // is checked after it has been opened.
    EXPECT_EQ(GetProjectView()->Root()->text(0), QStringLiteral("Plant"));

    app.box.Then(MsgAnswer::Yes); // close the open project
    {
        auto dialog = AnswerFileDialog(Q(copy));
        Click(ID_PRO_OPEN);
    }
    ASSERT_EQ(QFileInfo(GetMachineManager()->GetProjectPath()).canonicalFilePath(), Q(fs::canonical(copy)));
    EXPECT_EQ(GetProjectView()->Root()->text(0), QStringLiteral("Line2"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"pump", "fan"}));
    // The copy carries the connection settings too: its drives reach the same simulation once the
    // first project has let go of it.
    EXPECT_TRUE(connected());
}

// The project file dialogs start in the folder that holds the open project's folder, where the
// projects lie side by side, and without a project in the user's home folder.
TEST_F(Commands, TheProjectFileDialogsStartBesideTheOpenProjectElseAtHome)
{
    std::vector<QString> starts;
    // Notes where a dialog starts and cancels it, so the three looks leave the project as it is.
    auto look = [&](QFileDialog* d) {
        starts.push_back(QFileInfo(d->directory().absolutePath()).canonicalFilePath());
        d->reject();
    };
    {
        WhenShown<QFileDialog> dialog(look);
        Click(ID_PRO_OPEN);
    }
    ASSERT_TRUE(Open());
    {
        WhenShown<QFileDialog> dialog(look);
        Click(ID_PRO_SAVE_AS);
    }
    {
        WhenShown<QFileDialog> dialog(look);
        Click(ID_PRO_OPEN);
    }
    const QString projects = Q(fs::canonical(folder.Root()));
    // The order is Open without a project, then Save as and Open with one. The project file lies
    // in Plant/, and the dialogs start one level higher, in the folder that holds Plant/.
    EXPECT_EQ(starts, (std::vector<QString>{QFileInfo(QDir::homePath()).canonicalFilePath(), projects, projects}));
    // The last Open was cancelled in the file dialog while a project was open, and no question
    // came: the user is asked about closing after choosing a file.
    EXPECT_TRUE(Asked().empty());
}

// --- Add --------------------------------------------------------------------------------------

TEST_F(Commands, AddAddsEveryRecordAndNamesThoseThatCouldNotBeAddedInOneMessage)
{
    // The names "pump" and "fan" are already in the project, the other two are new. A refused
    // record does not stop the loop: "new2" goes in after "pump" failed, and the two refused names
    // come in one message in record order.
    ASSERT_TRUE(Open());
    GetMachineManager()->GetProjectFile()->setMaxNum("4");
    script.records = {OfflineDrive("KV300", "1.00", "new1", 4), OfflineDrive("KV300", "1.00", "pump", 5),
                      OfflineDrive("KV300", "1.00", "new2", 6), OfflineDrive("KV300", "1.00", "fan", 7)};
    script.finalNum = 9;
    Click(ID_OPERATE_ADD);
    // The project keeps the running number as text, "4", and the command passes it to the dialog
    // as a number.
    EXPECT_EQ(script.givenNum, 4);
    EXPECT_EQ(Names(), (std::vector<std::string>{"fan", "pump", "compressor", "new1", "new2"}));
    EXPECT_EQ(Asked(), std::vector<QString>{Text("IDS_CMainFrame_str39").arg(QStringLiteral("pump, fan"))});
    EXPECT_EQ(GetMachineManager()->GetProjectFile()->GetInfo().strMaxNum, "9");
    EXPECT_EQ(GetProjectView()->Records().size(), 5u);
}

// The program's own add-drive dialog behind the command: it is given the project's running number,
// and a cancel adds nothing.
TEST_F(Commands, AddOpensTheProgramsAddDriveDialogWithTheRunningNumber)
{
    ASSERT_TRUE(Open());
    GetMachineManager()->GetProjectFile()->setMaxNum("4");
    // Replaces the fixture's fake for this test. TearDown still puts back the factory that was
    // there before SetUp.
    InstallNewMachineDialog();
    int given = -1;
    WhenShown<CNewMachineDlg> shown([&](CNewMachineDlg* d) {
        given = d->GetMaxNum();
        d->reject();
    });
    Click(ID_OPERATE_ADD);
    EXPECT_EQ(shown.Count(), 1);
    EXPECT_EQ(given, 4);
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 3);
    EXPECT_TRUE(Asked().empty());
}

// --- Delete -----------------------------------------------------------------------------------

std::vector<tagConverterInfo> FiveDrives()
{
    // Five drives d1 to d5 with numbers 1 to 5. Just d2 is a VQ7400 and just d4 a uMPX; the tests
    // pick their drives by that, since not all views follow each model.
    std::vector<tagConverterInfo> drives;
    const char* models[] = {"KV300", "VQ7400", "KV300", "uMPX", "KV300"};
    const char* versions[] = {"1.00", "2.00", "1.00", "1.00", "1.00"};
    for (int i = 0; i < 5; ++i)
        drives.push_back(OfflineDrive(models[i], versions[i], ("d" + std::to_string(i + 1)).c_str(), i + 1));
    return drives;
}

class DeleteDrives : public Commands {
protected:
    // The project is opened after the factory and frame are ready, so each test starts with the
    // same five drives.
    void SetUp() override
    {
        Commands::SetUp();
        ASSERT_TRUE(Open(FiveDrives()));
    }
    // Ticks the rows of these 1-based drive numbers in the dialog, then OK.
    std::unique_ptr<WhenShown<CSelectDelDlg>> Tick(std::vector<int> numbers)
    {
        // The flags and the remaining drive are read inside the callback, right after OK. Later is
        // too late: the command empties the flags when it is done, and the dialog has gone. If OK
        // was refused or the confirmation got a No, the dialog is still visible and has to be
        // rejected, or the modal command would not return.
        return std::make_unique<WhenShown<CSelectDelDlg>>([this, numbers](CSelectDelDlg* d) {
            for (int n : numbers)
                d->TreeList().SetCheck(d->Row(n - 1), true);
            flagsAtOk.clear();
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
            flagsAtOk = GetDeletedDriveFlags();
            remain = d->GetRemainMachine();
            if (d->isVisible())
                d->reject();
        });
    }
    // What Tick saw just after OK. Empty until a dialog has run.
    std::vector<int> flagsAtOk;
    CMachine* remain = nullptr;
};

// Two separate drives are deleted in one command. Of the unticked drives 1, 3 and 5 the last one,
// d5, is the one that remains current; afterwards the flags and the deleting state must be
// cleared.
TEST_F(DeleteDrives, TickingTwoAndFourDeletesThemWithFlagsAndTheLastUntickedDriveRemaining)
{
    CMachine* fifth = Drive(4);
    app.box.Then(MsgAnswer::Yes);
    auto dialog = Tick({2, 4});
    Click(ID_OPERATE_DEL);
    EXPECT_EQ(flagsAtOk, (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(remain, fifth);
    EXPECT_EQ(Asked(), Keys({"IDS_CSelectDelDlg_str4"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"d1", "d3", "d5"}));
    EXPECT_EQ(GetProjectView()->Records().size(), 3u);
    EXPECT_TRUE(GetDeletedDriveFlags().empty());
    EXPECT_FALSE(IsDeletingDrives());
    // The oscilloscope's per-drive tables move down from each deleted position, in turn.
    std::vector<std::int64_t> moved;
    for (const tagPlaceholderCall& call : PlaceholderCalls())
        if (call.view == u"OsciView" && call.op == u"RemoveDriveSlot")
            moved.push_back(call.value);
    // Positions count in the list as it is at that moment: d2 goes from position 1, and d4, once
    // at 3, has moved down to 2 by then.
    EXPECT_EQ(moved, (std::vector<std::int64_t>{1, 2}));
}

// Makes a folder take no new file, for root too: the folder moves aside and a plain file takes its
// name, while the files opened in it stay open. Put back when this ends.
class FolderTakingNoFiles {
public:
    explicit FolderTakingNoFiles(fs::path folder) : folder_(std::move(folder)), aside_(folder_.string() + ".aside")
    {
        // The rename must come first, as the plain file can take the name only once the folder has
        // left it.
        fs::rename(folder_, aside_);
        WriteFile(folder_, "in the way");
    }
    ~FolderTakingNoFiles()
    {
        // The reverse order: a folder cannot be renamed onto an existing plain file, so the file
        // goes first.
        fs::remove(folder_);
        fs::rename(aside_, folder_);
    }

private:
    // Must stay declared before aside_, which is built from it: members are initialised in the
    // order of their declaration.
    fs::path folder_;
    fs::path aside_;
};

// The project cannot write, so the delete fails after the user has said Yes. A second message
// names d2, and the manager, the tree and the status view must all still have the same drive
// object.
TEST_F(DeleteDrives, ADeleteTheProjectFolderRefusesIsSaidAndTheDriveStaysInEveryView)
{
    CMachine* second = Drive(1);
    const QString path = GetMachineManager()->GetProjectPath();
    {
        // Declared before the dialog helper in a block of its own, so the folder is back in place
        // before the checks below read the project again.
        FolderTakingNoFiles refusing(fs::path(path.toStdString()).parent_path());
        app.box.Then(MsgAnswer::Yes);
        auto dialog = Tick({2});
        Click(ID_OPERATE_DEL);
    }
    EXPECT_EQ(Asked(), (std::vector<QString>{Text("IDS_CSelectDelDlg_str4"),
                                             Text("IDS_CMainFrame_str40").arg(QStringLiteral("d2"))}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5"}));
    EXPECT_EQ(Drive(1), second);
    ASSERT_NE(GetProjectView()->RecordOf(second), nullptr);
    EXPECT_EQ(GetProjectView()->Records().size(), 5u);
    const std::vector<CMachine*> status = PlaceholderOf<CPlaceholderStatusTreeView>(shellviews::StatusTree())->Rows();
    EXPECT_NE(std::find(status.begin(), status.end(), second), status.end());
    EXPECT_TRUE(GetDeletedDriveFlags().empty());
    EXPECT_FALSE(IsDeletingDrives());
    // The project file still lists the drive.
    frame->CloseProjectViews();
    ASSERT_TRUE(frame->OpenStartupProject(path));
    EXPECT_EQ(Names(), (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5"}));
}

// Deleting the current drive means choosing another one, so a refusal could leave the program half
// switched. The drive is therefore checked where it is held separately: in the frame, the manager,
// its own flag and ten views.
TEST_F(DeleteDrives, ARefusedDeleteOfTheCurrentDriveLeavesItCurrentInEveryView)
{
    frame->OpenTreeItem(1, 2, QString()); // d2, a VQ7400, current
    CMachine* second = Drive(1);
    ASSERT_EQ(frame->GetCurrentMachine(), second);
    {
        FolderTakingNoFiles refusing(fs::path(GetMachineManager()->GetProjectPath().toStdString()).parent_path());
        app.box.Then(MsgAnswer::Yes);
        auto dialog = Tick({2});
        Click(ID_OPERATE_DEL);
    }
    ASSERT_EQ(Names(), (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5"}));
    EXPECT_EQ(frame->GetCurrentMachine(), second);
    EXPECT_EQ(GetMachineManager()->GetCurrentMachine(), second);
    EXPECT_TRUE(second->IsCurrent());
    // These views follow the current drive. The power-cell view belongs in the list because d2 is
    // a VQ7400; with a KV300 current it would go on holding its earlier drive.
    const std::initializer_list<IMachineView*> views = {
        shellviews::ParaTab(),      shellviews::SelectPara(),   shellviews::ModifyPara(), shellviews::RunParam(),
        shellviews::Alarm(),        shellviews::AlarmHandle(),  shellviews::Unit(),       shellviews::Control(),
        shellviews::HistoryAlarm(), shellviews::HistoryStatus()};
    for (IMachineView* view : views) {
        const CPlaceholderForm* form = PlaceholderOf<CPlaceholderForm>(view);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Held(), second) << form->Key().toStdString();
    }
    // Exactly one drive may call itself current, so the other four are checked as well.
    for (int i = 0; i < GetMachineManager()->GetMachineCount(); ++i)
        EXPECT_EQ(Drive(i)->IsCurrent(), i == 1) << i;
}

// With all five ticked OK is refused at once and the confirmation is not asked, since one drive
// has to remain. The second block gets as far as the confirmation and stops there.
TEST_F(DeleteDrives, TickingEveryDriveIsRefusedAndNoAnswerKeepsThemAll)
{
    {
        auto dialog = Tick({1, 2, 3, 4, 5});
        Click(ID_OPERATE_DEL);
    }
    {
        app.box.Then(MsgAnswer::No);
        auto dialog = Tick({1});
        Click(ID_OPERATE_DEL);
    }
    EXPECT_EQ(Asked(), Keys({"IDS_CSelectDelDlg_str3", "IDS_CSelectDelDlg_str4"}));
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 5);
    EXPECT_FALSE(IsDeletingDrives());
}

// With d4 and d5 ticked, the last unticked drive is d3. It must become current in the frame and in
// the manager, since the old current drive is among the deleted.
TEST_F(DeleteDrives, TheCurrentDriveDeletedLeavesTheRemainingOneCurrent)
{
    frame->OpenTreeItem(3, 2, QString()); // d4 current
    ASSERT_EQ(frame->GetCurrentMachine(), Drive(3));
    CMachine* third = Drive(2);
    app.box.Then(MsgAnswer::Yes);
    auto dialog = Tick({4, 5});
    Click(ID_OPERATE_DEL);
    EXPECT_EQ(remain, third);
    EXPECT_EQ(frame->GetCurrentMachine(), third);
    EXPECT_EQ(GetMachineManager()->GetCurrentMachine(), third);
    EXPECT_EQ(Names(), (std::vector<std::string>{"d1", "d2", "d3"}));
}

TEST_F(DeleteDrives, NoViewKeepsADeletedDriveEvenWithEventsInFlight)
{
    // The power-cell view keeps the VQ7400 while a KV300 is current.
    frame->OpenTreeItem(1, 2, QString());
    // Makes d5, a KV300, current. The power-cell view goes on holding d2, so two of the drives
    // about to go are held by views for different reasons.
    frame->OpenTreeItem(4, 2, QString());
    ASSERT_EQ(PlaceholderOf<CPlaceholderForm>(shellviews::Unit())->Held(), Drive(1));
    std::vector<CMachine*> gone = {Drive(1), Drive(3), Drive(4)};
    // 50 rounds for three drives and five kinds of message make 750 notifications about drives
    // that are about to be deleted. Serials are read here, while the drives still exist; after the
    // delete the pointers in gone are compared and not followed.
    for (int round = 0; round < 50; ++round)
        for (CMachine* m : gone)
            for (unsigned message : {WM_MACHINE_STATUS_VALUE, WM_MACHINE_FAULT_CHANGED, WM_MACHINE_CONN_STATE,
                                     WM_MACHINE_UNIT_CHANGED, WM_MACHINE_VALUE_CHANGED})
                frame->PostMachineMessage(message, m, m->GetSerial(), 0);
    app.box.Then(MsgAnswer::Yes);
    auto dialog = Tick({2, 4, 5});
    Click(ID_OPERATE_DEL);
    Settle();
    ASSERT_EQ(GetMachineManager()->GetMachineCount(), 2);
    for (CMachine* held : HeldByViews())
        for (CMachine* g : gone)
            EXPECT_NE(held, g);
    // The current drive was among the deleted, so one of the two left must have taken its place.
    EXPECT_NE(frame->GetCurrentMachine(), nullptr);
}

// The drive is marked as recording in both halves, but the questions depend on the channel set:
// with a count of 0 just the delete confirmation comes, with 1 two more follow. The No to the last
// one cancels the whole delete.
TEST_F(DeleteDrives, TheOscilloscopeQuestionsComeOnlyWithChannelsAndANoKeepsEverything)
{
    Drive(1)->osciActive = true;
    Drive(1)->osciChannelCount = 1;
    auto* osci = PlaceholderOf<CPlaceholderOsciView>(shellviews::OsciView());
    ASSERT_NE(osci, nullptr);
    {
        // No channel in the set: no oscilloscope question at all.
        app.box.Then(MsgAnswer::No);
        auto dialog = Tick({2});
        Click(ID_OPERATE_DEL);
        EXPECT_EQ(Asked(), Keys({"IDS_CSelectDelDlg_str4"}));
    }
    GetOsciChannelSet()->nChannelCount = 1;
    {
        // Replaces the box, so Asked() starts empty, and queues the answers in the order of the
        // questions: delete, then the two about the oscilloscope.
        app.box = CScriptedMessageBox{MsgAnswer::Yes, MsgAnswer::Yes, MsgAnswer::No};
        auto dialog = Tick({2});
        Click(ID_OPERATE_DEL);
        EXPECT_EQ(Asked(),
                  Keys({"IDS_CSelectDelDlg_str4", "IDS_CFormviewOsciView_str18", "IDS_CFormviewOsciView_str19"}));
        EXPECT_EQ(GetMachineManager()->GetMachineCount(), 5);
        // The stop of a Yes stays.
        EXPECT_EQ(osci->Count("OnDriveOffline"), 1);
        EXPECT_EQ(osci->Count("StopDrive"), 1);
    }
}

// The dialog is built directly and shown without a modal loop, so the test can read its rows in
// place.
TEST_F(DeleteDrives, TheDialogListsEachDriveWithItsLinkAddressAndState)
{
    CSelectDelDlg dialog(frame, app.app.GetLanHandle());
    dialog.show();
    Settle();
    ASSERT_NE(dialog.Row(4), HTREEITEM{});
    // Rows count from 0; with five drives, 5 is past the end and gives an empty item and no
    // failure.
    EXPECT_EQ(dialog.Row(5), HTREEITEM{});
    CTreeListCtrl& list = dialog.TreeList();
    EXPECT_EQ(list.GetItemText(dialog.Row(1), 0), QStringLiteral("2"));
    EXPECT_EQ(list.GetItemText(dialog.Row(1), 1), QStringLiteral("d2"));
    EXPECT_EQ(list.GetItemText(dialog.Row(1), 2), QStringLiteral("VQ7400"));
    EXPECT_EQ(list.GetItemText(dialog.Row(1), 3), Text("IDS_CFindMachineDlg_str5"));
    // The serial link shows as its port followed by the drive's number, 2 for d2.
    EXPECT_EQ(list.GetItemText(dialog.Row(1), 4), QStringLiteral("COM40--2"));
    EXPECT_EQ(list.GetItemText(dialog.Row(1), 5), Text("IDS_CFormviewStatus_str2"));
    // The highest byte is the first number of the address: 0xC0 gives 192 and the lowest byte,
    // 0x14, gives 20. The cast is needed because the value does not fit a positive 32-bit int.
    EXPECT_EQ(CSelectDelDlg::IpText(static_cast<std::int32_t>(0xC0A80114)), QStringLiteral("192.168.1.20"));
    QTest::mouseClick(dialog.SelectAllButton(), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(list.GetCheck(dialog.Row(i)));
    QTest::mouseClick(dialog.SelectNoneButton(), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(list.GetCheck(dialog.Row(i)));
    dialog.reject();
}

// --- Renumbering of the oscilloscope's channels -------------------------------------------------

struct RenumberCase {
    const char* name;
    // Indexed from 0, while the drive numbers in the next two lists start at 1: flag 2 stands for
    // drive 3.
    std::vector<int> flags;    // ticked positions of five drives
    std::vector<int> drives;   // nDrive of used channels 0, 1, ... before
    std::vector<int> expected; // and after
};

// Works on the channel tables alone, without a frame or project, and clears these global tables
// after each case.
class Renumbering : public ::testing::TestWithParam<RenumberCase> {
protected:
    void TearDown() override
    {
        GetOsciChannelSet()->ResetAll();
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            GetOsciChannelSlots()[i] = {};
    }
};

// Checks that drive numbers stored in channels follow the deletions. For TwoAndFour, position 1
// goes first: drive 2 is marked and 3, 4, 5 become 2, 3, 4. The next position is 2, so the drive
// now numbered 3, once 4, is marked and 4 becomes 3. The result is 1, X, 2, X, 3.
TEST_P(Renumbering, EachDeletedPositionMovesTheLaterChannelsDownAndMarksItsOwn)
{
    const RenumberCase& c = GetParam();
    COsciChannelSet* set = GetOsciChannelSet();
    set->ResetAll();
    for (std::size_t i = 0; i < c.drives.size(); ++i) {
        set->aChannel[i].bUsed = 1;
        set->aChannel[i].nDrive = c.drives[i];
        set->aChannel[i].nRow = static_cast<int>(i);
        // A channel already marked as deleted gets no slot code, since a code needs a real drive
        // number. The checks at the end leave its slot out for the same reason.
        if (c.drives[i] > 0)
            GetOsciChannelSlots()[i] = {MakeOsciSlotCode(c.drives[i], 0, static_cast<int>(i)), 0};
    }
    // The delete command's loop: one deletion per ticked drive, in project order.
    std::vector<int> flags = c.flags;
    // Counted before the loop because taking a position shortens the list.
    const int ticked = static_cast<int>(std::count(flags.begin(), flags.end(), 1));
    for (int k = 0; k < ticked; ++k) {
        // The position is valid for the list as shortened so far, which is how the channels are
        // numbered by then. Positions collected beforehand would hit the wrong drive from the
        // second deletion on.
        const int j = TakeDeletedPosition(flags);
        ASSERT_GE(j, 0);
        RenumberChannelsForDeletedDrive(j);
    }
    EXPECT_EQ(TakeDeletedPosition(flags), -1);
    std::vector<int> after;
    for (std::size_t i = 0; i < c.drives.size(); ++i)
        after.push_back(set->aChannel[i].nDrive);
    EXPECT_EQ(after, c.expected);
    for (std::size_t i = 0; i < c.drives.size(); ++i) {
        // The slot code carries the drive number too and must agree with the channel: a surviving
        // channel's code names the new number, and a deleted one's code becomes 0.
        const std::int64_t slot = GetOsciChannelSlots()[i].nCode;
        if (c.expected[i] > 0 && c.drives[i] > 0) {
            EXPECT_EQ(OsciSlotDrive(slot), c.expected[i]) << i;
        } else if (c.drives[i] > 0) {
            EXPECT_EQ(slot, 0) << i;
        }
    }
}

// Short, so that the rows below stay readable as tables.
constexpr int X = OSCI_DRIVE_DELETED;
// One deletion at position 2 is drive 3: lower numbers stay, 3 is marked, 4 and 5 become 3 and 4.
// In Consecutive position 1 is taken twice, because drive 3 has moved to it after drive 2 went. An
// existing mark must not be renumbered or matched again.
INSTANTIATE_TEST_SUITE_P(
    Table, Renumbering,
    ::testing::Values(RenumberCase{"Before", {0, 0, 1, 0, 0}, {1, 2}, {1, 2}},
                      RenumberCase{"Equal", {0, 0, 1, 0, 0}, {3}, {X}},
                      RenumberCase{"After", {0, 0, 1, 0, 0}, {4, 5}, {3, 4}},
                      RenumberCase{"Consecutive", {0, 1, 1, 0, 0}, {1, 2, 3, 4, 5}, {1, X, X, 2, 3}},
                      RenumberCase{"TwoAndFour", {0, 1, 0, 1, 0}, {1, 2, 3, 4, 5}, {1, X, 2, X, 3}},
                      RenumberCase{"TheLastDrive", {0, 0, 0, 0, 1}, {5, 4}, {X, 4}},
                      RenumberCase{"TheSentinelStays", {1, 0, 0, 0, 0}, {X, 2}, {X, 1}},
                      RenumberCase{"NothingTicked", {0, 0, 0, 0, 0}, {1, 3, 5}, {1, 3, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag is removed and not just cleared, so the list keeps in step with the shrinking project:
// the second flag, at 3 in the first list, is found at 2. When no flag is set, or the list is
// empty, the answer is -1.
TEST(DeletedPositions, TakingAPositionMovesTheLaterFlagsDown)
{
    std::vector<int> flags = {0, 1, 0, 1, 0};
    EXPECT_EQ(TakeDeletedPosition(flags), 1);
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(TakeDeletedPosition(flags), 2);
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(TakeDeletedPosition(flags), -1);
    std::vector<int> none;
    EXPECT_EQ(TakeDeletedPosition(none), -1);
}

// --- Compare and find -------------------------------------------------------------------------

TEST_F(Commands, CompareShowsTheEditorTabOnceAndRunsTheEditorsDialog)
{
    // Without an editor the command still shows the tab. With one, each command runs the compare
    // dialog, also when the tab is already showing.
    ASSERT_TRUE(Open());
    auto* tabs = PlaceholderOf<CPlaceholderParaTabView>(shellviews::ParaTab());
    Click(ID_FUNCCODE_COMPARE); // no editor: only the tab
    EXPECT_TRUE(tabs->IsTabShown(0));
    EXPECT_TRUE(frame->IsTabShown(0));
    FakeParaEdit editor;
    SetParaEditCommands(&editor);
    Click(ID_FUNCCODE_COMPARE);
    Click(ID_FUNCCODE_COMPARE);
    EXPECT_EQ(editor.compares, 2);
}

TEST_F(Commands, FindMakesOneBoxWhileItIsOpenAndANewOneAfterItClosed)
{
    // Hiding and rejecting the box have different effects: a hidden box is shown again and reused,
    // a rejected one is finished and the next command makes another. Without an editor no box
    // appears.
    ASSERT_TRUE(Open());
    Click(ID_FUNCCODE_FIND); // no editor: nothing
    EXPECT_EQ(frame->GetFindDialog(), nullptr);
    FakeParaEdit editor;
    SetParaEditCommands(&editor);
    Click(ID_FUNCCODE_FIND);
    // A QPointer turns null when Qt deletes the object, which lets the last line see that the old
    // box was freed without touching freed memory.
    QPointer<QDialog> first = frame->GetFindDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(frame->IsFindDialogOpen());
    first->hide();
    Click(ID_FUNCCODE_FIND);
    EXPECT_EQ(frame->GetFindDialog(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(editor.finds, 1);
    first->reject();
    EXPECT_FALSE(frame->IsFindDialogOpen());
    Click(ID_FUNCCODE_FIND);
    EXPECT_EQ(editor.finds, 2);
    EXPECT_TRUE(first.isNull()); // the old box was freed
}

// --- Access mode ------------------------------------------------------------------------------

class AccessMode : public Commands {
protected:
    // The code is stored and a project opened before the keys are pressed, because the tests look
    // for the factory group in the tree of its drives.
    void SetUp() override
    {
        Commands::SetUp();
        ASSERT_TRUE(WriteAccessCode(QStringLiteral("24680")));
        ASSERT_TRUE(Open());
    }
    // Looks the record up at each call, so a check after a mode change reads the tree as it is
    // then.
    const tagMachineTreeitem& Record(int i) const { return GetProjectView()->Records()[i]; }
};

TEST_F(AccessMode, TheRightCodeShowsTheFactoryGroupAWrongOneIsSaidAndF4HidesIt)
{
    // One code for each prompt: the first F3 types the wrong one, the second the right one. The
    // count of 2 at the end confirms that F4 asks for nothing.
    std::vector<QString> codes = {QStringLiteral("11111"), QStringLiteral("24680")};
    std::size_t next = 0;
    WhenShown<CDlgPass> prompts([&](CDlgPass* d) {
        QTest::keyClicks(d->Edit(), codes[next++]);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    PressKey(Qt::Key_F3);
    EXPECT_FALSE(IsHiddenParamMode());
    EXPECT_EQ(Asked(), Keys({"IDS_CMainFrame_str15"}));
    PressKey(Qt::Key_F3);
    EXPECT_TRUE(IsHiddenParamMode());
    EXPECT_NE(Record(1).hItem[CProjectView::kGroupSlot + 99], nullptr); // the pump's factory group
    PressKey(Qt::Key_F4);
    EXPECT_FALSE(IsHiddenParamMode());
    EXPECT_EQ(Record(1).hItem[CProjectView::kGroupSlot + 99], nullptr);
    EXPECT_EQ(prompts.Count(), 2);
}

TEST_F(AccessMode, ASecondF3WhileThePromptIsOpenDoesNothingAndThePromptTakesDigitsOnly)
{
    // If a second prompt opened, this callback would run again, so inner and the count would both
    // exceed 1.
    int inner = 0;
    WhenShown<CDlgPass> prompts([&](CDlgPass* d) {
        // Tries the key and then the command itself, so the guard is tested even if the open
        // prompt keeps the key from reaching the frame.
        QTest::keyClick(frame, Qt::Key_F3); // the prompt is open
        frame->OnCommand(ID_ACCESS_ON);
        ++inner;
        EXPECT_EQ(d->Edit()->echoMode(), QLineEdit::Password);
        // The letter, the dash and the blank are dropped as they are typed, which leaves the five
        // digits of the stored code.
        QTest::keyClicks(d->Edit(), QStringLiteral("2a4-68 0"));
        EXPECT_EQ(d->Edit()->text(), QStringLiteral("24680"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    PressKey(Qt::Key_F3);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(prompts.Count(), 1);
    EXPECT_TRUE(IsHiddenParamMode());
    EXPECT_FALSE(CProjectCommands::IsAccessPromptOpen());
}

TEST_F(AccessMode, WithoutAConfiguredCodeNothingIsAccepted)
{
    // Takes away the code that SetUp stored. With none configured the command must refuse whatever
    // digits are typed, with the same message as for a wrong code.
    folder.RemoveSetting("ACCESS-CODE");
    WhenShown<CDlgPass> prompts([&](CDlgPass* d) {
        QTest::keyClicks(d->Edit(), QStringLiteral("58396"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    PressKey(Qt::Key_F3);
    EXPECT_FALSE(IsHiddenParamMode());
    EXPECT_EQ(Asked(), Keys({"IDS_CMainFrame_str15"}));
}

// --- Help -------------------------------------------------------------------------------------

// A manual the desktop cannot open, and one that is not there, are said; neither is opened.
TEST_F(Commands, AManualThatCannotBeOpenedOrIsMissingIsSaid)
{
    // The file must exist at the start, so that the first message can only come from the failed
    // opening and not from a missing manual.
    const QString manual = QDir(app.app.GetAppDir()).filePath(QStringLiteral("Help/Kivora-Manual-EN.html"));
    ASSERT_TRUE(QFileInfo(manual).isFile());
    {
        // The desktop's handler of files has nothing to open them with.
        QObject nothing;
        // The receiver has no slot of this name, so Qt cannot deliver the URL and reports that
        // opening failed. The handler is unset before the object goes out of scope.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &nothing, "NoSuchViewer");
        Click(ID_HELP_USER);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }
    ASSERT_TRUE(QFile::remove(manual));
    // Catches an opening by mistake: with the manual gone the command must stop at its message and
    // not hand the path to the desktop.
    UrlCatcher desktop;
    Click(ID_HELP_USER);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(Asked(),
              (std::vector<QString>{
                  Text("IDS_CDlghelp_str4").arg(QDir::toNativeSeparators(QFileInfo(manual).absoluteFilePath())),
                  Text("IDS_CDlghelp_str3").arg(QDir::toNativeSeparators(manual))}));
}

TEST_F(Commands, F1OpensTheCurrentModelsTopicAndTheManualItsFile)
{
    UrlCatcher desktop;
    // The manual does not depend on a drive, so this runs before a project is open.
    Click(ID_HELP_USER);
    ASSERT_TRUE(Open());
    PressKey(Qt::Key_F1); // the fan, a VQ7400
    frame->OpenTreeItem(1, 2, QString());
    Click(ID_HELP_HELP);
    // The run-parameter view with the focus gives its own help.
    auto* runParam = PlaceholderOf<CPlaceholderRunParamView>(shellviews::RunParam());
    ASSERT_NE(runParam, nullptr);
    // The view can have the keyboard focus only while its window is active, so the frame is
    // activated first.
    QApplication::setActiveWindow(frame);
    runParam->setFocusPolicy(Qt::StrongFocus);
    runParam->setFocus();
    Click(ID_HELP_HELP);
    EXPECT_EQ(runParam->HelpCalls(), 1);
    const QString help = app.app.GetAppDir() + QStringLiteral("Help/");
    // Four commands but three files: the manual, the VQ7400 topic and the KV300 topic. The last
    // help call was answered by the focused view and opened nothing.
    EXPECT_EQ(desktop.opened,
              (std::vector<QString>{QFileInfo(help + QStringLiteral("Kivora-Manual-EN.html")).absoluteFilePath(),
                                    QFileInfo(help + QStringLiteral("EN_VQ7400/10000.html")).absoluteFilePath(),
                                    QFileInfo(help + QStringLiteral("EN_KV300/10000.html")).absoluteFilePath()}));
}

TEST(HelpPaths, TopicThenIndexThenNothingAndNoFolderPartsInTheManualName)
{
    TempDir dir;
    // The functions append to this path, so it has to end in a slash, as the program's own folder
    // does in the test above.
    const QString app = Q(dir.path()) + u'/';
    fs::create_directories(dir.path() / "Help" / "EN_KV300");
    WriteFile(dir.path() / "Help" / "EN_KV300" / "index.html", "x");
    WriteFile(dir.path() / "Help" / "EN_KV300" / "10000.html", "x");
    WriteFile(dir.path() / "Help" / "manual.html", "x");
    // Lies outside Help and really exists, so "../secret.html" can only be refused for its folder
    // part and not because the file is missing.
    WriteFile(dir.path() / "secret.html", "x");
    EXPECT_TRUE(
        HelpTopicPath(app, QStringLiteral("EN"), QStringLiteral("KV300"), 10000).endsWith(u"EN_KV300/10000.html"));
    // There is no page 42, so the model's index page is used. A language without a folder for the
    // model gives an empty path, and so does a model name with folder parts.
    EXPECT_TRUE(HelpTopicPath(app, QStringLiteral("EN"), QStringLiteral("KV300"), 42).endsWith(u"EN_KV300/index.html"));
    EXPECT_TRUE(HelpTopicPath(app, QStringLiteral("CN"), QStringLiteral("KV300"), 10000).isEmpty());
    EXPECT_TRUE(HelpTopicPath(app, QStringLiteral("EN"), QStringLiteral("../x"), 10000).isEmpty());
    EXPECT_TRUE(UserManualPath(app, QStringLiteral("manual.html")).endsWith(u"Help/manual.html"));
    for (const char* bad : {"../secret.html", "sub/manual.html", "..\\secret.html", "", "..", "missing.html"})
        EXPECT_TRUE(UserManualPath(app, QString::fromLatin1(bad)).isEmpty()) << bad;
}

// Looks in the source tree's data and not in the test's folder: three models in two languages with
// two pages each are 12 files, plus one manual for each language.
TEST_F(Commands, EveryShippedModelHasItsHelpPagesInEveryLanguage)
{
    for (const char* code : {"EN", "CN"})
        for (const char* model : {"KV300", "VQ7400", "uMPX"})
            for (const char* page : {"index.html", "10000.html"})
                EXPECT_TRUE(fs::exists(SourceDir() / "data" / "Help" / (std::string(code) + "_" + model) / page))
                    << code << " " << model << " " << page;
    for (const char* code : {"EN", "CN"})
        EXPECT_TRUE(fs::exists(SourceDir() / "data" / "Help" / ("Kivora-Manual-" + std::string(code) + ".html")));
}

// --- Online and offline -----------------------------------------------------------------------

TEST_F(Commands, OfflineAndOnlineReachTheSimulatedDrives)
{
    DriveSimulation sim({{"KV300", "1.00", "127.0.0.31", 0}, {"KV300", "1.00", "127.0.0.32", 0}});
    ASSERT_TRUE(sim.Ok());
    ASSERT_TRUE(Open({sim.Record(0, COMM_TYPE_MODBUS_TCP, "a"), sim.Record(1, COMM_TYPE_MODBUS_TCP, "b")}));
    // True when both drives are in the given state, so a wait does not end after the first one has
    // changed.
    auto all = [&](int state) { return Drive(0)->GetConnState() == state && Drive(1)->GetConnState() == state; };
    // Connecting goes on in the background. qWaitFor keeps handling events while it waits and
    // returns as soon as the condition holds; the 20 seconds are a limit, not a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return all(MACHINE_STATE_CONNECTED); }, 20000));
    Click(ID_OPERATE_OFFLINE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return all(MACHINE_STATE_DISCONNECTED); }, 20000));
    Click(ID_OPERATE_ONLINE);
    EXPECT_TRUE(QTest::qWaitFor([&] { return all(MACHINE_STATE_CONNECTED); }, 20000));
}

} // namespace

KIVORA_QT_TEST_MAIN()

#include "ProjectCommandsTest.moc"
