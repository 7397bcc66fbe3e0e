// The SD-card import against small files in a temporary folder and a project whose drives use a
// VQ19 model of the tests' own: the model line, the signal header matched in the table of the
// project's last drive of the file's model, time stamps with their gaps and a midnight, signed
// columns, columns past the 20th, empty columns, the rings' capacity, damaged lines, and damaged
// files of every kind.
#include "MachineManager.h"
#include "Mutations.h"
#include "TestModels.h"
#include "TrendTestSupport.h"

#include <ReadExcelConfigure.h>

#include <TempDir.h>

#include <string>

using namespace trendtest;

namespace {

void LoadVq19()
{
    machinetest::LoadTestModels({{"'VQ19', '12312', '12312', '8192', '1', '1', '99', '1028', '5', '12304', '2304', "
                                  "'6', '63', '19', '1028', ''",
                                  QStringLiteral(KIVORA_TEST_VQ19_SQL)}});
}

tagConverterInfo SerialDrive(const std::string& model, const std::string& name, int com)
{
    tagConverterInfo r = machinetest::Record(model, "1.00", COMM_TYPE_SERIAL, name);
    r.nComPort = com;
    r.nStation = 1;
    r.nBaud = 19200;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

std::string Join(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

class TrendSdCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadVq19();
        ResetOsciState();
        setenv("KIVORA_COM61", "/nonexistent/kivora-tty61", 1);
        setenv("KIVORA_COM62", "/nonexistent/kivora-tty62", 1);
        ASSERT_EQ(GetReadExcelConfigure()->LoadMachineFiles(QStringLiteral("VQ19")), 0);
        trend.SetTimePerScreen(10.0f);
    }
    void TearDown() override
    {
        list->CloseProject();
        ResetOsciState();
        SetOsciFileLoading(false);
    }

    // A project of the given drives, the last one added last.
    void Project(const std::vector<tagConverterInfo>& drives, const QString& name = QStringLiteral("Sd"))
    {
        ASSERT_TRUE(list->NewProject(QString::fromStdString(projectDir.path().string()), name, &drives[0]));
        for (size_t i = 1; i < drives.size(); ++i)
            ASSERT_TRUE(list->AddMachine(&drives[i]));
    }
    void Vq19Then(const char* lastModel)
    {
        Project({SerialDrive("VQ19", "Cell", 61), SerialDrive(lastModel, "Last", 62)});
    }
    int Import(const std::string& text)
    {
        WriteFile(dir / "sd.csv", text);
        return trend.ReadSdCardCsv(QString::fromStdString((dir / "sd.csv").string()), 0);
    }
    tagOsciChannel& Channel(int i) const { return GetOsciChannelSet()->aChannel[i]; }
    int At(int c, int index) const { return GetOsciSampleBuffers()[c][index]; }
    void ExpectEmpty()
    {
        EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
        EXPECT_EQ(trend.GetFillCount(), 0);
        EXPECT_FALSE(IsOsciFileLoading());
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
            EXPECT_FALSE(Channel(c).bUsed) << c;
    }

    machinetest::SettingsFile settings{{{"RETRY-CONNECT", "FALSE"}, {"FUNCODE-TIME", "0"}, {"COM-TIME_OUT", "100"}}};
    TempDir projectDir;
    TempDir dir;
    CMachineManager* list = GetMachineManager();
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0))};
    CTrend trend{&clock};
};

