#include "Trend.h"

#include "MachineDefs.h"
#include "MachineManager.h"
#include "SoftSettings.h"
#include "TrendShared.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace {

using trend_shared::N;
using trend_shared::P;
constexpr std::int64_t kNoPacket = -1;

std::atomic<float>& FileLimit()
{
    static std::atomic<float> limit{0.0f};
    return limit;
}

int* Buffer(int c) { return GetOsciSampleBuffers()[c]; }

using trend_shared::IsBitKind;

} // namespace

// Drives leave the project on the user interface thread, through the drive list: the trend takes
// what its records still need of a drive before it goes.
class CTrend::DriveWatch final : public IMachineListObserver {
public:
    explicit DriveWatch(CTrend* trend) : m_trend(trend) { GetMachineManager()->AddObserver(this); }
    ~DriveWatch() override { GetMachineManager()->RemoveObserver(this); }
    DriveWatch(const DriveWatch&) = delete;
    DriveWatch& operator=(const DriveWatch&) = delete;
    void OnMachineAdded(CMachineManager*, CMachine*) override {}
    void OnMachineRemoving(CMachineManager* list, CMachine* machine) override
    {
        for (int k = 0; k < list->GetMachineCount(); ++k)
            if (list->GetMachine(k) == machine)
                m_trend->ReleaseDrive(k + 1);
    }
    void OnMachineRemoved(CMachineManager*, CMachine*) override {}

private:
    CTrend* m_trend;
};

float GetTrendFileLimitMB() { return FileLimit().load(); }
void SetTrendFileLimitMB(float mb) { FileLimit().store(mb); }

CTrend::ChannelRing::ChannelRing()
    : stamps(std::make_unique<std::int64_t[]>(TREND_RING_PACKETS)),
      fine(std::make_unique<tagTrendMinMax[]>(TREND_FINE_BLOCKS)),
      coarse(std::make_unique<tagTrendMinMax[]>(TREND_COARSE_BLOCKS))
{
    Clear();
}

void CTrend::ChannelRing::Clear()
{
    OsciFill(stamps.get(), TREND_RING_PACKETS, kNoPacket);
    OsciFill(fine.get(), TREND_FINE_BLOCKS, tagTrendMinMax{INT_MAX, INT_MIN});
    OsciFill(coarse.get(), TREND_COARSE_BLOCKS, tagTrendMinMax{INT_MAX, INT_MIN});
}

CTrend::CTrend(ITrendClock* clock)
    : m_clock(clock ? clock : GetSystemTrendClock()), m_rings(std::make_unique<ChannelRing[]>(OSCI_CHANNEL_COUNT)),
      m_fileSink(std::make_unique<CTrendRecordFileSink>(this)), m_driveWatch(std::make_unique<DriveWatch>(this))
{
    // Records go into record files unless a caller chooses another sink; the writer thread starts
    // with the first record handed over.
    m_sink = m_fileSink.get();
    m_stStart = m_clock->Now();
    // The envelopes start from what the buffers hold; the channel set fills them with missing
    // samples when it is created, which must come first.
    GetOsciChannelSet();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
        RebuildEnvelopeLocked(c);
}

CTrend::~CTrend()
{
    m_driveWatch.reset();
    Shutdown();
}

void CTrend::Shutdown()
{
    std::thread pageWriter;
    {
        // Queued pages are written first, held or not.
        std::lock_guard<std::mutex> q(m_pageLock);
        m_bStopPages = true;
        m_bHoldPages = false;
        pageWriter = std::move(m_pageWriter);
    }
    m_pageWake.notify_all();
    if (pageWriter.joinable())
        pageWriter.join();
    std::thread writer;
    {
        // The writer may have been started by a hand-over on the stream thread, under this lock.
        std::lock_guard<std::mutex> q(m_queueLock);
        m_bStopWriter = true;
        writer = std::move(m_writer);
    }
    m_queueWake.notify_all();
    if (writer.joinable())
        writer.join();
}

// ---------------------------------------------------------------------------------------------
// Ring positions

int CTrend::SlotOf(std::uint32_t n) const
{
    return static_cast<int>((n % TREND_RING_PACKETS + static_cast<std::uint32_t>(m_nShiftSlots)) % TREND_RING_PACKETS);
}

int CTrend::BaseIndex(std::uint32_t n) const { return SlotOf(n) * P; }

int CTrend::PacketIndex(std::uint32_t n) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return BaseIndex(n);
}

// ---------------------------------------------------------------------------------------------
// Intake

