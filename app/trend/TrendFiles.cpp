// The trend files: writing a record of the channel set and its rings into a recording file,
// checking and reading a record back, and the channel-set snapshot.
//
// Writing never loses what a file held: a new file and the snapshot are written to a temporary
// file that is renamed over the target; an append checks the end of the file first (header count,
// chain of records, end marker) and puts it back as it was when a write fails; a rewrite that
// keeps the record's length is made in place, any other is a new file built beside the old one
// (with the end offsets of the later records recomputed) and renamed over it. A record's end
// offset E is found before anything is written, so each index pair is written once.
//
// Reading checks every stored count and offset before it is used (channel count, sample count,
// note lengths, signal rows, each end offset inside the file and beyond the last) and reads the
// whole record before the channel set takes it. Every failed read leaves the oscilloscope empty.
//
// Threads: user interface thread. The trend lock is held only to copy what a record needs (the
// channel records, one channel's samples at a time) and to store what a read gives; no file is
// read or written under it. An automatic record is written from its hand-over copy alone and
// touches no state of the trend, so it may be written on the trend's writer thread. A page
// queued by WriteTrendFileLater is written on the page writer thread, with its samples copied
// one channel per hold of the trend lock (or aside, before anything changes the rings).
#include "Trend.h"

#include "CrtText.h"
#include "Machine.h"
#include "MachineConfigList.h"
#include "MachineManager.h"
#include "ModelQuirks.h"
#include "ModelTexts.h"
#include "OsciChannelRules.h"
#include "OsciTextFile.h"
#include "ReadExcelConfigure.h"
#include "TrendShared.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using trend_shared::N;
constexpr qint64 kCopyChunk = 4 * 1024 * 1024;

const QByteArray kEndMarker = QByteArrayLiteral("12345678\r\n");

// Registers of the VQ610 whose rated value an old firmware stored wrongly.
constexpr int kVq610FirstRegister = 0x3000;
constexpr int kVq610LastRegister = 0x3002;
constexpr float kVq610Rated = 327.67f;

bool IsFileCommType(int type)
{
    // A Modbus-TCP drive's channels are stored with its link type 4; they read like serial ones.
    return type == COMM_TYPE_SERIAL || type == COMM_TYPE_ETHERNET_UDP || type == COMM_TYPE_MODBUS_TCP;
}

QString HeadOf(const QByteArray& line)
{
    const qsizetype comma = line.indexOf(',');
    return QString::fromLatin1(comma < 0 ? line : line.left(comma));
}

tagTrendTime TimeOf(const QDateTime& t)
{
    tagTrendTime out;
    const QTime time = t.time();
    out.wHour = time.hour();
    out.wMinute = time.minute();
    out.wSecond = time.second();
    out.wMilliseconds = time.msec();
    return out;
}

// The files hold minute, second and millisecond only; the hour is 0 and the date today's.
QDateTime DateTimeOf(const tagTrendTime& t, const QDate& date)
{
    const qint64 ms = qint64{std::clamp(t.wHour, 0, 23)} * 3600000 + qint64{std::clamp(t.wMinute, 0, 59)} * 60000 +
                      qint64{std::clamp(t.wSecond, 0, 59)} * 1000 + std::clamp(t.wMilliseconds, 0, 999);
    return QDateTime(date, QTime(0, 0).addMSecs(ms));
}

// The samples of a span of S: the ring indexes first to last.
int SpanSamples(int first, int last)
{
    if (last < 0)
        return 0;
    if (first == last)
        return 1;
    return first < last ? last - first + 1 : N - first + last + 1;
}

// The drive name a channel's L3 item holds: its drive's name in the project, or, for a channel
// whose number names no drive of the project, the drive part of its own name.
QString DriveNameOf(const tagOsciChannel& c)
{
    CMachineManager* list = GetMachineManager();
    if (c.nDrive >= 1 && c.nDrive <= list->GetMachineCount())
        if (const CMachine* machine = list->GetMachine(c.nDrive - 1))
            return OsciDriveName(machine);
    return OsciChannelDriveName(c.szName);
}

// The rated value stored for a channel: the value its live read-outs scale with, so that a file
// shows what the live view showed (the drive parameter of its first term, with the term's factor,
// over the parameter's scale); a channel of a shown file keeps its own.
float RatedOf(const tagOsciChannel& c, bool fileView, const float* termRated = nullptr)
{
    switch (c.nConvert) {
    case 1:
    case 3: return c.fRated;
    case 2:
    case 4:
    case 5:
    case 6: {
        if (fileView)
            return c.fRated;
        if (termRated)
            return *termRated;
        float rated = c.fRated;
        ReadTrendTermRated(c, &rated);
        return rated;
    }
    default: return 0.0f;
    }
}

// A channel as stored. A channel of a hand-over copy names its drive by the drive part of its own
// name: the project may have changed since the hand-over, and the copy is all the record has.
tagTrendFileChannel FileChannelOf(const tagOsciChannel& c, bool snapshot, bool fileView, bool handOver = false,
                                  const float* termRated = nullptr)
{
    tagTrendFileChannel f;
    f.szModel = c.szModel;
    f.szVersion = c.szVersion;
    f.nDrive = c.nDrive;
    f.szDriveName = handOver ? OsciChannelDriveName(c.szName) : DriveNameOf(c);
    f.nCommType = c.nCommType;
    f.nRow = c.nRow;
    f.nRegister = c.nRegister;
    f.nMin = c.nMin;
    f.nMax = c.nMax;
    f.nRangeMin = c.nRangeMin;
    f.nRangeMax = c.nRangeMax;
    f.fRated = RatedOf(c, fileView, termRated);
    f.nRadix = snapshot || c.sRadix == 10 || c.sRadix == 16 ? c.sRadix : 10;
    f.bInvert = c.bInvert;
    f.crColor = c.crColor;
    f.nLineWidth = c.nLineWidth;
    f.nLineStyle = c.nLineStyle;
    f.nBit = c.nBit;
    f.szNote = c.szNote;
    return f;
}

