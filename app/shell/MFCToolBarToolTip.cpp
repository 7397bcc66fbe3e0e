/*
 * Turns pointer moves and tool-tip requests over toolbar buttons into texts from the language
 * handler, and copies command states from the owner onto the buttons. The hover and tip paths
 * first find an action's index, then the command id in the action's data, then the key in a fixed
 * table. Moves arrive at the toolbar itself or, through an event filter put on each button as its
 * action is added, at a button; both ways end in OnMouseMove. The last index is kept there, so
 * that a prompt is sent only on a change, and OnMouseLeave resets it.
 */
#include "MFCToolBarToolTip.h"

#include "CmdUi.h"
#include "KXLanHandle.h"
#include "KivoraApp.h"
#include "MainFrame.h"

#include <QAction>
#include <QActionEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

namespace {

struct TipKey {
    int id;
    const char* key;
};

// The tip (and prompt) of every command the program's toolbars carry, and of a few menu-only
// commands that share the mechanism.
constexpr TipKey kTipKeys[] = {
    // main toolbar
    {32841, "IDS_MENU_OPERATE_ADD"},
    {32840, "IDS_MENU_OPERATE_DEL"},
    {32784, "IDS_MENU_OPERATE_ONLINE"},
    {32783, "IDS_MENU_OPERATE_OFFLINE"},
    {32813, "IDS_Pro_NEW"},
    {32814, "IDS_Pro_OPEN"},
    {32815, "IDS_Pro_CLOSE"},
    {32838, "IDS_FILE_SAVE_AS"},
    {134, "IDS_VIEW_CLASSVIEW"},
    {149, "IDS_VIEW_OUTPUTWND"},
    {220, "IDS_VIEW_OUTPUTALARM"},
    {222, "IDS_VIEW_OUTPUTSELECTPARA"},
    {225, "IDS_VIEW_RUNPARA"},
    {150, "IDS_VIEW_PROPERTIESWND"},
    {223, "IDS_VIEW_HistoryAlarm"},
    {32816, "IDS_FUNCCODE_COMPARE"},
    {32812, "IDS_FUNCCODE_FIND"},
    {32785, "IDS_MENU_HELP_HELP"},
    {32839, "IDS_APP_EXIT"}, // tip only: its prompt is empty
    // on no toolbar
    {32879, "IDS_VIEW_OUTPUTALARMHANDLE"},
    {32881, "IDS_VIEW_OUTPUTUNIT"},
    {32837, "IDS_OPERATOR_RESETVIEW"},
    {57664, "IDS_MENU_HELP_ABOUT"},
    // oscilloscope toolbar
    {32797, "IDS_OSC_TOOL_START_Str"},
    {32798, "IDS_OSC_TOOL_PAUSE_Str"},
    {32799, "IDS_OSC_TOOL_STOP_Str"},
    {32800, "IDS_OSC_TOOL_PREVIOUS_Str"},
    {32801, "IDS_OSC_TOOL_FORWARD_Str"},
    {32802, "IDS_OSC_TOOL_BACK_Str"},
    {32803, "IDS_OSC_TOOL_NEXT_Str"},
    {32804, "IDS_OSC_TOOL_SELECT_Str"},
    {32805, "IDS_OSC_TOOL_TIME_Str"},
    {32806, "IDS_OSC_TOOL_COUNTER_Str"},
    {32807, "IDS_OSC_TOOL_ADD_Str"},
    {32808, "IDS_OSC_TOOL_DEL_Str"},
    {32809, "IDS_OSC_TOOL_UP_Str"},
    {32810, "IDS_OSC_TOOL_DOWN_Str"},
    {32811, "IDS_OSC_TOOL_FAULT_Str"},
    {32844, "IDS_OSC_TOOL_OPEN_Str"},
    {32845, "IDS_OSC_TOOL_SAVE_Str"},
    {32907, "IDS_OSC_TOOL_PRINTPRE_Str"},
    {32906, "IDS_OSC_TOOL_PRINT_Str"},
    {32908, "IDS_OSC_TOOL_COLORSET_Str"},
    {32846, "IDS_OSC_TOOL_FULL_Str"},
    {32914, "IDS_OSC_TOOL_SD_OPEN_Str"},
};

constexpr int kExitId = 32839;

} // namespace

CMFCToolBarToolTip::CMFCToolBarToolTip(QWidget* parent, const CKXLanHandle* lan) : QToolBar(parent), lan_(lan)
{
    setMouseTracking(true);
}

// The fallback is looked up at each call, so a toolbar made without a handler picks up the
// application's as soon as there is one. With neither, TipText and PromptText give empty strings.
const CKXLanHandle* CMFCToolBarToolTip::Lan() const
{
    if (lan_)
        return lan_;
    CKivoraApp* app = GetKivoraApp();
    return app ? app->GetLanHandle() : nullptr;
}

const char* CMFCToolBarToolTip::KeyOf(int id)
{
    for (const TipKey& k : kTipKeys)
        if (k.id == id)
            return k.key;
    return nullptr;
}

// Exit (32839) is in the table, so TipText finds its key, but PromptText(32839) stays empty
// because of this test.
bool CMFCToolBarToolTip::HasPromptKey(int id) { return id != kExitId && KeyOf(id) != nullptr; }

QString CMFCToolBarToolTip::TipText(int id) const
{
    const char* key = KeyOf(id);
    const CKXLanHandle* lan = Lan();
    return key && lan ? lan->LoadIniString(QString::fromLatin1(key)) : QString();
}

