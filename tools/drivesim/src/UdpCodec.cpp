/*
 * Turns received bytes into checked requests and builds the datagrams a drive sends back.
 * ParseRequest tests length, checksum and direction before it looks at the command, then fills a
 * UdpRequest. The builders share one path: Frame lays out a zeroed buffer with its header, the
 * payload is written at fixed offsets, and Seal adds the checksum last. Nothing is kept between
 * calls.
 */
#include "UdpCodec.h"

namespace drivesim {
namespace {

constexpr size_t kHeader = 16;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Bytes that a builder leaves unwritten go out as zero, including header bytes 8 to 11. The
// checksum field also stays zero until Seal.
std::vector<uint8_t> Frame(uint8_t command, uint8_t direction, uint32_t word, size_t payload)
{
    std::vector<uint8_t> b(kHeader + payload, 0);
    b[2] = command;
    b[3] = direction;
    Put32(b, 4, word);
    Put32(b, 12, static_cast<uint32_t>(payload));
    return b;
}

// Must be the last step, since the checksum covers everything from byte 2 on and a later write
// would invalidate it.
void Seal(std::vector<uint8_t>& b) { Put16(b, 0, Crc16(b.data() + 2, b.size() - 2)); }

// The caller sizes the buffer: each record takes 132 bytes, 4 for channel and address plus 64
// samples of 2.
void PutRecords(std::vector<uint8_t>& b, size_t at, const std::vector<StreamRecord>& records)
{
    for (const StreamRecord& r : records) {
        Put16(b, at, r.channel);
        Put16(b, at + 2, r.address);
        for (int j = 0; j < 64; ++j)
            Put16(b, at + 4 + 2 * j, r.samples[j]);
        at += 132;
    }
}

} // namespace

// Bitwise, low bit first; zero length returns 0xFFFF.
uint16_t Crc16(const uint8_t* data, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

UdpParse ParseRequest(const uint8_t* d, size_t n, UdpRequest* out)
{
    if (n < kHeader)
        return UdpParse::TooShort;
    const uint32_t payload = Get32(d + 12);
    // The subtraction cannot wrap because shorter input has already returned. A 24-byte datagram
    // must state exactly 8.
    if (payload != n - kHeader)
        return UdpParse::BadLength;
    if (Crc16(d + 2, n - 2) != Get16(d))
        return UdpParse::BadCrc;
    if (d[3] != 0)
        return UdpParse::NotRequest;
    // Set before the payload checks, so BadPayload also leaves command and id filled; earlier
    // returns leave the output untouched.
    out->command = d[2];
    out->id = Get32(d + 4);
    const uint8_t* p = d + kHeader;
    switch (out->command) {
    case kUdpRead:
        if (payload != 8)
            return UdpParse::BadPayload;
        out->reg = Get32(p);
        out->count = Get32(p + 4);
        return UdpParse::Ok;
    case kUdpWrite:
        if (payload != 8)
            return UdpParse::BadPayload;
        out->reg = Get32(p);
        out->count = 1;
        // Only the low 16 bits of the value word are kept: 0x00012345 becomes 0x2345.
        out->values = {static_cast<uint16_t>(Get32(p + 4))};
        return UdpParse::Ok;
    case kUdpWriteMulti:
        if (payload < 8)
            return UdpParse::BadPayload;
        out->reg = Get32(p);
        out->count = Get32(p + 4);
        // The limit is tested first because a count of 0x80000000 would double to 0 in 32 bits and
        // match a payload of 8. Three values need a payload of 14.
        if (out->count > 1000 || payload != 8 + 2 * out->count)
            return UdpParse::BadPayload;
        out->values.resize(out->count);
        for (uint32_t i = 0; i < out->count; ++i)
            out->values[i] = Get16(p + 8 + 2 * i);
        return UdpParse::Ok;
    case kUdpStreamRequest:
        if (payload != 4)
            return UdpParse::BadPayload;
        out->address = Get32(p);
        return UdpParse::Ok;
    default: return UdpParse::UnknownCommand;
    }
}

std::vector<uint8_t> BuildReadAnswer(uint32_t id, uint8_t status, uint32_t count, const uint16_t* values)
{
    // A refused read still carries the asked count (as zeros), so that its status is taken.
    std::vector<uint8_t> b = Frame(kUdpRead, 1, id, 8 + 2 * static_cast<size_t>(count));
    b[16] = status;
    Put32(b, 20, count);
    for (uint32_t i = 0; i < count; ++i)
        Put16(b, 24 + 2 * i, status == 0 && values ? values[i] : 0);
    Seal(b);
    return b;
}

std::vector<uint8_t> BuildStatusAnswer(uint8_t command, uint32_t id, uint8_t status)
{
    std::vector<uint8_t> b = Frame(command, 1, id, 4);
    b[16] = status;
    Seal(b);
    return b;
}

// Two records give a payload of 268, with the records at bytes 20 and 152.
std::vector<uint8_t> BuildStream(uint32_t packet, uint16_t extra, const std::vector<StreamRecord>& records)
{
    std::vector<uint8_t> b = Frame(kUdpStream, 2, packet, 4 + 132 * records.size());
    Put16(b, 16, static_cast<uint16_t>(records.size()));
    Put16(b, 18, extra);
    PutRecords(b, 20, records);
    Seal(b);
    return b;
}

std::vector<uint8_t> BuildFaultWavePart(uint32_t part, const std::vector<StreamRecord>& records)
{
    std::vector<uint8_t> b = Frame(kUdpFaultWave, 2, part, 1320);
    // Longer lists are cut to ten and shorter ones filled with default records, matching the fixed
    // 1320-byte payload.
    std::vector<StreamRecord> ten(records.begin(), records.begin() + std::min<size_t>(10, records.size()));
    ten.resize(10);
    PutRecords(b, 16, ten);
    Seal(b);
    return b;
}

} // namespace drivesim
