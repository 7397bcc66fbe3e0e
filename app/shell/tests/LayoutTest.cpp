// The whole program at 1366 x 768 (a common laptop screen), in English and in Chinese, on a
// project like the demo (one simulated drive per link kind): every main view and every dialog
// shows its whole text, and the main views need no horizontal scroll bar. A failure lists every
// offender with its text and the pixels it needs and has.
#include "AboutDlg.h"
#include "CommuEthernetUDP.h"
#include "DemoProject.h"
#include "DlgAddSingal.h"
#include "DlgColorSet.h"
#include "DlgCompareCode.h"
#include "DlgFileType.h"
#include "DlgFindCode.h"
#include "DlgHex.h"
#include "DlgLoadResult.h"
#include "DlgLoading.h"
#include "DlgMyProgress.h"
#include "DlgPrintPre.h"
#include "DlgProgress.h"
#include "DlgSetCommu.h"
#include "DlgSetHex.h"
#include "DlgSetPassWord.h"
#include "DlgTimeAxis.h"
#include "DlgTypeError.h"
#include "DlgUpDownResult.h"
#include "DlgWelcome.h"
#include "DownloadDlg.h"
#include "FindMachineDlg.h"
#include "FormViewRunParam.h"
#include "KivoraViews.h"
#include "LayoutCheck.h"
#include "MachineManager.h"
#include "MachineTestSupport.h"
#include "NewMachineDlg.h"
#include "NewMachineHook.h"
#include "NewProjectDlg.h"
#include "ParamViews.h"
#include "ProjectView.h"
#include "SelectDelDlg.h"
#include "SettingsDialogs.h"
#include "ShellTestSupport.h"
#include "ShellViews.h"
#include "SignalProperty.h"
#include "ViewControl.h"

#include <filebase/ProjectAllFile.h>

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <fstream>
#include <functional>

using namespace shelltest;

