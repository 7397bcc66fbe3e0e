// The parameter editor under the user's hands: clicks that mark parameters and arm the value
// editor, the search, the commands and their enabling, F5 and the help topics. An editor of its own
// in a window of its own shows the simulated VQ7400.
#include "ParamsTestSupport.h"

#include <QLineEdit>
#include <QMenu>

namespace {

using namespace paramstest;
using namespace paramkit;

// Every task the drive queues, with its register range.
class TaskLog : public IMachineTaskObserver {
public:
    TaskLog() { SetMachineTaskObserver(this); }
    ~TaskLog() override { SetMachineTaskObserver(nullptr); }
    void OnTaskQueued(const CMachine* machine, const tagTaskItem& task, bool accepted) override
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (accepted)
            tasks_.push_back({machine, task.nRegister, task.nCount, task.nPeriod, task.byFunCode});
    }
    void OnTasksModified(const CMachine*, const tagUserAction&, u16, bool) override {}
    struct Task {
        const CMachine* machine;
        int reg, count, period;
        int function;
    };
    // The one-shot reads of the drive that lie in [from, to].
    std::vector<Task> ReadsWithin(const CMachine* m, int from, int to)
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::vector<Task> out;
        for (const Task& t : tasks_)
            if (t.machine == m && t.function == 3 && t.period == 0 && t.reg >= from && t.reg + t.count - 1 <= to)
                out.push_back(t);
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock_);
        tasks_.clear();
    }

private:
    std::mutex lock_;
    std::vector<Task> tasks_;
};

class ParaEditInput : public EditorProject {
protected:
    void SetUp() override
    {
        EditorProject::SetUp();
        if (HasFatalFailure())
            return;
        Show(1); // the fan is the current drive
        // The parameter window's pages registered themselves as they were made: the editor's calls
        // into a group page go to the recorder again.
        views.StandIn(Drive(1));
        editor = std::make_unique<CFormviewParaEdit>();
        editor->resize(1200, 700);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->LoadMachine(Drive(1));
        editor->RefreshDisplay();
        tree = editor->GetTree();
        editor->OnExpandAll();
        Settle();
    }
    void TearDown() override
    {
        editor.reset();
        EditorProject::TearDown();
    }

    void Click(HTREEITEM item, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        tree->EnsureVisible(item, column);
        Settle();
        RECT r;
        ASSERT_TRUE(tree->GetItemRect(item, column, &r, 0x80));
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, at);
        Settle();
    }
    std::uint32_t ValueEditMode() const
    {
        const TreeListColumn* col = tree->Data().Column(CFormviewParaEdit::kValueColumn);
        // The control adds its own flag for a list given as an array.
        return col ? (col->editMode << 8 | (col->editFlags & ~TLAE_LISTARRAY)) : 0xFFFFFFFFu;
    }
    bool Enabled(int id)
    {
        CCmdUI ui(id);
        editor->OnUpdateCommand(&ui);
        return ui.IsEnabled();
    }
    std::vector<QString> Asked() const
    {
        std::vector<QString> out;
        for (const MsgRequest& r : app->box.Asked())
            out.push_back(r.text);
        return out;
    }

    std::unique_ptr<CFormviewParaEdit> editor;
    CTreeListCtrl* tree = nullptr;
    RecordingViews views;
};

TEST_F(ParaEditInput, AClickInTheMarkColumnTogglesTheMarkThroughTheOtherViews)
{
    const HTREEITEM decimal = editor->ItemOf(0, 1);
    // The clicked row is the selected one: it shows its selected picture, which follows the mark.
    int selected = -1;
    Click(decimal, 0);
    EXPECT_EQ(tree->GetItemImageEx(decimal, &selected, 0), kMarked);
    EXPECT_EQ(selected, kMarked);
    EXPECT_EQ(tree->GetSelectedItem(), decimal);
    Click(decimal, 0);
    EXPECT_EQ(tree->GetItemImageEx(decimal, &selected, 0), kUnmarked);
    EXPECT_EQ(selected, kUnmarked);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"AddMarked P00.01", "CheckParameter P00.01", "RemoveMarked P00.01",
                                                     "UncheckParameter P00.01"}));
    // A click elsewhere in the row marks nothing.
    views.calls.clear();
    Click(decimal, 2);
    EXPECT_EQ(tree->GetItemImageEx(decimal, 0), kUnmarked);
    EXPECT_TRUE(views.calls.empty());
    EXPECT_EQ(editor->CodeTextOfClick(), "P00.01");
    EXPECT_EQ(editor->ClickedGroup(), 0);
    EXPECT_EQ(editor->ClickedIndex(), 1);

    // The whole group, then every mark away.
    views.calls.clear();
    Click(editor->ItemOf(0, 1), 0);
    Click(editor->ItemOf(5, -1), 1);
    editor->OnCommand(ID_PARA_SELECT_GROUP);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(5, i), 0), kMarked) << i;
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(0, 0), 0), kUnmarked);
    EXPECT_EQ(std::count(views.calls.begin(), views.calls.end(), "AddMarked P05.04"), 1);
    views.calls.clear();
    editor->OnCommand(ID_PARA_CLEAR_MARKS);
    EXPECT_EQ(views.calls.size(), 12u); // P00.01 and P05.00..P05.04, each removed and unchecked
    EXPECT_EQ(views.calls.front(), "RemoveMarked P00.01");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(5, i), 0), kUnmarked) << i;
}

