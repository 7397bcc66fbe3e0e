// The link setters change the tasks already queued on the real channel managers of the
// communication library: serial settings reach the serial managers, Ethernet settings the UDP ones.
#include "SoftSettings.h"

#include "CommuAction.h"
#include "CommuEthernetUDP.h"
#include "CommuSerial.h"
#include "TempDir.h"
#include "UdpPortReservation.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

// The settings and the library define these field numbers separately. If they drifted apart, the
// hook would make the library change the wrong field of a task, so the build stops here instead.
static_assert(kModifyTaskTimeOut == MODIFY_TIMEOUT, "the settings hook must name the library's field");
static_assert(kModifyTaskRetry == MODIFY_RETRY, "the settings hook must name the library's field");

// Looks at the tasks a manager holds in one of its lists.
class CCommuManageTestAccess {
public:
    // Copies the items while holding the manager's own lock, so the caller can examine them
    // afterwards without racing the manager. The list number is used directly as an index and must
    // be a valid task type.
    static std::vector<tagTaskItem> List(CCommuManage& m, int list)
    {
        std::lock_guard<std::recursive_mutex> g(m.m_lock);
        std::vector<tagTaskItem> out;
        for (auto& q : m.m_lists[list])
            out.push_back(q.item);
        return out;
    }
};

namespace {

// The IPv4 loopback address as a number, with its first octet in the highest byte.
constexpr u32 kLoopback = 0x7F000001;

// The two flags say which field must change and on which manager. The other manager must keep the
// values SetUp queued.
struct RegistryCase {
    const char* name;
    bool (*setter)(int);
    int value;
    bool timeOut;  // else the retry count
    bool onSerial; // else on the UDP manager
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of its raw bytes.
void PrintTo(const RegistryCase& c, std::ostream* os) { *os << c.name; }

class SettingsRegistry : public ::testing::TestWithParam<RegistryCase> {
protected:
    void SetUp() override
    {
        // A pseudo terminal stands in for the serial port: the name of its slave end becomes the
        // device of COM 1. Both ends stay open until TearDown.
        ASSERT_EQ(::openpty(&master_, &slave_, ptyName_, nullptr, nullptr), 0);
        CCommuSerial::SetComDevicePath(1, ptyName_);
        CCommuEthernetUDP::SetDefaultBindAddress(kLoopback);

        // No row sets 1000 or 3, so a setter sees a real change each time; an equal value would
        // not reach the hook.
        WriteFile(file_, "[Setting]\nCOM-TIME_OUT=1000\nETH-TIME_OUT=1000\nCOM-RETRY=3\nETH-RETRY=3\n");
        SetSoftSettingsPath(QString::fromStdString(file_.string()));
        LoadSoftSettings();
        SetSoftSettingsModifyTaskHook(MakeModifyTaskHook<tagUserAction>(registry_));

        tagSerialInfo info; // COM 1
        serial_ = registry_.GetSerialManager(info, &serialUser_);
        // Free on every address and reserved against other test programs until the manager holds them.
        const UdpPortReservation ports(2);
        udp_ = registry_.GetEthernetUDPManager(ports.First(), static_cast<u16>(ports.First() + 1), &udpUser_);
        ASSERT_TRUE(serial_ && udp_);
        // The tasks stay queued while the links are held down.
        for (CCommuManage* m : {serial_, udp_}) {
            // Disconnect before adding the task, or it could be run and leave the state the test
            // compares.
            m->UserDisconnect();
            tagTaskItem t;
            t.nType = TASK_TYPE_CYCLIC;
            t.nID = 1;
            t.nPeriod = 1000;
            // 60000 and the single retry below differ from the file's values and from the values
            // in the rows, so a changed field and an untouched one can be told apart.
            t.wTimeOut = 60000;
            t.byRetry = 1;
            t.dwAddress = 1;
            t.byFunCode = 3;
            t.nRegister = 0x1000;
            t.nCount = 1;
            ASSERT_TRUE(m->UserAddTask(t));
        }
    }
    void TearDown() override
    {
        // The hook leads into registry_, so it is removed before the registry shuts down and is
        // destroyed with the fixture.
        SetSoftSettingsModifyTaskHook(nullptr);
        registry_.Shutdown();
        CCommuSerial::SetComDevicePath(1, "");
        CCommuEthernetUDP::SetDefaultBindAddress(INADDR_ANY);
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
    }

    static tagTaskItem Queued(CCommuManage* m)
    {
        // An empty list yields a default item, since calling front() on an empty vector is
        // undefined.
        const auto list = CCommuManageTestAccess::List(*m, TASK_TYPE_CYCLIC);
        return list.empty() ? tagTaskItem{} : list.front();
    }

    TempDir dir_;
    std::filesystem::path file_ = dir_ / "setting.ini";
    int master_ = -1;
    int slave_ = -1;
    char ptyName_[256] = {};
    CCommuAction registry_;
    int serialUser_ = 0;
    int udpUser_ = 0;
    CCommuManage* serial_ = nullptr;
    CCommuManage* udp_ = nullptr;
};

TEST_P(SettingsRegistry, LinkSettersReachTheQueuedTasksOfTheirLinkKind)
{
    const auto& c = GetParam();
    ASSERT_TRUE(c.setter(c.value));
    const tagTaskItem changed = Queued(c.onSerial ? serial_ : udp_);
    // The manager of the other link kind is read too, so a setter that changed both kinds would
    // fail the test.
    const tagTaskItem untouched = Queued(c.onSerial ? udp_ : serial_);
    if (c.timeOut) {
        EXPECT_EQ(changed.wTimeOut, c.value);
    } else {
        EXPECT_EQ(changed.byRetryReload, c.value); // the count of the task's next run
    }
    EXPECT_EQ(untouched.wTimeOut, 60000);
    EXPECT_EQ(untouched.byRetryReload, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRegistry,
                         ::testing::Values(RegistryCase{"ComTimeOut", SetComTimeOut, 1500, true, true},
                                           RegistryCase{"EthTimeOut", SetEthTimeOut, 5000, true, false},
                                           RegistryCase{"ComRetry", SetComRetry, 7, false, true},
                                           RegistryCase{"EthRetry", SetEthRetry, 9, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
