// The oscilloscope's process-wide state on its own: a channel set as constructed, after
// ResetChannel and after ResetAll; the slot codes; the zoom-undo record; the flags; and the
// line helper of the oscilloscope's text files.
#include "OsciChannelSet.h"
#include "OsciTextFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

// Scans all OSCI_RING_SAMPLES entries, so the pointer must reach a full ring buffer. An empty
// buffer holds OSCI_NO_SAMPLE everywhere.
bool BufferIsEmpty(const int* samples)
{
    return std::all_of(samples, samples + OSCI_RING_SAMPLES, [](int s) { return s == OSCI_NO_SAMPLE; });
}

// Dirties every field a reset must clear.
void Scribble(tagOsciChannel& c)
{
    // The values differ from what ExpectCleared wants, for instance line width 3 against 1 and
    // connection state 0 against 1. A field newly checked there needs a differing value here too,
    // or its check passes even when a reset skips it.
    c.szName = QStringLiteral("A\\x");
    c.szNote = QStringLiteral("note");
    c.nKind = 1;
    c.nConvert = 4;
    c.fRated = 3.5f;
    c.pTermValue[3] = {7, 2, 5};
    c.nFullScale = 0x4000;
    c.bTermFactor[0] = 1;
    c.nBit = 4;
    c.nDrive = 9;
    c.nLineWidth = 3;
    c.nLineStyle = 1;
    c.nMax = 100;
    c.sScale = -10;
    c.sRadix = 16;
    c.nLastPacket = 77;
    c.szModel = QStringLiteral("KV300");
    c.nRow = 4;
    c.crColor = 0x123456;
    c.nConnState = 0;
    c.bUsed = 1;
    c.bShown = 1;
    c.nCommType = 1;
    // The first 1000 samples and the very last one are dirtied, so a reset that fills only part of
    // the ring leaves something for BufferIsEmpty to find.
    std::fill_n(c.pSamples, 1000, 5);
    c.pSamples[OSCI_RING_SAMPLES - 1] = -3;
}

// Kind and radix are parameters because they depend on how the channel was cleared: 0 and 0 after
// construction, 3 and 10 after ResetChannel, 3 and 0 after ResetAll. The set is passed for its
// default colours.
void ExpectCleared(const tagOsciChannel& c, int i, int kind, int radix, const COsciChannelSet& set)
{
    SCOPED_TRACE(i);
    EXPECT_EQ(c.nKind, kind);
    EXPECT_EQ(c.sRadix, radix);
    // A reset empties the buffer in place; the channel must still point at the process-wide buffer
    // of its own index.
    EXPECT_EQ(c.pSamples, GetOsciSampleBuffers()[i]);
    EXPECT_TRUE(BufferIsEmpty(c.pSamples));
    EXPECT_EQ(c.crColor, set.crDefault[i]);
    EXPECT_EQ(c.nRow, OSCI_NO_ROW);
    EXPECT_EQ(c.nConnState, 1);
    EXPECT_EQ(c.nLineWidth, 1);
    EXPECT_EQ(c.nLineStyle, 0);
    EXPECT_EQ(c.nCommType, 3);
    EXPECT_TRUE(c.szName.isEmpty() && c.szNote.isEmpty() && c.szModel.isEmpty() && c.szVersion.isEmpty());
    EXPECT_EQ(c.nDrive, 0);
    EXPECT_EQ(c.bUsed, 0);
    EXPECT_EQ(c.bShown, 0);
    EXPECT_EQ(c.nBit, 0);
    EXPECT_EQ(c.nConvert, 0);
    EXPECT_EQ(c.fRated, 0.0f);
    EXPECT_EQ(c.nFullScale, 0);
    EXPECT_EQ(c.pTermValue[3].nMachineSerial, 0u);
    EXPECT_EQ(c.bTermFactor[0], 0);
    EXPECT_EQ(c.nLastPacket, 0);
    EXPECT_EQ(c.sScale, 0);
    EXPECT_EQ(c.pSignal, nullptr);
}

} // namespace

