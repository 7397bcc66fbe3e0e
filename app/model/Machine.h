// One drive of the open project: its parameter values and status values, the words some models
// report besides, its link to the drive through a channel manager of the communication library,
// the requests it keeps queued, the answers it stores, its state recorder and reconnect prober,
// pending limit checks and parameter transfers.
//
// Threads and locks. The views read and change a drive on the user interface thread; the answer
// callbacks run on the channel manager's thread with the manager's lock held; the recorder and
// the prober run on threads of their own. `lock` guards every table and word below, the lists,
// and every call on the drive's converter file. It is never held while calling into the
// communication library (queuing, changing or removing tasks, the registry): the only lock order
// is channel manager, then drive. Readers on other threads hold it while they read words that
// belong together; the views hold it (Lock()) around a read of a group or a status block.
#pragma once

#include "CommuAction.h"
#include "FunCodeData.h"
#include "LimitCheck.h"
#include "MachineConfigList.h"
#include "MachineDefs.h"
#include "MachineNotify.h"
#include "ModelQuirks.h"

#include <filebase/ConverterFile.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct tagSignalTable;

// One block of a parameter transfer.
struct tagDownResult {
    bool ok = false;
    bool done = false;
    QString text;
    int32_t start = 0;
    int32_t count = 0;
};

// A read run: parameters of consecutive indexes of one group whose registers follow each other.
struct tagReadRun {
    int start = 0; // first register
    int count = 0; // registers
    int group = 0;
    // The packed form start << 16 | count the callers of the original interface use.
    int Packed() const { return (start << 16) | count; }
};

// Calls a drive makes into the views, on the user interface thread only. The parameter window
// answers them; without one (or without a page for the group) they return false.
class IMachineViews {
public:
    virtual ~IMachineViews() = default;
    // A dependent-limit check ended in range: the group page stores, writes and logs the value as
    // a direct edit does. False when no page of that group exists.
    virtual bool ApplyCheckedValue(CMachine* machine, int group, int index, const QString& oldText,
                                   const QString& newText) = 0;
};
void SetMachineViews(IMachineViews* views);
IMachineViews* GetMachineViews();

// Test seam: every task a drive hands to the library and every change it asks for, with the
// library's answer. Installed by tests only; called on the thread that queues.
class IMachineTaskObserver {
public:
    virtual ~IMachineTaskObserver() = default;
    virtual void OnTaskQueued(const CMachine* machine, const tagTaskItem& task, bool accepted) = 0;
    virtual void OnTasksModified(const CMachine* machine, const tagUserAction& action, u16 value, bool accepted) = 0;
};
void SetMachineTaskObserver(IMachineTaskObserver* observer);

// Where the drives take the time of day from (milliseconds since local midnight); the library's
// system clock unless a test installs another.
void SetMachineClock(CCommuClock* clock);
u32 MachineMillisecond();

class CMachine {
public:
    static constexpr int kGroups = 100;
    static constexpr int kIndexes = 100;
    static constexpr int kStatusItems = 200;
    // Every block of a parameter transfer is sent up to this many times, each waiting this long for
    // its answer, on every link and whatever the settings say.
    static constexpr int kTransferSends = 3;
    static constexpr int kTransferTimeOutMs = 1000;

    CMachine(QString model, QString version);
    ~CMachine();
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    // False when the model or its parameter model is missing: such a drive has no defaults and no
    // threads, and the drive list does not keep it.
    bool IsValid() const { return funCodeData != nullptr && modelRow != nullptr; }
    // Never the same for two drives of the process; carried by every message of the drive.
    std::uint64_t GetSerial() const { return serial; }
    ModelKind GetModelKind() const { return modelKind; }

    // Ends both threads (at once: their waits are interrupted), frees pending checks and
    // disconnects. A second call waits for nothing and disconnects again.
    void Stop();

