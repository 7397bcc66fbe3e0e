// The display-free core of the tree-list control: items, cells, columns, rows, handles,
// selection and expansion, sorting and finding, and the layout arithmetic the widget paints by.
//
// Every operation returns the result the control's callers know (handles, 1 / 0 / -1, previous
// values). Notifications go synchronously to one owner hook; after each one the core looks its
// items up again by handle, since the owner may have changed or deleted them meanwhile.
#pragma once

#include "TreeListDefs.h"

#include <memory>
#include <vector>

struct TreeListItem {
    LPARAM lParam = 0;
    QString text;
    std::uint32_t state = 0;
    int image = 0;
    int selectedImage = 0;
    std::uint32_t row1 = 0; // row + 1; 0 = not shown
    HTREEITEM firstChild = 0, lastChild = 0, prevSibling = 0, nextSibling = 0, parent = 0;
    int level = 0;
    int textWidth = 0; // cached; 0 = measure again
    std::uint8_t callback = 0;
    std::uint8_t flags = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    bool deleting = false; // on its way out: not deleted twice
    bool linked = false;
    std::vector<unsigned char> userData;
};

struct TreeListSubItem {
    QString text;
    std::uint32_t state = 0;
    int image = TL_NOIMAGE;
    int textWidth = 0;
    std::uint8_t callback = 0;
    std::uint8_t flags = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
};

struct TreeListColumn {
    // header item
    QString text;
    int fmt = 0;
    int image = -1;
    bool hasImage = false;
    // layout
    int width = 0;      // requested width
    int shownWidth = 0; // larger of width and minimum
    int minWidth = 16;
    bool minEnforced = false;
    int weight = 0; // 0 fixed width, 1..255 share of the free width
    int align = 0;  // 0 left, 1 centre, 2 right
    bool fixed = false;
    bool marked = false;
    // auto editing (a copy of the caller's option list)
    std::uint32_t editMode = 0;
    std::uint32_t editFlags = 0;
    QStringList editList;
    int autoIcon = -1;
};

// Callback marks and display flags of items and cells.
constexpr std::uint8_t TLCB_TEXT = 0x01;
constexpr std::uint8_t TLCB_IMAGE = 0x02;
constexpr std::uint8_t TLCB_SELIMAGE = 0x20;
constexpr std::uint8_t TLCB_CHILDREN = 0x40;
constexpr std::uint8_t TLFL_CHILDRENAUTO = 0x01;
constexpr std::uint8_t TLFL_HASCHILDREN = 0x02;
constexpr std::uint8_t TLFL_IMAGESHOWN = 0x04;
constexpr std::uint8_t TLFL_DROPMARK = 0x08;
constexpr std::uint8_t TLFL_TEXTCOLOR = 0x10;
constexpr std::uint8_t TLFL_BKCOLOR = 0x20;
constexpr std::uint8_t TLFL_FOCUSMARK = 0x40;

// What the core asks its view to refresh.
constexpr unsigned TLU_REPAINT = 0x01;
constexpr unsigned TLU_VSCROLL = 0x02;
constexpr unsigned TLU_HSCROLL = 0x04;
constexpr unsigned TLU_HEADER = 0x08;
constexpr unsigned TLU_ITEMHEIGHT = 0x10;

// What a selection change reads and writes of an item (0x801C).
constexpr std::uint32_t TL_SELECTION_MASK = TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;

// Whether an item's state shows a ticked check box (bit check boxes or state image 2).
inline bool TreeListIsChecked(std::uint32_t state, std::uint32_t exStyle)
{
    if (exStyle & TLS_EX_BITCHECKBOX)
        return (state & 0x1000) != 0;
    return (state & TVIS_STATEIMAGEMASK) == 0x2000;
}

class TreeListData {
public:
    explicit TreeListData(std::uint32_t style = 0, std::uintptr_t ctrlId = 0);
    ~TreeListData();
    TreeListData(const TreeListData&) = delete;
    TreeListData& operator=(const TreeListData&) = delete;

