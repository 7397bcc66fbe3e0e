// The current drive and the project's views with real widgets and offline drives: what an opened
// project shows, making a drive current (the order in which the views get it, the statistics tabs
// of each model, the parameter window following the drive), opening the views of the tree's
// items, and closing the views so that nothing keeps a drive.
#include "ChildFrame.h"
#include "DispatchTestSupport.h"
#include "PaneRunParam.h"
#include "ProjectView.h"
#include "ShellIds.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace dispatchtest;

namespace {

// Drives the main frame over a project of three offline drives: the fan (0, VQ7400), the pump (1,
// KV300) and the compressor (2, uMPX). The fixture opens the project, so a test starts with the
// fan current. Tests then change the current drive directly, through a tree item or by deleting a
// drive, and compare what the frame, the machine manager and the views report. The placeholder
// views write their calls to one shared log; a test notes its length before an action and looks
// only at what was added after it.
class CurrentDrive : public ProjectFrame {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use drives 0
    // to 2 without checking that they exist.
    void SetUp() override
    {
        ProjectFrame::SetUp();
        ASSERT_TRUE(Open());
        ASSERT_EQ(GetMachineManager()->GetMachineCount(), 3);
    }
    // Looked up on each use and not kept in the fixture, because the getter gives null once the
    // project's views are closed and another view after the next opening.
    CPlaceholderParaTabView* ParaTab() const { return PlaceholderOf<CPlaceholderParaTabView>(shellviews::ParaTab()); }
    IStatisticsPane* Stats() const { return shellviews::Statistics(); }
};

TEST_F(CurrentDrive, AnOpenedProjectShowsItsFirstDriveInEveryViewAndOneSetOfChildFrames)
{
    // The frame and the machine manager both answer for the current drive, and the drive carries a
    // flag of its own; the three have to agree after opening and after each change.
    CMachineManager* list = GetMachineManager();
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0));
    EXPECT_EQ(list->GetCurrentMachine(), Drive(0));
    EXPECT_TRUE(Drive(0)->IsCurrent());
    ASSERT_NE(frame->ParaFrame(), nullptr);
    ASSERT_NE(frame->ControlFrame(), nullptr);
    ASSERT_NE(frame->OsciFrame(), nullptr);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(frame->OsciFrame()->windowTitle(), Text("IDS_CMainFrame_str9"));
    EXPECT_EQ(frame->ControlFrame()->windowTitle(), Text("IDS_CMainFrame_str11"));
    EXPECT_EQ(frame->ParaDocTitle(), Text("IDS_CMainFrame_ParaTitle").arg(QStringLiteral("fan")));
    EXPECT_EQ(frame->ParaFrame()->windowTitle(), frame->ParaDocTitle());
    ASSERT_NE(ParaTab(), nullptr);
    EXPECT_EQ(ParaTab()->Model(), u"VQ7400");
    EXPECT_EQ(ParaTab()->Version(), u"2.00");
    // Opening a project fills the parameter window with the drive but shows no tab; tabs appear
    // only when a tree item asks for them.
    EXPECT_EQ(ParaTab()->ShownTabCount(), 0);
    // Every child frame ignores a close request.
    for (QMdiSubWindow* child : frame->MdiArea()->subWindowList())
        EXPECT_FALSE(child->close());

    // The casts give the four different pointer types one common type, which the braced list needs
    // for its element type. The dynamic_cast then goes from the interface to the placeholder form
    // that remembers the drive.
    for (IMachineView* view :
         {static_cast<IMachineView*>(shellviews::RunParam()), static_cast<IMachineView*>(shellviews::ParaTab()),
          static_cast<IMachineView*>(shellviews::Control()), static_cast<IMachineView*>(shellviews::OsciListBar())})
        EXPECT_EQ(dynamic_cast<CPlaceholderForm*>(view)->LastMachine(), Drive(0));
    auto* status = PlaceholderOf<CPlaceholderStatusTreeView>(shellviews::StatusTree());
    EXPECT_EQ(status->Rows(), (std::vector<CMachine*>{Drive(0), Drive(1), Drive(2)}));
    // Without a start index the calls made during opening count as well: the list is rebuilt once
    // for the whole project, not once for each of its three drives.
    EXPECT_EQ(CountCalls("Control", "RebuildDriveList"), 1);
    EXPECT_EQ(CountCalls("SelectPara", "RefreshAll"), 1);
    ASSERT_NE(GetProjectView(), nullptr);
    EXPECT_EQ(GetProjectView()->Records().size(), 3u);

    // Another drive uses the same frames.
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(1)));
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(frame->ParaDocTitle(), Text("IDS_CMainFrame_ParaTitle").arg(QStringLiteral("pump")));
    EXPECT_FALSE(Drive(0)->IsCurrent());
    EXPECT_TRUE(Drive(1)->IsCurrent());
}