TEST_F(TrendSdCard, TheModelLineNamesAKnownModelAndThePeriod)
{
    Vq19Then("KV300");
    for (const char* first : {"VQ19 ,UDP,x,32", "vq19,UDP,x,32", "KV300,UDP,x,32", " VQ19,UDP", ""}) {
        EXPECT_EQ(Import(Join({first, "[BEGIN]", "1;100", "5"})), -1) << first;
        ExpectEmpty();
    }
    EXPECT_EQ(trend.ReadSdCardCsv(QString::fromStdString((dir / "missing.csv").string()), 0), -1);
    EXPECT_FALSE(IsOsciFileLoading());

    const struct {
        const char* line;
        int period;
    } periods[] = {{"VQ19,UDP,x,16abc", 16},
                   {"VQ19,COM,x,0", 32},
                   {"VQ19,COM,x", 32},
                   {"VQ19,COM,x,-5", 32},
                   {"VQ19,COM,x, 64,more", 64}};
    for (const auto& p : periods) {
        EXPECT_EQ(Import(Join({p.line})), 0) << p.line;
        EXPECT_EQ(trend.GetSamplePeriod(), p.period) << p.line;
        EXPECT_EQ(trend.GetSamplesPerScreen(), 1000 * 10 * 64 / p.period) << p.line;
        EXPECT_TRUE(IsOsciFileLoading()); // the view clears it
        EXPECT_EQ(GetOsciChannelSet()->szFilePath, QString::fromStdString((dir / "sd.csv").string()));
        SetOsciFileLoading(false);
    }
    // A VQ2300 file is read, but no drive of that model gives its columns a signal.
    EXPECT_EQ(Import(Join({"VQ2300,UDP,x,32", "[BEGIN]", "1;100", "5,6"})), 0);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
}

TEST_F(TrendSdCard, TheHeaderTakesTheSignalsOfTheLastDriveOfTheFilesModel)
{
    // The KV300 drive is the project's last; its table has codes 1..4 as well, with other signals.
    Vq19Then("KV300");
    ASSERT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", "1;100.5,7;0,99;1,43;380.5,5;12.5", "1,2,3,4,5"})), 0);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 4);
    struct Want {
        int channel;
        const char* name;
        short scale;
        const char* unit;
        int convert;
        int ratedScale;
        int min;
        int max;
        int fullScale;
        float rated;
        int order;
    };
    const Want wants[] = {
        {0, "Output voltage", 1, "V", 1, 10, 0, 11000, 0x7FFF, 120.5f, 0},
        {1, "Output torque", -10, "%", 0, 0, -3000, 3000, 0xB50, 0.0f, 1},
        {3, "Bus voltage", 1, "V", 1, 1, 0, 20000, 0x1000, 380.5f, 2},
        {4, "Output current", 10, "A", 2, 100, 0, 6000, 0xB50, 12.5f, 3},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.channel);
        const tagOsciChannel& ch = Channel(w.channel);
        EXPECT_TRUE(ch.bUsed);
        EXPECT_TRUE(ch.bShown);
        EXPECT_EQ(ch.szName, QString::fromLatin1(w.name));
        EXPECT_EQ(ch.sScale, w.scale);
        EXPECT_EQ(ch.sRadix, 10);
        EXPECT_EQ(ch.szUnit, QString::fromLatin1(w.unit));
        EXPECT_EQ(ch.nConvert, w.convert);
        EXPECT_EQ(ch.nRatedScale, w.ratedScale);
        EXPECT_EQ(ch.nMin, w.min);
        EXPECT_EQ(ch.nRangeMin, w.min);
        EXPECT_EQ(ch.nMax, w.max);
        EXPECT_EQ(ch.nRangeMax, w.max);
        EXPECT_EQ(ch.nFullScale, w.fullScale);
        EXPECT_FLOAT_EQ(ch.fRated, w.rated);
        EXPECT_EQ(ch.nCommType, 1);
        EXPECT_EQ(ch.nOrder, w.order);
        EXPECT_EQ(At(w.channel, 1), w.channel + 1);
    }
    // The unmatched code leaves its channel empty.
    EXPECT_FALSE(Channel(2).bUsed);
    EXPECT_EQ(At(2, 1), OSCI_NO_SAMPLE);

    // A serial file; a project without a VQ19 drive matches nothing.
    ASSERT_EQ(Import(Join({"VQ19,COM,x,32", "[BEGIN]", "1;100", "5,6"})), 0);
    EXPECT_EQ(Channel(0).nCommType, 0);
    list->CloseProject();
    Project({SerialDrive("KV300", "Only", 62)}, QStringLiteral("Other"));
    ASSERT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", "1;100,2;5", "5,6"})), 0);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 0);
    EXPECT_FALSE(Channel(0).bUsed);
}

