#include "DlgTypeError.h"

#include "KXLanHandle.h"
#include "MachineManager.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

namespace {

constexpr int kBottomStrip = 30; // room below the list for the buttons
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;

} // namespace

CDlgTypeError::CDlgTypeError(QWidget* parent, const CKXLanHandle* lan) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ok_ = new QPushButton(this);
    ok_->setProperty("ctrlId", kOkId);
    cancel_ = new QPushButton(this);
    cancel_->setProperty("ctrlId", kCancelId);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CDlgTypeError::OnBnClickedOk);
    connect(cancel_, &QPushButton::clicked, this, &CDlgTypeError::OnBnClickedCancel);
    resize(600, 260);
}

QString CDlgTypeError::Text(const char* key) const { return LanText(lan_, key); }

QString CDlgTypeError::CodeText(int code) { return QString::asprintf("0X %04X", static_cast<unsigned>(code)); }

QString CDlgTypeError::ModelText(const QString& model, const QString& version)
{
    return version.isEmpty() ? model : model + u'_' + version;
}

bool CDlgTypeError::OnInitDialog()
{
    if (initialised_)
        return true;
    initialised_ = true;
    if (lan_)
        lan_->SetDialogStrings(this, kDialogId);

    RegisterTreeListClass();
    treeList_.Create(kTreeListStyle, QRect(), this, kTreeListId);
    treeList_.setProperty("ctrlId", kTreeListId);
    PlaceControls();

    treeList_.InsertColumn(0, Text("IDS_CDlgTypeError_str1"), LVCFMT_CENTER, 80, 0x8000);
    treeList_.InsertColumn(1, Text("IDS_CDlgTypeError_str2"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.InsertColumn(2, Text("IDS_CDlgTypeError_str3"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.InsertColumn(3, Text("IDS_CDlgTypeError_str4"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.InsertColumn(4, Text("IDS_CDlgTypeError_str5"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.SetExtendedStyle(kTreeListExStyle);
    treeList_.SetUserDataSize(256);

    int number = 0;
    for (int i = 0; pMachineManager && i < pMachineManager->GetMachineCount(); ++i) {
        const CMachine* machine = pMachineManager->GetMachine(i);
        if (!machine || machine->GetTypeCheckState() != TYPE_CHECK_MISMATCH)
            continue;
        const HTREEITEM item = treeList_.InsertItem(QString(), TVI_ROOT, TVI_LAST);
        if (!item)
            break; // the control is out of memory: show what it holds
        QString name;
        {
            std::lock_guard<std::recursive_mutex> guard(machine->Lock());
            if (const CConverterFile* file = machine->GetConverterFile())
                name = QString::fromStdString(file->GetInfo().strName);
        }
        const QString model = ModelText(machine->GetModelName(), machine->GetModelVersion());
        const tagMachineListItem* row = machine->GetModelRow();
        treeList_.SetItemText(item, QString::number(++number), 0);
        treeList_.SetItemText(item, name, 1);
        treeList_.SetItemText(item, model, 2);
        treeList_.SetItemText(item, row ? CodeText(row->machineCode) : QString(), 3);
        treeList_.SetItemText(item, CodeText(machine->GetReadTypeCode()), 4);
    }

    treeList_.SetColor(TLC_ODDROW, kListColour);
    treeList_.SetColor(TLC_EVENROW, kListColour);
    treeList_.SetBkColor(kListColour);

    setWindowTitle(Text("IDS_CDlgTypeError_str8"));
    ok_->setText(Text("IDS_CDlgTypeError_str6"));
    cancel_->setText(Text("IDS_CDlgTypeError_str7"));
    return true;
}

void CDlgTypeError::OnBnClickedOk()
{
    for (int i = 0; pMachineManager && i < pMachineManager->GetMachineCount(); ++i) {
        CMachine* machine = pMachineManager->GetMachine(i);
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
        machine->SetTypeCheckState(TYPE_CHECK_NONE);
        machine->Disconnect();
    }
    QDialog::reject();
}

// Escape and the close box are the Cancel button.
void CDlgTypeError::reject() { OnBnClickedCancel(); }

void CDlgTypeError::PlaceControls()
{
    const QRect client = rect();
    treeList_.setGeometry(QRect(QPoint(1, 1), QPoint(client.right() - 1, client.bottom() - kBottomStrip)));
    const int y = client.bottom() - kBottomStrip + (kBottomStrip - kButtonHeight) / 2 + 1;
    cancel_->setGeometry(client.right() - 8 - kButtonWidth, y, kButtonWidth, kButtonHeight);
    ok_->setGeometry(cancel_->x() - 8 - kButtonWidth, y, kButtonWidth, kButtonHeight);
}

void CDlgTypeError::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgTypeError::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (initialised_)
        PlaceControls();
}
