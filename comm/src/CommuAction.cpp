/*
 * Shares one connected manager among the users that ask for the same link. A request first looks
 * for a matching manager under m_lock and counts one more reference; without a match, a new
 * manager is connected and then listed. Giving back the last reference deletes the manager, while
 * an earlier one only removes that user's tasks. The lists and the user map change together under
 * m_lock, and slow calls into managers (connecting, removing tasks, deleting) run after it is
 * released.
 */
#include "CommuAction.h"

#include "CommuEthernetUDP.h"
#include "CommuModbusTCP.h"
#include "CommuSerial.h"

CCommuAction g_CommuAction;

CCommuAction::CCommuAction() = default;

CCommuAction::~CCommuAction() { ClearAllList(); }

CCommuAction::InfoList* CCommuAction::ListOf(enCommuType type)
{
    // A kind without a list gives null, which GetManagerCount reports as 0; Adopt does not test
    // for it, so its callers must pass one of these three kinds.
    switch (type) {
    case COMMU_ETHERNET_UDP: return &m_udp;
    case COMMU_MODBUS_TCP: return &m_modbusTcp;
    case COMMU_SERIAL: return &m_serial;
    default: return nullptr;
    }
}

// The caller holds m_lock. Counts are kept per user and manager, so a user that asked twice for
// one link must give it back twice. A null user is not entered here, though its reference still
// counts in nRefCount.
void CCommuAction::RegisterLocked(void* pUser, CCommuManage* pManager)
{
    if (pUser)
        ++m_users[pUser][pManager];
}

CCommuManage* CCommuAction::Share(tagManagerInfo& info, void* pUser)
{
    ++info.nRefCount;
    RegisterLocked(pUser, info.pManager);
    return info.pManager;
}

CCommuManage* CCommuAction::Adopt(enCommuType type, std::unique_ptr<CCommuManage> manager, void* pUser)
{
    // Connected outside the lock: connecting starts threads and may take a while.
    if (!manager->UserConnect())
        return nullptr; // deleted here; nothing was registered
    std::lock_guard<std::mutex> guard(m_lock);
    // The record is allocated before release(), so a failed allocation leaves the manager with its
    // unique_ptr. After release() the registry owns it through a plain pointer, and RemoveManager
    // or ClearAllList must delete it.
    auto info = std::make_unique<tagManagerInfo>();
    info->pManager = manager.release();
    info->nRefCount = 1;
    CCommuManage* m = info->pManager;
    ListOf(type)->push_back(std::move(info));
    RegisterLocked(pUser, m);
    return m;
}

CCommuManage* CCommuAction::GetEthernetUDPManager(u16 wDataPort, u16 wOscilloPort, void* pUser)
{
    {
        // This lock ends with the inner block because Adopt locks the same non-recursive mutex.
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& info : m_udp) {
            if (info->pManager->UserGetIsExist(wDataPort, wOscilloPort) == 1) {
                return Share(*info, pUser);
            }
        }
    }
    return Adopt(COMMU_ETHERNET_UDP, std::make_unique<CCommuManage>(wDataPort, wOscilloPort), pUser);
}

CCommuManage* CCommuAction::GetModbusTCPManager(int nIP, u16 wPort, u16 wUnit, void* pUser)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& info : m_modbusTcp) {
            if (info->pManager->UserGetIsExist(nIP, wPort, wUnit, 0) == 1) {
                return Share(*info, pUser);
            }
        }
    }
    return Adopt(COMMU_MODBUS_TCP, std::make_unique<CCommuManage>(nIP, wPort, wUnit, 0), pUser);
}

CCommuManage* CCommuAction::GetSerialManager(tagSerialInfo info, void* pUser)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& rec : m_serial) {
            // 1 shares the manager and 0 goes on searching. -1 ends the search without registering
            // the user, because the port is opened exclusively and a second manager could not have
            // it.
            const int match = rec->pManager->UserGetIsExist(info);
            if (match == 1) {
                return Share(*rec, pUser);
            }
            if (match == -1)
                return nullptr; // the port is open with other settings
        }
    }
    return Adopt(COMMU_SERIAL, std::make_unique<CCommuManage>(info), pUser);
}

// Returns pUser itself while it is registered, else null. The pointer serves only as a key and is
// not dereferenced, so a user that is already gone can be asked about.
void* CCommuAction::GetMachine(void* pUser)
{
    if (!pUser)
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_users.count(pUser) ? pUser : nullptr;
}

