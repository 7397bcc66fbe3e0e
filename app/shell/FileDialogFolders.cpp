/*
 * Derives the start folders of file dialogs from the currently open project's path, looked up
 * afresh on each call.
 */
#include "FileDialogFolders.h"

#include "MachineManager.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString ExistingOrHome(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QString ProjectFolder()
{
    const CMachineManager* list = GetMachineManager();
    const QString path = list && list->IsProjectOpen() ? list->GetProjectPath() : QString();
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

} // namespace

QString ProjectFilesFolder() { return ExistingOrHome(ProjectFolder()); }

QString ProjectsFolder()
{
    const QString folder = ProjectFolder();
    // With the project file /p/a/a.x, ProjectFolder gives /p/a and this step gives /p.
    return ExistingOrHome(folder.isEmpty() ? QString() : QFileInfo(folder).absolutePath());
}
