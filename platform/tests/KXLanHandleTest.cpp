/*
 * Checks how the language handler lists languages, loads one and finds its texts, against a small
 * language folder written anew for each test. InitLanguage reads the list first; LoadLanguage then
 * picks a language by code, or from the settings when the code is empty, and LoadIniString looks
 * texts up with English filling the gaps. Failures are read back through LastError and
 * CurrentLanguage. The last test carries the texts on to the widgets of a real dialog and needs a
 * QApplication, which it creates on demand.
 */
#include "KXLanHandle.h"
#include "TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A language folder of our own: English and Chinese, where Chinese lacks one key.
class LanHandle : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir / "Language");
        // Two traps stand in the list: a code with a path in it, and FR in a section other than
        // [Language]. Neither may be offered as a language.
        WriteFile(dir / "Language" / "language.ini",
                  "; list\n[Language]\nEN=English\nCN=简体中文\n../evil=Bad code\n[Other]\nFR=Français\n");
        // The odd lines serve single cases further down: a key in other case with blanks around
        // the '=', a second text for IDS_Test_str1, escapes, and a text that holds a '=' itself.
        WriteFile(dir / "Language" / "EN.lng", "; English\n"
                                               "IDS_SoftTitle=Kivora\n"
                                               "IDS_SoftVersion=V1.0.0\n"
                                               "IDS_Test_str1=Hello\n"
                                               "ids_Test_str2 =  Two words  \n"
                                               "IDS_Test_Only_English=English only\n"
                                               "IDS_Test_Order=%2 of %1\n"
                                               "IDS_Test_Printf=%s and %n then %1\n"
                                               "IDS_Test_Escapes=a\\nb\\tc\\\\n\\x\n"
                                               "IDS_Test_Blank= State:\\s \n"
                                               "IDS_Test_Equals=x=y\n"
                                               "IDS_Test_str1=duplicate ignored\n"
                                               "IDD416_Title=Settings\n"
                                               "IDD416_1181=Serial\n"
                                               "IDD416_1195=Ethernet\n"
                                               "IDD416_1138=Reconnect\n"
                                               "IDD416_1=OK\n");
        WriteFile(dir / "Language" / "CN.lng", "\xEF\xBB\xBFIDS_SoftTitle=Kivora\r\n"
                                               "IDS_Test_str1=你好\r\n"
                                               "IDS_Test_Order=%1 的 %2\r\n"
                                               "IDD416_Title=设置\r\n"
                                               "IDD416_1181=串口\r\n");
        // Names CN on purpose: it is second in the list, so a handler that ignored the settings
        // and took the first language would be noticed.
        WriteFile(dir / "setting.ini", "[Setting]\nLanguage=CN\n");
    }

    bool Init() { return lan.InitLanguage(Q(dir / "Language" / "language.ini")); }
    // An empty code means the language named in setting.ini. No result comes back here, so tests
    // look at CurrentLanguage or LastError afterwards.
    void Load(const QString& code) { lan.LoadLanguage(Q(dir / "setting.ini"), Q(dir.path()) + u'/', code); }

    TempDir dir;
    CKXLanHandle lan;
};

TEST_F(LanHandle, ListsTheLanguagesOfTheList)
{
    ASSERT_TRUE(Init()) << lan.LastError().toStdString();
    ASSERT_EQ(lan.LanguageCount(), 2); // a code that is no plain name and other sections are left out
    EXPECT_EQ(lan.GetLanaugeByIndex(0)->strCode, u"EN");
    EXPECT_EQ(lan.GetLanaugeByIndex(0)->strName, u"English");
    EXPECT_EQ(lan.GetLanaugeByIndex(1)->strCode, u"CN");
    EXPECT_EQ(lan.GetLanaugeByIndex(1)->strName, u"简体中文");
    // Indexes run from 0 to LanguageCount() - 1; one past the end and a negative one both give
    // null.
    EXPECT_EQ(lan.GetLanaugeByIndex(2), nullptr);
    EXPECT_EQ(lan.GetLanaugeByIndex(-1), nullptr);
    // Reading the list loads no language: there is no current one yet, and a lookup gives an empty
    // string.
    EXPECT_EQ(lan.CurrentLanguage(), nullptr);
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_str1")), QString());
}

TEST_F(LanHandle, StartsInTheLanguageOfTheSettingsAndSwitches)
{
    ASSERT_TRUE(Init());
    Load(QString());
    ASSERT_NE(lan.CurrentLanguage(), nullptr);
    EXPECT_EQ(lan.CurrentLanguage()->strCode, u"CN");
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_str1")), u"你好");
    // The code passed in wins over setting.ini, which still says CN.
    Load(QStringLiteral("EN"));
    EXPECT_EQ(lan.CurrentLanguage()->strCode, u"EN");
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_str1")), u"Hello");
}

