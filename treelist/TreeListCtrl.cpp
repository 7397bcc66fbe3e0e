/*
 * Puts a Qt scroll area in front of data_, which holds items, columns, selection, scroll position
 * and colours. Key, mouse, wheel and focus events become calls on data_ and notifications to the
 * owner; data_ answers through four hooks, for notifications, repaints, single cells and aborted
 * edits. The scroll bars, the header and the painting are drawn from what data_ then reports.
 * While the code sets bars or header itself, syncing_ is true, so that Qt's change signals are not
 * taken for the user's. An owner may delete items while it is being notified, so handles are
 * tested with IsItem and pointers fetched again afterwards.
 */
#include "TreeListCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

// Virtual-key codes the owner sees in key notifications.
constexpr std::uint32_t VK_BACK = 0x08, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
                        VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
                        VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F1 = 0x70;

// Turns a Qt key into the code the owner gets in wVKey, and the one HandleKey switches on. A key
// outside the tables gives 0; HandleKey then moves nothing but still sends TVN_KEYDOWN.
std::uint32_t VirtualKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
    }
    // Function keys are consecutive in both numberings, so the distance from F1 is enough: F5 is 4
    // further, 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    // For capital letters and digits Qt's codes are the ASCII values, which are the virtual-key
    // codes too, so Key_A passes through as 0x41.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<std::uint32_t>(key);
    return 0;
}

// A clock that never runs backwards, in milliseconds, used when no clock_ is set. The timer is
// static: it starts at the first call and is shared by the controls of the program, so only
// differences between two results mean anything.
qint64 SteadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed() + 1000000; // well away from the search buffer's start value
}

// The insert request both InsertItem forms with a full item description pass on.
TVINSERTSTRUCTW MakeInsert(std::uint32_t mask, const QString& text, int image, int selectedImage, std::uint32_t state,
                           std::uint32_t stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCTW ins;
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    ins.item.pszText = text;
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = lParam;
    // The compare member stays as constructed; the InsertItem form that sorts fills it in
    // afterwards.
    return ins;
}

} // namespace

// A COLORREF keeps red in its lowest byte, so 0x000000FF is pure red here, the reverse of the
// usual RRGGBB notation.
QColor ColorRefToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Alpha is dropped, since a COLORREF has no place for it; a half transparent palette colour
// arrives in data_ as the opaque one.
COLORREF QColorToColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// ---- construction ------------------------------------------------------------------------------

CTreeListCtrl::CTreeListCtrl(QWidget* parent, std::uint32_t style, int id)
    : QAbstractScrollArea(parent), data_(style, static_cast<std::uintptr_t>(id))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Without tracking, Qt sends moves only while a button is down, and neither the tool tips nor
    // TVS_TRACKSELECT would notice a pointer that merely passes over the cells.
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    setLineWidth(1);

    headerModel_ = new QStandardItemModel(this);
    // The header is a child of the viewport and lies over its top edge, so row painting has to
    // begin HeaderHeight() pixels down instead of at 0.
    header_ = new QHeaderView(Qt::Horizontal, viewport());
    header_->setModel(headerModel_);
    header_->setStretchLastSection(false);
    header_->setSectionsClickable(true);
    // Widths come from data_ and may be narrower than the style's own minimum; a larger minimum
    // here would make the header disagree with the cells below it.
    header_->setMinimumSectionSize(0);
    header_->hide();
    // Comes for the user's drag, but also for each resizeSection in SyncHeader. The test of
    // syncing_ tells the two apart; without it the header's own update would be tracked as a drag
    // and call SyncHeader again.
    connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (syncing_)
            return;
        setFocus(Qt::OtherFocusReason);
        // Qt has already resized the section by now, so a refused drag must be undone by copying
        // the width from data_ back.
        if (!data_.CanTrackColumn(column)) {
            SyncHeader();
            return;
        }
        // The tree column ends one pixel before its width, so a section dragged to 99 pixels is
        // tracked as a width of 100. The SyncHeader that follows shows the width data_ settled on,
        // which need not be the one asked for.
        data_.TrackColumn(column, size + (column == 0 ? 1 : 0));
        SyncHeader();
    });
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        setFocus(Qt::OtherFocusReason);
        data_.DividerDoubleClick(column);
        SyncHeader();
    });
    // Makes one handler for each kind of header click. The notification carries the column in
    // action and names no item.
    auto headerClick = [this](int code) {
        return [this, code](int column) {
            NMTREEVIEWW nm;
            nm.code = code;
            nm.action = static_cast<std::uint32_t>(column);
            data_.Notify(nm);
        };
    };
    connect(header_, &QHeaderView::sectionClicked, this, headerClick(HDN_ITEMCLICKW));
    connect(header_, &QHeaderView::sectionDoubleClicked, this, headerClick(HDN_ITEMDBLCLICKW));

    // Clicks go through the tip to the cell below, so double clicks need no help.
    tip_ = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                                Qt::WindowDoesNotAcceptFocus);
    tip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip_->setAutoFillBackground(true);
    tip_->setMargin(1);
    tip_->hide();
    tipTimer_ = new QTimer(this);
    connect(tipTimer_, &QTimer::timeout, this, &CTreeListCtrl::ToolTipTimerTick);

    // The hooks are set after header_, headerModel_, tip_ and tipTimer_ exist, because the calls
    // further down can already come back through OnUpdate, which reaches into the header and the
    // scroll bars.
    data_.SetNotifyHook([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
    data_.SetUpdateHook([this](unsigned what) { OnUpdate(what); });
    data_.SetCellUpdateHook([this](HTREEITEM item, int column) { OnUpdateCell(item, column); });
    data_.SetEditAbortHook([this] { AbortEdit(); });
    // The style may suggest a very low header while it is still without sections, hence the floor
    // of 17 pixels.
    data_.SetHeaderDefaultHeight(std::max(17, header_->sizeHint().height()));
    ApplyFont();
    ApplyPalette();
    if (style & WS_DISABLED)
        setEnabled(false);
    data_.Resize(viewport()->width(), viewport()->height());
    SyncScrollBars();
}

CTreeListCtrl::~CTreeListCtrl()
{
    // data_ is destroyed after this body, and the child widgets later still, in the base class.
    // The hooks are taken off first so that data_ cannot call into a control that is half gone,
    // and the header is disconnected so that a late signal cannot reach the destroyed data_.
    data_.SetUpdateHook(nullptr);
    data_.SetCellUpdateHook(nullptr);
    data_.SetNotifyHook(nullptr);
    data_.SetEditAbortHook(nullptr);
    tipTimer_->stop();
    disconnect(header_, nullptr, this, nullptr);
}

// Can be called on a control that exists already: it replaces the record in data_ and then repeats
// the constructor's set-up for it. The result is always true.
bool CTreeListCtrl::Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id)
{
    // The control's record is made with the widget; Create settles style, place and identity.
    if (parent)
        setParent(parent);
    // Destroyed and built again in the same place, so the address of data_ stays the same. Items,
    // columns, hooks, font measures and colours set before go with the old record, which is why
    // they are given again below and why columns belong after Create.
    data_.~TreeListData();
    new (&data_) TreeListData(style, static_cast<std::uintptr_t>(id));
    data_.SetNotifyHook([this](NMTREEVIEWW& nm) { return OnNotify(nm); });
    data_.SetUpdateHook([this](unsigned what) { OnUpdate(what); });
    data_.SetCellUpdateHook([this](HTREEITEM item, int column) { OnUpdateCell(item, column); });
    data_.SetEditAbortHook([this] { AbortEdit(); });
    data_.SetHeaderDefaultHeight(std::max(17, header_->sizeHint().height()));
    setFrameShape((style & WS_BORDER) ? QFrame::Box : QFrame::NoFrame);
    ApplyFont();
    ApplyPalette();
    setGeometry(rect);
    setEnabled(!(style & WS_DISABLED));
    data_.Resize(viewport()->width(), viewport()->height());
    // A widget not yet shown has an outdated viewport size, so the size just passed to data_ is
    // replaced here with the one from the new geometry. The header and the bars follow because
    // they are computed from it.
    SyncHiddenSize();
    SyncHeader();
    SyncScrollBars();
    setVisible((style & WS_VISIBLE) != 0);
    return true;
}

// Without an owner the answer is 0, which the callers read as "not handled": a click on an expand
// button then still expands, and typed characters are not suppressed.
LRESULT CTreeListCtrl::OnNotify(NMTREEVIEWW& nm) { return owner_ ? owner_(nm) : 0; }

// One call can carry several bits. The repaint is only scheduled by update(), so a run of changes
// in data_ ends in one paint rather than one for each change.
void CTreeListCtrl::OnUpdate(unsigned what)
{
    if (what & (TLU_VSCROLL | TLU_HSCROLL))
        SyncScrollBars();
    if (what & TLU_HEADER)
        SyncHeader();
    if (what & (TLU_REPAINT | TLU_ITEMHEIGHT))
        viewport()->update();
}

