/*
 * Checks how CDataFile keeps a list of tagValueInfo records in memory and in a container file:
 * record layout, refusal of damaged payloads, search, unique adds, deletion, saving and recovery
 * after a killed writer. Records come mostly from Example() and Numbered(), go in through AddTip
 * and are checked as raw file bytes, framed by Stored(), or by opening the file again and
 * comparing with SameAs. The list in memory can be ahead of the file until a write, so many tests
 * look at both.
 */
#include "TestUtil.h"

#include <filebase/DataFile.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kxtest;

namespace {

tagValueInfo Example()
{
    tagValueInfo r;
    r.nStrCount = 1;
    r.strText[0] = "ab";
    r.nValCount = 2;
    r.nValue[0] = 1;
    r.nValue[1] = -1;
    return r;
}

// Builds a record that is distinct for each i, as its two integers are i and ~i: Numbered(3) holds
// 3 and -4. With strings = 2 it also carries "s3_0" and "s3_1", which makes the encoded size vary.
// The string count is not checked here.
tagValueInfo Numbered(int i, int strings = 0)
{
    tagValueInfo r;
    r.nValCount = 2;
    r.nValue[0] = i;
    r.nValue[1] = ~i;
    r.nStrCount = strings;
    for (int s = 0; s < strings; ++s)
        r.strText[s] = "s" + std::to_string(i) + "_" + std::to_string(s);
    return r;
}

std::string Encoded(const tagValueInfo& r)
{
    std::string out;
    EXPECT_TRUE(CDataFile::EncodeTip(r, out));
    return out;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

class RecordFileTest : public TempDirTest {};

TEST_F(RecordFileTest, EncodesRecordsByteExactly)
{
    // Layout: integer count, string count, each string ended by a zero byte, then each integer as
    // four little-endian bytes. Here that is 02 01, then "ab" and 00, then 1 and -1, 13 bytes in
    // all.
    EXPECT_EQ(AsBytes(Encoded(Example())), Hex("02 01 61 62 00 01 00 00 00 FF FF FF FF"));
    tagValueInfo empty;
    // Set by hand, since a new record starts with eight integers; without strings only the two
    // count bytes remain.
    empty.nValCount = 0;
    EXPECT_EQ(AsBytes(Encoded(empty)), Hex("00 00"));
    tagValueInfo fresh; // a new record uses eight integers
    Bytes expected = Hex("08 00");
    expected.resize(2 + 32, 0);
    EXPECT_EQ(AsBytes(Encoded(fresh)), expected);
}

// A day keeps up to 86,400 records in memory: a record holds its integers and only the strings
// written, so that a day of state records of 20 items stays under 32 MB.
TEST(HeldRecord, CostsWhatItCarries)
{
    EXPECT_LE(sizeof(tagValueInfo), 300u);
    // Per record this counts its own size, the owning pointer in the list and 16 bytes on top. At
    // the 300-byte bound with an 8-byte pointer that is 324 * 86400 = 27,993,600 bytes, under the
    // limit of 33,554,432.
    const size_t day = 86400 * (sizeof(tagValueInfo) + sizeof(std::unique_ptr<tagValueInfo>) + 16);
    EXPECT_LT(day, 32u * 1024 * 1024);

    tagValueInfo r;
    EXPECT_EQ(r.strText.Held(), 0);
    const tagValueInfo& view = r;
    EXPECT_EQ(view.strText[59], ""); // reading holds nothing
    EXPECT_EQ(r.strText.Held(), 0);
    r.nStrCount = 3;
    r.strText[2] = "c";
    // Writing slot 2 holds slots 0 to 2, so the two skipped ones exist as empty strings.
    EXPECT_EQ(r.strText.Held(), 3);
    EXPECT_EQ(view.strText[0], "");
    EXPECT_EQ(view.strText[2], "c");

    // Decoded records hold the strings they carry, and compare as before.
    std::string bytes;
    ASSERT_TRUE(CDataFile::EncodeTip(r, bytes));
    CValueInfoList list;
    ASSERT_TRUE(CDataFile::DecodeTips(bytes, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->strText.Held(), 3);
    EXPECT_TRUE(list[0]->SameAs(r));
    tagValueInfo none;
    none.nValCount = 11;
    bytes.clear();
    ASSERT_TRUE(CDataFile::EncodeTip(none, bytes));
    list.clear();
    ASSERT_TRUE(CDataFile::DecodeTips(bytes, list));
    EXPECT_EQ(list[0]->strText.Held(), 0);
}

TEST_F(RecordFileTest, NewFileIsAnEmptyContainer)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    EXPECT_EQ(file.GetTipCount(), 0);
    EXPECT_EQ(ReadBytes(Path("r.kxdb")).size(), 32u);
}

TEST_F(RecordFileTest, ExampleRecordSurvivesAWriteAndAReopen)
{
    {
        // The inner scope ends the first object, and with it its hold on the file, before the same
        // path is read and opened again.
        CDataFile file;
        ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
        ASSERT_TRUE(file.AddTip(Example(), false, true));
    }
    EXPECT_EQ(ReadBytes(Path("r.kxdb")), Stored(Hex("02 01 61 62 00 01 00 00 00 FF FF FF FF")));
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    ASSERT_EQ(file.GetTipCount(), 1);
    const tagValueInfo* r = file.GetTip(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nStrCount, 1);
    EXPECT_EQ(r->strText[0], "ab");
    EXPECT_EQ(r->nValCount, 2);
    EXPECT_EQ(r->nValue[0], 1);
    EXPECT_EQ(r->nValue[1], -1);
    EXPECT_EQ(r->nValue[2], 0); // integers beyond the stored ones are 0, not left from construction
    EXPECT_EQ(file.GetTip(1), nullptr);
    EXPECT_EQ(file.GetTip(-1), nullptr);
}

TEST_F(RecordFileTest, StringsOfAnyLanguageSurviveAsUtf8)
{
    tagValueInfo r;
    r.nStrCount = 4;
    r.strText[0] = "过流故障";
    r.strText[1] = "Überspannung";
    r.strText[2] = "😀 emoji";
    r.strText[3] = "";
    r.nValCount = 0;
    {
        CDataFile file;
        ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
        ASSERT_TRUE(file.AddTip(r, false, true));
    }
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    ASSERT_EQ(file.GetTipCount(), 1);
    EXPECT_TRUE(file.GetTip(0)->SameAs(r));
    EXPECT_EQ(file.GetTip(0)->strText[0], "过流故障");
}

// One payload that Open must refuse. The name becomes the end of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct BadPayload {
    const char* name;
    Bytes payload;
};

class RecordFormatTest : public TempDirTest, public ::testing::WithParamInterface<BadPayload> {};

TEST_P(RecordFormatTest, DamagedPayloadIsRefusedAndLeavesTheFileClosed)
{
    // Stored() frames the payload correctly, so the container itself is well formed and the
    // refusal comes from decoding the records.
    WriteBytes(Path("r.kxdb"), Stored(GetParam().payload));
    CDataFile file;
    EXPECT_EQ(file.Open(Path("r.kxdb"), false), ERR_FORMAT);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetTipCount(), 0);
    EXPECT_EQ(ReadBytes(Path("r.kxdb")), Stored(GetParam().payload));
}

