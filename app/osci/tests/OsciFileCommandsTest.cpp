// The plot view's file commands on the offscreen platform, reached by clicks on the real toolbar
// buttons: record stepping through the replay file of runs against a simulated drive, opening
// trend files and damaged copies of them, the offer to save live data first, saving as a trend
// file or as CSV text, SD-card files (a fixture file of a VQ19 model of the tests' own) and
// moving trend files. File dialogs and messages are answered from scripts that record what was
// asked.
#include "AcqTestSupport.h"
#include "MFCToolBarToolTip.h"
#include "ModelTexts.h"
#include "OsciFileDialog.h"
#include "ReadExcelConfigure.h"
#include "TestModels.h"
#include "TrendFileFormat.h"
#include "support/QtDialogTestSupport.h"

#include <QAction>
#include <QFileDialog>
#include <QTest>
#include <QToolButton>

#include <deque>

using namespace acqtest;

namespace {

QString Text(const char* key) { return ModelText(QString::fromLatin1(key)); }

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

// The record count in a trend file's header line; -1 without one.
int HeaderCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readLine().trimmed().split(',');
    return fields.size() == 3 ? fields[2].trimmed().toInt() : -1;
}

void LoadModels()
{
    machinetest::LoadTestModels({{"'VQ19', '12312', '12312', '8192', '1', '1', '99', '1028', '5', '12304', '2304', "
                                  "'6', '63', '19', '1028', ''",
                                  QStringLiteral(KIVORA_TEST_VQ19_SQL)}});
}

// File dialogs answered in order; a request without an answer is cancelled.
class ScriptedFiles final : public IOsciFileDialog {
public:
    void Then(const QString& path) { answers.push_back(path); }
    QString Ask(const tagOsciFileRequest& request, QWidget*) override
    {
        asked.push_back(request);
        if (answers.empty())
            return QString();
        const QString path = answers.front();
        answers.pop_front();
        return path;
    }
    std::deque<QString> answers;
    std::vector<tagOsciFileRequest> asked;
};

} // namespace

// --- the filters and moving files ------------------------------------------------------------

