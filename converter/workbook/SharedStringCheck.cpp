/*
 * Decides whether a workbook file's shared-string table holds a string spread over more than two
 * records. The path-taking function loads the file into memory and hands the bytes to
 * CheckSharedStrings, which has Container follow the compound document's sector chains to pull out
 * the workbook stream. The stream's records are then scanned for the SST, and SstWalk steps
 * through its strings and CONTINUE records, counting how many records the text of each one
 * touches. A structure that cannot be followed ends in Unreadable rather than a guess.
 */
#include "SharedStringCheck.h"

#include <cstdio>
#include <cstring>

namespace trelis::xls {
namespace {

constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint16_t kSst = 0x00FC, kContinue = 0x003C, kEof = 0x000A;
constexpr std::size_t kMaxFileBytes = std::size_t(1) << 30;

// p[3] is widened to unsigned before the shift because a byte of 0x80 or more shifted by 24 would
// not fit a signed int; FE FF FF FF reads as 0xFFFFFFFE.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

class Container {
public:
    explicit Container(const std::vector<std::uint8_t>& file) : file_(file) {}

    // Finds the workbook stream. Sets small when it lies in the mini stream.
    bool Stream(std::vector<std::uint8_t>& out, bool& small)
    {
        static const std::uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (file_.size() < 512 || std::memcmp(file_.data(), kSig, 8) != 0) return false;
        const std::uint16_t shift = U16(&file_[0x1E]);
        if (shift != 9 && shift != 12) return false;
        sectorSize_ = std::size_t(1) << shift;
        // The header takes the place of one sector, so it is not counted, while a partial last
        // sector is: 2600 bytes with 512-byte sectors give 5 - 1 + 1 = 5.
        sectors_ = file_.size() / sectorSize_ - 1 + (file_.size() % sectorSize_ ? 1 : 0);
        if (!ReadFat()) return false;
        const std::uint32_t cutoff = U32(&file_[0x38]);
        std::vector<std::uint8_t> dir;
        if (!Chain(U32(&file_[0x30]), SIZE_MAX, dir)) return false;
        for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
            const std::uint8_t* d = &dir[e];
            if (d[66] != 2) continue;
            const std::uint16_t nameBytes = U16(d + 64);
            if (nameBytes < 2 || nameBytes > 64) continue;
            std::string name;
            // The stored length counts bytes and includes the closing null unit, which the loop
            // leaves out: 18 bytes give the 8 letters of "Workbook".
            for (std::size_t i = 0; i + 2 < nameBytes; i += 2) {
                const std::uint16_t c = U16(d + i);
                name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
            }
            if (name != "Workbook" && name != "Book") continue;
            const std::uint32_t size = U32(d + 120);
            if (size < cutoff) {
                small = true;
                return true;
            }
            small = false;
            // Chain() delivers whole sectors, so the result is cut back to the stream's exact
            // size; a chain that ends early fails.
            return Chain(U32(d + 116), size, out) && out.size() >= size && (out.resize(size), true);
        }
        return false;
    }

private:
    const std::uint8_t* Sector(std::uint32_t s) const
    {
        if (s >= sectors_) return nullptr;
        // Sector 0 begins right after the header, hence the + 1: with 512-byte sectors, sector 2
        // starts at byte 1536.
        const std::size_t at = (std::size_t(s) + 1) * sectorSize_;
        return at + sectorSize_ <= file_.size() ? &file_[at] : nullptr;
    }

    bool ReadFat()
    {
        const std::uint32_t numFat = U32(&file_[0x2C]);
        if (numFat > sectors_) return false;
        std::vector<std::uint32_t> fatSectors;
        // The header lists the first 109 table sectors; further ones come from a chain of sectors
        // whose last entry names the next.
        for (int i = 0; i < 109 && fatSectors.size() < numFat; ++i) fatSectors.push_back(U32(&file_[0x4C + 4 * i]));
        std::uint32_t difat = U32(&file_[0x44]);
        const std::size_t perDifat = sectorSize_ / 4 - 1;
        for (std::size_t guard = 0; fatSectors.size() < numFat; ++guard) {
            const std::uint8_t* p = Sector(difat);
            if (!p || guard > sectors_) return false;
            for (std::size_t i = 0; i < perDifat && fatSectors.size() < numFat; ++i) fatSectors.push_back(U32(p + 4 * i));
            difat = U32(p + 4 * perDifat);
        }
        for (std::uint32_t s : fatSectors) {
            const std::uint8_t* p = Sector(s);
            if (!p) return false;
            for (std::size_t i = 0; i < sectorSize_ / 4; ++i) fat_.push_back(U32(p + 4 * i));
        }
        return true;
    }

    bool Chain(std::uint32_t s, std::size_t limit, std::vector<std::uint8_t>& out) const
    {
        out.clear();
        std::size_t guard = 0;
        while (s != kEnd && out.size() < limit) {
            const std::uint8_t* p = Sector(s);
            // A chain longer than the number of sectors must run in a circle, so the counter ends
            // the loop.
            if (!p || s >= fat_.size() || ++guard > sectors_) return false;
            out.insert(out.end(), p, p + sectorSize_);
            s = fat_[s];
        }
        return true;
    }

