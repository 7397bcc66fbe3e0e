#include "ResultDlg.h"

#include <QLabel>
#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

namespace trelis {

namespace {

// Dialog units of an 8-point dialog font to pixels.
QRect Du8(int x, int y, int w, int h)
{
    auto px = [](int v) { return v * 3 / 2; };
    auto py = [](int v) { return v * 13 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

CResultDlg::CResultDlg(QWidget* parent) : QDialog(parent)
{
    setProperty("ctrlId", 130);
    setWindowTitle(QStringLiteral("转换结果"));
    resize(Du8(0, 0, 293, 159).size());
    summary = new QLabel(QStringLiteral("Static"), this);
    summary->setProperty("ctrlId", kSummaryId);
    summary->setGeometry(Du8(7, 144, 279, 8));
}

void CResultDlg::SetResults(const std::vector<tagLoadResult>& results)
{
    lstResult.insert(lstResult.end(), results.begin(), results.end());
}

QRect CResultDlg::ListRect() const
{
    // The client area but for a one-pixel margin and room for the summary line below.
    const QRect client = rect();
    return QRect(QPoint(1, 1), QPoint(client.right() - 1, client.bottom() - 18));
}

void CResultDlg::PlaceControls()
{
    const QRect list = ListRect();
    treeList.setGeometry(list);
    // The summary line keeps the dialog's margin from the left edge and the same from the right.
    const int margin = Du8(7, 0, 0, 0).x();
    summary->setGeometry(margin, list.bottom() + 2, std::max(0, list.right() + 2 - 2 * margin), 16);
}

bool CResultDlg::OnInitDialog()
{
    if (initialised)
        return true;
    initialised = true;

    RegisterTreeListClass();
    treeList.Create(kTreeListStyle, ListRect(), this, kTreeListId);
    treeList.setProperty("ctrlId", kTreeListId);

    struct ColumnDef {
        QString header;
        std::uint32_t mask;
        int fmt;
        int cx;
    };
    // The number column is 80 pixels wide; file name and result share the rest equally.
    const ColumnDef columns[] = {
        {QStringLiteral("序号"), 0x80000007, LVCFMT_CENTER, 80},
        {QStringLiteral("文件名称"), 0x8000000D, LVCFMT_LEFT, 1},
        {QStringLiteral("转换结果"), 0x8000000D, LVCFMT_LEFT, 1},
    };
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW col;
        col.mask = columns[i].mask;
        col.fmt = columns[i].fmt;
        col.cx = columns[i].cx;
        col.pszText = columns[i].header;
        col.cchTextMax = 256;
        treeList.InsertColumn(i, col);
    }
    treeList.SetExtendedStyle(kTreeListExStyle, 0);
    treeList.SetUserDataSize(256);

    PlaceControls();

    int successes = 0;
    int failures = 0;
    int n = 1;
    for (const tagLoadResult& result : lstResult) {
        TVINSERTSTRUCTW ins;
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        const HTREEITEM item = treeList.InsertItem(ins);
        if (!item)
            break; // the control is out of memory: show what it holds

        const QString cells[3] = {
            QString::number(n),
            Q(CConvertManage::FileNameOf(result.strPath)),
            Q(result.strMessage),
        };
        for (int column = 0; column < 3; ++column) {
            TVITEMW set;
            set.mask = TVIF_TEXT | TLIF_SUBITEM;
            set.hItem = item;
            set.cChildren = column;
            set.pszText = cells[column];
            treeList.SetItem(set);
        }
        if (result.bSuccess) {
            ++successes;
        } else {
            treeList.SetItemBkColor(item, 2, kFailColour);
            treeList.SetItemTextColor(item, 2, kFailTextColour);
            ++failures;
        }
        ++n;
    }
    // Set once after the rows, so that an empty batch shows its zero counts too.
    summary->setText(QString::asprintf("成功：%d   失败：%d    转换耗时：%dms", successes, failures, nElapsed));
    return true;
}

void CResultDlg::showEvent(QShowEvent* e)
{
    OnInitDialog();
    QDialog::showEvent(e);
}

void CResultDlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (initialised)
        PlaceControls();
}

void ShowResultDialog(QWidget* parent, const std::vector<tagLoadResult>& results, int elapsed)
{
    CResultDlg dlg(parent);
    dlg.SetResults(results);
    dlg.nElapsed = elapsed;
    dlg.exec();
}

} // namespace trelis
