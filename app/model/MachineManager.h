// The open project as the program sees it: the project store's project with its drive folders,
// one drive object per drive record, and the drive the views show. Drive i of the list belongs to
// record i of the project header, always: every change is checked before the store is written,
// and a change the store refuses leaves the list as it was.
//
// All operations run on the user interface thread. The drives' own threads and answer callbacks
// never use the list; a drive message names its drive by pointer and serial number, and the main
// frame drops it unless Contains(drive) (or FindLiveMachine(serial)) still finds the drive.
#pragma once

#include "Machine.h"

#include <filebase/ProjectAllFile.h>

#include <QString>

#include <memory>
#include <vector>

class CMachineManager;

// The channel kind of the communication library that serves a drive record's link kind
// (tagConverterInfo::nCommType): Ethernet UDP, Modbus-TCP, and a serial line for any other kind.
// The two codings are never compared with each other but through this translation.
enCommuType CommuTypeOfLink(int nCommType);

// What the views that list the drives learn from the list: the status tree, the project tree and
// the control panel. Called on the user interface thread, with the list in its new state except
// where said otherwise.
class IMachineListObserver {
public:
    virtual ~IMachineListObserver() = default;
    // A drive was appended to the list (the status tree appends its rows, the project tree its
    // items, the control panel rebuilds its drive list).
    virtual void OnMachineAdded(CMachineManager* list, CMachine* machine) = 0;
    // A drive is about to leave the list; it is still in it, at its position (the project tree
    // removes its items).
    virtual void OnMachineRemoving(CMachineManager* list, CMachine* machine) = 0;
    // A drive has left the list and is about to be deleted (the status tree and the control panel
    // rebuild from the list).
    virtual void OnMachineRemoved(CMachineManager* list, CMachine* machine) = 0;
};

class CMachineManager {
public:
    CMachineManager() = default;
    ~CMachineManager();
    CMachineManager(const CMachineManager&) = delete;
    CMachineManager& operator=(const CMachineManager&) = delete;

    // Creates "<folder>/<name>/<name>.kpj" with the first drive. A project still open is closed
    // first. On failure nothing stays open.
    bool NewProject(const QString& folder, const QString& name, const tagConverterInfo* first);
    // Opens the project, loads the parameter models it needs and creates, links and loads every
    // drive. A project still open is closed first. On false the drives made so far stay in the
    // list and the project stays open: the caller closes it with CloseProject.
    bool OpenProject(const QString& path);
    // Deletes every drive (their threads and channels end), then closes the project, which stamps
    // its close date.
    void CloseProject();

    // Adds a drive to the open project: refused (false, nothing written) without a project, for a
    // model whose parameter model is not loaded, or when the store refuses the record.
    bool AddMachine(const tagConverterInfo* record);
    // Removes the drive from the project and deletes it. False, and nothing changes, when the
    // drive is not in the list or the store refuses (the project's only drive, a project file
    // that cannot be written).
    bool DeleteMachine(CMachine* machine);
    void DeleteAllMachines();
    // Sets drive i's link up again from its stored record; false when i names no drive or the
    // link did not open.
    bool Reconnect(int i);
    // Stores a changed link of the drive and reconnects it. Only the link may change: a record of
    // another name, model or version is refused. When the store refuses, the drive keeps its old
    // record and is linked again with it; the result is false.
    bool ModifyMachineInfo(CMachine* machine, const tagConverterInfo* record);

    // True when record can be used beside the project's other drives (skip is not compared):
    // no drive of the same name; on Ethernet UDP no port shared at the same address, and a data
    // port other than its own oscilloscope port; on a serial port one line setting and distinct
    // stations; on Modbus-TCP no other drive at the same address, port and unit.
    bool CheckAddressClash(const tagConverterInfo* record, const CMachine* skip) const;
    // The drives that share the drive's present link (the drive itself included), appended to
    // out in list order; their number, or 0 when record clashes with a drive on another link.
    // A link is the COM port of a serial drive, the address and data port of an Ethernet UDP
    // drive, the address and port of a Modbus-TCP drive.
    int FindMachinesOnLink(const tagConverterInfo* record, const CMachine* machine, std::vector<CMachine*>* out) const;
    bool Contains(const CMachine* machine) const;

    // Drive i (from 0); null outside the list.
    CMachine* GetMachine(int i) const;
    int GetMachineCount() const { return static_cast<int>(machines.size()); }
    QString GetProjectPath() const { return projectPath; }
    CProjectAllFile* GetProjectFile() { return &project; }
    const CProjectAllFile* GetProjectFile() const { return &project; }
    bool IsProjectOpen() const { return project.IsOpen(); }
    // The drive the views show: null or a drive of the list (anything else is ignored).
    void SetCurrentMachine(CMachine* machine);
    CMachine* GetCurrentMachine() const { return currentMachine; }
    // Hexadecimal display given to every drive added from now on.
    void SetHexDefault(bool on) { hexDefault = on; }
    bool GetHexDefault() const { return hexDefault; }

    void AddObserver(IMachineListObserver* observer);
    void RemoveObserver(IMachineListObserver* observer);

    // A hexadecimal entry "0x..." of the parameter views: the digits after the first two
    // characters, at most eight significant ones; 0 for a text of two characters or fewer, -1
    // for any other character or a value that does not fit.
    static int HexTextToInt(const QString& text);

private:
    // Opens the drive's link from its record, by the record's link kind; true when the drive then
    // holds a channel of that kind.
    static bool LinkUp(CMachine& machine, const tagConverterInfo& record);
    // The drive's record, read under its lock; false without a converter file.
    static bool RecordOf(const CMachine& machine, tagConverterInfo* out);
    // The project header's records, in list order.
    const tagProjectSaveInfo& Header() const;
    int IndexOf(const CMachine* machine) const;
    template <class F>
    void Notify(F f);

    std::vector<std::unique_ptr<CMachine>> machines;
    CProjectAllFile project;
    CMachine* currentMachine = nullptr;
    bool hexDefault = false;
    QString projectPath;
    std::vector<IMachineListObserver*> observers;
};

// The program's drive list, created on first use; it lives until the process ends (the program
// closes the project before it returns from main).
CMachineManager* GetMachineManager();
