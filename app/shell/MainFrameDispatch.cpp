// The drives' notifications on the main frame's side: one handler per message that finds the
// drive, picks the views that show it and hands them the event, all on the user interface thread;
// the status-bar text of communication events; the model check.
//
// A message names its drive by pointer and serial number. The pointer is never read before the
// drive has been found by its serial number among the open project's drives (ProjectMachine), so
// that the message of a drive deleted since posting is dropped, even when a newer drive now lives
// at the same address.
#include "DlgTypeError.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "MachineManager.h"
#include "MainFrame.h"
#include "ProjectView.h"
#include "ShellViews.h"

namespace {

// Copies the drive's record out under its lock, so that the caller can build its texts without
// holding the lock. A drive without a converter file gives false and leaves the caller's record as
// it was.
bool ReadRecord(const CMachine* machine, tagConverterInfo* record)
{
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    if (!file)
        return false;
    *record = file->GetInfo();
    return true;
}

// Takes byte n of an address, counted from the most significant one. For 0xC0A8010A, n = 0 shifts
// by 24 and gives 192, and n = 3 shifts by 0 and gives 10. n must stay within 0 to 3, since a
// larger one would make the shift count negative.
int Octet(std::int32_t ip, int n) { return static_cast<int>((static_cast<std::uint32_t>(ip) >> (24 - 8 * n)) & 0xFF); }

} // namespace

void CMainFrame::InstallMachineHandlers()
{
    using Handler = void (CMainFrame::*)(CMachine*, std::int64_t);
    // A new per-drive message needs only a row here, as long as its handler has this signature.
    // The serial number is used up by the lookup below and does not reach the handler.
    const std::pair<unsigned, Handler> routes[] = {
        {WM_MACHINE_STATUS_VALUE, &CMainFrame::OnDriveStatusValue},
        {WM_MACHINE_STATE_SAVED, &CMainFrame::OnDriveStateSaved},
        {WM_MACHINE_VALUE_CHANGED, &CMainFrame::OnDriveValueChanged},
        {WM_MACHINE_FAULT_CHANGED, &CMainFrame::OnDriveFaultChanged},
        {WM_MACHINE_CONN_STATE, &CMainFrame::OnDriveConnState},
        {WM_MACHINE_UNIT_CHANGED, &CMainFrame::OnDriveUnitChanged},
        {WM_MACHINE_ALARM_CHANGED, &CMainFrame::OnDriveAlarmChanged},
        {WM_MACHINE_CONTROL_CHANNEL, &CMainFrame::OnDriveControlChannel},
        {WM_MACHINE_CABINET_COUNT, &CMainFrame::OnDriveCabinetCount},
        {WM_MACHINE_SWITCH_STATE, &CMainFrame::OnDriveSwitchState},
        {WM_MACHINE_DEGREE_VALUE, &CMainFrame::OnDriveDegreeValue},
        {WM_MACHINE_TRANSFER_PROGRESS, &CMainFrame::OnTransferProgress},
        {WM_MACHINE_LINK_LOST, &CMainFrame::OnDriveLinkLost},
        {WM_MACHINE_OSCI_ANSWER, &CMainFrame::OnDriveOsciAnswer},
        {WM_MACHINE_COMM_ERROR, &CMainFrame::OnDriveCommError},
        {WM_MACHINE_NOTICE, &CMainFrame::OnDriveNotice},
    };
    // Each closure keeps its own copy of the member pointer, because the table is a local that
    // ends with this function. It also holds the frame itself, so it may run only while the frame
    // exists.
    for (const auto& [message, handler] : routes) {
        SetMachineMessageHandler(message,
                                 [this, handler](CMachine* machine, std::uint64_t serial, std::int64_t lParam) {
                                     // The lookup happens when the message is delivered, not when
                                     // the handler is installed, so it sees the drives of that
                                     // moment. Without a match the message ends here, and the
                                     // handlers below can therefore use their drive without a null
                                     // check.
                                     if (CMachine* drive = ProjectMachine(machine, serial))
                                         (this->*handler)(drive, lParam);
                                 });
    }
    // This message concerns the whole project view and no single drive, so it skips the lookup and
    // is handled even when it carries no drive.
    SetMachineMessageHandler(WM_HIDDEN_GROUP_CHANGED,
                             [this](CMachine*, std::uint64_t, std::int64_t) { OnHiddenGroupChanged(); });
}

