// The oscilloscope's colour file "OsciColorSet.ocst" in the project's folder: the five display
// colours, the automatic recording switch and the record folder, kept per project.
//
// Layout (every line ends with CR LF; the colour block goes through the same text channel, so a
// byte 0x0A in it is stored as 0x0D 0x0A):
//   "ORVAOsciColorSet20140731"
//   colours 1 to 5, each a little-endian 32-bit COLORREF (20 bytes before the translation)
//   "TRUE" or "FALSE"            automatic recording
//   the record folder            UTF-8 (an ASCII folder byte for byte)
//   "12345678"
//
// User interface thread only (the settings it sets may be read by the stream thread).
#pragma once

#include <QByteArray>
#include <QString>

inline constexpr char OSCI_COLOR_FILE[] = "OsciColorSet.ocst";
inline constexpr char OSCI_COLOR_MAGIC[] = "ORVAOsciColorSet20140731";

// The colour file's path in the project folder (empty without a folder).
QString OsciColorFilePath(const QString& projectFolder);

// Reads the project's colour file into the colour, recording and folder settings. Only a file
// with the right first line and end line is taken; otherwise (also a missing file) every setting
// gets its default and the record folder is the project folder. True when the file was taken.
bool ReadOsciColorFile(const QString& projectFolder);

// The file's bytes for the current settings, with the given recording switch (the dialog writes
// its own switch with the folder in force).
QByteArray OsciColorFileBytes(bool autoSave);

// Writes the colour file from the current settings through a temporary file renamed over the old
// one: false when it cannot be written (the old file then stays whole).
bool WriteOsciColorFile(const QString& projectFolder, bool autoSave);
