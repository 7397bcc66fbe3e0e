// The oscilloscope's acquisition: the polled packets' arithmetic, the polling tables against a
// clock that moves when told, the checks on a fault waveform's records (crafted records handed
// straight to the stream callback), and whole acquisitions against simulated drives: streamed on
// UDP, polled on a serial line and on Modbus-TCP, stopped, refused, taken off line, stalled, with
// records handed over, on a model of the tests' own as well, and a fault waveform uploaded by a
// drive.
#include "AcqTestSupport.h"
#include "OsciDriveFiles.h"
#include "OsciTestViews.h"
#include "ReadExcelConfigure.h"
#include "ReportCtrl.h"
#include "ShellPlaceholders.h"
#include "SoftSettings.h"
#include "TestModels.h"
#include "support/QtDialogTestSupport.h"

#include <QDirIterator>

#include <algorithm>

using namespace acqtest;

namespace {

// --- the polled packets' arithmetic -------------------------------------------------------------

struct InterpolateCase {
    const char* name;
    int l0;
    int v;
    int l;
    int a;
    int n;
    bool isSigned;
    bool isBit;
    int first; // sample 0
    int last;  // sample 63
};

class Interpolate : public ::testing::TestWithParam<InterpolateCase> {};

TEST_P(Interpolate, GivesTheSamplesOfThePacket)
{
    const InterpolateCase& c = GetParam();
    std::uint16_t out[OSCI_PACKET_SAMPLES];
    InterpolatePolledPacket(static_cast<std::uint16_t>(c.l0), static_cast<std::uint16_t>(c.v), c.l, c.a, c.n,
                            c.isSigned, c.isBit, out);
    auto value = [&](int j) { return c.isSigned ? static_cast<int>(static_cast<std::int16_t>(out[j])) : int(out[j]); };
    EXPECT_EQ(c.first, value(0));
    EXPECT_EQ(c.last, value(OSCI_PACKET_SAMPLES - 1));
    // Between the two ends the samples move one way only, and never beyond the two values.
    const int lo = std::min(c.isSigned ? int(std::int16_t(c.l0)) : c.l0, c.isSigned ? int(std::int16_t(c.v)) : c.v);
    const int hi = std::max(c.isSigned ? int(std::int16_t(c.l0)) : c.l0, c.isSigned ? int(std::int16_t(c.v)) : c.v);
    for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j) {
        EXPECT_GE(value(j), lo) << j;
        EXPECT_LE(value(j), hi) << j;
        if (j > 0) {
            EXPECT_TRUE(c.first <= c.last ? value(j) >= value(j - 1) : value(j) <= value(j - 1)) << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Polled, Interpolate,
    ::testing::Values(
        // The signed example: 100 to -28 over two packets steps by -1 per sample.
        InterpolateCase{"SignedFirstPacket", 100, 0xFFE4, 0, 0, 2, true, false, 99, 36},
        InterpolateCase{"SignedSecondPacket", 100, 0xFFE4, 1, 0, 2, true, false, 35, -28},
        // A step too small for one unit per sample still moves: 0 to 1 over two packets.
        InterpolateCase{"SignedSmallStep", 0, 1, 1, 0, 2, true, false, 0, 1},
        // The unsigned example: 10 to 20 over two packets gives a packet of 15s and one of 20s.
        InterpolateCase{"UnsignedFirstPacket", 10, 20, 0, 0, 2, false, false, 15, 15},
        InterpolateCase{"UnsignedSecondPacket", 10, 20, 1, 0, 2, false, false, 20, 20},
        // A falling unsigned value steps down and does not wrap.
        InterpolateCase{"UnsignedFallingFirst", 60000, 10, 0, 0, 2, false, false, 30005, 30005},
        InterpolateCase{"UnsignedFallingLast", 60000, 10, 1, 0, 2, false, false, 10, 10},
        // After a 40 s gap (1,251 packets) from the lowest to the highest signed value: no
        // overflow, and the last sample is the new value.
        InterpolateCase{"SignedLongGapStart", 0x8000, 0x7FFF, 0, 0, 1251, true, false, -32768, -32716},
        InterpolateCase{"SignedLongGapEnd", 0x8000, 0x7FFF, 1250, 0, 1251, true, false, 32715, 32767},
        InterpolateCase{"UnsignedLongGapEnd", 65535, 0, 1250, 0, 1251, false, false, 0, 0},
        // A packet after the first of a later call (a > 0) counts from a.
        InterpolateCase{"SignedFromA", 100, 0xFFE4, 7, 6, 2, true, false, 35, -28},
        // A bit signal holds the new value throughout.
        InterpolateCase{"Bit", 0, 5, 0, 0, 3, false, true, 5, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the main frame's oscilloscope window ------------------------------------------------------

TEST(OsciViews, InstalledTheyReplaceThePlaceholdersAndShowTheTrendMessages)
{
    CScriptedMessageBox boxes;
    CMessageBoxScope scope(&boxes);
    InstallOsciViews();
    CPlaceholderViewFactory factory;
    QWidget* frame = factory.CreateOsciFrameView(nullptr);
    ASSERT_NE(nullptr, frame);
    auto* view = dynamic_cast<CFormviewOsciView*>(shellviews::OsciView());
    auto* bar = dynamic_cast<CFormviewOsciListBar*>(shellviews::OsciListBar());
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(view, GetActiveOsciView());
    EXPECT_EQ(bar, view->m_pListBar);
    EXPECT_TRUE(frame->isAncestorOf(view) && frame->isAncestorOf(bar));
    ShowTrendMessage(QStringLiteral("binding"));
    ASSERT_EQ(1u, boxes.Asked().size());
    EXPECT_EQ(QStringLiteral("binding"), boxes.Asked()[0].text);
    delete frame;
    EXPECT_EQ(nullptr, shellviews::OsciView());
    EXPECT_EQ(nullptr, shellviews::OsciListBar());
    EXPECT_EQ(nullptr, GetActiveOsciView());
    PlaceholderMakers().osciFrameView = nullptr;
    SetTrendMessageFunc(nullptr);
}

// --- the shipped signal tables ---------------------------------------------------------------

struct ShippedModel {
    const char* model;
    const char* version;
};

class ShippedTables : public ::testing::TestWithParam<ShippedModel> {};

TEST_P(ShippedTables, TheUdpRowsAreMappedFromTheMapRegister)
{
    LoadShippedModels();
    const ShippedModel& c = GetParam();
    const CFunCodeData* data =
        GetMachineConfigList()->Find(QString::fromLatin1(c.model), QString::fromLatin1(c.version));
    ASSERT_NE(nullptr, data);
    const tagSignalTable& eth = *data->ethSignals;
    ASSERT_GT(eth.count, 0);
    // The map is written from its register: the first row's position code is that register,
    // and every row has a word of its own after it.
    EXPECT_EQ(OsciRegistersOf(QString::fromLatin1(c.model)).nChannelMap, eth.items[0].sigControlCode);
    for (int r = 0; r < eth.count; ++r)
        EXPECT_EQ(eth.items[0].sigControlCode + r, eth.items[r].sigControlCode) << r;
}

TEST_P(ShippedTables, EveryUdpRowLiesInsideTheWindowAFaultWaveformIsCheckedAgainst)
{
    LoadShippedModels();
    const ShippedModel& c = GetParam();
    const CFunCodeData* data =
        GetMachineConfigList()->Find(QString::fromLatin1(c.model), QString::fromLatin1(c.version));
    ASSERT_NE(nullptr, data);
    const tagSignalTable& eth = *data->ethSignals;
    ASSERT_GT(eth.count, 0);
    int bits = 0;
    for (int r = 0; r < eth.count; ++r)
        bits += eth.items[r].sigType != 0;
    const int r0 = eth.items[0].sigCode;
    for (int r = 0; r < eth.count; ++r) {
        EXPECT_GE(eth.items[r].sigCode, r0) << r;
        EXPECT_LE(eth.items[r].sigCode, r0 + eth.count - bits + bits / 17) << r;
    }
}

TEST_P(ShippedTables, EverySerialRowIsPolledFromTheStatusItemOfItsRegister)
{
    LoadShippedModels();
    const ShippedModel& c = GetParam();
    const CFunCodeData* data =
        GetMachineConfigList()->Find(QString::fromLatin1(c.model), QString::fromLatin1(c.version));
    ASSERT_NE(nullptr, data);
    const tagSignalTable& com = *data->comSignals;
    const tagStatusTable& status = *data->statusTable;
    ASSERT_GT(com.count, 0);
    // A polled channel at position p takes status item p + 1, p counted from the first row's code.
    const int c0 = com.items[0].sigControlCode;
    for (int r = 0; r < com.count; ++r) {
        const int item = com.items[r].sigControlCode - c0 + 1;
        ASSERT_GT(item, 0) << r;
        ASSERT_LT(item, status.count) << r;
        EXPECT_EQ(com.items[r].sigCode, status.items[item].comAddr) << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedTables,
                         ::testing::Values(ShippedModel{"KV300", "1.00"}, ShippedModel{"KV300", "1.10"},
                                           ShippedModel{"VQ7400", "2.00"}, ShippedModel{"uMPX", "1.00"}),
                         [](const auto& info) { return std::string(info.param.model) + info.param.version[2]; });

// --- the polling tables against a clock -------------------------------------------------------

class PolledTables : public AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        setenv("KIVORA_COM63", "/nonexistent/kivora-tty63", 1);
        SetMachineClock(&clock);
        Open({SerialRecord("A", 63)});
        // Output voltage (unsigned, position 2) and output torque (signed, position 4).
        voltage = AddChannel(0, 2);
        torque = AddChannel(0, 5);
        const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
        c0 = table->items[0].sigControlCode;
        unsigned short map[CFormviewOsciView::kPollPositions] = {};
        map[GetOsciChannelSet()->aChannel[voltage].nControlCode - c0] = static_cast<unsigned short>(voltage + 1);
        map[GetOsciChannelSet()->aChannel[torque].nControlCode - c0] = static_cast<unsigned short>(torque + 1);
        view->StartPolledDrive(0, c0, 10, map);
    }
    void SetStatus(int voltageValue, int torqueValue)
    {
        std::lock_guard<std::recursive_mutex> g(Drive(0)->Lock());
        Drive(0)->status[GetOsciChannelSet()->aChannel[voltage].nControlCode - c0 + 1] = static_cast<u16>(voltageValue);
        Drive(0)->status[GetOsciChannelSet()->aChannel[torque].nControlCode - c0 + 1] = static_cast<u16>(torqueValue);
    }
    int Sample(int channel, std::uint32_t packet, int j)
    {
        int out = 0;
        view->Trend().CopySamples(channel, view->Trend().PacketIndex(packet) + j, 1, &out);
        return out;
    }

    CCommuManualClock clock{0};
    int voltage = 0;
    int torque = 0;
    int c0 = 0;
};

struct ClockCase {
    const char* name;
    u32 first;        // ms since midnight of the first value
    u32 next;         // of the next one
    std::uint32_t to; // the packet the second value reaches
};

class PolledClock : public PolledTables, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(PolledClock, MakesThePacketsUpToNow)
{
    const ClockCase& c = GetParam();
    ASSERT_TRUE(view->IsRunning());
    clock.Set(c.first);
    SetStatus(100, static_cast<u16>(-100));
    view->AddPolledSamples(0, 0, 0, 0);
    EXPECT_EQ(1, view->PollDrive(0).nPacket);
    clock.Set(c.next);
    SetStatus(1100, 100);
    view->AddPolledSamples(view->PollDrive(0).nPacket, 0, 0, 0);
    EXPECT_EQ(static_cast<int>(c.to), view->PollDrive(0).nPacket);
    std::uint32_t head = 0;
    ASSERT_TRUE(view->Trend().GetHeadPacket(&head));
    EXPECT_EQ(c.to, head);
    const int n = static_cast<int>(c.to) + 1;
    // The unsigned channel steps once per packet, the signed one per sample; both end at the new
    // value, and the first packet has left the old one.
    EXPECT_EQ(100 + 1000 / n, Sample(voltage, 0, 0));
    EXPECT_EQ(1100, Sample(voltage, c.to, 63));
    EXPECT_EQ(100, Sample(torque, c.to, 63));
    EXPECT_GE(Sample(torque, 0, 63), -100);
    EXPECT_GT(Sample(torque, c.to, 0), -100);
    EXPECT_EQ(view->m_nBodyCount.load(), 2 * n);
}

INSTANTIATE_TEST_SUITE_P(Polled, PolledClock,
                         ::testing::Values(ClockCase{"NextPeriod", 1000, 1040, 1},
                                           ClockCase{"FortySecondGap", 1000, 41000, 1250},
                                           ClockCase{"Midnight", 86399990, 60, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PolledTables, ASignalTheUserMadeSignedIsInterpolatedAsSigned)
{
    // The choice goes into the drive's own table (and its scale file), not the model's rows.
    bar->ApplyChannelEdit(REPORT_SIGNED_COLUMN, voltage, 0);
    ASSERT_LT(GetOsciChannelSet()->aChannel[voltage].sScale, 0);
    clock.Set(1000);
    SetStatus(5, 0);
    view->AddPolledSamples(0, 0, 0, 0);
    clock.Set(1000 + 3 * 32);
    SetStatus(static_cast<u16>(-3), 0);
    view->AddPolledSamples(view->PollDrive(0).nPacket, 0, 0, 0);
    ASSERT_EQ(3, view->PollDrive(0).nPacket);
    // From 5 down to -3 through the values between, never through the unsigned middle.
    int previous = 5;
    for (std::uint32_t packet = 0; packet <= 3; ++packet)
        for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j) {
            const int v = static_cast<std::int16_t>(Sample(voltage, packet, j));
            EXPECT_LE(v, previous) << packet << ":" << j;
            EXPECT_GE(v, -3) << packet << ":" << j;
            previous = v;
        }
    EXPECT_EQ(-3, static_cast<std::int16_t>(Sample(voltage, 3, 63)));
}

TEST_F(PolledTables, EveryLaterDriveKeepsItsMapWhenADriveGoes)
{
    // Three drives, the middle one streamed: each later drive's tables move down one place.
    for (int i = 0; i < 3; ++i) {
        view->PollDrive(i).anChannel[3] = static_cast<unsigned short>(10 + i);
        view->PollDrive(i).nPacket = 100 + i;
        view->PollDrive(i).dwStart = 1000u + static_cast<u32>(i);
    }
    view->RemoveDriveSlot(1);
    EXPECT_EQ(10, view->PollDrive(0).anChannel[3]);
    EXPECT_EQ(12, view->PollDrive(1).anChannel[3]);
    EXPECT_EQ(102, view->PollDrive(1).nPacket);
    EXPECT_EQ(1002u, view->PollDrive(1).dwStart);
    view->RemoveDriveSlot(7); // no such drive: nothing moves
    EXPECT_EQ(12, view->PollDrive(1).anChannel[3]);
}

// --- crafted fault-waveform records -------------------------------------------------------------

class FaultRecords : public AcqTest {
protected:
    void SetUp() override
    {
        AcqTest::SetUp();
        // A UDP drive whose link leads nowhere: the records go to the callback directly.
        tagConverterInfo r = UdpRecord("KV300", "1.00", "K", "127.0.0.99", 0);
        r.nOsciPort = 0;
        Open({r});
        table = GetSeatedSignalTable(Drive(0));
        SetOsciFaultWaveMode(true);
        view->BeginFaultUpload(Drive(0), 1);
    }
    tagEthernetOscilloBody Body(int sentChannel, int reg, std::uint16_t value)
    {
        tagEthernetOscilloBody b{};
        b.wChannel = static_cast<std::uint16_t>(sentChannel);
        b.wAddress = static_cast<std::uint16_t>(reg);
        std::fill_n(b.wSample, OSCI_PACKET_SAMPLES, value);
        return b;
    }
    std::vector<QString> DumpFiles() const
    {
        std::vector<QString> out;
        for (QDirIterator it(ProjectFolder(), {QStringLiteral("*WrongOsc.ows")}, QDir::Files); it.hasNext();)
            out.push_back(it.next());
        return out;
    }
    const tagSignalTable* table = nullptr;
};

struct BadRecord {
    const char* name;
    int sentChannel;
    int regOffset; // from the window's first register
    const char* key;
    int shown; // the number the message names
};

class FaultBadRecord : public FaultRecords, public ::testing::WithParamInterface<BadRecord> {};

TEST_P(FaultBadRecord, DumpsTheDatagramAndKeepsTheRecordsBefore)
{
    const BadRecord& c = GetParam();
    const int r0 = table->items[0].sigCode;
    tagEthernetOscilloBody records[3] = {Body(1, r0, 11), Body(2, r0 + 1, 22),
                                         Body(c.sentChannel, r0 + c.regOffset, 33)};
    CFormviewOsciView::OsciStreamCallback(nullptr, 0, 3, 0, 0, records);
    // Nothing shown on the stream's thread: the message waits for the user interface thread.
    EXPECT_TRUE(boxes.Asked().empty());
    Relay();
    ASSERT_EQ(1u, Asked().size());
    const int shown = c.shown >= 0 ? c.shown : r0 + c.regOffset;
    EXPECT_EQ(ModelText(QString::fromLatin1(c.key)).arg(shown), Asked()[0]);
    const COsciChannelSet* set = GetOsciChannelSet();
    EXPECT_EQ(2, set->nChannelCount);
    EXPECT_EQ(2, Drive(0)->osciChannelCount);
    EXPECT_TRUE(set->aChannel[0].bUsed && set->aChannel[1].bUsed);
    EXPECT_FALSE(set->aChannel[2].bUsed);
    EXPECT_EQ(2, bar->GetRowCount());
    EXPECT_EQ(0, view->m_bFileShown.load());

    const std::vector<QString> dumps = DumpFiles();
    ASSERT_EQ(1u, dumps.size());
    QFile f(dumps[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(5, lines.size()); // three records and the header, each ended by CR LF
    EXPECT_EQ(QByteArray("WrongOsci:   0,\r"), lines[0]);
    // The records up to the rejected one carry the lowered channel number.
    EXPECT_TRUE(lines[1].startsWith("0," + QByteArray::number(r0) + ",11,11,"));
    EXPECT_TRUE(lines[3].startsWith(QByteArray::number(std::uint16_t(c.sentChannel - 1)) + ","));
    EXPECT_TRUE(lines[3].endsWith(",33,\r"));
}

// The KV300's window runs from its first register r0 to r0 + 8.
INSTANTIATE_TEST_SUITE_P(Fault, FaultBadRecord,
                         ::testing::Values(BadRecord{"Channel21", 21, 2, "IDS_CFormviewOsciView_str1", 20},
                                           BadRecord{"ChannelZero", 0, 2, "IDS_CFormviewOsciView_str1", 65535},
                                           BadRecord{"RegisterAboveTheWindow", 3, 9, "IDS_CFormviewOsciView_str2", -1},
                                           BadRecord{"RegisterBelowTheWindow", 3, -1, "IDS_CFormviewOsciView_str2",
                                                     -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultRecords, PartsAfterTheFirstFillTheAssignedChannels)
{
    const int r0 = table->items[0].sigCode;
    tagEthernetOscilloBody part0[2] = {Body(1, r0, 5), Body(2, r0 + 1, 6)};
    CFormviewOsciView::OsciStreamCallback(nullptr, 0, 2, 0, 0, part0);
    for (std::uint32_t h = 1; h < 8; ++h) {
        tagEthernetOscilloBody part[2] = {Body(1, r0, static_cast<std::uint16_t>(10 * h)),
                                          Body(2, r0 + 1, static_cast<std::uint16_t>(10 * h + 1))};
        CFormviewOsciView::OsciStreamCallback(nullptr, 0, 2, 0, h, part);
    }
    Relay();
    EXPECT_TRUE(Asked().empty());
    EXPECT_TRUE(DumpFiles().empty());
    EXPECT_EQ(16, view->m_nBodyCount.load());
    int sample = 0;
    view->Trend().CopySamples(1, view->Trend().PacketIndex(7), 1, &sample);
    EXPECT_EQ(71, sample);
    EXPECT_TRUE(IsOsciAxisRedraw());
}

TEST_F(FaultRecords, TheWindowEndsAfterTheValueRowsAndOneRegisterPer17BitRows)
{
    // A table whose first register is 0x1000, 30 rows of which 17 have a signal type.
    tagSignalTable* t = GetWritableSignalTable(Drive(0));
    t->count = 30;
    t->typedCount = 17;
    t->items[0].sigCode = 0x1000;
    view->BeginFaultUpload(Drive(0), 1);
    EXPECT_FALSE(view->IsBodyInWindow(1, 0, 0x0FFF));
    for (int reg = 0x1000; reg <= 0x100E; ++reg)
        EXPECT_TRUE(view->IsBodyInWindow(1, 0, reg)) << reg;
    EXPECT_FALSE(view->IsBodyInWindow(1, 0, 0x100F));
    EXPECT_FALSE(view->IsBodyInWindow(1, 20, 0x1000)); // no such channel
    EXPECT_FALSE(view->IsBodyInWindow(2, 0, 0x1000));  // not the uploading drive
}

TEST_F(FaultRecords, RecordsOutsideAnUploadGoOnlyToARunningAcquisition)
{
    SetOsciFaultWaveMode(false);
    tagEthernetOscilloBody records[1] = {Body(1, 0, 7)};
    CFormviewOsciView::OsciStreamCallback(nullptr, 0, 1, 0, 3, records);
    EXPECT_EQ(0, view->m_nBodyCount.load());
    view->m_bRunning = 1;
    records[0] = Body(1, 0, 7);
    CFormviewOsciView::OsciStreamCallback(nullptr, 0, 1, 0, 3, records);
    EXPECT_EQ(1, view->m_nBodyCount.load());
    EXPECT_EQ(0, records[0].wChannel); // lowered in place
}

// --- simulated drives ---------------------------------------------------------------------------

// Two streamed drives (KV300 and VQ7400 on UDP), a serial and a Modbus-TCP KV300.
// A KV300 of the tests' own whose streamed output current, bus voltage and rotating speed are of
// the per-unit kinds that take their rated value from a drive parameter at full scales of their
// own (4, 5 and 6), which no shipped model streams; made once per program.
const TestProgramFolder& PerUnitModels()
{
    struct Row {
        const char* from;
        const char* to;
    };
    static const Row rows[] = {
        {"'0', '2', 'P02.05*0.1', '1', 'Output current", "'0', '4', 'P02.05', '1', 'Output current"},
        {"'0', '1', '537.4', '1', 'DC bus voltage", "'0', '5', 'P02.04', '1', 'DC bus voltage"},
        {"'0', '2', 'P02.03 P02.02*0.01', '0', 'Motor speed", "'0', '6', 'P02.03', '0', 'Motor speed"},
    };
    QFile shipped(SourceDir() + QStringLiteral("/data/Database/EN_KV300.sql"));
    EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray sql;
    int changed = 0;
    for (QByteArray line : shipped.readAll().split('\n')) {
        for (const Row& r : rows)
            if (line.startsWith("INSERT INTO ETHSIGNAL") && line.contains(r.from)) {
                line.replace(r.from, r.to);
                ++changed;
            }
        sql += line + '\n';
    }
    EXPECT_EQ(3, changed);
    TempDir dir;
    const QString path = QString::fromStdString((dir.path() / "EN_KV300PU.sql").string());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(sql) == sql.size());
    out.close();
    const TestProgramFolder& folder =
        LoadTestModels({{"'KV300PU', '12302', '12302', '8192', '1', '1', '99', '1536', '5', '1792', '1795', '7', "
                         "'127', '768', '1536', ''",
                         path}});
    EXPECT_EQ(0, GetReadExcelConfigure()->LoadMachineFiles(QStringLiteral("KV300PU")));
    return folder;
}

class SimulatedDrives : public AcqTest {
protected:
    void OpenDrives(bool udp, bool polled)
    {
        sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.2", 0},
                                                                          {"VQ7400", "2.00", "127.0.0.3", 0},
                                                                          {"KV300", "1.00", "127.0.0.4", 64},
                                                                          {"KV300", "1.00", "127.0.0.5", 0}});
        ASSERT_TRUE(sim->Ok());
        std::vector<tagConverterInfo> records;
        if (udp) {
            records.push_back(UdpRecord("KV300", "1.00", "K", "127.0.0.2", sim->UdpPort(0)));
            records.push_back(UdpRecord("VQ7400", "2.00", "V", "127.0.0.3", sim->UdpPort(1)));
        }
        if (polled) {
            records.push_back(SerialRecord("S", 64));
            records.push_back(TcpRecord("T", "127.0.0.5", sim->TcpPort(3)));
        }
        Open(records);
        ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    }
    bool Wrote(size_t i, int reg)
    {
        for (const auto& r : sim->TakeSeen(i))
            seenWrites[i].push_back(r);
        for (const auto& r : seenWrites[i])
            if (r.write && r.start == reg)
                return true;
        return false;
    }
    QByteArray SettingsText() const
    {
        QFile f(GetSoftSettingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool ChannelHasPackets(int channel) const { return GetOsciChannelSet()->aChannel[channel].nLastPacket > 2; }

    // A run of the KV300 and the VQ7400 in which the KV300 refuses its channel map until it is
    // left out, its stream going on (silent: its stream ending), and then the VQ7400, the only
    // drive sampling, goes offline: the KV300 still has a connected channel, so the run goes on.
    void RunOnWithTheOnlySamplingDriveOfflineAndOneLeftOut(bool silent)
    {
        OpenDrives(true, false);
        const int k = AddChannel(0, 0);
        const int v = AddChannel(1, 0);
        bar->OnRun();
        ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && ChannelHasPackets(k) && ChannelHasPackets(v); }));
        relayAnswers = false;
        for (int refusal = 0; refusal <= OSCI_WRITE_REPEATS; ++refusal)
            view->OnCommTaskDone(Drive(0), (0x3220 << 16) | 4);
        Relay();
        relayAnswers = true;
        if (silent)
            sim->DriveAt(0).PaceStream(true);
        ASSERT_FALSE(Drive(0)->osciActive);
        ASSERT_TRUE(view->IsRunning());
        Drive(1)->Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return Drive(1)->GetConnState() != MACHINE_STATE_CONNECTED; }));
        ASSERT_TRUE(view->IsRunning());
    }
    // The run ended: the drive left out was written its stop, whose answer ended the run.
    void ExpectEndedByTheStopAnswerOfTheDriveLeftOut()
    {
        EXPECT_TRUE(Wrote(0, 0x3213));
        ASSERT_TRUE(ReplayPagesWritten());
        EXPECT_EQ(1, view->ReplayRecordsWritten());
        EXPECT_FALSE(HasEthLinkOverride());
    }

    // A status word held by drive 0 and the row of its UDP signal table that streams the same
    // register.
    struct HeldSignal {
        int row;
        int item;
        int word;
    };
    // Streams a channel of each row and checks that its read-out is what the run-parameter pane
    // shows for the held word, to the step of the read-out's decimals; kinds: each row's kind.
    void ExpectReadoutsAsPane(const std::vector<HeldSignal>& held, const std::vector<int>& kinds)
    {
        bool quit = false;
        std::vector<int> channels;
        for (const HeldSignal& s : held) {
            sim->Sim().Execute("hold 1 " + std::to_string(s.item) + " " + std::to_string(s.word), &quit);
            channels.push_back(AddChannel(0, s.row));
        }
        bar->OnRun();
        ASSERT_TRUE(PumpUntil([&] {
            return view->IsRunning() &&
                   std::all_of(channels.begin(), channels.end(), [&](int c) { return ChannelHasPackets(c); });
        }));
        for (size_t i = 0; i < channels.size(); ++i) {
            SCOPED_TRACE(held[i].row);
            const int c = channels[i];
            const tagOsciChannel& ch = GetOsciChannelSet()->aChannel[c];
            ASSERT_EQ(kinds[i], ch.nConvert);
            // What the pane shows, once the drive's status reads brought the held word.
            ASSERT_TRUE(PumpUntil([&] { return Drive(0)->GetStatusValue(held[i].item) == held[i].word; }));
            const double pane = Drive(0)->FormatStatusValue(held[i].item).toDouble();
            // The oscilloscope's read-out, to the step of its own decimals.
            const QString shown = view->Trend().FormatLastValue(c);
            const int decimals = static_cast<int>(QString::number(ch.nRatedScale).size()) - 1;
            EXPECT_NEAR(pane, shown.toDouble(), std::pow(10.0, -decimals)) << shown.toStdString();
        }
        bar->OnStop();
        ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
    }

    std::unique_ptr<Simulation> sim;
    std::map<size_t, std::vector<drivesim::SimDrive::Request>> seenWrites;
};

TEST_F(SimulatedDrives, StreamedDrivesTakeTheirOwnWritesAndStreamUnderARaiseThatSettingsNeverGet)
{
    OpenDrives(true, false);
    const QByteArray before = SettingsText();
    const int k = AddChannel(0, 0);
    const int v = AddChannel(1, 0);
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && ChannelHasPackets(k) && ChannelHasPackets(v); }));
    EXPECT_TRUE(HasEthLinkOverride());
    EXPECT_EQ(1000, GetEthTaskTimeOut());
    EXPECT_EQ(9, GetEthTaskRetry());
    EXPECT_EQ(300, GetEthTimeOut());
    EXPECT_EQ(2, GetEthRetry());
    EXPECT_EQ(before, SettingsText());
    // Each model's own sequence: start, configuration, then the map from its first signal row.
    EXPECT_TRUE(Wrote(0, 0x3200) && Wrote(0, 0x3212) && Wrote(0, 0x3220));
    EXPECT_TRUE(Wrote(1, 0x3202) && Wrote(1, 0x3200) && Wrote(1, 0x4100));
    EXPECT_FALSE(Wrote(1, 0x3212));

    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning() && !HasEthLinkOverride(); }));
    // The first drive's stop answer ends the run; the other drive's stop write may still be on its
    // way then, but it reaches the drive.
    EXPECT_TRUE(PumpUntil([&] { return Wrote(0, 0x3213) && Wrote(1, 0x3201); }));
    EXPECT_EQ(300, GetEthTaskTimeOut());
    EXPECT_EQ(before, SettingsText());
    ASSERT_TRUE(ReplayPagesWritten());
    EXPECT_EQ(1, view->ReplayRecordsWritten());
    EXPECT_EQ(1, view->m_nRecordCount);
    EXPECT_TRUE(QFile::exists(ReplayPath()));
}

