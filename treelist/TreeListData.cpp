/*
 * Keeps the items, cells and display rows of a tree list control and tells its owner about changes
 * through callbacks. Items sit in a table indexed by handle and link to parent, siblings and
 * children by handle, with 0 for none; cells of the further columns sit in tables with the same
 * index. A change to the tree relinks the items first, then RebuildRows walks the expanded part
 * and renumbers the rows. Texts, images and child marks may be left to the owner, who is asked
 * through FetchDispInfo. The owner can call back in during a notification, so an item has to be
 * looked up again afterwards unless its deleting mark protects it.
 */
#include "TreeListData.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Case is ignored, so "Abc" and "abc" count as equal and the sorted insert treats them as a match.
int IcmpText(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

} // namespace

TreeListData::TreeListData(std::uint32_t style, std::uintptr_t ctrlId) : ctrlId_(ctrlId), style_(style)
{
    // Handles index items_ directly and start at 1. Slot 0 stays empty, which lets handle 0 mean
    // "no item" throughout.
    items_.resize(1);
    rows_.resize(1);
    enabled_ = !(style & WS_DISABLED);
    if (style_ & TVS_CHECKBOXES)
        SetImageListSize(2, 16, 16);
    // The default measure takes 7 per character whatever the flag says, so a four letter text
    // comes out as 28.
    measure_ = [](const QString& t, bool) { return static_cast<int>(t.size()) * 7; };
    RecalcItemHeight();
    RecalcColours();
}

TreeListData::~TreeListData()
{
    // Items go without notifications: the owner is being torn down with the control.
    notify_ = nullptr;
    update_ = nullptr;
    cellUpdate_ = nullptr;
    editAbort_ = nullptr;
}

// Passes on a set of TLU_ bits naming what has to be refreshed. Without a callback the request is
// dropped.
void TreeListData::Update(unsigned what)
{
    if (update_)
        update_(what);
}

// Falls back to repainting the whole view when no per-cell callback is set, so a changed cell is
// still reported.
void TreeListData::UpdateCell(HTREEITEM h, int column)
{
    if (cellUpdate_)
        cellUpdate_(h, column);
    else
        Update(TLU_REPAINT);
}

// Stamps the control id on the record before it goes out. The record is not const because the
// owner's answers are read back from it, as in FetchDispInfo. With no owner the result is 0.
LRESULT TreeListData::Notify(NMTREEVIEWW& nm)
{
    nm.idFrom = ctrlId_;
    if (!notify_)
        return 0;
    return notify_(nm);
}

bool TreeListData::LinesAtRoot() const
{
    // Lines at the root need something to draw there: the style bit has no effect without buttons
    // or lines.
    return (style_ & TVS_LINESATROOT) && (style_ & (TVS_HASBUTTONS | TVS_HASLINES));
}

// ---- styles ------------------------------------------------------------------------------------

std::uint32_t TreeListData::SetStyle(std::uint32_t style)
{
    std::uint32_t old = style_;
    style_ = style;
    // The exclusive or leaves just the bits that differ, so each block below runs on a real change
    // and not on a style that is set again unchanged.
    std::uint32_t changed = old ^ style;
    if (changed & (TVS_CHECKBOXES | TVS_EVENHEIGHT)) {
        if (changed & TVS_CHECKBOXES)
            SetImageListSize(2, (style & TVS_CHECKBOXES) ? 16 : 0, (style & TVS_CHECKBOXES) ? 16 : 0);
        RecalcItemHeight();
    }
    if (changed & WS_DISABLED)
        enabled_ = !(style & WS_DISABLED);
    if (changed & TVS_NOSCROLL) {
        // A view that may not scroll goes back to its origin, or it would stay stuck at its last
        // offset.
        if (style & TVS_NOSCROLL) {
            topRow_ = 0;
            hPos_ = 0;
        }
        Update(TLU_VSCROLL | TLU_HSCROLL);
    }
    Update(TLU_REPAINT);
    return old;
}

std::uint32_t TreeListData::SetExtendedStyle(std::uint32_t mask, std::uint32_t bits)
{
    // A mask of 0 means that all bits are to be replaced, not that none are.
    if (mask == 0)
        mask = 0xFFFFFFFFu;
    std::uint32_t old = exStyle_;
    // Bits outside the mask keep their old value. With old 0x5, mask 0x3 and bits 0x2 the result
    // is 0x2 | 0x4 = 0x6.
    exStyle_ = (bits & mask) | (old & ~mask);
    std::uint32_t changed = old ^ exStyle_;
    if (changed & TLS_EX_NOHSCROLL) {
        hPos_ = std::min(hPos_, MaxHPos());
        Update(TLU_HSCROLL);
    }
    if (changed & TLS_EX_GRIDLINES)
        RecalcItemHeight();
    // Without sub-selection SetItemState selects in column 0 whatever column it was given, so a
    // caret left in a further column is brought back to match.
    if ((changed & TLS_EX_SUBSELECT) && !(exStyle_ & TLS_EX_SUBSELECT))
        caretColumn_ = 0;
    // While there are no columns the header height is left alone here.
    if ((changed & TLS_EX_NOHEADER) && !columns_.empty()) {
        headerHeight_ = (exStyle_ & TLS_EX_NOHEADER) ? 0 : headerDefault_;
        RecalcPage();
        Update(TLU_HEADER | TLU_VSCROLL);
    }
    Update(TLU_REPAINT);
    return exStyle_;
}

// ---- tables and handles ------------------------------------------------------------------------

bool TreeListData::Grow()
{
    // Grows by half plus 64, so 0 becomes 64, then 160, then 304. The item and cell tables get one
    // slot more than the capacity because handle 0 is not given out. Column 0 has no cell table,
    // as its data is in the item itself. Raw item pointers survive this, since the table holds
    // owning pointers and not the items.
    unsigned next = capacity_ + capacity_ / 2 + 64;
    items_.resize(next + 1);
    rows_.resize(next);
    for (size_t c = 1; c < cells_.size(); ++c)
        cells_[c].resize(next + 1);
    capacity_ = next;
    return true;
}

// Searches round the table from the handle after the last one given, wrapping from capacity_ to 1.
// A freed handle is therefore not handed out again at once, which helps an owner that still holds
// an old one. Returns 0 when every slot is taken.
HTREEITEM TreeListData::AllocHandle()
{
    HTREEITEM h = lastGiven_;
    for (unsigned n = 0; n < capacity_; ++n) {
        h = (h >= capacity_) ? 1 : h + 1;
        if (!items_[h]) {
            lastGiven_ = h;
            return h;
        }
    }
    return 0;
}

