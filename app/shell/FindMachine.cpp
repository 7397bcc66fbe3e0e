#include "FindMachine.h"

#include "CommuClock.h"
#include "CrossThreadPost.h"
#include "DlgProgress.h"
#include "DriveDialogCommon.h"

#include <QEvent>

#include <algorithm>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

namespace {

// Posted by a probe's callback: the next probe goes out from the user interface thread.
const QEvent::Type kNextProbeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

struct IdentityModel {
    int value;
    const char* model;
};
// Model codes the identification registers report.
constexpr IdentityModel kIdentityModels[] = {{262, "RZ4"}, {266, "PW5"}, {269, "BJN"}, {416, "PW6"}};
// Two more, which only drives on UDP report; they take precedence over the table above.
constexpr IdentityModel kUdpIdentityModels[] = {{17684, "VQ150"}, {22035, "LRW530"}};

} // namespace

std::array<int, 3> IdentityRegisters(bool serialLink) { return {0x2103, serialLink ? 0x3016 : 0x1002, 0x1006}; }

QString ModelOfIdentity(int value, bool udpLink)
{
    QString model;
    for (const IdentityModel& m : kIdentityModels)
        if (m.value == value)
            model = QLatin1String(m.model);
    if (udpLink)
        for (const IdentityModel& m : kUdpIdentityModels)
            if (m.value == value)
                model = QLatin1String(m.model);
    return model;
}

std::vector<u32> LocalSubnetEdges()
{
    std::vector<u32> edges;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return edges;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_netmask || a->ifa_addr->sa_family != AF_INET)
            continue;
        const u32 ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        const u32 mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        if (~mask < 3)
            continue; // /31 and /32: every address is a host
        edges.push_back(ip & mask);
        edges.push_back((ip & mask) | ~mask);
    }
    freeifaddrs(list);
    return edges;
}

CFindMachine::CFindMachine(const CKXLanHandle* lan, QWidget* dialogParent) : lan_(lan), dialogParent_(dialogParent) {}

CFindMachine::~CFindMachine() = default;

QString CFindMachine::Text(const char* key) const { return drivedlg::Text(lan_, key); }

tagTaskItem CFindMachine::MakeTask(int list, int id, int reg, u32 address) const
{
    tagTaskItem t;
    t.nType = list;
    t.nState = TASK_STATE_READY;
    t.nID = id;
    t.nPeriod = 0;
    t.wTimeOut = kTimeOutMs;
    t.byRetry = kRetries;
    t.pCallBack = &CFindMachine::OnSearchAnswer;
    t.pUser = const_cast<CFindMachine*>(this);
    t.dwAddress = address;
    t.byFunCode = MODBUS_FUN_READ_REGISTERS;
    t.nRegister = reg;
    t.nCount = 1;
    t.nTag = 0;
    return t;
}

int CFindMachine::Search(tagConverterInfo record, int n)
{
    const int commType = record.nCommType;
    if (commType != COMM_TYPE_SERIAL && commType != COMM_TYPE_ETHERNET_UDP && commType != COMM_TYPE_MODBUS_TCP)
        return 0;
    if (n < 1)
        return 0;

    CCommuManage* manager = nullptr;
    if (commType == COMM_TYPE_ETHERNET_UDP) {
        manager = g_CommuAction.GetEthernetUDPManager(static_cast<u16>(record.nDataPort),
                                                      static_cast<u16>(record.nOsciPort), this);
    } else if (commType == COMM_TYPE_MODBUS_TCP) {
        manager = g_CommuAction.GetModbusTCPManager(record.dwIP, static_cast<u16>(record.nDataPort),
                                                    static_cast<u16>(record.nStation), this);
    } else {
        tagSerialInfo s;
        s.nPort = record.nComPort;
        s.nBaud = record.nBaud;
        s.nDataBits = record.nDataBits;
        s.nStopBits = record.nStopBits;
        s.cParity = record.cParity;
        manager = g_CommuAction.GetSerialManager(s, this);
    }
    if (!manager)
        return -1;

    {
        std::lock_guard<std::mutex> guard(lock_);
        found_.clear();
    }
    record_ = record;
    udp_ = commType == COMM_TYPE_ETHERNET_UDP;
    serial_ = commType == COMM_TYPE_SERIAL;
    unknownModel_ = Text("IDS_CMachine_str47");
    progressText_ = Text("IDS_CFindMachine_str2");
    total_ = kStepsPerAddress * n;
    steps_.store(0);
    start_ = udp_ ? static_cast<u32>(record.dwIP) : static_cast<u32>(record.nStation);
    count_ = n;
    next_ = 0;
    subnetEdges_ = udp_ ? LocalSubnetEdges() : std::vector<u32>();

    auto* progress = new CDlgProgress(dialogParent_, lan_);
    progress->AddTotal(total_);
    progress->SetText(Text("IDS_CFindMachine_str1"));
    progress->SetCancelAllowed(true);
    if (hook_)
        hook_(*progress);
    progress_.store(progress);
    manager_.store(manager);

    probing_ = true;
    QueueNextProbe();
    progress->DoModal();
    probing_ = false;

    // The manager goes back first: the registry drops the search's queued tasks (or, as the last
    // user, deletes the manager with its threads). A callback already running holds the manager's
    // lock; on a manager that stays, one query waits it out.
    const tagManagerInfo* info = g_CommuAction.GetManagerInfo(manager);
    const bool shared = info && info->nRefCount > 1;
    manager_.store(nullptr);
    g_CommuAction.RemoveManager(manager, this);
    if (shared)
        manager->UserGetTaskIsAllEmpty();
    progress_.store(nullptr);
    delete progress;

    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(found_.size());
}