void CTreeListCtrl::OnUpdateCell(HTREEITEM item, int column)
{
    // A row out of sight has nothing to repaint.
    RECT r;
    // The column travels in the top byte of the flags: column 2 gives 0x02000080. A RECT ends just
    // past its last pixel while a QRect made of two points includes both, hence the 1 taken off
    // right and bottom.
    if (data_.GetItemRect(item, 0x80u | (static_cast<std::uint32_t>(column) << 24), r))
        viewport()->update(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

// The time for the incremental search. A clock_ that is set replaces the real one, so the pauses
// between typed characters can be controlled from outside.
qint64 CTreeListCtrl::Now() const { return clock_ ? clock_() : SteadyMs(); }

void CTreeListCtrl::ApplyFont()
{
    const QFontMetrics fm(font());
    // The measure asks for font() at each call, so it follows the widget's current font, and it
    // measures bold text in bold just as PaintRow draws it. Widths taken with the plain font would
    // be too small for bold items.
    data_.SetTextMeasure([this](const QString& text, bool bold) {
        QFont f = font();
        f.setBold(bold);
        return QFontMetrics(f).horizontalAdvance(text);
    });
    data_.SetFontMetrics(fm.height(), fm.ascent() + 1, QFontInfo(font()).fixedPitch());
    header_->setFont(font());
    tip_->setFont(font());
}

// Hands the palette to data_ as its system colours. It runs again at each PaletteChange, so a
// switch of the desktop theme reaches the list while it is open.
void CTreeListCtrl::ApplyPalette()
{
    const QPalette pal = palette();
    TreeListData::SystemColours sys;
    sys.window = QColorToColorRef(pal.color(QPalette::Base));
    sys.infoBk = QColorToColorRef(pal.color(QPalette::ToolTipBase));
    sys.btnFace = QColorToColorRef(pal.color(QPalette::Button));
    sys.windowText = QColorToColorRef(pal.color(QPalette::Text));
    sys.btnShadow = QColorToColorRef(pal.color(QPalette::Mid));
    sys.highlight = QColorToColorRef(pal.color(QPalette::Highlight));
    sys.highlightText = QColorToColorRef(pal.color(QPalette::HighlightedText));
    sys.scrollbar = QColorToColorRef(pal.color(QPalette::Window));
    data_.SetSystemColours(sys);
    // The label fills its background with the Window role, so the tool tip colours have to be put
    // into the Window roles of its own palette to be seen.
    QPalette tipPal = tip_->palette();
    tipPal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    tipPal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    tip_->setPalette(tipPal);
}

void CTreeListCtrl::SyncScrollBars()
{
    // Keeps a call that arrives while bars or header are being set from starting over. The flag
    // must be up during the setters below, because setValue and setRange can lead to
    // scrollContentsBy, which would feed half updated positions back into data_.
    if (syncing_)
        return;
    syncing_ = true;
    QScrollBar* v = verticalScrollBar();
    // The vertical bar counts rows and the horizontal one pixels. When data_ needs no vertical
    // scrolling the range becomes 0 to 0, which lets Qt hide the bar.
    v->setRange(0, data_.VScrollMax() > 0 ? data_.MaxTopRow() : 0);
    v->setPageStep(std::max(1, data_.WholeRowsPerPage()));
    v->setSingleStep(1);
    v->setValue(data_.TopRow());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, data_.MaxHPos());
    h->setPageStep(std::max(1, data_.ClientWidth()));
    h->setSingleStep(16);
    h->setValue(data_.HScrollPos());
    syncing_ = false;
    if (header_->isVisible()) {
        // The header is shifted left together with the cells and made wide enough to reach the
        // right edge. With a client of 300, scrolled by 50, and columns of 400 in all, it starts
        // at -50 and is max(350, 401) = 401 wide, so it ends at 351, beyond the client.
        header_->setGeometry(-data_.HScrollPos(), 0,
                             std::max(data_.ClientWidth() + data_.HScrollPos(), data_.TotalWidth() + 1),
                             data_.HeaderHeight());
    }
}

// Copies headings, alignment, resize mode and widths from data_ into the Qt header; the flow is
// one way, and a user's drag gets here only by way of data_. The old value of syncing_ is put back
// at the end instead of false, so a call nested in another update does not lift the guard too
// early.
void CTreeListCtrl::SyncHeader()
{
    const bool was = syncing_;
    syncing_ = true;
    const int n = data_.GetColumnCount();
    headerModel_->setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        const TreeListColumn* c = data_.Column(i);
        headerModel_->setHeaderData(i, Qt::Horizontal, c->text, Qt::DisplayRole);
        const int f = c->fmt & 3;
        const Qt::Alignment align = f == LVCFMT_RIGHT    ? Qt::AlignRight
                                    : f == LVCFMT_CENTER ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
        headerModel_->setHeaderData(i, Qt::Horizontal, QVariant::fromValue(align | Qt::AlignVCenter),
                                    Qt::TextAlignmentRole);
        // A section that cannot be dragged is shown as such by Qt, which then offers no resize
        // cursor on its divider.
        header_->setSectionResizeMode(i, (c->fixed || (data_.GetExtendedStyle() & TLS_EX_NOCOLUMNRESIZE))
                                             ? QHeaderView::Fixed
                                             : QHeaderView::Interactive);
        // The width is the distance between two edges, not the column's stored width, so header
        // dividers and cell borders fall on the same pixel.
        header_->resizeSection(i, data_.ColumnEdge(i + 1) - data_.ColumnEdge(i));
    }
    const bool show = n > 0 && data_.HeaderHeight() > 0;
    header_->setVisible(show);
    syncing_ = was;
    // A heading of several lines makes the header higher by the lines it adds; with one-line
    // headings again the header returns to its height.
    if (show && !was) {
        int lines = 1;
        for (int i = 0; i < n; ++i)
            lines = std::max(lines, static_cast<int>(data_.Column(i)->text.count(u'\n')) + 1);
        // The height for one line is kept as a property before the header first grows, or the next
        // round would take the grown height for the base. With 20 pixels and a line spacing of 15,
        // three lines need 20 + 2 * 15 = 50; back at one line the result is 20 again.
        const QVariant base = header_->property("oneLineHeight");
        const int oneLine = base.isValid() ? base.toInt() : data_.HeaderHeight();
        const int need = oneLine + (lines - 1) * QFontMetrics(header_->font()).lineSpacing();
        if (need != data_.HeaderHeight()) {
            header_->setProperty("oneLineHeight", oneLine);
            // syncing_ has been put back before this, so the update that follows can run
            // SyncHeader in full. That run finds the needed height equal to the current one and
            // goes on to the geometry, which ends the recursion.
            data_.SetHeaderDefaultHeight(need);
            return; // synchronised again at the new height
        }
    }
    if (show) {
        header_->setGeometry(-data_.HScrollPos(), 0,
                             std::max(data_.ClientWidth() + data_.HScrollPos(), data_.TotalWidth() + 1),
                             data_.HeaderHeight());
    }
}

// ---- members over the core ---------------------------------------------------------------------

std::uint32_t CTreeListCtrl::SetStyle(std::uint32_t style)
{
    const std::uint32_t old = data_.SetStyle(style);
    // Passed to Qt only when the bit changed. setEnabled comes back through changeEvent, which
    // tells data_ and takes the tool tip away.
    if ((old ^ style) & WS_DISABLED)
        setEnabled(!(style & WS_DISABLED));
    if (style & TVS_NOTOOLTIPS)
        HideToolTip();
    SyncScrollBars();
    viewport()->update();
    return old;
}

std::uint32_t CTreeListCtrl::SetStyle(std::uint32_t style, std::uint32_t mask)
{
    // Bits outside the mask keep their old value and bits inside take the new one: old 0x3 with
    // style 0x4 and mask 0x6 gives 0x1 | 0x4 = 0x5.
    return SetStyle((data_.GetStyle() & ~mask) | (style & mask));
}

std::uint32_t CTreeListCtrl::SetExtendedStyle(std::uint32_t style, std::uint32_t mask)
{
    // The core takes the mask first and the style second, the reverse of this method's order. The
    // header is synchronised because TLS_EX_NOCOLUMNRESIZE decides whether its sections can be
    // dragged.
    const std::uint32_t result = data_.SetExtendedStyle(mask, style);
    SyncHeader();
    SyncScrollBars();
    return result;
}

// Accepts the kinds 0, 2, 3 and 4 and gives nullptr for others, the same answer as for a kind that
// had no list before. The control keeps the bare pointer and deletes neither the new list nor the
// old one, so the caller must keep a list alive for as long as it is set here.
CImageList* CTreeListCtrl::SetImageList(CImageList* list, int kind)
{
    if (kind != 0 && kind != 2 && kind != 3 && kind != 4)
        return nullptr;
    CImageList* old = lists_[kind];
    lists_[kind] = list;
    if (list) {
        data_.SetImageListSize(kind, list->Width(), list->Height());
    } else if (kind == 2 && (data_.GetStyle() & TVS_CHECKBOXES)) {
        // Taking the list away must not take the column of boxes away: 16 by 16 pixels stay
        // reserved, in which PaintRow draws the style's own check box.
        data_.SetImageListSize(2, 16, 16); // the built-in check boxes
    } else if (kind == 3 && data_.ImageWidth(3) > 0) {
        // The same for the check boxes in cells, but only where a width was already in use;
        // otherwise the cell texts keep starting at the left edge.
        data_.SetImageListSize(3, 16, 16);
    } else {
        data_.SetImageListSize(kind, 0, 0);
    }
    return old;
}

CImageList* CTreeListCtrl::GetImageList(int kind) const { return (kind >= 0 && kind <= 4) ? lists_[kind] : nullptr; }

// Null as long as there are no columns, even though the header widget exists; callers have to test
// for it, as FittingColumnWidth does.
QHeaderView* CTreeListCtrl::GetHeaderCtrl() const { return data_.GetColumnCount() > 0 ? header_ : nullptr; }

// Qt holds the resize of a hidden widget back until it shows, so its viewport still has an old
// size while a view fills the list before showing it. Weighted columns share the width the list
// is going to have: its own rectangle within the frame.
void CTreeListCtrl::SyncHiddenSize()
{
    if (isVisible())
        return;
    const QRect r = contentsRect();
    data_.Resize(r.width(), r.height());
}

int CTreeListCtrl::InsertColumn(int column, const LVCOLUMNW& col)
{
    // Before the insert, because data_ shares out the width it knows at that moment; with the old
    // size the weighted columns of a hidden list would come out wrong.
    SyncHiddenSize();
    const int r = data_.InsertColumn(column, col);
    SyncHeader();
    return r;
}

// A width of 0 or more is passed on in pixels. A negative one is not passed at all: LVCF_SUBITEM
// goes in its place with cx 1. The value counts only from 1 to 0x7FFF; outside that range
// LVCF_ORDER is left out, as if none had been given.
int CTreeListCtrl::InsertColumn(int column, const QString& text, int format, int width, int value)
{
    LVCOLUMNW col;
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = text;
    col.fmt = format;
    if (width >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    } else {
        col.mask |= LVCF_SUBITEM;
        col.cx = 1;
    }
    if (value > 0 && value < 0x8000) {
        col.mask |= LVCF_ORDER;
        col.iOrder = value;
    }
    return InsertColumn(column, col);
}

// The forms that place an item by its neighbour end up here, and each differs from the others in
// the mask it passes. Arguments whose bit is not in the mask are fillers, such as the zeros for
// image and state in the text-only form.
HTREEITEM CTreeListCtrl::InsertItem(std::uint32_t mask, const QString& text, int image, int selectedImage,
                                    std::uint32_t state, std::uint32_t stateMask, LPARAM lParam, HTREEITEM parent,
                                    HTREEITEM after)
{
    TVINSERTSTRUCTW ins = MakeInsert(mask, text, image, selectedImage, state, stateMask, lParam, parent, after);
    return data_.InsertItem(ins);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                    HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after, LPARAM lParam)
{
    return InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, lParam, parent, after);
}

// One image serves both looks: it is passed as the normal and as the selected image, so the icon
// does not change on selection.
HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(text, image, image, parent, after);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, HTREEITEM parent, HTREEITEM after, LPARAM lParam)
{
    return InsertItem(text, image, image, parent, after, lParam);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                    HTREEITEM after, LPARAM lParam)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, image, selectedImage, 0, 0,
                      lParam, parent, after);
}

