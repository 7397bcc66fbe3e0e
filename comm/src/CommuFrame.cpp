/*
 * Turns a task into a request frame for Modbus RTU, Modbus TCP or the UDP protocol, and judges
 * what comes back against that same task. The builders return the frame length, or 0 for a
 * function they have no frame for. The answer side yields a verdict: NONE means keep waiting,
 * FINISHED and FAILED end the exchange, and values read go straight into task.wData. Modbus fields
 * are big-endian except the RTU CRC; the UDP fields are little-endian. Oscilloscope datagrams
 * belong to no task and are only checked and located.
 */
#include "CommuFrame.h"

#include <cstring>

namespace {

u16 Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
u16 Le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
u32 Le32(const u8* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
void PutBe16(u8* p, u16 v)
{
    p[0] = static_cast<u8>(v >> 8);
    p[1] = static_cast<u8>(v);
}
void PutLe16(u8* p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
void PutLe32(u8* p, u32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<u8>(v >> (8 * i));
}

// FINISHED means the device answered, not that it agreed: the result may be an exception code.
// FAILED means the answer cannot be used, and purge asks the caller to discard input still
// buffered.
tagAnswerVerdict Finished(u8 result) { return {tagAnswerVerdict::FINISHED, result, false}; }
tagAnswerVerdict Failed(u8 result, bool purge) { return {tagAnswerVerdict::FAILED, result, purge}; }

} // namespace

// Modbus CRC-16, computed bit by bit with the reflected polynomial and a start value of 0xFFFF,
// which is also the result for empty input. The bytes 01 03 00 00 00 0A give 0xCDC5, sent low byte
// first as C5 CD.
u16 GetCRC(const u8* pData, int nLength)
{
    u16 crc = 0xFFFF;
    for (int i = 0; i < nLength; ++i) {
        crc ^= pData[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<u16>((crc >> 1) ^ 0xA001) : static_cast<u16>(crc >> 1);
    }
    return crc;
}

int BuildRtuRequest(const tagTaskItem& task, u8* out)
{
    const u8 station = static_cast<u8>(task.dwAddress);
    const u16 reg = static_cast<u16>(task.nRegister);
    const u16 count = static_cast<u16>(task.nCount);
    int len = 0;
    out[0] = station;
    out[1] = task.byFunCode;
    PutBe16(out + 2, reg);
    switch (task.byFunCode) {
    case MODBUS_FUN_READ_REGISTERS:
        PutBe16(out + 4, count);
        len = 6;
        break;
    case MODBUS_FUN_WRITE_REGISTER:
        PutBe16(out + 4, task.wData[0]);
        len = 6;
        break;
    case MODBUS_FUN_WRITE_REGISTERS:
        // The count is already a u16, so a negative nCount arrives as a large number and is
        // refused too. At 123 the frame takes 7 + 246 + 2 = 255 bytes, which out must be able to
        // hold.
        if (count > 123)
            return 0;
        PutBe16(out + 4, count);
        out[6] = static_cast<u8>(2 * count);
        for (int i = 0; i < count; ++i)
            PutBe16(out + 7 + 2 * i, task.wData[i]);
        len = 7 + 2 * count;
        break;
    default: return 0;
    }
    const u16 crc = GetCRC(out, len);
    PutLe16(out + len, crc);
    return len + 2;
}

int BuildModbusTcpRequest(const tagTaskItem& task, u16 wTransaction, u8* out)
{
    if (task.byFunCode != MODBUS_FUN_READ_REGISTERS && task.byFunCode != MODBUS_FUN_WRITE_REGISTER)
        return 0;
    PutBe16(out, wTransaction);
    PutBe16(out + 2, 0);
    // Counts the bytes after this field: unit, function and two 16-bit words make 6, and with the
    // 6 bytes up to here the frame is 12 long. Modbus TCP carries no CRC.
    PutBe16(out + 4, 6);
    out[6] = static_cast<u8>(task.dwAddress);
    out[7] = task.byFunCode;
    PutBe16(out + 8, static_cast<u16>(task.nRegister));
    PutBe16(out + 10, task.byFunCode == MODBUS_FUN_READ_REGISTERS ? static_cast<u16>(task.nCount) : task.wData[0]);
    return 12;
}

// Lays out a header of CRC, command, direction, task ID, a zero word and payload length, followed
// by the payload. Writing 3 registers gives a payload of 8 + 2 * 3 = 14 bytes: register, count,
// then the values.
int BuildUdpRequest(const tagTaskItem& task, u8* out)
{
    int payload = 0;
    u8* p = out + UDP_HEADER_SIZE;
    switch (task.byFunCode) {
    case UDP_CMD_READ_REGISTERS:
        PutLe32(p, static_cast<u32>(task.nRegister));
        PutLe32(p + 4, static_cast<u32>(task.nCount));
        payload = 8;
        break;
    case UDP_CMD_WRITE_REGISTER:
        PutLe32(p, static_cast<u32>(task.nRegister));
        PutLe32(p + 4, task.wData[0]);
        payload = 8;
        break;
    case UDP_CMD_WRITE_REGISTERS:
        if (task.nCount < 0 || task.nCount > 100)
            return 0;
        PutLe32(p, static_cast<u32>(task.nRegister));
        PutLe32(p + 4, static_cast<u32>(task.nCount));
        for (int i = 0; i < task.nCount; ++i)
            PutLe16(p + 8 + 2 * i, task.wData[i]);
        payload = 8 + 2 * task.nCount;
        break;
    case UDP_CMD_OSCILLO_REQUEST:
        PutLe32(p, task.dwAddress);
        payload = 4;
        break;
    default: return 0;
    }
    out[2] = task.byFunCode;
    out[3] = UDP_DIR_REQUEST;
    PutLe32(out + 4, static_cast<u32>(task.nID));
    PutLe32(out + 8, 0);
    PutLe32(out + 12, static_cast<u32>(payload));
    const int len = UDP_HEADER_SIZE + payload;
    // Written last, because it covers everything from byte 2 on, the payload length included.
    PutLe16(out, GetCRC(out + 2, len - 2));
    return len;
}

// Collects an RTU answer one byte at a time. Bytes are dropped until one equals the station
// address, and the function code after it decides how long the answer must be. The count is reset
// before a complete answer is judged, so the next byte starts a new one whatever the verdict.
tagAnswerVerdict CRtuAnswer::Feed(u8 byte, tagTaskItem& task)
{
    if (m_nCount >= COMMU_ANSWER_SIZE) {
        m_nCount = 0;
        return {};
    }
    m_buf[m_nCount++] = byte;
    const u8 station = static_cast<u8>(task.dwAddress);
    if (m_nCount == 1) {
        if (byte != station)
            m_nCount = 0;
        return {};
    }
    const u8 fn = m_buf[1];
    if (fn == task.byFunCode) {
        int expected = 0;
        switch (fn) {
        // Station, function, byte count and CRC are 5 bytes around the data: reading 2 registers
        // expects 9.
        case MODBUS_FUN_READ_REGISTERS: expected = 2 * task.nCount + 5; break;
        case MODBUS_FUN_WRITE_REGISTER:
        case MODBUS_FUN_WRITE_REGISTERS: expected = 8; break;
        default: m_nCount = 0; return {};
        }
        if (m_nCount < expected)
            return {};
        const int len = m_nCount;
        m_nCount = 0;
        if (GetCRC(m_buf, len - 2) != Le16(m_buf + len - 2))
            return Failed(TASK_RESULT_CRC, true);
        switch (fn) {
        case MODBUS_FUN_READ_REGISTERS:
            if (m_buf[2] != static_cast<u8>(2 * task.nCount))
                return Failed(TASK_RESULT_FORMAT, true);
            for (int i = 0; i < task.nCount; ++i)
                task.wData[i] = Be16(m_buf + 3 + 2 * i);
            return Finished(TASK_RESULT_OK);
        case MODBUS_FUN_WRITE_REGISTER:
            // The echo must carry the register as well as the value written.
            if (Be16(m_buf + 2) != static_cast<u16>(task.nRegister) || Be16(m_buf + 4) != task.wData[0])
                return Failed(TASK_RESULT_FORMAT, true);
            return Finished(TASK_RESULT_OK);
        // Only MODBUS_FUN_WRITE_REGISTERS gets here, as the first switch has turned other codes
        // away. Its answer echoes the register and the count, not the values.
        default:
            if (Be16(m_buf + 2) != static_cast<u16>(task.nRegister) || Be16(m_buf + 4) != static_cast<u16>(task.nCount))
                return Failed(TASK_RESULT_FORMAT, true);
            return Finished(TASK_RESULT_OK);
        }
    }
    if (fn == static_cast<u8>(task.byFunCode + MODBUS_FUN_EXCEPTION_FLAG)) {
        if (m_nCount < 5)
            return {};
        m_nCount = 0;
        if (GetCRC(m_buf, 3) != Le16(m_buf + 3))
            return Failed(TASK_RESULT_CRC, true);
        // Code 0 is no exception at all; passed on it would read as an accepted answer.
        if (m_buf[2] == 0)
            return Failed(TASK_RESULT_FORMAT, true);
        return Finished(m_buf[2]);
    }
    m_nCount = 0;
    return {};
}

// Reassembles frames from a stream that may deliver them split or several at once. Frames that are
// not for this request are cut off and skipped; the loop stops at the first verdict, and bytes
// behind that frame stay buffered for the next call.
tagAnswerVerdict CModbusTcpAnswer::Feed(const u8* pData, int nLength, u16 wTransaction, tagTaskItem& task)
{
    if (nLength <= 0)
        return {};
    if (nLength > COMMU_ANSWER_SIZE - m_nCount) {
        // More than any answer can hold: the stream is out of step, start over.
        m_nCount = 0;
        return {};
    }
    std::memcpy(m_buf + m_nCount, pData, static_cast<size_t>(nLength));
    m_nCount += nLength;
    tagAnswerVerdict verdict;
    while (m_nCount >= 7 && verdict.kind == tagAnswerVerdict::NONE) {
        const int length = Be16(m_buf + 4);
        // At least 2, so that Judge can read the unit and function bytes. With a length outside
        // the range the start of the next frame cannot be found, so the buffer is emptied.
        if (length < 2 || length > 254) {
            m_nCount = 0;
            break;
        }
        const int total = 6 + length;
        if (m_nCount < total)
            break;
        verdict = Judge(m_buf, total, wTransaction, task);
        std::memmove(m_buf, m_buf + total, static_cast<size_t>(m_nCount - total));
        m_nCount -= total;
    }
    return verdict;
}

tagAnswerVerdict CModbusTcpAnswer::Judge(const u8* frame, int len, u16 wTransaction, tagTaskItem& task) const
{
    // A late answer to an earlier request carries another transaction number; it gives no verdict,
    // so the current request goes on waiting.
    if (Be16(frame) != wTransaction || Be16(frame + 2) != 0 || frame[6] != static_cast<u8>(task.dwAddress))
        return {};
    const u8 fn = frame[7];
    if (fn == static_cast<u8>(task.byFunCode | MODBUS_FUN_EXCEPTION_FLAG))
        return len == 9 && frame[8] != 0 ? Finished(frame[8]) : Failed(TASK_RESULT_FORMAT, false);
    if (fn != task.byFunCode)
        return {};
    if (fn == MODBUS_FUN_READ_REGISTERS) {
        if (len != 2 * task.nCount + 9 || frame[8] != static_cast<u8>(2 * task.nCount))
            return Failed(TASK_RESULT_FORMAT, false);
        for (int i = 0; i < task.nCount; ++i)
            task.wData[i] = Be16(frame + 9 + 2 * i);
        return Finished(TASK_RESULT_OK);
    }
    if (fn == MODBUS_FUN_WRITE_REGISTER) {
        // The length is tested first, so the fields behind it are read only when the frame holds
        // them.
        if (len != 12 || Be16(frame + 8) != static_cast<u16>(task.nRegister) || Be16(frame + 10) != task.wData[0])
            return Failed(TASK_RESULT_FORMAT, false);
        return Finished(TASK_RESULT_OK);
    }
    return {};
}

tagAnswerVerdict CheckUdpAnswer(const u8* pData, int nLength, u32 dwSender, tagTaskItem& task)
{
    if (dwSender != task.dwAddress || nLength > COMMU_ANSWER_SIZE || nLength < UDP_HEADER_SIZE)
        return {};
    const u8 cmd = pData[2];
    // A write of several registers may also be answered under the single-write command.
    if (cmd != task.byFunCode && !(task.byFunCode == UDP_CMD_WRITE_REGISTERS && cmd == UDP_CMD_WRITE_REGISTER))
        return {};
    if (pData[3] != UDP_DIR_ANSWER)
        return {};
    // Added in 64 bits: in 32 bits a length field near 0xFFFFFFFF would wrap round and could match
    // a short datagram.
    if (static_cast<std::uint64_t>(Le32(pData + 12)) + UDP_HEADER_SIZE != static_cast<std::uint64_t>(nLength))
        return {};
    if (Le32(pData + 4) != static_cast<u32>(task.nID))
        return {};
    // Checked after sender, command and ID, so a datagram that does not match the request is
    // ignored instead of failing it.
    if (GetCRC(pData + 2, nLength - 2) != Le16(pData))
        return Failed(TASK_RESULT_CRC, false);
    switch (task.byFunCode) {
    case UDP_CMD_READ_REGISTERS: {
        // The values must all be there: a short datagram must not leave stale words behind.
        if (nLength < 24 || Le32(pData + 20) != static_cast<u32>(task.nCount) || nLength != 24 + 2 * task.nCount)
            return Failed(TASK_RESULT_FORMAT, false);
        for (int i = 0; i < task.nCount; ++i)
            task.wData[i] = Le16(pData + 24 + 2 * i);
        return Finished(pData[16]);
    }
    case UDP_CMD_WRITE_REGISTER:
    case UDP_CMD_WRITE_REGISTERS:
        // The result byte is at offset 16, so 17 bytes are the least that contain it.
        if (nLength < 17)
            return Failed(TASK_RESULT_FORMAT, false);
        return Finished(pData[16]);
    default: return Finished(TASK_RESULT_OK);
    }
}

// Checks a stream datagram and points packet at its records without copying them, so pRecords is
// valid only as long as pData. On false, packet may be partly filled and must not be used.
bool ParseOscilloDatagram(const u8* pData, int nLength, tagOscilloPacket& packet)
{
    if (nLength > UDP_OSCILLO_MAX || nLength < UDP_HEADER_SIZE || pData[3] != UDP_DIR_STREAM)
        return false;
    const u32 payload = Le32(pData + 12);
    if (static_cast<std::uint64_t>(payload) + UDP_HEADER_SIZE != static_cast<std::uint64_t>(nLength))
        return false;
    const u8 cmd = pData[2];
    if (cmd == UDP_CMD_STREAM_RECORDS) {
        if (payload < 4)
            return false;
        const u16 n = Le16(pData + 16);
        // A count and an extra word come before records of 132 bytes: 3 records need 4 + 396 =
        // 400. A count of 0 is accepted.
        if (payload != 4u + 132u * n)
            return false;
        packet.wCount = n;
        packet.wExtra = Le16(pData + 18);
        packet.dwPacket = Le32(pData + 4);
        packet.pRecords = pData + 20;
    } else if (cmd == UDP_CMD_STREAM_BLOCK) {
        // This form has no count in front: 1320 bytes are exactly 10 records of 132. Only the low
        // three bits of the packet number are kept, so 13 becomes 5.
        if (payload != 1320)
            return false;
        packet.wCount = 10;
        packet.wExtra = 0;
        packet.dwPacket = Le32(pData + 4) & 7u;
        packet.pRecords = pData + 16;
    } else {
        return false;
    }
    // One record with a channel outside 1 to OSCILLO_CHANNEL_MAX rejects the whole datagram, so a
    // receiver can rely on the channel numbers.
    for (int i = 0; i < packet.wCount; ++i) {
        const u16 ch = Le16(packet.pRecords + 132 * i);
        if (ch < 1 || ch > OSCILLO_CHANNEL_MAX)
            return false;
    }
    return true;
}
