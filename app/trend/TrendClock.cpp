/*
 * Serves one shared, stateless clock that asks Qt anew on each call.
 */
#include "TrendClock.h"

namespace {

class SystemTrendClock final : public ITrendClock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

ITrendClock* GetSystemTrendClock()
{
    // Never deleted, so code running during static destruction can still call it.
    static SystemTrendClock* clock = new SystemTrendClock;
    return clock;
}
