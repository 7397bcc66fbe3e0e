#include <filebase/KXFileBaseDefs.h>

#include <sys/resource.h>

#include <atomic>
#include <climits>
#include <ctime>

namespace {
std::atomic<KXPwriteFunc> g_pwrite{nullptr};
std::atomic<KXSyncFunc> g_sync{nullptr};
}

namespace kxfb {
KXPwriteFunc CurrentPwrite() { return g_pwrite.load(); }
KXSyncFunc CurrentSync() { return g_sync.load(); }
}

void KXSetPwriteForTest(KXPwriteFunc func) { g_pwrite.store(func); }

void KXSetSyncForTest(KXSyncFunc func) { g_sync.store(func); }

tagKXDate KXLocalToday()
{
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return tagKXDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int KXPackDate(const tagKXDate& date)
{
    return ((date.year - 1900) << 16) | ((date.month & 0xFF) << 8) | (date.day & 0xFF);
}

tagKXDate KXUnpackDate(int packed)
{
    return tagKXDate{(packed >> 16) + 1900, (packed >> 8) & 0xFF, packed & 0xFF};
}

static bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

static int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool KXIsValidDate(const tagKXDate& date)
{
    return date.year >= 1900 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

// Howard Hinnant's days-from-civil: exact for the proleptic Gregorian calendar.
int64_t KXDaysFromDate(const tagKXDate& date)
{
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
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

// Decodes one UTF-8 sequence at i; returns its length and the code point, or length 0 when invalid.
static int DecodeUtf8(std::string_view s, size_t i, uint32_t& cp)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

int KXUtf16Length(std::string_view utf8)
{
    int units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        uint32_t cp = 0;
        const int len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            ++units;
            ++i;
            continue;
        }
        units += cp >= 0x10000 ? 2 : 1;
        i += len;
    }
    return units;
}

bool KXIsValidName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    size_t i = 0;
    while (i < name.size()) {
        uint32_t cp = 0;
        const int len = DecodeUtf8(name, i, cp);
        if (len == 0)
            return false;
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == '/')
            return false;
        i += len;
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
