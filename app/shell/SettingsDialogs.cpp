/*
 * Builds the settings, password change and code prompt dialogs in code, with a numeric id on their
 * controls that also forms the object name. The settings dialog is filled from the settings store
 * by OnInitDialog and keeps edits in its controls; OK checks the interval, writes through the
 * setters and passes on what the store then holds to the oscilloscope view and the drives. The
 * other two clear their fields when OK succeeds. In all three, accept runs the OK handler, so that
 * handler must finish with QDialog::accept by its full name, or it would call itself without end.
 */
#include "SettingsDialogs.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "ShellViews.h"
#include "SoftSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A control with its resource id, also as its object name.
template <class W>
W* NamedWithId(W* widget, int id)
{
    // OnInitDialog finds controls by this object name, Control1092 for id 1092, when it sets the
    // captions. The widget comes back with its own type, so the call can wrap a new expression.
    widget->setProperty("ctrlId", id);
    widget->setObjectName(QStringLiteral("Control%1").arg(id));
    return widget;
}

// Pairs texts and values by position and keeps the value as the entry's data, where Value reads
// it: 1min carries 60000. The loop steps through values without a check, so it needs at least as
// many members as entries.
QComboBox* NewList(QWidget* parent, int id, std::initializer_list<const char*> entries,
                   std::initializer_list<int> values)
{
    auto* list = NamedWithId(new QComboBox(parent), id);
    auto v = values.begin();
    for (const char* e : entries)
        list->addItem(QString::fromLatin1(e), *v++);
    return list;
}

QLineEdit* NewSecretEdit(QWidget* parent, int id)
{
    auto* edit = NamedWithId(new QLineEdit(parent), id);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxLoginPasswordLength);
    return edit;
}

void AddButtons(QVBoxLayout* layout, QPushButton* ok, QPushButton* cancel, QPushButton* left = nullptr)
{
    // The stretch keeps the optional button at the left edge and pushes OK and Cancel to the
    // right.
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CDlgSet

CDlgSet::CDlgSet(QWidget* parent, const CKXLanHandle* lan) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Shared by the serial and Ethernet lists. Texts and values must keep the same order, and a
    // text must begin with what OnInitDialog forms from the stored value (1500 gives 1500ms), or
    // the first entry is selected instead.
    const auto timeOuts = {"1000ms", "1500ms", "2000ms", "5000ms"};
    const auto timeOutValues = {1000, 1500, 2000, 5000};
    const auto retries = {"3", "5", "7", "9"};
    const auto retryValues = {3, 5, 7, 9};

    auto* serial = NamedWithId(new QGroupBox(this), 1181);
    comTimeOut_ = NewList(serial, 1092, timeOuts, timeOutValues);
    comRetry_ = NewList(serial, 1020, retries, retryValues);
    auto* serialGrid = new QGridLayout(serial);
    serialGrid->addWidget(NamedWithId(new QLabel(serial), 1196), 0, 0);
    serialGrid->addWidget(comTimeOut_, 0, 1);
    serialGrid->addWidget(NamedWithId(new QLabel(serial), 1198), 1, 0);
    serialGrid->addWidget(comRetry_, 1, 1);

    auto* ethernet = NamedWithId(new QGroupBox(this), 1195);
    ethTimeOut_ = NewList(ethernet, 1093, timeOuts, timeOutValues);
    ethRetry_ = NewList(ethernet, 1021, retries, retryValues);
    auto* ethGrid = new QGridLayout(ethernet);
    ethGrid->addWidget(NamedWithId(new QLabel(ethernet), 1197), 0, 0);
    ethGrid->addWidget(ethTimeOut_, 0, 1);
    ethGrid->addWidget(NamedWithId(new QLabel(ethernet), 1199), 1, 0);
    ethGrid->addWidget(ethRetry_, 1, 1);

    auto* offline = NamedWithId(new QGroupBox(this), 1200);
    reconnect_ = NamedWithId(new QCheckBox(offline), 1138);
    // These values are milliseconds, while those of the refresh list below are seconds.
    retryTime_ = NewList(offline, 1089, {"1min", "5min", "10min", "30min"}, {60000, 300000, 600000, 1800000});
    auto* offGrid = new QGridLayout(offline);
    offGrid->addWidget(reconnect_, 0, 0, 1, 2);
    offGrid->addWidget(NamedWithId(new QLabel(offline), 1201), 1, 0);
    offGrid->addWidget(retryTime_, 1, 1);

    auto* save = NamedWithId(new QGroupBox(this), 1202);
    saveEdit_ = NamedWithId(new QLineEdit(save), 1224);
    saveEdit_->setMaxLength(10);
    auto* saveRow = new QHBoxLayout(save);
    saveRow->addWidget(NamedWithId(new QLabel(save), 1203));
    saveRow->addWidget(saveEdit_, 1);
    saveRow->addWidget(new QLabel(QStringLiteral("s"), save));

    auto* refresh = NamedWithId(new QGroupBox(this), 1236);
    funcodeTime_ = NewList(refresh, 1094, {"5s", "15s", "30s", "60s"}, {5, 15, 30, 60});
    refresh_ = NamedWithId(new QCheckBox(refresh), 1139);
    auto* refGrid = new QGridLayout(refresh);
    refGrid->addWidget(NamedWithId(new QLabel(refresh), 1204), 0, 0);
    refGrid->addWidget(funcodeTime_, 0, 1);
    refGrid->addWidget(refresh_, 1, 0, 1, 2);

    defaults_ = NamedWithId(new QPushButton(this), 1225);
    ok_ = NamedWithId(new QPushButton(this), 1);
    cancel_ = NamedWithId(new QPushButton(this), 2);
    // Enter must not reset the fields while the focus is on this button.
    defaults_->setAutoDefault(false);
    ok_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    auto* links = new QHBoxLayout;
    links->addWidget(serial);
    links->addWidget(ethernet);
    layout->addLayout(links);
    layout->addWidget(offline);
    layout->addWidget(save);
    layout->addWidget(refresh);
    AddButtons(layout, ok_, cancel_, defaults_);

    connect(reconnect_, &QCheckBox::toggled, this, &CDlgSet::OnBnClickedReconnect);
    connect(defaults_, &QPushButton::clicked, this, &CDlgSet::OnBnClickedDefaults);
    connect(ok_, &QPushButton::clicked, this, &CDlgSet::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &CDlgSet::reject);
    // Comes last because it fills and captions the controls made above.
    OnInitDialog();
}

