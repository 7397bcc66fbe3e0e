#include "ParaTabHost.h"

#include "AllParaTabPane.h"

IParaTabView* CParamViewFactory::CreateParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return new CAllParaTabPane(parent, model, version);
}
