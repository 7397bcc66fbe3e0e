// The constructors that make a manager's own transport from the settings of its link.
#include "CommuEthernetTCP.h"
#include "CommuEthernetUDP.h"
#include "CommuManage.h"
#include "CommuModbusTCP.h"
#include "CommuSerial.h"

CCommuManage::CCommuManage(u16 wDataPort, u16 wOscilloPort)
    : m_type(COMMU_ETHERNET_UDP), m_transport(std::make_unique<CCommuEthernetUDP>(wDataPort, wOscilloPort))
{
    Init();
}

// The last u16 is unnamed and has no effect; address and port alone describe this link.
CCommuManage::CCommuManage(u32 dwIP, u16 wPort, u16)
    : m_type(COMMU_ETHERNET_TCP), m_transport(std::make_unique<CCommuEthernetTCP>(dwIP, wPort))
{
    Init();
}

// The address arrives signed and is cast back to u32, which keeps its bits: one of 0x80000000 or
// above comes in negative and still reaches the transport unchanged.
CCommuManage::CCommuManage(int nIP, u16 wPort, u16 wUnit, u16)
    : m_type(COMMU_MODBUS_TCP), m_transport(std::make_unique<CCommuModbusTCP>(static_cast<u32>(nIP), wPort, wUnit))
{
    Init();
}

CCommuManage::CCommuManage(const tagSerialInfo& info)
    : m_type(COMMU_SERIAL), m_transport(std::make_unique<CCommuSerial>(info))
{
    Init();
}

// The cast gives null when the manager runs on another kind of transport, so a question about the
// wrong kind of link is answered with 0.
int CCommuManage::UserGetIsExist(u16 wDataPort, u16 wOscilloPort)
{
    auto* udp = dynamic_cast<CCommuEthernetUDP*>(m_transport.get());
    return udp ? udp->IsExist(wDataPort, wOscilloPort) : 0;
}

int CCommuManage::UserGetIsExist(u16 wPort, u16 wUnit, u16)
{
    auto* tcp = dynamic_cast<CCommuModbusTCP*>(m_transport.get());
    return tcp ? tcp->IsExist(wPort, wUnit) : 0;
}

int CCommuManage::UserGetIsExist(int nIP, u16 wPort, u16 wUnit, u16)
{
    auto* tcp = dynamic_cast<CCommuModbusTCP*>(m_transport.get());
    return tcp && tcp->GetIP() == static_cast<u32>(nIP) ? tcp->IsExist(wPort, wUnit) : 0;
}

// Besides 0 and 1 this can give -1: same port number, different line settings. A non-zero result
// is therefore not yet a match.
int CCommuManage::UserGetIsExist(const tagSerialInfo& info)
{
    auto* serial = dynamic_cast<CCommuSerial*>(m_transport.get());
    return serial ? serial->IsExist(info) : 0;
}
