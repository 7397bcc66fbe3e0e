// The download choice and the transfer result list with real widgets on the offscreen platform.
// The drivesim program serves two KV300 drives over Modbus-TCP: "pump", whose function-code file
// (written by the drive's own export into the test's folder) the choice reads, and "locked",
// whose parameters are locked by a password, so that every transfer of its parameters fails.
#include "DlgUpDownResult.h"
#include "DownloadDlg.h"
#include "DialogUnits.h"
#include "ParamsTestSupport.h"
#include "TreeClickSupport.h"

#include <filebase/DataFile.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <map>
#include <set>

namespace {

using namespace paramstest;
using namespace paramkit;

using Code = std::pair<int, int>; // group, index

int GroupOf(const tagValueInfo& r) { return (static_cast<std::uint32_t>(r.nValue[0]) >> 24) & 0xFF; }
int IndexOf(const tagValueInfo& r) { return (static_cast<std::uint32_t>(r.nValue[0]) >> 16) & 0xFF; }
int FlagOf(const tagValueInfo& r) { return static_cast<std::uint32_t>(r.nValue[0]) & 0xFF; }

tagValueInfo Record(int group, int index, int value, int flag)
{
    tagValueInfo r;
    r.nStrCount = 0;
    r.nValCount = 2;
    r.nValue[0] =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(group) << 24) |
                                  (static_cast<std::uint32_t>(index) << 16) | static_cast<std::uint32_t>(flag));
    r.nValue[1] = value;
    return r;
}

// A copy of every record, to compare with after the dialog.
std::vector<tagValueInfo> Snapshot(const CValueInfoList& list)
{
    std::vector<tagValueInfo> out;
    for (const auto& r : list)
        out.push_back(*r);
    return out;
}

class TransferDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            sim.Start(folder.Program() / "Database", folder.Root() / "sim.ready",
                      {"KV300:1.00,name=pump,ip=127.0.0.2", "KV300:1.00,name=locked,ip=127.0.0.3,password=4321"}));
        folder.SetSetting("RETRY-CONNECT", "FALSE");
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        const QString project = MakeProject(folder.Root(), {TcpDrive("KV300", "1.00", "pump", sim.At(0)),
                                                            TcpDrive("KV300", "1.00", "locked", sim.At(1))});
        ASSERT_TRUE(app->Frame()->OpenStartupProject(project));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Drive(0) && Drive(1) && Drive(0)->GetConnState() == MACHINE_STATE_CONNECTED &&
                       Drive(1)->GetConnState() == MACHINE_STATE_CONNECTED;
            },
            kWaitMs));
    }
    void TearDown() override
    {
        dialog.reset();
        app.reset(); // the drives stop before their simulation
        SetHiddenParamMode(false);
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    CMachine* Pump() const { return Drive(0); }
    CMachine* Locked() const { return Drive(1); }

    // Waits until every block of the drive's transfer has its answer.
    static bool TransferDone(CMachine* m)
    {
        return QTest::qWaitFor(
            [&] { return m->GetTransferResultCount() > 0 && m->GetDoneResultCount() == m->GetTransferResultCount(); },
            kWaitMs);
    }

    // The pump's parameters read from the drive and exported, with the factory parameters when
    // factory is set; the records of the file are in `file` afterwards.
    void ExportAndOpen(bool factory)
    {
        SetHiddenParamMode(factory);
        Pump()->UploadAll();
        ASSERT_TRUE(TransferDone(Pump()));
        const fs::path path = folder.Root() / "pump.dat";
        ASSERT_TRUE(Pump()->ExportParameters(Q(path)));
        SetHiddenParamMode(false);
        ASSERT_EQ(file.Open(path.string(), false), ERR_OK);
        records = file.GetAllTip();
        ASSERT_GT(records->size(), 60u);
    }
    void ClearFlags()
    {
        for (std::size_t r = 1; r < records->size(); ++r)
            (*records)[r]->nValue[0] &= ~0xFF;
    }

    void Show()
    {
        dialog = std::make_unique<CDownloadDlg>();
        dialog->SetMachine(Pump());
        dialog->SetValueList(records);
        askedBefore = app->box.Asked().size();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        source = dialog->SourceTree();
        chosen = dialog->ChosenTree();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(chosen, nullptr);
        Settle();
    }

    static QPoint Centre(CTreeListCtrl* tree, HTREEITEM item, int column)
    {
        return treeclick::CellCentre(tree, item, column);
    }
    static void Click(CTreeListCtrl* tree, HTREEITEM item, int column = 0, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_NE(item, 0u);
        QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, Centre(tree, item, column));
        Settle();
    }
    // A right-click below the last row.
    static void RightClickNowhere(CTreeListCtrl* tree)
    {
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, tree->viewport()->height() - 3));
        Settle();
    }
    void Expand(CTreeListCtrl* tree, HTREEITEM group)
    {
        ASSERT_NE(group, 0u);
        tree->Expand(group, TVE_EXPAND);
        Settle();
    }
    // Opens a parameter's group in the left tree and clicks the parameter's mark.
    void ClickSource(int group, int index)
    {
        Expand(source, dialog->SourceRow(group, -1));
        Click(source, dialog->SourceRow(group, index));
    }
    void Command(int id)
    {
        QMenu* menu = dialog->ContextMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->data().toInt() == id) {
                menu->hide();
                a->trigger();
                Settle();
                return;
            }
        }
        ADD_FAILURE() << "no command " << id;
    }
    std::vector<int> MenuCommands() const
    {
        std::vector<int> out;
        for (QAction* a : dialog->ContextMenu()->actions())
            out.push_back(a->data().toInt());
        return out;
    }

    // The right tree in display order: a group row as its text, a parameter row as its code.
    std::vector<std::string> ChosenRows() const
    {
        std::vector<std::string> out;
        for (HTREEITEM g = chosen->GetChildItem(TVI_ROOT); g; g = chosen->GetNextSiblingItem(g)) {
            out.push_back(chosen->GetItemText(g, 0).toStdString());
            for (HTREEITEM p = chosen->GetChildItem(g); p; p = chosen->GetNextSiblingItem(p))
                out.push_back(chosen->GetItemText(p, 1).toStdString());
        }
        return out;
    }
    std::set<Code> ChosenCodes() const
    {
        std::set<Code> out;
        for (int g = 0; g < CDownloadDlg::kGroups; ++g)
            for (int i = 0; i < 255; ++i)
                if (dialog->ChosenRow(g, i))
                    out.insert({g, i});
        return out;
    }
    // What the model lets the user choose: writeLevel 0 or 1, not hidden, outside the hidden group.
    std::set<Code> Choosable() const
    {
        std::set<Code> out;
        const CFunCodeData* data = Pump()->GetFunCodeData();
        const int hidden = Pump()->GetHiddenGroup();
        for (int g = 0; g < CDownloadDlg::kGroups; ++g) {
            const CFunCodeGroup* group = data->GetGroup(g);
            for (int i = 0; g != hidden && group && i < group->count; ++i)
                if (const tagFunCodeParam* p = group->GetParam(i); p && p->writeLevel <= 1 && p->noRead != 2)
                    out.insert({g, i});
        }
        return out;
    }
    std::string GroupText(int group) const
    {
        return QString::asprintf("P%02d", group).toStdString() +
               Pump()->GetFunCodeData()->GetGroup(group)->name.toStdString();
    }
    // Flags of the parameter records by code (a code named twice: the last record's).
    std::map<Code, int> Flags() const
    {
        std::map<Code, int> out;
        for (std::size_t r = 1; r < records->size(); ++r)
            out[{GroupOf(*(*records)[r]), IndexOf(*(*records)[r])}] = FlagOf(*(*records)[r]);
        return out;
    }
    // The messages shown since the dialog was last opened.
    std::vector<QString> Asked() const
    {
        std::vector<QString> out;
        const auto& all = app->box.Asked();
        for (std::size_t i = askedBefore; i < all.size(); ++i)
            out.push_back(all[i].text);
        return out;
    }

    ProgramFolder folder;
    SimProcess sim;
    std::unique_ptr<StartedApp> app;
    CDataFile file;
    CValueInfoList* records = nullptr;
    std::unique_ptr<CDownloadDlg> dialog;
    CTreeListCtrl* source = nullptr;
    CTreeListCtrl* chosen = nullptr;
    std::size_t askedBefore = 0;
};

// ---------------------------------------------------------------------------------------------
// Download choice

