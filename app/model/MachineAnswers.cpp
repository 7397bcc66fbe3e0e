// What the drive does with the answers of its tasks: values and status words into its tables,
// faults and alarm handling into its day files, the connection state, and the drive messages.
// Every function here runs on the channel manager's thread with the manager's lock held: the
// drive's lock is taken around its tables and the converter file, and released before tasks are
// queued or changed.
#include "Machine.h"

#include "ModelTexts.h"

#include <algorithm>

namespace {

// The Modbus-TCP exceptions of a gateway behind which no drive answered.
constexpr u8 kGatewayPathUnavailable = 10;
constexpr u8 kGatewayTargetFailed = 11;

} // namespace

CMachine* CMachine::Registered(void* user) { return static_cast<CMachine*>(g_CommuAction.GetMachine(user)); }

// ---------------------------------------------------------------------------------------------
// Callbacks

void CMachine::OnAnswer(void* user, int id, u32, u8 functionCode, int reg, int count, u16* data, int tag,
                        enCommuType type, enCommuState, u8 result)
{
    CMachine* m = Registered(user);
    if (!m)
        return;
    if (m->TookRefusal(id, reg, result) && functionCode == 3) {
        m->OnLimitReadFailed(reg);
        return;
    }
    m->HandleAnswer(id, functionCode, reg, count, data, tag, type, result);
}

void CMachine::OnOsciWriteAnswer(void* user, int id, u32, u8, int reg, int, u16*, int, enCommuType, enCommuState,
                                 u8 result)
{
    CMachine* m = Registered(user);
    if (!m)
        return;
    const std::int64_t lParam = (static_cast<std::int64_t>(reg & 0xFFFF) << 16) | result;
    PostMachineMessage(WM_MACHINE_OSCI_ANSWER, m, lParam);
    if (result != TASK_RESULT_OK && !m->TookRefusal(id, reg, result))
        PostMachineMessage(WM_MACHINE_COMM_ERROR, m, lParam);
}

void CMachine::OnLinkAnswer(void* user, int id, u32, u8, int reg, int, u16*, int, enCommuType, enCommuState, u8 result)
{
    // A watch that was never queued says nothing about the link.
    if (CMachine* m = Registered(user); m && !m->TookRefusal(id, reg, result))
        m->HandleLinkAnswer(result);
}

bool CMachine::TookRefusal(int id, int reg, u8 result)
{
    if (result != TASK_RESULT_REFUSED)
        return false;
    tagTaskItem task;
    task.nID = id;
    task.nRegister = reg;
    ReportRefused(task);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Connection state

void CMachine::SetConnState(int state)
{
    {
        // Posted under the lock, so that the windows hear the states in the order they were taken,
        // whichever threads took them.
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (connState.load() == state)
            return;
        connState = state;
        eventText = TimeText(state != MACHINE_STATE_CONNECTED ? "IDS_CMachine_str7" : "IDS_CMachine_str8");
        PostMachineMessage(WM_MACHINE_CONN_STATE, this, state);
        if (state == MACHINE_STATE_CONNECTED)
            PostMachineMessage(WM_MACHINE_COMM_ERROR, this, COMM_EVT_CONNECTED);
    }
    {
        // A prober asleep while the drive was connected looks again.
        std::lock_guard<std::mutex> wake(stopMutex);
        stopWake.notify_all();
    }
    // A connected drive's link is watched: the first unanswered request runs its heartbeat or
    // keep-alive at once. Offline, the prober looks for it instead. (Never reached with the lock
    // held: only the waiting state is taken under it.)
    if (state == MACHINE_STATE_CONNECTED || state == MACHINE_STATE_DISCONNECTED)
        WatchLink(state == MACHINE_STATE_CONNECTED);
}

void CMachine::WaitUnlessConnected()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (connState.load() != MACHINE_STATE_CONNECTED)
        SetConnState(MACHINE_STATE_WAITING);
}

bool CMachine::IsTypeCodeAccepted(int code) const
{
    if (ChannelIsUdp()) {
        const int extra = ModelQuirks::ExtraUdpModelCode(modelKind);
        if (extra >= 0 && code == extra)
            return true;
    }
    return !modelRow || modelRow->machineCode == -1 || modelRow->machineCode == code;
}