// The sorted counterpart. No neighbour is asked for, because TLI_SORTCB leaves the place among the
// parent's children to the compare object, which travels inside the request.
HTREEITEM CTreeListCtrl::InsertItem(std::uint32_t mask, const QString& text, int image, int selectedImage,
                                    std::uint32_t state, std::uint32_t stateMask, LPARAM lParam,
                                    const TreeListInsertCompare& compare, HTREEITEM parent)
{
    TVINSERTSTRUCTW ins = MakeInsert(mask, text, image, selectedImage, state, stateMask, lParam, parent, TLI_SORTCB);
    ins.compare = compare;
    return data_.InsertItem(ins);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, HTREEITEM parent, const TreeListInsertCompare& compare)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, compare, parent);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, HTREEITEM parent, const TreeListInsertCompare& compare,
                                    LPARAM lParam)
{
    return InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, lParam, compare, parent);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, HTREEITEM parent,
                                    const TreeListInsertCompare& compare)
{
    return InsertItem(text, image, image, parent, compare);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, HTREEITEM parent,
                                    const TreeListInsertCompare& compare, LPARAM lParam)
{
    return InsertItem(text, image, image, parent, compare, lParam);
}

HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                    const TreeListInsertCompare& compare)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, compare,
                      parent);
}

// Of the two sorted forms with separate images, this one adds TVIF_PARAM, so lParam is stored; the
// other leaves the bit out and its 0 is just a filler.
HTREEITEM CTreeListCtrl::InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                                    const TreeListInsertCompare& compare, LPARAM lParam)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, image, selectedImage, 0, 0,
                      lParam, compare, parent);
}

int CTreeListCtrl::SetItem(HTREEITEM item, int column, std::uint32_t mask, const QString& text, int image,
                           int selectedImage, std::uint32_t state, std::uint32_t stateMask, LPARAM lParam)
{
    // An image of -2 leaves the image as it is (the views pass it so).
    if (image == TL_NOIMAGE)
        mask &= ~TVIF_IMAGE;
    if (selectedImage == TL_NOIMAGE)
        mask &= ~TVIF_SELECTEDIMAGE;
    TVITEMW it;
    // With TLIF_SUBITEM set, cChildren holds the column number and not a count of children. The
    // getters below use the same arrangement, so a request without the flag would not address the
    // intended cell.
    it.mask = mask | TLIF_SUBITEM;
    it.hItem = item;
    it.cChildren = column;
    it.pszText = text;
    it.iImage = image;
    it.iSelectedImage = selectedImage;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = lParam;
    return data_.SetItem(it);
}

int CTreeListCtrl::SetItemText(HTREEITEM item, const QString& text, int column)
{
    return SetItem(item, column, TVIF_TEXT, text, 0, 0, 0, 0, 0);
}

QString CTreeListCtrl::GetItemText(HTREEITEM item, int column)
{
    TVITEMW it;
    // TLIF_TEXTPTR asks for a pointer to the stored text, which is copied on return so that the
    // caller's string survives later changes. A failed lookup and a null pointer both give an
    // empty string, so an empty result does not prove that the item exists.
    it.mask = TVIF_TEXT | TLIF_SUBITEM | TLIF_TEXTPTR;
    it.hItem = item;
    it.cChildren = column;
    if (!data_.GetItem(it))
        return QString();
    return it.textPtr ? *it.textPtr : QString();
}

int CTreeListCtrl::GetItemImageEx(HTREEITEM item, int column)
{
    TVITEMW it;
    it.mask = TVIF_IMAGE | TLIF_SUBITEM;
    it.hItem = item;
    it.cChildren = column;
    return data_.GetItem(it) ? it.iImage : -1;
}

// Goes to data_ directly and not through SetItem, so TL_NOIMAGE arrives as the new image value,
// whereas SetItem would read it as "leave the image alone".
int CTreeListCtrl::SetItemImageEx(HTREEITEM item, int image, int column)
{
    TVITEMW it;
    it.mask = TVIF_IMAGE | TLIF_SUBITEM;
    it.hItem = item;
    it.cChildren = column;
    it.iImage = image;
    return data_.SetItem(it);
}

int CTreeListCtrl::GetItemImageEx(HTREEITEM item, int* selected, int column)
{
    TVITEMW it;
    it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TLIF_SUBITEM;
    it.hItem = item;
    it.cChildren = column;
    if (!data_.GetItem(it))
        return -1;
    // Only the tree column has a separate selected image; for other columns the caller gets the
    // normal image in both places. On failure *selected is left as it was.
    if (selected)
        *selected = column == 0 ? it.iSelectedImage : it.iImage;
    return it.iImage;
}

// Addresses the item by its visible row and gives 0 if no item is there. Text and value are always
// written; an image of TL_NOIMAGE is kept out by SetItem, so the old one stays.
int CTreeListCtrl::ListSetItem(int row, int column, const QString& text, int image, int selectedImage, LPARAM value)
{
    const HTREEITEM h = GetItemOfRow(row);
    if (!h)
        return 0;
    const int r = SetItem(h, column, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, text, image,
                          selectedImage, 0, 0, value);
    return r;
}

// Draws the icon and text of one cell into a small picture and returns it as a list with that
// single image, owned by the caller. The result is null if the item does not exist or disappears
// while its text is fetched.
std::unique_ptr<CImageList> CTreeListCtrl::CreateDragImage(HTREEITEM item, int column)
{
    const TreeListItem* it = data_.Item(item);
    if (!it)
        return nullptr;
    const bool cellMissing = column > 0 && !data_.Cell(item, column);
    const QString text = cellMissing ? QStringLiteral("????") : data_.DisplayText(item, column);
    if (!data_.IsItem(item))
        return nullptr;
    // The item may have changed while DisplayText ran, so the pointer taken at the top is replaced
    // before its state and image are read.
    it = data_.Item(item);
    const TreeListSubItem* cell = data_.Cell(item, column);
    const bool bold = column == 0 ? (it->state & TVIS_BOLD) : (cell && (cell->state & TVIS_BOLD));
    QFont f = font();
    f.setBold(bold);
    const QFontMetrics fm(f);
    int imageIndex = TL_NOIMAGE;
    CImageList* list = nullptr;
    if (!cellMissing) {
        if (column == 0 && lists_[0]) {
            imageIndex = it->image;
            list = lists_[0];
        } else if (column > 0 && cell && cell->image != TL_NOIMAGE) {
            imageIndex = cell->image;
            // Cell icons come from list 4, or from list 0 if that is not set, the same choice
            // PaintRow makes, so the drag picture shows the icon seen in the list.
            list = lists_[4] ? lists_[4] : lists_[0];
        }
    }
    const bool image = list && imageIndex != TL_NOIMAGE && !list->Image(imageIndex).isNull();
    const int height = std::min(32, fm.height());
    // Limits the picture to 240 by 32 pixels. A text 300 pixels wide with no icon is cut at 240
    // without dots, since it is drawn directly and not through CutText.
    const int width = std::min(240, fm.horizontalAdvance(text) + (image ? list->Width() + 2 : 0));
    QPixmap pm(std::max(1, width), std::max(1, height));
    pm.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the list; a pixmap still being
        // painted on should not be copied.
        QPainter p(&pm);
        int x = 0;
        if (image) {
            p.fillRect(QRect(0, 0, list->Width(), height), ColorRefToQColor(data_.System().window));
            p.drawPixmap(0, (height - list->Height()) / 2, list->Image(imageIndex));
            x = list->Width() + 2;
        }
        p.setFont(f);
        p.setPen(Colour(TLC_TEXT));
        p.drawText(QRect(x, 0, width - x, height), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    auto result = std::make_unique<CImageList>(pm.width(), pm.height());
    result->Add(pm);
    return result;
}

std::uint32_t CTreeListCtrl::GetItemState(HTREEITEM item, std::uint32_t mask, int column)
{
    TVITEMW it;
    it.mask = TVIF_STATE | TLIF_SUBITEM;
    it.hItem = item;
    it.cChildren = column;
    it.stateMask = mask;
    return data_.GetItem(it) ? (it.state & mask) : 0;
}

int CTreeListCtrl::SetItemState(HTREEITEM item, int column, std::uint32_t state, std::uint32_t mask)
{
    return SetItem(item, column, TVIF_STATE, QString(), 0, 0, state, mask, 0);
}

// The check state sits in bits 12 to 15. Normally they hold an image number, 1 for unchecked and 2
// for checked, so 0x2000 >> 12 = 2 means checked. With TLS_EX_BITCHECKBOX bit 12 alone counts, and
// the same 0x1000 that meant unchecked now means checked.
bool CTreeListCtrl::GetCheck(HTREEITEM item)
{
    const std::uint32_t s = GetItemState(item, 0xF000);
    if (data_.GetExtendedStyle() & TLS_EX_BITCHECKBOX)
        return (s & 0x1000) != 0;
    return (s >> 12) == 2;
}

bool CTreeListCtrl::SetCheck(HTREEITEM item, bool checked)
{
    const std::uint32_t v =
        (data_.GetExtendedStyle() & TLS_EX_BITCHECKBOX) ? (checked ? 0x1000u : 0u) : (checked ? 0x2000u : 0x1000u);
    // The mask covers all four bits, so whatever was stored there is replaced and not merely added
    // to: going from checked to unchecked turns 0x2000 into 0x1000 and not into 0x3000.
    return SetItemState(item, 0, v, 0xF000) != 0;
}

LPARAM CTreeListCtrl::GetItemData(HTREEITEM item) const
{
    const TreeListItem* it = data_.Item(item);
    // A handle that is no longer valid gives 0, the same as an item whose stored value is 0.
    return it ? it->lParam : 0;
}

int CTreeListCtrl::SetItemData(HTREEITEM item, LPARAM value)
{
    return SetItem(item, 0, TVIF_PARAM, QString(), 0, 0, 0, 0, value);
}

int CTreeListCtrl::SelectItem(HTREEITEM item, int column)
{
    // Without TLS_EX_SUBSELECT cells cannot be selected one by one, so the column asked for is
    // replaced by the tree column.
    return data_.SelectItem(item, (data_.GetExtendedStyle() & TLS_EX_SUBSELECT) ? column : 0, 0);
}

int CTreeListCtrl::GetItemRect(HTREEITEM item, int column, RECT* rect, std::uint32_t flags)
{
    RECT r;
    // The column is added into the top byte, 0x03000000 for column 3, so the caller's flags must
    // leave that byte at 0 or the sum would name a different column.
    const int ok = data_.GetItemRect(item, flags + (static_cast<std::uint32_t>(column) << 24), r);
    if (rect)
        *rect = r;
    return ok;
}

HTREEITEM CTreeListCtrl::HitTest(const QPoint& pt, std::uint32_t* flags)
{
    TVHITTESTINFO info;
    info.pt = {pt.x(), pt.y()};
    const HTREEITEM h = data_.HitTest(info);
    if (flags)
        *flags = info.flags;
    return h;
}

HTREEITEM CTreeListCtrl::FindItem(HTREEITEM item, std::uint32_t flags, int column, const QString& text, LPARAM lParam,
                                  std::uint32_t state, std::uint32_t stateMask)
{
    TVFIND f;
    f.uFlags = flags;
    f.uColumn = column;
    f.pText = text;
    f.lParam = lParam;
    f.uState = state;
    f.uStateMask = stateMask;
    return data_.FindItem(item, f);
}

// CLR_NONE means "leave this colour as it is", so background and text can be set separately. The
// result tells whether the row exists and not whether a colour changed.
int CTreeListCtrl::ListSetColor(int row, int column, COLORREF bk, COLORREF text)
{
    const HTREEITEM h = GetItemOfRow(row);
    if (!h)
        return 0;
    if (bk != CLR_NONE)
        SetItemBkColor(h, column, bk);
    if (text != CLR_NONE)
        SetItemTextColor(h, column, text);
    return 1;
}

int CTreeListCtrl::ListDeleteItem(int row)
{
    const HTREEITEM h = GetItemOfRow(row);
    return h ? DeleteItem(h) : 0;
}

int CTreeListCtrl::ListGetTopIndex() const
{
    // An empty list gives 0 and not -1, so the result alone does not show that row 0 exists.
    const int r = GetRowOfItem(GetNextItem(0, TVGN_FIRSTVISIBLE));
    return r < 0 ? 0 : r;
}

// ---- events ------------------------------------------------------------------------------------

void CTreeListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    data_.Resize(viewport()->width(), viewport()->height());
    SyncScrollBars();
}

