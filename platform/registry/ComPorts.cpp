#include "ComPorts.h"

#include "CommuSerial.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

#include <sys/stat.h>

extern char** environ;

namespace {

constexpr int kTableLastPort = 80; // the last COM number of the fixed device table

// COM numbers named by KIVORA_COM<n> variables of the environment.
std::set<int> EnvironmentPorts()
{
    static const char kPrefix[] = "KIVORA_COM";
    std::set<int> out;
    for (char** e = environ; e && *e; ++e) {
        const QString entry = QString::fromLocal8Bit(*e);
        if (!entry.startsWith(QLatin1String(kPrefix)))
            continue;
        const qsizetype eq = entry.indexOf(u'=');
        const QString digits = entry.mid(sizeof kPrefix - 1, eq - qsizetype(sizeof kPrefix - 1));
        if (digits.isEmpty() || digits.size() > 9 || digits.startsWith(u'0'))
            continue;
        bool ok = false;
        const int n = digits.toInt(&ok);
        if (ok && n >= 1)
            out.insert(n);
    }
    return out;
}

// The device exists as a character device (links followed) and is not a serial-core port
// without a UART behind it.
bool IsPresent(const std::string& path, const QString& sysClassTty)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const QString device = QFileInfo(QFileInfo(QString::fromStdString(path)).canonicalFilePath()).fileName();
    QFile type(sysClassTty + u'/' + device + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly))
        return true; // not a serial-core port: nothing more to learn
    return type.readAll().trimmed() != "0";
}

} // namespace

bool GetComNamesWith(QStringList& names, const QString& sysClassTty)
{
    names.clear();
    std::set<int> ports = EnvironmentPorts();
    for (int n = 1; n <= kTableLastPort; ++n)
        ports.insert(n);
    for (int n : ports)
        if (IsPresent(CCommuSerial::GetComDevicePath(n), sysClassTty))
            names.append(QStringLiteral("COM%1").arg(n));
    return !names.isEmpty();
}

bool GetPCAllComName(QStringList& names) { return GetComNamesWith(names, QStringLiteral("/sys/class/tty")); }
