// The small setting.ini layer: the converter's two keys among the main program's lines.
#include "SettingStore.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace trelis::test {
namespace {

TEST(SettingStore, ReadsKeysOfSectionSettingWithoutRegardToCase)
{
    TempDir dir;
    const std::string path = dir / "setting.ini";
    // The wrong-section key and the commented Data_Path both come before the real lines, so taking
    // the first textual match would fail. The wanted key also has spaces, lower case and quotes
    // around it, and only /a b/c may come back.
    WriteTextFile(path, "[Window]\r\nExcel_Path=wrong section\r\n[setting]\r\n excel_path = \"/a b/c\" \r\n"
                        ";Data_Path=commented\r\nData_Path=/out/中文\r\n");
    CIniSettingStore store(QString::fromStdString(path));
    EXPECT_EQ(store.ReadSetting("Excel_Path"), QStringLiteral("/a b/c"));
    EXPECT_EQ(store.ReadSetting("Data_Path"), QStringLiteral("/out/中文"));
    EXPECT_EQ(store.ReadSetting("Missing"), QString());
    // This file is never created: a missing file reads like a missing key, as an empty string.
    CIniSettingStore none(QString::fromStdString(dir / "none.ini"));
    EXPECT_EQ(none.ReadSetting("Excel_Path"), QString());
}

TEST(SettingStore, WritingKeepsEveryOtherLineAsItIs)
{
    struct Case {
        const char* label;
        std::string before;
        std::string after;
    };
    // CRLF files keep CRLF and LF files keep LF. An added key goes after the section's last entry,
    // before the blank line that separates it from [Window].
    const std::vector<Case> cases = {
        {"no file", "", "[Setting]\nExcel_Path=/in\n"},
        {"value replaced in place, the key as the file spells it",
         "; main program\r\n[Setting]\r\nLanguage=zh\r\nEXCEL_PATH=/old\r\nPALO=x\r\n\r\n[Window]\r\npane_0=1\r\n",
         "; main program\r\n[Setting]\r\nLanguage=zh\r\nEXCEL_PATH=/in\r\nPALO=x\r\n\r\n[Window]\r\npane_0=1\r\n"},
        {"key added at the end of its section", "[Setting]\nLanguage=zh\n\n[Window]\npane_0=1\n",
         "[Setting]\nLanguage=zh\nExcel_Path=/in\n\n[Window]\npane_0=1\n"},
        {"section added", "[Window]\npane_0=1\n", "[Window]\npane_0=1\n[Setting]\nExcel_Path=/in\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir / "setting.ini";
        // With an empty before, no file exists, so WriteSetting has to create it.
        if (!c.before.empty())
            WriteTextFile(path, c.before);
        CIniSettingStore store(QString::fromStdString(path));
        ASSERT_TRUE(store.WriteSetting("Excel_Path", "/in")) << c.label;
        EXPECT_EQ(ReadTextFile(path), c.after) << c.label;
        // The lower-case lookup must also find the line spelled EXCEL_PATH.
        EXPECT_EQ(store.ReadSetting("excel_path"), QStringLiteral("/in")) << c.label;
    }
}

TEST(SettingStore, AnUnwritableFileIsReported)
{
    TempDir dir;
    // None of the parent folders exist, so the write has to fail and return false.
    CIniSettingStore store(QString::fromStdString(dir / "no/such/folder/setting.ini"));
    EXPECT_FALSE(store.WriteSetting("Data_Path", "/x"));
}

} // namespace
} // namespace trelis::test
