/*
 * Turns a program folder, language, model and topic into a help page on disk and shows it. The
 * path functions answer with an empty string when they have no usable result, and both Show
 * functions test for that before they open anything, so a failed lookup ends in a message box. A
 * viewer held in g_viewer takes over topic pages, while the user manual goes to the desktop
 * regardless.
 */
#include "ShellHelp.h"

#include "KXLanHandle.h"
#include "KXMessageBox.h"
#include "KivoraApp.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

IHelpViewer* g_viewer = nullptr;

// A name that stays one entry of the Help folder.
bool IsPlainFileName(const QString& name)
{
    // The name is appended to a path, so separators and NUL are refused; "." and ".." contain
    // neither and need their own tests.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QChar(0));
}

} // namespace

QString HelpFolderPath(const QString& appDir, const QString& languageCode, const QString& model)
{
    const QString folderName = languageCode + u'_' + model;
    // The parts are tested singly because the joined name is never empty: two empty parts give
    // "_", which IsPlainFileName accepts.
    if (appDir.isEmpty() || languageCode.isEmpty() || model.isEmpty() || !IsPlainFileName(folderName))
        return QString();
    return QDir(appDir).filePath(QStringLiteral("Help/") + folderName);
}

QString HelpFolderPath(const QString& model)
{
    const CKivoraApp* app = GetKivoraApp();
    const CKXLanHandle* lan = app ? app->GetLanHandle() : nullptr;
    const tagLanguage* language = lan ? lan->CurrentLanguage() : nullptr;
    // A language implies a lan, and a lan implies an app, so app is not null here.
    return language ? HelpFolderPath(app->GetAppDir(), language->strCode, model) : QString();
}

QString HelpPagePath(const QString& folder, int topic)
{
    if (folder.isEmpty())
        return QString();
    // Topic 12 tries 12.html, then index.html; a directory with such a name fails isFile.
    for (const QString& page : {QStringLiteral("%1.html").arg(topic), QStringLiteral("index.html")}) {
        const QFileInfo file(folder + u'/' + page);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}

QString HelpTopicPath(const QString& appDir, const QString& languageCode, const QString& model, int topic)
{
    return HelpPagePath(HelpFolderPath(appDir, languageCode, model), topic);
}

QString UserManualPath(const QString& appDir, const QString& file)
{
    if (!IsPlainFileName(file))
        return QString();
    const QFileInfo info(QDir(appDir).filePath(QStringLiteral("Help/") + file));
    return info.isFile() ? info.absoluteFilePath() : QString();
}

IHelpViewer* SetHelpViewer(IHelpViewer* viewer)
{
    // The pointer is not owned: a viewer must outlive its time here, and the caller can put the
    // returned one back.
    IHelpViewer* before = g_viewer;
    g_viewer = viewer;
    return before;
}

void ShowHelpTopic(QWidget* parent, const QString& folder, int command, int topic)
{
    const QString page = HelpPagePath(folder, topic);
    if (page.isEmpty()) {
        KXMessageBox(ShellText("IDS_CDlghelp_str1").arg(QDir::toNativeSeparators(folder)), MsgButtons::Ok,
                     MsgIcon::Warning, parent);
        return;
    }
    if (g_viewer) {
        g_viewer->Show(parent, page, command, topic);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        KXMessageBox(ShellText("IDS_CDlghelp_str2").arg(QDir::toNativeSeparators(page)), MsgButtons::Ok,
                     MsgIcon::Warning, parent);
}

void ShowUserManual(QWidget* parent, const QString& appDir, const QString& file)
{
    const QString manual = UserManualPath(appDir, file);
    if (manual.isEmpty()) {
        // manual is empty here, so the path is built again for the message.
        KXMessageBox(ShellText("IDS_CDlghelp_str3")
                         .arg(QDir::toNativeSeparators(QDir(appDir).filePath(QStringLiteral("Help/") + file))),
                     MsgButtons::Ok, MsgIcon::Warning, parent);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        KXMessageBox(ShellText("IDS_CDlghelp_str4").arg(QDir::toNativeSeparators(manual)), MsgButtons::Ok,
                     MsgIcon::Warning, parent);
}
