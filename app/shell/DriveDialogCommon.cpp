/*
 * Builds and reads the link controls the drive dialogs share, and translates between what they
 * show and what a tagConverterInfo record stores. A dialog creates the combos with
 * MakeLinkDetailGroup, adds the parities with FillParities, and only then calls SetLinkDefaults,
 * which selects by index and needs filled lists. On acceptance TakeSerialLink or TakeUdpLink
 * checks the input and writes the record, or returns the language key of the refusal. Entry order
 * is therefore part of the contract between the fill, default and read functions.
 */
#include "DriveDialogCommon.h"

#include "ComPorts.h"
#include "CrtText.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"

#include <filebase/KXFileBaseDefs.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace drivedlg {

namespace {

struct RectifierText {
    const char* model;
    const char* key;
};
// A model must equal an entry exactly, case included; otherwise ModelDisplayText shows its plain
// name.
constexpr RectifierText kRectifiers[] = {
    {"LRW420BRECTIFIER", "IDS_RECTIFIER_LRW420B"},
    {"VQ610RECTIFIER", "IDS_RECTIFIER_VQ610"},
    {"VQ2300RECTIFIER", "IDS_RECTIFIER_VQ2300"},
};

constexpr char16_t kForbidden[] = u",\\/:*?\"<>|";

} // namespace

int CommTypeOf(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Serial: return COMM_TYPE_SERIAL;
    case LinkKind::EthernetUdp: return COMM_TYPE_ETHERNET_UDP;
    case LinkKind::ModbusTcp: return COMM_TYPE_MODBUS_TCP;
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn when a
    // new kind has no case.
    return COMM_TYPE_UNSET;
}

std::optional<LinkKind> LinkKindOfCommType(int commType)
{
    switch (commType) {
    case COMM_TYPE_SERIAL: return LinkKind::Serial;
    case COMM_TYPE_ETHERNET_UDP: return LinkKind::EthernetUdp;
    case COMM_TYPE_MODBUS_TCP: return LinkKind::ModbusTcp;
    default: return std::nullopt;
    }
}

QString LinkKindText(LinkKind kind)
{
    switch (kind) {
    case LinkKind::Serial: return QStringLiteral("COM");
    case LinkKind::EthernetUdp: return QStringLiteral("Enternet");
    case LinkKind::ModbusTcp: return QStringLiteral("Modbus-TCP");
    }
    return QString();
}

void AddLinkKind(QComboBox* combo, LinkKind kind) { combo->addItem(LinkKindText(kind), static_cast<int>(kind)); }

int FindLinkKind(const QComboBox* combo, LinkKind kind) { return combo->findData(static_cast<int>(kind)); }

std::optional<LinkKind> SelectedLinkKind(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return std::nullopt;
    bool ok = false;
    const int v = combo->currentData().toInt(&ok);
    // The upper bound relies on ModbusTcp having the highest value and on the values having no
    // gaps; a kind added after it must move the bound.
    if (!ok || v < 0 || v > static_cast<int>(LinkKind::ModbusTcp))
        return std::nullopt;
    return static_cast<LinkKind>(v);
}

QString Text(const CKXLanHandle* lan, const char* key) { return LanText(lan, key); }

QString ModelDisplayText(const CKXLanHandle* lan, const QString& model)
{
    for (const RectifierText& r : kRectifiers)
        if (model == QLatin1String(r.model))
            return Text(lan, r.key);
    return model;
}

bool IsNameForbiddenChar(QChar c)
{
    // The array also holds the literal's closing zero, which the test for 0 skips so that it does
    // not count as an eleventh forbidden character.
    for (char16_t f : kForbidden)
        if (f != 0 && c.unicode() == f)
            return true;
    return false;
}

bool IsValidDriveName(const QString& name)
{
    // The untrimmed name is searched, while the store's rules below see only the trimmed one: " .
    // " passes here and is judged as ".".
    for (QChar c : name)
        if (IsNameForbiddenChar(c))
            return false;
    const QString stored = name.trimmed();
    if (stored.isEmpty())
        return true;
    const std::string utf8 = stored.toStdString();
    return KXIsValidName(utf8) && CProjectFile::IsStorableText(utf8);
}

int ComPortNumber(const QString& name) { return WToI(name.mid(3)); }

bool FillComPorts(QComboBox* combo, const CKXLanHandle* lan, QWidget* parent)
{
    // Ports are appended without clearing the combo, so a second call on the same combo would list
    // them twice.
    QStringList names;
    if (!GetPCAllComName(names)) {
        KXMessageBox(Text(lan, "IDS_MENU_OPERATE_NOCOM"), MsgButtons::Ok, MsgIcon::Default, parent);
        return false;
    }
    combo->addItems(names);
    return true;
}

