// How the project commands reach the add-drive dialog. The commands need only a modal dialog
// that is given the project's running number, returns the drive records the user added and the
// running number it ended with; the dialog itself lives apart. Until the program installs the
// dialog, no factory is set and New and Add end after their own dialogs without adding drives.
//
// UI thread only.
#pragma once

#include <filebase/ProjectFile.h>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

class INewMachineDialog {
public:
    virtual ~INewMachineDialog() = default;
    // The running number the dialog numbers new drive names from.
    virtual void SetMaxNum(int number) = 0;
    // Runs the dialog modally; QDialog::Accepted for OK.
    virtual int DoModal() = 0;
    // After OK: how many records, the records in order, and the running number at the end.
    virtual int GetAddCount() const = 0;
    virtual std::vector<tagConverterInfo> GetAddInfos() const = 0;
    virtual int GetMaxNum() const = 0;
};

using NewMachineDialogFactory = std::function<std::unique_ptr<INewMachineDialog>(QWidget* parent)>;

// Installs the factory (an empty one: none) and returns the one before.
NewMachineDialogFactory SetNewMachineDialogFactory(NewMachineDialogFactory factory);
// A new dialog, or null while no factory is installed.
std::unique_ptr<INewMachineDialog> CreateNewMachineDialog(QWidget* parent);

// Installs the program's own add-drive dialog (CNewMachineDlg) as the factory. The program does
// this at start; tests install what their case needs.
void InstallNewMachineDialog();