void CMachine::HandleLinkAnswer(u8 result)
{
    if (result == TASK_RESULT_TIMEOUT) {
        tagUserAction a;
        a.nAction = ACTION_LIST_ADDRESS;
        a.nList = TASK_TYPE_CYCLIC;
        a.nWhat = MODIFY_STATE;
        ModifyTasks(a, TASK_STATE_SUSPENDED);
        const bool wasConnected = connState.load() == MACHINE_STATE_CONNECTED;
        SetConnState(MACHINE_STATE_DISCONNECTED);
        // A link that was lost is said in the event pane, as a disconnection by the user is.
        if (wasConnected)
            PostMachineMessage(WM_MACHINE_COMM_ERROR, this, COMM_EVT_DISCONNECTED);
        return;
    }
    if (result > TASK_RESULT_TIMEOUT)
        return; // a damaged answer says nothing about the link
    if (connState.load() == MACHINE_STATE_DISCONNECTED) {
        MakeAllTasksReady();
        ReadBlock(GetTypeCodeAddress(), 0, 1);
    }
    SetConnState(MACHINE_STATE_CONNECTED);
}

// The model code read from the drive, or TYPE_CODE_REFUSED.
void CMachine::HandleTypeCode(int code)
{
    bool wrong = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        readTypeCode = code;
        // Only the first answer decides; a mismatch is resolved by the user alone.
        if (typeCheckState == TYPE_CHECK_NONE) {
            if (code != TYPE_CODE_REFUSED && IsTypeCodeAccepted(code))
                typeCheckState = TYPE_CHECK_ACCEPTED;
            else
                wrong = true;
        }
    }
    if (wrong)
        PostMachineMessage(WM_MACHINE_COMM_ERROR, this,
                           (static_cast<std::int64_t>(code & 0xFFFF) << 16) | COMM_EVT_WRONG_TYPE);
}

// ---------------------------------------------------------------------------------------------
// Answers of reads and writes