TEST_F(TransferDialogs, AFileWithoutFlagsOpensEmptyAndSelectAllTakesEveryWritableShownParameter)
{
    ExportAndOpen(false);
    ClearFlags();
    Show();

    // The layout of the template, in the dialog font's units.
    const dlgunits::BaseUnits du = dlgunits::Of(dialog->font());
    EXPECT_EQ(dialog->size(), dlgunits::Size(du, 625, 279));
    EXPECT_EQ(dialog->OkButton()->geometry(), dlgunits::Rect(du, 207, 258, 50, 14));
    EXPECT_EQ(dialog->CancelButton()->geometry(), dlgunits::Rect(du, 368, 258, 50, 14));
    EXPECT_EQ(dialog->Note()->geometry(), dlgunits::Rect(du, 7, 261, 166, 8));
    EXPECT_EQ(source->geometry().topLeft(), QPoint(1, 1));
    EXPECT_EQ(source->geometry().bottom(), dialog->height() - 51);
    EXPECT_EQ(chosen->geometry(), source->geometry().translated(source->width() + 6, 0));
    EXPECT_EQ(dialog->windowTitle(), app->Text("IDD428_Title"));
    EXPECT_EQ(dialog->Note()->text(), app->Text("IDD428_1202"));
    EXPECT_EQ(source->GetColumnCount(), 4);
    EXPECT_EQ(source->GetBkColor(), 0xFFEBDCu);

    EXPECT_EQ(chosen->GetCount(), 0u);
    EXPECT_TRUE(Asked().empty());
    // Every group of the file but the hidden factory group, labelled without a blank.
    std::vector<std::string> groups;
    for (HTREEITEM g = source->GetChildItem(TVI_ROOT); g; g = source->GetNextSiblingItem(g)) {
        groups.push_back(source->GetItemText(g, 0).toStdString());
        EXPECT_EQ(source->GetItemImageEx(g, 0), kGroupCollapsed);
    }
    EXPECT_EQ(groups, (std::vector<std::string>{GroupText(0), GroupText(1), GroupText(2), GroupText(5), GroupText(6),
                                                GroupText(7), GroupText(14)}));
    // Rows: pictures by what may be chosen, the code with its level picture, the name and the
    // file's value as text.
    const struct {
        int group, index;
        int mark, level;
    } rows[] = {
        {0, 0, kUnmarked, kWriteAlways},       // option list
        {0, 3, kUnmarked, kWriteStopped},      // writeLevel 1
        {6, 0, kNotSelectable, kWriteNotRead}, // hidden user password
        {7, 0, kNotSelectable, kReadOnly},     // fault record
    };
    for (const auto& r : rows) {
        const HTREEITEM row = dialog->SourceRow(r.group, r.index);
        ASSERT_NE(row, 0u);
        EXPECT_EQ(source->GetItemImageEx(row, 0), r.mark) << r.group << "." << r.index;
        EXPECT_EQ(source->GetItemImageEx(row, 1), r.level) << r.group << "." << r.index;
        EXPECT_EQ(source->GetItemText(row, 1), CodeText(r.group, r.index));
        EXPECT_EQ(source->GetItemText(row, 2), Pump()->GetFunCodeData()->GetParam(r.group, r.index)->name);
    }
    const int reg0 = Pump()->IndexToAddress(0, 0);
    EXPECT_EQ(source->GetItemText(dialog->SourceRow(0, 0), 3),
              Pump()->OptionTextByAddress(reg0, Pump()->GetValue(0, 0)));
    EXPECT_EQ(source->GetItemText(dialog->SourceRow(0, 3), 3), Pump()->FormatValue(0, 3, Pump()->GetValue(0, 3)));
    EXPECT_EQ(source->GetItemText(dialog->SourceRow(6, 0), 3), "****");

    // Select all from the menu of a parameter row.
    Expand(source, dialog->SourceRow(0, -1));
    Click(source, dialog->SourceRow(0, 1), 2, Qt::RightButton);
    EXPECT_EQ(dialog->MenuItem(), 0 << 16 | 2);
    EXPECT_EQ(MenuCommands(), (std::vector<int>{ID_DOWNLOAD_SELECT_GROUP, ID_DOWNLOAD_CLEAR_GROUP,
                                                ID_DOWNLOAD_SELECT_ALL, ID_DOWNLOAD_CLEAR_ALL}));
    EXPECT_EQ(dialog->ContextMenu()->actions()[2]->text(), app->Text("IDS_RBT_MENU_SELECT_ALL_Str"));
    Command(ID_DOWNLOAD_SELECT_ALL);
    const std::set<Code> choosable = Choosable();
    EXPECT_EQ(choosable.size(), 58u);
    EXPECT_TRUE(choosable.count({0, 0}) && choosable.count({2, 0}));
    EXPECT_FALSE(choosable.count({6, 0}) || choosable.count({7, 0}) || choosable.count({99, 1}));
    EXPECT_EQ(ChosenCodes(), choosable);
    for (int g = 0; g < CDownloadDlg::kGroups; ++g)
        for (int i = 0; i < 100; ++i)
            if (const HTREEITEM row = dialog->SourceRow(g, i)) {
                EXPECT_EQ(source->GetItemImageEx(row, 0), choosable.count({g, i}) ? kMarked : kNotSelectable);
            }

    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    for (const auto& [code, flag] : Flags())
        EXPECT_EQ(flag, choosable.count(code) ? 1 : 0) << code.first << "." << code.second;
}

