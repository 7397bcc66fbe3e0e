// The channel-set snapshot of the oscilloscope view in the started program: a project closed with
// channels opens with them again in a new oscilloscope frame; a missing or damaged snapshot opens
// without channels and without a message; a project folder the program may not write to is
// reported once per change, and nothing is written while a file or a fault waveform is shown.
#include "DlgAddSingal.h"
#include "FormViewFrameOsci.h"
#include "FormviewOsciListBar.h"
#include "FormviewOsciView.h"
#include "OsciChannelRules.h"
#include "OsciTestViews.h"
#include "ReportCtrl.h"
#include "ShellTestSupport.h"
#include "ShellViews.h"
#include "TrendFileFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// While it lives, this thread may not write where the permissions forbid it, even as root.
class NoPermissionOverride {
public:
    NoPermissionOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct data[2];
        std::memcpy(data, m_saved, sizeof(data));
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        m_ok = syscall(SYS_capset, &m_header, data) == 0;
    }
    ~NoPermissionOverride()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

// While it lives, the folder may only be read and searched.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : m_path(QFile::encodeName(folder))
    {
        m_ok = chmod(m_path.constData(), 0555) == 0;
    }
    ~ReadOnlyFolder() { chmod(m_path.constData(), 0755); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Ok() const { return m_ok; }

private:
    QByteArray m_path;
    bool m_ok = false;
};

// The started program with an offline project of one KV300 drive, made once for every test.
class ChannelSnapshot : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new shelltest::ProgramFolder;
        s_app = new shelltest::StartedApp(*s_folder);
        InstallOsciViews();
        ASSERT_TRUE(s_app->Start());
        s_path = new QString(QString::fromStdString(shelltest::MakeOfflineProject(s_folder->Root())));
        ASSERT_TRUE(s_app->Frame()->OpenStartupProject(*s_path));
    }
    static void TearDownTestSuite()
    {
        CloseProject();
        PlaceholderMakers().osciFrame = nullptr;
        PlaceholderMakers().osciFrameView = nullptr;
        SetTrendMessageFunc(nullptr);
        CFormviewOsciListBar::SetAddChannelsDialogRunner(nullptr);
        delete s_app;
        delete s_folder;
        delete s_path;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TakeFrame());
        // Every test starts from an empty oscilloscope without a snapshot.
        SetOsciFaultWaveMode(false);
        view->ResetChannels();
        QFile::remove(Snapshot());
        asked = s_app->box.Asked().size();
    }

    static void CloseProject()
    {
        s_app->Frame()->CloseProjectViews();
        GetMachineManager()->CloseProject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The project closed and opened again: a new oscilloscope frame.
    void Reopen()
    {
        CloseProject();
        ASSERT_EQ(0, GetOsciChannelSet()->nChannelCount);
        ASSERT_TRUE(s_app->Frame()->OpenStartupProject(*s_path));
        ASSERT_NO_FATAL_FAILURE(TakeFrame());
    }
    void TakeFrame()
    {
        auto* frame = qobject_cast<CFormViewFrameOsci*>(s_app->Frame()->OsciFrame());
        ASSERT_NE(nullptr, frame);
        view = frame->View();
        bar = frame->ListBar();
        ASSERT_NE(nullptr, view);
        ASSERT_NE(nullptr, bar);
    }

    static QString Text(const char* key) { return s_app->Text(key); }
    static QString Folder() { return QFileInfo(*s_path).absolutePath(); }
    static QString Snapshot() { return Folder() + QLatin1Char('/') + QLatin1String(TREND_SET_FILE); }
    static CMachine* Drive() { return GetMachineManager()->GetMachine(0); }
    std::vector<QString> Shown() const
    {
        std::vector<QString> out;
        const auto& all = s_app->box.Asked();
        for (size_t i = asked; i < all.size(); ++i)
            out.push_back(all[i].text);
        return out;
    }
    size_t Count(const char* key) const
    {
        const std::vector<QString> shown = Shown();
        return static_cast<size_t>(std::count(shown.begin(), shown.end(), Text(key)));
    }

    // The first n value signals (no bits) of the drive's table.
    static std::vector<int> ValueRows(int n)
    {
        std::vector<int> rows;
        const tagSignalTable* table = GetSeatedSignalTable(Drive());
        for (int r = 0; table && r < table->count && static_cast<int>(rows.size()) < n; ++r)
            if (table->items[r].sigType == 0)
                rows.push_back(r);
        EXPECT_EQ(n, static_cast<int>(rows.size()));
        return rows;
    }
    // The channel command's dialog with these signals ticked, then OK: the list bar's add
    // command as the user gives it.
    int Add(const std::vector<int>& rows)
    {
        CFormviewOsciListBar::SetAddChannelsDialogRunner([&](CDlgAddSingal& dlg) {
            for (int row : rows) {
                const tagSignalTable* table = GetSeatedSignalTable(Drive());
                QTreeWidgetItem* item = dlg.FindSignal(MakeOsciSlotCode(1, table->items[row].bitIndex, row));
                EXPECT_TRUE(item) << row;
                if (item)
                    dlg.Tree()->OnLButtonDown(item);
            }
            dlg.OnBnClickedOk();
            return dlg.result();
        });
        bar->OnAddChannels();
        CFormviewOsciListBar::SetAddChannelsDialogRunner(nullptr);
        return bar->GetRowCount();
    }
    int Slots() const
    {
        return static_cast<int>(std::count_if(GetOsciChannelSlots(), GetOsciChannelSlots() + OSCI_CHANNEL_COUNT,
                                              [](const tagChannelSlot& s) { return s.nCode != 0; }));
    }
    const tagOsciChannel& RowChannel(int row) const
    {
        return GetOsciChannelSet()->aChannel[bar->GetRowData(row) & 0xFF];
    }

    static shelltest::ProgramFolder* s_folder;
    static shelltest::StartedApp* s_app;
    static QString* s_path;
    CFormviewOsciView* view = nullptr;
    CFormviewOsciListBar* bar = nullptr;
    size_t asked = 0;
};
shelltest::ProgramFolder* ChannelSnapshot::s_folder = nullptr;
shelltest::StartedApp* ChannelSnapshot::s_app = nullptr;
QString* ChannelSnapshot::s_path = nullptr;