TEST_F(SimulatedDrives, PolledAndStreamedDrivesEndOnceARunAndAppendOneRecordEach)
{
    OpenDrives(true, true);
    const int udp = AddChannel(1, 0);
    const int serial = AddChannel(2, 2);
    const int tcp = AddChannel(3, 3);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        bar->OnRun();
        ASSERT_TRUE(PumpUntil([&] {
            return view->IsRunning() && ChannelHasPackets(udp) && ChannelHasPackets(serial) && ChannelHasPackets(tcp);
        }));
        if (run == 2) {
            // Paused: the record still ends at the newest packet.
            view->OnPause();
            const int before = view->m_nBodyCount.load();
            ASSERT_TRUE(PumpUntil([&] { return view->m_nBodyCount.load() > before + 20; }));
        }
        bar->OnStop();
        ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning() && !HasEthLinkOverride(); }));
        if (run == 2) {
            std::uint32_t head = 0;
            ASSERT_TRUE(view->Trend().GetHeadPacket(&head));
            EXPECT_EQ(view->Trend().PacketIndex(head) + OSCI_PACKET_SAMPLES - 1, view->Trend().GetViewPos());
        }
        ASSERT_TRUE(ReplayPagesWritten());
        EXPECT_EQ(run, view->ReplayRecordsWritten());
        EXPECT_EQ(run, view->m_nRecordCount);
        EXPECT_FALSE(Drive(2)->osciActive || Drive(3)->osciActive || Drive(1)->osciActive);
    }
    CTrend reader;
    EXPECT_EQ(0, reader.ReadTrendFile(ReplayPath(), 2));
    EXPECT_EQ(2, reader.GetFileRecordCount());
}

