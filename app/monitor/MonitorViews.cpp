#include "MonitorViews.h"

#include "DlgSetCommu.h"
#include "KivoraApp.h"
#include "ShellViews.h"
#include "ViewControl.h"

namespace {

IControlView* MakeControlView(QWidget* parent) { return new CViewControl(parent); }

// The panel's link button opens the drive's link settings.
bool OpenLinkSettings(QWidget* parent, CMachine* machine)
{
    const CKivoraApp* app = GetKivoraApp();
    CDlgSetCommu dialog(app ? app->GetLanHandle() : nullptr, parent);
    dialog.SetMachine(machine);
    return dialog.DoModal() == QDialog::Accepted;
}

} // namespace

void InstallMonitorViews()
{
    shellviews::SetControlViewMaker(&MakeControlView);
    CViewControl::SetLinkSettingsDialog(&OpenLinkSettings);
}
