// Parameter transfer: the drive's whole parameter set read from the device (upload), a list of
// values written to it (download), and the function-code file that an export writes and an import
// reads back. Upload and download are one-shot tasks, one per block of registers; every block has
// a result that its answer completes, and every completed block is announced with
// WM_MACHINE_TRANSFER_PROGRESS carrying the number of finished blocks, so that a progress display
// can count up to the number of results.
//
// Results are matched to answers by register and count; only a result still waiting takes an
// answer. The results and the value table change under the drive's lock; the lock is released
// before anything is handed to the communication library.
#include "Machine.h"

#include "CrtText.h"
#include "ModelTexts.h"
#include "SoftSettings.h"

#include <filebase/DataFile.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

// Transfer tasks are retried and timed alike on every link, whatever the settings say.
constexpr u8 kTransferRetry = CMachine::kTransferSends;
constexpr u16 kTransferTimeOutMs = CMachine::kTransferTimeOutMs;
// Every transfer task of a drive has an identity in this range.
constexpr unsigned kTransferIdLast = 0xFF000000u;

namespace Keys {
const char* const kWaitWrite = "IDS_CMachine_str23";
const char* const kTimeOut = "IDS_CMachine_str24";
const char* const kWaitRead = "IDS_CMachine_str28";
const char* const kRead = "IDS_CMachine_str29";
const char* const kWritten = "IDS_CMachine_str30";
const char* const kReadFailed = "IDS_CMachine_str31";  // %1: the cause
const char* const kWriteFailed = "IDS_CMachine_str32"; // %1: the cause
const char* const kNoLink = "IDS_CMachine_str68";
const char* const kNoParameter = "IDS_CMachine_str69"; // %1: Pgg.ii
const char* const kReadOnly = "IDS_CMachine_str70";    // %1: Pgg.ii
const char* const kOutOfLimits = "IDS_CMachine_str71"; // %1: Pgg.ii
const char* const kNotQueued = "IDS_CMachine_str72";
} // namespace Keys

QString CodeText(int group, int index) { return QString::asprintf("P%02d.%02d", group, index); }

int TransferId(int reg, int count)
{
    return static_cast<int>(TASK_ID_TRANSFER + (static_cast<unsigned>(count) << 16) +
                            static_cast<unsigned>(reg & 0xFFFF));
}

std::unique_ptr<tagDownResult> NewResult(int start, int count, const QString& text, bool done)
{
    auto r = std::make_unique<tagDownResult>();
    r->ok = false;
    r->done = done;
    r->text = text;
    r->start = start;
    r->count = count;
    return r;
}

// Whether a word lies within the parameter's limits that are numbers, read the way a typed value
// is checked: a hexadecimal parameter against whole-number limits, any other against the value in
// its display unit (signed when the scale is negative). A limit naming another parameter is left
// to the drive.
bool WithinNumericLimits(const tagFunCodeParam& p, u16 raw)
{
    auto names = [](const QString& limit) { return limit.startsWith(QLatin1Char('P')); };
    if (p.showLevel == 2) {
        const long long v = raw;
        if (!names(p.minVal) && v < WToI(p.minVal))
            return false;
        if (!names(p.maxVal) && v > WToI(p.maxVal))
            return false;
        return true;
    }
    const int scale = p.scale == 0 ? 1 : std::abs(static_cast<int>(p.scale));
    const double v = (p.scale < 0 ? static_cast<double>(static_cast<int16_t>(raw)) : static_cast<double>(raw)) / scale;
    if (!names(p.minVal) && v < WToF(p.minVal))
        return false;
    if (!names(p.maxVal) && v > WToF(p.maxVal))
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Results

int CMachine::GetTransferResultCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return static_cast<int>(transferResults.size());
}

const tagDownResult* CMachine::GetTransferResult(int i) const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (i < 0 || i >= static_cast<int>(transferResults.size()))
        return nullptr;
    return transferResults[static_cast<size_t>(i)].get();
}

int CMachine::GetDoneResultCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return static_cast<int>(std::count_if(transferResults.begin(), transferResults.end(),
                                          [](const std::unique_ptr<tagDownResult>& r) { return r->done; }));
}

