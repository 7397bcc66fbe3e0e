// The print preview of the oscilloscope page: a small dialog that opens the preview frame, draws
// the page whenever the frame asks for it (the page the plot view prints), and closes itself once
// the frame has closed. Its two buttons open a further preview and close the dialog. Run by the
// print-preview command it stays out of sight: the preview frame is the window the user works in,
// modal to the program, and the dialog shows only when a closing frame asks for it.
#pragma once

#include "SevFrame.h"

#include <QDialog>

#include <memory>
#include <vector>

class QPushButton;

class CDlgPrintPre : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 449;
    static constexpr int kPreviewButton = 1178;
    static constexpr int kCloseButton = 1142;
    static constexpr int kTimerPeriod = 50;

    explicit CDlgPrintPre(QWidget* parent = nullptr);
    ~CDlgPrintPre() override;

    // Runs the dialog unseen until the preview frames have closed (or the dialog is closed);
    // returns its result.
    int DoModal();

    // Opens a preview frame (the dialog keeps the last one).
    void OpenPreview();
    // Draws the page onto the painter of a preview or its printing.
    void DrawPage(QPainter* dc, tagPreviewPrintInfo* info);
    // A tick of the dialog's timer: the frame opened when pending, the dialog closed when the frame
    // has closed.
    void OnTimer();
    void OnBnClickedPreview();
    void OnBnClickedClose();

    // The frame last opened (null before the first and once the frames closed are freed).
    CSevFrame* PreviewFrame() const { return m_pPreviewFrame; }
    int OpenFrameCount() const { return static_cast<int>(m_frames.size()); }
    int m_bOpenPending = 0;
    int m_bPreviewClosed = 0;

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FreeClosedFrames();
    // The timer that opens the frame and watches it closing.
    void StartTimer();

    // Every frame opened and not yet freed; a closed one is freed at the next tick, outside its own
    // closing.
    std::vector<std::unique_ptr<CSevFrame>> m_frames;
    CSevFrame* m_pPreviewFrame = nullptr;
    int m_nTimerId = 0;
};

// The draw callback handed to the preview frame: the owner is the dialog.
void PrintPreviewDrawCallback(QPainter* dc, tagPreviewPrintInfo* info, void* owner);
