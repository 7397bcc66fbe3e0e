// Columns, layout arithmetic, scrolling, rectangles, hit test and colours of the core.
#include "TreeListData.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Lowers a channel by 16 only when it holds at least 16, so nothing wraps below zero: RGB(255, 10,
// 16) becomes RGB(239, 10, 0).
COLORREF Darken(COLORREF c)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (r >= 16)
        r -= 16;
    if (g >= 16)
        g -= 16;
    if (b >= 16)
        b -= 16;
    return RGB(r, g, b);
}

// Mixes seven parts base with one part highlight on the packed value. The mask drops the bits that
// the shift moved in from the neighbouring channel. A channel then holds at most 31, and 31 * 7 +
// 31 = 248, so no sum carries over. White mixed with white therefore gives 248, not 255.
COLORREF MixEighth(COLORREF base, COLORREF highlight)
{
    return ((base >> 3) & 0x1F1F1Fu) * 7 + ((highlight >> 3) & 0x1F1F1Fu);
}

} // namespace

// ---- columns -----------------------------------------------------------------------------------

// Moves the tree texts, images and own colours between the items and the cells of column 1,
// so that a header inserted or deleted at position 0 keeps standing over its own texts.
static void SwapTreeAndCell(TreeListItem& it, TreeListSubItem& cell)
{
    std::swap(it.text, cell.text);
    std::swap(it.image, cell.image);
    std::swap(it.textColor, cell.textColor);
    std::swap(it.bkColor, cell.bkColor);
    // Only the two own-colour flags travel with the colours; the remaining flag bits describe the
    // item or the cell itself and stay where they are.
    const std::uint8_t moving = TLFL_TEXTCOLOR | TLFL_BKCOLOR;
    std::uint8_t itFlags = it.flags & moving, cellFlags = cell.flags & moving;
    it.flags = static_cast<std::uint8_t>((it.flags & ~moving) | cellFlags);
    cell.flags = static_cast<std::uint8_t>((cell.flags & ~moving) | itFlags);
    std::uint8_t itCb = it.callback & TLCB_TEXT, cellCb = cell.callback & TLCB_TEXT;
    it.callback = static_cast<std::uint8_t>((it.callback & ~TLCB_TEXT) | cellCb);
    cell.callback = static_cast<std::uint8_t>((cell.callback & ~TLCB_TEXT) | itCb);
    // Zero means "not measured yet". The cached widths can't be swapped along with the texts,
    // because the bold state stays behind and the same text may measure differently on the other
    // side.
    it.textWidth = 0;
    cell.textWidth = 0;
}

int TreeListData::InsertColumn(int position, const LVCOLUMNW& src)
{
    const int count = GetColumnCount();
    if (count >= TL_MAX_COLUMNS)
        return -1;
    if (position < 0 || position > count)
        position = count;

    TreeListColumn col;
    if (src.mask & LVCF_TEXT)
        col.text = src.pszText;
    if (src.mask & LVCF_FMT) {
        col.fmt = src.fmt;
        const int f = src.fmt & 3;
        col.align = (f == LVCFMT_RIGHT) ? 2 : (f == LVCFMT_CENTER ? 1 : 0);
    }
    if (src.mask & LVCF_IMAGE) {
        col.image = src.iImage;
        col.hasImage = true;
    }
    // The mask selects the kind of column. LVCF_WIDTH makes a fixed one of cx pixels with weight
    // 0; LVCF_SUBITEM reads cx as a weight from 1 to 255; neither gives weight 1. Elsewhere,
    // weight > 0 is the test for a weighted column.
    if (src.mask & LVCF_WIDTH) {
        col.weight = 0;
        col.width = std::max(0, src.cx);
    } else if (src.mask & LVCF_SUBITEM) {
        col.weight = std::clamp(src.cx, 1, 255);
    } else {
        col.weight = 1;
    }
    // The order field carries the minimum width, and its sign says whether resizing must respect
    // it. An iOrder of -40 gives minWidth 40 without enforcement: the stored width may go lower,
    // while the shown width still stays at 40 or more.
    if (src.mask & LVCF_ORDER) {
        col.minWidth = std::abs(src.iOrder);
        col.minEnforced = src.iOrder > 0;
    }
    if ((src.mask & TLCF_FIXED) && (src.fmt & TLCFMT_FIXED))
        col.fixed = true;
    if ((src.mask & TLCF_MARKED) && (src.fmt & TLCFMT_MARK))
        col.marked = true;

    if (col.weight > 0) {
        if (weightedCount_ > 0) {
            // The newcomer gets its part by weight, and the others give up exactly that much. With
            // 300 pixels shared by a weight sum of 2, a new weight of 1 takes 300 * 1 / 3 = 100.
            // The column isn't in columns_ yet, so DistributeWidth touches only the old ones.
            const int share = weightedTotal_ * col.weight / (weightSum_ + col.weight);
            DistributeWidth(-share);
            col.width = share;
        } else {
            // The first weighted column takes what the fixed ones leave. If they already overflow
            // the client area, the shortfall becomes a debt: client 100 and fixed 150 give width 0
            // and 50 owed. Before the control has a size nothing is owed, as Resize settles it
            // later.
            const int free = clientWidth_ - fixedTotal_ - weightedTotal_;
            col.width = std::max(0, free);
            weightedOwed_ = clientWidth_ > 0 ? std::max(0, -free) : 0;
        }
    } else if (weightedCount_ > 0) {
        DistributeWidth(-col.width);
    }
    col.shownWidth = std::max(col.width, col.minWidth);

    if (count == 0) {
        headerHeight_ = (exStyle_ & TLS_EX_NOHEADER) ? 0 : headerDefault_;
        // Slot 0 is only a placeholder that keeps cells_ indexed by column number; the tree
        // column's contents live in the items.
        cells_.resize(1);
    } else {
        // A new cell table; the tables at and after the position move up. The tree column's cells
        // are the items themselves, so a column put in front of it takes over the item texts.
        const size_t at = static_cast<size_t>(std::max(position, 1));
        // Each table has capacity_ + 1 entries, because handles start at 1 and index it directly.
        cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(at),
                      std::vector<std::unique_ptr<TreeListSubItem>>(capacity_ + 1));
        if (position == 0) {
            for (HTREEITEM h = 1; h <= capacity_; ++h) {
                if (!items_[h])
                    continue;
                TreeListSubItem* cell = MakeCell(h, 1);
                SwapTreeAndCell(*items_[h], *cell);
            }
        }
        // Remembered column numbers at or after the new position move up by one, so that they go
        // on naming the same column. A number whose item is 0 is idle and needs no shift.
        auto shift = [position](int& c) {
            if (c >= position)
                ++c;
        };
        if (caret_)
            shift(caretColumn_);
        if (dropItem_)
            shift(dropColumn_);
        if (focusItem_)
            shift(focusColumn_);
        if (editItem_)
            shift(editColumn_);
    }
    columns_.insert(columns_.begin() + position, std::move(col));
    // The insert mark is painted as a cell background, so the mark's row needs that colour in the
    // new column too. This waits until the column is in the list, since the position may be a new
    // highest column number.
    if (IsItem(insertMark_) && position > 0) {
        SetItemBkColor(insertMark_, position, GetColor(TLC_INSERTMARK));
    }
    // The order counts: RecountTotals refreshes shownWidth, from which RecalcEdges builds the
    // edges.
    RecountTotals();
    RecalcEdges();
    if (count == 0)
        RecalcItemHeight();
    RecalcPage();
    Update(TLU_HEADER | TLU_REPAINT | TLU_HSCROLL | TLU_VSCROLL);
    return position;
}

