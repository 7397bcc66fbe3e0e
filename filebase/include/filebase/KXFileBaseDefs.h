// Shared definitions of the project store library KXFileBase: result codes, packed dates,
// the source of "today", name checks and the UTF-16 length helper.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#define KXFILEBASE_API __attribute__((visibility("default")))

// Result of every opening, creating, reading, writing, adding and deleting operation of the store.
// Callers compare with ERR_OK only; the other values say what went wrong.
enum enErrorMessage : int {
    ERR_OK = 0,
    ERR_CREATE = 1,         // a file or folder cannot be created
    ERR_OPEN = 2,           // an existing file cannot be opened (or is held open by another opener)
    ERR_FORMAT = 3,         // bad content: missing magic, project text that does not parse, torn record
    ERR_NOT_OPEN = 4,       // the file is not open
    ERR_PARAMETER = 5,      // null pointer, negative offset/length, bad name, range outside the payload
    ERR_SAVE = 7,           // the project file cannot be written
    ERR_NO_CONVERTER = 8,   // no drive with that name in the project
    ERR_LAST_CONVERTER = 9, // the only drive of a project cannot be deleted
    ERR_ADD_CONVERTER = 10, // drive name present, no project open, project full or project file not saved
    ERR_IO = 11,            // the operating system failed a read, write or flush of an open file
};

// A local calendar date. Packed form: (year - 1900) << 16 | month << 8 | day.
struct tagKXDate {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};

// Where the store takes "today" from; tests inject a fixed or moving date.
using KXTodayFunc = std::function<tagKXDate()>;

KXFILEBASE_API tagKXDate KXLocalToday();
KXFILEBASE_API int KXPackDate(const tagKXDate& date);
KXFILEBASE_API tagKXDate KXUnpackDate(int packed);
// A date that exists in the calendar (month 1..12, day within the month, year 1900..9999).
KXFILEBASE_API bool KXIsValidDate(const tagKXDate& date);
// Days since 1970-01-01 and back, proleptic Gregorian calendar, no time zone involved.
KXFILEBASE_API int64_t KXDaysFromDate(const tagKXDate& date);
KXFILEBASE_API tagKXDate KXDateFromDays(int64_t days);
// Seconds since the epoch of local midnight at the start of the date.
KXFILEBASE_API int64_t KXLocalMidnight(const tagKXDate& date);

// Number of UTF-16 code units the UTF-8 text takes (characters outside the basic plane count two).
// Bytes that are not valid UTF-8 count one unit each, as a lossy decoder would replace each by U+FFFD.
KXFILEBASE_API int KXUtf16Length(std::string_view utf8);

// True when the text may become one folder or file name inside the project folder: not empty,
// not "." or "..", no "/", no control characters (C0, DEL, C1), valid UTF-8, at most 255 bytes.
KXFILEBASE_API bool KXIsValidName(std::string_view name);

// Raises the soft limit of open file descriptors so that a project of the given number of drives
// can keep all its files and day-file caches open. Returns the soft limit in force afterwards.
KXFILEBASE_API long KXEnsureFileLimit(int drives);

// File descriptors one drive folder keeps open at most: configuration, runtime, mark, modify,
// today's fault, state, log and alarm-handling files, and the 20 cache slots.
constexpr int KX_FILES_PER_DRIVE = 8 + 20;

// Test seam: every write of the store goes through this function (pwrite semantics). Tests install
// one that fails or writes short to show that a failed write keeps the file readable. nullptr
// restores the system call.
using KXPwriteFunc = long (*)(int fd, const void* buffer, unsigned long count, long offset);
KXFILEBASE_API void KXSetPwriteForTest(KXPwriteFunc func);

// Test seam: every flush of an open container to the disk goes through this function (fdatasync
// semantics). Tests count the flushes or make one fail. nullptr restores the system call.
using KXSyncFunc = int (*)(int fd);
KXFILEBASE_API void KXSetSyncForTest(KXSyncFunc func);
