// The drive object without a link: defaults, the local store, registers, the texts of values, run
// states, task results and faults, the limit check, and the configuration file, on small models
// built for each case and on the shipped ones.
#include "MachineTestSupport.h"

#include "CrtText.h"

#include <QLocale>

#include <clocale>

using namespace machinetest;

namespace {

// A model of the test's own: parameters added by group, a status table, an alarm table and a row
// of the model list.
class TestModel {
public:
    // Registers a complete model in the program-wide list, so that a CMachine can be constructed
    // from its name and version 1.00. No destructor takes the model out again; while the list
    // keeps it, a second TestModel with the same name would get the same data back and add to it.
    // Use a new name for each model.
    TestModel(const QString& name, int statusType = 1, int faultType = 1) : m_name(name)
    {
        LoadShippedModels();
        CMachineConfigList* list = GetMachineConfigList();
        auto row = std::make_unique<tagMachineListItem>();
        row->machineName = name;
        row->ethAddr = 900;
        row->comAddr = 901;
        row->controlAddr = 8192;
        row->faultType = faultType;
        row->statusType = statusType;
        row->factoryGroup = 99;
        row->machineCode = -1;
        row->faultPosition = 0x0100;
        // Taken before the move below, after which the list owns the row and this pointer only
        // borrows it.
        m_row = row.get();
        list->SetRow(std::move(row), list->GetRowCount());
        // The row must already be in the list, since GetOrCreate refuses a name that is not
        // listed.
        m_data = list->GetOrCreate(name, QStringLiteral("1.00"));
        m_data->statusTable = std::make_shared<tagStatusTable>();
        m_data->alarmTable = std::make_shared<tagAlarmTable>();
        // Marks the data as complete, because nothing is read from a file for this model.
        m_data->loaded = true;
    }
    // Adds a parameter at the end of the group; registers 1000 + group * 100 + index unless given.
    TestModel& Param(int group, const QString& def, int16_t scale, int showLevel = 1, int reg = -1,
                     const QString& min = QStringLiteral("0"), const QString& max = QStringLiteral("65535"))
    {
        CFunCodeGroup* g = m_data->GetGroup(group);
        // A negative reg asks for an automatic register: the first parameter of group 3 gets 1300
        // and the next 1301, so parameters added in turn are consecutive.
        const int r = reg >= 0 ? reg : 1000 + group * 100 + g->count;
        // The first register is the one a serial drive uses and the second, 20000 higher, the one
        // for UDP, so a test can tell from the number which was taken. The current count serves as
        // the index, which keeps indexes free of gaps. The show levels used below are 0 for
        // options, 1 for plain numbers, 2 for hexadecimal and 3 for hidden.
        g->AddParameter(r, r + 20000, g->count, QStringLiteral("p"), def, min, max, QStringLiteral("-"), scale, 0,
                        showLevel == 3 ? 2 : 0, showLevel);
        return *this;
    }
    // Fills the next free row of the status table and then counts it, so the order of the calls
    // decides which element of the machine's status array a scale belongs to. Both link kinds get
    // the same register here, unlike in Param.
    TestModel& Status(int16_t scale, int refresh = 66, int block = 11, int isSave = 1, int reg = -1)
    {
        tagStatusTable& t = *m_data->statusTable;
        tagStatusItem& it = t.items[t.count];
        it.comAddr = it.ethAddr = reg >= 0 ? reg : 3000 + t.count;
        it.scale = scale;
        it.refreshRate = refresh;
        it.taskBlock = static_cast<int16_t>(block);
        it.isSave = static_cast<int16_t>(isSave);
        it.name = it.infoCode = QStringLiteral("s");
        ++t.count;
        return *this;
    }
    // The fault number is independent of the row, which lets a test add fault 5 before fault 2 and
    // prove that the lookup goes by number.
    TestModel& Alarm(int faultNum, const QString& name)
    {
        tagAlarmTable& t = *m_data->alarmTable;
        t.items[t.count].faultNum = faultNum;
        t.items[t.count].faultrName = name;
        ++t.count;
        return *this;
    }
    const QString& Name() const { return m_name; }
    // The row belongs to the list, so the pointer is good only as long as the list keeps that row.
    tagMachineListItem* Row() { return m_row; }

private:
    QString m_name;
    CFunCodeData* m_data = nullptr;
    tagMachineListItem* m_row = nullptr;
};

// Looks up the text behind a key, so that expectations compare with the text in use and not with
// fixed wording.
QString T(const char* key) { return ModelText(QLatin1String(key)); }

// A drive of a model with a drive folder of the given link kind.
struct Drive {
    Drive(const QString& model, int commType, const QString& version = QStringLiteral("1.00"))
        : folder(Record(model.toStdString(), version.toStdString(), commType)), machine(model, version)
    {
        machine.SetConverterFile(folder.File());
    }
    // The order of these two members matters. The folder is built first and destroyed last, so the
    // machine never outlives the folder whose file it was given.
    DriveFolder folder;
    CMachine machine;
};

} // namespace

