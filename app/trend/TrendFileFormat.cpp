/*
 * Builds the lines of trend files as bytes and takes lines read back apart into items and times;
 * the functions return their results, so writing to a file is the caller's part. Names go through
 * code page 936 and notes through Latin-1. FindTrendRecordEnd works out the end offset that
 * EncodeTrendIndexPair stores, allowing for the extra room that bytes of value 0x0A take. The one
 * state kept between calls is the function that shows messages, which is null until it is set.
 */
#include "TrendFileFormat.h"

#include "CrtText.h"
#include "OsciTextFile.h"

#include <QtEndian>

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

namespace {

// Counts the bytes of v equal to 0x0A, each of which costs one more byte in the reckoning of
// FindTrendRecordEnd: 0x00000A0A gives 2.
int LineEnds(std::uint32_t v)
{
    int c = 0;
    for (int i = 0; i < 4; ++i)
        c += ((v >> (8 * i)) & 0xFF) == 0x0A;
    return c;
}

// One conversion through iconv, opened and closed for this call; an input sequence the target
// cannot hold (or that is no character) is replaced and skipped.
QByteArray Convert(const char* to, const char* from, const QByteArray& in, const QByteArray& replacement,
                   int (*skip)(const char*, size_t))
{
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    // A first guess at the size; the loop enlarges the buffer when it proves too small.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // The offset is taken before the resize, which may move the buffer and leave dst
            // pointing into the old one.
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: replace the sequence and go on behind it.
        if (dstLeft < static_cast<size_t>(replacement.size())) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
        }
        std::copy(replacement.begin(), replacement.end(), dst);
        dst += replacement.size();
        dstLeft -= static_cast<size_t>(replacement.size());
        // At least one byte is skipped, or the loop would never end, and at most what is left, or
        // srcLeft would wrap round.
        const int n = std::max(1, std::min(skip(src, srcLeft), static_cast<int>(srcLeft)));
        src += n;
        srcLeft -= static_cast<size_t>(n);
    }
    // A call without input writes out whatever the converter still holds back.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    iconv_close(cd);
    out.resize(dst - out.data());
    return out;
}

// The length of the UTF-8 sequence that begins at s.
int Utf8Length(const char* s, size_t left)
{
    // Without the cast, a byte from 0x80 up would be negative where char is signed and pass for
    // ASCII.
    const unsigned char b = static_cast<unsigned char>(s[0]);
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(n), left));
}

// For code page 936 input just the offending byte is dropped, so the byte after it gets its own
// chance to start a character.
int OneByte(const char*, size_t) { return 1; }

void AppendNumber(QByteArray& out, long long v) { out += QByteArray::number(v); }

template <class Item>
QByteArray CommaLine(const std::vector<tagTrendFileChannel>& channels, Item item)
{
    QByteArray line;
    for (size_t i = 0; i < channels.size(); ++i) {
        if (i > 0)
            line += ',';
        line += item(channels[i]);
    }
    return line;
}

} // namespace

// An empty file and one without an end share a text; a code not listed gives a null string.
QString TrendCheckMessageKey(int code)
{
    switch (code) {
    case TREND_CHECK_OPEN: return QStringLiteral("IDS_CTrend_str6");
    case TREND_CHECK_EMPTY:
    case TREND_CHECK_NO_END: return QStringLiteral("IDS_CTrend_str7");
    case TREND_CHECK_HEADER: return QStringLiteral("IDS_CTrend_str8");
    case TREND_CHECK_END: return QStringLiteral("IDS_CTrend_str9");
    default: return QString();
    }
}

// ---------------------------------------------------------------------------------------------
// Text

QByteArray TrendToCp936(const QString& text)
{
    // Skipping by Utf8Length gives one '?' for a character the code page lacks, not one for each
    // of its UTF-8 bytes.
    return Convert("CP936", "UTF-8", text.toUtf8(), QByteArrayLiteral("?"), Utf8Length);
}

QString TrendFromCp936(const QByteArray& bytes)
{
    return QString::fromUtf8(Convert("UTF-8", "CP936", bytes, QByteArrayLiteral("\xEF\xBF\xBD"), OneByte));
}

QByteArray TrendToLatin1(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u <= 0xFF) {
            out += static_cast<char>(u);
            continue;
        }
        // One '?' for a character, also for one written as a surrogate pair.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        out += '?';
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Encoding

QByteArray EncodeTrendHeader(int recordCount)
{
    QByteArray line(TREND_FILE_MAGIC);
    line += ',';
    AppendNumber(line, TREND_FILE_VERSION);
    line += ',';
    // Padding keeps the line the same length for counts from 0 to 9999: 12 is written as two
    // spaces and "12". A longer number is not cut.
    line += QByteArray::number(recordCount).rightJustified(4, ' ');
    line += "\r\n";
    return line;
}

