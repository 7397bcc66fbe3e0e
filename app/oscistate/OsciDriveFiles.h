// The two files each drive keeps in its folder of the project for the oscilloscope: the signal
// scale file "OsSCaleHex.osh" (signed or unsigned samples and the display radix of every row of
// the drive's active signal table) and the range file "OscMaxMinVal.omv" (the drawing range of
// every row). Both are read when the oscilloscope window starts and written when the user changes
// a channel; a file is applied only when it is whole and made for a table of the same row count,
// and then to all rows at once. Nothing is reported to the user.
//
// User interface thread only.
#pragma once

#include <QString>

class CMachine;

inline constexpr char OSCI_SCALE_FILE[] = "OsSCaleHex.osh";
inline constexpr char OSCI_SCALE_MAGIC[] = "ORVAsSCaleHex";
inline constexpr char OSCI_RANGE_FILE[] = "OscMaxMinVal.omv";
inline constexpr char OSCI_RANGE_MAGIC[] = "ORVAMaxMin";

enum class OsciFileResult {
    Applied, // the file was read and its values are in the drive's table
    NoTable, // the drive has no seated signal table (or no folder): skipped
    Missing, // the file cannot be opened: skipped
    Refused, // first line, a negative index, the row count or the end line is wrong: skipped
};

// The path of a drive's file in its folder; empty without a converter file.
QString OsciDriveFilePath(const CMachine* machine, const char* fileName);

// Reads the drive's scale file into its active signal table.
OsciFileResult LoadScaleFileOf(CMachine* machine);
// Reads the scale file of every drive of the project, in project order; returns how many applied.
int LoadScaleFile();
// Writes the scale file of drive nDrive (0-based in the project) from its active signal table;
// false when there is no such drive or table, or the file could not be written.
bool SaveScaleFile(int nDrive);

OsciFileResult LoadMaxMinFileOf(CMachine* machine);
int LoadMaxMinFile();
bool SaveMaxMinFile(int nDrive);
