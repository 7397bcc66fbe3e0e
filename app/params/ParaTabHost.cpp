#include "ParaTabHost.h"

#include "FormviewParaEdit.h"

#include <QBoxLayout>

CParaTabHost::CParaTabHost(QWidget* parent, const QString& model, const QString& version)
    : CPlaceholderParaTabView(parent, model, version)
{
    editor_ = new CFormviewParaEdit(this);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, editor_, 1);
}

CParaTabHost::~CParaTabHost() = default;

void CParaTabHost::SetMachine(CMachine* machine)
{
    CPlaceholderParaTabView::SetMachine(machine);
    editor_->LoadMachine(machine);
    editor_->RefreshDisplay();
}

void CParaTabHost::UpdateValues(int code)
{
    CPlaceholderParaTabView::UpdateValues(code);
    editor_->UpdateValues(code);
}

void CParaTabHost::ReleaseMachine(CMachine* gone, CMachine* next)
{
    CPlaceholderParaTabView::ReleaseMachine(gone, next);
    if (gone && editor_->GetMachine() == gone) {
        editor_->LoadMachine(next);
        if (next)
            editor_->RefreshDisplay();
    }
}

IParaTabView* CParamViewFactory::CreateParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return new CParaTabHost(parent, model, version);
}
