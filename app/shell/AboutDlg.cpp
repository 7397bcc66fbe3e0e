/*
 * Shows the about box with the program's icon, title, version and web link. The constructor builds
 * and arranges the widgets, and OnInitDialog then fills in their texts from the language handle. A
 * click on the link reaches OnLinkActivated, which passes the address to opener_ only if IsWebLink
 * accepts it.
 */
#include "AboutDlg.h"

#include "KXLanHandle.h"
#include "ShellIcons.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const CKXLanHandle* lan, QWidget* parent) : QDialog(parent), lan_(lan)
{
    setProperty("ctrlId", kDialogId);
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(40, 40));
    title_ = new QLabel(this);
    title_->setProperty("ctrlId", kTitleId);
    link_ = new QLabel(this);
    link_->setProperty("ctrlId", kLinkId);
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // If the label opened links itself, the check in OnLinkActivated would be bypassed.
    link_->setOpenExternalLinks(false);
    connect(link_, &QLabel::linkActivated, this, [this](const QString& link) { OnLinkActivated(link); });
    ok_ = new QPushButton(this);
    ok_->setProperty("ctrlId", kOkId);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(title_);
    text->addWidget(link_);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // This comes last because it writes to labels that must already exist.
    OnInitDialog();
}

void CAboutDlg::OnInitDialog()
{
    // Without a language handle the labels stay empty.
    if (!lan_)
        return;
    lan_->SetDialogStrings(this, kDialogId);
    title_->setText(lan_->GetSoftTitle() + QStringLiteral(",") + lan_->GetSoftVersion());
    const QString address = lan_->LoadIniString(QStringLiteral("IDD100_1232"));
    // The address goes into a quoted attribute and into the visible text; escaping keeps a quote
    // or angle bracket in it from ending either one.
    const QString escaped = address.toHtmlEscaped();
    link_->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
}

bool CAboutDlg::IsWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool CAboutDlg::OnLinkActivated(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    // A refused address and an unset opener_ both return false, and nothing is opened.
    if (!IsWebLink(url) || !opener_)
        return false;
    return opener_(url);
}
