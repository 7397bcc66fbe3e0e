// The parameter window as the main frame makes it, until the tab window of its own exists: the
// shell's stand-in for the window (which keeps its tab bookkeeping) with the real parameter editor
// as its tab 0 and the real modified-parameter log as its tab 1. The editor is given the window's
// drive (built, then refreshed) and the drive's value changes.
//
// While it exists the window also completes the drives' dependent-limit checks that ended in range:
// without a group page of the parameter's group, the value goes through the write path like a
// direct edit (stored, written, logged) and the written cells are painted.
#pragma once

#include "Machine.h"
#include "ShellPlaceholders.h"

class CFormviewParaEdit;
class CFormviewModifyPara;

class CParaTabHost : public CPlaceholderParaTabView, public IMachineViews {
    Q_OBJECT

public:
    CParaTabHost(QWidget* parent, const QString& model, const QString& version);
    ~CParaTabHost() override;

    void SetMachine(CMachine* machine) override;
    void UpdateValues(int code) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    bool ApplyCheckedValue(CMachine* machine, int group, int index, const QString& oldText,
                           const QString& newText) override;

    CFormviewParaEdit* Editor() const { return editor_; }
    CFormviewModifyPara* ModifyLog() const { return log_; }

private:
    CFormviewParaEdit* editor_ = nullptr;
    CFormviewModifyPara* log_ = nullptr;
};

// The views of the parameter family made for the main frame; the other views stay the shell's
// stand-ins.
class CParamViewFactory : public CPlaceholderViewFactory {
public:
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override;
};
