// The file-type chooser of the parameter export: the user picks the function-code file (*.dat),
// which the import reads back, or the text list (*.csv) for people. GetChosen gives 1 for *.dat,
// 2 for *.csv and 0 when the dialog was closed without a choice.
//
// Threads: UI thread only.
#pragma once

#include <QDialog>

#include <functional>

class CKXLanHandle;
class QPushButton;
class QRadioButton;

class CDlgFileType : public QDialog {
    Q_OBJECT

public:
    static constexpr int kNone = 0;
    static constexpr int kDat = 1;
    static constexpr int kCsv = 2;

    explicit CDlgFileType(QWidget* parent = nullptr);

    // Relabels the window in the current language; the handler must outlive the dialog.
    void SetLanHandlePoint(const CKXLanHandle* lan);
    // QDialog::Accepted after OK; the choice is read with GetChosen either way.
    int DoModal();
    // 1 *.dat, 2 *.csv, 0 none (cancelled or closed).
    int GetChosen() const { return chosen_; }
    // Preselects a type (1 or 2) as if the user had clicked it; anything else selects nothing.
    void SetChosen(int type);

    void accept() override;
    void reject() override;

    QRadioButton* DatButton() const { return dat_; }
    QRadioButton* CsvButton() const { return csv_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Tests answer the dialog in place of a user: while a hook is installed DoModal hands the
    // dialog to it instead of running it, and returns what it returns.
    using ModalHook = std::function<int(CDlgFileType&)>;
    static void SetModalHook(ModalHook hook);

private:
    QString Text(const char* key) const;
    void Relabel();

    const CKXLanHandle* lan_ = nullptr;
    int chosen_ = kNone;
    QRadioButton* dat_ = nullptr;
    QRadioButton* csv_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
