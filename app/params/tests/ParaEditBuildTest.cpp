// The parameter editor as the main frame shows it, against a simulated KV300 and VQ7400: which
// groups have rows, pictures, colours and texts of the cells, marks from the drive's mark list,
// value changes of the drive, and the last index of a group of 100 parameters.
#include "ParamsTestSupport.h"

namespace {

using namespace paramstest;
using namespace paramkit;

class ParaEditBuild : public EditorProject {};

TEST_F(ParaEditBuild, ShowsTheGroupsWithParametersAndNotTheHiddenOneUntilARebuildInFactoryMode)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetMachine(), Drive(1));
    CTreeListCtrl* tree = editor->GetTree();

    // Groups 0, 5, 7, 9 and 10 have rows in that order; the empty group 11 and the factory group 99
    // have none.
    std::vector<std::string> labels;
    for (HTREEITEM g = tree->GetFirstItem(); g; g = tree->GetNextSiblingItem(g))
        labels.push_back(tree->GetItemText(g, 0).toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"P00 Test settings", "P05 Communication", "P07 Versions",
                                                "P09 Power cells", "P10 Long group"}));
    EXPECT_EQ(editor->ItemOf(11, -1), 0u);
    EXPECT_EQ(editor->ItemOf(99, -1), 0u);
    EXPECT_EQ(editor->ItemOf(99, 0), 0u);

    // The factory-parameter mode shows the factory group from the next rebuild on.
    SetHiddenParamMode(true);
    EXPECT_EQ(editor->ItemOf(99, -1), 0u);
    editor->RefreshDisplay();
    ASSERT_NE(editor->ItemOf(99, -1), 0u);
    EXPECT_EQ(tree->GetItemText(editor->ItemOf(99, 1), 1), "P99.01");
    EXPECT_EQ(editor->ItemOf(11, -1), 0u);
    SetHiddenParamMode(false);
    editor->RefreshDisplay();
    EXPECT_EQ(editor->ItemOf(99, -1), 0u);
}

TEST_F(ParaEditBuild, RowsCarryTheirPicturesColoursAndTexts)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CTreeListCtrl* tree = editor->GetTree();
    ASSERT_TRUE(WaitForValue(Drive(1), 0, 1, 500));

    // Group rows: their own background in every column, alternating, and the folder picture.
    const int groups[] = {0, 5, 7, 9, 10};
    for (int k = 0; k < 5; ++k) {
        const HTREEITEM row = editor->ItemOf(groups[k], -1);
        for (int c = 0; c < CFormviewParaEdit::kColumns; ++c)
            EXPECT_EQ(tree->GetItemBkColor(row, c), k % 2 == 0 ? kBackground : kRowColour) << k << " " << c;
        EXPECT_EQ(tree->GetItemImageEx(row, 0), kGroupCollapsed);
    }

    // Limits and defaults as the drive-type database keeps them (its column types make "0.00" a 0
    // and "5.00" a 5.0).
    const struct {
        int index;
        int picture;
        bool grey;
        const char* texts; // columns 0 to 7
    } rows[] = {
        {0, 2, false, "|P00.00|Option value|1:Second|0|2|1.0|-"},
        {1, 2, false, "|P00.01|Decimal value|5.00|0|50|5.0|Hz"},
        {2, 2, false, "|P00.02|Hexadecimal value|0x03FF|0x0000|0xFFFF|0x03FF|-"},
        {4, 4, true, "|P00.04|Read-only value|0|0|100|0.0|-"},
        {5, 5, true, "|P00.05|Hidden protected value|****|0|65535|0.0|-"},
        {6, 6, false, "|P00.06|Hidden writable value|****|0|65535|0.0|-"},
    };
    for (const auto& r : rows) {
        const HTREEITEM item = editor->ItemOf(0, r.index);
        ASSERT_NE(item, 0u) << r.index;
        EXPECT_EQ(RowTexts(tree, item), r.texts) << r.index;
        EXPECT_EQ(tree->GetItemImageEx(item, 0), kUnmarked) << r.index;
        EXPECT_EQ(tree->GetItemImageEx(item, 1), r.picture) << r.index;
        EXPECT_EQ(tree->GetItemTextColor(item, 3), kValueText) << r.index;
        for (int c : {0, 1, 2, 4, 5, 6, 7})
            EXPECT_EQ(tree->GetItemTextColor(item, c) == kGreyText, r.grey) << r.index << " " << c;
    }
    // writeLevel 1: picture 3; the limit that names a parameter and the model-dependent default stay
    // as they are, the number is written in hexadecimal.
    const HTREEITEM byModel = editor->ItemOf(0, 3);
    EXPECT_EQ(tree->GetItemImageEx(byModel, 1), kWriteStopped);
    EXPECT_EQ(tree->GetItemText(byModel, 4), "0x0000");
    EXPECT_EQ(tree->GetItemText(byModel, 5), "P00.02");
    EXPECT_EQ(tree->GetItemText(byModel, 6), Text("IDS_TYPE_MACHINE"));
}

