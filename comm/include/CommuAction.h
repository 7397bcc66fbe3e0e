// The channel registry: hands out channel managers by link, shares one manager among all users
// of the same link, and deletes it when the last user gives it back. It also knows its users, so
// that a task callback can tell whether the object that queued the task still exists.
#pragma once

#include "CommuManage.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// nRefCount is read by drive threads and task callbacks while the UI thread's getters and
// RemoveManager change it, so it is atomic; it reads like an int.
struct tagManagerInfo {
    CCommuManage* pManager = nullptr;
    std::atomic<int> nRefCount{0};
};

// The getters, RemoveManager, ModifyTask and Shutdown change or walk the manager lists and are
// called from one thread (the program's UI thread); GetMachine, GetManagerInfo and the queries may
// be called from any thread, task callbacks included.
class CCommuAction {
public:
    CCommuAction();
    CCommuAction(const CCommuAction&) = delete;
    CCommuAction& operator=(const CCommuAction&) = delete;
    virtual ~CCommuAction();

    // Getters: a shared manager for the link, connected, or null when the link cannot be opened
    // (or, for a serial port, when the port is already open with other settings). A user is
    // registered once per reference it holds; a refused getter registers nothing.
    CCommuManage* GetEthernetUDPManager(u16 wDataPort, u16 wOscilloPort, void* pUser);
    CCommuManage* GetModbusTCPManager(int nIP, u16 wPort, u16 wUnit, void* pUser);
    CCommuManage* GetSerialManager(tagSerialInfo info, void* pUser);

    // pUser itself while it holds a reference, else null. Task callbacks call it first.
    void* GetMachine(void* pUser);
    // The record of a manager (its number of users), or null.
    tagManagerInfo* GetManagerInfo(CCommuManage* pManager);
    // Gives back one reference of pUser. A manager whose count reaches 0 is deleted (its link
    // closed, its tasks freed without callbacks). On a manager that stays, the tasks pUser queued
    // are dropped once pUser holds no reference to it any more, so that no late answer reaches a
    // later object at the same address. With a null manager, or one that is not registered, no
    // count changes and pUser is unregistered altogether (every registration of it removed, its
    // tasks dropped from the managers it still holds).
    void RemoveManager(CCommuManage* pManager, void* pUser);
    // Applies UserModifyTask to every serial and Modbus-TCP manager (nSerial not 0), or to every
    // UDP manager (nSerial 0).
    void ModifyTask(tagUserAction action, u16 wValue, int nSerial);

    // Number of managers of one link kind.
    int GetManagerCount(enCommuType type);

    // Deletes every manager and forgets every user. The program calls it before main returns,
    // while the objects its task callbacks point at still exist.
    void Shutdown();

protected:
    void ClearAllList();

private:
    using InfoList = std::vector<std::unique_ptr<tagManagerInfo>>;
    InfoList* ListOf(enCommuType type);
    // Takes one more reference to a listed manager for pUser (registry lock held).
    CCommuManage* Share(tagManagerInfo& info, void* pUser);
    CCommuManage* Adopt(enCommuType type, std::unique_ptr<CCommuManage> manager, void* pUser);
    void RegisterLocked(void* pUser, CCommuManage* pManager);

    std::mutex m_lock; // a leaf: nothing else is taken, constructed or called while it is held
    InfoList m_udp;
    InfoList m_modbusTcp;
    InfoList m_serial;
    // References each user holds, per manager.
    std::map<void*, std::map<CCommuManage*, int>> m_users;
};

// The process-wide registry the program obtains its managers from.
extern CCommuAction g_CommuAction;