    // ---- owner and view hooks --------------------------------------------------------------
    void SetNotifyHook(TreeListNotifyHook hook) { notify_ = std::move(hook); }
    void SetUpdateHook(std::function<void(unsigned)> hook) { update_ = std::move(hook); }
    // Repaints one cell of a row; without it a changed cell repaints the whole view.
    void SetCellUpdateHook(std::function<void(HTREEITEM, int)> hook) { cellUpdate_ = std::move(hook); }
    // Text width in pixels (bold or normal font). Headless default: 7 pixels per character.
    void SetTextMeasure(std::function<int(const QString&, bool)> fn) { measure_ = std::move(fn); }
    std::uintptr_t CtrlId() const { return ctrlId_; }

    // ---- styles ----------------------------------------------------------------------------
    std::uint32_t GetStyle() const { return style_; }
    std::uint32_t SetStyle(std::uint32_t style); // returns the old style
    std::uint32_t GetExtendedStyle() const { return exStyle_; }
    std::uint32_t SetExtendedStyle(std::uint32_t mask, std::uint32_t bits); // the new style
    bool LinesAtRoot() const;

    // ---- items -----------------------------------------------------------------------------
    HTREEITEM InsertItem(const TVINSERTSTRUCTW& ins);
    int SetItem(const TVITEMW& item);
    int GetItem(TVITEMW& item);
    int DeleteItem(HTREEITEM item, std::uintptr_t flags = 0); // flags 0x88: children only
    unsigned GetCount() const { return itemCount_; }
    std::uint32_t GetItemState(HTREEITEM item) const;
    HTREEITEM GetNextItem(HTREEITEM item, unsigned code) const;
    bool IsItem(HTREEITEM h) const { return h >= 1 && h <= capacity_ && items_[h] != nullptr; }
    const TreeListItem* Item(HTREEITEM h) const { return IsItem(h) ? items_[h].get() : nullptr; }
    const TreeListSubItem* Cell(HTREEITEM h, int column) const;
    unsigned Capacity() const { return capacity_; }
    bool Busy() const { return busy_; }

    // user data
    std::intptr_t SetUserDataSize(std::intptr_t bytes);
    std::intptr_t GetUserDataSize() const { return userDataSize_; }
    void* GetUserData(HTREEITEM item);

    // item and cell colours; column in 0..count-1
    COLORREF GetItemTextColor(HTREEITEM item, int column) const;
    COLORREF GetItemBkColor(HTREEITEM item, int column) const;
    COLORREF SetItemTextColor(HTREEITEM item, int column, COLORREF colour);
    COLORREF SetItemBkColor(HTREEITEM item, int column, COLORREF colour);

    // ---- rows ------------------------------------------------------------------------------
    int GetRowCount() const { return static_cast<int>(rowCount_); }
    int GetRowOfItem(HTREEITEM item) const;
    HTREEITEM GetItemOfRow(int row) const;

    // ---- columns ---------------------------------------------------------------------------
    int InsertColumn(int position, const LVCOLUMNW& col);
    int DeleteColumn(int column);
    int GetColumnCount() const { return static_cast<int>(columns_.size()); }
    int GetColumn(int column, LVCOLUMNW& col) const;
    int SetColumn(int column, const LVCOLUMNW& col);
    int GetColumnWidth(int column, int fallback = 0) const;
    int SetColumnWidth(int column, int width);
    // A weighted column's weight (1..255) and the narrowest it may get; the weighted columns share
    // their width again by their weights. 0 for a column of fixed width.
    int SetColumnWeight(int column, int weight, int minWidth);
    const TreeListColumn* Column(int column) const;
    // Copies the option texts: a caller's list may be freed right after the call.
    int SetColumnAutoEdit(int column, std::uint32_t mode, std::uint32_t flags, const QStringList& options);
    int SetColumnAutoIcon(int column, int icon);

