#include "SettingStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace trelis {

namespace {

const QString kSection = QStringLiteral("Setting");

struct IniText {
    QStringList lines;
    QString eol = QStringLiteral("\r\n");  // a new settings file gets CR LF line ends
    bool endsWithEol = true;
};

IniText Load(const QString& path)
{
    IniText ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.isEmpty())
        return ini;
    ini.eol = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    ini.endsWithEol = text.endsWith(QLatin1Char('\n'));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ini.lines = text.split(QLatin1Char('\n'));
    if (ini.endsWithEol)
        ini.lines.removeLast();
    return ini;
}

// The section name of a line "[name]", or a null string.
QString SectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool KeyMatches(const QString& line, const QString& key, QString* value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                              (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

}  // namespace

CIniSettingStore::CIniSettingStore(QString p) : path(std::move(p)) {}

QString CIniSettingStore::DefaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("setting.ini"));
}

QString CIniSettingStore::ReadSetting(const QString& key)
{
    const IniText ini = Load(path);
    bool inSection = false;
    for (const QString& line : ini.lines) {
        const QString section = SectionOf(line);
        if (!section.isNull()) {
            inSection = section.compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString value;
        if (inSection && KeyMatches(line, key, &value))
            return value;
    }
    return QString();
}

bool CIniSettingStore::WriteSetting(const QString& key, const QString& value)
{
    IniText ini = Load(path);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = -1;
    int insertAt = -1;  // after the last non-blank line of the section
    bool done = false;
    for (int i = 0; i < ini.lines.size() && !done; ++i) {
        const QString section = SectionOf(ini.lines[i]);
        if (!section.isNull()) {
            if (sectionLine >= 0)
                break;
            if (section.compare(kSection, Qt::CaseInsensitive) == 0) {
                sectionLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (sectionLine < 0)
            continue;
        if (KeyMatches(ini.lines[i], key, nullptr)) {
            ini.lines[i] = entry;
            done = true;
        } else if (!ini.lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (sectionLine >= 0) {
            ini.lines.insert(insertAt, entry);
        } else {
            if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
                ini.lines.append(QString());
            ini.lines.append(QLatin1Char('[') + kSection + QLatin1Char(']'));
            ini.lines.append(entry);
        }
    }

    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = ini.lines.join(ini.eol);
    if (ini.endsWithEol)
        text += ini.eol;
    f.write(text.toUtf8());
    return f.commit();
}

}  // namespace trelis
