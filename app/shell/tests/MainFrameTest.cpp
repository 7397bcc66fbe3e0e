// The main window with real widgets: command texts, tips and prompts in both languages, the
// Language menu, pane and statistics-tab toggles with their check marks, the event pane, the
// three exits (close, layout reset, language switch) with the oscilloscope running or not, full
// screen, the child frames, the run-parameter pane, the About box and the layout at 1366 x 768.
#include "AboutDlg.h"
#include "ChildFrame.h"
#include "MFCToolBarToolTip.h"
#include "MachineManager.h"
#include "PaneRunParam.h"
#include "ShellIds.h"
#include "ShellPlaceholders.h"
#include "ShellTestSupport.h"
#include "SoftSettings.h"

#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>

using namespace shelltest;

namespace {

// The test framework builds a new fixture object for each test, so settings written and panes
// hidden in one test are not carried over into the next through these members.
class MainFrameTest : public ::testing::Test {
protected:
    // The folder is prepared before the program starts, so that what a derived fixture writes
    // there is read during the start. A failed assertion here keeps the test body from running,
    // which is why the tests can use the frame without a null check.
    void SetUp() override
    {
        Prepare(folder);
        ASSERT_TRUE(app.Start());
        frame = app.Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    // A derived fixture overrides this to change the program folder while nothing has read it yet;
    // by default the folder stays as it was built.
    virtual void Prepare(ProgramFolder&) {}

    QString Text(const char* key) const { return app.Text(key); }
    // The pane is looked up at each call instead of being stored, because the registry gives null
    // once ExitInstance has run.
    IStatisticsPane* Stats() const { return shellviews::Statistics(); }
    // Reads the check mark as it stands. If a pane was changed other than through a command, call
    // UpdateCommandUI first, or the old state is read.
    bool Checked(int id) const { return frame->Action(id)->isChecked(); }
    // A failed assertion ends this helper only; the failure is recorded, but the calling test goes
    // on.
    void OpenProject()
    {
        ASSERT_TRUE(GetMachineManager()->OpenProject(QString::fromStdString(MakeOfflineProject(folder.Root()))));
    }

    // The folder has to be declared before the application: members are initialised in this order
    // and destroyed in reverse, so the folder outlives the program that works in it.
    ProgramFolder folder;
    StartedApp app{folder};
    CMainFrame* frame = nullptr;
};

// --- Texts, tips and prompts ------------------------------------------------------------------

struct Keyed {
    int id;
    const char* key;
    // False ends the checks of a row after its tip and prompt, so no menu action is asked for.
    bool onMenu;
};

// Every command of the main window's tables with its key; the oscilloscope's toolbar commands
// have tips and prompts only.
const Keyed kCommands[] = {
    {32813, "IDS_Pro_NEW", true},
    {32814, "IDS_Pro_OPEN", true},
    {32815, "IDS_Pro_CLOSE", true},
    {32838, "IDS_FILE_SAVE_AS", true},
    {32839, "IDS_APP_EXIT", true},
    {134, "IDS_VIEW_CLASSVIEW", true},
    {225, "IDS_VIEW_RUNPARA", true},
    {220, "IDS_VIEW_OUTPUTALARM", true},
    {222, "IDS_VIEW_OUTPUTSELECTPARA", true},
    {149, "IDS_VIEW_OUTPUTWND", true},
    {150, "IDS_VIEW_PROPERTIESWND", true},
    {223, "IDS_VIEW_HistoryAlarm", true},
    {32879, "IDS_VIEW_OUTPUTALARMHANDLE", true},
    {32881, "IDS_VIEW_OUTPUTUNIT", true},
    {32885, "IDS_MENU_VIEW_TOTAL", true},
    {59392, "IDS_VIEW_TOOLBAR", true},
    {59393, "IDS_VIEW_STATUS_BAR", true},
    {32816, "IDS_FUNCCODE_COMPARE", true},
    {32812, "IDS_FUNCCODE_FIND", true},
    {32854, "IDS_SOFT_SET", true},
    {32890, "IDS_PASSWORD", true},
    {32837, "IDS_OPERATOR_RESETVIEW", true},
    {32841, "IDS_MENU_OPERATE_ADD", true},
    {32840, "IDS_MENU_OPERATE_DEL", true},
    {32784, "IDS_MENU_OPERATE_ONLINE", true},
    {32783, "IDS_MENU_OPERATE_OFFLINE", true},
    {57664, "IDS_MENU_HELP_ABOUT", true},
    {32900, "IDS_MENU_HELP_USER", true},
    {32785, "IDS_MENU_HELP_HELP", true},
    {32797, "IDS_OSC_TOOL_START_Str", false},
    {32798, "IDS_OSC_TOOL_PAUSE_Str", false},
    {32799, "IDS_OSC_TOOL_STOP_Str", false},
    {32800, "IDS_OSC_TOOL_PREVIOUS_Str", false},
    {32801, "IDS_OSC_TOOL_FORWARD_Str", false},
    {32802, "IDS_OSC_TOOL_BACK_Str", false},
    {32803, "IDS_OSC_TOOL_NEXT_Str", false},
    {32804, "IDS_OSC_TOOL_SELECT_Str", false},
    {32805, "IDS_OSC_TOOL_TIME_Str", false},
    {32806, "IDS_OSC_TOOL_COUNTER_Str", false},
    {32807, "IDS_OSC_TOOL_ADD_Str", false},
    {32808, "IDS_OSC_TOOL_DEL_Str", false},
    {32809, "IDS_OSC_TOOL_UP_Str", false},
    {32810, "IDS_OSC_TOOL_DOWN_Str", false},
    {32811, "IDS_OSC_TOOL_FAULT_Str", false},
    {32844, "IDS_OSC_TOOL_OPEN_Str", false},
    {32845, "IDS_OSC_TOOL_SAVE_Str", false},
    {32907, "IDS_OSC_TOOL_PRINTPRE_Str", false},
    {32906, "IDS_OSC_TOOL_PRINT_Str", false},
    {32908, "IDS_OSC_TOOL_COLORSET_Str", false},
    {32846, "IDS_OSC_TOOL_FULL_Str", false},
    {32914, "IDS_OSC_TOOL_SD_OPEN_Str", false},
};

// The commands that have no tip of the toolbar class.
bool HasTip(int id) { return id != 32885 && id != 59392 && id != 59393 && id != 32854 && id != 32890 && id != 32900; }

// The parameter is the language code that goes into the settings before the start, so the whole
// window is built in that language rather than switched to it later.
class Texts : public MainFrameTest, public ::testing::WithParamInterface<const char*> {
    void Prepare(ProgramFolder& f) override { f.SetSetting("Language", GetParam()); }
};

// Walks the command table once per language and compares the tooltip class, the toolbar and the
// menu actions with the text of the same key.
TEST_P(Texts, EveryCommandHasItsKeysTextTipAndPrompt)
{
    // The expected texts are looked up in the running program, so a start in the wrong language
    // could pass every comparison below. This line rules that out.
    ASSERT_EQ(app.app.GetLanHandle()->CurrentLanguage()->strCode, QString::fromLatin1(GetParam()));
    const CMFCToolBarToolTip* bar = frame->ToolBar();
    for (const Keyed& c : kCommands) {
        // All rows share the same lines, so a failure has to name the key it belongs to.
        SCOPED_TRACE(c.key);
        const QString text = Text(c.key);
        EXPECT_TRUE(app.app.GetLanHandle()->HasString(QLatin1String(c.key)));
        // Without this, a text missing on both sides would compare as equal further down.
        EXPECT_FALSE(text.isEmpty());
        if (HasTip(c.id)) {
            // Compares the characters; EXPECT_EQ would compare the two pointers.
            EXPECT_STREQ(CMFCToolBarToolTip::KeyOf(c.id), c.key);
            EXPECT_EQ(bar->TipText(c.id), text);
            // The exit command has a tip like the others, but its prompt is empty.
            EXPECT_EQ(bar->PromptText(c.id), c.id == shellid::ID_PRO_EXIT ? QString() : text);
        } else {
            // Null means that the toolbar class has no tip for the command; its text is then
            // checked on the menu action alone.
            EXPECT_EQ(CMFCToolBarToolTip::KeyOf(c.id), nullptr);
        }
        if (!c.onMenu)
            continue;
        const QAction* action = frame->Action(c.id);
        ASSERT_NE(action, nullptr);
        // The exit item gets the access key X appended to its translated text, so the key is the
        // same in both languages. Its status tip is empty, matching the empty prompt above.
        EXPECT_EQ(action->text(), c.id == shellid::ID_PRO_EXIT ? text + QStringLiteral("(&X)") : text);
        EXPECT_EQ(action->statusTip(), c.id == shellid::ID_PRO_EXIT ? QString() : text);
    }
    // Ids without a key, zero included, give null and not an empty string.
    for (int id : {0, 32770, 57604, 12345})
        EXPECT_EQ(CMFCToolBarToolTip::KeyOf(id), nullptr) << id;

    // The position in this list is the number that Menu() takes, so 0 is the file menu and 4 the
    // help menu; the later tests rely on the same numbers.
    const char* menuKeys[] = {"IDS_MENU_FILE", "IDS_MENU_VIEW", "IDS_MENU_OPERATE", "IDS_MENU_CON", "IDS_MENU_HELP"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(frame->Menu(i)->title(), Text(menuKeys[i]));
    EXPECT_EQ(frame->StatisticsMenu()->title(), Text("IDS_MENU_VIEW_TOTAL"));
    EXPECT_EQ(frame->LanguageMenu()->title(), Text("IDS_MENU_VIEW_LAN"));
    EXPECT_EQ(frame->ProjectPane()->windowTitle(), Text("IDS_CMainFrame_str30"));
    EXPECT_EQ(frame->BottomPane()->windowTitle(), Text("IDS_CMainFrame_str31"));
    EXPECT_EQ(frame->RunParamPane()->windowTitle(), Text("IDS_CMainFrame_str8"));
    EXPECT_EQ(frame->MessageText(), Text("IDS_IDLEMESSAGE"));
}

// The item names are written out here because each language is listed under its own name,
// whichever language the window uses.
TEST_P(Texts, TheLanguageMenuListsTheLanguagesAndChecksTheCurrentOne)
{
    const QList<QAction*> items = frame->LanguageMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("English"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("简体中文"));
    // Menu ids count up from 291 by the index of the language: index 0 gives 291, index 1 gives
    // 292.
    EXPECT_EQ(items[0]->data().toInt(), 291);
    EXPECT_EQ(items[1]->data().toInt(), 292);
    const bool english = QString::fromLatin1(GetParam()) == QLatin1String("EN");
    // Exactly one of the two items is checked, since the second expectation is the opposite of the
    // first.
    EXPECT_EQ(items[0]->isChecked(), english);
    EXPECT_EQ(items[1]->isChecked(), !english);
    // The language handler has to hold the same id as the menu item, as the id is what ties a
    // chosen item to its language.
    EXPECT_EQ(app.app.GetLanHandle()->GetLanaugeByIndex(1)->nMenuID, 292);
}

INSTANTIATE_TEST_SUITE_P(Languages, Texts, ::testing::Values("EN", "CN"));

// Turns a menu into a list of numbers that can be compared in one go: -1 for a submenu, 0 for a
// separator, otherwise the command id kept in the action's data. The file menu gives 32813, 32814,
// 32815, 32838, 0, 32839.
std::vector<int> Ids(const QMenu* menu)
{
    std::vector<int> ids;
    for (const QAction* a : menu->actions())
        ids.push_back(a->menu() ? -1 : a->isSeparator() ? 0 : a->data().toInt());
    return ids;
}

TEST_F(MainFrameTest, MenusAndToolBarHoldTheCommandsInTheirOrder)
{
    EXPECT_EQ(Ids(frame->Menu(0)), (std::vector<int>{32813, 32814, 32815, 32838, 0, 32839}));
    EXPECT_EQ(Ids(frame->Menu(1)), (std::vector<int>{134, 225, -1, 0, 59392, 59393, -1}));
    // The two -1 entries only say that some submenu sits at positions 2 and 6; these lines check
    // which one it is.
    EXPECT_EQ(frame->Menu(1)->actions()[2]->menu(), frame->StatisticsMenu());
    EXPECT_EQ(frame->Menu(1)->actions()[6]->menu(), frame->LanguageMenu());
    EXPECT_EQ(Ids(frame->StatisticsMenu()), (std::vector<int>{32885, 222, 220, 149, 150, 223, 32879, 32881}));
    EXPECT_EQ(Ids(frame->Menu(2)), (std::vector<int>{32816, 32812, 32854, 32890, 0, 32837}));
    EXPECT_EQ(Ids(frame->Menu(3)), (std::vector<int>{32841, 32840, 0, 32784, 32783}));
    EXPECT_EQ(Ids(frame->Menu(4)), (std::vector<int>{57664, 32900, 32785}));
    const CMFCToolBarToolTip* bar = frame->ToolBar();
    std::vector<int> buttons;
    for (int i = 0; i < bar->actions().size(); ++i)
        buttons.push_back(bar->CommandAt(i));
    EXPECT_EQ(buttons, CMainFrame::ToolBarButtons());
    // Zero in the button list is not a command, so it has no action and no icon to look at.
    for (int id : CMainFrame::ToolBarButtons())
        if (id) {
            EXPECT_FALSE(frame->Action(id)->icon().isNull()) << id;
        }
}

TEST_F(MainFrameTest, WithoutAProjectOnlyTheProjectFreeCommandsAreEnabled)
{
    // These commands need no project and stay enabled right after the start.
    for (int id : {32813, 32814, 32854, 32890, 32900, 32770, 32843})
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    // A disabled action ignores a trigger by itself, but OnCommand can be called directly, so it
    // has to respect the disabled state too.
    for (int id : {32815, 32838, 32841, 32840, 32784, 32783, 32816, 32812, 32785}) {
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
        frame->OnCommand(id); // disabled: nothing
    }
    // Had one of the disabled commands run, it could have closed the window or raised a question;
    // neither has happened.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(app.box.Asked().empty());
}

TEST_F(MainFrameTest, AHandlerReplacesACommandAndItsState)
{
    int ran = 0;
    // A handler has two parts: the first runs the command, the second sets its state. The state
    // part takes effect when the command states are next updated.
    frame->SetCommandHandler(
        32813, [&] { ++ran; }, [](CCmdUI& ui) { ui.Enable(false); });
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(32813)->isEnabled());
    frame->OnCommand(32813); // disabled: nothing
    EXPECT_EQ(ran, 0);
    // Setting a handler without a state part also drops the earlier one, so the command is enabled
    // again after the update and no longer held back by the old callback.
    frame->SetCommandHandler(32813, [&] { ++ran; });
    frame->UpdateCommandUI();
    // Goes through the menu action this time, to show that the action and OnCommand end in the
    // same handler.
    frame->Action(32813)->trigger();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(frame->Action(32813)->isEnabled());
}

// --- Panes and tabs ---------------------------------------------------------------------------

TEST_F(MainFrameTest, ThePaneCommandsShowAndHideTheirPanesWithCheckMarks)
{
    // Both panes are shown at the start, so each pass begins with a checked command.
    const std::pair<int, QDockWidget*> panes[] = {{shellid::ID_VIEW_CLASSVIEW, frame->ProjectPane()},
                                                  {shellid::ID_VIEW_RUNPARA, frame->RunParamPane()}};
    for (const auto& [id, pane] : panes) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(CMainFrame::IsShown(pane));
        EXPECT_TRUE(Checked(id));
        // Hides through the action and shows again through OnCommand, so both ways into the
        // command are covered.
        frame->Action(id)->trigger();
        EXPECT_FALSE(CMainFrame::IsShown(pane));
        EXPECT_FALSE(Checked(id));
        frame->OnCommand(id);
        EXPECT_TRUE(CMainFrame::IsShown(pane));
        EXPECT_TRUE(Checked(id));
        // Closing the pane this way bypasses the command, so the check mark is only right after
        // UpdateCommandUI.
        pane->close(); // the pane's own close box
        frame->UpdateCommandUI();
        EXPECT_FALSE(Checked(id));
        // Shows the pane again, which also proves that the command follows the pane's real state
        // and not a remembered one: a remembered "shown" would make this call hide it.
        frame->OnCommand(id);
    }
    // The toolbar and the status bar go through the same cycle as the panes, hidden by one call
    // and shown by the next.
    for (const auto& [id, bar] : {std::pair<int, QWidget*>{59392, frame->ToolBar()}, {59393, frame->statusBar()}}) {
        EXPECT_TRUE(Checked(id));
        frame->OnCommand(id);
        EXPECT_FALSE(CMainFrame::IsShown(bar));
        EXPECT_FALSE(Checked(id));
        // Only the check mark tells whether the bar is shown; the text of the command stays the
        // same when it is hidden.
        EXPECT_EQ(frame->Action(id)->text(), Text(id == 59392 ? "IDS_VIEW_TOOLBAR" : "IDS_VIEW_STATUS_BAR"));
        frame->OnCommand(id);
        EXPECT_TRUE(CMainFrame::IsShown(bar));
    }
}

// Ties a menu command to the index of its tab. The tabs are not in menu order: the menu lists 222
// before 220, while 220 is tab 0 and 222 is tab 1.
struct TabCommand {
    int id;
    int tab;
};
const TabCommand kTabCommands[] = {{220, 0}, {222, 1}, {149, 2}, {150, 3}, {223, 4}, {32879, 5}, {32881, 6}};

TEST_F(MainFrameTest, TabCommandsToggleTheirTabsAndTheBottomPaneFollows)
{
    ASSERT_NE(Stats(), nullptr);
    for (const TabCommand& c : kTabCommands) {
        EXPECT_TRUE(Stats()->IsTabVisible(c.tab));
        EXPECT_TRUE(Checked(c.id));
    }
    // Hiding every tab, one after the other: the pane goes with the last one.
    for (const TabCommand& c : kTabCommands) {
        SCOPED_TRACE(c.id);
        // Checked before each hide, so the pane must still be there when only the last tab is
        // left. After the seventh pass it is gone.
        EXPECT_TRUE(CMainFrame::IsShown(frame->BottomPane()));
        frame->OnCommand(c.id);
        EXPECT_FALSE(Stats()->IsTabVisible(c.tab));
        EXPECT_FALSE(Checked(c.id));
        // The choice is written to the settings at once, under the tab's index.
        EXPECT_EQ(folder.Setting("pane_" + std::to_string(c.tab)), "false");
    }
    EXPECT_FALSE(CMainFrame::IsShown(frame->BottomPane()));
    // The total command has no state of its own here: its check mark goes with the bottom pane,
    // and comes back below when one tab brings the pane back.
    EXPECT_FALSE(Checked(shellid::ID_VIEW_TOTAL));
    // Any tab brings it back.
    frame->OnCommand(223);
    // Command 223 belongs to tab 4, so this tab and its setting change while the other six stay
    // hidden.
    EXPECT_TRUE(Stats()->IsTabVisible(4));
    EXPECT_TRUE(CMainFrame::IsShown(frame->BottomPane()));
    EXPECT_EQ(folder.Setting("pane_4"), "true");
    EXPECT_TRUE(Checked(shellid::ID_VIEW_TOTAL));
}

// Hiding everything at once must not overwrite the choices made tab by tab, because those are what
// the second call restores.
TEST_F(MainFrameTest, TheTotalCommandHidesThePaneWithAllTabsAndRestoresThemFromTheSettings)
{
    frame->OnCommand(150); // tab 3 hidden by the user
    ASSERT_EQ(folder.Setting("pane_3"), "false");
    frame->OnCommand(shellid::ID_VIEW_TOTAL);
    EXPECT_FALSE(CMainFrame::IsShown(frame->BottomPane()));
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_FALSE(Stats()->IsTabVisible(tab)) << tab;
    // Tab 0 is hidden at this point, yet its setting still says "true": the total command hides
    // tabs without storing anything for them.
    EXPECT_EQ(folder.Setting("pane_0"), "true"); // the user's choice is kept
    EXPECT_FALSE(Checked(shellid::ID_VIEW_TOTAL));
    frame->OnCommand(shellid::ID_VIEW_TOTAL);
    EXPECT_TRUE(CMainFrame::IsShown(frame->BottomPane()));
    EXPECT_TRUE(Checked(shellid::ID_VIEW_TOTAL));
    // Tab 3 was switched off on its own before, so it stays hidden; the other six return.
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(Stats()->IsTabVisible(tab), tab != 3) << tab;
}

TEST_F(MainFrameTest, AlarmHandlingAndPowerCellItemsAreDisabledForDrivesWithoutThoseTabs)
{
    // The first flag governs command 32879 with tab 5, the second command 32881 with tab 6. The
    // call with false and true below enables just the second one.
    frame->SetStatisticsTabsAllowed(false, false);
    frame->UpdateCommandUI();
    for (int id : {32879, 32881}) {
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
        frame->OnCommand(id);
    }
    // Not allowing a tab blocks its command but does not hide the tab, so both are still visible
    // after the two ignored calls.
    EXPECT_TRUE(Stats()->IsTabVisible(5));
    EXPECT_TRUE(Stats()->IsTabVisible(6));
    frame->SetStatisticsTabsAllowed(false, true);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(32879)->isEnabled());
    EXPECT_TRUE(frame->Action(32881)->isEnabled());
    frame->OnCommand(32881);
    EXPECT_FALSE(Stats()->IsTabVisible(6));
}

