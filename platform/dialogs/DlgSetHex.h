// The value-entry dialog: one field for a number, checked against the limits it is given before
// it closes with OK. A decimal type takes a decimal number (C locale); the hexadecimal type takes
// hexadecimal digits with or without a "0x" prefix and gives its value back as "0X" and upper-case
// digits. A text that is no number of the type, or lies outside the limits, is said in a message
// and the dialog stays open for another try.
//
// Threads: UI thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CKXLanHandle;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgSetHex : public QDialog {
    Q_OBJECT

public:
    // Display kinds of a parameter, as setType takes them.
    static constexpr int kTypeOptions = 0;
    static constexpr int kTypeDecimal = 1;
    static constexpr int kTypeHex = 2;

    explicit CDlgSetHex(QWidget* parent = nullptr);

    // Relabels the window in the current language; the handler must outlive the dialog.
    void SetLanHandlePoint(const CKXLanHandle* lan);
    // The parameter's display kind: 2 hexadecimal, anything else decimal.
    void setType(int type);
    // The limits, the upper one first; the lower one above the upper one leaves every value out.
    void setLimit(double max, double min);

    // QDialog::Accepted once a value within the limits was confirmed, else QDialog::Rejected.
    int DoModal();
    // The value confirmed: a decimal text as typed (blanks trimmed) or "0X" with upper-case digits.
    QString GetValue() const { return value_; }

    // The OK command: checks the typed text; true when it was taken and the dialog ends.
    bool OnOK();
    void accept() override { OnOK(); }

    QLineEdit* ValueEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QLabel* LimitLabel() const { return limits_; }
    int Type() const { return type_; }
    double MaxLimit() const { return max_; }
    double MinLimit() const { return min_; }

    // Tests answer the dialog in place of a user: while a hook is installed DoModal hands the
    // dialog to it instead of running it, and returns what it returns.
    using ModalHook = std::function<int(CDlgSetHex&)>;
    static void SetModalHook(ModalHook hook);

private:
    QString Text(const char* key) const;
    void Relabel();
    // The number the text stands for under the type; false when it is none.
    bool Parse(const QString& text, double* value, QString* normalised) const;

    const CKXLanHandle* lan_ = nullptr;
    int type_ = kTypeDecimal;
    double max_ = 65535;
    double min_ = 0;
    QString value_;
    QLabel* limits_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