TEST_F(SimulatedDrives, AModbusTcpDriveHasItsTableItsFilesAndItsRunFromTheWindowsStart)
{
    sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.5", 0}});
    ASSERT_TRUE(sim->Ok());
    const int rows = GetMachineConfigList()->Find(QStringLiteral("KV300"), QStringLiteral("1.00"))->comSignals->count;
    ASSERT_GT(rows, 4);
    // The drive's files as an earlier session left them: rows 2 and 4 signed and hexadecimal, row 2
    // with a range of its own.
    auto writeFile = [&](const char* name, const char* magic, auto line) {
        QFile f(OsciDriveFilePath(Drive(0), name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = QByteArray(magic) + "\r\n";
        for (int r = 0; r < rows; ++r)
            text += QByteArray::number(r) + ',' + line(r) + "\r\n";
        f.write(text + "12345678\r\n");
    };
    Open({TcpRecord("T", "127.0.0.5", sim->TcpPort(0))}, false, [&] {
        writeFile(OSCI_SCALE_FILE, OSCI_SCALE_MAGIC,
                  [](int r) { return QByteArray(r == 2 || r == 4 ? "-1,16" : "1,10"); });
        writeFile(OSCI_RANGE_FILE, OSCI_RANGE_MAGIC, [](int r) { return QByteArray(r == 2 ? "777,-7" : "1000,0"); });
    });
    const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(-1, table->items[2].unitScale);
    EXPECT_EQ(16, table->items[4].scaleBase);
    EXPECT_EQ(777, table->items[2].maxVal);
    ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));

    // A channel of it runs: polled from the drive.
    const int k = AddChannel(0, 2);
    EXPECT_EQ(-1, GetOsciChannelSet()->aChannel[k].sScale);
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && ChannelHasPackets(k); }));
    EXPECT_TRUE(Drive(0)->osciActive);
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));

    // An edit writes the file again from what the drive's table holds, row 4 kept.
    bar->ApplyChannelEdit(REPORT_RADIX_COLUMN, k, 0);
    QFile f(OsciDriveFilePath(Drive(0), OSCI_SCALE_FILE));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GT(lines.size(), 5);
    EXPECT_EQ(QByteArray("2,-1,10"), lines[3].trimmed());
    EXPECT_EQ(QByteArray("4,-1,16"), lines[5].trimmed());
}

