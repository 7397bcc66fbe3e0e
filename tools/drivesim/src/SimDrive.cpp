/*
 * Simulates a frequency inverter as a register map with a motor model behind it. Read and Write
 * take the mutex, call Advance to bring speed, temperature and run time up to the clock, and then
 * go through ReadOne or through CheckWrite and ApplyWrite. Public methods lock and the private
 * helpers expect the lock to be held; the mutex is not recursive, so a helper must not call a
 * public method. Faults, alarms and held status words are set from outside and show up in the same
 * registers. The UDP link polls the stream and waveform methods to learn what to send.
 */
#include "SimDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace drivesim {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kJogHz = 5.0;
constexpr uint64_t kStreamHoldMs = 2000; // the stream stops when no stream request came for this long

// Which parameter plays which part in the simulation, per model family.
struct Profile {
    const char* maxFreq;
    const char* accTime;
    const char* decTime;
    const char* localRef;
    const char* ratedFreq;
    const char* ratedCurrent;
    const char* ratedVoltage;
    const char* ratedSpeed;
};

// Parameter codes are looked up in the model's table by text; a code the table lacks yields the
// fallback given to ParamValue, not an error.
const Profile kGeneric{"P00.03", "P00.08", "P00.09", "P00.07", "P02.02", "P02.05", "P02.04", "P02.03"};
const Profile kVq7400{"P00.03", "P00.06", "P00.07", "P00.05", "P01.03", "P01.02", "P01.01", "P01.04"};
const Profile kUmpx{"P00.02", "P00.04", "P00.05", "P00.03", "P01.02", "P01.01", "P01.00", "P01.03"};

} // namespace

const char* RunStateName(SimDrive::RunState s)
{
    switch (s) {
    case SimDrive::RunState::Stopped: return "stopped";
    case SimDrive::RunState::Running: return "running";
    case SimDrive::RunState::Jogging: return "jogging";
    case SimDrive::RunState::Stopping: return "stopping";
    case SimDrive::RunState::Fault: return "fault";
    }
    return "?";
}

// The order of the steps matters: defaults first, then the setup's values over them, then the
// registers outside the tables, since the number of cells is read from a parameter already set.
SimDrive::SimDrive(const SimModel& model, const DriveSetup& setup, Clock* clock)
    : model_(model), setup_(setup), clock_(clock)
{
    const std::string& name = model_.row.machineName;
    // The kind follows from the exact machine name; any other name gets the generic behaviour.
    kind_ = name == "VQ7400" ? Kind::VQ7400 : name == "uMPX" ? Kind::UMPX : Kind::Generic;
    if (kind_ == Kind::Generic)
        osci_ = {0x3200, 0x3212, 0x3213, 0x3214, 0x3220, 0x3200};
    else
        osci_ = {0x3202, 0x3200, 0x3201, 0x2004, 0x4100, kind_ == Kind::VQ7400 ? 0x3202 : 0x3200};
    // A type code in the setup wins over the model's own; a negative value means "not given".
    typeCode_ = setup_.typeCode >= 0 ? setup_.typeCode : model_.row.machineCode >= 0 ? model_.row.machineCode : 0x0100;

    values_.resize(model_.params.size());
    for (size_t i = 0; i < model_.params.size(); ++i) {
        const Param& p = model_.params[i];
        // emplace keeps the first entry, so if two rows share an address the earlier one answers
        // for it.
        values_[i] = DefaultRaw(p);
        if (p.comAddr >= 0)
            comParams_.emplace(p.comAddr, static_cast<int>(i));
        if (p.ethAddr >= 0)
            ethParams_.emplace(p.ethAddr, static_cast<int>(i));
    }
    for (const auto& [code, text] : setup_.values) {
        const Param* p = model_.FindCode(code);
        uint16_t raw = 0;
        // A setup entry with an unknown code or unreadable text is skipped and the default stays.
        // Subtracting data() turns the row's pointer into its index, which values_ shares with
        // params.
        if (p && TextToRaw(text, p->scale, &raw))
            values_[p - model_.params.data()] = raw;
    }
    for (const StatusItem& s : model_.status) {
        comStatus_.emplace(s.comAddr, s.position);
        ethStatus_.emplace(s.ethAddr, s.position);
    }

    // Registers outside the tables: the oscilloscope and keep-alive block, and the model's own.
    auto window = [this](int from, int count, uint16_t v = 0) {
        for (int r = from; r < from + count; ++r)
            aux_.emplace(r, v);
    };
    window(0x3200, 0x40);
    // The fault-waveform request of the power-cell models; other models take it there as well as
    // at their own register, since a client may ask them either way.
    window(0x2004, 1);
    if (kind_ != Kind::Generic)
        window(osci_.map, 128);
    // Register 0 becomes readable only where no parameter has that address.
    if (!comParams_.count(0))
        window(0, 1);
    switch (kind_) {
    case Kind::Generic:
        window(200, 10); // read by the oscilloscope with every answer
        break;
    case Kind::VQ7400: {
        window(1, 1, 1);                                        // control channel: remote
        window(710, 1, static_cast<uint16_t>(setup_.cabinets)); // switching-cabinet entries
        window(0x2001, 1); // bypass word: (cabinet << 8) | switching step, kept as written
        window(2900, 10);
        window(model_.row.faultPosition, 6);
        window(4328, 8); // 4330..4333 alarm words, 4334..4335 state pair
        // The unit record: 4105 unit state (1 ready), 4106..4108 a flag word per phase, then four
        // tables of 36 words (phase A cells 1..12, B, C): versions from 4112, a value in tenths from
        // 4160, a whole value from 4208, fault bits from 4256; at 4306 the mask of the cells present.
        const int cells = std::clamp(static_cast<int>(ParamValue("P00.08", 6)), 1, 12);
        // 202 words from 4105 reach exactly to 4306, the mask register.
        window(4105, 202);
        aux_[4105] = 1;
        for (int ph = 0; ph < 3; ++ph)
            for (int c = 0; c < cells; ++c) {
                // Phase B, cell 3 has ph = 1 and c = 2, so k = 14: its version is in 4126, its
                // voltage in 4174 and its temperature in 4222.
                const int k = ph * 12 + c;
                aux_[4112 + k] = 0x0205; // versions X2.00 and X1.01
                aux_[4160 + k] = 7800;   // cell DC voltage, 0.1 V
                aux_[4208 + k] = 35;     // cell temperature, C
            }
        // One bit per cell from bit 0: 6 cells give 0x3F, 12 give 0xFFF.
        aux_[4306] = static_cast<uint16_t>((1u << cells) - 1);
        break;
    }
    case Kind::UMPX: {
        window(model_.row.faultPosition, 4);
        window(0x301A, 1);
        for (int w : {0x3020, 0x304A, 0x3090, 0x30D6, 0x5000})
            window(w, 36);
        // At most 12 per phase, so 36 units, which is what the windows above hold; the clamp keeps
        // a larger parameter value from writing past them.
        const int units = std::clamp(static_cast<int>(ParamValue("P02.00", 4)), 1, 12) * 3;
        for (int k = 0; k < units; ++k) {
            aux_[0x3020 + k] = 855; // unit DC voltage, V
            aux_[0x304A + k] = 350; // unit temperature, 0.1 C
        }
        break;
    }
    }

    // The section of registers found by address also lists registers this drive computes itself
    // (the fault and alarm words of the power-cell models). Such a row only holds its default, so
    // the computed register answers in its place; writes stay refused as for a read-only row.
    for (const auto& [reg, value] : aux_)
        for (auto* byAddress : {&comParams_, &ethParams_}) {
            auto it = byAddress->find(reg);
            if (it != byAddress->end() && model_.params[it->second].group < 0)
                byAddress->erase(it);
        }

    using R = Role;
    switch (kind_) {
    case Kind::Generic:
        statusRoles_ = {R::RunState,     R::SetFreq, R::OutFreq,     R::OutVoltage, R::OutCurrent,
                        R::BusVoltage,   R::Torque,  R::Speed,       R::OutPower,   R::InTerminals,
                        R::OutTerminals, R::AI1,     R::Temperature, R::RunHours};
        recordRoles_ = {R::OutFreq,     R::OutCurrent,   R::BusVoltage, R::Temperature,
                        R::InTerminals, R::OutTerminals, R::RunHours};
        break;
    case Kind::VQ7400:
        statusRoles_ = {R::RunState,    R::OutFreq,   R::SetFreq,     R::OutVoltage, R::OutCurrent,
                        R::InVoltage,   R::InCurrent, R::PowerFactor, R::OutPower,   R::TransformerTemp,
                        R::CabinetTemp, R::Bypassed,  R::AlarmState};
        recordRoles_ = {R::FaultCode, R::OutFreq, R::OutCurrent, R::OutVoltage, R::PowerCell, R::RunHours};
        break;
    case Kind::UMPX:
        // The switch and pair words stay 0 unless a test holds them.
        statusRoles_ = {R::RunState,   R::None,       R::None,      R::None,       R::OutFreq,
                        R::None,       R::None,       R::None,      R::AlarmState, R::None,
                        R::OutVoltage, R::OutCurrent, R::InVoltage, R::Temperature};
        recordRoles_ = {R::FaultCode, R::OutFreq, R::OutCurrent, R::OutVoltage, R::PowerCell, R::Day};
        break;
    }
    // Makes the list as long as the model's status table, so ReadOne can index it by position;
    // items without a role read 0.
    statusRoles_.resize(model_.status.size(), R::None);
    locked_ = setup_.password != 0;
    faultTrace_.assign(model_.ethSignals.size(), 0.0);
    // Simulated time starts here. Without it the first Advance would take the whole clock reading
    // as elapsed time.
    last_ = clock_->NowMs();
}

