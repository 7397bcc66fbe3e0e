// Where the trend engine takes the wall-clock time from: the start time of the data shown and of
// every automatic record. Local time throughout, so that a record's name, its start time and the
// time axis agree (minutes differ between UTC and the local time in half-hour zones). Tests
// install a clock of their own.
#pragma once

#include <QDateTime>

class ITrendClock {
public:
    virtual ~ITrendClock() = default;
    // The current local date and time, to the millisecond.
    virtual QDateTime Now() const = 0;
};

// The computer's local clock; lives as long as the process.
ITrendClock* GetSystemTrendClock();