void CMachine::ClearTransferResults(bool deleteTasks)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        transferResults.clear();
    }
    if (deleteTasks && commuManage.load()) {
        // Queued blocks are dropped without callbacks; one whose answer is on its way is not
        // taken any more.
        tagUserAction a;
        a.nAction = ACTION_ADDRESS_ID_RANGE;
        a.nWhat = MODIFY_STATE;
        a.nIDFrom = static_cast<int>(TASK_ID_TRANSFER);
        a.nIDTo = static_cast<int>(kTransferIdLast);
        ModifyTasks(a, TASK_STATE_DELETE);
    }
}

bool CMachine::QueueTransferBlock(tagTaskItem task, std::unique_ptr<tagDownResult> result)
{
    // The result is kept before the task goes out: its answer may come back at once.
    tagDownResult* kept = result.get();
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        transferResults.push_back(std::move(result));
    }
    if (AddTask(task))
        return true;
    // A block the library refused never gets an answer: it is finished and failed now, so that a
    // progress display counting finished blocks still reaches the end.
    const QString text = ModelText(Keys::kNotQueued);
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (const auto& r : transferResults) {
        if (r.get() == kept) {
            r->ok = false;
            r->done = true;
            r->text = text;
            PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, this, GetDoneResultCount());
            break;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Download

int CMachine::Download(const std::vector<const tagValueInfo*>& list)
{
    ClearTransferResults(false);

    // The records to write, by register: a parameter named twice is written once, with the value
    // that comes last. Records that cannot be written are kept as failed results.
    struct Chosen {
        int group;
        int index;
        int reg;
        u16 value;
    };
    std::vector<Chosen> chosen;
    std::map<int, size_t> byRegister;
    std::vector<std::unique_ptr<tagDownResult>> rejected;
    const int hidden = GetHiddenGroup();
    for (const tagValueInfo* rec : list) {
        if (!rec || rec->nValCount < 1)
            continue;
        const u32 head = static_cast<u32>(rec->nValue[0]);
        if ((head & 0xFF) != 1)
            continue; // not chosen, or the header record
        const int group = static_cast<int>((head >> 24) & 0xFF);
        const int index = static_cast<int>((head >> 16) & 0xFF);
        if (group == hidden)
            continue;
        const tagFunCodeParam* p = ParamAt(group, index);
        const int reg = p ? IndexToAddress(group, index) : -1;
        if (!p || reg < 0 || rec->nValCount < 2) {
            rejected.push_back(NewResult(-1, 0, ModelText(Keys::kNoParameter).arg(CodeText(group, index)), true));
            continue;
        }
        const u16 value = static_cast<u16>(static_cast<u32>(rec->nValue[1]) & 0xFFFFu);
        if (p->writeLevel >= 2) {
            rejected.push_back(NewResult(reg, 1, ModelText(Keys::kReadOnly).arg(CodeText(group, index)), true));
            continue;
        }
        if (!WithinNumericLimits(*p, value)) {
            rejected.push_back(NewResult(reg, 1, ModelText(Keys::kOutOfLimits).arg(CodeText(group, index)), true));
            continue;
        }
        auto it = byRegister.find(reg);
        if (it != byRegister.end()) {
            chosen[it->second].value = value;
            continue;
        }
        byRegister[reg] = chosen.size();
        chosen.push_back({group, index, reg, value});
    }

    // Blocks: one write per value, or on Ethernet UDP runs of consecutive indexes of one group
    // whose registers follow each other, at most as long as one request may be.
    struct Block {
        int reg;
        int count;
        u16 data[MAX_RUN_UDP];
    };
    std::vector<Block> blocks;
    const bool runs = GetCommType() == COMM_TYPE_ETHERNET_UDP;
    int lastGroup = -1, lastIndex = -1;
    for (const Chosen& c : chosen) {
        Block* open = blocks.empty() ? nullptr : &blocks.back();
        if (runs && open && c.group == lastGroup && c.index == lastIndex + 1 && c.reg == open->reg + open->count &&
            open->count < MAX_RUN_UDP) {
            open->data[open->count++] = c.value;
        } else {
            Block b{};
            b.reg = c.reg;
            b.count = 1;
            b.data[0] = c.value;
            blocks.push_back(b);
        }
        lastGroup = c.group;
        lastIndex = c.index;
    }

    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (auto& r : rejected)
            transferResults.push_back(std::move(r));
    }

    CCommuManage* m = commuManage.load();
    if (!m) {
        // Nothing can be sent: every block is failed, none is handed over.
        const QString text = ModelText(Keys::kNoLink);
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (const Block& b : blocks)
            transferResults.push_back(NewResult(b.reg, b.count, text, true));
        return 0;
    }
    const u8 functionCode = m->UserGetCommuType() == COMMU_ETHERNET_UDP ? 7 : 6;
    const QString waiting = ModelText(Keys::kWaitWrite);
    int handed = 0;
    for (const Block& b : blocks) {
        tagTaskItem t = NewTask(TASK_TYPE_ONCE_FIRST, TransferId(b.reg, b.count), functionCode, b.reg, b.count, 0,
                                &CMachine::OnTransferAnswer);
        t.byRetry = kTransferRetry;
        t.wTimeOut = kTransferTimeOutMs;
        std::copy(b.data, b.data + b.count, t.wData);
        QueueTransferBlock(t, NewResult(b.reg, b.count, waiting, false));
        ++handed;
    }
    return handed;
}

