// Damaged setting.ini and language files: reading never crashes and never gives more than was
// asked for, a write changes no other line of a damaged file, and a language file that is not
// valid UTF-8 is refused while every valid one is read.
#include "KXLanHandle.h"
#include "Mutations.h"
#include "ProfileFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace pf = kivora::profile;
using mutate::Bytes;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes BytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s)
{
    // Each round starts at a lead byte: n becomes the length of its sequence and cp collects the
    // code point.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only begin overlong forms; 80 to BF are
        // continuation bytes and cannot lead.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            cp = c & 0x07;
        } else
            return false;
        // Must come before the loop below, which reads up to s[i + n - 1].
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            // Each further byte adds six bits: E5 8A 9F gives 5, then 0x14A, then 0x529F.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Catches what the lead byte alone lets through: E0 80 80 is 0 in three bytes, F4 90 80 80
        // is 0x110000 and ED A0 80 is the surrogate 0xD800.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

// Endings are dropped, so a last line that gains one because a key was added after it still
// compares equal.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t nl = s.find('\n', pos);
        if (nl == std::string::npos)
            nl = s.size();
        std::string line = s.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        pos = nl + 1;
    }
    return out;
}

// Every line of before but at most one stands in after, in the same order.
bool KeepsOtherLines(const std::string& before, const std::string& after)
{
    const auto a = Lines(before);
    const auto b = Lines(after);
    // j marks where the search in b goes on. A line found moves it past the match, so order
    // counts; a missing one leaves it in place. Comparing a, b, c with a, x, c leaves only b
    // missing. Added lines are not counted.
    std::size_t j = 0;
    int missing = 0;
    for (const std::string& line : a) {
        std::size_t k = j;
        while (k < b.size() && b[k] != line)
            ++k;
        if (k == b.size()) {
            ++missing;
            continue;
        }
        j = k + 1;
    }
    // The one line allowed to be missing is the one whose value the write replaced.
    return missing <= 1;
}

// Holds a byte-order mark, a comment, a quoted value, blanks around '=', an empty line and
// multi-byte text, so that damage can fall on any of these.
const std::string kSetting =
    "\xEF\xBB\xBF; Kivora settings\r\n[Setting]\r\nLanguage=EN\r\nSoftPath=\"/home/u/Kivora Projects\"\r\n"
    "\r\n[Window]\r\nWidth = 1280\r\nName=\xE5\x8F\x98\xE9\xA2\x91\xE5\x99\xA8\r\n";

TEST(DamagedProfileFile, ReadsOfMutatedSettingFiles)
{
    TempDir dir;
    int n = 0;
    for (const auto& m : mutate::Mutants(BytesOf(kSetting), 0x1A1, 500)) {
        SCOPED_TRACE(m.what);
        const auto path = dir / ("s" + std::to_string(n++) + ".ini");
        WriteFile(path, Text(m.bytes));
        for (const char* key : {"Language", "SoftPath", "Name", "Width", "Missing"}) {
            // Size 0 must give an empty text, 3 leaves two units, so that even dflt is cut to df,
            // and 260 leaves 259.
            for (std::size_t size : {std::size_t{0}, std::size_t{3}, std::size_t{260}}) {
                // The first letter picks the section: Width and Name stand under [Window], while
                // the other keys are looked up in [Setting].
                const std::string v = pf::GetPrivateProfileString(key[0] == 'W' || key[0] == 'N' ? "Window" : "Setting",
                                                                  key, "dflt", size, path);
                EXPECT_LE(pf::Utf16Length(v), size == 0 ? 0 : size - 1);
                // Stored bytes are passed through unchanged, so a valid result can be expected
                // only from a file that is valid as a whole.
                if (ValidUtf8(Text(m.bytes))) {
                    EXPECT_TRUE(ValidUtf8(v)) << "a character was cut";
                }
            }
        }
        (void)pf::ProfileToInt(pf::GetPrivateProfileString("Window", "Width", "", 260, path));
        (void)pf::HasProfileKey("Setting", "Language", path);
        EXPECT_EQ(ReadFile(path), Text(m.bytes)) << "a read changed the file";
    }
}

TEST(DamagedProfileFile, WritesIntoMutatedSettingFilesChangeOnlyTheirLine)
{
    TempDir dir;
    int n = 0;
    // Each write syncs the file to disk: a few hundred cases, chosen across the kinds of damage.
    const auto all = mutate::Mutants(BytesOf(kSetting), 0x1A2, 150);
    for (std::size_t c = 0; c < all.size(); c += 23) {
        const auto& m = all[c];
        SCOPED_TRACE(m.what);
        const auto path = dir / ("w" + std::to_string(n++) + ".ini");
        const std::string before = Text(m.bytes);
        WriteFile(path, before);
        std::string error;
        // Must succeed whatever the damage: if the header or the key no longer reads as such, it
        // is added anew.
        ASSERT_TRUE(pf::WritePrivateProfileString("Setting", "Language", "CN", path, &error)) << error;
        const std::string after = ReadFile(path);
        EXPECT_EQ(pf::GetPrivateProfileString("Setting", "Language", "", 260, path), "CN");
        EXPECT_TRUE(KeepsOtherLines(before, after)) << "before:\n" << before << "\nafter:\n" << after;
        // The most a write adds is a missing ending, the header and the key: 2 + 11 + 13 = 26
        // bytes with "\r\n".
        EXPECT_LE(after.size(), before.size() + 32);
    }
}

