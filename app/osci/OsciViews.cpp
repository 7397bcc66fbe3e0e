#include "OsciViews.h"

#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "ReportCtrl.h"
#include "ShellViews.h"
#include "SignalProperty.h"
#include "TrendFileFormat.h"

#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

namespace {

void ShowTrendText(const QString& text) { KXMessageBox(text, MsgButtons::Ok); }

// The channel list's double click on a signal's other columns.
bool EditSignalProperties(QWidget*, int channel)
{
    CFormviewOsciView* view = GetActiveOsciView();
    return view && OpenSignalProperty(view, view->m_pListBar, channel) == QDialog::Accepted;
}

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
    SetSignalPropertyHook(&EditSignalProperties);
}
