// The oscilloscope's settings values: what they start with, what a reset to the defaults gives,
// and the record folder read on another thread while the user interface thread sets it.
#include "SoftSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The values are one 24-bit number with red in the lowest byte, so the blue RGB(0, 0, 255) reads
// 0xFF0000.
void ExpectDefaults()
{
    EXPECT_EQ(GetOsciColor1(), 0xFFFFFFu); // RGB(255, 255, 255)
    EXPECT_EQ(GetOsciColor2(), 0xE6E6E6u); // RGB(230, 230, 230)
    EXPECT_EQ(GetOsciColor3(), 0x000000u); // RGB(0, 0, 0)
    EXPECT_EQ(GetOsciColor4(), 0xFF0000u); // RGB(0, 0, 255)
    EXPECT_EQ(GetOsciColor5(), 0xC8C8C8u); // RGB(200, 200, 200)
    EXPECT_FALSE(GetOsciAutoSave());
}

} // namespace

TEST(OsciSettings, StartWithTheDefaultsAndAResetGivesThemAgainWithTheProjectFolder)
{
    // The settings are shared by the whole process, so this holds only while no earlier test has
    // set them.
    ExpectDefaults();
    EXPECT_TRUE(GetOsciSavePath().isEmpty());

    // Each colour differs from its default and from the others, so a setter that wrote the wrong
    // one would show.
    SetOsciColor1(0x00000A);
    SetOsciColor2(1);
    SetOsciColor3(2);
    SetOsciColor4(3);
    SetOsciColor5(4);
    SetOsciAutoSave(true);
    SetOsciSavePath(QStringLiteral("/records"));
    EXPECT_EQ(GetOsciColor1(), 0x00000Au);
    EXPECT_EQ(GetOsciColor2(), 1u);
    EXPECT_EQ(GetOsciColor3(), 2u);
    EXPECT_EQ(GetOsciColor4(), 3u);
    EXPECT_EQ(GetOsciColor5(), 4u);
    EXPECT_TRUE(GetOsciAutoSave());
    EXPECT_EQ(GetOsciSavePath(), QStringLiteral("/records"));

    // The folder is the one value that does not return to its empty start: it becomes the
    // argument.
    ResetOsciSettings(QStringLiteral("/projects/Plant"));
    ExpectDefaults();
    EXPECT_EQ(GetOsciSavePath(), QStringLiteral("/projects/Plant"));
}

TEST(OsciSettings, TheStreamThreadReadsTheRecordFolderWhileTheUiThreadSetsIt)
{
    const QString a = QStringLiteral("/records/a");
    const QString b = QStringLiteral("/records/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb");
    // Set before the reader starts, since a folder left by the test above would count as torn.
    SetOsciSavePath(a);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const QString folder = GetOsciSavePath();
            // The two paths differ in length and text, so a mixture of them equals neither.
            if (folder != a && folder != b)
                ++torn;
            (void)GetOsciAutoSave();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // Even steps set b and true, odd ones a and false; the last, 19999, leaves a and false.
        SetOsciSavePath(i % 2 ? a : b);
        SetOsciAutoSave(i % 2 == 0);
    }
    // Without this the reader never leaves its loop and the join would wait forever.
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
