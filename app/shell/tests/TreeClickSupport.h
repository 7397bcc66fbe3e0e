// Where a test clicks and types on a row of a tree list, as a user does: the centre of a cell, a
// part of the row (its check box, its picture) found the way the tree hit-tests it, and a text
// typed into a cell's edit box.
#pragma once

#include "ShellTestSupport.h"
#include "TreeListCtrl.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>

namespace treeclick {

// The centre of a cell, scrolled into view.
inline QPoint CellCentre(CTreeListCtrl* tree, HTREEITEM item, int column)
{
    tree->EnsureVisible(item, column);
    shelltest::Settle();
    RECT r;
    EXPECT_TRUE(tree->GetItemRect(item, column, &r, 0x80));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

inline void ClickCell(CTreeListCtrl* tree, HTREEITEM item, int column)
{
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(tree, item, column));
    shelltest::Settle();
}

// Clicks the part of the row's first cell that hit-tests as `part` (TVHT_ONITEMSTATEICON,
// TVHT_ONITEMICON), `into` pixels from where the part begins.
inline void ClickRowPart(CTreeListCtrl* tree, HTREEITEM item, std::uint32_t part, int into)
{
    ASSERT_NE(item, 0u);
    tree->EnsureVisible(item, 0);
    shelltest::Settle();
    RECT r;
    ASSERT_TRUE(tree->GetItemRect(item, 0, &r, 0x80));
    const int y = (r.top + r.bottom) / 2;
    for (int x = r.left; x < r.right; ++x) {
        std::uint32_t flags = 0;
        if (tree->HitTest(QPoint(x, y), &flags) == item && (flags & part)) {
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x + into, y));
            shelltest::Settle();
            return;
        }
    }
    ADD_FAILURE() << "the row has no such part";
}

// Clicks a cell, opens its edit box, replaces the text and presses Enter.
inline void TypeInCell(CTreeListCtrl* tree, HTREEITEM item, int column, const QString& text)
{
    ASSERT_NE(item, 0u);
    ClickCell(tree, item, column);
    QLineEdit* edit = tree->EditLabel(item, column);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
    shelltest::Settle();
}

} // namespace treeclick
