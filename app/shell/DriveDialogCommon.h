// What the add-drive, drive-search and link-settings dialogs share: the link kinds they offer, the
// drive names they accept, the display texts of the models, the COM port list, the line-setting
// combos and the filter that keeps the characters a drive name must not hold out of their fields.
//
// Threads: the user interface thread, except IsValidDriveName and the pure helpers.
#pragma once

#include "CommuDefine.h"

#include <filebase/ProjectFile.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CKXLanHandle;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace drivedlg {

// The link kinds of the dialogs. The combo entries show the resource texts "COM", "Enternet" and
// "Modbus-TCP"; which kind an entry stands for travels as its data, never as its text.
enum class LinkKind { Serial = 0, EthernetUdp = 1, ModbusTcp = 2 };

// The record coding of a kind (tagConverterInfo::nCommType): 0, 1, 4.
int CommTypeOf(LinkKind kind);
// The kind of a record's link type; none for a type the dialogs do not offer.
std::optional<LinkKind> LinkKindOfCommType(int commType);
QString LinkKindText(LinkKind kind);
void AddLinkKind(QComboBox* combo, LinkKind kind);
// The entry of the kind, or -1.
int FindLinkKind(const QComboBox* combo, LinkKind kind);
// The kind of the selected entry; none while no entry is selected.
std::optional<LinkKind> SelectedLinkKind(const QComboBox* combo);

// The text of a language key; the key itself when the language has none (or without a handler).
QString Text(const CKXLanHandle* lan, const char* key);

// The text a model is listed under: the rectifiers under the texts of their language keys, any
// other model under its name.
QString ModelDisplayText(const CKXLanHandle* lan, const QString& model);

// The ten characters a drive name must not hold: , \ / : * ? " < > |
bool IsNameForbiddenChar(QChar c);
// A name the project can take: none of the ten characters, and, once its leading and trailing
// blanks are removed, either nothing (the callers refuse an empty name with a message of their
// own) or a name the project store accepts as a folder name and can write into its file (not
// "." or "..", no control character, none of the file's separators).
bool IsValidDriveName(const QString& name);

// _wtoi of a COM port name after its first three characters ("COM12" gives 12).
int ComPortNumber(const QString& name);
// Fills the combo with the computer's COM ports. Without any, shows "IDS_MENU_OPERATE_NOCOM" and
// returns false.
bool FillComPorts(QComboBox* combo, const CKXLanHandle* lan, QWidget* parent);

// The four line-setting combos of the serial link and the two port combos of the Ethernet link,
// with their entries.
void FillBaudRates(QComboBox* combo);                         // 1200 ... 115200
void FillParities(QComboBox* combo, const CKXLanHandle* lan); // none, even, odd
void FillDataBits(QComboBox* combo);                          // 7, 8
void FillStopBits(QComboBox* combo);                          // 1, 2
char ParityOfIndex(int index);                                // 'n', 'e', 'o' ('o' for any other index)
int IndexOfParity(char parity);                               // 'n' 0, 'e' 1, anything else 2

// The address a new network link starts with: 192.168.0.1.
inline constexpr u32 kDefaultIp = 0xC0A80001;

// "a.b.c.d" of an address whose first octet is the highest byte.
QString IpText(u32 ip);

// A control of a dialog: the resource id travels as the widget's "ctrlId" property.
template <class W>
W* WithId(W* widget, int id)
{
    widget->setProperty("ctrlId", id);
    return widget;
}
QComboBox* Combo(QWidget* parent, int id);

// The detailed link settings group (1164) of the add-drive and link-settings dialogs: baud rate,
// parity, data and stop bits for a serial link, and in the same cells the data and oscilloscope
// ports for an Ethernet link. label(id, parent) makes a dialog's label of that id. The data ports
// offered differ per dialog; the oscilloscope ports are 101 and 6001.
struct LinkDetailGroup {
    QGroupBox* group = nullptr;
    QComboBox* baud = nullptr;     // 1020
    QComboBox* parity = nullptr;   // 1021
    QComboBox* dataBits = nullptr; // 1022
    QComboBox* stopBits = nullptr; // 1023
    QComboBox* dataPort = nullptr; // 1173
    QComboBox* osciPort = nullptr; // 1166
};
LinkDetailGroup MakeLinkDetailGroup(QWidget* dialog, const std::function<QLabel*(int, QWidget*)>& label,
                                    const QStringList& dataPorts);
// The settings a dialog opens with: 19200 baud, even parity, 8 data bits, 1 stop bit and the first
// data and oscilloscope ports.
void SetLinkDefaults(const LinkDetailGroup& detail);
// The serial link of a record from the dialog: the station (1..maxStation) and a chosen COM port
// are checked first. Returns the key of the refusal, or null once the record holds the link.
const char* TakeSerialLink(const LinkDetailGroup& detail, int station, int maxStation, const QComboBox* comPort,
                           tagConverterInfo* record);
// The Ethernet UDP link of a record: an address other than 0 and two ports other than 0. Returns
// the key of the refusal, or null once the record holds the link.
const char* TakeUdpLink(const LinkDetailGroup& detail, u32 ip, tagConverterInfo* record);

// The OK (1, the default button) and Cancel (2) row at the foot of a dialog, right-aligned.
QHBoxLayout* MakeOkCancelRow(QWidget* dialog, QPushButton** ok, QPushButton** cancel);

// Swallows the typed characters a drive name must not hold, for every widget it is installed on.
class CNameCharFilter : public QObject {
public:
    explicit CNameCharFilter(QObject* parent) : QObject(parent) {}
    // Installs the filter on every widget below root (root included).
    void InstallOnChildren(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace drivedlg
