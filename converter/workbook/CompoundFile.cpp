/*
 * Wraps one finished byte stream in a compound document and hands it to a sink in pieces, front to
 * back. The header already names the sectors of what follows, so ComputeLayout settles the sector
 * counts before WriteCompoundFile sends the first byte. The pieces must leave in the order of that
 * layout, because moving or resizing one shifts sector numbers recorded elsewhere.
 */
#include "CompoundFile.h"

#include <cstring>

namespace trelis::xls {
namespace {

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t CeilDiv(std::uint64_t a, std::uint64_t b) { return static_cast<std::uint32_t>((a + b - 1) / b); }

// Fills one 128-byte directory slot. child is the index of a directory entry, whereas start is a
// sector number. The name can have at most 31 characters, because its 64-byte field also holds the
// null.
void PutDirEntry(std::uint8_t* p, const char* name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                 std::uint32_t size)
{
    std::memset(p, 0, 128);
    const std::size_t len = std::strlen(name);
    for (std::size_t i = 0; i < len; ++i)
        Put16(p + 2 * i, static_cast<std::uint8_t>(name[i]));
    Put16(p + 64, static_cast<std::uint16_t>((len + 1) * 2)); // with the terminating null
    p[66] = type;
    p[67] = 1;                // black: the tree of one entry is trivially balanced
    Put32(p + 68, kFreeSect); // left sibling: none
    Put32(p + 72, kFreeSect); // right sibling: none
    Put32(p + 76, child);
    Put32(p + 116, start);
    Put32(p + 120, size);
}

} // namespace

bool ComputeLayout(std::uint64_t streamSize, CompoundLayout& layout)
{
    // Sector numbers and the stream size field are 32-bit; stay well inside them.
    if (streamSize > 0x7FFF0000ull)
        return false;
    layout = {};
    layout.streamSectors = CeilDiv(streamSize, kSectorSize);
    layout.dirSector = layout.streamSectors;
    // The FAT has entries for its own sectors and for the DIFAT's, so the counts depend on
    // themselves and are raised from the smallest guess until they hold still. With 127 stream
    // sectors, 127 + 1 + 1 = 129 entries need 2 FAT sectors; the next round's 130 still fit in 2.
    std::uint32_t fat = 1, difat = 0;
    for (;;) {
        const std::uint64_t total = std::uint64_t(layout.streamSectors) + 1 + fat + difat;
        const std::uint32_t needFat = CeilDiv(total, kSectorSize / 4);
        const std::uint32_t needDifat =
            needFat > kHeaderDifatEntries ? CeilDiv(needFat - kHeaderDifatEntries, kSectorSize / 4 - 1) : 0;
        if (needFat == fat && needDifat == difat)
            break;
        fat = needFat;
        difat = needDifat;
    }
    layout.fatSectors = fat;
    layout.difatSectors = difat;
    layout.totalSectors = layout.streamSectors + 1 + fat + difat;
    return true;
}

bool WriteCompoundFile(const std::vector<std::uint8_t>& stream,
                       const std::function<bool(const std::uint8_t*, std::size_t)>& sink, std::string& error)
{
    CompoundLayout lay;
    // error is set for this case alone; a failing sink gives false and leaves error as it was.
    if (!ComputeLayout(stream.size(), lay)) {
        error = "workbook too large for the .xls container";
        return false;
    }
    const std::uint32_t firstFat = lay.dirSector + 1;
    const std::uint32_t firstDifat = firstFat + lay.fatSectors;

    std::uint8_t header[kSectorSize];
    std::memset(header, 0, sizeof header);
    static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header, kSignature, 8);
    Put16(header + 0x18, 0x003E); // minor version
    Put16(header + 0x1A, 0x0003); // major version 3: 512-byte sectors
    Put16(header + 0x1C, 0xFFFE); // little-endian
    Put16(header + 0x1E, 9);      // sector size 2^9
    Put16(header + 0x20, 6);      // mini sector size 2^6
    Put32(header + 0x2C, lay.fatSectors);
    Put32(header + 0x30, lay.dirSector);
    Put32(header + 0x38, kMiniStreamCutoff);
    Put32(header + 0x3C, kEndOfChain); // no mini FAT
    Put32(header + 0x44, lay.difatSectors ? firstDifat : kEndOfChain);
    Put32(header + 0x48, lay.difatSectors);
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(header + 0x4C + 4 * i, i < lay.fatSectors ? firstFat + i : kFreeSect);
    if (!sink(header, sizeof header))
        return false;

    if (!stream.empty() && !sink(stream.data(), stream.size()))
        return false;
    // Between 0 and 511 zeros bring the output to a sector boundary, so that the directory lands
    // where its sector number says. A 5000-byte stream takes 10 sectors and gets 120 of them.
    const std::size_t tail = std::size_t(lay.streamSectors) * kSectorSize - stream.size();
    std::uint8_t sector[kSectorSize];
    std::memset(sector, 0, sizeof sector);
    if (tail && !sink(sector, tail))
        return false;

    // Directory: the root storage with the one stream below it; the other two slots are unused.
    std::memset(sector, 0, sizeof sector);
    PutDirEntry(sector, "Root Entry", 5, 1, kEndOfChain, 0);
    PutDirEntry(sector + 128, "Workbook", 2, kFreeSect, stream.empty() ? kEndOfChain : 0,
                static_cast<std::uint32_t>(stream.size()));
    // A zero link would name entry 0, the root, so even unused slots need the explicit "none"
    // value.
    for (int e = 2; e < 4; ++e) {
        Put32(sector + 128 * e + 68, kFreeSect);
        Put32(sector + 128 * e + 72, kFreeSect);
        Put32(sector + 128 * e + 76, kFreeSect);
    }
    if (!sink(sector, sizeof sector))
        return false;

    // FAT: the stream's chain, the directory's one sector, then the FAT and DIFAT sectors marked.
    auto fatEntry = [&](std::uint32_t s) -> std::uint32_t {
        // The tests follow the sector order and each relies on those before it. For a 4096-byte
        // stream, entries 0 to 6 point to the next sector, 7 and 8 (the directory) end their
        // chains, 9 marks the FAT itself and 10 to 127 are free.
        if (s < lay.streamSectors)
            return s + 1 == lay.streamSectors ? kEndOfChain : s + 1;
        if (s == lay.dirSector)
            return kEndOfChain;
        if (s < firstDifat)
            return kFatSect;
        if (s < lay.totalSectors)
            return kDifSect;
        return kFreeSect;
    };
    std::uint32_t s = 0;
    for (std::uint32_t f = 0; f < lay.fatSectors; ++f) {
        for (std::uint32_t i = 0; i < kSectorSize / 4; ++i, ++s)
            Put32(sector + 4 * i, fatEntry(s));
        if (!sink(sector, sizeof sector))
            return false;
    }

    // DIFAT sectors: the FAT sector numbers beyond the header's 109, 127 per sector plus a link.
    std::uint32_t next = kHeaderDifatEntries;
    for (std::uint32_t d = 0; d < lay.difatSectors; ++d) {
        // next runs on across the DIFAT sectors. With 110 FAT sectors, the first slot gets
        // firstFat + 109 and the other 126 stay free.
        for (std::uint32_t i = 0; i < kSectorSize / 4 - 1; ++i, ++next)
            Put32(sector + 4 * i, next < lay.fatSectors ? firstFat + next : kFreeSect);
        Put32(sector + kSectorSize - 4, d + 1 < lay.difatSectors ? firstDifat + d + 1 : kEndOfChain);
        if (!sink(sector, sizeof sector))
            return false;
    }
    return true;
}

} // namespace trelis::xls