TEST_F(ChannelSnapshot, AProjectClosedWithChannelsOpensWithThemAgain)
{
    const std::vector<int> rows = ValueRows(3);
    ASSERT_EQ(3, Add({rows[2], rows[0], rows[1]}));
    // The add command remembered them at once.
    EXPECT_TRUE(QFile::exists(Snapshot()));
    // A colour, a line style and a note changed afterwards are remembered by the main window's
    // close.
    {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        auto& c = const_cast<tagOsciChannel&>(RowChannel(1));
        c.crColor = 0x123456;
        c.nLineStyle = 1;
        c.szNote = QStringLiteral("bearing");
    }
    QFile::remove(Snapshot());
    s_app->box.Then(MsgAnswer::Yes);
    EXPECT_TRUE(s_app->Frame()->OnClose());
    ASSERT_TRUE(QFile::exists(Snapshot()));
    std::vector<QString> names;
    for (int r = 0; r < 3; ++r)
        names.push_back(RowChannel(r).szName);

    ASSERT_NO_FATAL_FAILURE(Reopen());
    ASSERT_EQ(3, bar->GetRowCount());
    EXPECT_EQ(3, GetOsciChannelSet()->nChannelCount);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const tagOsciChannel& c = RowChannel(r);
        EXPECT_EQ(names[static_cast<size_t>(r)], c.szName);
        EXPECT_EQ(names[static_cast<size_t>(r)], bar->List()->GetItemText(r, 2));
        EXPECT_TRUE(c.bUsed && c.bShown);
        EXPECT_EQ(1, c.nDrive);
        EXPECT_EQ(c.crColor, bar->List()->GetCellBackColor(r, 1));
    }
    EXPECT_EQ(0x123456u, RowChannel(1).crColor);
    EXPECT_EQ(1, RowChannel(1).nLineStyle);
    EXPECT_EQ(QStringLiteral("bearing"), RowChannel(1).szNote);
    // Shown as an empty file page, its channels bound to the drive again.
    EXPECT_TRUE(IsOsciFileView());
    EXPECT_EQ(3, Slots());
    EXPECT_EQ(3, Drive()->osciChannelCount);
    EXPECT_EQ(0, view->Trend().GetFillCount());
    EXPECT_FLOAT_EQ(10.0f, view->m_fTimeAxis);
    EXPECT_EQ(20000, view->Trend().GetSamplesPerScreen());
    // The close's question alone was asked.
    EXPECT_EQ(std::vector<QString>{Text("IDS_CMainFrame_str18")}, Shown());
}

QByteArray Replaced(const QByteArray& good, const QByteArray& from, const QByteArray& to)
{
    QByteArray out = good;
    const qsizetype at = out.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    return at < 0 ? out : out.replace(at, from.size(), to);
}

// The count at the start of the second line.
QByteArray WithCount(const QByteArray& good, const QByteArray& count)
{
    const qsizetype line = good.indexOf("\r\n") + 2;
    const qsizetype comma = good.indexOf(',', line);
    return QByteArray(good).replace(line, comma - line, count);
}

struct DamageCase {
    const char* name;
    QByteArray (*damage)(const QByteArray& good); // a null result: no file
};

