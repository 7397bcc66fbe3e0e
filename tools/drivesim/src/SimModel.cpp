/*
 * Reads drive-type descriptions out of SQLite files and turns their text cells into typed
 * structures. LoadModel is the main path: it finds the model's row in the list, then the model's
 * own database, picks one FUNCODE table and walks its rows in order, then adds the optional
 * status, alarm and signal tables. Rows pass through Db::Query as plain strings, and the small
 * parsers above the public functions convert them. Columns are addressed by position, so the
 * column order of the tables is part of the contract. Failures come back as false with a message
 * in *error.
 */
#include "SimModel.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace drivesim {
namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>; // cells as text; SQL NULL becomes ""

// Owns one read-only connection for the length of a scope; the destructor closes it on each early
// return of the loaders.
class Db {
public:
    ~Db()
    {
        if (db_)
            sqlite3_close(db_);
    }
    bool Open(const std::string& path, std::string* error)
    {
        // SQLite normally hands back a handle even when opening fails, so the message can be read
        // from it and the destructor still closes it. Read-only mode also means a missing file is
        // not created.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            *error = "cannot open database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
            return false;
        }
        return true;
    }
    bool Tables(std::vector<std::string>* names, std::string* error)
    {
        std::vector<Row> rows;
        // Order matters here: LoadModel takes the first FUNCODE table of this list when no version
        // is asked for.
        if (!Query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", &rows, error))
            return false;
        for (auto& r : rows)
            names->push_back(r.empty() ? std::string() : r[0]);
        return true;
    }
    // The statement is always text of our own; table names are taken from sqlite_master only.
    bool Query(const std::string& sql, std::vector<Row>* rows, std::string* error)
    {
        // A failed prepare leaves this null, so the error return below has nothing to finalize.
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            *error = std::string("database query failed: ") + sqlite3_errmsg(db_);
            return false;
        }
        int rc;
        // Rows are appended to *rows without clearing it, so a caller that reuses its vector must
        // empty it first. The loop ends on SQLITE_DONE or on an error code, told apart after the
        // statement is released.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            const int n = sqlite3_column_count(st);
            for (int i = 0; i < n; ++i) {
                // The text belongs to the statement and lasts only until the next step, hence the
                // copy into the row.
                const unsigned char* t = sqlite3_column_text(st, i);
                r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
            }
            rows->push_back(std::move(r));
        }
        // Finalized on success and failure alike, because sqlite3_close refuses to close a
        // connection that still has an open statement.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            *error = std::string("database read failed: ") + sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

private:
    sqlite3* db_ = nullptr;
};

// A row shorter than expected reads as if it had empty cells. The shared static string gives the
// returned reference something lasting to point to.
const std::string& Cell(const Row& r, size_t i)
{
    static const std::string empty;
    return i < r.size() ? r[i] : empty;
}

// Yields 0 for text without a leading number and for one that overflows int, since from_chars then
// leaves v alone. Trailing text is ignored, so "12abc" gives 12.
int Int(const std::string& s)
{
    // Leading blanks, a sign and digits, as the tables are read everywhere else.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    int v = 0;
    const char* b = s.data() + i;
    // from_chars accepts a minus sign but not a plus.
    if (i < s.size() && s[i] == '+')
        ++b;
    std::from_chars(b, s.data() + s.size(), v);
    return v;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Strip(const std::string& s)
{
    std::string o;
    for (char c : s)
        if (c != ' ' && c != '\t')
            o += c;
    return o;
}

// Parses a limit cell as a parameter code or a scaled number. A number is stored in raw units:
// "50.5" at scale 10 gives 505. The sign of the scale is dropped and 0 counts as 1. False means
// the cell holds neither, which LoadModel records as "no limit".
bool ParseLimit(const std::string& cell, int scale, Limit* out)
{
    const std::string t = Strip(cell);
    if (t.empty())
        return false;
    if (t[0] == 'P' || t[0] == 'p') {
        // The dot must stand at position 2 or 3, so one or two group digits are accepted.
        const size_t dot = t.find('.');
        if (dot == std::string::npos || dot < 2 || dot > 3)
            return false;
        // Group digits as the tables write them: P5.03 is group 5, P14.02 group 14.
        const int h1 = Hex(t[1]);
        const int h2 = dot == 3 ? Hex(t[2]) : 0;
        if (h1 < 0 || h2 < 0)
            return false;
        // Digits may be letters: "PA.01" gives group 10, and so does "P0A.01". LoadModel computes
        // the group from its heading rows by the same formula, and the two must agree for Find to
        // match.
        const int g = dot == 3 ? h1 * 10 + h2 : h1;
        out->isParam = true;
        out->group = g;
        out->index = Int(t.substr(dot + 1));
        return true;
    }
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ec != std::errc())
        return false;
    out->isParam = false;
    out->value = static_cast<int>(std::llround(d * std::abs(scale == 0 ? 1 : scale)));
    return true;
}