TEST_F(TransferDialogs, TheChosenTreeKeepsTheOrderOfTheLeftAndLosesGroupsLeftEmpty)
{
    ExportAndOpen(false);
    ClearFlags();
    Show();

    ClickSource(5, 3);
    ClickSource(5, 1);
    EXPECT_EQ(ChosenRows(), (std::vector<std::string>{GroupText(5), "P05.01", "P05.03"}));
    ClickSource(2, 0);
    EXPECT_EQ(ChosenRows(), (std::vector<std::string>{GroupText(2), "P02.00", GroupText(5), "P05.01", "P05.03"}));
    const HTREEITEM row = dialog->ChosenRow(5, 1);
    EXPECT_EQ(chosen->GetItemImageEx(row, 0), kMarked);
    EXPECT_EQ(chosen->GetItemImageEx(row, 1), kWriteAlways);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(chosen->GetItemText(row, c), source->GetItemText(dialog->SourceRow(5, 1), c)) << c;
    EXPECT_EQ(dialog->FindItem(row, CDownloadDlg::kChosenTree), 5 << 16 | 2);
    EXPECT_EQ(dialog->FindItem(dialog->SourceRow(5, 1), CDownloadDlg::kSourceTree), 5 << 16 | 2);
    EXPECT_EQ(dialog->FindItem(dialog->SourceRow(5, -1), CDownloadDlg::kSourceTree), 5 << 16);
    EXPECT_EQ(dialog->FindItem(0, CDownloadDlg::kSourceTree), -1);
    EXPECT_EQ(dialog->FindItem(0xFFFFFu, CDownloadDlg::kChosenTree), -1);

    // Clicks that change nothing: another column, a parameter that can never be chosen, a group.
    Click(source, dialog->SourceRow(5, 4), 2);
    ClickSource(7, 0);
    Click(source, dialog->SourceRow(5, -1));
    EXPECT_EQ(ChosenRows(), (std::vector<std::string>{GroupText(2), "P02.00", GroupText(5), "P05.01", "P05.03"}));

    // Away again: from the right tree, then from the left; the emptied group goes with its last row.
    Expand(chosen, chosen->GetParentItem(dialog->ChosenRow(5, 1)));
    Click(chosen, dialog->ChosenRow(5, 1));
    EXPECT_EQ(source->GetItemImageEx(dialog->SourceRow(5, 1), 0), kUnmarked);
    EXPECT_EQ(ChosenRows(), (std::vector<std::string>{GroupText(2), "P02.00", GroupText(5), "P05.03"}));
    Click(source, dialog->SourceRow(5, 3));
    EXPECT_EQ(ChosenRows(), (std::vector<std::string>{GroupText(2), "P02.00"}));
    EXPECT_EQ(dialog->ChosenRow(5, -1), 0u);

    // A double-click on a group row shows the state it leads to.
    const HTREEITEM group = dialog->SourceRow(5, -1);
    ASSERT_TRUE(source->GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED);
    const QPoint at = Centre(source, group, 0);
    QTest::mouseDClick(source->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(source->GetItemImageEx(group, 0), kGroupCollapsed);
    EXPECT_FALSE(source->GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED);
    QTest::mouseDClick(source->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
    EXPECT_EQ(source->GetItemImageEx(group, 0), kGroupExpanded);
}

TEST_F(TransferDialogs, OkSetsEveryFlagFromTheChosenTreeAndKeepsTheHeaderCancelChangesNothing)
{
    ExportAndOpen(false);
    const std::vector<tagValueInfo> before = Snapshot(*records);
    ASSERT_EQ(FlagOf(before[1]), 1); // P00.00 as exported: chosen

    // Cancel after changes leaves every record as it was.
    Show();
    ClickSource(0, 1);
    ClickSource(0, 2);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    for (std::size_t r = 0; r < records->size(); ++r)
        EXPECT_TRUE((*records)[r]->SameAs(before[r])) << r;

    // The file's flags are the first choice, but for what may never be chosen.
    Show();
    EXPECT_NE(dialog->ChosenRow(0, 0), 0u);
    EXPECT_EQ(dialog->ChosenRow(6, 0), 0u); // hidden, flag 1 in the file
    ClickSource(0, 1);                      // unchosen
    ClickSource(0, 1);                      // and chosen again
    ClickSource(0, 2);                      // unchosen
    const std::set<Code> shown = ChosenCodes();
    EXPECT_TRUE(shown.count({0, 0}) && shown.count({0, 1}) && !shown.count({0, 2}));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    EXPECT_TRUE((*records)[0]->SameAs(before[0]));
    for (std::size_t r = 1; r < records->size(); ++r) {
        const tagValueInfo& now = *(*records)[r];
        const Code code{GroupOf(now), IndexOf(now)};
        EXPECT_EQ(FlagOf(now), shown.count(code) ? 1 : 0) << code.first << "." << code.second;
        EXPECT_EQ(now.nValue[0] & ~0xFF, before[r].nValue[0] & ~0xFF) << r;
        EXPECT_EQ(now.nValue[1], before[r].nValue[1]) << r;
        EXPECT_EQ(now.nValCount, 2) << r;
    }
    EXPECT_EQ(Flags().at({6, 0}), 0);
    EXPECT_EQ(Flags().at({0, 0}), 1);

    // Run modally, as the import does: OK at once keeps the choice the file now holds.
    const std::vector<tagValueInfo> chosenOnce = Snapshot(*records);
    CDownloadDlg modal;
    modal.SetMachine(Pump());
    modal.SetValueList(records);
    QTimer::singleShot(0, &modal, [&] { QTest::mouseClick(modal.OkButton(), Qt::LeftButton); });
    EXPECT_EQ(modal.DoModal(), QDialog::Accepted);
    for (std::size_t r = 0; r < records->size(); ++r)
        EXPECT_TRUE((*records)[r]->SameAs(chosenOnce[r])) << r;
}

// What the screen shows: a click on a row's picture repaints it at once, also while the clicked
// row is the selected one, and OK downloads exactly the rows painted ticked.
TEST_F(TransferDialogs, TheClickedPictureIsRepaintedAsTheChoiceItMakes)
{
    ExportAndOpen(false);
    Show();
    Expand(source, dialog->SourceRow(0, -1));
    // The picture of a row as the tree paints it: which of the three mark pictures lies where the
    // row's picture is hit, -1 for none.
    auto painted = [&](HTREEITEM item, QPoint* centre) {
        source->EnsureVisible(item, 0);
        Settle();
        RECT r;
        EXPECT_TRUE(source->GetItemRect(item, 0, &r, 0x80));
        const int y = (r.top + r.bottom) / 2;
        int left = -1;
        for (int x = r.left; x < r.right && left < 0; ++x) {
            std::uint32_t flags = 0;
            if (source->HitTest(QPoint(x, y), &flags) == item && (flags & TVHT_ONITEMICON))
                left = x;
        }
        if (left < 0)
            return -1;
        const int top = r.top + (r.bottom - r.top - 16) / 2;
        *centre = QPoint(left + 8, top + 8);
        const QImage shown = source->viewport()->grab().toImage();
        for (int picture : {kUnmarked, kMarked, kNotSelectable}) {
            const QImage want = DrawRowPicture(picture).toImage();
            bool same = true;
            for (int py = 0; py < 16 && same; ++py)
                for (int px = 0; px < 16 && same; ++px)
                    if (qAlpha(want.pixel(px, py)) == 255)
                        same = shown.pixel(left + px, top + py) == want.pixel(px, py);
            if (same)
                return picture;
        }
        return -1;
    };
    const HTREEITEM row = dialog->SourceRow(0, 1);
    QPoint at;
    ASSERT_EQ(painted(row, &at), kMarked); // chosen as exported
    for (int picture : {kUnmarked, kMarked, kUnmarked}) {
        QTest::mouseClick(source->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
        EXPECT_EQ(source->GetSelectedItem(), row);
        EXPECT_EQ(painted(row, &at), picture);
        EXPECT_EQ(dialog->ChosenRow(0, 1) != 0, picture == kMarked);
    }
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    for (std::size_t r = 1; r < records->size(); ++r)
        if (GroupOf(*(*records)[r]) == 0 && IndexOf(*(*records)[r]) == 1) {
            EXPECT_EQ(FlagOf(*(*records)[r]), 0);
        }
}

TEST_F(TransferDialogs, TheFactoryGroupIsOfferedOnlyInFactoryMode)
{
    ExportAndOpen(true);
    ASSERT_EQ(Flags().at({99, 1}), 1);
    const std::vector<tagValueInfo> before = Snapshot(*records);
    for (const bool factory : {false, true}) {
        for (std::size_t r = 0; r < records->size(); ++r)
            *(*records)[r] = before[r];
        SetHiddenParamMode(factory);
        Show();
        EXPECT_EQ(dialog->SourceRow(99, -1) != 0, factory);
        EXPECT_EQ(dialog->ChosenRow(99, 1) != 0, factory);
        EXPECT_EQ(dialog->ChosenRow(99, 0), 0u); // hidden: never chosen
        if (factory) {
            EXPECT_EQ(source->GetItemImageEx(dialog->SourceRow(99, 0), 0), kNotSelectable);
        }
        EXPECT_TRUE(Asked().empty()); // the factory records are not damaged ones
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_EQ(Flags().at({99, 1}), factory ? 1 : 0) << factory;
        EXPECT_EQ(Flags().at({99, 0}), 0) << factory;
    }
}

TEST_F(TransferDialogs, AMenuOverNoRowClearsNoGroupWhileClearAllStillWorks)
{
    ExportAndOpen(false);
    Show();
    const std::set<Code> first = ChosenCodes();
    ASSERT_GT(first.size(), 40u);

    RightClickNowhere(source);
    EXPECT_EQ(dialog->MenuItem(), -1);
    Command(ID_DOWNLOAD_CLEAR_GROUP);
    Command(ID_DOWNLOAD_SELECT_GROUP);
    EXPECT_EQ(ChosenCodes(), first);

    // The right tree's menu: clear a group from one of its rows, or everything.
    RightClickNowhere(chosen);
    EXPECT_EQ(MenuCommands(), (std::vector<int>{ID_DOWNLOAD_CLEAR_GROUP_CHOSEN, ID_DOWNLOAD_CLEAR_ALL_CHOSEN}));
    Command(ID_DOWNLOAD_CLEAR_GROUP_CHOSEN);
    EXPECT_EQ(ChosenCodes(), first);
    Click(chosen, dialog->ChosenRow(1, -1), 0, Qt::RightButton);
    EXPECT_EQ(dialog->MenuItem(), 1 << 16);
    Command(ID_DOWNLOAD_CLEAR_GROUP_CHOSEN);
    EXPECT_EQ(dialog->ChosenRow(1, -1), 0u);
    EXPECT_NE(dialog->ChosenRow(0, -1), 0u);

    RightClickNowhere(source);
    Command(ID_DOWNLOAD_CLEAR_ALL);
    EXPECT_TRUE(ChosenCodes().empty());
    EXPECT_EQ(chosen->GetCount(), 0u);
    // Select the group of a row, from the left tree.
    Click(source, dialog->SourceRow(5, -1), 0, Qt::RightButton);
    Command(ID_DOWNLOAD_SELECT_GROUP);
    EXPECT_EQ(ChosenCodes().size(), static_cast<std::size_t>(Pump()->GetFunCodeData()->GetGroup(5)->count));
}

TEST_F(TransferDialogs, ADamagedFileOpensWithoutTheRecordsThatNameNoParameterAndSaysHowMany)
{
    ExportAndOpen(false);
    const int firstValue = (*records)[1 + 15]->nValue[1]; // P01.00 after the 15 parameters of group 0
    ASSERT_EQ(GroupOf(*(*records)[16]), 1);
    const tagValueInfo damaged[] = {
        Record(150, 0, 1, 1),            // no such group
        Record(5, 255, 1, 1),            // an index past every table
        Record(5, 60, 1, 1),             // a parameter the model lacks
        Record(1, 0, firstValue + 1, 1), // P01.00 a second time
        Record(0x63, 0xFF, 0xFFFF, 1),   // the factory group's last index: hidden, not counted
    };
    for (const tagValueInfo& r : damaged)
        ASSERT_TRUE(file.AddTip(r, false, false));
    tagValueInfo noValue = Record(0, 1, 0, 1);
    noValue.nValCount = 1;
    ASSERT_TRUE(file.AddTip(noValue, false, false));
    ASSERT_TRUE(file.Save());
    file.Close();
    ASSERT_EQ(file.Open((folder.Root() / "pump.dat").string(), false), ERR_OK);
    records = file.GetAllTip();

    Show();
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], app->Text("IDS_CDownloadDlg_Skipped").arg(5));
    EXPECT_EQ(dialog->SkippedRecords(), 5);
    EXPECT_EQ(dialog->SourceRow(5, 60), 0u);
    EXPECT_EQ(source->GetItemText(dialog->SourceRow(1, 0), 3),
              Pump()->OptionTextByAddress(Pump()->IndexToAddress(1, 0), firstValue));
    RightClickNowhere(source);
    Command(ID_DOWNLOAD_SELECT_ALL);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);

    const std::size_t n = records->size();
    EXPECT_EQ(FlagOf(*(*records)[n - 6]), 0); // group 150
    EXPECT_EQ(FlagOf(*(*records)[n - 5]), 0); // index 255
    EXPECT_EQ(FlagOf(*(*records)[n - 4]), 0); // P05.60
    EXPECT_EQ(FlagOf(*(*records)[16]), 1);    // P01.00 as listed
    EXPECT_EQ(FlagOf(*(*records)[n - 3]), 0); // P01.00 again: its value was never shown
    EXPECT_EQ(FlagOf(*(*records)[n - 2]), 0); // hidden group
    EXPECT_EQ(FlagOf(*(*records)[n - 1]), 0); // no value
    EXPECT_EQ((*records)[n - 6]->nValue[0] & ~0xFF, 150 << 24);
}