    // --- accessors ---
    CFunCodeData* GetFunCodeData() const { return funCodeData; }
    CConverterFile* GetConverterFile() const { return converterFile; }
    void SetConverterFile(CConverterFile* file);
    QString GetModelName() const { return modelName; }
    QString GetModelVersion() const { return modelVersion; }
    // The drive record's link kind; COMM_TYPE_UNSET without a converter file.
    int GetCommType() const;
    int GetConnState() const { return connState.load(); }
    const tagMachineListItem* GetModelRow() const { return modelRow; }
    // Parameter value of (group 0..99, index 0..99); 0 for any other pair.
    u16 GetValue(int group, int index) const;
    // Status item 0..199; 0 for any other item.
    u16 GetStatusValue(int item) const;
    QString GetEventText() const;
    int GetFaultWord() const;
    int GetFaultWord2() const;
    int GetFaultWord3() const;
    bool IsPasswordLocked() const;
    int GetTypeCheckState() const;
    void SetTypeCheckState(int state);
    int GetReadTypeCode() const;
    void SetHexDisplay(bool on) { hexDisplay = on; }
    bool IsHexDisplay() const { return hexDisplay; }
    void SetCurrent(bool on) { isCurrent = on; }
    bool IsCurrent() const { return isCurrent; }
    CCommuManage* GetCommuManage() const { return commuManage.load(); }
    int GetControlId() const { return controlID; }
    void SetAddress(u32 value) { address = value; }
    u32 GetAddress() const { return address; }
    int GetFaultCount() const { return faultCount; }
    int GetPasswordAddress() const;
    int GetPasswordFaultCode() const;
    int GetPasswordInput() const;
    // -1 while the program-wide hidden-parameter mode is on, else the model's factory group.
    int GetHiddenGroup() const;
    int GetTypeCodeAddress() const;
    int GetFaultAddress() const;
    int GetFaultRecordAddress() const;
    std::recursive_mutex& Lock() const { return lock; }

    // --- local store ---
    // Stores the value, remembers it as the last set value, saves the group in the configuration
    // file and posts WM_MACHINE_VALUE_CHANGED; sends nothing. False for a group or index outside
    // 0..99 (nothing changes).
    bool SetValue(int group, int index, u16 value);
    // The same for a value that a write of it (WriteValue of its register) follows at once: until
    // that write is queued, a read answer on its way is not taken for the register, so the value
    // the edit replaced does not come back over it. WriteValue takes the hold over, or drops it
    // when it sends nothing.
    bool SetValueToWrite(int group, int index, u16 value);
    // Loads the stored values of the configuration file, or writes the model's defaults into it
    // (and into the table) when it is empty or belongs to another model or version.
    void LoadConfig(const QString& model, const QString& version);

    // --- parameters and registers ---
    int AddressToIndex(int reg) const;
    int IndexToAddress(int group, int index) const;
    u16 GetValueByAddress(int reg) const;
    int GetStatusAddress(int item) const;
    void FindStatusBlock(int reg, int& position, int& count) const;
    const tagAlarmItem* FindAlarmItem(int code) const;

    // --- texts ---
    QString FormatValue(int group, int index, u16 value) const;
    QString ValueText(int group, int index) const;
    QString ValueTextByAddress(int reg) const;
    QString FormatStatusValue(int item) const;
    // The scale of status item `item` (a signed power of ten; negative: a signed value); 1 for none.
    int GetStatusScale(int item) const;
    QString OptionTextByAddress(int reg, int value) const;
    int OptionTextToValue(int group, int index, const QString& text) const;
    static int ParseOptionNumber(const QString& text);
    QString RunStateText() const;
    // The text of a task result. reg, when given, is the register the refused request addressed:
    // a parameter that may be changed only while the drive stands still, refused with code 6
    // while the drive's run state says it turns, is said to be so ("cannot be changed while
    // running"), whatever the model's table calls 6.
    QString ErrorText(int result, int reg = -1) const;
    // Whether the run-state word says the motor turns (running, jogging or stopping).
    bool IsTurning() const;
    QString FaultName(int code) const;

