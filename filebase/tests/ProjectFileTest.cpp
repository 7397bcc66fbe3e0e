/*
 * Checks the separator-based text in which a project file keeps its header and drive records, and
 * how CProjectFile creates, parses, edits and saves it. The fixture can put hand-made text on disk
 * or unwrap the stored payload, so reading and writing are tested apart as well as in round trips.
 * Expected texts are assembled from shared constants, which makes them byte-exact statements of
 * the format. Dates come from a fixed clock. Tests that open the project a second time close the
 * file first.
 */
#include "TestUtil.h"

#include <filesystem>

#include <filebase/ProjectFile.h>

using namespace kxtest;

namespace {

// The values match DRIVE1 field by field: changing a default here means changing that constant
// too. The three network fields are set to -1 because a serial drive does not use them, yet the
// text still holds a place for each.
tagConverterInfo SerialDrive(const std::string& name = "Drive1")
{
    tagConverterInfo d;
    d.strModel = "VQ7400";
    d.strVersion = "V1.0";
    d.strName = name;
    d.nCommType = COMM_TYPE_SERIAL;
    d.dwIP = -1;
    d.nDataPort = -1;
    d.nOsciPort = -1;
    d.nComPort = 3;
    d.nStation = 1;
    d.nBaud = 19200;
    d.nDataBits = 8;
    d.nStopBits = 1;
    d.cParity = 'n';
    return d;
}

const std::string EMPTY_LINE1 = "/*/Line1/*/1/*/0/*/0/*//&//*/";
// Thirteen fields in fixed order, from model to parity. The last one needs its own closing "/^/"
// before the "/&/" that ends the record.
const std::string DRIVE1 = "/^/VQ7400/^/V1.0/^/Drive1/^/0/^/-1/^/-1/^/-1/^/3/^/1/^/19200/^/8/^/1/^/n/^//&/";

class ProjectFileTest : public TempDirTest {
protected:
    std::string KpjPath() const { return Path("Line1/Line1.kpj"); }
    // Reads the file directly, so it shows what has reached the disk even while the project object
    // still holds unsaved changes.
    std::string StoredText() const
    {
        const Bytes p = PayloadOf(ReadBytes(KpjPath()));
        return std::string(p.begin(), p.end());
    }
    // Bypasses CProjectFile to store texts that it would not write itself. The folder has to be
    // made here because no CreateProject call has done so.
    void WriteText(const std::string& text)
    {
        std::filesystem::create_directories(Path("Line1"));
        WriteBytes(KpjPath(), Stored(FromText(text)));
    }
    // The fixed day makes the date stamped on closing predictable.
    CProjectFile project{[] { return tagKXDate{2024, 1, 5}; }};
};

TEST_F(ProjectFileTest, NewProjectIsStoredAsTheGoldenText)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    EXPECT_EQ(project.GetProjectFilePath(), KpjPath());
    EXPECT_EQ(ReadBytes(KpjPath()), Stored(FromText(EMPTY_LINE1)));
    EXPECT_EQ(project.GetInfo().strMaxNum, "1");
}

TEST_F(ProjectFileTest, SerialDriveIsStoredAsTheGoldenText)
{
    // The trailing slash on the parent folder must not alter the resulting path, since StoredText
    // reads from the usual one.
    ASSERT_EQ(project.CreateProject(m_dir + "/", "Line1", nullptr), ERR_OK);
    const tagConverterInfo d = SerialDrive();
    ASSERT_TRUE(project.AddConverter(&d));
    // There is no Save or close before this check: AddConverter itself must have written the
    // record and raised the count from 0 to 1.
    EXPECT_EQ(StoredText(), "/*/Line1/*/1/*/0/*/1/*//&/" + DRIVE1 + "/*/");
}

