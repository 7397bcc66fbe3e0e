// In-place editing of the tree-list widget: column auto-edit modes, editors opened on request or
// through the owner, and the end of an edit with the owner's last word on the text.
#include "TreeListCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The low byte is left free for the column: 0xF5A5A502 asks for an owner-driven edit of column 2.
// EditLabelRequest compares the upper 24 bits.
constexpr std::uint32_t kStartRequest = 0xF5A5A500u;
// Causes share one number range. Below 32, Enter alone is accepted; 32 to 0xFFFF is treated as a
// typed key; the mouse and icon causes lie above 0xFFFF. StartEditByOwner branches on these
// ranges, so a new cause must fall into the right one.
constexpr std::uint32_t kCauseEnter = 13;
constexpr std::uint32_t kCauseDblClick = 0x10000;
constexpr std::uint32_t kCauseIcon = 0x10001; // Ctrl+Enter or a click on the cell's icon
constexpr std::uint32_t kCauseRelease = 0x10002;
// The text fields stop at 2048 characters themselves. This cap also covers what they do not limit:
// entries of a pick list and text the owner writes into the end record.
constexpr int kMaxEditText = 2051;
constexpr int kMaxEntries = 1024;

} // namespace

// Registers nothing and returns 1 on each call, since a Qt widget needs no window class.
int RegisterTreeListClass() { return 1; }

// Layout from the lowest bit: flags 8 bits, mode 3, column 6, separator 8, count 7. 0x06F80A01
// unpacks to flags 0x01, mode 2, column 1, separator '|' (0x7C) and count 3.
TreeListAutoEdit TreeListAutoEdit::Decode(std::uint32_t packed)
{
    TreeListAutoEdit a;
    a.flags = packed & 0xFF;
    a.mode = (packed >> 8) & 0x7;
    a.column = static_cast<int>((packed >> 11) & 0x3F);
    const std::uint32_t sep = (packed >> 17) & 0xFF;
    // A zero field becomes a null QChar, which Entries reads as "do not split".
    a.separator = sep ? QChar(static_cast<ushort>(sep)) : QChar();
    a.count = static_cast<int>((packed >> 25) & 0x7F);
    return a;
}

// The array wins when its flag is set; otherwise the text is taken if there is one, and the array
// last. Both pointers may be null, which gives an empty list.
QStringList TreeListAutoEdit::Entries(const QStringList* array, const QString* text) const
{
    QStringList all;
    if ((flags & TLAE_LISTARRAY) && array) {
        all = *array;
    } else if (text) {
        // Splitting keeps empty parts: "a||b" cut at '|' gives three entries, the middle one
        // empty. Positions matter because icons are numbered by them.
        all = separator.isNull() ? QStringList{*text} : text->split(separator);
    } else if (array) {
        all = *array;
    }
    // A count of 0 means no limit of the caller's own, so the general limit of 1024 applies. A
    // count larger than the list changes nothing.
    const int limit = count > 0 ? std::min(count, kMaxEntries) : kMaxEntries;
    if (all.size() > limit)
        all = all.mid(0, limit); // never beyond the list
    return all;
}

// ---- column auto-edit settings -----------------------------------------------------------------

int CTreeListCtrl::SetColumnAutoEditPacked(std::uint32_t packed, const QStringList* array, const QString* text)
{
    const TreeListAutoEdit a = TreeListAutoEdit::Decode(packed);
    return data_.SetColumnAutoEdit(a.column, a.mode, a.flags, a.Entries(array, text));
}

// The fields are or-ed into place: the value's own list-array bit or a large count can never
// spill into the neighbouring fields, and the entries never exceed the list given.
int CTreeListCtrl::SetColumnAutoEdit(int column, std::uint32_t value, const QStringList& array, int count)
{
    TreeListAutoEdit a;
    a.column = column;
    a.mode = (value >> 8) & 0x7;
    a.flags = (value & 0xFF) | TLAE_LISTARRAY;
    a.count = std::max(0, count);
    return data_.SetColumnAutoEdit(column, a.mode, a.flags, a.Entries(&array, nullptr));
}

int CTreeListCtrl::SetColumnAutoEdit(int column, std::uint32_t value, const QString& text, int count)
{
    // No separator is set, so Entries keeps the whole text as a single entry.
    TreeListAutoEdit a;
    a.mode = (value >> 8) & 0x7;
    a.flags = value & 0xFF & ~TLAE_LISTARRAY;
    a.count = std::max(0, count);
    return data_.SetColumnAutoEdit(column, a.mode, a.flags, a.Entries(nullptr, &text));
}

int CTreeListCtrl::SetColumnAutoEdit(int column, std::uint32_t value, QChar separator, const QString& text, int count)
{
    TreeListAutoEdit a;
    a.mode = (value >> 8) & 0x7;
    // The array flag is cleared because the entries are already split here and come from the text.
    a.flags = value & 0xFF & ~TLAE_LISTARRAY;
    a.separator = separator;
    a.count = std::max(0, count);
    return data_.SetColumnAutoEdit(column, a.mode, a.flags, a.Entries(nullptr, &text));
}

