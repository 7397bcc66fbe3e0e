// The trend recording file as the writer leaves it: every case compared byte for byte with a file
// built from the format's tables (the first one also spelled out byte by byte), appends that keep
// the chain, the end offsets that need their own bytes counted or a pad byte, rewrites in place
// and with a new length, and writes that fail without harming the file.
#include "MachineManager.h"
#include "OsciChannelRules.h"
#include "OsciTextFile.h"
#include "TrendFileTestSupport.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <climits>
#include <functional>
#include <mutex>
#include <fcntl.h>

using namespace trendfiletest;

namespace {

// The items of a channel prepared with UseRow, as the tables list them.
Item ItemOf(const tagOsciChannel& c, const QByteArray& driveName, std::vector<std::int32_t> samples)
{
    Item it;
    it.l1 = c.szModel.toLatin1() + '_' + c.szVersion.toLatin1();
    it.l2 = QByteArray::number(c.nDrive);
    it.l3 = driveName;
    it.l4 = QByteArray::number(c.nCommType);
    it.l5 = QByteArray::number(c.nRow);
    it.l6 = QByteArray::number(c.nRegister);
    it.l7 = QByteArray::number(c.nMin);
    it.l8 = QByteArray::number(c.nMax);
    it.a1 = c.nRangeMin;
    it.a2 = c.nRangeMax;
    it.a3 = c.fRated;
    it.a4 = c.sRadix == 16 ? 16 : 10;
    it.a5 = c.bInvert;
    it.a6 = static_cast<std::int32_t>(c.crColor);
    it.a7 = c.nLineWidth;
    it.a8 = c.nLineStyle;
    it.a9 = c.nBit;
    it.note = c.szNote.toLatin1();
    it.samples = std::move(samples);
    return it;
}

} // namespace

class TrendFileWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestModels();
        trendtest::ResetOsciState();
        trend.SetTimePerScreen(10.0f);
    }
    void TearDown() override
    {
        trendtest::ResetOsciState();
        SetOsciFileLoading(false);
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    // One channel of KV300 row 1 ("Running frequency", register 12290) with samples 0..count-1.
    tagOsciChannel& FrequencyChannel(int c, int order, std::vector<int> samples)
    {
        tagOsciChannel& ch = UseRow(c, order, "KV300", "1.00", COMM_TYPE_SERIAL, 1);
        ch.nMin = 5;
        ch.nMax = 700;
        ch.crColor = 0x0000FF;
        FillSamples(c, samples);
        return ch;
    }

    trendtest::ManualClock clock; // 2024-03-09 14:05:06.789
    CTrend trend{&clock};
    TempDir dir;
};

TEST_F(TrendFileWrite, AFirstRecordIsTheHeaderOneRecordAndTheEndMarker)
{
    FrequencyChannel(0, 0, {100, OSCI_NO_SAMPLE});
    ASSERT_EQ(trend.WriteTrendFile(Path("a.osc"), 1, 0, 1, 0), 0);

    const QByteArray expected = QByteArray("ORVATRENDFILE20140623,1000,   1\r\n") +
                                QByteArray::fromHex("0100000041030000") + "5:6:789:,32,1,2\r\n" + "KV300_1.00\r\n" +
                                "0\r\n" + "Pump\r\n" + "0\r\n" + "1\r\n" + "12290\r\n" + "5\r\n" + "700\r\n" +
                                QByteArray::fromHex("00000000"   // A1 range minimum
                                                    "409C0000"   // A2 range maximum 40000
                                                    "00000000"   // A3 rated value 0.0
                                                    "0D0A000000" // A4 radix 10, its 0x0A stored as 0D 0A
                                                    "00000000"   // A5 not inverted
                                                    "FF000000"   // A6 colour
                                                    "01000000"   // A7 line width
                                                    "00000000"   // A8 line style
                                                    "00000000000000000000000000000000" // A9 to A12 bit
                                                    "00002041"
                                                    "00002041"                            // A13, A14: 10.0 s per screen
                                                    "00000000000000000000000000000000") + // A15 to A18
                                "0000," +
                                QByteArray(319, '1') + "\r\n" + "0000," + QByteArray(319, '1') + "\r\n" +
                                QByteArray::fromHex("64000000"
                                                    "00000100") +
                                "12345678\r\n";
    const QByteArray got = ReadAll(Path("a.osc"));
    EXPECT_EQ(Bytes(got), Bytes(expected));
    EXPECT_EQ(got.size(), 843);

    // The tables' builder gives the same bytes (the other cases rely on it).
    const tagOsciChannel& c = GetOsciChannelSet()->aChannel[0];
    const QByteArray body = RecordBody("5:6:789:", 32, {ItemOf(c, "Pump", {100, OSCI_NO_SAMPLE})}, 2, 10.0f);
    EXPECT_EQ(Bytes(Header(1) + Record(33, 1, body) + kEnd), Bytes(expected));
}

