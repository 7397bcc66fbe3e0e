// The project's drive list: creating, opening and closing projects, adding, deleting, re-linking
// and reconnecting drives, and testing new link settings against the other drives.
#include "MachineManager.h"

#include "LimitCheck.h"
#include "ReadExcelConfigure.h"

#include <algorithm>
#include <set>

enCommuType CommuTypeOfLink(int nCommType)
{
    switch (nCommType) {
    case COMM_TYPE_ETHERNET_UDP: return COMMU_ETHERNET_UDP;
    case COMM_TYPE_MODBUS_TCP: return COMMU_MODBUS_TCP;
    default: return COMMU_SERIAL;
    }
}

namespace {

bool IsUdp(const tagConverterInfo& r) { return CommuTypeOfLink(r.nCommType) == COMMU_ETHERNET_UDP; }
bool IsModbusTcp(const tagConverterInfo& r) { return CommuTypeOfLink(r.nCommType) == COMMU_MODBUS_TCP; }
bool IsSerial(const tagConverterInfo& r) { return CommuTypeOfLink(r.nCommType) == COMMU_SERIAL; }

// The parameter model of the record's model and version is loaded.
bool ModelReady(const tagConverterInfo& r)
{
    const CFunCodeData* data =
        GetMachineConfigList()->Find(QString::fromStdString(r.strModel), QString::fromStdString(r.strVersion));
    return data && data->loaded;
}

bool SameLineSettings(const tagConverterInfo& a, const tagConverterInfo& b)
{
    return a.nBaud == b.nBaud && a.nDataBits == b.nDataBits && a.nStopBits == b.nStopBits && a.cParity == b.cParity;
}

// Both UDP records at one address with a port in common (a data or oscilloscope port of one
// equal to one of the other's).
bool UdpPortsMeet(const tagConverterInfo& a, const tagConverterInfo& b)
{
    return a.dwIP == b.dwIP && (a.nDataPort == b.nDataPort || a.nDataPort == b.nOsciPort ||
                                a.nOsciPort == b.nDataPort || a.nOsciPort == b.nOsciPort);
}

// A UDP record whose two ports are one: its data and its stream cannot be told apart.
bool UdpSelfClash(const tagConverterInfo& r) { return IsUdp(r) && r.nDataPort == r.nOsciPort; }

// The link a drive is reached through, by kind: one COM port carries several stations, one
// Ethernet UDP address and data port, one Modbus-TCP address and port.
bool SameLink(const tagConverterInfo& a, const tagConverterInfo& b)
{
    if (CommuTypeOfLink(a.nCommType) != CommuTypeOfLink(b.nCommType))
        return false;
    if (IsSerial(a))
        return a.nComPort == b.nComPort;
    return a.dwIP == b.dwIP && a.nDataPort == b.nDataPort;
}

// Two records that cannot both be used, whatever their names.
bool LinksClash(const tagConverterInfo& a, const tagConverterInfo& b)
{
    if (IsUdp(a) && IsUdp(b))
        return UdpPortsMeet(a, b);
    if (IsSerial(a) && IsSerial(b) && a.nComPort == b.nComPort)
        return !SameLineSettings(a, b) || a.nStation == b.nStation;
    if (IsModbusTcp(a) && IsModbusTcp(b))
        return a.dwIP == b.dwIP && a.nDataPort == b.nDataPort && a.nStation == b.nStation;
    return false;
}

} // namespace

CMachineManager* GetMachineManager()
{
    static CMachineManager* const instance = new CMachineManager;
    return instance;
}

CMachineManager::~CMachineManager() { CloseProject(); }

// ---------------------------------------------------------------------------------------------
// Helpers

const tagProjectSaveInfo& CMachineManager::Header() const
{
    return static_cast<const CProjectFile&>(project).GetInfo();
}

int CMachineManager::IndexOf(const CMachine* machine) const
{
    if (!machine)
        return -1;
    for (size_t i = 0; i < machines.size(); ++i)
        if (machines[i].get() == machine)
            return static_cast<int>(i);
    return -1;
}

bool CMachineManager::RecordOf(const CMachine& machine, tagConverterInfo* out)
{
    std::lock_guard<std::recursive_mutex> guard(machine.Lock());
    CConverterFile* file = machine.GetConverterFile();
    if (!file)
        return false;
    *out = file->GetInfo();
    return true;
}

template <class F>
void CMachineManager::Notify(F f)
{
    // A copy: an observer may register or leave while it is told.
    const std::vector<IMachineListObserver*> copy = observers;
    for (IMachineListObserver* o : copy)
        f(o);
}

