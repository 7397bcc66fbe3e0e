// Start-up and exit of the application on a program folder of the test's own: the ways start-up
// ends early, the login, what start-up sets up and exit gives back, the window layout kept and
// reset, the UDP bind address and the project named by the run command.
#include "CommuAction.h"
#include "CommuEthernetUDP.h"
#include "DlgLoading.h"
#include "Machine.h"
#include "MachineConfigList.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "PasswordHash.h"
#include "PrintView.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"

#include <filebase/ProjectAllFile.h>

#include <QDockWidget>
#include <QLineEdit>
#include <QLockFile>
#include <QPushButton>

#include <cstdlib>

using namespace shelltest;

namespace {

// The settings store many secrets here: they are hashed with few iterations (a stored count
// travels with its hash, so checking works alike).
const bool kQuickSecretHashes = (kivora::settings::SetStoredSecretIterations(1000), true);

// One fault in an otherwise sound program folder, and the message it must lead to. The function
// damage runs after the folder is written and before the application is created.
struct EarlyEndCase {
    const char* name;
    std::function<void(const ProgramFolder&)> damage;
    const char* text; // the message; empty: the title's "already running" text
    MsgIcon icon;
};

// googletest finds this through the type's namespace and uses it to name the case in its output.
// Without it the struct would be printed as raw bytes.
void PrintTo(const EarlyEndCase& c, std::ostream* os) { *os << c.name; }

class StartUpEnds : public ::testing::TestWithParam<EarlyEndCase> {};

// The caption is the fixed word Error in these cases, while a second instance and a damaged model
// list are reported under the program's title. Exactly one message is allowed, so a fault must not
// set off a second one further on.
TEST_P(StartUpEnds, WithThePartsMessageAndNoWindow)
{
    ProgramFolder folder;
    GetParam().damage(folder);
    StartedApp app(folder);
    EXPECT_FALSE(app.Start());
    EXPECT_EQ(app.Frame(), nullptr);
    EXPECT_EQ(GetMainFrame(), nullptr);
    ASSERT_EQ(app.box.Asked().size(), 1u);
    EXPECT_EQ(app.box.Asked()[0], (MsgRequest{QStringLiteral("Error"), QString::fromUtf8(GetParam().text),
                                              MsgButtons::Ok, GetParam().icon}));
}

// The three language faults share one message: a language that is not listed, a missing list, and
// a text file with the bytes FF FE, which are not valid UTF-8. The name of a case becomes part of
// the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpEnds,
    ::testing::Values(
        EarlyEndCase{"NoSettingsFile", [](const ProgramFolder& f) { fs::remove(f.Settings()); },
                     "[setting.ini] not found!", MsgIcon::Error},
        EarlyEndCase{"UnknownLanguage", [](const ProgramFolder& f) { f.SetSetting("Language", "XX"); },
                     "Load language file failed!", MsgIcon::Error},
        EarlyEndCase{"NoLanguageList",
                     [](const ProgramFolder& f) { fs::remove(f.Program() / "Language" / "language.ini"); },
                     "Load language file failed!", MsgIcon::Error},
        EarlyEndCase{"LanguageFileNotUtf8",
                     [](const ProgramFolder& f) { WriteFile(f.Program() / "Language" / "EN.lng", "IDS_A=\xff\xfe\n"); },
                     "Load language file failed!", MsgIcon::Error}),
    [](const auto& info) { return std::string(info.param.name); });

// Both instances live in one process and therefore see the same global window, texts and model
// list. That makes the test strict: whatever the second one replaces or clears is missing for the
// first.
TEST(StartUp, ASecondInstanceEndsWithAMessageAndLeavesTheFirstAlone)
{
    ProgramFolder folder;
    StartedApp first(folder);
    ASSERT_TRUE(first.Start());
    CMainFrame* frame = first.Frame();
    const IModelTexts* texts = GetModelTexts();
    ASSERT_NE(texts, nullptr);

    {
        StartedApp second(folder);
        EXPECT_FALSE(second.Start());
        ASSERT_EQ(second.box.Asked().size(), 1u);
        EXPECT_EQ(second.box.Asked()[0], (MsgRequest{QStringLiteral("Kivora"), first.Text("IDS_CKivoraApp_str1"),
                                                     MsgButtons::Ok, MsgIcon::Warning}));
        EXPECT_EQ(second.Frame(), nullptr);
        // Called although the start failed, since exit must then leave alone what the second
        // instance never set up. The block also destroys the second instance before the first one
        // is checked.
        second.app.ExitInstance();
    }

    // The first one runs on as it was: its window, its texts, its models and its lock.
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(GetModelTexts(), texts);
    EXPECT_NE(GetMachineConfigList()->FindRow(QStringLiteral("KV300")), nullptr);
    EXPECT_EQ(GetMachineNotifyWindow(), static_cast<IMachineNotifySink*>(frame));
    // The same lock file that the instances use. A timeout of 0 tries once without waiting, and
    // the attempt has to fail because the first instance still holds the lock.
    QLockFile third(Q(folder.Root() / "run" / CKivoraApp::kLockName));
    EXPECT_FALSE(third.tryLock(0));
    EXPECT_TRUE(first.box.Asked().empty());
}

