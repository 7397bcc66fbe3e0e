// What the drive-object tests share: the shipped language texts and drive-type databases loaded
// into the model list, a settings file of their own, a notification sink and a task observer that
// record what the drives say and queue, a drive folder in a temporary project, and simulated
// drives (tools/drivesim) on the three links.
#pragma once

#include "KXLanHandle.h"
#include "Machine.h"
#include "ModelLoadUi.h"
#include "ReadExcelConfigure.h"
#include "Simulator.h"
#include "SoftSettings.h"
#include "TempDir.h"
#include "UdpPortReservation.h"

#include <CommuEthernetUDP.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace machinetest {

inline QString SourceDir() { return QString::fromLocal8Bit(qgetenv("KIVORA_TEST_SOURCE_DIR")); }
inline QString ProgramDir() { return QStringLiteral(KIVORA_TEST_PROGRAM_DIR); }

// The shipped English texts.
class ShippedTexts : public IModelTexts {
public:
    ShippedTexts()
    {
        QString error;
        const bool ok =
            CKXLanHandle::ReadLanguageFile(SourceDir() + QStringLiteral("/data/Language/EN.lng"), m_texts, error);
        EXPECT_TRUE(ok) << error.toStdString();
    }
    QString LoadIniString(const QString& key) const override { return m_texts.value(key.toUpper()); }

private:
    QHash<QString, QString> m_texts;
};

// Windows of a model load that never wait for a user.
class SilentLoadUi : public IModelLoadUi {
    class Progress : public IDlgMyProgress {
    public:
        void SetProgressRange(int) override {}
        void SetProgressPos(int) override {}
        void PostDone() override
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_done = true;
            m_cv.notify_all();
        }
        void DoModal() override
        {
            std::unique_lock<std::mutex> lk(m_lock);
            m_cv.wait(lk, [this] { return m_done; });
        }

    private:
        std::mutex m_lock;
        std::condition_variable m_cv;
        bool m_done = false;
    };
    class Results : public IDlgLoadResult {
    public:
        void AddResult(const tagLoadResult& r) override
        {
            ADD_FAILURE() << "load result: " << r.szPath << ": " << r.szMessage;
        }
        int GetResultCount() const override { return 0; }
        bool DoModal() override { return true; }
    };

public:
    std::unique_ptr<IDlgMyProgress> CreateProgress() override { return std::make_unique<Progress>(); }
    std::unique_ptr<IDlgLoadResult> CreateLoadResult() override { return std::make_unique<Results>(); }
    void ShowMessage(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};

// Loads the texts and the shipped models once per test program and keeps them for its life.
inline void LoadShippedModels()
{
    static ShippedTexts* texts = nullptr;
    static SilentLoadUi* ui = nullptr;
    if (texts)
        return;
    texts = new ShippedTexts;
    ui = new SilentLoadUi;
    SetModelTexts(texts);
    FillErrorTextTables();
    CReadExcelConfigure* reader = GetReadExcelConfigure();
    reader->SetTexts(texts);
    reader->SetUi(ui);
    ASSERT_EQ(reader->LoadMachineList(ProgramDir(), QStringLiteral("EN")), 0);
    reader->ScanDatabases(ProgramDir(), QStringLiteral("EN"));
    for (const char* model : {"KV300", "VQ7400", "uMPX"})
        ASSERT_EQ(reader->LoadMachineFiles(QString::fromLatin1(model)), 0) << model;
}

// A setting.ini of the test's own, with the given keys of section "Setting".
class SettingsFile {
public:
    explicit SettingsFile(const std::map<std::string, std::string>& keys = {})
    {
        const std::string path = (m_dir.path() / "setting.ini").string();
        std::string text = "[Setting]\r\n";
        for (const auto& [k, v] : keys)
            text += k + "=" + v + "\r\n";
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.c_str());
        f.close();
        SetSoftSettingsPath(QString::fromStdString(path));
        LoadSoftSettings();
    }

private:
    TempDir m_dir;
};

struct Message {
    unsigned msg;
    CMachine* machine;
    std::uint64_t serial;
    std::int64_t lParam;
};

// Records every drive message and keeps the work meant for the user interface thread until the
// test runs it.
class RecordingSink : public IMachineNotifySink {
public:
    RecordingSink() { SetMachineNotifyWindow(this); }
    ~RecordingSink() override { SetMachineNotifyWindow(nullptr); }

    void PostMachineMessage(unsigned message, CMachine* machine, std::uint64_t serial, std::int64_t lParam) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_messages.push_back({message, machine, serial, lParam});
        m_cv.notify_all();
    }
    void PostToUiThread(std::function<void()> work) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_work.push_back(std::move(work));
        m_cv.notify_all();
    }

    std::vector<Message> Messages() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_messages;
    }
    std::vector<Message> Of(unsigned message) const
    {
        std::vector<Message> out;
        for (const Message& m : Messages())
            if (m.msg == message)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_messages.clear();
    }
    // Runs the work posted for the user interface thread; returns how much ran.
    int RunUiWork()
    {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> g(m_lock);
            work.swap(m_work);
        }
        for (auto& w : work)
            w();
        return static_cast<int>(work.size());
    }
    // Waits until pred holds over the messages so far.
    bool WaitFor(const std::function<bool(const std::vector<Message>&)>& pred, int ms = 10000)
    {
        std::unique_lock<std::mutex> lk(m_lock);
        return m_cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return pred(m_messages); });
    }
    bool WaitForMessage(unsigned message, std::int64_t lParam, int ms = 10000)
    {
        return WaitFor(
            [&](const std::vector<Message>& all) {
                for (const Message& m : all)
                    if (m.msg == message && m.lParam == lParam)
                        return true;
                return false;
            },
            ms);
    }
    bool WaitForWork(int ms = 10000)
    {
        std::unique_lock<std::mutex> lk(m_lock);
        return m_cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return !m_work.empty(); });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<Message> m_messages;
    std::deque<std::function<void()>> m_work;
};