    // ---- sort and find ---------------------------------------------------------------------
    int SortChildren(HTREEITEM parent, std::uintptr_t recursive);
    int SortChildrenCB(const TVSORTCB& sort, std::uintptr_t recursive);
    int SortChildrenEX(const TVSORTEX& sort, std::uintptr_t recursive);
    HTREEITEM FindItem(HTREEITEM start, const TVFIND& find);

    // ---- selection and expansion -----------------------------------------------------------
    int Expand(HTREEITEM item, std::uint32_t action);
    int SelectItem(HTREEITEM item, int column, std::uint32_t action); // the caret
    int SelectItemCode(HTREEITEM item, unsigned code);                // TVM_SELECTITEM
    int SelectDropTarget(HTREEITEM item, int column);
    int SetFocusItem(HTREEITEM item, int column);
    int SelectChilds(HTREEITEM item, std::uint32_t flags);
    int ToggleSelect(HTREEITEM item, std::uint32_t action);
    int EnsureVisible(HTREEITEM item, int column, bool toTop = false);
    int ToggleCheckBox(HTREEITEM item, POINT pt);
    // The insert mark is a placeholder item among the item's siblings (before or after it) whose
    // cells take the insert-mark colour. Item 0 only removes the old mark.
    HTREEITEM SetInsertMark(HTREEITEM item, bool before);
    HTREEITEM InsertMark() const { return insertMark_; }
    HTREEITEM Caret() const { return caret_; }
    int CaretColumn() const { return caretColumn_; }
    unsigned SelectedCount() const { return selectedCount_; }

    // ---- layout ----------------------------------------------------------------------------
    void SetFontMetrics(int textHeight, int ascent, bool fixedPitch);
    int TextHeight() const { return textHeight_; }
    int TextAscent() const { return ascent_; }
    // Image lists by kind (0 normal, 2 state, 3 check-box columns, 4 cells): sizes only;
    // width 0 = no list.
    void SetImageListSize(int kind, int width, int height);
    int ImageWidth(int kind) const;
    int ImageHeight(int kind) const;
    bool HasImageList(int kind) const { return ImageWidth(kind) > 0; }
    // The header's height; while columns are shown it applies at once (texts of several lines).
    void SetHeaderDefaultHeight(int h);
    int HeaderHeight() const { return headerHeight_; }
    int GetItemHeight() const { return itemHeight_; }
    int SetItemHeight(int height); // -1 automatic; returns the previous
    int GetIndent() const { return indent_; }
    int SetIndent(int indent); // returns the previous
    int ButtonCentre() const { return buttonCentre_; }
    void Resize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    int RowsPerPage() const { return pageRows_; }       // a partly shown last row counts
    int WholeRowsPerPage() const { return wholeRows_; } // TVM_GETVISIBLECOUNT
    int TopRow() const { return topRow_; }
    int HScrollPos() const { return hPos_; }
    int ColumnEdge(int i) const { return edges_[static_cast<size_t>(i)]; }
    int TotalWidth() const;
    int TreeWidth() const { return treeWidth_; }
    void NoteTreeWidth(int width);
    // scrolling; each returns the new position
    int SetTopRow(int row);
    int ScrollVertical(int code, int pos = 0);    // 0 line up, 1 line down, 2 page up, 3 page down, 4/5 thumb
    int ScrollHorizontal(int code, int pos = 0);  // 0 line left, 1 right, 2 page left, 3 page right, 4/5 thumb
    int MouseWheel(int delta, unsigned keyFlags); // 1 done, 0 ignored
    int VScrollMax() const;
    int HScrollMax() const;
    int MaxTopRow() const;
    int MaxHPos() const;
    // rectangles and hit test
    int GetItemRect(HTREEITEM item, std::uint32_t flags, RECT& rect);
    // Where a cell's text starts within its column: the tree column's indent, buttons and image,
    // another column's icon.
    int TextIndent(HTREEITEM item, int column) const;
    int IsItemVisible(HTREEITEM item, int column) const;
    HTREEITEM HitTest(TVHITTESTINFO& info);
    int TextWidth(HTREEITEM item, int column);
    int OptimalColumnWidth(int column);
    // user resizing through the header
    bool CanTrackColumn(int column) const;
    int TrackColumn(int column, int width); // 1 changed
    int DividerDoubleClick(int column);
    int GetOption(int index) const { return index == 1 ? option1_ : 0; }
    int SetOption(int index, int value);

