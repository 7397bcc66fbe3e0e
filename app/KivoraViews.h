// The program's composition: which view class the shell makes for each of its view interfaces.
// main.cpp hands one of these to the shell at start; nothing else decides it.
#pragma once

#include "ShellViews.h"

class CKivoraViews final : public IShellViewFactory {
public:
    // Also connects the families' hooks that are not views: the add-drive dialog of the project
    // commands, the control panel's link settings, the trend files' messages and the channel
    // list's signal properties.
    CKivoraViews();

    IRunParamView* CreateRunParamView(QWidget* parent) override;
    IStatisticsPane* CreateStatisticsPane(QWidget* parent) override;
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override;
    IControlView* CreateControlView(QWidget* parent) override;
    QWidget* CreateOsciFrameView(QWidget* parent) override;
    QMdiSubWindow* CreateOsciFrame() override;
    QWidget* CreateStatisticsTab(int tab, QWidget* parent) override;
};
