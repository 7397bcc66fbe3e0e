// The database side of the engine: the fixed schema of the drive-type databases, the writer that
// turns a slot's worksheets into a new database, and the reader that loads every table of one.
#include "ConvertManage.h"
#include "NumberText.h"

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace trelis {

namespace {

struct DbKind {
    const char* substring;
    const char* columns;
    const char* params;
    int paramCount;
};

// Tested in this order; the first substring found in a table name decides its kind. The main
// program reads these tables by column position, so the lists are fixed as they stand.
const DbKind kDbKinds[] = {
    {"FUNCODE",
     "(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, scale SAMLLINT, "
     "\t\twriteLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details NVARCHAR)",
     " VALUES(?,?,?,?,?,?,?,?,?,?,?,?)", 12},
    {"ALARM",
     "(faultNum INT, faultCode NVARCHAR(200), faultrName NVARCHAR(256),\t\tfaultReason NVARCHAR(512), "
     "solution NVARCHAR(512))",
     "  VALUES(?,?,?,?,?)", 5},
    {"COMSIGNAL",
     "(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, \t\tpreUnitScale SAMLLINT, "
     "unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, \t\t bitIndex INT, "
     "sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR)",
     " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", 15},
    {"ETHSIGNAL",
     "(sigCode INT, sigControlCode INT, name NVARCHAR(100), unitScale SAMLLINT, \t\tpreUnitScale SAMLLINT, "
     "unit NVARCHAR(8), maxVal INT, minVal INT, sigType TINYINT,associatedPara INT, \t\t bitIndex INT, "
     "sigDataType TINYINT, preUnitBasicVal TINYINT,convertEnable BOOLEAN,detail NVARCHAR)",
     " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", 15},
    {"STATUS",
     "(staNum SAMLLINT, ethAddr INT, comAddr INT, infoCode NVARCHAR(200), \t\tname NVARCHAR(200), "
     "scale SAMLLINT, refreshRate TINYINT, taskBlock INT, isSave BOOLEAN)",
     " VALUES(?,?,?,?,?,?,?,?,?)", 9},
    {"MACHINE_LIST",
     "(machineName varchar, ethAddr varchar, comAddr varchar,controlAddr varchar, faultType varchar,"
     "         statusType varchar, factoryGroup varchar, pswAddr varchar, pswFaultCode varchar, "
     "faultPosition varchar,        faultStartAddr varchar, faultCount varchar, controlID varchar, "
     "machineCode varchar, pswInput varchar,unsupportLan varchar)",
     " VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", 16},
};

// SQLite writes a real with 15 significant digits, which loses the last digits of some values
// (0.30000000000000004 reads "0.3"). Such a value is written with all its digits instead.
bool ReadsBackAs(const std::string& text, double value)
{
    double back = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && back == value;
}

struct StmtGuard {
    sqlite3_stmt* stmt = nullptr;
    ~StmtGuard() { sqlite3_finalize(stmt); }
};

} // namespace

DbSchema CConvertManage::GetDbSchema(const std::string& name)
{
    DbSchema s;
    for (int i = 0; i < static_cast<int>(std::size(kDbKinds)); ++i) {
        if (name.find(kDbKinds[i].substring) != std::string::npos) {
            s.kind = i;
            s.columns = kDbKinds[i].columns;
            s.params = kDbKinds[i].params;
            s.paramCount = kDbKinds[i].paramCount;
            break;
        }
    }
    return s;
}

std::string CConvertManage::QuoteIdentifier(const std::string& name)
{
    // A table name comes from a worksheet or a database the user picked: quoted, with its own
    // quotes doubled, it can only ever name a table.
    std::string q = "\"";
    for (char c : name) {
        if (c == '"')
            q += '"';
        q += c;
    }
    q += '"';
    return q;
}

std::string CConvertManage::BuildCreateTableSql(const std::string& name, const char* columns)
{
    return "CREATE  TABLE  " + QuoteIdentifier(name) + columns;
}

std::string CConvertManage::BuildInsertSql(const std::string& name, const char* params)
{
    return "INSERT INTO " + QuoteIdentifier(name) + params;
}

void CConvertManage::SetSheets(int slot, const std::vector<std::string>& names,
                               const std::vector<std::vector<std::vector<std::string>>>& sheets)
{
    lstSheetName[slot] = names;
    for (int k = 0; k < MAX_SLOT_SHEETS; ++k) {
        lstSheetCell[slot][k].clear();
        sheetSize[slot][k] = {};
        if (k >= static_cast<int>(sheets.size()))
            continue;
        int cols = 0;
        for (const auto& row : sheets[k])
            cols = std::max(cols, static_cast<int>(row.size()));
        for (const auto& row : sheets[k]) {
            for (int j = 0; j < cols; ++j)
                lstSheetCell[slot][k].push_back(j < static_cast<int>(row.size()) ? row[j] : std::string());
        }
        sheetSize[slot][k] = {cols, static_cast<int>(sheets[k].size())};
    }
}

// ---------------------------------------------------------------- writer

void CConvertManage::SetDbError(const std::string& what)
{
    strWriteError = what;
    if (pDb) {
        strWriteError += "：";
        strWriteError += sqlite3_errmsg(pDb);
    }
}

bool CConvertManage::ExecSimple(const char* sql, const std::string& what)
{
    StmtGuard g;
    if (sqlite3_prepare_v2(pDb, sql, -1, &g.stmt, nullptr) != SQLITE_OK || sqlite3_step(g.stmt) != SQLITE_DONE) {
        SetDbError(what);
        return false;
    }
    return true;
}

bool CConvertManage::CreateDatabaseFile(const std::string& outputPath, std::string* tmpPath)
{
    std::string tmpl = outputPath + ".XXXXXX";
    const int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        strWriteError = "无法创建文件" + outputPath + "：" + std::strerror(errno);
        return false;
    }
    fchmod(fd, 0644); // mkstemp makes it private; the output is an ordinary file
    close(fd);
    *tmpPath = tmpl;
    if (!OpenDatabase(tmpl)) {
        SetDbError("无法打开数据库" + outputPath);
        return false;
    }
    return true;
}

