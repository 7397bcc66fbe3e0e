// The time axis: its dialog typed into with QTest (two decimals at most, above 0 and up to 600 s,
// the C locale whatever the user's), and the plot view's command that applies it, opened from the
// toolbar button of the list bar in the oscilloscope frame of the started program.
#include "DlgTimeAxis.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "MFCToolBarToolTip.h"
#include "OsciTestViews.h"
#include "ShellTestSupport.h"
#include "ShellViews.h"
#include "TrendFileFormat.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

template <class W = QWidget>
W* Ctrl(QWidget* dialog, int id)
{
    W* w = dialog->findChild<W*>(QStringLiteral("ctrl%1").arg(id));
    EXPECT_TRUE(w) << id;
    return w;
}

QLineEdit* Edit(QWidget* dialog) { return Ctrl<QLineEdit>(dialog, 307); }

// The edit emptied from the keyboard, then the text typed.
void Type(QWidget* dialog, const QString& text)
{
    Edit(dialog)->selectAll();
    QTest::keyClick(Edit(dialog), Qt::Key_Backspace);
    QTest::keyClicks(Edit(dialog), text);
}

void Click(QWidget* dialog, int id) { QTest::mouseClick(Ctrl<QPushButton>(dialog, id), Qt::LeftButton); }

// The started program with an offline project open, and its oscilloscope frame, made once for
// every test of the program.
class TimeAxis : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new shelltest::ProgramFolder;
        s_app = new shelltest::StartedApp(*s_folder);
        InstallOsciViews();
        ASSERT_TRUE(s_app->Start());
        const std::string path = shelltest::MakeOfflineProject(s_folder->Root());
        ASSERT_TRUE(s_app->Frame()->OpenStartupProject(QString::fromStdString(path)));
    }
    static void TearDownTestSuite()
    {
        s_app->Frame()->CloseProjectViews();
        GetMachineManager()->CloseProject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        PlaceholderMakers().osciFrame = nullptr;
        PlaceholderMakers().osciFrameView = nullptr;
        SetTrendMessageFunc(nullptr);
        delete s_app;
        delete s_folder;
    }

    void SetUp() override
    {
        auto* frame = qobject_cast<CFormViewFrameOsci*>(s_app->Frame()->OsciFrame());
        ASSERT_NE(nullptr, frame);
        view = frame->View();
        bar = frame->ListBar();
        ASSERT_NE(nullptr, view);
        ASSERT_NE(nullptr, bar);
        SetOsciRunning(false);
        view->ApplyTimeAxis(10.0f);
        SetOsciPageModified(false);
        asked = s_app->box.Asked().size();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static QString Text(const char* key) { return s_app->Text(key); }
    // The messages shown since the test began.
    std::vector<QString> Shown() const
    {
        std::vector<QString> out;
        const auto& all = s_app->box.Asked();
        for (size_t i = asked; i < all.size(); ++i)
            out.push_back(all[i].text);
        return out;
    }

    static shelltest::ProgramFolder* s_folder;
    static shelltest::StartedApp* s_app;
    CFormviewOsciView* view = nullptr;
    CFormviewOsciListBar* bar = nullptr;
    size_t asked = 0;
};
shelltest::ProgramFolder* TimeAxis::s_folder = nullptr;
shelltest::StartedApp* TimeAxis::s_app = nullptr;

// --- the dialog -----------------------------------------------------------------------------------

