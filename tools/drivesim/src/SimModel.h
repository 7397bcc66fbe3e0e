// What a simulated drive knows about its type: the model-list row, the parameters of one
// function-code version and the status, alarm and oscilloscope-signal tables, read straight from
// the shipped drive-type databases with SQLite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drivesim {

// A parameter limit: a raw number, or another parameter (group, index) whose value is the limit.
struct Limit {
    bool isParam = false;
    int value = 0;
    int group = -1;
    int index = -1;
};

struct Param {
    int group = 0;    // 0..99; -1 for the extra group (found by register only)
    int index = 0;    // position inside the group
    int comAddr = -1; // register on Modbus RTU and Modbus-TCP
    int ethAddr = -1; // register on the UDP protocol
    std::string code; // as the table writes it, "P00.07"
    std::string name;
    std::string defaultText;
    int scale = 1;      // power of ten; negative marks a signed value
    int writeLevel = 0; // 0 any time, 1 only while stopped, 2 read-only
    int showLevel = 1;  // 0 options, 1 decimal, 2 hexadecimal, 3 hidden
    Limit minLimit;
    Limit maxLimit;
    bool hasMin = false;
    bool hasMax = false;
};

struct StatusItem {
    int position = 0;
    int comAddr = 0;
    int ethAddr = 0;
    std::string infoCode;
    std::string name;
    int scale = 1;
};

struct AlarmItem {
    int faultNum = 0;
    std::string code;
    std::string name;
};

struct SignalItem {
    int sigCode = 0;        // register of the signal
    int sigControlCode = 0; // its slot in the drive's channel map
    std::string name;
    int unitScale = 1;
    int sigType = 0; // 0 analogue, otherwise a bit signal
    int bitIndex = 0;
    // The conversion kind 0..6 (sigDataType); kinds 1 to 6 go out in per unit of a rated value:
    // the row's own (kinds 1 and 3), or the value of a drive parameter, times its factor, over
    // its scale (the first term of kinds 2, 4, 5 and 6; kind 5 adds 2000 to the parameter).
    int dataType = 0;
    double rated = 0;
    int termGroup = -1;
    int termIndex = -1;
    double termFactor = 1;
};

// One row of the MACHINE_LIST table, columns in their order.
struct ModelRow {
    std::string machineName;
    int ethAddr = 0;
    int comAddr = 0;
    int controlAddr = 0;
    int faultType = 0;
    int statusType = 0;
    int factoryGroup = 0;
    int pswAddr = 0;
    int pswFaultCode = 0;
    int faultPosition = 0;
    int faultStartAddr = 0;
    int faultCount = 0;
    int controlID = 0;
    int machineCode = 0;
    int pswInput = 0;
};

struct SimModel {
    ModelRow row;
    std::string version; // as the FUNCODE table names it: "100" for FUNCODE_100
    std::string databaseFile;
    std::vector<Param> params;
    std::vector<StatusItem> status;
    std::vector<AlarmItem> alarms;
    std::vector<SignalItem> ethSignals;
    std::vector<SignalItem> comSignals;

    const Param* Find(int group, int index) const;
    const Param* FindCode(const std::string& code) const; // "P00.07"; null when absent
    const AlarmItem* FindAlarm(int faultNum) const;
};

// The rows of <folder>/MACHINE_LIST.kxdb.
bool LoadModelList(const std::string& databaseFolder, std::vector<ModelRow>* rows, std::string* error);

// The function-code versions of a model's database ("100", "110", ...).
bool ListVersions(const std::string& databaseFile, std::vector<std::string>* versions, std::string* error);

// The per-model database of a language: "<lang>...._<model>.kxdb" in the folder; empty when none.
std::string FindModelFile(const std::string& databaseFolder, const std::string& language, const std::string& model);

// Loads model and version (written "1.00" or "100"; empty takes the first version of the file).
bool LoadModel(const std::string& databaseFolder, const std::string& language, const std::string& model,
               const std::string& version, SimModel* out, std::string* error);

// The raw 16-bit value of a decimal text at a scale ("12.34" at 100 gives 1234, "0x03FF" 1023);
// false when the text holds no number.
bool TextToRaw(const std::string& text, int scale, uint16_t* raw);

// The raw value of a parameter's default: its text, or for a model-dependent default ("By model"
// and other texts without a number) the lower limit when that is a number, else 0.
uint16_t DefaultRaw(const Param& p);

} // namespace drivesim
