// The workbook side of the engine: reading a parameter workbook into a slot's worksheet buffers
// and writing a slot's database tables as a new workbook, both through the workbook interfaces.
#include "ConvertManage.h"

#include "Utf8Text.h"

#include <algorithm>
#include <exception>

namespace trelis {

namespace {

struct ExcelKind {
    const char* substring;
    const char* columns;
    int valueCount;
};

// Tested in this order (it differs from the database side: ALARM comes first here).
const ExcelKind kExcelKinds[] = {
    {"ALARM", "(faultNum TEXT, faultCode TEXT, faultrName TEXT,faultReason TEXT, solution TEXT)", 5},
    {"COMSIGNAL",
     "(sigCode TEXT, sigControlCode TEXT, name TEXT, unitScale TEXT, \t\tpreUnitScale TEXT, unit TEXT, "
     "maxVal TEXT, minVal TEXT, sigType TEXT,associatedPara TEXT, \t\t bitIndex TEXT, sigDataType TEXT, "
     "preUnitBasicVal TEXT,convertEnable TEXT,detail TEXT)",
     15},
    {"ETHSIGNAL",
     "(sigCode TEXT, sigControlCode TEXT, name TEXT, unitScale TEXT, \t\tpreUnitScale TEXT, unit TEXT, "
     "maxVal TEXT, minVal TEXT, sigType TEXT,associatedPara TEXT, \t\t bitIndex TEXT, sigDataType TEXT, "
     "preUnitBasicVal TEXT,convertEnable TEXT,detail TEXT)",
     15},
    {"FUNCODE",
     "(ethAddr TEXT, comAddr TEXT, funCode TEXT, name TEXT, defaultVal TEXT, scale TEXT, \t\twriteLevel TEXT, "
     "showLevel TEXT, minVal TEXT, maxVal TEXT, unit TEXT, details TEXT)",
     12},
    {"STATUS",
     "(staNum TEXT, ethAddr TEXT, comAddr TEXT, infoCode TEXT, \t\tname TEXT, scale TEXT, refreshRate TEXT, "
     "taskBlock TEXT, isSave TEXT)",
     9},
    {"MACHINE_LIST",
     "(machineName TEXT, ethAddr TEXT, comAddr TEXT,controlAddr TEXT, faultType TEXT,         statusType TEXT, "
     "factoryGroup TEXT, pswAddr TEXT, pswFaultCode TEXT, faultPosition TEXT,        faultStartAddr TEXT, "
     "faultCount TEXT, controlID TEXT, machineCode TEXT, pswInput TEXT,unsupportLan TEXT)",
     16},
};

bool IsWhiteSpace(char32_t c)
{
    // The white space of Unicode: the ASCII ones, NEL, no-break space, the typographic spaces and
    // the ideographic space that Chinese texts are padded with.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The code point that starts at s[i] of UTF-8 text and its length in bytes; a byte that begins
// no valid sequence is taken alone (and is no white space).
char32_t DecodeAt(const std::string& s, size_t i, size_t* length)
{
    const kivora::text::Decoded d = kivora::text::DecodeAt(s, i);
    *length = d.length;
    return d.cp;
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    size_t len = 0;
    while (b < e && IsWhiteSpace(DecodeAt(s, b, &len)))
        b += len;
    while (e > b) {
        // Step back to the first byte of the last code point.
        size_t start = e - 1;
        while (start > b && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && e - start < 4)
            --start;
        if (!IsWhiteSpace(DecodeAt(s, start, &len)) || start + len != e)
            break;
        e = start;
    }
    return s.substr(b, e - b);
}

// The column names of a column list "(name TYPE, name TYPE, ...)".
std::vector<std::string> ColumnNames(const char* list)
{
    std::string body(list);
    if (!body.empty() && body.front() == '(')
        body.erase(0, 1);
    if (!body.empty() && body.back() == ')')
        body.pop_back();
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= body.size()) {
        size_t comma = body.find(',', start);
        if (comma == std::string::npos)
            comma = body.size();
        std::string item = Trim(body.substr(start, comma - start));
        names.push_back(item.substr(0, std::min(item.size(), item.find(' '))));
        start = comma + 1;
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------- reader

bool CConvertManage::ReadExcel(const std::string& path, int slot, std::string* message)
{
    if (path.empty())
        return false;

    std::unique_ptr<IWorkbookReader> reader = services.makeReader();
    std::string error;
    if (!reader || !reader->Open(path, error)) {
        *message = "Excel文件打开失败！";
        if (!error.empty())
            *message += error;
        return false;
    }

    auto& names = lstSheetName[slot];
    names.clear();
    const int n = reader->GetSheetCount();
    if (n > MAX_SLOT_SHEETS) {
        // A slot holds 20 worksheets; leaving the rest out would lose data without a word.
        *message = "工作表数目大于" + std::to_string(MAX_SLOT_SHEETS) + "，无法转换！";
        reader->Close();
        return false;
    }
    bool ok = true;
    for (int i = 0; ok && i < n; ++i) {
        const std::string name = reader->GetSheetName(i);
        names.push_back(name);
        ok = ReadSheet(*reader, i, name, reader->GetUsedRowCount(i), reader->GetUsedColumnCount(i), slot, i, message);
    }
    reader->Close();
    if (!ok) {
        names.clear();
        return false;
    }
    if (names.empty()) {
        *message = "获取数据失败！";
        return false;
    }
    *message = "获取数据成功！";
    return true;
}

bool CConvertManage::ReadSheet(IWorkbookReader& reader, int index, const std::string& name, int /*rows*/, int columns,
                               int slot, int k, std::string* message)
{
    auto& cells = lstSheetCell[slot][k];
    cells.clear();
    columns = std::max(columns, 0);
    sheetSize[slot][k] = {columns, 0};

    std::vector<std::vector<std::string>> rowsRead;
    std::string error;
    if (!reader.ReadDataRows(index, rowsRead, error)) {
        // A sheet that cannot be read fails the file: a table without its rows is no conversion.
        *message = "Excel表读取失败！[" + name + "]" + error;
        return false;
    }

    int stored = 0;
    for (const auto& row : rowsRead) {
        // A row counts as filled when any cell holds text, even only blanks.
        bool filled = false;
        for (int j = 0; j < columns && j < static_cast<int>(row.size()); ++j)
            filled = filled || !row[j].empty();
        if (!filled)
            continue;
        for (int j = 0; j < columns; ++j)
            cells.push_back(j < static_cast<int>(row.size()) ? Trim(row[j]) : std::string());
        ++stored;
    }
    sheetSize[slot][k].nRow = stored;
    *message = "数据读取成功！";
    return true;
}

// ---------------------------------------------------------------- writer

ExcelSchema CConvertManage::GetExcelSchema(const std::string& name)
{
    ExcelSchema s;
    for (int i = 0; i < static_cast<int>(std::size(kExcelKinds)); ++i) {
        if (name.find(kExcelKinds[i].substring) != std::string::npos) {
            s.kind = i;
            s.columns = kExcelKinds[i].columns;
            s.valueCount = kExcelKinds[i].valueCount;
            break;
        }
    }
    return s;
}

ExcelSheetPlan CConvertManage::BuildExcelSql(const std::string& name)
{
    ExcelSheetPlan plan;
    const ExcelSchema schema = GetExcelSchema(name);
    plan.kind = schema.kind;
    if (schema.kind < 0)
        return plan;
    plan.sheetName = name;
    plan.columnNames = ColumnNames(schema.columns);
    plan.valueCount = schema.valueCount;
    return plan;
}

std::vector<std::string> CConvertManage::MakeExcelRow(const std::string* cells, int count, int valueCount)
{
    // An SQL NULL arrives here as an empty text already. The text "NULL" is kept: the main
    // program takes it as a value (a bit signal's unit "NULL" shows as "-") and refuses an empty
    // unit, so a workbook that blanked it would convert back into a database it cannot load.
    std::vector<std::string> row(static_cast<size_t>(std::max(valueCount, 0)));
    for (int j = 0; j < valueCount && j < count; ++j)
        row[j] = cells[j];
    return row;
}

void CConvertManage::WriteExcel(int slot, const std::string& outputPath)
{
    bWritten = false;
    const auto& names = lstTableName[slot];

    int known = 0;
    for (const auto& name : names)
        known += GetExcelSchema(name).kind >= 0 ? 1 : 0;
    if (known == 0) {
        strWriteError = "没有可以转换的数据表（ALARM、COMSIGNAL、ETHSIGNAL、FUNCODE、STATUS、MACHINE_LIST）！";
        return;
    }

    // The writer replaces an existing file only when Close() succeeds, so the old output stays
    // until the new workbook is complete.
    std::unique_ptr<IWorkbookWriter> writer = services.makeWriter();
    std::string error;
    if (!writer || !writer->Create(outputPath, error)) {
        strWriteError = "无法创建文件" + outputPath + "：" + error;
        return;
    }

    Post(WM_CONVERT_PROGRESS_RANGE, static_cast<std::uintptr_t>(slot), known);
    int done = 0;
    for (int t = 0; t < static_cast<int>(names.size()); ++t) {
        const ExcelSheetPlan plan = BuildExcelSql(names[t]);
        if (plan.kind < 0)
            continue;
        if (!writer->AddSheet(plan.sheetName, plan.columnNames, error)) {
            strWriteError = "创建工作表[" + plan.sheetName + "]失败：" + error;
            return;
        }
        const TableSize size = tableSize[slot][t];
        const auto& cells = lstTableCell[slot][t];
        for (int r = 0; r < size.nRow; ++r) {
            const std::string* row = cells.data() + static_cast<size_t>(r) * size.nCol;
            if (!writer->AddRow(MakeExcelRow(row, size.nCol, plan.valueCount), error)) {
                strWriteError = "写入工作表[" + plan.sheetName + "]第" + std::to_string(r + 1) + "行失败：" + error;
                return;
            }
        }
        Post(WM_CONVERT_PROGRESS_POS, static_cast<std::uintptr_t>(slot), ++done);
    }
    if (!writer->Close(error)) {
        strWriteError = "无法写入文件" + outputPath + "：" + error;
        return;
    }
    bWritten = true;
}

} // namespace trelis
