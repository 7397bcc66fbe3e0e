// Writing and reading back: random channel sets, notes and samples full of line-end bytes, over
// appended records; and damaged files (every kind of mutation of written files), which the
// readers read or refuse with -1 and an empty oscilloscope, and the writers leave as they were
// when they refuse them. Run under AddressSanitizer, the damage also shows every read stays inside
// its buffers.
#include "Mutations.h"
#include "TrendFileTestSupport.h"

#include <random>

using namespace trendfiletest;

namespace {

// A Latin-1 text of random length with many line feeds, carriage returns and 0x1A.
QString RandomNote(std::mt19937& rng, int maxLength)
{
    static const char16_t special[] = {u'\n', u'\r', 0x1A, u',', 0xE9, 0xFF, u'1', 0x00A0};
    QString out;
    const int length = static_cast<int>(rng() % static_cast<unsigned>(maxLength + 1));
    for (int i = 0; i < length; ++i)
        out += rng() % 3 == 0 ? QChar(special[rng() % std::size(special)])
                              : QChar(static_cast<char16_t>(0x20 + rng() % 0x5F));
    return out;
}

// A 32-bit value made of line-end bytes and others.
std::int32_t LineEndValue(std::mt19937& rng)
{
    static const std::uint8_t bytes[] = {0x0A, 0x0D, 0x1A, 0x00, 0xFF, 0x41};
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(bytes[rng() % std::size(bytes)]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

struct Written {
    struct Channel {
        tagOsciChannel c;
        std::vector<int> samples;
    };
    std::vector<Channel> channels; // in display order
    QString text;
    int samples = 0;
};

} // namespace

class TrendFileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestModels();
        trendtest::ResetOsciState();
        trend.SetTimePerScreen(12.5f);
    }
    void TearDown() override
    {
        trendtest::ResetOsciState();
        SetOsciFileLoading(false);
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    // Fills the channel set with a random set and its rings with a random span; returns what a
    // reader must find.
    Written RandomSet(std::mt19937& rng, int* first, int* last)
    {
        trendtest::ResetOsciState();
        Written w;
        const int n = static_cast<int>(rng() % 21);
        const bool wrap = rng() % 3 == 0;
        w.samples = static_cast<int>(rng() % 400);
        *first =
            wrap ? N - static_cast<int>(rng() % static_cast<unsigned>(w.samples + 1)) : static_cast<int>(rng() % 1000);
        if (*first == N)
            *first = N - 1;
        if (w.samples == 0) {
            *last = -1;
        } else {
            *last = (*first + w.samples - 1) % N;
        }
        // Display order: a random permutation of the positions over random channels.
        std::vector<int> order(OSCI_CHANNEL_COUNT);
        for (int i = 0; i < OSCI_CHANNEL_COUNT; ++i)
            order[static_cast<size_t>(i)] = i;
        std::shuffle(order.begin(), order.end(), rng);
        static const int links[] = {COMM_TYPE_SERIAL, COMM_TYPE_ETHERNET_UDP, COMM_TYPE_MODBUS_TCP};
        static const QString drives[] = {QStringLiteral("Pump"), QString::fromUtf8("\xE6\xB3\xB5\xE7\xAB\x99"),
                                         QStringLiteral("A b;c"), QString::fromUtf8("\xE5\x8F\x98 7")};
        std::vector<tagOsciChannel*> byOrder(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int c = order[static_cast<size_t>(i)];
            tagOsciChannel& ch = UseRow(c, i, "KV300", "1.00", links[rng() % 3], static_cast<int>(rng() % 10),
                                        drives[rng() % std::size(drives)]);
            ch.nConvert = 1; // the rated value stored is the channel's own
            ch.fRated = static_cast<float>(static_cast<int>(rng() % 100000)) / 7.0f;
            ch.nMin = LineEndValue(rng);
            ch.nMax = LineEndValue(rng);
            ch.nRangeMin = LineEndValue(rng);
            ch.nRangeMax = LineEndValue(rng);
            ch.sRadix = rng() % 2 ? 10 : 16;
            ch.bInvert = static_cast<int>(rng() % 2);
            ch.crColor = static_cast<COLORREF>(LineEndValue(rng)) & 0x00FFFFFF;
            ch.nLineWidth = LineEndValue(rng);
            ch.nLineStyle = static_cast<int>(rng() % 5);
            ch.szNote = RandomNote(rng, 330);
            std::vector<int> samples(static_cast<size_t>(w.samples));
            for (int& v : samples)
                v = LineEndValue(rng);
            FillSamples(c, samples, *first);
            byOrder[static_cast<size_t>(i)] = &ch;
            w.channels.push_back({ch, samples});
        }
        GetOsciChannelSet()->szText = RandomNote(rng, 319);
        w.text = GetOsciChannelSet()->szText;
        return w;
    }

    void ExpectRead(const Written& w, int record)
    {
        SCOPED_TRACE(record);
        const COsciChannelSet* set = GetOsciChannelSet();
        ASSERT_EQ(set->nChannelCount, static_cast<int>(w.channels.size()));
        EXPECT_EQ(trend.GetFillCount(), w.samples);
        // A record of no channel has no array element to hold the time per screen.
        EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), w.channels.empty() ? 10.0f : 12.5f);
        auto latin = [](const QString& t) {
            QString out = t;
            out.replace(QLatin1Char('\n'), QLatin1Char('\r'));
            for (QChar& ch : out)
                if (ch.unicode() > 0xFF)
                    ch = QLatin1Char('?');
            return out.left(319);
        };
        EXPECT_EQ(set->szText, latin(w.text));
        for (size_t i = 0; i < w.channels.size(); ++i) {
            SCOPED_TRACE(i);
            const tagOsciChannel& want = w.channels[i].c;
            const tagOsciChannel& got = set->aChannel[i];
            EXPECT_EQ(got.szName, want.szName);
            EXPECT_EQ(got.nCommType, want.nCommType);
            EXPECT_EQ(got.nRow, want.nRow);
            EXPECT_EQ(got.nRegister, want.nRegister);
            EXPECT_EQ(got.nBit, want.nBit);
            EXPECT_EQ(got.nMin, want.nMin);
            EXPECT_EQ(got.nMax, want.nMax);
            EXPECT_EQ(got.nRangeMin, want.nRangeMin);
            EXPECT_EQ(got.nRangeMax, want.nRangeMax);
            EXPECT_EQ(got.fRated, want.fRated);
            EXPECT_EQ(got.sRadix, want.sRadix);
            EXPECT_EQ(got.bInvert, want.bInvert);
            EXPECT_EQ(got.crColor, want.crColor);
            EXPECT_EQ(got.nLineWidth, want.nLineWidth);
            EXPECT_EQ(got.nLineStyle, want.nLineStyle);
            EXPECT_EQ(got.szNote, latin(want.szNote));
            EXPECT_EQ(trendtest::Samples(trend, static_cast<int>(i), 0, w.samples), w.channels[i].samples);
        }
    }

    trendtest::ManualClock clock;
    CTrend trend{&clock};
    TempDir dir;
};

