// The oscilloscope's colour file in a temporary project folder: its bytes, the translation of
// 0x0A in the colour block, the folder line, and the files that are refused in favour of the
// defaults.
#include "OsciColorFile.h"
#include "SoftSettings.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace {

// The expected defaults as 0x00BBGGRR values; 0xFF0000 is therefore blue and is stored as 00 00 FF
// 00.
constexpr std::uint32_t kDefaults[5] = {0xFFFFFF, 0xE6E6E6, 0x000000, 0xFF0000, 0xC8C8C8};

// Gives each test its own temporary project folder. The settings are global to the process, so
// they are reset before and after every test; otherwise one test's colours would leak into the
// next.
class ColourFile : public ::testing::Test {
protected:
    void SetUp() override { ResetOsciSettings(QString()); }
    void TearDown() override { ResetOsciSettings(QString()); }

    QString Folder() const { return QString::fromStdString(dir.path().string()); }
    QString Path() const { return OsciColorFilePath(Folder()); }
    // Writes the given bytes straight to the colour file, past the writer under test, so line ends
    // must be spelled out as CR LF. A failed ASSERT here leaves only this helper, not the calling
    // test.
    void Store(const QByteArray& bytes)
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(bytes.size(), f.write(bytes));
    }
    QByteArray Stored() const
    {
        QFile f(Path());
        // A file that cannot be opened gives no bytes, which makes the comparison in the caller
        // fail.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void SetColours(std::uint32_t c1, std::uint32_t c2, std::uint32_t c3, std::uint32_t c4, std::uint32_t c5)
    {
        SetOsciColor1(c1);
        SetOsciColor2(c2);
        SetOsciColor3(c3);
        SetOsciColor4(c4);
        SetOsciColor5(c5);
    }
    void ExpectDefaults() const
    {
        EXPECT_EQ(kDefaults[0], GetOsciColor1());
        EXPECT_EQ(kDefaults[1], GetOsciColor2());
        EXPECT_EQ(kDefaults[2], GetOsciColor3());
        EXPECT_EQ(kDefaults[3], GetOsciColor4());
        EXPECT_EQ(kDefaults[4], GetOsciColor5());
        EXPECT_FALSE(GetOsciAutoSave());
        // The record folder is the project folder rather than empty, because a refused read passes
        // its own folder to the reset, unlike SetUp.
        EXPECT_EQ(Folder(), GetOsciSavePath());
    }

    TempDir dir;
};

// Takes int values because a braced list of char would reject constants such as 0xFF as narrowing
// where char is signed.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

TEST_F(ColourFile, TheDefaultsAreWrittenByteForByte)
{
    SetOsciSavePath(QStringLiteral("/plant/records"));
    ASSERT_TRUE(WriteOsciColorFile(Folder(), false));
    // The 20 bytes in the middle are the five default colours, low byte first. None of them is
    // 0x0A, so the block keeps its length.
    const QByteArray expected = QByteArray("ORVAOsciColorSet20140731\r\n") +
                                Bytes({0xFF, 0xFF, 0xFF, 0x00, 0xE6, 0xE6, 0xE6, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xC8, 0xC8, 0xC8, 0x00}) +
                                "FALSE\r\n/plant/records\r\n12345678\r\n";
    EXPECT_EQ(expected, Stored());
}

TEST_F(ColourFile, ALineFeedInTheColourBlockIsStoredAsCrLfAndReadBack)
{
    // The colours put 0x0A and 0x0D where the translation could go wrong. 0x0A0D0A has the bytes
    // 0A 0D 0A 00 and is stored as 0D 0A 0D 0D 0A 00; reading left to right, the 0D followed by
    // another 0D stays data. The fifth colour ends in 0A, right before the "TRUE" line.
    SetColours(0x00000A, 0x0A0D0A, 0x0D0000, 3, 0x0A000000u | 4);
    SetOsciAutoSave(true);
    SetOsciSavePath(QStringLiteral("/rec"));
    ASSERT_TRUE(WriteOsciColorFile(Folder(), true));
    const QByteArray stored = Stored();
    // sizeof counts the closing zero byte, hence the -1: the block starts at offset 26.
    const qsizetype block = qsizetype(sizeof("ORVAOsciColorSet20140731\r\n") - 1);
    // RGB(10, 0, 0): 0D 0A 00 00 00.
    EXPECT_EQ(Bytes({0x0D, 0x0A, 0x00, 0x00, 0x00}), stored.mid(block, 5));
    EXPECT_TRUE(stored.endsWith("TRUE\r\n/rec\r\n12345678\r\n"));

    // Clears the settings so the values checked below can only come from the file.
    ResetOsciSettings(QString());
    ASSERT_TRUE(ReadOsciColorFile(Folder()));
    EXPECT_EQ(0x00000Au, GetOsciColor1());
    EXPECT_EQ(0x0A0D0Au, GetOsciColor2());
    EXPECT_EQ(0x0D0000u, GetOsciColor3()); // a lone 0D stays data
    EXPECT_EQ(3u, GetOsciColor4());
    EXPECT_EQ(0x0A000004u, GetOsciColor5());
    EXPECT_TRUE(GetOsciAutoSave());
    EXPECT_EQ(QStringLiteral("/rec"), GetOsciSavePath());
}

