/*
 * Supplies the file store with date arithmetic, a name check, an open-file limit helper and two
 * process-wide hooks for writing and syncing. The hooks are the only state kept between calls;
 * WriteAll and SyncData load them on each call and use the system call while they are null. The
 * date conversions do not check their input, so a date from outside goes through KXIsValidDate
 * first.
 */
#include <filebase/KXFileBaseDefs.h>

#include "Utf8Text.h"

#include <sys/resource.h>

#include <atomic>
#include <climits>
#include <ctime>

namespace {
std::atomic<KXPwriteFunc> g_pwrite{nullptr};
std::atomic<KXSyncFunc> g_sync{nullptr};
} // namespace

namespace kxfb {
KXPwriteFunc CurrentPwrite() { return g_pwrite.load(); }
KXSyncFunc CurrentSync() { return g_sync.load(); }
} // namespace kxfb

void KXSetPwriteForTest(KXPwriteFunc func) { g_pwrite.store(func); }

void KXSetSyncForTest(KXSyncFunc func) { g_sync.store(func); }

tagKXDate KXLocalToday()
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return tagKXDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The year takes the high bits, so packed valid dates sort in calendar order: 2024-03-15 gives
// 124, 3 and 15, packed as 8127247.
int KXPackDate(const tagKXDate& date)
{
    return ((date.year - 1900) << 16) | ((date.month & 0xFF) << 8) | (date.day & 0xFF);
}

tagKXDate KXUnpackDate(int packed) { return tagKXDate{(packed >> 16) + 1900, (packed >> 8) & 0xFF, packed & 0xFF}; }

static bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool KXIsValidDate(const tagKXDate& date)
{
    // The month range must be tested before DaysInMonth, which uses month - 1 as an array index.
    return date.year >= 1900 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

// Howard Hinnant's days-from-civil: exact for the proleptic Gregorian calendar.
int64_t KXDaysFromDate(const tagKXDate& date)
{
    // Years are counted from March, which puts the leap day last. For 1970-01-01, y is 1969, era
    // 4, yoe 369 and doy 306, so doe is 135080 and the result is 0.
    int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t m = date.month;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

tagKXDate KXDateFromDays(int64_t days)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // The last term matters only on the final day of a 400-year era: doe 146096 would otherwise
    // give year 400 instead of 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp + (mp < 10 ? 3 : -9);
    return tagKXDate{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

int64_t KXLocalMidnight(const tagKXDate& date)
{
    struct tm local {};
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    // A negative value lets mktime work out whether daylight saving applies; 0 would claim
    // standard time and shift summer dates.
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

int KXUtf16Length(std::string_view utf8) { return static_cast<int>(kivora::text::Utf16Length(utf8)); }

bool KXIsValidName(std::string_view name)
{
    // The limit of 255 counts bytes, not characters.
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    size_t i = 0;
    while (i < name.size()) {
        const kivora::text::Decoded d = kivora::text::DecodeAt(name, i);
        if (!d.valid)
            return false;
        const char32_t cp = d.cp;
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == '/')
            return false;
        i += d.length;
    }
    return true;
}

long KXEnsureFileLimit(int drives)
{
    struct rlimit lim {};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0)
        return -1;
    // The program's own needs (libraries, sockets, databases) come on top of the drives' files.
    const rlim_t wanted = 256 + static_cast<rlim_t>(drives < 0 ? 0 : drives) * (KX_FILES_PER_DRIVE + 2);
    // The soft limit is only ever raised, and no further than the hard limit. The result may
    // therefore be below wanted, and callers have to compare it.
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < wanted) {
        rlim_t target = wanted;
        if (lim.rlim_max != RLIM_INFINITY && target > lim.rlim_max)
            target = lim.rlim_max;
        struct rlimit raised = lim;
        raised.rlim_cur = target;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            lim = raised;
    }
    return lim.rlim_cur == RLIM_INFINITY ? LONG_MAX : static_cast<long>(lim.rlim_cur);
}
