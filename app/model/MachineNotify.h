// How a drive tells the windows what happened. Drives run on library threads (answer callbacks,
// the state recorder); they never touch a window. Everything they have to say goes through one
// sink: a message number (WM_MACHINE_*), the drive, its serial number and lParam, or a piece of
// work that belongs to the user interface thread. The shell's sink turns both into posted Qt
// events; tests install a recording sink.
#pragma once

#include <cstdint>
#include <functional>

class CMachine;

class IMachineNotifySink {
public:
    virtual ~IMachineNotifySink() = default;
    // Called from any thread, drive locks and channel-manager locks possibly held: must not block
    // and must not call back into the drive. serial identifies the drive for its whole life and is
    // never given to another drive of the process, so a message of a drive that is gone can never
    // be taken for a newer drive at the same address.
    virtual void PostMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam) = 0;
    // Runs work later on the user interface thread (completions that reach views or open a box).
    virtual void PostToUiThread(std::function<void()> work) = 0;
};

// The notify window of every drive: set by the main frame when it is created, null before and
// after (messages are then dropped). Safe to call from any thread.
void SetMachineNotifyWindow(IMachineNotifySink* sink);
IMachineNotifySink* GetMachineNotifyWindow();

// Posts through the current sink; nothing when there is none.
void PostMachineMessage(unsigned message, CMachine* machine, std::int64_t lParam);
void PostToUiThread(std::function<void()> work);
