// The folder of one drive: configuration file, runtime, mark and modify record files, and per
// calendar day the fault, state, log and alarm-handling record files in month folders 1..12
// ("<drive folder>/<month>/fault_<day>.kxdb"). Today's day files stay open and roll over when the
// date changes; day files of other dates are opened through a ring of 20 cache slots.
#pragma once

#include <filebase/ConfigFile.h>
#include <filebase/DataFile.h>
#include <filebase/ProjectFile.h>

#include <string>
#include <vector>

class KXFILEBASE_API CConverterFile {
public:
    enum { KIND_STATE = 1, KIND_FAULT = 2, KIND_LOG = 3, KIND_ALARM_HANDLE = 4 };
    static constexpr int CACHE_SLOTS = 20;

    // today: where the date comes from (the local date when empty).
    explicit CConverterFile(KXTodayFunc today = nullptr);
    ~CConverterFile();
    CConverterFile(const CConverterFile&) = delete;
    CConverterFile& operator=(const CConverterFile&) = delete;

    // Opens "<projectFolder>/<strName>" with all fixed files and today's day files, creating what
    // is missing. A file that is no valid container or record file is moved aside (see
    // GetDamagedFiles) and started empty; a day file left from an earlier year is emptied.
    enErrorMessage Open(const std::string& projectFolder, const tagConverterInfo* drive);
    void Close();
    bool IsOpen() const { return m_bOpen; }
    void ModifyInfo(const tagConverterInfo* drive);
    const tagConverterInfo& GetInfo() const { return m_info; }
    const std::string& GetFolder() const { return m_strFolder; }
    // Files found damaged since Open and moved aside: their new names.
    const std::vector<std::string>& GetDamagedFiles() const { return m_damaged; }
    // True for the models that keep alarm-handling day files ("VQ7400", "uMPX").
    bool HasAlarmHandle() const;

    bool AddRuntime(const tagValueInfo& record) { return m_runtime.AddTip(record, true, true); }
    bool AddMark(const tagValueInfo& record) { return m_mark.AddTip(record, true, true); }
    bool AddModify(const tagValueInfo& record) { return m_modify.AddTip(record, true, true); }
    bool DelRuntime(int i) { return m_runtime.DelTip(i); }
    bool DelMark(int i) { return m_mark.DelTip(i); }
    bool DelModify(int i) { return m_modify.DelTip(i); }
    tagValueInfo* GetRuntime(int i) { return m_runtime.GetTip(i); }
    tagValueInfo* GetMark(int i) { return m_mark.GetTip(i); }
    tagValueInfo* GetModify(int i) { return m_modify.GetTip(i); }
    int GetRuntimeCount() const { return m_runtime.GetTipCount(); }
    int GetMarkCount() const { return m_mark.GetTipCount(); }
    int GetModifyCount() const { return m_modify.GetTipCount(); }

    // Today's day files; each call first rolls over to the new day's files when the date changed.
    // An add returns false when the record could not be written (it is then kept in memory and
    // written when the file opens again).
    bool AddFault(const tagValueInfo& record);
    bool AddState(const tagValueInfo& record);
    bool AddLog(const tagValueInfo& record);
    bool AddAlarmHandle(const tagValueInfo& record);
    bool DelFault(int i);
    bool DelState(int i);
    bool DelLog(int i);
    bool DelAlarmHandle(int i);
    tagValueInfo* GetFault(int i);
    tagValueInfo* GetState(int i);
    tagValueInfo* GetLog(int i);
    tagValueInfo* GetAlarmHandle(int i);
    int GetFaultCount();
    int GetStateCount();
    int GetLogCount();
    int GetAlarmHandleCount();

    // The records of the day file of any month (1..12) and day (1..31); null when it cannot be
    // opened. A pointer stays valid until its cache slot is taken again, emptied or closed.
    // Reading never changes a file: a past day whose file still holds an earlier year's records
    // shows none (they are not that day's) and is emptied only when that day comes round again,
    // by Clear or by the clean-up at project opening.
    CValueInfoList* GetStateByTime(int month, int day) { return GetByTime(KIND_STATE, month, day); }
    CValueInfoList* GetFaultByTime(int month, int day) { return GetByTime(KIND_FAULT, month, day); }
    CValueInfoList* GetLogByTime(int month, int day) { return GetByTime(KIND_LOG, month, day); }
    CValueInfoList* GetAlarmHandleByTime(int month, int day) { return GetByTime(KIND_ALARM_HANDLE, month, day); }
    // Empties one day file; other kinds do nothing.
    void Clear(int kind, int month, int day);
    // True when the day file of that kind for the month and day of date holds records and was
    // last written before that date: its records are left from an earlier year.
    bool HoldsOlderRecords(int kind, const tagKXDate& date) const;
    // Copies the drive folder to "<targetFolder>/<strName>"; false when any part of it could not
    // be copied (the parts that could are kept).
    bool SaveAs(const std::string& targetFolder);

    // Configuration file.
    void SetConfigType(const std::string& text) { m_config.SetConfigType(text); }
    std::string GetConfigType() const { return m_config.GetConfigType(); }
    bool SaveConfig(const unsigned short values[100], int block) { return m_config.SaveConfig(values, block); }
    bool SaveConfigBlocks(const unsigned short values[][100], int first, int count)
    {
        return m_config.SaveConfigBlocks(values, first, count);
    }
    void getConfig(int block, unsigned short values[100]) { m_config.getConfig(block, values); }
    unsigned short GetConfig(int block, int index) { return m_config.GetConfig(block, index); }
    int GetConfigSize() const { return m_config.GetConfigSize(); }
    bool ConfigSaveAs(const std::string& path) { return m_config.ConfigSaveAs(path) == ERR_OK; }

    int GetCurrentMonth() const { return m_nMonth; }
    int GetCurrentDay() const { return m_nDay; }

private:
    CDataFile* Today(int kind);
    static const char* KindName(int kind);
    std::string MonthFolder(int month) const;
    std::string DayPath(int kind, int month, int day) const;
    CValueInfoList* GetByTime(int kind, int month, int day);
    CDataFile* OpenInCache(int kind, int month, int day);
    // Opens a record file; a damaged one is moved aside and started empty; with clear set an
    // existing file is emptied; with load clear its records are left in the file, unread.
    enErrorMessage OpenRecord(CDataFile& file, const std::string& path, bool clear, bool load = true);
    bool IsStale(const std::string& path, int month, int day) const;
    // Roll-over to the new date and retry of day files that failed to open.
    void CheckTime();
    bool OpenTodayFile(int kind, bool clear);
    tagKXDate Now() const { return m_today ? m_today() : KXLocalToday(); }

    tagConverterInfo m_info;
    std::string m_strFolder;
    CDataFile m_runtime;
    CDataFile m_log;
    CDataFile m_fault;
    CDataFile m_state;
    CDataFile m_alarm;
    CDataFile m_mark;
    CDataFile m_modify;
    CConfigFile m_config;
    int m_nMonth = 1;
    int m_nDay = 1;
    CDataFile m_cache[CACHE_SLOTS];
    int m_nNextSlot = 0;
    KXTodayFunc m_today;
    bool m_bOpen = false;
    bool m_bPending[5] = {}; // today's file of a kind still to be opened (after a failed roll-over)
    std::vector<std::string> m_damaged;
};