// gtest builds a new fixture for each test, and its members exist before SetUp runs. The sink
// therefore starts empty and already records while a test creates its drives.
class MachineCore : public ::testing::Test {
protected:
    void SetUp() override { LoadShippedModels(); }
    SettingsFile settings;
    RecordingSink sink;
};

// The text is multiplied by the size of the scale, a fifth of a step is added and the rest is cut
// off. With scale 10, 0.15 becomes 1.5, then 1.7, and is stored as 1, where rounding to the
// nearest would give 2. A negative scale marks a signed value: -5.5 with -10 is -55, kept as
// 0xFFC9.
TEST_F(MachineCore, DefaultsAreScaledWithAFifthOfAStepAndKeptIn16Bits)
{
    const QString byModel = T("IDS_TYPE_MACHINE");
    ASSERT_FALSE(byModel.isEmpty());
    struct Case {
        const char* text;
        int16_t scale;
        uint16_t raw;
    } cases[] = {
        {"12.34", 100, 1234}, {"-5.5", -10, 0xFFC9},  {"0.15", 10, 1},     {"0", 1, 0},
        {"65535", 1, 65535},  {"-32768", -1, 0x8000}, {"0x03FF", 1, 1023}, {"abc", 1, 0},
    };
    for (const Case& c : cases) {
        // Starts with the opposite of the expected result, so the check also proves that the
        // function writes it. The loop over the too large values does the same with true.
        bool fits = false;
        EXPECT_EQ(TableRows::DefaultRawValue(QString::fromLatin1(c.text), c.scale, byModel, &fits), c.raw) << c.text;
        EXPECT_TRUE(fits) << c.text;
    }
    // A default that depends on the model has no number and is stored as 0xFFFF. The last argument
    // may be null when the caller does not need the range result.
    EXPECT_EQ(TableRows::DefaultRawValue(byModel, 1, byModel, nullptr), 0xFFFF);
    for (const char* tooBig : {"65536", "-32769", "700.00"}) {
        bool fits = true;
        // Only 700.00 is scaled by 100, which gives 70000 and passes 65535. The other two are one
        // step outside the 16-bit range at scale 1.
        TableRows::DefaultRawValue(QString::fromLatin1(tooBig), tooBig[0] == '7' ? 100 : 1, byModel, &fits);
        EXPECT_FALSE(fits) << tooBig;
    }

    TestModel model(QStringLiteral("DEFAULTS"));
    model.Param(0, QStringLiteral("12.34"), 100).Param(0, QStringLiteral("-5.5"), -10).Param(0, byModel, 1);
    CMachine m(model.Name(), QStringLiteral("1.00"));
    ASSERT_TRUE(m.IsValid());
    // The constructor alone has filled the table with the defaults; no configuration file is
    // involved.
    EXPECT_EQ(m.GetValue(0, 0), 1234);
    EXPECT_EQ(m.GetValue(0, 1), 0xFFC9);
    EXPECT_EQ(m.GetValue(0, 2), 0xFFFF);
    // Only indexes 0 to 2 were added, and an index without a parameter reads as 0.
    EXPECT_EQ(m.GetValue(0, 3), 0);
}

