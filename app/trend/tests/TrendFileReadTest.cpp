// Checking and reading trend recording files built byte by byte from the format's tables (not by
// the writer): what a read fills, the check codes, every refusal of a damaged file (each leaving
// an empty oscilloscope), the binding of channels to signal rows, and the two readers' own rules.
#include "OsciTextFile.h"
#include "TrendFileTestSupport.h"

#include <QFileInfo>

using namespace trendfiletest;

namespace {

// KV300 1.00 signal rows (the shipped database): register and bit of each.
struct KvRow {
    // The same register can stand in several rows, so a row is told apart by register and bit
    // together.
    int reg;
    int bit;
};
// The index in this table is the signal row number. Rows 0 to 7 each have a register of their own;
// rows 8, 9 and 10 share 12297 and differ in the bit, so row 9 is register 12297, bit 1.
constexpr KvRow kKv[] = {{12289, 0}, {12290, 0}, {12291, 0}, {12292, 0}, {12293, 0}, {12294, 0},
                         {12295, 0}, {12296, 0}, {12297, 0}, {12297, 1}, {12297, 2}};

// A channel position of KV300 1.00, signal row `row`, with values in every field.
Item Kv(int row, std::vector<std::int32_t> samples, int commType = COMM_TYPE_SERIAL)
{
    // The texts l1 to l8 are kept as the bytes that go into the file, so a test can replace one
    // with a value no number field could hold. Register and bit come from the same table row,
    // which keeps the item bindable until a test changes one of them.
    Item it;
    it.l1 = "KV300_1.00";
    it.l2 = "3";
    it.l3 = "Pump";
    it.l4 = QByteArray::number(commType);
    it.l5 = QByteArray::number(row);
    it.l6 = QByteArray::number(kKv[row].reg);
    it.l7 = "-4";
    it.l8 = "900";
    it.a1 = -100;
    it.a2 = 4000;
    it.a3 = 2.5f;
    it.a4 = 16;
    it.a5 = 1;
    it.a6 = 0x00336699;
    it.a7 = 2;
    it.a8 = 3;
    it.a9 = kKv[row].bit;
    it.note = "abc";
    it.samples = std::move(samples);
    return it;
}

// A file of the given records (each a list of channel positions and a sample count).
struct Page {
    std::vector<Item> items;
    // Set apart from the sample lists of the items, so each test has to keep it equal to their
    // length: {1, 2} goes with samples = 2.
    int samples = 0;
    QByteArray time = "7:8:9:";
    int period = 16;
    float timePerScreen = 25.0f;
    QByteArray setText = "set";
};

QByteArray FileOf(const std::vector<Page>& pages)
{
    // The header states the number of records, so it has to be built from the whole list before
    // the first record is added.
    QByteArray out = Header(static_cast<int>(pages.size()));
    int k = 0;
    for (const Page& p : pages)
        out += Record(out.size(), ++k, RecordBody(p.time, p.period, p.items, p.samples, p.timePerScreen, p.setText));
    return out + kEnd;
}

// The message function is a plain function without a context argument, so what it collects has to
// live outside the fixture. SetUp empties the list, otherwise messages of one test would be
// counted in the next.
std::vector<QString>& Messages()
{
    static std::vector<QString> messages;
    return messages;
}

void KeepMessage(const QString& text) { Messages().push_back(text); }

} // namespace

