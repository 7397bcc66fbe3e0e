// CTreeListCtrl: the tree-list control as a Qt widget over the display-free core.
//
// The viewport paints what the core's layout says; Qt events become the core's operations;
// the owner hears every notification through one synchronous handler whose answer has the
// meaning of the notification's result.
#pragma once

#include "TreeListData.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QVector>

#include <functional>
#include <memory>

class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTimer;

// COLORREF (0x00BBGGRR) to and from QColor.
QColor ColorRefToQColor(COLORREF c);
COLORREF QColorToColorRef(const QColor& c);

// The control needs no class registration under Qt; kept for callers that register first.
// Always 1 (registered).
int RegisterTreeListClass();

// The fields of a packed column auto-edit request: flags in bits 0-7, mode in bits 8-10, column
// in bits 11-16, separator in bits 17-24, list count in bits 25-31 (0: up to 1024 entries).
struct TreeListAutoEdit {
    int column = 0;
    std::uint32_t mode = 0;
    std::uint32_t flags = 0;
    QChar separator;
    int count = 0; // 0: all entries, at most 1024
    static TreeListAutoEdit Decode(std::uint32_t packed);
    // The entries the request names, never more than the list holds. A separated text is split at
    // the separator (or taken whole without one).
    QStringList Entries(const QStringList* array, const QString* text) const;
};

// A list of equally sized images, as the control's image lists hold them.
class CImageList {
public:
    CImageList(int width = 16, int height = 16) : width_(width), height_(height) {}
    int Add(const QPixmap& image)
    {
        images_.push_back(image);
        return static_cast<int>(images_.size()) - 1;
    }
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    QPixmap Image(int index) const { return (index >= 0 && index < images_.size()) ? images_[index] : QPixmap(); }

private:
    int width_;
    int height_;
    QVector<QPixmap> images_;
};

