// The seven-tab statistics pane as the shell keeps it: a tab window whose tabs hold the views the
// program's view factory makes (IShellViewFactory::CreateStatisticsTab), in their fixed order, and
// which are shown as setting.ini says. The monitoring family's pane builds on it.
#pragma once

#include "ShellViews.h"

#include <QTabWidget>

class CStatisticsPane : public QTabWidget, public IStatisticsPane {
    Q_OBJECT

public:
    // Adds the seven tabs and shows those the settings show.
    explicit CStatisticsPane(QWidget* parent = nullptr);
    ~CStatisticsPane() override;

    // The caption key of a tab, null outside 0..6.
    static const char* TabKey(int tab);

    QWidget* Widget() override { return this; }
    void ShowTab(int tab) override;
    void HideTab(int tab) override;
    void ShowAndActivateTab(int tab) override;
    bool IsTabVisible(int tab) const override;
    void RestoreTabs() override;
    void HideAllTabs() override;

protected:
    static bool Valid(int tab) { return tab >= 0 && tab < kTabCount; }

private:
    static bool SettingShows(int tab);
};
