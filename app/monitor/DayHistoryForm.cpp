/*
 * Turns a choice of day into a filled list, leaving the kind of record to the derived view. A
 * button handler works out a date and, except for Today, hands it to TryDay, which stores it in
 * m_nYear, m_nMonth and m_nDay and calls the virtual QueryDay. A view that implements this with
 * QueryWholeDay gets the date tests, a locked copy of the records, and ShowDayRecords, which fits
 * the rows and passes each to FillRecordRow. Those three fields are the shared state: the tests,
 * the copying and the date lists read them, so they must be set first. InitDateLists has to run
 * before the lists are used, because the constructor leaves them empty.
 */
#include "DayHistoryForm.h"

#include "KXMessageBox.h"
#include "Machine.h"
#include "MonitorKit.h"
#include "TreeListCtrl.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <mutex>

using monitorkit::Text;

namespace {

// The function-local static is built on first use, so a source can be installed at any moment of
// start-up.
KXTodayFunc& TodaySource()
{
    static KXTodayFunc source;
    return source;
}

// For comparing dates only. Month and day stay below 256, so integer order is date order:
// 2024-03-05 gives 2024 * 65536 + 773, and a later day, month or year gives a larger number.
int Packed(int year, int month, int day) { return year * 65536 + month * 256 + day; }

// Blanks before a number of one digit, so that 1 to 9 line up with 10 to 31.
QString Prefix(int n) { return n < 10 ? QStringLiteral("  ") : QString(); }

} // namespace

void SetDayHistoryToday(KXTodayFunc today) { TodaySource() = std::move(today); }

// Asked anew at each call, so a view left open past midnight tests against the new date.
tagKXDate DayHistoryToday() { return TodaySource() ? TodaySource()() : KXLocalToday(); }

tagDayRecord tagDayRecord::From(const tagValueInfo& record)
{
    tagDayRecord out;
    // Limits the copy to 0..MAX_COUNT integers whatever the record claims; a negative count gives
    // an empty vector.
    const int n = std::clamp(record.nValCount, 0, tagValueInfo::MAX_COUNT);
    out.values.assign(record.nValue, record.nValue + n);
    out.hasText = record.nStrCount != 0;
    if (out.hasText && record.nStrCount > 0)
        out.text = QString::fromStdString(record.strText[0]);
    return out;
}

// ---------------------------------------------------------------------------------------------

QString CDayHistoryForm::TimeText(int year, int month, int day, std::int32_t ms)
{
    // Going through uint32_t keeps the time from turning negative: -1 is read as 4294967295 and
    // prints as 1193:02:47. An ordinary value such as 45296789 gives 12:34:56.
    const std::int64_t t = static_cast<std::uint32_t>(ms);
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", year, month, day, static_cast<int>(t / 3600000),
                             static_cast<int>((t % 3600000) / 60000), static_cast<int>((t % 60000) / 1000));
}

int CDayHistoryForm::DaysInMonth(int year, int month)
{
    // Leap years are left to KXIsValidDate. For February 2023 the days 31, 30 and 29 fail and 28
    // is returned without a test; for February 2024 the loop stops at 29.
    for (int d = 31; d > 28; --d)
        if (KXIsValidDate({year, month, d}))
            return d;
    return 28;
}

// Both layouts get every control, the page list included, so the pointers can be used without null
// tests. The Qt parent owns the buttons and combo boxes, and nothing here deletes them. A derived
// view supplies the button captions and the date entries.
CDayHistoryForm::CDayHistoryForm(QWidget* parent, std::uint32_t listStyle, bool stateLayout)
    : QWidget(parent), stateLayout_(stateLayout)
{
    m_List = new CTreeListCtrl(this, 0, kListId);
    m_List->Create(0x50800000u | listStyle, rect(), this, kListId);
    m_List->SetExtendedStyle(0xF0000);
    m_List->SetUserDataSize(256);
    // Odd rows, even rows and the empty area share the colour that paintEvent uses, so list and
    // button strip look like one surface.
    m_List->SetColor(TLC_ODDROW, kBackground);
    m_List->SetColor(TLC_EVENROW, kBackground);
    m_List->SetBkColor(kBackground);

    auto button = [this](int id) {
        auto* b = new QPushButton(this);
        b->setProperty("ctrlId", id);
        return b;
    };
    m_today = button(kTodayId);
    m_prev = button(kPrevId);
    m_next = button(kNextId);
    m_specified = button(kSpecifiedId);
    auto combo = [this](int id) {
        auto* c = new QComboBox(this);
        c->setProperty("ctrlId", id);
        return c;
    };
    m_year = combo(kYearId);
    m_month = combo(kMonthId);
    m_dayList = combo(kDayId);
    m_page = combo(kPageId);

    connect(m_today, &QPushButton::clicked, this, [this] { OnBnClickedToday(); });
    connect(m_prev, &QPushButton::clicked, this, [this] { OnBnClickedPrevDay(); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnBnClickedNextDay(); });
    connect(m_specified, &QPushButton::clicked, this, [this] { OnBnClickedSpecified(); });
    // Only the user's choices run the handlers; the view's own filling of the lists does not.
    connect(m_year, &QComboBox::activated, this, [this] { OnCbnSelchangeYear(); });
    // The day list has no handler here: its choice is read when Specified is pressed.
    connect(m_month, &QComboBox::activated, this, [this] { OnCbnSelchangeMonth(); });
}

