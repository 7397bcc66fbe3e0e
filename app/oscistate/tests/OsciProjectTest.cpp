// The oscilloscope's channel rules and drive files against a real temporary project of four drives
// of the shipped models (no drive answers: the links lead nowhere): seating each drive's signal
// table, filling a channel from a signal row with its conversion data, the drop rules, binding the
// channels of a file to the project, renumbering after a deletion, and the scale and range files.
#include "MachineManager.h"
#include "MachineTestSupport.h"
#include "OsciChannelRules.h"
#include "OsciDriveFiles.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>
#include <vector>

using namespace machinetest;

namespace {

// Builds the record of a KV300 on a serial link. Port and station tell the drives apart, so A and
// B can share port 61 as stations 1 and 2, while D has port 62 and version 1.10.
tagConverterInfo SerialDrive(const std::string& name, int com, int station, const std::string& version = "1.00")
{
    tagConverterInfo r = Record("KV300", version, COMM_TYPE_SERIAL, name);
    r.nComPort = com;
    r.nStation = station;
    r.nBaud = 19200;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

// Builds the record of the one drive with another model and link type, which lets the tests tell
// serial signal rows from Ethernet ones.
tagConverterInfo UdpDrive(const std::string& name)
{
    tagConverterInfo r = Record("VQ7400", "2.00", COMM_TYPE_ETHERNET_UDP, name);
    r.dwIP = static_cast<int32_t>(Ip("127.0.0.99"));
    r.nDataPort = 0;
    r.nOsciPort = 0;
    return r;
}

// The rows of a channel list.
class ListRows : public IOsciChannelRows {
public:
    int GetRowCount() const override { return static_cast<int>(data.size()); }
    std::uint32_t GetRowData(int row) const override { return data[static_cast<size_t>(row)]; }
    // Notes the index before erasing. Each noted index therefore refers to the list as it stood at
    // that moment, and the order of the notes is the order of removal.
    void DeleteRow(int row) override
    {
        deleted.push_back(row);
        data.erase(data.begin() + row);
    }
    void Add(int channel)
    {
        // Packs the signal row into the high 16 bits and the channel into the low ones: channel 1
        // on row 3 gives 0x00030001. The channel must be filled before it is added, since its row
        // is read here.
        data.push_back(static_cast<std::uint32_t>((GetOsciChannelSet()->aChannel[channel].nRow << 16) | channel));
    }
    std::vector<std::uint32_t> data;
    std::vector<int> deleted;
};

// The channel set and the slot table are globals that outlive a test, and they are cleared
// separately because ResetAll is called on the channel set alone.
void ClearOsciState()
{
    GetOsciChannelSet()->ResetAll();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        GetOsciChannelSlots()[s] = {};
}

// Copies the slot codes in slot order, so one comparison checks both which codes are registered
// and where they sit. An empty slot shows as 0.
std::vector<std::int64_t> SlotCodes()
{
    std::vector<std::int64_t> out;
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        out.push_back(GetOsciChannelSlots()[s].nCode);
    return out;
}

// The drive is counted from 1 here, while Assign and Drive count from 0: the first signal of drive
// B (index 1) has the code Code(2, 0, 0).
std::int64_t Code(int drive, int bit, int row) { return MakeOsciSlotCode(drive, bit, row); }

} // namespace

// Sets up a project of four drives, A to D, each with its signal table seated. A and B have the
// same model, version and link type, C is the UDP drive, and D differs from A and B in its
// version. Tests fill channels through Assign and then compare the global channels and slots,
// which are cleared at both ends.
class OsciProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShippedModels();
        // Points both serial ports at paths that do not exist. This has to happen before the
        // project is made, because its drives carry these port numbers.
        for (int p : {61, 62})
            setenv(("KIVORA_COM" + std::to_string(p)).c_str(), ("/nonexistent/kivora-tty" + std::to_string(p)).c_str(),
                   1);
        ClearOsciState();
        const std::vector<tagConverterInfo> records = {SerialDrive("A", 61, 1), SerialDrive("B", 61, 2), UdpDrive("C"),
                                                       SerialDrive("D", 62, 1, "1.10")};
        // The first record comes in with the new project; the other three are added after it, so
        // index k follows the order of the records.
        ASSERT_TRUE(list->NewProject(Folder(), QStringLiteral("Osci"), &records[0]));
        for (size_t i = 1; i < records.size(); ++i)
            ASSERT_TRUE(list->AddMachine(&records[i]));
        // Seats the tables once all four drives are in the project; the tests read them through
        // Table(k), which would otherwise have nothing to show.
        for (int k = 0; k < list->GetMachineCount(); ++k)
            SeatSignalTable(Drive(k));
    }
    void TearDown() override
    {
        list->CloseProject();
        ClearOsciState();
    }

    QString Folder() const { return QString::fromStdString(dir.path().string()); }
    CMachine* Drive(int k) const { return list->GetMachine(k); }
    // Gives whatever table the drive uses at the moment, shared or its own, so a test must ask
    // again after a call that may have replaced it.
    const tagSignalTable* Table(int k) const { return GetSeatedSignalTable(Drive(k)); }
    tagOsciChannel& Channel(int i) const { return GetOsciChannelSet()->aChannel[i]; }
    // Fills channel b from row of drive k, as a fault-waveform upload does.
    void Assign(int k, int row, int b)
    {
        // The signal is looked up by its register, not by its row number, so the channel can end
        // up on an earlier row with the same register. A failed ASSERT leaves only this helper;
        // the printed drive and row show which call it was.
        ASSERT_TRUE(AssignChannelFromSignal(static_cast<unsigned char>(k), Table(k)->items[row].sigCode, b))
            << k << "/" << row;
        // Counted by hand; the totals in the drop tests rest on it. Three assigned channels and
        // one dropped must leave 2.
        ++GetOsciChannelSet()->nChannelCount;
    }

    // Members are built in the order they are declared, so the settings file exists before
    // GetMachineManager is called for the last one.
    SettingsFile settings{{{"RETRY-CONNECT", "FALSE"}, {"FUNCODE-TIME", "0"}, {"COM-TIME_OUT", "100"}}};
    RecordingSink sink;
    TempDir dir;
    CMachineManager* list = GetMachineManager();
};

