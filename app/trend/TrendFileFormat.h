// The bytes of the trend files: the recording file (extension "osc", one or more records of
// recorded channels and their samples) and the channel-set snapshot "OscChSave.ods" (the channels
// alone). Both are text files of the oscilloscope (OsciTextFile.h): lines end with CR LF, value
// blocks pass the text translation (0x0A stored as 0x0D 0x0A), sample blocks do not.
//
// Recording file: the 33-byte header "ORVATRENDFILE20140623,1000,RRRR" CR LF (R, the record count,
// right-aligned in four characters), records 1 to R, the end marker "12345678" CR LF. A record is
// its index pair {k, E} (two int32, E the stored offset behind the record), its time line
// "m:s:ms:,period,n,S", the channel block (the comma lines L1 to L8 and the arrays A1 to A18), the
// note block (n channel notes and the set's text, each "%04d," + text + '1' fill to 319 + CR LF)
// and n blocks of S samples. A reader reaches record k by following the end offsets from offset
// 33. Records hold at most 20 channels of at most 1,280,000 samples; record numbers and counts
// go to 9999; end offsets stay below 2^31.
//
// The model line L1 and the drive-name line L3 are code page 936 (GBK), converted here through
// iconv for each line and never through the process's locale; every other line is Latin-1
// (U+0000..U+00FF one byte each, any other character '?'); numbers are written and read in the
// C locale; values are little-endian int32 and float32.
#pragma once

#include "OsciChannelSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

inline constexpr char TREND_FILE_MAGIC[] = "ORVATRENDFILE20140623";
inline constexpr char TREND_SET_MAGIC[] = "ORVATRENDFILEONE20140623";
inline constexpr char TREND_SET_FILE[] = "OscChSave.ods";
inline constexpr int TREND_FILE_VERSION = 1000;          // the constant second field of both headers
inline constexpr int TREND_HEADER_BYTES = 33;            // the recording file's header line
inline constexpr int TREND_END_BYTES = 10;               // "12345678" CR LF
inline constexpr int TREND_MAX_RECORDS = 9999;           // the header's four characters
inline constexpr int TREND_NOTE_CHARS = OSCI_NOTE_CHARS; // 319
inline constexpr int TREND_SET_MAX_DRIVE = 127;          // the largest drive number a snapshot takes
inline constexpr int TREND_DEFAULT_SCREEN_SECONDS = 10;  // time per screen of a snapshot

// Results of CTrend::CheckTrendFile.
inline constexpr int TREND_CHECK_OK = 1;
inline constexpr int TREND_CHECK_OPEN = -100;   // the file cannot be opened
inline constexpr int TREND_CHECK_EMPTY = -101;  // no first line
inline constexpr int TREND_CHECK_HEADER = -102; // the first line is not a trend file's
inline constexpr int TREND_CHECK_NO_END = -103; // nothing behind the first line to end it
inline constexpr int TREND_CHECK_END = -104;    // the last 10 bytes are not the end line

// The language key of the message for a check result (an empty text for 1 and unknown codes).
QString TrendCheckMessageKey(int code);

// A time of day as the files store it (the date is never stored).
struct tagTrendTime {
    int wHour = 0;
    int wMinute = 0;
    int wSecond = 0;
    int wMilliseconds = 0;
};

// One channel position of a record or snapshot, as stored.
struct tagTrendFileChannel {
    QString szModel; // L1: model "_" version
    QString szVersion;
    int nDrive = 0;       // L2
    QString szDriveName;  // L3
    int nCommType = 0;    // L4
    int nRow = 0;         // L5
    int nRegister = 0;    // L6
    int nMin = 0;         // L7
    int nMax = 0;         // L8
    int nRangeMin = 0;    // A1
    int nRangeMax = 0;    // A2
    float fRated = 0.0f;  // A3, and elements 1.. of A13 and A14
    int nRadix = 10;      // A4
    int bInvert = 0;      // A5
    COLORREF crColor = 0; // A6
    int nLineWidth = 0;   // A7
    int nLineStyle = 0;   // A8
    int nBit = 0;         // A9, and A10 to A12 and A15 to A18
    QString szNote;
};

// What a record or a snapshot stores besides its samples.
struct tagTrendFilePage {
    tagTrendTime start; // minute, second and millisecond are stored
    int nPacketPeriod = OSCI_PACKET_PERIOD;
    int nSamples = 0;                          // S, per channel (records only)
    float fTimePerScreen = 0.0f;               // element 0 of A13 and A14
    std::vector<tagTrendFileChannel> channels; // in display order
    QString szText;
};

// --- text conversion ---

// Code page 936 through iconv; a character it cannot hold becomes '?'.
QByteArray TrendToCp936(const QString& text);
// From code page 936; a byte sequence that is no character becomes U+FFFD.
QString TrendFromCp936(const QByteArray& bytes);
// Latin-1, one byte per character; a character beyond U+00FF becomes '?'.
QByteArray TrendToLatin1(const QString& text);

// --- encoding ---

// The recording file's header line, CR LF included (33 bytes).
QByteArray EncodeTrendHeader(int recordCount);
// The snapshot's header line, CR LF included (31 bytes).
QByteArray EncodeTrendSetHeader();
// "m:s:ms:,period,n,S" CR LF.
QByteArray EncodeTrendTimeLine(const tagTrendFilePage& page);
// "n,m:s:ms:,period" CR LF.
QByteArray EncodeTrendSetTimeLine(const tagTrendFilePage& page);
// The comma lines L1 to L8 and the arrays A1 to A18, as stored.
QByteArray EncodeTrendChannelBlock(const tagTrendFilePage& page);
// One note line: "%04d," + the text (at most 319 characters, line feeds made carriage returns) +
// '1' up to 319 characters + CR LF.
QByteArray EncodeTrendNoteLine(const QString& text);
// The n channel notes and the set's text.
QByteArray EncodeTrendNoteBlock(const tagTrendFilePage& page);
// The index pair {k, E} as stored (8 bytes and one more for every 0x0A among them).
QByteArray EncodeTrendIndexPair(std::int32_t record, std::int32_t end);
// Where a record that begins at pairOffset ends when bodyBytes follow its index pair: the
// smallest end offset E whose stored pair {record, E} fits exactly, or, where none does, the
// smallest that fits with pad bytes behind the samples (*pad, in practice at most one). False when
// E would not stay below 2^31.
bool FindTrendRecordEnd(qint64 pairOffset, int record, qint64 bodyBytes, qint64* end, int* pad);

// --- reading ---

// The fields of a comma line; at least `count` of them (missing ones empty).
QList<QByteArray> SplitTrendLine(const QByteArray& line, int count);
// "m:s:ms:" (the last colon may be missing): minute, second, millisecond; the rest 0.
tagTrendTime ParseTrendStartTime(const QString& text);
// "h:m:s:ms": hour, minute, second, millisecond.
tagTrendTime ParseTrendClock(const QString& text);

// --- the one message the trend files show ---

// The binding of a channel read from a file reports a register that its model's signal table does
// not hold. The data side has no windows: the program installs the function that shows the text
// in a message box (KXMessageBox); without one the message is not shown. User interface thread.
using TrendMessageFunc = void (*)(const QString& text);
void SetTrendMessageFunc(TrendMessageFunc func);
void ShowTrendMessage(const QString& text);
