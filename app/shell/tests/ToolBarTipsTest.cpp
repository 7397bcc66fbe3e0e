// The toolbar's tips and prompts under a real pointer (QTest mouse moves on the offscreen
// platform), and the button states it asks of its owner.
#include "CmdUi.h"
#include "MFCToolBarToolTip.h"
#include "ShellTestSupport.h"

#include <QHelpEvent>
#include <QMdiArea>
#include <QToolTip>

using namespace shelltest;

namespace {

// Runs the real application on a temporary program folder and moves the pointer over its main
// window's toolbar, then checks what the toolbar reports. The toolbar sends its texts to a prompt
// target; the recorder here appends each one to a list, with a marker for the idle prompt so that
// it differs from an empty text. Expected texts are read from the application's own language
// handle. The last test instead builds a small toolbar by hand and checks which object decides the
// state of its buttons.
class Prompts : public IMessageStringTarget {
public:
    void SetMessageText(const QString& text) override { said.push_back(text); }
    void ShowIdlePrompt() override { said.push_back(QStringLiteral("<idle>")); }
    std::vector<QString> said;
};

class ToolBarTips : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        frame = app.Frame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        bar = frame->ToolBar();
        bar->SetPromptTarget(&prompts);
    }
    // The recorder is destroyed before the application, being declared after it, so the toolbar
    // must let go of it first.
    void TearDown() override { bar->SetPromptTarget(frame); }

    QWidget* Button(int id) const { return bar->widgetForAction(frame->Action(id)); }
    // Counts from zero: n drops only at separators, so 1 gives the second one. With too few
    // separators the result is null.
    QWidget* Separator(int n) const
    {
        for (QAction* a : bar->actions())
            if (a->isSeparator() && n-- == 0)
                return bar->widgetForAction(a);
        return nullptr;
    }
    void MoveTo(QWidget* w, QPoint offset = {}) { QTest::mouseMove(w, w->rect().center() + offset); }
    QString Text(const char* key) const { return app.Text(key); }

    ProgramFolder folder;
    // Declared after the folder, so the application exits while its files still exist.
    StartedApp app{folder};
    CMainFrame* frame = nullptr;
    CMFCToolBarToolTip* bar = nullptr;
    Prompts prompts;
};

TEST_F(ToolBarTips, APromptIsSentOncePerButtonEnteredAndClearedOverGapsAndForExit)
{
    MoveTo(Button(32813));
    MoveTo(Button(32813), QPoint(2, 1)); // within the same button: nothing new
    ASSERT_EQ(prompts.said, (std::vector<QString>{Text("IDS_Pro_NEW")}));
    EXPECT_EQ(bar->CommandAt(bar->LastIndex()), 32813);
    MoveTo(Button(32814));
    EXPECT_EQ(prompts.said.back(), Text("IDS_Pro_OPEN"));
    MoveTo(Separator(1));
    EXPECT_EQ(prompts.said.back(), QString());
    MoveTo(Button(223));
    EXPECT_EQ(prompts.said.back(), Text("IDS_VIEW_HistoryAlarm"));
    MoveTo(Button(32839)); // exit: no prompt of its own
    EXPECT_EQ(prompts.said.back(), QString());
    // Two buttons, the empty text over the separator, button 223, and the empty text for exit.
    EXPECT_EQ(prompts.said.size(), 5u);
    MoveTo(frame->MdiArea()); // leaving the toolbar
    EXPECT_EQ(prompts.said.back(), QStringLiteral("<idle>"));
    EXPECT_EQ(bar->LastIndex(), -1);
}

TEST_F(ToolBarTips, TheStatusBarShowsThePromptAndTheIdlePromptAfterwards)
{
    bar->SetPromptTarget(frame);
    MoveTo(Button(32841));
    EXPECT_EQ(frame->MessageText(), Text("IDS_MENU_OPERATE_ADD"));
    MoveTo(frame->MdiArea());
    EXPECT_EQ(frame->MessageText(), Text("IDS_IDLEMESSAGE"));
}