// Null for an id that is none of the four, so a caller with an arbitrary id must test the result.
QPushButton* CDayHistoryForm::Button(int id) const
{
    switch (id) {
    case kTodayId: return m_today;
    case kPrevId: return m_prev;
    case kNextId: return m_next;
    case kSpecifiedId: return m_specified;
    default: return nullptr;
    }
}

QComboBox* CDayHistoryForm::Combo(int id) const
{
    switch (id) {
    case kYearId: return m_year;
    case kMonthId: return m_month;
    case kDayId: return m_dayList;
    case kPageId: return m_page;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Date lists

void CDayHistoryForm::FillDayList(int year, int month)
{
    // Filling from scratch loses the selection; each caller sets the current index afterwards.
    m_dayList->clear();
    const QString format = Text("IDS_CFormviewAlarmHandle_str4");
    // Day d sits at index d - 1, and InitDateLists, SetListsToDay and OnBnClickedSpecified all
    // count on it. The first placeholder takes the padding, the second the number.
    for (int d = 1; d <= DaysInMonth(year, month); ++d)
        m_dayList->addItem(format.arg(Prefix(d)).arg(d));
}

void CDayHistoryForm::InitDateLists()
{
    // Sets the day and the lists but runs no query, so it works without a drive and the caller
    // decides what to list.
    const tagKXDate today = DayHistoryToday();
    m_nYear = today.year;
    m_nMonth = today.month;
    m_nDay = today.day;

    m_year->clear();
    const QString yearFormat = Text("IDS_CFormviewAlarmHandle_str2");
    m_year->addItem(yearFormat.arg(today.year - 1));
    m_year->addItem(yearFormat.arg(today.year));
    // Index 0 is last year and 1 this year. Two entries are enough, as the accepted span of one
    // year touches no other calendar year.
    m_year->setCurrentIndex(1);

    m_month->clear();
    const QString monthFormat = Text("IDS_CFormviewAlarmHandle_str3");
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(monthFormat.arg(Prefix(m)).arg(m));
    m_month->setCurrentIndex(today.month - 1);

    FillDayList(today.year, today.month);
    m_dayList->setCurrentIndex(today.day - 1);
    PlaceDateLists();
}

int CDayHistoryForm::ListYear() const
{
    // The entry begins with the year.
    const QString text = m_year->currentText().trimmed();
    // Takes the leading digits and leaves the rest of the translated entry. An empty list, or an
    // entry that starts with another character, gives 0.
    int i = 0;
    while (i < text.size() && text[i].isDigit())
        ++i;
    return text.left(i).toInt();
}

void CDayHistoryForm::OnCbnSelchangeYear()
{
    // setCurrentIndex does not emit activated, so the month handler has to be called by hand. A
    // new year thus also resets the month to January and the day to 1.
    m_month->setCurrentIndex(0);
    OnCbnSelchangeMonth();
}

void CDayHistoryForm::OnCbnSelchangeMonth()
{
    const int year = ListYear();
    const int month = m_month->currentIndex() + 1;
    // With no month selected the index is -1 and month is 0; the clamp makes that January.
    FillDayList(year, std::clamp(month, 1, 12));
    m_dayList->setCurrentIndex(0);
}

void CDayHistoryForm::SetListsToDay()
{
    const tagKXDate today = DayHistoryToday();
    // The order year, month, day matters: each handler resets the lists below it, so a day set
    // earlier would be lost. The month handler also rebuilds the day list, without which index 30
    // might not exist for a 31st.
    m_year->setCurrentIndex(m_nYear == today.year ? 1 : 0);
    OnCbnSelchangeYear();
    m_month->setCurrentIndex(m_nMonth - 1);
    OnCbnSelchangeMonth();
    m_dayList->setCurrentIndex(m_nDay - 1);
}

// ---------------------------------------------------------------------------------------------
// Buttons

bool CDayHistoryForm::TryDay(int year, int month, int day)
{
    // QueryDay takes its date from the members, not from arguments, so the new day must be stored
    // before the call and put back when it fails.
    const int oldYear = m_nYear, oldMonth = m_nMonth, oldDay = m_nDay;
    m_nYear = year;
    m_nMonth = month;
    m_nDay = day;
    if (QueryDay())
        return true;
    m_nYear = oldYear;
    m_nMonth = oldMonth;
    m_nDay = oldDay;
    return false;
}

void CDayHistoryForm::OnBnClickedToday()
{
    // Bypasses TryDay: the shown day stays today even when QueryDay returns false, for instance
    // because no drive is set.
    const tagKXDate today = DayHistoryToday();
    m_nYear = today.year;
    m_nMonth = today.month;
    m_nDay = today.day;
    SetListsToDay();
    QueryDay();
}

void CDayHistoryForm::OnBnClickedPrevDay()
{
    // Counting in whole days carries over month and year ends: one day before 2024-03-01 is
    // 2024-02-29. The step starts from the shown day, not from what the lists have selected, and
    // the lists follow only on success.
    const tagKXDate d = KXDateFromDays(KXDaysFromDate({m_nYear, m_nMonth, m_nDay}) - 1);
    if (TryDay(d.year, d.month, d.day))
        SetListsToDay();
}

void CDayHistoryForm::OnBnClickedNextDay()
{
    // From today this gives tomorrow, which ShownDayAccepted refuses; TryDay then puts today back.
    const tagKXDate d = KXDateFromDays(KXDaysFromDate({m_nYear, m_nMonth, m_nDay}) + 1);
    if (TryDay(d.year, d.month, d.day))
        SetListsToDay();
}

void CDayHistoryForm::OnBnClickedSpecified()
{
    const int year = ListYear();
    const int month = m_month->currentIndex() + 1;
    const int day = m_dayList->currentIndex() + 1;
    // The reverse of Previous and Next: on success the lists already show the day, on refusal they
    // must return to the day still shown.
    if (!TryDay(year, month, day))
        SetListsToDay();
}

// ---------------------------------------------------------------------------------------------
// Listing

bool CDayHistoryForm::ShownDayAccepted()
{
    const tagKXDate today = DayHistoryToday();
    const int chosen = Packed(m_nYear, m_nMonth, m_nDay);
    if (chosen > Packed(today.year, today.month, today.day)) {
        KXMessageBox(Text("IDS_CFormviewAlarmHandle_str6"), MsgButtons::Ok, MsgIcon::Default, this);
        return false;
    }
    // The same date last year is excluded: on 2024-03-05 the first accepted day is 2023-03-06. On
    // 29 February the limit is a date that does not exist, but its packed value still falls
    // between 28 February and 1 March, so no special case is needed.
    if (chosen <= Packed(today.year - 1, today.month, today.day)) {
        KXMessageBox(Text("IDS_CFormviewAlarmHandle_str10"), MsgButtons::Ok, MsgIcon::Default, this);
        return false;
    }
    return true;
}

void CDayHistoryForm::NoDriveMessage()
{
    KXMessageBox(Text("IDS_CFormviewAlarmHandle_str5"), MsgButtons::Ok, MsgIcon::Default, this);
}

std::vector<HTREEITEM> CDayHistoryForm::FitRows(int n)
{
    // A negative count is treated as zero and empties the list.
    n = std::max(n, 0);
    int rows = m_List->GetRowCount();
    while (rows > n) {
        m_List->ListDeleteItem(0);
        --rows;
    }
    while (rows < n) {
        m_List->InsertItem(QString(), TVI_ROOT, TVI_LAST);
        ++rows;
    }
    // Collected after the adjustment, so no handle of a deleted row gets in. The result holds at
    // most n rows, which lets ShowDayRecords index its records by row.
    std::vector<HTREEITEM> out;
    out.reserve(static_cast<std::size_t>(n));
    for (HTREEITEM row = m_List->GetRootItem(); row && static_cast<int>(out.size()) < n;
         row = m_List->GetNextItem(row, TVGN_NEXT))
        out.push_back(row);
    return out;
}

void CDayHistoryForm::ScrollToLast(const std::vector<HTREEITEM>& rows)
{
    if (!rows.empty())
        m_List->EnsureVisible(rows.back());
}

std::vector<tagDayRecord> CDayHistoryForm::CopyRecords(const CValueInfoList& list, int first, int count)
{
    std::vector<tagDayRecord> out;
    const int n = static_cast<int>(list.size());
    // Any range is cut to the list: with 10 records, first 8 and count 5 copy records 8 and 9, and
    // a start past the end copies none.
    first = std::clamp(first, 0, n);
    const int last = std::clamp(first + std::max(count, 0), first, n);
    out.reserve(static_cast<std::size_t>(last - first));
    // A null entry becomes an empty record instead of being skipped, so positions in the copy
    // match those in the list.
    for (int i = first; i < last; ++i)
        out.push_back(list[static_cast<std::size_t>(i)] ? tagDayRecord::From(*list[static_cast<std::size_t>(i)])
                                                        : tagDayRecord{});
    return out;
}

bool CDayHistoryForm::CopyShownDay(CMachine& machine, const RecordKind& kind, std::vector<tagDayRecord>* records) const
{
    // The list belongs to the drive and may be read only while this lock is held. The mutex is
    // recursive because RefreshToday already holds it when it calls here.
    std::lock_guard<std::recursive_mutex> guard(machine.Lock());
    CConverterFile* file = machine.GetConverterFile();
    // The lookup has no year. Within the span ShownDayAccepted allows, each month and day occurs
    // once, so the pair is enough.
    const CValueInfoList* list = file ? (file->*kind.byTime)(m_nMonth, m_nDay) : nullptr;
    if (!list)
        return false;
    *records = CopyRecords(*list, 0, static_cast<int>(list->size()));
    return true;
}

std::vector<tagDayRecord> CDayHistoryForm::CopyRecent(CMachine& machine, const RecordKind& kind)
{
    std::vector<tagDayRecord> records;
    std::lock_guard<std::recursive_mutex> guard(machine.Lock());
    // No file gives an empty result. Null records are skipped here, unlike in CopyRecords, so the
    // result can be shorter than the count.
    if (CConverterFile* file = machine.GetConverterFile()) {
        const int n = (file->*kind.count)();
        records.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            if (const tagValueInfo* r = (file->*kind.at)(i))
                records.push_back(tagDayRecord::From(*r));
    }
    return records;
}

bool CDayHistoryForm::QueryWholeDay(const RecordKind& kind)
{
    // The date is tested before the drive, so a refused day brings up one message, not two.
    if (!ShownDayAccepted())
        return false;
    CMachine* m = m_pMachine;
    if (!m) {
        NoDriveMessage();
        return false;
    }
    std::vector<tagDayRecord> records;
    // A missing day list fails without a message and leaves the rows alone; an empty one succeeds
    // and clears them.
    if (!CopyShownDay(*m, kind, &records))
        return false;
    ShowDayRecords(records);
    return true;
}

void CDayHistoryForm::ShowDayRecords(const std::vector<tagDayRecord>& records)
{
    const std::vector<HTREEITEM> rows = FitRows(static_cast<int>(records.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        FillRecordRow(rows[i], records[i], static_cast<int>(i));
    ScrollToLast(rows);
}

// Empty rather than pure, so a view that writes its rows in its own QueryDay need not define it.
void CDayHistoryForm::FillRecordRow(HTREEITEM, const tagDayRecord&, int) {}

// ---------------------------------------------------------------------------------------------
// Layout and background

void CDayHistoryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect r = rect();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. At a width of 1000
    // the list takes 850, Today starts at 860 and Previous at 930, with gaps of 10.
    const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
    m_List->setGeometry(L, T, std::max(0, (R - L) - 150), B - T);
    const int row1 = stateLayout_ ? 5 : 10;
    const int row2 = stateLayout_ ? 30 : 40;
    m_today->setGeometry(R - 140, T + row1, 60, 20);
    m_prev->setGeometry(R - 70, T + row1, 60, 20);
    m_specified->setGeometry(R - 140, T + row2, 60, 20);
    m_next->setGeometry(R - 70, T + row2, 60, 20);
    PlaceDateLists();
    update();
}

// The date lists end 40 pixels from the right; one whose longest entry ("Month 12") needs more than
// 70 pixels grows to the left, at most to the buttons' left edge.
void CDayHistoryForm::PlaceDateLists()
{
    // Runs after a resize and again after the lists are filled, since the widths depend on the
    // entries as well as on the window.
    const int R = rect().right() + 1, T = rect().top();
    const auto place = [&](QComboBox* list, int top) {
        const int w = std::clamp(monitorkit::ComboWidthForEntries(list), 70, 100);
        list->setGeometry(R - 40 - w, T + top, w, 20);
    };
    if (stateLayout_) {
        place(m_page, 55);
        place(m_year, 80);
        place(m_month, 105);
        place(m_dayList, 130);
    } else {
        place(m_year, 70);
        place(m_month, 100);
        place(m_dayList, 130);
    }
}

void CDayHistoryForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A COLORREF keeps red in its low byte, so the number must be converted; given to QColor
    // directly, red and blue would change places.
    painter.fillRect(rect(), ColorRefToQColor(kBackground));
}
