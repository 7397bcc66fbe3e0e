/*
 * Builds the main window and routes what reaches it: commands, drive messages, timers and the
 * close. LoadFrame makes menus, toolbar, status bar and panes in a fixed order, with one QAction
 * per command id shared between them. A triggered action goes to OnCommand, which asks
 * OnUpdateCommand whether the command is enabled, tries registered handlers, languages, statistics
 * tabs and its own cases in turn, and refreshes the states through UpdateCommandUI. Drive
 * notifications are posted as events and handled later in customEvent. Closing passes through
 * closeEvent, which may ask, leaves full screen and stores the layout.
 */
#include "MainFrame.h"

#include "CrossThreadPost.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KXReg.h"
#include "KivoraApp.h"
#include "MFCToolBarToolTip.h"
#include "MachineEvent.h"
#include "MachineManager.h"
#include "PaneRunParam.h"
#include "ProjectCommands.h"
#include "ProjectView.h"
#include "ShellIcons.h"
#include "ShellIds.h"
#include "ShellViews.h"
#include "SoftSettings.h"

#include <filebase/ProjectAllFile.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QTimerEvent>

namespace {

// The frame GetMainFrame returns: set by the first frame constructed and cleared by that same
// frame's destructor, so callers must expect null before and after its life.
CMainFrame* g_frame = nullptr;

// 2: the run-parameter pane's default place moved below the project pane; a layout stored by an
// earlier version (most likely the old default, which cut the project tree's texts) is not restored.
constexpr int kWorkspaceVersion = 2;
// The panes' first sizes. The project pane is as wide as a drive's name with its state
// ("uMPX compressor(Disconnected)") and a group's name three levels down need; the run-parameter
// pane below it is 300 pixels high and the statistics pane 200.
constexpr int kLeftPaneWidth = 320;
constexpr int kRunParamPaneHeight = 300;
constexpr int kBottomPaneHeight = 200;
constexpr int kIdleUpdateMs = 200; // the toolbar's states follow the program this often
const char kStateKey[] = "Workspace/State";
const char kGeometryKey[] = "Workspace/Geometry";

struct CommandKey {
    int id;
    const char* key;
};

// Menu texts: the menus by position, their items by command id.
const char* const kMenuKeys[5] = {"IDS_MENU_FILE", "IDS_MENU_VIEW", "IDS_MENU_OPERATE", "IDS_MENU_CON",
                                  "IDS_MENU_HELP"};
// LocalizeMenu walks this table and skips a row whose id has no action, so a row may name a
// command that is on no menu. Two ids may share a key, as 57604 and 32838 do.
constexpr CommandKey kItemKeys[] = {
    {32813, "IDS_Pro_NEW"},
    {32814, "IDS_Pro_OPEN"},
    {32815, "IDS_Pro_CLOSE"},
    {57604, "IDS_FILE_SAVE_AS"},
    {32838, "IDS_FILE_SAVE_AS"},
    {32839, "IDS_APP_EXIT"},
    {134, "IDS_VIEW_CLASSVIEW"},
    {149, "IDS_VIEW_OUTPUTWND"},
    {220, "IDS_VIEW_OUTPUTALARM"},
    {222, "IDS_VIEW_OUTPUTSELECTPARA"},
    {225, "IDS_VIEW_RUNPARA"},
    {150, "IDS_VIEW_PROPERTIESWND"},
    {223, "IDS_VIEW_HistoryAlarm"},
    {32879, "IDS_VIEW_OUTPUTALARMHANDLE"},
    {32881, "IDS_VIEW_OUTPUTUNIT"},
    {59392, "IDS_VIEW_TOOLBAR"},
    {59393, "IDS_VIEW_STATUS_BAR"},
    {32885, "IDS_MENU_VIEW_TOTAL"},
    {32816, "IDS_FUNCCODE_COMPARE"},
    {32812, "IDS_FUNCCODE_FIND"},
    {32837, "IDS_OPERATOR_RESETVIEW"},
    {32854, "IDS_SOFT_SET"},
    {32890, "IDS_PASSWORD"},
    {32841, "IDS_MENU_OPERATE_ADD"},
    {32840, "IDS_MENU_OPERATE_DEL"},
    {32783, "IDS_MENU_OPERATE_OFFLINE"},
    {32784, "IDS_MENU_OPERATE_ONLINE"},
    {57664, "IDS_MENU_HELP_ABOUT"},
    {32900, "IDS_MENU_HELP_USER"},
    {32785, "IDS_MENU_HELP_HELP"},
};

// The statistics tab a View command toggles, -1 for any other command.
int TabOfCommand(int id)
{
    using namespace shellid;
    // The numbers are the tab indexes passed to IStatisticsPane, so they must stay below its
    // kTabCount. OnUpdateCommand and OnCommand both use this mapping, which keeps a tick and its
    // toggle on the same tab.
    switch (id) {
    case ID_VIEW_OUTPUTALARM: return 0;
    case ID_VIEW_OUTPUTSELECTPARA: return 1;
    case ID_VIEW_OUTPUTWND: return 2;
    case ID_VIEW_PROPERTIESWND: return 3;
    case ID_VIEW_HISTORYALARM: return 4;
    case ID_VIEW_OUTPUTALARMHANDLE: return 5;
    case ID_VIEW_OUTPUTUNIT: return 6;
    default: return -1;
    }
}

// Gives the keyboard focus to root or to the first of its widgets that takes it.
void FocusFirst(QWidget* root)
{
    if (!root)
        return;
    // Only widgets reachable with the Tab key count; one that takes focus by click alone is passed
    // over. If nothing below root qualifies, root itself gets the focus at the end.
    if (root->focusPolicy() & Qt::TabFocus) {
        root->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    root->setFocus(Qt::ShortcutFocusReason);
}

} // namespace

CMainFrame* GetMainFrame() { return g_frame; }

const std::vector<int>& CMainFrame::ToolBarButtons()
{
    static const std::vector<int> buttons = {32841, 32840, 32784, 32783, 0,     32813, 32814, 32815,
                                             32838, 0,     134,   149,   220,   222,   0,     225,
                                             150,   223,   0,     32816, 32812, 0,     32785, 32839};
    return buttons;
}

// ---------------------------------------------------------------------------------------------
// Construction and end

CMainFrame::CMainFrame(CKivoraApp* app) : QMainWindow(nullptr), app_(app)
{
    // A second frame does not take the place of the first, and the destructor clears the pointer
    // only when it still names the frame being destroyed.
    if (!g_frame)
        g_frame = this;
    setObjectName(QStringLiteral("MainFrame"));
    LoadSoftSettings();
    // The store's global project pointer: nothing reads it, but it is the frame's while it lives.
    if (!g_pProjectFile)
        g_pProjectFile = new CProjectAllFile;
    bAlarmHandleTab = true;
    bUnitTab = true;
    bTabShown.fill(false);
    const CKXLanHandle* lan = app_ ? app_->GetLanHandle() : nullptr;
    // The caption never shows a document's name.
    if (lan)
        setWindowTitle(lan->GetSoftTitle() + u' ' + lan->GetSoftVersion());
    setWindowIcon(ProgramIcon());
}

CMainFrame::~CMainFrame()
{
    // From here on nothing calls back into the frame: its parts may still signal while they go.
    if (idleTimer_)
        killTimer(idleTimer_);
    if (errorTimer_)
        killTimer(errorTimer_);
    // findChildren goes down through all levels, so this also cuts the panes' visibilityChanged
    // connections. Otherwise hiding or deleting a pane below would call UpdateCommandUI on a frame
    // that is being taken down.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (toolBar_) {
        toolBar_->SetOwner(nullptr);
        toolBar_->SetPromptTarget(nullptr);
    }
    if (g_frame == this)
        g_frame = nullptr;
    typeCheckTimer_.stop();

