// The transfer result list: after an upload of all parameters or a download of chosen ones, one
// row per register of every block that did not succeed, with the parameter's code and name, the
// block's result text, the parameter's attributes and its limits, so that the user sees which
// parameters did not reach the drive or were not read.
//
// SetMachine copies the drive's failed results and returns their number; the caller shows the
// dialog only when that is not 0 and may clear the drive's results at once: the dialog keeps its
// own copies.
//
// Threads: the user interface thread only, after the transfer ended.
#pragma once

#include "Machine.h"
#include "TreeListCtrl.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

struct tagFunCodeParam;

class CDlgUpDownResult : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 434;
    static constexpr int kTreeListId = 125;
    static constexpr int kColumns = 6;
    // Child, visible, border, buttons, lines, lines at root, full-row select.
    static constexpr std::uint32_t kTreeStyle = 0x50801007;
    static constexpr std::uint32_t kTreeExStyle = 0xF0000;
    static constexpr COLORREF kListColour = 0xFFEBDC;

    explicit CDlgUpDownResult(QWidget* parent = nullptr);
    ~CDlgUpDownResult() override;

    // Copies the drive's failed results (null: none); returns how many.
    int SetMachine(CMachine* machine);
    void ClearResults() { listFailed.clear(); }
    int DoModal() { return exec(); }

    // Builds the list; runs once, when the dialog is first shown (tests may call it first).
    bool OnInitDialog();

    // The attribute text of a parameter: hidden or shown, followed by how it may be written.
    static QString AttributeText(const tagFunCodeParam& param);

    CTreeListCtrl* TreeList() const { return treeList; }
    const std::vector<std::unique_ptr<tagDownResult>>& Failed() const { return listFailed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A row for one register of a failed block.
    void AddRow(const tagDownResult& block, int reg);

    CTreeListCtrl* treeList = nullptr;
    CMachine* pMachine = nullptr;
    // Copies of the failed blocks in the drive's order, the dialog's own.
    std::vector<std::unique_ptr<tagDownResult>> listFailed;
    bool initialised_ = false;
};
