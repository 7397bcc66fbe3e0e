// The chooser of the drive search (dialog 425): one row per drive found, with its number, name,
// model, function-code version, link kind and address, ticked when its model was identified. The
// user renames drives (column 1), picks their version (column 3, a drop-down of the versions
// loaded for the model; the old version in the name becomes the new one) and ticks those to add.
// OK hands back the ticked drives, refusing an unidentified one, one that clashes with the
// project's drives, or a name the project cannot take.
//
// Threads: the user interface thread.
#pragma once

#include "TreeListCtrl.h"

#include <filebase/ProjectFile.h>

#include <QDialog>
#include <QStringList>

#include <vector>

class CKXLanHandle;
class QPushButton;

class CFindMachineDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 425;
    static constexpr int kListId = 12555;
    static constexpr std::uint32_t kListStyle =
        0x5080110F; // child, visible, border, lines, buttons, labels, check boxes, full row
    static constexpr std::uint32_t kListExStyle = TLS_EX_GRIDLINES | TLS_EX_ALTERNATECOLOR | TLS_EX_SUBSELECT;
    static constexpr COLORREF kListColour = 0x00FFEBDC;
    static constexpr std::uint32_t kEditBox = 0x186;  // auto edit: edit box, double click, whole cell
    static constexpr std::uint32_t kDropList = 0x286; // auto edit: drop-down list
    static constexpr int kBottomStrip = 40;

    // lan: the texts; it must outlive the dialog.
    explicit CFindMachineDlg(const CKXLanHandle* lan = nullptr, QWidget* parent = nullptr);

    // The drives found; model is the one chosen in the add-drive dialog (kept, not used). Before
    // DoModal.
    void SetFoundList(const std::vector<tagConverterInfo>& records, const QString& model);
    const std::vector<tagConverterInfo>& GetFoundInfos() const { return found_; }
    const QString& GetSearchModel() const { return searchModel_; }

    int DoModal() { return exec(); }
    // After DoModal returned QDialog::Accepted: the ticked drives, in list order.
    int GetChosenCount() const { return static_cast<int>(chosen_.size()); }
    const std::vector<tagConverterInfo>& GetChosenInfos() const { return chosen_; }

    // False when the text holds one of , \ / : * ? " < > | or, without its leading and trailing
    // blanks, is no name the project store can take.
    static bool IsValidName(const QString& text);
    // Fills the version list with the function-code versions loaded for the model shown as text,
    // in descending order; returns their number.
    int FindModelByText(const QString& modelText);
    const QStringList& GetVersionList() const { return versions_; }

    // Message handlers.
    bool OnInitDialog();
    LRESULT OnNotify(NMTREEVIEWW& nm);
    void OnNMClickFoundList(NMTREEVIEWW& nm);
    LRESULT OnTvnSelchangedFoundList(NMTREEVIEWW& nm);
    void OnNMDblclkFoundList(NMTREEVIEWW&) {}
    void OnTvnEndlabeleditFoundList(NMTREEVIEWW& nm);
    void OnBnClickedOk();

    CTreeListCtrl& TreeList() { return list_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The row of found record i.
    HTREEITEM ItemOf(int i) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString Text(const char* key) const;
    void PlaceControls();
    // The found record a row shows (its item data), or -1.
    int RecordOf(HTREEITEM item) const;
    bool NameTakenByOther(const QString& name, int record) const;

    const CKXLanHandle* lan_;
    CTreeListCtrl list_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::vector<tagConverterInfo> found_;
    std::vector<tagConverterInfo> chosen_;
    std::vector<HTREEITEM> items_;
    QString searchModel_;
    QString remembered_;
    QStringList versions_;
    QString unknownModel_;
    bool initialised_ = false;
};
