// The oscilloscope's plot engine, its data side: each channel's sample buffer as a ring of 20,000
// packets of 64 samples, the one way samples come in (AddPacket, for streamed and polled drives
// alike), the alignment of the visible window to the slowest live channel, the rotation of a
// full ring into time order, min/max envelopes for drawing, the automatic recording's record
// hand-over with its writer thread (which writes the record files), the cursor state, and the
// read-outs the channel list and the printed legend show.
//
// Packet numbers. Each drive numbers its own stream. The trend files every packet under a number
// of its own: the drive's number plus the offset of the drive's channels, 0 until the drive's
// stream starts again (its numbers jump back by more than 30 packets, or lie older than the ring);
// then the offset makes the new stream go on after the newest packet stored, so that it never
// overwrites the old stream's packets and the other drives' packets keep theirs. A restart of a
// drive is one event, whichever of its channels brings it.
//
// Ring layout. Packet n (the trend's number) of a channel lies at ring indexes base(n) to
// base(n) + 63 with base(n) = (n × 64 + shift) mod 1,280,000, computed in 64 bits for any 32-bit
// packet number. The shift is 0 after ClearAll; Linearize moves it, so that packets keep their
// place in the record hand-over and the intake after a rotation. Every packet slot of every
// channel carries the number of the packet it holds. When the newest packet moves on, every
// channel's slots that now stand for the newer packets and still hold a packet 20,000 older (a
// packet lost, a drive silent or behind) are emptied: no reader (curves, envelopes, read-outs,
// zoom, export, files) ever finds a sample that is not of the packet its position stands for,
// live or after the rotation at the end.
//
// Threads and locks. AddPacket runs on the communication library's oscilloscope thread (streamed
// drives) and on the user interface thread (polled drives); every other operation runs on the
// user interface thread, except the record writer and the page writer, which run on threads of
// their own. The trend lock guards the ring state (fill count, view position, samples per screen,
// packet numbers, the record state) together with the sample buffers, the envelopes and the
// per-channel counters of the channel set (nLastPacket, nMax, nMin, bMinMaxSet, nConnState)
// while an acquisition runs. AddPacket holds it for one packet; readers hold it only to copy what
// they need and compute and draw without it. No file is written and no drive is touched under it:
// neither the stream thread nor the writer threads ever reach a CMachine or the drive list (a
// drive deleted meanwhile would be read after it is freed); the connection states the intake
// needs are copied into the channels by the user interface thread (SetDriveConnState), and the
// drive parameters a record or a page converts by are taken on the user interface thread
// (TakeRecordTerms, WriteTrendFileLater).
#pragma once

#include "OsciChannelSet.h"
#include "TrendClock.h"
#include "TrendFileFormat.h"
#include "TrendRecordFiles.h"
#include "TrendRecords.h"

#include <CommuDefine.h>

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QPainter;

inline constexpr int TREND_RING_PACKETS = OSCI_RING_SAMPLES / OSCI_PACKET_SAMPLES; // 20,000
// A channel at most this many packets behind the newest one still holds the view back, and a
// record handed over waits for its packets before the record's samples are copied; a packet of a
// channel this far or less behind the channel's last one is a late duplicate and dropped; a jump
// back of more is a restarted stream.
inline constexpr int TREND_LAG_PACKETS = 30;
// Packets per record when the budget allows the whole ring.
inline constexpr int TREND_RECORD_PACKETS = 20000;
// The two envelope levels: min/max per 16 and per 256 samples. Both divide the ring
// (1,280,000 = 5,000 × 256), so a wrap never splits a block, and a packet covers 4 fine blocks.
inline constexpr int TREND_FINE_BLOCK = 16;
inline constexpr int TREND_COARSE_BLOCK = 256;
inline constexpr int TREND_FINE_BLOCKS = OSCI_RING_SAMPLES / TREND_FINE_BLOCK;     // 80,000
inline constexpr int TREND_COARSE_BLOCKS = OSCI_RING_SAMPLES / TREND_COARSE_BLOCK; // 5,000

// A rectangle in pixels, right and bottom exclusive as the drawing counts them.
struct tagTrendRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The smallest and largest sample of an envelope block; a block without samples has
// nMin > nMax. Missing samples never count.
struct tagTrendMinMax {
    int nMin = 0;
    int nMax = 0;
    bool IsEmpty() const { return nMin > nMax; }
};