TEST_F(TrendFileWrite, AnAppendedRecordTakesThePlaceOfTheEndMarkerAndTheHeaderCountsIt)
{
    tagOsciChannel& a = FrequencyChannel(0, 0, {1, 2, 3});
    ASSERT_EQ(trend.WriteTrendFile(Path("r.osc"), 1, 0, 2, 0), 0);
    const QByteArray rec1 = Record(33, 1, RecordBody("5:6:789:", 32, {ItemOf(a, "Pump", {1, 2, 3})}, 3, 10.0f));

    // Record 2: two channels in display order (the second channel shown first), another span.
    tagOsciChannel& b = UseRow(3, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 2, QStringLiteral("Fan"));
    a.nOrder = 1;
    b.crColor = 0x00FF00;
    FillSamples(3, {7, 8, 9, 10});
    FillSamples(0, {4, 5, 6, 11});
    clock.Set(QDateTime(QDate(2024, 3, 9), QTime(14, 7, 0, 5)));
    trend.SetStartTime(clock.Now());
    ASSERT_EQ(trend.WriteTrendFile(Path("r.osc"), 2, 0, 3, 0), 0);
    const QByteArray rec2 =
        Record(33 + rec1.size(), 2,
               RecordBody("7:0:5:", 32, {ItemOf(b, "Fan", {7, 8, 9, 10}), ItemOf(a, "Pump", {4, 5, 6, 11})}, 4, 10.0f));
    const QByteArray got = ReadAll(Path("r.osc"));
    EXPECT_EQ(Bytes(got), Bytes(Header(2) + rec1 + rec2 + kEnd));
    // Record 1's end offset leads to record 2's index pair.
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(got.constData() + 37), 33 + rec1.size());
}