TEST_F(MainFrameTest, TheStatisticsPaneStartsWithTheTabsTheSettingsShow)
{
    // The placeholder pane's tabs follow setting.ini as the real one's do.
    CPlaceholderStatisticsPane* pane = dynamic_cast<CPlaceholderStatisticsPane*>(Stats());
    // Tab texts and the current index are not reached through the interface, so the concrete pane
    // is needed. The cast gives null if another class is registered.
    ASSERT_NE(pane, nullptr);
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(pane->tabText(tab), Text(CPlaceholderStatisticsPane::TabKey(tab)));
    pane->ShowAndActivateTab(2);
    EXPECT_EQ(pane->currentIndex(), 2);
    EXPECT_EQ(pane->TabForm(2)->LastTab(), 2);
    // The active tab is stored as an index, separately from the settings that say which tabs are
    // shown.
    EXPECT_EQ(folder.Setting("pane_active"), "2");
    folder.SetSetting("pane_1", "TRUE"); // only "true" shows a tab
    folder.SetSetting("pane_5", "false");
    // Built after the settings were changed, because a pane takes its tabs from them when it is
    // constructed. Tab 1 is hidden by "TRUE" in capitals and tab 5 by "false".
    CPlaceholderStatisticsPane fresh;
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(fresh.IsTabVisible(tab), tab != 1 && tab != 5) << tab;
    // Valid tabs run from 0 to 6. The numbers just outside are ignored when shown or hidden, and
    // count as not visible.
    for (int tab : {-1, 7}) {
        fresh.ShowTab(tab);
        fresh.HideTab(tab);
        EXPECT_FALSE(fresh.IsTabVisible(tab));
    }
}