// Ring indexes nOldest up to nNewest, both included, without crossing the ring's end.
struct tagTrendSpan {
    int nOldest = 0;
    int nNewest = -1;
};

// What the view hears from the trend on the user interface thread: a box zoom on a live view
// that followed the newest packet has paused it, as the pause command does.
class ITrendObserver {
public:
    virtual ~ITrendObserver() = default;
    virtual void OnTrendPaused() = 0;
};

// The record budget in megabytes; BeginRecordFile sets it to 4.0 per channel.
float GetTrendFileLimitMB();
void SetTrendFileLimitMB(float mb);

class CTrend {
public:
    // clock: where the start times come from; the system's local clock when null.
    explicit CTrend(ITrendClock* clock = nullptr);
    virtual ~CTrend();
    CTrend(const CTrend&) = delete;
    CTrend& operator=(const CTrend&) = delete;

    // Ends the record writer once every record handed over so far is written. The program calls
    // it before it ends; the destructor calls it too. Not with the trend lock held.
    void Shutdown();

    // --- intake ---

    // Stores one packet of 64 samples for channel body->wChannel (0..19); see Trend.cpp.
    void AddPacket(std::uint32_t n, const tagEthernetOscilloBody* body);
    // Puts a full ring in time order around the newest packet; the view goes to it.
    void Linearize();
    // Clears every sample, envelope and counter, the record state and the zoom.
    void ClearAll();
    // Every channel's last packet, maximum and minimum to 0 (its range is seeded again from its
    // next packet) and its zoom entry cleared; the set's note text cleared.
    void ResetMinMax();
    // Opens a new automatic record at packet n.
    void BeginRecordFile(std::uint32_t n);
    // At the end of an acquisition (user interface thread): hands the open record over, up to the
    // newest packet stored (with auto-save on), lets no record wait for lagging drives any more
    // and takes the drive parameters of every record not yet written, while the drives still
    // exist. It waits for nothing: the records are written on the writer thread.
    void FlushRecordFile();
    // Channel i's samples, packet numbers and envelopes cleared (OSCI_NO_SAMPLE): for a caller
    // that resets a channel while the trend keeps its data.
    void ClearChannelData(int i);
    // Channel i's whole ring rotated by count samples (1 to N - 1), to the left (every sample
    // moves count places towards index 0, the first ones go to the end) or to the right: its
    // curve moves earlier or later against the other channels. The envelopes follow.
    void RotateChannel(int i, int left, int count);
    // The envelopes of every channel built again from its samples, for a caller that filled
    // the buffers itself (a file reader).
    void RebuildEnvelopes();

    // --- record hand-over ---

    // The sink of the automatic records: the trend's own record-file sink from construction on,
    // another one, or null (records are not handed over). The writer thread starts with the first
    // record handed over or the first sink set; a sink that is replaced first gets every record
    // handed over to it. User interface thread, not with the trend lock held.
    void SetRecordSink(ITrendRecordSink* sink);
    // Waits until every record handed over so far has been written by the sink; a record that
    // still waits for lagging drives is copied as the rings hold it now. Takes the drive
    // parameters of the records first (user interface thread). Not with the trend lock held (the
    // writer needs it to copy).
    void WaitForRecords();
    // The same, but for the records that wait for lagging drives, which stay as they are.
    void WaitForSettledRecords();
    // Takes the drive parameters the records handed over convert by (conversion kinds 2, 4, 5 and
    // 6), for every record that has not got them: user interface thread only, where drives are
    // deleted. A record handed over asks for it through the drives' notify sink
    // (PostToUiThread); the writer writes no record before it has them.
    void TakeRecordTerms();
    // Drive number `drive` (1-based) is about to leave the project while its channels still hold
    // their samples (user interface thread; the trend hears it from the drive list itself): a
    // running automatic record that holds its channels is handed over now, every record still
    // waiting takes that drive's samples and every drive's parameters now.
    void ReleaseDrive(int drive);
    // Records handed over and not yet written.
    int GetPendingRecordCount() const;
    // At most `packets` packets per automatic record (0: the budget alone decides), from the next
    // record on: lets a test see records rotate without streaming for minutes.
    void SetRecordPacketCap(int packets);

    // --- automatic record files (TrendRecordFiles.cpp) ---