// ---------------------------------------------------------------------------------------------
// Upload

void CMachine::UploadAll()
{
    CCommuManage* m = commuManage.load();
    if (!m || m->UserGetCommuState() != COMMU_CONNECTED)
        return;
    ClearTransferResults(false);
    const int hidden = GetHiddenGroup();
    const QString waiting = ModelText(Keys::kWaitRead);
    for (const tagReadRun& run : GetReadRuns()) {
        if (run.group == hidden)
            continue;
        QueueUploadRead(NewResult(run.start, run.count, waiting, false));
    }
}

void CMachine::QueueUploadRead(std::unique_ptr<tagDownResult> result)
{
    if (!result)
        return;
    tagTaskItem t = NewTask(TASK_TYPE_ONCE, TransferId(result->start, result->count), 3, result->start, result->count,
                            0, &CMachine::OnTransferAnswer);
    t.byRetry = kTransferRetry;
    t.wTimeOut = kTransferTimeOutMs;
    QueueTransferBlock(t, std::move(result));
}

// ---------------------------------------------------------------------------------------------
// Answers (the channel manager's thread)

void CMachine::OnTransferAnswer(void* user, int id, u32, u8 functionCode, int reg, int count, u16* data, int,
                                enCommuType, enCommuState, u8 result)
{
    if (CMachine* m = Registered(user)) {
        // A block the library refused is reported as such, and ends as a block that failed.
        m->TookRefusal(id, reg, result);
        m->HandleTransferAnswer(functionCode, reg, count, data, result);
    }
}

