// The oscilloscope's process-wide state: the channel set with its 20 channels, the table of 20
// channel slots that remember which signal each channel shows, the 21 sample buffers, and the
// flags and pointers that the oscilloscope's windows, its acquisition and the trend engine share.
//
// Threads. The user interface thread owns all of it, except during an acquisition: then the
// stream thread writes samples, packet counters, minima and maxima of used channels and, while a
// fault waveform is uploaded, assigns channels and raises the channel count; it does so inside the
// trend engine's lock, and the user interface thread holds that lock while it reads or changes
// used channels or the channel count during an acquisition. Every flag and pointer is atomic, so
// that the stream thread may read them at any time; the last folder of the file dialogs is a text
// kept under a lock.
#pragma once

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct tagSignalItem;
class CFormviewOsciView;
class CFormviewOsciListBar;

using COLORREF = std::uint32_t; // 0x00BBGGRR

inline constexpr int OSCI_CHANNEL_COUNT = 20;     // channels in the set, slots in the slot table
inline constexpr int OSCI_RING_SAMPLES = 1280000; // samples per buffer: 20,000 packets of 64
inline constexpr int OSCI_PACKET_SAMPLES = 64;    // samples per stream record and per packet
inline constexpr int OSCI_PACKET_PERIOD = 32;     // milliseconds per packet
inline constexpr int OSCI_NO_SAMPLE = 0x10000;    // a sample position that holds no sample
inline constexpr int OSCI_BUFFER_COUNT = 21;      // one buffer per channel and the scratch buffer
inline constexpr int OSCI_SCRATCH_BUFFER = 20;    // index of the scratch buffer
inline constexpr int OSCI_MAX_TERMS = 64;         // conversion terms per channel
inline constexpr int OSCI_NO_ROW = 1280000;       // nRow of a channel without a signal row

// Sets n values to v: a first block one by one, the rest copied from what is already set in
// doubling spans, so that clearing a whole ring is a handful of large copies instead of a million
// single stores (it is done at every start, reset and clear).
template <class T>
void OsciFill(T* out, std::size_t n, const T& v)
{
    const std::size_t first = std::min<std::size_t>(n, 256);
    std::fill_n(out, first, v);
    for (std::size_t done = first; done < n;) {
        const std::size_t step = std::min(done, n - done);
        std::memcpy(out + done, out, step * sizeof(T));
        done += step;
    }
}

// The limits of the channel texts, in UTF-16 units.
inline constexpr int OSCI_NAME_CHARS = 99;
inline constexpr int OSCI_UNIT_CHARS = 7;
inline constexpr int OSCI_NOTE_CHARS = 319;
inline constexpr int OSCI_MODEL_CHARS = 255;
inline constexpr int OSCI_PATH_CHARS = 259;

// nDrive of a channel whose drive was deleted, until the channel is dropped. A project holds up to
// 256 drives, so no drive number may serve as this mark: it lies outside 1..256.
inline constexpr int OSCI_DRIVE_DELETED = -1;

// The value of a drive parameter that a conversion term reads: which drive (its serial number,
// never reused within the process, so a deleted drive is simply not found) and which parameter.
struct tagOsciTermRef {
    std::uint64_t nMachineSerial = 0; // 0: no term
    int nGroup = 0;
    int nIndex = 0;
};

// The stored 16-bit value the term names, read under its drive's lock; false (and out untouched)
// when the term is empty or its drive is gone. Drives are deleted on the user interface thread:
// call it there, or while the drive cannot be deleted (an acquisition holds it).
bool ReadOsciTermValue(const tagOsciTermRef& term, std::uint16_t* out);

// One channel.
struct tagOsciChannel {
    QString szName;                            // drive name, "\" and signal name; at most 99 units
    QString szNote;                            // the channel's note; at most 319 units
    int nKind = 0;                             // the row's sigType: 0 register, 1 and 2 a bit; 3 after a reset
    int nConvert = 0;                          // conversion kind 0..6, the row's sigDataType
    float fRated = 0.0f;                       // rated value of kinds 1 and 3
    tagOsciTermRef pTermValue[OSCI_MAX_TERMS]; // kinds 2, 4, 5, 6: the parameter of term k
    int nFullScale = 0;                        // raw value that stands for the rated value
    int nRatedScale = 0;                       // the row's preUnitScale, read as unsigned 16-bit
    float fTermFactor[OSCI_MAX_TERMS] = {};
    int bTermFactor[OSCI_MAX_TERMS] = {};
    int nTermScale[OSCI_MAX_TERMS] = {};
    int bCanInvert = 0;
    int bInvert = 0;
    int nBit = 0;   // bit number of a bit channel
    int nDrive = 0; // 1-based drive position; 0 none, OSCI_DRIVE_DELETED
    int nLineWidth = 0;
    int nLineStyle = 0;
    int nMax = 0;
    int nMin = 0;
    int nRangeMax = 0;
    int nRangeMin = 0;
    short sScale = 0;          // signed power of ten; negative: signed samples
    unsigned short sRadix = 0; // 10 or 16; 0 reads as 10
    int nLastPacket = 0;
    QString szModel;
    QString szVersion;
    int nRegister = 0;
    int nControlCode = 0;
    int nRow = 0;
    int nOrder = 0;
    COLORREF crColor = 0;
    QString szUnit; // at most 7 units
    int nConnState = 0;
    int bUsed = 0;
    int bShown = 0;
    int bMinMaxSet = 0;
    int nCommType = 0; // 0 serial, 1 UDP, 4 Modbus-TCP; 3 after a reset
    const tagSignalItem* pSignal = nullptr;
    int* pSamples = nullptr;
};