TEST_F(TimeAxis, TheDialogOpensWithTwoDecimalsAndTheTextsOfItsKeys)
{
    CDlgTimeAxis dlg(0.5f);
    EXPECT_EQ(QStringLiteral("0.50"), Edit(&dlg)->text());
    EXPECT_EQ(Edit(&dlg), dlg.focusWidget());
    EXPECT_EQ(Text("IDD330_Title"), dlg.windowTitle());
    EXPECT_EQ(Text("IDD330_1185"), Ctrl<QLabel>(&dlg, 1185)->text());
    EXPECT_EQ(Text("IDD330_1"), Ctrl<QPushButton>(&dlg, 1)->text());
    EXPECT_EQ(Text("IDD330_2"), Ctrl<QPushButton>(&dlg, 2)->text());
    for (const char* key : {"IDD330_Title", "IDD330_1185", "IDD330_1", "IDD330_2", "IDS_CDlgTimeAxis_str1",
                            "IDS_CDlgTimeAxis_str2", "IDS_CDlgTimeAxis_str3"})
        EXPECT_FALSE(Text(key).isEmpty()) << key;
    EXPECT_EQ(QStringLiteral("600.00"), CDlgTimeAxis(600.0f).findChild<QLineEdit*>()->text());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TimeAxis, AThirdDecimalIsRefusedAndTakenOffAgain)
{
    CDlgTimeAxis dlg(10.0f);
    dlg.show();
    Type(&dlg, QStringLiteral("12.345"));
    EXPECT_EQ(std::vector<QString>{Text("IDS_CDlgTimeAxis_str3")}, Shown());
    EXPECT_EQ(QStringLiteral("12.34"), Edit(&dlg)->text());
    EXPECT_EQ(5, Edit(&dlg)->cursorPosition());
    // Pasted decimals are taken off one by one until two are left.
    Edit(&dlg)->selectAll();
    Edit(&dlg)->insert(QStringLiteral("1.23456"));
    EXPECT_EQ(QStringLiteral("1.23"), Edit(&dlg)->text());
    EXPECT_EQ(4u, Shown().size());
    // Two decimals, or none, are no refusal.
    Type(&dlg, QStringLiteral("7.5"));
    Type(&dlg, QStringLiteral("120"));
    EXPECT_EQ(4u, Shown().size());
    dlg.reject();
}

struct OkCase {
    const char* typed;
    bool accepted;
    float time;          // the time afterwards (the one given when refused)
    const char* message; // the refusal's key; null when accepted
};

TEST_F(TimeAxis, OkTakesATimeAboveZeroUpTo600SecondsAndRefusesTheRestWithTheirMessages)
{
    const OkCase cases[] = {
        {"600", true, 600.0f, nullptr},
        {"0.01", true, 0.01f, nullptr},
        {"12.34", true, 12.34f, nullptr},
        {"25s", true, 25.0f, nullptr}, // the number before the letters
        {"600.01", false, 10.0f, "IDS_CDlgTimeAxis_str2"},
        {"inf", false, 10.0f, "IDS_CDlgTimeAxis_str2"},
        {"0", false, 10.0f, "IDS_CDlgTimeAxis_str1"},
        {"-1", false, 10.0f, "IDS_CDlgTimeAxis_str1"},
        {"abc", false, 10.0f, "IDS_CDlgTimeAxis_str1"},
        {"", false, 10.0f, "IDS_CDlgTimeAxis_str1"},
        {"nan", false, 10.0f, "IDS_CDlgTimeAxis_str1"},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.typed);
        asked = s_app->box.Asked().size();
        CDlgTimeAxis dlg(10.0f);
        dlg.show();
        Type(&dlg, QString::fromLatin1(c.typed));
        Click(&dlg, 1);
        EXPECT_EQ(c.accepted, dlg.result() == QDialog::Accepted);
        EXPECT_EQ(!c.accepted, dlg.isVisible());
        EXPECT_FLOAT_EQ(c.time, dlg.GetTime());
        if (c.accepted) {
            EXPECT_TRUE(Shown().empty());
            continue;
        }
        // Refused: the message, and the typed text stays.
        QString text = Text(c.message);
        if (QLatin1String(c.message) == QLatin1String("IDS_CDlgTimeAxis_str2")) {
            text = text.arg(600);
            EXPECT_TRUE(text.contains(QStringLiteral("600")));
        }
        EXPECT_EQ(std::vector<QString>{text}, Shown());
        EXPECT_EQ(QString::fromLatin1(c.typed), Edit(&dlg)->text());
        // Cancel leaves the time as it was given.
        Click(&dlg, 2);
        EXPECT_EQ(QDialog::Rejected, dlg.result());
        EXPECT_FLOAT_EQ(10.0f, dlg.GetTime());
    }
}