// --- Event pane -------------------------------------------------------------------------------

TEST_F(MainFrameTest, TheEventPaneClearsOnTheEleventhTickAfterTheLastEventAndKeepsItsTip)
{
    frame->ShowEventText(QStringLiteral("first"));
    EXPECT_TRUE(frame->IsEventShown());
    // The ticks are delivered by hand, so the test does not have to wait for a real timer.
    for (int i = 0; i < 5; ++i)
        frame->OnTimer(CMainFrame::kErrorTimerId);
    frame->ShowEventText(QStringLiteral("second")); // the count starts again
    EXPECT_EQ(frame->EventTicks(), 0);
    // Five ticks came before the second event and ten come now. If the count had not started
    // again, the text would have gone at the eleventh of these fifteen.
    for (int i = 0; i < 10; ++i)
        frame->OnTimer(CMainFrame::kErrorTimerId);
    EXPECT_EQ(frame->EventLabel()->text(), QStringLiteral("second"));
    EXPECT_TRUE(frame->IsEventShown());
    // The pane counts only its own timer, so the count stays at 10 and the next matching tick is
    // the eleventh.
    frame->OnTimer(2); // another timer changes nothing
    EXPECT_EQ(frame->EventTicks(), 10);
    frame->OnTimer(CMainFrame::kErrorTimerId);
    EXPECT_TRUE(frame->EventLabel()->text().isEmpty());
    EXPECT_FALSE(frame->IsEventShown());
    EXPECT_EQ(frame->EventTicks(), 0);
    // The tip outlives the text, so the last event can still be read after the pane has cleared
    // itself.
    EXPECT_EQ(frame->EventPane()->toolTip(), QStringLiteral("second"));
    EXPECT_EQ(frame->EventTip(), QStringLiteral("second"));
    const QPalette::ColorRole role = QPalette::WindowText;
    EXPECT_EQ(frame->EventLabel()->palette().color(role), QColor(255, 0, 0));
}