TEST(OsciChannelSet, ConstructionGivesEveryChannelItsBufferColourAndKindZero)
{
    // Even a locally constructed set points its channels at the buffers from GetOsciSampleBuffers,
    // so two sets in one process share their sample storage.
    auto set = std::make_unique<COsciChannelSet>();
    // COLORREF keeps red in the lowest byte: 0x0000FF is red and 0xFF0000 is blue. The order
    // matters, as entry i is the default of channel i.
    const COLORREF colours[OSCI_CHANNEL_COUNT] = {0x0000FF, 0xFF0000, 0x00FF00, 0x008080, 0x008000, 0xCED148, 0x00A5FF,
                                                  0x13458B, 0x3C45FF, 0x00008B, 0x7FFF00, 0x800000, 0x8B008B, 0x82004B,
                                                  0x3CCD9A, 0x0B86B8, 0xFF901E, 0x2D52A0, 0x00FF7F, 0x238E6B};
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        EXPECT_EQ(set->crDefault[i], colours[i]) << i;
        ExpectCleared(set->aChannel[i], i, 0, 0, *set);
    }
    // The array has one element beyond the counted channels. It uses the scratch buffer and is
    // left out of the loop above.
    EXPECT_EQ(set->aChannel[OSCI_CHANNEL_COUNT].pSamples, GetOsciSampleBuffers()[OSCI_SCRATCH_BUFFER]);
    EXPECT_EQ(set->nChannelCount, 0);
    EXPECT_EQ(set->nFileSamples, 0);
    EXPECT_TRUE(set->szText.isEmpty());
    EXPECT_TRUE(set->szFilePath.isEmpty());
    EXPECT_EQ(set->zoomUndo.nState, 1);
    EXPECT_EQ(set->zoomUndo.nEntryCount, 0);
    // The 21 buffers are distinct.
    int* const* buffers = GetOsciSampleBuffers();
    // Compares each pair once. If two channels shared a buffer, clearing one would wipe the
    // samples of the other.
    for (int i = 0; i < OSCI_BUFFER_COUNT; ++i)
        for (int j = i + 1; j < OSCI_BUFFER_COUNT; ++j)
            EXPECT_NE(buffers[i], buffers[j]);
}

TEST(OsciChannelSet, ResetChannelAndResetAllClearTheChannelsWithTheirOwnKindAndRadix)
{
    COsciChannelSet* set = GetOsciChannelSet();
    // Repeated calls return the same object, so whatever a test leaves in it is seen by later
    // tests in the process.
    EXPECT_EQ(set, GetOsciChannelSet());
    struct Case {
        const char* what;
        bool all;
        int radix;
    };
    // Both resets leave kind 3, unlike construction; they differ in radix and in whether the set's
    // own fields are cleared.
    for (const Case& k : {Case{"ResetChannel", false, 10}, Case{"ResetAll", true, 0}}) {
        SCOPED_TRACE(k.what);
        // Takes the first, a middle and the last channel, so an error at either end of the range
        // shows up.
        for (int i : {0, 7, 19})
            Scribble(set->aChannel[i]);
        set->nChannelCount = 3;
        set->nFileSamples = 640;
        set->szText = QStringLiteral("text");
        set->szFilePath = QStringLiteral("/tmp/x.osc");
        GetOsciChannelSlots()[7] = {MakeOsciSlotCode(1, 0, 2), 1};
        if (k.all) {
            set->ResetAll();
            EXPECT_EQ(set->nChannelCount, 0);
            EXPECT_EQ(set->nFileSamples, 0);
            EXPECT_TRUE(set->szText.isEmpty());
            EXPECT_TRUE(set->szFilePath.isEmpty());
        } else {
            for (int i : {0, 7, 19})
                set->ResetChannel(i);
            // Resetting single channels leaves the count and text of the set alone, even though
            // the channels themselves are cleared.
            EXPECT_EQ(set->nChannelCount, 3);
            EXPECT_EQ(set->szText, QStringLiteral("text"));
        }
        for (int i : {0, 7, 19})
            ExpectCleared(set->aChannel[i], i, 3, k.radix, *set);
        // Neither touches the slot table.
        EXPECT_EQ(GetOsciChannelSlots()[7].nCode, MakeOsciSlotCode(1, 0, 2));
        GetOsciChannelSlots()[7] = {};
    }
    // Indexes outside the set are ignored.
    set->ResetChannel(-1);
    // This index is a real array element, the scratch channel, yet ResetChannel does not accept
    // it.
    set->ResetChannel(OSCI_CHANNEL_COUNT);
}