TEST_F(TimeAxis, ADecimalCommaLocaleChangesNothing)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLatin1Char(','), QLocale().decimalPoint());
    CDlgTimeAxis dlg(12.5f);
    EXPECT_EQ(QStringLiteral("12.50"), Edit(&dlg)->text());
    dlg.show();
    Type(&dlg, QStringLiteral("7.25"));
    Click(&dlg, 1);
    ASSERT_EQ(QDialog::Accepted, dlg.result());
    EXPECT_FLOAT_EQ(7.25f, dlg.GetTime());
    // A comma is no decimal point: the number ends before it.
    CDlgTimeAxis comma(12.5f);
    comma.show();
    Type(&comma, QStringLiteral("7,25"));
    Click(&comma, 1);
    ASSERT_EQ(QDialog::Accepted, comma.result());
    EXPECT_FLOAT_EQ(7.0f, comma.GetTime());
    EXPECT_TRUE(Shown().empty());
}

// --- the view's command ---------------------------------------------------------------------------

struct CommandStep {
    const char* typed; // null: Cancel
    bool running;
    float axis;
    int samples;
    int period;
    bool modified;
};

TEST_F(TimeAxis, TheCommandSetsSamplesAndTimePerScreenAndTheRedrawPeriod)
{
    const CommandStep steps[] = {
        // 30 s while stopped: 60,000 samples of 32 ms packets, 230 ms, the page modified.
        {"30", false, 30.0f, 60000, 230, true},
        // Cancel changes nothing.
        {nullptr, false, 30.0f, 60000, 230, false},
        // While running the page is not marked.
        {"20", true, 20.0f, 40000, 220, false},
        // The same whole seconds: the samples follow, the period and the page stay.
        {"20.5", false, 20.5f, 41000, 220, false},
        // Back to 10 s or less: 200 ms.
        {"0.5", false, 0.5f, 1000, 200, true},
        // A time too short for one sample is taken; the plot then shows no curve.
        {"1e-9", false, 1e-9f, 0, 200, false},
    };
    QMdiSubWindow* frame = s_app->Frame()->OsciFrame();
    frame->showNormal();
    frame->resize(640, 480);
    QCoreApplication::processEvents();
    ASSERT_FALSE(view->m_rcPlot.isEmpty());
    for (const CommandStep& s : steps) {
        SCOPED_TRACE(s.typed ? s.typed : "cancel");
        SetOsciPageModified(false);
        SetOsciRunning(s.running);
        const QString before = QString::asprintf("%.2f", static_cast<double>(view->m_fTimeAxis));
        QString opened;
        WhenShown<CDlgTimeAxis> answer([&](CDlgTimeAxis* d) {
            opened = Edit(d)->text();
            if (s.typed) {
                Type(d, QString::fromLatin1(s.typed));
                Click(d, 1);
            }
            if (d->isVisible())
                d->reject();
        });
        view->OnTimeAxis();
        SetOsciRunning(false);
        EXPECT_EQ(1, answer.Count());
        EXPECT_EQ(before, opened);
        EXPECT_FLOAT_EQ(s.axis, view->m_fTimeAxis);
        EXPECT_FLOAT_EQ(s.axis, view->Trend().GetTimePerScreen());
        EXPECT_EQ(s.samples, view->Trend().GetSamplesPerScreen());
        EXPECT_EQ(s.period, view->RedrawPeriod());
        EXPECT_EQ(s.modified, IsOsciPageModified());
        // The page is drawn with it.
        EXPECT_FALSE(view->grab().isNull());
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TimeAxis, TheToolbarButtonOpensTheDialog)
{
    QAction* action = bar->CommandAction(32805);
    ASSERT_NE(nullptr, action);
    QWidget* button = bar->ToolBar()->widgetForAction(action);
    ASSERT_NE(nullptr, button);
    ASSERT_TRUE(button->isEnabled());
    QString opened;
    WhenShown<CDlgTimeAxis> answer([&](CDlgTimeAxis* d) {
        opened = Edit(d)->text();
        Type(d, QStringLiteral("15"));
        Click(d, 1);
        if (d->isVisible())
            d->reject();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(1, answer.Count());
    EXPECT_EQ(QStringLiteral("10.00"), opened);
    EXPECT_FLOAT_EQ(15.0f, view->m_fTimeAxis);
    EXPECT_EQ(30000, view->Trend().GetSamplesPerScreen());
    EXPECT_EQ(215, view->RedrawPeriod());
}

} // namespace

KIVORA_QT_TEST_MAIN()
