// The bit and hexadecimal value dialog: one 16-bit parameter value shown as it was given (the
// initial row) and as a working copy (the modified row) bit by bit, in decimal and in
// hexadecimal; the three forms of the working copy stay in step. OK closes only when the working
// copy lies within the parameter's limits. The dialog writes nothing: the caller reads GetValue.
//
// The modified row offers the bits up to the highest bit of the upper limit; a parameter the user
// may not write (writeLevel 2 and above) offers no bit and its edits are read-only. A limit that
// names another parameter (Pgg.ii) is that parameter's stored value on the drive given by
// SetMachine (0 without one).
//
// Threads: the user interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class CMachine;
class QLineEdit;
class QPushButton;

class CDlgHex : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 411;
    static constexpr int kBits = 16;

    explicit CDlgHex(QWidget* parent = nullptr);

    // The value, the parameter (group << 16 | index) and the model keys; before DoModal.
    void SetData(std::uint16_t value, int code, const QString& model, const QString& version);
    // The drive whose stored values stand for limits naming other parameters.
    void SetMachine(const CMachine* machine) { machine_ = machine; }

    // QDialog::Accepted once a value within the limits was confirmed, else QDialog::Rejected.
    int DoModal();
    std::uint16_t GetValue() const { return modified_; }

    // Inverts bit b of the working copy and shows it in all three forms.
    void ToggleBit(int bit);
    // The OK command: true when the working copy lies within the limits and the dialog ends.
    bool OnBnClickedOk();
    void accept() override { OnBnClickedOk(); }

    QPushButton* InitialBit(int bit) const { return initialBits_[bit]; }
    QPushButton* ModifiedBit(int bit) const { return modifiedBits_[bit]; }
    QLineEdit* InitialDecimal() const { return initialDec_; }
    QLineEdit* InitialHex() const { return initialHex_; }
    QLineEdit* ModifiedDecimal() const { return modifiedDec_; }
    QLineEdit* ModifiedHex() const { return modifiedHex_; }
    QPushButton* OkButton() const { return ok_; }
    int MinLimit() const { return min_; }
    int MaxLimit() const { return max_; }

    // Tests answer the dialog in place of a user: while a hook is installed DoModal hands the
    // prepared dialog to it instead of running it, and returns what it returns.
    using ModalHook = std::function<int(CDlgHex&)>;
    static void SetModalHook(ModalHook hook);

private:
    void OnInitDialog();
    void OnDecimalEdited(const QString& text);
    void OnHexEdited(const QString& text);
    // Takes v into the working copy bit by bit and rewrites the edits; the caret stays where it was.
    void TakeEntry(QLineEdit* edit, std::uint16_t v);
    void ShowModified();
    // A limit text as a number: its leading decimal integer, or the stored value of the parameter
    // it names, in that parameter's units.
    int LimitValue(const QString& text) const;

    std::uint16_t initial_ = 0;
    std::uint16_t modified_ = 0;
    std::array<QPushButton*, kBits> initialBits_{};
    std::array<QPushButton*, kBits> modifiedBits_{};
    int code_ = 0;
    QString model_;
    QString version_;
    const CMachine* machine_ = nullptr;
    int min_ = 0;
    int max_ = 0;
    QLineEdit* initialDec_ = nullptr;
    QLineEdit* initialHex_ = nullptr;
    QLineEdit* modifiedDec_ = nullptr;
    QLineEdit* modifiedHex_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool prepared_ = false;
};
