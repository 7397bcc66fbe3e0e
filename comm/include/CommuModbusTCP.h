// Modbus-TCP transport: one client connection to a drive. A connection the drive closes is
// reported as disconnected and opened again with growing pauses; every connect attempt is bounded.
#pragma once

#include "CommuBase.h"

#include <atomic>

class CCommuModbusTCP : public CCommuBase {
public:
    CCommuModbusTCP(u32 dwIP, u16 wPort, u16 wUnit);
    ~CCommuModbusTCP() override;

    bool Connect() override;
    void Disconnect() override;

    // 1 when port and unit are this transport's own, else 0.
    int IsExist(u16 wPort, u16 wUnit) const;
    u32 GetIP() const { return m_dwIP; }

    // Longest wait for one connect attempt.
    static void SetConnectTimeout(int ms);
    static constexpr int RECONNECT_FIRST_MS = 100;
    static constexpr int RECONNECT_MAX_MS = 5000;

protected:
    void ThreadProc_ReceiveNormal() override;
    void WriteFrame(const u8* pData, int nLength, u32 dwDest) override;

private:
    int ConnectSocket(); // connected descriptor or -1; gives up at the time limit or on exit
    void CloseSocket();

    u32 m_dwIP;
    u16 m_wPort;
    u16 m_wUnit;
    std::atomic<int> m_fd{-1};
    bool m_bConnected = false;
};