// Returns 1 when the column was removed and 0 for a bad number. Caret, focus, edit and drop target
// are detached from the column first, while its number is still valid; only then do its cells and
// its header go.
int TreeListData::DeleteColumn(int column)
{
    const int count = GetColumnCount();
    if (column < 0 || column >= count)
        return 0;
    if (column > 0) {
        if (caret_ && caretColumn_ == column)
            caretColumn_ = 0;
        if (focusItem_ && focusColumn_ == column) {
            SetFocusItem(0, 0);
        }
    }
    if (editItem_ && editColumn_ == column) {
        // The edit state is cleared before the callback runs, so code reached from editAbort_
        // finds no edit open.
        editItem_ = 0;
        editColumn_ = 0;
        if (editAbort_)
            editAbort_();
    }
    if (dropItem_ && dropColumn_ == column)
        SelectDropTarget(0, 0);

    // Read before the erase below; the weighted columns that remain receive this width.
    const int freed = columns_[static_cast<size_t>(column)].width;
    const bool wasWeighted = columns_[static_cast<size_t>(column)].weight > 0;
    if (count > 1) {
        if (column == 0) {
            // The header of column 1 becomes the tree column's header: its cells become the items.
            for (HTREEITEM h = 1; h <= capacity_; ++h) {
                if (!items_[h])
                    continue;
                if (TreeListSubItem* cell = cells_[1][h].get()) {
                    SwapTreeAndCell(*items_[h], *cell);
                } else {
                    // A missing cell stands for no text, no text callback and no own colours, so
                    // the item must drop its old ones instead of keeping those of the deleted
                    // column.
                    items_[h]->text.clear();
                    items_[h]->callback &= static_cast<std::uint8_t>(~TLCB_TEXT);
                    items_[h]->flags &= static_cast<std::uint8_t>(~(TLFL_TEXTCOLOR | TLFL_BKCOLOR));
                    items_[h]->textWidth = 0;
                }
            }
            cells_.erase(cells_.begin() + 1);
        } else {
            cells_.erase(cells_.begin() + column);
        }
    } else {
        cells_.clear();
    }
    columns_.erase(columns_.begin() + column);
    // The totals must already exclude the erased column here, because DistributeWidth computes its
    // shares from weightSum_ and weightedTotal_.
    RecountTotals();
    (void)wasWeighted;
    if (weightedCount_ > 0)
        DistributeWidth(freed);
    // Only numbers above the deleted one move down: after column 2 goes, 3 becomes 2 and 1 stays.
    auto shift = [column](int& c) {
        if (c > column)
            --c;
    };
    shift(caretColumn_);
    shift(dropColumn_);
    shift(focusColumn_);
    shift(editColumn_);
    // Without columns there is no header, and the control goes back to scrolling by treeWidth_
    // instead of the column edges.
    if (columns_.empty()) {
        headerHeight_ = 0;
        caretColumn_ = dropColumn_ = focusColumn_ = 0;
        RecalcItemHeight();
    }
    RecountTotals();
    RecalcEdges();
    RecalcPage();
    // The remaining columns may be narrower in total, which can leave the old scroll position
    // beyond the new end.
    hPos_ = std::min(hPos_, MaxHPos());
    Update(TLU_HEADER | TLU_REPAINT | TLU_HSCROLL | TLU_VSCROLL);
    return 1;
}

int TreeListData::GetColumn(int column, LVCOLUMNW& out) const
{
    const TreeListColumn* c = Column(column);
    if (!c)
        return 0;
    out.mask = 0x17;
    out.fmt = c->fmt;
    // Reports the width on screen, which can exceed the stored one: width 20 with a minimum of 50
    // reads back as 50.
    out.cx = c->shownWidth;
    out.iImage = c->image;
    out.pszText = c->text;
    out.cchTextMax = static_cast<int>(c->text.size()) + 1;
    return 1;
}

// Changes only what the mask names. The width goes through ApplyColumnWidth, so an enforced
// minimum and the keep-total-width style apply here as they do to a dragged divider.
int TreeListData::SetColumn(int column, const LVCOLUMNW& src)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    TreeListColumn& c = columns_[static_cast<size_t>(column)];
    if (src.mask & LVCF_FMT)
        c.fmt = src.fmt; // the header only; cells keep their alignment
    if (src.mask & LVCF_TEXT)
        c.text = src.pszText;
    if (src.mask & LVCF_IMAGE) {
        c.image = src.iImage;
        c.hasImage = true;
    }
    if (src.mask & TLCF_FIXED)
        c.fixed = (src.fmt & TLCFMT_FIXED) != 0;
    if (src.mask & TLCF_MARKED)
        c.marked = (src.fmt & TLCFMT_MARK) != 0;
    if (src.mask & LVCF_WIDTH)
        ApplyColumnWidth(column, std::max(0, src.cx));
    Update(TLU_HEADER | TLU_REPAINT);
    return 1;
}