// ---------------------------------------------------------------------------------------------
// Transfer result list

TEST_F(TransferDialogs, TheFailedBlocksOfALockedDriveListOneRowPerRegisterInTheDrivesOrder)
{
    CMachine* m = Locked();
    m->UploadAll();
    // A block of registers no parameter has: its answer cannot be taken.
    auto extra = std::make_unique<tagDownResult>();
    extra->start = 200;
    extra->count = 2;
    extra->text = QStringLiteral("waiting");
    m->QueueUploadRead(std::move(extra));
    ASSERT_TRUE(TransferDone(m));

    std::vector<tagDownResult> blocks;
    {
        std::lock_guard<std::recursive_mutex> g(m->Lock());
        for (int i = 0; i < m->GetTransferResultCount(); ++i)
            blocks.push_back(*m->GetTransferResult(i));
    }
    ASSERT_GT(blocks.size(), 3u);
    for (const tagDownResult& b : blocks)
        ASSERT_FALSE(b.ok) << b.start;

    CDlgUpDownResult result;
    EXPECT_EQ(result.SetMachine(m), static_cast<int>(blocks.size()));
    m->ClearTransferResults(true); // the dialog keeps its copies
    result.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&result));
    Settle();

    const dlgunits::BaseUnits du = dlgunits::Of(result.font());
    EXPECT_EQ(result.size(), dlgunits::Size(du, 495, 230));
    CTreeListCtrl* list = result.TreeList();
    EXPECT_EQ(list->geometry(), QRect(1, 1, result.width() - 2, result.height() - 2));
    EXPECT_EQ(list->GetColumnCount(), 6);
    EXPECT_EQ(list->GetColumnWidth(0), 80);
    EXPECT_EQ(result.windowTitle(), app->Text("IDS_DlgUpDownResult_str1"));

    // One row per register, block by block.
    std::vector<std::string> expected;
    for (const tagDownResult& b : blocks) {
        for (int n = 0; n < b.count; ++n) {
            const int code = m->AddressToIndex(b.start + n);
            expected.push_back(
                (code < 0 ? QString::number(b.start + n) : CodeText(code >> 16, code & 0xFFFF)).toStdString() + "|" +
                b.text.toStdString());
        }
    }
    std::vector<std::string> rows;
    for (HTREEITEM r = list->GetChildItem(TVI_ROOT); r; r = list->GetNextSiblingItem(r))
        rows.push_back((list->GetItemText(r, 0) + "|" + list->GetItemText(r, 2)).toStdString());
    EXPECT_EQ(rows, expected);
    ASSERT_GE(rows.size(), 60u);
    EXPECT_EQ(rows.front().substr(0, 6), "P00.00");
    EXPECT_EQ(rows[rows.size() - 2], "200|waiting");
    EXPECT_EQ(rows.back(), "201|waiting");
    // A refused read says so.
    EXPECT_TRUE(QString::fromStdString(rows.front()).contains(app->Text("IDS_CMachine_str31").section("%1", 0, 0)));

    // Names, attributes and limits of the parameters.
    const struct {
        int group, index;
        const char* access;
    } cases[] = {
        {0, 0, "IDS_DlgUpDownResult_str10"}, {0, 3, "IDS_DlgUpDownResult_str11"}, {7, 0, "IDS_DlgUpDownResult_str12"}};
    for (const auto& c : cases) {
        const tagFunCodeParam* p = m->GetFunCodeData()->GetParam(c.group, c.index);
        HTREEITEM r = list->FindItem(TVI_ROOT, CodeText(c.group, c.index), 0);
        ASSERT_NE(r, 0u) << c.group << "." << c.index;
        EXPECT_EQ(list->GetItemText(r, 1), p->name);
        EXPECT_EQ(list->GetItemText(r, 3), app->Text("IDS_DlgUpDownResult_str9") + app->Text(c.access));
        EXPECT_EQ(list->GetItemText(r, 4), p->minVal);
        EXPECT_EQ(list->GetItemText(r, 5), p->maxVal);
    }
}

