/*
 * Shows one parameter group of a drive as an editable table, with a heading, a legend of the
 * pictures and a list of the focused parameter's options. The controls are built once, on first
 * use, and FillGroup then makes one row per parameter; the rows array links a parameter's index to
 * its row, and nearly every method goes through it. New values from the drive come in through
 * UpdateValues and RefreshRows, which rewrite cells in place. An edit starts with a click, which
 * keeps the old text and arms the cell, and ends in OnTreeEndEdit, which checks the text before
 * the shared write path sends it. Check boxes are kept in step with the marked-parameter view and
 * the editor view.
 */
#include "FormViewMould.h"

#include "AllParaTabPane.h"
#include "FormviewParaEdit.h"
#include "FunCodeData.h"
#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "LimitCheck.h"
#include "Machine.h"
#include "ParamWritePath.h"

#include <QAction>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QTreeWidget>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

using namespace paramkit;

// Replaces the program's own dialogs when set. Null is a normal state: OnTreeDblClk and
// OpenBitEditor then use the paramwrite functions instead.
IGroupPageDialogs* g_dialogs = nullptr;

// Columns 2 and 3 take a quarter of the width each, the others a tenth: at 1000 pixels that is 250
// and 100.
int MouldColumnShare(int column, int w) { return (column == 2 || column == 3) ? w / 4 : w / 10; }

// The legend: which picture means what.
struct LegendRow {
    int picture;
    const char* key;
};
// The legend has no scroll bars and a fixed height of 115 pixels, so a row added here must still
// fit into that space.
constexpr LegendRow kLegendRows[] = {
    {kWriteAlways, "IDS_CFormViewMould_str6"},   {kWriteStopped, "IDS_CFormViewMould_str7"},
    {kReadOnly, "IDS_CFormViewMould_str8"},      {kReadOnlyNotRead, "IDS_CFormViewMould_str9"},
    {kWriteNotRead, "IDS_CFormViewMould_str10"},
};

// False when the application, its language handler or the current language is missing.
bool IsEnglish()
{
    const CKivoraApp* app = GetKivoraApp();
    const CKXLanHandle* lan = app ? app->GetLanHandle() : nullptr;
    const tagLanguage* lang = lan ? lan->CurrentLanguage() : nullptr;
    return lang && lang->strCode == QLatin1String("EN");
}

QFont ListFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    return f;
}

QFont LabelFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(24);
    f.setWeight(QFont::Normal);
    return f;
}

// Rows as high as their picture or their text, without the style's padding.
class CompactRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is the larger of picture and font height: a 16 pixel picture beside an 18 pixel
    // font gives 18. The width stays as the base class computed it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(option.decorationSize.height(), QFontMetrics(option.font).height()));
        return size;
    }
};

} // namespace

// Returns the previous object so that a caller can put it back. Ownership does not pass: nothing
// here deletes either one.
IGroupPageDialogs* SetGroupPageDialogs(IGroupPageDialogs* dialogs)
{
    IGroupPageDialogs* before = g_dialogs;
    g_dialogs = dialogs;
    return before;
}

// ---------------------------------------------------------------------------------------------
// The option list

CMyListBox::CMyListBox(QWidget* parent) : QListWidget(parent)
{
    setProperty("ctrlId", CFormViewMould::kOptionListId);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ColorRefToQColor(textColour_));
    pal.setColor(QPalette::Base, ColorRefToQColor(backColour_));
    setPalette(pal);
}

// ---------------------------------------------------------------------------------------------
// Making the page

CFormViewMould::Layout CFormViewMould::LayoutFor(int w, int h, int legendWidth)
{
    // At 1000 x 600 with a legend that needs 367 pixels, two fifths are 400, so the legend gets
    // 400 and the options 600, both from y = 485. At width 800 two fifths are only 320; the legend
    // then takes its 367 and the options keep 433. Heights and positions that would turn negative
    // on a small page are held at 0.
    Layout l;
    const int bottom = std::max(0, h - 115);
    l.label = QRect(0, 0, w, 26);
    l.table = QRect(0, 26, w, std::max(0, h - 140));
    const int share = static_cast<int>(w * 2.0 / 5.0);
    if (legendWidth <= share) {
        l.legend = QRect(0, bottom, share, 115);
        l.options = QRect(share, bottom, static_cast<int>(w * 3.0 / 5.0), 115);
    } else {
        // The meanings are not cut: the option list gives up what the legend needs.
        const int legend = std::min(legendWidth, std::max(w, 0));
        // On a page narrower than the legend, the legend takes the full width and the option list
        // shrinks to 0.
        l.legend = QRect(0, bottom, legend, 115);
        l.options = QRect(legend, bottom, std::max(w, 0) - legend, 115);
    }
    return l;
}

CFormViewMould::CFormViewMould(QWidget* parent) : QWidget(parent)
{
    SetFormViewMould(this);
    SetUpForm(*this, QStringLiteral("FormViewMould"), kDialogId);
}