Bytes ExampleThen(const Bytes& tail)
{
    Bytes b = Hex("02 01 61 62 00 01 00 00 00 FF FF FF FF");
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

INSTANTIATE_TEST_SUITE_P(Payloads, RecordFormatTest,
                         ::testing::Values(BadPayload{"SingleHeaderByte", Hex("02")},
                                           BadPayload{"EndsInsideString", Hex("02 01 61")},
                                           BadPayload{"EndsInsideIntegers", Hex("02 01 61 62 00 01 00 00 00 FF FF")},
                                           BadPayload{"SecondRecordTorn", ExampleThen(Hex("02 01 61"))},
                                           BadPayload{"IntegerCount61", Hex("3D 00")},
                                           BadPayload{"StringCount61", Hex("00 3D")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordFileTest, TruncationAtEveryPlaceOfARecordIsAFormatError)
{
    const Bytes full = Hex("02 01 61 62 00 01 00 00 00 FF FF FF FF");
    // Cuts run from 1 to 12 of the 13 bytes. A cut of 0 would leave just the whole first record,
    // and 13 would give two whole records, both valid.
    for (size_t cut = 1; cut < full.size(); ++cut) {
        Bytes payload = ExampleThen(Bytes(full.begin(), full.begin() + static_cast<long>(cut)));
        WriteBytes(Path("r.kxdb"), Stored(payload));
        CDataFile file;
        EXPECT_EQ(file.Open(Path("r.kxdb"), false), ERR_FORMAT) << "cut after " << cut << " bytes";
    }
}

TEST_F(RecordFileTest, UniqueAddsKeepOneCopy)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    ASSERT_TRUE(file.AddTip(Example(), true, true));
    // A unique add of a record already present succeeds without adding: true does not mean that
    // the list grew.
    EXPECT_TRUE(file.AddTip(Example(), true, true));
    EXPECT_EQ(file.GetTipCount(), 1);
    EXPECT_EQ(file.Find(Example()), 0);
    EXPECT_TRUE(file.AddTip(Example(), false, true));
    EXPECT_EQ(file.GetTipCount(), 2);
    // Unused integers and strings do not count for equality; case does.
    tagValueInfo other = Example();
    // Index 5 lies past nValCount, which is 2, and string 3 past nStrCount, which is 1, so neither
    // takes part in the comparison.
    other.nValue[5] = 99;
    other.strText[3] = "ignored";
    EXPECT_EQ(file.Find(other), 0);
    other.strText[0] = "AB";
    EXPECT_EQ(file.Find(other), -1);
}

TEST_F(RecordFileTest, SearchSeesRecordsChangedInPlace)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(file.AddTip(Numbered(i), true, true));
    EXPECT_EQ(file.Find(Numbered(3)), 3);
    *file.GetTip(1) = Numbered(7);
    // The list now reads 0, 7, 2, 3, 4. The edit was made through the pointer, with no call that
    // tells the file, so Find must notice it by itself.
    EXPECT_EQ(file.Find(Numbered(7)), 1);
    EXPECT_EQ(file.Find(Numbered(1)), -1);
    (*file.GetAllTip())[4]->nValue[0] = 1;
    (*file.GetAllTip())[4]->nValue[1] = ~1;
    EXPECT_EQ(file.Find(Numbered(1)), 4);
    ASSERT_TRUE(file.AddTip(Numbered(1), true, true));
    EXPECT_EQ(file.GetTipCount(), 5);
    // Equal records: the first in list order is found.
    ASSERT_TRUE(file.AddTip(Numbered(9), false, true));
    ASSERT_TRUE(file.AddTip(Numbered(9), false, true));
    // The list is 0, 7, 2, 3, 1, 9, 9: the equal records sit at 5 and 6 and the lower index wins.
    // Deleting index 0 then moves that one to 4.
    EXPECT_EQ(file.Find(Numbered(9)), 5);
    ASSERT_TRUE(file.DelTip(0));
    EXPECT_EQ(file.Find(Numbered(9)), 4);
}

// Records and the list itself can be changed through what was handed out, long after it was
// handed out and after later searches. Each case changes them so; Find and unique adds must then
// give the answer of a walk from the start of the list, and never read past its end.
TEST_F(RecordFileTest, SearchGivesTheWalksAnswerAfterChangesThroughKeptPointers)
{
    // A change receives the pointer to record 1 and the list itself, both taken before it runs.
    // Removing records may leave the pointer dangling, so the test does not use it after the
    // change.
    struct Case {
        const char* what;
        void (*change)(tagValueInfo* kept, CValueInfoList* list);
    };
    // The cases start from records 0 to 4. Editing record 1 into Numbered(0) gives equal records
    // at 0 and 1, and putting a 4 in front gives them at 0 and 5; in both the answer must be 0.
    const Case cases[] = {
        {"record edited into a new value", [](tagValueInfo* kept, CValueInfoList*) { *kept = Numbered(8); }},
        {"record edited into an earlier one's value", [](tagValueInfo* kept, CValueInfoList*) { *kept = Numbered(0); }},
        {"records removed from the end", [](tagValueInfo*, CValueInfoList* list) { list->resize(2); }},
        {"records removed from the front", [](tagValueInfo*, CValueInfoList* list) { list->erase(list->begin()); }},
        {"record put in front",
         [](tagValueInfo*, CValueInfoList* list) {
             list->insert(list->begin(), std::make_unique<tagValueInfo>(Numbered(4)));
         }},
        {"records swapped", [](tagValueInfo*, CValueInfoList* list) { std::swap((*list)[0], (*list)[4]); }},
        {"all removed", [](tagValueInfo*, CValueInfoList* list) { list->clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataFile file;
        ASSERT_EQ(file.Open(Path("r.kxdb"), true), ERR_OK);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(file.AddTip(Numbered(i), true, true));
        tagValueInfo* kept = file.GetTip(1);
        CValueInfoList* list = file.GetAllTip();
        for (int i = 0; i < 10; ++i)
            file.Find(Numbered(i)); // later searches, before the change
        c.change(kept, list);
        // The answer of the walk, read through the const list (which hands out nothing).
        const CDataFile& reading = file;
        auto walk = [&reading](const tagValueInfo& r) {
            const CValueInfoList& records = *reading.GetAllTip();
            for (size_t i = 0; i < records.size(); ++i)
                if (records[i]->SameAs(r))
                    return static_cast<int>(i);
            return -1;
        };
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(file.Find(Numbered(i)), walk(Numbered(i))) << "record " << i;
        // Presence must be read before the add, since the add changes the answer. After record 1
        // became 8, for example, the list is 0, 8, 2, 3, 4, so the adds of 1, 5, 6, 7 and 9 grow
        // it and the others do not.
        for (int i = 0; i < 10; ++i) {
            const int count = file.GetTipCount();
            const bool present = walk(Numbered(i)) >= 0;
            file.AddTip(Numbered(i), true, false);
            EXPECT_EQ(file.GetTipCount(), present ? count : count + 1) << "unique add of record " << i;
        }
    }
}

// Once what was handed out is gone (the file cleared or reopened), the search works as before.
TEST_F(RecordFileTest, SearchAfterTheHandedOutRecordsAreGone)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), true), ERR_OK);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(file.AddTip(Numbered(i), true, true));
    file.GetAllTip();
    ASSERT_TRUE(file.ClearFile());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(file.AddTip(Numbered(i + 10), true, true));
    EXPECT_EQ(file.Find(Numbered(12)), 2);
    EXPECT_EQ(file.Find(Numbered(2)), -1);
    *file.GetTip(0) = Numbered(20);
    // Reopening loads the list from the file. The edit to Numbered(20) was made in memory and not
    // saved, so Numbered(10) is back at index 0.
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    EXPECT_EQ(file.Find(Numbered(10)), 0);
    EXPECT_EQ(file.Find(Numbered(20)), -1);
    ASSERT_TRUE(file.AddTip(Numbered(10), true, true));
    EXPECT_EQ(file.GetTipCount(), 3);
}

