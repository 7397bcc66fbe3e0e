// The automatic recording's hand-over. When a record is rotated or flushed, the stream thread
// (or the user interface thread) hands over only what describes the record: its first and last
// packet, a copy of the channel records and its own start time. The trend's writer thread then
// copies the record's samples out of the rings, one channel per hold of the trend lock, and
// passes the whole record to a sink, which writes it without any lock held.
#pragma once

#include "OsciChannelSet.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

struct tagTrendRecord {
    // Whole packets nFirstPacket to nLastPacket, both included (at most one ring of them), in the
    // trend's own numbering (CTrend::AddPacket).
    std::uint32_t nFirstPacket = 0;
    std::uint32_t nLastPacket = 0;
    QDateTime stStart;           // the record's own start time (local)
    int nPacketPeriod = 0;       // milliseconds per packet
    float fTimePerScreen = 0.0f; // seconds across the plot when the record was handed over
    int nChannelCount = 0;       // the channel set's count when the record was handed over
    QString szText;              // the set's note text
    // The channel records as they were at the hand-over; their sample and signal-row pointers
    // are null. Conversion terms name drive parameters that only the user interface thread may
    // read (ReadOsciTermValue).
    tagOsciChannel aChannel[OSCI_CHANNEL_COUNT];
    // Samples of every channel used at the hand-over, oldest first: PacketCount() × 64 values.
    // A packet the ring no longer held when it was copied (overwritten, never received) is a gap
    // of OSCI_NO_SAMPLE; no other packet's samples ever stand in for it.
    std::vector<int> aSamples[OSCI_CHANNEL_COUNT];
    // Channel c's samples have been copied out of the rings (under the trend lock).
    bool aCopied[OSCI_CHANNEL_COUNT] = {};
    // No drive within the lag rule is still behind the record's last packet (or the acquisition
    // ended): its samples may be copied (the trend's queue lock).
    bool bReady = false;
    // The rated values of the channels whose conversion reads a drive parameter (kinds 2, 4, 5 and
    // 6), taken on the user interface thread when the record was handed over (the queue lock). The
    // writer writes no record before (unless the trend shuts down, when a channel's own fRated
    // stands in): it never reads a drive itself.
    float aTermRated[OSCI_CHANNEL_COUNT] = {};
    bool bTermsRead = false;

    int PacketCount() const { return static_cast<int>(nLastPacket - nFirstPacket) + 1; }
    // A used channel converts by a drive parameter.
    bool NeedsTerms() const;
    int SampleCount() const { return PacketCount() * OSCI_PACKET_SAMPLES; }
};

// The rated value a channel of conversion kind 2, 4, 5 or 6 scales with: its drive parameter, with
// the term's factor, over the parameter's scale. False (and out untouched) for other kinds and
// when the parameter cannot be read. Where ReadOsciTermValue may be called.
bool ReadTrendTermRated(const tagOsciChannel& channel, float* out);

// Receives the records of the automatic recording, on the trend's writer thread, one at a time,
// in the order they were handed over. It runs without the trend lock: it may take as long as a
// file write takes, and the intake goes on meanwhile.
class ITrendRecordSink {
public:
    virtual ~ITrendRecordSink() = default;
    virtual void WriteRecord(const tagTrendRecord& record) = 0;
};