void CMachine::HandleAnswer(int, u8 functionCode, int reg, int count, const u16* data, int tag, enCommuType type,
                            u8 result)
{
    // Writes of parameter values: each write is tracked by its own task tag. A write answered
    // leaves the table. One the drive refused puts back the value the parameter had before it
    // (also for the earlier writes to the same register that it replaced in the queue). One that
    // got no usable answer may have been carried out all the same: nothing is put back, and the
    // register is read back so that the views show, and the event line says, what the drive holds.
    if (functionCode == 6) {
        const bool unanswered = result >= TASK_RESULT_TIMEOUT;
        bool restore = false;
        tagPendingWrite undo;
        std::vector<std::function<void(int)>> told;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            auto it = pendingWrites.begin();
            while (it != pendingWrites.end()) {
                if (it->second.reg == reg && it->first <= tag) {
                    if (!restore && result != TASK_RESULT_OK) {
                        restore = true;
                        undo = it->second;
                    }
                    if (result != TASK_RESULT_OK && !unanswered && it->second.refused)
                        told.push_back(std::move(it->second.refused));
                    it = pendingWrites.erase(it);
                } else {
                    ++it;
                }
            }
        }
        if (restore) {
            const tagFunCodeParam* p = ParamAt(undo.group, undo.index);
            const bool readable = p && p->noRead < 2;
            if (!unanswered) {
                SetValue(undo.group, undo.index, undo.previous);
            } else if (readable) {
                std::lock_guard<std::recursive_mutex> guard(lock);
                unansweredWrites.insert(reg);
            }
            // The drive is asked what it holds, so that the views show its value rather than one
            // taken for it (offline, the reads on reconnection ask it).
            if (readable && connState.load() == MACHINE_STATE_CONNECTED)
                ReadBlock(reg, 0, 1);
        }
        if (!told.empty()) {
            const std::uint64_t id = serial;
            PostToUiThread([id, told = std::move(told), result] {
                if (!FindLiveMachine(id))
                    return;
                for (const auto& call : told)
                    call(result);
            });
        }
    }
    if (result != TASK_RESULT_OK) {
        // Reads that fail while the drive is offline are not said again and again; a write is
        // something the user asked for, and its failure is always said.
        if (connState.load() != MACHINE_STATE_DISCONNECTED || functionCode != 3)
            PostMachineMessage(WM_MACHINE_COMM_ERROR, this, (static_cast<std::int64_t>(reg & 0xFFFF) << 16) | result);
        if (functionCode == 3)
            OnLimitReadFailed(reg);
        if (result == TASK_RESULT_TIMEOUT || result == TASK_RESULT_CRC)
            return;
        // A drive that answers but refuses the register where every drive of its model keeps the
        // model code is of another model; without a result here its check would never end.
        const bool gatewayOnly =
            type == COMMU_MODBUS_TCP && (result == kGatewayPathUnavailable || result == kGatewayTargetFailed);
        if (functionCode == 3 && count == 1 && reg == GetTypeCodeAddress() && result < TASK_RESULT_TIMEOUT &&
            !gatewayOnly && !(modelRow && result == modelRow->pswFaultCode))
            HandleTypeCode(TYPE_CODE_REFUSED);
        if (modelRow && result == modelRow->pswFaultCode && functionCode == 3) {
            bool detailRead = false;
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                passwordLocked = true;
                detailRead = tag != 0 && tag == faultDetailTag;
                if (detailRead)
                    faultDetailTag = 0;
            }
            if (detailRead) {
                AddFaultRecord(true);
                PostMachineMessage(WM_MACHINE_FAULT_CHANGED, this, 1);
            }
        }
        return;
    }

    if (connState.load() == MACHINE_STATE_DISCONNECTED) {
        // The first good answer after the link came back: resume, but do not trust its data.
        MakeAllTasksReady();
        SetConnState(MACHINE_STATE_CONNECTED);
        return;
    }
    SetConnState(MACHINE_STATE_CONNECTED);

    if (functionCode != 3) {
        const int code = AddressToIndex(reg);
        const tagFunCodeParam* p = code >= 0 ? ParamAt(code >> 16, code & 0xFFFF) : nullptr;
        if (p) {
            if (p->noRead < 2)
                ReadBlock(reg, 0, count);
        } else if (modelRow && reg == modelRow->pswAddr) {
            PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_PASSWORD_ACCEPTED);
        }
        return;
    }
    if (count <= 0 || !data)
        return;

    // The model code.
    if (count == 1 && reg == GetTypeCodeAddress())
        HandleTypeCode(data[0]);

    if (count == 1 && OnLimitAnswer(reg, data[0]))
        return;
    if (!funCodeData || !funCodeData->statusTable)
        return;

    if (reg != 0) {
        const tagStatusTable& table = *funCodeData->statusTable;
        for (int p = 0; p < table.count; ++p) {
            if (GetStatusAddress(p) == reg) {
                HandleStatusBlock(p, reg, count, data);
                return;
            }
        }
    }

    const int code = AddressToIndex(reg);
    if (code >= 0) {
        const int g = code >> 16, i = code & 0xFFFF;
        const CFunCodeGroup* group = funCodeData->GetGroup(g);
        if (group && i + count <= group->count) {
            std::vector<int> heldAfterNoAnswer;
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                passwordLocked = false;
                // A read that was on its way before a write of one of its registers answers with
                // the value the write replaces: that word is left to the write and its read-back.
                for (int k = 0; k < count; ++k)
                    if (!WritePendingAt(reg + k))
                        values[g][i + k] = data[k];
                if (converterFile)
                    converterFile->SaveConfig(values[g], g);
                for (int k = 0; k < count && !unansweredWrites.empty(); ++k)
                    if (!WritePendingAt(reg + k) && unansweredWrites.erase(reg + k))
                        heldAfterNoAnswer.push_back(reg + k);
            }
            NotifyValueChanged(g, i, count);
            // A write that got no answer: what the drive holds is said now that it is known.
            for (int r : heldAfterNoAnswer)
                PostMachineMessage(WM_MACHINE_COMM_ERROR, this,
                                   (static_cast<std::int64_t>(r & 0xFFFF) << 16) | COMM_EVT_WRITE_UNANSWERED);
        }
    }

    if (reg == GetFaultAddress())
        HandleFaultWords(data, count);

    if (reg == GetFaultRecordAddress() && count == faultCount) {
        bool asked = false;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            asked = tag != 0 && tag == faultDetailTag;
            if (asked)
                faultDetailTag = 0;
        }
        // Only the read that asked for the details makes a record: a cyclic read of the same
        // registers (a marked parameter) must not add one on every poll.
        if (asked)
            HandleFaultDetails();
    }

    HandleModelRegisters(reg, count, data, type);
}

bool CMachine::WritePendingAt(int reg) const
{
    for (const auto& [tag, w] : pendingWrites)
        if (w.reg == reg)
            return true;
    return false;
}

