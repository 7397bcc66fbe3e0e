/*
 * Asks for a parent folder and a project name and accepts them only when a new project could be
 * placed there. OnOK checks the folder, then the name, then whether the project file already
 * exists; the first failure goes through Refuse, which shows a message and returns the user to the
 * field at fault. Only after all three checks are path_ and name_ set and the dialog closed.
 * Nothing is created on disk here.
 */
#include "NewProjectDlg.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"

#include <filebase/KXFileBaseDefs.h>
#include <filebase/ProjectFile.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const char* const kNewProjectTitleKey = "IDS_CNewProjectDlg_str1";
const char* const kFolderKey = "IDS_CNewProjectDlg_str2";
const char* const kNameKey = "IDS_CNewProjectDlg_str3";
const char* const kNoFolderKey = "IDS_CNewProjectDlg_str4";
const char* const kBadNameKey = "IDS_CNewProjectDlg_str8";
const char* const kBrowseKey = "IDS_CNewProjectDlg_str6";
const char* const kExistsKey = "IDS_CNewProjectDlg_str7";
// OK and Cancel reuse the login window's texts, so changing those entries in a language changes
// both dialogs.
const char* const kNewProjectOkKey = "IDS_CDlgLoading_str5";
const char* const kNewProjectCancelKey = "IDS_CDlgLoading_str6";
// The project file's name adds ".kpj" to the name: the whole must stay a valid file name.
constexpr int kMaxNameBytes = 251;
} // namespace

CNewProjectDlg::CNewProjectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    folderLabel_ = new QLabel(this);
    nameLabel_ = new QLabel(this);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("FolderEdit"));
    nameEdit_ = new QLineEdit(this);
    nameEdit_->setObjectName(QStringLiteral("NameEdit"));
    browse_ = new QPushButton(this);
    ok_ = new QPushButton(this);
    cancel_ = new QPushButton(this);
    ok_->setDefault(true);
    connect(browse_, &QPushButton::clicked, this, &CNewProjectDlg::OnBrowse);
    connect(ok_, &QPushButton::clicked, this, &CNewProjectDlg::OnOK);
    connect(cancel_, &QPushButton::clicked, this, &CNewProjectDlg::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(folderLabel_, 0, 0);
    grid->addWidget(folder_, 0, 1);
    grid->addWidget(browse_, 0, 2);
    grid->addWidget(nameLabel_, 1, 0);
    grid->addWidget(nameEdit_, 1, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    grid->addLayout(buttons, 2, 0, 1, 3);
    setMinimumWidth(420);
    // Starts from the home directory, an absolute path, so the user often has only the name to
    // type.
    folder_->setText(QDir::homePath());
    Relabel();
    nameEdit_->setFocus();
}

void CNewProjectDlg::SetLanHandlePoint(const CKXLanHandle* lan)
{
    lan_ = lan;
    Relabel();
}

QString CNewProjectDlg::Text(const char* key) const { return LanText(lan_, key); }

void CNewProjectDlg::Relabel()
{
    setWindowTitle(Text(kNewProjectTitleKey));
    folderLabel_->setText(Text(kFolderKey));
    nameLabel_->setText(Text(kNameKey));
    browse_->setText(Text(kBrowseKey));
    ok_->setText(Text(kNewProjectOkKey));
    cancel_->setText(Text(kNewProjectCancelKey));
}

bool CNewProjectDlg::IsValidProjectName(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused, while 251 ASCII letters pass and reach 255 with ".kpj".
    const std::string utf8 = name.toStdString();
    // Outer blanks are refused here, not removed; OnOK trims the typed name first, so this matters
    // to other callers.
    return !name.isEmpty() && name == name.trimmed() && static_cast<int>(utf8.size()) <= kMaxNameBytes &&
           KXIsValidName(utf8) && CProjectFile::IsStorableText(utf8);
}

void CNewProjectDlg::Refuse(const char* key, QLineEdit* edit)
{
    // The message is modal, so the field is selected and focused only after it has been answered,
    // ready for retyping.
    KXMessageBox(Text(key), MsgButtons::Ok, MsgIcon::Warning, this);
    edit->selectAll();
    edit->setFocus();
}

void CNewProjectDlg::OnOK()
{
    QString folder = folder_->text().trimmed();
    const QFileInfo info(folder);
    // A relative path is refused because its meaning would depend on the working directory. isDir
    // also fails for a folder that does not exist, so the parent must be there beforehand.
    if (folder.isEmpty() || !info.isAbsolute() || !info.isDir()) {
        Refuse(kNoFolderKey, folder_);
        return;
    }
    const QString name = nameEdit_->text().trimmed();
    if (!IsValidProjectName(name)) {
        Refuse(kBadNameKey, nameEdit_);
        return;
    }
    // Cleaned before the path is put together and stored: "/data/tmp/../work/" becomes
    // "/data/work", with forward slashes on every platform.
    folder = QDir::cleanPath(info.absoluteFilePath());
    // An existing project of that name would be overwritten by the new one.
    if (QFileInfo::exists(folder + u'/' + name + u'/' + name + QStringLiteral(".kpj"))) {
        // Only the project file itself counts: for folder "/data" and name "abc" it is
        // "/data/abc/abc.kpj". A directory "/data/abc" without that file does not stop the user.
        Refuse(kExistsKey, nameEdit_);
        return;
    }
    // This is the parent folder, without the project's own subdirectory; a caller has to add the
    // name to it.
    path_ = folder;
    name_ = name;
    QDialog::accept();
}

void CNewProjectDlg::OnBrowse()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, Text(kFolderKey), folder_->text());
    // Cancelling the folder chooser gives an empty text, and the field then keeps what it had. The
    // chosen path is shown with the platform's separators, which OnOK turns back into forward
    // slashes.
    if (!chosen.isEmpty())
        folder_->setText(QDir::toNativeSeparators(chosen));
}
