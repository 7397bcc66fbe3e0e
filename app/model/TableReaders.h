// Readers that turn the drive-type database tables into the parameter model, its table blocks
// and the model-list rows, checking the cells on the way. Each reader stops at the first faulty
// row and names it by language key, row number (first data row 1) and column (first column 0);
// what it read before the fault stays.
#pragma once

#include "FunCodeData.h"
#include "MachineConfigList.h"
#include "ModelTexts.h"
#include "TableGrid.h"

#include <QString>

// The first fault a reader met.
struct tagReadFault {
    enum Args { None, Row, RowCol };
    QString key;
    int row = 0;
    int col = 0;
    Args args = RowCol;
};

namespace TableRows {

// Status items one state record can hold (two per value, values 1 to 59).
constexpr int kMaxRecordedStatusItems = 118;

// The report text: the key's text with %1 replaced by the row number and %2 by the column; a
// text without them gets "(row, column)" appended, so that the place is never lost. A missing
// text shows the key itself.
QString FormatFault(const tagReadFault& fault, const IModelTexts& texts);

// The decimal number a C run time would read: leading blanks, an optional sign, digits; 0
// without digits; saturated at the int range.
int CellToInt(const QString& text);

// A parameter code "Pgg.ii" (or "pgg.ii"), group and index 0 to 99 with one or two decimal
// digits each, blanks around it ignored: group * 0x10000 + index, or -1 for any other text.
int ParseCodeText(const QString& text);
// A group code "Pgg" (also "Pgg.ii"): the group 0 to 99, or -1.
int ParseGroupCode(const QString& text);
// The option number before the first ":" or full-width colon; -1 when there is none.
int ParseOptionNumber(const QString& text);
bool IsExtensionCardFile(const QString& path);

// A limit cell: a parameter code, or a decimal number scaled by |scale| and rounded to the
// nearest integer. Returns 0, 1 for a bad parameter reference, 2 for a number out of range.
int ParseLimit(const QString& cell, int16_t scale, tagFunCodeLimit* limit);

// The raw 16-bit value of a parameter's default text: 0xFFFF for the model-dependent marker
// (byModel, the text of "IDS_TYPE_MACHINE"), else |scale| x (d +- 0.2 / |scale|) of the number d
// the text begins with, truncated toward zero, a negative result in two's complement. fits (when
// given) tells whether the scaled value lies within -32768 .. 65535.
uint16_t DefaultRawValue(const QString& text, int16_t scale, const QString& byModel, bool* fits);

int ReadFunCodeTable(const ITableGrid& grid, CFunCodeData& data, const IModelTexts& texts, tagReadFault* fault);
int ReadStatusTable(const ITableGrid& grid, tagStatusTable& table, tagReadFault* fault);
int ReadAlarmTable(const ITableGrid& grid, tagAlarmTable& table, tagReadFault* fault);
int ReadSignalTable(const ITableGrid& grid, tagSignalTable& table, tagReadFault* fault);
int ReadSDSignalTable(const ITableGrid& grid, tagSDSignalTable& table, tagReadFault* fault);
// Rows from the 101st on are ignored; a table without rows is a fault.
int ReadMachineListTable(const ITableGrid& grid, CMachineConfigList& list, tagReadFault* fault);

} // namespace TableRows