void CTrend::AddPacket(std::uint32_t n, const tagEthernetOscilloBody* body)
{
    if (!body)
        return;
    const int c = body->wChannel;
    if (c >= OSCI_CHANNEL_COUNT)
        return;
    std::uint16_t words[P];
    std::memcpy(words, body->wSample, sizeof(words));
    const bool autoSave = GetOsciAutoSave();
    const bool faultWave = IsOsciFaultWaveMode();

    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Tested under the lock: once the deleting side has held the lock after raising the flag, no
    // packet touches the channels it renumbers.
    if (IsDeletingDrives())
        return;
    // A page still being written keeps what the rings held when it was queued.
    if (m_bPageCopyPending.load(std::memory_order_relaxed))
        CompletePageCopiesLocked();
    COsciChannelSet* set = GetOsciChannelSet();
    tagOsciChannel& ch = set->aChannel[c];
    m_nLatestPacket = n;

    // A packet behind the channel's last one is a late duplicate, unless it lies so far back
    // that the drive's stream must have started again; so does a packet older than anything the
    // ring holds.
    std::uint32_t t = n + m_nOffset[c];
    const std::uint32_t last = static_cast<std::uint32_t>(ch.nLastPacket);
    const bool behind = t < last;
    const bool restart = (behind && last - t > static_cast<std::uint32_t>(TREND_LAG_PACKETS)) ||
                         (m_bHasHead && t < m_nHead && m_nHead - t >= static_cast<std::uint32_t>(TREND_RING_PACKETS));
    if (restart) {
        RestartStreamLocked(c, n);
        t = n + m_nOffset[c];
    }

    if (autoSave) {
        if (!m_bRecording) {
            BeginRecordLocked(t);
            m_bRecordReachesBack = true;
        } else if (restart) {
            // One hand-over per restart: the drive's other channels follow the new offset.
            if (m_bHasHead)
                HandOverLocked(m_nRecordFirst, m_nHead, false);
            BeginRecordLocked(t);
        } else if (t >= m_nRecordFirst && t - m_nRecordFirst >= static_cast<std::uint32_t>(m_nRecordLimit - 1)) {
            // Whole packets from the record's first to the one before t; t opens the next.
            HandOverLocked(m_nRecordFirst, t - 1, false);
            BeginRecordLocked(t);
        } else if (m_bRecordReachesBack && t < m_nRecordFirst &&
                   m_nRecordFirst - t <= static_cast<std::uint32_t>(TREND_LAG_PACKETS + 1)) {
            // The first record of a run begins with the first packet that came; a drive that
            // lags behind sends the packets of the same moments after it.
            m_nRecordFirst = t;
        }
    }
    if (behind && !restart)
        return;

    if (m_bHasHead && t > m_nHead)
        EmptyStaleSlotsLocked(m_nHead + 1, t);
    const int base = BaseIndex(t);
    int values[P];
    if (IsBitKind(ch.nKind) && !faultWave) {
        // Every bit channel of the same register and drive takes its own bit of each word.
        for (int j = 0; j < OSCI_CHANNEL_COUNT; ++j) {
            tagOsciChannel& o = set->aChannel[j];
            const bool member =
                j == c || (o.bUsed && IsBitKind(o.nKind) && o.nDrive == ch.nDrive && o.nRegister == ch.nRegister);
            if (!member)
                continue;
            const int bit = o.nBit & 15;
            for (int k = 0; k < P; ++k)
                values[k] = (words[k] >> bit) & 1;
            o.nLastPacket = static_cast<int>(t);
            StorePacketLocked(j, t, base, values);
        }
    } else {
        // During a fault-waveform upload a bit channel stores the whole register word too.
        for (int k = 0; k < P; ++k)
            values[k] =
                ch.sScale < 0 ? static_cast<int>(static_cast<std::int16_t>(words[k])) : static_cast<int>(words[k]);
        ch.nLastPacket = static_cast<int>(t);
        StorePacketLocked(c, t, base, values);
    }
    if (!m_bHasHead || t > m_nHead) {
        m_nHead = t;
        m_bHasHead = true;
    }

    const std::uint32_t m = ViewPacketLocked(t);
    if (!m_bPaused)
        m_nViewPos = BaseIndex(m) + P - 1;
    if (m_nFillCount < N)
        m_nFillCount = static_cast<int>(std::min<std::uint64_t>((static_cast<std::uint64_t>(m) + 1) * P, N));
    if (m_bHeldBack)
        ReleaseSettledRecordsLocked();
}