// The used channels in display order (their nOrder; channel order among equal ones).
std::vector<int> DisplayOrder(const tagOsciChannel* channels)
{
    std::vector<int> order;
    for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
        if (channels[i].bUsed)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [channels](int a, int b) { return channels[a].nOrder < channels[b].nOrder; });
    return order;
}

// Writes the samples of a record's channels, in position order; false on a failed write.
using SampleWriter = std::function<bool(QFileDevice&)>;

bool WriteAll(QFileDevice& f, const QByteArray& bytes) { return f.write(bytes) == bytes.size(); }

// Writes `count` samples in the files' byte order (little-endian); a machine of the other order
// turns them in place first.
bool WriteSampleWords(QFileDevice& f, int* samples, int count)
{
    if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        qToLittleEndian<std::int32_t>(samples, count, samples);
    const qint64 bytes = qint64{count} * 4;
    return f.write(reinterpret_cast<const char*>(samples), bytes) == bytes;
}

// Copies stored bytes from..to of one file into another.
bool CopyStored(QFile& in, qint64 from, qint64 to, QFileDevice& out)
{
    if (!in.seek(from))
        return false;
    QByteArray chunk;
    while (from < to) {
        chunk.resize(static_cast<qsizetype>(std::min(kCopyChunk, to - from)));
        if (in.read(chunk.data(), chunk.size()) != chunk.size() || !WriteAll(out, chunk))
            return false;
        from += chunk.size();
    }
    return true;
}

// The parts of a stored record: where its index pair begins, where the pair ends and where the
// record ends (its end offset).
struct StoredRecord {
    qint64 pairAt = 0;
    qint64 bodyAt = 0;
    qint64 end = 0;
};

// Reads the index pair at the reader's position: its number must be `record` (unless record is
// 0) and its end offset must lie behind the pair and inside `limit`.
bool ReadIndexPair(COsciFileReader& r, int record, qint64 limit, StoredRecord* out)
{
    out->pairAt = r.Pos();
    std::int32_t k = 0;
    std::int32_t e = 0;
    if (!r.ReadInt32(k) || !r.ReadInt32(e))
        return false;
    out->bodyAt = r.Pos();
    out->end = e;
    return (record == 0 || k == record) && e > out->bodyAt && e <= limit;
}

// Walks the records behind the header line up to record `count`; false when a record is
// missing or its pair does not hold.
bool WalkRecords(COsciFileReader& r, int count, qint64 limit, std::vector<StoredRecord>* records)
{
    for (int j = 1; j <= count; ++j) {
        StoredRecord s;
        if (!ReadIndexPair(r, j, limit, &s) || !r.Seek(s.end))
            return false;
        if (records)
            records->push_back(s);
    }
    return true;
}

bool HasEndMarker(const QString& path, qint64 size)
{
    if (size < TREND_END_BYTES)
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(size - TREND_END_BYTES))
        return false;
    return f.read(TREND_END_BYTES) == kEndMarker;
}

} // namespace

// The trend's side of the files: what needs the trend's own state.
struct TrendFileAccess {
    // What a record or snapshot takes from the trend and the channel set, copied under the lock.
    struct Source {
        tagTrendFilePage page;
        std::vector<int> channels; // channel index of each position
    };

    static bool TakeSource(CTrend& t, bool snapshot, int first, int samples, Source* out);
    static bool WriteSamples(const CTrend& t, QFileDevice& f, const std::vector<int>& channels, int first, int samples);
    static int WriteNew(const QString& path, const Source& src, const QByteArray& body, const SampleWriter& samples);
    static int Append(const QString& path, int record, const Source& src, const QByteArray& body,
                      const SampleWriter& samples);
    static int Rewrite(CTrend& t, const QString& path, int record, Source& src, int first);
    static int ReadRecord(CTrend& t, const QString& path, int record, bool checked);
    static const CFunCodeData* ModelData(CTrend& t, const QString& model, const QString& version, bool flagLoading);
};

// ---------------------------------------------------------------------------------------------
// Writing

bool TrendFileAccess::TakeSource(CTrend& t, bool snapshot, int first, int samples, Source* out)
{
    std::vector<tagOsciChannel> copies;
    bool running = false;
    QDateTime start;
    {
        std::lock_guard<std::recursive_mutex> guard(t.m_lock);
        const COsciChannelSet* set = GetOsciChannelSet();
        if (set->nChannelCount < 0 || set->nChannelCount > OSCI_CHANNEL_COUNT)
            return false;
        t.m_nChannelCount = set->nChannelCount;
        out->channels = DisplayOrder(set->aChannel);
        for (int i : out->channels)
            copies.push_back(set->aChannel[i]);
        out->page.szText = set->szText;
        out->page.nPacketPeriod = t.m_nPacketPeriod;
        out->page.fTimePerScreen = snapshot ? static_cast<float>(TREND_DEFAULT_SCREEN_SECONDS) : t.m_fTimePerScreen;
        running = t.m_bContinuous != 0;
        start = t.m_stStart;
    }
    // The stamp is the local time of the first sample: while the trend runs the span ends now,
    // otherwise the ring starts at the trend's start time.
    const qint64 period = out->page.nPacketPeriod;
    if (snapshot)
        out->page.start = TimeOf(running ? t.m_clock->Now() : start);
    else if (running)
        out->page.start = TimeOf(t.m_clock->Now().addMSecs(-qint64{samples} * period / OSCI_PACKET_SAMPLES));
    else
        out->page.start = TimeOf(start.addMSecs(qint64{first / OSCI_PACKET_SAMPLES} * period));
    out->page.nSamples = samples;
    const bool fileView = IsOsciFileView();
    for (const tagOsciChannel& c : copies)
        out->page.channels.push_back(FileChannelOf(c, snapshot, fileView));
    return true;
}

