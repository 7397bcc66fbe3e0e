// The statistics pane at the bottom of the main window: CFormViewPaneBack is the pane's content,
// which CFormViewPane, a tab view of the seven monitoring views, fills. The tabs keep fixed
// indexes (0 current faults, 1 marked parameters, 2 status of all drives, 3 state history, 4 fault
// history, 5 alarm handling, 6 power cells), so they cannot be dragged into another order. Which
// tabs are shown is kept in setting.ini, section [Window]: "pane_<i>" is "true" for a shown tab
// (exactly that text; anything else hides it), and "pane_active" is the tab last shown and
// activated through ShowAndActivateTab. "pane_active" is written and read but not applied.
//
// Each tab holds the view that the program's view factory made for it. Hidden tabs keep their views, which keep receiving updates. The tab
// handling itself is the shell's pane's; this one adds the back it sits in and fixed tab order.
#pragma once

#include "StatisticsPane.h"

#include <QWidget>

class CFormViewPane;

class CFormViewPaneBack : public QWidget {
    Q_OBJECT

public:
    explicit CFormViewPaneBack(QWidget* parent = nullptr);
    CFormViewPane* Pane() const { return pane_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CFormViewPane* pane_ = nullptr;
};

class CFormViewPane : public CStatisticsPane {
    Q_OBJECT

public:
    explicit CFormViewPane(QWidget* parent = nullptr);
    ~CFormViewPane() override;

    // The pane's content in the docking pane: the back that holds this tab view.
    QWidget* Widget() override;
    void RestoreTabs() override;

    // The view of a tab (null outside 0..6).
    QWidget* TabView(int tab) const;
};

// The pane while it exists, else null.
CFormViewPane* GetStatisticsPane();