QByteArray EncodeTrendSetHeader()
{
    QByteArray line(TREND_SET_MAGIC);
    line += ',';
    AppendNumber(line, TREND_FILE_VERSION);
    line += "\r\n";
    return line;
}

namespace {

// The hour is not written, and a colon also follows the milliseconds: 5 min 7 s 30 ms gives
// "5:7:30:".
QByteArray TimeText(const tagTrendTime& t)
{
    QByteArray text;
    AppendNumber(text, t.wMinute);
    text += ':';
    AppendNumber(text, t.wSecond);
    text += ':';
    AppendNumber(text, t.wMilliseconds);
    text += ':';
    return text;
}

} // namespace

QByteArray EncodeTrendTimeLine(const tagTrendFilePage& page)
{
    QByteArray line = TimeText(page.start);
    line += ',';
    AppendNumber(line, page.nPacketPeriod);
    line += ',';
    AppendNumber(line, static_cast<long long>(page.channels.size()));
    line += ',';
    AppendNumber(line, page.nSamples);
    // The line end is added after the encoding, so that it is not itself encoded.
    return OsciEncodeLineEnds(line) + "\r\n";
}

// Holds the channel count first and no sample count, unlike EncodeTrendTimeLine: two channels
// might give "2,5:7:30:,10".
QByteArray EncodeTrendSetTimeLine(const tagTrendFilePage& page)
{
    QByteArray line;
    AppendNumber(line, static_cast<long long>(page.channels.size()));
    line += ',';
    line += TimeText(page.start);
    line += ',';
    AppendNumber(line, page.nPacketPeriod);
    return OsciEncodeLineEnds(line) + "\r\n";
}

// Eight comma-separated text lines come first, then the binary groups A1 to A18 with one value per
// channel in each. Nothing labels a value, so its meaning rests on its position alone: changing
// the order of these calls changes the format.
QByteArray EncodeTrendChannelBlock(const tagTrendFilePage& page)
{
    const auto& ch = page.channels;
    // A comma inside a name would split it into two items and shift every later channel's: it
    // is stored as '?', as a character code page 936 lacks is.
    auto item = [](QString text) { return TrendToCp936(text.replace(QLatin1Char(','), QLatin1Char('?'))); };
    COsciLineWriter w;
    w.Line(
        CommaLine(ch, [&](const tagTrendFileChannel& c) { return item(c.szModel + QLatin1Char('_') + c.szVersion); }));
    w.Line(CommaLine(ch, [](const tagTrendFileChannel& c) { return QByteArray::number(c.nDrive); }));
    w.Line(CommaLine(ch, [&](const tagTrendFileChannel& c) { return item(c.szDriveName); }));
    w.Line(CommaLine(ch, [](const tagTrendFileChannel& c) { return QByteArray::number(c.nCommType); }));
    w.Line(CommaLine(ch, [](const tagTrendFileChannel& c) { return QByteArray::number(c.nRow); }));
    w.Line(CommaLine(ch, [](const tagTrendFileChannel& c) { return QByteArray::number(c.nRegister); }));
    w.Line(CommaLine(ch, [](const tagTrendFileChannel& c) { return QByteArray::number(c.nMin); }));
    w.Line(CommaLine(ch, [](const tagTrendFileChannel& c) { return QByteArray::number(c.nMax); }));
    auto ints = [&](auto field) {
        for (const tagTrendFileChannel& c : ch)
            w.Int32(static_cast<std::int32_t>(field(c)));
    };
    ints([](const tagTrendFileChannel& c) { return c.nRangeMin; }); // A1
    ints([](const tagTrendFileChannel& c) { return c.nRangeMax; }); // A2
    for (const tagTrendFileChannel& c : ch)                         // A3
        w.Float32(c.fRated);
    ints([](const tagTrendFileChannel& c) { return c.nRadix; });     // A4
    ints([](const tagTrendFileChannel& c) { return c.bInvert; });    // A5
    ints([](const tagTrendFileChannel& c) { return c.crColor; });    // A6
    ints([](const tagTrendFileChannel& c) { return c.nLineWidth; }); // A7
    ints([](const tagTrendFileChannel& c) { return c.nLineStyle; }); // A8
    for (int a = 9; a <= 12; ++a)                                    // A9 to A12
        ints([](const tagTrendFileChannel& c) { return c.nBit; });
    // The first channel's place in both groups carries the page's time per screen instead of its
    // rated value; with three channels a group is time, rated value of the second, rated value of
    // the third.
    for (int a = 13; a <= 14; ++a) // A13, A14
        for (size_t i = 0; i < ch.size(); ++i)
            w.Float32(i == 0 ? page.fTimePerScreen : ch[i].fRated);
    for (int a = 15; a <= 18; ++a) // A15 to A18
        ints([](const tagTrendFileChannel& c) { return c.nBit; });
    return w.Bytes();
}

