// The oscilloscope window in the placeholders' program of the tests: the plot view above the
// channel list bar in the oscilloscope's own frame, in place of the stand-ins.
#pragma once

#include "FormViewFrameOsci.h"
#include "OsciViews.h"
#include "ShellPlaceholders.h"

inline QMdiSubWindow* MakeOsciTestFrame() { return MakeOsciFrame(); }

// Also connects the oscilloscope's hooks (trend messages, signal properties); false: the stand-ins
// again (the hooks stay).
inline void InstallOsciViews(bool install = true)
{
    PlaceholderMakers().osciFrameView = install ? &MakeOsciFrameView : nullptr;
    PlaceholderMakers().osciFrame = install ? &MakeOsciTestFrame : nullptr;
    if (install)
        InstallOsciHooks();
}
