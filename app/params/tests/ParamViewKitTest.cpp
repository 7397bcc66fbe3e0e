// The shared kit of the parameter views on its own: pictures, texts of codes, cell numbers,
// versions and limits, and the picture of a row by its levels.
#include "ParamViewKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <set>

namespace {

using namespace paramkit;

TEST(ParamViewKit, RowPicturesFollowTheLevelsAndEachViewsOwnTable)
{
    // At write level 0 a no-read value of 2 gives picture 6, or plain 2 when the third argument
    // turns that picture off. Level 1 ignores the no-read value, while levels 2 and 3 share
    // pictures 4 and 5.
    const struct {
        int writeLevel, noRead;
        int editor, log; // with and without picture 6
    } cases[] = {
        {0, 0, 2, 2}, {0, 2, 6, 2}, {1, 0, 3, 3}, {1, 2, 3, 3}, {2, 0, 4, 4}, {2, 2, 5, 5}, {3, 0, 4, 4}, {3, 2, 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RowPictureOf(c.writeLevel, c.noRead), c.editor) << c.writeLevel << "/" << c.noRead;
        EXPECT_EQ(RowPictureOf(c.writeLevel, c.noRead, false), c.log) << c.writeLevel << "/" << c.noRead;
    }
    EXPECT_FALSE(IsReadOnlyLevel(0));
    EXPECT_FALSE(IsReadOnlyLevel(1));
    EXPECT_TRUE(IsReadOnlyLevel(2));
    EXPECT_TRUE(IsReadOnlyLevel(3));
}

TEST(ParamViewKit, TenDistinctSixteenPixelPictures)
{
    CImageList* list = RowImages();
    // A wrong count must end the test here, since the loop below indexes the list up to
    // kPictureCount.
    ASSERT_EQ(list->GetImageCount(), kPictureCount);
    std::set<QByteArray> seen;
    for (int i = 0; i < kPictureCount; ++i) {
        const QImage image = list->Image(i).toImage();
        EXPECT_EQ(image.size(), QSize(16, 16)) << i;
        // The byte array copies the pixels, so the set outlives each image; two equal pictures
        // would collapse into one entry and make the final size too small.
        seen.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), static_cast<int>(image.sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kPictureCount));
}

TEST(ParamViewKit, CodesCellNumbersAndVersions)
{
    EXPECT_EQ(CodeText(5, 3), "P05.03");
    EXPECT_EQ(CodeText(10, 99), "P10.99");
    // Twelve cells per letter: 24 gives letter (24 - 1) / 12 = 1, B, and number (24 - 1) % 12 + 1
    // = 12. Zero and values above 36 read "0".
    const struct {
        unsigned value;
        const char* text;
    } cells[] = {{0, "0"},    {1, "A1"},  {12, "A12"}, {13, "B1"}, {14, "B2"},
                 {24, "B12"}, {25, "C1"}, {36, "C12"}, {37, "0"},  {65535, "0"}};
    for (const auto& c : cells)
        EXPECT_EQ(CellNumberText(c.value), c.text) << c.value;
    EXPECT_TRUE(IsCellNumberParameter(9, 12));
    EXPECT_TRUE(IsCellNumberParameter(9, 31));
    EXPECT_TRUE(IsCellNumberParameter(9, 50));
    EXPECT_FALSE(IsCellNumberParameter(9, 13));
    EXPECT_FALSE(IsCellNumberParameter(8, 12));
    EXPECT_TRUE(IsVersionParameter(7, 2));
    EXPECT_TRUE(IsVersionParameter(7, 4));
    EXPECT_FALSE(IsVersionParameter(7, 5));
    // From 100.00 on, the hundreds split off as a part of their own: 10012 becomes 1, 00 and 12,
    // whereas 9912 keeps its text.
    EXPECT_EQ(VersionText("100.12", 10012), "1.00.12");
    EXPECT_EQ(VersionText("99.12", 9912), "99.12");
    EXPECT_EQ(VersionText("655.35", 65535), "6.55.35");
}

TEST(ParamViewKit, HexadecimalLimitsAndTextsThatAreNoNumber)
{
    // Only show level 2 turns whole numbers into four upper-case hexadecimal digits, so 1023
    // becomes 0x03FF; parameter codes, words, decimals and empty text pass through unchanged.
    const struct {
        const char* text;
        int showLevel;
        const char* shown;
    } cases[] = {
        {"0", 2, "0x0000"},      {"65535", 2, "0xFFFF"},  {"1023", 2, "0x03FF"},       {"0x03FF", 2, "0x03FF"},
        {"0xc0a8", 2, "0xC0A8"}, {"P01.05", 2, "P01.05"}, {"By model", 2, "By model"}, {"", 2, ""},
        {"1.5", 2, "1.5"},       {"65535", 1, "65535"},   {"P01.05", 1, "P01.05"},     {"3", 0, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitText(QString::fromUtf8(c.text), c.showLevel), c.shown) << c.text;
}

} // namespace