// Looks up without creating. Null means a bad handle, a column outside 1 to count - 1, or a cell
// that nobody has touched yet, so callers must be ready for it.
const TreeListSubItem* TreeListData::Cell(HTREEITEM h, int column) const
{
    if (!IsItem(h) || column < 1 || column >= GetColumnCount())
        return nullptr;
    return cells_[static_cast<size_t>(column)][h].get();
}

// Creates the cell on first use. It checks neither handle nor column, so the caller must have done
// both.
TreeListSubItem* TreeListData::MakeCell(HTREEITEM h, int column)
{
    auto& slot = cells_[static_cast<size_t>(column)][h];
    if (!slot) {
        slot = std::make_unique<TreeListSubItem>();
        // A new cell takes these two bits from the item as it is now. Later changes to the item
        // are not carried over here.
        slot->state = items_[h]->state & 0x11;
    }
    return slot.get();
}

// The pointer leads into columns_, so it should not be kept across a change of the columns.
const TreeListColumn* TreeListData::Column(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return nullptr;
    return &columns_[static_cast<size_t>(column)];
}

HTREEITEM TreeListData::FirstChildOf(HTREEITEM parent) const
{
    // Both 0 and TVI_ROOT stand for the top level, whose ends are kept in firstTop_ and lastTop_
    // because no root item exists.
    if (parent == 0 || parent == TVI_ROOT)
        return firstTop_;
    const TreeListItem* p = Item(parent);
    return p ? p->firstChild : 0;
}

HTREEITEM TreeListData::LastChildOf(HTREEITEM parent) const
{
    if (parent == 0 || parent == TVI_ROOT)
        return lastTop_;
    const TreeListItem* p = Item(parent);
    return p ? p->lastChild : 0;
}

// Links h among parent's children directly after prev (prev 0: as the first child).
void TreeListData::LinkAfter(HTREEITEM h, HTREEITEM parent, HTREEITEM prev)
{
    TreeListItem* it = items_[h].get();
    TreeListItem* p = parent ? items_[parent].get() : nullptr;
    // References to the ends of the list let the top level and a real parent share the code below.
    // prev must be 0 or a linked child of the same parent, or two lists would get mixed.
    HTREEITEM& first = p ? p->firstChild : firstTop_;
    HTREEITEM& last = p ? p->lastChild : lastTop_;
    // Read before prev is changed below, as its old successor would otherwise be lost.
    HTREEITEM next = prev ? items_[prev]->nextSibling : first;
    it->parent = parent;
    it->prevSibling = prev;
    it->nextSibling = next;
    if (prev)
        items_[prev]->nextSibling = h;
    else
        first = h;
    if (next)
        items_[next]->prevSibling = h;
    else
        last = h;
    it->linked = true;
}

// Takes h out of its sibling list but leaves its parent and its children as they are. The linked
// mark makes a second call harmless, which matters because DeleteOne may meet an item that an
// outer call has already unlinked.
void TreeListData::Unlink(HTREEITEM h)
{
    TreeListItem* it = It(h);
    if (!it || !it->linked)
        return;
    TreeListItem* p = it->parent ? It(it->parent) : nullptr;
    HTREEITEM& first = p ? p->firstChild : firstTop_;
    HTREEITEM& last = p ? p->lastChild : lastTop_;
    if (it->prevSibling)
        items_[it->prevSibling]->nextSibling = it->nextSibling;
    else
        first = it->nextSibling;
    if (it->nextSibling)
        items_[it->nextSibling]->prevSibling = it->prevSibling;
    else
        last = it->prevSibling;
    // A parent that loses its last child also loses the mark that says it can be expanded.
    if (p && !p->firstChild)
        p->flags &= static_cast<std::uint8_t>(~TLFL_HASCHILDREN);
    it->prevSibling = it->nextSibling = 0;
    it->linked = false;
}

// ---- insertion ---------------------------------------------------------------------------------