// ---- values --------------------------------------------------------------------------------

double SimDrive::ParamValue(const char* code, double fallback) const
{
    const Param* p = model_.FindCode(code);
    if (!p)
        return fallback;
    const uint16_t raw = values_[p - model_.params.data()];
    const double v = p->scale < 0 ? static_cast<int16_t>(raw) : raw;
    return v / std::abs(p->scale);
}

// Gives the frequency the drive should run at, in Hz. A communication reference of 0 counts as not
// set and falls back to the local one, so a client cannot ask for 0 Hz this way. The result never
// exceeds the maximum frequency.
double SimDrive::Reference() const
{
    const Profile& pr = kind_ == Kind::VQ7400 ? kVq7400 : kind_ == Kind::UMPX ? kUmpx : kGeneric;
    const double fmax = ParamValue(pr.maxFreq, 50);
    double ref = 0;
    // The communication reference (the register after the control word) wins when it is set.
    auto it = comParams_.find(model_.row.controlAddr + 1);
    if (it != comParams_.end()) {
        const Param& p = model_.params[it->second];
        ref = values_[it->second] / static_cast<double>(std::abs(p.scale));
    }
    if (ref <= 0)
        ref = ParamValue(pr.localRef, fmax);
    return std::clamp(ref, 0.0, fmax);
}