// --- the drives' tables ---

TEST_F(OsciProjectTest, EachDriveIsSeatedWithItsLinksRowsSharedUntilItsOwnCopyIsMade)
{
    const CFunCodeData* kv = GetMachineConfigList()->Find(QStringLiteral("KV300"), QStringLiteral("1.00"));
    const CFunCodeData* vq = GetMachineConfigList()->Find(QStringLiteral("VQ7400"), QStringLiteral("2.00"));
    ASSERT_TRUE(kv && vq);
    // Compares addresses, not contents: A and B must use the very same rows of their model, and C
    // the Ethernet rows of its own.
    EXPECT_EQ(Table(0), kv->comSignals.get());
    EXPECT_EQ(Table(1), kv->comSignals.get());
    EXPECT_EQ(Table(2), vq->ethSignals.get());

    // A channel of A follows its row into A's own copy; B keeps the model's rows.
    Assign(0, 3, 0);
    // Asking for a writable table gives A its own copy. The channel assigned before that must
    // follow to row 3 of the copy, or it would go on reading the shared row and never see the 123
    // set below.
    tagSignalTable* own = GetWritableSignalTable(Drive(0));
    ASSERT_NE(own, kv->comSignals.get());
    EXPECT_EQ(Table(0), own);
    EXPECT_EQ(Table(1), kv->comSignals.get());
    EXPECT_EQ(Channel(0).pSignal, &own->items[3]);
    // A second request must return the same copy; a fresh one would lose earlier changes.
    EXPECT_EQ(GetWritableSignalTable(Drive(0)), own);
    own->items[3].maxVal = 123;

    // Seated again for the same link the drive keeps its copy.
    SeatSignalTable(Drive(0));
    EXPECT_EQ(Table(0), own);
    EXPECT_EQ(Table(0)->items[3].maxVal, 123);

    // Another kind of link takes the other rows afresh; the channel lets go of the old copy.
    tagConverterInfo udp = UdpDrive("A");
    // Only the link differs from A's old record: model and version are set back to those of A, so
    // the new rows come from the same model's Ethernet table.
    udp.strModel = "KV300";
    udp.strVersion = "1.00";
    list->ModifyMachineInfo(Drive(0), &udp); // false when the new link does not open: stored all the same
    ASSERT_EQ(Drive(0)->GetCommType(), COMM_TYPE_ETHERNET_UDP);
    SeatSignalTable(Drive(0));
    EXPECT_EQ(Table(0), kv->ethSignals.get());
    // The old copy is no longer in use, so a pointer into it must not stay in the channel.
    EXPECT_EQ(Channel(0).pSignal, nullptr);
    EXPECT_NE(Table(0)->items[3].maxVal, 123);
}

// --- filling a channel ---

TEST_F(OsciProjectTest, AssignChannelFromSignalFillsTheChannelFromTheFirstRowAndTakesTheFirstFreeSlot)
{
    // Drive index 1 is drive B, so the channel stores nDrive 2 and a name starting with "B\".
    // Channel 4 is chosen to show that channel and slot numbers are independent: the code goes
    // into slot 0.
    Assign(1, 0, 4);
    const tagOsciChannel& c = Channel(4);
    EXPECT_EQ(c.szName, QStringLiteral("B\\Set frequency"));
    EXPECT_EQ(c.szUnit, QStringLiteral("Hz"));
    EXPECT_EQ(c.sScale, 100);
    EXPECT_EQ(c.nRow, 0);
    EXPECT_EQ(c.nRangeMax, 40000);
    EXPECT_EQ(c.nRangeMin, 0);
    EXPECT_EQ(c.nKind, 0);
    EXPECT_EQ(c.sRadix, 10);
    EXPECT_EQ(c.nDrive, 2);
    EXPECT_EQ(c.nRegister, 12289);
    EXPECT_EQ(c.szModel, QStringLiteral("KV300"));
    EXPECT_EQ(c.szVersion, QStringLiteral("1.00"));
    EXPECT_EQ(c.nControlCode, 1);
    EXPECT_EQ(c.nConvert, 0);
    EXPECT_EQ(c.bCanInvert, 0);
    EXPECT_EQ(c.pSignal, &Table(1)->items[0]);
    EXPECT_EQ(c.nCommType, COMM_TYPE_SERIAL);
    EXPECT_EQ(c.bUsed, 1);
    EXPECT_EQ(c.crColor, GetOsciChannelSet()->crDefault[4]);
    EXPECT_EQ(c.bShown, 0);
    std::vector<std::int64_t> expected(OSCI_CHANNEL_COUNT, 0);
    // Drive 2, bit 0 and row 0 written out as a number, so that this check does not lean on
    // MakeOsciSlotCode.
    expected[0] = std::int64_t{2} << 24;
    EXPECT_EQ(SlotCodes(), expected);
    EXPECT_EQ(GetOsciChannelSlots()[0].nFlag, 0);

    // The UDP drive's rows, the drive given by the stream thread; the first of two rows with one
    // register wins.
    ASSERT_TRUE(AssignChannelFromSignal(Drive(2), 2, Table(2)->items[0].sigCode, 5));
    EXPECT_EQ(Channel(5).szName, QStringLiteral("C\\Output frequency"));
    EXPECT_EQ(Channel(5).nCommType, COMM_TYPE_ETHERNET_UDP);
    EXPECT_EQ(GetOsciChannelSlots()[1].nCode, Code(3, 0, 0));
    // Row 10 carries the same register as row 8. The search stops at the first match, so the
    // channel lands on row 8 with that row's kind.
    Assign(0, 10, 6);
    EXPECT_EQ(Channel(6).nRow, 8);
    EXPECT_EQ(Channel(6).nKind, 1);
}