TEST_F(ParaEditBuild, TheKv300ShowsItsHexadecimalLimitsAndPlainVersions)
{
    CFormviewParaEdit* editor = Show(0);
    ASSERT_NE(editor, nullptr);
    CTreeListCtrl* tree = editor->GetTree();
    const HTREEITEM terminals = editor->ItemOf(7, 7); // P07.07: hexadecimal, read-only
    ASSERT_NE(terminals, 0u);
    EXPECT_EQ(tree->GetItemText(terminals, 4), "0x0000");
    EXPECT_EQ(tree->GetItemText(terminals, 5), "0xFFFF");
    EXPECT_EQ(tree->GetItemText(terminals, 6), "0x0000");
    EXPECT_EQ(tree->GetItemImageEx(terminals, 1), kReadOnly);
    // The version rule is the VQ7400's alone.
    ASSERT_TRUE(Drive(0)->SetValue(7, 3, 10012));
    editor->UpdateValues(7 << 24 | 3 << 16 | 1);
    EXPECT_EQ(tree->GetItemText(editor->ItemOf(7, 3), 3), "100.12");
    // Its hidden group is the factory group as well.
    EXPECT_EQ(editor->ItemOf(99, -1), 0u);
}

TEST_F(ParaEditBuild, MarksOfTheDrivesMarkListShowTicked)
{
    {
        std::lock_guard<std::recursive_mutex> guard(Drive(1)->Lock());
        CConverterFile* file = Drive(1)->GetConverterFile();
        ASSERT_NE(file, nullptr);
        for (int code : {0 << 16 | 1, 10 << 16 | 99, 99 << 16 | 0, 11 << 16 | 0}) {
            tagValueInfo mark;
            mark.nValue[0] = code;
            ASSERT_TRUE(file->AddMark(mark));
        }
    }
    // The marks went to the folder's mark.kxdb; the project opened again reads them from there.
    bool found = false;
    for (const auto& e : fs::recursive_directory_iterator(folder.Root()))
        if (e.path().filename() == "mark.kxdb" && fs::file_size(e.path()) > 0)
            found = true;
    EXPECT_TRUE(found);
    ASSERT_TRUE(frame->OpenStartupProject(projectPath));
    ASSERT_TRUE(BothConnected());
    {
        std::lock_guard<std::recursive_mutex> guard(Drive(1)->Lock());
        ASSERT_EQ(Drive(1)->GetConverterFile()->GetMarkCount(), 4);
    }

    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CTreeListCtrl* tree = editor->GetTree();
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(0, 1), 0), kMarked);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(10, 99), 0), kMarked);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(0, 0), 0), kUnmarked);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(10, 98), 0), kUnmarked);
    // The other views switch the pictures; a parameter without a row is ignored.
    editor->SetMarkImage(0, 1);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(0, 1), 0), kUnmarked);
    editor->SetMarkedImage(0, 2);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(0, 2), 0), kMarked);
    editor->SetMarkedImage(99, 0);
    editor->SetMarkedImage(0, 99);
    editor->SetMarkedImage(-1, 0);
    editor->SetMarkedImage(0, -1);
    EXPECT_EQ(tree->GetItemImageEx(editor->ItemOf(0, -1), 0), kGroupCollapsed);
}

