// The parameter export and import of the control panel: what the two commands share with their
// tests. The commands themselves are members of the panel (CViewControl::OnExportFunctionCodes and
// CViewControl::OnImportFunctionCodes).
//
// Files: the function-code file (*.dat, a record file the drive writes and the import reads back)
// and the text list (*.csv, an export only). The text list is UTF-8 without a byte-order mark, one
// line per parameter ending in CR LF. A field that holds a comma, a double quote or a line break
// is written between double quotes with its quotes doubled (RFC 4180), so that a spreadsheet reads
// it as one field ("1:Even check (E,8,1)"); every other field is written as it is.
//
// Threads: UI thread only.
#pragma once

#include <filebase/DataFile.h>

#include <QString>
#include <QStringList>

#include <vector>

class CMachine;
class QWidget;

// The file dialogs of the two commands. The program shows real dialogs; tests install a script.
class IParamFileDialogs {
public:
    virtual ~IParamFileDialogs() = default;
    // The save dialog of the export for a function-code file or a text list: the path chosen,
    // empty when cancelled.
    virtual QString SaveFileName(QWidget* parent, bool csv) = 0;
    // The open dialog of the import (function-code files): the path chosen, empty when cancelled.
    virtual QString OpenFileName(QWidget* parent) = 0;
};

// Real file dialogs: filter "ORVA File (*.dat)" or "ORVA File (*.csv)"; a name typed without a
// suffix gets the type's; replacing a file is confirmed.
class CQtParamFileDialogs final : public IParamFileDialogs {
public:
    QString SaveFileName(QWidget* parent, bool csv) override;
    QString OpenFileName(QWidget* parent) override;
};

// Replaces the dialogs (nullptr: the real ones again) and returns the ones before. The
// replacement must outlive its installation.
IParamFileDialogs* SetParamFileDialogs(IParamFileDialogs* dialogs);
IParamFileDialogs* GetParamFileDialogs();

namespace paramtransfer {

// A field of the text list: as it is, or quoted when it holds a comma, a double quote, CR or LF.
QString CsvField(const QString& text);

// The lines of the drive's text list without their line ends: the heading, then one line per
// parameter of its model, groups 0 to 99 and within a group indexes 0 to count - 1, the hidden
// group included. Read from the drive's stored values under its lock.
QStringList CsvLines(const CMachine& machine, const QString& heading);

enum class CsvResult { Ok, CannotCreate, WriteFailed };
// Writes the lines, each followed by CR LF, one write per line. The file is built beside the
// target and renamed over it once complete, so that a failed export leaves an earlier file as it
// was.
CsvResult WriteCsv(const QString& path, const QStringList& lines);

// Whether the header record of a function-code file belongs to the drive: the model name, an
// underscore and the function-code version; offline also the model name and an underscore alone.
bool HeaderMatches(const CMachine& machine, const tagValueInfo* header, bool online);

// Stores the value of every chosen record (flag byte 1) after the header in the drive's value
// table, in file order, and saves each group it touched in the drive's configuration file, under
// the drive's lock. A record naming a parameter the drive's model lacks, a record of the hidden
// group and a record without a value change nothing. Returns the codes group << 24 | index << 16 | 1
// of the values stored, in file order.
std::vector<int> StoreChosenValues(CMachine& machine, const CValueInfoList& records);

} // namespace paramtransfer
