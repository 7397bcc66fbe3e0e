// The three small dialogs of the program's settings:
//  - CDlgSet (416): link time-outs and retries, reconnection, the recording interval and the
//    parameter refresh. OK checks the recording interval first and stores nothing when it is
//    refused; a setting that cannot be written to setting.ini is said and the dialog stays open.
//    Cancel stores nothing.
//  - CDlgLoadPass (437): changes the login password after checking the old one. The three fields
//    hide what is typed; the password is kept only as the settings store's hash.
//  - CDlgPass (413): a one-line prompt for a numeric code (digits only, hidden); its caller checks
//    the code.
// Each is relabelled in the current language when it is made. UI thread only.
#pragma once

#include <QDialog>
#include <QString>

class CKXLanHandle;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgSet : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 416;

    explicit CDlgSet(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    int DoModal() { return exec(); }
    // After OK: the parameter refresh period was changed.
    bool IsFuncodeTimeChanged() const { return bFuncodeTimeChanged; }

    // The entry to select for a stored value's text: the first entry that begins with it, ignoring
    // case; the first entry when none does.
    static int FindEntry(const QComboBox* list, const QString& text);

    void OnInitDialog();
    void OnBnClickedReconnect();
    void OnBnClickedDefaults();
    void OnBnClickedOk();
    void accept() override { OnBnClickedOk(); }

    // The controls by their ids: 1092, 1093, 1020, 1021, 1089, 1094 (lists), 1138, 1139 (check
    // boxes), 1224 (save interval), 1225 (defaults), 1 and 2.
    QComboBox* List(int id) const;
    QCheckBox* Check(int id) const;
    QLineEdit* SaveEdit() const { return saveEdit_; }
    QPushButton* DefaultsButton() const { return defaults_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QString Text(const char* key) const;
    // The value behind the selected entry of a list.
    int Value(int id) const;

    const CKXLanHandle* lan_;
    int m_nSaveTime = 0;
    bool bFuncodeTimeChanged = false;
    QComboBox* comTimeOut_ = nullptr;
    QComboBox* ethTimeOut_ = nullptr;
    QComboBox* comRetry_ = nullptr;
    QComboBox* ethRetry_ = nullptr;
    QComboBox* retryTime_ = nullptr;
    QComboBox* funcodeTime_ = nullptr;
    QCheckBox* reconnect_ = nullptr;
    QCheckBox* refresh_ = nullptr;
    QLineEdit* saveEdit_ = nullptr;
    QPushButton* defaults_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class CDlgLoadPass : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 437;

    explicit CDlgLoadPass(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    int DoModal() { return exec(); }
    void OnBnClickedOk();
    void accept() override { OnBnClickedOk(); }

    QLineEdit* NewEdit() const { return newEdit_; }
    QLineEdit* OldEdit() const { return oldEdit_; }
    QLineEdit* ConfirmEdit() const { return confirmEdit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QString Text(const char* key) const;
    void Refuse(const char* key, QLineEdit* edit);

    const CKXLanHandle* lan_;
    QLineEdit* newEdit_ = nullptr;
    QLineEdit* oldEdit_ = nullptr;
    QLineEdit* confirmEdit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

class CDlgPass : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 413;
    static constexpr int kMaxDigits = 16;

    explicit CDlgPass(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    int DoModal() { return exec(); }
    // After OK: the code typed.
    QString GetText() const { return text_; }

    void OnOK();
    void accept() override { OnOK(); }

    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QString Text(const char* key) const;

    const CKXLanHandle* lan_;
    QString text_;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
