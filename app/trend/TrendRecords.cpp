// The automatic recording's hand-over and its writer thread.
//
// A rotation happens on the stream thread inside AddPacket. Writing a record there (tens of
// megabytes, maybe a purge of old files first) would stall the stream past the socket's buffer
// and freeze the window waiting for the lock; so the stream thread only hands the record's
// description over. A drive that lags behind the others (within the lag rule) still sends
// packets of the record after the hand-over: the record waits until every such drive has sent
// its last packet, or has fallen out of the rule, or the acquisition ends. The writer thread
// then copies the samples of one channel per hold of the trend lock, well before the ring
// overwrites them (a record spans 16,383 packets of the 20,000 the ring holds, which leaves
// 3,617 packets, almost two minutes), and passes the record to the sink without any lock.
// Packets are found by their number, so a rotation of the ring in between (Linearize) moves
// nothing out from under a record, and a packet the ring no longer holds becomes a gap.
//
// The rated values of channels that convert by a drive parameter are taken on the user
// interface thread, the only one that may read a drive (drives are deleted there): the
// hand-over asks it through the drives' notify sink, the end of the acquisition and a drive
// that leaves the project take them at once. The writer waits for them and never reads a drive;
// nothing on the user interface thread ever waits for the writer's file work.
#include "Trend.h"

#include "MachineDefs.h"
#include "MachineNotify.h"
#include "SoftSettings.h"
#include "TrendShared.h"

#include <algorithm>
#include <cstring>

namespace {

using trend_shared::P;

// a is later than b in a numbering that may wrap.
bool After(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

} // namespace

void CTrend::HandOverLocked(std::uint32_t first, std::uint32_t last, bool final)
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
        record->aTermRated[c] = record->aChannel[c].fRated;
    }
    // Only the user interface thread may read drive parameters.
    record->bTermsRead = !record->NeedsTerms();
    record->bReady = final;
    const bool askTerms = !record->bTermsRead;
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        if (!m_sink || m_bStopWriter)
            return;
        m_queue.push_back(std::move(record));
        ++m_nUnwritten;
        StartWriter();
    }
    if (!final && !m_bHeldBack) {
        m_bHeldBack = true;
        m_nHeldBackLast = last;
    }
    if (m_bHeldBack)
        ReleaseSettledRecordsLocked();
    m_queueWake.notify_all();
    if (askTerms) {
        const std::weak_ptr<int> alive = m_alive;
        PostToUiThread([this, alive] {
            if (alive.lock())
                TakeRecordTerms();
        });
    }
}

// The records whose packets every drive within the lag rule has delivered may be copied (trend
// lock held). A drive that is not connected, or further behind the newest packet than the rule
// allows, is not waited for. A drive that keeps TREND_LAG_PACKETS behind is one more behind
// whenever the newest packet has come and its own of that round not yet: it is waited for still.
void CTrend::ReleaseSettledRecordsLocked()
{
    const COsciChannelSet* set = GetOsciChannelSet();
    std::uint32_t reached = m_nHead;
    for (int j = 0; j < OSCI_CHANNEL_COUNT; ++j) {
        const tagOsciChannel& o = set->aChannel[j];
        if (!o.bUsed || o.nDrive <= 0 || o.nConnState != MACHINE_STATE_CONNECTED)
            continue;
        const std::uint32_t lp = static_cast<std::uint32_t>(o.nLastPacket);
        if (m_nHead - lp <= static_cast<std::uint32_t>(TREND_LAG_PACKETS + 1) && After(reached, lp))
            reached = lp;
    }
    if (After(m_nHeldBackLast, reached))
        return;
    bool released = false;
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        m_bHeldBack = false;
        for (auto& record : m_queue) {
            if (record->bReady)
                continue;
            if (After(record->nLastPacket, reached)) {
                m_bHeldBack = true;
                m_nHeldBackLast = record->nLastPacket;
                break;
            }
            record->bReady = true;
            released = true;
        }
    }
    if (released)
        m_queueWake.notify_all();
}

// No record waits for lagging drives any more (trend lock held).
void CTrend::SettleAllRecordsLocked()
{
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        for (auto& record : m_queue)
            if (!record->bReady) // a record being written is ready, and only read meanwhile
                record->bReady = true;
        m_bHeldBack = false;
    }
    m_queueWake.notify_all();
}

// Copies the record's packets of channel c out of its ring (trend lock held).
void CTrend::CopyChannelLocked(tagTrendRecord& record, int c) const
{
    record.aSamples[c].resize(static_cast<size_t>(record.SampleCount()));
    const int* buf = GetOsciSampleBuffers()[c];
    const std::int64_t* stamps = m_rings[c].stamps.get();
    int* out = record.aSamples[c].data();
    const int packets = record.PacketCount();
    for (int k = 0; k < packets; ++k, out += P) {
        const std::uint32_t n = record.nFirstPacket + static_cast<std::uint32_t>(k);
        const int slot = SlotOf(n);
        if (stamps[slot] == static_cast<std::int64_t>(n))
            std::memcpy(out, buf + slot * P, sizeof(int) * P);
        else
            std::fill_n(out, P, OSCI_NO_SAMPLE);
    }
    record.aCopied[c] = true;
}

