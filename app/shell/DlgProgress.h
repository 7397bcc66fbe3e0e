// The progress dialog of work that other threads carry out (the drive search, the reading and
// transfer of all parameters of a drive). It ends when the work reports its last step (done), when
// the user cancels, or when no progress has come for the time-out; the last two only while
// cancelling is allowed. DoModal returns the cancel code in every case; the caller asks IsDone.
//
// Calling order: construct; AddTotal; SetCancelAllowed; SetTimeOut; SetText where another caption
// than the program title is wanted; start the work; DoModal; IsDone; delete the dialog.
//
// Threads: OffsetPos and SetText may be called from any thread (the drive search calls them from
// a channel manager's thread) while the dialog runs; they never touch a widget or wait for the UI
// thread. Everything else belongs to the UI thread. The work must have stopped calling before the
// dialog is deleted.
#pragma once

#include "ProgressDlgBase.h"

#include <atomic>

class CCommuClock;
class CKXLanHandle;

class CDlgProgress : public CProgressDlgBase {
    Q_OBJECT

public:
    static constexpr int kDialogId = 374;
    static constexpr int kTimerId = 1;
    static constexpr int kTimerPeriodMs = 10;
    static constexpr int kMsPerDay = 86400000;

    // lan: the caption is its program title (none without it). clock: milliseconds since local
    // midnight, the system's when null; both must outlive the dialog.
    explicit CDlgProgress(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr, CCommuClock* clock = nullptr);

    void AddTotal(int n) { AddToTotal(n); }
    // Sets the time-out (0: none) and restarts the time-out clock.
    void SetTimeOut(int ms);
    void SetText(const QString& text) { SetCaptionText(text); }
    // A step of delta (0 does nothing). Any thread.
    void OffsetPos(int delta);
    // Moves to position (the same position does nothing).
    void SetPos(int position);

    // Timer 1: the time-out check.
    void OnTimer(int id);

    int GetTimeOut() const { return timeOut_; }
    int GetLastProgressTime() const { return lastProgress_.load(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int Now() const;

    CCommuClock* clock_;
    int timeOut_ = 0;
    std::atomic<int> lastProgress_{0};
    int timerId_ = 0;
};
