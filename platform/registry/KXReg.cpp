/*
 * Checks the names before they become part of a settings path, then empties and deletes the
 * settings file that belongs to them.
 */
#include "KXReg.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

bool IsSafeSettingsName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool DeleteTree(const QString& organization, const QString& application)
{
    if (!IsSafeSettingsName(organization) || !IsSafeSettingsName(application))
        return false;
    QString file;
    {
        // This object must be gone before the file is removed, since its destructor may write
        // pending changes and bring the file back.
        QSettings settings(organization, application);
        settings.clear();
        settings.sync();
        file = settings.fileName();
    }
    // The link itself goes, never what it points at.
    const QFileInfo info(file);
    if (info.exists() || info.isSymLink())
        return QFile::remove(file);
    return true;
}
