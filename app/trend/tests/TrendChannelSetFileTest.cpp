// The channel-set snapshot "OscChSave.ods": its bytes against the format's tables, reading it back
// into bound channels without samples, and the snapshots the reader refuses (each leaving an
// empty oscilloscope).
#include "TrendFileTestSupport.h"

using namespace trendfiletest;

namespace {

// Exactly 31 bytes: 24 characters of tag, the five of ",1000" and the CR LF. The tests below rely
// on that length when they skip the header with mid(31) or overwrite the channel count at offset
// 31.
QByteArray SetHeader() { return QByteArrayLiteral("ORVATRENDFILEONE20140623,1000\r\n"); }

// A snapshot of the given channel positions, built from the tables.
QByteArray SnapshotOf(const std::vector<Item>& items, const QByteArray& time = "5:6:789:", int period = 32,
                      const QByteArray& setText = "set", float timePerScreen = 10.0f)
{
    return SetHeader() + QByteArray::number(static_cast<int>(items.size())) + ',' + time + ',' +
           QByteArray::number(period) + "\r\n" + CommaLines(items) + Arrays(items, timePerScreen) +
           Notes(items, setText) + kEnd;
}

// Row and register have to belong together, because the reader refuses a register that no row
// carries. Pairs used here are row 0 with 12289 and row 9 with 12297, the latter with bit 1.
Item KvItem(int row, int reg, int bit = 0)
{
    Item it;
    it.l1 = "KV300_1.00";
    it.l2 = "2";
    it.l3 = "Pump";
    it.l4 = "0";
    it.l5 = QByteArray::number(row);
    it.l6 = QByteArray::number(reg);
    it.l7 = "0";
    it.l8 = "0";
    it.a9 = bit;
    return it;
}

} // namespace

// The channel set is global state, reached through GetOsciChannelSet(), so it is reset before and
// after each test; otherwise channels of one test would show up in the next.
class TrendChannelSetFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadTestModels();
        trendtest::ResetOsciState();
        // Differs on purpose from the 10 s that SnapshotOf assumes by default: the byte comparison
        // passes only if the snapshot holds 10 s, not the current setting.
        trend.SetTimePerScreen(30.0f);
        trend.SetSamplePeriod(32);
    }
    void TearDown() override { trendtest::ResetOsciState(); }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }

    trendtest::ManualClock clock; // 2024-03-09 14:05:06.789
    // Holds a pointer to clock, so clock has to stay declared before it: members are built in
    // order and destroyed in reverse.
    CTrend trend{&clock};
    TempDir dir;
};

TEST_F(TrendChannelSetFile, ASnapshotWithoutChannelsIsWrittenAndRefused)
{
    GetOsciChannelSet()->szText = QStringLiteral("t");
    const QString path = Path("OscChSave.ods");
    ASSERT_EQ(trend.WriteChannelSetFile(path), 0);
    const QByteArray expected =
        SetHeader() + "0,5:6:789:,32\r\n" + QByteArray("\r\n").repeated(8) + NoteLine("t") + kEnd;
    EXPECT_EQ(Bytes(ReadAll(path)), Bytes(expected));
    // Header, count line, eight empty lines of two bytes, note line and end marker. The count line
    // "0,5:6:789:,32" is 13 characters plus CR LF, and the note line takes 326 bytes even for a
    // single character.
    EXPECT_EQ(ReadAll(path).size(), 31 + 15 + 16 + 326 + 10);
    // The writer accepts a set without channels but the reader does not, and the refusal also
    // clears the text "t" that was still set.
    EXPECT_EQ(trend.ReadChannelSetFile(path), -1);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
    EXPECT_TRUE(GetOsciChannelSet()->szText.isEmpty());
}