// The record belongs to the registry: the pointer is valid until the manager's last reference is
// given back or the lists are cleared.
tagManagerInfo* CCommuAction::GetManagerInfo(CCommuManage* pManager)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (InfoList* list : {&m_udp, &m_modbusTcp, &m_serial})
        for (auto& info : *list)
            if (info->pManager == pManager)
                return info.get();
    return nullptr;
}

void CCommuAction::RemoveManager(CCommuManage* pManager, void* pUser)
{
    CCommuManage* toDelete = nullptr;
    std::vector<CCommuManage*> toPurge;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Compares addresses only, so the manager asked about need not exist any more.
        auto listed = [this](CCommuManage* m) {
            for (InfoList* list : {&m_udp, &m_modbusTcp, &m_serial})
                for (auto& info : *list)
                    if (info->pManager == m)
                        return true;
            return false;
        };
        InfoList* found = nullptr;
        InfoList::iterator it;
        for (InfoList* list : {&m_udp, &m_modbusTcp, &m_serial}) {
            for (it = list->begin(); it != list->end(); ++it)
                if ((*it)->pManager == pManager)
                    break;
            // The inner break leaves only one loop; stopping here keeps the iterator on the found
            // record, which the code below uses.
            if (it != list->end()) {
                found = list;
                break;
            }
        }
        if (!found || !pManager) {
            // No manager of this registry given back: the user is unregistered as a whole, so that
            // a drive that got no manager, or gives back one it never got, is unknown to GetMachine
            // once it is gone. Its tasks go from the managers it still holds references to (those
            // stay counted until given back), as when a user gives back its last reference.
            auto u = pUser ? m_users.find(pUser) : m_users.end();
            if (u == m_users.end())
                return;
            for (const auto& held : u->second)
                if (listed(held.first))
                    toPurge.push_back(held.first);
            m_users.erase(u);
        } else {
            // With user A holding two references and B one, nRefCount is 3. A's first return
            // leaves 2 and removes no tasks; its second leaves 1 and removes A's tasks; B's return
            // leaves 0 and deletes the manager.
            if ((*it)->nRefCount > 0)
                --(*it)->nRefCount;
            const bool last = (*it)->nRefCount <= 0;
            if (last) {
                toDelete = pManager;
                found->erase(it);
            }
            if (pUser) {
                auto u = m_users.find(pUser);
                if (u != m_users.end()) {
                    auto r = u->second.find(pManager);
                    if (r != u->second.end() && --r->second <= 0) {
                        u->second.erase(r);
                        // A manager about to be deleted takes its tasks with it, so only a
                        // surviving one is purged.
                        if (!last)
                            toPurge.push_back(pManager);
                    }
                    if (u->second.empty())
                        m_users.erase(u);
                }
            }
        }
    }
    // Deleting joins the manager's threads; never under the registry's lock.
    if (toDelete)
        delete toDelete;
    // Removing tasks waits for the manager's lock, which a running callback holds; if that
    // callback called this registry while m_lock was held here, both threads would block.
    for (CCommuManage* m : toPurge)
        m->UserRemoveUserTasks(pUser);
}

void CCommuAction::ModifyTask(tagUserAction action, u16 wValue, int nSerial)
{
    std::vector<CCommuManage*> managers;
    {
        // The pointers are copied so that the managers are called without the registry's lock.
        std::lock_guard<std::mutex> guard(m_lock);
        // Modbus-TCP tasks take the serial time-out and retries, so they follow the serial changes.
        for (InfoList* list :
             nSerial ? std::vector<InfoList*>{&m_serial, &m_modbusTcp} : std::vector<InfoList*>{&m_udp})
            for (auto& info : *list)
                managers.push_back(info->pManager);
    }
    for (CCommuManage* m : managers)
        m->UserModifyTask(action, wValue);
}

int CCommuAction::GetManagerCount(enCommuType type)
{
    std::lock_guard<std::mutex> guard(m_lock);
    InfoList* list = ListOf(type);
    return list ? static_cast<int>(list->size()) : 0;
}

void CCommuAction::Shutdown() { ClearAllList(); }

// Deletes managers whatever their reference counts, so pointers handed out earlier become invalid.
// The lists are emptied before the deletion, so when the destructor runs after Shutdown it finds
// nothing left to delete twice.
void CCommuAction::ClearAllList()
{
    std::vector<CCommuManage*> managers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (InfoList* list : {&m_udp, &m_modbusTcp, &m_serial}) {
            for (auto& info : *list)
                managers.push_back(info->pManager);
            list->clear();
        }
        m_users.clear();
    }
    for (CCommuManage* m : managers)
        delete m;
}
