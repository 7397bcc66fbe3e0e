// Ethernet TCP transport: a client connection that is only opened and watched; nothing is sent
// on it and what arrives is discarded. The main program does not use it.
#pragma once

#include "CommuBase.h"

#include <atomic>

class CCommuEthernetTCP : public CCommuBase {
public:
    CCommuEthernetTCP(u32 dwIP, u16 wPort);
    ~CCommuEthernetTCP() override;

    // Starts a connect that completes on the receive thread; false when already connected.
    bool Connect() override;
    void Disconnect() override;
    bool SlaveSend(const u8* pData, int nLength);

protected:
    void ThreadProc_ReceiveNormal() override;
    void WriteFrame(const u8* pData, int nLength, u32 dwDest) override;

private:
    void CloseSocket();
    u32 m_dwIP;
    u16 m_wPort;
    std::atomic<int> m_fd{-1};
    bool m_bStarted = false;
};
