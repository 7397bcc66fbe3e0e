// The welcome window of start-up: the program's picture, without a frame, in the middle of the
// screen, for a given time; then it closes itself. Without a picture it shows nothing.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class CDlgWelcome : public QDialog {
    Q_OBJECT

public:
    // picture: path of the image file (splash.bmp); ms: how long it shows.
    CDlgWelcome(const QString& picture, int ms, QWidget* parent = nullptr);

    // Shows the picture modally until the time is up. Without a picture (missing or unreadable
    // file) returns QDialog::Rejected at once, having shown nothing; otherwise QDialog::Accepted.
    int DoModal();

    bool HasPicture() const { return !picture_.isNull(); }
    const QImage& Picture() const { return picture_; }
    int TimeMs() const { return ms_; }
    // Timer 1 is the time being up: the window closes.
    void OnTimer(int id);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override {} // Escape does not cut the welcome short

private:
    QImage picture_;
    int ms_;
    int timerId_ = 0;
};
