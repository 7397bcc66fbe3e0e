/*
 * Loads and saves two per-drive text files that hold one "index,value,value" line for each row of
 * the drive's signal table. The public functions differ only in file name, first line and the row
 * fields they touch; the shared templates do the rest. Loading parses the whole file into a vector
 * first and changes the table only when that succeeded, under the machine's lock. Saving formats
 * the rows under the same lock and writes to disk after releasing it.
 */
#include "OsciDriveFiles.h"

#include "Machine.h"
#include "MachineManager.h"
#include "OsciChannelRules.h"
#include "OsciTextFile.h"

#include <QFile>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// Reads magic line, one value line per table row and the end line; values by line position.
OsciFileResult ReadRowFile(CMachine* machine, const char* fileName, const char* magic,
                           std::vector<tagOsciValueLine>& values)
{
    const tagSignalTable* table = GetSeatedSignalTable(machine);
    const QString path = OsciDriveFilePath(machine, fileName);
    if (!table || path.isEmpty())
        return OsciFileResult::NoTable;
    COsciLineReader reader;
    if (!reader.Open(path))
        return OsciFileResult::Missing;
    QByteArray line;
    reader.ReadLine(line);
    if (line != magic)
        return OsciFileResult::Refused;
    const int rows = std::clamp(table->count, 0, tagSignalTable::kCapacity);
    values.assign(static_cast<size_t>(rows), {});
    // The table decides how many lines are read, and the end line then proves the count. With
    // three rows and a file of two, "12345678" is taken as the third value line (a = 12345678, not
    // negative), and the next read gives an empty line that fails the end check.
    for (int j = 0; j < rows; ++j) {
        reader.ReadLine(line);
        values[static_cast<size_t>(j)] = ParseOsciValueLine(line);
        // Only the sign of the index is checked. Values go to rows by line position, so a line
        // "7,5,16" in first place fills row 0.
        if (values[static_cast<size_t>(j)].a < 0)
            return OsciFileResult::Refused;
    }
    reader.ReadLine(line);
    if (line != OSCI_END_LINE)
        return OsciFileResult::Refused;
    return OsciFileResult::Applied;
}

template <class Apply>
OsciFileResult LoadRowFile(CMachine* machine, const char* fileName, const char* magic, Apply apply)
{
    std::vector<tagOsciValueLine> values;
    const OsciFileResult result = ReadRowFile(machine, fileName, magic, values);
    if (result != OsciFileResult::Applied)
        return result;
    // Asked for only once the file is accepted, because this call can give the drive its own copy
    // of rows it shares with others.
    tagSignalTable* table = GetWritableSignalTable(machine);
    if (!table)
        return OsciFileResult::NoTable;
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    for (size_t j = 0; j < values.size(); ++j)
        apply(table->items[j], values[j]);
    return OsciFileResult::Applied;
}

template <class Format>
bool SaveRowFile(int nDrive, const char* fileName, const char* magic, Format format)
{
    CMachine* machine = GetMachineManager()->GetMachine(nDrive);
    const tagSignalTable* table = GetSeatedSignalTable(machine);
    const QString path = OsciDriveFilePath(machine, fileName);
    if (!table || path.isEmpty())
        return false;
    COsciLineWriter writer;
    writer.Line(magic);
    {
        std::lock_guard<std::recursive_mutex> guard(machine->Lock());
        const int rows = std::clamp(table->count, 0, tagSignalTable::kCapacity);
        for (int i = 0; i < rows; ++i)
            writer.Line(format(i, table->items[i]));
    }
    writer.Line(OSCI_END_LINE);
    return writer.Commit(path);
}

template <class Load>
int LoadEveryDrive(Load load)
{
    CMachineManager* list = GetMachineManager();
    int applied = 0;
    for (int k = 0; k < list->GetMachineCount(); ++k)
        if (load(list->GetMachine(k)) == OsciFileResult::Applied)
            ++applied;
    return applied;
}

// Builds the "a,b,c" text that ParseOsciValueLine splits again; the savers pass the row number as
// a.
QByteArray Numbers(int a, int b, int c)
{
    return QByteArray::number(a) + ',' + QByteArray::number(b) + ',' + QByteArray::number(c);
}

} // namespace

QString OsciDriveFilePath(const CMachine* machine, const char* fileName)
{
    if (!machine)
        return QString();
    std::lock_guard<std::recursive_mutex> guard(machine->Lock());
    const CConverterFile* file = machine->GetConverterFile();
    if (!file || file->GetFolder().empty())
        return QString();
    return QFile::decodeName(QByteArray::fromStdString(file->GetFolder())) + QLatin1Char('/') + QLatin1String(fileName);
}

OsciFileResult LoadScaleFileOf(CMachine* machine)
{
    return LoadRowFile(machine, OSCI_SCALE_FILE, OSCI_SCALE_MAGIC, [](tagSignalItem& row, const tagOsciValueLine& v) {
        row.unitScale = static_cast<int16_t>(v.b);
        // The radix travels as an unsigned 16-bit number: a stored -1 is written as 65535 and the
        // two casts turn it back into -1.
        row.scaleBase = static_cast<int16_t>(static_cast<std::uint16_t>(v.c));
    });
}

int LoadScaleFile() { return LoadEveryDrive(LoadScaleFileOf); }

bool SaveScaleFile(int nDrive)
{
    return SaveRowFile(nDrive, OSCI_SCALE_FILE, OSCI_SCALE_MAGIC, [](int i, const tagSignalItem& row) {
        return Numbers(i, row.unitScale, static_cast<std::uint16_t>(row.scaleBase));
    });
}

OsciFileResult LoadMaxMinFileOf(CMachine* machine)
{
    return LoadRowFile(machine, OSCI_RANGE_FILE, OSCI_RANGE_MAGIC, [](tagSignalItem& row, const tagOsciValueLine& v) {
        row.maxVal = v.b;
        row.minVal = v.c;
    });
}

int LoadMaxMinFile() { return LoadEveryDrive(LoadMaxMinFileOf); }

bool SaveMaxMinFile(int nDrive)
{
    return SaveRowFile(nDrive, OSCI_RANGE_FILE, OSCI_RANGE_MAGIC,
                       [](int i, const tagSignalItem& row) { return Numbers(i, row.maxVal, row.minVal); });
}
