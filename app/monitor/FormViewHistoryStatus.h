// The state history of the current drive (statistics tab 3): the running states the drive's state
// recorder wrote on the shown day, one row per record with the time and one column per recorded
// status item (the STATUS rows marked for saving, in table order).
//
// A day holds up to 86,400 records, so the view shows pages of 1000 rows, chosen in the page list.
// With the last page chosen it follows today's new records: beyond 1000 rows the page slides by one
// record per new record, so it always holds the newest 1000.
//
// A record keeps two recorded items per integer after the time: item c in integer 1 + c / 2, the
// high half for even c, the low half for odd c. Only the integers a record holds are read, and the
// list holds at most TL_MAX_COLUMNS columns: items beyond them are not shown.
#pragma once

#include "DayHistoryForm.h"
#include "ShellViews.h"

class CFormViewHistoryStatus : public CDayHistoryForm, public IHistoryStatusView {
    Q_OBJECT

public:
    explicit CFormViewHistoryStatus(QWidget* parent = nullptr);
    ~CFormViewHistoryStatus() override;

    // --- what the main frame calls ---
    // Any drive, the same one too: columns and pages are built again and today is listed.
    void SetMachine(CMachine* machine) override;
    // A state record was saved: the page list grows with the day and, while the last page is
    // chosen, the rows follow the newest records.
    void RefreshToday() override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    // Empties the list, its columns and the page list, sets the shown day to today and builds the
    // drive's columns.
    void BuildColumns();
    bool QueryDay() override;
    // The chosen page of the page list is shown.
    void OnCbnSelchangePage();
    void FillRow(HTREEITEM row, const tagDayRecord& record);

    // The text of a recorded 16-bit value by the status item's scale.
    static QString ScaledText(int scale, unsigned value);

    int PageSize() const { return m_nPageSize; }
    int FirstRow() const { return m_nFirstRow; }
    bool FollowsLast() const { return m_bFollowLast; }

private:
    // Fits the list to the chosen page's rows from m_nFirstRow and fills them; under no lock.
    void ShowPage(const std::vector<tagDayRecord>& records);
    // The STATUS rows of the drive marked for saving, with their scales.
    std::vector<int> RecordedScales() const;

    int m_nPageSize = 1000;
    int m_nFirstRow = 0;
    bool m_bFollowLast = true;
    std::vector<int> scales_; // of the recorded items of the drive, in record order
};

CFormViewHistoryStatus* GetFormViewHistoryStatus();