// The stream of channel c's drive started again with packet n: the drive's channels go on right
// after the newest packet stored (or at n when none is).
void CTrend::RestartStreamLocked(int c, std::uint32_t n)
{
    const std::uint32_t next = m_bHasHead ? m_nHead + 1 : n;
    const std::uint32_t offset = next - n;
    const COsciChannelSet* set = GetOsciChannelSet();
    const int drive = set->aChannel[c].nDrive;
    for (int j = 0; j < OSCI_CHANNEL_COUNT; ++j)
        if (j == c || (drive > 0 && set->aChannel[j].nDrive == drive))
            m_nOffset[j] = offset;
}

// The newest packet moves on to `to`: the slots of the packets `from` to `to` are emptied in every
// channel where they still hold an older packet, so that no reader takes it for the new one.
void CTrend::EmptyStaleSlotsLocked(std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t count = std::min<std::uint32_t>(to - from + 1, TREND_RING_PACKETS);
    for (std::uint32_t p = to - count + 1;; ++p) {
        const int slot = SlotOf(p);
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            std::int64_t& stamp = m_rings[c].stamps[slot];
            if (stamp == kNoPacket)
                continue;
            stamp = kNoPacket;
            std::fill_n(Buffer(c) + slot * P, P, OSCI_NO_SAMPLE);
            UpdateEnvelopeLocked(c, slot * P, P);
        }
        if (p == to)
            break;
    }
}

// The packet shown at the right edge: the last packet of the first live channel, lowered to
// that of any live channel at most TREND_LAG_PACKETS behind n.
std::uint32_t CTrend::ViewPacketLocked(std::uint32_t n) const
{
    const COsciChannelSet* set = GetOsciChannelSet();
    std::uint32_t m = 0;
    for (int j = 0; j < OSCI_CHANNEL_COUNT; ++j) {
        const tagOsciChannel& o = set->aChannel[j];
        if (o.bUsed && o.nDrive > 0 && o.nConnState == MACHINE_STATE_CONNECTED) {
            m = static_cast<std::uint32_t>(o.nLastPacket);
            break;
        }
    }
    for (int j = 0; j < OSCI_CHANNEL_COUNT; ++j) {
        const tagOsciChannel& o = set->aChannel[j];
        if (o.nDrive <= 0 || o.nConnState != MACHINE_STATE_CONNECTED)
            continue;
        const std::uint32_t lp = static_cast<std::uint32_t>(o.nLastPacket);
        if (n - lp <= static_cast<std::uint32_t>(TREND_LAG_PACKETS) && lp < m)
            m = lp;
    }
    return m;
}

void CTrend::StorePacketLocked(int c, std::uint32_t n, int base, const int* values)
{
    tagOsciChannel& o = GetOsciChannelSet()->aChannel[c];
    if (!o.bMinMaxSet) {
        o.nMax = o.nMin = values[0];
        o.bMinMaxSet = 1;
    }
    int lo = o.nMin;
    int hi = o.nMax;
    for (int k = 0; k < P; ++k) {
        lo = std::min(lo, values[k]);
        hi = std::max(hi, values[k]);
    }
    o.nMin = lo;
    o.nMax = hi;
    std::memcpy(Buffer(c) + base, values, sizeof(int) * P);
    m_rings[c].stamps[base / P] = n;
    UpdateEnvelopeLocked(c, base, P);
}

void CTrend::UpdateEnvelopeLocked(int c, int base, int count) const
{
    ChannelRing& r = m_rings[c];
    const int* buf = Buffer(c);
    const int firstFine = base / TREND_FINE_BLOCK;
    const int lastFine = (base + count - 1) / TREND_FINE_BLOCK;
    for (int b = firstFine; b <= lastFine; ++b) {
        tagTrendMinMax mm{INT_MAX, INT_MIN};
        const int* s = buf + b * TREND_FINE_BLOCK;
        for (int k = 0; k < TREND_FINE_BLOCK; ++k) {
            if (s[k] == OSCI_NO_SAMPLE)
                continue;
            mm.nMin = std::min(mm.nMin, s[k]);
            mm.nMax = std::max(mm.nMax, s[k]);
        }
        r.fine[b] = mm;
    }
    constexpr int perCoarse = TREND_COARSE_BLOCK / TREND_FINE_BLOCK;
    UpdateCoarseEnvelopeLocked(c, firstFine / perCoarse, lastFine / perCoarse);
}