TEST_F(MainFrameTest, TheEventIconShowsOnlyWhileTheEventPaneHasAText)
{
    // The icon is found by its object name, so that name is part of what this test depends on.
    auto* icon = frame->statusBar()->findChild<QLabel*>(QStringLiteral("EventIcon"));
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->parentWidget(), frame->EventPane());
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_FALSE(icon->isVisible()) << "no event yet";
    frame->ShowEventText(QStringLiteral("lost"));
    EXPECT_TRUE(icon->isVisible());
    // Counts from 0 to 10 inclusive, which makes the eleven ticks that clear the text.
    for (int i = 0; i <= 10; ++i)
        frame->OnTimer(CMainFrame::kErrorTimerId);
    ASSERT_TRUE(frame->EventLabel()->text().isEmpty());
    EXPECT_FALSE(icon->isVisible()) << "the text is gone";
    frame->ShowEventText(QStringLiteral("again"));
    EXPECT_TRUE(icon->isVisible());
    // An empty text hides the icon at once, without waiting for any tick.
    frame->ShowEventText(QString());
    EXPECT_FALSE(icon->isVisible()) << "an empty event text";
}

// --- Exits ------------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    bool project;
    bool osci;
    bool running;
    // Whether the placeholder's acquisition ends when it is told that the main window closes. If
    // not, the frame is expected to stop it.
    bool mainCloseStops;
    MsgAnswer answer;
    bool closes;
    // How often the oscilloscope must have been told that the main window closes, and below, how
    // often it must have been stopped.
    int mainCloseCalls;
    int stopCalls;
};