// Computes one displayed quantity from the frequency, the state and the rated parameters. At 25 Hz
// of 50, with 10 A and 380 V rated and no ripple, the voltage is 190 V, the current 10 * (0.3 +
// 0.25) = 5.5 A and the power about 1.54 kW.
double SimDrive::Quantity(Role role)
{
    const Profile& pr = kind_ == Kind::VQ7400 ? kVq7400 : kind_ == Kind::UMPX ? kUmpx : kGeneric;
    const double fr = ParamValue(pr.ratedFreq, 50);
    const double ir = ParamValue(pr.ratedCurrent, 10);
    const double vr = ParamValue(pr.ratedVoltage, 380);
    const double nr = ParamValue(pr.ratedSpeed, 1450);
    const double fmax = ParamValue(pr.maxFreq, 50);
    const double ratio = fr > 0 ? freq_ / fr : 0;
    // Above rated frequency voltage and current stop rising, while the speed still follows the
    // unlimited ratio.
    const double r1 = std::min(ratio, 1.0);
    const bool running = state_ == RunState::Running || state_ == RunState::Jogging || state_ == RunState::Stopping;
    // A slow wave with a period of 1.7 s keeps readings from standing still. It depends on last_
    // alone, so values read in one request belong to the same instant.
    const double ripple = std::sin(2 * kPi * static_cast<double>(last_ % 1700) / 1700.0);
    const double current = running ? ir * (0.3 + 0.5 * r1) * (1 + 0.01 * ripple) : 0;
    const double voltage = vr * r1;
    const double power = std::sqrt(3.0) * voltage * current * 0.85 / 1000;
    const double vin = vr * (1 + 0.002 * ripple);
    switch (role) {
    // The run state is coded per model in ReadOne and does not come through here.
    case Role::None:
    case Role::RunState:
    case Role::Bypassed: return 0;
    case Role::AlarmState: return alarm_ ? 1 : 0;
    case Role::SetFreq: return Reference();
    case Role::OutFreq: return freq_;
    case Role::OutVoltage: return voltage;
    case Role::OutCurrent: return current;
    case Role::BusVoltage: return 537.4 * (1 + 0.002 * ripple);
    case Role::Torque: return running ? 40 + 30 * r1 : 0;
    case Role::Speed: return nr * ratio;
    case Role::OutPower: return power;
    case Role::InTerminals:
        // While running, the terminals show the direction commanded, which during a reversal
        // differs from the one the motor still turns in. While stopping they show the real
        // direction.
        if (state_ == RunState::Running)
            return commandReverse_ ? 2 : 1;
        if (state_ == RunState::Stopping)
            return reverse_ ? 2 : 1;
        return state_ == RunState::Jogging ? 8 : 0;
    // Bit 0 is set while the motor is driven and bit 1 during a fault.
    case Role::OutTerminals: return (running ? 1 : 0) | (state_ == RunState::Fault ? 2 : 0);
    case Role::AI1: return fmax > 0 ? 10 * Reference() / fmax : 0;
    case Role::Temperature: return temperature_;
    case Role::RunHours: return std::floor(runMs_ / 3.6e6);
    case Role::InVoltage: return vin;
    case Role::InCurrent: return vin > 0 ? power * 1000 / (std::sqrt(3.0) * vin * 0.96) : 0;
    case Role::PowerFactor: return running ? 0.96 : 0;
    case Role::TransformerTemp: return temperature_ + 5;
    case Role::CabinetTemp: return 25 + 0.3 * (temperature_ - 25);
    case Role::FaultCode: return faultCode_;
    case Role::PowerCell: return 101;
    case Role::Day: return 1;
    }
    return 0;
}

uint16_t SimDrive::ToRaw(double v, int scale) const
{
    long long x = std::llround(v * std::abs(scale));
    if (scale < 0)
        return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(x, -32768LL, 32767LL)));
    return static_cast<uint16_t>(std::clamp(x, 0LL, 65535LL));
}

// Moves the model from last_ to now in a single step, however long the gap. Callers run it before
// they look at or change the state, so a command takes effect from the moment it arrives and not
// from the last read.
void SimDrive::Advance()
{
    const uint64_t now = clock_->NowMs();
    // Two calls in the same millisecond have nothing to do. A clock that stepped back must stop
    // here too, since the unsigned difference would be enormous.
    if (now <= last_)
        return;
    const double dt = static_cast<double>(now - last_) / 1000.0;
    last_ = now;
    const Profile& pr = kind_ == Kind::VQ7400 ? kVq7400 : kind_ == Kind::UMPX ? kUmpx : kGeneric;
    // Held at 1 Hz or more, so the ramp rates below are not zero and the time to standstill can be
    // divided out.
    const double fmax = std::max(ParamValue(pr.maxFreq, 50), 1.0);
    double target = 0;
    if (state_ == RunState::Running)
        target = Reference();
    else if (state_ == RunState::Jogging)
        target = std::min(kJogHz, fmax);
    const double acc = ParamValue(pr.accTime, 10), dec = ParamValue(pr.decTime, 10);
    // A run or jog the other way first ramps down to zero in the old direction; only the time
    // left after reaching zero ramps up in the new one.
    double rampTime = dt;
    if (reverse_ != commandReverse_ && (state_ == RunState::Running || state_ == RunState::Jogging)) {
        // At 20 Hz with fmax 50 and 10 s ramps the rate is 5 Hz/s, so standstill takes 4 s. After
        // dt = 6 s, 2 s remain and the drive reaches 10 Hz in the new direction.
        const double toZero = dec <= 0 ? 0 : freq_ / (fmax / dec);
        if (toZero <= rampTime) {
            rampTime -= toZero;
            freq_ = 0;
            reverse_ = commandReverse_;
        } else {
            freq_ -= fmax / dec * rampTime;
            rampTime = 0;
        }
    }
    // The ramp times count for the full span from 0 to fmax, not for the change at hand. A time of
    // 0 or less jumps straight to the target.
    if (freq_ < target)
        freq_ = acc <= 0 ? target : std::min(target, freq_ + fmax / acc * rampTime);
    else if (freq_ > target)
        freq_ = dec <= 0 ? target : std::max(target, freq_ - fmax / dec * rampTime);
    // Stopping ends here, once the ramp has reached zero; until then the motor counts as turning
    // and adds run time.
    if (state_ == RunState::Stopping && freq_ <= 0)
        state_ = RunState::Stopped;
    if (state_ == RunState::Running || state_ == RunState::Jogging || state_ == RunState::Stopping)
        runMs_ += dt * 1000;
    const double ir = std::max(ParamValue(pr.ratedCurrent, 10), 0.1);
    // Aims at 25 C idle and 60 C at rated current. The exponential closes about 63 % of the gap in
    // 120 s, and splitting an interval into smaller steps gives the same result as long as the
    // target stays put.
    const double tt = 25 + 35 * Quantity(Role::OutCurrent) / ir;
    temperature_ += (tt - temperature_) * (1 - std::exp(-dt / 120.0));
}

// The same parameter can have different addresses on UDP and on the two Modbus links; -1 means no
// parameter there.
int SimDrive::ParamAt(Link link, int reg) const
{
    const auto& m = link == Link::Udp ? ethParams_ : comParams_;
    auto it = m.find(reg);
    return it == m.end() ? -1 : it->second;
}

int SimDrive::StatusAt(Link link, int reg) const
{
    const auto& m = link == Link::Udp ? ethStatus_ : comStatus_;
    auto it = m.find(reg);
    return it == m.end() ? -1 : it->second;
}

// The password covers the real parameter groups only. Rows with a negative group, the registers
// found by address, stay open.
bool SimDrive::IsLocked(const Param& p) const { return locked_ && p.group >= 0; }

// ---- reading -------------------------------------------------------------------------------

