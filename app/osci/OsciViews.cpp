#include "OsciViews.h"

#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "ShellViews.h"
#include "TrendFileFormat.h"

#include <QMdiSubWindow>
#include <QSplitter>
#include <QWidget>

namespace {

void ShowTrendText(const QString& text) { KXMessageBox(text, MsgButtons::Ok); }

} // namespace

QWidget* MakeOsciFrameView(QWidget* parent)
{
    auto* splitter = new QSplitter(Qt::Vertical, parent);
    splitter->setObjectName(QStringLiteral("OsciFrameView"));
    splitter->setChildrenCollapsible(false);
    auto* view = new CFormviewOsciView(splitter);
    splitter->addWidget(view);
    splitter->addWidget(new CFormviewOsciListBar(view, splitter));
    splitter->setStretchFactor(0, 6);
    splitter->setStretchFactor(1, 1);
    view->OnInitialUpdate();
    return splitter;
}

namespace {

QMdiSubWindow* MakeFrame() { return MakeOsciFrame(); }

} // namespace

void InstallOsciViews()
{
    shellviews::SetOsciFrameViewMaker(&MakeOsciFrameView);
    shellviews::SetOsciFrameMaker(&MakeFrame);
    SetTrendMessageFunc(&ShowTrendText);
}
