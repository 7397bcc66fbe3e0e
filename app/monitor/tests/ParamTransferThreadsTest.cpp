// The panel's parameter export and import end to end: two simulated KV300 drives, "tcp" on
// Modbus-TCP and "rtu" on a serial line (a pseudo-terminal), in a project opened through the main
// frame. What the program read or wrote is checked against the simulation.
#include "PanelTestSupport.h"
#include "ParamTransferTestSupport.h"

#include "ParamViewKit.h"
#include "QtTsanSuppressions.h"
#include "SimDrive.h"
#include "TreeClickSupport.h"

#include <QDir>

#include <map>
#include <set>

using namespace paneltest;
using namespace transfertest;

namespace {

// Clicks the panel's export and import commands and compares three sides: the file on disk, the
// program's own drive objects and the simulated drives. The fixture builds a fresh simulation,
// project folder and started program for each test and lets the test body run only once both
// drives are connected. The dialogs a command opens are answered by helper objects, so these have
// to exist before the click and go out of scope before the next command is set up. Request logs,
// message counts and the status text are emptied or noted just before a click, so that what is
// checked afterwards belongs to that click alone.
constexpr int kWaitMs = 30000;
constexpr int kExport = 1140;
constexpr int kImport = 1142;
// The value is at once the row in the panel's list, the program's drive number and the
// simulation's drive number, so it must keep the order of the records made in SetUp.
enum Row { kTcp = 0, kRtu = 1 };
const Row kRows[] = {kTcp, kRtu};

// Every progress dialog that shows, and whether each ended done (seen when it hides, so that a
// dialog whose work finished before it showed counts too); with cancel set each is cancelled.
class ProgressEnds : public QObject {
public:
    // The flag is captured by value because the callback runs when a dialog shows, long after the
    // constructor's parameter is gone.
    explicit ProgressEnds(bool cancel = false)
        : watcher_([cancel](CDlgProgress* d) {
              if (cancel)
                  d->reject();
          })
    {
        // A filter on the application sees the events of dialogs the program creates by itself, to
        // which the test holds no pointer.
        qApp->installEventFilter(this);
    }
    // The filter comes off while the members are still alive; the base class would drop it only
    // after they are destroyed.
    ~ProgressEnds() override { qApp->removeEventFilter(this); }
    int Count() const { return watcher_.Count(); }
    // One entry for each hide, in order, so comparing with a vector holding a single true checks
    // both that exactly one dialog ended and that its work was done.
    std::vector<bool> done;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        KxTakeEvent(event);
        if (event->type() == QEvent::Hide)
            if (auto* d = qobject_cast<CDlgProgress*>(watched))
                done.push_back(d->IsDone());
        // False lets the event go on to its widget; true would swallow it and the program would
        // behave differently under test.
        return false;
    }

private:
    WhenShown<CDlgProgress> watcher_;
};