TEST_F(SimulatedDrives, APolledDriveGoingOfflineKeepsTheStreamTheLastDriveEndsIt)
{
    OpenDrives(true, true);
    const int udp = AddChannel(0, 0);
    const int serial = AddChannel(2, 3);
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && ChannelHasPackets(udp) && ChannelHasPackets(serial); }));
    Drive(2)->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !Drive(2)->osciActive; }));
    const int before = view->m_nBodyCount.load();
    ASSERT_TRUE(PumpUntil([&] { return view->m_nBodyCount.load() > before + 20; }));
    EXPECT_TRUE(view->IsRunning());
    Drive(0)->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
    ASSERT_TRUE(ReplayPagesWritten());
    EXPECT_EQ(1, view->ReplayRecordsWritten());
    EXPECT_FALSE(HasEthLinkOverride());
}

TEST_F(SimulatedDrives, ARefusingDriveIsRetriedThreeTimesThenReportedOnceAndLeftOut)
{
    OpenDrives(true, false);
    AddChannel(0, 0);
    relayAnswers = false; // the drive's own answers stay away; the refusals are handed in
    // The start writes of 0 (the drive's keep-alives write 1 there).
    auto startWrites = [&] {
        for (const auto& r : sim->TakeSeen(0))
            seenWrites[0].push_back(r);
        return static_cast<int>(std::count_if(seenWrites[0].begin(), seenWrites[0].end(), [](const auto& r) {
            return r.write && r.start == 0x3200 && !r.values.empty() && r.values[0] == 0;
        }));
    };
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return startWrites() == 1; }));
    // Each refusal answers the write before it; the fourth finds the repeats used up.
    for (int refusal = 1; refusal <= OSCI_WRITE_REPEATS; ++refusal) {
        view->OnCommTaskDone(Drive(0), (0x3200 << 16) | 4);
        ASSERT_TRUE(PumpUntil([&] { return startWrites() == 1 + refusal; })) << refusal;
    }
    EXPECT_TRUE(Asked().empty());
    view->OnCommTaskDone(Drive(0), (0x3200 << 16) | 4);
    view->OnCommTaskDone(Drive(0), (0x3200 << 16) | 4);
    Relay();
    EXPECT_EQ(1 + OSCI_WRITE_REPEATS, startWrites());
    ASSERT_EQ(1u, Asked().size());
    EXPECT_TRUE(Asked()[0].contains(QStringLiteral("\"K\""))) << Asked()[0].toStdString();
    EXPECT_FALSE(Drive(0)->osciActive);
    EXPECT_FALSE(view->IsRunning());
}

