// What some drive models do differently. Every behaviour tied to a model name lives here and is
// chosen by the model name compared whole and case-sensitively; every other model takes the
// common branch. Callers ask for a behaviour, never for a name.
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

// True when the model name is one of the names, compared whole and case-sensitively.
inline bool ModelIsOneOf(const QString& model, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (model == QLatin1String(name))
            return true;
    return false;
}

enum class ModelKind {
    Generic,
    VQ7400,   // cascaded drive: unit record, 32-bit fault masks, alarm words, cabinets
    UMPX,     // cascaded drive: unit windows, four fault-register words, alarm flag
    VQ150,    // run-state word carries flags above its low four bits
    VQ150PRO, // angle read-out and progress word
    VQ610,    // power-cell group 18
    VQ610Rectifier,
    VQ610DCDC, // run states of a DC/DC converter
    VQ2300Rectifier,
    LRW530,  // watched parameters also on UDP; own model code on UDP
    LRW420B, // three status values scaled by a parameter on UDP
    HTN400,
};

ModelKind ModelKindOf(const QString& modelName);

namespace ModelQuirks {

// Fault words: VQ7400 and uMPX give the fault register itself, other models a parameter code.
bool FaultPositionIsRegister(ModelKind kind);
// Registers of the fault-word block.
int FaultWordCount(ModelKind kind);
// The run-state value that means "in fault".
int FaultRunState(ModelKind kind);
// Fault-detail start: VQ7400 writes group * 100 + index, uMPX the register, others group << 8 | index.
enum class FaultStartForm { GroupTimes100, Register, GroupShift8 };
FaultStartForm FaultStartFormOf(ModelKind kind);

// Command-button set forced on connect (controlID): 127 on serial and Modbus-TCP, 122 on UDP.
bool OverridesControlId(ModelKind kind);
// Keep-alive register of a UDP link.
int KeepAliveRegister(ModelKind kind);
// Whether marked parameters are watched by a cyclic read on a UDP link (the others are polled).
bool WatchesOnUdp(ModelKind kind);
// Whether the drive's parameters are polled as a whole on a UDP link.
bool PollsParametersOnUdp(ModelKind kind);
// Whether the power-cell group 18 is read every second.
bool ReadsGroup18(ModelKind kind);
// A model code accepted on UDP besides the model list's (VQ150: 17684, LRW530: 22035), or -1.
int ExtraUdpModelCode(ModelKind kind);
// VQ150 keeps flags above the low four bits of its run-state word.
bool MasksRunState(ModelKind kind);
// Whether the model keeps alarm-handling day files (VQ7400, uMPX).
bool HasAlarmHandle(ModelKind kind);

// The model's own blocks, read every second while the drive is monitored. split: the block is
// cut into runs of what one request may read on the channel.
struct ExtraBlock {
    int reg;
    int count;
    bool split;
};
// udpChannel: the drive's channel speaks the UDP protocol.
std::vector<ExtraBlock> ExtraBlocks(ModelKind kind, bool udpChannel);
// Parameters (group, index) read every second on a UDP link because status values are scaled by
// them (LRW420B: P00.07 and P02.05); empty for other models or links.
std::vector<std::pair<int, int>> ScalingParameters(ModelKind kind, bool udpLink);

} // namespace ModelQuirks