// Drops the dots so that "1.00" matches the "100" in FUNCODE_100.
std::string VersionKey(const std::string& v)
{
    std::string o;
    for (char c : v)
        if (c != '.')
            o += c;
    return o;
}

// Skips blanks and plus signs, which from_chars does not accept; text without a number gives 0.
double LeadingDouble(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '+'))
        ++i;
    double d = 0;
    std::from_chars(s.data() + i, s.data() + s.size(), d);
    return d;
}

// The terms of a signal's conversion, as the tables write them: the rated value for kinds 1 and
// 3 ("537.4"), parameter codes with an optional factor for the others ("P02.05*0.1 P02.02"), of
// which the first is the one a receiver uses.
void ParseConversionTerm(const std::string& text, SignalItem* s)
{
    // For "P02.05*0.1 P02.02" the first word is "P02.05*0.1", giving group 2, index 5 and factor
    // 0.1. Text that does not start with a parameter code leaves the term at its defaults, group
    // and index -1.
    if (s->dataType == 1 || s->dataType == 3) {
        s->rated = LeadingDouble(text);
        return;
    }
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return;
    const std::string first = text.substr(start, text.find_first_of(" \t", start) - start);
    const size_t star = first.find('*');
    Limit code;
    if (!ParseLimit(first.substr(0, star), 1, &code) || !code.isParam)
        return;
    s->termGroup = code.group;
    s->termIndex = code.index;
    if (star != std::string::npos)
        s->termFactor = LeadingDouble(first.substr(star + 1));
}

// Appends the rows of one signal table to *out. A database without that table is accepted and
// leaves *out as it was.
bool LoadSignals(Db& db, const std::vector<std::string>& tables, const char* name, std::vector<SignalItem>* out,
                 std::string* error)
{
    if (std::find(tables.begin(), tables.end(), name) == tables.end())
        return true;
    std::vector<Row> rows;
    if (!db.Query(std::string("SELECT * FROM \"") + name + "\" ORDER BY rowid", &rows, error))
        return false;
    for (const Row& r : rows) {
        SignalItem s;
        s.sigCode = Int(Cell(r, 0));
        s.sigControlCode = Int(Cell(r, 1));
        s.name = Cell(r, 2);
        s.unitScale = Int(Cell(r, 3));
        s.sigType = Int(Cell(r, 8));
        s.bitIndex = Int(Cell(r, 10));
        s.dataType = Int(Cell(r, 11));
        ParseConversionTerm(Cell(r, 12), &s);
        out->push_back(s);
    }
    return true;
}

} // namespace

// Returns the first match as a pointer into params, so it is valid only while that vector is not
// changed.
const Param* SimModel::Find(int group, int index) const
{
    for (const Param& p : params)
        if (p.group == group && p.index == index)
            return &p;
    return nullptr;
}

// Parameters of the extra group cannot be reached this way: they carry group -1, and ParseLimit
// rejects codes that would give a negative group.
const Param* SimModel::FindCode(const std::string& code) const
{
    Limit l;
    if (!ParseLimit(code, 1, &l) || !l.isParam)
        return nullptr;
    return Find(l.group, l.index);
}

const AlarmItem* SimModel::FindAlarm(int faultNum) const
{
    for (const AlarmItem& a : alarms)
        if (a.faultNum == faultNum)
            return &a;
    return nullptr;
}

