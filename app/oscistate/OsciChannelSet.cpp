/*
 * Holds the oscilloscope's shared state and creates each part on first use. Building the channel
 * set pulls in the sample buffers, because clearing a channel restores its buffer pointer, fills
 * the ring with the no-sample mark and then raises that buffer's clear count. Slot codes pack
 * drive, bit and row into one integer, which the slot searches compare as a whole, with 0 meaning
 * empty. The slot table is separate from the channels, so resetting channels leaves it alone and
 * callers must keep the two in step.
 */
#include "OsciChannelSet.h"

#include "Machine.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Blue is in the high byte, so the first entry, 0x0000FF, is red and the second, 0xFF0000, is
// blue.
constexpr COLORREF kDefaultColours[OSCI_CHANNEL_COUNT] = {
    0x0000FF, 0xFF0000, 0x00FF00, 0x008080, 0x008000, 0xCED148, 0x00A5FF, 0x13458B, 0x3C45FF, 0x00008B,
    0x7FFF00, 0x800000, 0x8B008B, 0x82004B, 0x3CCD9A, 0x0B86B8, 0xFF901E, 0x2D52A0, 0x00FF7F, 0x238E6B,
};

// The 21 buffers, allocated once; never freed before the process ends.
struct SampleBuffers {
    SampleBuffers()
    {
        for (int i = 0; i < OSCI_BUFFER_COUNT; ++i) {
            // Leaves the samples uninitialised, which avoids writing some 107 MB twice. Buffers 0
            // to 19 get their first fill from ClearChannel when the channel set is constructed, so
            // create the set before reading them.
            storage[i] = std::make_unique_for_overwrite<int[]>(OSCI_RING_SAMPLES);
            pointers[i] = storage[i].get();
        }
        // The scratch buffer gets no channel reset; it starts empty like the others.
        OsciFill(pointers[OSCI_SCRATCH_BUFFER], OSCI_RING_SAMPLES, OSCI_NO_SAMPLE);
    }
    std::unique_ptr<int[]> storage[OSCI_BUFFER_COUNT];
    int* pointers[OSCI_BUFFER_COUNT] = {};
};

SampleBuffers& Buffers()
{
    // Allocated with new and not deleted, so the buffers stay valid for threads or static
    // destructors still running at exit.
    static SampleBuffers* buffers = new SampleBuffers;
    return *buffers;
}

struct Flags {
    std::atomic<bool> running{false};
    std::atomic<bool> faultWave{false};
    std::atomic<bool> deleting{false};
    std::atomic<bool> fileView{false};
    std::atomic<bool> fileLoading{false};
    std::atomic<bool> pageModified{false};
    std::atomic<bool> axisRedraw{false};
    std::atomic<int> packetPeriod{0};
    std::atomic<CFormviewOsciView*> view{nullptr};
    std::atomic<CFormviewOsciListBar*> bar{nullptr};
    std::mutex folderLock;
    QString lastFolder;
};

Flags& TheFlags()
{
    static Flags* flags = new Flags;
    return *flags;
}

std::atomic<unsigned>* SampleClears()
{
    static std::atomic<unsigned> clears[OSCI_CHANNEL_COUNT] = {};
    return clears;
}

} // namespace

bool ReadOsciTermValue(const tagOsciTermRef& term, std::uint16_t* out)
{
    if (term.nMachineSerial == 0)
        return false;
    const CMachine* machine = FindLiveMachine(term.nMachineSerial);
    if (!machine)
        return false;
    // A null out turns the call into a check that the drive still exists.
    if (out)
        *out = machine->GetValue(term.nGroup, term.nIndex);
    return true;
}

void tagOsciZoomUndo::Clear() { *this = tagOsciZoomUndo{}; }

void tagOsciZoomUndo::SaveEntry(int i, int upper, int lower)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return;
    // Test the old flag before the entry is overwritten; a second save replaces the limits but
    // must not raise the count again.
    if (!aEntry[i].bSaved)
        ++nEntryCount;
    aEntry[i] = {upper, lower, 1};
}

void tagOsciZoomUndo::ClearEntry(int i)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return;
    if (aEntry[i].bSaved)
        --nEntryCount;
    aEntry[i] = {};
}

std::int64_t MakeOsciSlotCode(int driveNumber, int bit, int row)
{
    // Drive 256, bit 3, row 5 gives 0x100030005. The masks keep an oversized row out of the bit
    // field: OSCI_NO_ROW (0x138800) is stored as 0x8800. Widening before the shift keeps drive 256
    // from overflowing an int.
    return (static_cast<std::int64_t>(driveNumber) << 24) | (static_cast<std::int64_t>(bit & 0xFF) << 16) |
           static_cast<std::int64_t>(row & 0xFFFF);
}

// The shift keeps the sign, so a code made with OSCI_DRIVE_DELETED gives -1 back.
int OsciSlotDrive(std::int64_t code) { return static_cast<int>(code >> 24); }
int OsciSlotRow(std::int64_t code) { return static_cast<int>(code & 0xFFFF); }
int OsciSlotBit(std::int64_t code) { return static_cast<int>((code >> 16) & 0xFF); }

std::int64_t WithOsciSlotDrive(std::int64_t code, int driveNumber)
{
    return (code & 0xFFFFFF) | (static_cast<std::int64_t>(driveNumber) << 24);
}

