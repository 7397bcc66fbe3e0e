// A shown CTreeListCtrl on the offscreen platform with an owner that records notifications.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "TreeListCtrl.h"

#include <memory>

constexpr std::uint32_t kDialogStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT;

class Widget : public ::testing::Test {
protected:
    // Call this before any other helper, since ctrl is null until then. A failed ASSERT_TRUE
    // leaves only this function, so the calling test carries on.
    void Make(std::uint32_t style, std::uint32_t ex = 0x000F0000, QSize size = QSize(400, 300))
    {
        ctrl = std::make_unique<CTreeListCtrl>(nullptr, style, 125);
        ctrl->resize(size);
        ctrl->SetExtendedStyle(ex);
        ctrl->SetUserDataSize(256);
        ctrl->SetNotifyHandler([this](NMTREEVIEWW& nm) -> LRESULT {
            // The copy is taken before the answer runs, so the log shows each notification as it
            // was sent, without the text or other fields an answer fills in.
            log.push_back(nm);
            return answer ? answer(nm) : 0;
        });
        // Time comes from the member, so a test advances it by changing now instead of waiting.
        ctrl->SetClock([this] { return now; });
        ctrl->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl.get()));
    }

    void Columns(std::initializer_list<int> widths)
    {
        int i = 0;
        for (int w : widths) {
            ctrl->InsertColumn(i, QString("col%1").arg(i), LVCFMT_LEFT, w);
            ++i;
        }
    }

    // Point in viewport coordinates on a part of a cell, checked by the control's own hit test.
    QPoint At(HTREEITEM item, int column, std::uint32_t wantFlags, int dx = 3)
    {
        // The point lies dx pixels right of the cell's left edge, at mid-height: left 100 and dx 3
        // give x 103. Only the low 24 flag bits are compared.
        RECT r;
        EXPECT_EQ(ctrl->GetItemRect(item, column, &r, 0x81), 1);
        QPoint p(r.left + dx, (r.top + r.bottom) / 2);
        std::uint32_t flags = 0;
        EXPECT_EQ(ctrl->HitTest(p, &flags), item);
        EXPECT_EQ(flags & 0xFFFFFF, wantFlags & 0xFFFFFF) << "at " << p.x() << "," << p.y();
        return p;
    }

    QPoint Button(HTREEITEM item)
    {
        RECT r;
        ctrl->GetItemRect(item, &r, 0);
        // The item must exist, because its level is read without a null check. Each level shifts
        // the button by one indent, so level 2 with an indent of 20 gives 40 plus the button
        // centre.
        const TreeListItem* it = ctrl->Data().Item(item);
        QPoint p(it->level * ctrl->GetIndent() + ctrl->Data().ButtonCentre(), (r.top + r.bottom) / 2);
        std::uint32_t flags = 0;
        EXPECT_EQ(ctrl->HitTest(p, &flags), item);
        EXPECT_EQ(flags, TVHT_ONITEMBUTTON);
        return p;
    }

    std::vector<int> Codes() const
    {
        std::vector<int> c;
        // Focus and key-down notifications are skipped so that expected sequences need not list
        // them; log still holds them.
        for (const auto& nm : log)
            if (nm.code != NM_SETFOCUS && nm.code != NM_KILLFOCUS && nm.code != TVN_KEYDOWN)
                c.push_back(nm.code);
        return c;
    }

    QWidget* vp() { return ctrl->viewport(); }

    std::unique_ptr<CTreeListCtrl> ctrl;
    std::vector<NMTREEVIEWW> log;
    std::function<LRESULT(NMTREEVIEWW&)> answer;
    qint64 now = 5000000;
};