uint8_t SimDrive::ReadOne(Link link, int reg, uint16_t* v)
{
    const ModelRow& row = model_.row;
    if (reg == (link == Link::Udp ? row.ethAddr : row.comAddr)) {
        *v = static_cast<uint16_t>(typeCode_);
        return kOk;
    }
    if (reg == row.controlAddr) {
        *v = controlWord_;
        return kOk;
    }
    if (reg == row.pswAddr) { // a password never reads back
        *v = 0;
        return kOk;
    }
    const int item = StatusAt(link, reg);
    if (item >= 0) {
        // A held word replaces the simulated value on every link until ReleaseStatus removes it.
        if (auto held = heldStatus_.find(item); held != heldStatus_.end()) {
            *v = held->second;
            return kOk;
        }
        const Role role = statusRoles_[item];
        if (role == Role::RunState) {
            // The families number the run states differently, and while stopping the uMPX shows a
            // code of its own, 6, where the others still show the running direction. The direction
            // is the one the motor really turns in.
            const bool u = kind_ == Kind::UMPX;
            switch (state_) {
            case RunState::Stopped: *v = u ? 1 : 3; break;
            case RunState::Running: *v = u ? (reverse_ ? 4 : 2) : (reverse_ ? 2 : 1); break;
            case RunState::Jogging: *v = 5; break;
            case RunState::Stopping: *v = u ? 6 : (reverse_ ? 2 : 1); break;
            case RunState::Fault: *v = u ? 3 : 4; break;
            }
        } else {
            *v = ToRaw(Quantity(role), model_.status[item].scale);
        }
        return kOk;
    }
    const int pi = ParamAt(link, reg);
    if (pi >= 0) {
        const Param& p = model_.params[pi];
        if (IsLocked(p))
            return static_cast<uint8_t>(row.pswFaultCode);
        *v = p.showLevel == 3 ? 0 : values_[pi];
        return kOk;
    }
    auto it = aux_.find(reg);
    if (it != aux_.end()) {
        *v = it->second;
        return kOk;
    }
    return kIllegalAddress;
}

// Stops at the first register that fails and returns its code, so one bad address fails the whole
// block. The words before it are already in out; a caller should use out only on kOk. Failed
// requests are logged as well.
uint8_t SimDrive::Read(Link link, uint16_t start, uint16_t count, uint16_t* out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    uint8_t rc = count == 0 ? kIllegalValue : kOk;
    for (int i = 0; i < count && rc == kOk; ++i)
        rc = ReadOne(link, start + i, &out[i]);
    Log(link, false, start, count, nullptr, rc);
    return rc;
}

// Keeps a history for TakeRequests. At 10000 entries the oldest 5000 go in one piece, which spares
// moving the whole vector on each new request. Reads pass no values.
void SimDrive::Log(Link link, bool write, uint16_t start, uint16_t count, const uint16_t* values, uint8_t rc)
{
    constexpr size_t kKept = 10000;
    if (requests_.size() >= kKept)
        requests_.erase(requests_.begin(), requests_.begin() + kKept / 2);
    Request r;
    r.link = link;
    r.write = write;
    r.start = start;
    r.count = count;
    if (values)
        r.values.assign(values, values + count);
    r.result = rc;
    requests_.push_back(std::move(r));
}

std::vector<SimDrive::Request> SimDrive::TakeRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Request> out;
    out.swap(requests_);
    return out;
}

// ---- writing -------------------------------------------------------------------------------

int SimDrive::LimitValue(const Limit& l, int scale) const
{
    if (!l.isParam)
        return l.value;
    const Param* ref = model_.Find(l.group, l.index);
    if (!ref)
        return scale < 0 ? 32767 : 65535;
    const uint16_t raw = values_[ref - model_.params.data()];
    return ref->scale < 0 ? static_cast<int16_t>(raw) : raw;
}

bool SimDrive::InLimits(const Param& p, uint16_t v) const
{
    // Compared as raw words, signed when the scale is negative: 0xFFFF then counts as -1 and not
    // as 65535.
    const int x = p.scale < 0 ? static_cast<int16_t>(v) : v;
    if (p.hasMin && x < LimitValue(p.minLimit, p.scale))
        return false;
    if (p.hasMax && x > LimitValue(p.maxLimit, p.scale))
        return false;
    return true;
}

// Returns the command a uMPX register stands for, or 0 when there is none. ReadOne does not use
// it, so reading these addresses still gives the status items.
uint16_t SimDrive::MpxCommandAt(int reg) const
{
    if (kind_ != Kind::UMPX)
        return 0;
    switch (reg) {
    case 0x1000: return kCmdFaultReset;
    case 0x1001: return kCmdCoastStop;
    case 0x1002: return kCmdStop;
    case 0x1003: return kCmdJogForward;
    case 0x1006: return kCmdRunForward;
    default: return 0;
    }
}

// Relies on the order of the command constants: the four run and jog commands come first, up to
// kCmdJogReverse. Those are refused during a fault; stop and reset commands pass.
uint8_t SimDrive::CheckCommand(uint16_t word) const
{
    if (word < kCmdRunForward || word > kCmdPreExcitation)
        return kIllegalValue;
    if (word <= kCmdJogReverse && state_ == RunState::Fault)
        return kRefused;
    return kOk;
}

// Changes the state only; the frequency then follows in Advance. The caller has checked the word
// with CheckCommand before.
void SimDrive::ApplyCommand(uint16_t word)
{
    controlWord_ = word;
    switch (word) {
    case kCmdRunForward:
    case kCmdRunReverse:
    case kCmdJogForward:
    case kCmdJogReverse:
        state_ = word <= kCmdRunReverse ? RunState::Running : RunState::Jogging;
        commandReverse_ = word == kCmdRunReverse || word == kCmdJogReverse;
        // A drive at standstill starts the new way at once; a turning one ramps through zero.
        if (freq_ <= 0)
            reverse_ = commandReverse_;
        break;
    // A stop during a reversal ramps down in the direction the motor still has, because Advance
    // turns the direction only while running or jogging.
    case kCmdStop:
        if (state_ == RunState::Running || state_ == RunState::Jogging)
            state_ = RunState::Stopping;
        break;
    // Coasting drops the frequency at once instead of ramping. It does not end a fault, which
    // needs a reset.
    case kCmdCoastStop:
        if (state_ != RunState::Fault) {
            state_ = RunState::Stopped;
            freq_ = 0;
        }
        break;
    case kCmdFaultReset:
        if (state_ == RunState::Fault)
            ClearFault();
        break;
    case kCmdJogStop:
        if (state_ == RunState::Jogging)
            state_ = RunState::Stopping;
        break;
    case kCmdPreExcitation: break;
    }
}

