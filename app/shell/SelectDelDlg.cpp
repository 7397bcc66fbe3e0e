/*
 * Fills a check list with one row per drive of the machine manager and turns the ticks into the
 * results its caller reads after OK. OnInitDialog adds the rows in drive order, so row i stands
 * for drive position i, and OnBnClickedOk relies on that to fill the drive list, the position
 * flags and the remaining drive. It then puts its questions in turn; a refusal empties the drive
 * list and returns with the dialog still open. The flags live in a process-wide vector, so they
 * outlast the dialog.
 */
#include "SelectDelDlg.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "OsciChannelSet.h"
#include "ShellViews.h"

#include <QPushButton>

namespace {

constexpr int kDelBottomStrip = 40; // room below the list for the buttons
constexpr int kDelButtonWidth = 90;
constexpr int kDelButtonHeight = 24;

} // namespace

// One vector for the whole process, made at the first call. The reference lets the caller change
// the same flags OnBnClickedOk filled.
std::vector<int>& GetDeletedDriveFlags()
{
    static std::vector<int> flags;
    return flags;
}

CSelectDelDlg::CSelectDelDlg(QWidget* parent, const CKXLanHandle* lan) : CListDialog(parent, lan, kDialogId)
{
    auto button = [this](int id) {
        QPushButton* b = MakeButton(id);
        // A focused auto-default button would take the Enter key for itself; without that, Enter
        // goes to OK, the default button.
        b->setAutoDefault(false);
        return b;
    };
    all_ = button(kSelectAllId);
    none_ = button(kSelectNoneId);
    ok_ = button(1);
    cancel_ = button(2);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CSelectDelDlg::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &CSelectDelDlg::reject);
    connect(all_, &QPushButton::clicked, this, &CSelectDelDlg::OnBnClickedSelectAll);
    connect(none_, &QPushButton::clicked, this, &CSelectDelDlg::OnBnClickedSelectNone);
    resize(720, 320);
}

// The first octet is the highest byte: 0x01020304 gives the octets 1, 2, 3, 4. The shifts use the
// unsigned value because a first octet of 128 or more makes the signed one negative.
QString CSelectDelDlg::IpText(std::int32_t ip)
{
    const auto u = static_cast<std::uint32_t>(ip);
    return QStringLiteral("%1.%2.%3.%4").arg(u >> 24).arg((u >> 16) & 0xFF).arg((u >> 8) & 0xFF).arg(u & 0xFF);
}

