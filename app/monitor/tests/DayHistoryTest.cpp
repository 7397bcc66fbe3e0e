// The day history views on drives of the test's own: the date rules with "today" 15 May 2025 (the
// store and the views share it), past days written as record files with their day's modification
// time, the rows' texts by model, the state view's pages, and the statistics pane's tabs and
// settings.
#include "DayHistoryTestSupport.h"

#include "FormViewHistoryAlarm.h"
#include "FormViewHistoryStatus.h"
#include "FormViewPane.h"
#include "FormviewAlarmHandle.h"
#include "SoftSettings.h"

#include <QPushButton>
#include <QTabBar>

#include <fstream>
#include <sstream>
#include <limits>

using namespace dayhistorytest;

namespace {

// The fixed date behind every expected list position: 15 May 2025 is year entry 1, month index 4
// and day index 14. It also sets the earliest day the views accept: 16 May 2024 is taken, while 15
// May 2024 is refused. Changing it moves both limits, and the literal dates in the tests must move
// with it.
constexpr tagKXDate kToday{2025, 5, 15};

class DayHistory : public ::testing::Test {
protected:
    // The program must be started before the models are loaded, and the models before their alarm
    // rows are named. The names given here are the N texts the tests expect, counted from N0. The
    // 140 rows of VQ7400 therefore end at N139, which the group 36 case reaches.
    void SetUp() override
    {
        ASSERT_TRUE(app.Start());
        LoadModels({"VQ7400", "uMPX", "KV300", "VQ2300RECTIFIER"});
        NameEveryAlarmRow("VQ7400", "2.00", 140);
        NameEveryAlarmRow("uMPX", "1.00", 64);
        SetDayHistoryToday([] { return kToday; });
    }
    void TearDown() override
    {
        views.clear(); // the views let go of the drives before the drives go
        drives.clear();
        // The replaced date is set outside this fixture and would outlive it, so it is taken back
        // here by hand instead of being left to the members' destruction.
        SetDayHistoryToday(nullptr);
    }

    // Creates the drive but does not open its store, so that a test can write day files first and
    // call Open afterwards. The returned reference stays good when more drives are added, because
    // the vector holds pointers and growing it does not move the drives. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    OwnDrive& Drive(const char* model, const char* version, const char* name)
    {
        drives.push_back(std::make_unique<OwnDrive>(folder.Root(), model, version, name, kToday));
        EXPECT_TRUE(drives.back()->machine->IsValid()) << model;
        return *drives.back();
    }
    // The fixture owns the view, and the returned pointer is good until TearDown. The view starts
    // without a drive, and the test gives it one with SetMachine.
    template <class V>
    V* View()
    {
        auto* v = new V();
        v->resize(800, 300);
        views.emplace_back(v);
        return v;
    }
    QString Text(const char* key) const { return app.Text(key); }
    // The texts of the message boxes asked from `from` on.
    std::vector<QString> Messages(std::size_t from = 0) const
    {
        std::vector<QString> out;
        const auto& asked = app.box.Asked();
        // A test notes Asked().size() before an action and passes it as the start, so earlier
        // messages do not count. If nothing was asked since, the loop does not run and the result
        // is empty.
        for (std::size_t i = from; i < asked.size(); ++i)
            out.push_back(asked[i].text);
        return out;
    }
    static void Click(CDayHistoryForm* view, int id) { QTest::mouseClick(view->Button(id), Qt::LeftButton); }
    static std::vector<int> ShownDay(const CDayHistoryForm* view)
    {
        return {view->ShownYear(), view->ShownMonth(), view->ShownDay()};
    }
    // These are positions in the lists, counted from 0, while ShownDay gives calendar numbers. For
    // 15 May 2025 this returns {1, 4, 14} and ShownDay returns {2025, 5, 15}. The two differ as
    // soon as the user picks entries without pressing Specified.
    static std::vector<int> ListsDay(const CDayHistoryForm* view)
    {
        return {view->Combo(CDayHistoryForm::kYearId)->currentIndex(),
                view->Combo(CDayHistoryForm::kMonthId)->currentIndex(),
                view->Combo(CDayHistoryForm::kDayId)->currentIndex()};
    }
    // The user picks a day in the lists (year entry 0 last year, 1 this year) and presses Specified.
    static void Specify(CDayHistoryForm* view, int yearEntry, int month, int day)
    {
        // The order year, month, day matters: choosing a year puts month and day back on their
        // first entries, and choosing a month does the same to the day. A day picked earlier would
        // be lost. For 16 May of this year the entries chosen are 1, 4 and 15.
        Choose(view->Combo(CDayHistoryForm::kYearId), yearEntry);
        Choose(view->Combo(CDayHistoryForm::kMonthId), month - 1);
        Choose(view->Combo(CDayHistoryForm::kDayId), day - 1);
        Click(view, CDayHistoryForm::kSpecifiedId);
    }