TEST_F(TrendChannelSetFile, ChannelsKeepTheirRadixAndComeBackBoundWithoutSamples)
{
    // Display order: channel 6 first, then channel 2 (a bit signal), then channel 9 (Modbus-TCP).
    tagOsciChannel& a = UseRow(2, 1, "KV300", "1.00", COMM_TYPE_SERIAL, 9);
    tagOsciChannel& b = UseRow(6, 0, "KV300", "1.00", COMM_TYPE_ETHERNET_UDP, 4, QStringLiteral("Fan"));
    tagOsciChannel& c = UseRow(9, 2, "KV300", "1.00", COMM_TYPE_MODBUS_TCP, 2, QStringLiteral("Tcp"));
    a.sRadix = 0;
    b.sRadix = 8;
    c.sRadix = 16;
    a.szNote = QStringLiteral("one\ntwo");
    b.crColor = 10; // a value holding 0x0A
    b.fRated = 537.4f;
    b.nConvert = 1;
    b.nMin = -3;
    b.nMax = 77;
    GetOsciChannelSet()->szText = QStringLiteral("the set");
    FillSamples(2, {1, 2, 3});
    const QString path = Path("OscChSave.ods");
    ASSERT_EQ(trend.WriteChannelSetFile(path), 0);

    // Derives the expected item from the live channel, so the values set above are stated once.
    // The drive name is passed in separately.
    auto item = [](const tagOsciChannel& ch, const QByteArray& drive) {
        Item it = KvItem(ch.nRow, ch.nRegister, ch.nBit);
        it.l2 = "0";
        it.l3 = drive;
        it.l4 = QByteArray::number(ch.nCommType);
        it.l7 = QByteArray::number(ch.nMin);
        it.l8 = QByteArray::number(ch.nMax);
        it.a1 = ch.nRangeMin;
        it.a2 = ch.nRangeMax;
        // The rated value is expected in the file only for conversion 1; other channels store 0.
        // Here b gives 537.4 and the other two give 0.
        it.a3 = ch.nConvert == 1 ? ch.fRated : 0.0f;
        it.a4 = ch.sRadix;
        it.a6 = static_cast<std::int32_t>(ch.crColor);
        it.a7 = ch.nLineWidth;
        it.note = ch.szNote.toLatin1();
        return it;
    };
    const QByteArray expected =
        SnapshotOf({item(b, "Fan"), item(a, "Pump"), item(c, "Tcp")}, "5:6:789:", 32, "the set");
    EXPECT_EQ(Bytes(ReadAll(path)), Bytes(expected));

    // Read back into an oscilloscope showing something else.
    trendtest::ResetOsciState();
    UseRow(0, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 0);
    trend.SetTimePerScreen(2.0f);
    ASSERT_EQ(trend.ReadChannelSetFile(path), 0);
    const COsciChannelSet* set = GetOsciChannelSet();
    EXPECT_EQ(set->nChannelCount, 3);
    EXPECT_EQ(trend.GetChannelCount(), 3);
    EXPECT_EQ(set->szText, QStringLiteral("the set"));
    // Channels come back packed from index 0 in display order, not at their old positions: 6
    // becomes 0, 2 becomes 1 and 9 becomes 2.
    const tagOsciChannel& first = set->aChannel[0];
    EXPECT_EQ(first.szName, QStringLiteral("Fan\\Bus voltage"));
    EXPECT_EQ(first.sRadix, 8);
    EXPECT_EQ(first.crColor, 10u);
    EXPECT_FLOAT_EQ(first.fRated, 537.4f);
    EXPECT_EQ(first.nMin, -3);
    EXPECT_EQ(first.nMax, 77);
    EXPECT_EQ(first.nCommType, COMM_TYPE_ETHERNET_UDP);
    EXPECT_EQ(first.nFullScale, 0x1000);
    const tagOsciChannel& second = set->aChannel[1];
    EXPECT_EQ(second.szName, QStringLiteral("Pump\\S2 terminal"));
    EXPECT_EQ(second.sRadix, 0);
    EXPECT_EQ(second.nBit, 1);
    EXPECT_EQ(second.nRow, 9);
    // The line feed in the note comes back as a carriage return, so a note with line breaks is not
    // restored unchanged.
    EXPECT_EQ(second.szNote, QStringLiteral("one\rtwo"));
    const tagOsciChannel& third = set->aChannel[2];
    EXPECT_EQ(third.szName, QStringLiteral("Tcp\\Output voltage"));
    EXPECT_EQ(third.nCommType, COMM_TYPE_MODBUS_TCP);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(set->aChannel[i].bUsed, 1);
        EXPECT_EQ(set->aChannel[i].bShown, 1);
        EXPECT_EQ(trendtest::Samples(trend, i, 0, 3), std::vector<int>(3, OSCI_NO_SAMPLE));
    }
    EXPECT_EQ(trendtest::Samples(trend, 2, 0, 3), std::vector<int>(3, OSCI_NO_SAMPLE));
    EXPECT_EQ(trend.GetFillCount(), 0);
    // 10 s per screen whatever was shown; the samples per screen from the time per screen before.
    EXPECT_FLOAT_EQ(trend.GetTimePerScreen(), 10.0f);
    // Gives 4000, from the 2 s set just before reading. The 10 s now in force would give 20000, so
    // the two values do not match after a read.
    EXPECT_EQ(trend.GetSamplesPerScreen(), 1000 * 2 * 64 / 32);
    // The stamp carries no hour, so 14:05:06.789 on the clock is read back as 0:05:06.789.
    EXPECT_EQ(trend.GetStartTime().time(), QTime(0, 5, 6, 789));
}

