/*
 * Carries out the shell's menu commands by joining dialogs, the machine manager and the main
 * frame. Install makes one object owned by the frame and hands the frame a handler for a command
 * id, in some cases with a rule that enables it; the handlers ask GetMachineManager() for the
 * project as it stands when they run. New and Open ask before they replace an open project and
 * close its views before the next one is made or loaded. Deleting drives is the delicate path,
 * because the store, the deleted-drive flags, the channels and the current drive must be brought
 * into step in a fixed order. The new-machine dialog and the parameter editor come through hooks
 * that can be empty, and the commands then leave that part out.
 */
#include "ProjectCommands.h"

#include "DlgLoading.h"
#include "FileDialogFolders.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "NewMachineHook.h"
#include "NewProjectDlg.h"
#include "OsciChannelRules.h"
#include "OsciChannelSet.h"
#include "ProjectView.h"
#include "SelectDelDlg.h"
#include "SettingsDialogs.h"
#include "ShellIds.h"
#include "ShellViews.h"
#include "SoftSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Not owned here: whoever installs an editor has to set this back to null before the editor is
// destroyed, because Compare and Find call through it.
IParaEditCommands* g_paraEdit = nullptr;
// A modal prompt still lets events through, so the command can arrive a second time while the
// prompt is up; this flag turns that call away.
bool g_accessPromptOpen = false;

// A function-local static is built on first use, so a factory can be installed even while other
// static objects are still being constructed. It starts out empty.
NewMachineDialogFactory& Factory()
{
    static NewMachineDialogFactory factory;
    return factory;
}

const char kProjectFilter[] = "ORVA File (*.kpj)";

// The project header's running number; 1 when it is not a number.
int MaxNumOf(const CMachineManager* list)
{
    // toInt gives 0 for text it cannot read, so ok has to decide: "12" gives 12, while an empty
    // text or "12a" gives 1. A stored "0" is a number and comes back as 0.
    bool ok = false;
    const int n = QString::fromStdString(list->GetProjectFile()->GetInfo().strMaxNum).toInt(&ok);
    return ok ? n : 1;
}

// Written as plain decimal text, the form MaxNumOf reads back for the next new-machine dialog.
void StoreMaxNum(CMachineManager* list, int number) { list->GetProjectFile()->setMaxNum(std::to_string(number)); }