    const std::vector<std::uint8_t>& file_;
    std::size_t sectorSize_ = 512;
    std::size_t sectors_ = 0;
    std::vector<std::uint32_t> fat_;
};

// Walks the strings of SST and its CONTINUE records as a reader must.
class SstWalk {
public:
    SstWalk(const std::vector<std::uint8_t>& stream, std::size_t sstPos) : s_(stream)
    {
        std::size_t pos = sstPos;
        while (pos + 4 <= s_.size()) {
            const std::uint16_t type = U16(&s_[pos]), len = U16(&s_[pos + 2]);
            // A record that runs past the stream is not kept; if that is the SST itself, records_
            // stays empty and Run() reports Unreadable.
            if (pos + 4 + len > s_.size()) break;
            if (pos != sstPos && type != kContinue) break;
            records_.push_back({pos + 4, pos + 4 + len});
            pos += 4 + len;
        }
    }

    SharedStringCheck Run()
    {
        if (records_.empty() || records_[0].end - records_[0].begin < 8) return SharedStringCheck::Unreadable;
        const std::uint32_t count = U32(&s_[records_[0].begin + 4]);
        pos_ = records_[0].begin + 8;
        for (std::uint32_t k = 0; k < count; ++k) {
            // A string may begin right where a record ends, which means it starts in the next
            // record, there with a full header and no lone flags byte.
            if (pos_ == records_[rec_].end && !Next()) return SharedStringCheck::Unreadable;
            std::size_t header = 3;
            if (Left() < header) return SharedStringCheck::Unreadable;
            const std::uint16_t chars = U16(&s_[pos_]);
            const std::uint8_t flags = s_[pos_ + 2];
            const bool rich = flags & 0x08, ext = flags & 0x04;
            header += (rich ? 2 : 0) + (ext ? 4 : 0);
            if (Left() < header) return SharedStringCheck::Unreadable;
            const std::size_t runs = rich ? U16(&s_[pos_ + 3]) : 0;
            const std::size_t extBytes = ext ? U32(&s_[pos_ + 3 + (rich ? 2 : 0)]) : 0;
            pos_ += header;
            bool wide = flags & 0x01;
            std::size_t remaining = chars;
            int spans = 1;
            while (remaining > 0) {
                // Counts the characters that fit whole in the record. After the 8-byte table
                // header and a 3-byte string header, a record of 8224 bytes has 8213 left, which
                // holds 4106 two-byte characters; a following one holds 4111 after its flags byte,
                // so 9000 such characters need a third.
                const std::size_t take = std::min(remaining, Left() / (wide ? 2 : 1));
                pos_ += take * (wide ? 2 : 1);
                remaining -= take;
                if (remaining == 0) break;
                if (!Next()) return SharedStringCheck::Unreadable;
                if (++spans > 2) return SharedStringCheck::TooLong;
                if (Left() < 1) return SharedStringCheck::Unreadable;
                // Each continuation states its own character width, so a text may switch between
                // one and two bytes midway.
                wide = s_[pos_] & 0x01;
                ++pos_;
            }
            // Formatting runs and extended data go on without a flags byte.
            std::size_t skip = runs * 4 + extBytes;
            while (skip > 0) {
                const std::size_t take = std::min(skip, Left());
                pos_ += take;
                skip -= take;
                if (skip > 0 && !Next()) return SharedStringCheck::Unreadable;
            }
        }
        return SharedStringCheck::Ok;
    }

private:
    struct Range {
        std::size_t begin, end;
    };
    // pos_ never goes beyond the current record's end, as advances are checked against or capped
    // by this value, so the subtraction cannot wrap.
    std::size_t Left() const { return records_[rec_].end - pos_; }
    bool Next()
    {
        if (rec_ + 1 >= records_.size()) return false;
        pos_ = records_[++rec_].begin;
        return true;
    }

    const std::vector<std::uint8_t>& s_;
    std::vector<Range> records_;
    std::size_t rec_ = 0;
    std::size_t pos_ = 0;
};

}  // namespace

SharedStringCheck CheckSharedStrings(const std::vector<std::uint8_t>& file)
{
    Container container(file);
    std::vector<std::uint8_t> stream;
    bool small = false;
    if (!container.Stream(stream, small)) return SharedStringCheck::Unreadable;
    // A stream kept in the mini stream is smaller than any string that needs three records.
    if (small) return SharedStringCheck::Ok;
    std::size_t pos = 0;
    while (pos + 4 <= stream.size()) {
        const std::uint16_t type = U16(&stream[pos]), len = U16(&stream[pos + 2]);
        if (type == kSst) return SstWalk(stream, pos).Run();
        if (type == kEof) return SharedStringCheck::Ok;  // end of the global records: no SST
        pos += 4 + len;
    }
    // Neither an SST nor an end-of-globals record was met before the stream ran out.
    return SharedStringCheck::Unreadable;
}

SharedStringCheck CheckSharedStringsOfFile(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return SharedStringCheck::Unreadable;
    std::vector<std::uint8_t> file;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && file.size() < kMaxFileBytes) file.insert(file.end(), buf, buf + n);
    std::fclose(f);
    return CheckSharedStrings(file);
}

}  // namespace trelis::xls