void CMachine::HandleStatusBlock(int p, int reg, int count, const u16* data)
{
    bool switchState = false;
    bool leftFault = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        const int n = std::min(count, kStatusItems - p);
        const bool wasInFault = status[0] == ModelQuirks::FaultRunState(modelKind);
        std::copy(data, data + n, &status[p]);
        if (ModelQuirks::MasksRunState(modelKind) && p == 0)
            status[0] &= 0x000F;
        if (modelKind == ModelKind::LRW420B && LinkIsUdp()) {
            const u32 scale = values[0][7];
            auto rescale = [&](int item, int shift) {
                if (item >= p && item < p + n)
                    status[item] = static_cast<u16>((static_cast<u32>(data[item - p]) * scale) >> shift);
            };
            rescale(1, 14);
            rescale(2, 14);
            rescale(5, 12);
        }
        if (modelKind == ModelKind::UMPX) {
            static const int kItems[7] = {1, 8, 9, 6, 7, 5, 3};
            for (int k = 0; k < 7; ++k)
                umpxWords[k] = status[kItems[k]];
            umpxWords[8] = status[2];
            switchState = umpxWords[3] == 0;
        }
        if (modelKind == ModelKind::VQ150PRO)
            proStatusWord = status[26];
        leftFault = p == 0 && wasInFault && status[0] != ModelQuirks::FaultRunState(modelKind);
    }
    if (switchState)
        PostMachineMessage(WM_MACHINE_SWITCH_STATE, this, 1);
    PostMachineMessage(WM_MACHINE_STATUS_VALUE, this, reg | (static_cast<std::int64_t>(count) << 16));

    std::lock_guard<std::recursive_mutex> guard(lock);
    if (p < 3 && statusAnswers < 2)
        ++statusAnswers;
    // The run state says there is no fault: the fault words are cleared.
    bool cleared = false;
    if (modelKind == ModelKind::UMPX) {
        if (status[0] != ModelQuirks::FaultRunState(modelKind)) {
            // Alarm bits held in the words are no fault: clearing them clears no fault.
            for (u16& w : umpxFaultWords) {
                cleared = cleared || (w > 0 && umpxWordsAreFault);
                w = 0;
            }
            umpxWordsAreFault = false;
        }
    } else if (status[0] != ModelQuirks::FaultRunState(modelKind)) {
        cleared = faultWord > 0;
        faultWord = 0;
        if (modelKind == ModelKind::VQ7400) {
            cleared = cleared || faultWord2 > 0 || faultWord3 > 0;
            faultWord2 = 0;
            faultWord3 = 0;
        }
    }
    if (cleared)
        eventText = TimeText("IDS_CMachine_str4");
    // Out of the fault state (a reset at the drive): the views that show the fault hear of it as
    // of any other change of the drive's faults.
    if (cleared || leftFault)
        PostMachineMessage(WM_MACHINE_FAULT_CHANGED, this, 0);
}

void CMachine::HandleFaultWords(const u16* data, int count)
{
    enum { None, Occurred, Cleared } reaction = None;
    bool alarm = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (status[0] == ModelQuirks::FaultRunState(modelKind) || modelKind == ModelKind::UMPX) {
            const bool inFault = status[0] == ModelQuirks::FaultRunState(modelKind);
            if (modelKind == ModelKind::VQ7400 && inFault && count >= 6) {
                int w[3];
                for (int k = 0; k < 3; ++k)
                    w[k] = static_cast<int>((static_cast<u32>(data[2 * k + 1]) << 16) | data[2 * k]);
                if (w[0] != faultWord || w[1] != faultWord2 || w[2] != faultWord3) {
                    if (w[0] != 0 || w[1] != 0 || w[2] != 0)
                        reaction = Occurred;
                    else if (faultWord > 0 || faultWord2 > 0 || faultWord3 > 0)
                        reaction = Cleared;
                    faultWord = w[0];
                    faultWord2 = w[1];
                    faultWord3 = w[2];
                }
            } else if (modelKind == ModelKind::UMPX && count >= 4) {
                const bool differ = !std::equal(data, data + 4, umpxFaultWords);
                const bool alarmFlag = umpxWords[1] != 0;
                // Outside a fault every status answer clears the words, so a poll always finds
                // them changed: an alarm is recorded when its words differ from those recorded.
                const bool alarmChanged = !std::equal(data, data + 4, umpxRecordedAlarm);
                if (inFault && differ) {
                    const bool any = std::any_of(data, data + 4, [](u16 w) { return w != 0; });
                    const bool had = std::any_of(umpxFaultWords, umpxFaultWords + 4, [](u16 w) { return w > 0; });
                    reaction = any ? Occurred : (had ? Cleared : None);
                    std::copy(data, data + 4, umpxFaultWords);
                    umpxWordsAreFault = true;
                    alarm = alarmFlag && alarmChanged;
                } else if (!inFault && alarmFlag && differ) {
                    std::copy(data, data + 4, umpxFaultWords);
                    umpxWordsAreFault = false;
                    alarm = alarmChanged;
                }
                if (alarm)
                    std::copy(data, data + 4, umpxRecordedAlarm);
                else if (!alarmFlag)
                    std::fill(std::begin(umpxRecordedAlarm), std::end(umpxRecordedAlarm), u16(0));
            } else if (modelKind != ModelKind::VQ7400 && modelKind != ModelKind::UMPX && inFault) {
                const int w = data[0];
                if (w != faultWord) {
                    if (w != 0)
                        reaction = Occurred;
                    else if (faultWord > 0)
                        reaction = Cleared;
                    faultWord = w;
                }
            }
        }
        if (reaction == Occurred)
            eventText = TimeText("IDS_CMachine_str5");
        else if (reaction == Cleared)
            eventText = TimeText("IDS_CMachine_str4");
    }
    if (reaction == Occurred) {
        RequestFaultDetails();
        PostMachineMessage(WM_MACHINE_FAULT_CHANGED, this, 1);
    } else if (reaction == Cleared) {
        PostMachineMessage(WM_MACHINE_FAULT_CHANGED, this, 0);
    }
    if (alarm) {
        AddAlarmRecord();
        PostMachineMessage(WM_MACHINE_ALARM_CHANGED, this, 1);
    }
}