COsciChannelSet::COsciChannelSet()
{
    zoomUndo.Clear();
    // Must come before the loop, since ClearChannel takes each channel's colour from crDefault.
    std::copy(std::begin(kDefaultColours), std::end(kDefaultColours), crDefault);
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        ClearChannel(i, 0, 0);
    aChannel[OSCI_CHANNEL_COUNT] = tagOsciChannel{};
    aChannel[OSCI_CHANNEL_COUNT].pSamples = GetOsciSampleBuffers()[OSCI_SCRATCH_BUFFER];
}

void COsciChannelSet::ClearChannel(int i, unsigned short radix, int kind)
{
    tagOsciChannel& c = aChannel[i];
    // Drops the name, signal pointer, conversion terms and used mark in one go, but also nulls
    // pSamples, which therefore has to be set again before the fill.
    c = tagOsciChannel{};
    c.pSamples = GetOsciSampleBuffers()[i];
    OsciFill(c.pSamples, OSCI_RING_SAMPLES, OSCI_NO_SAMPLE);
    // Counted once the buffer is cleared, so that a reader who sees the new count finds it so.
    SampleClears()[i].fetch_add(1);
    c.nKind = kind;
    c.crColor = crDefault[i];
    c.nRow = OSCI_NO_ROW;
    c.nConnState = 1;
    c.nLineWidth = 1;
    c.nCommType = 3;
    c.nLastPacket = 0;
    c.sRadix = radix;
}

void COsciChannelSet::ResetChannel(int i)
{
    // Also keeps index 20 out: the scratch record has no default colour and no clear count.
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return;
    ClearChannel(i, 10, 3);
}

void COsciChannelSet::ResetAll()
{
    // The default colours and the saved zoom state survive this reset.
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        ClearChannel(i, 0, 3);
    nChannelCount = 0;
    nFileSamples = 0;
    szText.clear();
    szFilePath.clear();
}

std::int64_t COsciChannelSet::ChannelCode(int i) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return 0;
    const tagOsciChannel& c = aChannel[i];
    // A reset channel does not give 0 here: drive 0, bit 0 and OSCI_NO_ROW make 0x8800. Only an
    // index out of range returns the empty code.
    return MakeOsciSlotCode(c.nDrive, c.nBit, c.nRow);
}

COsciChannelSet* GetOsciChannelSet()
{
    static COsciChannelSet* set = new COsciChannelSet;
    return set;
}

tagChannelSlot* GetOsciChannelSlots()
{
    static tagChannelSlot* slotTable = new tagChannelSlot[OSCI_CHANNEL_COUNT];
    return slotTable;
}

int* const* GetOsciSampleBuffers() { return Buffers().pointers; }

unsigned GetOsciSampleClears(int i) { return i >= 0 && i < OSCI_CHANNEL_COUNT ? SampleClears()[i].load() : 0u; }

int FindOsciSlot(std::int64_t code)
{
    // Without this test, code 0 would match the first empty slot and look like a registered
    // signal.
    if (code == 0)
        return -1;
    const tagChannelSlot* slotTable = GetOsciChannelSlots();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        if (slotTable[s].nCode == code)
            return s;
    return -1;
}

int FindFreeOsciSlot()
{
    const tagChannelSlot* slotTable = GetOsciChannelSlots();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        if (slotTable[s].nCode == 0)
            return s;
    return -1;
}

bool IsOsciRunning() { return TheFlags().running.load(); }
void SetOsciRunning(bool on) { TheFlags().running.store(on); }
bool IsOsciFaultWaveMode() { return TheFlags().faultWave.load(); }
void SetOsciFaultWaveMode(bool on) { TheFlags().faultWave.store(on); }
bool IsDeletingDrives() { return TheFlags().deleting.load(); }
void SetDeletingDrives(bool on) { TheFlags().deleting.store(on); }
bool IsOsciFileView() { return TheFlags().fileView.load(); }
void SetOsciFileView(bool on) { TheFlags().fileView.store(on); }
bool IsOsciFileLoading() { return TheFlags().fileLoading.load(); }
void SetOsciFileLoading(bool on) { TheFlags().fileLoading.store(on); }
bool IsOsciPageModified() { return TheFlags().pageModified.load(); }
void SetOsciPageModified(bool on) { TheFlags().pageModified.store(on); }
bool IsOsciAxisRedraw() { return TheFlags().axisRedraw.load(); }
void SetOsciAxisRedraw(bool on) { TheFlags().axisRedraw.store(on); }
int GetOsciPacketPeriod() { return TheFlags().packetPeriod.load(); }
void SetOsciPacketPeriod(int ms) { TheFlags().packetPeriod.store(ms); }
CFormviewOsciView* GetActiveOsciView() { return TheFlags().view.load(); }
// Only the pointer is stored; ownership of the view stays with the caller.
void SetActiveOsciView(CFormviewOsciView* view) { TheFlags().view.store(view); }
CFormviewOsciListBar* GetActiveOsciListBar() { return TheFlags().bar.load(); }
void SetActiveOsciListBar(CFormviewOsciListBar* bar) { TheFlags().bar.store(bar); }

QString GetOsciLastFolder()
{
    Flags& f = TheFlags();
    // The copy for the return value is made while the guard is still held, so a concurrent
    // SetOsciLastFolder cannot change the text midway.
    std::lock_guard<std::mutex> guard(f.folderLock);
    return f.lastFolder;
}

void SetOsciLastFolder(const QString& folder)
{
    Flags& f = TheFlags();
    std::lock_guard<std::mutex> guard(f.folderLock);
    f.lastFolder = folder;
}

QString GetOsciBaseFolder() { return QString(); }
