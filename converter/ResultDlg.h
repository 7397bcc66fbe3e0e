// The result dialog of a finished batch: one row per converted file with its number, file name
// and result text, failed results on red, and a summary line with the counts and the batch time.
#pragma once

#include "ConvertManage.h"
#include "TreeListCtrl.h"

#include <QDialog>

#include <vector>

class QLabel;

namespace trelis {

class CResultDlg : public QDialog {
    Q_OBJECT

public:
    explicit CResultDlg(QWidget* parent = nullptr);

    // Takes the batch's records in the engine's order. The engine hands out a copy taken under
    // its lock, so the dialog keeps its own and never looks into a running engine.
    void SetResults(const std::vector<tagLoadResult>& results);

    // Builds the list and the summary; runs once, when the dialog is first shown.
    bool OnInitDialog();

    CTreeListCtrl& TreeList() { return treeList; }
    QLabel* Summary() const { return summary; }
    const std::vector<tagLoadResult>& Results() const { return lstResult; }

    // Milliseconds of the batch; the caller sets it before showing the dialog.
    int nElapsed = 0;

    static constexpr int kTreeListId = 125;
    static constexpr int kSummaryId = 1010;
    // Child, visible, border, full-row select. The rows are a flat list: no tree lines or buttons.
    static constexpr std::uint32_t kTreeListStyle = 0x50801000;
    static constexpr std::uint32_t kTreeListExStyle = 0x000F0000;
    static constexpr COLORREF kFailColour = 0x000000FF;     // red: a failed result stands out
    static constexpr COLORREF kFailTextColour = 0x00FFFFFF; // white, legible on the red

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QRect ListRect() const;
    void PlaceControls();

    CTreeListCtrl treeList;
    std::vector<tagLoadResult> lstResult;
    QLabel* summary = nullptr;
    bool initialised = false;
};

// Shows the result dialog of a batch modally; the main dialog's default result viewer.
void ShowResultDialog(QWidget* parent, const std::vector<tagLoadResult>& results, int elapsed);

} // namespace trelis
