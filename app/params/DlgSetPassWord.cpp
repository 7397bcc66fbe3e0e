/*
 * Takes a number typed twice, checks it and hands it to the drive as one register write. The
 * constructor builds the fields and fills in the texts, so a new object is ready for DoModal once
 * SetMachine has given it a drive. All checks sit in OnBnClickedOk, which the button and Enter
 * both reach; each failed check returns false and leaves the dialog open with the entries in
 * place.
 */
#include "DlgSetPassWord.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"
#include "Machine.h"
#include "ParamViewKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One hook for all dialogs of this class, constructed on first use; while it is empty, DoModal
// runs the dialog normally.
CDlgSetPassWord::ModalHook& PasswordHook()
{
    static CDlgSetPassWord::ModalHook hook;
    return hook;
}

// Both fields come from here, so they mask and filter input alike. The validator is a child of the
// edit and is deleted with it.
QLineEdit* PasswordField(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setProperty("ctrlId", id);
    edit->setEchoMode(QLineEdit::Password);
    // Digits only, whether typed or pasted.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

} // namespace

CDlgSetPassWord::CDlgSetPassWord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgSetPassWord"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* first = new QLabel(this);
    first->setProperty("ctrlId", 1213);
    first->setObjectName(QStringLiteral("PasswordLabel"));
    auto* second = new QLabel(this);
    second->setProperty("ctrlId", 1214);
    second->setObjectName(QStringLiteral("ConfirmLabel"));
    password_ = PasswordField(1153, this);
    confirm_ = PasswordField(1156, this);
    grid->addWidget(first, 0, 0);
    grid->addWidget(password_, 0, 1);
    grid->addWidget(second, 1, 0);
    grid->addWidget(confirm_, 1, 1);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(this);
    ok_->setProperty("ctrlId", 1);
    ok_->setDefault(true);
    cancel_ = new QPushButton(this);
    cancel_->setProperty("ctrlId", 2);
    cancel_->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    outer->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Must come last: OnInitDialog finds the labels by object name and uses the result unchecked,
    // so the labels need to exist and be named by now.
    OnInitDialog();
}

// The built-in texts go in first, so that SetDialogStrings works on a dialog that already has a
// complete set if there is no language handle to call.
void CDlgSetPassWord::OnInitDialog()
{
    setWindowTitle(paramkit::Text("IDD418_Title"));
    findChild<QLabel*>(QStringLiteral("PasswordLabel"))->setText(paramkit::Text("IDD418_1213"));
    findChild<QLabel*>(QStringLiteral("ConfirmLabel"))->setText(paramkit::Text("IDD418_1214"));
    ok_->setText(paramkit::Text("IDD418_1"));
    cancel_->setText(paramkit::Text("IDD418_2"));
    if (const CKivoraApp* app = GetKivoraApp())
        if (const CKXLanHandle* lan = app->GetLanHandle())
            lan->SetDialogStrings(this, kDialogId);
}

void CDlgSetPassWord::SetModalHook(ModalHook hook) { PasswordHook() = std::move(hook); }

int CDlgSetPassWord::DoModal()
{
    if (PasswordHook())
        return PasswordHook()(*this);
    return exec();
}

// The checks run from the entry to the drive: equal texts, range, register, then the write.
// Nothing is sent until all earlier ones pass.
bool CDlgSetPassWord::OnBnClickedOk()
{
    const QString a = password_->text();
    const QString b = confirm_->text();
    // The texts must agree as typed: "00012" is not "12".
    if (a != b) {
        KXMessageBox(paramkit::Text("IDS_CDlgSetPassWord_str1"), MsgButtons::Ok, MsgIcon::Default, this);
        return false;
    }
    long long v = 0;
    for (QChar c : a) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The cap keeps a very long digit string from overflowing v, yet lies far above 65535, so
        // such an entry still fails the range check. Two empty fields agree and give 0.
        v = std::min<long long>(v * 10 + (c.unicode() - '0'), 1LL << 32);
    }
    if (v < 0 || v > 65535) {
        KXMessageBox(paramkit::Text("IDS_CDlgSetPassWord_str2"), MsgButtons::Ok, MsgIcon::Default, this);
        return false;
    }
    if (machine_) {
        // The register of the model's password input on the drive's link.
        const int input = machine_->GetPasswordInput();
        // The input packs the group above the low 8 bits and the index in them: 0x0A05 is group
        // 10, index 5. A negative input means there is none, and gives -1 like a failed lookup.
        const int reg = input >= 0 ? machine_->IndexToAddress(input >> 8, input & 0xFF) : -1;
        if (reg < 0) {
            KXMessageBox(paramkit::Text("IDS_CDlgSetPassWord_str3"), MsgButtons::Ok, MsgIcon::Default, this);
            return false;
        }
        // On refusal the message carries the register in bits 16 to 31 and the event code below
        // them, so register 0x0102 adds 0x01020000.
        if (!machine_->WriteValue(reg, static_cast<std::uint16_t>(v))) {
            // Nothing left for the drive: the frame reports it, and the user may try again.
            PostMachineMessage(WM_MACHINE_COMM_ERROR, machine_,
                               (static_cast<std::int64_t>(reg & 0xFFFF) << 16) | COMM_EVT_TASK_REFUSED);
            return false;
        }
    }
    // Calling accept() here would come back into this method through the override.
    done(QDialog::Accepted);
    return true;
}
