// The control panel on offline drives (a serial port that does not exist): the drive list, the
// ticks and the panel drive, what each branch shows, the link texts, and a drive deleted from the
// project while the panel holds it.
#include "DlgSetCommu.h"
#include "PanelTestSupport.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

using namespace paneltest;

namespace {

class OfflinePanel : public ProjectFrame {
protected:
    bool OpenPanel(const std::vector<tagConverterInfo>& drives = ThreeOfflineDrives())
    {
        if (!Open(drives))
            return false;
        panel = ThePanel();
        if (!panel)
            return false;
        ShowPanel(frame);
        return true;
    }

    MonitorViewsInstalled installed;
    CViewControl* panel = nullptr;
};

// The ids of the controls whose visibility the branches decide.
const std::initializer_list<int> kBranchControls = {1034, 1035, 1037, 1038, 1039, 1040, 1175, 1216, 1217, 1218, 1219,
                                                    1089, 1220, 1092, 1228, 1250, 1252, 1251, 1249, 1259, 1260};

TEST_F(OfflinePanel, TheFrameBuildsTheRealPanelWhichListsEveryDriveAndTicksTheCurrentOne)
{
    ASSERT_TRUE(OpenPanel());
    EXPECT_EQ(GetViewControl(), panel);
    ASSERT_EQ(panel->DriveList()->GetCount(), 3u);
    EXPECT_EQ(panel->DriveList()->GetItemText(panel->RowItem(0)), QStringLiteral("fan"));
    EXPECT_EQ(panel->DriveList()->GetItemText(panel->RowItem(2)), QStringLiteral("compressor"));
    EXPECT_EQ(panel->GetMachine(), Drive(0));
    EXPECT_TRUE(Ticked(panel, 0));
    EXPECT_FALSE(Ticked(panel, 1));
    EXPECT_EQ(panel->TickState(), 1);
    EXPECT_EQ(panel->ButtonMask(), Drive(0)->GetControlId());
    // The unlock button of the template never shows.
    EXPECT_FALSE(panel->Button(1153)->isVisible());
}

TEST_F(OfflinePanel, UpTo256DrivesGetARowEach)
{
    setenv("KIVORA_COM41", "/nonexistent/kivora-test-port", 1);
    std::vector<tagConverterInfo> drives;
    for (int i = 0; i < 256; ++i) {
        tagConverterInfo d = OfflineDrive("KV300", "1.00", "", i % 200 + 1);
        d.strName = "d" + std::to_string(i + 1);
        d.nComPort = 40 + i / 200;
        drives.push_back(d);
    }
    ASSERT_TRUE(OpenPanel(drives));
    ASSERT_EQ(panel->DriveList()->GetCount(), 256u);
    EXPECT_EQ(panel->DriveList()->GetItemText(panel->RowItem(255)), QStringLiteral("d256"));
    panel->OnTickAll();
    EXPECT_EQ(panel->TickedCount(), 256);
    EXPECT_EQ(panel->TickState(), 256);
    EXPECT_EQ(panel->ButtonMask(), Drive(255)->GetControlId());
    ClickTick(panel, 255);
    EXPECT_EQ(panel->TickState(), 255);
    panel->OnTickNone();
    EXPECT_EQ(panel->TickState(), 0);
    EXPECT_EQ(panel->ButtonMask(), 0);
    EXPECT_FALSE(panel->Button(1138)->isEnabled()) << "nothing to connect";
    ClickTick(panel, 255);
    EXPECT_EQ(panel->GetMachine(), Drive(255));
    EXPECT_EQ(LabelOf(panel, 1144), QStringLiteral("COM-41"));
    EXPECT_EQ(LabelOf(panel, 1146), QStringLiteral("56"));
}

TEST_F(OfflinePanel, OneTickMakesThePanelDriveAndShowsItsLinkSeveralTicksShowNone)
{
    ASSERT_TRUE(OpenPanel());
    ASSERT_EQ(frame->GetCurrentMachine(), Drive(0));
    TickOnly(panel, {1});
    EXPECT_EQ(panel->GetMachine(), Drive(1)) << "the ticked drive, not the current one";
    EXPECT_EQ(frame->GetCurrentMachine(), Drive(0)) << "the panel leaves the current drive alone";
    EXPECT_EQ(LabelOf(panel, 1144), QStringLiteral("COM-40"));
    EXPECT_EQ(LabelOf(panel, 1146), QStringLiteral("2"));
    EXPECT_EQ(LabelOf(panel, 1149), QStringLiteral("19200 1 n 8"));
    EXPECT_EQ(LabelOf(panel, 1147), Text("IDS_CViewControl_str10"));
    EXPECT_FALSE(panel->Control(1150)->isVisible());
    QComboBox* comm = panel->Combo(1037);
    EXPECT_EQ(comm->count(), Drive(1)->GetFunCodeData()->commGroup.count);
    EXPECT_EQ(comm->currentIndex(), -1);
    EXPECT_FALSE(panel->Button(1175)->isEnabled()) << "no parameter chosen yet";
    EXPECT_FALSE(panel->Button(1039)->isEnabled());
    for (int id : {1140, 1142, 1176})
        EXPECT_TRUE(panel->Button(id)->isEnabled()) << id;

    ClickTick(panel, 0);
    EXPECT_EQ(panel->TickState(), 2);
    EXPECT_EQ(panel->ButtonMask(), Drive(0)->GetControlId() & Drive(1)->GetControlId());
    for (int id : {1144, 1146, 1149, 1150})
        EXPECT_EQ(LabelOf(panel, id), QStringLiteral("-")) << id;
    for (int id : {1039, 1140, 1142, 1175, 1176})
        EXPECT_FALSE(panel->Button(id)->isEnabled()) << id;
    EXPECT_FALSE(panel->Combo(1037)->isEnabled());
    EXPECT_FALSE(panel->Combo(1092)->isVisible()) << "no cabinet combo for several drives";
    for (int k = CViewControl::kFirstBypassSlot; k < CViewControl::kSlotCount; ++k)
        EXPECT_FALSE(panel->Button(CViewControl::kSlotIds[k])->isVisible()) << k;
    // The mask shows exactly its slots.
    for (int k = 0; k < CViewControl::kFirstBypassSlot; ++k)
        EXPECT_EQ(panel->Button(CViewControl::kSlotIds[k])->isVisible(), ((panel->ButtonMask() >> k) & 1) != 0) << k;
}

TEST_F(OfflinePanel, EachBranchShowsItsControls)
{
    ASSERT_TRUE(OpenPanel());
    // The panel drive is the drive ticked first; the others are ticked after it.
    struct Branch {
        int first;
        std::vector<int> more;
        std::vector<int> shown;
        const char* why;
    };
    const Branch branches[] = {
        {1, {}, {1034, 1035, 1037, 1038, 1039, 1040, 1175}, "another model, one drive: the communication parameter"},
        {0, {}, {1034, 1035, 1216, 1217, 1218, 1219, 1089, 1220, 1092}, "a VQ7400: states, channel and cabinet"},
        {2,
         {},
         {1034, 1035, 1216, 1217, 1218, 1219, 1089, 1228, 1250, 1252, 1251, 1249},
         "a uMPX: states and references"},
        {0, {1}, {}, "a VQ7400 panel drive among two"},
        {2, {1}, {1228, 1250, 1252, 1251, 1249}, "a uMPX panel drive among two keeps its fault state and references"},
        {1, {0, 2}, {}, "another model among three"},
    };
    for (const Branch& b : branches) {
        TickOnly(panel, {b.first});
        for (int row : b.more)
            ClickTick(panel, row);
        EXPECT_EQ(Shown(panel, kBranchControls), b.shown) << b.why;
    }
    // The VQ7400's bypass steps follow its mask when it is ticked alone.
    TickOnly(panel, {0});
    for (int k = 0; k < CViewControl::kSlotCount; ++k)
        EXPECT_EQ(panel->Button(CViewControl::kSlotIds[k])->isVisible(), ((Drive(0)->GetControlId() >> k) & 1) != 0)
            << k;
    EXPECT_EQ(LabelOf(panel, 1034), Text("IDS_CViewControl_str13"));
    // The run buttons take the model's texts.
    struct Label {
        int row, id;
        const char* key;
    };
    for (const Label& l :
         {Label{2, 1045, "IDS_CViewControl_str28"}, Label{2, 1048, "IDS_CViewControl_str33"},
          Label{1, 1045, "IDD326_1045"}, Label{0, 1048, "IDD326_1048"}, Label{0, 1034, "IDS_CViewControl_str13"}}) {
        TickOnly(panel, {l.row});
        const QString text = l.id == 1034 ? LabelOf(panel, l.id) : panel->Button(l.id)->text();
        EXPECT_EQ(text, Text(l.key)) << l.row << " " << l.id;
    }
    TickOnly(panel, {0});
    // The control channel lists the options of P00.01.
    EXPECT_EQ(panel->Combo(1089)->count(), Drive(0)->GetFunCodeData()->GetGroup(0)->GetOptionCount(1));
}

// The link button opens the program's link settings for the ticked drive; a cancel changes nothing.
TEST_F(OfflinePanel, TheLinkButtonOpensTheLinkSettingsOfTheTickedDrive)
{
    ASSERT_TRUE(OpenPanel());
    TickOnly(panel, {1});
    const int linkBefore = Drive(1)->GetCommType();
    int shownFor = -1;
    WhenShown<CDlgSetCommu> shown([&](CDlgSetCommu* d) {
        shownFor = d->CommTypeCombo()->currentIndex();
        d->reject();
    });
    Click(panel, 1176);
    Settle();
    EXPECT_EQ(shown.Count(), 1);
    EXPECT_GE(shownFor, 0);
    EXPECT_EQ(Drive(1)->GetCommType(), linkBefore);
}

TEST_F(OfflinePanel, TheUMPXButtonsWriteNothingToADisconnectedDriveAndSaySo)
{
    ASSERT_TRUE(OpenPanel());
    TickOnly(panel, {2});
    for (int id : {1045, 1043, 1047}) {
        const std::size_t from = app.box.Asked().size();
        Click(panel, id);
        EXPECT_EQ(AskedSince(app.box, from), std::vector<QString>{Text("IDS_CViewControl_str20")}) << id;
    }
    // Bypass steps refuse as well while a ticked drive is not connected.
    const std::size_t from = app.box.Asked().size();
    panel->OnBypassButton(3);
    EXPECT_EQ(AskedSince(app.box, from), std::vector<QString>{Text("IDS_CViewControl_str21")});
}

TEST_F(OfflinePanel, DeletingTheTickedPanelDriveThatIsNotCurrentLeavesNoTraceOfIt)
{
    ASSERT_TRUE(OpenPanel());
    TickOnly(panel, {2});
    CMachine* gone = Drive(2);
    ASSERT_EQ(panel->GetMachine(), gone);
    ASSERT_NE(frame->GetCurrentMachine(), gone);
    ASSERT_TRUE(GetMachineManager()->DeleteMachine(gone));
    Settle();
    ASSERT_EQ(panel->DriveList()->GetCount(), 2u);
    EXPECT_EQ(panel->GetMachine(), frame->GetCurrentMachine());
    EXPECT_TRUE(Ticked(panel, 0));
    // Everything that reads the panel drive runs on a drive of the project.
    panel->LayoutControls();
    panel->RefreshStatusTexts();
    ClickRow(panel, 1);
    panel->OnTickAll();
    EXPECT_EQ(panel->TickState(), 2);
}

// A VQ7400 whose cell record was never answered: its cell state is unknown on the panel, as in the
// power-cell view, and not "not ready".
TEST_F(OfflinePanel, AVq7400WhoseCellRecordWasNeverAnsweredShowsTheCellStateUnknown)
{
    ASSERT_TRUE(OpenPanel());
    CMachine* fan = Drive(0);
    ASSERT_EQ(panel->GetMachine(), fan);
    fan->SetConnState(MACHINE_STATE_CONNECTED);
    Settle();
    panel->RefreshStatusTexts();
    EXPECT_EQ(LabelOf(panel, 1217), Text("IDS_CFormviewUnit_str9"));
    // Once the record is answered, its word decides.
    {
        std::lock_guard<std::recursive_mutex> guard(fan->Lock());
        fan->unitImage[0] = 0;
        fan->unitHead = 0;
    }
    panel->RefreshStatusTexts();
    EXPECT_EQ(LabelOf(panel, 1217), Text("IDS_CFormviewUnit_str7"));
    fan->SetConnState(MACHINE_STATE_DISCONNECTED);
    Settle();
}

TEST_F(OfflinePanel, AProgressPositionWithoutADialogDoesNothing)
{
    ASSERT_TRUE(OpenPanel());
    panel->OnDownloadProgress(-1);
    panel->OnDownloadProgress(5);
    EXPECT_EQ(panel->ProgressDialog(), nullptr);
}

} // namespace

