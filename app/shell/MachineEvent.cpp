/*
 * Gives each event class its own Qt type number, registered on first use and then kept.
 */
#include "MachineEvent.h"

QEvent::Type CMachineEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type CUiWorkEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
