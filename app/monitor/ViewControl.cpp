/*
 * Runs the control panel: a list of drives with ticks on the left and, to its right, controls that
 * act on the ticked drives or on the panel drive m_pMachine. UpdateTickState turns the ticks into
 * m_nTickState, m_nButtonMask and, with one tick, m_pMachine; LayoutControls then shows, places
 * and labels the controls from these three, so it has to run second. Run commands and values pass
 * through SendToConnected, while the command buttons of a uMPX write registers of the panel drive.
 * In the other direction the refresh methods copy words of the panel drive under its lock and put
 * them into labels, read-outs and the sketch. For a VQ150PRO a timer moves the progress bar and
 * the pictures until another kind of drive takes its place.
 */
#include "ViewControl.h"

#include "DiagramSketch.h"
#include "DlgProgress.h"
#include "DlgSetHex.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "LimitCheck.h"
#include "MachineManager.h"
#include "MonitorKit.h"
#include "ModelQuirks.h"
#include "ScaledValue.h"
#include "SoftSettings.h"
#include "TreeListCtrl.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStringList>
#include <QStylePainter>

#include <algorithm>
#include <mutex>

namespace {

// A push button that paints a text too long for it in a smaller font instead of cutting it.
class CFitButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QFont fitted = FittedButtonFont(this);
        painter.setFont(fitted);
        // The style measures the text with the option's metrics while the painter draws with its
        // own font. Both have to be the fitted font, or the text would be centred for the old
        // size.
        option.fontMetrics = QFontMetrics(fitted);
        painter.drawControl(QStyle::CE_PushButton, option);
    }
};

// The panel that GetViewControl returns, null before one is built. The constructor sets it last,
// and the destructor clears it only while it still points to the panel being destroyed, so a newer
// panel built in the meantime stays registered.
CViewControl* g_viewControl = nullptr;

// A label with the list to its right: the label at its place, at least as wide as given and as
// wide as its text needs; the list keeps its right edge and starts no further left than the end of
// the label's text, so that it never covers it ("Control channel:"), and is as wide as its longest
// entry needs.
void PlaceLabelAndList(QWidget* label, QRect at, QWidget* list, QRect listAt)
{
    const auto* text = qobject_cast<QLabel*>(label);
    // The width the text takes plus 2 pixels, or 0 for a widget that is no label, in which case
    // label and list keep the places given.
    const int need = text ? text->fontMetrics().horizontalAdvance(text->text()) + 2 : 0;
    at.setWidth(std::max(at.width(), need));
    label->setGeometry(at);
    // setLeft moves the left edge alone, so the right edge stays. A label at 240 whose text needs
    // 132 pixels moves a list at 340 with width 150 to 372, where 118 pixels are left; the combo
    // may then grow to the right again.
    if (listAt.left() < at.left() + need)
        listAt.setLeft(at.left() + need);
    // A list whose longest entry needs more room than its width grows to the right.
    if (auto* combo = qobject_cast<QComboBox*>(list))
        listAt.setWidth(std::max(listAt.width(), monitorkit::ComboWidthForEntries(combo)));
    list->setGeometry(listAt);
}

CViewControl::LinkSettingsDialog& LinkDialog()
{
    // One dialog function shared by all panels, created at its first use so that
    // SetLinkSettingsDialog can be called before a panel exists. It is empty until then, and
    // OnLinkSettings tests for that before calling it.
    static CViewControl::LinkSettingsDialog dialog;
    return dialog;
}

using monitorkit::kBackground;
// Slots 0 to 8 are the run buttons, the bits 0x1FF of the button mask that LayoutControls tests
// for a VQ150PRO. The two have to change together.
constexpr int kRunSlots = 9;
// The widest a uMPX stop button may be in its row.
constexpr int kStopRowWidth = 90;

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

// The anchor of the lower part: the template's place of label 1034.
constexpr int kAnchorLeft = 240;
constexpr int kAnchorTop = 200;

// The VQ150PRO read-outs, row by row, left pair first: label, its text, edit.
struct Readout {
    int label;
    const char* key;
    int edit;
};
constexpr Readout kReadouts[] = {
    {1262, "IDS_CViewControl_str38", 1265}, // angle
    {1263, "IDS_CViewControl_str39", 1266}, // status item 39
    {1264, "IDS_CViewControl_str40", 1267}, // status item 40
    {1268, "IDS_CViewControl_str41", 1271}, // status item 1, scaled
    {1269, "IDS_CViewControl_str42", 1272}, // status item 2, scaled
    {1270, "IDS_CViewControl_str43", 1273}, // status item 6
    {1274, "IDS_CViewControl_str44", 1276}, // status item 28
    {1275, "IDS_CViewControl_str45", 1277}, // status item 26, scaled
};

// Timer 1: the VQ150PRO progress picture and bar.
constexpr int kPictureTimer = 1;
constexpr int kPictureTimerMs = 50;
// The progress total is the sum of these parameters of group 10: P10.03, P10.05, ..., P10.33.
constexpr int kProgressGroup = 10;
constexpr int kFirstSegment = 3;
// OnTimer steps from the first to the last index by 2, which makes 16 parameters.
constexpr int kLastSegment = 33;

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
    // Shifted as unsigned, because a signed address with its top bit set would give a negative
    // first part: 0xC0000000 has to start with 192, not with -64.
    const auto a = static_cast<std::uint32_t>(ip);
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

// Returns a copy taken under the drive's lock, so that callers can read the record at leisure
// without holding it. A drive without a configuration file gives a default record; the drive
// itself must not be null.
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
        // A negative result counts as a failure, and the length test refuses a bare "0x" that has
        // no digits. In both cases the caller's value is left untouched.
        const int v = CMachineManager::HexTextToInt(text);
        if (v < 0 || text.size() <= 2)
            return false;
        *value = v;
        return true;
    }
    // The C locale keeps the decimal point a point whatever language the system uses. This branch
    // writes to the value even when the text is no number, so callers have to go by the result and
    // not by the value.
    bool ok = false;
    *value = QLocale::c().toDouble(text, &ok);
    return ok;
}

} // namespace

CViewControl* GetViewControl() { return g_viewControl; }

// The order matters: pictures and timer are prepared, the controls created, and only then is the
// panel made known through g_viewControl and the shell, so that nobody who finds it there meets a
// panel without controls.
CViewControl::CViewControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Control"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorRefToQColor(kBackground));
    setPalette(pal);
    // The VQ150PRO pictures under the program folder: a run picture per quarter and frame, a stop
    // picture per quarter and the finish picture.
    const CKivoraApp* app = GetKivoraApp();
    QString programDir = app ? app->GetAppDir() : QString();
    if (programDir.isEmpty())
        programDir = QCoreApplication::applicationDirPath();
    const QString pictures = QDir::cleanPath(programDir + QStringLiteral("/Pic/VQ150PRO")) + QLatin1Char('/');
    // Run pictures are keyed by quarter * 10 + frame, 11 to 43, and stop pictures by the quarter
    // alone. Quarter 2 with frame 3 is key 23 and the name Status_Run2_3.bmp. OnTimer builds its
    // keys the same way.
    for (int quarter = 1; quarter <= 4; ++quarter) {
        for (int frame = 1; frame <= 3; ++frame)
            m_RunPictures[quarter * 10 + frame] =
                pictures + QStringLiteral("Status_Run%1_%2.bmp").arg(quarter).arg(frame);
        m_StopPictures[quarter] = pictures + QStringLiteral("Stop%1.bmp").arg(quarter);
    }
    m_strFinishPicture = pictures + QStringLiteral("Finish.bmp");
    // Only the interval is set here. SetMachine starts the timer when a VQ150PRO becomes the panel
    // drive, and OnTimer stops it at the first tick that finds another drive.
    m_timer.setInterval(kPictureTimerMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(kPictureTimer); });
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

void CViewControl::SetHost(QWidget* host)
{
    // The host's viewport, not the panel, tells how much can be seen once the panel scrolls. Its
    // resize events reach eventFilter, which then folds or unfolds the bands; a host that is no
    // scroll area leaves ArrangeBands with the panel's own height.
    m_Host = host;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(host))
        area->viewport()->installEventFilter(this);
}

QString CViewControl::Text(const char* key) const { return ShellText(key); }

QString CViewControl::DialogText(int id) const
{
    // Without the application or its language handle the text is empty, and SetText with it then
    // clears the control's text.
    const CKivoraApp* app = GetKivoraApp();
    if (!app || !app->GetLanHandle())
        return QString();
    return app->GetLanHandle()->LoadIniString(QStringLiteral("IDD%1_%2").arg(kDialogId).arg(id));
}

