// What the three day history views of the statistics pane share (alarm handling, faults, states):
// a flat list on the left and, on the right, the four day buttons (Today, Previous, Next,
// Specified) and the year, month and day lists; the state view adds a page list. The user picks a
// day within the last year and the view lists what its drive recorded on that day, one row per
// record, the record's time of day in the first column.
//
// The shown day changes only through the four buttons; the lists are only a choice until
// Specified applies them. A day after today, or on or before the same date a year ago, is refused
// with a message and nothing changes.
//
// Rows are reused: a listing deletes rows from the front or appends empty rows until the count
// fits, then rewrites every row. The records are copied out of the drive's day list under the
// drive's lock (today's lists grow on the drive's threads) and the rows are written without it.
//
// Everything runs on the user interface thread.
#pragma once

#include "TreeListDefs.h"

#include <QString>
#include <QWidget>

#include <filebase/DataFile.h>
#include <filebase/KXFileBaseDefs.h>

#include <cstdint>
#include <string>
#include <vector>

class CConverterFile;
class CMachine;
class CTreeListCtrl;
class QComboBox;
class QPushButton;

// Where the views take "today" from: the local date unless a test installs another (null: the
// local date again).
void SetDayHistoryToday(KXTodayFunc today);
tagKXDate DayHistoryToday();

// The part of a day record a row shows: its integers and, when it holds strings, its first text.
struct tagDayRecord {
    std::vector<std::int32_t> values; // nValue[0 .. nValCount - 1]
    bool hasText = false;
    QString text; // strText[0] when the record holds strings
    static tagDayRecord From(const tagValueInfo& record);
    // Integer i, 0 when the record does not hold it.
    std::int32_t Value(int i) const
    {
        return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : 0;
    }
    bool Holds(int i) const { return i >= 0 && i < static_cast<int>(values.size()); }
};

class CDayHistoryForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDialogId = 375;
    static constexpr int kListId = 123;
    static constexpr int kTodayId = 1118;
    static constexpr int kPrevId = 1014;
    static constexpr int kNextId = 1119;
    static constexpr int kSpecifiedId = 1120;
    static constexpr int kYearId = 1089;
    static constexpr int kMonthId = 1092;
    static constexpr int kDayId = 1020;
    static constexpr int kPageId = 1022;
    static constexpr COLORREF kBackground = 0xFFEBDC;

    // One kind of the drive's records: its list of a day, and its count and records since the
    // program started.
    struct RecordKind {
        CValueInfoList* (CConverterFile::*byTime)(int month, int day);
        int (CConverterFile::*count)();
        tagValueInfo* (CConverterFile::*at)(int i);
    };

    // The time text of a row: the shown day's date and the record's time of day (milliseconds
    // since midnight), the milliseconds dropped.
    static QString TimeText(int year, int month, int day, std::int32_t ms);
    // Days of a month of a year (28 to 31).
    static int DaysInMonth(int year, int month);

    CMachine* GetMachine() const { return m_pMachine; }
    CTreeListCtrl* List() const { return m_List; }
    int ShownYear() const { return m_nYear; }
    int ShownMonth() const { return m_nMonth; }
    int ShownDay() const { return m_nDay; }
    QPushButton* Button(int id) const;
    QComboBox* Combo(int id) const;

    // Shows the records of the shown day; false when it refuses or cannot read them.
    virtual bool QueryDay() = 0;
    // The shown day becomes today and the three date lists are filled for it.
    void InitDateLists();

    // The buttons and lists.
    void OnBnClickedToday();
    void OnBnClickedPrevDay();
    void OnBnClickedNextDay();
    void OnBnClickedSpecified();
    void OnCbnSelchangeYear();
    void OnCbnSelchangeMonth();

protected:
    // listStyle: the list's style bits; stateLayout: the state view's positions and page list.
    CDayHistoryForm(QWidget* parent, std::uint32_t listStyle, bool stateLayout);

    // The date tests with their messages; true when the shown day may be listed.
    bool ShownDayAccepted();
    // "No drive" message.
    void NoDriveMessage();
    // The lists show the shown day.
    void SetListsToDay();
    // Deletes rows from the front or appends empty rows until the list holds n rows; returns the
    // rows in list order.
    std::vector<HTREEITEM> FitRows(int n);
    void ScrollToLast(const std::vector<HTREEITEM>& rows);
    // The records of a list from `first`, at most `count`.
    // Call it under the drive's lock.
    static std::vector<tagDayRecord> CopyRecords(const CValueInfoList& list, int first, int count);

    // The records of that kind on the shown day, copied under the drive's lock; false when the
    // drive keeps no such list.
    bool CopyShownDay(CMachine& machine, const RecordKind& kind, std::vector<tagDayRecord>* records) const;
    // The records of that kind since the program started, copied under the drive's lock.
    static std::vector<tagDayRecord> CopyRecent(CMachine& machine, const RecordKind& kind);
    // QueryDay of a view that lists the whole shown day: the date tests, the "no drive" message,
    // then every record of the day, one a row.
    bool QueryWholeDay(const RecordKind& kind);
    // Fits the rows to the records, writes each through FillRecordRow and scrolls to the last.
    void ShowDayRecords(const std::vector<tagDayRecord>& records);
    // Writes record `number` of a listing into its row (the views that list through
    // ShowDayRecords).
    virtual void FillRecordRow(HTREEITEM row, const tagDayRecord& record, int number);

    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    CMachine* m_pMachine = nullptr;
    int m_nYear = 1970;
    int m_nMonth = 1;
    int m_nDay = 1;
    CTreeListCtrl* m_List = nullptr;
    QPushButton* m_today = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_specified = nullptr;
    QComboBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QComboBox* m_dayList = nullptr;
    QComboBox* m_page = nullptr;

private:
    void FillDayList(int year, int month);
    void PlaceDateLists();
    int ListYear() const;
    // Applies a new shown day through QueryDay; restores the old one when refused.
    bool TryDay(int year, int month, int day);

    bool stateLayout_ = false;
};
