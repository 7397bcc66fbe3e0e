// The oscilloscope page: the plot with its axes, grid, curves and cursors over the page colour,
// and the legend of the shown channels below it, in units of 1/96 inch. The view's printing and
// the print preview draw it with the same painter code; the screen plot keeps its geometry.
#include "FormviewOsciView.h"
#include "PrintView.h"
#include "SoftSettings.h"
#include "TrendDraw.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include <cmath>

namespace {

// The print dialog the print command shows; tests replace it.
OsciPrintDialogFunc g_printDialog = nullptr;

bool ShowPrintDialog(QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    return dialog.exec() == QDialog::Accepted;
}

int ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

} // namespace

void SetOsciPrintDialogFunc(OsciPrintDialogFunc func) { g_printDialog = func; }

QFont CFormviewOsciView::PageFont() const
{
    // The view's font at the size it has on a screen of 96 dots per inch, so that the page's units
    // and the font's measure agree on any printer.
    QFont page = font();
    if (page.pixelSize() <= 0)
        page.setPixelSize(std::max(1, static_cast<int>(std::lround(page.pointSizeF() * 96.0 / 72.0))));
    return page;
}

int CFormviewOsciView::LegendLineHeight() const
{
    const QFont page = PageFont();
    const QFontMetrics fm(page);
    // The cell with its internal leading (the cell less the em), as the legend's rows are.
    const int leading = std::max(0, fm.height() - page.pixelSize());
    return fm.height() + leading;
}

int CFormviewOsciView::GetLegendTop() const
{
    int shown = 0;
    const COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        if (set->aChannel[i].bUsed && set->aChannel[i].bShown)
            ++shown;
    return m_rcPrint.y() + m_rcPrint.height() - (shown + 2) * LegendLineHeight() - 10;
}

void CFormviewOsciView::DrawPage(QPainter* dc, const QRect& page, bool printing)
{
    // The read-outs of the legend take the cursors' stored samples from here on.
    m_trend.SetPrinting(1);
    if (!dc || (printing && m_bRunning.load()))
        return;
    const QRect client = rect();
    const QRect screenPlot = m_rcPlot;
    m_rcPrint = OsciClampedPageRect(page, ScreenWidth());
    const int legendTop = GetLegendTop();
    m_rcPlot = OsciPagePlotRect(m_rcPrint, legendTop);
    const int w = m_rcPrint.width();
    const int h = m_rcPrint.height();
    m_trend.SetPlotRect(m_rcPlot.x(), m_rcPlot.y(), m_rcPlot.x() + m_rcPlot.width(), m_rcPlot.y() + m_rcPlot.height(),
                        m_rcPrint.x(), m_rcPrint.y(), m_rcPrint.x() + w, m_rcPrint.y() + h);

    if (w > 0 && h > 0) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter mem(&image);
        const QColor pageColour = TrendColor(GetOsciColor2());
        mem.fillRect(QRect(0, 0, w, legendTop - m_rcPrint.y()), pageColour);
        mem.fillRect(m_rcPlot, TrendColor(GetOsciColor1()));
        mem.setBackground(pageColour);
        mem.setBackgroundMode(Qt::OpaqueMode);
        m_trend.DrawTimeAxis(&mem, 1);
        m_trend.DrawFrame(&mem, 1);
        m_trend.DrawValueAxes(&mem, 1);
        m_trend.DrawGrid(&mem);
        m_trend.DrawCurves(&mem);
        m_trend.DrawCursors(&mem, 1);
        mem.end();
        dc->drawImage(m_rcPrint.topLeft(), image);
        dc->save();
        dc->setFont(PageFont());
        dc->setPen(QPen(TrendColor(GetOsciColor3()), 0));
        m_trend.DrawLegend(dc, legendTop);
        dc->restore();
    }

    m_rcPlot = screenPlot;
    m_trend.SetPlotRect(m_rcPlot.x(), m_rcPlot.y(), m_rcPlot.x() + m_rcPlot.width(), m_rcPlot.y() + m_rcPlot.height(),
                        client.x(), client.y(), client.x() + client.width(), client.y() + client.height());
    ++m_nPagesDrawn;
}

void CFormviewOsciView::PreparePrinter(QPrinter& printer) const
{
    const CPrintView* defaults = CPrintView::getPointStaticPrintView();
    if (defaults->GetInfoFlag())
        defaults->ApplyDefaults(printer);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setFromTo(1, 1);
}

void CFormviewOsciView::PrintPage(QPrinter& printer)
{
    QPainter dc;
    if (dc.begin(&printer)) {
        // One unit is 1/96 inch on the device.
        const int dpiX = printer.logicalDpiX();
        const int dpiY = printer.logicalDpiY();
        dc.setWindow(0, 0, 800, 560);
        dc.setViewport(0, 0, 800 * dpiX / 96, 560 * dpiY / 96);
        const QRect device = printer.pageLayout().paintRectPixels(printer.resolution());
        DrawPage(&dc, QRect(0, 0, device.width() * 96 / dpiX, device.height() * 96 / dpiY), true);
        dc.end();
    }
    OnEndPrinting();
}

void CFormviewOsciView::OnPrintCommand()
{
    if (m_bRunning.load())
        return;
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    const OsciPrintDialogFunc ask = g_printDialog ? g_printDialog : &ShowPrintDialog;
    if (!ask(printer, this))
        return;
    PrintPage(printer);
}

void CFormviewOsciView::OnEndPrinting()
{
    m_trend.SetPrinting(0);
    // The screen's plot is drawn again with its own geometry.
    m_bBackDirty = true;
    update();
}