namespace {

constexpr int kWaitMs = 30000;

// The screen the program opens on.
constexpr int kScreenWidth = 1366;
constexpr int kScreenHeight = 768;

// The program as main() builds it: its own composition of the views.
class RealViews {
public:
    RealViews() { SetTestViews(&views_); }
    ~RealViews()
    {
        SetTestViews(nullptr);
        SetNewMachineDialogFactory({});
        CViewControl::SetLinkSettingsDialog(nullptr);
    }

private:
    CKivoraViews views_;
};

struct Language {
    const char* code;
};

void PrintTo(const Language& l, std::ostream* os) { *os << l.code; }

class WholeText : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Ok());
        CCommuEthernetUDP::SetDefaultBindAddress(0x7F000001u);
        folder.SetSetting("Language", GetParam().code);
        // The demo project's drives, on the simulation's ports (the demo's own are fixed).
        std::vector<tagConverterInfo> drives = kivora::demo::DemoDrives();
        ASSERT_EQ(drives.size(), 3u);
        drives[0].nDataPort = sim.UdpPort(0);
        drives[0].nOsciPort = sim.UdpPort(0) + 1;
        drives[1].nDataPort = sim.TcpPort(1);
        {
            CProjectAllFile project;
            ASSERT_EQ(project.CreateProject(folder.Root().string(), kivora::demo::kDemoProjectName, &drives[0]),
                      ERR_OK);
            for (const tagConverterInfo& d : drives)
                ASSERT_EQ(project.AddConverter(&d), ERR_OK);
            project.CloseProject();
        }
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        ASSERT_TRUE(frame->OpenStartupProject(Q(folder.Root() / "KivoraDemo" / "KivoraDemo.kpj")));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        CMachineManager* list = GetMachineManager();
        ASSERT_EQ(list->GetMachineCount(), 3);
        // Every drive linked and its run state read: the tree shows each drive's state.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 3; ++i)
                    if (list->GetMachine(i)->GetConnState() != MACHINE_STATE_CONNECTED ||
                        list->GetMachine(i)->RunStateText().isEmpty())
                        return false;
                return true;
            },
            kWaitMs));
        Settle();
        checker.Except(QStringLiteral("MainToolBar"), "icons only; its tips name the buttons");
        // The group page and the parameter editor give their columns shares of the view's width
        // that add up to 110 per cent (a tenth each, a quarter for the name and the value): they
        // always scroll sideways a little.
        checker.ExceptScrolling(QStringLiteral("FormViewMould"), "column shares add up to 110 per cent");
        checker.ExceptScrolling(QStringLiteral("FormviewParaEdit"), "column shares add up to 110 per cent");
        checker.PaintFont("CViewControl", &FittedButtonFont);
    }
    void TearDown() override
    {
        if (app) {
            app->box.Then(MsgAnswer::Yes);
            frame->close();
        }
        app.reset(); // the drives stop before their simulation
        CCommuEthernetUDP::SetDefaultBindAddress(0);
    }

    // Lets the views take the sizes the layout gives them (layouts post their requests).
    static void Layout()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            Settle();
        }
    }

    // Checks the whole main window as it shows now; the main views may not scroll sideways.
    void CheckFrame(const std::string& where)
    {
        Layout();
        checker.NoHorizontalScrolling(true);
        checker.Check(frame, where);
        Keep(frame, where);
    }

    // With KIVORA_LAYOUT_SHOTS set to a folder, each checked window is kept there as a picture
    // for a person to look at.
    void Keep(QWidget* window, std::string where) const
    {
        const QByteArray folder = qgetenv("KIVORA_LAYOUT_SHOTS");
        if (folder.isEmpty())
            return;
        std::replace(where.begin(), where.end(), ' ', '-');
        window->grab().save(QString::fromUtf8(folder) + u'/' + QLatin1String(GetParam().code) + u'-' +
                            QString::fromStdString(where) + QStringLiteral(".png"));
    }

    // The control panel's run buttons are in sight as its frame opens, without scrolling.
    static void ExpectRunButtonsInSight(const std::string& where)
    {
        CViewControl* panel = GetViewControl();
        ASSERT_NE(panel, nullptr) << where;
        auto* area = qobject_cast<QAbstractScrollArea*>(panel->Widget());
        ASSERT_NE(area, nullptr) << where;
        for (int k = 0; k < CViewControl::kFirstBypassSlot; ++k) {
            const QPushButton* button = panel->Button(CViewControl::kSlotIds[k]);
            if (!button->isVisible())
                continue;
            const QRect at(button->mapTo(area->viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(area->viewport()->rect().contains(at))
                << where << ": \"" << button->text().toStdString() << "\" at " << at.y() << ".." << at.bottom()
                << ", the panel shows " << area->viewport()->height() << " pixels";
        }
    }

    // Checks a dialog shown (not run) over the main window.
    void CheckDialog(QDialog* dialog, const std::string& where)
    {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << where;
        Layout();
        checker.NoHorizontalScrolling(false);
        checker.Check(dialog, where);
        // The title bar holds the title beside the window's icon and its three buttons.
        checker.CheckTitle(dialog, where);
        Keep(dialog, where);
        dialog->hide();
    }

    machinetest::Simulation sim{
        {{"KV300", "1.00", "127.0.0.2"}, {"VQ7400", "2.00", "127.0.0.3"}, {"uMPX", "1.00", "127.0.0.4", 3}}};
    ProgramFolder folder;
    RealViews views;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
    layoutcheck::Checker checker;
};

TEST_P(WholeText, EveryMainViewShowsItsWholeTextWithoutScrollingSideways)
{
    EXPECT_EQ(frame->width(), QGuiApplication::primaryScreen()->availableGeometry().width() -
                                  (frame->frameGeometry().width() - frame->width()));
    auto* tree = frame->findChild<QTreeWidget*>(QStringLiteral("ProjectTree"));
    ASSERT_NE(tree, nullptr);
    tree->expandAll();
    CheckFrame("project tree");

    const int kinds[] = {
        CProjectView::SLOT_PARAMETER_LIST, CProjectView::SLOT_MODIFY_LOG,    CProjectView::SLOT_MARKED,
        CProjectView::SLOT_RUN_PARAMETERS, CProjectView::SLOT_STATUS,        CProjectView::SLOT_FAULTS,
        CProjectView::SLOT_STATE_HISTORY,  CProjectView::SLOT_FAULT_HISTORY, CProjectView::SLOT_CONTROL,
        CProjectView::SLOT_ALARM_HANDLING, CProjectView::SLOT_POWER_CELLS};
    for (int drive = 0; drive < 3; ++drive) {
        const std::string name = "drive " + std::to_string(drive);
        for (int kind : kinds) {
            frame->OpenTreeItem(drive, kind, QString());
            CheckFrame(name + " view " + std::to_string(kind));
            if (kind == CProjectView::SLOT_CONTROL)
                ExpectRunButtonsInSight(name);
        }
        for (int group = 0; group < 3; ++group) {
            frame->OpenTreeItem(drive, CProjectView::kGroupSlot + group, QString());
            CheckFrame(name + " group " + std::to_string(group));
        }
    }
    ASSERT_NE(frame->OsciFrame(), nullptr);
    frame->findChild<QMdiArea*>()->setActiveSubWindow(frame->OsciFrame());
    CheckFrame("oscilloscope");
    // The current drive disconnected: the run-parameter pane shows the unknown-value text in every
    // row.
    CMachine* current = GetMachineManager()->GetCurrentMachine();
    ASSERT_NE(current, nullptr);
    current->Disconnect();
    CFormViewRunParam* values = GetFormViewRunParam();
    ASSERT_NE(values, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return values->GetTree()->GetItemText(values->RowOfItem(1), 2) == GetUnknownValueText(); }, kWaitMs));
    CheckFrame("current drive disconnected");
    EXPECT_TRUE(checker.Offenders().empty()) << checker.Report();
}

