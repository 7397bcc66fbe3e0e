#include "FormViewPane.h"

#include "KivoraApp.h"
#include "ShellPlaceholders.h"
#include "SoftSettings.h"

#include <QTabBar>

#include <array>

namespace {

CFormViewPane* g_pane = nullptr;

const char* const kTabKeys[IStatisticsPane::kTabCount] = {
    "IDS_CMainFrame_str2",   // current faults
    "IDS_CMainFrame_str3",   // marked parameters
    "IDS_CProjectView_str3", // status of all drives
    "IDS_CMainFrame_str4",   // state history
    "IDS_CMainFrame_str5",   // fault history
    "IDS_CMainFrame_str6",   // alarm handling
    "IDS_CMainFrame_str7",   // power cells
};

QString PaneKey(int tab) { return QStringLiteral("pane_%1").arg(tab); }

bool SettingShows(int tab) { return ReadWindowSetting(PaneKey(tab), QStringLiteral("true")) == QLatin1String("true"); }

} // namespace

CFormViewPane* GetStatisticsPane() { return g_pane; }

// ---------------------------------------------------------------------------------------------

CFormViewPaneBack::CFormViewPaneBack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsPaneBack"));
    pane_ = new CFormViewPane(this);
    pane_->setGeometry(rect());
    pane_->show();
}

void CFormViewPaneBack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (pane_)
        pane_->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------

CFormViewPane::CFormViewPane(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsPane"));
    g_pane = this;
    // Every operation addresses a tab by its fixed index.
    setMovable(false);
    tabBar()->setMovable(false);
    using Make = QWidget* (*)(QWidget*);
    const std::array<Make, kTabCount> standIns = {
        [](QWidget* p) -> QWidget* { return new CPlaceholderAlarmView(p); },
        [](QWidget* p) -> QWidget* { return new CPlaceholderSelectParaView(p); },
        [](QWidget* p) -> QWidget* { return new CPlaceholderStatusTreeView(p); },
        [](QWidget* p) -> QWidget* { return new CPlaceholderHistoryStatusView(p); },
        [](QWidget* p) -> QWidget* { return new CPlaceholderHistoryAlarmView(p); },
        [](QWidget* p) -> QWidget* { return new CPlaceholderAlarmHandleView(p); },
        [](QWidget* p) -> QWidget* { return new CPlaceholderUnitView(p); }};
    for (int tab = 0; tab < kTabCount; ++tab) {
        const shellviews::StatisticsTabMaker make = shellviews::GetStatisticsTabMaker(tab);
        QWidget* view = make ? make(this) : nullptr;
        addTab(view ? view : standIns[static_cast<std::size_t>(tab)](this), ShellText(kTabKeys[tab]));
    }
    RestoreTabs();
    // Read, as the pane has always done; which tab to activate again is left open.
    ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0"));
}

CFormViewPane::~CFormViewPane()
{
    if (g_pane == this)
        g_pane = nullptr;
    shellviews::Forget(static_cast<IStatisticsPane*>(this));
}

const char* CFormViewPane::TabKey(int tab) { return Valid(tab) ? kTabKeys[tab] : nullptr; }

QWidget* CFormViewPane::Widget() { return parentWidget() ? parentWidget() : this; }

QWidget* CFormViewPane::TabView(int tab) const { return Valid(tab) ? widget(tab) : nullptr; }

void CFormViewPane::ShowTab(int tab)
{
    if (!Valid(tab))
        return;
    setTabVisible(tab, true);
    WriteWindowSetting(PaneKey(tab), QStringLiteral("true"));
}

void CFormViewPane::HideTab(int tab)
{
    if (!Valid(tab))
        return;
    setTabVisible(tab, false);
    WriteWindowSetting(PaneKey(tab), QStringLiteral("false"));
}

void CFormViewPane::ShowAndActivateTab(int tab)
{
    if (!Valid(tab))
        return;
    setTabVisible(tab, true);
    setCurrentIndex(tab);
    WriteWindowSetting(PaneKey(tab), QStringLiteral("true"));
    WriteWindowSetting(QStringLiteral("pane_active"), QString::number(tab));
}

bool CFormViewPane::IsTabVisible(int tab) const { return Valid(tab) && isTabVisible(tab); }

void CFormViewPane::RestoreTabs()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        setTabVisible(tab, SettingShows(tab));
    ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0"));
}

void CFormViewPane::HideAllTabs()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        setTabVisible(tab, false);
}
