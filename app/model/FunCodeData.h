// Parameter model of one drive type and function-code version: groups P00 to P99, the extra
// group found by register address, and the model's status, alarm and signal tables.
#pragma once

#include <QString>

#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

// A parameter limit or expression term: a number, or a reference to another parameter stored
// as group * 0x10000 + index.
struct tagFunCodeLimit {
    int32_t isParam = 0;
    int32_t value = 0;
};

// One entry of a parameter's option list; the nodes keep table order.
struct tagFunCodeOption {
    QString text;                           // whole option line, number and colon included
    std::unique_ptr<tagFunCodeOption> next; // null at the end of the list
    int32_t value = 0;                      // option number
};

struct tagFunCodeParam {
    int32_t comAddr = 0;
    int32_t ethAddr = 0;
    int32_t funCode = 0;
    QString name;
    QString defaultVal;
    int32_t writeLevel = 0; // 2 marks a read-only parameter
    int32_t noRead = 0;     // 2 when hidden
    int32_t showLevel = 0;  // 0 options, 1 decimal, 2 hexadecimal, 3 hidden
    std::unique_ptr<tagFunCodeOption> options;
    QString unit;
    uint8_t optionCount = 0;
    int16_t scale = 1; // signed power of ten; negative marks a signed value
    tagFunCodeLimit minLimit;
    tagFunCodeLimit maxLimit;
    QString minVal;
    QString maxVal;
};

// Field widths in characters, terminator excluded: longer texts are cut.
namespace FunCodeText {
constexpr int kParamName = 511;
constexpr int kDefault = 99;
constexpr int kShort = 19; // unit, minVal, maxVal
constexpr int kOption = 511;
constexpr int kGroupName = 199;
constexpr int kMaxParams = 100;
constexpr int kMaxOptions = 255;
QString Bounded(const QString& text, int maxChars);
} // namespace FunCodeText

class CFunCodeGroup {
public:
    CFunCodeGroup() = default;
    CFunCodeGroup(const CFunCodeGroup&) = delete;
    CFunCodeGroup& operator=(const CFunCodeGroup&) = delete;
    // A group moved keeps the model it belongs to: the parameters move, the owner does not.
    CFunCodeGroup(CFunCodeGroup&& other) noexcept
        : params(std::move(other.params)), count(other.count), name(std::move(other.name))
    {
        other.params.clear();
        other.count = 0;
        other.RegistersChanged();
    }
    CFunCodeGroup& operator=(CFunCodeGroup&& other) noexcept
    {
        params = std::move(other.params);
        count = other.count;
        name = std::move(other.name);
        other.params.clear();
        other.count = 0;
        other.RegistersChanged();
        RegistersChanged();
        return *this;
    }

    // A null name (QString()) is refused like a null pointer; an empty one is accepted.
    int AddParameter(int32_t comAddr, int32_t ethAddr, int32_t funCode, const QString& name, const QString& defaultVal,
                     const QString& minVal, const QString& maxVal, const QString& unit, int16_t scale,
                     int32_t writeLevel, int32_t noRead, int32_t showLevel);
    int AddOption(int position, const QString& text, int32_t value);
    uint8_t GetOptionCount(int position) const;
    const tagFunCodeOption* GetOptionList(int position) const;
    int SetMinValue(int position, const tagFunCodeLimit* limit);
    int SetMaxValue(int position, const tagFunCodeLimit* limit);
    void SetName(const QString& text);
    void ReleaseOptions();

    // Parameter by position; null at or beyond count.
    const tagFunCodeParam* GetParam(int position) const;
    tagFunCodeParam* GetParam(int position);

    std::map<int, tagFunCodeParam> params;
    uint8_t count = 0;
    QString name;

private:
    friend class CFunCodeData;
    // The register revision of the model that holds this group (none for a group on its own):
    // counted up whenever parameters, and so registers, come or go.
    std::atomic<std::uint64_t>* m_pRegisterRevision = nullptr;
    void RegistersChanged()
    {
        if (m_pRegisterRevision)
            m_pRegisterRevision->fetch_add(1);
    }
};

struct tagStatusItem {
    int16_t taskBlock = 0;
    int16_t isSave = 0;
    int32_t ethAddr = 0;
    int32_t comAddr = 0;
    QString infoCode;
    QString name;
    int16_t scale = 0;
    int32_t refreshRate = 0;
};

struct tagStatusTable {
    static constexpr int kCapacity = 200;
    tagStatusItem items[kCapacity];
    int32_t count = 0;
};