TEST_F(CurrentDrive, TheCurrentDriveMadeCurrentAgainChangesNothing)
{
    // The two refusals have different reasons, a drive that is already current and a null drive,
    // but the same result: false, no call to any view, and the fan stays current.
    const std::size_t from = PlaceholderCalls().size();
    EXPECT_FALSE(frame->SetCurrentMachine(Drive(0)));
    EXPECT_FALSE(frame->SetCurrentMachine(nullptr));
    EXPECT_TRUE(CallsSince(from).empty());
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0));
}

struct OrderCase {
    const char* name;
    // Index of the drive to make current. It must not be current when the measured change starts,
    // or SetCurrentMachine returns false and the test stops.
    int drive;
    // Expected views by their names in the log, in the order of their SetMachine calls.
    std::vector<std::string> views;
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class ViewOrder : public CurrentDrive, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ViewOrder, TheViewsGetTheDriveInTheirOrder)
{
    const OrderCase& c = GetParam();
    if (c.drive == 1) {
        ASSERT_TRUE(frame->SetCurrentMachine(Drive(2))); // from another drive
    }
    // Noted after the preliminary change, so that only the calls of the change under test are
    // compared.
    const std::size_t from = PlaceholderCalls().size();
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(c.drive)));
    std::vector<std::string> order;
    // Only calls that carry the new drive are taken, and of these only SetMachine. The suffix
    // ".SetMachine" has 11 characters, so "RunParam.SetMachine" with its 19 is cut to "RunParam".
    for (const std::string& call : CallsSince(from, Drive(c.drive)))
        if (call.ends_with(".SetMachine"))
            order.push_back(call.substr(0, call.size() - 11));
    EXPECT_EQ(order, c.views);
}