TEST_F(SimulatedDrives, StreamedPerUnitSignalsReadWhatTheRunParameterPaneShows)
{
    OpenDrives(true, false);
    // The KV300's status items held: bus voltage 538.0 V (kind 1, rated 537.4 V), output current
    // 11.0 A (kind 2 by P02.05 x 0.1), rotating speed 1234 rpm (kind 2 by P02.03).
    ExpectReadoutsAsPane({{4, 5, 5380}, {3, 4, 110}, {6, 7, 1234}}, {1, 2, 2});
}

TEST_F(SimulatedDrives, StreamedPerUnitSignalsOfTheTermKindsReadWhatTheRunParameterPaneShows)
{
    const TestProgramFolder& models = PerUnitModels();
    sim =
        std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300PU", "1.00", "127.0.0.2", 0}},
                                     std::vector<std::pair<std::string, std::string>>{}, 0, 0, models.DatabaseFolder());
    ASSERT_TRUE(sim->Ok());
    Open({UdpRecord("KV300PU", "1.00", "P", "127.0.0.2", sim->UdpPort(0))});
    ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    // Bus voltage 538.0 V (kind 5 by P02.04 + 2000), output current 11.0 A (kind 4 by P02.05),
    // rotating speed 1234 rpm (kind 6 by P02.03).
    ExpectReadoutsAsPane({{4, 5, 5380}, {3, 4, 110}, {6, 7, 1234}}, {5, 4, 6});
}

