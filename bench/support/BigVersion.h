// The largest parameter model a drive can have, for the benchmarks of the parameter windows: a
// VQ7400 version "9.99" of 100 groups of 100 parameters, values of every kind in turn (options,
// decimal, hexadecimal, two decimals), added to a copy of the shipped VQ7400 database.
#pragma once

#include "BenchProgram.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace benchprogram {

constexpr int kBigGroups = 100;
constexpr int kBigParams = 100;

// The table of version 9.99; parameter i of a group has write level i % writeLevels.
inline std::string BigVersionSql(int writeLevels)
{
    std::string s =
        "CREATE TABLE FUNCODE_999(ethAddr INT, comAddr INT, funCode INT, name NVARCHAR(512), defaultVal REAL, "
        "scale SAMLLINT, writeLevel TINYINT, showLevel TINYINT, minVal INT, maxVal INT, unit NVARCHAR(20), details "
        "NVARCHAR);\n";
    char line[512];
    for (int g = 0; g < kBigGroups; ++g) {
        std::snprintf(
            line, sizeof line,
            "INSERT INTO FUNCODE_999 VALUES('Function code group', 'P%02d', 'Group %d', NULL, NULL, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL);\n",
            g, g);
        s += line;
        for (int i = 0; i < kBigParams; ++i) {
            const int reg = 20000 + g * kBigParams + i;
            const int kind = i % 4; // options, decimal, hexadecimal, two decimals
            std::snprintf(line, sizeof line,
                          "INSERT INTO FUNCODE_999 VALUES('%d', '%d', 'P%02d.%02d', 'Parameter %d of group %d', '%s', "
                          "'%d', '%d', '%d', '0', '%s', '%s', '%s');\n",
                          reg, reg, g, i, i, g, kind == 2 ? "0x0010" : "1", kind == 3 ? 100 : 1, i % writeLevels,
                          kind == 0 ? 0 : (kind == 2 ? 2 : 1), kind == 2 ? "65535" : (kind == 3 ? "600" : "1000"),
                          kind == 3 ? "Hz" : "-", kind == 0 ? "0:Off\n1:On\n2:Auto" : "bench");
            s += line;
        }
    }
    s += "INSERT INTO FUNCODE_999 VALUES('Communication parameters: command registers', NULL, NULL, NULL, NULL, NULL, "
         "NULL, NULL, NULL, NULL, NULL, NULL);\n"
         "INSERT INTO FUNCODE_999 VALUES('709', '709', 'P00.00', 'Drive model code', '7400', '1', '2', '1', '0', "
         "'65535', '-', 'bench');\n";
    return s;
}

// Adds version 9.99 to the VQ7400 database at `database` (a copy the benchmark owns).
inline bool AddBigVersion(const std::filesystem::path& database, int writeLevels)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(database.string().c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::string sql = "BEGIN;\n" + BigVersionSql(writeLevels) + "COMMIT;\n";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// The program started on a folder named after `name` whose VQ7400 database gains version 9.99,
// with a project of one offline drive "big" of that version opened through the frame.
inline bool StartOnBigDrive(Program& p, const char* name, int writeLevels)
{
    return MakeFolder(p, name) && AddBigVersion(p.programDir / "Database" / "EN_VQ7400.kxdb", writeLevels) &&
           StartApp(p) && OpenProject(p, {OfflineDrive("VQ7400", "9.99", "big", 40, 1)});
}

} // namespace benchprogram
