/*
 * Keeps the current sink in an atomic pointer, which each post loads once, so that the null test
 * and the call use the same sink; a null drive is posted with serial 0.
 */
#include "MachineNotify.h"

#include "Machine.h"

#include <atomic>

namespace {
std::atomic<IMachineNotifySink*> g_sink{nullptr};
}

void SetMachineNotifyWindow(IMachineNotifySink* sink) { g_sink = sink; }
IMachineNotifySink* GetMachineNotifyWindow() { return g_sink.load(); }

void PostMachineMessage(unsigned message, CMachine* machine, std::int64_t lParam)
{
    if (IMachineNotifySink* sink = g_sink.load())
        sink->PostMachineMessage(message, machine, machine ? machine->GetSerial() : 0, lParam);
}

void PostToUiThread(std::function<void()> work)
{
    if (IMachineNotifySink* sink = g_sink.load())
        sink->PostToUiThread(std::move(work));
}
