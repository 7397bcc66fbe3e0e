// One simulated drive: its registers, its run state and the values that move while it runs.
// Every link (Modbus RTU, Modbus-TCP, UDP) calls into the same object, so a write on one link is
// read back on the others. All members are guarded by one mutex; time comes from a clock that
// tests replace, so a ramp is checked without waiting for it.
#pragma once

#include "SimModel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace drivesim {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t NowMs() = 0;
};

class SteadyClock : public Clock {
public:
    uint64_t NowMs() override
    {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
};

// A clock a test moves by hand.
class ManualClock : public Clock {
public:
    uint64_t NowMs() override { return now_.load(); }
    void Advance(uint64_t ms) { now_ += ms; }

private:
    std::atomic<uint64_t> now_{1000};
};

// Register addresses differ per link kind: Modbus uses each table's comAddr, UDP its ethAddr.
enum class Link { Modbus, Udp };

// Answer codes of a refused request (Modbus exception codes; the UDP status byte carries the same).
enum : uint8_t {
    kOk = 0,
    kIllegalFunction = 1,
    kIllegalAddress = 2,
    kIllegalValue = 3,
    kRefused = 4,     // read-only register, or a command the drive cannot carry out now
    kBusyRunning = 6, // a parameter that may only change while the drive stands still
};

// The control word's commands.
enum : uint16_t {
    kCmdRunForward = 1,
    kCmdRunReverse = 2,
    kCmdJogForward = 3,
    kCmdJogReverse = 4,
    kCmdStop = 5,
    kCmdCoastStop = 6,
    kCmdFaultReset = 7,
    kCmdJogStop = 8,       // ends a jog (ramps down); no effect otherwise
    kCmdPreExcitation = 9, // taken and remembered; the simulation has no flux to build
};

struct DriveSetup {
    std::string name;
    std::string model;
    std::string version;   // "1.00" or "100"; empty takes the file's first version
    int station = 1;       // Modbus station (RTU) and unit identifier (Modbus-TCP)
    uint32_t ip = 0;       // IPv4, host order: the drive's address on UDP and Modbus-TCP
    int com = 0;           // the COM number a project uses for this drive's pseudo-terminal
    uint16_t password = 0; // 0: no parameter lock
    int typeCode = -1;     // model code reported; -1 takes the model list's machineCode
    int cabinets = 1;      // VQ7400: switching-cabinet entries reported at register 710
    std::vector<std::pair<std::string, std::string>> values; // "P00.07" = "35.00"
};

// One streamed record: channel number as sent (1..20), register of the signal, 64 samples.
struct StreamRecord {
    uint16_t channel = 0;
    uint16_t address = 0;
    uint16_t samples[64] = {};
};

class SimDrive {
public:
    enum class RunState { Stopped, Running, Jogging, Stopping, Fault };

    SimDrive(const SimModel& model, const DriveSetup& setup, Clock* clock);

    const SimModel& Model() const { return model_; }
    const DriveSetup& Setup() const { return setup_; }

    // Modbus function 3 and UDP command 3: all registers or none.
    uint8_t Read(Link link, uint16_t start, uint16_t count, uint16_t* out);
    // Functions 6 and 16, UDP commands 6 and 7: checked as a whole, then applied in order.
    // peer: the sender's IPv4 address on UDP (the oscilloscope stream goes back to it), else 0.
    uint8_t Write(Link link, uint16_t start, uint16_t count, const uint16_t* values, uint32_t peer = 0);

    // Faults injected from outside: code as in the ALARM table. False (with a reason) when the
    // code is 0 or, for a model with one fault code, the drive is in fault already; a VQ7400 or
    // uMPX in fault adds the code's bit to its fault words.
    bool InjectFault(int code, std::string* message);
    uint8_t Command(uint16_t word); // as a write of the control word
    // Alarms of the power-cell models (VQ7400 alarm words 4330..4333; uMPX alarm flag with the
    // fault-register words); the drive keeps running. False (with a reason) for other models.
    bool InjectAlarm(int code, std::string* message);
    // A VQ7400 alarm as the drive reports it for alarm handling: 4330 the alarm flag (1), 4331
    // the alarm group, and the bit set in 4332 (bits of every group but 99) or 4333 (group 99).
    // A new group replaces the bits of the one before. False (with a reason) for other models.
    bool InjectAlarmBit(int group, int bit, std::string* message);
    void ClearAlarms();
    // A status item (its position in the STATUS table) that answers a fixed word until released,
    // whatever the simulation computes for it. False (with a reason) for an item the model lacks.
    bool HoldStatus(int item, uint16_t word, std::string* message);
    bool ReleaseStatus(int item, std::string* message);

    // UDP command 8: the stream request of a client; the stream goes back to peer.
    void StreamRequest(uint32_t peer);
    // Whether the oscilloscope stream runs now, and to whom.
    bool Streaming(uint32_t* peer);
    // The records of the next stream datagram (one per mapped channel); returns the packet number.
    uint32_t NextStreamPacket(std::vector<StreamRecord>* records);
    // A requested fault waveform: eight parts of ten records; false when none was asked for.
    bool TakeFaultWave(uint32_t* peer, std::vector<std::vector<StreamRecord>>* parts);
    // The stream in a test's hands. While paced, the stream link sends a datagram only for each
    // one released, whatever the time; SetStreamPacket numbers the next datagram (a drive whose
    // numbering starts again, or that lags behind another). A new channel map starts at 0 again.
    void PaceStream(bool paced);
    void ReleaseStreamPackets(int count);
    void SetStreamPacket(uint32_t next);
    bool StreamPaced();
    // A released datagram's turn (paced stream); false when none is released.
    bool TakeStreamTurn();