bool CTreeListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The size goes to data_ first, since weighted column widths depend on it; the header then
        // takes over those widths and the bars their ranges.
        data_.Resize(viewport()->width(), viewport()->height());
        SyncHeader();
        SyncScrollBars();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CTreeListCtrl::scrollContentsBy(int, int)
{
    // Ends the changes that SyncScrollBars makes itself. Only positions set by the user or by Qt
    // go on to data_.
    if (syncing_)
        return;
    // as thumb moves, which an open edit ignores (the bars then go back)
    data_.ScrollVertical(5, verticalScrollBar()->value());
    data_.ScrollHorizontal(5, horizontalScrollBar()->value());
    SyncScrollBars();
    // The base class version is not called: data_ decides the real position and the whole viewport
    // is drawn again from it, with no pixels moved. SyncScrollBars before this shows the position
    // that was accepted.
    viewport()->update();
}

// Packs the modifiers and pressed buttons into one number for data_: Ctrl with the left button
// held gives 0x0009.
void CTreeListCtrl::wheelEvent(QWheelEvent* event)
{
    unsigned keys = 0;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= 0x0008;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= 0x0004;
    if (event->buttons() & Qt::LeftButton)
        keys |= 0x0001;
    if (event->buttons() & Qt::RightButton)
        keys |= 0x0002;
    if (event->buttons() & Qt::MiddleButton)
        keys |= 0x0010;
    const int delta = event->angleDelta().y();
    // An ignored event goes on to the parent widget, so a page around the list can scroll when the
    // list does not take the wheel. A purely sideways movement has a y delta of 0 and is passed on
    // in the same way.
    if (delta == 0 || !data_.MouseWheel(delta, keys)) {
        event->ignore();
        return;
    }
    event->accept();
}

void CTreeListCtrl::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The owner hears of each change of focus once, even if Qt reports a gain while data_ already
    // has it. data_ is updated before the notification, so an owner that asks about the control
    // from its handler sees the new state.
    if (data_.HasFocus())
        return;
    data_.SetFocused(true);
    viewport()->update();
    NMTREEVIEWW nm;
    nm.code = NM_SETFOCUS;
    data_.Notify(nm);
}

void CTreeListCtrl::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (!data_.HasFocus())
        return;
    data_.SetFocused(false);
    viewport()->update();
    NMTREEVIEWW nm;
    nm.code = NM_KILLFOCUS;
    data_.Notify(nm);
}

void CTreeListCtrl::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Reached through setEnabled from SetStyle and Create, and also when a parent is enabled
        // or disabled, so data_ follows the state Qt really has.
        data_.SetEnabled(isEnabled());
        if (!isEnabled())
            HideToolTip();
        viewport()->update();
        break;
    case QEvent::PaletteChange: ApplyPalette(); break;
    case QEvent::FontChange: ApplyFont(); break;
    case QEvent::StyleChange:
        data_.SetHeaderDefaultHeight(std::max(17, header_->sizeHint().height()));
        viewport()->update();
        break;
    default: break;
    }
}

void CTreeListCtrl::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    // A negative x stands for "pointer outside"; EvaluateToolTip and the timer test for it before
    // they use the position.
    lastMouse_ = QPoint(-1, -1);
}

// ---- keyboard ----------------------------------------------------------------------------------

void CTreeListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (!data_.Enabled() || event->key() == Qt::Key_Escape || event->key() == Qt::Key_Tab ||
        event->key() == Qt::Key_Backtab) {
        // Escape and Tab belong to the dialog around the control
        event->ignore();
        return;
    }
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    // The key goes first, because the owner's answer to TVN_KEYDOWN sets suppressChars_, which
    // decides whether the characters of the same key press are looked at in HandleChar.
    HandleKey(event->key(), event->modifiers());
    const QString text = event->text();
    for (QChar ch : text)
        HandleChar(ch);
    event->accept();
}

// Takes one of three ways: Return opens an editor, Ctrl without Shift scrolls and leaves the
// selection alone, and the rest moves the caret. Each way sends TVN_KEYDOWN last, after the key
// has done its work, so the owner sees the new caret and cannot prevent the move.
void CTreeListCtrl::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    const std::uint32_t vk = VirtualKey(key);
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const std::uint32_t ex = data_.GetExtendedStyle();
    const std::uint32_t st = data_.GetStyle();
    auto keyDown = [&] {
        NMTREEVIEWW nm;
        nm.code = TVN_KEYDOWN;
        nm.wVKey = vk;
        suppressChars_ = data_.Notify(nm) != 0;
    };
    if (vk == VK_RETURN) {
        NMTREEVIEWW nm;
        nm.code = NM_RETURN;
        nm.wVKey = vk;
        data_.Notify(nm);
        const HTREEITEM caret = data_.Caret();
        const int column = data_.CaretColumn();
        // Checked only after NM_RETURN, whose handler may have deleted the item the caret was on.
        if (data_.IsItem(caret)) {
            const TreeListColumn* col = data_.Column(column);
            // A column with an edit mode opens its own editor; otherwise the owner is asked to
            // edit. Ctrl+Return passes the same code as a click on the cell's icon, plain Return
            // passes 13.
            if (col && col->editMode)
                ColumnEdit(caret, column, ctrl ? 0x10001u : 13u, QPoint());
            else
                StartEditByOwner(caret, column, 13u, QPoint());
        }
        keyDown();
        return;
    }
    std::uint32_t k = vk;
    bool asCtrl = ctrl && !shift;
    // With this style Ctrl+Home and Ctrl+End are handled further down like the plain keys: they
    // move the caret to the first or last row and do not just scroll there.
    if (asCtrl && (ex & TLS_EX_HOMEENDSELECT) && (k == VK_HOME || k == VK_END))
        asCtrl = false;
    if (asCtrl) {
        const int whole = data_.WholeRowsPerPage();
        if (!(st & TVS_NOSCROLL)) {
            switch (k) {
            case VK_SPACE: {
                const HTREEITEM c = data_.Caret();
                if (const TreeListItem* it = data_.Item(c); it && it->firstChild)
                    data_.Expand(c, TVE_TOGGLE);
                break;
            }
            case VK_PRIOR: data_.SetTopRow(data_.TopRow() - whole); break;
            case VK_NEXT: data_.SetTopRow(data_.TopRow() + whole); break;
            case VK_HOME: data_.SetTopRow(0); break;
            case VK_END: data_.SetTopRow(static_cast<int>(data_.GetCount()) - whole); break;
            case VK_UP: data_.SetTopRow(data_.TopRow() - 1); break;
            case VK_DOWN: data_.SetTopRow(data_.TopRow() + 1); break;
            case VK_LEFT: data_.ScrollHorizontal(0); break;
            case VK_RIGHT: data_.ScrollHorizontal(1); break;
            default: break;
            }
        } else if (k == VK_SPACE) {
            const HTREEITEM c = data_.Caret();
            if (const TreeListItem* it = data_.Item(c); it && it->firstChild)
                data_.Expand(c, TVE_TOGGLE);
        }
        keyDown();
        return;
    }

    const int rows = data_.GetRowCount();
    const int count = data_.GetColumnCount();
    int n = data_.GetRowOfItem(data_.Caret());
    int col = data_.CaretColumn();
    // The caret has no row when there is none or when it lies in a closed branch. The search then
    // climbs from the focus item to the nearest ancestor that has a row. If n stays at -1, Down
    // gives 0 and Up gives -2, which the clamp raises to 0, so both start at the first row.
    if (n < 0) {
        HTREEITEM f = data_.FocusItem();
        while (f && data_.GetRowOfItem(f) < 0)
            f = data_.GetNextItem(f, TVGN_PARENT);
        n = data_.GetRowOfItem(f);
        if (f)
            col = data_.FocusColumn();
    }
    int h = n;
    int c = col;
    const HTREEITEM cur = data_.GetItemOfRow(n);
    const TreeListItem* it = data_.Item(cur);
    const bool hasKids = it && (it->firstChild != 0);
    const bool subCols = (ex & TLS_EX_SUBSELECT) && count > 1;
    // One row less than a page, so that a row of the old page stays in view: with 10 whole rows
    // the caret moves by 9. In a very low window it still moves by 1.
    const int page = std::max(1, data_.WholeRowsPerPage() - 1);
    switch (k) {
    case VK_BACK:
        if (it)
            h = it->parent ? data_.GetRowOfItem(it->parent) : 0;
        break;
    case VK_HOME: h = 0; break;
    case VK_END: h = rows - 1; break;
    case VK_PRIOR: h = n - page; break;
    case VK_NEXT: h = n + page; break;
    case VK_SPACE:
        if (it && col == 0 && (st & TVS_CHECKBOXES))
            data_.ToggleCheckBox(cur, POINT{});
        break;
    case VK_LEFT:
        // When cells can be selected, Left and Right walk through the columns and do not open or
        // close anything. Otherwise Left closes an open item first, and only a closed or childless
        // one sends the caret to its parent.
        if (subCols) {
            c = col - 1;
        } else if (it && hasKids && (it->state & TVIS_EXPANDED)) {
            data_.Expand(cur, TVE_COLLAPSE);
        } else if (it && it->parent) {
            h = data_.GetRowOfItem(it->parent);
        }
        break;
    case VK_RIGHT:
        if (subCols) {
            c = col + 1;
        } else if (it && hasKids && !(it->state & TVIS_EXPANDED)) {
            data_.Expand(cur, TVE_EXPAND);
        } else if (it && hasKids) {
            // An open item with children is followed directly by its first child, so the next row
            // is the way into the branch.
            h = n + 1;
        }
        break;
    case VK_UP: h = n - 1; break;
    case VK_DOWN: h = n + 1; break;
    default: break;
    }
    // The test of rows also protects the clamp, whose upper bound would be -1 in an empty list. A
    // Left or Right that only opened or closed an item has left h and c alone, so nothing is
    // selected anew although the number of rows has changed.
    if (rows > 0 && (k == VK_BACK || k == VK_HOME || k == VK_END || k == VK_PRIOR || k == VK_NEXT || k == VK_LEFT ||
                     k == VK_RIGHT || k == VK_UP || k == VK_DOWN)) {
        h = std::clamp(h, 0, rows - 1);
        c = std::clamp(c, 0, std::max(0, count - 1));
        if (h != n || c != col) {
            const HTREEITEM target = data_.GetItemOfRow(h);
            // Must happen before the caret moves: with at most one item selected, the place the
            // caret leaves becomes the anchor, so Shift+Down from row 3 selects rows 3 and 4. With
            // two or more selected the anchor stays, and further steps stretch or shrink the same
            // range.
            if (data_.SelectedCount() < 2)
                data_.SetAnchor(data_.Caret());
            std::uint32_t action = TVC_BYKEYBOARD;
            if (!shift)
                action |= TVC_DESELECTALL;
            if (data_.GetItemState(target) & TVIS_SELECTED)
                action |= TVC_WASSELECTED;
            data_.SelectItem(target, c, action);
            if (!(st & TVS_NOSCROLL))
                data_.EnsureVisible(target, c);
            if ((ex & TLS_EX_MULTISELECT) && shift && data_.Anchor())
                data_.SelectRange(data_.Anchor(), target);
        }
    }
    keyDown();
}

