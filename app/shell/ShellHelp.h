// The help of the drive models. Its pages ship in the program folder's Help folder, one folder per
// language and model, "Help/<language code>_<model>/", holding a page per topic written,
// "<topic>.html", and the contents, "index.html". Every view's help and the help key open their
// topics here: the topic's page, else the folder's contents; help that cannot be shown is said.
//
// User interface thread only.
#pragma once

#include <QString>

class QWidget;

// The help folder of a drive model in the current language: "<program folder>Help/<code>_<model>".
// Empty without an application or a language, and for a model whose name cannot name a folder.
QString HelpFolderPath(const QString& model);
// The same for a program folder and a language code.
QString HelpFolderPath(const QString& appDir, const QString& languageCode, const QString& model);
// The page of a topic in a help folder: "<folder>/<topic>.html", else "<folder>/index.html"; empty
// when neither is a file.
QString HelpPagePath(const QString& folder, int topic);
// HelpPagePath of the help folder of that program folder, language and model.
QString HelpTopicPath(const QString& appDir, const QString& languageCode, const QString& model, int topic);
// The user manual "<program folder>Help/<file>"; empty for a name with a folder part or a file
// that does not exist.
QString UserManualPath(const QString& appDir, const QString& file);

// Opens the user manual "<program folder>Help/<file>" with the desktop's viewer. A manual that is
// not there, and one the desktop cannot open, are said in a message.
void ShowUserManual(QWidget* parent, const QString& appDir, const QString& file);

// Opens help pages. The program opens them with the desktop's viewer; tests install their own.
class IHelpViewer {
public:
    virtual ~IHelpViewer() = default;
    // page: the page file found for the topic; command and topic: what the caller asked for.
    virtual void Show(QWidget* parent, const QString& page, int command, int topic) = 0;
};
// Replaces the viewer (nullptr: the desktop's again) and returns the one before.
IHelpViewer* SetHelpViewer(IHelpViewer* viewer);

// Opens the topic's page of a help folder. A folder without the page and without contents, and a
// page the desktop cannot open, are said in a message.
void ShowHelpTopic(QWidget* parent, const QString& folder, int command, int topic);