class CTreeListCtrl : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CTreeListCtrl(QWidget* parent = nullptr, std::uint32_t style = 0, int id = 0);
    ~CTreeListCtrl() override;

    // Window style bits as the callers know them (WS_* and TVS_*); the Qt widget is made child,
    // visible and bordered as the style says.
    bool Create(std::uint32_t style, const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return static_cast<int>(data_.CtrlId()); }

    TreeListData& Data() { return data_; }
    const TreeListData& Data() const { return data_; }
    void SetNotifyHandler(TreeListNotifyHook handler) { owner_ = std::move(handler); }
    // Milliseconds of a monotonic clock; tests inject their own.
    void SetClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

    // ---- style, colours, options -------------------------------------------------------------
    std::uint32_t GetStyle() const { return data_.GetStyle(); }
    std::uint32_t SetStyle(std::uint32_t style);
    std::uint32_t SetStyle(std::uint32_t style, std::uint32_t mask);
    std::uint32_t GetExtendedStyle() const { return data_.GetExtendedStyle(); }
    std::uint32_t SetExtendedStyle(std::uint32_t style) { return SetExtendedStyle(style, 0); }
    std::uint32_t SetExtendedStyle(std::uint32_t style, std::uint32_t mask);
    COLORREF GetColor(int index) const { return data_.GetColor(index); }
    COLORREF SetColor(int index, COLORREF colour) { return data_.SetColor(index, colour); }
    COLORREF SetBkColor(COLORREF colour) { return data_.SetColor(TLC_BACKGROUND, colour); }
    COLORREF GetBkColor() const { return data_.GetColor(TLC_BACKGROUND); }
    COLORREF SetTextColor(COLORREF colour) { return data_.SetColor(TLC_TEXT, colour); }
    COLORREF SetLineColor(COLORREF colour) { return data_.SetColor(TLC_LINE, colour); }
    std::intptr_t GetUserDataSize() const { return data_.GetUserDataSize(); }
    std::intptr_t SetUserDataSize(std::intptr_t size) { return data_.SetUserDataSize(size); }
    void* GetUserData(HTREEITEM item) { return data_.GetUserData(item); }
    // Kinds: 0 normal, 2 state (nullptr with TVS_CHECKBOXES: built-in check boxes),
    // 3 check-box columns, 4 cells. Returns the previous list.
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    int GetOption(int index) const { return data_.GetOption(index); }
    int SetOption(int index, int value) { return data_.SetOption(index, value); }
    int GetIndent() const { return data_.GetIndent(); }
    int SetIndent(int indent) { return data_.SetIndent(indent); }
    int GetItemHeight() const { return data_.GetItemHeight(); }
    int SetItemHeight(int height) { return data_.SetItemHeight(height); }
    QHeaderView* GetHeaderCtrl() const;

    // ---- columns -----------------------------------------------------------------------------
    int InsertColumn(int column, const LVCOLUMNW& col);
    // width -1: a weighted column of weight 1; value: the minimum width (0: the default 16)
    int InsertColumn(int column, const QString& text, int format = LVCFMT_LEFT, int width = -1, int value = 0);
    int DeleteColumn(int column) { return data_.DeleteColumn(column); }
    int GetColumnCount() const { return data_.GetColumnCount(); }
    int GetColumn(int column, LVCOLUMNW& col) const { return data_.GetColumn(column, col); }
    int SetColumn(int column, const LVCOLUMNW& col) { return data_.SetColumn(column, col); }
    int GetColumnWidth(int column) const { return data_.GetColumnWidth(column); }
    int SetColumnWidth(int column, int width) { return data_.SetColumnWidth(column, width); }
    // The width a column needs to show its heading and the text of every item whole.
    int FittingColumnWidth(int column);
    // The weighted columns share the control's width in proportion to what their texts need, none
    // narrower than that: call when the items are in. A control too narrow for all of them
    // scrolls sideways.
    void ShareWidthByTexts();
    // Auto editing of a column. `value` holds the mode in bits 8-10 and the flags in bits 0-7
    // (the views pass 0x104, 0x186, 0x286, 0); the option list is copied.
    int SetColumnAutoEdit(int column, std::uint32_t value, const QStringList& array, int count = 0);
    int SetColumnAutoEdit(int column, std::uint32_t value, const QString& text, int count = 0);
    int SetColumnAutoEdit(int column, std::uint32_t value, QChar separator, const QString& text, int count = 0);
    int SetColumnAutoEdit(int column, std::uint32_t value);
    // The packed request as the message carried it (column inside the value).
    int SetColumnAutoEditPacked(std::uint32_t packed, const QStringList* array, const QString* text);
    int SetColumnAutoIcon(int column, int icon) { return data_.SetColumnAutoIcon(column, icon); }
    int DisableItemAutoEdit(HTREEITEM item, int column, bool lock)
    {
        return SetItemState(item, column, lock ? 0x8000u : 0u, 0x8000u);
    }

    // ---- in-place editing --------------------------------------------------------------------
    // Editor request: column in bits 0-7, caret placement in bits 8-27, kind in bits 29-30
    // (1 drop-down list, 2 editable drop-down, else edit box), bit 31 the whole cell; or the start
    // request 0xF5A5A500 + column, which asks the owner (result 1 when an editor opened).
    QWidget* EditLabelRequest(HTREEITEM item, std::uint32_t request);
    int StartEdit(HTREEITEM item, int column);
    QLineEdit* EditLabel(HTREEITEM item, int column = 0, bool fullCell = false, std::uint32_t extra = 0);
    QComboBox* EditLabelCb(HTREEITEM item, int column = 0, bool fullCell = false, bool editable = false,
                           std::uint32_t extra = 0);
    int EndEditLabelNow(bool cancel);
    QWidget* GetEditControl() const;
    QLineEdit* ListEditLabel(int row, int column = 0, bool fullCell = false, std::uint32_t extra = 0)
    {
        return EditLabel(GetItemOfRow(row), column, fullCell, extra);
    }

    // ---- items -------------------------------------------------------------------------------
    HTREEITEM InsertItem(const TVINSERTSTRUCTW& ins) { return data_.InsertItem(ins); }
    HTREEITEM InsertItem(std::uint32_t mask, const QString& text, int image, int selectedImage, std::uint32_t state,
                         std::uint32_t stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    // The remaining short forms: a value makes the mask 0x27 (5 without images); a single image
    // serves as both images.
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent, HTREEITEM after, LPARAM lParam);
    HTREEITEM InsertItem(const QString& text, int image, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(const QString& text, int image, HTREEITEM parent, HTREEITEM after, LPARAM lParam);
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after,
                         LPARAM lParam);
    // Sorted among the parent's children by the owner's compare function, which takes the place
    // of "after" (the insertion position TLI_SORTCB).
    HTREEITEM InsertItem(std::uint32_t mask, const QString& text, int image, int selectedImage, std::uint32_t state,
                         std::uint32_t stateMask, LPARAM lParam, const TreeListInsertCompare& compare,
                         HTREEITEM parent);
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent, const TreeListInsertCompare& compare);
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent, const TreeListInsertCompare& compare, LPARAM lParam);
    HTREEITEM InsertItem(const QString& text, int image, HTREEITEM parent, const TreeListInsertCompare& compare);
    HTREEITEM InsertItem(const QString& text, int image, HTREEITEM parent, const TreeListInsertCompare& compare,
                         LPARAM lParam);
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                         const TreeListInsertCompare& compare);
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent,
                         const TreeListInsertCompare& compare, LPARAM lParam);
    int SetItem(const TVITEMW& item) { return data_.SetItem(item); }
    int SetItem(HTREEITEM item, int column, std::uint32_t mask, const QString& text, int image, int selectedImage,
                std::uint32_t state, std::uint32_t stateMask, LPARAM lParam);
    int GetItem(TVITEMW& item) { return data_.GetItem(item); }
    int SetItemText(HTREEITEM item, const QString& text, int column = 0);
    QString GetItemText(HTREEITEM item, int column = 0);
    int GetItemImageEx(HTREEITEM item, int column = 0);
    // The cell's image; the selected image of the item (column 0) is written through `selected`.
    int GetItemImageEx(HTREEITEM item, int* selected, int column);
    int SetItemImageEx(HTREEITEM item, int image, int column = 0);
    std::uint32_t GetItemState(HTREEITEM item, std::uint32_t mask, int column = 0);
    int SetItemState(HTREEITEM item, int column, std::uint32_t state, std::uint32_t mask);
    int SetItemState(HTREEITEM item, std::uint32_t state, std::uint32_t mask)
    {
        return SetItemState(item, 0, state, mask);
    }
    int GetItemCheckBox(HTREEITEM item, int column = 0, int mask = 0xF)
    {
        return static_cast<int>((GetItemState(item, 0xF000, column) >> 12) & static_cast<unsigned>(mask));
    }
    int SetItemCheckBox(HTREEITEM item, int value, int column = 0, int mask = 0xF)
    {
        return SetItemState(item, column, static_cast<std::uint32_t>(value) << 12,
                            (static_cast<std::uint32_t>(mask) << 12) & 0xF000);
    }
    bool GetCheck(HTREEITEM item);
    bool SetCheck(HTREEITEM item, bool checked = true);
    LPARAM GetItemData(HTREEITEM item) const;
    int SetItemData(HTREEITEM item, LPARAM data);
    int DeleteItem(HTREEITEM item) { return data_.DeleteItem(item); }
    int DeleteAllItems() { return data_.DeleteItem(TVI_ROOT); }
    int DeleteChildItems(HTREEITEM item) { return data_.DeleteItem(item, 0x88); }
    int Expand(HTREEITEM item, std::uint32_t code) { return data_.Expand(item, code); }
    HTREEITEM SetInsertMark(HTREEITEM item, bool after = true) { return data_.SetInsertMark(item, !after); }
    // The cell's image and text as a one-image list for dragging; the caller owns it. A cell never
    // set shows "????"; a missing item gives none.
    std::unique_ptr<CImageList> CreateDragImage(HTREEITEM item, int column = 0);
    static QString GetRuntimeClass() { return QStringLiteral("CTreeListCtrl"); }
    int ExpandAll(HTREEITEM item, std::uint32_t flags) { return data_.Expand(item, flags | 0x80000002u); }
    unsigned GetCount() const { return data_.GetCount(); }

    // ---- navigation and selection --------------------------------------------------------------
    HTREEITEM GetNextItem(HTREEITEM item, unsigned code) const { return data_.GetNextItem(item, code); }
    HTREEITEM GetFirstItem() const { return GetNextItem(TVI_ROOT, TVGN_CHILD); }
    HTREEITEM GetRootItem() const { return GetNextItem(0, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(0, TVGN_CARET); }
    HTREEITEM GetFirstSelected() const { return GetNextItem(TVI_ROOT, TVGN_NEXTSELECTED); }
    HTREEITEM GetNextSelected(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTSELECTED); }
    HTREEITEM GetNextSelectedChild(HTREEITEM item) const { return GetNextItem(item, TLGN_NEXTSELECTEDCHILD); }
    HTREEITEM GetLastChild(HTREEITEM item) const { return GetNextItem(item, TLGN_LASTCHILD); }
    HTREEITEM EnumItems(HTREEITEM item) const { return GetNextItem(item, TLGN_NEXTITEM); }
    HTREEITEM GetFocusItem() const { return GetNextItem(0, TLGN_FOCUS); }
    int GetFocusColumn() const { return static_cast<int>(GetNextItem(0, TLGN_FOCUSCOLUMN)); }
    int GetSelectionColumn() const { return static_cast<int>(GetNextItem(0, TLGN_CARETCOLUMN)); }
    int GetDropHilightColumn() const { return static_cast<int>(GetNextItem(0, TLGN_DROPHILITECOLUMN)); }
    int SelectItem(HTREEITEM item, int column = 0);
    int SetFocusItem(HTREEITEM item, int column) { return data_.SetFocusItem(item, column); }
    int SelectDropTarget(HTREEITEM item, int column = 0) { return data_.SelectDropTarget(item, column); }
    int SelectChilds(HTREEITEM item, std::uint32_t flags) { return data_.SelectChilds(item, flags); }
    int EnsureVisible(HTREEITEM item, int column = -1) { return data_.EnsureVisible(item, column); }
    int IsItemVisible(HTREEITEM item, int column) const { return data_.IsItemVisible(item, column); }
    int GetItemRect(HTREEITEM item, int column, RECT* rect, std::uint32_t flags);
    int GetItemRect(HTREEITEM item, RECT* rect, std::uint32_t flags) { return GetItemRect(item, 0, rect, flags); }
    COLORREF SetItemTextColor(HTREEITEM item, int column, COLORREF c)
    {
        return data_.SetItemTextColor(item, column, c);
    }
    COLORREF SetItemBkColor(HTREEITEM item, int column, COLORREF c) { return data_.SetItemBkColor(item, column, c); }
    COLORREF GetItemTextColor(HTREEITEM item, int column) const { return data_.GetItemTextColor(item, column); }
    COLORREF GetItemBkColor(HTREEITEM item, int column) const { return data_.GetItemBkColor(item, column); }
    int GetRowCount() const { return data_.GetRowCount(); }
    HTREEITEM GetItemOfRow(int row) const { return data_.GetItemOfRow(row); }
    int GetRowOfItem(HTREEITEM item) const { return data_.GetRowOfItem(item); }
    int GetCountPerPage() const { return data_.RowsPerPage(); }
    int GetVisibleCount() const { return data_.WholeRowsPerPage(); }
    HTREEITEM HitTest(const QPoint& pt, std::uint32_t* flags = nullptr);
    HTREEITEM HitTest(TVHITTESTINFO& info) { return data_.HitTest(info); }

    // ---- sort and find -------------------------------------------------------------------------
    int SortChildren(HTREEITEM item, bool recursive = false) { return data_.SortChildren(item, recursive); }
    int SortChildrenCB(const TVSORTCB& sort, bool recursive = false) { return data_.SortChildrenCB(sort, recursive); }
    int SortChildrenEX(const TVSORTEX& sort, bool recursive = false) { return data_.SortChildrenEX(sort, recursive); }
    HTREEITEM FindItem(HTREEITEM item, const TVFIND& find) { return data_.FindItem(item, find); }
    HTREEITEM FindItem(HTREEITEM item, std::uint32_t flags, int column, const QString& text, LPARAM lParam = 0,
                       std::uint32_t state = 0, std::uint32_t stateMask = 0);
    HTREEITEM FindItem(HTREEITEM item, const QString& text, int column = 0, bool noCase = false)
    {
        return FindItem(item, noCase ? 0xA000001u : 0x2000001u, column, text);
    }
    HTREEITEM FindItem(HTREEITEM item, LPARAM lParam) { return FindItem(item, 0x2000004u, 0, QString(), lParam); }

    // ---- rows (List* members: a row number in place of an item) --------------------------------
    int ListSetItemText(int row, const QString& text, int column = 0)
    {
        return SetItemText(GetItemOfRow(row), text, column);
    }
    QString ListGetItemText(int row, int column = 0) { return GetItemText(GetItemOfRow(row), column); }
    COLORREF ListSetItemBkColor(int row, int column, COLORREF c)
    {
        return SetItemBkColor(GetItemOfRow(row), column, c);
    }
    COLORREF ListSetItemTextColor(int row, int column, COLORREF c)
    {
        return SetItemTextColor(GetItemOfRow(row), column, c);
    }
    COLORREF ListGetItemBkColor(int row, int column) const { return GetItemBkColor(GetItemOfRow(row), column); }
    COLORREF ListGetItemTextColor(int row, int column) const { return GetItemTextColor(GetItemOfRow(row), column); }
    int ListSetColor(int row, int column, COLORREF bk, COLORREF text);
    int ListDeleteItem(int row);
    int ListSelectItem(int row, int column = 0) { return SelectItem(GetItemOfRow(row), column); }
    int ListGetTopIndex() const;
    int ListSetTopIndex(int row) { return data_.SelectItemCode(GetItemOfRow(row), TVGN_FIRSTVISIBLE); }
    LPARAM ListGetItemData(int row) const { return GetItemData(GetItemOfRow(row)); }
    std::uint32_t ListGetItemState(int row, std::uint32_t mask, int column = 0)
    {
        return GetItemState(GetItemOfRow(row), mask, column);
    }
    int ListSetItemState(int row, int column, std::uint32_t state, std::uint32_t mask)
    {
        return SetItemState(GetItemOfRow(row), column, state, mask);
    }
    int ListGetItemCheckBox(int row, int column = 0, int mask = 0xF)
    {
        return GetItemCheckBox(GetItemOfRow(row), column, mask);
    }
    int ListSetItemCheckBox(int row, int value, int column = 0, int mask = 0xF)
    {
        return SetItemCheckBox(GetItemOfRow(row), value, column, mask);
    }
    // row, column, text, image, selected image and the item's lParam
    int ListSetItem(int row, int column, const QString& text, int image, int selectedImage, LPARAM value);
    int ListSetItem(int row, const QString& text, int image, int selectedImage, LPARAM value)
    {
        return ListSetItem(row, 0, text, image, selectedImage, value);
    }
    int ListGetItemImageEx(int row, int column = 0) { return GetItemImageEx(GetItemOfRow(row), column); }
    int ListGetItemImageEx(int row, int* selected, int column)
    {
        return GetItemImageEx(GetItemOfRow(row), selected, column);
    }
    int ListSetItemImageEx(int row, int image, int column = 0)
    {
        return SetItemImageEx(GetItemOfRow(row), image, column);
    }
    int ListGetItemImage(int row) { return GetItemImageEx(GetItemOfRow(row), 0); }
    int ListSetItemImage(int row, int image) { return SetItemImageEx(GetItemOfRow(row), image, 0); }
    int ListSetItemState(int row, std::uint32_t state, std::uint32_t mask)
    {
        return SetItemState(GetItemOfRow(row), 0, state, mask);
    }
    QComboBox* ListEditLabelCb(int row, int column = 0, bool fullCell = false, bool editable = false,
                               std::uint32_t extra = 0)
    {
        return EditLabelCb(GetItemOfRow(row), column, fullCell, editable, extra);
    }
    std::unique_ptr<CImageList> ListCreateDragImage(int row, int column = 0)
    {
        return CreateDragImage(GetItemOfRow(row), column);
    }
    int ListEnsureVisible(int row, int column = -1) { return EnsureVisible(GetItemOfRow(row), column); }
    void* ListGetUserData(int row) { return GetUserData(GetItemOfRow(row)); }
    int ListGetFirstSelected() const { return GetRowOfItem(GetFirstSelected()); }
    int ListGetNextSelected(int row) const { return GetRowOfItem(GetNextSelected(GetItemOfRow(row))); }
    int ListGetFocusItem() const { return GetRowOfItem(GetFocusItem()); }
    int ListSetFocusItem(int row, int column) { return SetFocusItem(GetItemOfRow(row), column); }
    int ListSelectDropTarget(int row, int column = 0) { return SelectDropTarget(GetItemOfRow(row), column); }
    int ListGetItemRect(int row, int column, RECT* rect, std::uint32_t flags)
    {
        return GetItemRect(GetItemOfRow(row), column, rect, flags);
    }
    int ListGetItemRect(int row, RECT* rect, std::uint32_t flags)
    {
        return GetItemRect(GetItemOfRow(row), 0, rect, flags);
    }

    // The incremental-search text typed within the last 750 ms: its length without a buffer,
    // else 1 and the text (0 and an empty text when it timed out).
    int GetISearchString(QString* text = nullptr) const { return data_.GetISearchString(text, Now()); }

    // ---- tool tip (exposed for tests) ----------------------------------------------------------
    QLabel* ToolTipWindow() const { return tip_; }
    HTREEITEM ToolTipItem() const { return tipItem_; }
    void ToolTipTimerTick();
    // The text a cell shows after cutting it to its room ("..." appended), as last painted.
    QString CutText(const QString& text, int room, bool bold) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnUpdate(unsigned what);
    void OnUpdateCell(HTREEITEM item, int column);
    void SyncScrollBars();
    void SyncHiddenSize();
    void SyncHeader();
    void ApplyFont();
    void ApplyPalette();
    void HandleChar(QChar ch);
    bool eventFilter(QObject* watched, QEvent* event) override;
    int ColumnEdit(HTREEITEM item, int column, std::uint32_t cause, QPoint pt, QChar ch = QChar());
    int StartEditByOwner(HTREEITEM item, int column, std::uint32_t cause, QPoint pt, QChar ch = QChar());
    // Which entry a combo editor shows when it opens.
    enum class ComboPick {
        None,            // no entry (the text is the caller's or the user's to choose)
        CellText,        // the entry equal to the cell's text, else none
        CellTextOrFirst, // the entry equal to the cell's text, else the first
    };
    QWidget* OpenEditor(HTREEITEM item, int column, std::uint32_t request, const QStringList& entries, int dropWidth,
                        bool dropNow, ComboPick pick, bool clearChanged);
    // A character that opened an editor goes on to it as typed.
    void PassCharToEditor(QChar ch);
    // 0 cancel, 1 accept, 2 Enter; an edit ended because the focus went elsewhere leaves it there
    int EndEdit(int how, bool focusLost = false);
    void AbortEdit();
    void PlaceCaret(std::uint32_t code, const QString& text);
    void HandleKey(int key, Qt::KeyboardModifiers mods);
    void MouseButton(QMouseEvent* event, bool dbl);
    void SendClick(int code, HTREEITEM item, int column, QPoint pt, LRESULT* answer = nullptr);
    void EvaluateToolTip(QPoint pos);
    void HideToolTip();
    qint64 Now() const;
    void PaintRow(class QPainter& p, int row, HTREEITEM h, int y);
    QColor Colour(int index) const { return ColorRefToQColor(data_.GetColor(index)); }

    TreeListData data_;
    TreeListNotifyHook owner_;
    std::function<qint64()> clock_;
    QHeaderView* header_ = nullptr;
    QStandardItemModel* headerModel_ = nullptr;
    QLabel* tip_ = nullptr;
    QTimer* tipTimer_ = nullptr;
    HTREEITEM tipItem_ = 0;
    int tipColumn_ = 0;
    int tipCountdown_ = 0;
    QString tipText_;
    QPoint tipPos_;
    QPoint lastMouse_{-1, -1};
    CImageList* lists_[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    bool syncing_ = false;
    bool suppressChars_ = false;
    // drag detection
    Qt::MouseButtons dragButtons_;
    HTREEITEM dragItem_ = 0;
    int dragColumn_ = 0;
    QPoint dragStart_;
    bool buttonUpPending_ = false;
    bool editOnButtonUp_ = false;
    // editing
    QPointer<QLineEdit> edit_;
    QPointer<QComboBox> combo_;
    int editKind_ = 0; // 0 edit box, 1 drop-down list, 2 editable drop-down
    bool editChanged_ = false;
    int comboBaseline_ = -1; // the combo's entry before the user's latest action on it
    QString editOriginal_;   // the cell's text when the editor opened
    bool editNotifyOnly_ = false;
    bool ending_ = false;
};