QString CDlgSet::Text(const char* key) const { return LanText(lan_, key); }

QComboBox* CDlgSet::List(int id) const
{
    switch (id) {
    case 1092: return comTimeOut_;
    case 1093: return ethTimeOut_;
    case 1020: return comRetry_;
    case 1021: return ethRetry_;
    case 1089: return retryTime_;
    case 1094: return funcodeTime_;
    default: return nullptr;
    }
}

QCheckBox* CDlgSet::Check(int id) const { return id == 1138 ? reconnect_ : id == 1139 ? refresh_ : nullptr; }

int CDlgSet::Value(int id) const
{
    const QComboBox* list = List(id);
    return list ? list->currentData().toInt() : 0;
}

// The unit in the text keeps short numbers apart: 1min does not match 10min, whereas a bare 1
// would. A text without a match, such as 3000ms in the time-out lists, gives entry 0.
int CDlgSet::FindEntry(const QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return 0;
}

void CDlgSet::OnInitDialog()
{
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);
    m_nSaveTime = GetSaveTime();
    auto select = [](QComboBox* list, const QString& text) { list->setCurrentIndex(FindEntry(list, text)); };
    select(comTimeOut_, QStringLiteral("%1ms").arg(GetComTimeOut()));
    select(ethTimeOut_, QStringLiteral("%1ms").arg(GetEthTimeOut()));
    select(comRetry_, QString::number(GetComRetry()));
    select(ethRetry_, QString::number(GetEthRetry()));
    // Whole minutes: 300000 gives 5min, and 90000 is cut to 1min.
    select(retryTime_, QStringLiteral("%1min").arg(GetRetryTime() / 60000));
    reconnect_->setChecked(GetRetryConnect());
    // Needed besides the toggled signal, which comes only with a change: a box that stays unticked
    // sends none, and the list would stay enabled.
    retryTime_->setEnabled(reconnect_->isChecked());

    // The sign carries the tick and the size carries the period: 30 shows 30s ticked, -30 shows
    // 30s unticked, and 0 counts as 15. The value is widened before the minus because the lowest
    // int has no positive counterpart.
    int period = GetFuncodeTime();
    if (period == 0)
        period = 15;
    refresh_->setChecked(period >= 1);
    select(funcodeTime_, QStringLiteral("%1s").arg(period < 0 ? -static_cast<long long>(period) : period));

    setWindowTitle(Text("IDD416_Title"));
    // Captions by control id. The Ethernet labels 1197 and 1199 reuse the keys of the serial
    // labels 1196 and 1198. Set after SetDialogStrings, these texts replace any it gave the same
    // controls.
    const std::pair<int, const char*> texts[] = {
        {1181, "IDD416_1181"},     {1195, "IDD416_1195"}, {1200, "IDD416_1200"},      {1196, "IDD416_1196"},
        {1198, "IDD416_1198"},     {1197, "IDD416_1196"}, {1199, "IDD416_1198"},      {1138, "IDD416_1138"},
        {1201, "IDD416_1201"},     {1225, "IDD416_1121"}, {1202, "IDD416_1122"},      {1203, "IDD416_1123"},
        {1, "IDD416_1"},           {2, "IDD416_2"},       {1236, "IDS_CDlgSet_str2"}, {1204, "IDS_CDlgSet_str3"},
        {1139, "IDS_CDlgSet_str4"}};
    for (const auto& [id, key] : texts) {
        // The search covers nested children, so controls inside the group boxes are found too. An
        // id without a widget fails all three casts and is passed over.
        QWidget* w = findChild<QWidget*>(QStringLiteral("Control%1").arg(id));
        if (auto* box = qobject_cast<QGroupBox*>(w))
            box->setTitle(Text(key));
        else if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(Text(key));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(Text(key));
    }
    saveEdit_->setText(QString::number(m_nSaveTime));
}

