// Texts are fetched from the database loader's worker threads while the UI thread may switch the
// language: lookups must never see a half-built table.
#include "KXLanHandle.h"
#include "TempDir.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

QString Q(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(LanHandleThreads, LookupsWhileTheLanguageSwitches)
{
    // Neither language file holds a program title, so the title the readers expect has to come
    // from somewhere other than these tables.
    TempDir dir;
    WriteFile(dir / "language.ini", "[Language]\nEN=English\nCN=中文\n");
    WriteFile(dir / "EN.lng", "IDS_A=one\nIDS_B=two\n");
    WriteFile(dir / "CN.lng", "IDS_A=一\nIDS_B=二\n");
    WriteFile(dir / "setting.ini", "[Setting]\nLanguage=EN\n");
    CKXLanHandle lan;
    ASSERT_TRUE(lan.InitLanguage(Q(dir / "language.ini")));
    // Loads a table before the readers start, so even their first lookup must find a text.
    lan.LoadLanguage(Q(dir / "setting.ini"), Q(dir.path()), QString());

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const QString a = lan.LoadIniString(QStringLiteral("ids_a"));
                // A reader cannot know which language is current, so either text passes; an empty
                // or mixed one counts as bad.
                if (a != u"one" && a != u"一")
                    ++bad;
                if (lan.GetSoftTitle() != u"Kivora")
                    ++bad;
            }
        });
    }
    // Even rounds load CN and odd ones EN, so each of the 200 calls changes the table.
    for (int i = 0; i < 200; ++i)
        lan.LoadLanguage(Q(dir / "setting.ini"), Q(dir.path()), i % 2 ? QStringLiteral("EN") : QStringLiteral("CN"));
    // Must come before the joins, since the readers loop until they see it.
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
