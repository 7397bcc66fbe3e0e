#include <filebase/FileBase.h>

#include "PosixFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

const char CFileBase::MAGIC[CFileBase::MAGIC_SIZE + 1] = "KIVORA_PROJ_FILE";

namespace {

// One opener per file: an exclusive advisory lock, taken without waiting.
bool LockExclusive(int fd) { return kxfb::LockNoWait(fd) == 0; }

std::vector<char> Framed(const char* payload, size_t length, bool complement)
{
    std::vector<char> bytes(length + 2 * CFileBase::MAGIC_SIZE);
    memcpy(bytes.data(), CFileBase::MAGIC, CFileBase::MAGIC_SIZE);
    for (size_t i = 0; i < length; ++i)
        bytes[CFileBase::MAGIC_SIZE + i] = complement ? static_cast<char>(~payload[i]) : payload[i];
    memcpy(bytes.data() + CFileBase::MAGIC_SIZE + length, CFileBase::MAGIC, CFileBase::MAGIC_SIZE);
    return bytes;
}

} // namespace

CFileBase::CFileBase() = default;

CFileBase::~CFileBase() { CloseBaseFile(); }

void CFileBase::CloseBaseFile()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_bOpen = false;
    m_nLength = 0;
    m_bChange = true;
}

void CFileBase::Change(char* buffer, int length) const
{
    if (!m_bChange || buffer == nullptr || length <= 0)
        return;
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(~buffer[i]);
}

// A new container appears complete or not at all: the 32 bytes go to a temporary file that is
// linked into place (link never replaces a file another opener created meanwhile).
enErrorMessage CFileBase::CreateEmpty(const std::string& path)
{
    std::string temp;
    const int fd = kxfb::MakeTemp(path, temp);
    if (fd < 0)
        return ERR_CREATE;
    const std::vector<char> bytes = Framed(nullptr, 0, true);
    bool ok = kxfb::WriteAll(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
    close(fd);
    // Placed without replacing: a container another opener created meanwhile is kept.
    if (ok) {
        const int placed = kxfb::PlaceNoReplace(temp, path);
        ok = placed == 0 || placed == EEXIST;
    }
    unlink(temp.c_str());
    if (!ok)
        return ERR_CREATE;
    kxfb::SyncDir(kxfb::DirName(path));
    return ERR_OK;
}

enErrorMessage CFileBase::OpenBaseFile(const std::string& path)
{
    CloseBaseFile();
    if (path.empty())
        return ERR_PARAMETER;
    if (!kxfb::Exists(path)) {
        const enErrorMessage created = CreateEmpty(path);
        if (created != ERR_OK)
            return created;
    }
    int fd = -1;
    struct stat st {};
    for (int attempt = 0;; ++attempt) {
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return ERR_OPEN;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !LockExclusive(fd)) {
            close(fd);
            return ERR_OPEN;
        }
        // A rewrite or a save-as renames a new file over the path while its holder still has the
        // old one locked: a lock taken on the old file after that would guard nothing at the path.
        if (kxfb::SameFileFd(fd, path))
            break;
        close(fd);
        if (attempt == 2)
            return ERR_OPEN;
    }
    if (st.st_size < 2 * MAGIC_SIZE || st.st_size - 2 * MAGIC_SIZE > INT_MAX) {
        close(fd);
        return ERR_FORMAT;
    }
    char head[MAGIC_SIZE];
    char tail[MAGIC_SIZE];
    if (!kxfb::ReadAll(fd, head, MAGIC_SIZE, 0) || !kxfb::ReadAll(fd, tail, MAGIC_SIZE, st.st_size - MAGIC_SIZE)) {
        close(fd);
        return ERR_OPEN;
    }
    if (memcmp(head, MAGIC, MAGIC_SIZE) != 0 || memcmp(tail, MAGIC, MAGIC_SIZE) != 0) {
        close(fd);
        return ERR_FORMAT;
    }
    m_fd = fd;
    m_bOpen = true;
    m_bChange = true;
    m_nLength = static_cast<int32_t>(st.st_size - 2 * MAGIC_SIZE);
    m_strBasePath = path;
    return ERR_OK;
}

