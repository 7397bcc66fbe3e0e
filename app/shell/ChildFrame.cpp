/*
 * Gates how an MDI child frame ends: DestroyFrame raises a flag that closeEvent tests, and a close
 * that arrives without it is dropped.
 */
#include "ChildFrame.h"

#include <QCloseEvent>
#include <QMdiArea>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
    setSystemMenu(nullptr); // its Close item would be one more way to ask
}

void CChildFrame::ActivateFrame(Qt::WindowStates show)
{
    QMdiArea* area = mdiArea();
    const QList<QMdiSubWindow*> frames = area ? area->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
    // StackingOrder lists the topmost frame last.
    if (!frames.isEmpty() && frames.last() == this)
        show = Qt::WindowMaximized;
    if (show & Qt::WindowMaximized)
        showMaximized();
    else if (show & Qt::WindowMinimized)
        showMinimized();
    else
        showNormal();
    if (area)
        area->setActiveSubWindow(this);
}

void CChildFrame::DestroyFrame()
{
    // Set before close(), which runs closeEvent at once and would otherwise ignore the request,
    // leaving the frame open.
    destroying_ = true;
    setAttribute(Qt::WA_DeleteOnClose);
    close();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!destroying_) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
