// The drive password dialog: the user types a new password (a number from 0 to 65535) twice, and
// OK writes it straight to the drive's password parameter, the model's password input, with one
// single-register write. The password is kept nowhere: not in the drive's value table, not in its
// configuration file, not in the modified-parameter log.
//
// OK closes the dialog only once the write was queued (or, without a drive, once the entry was
// found good); entries that differ, a number outside 0..65535, a model without a password
// parameter and a write the drive's link does not take keep it open.
//
// Threads: the user interface thread only.
#pragma once

#include <QDialog>

#include <functional>

class CMachine;
class QLineEdit;
class QPushButton;

class CDlgSetPassWord : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 418;

    explicit CDlgSetPassWord(QWidget* parent = nullptr);

    // The drive the password is written to (null: the entry is only checked); before DoModal.
    void SetMachine(CMachine* machine) { machine_ = machine; }

    int DoModal();
    // The OK command: true when the dialog ended.
    bool OnBnClickedOk();
    void accept() override { OnBnClickedOk(); }

    QLineEdit* PasswordEdit() const { return password_; }
    QLineEdit* ConfirmEdit() const { return confirm_; }
    QPushButton* OkButton() const { return ok_; }

    // Tests answer the dialog in place of a user: while a hook is installed DoModal hands the
    // prepared dialog to it instead of running it, and returns what it returns.
    using ModalHook = std::function<int(CDlgSetPassWord&)>;
    static void SetModalHook(ModalHook hook);

private:
    void OnInitDialog();

    QLineEdit* password_ = nullptr;
    QLineEdit* confirm_ = nullptr;
    CMachine* machine_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
