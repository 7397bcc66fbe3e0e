/*
 * Shows a print preview and draws its page on request. The preview dialog asks for a page through
 * DrawPage, which sets up the scale and passes the painter to the draw function or, without one,
 * to the notify window as an event. Closing the dialog ends in OnFinished, which tells that
 * window.
 */
#include "SevFrame.h"

#include "KXLanHandle.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

CSevFrame::CSevFrame(int printerFlag, const QPrinter* printerSetup, const CKXLanHandle* lan, DrawFunc draw, void* owner,
                     QObject* second, int option)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_draw(draw), m_owner(owner)
{
    (void)second;
    (void)option;
    // Without a flag or a set-up, the printer stays as constructed.
    if (printerFlag && printerSetup) {
        m_printer->setPrinterName(printerSetup->printerName());
        m_printer->setPageLayout(printerSetup->pageLayout());
        m_printer->setColorMode(printerSetup->colorMode());
    }
    m_preview = new QPrintPreviewDialog(m_printer.get());
    // The dialog survives closing, so ShowWindow can show it again.
    m_preview->setAttribute(Qt::WA_DeleteOnClose, false);
    if (lan)
        m_preview->setWindowTitle(lan->LoadIniString(QStringLiteral("IDS_OSC_TOOL_PRINTPRE_Str")));
    connect(m_preview, &QPrintPreviewDialog::paintRequested, this, &CSevFrame::DrawPage);
    connect(m_preview, &QDialog::finished, this, &CSevFrame::OnFinished);
}

CSevFrame::~CSevFrame()
{
    if (m_preview) {
        // Disconnecting first keeps the deletion from calling back into this half-destroyed frame.
        // The preview goes before m_printer, which it uses.
        disconnect(m_preview, nullptr, this, nullptr);
        delete m_preview;
    }
}

void CSevFrame::ShowWindow()
{
    m_bClosed = false;
    m_preview->show();
}

void CSevFrame::Close() { m_preview->reject(); }

void CSevFrame::DrawPage(QPrinter* printer)
{
    QPainter dc;
    if (!printer || !dc.begin(printer))
        return;
    // One unit is 1/96 inch: a window of 800 x 560 on a viewport of as many device pixels.
    const int dpiX = printer->logicalDpiX();
    const int dpiY = printer->logicalDpiY();
    dc.setWindow(0, 0, 800, 560);
    // At 600 dpi the viewport is 5000 x 3500 pixels, and a printable width of 4800 pixels becomes
    // 768 units.
    dc.setViewport(0, 0, 800 * dpiX / 96, 560 * dpiY / 96);
    const QRect device = printer->pageLayout().paintRectPixels(printer->resolution());
    tagPreviewPrintInfo info;
    info.rectDraw = QRect(0, 0, device.width() * 96 / dpiX, device.height() * 96 / dpiY);
    if (m_draw) {
        m_draw(&dc, &info, m_owner);
    } else if (m_pNotifyWnd) {
        // sendEvent returns only after delivery, so the event and the painter may live on the
        // stack.
        CPreviewDrawEvent event(&dc, &info);
        QCoreApplication::sendEvent(m_pNotifyWnd, &event);
    }
    dc.end();
}

void CSevFrame::OnFinished()
{
    // Set before the event is sent, so the receiver already finds the frame closed.
    m_bClosed = true;
    if (m_pNotifyWnd) {
        QEvent event(static_cast<QEvent::Type>(WM_PREVIEW_CLOSED));
        QCoreApplication::sendEvent(m_pNotifyWnd, &event);
    }
}