TEST_F(LanHandle, WithoutAStoredLanguageTakesTheFirstOfTheList)
{
    // Replaces the file from SetUp with one that has the section but no Language entry, so the
    // choice falls to EN, the first in the list.
    WriteFile(dir / "setting.ini", "[Setting]\nCOM-RETRY=3\n");
    ASSERT_TRUE(Init());
    Load(QString());
    ASSERT_NE(lan.CurrentLanguage(), nullptr);
    EXPECT_EQ(lan.CurrentLanguage()->strCode, u"EN");
}

// The expected text is UTF-16, which lets one table hold both the English and the Chinese texts.
struct TextCase {
    const char* language;
    const char* key;
    const char16_t* expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.language << " " << c.key; }

class LanHandleTexts : public LanHandle, public ::testing::WithParamInterface<TextCase> {};

TEST_P(LanHandleTexts, FindsTheTextOfAKey)
{
    ASSERT_TRUE(Init());
    Load(QString::fromLatin1(GetParam().language));
    EXPECT_EQ(lan.LoadIniString(QString::fromLatin1(GetParam().key)), QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LanHandleTexts,
    ::testing::Values(TextCase{"EN", "IDS_Test_str1", u"Hello"},            // the first text of a key counts
                      TextCase{"EN", "ids_test_STR1", u"Hello"},            // keys ignore case
                      TextCase{"EN", "IDS_Test_str2", u"Two words"},        // blanks trimmed
                      TextCase{"EN", "IDS_Test_Escapes", u"a\nb\tc\\n\\x"}, // escapes
                      TextCase{"EN", "IDS_Test_Blank", u"State: "},         // an escaped blank ends it
                      TextCase{"EN", "IDS_Test_Equals", u"x=y"},            // text after the first '='
                      TextCase{"EN", "IDS_Test_Missing", u""},              // unknown key: empty
                      TextCase{"EN", " IDS_Test_str1", u"Hello"},           // the loader's keys may lead with a blank
                      TextCase{"CN", "IDS_TEST_STR1", u"你好"},             // CRLF and BOM
                      TextCase{"CN", "IDS_Test_Only_English", u"English only"} // English fills gaps
                      ));

TEST_F(LanHandle, HasStringTellsOwnTextsFromTheFallback)
{
    ASSERT_TRUE(Init());
    // CN lacks IDS_Test_Only_English. LoadIniString would still give the English text, so
    // HasString is the way to tell the two apart.
    Load(QStringLiteral("CN"));
    EXPECT_TRUE(lan.HasString(QStringLiteral("ids_test_str1")));
    EXPECT_FALSE(lan.HasString(QStringLiteral("IDS_Test_Only_English")));
}

TEST_F(LanHandle, PlaceholdersAreFilledByPosition)
{
    ASSERT_TRUE(Init());
    Load(QStringLiteral("EN"));
    // QString::arg fills the lowest-numbered marker left, so "P01" goes to %1 and 7 to %2 wherever
    // they stand. The same calls thus give "7 of P01" in English and the reverse order in Chinese.
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_Order")).arg(QStringLiteral("P01")).arg(7), u"7 of P01");
    Load(QStringLiteral("CN"));
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_Order")).arg(QStringLiteral("P01")).arg(7), u"P01 的 7");
    // A translator's printf format is shown as it stands instead of reading arguments that are not there.
    Load(QStringLiteral("EN"));
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_Printf")).arg(3), u"%s and %n then 3");
}

TEST_F(LanHandle, TitleAndVersion)
{
    ASSERT_TRUE(Init());
    EXPECT_EQ(lan.GetSoftTitle(), u"Kivora"); // known before any language is loaded
    Load(QStringLiteral("EN"));
    EXPECT_EQ(lan.GetSoftTitle(), u"Kivora");
    EXPECT_EQ(lan.GetSoftVersion(), u"V1.0.0");
}

TEST_F(LanHandle, SettingsPathIsKept)
{
    lan.SetSettingIniPathName(QStringLiteral("/opt/kivora/setting.ini"));
    EXPECT_EQ(lan.GetSettingIniPathName(), u"/opt/kivora/setting.ini");
}

TEST_F(LanHandle, FailedLoadsLeaveTheLanguageThatWasLoaded)
{
    ASSERT_TRUE(Init());
    Load(QStringLiteral("FR")); // not in the list
    // No language had been loaded before, so there is none to keep and the current one stays null.
    EXPECT_EQ(lan.CurrentLanguage(), nullptr);
    EXPECT_FALSE(lan.LastError().isEmpty());

    Load(QStringLiteral("EN"));
    // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte. CN is in the list, so this
    // load fails over the content of its file and not over its code.
    WriteFile(dir / "Language" / "CN.lng", "IDS_Test_str1=\xC3\x28\n"); // not UTF-8
    Load(QStringLiteral("CN"));
    EXPECT_FALSE(lan.LastError().isEmpty());
    ASSERT_NE(lan.CurrentLanguage(), nullptr);
    EXPECT_EQ(lan.CurrentLanguage()->strCode, u"EN");
    // The texts must survive as well as the code: a load that emptied the table before checking
    // the new file would fail here.
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_str1")), u"Hello");

    // The third way to fail: a language in the list whose file is gone.
    std::filesystem::remove(dir / "Language" / "CN.lng");
    Load(QStringLiteral("CN"));
    EXPECT_EQ(lan.CurrentLanguage()->strCode, u"EN");
}

TEST_F(LanHandle, MissingOrEmptyListIsAnError)
{
    EXPECT_FALSE(lan.InitLanguage(Q(dir / "Language" / "none.ini")));
    EXPECT_FALSE(lan.LastError().isEmpty());
    // A list that can be read but names no language counts as a failure too, and a load after it
    // must leave the current language null.
    WriteFile(dir / "Language" / "language.ini", "; nothing\n[Language]\n");
    EXPECT_FALSE(Init());
    EXPECT_EQ(lan.LanguageCount(), 0);
    Load(QString());
    EXPECT_EQ(lan.CurrentLanguage(), nullptr);
}

TEST_F(LanHandle, ReleaseForgetsTheTexts)
{
    ASSERT_TRUE(Init());
    Load(QStringLiteral("EN"));
    lan.ReleaseLanguage();
    EXPECT_EQ(lan.CurrentLanguage(), nullptr);
    EXPECT_EQ(lan.LoadIniString(QStringLiteral("IDS_Test_str1")), QString());
}

// Creates the application on the first call and hands back the same one later, as Qt allows just
// one at a time.
QApplication& App()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static like the application itself. The name is a writable array because argv takes char*,
    // not const char*.
    static int argc = 1;
    static char name[] = "lanhandle_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST_F(LanHandle, RelabelsADialogByItsControlIds)
{
    // Must come before the first widget, which Qt does not allow without a QApplication.
    App();
    ASSERT_TRUE(Init());
    Load(QStringLiteral("CN"));

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* serial = new QGroupBox(QStringLiteral("group"));
    // The ctrlId property ties a widget to its text: dialog 416 and control 1181 give the key
    // IDD416_1181. The window title comes from IDD416_Title.
    serial->setProperty("ctrlId", 1181);
    auto* ethernet = new QGroupBox(QStringLiteral("group"));
    ethernet->setProperty("ctrlId", 1195);
    auto* inner = new QVBoxLayout(ethernet);
    auto* reconnect = new QCheckBox(QStringLiteral("check")); // nested inside a group box
    reconnect->setProperty("ctrlId", 1138);
    // Makes the check box a child of the group box and not of the dialog, so relabelling has to go
    // down through nested widgets to reach it.
    inner->addWidget(reconnect);
    auto* ok = new QPushButton(QStringLiteral("button"));
    ok->setProperty("ctrlId", 1);
    // Neither language file has a text for 9999; the label must then keep its own text and not be
    // blanked by the empty lookup.
    auto* noKey = new QLabel(QStringLiteral("keeps its text"));
    noKey->setProperty("ctrlId", 9999);
    auto* noId = new QLabel(QStringLiteral("no id"));
    for (QWidget* w : {static_cast<QWidget*>(serial), static_cast<QWidget*>(ethernet), static_cast<QWidget*>(ok),
                       static_cast<QWidget*>(noKey), static_cast<QWidget*>(noId)})
        layout->addWidget(w);
    dialog.show();

    lan.SetDialogStrings(&dialog, 416);

    // The text goes where the kind of widget shows it: the window title, the title of a group box,
    // the text of a button or check box.
    EXPECT_EQ(dialog.windowTitle(), u"设置");
    EXPECT_EQ(serial->title(), u"串口");
    EXPECT_EQ(ethernet->title(), u"Ethernet"); // English where Chinese has no text
    EXPECT_EQ(reconnect->text(), u"Reconnect");
    EXPECT_EQ(ok->text(), u"OK");
    EXPECT_EQ(noKey->text(), u"keeps its text");
    EXPECT_EQ(noId->text(), u"no id");
    EXPECT_FALSE(noId->property("text").toString().isEmpty());
    EXPECT_TRUE(noId->dynamicPropertyNames().isEmpty()); // nothing added to objects without an id

    lan.SetDialogStrings(nullptr, 416); // nothing to relabel, nothing breaks
}

} // namespace
