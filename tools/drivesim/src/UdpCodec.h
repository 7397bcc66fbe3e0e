// The drives' UDP protocol as the drive sees it: requests in, answers and stream datagrams out.
// Every datagram has a 16-byte little-endian header: CRC-16/Modbus over the bytes after the CRC
// field, command, direction (0 request, 1 answer, 2 stream), identifier or packet word, 4 zero
// bytes, payload length.
#pragma once

#include "SimDrive.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drivesim {

enum : uint8_t {
    kUdpRead = 3,
    kUdpWrite = 6,
    kUdpWriteMulti = 7,
    kUdpStreamRequest = 8,
    kUdpStream = 10,
    kUdpFaultWave = 37
};

uint16_t Crc16(const uint8_t* data, size_t length);

struct UdpRequest {
    uint8_t command = 0;
    uint32_t id = 0;
    uint32_t reg = 0;
    uint32_t count = 0;
    std::vector<uint16_t> values; // commands 6 and 7
    uint32_t address = 0;         // command 8: the drive address the client asks for
};

enum class UdpParse { Ok, TooShort, BadLength, BadCrc, NotRequest, BadPayload, UnknownCommand };

// Checks and decodes a request; UnknownCommand still fills command and id, so it can be refused.
UdpParse ParseRequest(const uint8_t* data, size_t length, UdpRequest* out);

std::vector<uint8_t> BuildReadAnswer(uint32_t id, uint8_t status, uint32_t count, const uint16_t* values);
std::vector<uint8_t> BuildStatusAnswer(uint8_t command, uint32_t id, uint8_t status);
// Command 10: the running stream, n records, packet word = packet number.
std::vector<uint8_t> BuildStream(uint32_t packet, uint16_t extra, const std::vector<StreamRecord>& records);
// Command 37: one part of a fault waveform, exactly ten records, packet word = part number.
std::vector<uint8_t> BuildFaultWavePart(uint32_t part, const std::vector<StreamRecord>& records);

} // namespace drivesim
