// Damaged database files through the loader: every file ends with a result, loaded or refused,
// never a crash or a hang, and the files themselves are never changed. A file reported as loaded
// must really read whole: the loader may not hide an error SQLite gives on it.

#include "KXLoadData.h"
#include "Mutations.h"
#include "TestDatabases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

namespace {

using namespace kxtest;
using mutate::Bytes;

constexpr const char* kLoaded = "IDS_CDlgloadResult_str12";

std::string Golden(const TempDir& dir)
{
    const std::string path = dir.file("golden.kxdb");
    std::vector<std::string> statements = {
        "PRAGMA page_size=512",
        "CREATE TABLE FunCode (code TEXT, name TEXT, value INT, unit TEXT)",
        "CREATE TABLE Fault (no INT, text TEXT)",
        "CREATE INDEX FaultNo ON Fault(no)",
    };
    for (int i = 0; i < 40; ++i)
        statements.push_back("INSERT INTO FunCode VALUES ('P0-" + std::to_string(i) + "', 'Name " + std::to_string(i) +
                             "', " + std::to_string(i * 37) + ", 'Hz')");
    for (int i = 0; i < 12; ++i)
        statements.push_back("INSERT INTO Fault VALUES (" + std::to_string(i) + ", 'Fault text " + std::to_string(i) +
                             "')");
    // The page size is set in the connection that creates the first table: small pages make a
    // small file of several b-tree pages.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string script = "PRAGMA page_size=512; BEGIN;";
    for (std::size_t i = 1; i < statements.size(); ++i)
        script += statements[i] + ";";
    script += "COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
    return ReadFile(path);
}

// Reads every table of the file with SQLite directly; false on any error.
bool ReadsWhole(const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_ROW;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(st, 0);
        tables.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    for (const auto& t : tables) {
        std::string quoted = "\"";
        for (char c : t)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT * FROM " + quoted).c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ok = false;
            sqlite3_finalize(st);
            continue;
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE)
            ok = false;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

std::vector<mutate::Mutant> DatabaseMutants(const std::string& golden)
{
    const Bytes g(golden.begin(), golden.end());
    const std::size_t page = 512;
    std::vector<mutate::Mutant> out;
    // Truncation: every length inside the header and the first b-tree page header, then every
    // 7th byte of the first two pages, then every 64 bytes.
    for (std::size_t len = 0; len < g.size(); len += len < 112 ? 1 : len < 2 * page ? 7 : 64)
        out.push_back({"truncate to " + std::to_string(len), Bytes(g.begin(), g.begin() + static_cast<long>(len))});
    // Every bit of the header fields SQLite reads (page size, versions, reserved space, payload
    // fractions, counters, page count, free list, schema cookie and format, encoding); every
    // other header byte set to 0xFF.
    for (std::size_t i = 0; i < 100; ++i) {
        const bool read = (i >= 16 && i < 32) || (i >= 40 && i < 60);
        for (int bit = 0; bit < (read ? 8 : 1); ++bit) {
            Bytes b = g;
            b[i] = read ? static_cast<std::uint8_t>(b[i] ^ (1u << bit)) : std::uint8_t{0xFF};
            out.push_back(
                {"header byte " + std::to_string(i) + (read ? " flip bit " + std::to_string(bit) : " = 255"), b});
        }
    }
    // Whole pages zeroed, filled with 0xFF or random bytes; a page copied over another.
    std::mt19937 rng(0x5EED);
    const std::size_t pages = g.size() / page;
    for (std::size_t p = 0; p < pages; ++p) {
        for (int fill : {0x00, 0xFF, -1}) {
            Bytes b = g;
            for (std::size_t i = p * page + (p == 0 ? 100 : 0); i < (p + 1) * page; ++i)
                b[i] = static_cast<std::uint8_t>(fill < 0 ? rng() : static_cast<unsigned>(fill));
            out.push_back({"page " + std::to_string(p + 1) + " filled " + std::to_string(fill), b});
        }
        if (p + 1 < pages) {
            Bytes b = g;
            std::copy(g.begin() + static_cast<long>((p + 1) * page), g.begin() + static_cast<long>((p + 2) * page),
                      b.begin() + static_cast<long>(p * page) + (p == 0 ? 100 : 0));
            out.push_back({"page " + std::to_string(p + 2) + " over page " + std::to_string(p + 1), b});
        }
        // Page headers and cell pointers: the bytes a b-tree walk trusts.
        const std::size_t head = p * page + (p == 0 ? 100 : 0);
        for (std::size_t i = head; i < head + 12 && i < g.size(); ++i)
            for (std::uint8_t v : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
                Bytes b = g;
                b[i] = v;
                out.push_back({"page " + std::to_string(p + 1) + " byte " + std::to_string(i - p * page) + " = " +
                                   std::to_string(v),
                               b});
            }
    }
    // Random damage anywhere.
    for (auto& m : mutate::Mutants(g, 0xDB, 300))
        if (m.what.rfind("random", 0) == 0)
            out.push_back(std::move(m));
    for (int c = 0; c < 300; ++c) {
        Bytes b = g;
        const std::size_t i = rng() % b.size();
        b[i] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        out.push_back({"flip byte " + std::to_string(i), b});
    }
    return out;
}

TEST(DamagedDatabase, EveryMutantEndsWithAResultAndStaysAsItWas)
{
    TempDir dir;
    const std::string golden = Golden(dir);
    ASSERT_GT(golden.size(), 1024u);
    ASSERT_TRUE(ReadsWhole(dir.file("golden.kxdb")));
    const auto mutants = DatabaseMutants(golden);
    int loaded = 0;
    int refused = 0;
    for (std::size_t first = 0; first < mutants.size(); first += CKXLoadData::kMaxFiles) {
        const std::size_t count = std::min<std::size_t>(CKXLoadData::kMaxFiles, mutants.size() - first);
        std::vector<std::string> paths;
        for (std::size_t k = 0; k < count; ++k) {
            paths.push_back(dir.file("m" + std::to_string(first + k) + ".kxdb"));
            const Bytes& b = mutants[first + k].bytes;
            WriteFile(paths.back(), std::string(b.begin(), b.end()));
        }
        CKXLoadData loader;
        Recorder rec;
        ASSERT_TRUE(LoadFiles(loader, rec, paths)) << "a load did not end";
        for (std::size_t k = 0; k < count; ++k) {
            const auto& m = mutants[first + k];
            SCOPED_TRACE(m.what);
            const tagLoadResult r = loader.getResult(static_cast<int>(k));
            EXPECT_EQ(r.szPath, paths[k]);
            EXPECT_FALSE(r.szMessage.empty());
            if (r.bSuccess) {
                ++loaded;
                EXPECT_EQ(r.szMessage, kLoaded);
                EXPECT_TRUE(ReadsWhole(paths[k])) << "reported loaded, but SQLite cannot read it whole";
            } else {
                ++refused;
                EXPECT_NE(r.szMessage, kLoaded);
            }
            const std::string after = ReadFile(paths[k]);
            EXPECT_TRUE(after == std::string(m.bytes.begin(), m.bytes.end())) << "the file was changed";
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