TEST_F(MachineCore, ValuesAreFormattedByScaleAndKindWhateverTheLocale)
{
    TestModel model(QStringLiteral("FORMATS"));
    model
        .Param(0, QStringLiteral("0"), -10)  // 0: signed, one decimal
        .Param(0, QStringLiteral("0"), 100)  // 1: two decimals
        .Param(0, QStringLiteral("0"), 1)    // 2: integer
        .Param(0, QStringLiteral("0"), 1, 2) // 3: hexadecimal kind
        .Param(0, QStringLiteral("0"), 1, 3) // 4: hidden
        .Param(0, T("IDS_TYPE_MACHINE"), 1)  // 5: model-dependent
        .Param(0, QStringLiteral("0"), -1)   // 6: signed integer
        .Param(0, QStringLiteral("0"), 5);   // 7: a scale that is no power of ten
    Drive d(model.Name(), COMM_TYPE_SERIAL);
    CMachine& m = d.machine;

    // A comma-decimal locale must change nothing.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the string returned by setlocale may be overwritten by the next
    // call.
    const std::string saved = old ? old : "C";
    // If this locale is not installed, setlocale returns null and changes nothing; the Qt default
    // set below still uses the decimal comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Hexadecimal display affects whole numbers only: index 2 changes from 255 to 0x00FF, while
    // index 1 with two decimals still shows 0.05. Index 3 is hexadecimal even with the mode off.
    // Index 5 hides only the value 0xFFFF and shows 3 as it is, and the scale 5 of index 7 leaves
    // 12 unscaled.
    struct Case {
        int index;
        bool hex;
        uint16_t raw;
        const char* text;
    } cases[] = {
        {0, false, 0xFFC9, "-5.5"},  {1, false, 1234, "12.34"}, {2, false, 255, "255"},   {2, true, 255, "0x00FF"},
        {6, true, 0xFFFB, "0xFFFB"}, {6, false, 0xFFFB, "-5"},  {3, false, 26, "0x001A"}, {4, false, 7, "****"},
        {5, false, 0xFFFF, "****"},  {5, false, 3, "3"},        {7, false, 12, "12"},     {1, true, 5, "0.05"},
    };
    for (const Case& c : cases) {
        m.SetHexDisplay(c.hex);
        EXPECT_EQ(m.FormatValue(0, c.index, c.raw), QString::fromLatin1(c.text)) << c.index << " " << c.raw;
    }
    m.SetHexDisplay(false);
    // Parsing is checked while the German locale is still set: a dot must go on being the decimal
    // separator.
    EXPECT_DOUBLE_EQ(WToF(QStringLiteral("1.5")), 1.5);
    EXPECT_TRUE(CheckParameterValue(0, 1, QStringLiteral("1.5"), model.Name(), QStringLiteral("1.00"), -1).valid);

    // Both locales are process-wide and would affect later tests. The checks since the change are
    // all EXPECT, because a failing ASSERT would return before these lines.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(m.FormatValue(5, 0, 1), QString()); // no such parameter
}

