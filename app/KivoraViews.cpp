/*
 * Routes each view interface the shell asks for to the function that makes it. The constructor
 * first installs the three hook sets, so they are in place as soon as the factory exists, before
 * the shell can ask for a view.
 */
#include "KivoraViews.h"

#include "FormViewFrameOsci.h"
#include "MonitorViews.h"
#include "NewMachineHook.h"
#include "OsciViews.h"
#include "ParaTabHost.h"

namespace {

// Tab number that CreateStatisticsTab gives to the marked-parameter view; any other number goes on
// unchanged to MakeMonitorTab.
constexpr int kMarkedParaTab = 1;

} // namespace

CKivoraViews::CKivoraViews()
{
    InstallNewMachineDialog();
    InstallMonitorHooks();
    InstallOsciHooks();
}

IRunParamView* CKivoraViews::CreateRunParamView(QWidget* parent) { return MakeRunParamView(parent); }

IStatisticsPane* CKivoraViews::CreateStatisticsPane(QWidget* parent) { return MakeStatisticsPane(parent); }

IParaTabView* CKivoraViews::CreateParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return MakeParaTabView(parent, model, version);
}

IControlView* CKivoraViews::CreateControlView(QWidget* parent) { return MakeControlView(parent); }

QWidget* CKivoraViews::CreateOsciFrameView(QWidget* parent) { return MakeOsciFrameView(parent); }

QMdiSubWindow* CKivoraViews::CreateOsciFrame() { return MakeOsciFrame(); }

QWidget* CKivoraViews::CreateStatisticsTab(int tab, QWidget* parent)
{
    return tab == kMarkedParaTab ? MakeMarkedParaView(parent) : MakeMonitorTab(tab, parent);
}
