// The panel's parameter export and import on offline drives (a serial port that does not exist):
// the text list of a shipped model, function-code files written and read back into the project,
// the header rules, crafted files, and the parameter editor after an import. File dialogs and the
// file-type chooser answer from scripts; the download choice dialog is the real one.
#include "PanelTestSupport.h"
#include "ParamTransferTestSupport.h"

#include "AllParaTabPane.h"
#include "FormviewParaEdit.h"
#include "ParamTestViews.h"
#include "ParamViews.h"

#include <QFileDialog>
#include <QMdiArea>

using namespace paneltest;
using namespace transfertest;

namespace {

// Button ids that Click looks up on the panel. Click asserts that the button exists, is visible
// and is enabled, so a panel that is not shown fails there instead of swallowing the click.
constexpr int kExport = 1140;
constexpr int kImport = 1142;

// Runs the program on a project with two offline drives. SetUp starts the app, opens the project
// and keeps the frame and panel; a test then installs its scripted answers, clicks Export or
// Import, and checks files, messages and drive values. The answers must be in place before the
// click, because the dialogs open while it is being handled.
class OfflineTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before the app starts and withdrawn after it is gone, so the factory covers
        // the app's whole life.
        SetTestViews(&factory);
        app = std::make_unique<StartedApp>(folder);
        ASSERT_TRUE(app->Start());
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(OpenPanel());
    }
    void TearDown() override
    {
        // The app is destroyed by hand here, while the factory is still registered. Left to the
        // member's destructor, it would go only after SetTestViews(nullptr).
        app.reset();
        SetTestViews(nullptr);
    }

    // Two offline KV300 drives, "pump" (current) and "spare".
    bool OpenPanel()
    {
        // The order of this list gives the indexes the tests use: Drive(0) is "pump" and Drive(1)
        // is "spare", and TickOnly(panel, {1}) ticks the row of "spare".
        projectPath = MakeProject(
            folder.Root(), {OfflineDrive("KV300", "1.00", "pump", 1), OfflineDrive("KV300", "1.00", "spare", 2)});
        if (!frame->OpenStartupProject(projectPath))
            return false;
        Settle();
        panel = ThePanel();
        if (!panel)
            return false;
        // Click and the row clicks need an exposed, active window, so the panel is brought to the
        // front once here.
        ShowPanel(frame);
        return true;
    }
    bool Reopen()
    {
        // Opens the same project file again and takes the panel pointer anew. Unlike OpenPanel it
        // does not show the panel, so a test that wants to click after this must call ShowPanel
        // first.
        if (!frame->OpenStartupProject(projectPath))
            return false;
        Settle();
        panel = ThePanel();
        return panel != nullptr;
    }
    // Asks the manager at each call, so it still gives the right machine after Reopen, when a
    // CMachine pointer kept from before must not be used.
    CMachine* Drive(int i) const { return GetMachineManager()->GetMachine(i); }
    QString Text(const char* key) const { return app->Text(key); }
    std::vector<QString> Asked(std::size_t from) const { return AskedSince(app->box, from); }
    // Taken before an action and handed to Asked afterwards, so that only the messages raised in
    // between are compared.
    std::size_t AskedCount() const { return app->box.Asked().size(); }
    QString Path(const char* name) const { return Q(folder.Root() / name); }
    // Reads under the drive's lock. The mutex is recursive, so code called from here may lock it
    // again on the same thread.
    u16 Value(int drive, int g, int i) const
    {
        std::lock_guard<std::recursive_mutex> guard(Drive(drive)->Lock());
        return Drive(drive)->GetValue(g, i);
    }

    // Members are destroyed in reverse order, so the folder, the installed views and the factory
    // have to stay declared above the app that uses them. The frame and panel are plain pointers
    // that the fixture does not delete.
    ProgramFolder folder;
    MonitorViewsInstalled installed;
    CParamViewFactory factory;
    std::unique_ptr<StartedApp> app;
    CMainFrame* frame = nullptr;
    CViewControl* panel = nullptr;
    QString projectPath;
};