TEST_F(ProjectFileTest, GoldenTextOpensWithAllFields)
{
    WriteText("/*/Line1/*/7/*/8126725/*/1/*//&/" + DRIVE1 + "/*/");
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    const tagProjectSaveInfo& info = project.GetInfo();
    EXPECT_EQ(info.strName, "Line1");
    EXPECT_EQ(info.strMaxNum, "7");
    EXPECT_EQ(info.nDate, 8126725);
    ASSERT_EQ(info.nCount, 1);
    const tagConverterInfo* d = info.pConverter[0];
    ASSERT_NE(d, nullptr);
    const tagConverterInfo e = SerialDrive();
    EXPECT_EQ(d->strModel, e.strModel);
    EXPECT_EQ(d->strVersion, e.strVersion);
    EXPECT_EQ(d->strName, e.strName);
    EXPECT_EQ(d->nComPort, 3);
    EXPECT_EQ(d->nStation, 1);
    EXPECT_EQ(d->nBaud, 19200);
    EXPECT_EQ(d->nDataBits, 8);
    EXPECT_EQ(d->nStopBits, 1);
    EXPECT_EQ(d->cParity, 'n');
    EXPECT_EQ(info.pConverter[1], nullptr);
}

TEST_F(ProjectFileTest, EmptyDriveListIsAValidProject)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    project.CloseProject();
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    EXPECT_EQ(project.GetInfo().nCount, 0);
    EXPECT_EQ(project.GetInfo().strName, "Line1");
}

TEST_F(ProjectFileTest, CloseStampsTodaysDate)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    project.CloseProject();
    EXPECT_FALSE(project.IsOpen());
    EXPECT_EQ(project.GetInfo().nCount, 0);
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    // The year counts from 1900, so 2024 gives 124, and the packed value is 8126464 + 256 + 5 =
    // 8126725.
    EXPECT_EQ(project.GetInfo().nDate, (124 << 16) | (1 << 8) | 5);
}

// The name becomes the test's suffix, and drives is the number of records expected to survive
// parsing, which can differ from the count written in the text.
struct Tolerance {
    const char* name;
    std::string text;
    int drives;
};

class ProjectParseTest : public ProjectFileTest, public ::testing::WithParamInterface<Tolerance> {};

TEST_P(ProjectParseTest, ReadsWhatParses)
{
    WriteText(GetParam().text);
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    EXPECT_EQ(project.GetInfo().nCount, GetParam().drives);
}

// The parity field runs straight into "/&/" without its closing "/^/", which makes the record
// incomplete.
const std::string DRIVE2_NO_END = "/^/VQ7400/^/V1.0/^/Drive2/^/0/^/-1/^/-1/^/-1/^/3/^/2/^/19200/^/8/^/1/^/n/&/";