TEST_F(OsciProjectTest, AssignChannelFromSignalWithoutAFreeSlotStillFillsTheChannel)
{
    // Fills the slots with codes of a drive 9 that the project does not have, so no slot is free
    // and none matches the new signal.
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        GetOsciChannelSlots()[s] = {Code(9, 0, s), 0};
    const std::vector<std::int64_t> before = SlotCodes();
    Assign(0, 2, 0);
    EXPECT_EQ(Channel(0).nRow, 2);
    EXPECT_EQ(Channel(0).bUsed, 1);
    EXPECT_EQ(SlotCodes(), before);
}

TEST_F(OsciProjectTest, AssignChannelFromSignalRefusesARegisterNoRowCarriesAndChangesNothing)
{
    // One call for each way to fail: register, drive, channel and table.
    struct Case {
        const char* what;
        int drive;
        int reg;
        int channel;
    };
    // Drive D loses its table for the last case.
    {
        // The table pointer is cleared under the machine's lock, as other code may read it from
        // another thread.
        std::lock_guard<std::recursive_mutex> g(Drive(3)->Lock());
        Drive(3)->pSignalTable = nullptr;
    }
    for (const Case& k : {Case{"no row carries it", 0, 99999, 3}, Case{"no such drive", 9, 12290, 3},
                          Case{"no such channel", 0, 12290, OSCI_CHANNEL_COUNT}, Case{"no table", 3, 12290, 3}}) {
        SCOPED_TRACE(k.what);
        EXPECT_FALSE(AssignChannelFromSignal(static_cast<unsigned char>(k.drive), k.reg, k.channel));
        // Channel 3 is checked in the out-of-range case too, where nothing may have been written
        // to a neighbour either.
        EXPECT_EQ(Channel(3).bUsed, 0);
        EXPECT_TRUE(Channel(3).szName.isEmpty());
        EXPECT_EQ(Channel(3).nRow, OSCI_NO_ROW);
        EXPECT_EQ(SlotCodes(), std::vector<std::int64_t>(OSCI_CHANNEL_COUNT, 0));
    }
    // The overload that takes the machine directly must cope with a null pointer.
    EXPECT_FALSE(AssignChannelFromSignal(nullptr, 0, 12290, 3));
    SeatSignalTable(Drive(3));
    EXPECT_NE(Table(3), nullptr);
}

TEST_F(OsciProjectTest, AssignChannelFromSignalCutsTheNameTo99AndTheUnitTo7Units)
{
    tagSignalTable* t = GetWritableSignalTable(Drive(0));
    // With the prefix "A\" the name would have 152 characters. The cut applies to the whole, so 97
    // of the 150 letters remain.
    t->items[1].name = QString(150, QLatin1Char('n'));
    t->items[1].unit = QStringLiteral("abcdefghij");
    Assign(0, 1, 0);
    EXPECT_EQ(Channel(0).szName.size(), 99);
    EXPECT_TRUE(Channel(0).szName.startsWith(QStringLiteral("A\\nnn")));
    EXPECT_EQ(Channel(0).szUnit, QStringLiteral("abcdefg"));
}

// --- conversion data ---

