// What the oscilloscope does with the channel set against the project's drives: the drives'
// active signal tables, filling a channel from a signal row with its conversion data, binding
// channels to the drives they name, dropping channels whose drive has gone, and renumbering the
// channels when a drive is deleted.
//
// All of it runs on the user interface thread, except AssignChannelFromSignal, which the stream
// thread calls inside the trend engine's lock during a fault-waveform upload.
#pragma once

#include "OsciChannelSet.h"

#include <QString>

#include <cstdint>

class CMachine;
struct tagSignalTable;

// The rows of the channel list, as the drop rules see them. Each row carries
// (signal row << 16) | channel index as its item data, the channel index in the low byte.
class IOsciChannelRows {
public:
    virtual ~IOsciChannelRows() = default;
    virtual int GetRowCount() const = 0;
    virtual std::uint32_t GetRowData(int row) const = 0;
    virtual void DeleteRow(int row) = 0;
};

// --- the drives' signal tables ---

// Seats the drive's active signal table: the UDP rows of its parameter model for a UDP link, the
// serial rows for a serial or Modbus-TCP link; any other link keeps the table it has. Each drive
// gets a table of its own (copied when it is first changed), so a range or a scale set for one
// drive stays with that drive. Seated again for the same kind of link, a drive keeps its table and
// what was set in it; a change of the kind gives it a fresh copy of the model's rows. Tables of
// drives that no longer exist are let go; channels that pointed at rows of a table let go lose
// their row pointer.
void SeatSignalTable(CMachine* machine);
// The drive's active table, made its own first when it still shares the model's rows; null while
// none is seated. Channels that pointed at the shared rows of this drive are moved to the copy.
tagSignalTable* GetWritableSignalTable(CMachine* machine);
// The drive's active table for reading (null while none is seated).
const tagSignalTable* GetSeatedSignalTable(const CMachine* machine);

// --- channels ---

// The drive's name as the channels carry it (its record's name), read under the drive's lock.
QString OsciDriveName(const CMachine* machine);
// The part of a channel name before its first backslash; the empty text when there is none.
QString OsciChannelDriveName(const QString& channelName);
// True when the drive is the channel's: its name is the channel name's drive part, and its link
// type, model and version are the channel's (compared exactly); position is the drive's 0-based
// place in the project, compared with nDrive when checkPosition is set.
bool OsciChannelMatchesDrive(const tagOsciChannel& channel, const CMachine* machine, int position, bool checkPosition);

// Fills channel b from the first row of drive d's active signal table whose register is reg,
// registers the signal in the first free slot and marks the channel used. False, and nothing is
// changed, when d names no drive, b no channel, the drive has no table or no row carries reg:
// the caller then treats the register as one outside the drive's window.
// The drive is looked up in the project's list, which must not change meanwhile: the stream
// thread, which knows its drive, uses the second form and leaves the list alone.
bool AssignChannelFromSignal(unsigned char d, int reg, int b);
bool AssignChannelFromSignal(CMachine* machine, unsigned char d, int reg, int b);
// The plain fields a channel takes from signal row r of a drive (unit, scale, radix, range,
// kind, drive number, register, model and version, control code, conversion, invert permission,
// row pointer, link type); its name, bit, slot and conversion data are the caller's.
void FillChannelFromSignalRow(tagOsciChannel& c, const tagSignalItem& row, int r, const CMachine* machine,
                              int driveNumber);
// Derives the conversion data of the channel from its signal row and its drive.
void DeriveConversionData(tagOsciChannel& channel, const tagSignalItem& row, const CMachine* machine);
// The raw value that stands for the rated value (per unit 1.0) in conversion kinds 1 to 6; 0 for
// any other kind.
int OsciKindFullScale(int kind);
// Derives the conversion data of every used channel again from row nRow of its drive's table.
void RefreshConversionTerms();

// Removes every listed channel whose drive no longer matches it (name, link type, model,
// version, position) together with its row and its slot. Without a list (null) every used
// channel is checked.
void DropOrphanChannels(IOsciChannelRows* rows);
// Removes the listed channels of the drive, with their rows and slots.
void DropDriveChannels(IOsciChannelRows* rows, CMachine* machine);
// Binds every used channel (of a file just read) to the project's drive it names: its drive
// number, connection state and slot; a slot registered anew counts on the drive.
void RebindChannels();
// The drive at 0-based position was deleted from the project: its channels lose their drive
// (OSCI_DRIVE_DELETED) and their slots, the channels and slots of every later drive move down by
// one. The next DropOrphanChannels removes the channels that lost their drive.
void RenumberChannelsForDeletedDrive(int position);