TEST_F(TrendFileWrite, SpansRadixNotesColoursAndAnEmptySetAreStoredAsTheTablesSay)
{
    struct Case {
        const char* what;
        int first, last;
        std::vector<int> ring; // samples from ring index `from` on
        int from;
        std::vector<std::int32_t> stored;
        QByteArray time;
        unsigned short radix;
        QString note;
        QByteArray storedNote;
        COLORREF colour;
    };
    const Case cases[] = {
        {"wrapped span",
         N - 2,
         1,
         {21, 22, 23, 24},
         N - 2,
         {21, 22, 23, 24},
         "15:46:757:",
         10,
         QString(),
         QByteArray(),
         0xFF},
        {"one sample", 5, 5, {9}, 5, {9}, "5:6:789:", 10, QString(), QByteArray(), 0xFF},
        {"an empty ring", 0, -1, {}, 0, {}, "5:6:789:", 10, QString(), QByteArray(), 0xFF},
        {"radix 8 stored as 10", 0, 0, {1}, 0, {1}, "5:6:789:", 8, QString(), QByteArray(), 0xFF},
        {"radix 16 kept", 0, 0, {1}, 0, {1}, "5:6:789:", 16, QString(), QByteArray(), 0xFF},
        {"a line feed in a note", 0, 0, {1}, 0, {1}, "5:6:789:", 10, QStringLiteral("ab\ncd"), "ab\rcd", 0xFF},
        {"characters beyond Latin-1",
         0,
         0,
         {1},
         0,
         {1},
         "5:6:789:",
         10,
         QString::fromUtf8("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80!"),
         "\xE9?"
         "?!",
         0xFF},
        {"a colour of 10", 0, 0, {1}, 0, {1}, "5:6:789:", 10, QString(), QByteArray(), 10},
        {"samples full of line ends",
         0,
         2,
         {0x0A0D0A0A, 0x0D0D0D0A, 0x0A},
         0,
         {0x0A0D0A0A, 0x0D0D0D0A, 0x0A},
         "5:6:789:",
         10,
         QString(),
         QByteArray(),
         0xFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trendtest::ResetOsciState();
        tagOsciChannel& c = FrequencyChannel(0, 0, {});
        FillSamples(0, k.ring, k.from);
        c.sRadix = k.radix;
        c.szNote = k.note;
        c.crColor = k.colour;
        GetOsciChannelSet()->szText = QStringLiteral("set\ntext");
        ASSERT_EQ(trend.WriteTrendFile(Path("c.osc"), 1, k.first, k.last, 0), 0);
        Item it = ItemOf(c, "Pump", k.stored);
        it.note = k.storedNote;
        const QByteArray body = RecordBody(k.time, 32, {it}, static_cast<int>(k.stored.size()), 10.0f, "set\rtext");
        EXPECT_EQ(Bytes(ReadAll(Path("c.osc"))), Bytes(Header(1) + Record(33, 1, body) + kEnd));
    }

    // A note line spelled out: "ab", line feed, "cd" gives 0005, a comma, a b CR c d, 314 '1'.
    EXPECT_EQ(Bytes(NoteLine("ab\ncd")), "0005,ab\rcd" + std::string(314, '1') + "\r\n");
    EXPECT_EQ(CTrend::EncodeTextLine(QStringLiteral("a\nb\n")), QStringLiteral("a\rb\r"));

    // No channel: eight empty comma lines, no arrays, the set-text line, no samples.
    trendtest::ResetOsciState();
    ASSERT_EQ(trend.WriteTrendFile(Path("e.osc"), 1, 0, 1, 0), 0);
    const QByteArray empty = QByteArray("5:6:789:,32,0,2\r\n") + QByteArray("\r\n").repeated(8) + NoteLine("");
    EXPECT_EQ(Bytes(ReadAll(Path("e.osc"))), Bytes(Header(1) + Record(33, 1, empty) + kEnd));
}

TEST_F(TrendFileWrite, TheTenthRecordStoresTheLineEndOfItsNumber)
{
    tagOsciChannel& c = FrequencyChannel(0, 0, {3});
    QByteArray expected;
    qint64 at = 33;
    qint64 tenth = 0;
    for (int k = 1; k <= 10; ++k) {
        ASSERT_EQ(trend.WriteTrendFile(Path("ten.osc"), k, 0, 0, 0), 0) << k;
        const QByteArray rec = Record(at, k, RecordBody("5:6:789:", 32, {ItemOf(c, "Pump", {3})}, 1, 10.0f));
        tenth = at;
        expected += rec;
        at += rec.size();
    }
    const QByteArray got = ReadAll(Path("ten.osc"));
    EXPECT_EQ(Bytes(got), Bytes(Header(10) + expected + kEnd));
    // Record 10's index pair begins 0D 0A 00 00 00.
    EXPECT_EQ(Bytes(got.mid(tenth, 5)), std::string("\x0D\x0A\x00\x00\x00", 5));
}

TEST_F(TrendFileWrite, AnEndOffsetHoldingALineFeedCountsItsOwnStoredByteOrTakesAPadByte)
{
    // Sample counts whose end offsets need the fixed point (a 0x0A in E) and the pad byte.
    tagOsciChannel& c = FrequencyChannel(0, 0, {});
    std::vector<int> ring(4000);
    for (size_t k = 0; k < ring.size(); ++k)
        ring[k] = static_cast<int>(k * 3);
    FillSamples(0, ring);
    int fixedPoint = 0;
    int padded = 0;
    for (int s = 1; s <= 3000 && (!fixedPoint || !padded); ++s) {
        int pad = 0;
        const QByteArray rec =
            Record(33, 1,
                   RecordBody("5:6:789:", 32,
                              {ItemOf(c, "Pump", std::vector<std::int32_t>(ring.begin(), ring.begin() + s))}, s, 10.0f),
                   &pad);
        const std::int32_t e = static_cast<std::int32_t>(33 + rec.size());
        const bool lineEndInE = Le32(static_cast<std::uint32_t>(e)).contains('\n');
        if (pad == 1 && !padded)
            padded = s;
        else if (pad == 0 && lineEndInE && !fixedPoint)
            fixedPoint = s;
    }
    ASSERT_TRUE(fixedPoint && padded);
    for (int s : {fixedPoint, padded}) {
        SCOPED_TRACE(s);
        ASSERT_EQ(trend.WriteTrendFile(Path("e.osc"), 1, 0, s - 1, 0), 0);
        int pad = 0;
        const QByteArray rec =
            Record(33, 1,
                   RecordBody("5:6:789:", 32,
                              {ItemOf(c, "Pump", std::vector<std::int32_t>(ring.begin(), ring.begin() + s))}, s, 10.0f),
                   &pad);
        EXPECT_EQ(pad, s == padded ? 1 : 0);
        const QByteArray got = ReadAll(Path("e.osc"));
        EXPECT_EQ(Bytes(got), Bytes(Header(1) + rec + kEnd));
        // The stored pair, read back through the translation, names the end marker's offset.
        std::int32_t k = 0;
        std::int32_t e = 0;
        COsciFileReader r;
        ASSERT_TRUE(r.Open(Path("e.osc")) && r.Seek(33) && r.ReadInt32(k) && r.ReadInt32(e));
        EXPECT_EQ(k, 1);
        EXPECT_EQ(e, got.size() - 10);
        // The reader finds every sample in place.
        ASSERT_EQ(trend.ReadTrendFile(Path("e.osc"), 1), 0);
        EXPECT_EQ(trendtest::Samples(trend, 0, 0, s), std::vector<int>(ring.begin(), ring.begin() + s));
        trendtest::ResetOsciState();
        FrequencyChannel(0, 0, ring);
    }
}

TEST_F(TrendFileWrite, DriveNamesAndModelsAreStoredInCodePage936)
{
    tagOsciChannel& c = FrequencyChannel(0, 0, {1});
    c.szName = QString::fromUtf8("\xE6\xB3\xB5\xE7\xAB\x99\\Running frequency"); // 泵站
    c.szNote = QString::fromUtf8("\xE6\xB3\xB5");                                // not Latin-1
    ASSERT_EQ(trend.WriteTrendFile(Path("gbk.osc"), 1, 0, 0, 0), 0);
    Item it = ItemOf(c, "\xB1\xC3\xD5\xBE", {1});
    it.note = "?";
    const QByteArray body = RecordBody("5:6:789:", 32, {it}, 1, 10.0f);
    EXPECT_EQ(Bytes(ReadAll(Path("gbk.osc"))), Bytes(Header(1) + Record(33, 1, body) + kEnd));

    // Read back, the drive name comes out of code page 936 again.
    ASSERT_EQ(trend.ReadTrendFile(Path("gbk.osc"), 1), 0);
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szName,
              QString::fromUtf8("\xE6\xB3\xB5\xE7\xAB\x99\\Running frequency"));
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szNote, QStringLiteral("?"));

    // A comma would split a drive name into two items: it is stored as '?'.
    c.szName = QStringLiteral("a,b\\Running frequency");
    ASSERT_EQ(trend.WriteTrendFile(Path("comma.osc"), 1, 0, 0, 0), 0);
    Item comma = ItemOf(c, "a?b", {1});
    comma.note = "?";
    EXPECT_EQ(Bytes(ReadAll(Path("comma.osc"))),
              Bytes(Header(1) + Record(33, 1, RecordBody("5:6:789:", 32, {comma}, 1, 10.0f)) + kEnd));

    // What iconv cannot put into code page 936 becomes '?'.
    EXPECT_EQ(Bytes(TrendToCp936(QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                   "b"))),
              "a?b");
    EXPECT_EQ(TrendFromCp936(QByteArray("\xB1\xC3", 2)), QString::fromUtf8("\xE6\xB3\xB5"));
}

