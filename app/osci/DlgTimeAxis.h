// The time axis dialog: the span shown across the oscilloscope plot, in seconds, from above 0 up
// to 600, with at most two decimals. The plot view opens it with its time axis and applies the
// value it returns with OK.
//
// Numbers are read and shown in the C locale: a user locale with a decimal comma changes nothing.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgTimeAxis : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 330;
    // The longest time axis accepted, in seconds.
    static constexpr int kMaxSeconds = 600;

    CDlgTimeAxis(float seconds, QWidget* parent = nullptr);

    // The time in seconds: the one given, or the accepted value after OK.
    float GetTime() const { return m_fTime; }

    // After every change of the edit's text: a third decimal is refused with a message and
    // taken off again.
    void OnEnChangeTime();
    // OK: a time above 0 and at most 600 s closes the dialog; any other is refused with its
    // message and the dialog stays open with the typed text. False when refused.
    bool OnOK();

private:
    void OnInitDialog();

    QLineEdit* m_editTime = nullptr;    // 307
    QLabel* m_labelUnit = nullptr;      // 1185
    QPushButton* m_btnOk = nullptr;     // 1
    QPushButton* m_btnCancel = nullptr; // 2
    float m_fTime = 0.0f;
};
