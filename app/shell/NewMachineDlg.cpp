/*
 * Collects the settings of one drive, or searches a range of addresses for several, and keeps the
 * resulting records for the caller. The first show fills the lists; the model handler then refills
 * the versions, the default ports and the suggested name. OK fills record0 step by step, and a
 * failed check ends the attempt with the dialog still open. A single drive is accepted directly,
 * while a range goes through CFindMachine and then CFindMachineDlg. Suggested names and the names
 * of found drives draw on the same running number, nMaxNum, so it must be set before the dialog is
 * shown.
 */
#include "NewMachineDlg.h"

#include "CrtText.h"
#include "FindMachine.h"
#include "FindMachineDlg.h"
#include "IPAddressCtrl.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "MachineConfigList.h"
#include "MachineManager.h"
#include "ModelQuirks.h"
#include "ReadExcelConfigure.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

using drivedlg::Combo;
using drivedlg::kDefaultIp;
using drivedlg::LinkKind;
using drivedlg::WithId;

namespace {

// Compared with the model name that ModelName returns, not with the text shown in the combo.
const char* const kModbusTcpModel = "VQ170";

// The station label of the Modbus-TCP layout, a fixed text.
const char16_t kStationLabel[] = u"设备地址:";

// The pattern keeps a minus sign from being typed but accepts an empty field and a number of any
// length, so the range is checked when OK reads the field.
QLineEdit* DigitsEdit(QWidget* parent, int id)
{
    auto* edit = WithId(new QLineEdit(parent), id);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

CNewMachineDlg::CNewMachineDlg(const CKXLanHandle* lan, QWidget* parent) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Files each label under its control id for Label to find. The detail group gets the same
    // lambda, so its labels are reachable by id too.
    auto label = [this](int id, QWidget* parent) {
        auto* l = WithId(new QLabel(parent), id);
        labels_.insert(id, l);
        return l;
    };

    basicGroup_ = WithId(new QGroupBox(this), 1205);
    auto* basic = new QGridLayout(basicGroup_);
    model_ = Combo(basicGroup_, 1089);
    version_ = Combo(basicGroup_, 1093);
    commType_ = Combo(basicGroup_, 1092);
    name_ = WithId(new QLineEdit(basicGroup_), 1159);
    basic->addWidget(label(1203, basicGroup_), 0, 0);
    basic->addWidget(model_, 0, 1);
    basic->addWidget(label(1208, basicGroup_), 1, 0);
    basic->addWidget(version_, 1, 1);
    basic->addWidget(label(1181, basicGroup_), 2, 0);
    basic->addWidget(commType_, 2, 1);
    basic->addWidget(label(1204, basicGroup_), 3, 0);
    basic->addWidget(name_, 3, 1);
    basic->setColumnStretch(1, 1);

    // Controls that take each other's place share a cell; the hidden ones take no room.
    linkGroup_ = WithId(new QGroupBox(this), 1172);
    auto* link = new QGridLayout(linkGroup_);
    startIp_ = WithId(new CIPAddressCtrl(linkGroup_), 1101);
    endIp_ = WithId(new CIPAddressCtrl(linkGroup_), 1102);
    startStation_ = DigitsEdit(linkGroup_, 1162);
    endStation_ = DigitsEdit(linkGroup_, 1163);
    tcpStation_ = DigitsEdit(linkGroup_, 1165);
    comPort_ = Combo(linkGroup_, 1024);
    single_ = WithId(new QRadioButton(linkGroup_), 1160);
    multi_ = WithId(new QRadioButton(linkGroup_), 1161);
    auto* radios = new QButtonGroup(this);
    radios->addButton(single_);
    radios->addButton(multi_);
    link->addWidget(label(1206, linkGroup_), 0, 0);
    link->addWidget(startIp_, 0, 1);
    link->addWidget(startStation_, 0, 1);
    link->addWidget(label(1207, linkGroup_), 1, 0);
    link->addWidget(endIp_, 1, 1);
    link->addWidget(endStation_, 1, 1);
    link->addWidget(tcpStation_, 1, 1);
    link->addWidget(label(1171, linkGroup_), 2, 0);
    link->addWidget(comPort_, 2, 1);
    auto* radioRow = new QHBoxLayout;
    radioRow->addWidget(single_);
    radioRow->addWidget(multi_);
    radioRow->addStretch(1);
    link->addLayout(radioRow, 3, 0, 1, 2);
    link->setColumnStretch(1, 1);

    // The order of these port texts matters: the two port handlers select data ports by index, 0
    // for 100 and 2 for 6000.
    detail_ = drivedlg::MakeLinkDetailGroup(this, label,
                                            {QStringLiteral("100"), QStringLiteral("502"), QStringLiteral("6000")});
    QHBoxLayout* buttons = drivedlg::MakeOkCancelRow(this, &ok_, &cancel_);

    auto* main = new QVBoxLayout(this);
    main->addWidget(basicGroup_);
    main->addWidget(linkGroup_);
    main->addWidget(detail_.group);
    main->addLayout(buttons);
    // The dialog takes the height its layout needs, as each link kind shows other rows.
    main->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);

