// Kivora: starts the application, runs the main window and ends everything before returning.
#include "KivoraApp.h"
#include "MonitorViews.h"
#include "NewMachineHook.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  // The views that are built take the place of the main frame's placeholders.
  InstallMonitorViews();
  InstallNewMachineDialog();
  int code = 0;
  {
    CKivoraApp app;
    if (app.InitInstance()) {
      app.OpenStartupProject();
      code = QApplication::exec();
    }
    // The project closes, the drives and the communication library stop, the databases and the
    // language are released, all before main returns.
    code = app.ExitInstance(code);
  }
  return code;
}
