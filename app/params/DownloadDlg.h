// The download choice: before the parameters of a function-code file go to a drive, the user
// chooses which of them to take. The left tree lists every parameter of the file by group, the
// right tree the chosen ones, always in the order of the left. A click on a parameter's first
// column moves it across; context menus choose or clear a group or everything. Parameters the
// user may not write and hidden parameters are shown but can never be chosen; the drive's hidden
// group is not shown. On OK the choice becomes each record's flag byte (the low byte of its first
// integer), which the download and the import read; Cancel leaves the records as they were.
//
// The caller hands over the drive (SetMachine) and the file's records (SetValueList; they stay
// the caller's and must outlive the dialog), runs the dialog and saves the records after OK.
//
// Threads: the user interface thread only, after any transfer has ended.
#pragma once

#include "TreeListCtrl.h"

#include <filebase/DataFile.h>

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class CMachine;
class QLabel;
class QMenu;
class QPushButton;

// Commands of the two context menus.
inline constexpr int ID_DOWNLOAD_SELECT_GROUP = 32861;
inline constexpr int ID_DOWNLOAD_CLEAR_GROUP = 32862;
inline constexpr int ID_DOWNLOAD_SELECT_ALL = 32863;
inline constexpr int ID_DOWNLOAD_CLEAR_ALL = 32864;
inline constexpr int ID_DOWNLOAD_CLEAR_GROUP_CHOSEN = 32867;
inline constexpr int ID_DOWNLOAD_CLEAR_ALL_CHOSEN = 32868;

class CDownloadDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 428;
    static constexpr int kSourceTreeId = 123;
    static constexpr int kChosenTreeId = 1234;
    static constexpr int kNoteId = 1202;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kSourceMenuId = 429;
    static constexpr int kChosenMenuId = 430;
    static constexpr int kGroups = 100;
    // Slot 0 the group's row, slot index + 1 the row of a parameter.
    static constexpr int kSlots = 256;
    static constexpr int kColumns = 4;
    // Child, visible, border, buttons, lines, info tips, full-row select.
    static constexpr std::uint32_t kTreeStyle = 0x50801803;
    static constexpr COLORREF kTreeColour = 0xFFEBDC;
    // Which tree FindItem searches.
    static constexpr int kSourceTree = 0;
    static constexpr int kChosenTree = 1;

    explicit CDownloadDlg(QWidget* parent = nullptr);
    ~CDownloadDlg() override;

    void SetMachine(CMachine* machine) { pMachine = machine; }
    void SetValueList(CValueInfoList* list) { pValueList = list; }

    // QDialog::Accepted after OK, QDialog::Rejected after Cancel.
    int DoModal() { return exec(); }

    // Lays out and fills the dialog; runs once, when it is first shown (tests may call it first).
    bool OnInitDialog();
    void FillTrees();
    void ChooseItem(int group, int slot);
    void UnchooseItem(int group, int slot);
    // group << 16 | slot of a row of the source (0) or chosen (1) tree; -1 for none.
    int FindItem(HTREEITEM item, int tree) const;

    void OnOK();
    void accept() override { OnOK(); }

    // The context menus' commands.
    void OnCommand(int id);
    void OnSelectGroup();
    void OnClearGroup();
    void OnSelectAll();
    void OnClearAll();

    // For the caller and tests.
    CTreeListCtrl* SourceTree() const { return treeSource; }
    CTreeListCtrl* ChosenTree() const { return treeChosen; }
    // The row of a group (index -1) or parameter in either tree; 0 when there is none.
    HTREEITEM SourceRow(int group, int index) const;
    HTREEITEM ChosenRow(int group, int index) const;
    int MenuItem() const { return nMenuItem; }
    // The open context menu; null before the first right-click.
    QMenu* ContextMenu() const { return menu_; }
    // Records that FillTrees left out because they name no parameter of the drive (a group of 100
    // or more, a parameter the model lacks, a record without value, a parameter named twice).
    int SkippedRecords() const { return skipped_; }
    QLabel* Note() const { return note_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    using RowTable = std::array<std::array<HTREEITEM, kSlots>, kGroups>;

    LRESULT OnSourceNotify(NMTREEVIEWW& nm);
    LRESULT OnChosenNotify(NMTREEVIEWW& nm);
    void OnSourceClick(NMTREEVIEWW& nm);
    void OnSourceDblClk(NMTREEVIEWW& nm);
    void OnSourceRClick(NMTREEVIEWW& nm);
    void OnChosenClick(NMTREEVIEWW& nm);
    void OnChosenDblClk(NMTREEVIEWW& nm);
    void OnChosenRClick(NMTREEVIEWW& nm);
    void OnGroupDblClk(CTreeListCtrl* tree, NMTREEVIEWW& nm, int which);
    void TrackMenu(CTreeListCtrl* tree, NMTREEVIEWW& nm, int menuId);
    void ChooseRange(int firstGroup, int lastGroup, bool choose);
    void SetUpTree(CTreeListCtrl* tree);
    void PlaceTrees();
    // Appends a group row to the end of a tree's root level, collapsed, with picture 0.
    HTREEITEM AppendGroupRow(CTreeListCtrl* tree, const QString& text);
    void SetParameterCells(CTreeListCtrl* tree, HTREEITEM row, int group, int index, std::uint16_t value);
    void ForgetRow(int tree, int group, int slot);
    void Remember(int tree, int group, int slot, HTREEITEM row);

    CValueInfoList* pValueList = nullptr;
    CTreeListCtrl* treeSource = nullptr;
    CTreeListCtrl* treeChosen = nullptr;
    std::unique_ptr<RowTable> hSourceRow;
    std::unique_ptr<RowTable> hChosenRow;
    CMachine* pMachine = nullptr;
    int nMenuItem = -1;

    // Row to group << 16 | slot, per tree, so that a clicked row is placed without a scan.
    std::unordered_map<HTREEITEM, int> sourceCodes_;
    std::unordered_map<HTREEITEM, int> chosenCodes_;
    QLabel* note_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QMenu* menu_ = nullptr;
    // Per record of the list: whether it has a row (the records that were left out get flag 0).
    std::vector<bool> offered_;
    int skipped_ = 0;
    bool initialised_ = false;
};