void CFindMachine::QueueNextProbe()
{
    while (probing_ && next_ < count_) {
        const u32 address = start_ + static_cast<u32>(next_++);
        if (udp_ && std::find(subnetEdges_.begin(), subnetEdges_.end(), address) != subnetEdges_.end()) {
            Advance(kStepsPerAddress);
            continue;
        }
        // The probe's callback may run before UserAddTask returns; it queues the next probe by posting.
        if (SendProbe(address))
            return;
        Advance(kStepsPerAddress);
    }
}

bool CFindMachine::SendProbe(u32 address)
{
    CCommuManage* m = manager_.load();
    if (!m)
        return false;
    // The probe goes into the periodic list and is deleted as soon as it has ended: the manager turns
    // to the cyclic list (the status reads of project drives on the link) right after a periodic task,
    // and the next probe waits behind the periodic tasks already queued. A one-shot probe would be
    // served again first whenever the next one came in before the manager had moved on.
    tagTaskItem probe = MakeTask(TASK_TYPE_PERIODIC, FIND_TASK_PROBE, FIND_PROBE_REGISTER, address);
    probe.nPeriod = static_cast<int>(COMMU_MS_PER_DAY);
    return m->UserAddTask(probe);
}

void CFindMachine::DropProbe(u32 address)
{
    CCommuManage* m = manager_.load();
    if (!m)
        return; // the search is ending: giving the manager back drops its tasks
    tagUserAction drop;
    drop.nAction = ACTION_ADDRESS_ID;
    drop.nWhat = MODIFY_STATE;
    drop.dwAddress = address;
    drop.nIDFrom = FIND_TASK_PROBE;
    m->UserModifyTask(drop, TASK_STATE_DELETE);
}

bool CFindMachine::ReadIdentity(u32 address)
{
    CCommuManage* m = manager_.load();
    if (!m)
        return false;
    bool all = true;
    for (int reg : IdentityRegisters(serial_)) {
        if (!m->UserAddTask(MakeTask(TASK_TYPE_ONCE, FIND_TASK_IDENTITY + reg, reg, address))) {
            Advance(1);
            all = false;
        }
    }
    return all;
}

void CFindMachine::OnSearchAnswer(void* user, int id, u32 address, u8, int, int count, u16* data, int, enCommuType type,
                                  enCommuState, u8 result)
{
    // A search that has ended is no longer registered: its late answers are dropped.
    if (!user || g_CommuAction.GetMachine(user) != user)
        return;
    static_cast<CFindMachine*>(user)->HandleAnswer(id, address, count, data, type, result);
}

void CFindMachine::HandleAnswer(int id, u32 address, int count, const u16* data, enCommuType type, u8 result)
{
    const bool answered = result < TASK_RESULT_TIMEOUT;
    if (id == FIND_TASK_PROBE) {
        DropProbe(address);
        const bool nobodyBehindGateway =
            type == COMMU_MODBUS_TCP && (result == kGatewayPathUnavailable || result == kGatewayTargetFailed);
        if (answered && !nobodyBehindGateway) {
            tagConverterInfo found = record_;
            if (udp_)
                found.dwIP = static_cast<int32_t>(address);
            else
                found.nStation = static_cast<int32_t>(address);
            found.strModel = unknownModel_.toStdString();
            {
                std::lock_guard<std::mutex> guard(lock_);
                found_.push_back(found);
            }
            ReadIdentity(address);
        } else {
            Advance(kStepsPerAddress - 1); // its identification reads will not happen
        }
        Advance(1);
        // The next probe goes out from the user interface thread, after the link's other tasks have
        // had their turn.
        KxPostEvent(this, new QEvent(kNextProbeEvent));
        return;
    }
    const std::array<int, 3> registers = IdentityRegisters(serial_);
    const bool identity =
        std::any_of(registers.begin(), registers.end(), [&](int reg) { return id == FIND_TASK_IDENTITY + reg; });
    if (!identity)
        return;
    if (answered) {
        // An exception carries no value: the drive is then taken for the search's model.
        QString model = result == TASK_RESULT_OK && count >= 1 && data ? ModelOfIdentity(data[0], udp_) : QString();
        if (model.isEmpty())
            model = QString::fromStdString(record_.strModel);
        std::lock_guard<std::mutex> guard(lock_);
        for (tagConverterInfo& f : found_) {
            const u32 at = udp_ ? static_cast<u32>(f.dwIP) : static_cast<u32>(f.nStation);
            if (at == address)
                f.strModel = model.toStdString();
        }
    }
    Advance(1);
}

void CFindMachine::customEvent(QEvent* event)
{
    KxTakeEvent(event);
    if (event->type() == kNextProbeEvent)
        QueueNextProbe();
    else
        QObject::customEvent(event);
}

void CFindMachine::Advance(int steps)
{
    if (steps <= 0)
        return;
    const int done = steps_.fetch_add(steps) + steps;
    CDlgProgress* progress = progress_.load();
    if (!progress)
        return;
    progress->OffsetPos(steps);
    progress->SetText(progressText_.arg(total_ > 0 ? done * 100.0 / total_ : 0.0, 0, 'f', 1));
}
