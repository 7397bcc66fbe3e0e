/*
 * Creates the Qt application first, then the settings, message and picker objects as locals that
 * outlive the run, passes pointers to them in services, and returns what Run gives as the exit
 * code.
 */
#include "TrelisApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelis"));
    QApplication::setOrganizationName(QStringLiteral("ORVA"));
    QApplication::setWindowIcon(trelis::TrelisIcon());

    trelis::CIniSettingStore settings(trelis::CIniSettingStore::DefaultPath());
    trelis::CMessageBoxSink messages;
    trelis::CFileDialogPicker picker;
    trelis::TrelisDlgServices services;
    services.settings = &settings;
    services.messages = &messages;
    services.picker = &picker;

    trelis::CTrelisApp trelisApp;
    return trelisApp.Run(services);
}