TEST_F(MachineCore, StatusValuesAndRunStatesFollowTheModel)
{
    TestModel model(QStringLiteral("STATES"));
    model.Status(1).Status(-10).Status(100);
    Drive d(model.Name(), COMM_TYPE_SERIAL);
    {
        // The status words are shared with the drive's threads, so they are written under its
        // lock. The inner scope frees it before the texts are asked for.
        std::lock_guard<std::recursive_mutex> g(d.machine.Lock());
        d.machine.status[0] = 3;
        d.machine.status[1] = 0xFFF6;
        d.machine.status[2] = 1234;
    }
    EXPECT_EQ(d.machine.FormatStatusValue(0), QStringLiteral("3"));
    // 0xFFF6 is -10 as a signed word, and the scale -10 turns that into -1.0.
    EXPECT_EQ(d.machine.FormatStatusValue(1), QStringLiteral("-1.0"));
    EXPECT_EQ(d.machine.FormatStatusValue(2), QStringLiteral("12.34"));
    d.machine.SetHexDisplay(true);
    EXPECT_EQ(d.machine.FormatStatusValue(0), QStringLiteral("0x0003"));
    // A status value with decimals ignores the hexadecimal mode, just as a parameter does.
    EXPECT_EQ(d.machine.FormatStatusValue(2), QStringLiteral("12.34"));
    EXPECT_EQ(d.machine.RunStateText(), T("IDS_CMachine_str11"));

    // Built with the same status type as STATES, yet word 3 gives another text below than it did
    // above. Do not rename it: the expected texts go with this model name.
    TestModel dcdc(QStringLiteral("VQ610DCDC"));
    TestModel type2(QStringLiteral("TYPE2"), 2);
    struct Case {
        QString model;
        u16 word;
        // These two words matter for VQ7400 in state 2: the first one set selects the text ending
        // in _1, the second the one ending in _2, and with neither set the plain text is used.
        u16 pair0, pair1;
        QString key; // empty: the placeholder
    } cases[] = {
        {QStringLiteral("KV300"), 1, 0, 0, QStringLiteral("IDS_CMachine_str9")},
        {QStringLiteral("KV300"), 4, 0, 0, QStringLiteral("IDS_CMachine_str12")},
        {QStringLiteral("KV300"), 6, 0, 0, QString()},
        {QStringLiteral("VQ7400"), 2, 1, 0, QStringLiteral("IDS_CMachine_str10_1")},
        {QStringLiteral("VQ7400"), 2, 0, 1, QStringLiteral("IDS_CMachine_str10_2")},
        {QStringLiteral("VQ7400"), 2, 0, 0, QStringLiteral("IDS_CMachine_str10")},
        {QStringLiteral("uMPX"), 6, 0, 0, QStringLiteral("IDS_CMachineStatus_str6")},
        {QStringLiteral("uMPX"), 0, 0, 0, QString()},
        {QStringLiteral("VQ610DCDC"), 0, 0, 0, QStringLiteral("IDS_CMachineStatus_str8")},
        {QStringLiteral("VQ610DCDC"), 3, 0, 0, QStringLiteral("IDS_CMachine_str12")},
        {QStringLiteral("VQ610DCDC"), 5, 0, 0, QStringLiteral("IDS_CMachineStatus_str7")},
        {QStringLiteral("TYPE2"), 1, 0, 0, QStringLiteral("IDS_CMachine_str14")},
        {QStringLiteral("TYPE2"), 5, 0, 0, QStringLiteral("IDS_CMachine_str13")},
    };
    const QString versions[] = {QStringLiteral("1.00"), QStringLiteral("2.00")};
    for (const Case& c : cases) {
        // VQ7400 is tested in version 2.00 and the other models in 1.00. The ASSERT below stops
        // the test if such a pair is not in the list.
        const QString version = c.model == QLatin1String("VQ7400") ? versions[1] : versions[0];
        Drive drive(c.model, COMM_TYPE_SERIAL, version);
        ASSERT_TRUE(drive.machine.IsValid()) << c.model.toStdString();
        {
            std::lock_guard<std::recursive_mutex> g(drive.machine.Lock());
            drive.machine.status[0] = c.word;
            drive.machine.unitStatePair[0] = c.pair0;
            drive.machine.unitStatePair[1] = c.pair1;
        }
        const QString expected = c.key.isEmpty() ? GetUnknownValueText() : ModelText(c.key);
        // Without this check, a missing text could match an equally empty result and the
        // comparison would pass.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(drive.machine.RunStateText(), expected) << c.model.toStdString() << " " << c.word;
    }
}

TEST_F(MachineCore, TaskResultsAndFaultsHaveTexts)
{
    // The two models differ in their fault type, which decides the text of a code: 4 has its own
    // text with type 1 but only the general one with type 2.
    TestModel type1(QStringLiteral("FAULTS1"), 1, 1);
    type1.Alarm(5, QStringLiteral("Overvoltage")).Alarm(2, QStringLiteral("Overcurrent"));
    TestModel type2(QStringLiteral("FAULTS2"), 1, 2);
    Drive d1(type1.Name(), COMM_TYPE_SERIAL);
    Drive d2(type2.Name(), COMM_TYPE_SERIAL);
    EXPECT_EQ(d1.machine.ErrorText(100), T("IDS_CMachine_str24"));
    EXPECT_EQ(d1.machine.ErrorText(101), T("IDS_CMachine_str25"));
    EXPECT_EQ(d1.machine.ErrorText(102), T("IDS_CMachine_str26"));
    EXPECT_EQ(d1.machine.ErrorText(4), T("IDS_CMachine_str51"));
    EXPECT_EQ(d1.machine.ErrorText(18), T("IDS_CMachine_str60"));
    EXPECT_EQ(d2.machine.ErrorText(17), T("IDS_CMachine_str59"));
    // Codes without a text of their own still name the code.
    EXPECT_EQ(d1.machine.ErrorText(10), T("IDS_CMachine_str62").arg(10));
    EXPECT_EQ(d2.machine.ErrorText(4), T("IDS_CMachine_str62").arg(4));
    EXPECT_EQ(d2.machine.ErrorText(30), T("IDS_CMachine_str62").arg(30));

    // Fault names are found by fault number, not by row.
    EXPECT_EQ(d1.machine.FaultName(0), T("IDS_CMachine_str22"));
    EXPECT_EQ(d1.machine.FaultName(-3), T("IDS_CMachine_str22"));
    EXPECT_EQ(d1.machine.FaultName(2), QStringLiteral("Overcurrent"));
    EXPECT_EQ(d1.machine.FaultName(5), QStringLiteral("Overvoltage"));
    // Row 1 of the table exists and holds fault 2, but no row has the number 1. A lookup by row
    // would wrongly return Overcurrent here.
    EXPECT_EQ(d1.machine.FaultName(1), GetUnknownValueText());
    ASSERT_NE(d1.machine.FindAlarmItem(2), nullptr);
    EXPECT_EQ(d1.machine.FindAlarmItem(2)->faultrName, QStringLiteral("Overcurrent"));
    EXPECT_EQ(d1.machine.FindAlarmItem(3), nullptr);
}