    // The path of a new record file: the auto-save folder (the project's folder when the setting
    // is empty), "/" and the local time as "%04d%02d%02d %02d%02d%02d.osc"; a name that exists
    // already gets "_2", "_3" ... before ".osc". Empty when there is no folder at all. Any thread.
    QString MakeRecordFileName();
    // True when more than 90 % of the disk holding the folder is in use; a failed query or a disk
    // of 0 megabytes counts as not almost full. Any thread.
    bool IsDiskAlmostFull(const QString& folder) const;
    // While the disk holding the folder is almost full, deletes the folder's automatic record
    // files, oldest name first, never `keep` (the file about to be written); stops when the disk
    // is no longer almost full or no record file is left. Returns the number deleted. Never under
    // the trend lock.
    int PurgeRecordFiles(const QString& folder, const QString& keep) const;
    // Writes one automatic record into a new record file, after making room on the disk: what the
    // trend's own record sink does on the writer thread. 0 when written, -1 otherwise.
    int WriteRecordFile(const tagTrendRecord& record);
    // Where the disk fill level comes from (null: the file system). Set before records are
    // written; the object must outlive the trend's writer.
    void SetDiskSpace(ITrendDiskSpace* disk) { m_disk.store(disk); }
    // The sink that writes record files, which is the one in force unless SetRecordSink chose
    // another.
    CTrendRecordFileSink* GetRecordFileSink() const { return m_fileSink.get(); }

    // --- trend files (TrendFiles.cpp; the bytes are TrendFileFormat.h's) ---

    // Writes record `record` (1-based) with the samples of ring indexes first to last (both
    // included; first > last wraps, first = last is one sample, last -1 none): record 1 as a new
    // file, a later one appended; with rewrite, record `record` of the file is written again.
    // 0 when written, -1 otherwise (and the file is as it was, but for a failed rewrite in place).
    int WriteTrendFile(const QString& path, int record, int first, int last, int rewrite);
    // An automatic record: record 1 of a new file from the hand-over copy alone (its channels,
    // samples, start time, period, time per screen, text and the rated values taken at the
    // hand-over; a drive named by its channels' names). 0 when written, -1 otherwise (the file is
    // then as it was). It touches no state of the trend and no drive: any thread.
    int WriteTrendFile(const QString& path, const tagTrendRecord& record);
    // The same write of ring indexes first to last as record `record` (never a rewrite), made on a
    // thread of its own so that the caller does not wait for a page of up to 100 megabytes to be
    // written and synced. What describes the page (channels, stamp, note, the rated values read
    // from the drives) is taken now; the samples are copied later, one channel per hold of the
    // trend lock, and anything that changes the rings meanwhile (a clear, a file read, a
    // rotation, a packet) first copies what the write has not taken yet: the page written is the
    // page as it was now. Writes queued this way are made in order. `done` gets the result (0 or
    // -1) on the writing thread. User interface thread, not with the trend lock held.
    void WriteTrendFileLater(const QString& path, int record, int first, int last, std::function<void(int)> done);
    // Page writes queued and not yet done.
    int GetPendingPageWrites() const;
    // Waits until every page write queued so far is done (closing, tests); ends a hold.
    void WaitForPageWrites();
    // While held, queued page writes do not start: lets a test or a benchmark catch one pending.
    void HoldPageWrites(bool hold);
    // The text with every line feed turned into a carriage return.
    static QString EncodeTextLine(const QString& text);
    // TREND_CHECK_OK or a TREND_CHECK_* failure; sets the record count from a trend file's header.
    int CheckTrendFile(const QString& path);
    // Checks the file, then reads record `record` into the channel set and the rings: the check's
    // code when it fails, 0 when read, -1 when reading failed (the oscilloscope is then empty).
    int ReadTrendFile(const QString& path, int record);
    // The same without the check: any first line, no channel inverted, the VQ610 rated values.
    int ReadTrendRecord(const QString& path, int record);
    // The record count of the last header read.
    int GetFileRecordCount() const;
    // Empties slots, channels, rings and counters before a file is read.
    void ResetForLoad();
    // Ties channel `channel` to the row of its model's signal table that carries the register
    // (and bit): 1 when bound, 0 otherwise.
    int BindChannelToSignal(const QString& model, const QString& version, int commType, int reg, int bit, int channel);
    static tagTrendTime ParseStartTimeText(const QString& text);
    static tagTrendTime ParseClockText(const QString& text);
    // The channel-set snapshot: 0 when written (or read), -1 otherwise.
    int WriteChannelSetFile(const QString& path);
    int ReadChannelSetFile(const QString& path);

