/*
 * Carries a printer's set-up from one QPrinter to another by way of plain values.
 * GetPrinterDeviceDefaults prepares a printer, SetInfoPrinting copies its settings into the single
 * static view, and ApplyDefaults writes them onto a later printer until Reset clears them.
 */
#include "PrintView.h"

#include <QPrinter>
#include <QPrinterInfo>

bool GetPrinterDeviceDefaults(QPrinter& printer)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    printer.setPrinterName(info.printerName());
    printer.setPageSize(info.defaultPageSize());
    return true;
}

CPrintView* CPrintView::getPointStaticPrintView()
{
    static CPrintView view;
    return &view;
}

void CPrintView::SetInfoPrinting(int flag, const QPrinter& printer)
{
    flag_ = flag;
    defaults_.printerName = printer.printerName();
    defaults_.pageLayout = printer.pageLayout();
    defaults_.colour = printer.colorMode() == QPrinter::Color;
    defaults_.resolution = printer.resolution();
}

void CPrintView::ApplyDefaults(QPrinter& printer) const
{
    // An empty name, an invalid layout or a resolution of 0 leaves the printer's own value; the
    // colour mode is set in every case.
    if (!defaults_.printerName.isEmpty())
        printer.setPrinterName(defaults_.printerName);
    if (defaults_.pageLayout.isValid())
        printer.setPageLayout(defaults_.pageLayout);
    printer.setColorMode(defaults_.colour ? QPrinter::Color : QPrinter::GrayScale);
    if (defaults_.resolution > 0)
        printer.setResolution(defaults_.resolution);
}

void CPrintView::Reset()
{
    flag_ = 0;
    defaults_ = tagPrinterDefaults{};
    window_.clear();
}