// The fallback answers only for a bad column number while columns exist; with no columns the
// result is 0 whatever the fallback is.
int TreeListData::GetColumnWidth(int column, int fallback) const
{
    if (columns_.empty())
        return 0;
    const TreeListColumn* c = Column(column);
    return c ? c->shownWidth : fallback;
}

// Returns 1 for a valid column even if limits changed the width or it was already set; TrackColumn
// is the one that reports a real change.
int TreeListData::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    ApplyColumnWidth(column, std::max(0, width));
    return 1;
}

int TreeListData::SetColumnAutoEdit(int column, std::uint32_t mode, std::uint32_t flags, const QStringList& options)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    // Check boxes are drawn in the icon space of a cell, and CellIconWidth gives the tree column
    // none.
    if ((mode == TLAE_CHECK || mode == TLAE_CHECKEDIT) && column == 0)
        return 0;
    if (mode > 7)
        return 0;
    TreeListColumn& c = columns_[static_cast<size_t>(column)];
    c.editMode = mode;
    // Mode 0 switches editing off and drops the flags and the list with it. Any accepted call also
    // resets the auto icon, so SetColumnAutoIcon has to come afterwards.
    c.editFlags = mode ? (flags & 0xFF) : 0;
    c.editList = mode ? options : QStringList();
    c.autoIcon = -1;
    // Without a check box image size the cells would reserve no room for the box. 16 by 16 stands
    // in, and the row height must follow it.
    if ((mode == TLAE_CHECK || mode == TLAE_CHECKEDIT) && imageW_[3] == 0) {
        imageW_[3] = 16;
        imageH_[3] = 16;
        RecalcItemHeight();
    }
    Update(TLU_REPAINT);
    return 1;
}

int TreeListData::SetColumnAutoIcon(int column, int icon)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    TreeListColumn& c = columns_[static_cast<size_t>(column)];
    if (c.editMode == 0)
        return 0;
    c.autoIcon = icon;
    return 1;
}

// Rebuilds the sums from the columns. Fixed columns count with their shown width, weighted ones
// with their stored width: width 20 with minimum 50 adds 50 to fixedTotal_ but only 20 to
// weightedTotal_. Call it after any change to width, weight or minWidth.
void TreeListData::RecountTotals()
{
    fixedTotal_ = weightedTotal_ = weightSum_ = weightedCount_ = 0;
    for (auto& c : columns_) {
        c.shownWidth = std::max(c.width, c.minWidth);
        if (c.weight > 0) {
            weightedTotal_ += c.width;
            weightSum_ += c.weight;
            ++weightedCount_;
        } else {
            fixedTotal_ += c.shownWidth;
        }
    }
    if (weightedCount_ == 0)
        weightedOwed_ = 0;
}

// Divides a width change among the weighted columns in proportion to their weights. The shares
// add up to the change exactly; the column that takes the first share rotates with the total so
// that rounding differences fall on different columns.
//
// A shrink that would take a weighted column below 0 leaves that part of the change owed: the
// weighted columns first pay it back out of the next growth, so that they never share more than
// the fixed columns leave (a control sized narrower than its fixed columns before it is first
// shown would otherwise scroll sideways for good).
void TreeListData::DistributeWidth(int delta)
{
    // Callers must run RecalcEdges afterwards; this method updates the widths and totals but not
    // the edges.
    if (weightedCount_ == 0 || delta == 0)
        return;
    if (delta > 0) {
        // A debt of 50 and a growth of 80 leave 30 to hand out; a growth of 40 would be used up
        // entirely and no width would change.
        const int paid = std::min(delta, weightedOwed_);
        weightedOwed_ -= paid;
        delta -= paid;
        if (delta == 0)
            return;
    }
    const int before = weightedTotal_;
    std::vector<size_t> weighted;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].weight > 0)
            weighted.push_back(i);
    if (weighted.size() == 1) {
        TreeListColumn& c = columns_[weighted[0]];
        c.width = std::max(0, c.width + delta);
    } else {
        const int base = delta < 0 ? weightedTotal_ + std::abs(delta) : weightedTotal_;
        // The remainder falls into one column's stretch of the weight sum, and that column starts.
        // With weights 1 and 2 and a base of 100, 100 % 3 = 1 passes the first column and stops at
        // the second.
        int pick = weightSum_ > 0 ? base % weightSum_ : 0;
        size_t start = 0;
        for (size_t k = 0; k < weighted.size(); ++k) {
            pick -= columns_[weighted[k]].weight;
            if (pick < 0) {
                start = k;
                break;
            }
        }
        // Each share is the running total rounded down minus what was already given, so the last
        // one absorbs the rounding. A change of 10 over three weights of 1 gives 3, 3 and 4. The
        // 64-bit sum keeps the products from overflowing.
        long long acc = 0;
        int given = 0;
        for (size_t n = 0; n < weighted.size(); ++n) {
            TreeListColumn& c = columns_[weighted[(start + n) % weighted.size()]];
            acc += static_cast<long long>(delta) * c.weight;
            const int share = static_cast<int>(acc / weightSum_) - given;
            given += share;
            c.width = std::max(0, c.width + share);
        }
    }
    RecountTotals();
    // Compares the real change with the wanted one. Taking 50 from columns that hold 30 changes
    // the total by -30, and -30 - (-50) = 20 is added to the debt.
    if (delta < 0)
        weightedOwed_ += (weightedTotal_ - before) - delta;
    Update(TLU_HEADER | (delta > 0 ? TLU_REPAINT : 0u));
}

// edges_[i] and edges_[i + 1] are the left and right edge of column i before horizontal scrolling.
// The first column ends one pixel early: widths 100 and 50 give 0, 99, 149. The max keeps a first
// column of width 0 from producing a negative edge.
void TreeListData::RecalcEdges()
{
    const size_t n = columns_.size();
    edges_.assign(n + 2, 0);
    for (size_t i = 0; i < n; ++i) {
        int w = columns_[i].shownWidth - (i == 0 ? 1 : 0);
        edges_[i + 1] = std::max(edges_[i], edges_[i] + w);
    }
    // Gives that pixel back when the columns would otherwise just fill the client area: in a
    // client 150 wide, the 149 above becomes 150.
    if (n > 0 && edges_[n] == clientWidth_ - 1)
        ++edges_[n];
    edges_[n + 1] = clientWidth_ + 1;
}