TEST_F(MachineCore, RegistersFollowTheLinkKindAndTheStoreChecksItsArguments)
{
    TestModel model(QStringLiteral("REGS"));
    model.Param(1, QStringLiteral("1"), 1, 1, 5000)
        .Param(1, QStringLiteral("2"), 1, 1, 5001)
        .Param(2, QStringLiteral("3"), 1, 1, 5000);
    Drive serial(model.Name(), COMM_TYPE_SERIAL);
    Drive udp(model.Name(), COMM_TYPE_ETHERNET_UDP);
    EXPECT_EQ(serial.machine.IndexToAddress(1, 1), 5001);
    EXPECT_EQ(udp.machine.IndexToAddress(1, 1), 25001);
    EXPECT_EQ(serial.machine.IndexToAddress(1, 2), -1);
    // The result packs the group into the upper 16 bits and the index into the lower ones.
    // Register 5000 belongs to group 1 and to group 2, and the lower group is found, which gives
    // 0x10000.
    EXPECT_EQ(serial.machine.AddressToIndex(5000), 1 * 0x10000 + 0); // the first of two with that register
    EXPECT_EQ(udp.machine.AddressToIndex(25001), 1 * 0x10000 + 1);
    // 25001 exists only for the UDP link, so a serial drive does not know it.
    EXPECT_EQ(serial.machine.AddressToIndex(25001), -1);
    EXPECT_EQ(serial.machine.GetValueByAddress(5001), 2);
    // An unknown register reads as 0xFFFF, whereas GetValue returns 0 for a position outside the
    // table.
    EXPECT_EQ(serial.machine.GetValueByAddress(7), 0xFFFF);

    // Import files can carry any group: only 0..99 and 0..99 are stored.
    EXPECT_TRUE(serial.machine.SetValue(1, 1, 77));
    EXPECT_EQ(serial.machine.GetValue(1, 1), 77);
    EXPECT_FALSE(serial.machine.SetValue(255, 0, 1));
    EXPECT_FALSE(serial.machine.SetValue(0, 100, 1));
    EXPECT_FALSE(serial.machine.SetValue(-1, 0, 1));
    EXPECT_EQ(serial.machine.GetValue(255, 0), 0);
    EXPECT_EQ(serial.machine.GetValue(0, -1), 0);
    const auto changed = sink.Of(WM_MACHINE_VALUE_CHANGED);
    // One message for four calls of SetValue: the three refused ones must not announce a change.
    // The size is asserted because the next lines use the first element.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].lParam, (1 << 24) | (1 << 16) | 1);
    EXPECT_EQ(changed[0].serial, serial.machine.GetSerial());
    // Each drive has a serial number of its own, so a receiver can tell which one a message came
    // from.
    EXPECT_NE(serial.machine.GetSerial(), udp.machine.GetSerial());
    // The group was saved.
    EXPECT_EQ(serial.folder.File()->GetConfig(1, 1), 77);
}