bool TrendFileAccess::WriteSamples(const CTrend& t, QFileDevice& f, const std::vector<int>& channels, int first,
                                   int samples)
{
    if (samples <= 0)
        return true;
    std::vector<int> buffer(static_cast<size_t>(samples));
    for (int c : channels) {
        if (t.CopySamples(c, first, samples, buffer.data()) != samples || !WriteSampleWords(f, buffer.data(), samples))
            return false;
    }
    return true;
}

int TrendFileAccess::WriteNew(const QString& path, const Source& src, const QByteArray& body,
                              const SampleWriter& writeSamples)
{
    const qint64 samples = qint64{src.page.nSamples} * 4 * static_cast<qint64>(src.channels.size());
    qint64 end = 0;
    int pad = 0;
    if (!FindTrendRecordEnd(TREND_HEADER_BYTES, 1, body.size() + samples, &end, &pad))
        return -1;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    const bool ok = WriteAll(f, EncodeTrendHeader(1)) &&
                    WriteAll(f, EncodeTrendIndexPair(1, static_cast<std::int32_t>(end))) && WriteAll(f, body) &&
                    writeSamples(f) && WriteAll(f, QByteArray(pad, '\0')) && WriteAll(f, kEndMarker);
    if (!ok) {
        f.cancelWriting();
        return -1;
    }
    return OsciCommitSaveFile(f) ? 0 : -1;
}

int TrendFileAccess::Append(const QString& path, int record, const Source& src, const QByteArray& body,
                            const SampleWriter& writeSamples)
{
    // The file must end as a file of record - 1 records ends: its header counts them, their chain
    // leads to the end marker, and the marker is there.
    QByteArray header;
    qint64 size = 0;
    {
        COsciFileReader r;
        if (!r.Open(path))
            return -1;
        size = r.Size();
        QByteArray line;
        if (!r.ReadLine(line) || r.Pos() != TREND_HEADER_BYTES || HeadOf(line) != QLatin1String(TREND_FILE_MAGIC) ||
            ParseOsciValueLine(line).c != record - 1)
            return -1;
        if (!WalkRecords(r, record - 1, size - TREND_END_BYTES, nullptr) || r.Pos() != size - TREND_END_BYTES)
            return -1;
    }
    if (!HasEndMarker(path, size))
        return -1;

    const qint64 at = size - TREND_END_BYTES;
    const qint64 samples = qint64{src.page.nSamples} * 4 * static_cast<qint64>(src.channels.size());
    qint64 end = 0;
    int pad = 0;
    if (!FindTrendRecordEnd(at, record, body.size() + samples, &end, &pad))
        return -1;

    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return -1;
    header = f.read(TREND_HEADER_BYTES);
    if (header.size() != TREND_HEADER_BYTES)
        return -1;
    const bool ok = f.seek(at) && WriteAll(f, EncodeTrendIndexPair(record, static_cast<std::int32_t>(end))) &&
                    WriteAll(f, body) && writeSamples(f) && WriteAll(f, QByteArray(pad, '\0')) &&
                    WriteAll(f, kEndMarker) && f.seek(0) &&
                    WriteAll(f, EncodeTrendHeader(record));
    if (ok)
        return 0;
    // Back to what the file was: its old length, end marker and header.
    f.resize(size);
    if (f.seek(at))
        WriteAll(f, kEndMarker);
    if (f.seek(0))
        WriteAll(f, header);
    return -1;
}

int TrendFileAccess::Rewrite(CTrend& t, const QString& path, int record, Source& src, int first)
{
    COsciFileReader r;
    if (!r.Open(path))
        return -1;
    const qint64 size = r.Size();
    QByteArray line;
    if (!r.ReadLine(line))
        return -1;
    {
        std::lock_guard<std::recursive_mutex> guard(t.m_lock);
        t.m_nFileRecordCount = ParseOsciValueLine(line).c;
    }
    if (!WalkRecords(r, record - 1, size, nullptr))
        return -1;
    StoredRecord target;
    if (!ReadIndexPair(r, record, size, &target))
        return -1;
    // The time line keeps its stamp and period; its channel and sample counts are the new page's.
    if (!r.ReadLine(line))
        return -1;
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() < 2)
        return -1;
    QByteArray timeLine = fields[0] + ',' + fields[1] + ',' +
                          QByteArray::number(static_cast<qsizetype>(src.channels.size())) + ',' +
                          QByteArray::number(src.page.nSamples);
    const QByteArray body =
        OsciEncodeLineEnds(timeLine) + "\r\n" + EncodeTrendChannelBlock(src.page) + EncodeTrendNoteBlock(src.page);
    const qint64 samples = qint64{src.page.nSamples} * 4 * static_cast<qint64>(src.channels.size());
    const qint64 newLength = body.size() + samples;
    const qint64 oldLength = target.end - target.bodyAt;

    if ((oldLength - newLength == 0 || oldLength - newLength == 1) && target.end <= size - TREND_END_BYTES) {
        // The same length (an old pad byte may stay): in place, every other byte unchanged.
        r.Close();
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
            return -1;
        const bool ok = f.seek(target.bodyAt) && WriteAll(f, body) &&
                        WriteSamples(t, f, src.channels, first, src.page.nSamples) &&
                        WriteAll(f, QByteArray(static_cast<qsizetype>(oldLength - newLength), '\0'));
        return ok ? 0 : -1;
    }

    // Another length: the records behind move, so the file is built anew beside the old one. The
    // chain must run whole to the end marker.
    std::vector<StoredRecord> later;
    if (!r.Seek(target.end))
        return -1;
    for (int j = record + 1; r.Pos() < size - TREND_END_BYTES; ++j) {
        StoredRecord s;
        if (j > TREND_MAX_RECORDS || !ReadIndexPair(r, j, size - TREND_END_BYTES, &s) || !r.Seek(s.end))
            return -1;
        later.push_back(s);
    }
    r.Close();
    if (target.end > size - TREND_END_BYTES ||
        (later.empty() ? target.end : later.back().end) != size - TREND_END_BYTES || !HasEndMarker(path, size))
        return -1;

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    bool ok = CopyStored(in, 0, target.pairAt, out);
    qint64 end = 0;
    int pad = 0;
    ok = ok && FindTrendRecordEnd(target.pairAt, record, newLength, &end, &pad) &&
         WriteAll(out, EncodeTrendIndexPair(record, static_cast<std::int32_t>(end))) && WriteAll(out, body) &&
         WriteSamples(t, out, src.channels, first, src.page.nSamples) && WriteAll(out, QByteArray(pad, '\0'));
    int j = record;
    for (const StoredRecord& s : later) {
        if (!ok)
            break;
        ++j;
        const qint64 at = end;
        ok = FindTrendRecordEnd(at, j, s.end - s.bodyAt, &end, &pad) &&
             WriteAll(out, EncodeTrendIndexPair(j, static_cast<std::int32_t>(end))) &&
             CopyStored(in, s.bodyAt, s.end, out) && WriteAll(out, QByteArray(pad, '\0'));
    }
    ok = ok && WriteAll(out, kEndMarker);
    if (!ok) {
        out.cancelWriting();
        return -1;
    }
    in.close();
    return OsciCommitSaveFile(out) ? 0 : -1;
}

