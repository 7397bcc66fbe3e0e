#include "Biff8Workbook.h"

#include "TextCodec.h"

#include <algorithm>

namespace trelis::xls {
namespace {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(std::uint8_t v) { out_.push_back(v); }
    void U16(std::uint16_t v)
    {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
    void Chars(std::u16string_view s, std::size_t from, std::size_t count, bool compressed)
    {
        for (std::size_t i = from; i < from + count; ++i) {
            if (compressed)
                U8(static_cast<std::uint8_t>(s[i]));
            else
                U16(s[i]);
        }
    }
    std::size_t Pos() const { return out_.size(); }
    void Patch32(std::size_t pos, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    void Begin(std::uint16_t type)
    {
        recStart_ = out_.size();
        U16(type);
        U16(0);
    }
    void End()
    {
        const std::size_t len = out_.size() - recStart_ - 4;
        out_[recStart_ + 2] = static_cast<std::uint8_t>(len);
        out_[recStart_ + 3] = static_cast<std::uint8_t>(len >> 8);
    }
    std::size_t RecordStart() const { return recStart_; }
    std::size_t Space() const { return kMaxRecordData - (out_.size() - recStart_ - 4); }

    // A record of a few 16-bit words.
    void Words(std::uint16_t type, std::initializer_list<std::uint16_t> words)
    {
        Begin(type);
        for (auto w : words)
            U16(w);
        End();
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t recStart_ = 0;
};

void Bof(ByteWriter& w, std::uint16_t kind)
{
    w.Begin(kRecBof);
    w.U16(0x0600); // BIFF8
    w.U16(kind);   // 0x0005 workbook globals, 0x0010 worksheet
    w.U16(0x0DBB); // build
    w.U16(0x07CC); // year
    w.U32(0);      // file history
    w.U32(0x0006); // lowest version that can read it
    w.End();
}

void Font(ByteWriter& w)
{
    static const char kName[] = "Arial";
    w.Begin(kRecFont);
    w.U16(200);    // 10 pt in twips
    w.U16(0);      // plain
    w.U16(0x7FFF); // automatic colour
    w.U16(400);    // normal weight
    w.U16(0);      // no super/subscript
    w.U8(0);       // no underline
    w.U8(0);       // family
    w.U8(0);       // character set
    w.U8(0);
    w.U8(sizeof kName - 1);
    w.U8(0); // compressed characters
    for (const char* p = kName; *p; ++p)
        w.U8(static_cast<std::uint8_t>(*p));
    w.End();
}

void Xf(ByteWriter& w, bool style, bool wrap, std::uint8_t usedAttributes)
{
    w.Begin(kRecXf);
    w.U16(0);                       // font 0
    w.U16(0);                       // format "General"
    w.U16(style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell format has style 0
    w.U8(wrap ? 0x28 : 0x20);       // bottom-aligned, optionally wrapping
    w.U8(0);                        // no rotation
    w.U8(0);                        // no indent
    w.U8(usedAttributes);
    w.Zeros(8);    // no borders, no fill
    w.U16(0x20C0); // pattern colours: system foreground and background
    w.End();
}

void ShortString(ByteWriter& w, std::u16string_view s)
{
    const bool compressed = FitsCompressed(s);
    w.U8(static_cast<std::uint8_t>(s.size()));
    w.U8(compressed ? 0 : 1);
    w.Chars(s, 0, s.size(), compressed);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Whether the string fits when it starts with `space` bytes left in the current record: its
// header and first characters there, the rest in one continuation.
bool FitsFrom(std::u16string_view s, std::size_t space)
{
    const std::size_t charSize = FitsCompressed(s) ? 1 : 2;
    if (space < 3)
        return false;
    if (3 + s.size() * charSize <= space)
        return true;
    std::size_t first = (space - 3) / charSize;
    if (charSize == 2 && first > 0 && IsHighSurrogate(s[first - 1]))
        --first;
    return s.size() - first <= (kMaxRecordData - 1) / charSize;
}

struct ExtSstEntry {
    std::uint32_t streamPos;
    std::uint16_t recordOffset;
};

void Sst(ByteWriter& w, const std::deque<std::u16string>& strings, std::uint32_t totalRefs, std::uint32_t bucket,
         std::vector<ExtSstEntry>& ext)
{
    w.Begin(kRecSst);
    w.U32(totalRefs);
    w.U32(static_cast<std::uint32_t>(strings.size()));
    std::uint32_t index = 0;
    for (const std::u16string& s : strings) {
        const bool compressed = FitsCompressed(s);
        const std::size_t charSize = compressed ? 1 : 2;
        // The length and flags of a string never part, and stay with its first character. A
        // string that would need a third record starts in a record of its own when that keeps it
        // within two, the most that some readers (FreeXL) take.
        if (w.Space() < 3 + (s.empty() ? 0 : charSize) || !FitsFrom(s, w.Space())) {
            w.End();
            w.Begin(kRecContinue);
        }
        if (index % bucket == 0)
            ext.push_back({static_cast<std::uint32_t>(w.Pos()), static_cast<std::uint16_t>(w.Pos() - w.RecordStart())});
        ++index;
        w.U16(static_cast<std::uint16_t>(s.size()));
        w.U8(compressed ? 0 : 1);
        std::size_t pos = 0;
        while (pos < s.size()) {
            std::size_t n = std::min(w.Space() / charSize, s.size() - pos);
            // A surrogate pair is one character to a reader: keep both halves in one record.
            if (n > 0 && pos + n < s.size() && IsHighSurrogate(s[pos + n - 1]))
                --n;
            if (n == 0) {
                // The rest goes on in a continuation, which repeats the string's flags byte.
                w.End();
                w.Begin(kRecContinue);
                w.U8(compressed ? 0 : 1);
                continue;
            }
            w.Chars(s, pos, n, compressed);
            pos += n;
        }
    }
    w.End();
}

} // namespace

bool FitsSharedStringTable(std::u16string_view text) { return FitsFrom(text, kMaxRecordData); }

std::uint32_t Biff8Workbook::Intern(const std::u16string& text)
{
    auto it = index_.find(std::u16string_view(text));
    if (it != index_.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(strings_.size());
    strings_.push_back(text);
    multiLine_.push_back(text.find(u'\n') != std::u16string::npos || text.find(u'\r') != std::u16string::npos);
    index_.emplace(std::u16string_view(strings_.back()), id);
    return id;
}

void Biff8Workbook::AddSheet(std::u16string name)
{
    sheets_.push_back({});
    sheets_.back().name = std::move(name);
}

void Biff8Workbook::AddRow(const std::vector<std::u16string>& cells)
{
    if (sheets_.empty())
        return;
    Sheet& sheet = sheets_.back();
    std::vector<std::uint32_t> row(cells.size(), kNoCell);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].empty())
            continue;
        row[c] = Intern(cells[c]);
        ++cellCount_;
    }
    sheet.columns = std::max<std::uint16_t>(sheet.columns, static_cast<std::uint16_t>(cells.size()));
    sheet.rows.push_back(std::move(row));
}

std::vector<std::uint8_t> Biff8Workbook::BuildStream(std::size_t minSize) const
{
    std::vector<std::uint8_t> out;
    ByteWriter w(out);

    // Workbook globals.
    Bof(w, 0x0005);
    w.Words(0x0042, {0x04B0}); // CODEPAGE: UTF-16
    w.Words(0x0019, {0});      // WINDOWPROTECT
    w.Words(0x0012, {0});      // PROTECT
    w.Words(0x0013, {0});      // PASSWORD
    w.Words(0x0040, {0});      // BACKUP
    w.Words(0x008D, {0});      // HIDEOBJ
    // WINDOW1: position and size of the window, tab bar shown, first sheet active.
    w.Words(0x003D, {0x0168, 0x010E, 0x3A5C, 0x23BE, 0x0038, 0, 0, 1, 0x0258});
    w.Words(0x0022, {0}); // DATE1904: 1900 date system
    w.Words(0x000E, {1}); // PRECISION: as stored
    w.Words(0x01B7, {0}); // REFRESHALL
    w.Words(0x00DA, {0}); // BOOKBOOL
    // Font index 4 does not exist in this format, so five records give fonts 0-3 and 5.
    for (int i = 0; i < 5; ++i)
        Font(w);
    // Fifteen style formats (the first is "Normal"), then the two cell formats.
    for (int i = 0; i < 15; ++i)
        Xf(w, true, false, i == 0 ? 0x00 : 0xF4);
    Xf(w, false, false, 0x00);
    Xf(w, false, true, 0x10);
    w.Begin(kRecStyle);
    w.U16(0x8000); // built-in style of format 0
    w.U8(0);       // "Normal"
    w.U8(0xFF);
    w.End();

    std::vector<std::size_t> sheetOffsetPos;
    for (const Sheet& sheet : sheets_) {
        w.Begin(kRecBoundSheet);
        sheetOffsetPos.push_back(w.Pos());
        w.U32(0); // patched below with the stream position of the sheet's BOF
        w.U8(0);  // visible
        w.U8(0);  // worksheet
        ShortString(w, sheet.name);
        w.End();
    }

    // Strings per index bucket: at least 8, and few enough buckets to keep the index small.
    const std::uint32_t bucket = std::min<std::uint32_t>(
        0xFFFF, std::max<std::uint32_t>(8, static_cast<std::uint32_t>((strings_.size() + 127) / 128)));
    std::vector<ExtSstEntry> ext;
    Sst(w, strings_, cellCount_, bucket, ext);
    w.Begin(kRecExtSst);
    w.U16(static_cast<std::uint16_t>(bucket));
    for (const ExtSstEntry& e : ext) {
        w.U32(e.streamPos);
        w.U16(e.recordOffset);
        w.U16(0);
    }
    w.End();
    w.Words(kRecEof, {});

    // Worksheets.
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const Sheet& sheet = sheets_[i];
        w.Patch32(sheetOffsetPos[i], static_cast<std::uint32_t>(w.Pos()));
        Bof(w, 0x0010);
        w.Begin(kRecDimensions);
        w.U32(0);
        w.U32(static_cast<std::uint32_t>(sheet.rows.size()));
        w.U16(0);
        w.U16(sheet.columns);
        w.U16(0);
        w.End();
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const auto& row = sheet.rows[r];
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (row[c] == kNoCell)
                    continue;
                w.Begin(kRecLabelSst);
                w.U16(static_cast<std::uint16_t>(r));
                w.U16(static_cast<std::uint16_t>(c));
                w.U16(multiLine_[row[c]] ? kXfCellWrap : kXfCell);
                w.U32(row[c]);
                w.End();
            }
        }
        // WINDOW2: grid, headers, zeros and outline symbols shown; the first sheet selected.
        w.Words(kRecWindow2, {static_cast<std::uint16_t>(i == 0 ? 0x06B6 : 0x00B6), 0, 0, 0x40, 0, 0, 0, 0, 0});
        w.Words(kRecEof, {});
    }

    if (out.size() < minSize)
        out.resize(minSize, 0);
    return out;
}

} // namespace trelis::xls