TEST(OsciFileFilter, DescriptionAndPatternPairsBecomeQtFilters)
{
    const struct {
        QString pairs;
        QString filter;
    } cases[] = {
        {QStringLiteral("Trend files (*.osc)|*.osc|"), QStringLiteral("Trend files (*.osc)")},
        {QStringLiteral("Trend files (*.osc)|*.osc|CSV files (*.csv)|*.csv|"),
         QStringLiteral("Trend files (*.osc);;CSV files (*.csv)")},
        // The SD-card filter stays as the drives write it.
        {QStringLiteral("SD卡数据文件(*.csv)|*.csv"), QStringLiteral("SD卡数据文件(*.csv)")},
        {QStringLiteral("Data|*.osc;*.csv||"), QStringLiteral("Data (*.osc *.csv)")},
        {QStringLiteral("Trend|*.osc|Other"), QStringLiteral("Trend (*.osc)")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter, OsciQtFileFilter(c.pairs)) << c.pairs.toStdString();
}

TEST(OsciMoveTrendFile, TheTargetIsReplacedOnlyByACompleteCopyAndTheSourceGoesOnlyThen)
{
    TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    const QString source = folder + QStringLiteral("/ReplayOsc.osc");
    const QByteArray bytes("records of the run");
    enum Target { Empty, New, Existing, MissingFolder, Itself, Folder };
    const struct {
        const char* name;
        Target target;
        bool moved;
        bool sourceStays;
    } cases[] = {
        {"empty target deletes the source", Empty, true, false},
        {"new target", New, true, false},
        {"existing target replaced", Existing, true, false},
        {"failed copy keeps the source", MissingFolder, false, true},
        {"a folder is not replaced", Folder, false, true},
        {"the source itself stays", Itself, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(source, bytes));
        QString target;
        switch (c.target) {
        case Empty: break;
        case New: target = folder + QStringLiteral("/saved.osc"); break;
        case Existing:
            target = folder + QStringLiteral("/old.osc");
            ASSERT_TRUE(WriteAll(target, "an older file that was longer than the new one"));
            break;
        case MissingFolder: target = folder + QStringLiteral("/missing/saved.osc"); break;
        case Itself: target = folder + QStringLiteral("/./ReplayOsc.osc"); break;
        case Folder:
            target = folder + QStringLiteral("/sub.osc");
            ASSERT_TRUE(QDir().mkpath(target));
            break;
        }
        EXPECT_EQ(c.moved, CFormviewOsciView::MoveTrendFile(source, target));
        EXPECT_EQ(c.sourceStays, QFile::exists(source));
        if (c.sourceStays) {
            EXPECT_EQ(bytes, ReadAll(source));
        }
        if (c.moved && !target.isEmpty()) {
            EXPECT_EQ(bytes, ReadAll(target));
        }
        if (!c.moved && c.target == MissingFolder) {
            EXPECT_FALSE(QFile::exists(target));
        }
        QFile::remove(folder + QStringLiteral("/saved.osc"));
        QFile::remove(folder + QStringLiteral("/old.osc"));
    }
}

// --- the view's commands against a project -----------------------------------------------------

class FileCommands : public AcqTest {
protected:
    void SetUp() override
    {
        LoadModels();
        AcqTest::SetUp();
        SetOsciLastFolder(QString());
        previousFiles = SetOsciFileDialog(&files);
    }
    void TearDown() override
    {
        SetOsciFileDialog(previousFiles);
        AcqTest::TearDown();
        sim.reset();
        SetOsciPageModified(false);
        SetOsciFileLoading(false);
        SetOsciLastFolder(QString());
    }

    // The window shown, so that its toolbar buttons can be clicked.
    void Show()
    {
        bar->resize(900, 250);
        bar->show();
        view->resize(900, 500);
        view->show();
        QCoreApplication::processEvents();
    }
    // A UDP KV300 whose link leads nowhere.
    void OpenNowhere()
    {
        tagConverterInfo r = UdpRecord("KV300", "1.00", "K", "127.0.0.90", 0);
        r.nOsciPort = 0;
        Open({r});
        Show();
    }
    // A streaming KV300 of the simulation.
    void OpenStreaming()
    {
        sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.2", 0}});
        ASSERT_TRUE(sim->Ok());
        Open({UdpRecord("KV300", "1.00", "K", "127.0.0.2", sim->UdpPort(0))});
        Show();
        ASSERT_TRUE(PumpUntil([this] { return AllConnected(); }));
    }

    QToolButton* Button(int id)
    {
        bar->UpdateToolBar();
        return qobject_cast<QToolButton*>(bar->ToolBar()->widgetForAction(bar->CommandAction(id)));
    }
    bool Enabled(int id)
    {
        QToolButton* b = Button(id);
        return b && b->isEnabled();
    }
    // A click on the command's button; false when the button is not offered.
    bool Click(int id)
    {
        QToolButton* b = Button(id);
        if (!b || !b->isEnabled())
            return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }

    // One acquisition of the simulated drive, started and stopped with the buttons; its page may
    // still be on its way into the replay file.
    void StartAndStop()
    {
        ASSERT_TRUE(Click(32797));
        const int before = view->m_nBodyCount.load();
        ASSERT_TRUE(PumpUntil([&] { return view->IsRunning() && view->m_nBodyCount.load() > before + 10; }));
        ASSERT_TRUE(Click(32799));
        ASSERT_TRUE(PumpUntil([&] { return !view->IsRunning() && !HasEthLinkOverride(); }));
    }
    // The same, with its page in the replay file.
    void Run()
    {
        StartAndStop();
        ASSERT_TRUE(ReplayPagesWritten());
    }
    // The samples of the used channels from index 0 to the view position.
    std::vector<std::vector<int>> Page()
    {
        std::vector<std::vector<int>> out;
        const int count = view->Trend().GetViewPos() + 1;
        for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
            if (!GetOsciChannelSet()->aChannel[c].bUsed)
                continue;
            std::vector<int> samples(static_cast<size_t>(count));
            view->Trend().CopySamples(c, 0, count, samples.data());
            out.push_back(std::move(samples));
        }
        return out;
    }

    // Packets 0 .. count - 1 of every used channel, as a live run stores them.
    void Fill(int count)
    {
        view->Trend().SetDriveConnState(1, MACHINE_STATE_CONNECTED);
        tagEthernetOscilloBody body{};
        for (int n = 0; n < count; ++n)
            for (int c = 0; c < OSCI_CHANNEL_COUNT; ++c) {
                if (!GetOsciChannelSet()->aChannel[c].bUsed)
                    continue;
                body.wChannel = static_cast<std::uint16_t>(c);
                for (int j = 0; j < OSCI_PACKET_SAMPLES; ++j)
                    body.wSample[j] = static_cast<std::uint16_t>((n * OSCI_PACKET_SAMPLES + j) * (c + 1) % 4000);
                view->Trend().AddPacket(static_cast<std::uint32_t>(n), &body);
            }
        view->m_bFileShown = 0;
        view->m_bUnsaved = 1;
    }
    std::vector<int> Samples(int c, int count) const
    {
        std::vector<int> out(static_cast<size_t>(count));
        view->Trend().CopySamples(c, 0, count, out.data());
        return out;
    }

    // A trend file of one record of two channels with 40 packets each.
    QString MakeTrendFile(const QString& name)
    {
        AddChannel(0, 0);
        AddChannel(0, 1);
        Fill(40);
        const QString path = Folder() + QLatin1Char('/') + name;
        EXPECT_EQ(0, view->Trend().WriteTrendFile(path, 1, 0, view->Trend().GetFillCount() - 1, 0));
        return path;
    }

    ScriptedFiles files;
    IOsciFileDialog* previousFiles = nullptr;
    std::unique_ptr<Simulation> sim;
};

TEST_F(FileCommands, RunsAppendToTheReplayFileSteppingWritesAModifiedPageBackAndAShownFileStartsANewOne)
{
    OpenStreaming();
    AddChannel(0, 0);
    AddChannel(0, 1);
    EXPECT_FALSE(Enabled(32800));
    EXPECT_FALSE(Enabled(32803));
    Run();
    Run();
    EXPECT_EQ(2, view->m_nRecordCount);
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_EQ(2, HeaderCount(ReplayPath()));
    EXPECT_EQ(0, view->m_bFileShown.load());
    EXPECT_TRUE(Enabled(32800));
    EXPECT_FALSE(Enabled(32803));

    // The page of run 2 changed: its first row inverted.
    const COsciChannelSet* set = GetOsciChannelSet();
    auto firstRowChannel = [&]() -> const tagOsciChannel& { return set->aChannel[bar->GetRowData(0) & 0xFF]; };
    bar->List()->SelectRowAlone(0);
    bar->OnInvert();
    EXPECT_TRUE(IsOsciPageModified());
    ASSERT_TRUE(Click(32800));
    EXPECT_EQ(1, view->m_nRecord);
    EXPECT_FALSE(IsOsciPageModified());
    EXPECT_FALSE(IsOsciFileLoading());
    EXPECT_EQ(0, view->m_bFileShown.load()); // still live: the next run appends
    EXPECT_EQ(2, bar->GetRowCount());
    EXPECT_EQ(0, firstRowChannel().bInvert);
    EXPECT_TRUE(Enabled(32803));
    // Back to record 2, read from the file: the inversion was written into it.
    ASSERT_TRUE(Click(32803));
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_EQ(1, firstRowChannel().bInvert);
    EXPECT_EQ(2, HeaderCount(ReplayPath()));

    Run();
    EXPECT_EQ(3, view->m_nRecordCount);
    EXPECT_EQ(3, view->m_nRecord);
    EXPECT_EQ(3, HeaderCount(ReplayPath()));
    EXPECT_EQ(3, view->ReplayRecordsWritten());

    // The replay file opened as a trend file: the next run starts a new one.
    files.Then(ReplayPath());
    boxes.Then(MsgAnswer::No); // live data not saved
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str6"), Asked().back());
    EXPECT_EQ(1, view->m_bFileShown.load());
    EXPECT_EQ(3, view->m_nRecordCount);
    EXPECT_EQ(1, view->m_nRecord);
    EXPECT_EQ(ReplayPath(), view->m_strTrendFile);
    Run();
    EXPECT_EQ(1, view->m_nRecordCount);
    EXPECT_EQ(1, HeaderCount(ReplayPath()));
}

