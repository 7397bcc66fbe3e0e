/*
 * Creates the control panel, the statistics pane and its tab views for a caller that supplies the
 * parent widget, and connects the panel's link button to the settings dialog. Callers get
 * interfaces or plain widgets, so they need not know the concrete view classes.
 */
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

// The panel scrolls inside its frame when the frame is smaller than the controls reach.
IControlView* MakeControlView(QWidget* parent)
{
    // The parent owns the scroll area and the area owns the panel. The caller receives the panel,
    // not the area, so the panel is told its host.
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* panel = new CViewControl(area);
    area->setWidget(panel);
    panel->SetHost(area);
    return panel;
}

IStatisticsPane* MakeStatisticsPane(QWidget* parent) { return (new CFormViewPaneBack(parent))->Pane(); }

QWidget* MakeMonitorTab(int tab, QWidget* parent)
{
    switch (tab) {
    case 0: return new CFormviewAlarm(parent);
    case 2: return new CFormviewStatus(parent);
    case 3: return new CFormViewHistoryStatus(parent);
    case 4: return new CFormViewHistoryAlarm(parent);
    case 5: return new CFormviewAlarmHandle(parent);
    case 6: return new CFormviewUnit(parent);
    default: return nullptr;
    }
}

namespace {

// The panel's link button opens the drive's link settings.
bool OpenLinkSettings(QWidget* parent, CMachine* machine)
{
    const CKivoraApp* app = GetKivoraApp();
    CDlgSetCommu dialog(app ? app->GetLanHandle() : nullptr, parent);
    dialog.SetMachine(machine);
    // The dialog is modal and lives on the stack; true means it was accepted.
    return dialog.DoModal() == QDialog::Accepted;
}

} // namespace

// The call is static, so no panel has to exist yet.
void InstallMonitorHooks() { CViewControl::SetLinkSettingsDialog(&OpenLinkSettings); }
