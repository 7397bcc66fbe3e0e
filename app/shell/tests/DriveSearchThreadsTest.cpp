// The drive search against drives on real links: drives simulated by tools/drivesim on the three
// links, and peers of the test's own (a serial line with several stations, UDP drives) that report
// the identification values. The answers come on the channel managers' threads while the progress
// dialog runs on this one; run under ThreadSanitizer too.
#include "DlgProgress.h"
#include "DriveDialogsTestSupport.h"
#include "FindMachine.h"
#include "SearchPeers.h"
#include "UdpPortReservation.h"
#include "support/QtDialogTestSupport.h"

#include <CommuEthernetUDP.h>

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

// Runs CFindMachine over ranges of addresses and compares the drives it reports, the steps it
// counted and the requests that reached the peers. A test starts its peers first, takes a record
// from SearchRecord, fills in the port and the first address, and hands it to RunSearch, which
// copies the outcome out of the search. The tests share state of the whole process: the managers
// of g_CommuAction, the default UDP bind address and the environment variables that map serial
// port numbers to paths. A bind address or variable set in a test body is therefore put back
// straight after the search, or the next test would run with it.
KIVORA_QT_TEST_MAIN()

namespace {

using drivetest::OffScreen;
using drivetest::SimulatedDrives;
using drivetest::World;
using machinetest::Ip;

// What is left of a search once its object is gone. The result is the number of drives found, or
// -1 when the link could not be opened; steps counts four for each address of the range, whether
// or not anything answered there.
struct SearchRun {
    int result = 0;
    int steps = 0;
    std::vector<tagConverterInfo> found;
};

// Searches n consecutive addresses beginning with the one in the record. The hook moves the
// progress dialog off the screen before it calls more, so a caller's hook gets a dialog that is
// already placed. The values are read before search goes out of scope.
SearchRun RunSearch(const tagConverterInfo& record, int n, const std::function<void(CDlgProgress&)>& more = {})
{
    CFindMachine search(World::Get().Lan());
    search.SetProgressHook([&](CDlgProgress& d) {
        OffScreen(d);
        if (more)
            more(d);
    });
    SearchRun run;
    run.result = search.Search(record, n);
    run.steps = search.GetStepsDone();
    run.found = search.GetFoundInfos();
    return run;
}

// Picks the field that the range ran over: the IP address on UDP, the station number on the other
// two links. The order of the finds is kept, so comparing the vector with an expected list also
// checks that they come in address order.
std::vector<u32> Addresses(const SearchRun& run, bool udp)
{
    std::vector<u32> out;
    for (const tagConverterInfo& f : run.found)
        out.push_back(udp ? static_cast<u32>(f.dwIP) : static_cast<u32>(f.nStation));
    return out;
}

// The caller still has to set the port and the first address for its link. Model and version
// matter to the results: a drive whose identification values name no model is expected back as
// KV300 with version 110, taken from this record.
tagConverterInfo SearchRecord(int commType)
{
    tagConverterInfo r;
    r.strModel = "KV300";
    r.strVersion = "110";
    r.strName = "KV300-110-1";
    r.nCommType = commType;
    r.nBaud = 19200;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

// The simulated drives and the record's nComPort have to use the same number. It differs from 62
// and 63, which the tests below map to paths of their own.
constexpr int kCom = 61;

TEST(DriveSearch, EachLinkFindsTheSimulatedDrivesOfARangeByReadingOnly)
{
    World::Get();
    enum class Link { Udp, ModbusTcp, Serial };
    struct Case {
        const char* label;
        Link link;
        u32 start;
        int n;
        std::vector<u32> found;
    };
    const std::vector<Case> cases = {
        {"UDP, drives at .10 and .12", Link::Udp, Ip("127.0.0.10"), 4, {Ip("127.0.0.10"), Ip("127.0.0.12")}},
        {"UDP, a silent range", Link::Udp, Ip("127.0.0.30"), 2, {}},
        {"Modbus-TCP, unit 1 of units 1 to 3", Link::ModbusTcp, 1, 3, {1}},
        {"Modbus-TCP, units that the gateway reports absent", Link::ModbusTcp, 2, 2, {}},
        {"serial, station 1 of stations 1 and 2", Link::Serial, 1, 2, {1}},
        {"serial, a silent range", Link::Serial, 5, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // New drives for each case, so their request lists begin empty. Both drives run in each
        // case, also where at most the first can be found; the second must then have been asked
        // nothing.
        SimulatedDrives sims({"127.0.0.10", "127.0.0.12"}, kCom);
        tagConverterInfo record;
        switch (c.link) {
        case Link::Udp:
            record = SearchRecord(COMM_TYPE_ETHERNET_UDP);
            record.dwIP = static_cast<int32_t>(c.start);
            record.nDataPort = sims.UdpPort();
            record.nOsciPort = sims.UdpPort() + 1;
            break;
        case Link::ModbusTcp:
            record = SearchRecord(COMM_TYPE_MODBUS_TCP);
            // On Modbus-TCP the IP address stays fixed and the range runs over the unit number in
            // nStation: start 2 with n 2 asks units 2 and 3 at 127.0.0.10.
            record.dwIP = static_cast<int32_t>(Ip("127.0.0.10"));
            record.nDataPort = sims.TcpPort();
            record.nStation = static_cast<int32_t>(c.start);
            break;
        case Link::Serial:
            record = SearchRecord(COMM_TYPE_SERIAL);
            record.nComPort = kCom;
            record.nStation = static_cast<int32_t>(c.start);
            break;
        }
        const SearchRun run = RunSearch(record, c.n);
        EXPECT_EQ(run.result, static_cast<int>(c.found.size()));
        // Silence does not shorten the count: the silent UDP range of 2 addresses must still come
        // to 8 steps, which lets the progress reach its end.
        EXPECT_EQ(run.steps, 4 * c.n) << "four steps per address";
        EXPECT_EQ(Addresses(run, c.link == Link::Udp), c.found);
        for (const tagConverterInfo& f : run.found) {
            EXPECT_EQ(f.strModel, "KV300") << "no identification value: the search's model";
            EXPECT_EQ(f.nCommType, record.nCommType);
            EXPECT_EQ(f.strVersion, "110");
        }
        // What each simulated drive was asked: reads only; a drive found, the probe and the three
        // identification registers once each.
        const std::array<int, 3> identity = IdentityRegisters(c.link == Link::Serial);
        for (std::size_t i = 0; i < sims.Count(); ++i) {
            const auto requests = sims.Requests(i);
            for (const auto& r : requests)
                EXPECT_FALSE(r.write) << "register " << r.start;
            // The address under which drive i could be found. On UDP each drive has its own; on
            // the other links the number is 1 and belongs to the first drive alone, hence the i ==
            // 0 below. For the serial range from 5, station 1 is not among the finds, so wasFound
            // is false and not even one read is allowed.
            const u32 at = c.link == Link::Udp ? Ip(i == 0 ? "127.0.0.10" : "127.0.0.12") : 1;
            const bool wasFound =
                std::find(c.found.begin(), c.found.end(), at) != c.found.end() && (c.link == Link::Udp || i == 0);
            std::vector<int> asked;
            for (const auto& r : requests)
                asked.push_back(r.start);
            // Sorted because the order of the reads is not the question here. Repeats stay in the
            // list, so a register read twice makes the comparison fail.
            std::sort(asked.begin(), asked.end());
            std::vector<int> want;
            if (wasFound)
                want = {FIND_PROBE_REGISTER, identity[0], identity[1], identity[2]};
            std::sort(want.begin(), want.end());
            EXPECT_EQ(asked, want) << "drive " << i;
        }
    }
}

// Each station differs in how it answers the three identification registers, and the expected
// model shows which answer counted. An exception in reply to the probe still proves that a drive
// is there (station 9), while a damaged reply (station 10) or none (station 11) does not.
TEST(DriveSearch, IdentificationValuesNameTheModelAndTheLastAnswerDecides)
{
    World::Get();
    using searchpeers::Registers;
    // Serial: the registers 0x2103, 0x3016 and 0x1006 of each station; a register not listed is
    // answered with exception 2.
    auto last = [](u16 v) {
        // The probe gets a plain 0, so the station counts as present, and v sits in the
        // identification register that is read last.
        Registers r;
        r.values = {{FIND_PROBE_REGISTER, 0}, {0x1006, v}};
        return r;
    };
    Registers firstOnly;
    firstOnly.values = {{FIND_PROBE_REGISTER, 0}, {0x2103, 262}};
    // Silent registers get no reply at all, unlike unlisted ones, which get an exception. The
    // value 262 from the first register therefore stands, and the station is expected as RZ4.
    firstOnly.silent = {0x3016, 0x1006};
    // The counterpart to firstOnly: 262 would name RZ4, but the later answer 5 names no model, so
    // the search's own KV300 is expected.
    Registers firstThenOther = last(5);
    firstThenOther.values[0x2103] = 262;
    Registers exceptionToTheProbe; // exception 2 to every register
    Registers damaged = last(266);
    damaged.damaged = true;
    struct Station {
        int station;
        Registers registers;
        const char* model; // null: not found
    };
    const std::vector<Station> stations = {
        {1, last(262), "RZ4"},  {2, last(266), "PW5"},      {3, last(269), "BJN"},
        {4, last(416), "PW6"},  {5, last(5), "KV300"},      {6, firstThenOther, "KV300"},
        {7, firstOnly, "RZ4"},  {8, last(17684), "KV300"},  {9, exceptionToTheProbe, "KV300"},
        {10, damaged, nullptr}, {11, Registers{}, nullptr},
    };
    // Station 11 is left out of the table to be silent. Entering it with empty Registers would
    // make it answer with exceptions, as station 9 does, and it would be found.
    std::map<int, Registers> table;
    for (const Station& s : stations)
        if (s.station != 11)
            table[s.station] = s.registers;
    searchpeers::RtuLine line(table);
    // Has to be set before the search opens port 62, and is removed afterwards because the path is
    // of no use once line is gone.
    setenv("KIVORA_COM62", line.Path().c_str(), 1);
    tagConverterInfo record = SearchRecord(COMM_TYPE_SERIAL);
    record.nComPort = 62;
    record.nStation = 1;
    const SearchRun serial = RunSearch(record, static_cast<int>(stations.size()));
    unsetenv("KIVORA_COM62");
    EXPECT_EQ(serial.steps, 4 * static_cast<int>(stations.size()));
    // Keyed by station, so a miss does not shift the others. Looking up a station that was not
    // found yields an empty model name, which then differs from the expected one.
    std::map<u32, std::string> got;
    for (const tagConverterInfo& f : serial.found)
        got[static_cast<u32>(f.nStation)] = f.strModel;
    for (const Station& s : stations) {
        if (s.model) {
            EXPECT_EQ(got[static_cast<u32>(s.station)], s.model) << "station " << s.station;
        } else {
            EXPECT_EQ(got.count(static_cast<u32>(s.station)), 0u) << "station " << s.station;
        }
    }
    // Each station found was asked each identification register; the silent ones twice.
    for (const Station& s : stations) {
        if (!s.model)
            continue;
        // The list covers the whole line, so it is filtered by station and by function 3, the
        // Modbus read of holding registers.
        std::map<int, int> asked;
        for (const auto& r : line.Requests())
            if (r.address == static_cast<u32>(s.station) && r.function == 3)
                ++asked[r.reg];
        for (int reg : IdentityRegisters(true))
            EXPECT_EQ(asked[reg], s.registers.silent.count(reg) ? 2 : 1) << "station " << s.station << " " << reg;
    }

    // UDP: two values more name models there.
    const std::vector<u32> ips = {Ip("127.0.0.20"), Ip("127.0.0.21"), Ip("127.0.0.22"), Ip("127.0.0.23")};
    // In the order of ips. The value 17684 names VQ150 here although it left station 8 at KV300 on
    // the serial line, so the table of models depends on the link.
    const std::vector<std::string> udpModels = {"VQ150", "LRW530", "RZ4", "KV300"};
    // Holds 22035, which names LRW530 when it comes from 0x1006, at 0x1002 instead, and answers
    // 0x1006 with exception 4. The drive is expected to keep the search's KV300.
    Registers lastUdp = last(0);
    lastUdp.values[0x1002] = 22035;
    lastUdp.exceptions[0x1006] = 4;
    const std::vector<Registers> udpRegisters = {last(17684), last(22035), last(262), lastUdp};
    // The search binds the port and the next on 127.0.0.1, the fake drives the port on theirs.
    const UdpPortReservation ports(2);
    const u16 port = ports.First();
    std::vector<std::unique_ptr<searchpeers::UdpDrive>> drives;
    for (std::size_t i = 0; i < ips.size(); ++i) {
        drives.push_back(std::make_unique<searchpeers::UdpDrive>(ips[i], port, udpRegisters[i]));
        ASSERT_TRUE(drives.back()->Ok());
    }
    CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
    record = SearchRecord(COMM_TYPE_ETHERNET_UDP);
    record.dwIP = static_cast<int32_t>(ips[0]);
    record.nDataPort = port;
    record.nOsciPort = port + 1;
    const SearchRun udp = RunSearch(record, static_cast<int>(ips.size()));
    // Put back before the ASSERT below: a failed ASSERT leaves the test at once and would pass the
    // address on to the tests after it.
    CCommuEthernetUDP::SetDefaultBindAddress(0);
    // An ASSERT because the loop indexes found up to 3.
    ASSERT_EQ(udp.result, 4);
    for (std::size_t i = 0; i < ips.size(); ++i) {
        EXPECT_EQ(static_cast<u32>(udp.found[i].dwIP), ips[i]);
        EXPECT_EQ(udp.found[i].strModel, udpModels[i]) << i;
    }
}

TEST(DriveSearch, AUdpRangeLeavesOutTheNetworkAndBroadcastAddressesOfThisComputer)
{
    World::Get();
    const std::vector<u32> edges = LocalSubnetEdges();
    EXPECT_NE(std::find(edges.begin(), edges.end(), Ip("127.0.0.0")), edges.end());
    EXPECT_NE(std::find(edges.begin(), edges.end(), Ip("127.255.255.255")), edges.end());

    // The search binds the port and the next on 127.0.0.1, the fake drives the port on theirs.
    const UdpPortReservation ports(2);
    const u16 port = ports.First();
    searchpeers::Registers answers;
    answers.values = {{FIND_PROBE_REGISTER, 0}};
    searchpeers::UdpDrive atTheNetworkAddress(Ip("127.0.0.0"), port, answers);
    ASSERT_TRUE(atTheNetworkAddress.Ok());
    CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
    tagConverterInfo record = SearchRecord(COMM_TYPE_ETHERNET_UDP);
    record.dwIP = static_cast<int32_t>(Ip("127.0.0.0"));
    record.nDataPort = port;
    record.nOsciPort = port + 1;
    const SearchRun run = RunSearch(record, 1);
    CCommuEthernetUDP::SetDefaultBindAddress(0);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.steps, 4) << "counted as done";
    EXPECT_TRUE(atTheNetworkAddress.Requests().empty());
}

// The two ways to end without probing give different results: -1 when the serial port cannot be
// opened, because its path does not exist, and 0 when the record names no kind of link.
TEST(DriveSearch, WithoutAManagerOrALinkKindNothingIsProbed)
{
    World::Get();
    setenv("KIVORA_COM63", "/nonexistent/kivora-port", 1);
    tagConverterInfo record = SearchRecord(COMM_TYPE_SERIAL);
    record.nComPort = 63;
    record.nStation = 1;
    EXPECT_EQ(RunSearch(record, 3).result, -1);
    unsetenv("KIVORA_COM63");
    record.nCommType = COMM_TYPE_UNSET;
    EXPECT_EQ(RunSearch(record, 3).result, 0);
    // The failed opening must not leave a manager behind.
    EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_SERIAL), 0);
}