// Copies, right now, every channel of every record handed over that has not been copied yet
// (trend lock held): what a clear or a file read is about to wipe. The records then wait for no
// lagging drive.
void CTrend::CompletePendingCopiesLocked()
{
    CompletePageCopiesLocked();
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        for (auto& record : m_queue) {
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
                if (record->aChannel[c].bUsed && !record->aCopied[c])
                    CopyChannelLocked(*record, c);
            if (!record->bReady)
                record->bReady = true;
        }
        m_bHeldBack = false;
    }
    m_queueWake.notify_all();
}

std::unique_lock<std::recursive_mutex> CTrend::LockForRewrite()
{
    std::unique_lock<std::recursive_mutex> lock(m_lock);
    CompletePendingCopiesLocked();
    return lock;
}

void CTrend::ReleaseDrive(int drive)
{
    if (drive <= 0)
        return;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const COsciChannelSet* set = GetOsciChannelSet();
        bool holds = false;
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
            holds = holds || (set->aChannel[c].bUsed && set->aChannel[c].nDrive == drive);
        // The drive's packets of the running record go into a record now: its channels are
        // dropped once it is gone.
        if (holds && m_bContinuous && m_bRecording && m_bHasHead && GetOsciAutoSave()) {
            HandOverLocked(m_nRecordFirst, m_nHead, false);
            BeginRecordLocked(m_nHead + 1);
        }
        std::lock_guard<std::mutex> q(m_queueLock);
        for (auto& record : m_queue)
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
                if (record->aChannel[c].bUsed && record->aChannel[c].nDrive == drive && !record->aCopied[c])
                    CopyChannelLocked(*record, c);
    }
    TakeRecordTerms();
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

void CTrend::WaitForWrites(bool settleAll)
{
    // Only the records that may be written now are waited for; one handed over meanwhile is not.
    std::uint64_t target = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (settleAll)
            SettleAllRecordsLocked();
        std::lock_guard<std::mutex> q(m_queueLock);
        target = m_nWrittenCount;
        for (const auto& record : m_queue) {
            if (!record->bReady)
                break;
            ++target;
        }
    }
    // The records waited for must not wait for this thread.
    TakeRecordTerms();
    std::unique_lock<std::mutex> q(m_queueLock);
    m_writtenWake.wait(q, [&] { return m_nWrittenCount >= target; });
}

void CTrend::WaitForRecords() { WaitForWrites(true); }

void CTrend::WaitForSettledRecords() { WaitForWrites(false); }

int CTrend::GetPendingRecordCount() const
{
    std::lock_guard<std::mutex> q(m_queueLock);
    return m_nUnwritten;
}

void CTrend::WriterLoop()
{
    for (;;) {
        // The record at the front stays in the queue until it is written: a drive that leaves
        // meanwhile still finds it and gives it its samples and parameters.
        tagTrendRecord* record = nullptr;
        ITrendRecordSink* sink = nullptr;
        {
            std::unique_lock<std::mutex> q(m_queueLock);
            m_queueWake.wait(q, [this] { return m_bStopWriter || (!m_queue.empty() && m_queue.front()->bReady); });
            if (m_queue.empty())
                return; // stopped, and every record is written
            record = m_queue.front().get();
            sink = m_sink;
            // From here on the others only read it, also when the trend shuts down.
            record->bReady = true;
        }
        // One channel per hold of the trend lock, so the intake goes on in between.
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            if (!record->aChannel[c].bUsed)
                continue;
            std::lock_guard<std::recursive_mutex> t(m_lock);
            if (!record->aCopied[c])
                CopyChannelLocked(*record, c);
        }
        {
            // Shutting down without them, the channels' own rated values stand in.
            std::unique_lock<std::mutex> q(m_queueLock);
            m_queueWake.wait(q, [&] { return record->bTermsRead || m_bStopWriter; });
            record->bTermsRead = true;
        }
        if (sink)
            sink->WriteRecord(*record);
        {
            std::lock_guard<std::mutex> q(m_queueLock);
            m_queue.pop_front();
            --m_nUnwritten;
            ++m_nWrittenCount;
        }
        m_writtenWake.notify_all();
    }
}

void CTrend::TakeRecordTerms()
{
    bool taken = false;
    {
        std::lock_guard<std::mutex> q(m_queueLock);
        for (auto& record : m_queue) {
            if (record->bTermsRead)
                continue;
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
                const tagOsciChannel& ch = record->aChannel[c];
                if (ch.bUsed)
                    ReadTrendTermRated(ch, &record->aTermRated[c]);
            }
            record->bTermsRead = true;
            taken = true;
        }
    }
    if (taken)
        m_queueWake.notify_all();
}
