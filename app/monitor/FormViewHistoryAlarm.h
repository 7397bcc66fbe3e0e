// The fault history of the current drive (statistics tab 4): one row per fault record of the
// shown day with its time, the names of its faults and the values of the drive's fault-record
// parameters (the parameters the drive keeps about its last fault, stored with each fault).
//
// Columns are built for each drive: time, fault, then one per fault-record parameter headed by the
// parameter's name and unit (shortened by the language's rules). The VQ2300 rectifier shows no
// columns for its parameters 5 and 6, its parameter 7 takes the place of 5, and it shows none
// after 7. The list holds at most TL_MAX_COLUMNS columns; parameters beyond them are not shown.
//
// Where a record keeps its parameters: VQ7400 from integer 4 (after three 32-bit fault masks;
// parameter 0 is a cell number shown as A1..C12), uMPX from 5 (after four fault words), other
// models from 2 (after the fault code). Only the low 16 bits count, and only the integers the
// record holds are read: a parameter the record does not hold shows an empty cell. A record that
// holds strings (a fault whose parameters could not be read) shows its first text in every
// parameter column.
#pragma once

#include "DayHistoryForm.h"
#include "ShellViews.h"

class CFormViewHistoryAlarm : public CDayHistoryForm, public IHistoryAlarmView {
    Q_OBJECT

public:
    explicit CFormViewHistoryAlarm(QWidget* parent = nullptr);
    ~CFormViewHistoryAlarm() override;

    // --- what the main frame calls ---
    // Another drive: its columns and today's records (the same drive: nothing; null: no columns).
    void SetMachine(CMachine* machine) override;
    // A fault was recorded: while the drive is in its fault state the shown day is listed again.
    void RefreshToday() override;
    void ReleaseMachine(CMachine* gone, CMachine* next) override;

    bool QueryDay() override;
    void FillRow(const tagDayRecord& record, HTREEITEM row, int number);

    // The heading of fault-record parameter i (of n) for a model, a language code, a name and a
    // unit.
    static QString Heading(const QString& model, const QString& language, int i, int n, const QString& name,
                           const QString& unit);
    // The text of a VQ7400 cell number: A1..A12, B1..B12, C1..C12, else the number.
    static QString CellText(unsigned value);
    // The list column of fault-record parameter i for a model; -1 when it gets none.
    static int ColumnOf(const QString& model, int i);
    // The record integer of parameter 0 for a model.
    static int FirstParameterValue(const QString& model);

private:
    void FillRecordRow(HTREEITEM row, const tagDayRecord& record, int number) override;
    QString FaultText(const tagDayRecord& record) const;
};

CFormViewHistoryAlarm* GetFormViewHistoryAlarm();