    // --- state ---

    void SetRunState(int continuous, int paused);
    int IsContinuous() const;
    int IsPaused() const;
    void SetSamplesPerScreen(int samples);
    int GetSamplesPerScreen() const;
    void SetViewPos(int index);
    int GetViewPos() const;
    int GetFillCount() const;
    void SetChannelCount(int count);
    int GetChannelCount() const;
    int GetRecordedChannelCount() const;
    void SetStartTime(const QDateTime& time);
    QDateTime GetStartTime() const;
    void SetSamplePeriod(int ms);
    int GetSamplePeriod() const;
    void SetTimePerScreen(float seconds);
    float GetTimePerScreen() const;
    bool IsLoadingModelData() const;
    void SetLoadingModelData(bool on);
    // The connection state of drive number drive (1-based, MACHINE_STATE_*) copied into its
    // channels; the intake lets only channels of connected drives (state 0) move the view.
    void SetDriveConnState(int drive, int state);

    std::uint32_t GetLatestPacket() const;
    // The newest packet stored (the head): false when none is stored since the last clear.
    bool GetHeadPacket(std::uint32_t* packet) const;
    bool IsRecording() const;
    std::uint32_t GetRecordFirst() const;
    int GetRecordLimit() const;
    QDateTime GetRecordStartTime() const;
    // The ring index at which packet n begins.
    int PacketIndex(std::uint32_t n) const;

    // --- readers ---

    // The trend lock, for readers that copy several things that belong together.
    std::recursive_mutex& GetLock() const { return m_lock; }
    // The trend lock, taken once every record handed over has its samples: for operations that
    // rewrite samples (clearing, file readers). Not with the trend lock already held.
    std::unique_lock<std::recursive_mutex> LockForRewrite();
    // Copies count samples of channel i from ring index first on (wrapping at the ring's end);
    // returns the number copied (0 for a channel or index outside the ring).
    int CopySamples(int i, int first, int count, int* out) const;
    // Copies count envelope blocks of channel i, level 0 (16 samples) or 1 (256 samples), from
    // block first on (wrapping); returns the number copied.
    int CopyEnvelope(int i, int level, int first, int count, tagTrendMinMax* out) const;

    // --- text files (TrendCsv.cpp; user interface thread) ---

    // Exports the values of ring indexes first to last of every channel shown (first = last: one
    // value, first > last: wrapped, last -1: none) as comma-separated text in engineering units.
    // mode must be 1 and reserved 0. 0 when written, -1 otherwise (no file is left then).
    int WriteCsvFile(const QString& path, int mode, int first, int last, int reserved);
    // Imports a data file of an SD card: 0 when read, 1 when read but cut off where the rings
    // were full, -1 when the file cannot be opened, is of no known model or is damaged (the
    // oscilloscope is then empty and the loading mark cleared).
    int ReadSdCardCsv(const QString& path, int record);
    // Appends every non-empty piece of text between delimiters, then the non-empty rest.
    static void SplitText(const QString& text, const QString& delimiter, QStringList* pieces);

    // --- zoom (user interface thread) ---
    void SetZoomUndo(int value);
    int GetZoomUndo() const;
    void ClearSavedRange(int i);
    void SaveChannelRange(int i, int upper, int lower);
    // Zooms to the box (client coordinates, normalised, inside the plot): the samples it spans
    // and, for value channels, the value band it spans. 1 when zoomed; 0 when not (a box of
    // fewer than 3 samples is told to the user first).
    int ZoomToSelection(int left, int top, int right, int bottom);
    // Back to the view position and time per screen of before the first of the nested zooms.
    void UndoZoom();
    // The ring index of the plot column x pixels right of the plot's left edge, or -1.
    int PixelToSample(int x) const;
    // Channel i's value when (x, y) lies on its curve (0 to 2 pixels above it), else empty.
    QString FormatValueAtPoint(int i, int x, int y);
    void SetObserver(ITrendObserver* observer) { m_observer = observer; }

    // --- plot and cursors ---