TEST_F(RecordFileTest, AddWithoutWriteReachesTheFileAtTheNextSave)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    ASSERT_TRUE(file.AddTip(Example(), false, false));
    EXPECT_EQ(file.GetTipCount(), 1);
    EXPECT_EQ(ReadBytes(Path("r.kxdb")).size(), 32u);
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(ReadBytes(Path("r.kxdb")), Stored(Hex("02 01 61 62 00 01 00 00 00 FF FF FF FF")));
}

TEST_F(RecordFileTest, DelTipRewritesTheFileWithTheRemainingRecords)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    // Record i carries i strings, so the encoded sizes are 10, 15 and 20 bytes. Deleting the first
    // cuts the payload from 45 to 35 bytes and moves the other two forward.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(file.AddTip(Numbered(i, i), false, true));
    const Bytes before = ReadBytes(Path("r.kxdb"));
    // An index outside the list is no error: DelTip returns true and changes nothing.
    EXPECT_TRUE(file.DelTip(-1));
    EXPECT_TRUE(file.DelTip(3));
    EXPECT_EQ(ReadBytes(Path("r.kxdb")), before);
    ASSERT_TRUE(file.DelTip(0));
    EXPECT_EQ(ReadBytes(Path("r.kxdb")), Stored(AsBytes(Encoded(Numbered(1, 1)) + Encoded(Numbered(2, 2)))));
    EXPECT_EQ(file.GetTip(0)->nValue[0], 1);
}

