#include "FormViewFrameOsci.h"

#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "MainFrame.h"
#include "OsciViews.h"

#include <QCloseEvent>
#include <QResizeEvent>
#include <QSplitter>

CFormViewFrameOsci::CFormViewFrameOsci(QWidget* parent) : CChildFrame(parent)
{
    setObjectName(QStringLiteral("OsciFrame"));
}

CFormViewFrameOsci::~CFormViewFrameOsci()
{
    if (CMainFrame* main = GetMainFrame(); main && main->OsciFrame() == this)
        main->ForgetOsciFrame();
}

bool CFormViewFrameOsci::OnCreateClient()
{
    auto* splitter = qobject_cast<QSplitter*>(MakeOsciFrameView(this));
    if (!splitter)
        return false;
    m_wndSplitter = splitter;
    setWidget(splitter);
    return View() && ListBar();
}

CFormviewOsciView* CFormViewFrameOsci::View() const
{
    return m_wndSplitter ? qobject_cast<CFormviewOsciView*>(m_wndSplitter->widget(0)) : nullptr;
}

CFormviewOsciListBar* CFormViewFrameOsci::ListBar() const
{
    return m_wndSplitter ? qobject_cast<CFormviewOsciListBar*>(m_wndSplitter->widget(1)) : nullptr;
}

void CFormViewFrameOsci::FullScreenRows(int clientHeight, int* plot, int* list)
{
    *plot = clientHeight * 4 / 7;
    *list = clientHeight * 3 / 7;
}

void CFormViewFrameOsci::DivideRowsForFullScreen()
{
    if (!m_wndSplitter)
        return;
    int plot = 0;
    int list = 0;
    FullScreenRows(m_wndSplitter->height(), &plot, &list);
    m_wndSplitter->setSizes({plot, list});
}

CFormViewFrameOsci* CFormViewFrameOsci::Of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = qobject_cast<const CFormViewFrameOsci*>(w))
            return const_cast<CFormViewFrameOsci*>(frame);
    return nullptr;
}

void CFormViewFrameOsci::closeEvent(QCloseEvent* event)
{
    CChildFrame::closeEvent(event);
    // The frame goes: no datagram may reach the view from now on, while the drives still exist.
    if (event->isAccepted())
        if (CFormviewOsciView* view = View())
            view->OnFrameClosing();
}

void CFormViewFrameOsci::resizeEvent(QResizeEvent* event)
{
    CChildFrame::resizeEvent(event);
    // The plot takes 6/7 of the height the frame opens with. A frame is resized while hidden, first
    // at the document area's default window size, so the rows follow every such size and stay as
    // the user leaves them once the frame has been seen.
    if (!m_bRowsSet && m_wndSplitter && m_wndSplitter->height() > 0) {
        m_bRowsSet = isVisible();
        const int h = m_wndSplitter->height();
        m_wndSplitter->setSizes({h * 6 / 7, h - h * 6 / 7});
    }
}

CFormViewFrameOsci* MakeOsciFrame()
{
    auto* frame = new CFormViewFrameOsci;
    if (!frame->OnCreateClient()) {
        delete frame;
        return nullptr;
    }
    return frame;
}
