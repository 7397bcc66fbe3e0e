// Several managers against peers on loopback and a pseudo-terminal, with drives that go away and
// come back: every one-shot task gets exactly one callback, and the shutdown joins every thread.
#include "CommuAction.h"
#include "CommuEthernetUDP.h"
#include "CommuSerial.h"
#include "FakeTransport.h"
#include "ModbusPeers.h"
#include "UdpPeer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One object takes the callbacks of three managers, which may run on different threads, so both
// maps are touched only under the mutex.
struct Tally {
    std::mutex mutex;
    // The tag is the manager's index in the test. Ids 0 to 59 repeat in each manager, so the id
    // alone would mix their counts.
    std::map<std::pair<void*, int>, int> calls; // (manager tag, id) -> callbacks
    std::map<u8, int> results;
    CCommuAction* registry = nullptr;
    static void Callback(void* user, int nID, u32, u8, int, int, u16*, int nTag, enCommuType, enCommuState, u8 result)
    {
        // The user pointer is both the receiver and the key for the lookup in the registry, so
        // registry has to be set before a manager can call back.
        auto* self = static_cast<Tally*>(user);
        // What every drive does first: is the object still there?
        if (!self->registry->GetMachine(user))
            return;
        std::lock_guard<std::mutex> g(self->mutex);
        ++self->calls[{reinterpret_cast<void*>(static_cast<intptr_t>(nTag)), nID}];
        ++self->results[result];
    }
    size_t Finished()
    {
        std::lock_guard<std::mutex> g(mutex);
        return calls.size();
    }
};

} // namespace

TEST(Soak, ManagersSurviveDrivesComingAndGoing)
{
    ModbusRtuPeer rtu;
    ModbusTcpPeer tcp;
    const auto ports = FreePorts(2);
    const u16 data = ports[0], osc = ports[1];
    auto drive = std::make_unique<UdpDrive>(0x7F000002, data, osc);
    CCommuSerial::SetComDevicePath(1, rtu.SlavePath());
    CCommuEthernetUDP::SetDefaultBindAddress(UDP_PEER_HOST);

    CCommuAction registry;
    Tally tally;
    tally.registry = &registry;
    tagSerialInfo info;
    CCommuManage* managers[] = {registry.GetSerialManager(info, &tally),
                                registry.GetModbusTCPManager(0x7F000001, static_cast<u16>(tcp.Port()), 1, &tally),
                                registry.GetEthernetUDPManager(data, osc, &tally)};
    const u32 addresses[] = {1, 1, 0x7F000002};
    for (auto* m : managers)
        ASSERT_NE(m, nullptr);

    auto task = [&](int k, int type, int id, int period) {
        tagTaskItem t = MakeTask(type, id, 3, 0x1000, 4, 40, 2, period, nullptr, addresses[k]);
        t.pCallBack = &Tally::Callback;
        t.pUser = &tally;
        t.nTag = k;
        return t;
    };
    // Id 1000000 lies above the one-shot ids, so the wait below can leave the endless cyclic
    // callbacks out of its count.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(managers[k]->UserAddTask(task(k, TASK_TYPE_CYCLIC, 1000000, 5)));

    constexpr int ROUNDS = 60;
    for (int i = 0; i < ROUNDS; ++i) {
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(managers[k]->UserAddTask(task(k, i % 2 ? TASK_TYPE_ONCE : TASK_TYPE_ONCE_FIRST, i, 0)));
        if (i == 10)
            tcp.DropConnection();
        // The tasks of rounds 20 to 34 are queued while two of the three drives are silent, which
        // is where the time-outs come from.
        if (i == 20) {
            rtu.SetMute(true);
            drive.reset(); // the Ethernet drive is switched off
        }
        if (i == 35) {
            rtu.SetMute(false);
            drive = std::make_unique<UdpDrive>(0x7F000002, data, osc);
        }
        LetRun(5);
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::lock_guard<std::mutex> g(tally.mutex);
            int done = 0;
            // Counts keys, not callbacks: a second callback for one task raises n but not done.
            // Such doubles are caught by the last loop.
            for (auto& [key, n] : tally.calls)
                done += key.second < ROUNDS;
            return done == 3 * ROUNDS;
        },
        60000));
    // Shutdown comes before the lock. A callback waits for this mutex, so holding it while the
    // threads are joined could block for good.
    registry.Shutdown();
    std::lock_guard<std::mutex> g(tally.mutex);
    // A missing key is created with 0 by the lookup, so a lost callback fails here as well as a
    // double one.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < ROUNDS; ++i)
            EXPECT_EQ((tally.calls[{reinterpret_cast<void*>(static_cast<intptr_t>(k)), i}]), 1) << k << " " << i;
    EXPECT_GT(tally.results[TASK_RESULT_OK], 0);
    EXPECT_GT(tally.results[TASK_RESULT_TIMEOUT], 0) << "the drives were away for a while";
    // Both settings are static and would outlive this test, so they are put back for the tests
    // that follow.
    CCommuSerial::SetComDevicePath(1, "");
    CCommuEthernetUDP::SetDefaultBindAddress(0);
}
