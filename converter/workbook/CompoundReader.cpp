/*
 * Loads a file into memory and extracts its workbook stream by following sector chains. Open
 * checks the header and flattens the FAT into one table, which Stream needs to read the directory
 * and then the stream itself. Both kinds of sector go through Chain, which differs only in the
 * table, the unit size and the lookup it is given. Container keeps a reference to the file bytes,
 * so they must outlive it.
 */
#include "CompoundReader.h"

#include <cstdio>
#include <cstring>

namespace trelis::xls {
namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

class Container {
public:
    explicit Container(const std::vector<std::uint8_t>& file) : file_(file) {}

    bool Open()
    {
        static const std::uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (file_.size() < 512 || std::memcmp(file_.data(), kSig, 8) != 0)
            return false;
        const std::uint16_t shift = U16(&file_[0x1E]);
        if (shift != 9 && shift != 12)
            return false;
        sectorSize_ = std::size_t(1) << shift;
        // The header takes up the first sector's space and isn't counted: 5632 bytes in 512-byte
        // sectors give 11 - 1 = 10. A partial sector at the end is counted here, but Sector
        // refuses to return it.
        sectors_ = (file_.size() + sectorSize_ - 1) / sectorSize_ - 1;
        return ReadFat();
    }

    bool Stream(std::vector<std::uint8_t>& out)
    {
        std::vector<std::uint8_t> dir;
        if (!Chain(fat_, U32(&file_[0x30]), SIZE_MAX, sectorSize_, dir, false))
            return false;
        // A chain that starts at the end marker succeeds with no data, and the root entry's fields
        // are read from dir further down.
        if (dir.size() < 128)
            return false;
        const std::uint32_t cutoff = U32(&file_[0x38]);
        // The entries are scanned in stored order without following the tree links, and the first
        // stream with a matching name decides the result.
        for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
            const std::uint8_t* d = &dir[e];
            if (d[66] != 2)
                continue;
            const std::uint16_t nameBytes = U16(d + 64);
            if (nameBytes < 2 || nameBytes > 64)
                continue;
            std::string name;
            for (std::size_t i = 0; i + 2 < nameBytes; i += 2) {
                const std::uint16_t c = U16(d + i);
                name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            }
            if (name != "Workbook" && name != "Book")
                continue;
            const std::uint32_t size = U32(d + 120);
            if (size >= cutoff)
                return Chain(fat_, U32(d + 116), size, sectorSize_, out, false) && Fit(out, size);
            // A small stream lives in the mini stream: 64-byte sectors inside the root entry's stream.
            std::vector<std::uint8_t> miniStream, miniFatBytes;
            if (!Chain(fat_, U32(&dir[116]), U32(&dir[120]), sectorSize_, miniStream, false))
                return false;
            if (!Chain(fat_, U32(&file_[0x3C]), SIZE_MAX, sectorSize_, miniFatBytes, false))
                return false;
            std::vector<std::uint32_t> miniFat;
            for (std::size_t i = 0; i + 4 <= miniFatBytes.size(); i += 4)
                miniFat.push_back(U32(&miniFatBytes[i]));
            // MiniSector reads through this pointer to a local vector, so it is cleared again
            // before the vector goes away.
            miniData_ = &miniStream;
            const bool ok = Chain(miniFat, U32(d + 116), size, 64, out, true) && Fit(out, size);
            miniData_ = nullptr;
            return ok;
        }
        return false;
    }

private:
    static bool Fit(std::vector<std::uint8_t>& out, std::size_t size)
    {
        if (out.size() < size)
            return false;
        out.resize(size);
        return true;
    }

    const std::uint8_t* Sector(std::uint32_t s) const
    {
        if (s >= sectors_)
            return nullptr;
        const std::size_t at = (std::size_t(s) + 1) * sectorSize_;
        return at + sectorSize_ <= file_.size() ? &file_[at] : nullptr;
    }

    const std::uint8_t* MiniSector(std::uint32_t s) const
    {
        const std::size_t at = std::size_t(s) * 64;
        return miniData_ && at + 64 <= miniData_->size() ? &(*miniData_)[at] : nullptr;
    }

    bool ReadFat()
    {
        const std::uint32_t numFat = U32(&file_[0x2C]);
        // Bounds the table by what the file could hold, before anything is collected.
        if (numFat > sectors_)
            return false;
        std::vector<std::uint32_t> fatSectors;
        for (int i = 0; i < 109 && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(U32(&file_[0x4C + 4 * i]));
        std::uint32_t difat = U32(&file_[0x44]);
        const std::size_t perDifat = sectorSize_ / 4 - 1;
        // The header supplies up to 109 FAT sector numbers and the linked DIFAT sectors the rest.
        // For 300 with 512-byte sectors that is 109 + 127 + 64, and the inner loop stops before
        // the unused slots.
        for (std::size_t guard = 0; fatSectors.size() < numFat; ++guard) {
            const std::uint8_t* p = Sector(difat);
            if (!p || guard > sectors_)
                return false;
            for (std::size_t i = 0; i < perDifat && fatSectors.size() < numFat; ++i)
                fatSectors.push_back(U32(p + 4 * i));
            difat = U32(p + 4 * perDifat);
        }
        // The order matters: entry s of the joined table must describe sector s.
        for (std::uint32_t s : fatSectors) {
            const std::uint8_t* p = Sector(s);
            if (!p)
                return false;
            for (std::size_t i = 0; i < sectorSize_ / 4; ++i)
                fat_.push_back(U32(p + 4 * i));
        }
        return true;
    }

    // Appends whole units until the end marker or until limit bytes are reached, so out may be
    // longer than limit, or shorter if the chain ends early; Fit settles both. A size of 5000
    // reads 10 sectors, 5120 bytes, which Fit then cuts to 5000. A chain with more steps than the
    // table has entries must be going in circles, and guard ends it.
    bool Chain(const std::vector<std::uint32_t>& fat, std::uint32_t s, std::size_t limit, std::size_t unit,
               std::vector<std::uint8_t>& out, bool mini) const
    {
        out.clear();
        std::size_t guard = 0;
        while (s != kEnd && out.size() < limit) {
            const std::uint8_t* p = mini ? MiniSector(s) : Sector(s);
            if (!p || s >= fat.size() || ++guard > fat.size())
                return false;
            out.insert(out.end(), p, p + unit);
            s = fat[s];
        }
        return true;
    }

    const std::vector<std::uint8_t>& file_;
    std::size_t sectorSize_ = 512;
    std::size_t sectors_ = 0;
    std::vector<std::uint32_t> fat_;
    const std::vector<std::uint8_t>* miniData_ = nullptr;
};

} // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::uint8_t buf[65536];
    std::size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked before appending, so out stays within the limit; on failure it keeps what was
        // read so far.
        if (out.size() + n > kMaxFileBytes) {
            ok = false;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

bool ReadWorkbookStream(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& stream)
{
    Container c(file);
    return c.Open() && c.Stream(stream);
}

} // namespace trelis::xls