INSTANTIATE_TEST_SUITE_P(
    Texts, ProjectParseTest,
    ::testing::Values(Tolerance{"SecondRecordLacksItsEnd",
                                "/*/Line1/*/1/*/0/*/2/*//&/" + DRIVE1 + DRIVE2_NO_END + "/*/", 1},
                      Tolerance{"CountWrittenTooHigh", "/*/Line1/*/1/*/0/*/5/*//&/" + DRIVE1 + DRIVE1 + "/*/", 2},
                      Tolerance{"OlderLongerTextBehindTheEnd",
                                "/*/Line1/*/1/*/0/*/1/*//&/" + DRIVE1 + "/*/" + DRIVE1 + DRIVE1 + "/*/", 1},
                      Tolerance{"NumbersWithBlanksAndSigns", "/*/Line1/*/1/*/ +0x/*/1/*//&/" + DRIVE1 + "/*/", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFileTest, NextSaveWritesOnlyTheDrivesThatParsed)
{
    WriteText("/*/Line1/*/1/*/0/*/2/*//&/" + DRIVE1 + DRIVE2_NO_END + "/*/");
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    ASSERT_TRUE(project.Save());
    // The count drops from 2 to 1 along with the incomplete record, so header and list agree
    // again.
    EXPECT_EQ(StoredText(), "/*/Line1/*/1/*/0/*/1/*//&/" + DRIVE1 + "/*/");
}

class ProjectBadTextTest : public ProjectFileTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProjectBadTextTest, RefusesTheTextAndLeavesTheFileAsItWas)
{
    WriteText(GetParam());
    const Bytes before = ReadBytes(KpjPath());
    EXPECT_EQ(project.OpenProject(KpjPath()), ERR_FORMAT);
    EXPECT_FALSE(project.IsOpen());
    EXPECT_EQ(ReadBytes(KpjPath()), before);
}

// The last text claims 0 drives but has content in its list, so refusal depends on what stands
// there and not on the count.
INSTANTIATE_TEST_SUITE_P(Texts, ProjectBadTextTest,
                         ::testing::Values("", "/*/", "/*/Line1/*/1/*/0/*/", "/*/Line1/*/1/*/0/*/0/*//&/",
                                           "garbage without separators",
                                           // Drive records, none of which parses: opening them as an
                                           // empty project would lose them at the next save.
                                           "/*/Line1/*/1/*/0/*/1/*//&/" + DRIVE2_NO_END + "/*/",
                                           "/*/Line1/*/1/*/0/*/0/*//&/damaged/*/"));

TEST_F(ProjectFileTest, SaveShortensTheFile)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    for (const char* name : {"A", "B", "C"}) {
        const tagConverterInfo d = SerialDrive(name);
        ASSERT_TRUE(project.AddConverter(&d));
    }
    ASSERT_TRUE(project.DelConverter("A"));
    ASSERT_TRUE(project.DelConverter("C"));
    ASSERT_TRUE(project.Save());
    // Compares the entire payload before closing, because closing would stamp a new date. Bytes
    // left over from the longer three-drive text would make it differ.
    EXPECT_EQ(StoredText(), CProjectFile::BuildText(project.GetInfo()));
    project.CloseProject();
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    ASSERT_EQ(project.GetInfo().nCount, 1);
    EXPECT_EQ(project.GetInfo().pConverter[0]->strName, "B");
}

TEST_F(ProjectFileTest, TwoHundredFiftySixDrivesSaveAndReopen)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    for (int i = 0; i < MAX_CONVERTER; ++i) {
        tagConverterInfo d = SerialDrive("Drive" + std::to_string(i));
        d.nCommType = COMM_TYPE_ETHERNET_UDP;
        // Values from 0xC0A80000 up exceed the signed 32-bit range and wrap to negative. The last,
        // 0xC0A800FF, becomes 3232235775 - 4294967296 = -1062731521, the number searched for in
        // the text below.
        d.dwIP = static_cast<int32_t>(0xC0A80000u + static_cast<uint32_t>(i));
        d.nDataPort = 5000 + i;
        d.nOsciPort = 6000 + i;
        ASSERT_TRUE(project.AddConverter(&d)) << i;
    }
    // The table is full at 256 entries, so the 257th must be refused and leave the others intact.
    const tagConverterInfo extra = SerialDrive("Drive256");
    EXPECT_FALSE(project.AddConverter(&extra));
    project.CloseProject();
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    ASSERT_EQ(project.GetInfo().nCount, MAX_CONVERTER);
    const tagConverterInfo* last = project.GetInfo().pConverter[255];
    EXPECT_EQ(last->strName, "Drive255");
    EXPECT_EQ(static_cast<uint32_t>(last->dwIP), 0xC0A800FFu); // top bit set: stored negative
    EXPECT_EQ(last->nOsciPort, 6255);
    EXPECT_NE(StoredText().find("/^/-1062731521/^/"), std::string::npos);
}