TEST_F(ParaEditInput, ADoubleClickShowsTheGroupsNextStateAndTogglesAMarkInItsColumn)
{
    editor->OnCollapseAll();
    Settle();
    const HTREEITEM group = editor->ItemOf(5, -1);
    auto doubleClick = [&](HTREEITEM item, int column) {
        tree->EnsureVisible(item, column);
        Settle();
        RECT r;
        ASSERT_TRUE(tree->GetItemRect(item, column, &r, 0x80));
        const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        // The press of a double click is a click first.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    };
    doubleClick(group, 1);
    EXPECT_TRUE(tree->GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(tree->GetItemImageEx(group, 0), kGroupExpanded);
    doubleClick(group, 1);
    EXPECT_FALSE(tree->GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(tree->GetItemImageEx(group, 0), kGroupCollapsed);
    // Expanding and collapsing all show the pictures too.
    editor->OnCommand(ID_PARA_EXPAND_ALL);
    EXPECT_EQ(tree->GetItemImageEx(group, 0), kGroupExpanded);
    EXPECT_TRUE(tree->GetItemState(editor->ItemOf(10, -1), TVIS_EXPANDED) & TVIS_EXPANDED);
    editor->OnCommand(ID_PARA_COLLAPSE_ALL);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(10, -1), 0), kGroupCollapsed);
    EXPECT_FALSE(tree->GetItemState(editor->ItemOf(10, -1), TVIS_EXPANDED) & TVIS_EXPANDED);

    // In the mark column the click and the double click each toggle the mark.
    editor->OnExpandAll();
    views.calls.clear();
    doubleClick(editor->ItemOf(5, 2), 0);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"AddMarked P05.02", "CheckParameter P05.02", "RemoveMarked P05.02",
                                                     "UncheckParameter P05.02"}));
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(5, 2), 0), kUnmarked);
}

TEST_F(ParaEditInput, AClickOnTheValueArmsTheEditorByItsKindNeverForReadOnlyValues)
{
    const struct {
        int index;
        std::uint32_t mode;
        bool kept; // the click stays the view's current cell
    } cases[] = {
        {0, kDropListArmed, true}, // options
        {1, kEditBoxArmed, true},  // decimal
        {2, 0, true},              // hexadecimal: the bit and hexadecimal editor
        {3, 0, true},              // hexadecimal, writeLevel 1
        {4, 0, false},             // writeLevel 2
        {5, 0, false},             // writeLevel 2, hidden
        {6, 0, true},              // hidden, writable
        {8, 0, false},             // options, writeLevel 2
    };
    for (const auto& c : cases) {
        const HTREEITEM item = editor->ItemOf(0, c.index);
        Click(item, CFormviewParaEdit::kValueColumn);
        EXPECT_EQ(ValueEditMode(), c.mode) << c.index;
        EXPECT_EQ(editor->OldValue(), tree->GetItemText(item, 3)) << c.index;
        EXPECT_EQ(editor->EditItem() == item, c.kept) << c.index;
        EXPECT_EQ(editor->EditColumn(), c.kept ? 3 : -1) << c.index;
    }
    // The drop-down list holds the option texts in list order.
    Click(editor->ItemOf(0, 0), CFormviewParaEdit::kValueColumn);
    EXPECT_EQ(editor->OptionTextsOfClick(), (QStringList{"0:First", "1:Second", "2:Third"}));
    EXPECT_EQ(tree->Data().Column(3)->editList, editor->OptionTextsOfClick());

    // A selection change switches the editor off again.
    Click(editor->ItemOf(0, 1), CFormviewParaEdit::kValueColumn);
    ASSERT_EQ(ValueEditMode(), kEditBoxArmed);
    tree->SelectItem(editor->ItemOf(0, 7), 3);
    EXPECT_EQ(ValueEditMode(), 0u);
    EXPECT_EQ(editor->EditColumn(), 3);
    // A click on no row forgets the click.
    editor->OnCollapseAll();
    Settle();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, tree->viewport()->height() - 3));
    Settle();
    EXPECT_EQ(editor->EditItem(), 0u);
    EXPECT_EQ(editor->EditColumn(), -1);
}