// A drive of the project on UDP, linked to a simulated drive.
struct ProjectDrive {
    // Connects on the same pair of ports that the tests give to the search, which is what puts
    // both on one manager. The checks are EXPECTs because googletest's ASSERT macros cannot be
    // used in a constructor; a failed connection is reported and the test goes on.
    explicit ProjectDrive(SimulatedDrives& sims, const char* ip)
        : folder(machinetest::Record("KV300", "1.00", COMM_TYPE_ETHERNET_UDP)), machine("KV300", "1.00")
    {
        machine.SetConverterFile(folder.File());
        machine.SetAddress(Ip(ip));
        EXPECT_TRUE(machine.ConnectUdp(sims.UdpPort(), static_cast<u16>(sims.UdpPort() + 1)));
        EXPECT_TRUE(machinetest::Eventually([&] { return machine.GetConnState() == MACHINE_STATE_CONNECTED; }));
    }
    // Declared before machine, so the folder with the converter file outlives the machine that was
    // given its path.
    machinetest::DriveFolder folder;
    CMachine machine;
};

TEST(DriveSearch, ProjectDrivesOnTheLinkAreServedBetweenTheProbes)
{
    World::Get();
    machinetest::SettingsFile settings;
    machinetest::RecordingSink sink;
    SimulatedDrives sims({"127.0.0.2"});
    ProjectDrive drive(sims, "127.0.0.2");
    CCommuManage* shared = drive.machine.GetCommuManage();
    ASSERT_NE(shared, nullptr);
    // Takes the requests of the connecting out of the list, so that during holds those made from
    // here on.
    sims.Requests(0);

    // Four silent addresses: about a second each.
    tagConverterInfo record = SearchRecord(COMM_TYPE_ETHERNET_UDP);
    record.dwIP = static_cast<int32_t>(Ip("127.0.0.40"));
    record.nDataPort = sims.UdpPort();
    record.nOsciPort = sims.UdpPort() + 1;
    const SearchRun run = RunSearch(record, 4);
    const auto during = sims.Requests(0);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.steps, 16);
    std::string asked;
    for (const auto& r : during)
        asked += " " + std::to_string(r.start);
    EXPECT_GE(during.size(), 3u) << "the drive of the project went without requests during the sweep:" << asked;
    EXPECT_EQ(drive.machine.GetCommuManage(), shared) << "the search shared the drive's manager";
    EXPECT_EQ(drive.machine.GetConnState(), MACHINE_STATE_CONNECTED);
    // On the shared manager the search has to clear away its own tasks. One left behind would keep
    // asking a silent address and take time from the project's drive.
    for (int list = 0; list < TASK_LIST_COUNT; ++list)
        for (const char* ip : {"127.0.0.40", "127.0.0.41", "127.0.0.42", "127.0.0.43"})
            EXPECT_EQ(shared->UserGetTaskNum(list, static_cast<int>(Ip(ip))), 0) << ip;
}