HTREEITEM TreeListData::InsertItem(const TVINSERTSTRUCTW& ins)
{
    // Refused while a sorted insert is asking the owner for texts or comparisons, because the
    // search holds a list of sibling handles that must stay true.
    if (busy_)
        return 0;
    HTREEITEM parent = ins.hParent;
    HTREEITEM after = ins.hInsertAfter;
    HTREEITEM sibling = 0;
    if (after == TVI_ROOT) {
        parent = 0;
    } else if (after == TLI_AFTER || after == TLI_BEFORE) {
        // For these two codes hParent carries the sibling to insert next to, and the real parent
        // is taken from that sibling.
        if (!IsItem(parent))
            return 0;
        sibling = parent;
        parent = items_[sibling]->parent;
    } else if (parent == TVI_ROOT || parent == 0) {
        parent = 0;
    } else if (!IsItem(parent)) {
        return 0;
    }

    // Room has to be made first, since AllocHandle searches no further than capacity_.
    if (itemCount_ + 1 > capacity_ && !Grow())
        return 0;
    HTREEITEM h = AllocHandle();
    if (!h)
        return 0;

    auto item = std::make_unique<TreeListItem>();
    const TVITEMW& src = ins.item;
    std::uint32_t state;
    // A state from the caller counts just for the bits in stateMask. Without one, a check box item
    // starts with 0x1000, unless the extended style keeps check boxes as bits.
    if (src.mask & TVIF_STATE)
        state = src.state & src.stateMask;
    else if ((style_ & TVS_CHECKBOXES) && !(exStyle_ & TLS_EX_BITCHECKBOX))
        state = 0x1000;
    else
        state = 0;
    if (style_ & TVS_SINGLEEXPAND)
        state &= ~TVIS_EXPANDED;
    state |= TVIS_EXPANDEDONCE;
    const bool wantSelected = (state & TVIS_SELECTED) != 0;
    item->state = state & ~TVIS_SELECTED; // selected below, with its notifications and count

    if (src.mask & TVIF_PARAM)
        item->lParam = src.lParam;
    if (src.mask & TVIF_IMAGE) {
        if (src.iImage == I_IMAGECALLBACK)
            item->callback |= TLCB_IMAGE;
        else
            item->image = src.iImage;
    }
    if (src.mask & TVIF_SELECTEDIMAGE) {
        if (src.iSelectedImage == I_IMAGECALLBACK)
            item->callback |= TLCB_SELIMAGE;
        else
            item->selectedImage = src.iSelectedImage;
    }
    // A count of 1 sets the children mark at once and 0 leaves it off, even when children are
    // added later. Other values, or no count at all, choose the automatic mode, in which the first
    // inserted child sets the mark on its parent.
    if (src.mask & TVIF_CHILDREN) {
        if (src.cChildren == I_CHILDRENCALLBACK)
            item->callback |= TLCB_CHILDREN;
        else if (src.cChildren == 1)
            item->flags |= TLFL_HASCHILDREN;
        else if (src.cChildren != 0)
            item->flags |= TLFL_CHILDRENAUTO;
    } else {
        item->flags |= TLFL_CHILDRENAUTO;
    }
    if (src.mask & TVIF_TEXT) {
        if (src.textCallback)
            item->callback |= TLCB_TEXT;
        else
            item->text = src.pszText;
    }
    // Each item gets its own zeroed block. All blocks have the same size because SetUserDataSize
    // refuses to change it while items exist.
    if (userDataSize_ > 0)
        item->userData.assign(static_cast<size_t>(userDataSize_), 0);

    TreeListItem* p = parent ? items_[parent].get() : nullptr;
    item->level = p ? p->level + 1 : 0;
    // Must be noted before the new item is linked, as the row step at the end needs to know
    // whether this is the first child.
    const bool parentHadChildren = p && p->firstChild != 0;
    if (p && (p->flags & TLFL_CHILDRENAUTO))
        p->flags |= TLFL_HASCHILDREN;
    // The item enters the table before it has a place in the tree, so that DisplayText can find it
    // during the sorted search.
    items_[h] = std::move(item);

    // Where among the siblings.
    HTREEITEM prev = 0;
    if (sibling) {
        prev = (after == TLI_AFTER) ? sibling : items_[sibling]->prevSibling;
    } else if (after == TVI_FIRST) {
        prev = 0;
    } else if (after == TVI_SORT || after == TLI_SORTCB) {
        std::vector<HTREEITEM> sibs;
        // The siblings are copied to an array so that the search can jump to the middle. The
        // search relies on them being in order already.
        for (HTREEITEM s = FirstChildOf(parent); s; s = items_[s]->nextSibling)
            sibs.push_back(s);
        const LPARAM newParam = items_[h]->lParam;
        busy_ = true;
        // a callback text of the new item is asked like those of its siblings
        const QString newText = DisplayText(h, 0);
        size_t lo = 0, hi = sibs.size();
        bool placed = false;
        // Halving search; the owner's answers may not change the tree while busy is set.
        items_[h]->linked = false;
        // With siblings "a", "c", "e" and a new "d", the middle "c" is smaller, so lo becomes 2.
        // Then "e" is larger and hi becomes 2, and the loop ends with lo = 2, which puts "d"
        // before "e".
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            HTREEITEM s = sibs[mid];
            int c = 0;
            if (IsItem(s)) {
                QString st = DisplayText(s, 0);
                if (after == TVI_SORT)
                    c = IcmpText(newText, st);
                else if (ins.compare)
                    c = ins.compare(s, st, newText, items_[s]->lParam, newParam);
            }
            if (c < 0) {
                hi = mid;
            } else if (c > 0) {
                lo = mid + 1;
            } else {
                // On a match the new item goes directly before the equal sibling that was found,
                // which need not be the first or last of several equal ones.
                lo = mid;
                placed = true;
                break;
            }
        }
        (void)placed;
        busy_ = false;
        // lo names the sibling that will follow the new item. If lo is past the end, nothing is
        // larger and the item goes last.
        prev = (lo < sibs.size()) ? items_[sibs[lo]]->prevSibling : LastChildOf(parent);
    } else if (after >= TLI_POSITION && after < TLI_POSITION + 0x100000u) {
        // The position counts from 0. For position 2 among A, B, C the loop stops with prev = B,
        // so the new item becomes the third. A position beyond the end leaves prev at the last
        // sibling.
        unsigned n = after - TLI_POSITION;
        prev = 0;
        for (HTREEITEM s = FirstChildOf(parent); s && n > 0; s = items_[s]->nextSibling, --n)
            prev = s;
    } else if (IsItem(after) && items_[after]->parent == parent && items_[after]->linked && after != h) {
        prev = after;
    } else {
        prev = LastChildOf(parent); // TVI_LAST and anything else
    }
    LinkAfter(h, parent, prev);
    ++itemCount_;

    // Rows.
    TreeListItem* it = items_[h].get();
    p = parent ? items_[parent].get() : nullptr;
    // A collapsed parent that already had children shows nothing new, so its rows stay. A first
    // child does go through a rebuild even under a collapsed parent, as that also asks for the
    // repaint that shows the changed mark.
    if (!(p && parentHadChildren && !(p->state & TVIS_EXPANDED))) {
        // Rows above the previous sibling cannot change, so the rebuild starts there. If that
        // sibling has no row, the new item is hidden too.
        if (it->prevSibling) {
            if (items_[it->prevSibling]->row1)
                RebuildRows(it->prevSibling);
        } else if (p) {
            if (p->row1)
                RebuildRows(parent);
        } else {
            RebuildRows(0);
        }
    }
    // Selection waits until the item is linked and has its row, because SelectItem works on the
    // finished tree.
    if (wantSelected)
        SelectItem(h, 0, 0);
    return h;
}

// ---- rows --------------------------------------------------------------------------------------

void TreeListData::RebuildRows(HTREEITEM from)
{
    // Renumbers the rows after `from`, or all rows if `from` is 0 or has no row. The rows up to
    // and including `from` must be right already. row1 counts from 1, so it is also the number of
    // rows to keep: an item at index 3 has row1 = 4, and writing goes on at rows_[4].
    const unsigned oldCount = rowCount_;
    unsigned r = 0;
    HTREEITEM cur = firstTop_;
    TreeListItem* f = from ? It(from) : nullptr;
    if (f && f->row1) {
        r = f->row1; // rows after the starting item's row
        // the next item in display order after `from`
        cur = 0;
        if ((f->state & TVIS_EXPANDED) && f->firstChild) {
            cur = f->firstChild;
        } else {
            // Without visible children the next row belongs to the nearest ancestor, the item
            // itself included, that has a next sibling. An unlinked item ends the climb, since its
            // old parent no longer leads to a valid place.
            for (HTREEITEM a = from; a; a = items_[a]->parent) {
                if (items_[a]->nextSibling) {
                    cur = items_[a]->nextSibling;
                    break;
                }
                if (!items_[a]->linked)
                    break;
            }
        }
    }
    // Old entries are wiped before the walk so that items hidden by a collapse lose their row
    // number. The comparison with k + 1 leaves alone an item whose number no longer belongs to
    // this slot.
    for (unsigned k = r; k < oldCount; ++k) {
        HTREEITEM old = rows_[k];
        if (IsItem(old) && items_[old]->row1 == k + 1)
            items_[old]->row1 = 0;
        rows_[k] = 0;
    }
    // Walks parents before children by following links, without recursion, so deep trees cost no
    // stack. With A expanded over B and C, followed by D, the rows become A, B, C, D. Children of
    // a collapsed item are skipped.
    while (cur) {
        TreeListItem* it = items_[cur].get();
        if (r >= rows_.size())
            rows_.resize(r + 1);
        rows_[r] = cur;
        it->row1 = ++r;
        if ((it->state & TVIS_EXPANDED) && it->firstChild) {
            cur = it->firstChild;
            continue;
        }
        HTREEITEM n = 0;
        for (HTREEITEM a = cur; a; a = items_[a]->parent) {
            if (items_[a]->nextSibling) {
                n = items_[a]->nextSibling;
                break;
            }
        }
        cur = n;
    }
    rowCount_ = r;
    // The scroll bar is refreshed when the number of rows differs. The top row is not adjusted
    // here, so callers that remove rows also call ClampTopRow.
    Update(TLU_REPAINT | (rowCount_ != oldCount ? TLU_VSCROLL : 0u));
}