bool ReadTrendTermRated(const tagOsciChannel& c, float* out)
{
    if (c.nConvert != 2 && c.nConvert != 4 && c.nConvert != 5 && c.nConvert != 6)
        return false;
    std::uint16_t v = 0;
    if (!ReadOsciTermValue(c.pTermValue[0], &v))
        return false;
    float p = static_cast<float>(c.nConvert == 5 ? static_cast<int>(v) + 2000 : static_cast<int>(v));
    if (c.bTermFactor[0])
        p = p * c.fTermFactor[0];
    const int scale = std::abs(c.nTermScale[0]);
    *out = p / static_cast<float>(scale == 0 ? 1 : scale);
    return true;
}

bool tagTrendRecord::NeedsTerms() const
{
    for (const tagOsciChannel& c : aChannel)
        if (c.bUsed && (c.nConvert == 2 || c.nConvert == 4 || c.nConvert == 5 || c.nConvert == 6) &&
            c.pTermValue[0].nMachineSerial != 0)
            return true;
    return false;
}

int CTrend::WriteTrendFile(const QString& path, int record, int first, int last, int rewrite)
{
    if (record < 1 || record > TREND_MAX_RECORDS || first < 0 || first >= N || last < -1 || last >= N)
        return -1;
    const int samples = SpanSamples(first, last);
    TrendFileAccess::Source src;
    if (!TrendFileAccess::TakeSource(*this, false, first, samples, &src))
        return -1;
    if (rewrite)
        return TrendFileAccess::Rewrite(*this, path, record, src, first);
    const QByteArray body =
        EncodeTrendTimeLine(src.page) + EncodeTrendChannelBlock(src.page) + EncodeTrendNoteBlock(src.page);
    const SampleWriter samplesOfRing = [&](QFileDevice& f) {
        return TrendFileAccess::WriteSamples(*this, f, src.channels, first, src.page.nSamples);
    };
    if (record == 1)
        return TrendFileAccess::WriteNew(path, src, body, samplesOfRing);
    return TrendFileAccess::Append(path, record, src, body, samplesOfRing);
}

