// The project tree with real widgets and offline drives of the shipped models: the items of each
// model, the group items, double-clicks, the hidden-parameter mode, the drive texts, the
// parameter-list selection and the branches of drives added and deleted.
#include "DispatchTestSupport.h"
#include "ProjectView.h"

#include <QTest>

using namespace dispatchtest;

namespace {

// Each test starts with a project already open and three drives in the tree: 0 is the fan, 1 the
// pump, 2 the compressor. The tests name drives by these positions, and the expected item lists
// depend on which model sits at each one.
class ProjectTree : public ProjectFrame {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up first, then the project is opened, and
        // only then is the view fetched. The ASSERT on three records stops a test before its body
        // runs, so the bodies can use Record(0) to Record(2) without a check.
        ProjectFrame::SetUp();
        ASSERT_TRUE(Open());
        view = GetProjectView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Records().size(), 3u);
    }
    // The index is a place in the current list and is not range-checked. It is looked up on each
    // call, so the same number can mean another drive after a deletion: with a fourth drive added
    // and the pump removed, Record(2) is the added one.
    const tagMachineTreeitem& Record(int i) const { return view->Records()[static_cast<std::size_t>(i)]; }
    static QStringList ChildTexts(const QTreeWidgetItem* item)
    {
        QStringList out;
        for (int i = 0; i < item->childCount(); ++i)
            out << item->child(i)->text(0);
        return out;
    }
    // Groups that have items, in tree order.
    std::vector<int> Groups(int drive) const
    {
        // Reads the slot table and not the tree: a group counts when its slot, kGroupSlot plus the
        // group number, is not null. The numbers come out ascending because the loop runs that
        // way, so where an item really stands under its folder needs a separate check through
        // child().
        std::vector<int> out;
        for (int g = 0; g < CMachine::kGroups; ++g)
            if (Record(drive).hItem[CProjectView::kGroupSlot + g])
                out.push_back(g);
        return out;
    }
    void DoubleClick(QTreeWidgetItem* item)
    {
        // visualItemRect gives viewport coordinates, which is why the click goes to the viewport
        // and not to the tree widget. Scrolling first brings the item into view, so that the
        // centre of its rectangle can be hit.
        view->Tree()->scrollToItem(item);
        const QRect r = view->Tree()->visualItemRect(item);
        QTest::mouseDClick(view->Tree()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Borrowed from GetProjectView() in SetUp; the fixture does not delete it.
    CProjectView* view = nullptr;
};

// Needs no fixture, as HasModelSlot works from the model name alone. The match is exact: lower
// case "vq7400" and "VQ610 " with a trailing blank get neither slot, while "VQ610RECTIFIER" is
// accepted as a name of its own.
TEST(ProjectTreeSlots, ElevenAndTwelveFollowTheWholeModelName)
{
    const struct {
        const char* model;
        bool alarmHandling;
        bool powerCells;
    } cases[] = {{"VQ7400", true, true},          {"uMPX", true, true},    {"VQ610", false, true},
                 {"VQ610RECTIFIER", false, true}, {"KV300", false, false}, {"vq7400", false, false},
                 {"VQ610 ", false, false}};
    for (const auto& c : cases) {
        const QString model = QString::fromLatin1(c.model);
        EXPECT_EQ(CProjectView::HasModelSlot(CProjectView::SLOT_ALARM_HANDLING, model), c.alarmHandling) << c.model;
        EXPECT_EQ(CProjectView::HasModelSlot(CProjectView::SLOT_POWER_CELLS, model), c.powerCells) << c.model;
        // The slots up to SLOT_CONTROL do not depend on the model, so even the names that match
        // nothing must have them.
        for (int slot = 0; slot <= CProjectView::SLOT_CONTROL; ++slot)
            EXPECT_TRUE(CProjectView::HasModelSlot(slot, model));
    }
}

TEST_F(ProjectTree, EachDriveHasItsItemsInOrderUnderTheBoldProjectRoot)
{
    QTreeWidgetItem* root = view->Root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), u"Plant");
    EXPECT_TRUE(root->font(0).bold());
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(view->Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(view->Tree()->property("ctrlId").toInt(), CProjectView::kTreeId);
    ASSERT_EQ(root->childCount(), 3);

    // The lists are compared whole, so order and number both count: eight items for the pump, and
    // the same eight followed by two more for the fan and the compressor.
    const QStringList common = {Text("IDS_CMainFrame_str10"),  Text("IDS_CMainFrame_str3"), Text("IDS_CMainFrame_str8"),
                                Text("IDS_CProjectView_str3"), Text("IDS_CMainFrame_str2"), Text("IDS_CMainFrame_str4"),
                                Text("IDS_CMainFrame_str5"),   Text("IDS_CMainFrame_str11")};
    const QStringList cells = common + QStringList{Text("IDS_CMainFrame_str6"), Text("IDS_CMainFrame_str7")};
    const struct {
        int drive;
        const char* name;
        QStringList items;
    } drives[] = {{0, "fan", cells}, {1, "pump", common}, {2, "compressor", cells}};
    for (const auto& d : drives) {
        const tagMachineTreeitem& r = Record(d.drive);
        EXPECT_EQ(r.machine, Drive(d.drive));
        ASSERT_EQ(r.hItem[CProjectView::SLOT_DRIVE], root->child(d.drive));
        // Only the start is compared, because a drive's text can carry a state in parentheses
        // after the name.
        EXPECT_TRUE(r.hItem[CProjectView::SLOT_DRIVE]->text(0).startsWith(QString::fromLatin1(d.name)));
        EXPECT_TRUE(r.hItem[CProjectView::SLOT_DRIVE]->isExpanded());
        EXPECT_EQ(ChildTexts(r.hItem[CProjectView::SLOT_DRIVE]), d.items) << d.name;
        for (int slot = 0; slot <= CProjectView::SLOT_CONTROL; ++slot)
            EXPECT_NE(r.hItem[slot], nullptr) << slot;
        EXPECT_EQ(r.hItem[CProjectView::SLOT_ALARM_HANDLING] != nullptr, d.drive != 1);
        EXPECT_EQ(r.hItem[CProjectView::SLOT_POWER_CELLS] != nullptr, d.drive != 1);
        QTreeWidgetItem* parameters = r.hItem[CProjectView::SLOT_PARAMETERS];
        EXPECT_FALSE(parameters->isExpanded());
        // The two fixed items take child positions 0 and 1, so group items begin at position 2.
        EXPECT_EQ(parameters->child(0), r.hItem[CProjectView::SLOT_PARAMETER_LIST]);
        EXPECT_EQ(parameters->child(1), r.hItem[CProjectView::SLOT_MODIFY_LOG]);
        EXPECT_EQ(parameters->child(0)->text(0), Text("IDS_CProjectView_str1"));
        EXPECT_EQ(parameters->child(1)->text(0), Text("IDS_CProjectView_str2"));
        // Runs over the group slots too. An empty slot is allowed, but an item that exists must
        // have an icon.
        for (int slot = 0; slot < tagMachineTreeitem::kSlots; ++slot)
            if (r.hItem[slot]) {
                EXPECT_FALSE(r.hItem[slot]->icon(0).isNull()) << slot;
            }
    }
}