TEST_F(ParaEditBuild, ValuesReadFromTheDriveRewriteOnlyTheNamedCells)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CTreeListCtrl* tree = editor->GetTree();
    CMachine* fan = Drive(1);
    ASSERT_TRUE(fan->ReadGroup(9, 0));
    ASSERT_TRUE(fan->ReadGroup(7, 0));
    ASSERT_TRUE(WaitForValue(fan, 9, 31, 14));
    ASSERT_TRUE(WaitForValue(fan, 9, 50, 37));
    ASSERT_TRUE(WaitForValue(fan, 7, 3, 10012));
    ASSERT_TRUE(WaitForValue(fan, 7, 2, 9912));

    // Right after a build the plain values show.
    editor->RefreshDisplay();
    auto value = [&](int g, int i) { return tree->GetItemText(editor->ItemOf(g, i), 3).toStdString(); };
    EXPECT_EQ(value(9, 31), "14");
    EXPECT_EQ(value(9, 50), "37");
    EXPECT_EQ(value(7, 3), "100.12");

    // A value change rewrites the named cells only, with the VQ7400's texts.
    for (int i : {30, 32})
        tree->SetItemText(editor->ItemOf(9, i), QStringLiteral("untouched"), 3);
    editor->UpdateValues(9 << 24 | 31 << 16 | 1);
    EXPECT_EQ(value(9, 31), "B2");
    EXPECT_EQ(value(9, 30), "untouched");
    EXPECT_EQ(value(9, 32), "untouched");
    editor->UpdateValues(9 << 24 | 50 << 16 | 1);
    EXPECT_EQ(value(9, 50), "0");
    editor->UpdateValues(9 << 24 | 12 << 16 | 1);
    EXPECT_EQ(value(9, 12), "0");
    editor->UpdateValues(7 << 24 | 2 << 16 | 2);
    EXPECT_EQ(value(7, 2), "99.12");
    EXPECT_EQ(value(7, 3), "1.00.12");

    // Parameters without a row change nothing: the hidden group, an empty group, indexes past the
    // group; a hidden value keeps its stars.
    const std::string before = RowTexts(tree, editor->ItemOf(0, 1));
    editor->UpdateValues(99 << 24 | 0 << 16 | 2);
    editor->UpdateValues(11 << 24 | 0 << 16 | 5);
    editor->UpdateValues(0 << 24 | 9 << 16 | 200);
    editor->UpdateValues(0 << 24 | 5 << 16 | 1);
    EXPECT_EQ(value(0, 5), "****");
    EXPECT_EQ(RowTexts(tree, editor->ItemOf(0, 1)), before);

    // The drive's own notification reaches the editor through the parameter window: the answer
    // names the cells of the group read, no others.
    tree->SetItemText(editor->ItemOf(9, 31), QStringLiteral("stale"), 3);
    tree->SetItemText(editor->ItemOf(10, 0), QStringLiteral("untouched"), 3);
    ASSERT_TRUE(fan->ReadGroup(9, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return value(9, 31) == "B2"; }, kWaitMs));
    EXPECT_EQ(value(9, 30), "0");
    EXPECT_EQ(value(10, 0), "untouched");
}

// Reading every parameter again shows nothing of itself: the status bar says when the last run
// has come, and not before.
TEST_F(ParaEditBuild, ReadAllAgainSaysInTheStatusBarWhenEveryRunHasCome)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CMachine* fan = Drive(1);
    const QString done = Text("IDS_CFormviewParaEdit_str4").arg(QStringLiteral("fan"));
    int runs = 0;
    for (const tagReadRun& run : fan->GetReadRuns())
        runs += run.group != fan->GetHiddenGroup();
    ASSERT_GT(runs, 1);
    frame->ShowEventText(QString());
    editor->OnCommand(ID_PARA_REFRESH_ALL);
    EXPECT_NE(frame->EventText(), done) << "said before any answer";
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->EventText() == done; }, kWaitMs));
    // A value change afterwards says nothing again.
    frame->ShowEventText(QString());
    CTreeListCtrl* tree = editor->GetTree();
    tree->SetItemText(editor->ItemOf(0, 1), QStringLiteral("stale"), 3);
    ASSERT_TRUE(fan->ReadGroup(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->GetItemText(editor->ItemOf(0, 1), 3) != "stale"; }, kWaitMs));
    EXPECT_TRUE(frame->EventText().isEmpty());
}

