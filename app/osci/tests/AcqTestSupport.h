// What the acquisition tests share: a temporary project of drives of the shipped models (simulated
// ones on the three links, or links that lead nowhere), the oscilloscope's plot view and list bar
// made for it, the drives' notifications relayed to them as the main frame does, message boxes
// answered from a script, and channels chosen as the channel dialog would.
#pragma once

#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "KXMessageBox.h"
#include "MachineManager.h"
#include "MachineTestSupport.h"
#include "OsciChannelRules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace acqtest {

using namespace machinetest;

inline tagConverterInfo UdpRecord(const std::string& model, const std::string& version, const std::string& name,
                                  const std::string& ip, u16 port)
{
    tagConverterInfo r = Record(model, version, COMM_TYPE_ETHERNET_UDP, name);
    r.dwIP = static_cast<int32_t>(Ip(ip.c_str()));
    r.nDataPort = port;
    r.nOsciPort = static_cast<u16>(port + 1);
    return r;
}

inline tagConverterInfo SerialRecord(const std::string& name, int com, const std::string& model = "KV300",
                                     const std::string& version = "1.00")
{
    tagConverterInfo r = Record(model, version, COMM_TYPE_SERIAL, name);
    r.nComPort = com;
    r.nStation = 1;
    r.nBaud = 19200;
    r.nDataBits = 8;
    r.nStopBits = 1;
    r.cParity = 'n';
    return r;
}

inline tagConverterInfo TcpRecord(const std::string& name, const std::string& ip, u16 port,
                                  const std::string& model = "KV300", const std::string& version = "1.00")
{
    tagConverterInfo r = Record(model, version, COMM_TYPE_MODBUS_TCP, name);
    r.dwIP = static_cast<int32_t>(Ip(ip.c_str()));
    r.nDataPort = port;
    r.nStation = 1;
    return r;
}

inline void ClearOsciState()
{
    GetOsciChannelSet()->ResetAll();
    for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
        GetOsciChannelSlots()[s] = {};
    SetOsciFaultWaveMode(false);
    SetOsciRunning(false);
    SetOsciFileView(false);
}

class AcqTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadShippedModels();
        ClearOsciState();
    }
    void TearDown() override
    {
        bar.reset();
        view.reset();
        list->CloseProject();
        ClearOsciState();
        SetMachineClock(nullptr);
    }

    QString Folder() const { return QString::fromStdString(dir.path().string()); }
    CMachine* Drive(int k) const { return list->GetMachine(k); }

    // A project of these drives, their signal tables seated, and the oscilloscope made for it.
    // Unseated, the window seats them itself; beforeViews runs once the drives exist.
    void Open(const std::vector<tagConverterInfo>& records, bool seat = true,
              const std::function<void()>& beforeViews = {})
    {
        ASSERT_TRUE(list->NewProject(Folder(), QStringLiteral("Acq"), &records[0]));
        for (size_t i = 1; i < records.size(); ++i)
            ASSERT_TRUE(list->AddMachine(&records[i]));
        for (int k = 0; seat && k < list->GetMachineCount(); ++k)
            SeatSignalTable(Drive(k));
        if (beforeViews)
            beforeViews();
        view = std::make_unique<CFormviewOsciView>(nullptr, viewClock);
        bar = std::make_unique<CFormviewOsciListBar>(view.get());
    }

    // Chooses row `row` of drive k's table as the next channel, as the channel dialog does.
    int AddChannel(int k, int row)
    {
        COsciChannelSet* set = GetOsciChannelSet();
        int b = 0;
        while (b < OSCI_CHANNEL_COUNT && set->aChannel[b].bUsed)
            ++b;
        const tagSignalTable* table = GetSeatedSignalTable(Drive(k));
        EXPECT_TRUE(table && row < table->count);
        // The channel set changes under the trend lock, as a stream may be running.
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        EXPECT_TRUE(AssignChannelFromSignal(static_cast<unsigned char>(k), table->items[row].sigCode, b));
        ++set->nChannelCount;
        ++Drive(k)->osciChannelCount;
        view->Trend().SetChannelCount(set->nChannelCount);
        bar->RefreshList();
        return b;
    }

    // Hands the drives' notifications to the oscilloscope as the main frame does, runs the work
    // posted for the user interface thread and Qt's posted events.
    void Relay()
    {
        const std::vector<Message> all = sink.Messages();
        for (; seen < all.size(); ++seen) {
            const Message& m = all[seen];
            if (list->Contains(m.machine) == false)
                continue;
            if (m.msg == WM_MACHINE_OSCI_ANSWER && relayAnswers)
                view->OnCommTaskDone(m.machine, static_cast<int>(m.lParam));
            else if (m.msg == WM_MACHINE_STATUS_VALUE)
                bar->OnPolledValue(m.machine, static_cast<int>(m.lParam));
            else if (m.msg == WM_MACHINE_CONN_STATE)
                bar->OnConnectState(m.machine, static_cast<int>(m.lParam));
        }
        sink.RunUiWork();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // Relays until pred holds; false after ms without it.
    bool PumpUntil(const std::function<bool()>& pred, int ms = 15000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            Relay();
            if (pred())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            const size_t known = seen;
            sink.WaitFor([known](const std::vector<Message>& all) { return all.size() > known; }, 20);
        }
    }

    bool AllConnected()
    {
        for (int k = 0; k < list->GetMachineCount(); ++k)
            if (Drive(k)->GetConnState() != MACHINE_STATE_CONNECTED)
                return false;
        return true;
    }

    QString ProjectFolder() const { return QFileInfo(list->GetProjectPath()).absolutePath(); }
    QString ReplayPath() const { return ProjectFolder() + QStringLiteral("/ReplayOsc.osc"); }
    // The pages of ended runs are in the replay file and the view has heard so.
    bool ReplayPagesWritten() { return PumpUntil([&] { return view->ReplayPagesPending() == 0; }); }
    int DumpCount() const
    {
        return static_cast<int>(QDir(ProjectFolder()).entryList({QStringLiteral("*WrongOsc.ows")}, QDir::Files).size());
    }

    std::vector<QString> Asked() const
    {
        std::vector<QString> out;
        for (const MsgRequest& r : boxes.Asked())
            out.push_back(r.text);
        return out;
    }

    SettingsFile settings{{{"RETRY-CONNECT", "FALSE"},
                           {"FUNCODE-TIME", "0"},
                           {"COM-TIME_OUT", "300"},
                           {"ETH-TIME_OUT", "300"},
                           {"ETH-RETRY", "2"}}};
    RecordingSink sink;
    CScriptedMessageBox boxes;
    CMessageBoxScope boxScope{&boxes};
    TempDir dir;
    CMachineManager* list = GetMachineManager();
    std::unique_ptr<CFormviewOsciView> view;
    std::unique_ptr<CFormviewOsciListBar> bar;
    size_t seen = 0;
    bool relayAnswers = true;
    ITrendClock* viewClock = nullptr; // the view's clock; the system's when null
};

} // namespace acqtest