TEST_F(SimulatedDrives, AStopEndsTheRunOnTheStopAnswerOfADriveLeftOutWhenNoDriveSamplesAnyMore)
{
    ASSERT_NO_FATAL_FAILURE(RunOnWithTheOnlySamplingDriveOfflineAndOneLeftOut(false));
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
    ExpectEndedByTheStopAnswerOfTheDriveLeftOut();
}

TEST_F(SimulatedDrives, TheWatchdogEndsTheRunOnTheStopAnswerOfADriveLeftOutOnceNoBodyComes)
{
    ASSERT_NO_FATAL_FAILURE(RunOnWithTheOnlySamplingDriveOfflineAndOneLeftOut(true));
    // The watch timer's ticks: once no body came for the stall ticks, the stop is written.
    ASSERT_TRUE(PumpUntil([&] {
        view->OnTimerTick(OSCI_TIMER_WATCH);
        return !view->IsRunning();
    }));
    ExpectEndedByTheStopAnswerOfTheDriveLeftOut();
}

TEST_F(SimulatedDrives, TheEndOfARunWritesTheRecordsHandedOverAlsoWithAutoSaveSwitchedOffMeanwhile)
{
    TempDir records;
    struct AutoSave {
        explicit AutoSave(const TempDir& folder)
        {
            SetOsciSavePath(QString::fromStdString(folder.path().string()));
            SetOsciAutoSave(true);
        }
        ~AutoSave()
        {
            SetOsciAutoSave(false);
            SetOsciSavePath(QString());
        }
    };
    OpenDrives(true, false);
    // On after the project's colour file set the project's own.
    AutoSave autoSave(records);
    const int k = AddChannel(0, 0);
    const int v = AddChannel(1, 0);
    view->Trend().SetRecordPacketCap(8);
    bar->OnRun();
    ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && ChannelHasPackets(k) && ChannelHasPackets(v); }));
    // Both streams in the test's hands from a number past every datagram on its way: the VQ7400
    // sends one packet, the KV300 as many as keep the VQ7400 within the lag rule, which so holds
    // the records of those packets back.
    sim->DriveAt(0).PaceStream(true);
    sim->DriveAt(1).PaceStream(true);
    std::uint32_t head = 0;
    ASSERT_TRUE(view->Trend().GetHeadPacket(&head));
    const std::uint32_t n = head + 1000;
    auto lastOf = [&](int channel) {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        return static_cast<std::uint32_t>(GetOsciChannelSet()->aChannel[channel].nLastPacket);
    };
    // A datagram the drive sent as the pacing began may come first; the released ones follow it.
    auto release = [&](size_t drive, int channel, int count, std::uint32_t last) {
        sim->DriveAt(drive).ReleaseStreamPackets(count);
        return PumpUntil([&] { return static_cast<std::int32_t>(lastOf(channel) - last) >= 0; });
    };
    sim->DriveAt(1).SetStreamPacket(n);
    ASSERT_TRUE(release(1, v, 1, n));
    sim->DriveAt(0).SetStreamPacket(n);
    ASSERT_TRUE(release(0, k, 1, n));
    const std::uint32_t lagging = lastOf(v);
    ASSERT_TRUE(
        release(0, k, static_cast<int>(lagging + TREND_LAG_PACKETS - 1 - lastOf(k)), lagging + TREND_LAG_PACKETS - 1));
    ASSERT_TRUE(view->Trend().GetHeadPacket(&head));
    ASSERT_EQ(lagging + TREND_LAG_PACKETS - 1, head);
    ASSERT_EQ(lagging, lastOf(v));
    ASSERT_GT(view->Trend().GetPendingRecordCount(), 0);

    // Auto-save switched off before the stop: the records already handed over are written all the
    // same, none of them waiting for a drive that sends no more.
    SetOsciAutoSave(false);
    bar->OnStop();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning(); }));
    EXPECT_TRUE(PumpUntil([&] { return view->Trend().GetPendingRecordCount() == 0; }));
}