    delete g_pProjectFile;
    g_pProjectFile = nullptr;
    // The drives stop before anything they report to goes; then nothing posts here any more. No
    // view keeps a drive that is freed.
    CMachineManager* list = GetMachineManager();
    // The observer goes first, so that CloseProject below reports nothing to this frame. Then the
    // views release each drive while the list still holds it, and only after that is the project
    // closed.
    list->RemoveObserver(this);
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        CMachine* machine = list->GetMachine(i);
        shellviews::ForEachMachineView([machine](IMachineView* view) { view->ReleaseMachine(machine, nullptr); });
    }
    pCurMachine = nullptr;
    list->CloseProject();
    if (GetMachineNotifyWindow() == this)
        SetMachineNotifyWindow(nullptr);
    delete pFindDlg.data();
    // Then the panes and the toolbar, while the frame is still whole.
    delete projectPane_;
    // Deleting a child here also takes it off the frame's child list. Left in the list, it would
    // be deleted only by the base class destructor, when the frame's own members are already gone.
    delete runParamPane_;
    delete bottomPane_;
    delete toolBar_;
}

QString CMainFrame::Text(const char* key) const
{
    const CKXLanHandle* lan = app_ ? app_->GetLanHandle() : nullptr;
    return lan ? lan->LoadIniString(QLatin1String(key)) : QString();
}

// The order matters. Menus come before the toolbar and the accelerators, because MakeAction takes
// the checkable flag only when it first makes an action. LocalizeMenu follows
// CProjectCommands::Install so that actions made by then get their texts. RestoreWorkspace needs
// the toolbar and the panes to exist with their object names, by which Qt matches a stored layout.
// A failure to make the panes returns false before the observer, the notification window and the
// idle timer are set up.
bool CMainFrame::LoadFrame()
{
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MdiArea"));
    mdiArea_->setViewMode(QMdiArea::TabbedView);
    mdiArea_->setTabPosition(QTabWidget::North);
    mdiArea_->setTabsClosable(false);
    mdiArea_->setTabsMovable(false);
    mdiArea_->setDocumentMode(true);
    setCentralWidget(mdiArea_);

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    if (!CreateDockingWindows())
        return false;
    CreateAccelerators();
    CProjectCommands::Install(this, app_);
    LocalizeMenu();
    RestoreWorkspace();

    typeCheckTimer_.setInterval(kTypeCheckMs);
    connect(&typeCheckTimer_, &QTimer::timeout, this, &CMainFrame::CheckModelTypes);
    // The handlers are in place before the frame becomes the notification window, because
    // DispatchMachineMessage drops a message that has none.
    InstallMachineHandlers();
    GetMachineManager()->AddObserver(this);
    SetMachineNotifyWindow(this);
    // The window comes up maximised whatever geometry RestoreWorkspace has applied.
    showMaximized();
    // The restored layout may have shown or hidden the statistics pane without regard to its tabs,
    // so the two are brought into line here.
    SyncBottomPane();
    UpdateCommandUI();
    ShowIdlePrompt();
    idleTimer_ = startTimer(kIdleUpdateMs);
    return true;
}

// There is one action per id: a later call returns the existing one and ignores its checkable
// argument. A menu item, its toolbar button and its shortcut therefore share enabled state, tick
// and text, and all of them end in OnCommand with the id captured here.
QAction* CMainFrame::MakeAction(int id, bool checkable)
{
    if (QAction* existing = Action(id))
        return existing;
    auto* action = new QAction(this);
    action->setData(id);
    action->setObjectName(QStringLiteral("command_%1").arg(id));
    action->setCheckable(checkable);
    action->setIcon(CommandIcon(id));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_.insert(id, action);
    return action;
}

