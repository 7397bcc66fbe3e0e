// The windows of a drive-type database load, as the drive model asks for them: the database-load
// progress (CDlgMyProgress), the list of failed files (CDlgLoadResult) and the message box.
// Start-up hands this to the database object so that the loads show real windows.
#pragma once

#include "ModelLoadUi.h"

#include <QPointer>
#include <QWidget>

class CKXLanHandle;
class CDlgMyProgress;
class CDlgLoadResult;

class CShellModelLoadUi : public IModelLoadUi {
public:
    // parent: the window the dialogs belong to (none at start-up); lan: the texts. The handler
    // must outlive this object.
    explicit CShellModelLoadUi(const CKXLanHandle* lan, QWidget* parent = nullptr);

    void SetParent(QWidget* parent) { parent_ = parent; }

    std::unique_ptr<IDlgMyProgress> CreateProgress() override;
    std::unique_ptr<IDlgLoadResult> CreateLoadResult() override;
    void ShowMessage(const QString& text) override;

private:
    const CKXLanHandle* lan_;
    QPointer<QWidget> parent_;
};