    // ---- colours ---------------------------------------------------------------------------
    struct SystemColours {
        COLORREF window = 0xFFFFFF, infoBk = 0xE1FFFF, btnFace = 0xF0F0F0, windowText = 0, btnShadow = 0xA0A0A0,
                 highlight = 0xD77800, highlightText = 0xFFFFFF, scrollbar = 0xC8C8C8;
    };
    void SetSystemColours(const SystemColours& sys);
    const SystemColours& System() const { return sys_; }
    COLORREF GetColor(int index) const;
    COLORREF SetColor(int index, COLORREF colour); // -1 restores the default; index > 15: -1
    bool ColorSet(int index) const { return index >= 0 && index < TLC_COUNT && colourSet_[index]; }

    // ---- incremental search and keys (clock injected by the widget) --------------------------
    int IncrementalSearch(QChar ch, qint64 nowMs);
    int GetISearchString(QString* out, qint64 nowMs) const;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }
    bool HasFocus() const { return focused_; }
    void SetFocused(bool f) { focused_ = f; }
    HTREEITEM FocusItem() const { return focusItem_; }
    int FocusColumn() const { return focusColumn_; }
    HTREEITEM DropTarget() const { return dropItem_; }
    int DropColumn() const { return dropColumn_; }
    HTREEITEM Anchor() const { return anchor_; }
    void SetAnchor(HTREEITEM a) { anchor_ = a; }
    void SelectRange(HTREEITEM from, HTREEITEM to); // multi-select Shift range

    // editing state kept here so that deleting an item or column can end an open edit
    HTREEITEM EditItem() const { return editItem_; }
    int EditColumn() const { return editColumn_; }
    void SetEdit(HTREEITEM item, int column)
    {
        editItem_ = item;
        editColumn_ = column;
    }
    void SetEditAbortHook(std::function<void()> hook) { editAbort_ = std::move(hook); }
    LRESULT Notify(NMTREEVIEWW& nm);
    // fills a record's item part the way the notifications carry it
    void FillNotifyItem(TVITEMW& out, HTREEITEM item, int column, std::uint32_t mask) const;
    QString DisplayText(HTREEITEM item, int column); // fetches a callback text
    // The image to show (selected image for column 0 when selected), asked from the owner when it
    // is a callback; also settles a children callback of the item.
    int DisplayImage(HTREEITEM item, int column, bool selected);
    void RefreshChildren(HTREEITEM item);