// Every note line has the same layout: a count, a comma, then TREND_NOTE_CHARS bytes. The filler
// is the digit '1', which could as well be text, so only the count tells where the note stops:
// "abc" gives "0003,abc111" and so on.
QByteArray EncodeTrendNoteLine(const QString& text)
{
    QString line = text;
    // A line feed inside the note would look like the end of the line; the swap leaves the length
    // unchanged.
    line.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    // Cutting after the conversion makes the limit count bytes, and keeps the filler length below
    // from going negative.
    const QByteArray bytes = TrendToLatin1(line).left(TREND_NOTE_CHARS);
    QByteArray out = QByteArray::number(bytes.size()).rightJustified(4, '0');
    out += ',';
    out += bytes;
    out += QByteArray(TREND_NOTE_CHARS - bytes.size(), '1');
    out += "\r\n";
    return out;
}

// The channels' notes come in channel order and the page's own text last, so n channels give n + 1
// lines.
QByteArray EncodeTrendNoteBlock(const tagTrendFilePage& page)
{
    QByteArray out;
    for (const tagTrendFileChannel& c : page.channels)
        out += EncodeTrendNoteLine(c.szNote);
    out += EncodeTrendNoteLine(page.szText);
    return out;
}

QByteArray EncodeTrendIndexPair(std::int32_t record, std::int32_t end)
{
    COsciLineWriter w;
    w.Int32(record);
    w.Int32(end);
    return w.Bytes();
}

// The end offset is stored inside the record it closes, and its own 0x0A bytes lengthen that
// record. So a number j of such bytes is assumed, and an offset is accepted if it really contains
// j; if none fits, one more pad byte is tried. With pairOffset 0, record 1 and bodyBytes 2 the
// base is 10: 10 holds one such byte, not none, and 11 to 14 hold none, so pad 1 with end 11 is
// the answer. On failure end and pad stay untouched.
bool FindTrendRecordEnd(qint64 pairOffset, int record, qint64 bodyBytes, qint64* end, int* pad)
{
    const qint64 base = pairOffset + 8 + LineEnds(static_cast<std::uint32_t>(record)) + bodyBytes;
    for (int p = 0; p < 8; ++p)
        for (int j = 0; j <= 4; ++j) {
            // The offset must fit the signed 32-bit field of the index pair.
            const qint64 e = base + p + j;
            if (e > INT_MAX)
                return false;
            if (LineEnds(static_cast<std::uint32_t>(e)) == j) {
                *end = e;
                *pad = p;
                return true;
            }
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading

QList<QByteArray> SplitTrendLine(const QByteArray& line, int count)
{
    // Short lines are filled up with empty items, so indexes below count are valid; surplus items
    // are kept.
    QList<QByteArray> items = line.split(',');
    while (items.size() < count)
        items.append(QByteArray());
    return items;
}

namespace {

// Missing parts count as 0 and surplus ones are ignored, so the result has exactly count numbers.
QList<int> ColonNumbers(const QString& text, int count)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(i < parts.size() ? WToI(parts[i]) : 0);
    return out;
}

} // namespace

// Reads what TimeText writes; the empty part behind the last colon is ignored and the hour keeps
// its default.
tagTrendTime ParseTrendStartTime(const QString& text)
{
    const QList<int> v = ColonNumbers(text, 3);
    tagTrendTime t;
    t.wMinute = v[0];
    t.wSecond = v[1];
    t.wMilliseconds = v[2];
    return t;
}

// Here the first number is the hour, so a start time such as "5:7:30:" must not be passed in: its
// 5 minutes would become 5 hours.
tagTrendTime ParseTrendClock(const QString& text)
{
    const QList<int> v = ColonNumbers(text, 4);
    tagTrendTime t;
    t.wHour = v[0];
    t.wMinute = v[1];
    t.wSecond = v[2];
    t.wMilliseconds = v[3];
    return t;
}

// ---------------------------------------------------------------------------------------------
// Messages

namespace {

std::atomic<TrendMessageFunc>& MessageFunc()
{
    // A local static is initialised on first use, so a call during the start-up of another source
    // file finds it ready.
    static std::atomic<TrendMessageFunc> func{nullptr};
    return func;
}

} // namespace

void SetTrendMessageFunc(TrendMessageFunc func) { MessageFunc().store(func); }

// The pointer is loaded once, so the function tested is the one called even if another thread
// replaces it meanwhile. With none set, the text is dropped.
void ShowTrendMessage(const QString& text)
{
    if (TrendMessageFunc func = MessageFunc().load())
        func(text);
}