TEST_F(TrendFileWrite, ARewriteOfTheSameLengthIsMadeInPlaceAndALongerOneKeepsTheOtherRecords)
{
    tagOsciChannel& c = FrequencyChannel(0, 0, {1, 2, 3, 4});
    c.szNote = QStringLiteral("first");
    const QString path = Path("rw.osc");
    for (int k = 1; k <= 3; ++k) {
        FillSamples(0, {k, k, k, k});
        ASSERT_EQ(trend.WriteTrendFile(path, k, 0, 3, 0), 0);
    }
    const QByteArray before = ReadAll(path);

    // Same channels, samples and note length: only record 2's body changes, the size stays.
    c.crColor = 0x123456;
    c.szNote = QStringLiteral("FIRST");
    FillSamples(0, {9, 8, 7, 6});
    ASSERT_EQ(trend.WriteTrendFile(path, 2, 0, 3, 1), 0);
    const QByteArray same = ReadAll(path);
    ASSERT_EQ(same.size(), before.size());
    qsizetype changedFrom = -1;
    qsizetype changedTo = -1;
    for (qsizetype i = 0; i < same.size(); ++i)
        if (same[i] != before[i]) {
            if (changedFrom < 0)
                changedFrom = i;
            changedTo = i;
        }
    const qint64 rec2At = qFromLittleEndian<std::int32_t>(before.constData() + 37);
    const qint64 rec3At = qFromLittleEndian<std::int32_t>(before.constData() + rec2At + 4);
    EXPECT_GT(changedFrom, rec2At + 8 + 17); // behind record 2's pair and time line
    EXPECT_LT(changedTo, rec3At);
    EXPECT_EQ(trend.GetFileRecordCount(), 3);
    ASSERT_EQ(trend.ReadTrendFile(path, 2), 0);
    EXPECT_EQ(trendtest::Samples(trend, 0, 0, 4), (std::vector<int>{9, 8, 7, 6}));
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].crColor, 0x123456u);

    // More samples and a second channel: the file is built anew, the other records stay readable.
    trendtest::ResetOsciState();
    tagOsciChannel& a = FrequencyChannel(0, 0, {11, 12, 13, 14, 15, 16});
    UseRow(1, 1, "KV300", "1.00", COMM_TYPE_SERIAL, 8, QStringLiteral("Fan")); // S1 terminal, bit 0
    FillSamples(1, {0, 1, 0, 1, 0, 1});
    a.szNote = QStringLiteral("longer");
    ASSERT_EQ(trend.WriteTrendFile(path, 2, 0, 5, 1), 0);
    const QByteArray longer = ReadAll(path);
    EXPECT_GT(longer.size(), before.size());
    EXPECT_EQ(trend.CheckTrendFile(path), 1);
    EXPECT_EQ(Bytes(longer.left(rec2At)), Bytes(before.left(rec2At))); // header and record 1 as they were
    for (int k : {1, 3}) {
        ASSERT_EQ(trend.ReadTrendFile(path, k), 0) << k;
        EXPECT_EQ(trendtest::Samples(trend, 0, 0, 4), (std::vector<int>{k, k, k, k}));
        EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 1);
    }
    ASSERT_EQ(trend.ReadTrendFile(path, 2), 0);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 2);
    EXPECT_EQ(trend.GetFillCount(), 6);
    EXPECT_EQ(trendtest::Samples(trend, 1, 0, 6), (std::vector<int>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szNote, QStringLiteral("longer"));
    // Record 3 is byte for byte the same behind its new index pair.
    const qint64 newRec3At = qFromLittleEndian<std::int32_t>(longer.constData() + rec2At + 4);
    EXPECT_EQ(Bytes(longer.mid(newRec3At + 8)), Bytes(before.mid(rec3At + 8)));

    // A rewrite of a record the file does not hold writes nothing.
    const QByteArray now = ReadAll(path);
    EXPECT_EQ(trend.WriteTrendFile(path, 4, 0, 5, 1), -1);
    EXPECT_EQ(ReadAll(path), now);
}

