/*
 * Lists the drives of a search as rows the user can rename, re-version and tick, and returns the
 * ticked ones. SetFoundList stores the records, the first show builds the rows through
 * OnInitDialog, and from then on items_ holds the row of each record at the same index as found_.
 * A click arms a cell for editing and remembers its text; the end of the edit checks the new text
 * against that memory and writes it into found_. OK reads the ticks from the list but the data
 * from found_, so the two must stay paired.
 */
#include "FindMachineDlg.h"

#include "DriveDialogCommon.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "MachineConfigList.h"
#include "MachineManager.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

namespace {
constexpr int kFindButtonWidth = 90;
constexpr int kFindButtonHeight = 26;
} // namespace

CFindMachineDlg::CFindMachineDlg(const CKXLanHandle* lan, QWidget* parent) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ok_ = new QPushButton(this);
    ok_->setProperty("ctrlId", 1);
    cancel_ = new QPushButton(this);
    cancel_->setProperty("ctrlId", 2);
    ok_->setDefault(true);
    // OK runs its own checks instead of going straight to accept, so a refused choice leaves the
    // dialog open.
    connect(ok_, &QPushButton::clicked, this, &CFindMachineDlg::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 360);
}

QString CFindMachineDlg::Text(const char* key) const { return drivedlg::Text(lan_, key); }

bool CFindMachineDlg::IsValidName(const QString& text) { return drivedlg::IsValidDriveName(text); }

// Keeps a copy, so edits in the list never reach the caller's records. The rows are built once, on
// the first show; a call after that would leave items_ paired with the old records.
void CFindMachineDlg::SetFoundList(const std::vector<tagConverterInfo>& records, const QString& model)
{
    found_ = records;
    searchModel_ = model;
}

// Rebuilds versions_ from scratch on each call, so the result holds only until the next one. A
// version counts only when its function-code table is loaded.
int CFindMachineDlg::FindModelByText(const QString& modelText)
{
    versions_.clear();
    CMachineConfigList* models = GetMachineConfigList();
    for (const auto& [model, version] : models->GetConfigKeys()) {
        // The list shows found drives under their model names, the add-drive dialog under display
        // texts: either names the model.
        if (version.isEmpty() || (drivedlg::ModelDisplayText(lan_, model) != modelText && model != modelText))
            continue;
        const CFunCodeData* data = models->Find(model, version);
        if (!data || !data->loaded || versions_.contains(version))
            continue;
        qsizetype at = 0;
        // Insertion sort, highest first: with 1.2 and 1.0 in the list, 1.3 stops at index 0 and
        // gives 1.3, 1.2, 1.0. The comparison is by text, not by number, so 1.9 comes before 1.10.
        while (at < versions_.size() && versions_.at(at) >= version)
            ++at;
        versions_.insert(at, version);
    }
    return static_cast<int>(versions_.size());
}

// Gives a null item for an index out of range, before the rows are built, or for a row the list
// could not insert.
HTREEITEM CFindMachineDlg::ItemOf(int i) const
{
    return i >= 0 && i < static_cast<int>(items_.size()) ? items_[static_cast<std::size_t>(i)] : HTREEITEM(0);
}

int CFindMachineDlg::RecordOf(HTREEITEM item) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == item)
            return static_cast<int>(i);
    return -1;
}

