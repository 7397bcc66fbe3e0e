// Damaged files opened through the public API: a file that is not valid is refused with an
// error and stays byte for byte as it was; a file that opens holds exactly what the format says.
#include "Mutations.h"
#include "TestUtil.h"

#include <filebase/ConfigFile.h>
#include <filebase/ConverterFile.h>
#include <filebase/DataFile.h>
#include <filebase/FileBase.h>
#include <filebase/ProjectFile.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <filesystem>

using namespace kxtest;
using mutate::LengthField;

namespace {

const Bytes kMagic = FromText("KIVORA_PROJ_FILE");

// Serves as the expected answer for the container test, worked out from the raw bytes without
// CFileBase. Only the two 16-byte markers count; what lies between them is free, so a file of
// exactly 32 bytes is valid and has an empty payload.
bool FrameValid(const Bytes& stored)
{
    // The size test has to come first: it keeps both comparisons inside the buffer and the two
    // markers from sharing bytes.
    return stored.size() >= 32 && std::equal(kMagic.begin(), kMagic.end(), stored.begin()) &&
           std::equal(kMagic.begin(), kMagic.end(), stored.end() - 16);
}

class DamagedFileTest : public TempDirTest {};

// A new file each time: rewriting a file in place through truncation makes some file systems
// flush it on close, which would make a few thousand cases take seconds.
void Rewrite(const std::string& path, const Bytes& bytes)
{
    // The result is ignored because on the first case there is no file to remove yet.
    unlink(path.c_str());
    WriteBytes(path, bytes);
}

// ---- Container ------------------------------------------------------------------------------

TEST_F(DamagedFileTest, ContainerFrameMutants)
{
    // The last two payload bytes are not printable, so a reader that handled the payload as plain
    // text would show up here.
    const Bytes golden = Stored(FromText("payload\x01\xFF"));
    const std::string path = Path("c.kxdb");
    for (const auto& m : mutate::Mutants(golden, 1001, 600)) {
        SCOPED_TRACE(m.what);
        Rewrite(path, m.bytes);
        {
            // The inner scope ends the life of the file object before the bytes on disk are
            // compared, so anything its destructor wrote would be noticed too.
            CFileBase file;
            const enErrorMessage r = file.OpenBaseFile(path);
            if (FrameValid(m.bytes)) {
                ASSERT_EQ(r, ERR_OK);
                const Bytes payload = PayloadOf(m.bytes);
                ASSERT_EQ(file.GetFileLength(), static_cast<int>(payload.size()));
                // The buffer is sized from the expected payload, and the length assertion above
                // stops the case before a read with a differing size.
                std::string read(payload.size(), '\0');
                ASSERT_EQ(file.ReadBaseFile(read.data(), 0, static_cast<int>(read.size())), ERR_OK);
                EXPECT_EQ(Bytes(read.begin(), read.end()), payload);
            } else {
                EXPECT_EQ(r, ERR_FORMAT);
                EXPECT_FALSE(file.IsOpen());
                // -1 tells "no file open" apart from an open file with an empty payload, whose
                // length is 0.
                EXPECT_EQ(file.GetFileLength(), -1);
            }
        }
        // Opening, reading and closing writes nothing.
        EXPECT_EQ(ReadBytes(path), m.bytes);
    }
}

// ---- Record file ----------------------------------------------------------------------------

std::string GoldenRecords()
{
    // Builds one payload from three records of different shape: several strings and values, one of
    // each, and none at all. The values include a negative one, the largest 32-bit one and 300,
    // which needs more than one byte. Failures are reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    std::string payload;
    tagValueInfo a;
    a.nStrCount = 2;
    a.nValCount = 3;
    a.strText[0] = "Fault 12";
    a.strText[1] = "\xE8\xBF\x87\xE6\xB5\x81"; // UTF-8 text
    a.nValue[0] = 1;
    a.nValue[1] = -2;
    a.nValue[2] = 0x7FFFFFFF;
    tagValueInfo b;
    b.nStrCount = 1;
    b.nValCount = 1;
    b.strText[0] = "x";
    b.nValue[0] = 300;
    tagValueInfo empty;
    empty.nStrCount = 0;
    empty.nValCount = 0;
    for (const tagValueInfo* r : {&a, &b, &empty})
        EXPECT_TRUE(CDataFile::EncodeTip(*r, payload));
    return payload;
}

TEST_F(DamagedFileTest, RecordPayloadMutants)
{
    const std::string golden = GoldenRecords();
    const Bytes goldenBytes(golden.begin(), golden.end());
    const std::string path = Path("r.kxdb");
    int opened = 0;
    for (const auto& m :
         mutate::Mutants(goldenBytes, 2002, 1500, {LengthField{0, 1, false}, LengthField{1, 1, false}})) {
        SCOPED_TRACE(m.what);
        // The damage is done before the frame is put on, so each mutant has intact markers and the
        // record parser itself has to judge it.
        const Bytes stored = Stored(m.bytes);
        Rewrite(path, stored);
        {
            CDataFile file;
            const enErrorMessage r = file.Open(path, false);
            if (r == ERR_OK) {
                ++opened;
                // Only a payload that is exactly a sequence of records opens: encoding what was
                // read gives the payload back byte for byte.
                std::string again;
                for (const auto& record : *static_cast<const CDataFile&>(file).GetAllTip())
                    ASSERT_TRUE(CDataFile::EncodeTip(*record, again));
                EXPECT_EQ(Bytes(again.begin(), again.end()), m.bytes);
            } else {
                EXPECT_EQ(r, ERR_FORMAT);
                EXPECT_FALSE(file.IsOpen());
                EXPECT_EQ(file.GetTipCount(), 0);
                // The refused object holds no records, so a save that went through would replace
                // the damaged file with an empty one and lose what could still be recovered.
                EXPECT_FALSE(file.Save()) << "a refused file must not be writable";
            }
        }
        EXPECT_EQ(ReadBytes(path), stored);
    }
    // Guards against a test that passes without testing: if each mutant were refused, the round
    // trip above would not have run once.
    EXPECT_GT(opened, 0);
}

TEST_F(DamagedFileTest, RecordDecodeOfRandomPayloads)
{
    for (const Bytes& in : mutate::RandomInputs(3003, 3000, 300)) {
        CValueInfoList list;
        // A marker entry for both outcomes. After a failure it must still be the sole entry; after
        // a success the list must encode to exactly the input, so decoded records have to take its
        // place instead of being added behind it.
        list.push_back(std::make_unique<tagValueInfo>());
        const std::string_view view(reinterpret_cast<const char*>(in.data()), in.size());
        if (CDataFile::DecodeTips(view, list)) {
            std::string again;
            for (const auto& record : list)
                ASSERT_TRUE(CDataFile::EncodeTip(*record, again));
            EXPECT_EQ(again, std::string(view));
        } else {
            // A failed decode leaves what the caller had.
            EXPECT_EQ(list.size(), 1u);
        }
    }
}

// A drive folder whose record file is damaged opens with that file moved aside byte for byte and
// an empty one in its place; an intact one opens with its records and stays as it was.
TEST_F(DamagedFileTest, DriveFolderKeepsADamagedRecordFileAside)
{
    const std::string golden = GoldenRecords();
    const auto all = mutate::Mutants(Bytes(golden.begin(), golden.end()), 2003, 40);
    tagConverterInfo drive;
    drive.strModel = "VQ7400";
    // Matches the folder created below, so that opening the drive meets the record file planted
    // there.
    drive.strName = "Drive1";
    // A fixed date keeps the outcome independent of the day the test runs.
    const KXTodayFunc today = [] { return tagKXDate{2026, 12, 17}; };
    int aside = 0;
    // Opening a drive folder makes and syncs a dozen files: a sample across the kinds of damage.
    for (std::size_t c = 0; c < all.size(); c += 13) {
        const auto& m = all[c];
        SCOPED_TRACE(m.what);
        // Each case gets its own project folder, so a file moved aside in one case cannot be
        // counted in another.
        const std::string project = Path("p" + std::to_string(c));
        ASSERT_TRUE(std::filesystem::create_directories(project + "/Drive1"));
        const Bytes stored = Stored(m.bytes);
        WriteBytes(project + "/Drive1/mark.kxdb", stored);
        CConverterFile folder(today);
        ASSERT_EQ(folder.Open(project, &drive), ERR_OK);
        // The decoder decides what to expect, including the record count. This test is therefore
        // about how the folder treats the file, while the decoder is checked by the two tests
        // above.
        CValueInfoList decoded;
        const bool valid = CDataFile::DecodeTips(
            std::string_view(reinterpret_cast<const char*>(m.bytes.data()), m.bytes.size()), decoded);
        if (valid) {
            EXPECT_TRUE(folder.GetDamagedFiles().empty());
            EXPECT_EQ(folder.GetMarkCount(), static_cast<int>(decoded.size()));
            // Closing comes before the comparison so that a write made on close would be caught.
            folder.Close();
            EXPECT_EQ(ReadBytes(project + "/Drive1/mark.kxdb"), stored);
        } else {
            ++aside;
            ASSERT_EQ(folder.GetDamagedFiles().size(), 1u);
            EXPECT_EQ(ReadBytes(folder.GetDamagedFiles()[0]), stored) << "the damaged file was not kept whole";
            EXPECT_EQ(folder.GetMarkCount(), 0);
            // Adding a record shows that the replacement file is usable, not just present.
            tagValueInfo record;
            record.nStrCount = 1;
            record.strText[0] = "after";
            EXPECT_TRUE(folder.AddMark(record));
        }
    }
    EXPECT_GT(aside, 0);
}

// ---- Configuration file ----------------------------------------------------------------------

TEST_F(DamagedFileTest, ConfigFileMutants)
{
    // The payload is the type text, a zero byte, then two blocks of 16-bit values, low byte first.
    // The text takes bytes 0 to 5 and the zero byte 6, so block 0 starts at byte 7 and, at 200
    // bytes a block, block 1 at 207. Value number i is i itself, which makes a wrong offset
    // visible.
    std::string payload = std::string("VQ7400") + '\0';
    for (int i = 0; i < 2 * CConfigFile::BLOCK_VALUES; ++i) {
        payload.push_back(static_cast<char>(i));
        payload.push_back(static_cast<char>(i >> 8));
    }
    const Bytes golden(payload.begin(), payload.end());
    const std::string path = Path("config.kxdb");
    // The type text lies in the first bytes: damage it fully, and the blocks by random edits.
    std::vector<mutate::Mutant> mutants = mutate::Mutants(golden, 4004, 800);
    mutants.erase(std::remove_if(mutants.begin(), mutants.end(),
                                 [](const mutate::Mutant& m) {
                                     // "flip byte " is 10 characters long, so the number starts at
                                     // position 10. The prefix is tested first because std::stoi
                                     // throws on text without a number. Flips at bytes 0 to 12
                                     // stay: the type text, its zero byte and the first three
                                     // values.
                                     return m.what.rfind("flip byte", 0) == 0 && std::stoi(m.what.substr(10)) > 12;
                                 }),
                  mutants.end());
    for (const auto& m : mutants) {
        SCOPED_TRACE(m.what);
        const Bytes stored = Stored(m.bytes);
        Rewrite(path, stored);
        {
            CConfigFile config;
            // With the frame intact, each of these payloads must open: damage shows in the type
            // text and in which blocks exist, not as an error.
            ASSERT_EQ(config.Open(path), ERR_OK);
            const std::string type = config.GetConfigType();
            EXPECT_LE(type.size(), 127u);
            EXPECT_EQ(type.find('\0'), std::string::npos);
            // The type must be an unaltered prefix of the payload, however long damage makes it.
            // If byte 6 is no longer zero, the text runs on to the zero at byte 7 and is 7
            // characters long.
            EXPECT_EQ(type, std::string(reinterpret_cast<const char*>(m.bytes.data()), type.size()));
            for (int block : {-1, 0, 1, 2, 1000000, INT32_MAX, INT32_MIN}) {
                unsigned short values[CConfigFile::BLOCK_VALUES];
                // A marker value: if it is still there after the call, the block was not filled
                // in.
                std::fill(std::begin(values), std::end(values), 0x1234);
                config.getConfig(block, values);
                // Blocks start right after the zero byte that ends the type text as it was read,
                // so a longer text moves them all. With 7 characters block 0 starts at 8, and its
                // first value is 0 | 1 << 8 = 256. The 64-bit arithmetic is needed because 200
                // times INT32_MAX does not fit in 32 bits.
                const int64_t offset = static_cast<int64_t>(type.size()) + 1 + 200LL * block;
                // A block counts only if all its 200 bytes are there. In the example above block 1
                // would end at 408 in a payload of 407 bytes, so it is absent.
                if (offset < 0 || offset + 200 > static_cast<int64_t>(m.bytes.size())) {
                    EXPECT_EQ(values[0], 0x1234) << "block " << block << " is not in the file";
                } else {
                    EXPECT_EQ(values[0], m.bytes[offset] | m.bytes[offset + 1] << 8);
                }
                // The results are not checked; the point is that out-of-range indexes, combined
                // with each of the blocks above, do no harm to the call.
                for (int index : {-1, 0, 99, 100, INT32_MAX, INT32_MIN})
                    (void)config.GetConfig(block, index);
            }
        }
        EXPECT_EQ(ReadBytes(path), stored) << "opening and reading changed the file";
    }
}

// ---- Project file -----------------------------------------------------------------------------

class ProjectProbe : public CProjectFile {
public:
    using CProjectFile::CloseWithoutSave;
    using CProjectFile::InitFileData;
    // Runs before the base destructor, so a probe is closed without saving even when a failed
    // ASSERT leaves the test early.
    ~ProjectProbe() override { CloseWithoutSave(); }
};

// A drive is 13 fields between "/^/" separators, closed by "/&/", in the order in which SameDrives
// compares them. The fourth is the communication type: here 0, with the network fields at -1 and
// the serial ones set.
const std::string kDrive1 = "/^/VQ7400/^/V1.0/^/Drive1/^/0/^/-1/^/-1/^/-1/^/3/^/1/^/19200/^/8/^/1/^/n/^//&/";
// The opposite case, type 1: address and ports are set and the serial fields are -1. The address
// is stored as a signed 32-bit number, hence the minus sign.
const std::string kDrive2 =
    "/^/VQ7600/^/V2.1/^/Pump 2/^/1/^/-1062731420/^/5000/^/5001/^/-1/^/-1/^/-1/^/-1/^/-1/^/0/^//&/";

bool SameDrives(const tagProjectSaveInfo& a, const tagProjectSaveInfo& b)
{
    // Equal counts are established first, since the loop indexes both drive arrays with the count
    // of a.
    if (a.nCount != b.nCount || a.strName != b.strName || a.strMaxNum != b.strMaxNum || a.nDate != b.nDate)
        return false;
    for (int i = 0; i < a.nCount; ++i) {
        const tagConverterInfo& x = *a.pConverter[i];
        const tagConverterInfo& y = *b.pConverter[i];
        if (x.strModel != y.strModel || x.strVersion != y.strVersion || x.strName != y.strName ||
            x.nCommType != y.nCommType || x.dwIP != y.dwIP || x.nDataPort != y.nDataPort ||
            x.nOsciPort != y.nOsciPort || x.nComPort != y.nComPort || x.nStation != y.nStation || x.nBaud != y.nBaud ||
            x.nDataBits != y.nDataBits || x.nStopBits != y.nStopBits || x.cParity != y.cParity)
            return false;
    }
    return true;
}

TEST_F(DamagedFileTest, ProjectTextMutants)
{
    const std::string text = "/*/Line1/*/3/*/20261217/*/2/*//&/" + kDrive1 + kDrive2 + "/*/";
    const Bytes golden(text.begin(), text.end());
    ASSERT_TRUE(std::filesystem::create_directories(Path("Line1")));
    const std::string path = Path("Line1/Line1.kpj");
    int opened = 0;
    for (const auto& m : mutate::Mutants(golden, 5005, 1500)) {
        SCOPED_TRACE(m.what);
        const Bytes stored = Stored(m.bytes);
        Rewrite(path, stored);
        ProjectProbe project;
        const enErrorMessage r = project.OpenProject(path);
        if (r == ERR_OK) {
            ++opened;
            const tagProjectSaveInfo& info = project.GetInfo();
            // The range is asserted before the loop because the count comes from damaged text and
            // is used as an index.
            ASSERT_GE(info.nCount, 0);
            ASSERT_LE(info.nCount, MAX_CONVERTER);
            for (int i = 0; i < info.nCount; ++i)
                ASSERT_NE(info.pConverter[i], nullptr);
            // What was read is saved as a text that reads back the same.
            ProjectProbe again;
            // The round trip goes through text in memory, so the file on disk stays available for
            // the comparison at the end of the case.
            ASSERT_TRUE(again.InitFileData(CProjectFile::BuildText(info)));
            EXPECT_TRUE(SameDrives(info, again.GetInfo()));
            // The project is still in scope when the file is compared below, so it is closed here
            // explicitly for the comparison to cover closing as well.
            project.CloseWithoutSave();
        } else {
            EXPECT_EQ(r, ERR_FORMAT);
            EXPECT_FALSE(project.IsOpen());
            EXPECT_EQ(project.GetInfo().nCount, 0);
        }
        EXPECT_EQ(ReadBytes(path), stored);
    }
    EXPECT_GT(opened, 0);
}

// Found by the mutants above: a parity field "&n" was read as parity '&', which the next save
// wrote as "/^/&/^/": the drive separator inside the record, so the drive was gone on reopening.
TEST_F(DamagedFileTest, ParityTheTextCannotHoldIsReadAsNotChosenAndTheDriveSurvivesASave)
{
    ASSERT_TRUE(std::filesystem::create_directories(Path("Line1")));
    const std::string path = Path("Line1/Line1.kpj");
    for (const std::string parity : {"&n", "*x", "^", "\x01"}) {
        SCOPED_TRACE(parity);
        const std::string drive =
            "/^/VQ7400/^/V1.0/^/Drive1/^/0/^/-1/^/-1/^/-1/^/3/^/1/^/19200/^/8/^/1/^/" + parity + "/^//&/";
        // Written anew for each parity text, because the previous round saved over the file.
        Rewrite(path, Stored(FromText("/*/Line1/*/3/*/0/*/2/*//&/" + drive + kDrive2 + "/*/")));
        {
            CProjectFile project;
            ASSERT_EQ(project.OpenProject(path), ERR_OK);
            ASSERT_EQ(project.GetInfo().nCount, 2);
            // '0' stands for "not chosen". It replaces the whole field; the second character of
            // "&n" is not tried instead.
            EXPECT_EQ(project.GetInfo().pConverter[0]->cParity, '0');
            ASSERT_TRUE(project.Save());
        }
        CProjectFile reopened;
        ASSERT_EQ(reopened.OpenProject(path), ERR_OK);
        ASSERT_EQ(reopened.GetInfo().nCount, 2);
        EXPECT_EQ(reopened.GetInfo().pConverter[0]->strName, "Drive1");
        EXPECT_EQ(reopened.GetInfo().pConverter[1]->strName, "Pump 2");
    }
}

TEST_F(DamagedFileTest, ProjectNumbersAtTheirLimits)
{
    struct Case {
        const char* field;
        int32_t expected;
    };
    // Numbers outside the 32-bit range are held at the nearest limit: 2147483648, one too many,
    // reads as INT32_MAX. Leading spaces are skipped and reading stops at the first character that
    // is not a digit, so "1e9" gives 1. Without any ASCII digit the result is 0.
    const Case cases[] = {
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
        {"", 0},
        {"-", 0},
        {"+", 0},
        {"  -12abc", -12},
        {"\xEF\xBC\x91", 0},
        {"1e9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ProjectProbe project;
        const std::string drive =
            "/^/M/^/V/^/D/^/0/^/" + std::string(c.field) + "/^/1/^/2/^/3/^/4/^/5/^/6/^/7/^/n/^//&/";
        // The same text is used as the project date and as the drive's address, so both places
        // must follow one rule. When it is empty the separators touch, as in "/^//^/1", and the
        // address must be 0, not the 1 that follows.
        ASSERT_TRUE(project.InitFileData("/*/P/*/1/*/" + std::string(c.field) + "/*/1/*//&/" + drive + "/*/"));
        ASSERT_EQ(project.GetInfo().nCount, 1);
        EXPECT_EQ(project.GetInfo().nDate, c.expected);
        EXPECT_EQ(project.GetInfo().pConverter[0]->dwIP, c.expected);
    }
}

TEST_F(DamagedFileTest, ProjectWithMoreDrivesThanItHoldsIsRefused)
{
    std::string text = "/*/P/*/1/*/0/*/300/*//&/";
    for (int i = 0; i < MAX_CONVERTER + 1; ++i)
        text += "/^/M/^/V/^/D" + std::to_string(i) + "/^/0/^/0/^/0/^/0/^/0/^/0/^/0/^/0/^/0/^/n/^//&/";
    text += "/*/";
    ProjectProbe project;
    // One drive too many refuses the whole text; keeping the first MAX_CONVERTER drives would
    // silently lose the last.
    EXPECT_FALSE(project.InitFileData(text));
}

TEST_F(DamagedFileTest, ProjectTextOfRandomBytes)
{
    for (const Bytes& in : mutate::RandomInputs(6006, 2000, 200)) {
        ProjectProbe project;
        // Separators overwrite three bytes with three, so the length stays the same and i remains
        // valid for the original bytes, which choose both separator and step. A byte of 22 gives
        // 22 & 3 = 2, so "/^/", and a step of 7 + 22 % 13 = 16.
        std::string text(in.begin(), in.end());
        // Random bytes rarely hold a separator: seed some.
        for (size_t i = 0; i + 3 <= text.size(); i += 7 + (in[i] % 13))
            text.replace(i, 3, (in[i] & 3) == 0 ? "/*/" : (in[i] & 3) == 1 ? "/&/" : "/^/");
        // Either answer is acceptable for random text; what is accepted must respect the drive
        // limit and survive being written and read again.
        if (project.InitFileData(text)) {
            ASSERT_LE(project.GetInfo().nCount, MAX_CONVERTER);
            ProjectProbe again;
            ASSERT_TRUE(again.InitFileData(CProjectFile::BuildText(project.GetInfo())));
            EXPECT_TRUE(SameDrives(project.GetInfo(), again.GetInfo()));
        }
    }
}

} // namespace
