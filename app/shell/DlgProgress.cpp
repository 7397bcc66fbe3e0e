#include "DlgProgress.h"

#include "CommuClock.h"
#include "KXLanHandle.h"

#include <QTimerEvent>

CDlgProgress::CDlgProgress(QWidget* parent, const CKXLanHandle* lan, CCommuClock* clock)
    : CProgressDlgBase(parent), clock_(clock ? clock : &CCommuSystemClock::Instance())
{
    setProperty("ctrlId", kDialogId);
    if (lan)
        SetCaptionText(lan->GetSoftTitle());
    lastProgress_.store(Now());
}

int CDlgProgress::Now() const { return static_cast<int>(clock_->Now()); }

void CDlgProgress::SetTimeOut(int ms)
{
    timeOut_ = ms;
    lastProgress_.store(Now());
}

void CDlgProgress::OffsetPos(int delta)
{
    if (delta == 0)
        return;
    // The clock restarts before the position moves, so that the time-out check never sees a step
    // without its time.
    lastProgress_.store(Now());
    MovePosBy(delta);
}

void CDlgProgress::SetPos(int position)
{
    if (Position() == position)
        return;
    lastProgress_.store(Now());
    MovePosTo(position);
}

void CDlgProgress::OnTimer(int id)
{
    if (id != kTimerId || timeOut_ <= 0)
        return;
    int since = Now() - lastProgress_.load();
    if (since < 0)
        since += kMsPerDay; // the last step came before midnight
    if (since > timeOut_)
        reject(); // the cancel operation: only while cancelling is allowed
}

void CDlgProgress::showEvent(QShowEvent* event)
{
    CProgressDlgBase::showEvent(event);
    if (timerId_)
        killTimer(timerId_);
    timerId_ = startTimer(kTimerPeriodMs, Qt::PreciseTimer);
}

void CDlgProgress::hideEvent(QHideEvent* event)
{
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
    CProgressDlgBase::hideEvent(event);
}

void CDlgProgress::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        OnTimer(kTimerId);
    else
        CProgressDlgBase::timerEvent(event);
}