void CMachineManager::AddObserver(IMachineListObserver* observer)
{
    if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void CMachineManager::RemoveObserver(IMachineListObserver* observer)
{
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

bool CMachineManager::LinkUp(CMachine& machine, const tagConverterInfo& record)
{
    bool opened = false;
    switch (CommuTypeOfLink(record.nCommType)) {
    case COMMU_ETHERNET_UDP:
        machine.SetAddress(static_cast<u32>(record.dwIP));
        opened = machine.ConnectUdp(static_cast<u16>(record.nDataPort), static_cast<u16>(record.nOsciPort));
        break;
    case COMMU_MODBUS_TCP:
        machine.SetAddress(static_cast<u32>(record.nStation));
        opened = machine.ConnectModbusTcp(static_cast<u32>(record.dwIP), static_cast<u16>(record.nDataPort),
                                          static_cast<u16>(record.nStation));
        break;
    default: {
        machine.SetAddress(static_cast<u32>(record.nStation));
        tagSerialInfo s;
        s.nPort = record.nComPort;
        s.nBaud = record.nBaud;
        s.nDataBits = record.nDataBits;
        s.nStopBits = record.nStopBits;
        s.cParity = record.cParity;
        opened = machine.ConnectSerial(s);
        break;
    }
    }
    CCommuManage* m = machine.GetCommuManage();
    return opened && m && m->UserGetCommuType() == CommuTypeOfLink(record.nCommType);
}

// ---------------------------------------------------------------------------------------------
// Projects

bool CMachineManager::NewProject(const QString& folder, const QString& name, const tagConverterInfo* first)
{
    CloseProject();
    // Nothing is created for a first drive that could not be added.
    if (!first || !ModelReady(*first))
        return false;
    if (project.CreateProject(folder.toStdString(), name.toStdString(), first) != ERR_OK)
        return false;
    if (!AddMachine(first)) {
        CloseProject();
        return false;
    }
    projectPath = QString::fromStdString(project.GetProjectFilePath());
    return true;
}

bool CMachineManager::OpenProject(const QString& path)
{
    CloseProject();
    if (project.OpenProject(path.toStdString()) != ERR_OK)
        return false;
    const tagProjectSaveInfo& header = Header();
    const int count = std::min(header.nCount, MAX_CONVERTER);

    // The parameter models the project needs and the program has not loaded yet; a model is
    // tried once, however many drives use it.
    CMachineConfigList* models = GetMachineConfigList();
    std::set<QString> tried;
    for (int i = 0; i < count; ++i) {
        const tagConverterInfo* r = header.pConverter[i];
        if (!r)
            continue;
        const QString model = QString::fromStdString(r->strModel);
        if (!models->IsKnown(model) && tried.insert(model).second)
            GetReadExcelConfigure()->LoadMachineFiles(model);
    }

    for (int i = 0; i < count; ++i) {
        const tagConverterInfo* r = header.pConverter[i];
        if (!r)
            return false;
        const QString model = QString::fromStdString(r->strModel);
        const QString version = QString::fromStdString(r->strVersion);
        const CFunCodeData* data = models->Find(model, version);
        if (!data || !data->loaded)
            return false;
        auto machine = std::make_unique<CMachine>(model, version);
        if (!machine->IsValid())
            return false;
        CConverterFile* file = project.FindConverterFile(r->strName);
        if (!file)
            return false;
        const tagConverterInfo record = *r;
        CMachine* m = machine.get();
        machines.push_back(std::move(machine));
        m->SetConverterFile(file);
        LinkUp(*m, record);
        m->LoadConfig(model, version);
    }
    projectPath = path;
    return true;
}

void CMachineManager::CloseProject()
{
    DeleteAllMachines();
    project.CloseProject();
    projectPath.clear();
    currentMachine = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drives

bool CMachineManager::AddMachine(const tagConverterInfo* record)
{
    if (!record || !project.IsOpen())
        return false;
    if (!ModelReady(*record))
        return false;
    const QString model = QString::fromStdString(record->strModel);
    const QString version = QString::fromStdString(record->strVersion);
    const CFunCodeData* data = GetMachineConfigList()->Find(model, version);
    // The drive is made before the store is written: a drive that cannot be made leaves no
    // record and no folder behind.
    auto machine = std::make_unique<CMachine>(model, version);
    if (!machine->IsValid())
        return false;
    if (project.AddConverter(record) != ERR_OK)
        return false;
    CConverterFile* file = project.FindConverterFile(record->strName);
    CMachine* m = machine.get();
    machines.push_back(std::move(machine));
    m->SetConverterFile(file);
    LinkUp(*m, *record);
    m->LoadConfig(model, version);

    // The run list starts with every status item of the model.
    if (data->statusTable) {
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        for (int i = 0; file && i < data->statusTable->count; ++i) {
            tagValueInfo rec;
            rec.nStrCount = 0;
            rec.nValCount = 1;
            rec.nValue[0] = i;
            file->AddRuntime(rec);
        }
    }
    m->SetHexDisplay(hexDefault);
    Notify([&](IMachineListObserver* o) { o->OnMachineAdded(this, m); });
    return true;
}

bool CMachineManager::DeleteMachine(CMachine* machine)
{
    const int i = IndexOf(machine);
    if (i < 0)
        return false;
    tagConverterInfo record;
    if (!RecordOf(*machine, &record))
        return false;
    // The store deletes the drive's folder object: the drive lets go of it first, so that none of
    // its threads or answers reaches it any more, and takes it back when the store refuses.
    CConverterFile* file = machine->GetConverterFile();
    machine->SetConverterFile(nullptr);
    if (project.DelConverter(record.strName) != ERR_OK) {
        machine->SetConverterFile(file);
        return false;
    }
    Notify([&](IMachineListObserver* o) { o->OnMachineRemoving(this, machine); });
    std::unique_ptr<CMachine> gone = std::move(machines[static_cast<size_t>(i)]);
    machines.erase(machines.begin() + i);
    if (currentMachine == machine)
        currentMachine = nullptr;
    Notify([&](IMachineListObserver* o) { o->OnMachineRemoved(this, machine); });
    gone.reset();
    return true;
}

void CMachineManager::DeleteAllMachines()
{
    currentMachine = nullptr;
    while (!machines.empty()) {
        std::unique_ptr<CMachine> first = std::move(machines.front());
        machines.erase(machines.begin());
        first.reset();
    }
}

bool CMachineManager::Reconnect(int i)
{
    CMachine* m = GetMachine(i);
    tagConverterInfo record;
    if (!m || !RecordOf(*m, &record))
        return false;
    m->SetConverterFile(m->GetConverterFile());
    return LinkUp(*m, record);
}

bool CMachineManager::ModifyMachineInfo(CMachine* machine, const tagConverterInfo* record)
{
    tagConverterInfo old;
    if (!record || IndexOf(machine) < 0 || !RecordOf(*machine, &old))
        return false;
    if (record->strName != old.strName || record->strModel != old.strModel || record->strVersion != old.strVersion)
        return false;
    CConverterFile* file = machine->GetConverterFile();
    machine->ModifyConverterInfo(*record);
    if (!project.ModifyInfo(record)) {
        // The project file keeps the old link: so does the drive.
        machine->ModifyConverterInfo(old);
        machine->SetConverterFile(file);
        LinkUp(*machine, old);
        return false;
    }
    machine->SetConverterFile(project.FindConverterFile(record->strName));
    LinkUp(*machine, *record);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Links

bool CMachineManager::CheckAddressClash(const tagConverterInfo* record, const CMachine* skip) const
{
    if (!record || UdpSelfClash(*record))
        return false;
    tagConverterInfo skipped;
    const bool skipping = skip && RecordOf(*skip, &skipped);
    const tagProjectSaveInfo& header = Header();
    for (int i = 0; i < header.nCount && i < MAX_CONVERTER; ++i) {
        const tagConverterInfo* other = header.pConverter[i];
        if (!other || (skipping && other->strName == skipped.strName))
            continue;
        if (other->strName == record->strName || LinksClash(*record, *other))
            return false;
    }
    return true;
}

int CMachineManager::FindMachinesOnLink(const tagConverterInfo* record, const CMachine* machine,
                                        std::vector<CMachine*>* out) const
{
    tagConverterInfo present;
    if (!record || !out || IndexOf(machine) < 0 || !RecordOf(*machine, &present))
        return 0;
    if (UdpSelfClash(*record))
        return 0;
    const size_t before = out->size();
    const tagProjectSaveInfo& header = Header();
    const int count = std::min({header.nCount, MAX_CONVERTER, static_cast<int>(machines.size())});
    for (int j = 0; j < count; ++j) {
        const tagConverterInfo* other = header.pConverter[j];
        if (!other)
            continue;
        if (SameLink(present, *other)) {
            out->push_back(machines[static_cast<size_t>(j)].get());
            continue;
        }
        // A drive on another link that the new settings would collide with.
        const bool clash = (IsUdp(*other) && IsUdp(*record) && UdpPortsMeet(*record, *other)) ||
                           (IsSerial(*other) && IsSerial(*record) && other->nComPort == record->nComPort &&
                            !SameLineSettings(*other, *record)) ||
                           (IsModbusTcp(*other) && IsModbusTcp(*record) && LinksClash(*record, *other));
        if (clash) {
            out->resize(before);
            return 0;
        }
    }
    return static_cast<int>(out->size() - before);
}

bool CMachineManager::Contains(const CMachine* machine) const { return IndexOf(machine) >= 0; }

CMachine* CMachineManager::GetMachine(int i) const
{
    if (i < 0 || i >= static_cast<int>(machines.size()))
        return nullptr;
    return machines[static_cast<size_t>(i)].get();
}

void CMachineManager::SetCurrentMachine(CMachine* machine)
{
    if (!machine || Contains(machine))
        currentMachine = machine;
}

int CMachineManager::HexTextToInt(const QString& text)
{
    // More than eight significant digits do not fit the 32 bits of the result.
    int first = 2;
    while (first < text.size() && text.at(first) == QLatin1Char('0'))
        ++first;
    if (text.size() - first > 8)
        return -1;
    return ParseHexText(text);
}
