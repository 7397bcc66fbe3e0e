/*
 * Edits a copy of one drive's link record and hands it to the machine manager when the entries
 * pass. SetMachine must come before the dialog is shown, because the first showEvent fills the
 * controls from that drive's record through OnInitDialog. Choosing a link kind only switches which
 * controls are visible. OK works in stages: read the controls, compare with the other drives, ask
 * the user, then store. A change from serial to serial stores a whole line of drives, while any
 * other change stores just the one drive.
 */
#include "DlgSetCommu.h"

#include "CrtText.h"
#include "IPAddressCtrl.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "Machine.h"
#include "MachineManager.h"
#include "OsciChannelRules.h"
#include "ShellViews.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

using drivedlg::Combo;
using drivedlg::kDefaultIp;
using drivedlg::LinkKind;
using drivedlg::WithId;

namespace {

// Compares the four values that drives on one COM port must share. Port and station are left to
// the caller, since stations have to differ.
bool SameLineSettings(const tagConverterInfo& a, const tagConverterInfo& b)
{
    return a.nBaud == b.nBaud && a.nDataBits == b.nDataBits && a.nStopBits == b.nStopBits && a.cParity == b.cParity;
}

} // namespace

// Builds and connects the controls only. Texts and values wait for OnInitDialog, as the drive is
// not known yet.
CDlgSetCommu::CDlgSetCommu(const CKXLanHandle* lan, QWidget* parent) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Registers each label under its control id for Label(). MakeLinkDetailGroup gets the same
    // helper, so its labels land in the map too.
    auto label = [this](int id, QWidget* parent) {
        auto* l = WithId(new QLabel(parent), id);
        labels_.insert(id, l);
        return l;
    };

    kindGroup_ = WithId(new QGroupBox(this), 1210);
    auto* kind = new QGridLayout(kindGroup_);
    commType_ = Combo(kindGroup_, 1092);
    kind->addWidget(label(1211, kindGroup_), 0, 0);
    kind->addWidget(commType_, 0, 1);
    kind->setColumnStretch(1, 1);

    linkGroup_ = WithId(new QGroupBox(this), 1172);
    auto* link = new QGridLayout(linkGroup_);
    ip_ = WithId(new CIPAddressCtrl(linkGroup_), 1101);
    station_ = WithId(new QLineEdit(linkGroup_), 1162);
    // Lets only digits in, but also an empty text. The upper limit is not checked here:
    // kMaxStation goes to TakeSerialLink on OK.
    station_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), station_));
    comPort_ = Combo(linkGroup_, 1024);
    link->addWidget(label(1212, linkGroup_), 0, 0);
    // The address and the station share one grid cell; LayoutFor shows just one of them at a time.
    link->addWidget(ip_, 0, 1);
    link->addWidget(station_, 0, 1);
    link->addWidget(label(1171, linkGroup_), 1, 0);
    link->addWidget(comPort_, 1, 1);
    link->setColumnStretch(1, 1);

    detail_ = drivedlg::MakeLinkDetailGroup(this, label, {QStringLiteral("100"), QStringLiteral("6000")});
    QHBoxLayout* buttons = drivedlg::MakeOkCancelRow(this, &ok_, &cancel_);

    auto* main = new QVBoxLayout(this);
    main->addWidget(kindGroup_);
    main->addWidget(linkGroup_);
    main->addWidget(detail_.group);
    main->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so it follows when LayoutFor hides or shows
    // controls.
    main->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);

    drivedlg::AddLinkKind(commType_, LinkKind::Serial);
    drivedlg::AddLinkKind(commType_, LinkKind::EthernetUdp);

    connect(ok_, &QPushButton::clicked, this, &CDlgSetCommu::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from a choice by the user, not from setCurrentIndex. The two port
    // handlers can therefore set each other's box without calling each other in a loop.
    connect(commType_, &QComboBox::activated, this, &CDlgSetCommu::OnCbnSelchangeCommType);
    connect(detail_.osciPort, &QComboBox::activated, this, &CDlgSetCommu::OnCbnSelchangeOsciPort);
    connect(detail_.dataPort, &QComboBox::activated, this, &CDlgSetCommu::OnCbnSelchangeDataPort);
}

CDlgSetCommu::~CDlgSetCommu() = default;

QString CDlgSetCommu::Text(const char* key) const { return drivedlg::Text(lan_, key); }