void CMachine::RequestFaultDetails()
{
    const int reg = GetFaultRecordAddress();
    if (reg < 0 || faultCount <= 0 || !commuManage.load())
        return;
    int tag;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        tag = nextWriteTag++;
        if (nextWriteTag <= 0)
            nextWriteTag = 1;
        faultDetailTag = tag;
    }
    // An identity of its own, so that a view's read of the same registers queued meanwhile neither
    // swallows this read nor is taken for it.
    tagTaskItem t = NewTask(TASK_TYPE_ONCE, TASK_ID_FAULT_DETAILS + (faultCount << 16) + reg, 3, reg, faultCount, 0,
                            &CMachine::OnAnswer);
    t.nTag = tag;
    AddTask(t);
}

void CMachine::HandleFaultDetails()
{
    bool present;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (modelKind == ModelKind::UMPX)
            present = std::any_of(umpxFaultWords, umpxFaultWords + 4, [](u16 w) { return w > 0; });
        else if (modelKind == ModelKind::VQ7400)
            present = faultWord > 0 || faultWord2 > 0 || faultWord3 > 0;
        else
            present = faultWord > 0;
    }
    if (!present)
        return;
    AddFaultRecord(false);
    PostMachineMessage(WM_MACHINE_FAULT_CHANGED, this, 1);
}

void CMachine::AddFaultRecord(bool refused)
{
    tagValueInfo rec;
    rec.nStrCount = 0;
    const int time = static_cast<int>(MachineMillisecond());
    const int detailCode = AddressToIndex(GetFaultRecordAddress());
    bool ok = true;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (refused) {
            rec.nStrCount = 1;
            rec.strText[0] = "????";
            rec.nValCount = 2;
            rec.nValue[0] = time;
            rec.nValue[1] = faultWord;
        } else {
            int n = 0;
            rec.nValue[n++] = time;
            if (modelKind == ModelKind::VQ7400) {
                rec.nValue[n++] = faultWord;
                rec.nValue[n++] = faultWord2;
                rec.nValue[n++] = faultWord3;
            } else if (modelKind == ModelKind::UMPX) {
                for (u16 w : umpxFaultWords)
                    rec.nValue[n++] = w;
            } else {
                rec.nValue[n++] = faultWord;
            }
            if (detailCode >= 0) {
                const int g = detailCode >> 16, i = detailCode & 0xFFFF;
                for (int k = 0; k < faultCount && i + k < kIndexes && n < tagValueInfo::MAX_COUNT; ++k)
                    rec.nValue[n++] = (g << 24) + ((i + k) << 16) + values[g][i + k];
            }
            rec.nValCount = n;
        }
        if (converterFile)
            ok = converterFile->AddFault(rec);
    }
    if (!ok)
        PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_FAULT_NOT_RECORDED);
}

