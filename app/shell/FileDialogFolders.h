// Where the program's file dialogs start: beside the open project, else in the user's home folder,
// never in whatever folder the program happened to be started from.
//
// User interface thread only.
#pragma once

#include <QString>

// The open project's folder (the one holding its project file); the user's home folder without a
// project, or when that folder is gone.
QString ProjectFilesFolder();
// The folder above the open project's folder, where projects lie side by side; the user's home
// folder without a project, or when that folder is gone.
QString ProjectsFolder();