    // --- connection ---
    bool ConnectSerial(tagSerialInfo settings);
    bool ConnectModbusTcp(u32 ip, u16 port, u16 unit);
    bool ConnectUdp(u16 dataPort, u16 osciPort);
    void Disconnect();
    void ModifyConverterInfo(const tagConverterInfo& info);

    // --- requests ---
    bool ReadBlock(int reg, int period, int count);
    bool ReadGroup(int group, int period);
    bool ReadAll();
    int StartParameterPolling(int period);
    void BuildReadRuns();
    std::vector<tagReadRun> GetReadRuns() const;
    void StartParameterWatch(int code);
    void StopParameterWatch(int code);
    void RestartWatchReads();
    void StartMonitoring();
    void StartHeartbeat();
    void WritePeriodic(int reg, u16 value);
    bool WriteValue(int reg, u16 value);
    // The same; when the drive refuses this write and the table takes back the value before it,
    // `refused` runs on the user interface thread with the result code, provided the drive still
    // exists then. Writes that are taken need no call, nor do writes that got no answer: the drive
    // may have carried them out, and reading the register back tells what it holds.
    bool WriteValue(int reg, u16 value, std::function<void(int result)> refused);
    // Whether a parameter write to the register is still waiting for its answer.
    bool HasPendingWrite(int reg) const;
    bool WriteMulti(int reg, int count, int functionCode, const u16* words);
    bool WriteControlWord(u16 value);
    void RemoveTasks(int idFrom, int idTo);
    bool StartOsciStream();
    void StartOsciPolling();
    void StopOsciPolling();
    void AddOsciStatusItem(int item, bool restart);
    void RemoveOsciStatusItem(int item, bool restart);
    std::vector<int> GetOsciItems() const;

    // --- answers (task callbacks, run on the channel manager's thread) ---
    // The drive a task's user pointer names while it is registered; null once it has gone.
    static CMachine* Registered(void* user);
    static void OnAnswer(void* user, int id, u32 address, u8 functionCode, int reg, int count, u16* data, int tag,
                         enCommuType type, enCommuState state, u8 result);
    static void OnOsciWriteAnswer(void* user, int id, u32 address, u8 functionCode, int reg, int count, u16* data,
                                  int tag, enCommuType type, enCommuState state, u8 result);
    static void OnLinkAnswer(void* user, int id, u32 address, u8 functionCode, int reg, int count, u16* data, int tag,
                             enCommuType type, enCommuState state, u8 result);
    static void OnTransferAnswer(void* user, int id, u32 address, u8 functionCode, int reg, int count, u16* data,
                                 int tag, enCommuType type, enCommuState state, u8 result);
    void SetConnState(int state);
    bool IsTypeCodeAccepted(int code) const;

    // --- limit checks ---
    void CheckDependentLimits(tagLimitValue record);
    bool OnLimitAnswer(int reg, u16 value);
    int GetPendingLimitCount() const;

    // --- parameter transfer ---
    // The results of a transfer are completed by the answer callback on the channel manager's
    // thread: read a result while holding Lock(). GetTransferResult gives null outside 0..count-1.
    int Download(const std::vector<const tagValueInfo*>& list);
    void UploadAll();
    void QueueUploadRead(std::unique_ptr<tagDownResult> result);
    void ClearTransferResults(bool deleteTasks);
    int GetTransferResultCount() const;
    const tagDownResult* GetTransferResult(int i) const;
    int GetDoneResultCount() const;
    bool ExportParameters(const QString& path);

