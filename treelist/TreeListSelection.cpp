// Selection, expansion, check boxes, sorting, finding and the incremental search of the core.
#include "TreeListData.h"

#include <algorithm>

namespace {

// Selection and expansion changes follow one pattern: validate the handle, offer the change to the
// owner through Notify, where a nonzero answer refuses it, commit the state bits, then notify
// again. The owner may delete items while it is notified, so code that goes on after a
// notification looks the item up again through IsItem or It. SelectItem moves the caret and
// ToggleSelect flips other items in multi-select mode, while ToggleExpand, EnsureVisible and
// SelectItem can call one another. Sorting relinks siblings and then rebuilds the rows. The
// incremental search walks those rows and selects its hit through SelectItem, with its typed text
// in one buffer shared by all controls.
struct SearchBuffer {
    QString text;
    // Far enough in the past that a first key at time 0 sees a gap of 1000000 ms, longer than the
    // time limits, and so starts a new search.
    qint64 lastMs = -1000000;
};
SearchBuffer& Search()
{
    // A function-local static, so the typed text belongs to the process and not to one control.
    static SearchBuffer buffer;
    return buffer;
}

// Folds a to z and the Latin-1 range 224 to 254 to upper case by subtracting 32, for example 228
// to 196. One character gives exactly one character, so text lengths stay the same and prefixes
// can be compared after folding.
QChar FoldSearch(QChar c)
{
    ushort u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 224 && u <= 254))
        u = static_cast<ushort>(u - 32);
    return QChar(u);
}

QString FoldText(const QString& s)
{
    QString out = s;
    for (auto& c : out)
        c = FoldSearch(c);
    return out;
}

} // namespace

// ---- caret -------------------------------------------------------------------------------------