TEST_F(MachineCore, ReadRunsCoverConsecutiveRegistersOnlyAndFitOneRequest)
{
    TestModel model(QStringLiteral("RUNS"));
    // Forty consecutive registers are more than two full serial requests of 16 but fit into a
    // single UDP request of up to 100.
    for (int i = 0; i < 40; ++i)
        model.Param(3, QStringLiteral("0"), 1); // registers 1300..1339
    model.Param(4, QStringLiteral("0"), 1, 1, 2000).Param(4, QStringLiteral("0"), 1, 1, 2001);
    model.Param(4, QStringLiteral("0"), 1, 3, 2002); // hidden: not read, splits the run
    model.Param(4, QStringLiteral("0"), 1, 1, 2003).Param(4, QStringLiteral("0"), 1, 1, 2010); // a gap
    model.Param(4, QStringLiteral("0"), 1, 1, 2011);
    for (int i = 0; i < 100; ++i)
        model.Param(5, QStringLiteral("0"), 1); // one UDP request exactly

    // Rebuilds the runs of the whole machine and picks out one group as pairs of first register
    // and count, in the order in which they were built.
    auto runsOf = [](CMachine& m, int group) {
        std::vector<std::pair<int, int>> out;
        m.BuildReadRuns();
        for (const tagReadRun& r : m.GetReadRuns())
            if (r.group == group)
                out.push_back({r.start, r.count});
        return out;
    };
    using Runs = std::vector<std::pair<int, int>>;
    Drive serial(model.Name(), COMM_TYPE_SERIAL);
    Drive udp(model.Name(), COMM_TYPE_ETHERNET_UDP);
    EXPECT_EQ(runsOf(serial.machine, 3), (Runs{{1300, 16}, {1316, 16}, {1332, 8}}));
    // The start is the register of the link kind, hence 21300 and not 1300.
    EXPECT_EQ(runsOf(udp.machine, 3), (Runs{{21300, 40}}));
    // The hidden 2002 ends the first run although 2003 follows it directly in number, and the gap
    // up to 2010 ends the second.
    EXPECT_EQ(runsOf(serial.machine, 4), (Runs{{2000, 2}, {2003, 1}, {2010, 2}}));
    EXPECT_EQ(runsOf(udp.machine, 5), (Runs{{21500, 100}}));
    // 100 registers make six runs of 16 and one of 4.
    EXPECT_EQ(runsOf(serial.machine, 5).size(), 7u);
}

TEST_F(MachineCore, HiddenModeIsProgramWideAndSaidOnceAChange)
{
    Drive kv(QStringLiteral("KV300"), COMM_TYPE_SERIAL);
    // Outside hidden mode the model's factory group is the one kept hidden; with the mode on, the
    // result is -1 for no group.
    const int factory = kv.machine.GetModelRow()->factoryGroup;
    EXPECT_EQ(kv.machine.GetHiddenGroup(), factory);
    SetHiddenParamMode(true);
    SetHiddenParamMode(true);
    EXPECT_EQ(kv.machine.GetHiddenGroup(), -1);
    // The mode outlives this test because it belongs to the whole program, so it has to be off
    // again at the end.
    SetHiddenParamMode(false);
    EXPECT_EQ(kv.machine.GetHiddenGroup(), factory);
    const auto changes = sink.Of(WM_HIDDEN_GROUP_CHANGED);
    // Three calls but two changes, since repeating the current mode sends nothing. The messages
    // name no machine because the mode concerns them all.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].machine, nullptr);
}

TEST_F(MachineCore, DriveWithoutItsModelHasNoThreadsAndNoValues)
{
    CMachine unknown(QStringLiteral("NOSUCHMODEL"), QStringLiteral("1.00"));
    EXPECT_FALSE(unknown.IsValid());
    // The model name exists here but not in this version; both have to match for a valid machine.
    CMachine wrongVersion(QStringLiteral("KV300"), QStringLiteral("9.99"));
    EXPECT_FALSE(wrongVersion.IsValid());
    unknown.Stop();
    // Stop must also be harmless, even twice, on a machine that never became valid.
    unknown.Stop();
}

TEST_F(MachineCore, StopEndsBothThreadsAndASecondStopWaitsForNothing)
{
    Drive kv(QStringLiteral("KV300"), COMM_TYPE_SERIAL);
    kv.machine.Stop();
    // No time is measured: if this call waited for a thread that has already ended, the test would
    // hang here instead of failing.
    kv.machine.Stop();
    // Disconnecting a drive that never connected says so once, and keeps no channel.
    EXPECT_EQ(kv.machine.GetConnState(), MACHINE_STATE_DISCONNECTED);
    EXPECT_EQ(kv.machine.GetCommuManage(), nullptr);
}