void CMachine::AddAlarmRecord()
{
    tagValueInfo rec;
    rec.nStrCount = 0;
    const int time = static_cast<int>(MachineMillisecond());
    bool ok = true;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        int n = 0;
        rec.nValue[n++] = time;
        if (modelKind == ModelKind::UMPX) {
            rec.nValue[n++] = umpxWords[1];
            for (u16 w : umpxFaultWords)
                rec.nValue[n++] = w;
        } else {
            for (u16 w : unitAlarmWords)
                rec.nValue[n++] = w;
        }
        rec.nValCount = n;
        if (converterFile)
            ok = converterFile->AddAlarmHandle(rec);
    }
    if (!ok)
        PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_ALARM_NOT_RECORDED);
}

void CMachine::HandleModelRegisters(int reg, int count, const u16* data, enCommuType type)
{
    auto inside = [reg, count](int first, int size) { return reg >= first && reg + count <= first + size; };
    if (modelKind == ModelKind::UMPX) {
        if (reg == 0 && count == 1) {
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                umpxControlChannel = data[0];
            }
            PostMachineMessage(WM_MACHINE_CONTROL_CHANNEL, this, 1);
            return;
        }
        if (reg == 0x301A && count == 1) {
            bool post;
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                umpxWords[7] = data[0];
                post = umpxWords[3] != 0;
            }
            if (post)
                PostMachineMessage(WM_MACHINE_SWITCH_STATE, this, 1);
            return;
        }
        static const int kWindows[5] = {0x304A, 0x3020, 0x3090, 0x30D6, 0x5000};
        for (int b = 0; b < 5; ++b) {
            if (inside(kWindows[b], 36)) {
                {
                    std::lock_guard<std::recursive_mutex> guard(lock);
                    std::copy(data, data + count, &umpxUnitBlocks[b][reg - kWindows[b]]);
                }
                PostMachineMessage(WM_MACHINE_UNIT_CHANGED, this, 1);
                return;
            }
        }
        return;
    }
    if (modelKind == ModelKind::VQ7400) {
        if (reg == 4334 && (count == 1 || count == 2)) {
            std::lock_guard<std::recursive_mutex> guard(lock);
            std::copy(data, data + count, unitStatePair);
            return;
        }
        if (inside(4105, 202)) {
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                std::copy(data, data + count, &unitImage[reg - 4105]);
                unitHead = static_cast<int16_t>(unitImage[0]);
                std::copy(&unitImage[1], &unitImage[4], unitWords);
                static const int kTables[4] = {4112, 4160, 4208, 4256};
                for (int t = 0; t < 4; ++t)
                    std::copy(&unitImage[kTables[t] - 4105], &unitImage[kTables[t] - 4105 + 36], unitTables[t]);
                unitTail = unitImage[4306 - 4105];
            }
            PostMachineMessage(WM_MACHINE_UNIT_CHANGED, this, 1);
            return;
        }
        if (reg == 4330 && count == 4) {
            bool changed, record = false;
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                changed = !std::equal(data, data + 4, unitAlarmWords);
                if (changed) {
                    std::copy(data, data + 4, unitAlarmWords);
                    record = unitAlarmWords[0] != 0;
                }
            }
            if (record)
                AddAlarmRecord();
            if (changed)
                PostMachineMessage(WM_MACHINE_ALARM_CHANGED, this, 1);
            return;
        }
        if (reg == 710 && count == 1) {
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                cabinetCount = data[0];
            }
            PostMachineMessage(WM_MACHINE_CABINET_COUNT, this, 1);
            return;
        }
        if (reg == 1 && count == 1) {
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                controlChannel = data[0];
            }
            PostMachineMessage(WM_MACHINE_CONTROL_CHANNEL, this, 1);
        }
        return;
    }
    if (ModelQuirks::ReadsGroup18(modelKind)) {
        const int first = IndexToAddress(18, 0), last = IndexToAddress(18, 62);
        if (first >= 0 && last >= 0 && reg >= first && reg <= last)
            PostMachineMessage(WM_MACHINE_UNIT_CHANGED, this, 1);
        return;
    }
    if (modelKind == ModelKind::VQ150PRO && count == 2) {
        const bool udp = type == COMMU_ETHERNET_UDP;
        if ((udp && reg == 715) || (!udp && reg == 1807)) {
            const tagFunCodeParam* p = ParamAt(7, 15);
            const double s = p && p->scale != 0 ? p->scale : 1.0;
            {
                std::lock_guard<std::recursive_mutex> guard(lock);
                degreeValue = data[0] * 1000.0 + data[1] / s;
            }
            PostMachineMessage(WM_MACHINE_DEGREE_VALUE, this, 0);
        }
    }
}
