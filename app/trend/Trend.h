// The oscilloscope's plot engine, its data side: each channel's sample buffer as a ring of 20,000
// packets of 64 samples, the one way samples come in (AddPacket, for streamed and polled drives
// alike), the alignment of the visible window to the slowest live channel, the rotation of a
// full ring into time order, min/max envelopes for drawing, the automatic recording's record
// hand-over with its writer thread, the cursor state, and the read-outs the channel list and the
// printed legend show.
//
// Ring layout. Packet n of a channel lies at ring indexes base(n) to base(n) + 63 with
// base(n) = (n × 64 + shift) mod 1,280,000, computed in 64 bits for any 32-bit packet number.
// The shift is 0 after ClearAll; Linearize moves it, so that packets keep their place in the
// record hand-over and the intake after a rotation. Every packet slot of every channel carries
// the number of the packet it holds, and the generation of the stream (counted up when a stream
// starts again and reuses its numbers), so a slot that holds another packet (older, from before
// a restart, never received) is never taken for the packet asked for.
//
// Threads and locks. AddPacket runs on the communication library's oscilloscope thread (streamed
// drives) and on the user interface thread (polled drives); every other operation runs on the
// user interface thread, except the record writer, which runs on a thread of its own. The trend
// lock guards the ring state (fill count, view position, samples per screen, packet numbers, the
// record state) together with the sample buffers, the envelopes and the per-channel counters of
// the channel set (nLastPacket, nMax, nMin, bMinMaxSet, nConnState) while an acquisition runs.
// AddPacket holds it for one packet; readers hold it only to copy what they need and compute and
// draw without it. No file is written and no drive is touched under it: the stream thread never
// reaches a CMachine or the drive list (a drive deleted meanwhile would be read after it is
// freed); the connection states it needs are copied into the channels by the user interface
// thread (SetDriveConnState).
#pragma once

#include "OsciChannelSet.h"
#include "TrendClock.h"
#include "TrendRecords.h"

#include <CommuDefine.h>

#include <QDateTime>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

inline constexpr int TREND_RING_PACKETS = OSCI_RING_SAMPLES / OSCI_PACKET_SAMPLES;   // 20,000
// A channel at most this many packets behind the newest one still holds the view back; a packet
// of a channel this far or less behind the channel's last one is a late duplicate and dropped; a
// jump back of more is a restarted stream.
inline constexpr int TREND_LAG_PACKETS = 30;
// Packets per record when the budget allows the whole ring.
inline constexpr int TREND_RECORD_PACKETS = 20000;
// The two envelope levels: min/max per 16 and per 256 samples. Both divide the ring
// (1,280,000 = 5,000 × 256), so a wrap never splits a block, and a packet covers 4 fine blocks.
inline constexpr int TREND_FINE_BLOCK = 16;
inline constexpr int TREND_COARSE_BLOCK = 256;
inline constexpr int TREND_FINE_BLOCKS = OSCI_RING_SAMPLES / TREND_FINE_BLOCK;       // 80,000
inline constexpr int TREND_COARSE_BLOCKS = OSCI_RING_SAMPLES / TREND_COARSE_BLOCK;   // 5,000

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
    // Hands the open record over, up to the newest packet stored.
    void FlushRecordFile();
    // Channel i's samples, packet numbers and envelopes cleared (OSCI_NO_SAMPLE): for a caller
    // that resets a channel while the trend keeps its data.
    void ClearChannelData(int i);
    // The envelopes of every channel built again from its samples, for a caller that filled
    // the buffers itself (a file reader).
    void RebuildEnvelopes();

    // --- record hand-over ---

    // The sink of the automatic records (null: records are not handed over). The writer thread
    // starts with the first sink; a sink that is replaced first gets every record handed over to
    // it. User interface thread, not with the trend lock held.
    void SetRecordSink(ITrendRecordSink* sink);
    // Waits until every record handed over so far has been written by the sink. Not with the
    // trend lock held (the writer needs it to copy).
    void WaitForRecords();
    // Records handed over and not yet written.
    int GetPendingRecordCount() const;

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
    // The trend lock, taken once no record copy is in progress and every record handed over has
    // its samples: for operations that move or rewrite samples (rotation, clearing, file
    // readers). Not with the trend lock already held.
    std::unique_lock<std::recursive_mutex> LockForRewrite();
    // Copies count samples of channel i from ring index first on (wrapping at the ring's end);
    // returns the number copied (0 for a channel or index outside the ring).
    int CopySamples(int i, int first, int count, int* out) const;
    // Copies count envelope blocks of channel i, level 0 (16 samples) or 1 (256 samples), from
    // block first on (wrapping); returns the number copied.
    int CopyEnvelope(int i, int level, int first, int count, tagTrendMinMax* out) const;

    // --- zoom state used here ---
    void SetZoomUndo(int value);
    int GetZoomUndo() const;
    void ClearSavedRange(int i);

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

private:
    // What the trend keeps per channel beside the channel set's sample buffer: the number of the
    // packet in every packet slot (-1: none) and the two envelope levels.
    struct ChannelRing {
        ChannelRing();
        void Clear();
        std::unique_ptr<std::int64_t[]> stamps;
        std::unique_ptr<tagTrendMinMax[]> fine;
        std::unique_ptr<tagTrendMinMax[]> coarse;
    };

    int BaseIndex(std::uint32_t n) const;
    std::int64_t Stamp(std::uint32_t n) const;
    int SlotOf(std::uint32_t n) const;
    void BeginRecordLocked(std::uint32_t n);
    void HandOverLocked(std::uint32_t first, std::uint32_t last);
    void StorePacketLocked(int c, std::uint32_t n, int base, const int* values);
    void UpdateEnvelopeLocked(int c, int base, int count);
    void RebuildEnvelopeLocked(int c);
    void ClearRingLocked(int c);
    std::uint32_t ViewPacketLocked(std::uint32_t n) const;
    void CopyChannelLocked(tagTrendRecord& record, int c) const;
    void CompletePendingCopiesLocked();
    void WriterLoop();
    void StartWriter();
    int SampleAtColumnLocked(long long p) const;
    int LeftRightIndex(bool left);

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
    std::uint32_t m_nHead = 0;          // the newest packet stored
    std::uint32_t m_nEpoch = 0;         // the stream generation, one more at every restart
    bool m_bHasHead = false;
    int m_nShiftSlots = 0;              // slot of packet n: (n mod 20,000 + shift) mod 20,000
    std::unique_ptr<ChannelRing[]> m_rings;
    std::unique_ptr<std::int64_t[]> m_scratchStamps;

    // Automatic record.
    int m_bRecording = 0;
    std::uint32_t m_nRecordFirst = 0;
    int m_nRecordLimit = TREND_RECORD_PACKETS;
    QDateTime m_recordStart;

    // Record writer. Lock order: trend lock, then the queue lock; the sink runs with neither.
    mutable std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::condition_variable m_writtenWake;
    std::deque<std::unique_ptr<tagTrendRecord>> m_queue;
    ITrendRecordSink* m_sink = nullptr;
    int m_nUnwritten = 0;               // handed over, not yet written
    bool m_bStopWriter = false;
    std::thread m_writer;
    bool m_bCopying = false;            // the writer copies a record (trend lock)
    std::condition_variable_any m_copyDone;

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
};