// The end of a run does not wait for its page to be written: the window goes on at once, a new run
// may start, and a command that needs the replay file meanwhile runs once every page is in it.
TEST_F(FileCommands, TheEndOfARunDoesNotWaitForItsPageAndWhatNeedsTheFileWaitsForIt)
{
    OpenStreaming();
    AddChannel(0, 0);
    AddChannel(0, 1);
    Run();
    ASSERT_EQ(1, HeaderCount(ReplayPath()));

    view->Trend().HoldPageWrites(true);
    StartAndStop();
    const std::vector<std::vector<int>> page2 = Page();
    EXPECT_EQ(2, view->m_nRecordCount);
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_EQ(1, view->ReplayPagesPending());
    EXPECT_EQ(1, HeaderCount(ReplayPath()));
    // Back to record 1: put off while the file does not hold record 2 yet.
    ASSERT_TRUE(Click(32800));
    EXPECT_EQ(2, view->m_nRecord);
    // A new run clears and fills the rings the pending page is taken from.
    StartAndStop();
    EXPECT_EQ(3, view->m_nRecordCount);
    EXPECT_EQ(2, view->ReplayPagesPending());

    view->Trend().HoldPageWrites(false);
    ASSERT_TRUE(ReplayPagesWritten());
    EXPECT_EQ(3, HeaderCount(ReplayPath()));
    EXPECT_EQ(3, view->ReplayRecordsWritten());
    // The step put off has been made, from the run's own record 3: record 2 is shown, as it was.
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_EQ(page2, Page());
    EXPECT_TRUE(Asked().empty());
}

// A page the replay file cannot take is said, and the record count goes back to what the file holds.
TEST_F(FileCommands, APageThatCannotBeWrittenIsSaidAndNotCounted)
{
    OpenStreaming();
    AddChannel(0, 0);
    ASSERT_TRUE(QDir().mkpath(ReplayPath())); // a folder where the file belongs
    Run();
    EXPECT_EQ(std::vector<QString>{Text("IDS_CFormviewOsciView_str4")}, Asked());
    EXPECT_EQ(0, view->m_nRecordCount);
    EXPECT_EQ(0, view->ReplayRecordsWritten());
    EXPECT_FALSE(Enabled(32800));
    EXPECT_FALSE(Enabled(32803));
}

TEST_F(FileCommands, UnsavedLiveDataIsSavedUnderANewNameBeforeAFileIsOpened)
{
    const QString workingFolder = QDir::currentPath();
    OpenStreaming();
    AddChannel(0, 0);
    Run();
    const QString other = Folder() + QStringLiteral("/other.osc");
    ASSERT_TRUE(QFile::copy(ReplayPath(), other));
    // Yes, and a name of the wrong type: nothing is written and nothing opened.
    files.Then(other);
    files.Then(Folder() + QStringLiteral("/saved.txt"));
    boxes.Then(MsgAnswer::Yes);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str7"), Asked().back());
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/saved.txt")));
    EXPECT_TRUE(QFile::exists(ReplayPath()));
    EXPECT_EQ(0, view->m_bFileShown.load());
    EXPECT_EQ(1, view->m_bUnsaved.load());

    // Yes, then Cancel in the save dialog: the file opens all the same.
    files.Then(other);
    boxes.Then(MsgAnswer::Yes);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(1, view->m_bFileShown.load());
    EXPECT_EQ(other, view->m_strTrendFile);
    EXPECT_TRUE(QFile::exists(ReplayPath()));

    // Two runs after the shown file, then Yes and a new name: that file holds both records and
    // the replay file is gone.
    Run();
    Run();
    ASSERT_EQ(2, view->m_nRecordCount);
    const QString saved = Folder() + QStringLiteral("/saved.osc");
    files.Then(other);
    files.Then(saved);
    boxes.Then(MsgAnswer::Yes);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(2, HeaderCount(saved));
    EXPECT_FALSE(QFile::exists(ReplayPath()));
    EXPECT_EQ(1, view->m_bFileShown.load());
    EXPECT_EQ(0, view->m_bUnsaved.load());
    EXPECT_EQ(other, view->m_strTrendFile);
    // The saved file is a trend file of the two runs.
    files.Then(saved);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(2, view->m_nRecordCount);
    EXPECT_EQ(saved, view->m_strTrendFile);
    // Every dialog started in the project's folder (it has no Trend folder) until a file was
    // opened from elsewhere, and the save dialogs add "osc" to a bare name.
    ASSERT_GE(files.asked.size(), 2u);
    EXPECT_EQ(ProjectFolder(), files.asked[0].strFolder);
    EXPECT_EQ(QStringLiteral("Trend files (*.osc)"), files.asked[0].strFilter);
    EXPECT_EQ(workingFolder, QDir::currentPath());
    EXPECT_FALSE(files.asked[0].bSave);
    EXPECT_TRUE(files.asked[1].bSave);
    EXPECT_EQ(QStringLiteral("osc"), files.asked[1].strDefaultSuffix);
}