CFormViewMould::~CFormViewMould()
{
    // Any page that goes takes the last-made page with it, as the views expect.
    SetFormViewMould(nullptr);
    DropTree(treeList, this);
}

// Builds the controls on the first call; later calls return at once. Besides showEvent, FillGroup
// and RefreshRows call it too, so a page can be filled before it has ever been seen.
void CFormViewMould::OnInitialUpdate()
{
    if (treeList)
        return;
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);

    label_ = new QLabel(this);
    label_->setProperty("ctrlId", kLabelId);
    label_->setObjectName(QStringLiteral("GroupLabel"));
    label_->setFont(LabelFont());
    label_->setAutoFillBackground(true);
    QPalette lp = label_->palette();
    lp.setColor(QPalette::Window, ColorRefToQColor(kLabelColour));
    lp.setColor(QPalette::WindowText, Qt::white);
    label_->setPalette(lp);

    treeList = new CTreeListCtrl;
    // The check boxes carry the marks, and label editing serves the value column, where
    // OnTreeClick arms an editor.
    constexpr std::uint32_t style = WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                    TVS_LINESATROOT | TVS_EDITLABELS | TVS_CHECKBOXES | TVS_FULLROWSELECT;
    // The legend's width is not known yet, but the table's rectangle does not depend on it.
    // PlaceControls below places everything with the measured width.
    const Layout at = LayoutFor(width(), height());
    treeList->Create(style, at.table, this, kTreeId);
    treeList->setObjectName(QStringLiteral("GroupTree"));
    SetUpTree(*treeList, kRowColour);
    // A page that has not been laid out yet may be very narrow; the floor of 100 still gives
    // columns of 10 and 25 pixels. The first showEvent applies the real shares.
    const int w = std::max(width(), 100);
    for (int c = 0; c < kColumns; ++c)
        treeList->InsertColumn(c, Text(kGroupHeadingKeys[c]), IsCentredGroupColumn(c) ? LVCFMT_CENTER : LVCFMT_LEFT,
                               MouldColumnShare(c, w), 0x8000);
    treeList->SetNotifyHandler([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
    // Lets eventFilter see F5 while the table has the focus.
    treeList->installEventFilter(this);

    legend_ = new QTreeWidget(this);
    legend_->setObjectName(QStringLiteral("GroupLegend"));
    legend_->setProperty("ctrlId", kLegendId);
    legend_->setRootIsDecorated(false);
    legend_->setColumnCount(2);
    legend_->setHeaderLabels({Text("IDS_CFormViewMould_str4"), Text("IDS_CFormViewMould_str5")});
    legend_->setColumnWidth(0, 45);
    legend_->setColumnWidth(1, 320);
    legend_->setFont(ListFont());
    legend_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Five rows and the header in 115 pixels: rows as high as the picture or the text, no more.
    legend_->setUniformRowHeights(true);
    legend_->setItemDelegate(new CompactRows(legend_));
    legend_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const LegendRow& r : kLegendRows) {
        auto* row = new QTreeWidgetItem(legend_);
        row->setIcon(0, QIcon(DrawRowPicture(r.picture)));
        row->setText(1, Text(r.key));
    }
    // A meaning longer than its column widens the column and the legend, so that none is cut.
    int widest = 0;
    // Measured with the legend's own font, so setFont has to come before this.
    for (const LegendRow& r : kLegendRows)
        widest = std::max(widest, legend_->fontMetrics().horizontalAdvance(Text(r.key)));
    // The space a style leaves on each side of an item's text. With a margin of 3, a text of 350
    // pixels gives 350 + 6 + 4 = 360 for the column; one of 300 stays at the minimum of 320.
    const int margin = legend_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, legend_) + 1;
    legend_->setColumnWidth(1, std::max(320, widest + 2 * margin + 4));
    // The picture column is as wide as its heading needs, at least 45.
    const int headerMargin = legend_->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, legend_);
    legend_->setColumnWidth(
        0, std::max(45, legend_->header()->fontMetrics().horizontalAdvance(Text("IDS_CFormViewMould_str4")) +
                            2 * headerMargin + 2));
    // The full width at which no text is cut: with columns of 45 and 320 and a frame of 1 it is
    // 367. LayoutFor weighs it against two fifths of the page.
    legendWidth_ = legend_->columnWidth(0) + legend_->columnWidth(1) + 2 * legend_->frameWidth();
    QPalette gp = legend_->palette();
    gp.setColor(QPalette::Base, ColorRefToQColor(kBackground));
    legend_->setPalette(gp);

    optionList_ = new CMyListBox(this);
    optionList_->setObjectName(QStringLiteral("GroupOptions"));
    optionList_->setFont(ListFont());

    PlaceControls();
    // Qt does not show children by itself when they are added to a parent that is already visible,
    // and this code can run from within showEvent.
    label_->show();
    treeList->show();
    legend_->show();
    optionList_->show();
}