TEST_F(RecordFileTest, RecordsThatCannotBeStoredAreRefused)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    tagValueInfo r = Example();
    r.strText[0] = std::string("a\0b", 3); // would split the record in the file
    EXPECT_FALSE(file.AddTip(r, false, true));
    r = Example();
    r.nValCount = 61;
    EXPECT_FALSE(file.AddTip(r, false, true));
    r = Example();
    r.nStrCount = -1;
    EXPECT_FALSE(file.AddTip(r, false, true));
    EXPECT_EQ(file.GetTipCount(), 0);
    EXPECT_EQ(ReadBytes(Path("r.kxdb")).size(), 32u);

    // A record changed in place into one that cannot be stored makes Save fail, file unchanged.
    ASSERT_TRUE(file.AddTip(Example(), false, true));
    const Bytes before = ReadBytes(Path("r.kxdb"));
    // The edit goes through the pointer and so past the check made in AddTip; Save has to find the
    // zero byte itself.
    file.GetTip(0)->strText[0].push_back('\0');
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(ReadBytes(Path("r.kxdb")), before);
}

TEST_F(RecordFileTest, WritesToAClosedFileReportFailureButKeepTheRecord)
{
    CDataFile file;
    // False reports the write that could not be done; the record is in the list all the same. The
    // next add asks for no write, so it has nothing to fail at and returns true.
    EXPECT_FALSE(file.AddTip(Example(), true, true));
    EXPECT_EQ(file.GetTipCount(), 1);
    EXPECT_TRUE(file.AddTip(Numbered(1), true, false));
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(file.GetIndex(), -1);
}

