#include "SettingStore.h"

#include "ProfileFile.h"

#include <QCoreApplication>
#include <QDir>

namespace trelis {

namespace {

constexpr std::string_view kSection = "Setting";
// Paths are read whole: a path cut to a fixed buffer would name another file or folder.
constexpr std::size_t kReadUnits = 32768;

std::filesystem::path FsPath(const QString& p) { return std::filesystem::path(p.toStdString()); }

} // namespace

CIniSettingStore::CIniSettingStore(QString p) : path(std::move(p)) {}

QString CIniSettingStore::DefaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("setting.ini"));
}

QString CIniSettingStore::ReadSetting(const QString& key)
{
    return QString::fromStdString(
        kivora::profile::GetPrivateProfileString(kSection, key.toStdString(), "", kReadUnits, FsPath(path)));
}

bool CIniSettingStore::WriteSetting(const QString& key, const QString& value)
{
    return kivora::profile::WritePrivateProfileString(kSection, key.toStdString(), value.toStdString(), FsPath(path));
}

} // namespace trelis
