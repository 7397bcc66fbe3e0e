// The parameter family's views in the placeholders' program of the tests.
#pragma once

#include "ParaTabHost.h"
#include "ShellPlaceholders.h"

// The real parameter window and run-parameter view; the other views stay the stand-ins (or what
// the tests set in PlaceholderMakers()).
class CParamViewFactory : public CPlaceholderViewFactory {
public:
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override
    {
        return MakeParaTabView(parent, model, version);
    }
    IRunParamView* CreateRunParamView(QWidget* parent) override { return MakeRunParamView(parent); }
};

// The statistics pane's tab 1 holds the marked-parameters list (false: the stand-in again).
inline void InstallMarkedParaView(bool install = true)
{
    PlaceholderMakers().statisticsTabs[1] = install ? &MakeMarkedParaView : nullptr;
}