// ---------------------------------------------------------------------------------------------
// Creation

// The template's rectangles in client pixels. The lower part hangs from label 1034 (A) and group
// box 1035 (B); the layout moves what depends on the model from there.
QRect CViewControl::TemplateRect(int id)
{
    // The table is searched first, then the read-outs and the slot buttons are calculated from
    // their position in the arrays. An id found in none of them gives a null rectangle, which
    // PlaceAtTemplate takes as "leave it where it is"; the unlock button is such a case.
    struct Place {
        int id;
        QRect rect;
    };
    static const Place kPlaces[] = {
        // Link of the single ticked drive, connect, disconnect, link settings.
        {1180, {230, 5, 340, 160}},
        {1143, {240, 25, 110, 22}},
        {kLinkKind, {355, 25, 205, 22}},
        {1145, {240, 50, 110, 22}},
        {kLinkAddress, {355, 50, 205, 22}},
        {kLinkPortLabel, {240, 75, 110, 22}},
        {kLinkPort, {355, 75, 205, 22}},
        {kLinkPort2Label, {240, 100, 110, 22}},
        {kLinkPort2, {355, 100, 205, 22}},
        {kConnect, {240, 128, 100, 28}},
        {kDisconnect, {345, 128, 100, 28}},
        {kLinkSettings, {450, 128, 110, 28}},
        // Parameter file, and the states of the panel drive.
        {1181, {580, 5, 300, 60}},
        {kExport, {590, 25, 135, 28}},
        {kImport, {735, 25, 135, 28}},
        {kRunState, {580, 75, 300, 20}},
        {kUnitState, {580, 97, 300, 20}},
        {kAlarmState, {580, 119, 300, 20}},
        {kFaultState, {580, 141, 300, 20}},
        {1182, {240, 172, 640, 20}},
        // The value box: the communication parameter, or the model's own controls.
        {kValueLabel, {kAnchorLeft, kAnchorTop, 300, 18}},
        {kValueBox, {kAnchorLeft - 10, kAnchorTop + 18, 536, 190}},
        {kCommCombo, {240, 240, 300, 26}},
        {kValueText, {240, 274, 180, 26}},
        {kEnterValue, {430, 273, 110, 28}},
        {kSendValue, {550, 273, 100, 28}},
        {kOptionText, {240, 308, 516, 95}},
        {kChannelLabel, {250, 455, 100, 30}},
        {kChannelCombo, {340, 450, 150, 30}},
        {kCabinetLabel, {250, 285, 100, 30}},
        {kCabinetCombo, {340, 280, 150, 30}},
        {kSketch, {555, 218, 330, 190}},
        {kPicture, {552, 228, 306, 140}},
        {kProgressBar, {552, 376, 306, 22}},
        // Run commands.
        {kRunLabel, {kAnchorLeft, kAnchorTop + 210, 300, 18}},
        {kRunBox, {kAnchorLeft - 10, kAnchorTop + 228, 536, 100}},
        {1250, {235, 443, 120, 30}},
        {1252, {365, 440, 60, 26}},
        {1251, {435, 438, 60, 30}},
        {1253, {235, 483, 120, 30}},
        {1254, {365, 480, 60, 26}},
        {1255, {435, 478, 60, 30}},
        {1256, {235, 523, 120, 30}},
        {1257, {365, 520, 60, 26}},
        {1258, {435, 518, 60, 30}},
    };
    for (const Place& p : kPlaces)
        if (p.id == id)
            return p.rect;
    // Read-outs: four rows of two pairs.
    for (int k = 0; k < 8; ++k) {
        // Read-out 3 stands in the second column of the second row: its label at 240 + 150 = 390
        // and 200 + 35 + 40 = 275, its edit 85 further right and 2 higher. LayoutReadouts repeats
        // these offsets from the anchor's real place, so a change belongs in both.
        const QPoint at(kAnchorLeft + (k % 2) * 150, kAnchorTop + 35 + 40 * (k / 2));
        if (kReadouts[k].label == id)
            return QRect(at, QSize(80, 40));
        if (kReadouts[k].edit == id)
            return QRect(at + QPoint(85, -2), QSize(60, 25));
    }
    // Run buttons in a four-column grid under the run label, bypass steps from the third cell of a
    // grid in the value box.
    for (int k = 0; k < kSlotCount; ++k) {
        if (kSlotIds[k] != id)
            continue;
        // A run slot's own number is its cell, while the bypass slots start at cell 2 to leave two
        // cells for the cabinet label and list. Slot 5 lands at 240 + 130 - 3 = 367, 200 + 248 +
        // 40 = 488; the first bypass slot at 497, 278.
        const int n = k < kFirstBypassSlot ? k : k - kFirstBypassSlot + 2;
        const int top = kAnchorTop + (k < kFirstBypassSlot ? 248 : 78);
        return QRect(kAnchorLeft + (n % 4) * 130 - 3, top + (n / 4) * 40, 100, 30);
    }
    return QRect();
}

void CViewControl::CreateControls()
{
    // Enters a control under its id in controls_, the table that Control, Label, Button and Combo
    // search. A control that skips this step cannot be found by SetText, SetShown or the layout.
    auto tag = [this](QWidget* w, int id) {
        w->setProperty("ctrlId", id);
        w->setObjectName(QStringLiteral("c%1").arg(id));
        controls_[id] = w;
        return w;
    };
    auto label = [&](int id) { return static_cast<QLabel*>(tag(new QLabel(this), id)); };
    auto button = [&](int id) { return static_cast<QPushButton*>(tag(new CFitButton(this), id)); };
    auto combo = [&](int id) { return static_cast<QComboBox*>(tag(new QComboBox(this), id)); };
    auto box = [&](int id) { return static_cast<QGroupBox*>(tag(new QGroupBox(this), id)); };

    // Group boxes first, so that every control inside one lies above it.
    for (int id : {1180, 1181, kValueBox, kRunBox})
        box(id);
    // The sketch area is drawn by the panel itself: a transparent control that only gives the place.
    tag(new QWidget(this), kSketch);

    m_DriveList = new CTreeListCtrl(this, 0, kListId);
    // The rectangle is provisional: OnSize gives the list its place and height with each resize of
    // the panel.
    m_DriveList->Create(0x5080110C, QRect(0, 0, 200, std::max(height(), 100)), this, kListId);
    m_DriveList->InsertColumn(0, Text("IDS_CViewControl_str1"), LVCFMT_CENTER, -1, 0x8000);
    m_DriveList->SetExtendedStyle(0xF0000);
    m_DriveList->SetUserDataSize(256);
    m_DriveList->SetColor(TLC_ODDROW, kBackground);
    m_DriveList->SetColor(TLC_EVENROW, kBackground);
    m_DriveList->SetBkColor(kBackground);
    m_DriveList->setProperty("ctrlId", kListId);
    // The right-click point comes in the coordinates of the list's viewport and has to be mapped
    // to the screen before a menu can open there. The list is a child of the panel, so the
    // captured pointer outlives the handler's use.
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

    for (int id : {1143, kLinkKind, 1145, kLinkAddress, kLinkPortLabel, kLinkPort, kLinkPort2Label, kLinkPort2,
                   kRunState, kUnitState, kAlarmState, kFaultState, 1182, kValueLabel, kValueText, kOptionText,
                   kChannelLabel, kCabinetLabel, kRunLabel})
        label(id);
    for (int id : {kConnect, kDisconnect, kLinkSettings, kExport, kImport, kEnterValue, kSendValue})
        button(id);
    for (int id : {kCommCombo, kChannelCombo, kCabinetCombo})
        combo(id);
    for (const Reference& r : kReferences) {
        label(r.label);
        tag(new QLineEdit(this), r.edit);
        button(r.button);
    }
    for (const Readout& r : kReadouts) {
        label(r.label)->setWordWrap(true);
        auto* edit = static_cast<QLineEdit*>(tag(new QLineEdit(this), r.edit));
        edit->setReadOnly(true);
    }
    static_cast<QLabel*>(controls_[kOptionText])->setWordWrap(true);
    static_cast<QLabel*>(controls_[kOptionText])->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    static_cast<QLabel*>(controls_[kValueText])->setFrameShape(QFrame::StyledPanel);
    for (int k = 0; k < kSlotCount; ++k) {
        // Position k in m_pButtons, kSlotIds and kSlotValues is one and the same slot, and bit k
        // of m_nButtonMask decides whether it shows. The buttons start hidden because no drive has
        // given a mask yet.
        m_pButtons[k] = button(kSlotIds[k]);
        m_pButtons[k]->hide();
    }
    tag(new QLabel(this), kPicture);
    auto* bar = new QProgressBar(this);
    bar->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into a busy indicator, so it starts with 0 to 1 until
    // OnTimer knows the total.
    bar->setRange(0, 1);
    bar->setValue(0);
    tag(bar, kProgressBar);
    // The unlock button of the template is never shown: the panel offers no unlock command.
    button(kUnlock)->hide();

    // Statics are drawn transparent over the panel's background, their text black (the alarm
    // state red while the alarm is on).
    for (const auto& [id, w] : controls_)
        if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setAutoFillBackground(false);
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, Qt::black);
            l->setPalette(pal);
        }
    // Has to follow the creation of the controls, since it walks through controls_. The first
    // layout then measures from the places given here: label 1034 and box 1035 are the origin of
    // nearly all it calculates, and the size of the box is remembered.
    PlaceAtTemplate();
    for (int id : {kSketch, kPicture, kProgressBar})
        controls_[id]->hide();
    for (const Readout& r : kReadouts)
        SetShown({r.label, r.edit}, false);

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
    onClick(kExport, &CViewControl::OnExportFunctionCodes);
    onClick(kImport, &CViewControl::OnImportFunctionCodes);
    for (int k = kFirstBypassSlot; k < kSlotCount; ++k)
        connect(m_pButtons[k], &QPushButton::clicked, this, [this, k] { OnBypassButton(kSlotValues[k]); });
    for (const Reference& r : kReferences)
        connect(Button(r.button), &QPushButton::clicked, this, [this, id = r.button] { OnSetReference(id); });
    // activated is sent for a choice by the user and not for setCurrentIndex. When
    // ShowControlChannel or a refill selects an entry, nothing is written back to a drive; with
    // currentIndexChanged each refresh would send a command.
    connect(Combo(kCommCombo), &QComboBox::activated, this, [this] { OnCommParamChange(); });
    connect(Combo(kChannelCombo), &QComboBox::activated, this, [this](int index) { OnControlChannelChange(index); });
    // The jog of a VQ7400 lasts while its button is held.
    connect(Button(1043), &QPushButton::pressed, this, [this] { OnJogPressed(3); });
    // These two buttons have a click handler as well. OnJogPressed does nothing unless the panel
    // drive is a VQ7400, and the click handlers do nothing if it is one, so a press leads to one
    // kind of jog and not to both.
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
    // Gives null for an id that CreateControls did not enter, and the typed versions below also
    // for a control of another kind. The layout uses many results without a test, so the ids it
    // names have to be created first.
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