TEST(OsciChannelSlots, CodesCarryDriveBitAndRowAlsoForDrive256)
{
    struct Case {
        int drive, bit, row;
        std::int64_t code;
    };
    // The drive sits above bit 24, the bit number above bit 16 and the row in the low bits: drive
    // 2, bit 3, row 7 gives 0x2030007. Drive 128 already exceeds a signed 32-bit value and drive
    // 256 needs a 33rd bit, hence the 64-bit codes.
    for (const Case& k : {Case{1, 0, 0, 0x1000000}, Case{2, 3, 7, 0x2030007}, Case{127, 15, 199, 0x7F0F00C7},
                          Case{128, 0, 5, 0x80000005LL}, Case{256, 1, 0, 0x100010000LL}}) {
        SCOPED_TRACE(k.drive);
        const std::int64_t code = MakeOsciSlotCode(k.drive, k.bit, k.row);
        EXPECT_EQ(code, k.code);
        // Zero marks a free slot, so no real channel may encode to it; drive 1, bit 0, row 0 still
        // gives 0x1000000.
        EXPECT_NE(code, 0);
        EXPECT_EQ(OsciSlotDrive(code), k.drive);
        EXPECT_EQ(OsciSlotBit(code), k.bit);
        EXPECT_EQ(OsciSlotRow(code), k.row);
        // Only the drive part is exchanged; bit and row survive.
        EXPECT_EQ(WithOsciSlotDrive(code, 5), MakeOsciSlotCode(5, k.bit, k.row));
    }
    tagChannelSlot* slotTable = GetOsciChannelSlots();
    EXPECT_EQ(FindFreeOsciSlot(), 0);
    // Looking up the code of a free slot finds nothing, although the whole table is filled with
    // zero codes here.
    EXPECT_EQ(FindOsciSlot(0), -1);
    slotTable[0] = {MakeOsciSlotCode(1, 0, 1), 0};
    slotTable[3] = {MakeOsciSlotCode(2, 0, 1), 0};
    slotTable[5] = {MakeOsciSlotCode(2, 0, 1), 0};
    EXPECT_EQ(FindFreeOsciSlot(), 1);
    // Slots 3 and 5 hold the same code, and the lower index wins.
    EXPECT_EQ(FindOsciSlot(MakeOsciSlotCode(2, 0, 1)), 3);
    EXPECT_EQ(FindOsciSlot(MakeOsciSlotCode(3, 0, 1)), -1);
    // The table is process-wide, so it is emptied again for whatever test runs next.
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        slotTable[s] = {};
}

TEST(OsciZoomUndo, SavedEntriesAreCountedOnceAndClearingRestoresTheClearedRecord)
{
    tagOsciZoomUndo z;
    z.nViewPos = 9;
    z.fTimePerScreen = 2.0f;
    z.nState = 0;
    z.nMarker = 1;
    z.SaveEntry(2, 100, -100);
    z.SaveEntry(2, 50, -50);
    z.SaveEntry(4, 10, 0);
    z.SaveEntry(OSCI_CHANNEL_COUNT, 1, 0);
    // Four saves give two entries: the second save of index 2 overwrites the first without
    // counting again, and index OSCI_CHANNEL_COUNT is out of range and ignored.
    EXPECT_EQ(z.nEntryCount, 2);
    EXPECT_EQ(z.aEntry[2].nUpper, 50);
    EXPECT_EQ(z.aEntry[2].bSaved, 1);
    z.ClearEntry(2);
    z.ClearEntry(2);
    z.ClearEntry(7);
    // Only the first ClearEntry lowers the count, from 2 to 1. Clearing index 2 again, or index 7
    // which was never saved, changes nothing, so the count cannot drift below the saved entries.
    EXPECT_EQ(z.nEntryCount, 1);
    EXPECT_EQ(z.aEntry[2].bSaved, 0);
    z.Clear();
    EXPECT_EQ(z.nViewPos, 0);
    EXPECT_EQ(z.fTimePerScreen, 0.0f);
    EXPECT_EQ(z.nEntryCount, 0);
    // The cleared state is 1, not 0, which is why the test set it to 0 beforehand.
    EXPECT_EQ(z.nState, 1);
    EXPECT_EQ(z.nMarker, 0);
    EXPECT_EQ(z.aEntry[4].bSaved, 0);
}