// How many messages of this kind and lParam the drives posted.
inline int CountOf(const RecordingSink& sink, unsigned msg, std::int64_t lParam)
{
    int n = 0;
    for (const Message& m : sink.Of(msg))
        if (m.lParam == lParam)
            ++n;
    return n;
}

// Records what drives hand to the library.
class TaskRecorder : public IMachineTaskObserver {
public:
    struct Queued {
        const CMachine* machine;
        tagTaskItem task;
        bool accepted;
    };
    struct Modified {
        const CMachine* machine;
        tagUserAction action;
        u16 value;
    };
    TaskRecorder() { SetMachineTaskObserver(this); }
    ~TaskRecorder() override { SetMachineTaskObserver(nullptr); }
    void OnTaskQueued(const CMachine* m, const tagTaskItem& t, bool accepted) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_tasks.push_back({m, t, accepted});
    }
    void OnTasksModified(const CMachine* m, const tagUserAction& a, u16 value, bool) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_modified.push_back({m, a, value});
    }
    std::vector<Queued> Tasks() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_tasks;
    }
    std::vector<Modified> Modifications() const
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_modified;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_tasks.clear();
        m_modified.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<Queued> m_tasks;
    std::vector<Modified> m_modified;
};

inline u32 Ip(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return ntohl(a.s_addr);
}

// Simulated drives of the shipped models on all three links, ports picked free.
class Simulation {
public:
    struct Drive {
        std::string model;
        std::string version;
        std::string ip;
        int com = 0;
        uint16_t password = 0; // locks the drive's parameters
    };
    // udpPort, tcpPort: fixed ports (a drive that comes back where it was), 0: free ones.
    // databaseFolder: the drives' models from there (test models, TestModels.h); the shipped ones when empty.
    explicit Simulation(const std::vector<Drive>& drives, std::vector<std::pair<std::string, std::string>> values = {},
                        uint16_t udpPort = 0, uint16_t tcpPort = 0, const std::string& databaseFolder = {})
    {
        drivesim::SimOptions o;
        o.databaseFolder = databaseFolder.empty() ? ProgramDir().toStdString() + "/Database" : databaseFolder;
        o.tcpPort = tcpPort;
        o.udpPort = udpPort;
        o.osciPort = 0;
        int n = 0;
        for (const Drive& d : drives) {
            drivesim::DriveSetup s;
            s.name = d.model + "-" + std::to_string(++n);
            s.model = d.model;
            s.version = d.version;
            s.station = 1;
            s.ip = Ip(d.ip.c_str());
            s.com = d.com;
            s.password = d.password;
            s.values = values;
            o.drives.push_back(s);
        }
        std::string error;
        m_ok = m_sim.Start(o, &m_clock, &error);
        EXPECT_TRUE(m_ok) << error;
        for (size_t i = 0; m_ok && i < drives.size(); ++i) {
            if (drives[i].com > 0)
                setenv(("KIVORA_COM" + std::to_string(drives[i].com)).c_str(), m_sim.RtuPath(i).c_str(), 1);
        }
        // The drives' UDP peers listen on 127.0.0.x; our managers bind the same port on 127.0.0.1.
        CCommuEthernetUDP::SetDefaultBindAddress(Ip("127.0.0.1"));
    }
    ~Simulation()
    {
        m_sim.Stop();
        CCommuEthernetUDP::SetDefaultBindAddress(0);
    }
    bool Ok() const { return m_ok; }
    drivesim::Simulator& Sim() { return m_sim; }
    drivesim::SimDrive& DriveAt(size_t i) { return m_sim.Drive(i); }
    uint16_t TcpPort(size_t i) const { return m_sim.TcpPort(i); }
    uint16_t UdpPort(size_t i) const { return m_sim.UdpPort(i); }

    // Waits until the simulated drive i has been asked something that pred accepts.
    bool WaitForRequest(size_t i, const std::function<bool(const drivesim::SimDrive::Request&)>& pred, int ms = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            for (auto& r : m_sim.Drive(i).TakeRequests()) {
                m_seen.push_back(r);
                if (pred(r))
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Every request seen so far by WaitForRequest or TakeSeen, and those still in the drive.
    std::vector<drivesim::SimDrive::Request> TakeSeen(size_t i)
    {
        for (auto& r : m_sim.Drive(i).TakeRequests())
            m_seen.push_back(r);
        std::vector<drivesim::SimDrive::Request> out;
        out.swap(m_seen);
        return out;
    }

private:
    drivesim::SteadyClock m_clock;
    drivesim::Simulator m_sim;
    bool m_ok = false;
    std::vector<drivesim::SimDrive::Request> m_seen;
};

// A drive folder in a temporary project, for a drive record of the given link.
class DriveFolder {
public:
    explicit DriveFolder(tagConverterInfo info) : m_info(std::move(info))
    {
        EXPECT_EQ(m_file.Open(m_dir.path().string(), &m_info), ERR_OK);
    }
    CConverterFile* File() { return &m_file; }
    std::string Folder() const { return m_dir.path().string(); }

private:
    TempDir m_dir;
    tagConverterInfo m_info;
    CConverterFile m_file;
};

inline tagConverterInfo Record(const std::string& model, const std::string& version, int commType,
                               const std::string& name = "drive")
{
    tagConverterInfo info;
    info.strModel = model;
    info.strVersion = version;
    info.strName = name;
    info.nCommType = commType;
    return info;
}

// Waits until pred holds, polling.
inline bool Eventually(const std::function<bool()>& pred, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return pred();
}

} // namespace machinetest
