// The time base of all task timing: milliseconds since local midnight, wrapping to 0 at
// 86,400,000. Tests install a clock of their own so that periods, time-outs and the midnight
// wrap are exercised without waiting.
#pragma once

#include "CommuDefine.h"

#include <atomic>

constexpr u32 COMMU_MS_PER_DAY = 86400000u;

class CCommuClock {
public:
    virtual ~CCommuClock() = default;
    // Milliseconds since local midnight, 0 .. 86,399,999.
    virtual u32 Now() = 0;
};

// The local wall clock (follows daylight-saving and user changes of the local time).
class CCommuSystemClock final : public CCommuClock {
public:
    u32 Now() override;
    static CCommuSystemClock& Instance();
};

// A clock that only moves when told to; safe to read and move from any thread.
class CCommuManualClock final : public CCommuClock {
public:
    explicit CCommuManualClock(u32 start = 0) : m_now(start % COMMU_MS_PER_DAY) {}
    u32 Now() override;
    void Set(u32 ms);
    void Advance(u32 ms);

private:
    std::atomic<u32> m_now;
};
