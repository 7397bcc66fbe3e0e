/*
 * Asks for a password and turns a right one into the logged-in flag. The OK button and accept()
 * both lead to OnOK, which alone decides whether the window closes; Cancel goes to the plain
 * reject and touches neither the flag nor the field.
 */
#include "DlgLoading.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "SoftSettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const char* const kTitleKey = "IDS_CDlgLoading_str1";
const char* const kLabelKey = "IDS_CDlgLoading_str2";
const char* const kWrongKey = "IDS_CDlgLoading_str4";
const char* const kOkKey = "IDS_CDlgLoading_str5";
const char* const kCancelKey = "IDS_CDlgLoading_str6";
} // namespace

CDlgLoading::CDlgLoading(bool loggedIn, QWidget* parent) : QDialog(parent), loggedIn_(loggedIn)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    label_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    edit_->setEchoMode(QLineEdit::Password);
    edit_->setMaxLength(kMaxLoginPasswordLength);
    ok_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CDlgLoading::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &CDlgLoading::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label_, 0, 0);
    grid->addWidget(edit_, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 1, 0, 1, 2);
    setMinimumWidth(320);
    // No handler has been given yet, so this first labelling passes a null lan_ to LanText;
    // SetLanHandlePoint labels everything again.
    Relabel();
    edit_->setFocus();
}

void CDlgLoading::SetLanHandlePoint(const CKXLanHandle* lan)
{
    lan_ = lan;
    Relabel();
}

QString CDlgLoading::Text(const char* key) const { return LanText(lan_, key); }

void CDlgLoading::Relabel()
{
    setWindowTitle(Text(kTitleKey));
    label_->setText(Text(kLabelKey));
    ok_->setText(Text(kOkKey));
    cancel_->setText(Text(kCancelKey));
}

void CDlgLoading::OnOK()
{
    if (CheckLoginPassword(edit_->text())) {
        loggedIn_ = true;
        // The dialog object outlives its window, so the password is taken out of the field before
        // closing.
        edit_->clear();
        // The base class must be named: this class's accept() calls OnOK, and an unqualified call
        // would recurse without end.
        QDialog::accept();
        return;
    }
    KXMessageBox(Text(kWrongKey), MsgButtons::Ok, MsgIcon::Warning, this);
    // With the wrong text selected and focused, the next key typed replaces it.
    edit_->selectAll();
    edit_->setFocus();
}