// The state before a box zoom.
struct tagOsciZoomUndo {
    struct tagEntry {
        int nUpper = 0;
        int nLower = 0;
        int bSaved = 0;
    };
    int nViewPos = 0;
    float fTimePerScreen = 0.0f;
    int nEntryCount = 0;
    int nState = 1;
    int nMarker = 0;
    tagEntry aEntry[OSCI_CHANNEL_COUNT];

    void Clear();
    // Saving an entry counts it once, however often it is saved; clearing uncounts a saved one.
    void SaveEntry(int i, int upper, int lower);
    void ClearEntry(int i);
};

// One slot: the signal a channel shows, coded as drive number << 24 | bit << 16 | row (0 = empty).
// The code is 64 bits wide so that drive 256 keeps its number (it does not fit into a 32-bit
// top byte). nFlag: a signal ticked in the channel dialog that the list has not made into a
// channel yet.
struct tagChannelSlot {
    std::int64_t nCode = 0;
    int nFlag = 0;
};

std::int64_t MakeOsciSlotCode(int driveNumber, int bit, int row);
int OsciSlotDrive(std::int64_t code); // the 1-based drive number of a code
int OsciSlotRow(std::int64_t code);   // the signal row (low 16 bits)
int OsciSlotBit(std::int64_t code);   // the bit (bits 16..23)
// The same code with another drive number; the bit and the row stay.
std::int64_t WithOsciSlotDrive(std::int64_t code, int driveNumber);

class COsciChannelSet {
public:
    COsciChannelSet();
    COsciChannelSet(const COsciChannelSet&) = delete;
    COsciChannelSet& operator=(const COsciChannelSet&) = delete;

    // Clears channel i (0..19) for a new signal: its buffer filled with OSCI_NO_SAMPLE, kind 3,
    // radix 10, its default colour. The slot table is not touched. Other indexes do nothing.
    void ResetChannel(int i);
    // Clears every channel as ResetChannel does, but with radix 0, then the count, the file's
    // sample count, the note and the file path.
    void ResetAll();

    // The code a slot holds for channel i (its drive, bit and row).
    std::int64_t ChannelCode(int i) const;

    tagOsciChannel aChannel[OSCI_CHANNEL_COUNT + 1]; // record 20 holds only the scratch buffer
    int nChannelCount = 0;
    int nFileSamples = 0;
    QString szText;     // at most 319 units
    QString szFilePath; // at most 259 units
    COLORREF crDefault[OSCI_CHANNEL_COUNT] = {};
    tagOsciZoomUndo zoomUndo;

private:
    void ClearChannel(int i, unsigned short radix, int kind);
};

// The three singletons, created on first use and kept until the process ends.
COsciChannelSet* GetOsciChannelSet();
tagChannelSlot* GetOsciChannelSlots();
int* const* GetOsciSampleBuffers();
// How often the channel set has cleared buffer i (0..19) for a new signal (ResetChannel,
// ResetAll). Whoever keeps summaries of a buffer's samples beside it rebuilds them when this
// count has moved; 0 for other indexes.
unsigned GetOsciSampleClears(int i);

// The first slot whose code equals code; -1 when none does (code 0 never matches).
int FindOsciSlot(std::int64_t code);
// The first empty slot; -1 when all are used.
int FindFreeOsciSlot();

// Program-wide flags and pointers, all 0, empty or null at process start.
bool IsOsciRunning();
void SetOsciRunning(bool on);
bool IsOsciFaultWaveMode();
void SetOsciFaultWaveMode(bool on);
bool IsDeletingDrives();
void SetDeletingDrives(bool on);
bool IsOsciFileView();
void SetOsciFileView(bool on);
bool IsOsciFileLoading();
void SetOsciFileLoading(bool on);
bool IsOsciPageModified();
void SetOsciPageModified(bool on);
bool IsOsciAxisRedraw();
void SetOsciAxisRedraw(bool on);
int GetOsciPacketPeriod();
void SetOsciPacketPeriod(int ms);
CFormviewOsciView* GetActiveOsciView();
void SetActiveOsciView(CFormviewOsciView* view);
CFormviewOsciListBar* GetActiveOsciListBar();
void SetActiveOsciListBar(CFormviewOsciListBar* bar);
QString GetOsciLastFolder();
void SetOsciLastFolder(const QString& folder);
QString GetOsciBaseFolder();