TEST_F(FileCommands, DamagedTrendFilesAreReportedByWhatIsWrongWithThem)
{
    OpenNowhere();
    const QString good = MakeTrendFile(QStringLiteral("good.osc"));
    const QByteArray bytes = ReadAll(good);
    ASSERT_GT(bytes.size(), 100);
    QByteArray otherHead = bytes;
    otherHead[0] = 'X';
    // Cut inside its samples: the record's end lies behind the file's end.
    const QByteArray cut = otherHead.left(otherHead.size() - 200);
    const struct {
        const char* name;
        QByteArray bytes; // empty name: no file at all
        bool exists;
        const char* key;
    } cases[] = {
        {"missing.osc", {}, false, "IDS_CTrend_str6"},
        {"empty.osc", QByteArray(), true, "IDS_CTrend_str7"},
        {"head-only.osc", bytes.left(33), true, "IDS_CTrend_str7"},
        {"no-end.osc", bytes.left(bytes.size() - 1), true, "IDS_CTrend_str9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Folder() + QLatin1Char('/') + QLatin1String(c.name);
        if (c.exists) {
            ASSERT_TRUE(WriteAll(path, c.bytes));
        }
        files.Then(path);
        boxes.Then(MsgAnswer::No); // the live data is not saved
        const size_t asked = Asked().size();
        ASSERT_TRUE(Click(32844));
        ASSERT_EQ(asked + 2, Asked().size());
        EXPECT_EQ(Text(c.key), Asked().back());
        EXPECT_EQ(0, view->m_nReadError);
        EXPECT_EQ(0, view->m_bFileShown.load());
        // The check failed before anything was read: the channels stay.
        EXPECT_EQ(2, GetOsciChannelSet()->nChannelCount);
        EXPECT_FALSE(IsOsciFileLoading());
    }

    // Another first line: asked; No reads nothing, Yes reads it without the check.
    const QString foreign = Folder() + QStringLiteral("/foreign.osc");
    ASSERT_TRUE(WriteAll(foreign, otherHead));
    files.Then(foreign);
    boxes.Then(MsgAnswer::No);
    boxes.Then(MsgAnswer::No);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(Text("IDS_CTrend_str8"), Asked().back());
    EXPECT_EQ(0, view->m_bFileShown.load());
    files.Then(foreign);
    boxes.Then(MsgAnswer::No);
    boxes.Then(MsgAnswer::Yes);
    const size_t before = Asked().size();
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(before + 2, Asked().size());
    EXPECT_EQ(1, view->m_bFileShown.load());
    EXPECT_EQ(1, view->m_nRecordCount);
    EXPECT_EQ(foreign, view->m_strTrendFile);
    EXPECT_EQ(2, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(2, bar->GetRowCount());
    EXPECT_EQ(0, view->m_bRecordReader);

    // Read without the check and failing all the same: reported, and the rows follow the
    // emptied channel set.
    const QString chain = Folder() + QStringLiteral("/chain.osc");
    ASSERT_TRUE(WriteAll(chain, cut));
    files.Then(chain);
    boxes.Then(MsgAnswer::Yes);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str51"), Asked().back());
    EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    EXPECT_EQ(0, bar->GetRowCount());
    EXPECT_FALSE(IsOsciFileLoading());

    // A name that does not hold ".osc" as written opens nothing.
    files.Then(Folder() + QStringLiteral("/GOOD.OSC"));
    ASSERT_TRUE(QFile::copy(good, Folder() + QStringLiteral("/GOOD.OSC")));
    const size_t quiet = Asked().size();
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(quiet, Asked().size());
    EXPECT_EQ(foreign, view->m_strTrendFile);
    // The good file opens.
    files.Then(good);
    ASSERT_TRUE(Click(32844));
    EXPECT_EQ(quiet, Asked().size()); // shown file: no question about live data
    EXPECT_EQ(good, view->m_strTrendFile);
    EXPECT_EQ(2, bar->GetRowCount());
    EXPECT_EQ(Folder(), GetOsciLastFolder());
    EXPECT_EQ(Folder(), files.asked.back().strFolder);
}

TEST_F(FileCommands, SavingWritesEveryStoredSampleAsOscAndTheScreenAsCsv)
{
    OpenNowhere();
    AddChannel(0, 0);
    AddChannel(0, 1);
    Fill(400);
    CTrend& trend = view->Trend();
    const int fill = trend.GetFillCount();
    ASSERT_EQ(400 * OSCI_PACKET_SAMPLES, fill);
    // Ten seconds across the plot hold 20,000 samples: the screen is the newest of them.
    trend.SetViewPos(fill - 1000);
    const int v = trend.GetViewPos();
    const int s = trend.GetSamplesPerScreen();
    ASSERT_GT(v, s);
    const std::vector<int> first = Samples(0, fill);
    const std::vector<int> second = Samples(1, fill);
    const QString reference = Folder() + QStringLiteral("/reference.csv");
    ASSERT_EQ(0, trend.WriteCsvFile(reference, 1, v - s, v, 0));

    // A wrong type writes nothing; the data stays unsaved.
    files.Then(Folder() + QStringLiteral("/data.txt"));
    ASSERT_TRUE(Click(32845));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str7"), Asked().back());
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/data.txt")));
    EXPECT_EQ(1, view->m_bUnsaved.load());
    // Unwritable places: reported, still unsaved.
    for (const char* name : {"/missing/data.osc", "/missing/data.CSV"}) {
        files.Then(Folder() + QLatin1String(name));
        ASSERT_TRUE(Click(32845));
        EXPECT_EQ(Text(QString::fromLatin1(name).endsWith(QLatin1String("osc")) ? "IDS_CFormviewOsciView_str14"
                                                                                : "IDS_CFormviewOsciView_str15"),
                  Asked().back());
        EXPECT_EQ(1, view->m_bUnsaved.load());
    }
    // The screen as CSV.
    const QString csv = Folder() + QStringLiteral("/screen.CSV");
    files.Then(csv);
    const size_t asked = Asked().size();
    ASSERT_TRUE(Click(32845));
    EXPECT_EQ(asked, Asked().size());
    EXPECT_EQ(0, view->m_bUnsaved.load());
    EXPECT_EQ(ReadAll(reference), ReadAll(csv));
    EXPECT_EQ(QStringLiteral("Trend files (*.osc);;CSV files (*.csv)"), files.asked.back().strFilter);
    EXPECT_EQ(QStringLiteral("osc"), files.asked.back().strDefaultSuffix);
    EXPECT_TRUE(files.asked.back().bSave);

    // Every stored sample as a trend file, read back equal.
    view->m_bUnsaved = 1;
    const QString osc = Folder() + QStringLiteral("/all.osc");
    files.Then(osc);
    ASSERT_TRUE(Click(32845));
    EXPECT_EQ(0, view->m_bUnsaved.load());
    EXPECT_EQ(1, HeaderCount(osc));
    ASSERT_TRUE(view->LoadTrendFile(osc));
    ASSERT_EQ(fill, trend.GetFillCount());
    EXPECT_EQ(first, Samples(0, fill));
    EXPECT_EQ(second, Samples(1, fill));
}

// The real save dialog of the data starts in the project's "Trend" folder when there is one, else
// in the project's folder, never in the folder the program was started from.
TEST_F(FileCommands, TheSaveDialogStartsBesideTheProject)
{
    OpenNowhere();
    AddChannel(0, 0);
    Fill(40);
    SetOsciFileDialog(nullptr);
    std::vector<QString> starts;
    WhenShown<QFileDialog> dialogs([&](QFileDialog* d) {
        starts.push_back(QFileInfo(d->directory().absolutePath()).canonicalFilePath());
        d->reject();
    });
    ASSERT_TRUE(Click(32845));
    ASSERT_TRUE(QDir(ProjectFolder()).mkdir(QStringLiteral("Trend")));
    ASSERT_TRUE(Click(32845));
    ASSERT_TRUE(QDir(ProjectFolder()).rmdir(QStringLiteral("Trend")));
    SetOsciFileDialog(&files);
    const QString project = QFileInfo(ProjectFolder()).canonicalFilePath();
    EXPECT_EQ(starts, (std::vector<QString>{project, project + QStringLiteral("/Trend")}));
}

TEST_F(FileCommands, ShownRecordsAreWrittenBackOrTheLiveFileCopied)
{
    OpenNowhere();
    const QString path = MakeTrendFile(QStringLiteral("page.osc"));
    ASSERT_TRUE(view->LoadTrendFile(path));
    ASSERT_TRUE(IsOsciFileView());
    bar->List()->SelectRowAlone(1);
    bar->OnInvert();
    ASSERT_TRUE(IsOsciPageModified());
    const int c = static_cast<int>(bar->GetRowData(1) & 0xFF);

    // The file cannot be written: reported, and the page stays modified.
    const QString gone = Folder() + QStringLiteral("/gone.osc");
    ASSERT_TRUE(QFile::rename(path, gone));
    EXPECT_TRUE(view->OnFileCommand(32845));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str4"), Asked().back());
    EXPECT_TRUE(IsOsciPageModified());
    ASSERT_TRUE(QFile::rename(gone, path));
    // Written back: the record holds the inversion.
    const size_t asked = Asked().size();
    EXPECT_TRUE(view->OnFileCommand(32845));
    EXPECT_EQ(asked, Asked().size());
    EXPECT_FALSE(IsOsciPageModified());
    ASSERT_TRUE(view->LoadTrendFile(path));
    EXPECT_EQ(1, GetOsciChannelSet()->aChannel[c].bInvert);
    EXPECT_TRUE(files.asked.empty());

    // Stepping to a second record while the file cannot be written: reported, the record stays
    // and nothing is left loading; once it can, the page goes into the file first.
    ASSERT_EQ(0, view->Trend().WriteTrendFile(path, 2, 0, view->Trend().GetFillCount() - 1, 0));
    view->m_nRecordCount = 2;
    bar->List()->SelectRowAlone(0);
    bar->OnInvert();
    ASSERT_TRUE(QFile::rename(path, gone));
    EXPECT_TRUE(view->OnFileCommand(32803));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str4"), Asked().back());
    EXPECT_EQ(1, view->m_nRecord);
    EXPECT_TRUE(IsOsciPageModified());
    EXPECT_FALSE(IsOsciFileLoading());
    ASSERT_TRUE(QFile::rename(gone, path));
    EXPECT_TRUE(view->OnFileCommand(32803));
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_FALSE(IsOsciPageModified());
    EXPECT_TRUE(view->OnFileCommand(32800));
    EXPECT_EQ(1, view->m_nRecord);
    EXPECT_EQ(1, GetOsciChannelSet()->aChannel[bar->GetRowData(0) & 0xFF].bInvert);

    // Live data: the current trend file copied to the chosen one, which may exist already.
    SetOsciFileView(false);
    view->m_bFileShown = 0;
    view->m_bUnsaved = 1;
    const QString copy = Folder() + QStringLiteral("/copy.osc");
    ASSERT_TRUE(WriteAll(copy, "older"));
    files.Then(Folder() + QStringLiteral("/copy.csv"));
    files.Then(Folder() + QStringLiteral("/missing/copy.osc"));
    files.Then(copy);
    EXPECT_TRUE(view->OnFileCommand(32845));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str7"), Asked().back());
    EXPECT_TRUE(view->OnFileCommand(32845));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str8"), Asked().back());
    EXPECT_EQ(1, view->m_bUnsaved.load());
    EXPECT_TRUE(view->OnFileCommand(32845));
    EXPECT_EQ(0, view->m_bUnsaved.load());
    EXPECT_EQ(ReadAll(path), ReadAll(copy));
    EXPECT_EQ(OsciQtFileFilter(Text("IDS_CFormviewOsciView_str5")), files.asked.back().strFilter);
    EXPECT_FALSE(view->OnFileCommand(32805));
}

TEST_F(FileCommands, ARecordThatCannotBeReadIsReportedAndTheShownRecordKeepsItsNumberAndItsWriteBack)
{
    OpenNowhere();
    const QString path = MakeTrendFile(QStringLiteral("two.osc"));
    ASSERT_EQ(0, view->Trend().WriteTrendFile(path, 2, 0, view->Trend().GetFillCount() - 1, 0));
    ASSERT_TRUE(view->LoadTrendFile(path));
    ASSERT_EQ(2, view->m_nRecordCount);
    ASSERT_TRUE(view->OnFileCommand(32803));
    ASSERT_EQ(2, view->m_nRecord);
    // The count promises a third record the file does not hold.
    view->m_nRecordCount = 3;
    const size_t asked = Asked().size();
    EXPECT_TRUE(view->OnFileCommand(32803));
    ASSERT_EQ(asked + 1, Asked().size());
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str51"), Asked().back());
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_EQ(2, bar->GetRowCount()); // record 2 shown again
    EXPECT_FALSE(IsOsciFileLoading());
    // A change of that page goes into record 2, not into a record 3.
    bar->List()->SelectRowAlone(0);
    bar->OnInvert();
    const int c = static_cast<int>(bar->GetRowData(0) & 0xFF);
    EXPECT_TRUE(view->OnFileCommand(32800));
    EXPECT_EQ(1, view->m_nRecord);
    EXPECT_EQ(0, GetOsciChannelSet()->aChannel[c].bInvert);
    EXPECT_EQ(2, HeaderCount(path));
    view->m_nRecordCount = 2;
    EXPECT_TRUE(view->OnFileCommand(32803));
    EXPECT_EQ(1, GetOsciChannelSet()->aChannel[c].bInvert);

    // A file gone altogether: reported, and nothing shown is written back anywhere.
    const QString gone = Folder() + QStringLiteral("/gone.osc");
    ASSERT_TRUE(QFile::rename(path, gone));
    EXPECT_TRUE(view->OnFileCommand(32800));
    EXPECT_EQ(Text("IDS_CFormviewOsciView_str51"), Asked().back());
    EXPECT_EQ(2, view->m_nRecord);
    EXPECT_EQ(0, view->m_bPageWriteBack);
}

TEST_F(FileCommands, AddingChannelsOverAFaultWaveformOffersTheSaveAs)
{
    OpenNowhere();
    AddChannel(0, 0);
    Fill(10);
    SetOsciFaultWaveMode(true);
    CFormviewOsciListBar::SetAddChannelsDialogRunner([](CDlgAddSingal&) { return int(QDialog::Rejected); });
    const QString saved = Folder() + QStringLiteral("/fault.osc");
    files.Then(saved);
    boxes.Then(MsgAnswer::Yes);
    boxes.Then(MsgAnswer::Ok);
    bar->OnAddChannels();
    CFormviewOsciListBar::SetAddChannelsDialogRunner(nullptr);
    EXPECT_EQ(1, HeaderCount(saved));
}

TEST_F(FileCommands, TheFaultWaveformStartsOnlyOnceUnsavedSamplesAreSavedWhenTheUserAskedForIt)
{
    OpenStreaming();
    bar->SetMachine(Drive(0));
    AddChannel(0, 0);
    AddChannel(0, 1);
    Fill(40);
    const std::vector<int> kept = Samples(0, 40 * OSCI_PACKET_SAMPLES);
    auto faultRequests = [&] {
        int n = 0;
        for (const auto& r : sim->TakeSeen(0))
            n += r.write && r.start == 0x3214;
        return n;
    };
    // OK, then the save dialog cancelled or given a name of another type: nothing is saved, so the
    // samples stay and no waveform is asked for.
    const struct {
        const char* name;
        QString path;
        const char* message; // null: none
    } refused[] = {
        {"cancelled", QString(), nullptr},
        {"wrong type", Folder() + QStringLiteral("/fault.txt"), "IDS_CFormviewOsciView_str7"},
        {"write failed", Folder() + QStringLiteral("/no-such-folder/fault.osc"), "IDS_CFormviewOsciView_str14"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        if (!c.path.isEmpty())
            files.Then(c.path);
        boxes.Then(MsgAnswer::Ok);
        const size_t asked = Asked().size();
        bar->OnFaultWave();
        EXPECT_EQ(Text("IDS_CFormviewOsciListBar_str8"), Asked()[asked]);
        if (c.message) {
            EXPECT_EQ(Text(c.message), Asked().back());
        }
        EXPECT_TRUE(files.asked.back().bSave);
        EXPECT_FALSE(IsOsciFaultWaveMode());
        EXPECT_EQ(0, bar->m_bFaultWaveAsked);
        EXPECT_EQ(2, bar->GetRowCount());
        EXPECT_EQ(2, GetOsciChannelSet()->nChannelCount);
        EXPECT_EQ(kept, Samples(0, 40 * OSCI_PACKET_SAMPLES));
        EXPECT_EQ(1, view->m_bUnsaved.load());
    }
    Relay();
    EXPECT_EQ(0, faultRequests());
    // Saved: the file holds the samples, and then the upload starts.
    const QString saved = Folder() + QStringLiteral("/before-fault.osc");
    files.Then(saved);
    boxes.Then(MsgAnswer::Ok);
    bar->OnFaultWave();
    EXPECT_EQ(1, HeaderCount(saved));
    EXPECT_EQ(1, bar->m_bFaultWaveAsked);
    ASSERT_TRUE(PumpUntil([&] { return faultRequests() > 0; }));
}

TEST_F(FileCommands, TheFaultWaveformGoesOnWithoutSavingWhenTheUserDeclinesTheSave)
{
    OpenStreaming();
    bar->SetMachine(Drive(0));
    AddChannel(0, 0);
    Fill(40);
    const size_t dialogs = files.asked.size();
    boxes.Then(MsgAnswer::Cancel);
    {
        // The stream thread takes the uploaded channels under the trend lock: holding it keeps the
        // first bodies back until the wipe has been seen, however soon the drive answers.
        std::lock_guard<std::recursive_mutex> bodiesWait(view->Trend().GetLock());
        bar->OnFaultWave();
        ASSERT_FALSE(Asked().empty());
        EXPECT_EQ(Text("IDS_CFormviewOsciListBar_str8"), Asked().back());
        EXPECT_EQ(dialogs, files.asked.size()); // no save dialog
        EXPECT_TRUE(IsOsciFaultWaveMode());
        EXPECT_EQ(1, bar->m_bFaultWaveAsked);
        EXPECT_EQ(0, GetOsciChannelSet()->nChannelCount);
    }
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& r : sim->TakeSeen(0))
            if (r.write && r.start == 0x3214)
                return true;
        return false;
    }));
}

