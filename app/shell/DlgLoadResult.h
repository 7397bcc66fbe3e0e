// The list of drive-type database files that failed to load or were refused: one row per file with
// its number, path, message and model. The user goes on with the load (button 1142 or Enter) or
// stops it (button 1179, Escape or the close box). UI thread only.
#pragma once

#include "KXLoadData.h"
#include "ListDialog.h"

#include <vector>

class QLabel;

class CDlgLoadResult : public CListDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 435;
    static constexpr int kStaticId = 1202;
    static constexpr int kOkId = 1142;
    static constexpr int kCancelId = 1179;
    static constexpr std::uint32_t kTreeListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | 0x1007;

    // lan: the texts' language handler; it must outlive the dialog.
    explicit CDlgLoadResult(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    void AddResult(const tagLoadResult& result) { results_.push_back(result); }
    int GetResultCount() const { return static_cast<int>(results_.size()); }

    // DoModal: QDialog::Accepted to go on, QDialog::Rejected to stop.

    // The model a database file belongs to: "All" for the model list, else the file name without
    // its extension after the first "_", or an empty text when the name has no "_".
    static QString ModelOfPath(const QString& path);

    bool OnInitDialog() override;

    QLabel* StaticText() const { return static_; }

private:
    void PlaceControls() override;

    std::vector<tagLoadResult> results_;
    QLabel* static_ = nullptr;
};