// A row1 of 0 means that the item is not shown, reported as -1. Other values are turned into an
// index from 0.
int TreeListData::GetRowOfItem(HTREEITEM item) const
{
    const TreeListItem* it = Item(item);
    if (!it || !it->row1)
        return -1;
    return static_cast<int>(it->row1) - 1;
}

HTREEITEM TreeListData::GetItemOfRow(int row) const
{
    if (row < 0 || static_cast<unsigned>(row) >= rowCount_)
        return 0;
    // A slot can be empty between the deletion of an item and the next rebuild, which gives 0 as
    // well.
    HTREEITEM h = rows_[static_cast<size_t>(row)];
    return IsItem(h) ? h : 0;
}

void TreeListData::ClampTopRow()
{
    // When rows disappear the view is pulled back: with a top row of 50 and a maximum of 40 it
    // becomes 40. MaxTopRow must not be negative, as std::clamp needs its limits in order.
    int maxTop = MaxTopRow();
    int t = std::clamp(topRow_, 0, maxTop);
    if (t != topRow_) {
        topRow_ = t;
        Update(TLU_VSCROLL | TLU_REPAINT);
    }
}

// ---- set and get -------------------------------------------------------------------------------

int TreeListData::SetItem(const TVITEMW& in)
{
    const HTREEITEM h = in.hItem;
    TreeListItem* it = It(h);
    if (!it)
        return 0;
    // With TLIF_SUBITEM the cChildren field holds a column number. That is why the child count is
    // ignored further down when this bit is set.
    const int column = (in.mask & TLIF_SUBITEM) ? in.cChildren : 0;
    if (column < 0 || (column > 0 && column >= GetColumnCount()))
        return 0;

    if (column > 0) {
        TreeListSubItem* cell = MakeCell(h, column);
        // There is one lParam per item, so setting it through a cell changes it for the whole row.
        if (in.mask & TVIF_PARAM)
            it->lParam = in.lParam;
        if (in.mask & TVIF_IMAGE) {
            if (in.iImage == I_IMAGECALLBACK) {
                cell->callback |= TLCB_IMAGE;
            } else {
                // A fixed image ends the callback mode; otherwise the owner would go on being
                // asked and the stored image would not be used.
                cell->callback &= static_cast<std::uint8_t>(~TLCB_IMAGE);
                cell->image = in.iImage;
            }
        }
        if (in.mask & TVIF_TEXT) {
            if (in.textCallback) {
                cell->text.clear();
                cell->callback |= TLCB_TEXT;
            } else {
                cell->text = in.pszText;
                cell->callback &= static_cast<std::uint8_t>(~TLCB_TEXT);
            }
            // The cached width belonged to the old text, so it is dropped.
            cell->textWidth = 0;
        }
        int result = 1;
        if (in.mask & TVIF_STATE)
            result = SetItemState(h, in.state, in.stateMask, column);
        // A new text alone changes nothing outside its cell: a page of values rewritten at once
        // repaints those cells, not the whole view.
        if (in.mask & (TVIF_IMAGE | TVIF_STATE))
            Update(TLU_REPAINT);
        else
            UpdateCell(h, column);
        return result;
    }

    if (in.mask & TVIF_PARAM)
        it->lParam = in.lParam;
    if (in.mask & TVIF_IMAGE) {
        if (in.iImage == I_IMAGECALLBACK) {
            it->callback |= TLCB_IMAGE;
        } else {
            it->callback &= static_cast<std::uint8_t>(~TLCB_IMAGE);
            it->image = in.iImage;
        }
    }
    if (in.mask & TVIF_SELECTEDIMAGE) {
        if (in.iSelectedImage == I_IMAGECALLBACK) {
            it->callback |= TLCB_SELIMAGE;
        } else {
            it->callback &= static_cast<std::uint8_t>(~TLCB_SELIMAGE);
            it->selectedImage = in.iSelectedImage;
        }
    }
    if ((in.mask & TVIF_CHILDREN) && !(in.mask & TLIF_SUBITEM)) {
        if (in.cChildren == I_CHILDRENCALLBACK) {
            it->callback |= TLCB_CHILDREN;
            // The children mark is taken away until the owner answers through FetchDispInfo.
            it->flags = static_cast<std::uint8_t>((it->flags & ~TLFL_HASCHILDREN) | TLFL_CHILDRENAUTO);
        } else if (in.cChildren == 0) {
            it->callback &= static_cast<std::uint8_t>(~TLCB_CHILDREN);
            it->flags &= static_cast<std::uint8_t>(~TLFL_HASCHILDREN);
        } else if (in.cChildren == 1) {
            it->flags |= TLFL_HASCHILDREN;
        } else {
            it->flags |= TLFL_CHILDRENAUTO;
            if (it->firstChild)
                it->flags |= TLFL_HASCHILDREN;
        }
    }
    if (in.mask & TVIF_TEXT) {
        if (in.textCallback) {
            it->text.clear();
            it->callback |= TLCB_TEXT;
        } else {
            it->text = in.pszText;
            it->callback &= static_cast<std::uint8_t>(~TLCB_TEXT);
        }
        it->textWidth = 0;
    }
    int result = 1;
    if (in.mask & TVIF_STATE) {
        std::uint32_t mask = in.stateMask;
        // In single-expand mode this call cannot open or close an item, so the expansion bit is
        // masked out before the state is applied.
        if (style_ & TVS_SINGLEEXPAND)
            mask &= ~TVIS_EXPANDED;
        result = SetItemState(h, in.state, mask, 0);
    }
    Update(TLU_REPAINT);
    return result;
}