int TreeListData::SelectItem(HTREEITEM item, int column, std::uint32_t action)
{
    // Column 0 is accepted even when no columns exist; a further column must exist.
    if (column < 0 || (column != 0 && column >= GetColumnCount()))
        return 0;
    if (item > capacity_)
        return 0;
    if (item && !IsItem(item))
        return 0;
    // Item 0 means no caret, and an empty caret is kept in column 0.
    if (!item)
        column = 0;
    const bool multi = (exStyle_ & TLS_EX_MULTISELECT) != 0;
    // Choosing the present caret cell again succeeds without notifications. With several items
    // selected the call goes on, because it may still have to deselect the others.
    if (item == caret_ && column == caretColumn_ && !(multi && selectedCount_ > 1))
        return 1;

    // TVC_NOMARK and TVC_DESELECTALL steer this method only and are hidden from the owner.
    // TVC_WASSELECTED is passed on in multi-select mode alone.
    std::uint32_t sent = action & ~(TVC_NOMARK | TVC_DESELECTALL);
    if (!multi)
        sent &= ~TVC_WASSELECTED;

    if (multi && (action & TVC_DESELECTALL)) {
        // The handles are gathered before anything is toggled, since deselecting an item during
        // the walk would disturb the TVGN_NEXTSELECTED order. The old caret is left out because
        // ToggleSelect refuses it; its mark is cleared further down.
        std::vector<HTREEITEM> others;
        for (HTREEITEM h = GetNextItem(TVI_ROOT, TVGN_NEXTSELECTED); h; h = GetNextItem(h, TVGN_NEXTSELECTED)) {
            if (h != item && h != caret_)
                others.push_back(h);
        }
        for (HTREEITEM h : others) {
            // An earlier notification in this loop may have deleted or deselected the item.
            // Toggling without this test could select it again.
            if (IsItem(h) && (items_[h]->state & TVIS_SELECTED))
                ToggleSelect(h, sent);
        }
    }

    // Kept aside because caret_ is overwritten before the second notification, which must still
    // report the old position.
    const HTREEITEM old = caret_;
    const int oldColumn = caretColumn_;
    {
        NMTREEVIEWW nm;
        nm.code = TVN_SELCHANGINGW;
        nm.action = sent;
        FillNotifyItem(nm.itemOld, old, oldColumn, TL_SELECTION_MASK);
        FillNotifyItem(nm.itemNew, item, column, TL_SELECTION_MASK);
        if (Notify(nm) != 0)
            return 0;
    }
    // The owner may have deleted the item or removed columns while it was asked, so both are
    // tested again before items_ is indexed.
    if (item && !IsItem(item))
        return 0;
    if (column != 0 && column >= GetColumnCount())
        return 0;

    TreeListItem* o = It(caret_);
    // In multi-select mode the old caret item stays selected unless TVC_DESELECTALL is given.
    // SelectChilds depends on this when it takes the caret away before toggling the item.
    if (o && caret_ != item && (!multi || (action & TVC_DESELECTALL))) {
        if (o->state & TVIS_SELECTED) {
            o->state &= ~TVIS_SELECTED;
            if (selectedCount_)
                --selectedCount_;
        }
    }
    if (item) {
        TreeListItem* n = items_[item].get();
        // With TVC_NOMARK the item becomes the caret without being selected, and an existing mark
        // is removed. The count moves only when the bit really changes, so selectedCount_ stays in
        // step with the state bits.
        if (action & TVC_NOMARK) {
            if (n->state & TVIS_SELECTED) {
                n->state &= ~TVIS_SELECTED;
                if (selectedCount_)
                    --selectedCount_;
            }
        } else if (!(n->state & TVIS_SELECTED)) {
            n->state |= TVIS_SELECTED;
            ++selectedCount_;
        }
        if (column > 0)
            MakeCell(item, column);
    }
    // Committed before TVN_SELCHANGEDW is sent, so an owner that queries the caret in its handler
    // sees the new one.
    caret_ = item;
    caretColumn_ = column;
    Update(TLU_REPAINT);
    {
        NMTREEVIEWW nm;
        nm.code = TVN_SELCHANGEDW;
        nm.action = sent;
        FillNotifyItem(nm.itemOld, old, oldColumn, TL_SELECTION_MASK);
        FillNotifyItem(nm.itemNew, item, column, TL_SELECTION_MASK);
        Notify(nm);
    }
    int result = 1;
    if ((style_ & TVS_SINGLEEXPAND) && item && IsItem(item)) {
        NMTREEVIEWW nm;
        nm.code = TVN_SINGLEEXPAND;
        FillNotifyItem(nm.itemOld, old, 0, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        FillNotifyItem(nm.itemNew, item, 0, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        LRESULT answer = Notify(nm);
        // ancestors of the new item (itself included)
        std::vector<HTREEITEM> newChain;
        // Runs from the new item up to its top-level ancestor.
        for (HTREEITEM a = item; IsItem(a); a = items_[a]->parent)
            newChain.push_back(a);
        if (!(answer & TVNRET_SKIPOLD)) {
            // The chain is taken first: the owner may delete items while hearing of each collapse.
            std::vector<HTREEITEM> oldChain;
            for (HTREEITEM a = old; IsItem(a); a = items_[a]->parent) {
                // Stops at the first ancestor shared with the new item, so the common branch stays
                // open. Going from R/A/x to R/B/y collects x and A but not R.
                if (std::find(newChain.begin(), newChain.end(), a) != newChain.end())
                    break;
                oldChain.push_back(a);
            }
            for (HTREEITEM a : oldChain) {
                if (IsItem(a) && (items_[a]->state & TVIS_EXPANDED) && items_[a]->firstChild)
                    ToggleExpand(a, false);
            }
        }
        if (!(answer & TVNRET_SKIPNEW)) {
            // Walks the chain backwards, from the outermost ancestor to the item, so a parent is
            // opened before its child.
            for (auto i = newChain.rbegin(); i != newChain.rend(); ++i) {
                if (IsItem(*i) && !(items_[*i]->state & TVIS_EXPANDED) && items_[*i]->firstChild)
                    ToggleExpand(*i, false);
            }
        }
        // Tells the caller that single-expand handling took place; a plain success is 1.
        result = 2;
    }
    if ((style_ & TVS_SHOWSELALWAYS) && IsItem(caret_))
        EnsureVisible(caret_, caretColumn_);
    return result;
}

int TreeListData::SelectItemCode(HTREEITEM item, unsigned code)
{
    switch (code) {
    case TVGN_FIRSTVISIBLE:
        if (!IsItem(item))
            return 0;
        // Column -1 leaves the horizontal position alone, and true asks for the item to be the top
        // row.
        EnsureVisible(item, -1, true);
        return 1;
    case TVGN_DROPHILITE: return SelectDropTarget(item, 0);
    case TVGN_CARET: return SelectItem(item, 0, 0);
    default: return 0;
    }
}

// Flips the selected bit of one item without moving the caret. It works only in multi-select mode
// and refuses the caret item, so callers that want the caret deselected must move it first.
// Returns 0 when nothing changed, also when the owner refused.
int TreeListData::ToggleSelect(HTREEITEM item, std::uint32_t action)
{
    if (!(exStyle_ & TLS_EX_MULTISELECT) || !IsItem(item) || item == caret_)
        return 0;
    {
        NMTREEVIEWW nm;
        nm.code = TVN_SELCHANGINGW;
        nm.action = action & ~(TVC_NOMARK | TVC_DESELECTALL);
        FillNotifyItem(nm.itemNew, item, 0, TL_SELECTION_MASK);
        if (Notify(nm) != 0)
            return 0;
    }
    // Looked up only now, because a pointer taken before the notification could dangle if the
    // owner deleted the item.
    TreeListItem* it = It(item);
    if (!it)
        return 0;
    it->state ^= TVIS_SELECTED;
    if (it->state & TVIS_SELECTED)
        ++selectedCount_;
    else if (selectedCount_)
        --selectedCount_;
    {
        NMTREEVIEWW nm;
        nm.code = TVN_SELCHANGEDW;
        nm.action = action & ~(TVC_NOMARK | TVC_DESELECTALL);
        FillNotifyItem(nm.itemNew, item, 0, TL_SELECTION_MASK);
        Notify(nm);
    }
    Update(TLU_REPAINT);
    return 1;
}

int TreeListData::SetFocusItem(HTREEITEM item, int column)
{
    // A handle of -1 stands for the current focus item, or the caret when there is no focus item.
    // Column -1 is resolved in the same way.
    if (item == static_cast<HTREEITEM>(-1))
        item = focusItem_ ? focusItem_ : caret_;
    if (column == -1)
        column = focusItem_ ? focusColumn_ : caretColumn_;
    // Item 0 removes the focus mark from both the item and its cell, then forgets the position.
    if (item == 0) {
        if (TreeListItem* f = It(focusItem_))
            f->flags &= static_cast<std::uint8_t>(~TLFL_FOCUSMARK);
        if (auto* c = (focusColumn_ > 0 ? const_cast<TreeListSubItem*>(Cell(focusItem_, focusColumn_)) : nullptr))
            c->flags &= static_cast<std::uint8_t>(~TLFL_FOCUSMARK);
        focusItem_ = 0;
        focusColumn_ = 0;
        Update(TLU_REPAINT);
        return 1;
    }
    if (!IsItem(item))
        return 0;
    // An unusable column falls back to 0. The max keeps column 0 valid when there are no columns.
    if (column < 0 || column >= std::max(1, GetColumnCount()))
        column = 0;
    // Without multi-select there is no separate focus: the request becomes a caret move, and the
    // column counts only with TLS_EX_SUBSELECT.
    if (!(exStyle_ & TLS_EX_MULTISELECT)) {
        return SelectItem(item, (exStyle_ & TLS_EX_SUBSELECT) ? column : 0, 0) ? 1 : 1;
    }
    if (TreeListItem* f = It(focusItem_)) {
        f->flags &= static_cast<std::uint8_t>(~TLFL_FOCUSMARK);
        if (focusColumn_ > 0) {
            if (auto* c = const_cast<TreeListSubItem*>(Cell(focusItem_, focusColumn_)))
                c->flags &= static_cast<std::uint8_t>(~TLFL_FOCUSMARK);
        }
    }
    // The mark sits on the cell for a further column and on the item itself for column 0; the
    // clearing code above follows the same split.
    if (column > 0)
        MakeCell(item, column)->flags |= TLFL_FOCUSMARK;
    else
        items_[item]->flags |= TLFL_FOCUSMARK;
    focusItem_ = item;
    focusColumn_ = column;
    // Focusing an item that is already selected also makes it the caret. No TVC_DESELECTALL is
    // passed, so the other items keep their selection.
    if (items_[item]->state & TVIS_SELECTED)
        SelectItem(item, column, 0);
    Update(TLU_REPAINT);
    return 1;
}

// Sets or clears the selection on the given item and the siblings after it, or on the top level
// for TVI_ROOT. Bit 2 of flags means select, otherwise deselect; bit 1 also descends into
// children. So 3 selects whole branches and 1 deselects them.
int TreeListData::SelectChilds(HTREEITEM item, std::uint32_t flags)
{
    if (!(exStyle_ & TLS_EX_MULTISELECT))
        return 0;
    const bool want = (flags & 2) != 0;
    const bool deep = (flags & 1) != 0;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM h) {
        while (IsItem(h)) {
            bool sel = (items_[h]->state & TVIS_SELECTED) != 0;
            if (sel != want) {
                // ToggleSelect refuses the caret, so the caret is cleared first. The item is still
                // selected after that and the toggle below deselects it. If the owner refuses to
                // clear the caret, the item stays as it is.
                if (h == caret_ && !want)
                    SelectItem(0, 0, 0);
                if (IsItem(h) && h != caret_ && ((items_[h]->state & TVIS_SELECTED) != 0) != want)
                    ToggleSelect(h, 0);
            }
            if (!IsItem(h))
                return;
            if (deep && items_[h]->firstChild)
                walk(items_[h]->firstChild);
            // The recursive walk sends notifications too, so the item must be tested again before
            // its nextSibling is read.
            if (!IsItem(h))
                return;
            h = items_[h]->nextSibling;
        }
    };
    walk(item == TVI_ROOT ? firstTop_ : item);
    return 1;
}

void TreeListData::SelectRange(HTREEITEM from, HTREEITEM to)
{
    int a = GetRowOfItem(from), b = GetRowOfItem(to);
    // Both ends need a row; if either is not shown, the selection stays untouched.
    if (a < 0 || b < 0)
        return;
    if (a > b)
        std::swap(a, b);
    // Items inside the range (and those hidden under them) are selected, all others deselected.
    std::vector<HTREEITEM> change;
    for (HTREEITEM h = firstTop_; h; h = GetNextItem(h, TLGN_NEXTITEM)) {
        // row1 holds the row plus one, with 0 for a hidden item. A hidden item takes the row of
        // its nearest shown ancestor: with a range of rows 2 to 5, children under a collapsed item
        // in row 4 are selected with it.
        HTREEITEM shown = h;
        while (shown && !items_[shown]->row1)
            shown = items_[shown]->parent;
        int r = shown ? static_cast<int>(items_[shown]->row1) - 1 : -1;
        bool want = r >= a && r <= b;
        bool sel = (items_[h]->state & TVIS_SELECTED) != 0;
        // The caret is skipped because ToggleSelect would refuse it. Changes are collected first,
        // so notifications cannot disturb the walk over the tree.
        if (want != sel && h != caret_)
            change.push_back(h);
    }
    for (HTREEITEM h : change)
        ToggleSelect(h, TVC_BYKEYBOARD);
}

// Moves the drop highlight to an item or cell, or removes it for item 0. An invalid column clears
// the old highlight and returns 0, while an invalid item returns 0 and leaves the old highlight in
// place.
int TreeListData::SelectDropTarget(HTREEITEM item, int column)
{
    if (!(exStyle_ & TLS_EX_SUBSELECT))
        column = 0;
    auto clearOld = [this] {
        if (TreeListItem* d = It(dropItem_)) {
            d->flags &= static_cast<std::uint8_t>(~TLFL_DROPMARK);
            if (dropColumn_ > 0) {
                if (auto* c = const_cast<TreeListSubItem*>(Cell(dropItem_, dropColumn_)))
                    c->flags &= static_cast<std::uint8_t>(~TLFL_DROPMARK);
            }
        }
        dropItem_ = 0;
        dropColumn_ = 0;
    };
    if (column < 0 || (column > 0 && column >= GetColumnCount())) {
        clearOld();
        Update(TLU_REPAINT);
        return 0;
    }
    if (item && !IsItem(item))
        return 0;
    clearOld();
    if (item) {
        if (column > 0)
            MakeCell(item, column)->flags |= TLFL_DROPMARK;
        else
            items_[item]->flags |= TLFL_DROPMARK;
        dropItem_ = item;
        dropColumn_ = column;
    }
    Update(TLU_REPAINT);
    return 1;
}

// ---- expansion ---------------------------------------------------------------------------------

int TreeListData::ToggleExpand(HTREEITEM h, bool partial)
{
    TreeListItem* it = It(h);
    if (!it)
        return 0;
    const bool expanded = (it->state & TVIS_EXPANDED) != 0;
    {
        NMTREEVIEWW nm;
        nm.code = TVN_ITEMEXPANDINGW;
        nm.action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
        FillNotifyItem(nm.itemNew, h, 0, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        // The owner is shown the state the item is about to get, not the present one.
        nm.itemNew.state = expanded ? it->state & ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE) : it->state | TVIS_EXPANDED;
        if (Notify(nm) != 0)
            return 0;
    }
    it = It(h);
    if (!it)
        return 0;
    // The partial mark is dropped on each toggle and set again only on request, so it does not
    // survive from an earlier expansion.
    it->state = (it->state ^ TVIS_EXPANDED) & ~TVIS_EXPANDPARTIAL;
    if (partial)
        it->state |= TVIS_EXPANDPARTIAL;
    // An item without a row is itself hidden, so its children have no rows to add or remove and
    // the changed bit is enough.
    if (it->row1)
        RebuildRows(h);
    {
        NMTREEVIEWW nm;
        nm.code = TVN_ITEMEXPANDEDW;
        nm.action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
        FillNotifyItem(nm.itemNew, h, 0, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        Notify(nm);
    }
    // A caret hidden inside the collapsed branch moves to its nearest shown ancestor.
    if (TreeListItem* c = It(caret_); c && !c->row1) {
        // Climbs until an ancestor with a row is found. Without this the caret would stay on an
        // item that is not shown.
        HTREEITEM a = c->parent;
        while (IsItem(a) && !items_[a]->row1)
            a = items_[a]->parent;
        if (IsItem(a))
            SelectItem(a, caretColumn_, 0);
    }
    ClampTopRow();
    return IsItem(h) ? 1 : 0;
}

int TreeListData::Expand(HTREEITEM item, std::uint32_t action)
{
    TreeListItem* it = It(item);
    if (!it)
        return 0;
    const bool expanded = (it->state & TVIS_EXPANDED) != 0;
    const bool partial = (it->state & TVIS_EXPANDPARTIAL) != 0;
    // The low four bits hold the command; TVE_COLLAPSERESET and TVE_EXPANDPARTIAL are flags above
    // them.
    switch (action & 0xF) {
    case TVE_COLLAPSE:
        if (expanded) {
            if (!ToggleExpand(item, false))
                return 0;
        } else {
            it->state &= ~TVIS_EXPANDPARTIAL;
        }
        // Runs for an already collapsed item as well. The item is looked up again because the
        // collapse above notified the owner.
        if (action & TVE_COLLAPSERESET) {
            if (TreeListItem* i = It(item)) {
                i->state &= ~TVIS_EXPANDEDONCE;
                if (i->firstChild)
                    DeleteItem(item, 0x88);
            }
        }
        return 1;
    case TVE_EXPAND:
        // Only a collapsed item goes through ToggleExpand and its notifications. An expanded one
        // just has its partial mark set or cleared.
        if (!expanded)
            return ToggleExpand(item, (action & TVE_EXPANDPARTIAL) != 0);
        if (action & TVE_EXPANDPARTIAL)
            it->state |= TVIS_EXPANDPARTIAL;
        else
            it->state &= ~TVIS_EXPANDPARTIAL;
        Update(TLU_REPAINT);
        return 1;
    case TVE_TOGGLE:
        // Toggling a partly expanded item makes it fully expanded instead of collapsing it; the
        // next toggle collapses it.
        if (expanded && partial) {
            it->state &= ~TVIS_EXPANDPARTIAL;
            Update(TLU_REPAINT);
            return 1;
        }
        return ToggleExpand(item, (action & TVE_EXPANDPARTIAL) != 0);
    default: return 0;
    }
}

// Opens collapsed ancestors if needed, then scrolls as little as possible. Returns -1 for an
// invalid item, 1 if it already had a row, and 0 if ancestors had to be opened or opening them
// failed.
int TreeListData::EnsureVisible(HTREEITEM item, int column, bool toTop)
{
    TreeListItem* it = It(item);
    if (!it)
        return -1;
    const bool had = it->row1 != 0;
    if (!had) {
        // Ordered from the parent outwards. The inner ancestors have no row yet, so toggling them
        // changes only their state; the outermost collapsed one is shown and its toggle rebuilds
        // the rows.
        std::vector<HTREEITEM> chain;
        for (HTREEITEM a = it->parent; IsItem(a); a = items_[a]->parent) {
            if (!(items_[a]->state & TVIS_EXPANDED))
                chain.push_back(a);
        }
        for (HTREEITEM a : chain) {
            if (!IsItem(a))
                return 0;
            if (!(items_[a]->state & TVIS_EXPANDED) && !ToggleExpand(a, false))
                return 0;
        }
        it = It(item);
        if (!it || !it->row1)
            return 0;
    }
    if (!(style_ & TVS_NOSCROLL)) {
        const int row = static_cast<int>(it->row1) - 1;
        int top = topRow_;
        // A row above the view becomes the top row and a row below it becomes the last whole row.
        // With top 10 and 5 whole rows, row 17 gives top 13, which shows rows 13 to 17.
        if (toTop || row < top)
            top = row;
        else if (row >= top + wholeRows_)
            top = row - wholeRows_ + 1;
        top = std::clamp(top, 0, MaxTopRow());
        if (top != topRow_) {
            topRow_ = top;
            Update(TLU_VSCROLL | TLU_REPAINT);
        }
        if (column >= 0 && column < GetColumnCount()) {
            int left = edges_[static_cast<size_t>(column)];
            int right = edges_[static_cast<size_t>(column) + 1];
            int pos = hPos_;
            // The right edge is brought into view first and the left edge second, so the left edge
            // wins for a column wider than the window. With edges 300 and 500, width 150 and
            // position 0, the first step gives 350 and the second 300.
            if (right - pos > clientWidth_)
                pos = right - clientWidth_;
            if (left < pos)
                pos = left;
            pos = std::clamp(pos, 0, std::max(0, TotalWidth() - clientWidth_ / 2));
            pos = std::min(pos, MaxHPos());
            if (pos != hPos_) {
                hPos_ = pos;
                Update(TLU_HSCROLL | TLU_HEADER | TLU_REPAINT);
            }
        }
    }
    return had ? 1 : 0;
}

// ---- check boxes -------------------------------------------------------------------------------

int TreeListData::ToggleCheckBox(HTREEITEM item, POINT pt)
{
    TreeListItem* it = It(item);
    if (!it)
        return 0;
    const bool bit = (exStyle_ & TLS_EX_BITCHECKBOX) != 0;
    NMTREEVIEWW nm;
    nm.code = TLN_CHECKCHANGED;
    nm.action = 0x10000;
    nm.ptDrag = pt;
    if (exStyle_ & TLS_EX_SINGLECHECK) {
        // In single-check mode the checked item cannot be unchecked by toggling it. lastChecked_
        // is also set when a box is cleared, so the state must be tested as well as the handle.
        if (lastChecked_ == item && TreeListIsChecked(it->state, exStyle_))
            return 1;
        HTREEITEM other = lastChecked_;
        if (IsItem(other) && other != item) {
            SetItemState(other, bit ? 0 : 0x1000, TVIS_STATEIMAGEMASK, 0);
            FillNotifyItem(nm.itemOld, other, 0, TVIF_TEXT | (TL_SELECTION_MASK & ~TLIF_SUBITEM));
        }
        // Changing the other item's state may have affected this one, so the pointer is fetched
        // again before its state is read.
        it = It(item);
        if (!it)
            return 0;
    }
    // The bit style flips its one bit and leaves the rest of the state image (a lock bit) alone;
    // the plain style replaces the image.
    const std::uint32_t img = bit ? (it->state ^ 0x1000) & 0x1000 : ((it->state & 0x1000) ? 0x2000 : 0x1000);
    // The mask limits what is replaced. In the plain style 0x1000 becomes 0x2000, and 0x2000 or no
    // image becomes 0x1000. In the bit style only bit 0x1000 is written.
    if (!SetItemState(item, img, bit ? 0x1000u : TVIS_STATEIMAGEMASK, 0))
        return 0;
    if (!IsItem(item))
        return 0;
    lastChecked_ = item;
    FillNotifyItem(nm.itemNew, item, 0, TVIF_TEXT | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    Update(TLU_REPAINT);
    // Sent after the state is stored, so this one message can carry the newly toggled item and, in
    // single-check mode, the item that was cleared. The answer is not used.
    Notify(nm);
    return 1;
}

// ---- insert mark -------------------------------------------------------------------------------

HTREEITEM TreeListData::SetInsertMark(HTREEITEM item, bool before)
{
    HTREEITEM result = 0;
    if (insertMark_) {
        const HTREEITEM old = insertMark_;
        // Cleared before the deletion, so insertMark_ does not refer to an item that is being
        // deleted.
        insertMark_ = 0;
        result = static_cast<HTREEITEM>(DeleteItem(old));
    }
    if (!item)
        return result;
    // Tested after the old mark is gone, because the caller may have passed the mark itself.
    if (!IsItem(item))
        return 0;
    TVINSERTSTRUCTW ins;
    // With TLI_BEFORE and TLI_AFTER this field carries the reference item.
    ins.hParent = item;
    ins.hInsertAfter = before ? TLI_BEFORE : TLI_AFTER;
    ins.item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    ins.item.iImage = TL_NOIMAGE;
    ins.item.iSelectedImage = TL_NOIMAGE;
    ins.item.cChildren = 0;
    const HTREEITEM h = InsertItem(ins);
    if (!h)
        return 0;
    for (int c = 0; c < std::max(1, GetColumnCount()); ++c)
        SetItemBkColor(h, c, GetColor(TLC_INSERTMARK));
    insertMark_ = h;
    return h;
}

// ---- sorting -----------------------------------------------------------------------------------

void TreeListData::SortLevel(HTREEITEM parent, std::uintptr_t recursive,
                             const std::function<int(HTREEITEM, HTREEITEM)>& cmp, bool inner)
{
    HTREEITEM first = FirstChildOf(parent);
    if (!first)
        return;
    // A lone child needs no ordering, so the sort moves on to that child's own children, whatever
    // recursive says. Passing inner along lets that deeper level do the row rebuild if one is due.
    if (!items_[first]->nextSibling) {
        if (items_[first]->firstChild)
            SortLevel(first, recursive, cmp, inner);
        return;
    }
    if (recursive) {
        // Deeper levels are sorted first with inner set, so they only relink and the outermost
        // level rebuilds the rows once.
        for (HTREEITEM c = first; c; c = items_[c]->nextSibling) {
            if (items_[c]->firstChild)
                SortLevel(c, TL_SORT_INNER, cmp, true);
        }
    }
    std::vector<HTREEITEM> kids;
    for (HTREEITEM c = FirstChildOf(parent); c; c = items_[c]->nextSibling)
        kids.push_back(c);
    // A merge sort stays inside the array even when an owner's compare function is not a strict
    // ordering; the busy flag keeps the owner from changing the tree while it is asked.
    busy_ = true;
    // Only a negative result counts as less, and items that compare equal keep their present
    // order.
    std::stable_sort(kids.begin(), kids.end(), [&cmp](HTREEITEM a, HTREEITEM b) { return cmp(a, b) < 0; });
    busy_ = false;
    // The sibling links are rebuilt from the sorted array. Resetting nextSibling to 0 first ends
    // the chain at the last item.
    HTREEITEM prev = 0;
    for (HTREEITEM c : kids) {
        TreeListItem* i = items_[c].get();
        i->prevSibling = prev;
        i->nextSibling = 0;
        if (prev)
            items_[prev]->nextSibling = c;
        prev = c;
    }
    // Both 0 and TVI_ROOT mean the top level, whose ends are kept in firstTop_ and lastTop_
    // instead of in an item.
    if (parent == 0 || parent == TVI_ROOT) {
        firstTop_ = kids.front();
        lastTop_ = kids.back();
    } else {
        items_[parent]->firstChild = kids.front();
        items_[parent]->lastChild = kids.back();
    }
    if (!inner) {
        if (parent == 0 || parent == TVI_ROOT) {
            RebuildRows(0);
        } else if ((items_[parent]->state & TVIS_EXPANDED) && items_[parent]->row1) {
            // Rows depend on order only where the children are shown; under a collapsed or hidden
            // parent the relinking is enough.
            RebuildRows(parent);
        } else {
            return;
        }
        if ((style_ & TVS_SHOWSELALWAYS) && IsItem(caret_))
            EnsureVisible(caret_, caretColumn_);
    }
}

int TreeListData::SortWith(HTREEITEM parent, std::uintptr_t recursive,
                           const std::function<int(HTREEITEM, HTREEITEM)>& cmp)
{
    // Refuses a sort started from inside an owner's compare function, which would relink the items
    // being sorted.
    if (busy_)
        return 0;
    if (parent != TVI_ROOT && !IsItem(parent))
        return 0;
    // A caller that passes TL_SORT_INNER gets the new order without a row rebuild.
    SortLevel(parent, recursive, cmp, recursive == TL_SORT_INNER);
    return 1;
}

int TreeListData::SortChildren(HTREEITEM parent, std::uintptr_t recursive)
{
    return SortWith(parent, recursive, [this](HTREEITEM a, HTREEITEM b) {
        // Compares the text of column 0 by character value without regard to case, not by the
        // rules of a locale.
        return QString::compare(DisplayText(a, 0), DisplayText(b, 0), Qt::CaseInsensitive);
    });
}

int TreeListData::SortChildrenCB(const TVSORTCB& sort, std::uintptr_t recursive)
{
    if (!sort.lpfnCompare)
        return 0;
    return SortWith(sort.hParent, recursive, [this, &sort](HTREEITEM a, HTREEITEM b) {
        return sort.lpfnCompare(items_[a]->lParam, items_[b]->lParam, sort.lParam);
    });
}

int TreeListData::SortChildrenEX(const TVSORTEX& sort, std::uintptr_t recursive)
{
    if (!sort.lpfnCompare)
        return 0;
    return SortWith(sort.hParent, recursive, [this, &sort](HTREEITEM a, HTREEITEM b) {
        // Unlike SortChildrenCB, this also hands the two item handles to the compare function.
        return sort.lpfnCompare(a, b, items_[a]->lParam, items_[b]->lParam, sort.lParam);
    });
}

// ---- finding -----------------------------------------------------------------------------------

HTREEITEM TreeListData::FindItem(HTREEITEM start, const TVFIND& find)
{
    HTREEITEM h;
    if (find.uFlags & TLF_CHILDREN) {
        if (start == TVI_ROOT)
            h = firstTop_;
        else if (IsItem(start))
            h = items_[start]->firstChild;
        else
            return 0;
    } else if (!IsItem(start)) {
        return 0;
    } else if (find.uFlags & TLF_NEXT) {
        h = items_[start]->nextSibling;
    } else {
        h = start;
    }
    // The handle is tested again before the step to the next sibling, since asking for a text can
    // reach the owner.
    for (; IsItem(h); h = IsItem(h) ? items_[h]->nextSibling : 0) {
        const TreeListItem* it = items_[h].get();
        if ((find.uFlags & TLF_PARAM) && it->lParam != find.lParam)
            continue;
        // The XOR leaves the differing bits and the mask keeps those that matter. State 0x22
        // against 0x02 with mask 0x02 differs only in 0x20, so it matches.
        if ((find.uFlags & TLF_STATE) && ((it->state ^ find.uState) & find.uStateMask))
            continue;
        if (!(find.uFlags & TLF_TEXT))
            return h;
        if (find.uColumn < 0 || (find.uColumn > 0 && find.uColumn >= GetColumnCount()))
            continue;
        // Only the tree column asks the owner for a callback text; a further column compares what
        // the cell holds, and a callback cell there holds nothing.
        QString text;
        if (find.uColumn == 0) {
            text = DisplayText(h, 0);
            if (!IsItem(h))
                return 0;
        } else if (const TreeListSubItem* cell = Cell(h, find.uColumn); cell && !(cell->callback & TLCB_TEXT)) {
            text = cell->text;
        }
        // Texts of unequal length are passed over before the comparison.
        if (text.size() != find.pText.size())
            continue;
        bool same = (find.uFlags & TLF_NOCASE) ? QString::compare(text, find.pText, Qt::CaseInsensitive) == 0
                                               : text == find.pText;
        if (same)
            return h;
    }
    return 0;
}

// ---- incremental search ------------------------------------------------------------------------

int TreeListData::IncrementalSearch(QChar ch, qint64 nowMs)
{
    if (rowCount_ == 0)
        return 0;
    SearchBuffer& sb = Search();
    const QChar c = FoldSearch(ch);
    const qint64 gap = nowMs - sb.lastMs;
    // The time allowed between keys grows with the text: 750 ms after one or two characters, 1000
    // ms after more.
    const qint64 limit = sb.text.isEmpty() ? 500 : (sb.text.size() <= 2 ? 750 : 1000);
    bool fresh = false;
    // a clock that went backwards (another control's clock, a test's) also restarts the buffer
    if (gap < 0 || gap > limit || sb.text.size() > 15 || (sb.text.size() == 1 && sb.text[0] == c)) {
        sb.text.clear();
        fresh = true;
    }
    if (sb.text.isEmpty())
        fresh = true;
    sb.text.append(c);
    sb.lastMs = nowMs;

    const int column = (caretColumn_ < GetColumnCount()) ? caretColumn_ : 0;
    auto run = [&](int from) -> HTREEITEM {
        const int n = static_cast<int>(rowCount_);
        for (int k = 0; k < n; ++k) {
            // The modulo wraps past the last row, so each row is tried once, beginning at from.
            HTREEITEM h = GetItemOfRow((from + k) % n);
            if (!h)
                continue;
            QString t = FoldText(DisplayText(h, column).left(sb.text.size()));
            if (t == sb.text)
                return h;
        }
        return 0;
    };
    const int caretRow = GetRowOfItem(caret_);
    // A fresh search starts below the caret to move on, while a longer text starts at the caret
    // row, which may still match. Without a caret row, -1 leads to row 0 in both cases.
    HTREEITEM found = run(fresh ? caretRow + 1 : std::max(0, caretRow));
    // When the longer text matches nothing, the last character alone begins a new search below the
    // caret.
    if (!found && !fresh) {
        sb.text = QString(c);
        found = run(caretRow + 1);
    }
    if (!found)
        return 0;
    SelectItem(found, column, TVC_DESELECTALL);
    EnsureVisible(found, column);
    return 1;
}

// Reports the typed text for as long as it is no older than 750 ms. With out given it is filled
// and the result is 1; with a null out the result is the length. An expired text or an earlier
// clock gives 0 and an empty string.
int TreeListData::GetISearchString(QString* out, qint64 nowMs) const
{
    const SearchBuffer& sb = Search();
    if (nowMs - sb.lastMs > 750 || nowMs < sb.lastMs) {
        if (out)
            out->clear();
        return 0;
    }
    if (out) {
        *out = sb.text;
        return 1;
    }
    return static_cast<int>(sb.text.size());
}
