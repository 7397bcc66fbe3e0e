// The About box: the program title and version, and the maker's web address as a link. The link
// opens only a web address (http or https); any other text in its place opens nothing.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

class CKXLanHandle;
class QLabel;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 100;
    static constexpr int kTitleId = 1234;
    static constexpr int kLinkId = 1232;
    static constexpr int kOkId = 1;

    // lan: the texts; it must outlive the dialog.
    explicit CAboutDlg(const CKXLanHandle* lan, QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    // True for an http or https address with a host.
    static bool IsWebLink(const QUrl& url);
    // How a web address is opened (the desktop's browser unless a test says otherwise).
    using LinkOpener = std::function<bool(const QUrl&)>;
    void SetLinkOpener(LinkOpener opener) { opener_ = std::move(opener); }

    // The link was clicked: opens it when it is a web address; true when it was opened.
    bool OnLinkActivated(const QString& link);

    QLabel* TitleLabel() const { return title_; }
    QLabel* LinkLabel() const { return link_; }
    QPushButton* OkButton() const { return ok_; }

private:
    void OnInitDialog();

    const CKXLanHandle* lan_;
    QLabel* title_ = nullptr;
    QLabel* link_ = nullptr;
    QPushButton* ok_ = nullptr;
    LinkOpener opener_;
};