    // The resource lists of the combos.
    for (LinkKind kind : {LinkKind::Serial, LinkKind::EthernetUdp, LinkKind::ModbusTcp})
        drivedlg::AddLinkKind(commType_, kind);

    // QComboBox::activated reports only a choice by the user, so a handler that calls
    // setCurrentIndex does not set off another one. For the same reason, code that changes a
    // selection itself must call the matching handler. QLineEdit::textChanged differs: it also
    // fires on setText.
    connect(model_, &QComboBox::activated, this, &CNewMachineDlg::OnCbnSelchangeModel);
    connect(commType_, &QComboBox::activated, this, &CNewMachineDlg::OnCbnSelchangeCommType);
    connect(single_, &QRadioButton::clicked, this, &CNewMachineDlg::OnBnClickedSingle);
    connect(multi_, &QRadioButton::clicked, this, &CNewMachineDlg::OnBnClickedMulti);
    connect(ok_, &QPushButton::clicked, this, &CNewMachineDlg::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(detail_.osciPort, &QComboBox::activated, this, &CNewMachineDlg::OnCbnSelchangeOsciPort);
    connect(detail_.dataPort, &QComboBox::activated, this, &CNewMachineDlg::OnCbnSelchangeDataPort);
    connect(startIp_, &CIPAddressCtrl::FieldChanged, this, &CNewMachineDlg::OnIpnFieldchangedStartIp);
    connect(endIp_, &CIPAddressCtrl::FieldChanged, this, &CNewMachineDlg::OnIpnFieldchangedEndIp);
    connect(startStation_, &QLineEdit::textChanged, this, &CNewMachineDlg::OnEnChangeStartAddr);
    connect(version_, &QComboBox::activated, this, &CNewMachineDlg::OnCbnSelchangeVersion);

    // Comes after the controls are built, because it is installed on the children that exist by
    // then.
    filter_ = new drivedlg::CNameCharFilter(this);
    filter_->InstallOnChildren(this);
}

CNewMachineDlg::~CNewMachineDlg() = default;

QString CNewMachineDlg::Text(const char* key) const { return drivedlg::Text(lan_, key); }

// Only shows the message; the dialog stays open and the caller must return by itself.
void CNewMachineDlg::Refuse(const char* key) { KXMessageBox(Text(key), MsgButtons::Ok, MsgIcon::Default, this); }

QLabel* CNewMachineDlg::Label(int id) const { return labels_.value(id, nullptr); }

// A text that is not in the map is taken to be the model name itself.
QString CNewMachineDlg::ModelName(const QString& displayText) const
{
    return mapModelText.value(displayText, displayText);
}

// Either hook may be empty; SearchAndChoose tests each before using it.
void CNewMachineDlg::SetSearchHooks(std::function<void(CDlgProgress&)> progress,
                                    std::function<void(CFindMachineDlg&)> chooser)
{
    progressHook_ = std::move(progress);
    chooserHook_ = std::move(chooser);
}

void CNewMachineDlg::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the texts and the layout are in place
    // when the dialog appears.
    OnInitDialog();
    QDialog::showEvent(event);
}