// Common path for width changes by call, drag or double click. The callers check the column number
// beforehand. An enforced minimum is applied before the comparison, so a drag below it ends
// quietly once the column has reached it.
void TreeListData::ApplyColumnWidth(int column, int width)
{
    TreeListColumn& c = columns_[static_cast<size_t>(column)];
    if (c.minEnforced && width < c.minWidth)
        width = c.minWidth;
    if (width == c.width)
        return;
    int delta = width - c.width;
    if (exStyle_ & TLS_EX_KEEPTOTALWIDTH) {
        // The first column to the right that isn't fixed pays for the change, and only that one.
        // Growing by 30 beside a neighbour of 20 without a minimum takes the neighbour to 0 and
        // cuts the growth to 20. If no such neighbour exists, the change goes through in full and
        // the total width changes.
        for (size_t n = static_cast<size_t>(column) + 1; n < columns_.size(); ++n) {
            TreeListColumn& next = columns_[n];
            if (next.fixed)
                continue;
            const int floor = n == 0 ? 1 : (next.minEnforced ? next.minWidth : 0);
            int nw = next.width - delta;
            if (nw < floor) {
                delta -= floor - nw;
                nw = floor;
            }
            next.width = nw;
            break;
        }
    }
    // Adds delta instead of assigning width, because the neighbour may have been unable to give
    // the whole amount.
    c.width += delta;
    RecountTotals();
    RecalcEdges();
    hPos_ = std::min(hPos_, MaxHPos());
    Update(TLU_HEADER | TLU_REPAINT | TLU_HSCROLL);
}

bool TreeListData::CanTrackColumn(int column) const
{
    const TreeListColumn* c = Column(column);
    if (!c || (exStyle_ & TLS_EX_NOCOLUMNRESIZE) || c->fixed)
        return false;
    // With the total width kept, a divider can move only if some column to its right is able to
    // give or take the difference.
    if (exStyle_ & TLS_EX_KEEPTOTALWIDTH) {
        for (size_t n = static_cast<size_t>(column) + 1; n < columns_.size(); ++n)
            if (!columns_[n].fixed)
                return true;
        return false;
    }
    return true;
}

int TreeListData::TrackColumn(int column, int width)
{
    const TreeListColumn* c = Column(column);
    if (!c)
        return 0;
    // Saved by value, since c points at the very column that ApplyColumnWidth changes. Comparing
    // afterwards catches drags that a minimum or the neighbour stopped completely.
    const int before = c->width;
    ApplyColumnWidth(column, width);
    return columns_[static_cast<size_t>(column)].width != before ? 1 : 0;
}

int TreeListData::DividerDoubleClick(int column)
{
    const TreeListColumn* c = Column(column);
    if (!c || (exStyle_ & TLS_EX_NOCOLUMNRESIZE) || c->fixed)
        return 0;
    int w = OptimalColumnWidth(column);
    if (c->minEnforced)
        w = std::max(w, c->minWidth);
    ApplyColumnWidth(column, w);
    return 1;
}

// Looks only at items that have a row in rows_. With none, a cell column gets 8 and the tree
// column 0. For the tree column, level 2 with indent 19, text width 60 and no pictures gives 38 +
// 60 + 8 = 106, plus another 19 when lines start at the root.
int TreeListData::OptimalColumnWidth(int column)
{
    int best = column > 0 ? 8 : 0;
    for (unsigned r = 0; r < rowCount_; ++r) {
        HTREEITEM h = rows_[r];
        const TreeListItem* it = Item(h);
        if (!it)
            continue;
        int w;
        if (column == 0) {
            w = (HasImageList(0) && it->image != TL_NOIMAGE ? ImageWidth(0) : 0) + it->level * indent_ +
                ItemTextWidth(h, 0) + 8;
            if (exStyle_ & TLS_EX_GRIDLINES)
                w += 1;
            if (LinesAtRoot())
                w += indent_;
            if (HasImageList(2))
                w += ImageWidth(2);
        } else {
            w = ItemTextWidth(h, column) + CellIconWidth(h, column) + 8;
        }
        best = std::max(best, w);
    }
    return best;
}

// ---- item height and page ----------------------------------------------------------------------

void TreeListData::SetFontMetrics(int textHeight, int ascent, bool fixedPitch)
{
    textHeight_ = textHeight;
    ascent_ = ascent;
    textOffset_ = fixedPitch ? -1 : 0;
    // The cached widths belong to the old font. Setting them to zero makes ItemTextWidth measure
    // again on the next request. The inner loop starts at 1 because slot 0 of cells_ holds no
    // cells.
    for (HTREEITEM h = 1; h <= capacity_; ++h) {
        if (!items_[h])
            continue;
        items_[h]->textWidth = 0;
        for (size_t c = 1; c < cells_.size(); ++c)
            if (cells_[c][h])
                cells_[c][h]->textWidth = 0;
    }
    RecalcItemHeight();
    Update(TLU_REPAINT);
}

void TreeListData::SetImageListSize(int kind, int width, int height)
{
    // Kind 1 has no size of its own here, and RecalcItemHeight leaves it out as well.
    if (kind < 0 || kind > 4 || kind == 1)
        return;
    imageW_[kind] = std::max(0, width);
    imageH_[kind] = std::max(0, height);
    RecalcItemHeight();
    Update(TLU_REPAINT);
}

int TreeListData::ImageWidth(int kind) const
{
    // Kind 4 borrows the size of kind 0 until it gets a width of its own.
    if (kind == 4 && imageW_[4] == 0)
        return imageW_[0];
    return (kind >= 0 && kind <= 4) ? imageW_[kind] : 0;
}

int TreeListData::ImageHeight(int kind) const
{
    // Tests the width, not the height, so that width and height come from the same list.
    if (kind == 4 && imageW_[4] == 0)
        return imageH_[0];
    return (kind >= 0 && kind <= 4) ? imageH_[kind] : 0;
}

