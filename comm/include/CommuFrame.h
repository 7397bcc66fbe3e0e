// Request framing and answer checks of the three protocols: Modbus RTU, Modbus-TCP and the
// drives' own UDP protocol with its oscilloscope stream. Pure functions and small assemblers,
// free of threads and locks, so that every frame can be checked byte by byte.
#pragma once

#include "CommuDefine.h"

#include <cstddef>

// CRC-16/Modbus: initial 0xFFFF, reflected polynomial 0xA001, no final inversion.
u16 GetCRC(const u8* pData, int nLength);

constexpr int COMMU_FRAME_SIZE = 256;
constexpr int COMMU_ANSWER_SIZE = 1024;
constexpr int UDP_HEADER_SIZE = 16;
constexpr int UDP_OSCILLO_MAX = 32768;
constexpr int OSCILLO_CHANNEL_MAX = 20;

// What an answer check decided about the exchange in flight.
struct tagAnswerVerdict {
    enum Kind { NONE, FINISHED, FAILED } kind = NONE;
    u8 byResult = TASK_RESULT_OK;
    bool bPurge = false; // the serial line is to be purged before the retry
};

// Request builders: each writes the frame of the task into out (COMMU_FRAME_SIZE bytes) and
// returns its length, or 0 when the task has no frame on that protocol.
int BuildRtuRequest(const tagTaskItem& task, u8* out);
int BuildModbusTcpRequest(const tagTaskItem& task, u16 wTransaction, u8* out);
int BuildUdpRequest(const tagTaskItem& task, u8* out);

// Gathers an RTU answer byte by byte and judges it against the task in flight. Values read are
// stored into task.wData when the answer is accepted.
class CRtuAnswer {
public:
    void Reset() { m_nCount = 0; }
    int Gathered() const { return m_nCount; }
    tagAnswerVerdict Feed(u8 byte, tagTaskItem& task);

private:
    u8 m_buf[COMMU_ANSWER_SIZE] = {};
    int m_nCount = 0;
};

// Reassembles Modbus-TCP answers from the byte stream by the length field of their header and
// judges the one that carries the transaction, protocol and unit of the request in flight.
class CModbusTcpAnswer {
public:
    void Reset() { m_nCount = 0; }
    int Gathered() const { return m_nCount; }
    tagAnswerVerdict Feed(const u8* pData, int nLength, u16 wTransaction, tagTaskItem& task);

private:
    tagAnswerVerdict Judge(const u8* frame, int len, u16 wTransaction, tagTaskItem& task) const;
    u8 m_buf[COMMU_ANSWER_SIZE] = {};
    int m_nCount = 0;
};

// Judges one UDP datagram received on the data port against the task in flight. NONE means the
// datagram is not an answer to it and is ignored.
tagAnswerVerdict CheckUdpAnswer(const u8* pData, int nLength, u32 dwSender, tagTaskItem& task);

// A stream datagram taken apart for delivery; pRecords points into the datagram.
struct tagOscilloPacket {
    u16 wCount = 0;
    u16 wExtra = 0;
    u32 dwPacket = 0;
    const u8* pRecords = nullptr;
};

// Checks a datagram of the oscilloscope port: direction, lengths, command 10 or 37, and every
// record's channel within 1..20. The CRC field is left unexamined, as the drives expect.
bool ParseOscilloDatagram(const u8* pData, int nLength, tagOscilloPacket& packet);
