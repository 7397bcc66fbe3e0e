// Whether a window shows its whole text: every shown label, button, check box, group title,
// header section and tree item has room for its text by its own font's metrics, and a scroll area
// needs no horizontal scroll bar. Each offender is named by its object name (or its class and the
// object names above it) and its text.
#pragma once

#include "TreeListCtrl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

#include "TreeListCtrl.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace layoutcheck {

struct Offender {
    std::string what; // the widget
    std::string text; // the text that does not fit
    int need = 0;     // pixels its text needs
    int have = 0;     // pixels it has
};

// "Class#name in parent#name": enough to find the widget.
inline std::string NameOf(const QWidget* w)
{
    std::string out;
    for (const QWidget* at = w; at && out.size() < 160; at = at->parentWidget()) {
        if (!out.empty())
            out += " < ";
        out += at->metaObject()->className();
        if (!at->objectName().isEmpty())
            out += "#" + at->objectName().toStdString();
        if (!at->objectName().isEmpty() && at != w)
            break; // the nearest named ancestor is enough
        if (at->isWindow())
            break;
    }
    return out;
}

// The text as shown: mnemonic ampersands gone, rich text as plain text.
inline QString Shown(QString text, bool mnemonic)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    if (mnemonic) {
        text.replace(QLatin1String("&&"), QString(QChar(1)));
        text.remove(QLatin1Char('&'));
        text.replace(QChar(1), QLatin1Char('&'));
    }
    return text;
}

// The widest line of the text.
inline int TextWidth(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// How much of the widget's width its ancestors leave in sight, in its own coordinates (empty:
// none of it).
inline QRect ShownPart(const QWidget* w)
{
    QRect part = w->rect();
    for (const QWidget* at = w; at && !at->isWindow(); at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        if (!parent)
            break;
        const QRect parentRect(w->mapFrom(parent, QPoint(0, 0)), parent->size());
        part &= parentRect;
    }
    return part;
}

// The part of r that lies within the shown columns (a widget cut at the bottom by a scroll area
// keeps its width).
inline QRect ClipX(QRect r, const QRect& shown)
{
    r.setLeft(std::max(r.left(), shown.left()));
    r.setRight(std::min(r.right(), shown.right()));
    return r;
}

class Checker {
public:
    // Widgets not to check, with the reason, by object name or class name.
    void Except(const QString& nameOrClass, const char* why)
    {
        exceptions_.push_back(nameOrClass);
        (void)why;
    }
    // A view (by object name) whose scroll areas may scroll sideways, or whose headers may cut, with
    // the reason.
    void ExceptScrolling(const QString& view, const char* why)
    {
        scrollExceptions_.push_back(view);
        (void)why;
    }
    void ExceptHeadings(const QString& view, const char* why)
    {
        headingExceptions_.push_back(view);
        (void)why;
    }
    // A view or dialog (by object or class name) whose tree-list cells may cut their texts, with
    // the reason.
    void ExceptCells(const QString& view, const char* why)
    {
        cellExceptions_.push_back(view);
        (void)why;
    }
    // Push buttons inside a widget of this class paint their text in the font given (one that
    // shrinks a long text to fit).
    void PaintFont(const char* ancestorClass, std::function<QFont(const QPushButton*)> font)
    {
        fontClass_ = ancestorClass;
        font_ = std::move(font);
    }
    // Every scroll area under root is to need no horizontal scroll bar.
    void NoHorizontalScrolling(bool on) { noHorizontal_ = on; }

    void Check(QWidget* root, const std::string& where)
    {
        if (!root || !root->isVisible())
            return;
        CheckOne(root, where);
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->isVisible() && !Excepted(w))
                CheckOne(w, where);
    }

    // A window's title bar holds its title beside the window's icon and its three buttons (a
    // window without a frame has no title bar), and the window fits on the screen.
    void CheckTitle(QWidget* window, const std::string& where)
    {
        const QSize screen = window->screen()->availableGeometry().size();
        if (window->frameGeometry().width() > screen.width() || window->frameGeometry().height() > screen.height())
            Add(where, window, QStringLiteral("<larger than the screen>"), window->frameGeometry().width(),
                screen.width());
        if (window->windowFlags() & Qt::FramelessWindowHint)
            return;
        const int need = QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) + 100;
        if (need > window->frameGeometry().width())
            Add(where, window, QStringLiteral("<title> ") + window->windowTitle(), need,
                window->frameGeometry().width());
    }

    const std::vector<Offender>& Offenders() const { return offenders_; }
    std::string Report() const
    {
        std::string out;
        for (const Offender& o : offenders_)
            out += "  " + o.what + " \"" + o.text + "\" needs " + std::to_string(o.need) + " has " +
                   std::to_string(o.have) + "\n";
        return out;
    }
    void Clear() { offenders_.clear(); }

