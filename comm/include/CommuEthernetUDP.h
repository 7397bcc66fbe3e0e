// UDP transport: a data socket on which requests go out and answers come back, and an
// oscilloscope socket on which the drives stream sampled signals; three threads.
#pragma once

#include "CommuBase.h"

#include <atomic>
#include <thread>
#include <vector>

class CCommuEthernetUDP : public CCommuBase {
public:
    // Both sockets bind to dwBindAddr (host order) at their ports; by default to the process-wide
    // bind address, which is any local address unless SetDefaultBindAddress changed it.
    CCommuEthernetUDP(u16 wDataPort, u16 wOscilloPort);
    CCommuEthernetUDP(u16 wDataPort, u16 wOscilloPort, u32 dwBindAddr);
    ~CCommuEthernetUDP() override;

    bool Connect() override;
    void Disconnect() override;

    // 1 when both ports are this transport's own, else 0.
    int IsExist(u16 wDataPort, u16 wOscilloPort) const;
    // Remote address of frames handed over without one of their own.
    void SetIPAddr(u32 dwIP) { m_dwRemoteIP.store(dwIP); }

    static void SetDefaultBindAddress(u32 dwBindAddr);
    static u32 GetDefaultBindAddress();

protected:
    void ThreadProc_ReceiveNormal() override;
    void WriteFrame(const u8* pData, int nLength, u32 dwDest) override;

private:
    void ThreadProc_ReceiveOscillo();
    void CloseSockets();

    u16 m_wDataPort;
    u16 m_wOscilloPort;
    u32 m_dwBindAddr;
    std::atomic<u32> m_dwRemoteIP{0};
    int m_dataSocket = -1;
    int m_oscilloSocket = -1;
    std::thread m_oscilloThread;
    std::vector<u8> m_oscilloBuf; // allocated once; the stream is handed over in place
    bool m_bConnected = false;
};