void CDlgSetCommu::Refuse(const char* key) { KXMessageBox(Text(key), MsgButtons::Ok, MsgIcon::Default, this); }

bool CDlgSetCommu::Ask(const char* key)
{
    return KXMessageBox(Text(key), MsgButtons::YesNo, MsgIcon::Default, this) == MsgAnswer::Yes;
}

// Null for an unknown id. OnInitDialog and LayoutFor use the result untested, so every id they
// name must have been created in the constructor.
QLabel* CDlgSetCommu::Label(int id) const { return labels_.value(id, nullptr); }

// Copies the record under the drive's lock and releases it on return, so callers work on a
// snapshot and hold no lock while they ask the user. On false, out is left untouched.
bool CDlgSetCommu::RecordOf(CMachine* machine, tagConverterInfo* out) const
{
    if (!machine)
        return false;
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    CConverterFile* file = machine->GetConverterFile();
    if (!file)
        return false;
    *out = file->GetInfo();
    return true;
}

void CDlgSetCommu::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the controls have their values when the
    // dialog appears.
    OnInitDialog();
    QDialog::showEvent(event);
}

bool CDlgSetCommu::OnInitDialog()
{
    // A later show event must not overwrite what the user has entered.
    if (initialised_)
        return true;
    initialised_ = true;
    drivedlg::FillComPorts(comPort_, lan_, this);
    setWindowTitle(Text("IDD431_Title"));
    kindGroup_->setTitle(Text("IDD431_1210"));
    Label(1211)->setText(Text("IDD431_1211"));
    linkGroup_->setTitle(Text("IDD431_1172"));
    Label(1212)->setText(Text("IDD431_1212"));
    Label(1171)->setText(Text("IDD431_1171"));
    detail_.group->setTitle(Text("IDD431_1164"));
    Label(1167)->setText(Text("IDD431_1167"));
    Label(1168)->setText(Text("IDD431_1168"));
    Label(1169)->setText(Text("IDD431_1169"));
    Label(1170)->setText(Text("IDD431_1170"));
    ok_->setText(Text("IDD431_1"));
    cancel_->setText(Text("IDD431_2"));
    drivedlg::FillParities(detail_.parity, lan_);
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);

    // Defaults go in first for both link kinds. The record then replaces only the values of its
    // own kind, so switching to the other kind finds its fields already filled.
    station_->setText(QStringLiteral("1"));
    ip_->SetAddress(kDefaultIp);
    drivedlg::SetLinkDefaults(detail_);

    tagConverterInfo record;
    if (RecordOf(pMachine, &record)) {
        if (record.nCommType == COMM_TYPE_ETHERNET_UDP) {
            commType_->setCurrentIndex(drivedlg::FindLinkKind(commType_, LinkKind::EthernetUdp));
            ip_->SetAddress(static_cast<u32>(record.dwIP));
            // The stored data port alone sets both boxes: 100 picks entry 0, any other value, such
            // as 6000, entry 1.
            const int ports = record.nDataPort == 100 ? 0 : 1;
            detail_.dataPort->setCurrentIndex(ports);
            detail_.osciPort->setCurrentIndex(ports);
        } else {
            // A serial drive shows its link; a drive of a kind the dialog does not offer (Modbus-TCP)
            // shows its station in the serial layout with no kind chosen, so that OK asks for one.
            const bool serial = record.nCommType == COMM_TYPE_SERIAL;
            commType_->setCurrentIndex(serial ? drivedlg::FindLinkKind(commType_, LinkKind::Serial) : -1);
            station_->setText(QString::number(record.nStation));
            if (serial) {
                // findText gives -1 for a port that is not in the list, which leaves the box with
                // no choice.
                comPort_->setCurrentIndex(comPort_->findText(QStringLiteral("COM%1").arg(record.nComPort)));
                for (int i = 0; i < detail_.baud->count(); ++i) {
                    // Matches the start of the item text, so anything written after the rate does
                    // not matter. The first match wins; without one the default stays selected.
                    if (detail_.baud->itemText(i).startsWith(QString::number(record.nBaud))) {
                        detail_.baud->setCurrentIndex(i);
                        break;
                    }
                }
                detail_.parity->setCurrentIndex(drivedlg::IndexOfParity(record.cParity));
                // The list starts at 7 data bits: 8 gives index 1. A value outside the list gives
                // -1, no selection, instead of a wrong one.
                detail_.dataBits->setCurrentIndex(
                    record.nDataBits - 7 >= 0 && record.nDataBits - 7 < detail_.dataBits->count() ? record.nDataBits - 7
                                                                                                  : -1);
                // Counted from 1 stop bit: 2 gives index 1, while 0 would give -1 and selects
                // nothing.
                detail_.stopBits->setCurrentIndex(
                    record.nStopBits - 1 >= 0 && record.nStopBits - 1 < detail_.stopBits->count() ? record.nStopBits - 1
                                                                                                  : -1);
            }
        }
    }
    // Setting the index in code did not trigger the handler, so the layout is applied here. With
    // no kind chosen the serial layout is used.
    if (drivedlg::SelectedLinkKind(commType_))
        OnCbnSelchangeCommType();
    else
        LayoutFor(LinkKind::Serial);
    return true;
}