bool CSelectDelDlg::OnInitDialog()
{
    if (!StartInit(kDialogId))
        return true;
    MakeList(kTreeListStyle);
    PlaceControls();

    treeList_.InsertColumn(0, Text("IDS_CDownloadDlg_str2"), LVCFMT_CENTER, 80, 0x8000);
    treeList_.InsertColumn(1, Text("IDS_CDownloadDlg_str3"), LVCFMT_LEFT, -1, 0x8000);
    treeList_.InsertColumn(2, Text("IDS_CFindMachineDlg_str1"), LVCFMT_LEFT, -1, 0x8000);
    treeList_.InsertColumn(3, Text("IDS_CFindMachineDlg_str2"), LVCFMT_LEFT, -1, 0x8000);
    treeList_.InsertColumn(4, Text("IDS_CFindMachineDlg_str3"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.InsertColumn(5, Text("IDS_CSelectDelDlg_str1"), LVCFMT_CENTER, -1, 0x8000);
    StyleList();

    const CMachineManager* list = GetMachineManager();
    rows_.clear();
    // Rows and drive positions must stay in step, so a failed insert ends the loop instead of
    // skipping a drive.
    for (int i = 0; i < list->GetMachineCount(); ++i) {
        const CMachine* machine = list->GetMachine(i);
        const HTREEITEM item = treeList_.InsertItem(QString(), TVI_ROOT, TVI_LAST);
        if (!item)
            break; // the control is out of memory: show what it holds
        rows_.push_back(item);
        tagConverterInfo record;
        {
            // The record is copied under the drive's lock and formatted after its release. A drive
            // without a converter file leaves the record at its default values.
            std::lock_guard<std::recursive_mutex> guard(machine->Lock());
            if (const CConverterFile* file = machine->GetConverterFile())
                record = file->GetInfo();
        }
        QString link;
        QString address;
        switch (record.nCommType) {
        case COMM_TYPE_ETHERNET_UDP:
            link = Text("IDS_CFindMachineDlg_str4");
            address = IpText(record.dwIP);
            break;
        case COMM_TYPE_SERIAL:
            link = Text("IDS_CFindMachineDlg_str5");
            address = QStringLiteral("COM%1--%2").arg(record.nComPort).arg(record.nStation);
            break;
        case COMM_TYPE_MODBUS_TCP:
            link = QStringLiteral("Modbus-TCP");
            address = QStringLiteral("Modbus-TCP-%1-%2").arg(IpText(record.dwIP)).arg(record.nStation);
            break;
        default:
            link = Text("IDS_CMachine_str47");
            address = link;
            break;
        }
        const int state = machine->GetConnState();
        const char* stateKey = state == MACHINE_STATE_CONNECTED ? "IDS_CSelectDelDlg_str2"
                               : state == MACHINE_STATE_WAITING ? "IDS_CFormviewAlarm_str6"
                                                                : "IDS_CFormviewStatus_str2";
        // The number shown counts from 1, while rows_ and the deletion flags count from 0.
        treeList_.SetItemText(item, QString::number(i + 1), 0);
        treeList_.SetItemText(item, QString::fromStdString(record.strName), 1);
        treeList_.SetItemText(item, machine->GetModelName(), 2);
        treeList_.SetItemText(item, link, 3);
        treeList_.SetItemText(item, address, 4);
        treeList_.SetItemText(item, Text(stateKey), 5);
    }
    // A Modbus-TCP address or a long name needs more than an equal share of the width.
    treeList_.ShareWidthByTexts();

    ColourList();

    setWindowTitle(Text("IDD423_Title"));
    all_->setText(Text("IDD423_1121"));
    none_->setText(Text("IDD423_1014"));
    ok_->setText(Text("IDD423_1"));
    cancel_->setText(Text("IDD423_2"));
    return true;
}

void CSelectDelDlg::OnBnClickedSelectAll()
{
    for (HTREEITEM item : rows_)
        treeList_.SetCheck(item, true);
}

void CSelectDelDlg::OnBnClickedSelectNone()
{
    for (HTREEITEM item : rows_)
        treeList_.SetCheck(item, false);
}

// Rebuilds the results from the check boxes at each press, so ticks of an earlier, refused press
// do not linger. With four drives and the first and third ticked, the flags become 1, 0, 1, 0,
// delList holds those two and pRemainMachine ends as the fourth.
void CSelectDelDlg::OnBnClickedOk()
{
    CMachineManager* list = GetMachineManager();
    std::vector<int>& flags = GetDeletedDriveFlags();
    flags.assign(static_cast<std::size_t>(list->GetMachineCount()), 0);
    delList.clear();
    pRemainMachine = nullptr;
    std::vector<int> ticked; // positions
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        CMachine* machine = list->GetMachine(i);
        if (!machine)
            break;
        if (treeList_.GetCheck(rows_[i])) {
            delList.push_back(machine);
            flags[static_cast<std::size_t>(i)] = 1;
            ticked.push_back(i);
        } else {
            pRemainMachine = machine;
        }
    }

    // With nothing ticked, this test and the questions below are passed over and the dialog closes
    // with an empty delList.
    if (!delList.empty() && static_cast<int>(delList.size()) >= list->GetMachineCount()) {
        KXMessageBox(Text("IDS_CSelectDelDlg_str3"), MsgButtons::Ok, MsgIcon::Warning, this);
        delList.clear();
        return;
    }
    if (!delList.empty()) {
        if (KXMessageBox(Text("IDS_CSelectDelDlg_str4"), MsgButtons::YesNo, MsgIcon::Question, this) !=
            MsgAnswer::Yes) {
            delList.clear();
            return;
        }
        // Asked only while oscilloscope channels are set up, and once for all ticked drives
        // together: one sampled drive, or one with channels, is enough.
        if (GetOsciChannelSet()->nChannelCount > 0) {
            bool sampled = false;
            bool owns = false;
            for (CMachine* machine : delList) {
                sampled = sampled || machine->osciActive;
                owns = owns || machine->osciChannelCount > 0;
            }
            if (sampled) {
                if (KXMessageBox(Text("IDS_CFormviewOsciView_str18"), MsgButtons::YesNo, MsgIcon::Question, this) !=
                    MsgAnswer::Yes) {
                    delList.clear();
                    return;
                }
                if (IOsciView* osci = shellviews::OsciView()) {
                    // The oscilloscope view takes positions, not drives. They still hold here
                    // because this dialog removes nothing from the list.
                    for (int i : ticked) {
                        CMachine* machine = list->GetMachine(i);
                        if (!machine->osciActive)
                            continue;
                        osci->OnDriveOffline(i);
                        osci->StopDrive(i);
                    }
                }
            }
            if (owns && KXMessageBox(Text("IDS_CFormviewOsciView_str19"), MsgButtons::YesNo, MsgIcon::Question, this) !=
                            MsgAnswer::Yes) {
                delList.clear();
                return;
            }
        }
    }
    // Called by its class name because accept is overridden to run this method; a plain accept
    // would call it again without end.
    QDialog::accept();
}

void CSelectDelDlg::PlaceControls()
{
    const int y = PlaceListAndButtons(kDelBottomStrip, kDelButtonWidth, kDelButtonHeight);
    // The first button spans 8 to 98 and the second starts at 106, so 8 pixels part them.
    all_->setGeometry(8, y, kDelButtonWidth, kDelButtonHeight);
    none_->setGeometry(16 + kDelButtonWidth, y, kDelButtonWidth, kDelButtonHeight);
}
