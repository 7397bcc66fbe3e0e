#include "MonitorViews.h"

#include "DlgSetCommu.h"
#include "FormviewAlarm.h"
#include "FormviewStatus.h"
#include "FormviewUnit.h"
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
QWidget* MakeAlarmView(QWidget* parent) { return new CFormviewAlarm(parent); }
QWidget* MakeStatusView(QWidget* parent) { return new CFormviewStatus(parent); }
QWidget* MakeUnitView(QWidget* parent) { return new CFormviewUnit(parent); }

// The statistics pane's tabs of these views.
constexpr int kAlarmTab = 0;
constexpr int kStatusTab = 2;
constexpr int kUnitTab = 6;

// The panel's link button opens the drive's link settings.
bool OpenLinkSettings(QWidget* parent, CMachine* machine)
{
    const CKivoraApp* app = GetKivoraApp();
    CDlgSetCommu dialog(app ? app->GetLanHandle() : nullptr, parent);
    dialog.SetMachine(machine);
    return dialog.DoModal() == QDialog::Accepted;
}

} // namespace

void InstallStatisticsViews(bool install)
{
    shellviews::SetStatisticsTabMaker(kAlarmTab, install ? &MakeAlarmView : nullptr);
    shellviews::SetStatisticsTabMaker(kStatusTab, install ? &MakeStatusView : nullptr);
    shellviews::SetStatisticsTabMaker(kUnitTab, install ? &MakeUnitView : nullptr);
}

void InstallMonitorViews()
{
    InstallStatisticsViews();
    shellviews::SetControlViewMaker(&MakeControlView);
    CViewControl::SetLinkSettingsDialog(&OpenLinkSettings);
}