class SimulatedTransfer : public ::testing::Test {
protected:
    // A failed assertion here ends SetUp and keeps the test body from running, so the bodies use
    // frame, panel and both drives without checking them again.
    void SetUp() override
    {
        // Both drives are the same model and version, so one file header, KV300_1.00, fits either
        // of them.
        sim = std::make_unique<DriveSimulation>(
            std::vector<DriveSimulation::Drive>{{"KV300", "1.00", "127.0.0.2"}, {"KV300", "1.00", "127.0.0.3", 42}});
        ASSERT_TRUE(sim->Ok());
        folder.SetSetting("RETRY-CONNECT", "FALSE");
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        // Record 0 becomes drive 0 and record 1 drive 1, which is what lets Drive(i) and Sim(i)
        // mean the same drive.
        const std::vector<tagConverterInfo> records = {sim->Record(0, COMM_TYPE_MODBUS_TCP, "tcp"),
                                                       sim->Record(1, COMM_TYPE_SERIAL, "rtu")};
        ASSERT_TRUE(frame->OpenStartupProject(MakeProject(folder.Root(), records)));
        panel = ThePanel();
        ASSERT_NE(panel, nullptr);
        ShowPanel(frame);
        // qWaitFor keeps processing events while it polls, so the program can go on connecting; it
        // returns as soon as both drives are connected and fails after 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return Drive(kTcp)->GetConnState() == MACHINE_STATE_CONNECTED &&
                       Drive(kRtu)->GetConnState() == MACHINE_STATE_CONNECTED;
            },
            kWaitMs));
    }
    // GoogleTest calls this even when SetUp stopped at a failed assertion; resetting an empty
    // pointer does nothing, so a half-built fixture comes apart as well.
    void TearDown() override
    {
        app.reset(); // the drives stop before their simulation
        sim.reset();
    }

    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    // The drive as the simulation holds it, where Drive gives the program's view. Checking a value
    // here shows what arrived, not what the program believes it sent.
    drivesim::SimDrive& Sim(int i) { return sim->Sim().Drive(static_cast<size_t>(i)); }
    QString Text(const char* key) const { return app->Text(key); }
    // Takes a count noted with AskedCount before the click, so messages from earlier steps are
    // left out.
    std::vector<QString> Asked(std::size_t from) const { return AskedSince(app->box, from); }
    std::size_t AskedCount() const { return app->box.Asked().size(); }
    QString Path(const std::string& name) const { return Q(folder.Root() / name); }
    // Ticks the row alone and waits until the program has seen the drive's run state.
    bool TickWithRunState(int row, u16 state)
    {
        TickOnly(panel, {row});
        return QTest::qWaitFor(
            [&] {
                // The lock is held for one look only and released between polls, so whoever
                // updates the status can get in; held over the whole wait, it could keep the
                // awaited state from arriving.
                std::lock_guard<std::recursive_mutex> guard(Drive(row)->Lock());
                return Drive(row)->GetStatusValue(0) == state;
            },
            kWaitMs);
    }
    bool SimWrite(int i, int reg, u16 value) { return Sim(i).Write(drivesim::Link::Modbus, reg, 1, &value) == 0; }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the program
    // and the simulation that were set up around it.
    ProgramFolder folder;
    MonitorViewsInstalled installed;
    std::unique_ptr<DriveSimulation> sim;
    std::unique_ptr<StartedApp> app;
    // Not owned: this and panel belong to the running program and dangle once TearDown has reset
    // app.
    CMainFrame* frame = nullptr;
    CViewControl* panel = nullptr;
};

TEST_F(SimulatedTransfer, AnExportOfAConnectedDriveReadsItWholeFirst)
{
    for (Row row : kRows) {
        SCOPED_TRACE(row == kTcp ? "Modbus-TCP" : "RTU");
        // 400 for the first drive and 401 for the second, so a value read from the wrong drive
        // would show.
        const u16 value = static_cast<u16>(400 + row);
        ASSERT_TRUE(SimWrite(row, 8, value)); // P00.08, set on the drive alone
        TickOnly(panel, {row});
        // Drops the requests logged so far, so that only reads made from here on are counted
        // below.
        Sim(row).TakeRequests();
        ChooserAnswers chooser(CDlgFileType::kDat);
        ScriptedFileDialogs files;
        const QString path = Path("drive" + std::to_string(row) + ".dat");
        files.Then(path);
        ProgressEnds progress;
        ResultRows results;
        // Clears the status text, so that the text checked below must come from this export.
        frame->ShowEventText(QString());
        Click(panel, kExport);
        EXPECT_EQ(progress.done, std::vector<bool>{true});
        EXPECT_EQ(results.Count(), 0) << "every block was read";
        // Nothing failed, so no list shows: the status bar says where the file went.
        EXPECT_EQ(frame->EventText(), Text("IDS_CViewControl_str47")
                                          .arg(QString::fromLatin1(row == kTcp ? "tcp" : "rtu"))
                                          .arg(QDir::toNativeSeparators(path)));
        int reads = 0;
        // Counts reads whose block covers register 8: a block from 0 with 10 registers does (0 <=
        // 8 and 10 > 8), one from 0 with 8 registers ends at 7 and does not.
        for (const auto& r : Sim(row).TakeRequests())
            reads += !r.write && r.start <= 8 && r.start + r.count > 8;
        EXPECT_GE(reads, 1);
        // Without this flag a file that lacks P00.08 would pass, since the comparison in the loop
        // would not run.
        bool found = false;
        for (const Rec& r : ReadDat(path))
            if (r.group == 0 && r.index == 8) {
                found = true;
                EXPECT_EQ(r.value, value);
            }
        EXPECT_TRUE(found);
        EXPECT_EQ(Drive(row)->GetTransferResultCount(), 0) << "the results are cleared";
    }
}

