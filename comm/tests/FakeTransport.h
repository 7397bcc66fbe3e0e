// A stand-in transport for manager tests: records every frame handed over, lets the test feed
// answers, and can answer by itself, inside the send, like a drive on the line.
#pragma once

#include "CommuBase.h"
#include "CommuManage.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class FakeTransport : public CCommuBase {
public:
    struct Frame {
        std::vector<u8> bytes;
        u32 dest;
    };
    // Called on the sending thread for every frame; returns the answer to deliver (empty: none).
    using Responder = std::function<std::vector<u8>(const std::vector<u8>&, u32 dest)>;

    explicit FakeTransport(enCommuType type) : CCommuBase(type) {}
    ~FakeTransport() override { Disconnect(); }

    bool Connect() override;
    void Disconnect() override;
    bool ClearComBuf() override;

    void SetResponder(Responder r);
    void SetLinkState(enCommuState s) { SetCurCommuState(s); }
    void Inject(const std::vector<u8>& bytes, u32 peer = COMMU_PEER_SERIAL)
    {
        DeliverRecv(bytes.data(), peer, static_cast<int>(bytes.size()));
    }
    void InjectOscillo(const std::vector<u8>& bytes, u32 peer)
    {
        DeliverOscillo(bytes.data(), peer, static_cast<int>(bytes.size()));
    }

    std::vector<Frame> Frames();
    size_t FrameCount();
    int Purges();

protected:
    void ThreadProc_ReceiveNormal() override;
    void WriteFrame(const u8* pData, int nLength, u32 dwDest) override;

private:
    std::mutex m_mutex;
    std::vector<Frame> m_frames;
    Responder m_responder;
    int m_purges = 0;
    bool m_connected = false;
};

// Waits (polling) until pred holds or a generous limit passes; the limit only keeps a broken
// test from hanging, it is never what a test checks.
inline bool WaitUntil(const std::function<bool()>& pred, int limitMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// Lets the manager's manage thread run for a while so that a test can check nothing happened.
inline void LetRun(int ms = 30) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Answers and requests as a drive would build them.
std::vector<u8> RtuReadAnswer(u8 station, const std::vector<u16>& values);
std::vector<u8> RtuWithCrc(std::vector<u8> bytes);
std::vector<u8> UdpAnswer(u8 cmd, u32 id, const std::vector<u8>& payload);

// Every finished run as the callback saw it.
struct CallbackLog {
    struct Entry {
        int nID;
        u32 dwAddress;
        int nTag;
        u8 byResult;
        std::vector<u16> data;
    };
    std::mutex mutex;
    std::vector<Entry> entries;
    std::function<void(const Entry&)> onCall; // runs in the callback, with the manager's lock held

    size_t Count()
    {
        std::lock_guard<std::mutex> g(mutex);
        return entries.size();
    }
    std::vector<Entry> Copy()
    {
        std::lock_guard<std::mutex> g(mutex);
        return entries;
    }
    static void Callback(void* pUser, int nID, u32 dwAddress, u8, int, int nCount, u16* pData, int nTag, enCommuType,
                         enCommuState, u8 byResult);
};

tagTaskItem MakeTask(int type, int id, u8 fn, int reg, int count, u16 timeout = 100, u8 retry = 1, int period = 0,
                     CallbackLog* log = nullptr, u32 address = 1);

// Reaches the manager's lists for tests that need to look at or arrange queued tasks.
class CCommuManageTestAccess {
public:
    static std::vector<tagTaskItem> List(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        m.DrainInbox();
        std::vector<tagTaskItem> out;
        for (auto& q : m.m_lists[list])
            out.push_back(q.item);
        return out;
    }
    static void Append(CCommuManage& m, const tagTaskItem& t)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        CCommuManage::TaskList node(1);
        node.front().item = t;
        node.front().qwSerial = m.m_qwNextSerial++;
        m.Enqueue(node);
    }
    // The moves the manage thread makes, for tests that rearrange the lists as it would.
    static void MoveFrontToBack(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        if (!m.m_lists[list].empty())
            m.MoveToBack(list, m.m_lists[list].begin());
    }
    static void EraseFront(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        if (!m.m_lists[list].empty())
            m.EraseTask(list, m.m_lists[list].begin());
    }
    // The front task as a run leaves it when it is over: its callback is due.
    static void MarkFrontFinished(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        if (!m.m_lists[list].empty())
            m.m_lists[list].front().item.nState = TASK_STATE_FINISHED;
    }
    // The front task as the send step leaves it: sent at the given time, waiting for its answer.
    static void MarkFrontSent(CCommuManage& m, int list, int nLastTime)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        if (m.m_lists[list].empty())
            return;
        m.SetLastTime(list, m.m_lists[list].begin(), nLastTime);
        m.m_lists[list].front().item.nState = TASK_STATE_WAITING;
    }
};
