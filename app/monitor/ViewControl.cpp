#include "ViewControl.h"

#include "DlgProgress.h"
#include "DlgSetHex.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "LimitCheck.h"
#include "MachineManager.h"
#include "ScaledValue.h"
#include "SoftSettings.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

CViewControl* g_viewControl = nullptr;

CViewControl::LinkSettingsDialog& LinkDialog()
{
    static CViewControl::LinkSettingsDialog dialog;
    return dialog;
}

constexpr COLORREF kBackground = 0xFFEBDC;
constexpr int kRunSlots = 9;

// Controls of dialog 326 the panel's logic uses, besides the slot buttons.
constexpr int kValueLabel = 1034; // label of the communication-parameter box
constexpr int kValueBox = 1035;   // its group box
constexpr int kCommCombo = 1037;
constexpr int kValueText = 1038;
constexpr int kSendValue = 1039;
constexpr int kOptionText = 1040;
constexpr int kRunLabel = 1041;
constexpr int kRunBox = 1042;
constexpr int kEnterValue = 1175;
constexpr int kConnect = 1138;
constexpr int kDisconnect = 1139;
constexpr int kExport = 1140;
constexpr int kImport = 1142;
constexpr int kLinkSettings = 1176;
constexpr int kLinkKind = 1144;
constexpr int kLinkAddress = 1146;
constexpr int kLinkPort = 1149;
constexpr int kLinkPort2 = 1150;
constexpr int kLinkPortLabel = 1147;
constexpr int kLinkPort2Label = 1148;
constexpr int kChannelCombo = 1089;
constexpr int kChannelLabel = 1219;
constexpr int kCabinetCombo = 1092;
constexpr int kCabinetLabel = 1220;
constexpr int kRunState = 1216;
constexpr int kUnitState = 1217;
constexpr int kAlarmState = 1218;
constexpr int kFaultState = 1228;
constexpr int kSketch = 1249;
constexpr int kPicture = 1259;
constexpr int kProgressBar = 1260;
constexpr int kUnlock = 1153;
// The uMPX references: label, edit and button of each row, the parameter P00.index and the register.
struct Reference {
    int label, edit, button, index, reg;
};
constexpr Reference kReferences[] = {{1250, 1252, 1251, 5, 5}, {1253, 1254, 1255, 6, 6}, {1256, 1257, 1258, 7, 7}};

// The uMPX command registers: a write of 1 carries out the command.
constexpr int kMpxReset = 0x1000;
constexpr int kMpxCoastStop = 0x1001;
constexpr int kMpxStop = 0x1002;
constexpr int kMpxJog = 0x1003;
constexpr int kMpxRun = 0x1006;
// The VQ7400 bypass word, the control-channel registers.
constexpr int kBypassRegister = 0x2001;
constexpr int kVq7400ChannelRegister = 1;
constexpr int kMpxChannelRegister = 0;

QString Dotted(std::int32_t ip)
{
    const auto a = static_cast<std::uint32_t>(ip);
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

tagConverterInfo RecordOf(const CMachine* machine)
{
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    return file ? file->GetInfo() : tagConverterInfo{};
}

// A number typed or shown in the panel: "0x"/"0X" and hexadecimal digits, else a decimal number
// in the C locale.
bool ParseNumber(const QString& typed, double* value)
{
    const QString text = typed.trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const int v = CMachineManager::HexTextToInt(text);
        if (v < 0 || text.size() <= 2)
            return false;
        *value = v;
        return true;
    }
    bool ok = false;
    *value = QLocale::c().toDouble(text, &ok);
    return ok;
}

} // namespace

CViewControl* GetViewControl() { return g_viewControl; }

CViewControl::CViewControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Control"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorRefToQColor(kBackground));
    setPalette(pal);
    CreateControls();
    g_viewControl = this;
    shellviews::SetControl(this);
}

CViewControl::~CViewControl()
{
    if (g_viewControl == this)
        g_viewControl = nullptr;
    shellviews::Forget(static_cast<IControlView*>(this));
}

void CViewControl::SetLinkSettingsDialog(LinkSettingsDialog dialog) { LinkDialog() = std::move(dialog); }

QString CViewControl::Text(const char* key) const { return ShellText(key); }

QString CViewControl::DialogText(int id) const
{
    const CKivoraApp* app = GetKivoraApp();
    if (!app || !app->GetLanHandle())
        return QString();
    return app->GetLanHandle()->LoadIniString(QStringLiteral("IDD%1_%2").arg(kDialogId).arg(id));
}

// ---------------------------------------------------------------------------------------------
// Creation

