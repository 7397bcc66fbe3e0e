// The drive search: probes every address of a range on one link, identifies the model of each
// drive that answers, and keeps the drives found for the chooser (CFindMachineDlg). A progress
// dialog runs while the link's channel manager serves the probes.
//
// One probe is out at a time: when a probe has ended, the next one is queued from the user
// interface thread, so that drives of the project that share the link get their requests between
// the search's. A probe is queued as a periodic task and deleted when it ends, because after a
// periodic task the manager serves the cyclic list (the project drives' status reads) before it
// comes back to the periodic one. A probe is a one-register read (no drive is written to); any answer, a drive's
// exception too, finds the drive, except a Modbus-TCP gateway's word that nothing answers behind
// it. A drive found is asked three identification registers; every answer names its model again,
// so the last answer decides. Every address costs exactly four progress steps: the probe and the
// three identification reads, each counted when it ends, when it is refused, or when it will not
// happen (a silent address, or, on UDP, the network or broadcast address of a subnet of this
// computer, which is not probed).
//
// Threads: Search and the probing run on the user interface thread; OnSearchAnswer runs on the
// channel manager's threads with the manager's lock held. It writes the found records and the
// progress under the search's own lock and reaches the user interface thread only by posting.
// Before Search returns, the manager is given back (which drops the search's queued tasks), a
// callback still running is waited out, and only then is the progress dialog freed.
#pragma once

#include "CommuAction.h"

#include <filebase/ProjectFile.h>

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class CDlgProgress;
class CKXLanHandle;
class QWidget;

// Identities of the search's tasks (with the address, the library's duplicate key).
constexpr int FIND_TASK_PROBE = 0x0A013200;
constexpr int FIND_TASK_IDENTITY = 0x0A010000; // + the register read

// The register a probe reads.
constexpr int FIND_PROBE_REGISTER = 0x3200;

// The three identification registers, in the order they are read: 0x2103, then 0x3016 on a serial
// link or 0x1002 on the others, then 0x1006.
std::array<int, 3> IdentityRegisters(bool serialLink);
// The model an identification value names (262 "RZ4", 266 "PW5", 269 "BJN", 416 "PW6"; on UDP
// also 17684 "VQ150" and 22035 "LRW530"); empty when it names none.
QString ModelOfIdentity(int value, bool udpLink);

// The network and broadcast addresses of this computer's IPv4 subnets (first octet in the highest
// byte); subnets of fewer than four addresses have neither.
std::vector<u32> LocalSubnetEdges();

class CFindMachine : public QObject {
    Q_OBJECT

public:
    static constexpr int kTimeOutMs = 500;
    static constexpr int kRetries = 2;
    static constexpr int kStepsPerAddress = 4;
    // Modbus-TCP gateway exceptions: no device answered behind the gateway.
    static constexpr u8 kGatewayPathUnavailable = 10;
    static constexpr u8 kGatewayTargetFailed = 11;

    // lan: the texts; dialogParent: the parent of the progress dialog. Both must outlive the search.
    explicit CFindMachine(const CKXLanHandle* lan = nullptr, QWidget* dialogParent = nullptr);
    ~CFindMachine() override;

    // Probes n consecutive addresses from the record's (its IPv4 address on UDP, its station on
    // serial and Modbus-TCP links) on the record's link. -1 when no channel manager could be had for
    // the link, 0 for a link kind other than serial, UDP and Modbus-TCP or n below 1, otherwise the
    // number of drives found (0 when none answered, or the user cancelled before any did).
    int Search(tagConverterInfo record, int n);
    // The drives found, in the order they answered (after Search).
    const std::vector<tagConverterInfo>& GetFoundInfos() const { return found_; }
    int GetFoundCount() const { return static_cast<int>(found_.size()); }

    // Queue the probe of one address, the three identification reads of one address; false when
    // the search has no manager or the library refused the task (a refused task's steps count as
    // done).
    bool SendProbe(u32 address);
    bool ReadIdentity(u32 address);

    // The callback of every search task.
    static void OnSearchAnswer(void* user, int id, u32 address, u8 functionCode, int reg, int count, u16* data, int tag,
                               enCommuType type, enCommuState state, u8 result);

    // Called with the progress dialog before it runs (tests make it off-screen or cancel it).
    void SetProgressHook(std::function<void(CDlgProgress&)> hook) { hook_ = std::move(hook); }
    // Progress steps done so far.
    int GetStepsDone() const { return steps_.load(); }

protected:
    // The next probe, posted by the callback of the one that ended.
    void customEvent(QEvent* event) override;

private:
    void HandleAnswer(int id, u32 address, int count, const u16* data, enCommuType type, u8 result);
    void Advance(int steps);
    // Queues the probe of the next address that is probed; those skipped or refused count as done.
    void QueueNextProbe();
    tagTaskItem MakeTask(int list, int id, int reg, u32 address) const;
    // Deletes the probe of the address once it has ended (called from its callback).
    void DropProbe(u32 address);
    QString Text(const char* key) const;

    const CKXLanHandle* lan_;
    QWidget* dialogParent_;
    std::function<void(CDlgProgress&)> hook_;

    // Set before the first task is queued and kept until the manager is given back.
    std::atomic<CCommuManage*> manager_{nullptr};
    std::atomic<CDlgProgress*> progress_{nullptr};
    tagConverterInfo record_;
    bool udp_ = false;
    bool serial_ = false;
    QString unknownModel_;
    QString progressText_;
    int total_ = 0;

    // User interface thread only.
    u32 start_ = 0;
    int count_ = 0;
    int next_ = 0;
    bool probing_ = false;
    std::vector<u32> subnetEdges_;

    std::mutex lock_; // found_ while the search runs
    std::vector<tagConverterInfo> found_;
    std::atomic<int> steps_{0};
};
