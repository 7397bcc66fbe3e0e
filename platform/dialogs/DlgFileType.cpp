/*
 * A modal dialog with two exclusive radio buttons and an OK button that works once one of them is
 * checked. DoModal resets the result and runs either the dialog or an installed hook; accept turns
 * the checked button into chosen_, and reject puts it back to kNone. Labels come from the language
 * handler when there is one and from built-in texts otherwise, so the dialog is usable before
 * SetLanHandlePoint.
 */
#include "DlgFileType.h"

#include "KXLanHandle.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

CDlgFileType::ModalHook& FileTypeHook()
{
    // Built on first use and shared by all instances, so a hook stays in force until SetModalHook
    // replaces it with an empty one.
    static CDlgFileType::ModalHook hook;
    return hook;
}

} // namespace

CDlgFileType::CDlgFileType(QWidget* parent) : QDialog(parent)
{
    dat_ = new QRadioButton(this);
    csv_ = new QRadioButton(this);
    ok_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    ok_->setProperty("ctrlId", 1);
    cancel_->setProperty("ctrlId", 2);
    ok_->setDefault(true);
    // Nothing is chosen until the user clicks a type: OK stays off until then.
    auto* group = new QButtonGroup(this);
    group->addButton(dat_, kDat);
    group->addButton(csv_, kCsv);
    ok_->setEnabled(false);
    connect(group, &QButtonGroup::idClicked, this, [this] { ok_->setEnabled(true); });
    // idClicked comes from user clicks only, while toggled also follows setChecked, which
    // SetChosen uses. When the choice moves from one button to the other, the one going off sees
    // its partner checked and leaves OK enabled.
    connect(dat_, &QRadioButton::toggled, this, [this](bool on) { ok_->setEnabled(on || csv_->isChecked()); });
    connect(csv_, &QRadioButton::toggled, this, [this](bool on) { ok_->setEnabled(on || dat_->isChecked()); });
    connect(ok_, &QPushButton::clicked, this, &CDlgFileType::accept);
    connect(cancel_, &QPushButton::clicked, this, &CDlgFileType::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dat_);
    layout->addWidget(csv_);
    layout->addLayout(buttons);
    Relabel();
}

void CDlgFileType::SetLanHandlePoint(const CKXLanHandle* lan)
{
    lan_ = lan;
    Relabel();
}

QString CDlgFileType::Text(const char* key) const { return lan_ ? lan_->LoadIniString(QLatin1String(key)) : QString(); }

void CDlgFileType::Relabel()
{
    setWindowTitle(lan_ ? Text("IDS_CDlgFileType_str1") : QStringLiteral("File type"));
    dat_->setText(lan_ ? Text("IDS_CDlgFileType_str2") : QStringLiteral("*.dat"));
    csv_->setText(lan_ ? Text("IDS_CDlgFileType_str3") : QStringLiteral("*.csv"));
    ok_->setText(lan_ ? Text("IDS_CDlgFileType_str4") : QStringLiteral("OK"));
    cancel_->setText(lan_ ? Text("IDS_CDlgFileType_str5") : QStringLiteral("Cancel"));
    // The dialog's own controls need less room than its title: the title bar shows the whole
    // title beside the window's icon and buttons (a bold title font is about a fifth wider).
    constexpr int kTitleBarExtras = 110;
    // The product is taken before the division because this is integer arithmetic: a title of 200
    // pixels gives 200 * 6 / 5 = 240, plus 110 = 350, while 6 / 5 alone would be 1.
    setMinimumWidth(QFontMetrics(font()).horizontalAdvance(windowTitle()) * 6 / 5 + kTitleBarExtras);
}

void CDlgFileType::SetChosen(int type)
{
    if (type == kDat)
        dat_->setChecked(true);
    else if (type == kCsv)
        csv_->setChecked(true);
}

void CDlgFileType::accept()
{
    // Read from the buttons at this moment, so a selection made by SetChosen counts like a click.
    chosen_ = dat_->isChecked() ? kDat : csv_->isChecked() ? kCsv : kNone;
    if (chosen_ == kNone)
        return; // OK without a type: the dialog stays open
    QDialog::accept();
}

void CDlgFileType::reject()
{
    // Cancel, Escape and the close box all end here, so a type that was checked but not confirmed
    // is not reported.
    chosen_ = kNone;
    QDialog::reject();
}

int CDlgFileType::DoModal()
{
    // Only the result is reset; a button checked earlier, by SetChosen for instance, stays checked
    // and can be confirmed at once.
    chosen_ = kNone;
    if (FileTypeHook())
        return FileTypeHook()(*this);
    return exec();
}

void CDlgFileType::SetModalHook(ModalHook hook) { FileTypeHook() = std::move(hook); }
