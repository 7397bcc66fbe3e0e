// The compound-document container (version 3, 512-byte sectors) that holds an .xls workbook stream.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trelis::xls {

inline constexpr std::uint32_t kSectorSize = 512;
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
inline constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
inline constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
inline constexpr std::uint32_t kHeaderDifatEntries = 109;

// Where the parts of the file go, in sectors after the 512-byte header: the stream first, then the
// directory sector, the FAT sectors and the DIFAT sectors.
struct CompoundLayout {
    std::uint32_t streamSectors = 0;
    std::uint32_t dirSector = 0;
    std::uint32_t fatSectors = 0;
    std::uint32_t difatSectors = 0;
    std::uint32_t totalSectors = 0;
};

// A stream must be at least kMiniStreamCutoff bytes long so that it lives in normal sectors (the
// caller pads it). Returns false when the stream is too large for the container's 32-bit sizes.
bool ComputeLayout(std::uint64_t streamSize, CompoundLayout& layout);

// Writes the whole container holding one stream named "Workbook" through sink, in file order.
// sink returns false on a write failure, which ends the writing with false.
bool WriteCompoundFile(const std::vector<std::uint8_t>& stream,
                       const std::function<bool(const std::uint8_t*, std::size_t)>& sink, std::string& error);

} // namespace trelis::xls