QString CMFCToolBarToolTip::PromptText(int id) const { return HasPromptKey(id) ? TipText(id) : QString(); }

void CMFCToolBarToolTip::LoadToolBar(const std::vector<int>& ids, const std::function<QAction*(int)>& actionOf)
{
    for (int id : ids) {
        if (id == 0) {
            addSeparator();
        } else if (QAction* action = actionOf ? actionOf(id) : nullptr) {
            addAction(action);
        }
    }
}

QObject* CMFCToolBarToolTip::GetOwner() const { return owner_ ? owner_ : parent(); }

IMessageStringTarget* CMFCToolBarToolTip::PromptTarget() const
{
    if (promptTarget_)
        return promptTarget_;
    // A toolbar in a window that takes prompts itself reports there; in any other window the main
    // frame gets them, and callers check for null.
    if (auto* target = dynamic_cast<IMessageStringTarget*>(window()))
        return target;
    return GetMainFrame();
}

int CMFCToolBarToolTip::HitTest(const QPoint& pos) const
{
    const QList<QAction*> list = actions();
    for (int i = 0; i < list.size(); ++i) {
        const QWidget* w = widgetForAction(list[i]);
        // Qt hides the buttons that do not fit the toolbar while their actions stay in the list,
        // so visibility is checked as well as geometry.
        if (w && w->isVisible() && w->geometry().contains(pos))
            return i;
    }
    return -1;
}

int CMFCToolBarToolTip::CommandAt(int index) const
{
    const QList<QAction*> list = actions();
    if (index < 0 || index >= list.size() || list[index]->isSeparator())
        return 0;
    return list[index]->data().toInt();
}

int CMFCToolBarToolTip::IndexOfWidget(const QWidget* widget) const
{
    const QList<QAction*> list = actions();
    for (int i = 0; i < list.size(); ++i)
        if (widgetForAction(list[i]) == widget)
            return i;
    return -1;
}

void CMFCToolBarToolTip::OnMouseMove(const QPoint& pos)
{
    const int index = HitTest(pos);
    // lastIndex_ starts at -1, so entering over a gap sends nothing. Going from button 2 to a gap
    // gives index -1, command 0, no key and therefore an empty prompt.
    if (index == lastIndex_)
        return;
    lastIndex_ = index;
    // A gap, a separator or a button without a key clears the prompt.
    const QString text = PromptText(CommandAt(index));
    if (IMessageStringTarget* target = PromptTarget())
        target->SetMessageText(text);
}

void CMFCToolBarToolTip::OnMouseLeave()
{
    // Without the reset, coming back to the button last left would look like no change, and the
    // idle prompt would stay.
    lastIndex_ = -1;
    if (IMessageStringTarget* target = PromptTarget())
        target->ShowIdlePrompt();
}

bool CMFCToolBarToolTip::OnUserToolTip(int index, QString& text)
{
    const int id = CommandAt(index);
    if (KeyOf(id)) {
        text = TipText(id);
        if (IMessageStringTarget* target = PromptTarget())
            target->SetMessageText(text);
    }
    return true;
}

void CMFCToolBarToolTip::OnUpdateCmdUI()
{
    // An owner that is no command target gives null here, and then every button is enabled.
    auto* target = dynamic_cast<ICmdUiTarget*>(GetOwner());
    for (QAction* action : actions()) {
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        CCmdUI ui(id);
        if (target && target->OnUpdateCommand(id, ui)) {
            action->setEnabled(ui.IsEnabled());
            // setChecked does not emit triggered, so refreshing a tick never runs the command.
            if (action->isCheckable())
                action->setChecked(ui.IsChecked());
        } else {
            action->setEnabled(true); // no update handler: the button stays enabled
        }
    }
}

void CMFCToolBarToolTip::actionEvent(QActionEvent* event)
{
    // The base class makes the button for the new action, so it has to run before widgetForAction
    // can find one. Tracking makes the button report moves while no mouse button is pressed.
    QToolBar::actionEvent(event);
    if (event->type() != QEvent::ActionAdded)
        return;
    if (QWidget* button = widgetForAction(event->action())) {
        button->setMouseTracking(true);
        button->installEventFilter(this);
    }
}

bool CMFCToolBarToolTip::event(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        OnMouseLeave();
    return QToolBar::event(event);
}

void CMFCToolBarToolTip::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(event->position().toPoint());
    QToolBar::mouseMoveEvent(event);
}

bool CMFCToolBarToolTip::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QWidget*>(watched);
    if (!button || button->parentWidget() != this)
        return QToolBar::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
        // The event's position is relative to the button, while HitTest compares with geometries
        // in toolbar coordinates.
        OnMouseMove(button->mapToParent(static_cast<QMouseEvent*>(event)->position().toPoint()));
        break;
    case QEvent::StatusTip:
        // The prompts are this toolbar's own; a button's status tip would show the menu's prompt.
        return true;
    case QEvent::ToolTip: {
        const int index = IndexOfWidget(button);
        if (index < 0)
            break;
        // The button's own tip is the fallback: OnUserToolTip leaves it as it is when the command
        // has no key.
        QString text = button->toolTip();
        if (OnUserToolTip(index, text)) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, button);
            return true;
        }
        break;
    }
    default: break;
    }
    return QToolBar::eventFilter(watched, event);
}
