// The model-check dialog: every drive of the project whose model code did not fit its model
// (type-check state TYPE_CHECK_MISMATCH), with the code its model expects and the code the drive
// answered. OK accepts them all (they go on working); Cancel, Escape and the close box refuse them
// all (they are disconnected and checked again at their next connection). Drives in the other
// states are neither listed nor changed. UI thread only.
#pragma once

#include "ListDialog.h"

class CMachineManager;

class CDlgTypeError : public CListDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 441;
    static constexpr int kOkId = 1;
    static constexpr int kCancelId = 2;
    static constexpr std::uint32_t kTreeListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | 0x1007;

    // lan: the texts' language handler; it must outlive the dialog.
    explicit CDlgTypeError(QWidget* parent = nullptr, const CKXLanHandle* lan = nullptr);

    void SetMachineManager(CMachineManager* list) { pMachineManager = list; }

    // A model code as the list shows it: "0X " and four upper-case hexadecimal digits.
    static QString CodeText(int code);
    // A model as the list shows it: the name, and "_" and the function-code version when there is one.
    static QString ModelText(const QString& model, const QString& version);

    bool OnInitDialog() override;
    // OK: every mismatched drive is accepted.
    void OnBnClickedOk();
    // Cancel (also Escape and the close box): every mismatched drive is reset and disconnected.
    void OnBnClickedCancel();

    void reject() override;

private:
    void PlaceControls() override;

    CMachineManager* pMachineManager = nullptr;
};
