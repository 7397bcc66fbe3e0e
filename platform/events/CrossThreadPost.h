#pragma once
// Posting an event from a worker thread to a window.
//
// Qt's event queue hands the event over under its own lock, so the window sees everything the
// worker wrote into the event (and before it). ThreadSanitizer cannot see that lock inside an
// uninstrumented Qt and would report the window's first look at the event as a race; these two
// calls tell it about the hand-over. In every other build they are a plain postEvent and nothing.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#if defined(__SANITIZE_THREAD__)
#define KIVORA_TSAN_HANDOVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KIVORA_TSAN_HANDOVER 1
#endif
#endif

#ifdef KIVORA_TSAN_HANDOVER
#include <sanitizer/tsan_interface.h>
#endif

// Posts `event` to `receiver` from any thread; Qt owns the event afterwards.
inline void KxPostEvent(QObject* receiver, QEvent* event)
{
#ifdef KIVORA_TSAN_HANDOVER
    __tsan_release(event);
#endif
    QCoreApplication::postEvent(receiver, event);
}

// Called by the receiver before it reads an event that may have come through KxPostEvent. Harmless
// for any other event.
inline void KxTakeEvent(QEvent* event)
{
#ifdef KIVORA_TSAN_HANDOVER
    __tsan_acquire(event);
#else
    (void)event;
#endif
}
