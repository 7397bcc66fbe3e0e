#include "ParaTabHost.h"

#include "AllParaTabPane.h"
#include "FormViewRunParam.h"
#include "FormViewSelectPara.h"

namespace {

constexpr int kMarkedTab = 1;

QWidget* MakeMarkedParaView(QWidget* parent) { return new CFormViewSelectPara(parent); }

} // namespace

IParaTabView* CParamViewFactory::CreateParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return new CAllParaTabPane(parent, model, version);
}

IRunParamView* CParamViewFactory::CreateRunParamView(QWidget* parent) { return new CFormViewRunParam(parent); }

void InstallMarkedParaView(bool install)
{
    shellviews::SetStatisticsTabMaker(kMarkedTab, install ? &MakeMarkedParaView : nullptr);
}
