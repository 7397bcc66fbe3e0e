// The progress dialog both progress windows of the program are made of: a title bar and a bar
// from 0 to 100 that follows work done on other threads.
//
// The position, the total and the caption may be changed from any thread. Such a change never
// touches a widget and never waits for the UI thread: the values are kept in atomics (the caption
// under a small lock) and applied to the bar, the caption and the completion on the UI thread by
// a posted event; changes that arrive before that event has been handled are applied together.
//
// Completion: when completion by position is on, a position at or past a total above 0 ends the
// dialog with the done flag set; RequestDone ends it whatever the position. Either also works when
// the work finished before the dialog was shown: the dialog then ends as soon as it shows.
//
// Work that moves the position from another thread must have stopped doing so before the dialog
// is destroyed.
#pragma once

#include <QDialog>
#include <QString>

#include <atomic>
#include <mutex>
#include <string>

class QProgressBar;

class CProgressDlgBase : public QDialog {
    Q_OBJECT

public:
    explicit CProgressDlgBase(QWidget* parent = nullptr);
    ~CProgressDlgBase() override;

    // Any thread.
    void AddToTotal(int n);
    void SetTotal(int total);
    // False when nothing changed (delta 0, or the position it already has).
    bool MovePosBy(int delta);
    bool MovePosTo(int position);
    void SetCaptionText(const QString& text);
    void RequestDone();

    // UI thread.
    void SetCancelAllowed(bool allowed) { cancelAllowed_ = allowed; }
    bool IsCancelAllowed() const { return cancelAllowed_; }
    // True when the dialog ended because the work completed; false after a cancel.
    bool IsDone() const { return done_; }
    // Runs the dialog modally; returns the cancel code (QDialog::Rejected) however it ended.
    int DoModal();

    int Position() const { return pos_.load(); }
    int Total() const { return total_.load(); }
    QString CaptionText() const;
    QProgressBar* Bar() const { return bar_; }

    // The cancel operation of Escape and the close box: ends the dialog with the done flag
    // cleared, but only while cancelling is allowed.
    void reject() override;
    // The OK command (Enter) does nothing.
    void accept() override {}

protected:
    // Completion by reaching the total (on by default).
    void SetCompleteAtTotal(bool on) { completeAtTotal_ = on; }
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    // Ends the dialog as cancelled (done false); the caller has decided that it may.
    void EndCancelled();

private:
    // Posts one apply event unless one is already on its way.
    void ScheduleApply();
    // UI thread: the bar, the caption and the completion from the current values.
    void Apply();

    QProgressBar* bar_ = nullptr;
    std::atomic<int> pos_{0};
    std::atomic<int> total_{0};
    std::atomic<bool> doneRequested_{false};
    std::atomic<bool> applyQueued_{false};
    mutable std::mutex captionLock_;
    // Kept apart from Qt's implicitly shared strings, so that no text buffer is ever shared between
    // the thread that set it and the UI thread.
    std::u16string caption_;
    bool captionChanged_ = false;
    bool completeAtTotal_ = true;
    bool cancelAllowed_ = false;
    bool done_ = false;
    bool ending_ = false;
};