void CDlgSet::OnBnClickedReconnect() { retryTime_->setEnabled(reconnect_->isChecked()); }

// Changes the controls only; nothing is stored before OK, so Cancel still drops the defaults.
void CDlgSet::OnBnClickedDefaults()
{
    comTimeOut_->setCurrentIndex(FindEntry(comTimeOut_, QStringLiteral("1000ms")));
    ethTimeOut_->setCurrentIndex(FindEntry(ethTimeOut_, QStringLiteral("1000ms")));
    comRetry_->setCurrentIndex(FindEntry(comRetry_, QStringLiteral("5")));
    ethRetry_->setCurrentIndex(FindEntry(ethRetry_, QStringLiteral("5")));
    reconnect_->setChecked(true);
    retryTime_->setEnabled(true);
    retryTime_->setCurrentIndex(FindEntry(retryTime_, QStringLiteral("5min")));
    saveEdit_->setText(QStringLiteral("30"));
    refresh_->setChecked(true);
    funcodeTime_->setCurrentIndex(FindEntry(funcodeTime_, QStringLiteral("15s")));
}

void CDlgSet::OnBnClickedOk()
{
    // The interval is checked before anything is stored, so that a refusal followed by Cancel
    // leaves every setting as it was.
    bool number = false;
    // The C locale reads the number the same way whatever the system's language. Empty text is no
    // number; 0 and 65536 are refused, 1 and 65535 pass.
    const qlonglong interval = QLocale::c().toLongLong(saveEdit_->text().trimmed(), &number);
    if (!number || interval < 1 || interval > 65535) {
        KXMessageBox(Text("IDS_CDlgSet_str1"), MsgButtons::Ok, MsgIcon::None, this);
        saveEdit_->selectAll();
        saveEdit_->setFocus();
        return;
    }
    m_nSaveTime = static_cast<int>(interval);

    bool stored = SetComTimeOut(Value(1092));
    // The setter stands before && so that it runs even after an earlier one failed; a single
    // failure leaves stored false to the end.
    stored = SetEthTimeOut(Value(1093)) && stored;
    stored = SetComRetry(Value(1020)) && stored;
    stored = SetEthRetry(Value(1021)) && stored;
    stored = SetRetryConnect(reconnect_->isChecked()) && stored;
    stored = SetRetryTime(Value(1089)) && stored;
    // What the settings hold from here on: a value the file refused keeps the old one.
    if (IOsciView* osci = shellviews::OsciView())
        osci->SetSavedEthLink(GetEthTimeOut(), GetEthRetry());

    // An unticked box stores the chosen period as a negative number: 15s gives -15, which
    // OnInitDialog shows again as 15s without the tick.
    int period = Value(1094);
    if (!refresh_->isChecked())
        period = -period;
    // Both sides of the comparison come from the getter, so what counts is the value in force. A
    // change of sign alone, 15 to -15, is a change.
    const int periodBefore = GetFuncodeTime();
    stored = SetFuncodeTime(period) && stored;
    // A change stored by an earlier OK of the same dialog still counts.
    bFuncodeTimeChanged = bFuncodeTimeChanged || GetFuncodeTime() != periodBefore;

    stored = SetSaveTime(m_nSaveTime) && stored;
    // Runs even when a write failed, with the interval read back from the store, so the drives
    // follow what it holds. Seconds become milliseconds: 30 gives 30000, and the highest interval
    // gives 65535000, which fits an int. A drive's lock is held just for its own write.
    CMachineManager* list = GetMachineManager();
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        CMachine* machine = list->GetMachine(i);
        std::lock_guard<std::recursive_mutex> guard(machine->Lock());
        machine->savePeriod = GetSaveTime() * 1000;
    }
    if (!stored) {
        // Nothing the file refused is in use; the dialog stays open to try again or to cancel.
        KXMessageBox(Text("IDS_CDlgSet_str5"), MsgButtons::Ok, MsgIcon::Warning, this);
        return;
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// CDlgLoadPass

CDlgLoadPass::CDlgLoadPass(QWidget* parent, const CKXLanHandle* lan) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    oldEdit_ = NewSecretEdit(this, 1228);
    newEdit_ = NewSecretEdit(this, 1130);
    confirmEdit_ = NewSecretEdit(this, 1131);
    ok_ = NamedWithId(new QPushButton(this), 1);
    cancel_ = NamedWithId(new QPushButton(this), 2);
    ok_->setDefault(true);
    auto* grid = new QGridLayout;
    grid->addWidget(NamedWithId(new QLabel(this), 1227), 0, 0);
    grid->addWidget(oldEdit_, 0, 1);
    grid->addWidget(NamedWithId(new QLabel(this), 1226), 1, 0);
    grid->addWidget(newEdit_, 1, 1);
    grid->addWidget(NamedWithId(new QLabel(this), 1229), 2, 0);
    grid->addWidget(confirmEdit_, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddButtons(layout, ok_, cancel_);
    setMinimumWidth(360);
    connect(ok_, &QPushButton::clicked, this, &CDlgLoadPass::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &CDlgLoadPass::reject);
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);
    oldEdit_->setFocus();
}

