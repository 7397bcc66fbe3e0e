// The commands of the File, Operation, Connection and Help menus: new, open, close and save-as of
// projects; adding, deleting, connecting and disconnecting drives; comparison with defaults and
// the find box of the parameter editor; the program settings and the login password; the hidden
// factory-parameter mode (F3 on, F4 off); help (F1) and the user manual. New, open, settings and
// password need the login. The commands run on the user interface thread and are handed to the
// main frame with SetCommandHandler.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class CKivoraApp;
class CMainFrame;
class CMachine;
class QDialog;
class QWidget;

// What the commands need of the parameter editor, while it exists: its comparison dialog (modal)
// and a new find box (modeless, not yet shown). Installed by the parameter views; null while there
// is no editor, and then Compare and Find do nothing more.
class IParaEditCommands {
public:
    virtual ~IParaEditCommands() = default;
    virtual void RunCompareDialog(QWidget* parent) = 0;
    virtual QDialog* CreateFindDialog(QWidget* parent) = 0;
};
void SetParaEditCommands(IParaEditCommands* editor);
IParaEditCommands* ParaEditCommands();

// The lowest ticked position of the deleted-drive flags, which it takes out of the table (the
// later positions move down one place, as the drives behind a deleted one do); -1, and the table
// unchanged, when none is ticked.
int TakeDeletedPosition(std::vector<int>& flags);

// The help page of a topic of a drive model in a language: "<program folder>Help/<code>_<model>/
// <topic>.html", else that folder's "index.html"; empty when neither exists (or the model's name
// cannot name a folder).
QString HelpTopicPath(const QString& appDir, const QString& languageCode, const QString& model, int topic);
// The user manual "<program folder>Help/<file>"; empty for a name with a folder part or a file
// that does not exist.
QString UserManualPath(const QString& appDir, const QString& file);

class CProjectCommands : public QObject {
    Q_OBJECT

public:
    // The help topic F1 opens when no view with the focus gives its own.
    static constexpr int kMainHelpTopic = 10000;

    // Installs the commands on the frame; the frame owns the object.
    static CProjectCommands* Install(CMainFrame* frame, CKivoraApp* app);

    // The login guard: true when the user is logged in (already, or now through the login dialog).
    bool LoginGuard();

    void OnProNew();
    void OnProOpen();
    void OnProClose();
    void OnProSaveAs();
    void OnOperateAdd();
    void OnOperateDel();
    void OnOperateOnline();
    void OnOperateOffline();
    void OnFuncodeCompare();
    void OnFuncodeFind();
    void OnSoftSet();
    void OnPassword();
    void OnAccessOn();
    void OnAccessOff();
    void OnHelpHelp();
    void OnHelpUser();

    // True while the access-code prompt is open.
    static bool IsAccessPromptOpen();

private:
    CProjectCommands(CMainFrame* frame, CKivoraApp* app);
    QString Text(const char* key) const;
    // A file dialog with the project filter; empty when cancelled.
    QString AskProjectPath(bool save);
    // Deletes the drives of the delete-drives dialog and renumbers what refers to drive positions.
    void DeleteDrives(const std::vector<CMachine*>& drives, CMachine* remain);

    CMainFrame* frame_;
    CKivoraApp* app_;
};