void CMainFrame::CreateMenus()
{
    using namespace shellid;
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    // An id of 0 makes a separator, as it does in the toolbar's list. The checkable flag holds for
    // all ids of one call, which is why ticked and plain items are added in separate calls.
    auto add = [this](QMenu* menu, std::initializer_list<int> ids, bool checkable = false) {
        for (int id : ids) {
            if (id == 0)
                menu->addSeparator();
            else
                menu->addAction(MakeAction(id, checkable));
        }
    };
    // The loop variable is a reference to the pointer, so each new menu is stored in menus_. The
    // position decides the title, taken from kMenuKeys at the same index; until LocalizeMenu runs
    // the titles are empty. The states are refreshed each time a menu is about to open, since the
    // idle timer serves only the toolbar.
    for (QMenu*& menu : menus_) {
        menu = bar->addMenu(QString());
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    }
    add(menus_[0], {ID_PRO_NEW, ID_PRO_OPEN, ID_PRO_CLOSE, ID_PRO_SAVE_AS, 0, ID_PRO_EXIT});

    add(menus_[1], {ID_VIEW_CLASSVIEW, ID_VIEW_RUNPARA}, true);
    statisticsMenu_ = menus_[1]->addMenu(QString());
    connect(statisticsMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    add(statisticsMenu_,
        {ID_VIEW_TOTAL, ID_VIEW_OUTPUTSELECTPARA, ID_VIEW_OUTPUTALARM, ID_VIEW_OUTPUTWND, ID_VIEW_PROPERTIESWND,
         ID_VIEW_HISTORYALARM, ID_VIEW_OUTPUTALARMHANDLE, ID_VIEW_OUTPUTUNIT},
        true);
    menus_[1]->addSeparator();
    add(menus_[1], {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}, true);
    languageMenu_ = menus_[1]->addMenu(QString());
    connect(languageMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);

    add(menus_[2], {ID_FUNCCODE_COMPARE, ID_FUNCCODE_FIND, ID_SOFT_SET, ID_PASSWORD, 0, ID_OPERATOR_RESETVIEW});
    add(menus_[3], {ID_OPERATE_ADD, ID_OPERATE_DEL, 0, ID_OPERATE_ONLINE, ID_OPERATE_OFFLINE});
    add(menus_[4], {ID_APP_ABOUT, ID_HELP_USER, ID_HELP_HELP});
}

QMenu* CMainFrame::Menu(int position) const
{
    return position >= 0 && position < static_cast<int>(menus_.size()) ? menus_[position] : nullptr;
}

void CMainFrame::CreateToolBar()
{
    toolBar_ = new CMFCToolBarToolTip(this, app_ ? app_->GetLanHandle() : nullptr);
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setWindowTitle(Text("IDS_TOOLBAR_STANDARD"));
    toolBar_->setIconSize(QSize(20, 20));
    toolBar_->SetOwner(this);
    toolBar_->SetPromptTarget(this);
    // For ids already on a menu this returns the menu's own action, so the checkable pane commands
    // keep their ticks on the toolbar. ToolBarButtons gives the order.
    toolBar_->LoadToolBar(ToolBarButtons(), [this](int id) { return MakeAction(id); });
    addToolBar(Qt::TopToolBarArea, toolBar_);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    prompt_ = new QLabel(bar);
    prompt_->setObjectName(QStringLiteral("PromptPane"));
    // The prompt has the stretch and takes what the event pane leaves. In a frame 1200 pixels wide
    // the event pane is fixed at 800, and resizeEvent renews that width.
    bar->addWidget(prompt_, 1);

    eventPane_ = new QWidget(bar);
    eventPane_->setObjectName(QStringLiteral("EventPane"));
    eventPane_->setProperty("ctrlId", shellid::ID_INDICATOR_ERROR);
    eventIcon_ = new QLabel(eventPane_);
    eventIcon_->setObjectName(QStringLiteral("EventIcon"));
    eventIcon_->setPixmap(EventPaneIcon());
    eventIcon_->hide(); // a warning sign over an empty pane would point at no event
    eventText_ = new QLabel(eventPane_);
    QPalette red = eventText_->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    eventText_->setPalette(red);
    auto* layout = new QHBoxLayout(eventPane_);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(eventIcon_);
    layout->addWidget(eventText_, 1);
    bar->addPermanentWidget(eventPane_);
    eventPane_->setFixedWidth(width() * 2 / 3);
    strErrorText.clear();
    strErrorTip.clear();
    bErrorShown = false;
    nErrorTicks = 0;
}

bool CMainFrame::CreateDockingWindows()
{
    auto makeDock = [this](const char* captionKey, const char* name) {
        auto* dock = new QDockWidget(Text(captionKey), this);
        // The object name is what saveState stores a pane under, so renaming one would detach it
        // from the layouts already stored.
        dock->setObjectName(QString::fromLatin1(name));
        return dock;
    };
    const QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable;

    projectPane_ = makeDock("IDS_CMainFrame_str30", "ProjectPane");
    auto* project = new CProjectView(projectPane_);
    project->SetOpenHandler([this](int drive, int kind, const QString& text) { OpenTreeItem(drive, kind, text); });
    projectPane_->setWidget(project);

    bottomPane_ = makeDock("IDS_CMainFrame_str31", "StatisticsPane");
    IShellViewFactory* factory = shellviews::Factory();
    IStatisticsPane* statistics = factory ? factory->CreateStatisticsPane(bottomPane_) : nullptr;
    // The statistics pane is required: with no factory, or one that gives no pane, the frame does
    // not load. It is registered with SetStatistics before any command can look for it through
    // shellviews::Statistics.
    if (!statistics)
        return false;
    shellviews::SetStatistics(statistics);
    bottomPane_->setWidget(statistics->Widget());

    runParamPane_ = new CPaneRunParam(Text("IDS_CMainFrame_str8"), this);
    runParamPane_->setObjectName(QStringLiteral("RunParamPane"));
    if (!runParamPane_->OnCreate())
        return false;

    for (QDockWidget* dock : {projectPane_, bottomPane_, static_cast<QDockWidget*>(runParamPane_)}) {
        dock->setFeatures(features);
        // A pane can also be closed with its own button, which does not pass through OnCommand.
        // This connection keeps the ticks in the View menu right in that case too.
        connect(dock, &QDockWidget::visibilityChanged, this, [this] { UpdateCommandUI(); });
    }
    // The project pane runs the full height on the left, the run-parameter pane below it; the
    // statistics pane spans the rest below. A project tree wide enough to show every drive's state
    // and the control panel (a form some 890 pixels wide) do not both fit beside a third pane on
    // the right of a 1366-pixel screen: the run-parameter pane shares the project pane's column.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::TopRightCorner, Qt::RightDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, projectPane_);
    addDockWidget(Qt::BottomDockWidgetArea, bottomPane_);
    // Being the second pane added to the left area, it is stacked below the project pane.
    addDockWidget(Qt::LeftDockWidgetArea, runParamPane_);
    // RestoreWorkspace clears this when a stored layout is taken over; if it is still set at the
    // first showEvent, the default sizes are applied.
    defaultDockSizes_ = true;
    return true;
}

void CMainFrame::CreateAccelerators()
{
    using namespace shellid;
    const std::pair<int, QKeySequence> keys[] = {
        {ID_ACCESS_ON, QKeySequence(Qt::Key_F3)},    {ID_ACCESS_OFF, QKeySequence(Qt::Key_F4)},
        {ID_FULL_SCREEN, QKeySequence(Qt::Key_F11)}, {ID_HELP_HELP, QKeySequence(Qt::Key_F1)},
        {ID_NEXT_PANE, QKeySequence(Qt::Key_F6)},    {ID_PREV_PANE, QKeySequence(Qt::SHIFT | Qt::Key_F6)},
    };
    for (const auto& [id, key] : keys) {
        // F1 finds the help item's action made by CreateMenus, so the shortcut shows in that menu;
        // a command on no menu, such as the F6 pane change, gets its action here.
        QAction* action = MakeAction(id);
        action->setShortcut(key);
        // On the frame itself too, so that the keys work while the menu bar is hidden (full screen).
        addAction(action);
    }
}

// ---------------------------------------------------------------------------------------------
// Menus

void CMainFrame::LocalizeMenu()
{
    for (int i = 0; i < static_cast<int>(menus_.size()); ++i)
        if (menus_[i])
            menus_[i]->setTitle(Text(kMenuKeys[i]));
    for (const CommandKey& k : kItemKeys) {
        QAction* action = Action(k.id);
        if (!action)
            continue; // not on the menu
        const QString text = Text(k.key);
        action->setText(text);
        // Exit gets an empty status tip, which event() answers with the idle prompt, so pointing
        // at it shows no prompt of its own.
        action->setStatusTip(k.id == shellid::ID_PRO_EXIT ? QString() : text);
    }
    if (statisticsMenu_)
        statisticsMenu_->setTitle(Text("IDS_MENU_VIEW_TOTAL"));
    if (languageMenu_)
        languageMenu_->setTitle(Text("IDS_MENU_VIEW_LAN"));
    FillLanguageMenu();
    // This has to follow the loop above: OnUpdateCommand supplies the exit item's text with "(&X)"
    // added, and the loop has just set it without. A text of "Exit" becomes "Exit(&X)".
    UpdateCommandUI();
}

void CMainFrame::FillLanguageMenu()
{
    if (!languageMenu_)
        return;
    for (QAction* old : languageMenu_->actions()) {
        // The old action leaves actions_ before the menu is refilled; otherwise MakeAction would
        // find it under the same id and hand back an action that is about to be deleted.
        // deleteLater puts the deletion off until control is back in the event loop, in case the
        // action is just then being triggered.
        actions_.remove(old->data().toInt());
        languageMenu_->removeAction(old);
        old->deleteLater();
    }
    CKXLanHandle* lan = app_ ? app_->GetLanHandle() : nullptr;
    if (!lan)
        return;
    const tagLanguage* current = lan->CurrentLanguage();
    for (int i = 0; i < lan->LanguageCount(); ++i) {
        tagLanguage* language = lan->GetLanaugeByIndex(i);
        // The third language has i = 2 and so the id ID_LANGUAGE_FIRST + 2. The id is also written
        // into the language record, where OnLanguageCommand and OnUpdateCommand look for it.
        const int id = shellid::ID_LANGUAGE_FIRST + i;
        language->nMenuID = id;
        QAction* action = MakeAction(id, true);
        action->setText(language->strName);
        action->setIcon(QIcon());
        action->setChecked(current && current->strCode == language->strCode);
        languageMenu_->addAction(action);
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

void CMainFrame::SetCommandHandler(int id, CommandHandler run, UpdateHandler update)
{
    // A registered pair replaces an earlier one for the id and comes before the frame's own
    // handling, because OnCommand and OnUpdateCommand search handlers_ first. MakeAction sees to
    // it that the command has an action for UpdateCommandUI to refresh.
    handlers_[id] = {std::move(run), std::move(update)};
    MakeAction(id);
}

// isVisible would be false for every part while the frame itself is not shown, as during
// LoadFrame. isVisibleTo tells whether the part would be seen once its window is, which is what
// the ticks and toggles need.
bool CMainFrame::IsShown(const QWidget* widget) { return widget && widget->isVisibleTo(widget->window()); }

// Fills in the state of one command and returns true, or returns false when nothing here decides
// it; the callers then treat the command as enabled. OnCommand also uses it to refuse a disabled
// command, so whatever is disabled here cannot be run by a shortcut either.
bool CMainFrame::OnUpdateCommand(int id, CCmdUI& ui)
{
    using namespace shellid;
    if (auto h = handlers_.find(id); h != handlers_.end()) {
        // A handler registered without an update function ends the search as well: the cases below
        // are not consulted, and the command stays enabled.
        if (!h->second.second)
            return false;
        h->second.second(ui);
        return true;
    }
    const CKXLanHandle* lan = app_ ? app_->GetLanHandle() : nullptr;
    if (lan && id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_FIRST + lan->LanguageCount()) {
        const tagLanguage* current = lan->CurrentLanguage();
        ui.SetCheck(current && current->nMenuID == id);
        return true;
    }
    switch (id) {
    case ID_VIEW_CLASSVIEW: ui.SetCheck(IsShown(projectPane_)); return true;
    case ID_VIEW_RUNPARA: ui.SetCheck(IsShown(runParamPane_)); return true;
    case ID_VIEW_TOTAL: ui.SetCheck(IsShown(bottomPane_)); return true;
    case ID_VIEW_TOOLBAR:
        ui.SetText(Text("IDS_VIEW_TOOLBAR"));
        ui.SetCheck(IsShown(toolBar_));
        return true;
    case ID_VIEW_STATUS_BAR:
        ui.SetText(Text("IDS_VIEW_STATUS_BAR"));
        ui.SetCheck(IsShown(statusBar()));
        return true;
    case ID_PRO_EXIT: ui.SetText(Text("IDS_APP_EXIT") + QStringLiteral("(&X)")); return true;
    default: break;
    }
    if (const int tab = TabOfCommand(id); tab >= 0) {
        const IStatisticsPane* pane = shellviews::Statistics();
        ui.SetCheck(pane && pane->IsTabVisible(tab));
        // Two of the tabs have a flag of their own that can disable the command; the tick is set
        // independently of it.
        if (id == ID_VIEW_OUTPUTALARMHANDLE)
            ui.Enable(bAlarmHandleTab);
        if (id == ID_VIEW_OUTPUTUNIT)
            ui.Enable(bUnitTab);
        return true;
    }
    return false;
}

void CMainFrame::UpdateCommandUI()
{
    // The loop walks actions_ while update handlers run, so such a handler must not register a new
    // command: MakeAction would insert into the container being walked.
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        QAction* action = it.value();
        CCmdUI ui(it.key());
        if (OnUpdateCommand(it.key(), ui)) {
            action->setEnabled(ui.IsEnabled());
            // setChecked emits toggled but not triggered, so refreshing a tick does not come back
            // into OnCommand.
            if (action->isCheckable())
                action->setChecked(ui.IsChecked());
            if (ui.HasText())
                action->setText(ui.Text());
        } else {
            action->setEnabled(true); // no update handler: the item stays enabled
        }
    }
}

void CMainFrame::OnCommand(int id)
{
    using namespace shellid;
    // A command that its update handler disables does nothing, however it was given.
    CCmdUI state(id);
    if (OnUpdateCommand(id, state) && !state.IsEnabled()) {
        // Qt flips a checkable action before it emits triggered. Every way out of this method
        // refreshes the states, so that the tick again shows what is really visible or chosen,
        // even when the command did nothing.
        UpdateCommandUI();
        return;
    }
    if (auto h = handlers_.find(id); h != handlers_.end()) {
        // A pair may hold only an update function. The command then runs nothing, but it still
        // counts as handled and does not reach the built-in cases.
        if (h->second.first)
            h->second.first();
        UpdateCommandUI();
        return;
    }
    // This is false too when the user declines the change or picks the current language. The id
    // then falls through to the default case, and the last refresh moves the tick back to the
    // current language.
    if (OnLanguageCommand(id)) {
        UpdateCommandUI();
        return;
    }
    if (const int tab = TabOfCommand(id); tab >= 0) {
        ToggleStatisticsTab(tab);
    } else {
        switch (id) {
        case ID_VIEW_CLASSVIEW: TogglePane(projectPane_); break;
        case ID_VIEW_RUNPARA: TogglePane(runParamPane_); break;
        case ID_VIEW_TOTAL: OnViewTotal(); break;
        case ID_VIEW_TOOLBAR: toolBar_->setVisible(!IsShown(toolBar_)); break;
        case ID_VIEW_STATUS_BAR: statusBar()->setVisible(!IsShown(statusBar())); break;
        case ID_PRO_EXIT: close(); break;
        case ID_FULL_SCREEN:
            // Through the oscilloscope, which divides its window again; nothing without it.
            if (IOsciListBar* bar = shellviews::OsciListBar())
                bar->OnFullScreen();
            break;
        case ID_OPERATOR_RESETVIEW: OnResetView(); break;
        case ID_APP_ABOUT:
            if (app_)
                app_->OnAppAbout();
            break;
        case ID_NEXT_PANE: CyclePane(1); break;
        case ID_PREV_PANE: CyclePane(-1); break;
        default: break; // a command of a later part of the program, not handled yet
        }
    }
    UpdateCommandUI();
}

void CMainFrame::TogglePane(QDockWidget* pane)
{
    if (!pane)
        return;
    if (IsShown(pane)) {
        pane->hide();
    } else {
        pane->show();
        // A pane tabbed together with another may be shown behind it; raise brings it to the
        // front.
        pane->raise();
    }
}

void CMainFrame::ToggleStatisticsTab(int tab)
{
    IStatisticsPane* pane = shellviews::Statistics();
    if (!pane)
        return;
    if (pane->IsTabVisible(tab))
        pane->HideTab(tab);
    else
        pane->ShowTab(tab);
    // Showing the first tab has to bring the pane up, and hiding the last one has to take it away.
    SyncBottomPane();
}

void CMainFrame::OnViewTotal()
{
    IStatisticsPane* pane = shellviews::Statistics();
    if (IsShown(bottomPane_)) {
        bottomPane_->hide();
        // The tabs are hidden along with the pane, so their commands lose their ticks too; the
        // other branch asks the pane to bring its tabs back.
        if (pane)
            pane->HideAllTabs();
    } else {
        bottomPane_->show();
        if (pane)
            pane->RestoreTabs();
    }
}

void CMainFrame::SyncBottomPane()
{
    const IStatisticsPane* pane = shellviews::Statistics();
    if (!pane || !bottomPane_)
        return;
    // The rule is that the pane is shown exactly when at least one tab is visible. The first
    // visible tab settles it; only when the loop finds none is the pane hidden.
    for (int tab = 0; tab < IStatisticsPane::kTabCount; ++tab) {
        if (pane->IsTabVisible(tab)) {
            if (!IsShown(bottomPane_))
                bottomPane_->show();
            return;
        }
    }
    if (IsShown(bottomPane_))
        bottomPane_->hide();
}

void CMainFrame::CyclePane(int step)
{
    // The cycle runs through the document area, project, run-parameter and statistics panes,
    // leaving out the docks that are hidden, so its length changes with the layout.
    std::vector<QWidget*> panes;
    if (mdiArea_)
        panes.push_back(mdiArea_);
    for (QDockWidget* dock : {projectPane_, static_cast<QDockWidget*>(runParamPane_), bottomPane_})
        if (IsShown(dock))
            panes.push_back(dock);
    if (panes.empty())
        return;
    const int n = static_cast<int>(panes.size());
    const QWidget* focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < n; ++i)
        if (focus && (panes[i] == focus || panes[i]->isAncestorOf(focus)))
            current = i;
    // The added n keeps the result in range, since % gives a negative result for a negative left
    // side: with four panes, current 0 and step -1, -1 % 4 is -1, plus 4 is 3, the last pane. If
    // no pane has the focus, a forward step starts at 0 and a backward one at n - 1.
    const int next = current < 0 ? (step > 0 ? 0 : n - 1) : ((current + step) % n + n) % n;
    QWidget* target = panes[next];
    // With a child window open, the focus goes to its content and not to the document area around
    // it.
    if (target == mdiArea_ && mdiArea_->activeSubWindow())
        target = mdiArea_->activeSubWindow()->widget();
    FocusFirst(target);
}

void CMainFrame::ForgetChildFrame(QMdiSubWindow* frame)
{
    // Clears the remembered pointer to a child frame that is going away. Any other frame, or null,
    // changes nothing.
    if (frame && pParaFrame == frame)
        pParaFrame = nullptr;
    else if (frame && pControlFrame == frame)
        pControlFrame = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Full screen

void CMainFrame::ToggleFullScreen()
{
    if (!bFullScreen) {
        menuBar()->hide();
        // Each part's visibility is noted before it is hidden, so that a pane the user had already
        // closed stays closed on the way back.
        toolBarWasShown_ = IsShown(toolBar_);
        runParamWasShown_ = IsShown(runParamPane_);
        projectWasShown_ = IsShown(projectPane_);
        bottomWasShown_ = IsShown(bottomPane_);
        for (QWidget* w : {static_cast<QWidget*>(toolBar_), static_cast<QWidget*>(runParamPane_),
                           static_cast<QWidget*>(projectPane_), static_cast<QWidget*>(bottomPane_)})
            if (w)
                w->hide();
        // Geometry and window state are taken before showFullScreen changes them; taken later they
        // would describe the full screen, and there would be nothing to return to.
        wpSaved = saveGeometry();
        statesSaved = windowState();
        bFullScreen = true;
        showFullScreen();
    } else {
        menuBar()->show();
        if (toolBarWasShown_)
            toolBar_->show();
        if (runParamWasShown_)
            runParamPane_->show();
        if (projectWasShown_)
            projectPane_->show();
        if (bottomWasShown_)
            bottomPane_->show();
        bFullScreen = false;
        // The full-screen bit is masked out in case the saved state had it. The geometry is
        // restored next, and the window is then shown maximised or normal, as it was before.
        setWindowState(statesSaved & ~Qt::WindowFullScreen);
        restoreGeometry(wpSaved);
        if (statesSaved & Qt::WindowMaximized)
            showMaximized();
        else
            showNormal();
    }
    UpdateCommandUI();
}

// ---------------------------------------------------------------------------------------------
// Status bar

void CMainFrame::SetMessageText(const QString& text)
{
    if (prompt_)
        prompt_->setText(text);
}

void CMainFrame::ShowIdlePrompt() { SetMessageText(Text("IDS_IDLEMESSAGE")); }

QString CMainFrame::MessageText() const { return prompt_ ? prompt_->text() : QString(); }

void CMainFrame::ShowEventText(const QString& text)
{
    strErrorText = text;
    strErrorTip = text;
    if (eventText_)
        eventText_->setText(strErrorText);
    if (eventIcon_)
        eventIcon_->setVisible(!strErrorText.isEmpty());
    if (eventPane_)
        eventPane_->setToolTip(strErrorTip);
    // Each new event starts the display time again. The timer is started only when none is
    // running, so a burst of events shares one timer and the last text stays for the full time.
    nErrorTicks = 0;
    if (!bErrorShown) {
        bErrorShown = true;
        errorTimer_ = startTimer(kErrorTimerMs);
    }
}

void CMainFrame::OnTimer(int id)
{
    // The id is the frame's own constant, not the number startTimer returned; timerEvent
    // translates the one into the other.
    if (id != kErrorTimerId)
        return;
    // The count is raised before the test, so a limit of 3 would keep the text for ticks 1 to 3
    // and clear it on tick 4. The timer then stops until ShowEventText starts it again.
    if (++nErrorTicks > kErrorClearTicks) {
        // The text goes with its icon; the tip keeps the last event for whoever looks for it.
        strErrorText.clear();
        if (eventText_)
            eventText_->clear();
        if (eventIcon_)
            eventIcon_->hide();
        nErrorTicks = 0;
        bErrorShown = false;
        if (errorTimer_)
            killTimer(errorTimer_);
        errorTimer_ = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Exits

bool CMainFrame::OnClose()
{
    // Without an open project there is nothing to confirm and the close goes ahead. With one, any
    // answer but Yes returns false, before the oscilloscope has been touched.
    if (GetMachineManager()->IsProjectOpen()) {
        if (KXMessageBoxWithCaption(Text("IDS_CMainFrame_str18"), Text("IDS_CMainFrame_str19"), MsgButtons::YesNo,
                                    MsgIcon::Question, this) != MsgAnswer::Yes)
            return false;
        if (IOsciView* osci = shellviews::OsciView()) {
            osci->OnMainClose();
            // OnMainClose already ends an acquisition; the stop is for one that still runs.
            if (osci->IsRunning())
                osci->StopAcquisition();
        }
    }
    return true;
}

void CMainFrame::OnResetView()
{
    // A running acquisition refuses the reset outright, before any question is asked and before
    // any view is closed.
    if (shellviews::IsOsciRunning()) {
        KXMessageBox(Text("IDS_CMainFrame_str37"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    if (KXMessageBox(Text("IDS_CMainFrame_str34"), MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
        return;
    if (app_)
        app_->SetLayoutReset(1);
    CloseProjectViews();
    close();
}

// True means the command has been dealt with, including the cases where a message explained why
// nothing changed. False means that the id is no language, the language is already current, or the
// user declined.
bool CMainFrame::OnLanguageCommand(int id)
{
    CKXLanHandle* lan = app_ ? app_->GetLanHandle() : nullptr;
    // A handler can only have come from app_, so past this test app_ is known not to be null and
    // is used below without a check.
    if (!lan)
        return false;
    const int count = lan->LanguageCount();
    if (id < shellid::ID_LANGUAGE_FIRST || id > shellid::ID_LANGUAGE_FIRST + count)
        return false;
    const tagLanguage* chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i)
        if (lan->GetLanaugeByIndex(i)->nMenuID == id)
            chosen = lan->GetLanaugeByIndex(i);
    const tagLanguage* current = lan->CurrentLanguage();
    if (!chosen || (current && current->strCode == chosen->strCode))
        return false;
    if (shellviews::IsOsciRunning()) {
        KXMessageBox(Text("IDS_CMainFrame_str37"), MsgButtons::Ok, MsgIcon::Warning, this);
        return true;
    }
    if (KXMessageBox(Text("IDS_CMainFrame_str33"), MsgButtons::YesNo, MsgIcon::Question, this) != MsgAnswer::Yes)
        return false;
    // The texts are copied before LoadLanguage, because chosen and current point at records of the
    // handler that is about to load. Nothing after the load reads through those two pointers.
    const QString code = chosen->strCode;
    const QString name = chosen->strName;
    const QString before = current ? current->strCode : QString();
    lan->LoadLanguage(lan->GetSettingIniPathName(), app_->GetAppDir(), code);
    // Success is judged by asking the handler which language is current now. Case is ignored, so
    // "EN" and "en" count as the same code.
    const tagLanguage* loaded = lan->CurrentLanguage();
    if (!loaded || loaded->strCode.compare(code, Qt::CaseInsensitive) != 0) {
        // A language that does not load is never stored: the next start would stop at it.
        KXMessageBox(Text("IDS_CMainFrame_str41").arg(name), MsgButtons::Ok, MsgIcon::Warning, this);
        return true;
    }
    if (!WriteLanguageCode(code)) {
        // The next start would come up in the old language: the program goes on in it as it was.
        if (!before.isEmpty())
            lan->LoadLanguage(lan->GetSettingIniPathName(), app_->GetAppDir(), before);
        KXMessageBox(Text("IDS_CMainFrame_str42"), MsgButtons::Ok, MsgIcon::Warning, this);
        return true;
    }
    // With the project closed the close asks nothing; the new language applies at the next start.
    CloseProjectViews();
    close();
    return true;
}

// The title serves as the application name of the settings, so it has to pass this check first.
// Saving and restoring both ask here, which means that a title that fails is neither written nor
// read.
bool CMainFrame::CanStoreWorkspace() const { return app_ && IsSafeSettingsName(app_->GetTitle()); }

void CMainFrame::SaveWorkspace()
{
    if (!CanStoreWorkspace())
        return;
    QSettings settings(QString::fromLatin1(CKivoraApp::kOrganization), app_->GetTitle());
    // The version number is stored with the layout, and restoreState has to be given the same one
    // to accept it.
    settings.setValue(QLatin1String(kStateKey), saveState(kWorkspaceVersion));
    settings.setValue(QLatin1String(kGeometryKey), saveGeometry());
}

void CMainFrame::RestoreWorkspace()
{
    if (!CanStoreWorkspace())
        return;
    QSettings settings(QString::fromLatin1(CKivoraApp::kOrganization), app_->GetTitle());
    const QByteArray geometry = settings.value(QLatin1String(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // restoreState returns false for a layout stored under another version. With kWorkspaceVersion
    // at 2, one stored as 1 is refused, defaultDockSizes_ stays true and showEvent applies the
    // default sizes; the geometry above is restored either way.
    const QByteArray state = settings.value(QLatin1String(kStateKey)).toByteArray();
    if (!state.isEmpty() && restoreState(state, kWorkspaceVersion))
        defaultDockSizes_ = false;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The exit command, the view reset and the language change all call close() and so arrive
    // here. An ignored event leaves the window open and the layout unsaved.
    if (!OnClose()) {
        event->ignore();
        return;
    }
    // The layout is stored as the user arranged it, not as full screen shows it.
    if (bFullScreen)
        ToggleFullScreen();
    SaveWorkspace();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Drives

void CMainFrame::PostMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam)
{
    // The drive's thread only packs the values; no handler runs in this call. The drive pointer is
    // passed on without being read, and customEvent unpacks the event later.
    KxPostEvent(this, new CMachineEvent(message, machine, serial, lParam));
}

// The work runs after this call has returned, so whatever it captures by reference or pointer must
// still exist by then.
void CMainFrame::PostToUiThread(std::function<void()> work) { KxPostEvent(this, new CUiWorkEvent(std::move(work))); }

void CMainFrame::SetMachineMessageHandler(unsigned message, MachineMessageHandler handler)
{
    // An empty handler removes the entry instead of being stored. DispatchMachineMessage can thus
    // call what it finds without a test; calling an empty std::function would throw.
    if (handler)
        messageHandlers_[message] = std::move(handler);
    else
        messageHandlers_.erase(message);
}

void CMainFrame::DispatchMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam)
{
    // A message without a handler is dropped. The drive pointer goes to the handler unchecked, so
    // the handler must make sure that the drive still exists before it reads it.
    auto it = messageHandlers_.find(message);
    if (it != messageHandlers_.end())
        it->second(machine, serial, lParam);
}

bool CMainFrame::OpenStartupProject(const QString& path)
{
    CMachineManager* list = GetMachineManager();
    // The views let go of the drives of a project still open before the opening frees them.
    if (list->IsProjectOpen())
        CloseProjectViews();
    if (!list->OpenProject(path)) {
        KXMessageBox(Text("IDS_CMainFrame_str38"), MsgButtons::Ok, MsgIcon::Warning, this);
        // Whatever a failed opening may have left behind is closed, and the command states are
        // then refreshed to match.
        list->CloseProject();
        UpdateCommandUI();
        return false;
    }
    ShowOpenedProject();
    UpdateCommandUI();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

bool CMainFrame::event(QEvent* event)
{
    KxTakeEvent(event);
    if (event->type() == QEvent::StatusTip) {
        // The prompts of the menus; leaving an item brings the idle prompt back.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (tip.isEmpty())
            ShowIdlePrompt();
        else
            SetMessageText(tip);
        // The base class would show the tip as a temporary status bar message, which covers the
        // prompt label. Taking the event here keeps menu and toolbar prompts in the one label.
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::customEvent(QEvent* event)
{
    // The event types are registered at run time, so they cannot be case labels. The casts below
    // rely on these comparisons, and anything else goes to the base class.
    if (event->type() == CMachineEvent::EventType()) {
        const auto* e = static_cast<CMachineEvent*>(event);
        DispatchMachineMessage(e->Message(), e->Machine(), e->Serial(), e->LParam());
        return;
    }
    if (event->type() == CUiWorkEvent::EventType()) {
        static_cast<CUiWorkEvent*>(event)->Run();
        return;
    }
    QMainWindow::customEvent(event);
}

void CMainFrame::timerEvent(QTimerEvent* event)
{
    // Qt's timer ids are not zero, so 0 stands for a timer that is not running.
    if (errorTimer_ && event->timerId() == errorTimer_) {
        OnTimer(kErrorTimerId);
        return;
    }
    if (idleTimer_ && event->timerId() == idleTimer_) {
        // Every 200 ms the toolbar asks its owner, this frame, for each button's state, so that
        // buttons follow changes no command caused. The menus wait until they are opened.
        if (toolBar_)
            toolBar_->OnUpdateCmdUI();
        return;
    }
    QMainWindow::timerEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The panes' first sizes, taken once the window has its size (a maximised window's is known
    // only now).
    if (defaultDockSizes_) {
        // Cleared first, so that a later show keeps the sizes the user has chosen. The zero timer
        // lets the events of this show be handled before the panes are resized, and having the
        // frame as its context drops the call if the frame is gone by then.
        defaultDockSizes_ = false;
        QTimer::singleShot(0, this, [this] {
            resizeDocks({projectPane_}, {kLeftPaneWidth}, Qt::Horizontal);
            resizeDocks({runParamPane_}, {kRunParamPaneHeight}, Qt::Vertical);
            resizeDocks({bottomPane_}, {kBottomPaneHeight}, Qt::Vertical);
        });
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A resize can come before CreateStatusBar has made the pane. The multiplication comes first
    // to keep the integer result exact: 1366 * 2 / 3 is 910, while 2 / 3 alone would be 0.
    if (eventPane_)
        eventPane_->setFixedWidth(width() * 2 / 3);
}
