// The comparison with defaults: a modal dialog that lists the parameters of the editor's drive
// whose value differs from their default. The left list is a copy of the parameter editor's
// table (code, name, value); the right list receives, under a row per group, the parameters of
// that group whose value and default differ, in the editor's order. Groups without a difference
// get no row.
//
// Before comparing, the dialog asks: a connected drive may first have every parameter read under
// the control panel's progress dialog (the left list then shows the values just read); for a
// drive that is not connected (or still waits for its first answer) the user confirms comparing
// the values shown. A drive that has never been connected is compared without a question. A read
// that is cancelled or runs out of time leaves both lists as they were.
//
// The dialog works on what the editor shows and never writes to the drive or to the editor.
//
// Threads: the user interface thread only.
#pragma once

#include "TreeListCtrl.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;

class CDlgCompareCode : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 331;
    static constexpr int kSourceId = 123;
    static constexpr int kResultId = 124;
    static constexpr int kCompareId = 1142;
    static constexpr int kCancelId = 2;

    explicit CDlgCompareCode(QWidget* parent = nullptr);
    ~CDlgCompareCode() override;

    int DoModal();
    // The compare button: the questions, the optional read and the comparison.
    void OnBnClickedCompare();

    CTreeListCtrl* SourceTree() const { return source_; }
    CTreeListCtrl* ResultTree() const { return result_; }
    QPushButton* CompareButton() const { return compare_; }

    // Whether a parameter's value text differs from its default text, by the parameter's display
    // kind and scale; `shown` receives the value as the result list shows it. A default equal to
    // `byModel` (the model-dependent marker) and hidden parameters never differ.
    static bool ValueDiffers(const QString& value, const QString& def, int showLevel, int scale, const QString& byModel,
                             QString* shown = nullptr);

    // Tests answer the dialog in place of a user: while a hook is installed DoModal hands the
    // prepared dialog to it instead of running it, and returns what it returns.
    using ModalHook = std::function<int(CDlgCompareCode&)>;
    static void SetModalHook(ModalHook hook);

private:
    void OnInitDialog();
    void InitSourceTree();
    void InitResultTree();
    // Fills the left list from the editor's table.
    void FillSourceTree();
    void Compare();
    CTreeListCtrl* MakeTree(int id, int columns);

    CTreeListCtrl* source_ = nullptr;
    CTreeListCtrl* result_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* cancel_ = nullptr;
    // Per group row of the editor: the group row, its parameter rows in order, then 0.
    std::vector<std::vector<HTREEITEM>> rows;
};