int CTreeListCtrl::SetColumnAutoEdit(int column, std::uint32_t value)
{
    // With an empty list a TLAE_STEP column has nothing to step to, and ColumnEdit returns 0 for
    // it. A TLAE_CHECK column still toggles its image.
    return data_.SetColumnAutoEdit(column, (value >> 8) & 0x7, value & 0xFF, QStringList());
}

// An ended editor is hidden but stays allocated until the next one opens, so a non-null pointer
// does not prove that an edit is running. Hence the test of the edit item and of visibility.
QWidget* CTreeListCtrl::GetEditControl() const
{
    if (!data_.EditItem())
        return nullptr;
    if (edit_ && edit_->isVisible())
        return edit_;
    if (combo_ && combo_->isVisible())
        return combo_;
    return nullptr;
}

// ---- requests ----------------------------------------------------------------------------------

QWidget* CTreeListCtrl::EditLabelRequest(HTREEITEM item, std::uint32_t request)
{
    if (!(data_.GetStyle() & TVS_EDITLABELS))
        return nullptr;
    // An edit still open ends as when its editor loses the focus: what was typed is kept.
    if (data_.EditItem())
        EndEdit(1, true);
    // This form lets the owner choose the editor; any other request already names it in its bits
    // and goes straight to OpenEditor.
    if ((request & 0xFFFFFF00u) == kStartRequest) {
        return StartEditByOwner(item, static_cast<int>(request & 0xFF), kCauseEnter, QPoint()) ? GetEditControl()
                                                                                               : nullptr;
    }
    // Cleared here because the call below passes clearChanged as false.
    editChanged_ = false;
    // A combo opens with an empty list: the caller fills it through the editor it gets back.
    return OpenEditor(item, static_cast<int>(request & 0xFF), request, QStringList(), 0, false, ComboPick::None, false);
}

int CTreeListCtrl::StartEdit(HTREEITEM item, int column)
{
    if (!(data_.GetStyle() & TVS_EDITLABELS))
        return 0;
    return StartEditByOwner(item, column, kCauseEnter, QPoint());
}

QLineEdit* CTreeListCtrl::EditLabel(HTREEITEM item, int column, bool fullCell, std::uint32_t extra)
{
    // Column in bits 0 to 7, extra in bits 8 to 27, full cell in bit 31. Bits 29 and 30 stay
    // clear, which selects a line editor. Column 2 with extra 0x80005 gives 0x08000502, and
    // PlaceCaret then puts the caret after five characters.
    const std::uint32_t request =
        (static_cast<std::uint32_t>(column) & 0xFF) | ((extra & 0xFFFFF) << 8) | (fullCell ? 0x80000000u : 0u);
    return qobject_cast<QLineEdit*>(EditLabelRequest(item, request));
}

QComboBox* CTreeListCtrl::EditLabelCb(HTREEITEM item, int column, bool fullCell, bool editable, std::uint32_t extra)
{
    // Bit 30 asks for a combo with a text field and bit 29 for a pick list. The extra bits travel
    // along but have no effect here, since PlaceCaret works on the line editor.
    const std::uint32_t request = (static_cast<std::uint32_t>(column) & 0xFF) | ((extra & 0xFFFFF) << 8) |
                                  (fullCell ? 0x80000000u : 0u) | (editable ? 0x40000000u : 0x20000000u);
    return qobject_cast<QComboBox*>(EditLabelRequest(item, request));
}

int CTreeListCtrl::EndEditLabelNow(bool cancel)
{
    // 0 discards and 1 keeps the text. The result is 0 either way, so a caller cannot learn from
    // it whether the text was stored.
    EndEdit(cancel ? 0 : 1);
    return 0;
}

// ---- the column editor -------------------------------------------------------------------------

