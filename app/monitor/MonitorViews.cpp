#include "MonitorViews.h"

#include "ShellViews.h"
#include "ViewControl.h"

namespace {

IControlView* MakeControlView(QWidget* parent) { return new CViewControl(parent); }

}  // namespace

void InstallMonitorViews() { shellviews::SetControlViewMaker(&MakeControlView); }
