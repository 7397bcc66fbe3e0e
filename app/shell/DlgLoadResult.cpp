#include "DlgLoadResult.h"

#include "KXLanHandle.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kBottomStrip = 30; // room below the list for the text and the buttons
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 24;

const char* const kModelListFile = "MACHINE_LIST.kxdb";

} // namespace

CDlgLoadResult::CDlgLoadResult(QWidget* parent, const CKXLanHandle* lan) : CListDialog(parent, lan, kDialogId)
{
    static_ = new QLabel(this);
    static_->setProperty("ctrlId", kStaticId);
    ok_ = MakeButton(kOkId);
    cancel_ = MakeButton(kCancelId);
    // Enter is the OK command wherever the focus is, as with the dialog's default button.
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    resize(680, 300);
}

QString CDlgLoadResult::ModelOfPath(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name == QLatin1String(kModelListFile))
        return QStringLiteral("All");
    const QString title = name.left(std::max<qsizetype>(0, name.size() - 5));
    const qsizetype us = title.indexOf(u'_');
    return us < 0 ? QString() : title.mid(us + 1);
}

bool CDlgLoadResult::OnInitDialog()
{
    if (!StartInit(kDialogId))
        return true;
    MakeList(kTreeListStyle);
    StyleList();
    PlaceControls();

    treeList_.InsertColumn(0, Text("IDS_CDownloadDlg_str2"), LVCFMT_CENTER, 80, 0x8000);
    treeList_.InsertColumn(1, Text("IDS_CDlgLoadResult_str1"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.InsertColumn(2, Text("IDS_CDlgLoadResult_str2"), LVCFMT_CENTER, -1, 0x8000);
    treeList_.InsertColumn(3, Text("IDS_CDlgLoadResult_str3"), LVCFMT_CENTER, -1, 0x8000);

    int number = 1;
    for (const tagLoadResult& result : results_) {
        const HTREEITEM item = treeList_.InsertItem(QString(), TVI_ROOT, TVI_LAST);
        if (!item)
            break; // the control is out of memory: show what it holds
        const QString path = QString::fromStdString(result.szPath);
        treeList_.SetItemText(item, QString::number(number++), 0);
        treeList_.SetItemText(item, path, 1);
        // The owner stores a ready text here; a key straight from the loader is shown as it is.
        treeList_.SetItemText(item, QString::fromStdString(result.szMessage), 2);
        treeList_.SetItemText(item, ModelOfPath(path), 3);
    }

    ColourList();

    setWindowTitle(Text("IDS_CDlgLoadResult_str4"));
    static_->setText(Text("IDS_CDlgLoadResult_str5"));
    ok_->setText(Text("IDS_CDlgLoadResult_str6"));
    cancel_->setText(Text("IDS_CDlgLoadResult_str7"));

    // Enter in the list is the OK command too; the control itself only reports it.
    treeList_.SetNotifyHandler([this](NMTREEVIEWW& nm) -> LRESULT {
        if (nm.code == NM_RETURN)
            QMetaObject::invokeMethod(
                this, [this] { accept(); }, Qt::QueuedConnection);
        return 0;
    });
    return true;
}

void CDlgLoadResult::PlaceControls()
{
    const int y = PlaceListAndButtons(kBottomStrip, kButtonWidth, kButtonHeight);
    static_->setGeometry(8, y, std::max(0, ok_->x() - 16), kButtonHeight);
}