// A new fixture object is made for each test, so clock, trend and directory start fresh. The
// channel set, the loading flag and the message function live outside it and have to be reset by
// hand at both ends.
class TrendFileRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestModels();
        trendtest::ResetOsciState();
        SetTrendMessageFunc(KeepMessage);
        Messages().clear();
        trend.SetTimePerScreen(10.0f);
    }
    void TearDown() override
    {
        SetTrendMessageFunc(nullptr);
        trendtest::ResetOsciState();
        // A successful read leaves the loading flag on, and the flag outlives the CTrend object,
        // so it would carry over into the next test.
        SetOsciFileLoading(false);
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    QString Put(const char* name, const QByteArray& bytes) const
    {
        const QString path = Path(name);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns one.
        EXPECT_TRUE(WriteAll(path, bytes));
        return path;
    }
    // Something shown before a read: one channel with samples and a fill count.
    void ShowSomething()
    {
        // Channel 5 lies behind the one or two channels the test files hold. A read does not
        // overwrite it with data of its own, so if it is gone afterwards, the reset removed it.
        UseRow(5, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 1);
        FillSamples(5, {1, 2, 3});
        trend.SetSamplePeriod(32);
        GetOsciChannelSet()->szText = QStringLiteral("before");
    }
    // The oscilloscope as ResetForLoad leaves it.
    void ExpectEmpty() const
    {
        const COsciChannelSet* set = GetOsciChannelSet();
        EXPECT_EQ(set->nChannelCount, 0);
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
            EXPECT_EQ(set->aChannel[c].bUsed, 0) << c;
        EXPECT_EQ(trend.GetFillCount(), 0);
        EXPECT_EQ(trend.GetChannelCount(), 0);
        EXPECT_TRUE(set->szText.isEmpty());
        // Looks at the ring itself: a fill count of 0 alone would also hold if the old samples 1,
        // 2, 3 were still stored.
        EXPECT_EQ(trendtest::Samples(trend, 5, 0, 3), std::vector<int>(3, OSCI_NO_SAMPLE));
    }

    trendtest::ManualClock clock; // 2024-03-09 14:05:06.789
    // Has to stay below the clock, whose address it takes: members are built in the order of
    // declaration and destroyed in reverse, so the clock outlives its user.
    CTrend trend{&clock};
    TempDir dir;
};

