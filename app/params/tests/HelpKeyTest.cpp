// The help key through the real main frame with the real views, on the help pages that ship: each
// of the six views that has help gives its own topic while it holds the keyboard focus, any other
// focus gives the current drive's main topic, a topic without a page opens the model's contents
// page, and a model without help pages is said.
#include "AllParaTabPane.h"
#include "DispatchTestSupport.h"
#include "FormViewMould.h"
#include "FormViewRunParam.h"
#include "FormViewSelectPara.h"
#include "FormviewAlarm.h"
#include "FormviewModifyPara.h"
#include "FormviewParaEdit.h"
#include "MonitorTestViews.h"
#include "ParamTestViews.h"
#include "ParamViewKit.h"
#include "ParamsTestSupport.h"
#include "ProjectView.h"
#include "ShellIds.h"

#include <QTest>

namespace helpkeytest {

using namespace dispatchtest;
using paramstest::RecordingHelp;

class HelpKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMonitorViews();
        InstallMarkedParaView();
        SetTestViews(&factory);
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(
            folder.Root(), {OfflineDrive("VQ7400", "2.00", "fan", 1), OfflineDrive("KV300", "1.00", "pump", 2)})));
        frame->show();
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override
    {
        app.reset();
        SetTestViews(nullptr);
        InstallMarkedParaView(false);
        PlaceholderMakers().control = nullptr;
        InstallStatisticsViews(false);
    }

    // Opens a tree item of the fan, gives the widget the focus and presses F1 there.
    void PressF1In(int kind, const std::function<QWidget*()>& widget)
    {
        frame->OpenTreeItem(0, kind, QString());
        Settle();
        QWidget* w = widget();
        ASSERT_NE(w, nullptr) << kind;
        w->setFocus();
        Settle();
        ASSERT_TRUE(w == QApplication::focusWidget() || w->isAncestorOf(QApplication::focusWidget())) << kind;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        Settle();
    }
    QString HelpFolder(const char* model) const
    {
        return QFileInfo(app->app.GetAppDir() + QStringLiteral("Help/EN_") + QLatin1String(model)).absoluteFilePath();
    }

    ProgramFolder folder;
    CParamViewFactory factory;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
};

TEST_F(HelpKey, EachViewWithTheFocusOpensItsTopicsShippedPage)
{
    RecordingHelp viewer;
    struct Case {
        const char* view;
        int kind; // the fan's tree item that shows the view
        std::function<QWidget*()> widget;
        int topic;
    };
    const Case cases[] = {
        {"parameter editor on P03.01", CProjectView::SLOT_PARAMETER_LIST,
         [] {
             CFormviewParaEdit* editor = GetFormviewParaEdit();
             editor->GetTree()->SelectItem(editor->ItemOf(3, 1), 0);
             return editor->GetTree();
         },
         10003},
        {"group page P02", CProjectView::kGroupSlot + 2, [] { return GetAllParaTabPane()->GetPage(2)->GetTree(); },
         10002},
        {"modified-parameter log", CProjectView::SLOT_MODIFY_LOG, [] { return GetFormviewModifyPara()->GetTree(); },
         60000},
        {"run parameters", CProjectView::SLOT_RUN_PARAMETERS, [] { return GetFormViewRunParam()->GetTree(); }, 60000},
        {"current faults", CProjectView::SLOT_FAULTS,
         [] { return dynamic_cast<CFormviewAlarm*>(shellviews::Alarm())->List(); }, 60002},
        {"marked parameters", CProjectView::SLOT_MARKED,
         [] { return dynamic_cast<CFormViewSelectPara*>(shellviews::SelectPara())->GetTree(); }, 60000},
        {"project tree", CProjectView::SLOT_DRIVE, [] { return GetProjectView()->Tree(); }, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        viewer.shown.clear();
        PressF1In(c.kind, c.widget);
        ASSERT_EQ(viewer.shown.size(), 1u);
        const QFileInfo page(viewer.shown[0].file);
        EXPECT_TRUE(page.isFile()) << page.filePath().toStdString();
        EXPECT_EQ(page.absolutePath().toStdString(), HelpFolder("VQ7400").toStdString());
        // The shipped pages hold the main topic; every other topic opens the contents.
        EXPECT_EQ(page.fileName().toStdString(), c.topic == 10000 ? "10000.html" : "index.html");
        EXPECT_EQ(viewer.shown[0].topic, c.topic);
        EXPECT_EQ(viewer.shown[0].command, paramkit::kHelpContext);
    }
    EXPECT_TRUE(app->box.Asked().empty());
}

TEST_F(HelpKey, AModelWithoutHelpPagesIsSaid)
{
    RecordingHelp viewer;
    fs::remove_all(folder.Program() / "Help" / "EN_VQ7400");
    PressF1In(CProjectView::SLOT_DRIVE, [] { return GetProjectView()->Tree(); });
    PressF1In(CProjectView::SLOT_FAULTS, [] { return dynamic_cast<CFormviewAlarm*>(shellviews::Alarm())->List(); });
    EXPECT_TRUE(viewer.shown.empty());
    const std::string said =
        app->Text("IDS_CDlghelp_str1").arg(QDir::toNativeSeparators(HelpFolder("VQ7400"))).toStdString();
    ASSERT_EQ(app->box.Asked().size(), 2u);
    EXPECT_EQ(app->box.Asked()[0].text.toStdString(), said);
    EXPECT_EQ(app->box.Asked()[1].text.toStdString(), said);
}

} // namespace helpkeytest
