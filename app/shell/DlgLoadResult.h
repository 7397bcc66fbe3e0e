// The list of drive-type database files that failed to load or were refused: one row per file with
// its number, path, message and model. The user goes on with the load (button 1142 or Enter) or
// stops it (button 1179, Escape or the close box). UI thread only.
#pragma once

#include "KXLoadData.h"
#include "TreeListCtrl.h"

#include <QDialog>

#include <vector>

class CKXLanHandle;
class QLabel;
class QPushButton;

class CDlgLoadResult : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 435;
    static constexpr int kTreeListId = 125;
    static constexpr int kStaticId = 1202;
    static constexpr int kOkId = 1142;
    static constexpr int kCancelId = 1179;
    static constexpr std::uint32_t kTreeListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | 0x1007;
    static constexpr std::uint32_t kTreeListExStyle = 0x000F0000;
    static constexpr COLORREF kListColour = 0x00FFEBDC; // red 220, green 235, blue 255

    // lan: the texts' language handler; it must outlive the dialog.
    explicit CDlgLoadResult(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    void AddResult(const tagLoadResult& result) { results_.push_back(result); }
    int GetResultCount() const { return static_cast<int>(results_.size()); }

    // QDialog::Accepted to go on, QDialog::Rejected to stop.
    int DoModal() { return exec(); }

    // The model a database file belongs to: "All" for the model list, else the file name without
    // its extension after the first "_", or an empty text when the name has no "_".
    static QString ModelOfPath(const QString& path);

    // Builds the list; runs once, when the dialog is first shown.
    bool OnInitDialog();

    CTreeListCtrl& TreeList() { return treeList_; }
    QLabel* StaticText() const { return static_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString Text(const char* key) const;
    void PlaceControls();

    const CKXLanHandle* lan_;
    std::vector<tagLoadResult> results_;
    CTreeListCtrl treeList_;
    QLabel* static_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool initialised_ = false;
};