// --- SD-card files -----------------------------------------------------------------------------

class SdCardFiles : public FileCommands {
protected:
    // A VQ19 on a serial port that leads nowhere; its model loaded.
    tagConverterInfo Vq19()
    {
        setenv("KIVORA_COM61", "/nonexistent/kivora-tty61", 1);
        EXPECT_EQ(0, GetReadExcelConfigure()->LoadMachineFiles(QStringLiteral("VQ19")));
        tagConverterInfo r = machinetest::Record("VQ19", "1.00", COMM_TYPE_SERIAL, "Cell");
        r.nComPort = 61;
        r.nStation = 1;
        r.nBaud = 19200;
        r.nDataBits = 8;
        r.nStopBits = 1;
        r.cParity = 'n';
        return r;
    }
    void OpenVq19()
    {
        Open({Vq19()});
        Show();
        bar->SetMachine(Drive(0));
    }
};

TEST_F(SdCardFiles, AFixtureFileLoadsAsAPageAndADamagedOneIsReportedNeitherBoundNorCounted)
{
    OpenVq19();
    const QString fixture = QStringLiteral(KIVORA_TEST_SD_CARD_FILE);
    const QString path = Folder() + QStringLiteral("/record.csv");
    ASSERT_TRUE(QFile::copy(fixture, path));
    files.Then(path);
    ASSERT_TRUE(Click(32914));
    EXPECT_EQ(QStringLiteral("SD卡数据文件(*.csv)"), files.asked.back().strFilter);
    EXPECT_TRUE(boxes.Asked().empty());
    const COsciChannelSet* set = GetOsciChannelSet();
    EXPECT_EQ(3, set->nChannelCount);
    EXPECT_EQ(3, bar->GetRowCount());
    EXPECT_EQ(QStringLiteral("Output voltage"), set->aChannel[0].szName);
    EXPECT_EQ(48, view->Trend().GetFillCount());
    EXPECT_EQ(-10, GetOsciSampleBuffers()[1][1]);
    EXPECT_EQ(1, view->m_bFileShown.load());
    EXPECT_EQ(1, view->m_nRecordCount);
    EXPECT_FALSE(Enabled(32803));
    EXPECT_EQ(path, view->m_strTrendFile);
    EXPECT_EQ(32, view->m_nPacketPeriod);
    EXPECT_EQ(20000, view->Trend().GetSamplesPerScreen());
    EXPECT_FALSE(IsOsciFileLoading());
    EXPECT_TRUE(IsOsciFileView());

    // Damaged: a blank after the model name, and a header column without its rated value.
    QByteArray bytes = ReadAll(fixture);
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"blank.csv", QByteArray(bytes).replace("VQ19,", "VQ19 ,")},
        {"header.csv", QByteArray(bytes).replace("1;100.5,", "1;,")},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        // The last trend file counted three records: an SD-card file that fails is not counted.
        view->m_nRecordCount = 3;
        const QString bad = Folder() + QLatin1Char('/') + QLatin1String(d.name);
        ASSERT_TRUE(WriteAll(bad, d.bytes));
        files.Then(bad);
        ASSERT_TRUE(Click(32914));
        EXPECT_EQ(Text("IDS_CFormviewOsciView_str52"), Asked().back());
        EXPECT_EQ(3, view->m_nRecordCount);
        EXPECT_EQ(path, view->m_strTrendFile);
        EXPECT_EQ(0, set->nChannelCount);
        EXPECT_EQ(0, bar->GetRowCount());
        for (int s = 0; s < OSCI_CHANNEL_COUNT; ++s)
            EXPECT_EQ(0, GetOsciChannelSlots()[s].nCode) << s;
        EXPECT_EQ(0, Drive(0)->osciChannelCount);
        EXPECT_FALSE(IsOsciFileLoading());
    }
    // Only names that hold ".csv" as written are opened.
    files.Then(Folder() + QStringLiteral("/RECORD.CSV"));
    const size_t asked = Asked().size();
    ASSERT_TRUE(Click(32914));
    EXPECT_EQ(asked, Asked().size());
}

