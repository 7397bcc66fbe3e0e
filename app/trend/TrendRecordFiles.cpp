// The automatic record files: their names, the disk fill level and the purge that makes room
// before a record is written.
//
// The purge deletes only what the recording itself made: regular files of the record folder whose
// names are those of automatic records, oldest first. The replay file, trend files the user saved
// under names of their own, sub-folders and symbolic links stay, and so does the file about to be
// written. Each deletion is followed by a new measure, and the purge ends when the disk has room
// again or no record file is left, so a disk filled by something else costs no more than the
// records. It runs on the thread that writes the record (the trend's writer thread) without the
// trend lock, so the intake goes on while files are deleted.
#include "Trend.h"

#include "MachineManager.h"
#include "SoftSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double kAlmostFull = 0.9;

class FileSystemSpace final : public ITrendDiskSpace {
public:
    bool Query(const QString& folder, tagTrendDiskSpace* out) override
    {
        std::error_code ec;
        const fs::space_info info = fs::space(fs::path(folder.toStdString()), ec);
        if (ec || info.capacity == static_cast<std::uintmax_t>(-1))
            return false;
        out->nCapacity = info.capacity;
        out->nAvailable = info.available;
        return true;
    }
};

bool IsDigits(const QString& s, qsizetype from, qsizetype count)
{
    if (from + count > s.size())
        return false;
    for (qsizetype k = from; k < from + count; ++k)
        if (s[k] < u'0' || s[k] > u'9')
            return false;
    return true;
}

// The number behind "_" of a record name (1 for a name without it).
long long SuffixOf(const QString& name)
{
    if (name.size() <= 19 || name[15] != u'_')
        return 1;
    return name.mid(16, name.size() - 20).toLongLong();
}

// The path as the file system names it: a folder that does not exist yet counts as the path.
fs::path PathOf(const QString& s) { return fs::path(s.toStdString()); }

bool Exists(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

} // namespace

ITrendDiskSpace* GetSystemDiskSpace()
{
    static FileSystemSpace* space = new FileSystemSpace;
    return space;
}

bool IsTrendRecordFileName(const QString& name)
{
    // "YYYYMMDD hhmmss" is 15 characters, then ".osc" or "_<n>.osc".
    if (name.size() < 19 || !name.endsWith(QLatin1String(".osc")))
        return false;
    if (!IsDigits(name, 0, 8) || name[8] != u' ' || !IsDigits(name, 9, 6))
        return false;
    if (name.size() == 19)
        return true;
    const qsizetype digits = name.size() - 20;
    return name[15] == u'_' && digits >= 1 && digits <= 9 && name[16] != u'0' && IsDigits(name, 16, digits);
}

bool TrendRecordFileBefore(const QString& a, const QString& b)
{
    const int stamp = QStringView(a).left(15).compare(QStringView(b).left(15));
    if (stamp != 0)
        return stamp < 0;
    return SuffixOf(a) < SuffixOf(b);
}

void CTrendRecordFileSink::WriteRecord(const tagTrendRecord& record)
{
    // A record that cannot be written is lost; the next one is written all the same.
    m_trend->WriteRecordFile(record);
}

void CTrend::TakeProjectFolder()
{
    const QString project = GetMachineManager()->GetProjectPath();
    const QString folder = project.isEmpty() ? QString() : QFileInfo(project).absolutePath();
    std::lock_guard<std::mutex> g(m_folderLock);
    m_projectFolder = folder;
}

void CTrend::SetRecordPacketCap(int packets)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nRecordCap = std::max(0, packets);
}

QString CTrend::MakeRecordFileName()
{
    QString folder = GetOsciSavePath();
    if (folder.isEmpty()) {
        // A copy of its own: no string data is shared with the user interface thread, which
        // replaces the folder.
        std::lock_guard<std::mutex> g(m_folderLock);
        folder = QString(m_projectFolder.constData(), m_projectFolder.size());
    }
    if (folder.isEmpty())
        return QString();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QDateTime now = m_clock->Now();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString stem =
        QString::asprintf("%04d%02d%02d %02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    const QString base = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    QString path = base + stem + QStringLiteral(".osc");
    for (int k = 2; Exists(PathOf(path)); ++k)
        path = base + stem + QLatin1Char('_') + QString::number(k) + QStringLiteral(".osc");
    return path;
}

bool CTrend::IsDiskAlmostFull(const QString& folder) const
{
    ITrendDiskSpace* disk = m_disk.load();
    if (!disk)
        disk = GetSystemDiskSpace();
    tagTrendDiskSpace space;
    if (!disk->Query(folder, &space))
        return false;
    const std::uint64_t total = space.nCapacity / 1024 / 1024;
    const std::uint64_t available = space.nAvailable >> 20;
    if (total == 0)
        return false;
    const std::uint64_t used = available >= total ? 0 : total - available;
    return static_cast<double>(used) / static_cast<double>(total) > kAlmostFull;
}

int CTrend::PurgeRecordFiles(const QString& folder, const QString& keep) const
{
    if (folder.isEmpty() || !IsDiskAlmostFull(folder))
        return 0;
    const fs::path dir = PathOf(folder);
    std::error_code ec;
    fs::path kept;
    if (!keep.isEmpty())
        kept = PathOf(keep).filename();
    const bool keepHere = !keep.isEmpty() && fs::equivalent(dir, PathOf(QFileInfo(keep).absolutePath()), ec);

    std::vector<QString> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // Only regular files, never followed through a link.
        std::error_code sec;
        if (it->symlink_status(sec).type() != fs::file_type::regular || sec)
            continue;
        const QString name = QString::fromStdString(it->path().filename().string());
        if (!IsTrendRecordFileName(name))
            continue;
        if (keepHere && it->path().filename() == kept)
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), TrendRecordFileBefore);

    int deleted = 0;
    for (const QString& name : names) {
        std::error_code rec;
        // remove() unlinks the entry itself: a link put there meanwhile is not followed.
        const fs::path p = dir / name.toStdString();
        if (fs::symlink_status(p, rec).type() != fs::file_type::regular)
            continue;
        if (fs::remove(p, rec))
            ++deleted;
        if (!IsDiskAlmostFull(folder))
            break;
    }
    return deleted;
}

int CTrend::WriteRecordFile(const tagTrendRecord& record)
{
    const QString path = MakeRecordFileName();
    if (path.isEmpty())
        return -1;
    PurgeRecordFiles(QFileInfo(path).absolutePath(), path);
    return WriteTrendFile(path, record);
}
