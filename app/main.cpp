// Kivora: starts the application, runs the main window and ends everything before returning.
#include "KivoraApp.h"
#include "KivoraViews.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    // The shell makes its views through the program's composition.
    CKivoraViews views;
    tagKivoraAppOptions options;
    options.views = &views;
    int code = 0;
    {
        CKivoraApp app(options);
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
