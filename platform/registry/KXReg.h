// The registry helper of the program. The window layout the framework keeps for a program (toolbar,
// docking panes, window placement) lives in QSettings under the maker's organisation name and the
// program title, in the user's own settings; DeleteTree removes all of it, so that the program
// starts with its default layout.
//
// Threads: the UI thread (QSettings of the same program must not be in use elsewhere meanwhile).
#pragma once

#include <QString>

// True when name can be used as an organisation or program name of the settings: not empty, no
// folder separator and not "." or "..", so that the settings file always stays inside the user's
// settings folder.
bool IsSafeSettingsName(const QString& name);

// Removes every value stored for organization / application (QSettings, user scope, native
// format) together with the file that held them; other programs of the organisation keep theirs.
// True when nothing of it is left (also when nothing was stored); false, and nothing removed,
// for a name IsSafeSettingsName refuses.
bool DeleteTree(const QString& organization, const QString& application);