void CTreeListCtrl::HandleChar(QChar ch)
{
    // Control characters such as Backspace and Return have done their work in HandleKey. What is
    // left is offered in turn to the column's editor, to the owner and to the incremental search.
    if (ch.unicode() < 32 || suppressChars_)
        return;
    const HTREEITEM caret = data_.Caret();
    const int column = data_.CaretColumn();
    if (const TreeListColumn* col = data_.Column(column); col && data_.IsItem(caret)) {
        const std::uint32_t mode = col->editMode;
        // The listed modes keep the character even when no editor opens, so typing in such a
        // column never starts a search. Other modes, and columns with TLAE_NOCHARS, leave it to
        // the owner.
        if ((mode == 1 || mode == 2 || mode == 5 || mode == 7) && !(col->editFlags & TLAE_NOCHARS)) {
            ColumnEdit(caret, column, ch.unicode(), QPoint(), ch); // a space opens nothing
            return;
        }
    }
    // The added 0x1000000 keeps characters apart from the key and click codes: the letter A
    // arrives as 0x1000041, whereas Return passes a plain 13.
    if (data_.IsItem(caret) && StartEditByOwner(caret, column, ch.unicode() + 0x1000000u, QPoint(), ch))
        return;
    if (data_.GetRowCount() > 0 && !(data_.GetExtendedStyle() & TLS_EX_NOSEARCH))
        data_.IncrementalSearch(ch, Now());
}

// ---- mouse -------------------------------------------------------------------------------------

void CTreeListCtrl::SendClick(int code, HTREEITEM item, int column, QPoint pt, LRESULT* answer)
{
    NMTREEVIEWW nm;
    nm.code = code;
    nm.action = 0;
    // An item that is gone, or a click on empty space, still produces the notification, only
    // without item data.
    if (data_.IsItem(item)) {
        data_.FillNotifyItem(nm.itemNew, item, column, TLIF_COLUMNINFO | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        nm.itemNew.cchTextMax = -1;
    }
    nm.ptDrag = {pt.x(), pt.y()};
    const LRESULT r = data_.Notify(nm);
    if (answer)
        *answer = r;
}

void CTreeListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!data_.Enabled())
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The focus is taken before this call, so the owner receives NM_SETFOCUS ahead of the click.
    MouseButton(event, false);
}

void CTreeListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!data_.Enabled())
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Qt sends a double click in place of the second press, so the press handling has to run here
    // as well, with dbl set.
    MouseButton(event, true);
}

// A hit on the expand button is dealt with first and ends the method. Otherwise the order is check
// box, selection, editor for a double click, notification to the owner, and last the default
// opening or closing of the branch. Each of these steps can run owner code, hence the repeated
// IsItem tests on the same handle.
void CTreeListCtrl::MouseButton(QMouseEvent* event, bool dbl)
{
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    if (!left && !right)
        return;
    const QPoint pt = event->position().toPoint();
    const std::uint32_t st = data_.GetStyle();
    const std::uint32_t ex = data_.GetExtendedStyle();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    TVHITTESTINFO info;
    info.pt = {pt.x(), pt.y()};
    const HTREEITEM h = data_.HitTest(info);
    const std::uint32_t flags = info.flags;
    // The hit test puts the column in bits 24 to 29 of its flags, which count only if one of the
    // column flags is set; for hits on the tree part the column is 0.
    const int hitColumn = (flags & (TLHT_ONCOLUMNICON | TLHT_ONCOLUMNLABEL | TLHT_ONCOLUMNRIGHT))
                              ? static_cast<int>((flags >> 24) & 0x3F)
                              : 0;
    const int code = left ? (dbl ? NM_DBLCLK : NM_CLICK) : (dbl ? NM_RDBLCLK : NM_RCLICK);

    if (h && (flags & TVHT_ONITEMBUTTON)) {
        LRESULT answer = 0;
        SendClick(code, h, 0, pt, &answer);
        // The owner hears of the click before the branch moves and can keep it as it is with an
        // answer other than 0.
        if (left && !answer && data_.IsItem(h)) {
            const std::uint32_t s = data_.GetItemState(h);
            // A partly expanded item counts as not yet open, so the click completes it; a toggle
            // would close it instead.
            if ((s & TVIS_EXPANDED) && (s & TVIS_EXPANDPARTIAL))
                data_.Expand(h, TVE_EXPAND);
            else
                data_.Expand(h, TVE_TOGGLE);
        }
        return;
    }
    // A double click passes here too, so two quick clicks on the box toggle it twice and leave it
    // as it was.
    if (left && h && (flags & TVHT_ONITEMSTATEICON) && (st & TVS_CHECKBOXES))
        data_.ToggleCheckBox(h, POINT{pt.x(), pt.y()});

    const bool full = (st & TVS_FULLROWSELECT) != 0;
    // The empty space to the right of a text belongs to the row only with TVS_FULLROWSELECT;
    // without it a click there selects nothing.
    const bool onTree = (flags & TVHT_ONITEM) || (full && (flags & TVHT_ONITEMRIGHT));
    const bool onCell = (flags & (TLHT_ONCOLUMNICON | TLHT_ONCOLUMNLABEL)) || (full && (flags & TLHT_ONCOLUMNRIGHT));
    if (data_.IsItem(h) && (onTree || onCell)) {
        const int column = (ex & TLS_EX_SUBSELECT) ? hitColumn : 0;
        if (!(st & TVS_DISABLEDRAGDROP)) {
            // Only noted here; mouseMoveEvent starts the drag once the pointer has moved far
            // enough.
            dragButtons_ |= event->button();
            dragItem_ = h;
            dragColumn_ = column;
            dragStart_ = pt;
        }
        const bool multi = (ex & TLS_EX_MULTISELECT) != 0;
        const bool selected = (data_.GetItemState(h) & TVIS_SELECTED) != 0;
        if (multi && right && selected && data_.SelectedCount() > 1) {
            // a context menu over a multiple selection keeps it
        } else if (multi && left && !dbl && !shift && !ctrl && selected && data_.SelectedCount() > 0) {
            // The other rows stay selected until the button comes up, because this press may be
            // the start of a drag of them all. mouseReleaseEvent then reduces the selection to one
            // row, unless a drag has cleared the flag.
            buttonUpPending_ = true;
        } else if (multi && ctrl && selected) {
            if (h == data_.Caret())
                data_.SelectItem(h, column, TVC_BYMOUSE | TVC_NOMARK);
            else
                data_.ToggleSelect(h, TVC_BYMOUSE);
            data_.SetFocusItem(h, column);
            data_.SetAnchor(h);
        } else if (multi && shift) {
            // Read before SelectItem, which makes the clicked item the caret; afterwards the
            // fallback would be the clicked item itself and the range just one row.
            HTREEITEM anchor = data_.Anchor() ? data_.Anchor() : data_.Caret();
            data_.SelectItem(h, column, TVC_BYMOUSE);
            if (anchor)
                data_.SelectRange(anchor, h);
            data_.SetFocusItem(h, column);
        } else {
            // Taken before SelectItem for the same reason: only a click on the cell that was
            // current already may open its editor, so the first click on a cell selects it and the
            // next one edits.
            const bool wasCaretCell = h == data_.Caret() && column == data_.CaretColumn();
            data_.SelectItem(h, column, TVC_BYMOUSE | (ctrl ? 0u : TVC_DESELECTALL));
            if (data_.IsItem(h))
                data_.EnsureVisible(h, column);
            if (!shift)
                data_.SetAnchor(h);
            if (left && !dbl && data_.IsItem(h)) {
                const TreeListColumn* col = data_.Column(column);
                if (col && col->editMode && (col->editFlags & TLAE_ICONCLICK) && (flags & TLHT_ONCOLUMNICON)) {
                    ColumnEdit(h, column, 0x10001u, pt);
                } else if ((ex & TLS_EX_EDITCLICK) && !shift && !ctrl && wasCaretCell &&
                           (flags & (TVHT_ONITEMLABEL | TLHT_ONCOLUMNLABEL))) {
                    // The editor waits for the button to come up, since this press can still turn
                    // into a drag, which clears the flag.
                    editOnButtonUp_ = true;
                }
            }
        }
    }
    bool editorOpened = false;
    if (left && dbl && data_.IsItem(h) && (onTree || onCell)) {
        const int column = (ex & TLS_EX_SUBSELECT) ? hitColumn : 0;
        const TreeListColumn* col = data_.Column(column);
        const bool onIcon = (flags & TLHT_ONCOLUMNICON) != 0;
        if (col && col->editMode &&
            ((col->editFlags & TLAE_DBLCLICK) || ((col->editFlags & TLAE_ICONCLICK) && onIcon))) {
            editorOpened = ColumnEdit(h, column, onIcon ? 0x10001u : 0x10000u, pt) != 0;
        } else {
            // no mode, or one that a double click does not open: the owner decides
            editorOpened = StartEditByOwner(h, column, 0x10000u, pt) != 0;
        }
    }
    LRESULT answer = 0;
    // The owner hears of a double click after the editor has had its chance. The branch then opens
    // or closes only if no editor opened and the owner answered 0.
    SendClick(code, data_.IsItem(h) ? h : 0, hitColumn, pt, &answer);
    if (left && dbl && !editorOpened && data_.IsItem(h) && (onTree || onCell) && !answer) {
        const std::uint32_t s = data_.GetItemState(h);
        if ((s & TVIS_EXPANDED) && (s & TVIS_EXPANDPARTIAL))
            data_.Expand(h, TVE_EXPAND);
        else if (const TreeListItem* it = data_.Item(h); it && it->firstChild)
            data_.Expand(h, TVE_TOGGLE);
    }
}

void CTreeListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragButtons_ &= ~Qt::MouseButtons(Qt::LeftButton);
        // An edit waiting for the release goes before the reduction of the selection. Caret and
        // column are read now and not remembered from the press, so the cell edited is the one
        // current at this moment.
        if (editOnButtonUp_) {
            editOnButtonUp_ = false;
            buttonUpPending_ = false;
            const QPoint pt = event->position().toPoint();
            const HTREEITEM caret = data_.Caret();
            const int column = data_.CaretColumn();
            if (data_.IsItem(caret)) {
                const TreeListColumn* col = data_.Column(column);
                if (col && col->editMode)
                    ColumnEdit(caret, column, 0x10002u, pt);
                else
                    StartEditByOwner(caret, column, 0x10002u, pt);
            }
            return;
        }
        if (buttonUpPending_) {
            buttonUpPending_ = false;
            TVHITTESTINFO info;
            // The point of release is tested, so the row under the pointer now is the one that
            // stays selected.
            info.pt = {event->position().toPoint().x(), event->position().toPoint().y()};
            const HTREEITEM h = data_.HitTest(info);
            if (data_.IsItem(h)) {
                const int column = (data_.GetExtendedStyle() & TLS_EX_SUBSELECT) &&
                                           (info.flags & (TLHT_ONCOLUMNICON | TLHT_ONCOLUMNLABEL | TLHT_ONCOLUMNRIGHT))
                                       ? static_cast<int>((info.flags >> 24) & 0x3F)
                                       : 0;
                data_.SelectItem(h, column, TVC_BYMOUSE | TVC_DESELECTALL);
                data_.SetAnchor(h);
            }
        }
    } else if (event->button() == Qt::RightButton) {
        dragButtons_ &= ~Qt::MouseButtons(Qt::RightButton);
    }
}

void CTreeListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    lastMouse_ = pt;
    // Requires the button to be still down according to this event as well, so a release that went
    // to another window does not leave a drag waiting for the next move.
    if ((dragButtons_ & event->buttons()) && data_.IsItem(dragItem_)) {
        // Two pixels in either direction are taken for an unsteady hand; a drag begins at the
        // third.
        if (std::abs(pt.x() - dragStart_.x()) > 2 || std::abs(pt.y() - dragStart_.y()) > 2) {
            const HTREEITEM item = dragItem_;
            const int column = dragColumn_;
            // Everything about the press is cleared before the owner is told, so moves that arrive
            // while it carries out the drag cannot start a second one, and the release neither
            // edits nor changes the selection.
            dragButtons_ = Qt::NoButton;
            dragItem_ = 0;
            buttonUpPending_ = false;
            editOnButtonUp_ = false;
            NMTREEVIEWW nm;
            nm.code = TVN_BEGINDRAGW;
            nm.action = (data_.GetItemState(item) & TVIS_EXPANDED) ? 1 : 2;
            data_.FillNotifyItem(nm.itemNew, item, column, TLIF_COLUMNINFO | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
            nm.itemNew.cchTextMax = -1;
            // The owner gets the point where the button went down, which lies on the dragged cell,
            // and not the present position, which may have left it.
            nm.ptDrag = {dragStart_.x(), dragStart_.y()};
            data_.Notify(nm);
        }
    }
    if (!data_.Enabled())
        return;
    if (data_.GetStyle() & TVS_TRACKSELECT) {
        TVHITTESTINFO info;
        info.pt = {pt.x(), pt.y()};
        const HTREEITEM h = data_.HitTest(info);
        if (h && (info.flags & (TVHT_ONITEM | TLHT_ONCOLUMNICON | TLHT_ONCOLUMNLABEL)))
            data_.SelectDropTarget(h, (info.flags & TLHT_ONCOLUMN) ? static_cast<int>((info.flags >> 24) & 0x3F) : 0);
    }
    EvaluateToolTip(pt);
}

// ---- tool tips ---------------------------------------------------------------------------------

void CTreeListCtrl::HideToolTip()
{
    // Item and countdown return to 0, the state for "nothing shown, nothing waiting", so the next
    // move over the same cell is evaluated afresh.
    tip_->hide();
    tipItem_ = 0;
    tipColumn_ = 0;
    tipCountdown_ = 0;
    tipTimer_->stop();
}

// Decides whether the cell under pos gets a tip, and with which text. With TLS_EX_TOOLTIPNOTIFY
// the owner is asked first; if it declines, the control shows the cell's own text where that is
// cut off, or, for the tree column under TVS_INFOTIP, whenever there is one.
void CTreeListCtrl::EvaluateToolTip(QPoint pos)
{
    if (!data_.Enabled() || (data_.GetStyle() & TVS_NOTOOLTIPS) || pos.x() < 0) {
        HideToolTip();
        return;
    }
    TVHITTESTINFO info;
    info.pt = {pos.x(), pos.y()};
    const HTREEITEM h = data_.HitTest(info);
    const bool onCell = info.flags & (TLHT_ONCOLUMNICON | TLHT_ONCOLUMNLABEL);
    const bool onTree = info.flags & TVHT_ONITEM;
    if (!h || (!onCell && !onTree)) {
        HideToolTip();
        return;
    }
    const int column = onCell ? static_cast<int>((info.flags >> 24) & 0x3F) : 0;
    // A tip that is up or counting down for this cell is left alone; otherwise each small move
    // would hide it and start its delay over.
    if (h == tipItem_ && column == tipColumn_ && (tip_->isVisible() || tipCountdown_ > 0))
        return;
    if (data_.EditItem() == h && data_.EditColumn() == column) {
        HideToolTip();
        return;
    }
    RECT r;
    data_.GetItemRect(h, 0x81u | (static_cast<std::uint32_t>(column) << 24), r);
    QString text;
    QPoint at(r.left, r.top);
    int delay = 0;
    bool show = false;
    if (data_.GetExtendedStyle() & TLS_EX_TOOLTIPNOTIFY) {
        NMTREEVIEWW nm;
        nm.code = TLN_ITEMTOOLTIP;
        data_.FillNotifyItem(nm.itemNew, h, column, TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
        nm.ptDrag = {r.left, r.top};
        // An answer other than 0 makes the owner's text, position and delay count. An empty text
        // is then a decision too: no tip, not even the control's own.
        if (data_.Notify(nm) != 0) {
            if (!data_.IsItem(h) || nm.itemNew.pszText.isEmpty()) {
                HideToolTip();
                return;
            }
            text = nm.itemNew.pszText;
            at = QPoint(nm.ptDrag.x, nm.ptDrag.y);
            if ((nm.itemNew.mask & 0x40000000u) && nm.itemNew.lParam > 0)
                delay = static_cast<int>(nm.itemNew.lParam);
            show = true;
        }
    }
    if (!show) {
        text = data_.DisplayText(h, column);
        if (!data_.IsItem(h))
            return;
        if (column == 0 && (data_.GetStyle() & TVS_INFOTIP)) {
            text = text.left(1023);
            show = !text.isEmpty();
        } else {
            const int visible = std::min(r.right, data_.ClientWidth()) - r.left;
            // Only the part of the cell inside the client counts as visible. From 100 to 180 in a
            // client of 300 that is 80 pixels, so a text of 76 with its 4 pixels of margin already
            // brings up a tip, and one of 75 does not.
            show = !text.isEmpty() && data_.TextWidth(h, column) + 4 >= visible;
        }
    }
    if (!show) {
        HideToolTip();
        return;
    }
    tip_->hide();
    tipItem_ = h;
    tipColumn_ = column;
    tipText_ = text;
    tipPos_ = at;
    QFont f = font();
    const TreeListItem* it = data_.Item(h);
    const TreeListSubItem* cell = data_.Cell(h, column);
    f.setBold(column == 0 ? (it->state & TVIS_BOLD) : (cell && (cell->state & TVIS_BOLD)));
    tip_->setFont(f);
    if (delay > 0) {
        // The delay is counted in half seconds and rounded up: 500 gives (500 + 499) / 500 = 1
        // tick, 501 gives 2, and 1200 gives 3, that is 1.5 seconds.
        tipCountdown_ = (delay + 499) / 500;
        tipTimer_->start(500);
        return;
    }
    tipCountdown_ = 0;
    tip_->setText(text);
    tip_->adjustSize();
    tip_->move(viewport()->mapToGlobal(at));
    tip_->show();
    // From now on the timer is a watch: every 1.5 seconds the tick checks whether the pointer is
    // still on the cell, which also notices a pointer that left without a further move event.
    tipTimer_->start(1500);
}

// One timer with two duties: while tipCountdown_ is above 0 it counts down to a delayed tip, and
// afterwards it watches over the visible one.
void CTreeListCtrl::ToolTipTimerTick()
{
    if (tipCountdown_ > 0) {
        if (--tipCountdown_ > 0)
            return;
        TVHITTESTINFO info;
        info.pt = {lastMouse_.x(), lastMouse_.y()};
        const HTREEITEM h = lastMouse_.x() >= 0 ? data_.HitTest(info) : 0;
        const int column = (info.flags & TLHT_ONCOLUMN) ? static_cast<int>((info.flags >> 24) & 0x3F) : 0;
        // The tip prepared earlier appears only if the pointer is still on its cell; after a move
        // to another cell that one is evaluated from the beginning.
        if (h && h == tipItem_ && column == tipColumn_ && data_.IsItem(h)) {
            tip_->setText(tipText_);
            tip_->adjustSize();
            tip_->move(viewport()->mapToGlobal(tipPos_));
            tip_->show();
            tipTimer_->start(1500);
            return;
        }
        tipItem_ = 0;
        EvaluateToolTip(lastMouse_);
        return;
    }
    if (tip_->isVisible()) {
        const HTREEITEM shown = tipItem_;
        const int shownColumn = tipColumn_;
        TVHITTESTINFO info;
        info.pt = {lastMouse_.x(), lastMouse_.y()};
        const HTREEITEM h = lastMouse_.x() >= 0 ? data_.HitTest(info) : 0;
        const int column = (info.flags & TLHT_ONCOLUMN) ? static_cast<int>((info.flags >> 24) & 0x3F) : 0;
        // Content can also move under a resting pointer, for instance by scrolling, so the cell is
        // looked up again. If the pointer has left, its negative x makes EvaluateToolTip hide the
        // tip and stop the timer.
        if (h != shown || column != shownColumn || !data_.IsItem(h))
            EvaluateToolTip(lastMouse_);
    } else {
        tipTimer_->stop();
    }
}

// ---- painting ----------------------------------------------------------------------------------

int CTreeListCtrl::FittingColumnWidth(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    // The heading, each of its lines, within the header's margins.
    int need = 0;
    LVCOLUMNW col;
    col.mask = LVCF_TEXT;
    if (GetColumn(column, col)) {
        const QWidget* header = GetHeaderCtrl();
        const QFontMetrics fm = header ? header->fontMetrics() : fontMetrics();
        const int margin = header ? header->style()->pixelMetric(QStyle::PM_HeaderMargin) : 4;
        for (const QString& line : col.pszText.split(u'\n'))
            need = std::max(need, fm.horizontalAdvance(line) + 2 * margin + 4);
    }
    // Every item, collapsed ones too: the text where the cell paints it, with the cell's margins.
    QFont boldFont = font();
    boldFont.setBold(true);
    const QFontMetrics plain(font());
    const QFontMetrics bold(boldFont);
    // The tree column also ends one pixel before its width.
    const int margins = column == 0 ? 5 : 6;
    // A list of pending items replaces recursion, so deep trees need no deep call stack. Taking
    // from the end visits the items out of display order, which does not matter because only the
    // largest width is kept.
    std::vector<HTREEITEM> pending;
    for (HTREEITEM h = GetFirstItem(); h; h = GetNextSiblingItem(h))
        pending.push_back(h);
    while (!pending.empty()) {
        const HTREEITEM h = pending.back();
        pending.pop_back();
        for (HTREEITEM child = GetChildItem(h); child; child = GetNextSiblingItem(child))
            pending.push_back(child);
        const QString text = GetItemText(h, column);
        if (text.isEmpty())
            continue;
        // The weight is asked for each cell, as bold may be set on a single column of an item;
        // measured plain, such a text would later be cut.
        const QFontMetrics& fm = (GetItemState(h, TVIS_BOLD, column) & TVIS_BOLD) ? bold : plain;
        need = std::max(need, data_.TextIndent(h, column) + fm.horizontalAdvance(text) + margins);
    }
    return need;
}

void CTreeListCtrl::ShareWidthByTexts()
{
    for (int c = 0; c < GetColumnCount(); ++c) {
        const int need = FittingColumnWidth(c);
        // Weights of at most 255: half a pixel each keeps the proportion up to 510 pixels.
        data_.SetColumnWeight(c, std::clamp((need + 1) / 2, 1, 255), need);
    }
}

QString CTreeListCtrl::CutText(const QString& text, int room, bool bold) const
{
    QFont f = font();
    f.setBold(bold);
    const QFontMetrics fm(f);
    if (fm.horizontalAdvance(text) <= room)
        return text;
    // May be negative in a very narrow cell. No prefix fits then, lo stays at 0 and the result is
    // the three dots alone, which the cell's clipping cuts.
    const int space = room - fm.horizontalAdvance(QStringLiteral("..."));
    int lo = 0, hi = static_cast<int>(text.size());
    while (lo < hi) { // the most characters that fit
        // Rounded up on purpose: with lo = 0 and hi = 1 a middle rounded down would be 0, and lo =
        // mid would repeat forever.
        const int mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= space)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo) + QStringLiteral("...");
}

void CTreeListCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int W = data_.ClientWidth();
    const int H = data_.ClientHeight();
    const int head = data_.HeaderHeight();
    const int ih = data_.GetItemHeight();
    const bool grayDis = !data_.Enabled() && (data_.GetExtendedStyle() & TLS_EX_GRAYDISABLED);
    const int top = data_.TopRow();
    const int rows = data_.GetRowCount();
    int y = head;
    // Starts at the top row and stops once a row would begin below the client, so a last row that
    // is only partly visible is still drawn. The whole view is painted each time, whatever region
    // Qt asked for.
    for (int r = top; r < rows && y < H; ++r, y += ih) {
        const HTREEITEM h = data_.GetItemOfRow(r);
        if (!h)
            continue;
        PaintRow(p, r, h, y);
    }
    // below the last row
    if (y < H) {
        p.fillRect(QRect(0, y, W, H - y), Colour(grayDis ? TLC_DISABLED : TLC_BACKGROUND));
        // Marked columns keep their colour down to the bottom edge, so they look like continuous
        // stripes and do not end with the last item.
        if (!grayDis) {
            for (int i = 0; i < data_.GetColumnCount(); ++i) {
                if (!data_.Column(i)->marked)
                    continue;
                const int x0 = data_.ColumnEdge(i) - data_.HScrollPos();
                const int x1 = data_.ColumnEdge(i + 1) - data_.HScrollPos();
                p.fillRect(QRect(x0, y, x1 - x0, H - y), Colour(TLC_MARKEDCOLUMN));
            }
        }
    }
}