TEST(StartUp, ADamagedModelListEndsStartUpWithTheLoadersMessage)
{
    ProgramFolder folder;
    // The file exists but its content is no database, so start-up gets past settings and language
    // and fails at loading the list.
    WriteFile(folder.Program() / "Database" / "MACHINE_LIST.kxdb", "this is no database");
    StartedApp app(folder);
    EXPECT_FALSE(app.Start());
    EXPECT_EQ(app.Frame(), nullptr);
    // The wording and number of messages belong to the loader, so the test asks just for the title
    // as caption and for some text.
    ASSERT_FALSE(app.box.Asked().empty());
    EXPECT_EQ(app.box.Asked()[0].caption, QStringLiteral("Kivora"));
    EXPECT_FALSE(app.box.Asked()[0].text.isEmpty());
    // The object app stays alive until the end of the test, so it is this call, not its
    // destructor, that has to free the globals for the next start.
    app.app.ExitInstance();
    // Exit gave everything back: another start on a sound folder works.
    ProgramFolder sound;
    StartedApp again(sound);
    EXPECT_TRUE(again.Start());
}

// Being shown the login and being logged in are separate results: an empty password logs in
// without a dialog, and a cancelled dialog still lets the program start, but not logged in.
struct LoginCase {
    const char* name;
    const char* palo; // null: no key
    bool shown;
    bool typeRight;
    bool loggedIn;
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class Login : public ::testing::TestWithParam<LoginCase> {};

// A missing key is not treated as an empty one. With PALO present and empty there is no password
// to ask for; with the key removed the dialog comes up, so deleting the line from the settings
// does not open the program.
TEST_P(Login, ShowsWhenThePasswordIsSetOrMissingButNotWhenEmpty)
{
    const LoginCase& c = GetParam();
    ProgramFolder folder;
    if (c.palo)
        folder.SetSetting("PALO", c.palo);
    else
        folder.RemoveSetting("PALO");
    StartedApp app(folder);
    // Has to be in place before Start, because the dialog comes up during that call and needs
    // someone to close it. The count afterwards shows whether it appeared at all.
    WhenShown<CDlgLoading> login([&](CDlgLoading* dlg) {
        if (c.typeRight) {
            dlg->PasswordEdit()->setText(QStringLiteral("abc"));
            dlg->OkButton()->click();
        } else {
            dlg->CancelButton()->click();
        }
    });
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(login.Count(), c.shown ? 1 : 0);
    EXPECT_EQ(app.app.IsLoggedIn(), c.loggedIn);
    EXPECT_TRUE(app.box.Asked().empty());
}

// The cases keep just the pointer from c_str(), so the string needs static storage to be valid
// while the tests run. The hash is made with 1000 iterations, the same low count that is set at
// the top.
const std::string kAbcHash = *kivora::settings::HashSecret("abc", 1000);

INSTANTIATE_TEST_SUITE_P(Cases, Login,
                         ::testing::Values(LoginCase{"Empty", "", false, false, true},
                                           LoginCase{"Missing", nullptr, true, false, false},
                                           LoginCase{"SetAndCancelled", kAbcHash.c_str(), true, false, false},
                                           LoginCase{"SetAndRight", kAbcHash.c_str(), true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the globals once after start and again after exit. They outlive the application object,
// so a pointer that exit forgot would still point to a destroyed window or table in the next test.
TEST(StartUp, SetsUpTheProgramAndExitGivesEverythingBack)
{
    ProgramFolder folder;
    // A long error text stays whole in the drives' error tables.
    const std::string longText(300, 'x');
    // Written before Start, as the error tables are filled from the language file during start-up.
    folder.SetText("EN", "IDS_CMachine_str49", longText);
    StartedApp app(folder);
    ASSERT_TRUE(app.Start());
    CMainFrame* frame = app.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetMainFrame(), frame);
    EXPECT_EQ(GetKivoraApp(), &app.app);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kivora V1.0.0"));
    EXPECT_EQ(app.app.GetAppDir(), Q(folder.Program()) + u'/');
    EXPECT_EQ(app.app.GetTitle(), QStringLiteral("Kivora"));
    EXPECT_EQ(GetMessageBoxCaption(), QStringLiteral("Kivora"));
    EXPECT_EQ(GetMachineNotifyWindow(), static_cast<IMachineNotifySink*>(frame));
    EXPECT_NE(GetModelTexts(), nullptr);
    // Index 2 comes from str49 in both tables, but index 19 from str61. The distance is 47 in one
    // case and 42 in the other, so a text's number cannot be worked out from its index.
    EXPECT_EQ(GetErrorTextTable20()[2], QString::fromStdString(longText));
    EXPECT_EQ(GetErrorTextTable10()[2], QString::fromStdString(longText));
    EXPECT_EQ(GetErrorTextTable20()[19], app.Text("IDS_CMachine_str61"));
    EXPECT_NE(g_pProjectFile, nullptr);
    EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
    EXPECT_NE(app.app.GetPrinterDlg(), nullptr);
    EXPECT_EQ(CPrintView::getPointStaticPrintView()->GetHwnd(), frame);
    EXPECT_EQ(CPrintView::getPointStaticPrintView()->GetInfoFlag(), app.app.GetPrinterDefaultsFlag());
    EXPECT_NE(GetMachineConfigList()->FindRow(QStringLiteral("VQ7400")), nullptr);
    EXPECT_TRUE(app.box.Asked().empty());

    // From here on the checks mirror those above: what start-up set must be null again or closed.
    app.app.ExitInstance();
    EXPECT_EQ(app.Frame(), nullptr);
    EXPECT_EQ(GetMainFrame(), nullptr);
    EXPECT_EQ(GetMachineNotifyWindow(), nullptr);
    EXPECT_EQ(GetModelTexts(), nullptr);
    EXPECT_EQ(g_pProjectFile, nullptr);
    EXPECT_EQ(CPrintView::getPointStaticPrintView()->GetHwnd(), nullptr);
    // No link may keep a manager, since a manager that stayed would hold its port or socket beyond
    // the end of the application.
    for (enCommuType type : {COMMU_ETHERNET_UDP, COMMU_MODBUS_TCP, COMMU_SERIAL})
        EXPECT_EQ(g_CommuAction.GetManagerCount(type), 0);
    // Succeeds when exit has released the lock; otherwise the next start would be turned away as a
    // second instance.
    QLockFile next(Q(folder.Root() / "run" / CKivoraApp::kLockName));
    EXPECT_TRUE(next.tryLock(0));
}

// Checks the parser by itself first, then the way from the environment variable to the default
// address of the UDP links.
TEST(StartUp, TheUdpBindAddressComesFromTheEnvironment)
{
    struct Case {
        const char* value;
        bool valid;
        unsigned address;
    } cases[] = {
        {"127.0.0.1", true, 0x7F000001u}, {"10.1.2.3", true, 0x0A010203u}, {"", false, 0},   {"127.0.0", false, 0},
        {"256.1.1.1", false, 0},          {"localhost", false, 0},         {"::1", false, 0}};
    for (const Case& c : cases) {
        unsigned address = 0;
        EXPECT_EQ(CKivoraApp::ParseIpv4(QByteArray(c.value), &address), c.valid) << c.value;
        if (c.valid) {
            EXPECT_EQ(address, c.address) << c.value;
        }
    }

    for (const Case& c : {cases[0], cases[4]}) {
        CCommuEthernetUDP::SetDefaultBindAddress(0);
        setenv("KIVORA_UDP_BIND", c.value, 1);
        ProgramFolder folder;
        StartedApp app(folder);
        ASSERT_TRUE(app.Start());
        EXPECT_EQ(CCommuEthernetUDP::GetDefaultBindAddress(), c.valid ? c.address : 0u) << c.value;
        app.app.ExitInstance();
    }
    unsetenv("KIVORA_UDP_BIND");
    CCommuEthernetUDP::SetDefaultBindAddress(0);
}

// The three outcomes: opened without a message, not opened and silent when nobody is logged in,
// and not opened with a message when the file is missing.
struct StartupProjectCase {
    const char* name;
    bool loggedIn;
    bool exists;
    bool opened;
    bool message;
};

void PrintTo(const StartupProjectCase& c, std::ostream* os) { *os << c.name; }

class StartupProject : public ::testing::TestWithParam<StartupProjectCase> {};

TEST_P(StartupProject, OpensWhenLoggedInAndSaysWhyNot)
{
    const StartupProjectCase& c = GetParam();
    ProgramFolder folder;
    // Without the key the login appears, and the handler below cancels it, which leaves the
    // program running but not logged in.
    if (!c.loggedIn)
        folder.RemoveSetting("PALO");
    const std::string path =
        c.exists ? MakeOfflineProject(folder.Root()) : (folder.Root() / "Missing" / "Missing.kpj").string();
    // The variable stays set until OpenStartupProject has run and is then removed, so that no
    // later test opens this project.
    setenv("KIVORA_PROJECT", path.c_str(), 1);
    StartedApp app(folder);
    WhenShown<CDlgLoading> login([](CDlgLoading* dlg) { dlg->CancelButton()->click(); });
    ASSERT_TRUE(app.Start());
    EXPECT_EQ(app.app.OpenStartupProject(), c.opened);
    unsetenv("KIVORA_PROJECT");
    // The pointer is used again after exit, to see that leaving the program also closes the
    // project.
    CMachineManager* list = GetMachineManager();
    EXPECT_EQ(list->IsProjectOpen(), c.opened);
    if (c.opened) {
        EXPECT_EQ(list->GetMachineCount(), 1);
        EXPECT_EQ(list->GetCurrentMachine(), list->GetMachine(0));
    }
    if (c.message) {
        ASSERT_EQ(app.box.Asked().size(), 1u);
        EXPECT_EQ(app.box.Asked()[0].text, app.Text("IDS_CMainFrame_str38"));
    } else {
        EXPECT_TRUE(app.box.Asked().empty());
    }
    app.app.ExitInstance();
    EXPECT_FALSE(list->IsProjectOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupProject,
                         ::testing::Values(StartupProjectCase{"LoggedIn", true, true, true, false},
                                           StartupProjectCase{"NotLoggedIn", false, true, false, false},
                                           StartupProjectCase{"Missing", true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The window layout ------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    const char* title;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Three starts on one folder: the first stores a layout with the project pane hidden, the second
// finds it hidden and resets, the third must show the default. The blocks matter, because each
// application has to be gone before the next one starts.
TEST_P(Layout, ReturnsAtTheNextStartAndTheResetRemovesTheGroupOfTheTitleInUse)
{
    ProgramFolder folder;
    folder.SetText("EN", "IDS_SoftTitle", GetParam().title);
    const QString title = QString::fromUtf8(GetParam().title);
    const QString organisation = QString::fromLatin1(CKivoraApp::kOrganization);
    // A neighbour under the same organisation. The reset may remove the group of the title in use
    // and nothing beside it, so this value has to survive.
    QSettings other(organisation, QStringLiteral("Other program"));
    other.setValue(QStringLiteral("kept"), 1);
    other.sync();

    { // The user hides the project pane and leaves.
        StartedApp app(folder);
        ASSERT_TRUE(app.Start());
        app.Frame()->OnCommand(shellid::ID_VIEW_CLASSVIEW);
        EXPECT_FALSE(CMainFrame::IsShown(app.Frame()->ProjectPane()));
        // The window is closed before the exit, as a user would do it, and the stored keys are
        // looked for after both.
        EXPECT_TRUE(app.Frame()->close());
        app.app.ExitInstance();
        EXPECT_FALSE(QSettings(organisation, title).allKeys().isEmpty());
    }
    { // The layout returns; then the user resets it.
        StartedApp app(folder);
        ASSERT_TRUE(app.Start());
        EXPECT_FALSE(CMainFrame::IsShown(app.Frame()->ProjectPane()));
        // The answer is queued first because the command asks its question before it returns.
        app.box.Then(MsgAnswer::Yes);
        app.Frame()->OnCommand(shellid::ID_OPERATOR_RESETVIEW);
        EXPECT_FALSE(app.Frame()->isVisible());
        EXPECT_EQ(app.app.GetLayoutReset(), 1);
        app.app.ExitInstance();
        // Looked at after the exit, not after the command: closing normally stores the layout, and
        // after a reset that must not bring the group back.
        EXPECT_TRUE(QSettings(organisation, title).allKeys().isEmpty());
        // An emptied group is not enough; the settings file itself has to be gone.
        EXPECT_FALSE(fs::exists(QSettings(organisation, title).fileName().toStdString()));
        EXPECT_EQ(QSettings(organisation, QStringLiteral("Other program")).value(QStringLiteral("kept")).toInt(), 1);
    }
    { // The default layout.
        // With nothing stored the pane is visible again, which shows that the hidden state came
        // from the settings and not from the program folder.
        StartedApp app(folder);
        ASSERT_TRUE(app.Start());
        EXPECT_TRUE(CMainFrame::IsShown(app.Frame()->ProjectPane()));
    }
}

// The second title contains a space and begins with the first one, so a group name fixed to the
// shipped title would fail here.
INSTANTIATE_TEST_SUITE_P(Cases, Layout,
                         ::testing::Values(LayoutCase{"ShippedTitle", "Kivora"},
                                           LayoutCase{"AnotherTitle", "Kivora Pro"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// One main for the three files of this program.
KIVORA_QT_TEST_MAIN()