TEST_F(OsciProjectTest, ConversionDataOfKinds0To6FromTheShippedRows)
{
    // One expected term: the group and index of the parameter it refers to, its scale, and a
    // factor that is compared only when hasFactor is set.
    struct Term {
        int group, index, scale;
        int hasFactor;
        float factor;
    };
    struct Case {
        const char* what;
        int drive;
        int row;
        int kind;  // the row's kind, changed when it differs from the shipped one
        bool sets; // kinds 1 to 6 derive; 0 and others leave the channel as it was
        float rated;
        int fullScale;
        std::vector<Term> terms;
    };
    // The output current row runs through kinds 4 to 7 so that only the kind changes. Its single
    // term stays the same for 4, 5 and 6, while the full scale goes from 0x4000 to 0x7FFF to
    // 0xB50.
    const std::vector<Case> cases = {
        {"kind 0: running frequency", 0, 1, 0, false, 0, 0, {}},
        {"kind 1: bus voltage, rated 537.4", 0, 4, 1, true, 537.4f, 0x1000, {}},
        {"kind 2: speed, two terms, the second with a factor",
         0,
         6,
         2,
         true,
         0,
         0x1000,
         {{2, 3, 1, 0, 0.0f}, {2, 2, 100, 1, 0.01f}}},
        {"kind 3: input voltage, rated 6000", 2, 4, 3, true, 6000.0f, 0x4000, {}},
        {"kind 4: output current", 0, 3, 4, true, 0, 0x4000, {{2, 5, 10, 1, 0.1f}}},
        {"kind 5: output current", 0, 3, 5, true, 0, 0x7FFF, {{2, 5, 10, 1, 0.1f}}},
        {"kind 6: output current", 0, 3, 6, true, 0, 0xB50, {{2, 5, 10, 1, 0.1f}}},
        {"kind 7: not a conversion", 0, 3, 7, false, 0, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Works on a copy, so changing the kind and the scale does not touch the table shared by A
        // and B.
        tagSignalItem row = Table(k.drive)->items[k.row];
        row.sigDataType = k.kind;
        row.preUnitScale = -1; // read as unsigned: 65535
        tagOsciChannel c;
        // Values no derivation gives. A field that still holds -1 afterwards was not written,
        // which is how kinds 0 and 7 are shown to leave the channel alone.
        c.fRated = -1.0f;
        c.nFullScale = -1;
        c.nRatedScale = -1;
        DeriveConversionData(c, row, Drive(k.drive));
        if (!k.sets) {
            EXPECT_EQ(c.fRated, -1.0f);
            EXPECT_EQ(c.nFullScale, -1);
            EXPECT_EQ(c.nRatedScale, -1);
            EXPECT_EQ(c.pTermValue[0].nMachineSerial, 0u);
            continue;
        }
        EXPECT_EQ(c.nFullScale, k.fullScale);
        EXPECT_EQ(c.nRatedScale, 65535);
        // A rated value of 0 in the case table means that the kind has none, and the field must
        // still hold the -1 from above.
        EXPECT_EQ(c.fRated, k.rated == 0 ? -1.0f : k.rated);
        for (size_t t = 0; t < k.terms.size(); ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(c.pTermValue[t].nMachineSerial, Drive(k.drive)->GetSerial());
            EXPECT_EQ(c.pTermValue[t].nGroup, k.terms[t].group);
            EXPECT_EQ(c.pTermValue[t].nIndex, k.terms[t].index);
            EXPECT_EQ(c.nTermScale[t], k.terms[t].scale);
            EXPECT_EQ(c.bTermFactor[t], k.terms[t].hasFactor);
            if (k.terms[t].hasFactor) {
                EXPECT_FLOAT_EQ(c.fTermFactor[t], k.terms[t].factor);
            }
        }
        // The entry behind the last expected term must be unused, which a serial of 0 shows. For a
        // kind without terms that is entry 0.
        EXPECT_EQ(c.pTermValue[k.terms.size()].nMachineSerial, 0u);
    }
}

TEST_F(OsciProjectTest, TermsReadTheDrivesStoredValueWhileTheDriveExists)
{
    Assign(0, 3, 0); // output current: P02.05 * 0.1
    ASSERT_TRUE(Drive(0)->SetValue(2, 5, 150));
    std::uint16_t v = 0;
    ASSERT_TRUE(ReadOsciTermValue(Channel(0).pTermValue[0], &v));
    EXPECT_EQ(v, 150);
    // The signal has one term only, so the second reference names no drive and reading it fails.
    EXPECT_FALSE(ReadOsciTermValue(Channel(0).pTermValue[1], &v));
    // The term refers to its drive by serial number. Once the drive is deleted the lookup finds
    // nothing and the read reports false.
    ASSERT_TRUE(list->DeleteMachine(Drive(0)));
    EXPECT_FALSE(ReadOsciTermValue(Channel(0).pTermValue[0], &v));
}

TEST_F(OsciProjectTest, RefreshConversionTermsDerivesEveryUsedChannelAgain)
{
    Assign(1, 3, 0);
    tagOsciChannel& c = Channel(0);
    const tagOsciTermRef term = c.pTermValue[0];
    // Wipes the derived fields by hand; the row and the drive stay in the channel, and these are
    // what the refresh has to work from.
    c.pTermValue[0] = {};
    c.nFullScale = 0;
    c.nTermScale[0] = 0;
    // A used channel whose drive or row is gone is left alone.
    Channel(1).bUsed = 1;
    Channel(1).nDrive = 9;
    Channel(2).bUsed = 1;
    Channel(2).nDrive = 1;
    Channel(2).nRow = OSCI_NO_ROW;
    RefreshConversionTerms();
    EXPECT_EQ(c.pTermValue[0].nMachineSerial, term.nMachineSerial);
    EXPECT_EQ(c.pTermValue[0].nIndex, 5);
    // Derived from the kind the row was shipped with. The same row gives 0x4000 in the test above
    // only because its kind was changed to 4 there.
    EXPECT_EQ(c.nFullScale, 0x1000);
    EXPECT_EQ(c.nTermScale[0], 10);
    EXPECT_EQ(Channel(2).nFullScale, 0);
}

// --- drop rules ---

TEST_F(OsciProjectTest, DropOrphanChannelsRemovesAChannelWhoseDriveNoLongerMatchesWithItsRowAndSlot)
{
    // Each case changes one property of a matching channel, so a failure names the rule that was
    // not applied.
    struct Case {
        const char* what;
        void (*spoil)(tagOsciChannel&);
    };
    const Case cases[] = {
        {"renamed drive", [](tagOsciChannel& c) { c.szName = QStringLiteral("Z\\Running frequency"); }},
        {"no backslash", [](tagOsciChannel& c) { c.szName = QStringLiteral("BRunning frequency"); }},
        {"case difference", [](tagOsciChannel& c) { c.szName = QStringLiteral("b\\Running frequency"); }},
        {"drive 128", [](tagOsciChannel& c) { c.nDrive = 128; }},
        {"other link type", [](tagOsciChannel& c) { c.nCommType = COMM_TYPE_ETHERNET_UDP; }},
        {"other version", [](tagOsciChannel& c) { c.szVersion = QStringLiteral("1.10"); }},
    };
    // Runs each case with and without a channel list, since the channels and slots must end up the
    // same when there are no rows to delete.
    for (bool withList : {true, false}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (withList ? " (list)" : " (no list)"));
            // The cases share the fixture's project, so the channels and slots of the previous
            // round have to go first.
            ClearOsciState();
            Assign(0, 0, 2); // the keeper: channel 2, slot 0
            Assign(1, 1, 0); // the orphan: channel 0, slot 1
            Assign(2, 1, 1); // another keeper: channel 1, slot 2
            k.spoil(Channel(0));
            // The orphan's slot holds its code, whatever the spoiling changed.
            GetOsciChannelSlots()[1].nCode = GetOsciChannelSet()->ChannelCode(0);
            ListRows rows;
            // The orphan is put in list row 0, ahead of the keepers, so its removal shifts both of
            // them.
            for (int ch : {0, 2, 1})
                rows.Add(ch);
            // Taken before the drop, because erasing a row moves the entries in the list.
            const std::uint32_t keeperRows[] = {rows.data[1], rows.data[2]};
            DropOrphanChannels(withList ? &rows : nullptr);
            EXPECT_EQ(Channel(0).bUsed, 0);
            // A dropped channel goes back to its reset state, which is not all zeros.
            EXPECT_EQ(Channel(0).nKind, 3);
            EXPECT_EQ(Channel(0).sRadix, 10);
            EXPECT_EQ(Channel(2).szName, QStringLiteral("A\\Set frequency"));
            EXPECT_EQ(Channel(1).bUsed, 1);
            EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 2);
            std::vector<std::int64_t> expected(OSCI_CHANNEL_COUNT, 0);
            // The keepers stay in slots 0 and 2 and the orphan's slot 1 becomes empty; slots are
            // not moved up to close the gap.
            expected[0] = Code(1, 0, 0);
            expected[2] = Code(3, 0, 1);
            EXPECT_EQ(SlotCodes(), expected);
            if (withList) {
                EXPECT_EQ(rows.deleted, std::vector<int>{0});
                EXPECT_EQ(rows.data, (std::vector<std::uint32_t>{keeperRows[0], keeperRows[1]}));
            }
        }
    }
}