CMachine* CMainFrame::ProjectMachine(const CMachine* machine, std::uint64_t serial) const
{
    const CMachineManager* list = GetMachineManager();
    // Serial number 0 counts as naming no drive. Without an open project nothing can match, and
    // the list is not searched.
    if (!machine || serial == 0 || !list->IsProjectOpen())
        return nullptr;
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        CMachine* drive = list->GetMachine(i);
        // The serial number decides and the pointer must then agree. If serial 7 is in the list at
        // another address than the message gives, the result is null. The pointer from the message
        // is only compared, never followed.
        if (drive->GetSerial() == serial)
            return drive == machine ? drive : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void CMainFrame::OnDriveStatusValue(CMachine* machine, std::int64_t lParam)
{
    const int block = static_cast<int>(lParam);
    const QString model = machine->GetModelName();
    // The run parameter view follows the current drive, so values of the other drives must not
    // reach it.
    if (machine == pCurMachine) {
        if (IRunParamView* view = shellviews::RunParam())
            view->UpdateBlock(block);
        if (model == QLatin1String("VQ150PRO"))
            if (IControlView* control = shellviews::Control())
                control->UpdateReadouts();
    }
    // The control view is asked which drive it shows, instead of relying on pCurMachine, so the
    // labels are written only for the drive that is really on display there.
    if (ModelIsOneOf(model, {"VQ7400", "uMPX"}))
        if (IControlView* control = shellviews::Control(); control && control->GetMachine() == machine)
            UpdateRunStateLabels(machine);
    // The status tree, the project tree and the oscilloscope bar are told about every drive,
    // current or not, and get the drive along with the block so that they can find the right
    // entry.
    if (IStatusTreeView* status = shellviews::StatusTree())
        status->UpdateStatus(machine, block);
    if (CProjectView* tree = GetProjectView())
        tree->UpdateDriveRunText(machine, block);
    if (IOsciListBar* bar = shellviews::OsciListBar())
        bar->OnPolledValue(machine, block);
}

void CMainFrame::UpdateRunStateLabels(CMachine* machine)
{
    // The view is used without a null check: the caller must have made sure that a control view
    // exists and shows this drive, as OnDriveStatusValue does.
    IControlView* control = shellviews::Control();
    // A label is written, and so repainted, only when its text changes.
    auto set = [control](int id, const QString& text) {
        if (control->LabelText(id) != text)
            control->SetLabelText(id, text);
    };
    set(IControlView::kRunStateLabel, Text("IDS_CMainFrame_str32") + machine->RunStateText());
    // The remaining three labels are fed from umpxWords, which is read for this one model only.
    if (machine->GetModelName() != QLatin1String("uMPX"))
        return;
    u16 unit, alarm, breaker;
    {
        // The three words are copied under one lock so that they belong together, and the lock is
        // released before any label is touched, which keeps it free of user interface work.
        std::lock_guard<std::recursive_mutex> guard(machine->Lock());
        // Unit states 0 and 1 have texts of their own and every other value shares the third. For
        // the alarm and breaker words only 1 is special: a breaker word of 2 shows the same text
        // as 0.
        unit = machine->umpxWords[0];
        alarm = machine->umpxWords[1];
        breaker = machine->umpxWords[2];
    }
    set(IControlView::kUnitStateLabel, Text(unit == 0   ? "IDS_CViewControl_str34"
                                            : unit == 1 ? "IDS_CViewControl_str35"
                                                        : "IDS_CViewControl_str22"));
    set(IControlView::kAlarmLabel,
        Text(alarm == 1 ? "IDS_CFormviewAlarmHandle_str8" : "IDS_CFormviewAlarmHandle_str9"));
    set(IControlView::kBreakerLabel, Text(breaker == 1 ? "IDS_CViewControl_str36" : "IDS_CViewControl_str37"));
}

void CMainFrame::OnDriveStateSaved(CMachine* machine, std::int64_t)
{
    // The history view is given its drive by SetCurrentMachine, so a state saved for another drive
    // changes nothing it shows.
    if (machine != pCurMachine)
        return;
    if (IHistoryStatusView* view = shellviews::HistoryStatus())
        view->RefreshToday();
}

void CMainFrame::OnDriveValueChanged(CMachine* machine, std::int64_t lParam)
{
    if (machine != pCurMachine)
        return;
    const int code = static_cast<int>(lParam);
    if (IParaTabView* tab = shellviews::ParaTab())
        tab->UpdateValues(code);
    if (ISelectParaView* view = shellviews::SelectPara())
        view->UpdateValues(code);
}

void CMainFrame::OnDriveFaultChanged(CMachine* machine, std::int64_t)
{
    // Both alarm views show the current drive alone, while the status tree below has to mark a
    // fault on whichever drive reports it.
    if (machine == pCurMachine) {
        if (IHistoryAlarmView* view = shellviews::HistoryAlarm())
            view->RefreshToday();
        if (IAlarmView* view = shellviews::Alarm())
            view->RefreshFault();
    }
    if (IStatusTreeView* status = shellviews::StatusTree())
        status->UpdateFault(machine);
}

void CMainFrame::OnDriveConnState(CMachine* machine, std::int64_t lParam)
{
    const int state = static_cast<int>(lParam);
    // The link state of a background drive must not overwrite the one shown for the current drive.
    // The trees and the oscilloscope bar further down take it for any drive.
    if (machine == pCurMachine) {
        if (IAlarmView* view = shellviews::Alarm())
            view->SetConnectState(state);
        if (IRunParamView* view = shellviews::RunParam())
            view->ShowConnState(state);
    }
    if (IStatusTreeView* status = shellviews::StatusTree())
        status->SetConnState(machine, state);
    if (CProjectView* tree = GetProjectView())
        tree->SetDriveStateText(machine, state);
    if (IOsciListBar* bar = shellviews::OsciListBar())
        bar->OnConnectState(machine, state);
    // A drive whose model code fits reports nothing: every change of a link state is a moment at
    // which the last pending check may have ended.
    CheckModelTypes();
}

void CMainFrame::OnDriveUnitChanged(CMachine* machine, std::int64_t)
{
    // These four are the models for which StatisticsTabsOfModel sets at least one tab. A model
    // added to one list has to be considered for the other. The drive is not compared with the
    // current one here.
    if (!ModelIsOneOf(machine->GetModelName(), {"VQ7400", "VQ610", "VQ610RECTIFIER", "uMPX"}))
        return;
    if (IUnitView* view = shellviews::Unit())
        view->RefreshUnits();
}

void CMainFrame::OnDriveAlarmChanged(CMachine* machine, std::int64_t)
{
    // These are the models for which StatisticsTabsOfModel allows both model-dependent tabs; other
    // drives have no alarm handling view to extend.
    if (!ModelIsOneOf(machine->GetModelName(), {"VQ7400", "uMPX"}))
        return;
    if (IAlarmHandleView* view = shellviews::AlarmHandle())
        view->AppendNewest();
}

void CMainFrame::OnDriveControlChannel(CMachine* machine, std::int64_t)
{
    // Two conditions must hold: the view shows the channel without being told a drive, so the
    // event must come from the current one, and its model must be one of these two.
    if (machine != pCurMachine || !ModelIsOneOf(machine->GetModelName(), {"VQ7400", "uMPX"}))
        return;
    if (IControlView* control = shellviews::Control())
        control->ShowControlChannel();
}

void CMainFrame::OnDriveCabinetCount(CMachine* machine, std::int64_t)
{
    if (machine->GetModelName() != QLatin1String("VQ7400"))
        return;
    if (IControlView* control = shellviews::Control())
        control->FillCabinetCombo();
}

void CMainFrame::OnDriveSwitchState(CMachine* machine, std::int64_t)
{
    if (machine->GetModelName() != QLatin1String("uMPX"))
        return;
    if (IControlView* control = shellviews::Control())
        control->UpdateSwitchStates();
}

void CMainFrame::OnDriveDegreeValue(CMachine*, std::int64_t)
{
    if (IControlView* control = shellviews::Control())
        control->ShowAngle();
}

void CMainFrame::OnTransferProgress(CMachine*, std::int64_t lParam)
{
    if (IControlView* control = shellviews::Control())
        control->OnDownloadProgress(static_cast<int>(lParam));
}

void CMainFrame::OnDriveLinkLost(CMachine* machine, std::int64_t lParam)
{
    // Only a value of 0 ends the connection; any other value leaves the drive as it is.
    if (lParam == 0)
        machine->Disconnect();
}

void CMainFrame::OnDriveOsciAnswer(CMachine* machine, std::int64_t lParam)
{
    if (IOsciView* view = shellviews::OsciView())
        view->OnCommTaskDone(machine, static_cast<int>(lParam));
}

void CMainFrame::OnDriveCommError(CMachine* machine, std::int64_t lParam)
{
    // The whole value is compared with COMM_EVT_CONNECTED before its low word is read as an event
    // code, so that a successful connection is never taken for a wrong model. CommEventText tests
    // in the same order.
    if (lParam != COMM_EVT_CONNECTED && (lParam & 0xFFFF) == COMM_EVT_WRONG_TYPE) {
        if (typeDialogOpen_) {
            // The open dialog accepts or refuses what it lists: this drive waits for the next one.
            lateMismatches_.push_back(machine->GetSerial());
            // The serial number is kept instead of the pointer, because the drive may be removed
            // before the dialog closes. The flag makes CheckModelTypes run once more afterwards,
            // when these drives have been marked.
            typeCheckAgain_ = true;
            return;
        }
        // The state has to be set before the check, which finds mismatches only by reading the
        // state of each drive.
        machine->SetTypeCheckState(TYPE_CHECK_MISMATCH);
        CheckModelTypes();
        return;
    }
    // Every other event, a successful connection included, ends as a line of text built from the
    // drive's record.
    ShowEventText(CommEventText(machine, lParam));
}

void CMainFrame::OnDriveNotice(CMachine*, std::int64_t lParam)
{
    const char* key = nullptr;
    // Warning is the default; only the accepted password changes it to a plain information box.
    MsgIcon icon = MsgIcon::Warning;
    switch (lParam) {
    case MACHINE_NOTICE_PASSWORD_ACCEPTED:
        key = "IDS_CMachine_str6";
        icon = MsgIcon::Information;
        break;
    case MACHINE_NOTICE_LIMIT_REFUSED: key = "IDS_CMachine_str27"; break;
    case MACHINE_NOTICE_LIMIT_CHECK_DROPPED: key = "IDS_CMachine_str63"; break;
    case MACHINE_NOTICE_FAULT_NOT_RECORDED: key = "IDS_CMachine_str64"; break;
    case MACHINE_NOTICE_ALARM_NOT_RECORDED: key = "IDS_CMachine_str65"; break;
    case MACHINE_NOTICE_STATE_NOT_RECORDED: key = "IDS_CMachine_str66"; break;
    // An unknown notice has no text, so it opens no box and leaves no entry in noticesShown_.
    default: return;
    }
    // A notice that repeats while its box is open (a day file that keeps refusing) adds no box.
    if (!noticesShown_.insert(lParam).second)
        return;
    // The value is already in noticesShown_ when the box opens, because messages are still
    // delivered while it waits for the user. Notices of different kinds are separate entries and
    // can be open together.
    KXMessageBox(Text(key), MsgButtons::Ok, icon, this);
    // Once the box is closed the same notice may be shown again.
    noticesShown_.erase(lParam);
}

void CMainFrame::OnHiddenGroupChanged()
{
    if (ISelectParaView* view = shellviews::SelectPara())
        view->RefreshAll();
    if (CProjectView* tree = GetProjectView())
        tree->RefreshGroupItems();
}

// ---------------------------------------------------------------------------------------------
// Communication events

QString CMainFrame::CommEventText(CMachine* machine, std::int64_t lParam) const
{
    // The low 16 bits hold the event code. What the upper 16 bits mean depends on that code: a
    // group and an index, a task number or a register address.
    const int low = static_cast<int>(lParam & 0xFFFF);
    // A wrong model is reported by the dialog of CheckModelTypes, so it has no text here.
    if (lParam != COMM_EVT_CONNECTED && low == COMM_EVT_WRONG_TYPE)
        return QString();
    tagConverterInfo record;
    ReadRecord(machine, &record);
    // The source is the model name, joined with the version by an underscore when there is one:
    // model VQ7400 with version A1 gives VQ7400_A1.
    QString source = machine->GetModelName();
    if (!machine->GetModelVersion().isEmpty())
        source += u'_' + machine->GetModelVersion();
    const QString prefix = Text("IDS_CMainFrame_str20").arg(source);

    const bool serial = record.nCommType == COMM_TYPE_SERIAL;
    // A Modbus-TCP drive is named by its address as a UDP drive is: an event that names no drive
    // would not tell which link was lost.
    const bool udp = record.nCommType == COMM_TYPE_ETHERNET_UDP || record.nCommType == COMM_TYPE_MODBUS_TCP;
    const int station = record.nStation;
    const std::int32_t ip = record.dwIP;
    // Narrowing to unsigned 32 bits makes the right shifts below fill with zeros, so a group or
    // register with its top bit set does not turn negative.
    const auto value = static_cast<std::uint32_t>(lParam);
    // For a link type that is neither serial nor addressed by IP, most branches leave this empty,
    // and the result is then just the prefix and two spaces.
    QString detail;
    if (lParam == COMM_EVT_CONNECTED) {
        if (serial)
            detail = Text("IDS_CMainFrame_str28").arg(station);
        else if (udp)
            detail =
                Text("IDS_CMainFrame_str21").arg(Octet(ip, 0)).arg(Octet(ip, 1)).arg(Octet(ip, 2)).arg(Octet(ip, 3));
    } else if (low == COMM_EVT_OPEN_FAILED) {
        if (serial)
            detail = Text("IDS_CMainFrame_str23").arg(station);
        else if (udp)
            detail =
                Text("IDS_CMainFrame_str24").arg(Octet(ip, 0)).arg(Octet(ip, 1)).arg(Octet(ip, 2)).arg(Octet(ip, 3));
    } else if (low == COMM_EVT_DISCONNECTED) {
        if (serial)
            detail = Text("IDS_CMainFrame_str35").arg(station);
        else if (udp)
            detail =
                Text("IDS_CMainFrame_str36").arg(Octet(ip, 0)).arg(Octet(ip, 1)).arg(Octet(ip, 2)).arg(Octet(ip, 3));
    } else if (low == COMM_EVT_LIMIT_ERROR) {
        // The upper half is split into two bytes: 0x0305 in the upper 16 bits means group 3, index
        // 5.
        const int group = static_cast<int>(value >> 24);
        const int index = static_cast<int>((value >> 16) & 0xFF);
        // The name stays empty when the drive has no parameter table or the table lacks that group
        // or index. The numbers are still shown, so the text stays usable.
        QString name;
        if (const CFunCodeData* data = machine->GetFunCodeData())
            if (const CFunCodeGroup* g = data->GetGroup(group))
                if (const tagFunCodeParam* p = g->GetParam(index))
                    name = p->name;
        detail = Text("IDS_CMainFrame_str27").arg(station).arg(group).arg(index).arg(name);
    } else if (low == COMM_EVT_TASK_REFUSED) {
        // A request that never went out, whatever the link.
        detail = Text("IDS_CMachine_str67").arg(static_cast<int>(value >> 16));
    } else {
        // The upper 16 bits are the register address: with 0x0102 there, reg is 258.
        const int reg = static_cast<int>(value >> 16);
        QString error;
        if (low == COMM_EVT_WRITE_UNANSWERED) {
            // The register was read back after its write got no answer: say what the drive holds.
            const int code = machine->AddressToIndex(reg);
            // The index packs the group into its upper half and the parameter into its lower half,
            // so 0x0003000C becomes group 3, parameter 12, and is written as P03.12 with both
            // numbers padded to two digits.
            const int g = code >> 16, i = code & 0xFFFF;
            const QString name =
                QStringLiteral("P%1.%2").arg(g, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
            error = Text("IDS_CMachine_str73").arg(name).arg(machine->ValueText(g, i));
        } else {
            // For the remaining events the low byte is handed on as the error code. A value of
            // 0x01020003 asks for the text of error 3 at register 258.
            error = machine->ErrorText(static_cast<int>(value & 0xFF), reg);
        }
        if (serial)
            detail = Text("IDS_CMainFrame_str25").arg(station).arg(reg).arg(error);
        else if (udp)
            detail = Text("IDS_CMainFrame_str26")
                         .arg(Octet(ip, 0))
                         .arg(Octet(ip, 1))
                         .arg(Octet(ip, 2))
                         .arg(Octet(ip, 3))
                         .arg(reg)
                         .arg(error);
    }
    return prefix + QStringLiteral("  ") + detail;
}

// ---------------------------------------------------------------------------------------------
// Model check

void CMainFrame::CheckModelTypes()
{
    // The dialog runs its own message loop, so the timer and drive messages can lead back here
    // while it is open. A second dialog must not open on top, so the request is only noted and
    // served after the first one closes.
    if (typeDialogOpen_) {
        typeCheckAgain_ = true;
        return;
    }
    CMachineManager* list = GetMachineManager();
    bool mismatch = false;
    bool pending = false;
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        const CMachine* machine = list->GetMachine(i);
        const int state = machine->GetTypeCheckState();
        if (state == TYPE_CHECK_MISMATCH)
            mismatch = true;
        // A disconnected drive is not waited for, since it could hold up the dialog for as long as
        // it stays offline.
        if (state == TYPE_CHECK_NONE && machine->GetConnState() != MACHINE_STATE_DISCONNECTED)
            pending = true;
    }
    // Drives still being checked do not matter until one mismatch is known; a later mismatch calls
    // this function again by itself.
    if (!mismatch) {
        typeCheckTimer_.stop();
        return;
    }
    // Waiting lets one dialog cover all drives. If drive A mismatches while connected drive B is
    // unchecked, only the timer starts; the dialog opens at a later pass, when B has a result or
    // has disconnected.
    if (pending) {
        // A drive whose code fits posts nothing: look again until no connected drive waits.
        if (!typeCheckTimer_.isActive())
            typeCheckTimer_.start();
        return;
    }
    typeCheckTimer_.stop();
    // The flag must be up before the dialog opens, because OnDriveCommError and this function both
    // rely on it while the dialog is running.
    typeDialogOpen_ = true;
    {
        // The inner block destroys the dialog before the flag is lowered, so that no later dialog
        // can overlap with it.
        CDlgTypeError dialog(this, app_ ? app_->GetLanHandle() : nullptr);
        dialog.SetMachineManager(list);
        dialog.DoModal();
    }
    typeDialogOpen_ = false;
    // Mismatches reported while the dialog was open get a dialog of their own.
    const std::vector<std::uint64_t> late = std::move(lateMismatches_);
    // A vector that has been moved from is valid but its content is not specified, so it is
    // emptied explicitly for the next dialog.
    lateMismatches_.clear();
    // The serial numbers are looked up afresh: a drive removed while the dialog was open matches
    // nothing and is passed over.
    for (std::uint64_t serial : late) {
        for (int i = 0; i < list->GetMachineCount(); ++i)
            if (CMachine* machine = list->GetMachine(i); machine->GetSerial() == serial)
                machine->SetTypeCheckState(TYPE_CHECK_MISMATCH);
    }
    if (typeCheckAgain_) {
        // The flag is lowered before the call, so the nested pass repeats only if something new
        // arrives during its own dialog.
        typeCheckAgain_ = false;
        CheckModelTypes();
    }
}