QString CViewControl::RunPicture(int key) const
{
    // An unknown key gives an empty path. DrawPicture ignores such a path, so the picture on
    // screen stays.
    const auto it = m_RunPictures.find(key);
    return it == m_RunPictures.end() ? QString() : it->second;
}

QString CViewControl::StopPicture(int quarter) const
{
    const auto it = m_StopPictures.find(quarter);
    return it == m_StopPictures.end() ? QString() : it->second;
}

void CViewControl::PlaceAtTemplate()
{
    for (const auto& [id, w] : controls_) {
        const QRect r = TemplateRect(id);
        if (!r.isNull())
            w->setGeometry(r);
    }
}

void CViewControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

// The drive list keeps to the left of the anchor and takes the whole height.
void CViewControl::OnSize()
{
    if (!m_DriveList)
        return;
    const QWidget* anchor = Control(kValueLabel);
    // With label 1034 at its template place of 240 the list starts at 10 and ends at 210, short of
    // the value box at 230.
    const int left = anchor ? anchor->geometry().left() : 230;
    m_DriveList->setGeometry(left - 230, 0, 200, height());
}

// ---------------------------------------------------------------------------------------------
// Drive list and ticks

CMachine* CViewControl::RowMachine(int row) const { return GetMachineManager()->GetMachine(row); }

// Rows are tied to drives by position alone: row i is drive i of the manager, which is how
// RowMachine finds it again. So the list has to be rebuilt after the manager's drives change.
// Drives beyond kMaxRows get no row and cannot be ticked.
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
        // The panel drive keeps its tick over a rebuild; the ticks of other drives are gone with
        // the old rows. If the panel drive has left the project, the list comes back without a
        // tick.
        if (machine == m_pMachine)
            m_DriveList->SetCheck(item, true);
    }
    UpdateTickState();
    LayoutControls();
    for (int id : {1175, 1039, 1180, 1138, 1139, 1182, 1140, 1176, 1181, 1143, 1145, 1147, 1148, 1121})
        SetText(id, DialogText(id));
    for (const Reference& r : kReferences)
        SetText(r.button, DialogText(kSendValue));
    // Has to come after the loops above: they give label 1182 the dialog's text, which a uMPX
    // replaces with its own here.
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
    // The drives come in row order, and a row for which the manager gives no drive is left out. So
    // the result can be shorter than TickedCount, which counts the ticks themselves.
    std::vector<CMachine*> out;
    for (int row = 0; row < static_cast<int>(m_hDriveItems.size()); ++row)
        if (m_DriveList->GetCheck(m_hDriveItems[row]))
            if (CMachine* machine = RowMachine(row))
                out.push_back(machine);
    return out;
}

