// The new-project window: a folder (typed or chosen with Browse) and a project name. OK accepts
// only what the project store can create: an existing folder, and a name that may become the
// project's folder and file name ("<folder>/<name>/<name>.kpj") and be kept in the project file.
// A name of a project that already exists in the folder is refused too, so that creating a project
// never overwrites one. Each refusal is said in a message and the window stays open.
#pragma once

#include <QDialog>
#include <QString>

class CKXLanHandle;
class QLabel;
class QLineEdit;
class QPushButton;

class CNewProjectDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNewProjectDlg(QWidget* parent = nullptr);

    // Relabels the window in the current language; the handler must outlive the dialog.
    void SetLanHandlePoint(const CKXLanHandle* lan);

    // After OK: the folder (without a trailing slash) and the project name.
    QString getPath() const { return path_; }
    QString getName() const { return name_; }

    int DoModal() { return exec(); }

    // The name rules of the project store: true when name may name a new project.
    static bool IsValidProjectName(const QString& name);

    void OnOK();
    void accept() override { OnOK(); }
    void OnBrowse();

    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* NameEdit() const { return nameEdit_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QString Text(const char* key) const;
    void Relabel();
    void Refuse(const char* key, QLineEdit* edit);

    const CKXLanHandle* lan_ = nullptr;
    QString path_;
    QString name_;
    QLabel* folderLabel_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