// The two lists differ only by Unit and AlarmHandle, which a drive with power cells adds between
// Alarm and OsciListBar. For the KV300 these two views are passed over and keep the drive they
// had, which the closing test relies on.
INSTANTIATE_TEST_SUITE_P(Models, ViewOrder,
                         ::testing::Values(OrderCase{"Generic",
                                                     1,
                                                     {"RunParam", "HistoryStatus", "ParaTab", "SelectPara",
                                                      "ModifyPara", "Alarm", "OsciListBar", "HistoryAlarm", "Control"}},
                                           OrderCase{"PowerCells",
                                                     2,
                                                     {"RunParam", "HistoryStatus", "ParaTab", "SelectPara",
                                                      "ModifyPara", "Alarm", "Unit", "AlarmHandle", "OsciListBar",
                                                      "HistoryAlarm", "Control"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Needs no fixture, since the function is static and works on the name alone. The comparison is
// exact: a trailing blank or lower-case letters give neither tab, and VQ610 gets the unit tab
// without the alarm-handling tab.
TEST(StatisticsTabsOfModel, FollowTheWholeModelName)
{
    const struct {
        const char* model;
        bool alarmHandle;
        bool unit;
    } cases[] = {{"VQ7400", true, true},          {"uMPX", true, true},    {"VQ610", false, true},
                 {"VQ610RECTIFIER", false, true}, {"KV300", false, false}, {"VQ7400 ", false, false},
                 {"umpx", false, false},          {"", false, false}};
    for (const auto& c : cases) {
        const auto tabs = CMainFrame::StatisticsTabsOfModel(QString::fromLatin1(c.model));
        EXPECT_EQ(tabs.alarmHandle, c.alarmHandle) << c.model;
        EXPECT_EQ(tabs.unit, c.unit) << c.model;
    }
}

TEST_F(CurrentDrive, TabsFiveAndSixAndTheirMenuItemsFollowTheCurrentDrivesModel)
{
    // The fan is current at the start and each step names a different drive, since a repeated one
    // would return false. The order takes the tabs from shown to hidden, back to shown, to hidden
    // and to shown again, the last time with the other model that has them.
    for (int drive : {1, 2, 1, 0}) {
        ASSERT_TRUE(frame->SetCurrentMachine(Drive(drive)));
        const bool cells = drive != 1; // the KV300 has neither
        EXPECT_EQ(Stats()->IsTabVisible(5), cells) << drive;
        EXPECT_EQ(Stats()->IsTabVisible(6), cells) << drive;
        EXPECT_EQ(frame->IsAlarmHandleTabAllowed(), cells) << drive;
        EXPECT_EQ(frame->IsUnitTabAllowed(), cells) << drive;
        EXPECT_EQ(frame->Action(shellid::ID_VIEW_OUTPUTALARMHANDLE)->isEnabled(), cells) << drive;
        EXPECT_EQ(frame->Action(shellid::ID_VIEW_OUTPUTUNIT)->isEnabled(), cells) << drive;
        // The visibility is also written to the settings at each change, so the stored value
        // follows the model and not only the user's choice.
        EXPECT_EQ(folder.Setting("pane_5"), cells ? "true" : "false");
    }
}

TEST_F(CurrentDrive, EveryDriveChangeHandsTheParameterWindowTheDriveAndHidesItsTabs)
{
    // Both items belong to the current drive, so the second adds its tab beside the first. Tab 0
    // is the editor; group tabs start at 2, so the group one after the first gets tab 3.
    frame->OpenTreeItem(0, 2, QString());
    frame->OpenTreeItem(0, CMainFrame::kKindGroupFirst + 1, QString());
    ASSERT_TRUE(ParaTab()->IsTabShown(0));
    ASSERT_TRUE(ParaTab()->IsTabShown(3));
    EXPECT_EQ(ParaTab()->PageMachine(3), Drive(0));

    // A change that does not come from the tree (the control panel's import, a deletion).
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(1)));
    EXPECT_EQ(ParaTab()->LastMachine(), Drive(1));
    EXPECT_EQ(ParaTab()->ShownTabCount(), 0);
    // The frame answers for shown tabs apart from the parameter window, so its answers have to be
    // cleared together with the window's tabs.
    for (int tab = 0; tab < CMainFrame::kTabFlags; ++tab)
        EXPECT_FALSE(frame->IsTabShown(tab)) << tab;
}

// --- Tree items -------------------------------------------------------------------------------

struct KindCase {
    const char* name;
    // 0 to 12 are the fixed items, 13 to 112 the parameter groups P00 to P99; 113 is the first
    // number past them.
    int kind;
    int paraTab;       // the tab shown and made active in the parameter window, -1 none
    int statisticsTab; // the statistics tab shown and made active, -1 none
    // Compared with the sub-window's object name. With null the active child frame is not checked
    // at all.
    const char* frame; // the child frame made active, null for none
    bool runPane;      // the run-parameter pane is shown
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class TreeKinds : public CurrentDrive, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TreeKinds, OpenTheirView)
{
    // The item is one of the pump's (a model without tabs 5 and 6), opened while the compressor is
    // current: a drive change.
    const KindCase& c = GetParam();
    // The compressor has tabs 5 and 6 and the pump does not, so opening the pump's item goes
    // through a change that hides them before the item's own view is checked.
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(2)));
    // Both panes and all statistics tabs are hidden first, so whatever is visible afterwards was
    // shown by the item.
    frame->BottomPane()->hide();
    frame->RunParamPane()->hide();
    IStatisticsPane* stats = Stats();
    for (int tab = 0; tab < IStatisticsPane::kTabCount; ++tab)
        stats->HideTab(tab);
    const std::size_t from = PlaceholderCalls().size();

    frame->OpenTreeItem(1, c.kind, QString());
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(1));

    EXPECT_EQ(ParaTab()->ShownTabCount(), c.paraTab < 0 ? 0 : 1);
    if (c.paraTab >= 0) {
        EXPECT_TRUE(ParaTab()->IsTabShown(c.paraTab));
        EXPECT_EQ(ParaTab()->ActiveTab(), c.paraTab);
        EXPECT_TRUE(frame->IsTabShown(c.paraTab));
    } else {
        EXPECT_EQ(CountCalls("ParaTab", "SetActiveTab", nullptr, from), 0);
    }
    if (c.paraTab == 0) {
        EXPECT_EQ(CountCalls("ParaTab", "SetMachine", Drive(1), from), 2); // the change, then the editor
    }
    // Tabs from 2 on are group pages, which load their drive's parameters when opened: once here,
    // although the same call also changed the drive.
    if (c.paraTab >= 2) {
        EXPECT_EQ(ParaTab()->PageMachine(c.paraTab), Drive(1));
        EXPECT_EQ(ParaTab()->PageLoads(c.paraTab), 1);
    }
    // Exactly the expected tab may be visible. The items for tabs 5 and 6 show them even for the
    // pump, whose model leaves them hidden on a drive change.
    for (int tab = 0; tab < IStatisticsPane::kTabCount; ++tab)
        EXPECT_EQ(stats->IsTabVisible(tab), tab == c.statisticsTab) << tab;
    if (c.statisticsTab >= 0) {
        EXPECT_TRUE(CMainFrame::IsShown(frame->BottomPane()));
        EXPECT_EQ(static_cast<CPlaceholderStatisticsPane*>(stats)->currentIndex(), c.statisticsTab);
        EXPECT_EQ(folder.Setting("pane_active"), std::to_string(c.statisticsTab));
    } else {
        EXPECT_FALSE(CMainFrame::IsShown(frame->BottomPane())); // no tab shown: the pane stays hidden
    }
    EXPECT_EQ(CMainFrame::IsShown(frame->RunParamPane()), c.runPane);
    if (c.frame) {
        EXPECT_EQ(frame->MdiArea()->activeSubWindow()->objectName(), QString::fromLatin1(c.frame));
    }
}