bool CViewControl::AllTickedConnected() const
{
    // With no tick at all this is true, so callers go on without a "not connected" message and
    // then send to an empty list.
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
    // A click beside the rows changes no tick and is ignored. Otherwise the click may have made
    // another drive the panel drive, which is why the status texts are renewed after the layout
    // and not left to the next message of the drive.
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

// Makes a drive the panel drive and the one ticked row; null takes all ticks away. For the drive
// already shown it returns at once and leaves the ticks, and also m_bSkipRelayout, as they are.
void CViewControl::SetMachine(CMachine* machine)
{
    if (machine == m_pMachine)
        return;
    m_pMachine = machine;
    if (IsVq150Pro(machine)) {
        // The progress total comes from group 10; the pictures move with timer 1.
        machine->ReadGroup(kProgressGroup, 0);
        m_timer.start();
    }
    m_nButtonMask = machine ? machine->GetControlId() : 0;
    // The test for null keeps a row without a drive from matching a null panel drive, as two null
    // pointers would be equal.
    for (int row = 0; row < static_cast<int>(m_hDriveItems.size()); ++row)
        m_DriveList->SetCheck(m_hDriveItems[row], machine && RowMachine(row) == machine);
    if (!m_bSkipRelayout) {
        UpdateTickState();
        LayoutControls();
    }
    // The flag holds for one change of drive: it suppresses the tick state and layout above once
    // and is then cleared.
    m_bSkipRelayout = false;
}

void CViewControl::ReleaseMachine(CMachine* gone, CMachine* next)
{
    // Runs while the leaving drive is still in the manager, since its row is found through
    // RowMachine. The next drive gets no tick here; RebuildDriveList sets it once it finds
    // m_pMachine among its rows. Naming the leaving drive itself as the next one leaves the panel
    // without a drive.
    if (!gone || m_pMachine != gone)
        return;
    // The row of the drive that goes keeps no tick of ours; the list is rebuilt once it has gone.
    m_pMachine = next != gone ? next : nullptr;
    for (int row = 0; row < static_cast<int>(m_hDriveItems.size()); ++row)
        if (RowMachine(row) == gone)
            m_DriveList->SetCheck(m_hDriveItems[row], false);
}

// Works out everything that depends on the ticks: count, button mask, link fields and what is
// enabled. It neither shows nor moves a control, so callers follow it with LayoutControls.
void CViewControl::UpdateTickState()
{
    m_nButtonMask = kAllSlots;
    Combo(kCommCombo)->clear();
    SetText(kOptionText, QString());
    const std::vector<CMachine*> ticked = TickedMachines();
    // The mask keeps the buttons that every ticked drive has. It starts with all slots because
    // each drive can only take some away: 0x1FF and 0x0FF leave 0x0FF, and slot 8 disappears.
    // Without a tick nothing would have been taken away, hence the explicit 0 below.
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
        // The panel drive changes here only when exactly one drive is ticked. With none or several
        // ticked the panel goes on with the drive it had, and m_nTickState tells the layout that
        // it does not stand for the ticks.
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
            // Filling a combo selects its first entry by itself. This takes the selection back, so
            // that the enter and send buttons stay off until the user has chosen a parameter and
            // OnCommParamChange turns them on.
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
    // Works from a copy of the record, so the drive's lock is not held while the labels change. A
    // type that is neither UDP nor Modbus-TCP is shown as a serial link, the same division
    // OnConnect makes.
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
        // The order is baud rate, stop bits, parity, data bits: 9600 baud with one stop bit,
        // parity N and 8 data bits reads "9600 1 N 8".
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
    // The chosen position is looked up in the table of the drive passed in, not in that of the
    // drive that filled the combo. Null means no choice, no drive, no function-code table or no
    // such parameter, and callers have to skip the drive then.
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
    // Compares the exact model names. No drive at all is also Other, so code that has found
    // another branch may use m_pMachine without testing it. A VQ150PRO falls under Other too and
    // is told apart by IsVq150Pro.
    if (!machine)
        return Branch::Other;
    const QString model = machine->GetModelName();
    if (model == QLatin1String("VQ7400"))
        return Branch::VQ7400;
    if (model == QLatin1String("uMPX"))
        return Branch::UMPX;
    return Branch::Other;
}

bool CViewControl::IsVq150Pro(const CMachine* machine) const
{
    return machine && ModelKindOf(machine->GetModelName()) == ModelKind::VQ150PRO;
}

int CViewControl::ButtonWidth() const
{
    const CKivoraApp* app = GetKivoraApp();
    const CKXLanHandle* lan = app ? app->GetLanHandle() : nullptr;
    const tagLanguage* language = lan ? lan->CurrentLanguage() : nullptr;
    return language && language->strCode == QLatin1String("CN") ? 80 : 100;
}

// Derived from the button width: 80 goes with 120 and anything else with 150. A change of the
// narrow width has to be made in both functions.
int CViewControl::ComboWidth() const { return ButtonWidth() == 80 ? 120 : 150; }

int CViewControl::PlaceGrid(int firstSlot, int lastSlot, int start, int columns, int top, int width)
{
    // Hidden slots take no cell, so the buttons close up: with slots 0, 2 and 3 shown from cell 0
    // they fill cells 0, 1 and 2, and 3 is returned. The result counts the cells skipped at the
    // start as well, which is what the height of the run box needs. Cell 5 of four columns is the
    // second one in the second row.
    const int left = Control(kValueLabel)->geometry().left();
    int n = start;
    for (int k = firstSlot; k <= lastSlot; ++k) {
        if (!((m_nButtonMask >> k) & 1))
            continue;
        m_pButtons[k]->setGeometry(left + (n % columns) * 130 - 3, top + (n / columns) * 40, width, 30);
        ++n;
    }
    return n;
}

int CViewControl::FirstCellRightOf(const QWidget* list, int cell) const
{
    // A list that grew for its longest entry reaches into the cells after it: the buttons start
    // at the first cell clear of it, a few pixels apart.
    const int left = Control(kValueLabel)->geometry().left();
    // With the anchor at 240, cell 2 starts at 497. A list from 340 with width 150 ends at 489 and
    // leaves it free; with width 170 it ends at 509, and the buttons start at cell 3. If no cell
    // of the row is clear the result is 4, which PlaceGrid takes as the first cell of the next
    // row.
    while (cell < 4 && left + cell * 130 - 3 <= list->geometry().right() + 5)
        ++cell;
    return cell;
}

void CViewControl::LayoutReadouts(bool shown)
{
    // Measures from where label 1034 is now. The layout first hides the read-outs for all models
    // and shows them again at its end for a VQ150PRO, after the value box has its final size.
    const QRect a = Control(kValueLabel)->geometry();
    for (int k = 0; k < 8; ++k) {
        const Readout& r = kReadouts[k];
        if (shown) {
            const QPoint at(a.left() + (k % 2) * 150, a.top() + 35 + 40 * (k / 2));
            Control(r.label)->setGeometry(QRect(at, QSize(80, 40)));
            Control(r.edit)->setGeometry(QRect(at + QPoint(85, -2), QSize(60, 25)));
            SetText(r.label, Text(r.key));
        }
        SetShown({r.label, r.edit}, shown);
    }
}

void CViewControl::LayoutControls()
{
    // The layout starts from the places it gave, not from places the run commands took above.
    RestoreBandPlaces();
    const Branch branch = BranchOf(m_pMachine);
    // True when the ticks stand for the panel drive alone, by the last UpdateTickState. Most of
    // the model's own controls are shown on this condition, because they display or change a
    // single drive.
    const bool one = m_nTickState == 1;
    const bool vq = branch == Branch::VQ7400;
    const bool mpx = branch == Branch::UMPX;
    // A VQ150PRO ticked alone with run buttons shows its own face in the value box.
    const bool pro = branch == Branch::Other && one && IsVq150Pro(m_pMachine) && (m_nButtonMask & 0x1FF) != 0;

    // Prologue: the value box as first found, the buttons by mask, the read-outs hidden.
    if (!m_bValueBoxSaved) {
        // Saved at the first layout and never again, since later layouts widen or narrow the box
        // for uMPX and VQ150PRO. Reading it anew would carry one model's width over to the next.
        m_rcValueBox = Control(kValueBox)->geometry();
        m_bValueBoxSaved = true;
    }
    for (int k = 0; k < kSlotCount; ++k)
        m_pButtons[k]->setVisible((m_nButtonMask >> k) & 1);
    LayoutReadouts(false);
    const QRect a = Control(kValueLabel)->geometry();
    const QRect b = Control(kValueBox)->geometry();
    const int w = ButtonWidth();
    const int comboWidth = ComboWidth();

    // Which controls the branch shows.
    SetShown({kValueLabel, kValueBox}, one && !pro);
    // Sets the box apart from its label: a VQ150PRO has no use for the label, but its read-outs
    // lie in the box.
    SetShown({kValueBox}, one);
    SetShown({kCommCombo, kValueText, kSendValue, kOptionText, kEnterValue}, branch == Branch::Other && one && !pro);
    SetShown({kRunState, kUnitState, kAlarmState, kChannelLabel, kChannelCombo}, (vq || mpx) && one);
    SetShown({kCabinetLabel, kCabinetCombo}, vq && one);
    // This state, the references and the uMPX sketch follow the panel drive and not the ticks, so
    // they stay while several drives are ticked. That agrees with OnSetReference, which writes to
    // the panel drive alone.
    SetShown({kFaultState}, mpx);
    for (const Reference& r : kReferences)
        SetShown({r.label, r.edit, r.button}, mpx);
    SetShown({kSketch}, mpx || pro);
    SetShown({kPicture, kProgressBar}, pro);
    // The mask above may have shown bypass buttons for other models or for several ticked drives.
    // Both cases are taken back here.
    for (int k = kFirstBypassSlot; k < kSlotCount; ++k)
        if (!((vq || mpx) && one))
            m_pButtons[k]->hide();

    // Texts.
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
            // The entries are the options of P00.01 for a VQ7400 and of P00.00 for a uMPX,
            // matching the registers OnControlChannelChange writes. Refilling loses the selection,
            // so ShowControlChannel has to follow.
            FillOptionCombo(Combo(kChannelCombo), m_pMachine, 0, vq ? 1 : 0);
            ShowControlChannel();
        }
        if (vq)
            FillCabinetEntries();
    } else if (branch == Branch::Other) {
        SetText(kRunLabel, DialogText(kRunLabel));
    }

    // Placement. The value box returns to its first size unless a model widens or narrows it.
    Control(kValueBox)->setGeometry(QRect(b.topLeft(), m_rcValueBox.size()));
    if (mpx && one) {
        PlaceLabelAndList(Control(kChannelLabel), QRect(b.left() + 10, b.top() + 25, w, 30), Control(kChannelCombo),
                          QRect(b.left() + w + 20, b.top() + 20, comboWidth, 30));
        // The run buttons lie in the value box: the first pair, the second pair, then the stops.
        int n = 0;
        // n counts the buttons placed and not the slots, and it runs on through all three rows.
        // With slots 0 to 3 shown, the pairs take columns 0 and 1 twice, and the stops begin at n
        // = 4, so they fill columns 1, 2 and 0 in this order.
        for (int k = 0; k < kRunSlots; ++k) {
            if (!((m_nButtonMask >> k) & 1))
                continue;
            QPoint at;
            int width = w;
            if (k <= 1) {
                at = QPoint(b.left() + 30 + (n % 2) * 130, b.top() + 53);
            } else if (k <= 3) {
                at = QPoint(b.left() + 30 + (n % 2) * 130, b.top() + 103);
            } else {
                // The stops stand 95 pixels apart: a button of 100 would lie over its neighbour.
                at = QPoint(b.left() + 5 + (n % 3) * 95, b.top() + 153);
                width = std::min(w, kStopRowWidth);
            }
            m_pButtons[k]->setGeometry(QRect(at, QSize(width, 30)));
            ++n;
        }
        // With the first left edge of 230 the box becomes 300 wide and ends at 530. The sketch
        // then starts at 230 + 230 + 95 = 555, which leaves 25 pixels between them.
        const int boxWidth = m_rcValueBox.left() + 70;
        Control(kValueBox)->setGeometry(b.left(), b.top(), boxWidth, m_rcValueBox.height());
        Control(kSketch)->setGeometry(b.left() + m_rcValueBox.left() + 95, b.top(), m_rcValueBox.left() + 100,
                                      m_rcValueBox.height());
        // For a uMPX the run box holds the references instead of the buttons. Seven buttons count
        // as two rows, which makes it 130 high: from 428 to 558 at the template's place, enough
        // for the third reference row, whose label ends at 553.
        const int rows = (n + 3) / 4;
        Control(kRunBox)->setGeometry(a.left() - 10, a.top() + 228, boxWidth, rows * 40 + 50);
        int y = a.top() + 243;
        for (const Reference& r : kReferences) {
            Control(r.label)->setGeometry(a.left() - 5, y, 120, 30);
            Control(r.edit)->setGeometry(a.left() + 125, y - 3, 60, 26);
            Control(r.button)->setGeometry(a.left() + 195, y - 5, 60, 30);
            y += 40;
        }
    } else {
        const int columns = pro ? 2 : 4;
        // Cells 0 and 1 stay free for the control-channel label and list of a VQ7400 or uMPX, also
        // while several drives are ticked and the two are hidden.
        int start = vq || mpx ? 2 : 0;
        if (vq && one) {
            PlaceLabelAndList(Control(kChannelLabel), QRect(a.left() + 10, a.top() + 255, w, 30),
                              Control(kChannelCombo), QRect(a.left() + w, a.top() + 250, comboWidth, 30));
            start = FirstCellRightOf(Control(kChannelCombo), start);
        }
        const int used = PlaceGrid(0, kRunSlots - 1, start, columns, a.top() + 248, w);
        // Rounded up to whole rows, with the cells skipped at the start included: seven buttons
        // from cell 2 give 9 used cells, hence three rows of four and a box 140 high.
        const int rows = (used + columns - 1) / columns;
        Control(kRunBox)->setGeometry(a.left() - 10, a.top() + 228, pro ? 300 : 536, rows * 40 + 20);
        if (vq && one) {
            PlaceLabelAndList(Control(kCabinetLabel), QRect(a.left() + 10, a.top() + 85, w, 30), Control(kCabinetCombo),
                              QRect(a.left() + w, a.top() + 80, comboWidth, 30));
            PlaceGrid(kFirstBypassSlot, kSlotCount - 1, FirstCellRightOf(Control(kCabinetCombo), 2), 4, a.top() + 78,
                      w);
        }
        if (pro) {
            Control(kValueBox)->setGeometry(b.left(), b.top(), 307, m_rcValueBox.height());
            Control(kSketch)->setGeometry(b.left() + 310, b.top(), m_rcValueBox.left() + 100, m_rcValueBox.height());
            LayoutReadouts(true);
        }
    }
    // False because a layout has no news about the switches: it sets which buttons can be pressed
    // and leaves the drawn states to UpdateSwitchStates.
    ApplySwitchEnabling(false);
    LabelButtons();
    // The last two steps depend on this order. ArrangeBands moves controls from their final
    // places, and KeepControlsReachable measures where they ended up; a control placed after them
    // would be neither folded nor counted.
    ArrangeBands();
    KeepControlsReachable();
    update();
}