TEST_F(TrendFileRead, ARecordFillsTheTrendTheChannelSetAndTheRings)
{
    Page one;
    one.items = {Kv(0, {1, 2})};
    one.samples = 2;
    Page two;
    // 0x0A0D0A0A is 0A 0A 0D 0A in little-endian order. With a 0D put before each line feed, these
    // 4 bytes become the 7 bytes 0D 0A 0D 0A 0D 0D 0A, so a reader that counted file bytes instead
    // of decoded ones would lose its place. The last sample is the no-sample mark itself, stored
    // like a value.
    two.items = {Kv(9, {0, 1, 1}), Kv(3, {0x0A0D0A0A, -7, OSCI_NO_SAMPLE})};
    two.items[1].l3 = "Fan";
    two.items[1].note = "x\ry";
    two.samples = 3;
    two.time = "59:1:2:";
    two.setText = "line\rtwo";
    const QString path = Put("r.osc", FileOf({one, two}));
    ShowSomething();
    // Ten old values in a ring that receives three new ones: the fourth position has to read as no
    // sample below, so overwriting the front of the ring would not be enough.
    FillSamples(1, std::vector<int>(10, 77));

    ASSERT_EQ(trend.ReadTrendFile(path, 2), 0);
    EXPECT_EQ(trend.GetFileRecordCount(), 2);
    EXPECT_EQ(trend.GetStartTime().time().minute(), 59);
    EXPECT_EQ(trend.GetStartTime().time().second(), 1);
    EXPECT_EQ(trend.GetStartTime().time().msec(), 2);
    EXPECT_EQ(trend.GetSamplePeriod(), 16);
    EXPECT_EQ(trend.GetChannelCount(), 2);
    EXPECT_EQ(trend.GetFillCount(), 3);
    // The view position is the last sample read, fill count minus one: 3 - 1 = 2.
    EXPECT_EQ(trend.GetViewPos(), 2);
    EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 25.0f);
    EXPECT_TRUE(IsOsciFileLoading());
    // The pointer stays good over later reads, which refill the same channel set; the checks of
    // record 1 below go through it again.
    const COsciChannelSet* set = GetOsciChannelSet();
    EXPECT_EQ(set->nChannelCount, 2);
    EXPECT_EQ(set->nFileSamples, 3);
    EXPECT_EQ(set->szFilePath, path);
    EXPECT_EQ(set->szText, QStringLiteral("line\rtwo"));

    const tagOsciChannel& bit = set->aChannel[0];
    EXPECT_EQ(bit.szModel, QStringLiteral("KV300"));
    EXPECT_EQ(bit.szVersion, QStringLiteral("1.00"));
    // The name is put together from the drive text in the file and the signal name of the bound
    // row, with a backslash between them.
    EXPECT_EQ(bit.szName, QStringLiteral("Pump\\S2 terminal"));
    EXPECT_EQ(bit.nDrive, 0); // the binding clears it; the view links drives by name
    EXPECT_EQ(bit.nCommType, 0);
    EXPECT_EQ(bit.nRow, 9);
    EXPECT_EQ(bit.nRegister, 12297);
    EXPECT_EQ(bit.nBit, 1);
    EXPECT_EQ(bit.nKind, 1);
    EXPECT_EQ(bit.nMin, -4);
    EXPECT_EQ(bit.nMax, 900);
    EXPECT_EQ(bit.nRangeMin, -100);
    EXPECT_EQ(bit.nRangeMax, 4000);
    EXPECT_FLOAT_EQ(bit.fRated, 2.5f);
    EXPECT_EQ(bit.sRadix, 16);
    EXPECT_EQ(bit.bInvert, 1);
    EXPECT_EQ(bit.crColor, 0x00336699u);
    EXPECT_EQ(bit.nLineWidth, 2);
    EXPECT_EQ(bit.nLineStyle, 3);
    EXPECT_EQ(bit.szNote, QStringLiteral("abc"));
    EXPECT_EQ(bit.bUsed, 1);
    EXPECT_EQ(bit.bShown, 1);
    EXPECT_EQ(bit.nConnState, 1);
    ASSERT_TRUE(bit.pSignal);
    const tagOsciChannel& current = set->aChannel[1];
    EXPECT_EQ(current.szName, QStringLiteral("Fan\\Output current"));
    EXPECT_EQ(current.szNote, QStringLiteral("x\ry"));
    EXPECT_EQ(current.nConvert, 2);
    EXPECT_EQ(current.nFullScale, 0x1000);
    EXPECT_EQ(current.szUnit, QStringLiteral("A"));
    EXPECT_EQ(current.sScale, 10);

    EXPECT_EQ(trendtest::Samples(trend, 0, 0, 4), (std::vector<int>{0, 1, 1, OSCI_NO_SAMPLE}));
    EXPECT_EQ(trendtest::Samples(trend, 1, 0, 4), (std::vector<int>{0x0A0D0A0A, -7, OSCI_NO_SAMPLE, OSCI_NO_SAMPLE}));
    // What was shown before is gone.
    EXPECT_EQ(trendtest::Samples(trend, 5, 0, 3), std::vector<int>(3, OSCI_NO_SAMPLE));
    EXPECT_EQ(set->aChannel[5].bUsed, 0);
    // The envelopes follow the samples read.
    tagTrendMinMax block{};
    // The no-sample mark in third place sets neither bound, though it counts towards the fill
    // count of 3.
    ASSERT_EQ(trend.CopyEnvelope(1, 0, 0, 1, &block), 1);
    EXPECT_EQ(block.nMin, -7);
    EXPECT_EQ(block.nMax, 0x0A0D0A0A);

    // Record 1 of the same file; a record of no sample gives a view position of 0.
    ASSERT_EQ(trend.ReadTrendFile(path, 1), 0);
    EXPECT_EQ(set->nChannelCount, 1);
    EXPECT_EQ(set->aChannel[0].szName, QStringLiteral("Pump\\Set frequency"));
    EXPECT_EQ(trendtest::Samples(trend, 0, 0, 3), (std::vector<int>{1, 2, OSCI_NO_SAMPLE}));
    // Fill count minus one would be -1 here, so the empty record needs the position held at 0.
    Page none;
    none.items = {Kv(0, {})};
    ASSERT_EQ(trend.ReadTrendFile(Put("none.osc", FileOf({none})), 1), 0);
    EXPECT_EQ(trend.GetFillCount(), 0);
    EXPECT_EQ(trend.GetViewPos(), 0);
}

