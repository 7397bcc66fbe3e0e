/*
 * Runs print previews of the oscilloscope and closes itself once a preview has been closed.
 * Showing the dialog or calling DoModal starts a timer whose first tick opens a preview frame. The
 * frame gets its pages through the callback or a draw event, both ending in the active view's
 * DrawPage. A closing event only sets a flag; the next tick frees closed frames, stops the timer
 * and rejects the dialog.
 */
#include "DlgPrintPre.h"

#include "FormviewOsciView.h"
#include "KivoraApp.h"
#include "ModelTexts.h"
#include "OsciUiHelpers.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTimerEvent>

namespace {

using osciui::Text;

} // namespace

// The owner has to be the CDlgPrintPre that OpenPreview passed, since the cast from void* is not
// checked.
void PrintPreviewDrawCallback(QPainter* dc, tagPreviewPrintInfo* info, void* owner)
{
    if (owner)
        static_cast<CDlgPrintPre*>(owner)->DrawPage(dc, info);
}

CDlgPrintPre::CDlgPrintPre(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPrintPre"));
    setProperty("ctrlId", kDialogId);
    setWindowTitle(Text("IDS_OSC_TOOL_PRINTPRE_Str"));
    auto* layout = new QHBoxLayout(this);
    auto* preview = new QPushButton(Text("IDD449_1178"), this);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setProperty("ctrlId", kPreviewButton);
    auto* close = new QPushButton(Text("IDD449_1142"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setProperty("ctrlId", kCloseButton);
    layout->addWidget(preview);
    layout->addWidget(close);
    connect(preview, &QPushButton::clicked, this, &CDlgPrintPre::OnBnClickedPreview);
    connect(close, &QPushButton::clicked, this, &CDlgPrintPre::OnBnClickedClose);
}

// Tells the view once that printing has ended, however many previews were opened.
CDlgPrintPre::~CDlgPrintPre()
{
    if (CFormviewOsciView* view = GetActiveOsciView())
        view->OnEndPrinting();
}

void CDlgPrintPre::StartTimer()
{
    // An id of 0 means that no timer runs. Both DoModal and showEvent come here, and without the
    // test the second call would ask for another preview.
    if (m_nTimerId == 0) {
        m_bOpenPending = 1;
        m_bPreviewClosed = 0;
        m_nTimerId = startTimer(kTimerPeriod);
    }
}

void CDlgPrintPre::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    StartTimer();
}

// Does not show the dialog, so it has to start the timer itself; otherwise nothing would open and
// the loop would wait. The loop ends with the finished signal that reject() causes.
int CDlgPrintPre::DoModal()
{
    StartTimer();
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::DialogExec);
    return result();
}

void CDlgPrintPre::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId)
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CDlgPrintPre::OnTimer()
{
    if (m_bOpenPending) {
        // Cleared before the opening, so a tick that arrives meanwhile cannot open a second frame.
        m_bOpenPending = 0;
        OpenPreview();
    }
    // Frames are destroyed on a tick and not in the closing event, when the frame may still be
    // busy closing.
    FreeClosedFrames();
    if (m_bPreviewClosed) {
        if (m_nTimerId != 0)
            killTimer(m_nTimerId);
        m_nTimerId = 0;
        reject();
    }
}

void CDlgPrintPre::OpenPreview()
{
    CKivoraApp* app = GetKivoraApp();
    auto frame =
        std::make_unique<CSevFrame>(app ? app->GetPrinterDefaultsFlag() : 0, app ? app->GetPrinterDlg() : nullptr,
                                    app ? app->GetLanHandle() : nullptr, &PrintPreviewDrawCallback, this, this, 0);
    frame->Printer()->setPageOrientation(QPageLayout::Landscape);
    // The program waits for the preview as it would for a modal dialog.
    frame->Window()->setWindowModality(Qt::ApplicationModal);
    // Set before the window is shown, so this dialog is already the receiver of the frame's
    // events.
    frame->m_pNotifyWnd = this;
    frame->ShowWindow();
    // A frame opened before stays open; the dialog keeps only the last one as its own.
    m_pPreviewFrame = frame.get();
    m_frames.push_back(std::move(frame));
}

void CDlgPrintPre::FreeClosedFrames()
{
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if ((*it)->IsClosed()) {
            // The erase below destroys the frame, so a pointer to it must be cleared first.
            if (it->get() == m_pPreviewFrame)
                m_pPreviewFrame = nullptr;
            it = m_frames.erase(it);
        } else {
            ++it;
        }
    }
}

void CDlgPrintPre::DrawPage(QPainter* dc, tagPreviewPrintInfo* info)
{
    CFormviewOsciView* view = GetActiveOsciView();
    // Without an active view the page simply stays empty.
    if (!view || !dc || !info)
        return;
    view->DrawPage(dc, info->rectDraw, false);
}

void CDlgPrintPre::OnBnClickedPreview() { OpenPreview(); }

void CDlgPrintPre::OnBnClickedClose()
{
    if (m_nTimerId != 0)
        killTimer(m_nTimerId);
    // Back to 0, so that StartTimer can begin afresh if the dialog is shown again.
    m_nTimerId = 0;
    reject();
}

bool CDlgPrintPre::event(QEvent* event)
{
    // Compared as int because the preview messages are not enumerators of QEvent::Type.
    switch (static_cast<int>(event->type())) {
    case WM_PREVIEW_DRAW: {
        auto* draw = static_cast<CPreviewDrawEvent*>(event);
        DrawPage(draw->m_dc, draw->m_info);
        draw->m_result = 1;
        return true;
    }
    case WM_PREVIEW_QUERY: return true;
    // Brings the dialog back to its normal size and sets the flag; closing is left to OnTimer.
    case WM_PREVIEW_CLOSED_SHOW:
        showNormal();
        m_bPreviewClosed = 1;
        return true;
    case WM_PREVIEW_CLOSED: m_bPreviewClosed = 1; return true;
    default: return QDialog::event(event);
    }
}