// Two ways lead to the channel map: its own register at any time, or the control code of the first
// signal, but only after a start or config write has armed the oscilloscope. Unarmed, that address
// is an ordinary register.
bool SimDrive::IsMapWrite(int reg) const
{
    if (reg == osci_.map)
        return true;
    return armed_ && !model_.ethSignals.empty() && reg == model_.ethSignals.front().sigControlCode;
}

// Decides whether one register would take the value, without changing anything. The tests run from
// special registers to tables, and ApplyWrite has to recognise the same registers, since it trusts
// this result.
uint8_t SimDrive::CheckWrite(Link link, int reg, uint16_t v)
{
    const ModelRow& row = model_.row;
    if (reg == row.controlAddr)
        return CheckCommand(v);
    // A locked drive takes only its password here; an open one takes any value, which ApplyWrite
    // stores as the new password.
    if (reg == row.pswAddr)
        return locked_ && v != setup_.password ? static_cast<uint8_t>(row.pswFaultCode) : static_cast<uint8_t>(kOk);
    if (reg >= 0x3200 && reg < 0x3240)
        return kOk;
    if (reg == 0x2004 || (kind_ != Kind::Generic && reg >= osci_.map && reg < osci_.map + 128))
        return kOk;
    if (reg == (link == Link::Udp ? row.ethAddr : row.comAddr))
        return kRefused;
    // The uMPX command registers lie over its status items: a write of 1 is the command.
    if (const uint16_t command = MpxCommandAt(reg))
        return v == 1 ? CheckCommand(command) : uint8_t{kIllegalValue};
    if (StatusAt(link, reg) >= 0)
        return kRefused;
    const int pi = ParamAt(link, reg);
    if (pi >= 0) {
        const Param& p = model_.params[pi];
        if (p.writeLevel >= 2)
            return kRefused;
        if (IsLocked(p))
            return static_cast<uint8_t>(row.pswFaultCode);
        // Write level 1 means changeable at standstill only. Ramping down after a stop still
        // counts as running; a drive in fault accepts the write.
        if (p.writeLevel == 1 && state_ != RunState::Stopped && state_ != RunState::Fault)
            return kBusyRunning;
        if (!InLimits(p, v))
            return kIllegalValue;
        return kOk;
    }
    // The VQ7400's control channel and bypass word take what is written.
    if (kind_ == Kind::VQ7400 && (reg == 1 || reg == 0x2001))
        return kOk;
    // The register exists but is computed by the drive, so the client gets a refusal and not an
    // unknown address.
    if (aux_.count(reg))
        return kRefused;
    return kIllegalAddress;
}

// Carries out a write that CheckWrite has accepted. Several oscilloscope registers have an effect
// beyond storing the word, so the order of the branches matters.
void SimDrive::ApplyWrite(Link link, int reg, uint16_t v, uint32_t peer, bool* mapDone)
{
    const ModelRow& row = model_.row;
    const int pi = ParamAt(link, reg);
    if (reg == row.controlAddr) {
        ApplyCommand(v);
        // The control word may be a table row too; its stored value is kept in step.
        if (pi >= 0)
            values_[pi] = v;
        return;
    }
    if (const uint16_t command = MpxCommandAt(reg)) {
        ApplyCommand(command);
        return;
    }
    if (reg == row.pswAddr) {
        if (locked_)
            locked_ = false; // the right password opens the parameters
        else
            setup_.password = v; // an open drive takes a new password (0: none)
        return;
    }
    if (pi >= 0) {
        values_[pi] = v;
        return;
    }
    auto it = aux_.find(reg);
    if (it == aux_.end())
        return;
    it->second = v;
    (void)mapDone;
    // osci_ names the same register more than once, so the value decides: 1 is a keep-alive, 0
    // arms the oscilloscope and stops the stream until a channel map arrives.
    if (v == 1 && (reg == osci_.keepAlive || reg == 0x3200)) {
        ++keepAlives_; // keep-alive or reconnect probe
    } else if (v == 0 && (reg == osci_.start || reg == osci_.config)) {
        armed_ = true;
        streaming_ = false;
    } else if (reg == osci_.stop) {
        armed_ = false;
        streaming_ = false;
    } else if (reg == osci_.fault || reg == 0x2004) {
        faultWaveAsked_ = true;
        // A write that brings no client address, as over Modbus, sends the waveform to the last
        // known stream client.
        faultWavePeer_ = peer ? peer : streamPeer_;
    }
}

uint8_t SimDrive::Write(Link link, uint16_t start, uint16_t count, const uint16_t* values, uint32_t peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    const uint8_t rc = WriteLocked(link, start, count, values, peer);
    Log(link, true, start, count, values, rc);
    return rc;
}

uint8_t SimDrive::WriteLocked(Link link, uint16_t start, uint16_t count, const uint16_t* values, uint32_t peer)
{
    if (count == 0)
        return kIllegalValue;
    // Only the first register is tested; the whole block is then taken as the map and skips the
    // checks per register.
    if (IsMapWrite(start)) {
        // The oscilloscope's channel map: word i holds the channel (1..20) of signal slot i, 0 none.
        channelMap_.assign(values, values + std::min<int>(count, 128));
        streaming_ = std::any_of(channelMap_.begin(), channelMap_.end(), [](uint16_t w) { return w != 0; });
        // Disarmed again, so the next write to the signal's control code is a normal write. Packet
        // numbers restart at 0 with each new map.
        armed_ = false;
        packet_ = 0;
        if (peer)
            streamPeer_ = peer;
        if (start == osci_.map)
            for (int i = 0; i < count && i < 128; ++i)
                aux_[osci_.map + i] = values[i];
        return kOk;
    }
    // The full block is checked before any word is applied, so a refused write changes nothing.
    // The checks see the state before the block: a password in its first word does not yet open
    // the parameters that follow it.
    for (int i = 0; i < count; ++i) {
        const uint8_t rc = CheckWrite(link, start + i, values[i]);
        if (rc != kOk)
            return rc;
    }
    bool mapDone = false;
    for (int i = 0; i < count; ++i)
        ApplyWrite(link, start + i, values[i], peer, &mapDone);
    return kOk;
}

// Gives a command directly, under the same rules as a write to the control word but without an
// entry in the request log.
uint8_t SimDrive::Command(uint16_t word)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    const uint8_t rc = CheckCommand(word);
    if (rc == kOk)
        ApplyCommand(word);
    return rc;
}

