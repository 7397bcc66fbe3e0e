// The run-parameter pane of the main window: a docking pane whose only content is the
// run-parameter view, which fills it whatever its size or dock. The view is made by the view
// factory when the pane is created and registered as the program's run-parameter view for as long
// as the pane exists. A context-menu request on the pane shows nothing.
#pragma once

#include <QDockWidget>

class IRunParamView;

class CPaneRunParam : public QDockWidget {
    Q_OBJECT

public:
    explicit CPaneRunParam(const QString& title, QWidget* parent = nullptr);
    ~CPaneRunParam() override;

    // Makes the view and lets it fill the pane; false when none could be made.
    bool OnCreate();

    IRunParamView* View() const { return view_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    IRunParamView* view_ = nullptr;
};