TEST_F(ChannelSnapshot, AMissingOrDamagedSnapshotOpensTheOscilloscopeWithoutChannelsOrAMessage)
{
    const DamageCase cases[] = {
        {"missing", [](const QByteArray&) { return QByteArray(); }},
        {"empty", [](const QByteArray&) { return QByteArray(""); }},
        {"foreign header",
         [](const QByteArray& g) { return Replaced(g, "ORVATRENDFILEONE20140623", "ORVATRENDFILEONE20140624"); }},
        {"no end marker", [](const QByteArray& g) { return g.left(g.size() - 10); }},
        {"cut in the middle", [](const QByteArray& g) { return g.left(g.size() / 2); }},
        {"no channels", [](const QByteArray& g) { return WithCount(g, "0"); }},
        {"too many channels", [](const QByteArray& g) { return WithCount(g, "21"); }},
        {"unknown model", [](const QByteArray& g) { return Replaced(g, "KV300_", "QQ999_"); }},
        {"garbage", [](const QByteArray&) { return QByteArray(4096, '\xFF'); }},
    };
    const std::vector<int> rows = ValueRows(2);
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->ResetChannels();
        ASSERT_EQ(2, Add(rows));
        const QByteArray good = ReadAll(Snapshot());
        ASSERT_TRUE(good.startsWith(TREND_SET_MAGIC));
        const QByteArray bad = c.damage(good);
        if (bad.isNull())
            ASSERT_TRUE(QFile::remove(Snapshot()));
        else
            ASSERT_TRUE(WriteAll(Snapshot(), bad));

        // The list bar's start, as a new frame gives it.
        bar->OnInitialUpdate();
        EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
        EXPECT_EQ(0, bar->GetRowCount());
        EXPECT_EQ(0, Slots());
        EXPECT_EQ(0, Drive()->osciChannelCount);
        EXPECT_FALSE(IsOsciFileView());
        EXPECT_TRUE(Shown().empty());
        // The damaged file stays as it was.
        EXPECT_EQ(bad, ReadAll(Snapshot()));
    }
}

TEST_F(ChannelSnapshot, ADamagedSnapshotOpensANewFrameWithoutChannels)
{
    ASSERT_EQ(2, Add(ValueRows(2)));
    const QByteArray good = ReadAll(Snapshot());
    ASSERT_TRUE(WriteAll(Snapshot(), good.left(good.size() - 10)));
    ASSERT_NO_FATAL_FAILURE(Reopen());
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(0, bar->GetRowCount());
    EXPECT_FALSE(IsOsciFileView());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ChannelSnapshot, AnUnwritableProjectFolderIsReportedOncePerChange)
{
    const std::vector<int> rows = ValueRows(3);
    ASSERT_EQ(1, Add({rows[0]}));
    const QByteArray before = ReadAll(Snapshot());
    ASSERT_FALSE(before.isEmpty());
    const QStringList files = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
    {
        ReadOnlyFolder readOnly(Folder());
        ASSERT_TRUE(readOnly.Ok());
        NoPermissionOverride locked;
        // Adding a channel.
        ASSERT_EQ(2, Add({rows[1]}));
        EXPECT_EQ(1u, Count("IDS_CFormviewOsciView_str17"));
        // Deleting one.
        bar->List()->SelectRowAlone(1);
        bar->OnDeleteChannel();
        EXPECT_EQ(1, bar->GetRowCount());
        EXPECT_EQ(2u, Count("IDS_CFormviewOsciView_str17"));
        // The main window's close.
        s_app->box.Then(MsgAnswer::Yes);
        EXPECT_TRUE(s_app->Frame()->OnClose());
        EXPECT_EQ(3u, Count("IDS_CFormviewOsciView_str17"));
        EXPECT_FALSE(view->SaveChannelSet());
        EXPECT_EQ(4u, Count("IDS_CFormviewOsciView_str17"));
        // While a file or a fault waveform is shown nothing is written and nothing reported.
        SetOsciFileView(true);
        EXPECT_TRUE(view->SaveChannelSet());
        SetOsciFileView(false);
        SetOsciFaultWaveMode(true);
        EXPECT_TRUE(view->SaveChannelSet());
        view->OnChannelsChanged();
        SetOsciFaultWaveMode(false);
        EXPECT_EQ(4u, Count("IDS_CFormviewOsciView_str17"));
    }
    // The snapshot before stays whole, and no temporary file is left behind.
    EXPECT_EQ(before, ReadAll(Snapshot()));
    EXPECT_EQ(files, QDir(Folder()).entryList(QDir::Files | QDir::Hidden));
    // Writable again: the next change is written.
    bar->List()->SelectRowAlone(0);
    bar->OnDeleteChannel();
    EXPECT_EQ(4u, Count("IDS_CFormviewOsciView_str17"));
    EXPECT_NE(before, ReadAll(Snapshot()));
}

TEST_F(ChannelSnapshot, NothingIsWrittenWhileAFileIsShown)
{
    ASSERT_EQ(1, Add(ValueRows(1)));
    const QByteArray before = ReadAll(Snapshot());
    ASSERT_FALSE(before.isEmpty());
    SetOsciFileView(true);
    {
        std::lock_guard<std::recursive_mutex> guard(view->Trend().GetLock());
        const_cast<tagOsciChannel&>(RowChannel(0)).szNote = QStringLiteral("file");
    }
    view->OnChannelsChanged();
    s_app->box.Then(MsgAnswer::Yes);
    EXPECT_TRUE(s_app->Frame()->OnClose());
    EXPECT_EQ(before, ReadAll(Snapshot()));
    SetOsciFileView(false);
    EXPECT_TRUE(view->SaveChannelSet());
    EXPECT_NE(before, ReadAll(Snapshot()));
    EXPECT_EQ(0u, Count("IDS_CFormviewOsciView_str17"));
}

} // namespace

KIVORA_QT_TEST_MAIN()