bool CConvertManage::OpenDatabase(const std::string& path)
{
    // The file exists (empty): SQLite makes it a database with the first table.
    return sqlite3_open_v2(path.c_str(), &pDb, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
}

void CConvertManage::WriteDatabase(int slot, const std::string& outputPath)
{
    bWritten = false;

    // The new database is built beside the old output and renamed over it only when complete,
    // so a failed save leaves the old file as it was and no partial database behind.
    std::string tmpPath;
    bool ok = CreateDatabaseFile(outputPath, &tmpPath);
    if (tmpPath.empty())
        return;

    int known = 0;
    const auto& names = lstSheetName[slot];
    for (int k = 0; ok && k < static_cast<int>(names.size()); ++k) {
        bool isKnown = false;
        ok = WriteTable(names[k], slot, k, &isKnown);
        if (isKnown)
            ++known;
    }
    if (ok && known == 0) {
        // Every worksheet had an unknown name: an empty database is no conversion.
        strWriteError = "没有可以转换的工作表（FUNCODE、ALARM、COMSIGNAL、ETHSIGNAL、STATUS、MACHINE_LIST）！";
        ok = false;
    }

    sqlite3_finalize(pInsertStmt);
    pInsertStmt = nullptr;
    if (sqlite3_close(pDb) != SQLITE_OK && ok) {
        SetDbError("关闭数据库失败");
        ok = false;
    }
    pDb = nullptr;

    if (ok && std::rename(tmpPath.c_str(), outputPath.c_str()) != 0) {
        strWriteError = "无法替换文件" + outputPath + "：" + std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::remove(tmpPath.c_str());
        std::remove((tmpPath + "-journal").c_str());
        return;
    }
    bWritten = true;
}

bool CConvertManage::WriteTable(const std::string& name, int slot, int k, bool* known)
{
    const DbSchema schema = GetDbSchema(name);
    *known = schema.kind >= 0;
    if (!*known)
        return true; // a worksheet of no known kind is left out

    const std::string create = BuildCreateTableSql(name, schema.columns);
    if (!ExecSimple(create.c_str(), "创建数据表[" + name + "]失败"))
        return false;
    return InsertRows(BuildInsertSql(name, schema.params), slot, k, schema.paramCount, name);
}

bool CConvertManage::InsertRows(const std::string& insertSql, int slot, int k, int paramCount, const std::string& name)
{
    if (!ExecSimple("BEGIN TRANSACTION", "写入数据表[" + name + "]失败"))
        return false;
    if (sqlite3_prepare_v2(pDb, insertSql.c_str(), -1, &pInsertStmt, nullptr) != SQLITE_OK) {
        SetDbError("写入数据表[" + name + "]失败");
        return false;
    }
    const auto size = sheetSize[slot][k];
    const auto& cells = lstSheetCell[slot][k];
    const int bound = std::min(size.nCol, paramCount);
    for (int r = 0; r < size.nRow; ++r) {
        for (int j = 0; j < bound; ++j) {
            const std::string& text = cells[static_cast<size_t>(r) * size.nCol + j];
            sqlite3_bind_text(pInsertStmt, j + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(pInsertStmt) != SQLITE_DONE) {
            SetDbError("写入数据表[" + name + "]第" + std::to_string(r + 1) + "行失败");
            return false;
        }
        sqlite3_reset(pInsertStmt);
    }
    sqlite3_finalize(pInsertStmt);
    pInsertStmt = nullptr;
    return ExecSimple("COMMIT", "写入数据表[" + name + "]失败");
}

// ---------------------------------------------------------------- reader

bool CConvertManage::ReadDatabase(const std::string& path, int slot, std::string* message)
{
    const std::string openFailed = path + " 文件打开失败! 请检查文件是否被占用！";
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
    } else {
        *message = openFailed;
        return false;
    }

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        *message = openFailed;
        return false;
    }
    *message = ".kxdb文件打开成功！";

    std::string error;
    bool ok = GetDbTableNames(db, slot, &error);
    if (ok) {
        *message = "table名获取成功！";
        ok = LoadDbTables(db, slot, &error);
    }
    // A file held by a program that is writing it cannot be opened for reading elsewhere either;
    // here the lock shows only at the first query. It is in use, not damaged.
    const int code = sqlite3_errcode(db);
    const bool inUse = !ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
    sqlite3_close(db);
    if (!ok) {
        *message = inUse ? openFailed : error;
        return false;
    }
    *message = ".kxdb数据读取成功！";
    return true;
}

