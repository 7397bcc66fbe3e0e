// What the drives' two threads (the state recorder and the reconnect prober) share beyond the
// drive object: a count of their wake-ups, for tests and benchmarks, and the signals that let a
// prober sleep while its drive is connected.
#pragma once

#include <cstdint>

// How often the recorder and prober threads of all drives have woken up so far.
std::uint64_t MachineThreadPasses();
void CountMachineThreadPass();

// Raised whenever a limit check of any drive starts waiting for its reads: the prober of that
// drive, asleep until the first deadline it knew, looks again.
std::uint64_t LimitChecksStarted();
void NoteLimitCheckStarted();

// True while a test's clock stands in for the time of day (SetMachineClock).
bool MachineClockInstalled();