    // The plot rectangle, as plain data until the drawing places it.
    void SetPlotRectData(const tagTrendRect& plot);
    tagTrendRect GetPlotRect() const { return m_rcPlot; }
    void SetPlotColumns(int columns) { m_nPlotColumns = columns; }
    int GetPlotColumns() const { return m_nPlotColumns; }
    // Cursor A's offset from the plot's left edge and cursor B's from its right edge; with
    // recompute, their fractions of the plot width and the ring indexes under them as well.
    void SetCursorOffsets(int offsetA, int offsetB, int recompute);
    int GetCursorAOffset() const { return m_nCursorA; }
    int GetCursorBOffset() const { return m_nCursorB; }
    float GetCursorAFraction() const { return m_fCursorA; }
    float GetCursorBFraction() const { return m_fCursorB; }
    bool CursorsCoincide() const { return m_bCursorsCoincide != 0; }
    tagTrendRect GetCursorAHandleRect() const;
    tagTrendRect GetCursorBHandleRect() const;
    void SetCursorSelection(int aSelected, int bSelected);
    int IsCursorASelected() const { return m_bCursorASelected; }
    int IsCursorBSelected() const { return m_bCursorBSelected; }
    void SetPrinting(int printing) { m_bPrinting = printing; }
    int IsPrinting() const { return m_bPrinting; }
    // The ring index under cursor A / B computed from the offsets (-1 where there is no data).
    int GetCursorASample() const;
    int GetCursorBSample() const;
    // The ring indexes stored at the last positioning (used while printing).
    int GetStoredCursorASample() const { return m_nCursorASample; }
    int GetStoredCursorBSample() const { return m_nCursorBSample; }
    void SetCursorASample(int index) { m_nCursorASample = index; }
    void SetCursorBSample(int index) { m_nCursorBSample = index; }
    // The ring index shown p pixels left of the plot's right edge, -1 where there is no data.
    int SampleAtColumn(int p) const;

    // --- read-outs (user interface thread); an empty text: nothing to show ---
    // Sample s of channel i as the cursor read-outs show a value.
    QString FormatSampleValue(int i, int s);
    QString FormatCursorAValue(int i);
    QString FormatCursorBValue(int i);
    QString FormatCursorDelta(int i);
    QString FormatLastValue(int i);
    QString FormatMaxValue(int i);
    QString FormatMinValue(int i);
    QString FormatCursorTimeDelta() const;
    QString FormatChannelUnit(int i) const;
    QString FormatChannelName(int i);
    QString FormatDriveConnState(int i) const;
    QString FormatDriveRunState(int i) const;

    // --- plot geometry, colours, display bounds and the drawing (user interface thread) ---

    // Stores the plot rectangle and the outer one (the view's client area or the printed page),
    // derives the axis strips beside the plot and moves the cursors to the same fractions of the
    // new width; the first layout (or one after a plot of zero width) puts A on the left and B on
    // the right edge.
    void SetPlotRect(int left, int top, int right, int bottom, int outerLeft, int outerTop, int outerRight,
                     int outerBottom);
    tagTrendRect GetOuterRect() const { return m_rcOuter; }
    tagTrendRect GetLeftAxisRect() const { return m_rcLeftAxis; }
    tagTrendRect GetRightAxisRect() const { return m_rcRightAxis; }
    void SetTextColor(COLORREF colour) { m_crText = colour; }
    void SetFrameColor(COLORREF colour) { m_crFrame = colour; }
    void SetGridColor(COLORREF colour) { m_crGrid = colour; }
    // The page colour, in which the cursor handles' strip is repainted.
    void SetPageColor(COLORREF colour) { m_crPage = colour; }
    COLORREF GetPageColor() const { return m_crPage; }
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetFrameColor() const { return m_crFrame; }
    COLORREF GetGridColor() const { return m_crGrid; }
    ITrendClock* GetClock() const { return m_clock; }
    // "%02d:%02d:%03d" of a time in seconds: minutes (not limited to 59), seconds, milliseconds.
    static QString FormatTime(float seconds);
    // The bounds channel i is drawn and scaled with: its zoom entry while a zoom is in force,
    // else its range. False (and nothing stored) for an index that names no channel.
    bool GetDisplayBounds(int i, int* upper, int* lower) const;
    static void DisplayBoundsOf(const tagOsciChannel& channel, const tagOsciZoomUndo& zoom, int i, int zoomActive,
                                int* upper, int* lower);
    // The zoom record of the channel set: back to its initial state, entry i saved, entry i
    // cleared.
    void ClearZoomRecord();
    void SetZoomEntry(int i, int upper, int lower);
    void ClearZoomEntry(int i);

