// What the control-panel tests share: the real panel made by the main frame for a project opened
// through it, and clicks on its drive list and buttons.
#pragma once

#include "DispatchTestSupport.h"
#include "MonitorTestViews.h"
#include "TreeListCtrl.h"
#include "ViewControl.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace paneltest {

using namespace dispatchtest;

// The main frame builds the real panel and the real statistics views while this lives.
class MonitorViewsInstalled {
public:
    MonitorViewsInstalled() { InstallMonitorViews(); }
    ~MonitorViewsInstalled()
    {
        PlaceholderMakers().control = nullptr;
        InstallStatisticsViews(false);
    }
};

inline CViewControl* ThePanel() { return dynamic_cast<CViewControl*>(shellviews::Control()); }

// Brings the panel's child frame to the front, so that it is shown and takes clicks.
inline void ShowPanel(CMainFrame* frame)
{
    QMdiSubWindow* sub = frame->ControlFrame();
    if (!sub)
        return;
    if (QMdiArea* area = sub->mdiArea())
        area->setActiveSubWindow(sub);
    sub->showMaximized();
    frame->show();
    frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    Settle();
}

// A point of row `row` in the list's viewport: on its check box, or right of its text.
inline QPoint RowPoint(CViewControl* panel, int row, bool checkBox)
{
    CTreeListCtrl* list = panel->DriveList();
    const HTREEITEM item = panel->RowItem(row);
    list->EnsureVisible(item);
    RECT r{};
    list->GetItemRect(item, &r, 0);
    const int y = (r.top + r.bottom) / 2;
    if (!checkBox)
        return QPoint(list->viewport()->width() - 4, y);
    for (int x = 0; x < 80; ++x) {
        std::uint32_t flags = 0;
        if (list->HitTest(QPoint(x, y), &flags) == item && (flags & TVHT_ONITEMSTATEICON))
            return QPoint(x + 2, y);
    }
    ADD_FAILURE() << "row " << row << " shows no check box";
    return QPoint(-1, -1);
}

// A click on the row's check box: toggles its tick.
inline void ClickTick(CViewControl* panel, int row)
{
    QTest::mouseClick(panel->DriveList()->viewport(), Qt::LeftButton, {}, RowPoint(panel, row, true));
}

// A click on the row beside its text: leaves the ticks as they are.
inline void ClickRow(CViewControl* panel, int row)
{
    QTest::mouseClick(panel->DriveList()->viewport(), Qt::LeftButton, {}, RowPoint(panel, row, false));
}

inline bool Ticked(CViewControl* panel, int row) { return panel->DriveList()->GetCheck(panel->RowItem(row)); }

// Ticks exactly these rows by clicking their check boxes.
inline void TickOnly(CViewControl* panel, std::initializer_list<int> rows)
{
    const int count = static_cast<int>(panel->DriveList()->GetCount());
    for (int row = 0; row < count; ++row) {
        const bool want = std::find(rows.begin(), rows.end(), row) != rows.end();
        if (Ticked(panel, row) != want)
            ClickTick(panel, row);
    }
}

inline void Click(CViewControl* panel, int id)
{
    QPushButton* button = panel->Button(id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isVisible()) << "button " << id << " is hidden";
    ASSERT_TRUE(button->isEnabled()) << "button " << id << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

inline QString LabelOf(CViewControl* panel, int id) { return panel->LabelText(id); }

// The controls of a list that the panel shows.
inline std::vector<int> Shown(CViewControl* panel, std::initializer_list<int> ids)
{
    std::vector<int> out;
    for (int id : ids)
        if (QWidget* w = panel->Control(id); w && w->isVisible())
            out.push_back(id);
    return out;
}

// The messages asked since `from`, by text.
inline std::vector<QString> AskedSince(const CScriptedMessageBox& box, std::size_t from)
{
    std::vector<QString> out;
    for (std::size_t i = from; i < box.Asked().size(); ++i)
        out.push_back(box.Asked()[i].text);
    return out;
}

} // namespace paneltest