    RunState State();
    double Frequency(); // output frequency, Hz
    uint16_t StatusRaw(int item);
    // What the drive was asked, oldest first: every read and write that reached it over any link,
    // with the answer code. Kept for tests (the last 10,000 requests); TakeRequests empties it.
    struct Request {
        Link link = Link::Modbus;
        bool write = false;
        uint16_t start = 0;
        uint16_t count = 0;
        std::vector<uint16_t> values; // written words
        uint8_t result = 0;
    };
    std::vector<Request> TakeRequests();
    uint16_t ParamRaw(int group, int index);
    int KeepAlives() const { return keepAlives_.load(); }
    // A muted drive answers no request on any link, as with its cable pulled out.
    void SetMuted(bool muted) { muted_.store(muted); }
    bool Muted() const { return muted_.load(); }
    // Writes of the parameter (code "Pgg.ii") are carried out but get no answer, as answers lost
    // on the line, until "off" (another code moves the loss to it). False (with a reason) for a
    // code the model lacks.
    bool LoseAnswers(const std::string& code, std::string* message);
    // Whether the answer to this write, just carried out, is lost.
    bool AnswerLost(Link link, uint16_t start);
    std::string Describe(); // one line for the console

    // The oscilloscope registers of this model.
    struct OsciRegs {
        int start, config, stop, fault, map, keepAlive;
    };
    const OsciRegs& Osci() const { return osci_; }

private:
    enum class Kind { Generic, VQ7400, UMPX };
    enum class Role {
        None,
        RunState,
        SetFreq,
        OutFreq,
        OutVoltage,
        OutCurrent,
        BusVoltage,
        Torque,
        Speed,
        OutPower,
        InTerminals,
        OutTerminals,
        AI1,
        Temperature,
        RunHours,
        InVoltage,
        InCurrent,
        PowerFactor,
        TransformerTemp,
        CabinetTemp,
        Bypassed,
        AlarmState,
        FaultCode,
        PowerCell,
        Day
    };

    struct Snapshot;
    void Advance(); // moves the simulation to the clock's time; lock held
    uint8_t WriteLocked(Link link, uint16_t start, uint16_t count, const uint16_t* values, uint32_t peer);
    void Log(Link link, bool write, uint16_t start, uint16_t count, const uint16_t* values, uint8_t rc);
    double Quantity(Role role); // physical value of a role now; lock held
    uint16_t ToRaw(double v, int scale) const;
    int ParamAt(Link link, int reg) const; // index into params_, or -1
    int StatusAt(Link link, int reg) const;
    bool IsLocked(const Param& p) const;
    uint8_t ReadOne(Link link, int reg, uint16_t* v);
    uint8_t CheckWrite(Link link, int reg, uint16_t v);
    void ApplyWrite(Link link, int reg, uint16_t v, uint32_t peer, bool* mapDone);
    uint8_t CheckCommand(uint16_t word) const;
    // uMPX: the command a write of 1 to one of its command registers stands for; 0 for no such register.
    uint16_t MpxCommandAt(int reg) const;
    void ApplyCommand(uint16_t word);
    void EnterFault(int code);
    // Sets the bit of a fault code in the fault words of a power-cell model.
    void AddFaultBit(int code);
    void ClearFault();
    bool InLimits(const Param& p, uint16_t v) const;
    int LimitValue(const Limit& l, int scale) const;
    double ParamValue(const char* code, double fallback) const; // in display units
    double Reference() const;
    uint16_t SignalValue(const SignalItem& s);
    bool IsMapWrite(int reg) const;

    SimModel model_;
    DriveSetup setup_;
    Clock* clock_;
    Kind kind_ = Kind::Generic;
    OsciRegs osci_{};
    std::vector<Role> statusRoles_;
    std::vector<Role> recordRoles_;
    int typeCode_ = 0;

    std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<uint16_t> values_; // by index of model_.params
    std::unordered_map<int, int> comParams_, ethParams_, comStatus_, ethStatus_;
    std::map<int, uint16_t> aux_;        // model registers outside the tables (fault words, unit data, ...)
    std::map<int, uint16_t> heldStatus_; // status items held at a word, by item
    int loseAnswerOf_ = -1;              // index into model_.params whose writes get no answer
    uint64_t last_ = 0;
    RunState state_ = RunState::Stopped;
    bool reverse_ = false;        // the direction the motor turns in now
    bool commandReverse_ = false; // the direction of the last run or jog command
    bool stopToCoast_ = false;
    double freq_ = 0;
    double temperature_ = 25;
    double runMs_ = 0;
    uint16_t controlWord_ = 0;
    bool locked_ = false;
    int faultCode_ = 0;
    bool alarm_ = false;
    uint16_t lastFault_ = 0;
    std::atomic<int> keepAlives_{0};
    std::atomic<bool> muted_{false};

    // Oscilloscope: the start and configuration writes arm the drive, the channel map starts it.
    bool armed_ = false;
    bool streaming_ = false;
    std::vector<uint16_t> channelMap_; // by sigControlCode - first row's sigControlCode
    uint32_t streamPeer_ = 0;
    uint64_t lastStreamRequest_ = 0;
    bool haveStreamRequest_ = false;
    uint32_t packet_ = 0;
    bool paced_ = false;
    int released_ = 0;
    bool faultWaveAsked_ = false;
    uint32_t faultWavePeer_ = 0;
    std::vector<double> faultTrace_; // per ETHSIGNAL row: its value just before the last fault
};

const char* RunStateName(SimDrive::RunState s);

} // namespace drivesim