    // --- the drive's tables: read and written under `lock` ---
    u16 values[kGroups][kIndexes] = {};
    u16 unitImage[202] = {};
    int savePeriod = 0;
    int16_t unitHead = -1;
    u16 unitTail = 0;
    u16 unitWords[3] = {};
    u16 unitTables[4][36] = {};
    u16 unitStatePair[2] = {};
    u16 unitAlarmWords[4] = {};
    u16 cabinetCount = 0;
    int controlChannel = 0;
    tagSignalTable* pSignalTable = nullptr; // set and read by the oscilloscope
    int osciChannelCount = 0;               // owned by the oscilloscope
    bool osciActive = false;                // owned by the oscilloscope
    u16 umpxUnitBlocks[5][36] = {};         // 0x304A, 0x3020, 0x3090, 0x30D6, 0x5000
    u16 proStatusWord = 0;
    int umpxControlChannel = 0;
    u16 umpxWords[9] = {}; // status items 1, 8, 9, 6, 7, 5, 3, register 0x301A, item 2
    u16 umpxFaultWords[4] = {};
    double degreeValue = 0.0;
    u16 status[kStatusItems] = {};

private:
    friend class CMachineThreads;

    // Lets the next cyclic read of each identity in the range (compared unsigned) set its period.
    void ForgetCyclicReads(int idFrom, int idTo);

    struct tagPendingWrite {
        int group = -1;
        int index = -1;
        u16 previous = 0; // the value the table held before the write
        int reg = -1;
        std::function<void(int result)> refused; // told on the user interface thread
    };

    // Queue helpers: the drive's lock must not be held.
    bool AddTask(tagTaskItem task);
    bool ModifyTasks(const tagUserAction& action, u16 value);
    tagTaskItem NewTask(int type, int id, u8 functionCode, int reg, int count, int period,
                        TaskCallBackFunc callback) const;
    void SettingsRetryTimeout(tagTaskItem& task) const;
    void ReportRefused(const tagTaskItem& task);
    // A task the library refused after it had taken it (its identity was held by another request):
    // reported as a refusal; true when result says so.
    bool TookRefusal(int id, int reg, u8 result);
    // The drive's own words of a register that a queued write is about to change (lock held).
    bool WritePendingAt(int reg) const;
    // SetValue's store, with the drive's lock held by the caller.
    void StoreValueLocked(int group, int index, u16 value);
    // The key in pendingWrites of the hold that SetValueToWrite puts on a register until its write
    // is queued: below every write's tag, so the write's answer ends it too.
    static int EditHoldKey(int reg) { return -1 - (reg & 0xFFFF); }
    bool ResumeOrRelease(int existsAnswer);
    void AfterChannelOpened();
    void QueueExtraReads();
    void QueueRunsOf(int reg, int count, int period);
    int MaxRun() const;
    bool ChannelIsUdp() const;
    bool LinkIsUdp() const;
    bool ChannelConnected() const;
    const tagFunCodeParam* ParamAt(int group, int index) const;
    const tagFunCodeParam* ExtraParamAt(int reg) const;
    void FillDefaults(int group, u16 row[kIndexes]) const;
    void NotifyValueChanged(int group, int index, int count);
    QString TimeText(const char* key) const;

    // Keeps the result of a transfer block, then queues its task; a refused block is done and
    // failed at once. The drive's lock must not be held.
    bool QueueTransferBlock(tagTaskItem task, std::unique_ptr<tagDownResult> result);

    // Answer handling (run on the manager's thread).
    void HandleAnswer(int id, u8 functionCode, int reg, int count, const u16* data, int tag, enCommuType type,
                      u8 result);
    void HandleLinkAnswer(u8 result);
    void HandleTypeCode(int code);
    void HandleTransferAnswer(u8 functionCode, int reg, int count, const u16* data, u8 result);
    void HandleStatusBlock(int position, int reg, int count, const u16* data);
    void HandleFaultWords(const u16* data, int count);
    void HandleFaultDetails();
    void HandleModelRegisters(int reg, int count, const u16* data, enCommuType type);
    void AddFaultRecord(bool refused);
    void AddAlarmRecord();
    void RequestFaultDetails();
    void MakeAllTasksReady();
    // Names the heartbeat or keep-alive to the channel as the watch of the drive's link, or ends
    // the watch; the drive's lock must not be held.
    void WatchLink(bool on);
    void WaitUnlessConnected();