bool CNewMachineDlg::OnInitDialog()
{
    // A later show must not refill the lists, or it would wipe out what the user has entered.
    if (initialised_)
        return true;
    initialised_ = true;
    setWindowTitle(Text("IDS_MENU_OPERATE_ADD"));
    basicGroup_->setTitle(Text("IDD421_1205"));
    Label(1203)->setText(Text("IDD421_1203"));
    Label(1208)->setText(Text("IDD421_1190"));
    Label(1181)->setText(Text("IDD421_1181"));
    Label(1204)->setText(Text("IDD421_1204"));
    linkGroup_->setTitle(Text("IDD431_1172"));
    Label(1206)->setText(Text("IDD421_1206"));
    Label(1207)->setText(Text("IDD421_1207"));
    Label(1171)->setText(Text("IDD431_1171"));
    single_->setText(Text("IDD421_1160"));
    multi_->setText(Text("IDD421_1161"));
    detail_.group->setTitle(Text("IDD431_1164"));
    Label(1169)->setText(Text("IDD431_1169"));
    Label(1170)->setText(Text("IDD431_1170"));
    ok_->setText(Text("IDD421_1"));
    cancel_->setText(Text("IDD421_2"));
    drivedlg::FillParities(detail_.parity, lan_);
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);

    // The models that have database tables, under their display texts in ascending order.
    model_->clear();
    mapModelText.clear();
    CMachineConfigList* models = GetMachineConfigList();
    for (int i = 0; i < CMachineConfigList::kMaxRows; ++i) {
        const tagMachineListItem* row = models->GetRow(i);
        if (!row || !GetReadExcelConfigure()->FindModel(row->machineName).found)
            continue;
        const QString text = drivedlg::ModelDisplayText(lan_, row->machineName);
        // Two models with the same display text share one entry in the combo, and the map then
        // leads to the one from the later row.
        mapModelText.insert(text, row->machineName);
        // The list is kept sorted, so the number of entries not greater than the text is its
        // insert position. With A and C listed, B counts one such entry and goes to index 1.
        int at = 0;
        bool listed = false;
        for (int k = 0; k < model_->count(); ++k) {
            if (model_->itemText(k) == text)
                listed = true;
            if (model_->itemText(k) <= text)
                ++at;
        }
        if (!listed)
            model_->insertItem(at, text);
    }

    drivedlg::FillComPorts(comPort_, lan_, this);

    // With no models the index is -1 and the current text is empty, which makes OK return without
    // doing anything.
    model_->setCurrentIndex(model_->count() > 0 ? 0 : -1);
    commType_->setCurrentIndex(0);
    startStation_->setText(QStringLiteral("1"));
    startIp_->SetAddress(kDefaultIp);
    endIp_->SetAddress(kDefaultIp);
    single_->setChecked(true);
    drivedlg::SetLinkDefaults(detail_);

    // Setting the controls from code raises neither clicked nor activated, so the handlers are
    // called by hand. The model goes before the link kind because it may remove Modbus-TCP from
    // that list.
    OnBnClickedSingle();
    OnCbnSelchangeModel();
    OnCbnSelchangeCommType();
    return true;
}

void CNewMachineDlg::OnCbnSelchangeModel()
{
    const QString model = ModelName(model_->currentText());
    // Modbus-TCP is offered for one model only.
    const int tcp = drivedlg::FindLinkKind(commType_, LinkKind::ModbusTcp);
    if (model != QLatin1String(kModbusTcpModel)) {
        if (tcp >= 0) {
            // The selection moves to the first kind and the layout follows before the entry is
            // removed, so the dialog is never left showing Modbus-TCP rows for a kind no longer
            // listed.
            commType_->setCurrentIndex(0);
            OnCbnSelchangeCommType();
            commType_->removeItem(tcp);
        }
    } else if (tcp < 0) {
        drivedlg::AddLinkKind(commType_, LinkKind::ModbusTcp);
    }

    // The two ports go in pairs: 6000 with 6001 for the VQ7400 kind, 100 with 101 for the others.
    const bool vq7400 = ModelKindOf(model) == ModelKind::VQ7400;
    detail_.dataPort->setCurrentIndex(
        detail_.dataPort->findText(vq7400 ? QStringLiteral("6000") : QStringLiteral("100")));
    detail_.osciPort->setCurrentIndex(
        detail_.osciPort->findText(vq7400 ? QStringLiteral("6001") : QStringLiteral("101")));

    version_->clear();
    for (const QString& v : GetReadExcelConfigure()->GetTableSuffixes(model)) {
        // Sorts the versions in descending text order, so that index 0, selected below, is the
        // highest. With V1.20 and V1.00 listed, V1.10 passes the first and goes to index 1.
        int at = 0;
        while (at < version_->count() && version_->itemText(at) >= v)
            ++at;
        version_->insertItem(at, v);
    }
    version_->setCurrentIndex(version_->count() > 0 ? 0 : -1);
    OnCbnSelchangeVersion();
}