TEST_F(ToolBarTips, TheTipComesFromTheKeyAndShowsInTheStatusBarToo)
{
    for (int id : {32839, 32816}) {
        QWidget* button = Button(id);
        // Sent straight to the button, so the test need not wait for the hover delay.
        QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
        QApplication::sendEvent(button, &help);
        const QString tip = bar->TipText(id);
        EXPECT_EQ(QToolTip::text(), tip) << id;
        EXPECT_EQ(prompts.said.back(), tip) << id;
    }
    EXPECT_EQ(bar->TipText(32839), Text("IDS_APP_EXIT"));
    // A button without a key keeps the tip it was given.
    QString given = QStringLiteral("given");
    EXPECT_TRUE(bar->OnUserToolTip(-1, given));
    EXPECT_EQ(given, QStringLiteral("given"));
}

TEST_F(ToolBarTips, AfterALanguageSwitchTheNextHoverShowsTheNewTexts)
{
    MoveTo(Button(32814));
    const QString english = prompts.said.back();
    app.app.GetLanHandle()->LoadLanguage(Q(folder.Settings()), Q(folder.Program()), QStringLiteral("CN"));
    // A prompt is sent only on entering another button, so the pointer has to leave 32814 and come
    // back.
    MoveTo(Button(32813));
    MoveTo(Button(32814));
    EXPECT_EQ(prompts.said.back(), Text("IDS_Pro_OPEN"));
    // The check before it compares two lookups in the same handle and would also pass if the
    // language had not changed.
    EXPECT_NE(prompts.said.back(), english);
}

class Owner : public QObject, public ICmdUiTarget {
public:
    // The result says whether the command was handled; an id that is not, such as 32798, still
    // counts as asked.
    bool OnUpdateCommand(int id, CCmdUI& ui) override
    {
        ++asked;
        if (id == 32797)
            ui.Enable(false);
        if (id == 32846)
            ui.SetCheck(true);
        return id == 32797 || id == 32846;
    }
    int asked = 0;
};

TEST(ToolBarOwner, ButtonStatesComeFromTheOwnerElseTheParent)
{
    ProgramFolder folder;
    StartedApp app(folder);
    ASSERT_TRUE(app.Start());
    QWidget host;
    Owner owner;
    // Declared after its parent, so it is destroyed first and the parent does not delete it again.
    CMFCToolBarToolTip bar(&host, app.app.GetLanHandle());
    std::map<int, QAction*> actions;
    for (int id : {32797, 32798, 32846}) {
        actions[id] = new QAction(&host);
        actions[id]->setData(id);
        actions[id]->setCheckable(id == 32846);
        // 32798 starts disabled, so finding it enabled later proves that the update did it.
        actions[id]->setEnabled(id != 32798);
    }
    // The 0 becomes a separator and 99999, which has no action, is left out: three buttons and one
    // separator make four.
    bar.LoadToolBar({32797, 0, 32798, 32846, 99999}, [&](int id) { return actions.count(id) ? actions[id] : nullptr; });
    EXPECT_EQ(bar.actions().size(), 4);
    bar.SetOwner(&owner);
    bar.OnUpdateCmdUI();
    EXPECT_EQ(owner.asked, 3);
    EXPECT_FALSE(actions[32797]->isEnabled());
    EXPECT_TRUE(actions[32798]->isEnabled()); // no handler: enabled
    EXPECT_TRUE(actions[32846]->isChecked());
    EXPECT_EQ(bar.TipText(32846), app.Text("IDS_OSC_TOOL_FULL_Str"));
    bar.SetOwner(nullptr); // the parent owns the commands: it has no handlers
    EXPECT_EQ(bar.GetOwner(), &host);
    bar.OnUpdateCmdUI();
    EXPECT_TRUE(actions[32797]->isEnabled());
}

} // namespace