TEST_F(ParaEditInput, AnEditedValueGoesThroughTheWritePath)
{
    const HTREEITEM decimal = editor->ItemOf(0, 1);
    Click(decimal, 3);
    QLineEdit* edit = tree->EditLabel(decimal, 3);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Return);
    Settle();
    // Shown with the parameter's decimals, stored, and painted as written here and elsewhere.
    EXPECT_EQ(tree->GetItemText(decimal, 3), "7.00");
    EXPECT_EQ(Drive(1)->GetValue(0, 1), 700);
    EXPECT_EQ(tree->GetItemBkColor(decimal, 3), kWrittenCell);
    // The group page's cell and the marked list's (the recorder stands in for both).
    EXPECT_EQ(views.calls, (std::vector<std::string>{"MarkWritten P00.01", "MarkWritten P00.01"}));
}

TEST_F(ParaEditInput, TheBitAndHexadecimalCommandIsEnabledOnlyForWholeWritableNumbers)
{
    const struct {
        int group, index, column;
        bool enabled;
    } cases[] = {
        {0, 2, 3, true},   // hexadecimal, scale 1, writeLevel 0
        {0, 3, 3, true},   // hexadecimal, writeLevel 1
        {9, 0, 3, true},   // decimal, scale 1
        {0, 1, 3, false},  // two decimals
        {0, 7, 3, false},  // one decimal
        {0, 0, 3, false},  // options
        {0, 4, 3, false},  // writeLevel 2
        {0, 6, 3, false},  // hidden
        {0, 2, 2, false},  // not the value column
        {0, -1, 3, false}, // a group row
    };
    for (const auto& c : cases) {
        Click(editor->ItemOf(c.group, c.index), c.column);
        EXPECT_EQ(Enabled(ID_PARA_MULTI_RADIX), c.enabled) << c.group << "." << c.index << " column " << c.column;
    }
}

TEST_F(ParaEditInput, RefreshCommandsAndF5NeedAConnectedDrive)
{
    TaskLog log;
    EXPECT_TRUE(Enabled(ID_PARA_REFRESH_GROUP));
    EXPECT_TRUE(Enabled(ID_PARA_REFRESH_ALL));

    // F5 on a row of group 9 reads that group once.
    Click(editor->ItemOf(9, 20), 2);
    log.Clear();
    QTest::keyClick(tree, Qt::Key_F5);
    auto reads = log.ReadsWithin(Drive(1), RegisterOf(9, 0), RegisterOf(9, 50));
    int registers = 0;
    for (const auto& t : reads)
        registers += t.count;
    EXPECT_EQ(registers, 51);
    EXPECT_TRUE(log.ReadsWithin(Drive(1), RegisterOf(0, 0), RegisterOf(7, 4)).empty());
    // The refresh-group command on a group row reads that group.
    Click(editor->ItemOf(5, -1), 1);
    log.Clear();
    editor->OnCommand(ID_PARA_REFRESH_GROUP);
    registers = 0;
    for (const auto& t : log.ReadsWithin(Drive(1), RegisterOf(5, 0), RegisterOf(5, 4)))
        registers += t.count;
    EXPECT_EQ(registers, 5);
    EXPECT_TRUE(Asked().empty());

    // The context menu shows the commands with their texts and states.
    Click(editor->ItemOf(0, 1), 3, Qt::RightButton);
    QMenu* menu = editor->ContextMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<QString, bool>> items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items.push_back({a->text(), a->isEnabled()});
    EXPECT_EQ(items, (std::vector<std::pair<QString, bool>>{{Text("IDS_RBT_MENU_REFRESH_GROUP_Str"), true},
                                                            {Text("IDS_RBT_MENU_REFRESH_ALL_Str"), true},
                                                            {Text("IDS_RBT_MENU_SELECT_GROUP_Str"), true},
                                                            {Text("IDS_RBT_MENU_CLEAR_ALL_Str"), true},
                                                            {Text("IDS_RBT_MENU_CLOSE_Str"), true},
                                                            {Text("IDS_RBT_MENU_OPEN_Str"), true},
                                                            {Text("IDS_RBT_MENU_MUL_Str"), false},
                                                            {Text("IDS_CHM"), true}}));
    EXPECT_EQ(menu->actions().size(), 12);
    menu->close();

    // Not connected: both commands disabled, F5 says so and reads nothing.
    Drive(1)->Disconnect();
    ASSERT_NE(Drive(1)->GetConnState(), MACHINE_STATE_CONNECTED);
    EXPECT_FALSE(Enabled(ID_PARA_REFRESH_GROUP));
    EXPECT_FALSE(Enabled(ID_PARA_REFRESH_ALL));
    Click(editor->ItemOf(9, 20), 2);
    log.Clear();
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_EQ(Asked(), std::vector<QString>{Text("IDS_CFormViewMould_str12")});
    EXPECT_TRUE(log.ReadsWithin(Drive(1), 0, 0xFFFF).empty());

    // Without a drive nothing is enabled and F5 is the tree's own.
    editor->LoadMachine(nullptr);
    EXPECT_FALSE(Enabled(ID_PARA_REFRESH_GROUP));
    EXPECT_FALSE(Enabled(ID_PARA_REFRESH_ALL));
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_EQ(Asked().size(), 1u);
}