bool CConvertManage::GetDbTableNames(sqlite3* db, int slot, std::string* error)
{
    auto& names = lstTableName[slot];
    names.clear();
    StmtGuard g;
    int rc =
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &g.stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(g.stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, 0));
        names.emplace_back(text ? text : "");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        // Not a database (or a damaged one): no workbook is made from it.
        names.clear();
        *error = "不是有效的.kxdb数据库文件！" + std::string(sqlite3_errmsg(db));
        return false;
    }
    if (names.size() > static_cast<size_t>(MAX_SLOT_TABLES)) {
        names.clear();
        *error = "数据表数目大于" + std::to_string(MAX_SLOT_TABLES) + "，无法转换！";
        return false;
    }
    return true;
}

bool CConvertManage::LoadDbTables(sqlite3* db, int slot, std::string* error)
{
    const auto& names = lstTableName[slot];
    for (int k = 0; k < static_cast<int>(names.size()); ++k) {
        if (!LoadTableData(db, "SELECT *FROM " + QuoteIdentifier(names[k]), slot, k, error))
            return false;
    }
    return true;
}

bool CConvertManage::LoadTableData(sqlite3* db, const std::string& query, int slot, int k, std::string* error)
{
    auto& cells = lstTableCell[slot][k];
    cells.clear();
    tableSize[slot][k] = {};
    const std::string& name = lstTableName[slot][k];

    StmtGuard g;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &g.stmt, nullptr) != SQLITE_OK) {
        *error = "读取数据表[" + name + "]失败：" + sqlite3_errmsg(db);
        return false;
    }
    const int cols = sqlite3_column_count(g.stmt);
    int rows = 0;
    int rc;
    while ((rc = sqlite3_step(g.stmt)) == SQLITE_ROW) {
        for (int j = 0; j < cols; ++j) {
            const bool real = sqlite3_column_type(g.stmt, j) == SQLITE_FLOAT;
            const double value = real ? sqlite3_column_double(g.stmt, j) : 0.0;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(g.stmt, j));
            const int bytes = sqlite3_column_bytes(g.stmt, j);
            cells.emplace_back(text ? std::string(text, static_cast<size_t>(bytes)) : std::string());
            if (real && !ReadsBackAs(cells.back(), value))
                cells.back() = xls::FormatNumber(value);
        }
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        cells.clear();
        *error = "读取数据表[" + name + "]失败：" + sqlite3_errmsg(db);
        return false;
    }
    tableSize[slot][k] = {cols, rows};
    return true;
}

} // namespace trelis