KIVORA_QT_TEST_MAIN()

namespace {

// The controls sit at fixed pixels: in the main window at 1366 x 768 the panel's frame is lower
// than they reach, so the panel scrolls, and every shown control lies inside the scrolled panel.
TEST_F(OfflinePanel, AtTheSmallestWindowThePanelScrollsToEveryControl)
{
    ASSERT_TRUE(OpenPanel());
    frame->resize(1366, 768);
    TickOnly(panel, {0});
    QTest::qWait(20);
    auto* area = qobject_cast<QScrollArea*>(panel->Widget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), panel);
    for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            continue;
        EXPECT_LE(child->geometry().bottom(), panel->height()) << child->property("ctrlId").toInt();
        EXPECT_LE(child->geometry().right(), panel->width()) << child->property("ctrlId").toInt();
    }
    if (area->viewport()->height() < panel->minimumHeight()) {
        EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    }
}

// Model texts longer than their fixed buttons ("Mains to inverter 1" on a 100-pixel bypass button)
// are painted in a smaller font, so no text loses its ends; a text that fits keeps the font.
TEST_F(OfflinePanel, EveryButtonTextFitsItsButton)
{
    ASSERT_TRUE(OpenPanel());
    frame->resize(1366, 768);
    TickOnly(panel, {0});
    int shrunk = 0;
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->isHidden() || button->text().isEmpty())
            continue;
        const QFont fitted = FittedButtonFont(button);
        EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(button->text()), button->width() - 6)
            << button->text().toStdString();
        if (QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->width() - 12) {
            EXPECT_EQ(fitted, button->font()) << button->text().toStdString();
        }
        shrunk += fitted != button->font();
    }
    EXPECT_GT(shrunk, 0); // the bypass buttons of the English texts
}

} // namespace