void TreeListData::RecalcItemHeight()
{
    // A height set by the caller isn't touched by fonts, images or styles until SetItemHeight(-1)
    // releases it.
    if (itemHeightFixed_)
        return;
    int h = std::max(10, textHeight_ + 2);
    for (int k : {0, 2, 3, 4}) {
        if (imageW_[k] > 0)
            h = std::max(h, imageH_[k] + 2);
    }
    // The grid line is added before the rounding, so the final height is even. Text height 16 with
    // a 16-pixel image gives 18, 19 with grid lines and 20 with TVS_EVENHEIGHT.
    if (exStyle_ & TLS_EX_GRIDLINES)
        h += 1;
    if ((style_ & TVS_EVENHEIGHT) && (h & 1))
        h += 1;
    if (h != itemHeight_) {
        itemHeight_ = h;
        RecalcPage();
        Update(TLU_ITEMHEIGHT | TLU_VSCROLL | TLU_REPAINT);
    }
}

void TreeListData::SetHeaderDefaultHeight(int h)
{
    // Stored even while no header is shown, because InsertColumn takes it for the first column.
    headerDefault_ = h;
    if (columns_.empty() || (exStyle_ & TLS_EX_NOHEADER) || headerHeight_ == h)
        return;
    headerHeight_ = h;
    RecalcPage();
    Update(TLU_HEADER | TLU_VSCROLL | TLU_REPAINT);
}

void TreeListData::RecalcPage()
{
    // wholeRows_ rounds down and pageRows_ rounds up: an area of 100 with rows of 18 has 5 whole
    // rows and 6 on the page. The difference tells IsItemVisible that the last row is cut off.
    const int area = std::max(0, clientHeight_ - headerHeight_);
    wholeRows_ = itemHeight_ > 0 ? area / itemHeight_ : 0;
    pageRows_ = itemHeight_ > 0 ? (area + itemHeight_ - 1) / itemHeight_ : 0;
}

int TreeListData::SetItemHeight(int height)
{
    const int prev = itemHeight_;
    // Returns to the automatic height. The height is zeroed first so that RecalcItemHeight sees a
    // change and sends its updates even if the result equals the old value. This comes before the
    // rounding below, which would treat -1 as an odd height.
    if (height == -1) {
        itemHeightFixed_ = false;
        itemHeight_ = 0;
        RecalcItemHeight();
        return prev;
    }
    // Odd heights round down, 19 to 18, unless the style allows them. The clamp follows, so a
    // height of 1 that became 0 returns to 1.
    if ((height & 1) && !(exStyle_ & TLS_EX_EDITARROWS))
        --height;
    height = std::clamp(height, 1, 256);
    if (height == itemHeight_)
        return prev; // at once: an automatic height stays automatic
    itemHeightFixed_ = true;
    itemHeight_ = height;
    RecalcPage();
    ClampTopRow();
    Update(TLU_ITEMHEIGHT | TLU_VSCROLL | TLU_REPAINT);
    return prev;
}

int TreeListData::SetIndent(int indent)
{
    const int prev = indent_;
    indent_ = std::clamp(indent, 5, 64);
    if (indent_ != prev)
        Update(TLU_REPAINT);
    return prev;
}

int TreeListData::SetOption(int index, int value)
{
    if (index != 1)
        return 0;
    const int old = option1_;
    option1_ = value;
    if (rowCount_)
        Update(TLU_REPAINT);
    return old;
}

void TreeListData::Resize(int width, int height)
{
    // A width of 0 or less is ignored, so the columns keep their widths while the control has no
    // room; a height of 0 is accepted.
    if (width != clientWidth_ && width > 0) {
        const int old = clientWidth_;
        clientWidth_ = width;
        if (weightedCount_ > 0) {
            // The first size a control gets also settles columns inserted before it had one.
            if (old <= 0)
                weightedOwed_ = 0;
            // Later sizes pass on just the difference. The first one passes what is still free:
            // 400 wide with 150 fixed and nothing weighted yet gives 250. A negative result
            // becomes a new debt in DistributeWidth.
            const int delta = old > 0 ? width - old : width - fixedTotal_ - weightedTotal_;
            DistributeWidth(delta);
        }
        RecalcEdges();
        hPos_ = std::min(hPos_, MaxHPos());
        Update(TLU_HEADER | TLU_HSCROLL | TLU_REPAINT);
    }
    if (height != clientHeight_ && height >= 0) {
        const bool grew = height > clientHeight_;
        clientHeight_ = height;
        RecalcPage();
        // A window that grows at the end of the list would show blank space, so the top row moves
        // back. With 20 rows, top row 15 and now 10 whole rows, 15 + 10 > 20 and the top becomes
        // 20 - 10 + 1 = 11.
        if (grew && wholeRows_ > 2 && topRow_ + wholeRows_ > static_cast<int>(rowCount_)) {
            topRow_ = static_cast<int>(rowCount_) <= wholeRows_
                          ? 0
                          : std::max(0, static_cast<int>(rowCount_) - wholeRows_ + 1);
        }
        ClampTopRow();
        Update(TLU_VSCROLL | TLU_REPAINT);
    }
}

// ---- scrolling ---------------------------------------------------------------------------------

int TreeListData::TotalWidth() const { return columns_.empty() ? treeWidth_ : edges_[columns_.size()]; }

// The tree width sets the scroll range only while there are no columns; otherwise it is just
// remembered.
void TreeListData::NoteTreeWidth(int width)
{
    if (width == treeWidth_)
        return;
    treeWidth_ = width;
    if (columns_.empty())
        Update(TLU_HSCROLL);
}

// The extra 1 lets the list scroll one row past its end: 20 rows with 10 whole ones allow a top
// row of 11.
int TreeListData::MaxTopRow() const { return std::max(0, static_cast<int>(rowCount_) - wholeRows_ + 1); }

int TreeListData::MaxHPos() const
{
    if ((style_ & TVS_NOSCROLL) || (exStyle_ & TLS_EX_NOHSCROLL))
        return 0;
    // With columns, scrolling ends where the last edge meets the right border. Without them it may
    // go on by half a window: tree width 500 in a client of 300 gives 500 - 150 = 350.
    const int max = columns_.empty() ? treeWidth_ - clientWidth_ / 2 : edges_[columns_.size()] - clientWidth_;
    return std::max(0, max);
}

