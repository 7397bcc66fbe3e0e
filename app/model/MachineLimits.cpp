// Limit checks that need values of other parameters: the drive reads the named parameters and
// finishes the check when they arrive. A check ends when it completes, when a read it waits for
// fails, or after its time-out (a read whose task was dropped never answers); the user is told
// whenever a check ends without a verdict.
#include "Machine.h"

#include "CrtText.h"
#include "MachineThreadCounters.h"
#include "ScaledValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Register and (group, index) of the parameter a limit text names ("P01.02"); -1 when it names
// none the drive has.
struct NamedParam {
    int reg = -1;
    int group = -1;
    int index = -1;
};

NamedParam Resolve(const CMachine& m, const QString& limit)
{
    NamedParam n;
    const QString text = limit.toUpper();
    const int p = text.indexOf(QLatin1Char('P'));
    if (p < 0)
        return n;
    const QString rest = text.mid(p + 1);
    const int dot = rest.indexOf(QLatin1Char('.'));
    const int g = WToI(dot < 0 ? rest : rest.left(dot));
    const int i = dot < 0 ? 0 : WToI(rest.mid(dot + 1));
    n.reg = m.IndexToAddress(g, i);
    if (n.reg >= 0) {
        n.group = g;
        n.index = i;
    }
    return n;
}

// Decimals of a scale as a limit text shows them: one per division by 10 while above 1.
int LimitDecimals(int scale)
{
    int n = 0;
    for (int m = std::abs(scale); m > 1; m /= 10)
        ++n;
    return n;
}

bool SameCheck(const tagLimitValue& a, const tagLimitValue& b)
{
    // Parameters of the extra group have no group or index: their checks are told apart by register.
    if (a.group < 0 || a.index < 0 || b.group < 0 || b.index < 0)
        return a.group == b.group && a.index == b.index && a.address == b.address;
    return a.group == b.group && a.index == b.index;
}

} // namespace

int CMachine::GetPendingLimitCount() const
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return static_cast<int>(pendingLimits.size());
}

int CMachine::LimitCheckTimeoutMs() const
{
    // Long enough for every send of both reads; a read that the library never answers (its task
    // was dropped) must not hold the check for ever.
    tagTaskItem probe;
    SettingsRetryTimeout(probe);
    return std::max(5000, 2 * probe.byRetry * probe.wTimeOut + 1000);
}

void CMachine::CheckDependentLimits(tagLimitValue record)
{
    const bool byGroup = record.group >= 0 && record.index >= 0;
    if (WToF(record.newText) == WToF(record.oldText)) {
        if (byGroup)
            SetValue(record.group, record.index, GetValue(record.group, record.index));
        return;
    }
    ExpireLimitChecks();
    const NamedParam low = Resolve(*this, record.minText);
    const NamedParam high = Resolve(*this, record.maxText);
    tagLimitValue* pending = nullptr;
    bool added = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (const auto& p : pendingLimits) {
            if (SameCheck(*p, record)) {
                pending = p.get();
                break;
            }
        }
        if (!pending) {
            auto copy = std::make_unique<tagLimitValue>(record);
            copy->minParamAddr = low.reg;
            copy->maxParamAddr = high.reg;
            if (low.reg < 0 && high.reg < 0) {
                // Nothing the drive has is named: the value is not applied, and the views show the
                // stored one again.
                if (byGroup)
                    SetValue(record.group, record.index, GetValue(record.group, record.index));
                return;
            }
            pending = copy.get();
            pendingLimits.push_back(std::move(copy));
            limitDeadlines[pending] =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(LimitCheckTimeoutMs());
            pending = nullptr;
            added = true;
        }
    }
    if (added) {
        // The prober, which ends checks that run out, sleeps until the first deadline it knew.
        NoteLimitCheckStarted();
        std::lock_guard<std::mutex> wake(stopMutex);
        stopWake.notify_all();
    }
    if (pending) {
        // A check of this parameter is still waiting: the new value is not applied.
        if (byGroup)
            SetValue(record.group, record.index, GetValue(record.group, record.index));
        PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_LIMIT_CHECK_DROPPED);
        return;
    }
    if (connState.load() != MACHINE_STATE_CONNECTED) {
        // Finished at once on the stored values of the named parameters.
        if (low.reg >= 0)
            OnLimitAnswer(low.reg, GetValue(low.group, low.index));
        if (high.reg >= 0)
            OnLimitAnswer(high.reg, GetValue(high.group, high.index));
        return;
    }
    if (high.reg >= 0)
        ReadBlock(high.reg, 0, 1);
    if (low.reg >= 0 && low.reg != high.reg)
        ReadBlock(low.reg, 0, 1);
}