QString CDlgLoadPass::Text(const char* key) const { return LanText(lan_, key); }

// The common end of a refusal: the dialog stays open with the field's text selected, so the next
// key typed replaces it.
void CDlgLoadPass::Refuse(const char* key, QLineEdit* edit)
{
    KXMessageBox(Text(key), MsgButtons::Ok, MsgIcon::None, this);
    edit->selectAll();
    edit->setFocus();
}

// The old password is checked first, then the repeated one, and the write comes last, so nothing
// changes before both checks pass. After a refusal the fields keep their text; only success clears
// them.
void CDlgLoadPass::OnBnClickedOk()
{
    const QString newPassword = newEdit_->text();
    const QString oldPassword = oldEdit_->text();
    const QString confirm = confirmEdit_->text();
    if (!CheckLoginPassword(oldPassword)) {
        Refuse("IDS_CDlgLoadPass_str1", oldEdit_);
        return;
    }
    if (newPassword != confirm) {
        Refuse("IDS_CDlgLoadPass_str2", confirmEdit_);
        return;
    }
    if (!WriteLoginPassword(newPassword)) {
        Refuse("IDS_CDlgLoadPass_str3", newEdit_);
        return;
    }
    // Nothing of the passwords stays in the window.
    for (QLineEdit* edit : {oldEdit_, newEdit_, confirmEdit_})
        edit->clear();
    QDialog::accept();
}

// ---------------------------------------------------------------------------------------------
// CDlgPass

CDlgPass::CDlgPass(QWidget* parent, const CKXLanHandle* lan) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    edit_ = NamedWithId(new QLineEdit(this), 1129);
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(kMaxDigits);
    // Characters other than digits are refused as they are typed. The pattern also matches empty
    // text, so OK can hand over no digits at all.
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    auto* label = NamedWithId(new QLabel(this), 1194);
    ok_ = NamedWithId(new QPushButton(this), 1);
    cancel_ = NamedWithId(new QPushButton(this), 2);
    ok_->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    AddButtons(layout, ok_, cancel_);
    setMinimumWidth(300);
    connect(ok_, &QPushButton::clicked, this, &CDlgPass::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &CDlgPass::reject);
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);
    setWindowTitle(Text("IDD413_Title"));
    label->setText(Text("IDD413_1194"));
    ok_->setText(Text("IDD413_1"));
    cancel_->setText(Text("IDD413_2"));
    edit_->setFocus();
}

QString CDlgPass::Text(const char* key) const { return LanText(lan_, key); }

void CDlgPass::OnOK()
{
    // Copied before the field is emptied, since GetText answers from this copy after the dialog
    // has closed. It stays text, so leading zeros survive: 0042 keeps its four characters.
    text_ = edit_->text();
    edit_->clear();
    QDialog::accept();
}