TEST_F(OsciProjectTest, DropDriveChannelsRemovesTheDrivesChannelsAndTheSlotsHoldingTheirCodes)
{
    Assign(0, 0, 2); // A: channel 2, slot 0
    Assign(1, 1, 0); // B: channel 0, slot 1
    Assign(0, 2, 1); // A: channel 1, slot 2
    Assign(2, 0, 3); // C: channel 3, slot 3
    ListRows rows;
    for (int ch : {2, 0, 1, 3})
        rows.Add(ch);
    // No drive given means nothing is dropped, so the four rows must still be there.
    DropDriveChannels(&rows, nullptr);
    EXPECT_EQ(rows.GetRowCount(), 4);
    DropDriveChannels(&rows, Drive(0));
    // A's channels 2 and 1 sit in list rows 0 and 2. Row 2 goes first, so the index of the other
    // is still right when its turn comes; the other way round it would have become 1.
    EXPECT_EQ(rows.deleted, (std::vector<int>{2, 0}));
    EXPECT_EQ(rows.GetRowCount(), 2);
    EXPECT_EQ(Channel(2).bUsed, 0);
    EXPECT_EQ(Channel(1).bUsed, 0);
    EXPECT_EQ(Channel(0).bUsed, 1);
    EXPECT_EQ(Channel(3).bUsed, 1);
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 2);
    std::vector<std::int64_t> expected(OSCI_CHANNEL_COUNT, 0);
    expected[1] = Code(2, 0, 1);
    expected[3] = Code(3, 0, 0);
    EXPECT_EQ(SlotCodes(), expected);
}

// --- binding the channels of a file ---

TEST_F(OsciProjectTest, RebindChannelsFindsEachChannelsDriveAndRegistersEachCodeOnce)
{
    // A channel as a file would give it. storedDrive is the number it arrives with and
    // expectedDrive the one it must have afterwards; where the two are equal, no drive matches and
    // the number stays.
    struct FileChannel {
        const char* name;
        int commType;
        const char* model;
        const char* version;
        int row, bit, storedDrive;
        int expectedDrive;
    };
    const FileChannel channels[] = {
        {"B\\Running frequency", COMM_TYPE_SERIAL, "KV300", "1.00", 1, 0, 9, 2},
        {"B\\Running frequency", COMM_TYPE_SERIAL, "KV300", "1.00", 1, 0, 9, 2}, // the same signal again
        {"C\\Set frequency", COMM_TYPE_ETHERNET_UDP, "VQ7400", "2.00", 1, 0, 0, 3},
        {"A\\S2 terminal", COMM_TYPE_SERIAL, "KV300", "1.00", 9, 1, 4, 1},
        {"Gone\\Running frequency", COMM_TYPE_SERIAL, "KV300", "1.00", 1, 0, 7, 7},
        {"D\\Running frequency", COMM_TYPE_SERIAL, "KV300", "1.00", 1, 0, 6, 6}, // D is of version 1.10
    };
    for (int i = 0; i < 6; ++i) {
        tagOsciChannel& c = Channel(i);
        c.szName = QString::fromLatin1(channels[i].name);
        c.nCommType = channels[i].commType;
        c.szModel = QString::fromLatin1(channels[i].model);
        c.szVersion = QString::fromLatin1(channels[i].version);
        c.nRow = channels[i].row;
        c.nBit = channels[i].bit;
        c.nDrive = channels[i].storedDrive;
        // A marker value. It is replaced by the drive's own state when a drive is found, and must
        // still be 42 for the channel of the drive "Gone".
        c.nConnState = 42;
        c.bUsed = 1;
    }
    GetOsciChannelSlots()[0] = {Code(1, 1, 9), 0}; // A's signal is registered already
    // The second round starts from channels that are already bound and must change nothing: no
    // code is registered twice and the drives' counts stay at 1.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RebindChannels();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Channel(i).nDrive, channels[i].expectedDrive) << i;
            if (channels[i].expectedDrive != channels[i].storedDrive) {
                EXPECT_EQ(Channel(i).nConnState, Drive(channels[i].expectedDrive - 1)->GetConnState()) << i;
            }
        }
        EXPECT_EQ(Channel(4).nConnState, 42);
        std::vector<std::int64_t> expected(OSCI_CHANNEL_COUNT, 0);
        expected[0] = Code(1, 1, 9);
        // Channels 0 and 1 carry the same signal and share one slot. It is slot 1, because slot 0
        // was taken before the call.
        expected[1] = Code(2, 0, 1);
        expected[2] = Code(3, 0, 1);
        EXPECT_EQ(SlotCodes(), expected);
        // A's signal was in the slot table beforehand, so it adds nothing to A's count, although
        // its channel is bound to drive 1.
        EXPECT_EQ(Drive(0)->osciChannelCount, 0);
        EXPECT_EQ(Drive(1)->osciChannelCount, 1);
        EXPECT_EQ(Drive(2)->osciChannelCount, 1);
        EXPECT_EQ(Drive(3)->osciChannelCount, 0);
    }
}