    // The order of these members counts. The application is built from the folder, and destruction
    // runs backwards: views, drives, application, folder. No member goes before something declared
    // after it that may still use it.
    TestModelProgramFolder folder;
    StartedApp app{folder};
    std::vector<std::unique_ptr<OwnDrive>> drives;
    std::vector<std::unique_ptr<QWidget>> views;
};

// --- The shared design: date lists, date rules, rows -------------------------------------------

TEST_F(DayHistory, DateListsAndDayRulesWithTodayTheFifteenthOfMay)
{
    OwnDrive& fan = Drive("VQ7400", "2.00", "fan");
    // The path of a day file holds month and day but no year: this one is 5/alarmhandle_16.kxdb
    // below the drive's folder. The year 2024 is found only in the file's modification time, which
    // WriteDay sets to noon of the date. Without that time the rows could not be expected to show
    // 2024.
    fan.WriteDay("alarmhandle", {2024, 5, 16},
                 {Record({At(8, 0, 1), 1, 98, 1, 0}), Record({At(9, 30, 0), 1, 99, 0, 2})});
    fan.WriteDay("alarmhandle", {2025, 1, 1}, {Record({At(0, 0, 5), 1, 0, 1, 0})});
    ASSERT_TRUE(fan.Open());
    // Today's record goes through the open store and not through a file written beforehand. Its
    // time is 13:05:09.250, so the row also shows that the fraction is cut off.
    ASSERT_TRUE(fan.file->AddAlarmHandle(Record({At(13, 5, 9, 250), 1, 98, 5, 0})));
    auto* view = View<CFormviewAlarmHandle>();
    view->SetMachine(fan.machine.get());

    // Today's lists: last year and this year, twelve months, the days of May.
    QComboBox* years = view->Combo(CDayHistoryForm::kYearId);
    EXPECT_EQ(Entries(years), (std::vector<QString>{Text("IDS_CFormviewAlarmHandle_str2").arg(2024),
                                                    Text("IDS_CFormviewAlarmHandle_str2").arg(2025)}));
    EXPECT_EQ(ListsDay(view), (std::vector<int>{1, 4, 14}));
    EXPECT_EQ(view->Combo(CDayHistoryForm::kMonthId)->count(), 12);
    EXPECT_EQ(view->Combo(CDayHistoryForm::kDayId)->count(), 31);
    EXPECT_EQ(view->Combo(CDayHistoryForm::kMonthId)->itemText(4),
              Text("IDS_CFormviewAlarmHandle_str3").arg("  ").arg(5));
    EXPECT_EQ(view->Combo(CDayHistoryForm::kDayId)->itemText(14),
              Text("IDS_CFormviewAlarmHandle_str4").arg("").arg(15));
    // Today's record, its milliseconds dropped.
    EXPECT_EQ(Column(view->List(), 0), Texts({"2025-05-15 13:05:09"}));

    struct Case {
        const char* what;
        int yearEntry, month, day;
        const char* message; // null: accepted
        std::vector<QString> times;
    } cases[] = {
        {"tomorrow", 1, 5, 16, "IDS_CFormviewAlarmHandle_str6", {}},
        {"the same date last year", 0, 5, 15, "IDS_CFormviewAlarmHandle_str10", {}},
        {"the day after it", 0, 5, 16, nullptr, Texts({"2024-05-16 08:00:01", "2024-05-16 09:30:00"})},
        {"a day without records", 1, 3, 3, nullptr, {}},
    };
    // Holds the rows of the last accepted day. The cases build on each other: a refused day must
    // leave exactly these rows, and an accepted one replaces them. The order of the table
    // therefore matters, as both refusals are compared with today's single row.
    std::vector<QString> rows = Column(view->List(), 0);
    for (const Case& c : cases) {
        // The message count, the shown day and the list positions are taken before the lists are
        // touched. Specify moves the lists itself, so a later copy could not prove that a refusal
        // puts them back.
        const std::size_t from = app.box.Asked().size();
        const std::vector<int> before = ShownDay(view);
        const std::vector<int> listsBefore = ListsDay(view);
        Specify(view, c.yearEntry, c.month, c.day);
        if (c.message) {
            EXPECT_EQ(Messages(from), std::vector<QString>{Text(c.message)}) << c.what;
            EXPECT_EQ(ShownDay(view), before) << c.what;
            EXPECT_EQ(ListsDay(view), listsBefore) << c.what << ": the lists show the shown day again";
            EXPECT_EQ(Column(view->List(), 0), rows) << c.what << ": the rows stay";
        } else {
            EXPECT_TRUE(Messages(from).empty()) << c.what;
            EXPECT_EQ(ShownDay(view), (std::vector<int>{c.yearEntry ? 2025 : 2024, c.month, c.day})) << c.what;
            rows = Column(view->List(), 0);
            EXPECT_EQ(rows, c.times) << c.what;
        }
    }

    // Next on today is refused: the shown day, the lists and the rows stay.
    Click(view, CDayHistoryForm::kTodayId);
    EXPECT_EQ(Column(view->List(), 0), Texts({"2025-05-15 13:05:09"}));
    std::size_t from = app.box.Asked().size();
    Click(view, CDayHistoryForm::kNextId);
    EXPECT_EQ(Messages(from), std::vector<QString>{Text("IDS_CFormviewAlarmHandle_str6")});
    EXPECT_EQ(ShownDay(view), (std::vector<int>{2025, 5, 15}));
    EXPECT_EQ(ListsDay(view), (std::vector<int>{1, 4, 14}));
    EXPECT_EQ(Column(view->List(), 0), Texts({"2025-05-15 13:05:09"}));

    // Previous from 1 January: 31 December of the year before, the year list on its first entry.
    Specify(view, 1, 1, 1);
    EXPECT_EQ(Column(view->List(), 0), Texts({"2025-01-01 00:00:05"}));
    Click(view, CDayHistoryForm::kPrevId);
    EXPECT_EQ(ShownDay(view), (std::vector<int>{2024, 12, 31}));
    EXPECT_EQ(ListsDay(view), (std::vector<int>{0, 11, 30}));
    EXPECT_TRUE(view->List()->GetRowCount() == 0);

    // The lists alone change nothing: a leap February has 29 days, a new year starts at January
    // 1, a new month at day 1.
    from = app.box.Asked().size();
    Choose(years, 0);
    EXPECT_EQ(ListsDay(view), (std::vector<int>{0, 0, 0}));
    Choose(view->Combo(CDayHistoryForm::kMonthId), 1);
    EXPECT_EQ(view->Combo(CDayHistoryForm::kDayId)->count(), 29);
    EXPECT_EQ(ListsDay(view), (std::vector<int>{0, 1, 0}));
    Choose(years, 1);
    // Going back to this year has put the month on January again, so February must be chosen once
    // more before its 28 days can be counted. Specified is not pressed in this part, which is why
    // the shown day stays at 31 December 2024.
    Choose(view->Combo(CDayHistoryForm::kMonthId), 1);
    EXPECT_EQ(view->Combo(CDayHistoryForm::kDayId)->count(), 28);
    EXPECT_EQ(ShownDay(view), (std::vector<int>{2024, 12, 31}));
    EXPECT_TRUE(Messages(from).empty());
}

TEST_F(DayHistory, FewerRecordsThanRowsDropRowsAtTheFrontAndNoDriveIsSaid)
{
    OwnDrive& fan = Drive("VQ7400", "2.00", "fan");
    fan.WriteDay(
        "alarmhandle", {2025, 5, 10},
        {Record({At(1, 0, 0), 1, 98, 1, 0}), Record({At(2, 0, 0), 1, 98, 2, 0}), Record({At(3, 0, 0), 1, 98, 4, 0})});
    // The second record has flag 0 and so no alarm text. It lands in the item that showed "2 N86"
    // for the day before, which proves that the old text is cleared. The first record has word 8,
    // that is bit 3, and gives row 84 + 3 = 87.
    fan.WriteDay("alarmhandle", {2025, 5, 11}, {Record({At(4, 0, 0), 1, 98, 8, 0}), Record({At(5, 0, 0), 0, 0, 0, 0})});
    ASSERT_TRUE(fan.Open());
    auto* view = View<CFormviewAlarmHandle>();
    view->SetMachine(fan.machine.get());
    Specify(view, 1, 5, 10);
    ASSERT_EQ(view->List()->GetRowCount(), 3);
    // The item handles are kept because the texts cannot tell which rows survived: every remaining
    // row gets new ones. Going from three records to two must remove the first item and move the
    // second and third up to rows 0 and 1.
    const HTREEITEM second = view->List()->GetItemOfRow(1);
    const HTREEITEM third = view->List()->GetItemOfRow(2);
    Specify(view, 1, 5, 11);
    ASSERT_EQ(view->List()->GetRowCount(), 2);
    EXPECT_EQ(view->List()->GetItemOfRow(0), second);
    EXPECT_EQ(view->List()->GetItemOfRow(1), third);
    // A reused row of a record without alarm text shows none of the earlier text.
    EXPECT_EQ(Rows(view->List(), 2), (std::vector<std::vector<QString>>{Texts({"2025-05-11 04:00:00", "3 N87"}),
                                                                        Texts({"2025-05-11 05:00:00", ""})}));

    // Without a drive: the date tests first, then "no drive"; the rows stay.
    view->SetMachine(nullptr);
    EXPECT_EQ(view->List()->GetRowCount(), 0);
    std::size_t from = app.box.Asked().size();
    Click(view, CDayHistoryForm::kTodayId);
    EXPECT_EQ(Messages(from), std::vector<QString>{Text("IDS_CFormviewAlarmHandle_str5")});
}

// --- Alarm handling ------------------------------------------------------------------------------

TEST(AlarmHandleTexts, RecordsNameTheirAlarmRowsByModel)
{
    // A program folder and application only for the models' ALARM tables.
    ProgramFolder folder;
    StartedApp app{folder};
    ASSERT_TRUE(app.Start());
    LoadModels({"VQ7400", "uMPX", "KV300"});
    NameEveryAlarmRow("VQ7400", "2.00", 140);
    NameEveryAlarmRow("uMPX", "1.00", 64);
    // These machines have no store and belong to no view. AlarmText needs just the model's alarm
    // names and a record, so the texts can be tested without files.
    CMachine vq("VQ7400", "2.00"), mpx("uMPX", "1.00"), kv("KV300", "1.00");
    // For VQ7400 the record holds time, flag, group and up to two words, and the group sets the
    // first row: group 98 starts at 84, so word 5 (bits 0 and 2) gives N84 and N86. Group 99 takes
    // the second word and ignores the first. For uMPX four words follow the flag, 16 rows each:
    // bit 3 of word 3 is row 3 * 16 + 3 = 51. VQ7400 puts the bit number before the name, while
    // the second uMPX name is numbered 1.
    struct Case {
        const char* what;
        const CMachine* machine;
        tagValueInfo record;
        const char* text; // null: no alarm text
    } cases[] = {
        {"VQ7400 group 98, word 5", &vq, Record({0, 1, 98, 5, 0}), "0 N84;2 N86"},
        {"VQ7400 group 99, second word 0x8001", &vq, Record({0, 1, 99, 0xFFFF, 0x8001}), "0 N96;15 N111"},
        {"VQ7400 group 0", &vq, Record({0, 1, 0, 2, 0}), "1 N79"},
        {"VQ7400 group 36", &vq, Record({0, 1, 36, 0x8000, 0}), "15 N139"},
        {"VQ7400 group 37", &vq, Record({0, 1, 37, 5, 0}), nullptr},
        {"VQ7400 flag 0", &vq, Record({0, 0, 98, 5, 0}), nullptr},
        {"VQ7400 word without bits", &vq, Record({0, 1, 98, 0, 0}), ""},
        {"VQ7400 record holding only the flag and group", &vq, Record({0, 1, 98}), ""},
        {"uMPX bit 0 of word 0 and bit 3 of word 3", &mpx, Record({0, 1, 1, 0, 0, 8}), "0 N0;1 N51"},
        {"uMPX flag set, no bits", &mpx, Record({0, 1, 0, 0, 0, 0}), ""},
        {"uMPX flag 0", &mpx, Record({0, 0, 1, 0, 0, 0}), nullptr},
        {"another model", &kv, Record({0, 1, 98, 5, 0}), nullptr},
    };
    for (const Case& c : cases) {
        // The marker separates two results that look alike: a record with the flag set but no bits
        // returns true and writes an empty text, while a record without alarm text returns false.
        // If AlarmText returned true without writing, the marker would remain and the comparison
        // would fail.
        QString text = QStringLiteral("<unwritten>");
        const bool written = CFormviewAlarmHandle::AlarmText(c.machine, tagDayRecord::From(c.record), &text);
        EXPECT_EQ(written, c.text != nullptr) << c.what;
        if (c.text) {
            EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.what;
        }
    }
}

TEST_F(DayHistory, AlarmHandlingFollowsTheControlPanelsDriveAndLetsGoOfADriveThatGoes)
{
    OwnDrive& fan = Drive("VQ7400", "2.00", "fan");
    OwnDrive& blower = Drive("VQ7400", "2.00", "blower");
    ASSERT_TRUE(fan.Open());
    ASSERT_TRUE(blower.Open());
    auto* view = View<CFormviewAlarmHandle>();
    view->SetMachine(fan.machine.get());
    // Constructing this object makes it the control panel that shellviews::Control() returns, so
    // it must exist before the panel is asked for. The view is not told about the panel;
    // AppendNewest finds it by that route.
    CPlaceholderControlView panelView;
    IControlView* panel = shellviews::Control();
    ASSERT_EQ(panel, &panelView);
    // Sets the word from which the panel's indicator is derived, under the drive's lock. The alarm
    // records in the store do not influence the indicator, so the test can change the two
    // separately.
    auto setAlarm = [](OwnDrive& d, u16 flag) {
        std::lock_guard<std::recursive_mutex> guard(d.machine->Lock());
        d.machine->unitAlarmWords[0] = flag;
    };

    // The panel on the view's drive: a new record is listed and the indicator follows.
    panel->SetMachine(fan.machine.get());
    ASSERT_TRUE(fan.file->AddAlarmHandle(Record({At(10, 0, 0), 1, 98, 1, 0})));
    setAlarm(fan, 1);
    view->AppendNewest();
    EXPECT_EQ(Column(view->List(), 1), Texts({"0 N84"}));
    EXPECT_EQ(panel->LabelText(IControlView::kAlarmLabel), Text("IDS_CFormviewAlarmHandle_str8"));

    // The panel on another drive: only the indicator changes, by that drive's alarm.
    panel->SetMachine(blower.machine.get());
    ASSERT_TRUE(fan.file->AddAlarmHandle(Record({At(11, 0, 0), 1, 98, 2, 0})));
    view->AppendNewest();
    EXPECT_EQ(view->List()->GetRowCount(), 1);
    // The blower's alarm word has not been set yet, so the indicator changes to the other text
    // although the fan, the view's own drive, still has its alarm. The fan's record of 11:00 is in
    // the store but stays unlisted.
    EXPECT_EQ(panel->LabelText(IControlView::kAlarmLabel), Text("IDS_CFormviewAlarmHandle_str9"));
    setAlarm(blower, 1);
    view->AppendNewest();
    EXPECT_EQ(view->List()->GetRowCount(), 1);
    EXPECT_EQ(panel->LabelText(IControlView::kAlarmLabel), Text("IDS_CFormviewAlarmHandle_str8"));

    // The view keeps its drive while another model is current; when that drive goes it lets go
    // (a next drive of a model without alarm handling is not taken).
    OwnDrive& pump = Drive("KV300", "1.00", "pump");
    // The first argument is the drive that goes and the second the one that could follow. The view
    // acts only if the first is its own drive: the blower leaving changes nothing, the fan leaving
    // empties the view because the pump's model is not taken, and in the last call the blower, a
    // VQ7400, takes the fan's place.
    view->ReleaseMachine(blower.machine.get(), pump.machine.get());
    EXPECT_EQ(view->GetMachine(), fan.machine.get());
    view->ReleaseMachine(fan.machine.get(), pump.machine.get());
    EXPECT_EQ(view->GetMachine(), nullptr);
    EXPECT_EQ(view->List()->GetRowCount(), 0);
    view->SetMachine(fan.machine.get());
    view->ReleaseMachine(fan.machine.get(), blower.machine.get());
    EXPECT_EQ(view->GetMachine(), blower.machine.get());
    panel->SetMachine(nullptr);
}

// --- Fault history -------------------------------------------------------------------------------

TEST(FaultHistoryHeadings, NamesAreShortenedByLanguageAndModel)
{
    // Words about the current fault are cut from the name and what remains starts with a capital.
    // A space left before the cut stays, as in "Frequency (Hz)". Only one such phrase goes:
    // "Current fault at the current fault" keeps its first half. The unit "-" adds no brackets,
    // while an empty unit adds an empty pair. In a language without rules, here DE, the name is
    // used as it is.
    struct Case {
        const char* model;
        const char* language;
        int i, n;
        const char* name;
        const char* unit;
        const char* heading;
    } cases[] = {
        {"KV300", "EN", 0, 4, "Frequency at the current fault", "Hz", "Frequency (Hz)"},
        {"KV300", "EN", 1, 4, "Current fault voltage", "V", "Voltage(V)"},
        {"KV300", "EN", 1, 4, "current at current fault", "-", "Current "},
        {"KV300", "EN", 1, 4, "Current fault at the current fault", "A", "Current fault (A)"},
        {"KV300", "EN", 2, 4, "  speed", "", "Speed()"},
        {"KV300", "CN", 0, 4, "故障时的频率", "Hz", "频率(Hz)"},
        {"VQ7400", "CN", 0, 4, "故障单元", "-", "单元"},
        {"VQ7400", "CN", 2, 5, "故障电流", "A", "电流(A)"},
        {"VQ7400", "CN", 3, 5, "当前故障电压", "V", "电压(V)"},
        {"VQ7400", "CN", 4, 5, "故障温度", "C", "温度(C)"},
        {"VQ7400", "CN", 3, 4, "故障温度", "C", "温度(C)"},
        {"KV300", "DE", 0, 4, "at the current fault", "Hz", "at the current fault(Hz)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFormViewHistoryAlarm::Heading(QString::fromLatin1(c.model), QString::fromLatin1(c.language), c.i,
                                                 c.n, QString::fromUtf8(c.name), QString::fromUtf8(c.unit)),
                  QString::fromUtf8(c.heading))
            << c.model << " " << c.language << " " << c.name;

    // Values 1 to 36 are cells in three rows of twelve: the letter follows (value - 1) / 12 and
    // the number is (value - 1) % 12 + 1. For 14 that is 13 / 12 = 1, so B, and 13 % 12 + 1 = 2,
    // so B2. The values 0 and 37 lie just outside and appear as plain numbers.
    struct Cell {
        unsigned value;
        const char* text;
    } cells[] = {{0, "0"}, {1, "A1"}, {12, "A12"}, {14, "B2"}, {24, "B12"}, {30, "C6"}, {36, "C12"}, {37, "37"}};
    for (const Cell& c : cells)
        EXPECT_EQ(CFormViewHistoryAlarm::CellText(c.value), QString::fromLatin1(c.text)) << c.value;

    // The VQ2300 rectifier skips parameters 5 and 6, moves 7 to column 7 and shows none after it;
    // no model gets a column beyond the list's last.
    const QString rect = QStringLiteral("VQ2300RECTIFIER");
    // Columns 0 and 1 hold the time and the fault, so parameter i normally goes to column i + 2,
    // and -1 means that it is not shown. With 32 columns, parameter 29 takes the last one, 31, and
    // parameter 30 has no place.
    std::vector<int> columns;
    for (int i = 0; i < 10; ++i)
        columns.push_back(CFormViewHistoryAlarm::ColumnOf(rect, i));
    EXPECT_EQ(columns, (std::vector<int>{2, 3, 4, 5, 6, -1, -1, 7, -1, -1}));
    EXPECT_EQ(CFormViewHistoryAlarm::ColumnOf(QStringLiteral("KV300"), 29), 31);
    EXPECT_EQ(CFormViewHistoryAlarm::ColumnOf(QStringLiteral("KV300"), 30), -1);
}

TEST_F(DayHistory, FaultRowsByModelReadOnlyWhatTheRecordHolds)
{
    OwnDrive& fan = Drive("VQ7400", "2.00", "fan");
    ASSERT_TRUE(fan.Open());
    CMachine* m = fan.machine.get();
    const int n = m->GetFaultCount();
    ASSERT_GE(n, 2);
    const int start = m->GetFaultRecordAddress();
    ASSERT_GT(start, 0);
    // The index packs two numbers, the upper one above bit 16 and the lower one in the low 16
    // bits, and is split that way for FormatValue further down. A negative index means the address
    // is not known, so it is checked before use.
    const int gi1 = m->AddressToIndex(start + 1);
    ASSERT_GE(gi1, 0);
    // Masks, cells and values; a record holding strings; a short record.
    std::vector<std::int32_t> full = {At(7, 0, 0), 1, 2, 0, 14, (9 << 24) | 0x10000 | 123};
    // After the time come three mask words and then the parameter values. Bit 0 of the first mask
    // is N0 and bit 1 of the second is N25; further down, bit 31 of the third is N85. The value 14
    // is shown as the cell B2. The rest of the n parameters are filled with zeros so that this
    // record is complete.
    tagValueInfo masks;
    masks.nValCount = 0;
    for (std::int32_t v : full)
        masks.nValue[masks.nValCount++] = v;
    for (int i = 2; i < n; ++i)
        masks.nValue[masks.nValCount++] = 0;
    // This record ends after its first mask word, so the other two count as having no bits, and 4
    // is bit 2, giving N2. Its string stands in for the parameter values and appears in both
    // parameter cells checked. It is stored after the record of 07:02 although its time is 07:01,
    // and the rows must keep the stored order.
    tagValueInfo refused = Record({At(7, 1, 0), 4});
    refused.nStrCount = 1;
    refused.strText[0] = "????";
    ASSERT_TRUE(fan.file->AddFault(masks));
    ASSERT_TRUE(fan.file->AddFault(Record({At(7, 2, 0), 0, 0, 0, 30})));
    ASSERT_TRUE(fan.file->AddFault(refused));
    ASSERT_TRUE(fan.file->AddFault(Record({At(7, 3, 0), 0, 0, std::numeric_limits<std::int32_t>::min(), 5})));

    auto* view = View<CFormViewHistoryAlarm>();
    view->SetMachine(m);
    CTreeListCtrl* list = view->List();
    ASSERT_EQ(list->GetColumnCount(), 2 + n);
    EXPECT_EQ(Heading(list, 0), Text("IDS_CFormviewAlarm_str1"));
    EXPECT_EQ(Heading(list, 1), Text("IDS_CFormviewAlarm_str2"));
    const std::vector<std::vector<QString>> rows = Rows(list, 4);
    ASSERT_EQ(rows.size(), 4u);
    // Only the low 16 bits of the stored integer are the value. The record has further bits set
    // above them, so a view that used the whole integer would not show the text for 123.
    const QString value1 = m->FormatValue(gi1 >> 16, gi1 & 0xFFFF, 123);
    EXPECT_EQ(rows[0], (std::vector<QString>{"2025-05-15 07:00:00", "N0,N25", "B2", value1}));
    EXPECT_EQ(rows[1], (std::vector<QString>{"2025-05-15 07:02:00", Text("IDS_CMachine_str22"), "C6", ""}));
    EXPECT_EQ(rows[2], (std::vector<QString>{"2025-05-15 07:01:00", "N2", "????", "????"}));
    EXPECT_EQ(rows[3], (std::vector<QString>{"2025-05-15 07:03:00", "N85", "A5", ""}));

    // Outside the fault state a fault notice leaves the rows; in it the day is listed again.
    ASSERT_TRUE(fan.file->AddFault(Record({At(8, 0, 0), 1, 0, 0, 0})));
    // The new record is already in the store, so the unchanged count of four comes from the view
    // holding back. RefreshToday looks at the drive's status, and the same call lists five rows
    // once status[0] is 4.
    view->RefreshToday();
    EXPECT_EQ(list->GetRowCount(), 4);
    {
        std::lock_guard<std::recursive_mutex> guard(m->Lock());
        m->status[0] = 4;
    }
    view->RefreshToday();
    EXPECT_EQ(list->GetRowCount(), 5);
    EXPECT_EQ(list->GetItemText(list->GetItemOfRow(4), 1), QStringLiteral("N0"));
}

TEST_F(DayHistory, FaultColumnsOfTheRectifierAndTheCodeOfOtherModels)
{
    OwnDrive& rect = Drive("VQ2300RECTIFIER", "1.00", "rectifier");
    OwnDrive& pump = Drive("KV300", "1.00", "pump");
    ASSERT_TRUE(rect.Open());
    ASSERT_TRUE(pump.Open());
    CMachine* m = rect.machine.get();
    ASSERT_EQ(m->GetFaultCount(), 8);
    // For this model a single fault code, here 3, follows the time instead of three masks, so the
    // parameters begin one entry after it. Parameter i has the value 10 + i, which shows in each
    // cell which parameter it came from.
    ASSERT_TRUE(rect.file->AddFault(Record({At(6, 0, 0), 3, 10, 11, 12, 13, 14, 15, 16, 17})));
    ASSERT_TRUE(pump.file->AddFault(Record({At(6, 0, 0), 0, 1, 2})));

    auto* view = View<CFormViewHistoryAlarm>();
    view->SetMachine(m);
    CTreeListCtrl* list = view->List();
    ASSERT_EQ(list->GetColumnCount(), 8);
    const int start = m->GetFaultRecordAddress();
    std::vector<QString> want = {"2025-05-15 06:00:00", m->FaultName(3)};
    std::vector<QString> headings;
    // The parameters that have a column, in column order. Parameter 7, value 17, comes straight
    // after parameter 4, and the values 15 and 16 must not appear. Together with time and fault
    // these six make the eight columns checked above.
    for (int i : {0, 1, 2, 3, 4, 7}) {
        const int gi = m->AddressToIndex(start + i);
        ASSERT_GE(gi, 0) << i;
        want.push_back(m->FormatValue(gi >> 16, gi & 0xFFFF, static_cast<u16>(10 + i)));
    }
    EXPECT_EQ(Rows(list, 8), std::vector<std::vector<QString>>{want});

    view->SetMachine(pump.machine.get());
    // A code of 0 is looked up by name like any other here. That differs from VQ7400, where masks
    // without bits give a fixed text.
    EXPECT_EQ(list->GetItemText(list->GetItemOfRow(0), 1), pump.machine->FaultName(0));
    view->ReleaseMachine(pump.machine.get(), nullptr);
    EXPECT_EQ(view->GetMachine(), nullptr);
    EXPECT_EQ(list->GetColumnCount(), 0);
}

// --- State history -------------------------------------------------------------------------------

TEST(StateHistoryValues, ScalesAndHalvesOfARecord)
{
    // The sign of the scale tells how to read the 16 bits and its size is the divisor. With -10,
    // 0xFF9C is read as -100 and gives "-10.0"; with 10, 0xFFFF stays 65535 and gives "6553.5". A
    // scale of 100 shows two decimals, -1000 three, and 0 leaves the value undivided.
    struct Case {
        int scale;
        unsigned value;
        const char* text;
    } cases[] = {
        {-10, 0xFF9C, "-10.0"}, {100, 345, "3.45"}, {1, 345, "345"},    {-1000, 0xFC18, "-1.000"},
        {0, 0xFFFF, "65535"},   {5, 7, "1.4"},      {-1, 0xFFFF, "-1"}, {10, 0xFFFF, "6553.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFormViewHistoryStatus::ScaledText(c.scale, c.value), QString::fromLatin1(c.text))
            << c.scale << " " << c.value;
}

class StateHistory : public DayHistory {
protected:
    void SetUp() override
    {
        // The base must run first: it loads the model whose status table the next call changes.
        // The three scales set there are the ones by which the expected cells of these tests are
        // calculated.
        DayHistory::SetUp();
        RecordStatusRows("KV300", "1.00", 3, {1, -10, 100});
    }
    // A drive whose today holds `count` state records, record i at second i with items i, -i, 2i.
    OwnDrive& Pump(int count)
    {
        OwnDrive& pump = Drive("KV300", "1.00", "pump");
        std::vector<tagValueInfo> records;
        for (int i = 0; i < count; ++i)
            records.push_back(StateRecord(i));
        // The file is written in one go before Open, so the store starts with these records as
        // today's. With a count of 0 the day file exists but holds no record.
        pump.WriteDay("state", kToday, records);
        EXPECT_TRUE(pump.Open());
        return pump;
    }
    // One integer holds two items, the first in the upper half. Record 2001 has the time 2001000
    // ms, which is 00:33:21, and the items 2001, -2001 (stored as 0xF82F) and 4002. With the
    // scales 1, -10 and 100 they show as "2001", "-200.1" and "40.02". Masking keeps the negative
    // item from spilling into the upper half.
    static tagValueInfo StateRecord(int i)
    {
        const auto a = static_cast<std::uint32_t>(i) & 0xFFFFu;
        const auto b = static_cast<std::uint32_t>(-i) & 0xFFFFu;
        return Record({i * 1000, static_cast<std::int32_t>(a << 16 | b), static_cast<std::int32_t>((2 * a) << 16)});
    }
    // The first item of every row: the record's number.
    static std::vector<int> Numbers(CTreeListCtrl* list)
    {
        // This works because the first item has scale 1, so its text is the plain record number.
        // With another scale the conversion to an integer would no longer give that number.
        std::vector<int> out;
        for (const QString& t : Column(list, 1))
            out.push_back(t.toInt());
        return out;
    }
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> out;
        for (int i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
};

TEST_F(StateHistory, PagesOfAThousandRowsFollowTheNewestRecords)
{
    // 2500 records make two full pages and a third with 500 rows, records 2000 to 2499. The view
    // opens on that last page and follows new records from there.
    OwnDrive& pump = Pump(2500);
    auto* view = View<CFormViewHistoryStatus>();
    view->SetMachine(pump.machine.get());
    CTreeListCtrl* list = view->List();
    QComboBox* pages = view->Combo(CDayHistoryForm::kPageId);
    ASSERT_EQ(list->GetColumnCount(), 4);
    EXPECT_EQ(Heading(list, 1), QStringLiteral("S0"));
    EXPECT_EQ(Entries(pages), (std::vector<QString>{Text("IDS_CFormviewAlarmHandle_str1").arg(1),
                                                    Text("IDS_CFormviewAlarmHandle_str1").arg(2),
                                                    Text("IDS_CFormviewAlarmHandle_str1").arg(3)}));
    EXPECT_EQ(pages->currentIndex(), 2);
    EXPECT_EQ(Numbers(list), Range(2000, 2499));
    EXPECT_TRUE(view->FollowsLast());
    // Both halves of the first integer and the high half of the second, scaled.
    EXPECT_EQ(RowTexts(list, list->GetItemOfRow(1), 4), Texts({"2025-05-15 00:33:21", "2001", "-200.1", "40.02"}));

    Choose(pages, 0);
    EXPECT_EQ(Numbers(list), Range(0, 999));
    EXPECT_FALSE(view->FollowsLast());
    // A new record while page 1 is chosen: the rows stay.
    ASSERT_TRUE(pump.file->AddState(StateRecord(2500)));
    // While an earlier page is chosen, a refresh must not move the rows under the reader. The
    // store now holds 2501 records, which still fit three pages, and the new one appears once page
    // 3 is chosen again.
    view->RefreshToday();
    EXPECT_EQ(Numbers(list), Range(0, 999));
    EXPECT_EQ(pages->count(), 3);
    Choose(pages, 2);
    EXPECT_TRUE(view->FollowsLast());
    EXPECT_EQ(Numbers(list), Range(2000, 2500));

    // The day cannot be read any more: choosing a page says "Error!", the Today button nothing.
    pump.file->Close();
    std::size_t from = app.box.Asked().size();
    Choose(pages, 1);
    EXPECT_EQ(Messages(from), Texts({"Error!"}));
    Click(view, CDayHistoryForm::kTodayId);
    // The messages are still counted from before the page was chosen, so a second one from the
    // Today button would show up here. The failed reads also leave the earlier rows in place.
    EXPECT_EQ(Messages(from), Texts({"Error!"}));
    EXPECT_EQ(Numbers(list), Range(2000, 2500));
}

TEST_F(StateHistory, TheThousandAndFirstRecordOpensPageTwoAndSlides)
{
    OwnDrive& pump = Pump(1000);
    auto* view = View<CFormViewHistoryStatus>();
    view->SetMachine(pump.machine.get());
    CTreeListCtrl* list = view->List();
    QComboBox* pages = view->Combo(CDayHistoryForm::kPageId);
    EXPECT_EQ(pages->count(), 1);
    EXPECT_EQ(Numbers(list), Range(0, 999));
    ASSERT_TRUE(pump.file->AddState(StateRecord(1000)));
    view->RefreshToday();
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentIndex(), 1);
    // The page list already stands on page 2, but the list is not cut down to the one record of
    // that page. It drops its oldest row and keeps a thousand, so the first row is record 1 and
    // not record 1000.
    EXPECT_EQ(Numbers(list), Range(1, 1000));
    EXPECT_EQ(view->FirstRow(), 1);
}

TEST_F(StateHistory, NoRecordsGiveOnePageAndShortRecordsEmptyCells)
{
    // The table is changed before the view gets its drive, because SetMachine builds the columns
    // from it. Forty items and the time would need 41 columns, so with 32 only items 0 to 30 have
    // a place.
    RecordStatusRows("KV300", "1.00", 40, {1});
    OwnDrive& pump = Drive("KV300", "1.00", "pump");
    ASSERT_TRUE(pump.Open());
    auto* view = View<CFormViewHistoryStatus>();
    view->SetMachine(pump.machine.get());
    CTreeListCtrl* list = view->List();
    EXPECT_EQ(Entries(view->Combo(CDayHistoryForm::kPageId)),
              std::vector<QString>{Text("IDS_CFormviewAlarmHandle_str1").arg(1)});
    EXPECT_EQ(list->GetRowCount(), 0);
    // Forty recorded items: the list holds 32 columns; a record of two integers fills items 0
    // and 1 and leaves the others empty.
    EXPECT_EQ(list->GetColumnCount(), TL_MAX_COLUMNS);
    ASSERT_TRUE(pump.file->AddState(Record({1000, 0x00050006})));
    view->RefreshToday();
    ASSERT_EQ(list->GetRowCount(), 1);
    const std::vector<QString> cells = RowTexts(list, list->GetItemOfRow(0), TL_MAX_COLUMNS);
    EXPECT_EQ(cells[1], QStringLiteral("5"));
    EXPECT_EQ(cells[2], QStringLiteral("6"));
    EXPECT_EQ(cells[3], QString());
    EXPECT_EQ(cells[31], QString());
    // Without a drive the list, its columns and pages are emptied; Today says nothing.
    view->ReleaseMachine(pump.machine.get(), nullptr);
    EXPECT_EQ(list->GetColumnCount(), 0);
    EXPECT_EQ(Entries(view->Combo(CDayHistoryForm::kPageId)), Texts({"NULL"}));
    const std::size_t from = app.box.Asked().size();
    // Unlike the alarm handling view, which reports a missing drive when Today is pressed, this
    // one stays silent.
    Click(view, CDayHistoryForm::kTodayId);
    EXPECT_TRUE(Messages(from).empty());
    // The model tables are loaded once per program, so the forty items would remain set after this
    // test.
    RecordStatusRows("KV300", "1.00", 3, {1, -10, 100});
}

// --- The statistics pane -------------------------------------------------------------------------

class StatisticsPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No [Window] section: the defaults.
        std::string kept;
        bool window = false;
        std::istringstream in(ReadFile(folder.Settings()));
        for (std::string line; std::getline(in, line);) {
            // A section header decides for itself and for the lines after it. The [Window] line
            // therefore turns the flag on before it is tested and is dropped along with its keys,
            // and the next header turns it off again. Lines before the first header are kept.
            if (!line.empty() && line[0] == '[')
                window = line.rfind("[Window]", 0) == 0;
            if (!window)
                kept += line + "\n";
        }
        // The stream is a temporary and is closed at the end of this statement, so the shortened
        // settings are complete on disk before the application starts.
        std::ofstream(folder.Settings(), std::ios::trunc) << kept;
        ASSERT_TRUE(app.Start());
    }
    std::unique_ptr<CFormViewPaneBack> Make() { return std::make_unique<CFormViewPaneBack>(); }
    static std::vector<bool> Shown(const CFormViewPane* pane)
    {
        std::vector<bool> out;
        for (int tab = 0; tab < IStatisticsPane::kTabCount; ++tab)
            out.push_back(pane->IsTabVisible(tab));
        return out;
    }
    // Reads the file anew on each call, so comparing two results shows whether anything was
    // written in between.
    std::string SettingsText() const { return ReadFile(folder.Settings()); }

    ProgramFolder folder;
    StartedApp app{folder};
};

TEST_F(StatisticsPane, TabsFollowTheWindowSettings)
{
    // The views are installed before the pane is made, so its tabs 3, 4 and 5 receive them. They
    // are taken out again once this pane is gone, and the second pane below is used just for
    // visibility and settings.
    InstallStatisticsViews(true);
    auto back = Make();
    CFormViewPane* pane = back->Pane();
    EXPECT_EQ(GetStatisticsPane(), pane);
    EXPECT_EQ(pane->Widget(), back.get());
    EXPECT_FALSE(pane->isMovable());
    // With no [Window] section every tab shows; the tabs hold the monitoring views and, for tab 1,
    // the stand-in.
    EXPECT_EQ(Shown(pane), std::vector<bool>(7, true));
    EXPECT_EQ(SettingsText().find("[Window]"), std::string::npos);
    EXPECT_NE(dynamic_cast<CFormViewHistoryStatus*>(pane->TabView(3)), nullptr);
    EXPECT_NE(dynamic_cast<CFormViewHistoryAlarm*>(pane->TabView(4)), nullptr);
    EXPECT_NE(dynamic_cast<CFormviewAlarmHandle*>(pane->TabView(5)), nullptr);
    EXPECT_NE(dynamic_cast<CPlaceholderForm*>(pane->TabView(1)), nullptr);
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(pane->tabText(tab), app.Text(CFormViewPane::TabKey(tab)));
    back.reset();
    EXPECT_EQ(GetStatisticsPane(), nullptr);
    InstallStatisticsViews(false);

    // "TRUE" is not "true": tab 3 starts hidden.
    WriteWindowSetting(QStringLiteral("pane_3"), QStringLiteral("TRUE"));
    // The setting must be written before the pane is made, since the tabs take their starting
    // visibility from it. Tabs without a key are shown, so just tab 3 is missing.
    back = Make();
    pane = back->Pane();
    EXPECT_EQ(Shown(pane), (std::vector<bool>{true, true, true, false, true, true, true}));

    // Indexes outside 0..6 change and write nothing.
    std::string before = SettingsText();
    // The values 7 and -1 lie directly beyond both ends of the range. The settings text is
    // compared as a whole, so a stray key for a tab that does not exist would be noticed too.
    pane->HideTab(7);
    pane->ShowTab(-1);
    pane->ShowAndActivateTab(7);
    EXPECT_FALSE(pane->IsTabVisible(7));
    EXPECT_EQ(SettingsText(), before);
    EXPECT_EQ(Shown(pane), (std::vector<bool>{true, true, true, false, true, true, true}));

    // Hiding all and restoring brings the saved set back and writes nothing.
    pane->HideTab(1);
    // Taken after tab 1 was hidden, because that call does write its key. Hiding all tabs leaves
    // the file alone, and so RestoreTabs can find the set again: tab 1 hidden by its new key, tab
    // 3 by the earlier "TRUE".
    before = SettingsText();
    pane->HideAllTabs();
    EXPECT_EQ(Shown(pane), std::vector<bool>(7, false));
    pane->RestoreTabs();
    EXPECT_EQ(Shown(pane), (std::vector<bool>{true, false, true, false, true, true, true}));
    EXPECT_EQ(SettingsText(), before);

    // Showing and activating writes both keys.
    pane->ShowAndActivateTab(3);
    EXPECT_TRUE(pane->IsTabVisible(3));
    EXPECT_EQ(pane->currentIndex(), 3);
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_3"), QString()), QStringLiteral("true"));
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_active"), QString()), QStringLiteral("3"));
    // This key comes from the HideTab(1) call above. It must survive hiding all, restoring, and
    // the activation of another tab, which here replaces the "TRUE" of tab 3 with "true" and
    // stores the active tab.
    EXPECT_EQ(ReadWindowSetting(QStringLiteral("pane_1"), QString()), QStringLiteral("false"));
}

} // namespace

KIVORA_QT_TEST_MAIN()
