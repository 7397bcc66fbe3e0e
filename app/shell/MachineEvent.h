// The drives' notifications as Qt events. A drive posts from whatever thread it runs on; the main
// frame (the drives' notification sink) turns each notification into an event posted to itself,
// so that it is handled on the user interface thread in posting order. The event keeps the WM
// number of the message (MachineDefs.h), the drive, the drive's serial number and lParam; a piece
// of work for the user interface thread travels as an event of its own.
#pragma once

#include <QEvent>

#include <cstdint>
#include <functional>

class CMachine;

class CMachineEvent : public QEvent {
public:
    CMachineEvent(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam)
        : QEvent(EventType()), message_(message), machine_(machine), serial_(serial), lParam_(lParam)
    {}

    // The event type of every drive message, registered once.
    static QEvent::Type EventType();

    unsigned Message() const { return message_; }
    // The drive as it was when the message was posted: it may have been deleted since, so it is
    // compared with the project's drives (or found by Serial) before anything reads it.
    CMachine* Machine() const { return machine_; }
    std::uint64_t Serial() const { return serial_; }
    std::int64_t LParam() const { return lParam_; }

private:
    unsigned message_;
    CMachine* machine_;
    std::uint64_t serial_;
    std::int64_t lParam_;
};

class CUiWorkEvent : public QEvent {
public:
    explicit CUiWorkEvent(std::function<void()> work) : QEvent(EventType()), work_(std::move(work)) {}

    static QEvent::Type EventType();

    void Run()
    {
        if (work_)
            work_();
    }

private:
    std::function<void()> work_;
};
