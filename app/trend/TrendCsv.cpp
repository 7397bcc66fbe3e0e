// The two text formats that connect the oscilloscope with other tools: the comma-separated export
// of the samples on screen, and the import of the data files two drive models record on their SD
// card.
//
// The export is UTF-8 throughout, header lines and values alike, so that any tool reads it. Values
// are converted as the cursor read-outs convert them; a missing sample is an empty field. The
// rings are copied one channel per hold of the trend lock (an acquisition may still store
// packets) and formatted without it.
//
// The import runs on the user interface thread while no acquisition stores packets; it reads the
// file line by line under the trend lock, and no further than the rings hold, so a file of any
// size costs no more memory than its longest line. A data row is one sample position of every
// column: an empty column is a gap in its own channel, columns past the 20th are ignored, and the
// import stops where the rings are full. Time stamps run forward across midnight. A damaged line
// ends the import with the oscilloscope empty.
#include "Trend.h"

#include "Machine.h"
#include "MachineManager.h"
#include "ModelTexts.h"
#include "TrendShared.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using trend_shared::N;
constexpr int kCsvGroup = 256;             // values per line
constexpr int kCsvHeaderBytes = 9999;      // at most, before the line end
constexpr qsizetype kFlushBytes = 1 << 20; // output written in pieces of about this size
constexpr int kSdDefaultPeriod = 32;
constexpr int kSecondsPerDay = 86400;

using trend_shared::DigitsOf;

// How the values of one channel become text.
struct CsvFormat {
    enum Kind { None, Integer, Plain, Scaled } kind = None;
    short sScale = 1;
    float fMultiplier = 0.0f; // Scaled: x × fMultiplier [× fFactor] / fDivisor
    bool bFactor = false;
    float fFactor = 0.0f;
    float fDivisor = 1.0f;
    int nDecimals = 0;
};

CsvFormat CsvFormatOf(const tagOsciChannel& c, bool fileView, bool termRead, std::uint16_t term)
{
    CsvFormat f;
    const auto plain = [&] {
        f.sScale = c.sScale;
        if (c.sScale == 1) {
            f.kind = CsvFormat::Integer;
        } else if (c.sScale != 0) {
            f.kind = CsvFormat::Plain;
            f.fDivisor = static_cast<float>(std::abs(static_cast<int>(c.sScale)));
            f.nDecimals = std::max(0, DigitsOf(c.sScale) - (c.sScale < 0 ? 1 : 0));
        }
    };
    const auto rated = [&] {
        if (c.nFullScale == 0)
            return;
        f.kind = CsvFormat::Scaled;
        f.fMultiplier = c.fRated;
        f.fDivisor = static_cast<float>(c.nFullScale);
        f.nDecimals = DigitsOf(c.nRatedScale);
    };
    if (fileView) {
        if (c.nConvert != 0)
            rated();
        else
            plain();
        return f;
    }
    switch (c.nConvert) {
    case 1:
    case 3: rated(); break;
    case 2:
    case 4:
    case 5:
    case 6: {
        const float divisor = static_cast<float>(c.nFullScale) * static_cast<float>(std::abs(c.nTermScale[0]));
        if (!termRead || divisor == 0.0f)
            break;
        f.kind = CsvFormat::Scaled;
        f.fMultiplier = static_cast<float>(c.nConvert == 5 ? static_cast<int>(term) + 2000 : static_cast<int>(term));
        f.bFactor = c.bTermFactor[0] != 0;
        f.fFactor = c.fTermFactor[0];
        f.fDivisor = divisor;
        f.nDecimals = DigitsOf(c.nRatedScale);
        break;
    }
    default: plain(); break;
    }
    return f;
}

// Appends the text of sample v (nothing for a gap or a value without a text).
void AppendValue(std::string& out, int v, const CsvFormat& f)
{
    if (v == OSCI_NO_SAMPLE)
        return;
    char buf[96];
    std::to_chars_result r{buf, std::errc()};
    switch (f.kind) {
    case CsvFormat::None: return;
    case CsvFormat::Integer: r = std::to_chars(buf, buf + sizeof buf, v); break;
    case CsvFormat::Plain: {
        // Kind 0 takes the low 16 bits: a signed number for a signal with signed samples.
        const int low = f.sScale < 0 ? static_cast<int>(static_cast<std::int16_t>(v))
                                     : static_cast<int>(static_cast<std::uint16_t>(v));
        const float x = static_cast<float>(low) / f.fDivisor;
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x), std::chars_format::fixed, f.nDecimals);
        break;
    }
    case CsvFormat::Scaled: {
        float x = static_cast<float>(v) * f.fMultiplier;
        if (f.bFactor)
            x = x * f.fFactor;
        x = x / f.fDivisor;
        r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(x), std::chars_format::fixed, f.nDecimals);
        break;
    }
    }
    if (r.ec == std::errc())
        out.append(buf, static_cast<size_t>(r.ptr - buf));
}