// --- deleting a drive ---

TEST_F(OsciProjectTest, DeletingDrive2Of4RenumbersTheLaterChannelsAndSlotsAndDropsItsOwn)
{
    // Channels and slots run in opposite order, so code that mixed up the two indexes would not
    // pass.
    Assign(0, 0, 3); // A: channel 3, slot 0
    Assign(1, 1, 2); // B: channel 2, slot 1
    Assign(2, 1, 1); // C: channel 1, slot 2
    Assign(3, 2, 0); // D: channel 0, slot 3
    // Channel 0 now stands for bit 1 of its row, so the code in slot 3 is set to match; otherwise
    // the later drop would not be dealing with a consistent pair.
    Channel(0).nBit = 1;
    tagChannelSlot* slotTable = GetOsciChannelSlots();
    slotTable[3].nCode = Code(4, 1, 2);
    slotTable[4] = {Code(4, 0, 5), 1}; // ticked, not yet listed
    // A ticked slot of the deleted drive without a channel; it has to be emptied by its drive
    // number alone.
    slotTable[5] = {Code(2, 0, 6), 1};
    // A channel of a drive far down a large project: renumbered without bound.
    Channel(4).bUsed = 1;
    Channel(4).nDrive = 200;
    ++GetOsciChannelSet()->nChannelCount;
    ListRows rows;
    for (int ch : {3, 2, 1, 0, 4})
        rows.Add(ch);

    // The flag is raised before the deletion and lowered only after the orphans are dropped, so it
    // spans the whole time in which channels and drives do not agree.
    SetDeletingDrives(true);
    ASSERT_TRUE(list->DeleteMachine(Drive(1)));
    // Takes the index the drive had, counted from 0. Channels count from 1, so drive 2 is the one
    // removed, 3 becomes 2 and 4 becomes 3.
    RenumberChannelsForDeletedDrive(1);
    EXPECT_EQ(Channel(3).nDrive, 1);
    // The deleted drive's channel is only marked at this point; removing it, with its list row, is
    // left to DropOrphanChannels.
    EXPECT_EQ(Channel(2).nDrive, OSCI_DRIVE_DELETED);
    EXPECT_EQ(Channel(1).nDrive, 2);
    EXPECT_EQ(Channel(0).nDrive, 3);
    EXPECT_EQ(Channel(4).nDrive, 199);
    std::vector<std::int64_t> expected(OSCI_CHANNEL_COUNT, 0);
    expected[0] = Code(1, 0, 0);
    // Slots 1 and 5 held codes of the deleted drive and are empty. The others keep their place,
    // with a drive number one lower.
    expected[2] = Code(2, 0, 1);
    expected[3] = Code(3, 1, 2);
    expected[4] = Code(3, 0, 5);
    EXPECT_EQ(SlotCodes(), expected);
    EXPECT_EQ(slotTable[4].nFlag, 1);

    // Seats the tables again before the drop and the pointer check at the end, both of which work
    // with the remaining drives under their new indexes.
    for (int k = 0; k < list->GetMachineCount(); ++k)
        SeatSignalTable(Drive(k));
    DropOrphanChannels(&rows);
    SetDeletingDrives(false);
    // Channel 4 sits in row 4 and channel 2 in row 1. The list is worked from the bottom up, so
    // the first removal does not shift the second. Channel 4 goes because the project has no drive
    // 199.
    EXPECT_EQ(rows.deleted, (std::vector<int>{4, 1}));
    EXPECT_EQ(Channel(2).bUsed, 0);
    EXPECT_EQ(Channel(4).bUsed, 0);
    for (int ch : {3, 1, 0})
        EXPECT_EQ(Channel(ch).bUsed, 1) << ch;
    EXPECT_EQ(GetOsciChannelSet()->nChannelCount, 3);
    EXPECT_EQ(SlotCodes(), expected);
    // The channels still point at their rows.
    EXPECT_EQ(Channel(1).pSignal, &Table(1)->items[1]);
}

// --- the scale and range files ---

namespace {

// The two values a file keeps for a row. The defaulted comparison lets whole vectors of rows be
// compared in one check.
struct RowValues {
    int a, b;
    bool operator==(const RowValues&) const = default;
};

} // namespace