    // The layers of the page, painted with the painter the view or the printout hands in (the
    // caller fills the background and leaves the painter's background colour and opaque mode set,
    // which the grid's gaps and the labels take). They keep no state and leave the painter as
    // they found it; they live in the drawing library (kivora_trend_draw).
    void DrawGrid(QPainter* dc);
    void DrawFrame(QPainter* dc, int draw);
    void DrawTimeAxis(QPainter* dc, int withCaption);
    void DrawValueAxes(QPainter* dc, int draw);
    void DrawCurves(QPainter* dc);
    // The cursor handles and lines; lines in NOT XOR, so that full 0 (a move between full
    // redraws) first removes the lines as last drawn.
    void DrawCursors(QPainter* dc, int full);
    // The printed legend: a header row at top + 10 and one row per used and shown channel.
    void DrawLegend(QPainter* dc, int top);
    // The end points of the cursor lines as last drawn: A top, A bottom, B top, B bottom.
    QPoint GetDrawnCursorPoint(int k) const { return k >= 0 && k < 4 ? m_ptDrawnCursor[k] : QPoint(); }

    // Each span of channel i reduced to the smallest and largest sample in it, missing samples
    // left out (an empty result where the span holds none), from the envelopes where whole blocks
    // lie inside the span and sample by sample at its ends. One hold of the trend lock per call:
    // callers pass a bounded number of spans. Returns the number of spans reduced.
    int ReduceSpans(int i, const tagTrendSpan* spans, int count, tagTrendMinMax* out) const;
    // The samples of channel i at count ring indexes, in one hold of the trend lock; an index
    // outside the ring reads as a missing sample. Returns the number read.
    int GatherSamples(int i, const int* indexes, int count, int* out) const;

private:
    friend struct TrendFileAccess; // the trend files (TrendFiles.cpp)

    // What the trend keeps per channel beside the channel set's sample buffer: the number of the
    // packet in every packet slot (-1: none) and the two envelope levels.
    struct ChannelRing {
        ChannelRing();
        void Clear();
        std::unique_ptr<std::int64_t[]> stamps;
        std::unique_ptr<tagTrendMinMax[]> fine;
        std::unique_ptr<tagTrendMinMax[]> coarse;
        // The channel set's clear count of the buffer the envelopes were last built from.
        unsigned clears = 0;
    };

    class DriveWatch;

    int BaseIndex(std::uint32_t n) const;
    int SlotOf(std::uint32_t n) const;
    void RestartStreamLocked(int c, std::uint32_t n);
    void EmptyStaleSlotsLocked(std::uint32_t from, std::uint32_t to);
    void BeginRecordLocked(std::uint32_t n);
    // final: no lagging drive is waited for (the acquisition ends).
    void HandOverLocked(std::uint32_t first, std::uint32_t last, bool final);
    void ReleaseSettledRecordsLocked();
    void SettleAllRecordsLocked();
    void StorePacketLocked(int c, std::uint32_t n, int base, const int* values);
    // The envelopes are a cache of the samples: readers that only look (const) bring them up to
    // date when the channel set has cleared the buffer behind the trend's back.
    void UpdateEnvelopeLocked(int c, int base, int count) const;
    void RebuildEnvelopeLocked(int c) const;
    // The coarse blocks first to last made again from the fine ones.
    void UpdateCoarseEnvelopeLocked(int c, int first, int last) const;
    void SyncEnvelopeLocked(int c) const;
    void ClearRingLocked(int c);
    std::uint32_t ViewPacketLocked(std::uint32_t n) const;
    void CopyChannelLocked(tagTrendRecord& record, int c) const;
    void CompletePendingCopiesLocked();
    // Copies aside every channel a queued page write has not taken yet (trend lock held).
    void CompletePageCopiesLocked();
    void PageWriterLoop();
    void WaitForWrites(bool settleAll);
    void WriterLoop();
    void StartWriter();
    int SampleAtColumnLocked(long long p) const;
    int LeftRightIndex(bool left);
    // The value text of channel i at the left (or right) cursor.
    QString FormatCursorValue(int i, bool left);
    // The text of channel i's maximum or minimum.
    QString FormatExtremeValue(int i, int tagOsciChannel::*extreme);
    int FindInBandLocked(int c, int first, int last, int low, int high, bool forward) const;

    mutable std::recursive_mutex m_lock;
    ITrendClock* m_clock;