TEST_F(TransferDialogs, ADownloadToALockedDriveListsItsRefusedAndUnsentRecordsAndASoundOneNone)
{
    // Nothing failed: no rows to show, and no drive gives none.
    Pump()->UploadAll();
    ASSERT_TRUE(TransferDone(Pump()));
    CDlgUpDownResult none;
    EXPECT_EQ(none.SetMachine(Pump()), 0);
    EXPECT_EQ(none.SetMachine(nullptr), 0);

    const tagValueInfo written[] = {Record(0, 3, 5000, 1), Record(5, 1, 2, 1), Record(5, 60, 1, 1)};
    std::vector<const tagValueInfo*> toWrite;
    for (const tagValueInfo& r : written)
        toWrite.push_back(&r);
    EXPECT_EQ(Locked()->Download(toWrite), 2);
    ASSERT_TRUE(TransferDone(Locked()));

    CDlgUpDownResult result;
    ASSERT_EQ(result.SetMachine(Locked()), 3);
    Locked()->ClearTransferResults(true);
    ASSERT_TRUE(result.OnInitDialog());
    CTreeListCtrl* tree = result.TreeList();
    std::vector<std::string> rows;
    for (HTREEITEM r = tree->GetChildItem(TVI_ROOT); r; r = tree->GetNextSiblingItem(r))
        rows.push_back((tree->GetItemText(r, 0) + "|" + tree->GetItemText(r, 2)).toStdString());
    // The record the drive has no parameter for was refused before sending: it has no register,
    // and its row still says why.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "|" + app->Text("IDS_CMachine_str69").arg("P05.60").toStdString());
    EXPECT_EQ(rows[1].substr(0, 7), "P00.03|");
    EXPECT_EQ(rows[2].substr(0, 7), "P05.01|");
    EXPECT_TRUE(QString::fromStdString(rows[1]).contains(app->Text("IDS_CMachine_str32").section("%1", 0, 0)));
}

