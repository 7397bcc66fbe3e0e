// The delete-drives dialog: every drive of the open project in a list with check boxes, with its
// name, model, link and state. It deletes nothing: at OK it hands the ticked drives, a drive to
// make current when the current one goes, and the table of ticked positions to the delete command
// of the main frame. Removing every drive is refused; a project keeps at least one. Before it
// closes it asks for confirmation, stops the oscilloscope on ticked drives it samples and warns
// when ticked drives own oscilloscope channels; a No keeps the dialog open and removes nothing.
//
// UI thread only.
#pragma once

#include "TreeListCtrl.h"

#include <QDialog>

#include <vector>

class CKXLanHandle;
class CMachine;
class QPushButton;

// The drive positions ticked at the last OK of the delete-drives dialog: entry i is 1 when the
// drive at 0-based position i was ticked, else 0. One entry per drive of the project at that OK.
// The delete command consumes it.
std::vector<int>& GetDeletedDriveFlags();

class CSelectDelDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 423;
    static constexpr int kTreeListId = 125;
    static constexpr int kSelectAllId = 1121;
    static constexpr int kSelectNoneId = 1014;
    static constexpr std::uint32_t kTreeListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | 0x1107;
    static constexpr std::uint32_t kTreeListExStyle = 0x000F0000;
    static constexpr COLORREF kListColour = 0x00FFEBDC; // red 220, green 235, blue 255

    explicit CSelectDelDlg(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    int DoModal() { return exec(); }
    // After OK: the ticked drives in project order (possibly none) and the last drive that was not
    // ticked.
    const std::vector<CMachine*>& GetDelList() const { return delList; }
    CMachine* GetRemainMachine() const { return pRemainMachine; }

    // The address column of a drive record: the IP in dotted form, "COM<port>--<station>", or the
    // Modbus-TCP address with its unit.
    static QString IpText(std::int32_t ip);

    bool OnInitDialog();
    void OnBnClickedOk();
    void OnBnClickedSelectAll();
    void OnBnClickedSelectNone();

    CTreeListCtrl& TreeList() { return treeList_; }
    // The row of drive position i (null outside the list).
    HTREEITEM Row(int i) const { return i >= 0 && i < static_cast<int>(rows_.size()) ? rows_[i] : HTREEITEM{}; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* SelectAllButton() const { return all_; }
    QPushButton* SelectNoneButton() const { return none_; }

    void accept() override { OnBnClickedOk(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString Text(const char* key) const;
    void PlaceControls();

    const CKXLanHandle* lan_;
    CTreeListCtrl treeList_;
    std::vector<HTREEITEM> rows_;
    std::vector<CMachine*> delList;
    CMachine* pRemainMachine = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    bool initialised_ = false;
};
