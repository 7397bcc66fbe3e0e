// The CSV export against real files: the lines of 256 values, straight and wrapped ranges, the
// conversions of the read-outs, gaps as empty fields, refusals, and the golden bytes of small
// files; and the text splitter. Texts come from the program's real language files.
#include "TrendTestSupport.h"

#include "KXLanHandle.h"
#include "ModelTexts.h"

#include <QFile>

#include <TempDir.h>

using namespace trendtest;

namespace {

class EnglishTexts : public IModelTexts {
public:
    EnglishTexts()
    {
        lan.InitLanguage(QStringLiteral(KIVORA_SOURCE_DIR "/data/Language/language.ini"));
        lan.LoadLanguage(QString(), QString(), QStringLiteral("EN"));
    }
    QString LoadIniString(const QString& key) const override { return lan.LoadIniString(key); }
    CKXLanHandle lan;
};

} // namespace

class TrendCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOsciState();
        previous = GetModelTexts();
        SetModelTexts(&texts);
        trend.ClearAll();
    }
    void TearDown() override
    {
        SetModelTexts(previous);
        ResetOsciState();
    }

    // Channel c at display position `order`, named as a shown file names it.
    tagOsciChannel& Channel(int c, int order, const char* name, int row)
    {
        tagOsciChannel& ch = UseChannel(c);
        ch.nOrder = order;
        ch.szName = QString::fromUtf8(name);
        ch.nRow = row;
        return ch;
    }
    void Put(int c, int index, std::initializer_list<int> values)
    {
        auto guard = trend.LockForRewrite();
        for (int v : values)
            GetOsciSampleBuffers()[c][index++ % N] = v;
    }
    QString Path() const { return QString::fromStdString((dir / "out.csv").string()); }
    std::string Export(int first, int last)
    {
        EXPECT_EQ(trend.WriteCsvFile(Path(), 1, first, last, 0), 0);
        return ReadFile(dir / "out.csv");
    }
    // The value lines of the only channel.
    std::vector<std::string> ValueLines(int first, int last)
    {
        const std::string text = Export(first, last);
        std::vector<std::string> lines;
        size_t at = text.find('\n') + 1; // past the header
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    EnglishTexts texts;
    const IModelTexts* previous = nullptr;
    ManualClock clock;
    CTrend trend{&clock};
    TempDir dir;
};