TEST_F(TrendSdCard, TimeStampsGapsEmptyColumnsAndSignedValues)
{
    Vq19Then("VQ19");
    // 32 ms per packet: 2,000 samples a second.
    ASSERT_EQ(Import(Join({
                  "VQ19,UDP,x,32",
                  "[BEGIN]",
                  "9;0,7;0",
                  "12:00:00;10,-1",    // the reference only
                  "12:00:01;11,65535", // index 1; the signed column takes the low 16 bits
                  "12:00:02:500;12,5", // index 2 (milliseconds are not used)
                  "12:00:02;99,99",    // the same second again: nothing
                  "12:00:07;13,6",     // 5 s later: 4 × 2,000 missing samples, the value dropped
                  "12:00:08;14,,7",    // the empty column is a gap in its own channel
                  "15,70000",          // no time: the next index
                  ",16",               // an empty first value
                  "[END]",
                  "a line without a comma",
              })),
              0);
    const int afterGap = 2 + 4 * 2000;
    EXPECT_EQ(trend.GetFillCount(), afterGap + 3);
    EXPECT_EQ(At(0, 0), OSCI_NO_SAMPLE);
    EXPECT_EQ(At(0, 1), 11);
    EXPECT_EQ(At(1, 1), -1);
    EXPECT_EQ(At(0, 2), 12);
    EXPECT_EQ(At(1, 2), 5);
    for (int k = 3; k <= afterGap; ++k)
        ASSERT_EQ(At(0, k), OSCI_NO_SAMPLE) << k;
    EXPECT_EQ(At(0, afterGap + 1), 14);
    EXPECT_EQ(At(1, afterGap + 1), OSCI_NO_SAMPLE);
    EXPECT_EQ(At(0, afterGap + 2), 15);
    EXPECT_EQ(At(1, afterGap + 2), 70000 - 65536); // low 16 bits, sign-extended: 4464
    EXPECT_EQ(At(0, afterGap + 3), OSCI_NO_SAMPLE);
    EXPECT_EQ(At(1, afterGap + 3), 16);
    // The start: the first time that differed from the first stamp.
    EXPECT_EQ(trend.GetStartTime().time(), QTime(12, 0, 1));
    // The envelopes know the samples.
    tagTrendMinMax mm;
    ASSERT_EQ(trend.CopyEnvelope(0, 0, 0, 1, &mm), 1);
    EXPECT_EQ(mm.nMin, 11);
    EXPECT_EQ(mm.nMax, 12);
}

TEST_F(TrendSdCard, MidnightRunsOnAndTheRingsCapacityEndsTheImport)
{
    Vq19Then("VQ19");
    // Across midnight two seconds are two seconds.
    ASSERT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", "9;0,9;0", "23:59:59;1,1", "00:00:01;2,2", "00:00:02;3,3"})), 0);
    EXPECT_EQ(trend.GetFillCount(), 2);
    EXPECT_EQ(At(0, 1), 2);
    EXPECT_EQ(At(0, 2), 3);

    // 1,000 samples a second: a gap of 1,279 s fills the ring but for 999 rows; the row after
    // those is more than the ring holds.
    std::string text = Join({"VQ19,UDP,x,64", "[BEGIN]", "9;0,9;0", "00:00:00;0,0", "00:21:20;0,0"});
    for (int k = 1; k <= 1000; ++k)
        text += std::to_string(k) + "," + std::to_string(-k) + "\r\n";
    ASSERT_EQ(Import(text), 1);
    EXPECT_EQ(trend.GetFillCount(), N - 1);
    EXPECT_EQ(At(0, N - 1), 999);
    EXPECT_EQ(At(1, N - 1), -999);
    EXPECT_EQ(At(0, N - 999), 1);
    EXPECT_EQ(At(0, N - 1000), OSCI_NO_SAMPLE);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 2);

    // A time before the reference lies after a midnight: nearly a day of gap, cut at the end.
    ASSERT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", "9;0", "12:00:00;1,", "12:00:01;2,", "11:59:59;3,", "4,"})), 1);
    EXPECT_EQ(trend.GetFillCount(), N - 1);
    EXPECT_EQ(At(0, 1), 2);
    EXPECT_EQ(At(0, N - 1), OSCI_NO_SAMPLE);
}