    // Ring state.
    int m_nFillCount = 0;
    int m_bPaused = 0;
    int m_nChannelCount = 0;
    int m_bContinuous = 0;
    int m_nSamplesPerScreen = 0;
    int m_nViewPos = 0;
    QDateTime m_stStart;
    int m_nPacketPeriod = OSCI_PACKET_PERIOD;
    float m_fTimePerScreen = 0.0f;
    bool m_bLoadingModelData = false;
    int m_bZoomActive = 0;
    std::uint32_t m_nLatestPacket = 0;
    std::uint32_t m_nHead = 0; // the newest packet stored
    bool m_bHasHead = false;
    // Per channel: the trend's number of a packet minus the drive's (see the top of this file).
    std::uint32_t m_nOffset[OSCI_CHANNEL_COUNT] = {};
    int m_nShiftSlots = 0; // slot of packet n: (n mod 20,000 + shift) mod 20,000
    std::unique_ptr<ChannelRing[]> m_rings;

    // Automatic record.
    int m_bRecording = 0;
    std::uint32_t m_nRecordFirst = 0;
    // The open record is the run's first: a lagging drive's older packets still join it.
    bool m_bRecordReachesBack = false;
    int m_nRecordLimit = TREND_RECORD_PACKETS;
    int m_nRecordCap = 0; // 0: no cap
    QDateTime m_recordStart;

    // Record files: the sink in force by default, the disk-space source and the project folder,
    // which stands in for an empty auto-save folder (taken on the user interface thread when an
    // acquisition starts or a record is flushed; the writer thread reads the copy).
    std::unique_ptr<CTrendRecordFileSink> m_fileSink;
    std::atomic<ITrendDiskSpace*> m_disk{nullptr};
    mutable std::mutex m_folderLock;
    QString m_projectFolder;
    void TakeProjectFolder();

    // Trend files.
    int m_nFileRecordCount = 0;

    // Record writer. Lock order: trend lock, then the queue lock; the sink runs with neither. A
    // record stays in the queue until it is written.
    mutable std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::condition_variable m_writtenWake;
    std::deque<std::unique_ptr<tagTrendRecord>> m_queue;
    ITrendRecordSink* m_sink = nullptr;
    int m_nUnwritten = 0;              // handed over, not yet written
    std::uint64_t m_nWrittenCount = 0; // written since the trend was made
    bool m_bStopWriter = false;
    std::thread m_writer;
    // Records wait for lagging drives (trend lock): the oldest such record's last packet.
    bool m_bHeldBack = false;
    std::uint32_t m_nHeldBackLast = 0;
    // Page writer (WriteTrendFileLater). Lock order: trend lock, then the page lock; a page's
    // copies aside and the channels the writer has taken are guarded by the trend lock. A page
    // stays in the queue until it is written and its caller told.
    struct PageWrite;
    mutable std::mutex m_pageLock;
    std::condition_variable m_pageWake;
    std::condition_variable m_pageDone;
    std::deque<std::shared_ptr<PageWrite>> m_pages;
    bool m_bHoldPages = false;
    bool m_bStopPages = false;
    std::thread m_pageWriter;
    // A queued page has channels not yet taken (set under the trend lock).
    std::atomic<bool> m_bPageCopyPending{false};
    // Work the trend posts to the user interface thread (taking a record's drive parameters)
    // runs only while this lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    // Hears of drives that leave the project.
    std::unique_ptr<DriveWatch> m_driveWatch;

    // Plot and cursors (user interface thread).
    tagTrendRect m_rcPlot;
    int m_nPlotColumns = 0;
    int m_nCursorA = -1;
    int m_nCursorB = -1;
    float m_fCursorA = 0.0f;
    float m_fCursorB = 0.0f;
    int m_nCursorASample = -1;
    int m_nCursorBSample = -1;
    int m_bCursorsCoincide = 0;
    int m_bCursorASelected = 1;
    int m_bCursorBSelected = 0;
    int m_bPrinting = 0;
    QPoint m_ptDrawnCursor[4];
    ITrendObserver* m_observer = nullptr;

    // Page geometry and colours (user interface thread).
    tagTrendRect m_rcOuter;
    tagTrendRect m_rcLeftAxis;
    tagTrendRect m_rcRightAxis;
    COLORREF m_crText = 0;
    COLORREF m_crFrame = 0;
    COLORREF m_crGrid = 0;
    COLORREF m_crPage = 0;
};
