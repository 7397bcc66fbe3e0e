// Small POSIX helpers of the project store: whole reads and writes, temporary files renamed into
// place, folder creation and a deletion walk that never follows symbolic links.
#pragma once

#include <cstdint>
#include <string>

namespace kxfb {

// pwrite of all bytes through the test seam; false on an error or a short write.
bool WriteAll(int fd, const void* data, size_t size, int64_t offset);
bool ReadAll(int fd, void* data, size_t size, int64_t offset);
// fdatasync through the test seam; false when the data may not have reached the disk.
bool SyncData(int fd);
std::string DirName(const std::string& path);
void SyncDir(const std::string& dir);
// Takes the exclusive advisory lock of an open file without waiting: 0, or the errno value
// (EWOULDBLOCK when another opener holds it). flock locks belong to the open file description, so
// a second open in this process is refused just like another process.
int LockNoWait(int fd);
// Creates "<path>.tmp-XXXXXX" beside path, opened for writing, close-on-exec; -1 on failure.
int MakeTemp(const std::string& path, std::string& tempPath);
// Copies a closed file byte for byte through a temporary file renamed over target, keeping the
// modification time (day files are judged by it). False on failure; target is then unchanged.
bool CopyFileAtomic(const std::string& source, const std::string& target);
enum class CopyResult { Ok, ReadFailed, WriteFailed };
// The same from an open regular file descriptor (left open), whose first length bytes are copied.
// A target that another opener holds locked is not replaced (WriteFailed).
CopyResult CopyFdAtomic(int in, std::size_t length, const std::string& target);
// True when both paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);
bool SameFileFd(int fd, const std::string& path);
// Creates one folder level; true when it exists as a real folder afterwards.
bool MakeDir(const std::string& path);
bool IsRealDir(const std::string& path);
bool Exists(const std::string& path);
// Deletes everything inside folder (files, links, sub-folder trees); never follows links.
void DeleteContents(const std::string& folder);
// Deletes the child entry name of parent: a real folder with its contents, or a link itself.
// Regular files and anything else are left alone. Returns true when nothing is left.
bool DeleteChildFolder(const std::string& parent, const std::string& name);
// Gives the file at from the name to, never replacing a file already there: a hard link where the
// file system has them (from stays), otherwise a rename without replacement (from is gone).
// Returns 0 or the errno value; EEXIST when to exists.
int PlaceNoReplace(const std::string& from, const std::string& to);
// Renames path to "<path>.damaged" (or "<path>.damaged-N") without replacing anything;
// returns the new name, or "" when it could not be moved.
std::string MoveAside(const std::string& path);

} // namespace kxfb