void CViewControl::RestoreBandPlaces()
{
    // unfolded_ holds each moved control with its place before the move. It is emptied at once, so
    // a second call does nothing and a place from an older layout is not brought back later.
    for (const auto& [w, at] : unfolded_)
        w->setGeometry(at);
    unfolded_.clear();
}

void CViewControl::ArrangeBands()
{
    // Starting from the unfolded places makes the result the same however often the frame is
    // resized. Otherwise each call would push the value band further down, and a frame made taller
    // again would not undo the change.
    RestoreBandPlaces();
    const auto* area = qobject_cast<const QAbstractScrollArea*>(m_Host);
    const int shown = area ? area->viewport()->height() : height();
    const QRect runBox = Control(kRunBox)->geometry();
    const bool runButtonsInValueBox = BranchOf(m_pMachine) == Branch::UMPX && m_nTickState == 1;
    // Nothing has to move if the run box fits into the visible height, or for a single uMPX, whose
    // run buttons already lie in the upper box. isVisibleTo asks whether the box would show inside
    // the panel, so the answer also holds before the panel itself is on screen.
    if (runButtonsInValueBox || !Control(kRunBox)->isVisibleTo(this) || runBox.bottom() < shown)
        return;
    // The value band runs from label 1034 down to the run label, the run band from there to the
    // bottom of the run box; the value band follows the run band after a small gap.
    constexpr int kGap = 10;
    const int top = Control(kValueLabel)->geometry().top();
    const int runTop = Control(kRunLabel)->geometry().top();
    // At the template's places with one row of buttons, the run label is at 410 and the box ends
    // at 487, which makes the band 78 high. The run controls move up by 210 to start at 200, and
    // the value controls down by 78 + 10 = 88, to start at 288.
    const int runHeight = runBox.bottom() + 1 - runTop;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect at = child->geometry();
        // The link, file and state controls above label 1034 keep their places in both
        // arrangements.
        if (child == m_DriveList || at.top() < top)
            continue;
        unfolded_.emplace_back(child, at);
        child->move(at.left(), at.top() >= runTop ? at.top() - (runTop - top) : at.top() + runHeight + kGap);
    }
}

// The controls sit at fixed pixels; a view smaller than they reach (the main window at 1366 x 768
// leaves the panel about 480 pixels) scrolls instead of cutting them off, as a form view does.
void CViewControl::KeepControlsReachable()
{
    // The drive list is left out because OnSize makes it as high as the panel: counted in, it
    // would keep the minimum from shrinking again. isHidden looks at the child's own state, so the
    // sum is right even while the panel is not shown. The edges leave a margin of 5 pixels.
    QRect reach;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != m_DriveList && !child->isHidden())
            reach = reach.united(child->geometry());
    setMinimumSize(reach.isNull() ? QSize() : QSize(reach.right() + 6, reach.bottom() + 6));
}