int TreeListData::VScrollMax() const { return (style_ & TVS_NOSCROLL) ? 0 : static_cast<int>(rowCount_); }

int TreeListData::HScrollMax() const
{
    if ((style_ & TVS_NOSCROLL) || (exStyle_ & TLS_EX_NOHSCROLL))
        return 0;
    return std::max(0, TotalWidth() - 2);
}

// Returns the top row in force afterwards, which may differ from the one asked for because of the
// clamp or TVS_NOSCROLL.
int TreeListData::SetTopRow(int row)
{
    if (style_ & TVS_NOSCROLL)
        return topRow_;
    const int t = std::clamp(row, 0, MaxTopRow());
    if (t != topRow_) {
        topRow_ = t;
        Update(TLU_VSCROLL | TLU_REPAINT);
    }
    return topRow_;
}

int TreeListData::ScrollVertical(int code, int pos)
{
    if (editItem_)
        return topRow_;
    // A page step is one row shorter than the page, so a row of the old view stays visible: 10
    // whole rows move by 9. The max keeps paging alive in a very low window.
    const int page = std::max(1, wholeRows_ - 1);
    int t = topRow_;
    switch (code) {
    case 0: t -= 1; break;
    case 1: t += 1; break;
    case 2: t -= page; break;
    case 3: t += page; break;
    case 4:
    case 5: t = pos; break;
    case 6: t = 0; break;
    case 7: t = MaxTopRow(); break;
    default: break;
    }
    return SetTopRow(t);
}

// Steps are in pixels and a page is a full client width. Codes without a case keep the position,
// and an open edit blocks scrolling as it does vertically.
int TreeListData::ScrollHorizontal(int code, int pos)
{
    if (editItem_)
        return hPos_;
    int p = hPos_;
    switch (code) {
    case 0: p -= 16; break;
    case 1: p += 16; break;
    case 2: p -= clientWidth_; break;
    case 3: p += clientWidth_; break;
    case 4:
    case 5: p = pos; break;
    default: break;
    }
    p = std::clamp(p, 0, MaxHPos());
    if (p != hPos_) {
        hPos_ = p;
        Update(TLU_HSCROLL | TLU_HEADER | TLU_REPAINT);
    }
    return hPos_;
}

int TreeListData::MouseWheel(int delta, unsigned keyFlags)
{
    // A return of 0 means the wheel was not used here. The collected rest is dropped, so that it
    // can't add to a later, unrelated turn.
    if ((keyFlags & 0xFFFF) || editItem_) {
        wheelRest_ = 0;
        return 0;
    }
    if (style_ & TVS_NOSCROLL)
        return 1;
    // Two rows per step of 120; touchpads deliver a step in parts, which add up until they make a
    // row. A turn of direction starts afresh.
    if ((wheelRest_ < 0 && delta > 0) || (wheelRest_ > 0 && delta < 0))
        wheelRest_ = 0;
    wheelRest_ += delta;
    // Division truncates towards zero, so both directions act alike. Two parts of 50 give no row
    // first, then 100 / 60 = 1 row with 40 left over. A positive delta scrolls towards the first
    // row.
    const int rows = wheelRest_ / 60;
    wheelRest_ -= rows * 60;
    if (rows)
        SetTopRow(topRow_ - rows);
    return 1;
}

// ---- rectangles, visibility and hit test -------------------------------------------------------

int TreeListData::ItemTextWidth(HTREEITEM h, int column)
{
    TreeListItem* it = It(h);
    if (!it)
        return 0;
    if (column <= 0) {
        // The width is measured on first use and cached. Empty text stays at 0 without a call to
        // measure_.
        if (it->textWidth == 0 && !it->text.isEmpty())
            it->textWidth = measure_(it->text, (it->state & TVIS_BOLD) != 0);
        return it->textWidth;
    }
    if (column >= GetColumnCount())
        return 0;
    TreeListSubItem* c = cells_[static_cast<size_t>(column)][h].get();
    if (!c)
        return 0;
    if (c->textWidth == 0 && !c->text.isEmpty())
        c->textWidth = measure_(c->text, (c->state & TVIS_BOLD) != 0);
    return c->textWidth;
}

int TreeListData::TextWidth(HTREEITEM item, int column) { return ItemTextWidth(item, column); }

int TreeListData::CellIconWidth(HTREEITEM h, int column) const
{
    const TreeListColumn* col = Column(column);
    if (!col || column == 0)
        return 0;
    // In a check column the box takes the place of the cell's own picture, and it takes its room
    // even where no cell is stored.
    if (col->editMode == TLAE_CHECK || col->editMode == TLAE_CHECKEDIT)
        return ImageWidth(3);
    const TreeListSubItem* c = Cell(h, column);
    if (c && c->image != TL_NOIMAGE && ImageWidth(4) > 0)
        return ImageWidth(4);
    return 0;
}

int TreeListData::GetItemRect(HTREEITEM item, std::uint32_t flags, RECT& rect)
{
    rect = RECT{};
    const TreeListItem* it = Item(item);
    // row1 counts from 1, and 0 means the item has no row. In that case, or when the row is off
    // the page, the caller gets an empty rectangle and 0.
    if (!it || !it->row1)
        return 0;
    const int row = static_cast<int>(it->row1) - 1;
    if (row < topRow_ || row >= topRow_ + pageRows_)
        return 0;
    RECT r;
    r.top = headerHeight_ + (row - topRow_) * itemHeight_;
    r.bottom = r.top + itemHeight_;
    // The top byte names a column only if bit 0x80 is set and none of the bits in 0x7C are.
    // 0x02000081 asks for column 2, and its lowest bit narrows the result to the text. Without a
    // column the rectangle spans the client width.
    const bool colGiven = (flags & 0x80) && !(flags & 0x7C);
    int column = colGiven ? static_cast<int>(flags >> 24) : 0;
    if (column >= GetColumnCount())
        column = 0;
    if (colGiven && !columns_.empty()) {
        r.left = edges_[static_cast<size_t>(column)] - hPos_;
        r.right = edges_[static_cast<size_t>(column) + 1] - hPos_;
    } else {
        r.left = -hPos_;
        r.right = clientWidth_;
    }
    if (flags & 1) {
        r.left += TextIndent(item, column);
        // In a narrow column the indent can exceed the width; the rectangle then becomes empty
        // instead of inverted.
        r.left = std::min(r.left, r.right);
    }
    rect = r;
    return 1;
}

