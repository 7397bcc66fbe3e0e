// The print preview frame of the program's printed pages: a preview window (over Qt's print
// preview dialog) that asks its owner for the page whenever it needs it, can print the page from
// there, and tells a notification window when it closes.
//
// The page is drawn through the draw callback, or, without one, by a WM_PREVIEW_DRAW event sent to
// the notification window. Either way the painter's units are 1/96 inch and the drawing rectangle
// is the page's printable area in those units. Closing the frame sends WM_PREVIEW_CLOSED.
//
// Threads: the UI thread.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <memory>

class CKXLanHandle;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// The events the frame sends to its notification window; their numbers are those of the messages
// they stand for (WM_USER + 1003 to 1006), which lie in Qt's range of user events.
inline constexpr int WM_PREVIEW_DRAW = 0x0400 + 1003;
inline constexpr int WM_PREVIEW_QUERY = 0x0400 + 1004;
inline constexpr int WM_PREVIEW_CLOSED_SHOW = 0x0400 + 1005;
inline constexpr int WM_PREVIEW_CLOSED = 0x0400 + 1006;

// What a page drawing is told besides the painter.
struct tagPreviewPrintInfo {
    QRect rectDraw; // the page's drawing rectangle, 1/96 inch
    int nCurPage = 1;
};

// The event of WM_PREVIEW_DRAW: the painter and the page.
class CPreviewDrawEvent : public QEvent {
public:
    CPreviewDrawEvent(QPainter* dc, tagPreviewPrintInfo* info)
        : QEvent(static_cast<QEvent::Type>(WM_PREVIEW_DRAW)), m_dc(dc), m_info(info)
    {}
    QPainter* m_dc;
    tagPreviewPrintInfo* m_info;
    int m_result = 0;
};

class CSevFrame : public QObject {
    Q_OBJECT

public:
    using DrawFunc = void (*)(QPainter* dc, tagPreviewPrintInfo* info, void* owner);

    // printerFlag: the system has a default printer, whose set-up printerSetup holds (copied; null
    // or flag 0: Qt's default printer); lan: the texts of the window's title; draw: the page's
    // callback, called with owner as its third argument; second: unused window of the caller;
    // option: unused.
    CSevFrame(int printerFlag, const QPrinter* printerSetup, const CKXLanHandle* lan, DrawFunc draw, void* owner,
              QObject* second, int option);
    ~CSevFrame() override;

    // The window that is told about drawing and closing.
    QPointer<QObject> m_pNotifyWnd;

    // The printer the preview shows and prints with.
    QPrinter* Printer() const { return m_printer.get(); }
    // The preview window.
    QPrintPreviewDialog* Window() const { return m_preview; }

    void ShowWindow();
    // Draws the page onto a printer (what the preview does each time it needs the page).
    void DrawPage(QPrinter* printer);
    // Closes the window (as the user does).
    void Close();
    bool IsClosed() const { return m_bClosed; }

private:
    void OnFinished();

    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewDialog* m_preview = nullptr;
    DrawFunc m_draw = nullptr;
    void* m_owner = nullptr;
    bool m_bClosed = false;
};