QString DriveName(const tagConverterInfo& record) { return QString::fromStdString(record.strName); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Services

NewMachineDialogFactory SetNewMachineDialogFactory(NewMachineDialogFactory factory)
{
    // The former factory goes back to the caller, who can install it again later.
    NewMachineDialogFactory before = std::move(Factory());
    Factory() = std::move(factory);
    return before;
}

std::unique_ptr<INewMachineDialog> CreateNewMachineDialog(QWidget* parent)
{
    // Null when no factory is installed; OnProNew and OnOperateAdd both check for it and stop.
    return Factory() ? Factory()(parent) : nullptr;
}

void SetParaEditCommands(IParaEditCommands* editor) { g_paraEdit = editor; }
IParaEditCommands* ParaEditCommands() { return g_paraEdit; }

// Meant to be called once for each drive that has really gone, lowest position first. With
// {0,1,0,1} the first call returns 1 and leaves {0,0,1}; the second returns 2, which is where the
// drive once at 3 stands after the first deletion.
int TakeDeletedPosition(std::vector<int>& flags)
{
    const auto it = std::find_if(flags.begin(), flags.end(), [](int f) { return f != 0; });
    if (it == flags.end())
        return -1;
    // Worked out before the erase, which makes the iterator invalid.
    const int j = static_cast<int>(it - flags.begin());
    flags.erase(it);
    return j;
}

bool CProjectCommands::IsAccessPromptOpen() { return g_accessPromptOpen; }

// ---------------------------------------------------------------------------------------------
// Installation

CProjectCommands::CProjectCommands(CMainFrame* frame, CKivoraApp* app) : QObject(frame), frame_(frame), app_(app)
{
    setObjectName(QStringLiteral("ProjectCommands"));
}

CProjectCommands* CProjectCommands::Install(CMainFrame* frame, CKivoraApp* app)
{
    using namespace shellid;
    // The handlers below keep this bare pointer. That holds because the frame that stores them is
    // also the object's QObject parent and deletes it.
    auto* c = new CProjectCommands(frame, app);
    // The rule asks the manager when the frame evaluates it, not at installation, so it follows
    // projects being opened and closed.
    auto projectOpen = [](CCmdUI& ui) { ui.Enable(GetMachineManager()->IsProjectOpen()); };
    // Binds a member function to the object as a call without arguments. Both are captured by
    // value, since the result outlives this function.
    auto run = [c](void (CProjectCommands::*f)()) { return [c, f] { (c->*f)(); }; };
    frame->SetCommandHandler(ID_PRO_NEW, run(&CProjectCommands::OnProNew));
    frame->SetCommandHandler(ID_PRO_OPEN, run(&CProjectCommands::OnProOpen));
    frame->SetCommandHandler(ID_PRO_CLOSE, run(&CProjectCommands::OnProClose), projectOpen);
    frame->SetCommandHandler(ID_PRO_SAVE_AS, run(&CProjectCommands::OnProSaveAs), projectOpen);
    frame->SetCommandHandler(ID_OPERATE_ADD, run(&CProjectCommands::OnOperateAdd), projectOpen);
    // Deletion needs at least two drives: with one drive the command is disabled, with two it is
    // enabled.
    frame->SetCommandHandler(ID_OPERATE_DEL, run(&CProjectCommands::OnOperateDel), [](CCmdUI& ui) {
        const CMachineManager* list = GetMachineManager();
        ui.Enable(list->IsProjectOpen() && list->GetMachineCount() > 1);
    });
    frame->SetCommandHandler(ID_OPERATE_ONLINE, run(&CProjectCommands::OnOperateOnline), projectOpen);
    frame->SetCommandHandler(ID_OPERATE_OFFLINE, run(&CProjectCommands::OnOperateOffline), projectOpen);
    frame->SetCommandHandler(ID_FUNCCODE_COMPARE, run(&CProjectCommands::OnFuncodeCompare), projectOpen);
    frame->SetCommandHandler(ID_FUNCCODE_FIND, run(&CProjectCommands::OnFuncodeFind), projectOpen);
    // Settings, password and access mode get no rule, as they can be used without an open project.
    frame->SetCommandHandler(ID_SOFT_SET, run(&CProjectCommands::OnSoftSet));
    frame->SetCommandHandler(ID_PASSWORD, run(&CProjectCommands::OnPassword));
    frame->SetCommandHandler(ID_ACCESS_ON, run(&CProjectCommands::OnAccessOn));
    frame->SetCommandHandler(ID_ACCESS_OFF, run(&CProjectCommands::OnAccessOff));
    frame->SetCommandHandler(ID_HELP_HELP, run(&CProjectCommands::OnHelpHelp), projectOpen);
    frame->SetCommandHandler(ID_HELP_USER, run(&CProjectCommands::OnHelpUser));
    return c;
}

QString CProjectCommands::Text(const char* key) const
{
    // Without an application object or language handle the text is empty, so callers need no check
    // of their own before showing it.
    const CKXLanHandle* lan = app_ ? app_->GetLanHandle() : nullptr;
    return lan ? lan->LoadIniString(QLatin1String(key)) : QString();
}

bool CProjectCommands::LoginGuard()
{
    // With no application object there is no login state to ask, and the guard lets the command
    // through.
    if (!app_ || app_->IsLoggedIn())
        return true;
    if (KXMessageBox(Text("IDS_CDlgLoading_str3"), MsgButtons::OkCancel, MsgIcon::Question, frame_) != MsgAnswer::Ok)
        return false;
    CDlgLoading login(app_->IsLoggedIn(), frame_);
    login.SetLanHandlePoint(app_->GetLanHandle());
    if (login.DoModal() != QDialog::Accepted)
        return false;
    // Accepting the dialog is not enough: the flag it hands back decides. Once stored as true it
    // also lets later commands pass at the first test.
    app_->SetLoggedIn(login.GetFlagLoading());
    return app_->IsLoggedIn();
}

QString CProjectCommands::AskProjectPath(bool save)
{
    QFileDialog dialog(frame_, Text(save ? "IDS_FILE_SAVE_AS" : "IDS_Pro_OPEN"));
    dialog.setObjectName(QStringLiteral("ProjectFileDialog"));
    dialog.setDirectory(ProjectsFolder());
    dialog.setNameFilter(QString::fromLatin1(kProjectFilter));
    dialog.setDefaultSuffix(QStringLiteral("kpj"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string for an empty list, which the callers treat like a cancelled
    // dialog.
    QString path = dialog.selectedFiles().value(0);
    // The default suffix is added to names that have no suffix at all. A name such as "plant.v2"
    // already has one, so it is completed here to "plant.v2.kpj".
    if (save && !path.isEmpty() && !path.endsWith(QLatin1String(".kpj")))
        path += QLatin1String(".kpj");
    return path;
}

// ---------------------------------------------------------------------------------------------
// File

void CProjectCommands::OnProNew()
{
    // Whatever follows, the parameter pages are loaded again the next time they are opened.
    frame_->ClearTabShown();
    if (!LoginGuard())
        return;
    CMachineManager* list = GetMachineManager();
    if (list->IsProjectOpen()) {
        if (KXMessageBox(Text("IDS_CMainFrame_str14"), MsgButtons::YesNo, MsgIcon::Question, frame_) != MsgAnswer::Yes)
            return;
        // The old project goes before the new one is described, so cancelling one of the dialogs
        // below leaves no project open.
        frame_->CloseProjectViews();
    }
    CNewProjectDlg project(frame_);
    project.SetLanHandlePoint(app_ ? app_->GetLanHandle() : nullptr);
    if (project.DoModal() != QDialog::Accepted)
        return;

    std::unique_ptr<INewMachineDialog> add = CreateNewMachineDialog(frame_);
    if (!add)
        return;
    add->SetMaxNum(MaxNumOf(list));
    if (add->DoModal() != QDialog::Accepted || add->GetAddCount() == 0)
        return;
    const std::vector<tagConverterInfo> records = add->GetAddInfos();
    if (records.empty())
        return;

    // The first record founds the project and the loop below adds the rest: three records mean one
    // NewProject call and two AddMachine calls.
    if (!list->NewProject(project.getPath(), project.getName(), &records.front())) {
        frame_->CloseProjectViews();
        KXMessageBox(Text("IDS_CMainFrame_str38"), MsgButtons::Ok, MsgIcon::Warning, frame_);
        return;
    }
    // ClearTree has to come first, because RebuildTree returns at once when it is given the list
    // it already shows. Once rebuilt, the tree takes in the drives added below through
    // OnMachineAdded.
    if (CProjectView* tree = GetProjectView()) {
        tree->ClearTree();
        tree->RebuildTree(list);
    }
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (!list->AddMachine(&records[i])) {
            // Nothing stays half made: the whole new project closes, and no view keeps its drives.
            frame_->CloseProjectViews();
            KXMessageBox(Text("IDS_CMainFrame_str38"), MsgButtons::Ok, MsgIcon::Warning, frame_);
            return;
        }
    }
    frame_->ShowOpenedProject();
    // Stored last, so a project given up halfway never gets this far.
    StoreMaxNum(list, add->GetMaxNum());
}

void CProjectCommands::OnProOpen()
{
    if (!LoginGuard())
        return;
    // Asked before anything is closed, so a cancel leaves the open project as it is.
    const QString path = AskProjectPath(false);
    if (path.isEmpty())
        return;
    CMachineManager* list = GetMachineManager();
    // The same file however it is spelt: through links, "..", or a relative path.
    const QString chosen = QFileInfo(path).canonicalFilePath();
    const QString open = list->IsProjectOpen() ? QFileInfo(list->GetProjectPath()).canonicalFilePath() : QString();
    // canonicalFilePath is empty for a file that does not exist. The test for empty keeps two
    // missing files from passing as the same one.
    if (!open.isEmpty() && chosen == open) {
        KXMessageBox(Text("IDS_CMainFrame_str13"), MsgButtons::Ok, MsgIcon::Information, frame_);
        return;
    }
    if (list->IsProjectOpen()) {
        if (KXMessageBox(Text("IDS_CMainFrame_str14"), MsgButtons::YesNo, MsgIcon::Question, frame_) != MsgAnswer::Yes)
            return;
        frame_->CloseProjectViews();
    }
    // Handed on as the user chose it; the canonical form served the comparison alone.
    frame_->OpenStartupProject(path);
}

void CProjectCommands::OnProClose()
{
    if (KXMessageBox(Text("IDS_CChildFrame_str1"), MsgButtons::YesNo, MsgIcon::Question, frame_) != MsgAnswer::Yes)
        return;
    frame_->CloseProjectViews();
    // The next project's power cells are laid out anew.
    if (IUnitView* unit = shellviews::Unit()) {
        unit->SetBuiltMask(0);
        unit->SetRowsInserted(false);
    }
}

void CProjectCommands::OnProSaveAs()
{
    const QString path = AskProjectPath(true);
    if (path.isEmpty())
        return;
    CMachineManager* list = GetMachineManager();
    // Takes off the last suffix and no more: "line.a.kpj" gives "line.a".
    const QString title = QFileInfo(path).completeBaseName();
    const bool saved = list->GetProjectFile()->SaveAs(path.toStdString(), title.toStdString());
    if (!saved) {
        KXMessageBox(Text("IDS_CMainFrame_str17"), MsgButtons::Ok, MsgIcon::Warning, frame_);
        return;
    }
    // The copy goes into a folder of its name; the project open here stays the one that is open.
    QString folder = path;
    if (folder.endsWith(QLatin1String(".kpj")))
        folder.chop(4);
    // Rebuilds the path for the message: from "D:/work/Plant.kpj" come the folder "D:/work/Plant"
    // and the title "Plant", shown on Windows as "D:\work\Plant\Plant.kpj".
    const QString copy = QDir::toNativeSeparators(QDir(folder).filePath(title + QStringLiteral(".kpj")));
    KXMessageBox(Text("IDS_CMainFrame_str16").arg(copy), MsgButtons::Ok, MsgIcon::Information, frame_);
}

// ---------------------------------------------------------------------------------------------
// Drives

void CProjectCommands::OnOperateAdd()
{
    CMachineManager* list = GetMachineManager();
    std::unique_ptr<INewMachineDialog> add = CreateNewMachineDialog(frame_);
    if (!add)
        return;
    add->SetMaxNum(MaxNumOf(list));
    if (add->DoModal() != QDialog::Accepted)
        return;
    // A refused drive does not stop the others here, unlike in OnProNew, where one failure gives
    // up the whole project. The refused names are gathered for a single message.
    QStringList refused;
    for (const tagConverterInfo& record : add->GetAddInfos())
        if (!list->AddMachine(&record))
            refused << DriveName(record);
    // Kept even when drives were refused, so the number moves on with the dialog's count.
    StoreMaxNum(list, add->GetMaxNum());
    frame_->UpdateCommandUI();
    if (!refused.isEmpty())
        KXMessageBox(Text("IDS_CMainFrame_str39").arg(refused.join(QStringLiteral(", "))), MsgButtons::Ok,
                     MsgIcon::Warning, frame_);
}

void CProjectCommands::OnOperateDel()
{
    CSelectDelDlg dialog(frame_, app_ ? app_->GetLanHandle() : nullptr);
    if (dialog.DoModal() == QDialog::Accepted)
        DeleteDrives(dialog.GetDelList(), dialog.GetRemainMachine());
    // Runs after a cancel too, when DeleteDrives was not called and so has not ended the deleting
    // state itself.
    SetDeletingDrives(false);
}

// The loop pairs the drives with the ticked flags in order, the first drive with the lowest tick.
// The drives must therefore come in the order of their positions in the list.
void CProjectCommands::DeleteDrives(const std::vector<CMachine*>& drives, CMachine* remain)
{
    CMachineManager* list = GetMachineManager();
    SetDeletingDrives(true);
    std::vector<int>& flags = GetDeletedDriveFlags();
    QStringList refused;
    for (CMachine* machine : drives) {
        // Asked before the drive is used, so an entry that has already left the list is passed
        // over.
        if (!list->Contains(machine))
            continue;
        const bool wasCurrent = machine == frame_->GetCurrentMachine();
        // The current drive is moved on before the deletion. remain can be null, and then the
        // choice is left to the end of the method.
        if (wasCurrent && remain && list->Contains(remain))
            frame_->SetCurrentMachine(remain);
        // The views let go of the drive only once the store has given it up (the drive list tells
        // them), so that a drive the store keeps stays in every view.
        const QString name = CProjectView::NameOf(machine);
        if (!list->DeleteMachine(machine)) {
            // The drive stays where it is: its flag goes, and nothing behind it moves.
            const auto it = std::find_if(flags.begin(), flags.end(), [](int f) { return f != 0; });
            // Set to 0 rather than erased, because the drive still takes up its position. If the
            // drive at 1 is refused with {0,1,0,1}, the table becomes {0,0,0,1} and the next drive
            // is rightly found at 3, not at 2.
            if (it != flags.end())
                *it = 0;
            refused << name;
            // A current drive the store keeps is current again in every view.
            if (wasCurrent)
                frame_->SetCurrentMachine(machine);
            continue;
        }
        const int j = TakeDeletedPosition(flags);
        if (j < 0)
            continue;
        // Done within the loop, because the next j counts in the list already shortened by this
        // deletion.
        RenumberChannelsForDeletedDrive(j);
        if (IOsciView* osci = shellviews::OsciView())
            osci->RemoveDriveSlot(j);
    }
    flags.clear();
    // Left until after the loop, when the remaining drives have reached their final positions.
    for (int i = 0; i < list->GetMachineCount(); ++i)
        SeatSignalTable(list->GetMachine(i));
    DropOrphanChannels(nullptr);
    // Ended before a new current drive is chosen and the commands are refreshed, so both run
    // outside the deleting state.
    SetDeletingDrives(false);
    // A current drive that went without a remaining one to follow it: the first drive takes over.
    if (!frame_->GetCurrentMachine() && list->GetMachineCount() > 0)
        frame_->SetCurrentMachine(list->GetMachine(0));
    frame_->UpdateCommandUI();
    if (!refused.isEmpty())
        KXMessageBox(Text("IDS_CMainFrame_str40").arg(refused.join(QStringLiteral(", "))), MsgButtons::Ok,
                     MsgIcon::Warning, frame_);
}

// Goes through all drives of the project, not just the current one, as OnOperateOffline does.
void CProjectCommands::OnOperateOnline()
{
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        list->Reconnect(i);
}

void CProjectCommands::OnOperateOffline()
{
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i)
        list->GetMachine(i)->Disconnect();
}

// ---------------------------------------------------------------------------------------------
// Parameter editor

void CProjectCommands::OnFuncodeCompare()
{
    // Tab 0 is given its drive the first time and then marked as shown, so later calls skip this.
    // ClearTabShown, as OnProNew calls it, makes the next Compare load it again. Without a tab
    // view nothing is marked.
    if (!frame_->IsTabShown(0)) {
        if (IParaTabView* tabs = shellviews::ParaTab()) {
            tabs->SetMachine(frame_->GetCurrentMachine());
            frame_->SetTabShown(0);
            tabs->ShowTab(0);
        }
    }
    if (IParaEditCommands* editor = ParaEditCommands())
        editor->RunCompareDialog(frame_);
}

void CProjectCommands::OnFuncodeFind()
{
    IParaEditCommands* editor = ParaEditCommands();
    if (!editor)
        return;
    QDialog* box = frame_->GetFindDialog();
    // A box is used again while it counts as open. A finished one stays stored in the frame until
    // the next Find deletes it here; deleting null does nothing.
    if (!frame_->IsFindDialogOpen() || !box) {
        frame_->SetFindDialogOpen(true);
        delete box;
        box = editor->CreateFindDialog(frame_);
        frame_->SetFindDialog(box);
        // The flag was set in advance, so it is taken back when the editor made no box.
        if (!box) {
            frame_->SetFindDialogOpen(false);
            return;
        }
        // However the box ends, the next Find makes a new one.
        connect(box, &QDialog::finished, frame_, [frame = frame_] { frame->SetFindDialogOpen(false); });
        box->show();
        const QRect area = frame_->geometry();
        // Centred after show(), when the box has its laid-out size. A frame of 800x600 at
        // (100,100) has its centre at (499,399); a box of 300x200 has its own at (149,99), so it
        // goes to (350,300).
        box->move(area.center() - box->rect().center());
    } else {
        box->show();
    }
    box->activateWindow();
    box->raise();
}

// ---------------------------------------------------------------------------------------------
// Settings

void CProjectCommands::OnSoftSet()
{
    if (!LoginGuard())
        return;
    CDlgSet dialog(frame_, app_ ? app_->GetLanHandle() : nullptr);
    dialog.DoModal();
    // Looked up after the modal dialog, since the current drive can change while it is open.
    CMachine* current = frame_->GetCurrentMachine();
    if (dialog.IsFuncodeTimeChanged() && current && GetMachineManager()->Contains(current)) {
        current->RestartWatchReads();
        // The setting is in seconds and the polling takes milliseconds: 5 becomes 5000. At 0 or
        // below, polling is not started.
        if (const int seconds = GetFuncodeTime(); seconds > 0)
            current->StartParameterPolling(seconds * 1000);
    }
}

void CProjectCommands::OnPassword()
{
    if (!LoginGuard())
        return;
    CDlgLoadPass dialog(frame_, app_ ? app_->GetLanHandle() : nullptr);
    dialog.DoModal();
}

void CProjectCommands::OnAccessOn()
{
    if (g_accessPromptOpen)
        return;
    g_accessPromptOpen = true;
    CDlgPass prompt(frame_, app_ ? app_->GetLanHandle() : nullptr);
    const int result = prompt.DoModal();
    // Reset before the result is looked at, so every way out of this method leaves it false.
    g_accessPromptOpen = false;
    if (result != QDialog::Accepted)
        return;
    // A wrong code brings the warning and leaves the mode as it was, even if it was already on.
    if (CheckAccessCode(prompt.GetText()))
        SetHiddenParamMode(true);
    else
        KXMessageBox(Text("IDS_CMainFrame_str15"), MsgButtons::Ok, MsgIcon::Warning, frame_);
}

void CProjectCommands::OnAccessOff() { SetHiddenParamMode(false); }

// ---------------------------------------------------------------------------------------------
// Help

void CProjectCommands::OnHelpHelp()
{
    // The view that holds the focus gives its own help, first match in this order.
    IParaTabView* tabs = shellviews::ParaTab();
    // A view that does not exist leaves a null entry, which the loop passes over.
    IHelpView* const views[] = {tabs ? tabs->ActivePageHelp() : nullptr,
                                shellviews::ModifyPara(),
                                tabs ? tabs->EditorHelp() : nullptr,
                                shellviews::RunParam(),
                                shellviews::Alarm(),
                                shellviews::SelectPara()};
    const QWidget* focus = QApplication::focusWidget();
    for (IHelpView* view : views) {
        const QWidget* widget = view ? view->HelpWidget() : nullptr;
        // isAncestorOf does not count the widget itself, hence the separate comparison. With no
        // focus nothing matches, and the main topic below is used.
        if (focus && widget && (widget == focus || widget->isAncestorOf(focus))) {
            view->OnHelp();
            return;
        }
    }
    // The current drive's model picks the help folder, so without a current drive no topic opens.
    CMachine* current = frame_->GetCurrentMachine();
    if (current)
        ShowHelpTopic(frame_, HelpFolderPath(current->GetModelName()), kHelpContext, kMainHelpTopic);
}

void CProjectCommands::OnHelpUser()
{
    if (!app_)
        return;
    ShowUserManual(frame_, app_->GetAppDir(), Text("IDS_CDlghelp"));
}