void CDlgSetCommu::OnCbnSelchangeCommType()
{
    if (const auto kind = drivedlg::SelectedLinkKind(commType_))
        LayoutFor(*kind);
}

// Switches visibility and headings but clears no value, so entries survive a change of kind and
// back. Labels 1167 and 1168 serve both layouts and change their text; 1169 and 1170 belong to the
// serial one alone.
void CDlgSetCommu::LayoutFor(LinkKind kind)
{
    const bool com = kind == LinkKind::Serial;
    ip_->setVisible(!com);
    station_->setVisible(com);
    Label(1171)->setVisible(com);
    comPort_->setVisible(com);
    for (QComboBox* c : {detail_.baud, detail_.parity, detail_.dataBits, detail_.stopBits})
        c->setVisible(com);
    detail_.dataPort->setVisible(!com);
    detail_.osciPort->setVisible(!com);
    Label(1169)->setVisible(com);
    Label(1170)->setVisible(com);
    Label(1167)->setText(Text(com ? "IDS_CMachine_str33" : "IDS_CMachine_str35"));
    Label(1168)->setText(Text(com ? "IDS_CMachine_str34" : "IDS_CMachine_str36"));
}

// The two port boxes move as a pair: whichever the user changes, the other takes the same index.
void CDlgSetCommu::OnCbnSelchangeOsciPort() { detail_.dataPort->setCurrentIndex(detail_.osciPort->currentIndex()); }

void CDlgSetCommu::OnCbnSelchangeDataPort() { detail_.osciPort->setCurrentIndex(detail_.dataPort->currentIndex()); }

// Needs pMachine set. Returns true at once when the drive is not sampling, without a question.
// After a Yes it also returns true when there is no oscilloscope view to tell.
bool CDlgSetCommu::SettleSampling(int position)
{
    if (!pMachine->osciActive)
        return true;
    if (!Ask("IDD431_2003"))
        return false;
    if (IOsciView* view = shellviews::OsciView()) {
        view->OnDriveOffline(position);
        view->StopDrive(position);
    }
    return true;
}

