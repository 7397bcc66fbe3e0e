// The statistics pane at the bottom of the main window: CFormViewPaneBack is the pane's content,
// which CFormViewPane, a tab view of the seven monitoring views, fills. The tabs keep fixed
// indexes (0 current faults, 1 marked parameters, 2 status of all drives, 3 state history, 4 fault
// history, 5 alarm handling, 6 power cells), so they cannot be dragged into another order. Which
// tabs are shown is kept in setting.ini, section [Window]: "pane_<i>" is "true" for a shown tab
// (exactly that text; anything else hides it), and "pane_active" is the tab last shown and
// activated through ShowAndActivateTab. "pane_active" is written and read but not applied.
//
// Each tab holds the view that its family installed through shellviews::SetStatisticsTabMaker,
// else the shell's stand-in. Hidden tabs keep their views, which keep receiving updates.
#pragma once

#include "ShellViews.h"

#include <QTabWidget>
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

class CFormViewPane : public QTabWidget, public IStatisticsPane {
    Q_OBJECT

public:
    explicit CFormViewPane(QWidget* parent = nullptr);
    ~CFormViewPane() override;

    // The caption key of a tab, null outside 0..6.
    static const char* TabKey(int tab);

    // The pane's content in the docking pane: the back that holds this tab view.
    QWidget* Widget() override;
    void ShowTab(int tab) override;
    void HideTab(int tab) override;
    void ShowAndActivateTab(int tab) override;
    bool IsTabVisible(int tab) const override;
    void RestoreTabs() override;
    void HideAllTabs() override;

    // The view of a tab (null outside 0..6).
    QWidget* TabView(int tab) const;

private:
    static bool Valid(int tab) { return tab >= 0 && tab < kTabCount; }
};

// The pane while it exists, else null.
CFormViewPane* GetStatisticsPane();
