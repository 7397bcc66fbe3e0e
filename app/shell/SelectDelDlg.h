// The delete-drives dialog: every drive of the open project in a list with check boxes, with its
// name, model, link and state. It deletes nothing: at OK it hands the ticked drives, a drive to
// make current when the current one goes, and the table of ticked positions to the delete command
// of the main frame. Removing every drive is refused; a project keeps at least one. Before it
// closes it asks for confirmation, stops the oscilloscope on ticked drives it samples and warns
// when ticked drives own oscilloscope channels; a No keeps the dialog open and removes nothing.
//
// UI thread only.
#pragma once

#include "ListDialog.h"

#include <vector>

class CMachine;

// The drive positions ticked at the last OK of the delete-drives dialog: entry i is 1 when the
// drive at 0-based position i was ticked, else 0. One entry per drive of the project at that OK.
// The delete command consumes it.
std::vector<int>& GetDeletedDriveFlags();

class CSelectDelDlg : public CListDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 423;
    static constexpr int kSelectAllId = 1121;
    static constexpr int kSelectNoneId = 1014;
    static constexpr std::uint32_t kTreeListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | 0x1107;

    explicit CSelectDelDlg(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    // After OK: the ticked drives in project order (possibly none) and the last drive that was not
    // ticked.
    const std::vector<CMachine*>& GetDelList() const { return delList; }
    CMachine* GetRemainMachine() const { return pRemainMachine; }

    // The address column of a drive record: the IP in dotted form, "COM<port>--<station>", or the
    // Modbus-TCP address with its unit.
    static QString IpText(std::int32_t ip);

    bool OnInitDialog() override;
    void OnBnClickedOk();
    void OnBnClickedSelectAll();
    void OnBnClickedSelectNone();

    // The row of drive position i (null outside the list).
    HTREEITEM Row(int i) const { return i >= 0 && i < static_cast<int>(rows_.size()) ? rows_[i] : HTREEITEM{}; }
    QPushButton* SelectAllButton() const { return all_; }
    QPushButton* SelectNoneButton() const { return none_; }

    void accept() override { OnBnClickedOk(); }

private:
    void PlaceControls() override;

    std::vector<HTREEITEM> rows_;
    std::vector<CMachine*> delList;
    CMachine* pRemainMachine = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
};