TEST_P(WholeText, EveryDialogShowsItsWholeText)
{
    const CKXLanHandle* lan = app->app.GetLanHandle();
    const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogs = {
        {"about", [&] { return new CAboutDlg(lan, frame); }},
        {"add drive", [&] { return new CNewMachineDlg(lan, frame); }},
        {"find drives", [&] { return new CFindMachineDlg(lan, frame); }},
        {"link settings", [&] { return new CDlgSetCommu(lan, frame); }},
        {"settings", [&] { return new CDlgSet(frame, lan); }},
        {"login", [&] { return new CDlgLoadPass(frame, lan); }},
        {"password", [&] { return new CDlgPass(frame, lan); }},
        {"delete drives", [&] { return new CSelectDelDlg(frame, lan); }},
        {"model check", [&] { return new CDlgTypeError(frame, lan); }},
        {"load result", [&] { return new CDlgLoadResult(frame, lan); }},
        {"find parameter", [&] { return new CDlgFindCode(frame); }},
        {"compare", [&] { return new CDlgCompareCode(frame); }},
        {"download", [&] { return new CDownloadDlg(frame); }},
        {"transfer result", [&] { return new CDlgUpDownResult(frame); }},
        {"hex value", [&] { return new CDlgHex(frame); }},
        {"parameter password", [&] { return new CDlgSetPassWord(frame); }},
        {"channels", [&] { return new CDlgAddSingal(frame); }},
        {"colours", [&] { return new CDlgColorSet(frame); }},
        {"time axis", [&] { return new CDlgTimeAxis(1.0f, frame); }},
        {"print preview", [&] { return new CDlgPrintPre(frame); }},
        {"channel", [&] { return new CSignalProperty(0, frame); }},
        {"export file type",
         [&] {
             auto* d = new CDlgFileType(frame);
             d->SetLanHandlePoint(lan);
             return d;
         }},
        {"progress", [&] { return new CDlgProgress(frame, lan); }},
        {"model loading",
         [&] {
             auto* d = new CDlgMyProgress(frame);
             d->SetLanHandlePoint(lan);
             return d;
         }},
        {"log in",
         [&] {
             auto* d = new CDlgLoading(false, frame);
             d->SetLanHandlePoint(lan);
             return d;
         }},
        {"welcome", [&] { return new CDlgWelcome(Q(SourceDir() / "data" / "splash.bmp"), 3000, frame); }},
        {"value entry",
         [&] {
             auto* d = new CDlgSetHex(frame);
             d->SetLanHandlePoint(lan);
             d->setType(CDlgSetHex::kTypeHex);
             d->setLimit(0xFFFF, 0);
             return d;
         }},
        {"new project",
         [&] {
             auto* d = new CNewProjectDlg(frame);
             d->SetLanHandlePoint(lan);
             return d;
         }},
    };
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QDialog> dialog(make());
        CheckDialog(dialog.get(), name);
    }
    EXPECT_TRUE(checker.Offenders().empty()) << checker.Report();
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeText, ::testing::Values(Language{"EN"}, Language{"CN"}),
                         [](const auto& info) { return std::string(info.param.code); });

} // namespace

// The offscreen platform's screen is as large as the laptop's.
int main(int argc, char** argv)
{
    const std::string config = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/layout-screen.json";
    {
        std::ofstream out(config);
        out << R"({"screens":[{"name":"laptop","x":0,"y":0,"width":)" << kScreenWidth << R"(,"height":)"
            << kScreenHeight << R"(,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
    QApplication qt(argc, argv);
    std::remove(config.c_str());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
