/*
 * Manages the folder of one drive: its configuration, runtime, mark and modify files, and one
 * record file per kind and day in month folders "1" to "12". Day file names carry no year, so the
 * modification time decides whether the records belong to an earlier year. Open opens the fixed
 * files and those of today; the Add, Del, Get and count methods for today's records first call
 * CheckTime, which switches files when the date changes. Other days are reached through GetByTime
 * and Clear, which share a ring of cache slots. m_nMonth and m_nDay name the day that today's file
 * objects stand for.
 */
#include <filebase/ConverterFile.h>

#include "PosixFile.h"

#include <sys/stat.h>

namespace {

std::string WithoutTrailingSlash(std::string path)
{
    // Stops at one character, so the root folder "/" does not become an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Packs kind, month and day into separate bit ranges, so no two day files share a key: kind 2 on 5
// March gives 0x20305.
int CacheKey(int kind, int month, int day) { return kind << 16 | month << 8 | day; }

// The order in which day files are opened at every new day.
const int ROLL_ORDER[] = {CConverterFile::KIND_FAULT, CConverterFile::KIND_STATE, CConverterFile::KIND_LOG,
                          CConverterFile::KIND_ALARM_HANDLE};

} // namespace

CConverterFile::CConverterFile(KXTodayFunc today) : m_today(std::move(today))
{
    const tagKXDate now = Now();
    m_nMonth = now.month;
    m_nDay = now.day;
}

CConverterFile::~CConverterFile() { Close(); }

// Decides by model whether an alarm-handling day file exists. Open, CheckTime, AddAlarmHandle and
// SaveAs all ask here, so they agree on which files the drive has.
bool CConverterFile::HasAlarmHandle() const { return m_info.strModel == "VQ7400" || m_info.strModel == "uMPX"; }

// Takes a copy of the record. The folder path set by Open stays as it is, while the model and name
// used from now on are the new ones; null changes nothing.
void CConverterFile::ModifyInfo(const tagConverterInfo* drive)
{
    if (drive)
        m_info = *drive;
}

const char* CConverterFile::KindName(int kind)
{
    switch (kind) {
    case KIND_STATE: return "state";
    case KIND_FAULT: return "fault";
    case KIND_LOG: return "log";
    default: return "alarmhandle";
    }
}

std::string CConverterFile::MonthFolder(int month) const { return m_strFolder + "/" + std::to_string(month); }

std::string CConverterFile::DayPath(int kind, int month, int day) const
{
    return MonthFolder(month) + "/" + KindName(kind) + "_" + std::to_string(day) + ".kxdb";
}

CDataFile* CConverterFile::Today(int kind)
{
    switch (kind) {
    case KIND_STATE: return &m_state;
    case KIND_FAULT: return &m_fault;
    case KIND_LOG: return &m_log;
    case KIND_ALARM_HANDLE: return &m_alarm;
    default: return nullptr;
    }
}

// A day file holds the records of the most recent date with its month and day. Written before
// that date's local midnight, its records are from an earlier year: stale.
bool CConverterFile::IsStale(const std::string& path, int month, int day) const
{
    // A missing file, something other than a regular file, or a container with no more than its
    // two magics has no records that could be stale.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 2 * CFileBase::MAGIC_SIZE)
        return false;
    const tagKXDate now = Now();
    // Finds the latest year in which this day has already come. On 10 March 2024, 31 December
    // belongs to 2023, while 10 March itself still belongs to 2024.
    int year = now.year;
    if (month > now.month || (month == now.month && day > now.day))
        --year;
    // Eight years back is enough even across a century year without a leap day, such as 2096 to
    // 2104. A day like 30 February never becomes valid and ends as not stale.
    while (!KXIsValidDate({year, month, day}) && year > now.year - 8)
        --year; // 29 February: the last leap year
    if (!KXIsValidDate({year, month, day}))
        return false;
    return static_cast<int64_t>(st.st_mtime) < KXLocalMidnight({year, month, day});
}

// Like IsStale, but for a full date given by the caller instead of the latest occurrence of the
// month and day.
bool CConverterFile::HoldsOlderRecords(int kind, const tagKXDate& date) const
{
    if (!KXIsValidDate(date))
        return false;
    struct stat st {};
    if (lstat(DayPath(kind, date.month, date.day).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size <= 2 * CFileBase::MAGIC_SIZE)
        return false; // nothing to empty
    // Written after the date: the records are of a later occurrence of this month and day (a walk
    // over more than a year passes the same month and day twice), not left from an earlier year.
    return static_cast<int64_t>(st.st_mtime) < KXLocalMidnight(date);
}

// Opens a record file and recovers from bad content by renaming it. With load false the records
// are not parsed, so damage inside them is not noticed here. If the file cannot be moved aside,
// ERR_FORMAT is returned and the file stays in place.
enErrorMessage CConverterFile::OpenRecord(CDataFile& file, const std::string& path, bool clear, bool load)
{
    enErrorMessage result = load ? file.Open(path, clear) : file.OpenUnread(path);
    if (result == ERR_FORMAT) {
        // Keep what the damaged file holds under a name that says so, and go on with an empty one.
        const std::string moved = kxfb::MoveAside(path);
        if (moved.empty())
            return ERR_FORMAT;
        m_damaged.push_back(moved);
        result = file.Open(path, false);
    }
    return result;
}

enErrorMessage CConverterFile::Open(const std::string& projectFolder, const tagConverterInfo* drive)
{
    if (drive == nullptr || projectFolder.empty())
        return ERR_PARAMETER;
    // The name becomes a folder name, so it is checked before any path is built from it.
    if (!KXIsValidName(drive->strName))
        return ERR_PARAMETER;
    Close();
    // Close keeps this list, so the names of damaged files can still be asked for after a failed
    // open; only a new Open empties it.
    m_damaged.clear();
    m_strFolder = WithoutTrailingSlash(projectFolder) + "/" + drive->strName;
    if (!kxfb::MakeDir(m_strFolder))
        return ERR_CREATE;
    // Must come before the day files are opened, because HasAlarmHandle looks at the model stored
    // here.
    ModifyInfo(drive);
    const tagKXDate now = Now();
    m_nMonth = now.month;
    m_nDay = now.day;
    if (!kxfb::MakeDir(MonthFolder(m_nMonth)))
        return ERR_CREATE;

    const std::string configPath = m_strFolder + "/config.kxdb";
    // Does the same recovery as OpenRecord, which takes a CDataFile and so cannot serve the
    // configuration file.
    enErrorMessage result = m_config.Open(configPath);
    if (result == ERR_FORMAT) {
        const std::string moved = kxfb::MoveAside(configPath);
        if (!moved.empty()) {
            m_damaged.push_back(moved);
            result = m_config.Open(configPath);
        }
    }
    if (result == ERR_OK)
        result = OpenRecord(m_runtime, m_strFolder + "/runtime.kxdb", false);
    if (result == ERR_OK)
        result = OpenRecord(m_mark, m_strFolder + "/mark.kxdb", false);
    if (result == ERR_OK)
        result = OpenRecord(m_modify, m_strFolder + "/modify.kxdb", false);
    for (int kind : {KIND_FAULT, KIND_STATE, KIND_ALARM_HANDLE, KIND_LOG}) {
        if (result != ERR_OK)
            break;
        if (kind == KIND_ALARM_HANDLE && !HasAlarmHandle())
            continue;
        const std::string path = DayPath(kind, m_nMonth, m_nDay);
        // A stale file is emptied while it is being opened, so today never starts with records of
        // an earlier year.
        result = OpenRecord(*Today(kind), path, IsStale(path, m_nMonth, m_nDay));
    }
    // An error at one file skips the remaining ones, and Close then releases those already open.
    // m_bOpen is set only once everything succeeded.
    if (result != ERR_OK) {
        Close();
        return result;
    }
    m_bOpen = true;
    return ERR_OK;
}

void CConverterFile::Close()
{
    m_config.Close();
    for (CDataFile* f : {&m_runtime, &m_log, &m_fault, &m_state, &m_alarm, &m_mark, &m_modify})
        f->Close();
    for (CDataFile& slot : m_cache)
        slot.Close();
    // Pending openings are dropped too; otherwise a later Open would have CheckTime open today's
    // files a second time.
    m_nNextSlot = 0;
    m_bOpen = false;
    for (bool& pending : m_bPending)
        pending = false;
}

// Opens today's file of one kind without losing records that so far exist in memory only. They are
// taken out first because opening clears the list, and are put back if the open fails.
bool CConverterFile::OpenTodayFile(int kind, bool clear)
{
    CDataFile& file = *Today(kind);
    // Records added while the file could not be opened are written once it opens.
    CValueInfoList held = std::move(*file.GetAllTip());
    file.GetAllTip()->clear();
    const int key = CacheKey(kind, m_nMonth, m_nDay);
    // The new day may have been viewed earlier and still sit in a cache slot. That slot is closed
    // first, since a file held by another opener cannot be opened.
    for (CDataFile& slot : m_cache) {
        if (slot.IsOpen() && slot.GetIndex() == key)
            slot.Close();
    }
    const std::string path = DayPath(kind, m_nMonth, m_nDay);
    if (OpenRecord(file, path, clear || IsStale(path, m_nMonth, m_nDay)) != ERR_OK) {
        *file.GetAllTip() = std::move(held);
        return false;
    }
    // Adding with the duplicate check writes each held record after the file's own records and
    // skips those already there.
    for (const auto& record : held)
        file.AddTip(*record, true, true);
    return true;
}

// Brings today's files in line with the clock. A date change closes the old files and marks each
// kind as pending; a pending kind stays marked until its file opens, so a failure is retried at
// the next call without waiting for another date change.
void CConverterFile::CheckTime()
{
    if (!m_bOpen)
        return;
    const tagKXDate now = Now();
    if (now.month != m_nMonth || now.day != m_nDay) {
        m_nMonth = now.month;
        m_nDay = now.day;
        for (int kind : ROLL_ORDER) {
            // Closing also drops the list in memory, so yesterday's records cannot show up under
            // the new day.
            Today(kind)->Close();
            if (kind == KIND_ALARM_HANDLE && !HasAlarmHandle())
                continue;
            // A new day starts empty when its file holds the same date of an earlier year. A file
            // written on this date is kept: the clock was set back over midnight, and emptying it
            // would lose the day.
            m_bPending[kind] = true;
        }
    }
    bool pending = false;
    for (int kind : ROLL_ORDER)
        pending = pending || m_bPending[kind];
    // In the usual case nothing is pending and the call ends here without touching the disk.
    if (!pending || !kxfb::MakeDir(MonthFolder(m_nMonth)))
        return;
    for (int kind : ROLL_ORDER) {
        if (!m_bPending[kind])
            continue;
        // Kinds opened before the failing one are already unmarked, so a retry goes on with the
        // rest.
        if (!OpenTodayFile(kind, false))
            return; // tried again at the next call
        m_bPending[kind] = false;
    }
}

// Stores the record in the file of the current day. A record already in today's list counts as
// success and is not written again; false can also mean that it is kept in memory only.
bool CConverterFile::AddFault(const tagValueInfo& record)
{
    CheckTime();
    return m_fault.AddTip(record, true, true);
}

bool CConverterFile::AddState(const tagValueInfo& record)
{
    CheckTime();
    return m_state.AddTip(record, true, true);
}

bool CConverterFile::AddLog(const tagValueInfo& record)
{
    CheckTime();
    return m_log.AddTip(record, true, true);
}

bool CConverterFile::AddAlarmHandle(const tagValueInfo& record)
{
    CheckTime();
    // The record goes into the list in memory and counts as added, without a write.
    if (!HasAlarmHandle())
        return m_alarm.AddTip(record, true, false); // this model keeps no alarm-handling file
    return m_alarm.AddTip(record, true, true);
}

// The index refers to today's list after CheckTime: if the day has just changed, that is the new
// day's list. An index outside the list counts as success.
bool CConverterFile::DelFault(int i)
{
    CheckTime();
    return m_fault.DelTip(i);
}

bool CConverterFile::DelState(int i)
{
    CheckTime();
    return m_state.DelTip(i);
}

bool CConverterFile::DelLog(int i)
{
    CheckTime();
    return m_log.DelTip(i);
}

bool CConverterFile::DelAlarmHandle(int i)
{
    CheckTime();
    return m_alarm.DelTip(i);
}

// The pointer belongs to today's list. It ends when the record is deleted, the list is cleared or
// the file closes, which any later call that runs CheckTime can cause at a new day.
tagValueInfo* CConverterFile::GetFault(int i)
{
    CheckTime();
    return m_fault.GetTip(i);
}

tagValueInfo* CConverterFile::GetState(int i)
{
    CheckTime();
    return m_state.GetTip(i);
}

tagValueInfo* CConverterFile::GetLog(int i)
{
    CheckTime();
    return m_log.GetTip(i);
}

tagValueInfo* CConverterFile::GetAlarmHandle(int i)
{
    CheckTime();
    return m_alarm.GetTip(i);
}

// The count can fall between two calls, because a new day replaces the list.
int CConverterFile::GetFaultCount()
{
    CheckTime();
    return m_fault.GetTipCount();
}

int CConverterFile::GetStateCount()
{
    CheckTime();
    return m_state.GetTipCount();
}

int CConverterFile::GetLogCount()
{
    CheckTime();
    return m_log.GetTipCount();
}

int CConverterFile::GetAlarmHandleCount()
{
    CheckTime();
    return m_alarm.GetTipCount();
}

// Opens the file of another day in the next slot of the ring, closing what was there. Lists handed
// out from that slot end with it, once the ring has come round. The ring moves on only after a
// successful open, so a failed one leaves the slot to be used again.
CDataFile* CConverterFile::OpenInCache(int kind, int month, int day)
{
    CDataFile& slot = m_cache[m_nNextSlot];
    slot.Close();
    if (!kxfb::MakeDir(MonthFolder(month)))
        return nullptr;
    const std::string path = DayPath(kind, month, day);
    // Looking at a day must not change its file: records of an earlier year are not shown, and
    // stay where they are until that day comes round again or the file is cleared on purpose.
    if (OpenRecord(slot, path, false, !IsStale(path, month, day)) != ERR_OK)
        return nullptr;
    // The key lets GetByTime, Clear and SaveAs find the open file again instead of opening it a
    // second time.
    slot.SetIndex(CacheKey(kind, month, day));
    m_nNextSlot = (m_nNextSlot + 1) % CACHE_SLOTS;
    return &slot;
}

// Returns the records of one day without copying them; the list stays owned by today's file or by
// a cache slot. Today means the day CheckTime last switched to, as this method does not look at
// the clock itself.
CValueInfoList* CConverterFile::GetByTime(int kind, int month, int day)
{
    if (!m_bOpen || month < 1 || month > 12 || day < 1 || day > 31)
        return nullptr;
    if (month == m_nMonth && day == m_nDay)
        return Today(kind)->GetAllTip();
    const int key = CacheKey(kind, month, day);
    for (CDataFile& slot : m_cache) {
        if (slot.IsOpen() && slot.GetIndex() == key)
            return slot.GetAllTip();
    }
    CDataFile* file = OpenInCache(kind, month, day);
    return file ? file->GetAllTip() : nullptr;
}

void CConverterFile::Clear(int kind, int month, int day)
{
    if (!m_bOpen || kind < KIND_STATE || kind > KIND_ALARM_HANDLE || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    // An open file is emptied through the object that holds it, so the list in memory and the file
    // stay in step.
    if (month == m_nMonth && day == m_nDay) {
        Today(kind)->ClearFile();
        return;
    }
    const int key = CacheKey(kind, month, day);
    for (CDataFile& slot : m_cache) {
        if (slot.IsOpen() && slot.GetIndex() == key) {
            slot.ClearFile();
            return;
        }
    }
    if (CDataFile* file = OpenInCache(kind, month, day))
        file->ClearFile();
}

// Copies the drive into "<targetFolder>/<drive name>". Files that are open are copied through
// their own objects, the others straight from the disk.
bool CConverterFile::SaveAs(const std::string& targetFolder)
{
    if (!m_bOpen || targetFolder.empty())
        return false;
    const std::string target = WithoutTrailingSlash(targetFolder) + "/" + m_info.strName;
    if (!kxfb::MakeDir(target))
        return false;
    // A part that cannot be copied fails the whole copy, but the other parts are still copied:
    // the more of the drive the copy holds, the better.
    bool ok = m_runtime.SaveAs(target + "/runtime.kxdb") == ERR_OK;
    ok = (m_mark.SaveAs(target + "/mark.kxdb") == ERR_OK) && ok;
    ok = (m_modify.SaveAs(target + "/modify.kxdb") == ERR_OK) && ok;
    ok = (m_config.ConfigSaveAs(target + "/config.kxdb") == ERR_OK) && ok;
    for (int month = 1; month <= 12; ++month) {
        const std::string monthFolder = target + "/" + std::to_string(month);
        if (!kxfb::MakeDir(monthFolder)) {
            ok = false;
            continue;
        }
        // Each month is walked to day 31. Dates that do not exist and days without records simply
        // have no file and do not count as failures.
        for (int day = 1; day <= 31; ++day) {
            for (int kind : {KIND_FAULT, KIND_LOG, KIND_STATE, KIND_ALARM_HANDLE}) {
                if (kind == KIND_ALARM_HANDLE && !HasAlarmHandle())
                    continue;
                const std::string copy = monthFolder + "/" + KindName(kind) + "_" + std::to_string(day) + ".kxdb";
                // If today's file is still waiting to be opened, the copy falls through to the
                // file on disk.
                if (month == m_nMonth && day == m_nDay && Today(kind)->IsOpen()) {
                    ok = (Today(kind)->SaveAs(copy) == ERR_OK) && ok;
                    continue;
                }
                CDataFile* cached = nullptr;
                for (CDataFile& slot : m_cache) {
                    if (slot.IsOpen() && slot.GetIndex() == CacheKey(kind, month, day))
                        cached = &slot;
                }
                if (cached) {
                    ok = (cached->SaveAs(copy) == ERR_OK) && ok;
                    continue;
                }
                const std::string own = DayPath(kind, month, day);
                if (kxfb::Exists(own))
                    ok = kxfb::CopyFileAtomic(own, copy) && ok;
            }
        }
    }
    return ok;
}