// The group rows cover both ends of the range. A group's tab is its kind less 13 plus 2: P08 has
// kind 21 and tab 10, P99 kind 112 and tab 101. Kind 113 opens nothing but still makes its drive
// current.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TreeKinds,
    ::testing::Values(
        KindCase{"Drive", 0, -1, -1, nullptr, false}, KindCase{"ParameterFolder", 1, -1, -1, nullptr, false},
        KindCase{"ParameterEditor", 2, 0, -1, "ParaFrame", false},
        KindCase{"ModificationLog", 3, 1, -1, "ParaFrame", false},
        KindCase{"MarkedParameters", 4, -1, 1, nullptr, false}, KindCase{"RunParameters", 5, -1, -1, nullptr, true},
        KindCase{"StatusOfAllDrives", 6, -1, 2, nullptr, false}, KindCase{"CurrentFaults", 7, -1, 0, nullptr, false},
        KindCase{"StateHistory", 8, -1, 3, nullptr, false}, KindCase{"FaultHistory", 9, -1, 4, nullptr, false},
        KindCase{"ControlPanel", 10, -1, -1, "ControlFrame", false},
        KindCase{"AlarmHandling", 11, -1, 5, nullptr, false}, KindCase{"PowerCells", 12, -1, 6, nullptr, false},
        KindCase{"GroupP00", 13, 2, -1, "ParaFrame", false}, KindCase{"GroupP08", 21, 10, -1, "ParaFrame", false},
        KindCase{"GroupP99", 112, 101, -1, "ParaFrame", false}, KindCase{"NoKind", 113, -1, -1, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurrentDrive, AGroupOpenedTwiceLoadsOnceAndAgainAfterADriveChange)
{
    const int kind = CMainFrame::kKindGroupFirst + 7; // P07 of the pump
    frame->OpenTreeItem(1, kind, QString());
    frame->OpenTreeItem(1, kind, QString());
    // The second opening finds the page already loaded for this drive and only makes it active, so
    // the count stays at 1.
    EXPECT_EQ(ParaTab()->PageLoads(9), 1);
    EXPECT_EQ(ParaTab()->PageMachine(9), Drive(1));
    EXPECT_EQ(ParaTab()->ActiveTab(), 9);

    frame->OpenTreeItem(0, 2, QString()); // another drive
    EXPECT_FALSE(ParaTab()->IsTabShown(9));
    frame->OpenTreeItem(1, kind, QString());
    // The pump's page is loaded a second time because the change to the fan dropped it; a page
    // does not outlive a drive change, even when the same drive comes back.
    EXPECT_EQ(ParaTab()->PageLoads(9), 2);
    EXPECT_TRUE(ParaTab()->IsTabShown(9));
    EXPECT_FALSE(ParaTab()->IsTabShown(0));
    // The project has drives 0 to 2. An index outside them is ignored and leaves the pump current.
    frame->OpenTreeItem(7, kind, QString()); // no such drive
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(1));
}

TEST_F(CurrentDrive, AStatisticsItemShowsTheBottomPaneTheUserHid)
{
    frame->OnCommand(shellid::ID_VIEW_TOTAL); // the pane and all its tabs hidden
    ASSERT_FALSE(CMainFrame::IsShown(frame->BottomPane()));
    // The fan is already current, so no drive change takes part: the item itself has to show the
    // pane as well as tab 0.
    frame->OpenTreeItem(0, 7, QString());
    EXPECT_TRUE(CMainFrame::IsShown(frame->BottomPane()));
    EXPECT_TRUE(Stats()->IsTabVisible(0));
}

// --- Closing ----------------------------------------------------------------------------------

