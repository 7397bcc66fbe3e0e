// The serial ports of this computer as COM port names ("COM3"), numbered the way the program
// opens them (see comm/README.md): COM1..COM16 are /dev/ttyS0..15, COM17..COM48 /dev/ttyUSB0..31,
// COM49..COM80 /dev/ttyACM0..31, and KIVORA_COM<n> names the device of COM n (any n from 1 on).
//
// A port is listed when its device exists as a character device and, where the kernel says which
// kind of UART stands behind a serial-core port (/sys/class/tty/<device>/type), it is not "0"
// (no UART): a PC has /dev/ttyS0..3 whether or not the ports are fitted. Ports are not opened to
// find out, so a port that a drive of the project holds is listed like any other.
//
// Threads: any (reads the environment and the file system only).
#pragma once

#include <QString>
#include <QStringList>

// Fills names with "COM<n>" of every present port, in ascending port number (names is emptied
// first). True when at least one port was found.
bool GetPCAllComName(QStringList& names);

// The same with the folder that stands for /sys/class/tty (tests give one of their own).
bool GetComNamesWith(QStringList& names, const QString& sysClassTty);