TEST_F(RecordFileTest, OpenWithClearEmptiesTheFile)
{
    {
        CDataFile file;
        ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
        ASSERT_TRUE(file.AddTip(Example(), false, true));
    }
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), true), ERR_OK);
    EXPECT_EQ(file.GetTipCount(), 0);
    EXPECT_EQ(ReadBytes(Path("r.kxdb")).size(), 32u);
    ASSERT_TRUE(file.AddTip(Example(), false, true));
    ASSERT_TRUE(file.ClearFile());
    EXPECT_EQ(file.GetTipCount(), 0);
    EXPECT_EQ(ReadBytes(Path("r.kxdb")).size(), 32u);
}

TEST_F(RecordFileTest, SaveAsCopiesTheFile)
{
    CDataFile file;
    ASSERT_EQ(file.Open(Path("r.kxdb"), false), ERR_OK);
    ASSERT_TRUE(file.AddTip(Example(), false, true));
    ASSERT_EQ(file.SaveAs(Path("copy.kxdb")), ERR_OK);
    CDataFile copy;
    ASSERT_EQ(copy.Open(Path("copy.kxdb"), false), ERR_OK);
    ASSERT_EQ(copy.GetTipCount(), 1);
    EXPECT_TRUE(copy.GetTip(0)->SameAs(Example()));
}

// A writer killed at any moment, while appending or while rewriting the whole file, leaves a file
// that opens and holds a prefix of what was written.
TEST_F(RecordFileTest, WriterKilledMidWriteLeavesAReadableFile)
{
    const std::string path = Path("killed.kxdb");
    // The rounds share one file, so each writer continues on what the killed one before it left.
    // The kill sizes run from 4096 to 49,096 bytes.
    for (int round = 0; round < 6; ++round) {
        const off_t killAt = 4096 + round * 9000;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CDataFile file;
            // _exit ends the child without running the exit handlers copied from the parent, and a
            // normal exit makes the WIFSIGNALED check below fail.
            if (file.Open(path, false) != ERR_OK)
                _exit(2);
            // Counting on from the stored records keeps record i equal to Numbered(i, i % 3)
            // across rounds, which the parent checks after the kill. The loop has no end of its
            // own; the signal stops it.
            for (int i = file.GetTipCount();; ++i) {
                file.AddTip(Numbered(i, i % 3), false, true);
                if (i % 37 == 0)
                    file.Save();
            }
        }
        struct stat st {};
        // Waits for the file to outgrow killAt, for at least 20 seconds (200,000 polls of 100
        // microseconds) before giving up. The kill follows either way, so no writer is left
        // running.
        for (int polls = 0; polls < 200000; ++polls) {
            if (stat(path.c_str(), &st) == 0 && st.st_size > killAt)
                break;
            usleep(100);
        }
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting for the child to end also makes sure that it no longer holds the file when Open
        // runs below.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself";

        CDataFile file;
        ASSERT_EQ(file.Open(path, false), ERR_OK) << "round " << round;
        ASSERT_GT(file.GetTipCount(), 0);
        for (int i = 0; i < file.GetTipCount(); ++i)
            ASSERT_TRUE(file.GetTip(i)->SameAs(Numbered(i, i % 3))) << "record " << i;
    }
}

} // namespace