TEST_F(TrendFileRoundTrip, RandomSetsComeBackAsTheyWereWritten)
{
    std::mt19937 rng(20140623);
    for (int file = 0; file < 4; ++file) {
        SCOPED_TRACE(file);
        const QString path = Path("rt.osc");
        std::vector<Written> records;
        for (int k = 1; k <= 3; ++k) {
            int first = 0;
            int last = 0;
            records.push_back(RandomSet(rng, &first, &last));
            ASSERT_EQ(trend.WriteTrendFile(path, k, first, last, 0), 0) << k;
        }
        ASSERT_EQ(trend.CheckTrendFile(path), 1);
        EXPECT_EQ(trend.GetFileRecordCount(), 3);
        for (int k : {3, 1, 2}) {
            ASSERT_EQ(trend.ReadTrendFile(path, k), 0) << k;
            ExpectRead(records[static_cast<size_t>(k - 1)], k);
        }
        // Record 2 written again with another set (another length): the others stay readable.
        int first = 0;
        int last = 0;
        records[1] = RandomSet(rng, &first, &last);
        ASSERT_EQ(trend.WriteTrendFile(path, 2, first, last, 1), 0);
        ASSERT_EQ(trend.CheckTrendFile(path), 1);
        for (int k : {1, 2, 3}) {
            ASSERT_EQ(trend.ReadTrendFile(path, k), 0) << k;
            ExpectRead(records[static_cast<size_t>(k - 1)], k);
        }
    }
}