    // Limit checks.
    int LimitCheckTimeoutMs() const;
    void FinishLimitCheck(const tagLimitValue& record);
    void OnLimitReadFailed(int reg);
    void ExpireLimitChecks();
    void DropLimitChecks(const std::vector<std::unique_ptr<tagLimitValue>>& dropped);

    // The two threads.
    void RecordStates();
    void ReconnectLoop();
    void StartThreads();
    // Waits up to ms or until Stop; false once stopping.
    bool WaitOrStop(int ms);

    const std::uint64_t serial;
    QString modelName;
    QString modelVersion;
    ModelKind modelKind = ModelKind::Generic;
    const tagMachineListItem* modelRow = nullptr;
    CFunCodeData* funCodeData = nullptr;

    // Set when the drive links up, which may be while the manager it had still delivers an answer
    // that reads it.
    std::atomic<u32> address{0};
    std::atomic<CCommuManage*> commuManage{nullptr};
    CConverterFile* converterFile = nullptr;

    std::mutex probeLock; // the prober's use of the channel manager against its release
    std::thread recorderThread;
    std::thread reconnectThread;
    std::atomic<bool> stopFlag{false};
    std::mutex stopMutex;
    std::condition_variable stopWake;
    std::atomic<int> connState{MACHINE_STATE_NEW};
    mutable std::recursive_mutex lock;
    int runningThreads = 0;
    int statusAnswers = 0;
    QString eventText;
    int faultWord = -1;
    int faultWord2 = -1;
    int faultWord3 = -1;
    int faultPosition = 0;
    int faultStartAddr = 0;
    int faultCount = 0;

    std::vector<tagReadRun> readRuns;
    std::vector<tagReadRun> watchedRuns;
    int controlID = 0;
    bool hexDisplay = false;
    bool passwordLocked = false;
    int lastGroup = -1;
    int lastIndex = -1;
    u16 lastValue = 0;
    u16 lastPrevious = 0;                         // what the last SetValue replaced
    std::map<int, tagPendingWrite> pendingWrites; // by task tag
    std::set<int> unansweredWrites;               // registers written without an answer, until read back
    int nextWriteTag = 1;
    int faultDetailTag = 0; // tag of the one read that asked for fault details
    // uMPX: the fault-register words of the last alarm-handling record, so that a record is made
    // for a change of the alarm words only; and whether umpxFaultWords hold a fault (words stored
    // while the run state said fault) rather than alarm bits.
    u16 umpxRecordedAlarm[4] = {};
    bool umpxWordsAreFault = false;
    std::list<std::unique_ptr<tagLimitValue>> pendingLimits;
    std::map<const tagLimitValue*, std::chrono::steady_clock::time_point> limitDeadlines;
    std::vector<std::unique_ptr<tagDownResult>> transferResults;
    std::vector<int> osciItems;
    int runStateBlockId = 0; // the status block holding item 0, and its period
    int runStateBlockPeriod = 0;
    int typeCheckState = TYPE_CHECK_NONE;
    int readTypeCode = 0;
    bool isCurrent = false;
    std::set<std::pair<int, int>> reportedRefusals; // (identity, register) said once per connect
    std::set<int> liveCyclicReads;                  // cyclic reads queued since their identity was last removed
};

// The drive with that serial number while it exists (user interface thread: drives are created
// and deleted there), else null.
CMachine* FindLiveMachine(std::uint64_t serial);

// Program-wide state of the drives.
QString GetUnknownValueText();
// The two error-text tables, filled at start-up from the language file (slots 0..19 / 0..9).
QString* GetErrorTextTable20();
QString* GetErrorTextTable10();
// Fills both tables from the drive model's texts (start-up); every text is kept whole.
void FillErrorTextTables();
void SetHiddenParamMode(bool on);
bool IsHiddenParamMode();