// Runs on every show but does its work once; a second run would create the list again and lose the
// user's ticks.
bool CFindMachineDlg::OnInitDialog()
{
    if (initialised_)
        return true;
    initialised_ = true;
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);
    // Serves both as the text for an unknown link and as the mark of an unidentified drive: a
    // record counts as unidentified when its model equals this text in the current language.
    unknownModel_ = Text("IDS_CMachine_str47");

    RegisterTreeListClass();
    list_.Create(kListStyle, QRect(), this, kListId);
    list_.setProperty("ctrlId", kListId);
    PlaceControls();
    list_.InsertColumn(0, Text("IDS_CDownloadDlg_str2"), LVCFMT_CENTER, 80, 0x8000);
    list_.InsertColumn(1, Text("IDS_CDownloadDlg_str3"), LVCFMT_LEFT, -1, 0x8000);
    list_.InsertColumn(2, Text("IDS_CFindMachineDlg_str1"), LVCFMT_LEFT, -1, 0x8000);
    list_.InsertColumn(3, Text("IDS_CFindMachineDlg_str10"), LVCFMT_LEFT, -1, 0x8000);
    list_.InsertColumn(4, Text("IDS_CFindMachineDlg_str2"), LVCFMT_LEFT, -1, 0x8000);
    list_.InsertColumn(5, Text("IDS_CFindMachineDlg_str3"), LVCFMT_CENTER, -1, 0x8000);
    list_.SetExtendedStyle(kListExStyle);
    list_.SetUserDataSize(256);

    items_.clear();
    for (std::size_t i = 0; i < found_.size(); ++i) {
        const tagConverterInfo& r = found_[i];
        const HTREEITEM item = list_.InsertItem(QString(), TVI_ROOT, TVI_LAST);
        // A failed insertion is stored too; skipping it would shift every later row onto the wrong
        // record.
        items_.push_back(item);
        if (!item)
            continue;
        const QString model = QString::fromStdString(r.strModel);
        list_.SetItemText(item, QString::number(i + 1), 0);
        list_.SetItemText(item, QString::fromStdString(r.strName), 1);
        list_.SetItemText(item, model, 2);
        list_.SetItemText(item, QString::fromStdString(r.strVersion), 3);
        QString kind;
        QString address;
        switch (r.nCommType) {
        case COMM_TYPE_ETHERNET_UDP:
            kind = Text("IDS_CFindMachineDlg_str4");
            address = drivedlg::IpText(static_cast<u32>(r.dwIP));
            break;
        case COMM_TYPE_SERIAL:
            kind = Text("IDS_CFindMachineDlg_str5");
            // Port 3 and station 1 read as COM3--1.
            address = QStringLiteral("COM%1--%2").arg(r.nComPort).arg(r.nStation);
            break;
        case COMM_TYPE_MODBUS_TCP:
            kind = Text("Modbus-TCP");
            address =
                QStringLiteral("Modbus-TCP-%1-%2").arg(drivedlg::IpText(static_cast<u32>(r.dwIP))).arg(r.nStation);
            break;
        default:
            kind = unknownModel_;
            address = unknownModel_;
            break;
        }
        list_.SetItemText(item, kind, 4);
        list_.SetItemText(item, address, 5);
        list_.SetCheck(item, model != unknownModel_);
    }

    list_.SetColor(TLC_ODDROW, kListColour);
    list_.SetColor(TLC_EVENROW, kListColour);
    list_.SetBkColor(kListColour);

    setWindowTitle(Text("IDD425_Title"));
    ok_->setText(Text("IDD425_1"));
    cancel_->setText(Text("IDD425_2"));
    // Connected last, so nothing the list sends while it is being filled reaches the edit
    // handlers.
    list_.SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
    return true;
}

LRESULT CFindMachineDlg::OnNotify(NMTREEVIEWW& nm)
{
    switch (nm.code) {
    case NM_CLICK: OnNMClickFoundList(nm); return 0;
    case NM_DBLCLK: OnNMDblclkFoundList(nm); return 0;
    case TVN_SELCHANGEDW: return OnTvnSelchangedFoundList(nm);
    case TVN_ENDLABELEDITW: OnTvnEndlabeleditFoundList(nm); return 0;
    default: return 0;
    }
}

// The notification carries the clicked column in cChildren. Only the name and version columns can
// be edited, and the cell's text is remembered here because the end of the edit needs the old
// value.
void CFindMachineDlg::OnNMClickFoundList(NMTREEVIEWW& nm)
{
    const HTREEITEM item = nm.itemNew.hItem;
    if (!item)
        return;
    const int column = nm.itemNew.cChildren;
    if (column == 1) {
        remembered_ = list_.GetItemText(item, 1);
        list_.SetColumnAutoEdit(1, kEditBox);
    } else if (column == 3) {
        if (FindModelByText(list_.GetItemText(item, 2)) > 0) {
            remembered_ = list_.GetItemText(item, 3);
            list_.SetColumnAutoEdit(3, kDropList, versions_, static_cast<int>(versions_.size()));
        } else {
            // The list of another row's model must not be offered for this one.
            list_.SetColumnAutoEdit(3, 0);
        }
    }
}

LRESULT CFindMachineDlg::OnTvnSelchangedFoundList(NMTREEVIEWW& nm)
{
    // Moving to another row disarms both columns, so an editor or version list set up for the
    // previous row does not carry over; the next click arms them again.
    if (nm.itemNew.hItem) {
        list_.SetColumnAutoEdit(1, 0);
        list_.SetColumnAutoEdit(3, 0);
    }
    return 0;
}

// Looks at all found drives, ticked or not, and skips the record itself so that a drive may keep
// its own name. The comparison is exact, including case.
bool CFindMachineDlg::NameTakenByOther(const QString& name, int record) const
{
    for (std::size_t i = 0; i < found_.size(); ++i)
        if (static_cast<int>(i) != record && QString::fromStdString(found_[i].strName) == name)
            return true;
    return false;
}