TEST_F(SimulatedTransfer, ACancelledReadWritesNoFileAndListsTheBlocksNotRead)
{
    TickOnly(panel, {kTcp});
    // A silent drive cannot finish the read, so the cancel is sure to meet work still under way.
    Sim(kTcp).SetMuted(true);
    ChooserAnswers chooser(CDlgFileType::kCsv);
    ScriptedFileDialogs files;
    files.Then(Path("tcp.csv"));
    ProgressEnds progress(true);
    ResultRows results;
    Click(panel, kExport);
    Sim(kTcp).SetMuted(false);
    EXPECT_EQ(progress.done, std::vector<bool>{false});
    // The path given to the helper above stays unused: the read comes first, and the file is asked
    // for only after it succeeds.
    EXPECT_TRUE(files.calls.empty()) << "no file dialog after a cancelled read";
    EXPECT_FALSE(QFileInfo::exists(Path("tcp.csv")));
    EXPECT_EQ(results.Count(), 1);
    // Every register of every read run outside the hidden group is listed: none was read.
    int registers = 0;
    // The expected count is added up from the drive's own read runs, not written as a number: runs
    // of 10 and 6 registers outside the hidden group would make 16 listed codes.
    for (const tagReadRun& run : Drive(kTcp)->GetReadRuns())
        if (run.group != Drive(kTcp)->GetHiddenGroup())
            registers += run.count;
    EXPECT_EQ(static_cast<int>(results.codes.size()), registers);
    EXPECT_EQ(results.codes.front(), "P00.00");
    EXPECT_EQ(Drive(kTcp)->GetTransferResultCount(), 0);
}

TEST_F(SimulatedTransfer, AnImportWritesTheChosenValuesAndListsWhatTheDriveRefused)
{
    for (Row row : kRows) {
        SCOPED_TRACE(row == kTcp ? "Modbus-TCP" : "RTU");
        const std::string name = "import" + std::to_string(row) + ".dat";
        // Each record is group, index, chosen flag and value. P00.12 starts with its flag set and
        // is not chosen below, so its flag going from 1 to 0 proves that the choice was written
        // back.
        ASSERT_TRUE(WriteDat(Path(name), "KV300_1.00",
                             {{0, 8, 1, 250 + row}, {0, 9, 1, 260 + row}, {1, 1, 0, 99}, {0, 12, 1, 1}}));
        ASSERT_TRUE(TickWithRunState(row, 3));
        ScriptedFileDialogs files;
        files.Then(Path(name));
        // Everything is cleared first because the file's own flags would otherwise leave P00.12
        // chosen.
        ChoiceAnswers choice(
            [](CDownloadDlg* d) {
                d->OnClearAll();
                // The item number is one more than the parameter's index, so 9 picks P00.08.
                d->ChooseItem(0, 8 + 1);
                d->ChooseItem(0, 9 + 1);
            },
            true);
        ProgressEnds progress;
        ResultRows results;
        const std::size_t asked = AskedCount();
        frame->ShowEventText(QString());
        Click(panel, kImport);
        EXPECT_TRUE(Asked(asked).empty());
        EXPECT_EQ(progress.done, std::vector<bool>{true});
        EXPECT_EQ(results.Count(), 0);
        EXPECT_EQ(frame->EventText(),
                  Text("IDS_CViewControl_str48").arg(QString::fromLatin1(row == kTcp ? "tcp" : "rtu")));
        EXPECT_EQ(Sim(row).ParamRaw(0, 8), 250 + row);
        EXPECT_EQ(Sim(row).ParamRaw(0, 9), 260 + row);
        // P01.01 stands in the file with 99, so finding that value in the drive would mean an
        // unchosen record was sent.
        EXPECT_NE(Sim(row).ParamRaw(1, 1), 99) << "not chosen";
        const std::vector<Rec> saved = ReadDat(Path(name));
        ASSERT_EQ(saved.size(), 4u);
        EXPECT_EQ((std::vector<int>{saved[0].flag, saved[1].flag, saved[2].flag, saved[3].flag}),
                  (std::vector<int>{1, 1, 0, 0}))
            << "the choice is kept in the file";
    }

    // A value outside its limits is not sent and is listed; the others all reach the drive.
    {
        // 36001 still fits in 16 bits, so it is the parameter's limit that stops it and not an
        // overflow.
        ASSERT_TRUE(WriteDat(Path("limits.dat"), "KV300_1.00", {{0, 8, 1, 36001}, {0, 9, 1, 77}, {1, 1, 1, 150}}));
        ASSERT_TRUE(TickWithRunState(kRtu, 3));
        ScriptedFileDialogs files;
        files.Then(Path("limits.dat"));
        ChoiceAnswers choice([](CDownloadDlg* d) { d->OnSelectAll(); }, true);
        ProgressEnds progress;
        ResultRows results;
        // Needed here: the last pass of the loop left the finished text for this same drive, and
        // the check below that this text is absent would otherwise fail.
        frame->ShowEventText(QString());
        Click(panel, kImport);
        EXPECT_EQ(progress.done, std::vector<bool>{true});
        EXPECT_EQ(results.codes, std::vector<std::string>{"P00.08"});
        EXPECT_NE(frame->EventText(), Text("IDS_CViewControl_str48").arg(QStringLiteral("rtu")))
            << "a download with a failure is not said to be done";
        EXPECT_EQ(Sim(kRtu).ParamRaw(0, 9), 77);
        EXPECT_EQ(Sim(kRtu).ParamRaw(1, 1), 150);
        EXPECT_NE(Sim(kRtu).ParamRaw(0, 8), 36001);
    }

    // A jogging drive (run state 5) takes the import, but refuses a parameter that may change only
    // at a standstill.
    ASSERT_EQ(Sim(kTcp).Command(drivesim::kCmdJogForward), 0);
    // The click has to find the program already aware of the jog, so waiting for the simulation
    // alone would not do.
    ASSERT_TRUE(TickWithRunState(kTcp, 5));
    // P00.08 may change while the drive jogs and P00.12 may not, so one import shows both
    // outcomes: 300 arrives, and P00.12 is listed and stays 0.
    ASSERT_TRUE(WriteDat(Path("jog.dat"), "KV300_1.00", {{0, 8, 1, 300}, {0, 12, 1, 1}}));
    ScriptedFileDialogs files;
    files.Then(Path("jog.dat"));
    ChoiceAnswers choice([](CDownloadDlg* d) { d->OnSelectAll(); }, true);
    ProgressEnds progress;
    ResultRows results;
    Click(panel, kImport);
    EXPECT_EQ(progress.done, std::vector<bool>{true});
    EXPECT_EQ(results.codes, std::vector<std::string>{"P00.12"});
    EXPECT_EQ(Sim(kTcp).ParamRaw(0, 8), 300);
    EXPECT_EQ(Sim(kTcp).ParamRaw(0, 12), 0);
    Sim(kTcp).Command(drivesim::kCmdJogStop);
}