// At most `bytes` bytes of UTF-8, never ending inside a character.
QByteArray CutUtf8(QByteArray text, int bytes)
{
    if (text.size() <= bytes)
        return text;
    qsizetype end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.truncate(end);
    return text;
}

// The integer at the start of a text (blanks before it and a sign allowed), as the C library's
// atoi reads it, kept inside the range of int; 0 when there is none.
long long LeadingInteger(QStringView s)
{
    qsizetype k = 0;
    while (k < s.size() && (s[k] == u' ' || s[k] == u'\t'))
        ++k;
    bool negative = false;
    if (k < s.size() && (s[k] == u'-' || s[k] == u'+'))
        negative = s[k++] == u'-';
    long long v = 0;
    for (; k < s.size() && s[k] >= u'0' && s[k] <= u'9'; ++k)
        v = std::min<long long>(v * 10 + (s[k].unicode() - u'0'), static_cast<long long>(INT_MAX) + 1);
    v = negative ? -v : v;
    return std::clamp<long long>(v, INT_MIN, INT_MAX);
}

int SecondsOf(const tagTrendTime& t)
{
    return ((t.wHour * 3600 + t.wMinute * 60 + t.wSecond) % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pieces of text

void CTrend::SplitText(const QString& text, const QString& delimiter, QStringList* pieces)
{
    if (!pieces)
        return;
    if (delimiter.isEmpty()) {
        if (!text.isEmpty())
            pieces->append(text);
        return;
    }
    for (const QString& piece : text.split(delimiter, Qt::SkipEmptyParts))
        pieces->append(piece);
}

// ---------------------------------------------------------------------------------------------
// CSV export

int CTrend::WriteCsvFile(const QString& path, int mode, int first, int last, int reserved)
{
    if (mode != 1 || reserved != 0 || first < 0 || first >= N || last < -1 || last >= N)
        return -1;
    // The runs of ring indexes: one for a straight range, two for a wrapped one.
    std::vector<std::pair<int, int>> runs;
    const bool wrapped = last >= 0 && first > last;
    if (last < 0) {
        // No value.
    } else if (wrapped) {
        runs = {{first, N - 1}, {0, last}};
    } else {
        runs = {{first, last}};
    }
    int total = 0;
    for (const auto& r : runs)
        total += r.second - r.first + 1;

    int count = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        count = std::clamp(GetOsciChannelSet()->nChannelCount, 0, OSCI_CHANNEL_COUNT);
        m_nChannelCount = count;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const bool fileView = IsOsciFileView();
    const QByteArray label = ModelText(QStringLiteral("IDS_CTrend_str5")).toUtf8();
    std::string out;
    out.reserve(static_cast<size_t>(kFlushBytes) + 4096);
    bool ok = true;
    const auto flush = [&](bool always) {
        if (ok && (always || static_cast<qsizetype>(out.size()) >= kFlushBytes)) {
            ok = file.write(out.data(), static_cast<qint64>(out.size())) == static_cast<qint64>(out.size());
            out.clear();
        }
    };

    std::vector<int> samples(static_cast<size_t>(total));
    for (int p = 0; p < count && ok; ++p) {
        // Position p is the used channel whose order is p.
        int channel = -1;
        tagOsciChannel copy;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            const COsciChannelSet* set = GetOsciChannelSet();
            for (int i = 0; i < OSCI_CHANNEL_COUNT && channel < 0; ++i)
                if (set->aChannel[i].bUsed && set->aChannel[i].nOrder == p)
                    channel = i;
            if (channel < 0)
                continue;
            copy = set->aChannel[channel];
            const int* buf = GetOsciSampleBuffers()[channel];
            int* to = samples.data();
            for (const auto& r : runs)
                to = std::copy(buf + r.first, buf + r.second + 1, to);
        }
        std::uint16_t term = 0;
        const bool termRead = !fileView && ReadOsciTermValue(copy.pTermValue[0], &term);
        const CsvFormat format = CsvFormatOf(copy, fileView, termRead, term);

        const QByteArray header = label + QByteArray::number(copy.nRow) + FormatChannelName(channel).toUtf8();
        const QByteArray cut = CutUtf8(header, kCsvHeaderBytes);
        out.append(cut.constData(), static_cast<size_t>(cut.size()));
        out.append(wrapped ? "\r\n" : "\n");

        // Every 256th value of the range ends a line while more than 256 remain; the rest go on
        // one line. Each run ends its line as well (without starting a new group of 256), so the
        // first run of a wrapped range may end in a comma.
        int remaining = total;
        int inGroup = 0;
        bool lineOpen = false;
        int at = 0;
        for (const auto& r : runs) {
            for (int index = r.first; index <= r.second; ++index, ++at) {
                AppendValue(out, samples[static_cast<size_t>(at)], format);
                lineOpen = true;
                ++inGroup;
                if (remaining > kCsvGroup) {
                    if (inGroup == kCsvGroup) {
                        out.push_back('\n');
                        remaining -= kCsvGroup;
                        inGroup = 0;
                        lineOpen = false;
                        flush(false);
                    } else {
                        out.push_back(',');
                    }
                } else if (at != total - 1) {
                    out.push_back(',');
                }
            }
            if (lineOpen) {
                out.push_back('\n');
                lineOpen = false;
            }
            flush(false);
        }
    }
    flush(true);
    if (!ok) {
        file.cancelWriting();
        return -1;
    }
    return file.commit() ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// SD-card import

int CTrend::ReadSdCardCsv(const QString& path, int /*record*/)
{
    ResetForLoad();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    SetOsciFileLoading(true);
    const auto fail = [this] {
        ResetForLoad();
        SetOsciFileLoading(false);
        return -1;
    };
    // Lines end with LF or CR LF; the characters are read byte for byte. The file is read line by
    // line and no further than the rings hold, whatever its size.
    const auto readLine = [&file](QString* line) {
        if (file.atEnd())
            return false;
        QByteArray bytes = file.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        *line = QString::fromLatin1(bytes);
        return true;
    };
    // Nothing was stored yet: the oscilloscope is still as empty as ResetForLoad left it.
    const auto refuse = [] {
        SetOsciFileLoading(false);
        return -1;
    };
    QString first;
    if (!readLine(&first))
        return refuse();

    // Line 1: model, link, (unused), period.
    const QStringList head = first.split(QLatin1Char(','));
    const QString model = head.value(0);
    if (model != QLatin1String("VQ19") && model != QLatin1String("VQ2300"))
        return refuse();
    const int commType = head.value(1) == QLatin1String("UDP") ? 1 : 0;
    int period = static_cast<int>(LeadingInteger(head.value(3)));
    if (period <= 0)
        period = kSdDefaultPeriod;

    // The signal table of the project's last drive of the file's model; none: no column matches.
    const tagSDSignalTable* table = nullptr;
    std::shared_ptr<tagSDSignalTable> tableHold;
    CMachineManager* list = GetMachineManager();
    for (int k = list->GetMachineCount() - 1; k >= 0 && !tableHold; --k) {
        const CMachine* machine = list->GetMachine(k);
        if (machine && machine->GetModelName() == model && machine->GetFunCodeData())
            tableHold = machine->GetFunCodeData()->sdSignals;
    }
    table = tableHold.get();
    const QDate today = m_clock->Now().date();
    const auto clockTime = [&](int seconds) {
        return QDateTime(today, QTime(0, 0).addSecs(std::clamp(seconds, 0, kSecondsPerDay - 1)));
    };

    auto guard = LockForRewrite();
    COsciChannelSet* set = GetOsciChannelSet();
    set->szFilePath = path.left(OSCI_PATH_CHARS);
    m_nPacketPeriod = period;
    m_nSamplesPerScreen = static_cast<int>(1000.0 * static_cast<double>(m_fTimePerScreen) * 64.0 / period);
    m_nFillCount = 0;

    bool matched[OSCI_CHANNEL_COUNT] = {};
    bool isSigned[OSCI_CHANNEL_COUNT] = {};
    bool touched[OSCI_CHANNEL_COUNT] = {};
    int* const* buffers = GetOsciSampleBuffers();
    int fill = 0;
    bool haveReference = false;
    bool startSet = false;
    int reference = 0;
    bool cut = false;
    const long long perSecond = 64000 / period;

    QString line;
    while (!cut && readLine(&line)) {
        if (line.contains(QLatin1String("[BEGIN]"))) {
            if (!readLine(&line))
                break;
            // The signal header: one channel per column whose code the table holds.
            const QStringList columns = line.split(QLatin1Char(','));
            int count = 0;
            for (int p = 0; p < OSCI_CHANNEL_COUNT; ++p) {
                matched[p] = false;
                isSigned[p] = false;
                set->aChannel[p].bUsed = 0;
                set->aChannel[p].bShown = 0;
                if (p >= columns.size() || !table)
                    continue;
                const QString& column = columns[p];
                bool numeric = false;
                const int code = column.section(QLatin1Char(';'), 0, 0).trimmed().toInt(&numeric);
                if (!numeric)
                    continue;
                const tagSDSignalItem* row = nullptr;
                for (int r = 0; r < std::min(table->count, tagSDSignalTable::kCapacity) && !row; ++r)
                    if (table->items[r].sigCode == code)
                        row = &table->items[r];
                if (!row)
                    continue;
                QStringList pieces;
                SplitText(column, QStringLiteral(";"), &pieces);
                if (pieces.size() < 2) {
                    guard.unlock();
                    return fail();
                }
                const float rated = pieces[1].trimmed().toFloat();
                tagOsciChannel& ch = set->aChannel[p];
                ch.szName = row->name.left(OSCI_NAME_CHARS);
                ch.nMin = ch.nRangeMin = row->minVal;
                ch.nMax = ch.nRangeMax = row->maxVal;
                ch.sScale = row->unitScale;
                ch.sRadix = static_cast<unsigned short>(row->scaleBase);
                ch.szUnit = row->unit.left(OSCI_UNIT_CHARS);
                ch.nConvert = row->ConversionKind();
                ch.nRatedScale = row->RatedScale();
                ch.nCommType = commType;
                ch.bShown = 1;
                ch.bUsed = 1;
                ch.nOrder = count;
                if (code >= 0 && code <= 3) {
                    ch.nFullScale = 0x7FFF;
                    ch.fRated = rated + 20.0f;
                } else if (code == 43) {
                    ch.nFullScale = 0x1000;
                    ch.fRated = rated;
                } else {
                    ch.nFullScale = 0xB50;
                    ch.fRated = rated;
                }
                matched[p] = true;
                isSigned[p] = row->unitScale < 0;
                ++count;
            }
            set->nChannelCount = count;
            continue;
        }
        if (line.contains(QLatin1String("[END]")) || !line.contains(QLatin1Char(',')))
            continue;

        // A data row. Its first time-stamped column decides for the whole row: the first time
        // of the file only sets the reference, the same second again adds nothing, one or two
        // seconds later is the next sample, a longer jump a gap of the seconds between.
        const QStringList columns = line.split(QLatin1Char(','));
        const int used = static_cast<int>(std::min<qsizetype>(columns.size(), OSCI_CHANNEL_COUNT));
        int stamp = -1;
        for (int p = 0; p < used; ++p) {
            if (!columns[p].contains(QLatin1Char(';')))
                continue;
            QStringList pieces;
            SplitText(columns[p], QStringLiteral(";"), &pieces);
            if (pieces.size() < 2) {
                guard.unlock();
                return fail();
            }
            if (stamp < 0)
                stamp = SecondsOf(ParseClockText(pieces[0] + QLatin1Char(':')));
        }
        long long advance = 1;
        bool store = true;
        if (stamp >= 0) {
            if (!haveReference) {
                haveReference = true;
                reference = stamp;
                m_stStart = clockTime(stamp);
                continue;
            }
            // A time before the reference lies after a midnight.
            const int d = (stamp - reference + kSecondsPerDay) % kSecondsPerDay;
            if (d == 0)
                continue;
            if (!startSet) {
                startSet = true;
                m_stStart = clockTime(stamp);
            }
            reference = stamp;
            if (d >= 3) {
                advance = perSecond * (d - 1);
                store = false;
            }
        }
        // Index 0 stays empty: the first sample lies at index 1, the last at N - 1.
        if (fill + advance > N - 1) {
            // The rings are full: a gap runs to their end, a row is left out; nothing after it.
            if (!store)
                fill = N - 1;
            cut = true;
            break;
        }
        fill += static_cast<int>(advance);
        if (!store)
            continue;
        for (int p = 0; p < used; ++p) {
            if (!matched[p])
                continue;
            const QString& column = columns[p];
            const qsizetype semi = column.indexOf(QLatin1Char(';'));
            const QStringView text = semi < 0 ? QStringView(column) : QStringView(column).mid(semi + 1);
            if (text.trimmed().isEmpty())
                continue; // a gap in its own column
            long long v = LeadingInteger(text);
            if (isSigned[p])
                v = static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
            buffers[p][fill] = static_cast<int>(v);
            touched[p] = true;
        }
    }

    m_nFillCount = fill;
    // The rings were empty before: only the part written to has envelopes to build.
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
        if (touched[c])
            UpdateEnvelopeLocked(c, 0, fill + 1);
    return cut ? 1 : 0;
}
