// The program-wide list of drive types: the rows of the MACHINE_LIST table and the parameter
// models loaded so far, one per model and function-code version.
#pragma once

#include "FunCodeData.h"

#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

struct tagMachineListItem {
    QString machineName;
    int32_t ethAddr = 0;
    int32_t comAddr = 0;
    int32_t controlAddr = 0;
    int32_t faultType = 0;
    int32_t statusType = 0;
    int32_t factoryGroup = 0;
    int32_t pswAddr = 0;
    int32_t pswFaultCode = 0;
    int32_t faultPosition = 0;
    int32_t faultStartAddr = 0;
    int32_t faultCount = 0;
    int32_t controlID = 0;
    int32_t machineCode = 0;
    int32_t pswInput = 0;
    QString unsupportLan;
};

struct tagMachineConfig {
    std::unique_ptr<CFunCodeData> data;
    QString model;
    QString version;
};

// Rows are set once at start-up; parameter models are added by the loader thread and removed
// at the end of a load. A lock guards both, so that readers on other threads (the drives) never
// see a list being changed; the returned pointers stay valid until their model is removed.
class CMachineConfigList {
public:
    static constexpr int kMaxRows = 100;

    CMachineConfigList();
    ~CMachineConfigList();
    CMachineConfigList(const CMachineConfigList&) = delete;
    CMachineConfigList& operator=(const CMachineConfigList&) = delete;

    // Stores row i (0 to 99), replacing the row stored there; refuses (and frees) the item
    // for any other i.
    bool SetRow(std::unique_ptr<tagMachineListItem> item, int i);
    const tagMachineListItem* GetRow(int i) const;
    // First row whose machineName equals the model exactly; null when none.
    const tagMachineListItem* FindRow(const QString& model) const;
    // Rows 0 up to the first empty row.
    int GetRowCount() const;

    // In both, the version may be written with dots ("1.00" for the table suffix "100").
    CFunCodeData* GetOrCreate(const QString& model, const QString& version);
    CFunCodeData* Find(const QString& model, const QString& version) const;
    bool IsKnown(const QString& model) const;

    // Number of parameter models held, and (model, version) of each, in creation order.
    int GetConfigCount() const;
    std::vector<std::pair<QString, QString>> GetConfigKeys() const;

    // Removes the parameter models not marked loaded. Returns how many were removed.
    int RemoveUnloaded();
    // Removes the given parameter models (the ones a declined load created).
    int Remove(const std::vector<const CFunCodeData*>& models);

private:
    static void Release(tagMachineConfig& cfg);
    // Releases and drops every entry pred accepts; returns how many.
    template <class Pred>
    int RemoveWhere(Pred pred);

    mutable std::mutex m_lock;
    std::unique_ptr<tagMachineListItem> rows[kMaxRows];
    std::list<std::unique_ptr<tagMachineConfig>> configs;
};

CMachineConfigList* GetMachineConfigList();
void ReleaseMachineConfigList();