// Cancels while replies are still on their way from the manager's threads, five times on a link of
// the search's own and five times on a shared one. Afterwards neither a manager nor a task of the
// search may remain, and the project's drive must still be connected.
TEST(DriveSearch, ACancelWithAnswersInFlightEndsCleanly)
{
    World::Get();
    machinetest::SettingsFile settings;
    machinetest::RecordingSink sink;
    const std::vector<std::string> ips = {"127.0.0.50", "127.0.0.51", "127.0.0.52", "127.0.0.53"};
    SimulatedDrives sims(ips);
    for (bool sharedLink : {false, true}) {
        SCOPED_TRACE(sharedLink ? "on the link of a project drive" : "alone on the link");
        std::unique_ptr<ProjectDrive> drive;
        if (sharedLink)
            drive = std::make_unique<ProjectDrive>(sims, "127.0.0.53");
        // Counted after the project drive is set up, so its manager is included. The search has to
        // come back to this number in both cases: a manager of its own goes, the shared one stays.
        const int managersBefore = g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP);
        for (int round = 0; round < 5; ++round) {
            tagConverterInfo record = SearchRecord(COMM_TYPE_ETHERNET_UDP);
            record.dwIP = static_cast<int32_t>(Ip("127.0.0.50"));
            record.nDataPort = sims.UdpPort();
            record.nOsciPort = sims.UdpPort() + 1;
            // Cancelled as soon as the first probe is answered: its identification reads are under way.
            CFindMachine* search = nullptr;
            auto cancelOnFirstAnswer = [&](CDlgProgress& d) {
                // A child of the dialog, so it ends with it and cannot send a key to a dialog that
                // is gone. The interval of 0 makes it fire at each pass of the event loop, and
                // Escape follows the first counted step at once.
                auto* timer = new QTimer(&d);
                QObject::connect(timer, &QTimer::timeout, &d, [&d, &search] {
                    if (search && search->GetStepsDone() >= 1)
                        QTest::keyClick(&d, Qt::Key_Escape);
                });
                timer->start(0);
            };
            auto owner = std::make_unique<CFindMachine>(World::Get().Lan());
            search = owner.get();
            search->SetProgressHook([&](CDlgProgress& d) {
                OffScreen(d);
                cancelOnFirstAnswer(d);
            });
            const int found = search->Search(record, static_cast<int>(ips.size()));
            // The drive whose answer set off the cancel counts as found, though its identification
            // may be incomplete. The full range would be 4 addresses with 4 steps each, 16 in all.
            EXPECT_GE(found, 1);
            EXPECT_LT(search->GetStepsDone(), 16) << "cancelled before the end";
            // Posted work of the search that has not run yet runs now, on an ended search.
            QTest::qWait(20);
            // The search is destroyed and the event loop runs once more, so that anything still
            // queued for it meets an object that no longer exists.
            owner.reset();
            QTest::qWait(20);
            EXPECT_EQ(g_CommuAction.GetManagerCount(COMMU_ETHERNET_UDP), managersBefore);
            if (drive) {
                CCommuManage* m = drive->machine.GetCommuManage();
                ASSERT_NE(m, nullptr);
                for (int list = 0; list < TASK_LIST_COUNT; ++list) {
                    for (const std::string& ip : ips) {
                        // The project drive lives at this address and may have tasks of its own
                        // there, so a count of 0 cannot be asked for.
                        if (ip == "127.0.0.53")
                            continue;
                        EXPECT_EQ(m->UserGetTaskNum(list, static_cast<int>(Ip(ip.c_str()))), 0) << ip;
                    }
                }
            }
        }
        if (drive) {
            EXPECT_EQ(drive->machine.GetConnState(), MACHINE_STATE_CONNECTED);
        }
    }
}

} // namespace