// Every page shown spans what its axis says: a trend file's record takes the period it was
// recorded at, whatever page was shown before it.
TEST_F(SdCardFiles, ATrendFileIsShownAtThePeriodItsRecordCarries)
{
    tagConverterInfo kv = UdpRecord("KV300", "1.00", "K", "127.0.0.90", 0);
    kv.nOsciPort = 0;
    Open({kv, Vq19()});
    Show();
    bar->SetMachine(Drive(1));
    const QString fast = MakeTrendFile(QStringLiteral("fast.osc"));
    const QString slow = Folder() + QStringLiteral("/slow.osc");
    view->Trend().SetSamplePeriod(64);
    ASSERT_EQ(0, view->Trend().WriteTrendFile(slow, 1, 0, view->Trend().GetFillCount() - 1, 0));
    view->Trend().SetSamplePeriod(OSCI_PACKET_PERIOD);
    const QString sdCard = Folder() + QStringLiteral("/slow.csv");
    ASSERT_TRUE(WriteAll(sdCard, ReadAll(QStringLiteral(KIVORA_TEST_SD_CARD_FILE))
                                     .replace("VQ19,UDP,SD-card record,32", "VQ19,UDP,SD-card record,64")));
    // A file whose first record is of 32 ms and whose second is of 64 ms.
    const QString mixed = Folder() + QStringLiteral("/mixed.osc");
    ASSERT_TRUE(QFile::copy(fast, mixed));
    view->Trend().SetSamplePeriod(64);
    ASSERT_EQ(0, view->Trend().WriteTrendFile(mixed, 2, 0, view->Trend().GetFillCount() - 1, 0));
    view->Trend().SetSamplePeriod(OSCI_PACKET_PERIOD);
    boxes.Then(MsgAnswer::No); // the live data is not saved

    const struct {
        const char* name;
        QString path;
        int command; // opening a file asks for it; stepping does not
        int period;
        int samplesPerScreen; // ten seconds across the plot
    } steps[] = {
        {"a record of 64 ms after live data of 32 ms", slow, 32844, 64, 10000},
        {"a record of 32 ms after one of 64 ms", fast, 32844, OSCI_PACKET_PERIOD, 20000},
        {"an SD-card page of 64 ms", sdCard, 32914, 64, 10000},
        {"a record of 32 ms after an SD-card page", fast, 32844, OSCI_PACKET_PERIOD, 20000},
        {"a file's first record of 32 ms", mixed, 32844, OSCI_PACKET_PERIOD, 20000},
        {"stepped on to its record of 64 ms", mixed, 32803, 64, 10000},
        {"stepped back to its record of 32 ms", mixed, 32800, OSCI_PACKET_PERIOD, 20000},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.command == 32844 || step.command == 32914)
            files.Then(step.path);
        ASSERT_TRUE(Click(step.command));
        ASSERT_EQ(step.path, view->m_strTrendFile);
        EXPECT_EQ(step.period, view->m_nPacketPeriod);
        EXPECT_EQ(step.period, view->Trend().GetSamplePeriod());
        EXPECT_EQ(step.samplesPerScreen, view->Trend().GetSamplesPerScreen());
        EXPECT_FLOAT_EQ(10.0f, view->Trend().GetTimePerScreen());
    }
}

