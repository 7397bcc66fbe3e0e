// The views of the parameter family as the program's view factory makes them: the parameter
// window is the tab window of the editor, the log and the group pages, the run-parameter pane
// holds the run list, and the statistics pane's tab 1 the marked parameters.
#pragma once

class IParaTabView;
class IRunParamView;
class QString;
class QWidget;

IParaTabView* MakeParaTabView(QWidget* parent, const QString& model, const QString& version);
IRunParamView* MakeRunParamView(QWidget* parent);
QWidget* MakeMarkedParaView(QWidget* parent);