TEST_F(ParaEditInput, SearchNormalisesCodesAndWalksOnFromTheFocus)
{
    auto selected = [&] {
        int g = -1, i = -2;
        editor->Locate(tree->GetSelectedItem(), &g, &i);
        return i < 0 ? QStringLiteral("group %1").arg(g) : CodeText(g, i);
    };
    const QString refused = Text("IDS_CFormviewParaEdit_str1");
    const QString empty = Text("IDS_CFormviewParaEdit_str2");
    const QString none = Text("IDS_CFormviewParaEdit_str3");
    const struct {
        const char* text;
        bool up;
        int result;
        const char* selected; // afterwards
        const QString* message;
    } steps[] = {
        {"p5.3", false, 0, "P05.03", nullptr},    {"P123.4", false, -1, "P05.03", &refused},
        {"P5.a", false, -1, "P05.03", &refused},  {"P.1", false, -1, "P05.03", &refused},
        {"P5.", false, -1, "P05.03", &refused},   {"", false, -1, "P05.03", &empty},
        {"pid", false, 0, "P05.01", nullptr},     {"pid", false, 0, "P05.03", nullptr},
        {"PID", false, 0, "P05.03", &none},       {"Long", false, 0, "group 10", nullptr},
        {"zzz", false, 0, "group 10", &none},     {"P09.1", false, 0, "P09.01", nullptr},
        {"Software", true, 0, "P07.04", nullptr}, {"Software", true, 0, "P07.03", nullptr},
        {"Software", true, 0, "P07.02", nullptr}, {"Software", true, 0, "P07.02", &none},
    };
    for (const auto& s : steps) {
        app->box.Then(MsgAnswer::Ok);
        const std::size_t asked = app->box.Asked().size();
        editor->SetSearchUp(s.up);
        EXPECT_EQ(editor->FindCode(QString::fromUtf8(s.text)), s.result) << s.text;
        EXPECT_EQ(selected(), s.selected) << s.text;
        if (s.message) {
            ASSERT_EQ(app->box.Asked().size(), asked + 1) << s.text;
            EXPECT_EQ(app->box.Asked().back().text, *s.message) << s.text;
        } else {
            EXPECT_EQ(app->box.Asked().size(), asked) << s.text;
        }
    }
    EXPECT_TRUE(tree->hasFocus());

    // Upward from the first row there is nothing above.
    tree->SelectItem(tree->GetFirstItem(), 0);
    editor->SetSearchUp(true);
    EXPECT_EQ(editor->FindCode(QStringLiteral("Setting")), -1);
    EXPECT_EQ(app->box.Asked().back().text, none);
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetFirstItem());
}

TEST_F(ParaEditInput, HelpOpensTheModelsPageOfTheTopicOfTheFocusedRow)
{
    RecordingHelp help;
    const QString folder = app->app.GetAppDir() + QStringLiteral("Help/EN_VQ7400");
    EXPECT_EQ(CFormviewParaEdit::GetHelpFilePath(QStringLiteral("VQ7400")), folder);
    // The shipped pages have no page of these topics: their contents page opens.
    const QString file = QFileInfo(folder + QStringLiteral("/index.html")).absoluteFilePath();
    ASSERT_TRUE(QFileInfo(file).isFile());

    // Nothing focused after a build.
    editor->RefreshDisplay();
    editor->OnHelp();
    tree->SelectItem(editor->ItemOf(5, 3), 0);
    editor->OnCommand(ID_PARAEDIT_HELP);
    tree->SelectItem(editor->ItemOf(9, -1), 0);
    editor->OnHelp();
    ASSERT_EQ(help.shown.size(), 3u);
    const int topics[] = {60000, 10005, 10009};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(help.shown[k].file, file);
        EXPECT_EQ(help.shown[k].command, kHelpContext);
        EXPECT_EQ(help.shown[k].topic, topics[k]);
    }
    // Without a drive there is no help.
    editor->LoadMachine(nullptr);
    editor->OnHelp();
    EXPECT_EQ(help.shown.size(), 3u);
}

} // namespace
