// For the ThreadSanitizer build of a test program that runs Qt's windows against threads: Qt is
// not built for ThreadSanitizer, and its locks are futexes it cannot see, so the memory calls Qt
// makes under them (events posted from several threads at once, Qt's own thread pool) look like
// races. So do GLib's allocations for the threads Qt starts while a modal dialog (the progress of a
// model load, which a project opening shows) runs. Those are left out; the program's own code
// stays checked. Include this from one source of a test program only.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
#endif
