/*
 * Connects the project commands to CNewMachineDlg through an adapter that forwards each call to
 * the dialog it holds. InstallNewMachineDialog must run before the commands ask for a dialog.
 */
#include "NewMachineHook.h"

#include "KivoraApp.h"
#include "NewMachineDlg.h"

namespace {

// The project commands' view of the add-drive dialog.
class CNewMachineDialogAdapter final : public INewMachineDialog {
public:
    // The texts are looked up when a dialog is made, not when the factory is installed; without an
    // application object the dialog gets null.
    explicit CNewMachineDialogAdapter(QWidget* parent)
        : dialog_(GetKivoraApp() ? GetKivoraApp()->GetLanHandle() : nullptr, parent)
    {}

    void SetMaxNum(int number) override { dialog_.SetMaxNum(number); }
    int DoModal() override { return dialog_.DoModal(); }
    int GetAddCount() const override { return dialog_.GetAddCount(); }
    std::vector<tagConverterInfo> GetAddInfos() const override { return dialog_.GetAddInfos(); }
    int GetMaxNum() const override { return dialog_.GetMaxNum(); }

private:
    CNewMachineDlg dialog_;
};

} // namespace

void InstallNewMachineDialog()
{
    SetNewMachineDialogFactory([](QWidget* parent) -> std::unique_ptr<INewMachineDialog> {
        return std::make_unique<CNewMachineDialogAdapter>(parent);
    });
}
