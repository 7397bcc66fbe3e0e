// What the trend tests share: a clock that moves only when told, packets with known samples, a
// channel set prepared channel by channel, and a record sink that keeps what it is given and can
// be held up.
#pragma once

#include "SoftSettings.h"
#include "Trend.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace trendtest {

constexpr int N = OSCI_RING_SAMPLES;
constexpr int P = OSCI_PACKET_SAMPLES;

class ManualClock : public ITrendClock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 3, 9), QTime(14, 5, 6, 789))) : now(std::move(start))
    {}
    QDateTime Now() const override
    {
        std::lock_guard<std::mutex> g(lock);
        return now;
    }
    void Set(QDateTime t)
    {
        std::lock_guard<std::mutex> g(lock);
        now = std::move(t);
    }

private:
    mutable std::mutex lock;
    QDateTime now;
};

// The sample k of packet n of channel c that the tests send: each packet unique in its ring slot
// and every sample of it telling where it came from.
inline std::uint16_t SampleOf(std::uint32_t n, int c, int k)
{
    return static_cast<std::uint16_t>((n * 7u + static_cast<std::uint32_t>(c) * 1009u + static_cast<std::uint32_t>(k)) %
                                      30000u);
}

inline tagEthernetOscilloBody Packet(int channel, std::uint32_t n)
{
    tagEthernetOscilloBody b{};
    b.wChannel = static_cast<std::uint16_t>(channel);
    b.wAddress = 0;
    for (int k = 0; k < P; ++k)
        b.wSample[k] = SampleOf(n, channel, k);
    return b;
}

inline tagEthernetOscilloBody FlatPacket(int channel, std::uint16_t value)
{
    tagEthernetOscilloBody b{};
    b.wChannel = static_cast<std::uint16_t>(channel);
    for (int k = 0; k < P; ++k)
        b.wSample[k] = value;
    return b;
}

inline void Feed(CTrend& trend, int channel, std::uint32_t first, std::uint32_t last)
{
    for (std::uint32_t n = first;; ++n) {
        const tagEthernetOscilloBody b = Packet(channel, n);
        trend.AddPacket(n, &b);
        if (n == last)
            break;
    }
}

inline std::vector<int> Samples(const CTrend& trend, int channel, int first, int count)
{
    std::vector<int> out(static_cast<size_t>(count));
    trend.CopySamples(channel, first, count, out.data());
    return out;
}

// The samples packet n of channel c must hold in the ring or a record.
inline std::vector<int> Expected(std::uint32_t n, int c)
{
    std::vector<int> out(P);
    for (int k = 0; k < P; ++k)
        out[static_cast<size_t>(k)] = SampleOf(n, c, k);
    return out;
}

inline std::vector<int> Gap() { return std::vector<int>(P, OSCI_NO_SAMPLE); }

// Back to the state after start-up: empty channels and slots, every flag off.
inline void ResetOsciState()
{
    GetOsciChannelSet()->ResetAll();
    GetOsciChannelSet()->zoomUndo.Clear();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        GetOsciChannelSlots()[s] = {};
    SetOsciFaultWaveMode(false);
    SetOsciFileView(false);
    SetDeletingDrives(false);
    SetOsciAutoSave(false);
}

// Channel c used by drive `drive` (connected), a value signal of register reg.
inline tagOsciChannel& UseChannel(int c, int drive = 1, int reg = 100, short scale = 1)
{
    COsciChannelSet* set = GetOsciChannelSet();
    tagOsciChannel& ch = set->aChannel[c];
    ch.bUsed = 1;
    ch.bShown = 1;
    ch.nKind = 0;
    ch.nDrive = drive;
    ch.nRegister = reg;
    ch.sScale = scale;
    ch.nConnState = 0;
    ch.nOrder = set->nChannelCount;
    ++set->nChannelCount;
    return ch;
}

// Keeps every record it is given; can hold the writer up until released.
class RecordingSink : public ITrendRecordSink {
public:
    void WriteRecord(const tagTrendRecord& record) override
    {
        std::unique_lock<std::mutex> g(lock);
        ++entered;
        wake.notify_all();
        wake.wait(g, [this] { return !held; });
        records.push_back(record);
    }
    void Hold()
    {
        std::lock_guard<std::mutex> g(lock);
        held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> g(lock);
            held = false;
        }
        wake.notify_all();
    }
    // Waits until the writer has come to the sink `count` times in all.
    void WaitEntered(int count)
    {
        std::unique_lock<std::mutex> g(lock);
        wake.wait(g, [&] { return entered >= count; });
    }
    std::vector<tagTrendRecord> Records()
    {
        std::lock_guard<std::mutex> g(lock);
        return records;
    }

private:
    std::mutex lock;
    std::condition_variable wake;
    bool held = false;
    int entered = 0;
    std::vector<tagTrendRecord> records;
};

// Puts the trend's own record-file sink back in force when it goes out of scope, so that a sink
// of the test's own is never used after it is gone.
class RestoreFileSink {
public:
    explicit RestoreFileSink(CTrend& trend) : m_trend(trend) {}
    ~RestoreFileSink() { m_trend.SetRecordSink(m_trend.GetRecordFileSink()); }
    RestoreFileSink(const RestoreFileSink&) = delete;
    RestoreFileSink& operator=(const RestoreFileSink&) = delete;

private:
    CTrend& m_trend;
};

// The trend's record-file sink, noting the packets and the thread of each record it writes.
class NotingFileSink : public CTrendRecordFileSink {
public:
    using CTrendRecordFileSink::CTrendRecordFileSink;
    void WriteRecord(const tagTrendRecord& record) override
    {
        {
            std::lock_guard<std::mutex> g(lock);
            ranges.emplace_back(record.nFirstPacket, record.nLastPacket);
            threads.push_back(std::this_thread::get_id());
        }
        CTrendRecordFileSink::WriteRecord(record);
    }
    std::mutex lock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::vector<std::thread::id> threads;
};

// Packet k of a record's channel c.
inline std::vector<int> RecordPacket(const tagTrendRecord& r, int c, int k)
{
    const auto& s = r.aSamples[c];
    return std::vector<int>(s.begin() + k * P, s.begin() + (k + 1) * P);
}

} // namespace trendtest