int TreeListData::TextIndent(HTREEITEM item, int column) const
{
    const TreeListItem* it = Item(item);
    if (!it)
        return 0;
    if (column > 0)
        return CellIconWidth(item, column);
    // Pixels from the column's left edge to the text. Level 1 with indent 19, lines at the root,
    // TVS_HASLINES and a 16-pixel image gives 38 + 16 = 54, or 38 + 1 + 2 + 16 = 57 with grid
    // lines.
    int x = (LinesAtRoot() ? indent_ : 0) + it->level * indent_;
    if (HasImageList(2))
        x += ImageWidth(2);
    if (!(style_ & TVS_HASLINES))
        x -= 1;
    const bool image = HasImageList(0) && it->image != TL_NOIMAGE;
    if (exStyle_ & TLS_EX_GRIDLINES) {
        x += 1;
        if (image)
            x += 2 + ImageWidth(0);
    } else if (image) {
        x += ImageWidth(0);
    }
    return x;
}

int TreeListData::SetColumnWeight(int column, int weight, int minWidth)
{
    // Fixed columns are refused; this call can't turn one into a weighted column.
    if (column < 0 || column >= GetColumnCount() || columns_[static_cast<size_t>(column)].weight == 0)
        return 0;
    TreeListColumn& changed = columns_[static_cast<size_t>(column)];
    changed.weight = std::clamp(weight, 1, 255);
    changed.minWidth = std::max(0, minWidth);
    changed.minEnforced = true;
    // The weighted columns share what they had between them again, by their weights now.
    RecountTotals();
    // Only the split changes, not the sum. A total of 100 over three weights of 1 becomes 33, 33
    // and 34, with the running sum passing the rounding on to the last column.
    const int total = weightedTotal_;
    long long acc = 0;
    int given = 0;
    for (TreeListColumn& c : columns_) {
        if (c.weight == 0)
            continue;
        acc += static_cast<long long>(total) * c.weight;
        const int share = static_cast<int>(acc / weightSum_) - given;
        given += share;
        c.width = share;
    }
    RecountTotals();
    RecalcEdges();
    hPos_ = std::min(hPos_, MaxHPos());
    Update(TLU_HEADER | TLU_REPAINT | TLU_HSCROLL);
    return 1;
}

// Returns -1 for no item, 0 for no row, 1 for out of view, 2 for a row cut off at the bottom, 3
// for a column cut off at the side and 4 for fully visible. A cut row wins over a cut column. A
// column number out of range judges the row alone.
int TreeListData::IsItemVisible(HTREEITEM item, int column) const
{
    const TreeListItem* it = Item(item);
    if (!it)
        return -1;
    if (!it->row1)
        return 0;
    const int row = static_cast<int>(it->row1) - 1;
    if (row < topRow_ || row >= topRow_ + pageRows_)
        return 1;
    const bool partialRow = pageRows_ > wholeRows_ && row == topRow_ + pageRows_ - 1;
    const int count = GetColumnCount();
    if (column < 0 || column >= count || count == 0)
        return partialRow ? 2 : 4;
    const int left = edges_[static_cast<size_t>(column)] - hPos_;
    const int right = edges_[static_cast<size_t>(column) + 1] - hPos_;
    if (right <= 0 || left >= clientWidth_)
        return 1;
    if (partialRow)
        return 2;
    return (left < 0 || right > clientWidth_) ? 3 : 4;
}