// A file sampled at another period sets the view's period while it is shown; the next live run
// takes the drives' period again (its trend would otherwise put the packets on the file's time
// line).
TEST_F(SdCardFiles, ALiveRunAfterAFileOfAnotherPeriodTakesTheDrivesPeriodAgain)
{
    sim = std::make_unique<Simulation>(std::vector<Simulation::Drive>{{"KV300", "1.00", "127.0.0.2", 0}});
    ASSERT_TRUE(sim->Ok());
    // The SD-card reader takes the signals of the project's last drive.
    Open({UdpRecord("KV300", "1.00", "K", "127.0.0.2", sim->UdpPort(0)), Vq19()});
    Show();
    ASSERT_TRUE(PumpUntil([this] { return Drive(0)->GetConnState() == MACHINE_STATE_CONNECTED; }));

    const QString path = Folder() + QStringLiteral("/slow.csv");
    ASSERT_TRUE(WriteAll(path, ReadAll(QStringLiteral(KIVORA_TEST_SD_CARD_FILE))
                                   .replace("VQ19,UDP,SD-card record,32", "VQ19,UDP,SD-card record,64")));
    bar->SetMachine(Drive(1));
    files.Then(path);
    ASSERT_TRUE(Click(32914));
    ASSERT_EQ(64, view->m_nPacketPeriod);
    EXPECT_EQ(10000, view->Trend().GetSamplesPerScreen());

    view->ResetChannels();
    AddChannel(0, 0);
    Run();
    EXPECT_EQ(OSCI_PACKET_PERIOD, view->m_nPacketPeriod);
    EXPECT_EQ(OSCI_PACKET_PERIOD, view->Trend().GetSamplePeriod());
    EXPECT_EQ(20000, view->Trend().GetSamplesPerScreen());
}

KIVORA_QT_TEST_MAIN()