void CViewControl::CreateControls()
{
    auto tag = [this](QWidget* w, int id) {
        w->setProperty("ctrlId", id);
        w->setObjectName(QStringLiteral("c%1").arg(id));
        controls_[id] = w;
        return w;
    };
    auto label = [&](int id) { return static_cast<QLabel*>(tag(new QLabel(this), id)); };
    auto button = [&](int id) { return static_cast<QPushButton*>(tag(new QPushButton(this), id)); };
    auto combo = [&](int id) { return static_cast<QComboBox*>(tag(new QComboBox(this), id)); };

    m_DriveList = new CTreeListCtrl(this, 0, kListId);
    m_DriveList->Create(0x5080110C, QRect(0, 0, 200, std::max(height(), 100)), this, kListId);
    m_DriveList->InsertColumn(0, Text("IDS_CViewControl_str1"), LVCFMT_CENTER, -1, 0x8000);
    m_DriveList->SetExtendedStyle(0xF0000);
    m_DriveList->SetUserDataSize(256);
    m_DriveList->SetColor(TLC_ODDROW, kBackground);
    m_DriveList->SetColor(TLC_EVENROW, kBackground);
    m_DriveList->SetBkColor(kBackground);
    m_DriveList->setProperty("ctrlId", kListId);
    m_DriveList->SetNotifyHandler([this](NMTREEVIEWW& nm) -> LRESULT {
        switch (nm.code) {
        case NM_CLICK: return OnDriveListClick(nm.itemNew.hItem);
        case NM_DBLCLK: return OnDriveListDblClk(nm.itemNew.hItem);
        case NM_RCLICK:
            OnDriveListRClick(m_DriveList->viewport()->mapToGlobal(QPoint(nm.ptDrag.x, nm.ptDrag.y)));
            return 1;
        default: return 0;
        }
    });

    auto* right = new QVBoxLayout;

    // Link of the single ticked drive, connect, disconnect, link settings.
    auto* linkBox = static_cast<QGroupBox*>(tag(new QGroupBox(this), 1180));
    auto* linkGrid = new QGridLayout(linkBox);
    linkGrid->addWidget(label(1143), 0, 0);
    linkGrid->addWidget(label(kLinkKind), 0, 1);
    linkGrid->addWidget(label(1145), 1, 0);
    linkGrid->addWidget(label(kLinkAddress), 1, 1);
    linkGrid->addWidget(label(kLinkPortLabel), 2, 0);
    linkGrid->addWidget(label(kLinkPort), 2, 1);
    linkGrid->addWidget(label(kLinkPort2Label), 3, 0);
    linkGrid->addWidget(label(kLinkPort2), 3, 1);
    auto* linkButtons = new QHBoxLayout;
    for (int id : {kConnect, kDisconnect, kLinkSettings})
        linkButtons->addWidget(button(id));
    linkGrid->addLayout(linkButtons, 4, 0, 1, 2);
    right->addWidget(linkBox);

    // Export and import.
    auto* fileBox = static_cast<QGroupBox*>(tag(new QGroupBox(this), 1181));
    auto* fileRow = new QHBoxLayout(fileBox);
    fileRow->addWidget(button(kExport));
    fileRow->addWidget(button(kImport));
    right->addWidget(fileBox);

    // Communication parameter.
    right->addWidget(label(kValueLabel));
    auto* valueBox = static_cast<QGroupBox*>(tag(new QGroupBox(this), kValueBox));
    auto* valueGrid = new QGridLayout(valueBox);
    valueGrid->addWidget(combo(kCommCombo), 0, 0, 1, 2);
    valueGrid->addWidget(label(kValueText), 1, 0);
    valueGrid->addWidget(button(kEnterValue), 1, 1);
    valueGrid->addWidget(button(kSendValue), 2, 1);
    valueGrid->addWidget(label(kOptionText), 3, 0, 1, 2);
    right->addWidget(valueBox);
    // States, control channel and references: the uMPX keeps its fault state and references with
    // several drives ticked, when the box above is hidden.
    auto* stateGrid = new QGridLayout;
    stateGrid->addWidget(label(kChannelLabel), 0, 0);
    stateGrid->addWidget(combo(kChannelCombo), 0, 1);
    stateGrid->addWidget(label(kRunState), 1, 0, 1, 2);
    stateGrid->addWidget(label(kUnitState), 2, 0, 1, 2);
    stateGrid->addWidget(label(kAlarmState), 3, 0, 1, 2);
    stateGrid->addWidget(label(kFaultState), 4, 0, 1, 2);
    int row = 5;
    for (const Reference& r : kReferences) {
        stateGrid->addWidget(label(r.label), row, 0);
        auto* edit = static_cast<QLineEdit*>(tag(new QLineEdit(this), r.edit));
        auto* rowLayout = new QHBoxLayout;
        rowLayout->addWidget(edit);
        rowLayout->addWidget(button(r.button));
        stateGrid->addLayout(rowLayout, row++, 1);
    }
    tag(new QFrame(this), kSketch);
    stateGrid->addWidget(controls_[kSketch], row++, 0, 1, 2);
    right->addLayout(stateGrid);
    static_cast<QLabel*>(controls_[kOptionText])->setWordWrap(true);
    static_cast<QLabel*>(controls_[kValueText])->setFrameShape(QFrame::StyledPanel);

    // Bypass switching of a VQ7400: the cabinet, then the steps.
    auto* cabinetRow = new QHBoxLayout;
    cabinetRow->addWidget(label(kCabinetLabel));
    cabinetRow->addWidget(combo(kCabinetCombo));
    right->addLayout(cabinetRow);
    auto* bypassGrid = new QGridLayout;
    right->addLayout(bypassGrid);

    // Run commands.
    right->addWidget(label(kRunLabel));
    auto* runBox = static_cast<QGroupBox*>(tag(new QGroupBox(this), kRunBox));
    auto* runGrid = new QGridLayout(runBox);
    right->addWidget(runBox);
    for (int k = 0; k < kSlotCount; ++k) {
        m_pButtons[k] = button(kSlotIds[k]);
        if (k < kRunSlots)
            runGrid->addWidget(m_pButtons[k], k / 4, k % 4);
        else
            bypassGrid->addWidget(m_pButtons[k], (k - kFirstBypassSlot) / 4, (k - kFirstBypassSlot) % 4);
        m_pButtons[k]->hide();
    }
    label(1182);
    right->addWidget(controls_[1182]);
    tag(new QLabel(this), kPicture);
    auto* bar = new QProgressBar(this);
    tag(bar, kProgressBar);
    right->addWidget(controls_[kPicture]);
    right->addWidget(bar);
    // The unlock button of the template is never shown: the panel offers no unlock command.
    button(kUnlock)->hide();
    right->addStretch();

    auto* outer = new QHBoxLayout(this);
    outer->addWidget(m_DriveList);
    outer->addLayout(right, 1);
    m_DriveList->setFixedWidth(200);

    // Handlers.
    auto onClick = [this](int id, void (CViewControl::*handler)()) {
        connect(Button(id), &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onClick(1043, &CViewControl::OnForwardJog);
    onClick(1045, &CViewControl::OnForwardRun);
    onClick(1044, &CViewControl::OnReverseJog);
    onClick(1046, &CViewControl::OnReverseRun);
    onClick(1121, &CViewControl::OnJogStop);
    onClick(1047, &CViewControl::OnCoastStop);
    onClick(1048, &CViewControl::OnDecelStop);
    onClick(1050, &CViewControl::OnFaultReset);
    onClick(1014, &CViewControl::OnPreExcitation);
    onClick(kConnect, &CViewControl::OnConnect);
    onClick(kDisconnect, &CViewControl::OnDisconnect);
    onClick(kSendValue, &CViewControl::OnSetCommValue);
    onClick(kEnterValue, &CViewControl::OnInputValue);
    onClick(kLinkSettings, &CViewControl::OnLinkSettings);
    for (int k = kFirstBypassSlot; k < kSlotCount; ++k)
        connect(m_pButtons[k], &QPushButton::clicked, this, [this, k] { OnBypassButton(kSlotValues[k]); });
    for (const Reference& r : kReferences)
        connect(Button(r.button), &QPushButton::clicked, this, [this, id = r.button] { OnSetReference(id); });
    connect(Combo(kCommCombo), &QComboBox::activated, this, [this] { OnCommParamChange(); });
    connect(Combo(kChannelCombo), &QComboBox::activated, this, [this](int index) { OnControlChannelChange(index); });
    // The jog of a VQ7400 lasts while its button is held.
    connect(Button(1043), &QPushButton::pressed, this, [this] { OnJogPressed(3); });
    connect(Button(1044), &QPushButton::pressed, this, [this] { OnJogPressed(4); });
    for (int id : {1043, 1044}) {
        connect(Button(id), &QPushButton::released, this, [this] { EndJogPress(); });
        Button(id)->installEventFilter(this);
    }

    if (const CKivoraApp* app = GetKivoraApp(); app && app->GetLanHandle())
        app->GetLanHandle()->SetDialogStrings(this, kDialogId);
}

QWidget* CViewControl::Control(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}
QLabel* CViewControl::Label(int id) const { return qobject_cast<QLabel*>(Control(id)); }
QPushButton* CViewControl::Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
QComboBox* CViewControl::Combo(int id) const { return qobject_cast<QComboBox*>(Control(id)); }

HTREEITEM CViewControl::RowItem(int row) const
{
    return row >= 0 && row < static_cast<int>(m_hDriveItems.size()) ? m_hDriveItems[row] : 0;
}

void CViewControl::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// ---------------------------------------------------------------------------------------------
// Drive list and ticks

CMachine* CViewControl::RowMachine(int row) const { return GetMachineManager()->GetMachine(row); }

void CViewControl::RebuildDriveList()
{
    CMachineManager* list = GetMachineManager();
    // A panel drive that has left the project is dropped before anything reads it.
    if (m_pMachine && !list->Contains(m_pMachine))
        m_pMachine = nullptr;
    m_DriveList->DeleteAllItems();
    m_hDriveItems.clear();
    m_nButtonMask = kAllSlots;
    const int count = std::min(list->GetMachineCount(), kMaxRows);
    for (int i = 0; i < count; ++i) {
        CMachine* machine = list->GetMachine(i);
        const HTREEITEM item =
            m_DriveList->InsertItem(QString::fromStdString(RecordOf(machine).strName), TVI_ROOT, TVI_LAST);
        m_hDriveItems.push_back(item);
        if (machine == m_pMachine)
            m_DriveList->SetCheck(item, true);
    }
    UpdateTickState();
    LayoutControls();
    for (int id : {1175, 1039, 1180, 1138, 1139, 1182, 1140, 1176, 1181, 1143, 1145, 1147, 1148, 1121})
        SetText(id, DialogText(id));
    for (const Reference& r : kReferences)
        SetText(r.button, DialogText(kSendValue));
    LabelButtons();
}

int CViewControl::TickedCount() const
{
    int n = 0;
    for (HTREEITEM item : m_hDriveItems)
        if (m_DriveList->GetCheck(item))
            ++n;
    return n;
}

std::vector<CMachine*> CViewControl::TickedMachines() const
{
    std::vector<CMachine*> out;
    for (int row = 0; row < static_cast<int>(m_hDriveItems.size()); ++row)
        if (m_DriveList->GetCheck(m_hDriveItems[row]))
            if (CMachine* machine = RowMachine(row))
                out.push_back(machine);
    return out;
}

bool CViewControl::AllTickedConnected() const
{
    for (CMachine* machine : TickedMachines())
        if (machine->GetConnState() != MACHINE_STATE_CONNECTED)
            return false;
    return true;
}

void CViewControl::OnTickAll()
{
    for (HTREEITEM item : m_hDriveItems)
        m_DriveList->SetCheck(item, true);
    UpdateTickState();
    LayoutControls();
}

void CViewControl::OnTickNone()
{
    for (HTREEITEM item : m_hDriveItems)
        m_DriveList->SetCheck(item, false);
    UpdateTickState();
    LayoutControls();
}

LRESULT CViewControl::OnDriveListClick(HTREEITEM item)
{
    if (!item)
        return 0;
    UpdateTickState();
    LayoutControls();
    RefreshStatusTexts();
    return 0;
}

LRESULT CViewControl::OnDriveListDblClk(HTREEITEM item)
{
    if (item) {
        UpdateTickState();
        LayoutControls();
    }
    return 0;
}

void CViewControl::OnDriveListRClick(const QPoint& global)
{
    QMenu menu(window());
    QAction* all = menu.addAction(Text("IDS_RBT_MENU_SELECT_ALL_Str"));
    all->setData(kTickAllCommand);
    QAction* none = menu.addAction(Text("IDS_RBT_MENU_CLEAR_ALL_Str"));
    none->setData(kTickNoneCommand);
    QAction* chosen = menu.exec(global);
    if (chosen == all)
        OnTickAll();
    else if (chosen == none)
        OnTickNone();
}

void CViewControl::SetMachine(CMachine* machine)
{
    if (machine == m_pMachine)
        return;
    m_pMachine = machine;
    m_nButtonMask = machine ? machine->GetControlId() : 0;
    for (int row = 0; row < static_cast<int>(m_hDriveItems.size()); ++row)
        m_DriveList->SetCheck(m_hDriveItems[row], machine && RowMachine(row) == machine);
    if (!m_bSkipRelayout) {
        UpdateTickState();
        LayoutControls();
    }
    m_bSkipRelayout = false;
}

void CViewControl::ReleaseMachine(CMachine* gone, CMachine* next)
{
    if (!gone || m_pMachine != gone)
        return;
    // The row of the drive that goes keeps no tick of ours; the list is rebuilt once it has gone.
    m_pMachine = next != gone ? next : nullptr;
    for (int row = 0; row < static_cast<int>(m_hDriveItems.size()); ++row)
        if (RowMachine(row) == gone)
            m_DriveList->SetCheck(m_hDriveItems[row], false);
}

void CViewControl::UpdateTickState()
{
    m_nButtonMask = kAllSlots;
    Combo(kCommCombo)->clear();
    SetText(kOptionText, QString());
    const std::vector<CMachine*> ticked = TickedMachines();
    for (CMachine* machine : ticked)
        m_nButtonMask &= machine->GetControlId();
    const int count = static_cast<int>(ticked.size());
    if (count == 0) {
        m_nTickState = 0;
        m_nButtonMask = 0;
    }
    SetEnabled({kConnect, kDisconnect}, true);
    if (count == 1) {
        m_nTickState = 1;
        m_pMachine = ticked.front();
        ShowLink(m_pMachine);
        SetEnabled({kSendValue, kExport, kImport, kEnterValue, kLinkSettings, kCommCombo}, true);
        QComboBox* combo = Combo(kCommCombo);
        if (combo->count() == 0) {
            if (const CFunCodeData* data = m_pMachine->GetFunCodeData()) {
                for (int i = 0; i < data->commGroup.count; ++i)
                    if (const tagFunCodeParam* p = data->commGroup.GetParam(i))
                        combo->addItem(p->name);
            }
            combo->setCurrentIndex(-1);
        }
        if (combo->currentIndex() >= 0) {
            ShowOptionTexts(m_pMachine);
            SetEnabled({kEnterValue, kSendValue}, true);
        } else {
            SetEnabled({kEnterValue, kSendValue}, false);
        }
    } else {
        m_nTickState = count;
        if (count == 0)
            SetEnabled({kConnect, kDisconnect}, false);
        SetEnabled({kCommCombo}, false);
        for (int id : {kLinkKind, kLinkAddress, kLinkPort, kLinkPort2})
            SetText(id, QStringLiteral("-"));
        SetEnabled({kSendValue, kExport, kImport}, false);
        SetText(kOptionText, QString());
        SetEnabled({kEnterValue, kLinkSettings}, false);
    }
    update();
}

void CViewControl::ShowLink(CMachine* machine)
{
    const tagConverterInfo info = RecordOf(machine);
    if (info.nCommType == COMM_TYPE_ETHERNET_UDP) {
        SetText(kLinkKind, Text("IDS_CFindMachineDlg_str4"));
        SetText(kLinkAddress, Dotted(info.dwIP));
        SetText(kLinkPort, QString::number(info.nDataPort));
        SetText(kLinkPort2, QString::number(info.nOsciPort));
        SetText(kLinkPortLabel, Text("IDS_CViewControl_str8"));
        SetText(kLinkPort2Label, Text("IDS_CViewControl_str9"));
        SetShown({kLinkPort2, kLinkPort2Label}, true);
    } else if (info.nCommType == COMM_TYPE_MODBUS_TCP) {
        SetText(kLinkKind, QStringLiteral("Modbus-TCP"));
        SetText(kLinkAddress, Dotted(info.dwIP));
        SetText(kLinkPort, QString::number(info.nDataPort));
        SetText(kLinkPortLabel, Text("IDS_CViewControl_str8"));
        SetShown({kLinkPort2, kLinkPort2Label}, false);
    } else {
        SetText(kLinkKind, QStringLiteral("COM-%1").arg(info.nComPort));
        SetText(kLinkAddress, QString::number(info.nStation));
        SetText(kLinkPort, QStringLiteral("%1 %2 %3 %4")
                               .arg(info.nBaud)
                               .arg(info.nStopBits)
                               .arg(QChar::fromLatin1(info.cParity))
                               .arg(info.nDataBits));
        SetText(kLinkPortLabel, Text("IDS_CViewControl_str10"));
        SetShown({kLinkPort2, kLinkPort2Label}, false);
    }
}

const tagFunCodeParam* CViewControl::CommParam(CMachine* machine) const
{
    const int index = Combo(kCommCombo)->currentIndex();
    const CFunCodeData* data = machine ? machine->GetFunCodeData() : nullptr;
    return index >= 0 && data ? data->commGroup.GetParam(index) : nullptr;
}

void CViewControl::ShowOptionTexts(CMachine* machine)
{
    QString text;
    const int index = Combo(kCommCombo)->currentIndex();
    const CFunCodeData* data = machine ? machine->GetFunCodeData() : nullptr;
    if (data && index >= 0)
        for (const tagFunCodeOption* o = data->commGroup.GetOptionList(index); o; o = o->next.get())
            text += o->text + QStringLiteral("\r\n");
    SetText(kOptionText, text);
}

// ---------------------------------------------------------------------------------------------
// Layout: which controls a branch shows, and their texts

CViewControl::Branch CViewControl::BranchOf(const CMachine* machine) const
{
    if (!machine)
        return Branch::Other;
    const QString model = machine->GetModelName();
    if (model == QLatin1String("VQ7400"))
        return Branch::VQ7400;
    if (model == QLatin1String("uMPX"))
        return Branch::UMPX;
    return Branch::Other;
}

void CViewControl::LayoutControls()
{
    const Branch branch = BranchOf(m_pMachine);
    const bool one = m_nTickState == 1;
    const bool vq = branch == Branch::VQ7400;
    const bool mpx = branch == Branch::UMPX;
    for (int k = 0; k < kSlotCount; ++k) {
        const bool bypass = k >= kFirstBypassSlot;
        const bool byMask = (m_nButtonMask >> k) & 1;
        m_pButtons[k]->setVisible(byMask && (!bypass || (vq && one)));
    }
    SetShown({kValueLabel, kValueBox}, one);
    SetShown({kCommCombo, kValueText, kSendValue, kOptionText, kEnterValue}, branch == Branch::Other && one);
    SetShown({kRunState, kUnitState, kAlarmState, kChannelLabel, kChannelCombo}, (vq || mpx) && one);
    SetShown({kCabinetLabel, kCabinetCombo}, vq && one);
    SetShown({kFaultState, kSketch}, mpx);
    for (const Reference& r : kReferences)
        SetShown({r.label, r.edit, r.button}, mpx);
    SetShown({kPicture, kProgressBar}, false);

    SetText(1182, mpx ? Text("IDS_CViewControl_str26") : DialogText(1182));
    if (one) {
        SetText(kValueLabel, vq    ? Text("IDS_CViewControl_str13")
                             : mpx ? Text("IDS_CViewControl_str23")
                                   : DialogText(kValueLabel));
        SetText(kRunLabel, vq    ? Text("IDS_CViewControl_str12")
                           : mpx ? Text("IDS_CViewControl_str25")
                                 : DialogText(kRunLabel));
        if (vq || mpx) {
            SetText(kUnitState, Text("IDS_CViewControl_str22"));
            SetText(kChannelLabel, vq ? DialogText(kChannelLabel) : Text("IDS_CViewControl_str24"));
            FillOptionCombo(Combo(kChannelCombo), m_pMachine, 0, vq ? 1 : 0);
            ShowControlChannel();
        }
        if (vq)
            FillCabinetEntries();
    } else if (branch == Branch::Other) {
        SetText(kRunLabel, DialogText(kRunLabel));
    }
    LabelButtons();
}

void CViewControl::LabelButtons()
{
    const Branch branch = BranchOf(m_pMachine);
    const bool rectifier = m_pMachine && m_pMachine->GetModelName() == QLatin1String("VQ610RECTIFIER");
    auto dialogText = [this](int id) { SetText(id, DialogText(id)); };
    if (branch == Branch::VQ7400) {
        SetText(kValueLabel, Text("IDS_CViewControl_str13"));
        SetText(kRunLabel, Text("IDS_CViewControl_str12"));
        for (int id : {kUnitState, 1182, 1043, 1045, 1044, 1046, 1050, 1047, 1048})
            dialogText(id);
    } else if (branch == Branch::UMPX) {
        SetText(kValueLabel, Text("IDS_CViewControl_str23"));
        SetText(kRunLabel, Text("IDS_CViewControl_str25"));
        SetText(kUnitState, Text("IDS_CViewControl_str22"));
        SetText(1182, Text("IDS_CViewControl_str26"));
        SetText(1043, Text("IDS_CViewControl_str27"));
        SetText(1045, Text("IDS_CViewControl_str28"));
        SetText(1044, Text("IDS_CViewControl_str29"));
        SetText(1046, Text("IDS_CViewControl_str30"));
        SetText(1050, Text("IDS_CViewControl_str31"));
        SetText(1047, Text("IDS_CViewControl_str32"));
        SetText(1048, Text("IDS_CViewControl_str33"));
    } else {
        for (int id : {kValueLabel, kRunLabel, 1043, 1044, 1046, 1050, 1047})
            dialogText(id);
        if (rectifier) {
            SetText(1045, Text("IDS_VQ610RECTIFIER_CONTROL_str1"));
            SetText(1048, Text("IDS_VQ610RECTIFIER_CONTROL_str2"));
            SetText(1014, Text("IDS_VQ610RECTIFIER_CONTROL_str3"));
        } else {
            for (int id : {1045, 1048, 1014})
                dialogText(id);
        }
    }
}

void CViewControl::FillOptionCombo(QComboBox* combo, CMachine* machine, int group, int index)
{
    combo->clear();
    const CFunCodeData* data = machine ? machine->GetFunCodeData() : nullptr;
    const CFunCodeGroup* g = data ? data->GetGroup(group) : nullptr;
    if (!g)
        return;
    for (const tagFunCodeOption* o = g->GetOptionList(index); o; o = o->next.get())
        combo->addItem(o->text);
}

void CViewControl::ShowControlChannel()
{
    const Branch branch = BranchOf(m_pMachine);
    if (branch == Branch::Other)
        return;
    int channel;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        channel = branch == Branch::VQ7400 ? m_pMachine->controlChannel : m_pMachine->umpxControlChannel;
    }
    QComboBox* combo = Combo(kChannelCombo);
    combo->setCurrentIndex(channel >= 0 && channel < combo->count() ? channel : -1);
}

void CViewControl::FillCabinetEntries()
{
    QComboBox* combo = Combo(kCabinetCombo);
    int count = 0;
    if (m_pMachine) {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        count = m_pMachine->cabinetCount;
    }
    combo->clear();
    for (int i = 0; i < count; ++i)
        combo->addItem(i == 0 ? Text("IDS_CViewControl_str14").arg(i) : Text("IDS_CViewControl_str15").arg(i).arg(i));
    combo->setCurrentIndex(count > 0 ? 0 : -1);
}

void CViewControl::FillCabinetCombo()
{
    // The cabinet combo belongs to a single ticked VQ7400 panel drive; with several ticked it stays
    // hidden.
    const bool shown = m_nTickState == 1 && TickedCount() <= 1 && BranchOf(m_pMachine) == Branch::VQ7400;
    SetShown({kCabinetCombo, kCabinetLabel}, shown);
    int count = 0;
    if (m_pMachine) {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        count = m_pMachine->cabinetCount;
    }
    if (Combo(kCabinetCombo)->count() == count)
        return;
    FillCabinetEntries();
}

// ---------------------------------------------------------------------------------------------
// Status texts

QString CViewControl::LabelText(int id) const
{
    const QLabel* label = Label(id);
    return label ? label->text() : QString();
}

void CViewControl::SetLabelText(int id, const QString& text)
{
    QLabel* label = Label(id);
    if (label && label->text() != text)
        label->setText(text);
}

void CViewControl::SetAlarmRed(bool red)
{
    if (m_bAlarmRed == red)
        return;
    m_bAlarmRed = red;
    ApplyAlarmColour();
}

void CViewControl::ApplyAlarmColour()
{
    QLabel* label = Label(kAlarmState);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, m_bAlarmRed ? QColor(Qt::red) : QColor(Qt::black));
    label->setPalette(pal);
    label->update();
}

