#include "ProgressDlgBase.h"

#include "CrossThreadPost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kBarId = 1115;

// Posted to the dialog by whichever thread changed a value; the UI thread applies the values when
// it receives it. A plain posted event: the thread that posts it shares nothing with the UI thread
// but the event queue.
const QEvent::Type kApplyEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

CProgressDlgBase::CProgressDlgBase(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    bar_ = new QProgressBar(this);
    bar_->setProperty("ctrlId", kBarId);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    resize(320, 60);
}

CProgressDlgBase::~CProgressDlgBase() = default;

void CProgressDlgBase::AddToTotal(int n)
{
    total_.fetch_add(n);
    ScheduleApply();
}

void CProgressDlgBase::SetTotal(int total)
{
    total_.store(total);
    ScheduleApply();
}

bool CProgressDlgBase::MovePosBy(int delta)
{
    if (delta == 0)
        return false;
    pos_.fetch_add(delta);
    ScheduleApply();
    return true;
}

bool CProgressDlgBase::MovePosTo(int position)
{
    if (pos_.exchange(position) == position)
        return false;
    ScheduleApply();
    return true;
}

void CProgressDlgBase::SetCaptionText(const QString& text)
{
    std::u16string copy(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    {
        std::lock_guard<std::mutex> guard(captionLock_);
        caption_.swap(copy);
        captionChanged_ = true;
    }
    ScheduleApply();
}

QString CProgressDlgBase::CaptionText() const
{
    std::lock_guard<std::mutex> guard(captionLock_);
    return QString::fromStdU16String(caption_);
}

void CProgressDlgBase::RequestDone()
{
    doneRequested_.store(true);
    ScheduleApply();
}

void CProgressDlgBase::ScheduleApply()
{
    if (applyQueued_.exchange(true))
        return;
    KxPostEvent(this, new QEvent(kApplyEvent));
}

void CProgressDlgBase::customEvent(QEvent* event)
{
    KxTakeEvent(event);
    if (event->type() == kApplyEvent)
        Apply();
    else
        QDialog::customEvent(event);
}

void CProgressDlgBase::Apply()
{
    // Cleared before the values are read, so that a change made meanwhile posts an event of its own.
    applyQueued_.store(false);
    std::u16string caption;
    bool captionChanged = false;
    {
        std::lock_guard<std::mutex> guard(captionLock_);
        captionChanged = captionChanged_;
        if (captionChanged)
            caption = caption_;
        captionChanged_ = false;
    }
    if (captionChanged && !caption.empty())
        setWindowTitle(QString::fromStdU16String(caption));
    const int total = total_.load();
    const int pos = pos_.load();
    bool reached = false;
    if (total > 0) {
        const long long percent = static_cast<long long>(pos) * 100 / total;
        bar_->setValue(static_cast<int>(std::clamp<long long>(percent, 0, 100)));
        reached = completeAtTotal_ && pos >= total;
    }
    // Completion acts on a shown dialog only; one that is not shown yet ends when it shows.
    if ((reached || doneRequested_.load()) && isVisible() && !ending_) {
        ending_ = true;
        done_ = true;
        QDialog::done(QDialog::Rejected);
    }
}

void CProgressDlgBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ending_ = false;
    // Work that ended before the dialog showed ends it now.
    ScheduleApply();
}

void CProgressDlgBase::reject()
{
    if (cancelAllowed_)
        EndCancelled();
}

void CProgressDlgBase::EndCancelled()
{
    if (ending_)
        return;
    ending_ = true;
    done_ = false;
    QDialog::done(QDialog::Rejected);
}

int CProgressDlgBase::DoModal()
{
    exec();
    return QDialog::Rejected;
}