// ---- faults --------------------------------------------------------------------------------

bool SimDrive::InjectFault(int code, std::string* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    const int maxCode = kind_ == Kind::VQ7400 ? 96 : kind_ == Kind::UMPX ? 64 : 65535;
    if (code <= 0 || code > maxCode) {
        *message = "fault code must lie in 1.." + std::to_string(maxCode);
        return false;
    }
    if (state_ == RunState::Fault && kind_ == Kind::Generic) {
        *message = "the drive is in fault already (code " + std::to_string(faultCode_) + "); reset it first";
        return false;
    }
    // The power-cell models report every fault as a bit: a further fault adds its bit.
    if (state_ == RunState::Fault)
        AddFaultBit(code);
    else
        EnterFault(code);
    const AlarmItem* a = model_.FindAlarm(code);
    *message = "fault " + std::to_string(code) +
               (a ? " " + a->code + " " + a->name : std::string(" (not in the ALARM table)"));
    return true;
}

bool SimDrive::InjectAlarm(int code, std::string* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    if (kind_ == Kind::Generic) {
        *message = "model " + model_.row.machineName + " has no alarm words";
        return false;
    }
    if (code <= 0 || code > 64) {
        *message = "alarm code must lie in 1..64";
        return false;
    }
    const int base = kind_ == Kind::VQ7400 ? 4330 : model_.row.faultPosition;
    // Sixteen codes share a word: code 20 sets bit 3 of the second one.
    aux_[base + (code - 1) / 16] |= static_cast<uint16_t>(1u << ((code - 1) % 16));
    alarm_ = true;
    *message = "alarm " + std::to_string(code);
    return true;
}

bool SimDrive::InjectAlarmBit(int group, int bit, std::string* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    if (kind_ != Kind::VQ7400) {
        *message = "model " + model_.row.machineName + " has no alarm groups";
        return false;
    }
    if (group < 0 || group > 99 || bit < 0 || bit > 15) {
        *message = "alarm group must lie in 0..99 and bit in 0..15";
        return false;
    }
    // The words describe one group at a time. Another bit of the same group is added; a different
    // group first wipes the old bits. Group 3, bit 2 gives 1, 3 and 4 in registers 4330 to 4332.
    if (aux_[4330] == 0 || aux_[4331] != group) {
        aux_[4332] = 0;
        aux_[4333] = 0;
    }
    aux_[4330] = 1;
    aux_[4331] = static_cast<uint16_t>(group);
    aux_[group == 99 ? 4333 : 4332] |= static_cast<uint16_t>(1u << bit);
    alarm_ = true;
    *message = "alarm group " + std::to_string(group) + " bit " + std::to_string(bit);
    return true;
}

// On the uMPX alarms and faults share their words, so during a fault these are left alone and only
// the alarm flag goes.
void SimDrive::ClearAlarms()
{
    std::lock_guard<std::mutex> lock(mutex_);
    alarm_ = false;
    if (kind_ == Kind::VQ7400)
        for (int k = 0; k < 4; ++k)
            aux_[4330 + k] = 0;
    else if (kind_ == Kind::UMPX && state_ != RunState::Fault)
        for (int k = 0; k < 4; ++k)
            aux_[model_.row.faultPosition + k] = 0;
}

// Overrides one status item with a fixed raw word. The simulation goes on underneath, so after
// ReleaseStatus the item shows the current value at once.
bool SimDrive::HoldStatus(int item, uint16_t word, std::string* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (item < 0 || item >= static_cast<int>(model_.status.size())) {
        *message = "status item must lie in 0.." + std::to_string(static_cast<int>(model_.status.size()) - 1);
        return false;
    }
    heldStatus_[item] = word;
    *message = "status item " + std::to_string(item) + " held at " + std::to_string(word);
    return true;
}

bool SimDrive::ReleaseStatus(int item, std::string* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (heldStatus_.erase(item) == 0) {
        *message = "status item " + std::to_string(item) + " is not held";
        return false;
    }
    *message = "status item " + std::to_string(item) + " released";
    return true;
}

// Stores the parameter's index and not its address, so AnswerLost recognises it over any link. One
// parameter at a time can be chosen; a new call replaces the old choice.
bool SimDrive::LoseAnswers(const std::string& code, std::string* message)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (code == "off") {
        loseAnswerOf_ = -1;
        *message = "every write is answered";
        return true;
    }
    const Param* p = model_.FindCode(code);
    if (!p) {
        *message = "no parameter " + code;
        return false;
    }
    loseAnswerOf_ = static_cast<int>(p - model_.params.data());
    *message = "writes of " + code + " get no answer";
    return true;
}

// Asked by the links after a successful write. It changes only whether an answer goes out, not the
// write itself.
bool SimDrive::AnswerLost(Link link, uint16_t start)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return loseAnswerOf_ >= 0 && ParamAt(link, start) == loseAnswerOf_;
}

// Takes the drive into fault. The signals and records are captured first, because setting the
// state and zeroing the frequency at the end would make speed and current read 0.
void SimDrive::EnterFault(int code)
{
    for (size_t k = 0; k < model_.ethSignals.size(); ++k)
        faultTrace_[k] = SignalValue(model_.ethSignals[k]);
    // Set before the records are filled, as one of them may be the fault code itself.
    faultCode_ = code;
    const ModelRow& row = model_.row;
    // Fault records: the values at the moment of the fault, in the parameters after faultStartAddr.
    int g = -1, i0 = -1;
    if (kind_ == Kind::VQ7400) {
        // The VQ7400 counts addresses in decimal, 1205 being group 12, index 5; the generic models
        // use the high and low byte, so 0x0C05 means the same place. The uMPX address is looked up
        // instead.
        g = row.faultStartAddr / 100;
        i0 = row.faultStartAddr % 100;
    } else if (kind_ == Kind::UMPX) {
        const int pi = ParamAt(Link::Modbus, row.faultStartAddr);
        if (pi >= 0) {
            g = model_.params[pi].group;
            i0 = model_.params[pi].index;
        }
    } else {
        g = row.faultStartAddr >> 8;
        i0 = row.faultStartAddr & 0xFF;
    }
    for (int k = 0; k < row.faultCount && k < static_cast<int>(recordRoles_.size()); ++k) {
        const Param* p = model_.Find(g, i0 + k);
        if (!p)
            continue;
        values_[p - model_.params.data()] = ToRaw(Quantity(recordRoles_[k]), p->scale);
    }
    // The fault word.
    if (kind_ == Kind::VQ7400 || kind_ == Kind::UMPX) {
        AddFaultBit(code);
    } else if (const Param* fw = model_.Find(row.faultPosition >> 8, row.faultPosition & 0xFF)) {
        const size_t fi = fw - model_.params.data();
        // The two parameters after the current fault keep the earlier faults.
        const Param* p1 = model_.Find(fw->group, fw->index + 1);
        const Param* p2 = model_.Find(fw->group, fw->index + 2);
        // The shift happens only if both neighbours are rows with write level 2 and lie before the
        // record block; in other models they may be something else.
        if (p1 && p2 && p1->writeLevel == 2 && p2->writeLevel == 2 && row.faultStartAddr > row.faultPosition + 2) {
            // The older entry moves first, or it would be lost. After faults 5, 9 and 7 the three
            // words read 7, 9, 5. The previous code comes from lastFault_ because a reset has
            // cleared the current word.
            values_[p2 - model_.params.data()] = values_[p1 - model_.params.data()];
            values_[p1 - model_.params.data()] = lastFault_;
        }
        values_[fi] = static_cast<uint16_t>(code);
    }
    lastFault_ = static_cast<uint16_t>(code);
    state_ = RunState::Fault;
    freq_ = 0;
}

