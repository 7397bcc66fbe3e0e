// What the shell's list dialogs share (the model check, the load results, the drives to delete): a
// tree-list that fills the dialog but for a strip of buttons below it, OK and Cancel at its right
// end, the texts from the language handler, and the list made and filled once, when the dialog is
// first shown. UI thread only.
#pragma once

#include "TreeListCtrl.h"

#include <QDialog>

class CKXLanHandle;
class QPushButton;

class CListDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTreeListId = 125;
    static constexpr std::uint32_t kTreeListExStyle = 0x000F0000;
    static constexpr COLORREF kListColour = 0x00FFEBDC; // red 220, green 235, blue 255

    int DoModal() { return exec(); }

    // Builds the list; runs once, when the dialog is first shown.
    virtual bool OnInitDialog() = 0;

    CTreeListCtrl& TreeList() { return treeList_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    // lan: the texts' language handler; it must outlive the dialog.
    CListDialog(QWidget* parent, const CKXLanHandle* lan, int dialogId);

    QString Text(const char* key) const;
    // A push button of the dialog with its control id.
    QPushButton* MakeButton(int id);
    // The first call: true, after the dialog's texts are set by its id; later calls: false.
    bool StartInit(int dialogId);
    // Makes the list with its style and id.
    void MakeList(std::uint32_t style);
    // The list's extended style and 256 bytes of user data per row.
    void StyleList();
    // Both row colours and the background in the list colour.
    void ColourList();
    // The list over the client area but for 1 pixel on the left, top and right and the strip below;
    // Cancel at the right end of the strip and OK to its left. Returns the buttons' top.
    int PlaceListAndButtons(int bottomStrip, int buttonWidth, int buttonHeight);
    virtual void PlaceControls() = 0;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    const CKXLanHandle* lan_;
    CTreeListCtrl treeList_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool initialised_ = false;
};