bool CMachine::OnLimitAnswer(int reg, u16 value)
{
    std::unique_ptr<tagLimitValue> done;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        auto it = std::find_if(pendingLimits.begin(), pendingLimits.end(),
                               [reg](const auto& p) { return p->minParamAddr == reg || p->maxParamAddr == reg; });
        if (it == pendingLimits.end())
            return false;
        tagLimitValue& r = **it;
        // The value as the named parameter shows it: in its own scale.
        const int code = AddressToIndex(reg);
        const tagFunCodeParam* named = code >= 0 ? ParamAt(code >> 16, code & 0xFFFF) : nullptr;
        const tagFunCodeParam* checked =
            (r.group < 0 || r.index < 0) ? ExtraParamAt(r.address) : ParamAt(r.group, r.index);
        const int s = named ? named->scale : (checked ? checked->scale : 1);
        const long v = s < 0 ? static_cast<long>(static_cast<int16_t>(value)) : static_cast<long>(value);
        const int n = LimitDecimals(s);
        const QString text = n > 0 ? FormatFixed(static_cast<double>(v) / std::abs(s), n) : QString::number(v);
        if (r.minParamAddr == reg) {
            r.minParamAddr = -1;
            r.minText = text;
        }
        if (r.maxParamAddr == reg) {
            r.maxParamAddr = -1;
            r.maxText = text;
        }
        if (r.minParamAddr != -1 || r.maxParamAddr != -1)
            return true;
        limitDeadlines.erase(it->get());
        done = std::move(*it);
        pendingLimits.erase(it);
    }
    FinishLimitCheck(*done);
    return true;
}

void CMachine::FinishLimitCheck(const tagLimitValue& r)
{
    const double value = WToF(r.newText);
    // A limit still naming a parameter names one the model lacks: it is not checked (read as a
    // number it would be 0).
    auto unresolved = [](const QString& limit) { return limit.toUpper().contains(QLatin1Char('P')); };
    const bool aboveLow = unresolved(r.minText) || value >= WToF(r.minText);
    const bool belowHigh = unresolved(r.maxText) || WToF(r.maxText) >= value;
    const bool inRange = aboveLow && belowHigh;
    const bool byGroup = r.group >= 0 && r.index >= 0;
    if (byGroup) {
        if (!inRange) {
            SetValue(r.group, r.index, GetValue(r.group, r.index));
            PostMachineMessage(WM_MACHINE_COMM_ERROR, this,
                               (static_cast<std::int64_t>(r.group) << 24) | (r.index << 16) | COMM_EVT_LIMIT_ERROR);
            return;
        }
        // The group page stores, writes and logs the value; it lives on the user interface thread.
        const std::uint64_t id = serial;
        const int group = r.group, index = r.index;
        const QString oldText = r.oldText, newText = r.newText;
        PostToUiThread([id, group, index, oldText, newText] {
            CMachine* m = FindLiveMachine(id);
            if (!m)
                return;
            IMachineViews* views = GetMachineViews();
            if (views && views->ApplyCheckedValue(m, group, index, oldText, newText))
                return;
            // No page to apply it through: store and write the value directly.
            const tagFunCodeParam* p = m->ParamAt(group, index);
            if (!p)
                return;
            const u16 raw = ScaledRawValue(WToF(newText), p->scale);
            m->SetValue(group, index, raw);
            m->WriteValue(m->IndexToAddress(group, index), raw);
        });
        return;
    }
    if (!inRange) {
        PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_LIMIT_REFUSED);
        return;
    }
    const tagFunCodeParam* p = ExtraParamAt(r.address);
    // Rounded to the nearest step, as the model's limits are: 0.29 x 100 must give 29, not 28.
    WriteValue(r.address, ScaledRawValue(value, p ? p->scale : 1));
}

void CMachine::OnLimitReadFailed(int reg)
{
    std::vector<std::unique_ptr<tagLimitValue>> dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        for (auto it = pendingLimits.begin(); it != pendingLimits.end();) {
            if ((*it)->minParamAddr == reg || (*it)->maxParamAddr == reg) {
                limitDeadlines.erase(it->get());
                dropped.push_back(std::move(*it));
                it = pendingLimits.erase(it);
            } else {
                ++it;
            }
        }
    }
    DropLimitChecks(dropped);
}

void CMachine::ExpireLimitChecks()
{
    std::vector<std::unique_ptr<tagLimitValue>> dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = pendingLimits.begin(); it != pendingLimits.end();) {
            auto d = limitDeadlines.find(it->get());
            if (d != limitDeadlines.end() && d->second <= now) {
                limitDeadlines.erase(d);
                dropped.push_back(std::move(*it));
                it = pendingLimits.erase(it);
            } else {
                ++it;
            }
        }
    }
    DropLimitChecks(dropped);
}

void CMachine::DropLimitChecks(const std::vector<std::unique_ptr<tagLimitValue>>& dropped)
{
    for (const auto& r : dropped) {
        // The views show the stored value again; the user hears that the value was not applied.
        if (r->group >= 0 && r->index >= 0)
            SetValue(r->group, r->index, GetValue(r->group, r->index));
        PostMachineMessage(WM_MACHINE_NOTICE, this, MACHINE_NOTICE_LIMIT_CHECK_DROPPED);
    }
}
