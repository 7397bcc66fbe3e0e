// The automatic recording's hand-over and its writer thread.
//
// A rotation happens on the stream thread inside AddPacket. Writing a record there (tens of
// megabytes, maybe a purge of old files first) would stall the stream past the socket's buffer
// and freeze the window waiting for the lock; so the stream thread only hands the record's
// description over. The writer thread copies the samples of one channel per hold of the trend
// lock, well before the ring overwrites them (a record spans 16,383 packets of the 20,000 the
// ring holds, which leaves 3,617 packets, almost two minutes), and passes the record to the
// sink without any lock. Packets are found by their number, so a rotation of the ring in
// between (Linearize) moves nothing out from under a record, and a packet the ring no longer
// holds becomes a gap.
#include "Trend.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int P = OSCI_PACKET_SAMPLES;

} // namespace

void CTrend::HandOverLocked(std::uint32_t first, std::uint32_t last)
{
    if (last < first)
        return;
    // A record never spans more than the ring holds.
    if (last - first >= static_cast<std::uint32_t>(TREND_RING_PACKETS))
        first = last - static_cast<std::uint32_t>(TREND_RING_PACKETS - 1);
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        if (!m_sink || m_bStopWriter)
            return;
    }
    auto record = std::make_unique<tagTrendRecord>();
    record->nFirstPacket = first;
    record->nLastPacket = last;
    record->nEpoch = m_nEpoch;
    record->stStart = m_recordStart;
    record->nPacketPeriod = m_nPacketPeriod;
    record->fTimePerScreen = m_fTimePerScreen;
    const COsciChannelSet* set = GetOsciChannelSet();
    record->nChannelCount = set->nChannelCount;
    record->szText = set->szText;
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
        record->aChannel[c] = set->aChannel[c];
        // The writer thread must not reach into rings or signal tables that may change meanwhile.
        record->aChannel[c].pSamples = nullptr;
        record->aChannel[c].pSignal = nullptr;
    }
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        if (!m_sink || m_bStopWriter)
            return;
        m_queue.push_back(std::move(record));
        ++m_nUnwritten;
        StartWriter();
    }
    m_queueWake.notify_all();
}

// Copies the record's packets of channel c out of its ring (trend lock held, samples sized).
void CTrend::CopyChannelLocked(tagTrendRecord& record, int c) const
{
    const int* buf = GetOsciSampleBuffers()[c];
    const std::int64_t* stamps = m_rings[c].stamps.get();
    int* out = record.aSamples[c].data();
    const int packets = record.PacketCount();
    for (int k = 0; k < packets; ++k, out += P) {
        const std::uint32_t n = record.nFirstPacket + static_cast<std::uint32_t>(k);
        const int slot = SlotOf(n);
        if (stamps[slot] == ((static_cast<std::int64_t>(record.nEpoch) << 32) | n))
            std::memcpy(out, buf + slot * P, sizeof(int) * P);
        else
            std::fill_n(out, P, OSCI_NO_SAMPLE);
    }
}

// Copies, right now, every record handed over whose samples have not been copied yet (trend lock
// held, no copy of the writer in progress): what a clear or a rotation is about to move or wipe.
void CTrend::CompletePendingCopiesLocked()
{
    std::lock_guard<std::mutex> q(m_queueLock);
    for (auto& record : m_queue) {
        if (record->bCopied)
            continue;
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            if (!record->aChannel[c].bUsed)
                continue;
            record->aSamples[c].resize(static_cast<size_t>(record->SampleCount()));
            CopyChannelLocked(*record, c);
        }
        record->bCopied = true;
    }
}

std::unique_lock<std::recursive_mutex> CTrend::LockForRewrite()
{
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    m_copyDone.wait(lock, [this] { return !m_bCopying; });
    CompletePendingCopiesLocked();
    return lock;
}

void CTrend::StartWriter()
{
    if (!m_writer.joinable())
        m_writer = std::thread(&CTrend::WriterLoop, this);
}

void CTrend::SetRecordSink(ITrendRecordSink* sink)
{
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        if (sink == m_sink)
            return;
    }
    // The records handed over to the old sink are written to it before it is let go.
    WaitForRecords();
    std::lock_guard<std::mutex> q(m_queueLock);
    m_sink = sink;
    if (sink && !m_bStopWriter)
        StartWriter();
}

void CTrend::WaitForRecords()
{
    std::unique_lock<std::mutex> q(m_queueLock);
    m_writtenWake.wait(q, [this] { return m_nUnwritten == 0; });
}

int CTrend::GetPendingRecordCount() const
{
    std::lock_guard<std::mutex> q(m_queueLock);
    return m_nUnwritten;
}

void CTrend::WriterLoop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> q(m_queueLock);
            m_queueWake.wait(q, [this] { return m_bStopWriter || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopped, and every record is written
        }
        // The record leaves the queue under the trend lock: a clear or a rotation then either
        // finds it in the queue and copies it itself, or waits until this copy is done.
        std::unique_ptr<tagTrendRecord> record;
        ITrendRecordSink* sink = nullptr;
        bool copy = false;
        {
            std::lock_guard<std::recursive_mutex> t(m_lock);
            std::lock_guard<std::mutex> q(m_queueLock);
            record = std::move(m_queue.front());
            m_queue.pop_front();
            sink = m_sink;
            m_bWriterReadsTerms = !record->bTermsRead && record->NeedsTerms();
            copy = !record->bCopied;
            if (copy)
                m_bCopying = true;
        }
        if (copy) {
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
                if (!record->aChannel[c].bUsed)
                    continue;
                record->aSamples[c].resize(static_cast<size_t>(record->SampleCount()));
                std::lock_guard<std::recursive_mutex> t(m_lock);
                CopyChannelLocked(*record, c);
            }
            {
                std::lock_guard<std::recursive_mutex> t(m_lock);
                record->bCopied = true;
                m_bCopying = false;
            }
            m_copyDone.notify_all();
        }
        if (sink)
            sink->WriteRecord(*record);
        record.reset();
        {
            std::lock_guard<std::mutex> q(m_queueLock);
            --m_nUnwritten;
            m_bWriterReadsTerms = false;
        }
        m_writtenWake.notify_all();
    }
}

// At the end of an acquisition (user interface thread): the drive parameters of every record still
// waiting are read now, while the drives are certain to exist, and a record whose writing reads
// them itself is waited for; so no record reads a drive that the user interface deletes later.
void CTrend::ResolveRecordTerms()
{
    std::unique_lock<std::mutex> q(m_queueLock);
    for (auto& record : m_queue) {
        if (record->bTermsRead)
            continue;
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            const tagOsciChannel& ch = record->aChannel[c];
            record->aTermRated[c] = ch.fRated;
            if (ch.bUsed)
                ReadTrendTermRated(ch, &record->aTermRated[c]);
        }
        record->bTermsRead = true;
    }
    m_writtenWake.wait(q, [this] { return !m_bWriterReadsTerms; });
}
