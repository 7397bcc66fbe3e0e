#include "PosixFile.h"

#include <filebase/KXFileBaseDefs.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kxfb {

KXPwriteFunc CurrentPwrite();
KXSyncFunc CurrentSync();

bool SyncData(int fd)
{
    KXSyncFunc hook = CurrentSync();
    return (hook ? hook(fd) : fdatasync(fd)) == 0;
}

bool WriteAll(int fd, const void* data, size_t size, int64_t offset)
{
    const char* p = static_cast<const char*>(data);
    KXPwriteFunc hook = CurrentPwrite();
    while (size > 0) {
        const ssize_t n = hook ? hook(fd, p, size, offset) : pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
        if (hook)
            return size == 0; // an injected short write is final, as a crash would be
    }
    return true;
}

bool ReadAll(int fd, void* data, size_t size, int64_t offset)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

std::string DirName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void SyncDir(const std::string& dir)
{
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int LockNoWait(int fd)
{
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Locks the file at target, when there is one, for as long as it is being replaced. Gives its
// descriptor, -1 when there is nothing to lock (no file, a link, something this user cannot
// open, a file system without locks), or -2 when another opener holds the file.
static int LockForReplace(const std::string& target)
{
    const int fd = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    const int locked = LockNoWait(fd);
    if (locked == 0)
        return fd;
    close(fd);
    return locked == EWOULDBLOCK ? -2 : -1;
}

int MakeTemp(const std::string& path, std::string& tempPath)
{
    // O_EXCL with a name unique to this process and call; mode 0666 under the user's umask, as
    // any other file the store creates.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

CopyResult CopyFdAtomic(int in, std::size_t length, const std::string& target)
{
    struct stat st {};
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode))
        return CopyResult::ReadFailed;
    std::vector<char> bytes(length);
    if (!bytes.empty() && !ReadAll(in, bytes.data(), bytes.size(), 0))
        return CopyResult::ReadFailed;
    // A target another opener holds is left alone: renamed over, it would live on unlinked under
    // its holder, whose later writes would be lost, while a new opener took the copy. Its lock is
    // kept until the copy has taken its place, so that nobody takes the old file meanwhile.
    const int held = LockForReplace(target);
    if (held == -2)
        return CopyResult::WriteFailed;
    struct Unlock {
        int fd;
        ~Unlock()
        {
            if (fd >= 0)
                close(fd);
        }
    } unlock{held};
    std::string temp;
    const int out = MakeTemp(target, temp);
    if (out < 0)
        return CopyResult::WriteFailed;
    bool ok = (bytes.empty() || WriteAll(out, bytes.data(), bytes.size(), 0)) && fsync(out) == 0;
    if (ok) {
        fchmod(out, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times); // day files are judged by their age: a copy keeps it
    }
    close(out);
    if (ok && rename(temp.c_str(), target.c_str()) != 0)
        ok = false;
    if (!ok) {
        unlink(temp.c_str());
        return CopyResult::WriteFailed;
    }
    SyncDir(DirName(target));
    return CopyResult::Ok;
}

bool CopyFileAtomic(const std::string& source, const std::string& target)
{
    if (SameFile(source, target))
        return false;
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return false;
    struct stat st {};
    const bool ok = fstat(in, &st) == 0 && S_ISREG(st.st_mode) &&
                    CopyFdAtomic(in, static_cast<std::size_t>(st.st_size), target) == CopyResult::Ok;
    close(in);
    return ok;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameFileFd(int fd, const std::string& path)
{
    struct stat sa {
    }, sb{};
    if (fstat(fd, &sa) != 0 || stat(path.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsRealDir(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool MakeDir(const std::string& path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks with descriptors relative to the folder being emptied, so a folder swapped for a link
// during the walk is not followed (O_NOFOLLOW | O_DIRECTORY on every descent).
static void DeleteContentsAt(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    std::vector<std::string> names;
    while (struct dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    const int fd = dirfd(dir);
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                DeleteContentsAt(sub);
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, name.c_str(), 0); // files and links alike; a link's target is untouched
        }
    }
    closedir(dir);
}

void DeleteContents(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        DeleteContentsAt(fd);
}

bool DeleteChildFolder(const std::string& parent, const std::string& name)
{
    if (!KXIsValidName(name))
        return false;
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    bool gone = false;
    struct stat st {};
    if (fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        gone = errno == ENOENT;
    } else if (S_ISLNK(st.st_mode)) {
        gone = unlinkat(parentFd, name.c_str(), 0) == 0;
    } else if (S_ISDIR(st.st_mode)) {
        const int sub = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            DeleteContentsAt(sub);
        gone = unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) == 0;
    }
    close(parentFd);
    return gone;
}

int PlaceNoReplace(const std::string& from, const std::string& to)
{
    if (link(from.c_str(), to.c_str()) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // File systems without hard links (FAT on a memory stick, some network shares).
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    if (Exists(to))
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string MoveAside(const std::string& path)
{
    for (int n = 1; n < 1000; ++n) {
        const std::string target = path + (n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n));
        // Never replaces an earlier damaged copy.
        const int placed = PlaceNoReplace(path, target);
        if (placed == 0) {
            unlink(path.c_str()); // gone already when it was renamed
            SyncDir(DirName(path));
            return target;
        }
        if (placed != EEXIST)
            return std::string();
    }
    return std::string();
}

} // namespace kxfb