void CViewControl::LabelButtons()
{
    // Gives label 1217 its neutral text again for a VQ7400 or uMPX. A caller that wants the
    // drive's state back at once calls RefreshStatusTexts after the layout, as OnDriveListClick
    // does.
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
    // Entries follow the order of the option list, so an entry's position is the value it stands
    // for when OnControlChannelChange writes it. A missing drive, table or group leaves the combo
    // empty.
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
    // A channel without an entry, such as 7 with four entries or a negative one, leaves the combo
    // without a selection, so that it does not name a wrong channel.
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
    // The position in the list is the cabinet number that OnBypassButton sends. Entry 0 is chosen
    // after a refill; with no cabinets nothing is chosen, and that method then refuses to send.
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
    // A refill would put the choice back to entry 0, so it is done only when the number of
    // cabinets has changed. The user's chosen cabinet survives the other refreshes.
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
    // Without a connection the words held for the drive may be old, so the labels go back to their
    // bare titles and the alarm to black.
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
    // The words are copied together under the lock and turned into texts after it is released. A
    // uMPX has its unit, alarm and fault states in words 0, 1 and 2, where an alarm or fault is
    // the value 1 exactly; for a VQ7400 any bit of its first alarm word counts as an alarm.
    u16 unit = 0, alarm, fault = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        if (mpx) {
            unit = m_pMachine->umpxWords[0];
            alarm = m_pMachine->umpxWords[1];
            fault = m_pMachine->umpxWords[2];
        } else {
            alarm = m_pMachine->unitAlarmWords[0];
        }
    }
    if (mpx) {
        // A unit word other than 0 or 1 names no known state and shows the neutral title.
        SetLabelText(kUnitState, Text(unit == 0   ? "IDS_CViewControl_str34"
                                      : unit == 1 ? "IDS_CViewControl_str35"
                                                  : "IDS_CViewControl_str22"));
        SetLabelText(kAlarmState, Text(alarm == 1 ? "IDS_CFormviewAlarmHandle_str8" : "IDS_CFormviewAlarmHandle_str9"));
        SetAlarmRed(alarm == 1);
        SetLabelText(kFaultState, Text(fault == 1 ? "IDS_CViewControl_str36" : "IDS_CViewControl_str37"));
    } else {
        SetLabelText(kUnitState, monitorkit::Vq7400UnitStateText(*m_pMachine));
        SetLabelText(kAlarmState, Text(alarm != 0 ? "IDS_CFormviewAlarmHandle_str8" : "IDS_CFormviewAlarmHandle_str9"));
        SetAlarmRed(alarm != 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Run commands

bool CViewControl::SendRunCommand(int type, bool reportSkipped)
{
    // False means the command was refused, by a message or by the user's No, and nothing of it was
    // sent. True means it went to the connected drives among the ticked ones, possibly none; it
    // does not say that a drive accepted it.
    const int n = TickedCount();
    const bool connected = AllTickedConnected();
    const bool jog = type == 3 || type == 4;
    // Type 8, the jog stop, passes without a question, since a stop must reach the drives that are
    // connected. This also ends the recursion: EndJogPress calls this method again with type 8,
    // which cannot enter the block.
    if (!connected && type != 8) {
        // A held jog ends before a message takes the press away; the message below covers the
        // drives the stop could not reach.
        EndJogPress(false);
        // A jog is refused outright if one ticked drive is not connected. The other commands ask
        // when several are ticked and then go to those that are connected; for a single drive
        // there would be nothing left to send to.
        if (jog) {
            KXMessageBox(Text(n > 1 ? "IDS_CViewControl_str20" : "IDS_CViewControl_str21"), MsgButtons::Ok,
                         MsgIcon::Warning, this);
            return false;
        }
        if (n > 1) {
            if (KXMessageBox(Text("IDS_CViewControl_str3"), MsgButtons::YesNo, MsgIcon::Question, this) !=
                MsgAnswer::Yes)
                return false;
        } else {
            KXMessageBox(Text("IDS_CViewControl_str21"), MsgButtons::Ok, MsgIcon::Warning, this);
            return false;
        }
    }
    SendToConnected(
        TickedMachines(), [type](CMachine* machine) { return machine->WriteControlWord(static_cast<u16>(type)); },
        reportSkipped);
    return true;
}

void CViewControl::SendToConnected(const std::vector<CMachine*>& drives, const std::function<bool(CMachine*)>& send,
                                   bool reportSkipped)
{
    // A command or value for a drive that is not connected is not kept to be carried out when the
    // drive comes back: the drive gets nothing and the user is told which drives those are.
    QStringList skipped;
    for (CMachine* machine : drives) {
        // The state is asked again after the send. A drive lost during it is listed as skipped,
        // while one that refused the command and is still connected is not, since its sender has
        // its own message where one is needed.
        const bool sent = machine->GetConnState() == MACHINE_STATE_CONNECTED && send(machine);
        if (!sent && machine->GetConnState() != MACHINE_STATE_CONNECTED)
            skipped << QString::fromStdString(RecordOf(machine).strName);
    }
    // Shown after the loop, so that an open message does not hold back the command for the drives
    // further down.
    if (reportSkipped && !skipped.isEmpty())
        KXMessageBox(Text("IDS_CViewControl_str49").arg(skipped.join(QStringLiteral(", "))), MsgButtons::Ok,
                     MsgIcon::Warning, this);
}

void CViewControl::WriteMpxCommand(int reg)
{
    // Goes to the panel drive and not to the ticked ones. Callers have already found the uMPX
    // branch, so m_pMachine is not null here.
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
        // A click is a short jog: the stop follows the start at once, and only if the start was
        // not refused.
        if (SendRunCommand(3))
            SendRunCommand(8);
        break;
    }
}

void CViewControl::OnReverseJog()
{
    switch (BranchOf(m_pMachine)) {
    // A uMPX has one jog and one run register, so the reverse buttons write the same as the
    // forward ones. Which pair of buttons can be pressed is decided by ApplySwitchEnabling.
    case Branch::UMPX: WriteMpxCommand(kMpxJog); break;
    case Branch::VQ7400: break;
    case Branch::Other:
        if (SendRunCommand(4))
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
    // Set before sending. If SendRunCommand refuses because one drive is not connected, its
    // EndJogPress still finds the flag and sends the stop to the others.
    jogHeld_ = true;
    SendRunCommand(type);
}

void CViewControl::EndJogPress(bool reportSkipped)
{
    if (!jogHeld_)
        return;
    // Cleared before sending, because the send can open a message box, which takes the focus from
    // the button and leads back here through eventFilter. The second call, and the release that
    // may follow, then find nothing to end.
    jogHeld_ = false;
    SendRunCommand(8, reportSkipped);
}

bool CViewControl::eventFilter(QObject* watched, QEvent* event)
{
    // The frame's height decides where the run commands go.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_Host);
        area && watched == area->viewport() && event->type() == QEvent::Resize) {
        ArrangeBands();
        KeepControlsReachable();
    }
    // A held jog button that loses its press otherwise than by its release ends the jog as well.
    if (jogHeld_ && (watched == Button(1043) || watched == Button(1044))) {
        const auto* button = static_cast<QPushButton*>(watched);
        // A button that is hidden, disabled or loses the focus may not report its release, and the
        // drive would go on jogging. The event itself is passed on, as the filter only watches.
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
    // When another window becomes active, the release of the mouse may not reach this one.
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
            // The address is set before the connection is made: the IP address for UDP, the
            // station number for Modbus-TCP and the serial link. All values come from the copy of
            // the record, so no lock is held during the calls.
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
    // The value shown was entered for the parameter chosen before, with that one's limits.
    // Clearing it makes OnSetCommValue ask for a new one instead of sending the old number to
    // another parameter.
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
        // A limit given by another parameter is packed as group * 0x10000 + index, so 0x00030005
        // is index 5 of group 3. Its stored value is brought to the scale of the limited
        // parameter: 500 with a magnitude of 10 gives 50.
        const int group = limit.value / 0x10000;
        const int index = limit.value % 0x10000;
        return machine->GetValue(group, index) / static_cast<double>(ScaleMagnitude(p.scale));
    }
    double v = 0;
    // A fixed limit that is no number falls back to 0 and 65535, the range of a 16-bit register.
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
        // An accepted dialog ends the loop; a cancelled one goes on to the next ticked drive. The
        // value is only shown here, and nothing reaches a drive until OnSetCommValue sends it.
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
    // A parameter of show level 2 is checked as hexadecimal text: 255 becomes "0XFF", with the X
    // in capitals too because the whole text is converted.
    const QString checked =
        p.showLevel == 2 ? QStringLiteral("0X%1").arg(static_cast<qlonglong>(value), 0, 16).toUpper() : text;
    tagLimitValue record =
        CheckParameterValue(group, index, checked, machine->GetModelName(), machine->GetModelVersion(), reg);
    if (!record.valid) {
        KXMessageBox(Text("IDS_CMachine_str27"), MsgButtons::Ok, MsgIcon::Warning, this);
        return false;
    }
    // The limit is the value of another parameter, so CheckDependentLimits takes over with the old
    // text and nothing is written here. True then means that the request was passed on, not that
    // the register has its new value.
    if (record.limitIsParam) {
        record.oldText = machine->ValueTextByAddress(reg);
        machine->CheckDependentLimits(record);
        return true;
    }
    return machine->WriteValue(reg, ScaledRawValue(value, p.scale));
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
    // The empty text, the unreadable number and the missing choice are dealt with first, so each
    // gives one message rather than one per drive. A drive without the parameter counts as served
    // and gets nothing. The group and index of -1 mean that the parameter is known by its register
    // alone.
    SendToConnected(TickedMachines(), [&](CMachine* machine) {
        const tagFunCodeParam* p = CommParam(machine);
        return !p || CheckAndWrite(machine, -1, -1, *p, p->ethAddr, text, value);
    });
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
    // The parameter is needed for its scale and show level, so a drive without it gets the same
    // message as an unreadable number. The edit's text is trimmed first, and one of blanks counts
    // as empty.
    const tagFunCodeParam* p = data ? data->GetParam(0, ref->index) : nullptr;
    if (!p || !ParseNumber(text, &value)) {
        KXMessageBox(Text("IDS_CMachine_str27"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    SendToConnected({m_pMachine}, [&](CMachine* machine) {
        return CheckAndWrite(machine, 0, ref->index, *p, ref->reg, text, value);
    });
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
    // The cabinet goes into the high byte and the step into the low one: cabinet 3 with step 2
    // gives 0x0302.
    const auto word = static_cast<u16>(((cabinet << 8) | step) & 0xFFFF);
    SendToConnected(TickedMachines(), [word](CMachine* machine) { return machine->WriteValue(kBypassRegister, word); });
}

void CViewControl::OnControlChannelChange(int index)
{
    if (index < 0)
        return;
    // Other models among the ticked drives are left out, because the channel register is known for
    // these two alone. The register is chosen again for each drive, so a VQ7400 and a uMPX can be
    // set by one choice.
    std::vector<CMachine*> drives;
    for (CMachine* machine : TickedMachines()) {
        const QString model = machine->GetModelName();
        if (model == QLatin1String("VQ7400") || model == QLatin1String("uMPX"))
            drives.push_back(machine);
    }
    SendToConnected(drives, [index](CMachine* machine) {
        const int reg =
            machine->GetModelName() == QLatin1String("VQ7400") ? kVq7400ChannelRegister : kMpxChannelRegister;
        return machine->WriteValue(reg, static_cast<u16>(index));
    });
    // The combo shows the channel the panel drive holds, not one it never got.
    if (m_pMachine && m_pMachine->GetConnState() != MACHINE_STATE_CONNECTED)
        ShowControlChannel();
}

// ---------------------------------------------------------------------------------------------
// Link settings, reading all parameters, progress

void CViewControl::OnLinkSettings()
{
    const std::vector<CMachine*> ticked = TickedMachines();
    if (ticked.empty() || !LinkDialog())
        return;
    // True means the settings were accepted, so the link fields are renewed from the drive's
    // record. With several drives ticked the dialog would get the first, but the button is off
    // then.
    if (LinkDialog()(this, ticked.front())) {
        UpdateTickState();
        LayoutControls();
    }
}

bool CViewControl::ReadAllWithProgress()
{
    // The parameter window shows the main frame's current drive.
    CMachine* machine = shellviews::ParaTab() ? GetMachineManager()->GetCurrentMachine() : nullptr;
    // m_pProgressDlg also marks a read in progress. The dialog below runs its own event loop, in
    // which a second request can arrive; it is refused here instead of replacing the pointer.
    if (!machine || m_pProgressDlg)
        return false;
    const CKivoraApp* app = GetKivoraApp();
    m_pProgressDlg = new CDlgProgress(this, app ? app->GetLanHandle() : nullptr);
    machine->UploadAll();
    int total;
    {
        std::lock_guard<std::recursive_mutex> guard(machine->Lock());
        // Taken after UploadAll, which sets up the transfer, and under the drive's lock, because
        // the count belongs to the drive's shared state.
        total = machine->GetTransferResultCount();
    }
    m_pProgressDlg->AddTotal(total);
    m_pProgressDlg->SetCancelAllowed(true);
    // A block may be sent several times before it is answered: the dialog waits for all of them.
    m_pProgressDlg->SetTimeOut(CMachine::kTransferSends * CMachine::kTransferTimeOutMs + 2 * GetComTimeOut() + 100);
    m_pProgressDlg->DoModal();
    // Asked before the dialog is deleted. The pointer is reset right after, so that a late
    // OnDownloadProgress finds no dialog and does nothing.
    const bool done = m_pProgressDlg->IsDone();
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
    return done;
}

void CViewControl::OnDownloadProgress(int position)
{
    if (!m_pProgressDlg)
        return;
    // A negative position reports a failed transfer and closes the dialog, which lets DoModal in
    // ReadAllWithProgress return.
    if (position < 0)
        m_pProgressDlg->reject();
    else
        m_pProgressDlg->SetPos(position);
}

// ---------------------------------------------------------------------------------------------
// Small helpers

void CViewControl::SetShown(std::initializer_list<int> ids, bool shown)
{
    // Ids without a control are passed over, so lists may name controls that do not exist.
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

QFont FittedButtonFont(const QPushButton* button)
{
    QFont font = button->font();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // A few pixels of air on each side, as the text has when it fits.
    const int room = contents.width() - 6;
    // A font set in pixels has no point size and reports a value of 0 or less, so it has to be
    // measured and changed in pixels.
    const bool pixels = font.pointSizeF() <= 0;
    qreal size = pixels ? font.pixelSize() : font.pointSizeF();
    const qreal smallest = pixels ? 8 : 6;
    // Shrinks in steps of half a point or one pixel until the text fits. It stops at 6 points or 8
    // pixels even if the text is still too wide, as smaller text could not be read; a font that
    // starts at or below that size is returned unchanged.
    while (size > smallest && QFontMetrics(font).horizontalAdvance(option.text) > room) {
        size -= pixels ? 1 : 0.5;
        if (pixels)
            font.setPixelSize(static_cast<int>(size));
        else
            font.setPointSizeF(size);
    }
    return font;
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

// ---------------------------------------------------------------------------------------------
// uMPX main-circuit sketch

void CViewControl::ApplySwitchEnabling(bool states)
{
    static constexpr int kPairOne[] = {0, 1}; // slots of 1043 and 1045
    static constexpr int kPairTwo[] = {2, 3}; // slots of 1044 and 1046
    if (BranchOf(m_pMachine) != Branch::UMPX) {
        // Another model's run buttons are never held back by a uMPX's switch words.
        for (int k : {0, 1, 2, 3})
            m_pButtons[k]->setEnabled(true);
        return;
    }
    u16 qf, km1, km2, pair, firstLock, secondLock;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        const u16* w = m_pMachine->umpxWords;
        // Copies of status items 1, 8, 9, 6, 7, 5, 3, register 0x301A and item 2.
        pair = w[3];
        firstLock = w[4];
        km2 = w[5];
        km1 = w[6];
        secondLock = w[7];
        qf = w[8];
    }
    // The pair word decides which two buttons can be used at all. Within the pair the jog button
    // needs its lock word to be 0, while the run button is also allowed when the pair's switch
    // word is set: KM2 for the first pair, QF for the second. The stop buttons are not touched.
    if (pair == 0) {
        for (int k : kPairTwo)
            m_pButtons[k]->setEnabled(false);
        m_pButtons[0]->setEnabled(firstLock == 0);
        m_pButtons[1]->setEnabled(firstLock == 0 || km2 != 0);
    } else {
        m_pButtons[2]->setEnabled(secondLock == 0);
        m_pButtons[3]->setEnabled(secondLock == 0 || qf != 0);
        for (int k : kPairOne)
            m_pButtons[k]->setEnabled(false);
    }
    if (!states)
        return;
    // Kept for OnPaint, which runs later and draws from these members instead of the drive. KM2
    // has a meaning only for the first pair; with the second it is drawn as unused.
    m_nQFSwitch = qf != 0 ? CDiagramSketch::SWITCH_CLOSED : CDiagramSketch::SWITCH_OPEN;
    m_nKM1Switch = km1 != 0 ? CDiagramSketch::SWITCH_CLOSED : CDiagramSketch::SWITCH_OPEN;
    if (pair == 0)
        m_nKM2Switch = km2 != 0 ? CDiagramSketch::SWITCH_CLOSED : CDiagramSketch::SWITCH_OPEN;
    else
        m_nKM2Switch = CDiagramSketch::SWITCH_UNUSED;
}

void CViewControl::UpdateSwitchStates()
{
    // The words are the panel drive's: a switch message of another uMPX, or of a uMPX while the
    // panel shows another model, changes nothing here.
    if (BranchOf(m_pMachine) != Branch::UMPX)
        return;
    ApplySwitchEnabling(true);
    u16 qf, km1, km2, pair;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        pair = m_pMachine->umpxWords[3];
        km2 = m_pMachine->umpxWords[5];
        km1 = m_pMachine->umpxWords[6];
        qf = m_pMachine->umpxWords[8];
    }
    // Messages can repeat the same words, and a repaint for each would make the sketch flicker.
    // The pair word is compared too, because it alone can change how KM2 is drawn.
    if (km1 == m_wSeenKM1 && km2 == m_wSeenKM2 && qf == m_wSeenQF && pair == m_wSeenPair)
        return;
    m_wSeenKM1 = km1;
    m_wSeenKM2 = km2;
    m_wSeenQF = qf;
    m_wSeenPair = pair;
    // One paint of the sketch's place, at once.
    if (QWidget* area = Control(kSketch); area && area->isVisible())
        repaint(area->geometry());
}

void CViewControl::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    OnPaint(event->region());
}

void CViewControl::OnPaint(const QRegion& dirty)
{
    const QWidget* area = Control(kSketch);
    // The sketch is painted on the panel itself, and the transparent control only tells where.
    // Repaints that do not touch that place, such as those for a label, cost nothing here.
    if (!m_pMachine || !area->isVisible() || !dirty.intersects(area->geometry()))
        return;
    CDiagramSketch sketch;
    if (BranchOf(m_pMachine) == Branch::UMPX) {
        sketch.SetQFSwitch(m_nQFSwitch);
        sketch.SetKM1Switch(m_nKM1Switch);
        sketch.SetKM2Switch(m_nKM2Switch);
        sketch.DrawDiagram(kSketch, this);
        ++sketchDraws_;
        drawnStates_ = {m_nQFSwitch, m_nKM1Switch, m_nKM2Switch};
    } else if (IsVq150Pro(m_pMachine)) {
        sketch.DrawCartoon(kSketch, kPicture, kProgressBar, this);
    }
}

// ---------------------------------------------------------------------------------------------
// VQ150PRO read-outs, progress bar and pictures

double CViewControl::ScaledStatus(int item) const
{
    // Needs a panel drive; UpdateReadouts tests for one first. With scale 10 the raw value 65436
    // is 6543.6, with scale -10 it is read as -100 and gives -10. An item beyond the table counts
    // as having no scale.
    const u16 raw = m_pMachine->GetStatusValue(item);
    const CFunCodeData* data = m_pMachine->GetFunCodeData();
    const tagStatusTable* table = data ? data->statusTable.get() : nullptr;
    const int scale = table && item < table->count ? table->items[item].scale : 0;
    // A negative scale marks a signed value; a row without a scale shows the plain value.
    if (scale < 0)
        return static_cast<std::int16_t>(raw) / static_cast<double>(-scale);
    if (scale == 0)
        return raw;
    return raw / static_cast<double>(scale);
}

void CViewControl::UpdateReadouts()
{
    if (!m_pMachine)
        return;
    m_nStatus39 = m_pMachine->GetStatusValue(39);
    m_nStatus40 = m_pMachine->GetStatusValue(40);
    m_dStatus1 = ScaledStatus(1);
    m_dStatus2 = ScaledStatus(2);
    m_dStatus26 = ScaledStatus(26);
    m_nStatus6 = m_pMachine->GetStatusValue(6);
    m_nStatus28 = m_pMachine->GetStatusValue(28);
    DoDataExchange();
}

void CViewControl::ShowAngle()
{
    if (!m_pMachine)
        return;
    double degree;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        degree = m_pMachine->degreeValue;
    }
    // One decimal place: 12.34 is shown as "12.3 °".
    m_strDegree = QStringLiteral("%1 °").arg(degree, 0, 'f', 1);
    DoDataExchange();
}

void CViewControl::DoDataExchange()
{
    auto put = [this](int id, const QString& text) {
        // Writes all eight read-outs from the members, whichever of UpdateReadouts and ShowAngle
        // called it. Texts that have not changed are left alone, so a selection the user has made
        // in a box is not lost with each refresh.
        auto* edit = static_cast<QLineEdit*>(Control(id));
        if (edit->text() != text)
            edit->setText(text);
    };
    // Whole numbers as decimals, fractions with up to 15 significant digits, in the C locale.
    auto real = [](double v) { return QString::number(v, 'g', 15); };
    put(1265, m_strDegree);
    put(1266, QString::number(m_nStatus39));
    put(1267, QString::number(m_nStatus40));
    put(1271, real(m_dStatus1));
    put(1272, real(m_dStatus2));
    put(1273, QString::number(m_nStatus6));
    put(1276, QString::number(m_nStatus28));
    put(1277, real(m_dStatus26));
}

void CViewControl::OnTimer(int id)
{
    if (id != kPictureTimer)
        return;
    // The panel drive is checked before anything reads it: a tick after a switch to another model
    // (or to no drive) only stops the timer and leaves a stop picture.
    if (!IsVq150Pro(m_pMachine)) {
        m_timer.stop();
        // The counter can stand at 4 after the last tick, and stop pictures exist for 1 to 4.
        m_nFrame = std::min(m_nFrame, 4);
        DrawPicture(StopPicture(m_nFrame), kPicture);
        return;
    }
    int total = 0;
    for (int index = kFirstSegment; index <= kLastSegment; index += 2)
        total += m_pMachine->GetValue(kProgressGroup, index);
    auto* bar = static_cast<QProgressBar*>(Control(kProgressBar));
    if (total != m_nProgressTotal) {
        m_nProgressTotal = total;
        // An empty range would make the bar a busy indicator: a total of 0 shows an empty bar.
        bar->setRange(0, std::max(total, 1));
        bar->setValue(std::clamp(m_nProgressPos, 0, std::max(total, 1)));
    }
    int pos;
    {
        std::lock_guard<std::recursive_mutex> guard(m_pMachine->Lock());
        pos = m_pMachine->proStatusWord;
    }
    // The drive's position may lie beyond the total and is clamped for the bar: 120 of 100 shows a
    // full bar. m_nProgressPos keeps the value as it came, so that a later change of the total can
    // place it anew.
    if (pos != m_nProgressPos) {
        m_nProgressPos = pos;
        bar->setValue(std::clamp(pos, 0, std::max(total, 1)));
    }
    // The counter is raised at the end of each tick and can reach 4 there. Brought back to 1 here,
    // it runs 1, 2, 3, 1, and the run pictures repeat every three ticks, or 150 ms.
    if (m_nFrame > 3)
        m_nFrame = 1;
    if (total == 0) {
        DrawPicture(m_strFinishPicture, kPicture);
        // A total of 0 can mean that the segment values have not arrived yet, so the group is
        // requested again until there is one. This also keeps the division below from a divisor of
        // 0.
        m_pMachine->ReadGroup(kProgressGroup, 0);
    } else {
        // The ratio in floating point: a position of half the total is the second quarter.
        const double ratio = static_cast<double>(pos) / total;
        if (ratio == 0) {
            DrawPicture(m_strFinishPicture, kPicture);
        } else {
            // The upper bound belongs to each quarter: 50 of 200 is 0.25 and still the first, 51
            // of 200 the second. A position beyond the total stays in the fourth, so the picture
            // key remains valid.
            const int quarter = ratio <= 0.25 ? 1 : ratio <= 0.5 ? 2 : ratio <= 0.75 ? 3 : 4;
            const u16 runState = m_pMachine->GetStatusValue(0);
            if (runState == 1 || runState == 2)
                DrawPicture(RunPicture(quarter * 10 + m_nFrame), kPicture);
            else
                DrawPicture(StopPicture(quarter), kPicture);
        }
    }
    ++m_nFrame;
}

const QPixmap* CViewControl::PictureFor(const QString& path, const QSize& size)
{
    // Stretched pictures are kept for one size, since the label has one at a time. A new size
    // drops them all, while the images read from disk stay and are only scaled again.
    if (size != stretchedSize_) {
        stretched_.clear();
        stretchedSize_ = size;
    }
    if (const auto it = stretched_.find(path); it != stretched_.end())
        return &it->second;
    auto file = pictureFiles_.find(path);
    // An image that could not be read is kept as a null image, so a missing picture is looked for
    // once and not at every tick. The result is null then, as it is for an empty label.
    if (file == pictureFiles_.end())
        file = pictureFiles_.emplace(path, QImage(path)).first;
    if (file->second.isNull() || size.isEmpty())
        return nullptr;
    return &stretched_
                .emplace(path,
                         QPixmap::fromImage(file->second.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)))
                .first->second;
}

void CViewControl::DrawPicture(const QString& path, int id)
{
    auto* label = qobject_cast<QLabel*>(Control(id));
    if (!label || path.isEmpty())
        return;
    const QPixmap* picture = PictureFor(path, label->size());
    if (!picture)
        return;
    // The path alone would not do: after a resize the same path has a new pixmap with another key,
    // which must be set. If both agree the label is left alone, which spares a repaint at ticks
    // that change nothing.
    if (shownPicture_ == path && label->pixmap().cacheKey() == picture->cacheKey())
        return;
    label->setPixmap(*picture);
    shownPicture_ = path;
}