// The state logic shared by set-item, check boxes and the column editors. Selection and
// expansion changes go through their own logic, with their notifications.
int TreeListData::SetItemState(HTREEITEM h, std::uint32_t state, std::uint32_t mask, int column)
{
    TreeListItem* it = It(h);
    if (!it)
        return 0;
    if (column > 0) {
        TreeListSubItem* cell = MakeCell(h, column);
        // Item-wide bits are not stored in a cell. Selection and expansion are applied to the item
        // below even when a column is given.
        std::uint32_t own = mask & ~TLIS_ITEMWIDE;
        std::uint32_t before = cell->state;
        cell->state = (cell->state & ~own) | (state & own);
        if ((before ^ cell->state) & (TVIS_BOLD | TVIS_DROPHILITED))
            cell->textWidth = 0;
    } else {
        // Selection and expansion are held back, since writing them directly would skip
        // notifications, rows and the selection count. The other bits are replaced under the mask:
        // 0x1010 with mask 0xF000 and value 0x2000 gives 0x2010.
        std::uint32_t direct = mask & ~(TVIS_SELECTED | TVIS_EXPANDED);
        std::uint32_t before = it->state;
        it->state = (it->state & ~direct) | (state & direct);
        if ((before ^ it->state) & TVIS_BOLD)
            it->textWidth = 0;
        // Remembers the item checked last, and forgets it when that same item is unchecked.
        if (direct & TVIS_STATEIMAGEMASK) {
            if (TreeListIsChecked(it->state, exStyle_))
                lastChecked_ = h;
            else if (lastChecked_ == h)
                lastChecked_ = 0;
        }
    }
    int result = 1;
    // Acts when the wanted bit differs from the present one, so a plain toggle always goes in the
    // right direction.
    if ((mask & TVIS_EXPANDED) && ((state ^ it->state) & TVIS_EXPANDED)) {
        if (it->firstChild || (it->flags & TLFL_HASCHILDREN)) {
            int r = ToggleExpand(h, false);
            // The owner may have deleted the item while it was told of the expansion. A refused
            // toggle counts as a failure just for column 0.
            if (!IsItem(h))
                return 0;
            if (!r && column == 0)
                result = 0;
        } else {
            // With nothing to expand there are no rows to change, so the bit is simply flipped
            // without a notification.
            it->state ^= TVIS_EXPANDED;
        }
    }
    it = It(h);
    if (!it)
        return 0;
    if ((mask & TVIS_SELECTED) && ((state ^ it->state) & TVIS_SELECTED)) {
        if (state & TVIS_SELECTED) {
            SelectItem(h, (exStyle_ & TLS_EX_SUBSELECT) ? column : 0, 0);
        } else {
            // Removing the caret may already clear the selection bit, and it notifies the owner.
            // The item is therefore looked up and its bit tested again before anything more is
            // done.
            if (caret_ == h)
                SelectItem(0, 0, 0);
            it = It(h);
            if (!it)
                return 0;
            if (it->state & TVIS_SELECTED) {
                if (exStyle_ & TLS_EX_MULTISELECT) {
                    ToggleSelect(h, 0);
                } else {
                    it->state &= ~TVIS_SELECTED;
                    if (selectedCount_)
                        --selectedCount_;
                }
            }
        }
    }
    if (!IsItem(h))
        return 0;
    return result;
}

int TreeListData::GetItem(TVITEMW& out)
{
    const HTREEITEM h = out.hItem;
    TreeListItem* it = It(h);
    if (!it)
        return 0;
    const int column = (out.mask & TLIF_SUBITEM) ? out.cChildren : 0;
    if (column < 0 || (column > 0 && column >= GetColumnCount()))
        return 0;

    // Hands out a text in one of two ways. With TLIF_TEXTPTR the caller gets a pointer to the
    // stored string, good while that string lives, and a size that includes the end mark.
    // Otherwise the text is cut to cchTextMax - 1 characters: 10 leaves room for 9, and 0 gives an
    // empty text.
    auto giveText = [&out](const QString& text) {
        if (out.mask & TLIF_TEXTPTR) {
            out.textPtr = &text;
            out.pszText = text;
            // a text never given counts as none: no room at all
            out.cchTextMax = text.isNull() ? 0 : static_cast<int>(text.size()) + 1;
        } else {
            int room = std::max(0, out.cchTextMax - 1);
            out.pszText = text.left(room);
        }
    };

    if (column > 0) {
        // Reading creates the cell too, so an untouched cell answers with its default values.
        TreeListSubItem* cell = MakeCell(h, column);
        if (out.mask & TVIF_PARAM)
            out.lParam = it->lParam;
        if (out.mask & TVIF_IMAGE)
            out.iImage = cell->image;
        if (out.mask & TVIF_TEXT) {
            // Static because its address is handed to the caller and must outlive this call.
            static const QString empty;
            if ((cell->callback & TLCB_TEXT) && (out.mask & TLIF_TEXTPTR)) {
                out.textPtr = &empty;
                out.pszText.clear();
                out.cchTextMax = 0;
            } else {
                giveText(cell->text);
            }
        }
        if (out.mask & TVIF_STATE)
            out.state = cell->state & out.stateMask & ~TLIS_ITEMWIDE;
        return 1;
    }
    // Answers from the links and not from the children mark: -1 if the owner decides, 1 if there
    // is at least one child, 0 otherwise.
    const int children = (it->callback & TLCB_CHILDREN) ? -1 : (it->firstChild ? 1 : 0);
    if (out.mask & TLIF_SUBITEM)
        out.cChildren = children;
    if (out.mask & TVIF_PARAM)
        out.lParam = it->lParam;
    if (out.mask & TVIF_IMAGE)
        out.iImage = it->image;
    if (out.mask & TVIF_SELECTEDIMAGE)
        out.iSelectedImage = it->selectedImage;
    if (out.mask & TVIF_CHILDREN)
        out.cChildren = children;
    if (out.mask & TVIF_TEXT)
        giveText(it->text);
    if (out.mask & TVIF_STATE)
        out.state = it->state & out.stateMask;
    return 1;
}

std::uint32_t TreeListData::GetItemState(HTREEITEM item) const
{
    const TreeListItem* it = Item(item);
    return it ? it->state : 0;
}

// ---- deletion ----------------------------------------------------------------------------------

