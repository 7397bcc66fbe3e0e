// A core with an owner that records every notification and answers through a test's function.
#pragma once

#include <gtest/gtest.h>

#include "TreeListData.h"

#include <vector>

// Runs each test against a real core, d, whose notify hook is the fixture itself. The hook copies
// a notification into log and then asks the test's answer function, where 0 means no objection and
// stands in while answer is empty. Tests build a tree with the helpers, clear log where earlier
// traffic would disturb them, act on d, and compare trees as joined texts.
class TreeListFixture : public ::testing::Test {
protected:
    explicit TreeListFixture(std::uint32_t style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT) : d(style, 125)
    {
        d.SetNotifyHook([this](NMTREEVIEWW& nm) -> LRESULT {
            // The copy is taken before answer runs, so log shows the notification as sent, without
            // the answer's edits. If answer calls back into d, the nested notifications land after
            // this one.
            log.push_back(nm);
            return answer ? answer(nm) : 0;
        });
    }

    HTREEITEM Add(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST, LPARAM lp = 0)
    {
        TVINSERTSTRUCTW ins;
        ins.hParent = parent;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = text;
        ins.item.lParam = lp;
        return d.InsertItem(ins);
    }

    QString Text(HTREEITEM h, int column = 0)
    {
        TVITEMW it;
        it.mask = TVIF_TEXT | TLIF_SUBITEM | TLIF_TEXTPTR;
        it.hItem = h;
        // With TLIF_SUBITEM in the mask, cChildren carries the column number instead of a child
        // count.
        it.cChildren = column;
        return d.GetItem(it) ? it.pszText : QStringLiteral("<none>");
    }

    bool SetText(HTREEITEM h, int column, const QString& text)
    {
        TVITEMW it;
        it.mask = TVIF_TEXT | TLIF_SUBITEM;
        it.hItem = h;
        it.cChildren = column;
        it.pszText = text;
        return d.SetItem(it) == 1;
    }

    // Texts of the children in sibling order, joined by spaces.
    QString Children(HTREEITEM parent = TVI_ROOT)
    {
        QStringList out;
        for (HTREEITEM h = d.GetNextItem(parent, TVGN_CHILD); h; h = d.GetNextItem(h, TVGN_NEXT))
            out << Text(h);
        return out.join(' ');
    }

    // Texts of the rows in row order.
    QString Rows()
    {
        QStringList out;
        for (int r = 0; r < d.GetRowCount(); ++r)
            out << Text(d.GetItemOfRow(r));
        return out.join(' ');
    }

    std::vector<int> Codes() const
    {
        std::vector<int> c;
        for (const auto& nm : log)
            c.push_back(nm.code);
        return c;
    }

    TreeListData d;
    std::vector<NMTREEVIEWW> log;
    std::function<LRESULT(NMTREEVIEWW&)> answer;
};