// Each refusal or No returns without accept(), so the dialog stays open with its entries for
// another try.
void CDlgSetCommu::OnBnClickedOk()
{
    tagConverterInfo old;
    if (!RecordOf(pMachine, &old))
        return;
    CMachineManager* list = GetMachineManager();
    // The oscilloscope calls take the drive's index in the manager's list, not its pointer. A
    // drive that is not in the list ends the handler here.
    int position = -1;
    for (int i = 0; i < list->GetMachineCount(); ++i)
        if (list->GetMachine(i) == pMachine)
            position = i;
    if (position < 0)
        return;
    // Starts from the stored record, so fields that the dialog does not show, such as the name,
    // keep their values.
    newInfo = old;

    const auto kind = drivedlg::SelectedLinkKind(commType_);
    if (!kind) {
        Refuse("IDS_CMachine_str37");
        return;
    }
    newInfo.nCommType = drivedlg::CommTypeOf(*kind);
    // Both helpers fill newInfo and return null, or return the key of the text that explains the
    // refusal.
    const char* refusal = *kind == LinkKind::Serial ? drivedlg::TakeSerialLink(detail_, WToI(station_->text()),
                                                                               kMaxStation, comPort_, &newInfo)
                                                    : drivedlg::TakeUdpLink(detail_, ip_->Address(), &newInfo);
    if (refusal) {
        Refuse(refusal);
        return;
    }

    if (old.nCommType == COMM_TYPE_SERIAL && newInfo.nCommType == COMM_TYPE_SERIAL) {
        // The drives on the drive's line move with it.
        std::vector<CMachine*> line;
        if (list->FindMachinesOnLink(&newInfo, pMachine, &line) <= 0) {
            Refuse("IDS_CMachine_str42");
            return;
        }
        std::vector<std::pair<CMachine*, tagConverterInfo>> moved;
        for (CMachine* m : line) {
            tagConverterInfo r;
            if (!RecordOf(m, &r))
                continue;
            // The edited drive may keep its own station, so it is exempt. If the new station is 3
            // and a neighbour on the line already has 3, the change is refused.
            if (m != pMachine && r.nStation == newInfo.nStation) {
                Refuse("IDS_CMachine_str42");
                return;
            }
            // Only link fields are replaced in each copy; a neighbour keeps its station and
            // everything else in its record.
            r.nCommType = COMM_TYPE_SERIAL;
            r.nComPort = newInfo.nComPort;
            r.nBaud = newInfo.nBaud;
            r.nStopBits = newInfo.nStopBits;
            r.nDataBits = newInfo.nDataBits;
            r.cParity = newInfo.cParity;
            if (m == pMachine)
                r.nStation = newInfo.nStation;
            moved.emplace_back(m, r);
        }
        // Each moved record against the drives that stay: one line setting per port, one drive per
        // station.
        for (int i = 0; i < list->GetMachineCount(); ++i) {
            CMachine* other = list->GetMachine(i);
            tagConverterInfo stays;
            // Drives that move are skipped, because their old records would be compared with the
            // line's new settings.
            if (std::find(line.begin(), line.end(), other) != line.end() || !RecordOf(other, &stays))
                continue;
            if (stays.nCommType != COMM_TYPE_SERIAL)
                continue;
            for (const auto& [m, r] : moved) {
                // Example: a drive staying on COM3 at 9600 baud refuses a line moving to COM3 at
                // 19200, whatever the stations. With equal settings only an equal station clashes.
                if (stays.nComPort == r.nComPort && (!SameLineSettings(stays, r) || stays.nStation == r.nStation)) {
                    Refuse("IDS_CMachine_str42");
                    return;
                }
            }
        }
        // Every question before anything is applied: a No leaves every drive as it was.
        if (line.size() > 1 && !Ask("IDS_CDlgSetCommu_str2"))
            return;
        if (!SettleSampling(position))
            return;
        // The whole line is disconnected before the first record changes, as its drives share one
        // port.
        for (CMachine* m : line)
            m->Disconnect();
        bool allStored = true;
        // The call stands left of &&, so it runs for each drive even after an earlier one failed.
        for (const auto& [m, r] : moved)
            allStored = list->ModifyMachineInfo(m, &r) && allStored;
        SeatSignalTable(pMachine);
        // A failure is reported but the dialog still closes, since other drives of the line may
        // already have their new records.
        if (!allStored)
            Refuse("IDS_CDlgSetCommu_str3");
        accept();
        return;
    }

    // Reached when the old or the new link is not serial; no other drive's record changes on this
    // path.
    if (!list->CheckAddressClash(&newInfo, pMachine)) {
        Refuse("IDS_CMachine_str42");
        return;
    }
    if (!SettleSampling(position))
        return;
    if (newInfo.nCommType != old.nCommType) {
        const COsciChannelSet* set = GetOsciChannelSet();
        bool hasChannel = false;
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            if (set->aChannel[i].bUsed && OsciChannelMatchesDrive(set->aChannel[i], pMachine, position, true))
                hasChannel = true;
        if (hasChannel) {
            if (!Ask("IDD431_2004"))
                return;
            // The list bar drops the channels when there is one; otherwise the free function does
            // it.
            if (IOsciListBar* bar = shellviews::OsciListBar())
                bar->DropDriveChannels(pMachine);
            else
                DropDriveChannels(nullptr, pMachine);
        }
    }
    if (!list->ModifyMachineInfo(pMachine, &newInfo)) {
        Refuse("IDS_CDlgSetCommu_str3");
        return;
    }
    SeatSignalTable(pMachine);
    accept();
}