// The same in Chinese: the drives' models come from the Chinese databases.
class ChineseOfflineTransfer : public OfflineTransfer {
protected:
    void SetUp() override
    {
        // Written before the base SetUp starts the app, so the program finds the language already
        // set when it starts. The folder is a member and exists by then.
        folder.SetSetting("Language", "CN");
        OfflineTransfer::SetUp();
    }
};

// The records of a text list as a spreadsheet reads them (RFC 4180): split at CR LF outside double
// quotes; false when a record end is anything else. Each record keeps its bytes as written.
bool SplitCrLf(const QByteArray& bytes, std::vector<std::string>* lines)
{
    lines->clear();
    std::string line;
    bool quoted = false;
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        const char c = bytes[k];
        // A doubled quote inside a quoted field flips the state twice and leaves it as it was, so
        // no look-ahead is needed to tell it from a closing quote.
        if (c == '"')
            quoted = !quoted;
        // Inside quotes CR and LF are ordinary bytes of the field. Outside them only the pair
        // counts: a lone LF, a lone CR or a CR at the end of the data fails the split.
        if (!quoted && (c == '\r' || c == '\n')) {
            if (c != '\r' || k + 1 >= bytes.size() || bytes[k + 1] != '\n')
                return false;
            lines->push_back(line);
            line.clear();
            // Steps over the LF; the loop's own increment then moves to the next record.
            ++k;
            continue;
        }
        line += c;
    }
    // Text left over means the last record lacks its CR LF, and an open quote means a field was
    // not closed. Empty input returns true with no lines, which is why callers also assert that
    // there are some.
    return line.empty() && !quoted;
}