bool TextToRaw(const std::string& text, int scale, uint16_t* raw)
{
    const std::string t = Strip(text);
    // Hexadecimal text is taken as the raw word itself, and the scale is not applied.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        unsigned v = 0;
        const auto r = std::from_chars(t.data() + 2, t.data() + t.size(), v, 16);
        if (r.ec != std::errc() || v > 0xFFFF)
            return false;
        *raw = static_cast<uint16_t>(v);
        return true;
    }
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ec != std::errc())
        return false;
    // The sign of the scale only marks signedness, so its magnitude is used: "-1.5" at scale -10
    // gives -15, stored as 65521.
    const long long v = std::llround(d * std::abs(scale == 0 ? 1 : scale));
    // Both the signed and the unsigned 16-bit range pass, because the caller may mean either
    // reading of the word.
    if (v < -32768 || v > 65535)
        return false;
    *raw = static_cast<uint16_t>(v);
    return true;
}

uint16_t DefaultRaw(const Param& p)
{
    uint16_t raw = 0;
    if (TextToRaw(p.defaultText, p.scale, &raw))
        return raw;
    // The limit is already in raw units, so no scale is applied; a negative one becomes its two's
    // complement, -300 giving 65236.
    if (p.hasMin && !p.minLimit.isParam)
        return static_cast<uint16_t>(p.minLimit.value);
    return 0;
}

bool LoadModelList(const std::string& folder, std::vector<ModelRow>* rows, std::string* error)
{
    Db db;
    const std::string path = (fs::path(folder) / "MACHINE_LIST.kxdb").string();
    if (!fs::exists(path)) {
        *error = "model list not found: " + path;
        return false;
    }
    if (!db.Open(path, error))
        return false;
    std::vector<Row> cells;
    if (!db.Query("SELECT * FROM MACHINE_LIST ORDER BY rowid", &cells, error))
        return false;
    for (const Row& r : cells) {
        ModelRow m;
        m.machineName = Cell(r, 0);
        // The pointers follow the column order of MACHINE_LIST after the name, so entry i takes
        // cell i + 1. A new column means changing both this list and the loop count.
        int* f[] = {&m.ethAddr,      &m.comAddr,   &m.controlAddr,  &m.faultType,     &m.statusType,
                    &m.factoryGroup, &m.pswAddr,   &m.pswFaultCode, &m.faultPosition, &m.faultStartAddr,
                    &m.faultCount,   &m.controlID, &m.machineCode,  &m.pswInput};
        for (size_t i = 0; i < 14; ++i)
            *f[i] = Int(Cell(r, i + 1));
        rows->push_back(m);
    }
    return true;
}

// Splits the file name at its first underscore: "EN_M1.kxdb" serves language "EN" and model "M1".
// The model must match exactly, but the language only has to be a prefix, so "EN2_M1" also matches
// "EN". An unreadable folder gives no hits and so an empty result.
std::string FindModelFile(const std::string& folder, const std::string& language, const std::string& model)
{
    std::error_code ec;
    std::vector<std::string> hits;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".kxdb")
            continue;
        const std::string stem = e.path().stem().string();
        const size_t us = stem.find('_');
        if (us == std::string::npos || stem.substr(us + 1) != model)
            continue;
        if (stem.compare(0, language.size(), language) != 0)
            continue;
        hits.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting makes the choice between several matches repeatable.
    std::sort(hits.begin(), hits.end());
    return hits.empty() ? std::string() : hits.front();
}

bool ListVersions(const std::string& file, std::vector<std::string>* versions, std::string* error)
{
    Db db;
    if (!db.Open(file, error))
        return false;
    std::vector<std::string> tables;
    if (!db.Tables(&tables, error))
        return false;
    for (const auto& t : tables) {
        // A single blank stands for the table without a version suffix, the same mark LoadModel
        // stores in out->version.
        if (t == "FUNCODE")
            versions->push_back(" ");
        else if (t.rfind("FUNCODE_", 0) == 0)
            versions->push_back(t.substr(8));
    }
    return true;
}