TEST_F(ParaEditBuild, TheLastIndexOfAHundredParameterGroupIsLikeAnyOther)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CTreeListCtrl* tree = editor->GetTree();
    ASSERT_TRUE(Drive(1)->ReadGroup(10, 0));
    ASSERT_TRUE(WaitForValue(Drive(1), 10, 99, 123));
    editor->RefreshDisplay();
    const HTREEITEM last = editor->ItemOf(10, 99);
    ASSERT_NE(last, 0u);
    EXPECT_EQ(tree->GetItemText(last, 1), "P10.99");
    EXPECT_EQ(tree->GetItemText(last, 3), "123");
    int g = -1;
    int i = -1;
    ASSERT_TRUE(editor->Locate(last, &g, &i));
    EXPECT_EQ(g, 10);
    EXPECT_EQ(i, 99);
    // Its group's row and its neighbour are where they belong.
    EXPECT_EQ(tree->GetParentItem(last), editor->ItemOf(10, -1));
    EXPECT_EQ(tree->GetPrevSiblingItem(last), editor->ItemOf(10, 98));
    EXPECT_EQ(tree->GetNextSiblingItem(last), 0u);

    ASSERT_TRUE(Drive(1)->SetValue(10, 99, 321));
    editor->UpdateValues(10 << 24 | 99 << 16 | 1);
    EXPECT_EQ(tree->GetItemText(last, 3), "321");
    editor->MarkWritten(10, 99);
    EXPECT_EQ(tree->GetItemBkColor(last, 3), kWrittenCell);
    editor->SetMarkedImage(10, 99);
    EXPECT_EQ(tree->GetItemImageEx(last, 0), kMarked);
    EXPECT_EQ(editor->FindCode(QStringLiteral("p10.99")), 0);
    EXPECT_EQ(tree->GetSelectedItem(), last);

    // A rebuild forgets the written colour.
    editor->RefreshDisplay();
    EXPECT_NE(tree->GetItemBkColor(editor->ItemOf(10, 99), 3), kWrittenCell);
}

TEST_F(ParaEditBuild, ADriveThatLeavesTheProjectLeavesTheEditorOnlyWhenItIsTheOneShown)
{
    CFormviewParaEdit* editor = Show(0);
    ASSERT_NE(editor, nullptr);
    CMachine* pump = Drive(0);
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(Drive(1)));
    Settle();
    EXPECT_EQ(editor->GetMachine(), pump);
    EXPECT_NE(editor->ItemOf(7, 7), 0u);
    // The project closes: the editor lets go of its drive before the drive goes, then goes itself.
    frame->CloseProjectViews();
    EXPECT_EQ(editor->GetMachine(), nullptr);
    EXPECT_EQ(editor->GetTree()->GetCount(), 0u);
    EXPECT_EQ(editor->ItemOf(0, -1), 0u);
    // A late notification finds no drive and changes nothing.
    editor->UpdateValues(0 << 24 | 0 << 16 | 5);
    editor->OnCommand(ID_PARA_SELECT_GROUP);
    editor->OnCommand(ID_PARA_REFRESH_ALL);
    EXPECT_EQ(editor->GetTree()->GetCount(), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GetFormviewParaEdit(), nullptr);
}

} // namespace

namespace {

// The columns take their shares of the view's width (a quarter for group, name and value, a tenth
// for the others) also when the view gets its real width only after it first showed, and keep a
// width the user gave a column.
TEST_F(ParaEditBuild, TheColumnsFollowTheViewsWidthUntilOneIsSizedByHand)
{
    CFormviewParaEdit* editor = Show(1);
    ASSERT_NE(editor, nullptr);
    CTreeListCtrl* tree = editor->GetTree();
    // A hidden widget takes its resizes only when it shows: the window is shown.
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    ASSERT_TRUE(editor->isVisible());
    for (int w : {300, 1000}) {
        editor->resize(w, 400);
        EXPECT_EQ(tree->GetColumnWidth(0), w / 4) << w;
        EXPECT_EQ(tree->GetColumnWidth(3), w / 4) << w;
        EXPECT_EQ(tree->GetColumnWidth(5), w / 10) << w;
    }
    tree->SetColumnWidth(2, 77);
    editor->resize(600, 400);
    EXPECT_EQ(tree->GetColumnWidth(2), 77);
    EXPECT_EQ(tree->GetColumnWidth(0), 1000 / 4);
}

} // namespace