TEST_F(ProjectTree, GroupItemsOnlyForGroupsWithParametersAndNotTheHiddenOne)
{
    // The shipped databases: the pump's model has groups 0, 1, 2, 5, 6, 7, 14 and the factory group
    // 99, the compressor's 0, 1, 2, 4, 9 and 99.
    EXPECT_EQ(Groups(1), (std::vector<int>{0, 1, 2, 5, 6, 7, 14}));
    EXPECT_EQ(Groups(2), (std::vector<int>{0, 1, 2, 4, 9}));
    EXPECT_EQ(Record(2).hItem[CProjectView::kGroupSlot + 5], nullptr);
    QTreeWidgetItem* parameters = Record(1).hItem[CProjectView::SLOT_PARAMETERS];
    // Two fixed items and seven groups make nine children.
    ASSERT_EQ(parameters->childCount(), 2 + 7);
    const CFunCodeGroup* p07 = Drive(1)->GetFunCodeData()->GetGroup(7);
    EXPECT_EQ(Record(1).hItem[CProjectView::kGroupSlot + 7]->text(0), QStringLiteral("P07 ") + p07->name);
    // Group 7 is the sixth of 0, 1, 2, 5, 6, 7, 14, so its index among the groups is 5 and its
    // child position 2 + 5 = 7. That this equals the group number is chance: group 14 stands at
    // position 8.
    EXPECT_EQ(parameters->child(2 + 5), Record(1).hItem[CProjectView::kGroupSlot + 7]); // ascending
}

