#include "DlgWelcome.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

CDlgWelcome::CDlgWelcome(const QString& picture, int ms, QWidget* parent)
    // A frameless dialog rather than a splash-screen window: Qt processes events while it shows a
    // splash screen outside the event loop, and a close handled there would leave DoModal waiting.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), picture_(picture), ms_(ms < 0 ? 0 : ms)
{
    if (!picture_.isNull())
        setFixedSize(picture_.size());
}

int CDlgWelcome::DoModal()
{
    if (!HasPicture())
        return QDialog::Rejected;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

void CDlgWelcome::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (timerId_)
        killTimer(timerId_);
    timerId_ = startTimer(ms_);
}

void CDlgWelcome::hideEvent(QHideEvent* event)
{
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
    QDialog::hideEvent(event);
}

void CDlgWelcome::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        OnTimer(1);
}

void CDlgWelcome::OnTimer(int id)
{
    if (id != 1)
        return;
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
    QDialog::done(QDialog::Accepted);
}

void CDlgWelcome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}