void CTrend::UpdateCoarseEnvelopeLocked(int c, int first, int last) const
{
    ChannelRing& r = m_rings[c];
    constexpr int perCoarse = TREND_COARSE_BLOCK / TREND_FINE_BLOCK;
    for (int cb = first; cb <= last; ++cb) {
        tagTrendMinMax mm{INT_MAX, INT_MIN};
        const tagTrendMinMax* f = r.fine.get() + cb * perCoarse;
        for (int k = 0; k < perCoarse; ++k) {
            mm.nMin = std::min(mm.nMin, f[k].nMin);
            mm.nMax = std::max(mm.nMax, f[k].nMax);
        }
        r.coarse[cb] = mm;
    }
}

void CTrend::RebuildEnvelopeLocked(int c) const
{
    m_rings[c].clears = GetOsciSampleClears(c);
    UpdateEnvelopeLocked(c, 0, N);
}

void CTrend::SyncEnvelopeLocked(int c) const
{
    if (m_rings[c].clears != GetOsciSampleClears(c))
        RebuildEnvelopeLocked(c);
}

void CTrend::ClearRingLocked(int c)
{
    OsciFill(Buffer(c), N, OSCI_NO_SAMPLE);
    m_rings[c].Clear();
    m_rings[c].clears = GetOsciSampleClears(c);
}

void CTrend::ClearChannelData(int i)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT)
        return;
    auto guard = LockForRewrite();
    ClearRingLocked(i);
}

void CTrend::RotateChannel(int i, int left, int count)
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || count <= 0 || count >= N)
        return;
    auto guard = LockForRewrite();
    int* buf = Buffer(i);
    if (left)
        std::rotate(buf, buf + count, buf + N);
    else
        std::rotate(buf, buf + (N - count), buf + N);
    RebuildEnvelopeLocked(i);
}

void CTrend::RebuildEnvelopes()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
        RebuildEnvelopeLocked(c);
}

void CTrend::Linearize()
{
    // Records find their packets by number wherever the rotation puts them: no record waits.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_nFillCount != N || !m_bHasHead)
        return;
    CompletePageCopiesLocked();
    m_stStart = m_clock->Now().addMSecs(-static_cast<qint64>(m_nPacketPeriod) * TREND_RING_PACKETS);
    // The oldest packet the ring can hold follows the newest one: the ring turns by that many
    // packets to begin with it. The fine envelopes turn with the samples (a packet is whole fine
    // blocks); the coarse ones, which a turn may split, are made again from the fine ones.
    const int turn = (SlotOf(m_nHead) + 1) % TREND_RING_PACKETS;
    constexpr int finePerPacket = P / TREND_FINE_BLOCK;
    int* scratch = Buffer(OSCI_SCRATCH_BUFFER);
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
        ChannelRing& r = m_rings[c];
        int* buf = Buffer(c);
        // A channel that holds no packet of the run is all gap: nothing to turn.
        if (std::all_of(r.stamps.get(), r.stamps.get() + TREND_RING_PACKETS,
                        [](std::int64_t stamp) { return stamp == kNoPacket; })) {
            ClearRingLocked(c);
            continue;
        }
        const bool envelopesHold = r.clears == GetOsciSampleClears(c);
        // Moves the first `turn` packets behind the others, copying the smaller part aside.
        const size_t head = static_cast<size_t>(turn) * P;
        const size_t tail = static_cast<size_t>(N) - head;
        if (head > 0 && head <= tail) {
            std::memcpy(scratch, buf, sizeof(int) * head);
            std::memmove(buf, buf + head, sizeof(int) * tail);
            std::memcpy(buf + tail, scratch, sizeof(int) * head);
        } else if (head > tail) {
            std::memcpy(scratch, buf + head, sizeof(int) * tail);
            std::memmove(buf + tail, buf, sizeof(int) * head);
            std::memcpy(buf, scratch, sizeof(int) * tail);
        }
        std::rotate(r.stamps.get(), r.stamps.get() + turn, r.stamps.get() + TREND_RING_PACKETS);
        std::rotate(r.fine.get(), r.fine.get() + turn * finePerPacket, r.fine.get() + TREND_FINE_BLOCKS);
        // Each slot keeps its samples only when it holds the packet that belongs there; anything
        // else becomes a gap.
        for (int k = 0; k < TREND_RING_PACKETS; ++k) {
            const std::uint32_t expected = m_nHead - static_cast<std::uint32_t>(TREND_RING_PACKETS - 1 - k);
            if (r.stamps[k] == static_cast<std::int64_t>(expected))
                continue;
            r.stamps[k] = kNoPacket;
            std::fill_n(buf + k * P, P, OSCI_NO_SAMPLE);
            std::fill_n(r.fine.get() + k * finePerPacket, finePerPacket, tagTrendMinMax{INT_MAX, INT_MIN});
        }
        if (envelopesHold)
            UpdateCoarseEnvelopeLocked(c, 0, TREND_COARSE_BLOCKS - 1);
        else
            RebuildEnvelopeLocked(c);
    }
    m_nShiftSlots = static_cast<int>((TREND_RING_PACKETS - 1 + TREND_RING_PACKETS - m_nHead % TREND_RING_PACKETS) %
                                     TREND_RING_PACKETS);
    m_nViewPos = N - 1;
}