// Adds what the scale and range files have in common, so one test body can run for both of them on
// the project of the base fixture.
class OsciDriveFileTest : public OsciProjectTest {
protected:
    // Describes one of the two files through plain function pointers; the lambdas that fill get
    // and set capture nothing and can therefore be converted to them.
    struct Kind {
        const char* file;
        const char* magic;
        bool (*save)(int);
        OsciFileResult (*load)(CMachine*);
        RowValues (*get)(const tagSignalItem&);
        void (*set)(tagSignalItem&, RowValues);
    };
    static Kind Scale()
    {
        return {OSCI_SCALE_FILE,
                OSCI_SCALE_MAGIC,
                SaveScaleFile,
                LoadScaleFileOf,
                [](const tagSignalItem& r) {
                    // Reads the radix as unsigned, the way the saver writes it, so the expected
                    // values can be given as they stand in the file.
                    return RowValues{r.unitScale, static_cast<std::uint16_t>(r.scaleBase)};
                },
                [](tagSignalItem& r, RowValues v) {
                    r.unitScale = static_cast<int16_t>(v.a);
                    r.scaleBase = static_cast<int16_t>(v.b);
                }};
    }
    static Kind Range()
    {
        return {OSCI_RANGE_FILE,
                OSCI_RANGE_MAGIC,
                SaveMaxMinFile,
                LoadMaxMinFileOf,
                [](const tagSignalItem& r) {
                    return RowValues{r.maxVal, r.minVal};
                },
                [](tagSignalItem& r, RowValues v) {
                    r.maxVal = v.a;
                    r.minVal = v.b;
                }};
    }
    std::filesystem::path FileOf(int k, const Kind& kind) const
    {
        // Builds the path from the drive's letter: index 0 gives "Osci/A/". This holds only while
        // the drives are named A to D in project order.
        return dir.path() / "Osci" / std::string(1, static_cast<char>('A' + k)) / kind.file;
    }
    std::vector<RowValues> Values(int k, const Kind& kind) const
    {
        std::vector<RowValues> out;
        const tagSignalTable* t = Table(k);
        for (int i = 0; i < t->count; ++i)
            out.push_back(kind.get(t->items[i]));
        return out;
    }
    // Gives drive k's own table n rows with the given values.
    void Rows(int k, const Kind& kind, const std::vector<RowValues>& values)
    {
        // Changes the row count and the values on the drive's own copy; doing so on the seated
        // table could alter the model's rows that other drives share.
        tagSignalTable* t = GetWritableSignalTable(Drive(k));
        t->count = static_cast<int>(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            kind.set(t->items[i], values[i]);
    }
};

TEST_F(OsciDriveFileTest, TheScaleFileOfThreeRowsIsWrittenByteForByteAndReadBack)
{
    const Kind kind = Scale();
    EXPECT_EQ(OsciDriveFilePath(Drive(0), OSCI_SCALE_FILE), Folder() + QStringLiteral("/Osci/A/OsSCaleHex.osh"));
    const std::vector<RowValues> values = {{-10, 10}, {1, 16}, {1, 16}};
    Rows(0, kind, values);
    ASSERT_TRUE(SaveScaleFile(0));
    EXPECT_EQ(ReadFile(FileOf(0, kind)), "ORVAsSCaleHex\r\n0,-10,10\r\n1,1,16\r\n2,1,16\r\n12345678\r\n");

    // Overwrites the rows with other values, so the ones found after loading must have come from
    // the file.
    Rows(0, kind, {{100, 10}, {100, 10}, {100, 10}});
    EXPECT_EQ(LoadScaleFileOf(Drive(0)), OsciFileResult::Applied);
    EXPECT_EQ(Values(0, kind), values);

    // Into a table of four rows it changes nothing.
    Rows(0, kind, {{5, 10}, {5, 10}, {5, 10}, {5, 10}});
    EXPECT_EQ(LoadScaleFileOf(Drive(0)), OsciFileResult::Refused);
    EXPECT_EQ(Values(0, kind), (std::vector<RowValues>(4, {5, 10})));
}

TEST_F(OsciDriveFileTest, TheRangeFileIsWrittenByteForByteAndReadBack)
{
    const Kind kind = Range();
    // A negative lower bound checks that the sign is written and parsed; the same column is
    // unsigned in the scale file.
    const std::vector<RowValues> values = {{4096, -4096}, {100, 0}, {1, 0}};
    Rows(0, kind, values);
    ASSERT_TRUE(SaveMaxMinFile(0));
    EXPECT_EQ(ReadFile(FileOf(0, kind)), "ORVAMaxMin\r\n0,4096,-4096\r\n1,100,0\r\n2,1,0\r\n12345678\r\n");
    Rows(0, kind, {{7, 7}, {7, 7}, {7, 7}});
    EXPECT_EQ(LoadMaxMinFileOf(Drive(0)), OsciFileResult::Applied);
    EXPECT_EQ(Values(0, kind), values);
}

TEST_F(OsciDriveFileTest, ADamagedFileLeavesTheTableUntouched)
{
    // ownMagic says that the lines bring their own first line, or none at all; otherwise the right
    // one is put in front.
    struct Case {
        const char* what;
        std::vector<std::string> lines; // after the magic line unless it is given
        bool ownMagic;
    };
    // The index cases place the negative number first, in the middle and last, to show that rows
    // read before it are not applied either. With one row more, "3,8,16" stands where the end line
    // is expected.
    const std::vector<Case> cases = {
        {"header with a trailing blank", {"@ ", "0,5,16", "1,6,16", "2,7,16", "12345678"}, true},
        {"negative index first", {"-1,5,16", "1,6,16", "2,7,16", "12345678"}, false},
        {"negative index in the middle", {"0,5,16", "-1,6,16", "2,7,16", "12345678"}, false},
        {"negative index last", {"0,5,16", "1,6,16", "-2,7,16", "12345678"}, false},
        {"one row fewer", {"0,5,16", "1,6,16", "12345678"}, false},
        {"one row more", {"0,5,16", "1,6,16", "2,7,16", "3,8,16", "12345678"}, false},
        {"no end line", {"0,5,16", "1,6,16", "2,7,16"}, false},
        {"end line with a trailing blank", {"0,5,16", "1,6,16", "2,7,16", "12345678 "}, false},
        {"empty file", {}, true},
    };
    for (const Kind& kind : {Scale(), Range()}) {
        SCOPED_TRACE(kind.file);
        const std::vector<RowValues> before = {{3, 10}, {4, 10}, {5, 10}};
        Rows(0, kind, before);
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            std::string text = k.ownMagic ? "" : std::string(kind.magic) + "\r\n";
            // Takes each line by value because it may be rewritten: a leading '@' stands for the
            // first line of the kind under test, so "@ " becomes that text with a blank behind it.
            for (std::string line : k.lines) {
                if (line.rfind('@', 0) == 0)
                    line = kind.magic + line.substr(1);
                text += line + "\r\n";
            }
            WriteFile(FileOf(0, kind), text);
            EXPECT_EQ(kind.load(Drive(0)), OsciFileResult::Refused);
            // Comparing all rows, not just the damaged one, shows that a file is applied as a
            // whole or not at all.
            EXPECT_EQ(Values(0, kind), before);
        }
        // Values go to rows by their position in the file, whatever index they carry.
        WriteFile(FileOf(0, kind), std::string(kind.magic) + "\r\n7,5,16\r\n1,6,16\r\n2,7,16\r\n12345678\r\n");
        EXPECT_EQ(kind.load(Drive(0)), OsciFileResult::Applied);
        EXPECT_EQ(Values(0, kind), (std::vector<RowValues>{{5, 16}, {6, 16}, {7, 16}}));
        // Removing the file leads to Missing instead of Refused, which sets a file that cannot be
        // opened apart from one with wrong content.
        std::filesystem::remove(FileOf(0, kind));
        EXPECT_EQ(kind.load(Drive(0)), OsciFileResult::Missing);
    }
}