void CNewMachineDlg::OnCbnSelchangeVersion()
{
    // Replaces whatever name was there, including one the user typed. Model M, version V1.10 and
    // running number 4 give M-V1.10-4. The first two texts go in with one arg call, so a percent
    // sign in the model cannot be taken for a placeholder.
    name_->setText(QStringLiteral("%1-%2-%3").arg(model_->currentText(), version_->currentText()).arg(nMaxNum));
}

void CNewMachineDlg::OnCbnSelchangeCommType()
{
    if (const auto kind = drivedlg::SelectedLinkKind(commType_))
        ApplyLayout(*kind);
}

// Shows one control of each shared cell and hides its partners. Modbus-TCP has no range, so its
// station field takes the second row and that row's label changes with it. The detail labels 1167
// and 1168 serve both the serial settings and the ports, hence their change of text.
void CNewMachineDlg::ApplyLayout(LinkKind kind)
{
    const bool com = kind == LinkKind::Serial;
    const bool udp = kind == LinkKind::EthernetUdp;
    const bool tcp = kind == LinkKind::ModbusTcp;
    startIp_->setVisible(!com);
    endIp_->setVisible(udp);
    startStation_->setVisible(com);
    endStation_->setVisible(com);
    tcpStation_->setVisible(tcp);
    Label(1171)->setVisible(com);
    comPort_->setVisible(com);
    multi_->setVisible(!tcp);
    for (QComboBox* c : {detail_.baud, detail_.parity, detail_.dataBits, detail_.stopBits})
        c->setVisible(com);
    detail_.dataPort->setVisible(!com);
    detail_.osciPort->setVisible(udp);
    Label(1167)->setVisible(true);
    Label(1168)->setVisible(!tcp);
    Label(1169)->setVisible(com);
    Label(1170)->setVisible(com);
    Label(1167)->setText(Text(com ? "IDS_CMachine_str33" : "IDS_CMachine_str35"));
    Label(1168)->setText(Text(com ? "IDS_CMachine_str34" : "IDS_CMachine_str36"));
    Label(1207)->setText(tcp ? QString::fromUtf16(kStationLabel) : Text("IDD421_1207"));
    if (tcp) {
        // Entering the Modbus-TCP layout sets the station to 1 and the port to 502 again, whatever
        // they were before.
        tcpStation_->setText(QStringLiteral("1"));
        detail_.dataPort->setCurrentIndex(detail_.dataPort->findText(QStringLiteral("502")));
    }
}

void CNewMachineDlg::OnBnClickedSingle()
{
    // Both end fields are switched, visible or not, so the state still holds after a change of
    // link kind.
    endIp_->setEnabled(false);
    endStation_->setEnabled(false);
}

void CNewMachineDlg::OnBnClickedMulti()
{
    endIp_->setEnabled(true);
    endStation_->setEnabled(true);
}

void CNewMachineDlg::OnCbnSelchangeOsciPort()
{
    // Keeps the data port paired with the chosen port: the first entry goes with data port 100,
    // the second with 6000.
    const int i = detail_.osciPort->currentIndex();
    if (i == 0)
        detail_.dataPort->setCurrentIndex(0);
    if (i == 1)
        detail_.dataPort->setCurrentIndex(2);
}

void CNewMachineDlg::OnCbnSelchangeDataPort()
{
    // The reverse pairing. Index 1, port 502, has no partner and leaves the other combo alone.
    const int i = detail_.dataPort->currentIndex();
    if (i == 0)
        detail_.osciPort->setCurrentIndex(0);
    if (i == 2)
        detail_.osciPort->setCurrentIndex(1);
}