TEST_F(TrendFileWrite, AnAppendNeedsTheEndOfAFileOfOneRecordLess)
{
    FrequencyChannel(0, 0, {1, 2});
    const QString path = Path("ap.osc");
    ASSERT_EQ(trend.WriteTrendFile(path, 1, 0, 1, 0), 0);
    const QByteArray one = ReadAll(path);
    struct Case {
        const char* what;
        QByteArray bytes;
        int record;
    };
    QByteArray noMarker = one.left(one.size() - 10);
    QByteArray shortMarker = one.left(one.size() - 1);
    QByteArray countTwo = one;
    countTwo.replace(0, 33, Header(2));
    QByteArray brokenChain = one;
    brokenChain[37] = static_cast<char>(brokenChain[37] + 1);
    const Case cases[] = {
        {"no end marker (a failed write before)", noMarker, 2},
        {"a cut end marker", shortMarker, 2},
        {"a header that counts two", countTwo, 2},
        {"a chain that misses the marker", brokenChain, 2},
        {"record 3 after one record", one, 3},
        {"a foreign first line", "XORVATRENDFILE20140623,1000,   1\r\n" + one.mid(33), 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(WriteAll(path, k.bytes));
        EXPECT_EQ(trend.WriteTrendFile(path, k.record, 0, 1, 0), -1);
        EXPECT_EQ(Bytes(ReadAll(path)), Bytes(k.bytes));
    }
    // A missing file is no file to append to.
    EXPECT_EQ(trend.WriteTrendFile(Path("none.osc"), 2, 0, 1, 0), -1);
    EXPECT_FALSE(QFileInfo::exists(Path("none.osc")));
    // Arguments beyond the format.
    EXPECT_EQ(trend.WriteTrendFile(path, 0, 0, 1, 0), -1);
    EXPECT_EQ(trend.WriteTrendFile(path, 10000, 0, 1, 0), -1);
    EXPECT_EQ(trend.WriteTrendFile(path, 1, N, 1, 0), -1);
    EXPECT_EQ(trend.WriteTrendFile(path, 1, 0, N, 0), -1);
}

TEST_F(TrendFileWrite, ARecordWhoseEndWouldPass2To31IsRefused)
{
    // A file whose first record ends just below 2^31 (sparse: only its pairs and marker hold data).
    const QString path = Path("big.osc");
    const qint64 end1 = qint64{INT_MAX} - 200;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write(Header(1) + Tr(Le32(1) + Le32(static_cast<std::uint32_t>(end1)))) > 0);
        ASSERT_TRUE(f.resize(end1));
        ASSERT_TRUE(f.seek(end1));
        ASSERT_EQ(f.write(kEnd), 10);
    }
    FrequencyChannel(0, 0, std::vector<int>(100, 1));
    EXPECT_EQ(trend.WriteTrendFile(path, 2, 0, 99, 0), -1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), end1 + 10);
    EXPECT_EQ(Bytes(f.read(33)), Bytes(Header(1)));
    ASSERT_TRUE(f.seek(end1));
    EXPECT_EQ(Bytes(f.read(10)), Bytes(kEnd));
}