// Paints one row from left to right: indentation with lines and button, check box, icon and text
// of the tree column, then each further column. Each column sets its own clipping between save and
// restore, and the early returns inside restore first, or the clip would stay in force for the
// rows that follow.
void CTreeListCtrl::PaintRow(QPainter& p, int row, HTREEITEM h, int y)
{
    const TreeListItem* it = data_.Item(h);
    if (!it)
        return;
    const std::uint32_t st = data_.GetStyle();
    const std::uint32_t ex = data_.GetExtendedStyle();
    const int ih = data_.GetItemHeight();
    const int hPos = data_.HScrollPos();
    const int W = data_.ClientWidth();
    const int count = data_.GetColumnCount();
    const int indent = data_.GetIndent();
    const bool grid = ex & TLS_EX_GRIDLINES;
    const bool alt = ex & TLS_EX_ALTERNATECOLOR;
    const bool odd = row & 1;
    const bool grayDis = !data_.Enabled() && (ex & TLS_EX_GRAYDISABLED);
    const bool selected = it->state & TVIS_SELECTED;
    const bool fullMark = selected && (ex & TLS_EX_FULLROWMARK);
    const bool focused = data_.HasFocus();
    const HTREEITEM caret = data_.Caret();
    const int caretColumn = data_.CaretColumn();
    // The cell under an open editor shows no text of its own: the editor shows it.
    const int editedColumn = data_.EditItem() == h ? data_.EditColumn() : -1;

    // The first rule that applies wins: a full-row mark, then the grey of a disabled list, then
    // alternating rows, then a marked column. The test against count is needed because column 0 is
    // also asked for when the list has no columns.
    auto rowColour = [&](int column) -> COLORREF {
        const bool marked = column < count && data_.Column(column)->marked;
        if (fullMark)
            return alt ? 0x0000FFFFu : data_.GetColor(TLC_MARKROW);
        if (grayDis)
            return alt ? data_.GetColor(odd ? TLC_MARKEDODD : TLC_MARKEDEVEN) : data_.GetColor(TLC_MARKEDCOLUMN);
        if (alt)
            return data_.GetColor(marked ? (odd ? TLC_MARKEDODD : TLC_MARKEDEVEN) : (odd ? TLC_ODDROW : TLC_EVENROW));
        return data_.GetColor(marked ? TLC_MARKEDCOLUMN : TLC_BACKGROUND);
    };
    QPen dotted(Colour(TLC_TEXT));
    dotted.setColor(ColorRefToQColor(data_.System().btnShadow));
    dotted.setDashPattern({1.0, 1.0});

    // Draws a text in a cell with the colours of its state.
    auto drawText = [&](const QString& text, int x, int right, int column, std::uint32_t state, std::uint8_t flags,
                        COLORREF ownText, int align) {
        const bool bold = state & TVIS_BOLD;
        QFont f = font();
        f.setBold(bold);
        p.setFont(f);
        const QFontMetrics fm(f);
        const int room = std::max(0, right - x - 4);
        const QString shown = CutText(text, room, bold);
        const int tw = fm.horizontalAdvance(shown);
        // Left aligned text starts 2 pixels in. For a text 40 wide in a cell from 10 to 110,
        // centring gives 10 + (100 - 40) / 2 = 40 and right alignment 110 - 40 - 3 = 67.
        int tx = x + 2;
        if (align == 1)
            tx = x + (right - x - tw) / 2;
        else if (align == 2)
            tx = right - tw - 3;
        const bool isCaretCell = h == caret && column == caretColumn;
        // The tree column looks selected along with its row, except when single cells can be
        // selected and the caret is in another column of this row. The other columns look selected
        // only in the caret's cell.
        const bool selLook =
            selected && (column == 0 ? (!(ex & TLS_EX_SUBSELECT) || caretColumn == 0 || h != caret) : isCaretCell);
        QColor fg = ColorRefToQColor((flags & TLFL_TEXTCOLOR) ? ownText : data_.GetColor(TLC_TEXT));
        QRect box(tx - 2, y + (ih - fm.height()) / 2 - 1, tw + 4, fm.height() + 1);
        bool frame = false;
        const QColor hl = ColorRefToQColor(data_.System().highlight);
        const QColor hlText = ColorRefToQColor(data_.System().highlightText);
        // A drop target outranks the selection. Next come the caret cell with focus, which also
        // gets a dotted frame, and other selected items with focus. Without focus the box turns to
        // the button colour, unless a full-row mark shows the selection already.
        if (state & TVIS_DROPHILITED) {
            p.fillRect(box, hl);
            fg = hlText;
        } else if (!selLook) {
            if (flags & TLFL_DROPMARK)
                fg = Colour(TLC_HOTTEXT);
        } else if (isCaretCell && focused) {
            p.fillRect(box, hl);
            fg = hlText;
            frame = true;
        } else if (focused) {
            p.fillRect(box, hl);
            fg = hlText;
        } else if (!(ex & TLS_EX_FULLROWMARK)) {
            p.fillRect(box, ColorRefToQColor(data_.System().btnFace));
        }
        p.setPen(fg);
        p.drawText(QRect(tx, y, std::max(0, right - tx), ih), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   shown);
        if ((state & TVIS_UNDERLINE) || (flags & TLFL_DROPMARK)) {
            const int uy = y + (ih - fm.height()) / 2 + data_.TextAscent();
            p.drawLine(tx, uy, tx + tw - 1, uy);
        }
        if (frame || (flags & TLFL_FOCUSMARK)) {
            p.setPen(dotted);
            p.drawRect(box.adjusted(0, 0, -1, -1));
        }
        return tx + tw;
    };

    auto drawCheck = [&](QRect area, int image) {
        // image 1 unchecked, 2 checked (after the bit style's shift)
        if (image != 1 && image != 2)
            return;
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.rect = QRect(area.x() + (area.width() - 13) / 2, area.y() + (area.height() - 13) / 2, 13, 13);
        opt.state = (image == 2 ? QStyle::State_On : QStyle::State_Off) |
                    (data_.Enabled() ? QStyle::State_Enabled : QStyle::State_None);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
    };

    // ---- tree column
    const int tx0 = -hPos;
    // Without columns the tree takes the full width of the client, and later widths are reported
    // to data_ so that it can be scrolled.
    const int tx1 = count > 0 ? data_.ColumnEdge(1) - hPos : W;
    p.save();
    p.setClipRect(QRect(tx0, y, tx1 - tx0, ih));
    const bool atRoot = data_.LinesAtRoot();
    // With lines at the root even top items have a slot for line and button. At level 2 with an
    // indent of 19 the text begins 3 * 19 = 57 pixels in, otherwise 38.
    const int levels = it->level + (atRoot ? 1 : 0);
    const int indentW = levels * indent;
    const COLORREF rowCol0 = rowColour(0);
    COLORREF indentColour =
        grayDis ? data_.GetColor(TLC_DISABLED)
                : ((ex & TLS_EX_ROWCOLORINDENT)
                       ? rowCol0
                       : data_.GetColor(count > 0 && data_.Column(0)->marked ? TLC_MARKEDCOLUMN : TLC_BACKGROUND));
    p.fillRect(QRect(tx0, y, indentW, ih), ColorRefToQColor(indentColour));
    // An item's own background gives way to a full-row mark; otherwise the mark would have a hole
    // in the coloured cells.
    const COLORREF cellBk = (!fullMark && (it->flags & TLFL_BKCOLOR)) ? it->bkColor : rowCol0;
    p.fillRect(QRect(tx0 + indentW, y, tx1 - tx0 - indentW, ih), ColorRefToQColor(cellBk));
    const int bc = data_.ButtonCentre();
    const int mid = y + ih / 2;
    // The left edge of a level's slot. Without lines at the root level 0 would fall at -indent,
    // outside the column, which is why the users of this function first test that the slot number
    // is not negative.
    auto slotX = [&](int level) { return tx0 + (level - (atRoot ? 0 : 1)) * indent; };
    if (st & TVS_HASLINES) {
        p.setPen(dotted);
        // ancestors that have a following sibling carry a line through this row
        int level = it->level - 1;
        for (HTREEITEM a = it->parent; a; a = data_.Item(a)->parent, --level) {
            const TreeListItem* ai = data_.Item(a);
            if (!ai)
                break;
            // An ancestor that is the last of its siblings has nothing below for its line to lead
            // to, so its slot stays empty in this row.
            if (ai->nextSibling && level - (atRoot ? 0 : 1) >= 0) {
                const int x = slotX(level) + bc;
                p.drawLine(x, y, x, y + ih - 1);
            }
        }
        if (it->level - (atRoot ? 0 : 1) >= 0) {
            const int x = slotX(it->level) + bc;
            const bool first = !it->parent && !it->prevSibling;
            // The line starts in the middle for the very first root item, having nothing above,
            // and ends in the middle for a last sibling. The result is a corner there and a tee
            // elsewhere.
            p.drawLine(x, first ? mid : y, x, it->nextSibling ? y + ih - 1 : mid);
            p.drawLine(x, mid, slotX(it->level) + indent - 1, mid);
        }
    }
    data_.RefreshChildren(h);
    // Fetched again because RefreshChildren may have changed the item or removed it. It has to
    // come before the button, which depends on whether there are children.
    it = data_.Item(h);
    if (!it) {
        p.restore();
        return;
    }
    const bool hasKids = it->firstChild || (it->flags & TLFL_HASCHILDREN);
    if ((st & TVS_HASBUTTONS) && hasKids && it->level - (atRoot ? 0 : 1) >= 0) {
        const int cx = slotX(it->level) + bc;
        const QRect box(cx - 4, mid - 4, 9, 9);
        const bool open = (it->state & TVIS_EXPANDED) && !(it->state & TVIS_EXPANDPARTIAL);
        // The style draws the button as long as none of the three button colours is set. One
        // colour of the owner's is enough for the plain box, since a style's picture would ignore
        // it.
        const bool themed =
            !data_.ColorSet(TLC_LINE) && !data_.ColorSet(TLC_BUTTONFRAME) && !data_.ColorSet(TLC_BUTTONFILL);
        if (themed) {
            QStyleOption opt;
            opt.initFrom(this);
            opt.rect = box.adjusted(-2, -2, 2, 2);
            opt.state = QStyle::State_Children | QStyle::State_Item | (open ? QStyle::State_Open : QStyle::State_None);
            p.fillRect(box, ColorRefToQColor(indentColour));
            style()->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, &p, this);
        } else {
            p.fillRect(box, Colour(TLC_BUTTONFILL));
            p.setPen(Colour(TLC_BUTTONFRAME));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            p.setPen(Colour(TLC_LINE));
            p.drawLine(cx - 2, mid, cx + 2, mid);
            // The horizontal stroke alone is a minus; the vertical one makes it a plus for a
            // closed or partly expanded item.
            if (!open)
                p.drawLine(cx, mid - 2, cx, mid + 2);
        }
    }
    int x = tx0 + indentW + (grid ? 1 : 0);
    if (data_.HasImageList(2)) {
        const int sw = data_.ImageWidth(2);
        int image = static_cast<int>((it->state >> 12) & 0xF);
        if (lists_[2]) {
            const QPixmap pm = lists_[2]->Image(image);
            if (!pm.isNull())
                p.drawPixmap(x, y + (ih - pm.height()) / 2, pm);
        } else {
            // The bit style stores 0 and 1, while drawCheck expects 1 and 2. A list set by the
            // owner is given the stored number unchanged.
            if (ex & TLS_EX_BITCHECKBOX)
                ++image;
            drawCheck(QRect(x, y, sw, ih), image);
        }
        x += sw;
    }
    if (data_.HasImageList(0) && it->image != TL_NOIMAGE) {
        int image = data_.DisplayImage(h, 0, selected);
        it = data_.Item(h);
        if (!it) {
            p.restore();
            return;
        }
        // Open items use an icon a fixed distance further on in the list, so the normal and the
        // open pictures must lie in the same order.
        if ((ex & TLS_EX_EXPANDEDIMAGE) && (it->state & TVIS_EXPANDED) && it->firstChild)
            image += data_.GetOption(1);
        if (lists_[0]) {
            // An index from 0x40000000 upwards has that amount taken off before the lookup, so
            // 0x40000003 draws picture 3.
            const QPixmap pm = image >= 0x40000000 ? lists_[0]->Image(image - 0x40000000) : lists_[0]->Image(image);
            if (!pm.isNull())
                p.drawPixmap(x, y + (ih - pm.height()) / 2, pm);
        }
        x += data_.ImageWidth(0) + (grid ? 1 : 0);
    }
    const QString text = data_.DisplayText(h, 0);
    if (!data_.IsItem(h)) {
        p.restore();
        return;
    }
    if (editedColumn != 0)
        drawText(text, x, tx1, 0, it->state, it->flags, it->textColor, 0);
    if (count == 0) {
        // Adding hPos takes the scrolling out again, so the same row reports the same width
        // wherever the view stands. Only a larger width is noted, so the width can grow while
        // painting but does not shrink.
        const int wide = x + hPos + data_.TextWidth(h, 0) + 5;
        if (wide > data_.TreeWidth())
            data_.NoteTreeWidth(wide);
    }
    if (grid) {
        p.setPen(Colour(TLC_GRID));
        p.drawLine(tx0 + indentW, y + ih - 1, tx1 - 1, y + ih - 1);
        p.drawLine(tx1 - 1, y, tx1 - 1, y + ih - 1);
    }
    p.restore();

    // ---- further columns
    for (int i = 1; i < count; ++i) {
        const int cx0 = data_.ColumnEdge(i) - hPos;
        const int cx1 = data_.ColumnEdge(i + 1) - hPos;
        // Columns scrolled out on either side are skipped before their texts and images are asked
        // for.
        if (cx1 <= 0 || cx0 >= W)
            continue;
        const TreeListColumn* col = data_.Column(i);
        const TreeListSubItem* cell = data_.Cell(h, i);
        p.save();
        p.setClipRect(QRect(cx0, y, cx1 - cx0, ih));
        const COLORREF bk = (!fullMark && cell && (cell->flags & TLFL_BKCOLOR)) ? cell->bkColor : rowColour(i);
        p.fillRect(QRect(cx0, y, cx1 - cx0, ih), ColorRefToQColor(bk));
        int left = cx0;
        // The bits of TLIS_ITEMWIDE are taken from the item and the rest from the cell, so such a
        // state shows in each column while bold or a check mark can differ from cell to cell.
        const std::uint32_t cellState = (it->state & TLIS_ITEMWIDE) | (cell ? (cell->state & ~TLIS_ITEMWIDE) : 0);
        if (col->editMode == TLAE_CHECK || col->editMode == TLAE_CHECKEDIT) {
            // With TLAE_ITEMLOCK the highest of the four bits is kept out of the image number:
            // stored bits of 0xA then give picture 2 and not 10.
            int image = static_cast<int>((cellState >> 12) & ((col->editFlags & TLAE_ITEMLOCK) ? 0x7 : 0xF));
            if (lists_[3]) {
                const QPixmap pm = lists_[3]->Image(image);
                if (!pm.isNull())
                    p.drawPixmap(left, y + (ih - pm.height()) / 2, pm);
            } else {
                if (ex & TLS_EX_BITCHECKBOX)
                    ++image;
                drawCheck(QRect(left, y, data_.ImageWidth(3), ih), image);
            }
            left += data_.ImageWidth(3);
        } else if (cell && cell->image != TL_NOIMAGE && data_.ImageWidth(4) > 0) {
            CImageList* list = lists_[4] ? lists_[4] : lists_[0];
            const int image = data_.DisplayImage(h, i, false);
            if (!data_.IsItem(h)) {
                p.restore();
                return;
            }
            // The cell is looked up again after the image was asked for, since the pointer from
            // before that call may no longer be valid.
            cell = data_.Cell(h, i);
            if (list) {
                const QPixmap pm = list->Image(image);
                if (!pm.isNull())
                    p.drawPixmap(left, y + (ih - pm.height()) / 2, pm);
            }
            left += data_.ImageWidth(4);
        }
        // A cell that does not exist has its background and grid drawn but no text.
        if (cell && editedColumn != i) {
            const QString ct = data_.DisplayText(h, i);
            if (!data_.IsItem(h)) {
                p.restore();
                return;
            }
            cell = data_.Cell(h, i);
            if (cell)
                drawText(ct, left + 2, cx1, i, cellState, cell->flags, cell->textColor, col->align);
        }
        if (grid) {
            p.setPen(Colour(TLC_GRID));
            // The grid uses the last pixel row and the last pixel column of the cell itself and is
            // drawn after the text, so a long text cannot cover it.
            p.drawLine(cx0, y + ih - 1, cx1 - 1, y + ih - 1);
            p.drawLine(cx1 - 1, y, cx1 - 1, y + ih - 1);
        }
        p.restore();
    }
    // right of the last column
    const int end = count > 0 ? data_.ColumnEdge(count) - hPos : W;
    if (end < W)
        p.fillRect(QRect(end, y, W - end, ih), Colour(grayDis ? TLC_DISABLED : TLC_BACKGROUND));
}
