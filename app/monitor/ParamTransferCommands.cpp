// The control panel's parameter export (button 1140) and import (button 1142).
//
// Export: the ticked drive's parameters go into a function-code file or a text list. A connected
// drive is read whole first, under the progress dialog; a read that was cancelled or timed out
// writes nothing, and the blocks that were not read are listed. A drive that is not connected is
// written at once from its stored values.
//
// Import: the user picks a function-code file of the drive's model and chooses parameters in the
// download choice dialog. A connected drive (run state 3 or 5) gets the chosen values written
// under the progress dialog, the failed writes listed afterwards; a drive that is not connected
// takes them as its stored values, saved in the project. The choice is saved back into the file.
#include "ParamTransferCommands.h"

#include "AllParaTabPane.h"
#include "ChildFrame.h"
#include "DlgFileType.h"
#include "DlgProgress.h"
#include "DlgUpDownResult.h"
#include "DownloadDlg.h"
#include "FileDialogFolders.h"
#include "FormViewMould.h"
#include "FormviewParaEdit.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "ParamViewKit.h"
#include "ParamViews.h"
#include "ProjectView.h"
#include "SoftSettings.h"
#include "ViewControl.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

CQtParamFileDialogs& RealDialogs()
{
    static CQtParamFileDialogs dialogs;
    return dialogs;
}

IParamFileDialogs*& Installed()
{
    static IParamFileDialogs* dialogs = nullptr;
    return dialogs;
}

// The run states in which a drive takes a download: stopped or ready.
bool TakesDownload(u16 runState) { return runState == 3 || runState == 5; }

// A block may be sent several times before it is answered: the dialog waits for all of them.
int TransferTimeOut() { return CMachine::kTransferSends * CMachine::kTransferTimeOutMs + 2 * GetComTimeOut() + 100; }

const CKXLanHandle* LanHandle()
{
    const CKivoraApp* app = GetKivoraApp();
    return app ? app->GetLanHandle() : nullptr;
}