// The test framework finds this overload by the argument's type and prints the case name in its
// messages instead of the raw bytes.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class Close : public MainFrameTest, public ::testing::WithParamInterface<CloseCase> {};

// Without a project the window closes without a question and leaves the oscilloscope alone. With
// one, No keeps the window. Yes tells the oscilloscope about the close and stops it only if it is
// still running afterwards.
TEST_P(Close, FollowsTheProjectAndTheOscilloscope)
{
    const CloseCase& c = GetParam();
    if (c.project)
        OpenProject();
    std::unique_ptr<CPlaceholderOsciView> osci;
    if (c.osci) {
        // Nothing hands the view to the frame: it is found as soon as it exists. Cases without an
        // oscilloscope therefore must not create one.
        osci = std::make_unique<CPlaceholderOsciView>();
        osci->SetRunning(c.running);
        osci->SetMainCloseStops(c.mainCloseStops);
    }
    // The answer is queued before the command because the question is asked while the command
    // runs. In the case without a project it stays unused.
    app.box.Then(c.answer);
    frame->OnCommand(shellid::ID_PRO_EXIT);
    // Closing is seen as the window no longer being visible; the frame object is still there to be
    // asked.
    EXPECT_EQ(!frame->isVisible(), c.closes);
    if (c.project) {
        ASSERT_EQ(app.box.Asked().size(), 1u);
        EXPECT_EQ(app.box.Asked()[0], (MsgRequest{Text("IDS_CMainFrame_str19"), Text("IDS_CMainFrame_str18"),
                                                  MsgButtons::YesNo, MsgIcon::Question}));
        EXPECT_TRUE(GetMachineManager()->IsProjectOpen()); // the frame's end closes it
    } else {
        EXPECT_TRUE(app.box.Asked().empty());
    }
    if (osci) {
        EXPECT_EQ(osci->MainCloseCalls(), c.mainCloseCalls);
        EXPECT_EQ(osci->StopCalls(), c.stopCalls);
    }
    // Ending the program closes the project in every case, even when the question was answered
    // with No.
    app.app.ExitInstance();
    EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
}

