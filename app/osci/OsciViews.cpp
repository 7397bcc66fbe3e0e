#include "OsciViews.h"

#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "ShellViews.h"
#include "TrendFileFormat.h"

#include <QVBoxLayout>
#include <QWidget>

namespace {

void ShowTrendText(const QString& text) { KXMessageBox(text, MsgButtons::Ok); }

} // namespace

QWidget* MakeOsciFrameView(QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("OsciFrameView"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new CFormviewOsciView(frame);
    layout->addWidget(view, 4);
    layout->addWidget(new CFormviewOsciListBar(view, frame), 3);
    return frame;
}

void InstallOsciViews()
{
    shellviews::SetOsciFrameViewMaker(&MakeOsciFrameView);
    SetTrendMessageFunc(&ShowTrendText);
}