TEST_F(ProjectTree, ADoubleClickOpensTheSelectedItemOfItsDrive)
{
    std::vector<std::tuple<int, int, QString>> opened;
    // The handler writes to opened by reference, so opened has to outlive every double-click sent
    // here.
    view->SetOpenHandler([&](int drive, int kind, const QString& text) { opened.emplace_back(drive, kind, text); });

    QTreeWidgetItem* group7 = Record(1).hItem[CProjectView::kGroupSlot + 7];
    Record(1).hItem[CProjectView::SLOT_PARAMETERS]->setExpanded(true);
    DoubleClick(group7);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::make_tuple(1, 20, QString()));

    // The root belongs to no drive, so the handler is not called and the count stays at 1.
    DoubleClick(view->Root());
    EXPECT_EQ(opened.size(), 1u);

    DoubleClick(Record(2).hItem[CProjectView::SLOT_CONTROL]);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], std::make_tuple(2, 10, QString()));

    // Empty space with nothing selected (the root folded, so that there is space).
    view->Root()->setExpanded(false);
    // Both calls are needed: clearing the selection leaves the tree's current item as it was.
    view->Tree()->clearSelection();
    view->Tree()->setCurrentItem(nullptr);
    // With the root folded only one row is left at the top, so a point three pixels above the
    // bottom edge hits no item.
    QTest::mouseDClick(view->Tree()->viewport(), Qt::LeftButton, {}, QPoint(5, view->Tree()->viewport()->height() - 3));
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(ProjectTree, ADoubleClickThroughTheMainFrameOpensTheGroupPage)
{
    // No open handler is set in this test, so the double-click takes the route the main frame has
    // installed. Group 7 ends up on page 9.
    Record(1).hItem[CProjectView::SLOT_PARAMETERS]->setExpanded(true);
    DoubleClick(Record(1).hItem[CProjectView::kGroupSlot + 7]);
    auto* tabs = PlaceholderOf<CPlaceholderParaTabView>(shellviews::ParaTab());
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(1));
    EXPECT_EQ(tabs->PageMachine(9), Drive(1));
    EXPECT_TRUE(tabs->IsTabShown(9));
}

TEST_F(ProjectTree, TheHiddenModeAddsTheFactoryGroupInItsPlaceAndTakesItAway)
{
    SetHiddenParamMode(true); // posted to the main frame
    // The switch arrives as a posted message, so the tree is unchanged until Settle() has let it
    // be handled.
    Settle();
    EXPECT_EQ(Groups(1), (std::vector<int>{0, 1, 2, 5, 6, 7, 14, 99}));
    QTreeWidgetItem* parameters = Record(1).hItem[CProjectView::SLOT_PARAMETERS];
    // 99 is the highest group number, so in ascending order its item comes last, and the two fixed
    // items keep their places in front.
    EXPECT_EQ(parameters->child(parameters->childCount() - 1), Record(1).hItem[CProjectView::kGroupSlot + 99]);
    EXPECT_EQ(parameters->child(0), Record(1).hItem[CProjectView::SLOT_PARAMETER_LIST]);
    EXPECT_EQ(CountCalls("SelectPara", "RefreshAll"), 2); // the opening's, then the mode's

    SetHiddenParamMode(false);
    Settle();
    EXPECT_EQ(Groups(1), (std::vector<int>{0, 1, 2, 5, 6, 7, 14}));
    // The folder pointer was taken before the mode went off and is still used here: the folder
    // item stays and only its tenth child goes.
    EXPECT_EQ(parameters->childCount(), 2 + 7);
}

TEST_F(ProjectTree, DriveTextsShowTheLinkStateAndARunStateThatChanged)
{
    CMachine* pump = Drive(1);
    QTreeWidgetItem* item = Record(1).hItem[CProjectView::SLOT_DRIVE];
    const struct {
        int state;
        const char* key;
    } states[] = {{MACHINE_STATE_CONNECTED, "IDS_CFormviewStatus_str3"},
                  {MACHINE_STATE_WAITING, "IDS_CFormviewAlarm_str6"},
                  {MACHINE_STATE_DISCONNECTED, "IDS_CFormviewStatus_str2"},
                  {MACHINE_STATE_NEW, "IDS_CFormviewStatus_str2"}};
    for (const auto& s : states) {
        view->SetDriveStateText(pump, s.state);
        // The whole text is compared, so each state must replace the one before it and not be
        // added to it. The last two states share one text.
        EXPECT_EQ(item->text(0), QStringLiteral("pump(") + Text(s.key) + u')') << s.state;
    }

    // The argument packs a status address in the low 16 bits and a value in the upper 16. An
    // address one past that of status 0 must leave the text alone, whatever the upper half holds.
    const int status0 = pump->GetStatusAddress(0);
    const QString before = item->text(0);
    view->UpdateDriveRunText(pump, (status0 + 1) | (2 << 16)); // another block
    EXPECT_EQ(item->text(0), before);
    view->UpdateDriveRunText(pump, status0 | (4 << 16));
    EXPECT_EQ(item->text(0), QStringLiteral("pump(") + pump->RunStateText() + u')');
    {
        // status is written under the drive's lock, and the braces release it before the view is
        // called.
        std::lock_guard<std::recursive_mutex> guard(pump->Lock());
        pump->status[0] = 4;
    }
    // Now the upper half is 0 while status[0] holds 4, and the text must again follow
    // RunStateText().
    view->UpdateDriveRunText(pump, status0);
    EXPECT_EQ(item->text(0), QStringLiteral("pump(") + pump->RunStateText() + u')');
    EXPECT_NE(item->text(0), before);
}