void SimDrive::AddFaultBit(int code)
{
    const ModelRow& row = model_.row;
    if (kind_ == Kind::VQ7400) {
        const int bit = code - 1; // three 32-bit masks, low word first
        // Equals bit / 16 and so picks one of six words: code 50 is bit 49, which is word 3, bit
        // 1. As a cell fault it also sets bit 5 of register 4256.
        const int word = (bit / 32) * 2 + (bit % 32) / 16;
        aux_[row.faultPosition + word] |= static_cast<uint16_t>(1u << (bit % 16));
        // Faults 45..60 are cell faults: cell A1 reports them in its own fault word too.
        if (code >= 45 && code <= 60)
            aux_[4256] |= static_cast<uint16_t>(1u << (code - 45));
    } else if (kind_ == Kind::UMPX) {
        aux_[row.faultPosition + (code - 1) / 16] |= static_cast<uint16_t>(1u << ((code - 1) % 16));
    }
}

// Clears the fault word or bits but keeps the records and the earlier faults, which a client may
// still read after the reset. The drive comes back stopped and needs a new run command.
void SimDrive::ClearFault()
{
    const ModelRow& row = model_.row;
    if (kind_ == Kind::VQ7400) {
        for (int k = 0; k < 6; ++k)
            aux_[row.faultPosition + k] = 0;
        aux_[4256] = 0;
    } else if (kind_ == Kind::UMPX) {
        for (int k = 0; k < 4; ++k)
            aux_[row.faultPosition + k] = 0;
    } else if (const Param* fw = model_.Find(row.faultPosition >> 8, row.faultPosition & 0xFF)) {
        values_[fw - model_.params.data()] = 0;
    }
    faultCode_ = 0;
    state_ = RunState::Stopped;
}

// ---- oscilloscope --------------------------------------------------------------------------

uint16_t SimDrive::SignalValue(const SignalItem& s)
{
    // A bit signal goes out as its whole register word, as a drive sends it: the receiver takes
    // each bit channel's bit out of the word.
    uint16_t v = 0;
    if (ReadOne(Link::Udp, s.sigCode, &v) != kOk)
        return 0;
    if (s.sigType != 0 || s.dataType < 1 || s.dataType > 6)
        return v;
    // A signal of a per-unit kind goes out as its quantity (the register's value at the row's
    // scale) in per unit of its rated value, the kind's full scale standing for the rated value;
    // a receiver turns it back into the quantity the status registers show.
    const bool isSigned = s.unitScale < 0;
    const double quantity = (isSigned ? static_cast<double>(static_cast<int16_t>(v)) : static_cast<double>(v)) /
                            std::abs(s.unitScale == 0 ? 1 : s.unitScale);
    double rated = s.rated;
    // Kinds 1 and 3 carry their rated value in the row; the others take it from the parameter that
    // the row names, and give 0 if it is missing.
    if (s.dataType != 1 && s.dataType != 3) {
        const Param* p = s.termGroup >= 0 ? model_.Find(s.termGroup, s.termIndex) : nullptr;
        if (!p)
            return 0;
        const double value = values_[p - model_.params.data()] + (s.dataType == 5 ? 2000.0 : 0.0);
        rated = value * s.termFactor / std::abs(p->scale == 0 ? 1 : p->scale);
    }
    // Indexed by dataType, which is 1 to 6 at this point; entry 0 only fills the place.
    static constexpr int kFullScale[] = {0, 0x1000, 0x1000, 0x4000, 0x4000, 0x7FFF, 0xB50};
    if (rated == 0 || !std::isfinite(rated))
        return 0;
    // For kind 1 with a rated value of 50, a quantity of 25 gives 25 * 4096 / 50 = 2048.
    const long x = std::lround(quantity * kFullScale[s.dataType] / rated);
    return isSigned ? static_cast<uint16_t>(static_cast<int16_t>(std::clamp(x, -32768L, 32767L)))
                    : static_cast<uint16_t>(std::clamp(x, 0L, 65535L));
}

// Renews the client's claim on the stream. The request alone sends nothing; a channel map is
// needed too.
void SimDrive::StreamRequest(uint32_t peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    streamPeer_ = peer;
    lastStreamRequest_ = clock_->NowMs();
    haveStreamRequest_ = true;
}

// Three things must hold: a map with a channel in it, a request within the last 2000 ms, and a
// known client. The peer is filled in either way, so use it only when the result is true.
bool SimDrive::Streaming(uint32_t* peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t now = clock_->NowMs();
    const bool fresh = haveStreamRequest_ && now - lastStreamRequest_ <= kStreamHoldMs;
    *peer = streamPeer_;
    return streaming_ && fresh && streamPeer_ != 0;
}

