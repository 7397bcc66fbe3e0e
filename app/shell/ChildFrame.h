// The frame of the parameter window and of the control panel in the main window's document area:
// a caption with a maximise box, no close box, no minimise box and no system menu. A close
// request from the user (keyboard, a tab's menu) is ignored: the program ends the frame itself
// with DestroyFrame when the project's views close, or together with the main window.
#pragma once

#include <QMdiSubWindow>

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    explicit CChildFrame(QWidget* parent = nullptr);

    // Shows the frame: maximised when it is the top frame of its document area, else as asked.
    void ActivateFrame(Qt::WindowStates show = Qt::WindowNoState);

    // Ends the frame and, with it, its view.
    void DestroyFrame();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool destroying_ = false;
};
