// The commands of the File, Operation, Connection and Help menus: new, open, close and save-as of
// projects; adding, deleting, connecting and disconnecting drives; comparison with defaults and
// the find box of the parameter editor; the program settings and the login password; the hidden
// factory-parameter mode (F3 on, F4 off); help (F1) and the user manual. New, open, settings and
// password need the login. The commands run on the user interface thread and are handed to the
// main frame with SetCommandHandler.
#pragma once

#include "ShellHelp.h"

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

class CProjectCommands : public QObject {
    Q_OBJECT

public:
    // The help topic F1 opens when no view with the focus gives its own, and the help command
    // that asks for a topic.
    static constexpr int kMainHelpTopic = 10000;
    static constexpr int kHelpContext = 15;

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