int TreeListData::DeleteItem(HTREEITEM item, std::uintptr_t flags)
{
    // Refused during a sorted insert for the same reason as InsertItem: the search is still using
    // its list of siblings.
    if (busy_)
        return 0;
    if (item == 0 || item == TVI_ROOT) {
        if (!firstTop_)
            return 0;
        // Deletes from the last top item back without rebuilding rows each time; one rebuild
        // follows at the end. If DeleteOne declines an item, it has to be unlinked here, or
        // lastTop_ would not move and the loop would not end.
        while (lastTop_) {
            HTREEITEM h = lastTop_;
            if (!DeleteOne(h, false)) {
                // already on its way out further up the call chain: let that call finish it
                if (lastTop_ == h)
                    Unlink(h);
            }
        }
        RebuildRows(0);
        topRow_ = 0;
        Update(TLU_VSCROLL | TLU_REPAINT);
        return 1;
    }
    TreeListItem* it = It(item);
    if (!it)
        return 0;
    // This flag value removes the children and keeps the item itself.
    if (flags == 0x88) {
        if (!it->firstChild)
            return 0;
        for (;;) {
            // Looked up afresh in each round, because the notifications of the previous deletion
            // may have removed the parent.
            it = It(item);
            if (!it || !it->lastChild)
                break;
            HTREEITEM c = it->lastChild;
            if (!DeleteOne(c, false) && It(item) && It(item)->lastChild == c)
                Unlink(c);
        }
        it = It(item);
        // A shown parent limits the rebuild to the rows after it. A parent that still exists but
        // has no row had no visible children, so nothing is rebuilt.
        if (it && it->row1)
            RebuildRows(item);
        else if (!it)
            RebuildRows(0);
        ClampTopRow();
        return 1;
    }
    return DeleteOne(item, true);
}