TEST_F(TrendFileWrite, AFolderThatCannotBeWrittenGivesMinusOne)
{
    FrequencyChannel(0, 0, {1});
    const QString folder = Path("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(trend.WriteTrendFile(folder + QStringLiteral("/old.osc"), 1, 0, 0, 0), 0);
    const QByteArray old = ReadAll(folder + QStringLiteral("/old.osc"));
    ASSERT_EQ(chmod(folder.toUtf8().constData(), 0555), 0);
    {
        NoPermissionOverride noOverride;
        EXPECT_EQ(trend.WriteTrendFile(folder + QStringLiteral("/new.osc"), 1, 0, 0, 0), -1);
        EXPECT_EQ(trend.WriteTrendFile(folder + QStringLiteral("/old.osc"), 1, 0, 0, 0), -1);
        EXPECT_EQ(trend.WriteChannelSetFile(folder + QStringLiteral("/OscChSave.ods")), -1);
    }
    chmod(folder.toUtf8().constData(), 0755);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/new.osc")));
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/old.osc")), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old.osc")});
}

// A page written on the page writer is the page as it was when it was queued, byte for byte what
// a write at that moment gives, whatever changes the rings before the writer takes its samples;
// the caller hears the result once.
TEST_F(TrendFileWrite, APageWrittenLaterIsThePageAsItWasWhenQueued)
{
    tagEthernetOscilloBody packet{};
    packet.wChannel = 0;
    std::fill(std::begin(packet.wSample), std::end(packet.wSample), 7777);
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a clear of every ring", [&] { trend.ClearAll(); }},
        {"a packet into the page", [&] { trend.AddPacket(0, &packet); }},
        {"a cleared channel", [&] { trend.ClearChannelData(3); }},
        {"a rotated channel", [&] { trend.RotateChannel(0, 1, 5); }},
        {"a read of a file", [&] { trend.ReadTrendFile(Path("other.osc"), 1); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        trendtest::ResetOsciState();
        std::vector<int> first(300);
        std::vector<int> second(300);
        for (int k = 0; k < 300; ++k) {
            first[k] = k * 3;
            second[k] = 1000 - k;
        }
        FrequencyChannel(0, 1, first);
        UseRow(3, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 2, QStringLiteral("Fan"));
        FillSamples(3, second);
        ASSERT_EQ(trend.WriteTrendFile(Path("other.osc"), 1, 100, 160, 0), 0);
        ASSERT_EQ(trend.WriteTrendFile(Path("now.osc"), 1, 0, 299, 0), 0);
        ASSERT_EQ(trend.WriteTrendFile(Path("now.osc"), 2, 10, 209, 0), 0);
        QFile::remove(Path("later.osc"));

        std::vector<int> results;
        std::mutex resultLock;
        auto done = [&](int result) {
            std::lock_guard<std::mutex> guard(resultLock);
            results.push_back(result);
        };
        trend.HoldPageWrites(true);
        trend.WriteTrendFileLater(Path("later.osc"), 1, 0, 299, done);
        trend.WriteTrendFileLater(Path("later.osc"), 2, 10, 209, done);
        EXPECT_EQ(trend.GetPendingPageWrites(), 2);
        change();
        trend.HoldPageWrites(false);
        trend.WaitForPageWrites();
        EXPECT_EQ(trend.GetPendingPageWrites(), 0);
        EXPECT_EQ(results, (std::vector<int>{0, 0}));
        EXPECT_TRUE(ReadAll(Path("later.osc")) == ReadAll(Path("now.osc")));
    }
}

TEST_F(TrendFileWrite, APageThatCannotBeWrittenLaterSaysSoAndTheRecordsBehindItToo)
{
    FrequencyChannel(0, 0, {1, 2, 3});
    std::vector<int> results;
    std::mutex resultLock;
    auto done = [&](int result) {
        std::lock_guard<std::mutex> guard(resultLock);
        results.push_back(result);
    };
    // No such folder; then a record 2 of a file that holds none; then a bad span.
    trend.WriteTrendFileLater(Path("missing/page.osc"), 1, 0, 2, done);
    trend.WriteTrendFileLater(Path("page.osc"), 2, 0, 2, done);
    trend.WriteTrendFileLater(Path("page.osc"), 1, 0, OSCI_RING_SAMPLES, done);
    trend.WaitForPageWrites();
    EXPECT_EQ(results, (std::vector<int>{-1, -1, -1}));
    EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    EXPECT_FALSE(QFileInfo::exists(Path("page.osc")));
}

TEST_F(TrendFileWrite, AFullDiskLeavesTheFileAsItWas)
{
    FrequencyChannel(0, 0, std::vector<int>(5000, 7));
    const QString path = Path("full.osc");
    ASSERT_EQ(trend.WriteTrendFile(path, 1, 0, 99, 0), 0);
    const QByteArray one = ReadAll(path);
    {
        // Room for a little more than the file: the append of 5000 samples does not fit.
        FileSizeLimit limit(static_cast<rlim_t>(one.size() + 4000));
        EXPECT_EQ(trend.WriteTrendFile(path, 2, 0, 4999, 0), -1);
        EXPECT_EQ(Bytes(ReadAll(path)), Bytes(one));
        // Nor does a new file of them: the old one stays, no temporary file is left.
        EXPECT_EQ(trend.WriteTrendFile(path, 1, 0, 4999, 0), -1);
        EXPECT_EQ(Bytes(ReadAll(path)), Bytes(one));
        // Nor a rewrite that makes the record longer.
        EXPECT_EQ(trend.WriteTrendFile(path, 1, 0, 4999, 1), -1);
        EXPECT_EQ(Bytes(ReadAll(path)), Bytes(one));
    }
    EXPECT_EQ(QDir(QString::fromStdString(dir.path().string())).entryList(QDir::Files),
              QStringList{QStringLiteral("full.osc")});
    // A snapshot that does not fit leaves the one before.
    const QString snapshot = Path("OscChSave.ods");
    ASSERT_EQ(trend.WriteChannelSetFile(snapshot), 0);
    const QByteArray set = ReadAll(snapshot);
    GetOsciChannelSet()->aChannel[0].szNote = QStringLiteral("changed");
    {
        FileSizeLimit limit(static_cast<rlim_t>(set.size() / 2));
        EXPECT_EQ(trend.WriteChannelSetFile(snapshot), -1);
    }
    EXPECT_EQ(Bytes(ReadAll(snapshot)), Bytes(set));
    ASSERT_TRUE(QFile::remove(snapshot));
    // Afterwards the append goes through.
    EXPECT_EQ(trend.WriteTrendFile(path, 2, 0, 4999, 0), 0);
    EXPECT_EQ(trend.CheckTrendFile(path), 1);
}

// Channels of project drives: the drive name comes from the project, and a converted channel stores
// the rated value its live read-outs scale with.
class TrendFileProject : public TrendFileWrite {
protected:
    void SetUp() override
    {
        TrendFileWrite::SetUp();
        setenv("KIVORA_COM64", "/nonexistent/kivora-tty64", 1);
        tagConverterInfo r =
            machinetest::Record("KV300", "1.00", COMM_TYPE_SERIAL, "\xE5\x8F\x98\xE9\xA2\x91\xE5\x99\xA8"); // 变频器
        r.nComPort = 64;
        r.nStation = 1;
        r.nBaud = 19200;
        r.nDataBits = 8;
        r.nStopBits = 1;
        r.cParity = 'n';
        ASSERT_TRUE(list->NewProject(QString::fromStdString(project.path().string()), QStringLiteral("Files"), &r));
        SeatSignalTable(list->GetMachine(0));
    }
    void TearDown() override
    {
        list->CloseProject();
        TrendFileWrite::TearDown();
    }
    machinetest::SettingsFile settings{{{"RETRY-CONNECT", "FALSE"}, {"FUNCODE-TIME", "0"}}};
    TempDir project;
    CMachineManager* list = GetMachineManager();
};

TEST_F(TrendFileProject, AChannelOfAProjectDriveStoresItsDriveNameAndTheLiveRatedValue)
{
    CMachine* drive = list->GetMachine(0);
    const tagSignalTable* table = GetSeatedSignalTable(drive);
    ASSERT_TRUE(table);
    // Row 3, "Output current": conversion kind 2 by P02.05 (scale 10) with the factor 0.1.
    ASSERT_TRUE(AssignChannelFromSignal(0, table->items[3].sigCode, 0));
    GetOsciChannelSet()->nChannelCount = 1;
    tagOsciChannel& c = GetOsciChannelSet()->aChannel[0];
    ASSERT_EQ(c.nConvert, 2);
    ASSERT_TRUE(drive->SetValue(2, 5, 150));
    FillSamples(0, {2048});
    ASSERT_EQ(trend.WriteTrendFile(Path("p.osc"), 1, 0, 0, 0), 0);
    Item it = ItemOf(c, "\xB1\xE4\xC6\xB5\xC6\xF7", {2048});
    it.a3 = 150.0f * 0.1f / 10.0f;
    it.a7 = c.nLineWidth;
    EXPECT_EQ(Bytes(ReadAll(Path("p.osc"))),
              Bytes(Header(1) + Record(33, 1, RecordBody("5:6:789:", 32, {it}, 1, 10.0f)) + kEnd));

    // Shown from the file, the value is the live one: 2048 * 1.5 / 4096.
    ASSERT_EQ(trend.ReadTrendFile(Path("p.osc"), 1), 0);
    EXPECT_FLOAT_EQ(GetOsciChannelSet()->aChannel[0].fRated, 1.5f);
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szName,
              QString::fromUtf8("\xE5\x8F\x98\xE9\xA2\x91\xE5\x99\xA8\\Output current"));
}