void CFormViewMould::PlaceControls()
{
    // A resize can arrive before the controls exist.
    if (!treeList)
        return;
    const Layout at = LayoutFor(width(), height(), legendWidth_);
    label_->setGeometry(at.label);
    treeList->setGeometry(at.table);
    legend_->setGeometry(at.legend);
    optionList_->setGeometry(at.options);
}

void CFormViewMould::resizeEvent(QResizeEvent* event)
{
    // The controls are placed first, then the columns are spread.
    QWidget::resizeEvent(event);
    PlaceControls();
    // Until the user sizes a column by hand, the columns keep their shares of the page's width.
    if (shares_.StillShown(treeList))
        shares_.Apply(treeList, width(), MouldColumnShare);
}

void CFormViewMould::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
    // The shares are applied on the first showing alone, so that hiding and showing the page again
    // does not undo widths the user has set.
    if (!sizedWhenShown_) {
        sizedWhenShown_ = true;
        shares_.Apply(treeList, width(), MouldColumnShare);
    }
    // The focused row can only change while the page is seen.
    if (!timer_.isActive())
        timer_.start(kTimerMs, this);
}

void CFormViewMould::hideEvent(QHideEvent* event)
{
    // showEvent starts the timer again, so a hidden page does no polling.
    timer_.stop();
    QWidget::hideEvent(event);
}