TEST_F(ProjectFileTest, DeletingAnAbsentDriveChangesNothingAndADeletedDriveIsGoneAfterClose)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    for (const char* name : {"A", "B"}) {
        const tagConverterInfo d = SerialDrive(name);
        ASSERT_TRUE(project.AddConverter(&d));
    }
    // A missing name counts as success, so callers cannot tell from the result whether a drive was
    // removed.
    EXPECT_TRUE(project.DelConverter("nobody"));
    EXPECT_TRUE(project.DelConverter("a")); // exact, case-sensitive
    EXPECT_EQ(project.GetInfo().nCount, 2);
    EXPECT_TRUE(project.DelConverter("A"));
    EXPECT_EQ(project.GetInfo().nCount, 1);
    project.CloseProject();
    ASSERT_EQ(project.OpenProject(KpjPath()), ERR_OK);
    ASSERT_EQ(project.GetInfo().nCount, 1);
    EXPECT_EQ(project.GetInfo().pConverter[0]->strName, "B");
}

TEST_F(ProjectFileTest, ModifyAndMaxNumberAreSavedAtOnce)
{
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    tagConverterInfo d = SerialDrive();
    ASSERT_TRUE(project.AddConverter(&d));
    d.nComPort = 7;
    ASSERT_TRUE(project.ModifyConverterInfo(&d));
    ASSERT_TRUE(project.setMaxNameNum("12"));
    CProjectFile reader;
    // CloseProject would save as well and so hide a change that had not been written at once.
    project.CloseBaseFile(); // let another opener read what is on disk
    ASSERT_EQ(reader.OpenProject(KpjPath()), ERR_OK);
    EXPECT_EQ(reader.GetInfo().pConverter[0]->nComPort, 7);
    EXPECT_EQ(reader.GetInfo().strMaxNum, "12");
}

TEST_F(ProjectFileTest, NewRecordHasEveryFieldSet)
{
    const tagConverterInfo d;
    EXPECT_EQ(d.nCommType, COMM_TYPE_UNSET);
    EXPECT_EQ(d.nOsciPort, -1);
    EXPECT_EQ(d.nStation, -1);
    EXPECT_EQ(d.cParity, '0');
}

// Texts that would become paths or inject fields into the project text are refused.
TEST_F(ProjectFileTest, RefusesNamesAndTextsTheFormatCannotHold)
{
    for (const char* bad : {".", "..", "a/b", "x/*/y", "x/&/y", "x/^/y", "*/x", "x/^", "bad\nname", ""})
        EXPECT_NE(project.CreateProject(m_dir, bad, nullptr), ERR_OK) << bad;
    ASSERT_EQ(project.CreateProject(m_dir, "Line1", nullptr), ERR_OK);
    for (const char* bad : {".", "..", "a/b", "x/*/y", "&/x", "tab\tname", ""}) {
        const tagConverterInfo d = SerialDrive(bad);
        EXPECT_FALSE(project.AddConverter(&d)) << bad;
    }
    tagConverterInfo d = SerialDrive();
    d.strModel = "VQ/^/7400";
    EXPECT_FALSE(project.AddConverter(&d));
    d = SerialDrive();
    d.strVersion = "V1.0/"; // harmless: a "/" at the end forms no separator
    EXPECT_TRUE(project.AddConverter(&d));
    d = SerialDrive("Other");
    d.cParity = '*';
    EXPECT_FALSE(project.AddConverter(&d));
    d.cParity = '\0';
    EXPECT_FALSE(project.AddConverter(&d));
    EXPECT_FALSE(project.setMaxNameNum("1/*/2"));
    // Only the accepted record appears and the highest number is still 1, so the refused calls
    // left no trace on disk. The first "/^/" in "V1.0//^/" starts at the second slash, which
    // leaves "V1.0/" as the value.
    EXPECT_EQ(StoredText(),
              "/*/Line1/*/1/*/0/*/1/*//&/" +
                  std::string("/^/VQ7400/^/V1.0//^/Drive1/^/0/^/-1/^/-1/^/-1/^/3/^/1/^/19200/^/8/^/1/^/n/^//&/") +
                  "/*/");
}

} // namespace