TEST_F(CurrentDrive, ClosingTheViewsLeavesNoGetterAndNoViewHoldingADrive)
{
    // Opens a group page for the fan, so that the parameter window has held a drive in a page
    // before everything is closed.
    frame->OpenTreeItem(0, CMainFrame::kKindGroupFirst, QString());
    // The power cells and alarm handling keep the fan when the pump becomes current.
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(1)));
    // Shows that a view can hold a drive that is not the current one. Closing therefore has to
    // clear every machine view and not just those the last change reached.
    ASSERT_EQ(PlaceholderOf<CPlaceholderUnitView>(shellviews::Unit())->LastMachine(), Drive(0));
    // Taken before closing, because the frame's getters give null afterwards. A QPointer turns
    // null when its object is destroyed, which shows the deletion without touching freed memory.
    const QPointer<QMdiSubWindow> frames[] = {frame->ParaFrame(), frame->ControlFrame(), frame->OsciFrame()};

    frame->CloseProjectViews();
    EXPECT_FALSE(GetMachineManager()->IsProjectOpen());
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 0);
    EXPECT_EQ(frame->GetCurrentMachine(), nullptr);
    EXPECT_EQ(frame->ParaFrame(), nullptr);
    EXPECT_EQ(frame->ControlFrame(), nullptr);
    EXPECT_EQ(frame->OsciFrame(), nullptr);
    // The getters have to be null at once, before the pending deletions are carried out further
    // down; otherwise code running in between could reach a view that is about to go.
    EXPECT_EQ(shellviews::ParaTab(), nullptr);
    EXPECT_EQ(shellviews::ModifyPara(), nullptr);
    EXPECT_EQ(shellviews::Control(), nullptr);
    EXPECT_EQ(shellviews::OsciListBar(), nullptr);
    EXPECT_EQ(shellviews::OsciView(), nullptr);
    shellviews::ForEachMachineView([](IMachineView* view) {
        if (auto* form = dynamic_cast<CPlaceholderForm*>(view)) {
            EXPECT_EQ(form->Held(), nullptr) << form->objectName().toStdString();
        }
    });
    // The project view itself stays and is only emptied, unlike the child frames.
    EXPECT_EQ(GetProjectView()->Root(), nullptr);
    EXPECT_TRUE(GetProjectView()->Records().empty());
    EXPECT_EQ(GetProjectView()->Tree()->topLevelItemCount(), 0);

    // Qt carries out deleteLater only when control returns to the event loop, which does not
    // happen inside the test. Sending the deferred deletions here makes the checks below
    // independent of that.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const auto& f : frames)
        EXPECT_TRUE(f.isNull());
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());

    // The next project creates its frames anew.
    ASSERT_TRUE(Open());
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0));
}

TEST_F(CurrentDrive, ADriveLeavingTheProjectLeavesNoViewHoldingIt)
{
    // Kept for comparison: after DeleteMachine the pointer serves only as an address and is not
    // dereferenced.
    CMachine* pump = Drive(1);
    ASSERT_TRUE(frame->SetCurrentMachine(pump));
    frame->OpenTreeItem(1, CMainFrame::kKindGroupFirst + 7, QString());
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(pump));
    // No other drive takes the place of a deleted current one; the frame is left without a current
    // drive.
    EXPECT_EQ(frame->GetCurrentMachine(), nullptr);
    EXPECT_EQ(GetMachineManager()->GetMachineCount(), 2);
    shellviews::ForEachMachineView([pump](IMachineView* view) {
        if (auto* form = dynamic_cast<CPlaceholderForm*>(view)) {
            // Compared with the pump and not with null, since a view may rightly go on holding one
            // of the remaining drives.
            EXPECT_NE(form->Held(), pump) << form->objectName().toStdString();
        }
    });
    auto* status = PlaceholderOf<CPlaceholderStatusTreeView>(shellviews::StatusTree());
    // The indices close up after the deletion, so Drive(1) is now the compressor.
    EXPECT_EQ(status->Rows(), (std::vector<CMachine*>{Drive(0), Drive(1)}));
    EXPECT_EQ(ParaTab()->ShownTabCount(), 0);
    EXPECT_EQ(ParaTab()->PageMachine(9), nullptr);
    EXPECT_EQ(GetProjectView()->Records().size(), 2u);

    // A drive that is not current leaves the current one where it is.
    ASSERT_TRUE(frame->SetCurrentMachine(Drive(0)));
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(Drive(1)));
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0));
    EXPECT_EQ(PlaceholderOf<CPlaceholderRunParamView>(shellviews::RunParam())->LastMachine(), Drive(0));
}

} // namespace
