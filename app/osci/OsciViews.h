// The oscilloscope window of the main frame: installing it makes the main frame build the plot
// view above the channel list bar in place of its placeholders, and sends the trend files'
// messages to the program's message boxes.
#pragma once

class QWidget;

void InstallOsciViews();
// The oscilloscope window's content: a splitter with the plot view above the channel list bar.
QWidget* MakeOsciFrameView(QWidget* parent);