int CTrend::WriteTrendFile(const QString& path, const tagTrendRecord& record)
{
    // The channels, their samples, the stamp and the screen as the hand-over copied them.
    TrendFileAccess::Source src;
    src.channels = DisplayOrder(record.aChannel);
    if (src.channels.size() > static_cast<size_t>(OSCI_CHANNEL_COUNT))
        return -1;
    const int samples = record.SampleCount();
    if (samples < 0 || samples > N)
        return -1;
    for (int c : src.channels)
        if (!record.aCopied[c] || record.aSamples[c].size() != static_cast<size_t>(samples))
            return -1;
    src.page.start = TimeOf(record.stStart);
    src.page.nPacketPeriod = record.nPacketPeriod;
    src.page.nSamples = samples;
    src.page.fTimePerScreen = record.fTimePerScreen;
    src.page.szText = record.szText;
    for (int c : src.channels)
        src.page.channels.push_back(FileChannelOf(record.aChannel[c], false, false, true, &record.aTermRated[c]));
    const QByteArray body =
        EncodeTrendTimeLine(src.page) + EncodeTrendChannelBlock(src.page) + EncodeTrendNoteBlock(src.page);
    return TrendFileAccess::WriteNew(path, src, body, [&](QFileDevice& f) {
        std::vector<std::int32_t> le(static_cast<size_t>(samples));
        for (int c : src.channels) {
            qToLittleEndian<std::int32_t>(record.aSamples[c].data(), samples, le.data());
            const qint64 bytes = qint64{samples} * 4;
            if (f.write(reinterpret_cast<const char*>(le.data()), bytes) != bytes)
                return false;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Pages written on a thread of their own

struct CTrend::PageWrite {
    QString path;
    int record = 0;
    int first = 0;
    TrendFileAccess::Source src;
    QByteArray body;
    std::function<void(int)> done;
    // Per position of src.channels (trend lock): the samples copied aside before the rings
    // changed, whether they were, and whether the writer has taken the channel.
    std::vector<std::vector<int>> aside;
    std::vector<char> copied;
    std::vector<char> taken;
};

void CTrend::WriteTrendFileLater(const QString& path, int record, int first, int last, std::function<void(int)> done)
{
    auto page = std::make_shared<PageWrite>();
    page->path = path;
    page->record = record;
    page->first = first;
    page->done = std::move(done);
    const bool valid = record >= 1 && record <= TREND_MAX_RECORDS && first >= 0 && first < N && last >= -1 && last < N;
    if (!valid || !TrendFileAccess::TakeSource(*this, false, first, SpanSamples(first, last), &page->src)) {
        if (page->done)
            page->done(-1);
        return;
    }
    page->body = EncodeTrendTimeLine(page->src.page) + EncodeTrendChannelBlock(page->src.page) +
                 EncodeTrendNoteBlock(page->src.page);
    const size_t positions = page->src.channels.size();
    page->aside.resize(positions);
    page->copied.assign(positions, 0);
    page->taken.assign(positions, 0);
    bool stopped = false;
    {
        // Under the trend lock: a packet that comes from now on finds the page queued.
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        std::lock_guard<std::mutex> q(m_pageLock);
        stopped = m_bStopPages;
        if (!stopped) {
            m_pages.push_back(page);
            m_bPageCopyPending = true;
            if (!m_pageWriter.joinable())
                m_pageWriter = std::thread(&CTrend::PageWriterLoop, this);
        }
    }
    if (stopped) {
        if (page->done)
            page->done(-1);
        return;
    }
    m_pageWake.notify_all();
}

void CTrend::CompletePageCopiesLocked()
{
    if (!m_bPageCopyPending.load())
        return;
    std::lock_guard<std::mutex> q(m_pageLock);
    for (const auto& page : m_pages) {
        const int samples = page->src.page.nSamples;
        for (size_t i = 0; i < page->src.channels.size(); ++i) {
            if (page->taken[i] || page->copied[i])
                continue;
            page->aside[i].resize(static_cast<size_t>(std::max(samples, 0)));
            if (samples > 0)
                CopySamples(page->src.channels[i], page->first, samples, page->aside[i].data());
            page->copied[i] = 1;
        }
    }
    m_bPageCopyPending = false;
}

void CTrend::PageWriterLoop()
{
    for (;;) {
        std::shared_ptr<PageWrite> page;
        {
            std::unique_lock<std::mutex> q(m_pageLock);
            m_pageWake.wait(q, [this] { return m_bStopPages || (!m_bHoldPages && !m_pages.empty()); });
            // A trend that shuts down still writes what was queued: nothing the user saw is lost.
            if (m_pages.empty())
                return;
            page = m_pages.front();
        }
        const SampleWriter samplesOfPage = [this, &page](QFileDevice& f) {
            const int samples = page->src.page.nSamples;
            if (samples <= 0)
                return true;
            std::vector<int> buffer;
            for (size_t i = 0; i < page->src.channels.size(); ++i) {
                {
                    std::lock_guard<std::recursive_mutex> guard(m_lock);
                    if (page->copied[i]) {
                        buffer = std::move(page->aside[i]);
                    } else {
                        buffer.resize(static_cast<size_t>(samples));
                        if (CopySamples(page->src.channels[i], page->first, samples, buffer.data()) != samples)
                            return false;
                    }
                    page->taken[i] = 1;
                }
                if (buffer.size() != static_cast<size_t>(samples) || !WriteSampleWords(f, buffer.data(), samples))
                    return false;
            }
            return true;
        };
        const int result =
            page->record == 1 ? TrendFileAccess::WriteNew(page->path, page->src, page->body, samplesOfPage)
                              : TrendFileAccess::Append(page->path, page->record, page->src, page->body, samplesOfPage);
        // Told before the page leaves the queue: whoever waits for the queue to empty finds every
        // caller told.
        if (page->done)
            page->done(result);
        {
            std::lock_guard<std::mutex> q(m_pageLock);
            m_pages.pop_front();
        }
        m_pageDone.notify_all();
    }
}

int CTrend::GetPendingPageWrites() const
{
    std::lock_guard<std::mutex> q(m_pageLock);
    return static_cast<int>(m_pages.size());
}

void CTrend::WaitForPageWrites()
{
    std::unique_lock<std::mutex> q(m_pageLock);
    // Whoever waits for the pages wants them written: a hold ends here.
    m_bHoldPages = false;
    m_pageWake.notify_all();
    m_pageDone.wait(q, [this] { return m_pages.empty(); });
}

void CTrend::HoldPageWrites(bool hold)
{
    {
        std::lock_guard<std::mutex> q(m_pageLock);
        m_bHoldPages = hold;
    }
    m_pageWake.notify_all();
}

QString CTrend::EncodeTextLine(const QString& text)
{
    QString out = text;
    return out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

int CTrend::WriteChannelSetFile(const QString& path)
{
    TrendFileAccess::Source src;
    if (!TrendFileAccess::TakeSource(*this, true, 0, 0, &src))
        return -1;
    COsciLineWriter w;
    w.Raw(EncodeTrendSetHeader());
    w.Raw(EncodeTrendSetTimeLine(src.page));
    w.Raw(EncodeTrendChannelBlock(src.page));
    w.Raw(EncodeTrendNoteBlock(src.page));
    w.Raw(kEndMarker);
    return w.Commit(path) ? 0 : -1;
}

// ---------------------------------------------------------------------------------------------
// Checking

int CTrend::CheckTrendFile(const QString& path)
{
    COsciFileReader r;
    if (!r.Open(path))
        return TREND_CHECK_OPEN;
    QByteArray line;
    if (!r.ReadLine(line))
        return TREND_CHECK_EMPTY;
    if (HeadOf(line) != QLatin1String(TREND_FILE_MAGIC))
        return TREND_CHECK_HEADER;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_nFileRecordCount = ParseOsciValueLine(line).c;
    }
    // The last 10 bytes, as far as they lie behind the first line: a file of its first line
    // alone has nothing to end it.
    const qint64 from = std::max(r.Size() - TREND_END_BYTES, r.Pos());
    if (from >= r.Size() || !r.Seek(from) || !r.ReadLine(line))
        return TREND_CHECK_NO_END;
    if (line != OSCI_END_LINE)
        return TREND_CHECK_END;
    return TREND_CHECK_OK;
}

int CTrend::GetFileRecordCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_nFileRecordCount;
}

// ---------------------------------------------------------------------------------------------
// Reading

void CTrend::ResetForLoad()
{
    tagChannelSlot* slot = GetOsciChannelSlots();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        slot[s] = {};
    {
        auto guard = LockForRewrite();
        GetOsciChannelSet()->ResetAll();
        // The buffers hold no sample now: the packet numbers and envelopes say so too.
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            m_rings[c].Clear();
            m_rings[c].clears = GetOsciSampleClears(c);
        }
        m_bHasHead = false;
        m_nHead = 0;
        m_nShiftSlots = 0;
        std::fill(std::begin(m_nOffset), std::end(m_nOffset), 0u);
        m_bContinuous = 0;
        m_nFillCount = 0;
        m_nViewPos = 0;
        m_nChannelCount = 0;
    }
    CMachineManager* list = GetMachineManager();
    for (int k = 0; k < list->GetMachineCount(); ++k)
        if (CMachine* machine = list->GetMachine(k))
            machine->osciChannelCount = 0;
}

const CFunCodeData* TrendFileAccess::ModelData(CTrend& t, const QString& model, const QString& version,
                                               bool flagLoading)
{
    CMachineConfigList* models = GetMachineConfigList();
    if (!models->IsKnown(model)) {
        if (flagLoading)
            t.SetLoadingModelData(true);
        GetReadExcelConfigure()->LoadMachineFiles(model);
        if (flagLoading)
            t.SetLoadingModelData(false);
    }
    const CFunCodeData* data = models->Find(model, version);
    // An empty version names the model's plain FUNCODE table, which the model list keeps under
    // the version of a single blank.
    if (!data && version.trimmed().isEmpty())
        data = models->Find(model, QStringLiteral(" "));
    return data;
}

namespace {

const tagSignalTable* SignalTableOf(const CFunCodeData* data, int commType)
{
    if (!data)
        return nullptr;
    if (commType == COMM_TYPE_ETHERNET_UDP)
        return data->ethSignals.get();
    if (commType == COMM_TYPE_SERIAL || commType == COMM_TYPE_MODBUS_TCP)
        return data->comSignals.get();
    return nullptr;
}

int RowCount(const tagSignalTable* table) { return table ? std::clamp(table->count, 0, tagSignalTable::kCapacity) : 0; }

using trend_shared::IsBitKind;

// What a record or snapshot stores, read whole before the channel set takes any of it.
struct ReadPage {
    tagTrendFilePage page;
    QStringList items; // L1 items as stored (decoded)
    qint64 samplesAt = 0;
};

// Reads the lines L1 to L8, the arrays and the note block of n channels. For a snapshot, drive
// numbers above TREND_SET_MAX_DRIVE are refused.
bool ReadChannelPart(COsciFileReader& r, int n, bool snapshot, ReadPage* out)
{
    auto& ch = out->page.channels;
    ch.assign(static_cast<size_t>(n), tagTrendFileChannel{});
    QByteArray line;
    QList<QByteArray> lines[8];
    for (auto& l : lines) {
        if (!r.ReadLine(line))
            return false;
        l = line.split(',');
        if (n > 0 && l.size() < n)
            return false;
    }
    for (int i = 0; i < n; ++i) {
        tagTrendFileChannel& c = ch[static_cast<size_t>(i)];
        const QString item = TrendFromCp936(lines[0][i]);
        out->items.append(item);
        const qsizetype us = item.indexOf(QLatin1Char('_'));
        c.szModel = us < 0 ? QString() : item.left(us).left(OSCI_MODEL_CHARS);
        c.szVersion = (us < 0 ? item : item.mid(us + 1)).left(OSCI_MODEL_CHARS);
        c.nDrive = WToI(QString::fromLatin1(lines[1][i]));
        if (snapshot && c.nDrive > TREND_SET_MAX_DRIVE)
            return false;
        c.szDriveName = TrendFromCp936(lines[2][i]);
        c.nCommType = WToI(QString::fromLatin1(lines[3][i]));
        if (!IsFileCommType(c.nCommType))
            return false;
        c.nRow = WToI(QString::fromLatin1(lines[4][i]));
        c.nRegister = WToI(QString::fromLatin1(lines[5][i]));
        c.nMin = WToI(QString::fromLatin1(lines[6][i]));
        c.nMax = WToI(QString::fromLatin1(lines[7][i]));
    }
    auto ints = [&](auto set) {
        for (int i = 0; i < n; ++i) {
            std::int32_t v = 0;
            if (!r.ReadInt32(v))
                return false;
            set(ch[static_cast<size_t>(i)], v);
        }
        return true;
    };
    auto floats = [&](auto set) {
        for (int i = 0; i < n; ++i) {
            float v = 0.0f;
            if (!r.ReadFloat32(v))
                return false;
            set(i, v);
        }
        return true;
    };
    auto skipInts = [&] { return ints([](tagTrendFileChannel&, std::int32_t) {}); };
    float screen = 0.0f;
    bool ok = ints([](tagTrendFileChannel& c, std::int32_t v) { c.nRangeMin = v; }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.nRangeMax = v; }) &&
              floats([&](int i, float v) { ch[static_cast<size_t>(i)].fRated = v; }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.nRadix = static_cast<std::uint16_t>(v); }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.bInvert = v; }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.crColor = static_cast<COLORREF>(v); }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.nLineWidth = v; }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.nLineStyle = v; }) &&
              ints([](tagTrendFileChannel& c, std::int32_t v) { c.nBit = v; }) && skipInts() && skipInts() &&
              skipInts() && floats([&](int i, float v) {
                  if (i == 0)
                      screen = v;
              }) &&
              floats([](int, float) {}) && skipInts() && skipInts() && skipInts() && skipInts();
    if (!ok)
        return false;
    // A time per screen that is no positive number reads as 10 seconds.
    out->page.fTimePerScreen =
        std::isfinite(screen) && screen > 0.0f ? screen : static_cast<float>(TREND_DEFAULT_SCREEN_SECONDS);

    // Notes: "%04d," and that many characters of text, at most 319.
    auto note = [&](QString* text) {
        if (!r.ReadLine(line))
            return false;
        const qsizetype comma = line.indexOf(',');
        if (comma < 0)
            return false;
        const int length = WToI(QString::fromLatin1(line.left(comma)));
        if (length < 0 || length > TREND_NOTE_CHARS || line.size() - comma - 1 < length)
            return false;
        *text = QString::fromLatin1(line.mid(comma + 1, length));
        return true;
    };
    for (int i = 0; i < n; ++i)
        if (!note(&ch[static_cast<size_t>(i)].szNote))
            return false;
    return note(&out->page.szText);
}

} // namespace