struct tagAlarmItem {
    int32_t faultNum = 0;
    QString faultCode;
    QString faultrName;
    QString faultReason;
    QString solution;
};

struct tagAlarmTable {
    static constexpr int kCapacity = 700;
    tagAlarmItem items[kCapacity];
    int32_t count = 0;
};

struct tagSignalItem {
    static constexpr int kMaxTerms = 64;
    QString name;
    int16_t unitScale = 0;
    int16_t scaleBase = 0;
    int32_t maxVal = 0;
    int32_t minVal = 0;
    QString unit;
    int32_t sigCode = 0;
    int32_t sigControlCode = 0;
    int32_t bitIndex = 0;
    int32_t convertEnable = 0;
    int32_t associatedPara = 0;
    int32_t sigType = 0;
    int32_t sigDataType = 0;
    int32_t termCount = 0;
    int16_t preUnitScale = 0;
    int32_t termHasFactor[kMaxTerms] = {};
    float termFactor[kMaxTerms] = {};
    tagFunCodeLimit terms[kMaxTerms] = {};
};

struct tagSignalTable {
    static constexpr int kCapacity = 200;
    int32_t count = 0;
    int32_t typedCount = 0;
    tagSignalItem items[kCapacity];
};

struct tagSDSignalItem {
    QString name;
    int16_t unitScale = 0;
    int16_t scaleBase = 0;
    int32_t maxVal = 0;
    int32_t minVal = 0;
    QString unit;
    int32_t sigCode = 0;
    int32_t associatedPara = 0;
    int32_t sdColumn7 = 0; // bit signal: 0 for a register value
    int32_t sdColumn9 = 0; // rated scale: power of ten of the converted unit
    int32_t sdColumn3 = 0; // conversion kind 0 to 6, as a signal's sigDataType

    // The SD-card import reads the conversion by these names; the shipped SDSIGNAL tables hold
    // them in columns 3 and 9.
    int32_t ConversionKind() const { return sdColumn3; }
    int32_t RatedScale() const { return sdColumn9; }
};

struct tagSDSignalTable {
    static constexpr int kCapacity = 200;
    int32_t count = 0;
    int32_t typedCount = 0;
    tagSDSignalItem items[kCapacity];
};

// The parameter model. Groups 0 to 99 exist from construction on, so that every lookup is
// read-only: the model is filled on a loader thread and then read from several threads.
// The five table blocks are shared by every model built from one database file; shared
// ownership frees them once, when the last model lets go.
class CFunCodeData {
public:
    static constexpr int kGroupCount = 100;

    CFunCodeData();
    CFunCodeData(const CFunCodeData&) = delete;
    CFunCodeData& operator=(const CFunCodeData&) = delete;

    // Group 0 to 99; null for any other number.
    CFunCodeGroup* GetGroup(int group);
    const CFunCodeGroup* GetGroup(int group) const;
    // Parameter by group and position; null when either is out of range.
    const tagFunCodeParam* GetParam(int group, int position) const;

    // Drops this model's hold on the table blocks when freeTables is true; empties every group.
    void Clear(bool freeTables);

    // group * 0x10000 + index of the first parameter, in group and index order, whose register
    // on the link (its ethAddr on Ethernet, else its comAddr) is reg; -1 when none. Answers from
    // an index built on first use and again after parameters of a group came or went.
    int FindByRegister(bool ethernet, int reg) const;
    // How often that index has been built, for tests and benchmarks.
    std::uint64_t GetIndexBuilds() const { return m_indexBuilds.load(); }

    std::map<int, CFunCodeGroup> groups;
    CFunCodeGroup extraGroup;
    // The views know the extra group as the model's communication parameters: the same group.
    CFunCodeGroup& commGroup = extraGroup;
    std::shared_ptr<tagSignalTable> ethSignals;
    std::shared_ptr<tagSignalTable> comSignals;
    std::shared_ptr<tagSDSignalTable> sdSignals;
    std::shared_ptr<tagStatusTable> statusTable;
    std::shared_ptr<tagAlarmTable> alarmTable;
    bool loaded = false;

private:
    mutable std::mutex m_indexLock;
    // Counted up by the groups whenever their parameters come or go; the index is built anew
    // when it was built at another count.
    std::atomic<std::uint64_t> m_registerRevision{1};
    mutable std::uint64_t m_indexRevision = 0;
    mutable std::atomic<std::uint64_t> m_indexBuilds{0};
    mutable std::unordered_map<int, int> m_comIndex;
    mutable std::unordered_map<int, int> m_ethIndex;
};