private:
    TreeListItem* It(HTREEITEM h) { return IsItem(h) ? items_[h].get() : nullptr; }
    TreeListSubItem* MakeCell(HTREEITEM h, int column);
    bool Grow();
    HTREEITEM AllocHandle();
    void LinkItem(HTREEITEM h, HTREEITEM parent, HTREEITEM after, const TVINSERTSTRUCTW& ins);
    void LinkAfter(HTREEITEM h, HTREEITEM parent, HTREEITEM prev);
    void Unlink(HTREEITEM h);
    HTREEITEM FirstChildOf(HTREEITEM parent) const;
    HTREEITEM LastChildOf(HTREEITEM parent) const;
    int DeleteOne(HTREEITEM h, bool rebuild);
    void RebuildRows(HTREEITEM from); // 0 = from the start
    void ClampTopRow();
    void Update(unsigned what);
    void UpdateCell(HTREEITEM h, int column);
    int SetCellState(HTREEITEM h, int column, std::uint32_t state, std::uint32_t mask);
    int SetItemState(HTREEITEM h, std::uint32_t state, std::uint32_t mask, int column);
    int ToggleExpand(HTREEITEM h, bool partial);
    void SortLevel(HTREEITEM parent, std::uintptr_t recursive, const std::function<int(HTREEITEM, HTREEITEM)>& cmp,
                   bool inner);
    int SortWith(HTREEITEM parent, std::uintptr_t recursive, const std::function<int(HTREEITEM, HTREEITEM)>& cmp);
    void FetchDispInfo(HTREEITEM h, int column, std::uint32_t asked);
    void SetCheckedMark(HTREEITEM h);
    void RecalcItemHeight();
    void RecalcPage();
    void RecalcEdges();
    void RecountTotals();
    void DistributeWidth(int delta);
    void ApplyColumnWidth(int column, int width);
    void RecalcColours();
    int ItemTextWidth(HTREEITEM h, int column);
    int CellIconWidth(HTREEITEM h, int column) const;

    TreeListNotifyHook notify_;
    std::function<void(unsigned)> update_;
    std::function<void(HTREEITEM, int)> cellUpdate_;
    std::function<int(const QString&, bool)> measure_;
    std::function<void()> editAbort_;
    std::uintptr_t ctrlId_ = 0;

    std::uint32_t style_ = 0;
    std::uint32_t exStyle_ = 0;
    bool enabled_ = true;
    bool focused_ = false;
    bool busy_ = false;

    std::vector<std::unique_ptr<TreeListItem>> items_; // capacity + 1 entries; 0 unused
    std::vector<HTREEITEM> rows_;
    std::vector<std::vector<std::unique_ptr<TreeListSubItem>>> cells_; // per column >= 1
    std::vector<TreeListColumn> columns_;
    unsigned capacity_ = 0;
    unsigned itemCount_ = 0;
    HTREEITEM lastGiven_ = 0;
    unsigned rowCount_ = 0;
    std::intptr_t userDataSize_ = 0;
    HTREEITEM firstTop_ = 0, lastTop_ = 0;
    HTREEITEM lastChecked_ = 0;

    unsigned selectedCount_ = 0;
    HTREEITEM anchor_ = 0;
    HTREEITEM caret_ = 0;
    int caretColumn_ = 0;
    HTREEITEM focusItem_ = 0;
    int focusColumn_ = 0;
    HTREEITEM dropItem_ = 0;
    int dropColumn_ = 0;
    HTREEITEM insertMark_ = 0;
    HTREEITEM tipItem_ = 0;
    HTREEITEM editItem_ = 0;
    int editColumn_ = 0;

    // layout
    int textHeight_ = 14;
    int ascent_ = 12;
    int textOffset_ = 0;
    int itemHeight_ = 16;
    bool itemHeightFixed_ = false;
    int indent_ = 19;
    int buttonCentre_ = 7;
    int option1_ = 1;
    int headerDefault_ = 17;
    int headerHeight_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int pageRows_ = 0;
    int wholeRows_ = 0;
    int topRow_ = 0;
    int hPos_ = 0;
    int wheelRest_ = 0; // wheel movement not yet worth a row
    int treeWidth_ = 0;
    int fixedTotal_ = 0;
    int weightedTotal_ = 0;
    int weightSum_ = 0;
    int weightedCount_ = 0;
    int weightedOwed_ = 0; // a shrink the weighted columns could not give, taken from the next growth
    std::vector<int> edges_{0, 1};
    int imageW_[5] = {0, 0, 0, 0, 0};
    int imageH_[5] = {0, 0, 0, 0, 0};

    TVITEMW lastDisp_; // the owner's last display-info answer

    // colours
    SystemColours sys_;
    COLORREF colours_[TLC_COUNT] = {};
    bool colourSet_[TLC_COUNT] = {};
};