TEST_F(SimulatedDrives, AFaultWaveformAssignsItsRecordsOverTheRegistersOfTheWindowAndFillsItsParts)
{
    OpenDrives(true, false);
    bool quit = false;
    sim->Sim().Execute("fault 1 3", &quit);
    bar->SetMachine(Drive(0));
    bar->OnFaultWave();
    EXPECT_EQ(1, bar->m_bFaultWaveAsked);
    // A part's ten records take the registers of the drive's window in turn: the KV300's eight
    // value rows and the terminal word its three bit rows share, then the first register again.
    // Each becomes a channel bound to the first row carrying its register; parts 1 to 7 fill
    // every record.
    const tagSignalTable* table = GetSeatedSignalTable(Drive(0));
    constexpr int kRegisters = 9;
    constexpr int kRecords = 10;
    ASSERT_TRUE(PumpUntil([&] {
        std::uint32_t head = 0;
        return view->Trend().GetHeadPacket(&head) && head == 7 &&
               view->m_nBodyCount.load() == kRecords * 8; // eight parts
    }));
    const COsciChannelSet* set = GetOsciChannelSet();
    EXPECT_EQ(kRecords, set->nChannelCount);
    // The drive counts the channels when the user interface thread hears of them.
    EXPECT_TRUE(PumpUntil([&] { return Drive(0)->osciChannelCount == kRecords; }));
    ASSERT_TRUE(PumpUntil([&] { return bar->GetRowCount() == kRecords; }));
    for (int k = 0; k < kRecords; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(table->items[0].sigCode + k % kRegisters, set->aChannel[k].nRegister);
        EXPECT_EQ(k % kRegisters, set->aChannel[k].nRow);
    }
    EXPECT_EQ(1, set->aChannel[kRegisters - 1].nKind); // the first bit row of the terminal word
    EXPECT_TRUE(IsOsciFaultWaveMode());
    Relay();
    EXPECT_TRUE(Asked().empty()) << Asked()[0].toStdString();
    EXPECT_EQ(0, DumpCount());
    // The run is refused while the waveform is shown.
    bar->OnRun();
    Relay();
    EXPECT_FALSE(view->IsRunning());
    EXPECT_EQ(ModelText(QStringLiteral("IDS_CFormviewOsciView_str21")), Asked().back());
}

} // namespace

KIVORA_QT_TEST_MAIN()
