/*
 * Lets the model load its database without knowing the dialog classes. CShellModelLoadUi hands out
 * objects behind the IDlgMyProgress and IDlgLoadResult interfaces; each holds its dialog as a
 * member and forwards every call to it, so the dialog lives exactly as long as the returned
 * object, which the caller owns. Both kinds get the same parent and lan handle.
 */
#include "ShellModelLoadUi.h"

#include "DlgLoadResult.h"
#include "DlgMyProgress.h"
#include "KXMessageBox.h"

namespace {

// The database-load progress behind the model's interface. The loader's threads reach only the
// dialog's thread-safe members.
class CMyProgressUi final : public IDlgMyProgress {
public:
    // This dialog's constructor takes no handle, so it is set here, before a caller can reach
    // DoModal.
    CMyProgressUi(QWidget* parent, const CKXLanHandle* lan) : dlg_(parent) { dlg_.SetLanHandlePoint(lan); }
    void SetProgressRange(int total) override { dlg_.SetProgressRange(total); }
    void SetProgressPos(int position) override { dlg_.SetProgressPos(position); }
    void PostDone() override { dlg_.PostDone(); }
    void DoModal() override { dlg_.DoModal(); }

private:
    CDlgMyProgress dlg_;
};

class CLoadResultUi final : public IDlgLoadResult {
public:
    CLoadResultUi(QWidget* parent, const CKXLanHandle* lan) : dlg_(parent, lan) {}
    void AddResult(const tagLoadResult& result) override { dlg_.AddResult(result); }
    int GetResultCount() const override { return dlg_.GetResultCount(); }
    // Any result other than Accepted counts as false.
    bool DoModal() override { return dlg_.DoModal() == QDialog::Accepted; }

private:
    CDlgLoadResult dlg_;
};

} // namespace

CShellModelLoadUi::CShellModelLoadUi(const CKXLanHandle* lan, QWidget* parent) : lan_(lan), parent_(parent) {}

std::unique_ptr<IDlgMyProgress> CShellModelLoadUi::CreateProgress()
{
    return std::make_unique<CMyProgressUi>(parent_.data(), lan_);
}

std::unique_ptr<IDlgLoadResult> CShellModelLoadUi::CreateLoadResult()
{
    return std::make_unique<CLoadResultUi>(parent_.data(), lan_);
}

void CShellModelLoadUi::ShowMessage(const QString& text)
{
    KXMessageBox(text, MsgButtons::Ok, MsgIcon::Default, parent_.data());
}