bool WriteWhole(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// File dialogs

QString CQtParamFileDialogs::SaveFileName(QWidget* parent, bool csv)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ParamFileDialog"));
    dialog.setDirectory(ProjectFilesFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(csv ? QStringLiteral("ORVA File (*.csv)") : QStringLiteral("ORVA File (*.dat)"));
    dialog.setDefaultSuffix(csv ? QStringLiteral("csv") : QStringLiteral("dat"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

QString CQtParamFileDialogs::OpenFileName(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ParamFileDialog"));
    dialog.setDirectory(ProjectFilesFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("ORVA File (*.dat)"));
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

IParamFileDialogs* SetParamFileDialogs(IParamFileDialogs* dialogs)
{
    IParamFileDialogs* before = Installed();
    Installed() = dialogs;
    return before;
}

IParamFileDialogs* GetParamFileDialogs() { return Installed() ? Installed() : &RealDialogs(); }

// ---------------------------------------------------------------------------------------------
// Files

namespace paramtransfer {

QString CsvField(const QString& text)
{
    const auto special = [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList CsvLines(const CMachine& machine, const QString& heading)
{
    QStringList lines{heading};
    const CFunCodeData* data = machine.GetFunCodeData();
    if (!data)
        return lines;
    // One consistent set of values: answers may write the table meanwhile.
    std::lock_guard<std::recursive_mutex> guard(machine.Lock());
    for (int g = 0; g < CMachine::kGroups; ++g) {
        const CFunCodeGroup* group = data->GetGroup(g);
        const int count = group ? std::min<int>(group->count, CMachine::kIndexes) : 0;
        for (int i = 0; i < count; ++i) {
            const tagFunCodeParam* p = group->GetParam(i);
            if (!p)
                continue;
            const int reg = machine.IndexToAddress(g, i);
            const QString value = p->showLevel == 0 ? machine.OptionTextByAddress(reg, machine.GetValueByAddress(reg))
                                                    : machine.ValueTextByAddress(reg);
            lines.push_back(QString::asprintf("P%02d.%02d,", g, i) + CsvField(p->name) + QLatin1Char(',') +
                            CsvField(value));
        }
    }
    return lines;
}

CsvResult WriteCsv(const QString& path, const QStringList& lines)
{
    static std::atomic<unsigned> sequence{0};
    const std::string target = QFile::encodeName(path).toStdString();
    if (target.empty())
        return CsvResult::CannotCreate;
    const std::string temporary =
        target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1)) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return CsvResult::CannotCreate;
    bool ok = true;
    for (const QString& line : lines) {
        // One write per line, the line end included.
        if (!WriteWhole(fd, (line + QStringLiteral("\r\n")).toUtf8())) {
            ok = false;
            break;
        }
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return CsvResult::WriteFailed;
    }
    return CsvResult::Ok;
}

bool HeaderMatches(const CMachine& machine, const tagValueInfo* header, bool online)
{
    if (!header || header->nStrCount < 1)
        return false;
    const QString text = QString::fromStdString(header->strText[0]);
    const QString model = machine.GetModelName() + QLatin1Char('_');
    if (text == model + machine.GetModelVersion())
        return true;
    return !online && text == model;
}

std::vector<int> StoreChosenValues(CMachine& machine, const CValueInfoList& records)
{
    std::vector<int> codes;
    const CFunCodeData* data = machine.GetFunCodeData();
    if (!data)
        return codes;
    const int hidden = machine.GetHiddenGroup();
    std::set<int> touched;
    std::lock_guard<std::recursive_mutex> guard(machine.Lock());
    for (size_t k = 1; k < records.size(); ++k) {
        const tagValueInfo* rec = records[k].get();
        if (!rec || rec->nValCount < 2)
            continue;
        const auto head = static_cast<std::uint32_t>(rec->nValue[0]);
        if ((head & 0xFF) != 1)
            continue;
        const int g = static_cast<int>((head >> 24) & 0xFF);
        const int i = static_cast<int>((head >> 16) & 0xFF);
        // Group and index come from the file: only a parameter of the drive's model is stored,
        // and never one of the hidden group.
        const CFunCodeGroup* group = g < CMachine::kGroups ? data->GetGroup(g) : nullptr;
        if (!group || i >= group->count || i >= CMachine::kIndexes || g == hidden)
            continue;
        machine.values[g][i] = static_cast<u16>(static_cast<std::uint32_t>(rec->nValue[1]) & 0xFFFFu);
        touched.insert(g);
        codes.push_back((g << 24) | (i << 16) | 1);
    }
    if (CConverterFile* file = machine.GetConverterFile())
        for (int g : touched)
            file->SaveConfig(machine.values[g], g);
    return codes;
}

} // namespace paramtransfer

// ---------------------------------------------------------------------------------------------
// The panel's commands

bool CViewControl::ReadAllForExport(CMachine* machine)
{
    if (!machine || m_pProgressDlg)
        return false;
    m_pProgressDlg = new CDlgProgress(this, LanHandle());
    machine->UploadAll();
    m_pProgressDlg->AddTotal(machine->GetTransferResultCount());
    m_pProgressDlg->SetCancelAllowed(true);
    m_pProgressDlg->SetTimeOut(TransferTimeOut());
    m_pProgressDlg->DoModal();
    const bool done = m_pProgressDlg->IsDone();
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
    return done;
}

void CViewControl::RunDownloadProgress(int total)
{
    if (m_pProgressDlg)
        return;
    m_pProgressDlg = new CDlgProgress(this, LanHandle());
    m_pProgressDlg->AddTotal(total);
    m_pProgressDlg->SetCancelAllowed(true);
    m_pProgressDlg->SetTimeOut(TransferTimeOut());
    m_pProgressDlg->DoModal();
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
}

void CViewControl::ShowTransferResults(CMachine* machine)
{
    CDlgUpDownResult dialog(this);
    const int failed = dialog.SetMachine(machine);
    machine->ClearTransferResults(true);
    if (failed >= 1)
        dialog.DoModal();
}

bool CViewControl::WriteExportFile(CMachine* machine, int type)
{
    const bool csv = type == CDlgFileType::kCsv;
    const QString path = GetParamFileDialogs()->SaveFileName(this, csv);
    if (path.isEmpty())
        return true;
    // A written file shows nothing of itself: the status bar says where it went.
    const QString done =
        Text("IDS_CViewControl_str47").arg(paramkit::DriveName(machine)).arg(QDir::toNativeSeparators(path));
    if (!csv) {
        if (machine->ExportParameters(path))
            paramkit::ShowDoneText(done);
        else
            KXMessageBox(Text("IDS_CMainFrame_str17"), MsgButtons::Ok, MsgIcon::Warning, this);
        return true;
    }
    switch (paramtransfer::WriteCsv(path, paramtransfer::CsvLines(*machine, Text("IDS_CViewControl_str18")))) {
    case paramtransfer::CsvResult::Ok: paramkit::ShowDoneText(done); return true;
    case paramtransfer::CsvResult::CannotCreate:
        KXMessageBox(Text("IDS_CViewControl_str16"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    case paramtransfer::CsvResult::WriteFailed:
        KXMessageBox(Text("IDS_CViewControl_str17"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    return false;
}

void CViewControl::OnExportFunctionCodes()
{
    const std::vector<CMachine*> ticked = TickedMachines();
    if (ticked.empty())
        return;
    CMachine* machine = ticked.front();

    CDlgFileType chooser;
    chooser.SetLanHandlePoint(LanHandle());
    chooser.DoModal();
    const int type = chooser.GetChosen();
    if (type != CDlgFileType::kDat && type != CDlgFileType::kCsv)
        return;

    if (machine->GetConnState() != MACHINE_STATE_CONNECTED) {
        WriteExportFile(machine, type);
        return;
    }
    if (ReadAllForExport(machine) && !WriteExportFile(machine, type))
        return; // the text list failed: its results stay until the drive's next transfer
    ShowTransferResults(machine);
}

bool CViewControl::ImportInto(CMachine* machine, bool online)
{
    if (online && !TakesDownload(machine->GetStatusValue(0))) {
        KXMessageBox(Text("IDS_CViewControl_str4"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    const QString path = GetParamFileDialogs()->OpenFileName(this);
    if (path.isEmpty())
        return true;
    CDataFile file;
    // Opening a record file creates it when it is missing: a path that names no file is refused
    // before, so that the import never leaves an empty file behind.
    const QFileInfo info(path);
    if (!info.isFile() || file.Open(QFile::encodeName(path).toStdString(), false) != ERR_OK) {
        KXMessageBox(Text("IDS_CViewControl_str5"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    if (file.GetTipCount() == 0) {
        KXMessageBox(Text("IDS_CViewControl_str6"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    if (!paramtransfer::HeaderMatches(*machine, file.GetTip(0), online)) {
        KXMessageBox(Text("IDS_CViewControl_str7"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }

    CValueInfoList* records = file.GetAllTip();
    CDownloadDlg choice(this);
    choice.SetMachine(machine);
    choice.SetValueList(records);
    const bool chosen = choice.DoModal() == QDialog::Accepted;

    if (online) {
        if (!chosen)
            return true;
        std::vector<const tagValueInfo*> list;
        list.reserve(records->size());
        for (const auto& rec : *records)
            list.push_back(rec.get());
        const int writes = machine->Download(list);
        // The choice is kept in the file.
        file.Save();
        file.Close();
        if (writes == 0) {
            // Nothing went out; a record the drive could not take is still listed.
            ShowTransferResults(machine);
            return false;
        }
        // Records the drive could not take are results already finished: the dialog counts every
        // result, so that it ends only when the last queued write has been answered.
        RunDownloadProgress(machine->GetTransferResultCount());
        // The result list shows only what failed: a download without a failure says so in the
        // status bar.
        bool allWritten = true;
        {
            std::lock_guard<std::recursive_mutex> guard(machine->Lock());
            for (int k = 0; k < machine->GetTransferResultCount(); ++k) {
                const tagDownResult* r = machine->GetTransferResult(k);
                allWritten = allWritten && r && r->done && r->ok;
            }
        }
        ShowTransferResults(machine);
        if (allWritten)
            paramkit::ShowDoneText(Text("IDS_CViewControl_str48").arg(paramkit::DriveName(machine)));
        return true;
    }

    if (chosen) {
        file.Save();
        const std::vector<int> codes = paramtransfer::StoreChosenValues(*machine, *records);
        if (IParaTabView* tabs = shellviews::ParaTab())
            for (int code : codes)
                tabs->UpdateValues(code);
        file.Close();
    }
    ShowParametersOf(machine);
    return true;
}

void CViewControl::OnImportFunctionCodes()
{
    const bool online = AllTickedConnected();
    for (CMachine* machine : TickedMachines())
        if (!ImportInto(machine, online))
            return;
}

void CViewControl::ShowParametersOf(CMachine* machine)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    IParaTabView* tabs = shellviews::ParaTab();
    QMdiSubWindow* paraFrame = frame->ParaFrame();
    QMdiArea* area = frame->MdiArea();
    if (paraFrame && area && area->activeSubWindow() != paraFrame) {
        if (auto* child = qobject_cast<CChildFrame*>(paraFrame))
            child->ActivateFrame(Qt::WindowMaximized);
        else
            area->setActiveSubWindow(paraFrame);
        if (tabs)
            tabs->SetActiveTab(tabs->GetTabIndex(0));
    }
    CFormviewParaEdit* editor = GetFormviewParaEdit();
    if (!editor)
        return;
    if (CProjectView* project = GetProjectView())
        project->SelectParameterItem();
    CAllParaTabPane* pane = GetAllParaTabPane();
    if (tabs && pane && qobject_cast<CFormViewMould*>(pane->currentWidget()))
        tabs->SetActiveTab(tabs->GetTabIndex(0));
    frame->SetCurrentMachine(machine);
    editor->LoadMachine(machine);
    editor->OnExpandAll();
    // Another current drive hides every tab of the parameter window: the editor's tab is shown
    // again, so that the editor is what the window shows.
    if (tabs) {
        const int tab = tabs->GetTabIndex(0);
        tabs->ShowTab(tab);
        tabs->SetActiveTab(tab);
        frame->SetTabShown(0);
    }
}