TEST_F(TrendFileRoundTrip, DamagedFilesAreReadOrRefusedNeverOverrun)
{
    // Two records of two channels; a snapshot of the same channels.
    UseRow(0, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 0);
    tagOsciChannel& bit = UseRow(1, 1, "KV300", "1.00", COMM_TYPE_ETHERNET_UDP, 8);
    bit.szNote = QStringLiteral("n\n");
    FillSamples(0, {0x0A0A0A0A, 2, 3});
    FillSamples(1, {0, 1, 0x0D0A});
    const QString golden = Path("golden.osc");
    ASSERT_EQ(trend.WriteTrendFile(golden, 1, 0, 2, 0), 0);
    ASSERT_EQ(trend.WriteTrendFile(golden, 2, 1, 2, 0), 0);
    const QString goldenSet = Path("golden.ods");
    ASSERT_EQ(trend.WriteChannelSetFile(goldenSet), 0);

    auto toBytes = [](const QByteArray& b) { return mutate::Bytes(b.begin(), b.end()); };
    auto fromBytes = [](const mutate::Bytes& b) {
        return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    };
    const QByteArray file = ReadAll(golden);
    // The counts and offsets a reader trusts: record 1's pair, record 2's pair.
    const qint64 second = qFromLittleEndian<std::int32_t>(file.constData() + 37);
    const std::vector<mutate::LengthField> fields{{33, 4, false},
                                                  {37, 4, false},
                                                  {static_cast<size_t>(second), 4, false},
                                                  {static_cast<size_t>(second) + 4, 4, false}};
    // Every 211th systematic case (spread over the whole file) and all the others: each read
    // empties 20 rings of 1,280,000 samples, so the cases are chosen rather than exhaustive.
    std::vector<mutate::Mutant> mutants;
    {
        const auto all = mutate::Mutants(toBytes(file), 41, 40, fields);
        for (size_t i = 0; i < all.size(); ++i)
            if (i % 211 == 0 || all[i].what.rfind("field", 0) == 0 || all[i].what.rfind("random", 0) == 0)
                mutants.push_back(all[i]);
    }
    const QString path = Path("m.osc");
    int read = 0;
    int appended = 0;
    for (size_t i = 0; i < mutants.size(); ++i) {
        const mutate::Mutant& m = mutants[i];
        SCOPED_TRACE(m.what);
        const QByteArray bytes = fromBytes(m.bytes);
        ASSERT_TRUE(WriteAll(path, bytes));
        const int check = trend.CheckTrendFile(path);
        EXPECT_TRUE(check == 1 || (check <= -101 && check >= -104)) << check;
        for (int k : {2, 1}) {
            const int got = k == 2 ? trend.ReadTrendRecord(path, k) : trend.ReadTrendFile(path, k);
            if (got == 0) {
                ++read;
                EXPECT_LE(GetOsciChannelSet()->nChannelCount, OSCI_CHANNEL_COUNT);
                EXPECT_LE(trend.GetFillCount(), N);
            } else {
                EXPECT_TRUE(got == -1 || got == check) << got;
                if (got == -1) {
                    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
                    EXPECT_EQ(trend.GetFillCount(), 0);
                }
            }
        }
        // The writers on every 5th: an append either goes through or leaves the file as it was.
        if (i % 5 == 0) {
            trendtest::ResetOsciState();
            UseRow(0, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 0);
            FillSamples(0, {1, 2});
            if (trend.WriteTrendFile(path, 3, 0, 1, 0) == 0) {
                ++appended;
                EXPECT_EQ(trend.CheckTrendFile(path), 1);
            } else {
                EXPECT_EQ(ReadAll(path), bytes);
            }
            trend.WriteTrendFile(path, 2, 0, 1, 1);
        }
    }
    // The damage left some files readable and some appendable: the cases did reach the readers.
    EXPECT_GT(read, 0);
    EXPECT_GT(appended, 0);

    // The snapshot reader.
    const QByteArray set = ReadAll(goldenSet);
    const auto all = mutate::Mutants(toBytes(set), 43, 40, {});
    int setRead = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (i % 193 != 0 && all[i].what.rfind("random", 0) != 0)
            continue;
        SCOPED_TRACE(all[i].what);
        ASSERT_TRUE(WriteAll(path, fromBytes(all[i].bytes)));
        const int got = trend.ReadChannelSetFile(path);
        EXPECT_TRUE(got == 0 || got == -1);
        if (got == 0) {
            ++setRead;
            EXPECT_GE(GetOsciChannelSet()->nChannelCount, 1);
            EXPECT_LE(GetOsciChannelSet()->nChannelCount, OSCI_CHANNEL_COUNT);
        } else {
            EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
        }
    }
    EXPECT_GT(setRead, 0);
}