TEST_F(TrendChannelSetFile, TheStampIsTheCurrentTimeWhileRunning)
{
    UseRow(0, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 0);
    // While stopped, the stamp is the start time: 9:01:02.003 is written as "1:2:3:", without the
    // hour or leading zeros.
    trend.SetStartTime(QDateTime(QDate(2024, 3, 9), QTime(9, 1, 2, 3)));
    ASSERT_EQ(trend.WriteChannelSetFile(Path("s.ods")), 0);
    EXPECT_TRUE(ReadAll(Path("s.ods")).mid(31).startsWith("1,1:2:3:,32\r\n"));
    trend.SetRunState(1, 0);
    // Moved away from the start time so that the two sources give different stamps; running, the
    // file must say "7:8:12:".
    clock.Set(QDateTime(QDate(2024, 3, 9), QTime(14, 7, 8, 12)));
    ASSERT_EQ(trend.WriteChannelSetFile(Path("s.ods")), 0);
    EXPECT_TRUE(ReadAll(Path("s.ods")).mid(31).startsWith("1,7:8:12:,32\r\n"));
}

TEST_F(TrendChannelSetFile, RefusedSnapshotsLeaveAnEmptyOscilloscope)
{
    const std::vector<Item> good{KvItem(0, 12289), KvItem(9, 12297, 1)};
    // Changes one text field of the second item only. The first channel stays valid, so a refusal
    // must also leave nothing of a channel that precedes the bad one.
    auto with = [&](QByteArray Item::*field, const QByteArray& value) {
        std::vector<Item> items = good;
        items[1].*field = value;
        return SnapshotOf(items);
    };
    const QByteArray whole = SnapshotOf(good);
    // Only the first 31 bytes are swapped, so the header alone decides this refusal.
    QByteArray trendFile = Header(1) + whole.mid(31);
    QByteArray noteTooLong = whole;
    // The first "0000," is the length of the first, empty note. Replacing five bytes with five
    // keeps the file size and all later offsets, leaving the length as the only error.
    noteTooLong.replace(noteTooLong.indexOf("0000,"), 5, "0320,");
    struct Case {
        const char* what;
        QByteArray bytes;
        int result;
    };
    // The replace() cases work on a copy, since replace() changes its array in place and whole is
    // used again. The end marker is 10 bytes, and "12345679" with CR LF has the same length, so
    // that case differs in content only.
    const Case cases[] = {
        {"a whole snapshot", whole, 0},
        {"drive 127", with(&Item::l2, "127"), 0},
        {"a trend recording file", trendFile, -1},
        {"drive 128", with(&Item::l2, "128"), -1},
        {"21 channels", SnapshotOf(std::vector<Item>(21, KvItem(0, 12289))), -1},
        {"a count of 21 over two channels", QByteArray(whole).replace(31, 1, "21"), -1},
        {"a negative count", QByteArray(whole).replace(31, 1, "-2"), -1},
        {"a link type of 2", with(&Item::l4, "2"), -1},
        {"a signal row beyond the table", with(&Item::l5, "11"), -1},
        {"a register no row carries", with(&Item::l6, "12298"), -1},
        {"an unknown model", with(&Item::l1, "KX999_1.00"), -1},
        {"no end marker", whole.left(whole.size() - 10), -1},
        {"another end line", whole.left(whole.size() - 10) + "12345679\r\n", -1},
        {"a note of 320 characters", noteTooLong, -1},
        {"a cut array", whole.left(whole.indexOf("0000,") - 1), -1},
        {"an empty file", QByteArray(), -1},
    };
    const QString path = Path("OscChSave.ods");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trendtest::ResetOsciState();
        // Channel 5 lies outside the two that a good snapshot fills, so its flag and samples show
        // whether old contents are cleared on success as well as on refusal.
        UseRow(5, 0, "KV300", "1.00", COMM_TYPE_SERIAL, 1);
        FillSamples(5, {1, 2, 3});
        ASSERT_TRUE(WriteAll(path, k.bytes));
        EXPECT_EQ(trend.ReadChannelSetFile(path), k.result);
        const COsciChannelSet* set = GetOsciChannelSet();
        EXPECT_EQ(set->nChannelCount, k.result == 0 ? 2 : 0);
        EXPECT_EQ(set->aChannel[5].bUsed, 0);
        EXPECT_EQ(trendtest::Samples(trend, 5, 0, 3), std::vector<int>(3, OSCI_NO_SAMPLE));
        if (k.result != 0) {
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
                EXPECT_EQ(set->aChannel[c].bUsed, 0) << c;
        }
    }
    EXPECT_EQ(trend.ReadChannelSetFile(Path("missing.ods")), -1);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
}