// The picture a row of the choice shows: the tree paints the selected picture for the selected row.
int ShownPicture(CTreeListCtrl* tree, HTREEITEM item)
{
    // Both pictures are fetched because comparing the normal one alone would, for the selected
    // row, judge a picture that is not on the screen.
    int selected = -1;
    const int image = tree->GetItemImageEx(item, &selected, 0);
    return tree->GetSelectedItem() == item ? selected : image;
}

// Clicks on the pictures of the choice, one of them twice, and OK: the rows that
// show the ticked picture then are the writes that reach the drive, and no others.
TEST_F(SimulatedTransfer, WhatTheChoiceShowsTickedAfterClicksIsWhatTheDriveIsSent)
{
    ASSERT_TRUE(WriteDat(Path("clicks.dat"), "KV300_1.00", {{0, 8, 1, 270}, {0, 9, 1, 280}, {1, 1, 0, 120}}));
    ASSERT_TRUE(TickWithRunState(kTcp, 3));
    const std::vector<std::pair<int, int>> codes = {{0, 8}, {0, 9}, {1, 1}};
    std::set<std::pair<int, int>> shownTicked;
    WhenShown<CDownloadDlg> choice([&](CDownloadDlg* d) {
        CTreeListCtrl* tree = d->SourceTree();
        // The groups are opened first, as a row inside a closed group has no place on the screen
        // to click; index -1 names the group's own row.
        for (int g : {0, 1})
            tree->Expand(d->SourceRow(g, -1), TVE_EXPAND);
        Settle();
        // The file starts with P00.08 and P00.09 ticked and P01.01 not. Two clicks take P00.08 off
        // and on again, one takes P00.09 off and one ticks P01.01, which leaves P00.08 and P01.01.
        for (const auto& [g, i] : std::vector<std::pair<int, int>>{{0, 8}, {0, 9}, {1, 1}, {0, 8}})
            treeclick::ClickRowPart(tree, d->SourceRow(g, i), TVHT_ONITEMICON, 8); // the picture's middle
        for (const auto& [g, i] : codes)
            if (ShownPicture(tree, d->SourceRow(g, i)) == paramkit::kMarked)
                shownTicked.insert({g, i});
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ScriptedFileDialogs files;
    files.Then(Path("clicks.dat"));
    ProgressEnds progress;
    ResultRows results;
    // The value before the import, since P00.09 is unticked and has to keep whatever it held.
    const u16 held09 = Sim(kTcp).ParamRaw(0, 9);
    Sim(kTcp).TakeRequests();
    Click(panel, kImport);
    ASSERT_EQ(choice.Count(), 1);
    EXPECT_EQ(shownTicked, (std::set<std::pair<int, int>>{{0, 8}, {1, 1}}));
    EXPECT_EQ(progress.done, std::vector<bool>{true});
    EXPECT_EQ(results.Count(), 0);
    std::set<std::pair<int, int>> written;
    // A write counts for the parameter whose address its block starts at; writes that start
    // elsewhere are passed over.
    for (const auto& r : Sim(kTcp).TakeRequests())
        for (const auto& [g, i] : codes)
            if (r.write && r.start == Drive(kTcp)->IndexToAddress(g, i))
                written.insert({g, i});
    EXPECT_EQ(written, shownTicked);
    EXPECT_EQ(Sim(kTcp).ParamRaw(0, 8), 270);
    EXPECT_EQ(Sim(kTcp).ParamRaw(1, 1), 120);
    EXPECT_EQ(Sim(kTcp).ParamRaw(0, 9), held09);
}

TEST_F(SimulatedTransfer, AnImportAsksForAStoppedDriveAndAHeaderOfItsVersionAndSendsNothingUnchosen)
{
    // A running drive: said before any file dialog.
    ASSERT_EQ(Sim(kRtu).Command(drivesim::kCmdRunForward), 0);
    // The refusal is expected from the run state the program has seen, so the click waits until it
    // has read state 1.
    ASSERT_TRUE(TickWithRunState(kRtu, 1));
    {
        ScriptedFileDialogs files;
        const std::size_t asked = AskedCount();
        Click(panel, kImport);
        EXPECT_EQ(Asked(asked), std::vector<QString>{Text("IDS_CViewControl_str4")});
        EXPECT_TRUE(files.calls.empty());
    }
    Sim(kRtu).Command(drivesim::kCmdStop);

    // Online the header must name the model and its version.
    ASSERT_TRUE(TickWithRunState(kTcp, 3));
    struct Case {
        const char* header;
        // The text key of the message expected, or null when the header is accepted and the choice
        // dialog opens.
        const char* message;
    };
    // The first header has no version and the second names another one than the drive's 1.00, so
    // both are refused; the third matches.
    const Case cases[] = {
        {"KV300_", "IDS_CViewControl_str7"}, {"KV300_1.10", "IDS_CViewControl_str7"}, {"KV300_1.00", nullptr}};
    for (const Case& c : cases) {
        // Written anew for each case with the flag set, so the flag afterwards tells the two paths
        // apart: 1 where the import was refused and the file left alone, 0 where the cleared
        // choice was saved.
        ASSERT_TRUE(WriteDat(Path("header.dat"), c.header, {{0, 8, 1, 123}}));
        ScriptedFileDialogs files;
        files.Then(Path("header.dat"));
        // Nothing chosen: the file keeps the choice, nothing is sent, no progress shows.
        ChoiceAnswers choice([](CDownloadDlg* d) { d->OnClearAll(); }, true);
        ProgressEnds progress;
        ResultRows results;
        Sim(kTcp).TakeRequests();
        const std::size_t asked = AskedCount();
        Click(panel, kImport);
        const std::vector<QString> want = c.message ? std::vector<QString>{Text(c.message)} : std::vector<QString>{};
        EXPECT_EQ(Asked(asked), want) << c.header;
        // A refused header ends the import before the choice dialog, so that dialog is counted 0
        // times, and once for the matching header.
        EXPECT_EQ(choice.Count(), c.message ? 0 : 1) << c.header;
        EXPECT_EQ(progress.Count(), 0);
        EXPECT_EQ(results.Count(), 0);
        const std::vector<Rec> saved = ReadDat(Path("header.dat"));
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].flag, c.message ? 1 : 0) << c.header;
        for (const auto& r : Sim(kTcp).TakeRequests())
            EXPECT_FALSE(r.write && r.start == 8) << c.header;
    }
}

} // namespace

KIVORA_QT_TEST_MAIN()
