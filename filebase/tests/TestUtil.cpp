/*
 * Gives file-store tests a private temporary folder and direct file access, so that a test can
 * build or inspect stored bytes itself. Stored frames and complements a payload; PayloadOf undoes
 * this by position alone, without comparing the magic.
 */
#include "TestUtil.h"

#include <filebase/FileBase.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kxtest {

void TempDirTest::SetUp()
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kxfb-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, 0-terminated buffer.
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    m_dir = buf.data();
}

void TempDirTest::TearDown()
{
    // With an error_code, a failed removal is ignored instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

Bytes ReadBytes(const std::string& path)
{
    // A file that cannot be opened reads as empty, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Stored(const Bytes& payload)
{
    Bytes out(CFileBase::MAGIC, CFileBase::MAGIC + CFileBase::MAGIC_SIZE);
    for (unsigned char b : payload)
        out.push_back(static_cast<unsigned char>(~b));
    out.insert(out.end(), CFileBase::MAGIC, CFileBase::MAGIC + CFileBase::MAGIC_SIZE);
    return out;
}

Bytes PayloadOf(const Bytes& stored)
{
    Bytes out;
    if (stored.size() < 32)
        return out;
    // 35 stored bytes give the 3 at indices 16 to 18; exactly 32 give none.
    for (size_t i = 16; i < stored.size() - 16; ++i)
        out.push_back(static_cast<unsigned char>(~stored[i]));
    return out;
}

Bytes Hex(const std::string& spaced)
{
    Bytes out;
    std::istringstream in(spaced);
    std::string token;
    // Each token is parsed as base 16, so "1f" becomes 31; a non-hex token makes stoul throw.
    while (in >> token)
        out.push_back(static_cast<unsigned char>(std::stoul(token, nullptr, 16)));
    return out;
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow links, so a dangling symlink counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

void SetModifiedDate(const std::string& path, int year, int month, int day)
{
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    // -1 lets mktime work out whether daylight saving applies on that date.
    local.tm_isdst = -1;
    const time_t t = mktime(&local);
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

int CountOpenDescriptors()
{
    int count = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++count;
        closedir(d);
        count -= 3; // ".", ".." and the descriptor of the listing itself
    }
    return count;
}

} // namespace kxtest