int CTreeListCtrl::ColumnEdit(HTREEITEM item, int column, std::uint32_t cause, QPoint pt, QChar ch)
{
    // Edits by the column's own settings without asking through TLN_STARTEDIT. Unlike
    // StartEditByOwner it does not close an edit that is open but returns 0.
    const TreeListColumn* col = data_.Column(column);
    if (data_.EditItem() || !col || !(data_.GetStyle() & TVS_EDITLABELS) || col->editMode == 0)
        return 0;
    const TreeListItem* it = data_.Item(item);
    if (!it)
        return 0;
    const TreeListSubItem* cell = data_.Cell(item, column);
    // Column 0 keeps its state and text in the item itself. Other columns have a cell record that
    // may be absent, which counts as state 0 and empty text.
    const std::uint32_t ownState = column == 0 ? it->state : (cell ? cell->state : 0);
    if ((col->editFlags & TLAE_ITEMLOCK) && (ownState & TVIS_ITEMLOCK))
        return 0;
    const std::uint32_t mode = col->editMode;
    const bool isChar = !ch.isNull();
    if (isChar) {
        // Typing can start an edit in the modes edit, combo, step-edit and check-edit, unless the
        // column forbids it. The pure step and check modes and TLAE_DROPDOWN do not react to
        // characters.
        if (!(mode == 1 || mode == 2 || mode == 5 || mode == 7) || (col->editFlags & TLAE_NOCHARS))
            return 0;
        // Control characters and the space (32) do not open an editor.
        if (ch.unicode() < 33)
            return 0;
        // The flag is set before the editor exists, so OpenEditor is called with clearChanged
        // false below to let it survive.
        editChanged_ = true;
    } else {
        editChanged_ = false;
    }
    const bool noEditor = mode == TLAE_STEP || mode == TLAE_CHECK ||
                          ((mode == TLAE_STEPEDIT || mode == TLAE_CHECKEDIT) && cause == kCauseIcon);
    if (noEditor) {
        QString text = column == 0 ? it->text : (cell ? cell->text : QString());
        std::uint32_t state = ownState;
        const QStringList& list = col->editList;
        int index = -1;
        // Moves to the entry after the current text and wraps at the end. With A, B, C the text B
        // becomes C and C becomes A; a text not in the list starts at A. It fails on an empty
        // list, which also avoids a division by zero.
        auto stepText = [&]() -> bool {
            if (list.isEmpty())
                return false;
            const int at = static_cast<int>(list.indexOf(text));
            index = at < 0 ? 0 : (at + 1) % static_cast<int>(list.size());
            text = list[index].left(255);
            return true;
        };
        if (mode == TLAE_CHECK || mode == TLAE_CHECKEDIT) {
            const std::uint32_t lock = (col->editFlags & TLAE_ITEMLOCK) ? (state & TVIS_ITEMLOCK) : 0;
            std::uint32_t image;
            if (data_.GetExtendedStyle() & TLS_EX_BITCHECKBOX) {
                // Flips the lowest image bit: 0x1000 becomes 0 and 0 becomes 0x1000.
                image = (state ^ 0x1000) & 0x1000;
            } else {
                // Image 2 turns into 1 and anything else into 2, so an item with no state image
                // yet (0) becomes 2. With item locks the mask is 0x7, because the fourth bit is
                // the lock and not part of the index.
                const std::uint32_t now = (state >> 12) & ((col->editFlags & TLAE_ITEMLOCK) ? 0x7 : 0xF);
                image = (now == 2 ? 1u : 2u) << 12;
            }
            state = (state & ~TVIS_STATEIMAGEMASK) | image | lock;
            // A check column may have entries too; its text then steps along with the image. An
            // empty list is no failure here, unlike in a pure step column.
            if (!list.isEmpty())
                stepText();
        } else if (!stepText()) {
            return 0;
        }
        TVITEMW set;
        set.mask = TVIF_TEXT | TLIF_SUBITEM | ((mode == TLAE_CHECK || mode == TLAE_CHECKEDIT) ? TVIF_STATE : 0u);
        set.hItem = item;
        set.cChildren = column;
        set.pszText = text;
        set.state = state;
        set.stateMask = TVIS_STATEIMAGEMASK;
        // The entry's number is added to the column's base image: base 10 and entry 2 give image
        // 12. A negative base leaves the image alone, and so does an index still at -1 because no
        // step was made.
        if (col->autoIcon >= 0 && index >= 0) {
            set.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            set.iImage = set.iSelectedImage = col->autoIcon + index;
        }
        const int stored = data_.SetItem(set);
        // The item is looked up again before it is reported, so nothing is announced for an item
        // that no longer exists.
        if (!data_.IsItem(item))
            return 0;
        NMTREEVIEWW nm;
        nm.code = (mode == TLAE_CHECK || mode == TLAE_CHECKEDIT) ? TLN_CHECKCHANGED : TLN_AUTOTEXTCHANGED;
        nm.action = cause;
        data_.FillNotifyItem(nm.itemNew, item, column,
                             TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
        nm.itemNew.cchTextMax = 256;
        nm.ptDrag = {pt.x(), pt.y()};
        data_.Notify(nm);
        return stored;
    }
    std::uint32_t request = static_cast<std::uint32_t>(column) & 0xFF;
    // The names are easy to confuse: TLAE_COMBO sets bit 29, a list without a text field, and
    // TLAE_DROPDOWN sets bit 30, which makes the combo editable.
    if (mode == TLAE_COMBO)
        request |= 0x20000000u;
    else if (mode == TLAE_DROPDOWN)
        request |= 0x40000000u;
    if (col->editFlags & TLAE_FULLCELL)
        request |= 0x80000000u;
    // Turns the click into a caret request of the pixel kind. With the text starting at x = 100
    // and a click at 142, the offset is 40 and the code 0x40028, shifted up by 8. Clicks left of
    // the text count as 0.
    if (cause == kCauseRelease && !(data_.GetExtendedStyle() & TLS_EX_SELECTALLONCLICK)) {
        RECT r;
        data_.GetItemRect(item, 0x81u | (static_cast<std::uint32_t>(column) << 24), r);
        request |= (0x40000u + static_cast<std::uint32_t>(std::max(0, pt.x() - r.left - 2))) << 8;
    }
    const bool dropNow = (col->editFlags & TLAE_AUTODROP) != 0;
    const ComboPick pick = mode == TLAE_DROPDOWN ? ComboPick::CellTextOrFirst : ComboPick::CellText;
    QWidget* editor = OpenEditor(item, column, request, col->editList, 0, dropNow, pick,
                                 /*clearChanged*/ false);
    if (!editor)
        return 0;
    // The editor opens with its text selected, so in a text field the typed character replaces the
    // old text.
    if (isChar)
        PassCharToEditor(ch);
    return 1;
}

// ---- the owner decides ---------------------------------------------------------------------------

int CTreeListCtrl::StartEditByOwner(HTREEITEM item, int column, std::uint32_t cause, QPoint pt, QChar ch)
{
    if (!(data_.GetStyle() & TVS_EDITLABELS) || !data_.IsItem(item))
        return 0;
    // Two edits cannot run at once; the open one is ended and its text kept. That calls the owner,
    // who may delete the new item, so the item is tested again afterwards.
    if (data_.EditItem())
        EndEdit(1, true);
    if (!data_.IsItem(item))
        return 0;
    // Column 0 is accepted even when no column has been defined, since max(1, 0) still leaves one.
    if (column < 0 || column >= std::max(1, data_.GetColumnCount()))
        return 0;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    // A key pressed with Ctrl or Alt is a shortcut and not text, so it starts no edit. Mouse and
    // icon causes lie above this range and are not affected.
    if (cause >= 32 && cause <= 0xFFFF && (mods & (Qt::AltModifier | Qt::ControlModifier)))
        return 0;
    if (cause < 32 && cause != kCauseEnter)
        return 0;
    NMTREEVIEWW nm;
    nm.code = TLN_STARTEDIT;
    data_.FillNotifyItem(nm.itemNew, item, column, TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
    nm.itemNew.mask &= ~TVIF_TEXT; // the record carries the text, but its mask never named it
    nm.uAction = cause;
    nm.uHeight = 0;
    nm.uMaxEntries = 255;
    nm.ptDrag = {pt.x(), pt.y()};
    const LRESULT answer = data_.Notify(nm);
    if (answer == 0 || !data_.IsItem(item))
        return 0;
    // The owner has already seen the real cause. From here Enter behaves as a double click: the
    // combo shows the cell's entry and the edit starts as unchanged.
    if (cause == kCauseEnter)
        cause = kCauseDblClick;
    // Bits of the answer: 31 full cell, 29 a combo, 30 together with 29 an editable one, 28 drop
    // the list at once, 8 to 15 the separator. 0x20002C00 is a pick list with entries split at
    // commas; bit 30 without 29 still gives a line editor.
    const std::uint32_t a = static_cast<std::uint32_t>(answer);
    std::uint32_t request = static_cast<std::uint32_t>(column) & 0xFF;
    if (a & 0x20000000u)
        request |= (a & 0x40000000u) ? 0x40000000u : 0x20000000u;
    if (a & 0x80000000u)
        request |= 0x80000000u;
    if (cause == kCauseRelease && !(data_.GetExtendedStyle() & TLS_EX_SELECTALLONCLICK)) {
        RECT r;
        data_.GetItemRect(item, 0x81u | (static_cast<std::uint32_t>(column) << 24), r);
        request |= (0x40000u + static_cast<std::uint32_t>(std::max(0, pt.x() - r.left - 2))) << 8;
    }
    QStringList entries;
    if (nm.hasTextList) {
        entries = nm.pTextList;
    } else if (nm.hasTextEntries) {
        const QChar sep(static_cast<ushort>((a >> 8) & 0xFF));
        // A zero separator makes the whole string one entry. Entries from a string are cut to 1023
        // characters below, while a list is taken as given.
        entries = sep.isNull() ? QStringList{nm.pTextEntries} : nm.pTextEntries.split(sep);
        for (auto& e : entries)
            e = e.left(1023);
    }
    const int maxEntries = std::max(0, nm.uMaxEntries);
    if (entries.size() > maxEntries)
        entries = entries.mid(0, maxEntries);
    // Only a click or Enter shows the cell's entry; a typed character picks its own.
    const bool byClickOrEnter = cause == kCauseDblClick || cause == kCauseRelease || cause == kCauseIcon;
    QWidget* editor = OpenEditor(item, column, request, entries, nm.uHeight, (a & 0x10000000u) != 0,
                                 byClickOrEnter ? ComboPick::CellText : ComboPick::None,
                                 /*clearChanged*/ true);
    if (!editor)
        return 0;
    // A typed character changes the text only as it changes the editor: a drop-down list
    // without an entry for it stays as it was.
    if (cause & 0x1000000u) {
        if (!ch.isNull())
            PassCharToEditor(ch);
    } else if (cause > 0xFFFF) {
        editChanged_ = false;
    }
    return 1;
}

// ---- opening -----------------------------------------------------------------------------------

void CTreeListCtrl::PlaceCaret(std::uint32_t code, const QString& text)
{
    // The two top bits of the 20-bit code choose the kind and the other 18 are its argument. The
    // kinds are pixel offset, character position and selection; 0 selects all.
    if (!edit_)
        return;
    const std::uint32_t kind = code & 0xC0000;
    const std::uint32_t arg = code & 0x3FFFF;
    if (kind == 0x40000) {
        const QFontMetrics fm(edit_->font());
        int pos = 0;
        // A click at or beyond the end of the text selects everything instead of placing the
        // caret.
        if (fm.horizontalAdvance(text) <= static_cast<int>(arg)) {
            edit_->selectAll();
            return;
        }
        // The caret passes a character once the click reaches its middle. With characters 10
        // pixels wide and an offset of 16, the middles lie at 5, 15 and 25, so the caret stops
        // after the second.
        while (pos < text.size() && fm.horizontalAdvance(text.left(pos + 1)) - fm.horizontalAdvance(text.at(pos)) / 2 <=
                                        static_cast<int>(arg))
            ++pos;
        edit_->setCursorPosition(pos);
    } else if (kind == 0x80000) {
        edit_->setCursorPosition(std::min<int>(static_cast<int>(arg), static_cast<int>(text.size())));
    } else if (kind == 0xC0000) {
        // Start and end have nine bits each, so they reach 511. Argument 0xA03 is start 3 and end
        // 5, which selects two characters; an end before the start gives an empty selection.
        const int s = static_cast<int>(arg & 0x1FF), e = static_cast<int>((arg >> 9) & 0x1FF);
        edit_->setSelection(s, std::max(0, e - s));
    } else {
        edit_->selectAll();
    }
}

// Selects and scrolls to the cell, builds and fills the editor, asks the owner, and only then
// records the edit and shows it. Several of these steps can run the owner's code, so the item is
// tested again after them. A null result means that no edit is in progress.
QWidget* CTreeListCtrl::OpenEditor(HTREEITEM item, int column, std::uint32_t request, const QStringList& entries,
                                   int dropWidth, bool dropNow, ComboPick pick, bool clearChanged)
{
    if (!(data_.GetStyle() & TVS_EDITLABELS))
        return nullptr;
    // Callers that have already set the flag for a typed character, or cleared it themselves, pass
    // false.
    if (clearChanged)
        editChanged_ = false;
    const int count = data_.GetColumnCount();
    if (column < 0 || (column > 0 && column >= count) || !data_.IsItem(item))
        return nullptr;
    data_.SelectItem(item, (data_.GetExtendedStyle() & TLS_EX_SUBSELECT) ? column : 0, 0);
    if (!data_.IsItem(item))
        return nullptr;
    data_.EnsureVisible(item, column);
    if (!data_.IsItem(item))
        return nullptr; // the owner deleted it while its branch opened
    // the previous editor goes; it was hidden when its edit ended
    if (edit_)
        edit_->deleteLater();
    if (combo_)
        combo_->deleteLater();
    // deleteLater keeps the old widget alive until control returns to the event loop, which
    // matters if this runs inside one of its own events. Clearing the pointers at once makes
    // eventFilter stop treating it as the editor.
    edit_ = nullptr;
    combo_ = nullptr;

    const std::uint32_t kindBits = (request >> 29) & 3;
    // Kind 1 is a pick list and 2 an editable combo. Both bits set (3) falls back to the line
    // editor, as 0 does.
    editKind_ = kindBits == 1 ? 1 : (kindBits == 2 ? 2 : 0);
    const bool full = (request & 0x80000000u) != 0;
    const TreeListColumn* col = data_.Column(column);
    // The editor lies where the cell's text is painted (the tree column's text always starts at
    // the left); its own text takes the column's alignment only when it covers the whole cell.
    const int cellAlign = (column > 0 && col) ? col->align : 0;
    const int align = (full && col) ? col->align : 0;

    const TreeListItem* it = data_.Item(item);
    const TreeListSubItem* cell = data_.Cell(item, column);
    const bool callbackText = column == 0 ? (it->callback & TLCB_TEXT) : (cell && (cell->callback & TLCB_TEXT));
    QString text = data_.DisplayText(item, column);
    if (!data_.IsItem(item))
        return nullptr;
    // Remembered for EndEdit: a text supplied by the owner is handed back through TVN_SETDISPINFOW
    // instead of being stored in the cell.
    editNotifyOnly_ = callbackText;
    const bool bold = column == 0 ? (it->state & TVIS_BOLD) : (cell && (cell->state & TVIS_BOLD));
    QFont f = font();
    f.setBold(bold);

    QWidget* editor;
    if (editKind_ == 0) {
        edit_ = new QLineEdit(viewport());
        edit_->setFrame(true);
        edit_->setMaxLength(2048);
        edit_->setFont(f);
        edit_->setAlignment(align == 1 ? Qt::AlignHCenter : (align == 2 ? Qt::AlignRight : Qt::AlignLeft));
        edit_->installEventFilter(this);
        // textEdited reports changes by the user and is not emitted by setText, so filling the
        // field does not count as a change.
        connect(edit_, &QLineEdit::textEdited, this, [this] { editChanged_ = true; });
        editor = edit_;
    } else {
        combo_ = new QComboBox(viewport());
        combo_->setEditable(editKind_ == 2);
        combo_->setFont(f);
        combo_->setInsertPolicy(QComboBox::NoInsert);
        // A combo that had no entries would take the first one a caller adds as chosen; with a
        // placeholder it stays without a choice, as the cell's text says until the user picks one.
        combo_->setPlaceholderText(text.isEmpty() ? QStringLiteral(" ") : text);
        combo_->installEventFilter(this);
        if (combo_->lineEdit()) {
            combo_->lineEdit()->setMaxLength(2048);
            combo_->lineEdit()->installEventFilter(this);
            connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this] { editChanged_ = true; });
        }
        // While the list is open its view gets the keys, so Enter and Escape can be caught there
        // too.
        combo_->view()->installEventFilter(this);
        // Choosing the entry that was already chosen changes nothing.
        connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (index != comboBaseline_)
                editChanged_ = true;
            comboBaseline_ = index;
        });
        editor = combo_;
    }
    editor->setObjectName(QStringLiteral("TreeListEditor"));
    editor->setProperty("ctrlId", 3);

    // placement over the cell's text
    RECT r;
    data_.GetItemRect(item, 0x81u | (static_cast<std::uint32_t>(column) << 24), r);
    RECT cellRect;
    data_.GetItemRect(item, 0x80u | (static_cast<std::uint32_t>(column) << 24), cellRect);
    const QFontMetrics fm(f);
    // Room for the text plus 10 pixels and one more per character, but at least 48 for a line
    // editor: five characters 30 pixels wide ask for 45 and get 48.
    int width = fm.horizontalAdvance(text) + 10 + static_cast<int>(text.size());
    width = std::max(width, editKind_ == 0 ? 48 : 60 + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    int x = r.left + 1;
    // The editor still starts at the text and not at the cell's edge; it is stretched to the
    // cell's right side. A longer text may reach beyond the cell.
    if (full) {
        width = std::max(width, cellRect.right - r.left - 1);
    } else if (cellAlign == 1) {
        // Centred on the text area, but not starting left of it: from 100 to 200 an editor 60 wide
        // starts at 120, while one 150 wide starts at 101.
        x = std::max(r.left + 1, (r.left + r.right - width) / 2);
    } else if (cellAlign == 2) {
        x = std::max(r.left + 1, r.right - 1 - width);
    }
    const int rowMid = (r.top + r.bottom) / 2;
    const int height = editKind_ == 0 ? fm.height() + 4 : std::max(20, combo_->sizeHint().height());
    editor->setGeometry(x, rowMid - height / 2, width, height);

    if (combo_) {
        combo_->clear();
        combo_->addItems(entries);
        int match = -1;
        if (pick != ComboPick::None) {
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i] == text)
                    match = i; // the last equal entry
            // The fallback to the first entry applies to TLAE_DROPDOWN columns; with the other
            // choices an unlisted text leaves the combo without a chosen entry.
            if (match < 0 && pick == ComboPick::CellTextOrFirst && !entries.isEmpty())
                match = 0;
        }
        combo_->setCurrentIndex(match);
        // an editable combo without a chosen entry keeps the cell's text in its field
        if (editKind_ == 2 && match < 0)
            combo_->setEditText(text);
        if (combo_->lineEdit())
            combo_->lineEdit()->selectAll();
        comboBaseline_ = match;
        if (dropWidth > 0)
            combo_->view()->setMinimumWidth(dropWidth);
    }
    // EndEdit returns to this text when a pick list closes with nothing chosen.
    editOriginal_ = text;

    // the owner may refuse
    {
        NMTREEVIEWW nm;
        nm.code = TVN_BEGINLABELEDITW;
        data_.FillNotifyItem(nm.itemNew, item, column,
                             TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
        // The edit is not recorded yet, so a refusal needs no undoing: hiding the widget is
        // enough, and it is deleted when the next editor opens.
        if (data_.Notify(nm) != 0) {
            editor->hide();
            return nullptr;
        }
    }
    if (!data_.IsItem(item)) {
        editor->hide();
        return nullptr;
    }
    HideToolTip();
    if (edit_) {
        // A start by a typed character has already set the flag; saving it around setText keeps
        // that value whatever the fill does.
        const bool keep = editChanged_;
        edit_->setText(text);
        editChanged_ = keep;
        // Must follow setText, because positions and selections refer to the text in the field.
        PlaceCaret((request >> 8) & 0xFFFFF, text);
    }
    // eventFilter ignores the editor while no edit is recorded, so this comes before the editor is
    // shown and takes the focus.
    data_.SetEdit(item, column);
    viewport()->update(); // the cell's own text is not painted under the editor
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    if (combo_ && dropNow) {
        // Without a width from the owner the list is made as wide as its longest entry plus a
        // scroll bar and 8 pixels.
        if (dropWidth <= 0) {
            int widest = 0;
            for (const QString& e : entries)
                widest = std::max(widest, fm.horizontalAdvance(e));
            combo_->view()->setMinimumWidth(widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
        }
        comboBaseline_ = combo_->currentIndex();
        combo_->showPopup();
    }
    return editor;
}

void CTreeListCtrl::PassCharToEditor(QChar ch)
{
    if (edit_) {
        edit_->insert(QString(ch));
        editChanged_ = true;
    } else if (combo_ && combo_->lineEdit()) {
        // The field of an editable combo was opened with its text selected, so the character
        // replaces it.
        combo_->lineEdit()->insert(QString(ch));
        editChanged_ = true;
    } else if (combo_) {
        // A drop-down list moves to the next entry starting with the character, as a key does.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(combo_, &press);
    }
}

// ---- ending ------------------------------------------------------------------------------------

void CTreeListCtrl::AbortEdit()
{
    // The item or column of the edit went away: nothing is stored and nobody is told.
    ending_ = true;
    // Hiding an editor that has the focus makes it lose the focus, which would call EndEdit.
    // ending_ is set around these steps to block that.
    if (combo_)
        combo_->hidePopup();
    if (edit_)
        edit_->hide();
    if (combo_)
        combo_->hide();
    viewport()->update();
    ending_ = false;
}

// how is 0 to discard, 1 to keep and 2 for Enter. Returns 1 when the text was stored, handed to
// the owner or needed no storing, and 0 when the edit was cancelled, refused or its item is gone.
int CTreeListCtrl::EndEdit(int how, bool focusLost)
{
    const HTREEITEM item = data_.EditItem();
    const int column = data_.EditColumn();
    if (!item || ending_)
        return 0;
    ending_ = true;
    // Cleared before the owner is called, so GetEditControl returns null inside the handlers. A
    // nested EndEdit returns at once for the same reason, and because ending_ is set.
    data_.SetEdit(0, 0);
    const bool notifyOnly = editNotifyOnly_;
    editNotifyOnly_ = false;
    const bool wasCombo = combo_ != nullptr;
    // Every way out from here has to go through this: it resets ending_, without which no later
    // edit could be ended. The focus moves while the flag is still set.
    auto finish = [&](int result) {
        // Taking the focus back from a field the user clicked into would swallow that click.
        if (!focusLost && (how != 1 || wasCombo))
            setFocus(Qt::OtherFocusReason);
        ending_ = false;
        return result;
    };
    if (!data_.IsItem(item) || column >= std::max(1, data_.GetColumnCount())) {
        AbortEdit();
        // AbortEdit has just cleared the flag; it is set again so that finish moves the focus
        // under the same protection as on the other paths.
        ending_ = true;
        return finish(0);
    }
    QString text;
    int chosen = -1;
    if (how != 0) {
        if (edit_)
            text = edit_->text();
        if (combo_) {
            chosen = combo_->currentIndex();
            // A drop-down list on which no entry is chosen leaves the cell's text as it was: its
            // empty field is no choice of the user's.
            text = (chosen < 0 && !combo_->isEditable()) ? editOriginal_ : combo_->currentText();
        }
        text = text.left(kMaxEditText);
    }
    if (combo_)
        combo_->hidePopup();
    if (edit_)
        edit_->hide();
    if (combo_)
        combo_->hide();
    viewport()->update();

    NMTREEVIEWW nm;
    nm.code = TVN_ENDLABELEDITW;
    if (how == 0) {
        data_.FillNotifyItem(nm.itemNew, item, column, TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        nm.itemNew.mask |= TLIF_CANCELED;
        nm.itemNew.cchTextMax = 0;
    } else {
        data_.FillNotifyItem(nm.itemNew, item, column,
                             TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
        if (editChanged_)
            nm.itemNew.mask |= TLIF_TEXTCHANGED;
        if (how == 2)
            nm.itemNew.mask |= TLIF_ENTERKEY;
        nm.itemNew.pszText = text;
        nm.itemNew.cchTextMax = kMaxEditText;
    }
    // The owner is told about a cancelled edit as well, but its answer matters only when the text
    // was to be kept. The item is tested again since the handler may have deleted it.
    const LRESULT refused = data_.Notify(nm);
    if (how == 0 || refused != 0 || !data_.IsItem(item))
        return finish(0);
    // The owner may have put its own text in the record: the cell keeps that one.
    text = nm.itemNew.pszText.left(kMaxEditText);

    if (notifyOnly) {
        NMTREEVIEWW set;
        set.code = TVN_SETDISPINFOW;
        data_.FillNotifyItem(set.itemNew, item, column,
                             TLIF_SUBITEM | TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_TEXT);
        // Every state bit except the four of TLIS_ITEMWIDE (0xE2), which belong to the whole item
        // and not to the edited cell.
        set.itemNew.stateMask = 0xFFFFFF1Du;
        set.itemNew.pszText = text;
        data_.Notify(set);
        return finish(1);
    }
    const TreeListColumn* col = data_.Column(column);
    const std::uint32_t mode = col ? col->editMode : 0;
    const QString old = data_.DisplayText(item, column);
    // Enter on an untouched text in such a column neither writes the cell again nor moves down a
    // row. Both the flag and the comparison must agree, because the owner may have changed the
    // text in the record.
    if (col && (col->editFlags & TLAE_NEXTROW) && how == 2 && mode != 0 && mode != TLAE_STEP && !editChanged_ &&
        text == old) {
        return finish(1);
    }
    TVITEMW set;
    set.mask = TVIF_TEXT | TLIF_SUBITEM;
    set.hItem = item;
    set.cChildren = column;
    set.pszText = text;
    if (col && mode && col->autoIcon >= 0) {
        const int index = (wasCombo && chosen >= 0) ? chosen : static_cast<int>(col->editList.indexOf(text));
        set.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        set.iImage = set.iSelectedImage = col->autoIcon + index;
    }
    data_.SetItem(set);
    if (col && (col->editFlags & TLAE_NEXTROW) && how == 2 && mode != 0 && mode != TLAE_STEP) {
        // Runs after the text is stored. On the last row no next item is found and the selection
        // stays where it is.
        const int row = data_.GetRowOfItem(item);
        const HTREEITEM next = data_.GetItemOfRow(row + 1);
        if (next) {
            data_.SelectItem(next, column, TVC_BYKEYBOARD | TVC_DESELECTALL);
            data_.EnsureVisible(next, column);
        }
    }
    return finish(1);
}

bool CTreeListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* editor = edit_ ? static_cast<QWidget*>(edit_) : static_cast<QWidget*>(combo_);
    const bool ours =
        editor && (watched == editor || (combo_ && (watched == combo_->lineEdit() || watched == combo_->view())));
    // Once an edit has ended its hidden editor can still receive events; they get the default
    // handling and cannot end anything twice.
    if (!ours || !data_.EditItem())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (combo_ && watched != combo_->view() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::Wheel))
        comboBaseline_ = combo_->currentIndex(); // what the user's action may change
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool popupOpen = combo_ && combo_->view()->isVisible();
        // The key is swallowed, so neither the combo nor a surrounding dialog acts on it as well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (popupOpen && watched == combo_->view()) {
                // Enter takes the highlighted entry; only a different entry is a change.
                const int row = combo_->view()->currentIndex().row();
                if (row >= 0 && row != combo_->currentIndex()) {
                    combo_->setCurrentIndex(row);
                    editChanged_ = true;
                }
            }
            EndEdit(2);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            EndEdit(0);
            return true;
        }
        // With Shift the arrows extend the selection in the field, and with an open list they move
        // in the list, so neither case leaves the editor.
        if ((data_.GetExtendedStyle() & TLS_EX_EDITARROWS) && !(key->modifiers() & Qt::ShiftModifier) && !popupOpen) {
            QLineEdit* line = edit_ ? edit_.data() : (combo_ ? combo_->lineEdit() : nullptr);
            const int k = key->key();
            bool leave = false;
            // Left needs an empty selection, while Right below does not. Right after opening, the
            // whole text is selected with the caret at its end, so Right leaves at once and Left
            // first moves within the text.
            if (k == Qt::Key_Left && line && line->cursorPosition() == 0 && !line->hasSelectedText())
                leave = true;
            if (k == Qt::Key_Right && line && line->cursorPosition() == line->text().size())
                leave = true;
            if ((k == Qt::Key_Up || k == Qt::Key_Down) && edit_)
                leave = true;
            if (k == Qt::Key_Down && combo_ && !popupOpen) {
                combo_->showPopup();
                return true;
            }
            if (leave) {
                // The text is stored as with Enter, then the tree handles the same key, so the
                // arrow also moves in the tree.
                EndEdit(2);
                HandleKey(k, Qt::NoModifier);
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        // Opening the list takes the focus from the combo; ending the edit there would close the
        // list as soon as it appeared.
        const bool toPopup = combo_ && (fe->reason() == Qt::PopupFocusReason || combo_->view()->isVisible());
        // Focus moving between the combo and its own text field stays inside the editor and does
        // not end the edit.
        const bool insideEditor =
            combo_ && QApplication::focusWidget() &&
            (QApplication::focusWidget() == combo_ || combo_->isAncestorOf(QApplication::focusWidget()));
        // Hiding the editor in EndEdit or AbortEdit itself causes a loss of focus, which ending_
        // filters out here. The event still goes on to the editor afterwards.
        if (!toPopup && !insideEditor && !ending_)
            EndEdit(1, true);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
