#include "MonitorViews.h"

#include "DlgSetCommu.h"
#include "KivoraApp.h"
#include "ShellViews.h"
#include "ViewControl.h"

#include <QScrollArea>

namespace {

// The panel scrolls inside its frame when the frame is smaller than the controls reach.
IControlView* MakeControlView(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* panel = new CViewControl(area);
    area->setWidget(panel);
    panel->SetHost(area);
    return panel;
}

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
