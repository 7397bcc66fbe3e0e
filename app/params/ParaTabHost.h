// The parameter window as the main frame makes it, until the tab window of its own exists: the
// shell's stand-in for the window (which keeps its tab bookkeeping and the log's stand-in) with the
// real parameter editor as its tab 0. The editor is given the window's drive (built, then
// refreshed) and the drive's value changes.
#pragma once

#include "ShellPlaceholders.h"

class CFormviewParaEdit;

class CParaTabHost : public CPlaceholderParaTabView {
    Q_OBJECT

public:
    CParaTabHost(QWidget* parent, const QString& model, const QString& version);
    ~CParaTabHost() override;

    void SetMachine(CMachine* machine) override;
    void UpdateValues(int code) override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    CFormviewParaEdit* Editor() const { return editor_; }

private:
    CFormviewParaEdit* editor_ = nullptr;
};

// The views of the parameter family made for the main frame; the other views stay the shell's
// stand-ins.
class CParamViewFactory : public CPlaceholderViewFactory {
public:
    IParaTabView* CreateParaTabView(QWidget* parent, const QString& model, const QString& version) override;
};