HTREEITEM TreeListData::HitTest(TVHITTESTINFO& info)
{
    info.flags = 0;
    info.hItem = 0;
    const int x = info.pt.x, y = info.pt.y;
    // Points outside the rows end here without an item. A horizontal and a vertical flag can be
    // set together, and the header area counts as above.
    if (x < 0)
        info.flags |= TVHT_TOLEFT;
    else if (x >= clientWidth_)
        info.flags |= TVHT_TORIGHT;
    if (y < headerHeight_)
        info.flags |= TVHT_ABOVE;
    else if (y >= clientHeight_)
        info.flags |= TVHT_BELOW;
    if (info.flags)
        return 0;
    const int row = (y - headerHeight_) / std::max(1, itemHeight_) + topRow_;
    if (row >= static_cast<int>(rowCount_)) {
        info.flags = TVHT_NOWHERE;
        return 0;
    }
    const HTREEITEM h = GetItemOfRow(row);
    const TreeListItem* it = Item(h);
    if (!it) {
        info.flags = TVHT_NOWHERE;
        return 0;
    }
    info.hItem = h;
    int xs = x + hPos_;
    const int count = GetColumnCount();
    if (count == 0 || xs < edges_[1]) {
        // Shifts x so that the item's own button zone runs from 0 to indent_ whatever its level.
        // With indent 19, lines at the root and level 2, x = 45 becomes 7 and falls into that
        // zone.
        xs += (LinesAtRoot() ? 0 : indent_) - it->level * indent_;
        if (xs < indent_) {
            const int mid = headerHeight_ + (row - topRow_) * itemHeight_ + itemHeight_ / 2;
            const bool hasChildren = it->firstChild || (it->flags & TLFL_HASCHILDREN);
            if ((style_ & TVS_HASBUTTONS) && hasChildren && xs >= buttonCentre_ - 6 && xs <= buttonCentre_ + 7 &&
                y >= mid - 6 && y <= mid + 7) {
                info.flags = TVHT_ONITEMBUTTON;
            } else {
                info.flags = TVHT_ONITEMINDENT;
            }
            return h;
        }
        // g is the distance past the indent. Each picture's width is taken off in turn, and a
        // negative rest means the point was on that picture. With a state image and an item image
        // of 16 each and no grid lines, 20 leaves 4, then -12: the item image.
        int g = xs - indent_ - ((exStyle_ & TLS_EX_GRIDLINES) ? 1 : 0);
        if (HasImageList(2)) {
            g -= ImageWidth(2);
            if (g < 0) {
                info.flags = TVHT_ONITEMSTATEICON;
                return h;
            }
        }
        if (HasImageList(0) && it->image != TL_NOIMAGE) {
            g -= ImageWidth(0) + ((exStyle_ & TLS_EX_GRIDLINES) ? 1 : 0);
            if (g < 0) {
                info.flags = TVHT_ONITEMICON;
                return h;
            }
        }
        const int tw = ItemTextWidth(h, 0);
        // Four pixels past the text still count as label. An item without text reports the label
        // for the whole rest of the column.
        info.flags = (g >= tw + 5 && !it->text.isEmpty()) ? TVHT_ONITEMRIGHT : TVHT_ONITEMLABEL;
        return h;
    }
    for (int i = 1; i < count; ++i) {
        // Stops at the first column whose right edge lies beyond the point, so a column of width 0
        // is never hit.
        if (edges_[static_cast<size_t>(i) + 1] <= xs)
            continue;
        const int rel = xs - edges_[static_cast<size_t>(i)];
        const int icon = CellIconWidth(h, i);
        // The column number goes into the top byte, where GetItemRect also reads it.
        std::uint32_t flags = static_cast<std::uint32_t>(i) << 24;
        if (rel < icon) {
            info.flags = flags | TLHT_ONCOLUMNICON;
            return h;
        }
        std::uint32_t where = TLHT_ONCOLUMNLABEL;
        const TreeListSubItem* c = Cell(h, i);
        if (c && !c->text.isEmpty()) {
            const int tw = ItemTextWidth(h, i);
            const int width = edges_[static_cast<size_t>(i) + 1] - edges_[static_cast<size_t>(i)];
            // The label zone follows the alignment, with a small margin. For width 100, icon 16
            // and text 40, centred text has its middle at 58 and reaches 23 pixels to each side;
            // right-aligned text starts to count at 100 - 40 - 5 = 55. A cell without text counts
            // as label throughout.
            switch (columns_[static_cast<size_t>(i)].align) {
            case 1: {
                const int middle = icon + (width - icon) / 2;
                if (std::abs(rel - middle) > tw / 2 + 3)
                    where = TLHT_ONCOLUMNRIGHT;
                break;
            }
            case 2:
                if (rel < width - tw - 5)
                    where = TLHT_ONCOLUMNRIGHT;
                break;
            default:
                if (rel >= icon + tw + 5)
                    where = TLHT_ONCOLUMNRIGHT;
                break;
            }
        }
        info.flags = flags | where;
        return h;
    }
    // Right of the last column the row's item is still returned; only the flag tells the
    // difference.
    info.flags = TLHT_ONRIGHTSPACE;
    return h;
}

// ---- colours -----------------------------------------------------------------------------------

void TreeListData::SetSystemColours(const SystemColours& sys)
{
    sys_ = sys;
    RecalcColours();
    Update(TLU_REPAINT);
}

void TreeListData::RecalcColours()
{
    // Fills in only colours that have not been set explicitly. The order below matters: the odd
    // row is derived from the even row, and the marked rows from both, so an own row colour
    // carries over into the defaults that depend on it.
    auto def = [this](int i, COLORREF v) {
        if (!colourSet_[i])
            colours_[i] = v;
    };
    def(TLC_BACKGROUND, sys_.window);
    def(TLC_EVENROW, sys_.window);
    {
        COLORREF odd = sys_.infoBk;
        const COLORREF even = colours_[TLC_EVENROW];
        const int dr = GetRValue(odd) - GetRValue(even), dg = GetGValue(odd) - GetGValue(even),
                  db = GetBValue(odd) - GetBValue(even);
        // If the two row colours are less than 8 apart, the stripes would hardly show, so the odd
        // row takes the even colour with 8 less blue. White against RGB(255, 255, 250) has a
        // squared distance of 25 and yields RGB(255, 255, 247).
        if (dr * dr + dg * dg + db * db < 64)
            odd = RGB(GetRValue(even), GetGValue(even), std::max(0, GetBValue(even) - 8));
        def(TLC_ODDROW, odd);
    }
    def(TLC_GRID, sys_.btnFace);
    def(TLC_TEXT, sys_.windowText);
    def(TLC_LINE, sys_.windowText);
    def(TLC_BUTTONFRAME, sys_.btnShadow);
    // Blue is the high byte of a COLORREF, so this inverts blue alone: black text becomes pure
    // blue when hot.
    def(TLC_HOTTEXT, sys_.windowText ^ 0xFF0000u);
    def(TLC_MARKROW, MixEighth(colours_[TLC_ODDROW], sys_.highlight));
    def(9, MixEighth(colours_[TLC_EVENROW], sys_.highlight));
    def(TLC_INSERTMARK, sys_.infoBk);
    def(TLC_BUTTONFILL, sys_.window);
    def(TLC_MARKEDCOLUMN, Darken(sys_.window));
    def(TLC_MARKEDODD, Darken(colours_[TLC_ODDROW]));
    def(TLC_MARKEDEVEN, Darken(sys_.window));
    // Averages two colours by halving each before the sum; the mask removes the bit that each
    // channel would push into the one below.
    def(TLC_DISABLED, ((sys_.scrollbar >> 1) & 0x7F7F7Fu) + ((sys_.window >> 1) & 0x7F7F7Fu));
}

COLORREF TreeListData::GetColor(int index) const
{
    if (index < 0 || index >= TLC_COUNT)
        return CLR_NONE;
    return colours_[index];
}

COLORREF TreeListData::SetColor(int index, COLORREF colour)
{
    if (index < 0 || index >= TLC_COUNT)
        return CLR_NONE;
    const COLORREF old = colours_[index];
    // CLR_NONE hands the colour back to the defaults. Its old value stays in place until
    // RecalcColours, which must run in both cases because other defaults may derive from this
    // colour.
    if (colour == CLR_NONE) {
        colourSet_[index] = false;
    } else {
        colourSet_[index] = true;
        colours_[index] = colour;
    }
    RecalcColours();
    Update(TLU_REPAINT);
    return old;
}