TEST(OsciFlags, StartClearedAndKeepWhatIsSet)
{
    // These expectations hold only while nothing else in the process has changed the flags, so a
    // test that sets one has to put it back.
    EXPECT_FALSE(IsOsciRunning());
    EXPECT_FALSE(IsOsciFaultWaveMode());
    EXPECT_FALSE(IsDeletingDrives());
    EXPECT_FALSE(IsOsciFileView());
    EXPECT_FALSE(IsOsciFileLoading());
    EXPECT_FALSE(IsOsciPageModified());
    EXPECT_FALSE(IsOsciAxisRedraw());
    EXPECT_EQ(GetOsciPacketPeriod(), 0);
    EXPECT_EQ(GetActiveOsciView(), nullptr);
    EXPECT_EQ(GetActiveOsciListBar(), nullptr);
    EXPECT_TRUE(GetOsciLastFolder().isEmpty());
    EXPECT_TRUE(GetOsciBaseFolder().isEmpty());

    SetOsciRunning(true);
    SetOsciFaultWaveMode(true);
    SetDeletingDrives(true);
    SetOsciPacketPeriod(OSCI_PACKET_PERIOD);
    SetOsciLastFolder(QStringLiteral("/data/osc"));
    EXPECT_TRUE(IsOsciRunning() && IsOsciFaultWaveMode() && IsDeletingDrives());
    EXPECT_EQ(GetOsciPacketPeriod(), 32);
    EXPECT_EQ(GetOsciLastFolder(), QStringLiteral("/data/osc"));
    SetOsciRunning(false);
    SetOsciFaultWaveMode(false);
    SetDeletingDrives(false);
    SetOsciLastFolder(QString());
}

TEST(OsciTextFile, LinesEndWithCrLfAndReadBackAsATextModeReaderSeesThem)
{
    TempDir dir;
    const QString path = QString::fromStdString((dir / "f.txt").string());
    COsciLineWriter w;
    w.Line("FIRST");
    w.Block(QByteArray("\x0A\x01\x0A", 3));
    w.Line("");
    w.Line(OSCI_END_LINE);
    // Line appends CR LF. Block adds no ending of its own but turns each LF byte into CR LF, so 0A
    // 01 0A becomes 0D 0A 01 0D 0A.
    EXPECT_EQ(w.Bytes(), QByteArray("FIRST\r\n\r\n\x01\r\n\r\n12345678\r\n"));
    ASSERT_TRUE(w.Commit(path));
    EXPECT_EQ(QByteArray::fromStdString(ReadFile(dir / "f.txt")), w.Bytes());

    // A bare CR stays in the line; a bare LF ends it; the last line may lack its end.
    WriteFile(dir / "g.txt", "a\r\nb\rc\nd");
    COsciLineReader r;
    ASSERT_TRUE(r.Open(QString::fromStdString((dir / "g.txt").string())));
    QByteArray line;
    EXPECT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "a");
    EXPECT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "b\rc");
    EXPECT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "d");
    EXPECT_FALSE(r.ReadLine(line));
    // At the end of the file the output is emptied as well, so the previous line "d" does not
    // linger in the caller's variable.
    EXPECT_TRUE(line.isEmpty());
    EXPECT_FALSE(r.Open(QString::fromStdString((dir / "missing.txt").string())));

    // Writing into a folder that does not exist fails and leaves nothing.
    EXPECT_FALSE(w.Commit(QString::fromStdString((dir / "no" / "f.txt").string())));
}

TEST(OsciTextFile, ValueLinesAreReadFieldByFieldAsAtoiReadsThem)
{
    struct Case {
        const char* line;
        int a, b, c;
    };
    // Each field skips leading blanks and stops at the first character that is not a digit, so
    // "16x" gives 16 and "x" gives 0. Missing fields are 0, a fourth field is ignored, and
    // 99999999999 is clamped to the largest int, 2147483647.
    for (const Case& k : {Case{"3,4096,-4096", 3, 4096, -4096}, Case{" 7, -2 ,16x", 7, -2, 16}, Case{"", 0, 0, 0},
                          Case{"5", 5, 0, 0}, Case{"5,6", 5, 6, 0}, Case{"-1,5,16", -1, 5, 16}, Case{"x,y,z", 0, 0, 0},
                          Case{"1,2,3,4", 1, 2, 3}, Case{"99999999999,1,1", 2147483647, 1, 1}}) {
        SCOPED_TRACE(k.line);
        const tagOsciValueLine v = ParseOsciValueLine(k.line);
        EXPECT_EQ(v.a, k.a);
        EXPECT_EQ(v.b, k.b);
        EXPECT_EQ(v.c, k.c);
    }
}