void CTrend::ClearAll()
{
    {
        auto guard = LockForRewrite();
        m_nViewPos = 0;
        m_nFillCount = 0;
        m_bRecording = 0;
        m_bHasHead = false;
        m_nHead = 0;
        m_nShiftSlots = 0;
        std::fill(std::begin(m_nOffset), std::end(m_nOffset), 0u);
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
            ClearRingLocked(c);
    }
    ResetMinMax();
    SetZoomUndo(0);
    GetOsciChannelSet()->zoomUndo.Clear();
}

void CTrend::ResetMinMax()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i) {
        tagOsciChannel& c = set->aChannel[i];
        c.nLastPacket = 0;
        c.nMax = 0;
        c.nMin = 0;
        // Seeded again from the next packet, so the range never includes the 0 set here.
        c.bMinMaxSet = 0;
        ClearSavedRange(i);
    }
    set->szText.clear();
}

// ---------------------------------------------------------------------------------------------
// Automatic record

void CTrend::BeginRecordFile(std::uint32_t n)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    BeginRecordLocked(n);
}

void CTrend::BeginRecordLocked(std::uint32_t n)
{
    const int count = std::clamp(GetOsciChannelSet()->nChannelCount, 0, OSCI_CHANNEL_COUNT);
    // The ring's size in megabytes against the budget of 4 MB per channel, in single precision.
    const float ringMB = static_cast<float>(count * 5120000) / 1048576.0f;
    const float budget = static_cast<float>(count) * 4.0f;
    SetTrendFileLimitMB(budget);
    if (budget >= ringMB)
        m_nRecordLimit = TREND_RECORD_PACKETS;
    else
        m_nRecordLimit = static_cast<int>(budget / ringMB * static_cast<float>(TREND_RECORD_PACKETS));
    if (m_nRecordCap > 0)
        m_nRecordLimit = std::min(m_nRecordLimit, std::max(2, m_nRecordCap));
    m_nRecordFirst = n;
    m_bRecordReachesBack = false;
    m_bRecording = 1;
    m_recordStart = m_clock->Now();
}

void CTrend::FlushRecordFile()
{
    const bool handOver = !IsDeletingDrives() && GetOsciAutoSave();
    if (handOver)
        TakeProjectFolder();
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (handOver && m_bRecording && m_bHasHead)
            HandOverLocked(m_nRecordFirst, m_nHead, true);
        // No packet of this acquisition comes any more: nothing waits for lagging drives.
        SettleAllRecordsLocked();
    }
    // Whatever happened to the setting meanwhile, the records still waiting take their drive
    // parameters now, while the drives exist.
    TakeRecordTerms();
}

// ---------------------------------------------------------------------------------------------
// Accessors

void CTrend::SetRunState(int continuous, int paused)
{
    // The project's folder, where records go without an auto-save folder, as the acquisition
    // starts: the writer thread may not reach the project itself.
    if (continuous)
        TakeProjectFolder();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bContinuous = continuous;
    m_bPaused = paused;
}

int CTrend::IsContinuous() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_bContinuous;
}

int CTrend::IsPaused() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_bPaused;
}

void CTrend::SetSamplesPerScreen(int samples)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nSamplesPerScreen = samples;
}

int CTrend::GetSamplesPerScreen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nSamplesPerScreen;
}

void CTrend::SetViewPos(int index)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nViewPos = index;
}

int CTrend::GetViewPos() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nViewPos;
}

int CTrend::GetFillCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nFillCount;
}

void CTrend::SetChannelCount(int count)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nChannelCount = count;
}

int CTrend::GetChannelCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nChannelCount;
}

int CTrend::GetRecordedChannelCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return GetOsciChannelSet()->nChannelCount;
}

void CTrend::SetStartTime(const QDateTime& time)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_stStart = time;
}