int TrendFileAccess::ReadRecord(CTrend& t, const QString& path, int record, bool checked)
{
    t.ResetForLoad();
    COsciFileReader r;
    if (!r.Open(path))
        return -1;
    SetOsciFileLoading(true);
    auto fail = [&] {
        r.Close();
        t.ResetForLoad();
        return -1;
    };
    const qint64 size = r.Size();
    QByteArray line;
    if (!r.ReadLine(line) || (checked && HeadOf(line) != QLatin1String(TREND_FILE_MAGIC)))
        return fail();
    {
        std::lock_guard<std::recursive_mutex> guard(t.m_lock);
        t.m_nFileRecordCount = ParseOsciValueLine(line).c;
    }
    if (record < 1 || !WalkRecords(r, record - 1, size, nullptr))
        return fail();
    StoredRecord stored;
    if (!ReadIndexPair(r, 0, size, &stored))
        return fail();

    // The time line: stamp, period, channel count n, sample count S.
    if (!r.ReadLine(line))
        return fail();
    const QList<QByteArray> fields = SplitTrendLine(line, 4);
    ReadPage rp;
    rp.page.start = ParseTrendStartTime(QString::fromLatin1(fields[0]));
    int period = WToI(QString::fromLatin1(fields[1]));
    const int n = WToI(QString::fromLatin1(fields[2]));
    const int samples = WToI(QString::fromLatin1(fields[3]));
    if (period == 0)
        period = OSCI_PACKET_PERIOD;
    if (period < 0 || n < 0 || n > OSCI_CHANNEL_COUNT || samples < 0 || samples > N)
        return fail();
    rp.page.nPacketPeriod = period;
    rp.page.nSamples = samples;
    if (!ReadChannelPart(r, n, false, &rp))
        return fail();
    // The samples lie inside the record: before its end offset.
    rp.samplesAt = r.Pos();
    const qint64 sampleBytes = qint64{samples} * 4;
    if (rp.samplesAt + sampleBytes * n > stored.end)
        return fail();

    // The channels take what was read; each is tied to its signal row.
    COsciChannelSet* set = GetOsciChannelSet();
    set->szFilePath = path.left(OSCI_PATH_CHARS);
    for (int i = 0; i < n; ++i) {
        const tagTrendFileChannel& f = rp.page.channels[static_cast<size_t>(i)];
        tagOsciChannel& c = set->aChannel[i];
        c.szModel = f.szModel;
        c.szVersion = f.szVersion;
        c.nDrive = f.nDrive;
        c.nCommType = f.nCommType;
        c.bUsed = 1;
        c.bShown = 1;
        const tagSignalTable* table = SignalTableOf(ModelData(t, f.szModel, f.szVersion, checked), f.nCommType);
        if (table) {
            if (f.nRow < 0 || f.nRow >= RowCount(table))
                return fail();
            c.szName = (f.szDriveName + QLatin1Char('\\') + table->items[f.nRow].name).left(OSCI_NAME_CHARS);
        }
        c.nRegister = f.nRegister;
        c.nMin = f.nMin;
        c.nMax = f.nMax;
        c.nRangeMin = f.nRangeMin;
        c.nRangeMax = f.nRangeMax;
        c.fRated = f.fRated;
        // Pages of an old VQ610 firmware stored a wrong rated value for these three registers.
        if (!checked && rp.items[i] == QLatin1String("VQ610_") && ModelKindOf(f.szModel) == ModelKind::VQ610 &&
            f.nCommType == COMM_TYPE_ETHERNET_UDP && f.nRegister >= kVq610FirstRegister &&
            f.nRegister <= kVq610LastRegister)
            c.fRated = kVq610Rated;
        c.sRadix = static_cast<unsigned short>(f.nRadix);
        c.bInvert = checked ? f.bInvert : 0;
        c.crColor = f.crColor;
        c.nLineWidth = f.nLineWidth;
        c.nLineStyle = f.nLineStyle;
        c.nBit = f.nBit;
        c.szNote = f.szNote;
    }
    set->szText = rp.page.szText;
    for (int i = 0; i < n; ++i) {
        const tagOsciChannel& c = set->aChannel[i];
        if (!t.BindChannelToSignal(c.szModel, c.szVersion, c.nCommType, c.nRegister, c.nBit, i))
            return fail();
    }

    // The samples, channel by channel, read outside the lock.
    if (!r.Seek(rp.samplesAt))
        return fail();
    std::vector<int> buffer(static_cast<size_t>(samples));
    for (int i = 0; i < n; ++i) {
        if (samples > 0 && !r.ReadRaw(reinterpret_cast<char*>(buffer.data()), sampleBytes))
            return fail();
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            qFromLittleEndian<std::int32_t>(buffer.data(), samples, buffer.data());
        auto guard = t.LockForRewrite();
        std::copy(buffer.begin(), buffer.end(), GetOsciSampleBuffers()[i]);
        t.RebuildEnvelopeLocked(i);
    }
    r.Close();

    std::lock_guard<std::recursive_mutex> guard(t.m_lock);
    t.m_stStart = DateTimeOf(rp.page.start, t.m_clock->Now().date());
    t.m_nPacketPeriod = period;
    t.m_nChannelCount = n;
    set->nChannelCount = n;
    t.m_nFillCount = samples;
    set->nFileSamples = samples;
    t.m_nViewPos = samples > 0 ? samples - 1 : 0;
    t.m_fTimePerScreen = rp.page.fTimePerScreen;
    return 0;
}

