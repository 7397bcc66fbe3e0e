// Kivora: starts the application, runs the main window and ends everything before returning.
#include "KivoraApp.h"
#include "MonitorViews.h"
#include "NewMachineHook.h"
#include "OsciViews.h"
#include "ParaTabHost.h"
#include "ShellViews.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    // The views built so far take the place of the main frame's stand-ins.
    InstallMonitorViews();
    InstallNewMachineDialog();
    InstallOsciViews();
    InstallMarkedParaView();
    CParamViewFactory views;
    shellviews::SetFactory(&views);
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
    shellviews::SetFactory(nullptr);
    return code;
}