void CViewControl::RefreshStatusTexts()
{
    const Branch branch = BranchOf(m_pMachine);
    if (branch == Branch::Other)
        return;
    const bool mpx = branch == Branch::UMPX;
    if (m_pMachine->GetConnState() != MACHINE_STATE_CONNECTED) {
        SetLabelText(kRunState, Text("IDS_CMainFrame_str32"));
        SetLabelText(kUnitState, Text(mpx ? "IDS_CViewControl_str22" : "IDS_CFormviewUnit_str9"));
        SetLabelText(kAlarmState, DialogText(kAlarmState));
        SetAlarmRed(false);
        if (mpx)
            SetLabelText(kFaultState, DialogText(kFaultState));
        return;
    }
    SetLabelText(kRunState, Text("IDS_CMainFrame_str32") + m_pMachine->RunStateText());
    u16 unit, alarm, fault = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        if (mpx) {
            unit = m_pMachine->umpxWords[0];
            alarm = m_pMachine->umpxWords[1];
            fault = m_pMachine->umpxWords[2];
        } else {
            unit = m_pMachine->unitImage[0];
            alarm = m_pMachine->unitAlarmWords[0];
        }
    }
    if (mpx) {
        SetLabelText(kUnitState, Text(unit == 0   ? "IDS_CViewControl_str34"
                                      : unit == 1 ? "IDS_CViewControl_str35"
                                                  : "IDS_CViewControl_str22"));
        SetLabelText(kAlarmState, Text(alarm == 1 ? "IDS_CFormviewAlarmHandle_str8" : "IDS_CFormviewAlarmHandle_str9"));
        SetAlarmRed(alarm == 1);
        SetLabelText(kFaultState, Text(fault == 1 ? "IDS_CViewControl_str36" : "IDS_CViewControl_str37"));
    } else {
        SetLabelText(kUnitState, Text(unit == 0   ? "IDS_CFormviewUnit_str7"
                                      : unit == 1 ? "IDS_CFormviewUnit_str8"
                                                  : "IDS_CFormviewUnit_str9"));
        SetLabelText(kAlarmState, Text(alarm != 0 ? "IDS_CFormviewAlarmHandle_str8" : "IDS_CFormviewAlarmHandle_str9"));
        SetAlarmRed(alarm != 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Run commands

void CViewControl::SendRunCommand(int type)
{
    const int n = TickedCount();
    const bool connected = AllTickedConnected();
    const bool jog = type == 3 || type == 4;
    if (!connected && type != 8) {
        // A held jog ends before a message takes the press away.
        EndJogPress();
        if (jog) {
            KXMessageBox(Text(n > 1 ? "IDS_CViewControl_str20" : "IDS_CViewControl_str21"), MsgButtons::Ok,
                         MsgIcon::Warning, this);
            return;
        }
        if (n > 1) {
            if (KXMessageBox(Text("IDS_CViewControl_str3"), MsgButtons::YesNo, MsgIcon::Question, this) !=
                MsgAnswer::Yes)
                return;
        } else {
            KXMessageBox(Text("IDS_CViewControl_str21"), MsgButtons::Ok, MsgIcon::Warning, this);
            return;
        }
    }
    for (CMachine* machine : TickedMachines())
        machine->WriteControlWord(static_cast<u16>(type));
}

void CViewControl::WriteMpxCommand(int reg)
{
    if (m_pMachine->GetConnState() != MACHINE_STATE_CONNECTED) {
        KXMessageBox(Text("IDS_CViewControl_str20"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    m_pMachine->WriteValue(reg, 1);
}

void CViewControl::OnForwardJog()
{
    switch (BranchOf(m_pMachine)) {
    case Branch::UMPX: WriteMpxCommand(kMpxJog); break;
    case Branch::VQ7400: break; // pressed and released
    case Branch::Other:
        SendRunCommand(3);
        SendRunCommand(8);
        break;
    }
}

void CViewControl::OnReverseJog()
{
    switch (BranchOf(m_pMachine)) {
    case Branch::UMPX: WriteMpxCommand(kMpxJog); break;
    case Branch::VQ7400: break;
    case Branch::Other:
        SendRunCommand(4);
        SendRunCommand(8);
        break;
    }
}

void CViewControl::OnForwardRun()
{
    if (BranchOf(m_pMachine) == Branch::UMPX)
        WriteMpxCommand(kMpxRun);
    else
        SendRunCommand(1);
}

void CViewControl::OnReverseRun()
{
    if (BranchOf(m_pMachine) == Branch::UMPX)
        WriteMpxCommand(kMpxRun);
    else
        SendRunCommand(2);
}

void CViewControl::OnCoastStop()
{
    if (BranchOf(m_pMachine) == Branch::UMPX)
        WriteMpxCommand(kMpxCoastStop);
    else
        SendRunCommand(6);
}

void CViewControl::OnDecelStop()
{
    if (BranchOf(m_pMachine) == Branch::UMPX)
        WriteMpxCommand(kMpxStop);
    else
        SendRunCommand(5);
}

void CViewControl::OnFaultReset()
{
    if (BranchOf(m_pMachine) == Branch::UMPX)
        WriteMpxCommand(kMpxReset);
    else
        SendRunCommand(7);
}

void CViewControl::OnJogStop() { SendRunCommand(8); }
void CViewControl::OnPreExcitation() { SendRunCommand(9); }

void CViewControl::OnJogPressed(int type)
{
    if (BranchOf(m_pMachine) != Branch::VQ7400)
        return;
    jogHeld_ = true;
    SendRunCommand(type);
}

void CViewControl::EndJogPress()
{
    if (!jogHeld_)
        return;
    jogHeld_ = false;
    SendRunCommand(8);
}

bool CViewControl::eventFilter(QObject* watched, QEvent* event)
{
    // A held jog button that loses its press otherwise than by its release ends the jog as well.
    if (jogHeld_ && (watched == Button(1043) || watched == Button(1044))) {
        const auto* button = static_cast<QPushButton*>(watched);
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::FocusOut: EndJogPress(); break;
        case QEvent::EnabledChange:
            if (!button->isEnabled())
                EndJogPress();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CViewControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        EndJogPress();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Connect and disconnect

void CViewControl::OnConnect()
{
    for (CMachine* machine : TickedMachines()) {
        const tagConverterInfo info = RecordOf(machine);
        if (info.nCommType == COMM_TYPE_ETHERNET_UDP) {
            machine->SetAddress(static_cast<u32>(info.dwIP));
            machine->ConnectUdp(static_cast<u16>(info.nDataPort), static_cast<u16>(info.nOsciPort));
        } else if (info.nCommType == COMM_TYPE_MODBUS_TCP) {
            machine->SetAddress(static_cast<u32>(info.nStation));
            machine->ConnectModbusTcp(static_cast<u32>(info.dwIP), static_cast<u16>(info.nDataPort),
                                      static_cast<u16>(info.nStation));
        } else {
            machine->SetAddress(static_cast<u32>(info.nStation));
            tagSerialInfo serial;
            serial.nPort = info.nComPort;
            serial.nBaud = info.nBaud;
            serial.nDataBits = info.nDataBits;
            serial.nStopBits = info.nStopBits;
            serial.cParity = info.cParity;
            machine->ConnectSerial(serial);
        }
        machine->SetConverterFile(machine->GetConverterFile());
    }
}

void CViewControl::OnDisconnect()
{
    for (CMachine* machine : TickedMachines())
        machine->Disconnect();
}

// ---------------------------------------------------------------------------------------------
// Communication parameter and references

void CViewControl::OnCommParamChange()
{
    m_nButtonMask = kAllSlots;
    const std::vector<CMachine*> ticked = TickedMachines();
    for (CMachine* machine : ticked)
        m_nButtonMask &= machine->GetControlId();
    SetText(kValueText, QString());
    if (ticked.size() != 1)
        return;
    if (Combo(kCommCombo)->currentIndex() < 0) {
        SetText(kOptionText, QString());
        SetEnabled({kEnterValue, kSendValue}, false);
    } else {
        ShowOptionTexts(ticked.front());
        SetEnabled({kEnterValue, kSendValue}, true);
    }
    update();
}

double CViewControl::LimitOf(CMachine* machine, const tagFunCodeParam& p, bool upper) const
{
    const tagFunCodeLimit& limit = upper ? p.maxLimit : p.minLimit;
    if (limit.isParam) {
        const int group = limit.value / 0x10000;
        const int index = limit.value % 0x10000;
        return machine->GetValue(group, index) / static_cast<double>(ScaleMagnitude(p.scale));
    }
    double v = 0;
    if (!ParseNumber(upper ? p.maxVal : p.minVal, &v))
        return upper ? 65535 : 0;
    return v;
}

void CViewControl::OnInputValue()
{
    if (Combo(kCommCombo)->currentIndex() < 0)
        return;
    const CKivoraApp* app = GetKivoraApp();
    for (CMachine* machine : TickedMachines()) {
        const tagFunCodeParam* p = CommParam(machine);
        if (!p)
            continue;
        CDlgSetHex dlg;
        dlg.SetLanHandlePoint(app ? app->GetLanHandle() : nullptr);
        dlg.setType(p->showLevel);
        dlg.setLimit(LimitOf(machine, *p, true), LimitOf(machine, *p, false));
        if (dlg.DoModal() == QDialog::Accepted) {
            SetText(kValueText, dlg.GetValue());
            update();
            return;
        }
    }
}

bool CViewControl::CheckAndWrite(CMachine* machine, int group, int index, const tagFunCodeParam& p, int reg,
                                 const QString& text, double value)
{
    const QString checked =
        p.showLevel == 2 ? QStringLiteral("0X%1").arg(static_cast<qlonglong>(value), 0, 16).toUpper() : text;
    tagLimitValue record =
        CheckParameterValue(group, index, checked, machine->GetModelName(), machine->GetModelVersion(), reg);
    if (!record.valid) {
        KXMessageBox(Text("IDS_CMachine_str27"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    if (record.limitIsParam) {
        record.oldText = machine->ValueTextByAddress(reg);
        machine->CheckDependentLimits(record);
        return true;
    }
    machine->WriteValue(reg, ScaledRawValue(value, p.scale));
    return true;
}

void CViewControl::OnSetCommValue()
{
    const QString text = LabelText(kValueText);
    if (text.isEmpty()) {
        KXMessageBox(Text("IDS_CViewControl_str11"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    double value = 0;
    if (!ParseNumber(text, &value)) {
        KXMessageBox(Text("IDS_CMachine_str27"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    if (Combo(kCommCombo)->currentIndex() < 0)
        return;
    for (CMachine* machine : TickedMachines()) {
        const tagFunCodeParam* p = CommParam(machine);
        if (!p)
            continue;
        CheckAndWrite(machine, -1, -1, *p, p->ethAddr, text, value);
    }
}

void CViewControl::OnSetReference(int button)
{
    const Reference* ref = nullptr;
    for (const Reference& r : kReferences)
        if (r.button == button)
            ref = &r;
    if (!ref || !m_pMachine)
        return;
    const QString text = static_cast<QLineEdit*>(Control(ref->edit))->text().trimmed();
    if (text.isEmpty()) {
        KXMessageBox(Text("IDS_CViewControl_str11"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    double value = 0;
    const CFunCodeData* data = m_pMachine->GetFunCodeData();
    const tagFunCodeParam* p = data ? data->GetParam(0, ref->index) : nullptr;
    if (!p || !ParseNumber(text, &value)) {
        KXMessageBox(Text("IDS_CMachine_str27"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    CheckAndWrite(m_pMachine, 0, ref->index, *p, ref->reg, text, value);
}

// ---------------------------------------------------------------------------------------------
// Bypass switching and control channel

void CViewControl::OnBypassButton(int step)
{
    if (!AllTickedConnected()) {
        KXMessageBox(Text("IDS_CViewControl_str21"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    // Without a chosen cabinet there is no step to send.
    const int cabinet = Combo(kCabinetCombo)->currentIndex();
    if (cabinet < 0) {
        KXMessageBox(Text("IDS_CViewControl_str46"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    const auto word = static_cast<u16>(((cabinet << 8) | step) & 0xFFFF);
    for (CMachine* machine : TickedMachines())
        machine->WriteValue(kBypassRegister, word);
}

void CViewControl::OnControlChannelChange(int index)
{
    if (index < 0)
        return;
    for (CMachine* machine : TickedMachines()) {
        const QString model = machine->GetModelName();
        if (model == QLatin1String("VQ7400"))
            machine->WriteValue(kVq7400ChannelRegister, static_cast<u16>(index));
        else if (model == QLatin1String("uMPX"))
            machine->WriteValue(kMpxChannelRegister, static_cast<u16>(index));
    }
}

// ---------------------------------------------------------------------------------------------
// Link settings, reading all parameters, progress

void CViewControl::OnLinkSettings()
{
    const std::vector<CMachine*> ticked = TickedMachines();
    if (ticked.empty() || !LinkDialog())
        return;
    if (LinkDialog()(this, ticked.front())) {
        UpdateTickState();
        LayoutControls();
    }
}

bool CViewControl::ReadAllWithProgress()
{
    // The parameter window shows the main frame's current drive.
    CMachine* machine = shellviews::ParaTab() ? GetMachineManager()->GetCurrentMachine() : nullptr;
    if (!machine || m_pProgressDlg)
        return false;
    const CKivoraApp* app = GetKivoraApp();
    m_pProgressDlg = new CDlgProgress(this, app ? app->GetLanHandle() : nullptr);
    machine->UploadAll();
    int total;
    {
        std::lock_guard<std::recursive_mutex> guard(machine->Lock());
        total = machine->GetTransferResultCount();
    }
    m_pProgressDlg->AddTotal(total);
    m_pProgressDlg->SetCancelAllowed(true);
    // A block may be sent several times before it is answered: the dialog waits for all of them.
    m_pProgressDlg->SetTimeOut(CMachine::kTransferSends * CMachine::kTransferTimeOutMs + 2 * GetComTimeOut() + 100);
    m_pProgressDlg->DoModal();
    const bool done = m_pProgressDlg->IsDone();
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
    return done;
}

void CViewControl::OnDownloadProgress(int position)
{
    if (!m_pProgressDlg)
        return;
    if (position < 0)
        m_pProgressDlg->reject();
    else
        m_pProgressDlg->SetPos(position);
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void CViewControl::SetShown(std::initializer_list<int> ids, bool shown)
{
    for (int id : ids)
        if (QWidget* w = Control(id))
            w->setVisible(shown);
}

void CViewControl::SetEnabled(std::initializer_list<int> ids, bool enabled)
{
    for (int id : ids)
        if (QWidget* w = Control(id))
            w->setEnabled(enabled);
}

void CViewControl::SetText(int id, const QString& text)
{
    QWidget* w = Control(id);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != text)
            label->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(text);
    }
}
