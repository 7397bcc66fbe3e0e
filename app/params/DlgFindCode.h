// The find box of the parameter editor: a modeless dialog in which the user types a parameter code
// or a part of a name, chooses the direction and presses Find Next (or Enter). Each search brings
// the parameter window forward with its editor tab and lets the editor search and select the row;
// the box stays open in front for the next search until the user cancels it.
//
// The main frame makes the box with its find command and keeps a flag that it is open. Cancel (or
// the close box, or Escape) clears that flag and the box deletes itself, so that the next find
// command makes a new one with an empty text and the downward direction.
//
// Threads: the user interface thread only.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgFindCode : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 404;
    static constexpr int kEditId = 1129;
    static constexpr int kUpId = 1137;
    static constexpr int kDownId = 1138;
    static constexpr int kFindId = 1136;
    static constexpr int kCancelId = 2;

    explicit CDlgFindCode(QWidget* parent = nullptr);

    // True when the upward button is chosen and the downward one is not; false in every other state.
    bool GetSearchOption() const;
    // Find Next: takes the text, brings the parameter window and its editor tab forward, has the
    // editor search, and raises the box again.
    void OnBnClickedFind();
    // The text of the last search.
    const QString& SearchText() const { return strSearch; }

    QLineEdit* SearchEdit() const { return edit_; }
    QRadioButton* UpButton() const { return up_; }
    QRadioButton* DownButton() const { return down_; }
    QPushButton* FindButton() const { return find_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Enter searches (the box stays open); Cancel, Escape and the close box end it.
    void accept() override { OnBnClickedFind(); }
    void reject() override;

private:
    void OnInitDialog();

    QString strSearch;
    QLineEdit* edit_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