// Appends to *out and fills it step by step, so pass a fresh SimModel and discard it when the
// result is false.
bool LoadModel(const std::string& folder, const std::string& language, const std::string& model,
               const std::string& version, SimModel* out, std::string* error)
{
    std::vector<ModelRow> rows;
    if (!LoadModelList(folder, &rows, error))
        return false;
    auto it = std::find_if(rows.begin(), rows.end(), [&](const ModelRow& r) { return r.machineName == model; });
    if (it == rows.end()) {
        *error = "model " + model + " is not in the model list";
        return false;
    }
    out->row = *it;
    out->databaseFile = FindModelFile(folder, language, model);
    if (out->databaseFile.empty()) {
        *error = "no " + language + " database of model " + model + " in " + folder;
        return false;
    }
    Db db;
    if (!db.Open(out->databaseFile, error))
        return false;
    std::vector<std::string> tables;
    if (!db.Tables(&tables, error))
        return false;

    std::string table;
    const std::string key = VersionKey(version);
    for (const auto& t : tables) {
        const bool isFun = t == "FUNCODE" || t.rfind("FUNCODE_", 0) == 0;
        if (!isFun)
            continue;
        const std::string v = t == "FUNCODE" ? std::string() : t.substr(8);
        // An empty key takes the first function-code table. The table without suffix has an empty
        // v, so a non-empty key cannot select it.
        if (key.empty() || v == key) {
            table = t;
            out->version = t == "FUNCODE" ? " " : v;
            break;
        }
    }
    if (table.empty()) {
        *error = "model " + model + " has no function-code version " + version;
        return false;
    }

    std::vector<Row> cells;
    if (!db.Query("SELECT * FROM \"" + table + "\" ORDER BY rowid", &cells, error))
        return false;
    // The table is a flat list in which heading rows set the state for the parameter rows after
    // them: current group, next index, and whether the extra section has begun. That is why rows
    // are read in rowid order.
    int group = 0, next = 0;
    bool extra = false;
    for (const Row& r : cells) {
        const std::string& c0 = Cell(r, 0);
        const std::string& c1 = Cell(r, 1);
        const std::string& c2 = Cell(r, 2);
        if (c0.find('/') != std::string::npos)
            continue; // continuation of the options above
        // A parameter row has a dotted code in its third cell; a row without one is a heading.
        // Each heading restarts the index, even when it changes neither the group nor the section.
        if (c2.find('.') == std::string::npos) {
            if (!c1.empty() && (c1[0] == 'P' || c1[0] == 'p') && c1.size() >= 3) {
                // "P14" gives 1 * 10 + 4 = 14.
                group = Hex(c1[1]) * 10 + Hex(c1[2]);
                extra = false;
            } else if (!c0.empty() && c1.empty()) {
                extra = true; // the section of registers found by address
            }
            next = 0;
            continue;
        }
        Param p;
        p.group = extra ? -1 : group;
        // The index is the row's place under its heading and is not read from the code. Option
        // rows skipped above do not use up an index.
        p.index = next++;
        p.ethAddr = Int(c0);
        p.comAddr = Int(c1);
        p.code = c2;
        p.name = Cell(r, 3);
        p.defaultText = Cell(r, 4);
        p.scale = Int(Cell(r, 5));
        // A blank scale reads as 0. It must be settled before the limits are parsed with it below.
        if (p.scale == 0)
            p.scale = 1;
        p.writeLevel = Int(Cell(r, 6));
        p.showLevel = Int(Cell(r, 7));
        p.hasMin = ParseLimit(Cell(r, 8), p.scale, &p.minLimit);
        p.hasMax = ParseLimit(Cell(r, 9), p.scale, &p.maxLimit);
        out->params.push_back(p);
    }

    if (std::find(tables.begin(), tables.end(), "STATUS") != tables.end()) {
        // Query appends, so the function-code rows have to go first.
        cells.clear();
        if (!db.Query("SELECT * FROM STATUS ORDER BY rowid", &cells, error))
            return false;
        for (const Row& r : cells) {
            StatusItem s;
            s.position = static_cast<int>(out->status.size());
            s.ethAddr = Int(Cell(r, 1));
            s.comAddr = Int(Cell(r, 2));
            s.infoCode = Cell(r, 3);
            s.name = Cell(r, 4);
            s.scale = Int(Cell(r, 5));
            if (s.scale == 0)
                s.scale = 1;
            out->status.push_back(s);
        }
    }
    if (std::find(tables.begin(), tables.end(), "ALARM") != tables.end()) {
        cells.clear();
        if (!db.Query("SELECT * FROM ALARM ORDER BY rowid", &cells, error))
            return false;
        for (const Row& r : cells) {
            if (Cell(r, 0).find('/') != std::string::npos)
                continue;
            out->alarms.push_back({Int(Cell(r, 0)), Cell(r, 1), Cell(r, 2)});
        }
    }
    return LoadSignals(db, tables, "ETHSIGNAL", &out->ethSignals, error) &&
           LoadSignals(db, tables, "COMSIGNAL", &out->comSignals, error);
}

} // namespace drivesim
