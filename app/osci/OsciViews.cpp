/*
 * Builds the plot view and the list bar in one vertical splitter and connects two callbacks: trend
 * messages go to a message box, and signal edits to the property dialog.
 */
#include "OsciViews.h"

#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "ReportCtrl.h"
#include "SignalProperty.h"
#include "TrendFileFormat.h"

#include <QDialog>
#include <QSplitter>
#include <QWidget>

namespace {

void ShowTrendText(const QString& text) { KXMessageBox(text, MsgButtons::Ok); }

// The channel list's double click on a signal's other columns.
bool EditSignalProperties(QWidget*, int channel)
{
    CFormviewOsciView* view = GetActiveOsciView();
    // True only for an accepted dialog; the channel list then recolours the row and redraws the
    // plot.
    return view && OpenSignalProperty(view, view->m_pListBar, channel) == QDialog::Accepted;
}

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
    // Called last, when both panes are already in the splitter.
    view->OnInitialUpdate();
    return splitter;
}

void InstallOsciHooks()
{
    SetTrendMessageFunc(&ShowTrendText);
    SetSignalPropertyHook(&EditSignalProperties);
}
