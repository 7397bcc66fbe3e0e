#include "ParaTabHost.h"

#include "FormviewModifyPara.h"
#include "FormviewParaEdit.h"
#include "ParamViewKit.h"
#include "ParamViews.h"
#include "ParamWritePath.h"

#include <QBoxLayout>

CParaTabHost::CParaTabHost(QWidget* parent, const QString& model, const QString& version)
    : CPlaceholderParaTabView(parent, model, version)
{
    editor_ = new CFormviewParaEdit(this);
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(0, editor_, 1);
    // The real log takes the place of the stand-in the window made.
    delete findChild<CPlaceholderModifyParaView*>();
    log_ = new CFormviewModifyPara(this);
    layout()->addWidget(log_);
    shellviews::SetModifyPara(log_);
    SetMachineViews(this);
}

CParaTabHost::~CParaTabHost()
{
    if (GetMachineViews() == this)
        SetMachineViews(nullptr);
}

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

bool CParaTabHost::ApplyCheckedValue(CMachine* machine, int group, int index, const QString& oldText,
                                     const QString& newText)
{
    if (!machine)
        return false;
    const paramwrite::Result r =
        paramwrite::ApplyCheckedText(machine, group, index, oldText, newText, paramkit::CodeText(group, index));
    if (r.outcome != paramwrite::Outcome::Written)
        return true;
    // The cells of the drive the views show.
    if (editor_->GetMachine() == machine)
        editor_->MarkWritten(group, index);
    if (IGroupPageView* page = GetGroupPage(group))
        page->MarkWritten(group, index);
    if (IMarkedParaView* marked = GetFormViewSelectPara())
        marked->MarkWritten(group, index);
    return true;
}

IParaTabView* CParamViewFactory::CreateParaTabView(QWidget* parent, const QString& model, const QString& version)
{
    return new CParaTabHost(parent, model, version);
}