TEST_F(ProjectTree, SelectingTheParameterListTakesOnlyAVisibleItem)
{
    // Starting from the root makes it visible that the first call leaves the current item alone.
    view->Tree()->setCurrentItem(view->Root());
    view->SelectParameterItem(); // every parameter folder is collapsed
    EXPECT_EQ(view->Tree()->currentItem(), view->Root());

    Record(2).hItem[CProjectView::SLOT_PARAMETERS]->setExpanded(true);
    view->SelectParameterItem();
    EXPECT_EQ(view->Tree()->currentItem(), Record(2).hItem[CProjectView::SLOT_PARAMETER_LIST]);

    Record(1).hItem[CProjectView::SLOT_PARAMETERS]->setExpanded(true);
    // With both folders open the current item moves from drive 2 to drive 1, the earlier one in
    // the list.
    view->SelectParameterItem();
    EXPECT_EQ(view->Tree()->currentItem(), Record(1).hItem[CProjectView::SLOT_PARAMETER_LIST]);
}

TEST_F(ProjectTree, RebuildingTheShownListChangesNothingAndAfterClearingItRebuilds)
{
    QTreeWidgetItem* root = view->Root();
    view->RebuildTree(GetMachineManager());
    // The same root pointer shows that the items were kept and not built anew.
    EXPECT_EQ(view->Root(), root);
    // Clearing also forgets the list. That is what lets the later RebuildTree with the same
    // manager build the tree again instead of taking it as already shown.
    view->ClearTree();
    EXPECT_EQ(view->Root(), nullptr);
    EXPECT_EQ(view->List(), nullptr);
    view->AddMachineItems(Drive(0)); // no root: nothing
    EXPECT_TRUE(view->Records().empty());
    view->RebuildTree(GetMachineManager());
    EXPECT_EQ(view->Records().size(), 3u);
    // A null list empties the tree, root included.
    view->RebuildTree(nullptr);
    EXPECT_EQ(view->Tree()->topLevelItemCount(), 0);
}

TEST_F(ProjectTree, AddedAndDeletedDrivesChangeOneBranch)
{
    CMachineManager* list = GetMachineManager();
    const tagConverterInfo extra = OfflineDrive("KV300", "1.00", "extra", 4);
    // The test never calls the view itself here: adding to the list has to bring the new branch,
    // and the status tree must be told once as well.
    ASSERT_TRUE(list->AddMachine(&extra));
    ASSERT_EQ(view->Records().size(), 4u);
    EXPECT_EQ(Record(3).machine, Drive(3));
    EXPECT_EQ(view->Root()->child(3)->text(0), u"extra");
    EXPECT_EQ(CountCalls("StatusTree", "AddMachine", Drive(3)), 1);

    CMachine* pump = Drive(1);
    QTreeWidgetItem* fan = Record(0).hItem[CProjectView::SLOT_DRIVE];
    ASSERT_TRUE(list->DeleteMachine(pump));
    ASSERT_EQ(view->Records().size(), 3u);
    // After DeleteMachine the pump pointer serves only as a search key and must not be
    // dereferenced.
    EXPECT_EQ(view->RecordOf(pump), nullptr);
    // An unchanged item pointer shows that the fan's branch was left alone and not rebuilt.
    EXPECT_EQ(Record(0).hItem[CProjectView::SLOT_DRIVE], fan);
    EXPECT_EQ(view->Root()->childCount(), 3);
    EXPECT_EQ(Record(2).machine, Drive(2));
    // The position a double-click reports is the drive's place in the list.
    std::vector<int> drives;
    view->SetOpenHandler([&](int drive, int, const QString&) { drives.push_back(drive); });
    // Setting the current item and calling OnTreeDblClk directly needs no mouse event. The list is
    // now fan, compressor, extra, so the drive added at position 3 reports 2.
    view->Tree()->setCurrentItem(Record(2).hItem[CProjectView::SLOT_STATUS]);
    view->OnTreeDblClk();
    EXPECT_EQ(drives, std::vector<int>{2});
}

} // namespace
