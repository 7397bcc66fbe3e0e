// The views of the parameter family made for the main frame: the parameter window is the tab
// window of the editor, the log and the group pages; the other views stay the shell's stand-ins.
#pragma once

#include "ShellPlaceholders.h"

class CParamViewFactory : public CPlaceholderViewFactory {
public:
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override;
};
