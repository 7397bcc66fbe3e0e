#include "PaneRunParam.h"

#include "ShellViews.h"

#include <QContextMenuEvent>

CPaneRunParam::CPaneRunParam(const QString& title, QWidget* parent) : QDockWidget(title, parent) {}

CPaneRunParam::~CPaneRunParam()
{
    // The view goes with the pane: nobody may reach it afterwards.
    if (view_)
        shellviews::Forget(view_);
}

bool CPaneRunParam::OnCreate()
{
    if (view_)
        return true;
    IShellViewFactory* factory = shellviews::Factory();
    view_ = factory ? factory->CreateRunParamView(this) : nullptr;
    if (!view_)
        return false;
    shellviews::SetRunParam(view_);
    // The dock's layout keeps its widget filling the pane on every resize and in every dock.
    setWidget(view_->Widget());
    view_->Widget()->show();
    return true;
}

void CPaneRunParam::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