TEST_F(TrendFileRead, TheCheckNamesWhatIsWrongWithAFile)
{
    Page p;
    p.items = {Kv(0, {1})};
    p.samples = 1;
    // Three records, so that the header text in the cases below can state the same count. The
    // first line is 33 bytes long with its line end, which is why the cases join their own first
    // line to mid(33).
    const QByteArray good = FileOf({p, p, p});
    struct Case {
        const char* what;
        QByteArray bytes;
        int code;
    };
    const Case cases[] = {
        {"a whole file", good, 1},
        {"an empty file", QByteArray(), -101},
        {"another first text", "ORVATRENDFILEONE20140623,1000\r\n" + good.mid(33), -102},
        {"the first text in lower case", "orvatrendfile20140623,1000,   3\r\n" + good.mid(33), -102},
        {"the first line alone", Header(3), -103},
        {"an end marker with a line feed alone", good.left(good.size() - 2) + "\n", -104},
        {"no end marker", good.left(good.size() - 10), -104},
        {"a line feed as the last byte", good + "\n", -104},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(trend.CheckTrendFile(Put("c.osc", k.bytes)), k.code);
    }
    // The record count comes from a header that passes, whatever follows it.
    EXPECT_EQ(trend.CheckTrendFile(Put("c.osc", Header(42) + "12345678\r\n")), 1);
    // The header promises 42 records and none follows, yet the check passes. A result of 1
    // therefore says nothing about the records; the reader has to test each of them itself.
    EXPECT_EQ(trend.GetFileRecordCount(), 42);
    EXPECT_EQ(trend.CheckTrendFile(Path("missing.osc")), -100);
    EXPECT_EQ(trend.CheckTrendFile(QString::fromStdString(dir.path().string())), -100);

    // Each failing code has its message; the one for -102 asks whether to read all the same.
    EXPECT_EQ(TrendCheckMessageKey(-100), QStringLiteral("IDS_CTrend_str6"));
    EXPECT_EQ(TrendCheckMessageKey(-101), QStringLiteral("IDS_CTrend_str7"));
    EXPECT_EQ(TrendCheckMessageKey(-102), QStringLiteral("IDS_CTrend_str8"));
    EXPECT_EQ(TrendCheckMessageKey(-103), QStringLiteral("IDS_CTrend_str7"));
    EXPECT_EQ(TrendCheckMessageKey(-104), QStringLiteral("IDS_CTrend_str9"));
    EXPECT_TRUE(TrendCheckMessageKey(1).isEmpty());

    // A failed check leaves what was shown; the reader without the check reads the file.
    ShowSomething();
    // This first line has 25 bytes instead of 33, so record 1 starts 8 bytes earlier than usual
    // and is found behind the line end, not at a fixed offset. Its end offset is now 8 too large
    // but still lies inside the file, 2 bytes before its end.
    const QString foreign = Put("f.osc", "SOMETHINGELSE,1000,   1\r\n" + FileOf({p}).mid(33));
    EXPECT_EQ(trend.ReadTrendFile(foreign, 1), -102);
    EXPECT_EQ(GetOsciChannelSet()->aChannel[5].bUsed, 1);
    EXPECT_EQ(trendtest::Samples(trend, 5, 0, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(trend.ReadTrendRecord(foreign, 1), 0);
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szName, QStringLiteral("Pump\\Set frequency"));
}

TEST_F(TrendFileRead, EveryFailedReadLeavesAnEmptyOscilloscope)
{
    Page p;
    // The second channel is a bit signal on register 12297, the register several rows share, so
    // the damaged items below also go through the search by bit.
    p.items = {Kv(0, {1, 2}), Kv(8, {0, 1})};
    p.samples = 2;
    const QByteArray good = FileOf({p, p, p});
    auto record = [&](int k, const Page& page) {
        // The file with record k made from `page`, the others as in `good`.
        std::vector<Page> pages{p, p, p};
        // Record numbers start at 1, the list at 0.
        pages[static_cast<size_t>(k - 1)] = page;
        return FileOf(pages);
    };
    // Takes the field as a pointer to member, so one helper can damage any of the text fields. The
    // change goes into the second channel of record 2, with a good channel and a good record
    // before it.
    auto withItem = [&](QByteArray Item::*field, const QByteArray& value) {
        Page q = p;
        q.items[1].*field = value;
        return record(2, q);
    };
    QByteArray renumbered = good;
    {
        // Record 2's pair holds the number 5.
        const qint64 second = qFromLittleEndian<std::int32_t>(good.constData() + 37);
        renumbered[static_cast<qsizetype>(second)] = 5;
    }
    auto withPair = [&](int k, std::int32_t end) {
        QByteArray bytes = good;
        // Follows the end offsets from the first pair at 33, as there is no index of the records:
        // for k = 3 it goes through pairs 1 and 2. It then replaces the 8 bytes of pair k and
        // leaves the rest alone.
        qint64 at = 33;
        for (int j = 1; j < k; ++j)
            at = qFromLittleEndian<std::int32_t>(bytes.constData() + at + 4);
        const QByteArray pair = Tr(Le32(static_cast<std::uint32_t>(k)) + Le32(static_cast<std::uint32_t>(end)));
        bytes.replace(at, 8, pair);
        return bytes;
    };
    Page manyChannels = p;
    // Here the arrays really hold 21 channels, while the case that edits the time line only claims
    // them. The limit has to refuse both, whether or not the data is there.
    manyChannels.items.assign(21, Kv(0, {1, 2}));
    Page shortSamples = p;
    struct Case {
        const char* what;
        QByteArray bytes;
        int record;
    };
    const QByteArray timeLine = "7:8:9:,16,2,2\r\n";
    // The line holds time, period, channel count and sample count. The three records are alike, so
    // searching from one byte behind the first match gives the line of record 2.
    const qsizetype secondTime = good.indexOf(timeLine, good.indexOf(timeLine) + 1);
    auto timeOf = [&](const QByteArray& line) {
        // The new line may differ in length, which moves what follows it. Record 1 and its end
        // offset lie before the change, so record 2 is still found and the refusal comes from its
        // contents.
        QByteArray bytes = good;
        bytes.replace(secondTime, timeLine.size(), line);
        return bytes;
    };
    // The first note behind record 2's time line, so the note of its first channel: four digits of
    // length, a comma, then the text.
    const qsizetype noteAt = good.indexOf("0003,abc", secondTime);
    auto noteOf = [&](const QByteArray& field) {
        QByteArray bytes = good;
        bytes.replace(noteAt, 8, field);
        return bytes;
    };
    // A note field has 319 characters behind the comma, so a length of 320 is one too many. The
    // arrays store one line per field with a value per channel, hence "-4,-4" for two channels. In
    // the last case 326 is the text line with its line end (5 + 319 + 2), and 5 more bytes cut the
    // file after one whole sample and one byte of the next.
    const Case cases[] = {
        {"record 2 numbered 5, reading record 3", renumbered, 3},
        {"a link type of 2", withItem(&Item::l4, "2"), 2},
        {"a model item without '_'", withItem(&Item::l1, "KV300"), 2},
        {"an unknown model", withItem(&Item::l1, "KX999_1.00"), 2},
        {"a signal row beyond the table", withItem(&Item::l5, "11"), 2},
        {"a negative signal row", withItem(&Item::l5, "-1"), 2},
        {"a register no row carries", withItem(&Item::l6, "12298"), 2},
        {"a register beyond the table", withItem(&Item::l6, "70000"), 2},
        {"a bit no row carries",
         [&] {
             // Bits 0 to 2 of register 12297 have rows, so 5 matches none although the register is
             // right.
             Page q = p;
             q.items[1].a9 = 5;
             return record(2, q);
         }(),
         2},
        {"21 channels", timeOf("7:8:9:,16,21,2\r\n"), 2},
        {"21 channels written out", record(2, manyChannels), 2},
        {"a negative channel count", timeOf("7:8:9:,16,-1,2\r\n"), 2},
        {"1,280,001 samples", timeOf("7:8:9:,16,2,1280001\r\n"), 2},
        {"more samples than the file holds", timeOf("7:8:9:,16,2,3\r\n"), 2},
        {"a negative sample count", timeOf("7:8:9:,16,2,-2\r\n"), 2},
        {"a negative period", timeOf("7:8:9:,-16,2,2\r\n"), 2},
        {"a note of 320 characters", noteOf("0320,abc"), 2},
        {"a note longer than its line",
         [&] {
             // Takes away the 316 filling characters too. The line then ends after "abc" while the
             // length claims 10 characters.
             QByteArray bytes = good;
             bytes.replace(noteAt, 8 + 316, "0010,abc");
             return bytes;
         }(),
         2},
        {"a note line without comma", noteOf("0003;abc"), 2},
        {"a comma line with one item too few", FileOf({p}).replace("\r\n-4,-4\r\n", "\r\n-4\r\n"), 1},
        {"an end offset behind the file", withPair(1, static_cast<std::int32_t>(good.size() + 1)), 2},
        {"an end offset before its own pair", withPair(2, 40), 3},
        {"an end offset at its own pair",
         [&] {
             // An end offset equal to the record's own start would make the walk to record 3 stand
             // still, so an offset has to lie behind its pair.
             const qint64 second = qFromLittleEndian<std::int32_t>(good.constData() + 37);
             return withPair(2, static_cast<std::int32_t>(second));
         }(),
         3},
        {"a negative end offset", withPair(1, -5), 2},
        {"record 4 of three", good, 4},
        {"record 0", good, 0},
        {"a file cut inside the arrays", good.left(good.indexOf("0003,abc") - 3), 1},
        {"a file cut inside the samples", good.left(good.indexOf("0003,set") + 326 + 5), 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Shown again before each of the two reads, since the first one empties the oscilloscope
        // and the second would otherwise have nothing to clear.
        ShowSomething();
        Messages().clear();
        const QString path = Put("bad.osc", k.bytes);
        EXPECT_EQ(trend.ReadTrendRecord(path, k.record), -1);
        ExpectEmpty();
        ShowSomething();
        const int check = trend.CheckTrendFile(path);
        // The two cut files already fail the check at their end, and then its code comes back
        // instead of -1. In that case what was shown stays, so emptiness is expected only after a
        // passed check.
        EXPECT_EQ(trend.ReadTrendFile(path, k.record), check == 1 ? -1 : check);
        if (check == 1)
            ExpectEmpty();
    }

    // A missing file: the check's -100, the unchecked reader's -1.
    ShowSomething();
    // The first call leaves the shown channel alone, as a failed check does; the emptiness tested
    // below comes from the second.
    EXPECT_EQ(trend.ReadTrendFile(Path("missing.osc"), 1), -100);
    EXPECT_EQ(trend.ReadTrendRecord(Path("missing.osc"), 1), -1);
    ExpectEmpty();
}

TEST_F(TrendFileRead, ARegisterOutsideTheSignalTableIsReported)
{
    Page p;
    p.items = {Kv(0, {1})};
    // One past 12297, the last register of the table.
    p.items[0].l6 = "12298";
    p.samples = 1;
    EXPECT_EQ(trend.ReadTrendFile(Put("m.osc", FileOf({p})), 1), -1);
    // Fatal, because the next line takes element 0, which an empty list does not have.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("12298"))) << Messages()[0].toStdString();
    // An unknown model fails without a message.
    Messages().clear();
    // The register is still the wrong 12298. No message this time shows that the model is looked
    // up first and its failure ends the read.
    p.items[0].l1 = "KX999_1.00";
    EXPECT_EQ(trend.ReadTrendFile(Put("m.osc", FileOf({p})), 1), -1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TrendFileRead, StoredValuesOutsideTheirRangeReadAsTheirDefaults)
{
    struct Case {
        const char* what;
        float timePerScreen;
        int period;
        int commType;
        float expectScreen;
        int expectPeriod;
    };
    // A period of 0 is replaced by 32, while a negative one makes the read fail. A time per screen
    // of 0 or below becomes 10 and does not fail.
    const Case cases[] = {
        {"a time per screen of 0", 0.0f, 16, 0, 10.0f, 16},
        {"a negative time per screen", -3.0f, 16, 0, 10.0f, 16},
        {"a period of 0", 2.0f, 0, 0, 2.0f, 32},
        {"a Modbus-TCP channel", 2.0f, 16, COMM_TYPE_MODBUS_TCP, 2.0f, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Page p;
        p.items = {Kv(2, {5}, k.commType)};
        p.samples = 1;
        p.timePerScreen = k.timePerScreen;
        p.period = k.period;
        ASSERT_EQ(trend.ReadTrendFile(Put("d.osc", FileOf({p})), 1), 0);
        EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), k.expectScreen);
        EXPECT_EQ(trend.GetSamplePeriod(), k.expectPeriod);
        // A Modbus-TCP channel reads its serial signal table.
        EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szName, QStringLiteral("Pump\\Output voltage"));
        EXPECT_EQ(GetOsciChannelSet()->aChannel[0].nCommType, k.commType);
    }
    // A note "0003,abc" and 316 characters '1'.
    EXPECT_EQ(GetOsciChannelSet()->aChannel[0].szNote, QStringLiteral("abc"));
}

TEST_F(TrendFileRead, TheUncheckedReaderShowsNoInversionAndMendsOldVq610RatedValues)
{
    // An item without version: the text before '_' is the model and the version stays empty.
    Item vq;
    vq.l1 = "VQ610_";
    vq.l2 = "1";
    vq.l3 = "Cells";
    vq.l4 = "1";
    vq.l5 = "1";
    vq.l6 = "12289"; // 0x3001
    vq.a3 = 5.0f;
    vq.a5 = 1;
    vq.samples = {4};
    struct Case {
        const char* what;
        QByteArray l1, l4, l5, l6;
        float recordRated;
    };
    // The rated value changes for registers 0x3000 to 0x3002 on link type 1. 0x3003 lies just
    // outside that range, and 0x3001 on link type 0 has the right register but the wrong link, so
    // both keep 5.
    const Case cases[] = {
        {"register 0x3001 on the Ethernet link", "VQ610_", "1", "1", "12289", 327.67f},
        {"register 0x3000", "VQ610_", "1", "0", "12288", 327.67f},
        {"register 0x3002", "VQ610_", "1", "2", "12290", 327.67f},
        {"register 0x3003", "VQ610_", "1", "3", "12291", 5.0f},
        {"the serial link", "VQ610_", "0", "1", "12289", 5.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Page p;
        p.items = {Kv(0, {1}), vq};
        p.items[1].l1 = k.l1;
        p.items[1].l4 = k.l4;
        p.items[1].l5 = k.l5;
        p.items[1].l6 = k.l6;
        p.samples = 1;
        const QString path = Put("vq.osc", FileOf({p}));
        // The checked reader comes first and gives the stored values, inversion 1 and rated value
        // 5. This proves that the differences after the second read come from the reader and not
        // from the file.
        ASSERT_EQ(trend.ReadTrendFile(path, 1), 0);
        const COsciChannelSet* set = GetOsciChannelSet();
        EXPECT_EQ(set->aChannel[0].bInvert, 1);
        EXPECT_EQ(set->aChannel[1].bInvert, 1);
        EXPECT_FLOAT_EQ(set->aChannel[1].fRated, 5.0f);
        ASSERT_EQ(trend.ReadTrendRecord(path, 1), 0);
        EXPECT_EQ(set->aChannel[0].bInvert, 0);
        EXPECT_EQ(set->aChannel[1].bInvert, 0);
        EXPECT_FLOAT_EQ(set->aChannel[1].fRated, k.recordRated);
        // The KV300 channel of the same record keeps its 2.5, so the change is made per channel.
        EXPECT_FLOAT_EQ(set->aChannel[0].fRated, 2.5f);
        EXPECT_EQ(set->aChannel[1].szModel, QStringLiteral("VQ610"));
        EXPECT_TRUE(set->aChannel[1].szVersion.isEmpty());
    }
}

TEST_F(TrendFileRead, BindingFindsTheRowOfTheRegisterAndBit)
{
    struct Case {
        const char* what;
        const char* model;
        const char* version;
        int commType, reg, bit;
        // Row, kind and full scale are compared only when result is 1; the -1 and the zeros of the
        // failing cases just fill the columns.
        int result, row, kind, fullScale;
    };
    // Rows 8 to 10 share register 12297, so bit 2 has to give row 10 and bit 0 row 8. Bit 7 finds
    // the register but no row. The registers 12000 and 12298 lie on either side of the table.
    const Case cases[] = {
        {"a value signal", "KV300", "1.00", 0, 12291, 0, 1, 2, 0, 0},
        {"a bit signal, bit 2", "KV300", "1.00", 0, 12297, 2, 1, 10, 1, 0},
        {"a bit signal, bit 0", "KV300", "1.00", 1, 12297, 0, 1, 8, 1, 0},
        {"a bit no row carries", "KV300", "1.00", 0, 12297, 7, 0, -1, 0, 0},
        {"kind 1", "KV300", "1.00", 0, 12293, 0, 1, 4, 0, 0x1000},
        {"kind 2", "KV300", "1.00", 1, 12295, 0, 1, 6, 0, 0x1000},
        {"a register below the table", "KV300", "1.00", 0, 12000, 0, 0, -1, 0, 0},
        {"a register after the last row", "KV300", "1.00", 0, 12298, 0, 0, -1, 0, 0},
        {"a link type of 2", "KV300", "1.00", 2, 12291, 0, 0, -1, 0, 0},
        {"an unknown version", "KV300", "9.99", 0, 12291, 0, 0, -1, 0, 0},
        {"the test model, empty version", "VQ610", "", 1, 12290, 0, 1, 2, 0, 0x1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trendtest::ResetOsciState();
        tagOsciChannel& c = GetOsciChannelSet()->aChannel[4];
        // A mark to tell the outcomes apart: a binding that succeeds clears it to 0, one that
        // fails has to leave it at 7.
        c.nDrive = 7;
        // Starts at 0, the value expected after binding a signal that has no full scale of 0x1000.
        c.nFullScale = 0;
        EXPECT_EQ(trend.BindChannelToSignal(QString::fromLatin1(k.model), QString::fromLatin1(k.version), k.commType,
                                            k.reg, k.bit, 4),
                  k.result);
        if (k.result) {
            EXPECT_EQ(c.nRow, k.row);
            EXPECT_EQ(c.nKind, k.kind);
            EXPECT_EQ(c.nFullScale, k.fullScale);
            EXPECT_EQ(c.nDrive, 0);
            EXPECT_EQ(c.bUsed, 1);
            EXPECT_EQ(c.nConnState, 1);
            ASSERT_TRUE(c.pSignal);
            EXPECT_EQ(c.pSignal->sigCode, k.reg);
        } else {
            EXPECT_EQ(c.nDrive, 7);
        }
    }
    // The same signal binds on channel 4 above, so the refusal can come only from the position:
    // with 20 channels, 0 to 19 are valid.
    EXPECT_EQ(trend.BindChannelToSignal(QStringLiteral("KV300"), QStringLiteral("1.00"), 0, 12291, 0, 20), 0);
    EXPECT_EQ(trend.BindChannelToSignal(QStringLiteral("KV300"), QStringLiteral("1.00"), 0, 12291, 0, -1), 0);
}

TEST_F(TrendFileRead, TimeTextsGiveTheirFields)
{
    struct Case {
        const char* text;
        bool clock;
        int hour, minute, second, ms;
    };
    // A start time is minute, second and millisecond, with or without a colon at the end, and its
    // hour stays 0. A clock text has the hour in front. Parts that are absent or not a number
    // count as 0: "x:1" gives minute 0 and second 1, "1:2" as a clock text gives 01:02:00.
    const Case cases[] = {
        {"5:6:789:", false, 0, 5, 6, 789},
        {"5:6:789", false, 0, 5, 6, 789},
        {"59:59:999:", false, 0, 59, 59, 999},
        {"", false, 0, 0, 0, 0},
        {"x:1", false, 0, 0, 1, 0},
        {"12:34:56:789", true, 12, 34, 56, 789},
        {" 7:08:09:010", true, 7, 8, 9, 10},
        {"1:2", true, 1, 2, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const tagTrendTime t = k.clock ? CTrend::ParseClockText(QString::fromLatin1(k.text))
                                       : CTrend::ParseStartTimeText(QString::fromLatin1(k.text));
        EXPECT_EQ(t.wHour, k.hour);
        EXPECT_EQ(t.wMinute, k.minute);
        EXPECT_EQ(t.wSecond, k.second);
        EXPECT_EQ(t.wMilliseconds, k.ms);
    }
}

TEST_F(TrendFileRead, LineEndsAreUndoneLeftToRight)
{
    // 0D 0D 0A gives 0D 0A; a lone 0D and 0x1A are data.
    EXPECT_EQ(Bytes(OsciDecodeLineEnds(QByteArray("\r\r\n\x1A\r", 5))), std::string("\r\n\x1A\r", 4));
    EXPECT_EQ(Bytes(OsciEncodeLineEnds(QByteArray("\n\r\n", 3))), std::string("\r\n\r\r\n", 5));
    // The length is given because the bytes are data rather than text. The 0x1A in the middle must
    // not end the reading, as it would in a Windows text-mode stream.
    const QString path = Put("lines.bin", QByteArray("\r\r\n\x1A\r\nab\rc\r\n", 12));
    COsciFileReader r;
    ASSERT_TRUE(r.Open(path));
    char block[3];
    ASSERT_TRUE(r.ReadBlock(block, 3));
    EXPECT_EQ(std::string(block, 3), std::string("\r\n\x1A", 3));
    // The position counts bytes of the file, not decoded ones: the 3 bytes delivered took 4, since
    // 0D 0D 0A became 0D 0A. Offsets stored in a file can be compared with it for that reason.
    EXPECT_EQ(r.Pos(), 4);
    QByteArray line;
    // The block read stopped right before a line end, so the rest of that line is empty. That
    // still counts as a line read; false is kept for the end of the file, as the last call shows.
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_TRUE(line.isEmpty());
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(Bytes(line), "ab\rc");
    EXPECT_FALSE(r.ReadLine(line));
}