QDateTime CTrend::GetStartTime() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_stStart;
}

void CTrend::SetSamplePeriod(int ms)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nPacketPeriod = ms;
}

int CTrend::GetSamplePeriod() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nPacketPeriod;
}

void CTrend::SetTimePerScreen(float seconds)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_fTimePerScreen = seconds;
}

float CTrend::GetTimePerScreen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_fTimePerScreen;
}

bool CTrend::IsLoadingModelData() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_bLoadingModelData;
}

void CTrend::SetLoadingModelData(bool on)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_bLoadingModelData = on;
}

void CTrend::SetDriveConnState(int drive, int state)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        if (set->aChannel[i].nDrive == drive)
            set->aChannel[i].nConnState = state;
}

std::uint32_t CTrend::GetLatestPacket() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nLatestPacket;
}

bool CTrend::GetHeadPacket(std::uint32_t* packet) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (packet)
        *packet = m_nHead;
    return m_bHasHead;
}

bool CTrend::IsRecording() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_bRecording != 0;
}

std::uint32_t CTrend::GetRecordFirst() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nRecordFirst;
}

int CTrend::GetRecordLimit() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nRecordLimit;
}

QDateTime CTrend::GetRecordStartTime() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_recordStart;
}

void CTrend::SetZoomUndo(int value)
{
    m_bZoomActive = value;
    GetOsciChannelSet()->zoomUndo.nMarker = value;
}

int CTrend::GetZoomUndo() const { return m_bZoomActive; }

void CTrend::ClearSavedRange(int i) { GetOsciChannelSet()->zoomUndo.ClearEntry(i); }

// ---------------------------------------------------------------------------------------------
// Readers

int CTrend::CopySamples(int i, int first, int count, int* out) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || first < 0 || first >= N || count <= 0 || !out)
        return 0;
    count = std::min(count, N);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const int* buf = Buffer(i);
    const int head = std::min(count, N - first);
    std::memcpy(out, buf + first, sizeof(int) * static_cast<size_t>(head));
    if (count > head)
        std::memcpy(out + head, buf, sizeof(int) * static_cast<size_t>(count - head));
    return count;
}

int CTrend::CopyEnvelope(int i, int level, int first, int count, tagTrendMinMax* out) const
{
    if (i < 0 || i >= OSCI_CHANNEL_COUNT || (level != 0 && level != 1) || !out || count <= 0)
        return 0;
    const int blocks = level == 0 ? TREND_FINE_BLOCKS : TREND_COARSE_BLOCKS;
    if (first < 0 || first >= blocks)
        return 0;
    count = std::min(count, blocks);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    SyncEnvelopeLocked(i);
    const tagTrendMinMax* src = level == 0 ? m_rings[i].fine.get() : m_rings[i].coarse.get();
    const int head = std::min(count, blocks - first);
    std::copy_n(src + first, head, out);
    std::copy_n(src, count - head, out + head);
    return count;
}

// ---------------------------------------------------------------------------------------------
// Plot and cursors

void CTrend::SetPlotRectData(const tagTrendRect& plot) { m_rcPlot = plot; }

void CTrend::SetCursorOffsets(int offsetA, int offsetB, int recompute)
{
    m_nCursorA = offsetA;
    m_nCursorB = offsetB;
    m_bCursorsCoincide = static_cast<long long>(offsetA) + offsetB == m_rcPlot.right - m_rcPlot.left;
    if (!recompute)
        return;
    const float w = static_cast<float>(m_nPlotColumns - 1);
    if (w != 0.0f) {
        m_fCursorA = static_cast<float>(offsetA) / w;
        m_fCursorB = static_cast<float>(offsetB) / w;
    } else {
        m_fCursorA = 0.0f;
        m_fCursorB = 0.0f;
    }
    m_nCursorASample = GetCursorASample();
    m_nCursorBSample = GetCursorBSample();
}

tagTrendRect CTrend::GetCursorAHandleRect() const
{
    const int x = m_rcPlot.left + m_nCursorA;
    return {x - 4, m_rcPlot.top - 12, x + 4, m_rcPlot.top};
}

tagTrendRect CTrend::GetCursorBHandleRect() const
{
    const int x = m_rcPlot.right - m_nCursorB;
    return {x - 4, m_rcPlot.top - 12, x + 4, m_rcPlot.top};
}

void CTrend::SetCursorSelection(int aSelected, int bSelected)
{
    m_bCursorASelected = aSelected;
    m_bCursorBSelected = bSelected;
}