// The fields of a record (RFC 4180): a quoted field ends at its lone closing quote, a doubled
// quote inside it stands for one.
std::vector<std::string> Fields(const std::string& record)
{
    // Starts with one empty field, so a record with n commas outside quotes gives n + 1 fields,
    // and a trailing comma gives an empty last one.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t k = 0; k < record.size(); ++k) {
        const char c = record[k];
        if (quoted) {
            // The pair must be tested before the lone quote, or the first half of a pair would end
            // the field. In "Say ""run""" the first pair adds a quote before run, the second adds
            // one after it, and the last quote, with no partner, closes the field.
            if (c == '"' && k + 1 < record.size() && record[k + 1] == '"')
                out.back() += '"', ++k;
            else if (c == '"')
                quoted = false;
            else
                out.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Finds a record by its code. The comma is part of the match, so a shorter code cannot match a
// longer one that begins with it. A missing code comes back as a readable marker, which then shows
// up in the failed comparison.
std::string LineOf(const std::vector<std::string>& lines, const std::string& code)
{
    for (const std::string& l : lines)
        if (l.rfind(code + ",", 0) == 0)
            return l;
    return "<no line " + code + ">";
}

// Renames a parameter of the loaded model for one test.
class RenamedParameter {
public:
    // Changes the name in the loaded model itself, so it must be destroyed while that model is
    // still loaded; the destructor puts the old name back.
    RenamedParameter(CMachine* machine, int group, int index, const QString& name)
        : param_(machine->GetFunCodeData()->GetGroup(group)->GetParam(index)), before_(param_->name)
    {
        param_->name = name;
    }
    ~RenamedParameter() { param_->name = before_; }

private:
    // Has to stay declared before before_: members are initialised in declaration order, and
    // before_ is read through this pointer.
    tagFunCodeParam* param_;
    QString before_;
};

// Calls the quoting function directly, without the app. Spaces and colons alone do not call for
// quotes, and a line break inside a field is kept as written, whether LF or CR LF.
TEST(TextListField, OnlyAFieldWithACommaQuoteOrLineBreakIsQuoted)
{
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"Acceleration time 1", "Acceleration time 1"}, // as it is: files without such fields keep their bytes
        {"", ""},
        {"0x001F", "0x001F"},
        {"1:Even check (E,8,1)", "\"1:Even check (E,8,1)\""},
        {"Say \"run\"", "\"Say \"\"run\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"two\r\nlines", "\"two\r\nlines\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paramtransfer::CsvField(QString::fromUtf8(c.text)), QString::fromUtf8(c.written)) << c.text;
}

// Sets raw values, exports through the button, then checks the file at three levels: the raw bytes
// and line ends, selected lines exactly as written, and the fields a reader gets back.
TEST_F(OfflineTransfer, TheTextListHoldsEveryParameterInModelOrderWithItsDisplayText)
{
    CMachine* pump = Drive(0);
    struct Case {
        int group, index;
        u16 value;
        const char* line;
    };
    // Raw values and the text they must become. The decimals belong to the parameter: 123 is 12.3,
    // 5000 is 50.00 and 1000 is 1.000. 0xFFF6 is -10 as a signed 16-bit number and so -1.0, while
    // a bit field keeps four hex digits.
    const Case cases[] = {
        {0, 0, 1, "P00.00,Speed control mode,1:V/F control"},
        {0, 1, 9, "P00.01,\"Run command, channel\",Unknown"}, // no option 9; the name quoted
        {14, 2, 1, "P14.02,Data bit check,\"1:Even check (E,8,1)\""},
        {5, 0, 1, "P05.00,\"Say \"\"run\"\"\nnow\",1:Forward running"},
        {0, 8, 123, "P00.08,Acceleration time 1,12.3"},
        {0, 3, 5000, "P00.03,Max. output frequency,50.00"},
        {5, 4, 0x1F, "P05.04,Polarity of input terminals,0x001F"},
        {5, 8, 0xFFF6, "P05.08,Setting of AI1 lower limit,-1.0"},
        {6, 0, 1234, "P06.00,User password,****"},
        {99, 1, 0xFFFF, "P99.01,Inverter rated power,****"}, // model-dependent, not read yet
        {99, 2, 1000, "P99.02,Current calibration coefficient,1.000"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(pump->SetValue(c.group, c.index, c.value));
    // The two renames live to the end of the test, through the export. They put a comma, quotes
    // and a line break into the name column, not just into option texts.
    RenamedParameter comma(pump, 0, 1, QStringLiteral("Run command, channel"));
    RenamedParameter quotes(pump, 5, 0, QStringLiteral("Say \"run\"\nnow"));

    ChooserAnswers chooser(CDlgFileType::kCsv);
    ScriptedFileDialogs files;
    files.Then(Path("pump.csv"));
    // Both watchers are set up before the click so that a dialog opened during the export would be
    // counted; none may appear.
    WhenShown<CDlgProgress> progress;
    ResultRows results;
    const std::size_t asked = AskedCount();
    Click(panel, kExport);
    EXPECT_EQ(chooser.shown, 1);
    EXPECT_EQ(files.calls, std::vector<std::string>{"save csv"});
    EXPECT_EQ(progress.Count(), 0) << "an offline drive is written at once";
    EXPECT_EQ(results.Count(), 0);
    EXPECT_TRUE(Asked(asked).empty());
    EXPECT_EQ(
        frame->EventText(),
        Text("IDS_CViewControl_str47").arg(QStringLiteral("pump")).arg(QDir::toNativeSeparators(Path("pump.csv"))));

    // Compared as raw bytes, because reading in text mode could hide the line ends that are
    // checked here.
    const QByteArray bytes = ReadBytes(Path("pump.csv"));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    std::vector<std::string> lines;
    ASSERT_TRUE(SplitCrLf(bytes, &lines)) << "every line, the last one too, ends in CR LF";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Code,Name,Value");
    for (const Case& c : cases)
        EXPECT_EQ(LineOf(lines, QString::asprintf("P%02d.%02d", c.group, c.index).toStdString()), c.line);
    // Read back as a spreadsheet does, every record has its three fields: code, name and value.
    for (const std::string& line : lines)
        EXPECT_EQ(Fields(line).size(), 3u) << line;
    // The exact lines above prove how the fields are written; these prove that unquoting gives
    // back the original name and value.
    EXPECT_EQ(Fields(LineOf(lines, "P00.01")), (std::vector<std::string>{"P00.01", "Run command, channel", "Unknown"}));
    EXPECT_EQ(Fields(LineOf(lines, "P14.02")),
              (std::vector<std::string>{"P14.02", "Data bit check", "1:Even check (E,8,1)"}));
    EXPECT_EQ(Fields(LineOf(lines, "P05.00")),
              (std::vector<std::string>{"P05.00", "Say \"run\"\nnow", "1:Forward running"}));

    // One line per parameter of the model, groups and indexes ascending, the hidden group too.
    std::vector<std::string> codes;
    const CFunCodeData* data = pump->GetFunCodeData();
    for (int g = 0; g < 100; ++g)
        for (int i = 0; i < data->GetGroup(g)->count; ++i)
            codes.push_back(QString::asprintf("P%02d.%02d,", g, i).toStdString());
    // The extra line is the header, so the line for codes[k] is lines[k + 1] below. The equal
    // count rules out extra or missing lines, and the prefix check fixes the order.
    ASSERT_EQ(lines.size(), codes.size() + 1);
    for (std::size_t k = 0; k < codes.size(); ++k)
        EXPECT_EQ(lines[k + 1].rfind(codes[k], 0), 0u) << lines[k + 1];
    EXPECT_EQ(LineOf(lines, "P99.00"), "P99.00,Factory password,****");
}

TEST_F(ChineseOfflineTransfer, TheTextListCarriesTheNamesAndOptionsOfTheChineseDatabase)
{
    ASSERT_TRUE(Drive(0)->SetValue(0, 0, 0));
    ASSERT_TRUE(Drive(0)->SetValue(0, 8, 55));
    ChooserAnswers chooser(CDlgFileType::kCsv);
    ScriptedFileDialogs files;
    files.Then(Path("pump.csv"));
    Click(panel, kExport);
    std::vector<std::string> lines;
    // Splitting by bytes also works for Chinese text: in UTF-8 the bytes of such characters are
    // never equal to a quote, CR or LF.
    ASSERT_TRUE(SplitCrLf(ReadBytes(Path("pump.csv")), &lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "功能码,名称,数值");
    EXPECT_EQ(LineOf(lines, "P00.00"), "P00.00,速度控制模式,0:无速度传感器矢量控制");
    EXPECT_EQ(LineOf(lines, "P00.08").rfind("P00.08,", 0), 0u);
    // Only the code and the value are pinned for this line: raw 55 must show as 5.5, whatever name
    // the database gives.
    EXPECT_NE(LineOf(lines, "P00.08").find(",5.5"), std::string::npos) << LineOf(lines, "P00.08");
}

// Covers the ways an export can end: no file type chosen, file dialog cancelled, a path that
// cannot be created, and success. A cancel is silent, while a failed write gives one message that
// depends on the file type.
TEST_F(OfflineTransfer, AnExportWithoutAChoiceOrPathWritesNothingAndAFileThatCannotBeMadeIsSaid)
{
    {
        ChooserAnswers chooser(CDlgFileType::kNone);
        ScriptedFileDialogs files;
        Click(panel, kExport);
        EXPECT_EQ(chooser.shown, 1);
        EXPECT_TRUE(files.calls.empty()) << "a chooser closed without a choice does nothing";
    }
    struct Case {
        int type;
        QString path;
        const char* message; // null: none
        bool written;
    };
    // An empty path is how the scripted dialog reports Cancel. The "missing" folder does not
    // exist, so a file in it cannot be created.
    const Case cases[] = {
        {CDlgFileType::kDat, QString(), nullptr, false},
        {CDlgFileType::kCsv, QString(), nullptr, false},
        {CDlgFileType::kDat, Path("missing/pump.dat"), "IDS_CMainFrame_str17", false},
        {CDlgFileType::kCsv, Path("missing/pump.csv"), "IDS_CViewControl_str16", false},
        {CDlgFileType::kDat, Path("pump.dat"), nullptr, true},
    };
    for (const Case& c : cases) {
        ChooserAnswers chooser(c.type);
        ScriptedFileDialogs files;
        files.Then(c.path);
        const std::size_t asked = AskedCount();
        // Cleared before each click, so an empty status text afterwards proves that this export
        // reported nothing.
        frame->ShowEventText(QString());
        Click(panel, kExport);
        EXPECT_EQ(files.calls.size(), 1u);
        const std::vector<QString> want = c.message ? std::vector<QString>{Text(c.message)} : std::vector<QString>{};
        EXPECT_EQ(Asked(asked), want) << c.path.toStdString();
        // A cancelled dialog has no path to look for.
        if (!c.path.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(c.path), c.written) << c.path.toStdString();
        }
        // Only a file written is said to be so in the status bar.
        EXPECT_EQ(frame->EventText(),
                  c.written
                      ? Text("IDS_CViewControl_str47").arg(QStringLiteral("pump")).arg(QDir::toNativeSeparators(c.path))
                      : QString())
            << c.path.toStdString();
    }
    EXPECT_EQ(QDir(Q(folder.Root())).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).size(), 0)
        << "no temporary file stays behind";
}

// The export's and the import's own file dialogs start in the open project's folder, not in the
// folder the program was started from.
TEST_F(OfflineTransfer, TheFileDialogsStartInTheProjectsFolder)
{
    std::vector<QString> starts;
    // No scripted dialogs are installed in this test, so the real ones open. Each is rejected as
    // soon as it has been recorded, since a modal dialog left open would hold up the click.
    WhenShown<QFileDialog> dialogs([&](QFileDialog* d) {
        // Both sides are made canonical, so a temporary folder reached through a symbolic link
        // still compares equal.
        starts.push_back(QFileInfo(d->directory().absolutePath()).canonicalFilePath());
        d->reject();
    });
    for (int type : {CDlgFileType::kDat, CDlgFileType::kCsv}) {
        ChooserAnswers chooser(type);
        Click(panel, kExport);
    }
    {
        // The import is not expected to ask for a file type; should it do so, this closes the
        // chooser instead of leaving it waiting.
        ChooserAnswers unused(CDlgFileType::kNone);
        Click(panel, kImport);
    }
    const QString project = QFileInfo(QFileInfo(projectPath).absolutePath()).canonicalFilePath();
    // Three dialogs in all: one for each of the two export types and one for the import. The
    // comparison checks their number as well as their folders.
    EXPECT_EQ(starts, std::vector<QString>(3, project));
}

// A round trip: export, change the same parameters, import the file, then reopen the project to
// see that the values were stored and not just held in memory.
TEST_F(OfflineTransfer, AFunctionCodeFileReadBackStoresTheChosenValuesInTheProject)
{
    CMachine* pump = Drive(0);
    const std::vector<std::tuple<int, int, u16>> exported = {{0, 0, 2}, {0, 8, 321}, {1, 0, 7}, {5, 4, 0x0F}};
    for (const auto& [g, i, v] : exported)
        ASSERT_TRUE(pump->SetValue(g, i, v));
    ASSERT_TRUE(pump->SetValue(7, 7, 0x0A)); // read-only: never taken from a file
    {
        // The block ends the export's answers before the import installs its own, as the scripted
        // dialogs restore the previous ones when they are destroyed.
        ChooserAnswers chooser(CDlgFileType::kDat);
        ScriptedFileDialogs files;
        files.Then(Path("pump.dat"));
        Click(panel, kExport);
    }
    std::string header;
    const std::vector<Rec> before = ReadDat(Path("pump.dat"), &header);
    EXPECT_EQ(header, "KV300_1.00");
    ASSERT_FALSE(before.empty());

    // Everything changes meanwhile.
    for (const auto& [g, i, v] : exported)
        ASSERT_TRUE(pump->SetValue(g, i, static_cast<u16>(v + 1)));
    // Differs from the 0x0A set before the export, so a value wrongly taken from the file would
    // show.
    ASSERT_TRUE(pump->SetValue(7, 7, 0x0B));

    ChooserAnswers unused(CDlgFileType::kNone);
    ScriptedFileDialogs files;
    files.Then(Path("pump.dat"));
    ChoiceAnswers choice([](CDownloadDlg* d) { d->OnSelectAll(); }, true);
    const std::size_t asked = AskedCount();
    Click(panel, kImport);
    EXPECT_EQ(choice.Count(), 1);
    EXPECT_TRUE(Asked(asked).empty());
    for (const auto& [g, i, v] : exported)
        EXPECT_EQ(Value(0, g, i), v) << g << "." << i;
    EXPECT_EQ(Value(0, 7, 7), 0x0B) << "a read-only parameter cannot be chosen";
    // The choice went back into the file: the read-only parameter is not chosen.
    for (const Rec& r : ReadDat(Path("pump.dat")))
        if (r.group == 7 && r.index == 7) {
            EXPECT_EQ(r.flag, 0);
        }

    // The values are the project's: they are there after the project is opened again.
    ASSERT_TRUE(Reopen());
    // Value asks the manager for the drive again, so this reads the reopened project and not the
    // machine that pump pointed to.
    for (const auto& [g, i, v] : exported)
        EXPECT_EQ(Value(0, g, i), v) << g << "." << i;
}

// Imports the same file twice into "spare": first cancelled, then accepted with a single parameter
// chosen. The values set beforehand differ from those in the file, so any stray write is visible.
TEST_F(OfflineTransfer, UnchosenParametersAndACancelledChoiceChangeNothing)
{
    ASSERT_TRUE(WriteDat(Path("spare.dat"), "KV300_1.00", {{0, 8, 1, 111}, {0, 9, 1, 222}, {1, 0, 1, 3}}));
    ASSERT_TRUE(Drive(1)->SetValue(0, 8, 10));
    ASSERT_TRUE(Drive(1)->SetValue(0, 9, 20));
    ASSERT_TRUE(Drive(1)->SetValue(1, 0, 0));
    ASSERT_TRUE(Drive(0)->SetValue(0, 9, 30));
    // The import goes to the ticked drive, which here is not the one that was current at the
    // start.
    TickOnly(panel, {1});
    ScriptedFileDialogs files;
    {
        files.Then(Path("spare.dat"));
        const QByteArray file = ReadBytes(Path("spare.dat"));
        // Clears the choice before cancelling, so the byte comparison would catch a dialog that
        // saves its flags even on Cancel.
        ChoiceAnswers cancel([](CDownloadDlg* d) { d->OnClearAll(); }, false);
        Click(panel, kImport);
        EXPECT_EQ(cancel.Count(), 1);
        EXPECT_EQ(ReadBytes(Path("spare.dat")), file) << "a cancelled choice leaves the file as it was";
        EXPECT_EQ(Value(1, 0, 8), 10);
    }
    files.Then(Path("spare.dat"));
    ChoiceAnswers one(
        [](CDownloadDlg* d) {
            d->OnClearAll();
            // The second argument is one above the parameter's index: 9 + 1 picks P00.09, the one
            // value and flag that change below.
            d->ChooseItem(0, 9 + 1);
        },
        true);
    Click(panel, kImport);
    EXPECT_EQ(Value(1, 0, 8), 10);
    EXPECT_EQ(Value(1, 0, 9), 222);
    EXPECT_EQ(Value(1, 1, 0), 0);
    // Accepting writes the choice back into the file. All three records went in with flag 1; now
    // only the second keeps it, and no record is dropped.
    const std::vector<Rec> saved = ReadDat(Path("spare.dat"));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].flag, 0);
    EXPECT_EQ(saved[1].flag, 1);
    EXPECT_EQ(saved[2].flag, 0);
    EXPECT_EQ(Value(0, 0, 9), 30) << "the drive that is not ticked is untouched";
}

// One import per file, all into "spare". A refused file must give its message, open no choice
// dialog and leave the value alone.
TEST_F(OfflineTransfer, TheHeaderMustNameTheDrivesModelAndAFileMustHoldRecords)
{
    ASSERT_TRUE(WriteDat(Path("empty.dat"), "", {}));
    {
        // A record file without any record.
        CDataFile f;
        ASSERT_EQ(f.Open(QFile::encodeName(Path("none.dat")).toStdString(), true), ERR_OK);
        f.Close();
    }
    {
        QFile text(Path("text.dat"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("P00.00,Speed control mode,1\r\n");
    }
    struct Case {
        const char* file;
        std::string header; // written unless the file is made above
        const char* message;
    };
    // An offline drive accepts its exact model and version, or the model with an empty version
    // after the underscore. Another version, other letter case or another model gives one message,
    // a file without records a second, and a file that is unreadable or absent a third.
    const Case cases[] = {
        {"same.dat", "KV300_1.00", nullptr},
        {"model.dat", "KV300_", nullptr}, // offline only
        {"version.dat", "KV300_1.10", "IDS_CViewControl_str7"},
        {"case.dat", "kv300_1.00", "IDS_CViewControl_str7"},
        {"other.dat", "VQ7400_2.00", "IDS_CViewControl_str7"},
        {"none.dat", "", "IDS_CViewControl_str6"},
        {"text.dat", "", "IDS_CViewControl_str5"},
        {"missing.dat", "", "IDS_CViewControl_str5"},
    };
    TickOnly(panel, {1});
    for (const Case& c : cases) {
        // An empty header marks a file that was made above or is meant to be absent, so nothing is
        // written for it.
        if (!c.header.empty()) {
            ASSERT_TRUE(WriteDat(Path(c.file), c.header, {{0, 8, 1, 77}}));
        }
        // Reset in each round; otherwise the 77 from an accepted file would still be there when a
        // refused one is checked.
        ASSERT_TRUE(Drive(1)->SetValue(0, 8, 5));
        ScriptedFileDialogs files;
        files.Then(Path(c.file));
        ChoiceAnswers choice([](CDownloadDlg* d) { d->OnSelectAll(); }, true);
        const std::size_t asked = AskedCount();
        Click(panel, kImport);
        const std::vector<QString> want = c.message ? std::vector<QString>{Text(c.message)} : std::vector<QString>{};
        EXPECT_EQ(Asked(asked), want) << c.file;
        EXPECT_EQ(choice.Count(), c.message ? 0 : 1) << c.file;
        EXPECT_EQ(Value(1, 0, 8), c.message ? 5 : 77) << c.file;
    }
    EXPECT_FALSE(QFileInfo::exists(Path("missing.dat"))) << "a missing file is not made";
}

// Sends records with impossible or hidden codes through the dialog and then straight into the
// storing function. Whole-table snapshots show that nothing but P00.08 changes.
TEST_F(OfflineTransfer, RecordsThatNameNoParameterOfTheDriveChangeNoValue)
{
    // Group 200, index 255, a parameter the model lacks and the hidden factory group, each chosen.
    const std::vector<Rec> crafted = {{200, 0, 1, 1}, {0, 255, 1, 2}, {0, 50, 1, 3}, {99, 2, 1, 4}, {0, 8, 1, 99}};
    ASSERT_TRUE(WriteDat(Path("crafted.dat"), "KV300_1.00", crafted));
    std::vector<u16> table(100 * 100);
    auto snapshot = [&] {
        // Held over the whole loop, so the table is one consistent state. It covers all 100 x 100
        // positions, including those without a parameter. The lambda returns a copy, so before and
        // after do not share storage.
        std::lock_guard<std::recursive_mutex> guard(Drive(0)->Lock());
        for (int g = 0; g < 100; ++g)
            for (int i = 0; i < 100; ++i)
                table[g * 100 + i] = Drive(0)->GetValue(g, i);
        return table;
    };
    std::vector<u16> before = snapshot();
    ScriptedFileDialogs files;
    files.Then(Path("crafted.dat"));
    ChoiceAnswers choice([](CDownloadDlg* d) { d->OnSelectAll(); }, true);
    Click(panel, kImport);
    std::vector<u16> after = snapshot();
    before[0 * 100 + 8] = 99; // the one parameter of the drive
    EXPECT_EQ(after, before);

    // Flags set by hand, as the choice dialog never would: still only the real parameter.
    CValueInfoList records;
    // An empty record takes the first place, where a function-code file has its header.
    records.push_back(std::make_unique<tagValueInfo>());
    for (const Rec& r : crafted) {
        auto v = std::make_unique<tagValueInfo>();
        v->nValCount = 2;
        // Packs group, index and flag into one word. The shifts are done unsigned because 200 <<
        // 24 is 3355443200, which does not fit a signed 32-bit integer.
        v->nValue[0] = static_cast<int32_t>((static_cast<std::uint32_t>(r.group) << 24) |
                                            (static_cast<std::uint32_t>(r.index) << 16) | 1u);
        // Adds 1000 so that this pass is told apart from the import before it: P00.08 must go from
        // 99 to 1099.
        v->nValue[1] = r.value + 1000;
        records.push_back(std::move(v));
    }
    auto noValue = std::make_unique<tagValueInfo>();
    // A chosen record for P00.09 that carries its code but no value; it must be skipped, not
    // stored as some default.
    noValue->nValCount = 1;
    noValue->nValue[0] = (0 << 24) | (9 << 16) | 1;
    records.push_back(std::move(noValue));
    // Returns the packed codes of what was stored, flag included: for P00.08 that is 8 * 65536 + 1
    // = 524289.
    const std::vector<int> codes = paramtransfer::StoreChosenValues(*Drive(0), records);
    EXPECT_EQ(codes, std::vector<int>{(0 << 24) | (8 << 16) | 1});
    before[0 * 100 + 8] = 1099;
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OfflineTransfer, AfterAnImportTheEditorShowsTheDriveAsTheCurrentDriveWithEveryGroupOpen)
{
    ASSERT_TRUE(WriteDat(Path("spare.dat"), "KV300_1.00", {{0, 8, 1, 42}}));
    ASSERT_TRUE(Drive(1)->SetValue(0, 8, 5));
    // The cancelled import comes first, so the value is still 5 when it is checked; the accepted
    // one then makes it 42. The editor must look the same in both cases.
    for (bool ok : {false, true}) {
        // Another drive current and the panel in front first.
        frame->SetCurrentMachine(Drive(0));
        ASSERT_EQ(frame->GetCurrentMachine(), Drive(0));
        // The import leaves the parameter frame in front, so the second round needs the panel
        // brought back before it can be clicked.
        ShowPanel(frame);
        TickOnly(panel, {1});
        ScriptedFileDialogs files;
        files.Then(Path("spare.dat"));
        // With no function given, the dialog keeps the choice from the file, where the record's
        // flag is already 1.
        ChoiceAnswers choice({}, ok);
        Click(panel, kImport);
        EXPECT_EQ(choice.Count(), 1);
        // The drive becomes current even when the choice is cancelled.
        EXPECT_EQ(frame->GetCurrentMachine(), Drive(1)) << ok;
        EXPECT_EQ(frame->MdiArea()->activeSubWindow(), frame->ParaFrame()) << ok;
        CAllParaTabPane* tabs = GetAllParaTabPane();
        ASSERT_NE(tabs, nullptr);
        CFormviewParaEdit* editor = GetFormviewParaEdit();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(tabs->currentWidget(), editor) << ok;
        EXPECT_TRUE(tabs->IsTabShown(tabs->GetTabIndex(0))) << ok;
        EXPECT_EQ(editor->GetMachine(), Drive(1)) << ok;
        // Counts the group rows found, because the check in the loop would pass unnoticed if the
        // tree had none. An index of -1 asks for the group's own row, and a group without a row is
        // passed over.
        int groups = 0;
        for (int g = 0; g < 100; ++g)
            if (const HTREEITEM row = editor->ItemOf(g, -1)) {
                ++groups;
                EXPECT_TRUE(editor->GetTree()->GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED) << g;
            }
        EXPECT_GT(groups, 0);
        EXPECT_EQ(Value(1, 0, 8), ok ? 42 : 5);
    }
}

} // namespace

KIVORA_QT_TEST_MAIN()
