// The login window: one masked password field. OK checks the typed password against the one the
// settings store keeps (CheckLoginPassword); a right one sets the logged-in flag and closes the
// window, a wrong one is said in a message and the window stays open for another try. Cancel
// closes it and leaves the flag as it was given.
#pragma once

#include <QDialog>

class CKXLanHandle;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgLoading : public QDialog {
    Q_OBJECT

public:
    // loggedIn: the current logged-in flag.
    explicit CDlgLoading(bool loggedIn, QWidget* parent = nullptr);

    // Relabels the window in the current language; the handler must outlive the dialog.
    void SetLanHandlePoint(const CKXLanHandle* lan);

    // The logged-in flag: true after a right password, else as given.
    bool GetFlagLoading() const { return loggedIn_; }

    // QDialog::Accepted after a right password, QDialog::Rejected after Cancel.
    int DoModal() { return exec(); }

    // The OK command: checks the typed password.
    void OnOK();
    void accept() override { OnOK(); }

    QLineEdit* PasswordEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QLabel* Label() const { return label_; }

private:
    QString Text(const char* key) const;
    void Relabel();

    const CKXLanHandle* lan_ = nullptr;
    bool loggedIn_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
