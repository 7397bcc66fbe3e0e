// The alarm-handling history of a VQ7400 or uMPX drive (statistics tab 5): one row per
// alarm-handling record of the shown day, its time and the names of the alarms it holds.
//
// A VQ7400 record holds the alarm flag, the alarm group and two words of alarm bits; the group
// picks the word and the first ALARM row its bits name (group 0: row 78, groups 1 to 36: row 124,
// group 98: row 84, group 99: the second word, row 96). A uMPX record holds the flag and four
// 16-bit words naming rows 0 to 63. Each name is written "<number> <name>" and the names are joined
// by ";": the number is the bit for a VQ7400 and a running count for a uMPX.
//
// The view also keeps the control panel's alarm indicator: each alarm change of a VQ7400 or uMPX
// drive sets it from the alarm state of the panel's drive.
#pragma once

#include "DayHistoryForm.h"
#include "ShellViews.h"

class CFormviewAlarmHandle : public CDayHistoryForm, public IAlarmHandleView {
    Q_OBJECT

public:
    explicit CFormviewAlarmHandle(QWidget* parent = nullptr);
    ~CFormviewAlarmHandle() override;

    // --- what the main frame calls ---
    // Another drive: today's records of it (the same drive: nothing; null: an empty list).
    void SetMachine(CMachine* machine) override;
    void AppendNewest() override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    bool QueryDay() override;
    // Writes one record into one row.
    void FillRow(HTREEITEM row, const tagDayRecord& record);
    // The alarm text of a record for the drive's model; false when the record names no alarms
    // (flag 0, a VQ7400 group without alarm rows, another model).
    static bool AlarmText(const CMachine* machine, const tagDayRecord& record, QString* text);

private:
    void FillRecordRow(HTREEITEM row, const tagDayRecord& record, int number) override;
    void SetIndicator(bool alarm);
};

// The view while it exists, else null.
CFormviewAlarmHandle* GetFormviewAlarmHandle();