TEST_F(TrendSdCard, ColumnsPastTheTwentiethAreIgnoredAndEveryColumnKeepsItsSign)
{
    Vq19Then("VQ19");
    std::string header;
    std::string row;
    for (int p = 0; p < 22; ++p) {
        header += std::string(p ? "," : "") + "7;0";
        row += std::string(p ? "," : "") + std::to_string(65535 - p);
    }
    ASSERT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", header, row})), 0);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, OSCI_CHANNEL_COUNT);
    for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c)
        EXPECT_EQ(At(c, 1), -1 - c) << c;
    EXPECT_EQ(At(OSCI_SCRATCH_BUFFER, 1), OSCI_NO_SAMPLE);
}

TEST_F(TrendSdCard, ADamagedLineEndsTheImportWithTheOscilloscopeEmpty)
{
    Vq19Then("VQ19");
    const char* damaged[][2] = {
        {"9", "5"},              // a matched header column without its rated value
        {"9;", "5"},             // ... or with an empty one
        {"9;0", "12:00:00;"},    // a time stamp without its value
        {"9;0", ";5"},           // a value without its time
        {"9;0", "12:00:00;;,3"}, // only delimiters
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d[0] + std::string(" / ") + d[1]);
        EXPECT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", std::string(d[0]) + ",9;0", std::string(d[1]) + ",1"})), -1);
        ExpectEmpty();
        EXPECT_EQ(At(0, 1), OSCI_NO_SAMPLE);
    }
    // An unmatched header column may be anything.
    EXPECT_EQ(Import(Join({"VQ19,UDP,x,32", "[BEGIN]", "x,99,;,9;1", "1,2,3,4"})), 0);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 1);
    EXPECT_EQ(At(3, 1), 4);
}

TEST_F(TrendSdCard, DamagedFilesNeverReadOutsideTheRings)
{
    Vq19Then("VQ19");
    const std::string golden =
        Join({"VQ19,UDP,x,32", "[BEGIN]", "9;0,7;1", "01:00:00;1,2", "01:00:01;4,", "01:00:04;7,8", "10,11", "[END]"});
    const mutate::Bytes bytes(golden.begin(), golden.end());
    // Every truncation, every other deletion and insertion, one flip in 64 and the random damage
    // (each import clears 20 rings, which is what costs).
    int flips = 0;
    int edits = 0;
    for (const mutate::Mutant& m : mutate::Mutants(bytes, 42, 60)) {
        if (m.what.rfind("flip", 0) == 0 && ++flips % 64 != 0)
            continue;
        if ((m.what.rfind("delete", 0) == 0 || m.what.rfind("insert", 0) == 0) && ++edits % 2 != 0)
            continue;
        const int result = Import(std::string(m.bytes.begin(), m.bytes.end()));
        ASSERT_TRUE(result == -1 || result == 0 || result == 1) << m.what;
        ASSERT_LE(trend.GetFillCount(), N - 1) << m.what;
        ASSERT_LE(GetOsciChannelSet()->nChannelCount, OSCI_CHANNEL_COUNT) << m.what;
        if (result == -1) {
            EXPECT_FALSE(IsOsciFileLoading()) << m.what;
        }
        SetOsciFileLoading(false);
    }
}