void CMachine::HandleTransferAnswer(u8 functionCode, int reg, int count, const u16* data, u8 result)
{
    auto waitingResult = [&]() -> tagDownResult* {
        for (const auto& r : transferResults)
            if (r->start == reg && r->count == count && !r->done)
                return r.get();
        return nullptr;
    };

    if (result == TASK_RESULT_TIMEOUT) {
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            if (!waitingResult()) {
                PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, this, -1);
                return;
            }
        }
        // The link, without the drive's lock: a drive alone on its channel is offline; with
        // reconnecting on, the prober takes over, otherwise the windows disconnect the drive.
        CCommuManage* m = commuManage.load();
        tagManagerInfo* info = m ? g_CommuAction.GetManagerInfo(m) : nullptr;
        if (info && info->nRefCount == 1)
            SetConnState(MACHINE_STATE_DISCONNECTED);
        if (GetRetryConnect()) {
            SetConnState(MACHINE_STATE_DISCONNECTED);
            tagUserAction a;
            a.nAction = ACTION_ADDRESS;
            a.nWhat = MODIFY_STATE;
            ModifyTasks(a, TASK_STATE_SUSPENDED);
        } else {
            PostMachineMessage(WM_MACHINE_LINK_LOST, this, 0);
        }
        const QString text = ModelText(Keys::kTimeOut);
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Looked up again: the results may have been cleared meanwhile.
        if (tagDownResult* r = waitingResult()) {
            r->ok = false;
            r->done = true;
            r->text = text;
        }
        PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, this, -1);
        PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, this, GetDoneResultCount());
        return;
    }

    // Everything that reads the model or the texts first, without the lock.
    const int code = AddressToIndex(reg);
    QString text;
    if (result != TASK_RESULT_OK)
        text = ModelText(functionCode == 3 ? Keys::kReadFailed : Keys::kWriteFailed).arg(ErrorText(result));
    else
        text = ModelText(functionCode == 3 ? Keys::kRead : Keys::kWritten);
    const int group = code >= 0 ? code >> 16 : -1;
    const int index = code >= 0 ? code & 0xFFFF : -1;
    const CFunCodeGroup* g = code >= 0 && funCodeData ? funCodeData->GetGroup(group) : nullptr;

    std::lock_guard<std::recursive_mutex> guard(lock);
    tagDownResult* r = waitingResult();
    if (!r) {
        PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, this, -1);
        return;
    }
    tagDownResult copy = *r;
    copy.done = true;
    if (code < 0) {
        // Not a parameter of the model: failed, with its waiting text.
        copy.ok = false;
    } else if (result == TASK_RESULT_OK) {
        copy.ok = true;
        copy.text = text;
        if (functionCode == 3 && data && g) {
            // Only what fits the group is stored.
            const int n = std::min({count, static_cast<int>(g->count) - index, kIndexes - index});
            if (n > 0) {
                std::copy(data, data + n, &values[group][index]);
                if (converterFile)
                    converterFile->SaveConfig(values[group], group);
                NotifyValueChanged(group, index, n);
            }
        }
    } else {
        copy.ok = false;
        copy.text = text;
    }
    *r = copy;
    PostMachineMessage(WM_MACHINE_TRANSFER_PROGRESS, this, GetDoneResultCount());
}

// ---------------------------------------------------------------------------------------------
// Function-code file

bool CMachine::ExportParameters(const QString& path)
{
    if (!funCodeData || path.isEmpty())
        return false;
    // One consistent set of values: answers write the table while the file is built.
    std::vector<u16> snapshot(static_cast<size_t>(kGroups) * kIndexes);
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (int g = 0; g < kGroups; ++g)
            std::copy(values[g], values[g] + kIndexes, snapshot.begin() + g * kIndexes);
    }
    // The hidden factory group stays out of the file unless the hidden parameters are shown.
    const int hidden = GetHiddenGroup();

    // Written beside the target and renamed over it once complete, so that a failed export never
    // destroys a file that was there.
    static std::atomic<unsigned> sequence{0};
    const std::string target = path.toStdString();
    const std::string temporary =
        target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1)) + ".tmp";
    bool ok = false;
    {
        CDataFile file;
        if (file.Open(temporary, true) == ERR_OK) {
            tagValueInfo header;
            header.nStrCount = 1;
            header.nValCount = 0;
            header.strText[0] = (modelName + QLatin1Char('_') + modelVersion).toStdString();
            ok = file.AddTip(header, false, false);
            for (int g = 0; ok && g < kGroups; ++g) {
                if (g == hidden)
                    continue;
                const CFunCodeGroup* group = funCodeData->GetGroup(g);
                for (int i = 0; ok && group && i < group->count && i < kIndexes; ++i) {
                    const tagFunCodeParam* p = group->GetParam(i);
                    tagValueInfo rec;
                    rec.nStrCount = 0;
                    rec.nValCount = 2;
                    rec.nValue[0] = static_cast<int32_t>((static_cast<u32>(g) << 24) + (static_cast<u32>(i) << 16) +
                                                         (p && p->writeLevel < 2 ? 1u : 0u));
                    rec.nValue[1] = snapshot[static_cast<size_t>(g) * kIndexes + static_cast<size_t>(i)];
                    ok = file.AddTip(rec, false, false);
                }
            }
            ok = ok && file.Save();
            file.Close();
        }
    }
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temporary, target, ec);
        ok = !ec;
    }
    if (!ok)
        std::filesystem::remove(temporary, ec);
    return ok;
}