// The texts alone need no drive.
class TransferTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
    }
    ProgramFolder folder;
    std::unique_ptr<StartedApp> app;
};

TEST_F(TransferTexts, AttributeTextsFollowTheHiddenFlagAndTheWriteLevel)
{
    const struct {
        int noRead, writeLevel;
        const char* shown;
        const char* access;
    } cases[] = {
        {0, 0, "IDS_DlgUpDownResult_str9", "IDS_DlgUpDownResult_str10"},
        {0, 1, "IDS_DlgUpDownResult_str9", "IDS_DlgUpDownResult_str11"},
        {0, 2, "IDS_DlgUpDownResult_str9", "IDS_DlgUpDownResult_str12"},
        {2, 0, "IDS_DlgUpDownResult_str8", "IDS_DlgUpDownResult_str10"},
        {2, 1, "IDS_DlgUpDownResult_str8", "IDS_DlgUpDownResult_str11"},
        {2, 3, "IDS_DlgUpDownResult_str8", "IDS_DlgUpDownResult_str12"},
        {1, 1, "IDS_DlgUpDownResult_str9", "IDS_DlgUpDownResult_str11"},
    };
    for (const auto& c : cases) {
        tagFunCodeParam p;
        p.noRead = c.noRead;
        p.writeLevel = c.writeLevel;
        EXPECT_EQ(CDlgUpDownResult::AttributeText(p), app->Text(c.shown) + app->Text(c.access))
            << c.noRead << "/" << c.writeLevel;
    }
    EXPECT_EQ(app->Text("IDS_DlgUpDownResult_str8") + app->Text("IDS_DlgUpDownResult_str11"),
              "Hidden/changeable only while stopped");
}

} // namespace