// Deletes h with its whole subtree. Nested and bulk calls pass rebuild = false and leave the rows
// to the outermost caller. Returns 0 for an unknown item or one that is already being deleted,
// which is what stops an owner that deletes the same item again from within a notification.
int TreeListData::DeleteOne(HTREEITEM h, bool rebuild)
{
    TreeListItem* it = It(h);
    if (!it || it->deleting)
        return 0;
    it->deleting = true;
    // Children first, last child first. Nobody else frees h while `deleting` is set.
    for (;;) {
        it = items_[h].get();
        HTREEITEM c = it->lastChild;
        if (!c)
            break;
        // A child that an outer call is already deleting is just unlinked, so that the loop can go
        // on to the next one.
        if (!DeleteOne(c, false) && items_[h]->lastChild == c)
            Unlink(c);
    }
    it = items_[h].get();
    // These are read before Unlink clears the sibling links, as the choice of rebuild at the end
    // depends on them.
    const bool hadRow = it->row1 != 0;
    const HTREEITEM prev = it->prevSibling;
    const HTREEITEM parent = it->parent;
    const bool hadSiblings = prev || it->nextSibling;
    // Out of the tree before the owner hears of it, so that nothing the owner does in its answer
    // can walk into an item that is on its way out.
    Unlink(h);

    if (caret_ == h) {
        NMTREEVIEWW nm;
        nm.code = TVN_SELCHANGEDW;
        nm.action = 0;
        // The record is filled while caretColumn_ still holds the old column. Only then is the
        // caret cleared, so an owner that asks for it during the notification gets none.
        FillNotifyItem(nm.itemOld, h, caretColumn_, TL_SELECTION_MASK);
        nm.itemOld.state &= ~TVIS_SELECTED;
        caret_ = 0;
        caretColumn_ = 0;
        Notify(nm);
    }
    {
        NMTREEVIEWW nm;
        nm.code = TVN_DELETEITEMW;
        // The item record still exists at this point, so the owner receives its lParam and can
        // release what belongs to it.
        FillNotifyItem(nm.itemOld, h, 0, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        Notify(nm);
    }
    it = items_[h].get();
    // Checked once more because the owner may have made h the caret again during the
    // notifications. This and the following remembered handles must be dropped, or they would
    // point to a different item once the handle is given out again.
    if (caret_ == h) {
        caret_ = 0;
        caretColumn_ = 0;
    }
    if (dropItem_ == h)
        dropItem_ = 0;
    if (insertMark_ == h)
        insertMark_ = 0;
    if (lastChecked_ == h)
        lastChecked_ = 0;
    if (focusItem_ == h)
        focusItem_ = 0;
    if (anchor_ == h)
        anchor_ = 0;
    if (tipItem_ == h)
        tipItem_ = 0;
    if (editItem_ == h) {
        // The edit fields are cleared before the abort callback runs, so it finds no edit in
        // progress on this item.
        editItem_ = 0;
        editColumn_ = 0;
        if (editAbort_)
            editAbort_();
    }
    for (size_t c = 1; c < cells_.size(); ++c)
        cells_[c][h].reset();
    if (it->state & TVIS_SELECTED) {
        if (selectedCount_)
            --selectedCount_;
    }
    // The slot is emptied just if it still names h, as the owner may have caused a rebuild that
    // gave it to another item.
    if (it->row1 && it->row1 <= rows_.size() && rows_[it->row1 - 1] == h)
        rows_[it->row1 - 1] = 0;
    // From here on the handle is free for AllocHandle and `it` must not be used.
    items_[h].reset();
    --itemCount_;

    if (rebuild) {
        // With siblings, rows change just if h had one, and the rebuild starts at the previous
        // sibling if that is still shown. An only child rebuilds from its parent, which also
        // repaints the parent's changed mark. The last top item leads to a full rebuild, which
        // leaves no rows.
        if (hadSiblings) {
            if (hadRow)
                RebuildRows((IsItem(prev) && items_[prev]->row1) ? prev : 0);
        } else if (parent) {
            if (IsItem(parent) && items_[parent]->row1)
                RebuildRows(parent);
            else if (!IsItem(parent) && hadRow)
                RebuildRows(0);
        } else {
            RebuildRows(0);
        }
        ClampTopRow();
        Update(TLU_REPAINT);
    }
    return 1;
}

// ---- user data and colours ---------------------------------------------------------------------

std::intptr_t TreeListData::SetUserDataSize(std::intptr_t bytes)
{
    // Sizes outside 0 to 0x1000000 give -1. With items present the answer is 0 and the old size
    // stays, because their blocks are already allocated.
    if (bytes < 0 || bytes > 0x1000000)
        return -1;
    if (itemCount_ > 0)
        return 0;
    userDataSize_ = bytes;
    return bytes;
}

// The pointer leads into the item's own block and is good until the item is deleted. Null means an
// unknown item or a user data size of 0.
void* TreeListData::GetUserData(HTREEITEM item)
{
    TreeListItem* it = It(item);
    if (!it || userDataSize_ == 0 || it->userData.empty())
        return nullptr;
    return it->userData.data();
}

// CLR_NONE stands both for "no colour of its own" and for a bad item or column, so a caller cannot
// tell them apart.
COLORREF TreeListData::GetItemTextColor(HTREEITEM item, int column) const
{
    const TreeListItem* it = Item(item);
    if (!it || column < 0 || (column > 0 && column >= GetColumnCount()))
        return CLR_NONE;
    if (column == 0)
        return (it->flags & TLFL_TEXTCOLOR) ? it->textColor : CLR_NONE;
    const TreeListSubItem* c = Cell(item, column);
    return (c && (c->flags & TLFL_TEXTCOLOR)) ? c->textColor : CLR_NONE;
}

COLORREF TreeListData::GetItemBkColor(HTREEITEM item, int column) const
{
    const TreeListItem* it = Item(item);
    if (!it || column < 0 || (column > 0 && column >= GetColumnCount()))
        return CLR_NONE;
    if (column == 0)
        return (it->flags & TLFL_BKCOLOR) ? it->bkColor : CLR_NONE;
    const TreeListSubItem* c = Cell(item, column);
    return (c && (c->flags & TLFL_BKCOLOR)) ? c->bkColor : CLR_NONE;
}

namespace {
// Serves items and cells alike through a pointer to the colour field. The flag decides whether the
// field counts: CLR_NONE clears the flag and leaves the old value unused in the field. Returns the
// previous colour, or CLR_NONE if there was none.
template <class T>
COLORREF SetOwnColour(T* rec, std::uint8_t flag, COLORREF T::*field, COLORREF colour)
{
    COLORREF old = (rec->flags & flag) ? rec->*field : CLR_NONE;
    if (colour == CLR_NONE) {
        rec->flags &= static_cast<std::uint8_t>(~flag);
    } else {
        rec->flags |= flag;
        rec->*field = colour;
    }
    return old;
}
} // namespace

COLORREF TreeListData::SetItemTextColor(HTREEITEM item, int column, COLORREF colour)
{
    TreeListItem* it = It(item);
    if (!it || column < 0 || (column > 0 && column >= GetColumnCount()))
        return CLR_NONE;
    COLORREF old = column == 0
                       ? SetOwnColour(it, TLFL_TEXTCOLOR, &TreeListItem::textColor, colour)
                       : SetOwnColour(MakeCell(item, column), TLFL_TEXTCOLOR, &TreeListSubItem::textColor, colour);
    // Setting the same colour again costs no repaint.
    if (old != colour)
        Update(TLU_REPAINT);
    return old;
}

COLORREF TreeListData::SetItemBkColor(HTREEITEM item, int column, COLORREF colour)
{
    TreeListItem* it = It(item);
    if (!it || column < 0 || (column > 0 && column >= GetColumnCount()))
        return CLR_NONE;
    COLORREF old = column == 0 ? SetOwnColour(it, TLFL_BKCOLOR, &TreeListItem::bkColor, colour)
                               : SetOwnColour(MakeCell(item, column), TLFL_BKCOLOR, &TreeListSubItem::bkColor, colour);
    if (old != colour)
        Update(TLU_REPAINT);
    return old;
}

// ---- navigation --------------------------------------------------------------------------------

HTREEITEM TreeListData::GetNextItem(HTREEITEM item, unsigned code) const
{
    const TreeListItem* it = Item(item);
    // Steps through the tree parents first, collapsed parts included, so it follows the links and
    // not the rows. h must be valid. In A over B and D, with C below B, the step after C climbs to
    // B and gives D. With stop = B the climb ends there and gives 0, which keeps a search inside
    // one subtree.
    auto nextInOrder = [this](HTREEITEM h, HTREEITEM stop) -> HTREEITEM {
        const TreeListItem* i = Item(h);
        if (i->firstChild)
            return i->firstChild;
        for (HTREEITEM a = h; a && a != stop; a = items_[a]->parent) {
            if (items_[a]->nextSibling)
                return items_[a]->nextSibling;
        }
        return 0;
    };
    switch (code) {
    case TVGN_ROOT: return firstTop_;
    case TVGN_NEXT: return it ? it->nextSibling : 0;
    case TVGN_PREVIOUS: return it ? it->prevSibling : 0;
    case TVGN_PARENT: return it ? it->parent : 0;
    case TVGN_CHILD:
        if (item == TVI_ROOT)
            return firstTop_;
        return it ? it->firstChild : 0;
    case TVGN_FIRSTVISIBLE: return GetItemOfRow(topRow_);
    case TVGN_NEXTVISIBLE: {
        if (item == TVI_ROOT) {
            const TreeListItem* f = Item(firstTop_);
            // The first top item counts as visible just while the view has not scrolled past it.
            if (f && f->row1 && static_cast<int>(f->row1) - 1 >= topRow_)
                return firstTop_;
            return 0;
        }
        if (!it || !it->row1)
            return 0;
        // row1 counts from 1, so it equals the index of the next row. An item at index 4 has row1
        // = 5; with top row 0 and 5 rows per page, row 5 is off the page and the answer is 0.
        int r = static_cast<int>(it->row1);
        if (r >= topRow_ + pageRows_)
            return 0;
        return GetItemOfRow(r);
    }
    case TVGN_PREVIOUSVISIBLE: {
        if (!it || !it->row1)
            return 0;
        // Two less than row1 is the index of the row above. For the first row that is -1, which
        // lies before any top row and gives 0.
        int r = static_cast<int>(it->row1) - 2;
        if (r < topRow_)
            return 0;
        return GetItemOfRow(r);
    }
    case TVGN_DROPHILITE: return dropItem_;
    case TVGN_CARET: return caret_;
    // This is the last row of the whole list and not the last one on the page.
    case TVGN_LASTVISIBLE: return rowCount_ ? GetItemOfRow(static_cast<int>(rowCount_) - 1) : 0;
    case TVGN_NEXTSELECTED: {
        // The search starts behind the given item, so passing each result back in visits all
        // selected items in turn. TVI_ROOT starts at the first top item and includes it.
        HTREEITEM h = (item == TVI_ROOT) ? firstTop_ : (it ? nextInOrder(item, 0) : 0);
        for (; h; h = nextInOrder(h, 0)) {
            if (items_[h]->state & TVIS_SELECTED)
                return h;
        }
        return 0;
    }
    case TLGN_DROPHILITECOLUMN: return static_cast<HTREEITEM>(dropColumn_);
    // The column codes return a column number through the handle type, so the result must not be
    // used as an item.
    case TLGN_CARETCOLUMN: return static_cast<HTREEITEM>(caretColumn_);
    // Without a focus item of its own the caret serves as the focus, and the column follows the
    // same choice.
    case TLGN_FOCUS: return focusItem_ ? focusItem_ : caret_;
    case TLGN_FOCUSCOLUMN: return static_cast<HTREEITEM>(focusItem_ ? focusColumn_ : caretColumn_);
    case TLGN_NEXTSELECTEDCHILD: {
        if (!it)
            return 0;
        for (HTREEITEM h = nextInOrder(item, item); h; h = nextInOrder(h, item)) {
            if (items_[h]->state & TVIS_SELECTED)
                return h;
        }
        return 0;
    }
    case TLGN_LASTCHILD:
        if (item == TVI_ROOT)
            return lastTop_;
        return it ? it->lastChild : 0;
    case TLGN_NEXTITEM:
        if (item == TVI_ROOT)
            return firstTop_;
        return it ? nextInOrder(item, 0) : 0;
    default: return 0;
    }
}

// ---- notification records ----------------------------------------------------------------------

void TreeListData::FillNotifyItem(TVITEMW& out, HTREEITEM h, int column, std::uint32_t mask) const
{
    // Starts from an empty record, so an unknown item gives no handle and no mask. lParam and
    // state are filled whatever the mask says. An unlinked item still works, which DeleteOne
    // relies on.
    out = TVITEMW{};
    const TreeListItem* it = Item(h);
    if (!it)
        return;
    out.mask = mask;
    out.hItem = h;
    out.stateMask = 0xFFFFFFFFu;
    out.lParam = it->lParam;
    out.state = it->state;
    if (column > 0) {
        const TreeListSubItem* c = Cell(h, column);
        // A cell's full state is put together from two places: the item-wide bits of the item and
        // the remaining bits of the cell.
        out.state = (it->state & TLIS_ITEMWIDE) | (c ? (c->state & ~TLIS_ITEMWIDE) : 0);
    }
    if (mask & (TLIF_SUBITEM | TLIF_COLUMNINFO))
        out.cChildren = column;
    if (mask & TVIF_TEXT) {
        if (column > 0) {
            const TreeListSubItem* c = Cell(h, column);
            out.pszText = c ? c->text : QString();
        } else {
            out.pszText = it->text;
        }
        out.cchTextMax = static_cast<int>(out.pszText.size());
    }
}

// Asks the owner for the values named in `asked` and leaves the answer in lastDisp_. The next
// request overwrites it, so callers use it at once.
void TreeListData::FetchDispInfo(HTREEITEM h, int column, std::uint32_t asked)
{
    NMTREEVIEWW nm;
    nm.code = TVN_GETDISPINFOW;
    const TreeListItem* it = Item(h);
    if (!it)
        return;
    nm.itemNew.mask = asked | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | (column > 0 ? TLIF_SUBITEM : 0);
    nm.itemNew.hItem = h;
    nm.itemNew.lParam = it->lParam;
    nm.itemNew.state = it->state;
    if (column > 0) {
        const TreeListSubItem* c = Cell(h, column);
        nm.itemNew.state = (it->state & TLIS_ITEMWIDE) | (c ? (c->state & ~TLIS_ITEMWIDE) : 0);
        nm.itemNew.cChildren = column;
    } else {
        // -1 marks the child count as unanswered. It is tested below so that an owner that ignores
        // the question does not change the flags.
        nm.itemNew.cChildren = -1;
    }
    nm.itemNew.iImage = -1;
    nm.itemNew.iSelectedImage = -1;
    nm.itemNew.cchTextMax = 259;
    Notify(nm);
    // The owner may have deleted the item while answering, so the earlier pointer is not trusted
    // for the writes below.
    TreeListItem* live = It(h);
    if (!live)
        return;
    lastDisp_ = nm.itemNew;
    if (column == 0 && (asked & TVIF_CHILDREN) && nm.itemNew.cChildren != -1) {
        if (nm.itemNew.cChildren == 0)
            live->flags &= static_cast<std::uint8_t>(~TLFL_HASCHILDREN);
        else if (nm.itemNew.cChildren == 1)
            live->flags |= TLFL_HASCHILDREN;
        else {
            // Any other answer leaves the mark to the real children: it is set now if there is
            // one, or later by the first insert.
            live->flags |= TLFL_CHILDRENAUTO;
            if (live->firstChild)
                live->flags |= TLFL_HASCHILDREN;
        }
    }
    live->textWidth = 0;
}

// Stored texts are returned directly. A callback text is asked for on each call and not kept, so
// this can notify the owner, even in the middle of a sorted insert. A negative column counts as
// column 0.
QString TreeListData::DisplayText(HTREEITEM h, int column)
{
    const TreeListItem* it = Item(h);
    if (!it)
        return QString();
    if (column <= 0) {
        if (!(it->callback & TLCB_TEXT))
            return it->text;
    } else {
        const TreeListSubItem* c = Cell(h, column);
        if (!c)
            return QString();
        if (!(c->callback & TLCB_TEXT))
            return c->text;
    }
    FetchDispInfo(h, std::max(0, column), TVIF_TEXT);
    // The same limit of 259 is announced to the owner in cchTextMax; a longer answer is cut.
    return lastDisp_.pszText.left(259);
}

// Like DisplayText, but with TL_NOIMAGE for a missing item or cell, or for an item deleted while
// the owner was asked. Cells have one image, so `selected` matters just for column 0.
int TreeListData::DisplayImage(HTREEITEM h, int column, bool selected)
{
    const TreeListItem* it = Item(h);
    if (!it)
        return TL_NOIMAGE;
    if (column > 0) {
        const TreeListSubItem* c = Cell(h, column);
        if (!c)
            return TL_NOIMAGE;
        if (!(c->callback & TLCB_IMAGE))
            return c->image;
        FetchDispInfo(h, column, TVIF_IMAGE);
        return IsItem(h) ? lastDisp_.iImage : TL_NOIMAGE;
    }
    const std::uint8_t mark = selected ? TLCB_SELIMAGE : TLCB_IMAGE;
    if (!(it->callback & mark))
        return selected ? it->selectedImage : it->image;
    FetchDispInfo(h, 0, selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE);
    if (!IsItem(h))
        return TL_NOIMAGE;
    return selected ? lastDisp_.iSelectedImage : lastDisp_.iImage;
}

// Asks again just for items whose child count is left to the owner. FetchDispInfo writes the
// answer into the item's flags, so nothing is returned here.
void TreeListData::RefreshChildren(HTREEITEM h)
{
    const TreeListItem* it = Item(h);
    if (it && (it->callback & TLCB_CHILDREN))
        FetchDispInfo(h, 0, TVIF_CHILDREN);
}
