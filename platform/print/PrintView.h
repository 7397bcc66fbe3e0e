// The static print view of the program: it keeps the printer defaults found at start-up and the
// main window, for the pages the program prints and previews (the oscilloscope page).
//
// Threads: the UI thread.
#pragma once

#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPrinter;

// What the print view keeps of a printer's set-up (a QPrinter itself cannot be copied).
struct tagPrinterDefaults {
    QString printerName; // empty: no printer
    QPageLayout pageLayout;
    bool colour = true;
    int resolution = 0; // dots per inch; 0: the printer's own
};

// The printer defaults of the system: printer is set to the default printer and its default page;
// the result is true when the system has a default printer, false when it has none (printer is
// then left as constructed).
bool GetPrinterDeviceDefaults(QPrinter& printer);

class CPrintView {
public:
    // The one print view of the process, created on first use.
    static CPrintView* getPointStaticPrintView();

    // The result of GetPrinterDeviceDefaults and the printer it set up; what is kept is a copy.
    void SetInfoPrinting(int flag, const QPrinter& printer);
    void SetHwnd(QWidget* window) { window_ = window; }

    int GetInfoFlag() const { return flag_; }
    const tagPrinterDefaults& GetPrinterDefaults() const { return defaults_; }
    // The main window while it exists, else null.
    QWidget* GetHwnd() const { return window_.data(); }

    // Sets printer up as the kept defaults say (printer, page layout, colour, resolution).
    void ApplyDefaults(QPrinter& printer) const;

    // Forgets the defaults and the window (the program's exit).
    void Reset();

private:
    CPrintView() = default;

    int flag_ = 0;
    tagPrinterDefaults defaults_;
    QPointer<QWidget> window_;
};
