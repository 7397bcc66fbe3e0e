#include "MonitorViews.h"

#include "DlgSetCommu.h"
#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormViewPane.h"
#include "FormviewAlarm.h"
#include "FormviewAlarmHandle.h"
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
QWidget* MakeHistoryStatusView(QWidget* parent) { return new CFormViewHistoryStatus(parent); }
QWidget* MakeHistoryAlarmView(QWidget* parent) { return new CFormViewHistoryAlarm(parent); }
QWidget* MakeAlarmHandleView(QWidget* parent) { return new CFormviewAlarmHandle(parent); }
IStatisticsPane* MakeStatisticsPane(QWidget* parent) { return (new CFormViewPaneBack(parent))->Pane(); }

// The statistics pane's tabs of these views.
constexpr int kAlarmTab = 0;
constexpr int kStatusTab = 2;
constexpr int kHistoryStatusTab = 3;
constexpr int kHistoryAlarmTab = 4;
constexpr int kAlarmHandleTab = 5;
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
    shellviews::SetStatisticsTabMaker(kHistoryStatusTab, install ? &MakeHistoryStatusView : nullptr);
    shellviews::SetStatisticsTabMaker(kHistoryAlarmTab, install ? &MakeHistoryAlarmView : nullptr);
    shellviews::SetStatisticsTabMaker(kAlarmHandleTab, install ? &MakeAlarmHandleView : nullptr);
    shellviews::SetStatisticsPaneMaker(install ? &MakeStatisticsPane : nullptr);
}

void InstallMonitorViews()
{
    InstallStatisticsViews();
    shellviews::SetControlViewMaker(&MakeControlView);
    CViewControl::SetLinkSettingsDialog(&OpenLinkSettings);
}