TEST_F(MachineCore, ConfigurationFileInItsThreeStates)
{
    TestModel model(QStringLiteral("CONFIG"));
    model.Param(0, QStringLiteral("1.5"), 10).Param(0, QStringLiteral("7"), 1).Param(2, QStringLiteral("3"), 1);
    const QString version = QStringLiteral("1.00");
    // The file carries the model and version it was written for, here CONFIG_1.00. LoadConfig
    // compares this text to decide between loading the values and starting again.
    const std::string type = model.Name().toStdString() + "_" + version.toStdString();

    // Empty file: the defaults go into the file; the table keeps the construction defaults.
    {
        Drive d(model.Name(), COMM_TYPE_SERIAL);
        d.machine.LoadConfig(model.Name(), version);
        EXPECT_EQ(d.folder.File()->GetConfigType(), type);
        // The file holds raw values like the table: 1.5 with scale 10 is stored as 15.
        EXPECT_EQ(d.folder.File()->GetConfig(0, 0), 15);
        EXPECT_EQ(d.folder.File()->GetConfig(2, 0), 3);
        EXPECT_EQ(d.machine.GetValue(0, 0), 15);
        EXPECT_EQ(d.machine.GetValue(0, 1), 7);

        // Same type: the stored values are loaded.
        d.machine.SetValue(0, 1, 42);
        // SetValue also writes to the file, so a second machine given the same file can read the
        // changes back.
        d.machine.SetValue(2, 0, 43);
        CMachine again(model.Name(), version);
        // The file has to be set before LoadConfig, which works on it.
        again.SetConverterFile(d.folder.File());
        again.LoadConfig(model.Name(), version);
        EXPECT_EQ(again.GetValue(0, 1), 42);
        EXPECT_EQ(again.GetValue(2, 0), 43);
        // This value was not changed, so it comes back as the default written by the first load.
        EXPECT_EQ(again.GetValue(0, 0), 15);

        // Another model's file: file and table both start again from this model's defaults.
        d.folder.File()->SetConfigType("KV300_100");
        CMachine other(model.Name(), version);
        // The file still holds 42 and 43 at this point, but under the type of another model. The
        // checks below prove that neither value gets into the new table or stays in the file.
        other.SetConverterFile(d.folder.File());
        other.LoadConfig(model.Name(), version);
        EXPECT_EQ(d.folder.File()->GetConfigType(), type);
        EXPECT_EQ(other.GetValue(0, 1), 7);
        EXPECT_EQ(other.GetValue(2, 0), 3);
        EXPECT_EQ(d.folder.File()->GetConfig(0, 1), 7);
        EXPECT_EQ(d.folder.File()->GetConfig(2, 0), 3);
    }
}

TEST(LimitTexts, HexDigitsCountsAndHexTexts)
{
    EXPECT_EQ(HexDigitValue(QLatin1Char('a')), 10);
    EXPECT_EQ(HexDigitValue(QLatin1Char('F')), 15);
    EXPECT_EQ(HexDigitValue(QLatin1Char('7')), 7);
    EXPECT_EQ(HexDigitValue(QLatin1Char('g')), -1);
    // An empty text gives -1 and not a count of 0, so callers have to treat it separately.
    EXPECT_EQ(CountChar(QString(), QLatin1Char('-')), -1);
    EXPECT_EQ(CountChar(QStringLiteral("1-2-"), QLatin1Char('-')), 2);
    EXPECT_EQ(ParseHexText(QStringLiteral("0x1A")), 26);
    EXPECT_EQ(ParseHexText(QStringLiteral("0x")), 0);
    EXPECT_EQ(ParseHexText(QStringLiteral("0x1G")), -1);
    // The first two characters are skipped without being compared with 0x: what remains is 10,
    // which is 16 in hexadecimal.
    EXPECT_EQ(ParseHexText(QStringLiteral("ab10")), 16);
    EXPECT_EQ(CMachine::ParseOptionNumber(QStringLiteral("12:Run")), 12);
    // The full-width colon U+FF1A ends the number just like the plain one. Without a colon,
    // without digits or with another character before the colon, the result is -1.
    EXPECT_EQ(CMachine::ParseOptionNumber(QStringLiteral("3\uFF1AStop")), 3);
    EXPECT_EQ(CMachine::ParseOptionNumber(QStringLiteral("12")), -1);
    EXPECT_EQ(CMachine::ParseOptionNumber(QStringLiteral("1a:x")), -1);
    EXPECT_EQ(CMachine::ParseOptionNumber(QStringLiteral(":x")), -1);
    EXPECT_EQ(WToI(QStringLiteral("  -42abc")), -42);
    // A number too large for an int stops at the largest one and does not wrap around.
    EXPECT_EQ(WToI(QStringLiteral("99999999999")), 2147483647);
    // Leading spaces are skipped, the exponent is applied and reading stops at the x: -1.25 times
    // 10 is -12.5.
    EXPECT_DOUBLE_EQ(WToF(QStringLiteral(" -1.25e1x")), -12.5);
    EXPECT_DOUBLE_EQ(WToF(QStringLiteral("0x10")), 16.0);
    EXPECT_DOUBLE_EQ(WToF(QStringLiteral("x")), 0.0);
}