// Builds the next packet from the present signal values, one record per mapped channel and at most
// 20. The packet number goes up even when no record results, so a client sees a gap rather than a
// repeated number.
uint32_t SimDrive::NextStreamPacket(std::vector<StreamRecord>* records)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    records->clear();
    if (model_.ethSignals.empty())
        return packet_++;
    const int c0 = model_.ethSignals.front().sigControlCode;
    for (size_t i = 0; i < channelMap_.size() && records->size() < 20; ++i) {
        if (channelMap_[i] == 0)
            continue;
        const SignalItem* sig = nullptr;
        for (const SignalItem& s : model_.ethSignals)
            if (s.sigControlCode == c0 + static_cast<int>(i))
                sig = &s;
        if (!sig)
            continue;
        StreamRecord r;
        r.channel = channelMap_[i];
        r.address = static_cast<uint16_t>(sig->sigCode);
        const uint16_t base = SignalValue(*sig);
        const bool signedValue = sig->unitScale < 0;
        const double b = signedValue ? static_cast<int16_t>(base) : base;
        // A value signal gets a sine of one period per packet with 1 % of its size, at least one
        // step: a base of 5000 swings between 4950 and 5050. Bit words go out unchanged, since a
        // ripple would flip bits.
        const double amp = sig->sigType == 0 ? std::max(1.0, std::abs(b) / 100) : 0;
        for (int j = 0; j < 64; ++j) {
            const double x = b + amp * std::sin(2 * kPi * j / 64.0);
            r.samples[j] = signedValue ? static_cast<uint16_t>(static_cast<int16_t>(std::lround(x)))
                                       : static_cast<uint16_t>(std::clamp(std::lround(x), 0L, 65535L));
        }
        records->push_back(r);
    }
    return packet_++;
}

// Switching either way discards packets released but not yet sent, so a new paced run starts from
// zero.
void SimDrive::PaceStream(bool paced)
{
    std::lock_guard<std::mutex> lock(mutex_);
    paced_ = paced;
    released_ = 0;
}

void SimDrive::ReleaseStreamPackets(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    released_ += count;
}

// Sets the number the next packet will carry, for instance close to the 32-bit limit to see a
// client cope with the wrap to 0. A new channel map resets it.
void SimDrive::SetStreamPacket(uint32_t next)
{
    std::lock_guard<std::mutex> lock(mutex_);
    packet_ = next;
}

bool SimDrive::StreamPaced()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paced_;
}

// Uses up one released packet. Test and decrement happen under one lock, so a release from another
// thread in between is not lost.
bool SimDrive::TakeStreamTurn()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (released_ <= 0)
        return false;
    --released_;
    return true;
}

// Hands over the waveform of the last fault once per request. The flag falls before the other
// checks, so a request without signals or without a client is dropped and not retried.
bool SimDrive::TakeFaultWave(uint32_t* peer, std::vector<std::vector<StreamRecord>>* parts)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!faultWaveAsked_)
        return false;
    faultWaveAsked_ = false;
    const auto& sig = model_.ethSignals;
    if (sig.empty() || faultWavePeer_ == 0)
        return false;
    *peer = faultWavePeer_;
    // A part carries ten records; they take the registers of the window the receiver accepts (the
    // value rows' registers and one per 17 bit rows after them) in turn, each filled from the
    // first row carrying its register.
    int bits = 0;
    for (const auto& s : sig)
        bits += s.sigType != 0;
    // With 3 value rows and 17 bit rows the window is 3 + 1 + 1 = 5 registers, and records 5 to 9
    // repeat the registers of records 0 to 4.
    const int window = static_cast<int>(sig.size()) - bits + bits / 17 + 1;
    const int count = 10;
    const int r0 = sig.front().sigCode;
    parts->assign(8, std::vector<StreamRecord>(count));
    for (int k = 0; k < count; ++k) {
        const int reg = r0 + k % window;
        double v = 0;
        // A register in the window that no row carries keeps the value 0.
        for (size_t row = 0; row < sig.size() && row < faultTrace_.size(); ++row)
            if (sig[row].sigCode == reg) {
                v = faultTrace_[row];
                break;
            }
        for (int p = 0; p < 8; ++p) {
            StreamRecord& r = (*parts)[p][k];
            r.channel = static_cast<uint16_t>(k + 1);
            r.address = static_cast<uint16_t>(reg);
            for (int j = 0; j < 64; ++j) {
                const int t = p * 64 + j; // the fault strikes at three quarters of the record
                // The 8 parts make one trace of 512 samples. Up to 383 it holds the value at the
                // fault, then falls in a straight line over 64 samples: half at 416, zero from
                // 448, so the last part is all zeros.
                const double x = t < 384 ? v : v * std::max(0.0, 1.0 - (t - 384) / 64.0);
                r.samples[j] = static_cast<uint16_t>(std::lround(x));
            }
        }
    }
    return true;
}

// ---- inspection ----------------------------------------------------------------------------

SimDrive::RunState SimDrive::State()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    return state_;
}

double SimDrive::Frequency()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    return freq_;
}

// Reads the item as a Modbus client would, including a held word. An index out of range gives 0,
// which looks the same as a real 0.
uint16_t SimDrive::StatusRaw(int item)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    if (item < 0 || item >= static_cast<int>(model_.status.size()))
        return 0;
    uint16_t v = 0;
    ReadOne(Link::Modbus, model_.status[item].comAddr, &v);
    return v;
}

// Gives the stored word without the password lock or the show level that apply to a client. No
// Advance is needed, since passing time alone changes no parameter.
uint16_t SimDrive::ParamRaw(int group, int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Param* p = model_.Find(group, index);
    return p ? values_[p - model_.params.data()] : 0;
}

std::string SimDrive::Describe()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Advance();
    char buf[256];
    const bool turning = state_ == RunState::Running || state_ == RunState::Jogging || state_ == RunState::Stopping;
    // True while the motor still turns against the commanded direction, before Advance has brought
    // it through zero.
    const bool reversing = reverse_ != commandReverse_ && (state_ == RunState::Running || state_ == RunState::Jogging);
    // snprintf cuts the text at the buffer's size, so a longer line would be shortened and not
    // overflow.
    std::snprintf(buf, sizeof buf, "%s%s%s, %.2f Hz, fault %d, keep-alives %d, stream %s%s%s", RunStateName(state_),
                  turning ? (reverse_ ? " reverse" : " forward") : "", reversing ? " (reversing)" : "", freq_,
                  faultCode_, keepAlives_.load(), streaming_ ? "mapped" : "off", locked_ ? ", parameters locked" : "",
                  muted_.load() ? ", muted" : "");
    return buf;
}

} // namespace drivesim