void CNewMachineDlg::OnIpnFieldchangedStartIp()
{
    // Both ends of the range must agree in the upper three bytes, so these are copied and the end
    // keeps its own last byte. Start 0x01020304 and end 0x05060708 make the end 0x01020308.
    endIp_->SetAddress((startIp_->Address() & 0xFFFFFF00u) | (endIp_->Address() & 0xFFu));
}

void CNewMachineDlg::OnIpnFieldchangedEndIp()
{
    // The mirror case: the start follows the end's upper three bytes and keeps its last byte.
    startIp_->SetAddress((endIp_->Address() & 0xFFFFFF00u) | (startIp_->Address() & 0xFFu));
}

void CNewMachineDlg::OnEnChangeStartAddr()
{
    const int start = WToI(startStation_->text());
    const int end = WToI(endStation_->text());
    // An end at the highest station is left alone, as there is no valid station above it.
    if (end == kMaxStation)
        return;
    // Keeps the end above the start: with start 5 and end 3, the end becomes 6. An end already
    // above the start stays as it is.
    if (end <= start)
        endStation_->setText(QString::number(start + 1));
}

QString CNewMachineDlg::GetLatestVersion(const QString& model) const
{
    QString best;
    CMachineConfigList* models = GetMachineConfigList();
    for (const auto& [name, version] : models->GetConfigKeys()) {
        // The argument may be a display text or a model name, so both are compared.
        if (version.isEmpty() || (drivedlg::ModelDisplayText(lan_, name) != model && name != model))
            continue;
        const CFunCodeData* data = models->Find(name, version);
        if (!data || !data->loaded)
            continue;
        // Versions are compared as text, so V1.10 wins over V1.00.
        if (best.isEmpty() || version > best)
            best = version;
    }
    return best.isEmpty() ? QStringLiteral("V1.00") : best;
}

bool CNewMachineDlg::TakeLinkFields(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Serial:
    case LinkKind::EthernetUdp: {
        // Both helpers return null on success, or the key of the message that tells why the fields
        // were refused.
        const char* refusal = kind == LinkKind::Serial ? drivedlg::TakeSerialLink(detail_, WToI(startStation_->text()),
                                                                                  kMaxStation, comPort_, &record0)
                                                       : drivedlg::TakeUdpLink(detail_, startIp_->Address(), &record0);
        if (refusal)
            Refuse(refusal);
        return !refusal;
    }
    case LinkKind::ModbusTcp: {
        const u32 ip = startIp_->Address();
        if (ip == 0) {
            Refuse("IDS_CMachine_str40");
            return false;
        }
        // Stations 0 and 255 pass and 256 is refused. This limit is wider than the serial one,
        // kMaxStation.
        const int station = WToI(tcpStation_->text());
        // The unit identifier is one byte on the wire.
        if (station < 0 || station > kMaxUnit) {
            Refuse("IDS_CMachine_str39");
            return false;
        }
        const int data = WToI(detail_.dataPort->currentText());
        if (data == 0) {
            Refuse("IDS_CMachine_str41");
            return false;
        }
        // Written only after the address, station and port have all passed, so a refusal leaves
        // these three fields of record0 untouched.
        record0.dwIP = static_cast<int32_t>(ip);
        record0.nDataPort = data;
        record0.nStation = station;
        return true;
    }
    }
    return false;
}

void CNewMachineDlg::OnBnClickedOk()
{
    const QString modelText = model_->currentText();
    const QString versionText = version_->currentText();
    if (modelText.isEmpty() || versionText.isEmpty())
        return;
    const QString model = ModelName(modelText);
    record0.strModel = model.toStdString();
    record0.strVersion = versionText.toStdString();
    // Loads the model's files when the configuration list does not know the model yet.
    if (!GetMachineConfigList()->IsKnown(model))
        GetReadExcelConfigure()->LoadMachineFiles(model);

    const auto kind = drivedlg::SelectedLinkKind(commType_);
    if (!kind) {
        Refuse("IDS_CMachine_str37");
        return;
    }
    record0.nCommType = drivedlg::CommTypeOf(*kind);

    const QString typed = name_->text();
    if (!drivedlg::IsValidDriveName(typed)) {
        Refuse("IDS_CNewProjectDlg_str5");
        return;
    }
    // The name is stored without surrounding blanks, so one made of blanks alone ends up empty and
    // is refused here.
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        Refuse("IDS_CMachine_str38");
        return;
    }
    record0.strName = name.toStdString();

    if (!TakeLinkFields(*kind))
        return;

    // Modbus-TCP hides the button for several drives but does not uncheck it, so the link kind has
    // to be tested as well.
    if (single_->isChecked() || *kind == LinkKind::ModbusTcp) {
        // A false result is the one that refuses the address; true lets the drive through.
        if (!GetMachineManager()->CheckAddressClash(&record0, nullptr)) {
            Refuse("IDS_CMachine_str42");
            return;
        }
        addInfos = {record0};
        nAddCount = 1;
        // The number is used up only when a drive is accepted, so refused attempts do not advance
        // it.
        ++nMaxNum;
        accept();
        return;
    }
    SearchAndChoose(*kind);
}