// Takes an edit into the record, or puts the remembered text back through pszText when the name is
// refused. An empty name is restored silently; a duplicate or invalid one also brings a message.
void CFindMachineDlg::OnTvnEndlabeleditFoundList(NMTREEVIEWW& nm)
{
    if (!(nm.itemNew.mask & TLIF_TEXTCHANGED))
        return;
    const int i = RecordOf(nm.itemNew.hItem);
    if (i < 0)
        return;
    tagConverterInfo& record = found_[static_cast<std::size_t>(i)];
    const QString text = nm.itemNew.pszText;
    if (text == remembered_)
        return;
    const int column = nm.itemNew.cChildren;
    if (column == 1) {
        const QString name = text.trimmed();
        if (name.isEmpty()) {
            nm.itemNew.pszText = remembered_;
            return;
        }
        if (NameTakenByOther(name, i)) {
            nm.itemNew.pszText = remembered_;
            KXMessageBox(Text("IDS_CFindMachineDlg_str9"), MsgButtons::Ok, MsgIcon::Default, this);
            return;
        }
        if (!IsValidName(text)) {
            nm.itemNew.pszText = remembered_;
            KXMessageBox(Text("IDS_CNewProjectDlg_str5"), MsgButtons::Ok, MsgIcon::Default, this);
            return;
        }
        record.strName = name.toStdString();
        nm.itemNew.pszText = name; // the list shows the name as it is kept
    } else if (column == 3) {
        // The version is kept whatever becomes of the name below.
        record.strVersion = text.toStdString();
        QString name = list_.GetItemText(nm.itemNew.hItem, 1);
        // Every occurrence is replaced: Pump 1.02 becomes Pump 1.03 when 1.02 changes to 1.03. An
        // empty old version is left out because replacing an empty string would insert the new one
        // between all the characters.
        if (!remembered_.isEmpty())
            name.replace(remembered_, text);
        // A name the version would spoil stays as it was.
        if (IsValidName(name) && !name.trimmed().isEmpty() && !NameTakenByOther(name, i)) {
            record.strName = name.toStdString();
            list_.SetItemText(nm.itemNew.hItem, name, 1);
        }
    }
}

// All or nothing: the first ticked row that fails a check stops the run with a message, and
// chosen_ is untouched because the rows are gathered in a local list first.
void CFindMachineDlg::OnBnClickedOk()
{
    std::vector<tagConverterInfo> chosen;
    for (std::size_t i = 0; i < found_.size(); ++i) {
        const HTREEITEM item = items_[i];
        if (!item || !list_.GetCheck(item))
            continue;
        const tagConverterInfo& record = found_[i];
        if (QString::fromStdString(record.strModel) == unknownModel_) {
            KXMessageBox(Text("IDS_CFindMachineDlg_str6"), MsgButtons::Ok, MsgIcon::Default, this);
            return;
        }
        const QString name = QString::fromStdString(record.strName);
        if (name.trimmed().isEmpty() || !IsValidName(name)) {
            KXMessageBox(Text("IDS_CNewProjectDlg_str5"), MsgButtons::Ok, MsgIcon::Default, this);
            return;
        }
        // A true result means the address is free.
        if (!GetMachineManager()->CheckAddressClash(&record, nullptr)) {
            KXMessageBox(Text("IDS_CFindMachineDlg_str7"), MsgButtons::Ok, MsgIcon::Default, this);
            return;
        }
        chosen.push_back(record);
    }
    // With nothing ticked the user is asked first; Yes still accepts the dialog, so callers must
    // expect an accepted result with no drives.
    if (chosen.empty() &&
        KXMessageBox(Text("IDS_CFindMachineDlg_str8"), MsgButtons::YesNo, MsgIcon::Default, this) != MsgAnswer::Yes)
        return;
    chosen_ = std::move(chosen);
    accept();
}

void CFindMachineDlg::PlaceControls()
{
    const QRect client = rect();
    list_.setGeometry(QRect(QPoint(1, 1), QPoint(client.right() - 1, client.bottom() - kBottomStrip)));
    // Centres the buttons in the bottom strip. At 760 by 360, right is 759 and bottom 359, so y is
    // 319 + 7 + 1 = 327, Cancel starts at 659 and OK at 559.
    const int y = client.bottom() - kBottomStrip + (kBottomStrip - kFindButtonHeight) / 2 + 1;
    cancel_->setGeometry(client.right() - 10 - kFindButtonWidth, y, kFindButtonWidth, kFindButtonHeight);
    ok_->setGeometry(cancel_->x() - 10 - kFindButtonWidth, y, kFindButtonWidth, kFindButtonHeight);
}

void CFindMachineDlg::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CFindMachineDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the first show there is no list to place; OnInitDialog does the first layout itself.
    if (initialised_)
        PlaceControls();
}