enErrorMessage CFileBase::WriteBaseFile(const char* buffer, int offset, int length)
{
    if (!m_bOpen)
        return ERR_NOT_OPEN;
    if (buffer == nullptr || offset < 0 || length < 0)
        return ERR_PARAMETER;
    if (offset > m_nLength)
        offset = m_nLength; // no gap is ever created
    if (static_cast<int64_t>(offset) + length > INT_MAX - 2 * MAGIC_SIZE)
        return ERR_PARAMETER;
    if (length == 0)
        return FlushBaseFile();
    const int end = offset + length;
    const bool extends = end > m_nLength;

    // Keep the stored bytes this write replaces, to put them back if the write fails half-way.
    const int keptLength = (extends ? m_nLength : end) - offset;
    std::vector<char> kept(static_cast<size_t>(keptLength));
    if (keptLength > 0 && !kxfb::ReadAll(m_fd, kept.data(), kept.size(), MAGIC_SIZE + offset))
        return ERR_IO;

    // Payload and, when the payload grows, the new trailing magic go out in one write.
    std::vector<char> bytes(buffer, buffer + length);
    Change(bytes.data(), length);
    // The same bytes again (a drive answering with the values it gave before) are on the disk
    // already, flushed by the write that stored them: writing and flushing them again would only
    // cost a disk flush per answer.
    if (!extends && bytes == kept)
        return ERR_OK;
    if (extends)
        bytes.insert(bytes.end(), MAGIC, MAGIC + MAGIC_SIZE);
    // A write counts as done only once it is on the disk: a record reported written must survive
    // a power cut, so the data is flushed before the call returns.
    if (!kxfb::WriteAll(m_fd, bytes.data(), bytes.size(), MAGIC_SIZE + offset) || !kxfb::SyncData(m_fd)) {
        // Undo: old bytes back, the file cut back to its old length with its old trailing magic.
        if (keptLength > 0)
            kxfb::WriteAll(m_fd, kept.data(), kept.size(), MAGIC_SIZE + offset);
        if (extends) {
            if (ftruncate(m_fd, static_cast<off_t>(m_nLength) + 2 * MAGIC_SIZE) == 0)
                kxfb::WriteAll(m_fd, MAGIC, MAGIC_SIZE, MAGIC_SIZE + m_nLength);
        }
        return ERR_IO;
    }
    if (extends)
        m_nLength = end;
    return ERR_OK;
}

enErrorMessage CFileBase::ReadBaseFile(char* buffer, int offset, int length)
{
    if (!m_bOpen)
        return ERR_NOT_OPEN;
    if (buffer == nullptr || offset < 0 || length < 0 || static_cast<int64_t>(offset) + length > m_nLength)
        return ERR_PARAMETER;
    if (length == 0)
        return ERR_OK;
    if (!kxfb::ReadAll(m_fd, buffer, static_cast<size_t>(length), MAGIC_SIZE + offset))
        return ERR_IO;
    Change(buffer, length);
    return ERR_OK;
}

enErrorMessage CFileBase::ClearBaseFile() { return ReplaceBaseFile(nullptr, 0); }

enErrorMessage CFileBase::ReplaceBaseFile(const char* payload, int length)
{
    if (!m_bOpen)
        return ERR_NOT_OPEN;
    if (length < 0 || (payload == nullptr && length > 0) || length > INT_MAX - 2 * MAGIC_SIZE)
        return ERR_PARAMETER;
    std::string temp;
    const int fd = kxfb::MakeTemp(m_strBasePath, temp);
    if (fd < 0)
        return ERR_IO;
    // The new file carries the lock before it takes the old one's place.
    const std::vector<char> bytes = Framed(payload, static_cast<size_t>(length), m_bChange);
    struct stat st {};
    bool ok = LockExclusive(fd) && kxfb::WriteAll(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
    if (ok && fstat(m_fd, &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    if (ok && rename(temp.c_str(), m_strBasePath.c_str()) != 0)
        ok = false;
    if (!ok) {
        close(fd);
        unlink(temp.c_str());
        return ERR_IO;
    }
    kxfb::SyncDir(kxfb::DirName(m_strBasePath));
    close(m_fd);
    m_fd = fd;
    m_nLength = length;
    return ERR_OK;
}

enErrorMessage CFileBase::FlushBaseFile()
{
    if (!m_bOpen)
        return ERR_NOT_OPEN;
    return kxfb::SyncData(m_fd) ? ERR_OK : ERR_IO;
}

int CFileBase::GetFileLength() const { return m_bOpen ? m_nLength : -1; }

enErrorMessage CFileBase::SaveAs(const std::string& path)
{
    if (!m_bOpen)
        return ERR_NOT_OPEN;
    if (path.empty() || kxfb::SameFileFd(m_fd, path))
        return ERR_PARAMETER;
    switch (kxfb::CopyFdAtomic(m_fd, static_cast<size_t>(m_nLength) + 2 * MAGIC_SIZE, path)) {
    case kxfb::CopyResult::Ok: return ERR_OK;
    case kxfb::CopyResult::ReadFailed: return ERR_IO;
    case kxfb::CopyResult::WriteFailed: break;
    }
    return ERR_CREATE;
}
