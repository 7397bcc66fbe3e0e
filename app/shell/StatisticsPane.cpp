#include "StatisticsPane.h"

#include "KivoraApp.h"
#include "SoftSettings.h"

namespace {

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

} // namespace

CStatisticsPane::CStatisticsPane(QWidget* parent) : QTabWidget(parent)
{
    // A tab keeps its fixed index also when the factory has no view for it.
    IShellViewFactory* factory = shellviews::Factory();
    for (int tab = 0; tab < kTabCount; ++tab) {
        QWidget* view = factory ? factory->CreateStatisticsTab(tab, this) : nullptr;
        addTab(view ? view : new QWidget(this), ShellText(kTabKeys[tab]));
    }
    // Shown as the settings say; the active tab is read but not applied.
    RestoreTabs();
    ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0"));
}

CStatisticsPane::~CStatisticsPane() { shellviews::Forget(static_cast<IStatisticsPane*>(this)); }

const char* CStatisticsPane::TabKey(int tab) { return Valid(tab) ? kTabKeys[tab] : nullptr; }

bool CStatisticsPane::SettingShows(int tab)
{
    return ReadWindowSetting(PaneKey(tab), QStringLiteral("true")) == QLatin1String("true");
}

void CStatisticsPane::ShowTab(int tab)
{
    if (!Valid(tab))
        return;
    setTabVisible(tab, true);
    WriteWindowSetting(PaneKey(tab), QStringLiteral("true"));
}

void CStatisticsPane::HideTab(int tab)
{
    if (!Valid(tab))
        return;
    setTabVisible(tab, false);
    WriteWindowSetting(PaneKey(tab), QStringLiteral("false"));
}

void CStatisticsPane::ShowAndActivateTab(int tab)
{
    if (!Valid(tab))
        return;
    setTabVisible(tab, true);
    setCurrentIndex(tab);
    WriteWindowSetting(PaneKey(tab), QStringLiteral("true"));
    WriteWindowSetting(QStringLiteral("pane_active"), QString::number(tab));
}

bool CStatisticsPane::IsTabVisible(int tab) const { return Valid(tab) && isTabVisible(tab); }

void CStatisticsPane::RestoreTabs()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        setTabVisible(tab, SettingShows(tab));
}

void CStatisticsPane::HideAllTabs()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        setTabVisible(tab, false);
}
