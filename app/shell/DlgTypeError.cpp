/*
 * Lists the drives whose type check found a mismatch and turns the user's answer into a new check
 * state for them. OnInitDialog builds one row per such drive, with the expected code beside the
 * one read. OK marks the drives as accepted; Cancel, Escape and the close box clear their state
 * and disconnect them. Both answers walk the manager's list again instead of the rows, so they act
 * on the drives that are mismatched at that moment.
 */
#include "DlgTypeError.h"

#include "KXLanHandle.h"
#include "MachineManager.h"

#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <string>

namespace {

constexpr int kTypeErrorBottomStrip = 30; // room below the list for the buttons
constexpr int kTypeErrorButtonWidth = 90;
constexpr int kTypeErrorButtonHeight = 24;

} // namespace

CDlgTypeError::CDlgTypeError(QWidget* parent, const CKXLanHandle* lan) : CListDialog(parent, lan, kDialogId)
{
    ok_ = MakeButton(kOkId);
    cancel_ = MakeButton(kCancelId);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CDlgTypeError::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &CDlgTypeError::OnBnClickedCancel);
    resize(600, 260);
}

// Pads to at least four upper-case hex digits: 26 becomes "0X 001A". Larger values are not cut.
QString CDlgTypeError::CodeText(int code) { return QString::asprintf("0X %04X", static_cast<unsigned>(code)); }

// Model "AB" with version "2" gives "AB_2"; without a version the underscore is left out too.
QString CDlgTypeError::ModelText(const QString& model, const QString& version)
{
    return version.isEmpty() ? model : model + u'_' + version;
}

bool CDlgTypeError::OnInitDialog()
{
    if (!StartInit(kDialogId))
        return true;
    MakeList(kTreeListStyle);
    PlaceControls();

    treeList_.InsertColumn(0, Text("IDS_CDlgTypeError_str1"), LVCFMT_CENTER, 80, 0x8000);
    // The shared columns never get narrower than their headings ("Expected model code").
    const int margin = 2 * treeList_.style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    static const char* const kHeadings[] = {"IDS_CDlgTypeError_str2", "IDS_CDlgTypeError_str3",
                                            "IDS_CDlgTypeError_str4", "IDS_CDlgTypeError_str5"};
    for (int c = 1; c <= 4; ++c) {
        const QString heading = Text(kHeadings[c - 1]);
        // The last argument is the heading's text width plus the margin, measured in the list's
        // own font, so a longer translation widens the minimum.
        treeList_.InsertColumn(c, heading, LVCFMT_CENTER, -1,
                               treeList_.fontMetrics().horizontalAdvance(heading) + margin);
    }
    StyleList();

    int number = 0;
    // Without a manager the loop does not run and the list stays empty.
    for (int i = 0; pMachineManager && i < pMachineManager->GetMachineCount(); ++i) {
        const CMachine* machine = pMachineManager->GetMachine(i);
        if (!machine || machine->GetTypeCheckState() != TYPE_CHECK_MISMATCH)
            continue;
        const HTREEITEM item = treeList_.InsertItem(QString(), TVI_ROOT, TVI_LAST);
        if (!item)
            break; // the control is out of memory: show what it holds
        QString name;
        {
            // Held only while the name is copied. A drive without a converter file still gets its
            // row, with an empty name.
            std::lock_guard<std::recursive_mutex> guard(machine->Lock());
            if (const CConverterFile* file = machine->GetConverterFile())
                name = QString::fromStdString(file->GetInfo().strName);
        }
        const QString model = ModelText(machine->GetModelName(), machine->GetModelVersion());
        const tagMachineListItem* row = machine->GetModelRow();
        treeList_.SetItemText(item, QString::number(++number), 0);
        treeList_.SetItemText(item, name, 1);
        treeList_.SetItemText(item, model, 2);
        // A model that takes any code, and a drive that refused to tell its code, say so in words.
        const QString expected = !row                     ? QString()
                                 : row->machineCode == -1 ? Text("IDS_CDlgTypeError_str10")
                                                          : CodeText(row->machineCode);
        const int read = machine->GetReadTypeCode();
        treeList_.SetItemText(item, expected, 3);
        treeList_.SetItemText(item, read == TYPE_CODE_REFUSED ? Text("IDS_CDlgTypeError_str9") : CodeText(read), 4);
    }

    ColourList();

    setWindowTitle(Text("IDS_CDlgTypeError_str8"));
    ok_->setText(Text("IDS_CDlgTypeError_str6"));
    cancel_->setText(Text("IDS_CDlgTypeError_str7"));
    return true;
}

void CDlgTypeError::OnBnClickedOk()
{
    for (int i = 0; pMachineManager && i < pMachineManager->GetMachineCount(); ++i) {
        CMachine* machine = pMachineManager->GetMachine(i);
        // Drives in any other check state are left as they are.
        if (machine && machine->GetTypeCheckState() == TYPE_CHECK_MISMATCH)
            machine->SetTypeCheckState(TYPE_CHECK_ACCEPTED);
    }
    accept();
}

void CDlgTypeError::OnBnClickedCancel()
{
    for (int i = 0; pMachineManager && i < pMachineManager->GetMachineCount(); ++i) {
        CMachine* machine = pMachineManager->GetMachine(i);
        if (!machine || machine->GetTypeCheckState() != TYPE_CHECK_MISMATCH)
            continue;
        // Back to no check result, so the drive counts neither as mismatched nor as accepted.
        machine->SetTypeCheckState(TYPE_CHECK_NONE);
        machine->Disconnect();
    }
    // Names the base class on purpose: this class's reject() calls this handler, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

// Escape and the close box are the Cancel button.
void CDlgTypeError::reject() { OnBnClickedCancel(); }

void CDlgTypeError::PlaceControls()
{
    PlaceListAndButtons(kTypeErrorBottomStrip, kTypeErrorButtonWidth, kTypeErrorButtonHeight);
}