// Checks the stored bytes as well as the value read back, since a wrong encoding used in both
// directions would still agree with itself.
TEST_F(ColourFile, AFolderOutsideAsciiIsStoredAsUtf8AndReadBack)
{
    const QString folder = QStringLiteral("/数据/Prüfung");
    SetOsciSavePath(folder);
    ASSERT_TRUE(WriteOsciColorFile(Folder(), false));
    EXPECT_TRUE(Stored().endsWith(QByteArray("FALSE\r\n") + folder.toUtf8() + "\r\n12345678\r\n"));
    ResetOsciSettings(QString());
    ASSERT_TRUE(ReadOsciColorFile(Folder()));
    EXPECT_EQ(folder, GetOsciSavePath());
    EXPECT_FALSE(GetOsciAutoSave());
}

// Files that are refused: every setting gets its default and the folder is the project's.
struct RefusedCase {
    const char* name;
    QByteArray bytes; // empty: no file
};

class ColourFileRefused : public ColourFile, public ::testing::WithParamInterface<RefusedCase> {};

// Sets values that differ from the defaults first, so the test fails if a refused file leaves the
// settings alone or applies only part of itself.
TEST_P(ColourFileRefused, GivesTheDefaults)
{
    if (!GetParam().bytes.isEmpty())
        Store(GetParam().bytes);
    SetColours(1, 2, 3, 4, 5);
    SetOsciAutoSave(true);
    SetOsciSavePath(QStringLiteral("/elsewhere"));
    EXPECT_FALSE(ReadOsciColorFile(Folder()));
    ExpectDefaults();
}

// Five colours of 0x01010101; with no 0x0A or 0x0D in it, the block looks the same stored and
// decoded.
const QByteArray kBlock = QByteArray(20, '\x01');

// Each file breaks one rule. The first has the end line in second place, which must not make up
// for a wrong first line. The cut one keeps 7 bytes of the block, so the first colour reads whole
// and the second runs out at its fourth byte.
INSTANTIATE_TEST_SUITE_P(
    Files, ColourFileRefused,
    ::testing::Values(
        RefusedCase{"Missing", QByteArray()},
        RefusedCase{"WrongFirstLineEvenWithTheEndLineSecond",
                    QByteArray("ORVAOsciColorSet20140730\r\n12345678\r\n") + kBlock + "TRUE\r\n/x\r\n12345678\r\n"},
        RefusedCase{"EndLineMissing", QByteArray("ORVAOsciColorSet20140731\r\n") + kBlock + "TRUE\r\n/x\r\n"},
        RefusedCase{"WrongEndLine", QByteArray("ORVAOsciColorSet20140731\r\n") + kBlock + "TRUE\r\n/x\r\n12345679\r\n"},
        RefusedCase{"CutInTheColourBlock", QByteArray("ORVAOsciColorSet20140731\r\n") + kBlock.left(7)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourFile, OnlyTheLineTrueSwitchesRecordingOn)
{
    // The file is whole and accepted, so the colours and the folder are applied even though "true"
    // counts as off.
    Store(QByteArray("ORVAOsciColorSet20140731\r\n") + kBlock + "true\r\n/x\r\n12345678\r\n");
    ASSERT_TRUE(ReadOsciColorFile(Folder()));
    EXPECT_FALSE(GetOsciAutoSave());
    EXPECT_EQ(0x01010101u, GetOsciColor1());
    EXPECT_EQ(QStringLiteral("/x"), GetOsciSavePath());
}

} // namespace