int CTrend::ReadTrendFile(const QString& path, int record)
{
    const int check = CheckTrendFile(path);
    if (check != TREND_CHECK_OK)
        return check;
    return TrendFileAccess::ReadRecord(*this, path, record, true);
}

int CTrend::ReadTrendRecord(const QString& path, int record)
{
    return TrendFileAccess::ReadRecord(*this, path, record, false);
}

int CTrend::BindChannelToSignal(const QString& model, const QString& version, int commType, int reg, int bit,
                                int channel)
{
    if (channel < 0 || channel >= OSCI_CHANNEL_COUNT)
        return 0;
    const tagSignalTable* table = SignalTableOf(TrendFileAccess::ModelData(*this, model, version, false), commType);
    if (!table)
        return 0;
    // The first row of the register; a register no row carries is not the model's.
    const int count = RowCount(table);
    int row = 0;
    while (row < count && table->items[row].sigCode != reg)
        ++row;
    if (row == count) {
        ShowTrendMessage(
            ModelText(QStringLiteral("IDS_CTrend_str3")).replace(QLatin1String("%1"), QString::number(reg)));
        return 0;
    }
    // A bit signal: the row of that bit among the next rows of the register.
    if (IsBitKind(table->items[row].sigType)) {
        const int last = std::min(count - 1, row + 16);
        int found = -1;
        for (int r = row; r <= last && found < 0; ++r) {
            const tagSignalItem& s = table->items[r];
            if (s.sigCode == reg && IsBitKind(s.sigType) && s.bitIndex == bit)
                found = r;
        }
        if (found < 0)
            return 0;
        row = found;
    }
    const tagSignalItem& s = table->items[row];
    tagOsciChannel& c = GetOsciChannelSet()->aChannel[channel];
    c.nRow = row;
    c.nControlCode = s.sigControlCode;
    c.szUnit = s.unit.left(OSCI_UNIT_CHARS);
    c.sScale = s.unitScale;
    c.nConvert = s.sigDataType;
    c.nRatedScale = static_cast<std::uint16_t>(s.preUnitScale);
    c.bCanInvert = s.convertEnable;
    c.nKind = s.sigType;
    c.pSignal = &s;
    c.nConnState = 1;
    c.bUsed = 1;
    if (const int full = OsciKindFullScale(s.sigDataType))
        c.nFullScale = full;
    c.nDrive = 0;
    return 1;
}

