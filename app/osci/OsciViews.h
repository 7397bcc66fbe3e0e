// The oscilloscope window of the main window, as the program's view factory makes it: the plot view
// above the channel list bar, in the oscilloscope's own frame.
#pragma once

class QWidget;

// The oscilloscope window's content: a splitter with the plot view above the channel list bar.
QWidget* MakeOsciFrameView(QWidget* parent);
// Sends the trend files' messages to the program's message boxes and opens the signal properties
// from the channel list.
void InstallOsciHooks();