// In "AcquisitionStillRunning" the one main-close call leaves the acquisition going, so one stop
// call follows. In "MainCloseEndsTheAcquisition" that same call ends it, and the stop count stays
// 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Close,
    ::testing::Values(CloseCase{"NoProject", false, true, true, true, MsgAnswer::Yes, true, 0, 0},
                      CloseCase{"ProjectAnsweredNo", true, true, true, true, MsgAnswer::No, false, 0, 0},
                      CloseCase{"ProjectNoOscilloscope", true, false, false, false, MsgAnswer::Yes, true, 0, 0},
                      CloseCase{"OscilloscopeIdle", true, true, false, true, MsgAnswer::Yes, true, 1, 0},
                      CloseCase{"MainCloseEndsTheAcquisition", true, true, true, true, MsgAnswer::Yes, true, 1, 0},
                      CloseCase{"AcquisitionStillRunning", true, true, true, false, MsgAnswer::Yes, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the layout reset and the language switch, which both refuse while the oscilloscope
// runs and otherwise ask first.
struct ExitCase {
    const char* name;
    bool running;
    MsgAnswer answer;
    bool exits;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// The running case queues Yes and still must not exit: the program only reports that the
// oscilloscope is running, and no answer can override that.
const auto kExitCases = ::testing::Values(ExitCase{"OscilloscopeRunning", true, MsgAnswer::Yes, false},
                                          ExitCase{"AnsweredNo", false, MsgAnswer::No, false},
                                          ExitCase{"AnsweredYes", false, MsgAnswer::Yes, true});

class ResetView : public MainFrameTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ResetView, ClosesTheProjectAndTheWindowWithoutAskingAgain)
{
    const ExitCase& c = GetParam();
    OpenProject();
    CPlaceholderOsciView osci;
    osci.SetRunning(c.running);
    app.box.Then(c.answer);
    frame->OnCommand(shellid::ID_OPERATOR_RESETVIEW);
    ASSERT_EQ(app.box.Asked().size(), 1u); // no close question follows
    const MsgRequest& asked = app.box.Asked()[0];
    // While the acquisition runs there is a message with an OK button only; otherwise there is a
    // real question.
    if (c.running) {
        EXPECT_EQ(asked.text, Text("IDS_CMainFrame_str37"));
        EXPECT_EQ(asked.buttons, MsgButtons::Ok);
    } else {
        EXPECT_EQ(asked.text, Text("IDS_CMainFrame_str34"));
        EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    }
    // The request to reset the layout is set only when the exit goes ahead, so a refusal leaves no
    // trace in the application.
    EXPECT_EQ(app.app.GetLayoutReset(), c.exits ? 1 : 0);
    // Here the project is already closed before ExitInstance, unlike after a plain close, where it
    // stays open until then.
    EXPECT_EQ(GetMachineManager()->IsProjectOpen(), !c.exits);
    EXPECT_EQ(frame->isVisible(), !c.exits);
    // Neither outcome stops an acquisition; a running one blocks the exit instead.
    EXPECT_EQ(osci.StopCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetView, kExitCases, [](const auto& info) { return std::string(info.param.name); });

class LanguageSwitch : public MainFrameTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(LanguageSwitch, StoresTheLanguageClosesTheProjectAndTheWindow)
{
    const ExitCase& c = GetParam();
    OpenProject();
    CPlaceholderOsciView osci;
    osci.SetRunning(c.running);
    app.box.Then(c.answer);
    // Fetched before the menu item is triggered, because a successful switch changes the language
    // in which texts are looked up.
    const QString expected = c.running ? Text("IDS_CMainFrame_str37") : Text("IDS_CMainFrame_str33");
    frame->LanguageMenu()->actions()[1]->trigger(); // 简体中文
    ASSERT_EQ(app.box.Asked().size(), 1u);
    EXPECT_EQ(app.box.Asked()[0].text, expected);
    // The new code is stored only after Yes with the oscilloscope idle; in the other two cases the
    // setting keeps "EN".
    EXPECT_EQ(folder.Setting("Language"), c.exits ? "CN" : "EN");
    EXPECT_EQ(GetMachineManager()->IsProjectOpen(), !c.exits);
    EXPECT_EQ(frame->isVisible(), !c.exits);
    // The check mark stays with the language in use.
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->LanguageMenu()->actions()[1]->isChecked(), c.exits);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageSwitch, kExitCases,
                         [](const auto& info) { return std::string(info.param.name); });

// The chosen language is stored only when it loaded and setting.ini took it; otherwise that is said
// and the program goes on in its language with its project, and starts in it next time.
struct LanguageRefusal {
    const char* name;
    bool brokenFile;     // the chosen language's file is not UTF-8
    bool unwritableFile; // setting.ini cannot be written
    // The key of the message that gives the reason for the refusal.
    const char* said;
};

void PrintTo(const LanguageRefusal& c, std::ostream* os) { *os << c.name; }

class LanguageNotSwitched : public MainFrameTest, public ::testing::WithParamInterface<LanguageRefusal> {};

TEST_P(LanguageNotSwitched, SaysWhyAndKeepsTheProgramAsItWas)
{
    const LanguageRefusal& c = GetParam();
    OpenProject();
    // The program has already started in English, so the broken file is first read when the switch
    // tries to load it. The bytes FF and FE cannot occur in valid UTF-8.
    if (c.brokenFile)
        WriteFile(folder.Program() / "Language" / "CN.lng", "IDS_SoftTitle=\xff\xfe\n"); // not UTF-8
    // The settings path is shared by the whole process, so the original is kept to be put back.
    const QString settings = GetSoftSettingsPath();
    if (c.unwritableFile) {
        // A settings file whose folder takes no new file, not even from root: its write fails.
        fs::create_symlink("/proc/version", folder.Root() / "setting-ro.ini");
        SetSoftSettingsPath(Q(folder.Root() / "setting-ro.ini"));
    }
    // Said in the language in use.
    const QString said = c.brokenFile ? Text(c.said).arg(QStringLiteral("简体中文")) : Text(c.said);
    app.box.Then(MsgAnswer::Yes);
    frame->LanguageMenu()->actions()[1]->trigger(); // 简体中文
    // Put back before the first assertion that can end the test, or a failure would leave later
    // tests with the wrong path.
    SetSoftSettingsPath(settings);
    // The first box is the usual question, answered with Yes; the second explains why the switch
    // did not happen.
    ASSERT_EQ(app.box.Asked().size(), 2u);
    EXPECT_EQ(app.box.Asked()[0].text, Text("IDS_CMainFrame_str33"));
    EXPECT_EQ(app.box.Asked()[1].text, said);
    EXPECT_EQ(folder.Setting("Language"), "EN");
    // A failed load must not leave the handler half switched: the language in use is still the old
    // one, not just the stored setting.
    EXPECT_EQ(app.app.GetLanHandle()->CurrentLanguage()->strCode, QStringLiteral("EN"));
    EXPECT_TRUE(GetMachineManager()->IsProjectOpen());
    EXPECT_TRUE(frame->isVisible());
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->LanguageMenu()->actions()[0]->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageNotSwitched,
                         ::testing::Values(LanguageRefusal{"BrokenLanguageFile", true, false, "IDS_CMainFrame_str41"},
                                           LanguageRefusal{"UnwritableSettings", false, true, "IDS_CMainFrame_str42"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainFrameTest, ChoosingTheCurrentLanguageDoesNothing)
{
    OpenProject();
    frame->LanguageMenu()->actions()[0]->trigger(); // English, the current one
    // No question is asked, since there is nothing to change, and the project stays open.
    EXPECT_TRUE(app.box.Asked().empty());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(GetMachineManager()->IsProjectOpen());
    EXPECT_TRUE(frame->LanguageMenu()->actions()[0]->isChecked());
    // The ids in use are 291 and 292, so 296 belongs to no language and the call reports false.
    EXPECT_FALSE(frame->OnLanguageCommand(291 + 5)); // no language holds it
}

// --- Full screen ------------------------------------------------------------------------------

TEST_F(MainFrameTest, FullScreenRestoresExactlyTheBarsThatWereShown)
{
    frame->OnCommand(shellid::ID_FULL_SCREEN); // without the oscilloscope F11 does nothing
    EXPECT_FALSE(frame->IsFullScreen());

    // As with the oscilloscope view, creating the bar is enough for the frame to find it.
    CPlaceholderOsciListBar bar;
    // One pane is hidden beforehand, so that restoring what was shown can be told apart from
    // simply showing everything.
    frame->OnCommand(shellid::ID_VIEW_CLASSVIEW); // the user hid the project pane
    QTest::keyClick(frame, Qt::Key_F11);
    EXPECT_EQ(bar.FullScreenCalls(), 1);
    ASSERT_TRUE(frame->IsFullScreen());
    EXPECT_TRUE(frame->isFullScreen());
    // The casts give the list one common element type, which a braced list in a range loop needs.
    for (QWidget* w : {static_cast<QWidget*>(frame->menuBar()), static_cast<QWidget*>(frame->ToolBar()),
                       static_cast<QWidget*>(frame->ProjectPane()), static_cast<QWidget*>(frame->RunParamPane()),
                       static_cast<QWidget*>(frame->BottomPane())})
        EXPECT_FALSE(CMainFrame::IsShown(w)) << w->objectName().toStdString();

    QTest::keyClick(frame, Qt::Key_F11); // the key works with the menu bar hidden
    EXPECT_FALSE(frame->IsFullScreen());
    EXPECT_FALSE(frame->isFullScreen());
    EXPECT_TRUE(CMainFrame::IsShown(frame->menuBar()));
    EXPECT_TRUE(CMainFrame::IsShown(frame->ToolBar()));
    EXPECT_TRUE(CMainFrame::IsShown(frame->RunParamPane()));
    EXPECT_TRUE(CMainFrame::IsShown(frame->BottomPane()));
    // Hidden before full screen, so it stays hidden on the way back.
    EXPECT_FALSE(CMainFrame::IsShown(frame->ProjectPane()));
    // Leaving full screen returns to the maximized window, not to its normal size.
    EXPECT_TRUE(frame->isMaximized());
}

TEST_F(MainFrameTest, F6AndShiftF6MoveTheFocusFromPaneToPane)
{
    // Keyboard focus can be relied on only in an active window, so the test waits for that before
    // it moves the focus.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // The ring in which F6 is expected to move; holder() reports positions in this list.
    const std::vector<QWidget*> order = {frame->MdiArea(), frame->ProjectPane(), frame->RunParamPane(),
                                         frame->BottomPane()};
    // The focus usually sits on a control inside a pane, so ancestors count too. The result is -1
    // if no widget has the focus or it lies outside all four panes.
    auto holder = [&] {
        const QWidget* focus = QApplication::focusWidget();
        for (std::size_t i = 0; i < order.size(); ++i)
            if (focus && (order[i] == focus || order[i]->isAncestorOf(focus)))
                return static_cast<int>(i);
        return -1;
    };
    frame->MdiArea()->setFocus();
    ASSERT_EQ(holder(), 0);
    // Starts at 0 and visits each pane once; the last step wraps from 3 back to 0, and Shift+F6
    // then goes from 0 to 3.
    for (int expected : {1, 2, 3, 0}) {
        QTest::keyClick(frame, Qt::Key_F6);
        EXPECT_EQ(holder(), expected);
    }
    QTest::keyClick(frame, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(holder(), 3);
    frame->OnCommand(shellid::ID_VIEW_RUNPARA); // a hidden pane is passed over
    // The focus is in pane 3 and pane 2 is now hidden, so one step back lands on 1.
    frame->OnCommand(shellid::ID_PREV_PANE);
    EXPECT_EQ(holder(), 1);
}

// --- Child frames and the run-parameter pane --------------------------------------------------

TEST_F(MainFrameTest, ChildFramesIgnoreACloseRequestAndGoOnlyWhenTheProgramEndsThem)
{
    auto* child = new CChildFrame;
    child->setWidget(new CPlaceholderForm("IDS_CMainFrame_str9"));
    // From here the MDI area is the parent and owns the child frame, so the test does not delete
    // it itself.
    frame->MdiArea()->addSubWindow(child);
    child->ActivateFrame();
    Settle();
    EXPECT_TRUE(child->isMaximized());
    const Qt::WindowFlags flags = child->windowFlags();
    // Without these buttons and the system menu the user has no visible means of closing or
    // minimizing the child.
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(child->systemMenu(), nullptr);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);

    // close() returns false when the widget refuses. The next lines try the area's own two close
    // calls and the Ctrl+F4 key, and none of them may remove the child.
    EXPECT_FALSE(child->close());
    frame->MdiArea()->closeActiveSubWindow();
    frame->MdiArea()->closeAllSubWindows();
    QTest::keyClick(child, Qt::Key_F4, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(child->isVisible());

    // Turns null by itself when the object is deleted, so the deletion can be checked without
    // touching freed memory.
    QPointer<CChildFrame> gone(child);
    child->DestroyFrame();
    // Deletions requested with deleteLater are carried out here at once rather than at some later
    // pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
}

TEST_F(MainFrameTest, TheRunParameterPaneIsFilledByItsViewAndShowsNoContextMenu)
{
    CPaneRunParam* pane = frame->RunParamPane();
    IRunParamView* view = pane->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shellviews::RunParam(), view);
    EXPECT_EQ(view->Widget()->parentWidget(), pane);
    auto* form = dynamic_cast<CPlaceholderRunParamView*>(view);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Title(), Text("IDS_CMainFrame_str8"));
    // This is not a real machine. The address is only stored and compared and must not be
    // followed, and it is taken out again before anything else uses the view.
    form->SetMachine(reinterpret_cast<CMachine*>(0x10));
    EXPECT_EQ(form->LastMachine(), reinterpret_cast<CMachine*>(0x10));
    form->SetMachine(nullptr);

    // One narrow and one wide setting, so the view has to follow the pane both when it shrinks and
    // when it grows.
    for (int width : {180, 420}) {
        frame->resizeDocks({pane}, {width}, Qt::Horizontal);
        Settle();
        EXPECT_EQ(view->Widget()->geometry(), pane->widget()->geometry());
        EXPECT_EQ(view->Widget()->width(), pane->contentsRect().width());
    }
    // Starts counting before the request is sent, so a menu opened during the event is not missed.
    WhenShown<QMenu> menus;
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), pane->mapToGlobal(QPoint(5, 5)));
    // An ignored context-menu event travels up to the parents, and a QMainWindow answers it with
    // its list of docks and toolbars. The count of 0 shows that it does not get that far.
    QApplication::sendEvent(view->Widget(), &request);
    Settle();
    EXPECT_EQ(menus.Count(), 0);

    // Once the program has ended, the three views are no longer registered, so they must be looked
    // up again and not kept across this call.
    app.app.ExitInstance();
    EXPECT_EQ(shellviews::RunParam(), nullptr);
    EXPECT_EQ(shellviews::Statistics(), nullptr);
    EXPECT_EQ(shellviews::ProjectView(), nullptr);
}

// --- About ------------------------------------------------------------------------------------

TEST_F(MainFrameTest, TheAboutBoxShowsTitleVersionAndOpensOnlyWebLinks)
{
    int shown = 0;
    // Set up before the command, since it checks the box and closes it with OK while the command
    // is still running.
    WhenShown<CAboutDlg> about([&](CAboutDlg* dlg) {
        ++shown;
        EXPECT_EQ(dlg->windowTitle(), Text("IDD100_Title"));
        EXPECT_EQ(dlg->TitleLabel()->text(), QStringLiteral("Kivora,V1.0.0"));
        EXPECT_TRUE(dlg->LinkLabel()->text().contains(Text("IDD100_1232")));
        EXPECT_EQ(dlg->OkButton()->text(), Text("IDD100_1"));
        dlg->OkButton()->click();
    });
    frame->OnCommand(shellid::ID_APP_ABOUT);
    // Without this count the test would pass even if the box had never appeared and none of the
    // checks above had run.
    EXPECT_EQ(shown, 1);

    CAboutDlg dlg(app.app.GetLanHandle());
    std::vector<QUrl> opened;
    // Takes the place of the desktop's link opener, so no browser starts and each opened address
    // is recorded.
    dlg.SetLinkOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    const struct {
        const char* link;
        bool opens;
    } links[] = {{"https://kivora.example.com/", true},
                 {"http://kivora.example.com/manual", true},
                 {"HTTPS://KIVORA.EXAMPLE.COM", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"mailto:someone@example.com", false},
                 {"https://", false},
                 {"", false},
                 {"/usr/bin/xterm", false}};
    for (const auto& l : links)
        EXPECT_EQ(dlg.OnLinkActivated(QString::fromLatin1(l.link)), l.opens) << l.link;
    // Three of the nine links may open; the other six must not even reach the opener.
    EXPECT_EQ(opened.size(), 3u);
}

TEST_F(MainFrameTest, TheLinkTextIsShownAsTextNotAsMarkup)
{
    folder.SetText("EN", "IDD100_1232", "https://x.example/<b>bold</b>");
    // The texts were read at the start, so the changed one is seen only after the language is
    // loaded again.
    app.app.GetLanHandle()->LoadLanguage(Q(folder.Settings()), Q(folder.Program()), QStringLiteral("EN"));
    CAboutDlg dlg(app.app.GetLanHandle());
    // The label shows rich text, so a tag from the language file has to arrive escaped to appear
    // as plain characters.
    EXPECT_TRUE(dlg.LinkLabel()->text().contains(QStringLiteral("&lt;b&gt;")));
    EXPECT_FALSE(dlg.LinkLabel()->text().contains(QStringLiteral("<b>")));
}

// --- Layout at 1366 x 768 ---------------------------------------------------------------------

TEST_F(MainFrameTest, AtTheSmallestScreenEveryBarPaneAndTheDocumentAreaAreUsable)
{
    // A maximized window would not keep the size set next.
    frame->showNormal();
    frame->setGeometry(0, 0, 1366, 768);
    Settle();
    // The layout can force a window to be larger than asked. The limits below mean something only
    // if this size was really reached.
    ASSERT_EQ(frame->size(), QSize(1366, 768));
    const QRect inside = frame->rect();
    EXPECT_TRUE(frame->menuBar()->isVisible());
    // The first and the last menu are enough: if the bar had run out of room, the last one would
    // have no valid place on it.
    for (QMenu* menu : {frame->Menu(0), frame->Menu(4)})
        EXPECT_TRUE(frame->menuBar()->actionGeometry(menu->menuAction()).isValid());
    for (QAction* a : frame->ToolBar()->actions()) {
        const QWidget* button = frame->ToolBar()->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->data().toInt(); // none pushed into an overflow menu
    }
    // Positions are converted to the frame's coordinates, so that the document area and the docks
    // can be compared with each other and with the frame.
    const QRect area(frame->MdiArea()->mapTo(frame, QPoint()), frame->MdiArea()->size());
    EXPECT_GE(area.width(), 700);
    EXPECT_GE(area.height(), 250);
    const QDockWidget* docks[] = {frame->ProjectPane(), frame->RunParamPane(), frame->BottomPane()};
    for (const QDockWidget* dock : docks) {
        const QRect r(dock->mapTo(frame, QPoint()), dock->size());
        // Each dock has to lie completely within the window and must not cover any part of the
        // document area.
        EXPECT_TRUE(inside.contains(r)) << dock->objectName().toStdString();
        EXPECT_FALSE(r.intersects(area)) << dock->objectName().toStdString();
    }
    EXPECT_GE(frame->ProjectPane()->width(), 150);
    EXPECT_GE(frame->RunParamPane()->width(), 200);
    EXPECT_GE(frame->BottomPane()->height(), 120);
    EXPECT_TRUE(frame->statusBar()->isVisible());
    // Evaluated from left to right in whole numbers: 2732 / 3 gives 910. Writing 2 / 3 first would
    // give 0.
    EXPECT_EQ(frame->EventPane()->width(), 1366 * 2 / 3);
    // A picture is saved only when the variable names a file; the outcome of the test does not
    // depend on it.
    if (const QByteArray shot = qgetenv("KIVORA_TEST_SCREENSHOT"); !shot.isEmpty())
        frame->grab().save(QString::fromLocal8Bit(shot));
}

} // namespace
