/*
 * Plays the transport in memory for tests. A frame written is logged under m_mutex and then shown
 * to a responder, whose non-empty reply goes back through DeliverRecv before the write returns.
 * Connect and Disconnect switch one flag, the base thread and the link state together. The free
 * functions build replies, and MakeTask can tie a task to a CallbackLog, which stores a copy of
 * each run reported to it. Both classes release their mutex before calling test code.
 */
#include "FakeTransport.h"

#include "CommuFrame.h"

bool FakeTransport::Connect()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (m_connected)
            return false;
        m_connected = true;
    }
    SetCurCommuState(COMMU_CONNECTING);
    if (!CreateThread_Base())
        return false;
    SetCurCommuState(COMMU_CONNECTED);
    return true;
}

void FakeTransport::Disconnect()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Makes a repeated call harmless, which the destructor relies on after an explicit
        // Disconnect.
        if (!m_connected)
            return;
        m_connected = false;
    }
    ExitThread_Base();
    SetCurCommuState(COMMU_DISCONNECTED);
}

bool FakeTransport::ClearComBuf()
{
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_purges;
    return true;
}

void FakeTransport::SetResponder(Responder r)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_responder = std::move(r);
}

std::vector<FakeTransport::Frame> FakeTransport::Frames()
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames;
}

size_t FakeTransport::FrameCount()
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames.size();
}

int FakeTransport::Purges()
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_purges;
}

void FakeTransport::ThreadProc_ReceiveNormal()
{
    // Nothing arrives here; the loop just keeps the thread alive until exit, waking every 50 ms.
    while (!IsExiting())
        WaitExit(50);
}

void FakeTransport::WriteFrame(const u8* pData, int nLength, u32 dwDest)
{
    std::vector<u8> bytes(pData, pData + nLength);
    Responder responder;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_frames.push_back({bytes, dwDest});
        // Copied so it can run unlocked: a responder calling Frames() would otherwise lock m_mutex
        // twice.
        responder = m_responder;
    }
    if (responder) {
        std::vector<u8> answer = responder(bytes, dwDest);
        // On serial the peer is a fixed constant; otherwise the reply appears to come from the
        // frame's destination.
        if (!answer.empty())
            DeliverRecv(answer.data(), GetCommuType() == COMMU_SERIAL ? COMMU_PEER_SERIAL : dwDest,
                        static_cast<int>(answer.size()));
    }
}

std::vector<u8> RtuWithCrc(std::vector<u8> bytes)
{
    const u16 crc = GetCRC(bytes.data(), static_cast<int>(bytes.size()));
    bytes.push_back(static_cast<u8>(crc));
    bytes.push_back(static_cast<u8>(crc >> 8));
    return bytes;
}

std::vector<u8> RtuReadAnswer(u8 station, const std::vector<u16>& values)
{
    // The byte count is one byte, so 127 values (254) is the limit; 128 would wrap to 0.
    std::vector<u8> b{station, 3, static_cast<u8>(2 * values.size())};
    for (u16 v : values) {
        b.push_back(static_cast<u8>(v >> 8));
        b.push_back(static_cast<u8>(v));
    }
    return RtuWithCrc(b);
}

std::vector<u8> UdpAnswer(u8 cmd, u32 id, const std::vector<u8>& payload)
{
    std::vector<u8> b(16, 0);
    b[2] = cmd;
    b[3] = 1;
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = static_cast<u8>(id >> (8 * i));
        b[12 + i] = static_cast<u8>(static_cast<u32>(payload.size()) >> (8 * i));
    }
    b.insert(b.end(), payload.begin(), payload.end());
    // Comes last because the CRC covers everything from byte 2, including length and payload.
    const u16 crc = GetCRC(b.data() + 2, static_cast<int>(b.size()) - 2);
    b[0] = static_cast<u8>(crc);
    b[1] = static_cast<u8>(crc >> 8);
    return b;
}

void CallbackLog::Callback(void* pUser, int nID, u32 dwAddress, u8, int, int nCount, u16* pData, int nTag, enCommuType,
                           enCommuState, u8 byResult)
{
    auto* log = static_cast<CallbackLog*>(pUser);
    // A zero or negative count gives an empty data vector.
    Entry e{nID, dwAddress, nTag, byResult, std::vector<u16>(pData, pData + (nCount > 0 ? nCount : 0))};
    std::function<void(const Entry&)> hook;
    {
        std::lock_guard<std::mutex> g(log->mutex);
        log->entries.push_back(e);
        // The hook runs after the lock is gone, so it may call Count() or Copy().
        hook = log->onCall;
    }
    if (hook)
        hook(e);
}

tagTaskItem MakeTask(int type, int id, u8 fn, int reg, int count, u16 timeout, u8 retry, int period, CallbackLog* log,
                     u32 address)
{
    tagTaskItem t;
    t.nType = type;
    t.nID = id;
    t.byFunCode = fn;
    t.nRegister = reg;
    t.nCount = count;
    t.wTimeOut = timeout;
    t.byRetry = retry;
    t.nPeriod = period;
    t.dwAddress = address;
    if (log) {
        t.pCallBack = &CallbackLog::Callback;
        t.pUser = log;
    }
    return t;
}