TEST_F(TrendCsv, ValuesGoInLinesOf256AndOnlyTheFirstRunOfAWrappedRangeEndsInAComma)
{
    Channel(0, 0, "Pump\\Speed", 1);
    SetOsciFileView(true);
    for (int k = 0; k < 1000; ++k) {
        Put(0, k, {k});
        Put(0, N - 1000 + k, {k});
    }
    struct Case {
        int first;
        int last;
        std::vector<int> counts; // values per line
        std::vector<bool> comma; // the line ends in a comma
    };
    const Case cases[] = {
        {0, 600, {256, 256, 89}, {false, false, false}},
        {0, 256, {256, 1}, {false, false}},
        {0, 255, {256}, {false}},
        {7, 7, {1}, {false}}, // first = last: one value
        {0, 511, {256, 256}, {false, false}},
        // Wrapped: 300 + 300 values. The group of 256 goes on across the runs.
        {N - 300, 299, {256, 44, 212, 88}, {false, true, false, false}},
        // Wrapped: 300 + 250; the last line ends without a comma.
        {N - 300, 249, {256, 44, 212, 38}, {false, true, false, false}},
        // Wrapped: 256 + 1.
        {N - 256, 0, {256, 1}, {false, false}},
        // Wrapped: 10 + 5.
        {N - 10, 4, {10, 5}, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        const std::vector<std::string> lines = ValueLines(c.first, c.last);
        ASSERT_EQ(lines.size(), c.counts.size());
        int expected = c.first < N - 1000 ? c.first : c.first - (N - 1000);
        for (size_t l = 0; l < lines.size(); ++l) {
            const bool comma = !lines[l].empty() && lines[l].back() == ',';
            EXPECT_EQ(comma, c.comma[l]) << "line " << l;
            const QStringList fields = QString::fromStdString(lines[l]).split(QLatin1Char(','));
            EXPECT_EQ(static_cast<int>(fields.size()) - (comma ? 1 : 0), c.counts[l]) << "line " << l;
            // The values follow the ring indexes, wrapping at the end.
            for (int k = 0; k < c.counts[l]; ++k) {
                if (expected == 1000)
                    expected = 0;
                ASSERT_EQ(fields[k].toInt(), expected) << "line " << l << " value " << k;
                ++expected;
            }
        }
    }
}

TEST_F(TrendCsv, ValuesAreConvertedAsTheReadOutsShowThem)
{
    tagOsciChannel& ch = Channel(0, 0, "Pump\\Signal", 1);
    struct Case {
        bool fileView;
        int convert;
        short scale;
        float rated;
        int fullScale;
        int ratedScale;
        int sample;
        const char* text;
    };
    const Case cases[] = {
        {false, 0, -10, 0, 0, 0, 65535, "-0.1"},  // the low 16 bits, signed for a negative scale
        {false, 0, -10, 0, 0, 0, -1, "-0.1"},     // as the intake stores it
        {false, 0, -100, 0, 0, 0, -123, "-1.23"}, // -100: two decimals
        {false, 0, 10, 0, 0, 0, 40000, "4000.0"}, // unsigned stays unsigned
        {false, 0, 1000, 0, 0, 0, 1234, "1.234"}, // 1000: three decimals
        {false, 0, 1, 0, 0, 0, 70000, "70000"},   // scale 1: the whole value
        {false, 0, 0, 0, 0, 0, 5, ""},            // no divisor: no text
        {false, 1, 1, 50.0f, 4096, 100, 2048, "25.00"},
        {false, 3, 1, 10.0f, 16384, 10, -8192, "-5.0"},
        {false, 1, 1, 50.0f, 0, 100, 2048, ""},      // no full scale
        {false, 2, 1, 50.0f, 4096, 10, 2048, ""},    // live, its drive parameter unknown
        {true, 2, 1, 50.0f, 4096, 10, 2048, "25.0"}, // a shown file: the stored rated value
        {true, 5, 1, 8.0f, 32767, 1000, 32767, "8.000"},
        {true, 0, -10, 0, 0, 0, 65535, "-0.1"},
        {true, 0, 1, 0, 0, 0, -5, "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.convert << " / " << c.scale << " / " << c.sample);
        SetOsciFileView(c.fileView);
        ch.nConvert = c.convert;
        ch.sScale = c.scale;
        ch.fRated = c.rated;
        ch.nFullScale = c.fullScale;
        ch.nRatedScale = c.ratedScale;
        Put(0, 5, {c.sample});
        const std::vector<std::string> lines = ValueLines(5, 5);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.text);
        // Where the read-out shows a value, it is the same text.
        if (c.fileView && *c.text) {
            EXPECT_EQ(trend.FormatSampleValue(0, c.sample).toStdString(), c.text);
        }
    }
    SetOsciFileView(false);
}

TEST_F(TrendCsv, TheGoldenBytesOfSmallFiles)
{
    SetOsciFileView(true);
    tagOsciChannel& speed = Channel(0, 1, "Pump\\Speed", 3);
    (void)speed;
    tagOsciChannel& torque = Channel(1, 0, "\xE6\xB3\xB5\\Torque", 12);
    torque.nConvert = 1;
    torque.fRated = 100.0f;
    torque.nFullScale = 4096;
    torque.nRatedScale = 10;
    Put(0, 10, {5, OSCI_NO_SAMPLE, -7});
    Put(1, 10, {2048, 4096, 0});
    // Straight: header lines end in LF; the gap is an empty field; display order first.
    EXPECT_EQ(Export(10, 12), "Signal row:12\xE6\xB3\xB5\\Torque\n50.0,100.0,0.0\n"
                              "Signal row:3Pump\\Speed\n5,,-7\n");

    // Wrapped: header lines end in CR LF; the first run's line keeps its comma.
    Put(0, N - 2, {1, 2, 3, 4});
    Put(1, N - 2, {0, 0, 0, 409});
    EXPECT_EQ(Export(N - 2, 1), "Signal row:12\xE6\xB3\xB5\\Torque\r\n0.0,0.0,\n0.0,10.0\n"
                                "Signal row:3Pump\\Speed\r\n1,2,\n3,4\n");

    // No value at all: the headers alone.
    EXPECT_EQ(Export(0, -1), "Signal row:12\xE6\xB3\xB5\\Torque\nSignal row:3Pump\\Speed\n");

    // A position that no used channel holds is left out; the count is the set's.
    GetOsciChannelSet()->nChannelCount = 3;
    EXPECT_EQ(Export(10, 10), "Signal row:12\xE6\xB3\xB5\\Torque\n50.0\nSignal row:3Pump\\Speed\n5\n");
    SetOsciFileView(false);
}

TEST_F(TrendCsv, RefusedArgumentsAndFoldersLeaveNoFile)
{
    Channel(0, 0, "Pump\\Speed", 1);
    SetOsciFileView(true);
    const QString path = Path();
    const struct {
        int mode;
        int first;
        int last;
        int reserved;
    } refused[] = {{0, 0, 10, 0}, {2, 0, 10, 0}, {1, 0, 10, 1}, {1, -1, 10, 0},
                   {1, N, 10, 0}, {1, 0, N, 0},  {1, 0, -2, 0}};
    for (const auto& r : refused) {
        EXPECT_EQ(trend.WriteCsvFile(path, r.mode, r.first, r.last, r.reserved), -1) << r.mode << " " << r.first;
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(trend.WriteCsvFile(QString::fromStdString((dir / "missing" / "out.csv").string()), 1, 0, 10, 0), -1);
    // An existing file is replaced whole.
    WriteFile(dir / "out.csv", std::string(100000, 'x'));
    EXPECT_EQ(trend.WriteCsvFile(path, 1, 0, -1, 0), 0);
    EXPECT_EQ(ReadFile(dir / "out.csv"), "Signal row:1Pump\\Speed\n");
    SetOsciFileView(false);
}

TEST(TrendSplitText, NonEmptyPiecesAreAppended)
{
    const struct {
        const char* text;
        const char* delimiter;
        QStringList pieces;
    } cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {",,", ",", {}},
        {"", ",", {}},
        {"abc", ";", {"abc"}},
        {"a::b:c", "::", {"a", "b:c"}},
        {"12:30;5", ";", {"12:30", "5"}},
    };
    for (const auto& c : cases) {
        QStringList out{QStringLiteral("kept")};
        CTrend::SplitText(QString::fromLatin1(c.text), QString::fromLatin1(c.delimiter), &out);
        EXPECT_EQ(out, QStringList{QStringLiteral("kept")} + c.pieces) << c.text;
    }
}