void CFormViewMould::timerEvent(QTimerEvent* event)
{
    // Other timers of the widget still reach the base class.
    if (event->timerId() == timer_.timerId()) {
        ShowFocusedOptions();
        return;
    }
    QWidget::timerEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Rows

const tagFunCodeParam* CFormViewMould::ParamOf(int index) const
{
    // Null without a drive, without its parameter data or for an unknown index. A result other
    // than null therefore also proves that pMachine is set, which ValueTextOf, FillOptions and the
    // click handlers rely on.
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    return data ? data->GetParam(nGroup, index) : nullptr;
}

int CFormViewMould::ParamCount() const
{
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    const CFunCodeGroup* group = data && nGroup >= 0 ? data->GetGroup(nGroup) : nullptr;
    // Capped at kRows, the size of the rows array, so that loops up to this count stay inside it.
    return group ? std::min<int>(group->count, kRows) : 0;
}

int CFormViewMould::FindRowIndex(HTREEITEM item) const
{
    // Unused entries of rows hold 0, so without this test a null handle would match the first of
    // them and return a false index.
    if (!item)
        return -1;
    for (int i = 0; i < kRows; ++i)
        if (rows[i] == item)
            return i;
    return -1;
}

int CFormViewMould::RowCount() const
{
    return static_cast<int>(std::count_if(rows.begin(), rows.end(), [](HTREEITEM h) { return h != 0; }));
}

// The text for the value cell. The cases are tried from special to general: option text for
// showLevel 0, then the cell-number and version formats of the VQ7400 model, then the drive's
// normal number format. The version format applies only when the caller asks for it with
// versionDots.
QString CFormViewMould::ValueTextOf(int index, bool versionDots) const
{
    const tagFunCodeParam* p = ParamOf(index);
    if (!p)
        return QString();
    if (p->showLevel == 0)
        return pMachine->OptionTextByAddress(pMachine->IndexToAddress(nGroup, index),
                                             pMachine->GetValue(nGroup, index));
    const bool vq7400 = pMachine->GetModelName() == QLatin1String("VQ7400");
    if (vq7400 && IsCellNumberParameter(nGroup, index))
        return CellNumberText(pMachine->GetValue(nGroup, index));
    if (versionDots && vq7400 && IsVersionParameter(nGroup, index))
        return VersionText(pMachine->ValueText(nGroup, index), pMachine->GetValue(nGroup, index));
    return pMachine->ValueText(nGroup, index);
}

// Refills the table for the new drive. Null empties it, and a page that has no group yet just
// keeps the pointer.
void CFormViewMould::SetMachine(CMachine* machine)
{
    pMachine = machine;
    FillGroup();
}

void CFormViewMould::FillGroup()
{
    if (nGroup < 0)
        return;
    OnInitialUpdate();
    // Cancels an open edit while its row still exists. SetMachine has already switched pMachine by
    // now, so a text accepted at this point would go to the new drive; OnTreeEndEdit ignores
    // cancelled edits.
    treeList->EndEditLabelNow(true);
    treeList->DeleteAllItems();
    rows.fill(0);
    // The handles of the old rows are gone with them.
    hEditItem = 0;
    lastFocus_ = 0;
    nEditColumn = -1;
    if (!pMachine)
        return;
    const int n = ParamCount();
    // Stops at the first index without a parameter, so the filled entries of rows are contiguous
    // from 0.
    for (int i = 0; i < n; ++i) {
        const tagFunCodeParam* p = ParamOf(i);
        if (!p)
            break;
        // The tree part holds the check box alone: no text, no picture.
        const HTREEITEM item = treeList->InsertItem(QString(), TL_NOIMAGE, TL_NOIMAGE, TVI_ROOT, TVI_LAST);
        if (!item)
            break;
        rows[i] = item;
        treeList->SetItemText(item, CodeText(nGroup, i), 1);
        treeList->SetItemImageEx(item, RowPictureOf(p->writeLevel, p->noRead), 1);
        // Greys every cell of a read-only row. The value cell gets its own colour a few lines
        // further on, so the order of the two steps matters: swapped, the value would be grey as
        // well.
        if (IsReadOnlyLevel(p->writeLevel))
            for (int c = 0; c < kColumns; ++c)
                treeList->SetItemTextColor(item, c, kGreyText);
        // Values with showLevel 3 are not displayed; UpdateValues passes over them too.
        if (p->showLevel != 3)
            treeList->SetItemText(item, ValueTextOf(i, true), kValueColumn);
        treeList->SetItemTextColor(item, kValueColumn, kValueText);
        treeList->SetItemText(item, p->name, 2);
        treeList->SetItemText(item, p->minVal, 4);
        treeList->SetItemText(item, p->maxVal, 5);
        treeList->SetItemText(item, p->defaultVal, 6);
        treeList->SetItemText(item, p->unit, 7);
    }

    // The check boxes mirror the marks kept in the drive's folder.
    std::vector<int> marks;
    {
        // The codes are copied under the drive's lock, and the boxes are set after it is released,
        // so that the lock is not held while the table is being changed.
        std::lock_guard<std::recursive_mutex> guard(pMachine->Lock());
        if (CConverterFile* file = pMachine->GetConverterFile()) {
            const int count = file->GetMarkCount();
            for (int k = 0; k < count; ++k)
                if (const tagValueInfo* r = file->GetMark(k))
                    marks.push_back(r->nValue[0]);
        }
    }
    // A mark holds the group above bit 16 and the index below: 0x00030005 is group 3, index 5.
    // Marks of other groups belong to other pages.
    for (int code : marks)
        if ((code >> 16) == nGroup)
            SetCheckOf(code & 0xFFFF, true);
}

// The group number is padded to two digits, so group 3 reads 03. An unknown group leaves the name
// empty.
QString CFormViewMould::LabelText() const
{
    const CFunCodeData* data = pMachine ? pMachine->GetFunCodeData() : nullptr;
    const CFunCodeGroup* group = data && nGroup >= 0 ? data->GetGroup(nGroup) : nullptr;
    return Text("IDS_CFormViewMould_str15").arg(nGroup, 2, 10, QLatin1Char('0')).arg(group ? group->name : QString());
}

// Rewrites codes, values and limits of the existing rows from the drive's data. No row is deleted,
// so handles, check marks and the selection survive, unlike in FillGroup.
void CFormViewMould::RefreshRows()
{
    if (!pMachine || nGroup < 0)
        return;
    OnInitialUpdate();
    for (int i = 0; i < kRows; ++i) {
        const HTREEITEM item = rows[i];
        if (!item)
            continue;
        const tagFunCodeParam* p = ParamOf(i);
        if (!p)
            continue;
        const int reg = pMachine->IndexToAddress(nGroup, i);
        // Texts are looked up by register address here, where ValueTextOf goes by group and index
        // for plain numbers.
        const QString value = p->showLevel == 0 ? pMachine->OptionTextByAddress(reg, pMachine->GetValueByAddress(reg))
                                                : pMachine->ValueTextByAddress(reg);
        treeList->SetItemText(item, value, kValueColumn);
        treeList->SetItemText(item, LimitText(p->minVal, p->showLevel), 4);
        treeList->SetItemText(item, LimitText(p->maxVal, p->showLevel), 5);
        treeList->SetItemText(item, LimitText(p->defaultVal, p->showLevel), 6);
        treeList->SetItemText(item, CodeText(nGroup, i), 1);
    }
    RefreshLabel();
}

void CFormViewMould::RefreshLabel()
{
    // The label does not exist before OnInitialUpdate has run.
    if (label_ && pMachine)
        label_->setText(LabelText());
}

// Takes a run of parameters whose values have arrived. Here the code has the group in the second
// byte and the first index in the low byte, unlike the 16-bit shift used for marks: 0x0305 with
// count 4 means group 3, indices 5 to 8. Code -1 and runs of other groups are ignored.
void CFormViewMould::UpdateValues(int code, int count)
{
    if (code == -1)
        return;
    const int g = (code >> 8) & 0xFF;
    const int first = code & 0xFF;
    if (g > 100 || first > 200 || !pMachine || !treeList || g != nGroup)
        return;
    const int n = ParamCount();
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        // A run may reach past the end of the group; the rest of it has no rows.
        if (i >= n)
            break;
        const HTREEITEM item = rows[i];
        const tagFunCodeParam* p = ParamOf(i);
        if (!item || !p || p->showLevel == 3)
            continue;
        // A value read again unchanged costs no paint.
        const QString text = ValueTextOf(i, false);
        if (treeList->GetItemText(item, kValueColumn) != text)
            treeList->SetItemText(item, text, kValueColumn);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing and marks

void CFormViewMould::ApplyValue(int group, int index, const QString& previous, const QString& typed)
{
    // Applies the text to the drive shown now; ApplyValueTo takes the drive as an argument, for a
    // result that belongs to a certain one.
    ApplyValueTo(pMachine, group, index, previous, typed);
}

void CFormViewMould::ApplyValueTo(CMachine* machine, int group, int index, const QString& previous,
                                  const QString& typed)
{
    // The page may show another group by the time a check ends; the text is then dropped.
    if (!machine || group != nGroup)
        return;
    // A check that ends after the current drive changed writes to the drive that checked: only
    // the views that show that drive paint the cell.
    if (paramwrite::ApplyCheckedText(machine, group, index, previous, typed, CodeText(group, index)).outcome ==
        paramwrite::Outcome::Written)
        paramwrite::PaintWritten(machine, group, index, true);
}

// Colours the value cell as written, until ClearWritten or a refill of the table takes the colour
// away. Calls for other groups or before the table exists do nothing.
void CFormViewMould::MarkWritten(int group, int index)
{
    if (group != nGroup || !treeList)
        return;
    if (const HTREEITEM item = RowOf(index))
        treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
}

void CFormViewMould::ClearWritten(int group, int index)
{
    if (group != nGroup || !treeList)
        return;
    // CLR_NONE takes back the cell colour set by MarkWritten.
    if (const HTREEITEM item = RowOf(index))
        treeList->SetItemBkColor(item, kValueColumn, CLR_NONE);
}

void CFormViewMould::SetCheckOf(int index, bool checked)
{
    if (const HTREEITEM item = RowOf(index))
        treeList->SetCheck(item, checked);
}

// Finds the page through the pane, so the group need not be the one shown here. This sets the box
// and nothing more: the marked view and the editor view are told by the callers in this file, not
// from here. Without a pane or a page for the group nothing happens.
void CFormViewMould::CheckParameter(int group, int index)
{
    if (CAllParaTabPane* pane = GetAllParaTabPane())
        if (CFormViewMould* page = pane->GetPage(group))
            page->SetCheckOf(index, true);
}

void CFormViewMould::UncheckParameter(int group, int index)
{
    if (CAllParaTabPane* pane = GetAllParaTabPane())
        if (CFormViewMould* page = pane->GetPage(group))
            page->SetCheckOf(index, false);
}

// Handles a click that may have hit a check box. hEditItem is set for every click, before the hit
// test, because the menu commands use it as well.
void CFormViewMould::MarkClicked(const NMTREEVIEWW& nm)
{
    TVHITTESTINFO info;
    info.pt = nm.ptDrag;
    const HTREEITEM hit = treeList->HitTest(info);
    hEditItem = nm.itemNew.hItem;
    if (!hit || !(info.flags & TVHT_ONITEMSTATEICON))
        return;
    const int index = FindRowIndex(hit);
    if (index < 0)
        return;
    nIndex = index;
    CFormviewParaEdit* editor = GetFormviewParaEdit();
    IMarkedParaView* marked = GetFormViewSelectPara();
    // The box is read as it stands now: checked means the user has just marked the parameter,
    // unchecked that the mark was removed. Both views are optional and each is told only if it
    // exists.
    if (treeList->GetCheck(hit)) {
        if (marked)
            marked->AddMarked(nGroup, index);
        if (editor)
            editor->SetMarkedImage(nGroup, index);
    } else {
        if (marked)
            marked->RemoveMarked(nGroup, index);
        if (editor)
            editor->SetMarkImage(nGroup, index);
    }
}

// Marks every parameter of the group that has a row. Rows already checked are passed over, so that
// the marked view does not get a parameter a second time.
void CFormViewMould::OnSelectGroup()
{
    if (!pMachine || !treeList)
        return;
    for (int i = 0; i < kRows; ++i) {
        const HTREEITEM item = rows[i];
        if (!item || treeList->GetCheck(item))
            continue;
        if (IMarkedParaView* marked = GetFormViewSelectPara())
            marked->AddMarked(nGroup, i);
        if (CFormviewParaEdit* editor = GetFormviewParaEdit())
            editor->SetMarkedImage(nGroup, i);
        CheckParameter(nGroup, i);
    }
}

// The mirror image of OnSelectGroup: only checked rows are touched, so nothing is removed that was
// not marked.
void CFormViewMould::OnUnselectGroup()
{
    if (!pMachine || !treeList)
        return;
    for (int i = 0; i < kRows; ++i) {
        const HTREEITEM item = rows[i];
        if (!item || !treeList->GetCheck(item))
            continue;
        if (IMarkedParaView* marked = GetFormViewSelectPara())
            marked->RemoveMarked(nGroup, i);
        if (CFormviewParaEdit* editor = GetFormviewParaEdit())
            editor->SetMarkImage(nGroup, i);
        UncheckParameter(nGroup, i);
    }
}

// ---------------------------------------------------------------------------------------------
// Options of the focused row

void CFormViewMould::FillOptions(int index)
{
    if (!optionList_)
        return;
    // Cleared before the lookup, so an unknown index leaves an empty list and not the options of
    // the previous row.
    optionList_->clear();
    const tagFunCodeParam* p = ParamOf(index);
    if (!p)
        return;
    QString head = CodeText(nGroup, index) + QLatin1Char(' ') + p->name;
    // In English a blank separates the parameter's name from the heading text that follows; other
    // languages get none.
    if (IsEnglish())
        head += QLatin1Char(' ');
    head += Text("IDS_CFormViewMould_str11");
    optionList_->addItem(head);
    // The list shows every option; only the drop-down list of an edit stops at 100.
    const CFunCodeData* data = pMachine->GetFunCodeData();
    optionList_->addItems(OptionTexts(data ? data->GetGroup(nGroup) : nullptr, index, -1));
}

// Called from the timer, so it notices a new focus however it came about, by keyboard as well as
// by mouse. lastFocus_ keeps it from refilling the list on each tick; FillGroup resets it to 0 so
// that the first row selected after a refill counts as new.
void CFormViewMould::ShowFocusedOptions()
{
    if (!treeList)
        return;
    const HTREEITEM focus = treeList->GetSelectedItem();
    if (focus == lastFocus_)
        return;
    lastFocus_ = focus;
    const int index = FindRowIndex(focus);
    // With no row selected, the list keeps the options it last showed.
    if (index < 0)
        return;
    nIndex = index;
    FillOptions(index);
}

// ---------------------------------------------------------------------------------------------
// Notifications of the table

LRESULT CFormViewMould::OnNotify(NMTREEVIEWW& nm)
{
    // The result of an edit goes back through the notification's text; the return value is 0 in
    // every case.
    switch (nm.code) {
    case NM_CLICK: OnTreeClick(nm); return 0;
    case NM_DBLCLK: OnTreeDblClk(nm); return 0;
    case NM_RCLICK: OnTreeRClick(nm); return 0;
    case TVN_SELCHANGEDW: OnTreeSelChanged(nm); return 0;
    case TVN_ENDLABELEDITW: return OnTreeEndEdit(nm);
    default: return 0;
    }
}

// Records which row and column the user works on, shows the row's options and, for a click in the
// value column, prepares the cell editor. Checking and writing come later, in OnTreeEndEdit.
void CFormViewMould::OnTreeClick(NMTREEVIEWW& nm)
{
    nIndex = 0;
    const HTREEITEM item = nm.itemNew.hItem;
    if (item) {
        HTREEITEM focus = treeList->GetSelectedItem();
        if (!focus)
            focus = item;
        strCodeText = treeList->GetItemText(focus, 1);
        hEditItem = item;
        nIndex = FindRowIndex(item);
        // As in the download dialog, cChildren carries the clicked column in these notifications.
        nEditColumn = nm.itemNew.cChildren;
        FillOptions(nIndex);
        if (nEditColumn == kValueColumn) {
            // Kept for the end of the edit: the typed text is checked against it, and the cell is
            // set back to it.
            strOldValue = treeList->GetItemText(focus, kValueColumn);
            const tagFunCodeParam* p = ParamOf(nIndex);
            if (!p || IsReadOnlyLevel(p->writeLevel)) {
                // Whatever a click armed before, a read-only value is never edited in place.
                treeList->SetColumnAutoEdit(kValueColumn, 0);
                // Returns before MarkClicked, which would set hEditItem to this row again.
                hEditItem = 0;
                nEditColumn = -1;
                return;
            }
            const CFunCodeData* data = pMachine->GetFunCodeData();
            // Only parameters with showLevel 0 get a drop-down list; the empty list stands for a
            // value that is typed in.
            pOptionText =
                p->showLevel == 0 ? OptionTexts(data ? data->GetGroup(nGroup) : nullptr, nIndex) : QStringList();
            ArmValueEditor(*treeList, kValueColumn, *p, pOptionText);
        }
    } else {
        hEditItem = 0;
        nEditColumn = -1;
    }
    MarkClicked(nm);
}

void CFormViewMould::OnTreeDblClk(NMTREEVIEWW& nm)
{
    TVHITTESTINFO info;
    info.pt = nm.ptDrag;
    const HTREEITEM hit = treeList->HitTest(info);
    hEditItem = nm.itemNew.hItem;
    nIndex = FindRowIndex(hEditItem);
    // A double-click on the check box counts as a click on it and opens no dialog.
    if (hit && (info.flags & TVHT_ONITEMSTATEICON)) {
        MarkClicked(nm);
        return;
    }
    // Goes by the selected column, so a double-click on a code, a name or a limit opens nothing.
    if (!hEditItem || nIndex < 0 || treeList->GetSelectionColumn() != kValueColumn)
        return;
    const tagFunCodeParam* p = ParamOf(nIndex);
    if (!p)
        return;
    // A writable value with showLevel 2 opens the bit editor. Otherwise the drive may name one
    // parameter as its password input, given as group * 256 + index: group 3, index 5 is 773.
    if (p->showLevel == 2 && !IsReadOnlyLevel(p->writeLevel)) {
        OpenBitEditor(hEditItem, false);
    } else if (nGroup * 256 + nIndex == pMachine->GetPasswordInput()) {
        if (g_dialogs)
            g_dialogs->SetPassword(this, pMachine);
        else
            paramwrite::SetDrivePassword(this, pMachine);
    }
}

// Switches automatic editing off for the column that was reached. OnTreeClick arms the value
// column, and only after it has found the parameter writable.
void CFormViewMould::OnTreeSelChanged(NMTREEVIEWW& nm)
{
    if (!nm.itemNew.hItem)
        return;
    nEditColumn = nm.itemNew.cChildren;
    treeList->SetColumnAutoEdit(nEditColumn, 0);
}

LRESULT CFormViewMould::OnTreeEndEdit(NMTREEVIEWW& nm)
{
    // Goes on only when the text was changed and the edit was not cancelled, so Escape or an edit
    // cut off by FillGroup writes nothing.
    if (!(nm.itemNew.mask & TLIF_TEXTCHANGED) || (nm.itemNew.mask & TLIF_CANCELED) || !pMachine)
        return 0;
    // The row edited, whatever was clicked last.
    const int index = nm.itemNew.hItem ? FindRowIndex(nm.itemNew.hItem) : nIndex;
    if (index < 0)
        return 0;
    const QString typed = nm.itemNew.pszText;
    tagLimitValue result;
    // A refused text is replaced by the old one in the notification, so the cell does not keep it.
    if (!paramwrite::CheckTypedText(pMachine, nGroup, index, typed, strOldValue, &result)) {
        nm.itemNew.pszText = strOldValue;
        return 0;
    }
    // The limit is itself a parameter, so the decision is handed to the drive's check of dependent
    // limits, and nothing is written from here.
    if (result.limitIsParam) {
        pMachine->CheckDependentLimits(result);
        return 0;
    }
    // Local copies: ApplyValueTo takes the old text by reference, so passing the member would let
    // a change of strOldValue during the call show through.
    CMachine* machine = pMachine;
    const QString previous = strOldValue;
    // The cell keeps the text it showed until the drive's value change rewrites it; a text that
    // writes nothing (the same value) is not left behind.
    nm.itemNew.pszText = previous;
    ApplyValueTo(machine, nGroup, index, previous, typed);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Context menu and commands

void CFormViewMould::OnTreeRClick(NMTREEVIEWW& nm)
{
    // The row that the multi-radix command works on, and that OnUpdateCommand tests when it
    // enables the entry.
    hEditItem = nm.itemNew.hItem;
    static const MenuEntry entries[] = {
        {ID_GROUP_REFRESH, "IDS_RBT_MENU_REFRESH_GROUP_Str"},
        {0, nullptr},
        {ID_GROUP_SELECT, "IDS_RBT_MENU_SELECT_GROUP_Str"},
        {ID_GROUP_UNSELECT, "IDS_RBT_MENU_CLEAR_ALL_Str"},
        {0, nullptr},
        {ID_GROUP_MULTI_RADIX, "IDS_RBT_MENU_MUL_Str"},
        {0, nullptr},
        {ID_GROUP_HELP, "IDS_CHM"},
    };
    RemakeMenu(
        this, menu_, QStringLiteral("GroupPageMenu"), entries, [this](CCmdUI* ui) { OnUpdateCommand(ui); },
        [this](int id) { OnCommand(id); });
    PopupOnTree(menu_, *treeList, nm);
}

void CFormViewMould::OnCommand(int id)
{
    switch (id) {
    case ID_GROUP_REFRESH: OnRefreshGroup(); break;
    case ID_GROUP_MULTI_RADIX: OnMultiRadix(); break;
    case ID_GROUP_SELECT: OnSelectGroup(); break;
    case ID_GROUP_UNSELECT: OnUnselectGroup(); break;
    case ID_GROUP_HELP: OnHelp(); break;
    default: break;
    }
}

void CFormViewMould::OnUpdateCommand(CCmdUI* ui)
{
    if (ui->Id() == ID_GROUP_REFRESH) {
        // Reading the group needs a connected drive.
        ui->Enable(pMachine && pMachine->GetConnState() == MACHINE_STATE_CONNECTED);
    } else if (ui->Id() == ID_GROUP_MULTI_RADIX) {
        const int index = FindRowIndex(hEditItem);
        // The multi-radix entry needs a known row with the value column selected, and a writable
        // parameter with scale 1 and showLevel 1 or 2. With another scale the displayed number
        // would not be the raw register value.
        bool on = treeList && index >= 0 && treeList->GetSelectionColumn() == kValueColumn;
        if (on) {
            const tagFunCodeParam* p = ParamOf(index);
            on = p && p->scale == 1 && !IsReadOnlyLevel(p->writeLevel) && (p->showLevel == 1 || p->showLevel == 2);
        }
        ui->Enable(on);
    }
}

void CFormViewMould::OnRefreshGroup()
{
    if (pMachine && nGroup >= 0)
        pMachine->ReadGroup(nGroup, 0);
}

void CFormViewMould::OnMultiRadix()
{
    // Tests the same condition as the menu entry, so that a command that arrives without the menu
    // cannot open the editor for an unsuitable row.
    CCmdUI ui(ID_GROUP_MULTI_RADIX);
    OnUpdateCommand(&ui);
    if (ui.IsEnabled())
        OpenBitEditor(hEditItem, true);
}

// Edits a register's value in a dialog, either the program's own or one supplied through
// SetGroupPageDialogs. The drive, row and index are held in locals, and the state is compared with
// them after the dialog closes, because the page can change while it is open.
void CFormViewMould::OpenBitEditor(HTREEITEM item, bool fromCommand)
{
    const int index = FindRowIndex(item);
    if (!pMachine || index < 0)
        return;
    CMachine* machine = pMachine;
    if (!g_dialogs) {
        // The program's own dialog: the write path stores, writes and logs what it confirms.
        const QString oldText = treeList->GetItemText(item, kValueColumn);
        const paramwrite::Result r =
            paramwrite::EditInHexDialog(this, machine, nGroup, index, oldText, CodeText(nGroup, index));
        // The cell is coloured only if the write succeeded and the page still shows the same drive
        // with the same row at this index; otherwise the handle might belong to nothing.
        if (r.outcome == paramwrite::Outcome::Written && pMachine == machine && RowOf(index) == item)
            treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
        return;
    }
    const unsigned stored = machine->GetValue(nGroup, index);
    unsigned value = stored;
    // The parameter is passed as group << 16 | index, so group 3, index 5 is 0x30005. value starts
    // as the stored one, so a dialog that leaves it alone leads to no write.
    if (!g_dialogs->EditBits(this, stored, (nGroup << 16) | index, machine->GetModelName(), machine->GetModelVersion(),
                             &value))
        return;
    // The dialog may have outlived the drive or the row.
    if (pMachine != machine || RowOf(index) != item || value == stored)
        return;
    // A double-click follows a click that has already kept these texts; the menu command has no
    // such click before it.
    if (fromCommand) {
        strOldValue = treeList->GetItemText(item, kValueColumn);
        strCodeText = treeList->GetItemText(item, 1);
    }
    // The new value is first recorded with the drive under group and index, then written under the
    // register address worked out from them.
    machine->SetValueToWrite(nGroup, index, static_cast<u16>(value));
    machine->WriteValue(machine->IndexToAddress(nGroup, index), static_cast<u16>(value));
    treeList->SetItemBkColor(item, kValueColumn, kWrittenCell);
}

// Returns whether the key is used up. Without a connection the user gets a message and the key
// stops here; otherwise the whole group is read again.
bool CFormViewMould::OnRefreshKey()
{
    if (!pMachine)
        return false;
    if (pMachine->GetConnState() != MACHINE_STATE_CONNECTED) {
        KXMessageBox(Text("IDS_CFormViewMould_str12"), MsgButtons::Ok, MsgIcon::Default, this);
        return true;
    }
    pMachine->ReadGroup(nGroup, 0);
    // The key goes on to the table.
    return false;
}

bool CFormViewMould::eventFilter(QObject* watched, QEvent* event)
{
    // The order of the tests matters: the cast is valid only for a key event, and OnRefreshKey,
    // which starts a read or shows a message, must run for F5 alone.
    if (watched == treeList && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5 && OnRefreshKey())
        return true;
    return QWidget::eventFilter(watched, event);
}

void CFormViewMould::OnHelp()
{
    if (!pMachine)
        return;
    // The help file depends on the drive's model, and each group has its own topic, numbered from
    // kGroupTopicBase by group.
    HtmlHelpW(this, GetHelpFilePath(pMachine->GetModelName()), kHelpContext, kGroupTopicBase + nGroup);
}