TEST(DamagedProfileFile, InvalidUtf8IsCountedWithoutReadingPastTheEnd)
{
    for (const Bytes& in : mutate::RandomInputs(0x1A3, 3000, 24)) {
        const std::string s = Text(in);
        const std::size_t units = pf::Utf16Length(s);
        // In UTF-8 up to three bytes make one unit and four make two, so there are never more
        // units than bytes; broken input has to keep to this too.
        EXPECT_LE(units, s.size());
        for (std::size_t max : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{5}, units}) {
            const std::string cut = pf::TruncateUtf16(s, max);
            EXPECT_LE(pf::Utf16Length(cut), max);
            // The cut text must be a plain prefix, with no byte replaced or repaired.
            EXPECT_EQ(s.compare(0, cut.size(), cut), 0);
        }
        EXPECT_EQ(pf::TruncateUtf16(s, units), s);
    }
}

// Mixes both line endings with ';' and '#' lines, escaped breaks and tabs, and characters of three
// and four bytes.
const std::string kLanguage =
    "\xEF\xBB\xBF; English\nIDS_SoftTitle=Kivora\r\nIDS_Main_str1 = Drive %1 of %2\\n\\tready\n# note\n"
    "IDS_CReadExcelConfigure_str12=\xE5\x8A\x9F\xE8\x83\xBD\xE7\xA0\x81\xE7\xBB\x84\nIDD100_Title=\xF0\x9F\x94\xA7 "
    "Tools\n";

TEST(DamagedLanguageFile, ValidUtf8IsReadAndInvalidIsRefused)
{
    TempDir dir;
    int n = 0;
    int refused = 0;
    for (const auto& m : mutate::Mutants(BytesOf(kLanguage), 0x1B1, 1500)) {
        SCOPED_TRACE(m.what);
        const auto path = dir / ("L" + std::to_string(n++) + ".lng");
        WriteFile(path, Text(m.bytes));
        QHash<QString, QString> texts;
        // A successful read must start from an empty table, so this entry has to be gone
        // afterwards.
        texts.insert(QStringLiteral("STALE"), QStringLiteral("x"));
        QString error;
        QStringList duplicates;
        const bool ok =
            CKXLanHandle::ReadLanguageFile(QString::fromStdString(path.string()), texts, error, &duplicates);
        std::string body = Text(m.bytes);
        if (body.rfind("\xEF\xBB\xBF", 0) == 0)
            body.erase(0, 3);
        // ValidUtf8 judges the same bytes separately, so the check works both ways: no valid file
        // may be refused and no invalid one accepted.
        EXPECT_EQ(ok, ValidUtf8(body));
        if (ok) {
            EXPECT_FALSE(texts.contains(QStringLiteral("STALE")));
            for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
                EXPECT_FALSE(it.key().isEmpty());
                // Keys come out in upper case whatever the file holds: IDS_SoftTitle is listed as
                // IDS_SOFTTITLE.
                EXPECT_EQ(it.key(), it.key().toUpper());
            }
        } else {
            ++refused;
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Without a single refused file, only the accepting side would have been tested.
    EXPECT_GT(refused, 0);
}

TEST(DamagedLanguageFile, HandlerKeepsTheLoadedLanguageWhenTheNewFileIsDamaged)
{
    TempDir dir;
    WriteFile(dir / "language.ini", "[Language]\nEN=English\nCN=Chinese\n");
    WriteFile(dir / "EN.lng", kLanguage);
    CKXLanHandle handler;
    ASSERT_TRUE(handler.InitLanguage(QString::fromStdString((dir / "language.ini").string())));
    handler.LoadLanguage(QString(), QString(), QStringLiteral("EN"));
    ASSERT_NE(handler.CurrentLanguage(), nullptr);
    int n = 0;
    for (const auto& m : mutate::Mutants(BytesOf(kLanguage), 0x1B2, 100)) {
        // Takes the mutants 0, 5, 10 and so on.
        if (n++ % 5 != 0)
            continue;
        SCOPED_TRACE(m.what);
        std::string body = Text(m.bytes);
        // A new file, not one rewritten in place (which some file systems flush on close).
        std::filesystem::remove(dir / "CN.lng");
        WriteFile(dir / "CN.lng", body);
        handler.LoadLanguage(QString(), QString(), QStringLiteral("CN"));
        if (body.rfind("\xEF\xBB\xBF", 0) == 0)
            body.erase(0, 3);
        ASSERT_NE(handler.CurrentLanguage(), nullptr);
        // Only invalid files are judged: one that is still valid UTF-8 may replace EN, so nothing
        // is expected of it here.
        if (!ValidUtf8(body)) {
            EXPECT_EQ(handler.CurrentLanguage()->strCode, QStringLiteral("EN"));
            EXPECT_FALSE(handler.LastError().isEmpty());
            EXPECT_EQ(handler.LoadIniString(QStringLiteral("IDS_SoftTitle")), QStringLiteral("Kivora"));
        }
        // Puts EN back, so that the next round starts from it even when the damaged CN was
        // accepted.
        handler.LoadLanguage(QString(), QString(), QStringLiteral("EN"));
    }
}

} // namespace
