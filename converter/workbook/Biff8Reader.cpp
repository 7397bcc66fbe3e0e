/*
 * Turns the bytes of a BIFF8 workbook stream into sheets of cell texts. ReadBiff8 first walks the
 * global records, collecting the sheet positions and the shared texts, and then calls ReadSheet
 * for each worksheet, since cells refer to shared texts by index. Both move through the stream
 * with RecordAt, which yields a record when its header and data lie wholly inside the stream.
 * StringReader carries on from one record into its continuations without moving the caller's own
 * position. A failure in any one sheet makes the whole workbook damaged.
 */
#include "Biff8Reader.h"

#include "CompoundReader.h"
#include "NumberText.h"
#include "TextCodec.h"

#include <cstring>

namespace trelis::xls {
namespace {

// The enum is unscoped with a 16-bit base, so its values compare directly with Record::type and
// serve as case labels.
enum : std::uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kFilePass = 0x002F,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kBoolErr = 0x0205,
    kFormula = 0x0006,
    kString = 0x0207,
};

// Puts the eight little-endian bytes together from the highest down, so the result depends neither
// on the byte order of the machine nor on the alignment of p.
double Double(const std::uint8_t* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Unpacks a number stored in 32 bits, of which the lowest two are flags: 0x02 marks an integer in
// the upper 30 bits, 0x01 a value to be divided by 100. For example 0xC0E7 has both set, so 49383
// >> 2 = 12345 becomes 123.45.
double RkValue(std::uint32_t rk)
{
    double v;
    if (rk & 0x02) {
        // The cast to a signed type comes before the shift so that negative integers keep their
        // sign.
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        // Without the integer flag, these are the top 30 bits of a double whose other bits are
        // zero: 0x3FF00000 gives 1.0.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// data points into the stream itself, so a Record is valid as long as the stream vector is neither
// changed nor destroyed.
struct Record {
    std::uint16_t type = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t next = 0; // stream position of the following record
};

// Returns false both at the end of the stream and for a record that runs past it; callers tell the
// two apart by whether they have met an EOF record. A record at 20 with 10 data bytes has its data
// at 24 and its successor at 34.
bool RecordAt(const std::vector<std::uint8_t>& s, std::size_t pos, Record& r)
{
    if (pos + 4 > s.size())
        return false;
    r.type = U16(&s[pos]);
    r.size = U16(&s[pos + 2]);
    if (pos + 4 + r.size > s.size())
        return false;
    r.data = s.data() + pos + 4;
    r.next = pos + 4 + r.size;
    return true;
}

// Reads the unicode strings of a record and its CONTINUE records, where character data goes on
// after a fresh flags byte and formatting data goes on without one.
class StringReader {
public:
    StringReader(const std::vector<std::uint8_t>& s, const Record& first, std::size_t offset)
        : s_(s), rec_(first), pos_(offset)
    {}

    // A string with a 16-bit length (or 8-bit when shortLength), flags and characters; rich is
    // whether formatting runs and extended data may follow.
    bool Read(std::string& out, bool shortLength, bool rich)
    {
        // A string may begin exactly where a record ends, and then starts at the front of the
        // CONTINUE record with its own length and flags, not with an extra flags byte.
        if (pos_ == rec_.size && !Next())
            return false;
        std::size_t chars;
        if (shortLength) {
            // The two bytes are the length and the flags, so the flags can be read below without
            // another check. The same goes for the three bytes in the other branch.
            if (!Need(2))
                return false;
            chars = rec_.data[pos_];
            pos_ += 1;
        } else {
            if (!Need(3))
                return false;
            chars = U16(rec_.data + pos_);
            pos_ += 2;
        }
        const std::uint8_t flags = rec_.data[pos_++];
        std::size_t runs = 0, ext = 0;
        if (rich && (flags & 0x08)) {
            if (!Need(2))
                return false;
            runs = U16(rec_.data + pos_);
            pos_ += 2;
        }
        if (rich && (flags & 0x04)) {
            if (!Need(4))
                return false;
            ext = U32(rec_.data + pos_);
            pos_ += 4;
        }
        bool wide = flags & 0x01;
        // The text is gathered as UTF-16 units and converted at the end, so a surrogate pair split
        // between two records is joined again first.
        std::u16string text;
        text.reserve(chars);
        while (text.size() < chars) {
            if (pos_ >= rec_.size) {
                if (!Next() || !Need(1))
                    return false;
                // The new flags byte replaces the old width: a string can start with one byte per
                // character and go on with two. The loop then tests the position again, as this
                // record may hold nothing more.
                wide = rec_.data[pos_++] & 0x01;
                continue;
            }
            if (wide) {
                if (pos_ + 2 > rec_.size)
                    return false;
                text.push_back(U16(rec_.data + pos_));
                pos_ += 2;
            } else {
                text.push_back(rec_.data[pos_++]);
            }
        }
        // Formatting runs take four bytes each and come after the characters, followed by the
        // extended data. Three runs and 20 extended bytes mean 32 to skip; without that the next
        // string would be read from the middle of them.
        std::size_t skip = runs * 4 + ext;
        while (skip > 0) {
            if (pos_ >= rec_.size && !Next())
                return false;
            const std::size_t take = std::min(skip, rec_.size - pos_);
            pos_ += take;
            skip -= take;
        }
        out = Utf16ToUtf8(text);
        return true;
    }

    // No string left: the end of this record, and no CONTINUE after it.
    bool AtEnd() const
    {
        Record n;
        return pos_ >= rec_.size && !(RecordAt(s_, rec_.next, n) && n.type == kContinue);
    }

private:
    bool Need(std::size_t n) const { return pos_ + n <= rec_.size; }
    bool Next()
    {
        Record n;
        if (!RecordAt(s_, rec_.next, n) || n.type != kContinue)
            return false;
        // This replaces the reader's own copy, so the caller's record stays where it was. The loop
        // in ReadBiff8 later passes over the CONTINUE records as types it does not handle.
        rec_ = n;
        pos_ = 0;
        return true;
    }

    const std::vector<std::uint8_t>& s_;
    Record rec_;
    std::size_t pos_;
};

struct Bound {
    std::uint32_t offset;
    std::string name;
};

bool ReadSheet(const std::vector<std::uint8_t>& s, std::size_t pos, const std::vector<std::string>& sst,
               ParsedSheet& sheet, std::string& error)
{
    Record r;
    if (!RecordAt(s, pos, r) || r.type != kBof) {
        error = "sheet \"" + sheet.name + "\" is missing";
        return false;
    }
    // The loop starts again at the sheet's own BOF, which raises the depth to 1. An embedded chart
    // raises it to 2, so its cells are ignored and its EOF does not end the sheet.
    int depth = 0;
    // Returns false so that a caller can set the error and leave in one statement.
    auto damaged = [&](const char* what) {
        error = std::string(what) + " in sheet \"" + sheet.name + "\"";
        return false;
    };
    // A worksheet may hold the sub-streams of embedded charts, each with its own BOF and EOF.
    for (; RecordAt(s, pos, r); pos = r.next) {
        if (r.type == kBof) {
            ++depth;
            continue;
        }
        if (r.type == kEof) {
            if (--depth == 0)
                return true;
            continue;
        }
        if (depth != 1)
            continue;
        const std::uint8_t* d = r.data;
        switch (r.type) {
        case kLabelSst:
            if (r.size < 10)
                return damaged("a short text cell record");
            // The table may hold fewer texts than it announced, so the index is checked against
            // what was really read.
            if (U32(d + 6) >= sst.size())
                return damaged("a text cell that names no shared text");
            sheet.cells.push_back({U16(d), U16(d + 2), sst[U32(d + 6)]});
            break;
        case kLabel:
        case kRString: {
            if (r.size < 9)
                return damaged("a short text cell record");
            std::string text;
            // The text starts after row, column and cell format, two bytes each. Formatting runs
            // behind an RSTRING text are left unread, as the walk continues from r.next.
            StringReader reader(s, r, 6);
            if (!reader.Read(text, false, false))
                return damaged("a damaged text cell");
            sheet.cells.push_back({U16(d), U16(d + 2), std::move(text)});
            break;
        }
        case kNumber:
            if (r.size < 14)
                return damaged("a short number cell record");
            sheet.cells.push_back({U16(d), U16(d + 2), FormatNumber(Double(d + 6))});
            break;
        case kRk:
            if (r.size < 10)
                return damaged("a short number cell record");
            sheet.cells.push_back({U16(d), U16(d + 2), FormatNumber(RkValue(U32(d + 6)))});
            break;
        case kMulRk: {
            if (r.size < 12 || (r.size - 6) % 6 != 0)
                return damaged("a damaged number cells record");
            const std::uint16_t row = U16(d), first = U16(d + 2);
            // Row and first column take four bytes, the last column two, and each cell six: a
            // format index and an RK number. A record of 18 bytes thus holds (18 - 6) / 6 = 2
            // cells.
            const std::size_t n = (r.size - 6) / 6;
            for (std::size_t i = 0; i < n; ++i)
                sheet.cells.push_back(
                    {row, static_cast<std::uint16_t>(first + i), FormatNumber(RkValue(U32(d + 4 + 6 * i + 2)))});
            break;
        }
        case kBoolErr:
            if (r.size < 8)
                return damaged("a short boolean cell record");
            // Byte 7 tells an error value from a boolean; byte 6 holds the value.
            sheet.cells.push_back({U16(d), U16(d + 2), d[7] ? std::string() : std::string(1, d[6] ? '1' : '0')});
            break;
        case kFormula: {
            if (r.size < 14)
                return damaged("a short formula cell record");
            const std::uint8_t* v = d + 6;
            std::string text;
            // A numeric result fills all eight bytes as a double. When the top two are 0xFFFF the
            // first byte names the kind of result instead; kinds other than text and boolean leave
            // the text empty.
            if (U16(v + 6) != 0xFFFF) {
                text = FormatNumber(Double(v));
            } else if (v[0] == 0) {
                // A text result follows in a STRING record, after any shared-formula records.
                Record n;
                std::size_t p = r.next;
                // The search stops at the next formula or at the sheet's end, so a formula without
                // a stored text does not take that of a later one.
                while (RecordAt(s, p, n) && n.type != kString && n.type != kFormula && n.type != kEof && n.type != kBof)
                    p = n.next;
                if (RecordAt(s, p, n) && n.type == kString) {
                    StringReader reader(s, n, 0);
                    if (!reader.Read(text, false, false))
                        return damaged("a damaged formula text");
                }
            } else if (v[0] == 1) {
                text.assign(1, v[2] ? '1' : '0');
            }
            sheet.cells.push_back({U16(d), U16(d + 2), std::move(text)});
            break;
        }
        default: break;
        }
    }
    error = "sheet \"" + sheet.name + "\" is truncated";
    return false;
}

} // namespace

Biff8Result ReadBiff8(const std::vector<std::uint8_t>& s, std::vector<ParsedSheet>& sheets, std::string& error)
{
    sheets.clear();
    Record r;
    if (!RecordAt(s, 0, r) || r.type != kBof || r.size < 4 || U16(r.data + 2) != 0x0005) {
        error = "no workbook begins its stream";
        return Biff8Result::Damaged;
    }
    if (U16(r.data) == 0x0500)
        return Biff8Result::NotBiff8;
    if (U16(r.data) != 0x0600) {
        error = "unknown workbook version";
        return Biff8Result::Damaged;
    }

    // Sheets are read after the whole global part, because the shared texts come behind the sheet
    // list.
    std::vector<Bound> bounds;
    std::vector<std::string> sst;
    bool ended = false;
    for (std::size_t pos = 0; RecordAt(s, pos, r); pos = r.next) {
        if (r.type == kEof) {
            ended = true;
            break;
        }
        if (r.type == kFilePass)
            return Biff8Result::Encrypted;
        if (r.type == kBoundSheet) {
            if (r.size < 8) {
                error = "a damaged sheet list";
                return Biff8Result::Damaged;
            }
            std::string name;
            StringReader reader(s, r, 6);
            if (!reader.Read(name, true, false)) {
                error = "a damaged sheet name";
                return Biff8Result::Damaged;
            }
            if (r.data[5] == 0) // worksheets only: no charts, macro sheets or modules
                bounds.push_back({U32(r.data), std::move(name)});
        } else if (r.type == kSst) {
            if (r.size < 8) {
                error = "a damaged shared-text table";
                return Biff8Result::Damaged;
            }
            // The second count is the number of distinct texts stored; the first, which is not
            // used, counts the references to them.
            const std::uint32_t count = U32(r.data + 4);
            // Each string takes at least three bytes: a count beyond that is damage, not a size to reserve.
            if (count > s.size() / 3) {
                error = "a damaged shared-text table";
                return Biff8Result::Damaged;
            }
            sst.reserve(count);
            StringReader reader(s, r, 8);
            for (std::uint32_t i = 0; i < count; ++i) {
                // Some writers count more strings than they store; a cell that names a missing
                // one is reported where it is used.
                if (reader.AtEnd())
                    break;
                std::string text;
                if (!reader.Read(text, false, true)) {
                    error = "a damaged shared-text table";
                    return Biff8Result::Damaged;
                }
                sst.push_back(std::move(text));
            }
        }
    }
    // The loop also ends when a record does not fit into the stream, so only a seen EOF proves
    // that the lists are complete.
    if (!ended) {
        error = "the workbook is truncated";
        return Biff8Result::Damaged;
    }
    for (const Bound& b : bounds) {
        ParsedSheet sheet;
        sheet.name = b.name;
        if (!ReadSheet(s, b.offset, sst, sheet, error))
            return Biff8Result::Damaged;
        // Sheets read before a damaged one stay in the output, so the caller must go by the
        // returned result and not by whether sheets is empty.
        sheets.push_back(std::move(sheet));
    }
    return Biff8Result::Ok;
}

} // namespace trelis::xls