private:
    bool Excepted(const QWidget* w) const
    {
        // A document window behind the tab in front is not seen.
        for (const QWidget* at = w; at; at = at->parentWidget())
            if (auto* sub = qobject_cast<const QMdiSubWindow*>(at))
                if (sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
                    return true;
        for (const QWidget* at = w; at; at = at->parentWidget())
            for (const QString& e : exceptions_)
                if (at->objectName() == e || QLatin1String(at->metaObject()->className()) == e)
                    return true;
        return false;
    }

    static bool Within(const QWidget* w, const std::vector<QString>& views)
    {
        for (const QWidget* at = w; at; at = at->parentWidget())
            if (std::find(views.begin(), views.end(), at->objectName()) != views.end() ||
                std::find(views.begin(), views.end(), QLatin1String(at->metaObject()->className())) != views.end())
                return true;
        return false;
    }

    void Add(const std::string& where, const QWidget* w, const QString& text, int need, int have)
    {
        const std::string what = where + ": " + NameOf(w);
        for (const Offender& o : offenders_)
            if (o.what == what && o.text == text.toStdString())
                return;
        offenders_.push_back({what, text.toStdString(), need, have});
    }

    void CheckOne(QWidget* w, const std::string& where)
    {
        const QRect shown = ShownPart(w);
        if (shown.isEmpty())
            return;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            CheckLabel(label, shown, where);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            CheckButton(button, shown, where);
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            const QString title = Shown(box->title(), true);
            const int need = TextWidth(box->fontMetrics(), title) + 12;
            if (!title.isEmpty() && need > shown.width())
                Add(where, w, title, need, shown.width());
        } else if (auto* header = qobject_cast<QHeaderView*>(w); header && !Within(w, headingExceptions_)) {
            CheckHeader(header, where);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            CheckCombo(combo, shown, where);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            CheckTabs(tabs, where);
        }
        CheckOverlap(w, where);
        if (auto* tree = qobject_cast<QTreeView*>(w))
            CheckItems(tree, where);
        if (auto* list = qobject_cast<CTreeListCtrl*>(w); list && !Within(w, cellExceptions_))
            CheckCells(list, where);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w);
            area && noHorizontal_ && !Within(w, scrollExceptions_)) {
            QScrollBar* bar = area->horizontalScrollBar();
            if (bar->isVisible() && bar->maximum() > bar->minimum())
                Add(where, w, QStringLiteral("<horizontal scroll bar>"), area->viewport()->width() + bar->maximum(),
                    area->viewport()->width());
        }
    }

    void CheckLabel(QLabel* label, const QRect& shown, const std::string& where)
    {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const QString text = Shown(label->text(), label->buddy() != nullptr);
        QRect room = ClipX(label->contentsRect(), shown);
        const int m = label->margin();
        room.adjust(m, m, -m, -m);
        const QFontMetrics fm = label->fontMetrics();
        if (label->wordWrap()) {
            const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, room.width()), 100000),
                                               Qt::TextWordWrap | label->alignment(), text);
            if (need.height() > label->contentsRect().height() - 2 * m || need.width() > room.width())
                Add(where, label, text, need.height(), label->contentsRect().height() - 2 * m);
            return;
        }
        const int need = TextWidth(fm, text) + std::max(0, label->indent());
        if (need > room.width()) {
            Add(where, label, text, need, room.width());
            return;
        }
        // Where the text is drawn, in the parent's coordinates.
        const QRect contents = label->contentsRect();
        int left = contents.left();
        if (label->alignment() & Qt::AlignRight)
            left = contents.right() + 1 - need;
        else if (label->alignment() & Qt::AlignHCenter)
            left = contents.left() + (contents.width() - need) / 2;
        const int band = std::min(contents.height(), fm.height());
        const QRect drawn(left, contents.top() + (contents.height() - band) / 2, need, band);
        CheckCovered(label, drawn, text, where);
    }

    // A control stacked above a text's widget hides the part of the text it covers.
    void CheckCovered(QWidget* w, const QRect& drawn, const QString& text, const std::string& where)
    {
        QWidget* parent = w->parentWidget();
        if (!parent)
            return;
        const QRect inParent = drawn.translated(w->pos());
        const QObjectList& siblings = parent->children();
        for (auto it = siblings.begin() + siblings.indexOf(w) + 1; it != siblings.end(); ++it) {
            auto* other = qobject_cast<QWidget*>(*it);
            if (!other || !other->isVisible() || other->isWindow())
                continue;
            const bool opaque = qobject_cast<QAbstractButton*>(other) || qobject_cast<QComboBox*>(other) ||
                                qobject_cast<QLineEdit*>(other) || qobject_cast<QAbstractScrollArea*>(other);
            const QRect covered = other->geometry() & inParent;
            if (opaque && !covered.isEmpty())
                Add(where, w, text + QStringLiteral(" <covered by ") + QString::fromStdString(NameOf(other)) + u'>',
                    inParent.width(), inParent.width() - covered.width());
        }
    }

    // A control a user works (a button, a list or an edit field) that another one of them lies
    // over is partly hidden under it.
    static bool IsWorked(const QWidget* w)
    {
        return qobject_cast<const QPushButton*>(w) || qobject_cast<const QCheckBox*>(w) ||
               qobject_cast<const QRadioButton*>(w) || qobject_cast<const QComboBox*>(w) ||
               qobject_cast<const QLineEdit*>(w);
    }
    void CheckOverlap(QWidget* w, const std::string& where)
    {
        QWidget* parent = w->parentWidget();
        if (!parent || !IsWorked(w) || w->isWindow())
            return;
        const QObjectList& siblings = parent->children();
        for (auto it = siblings.begin() + siblings.indexOf(w) + 1; it != siblings.end(); ++it) {
            auto* other = qobject_cast<QWidget*>(*it);
            if (!other || !other->isVisible() || other->isWindow() || !IsWorked(other) || Excepted(other))
                continue;
            const QRect both = other->geometry() & w->geometry();
            if (!both.isEmpty())
                Add(where, w, QStringLiteral("<overlaps ") + QString::fromStdString(NameOf(other)) + u'>', w->width(),
                    w->width() - both.width());
        }
    }

    void CheckButton(QAbstractButton* button, const QRect& shown, const std::string& where)
    {
        const QString text = Shown(button->text(), true);
        if (text.isEmpty())
            return;
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.rect = button->rect();
        opt.text = text;
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        int extra = 0;
        if (qobject_cast<QCheckBox*>(button))
            element = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(button))
            element = QStyle::SE_RadioButtonContents;
        else if (!button->icon().isNull())
            extra = button->iconSize().width() + 4;
        QRect room = ClipX(button->style()->subElementRect(element, &opt, button), shown);
        QFontMetrics fm = button->fontMetrics();
        if (auto* push = qobject_cast<QPushButton*>(button); push && font_)
            for (const QWidget* at = button->parentWidget(); at; at = at->parentWidget())
                if (fontClass_ == at->metaObject()->className()) {
                    fm = QFontMetrics(font_(push));
                    break;
                }
        const int need = TextWidth(fm, text) + extra;
        if (need > room.width())
            Add(where, button, text, need, room.width());
    }

    // A closed combo box shows its chosen item in its edit field.
    void CheckCombo(QComboBox* combo, const QRect& shown, const std::string& where)
    {
        const QString text = combo->currentText();
        if (text.isEmpty() || combo->isEditable())
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.rect = combo->rect();
        opt.currentText = text;
        opt.editable = false;
        opt.frame = combo->hasFrame();
        const QRect field = ClipX(
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo), shown);
        const int need = TextWidth(combo->fontMetrics(), text);
        if (need > field.width())
            Add(where, combo, text, need, field.width());
    }

    void CheckHeader(QHeaderView* header, const std::string& where)
    {
        if (header->orientation() != Qt::Horizontal || !header->model())
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QFontMetrics fm(header->font());
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i) || header->sectionSize(i) == 0)
                continue;
            const QString text = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            int need = TextWidth(fm, text) + 2 * margin;
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == i)
                need += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
            if (need > header->sectionSize(i))
                Add(where, header, text, need, header->sectionSize(i));
        }
    }

    void CheckTabs(QTabBar* tabs, const std::string& where)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            const QString text = Shown(tabs->tabText(i), true);
            const QRect rect = tabs->tabRect(i);
            const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
            const int need = TextWidth(tabs->fontMetrics(), text) + icon +
                             tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            if (!text.isEmpty() && tabs->elideMode() != Qt::ElideNone && need > rect.width())
                Add(where, tabs, text, need, rect.width());
        }
    }

    // Every item in sight: the delegate's size for its text and icon within its cell as shown.
    void CheckItems(QTreeView* tree, const std::string& where)
    {
        QAbstractItemModel* model = tree->model();
        if (!model)
            return;
        const QRect viewport = tree->viewport()->rect();
        for (QModelIndex row = tree->indexAt(QPoint(1, 1)); row.isValid(); row = tree->indexBelow(row)) {
            const QRect rowRect = tree->visualRect(row);
            if (rowRect.top() > viewport.bottom())
                break;
            for (int c = 0; c < model->columnCount(row.parent()); ++c) {
                if (tree->isColumnHidden(c))
                    continue;
                const QModelIndex index = row.siblingAtColumn(c);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                QStyleOptionViewItem opt;
                opt.initFrom(tree);
                opt.font = tree->font();
                opt.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
                opt.features = QStyleOptionViewItem::HasDisplay;
                if (!index.data(Qt::DecorationRole).isNull())
                    opt.features |= QStyleOptionViewItem::HasDecoration;
                const int need = tree->itemDelegateForIndex(index)->sizeHint(opt, index).width();
                const QRect cell = tree->visualRect(index) & viewport;
                if (need > cell.width())
                    Add(where, tree, text, need, cell.width());
            }
        }
    }

    // Every cell of a tree-list in sight: its text fits the room the control paints it in (the
    // text part of the cell within the view, less the control's margins); a text the control
    // shortens with "..." counts as cut.
    void CheckCells(CTreeListCtrl* list, const std::string& where)
    {
        const TreeListData& data = list->Data();
        const int width = list->viewport()->width();
        for (int row = data.TopRow(); row < data.GetRowCount() && row < data.TopRow() + data.WholeRowsPerPage();
             ++row) {
            const HTREEITEM item = list->GetItemOfRow(row);
            for (int c = 0; c < list->GetColumnCount(); ++c) {
                const QString text = list->GetItemText(item, c);
                if (text.isEmpty())
                    continue;
                RECT r{};
                if (!list->GetItemRect(item, c, &r, 0x81))
                    continue;
                // A view that may scroll sideways shows a cell beyond its edges when scrolled to it.
                if ((r.left < 0 || r.right > width) && Within(list, scrollExceptions_))
                    continue;
                const int left = std::max<int>(r.left, 0);
                const int right = std::min<int>(r.right, width);
                const int room = right - left - (c == 0 ? 4 : 6);
                const bool bold = list->GetItemState(item, TVIS_BOLD, c) & TVIS_BOLD;
                if (list->CutText(text, room, bold) != text)
                    Add(where, list, QStringLiteral("<cell> ") + text, TextWidth(QFontMetrics(list->font()), text),
                        room);
            }
        }
    }

    std::vector<QString> exceptions_;
    std::vector<QString> scrollExceptions_;
    std::vector<QString> headingExceptions_;
    std::vector<QString> cellExceptions_;
    std::string fontClass_;
    std::function<QFont(const QPushButton*)> font_;
    std::vector<Offender> offenders_;
    bool noHorizontal_ = false;
};

} // namespace layoutcheck