void FillBaudRates(QComboBox* combo)
{
    for (int baud : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
        combo->addItem(QString::number(baud));
}

void FillParities(QComboBox* combo, const CKXLanHandle* lan)
{
    // The order must match ParityOfIndex and IndexOfParity, which work by position and not by
    // text.
    combo->addItem(Text(lan, "IDD431_2000"));
    combo->addItem(Text(lan, "IDD431_2001"));
    combo->addItem(Text(lan, "IDD431_2002"));
}

void FillDataBits(QComboBox* combo) { combo->addItems({QStringLiteral("7"), QStringLiteral("8")}); }

void FillStopBits(QComboBox* combo) { combo->addItems({QStringLiteral("1"), QStringLiteral("2")}); }

char ParityOfIndex(int index) { return index == 0 ? 'n' : index == 1 ? 'e' : 'o'; }

int IndexOfParity(char parity) { return parity == 'n' ? 0 : parity == 'e' ? 1 : 2; }

QString IpText(u32 ip)
{
    // For 0xC0A80001 the shifts give 192, 168, 0 and 1. The address is unsigned, so the top octet
    // needs no mask.
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

void CNameCharFilter::InstallOnChildren(QWidget* root)
{
    root->installEventFilter(this);
    // The search goes through all levels, but only widgets that exist now are covered; call this
    // after the dialog has built its controls.
    for (QWidget* w : root->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool CNameCharFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Keys such as the arrows carry no text and pass on. Pasted text does not arrive as key
        // text, so IsValidDriveName still has to check the finished name.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && IsNameForbiddenChar(text.at(0)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

QComboBox* Combo(QWidget* parent, int id) { return WithId(new QComboBox(parent), id); }

LinkDetailGroup MakeLinkDetailGroup(QWidget* dialog, const std::function<QLabel*(int, QWidget*)>& label,
                                    const QStringList& dataPorts)
{
    LinkDetailGroup d;
    d.group = WithId(new QGroupBox(dialog), 1164);
    auto* grid = new QGridLayout(d.group);
    d.baud = Combo(d.group, 1020);
    d.parity = Combo(d.group, 1021);
    d.dataBits = Combo(d.group, 1022);
    d.stopBits = Combo(d.group, 1023);
    d.dataPort = Combo(d.group, 1173);
    d.osciPort = Combo(d.group, 1166);
    // The ports share the cells of baud rate and parity: a dialog shows one pair or the other.
    grid->addWidget(label(1167, d.group), 0, 0);
    grid->addWidget(d.baud, 0, 1);
    grid->addWidget(d.dataPort, 0, 1);
    grid->addWidget(label(1168, d.group), 1, 0);
    grid->addWidget(d.parity, 1, 1);
    grid->addWidget(d.osciPort, 1, 1);
    grid->addWidget(label(1169, d.group), 2, 0);
    grid->addWidget(d.dataBits, 2, 1);
    grid->addWidget(label(1170, d.group), 3, 0);
    grid->addWidget(d.stopBits, 3, 1);
    grid->setColumnStretch(1, 1);
    // The parity combo stays empty here because its texts need a language handler, which this
    // function is not given.
    FillBaudRates(d.baud);
    FillDataBits(d.dataBits);
    FillStopBits(d.stopBits);
    d.dataPort->addItems(dataPorts);
    d.osciPort->addItems({QStringLiteral("101"), QStringLiteral("6001")});
    return d;
}

void SetLinkDefaults(const LinkDetailGroup& detail)
{
    // These are positions in the lists filled above: index 4 of 1200, 2400, 4800, 9600, 19200 is
    // 19200. Inserting or reordering entries changes the defaults.
    detail.baud->setCurrentIndex(4);
    detail.parity->setCurrentIndex(1);
    detail.dataBits->setCurrentIndex(1);
    detail.stopBits->setCurrentIndex(0);
    detail.dataPort->setCurrentIndex(0);
    detail.osciPort->setCurrentIndex(0);
}

const char* TakeSerialLink(const LinkDetailGroup& detail, int station, int maxStation, const QComboBox* comPort,
                           tagConverterInfo* record)
{
    // Both checks come before the first write, so a refused record is unchanged. The link type,
    // nCommType, is left to the caller.
    if (station < 1 || station > maxStation)
        return "IDS_CMachine_str39";
    if (comPort->currentIndex() < 0)
        return "IDS_MENU_OPERATE_NOCOM";
    record->nStation = station;
    record->nComPort = ComPortNumber(comPort->currentText());
    record->cParity = ParityOfIndex(detail.parity->currentIndex());
    record->nBaud = WToI(detail.baud->currentText());
    record->nDataBits = WToI(detail.dataBits->currentText());
    record->nStopBits = WToI(detail.stopBits->currentText());
    return nullptr;
}

const char* TakeUdpLink(const LinkDetailGroup& detail, u32 ip, tagConverterInfo* record)
{
    if (ip == 0)
        return "IDS_CMachine_str40";
    const int data = WToI(detail.dataPort->currentText());
    const int osci = WToI(detail.osciPort->currentText());
    if (data == 0 || osci == 0)
        return "IDS_CMachine_str41";
    record->dwIP = static_cast<int32_t>(ip);
    record->nDataPort = data;
    record->nOsciPort = osci;
    return nullptr;
}

QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel)
{
    *ok = WithId(new QPushButton(dialog), 1);
    *cancel = WithId(new QPushButton(dialog), 2);
    (*ok)->setDefault(true);
    // The row has no parent yet; the caller must add it to a layout, which then owns it. The
    // button texts are also left to the caller.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

} // namespace drivedlg
