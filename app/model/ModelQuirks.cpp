/*
 * Maps a model name to a ModelKind, then answers each question about behaviour from that kind
 * alone. Nothing here changes state, so the functions can be called in any order and from any
 * thread. A kind that a function does not name takes its common answer, such as one fault word,
 * fault state 4 or keep-alive register 0x3200. A new kind therefore needs a row in the name table
 * and a branch only where it differs.
 */
#include "ModelQuirks.h"

ModelKind ModelKindOf(const QString& name)
{
    static const struct {
        const char* name;
        ModelKind kind;
    } kNames[] = {
        {"VQ7400", ModelKind::VQ7400},       {"uMPX", ModelKind::UMPX},
        {"VQ150", ModelKind::VQ150},         {"VQ150PRO", ModelKind::VQ150PRO},
        {"VQ610", ModelKind::VQ610},         {"VQ610RECTIFIER", ModelKind::VQ610Rectifier},
        {"VQ610DCDC", ModelKind::VQ610DCDC}, {"VQ2300RECTIFIER", ModelKind::VQ2300Rectifier},
        {"LRW530", ModelKind::LRW530},       {"LRW420B", ModelKind::LRW420B},
        {"HTN400", ModelKind::HTN400},
    };
    // Whole strings are compared, so the order of the rows is free: "VQ150PRO" does not stop at
    // the "VQ150" row. A different case, as in "vq150", matches no row and ends as Generic.
    for (const auto& n : kNames) {
        if (name == QLatin1String(n.name))
            return n.kind;
    }
    return ModelKind::Generic;
}

namespace ModelQuirks {

bool FaultPositionIsRegister(ModelKind kind) { return kind == ModelKind::VQ7400 || kind == ModelKind::UMPX; }

int FaultWordCount(ModelKind kind)
{
    switch (kind) {
    case ModelKind::VQ7400: return 6;
    case ModelKind::UMPX: return 4;
    default: return 1;
    }
}

int FaultRunState(ModelKind kind) { return kind == ModelKind::UMPX ? 3 : 4; }

// For group 7, index 5 the form GroupTimes100 stands for 705 and GroupShift8 for 7 * 256 + 5 =
// 1797.
FaultStartForm FaultStartFormOf(ModelKind kind)
{
    switch (kind) {
    case ModelKind::VQ7400: return FaultStartForm::GroupTimes100;
    case ModelKind::UMPX: return FaultStartForm::Register;
    default: return FaultStartForm::GroupShift8;
    }
}

bool OverridesControlId(ModelKind kind) { return kind == ModelKind::LRW530 || kind == ModelKind::HTN400; }

int KeepAliveRegister(ModelKind kind) { return kind == ModelKind::VQ7400 ? 0x3202 : 0x3200; }

bool WatchesOnUdp(ModelKind kind) { return kind == ModelKind::LRW530; }

// The exact opposite of WatchesOnUdp: for each kind one of the two is true and the other false, so
// a change to one has to be weighed against the other.
bool PollsParametersOnUdp(ModelKind kind) { return kind != ModelKind::LRW530; }

bool ReadsGroup18(ModelKind kind) { return kind == ModelKind::VQ610 || kind == ModelKind::VQ610Rectifier; }

int ExtraUdpModelCode(ModelKind kind)
{
    switch (kind) {
    case ModelKind::VQ150: return 17684;
    case ModelKind::LRW530: return 22035;
    default: return -1;
    }
}

bool MasksRunState(ModelKind kind) { return kind == ModelKind::VQ150; }

bool HasAlarmHandle(ModelKind kind) { return kind == ModelKind::VQ7400 || kind == ModelKind::UMPX; }

std::vector<ExtraBlock> ExtraBlocks(ModelKind kind, bool udpChannel)
{
    switch (kind) {
    case ModelKind::VQ7400:
        // Unit record, alarm words, control channel, cabinet count, unit state pair.
        return {{4105, 202, true}, {4330, 4, false}, {1, 1, false}, {710, 1, false}, {4334, 2, false}};
    case ModelKind::UMPX:
        // Control channel, the second pair lock, then the five unit windows.
        return {{0, 1, false},      {0x301A, 1, false}, {0x3020, 36, true}, {0x304A, 36, true},
                {0x3090, 36, true}, {0x30D6, 36, true}, {0x5000, 36, true}};
    case ModelKind::VQ150PRO:
        // The angle: two registers, at its Modbus address on Modbus links and at its Ethernet
        // address on UDP.
        return {{udpChannel ? 715 : 1807, 2, false}};
    default: return {};
    }
}

// Both conditions must hold: LRW420B on a UDP link gives the two pairs, while the same model on
// another link gives an empty list.
std::vector<std::pair<int, int>> ScalingParameters(ModelKind kind, bool udpLink)
{
    if (kind == ModelKind::LRW420B && udpLink)
        return {{0, 7}, {2, 5}};
    return {};
}

} // namespace ModelQuirks
