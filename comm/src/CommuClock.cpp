#include "CommuClock.h"

#include <chrono>
#include <ctime>

u32 CCommuSystemClock::Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    // The local time of a second is worked out once per thread: the managers read the clock on
    // every step, and the time-zone rules behind it cost more than everything else they do there.
    thread_local std::time_t t_secs = -1;
    thread_local u32 t_secondOfDay = 0;
    if (secs != t_secs) {
        std::tm local{};
        localtime_r(&secs, &local);
        t_secondOfDay = (static_cast<u32>(local.tm_hour) * 60u + static_cast<u32>(local.tm_min)) * 60u +
                        static_cast<u32>(local.tm_sec < 60 ? local.tm_sec : 59);
        t_secs = secs;
    }
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const u32 value = t_secondOfDay * 1000u + static_cast<u32>(ms < 0 ? ms + 1000 : ms);
    return value % COMMU_MS_PER_DAY;
}

CCommuSystemClock& CCommuSystemClock::Instance()
{
    static CCommuSystemClock clock;
    return clock;
}

u32 CCommuManualClock::Now() { return m_now.load(); }

void CCommuManualClock::Set(u32 ms) { m_now.store(ms % COMMU_MS_PER_DAY); }

void CCommuManualClock::Advance(u32 ms)
{
    u32 cur = m_now.load();
    while (!m_now.compare_exchange_weak(cur, static_cast<u32>((std::uint64_t(cur) + ms) % COMMU_MS_PER_DAY))) {}
}