tagTrendTime CTrend::ParseStartTimeText(const QString& text) { return ParseTrendStartTime(text); }

tagTrendTime CTrend::ParseClockText(const QString& text) { return ParseTrendClock(text); }

// ---------------------------------------------------------------------------------------------
// Snapshot

int CTrend::ReadChannelSetFile(const QString& path)
{
    ResetForLoad();
    COsciFileReader r;
    if (!r.Open(path))
        return -1;
    auto fail = [&] {
        r.Close();
        ResetForLoad();
        return -1;
    };
    QByteArray line;
    if (!r.ReadLine(line) || HeadOf(line) != QLatin1String(TREND_SET_MAGIC))
        return fail();
    // "n,m:s:ms:,period"
    if (!r.ReadLine(line))
        return fail();
    const QList<QByteArray> fields = SplitTrendLine(line, 3);
    const int n = WToI(QString::fromLatin1(fields[0]));
    if (n < 1 || n > OSCI_CHANNEL_COUNT)
        return fail();
    ReadPage rp;
    rp.page.start = ParseTrendStartTime(QString::fromLatin1(fields[1]));
    int period = WToI(QString::fromLatin1(fields[2]));
    if (period == 0)
        period = OSCI_PACKET_PERIOD;
    if (period < 0 || !ReadChannelPart(r, n, true, &rp))
        return fail();
    if (!r.ReadLine(line) || line != OSCI_END_LINE)
        return fail();
    r.Close();

    COsciChannelSet* set = GetOsciChannelSet();
    for (int i = 0; i < n; ++i) {
        const tagTrendFileChannel& f = rp.page.channels[static_cast<size_t>(i)];
        tagOsciChannel& c = set->aChannel[i];
        c.szModel = f.szModel;
        c.szVersion = f.szVersion;
        c.nDrive = f.nDrive;
        c.nCommType = f.nCommType;
        c.bUsed = 1;
        c.bShown = 1;
        const tagSignalTable* table =
            SignalTableOf(TrendFileAccess::ModelData(*this, f.szModel, f.szVersion, false), f.nCommType);
        if (table) {
            if (f.nRow < 0 || f.nRow >= RowCount(table))
                return fail();
            c.szName = (f.szDriveName + QLatin1Char('\\') + table->items[f.nRow].name).left(OSCI_NAME_CHARS);
        }
        c.nRegister = f.nRegister;
        c.nMin = f.nMin;
        c.nMax = f.nMax;
        c.nRangeMin = f.nRangeMin;
        c.nRangeMax = f.nRangeMax;
        c.fRated = f.fRated;
        c.sRadix = static_cast<unsigned short>(f.nRadix);
        c.bInvert = f.bInvert;
        c.crColor = f.crColor;
        c.nLineWidth = f.nLineWidth;
        c.nLineStyle = f.nLineStyle;
        c.nBit = f.nBit;
        c.szNote = f.szNote;
    }
    set->szText = rp.page.szText;
    for (int i = 0; i < n; ++i) {
        const tagOsciChannel& c = set->aChannel[i];
        if (!BindChannelToSignal(c.szModel, c.szVersion, c.nCommType, c.nRegister, c.nBit, i))
            return fail();
    }

    std::lock_guard<std::recursive_mutex> guard(m_lock);
    set->nChannelCount = n;
    m_nChannelCount = n;
    m_stStart = DateTimeOf(rp.page.start, m_clock->Now().date());
    m_nPacketPeriod = period;
    // Samples per screen from the time per screen the trend had before the read.
    const double perScreen = 1000.0 * static_cast<double>(m_fTimePerScreen) * OSCI_PACKET_SAMPLES / period;
    m_nSamplesPerScreen = std::isfinite(perScreen) ? static_cast<int>(std::clamp(perScreen, 0.0, double{INT_MAX})) : 0;
    m_fTimePerScreen = rp.page.fTimePerScreen;
    return 0;
}
