// The views of the parameter family made for the main frame: the parameter window is the tab
// window of the editor, the log and the group pages, and the run-parameter pane holds the run
// list; the other views stay the shell's stand-ins.
#pragma once

#include "ShellPlaceholders.h"

class CParamViewFactory : public CPlaceholderViewFactory {
public:
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override;
    IRunParamView* CreateRunParamView(QWidget* parent) override;
};

// Makes the statistics pane put the marked-parameters list into its tab 1 (false: the
// placeholder again).
void InstallMarkedParaView(bool install = true);