TEST_F(OsciDriveFileTest, TwoDrivesOfOneModelAndVersionKeepTheirOwnValues)
{
    const CFunCodeData* kv = GetMachineConfigList()->Find(QStringLiteral("KV300"), QStringLiteral("1.00"));
    // Taken before anything is loaded, while A still uses the model's shared rows; it is the
    // reference for the check that those rows did not change.
    const std::vector<RowValues> modelRanges = Values(0, Range());
    const int rows = Table(0)->count;
    for (int k : {0, 1}) {
        std::string range = "ORVAMaxMin\r\n";
        std::string scale = "ORVAsSCaleHex\r\n";
        for (int i = 0; i < rows; ++i) {
            // Every row of each drive gets its own number: row 2 of B has the range 2002 to -2.
            // Values applied to the wrong drive or row would show.
            range += std::to_string(i) + "," + std::to_string(1000 * (k + 1) + i) + "," + std::to_string(-i) + "\r\n";
            scale += std::to_string(i) + "," + std::to_string(k == 0 ? -1 : 1) + "," + (k == 0 ? "16" : "10") + "\r\n";
        }
        WriteFile(FileOf(k, Range()), range + "12345678\r\n");
        WriteFile(FileOf(k, Scale()), scale + "12345678\r\n");
    }
    // Only A and B have files. C and D count as not applied, and the total is 2.
    EXPECT_EQ(LoadMaxMinFile(), 2);
    EXPECT_EQ(LoadScaleFile(), 2);
    // Loading has given each of the two drives its own copy, although both started on the same
    // rows.
    EXPECT_NE(Table(0), Table(1));
    for (int i = 0; i < rows; ++i) {
        EXPECT_EQ(Table(0)->items[i].maxVal, 1000 + i);
        EXPECT_EQ(Table(1)->items[i].maxVal, 2000 + i);
        EXPECT_EQ(Table(0)->items[i].unitScale, -1);
        EXPECT_EQ(Table(1)->items[i].unitScale, 1);
        EXPECT_EQ(Table(0)->items[i].scaleBase, 16);
        EXPECT_EQ(Table(1)->items[i].scaleBase, 10);
    }
    // The model's rows, and a drive that read nothing, keep the shipped values.
    std::vector<RowValues> shared;
    for (int i = 0; i < rows; ++i)
        shared.push_back(Range().get(kv->comSignals->items[i]));
    EXPECT_EQ(shared, modelRanges);
    EXPECT_EQ(Table(3), kv->comSignals.get());

    // A changed range of A is written for A only.
    GetWritableSignalTable(Drive(0))->items[0].maxVal = 5;
    ASSERT_TRUE(SaveMaxMinFile(0));
    EXPECT_EQ(LoadMaxMinFile(), 2);
    EXPECT_EQ(Table(0)->items[0].maxVal, 5);
    EXPECT_EQ(Table(1)->items[0].maxVal, 2000);
}

TEST_F(OsciDriveFileTest, ADriveWithoutASeatedTableIsSkipped)
{
    // Both files have no value lines, which does not matter: the table is looked up before the
    // file is opened, so the result is NoTable and not Refused.
    WriteFile(FileOf(3, Scale()), "ORVAsSCaleHex\r\n12345678\r\n");
    WriteFile(FileOf(3, Range()), "ORVAMaxMin\r\n12345678\r\n");
    {
        std::lock_guard<std::recursive_mutex> g(Drive(3)->Lock());
        Drive(3)->pSignalTable = nullptr;
    }
    EXPECT_EQ(LoadScaleFileOf(Drive(3)), OsciFileResult::NoTable);
    EXPECT_EQ(LoadMaxMinFileOf(Drive(3)), OsciFileResult::NoTable);
    // No other drive has a file here, so nothing is applied anywhere and the count is 0.
    EXPECT_EQ(LoadScaleFile(), 0);
    EXPECT_EQ(LoadMaxMinFile(), 0);
    EXPECT_FALSE(SaveScaleFile(3));
    EXPECT_FALSE(SaveMaxMinFile(3));
    // Index 9 is beyond the four drives; the save has to report false rather than use a drive that
    // does not exist.
    EXPECT_FALSE(SaveScaleFile(9));
    EXPECT_EQ(LoadScaleFileOf(nullptr), OsciFileResult::NoTable);
}