TEST_F(MachineCore, TypedValuesAreCheckedByKindAndLimits)
{
    TestModel model(QStringLiteral("LIMITS"));
    model
        .Param(1, QStringLiteral("0"), 10, 1, -1, QStringLiteral("-5"), QStringLiteral("100"))     // P01.00 decimal
        .Param(1, QStringLiteral("0"), 1, 2, -1, QStringLiteral("16"), QStringLiteral("4095"))     // P01.01 hexadecimal
        .Param(1, QStringLiteral("0"), 1, 0)                                                       // P01.02 options
        .Param(1, QStringLiteral("0"), 1, 1, -1, QStringLiteral("P01.00"), QStringLiteral("100")); // P01.03 named
    // The extra group lies outside the numbered groups, so its parameters are reached by register,
    // with -1 for group and index. Find can be dereferenced because the TestModel above has just
    // created this entry.
    CFunCodeGroup& extra = GetMachineConfigList()->Find(model.Name(), QStringLiteral("1.00"))->extraGroup;
    extra.AddParameter(7000, 7000, 0, QStringLiteral("e"), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("10"), QStringLiteral("-"), 10, 0, 0, 1);
    const QString v = QStringLiteral("1.00");
    struct Case {
        int group, index;
        const char* text;
        int address;
        bool valid;
        bool named;
    } cases[] = {
        {1, 0, "50", -1, true, false},       {1, 0, "100", -1, true, false},     {1, 0, "100.01", -1, false, false},
        {1, 0, "-5", -1, true, false},       {1, 0, "-0.5", -1, true, false},    {1, 0, "3.", -1, true, false},
        {1, 0, "", -1, true, false},         {1, 0, "-.5", -1, false, false},    {1, 0, ".5", -1, false, false},
        {1, 0, "1.2.3", -1, false, false},   {1, 0, "--1", -1, false, false},    {1, 0, "-6", -1, false, false},
        {1, 1, "0x00ff", -1, true, false},   {1, 1, "00FF", -1, false, false},   {1, 1, "0X  1F", -1, true, false},
        {1, 1, "0x0F", -1, false, false},    {1, 1, "0x1000", -1, false, false}, {1, 1, "0x1G", -1, false, false},
        {1, 2, "anything", -1, true, false}, {1, 3, "150", -1, false, true},     {1, 3, "50", -1, true, true},
        {1, 4, "1", -1, false, false},       {100, 0, "1", -1, false, false},    {-1, -1, "5", 7000, true, false},
        {-1, -1, "11", 7000, false, false},  {-1, -1, "5", 7001, false, false},
    };
    for (const Case& c : cases) {
        const tagLimitValue r =
            CheckParameterValue(c.group, c.index, QString::fromLatin1(c.text), model.Name(), v, c.address);
        EXPECT_EQ(r.valid, c.valid) << c.group << "." << c.index << " '" << c.text << "'";
        // Set when a limit is given as the name of a parameter, as the minimum of P01.03 is,
        // whether or not the value was accepted.
        EXPECT_EQ(r.limitIsParam, c.named) << c.group << "." << c.index << " '" << c.text << "'";
        // The typed text comes back unchanged even when it is refused.
        EXPECT_EQ(r.newText, QString::fromLatin1(c.text));
    }
    EXPECT_FALSE(CheckParameterValue(1, 0, QStringLiteral("1"), QStringLiteral("NOSUCHMODEL"), v, -1).valid);
}