// Expects record0 to hold the checked start of the range from TakeLinkFields. Only serial and
// Ethernet UDP get here, since OK finishes Modbus-TCP on the single path.
void CNewMachineDlg::SearchAndChoose(LinkKind kind)
{
    if (!GetMachineManager()->CheckAddressClash(&record0, nullptr)) {
        Refuse("IDS_CMachine_str42");
        return;
    }
    long long span = 0;
    if (kind == LinkKind::Serial) {
        const int end = WToI(endStation_->text());
        if (end <= 0 || end > kMaxStation) {
            Refuse("IDS_CMachine_str39");
            return;
        }
        span = static_cast<long long>(end) - record0.nStation;
    } else {
        // The record holds the address as a signed number; going back to unsigned lets it be
        // compared with the end even when the top bit is set.
        const u32 start = static_cast<u32>(record0.dwIP);
        const u32 end = endIp_->Address();
        if ((end & 0xFFFFFF00u) != (start & 0xFFFFFF00u)) {
            Refuse("IDS_CMachine_str43");
            return;
        }
        // Widened before subtracting, since an unsigned difference would wrap instead of going
        // negative. Start 9 and end 5 give -4, which is refused below.
        span = static_cast<long long>(end) - static_cast<long long>(start);
    }
    if (span < 0) {
        Refuse("IDS_CMachine_str44");
        return;
    }

    CFindMachine search(lan_, this);
    if (progressHook_)
        search.SetProgressHook(progressHook_);
    // The span excludes the start itself: stations 3 to 7 have span 4 and need 5 addresses
    // searched. Equal ends search one address.
    const int found = search.Search(record0, static_cast<int>(span + 1));
    if (found < 0) {
        Refuse("IDS_CMachine_str45");
        return;
    }
    if (found == 0) {
        Refuse("IDS_CMachine_str46");
        return;
    }

    // Naming the found drives advances the counter, so its value is kept in case the user cancels
    // the chooser.
    const int maxNumBefore = nMaxNum;
    const QString unknown = Text("IDS_CMachine_str47");
    // A copy, so renaming leaves the search's own results alone.
    std::vector<tagConverterInfo> named = search.GetFoundInfos();
    for (tagConverterInfo& r : named) {
        const QString suffix = QStringLiteral("-%1").arg(nMaxNum++);
        const QString model = QString::fromStdString(r.strModel);
        // A name tells the version the drive is added with: the one chosen here for a drive of the
        // chosen model; a drive found to be of another model takes that model's newest version.
        if (model != unknown && r.strModel != record0.strModel)
            r.strVersion = GetLatestVersion(model).toStdString();
        // With the counter at 4, three found drives get the endings -4, -5 and -6, and the counter
        // stands at 7.
        const QString name = model == unknown ? unknown + QStringLiteral("-V1.00") + suffix
                                              : model + u'-' + QString::fromStdString(r.strVersion) + suffix;
        r.strName = name.toStdString();
    }

    CFindMachineDlg chooser(lan_, this);
    chooser.SetFoundList(named, model_->currentText());
    if (chooserHook_)
        chooserHook_(chooser);
    // After OK the counter stays past all drives found, chosen or not, so the numbers in the
    // chosen names are not handed out again.
    if (chooser.DoModal() == QDialog::Accepted) {
        addInfos = chooser.GetChosenInfos();
        nAddCount = chooser.GetChosenCount();
        accept();
        return;
    }
    // The names were not used, so the next search starts from the same number again.
    nMaxNum = maxNumBefore;
}
