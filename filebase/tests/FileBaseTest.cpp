/*
 * Checks CFileBase, which keeps a payload in a file between two copies of a 16-byte magic, with
 * each payload byte stored complemented. The tests write and read by offsets into the payload,
 * then compare the file on disk with the frame that Stored() builds. ContainerWriteTest gives its
 * tests an open file holding ten known bytes. Tests of failure put ShortWrite or FailingSync in
 * place of the real write or flush through a global hook, which has to be set back to nullptr so
 * that it does not reach the next test.
 */
#include "TestUtil.h"

#include <filebase/FileBase.h>

#include <unistd.h>

#include <cstring>

using namespace kxtest;

namespace {

class ContainerTest : public TempDirTest {};

TEST_F(ContainerTest, CreatesAnEmptyThirtyTwoByteContainer)
{
    CFileBase file;
    ASSERT_EQ(file.OpenBaseFile(Path("a.kxdb")), ERR_OK);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetFileLength(), 0);
    EXPECT_EQ(ReadBytes(Path("a.kxdb")), FromText("KIVORA_PROJ_FILEKIVORA_PROJ_FILE"));
}

TEST_F(ContainerTest, StoresPayloadComplementedBetweenTwoMagics)
{
    CFileBase file;
    ASSERT_EQ(file.OpenBaseFile(Path("a.kxdb")), ERR_OK);
    ASSERT_EQ(file.WriteBaseFile("AB", 0, 2), ERR_OK);
    const Bytes stored = ReadBytes(Path("a.kxdb"));
    // 16 + 2 + 16 bytes: the payload begins at offset 16, right after the first magic, with each
    // byte inverted.
    ASSERT_EQ(stored.size(), 34u);
    EXPECT_EQ(stored[16], 0xBE); // 'A' = 0x41
    EXPECT_EQ(stored[17], 0xBD);
    EXPECT_EQ(stored, Stored(FromText("AB")));
}

TEST_F(ContainerTest, ReadsAFileWrittenByAnotherInstallation)
{
    WriteBytes(Path("x.kxdb"), Stored(FromText("hello")));
    CFileBase file;
    ASSERT_EQ(file.OpenBaseFile(Path("x.kxdb")), ERR_OK);
    ASSERT_EQ(file.GetFileLength(), 5);
    char buf[5];
    ASSERT_EQ(file.ReadBaseFile(buf, 0, 5), ERR_OK);
    EXPECT_EQ(std::string(buf, 5), "hello");
}

struct BadFrame {
    const char* name;
    Bytes bytes;
};

class ContainerFrameTest : public TempDirTest, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(ContainerFrameTest, RefusesABadFrameAndReleasesTheFile)
{
    WriteBytes(Path("bad.kxdb"), GetParam().bytes);
    CFileBase file;
    EXPECT_EQ(file.OpenBaseFile(Path("bad.kxdb")), ERR_FORMAT);
    EXPECT_FALSE(file.IsOpen());
    // -1 stands for no open file, as an open but empty one reports 0.
    EXPECT_EQ(file.GetFileLength(), -1);
    // The failed check closed the file: another opener is not locked out.
    CFileBase other;
    EXPECT_EQ(other.OpenBaseFile(Path("bad.kxdb")), ERR_FORMAT);
    EXPECT_EQ(ReadBytes(Path("bad.kxdb")), GetParam().bytes);
}

// Starts with a correct first magic, so that the fault in the built file lies in what follows it.
Bytes WithTail(const std::string& tail)
{
    Bytes b = FromText("KIVORA_PROJ_FILE");
    Bytes t = FromText(tail);
    b.insert(b.end(), t.begin(), t.end());
    return b;
}

// An existing file of zero bytes is refused, while a path with no file gets a new container.
// BadTail is 34 bytes, long enough to be whole, and is wrong in its last byte; TornAppend ends 11
// bytes into the closing magic.
INSTANTIATE_TEST_SUITE_P(Frames, ContainerFrameTest,
                         ::testing::Values(BadFrame{"Empty", {}}, BadFrame{"OneMagic", FromText("KIVORA_PROJ_FILE")},
                                           BadFrame{"ThirtyOneBytes", WithTail("KIVORA_PROJ_FIL")},
                                           BadFrame{"BadTail", WithTail("xxKIVORA_PROJ_FILx")},
                                           BadFrame{"BadHead", FromText("kIVORA_PROJ_FILEKIVORA_PROJ_FILE")},
                                           BadFrame{"TornAppend", WithTail("\x01\x02\x03KIVORA_PROJ")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerTest, OneOpenerAtATime)
{
    CFileBase first;
    ASSERT_EQ(first.OpenBaseFile(Path("a.kxdb")), ERR_OK);
    // The lock counts per opener, not per process: a second object in this same process is turned
    // away too.
    CFileBase second;
    EXPECT_EQ(second.OpenBaseFile(Path("a.kxdb")), ERR_OPEN);
    first.CloseBaseFile();
    EXPECT_EQ(second.OpenBaseFile(Path("a.kxdb")), ERR_OK);
}

TEST_F(ContainerTest, OpeningAFolderOrAMissingFolderFails)
{
    CFileBase file;
    // A missing file is created on opening, so a missing parent folder shows up as ERR_CREATE,
    // while a path that is itself a folder gives ERR_OPEN.
    EXPECT_EQ(file.OpenBaseFile(m_dir), ERR_OPEN);
    EXPECT_EQ(file.OpenBaseFile(Path("missing/a.kxdb")), ERR_CREATE);
    EXPECT_EQ(file.OpenBaseFile(""), ERR_PARAMETER);
}

class ContainerWriteTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_EQ(file.OpenBaseFile(Path("w.kxdb")), ERR_OK);
        ASSERT_EQ(file.WriteBaseFile("0123456789", 0, 10), ERR_OK);
    }
    // Reads the whole payload back. Call it with the file open: on a closed one GetFileLength
    // gives -1, which the cast turns into a huge size.
    std::string Payload()
    {
        std::string s(static_cast<size_t>(file.GetFileLength()), '\0');
        EXPECT_EQ(file.ReadBaseFile(s.data(), 0, static_cast<int>(s.size())), ERR_OK);
        return s;
    }
    CFileBase file;
};

TEST_F(ContainerWriteTest, WriteBeyondTheEndLandsAtTheEnd)
{
    // Offset 110 is past the end at 10 and is taken as 10, so no gap arises in the payload.
    ASSERT_EQ(file.WriteBaseFile("abcd", 110, 4), ERR_OK);
    EXPECT_EQ(file.GetFileLength(), 14);
    EXPECT_EQ(Payload(), "0123456789abcd");
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), Stored(FromText("0123456789abcd")));
}

TEST_F(ContainerWriteTest, WriteInsideThePayloadKeepsItsLength)
{
    ASSERT_EQ(file.WriteBaseFile("abcde", 2, 5), ERR_OK);
    EXPECT_EQ(file.GetFileLength(), 10);
    EXPECT_EQ(Payload(), "01abcde789");
}

TEST_F(ContainerWriteTest, WriteOverlappingTheEndGrowsThePayload)
{
    // Offset 8 with 4 bytes ends at 12: two bytes replace "89", two extend the payload, and the
    // closing magic moves two bytes further on.
    ASSERT_EQ(file.WriteBaseFile("abcd", 8, 4), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), Stored(FromText("01234567abcd")));
}

TEST_F(ContainerWriteTest, CallersBufferIsUnchangedAndZeroLengthChangesNothing)
{
    // Bytes are complemented on their way to the file; that must not happen in the caller's
    // memory.
    char buf[] = "xyz";
    ASSERT_EQ(file.WriteBaseFile(buf, 10, 3), ERR_OK);
    EXPECT_STREQ(buf, "xyz");
    const Bytes before = ReadBytes(Path("w.kxdb"));
    EXPECT_EQ(file.WriteBaseFile(buf, 0, 0), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), before);
}

TEST_F(ContainerWriteTest, ArgumentsAreChecked)
{
    char buf[20];
    EXPECT_EQ(file.WriteBaseFile(nullptr, 0, 1), ERR_PARAMETER);
    EXPECT_EQ(file.WriteBaseFile("a", -1, 1), ERR_PARAMETER);
    EXPECT_EQ(file.WriteBaseFile("a", 0, -1), ERR_PARAMETER);
    EXPECT_EQ(file.ReadBaseFile(buf, 0, 10), ERR_OK);
    // 4 + 6 reaches exactly the end at 10 and is allowed, 4 + 7 is not: unlike a write, a read
    // past the end is an error.
    EXPECT_EQ(file.ReadBaseFile(buf, 4, 6), ERR_OK);
    EXPECT_EQ(file.ReadBaseFile(buf, 4, 7), ERR_PARAMETER);
    EXPECT_EQ(file.ReadBaseFile(buf, -1, 2), ERR_PARAMETER);
    EXPECT_EQ(file.ReadBaseFile(nullptr, 0, 2), ERR_PARAMETER);
    file.CloseBaseFile();
    EXPECT_EQ(file.WriteBaseFile("a", 0, 1), ERR_NOT_OPEN);
    EXPECT_EQ(file.ReadBaseFile(buf, 0, 1), ERR_NOT_OPEN);
    EXPECT_EQ(file.ClearBaseFile(), ERR_NOT_OPEN);
    EXPECT_EQ(file.FlushBaseFile(), ERR_NOT_OPEN);
    EXPECT_EQ(file.SaveAs(Path("c.kxdb")), ERR_NOT_OPEN);
}

TEST_F(ContainerWriteTest, IndexAndLengthOnlyWhileOpen)
{
    file.SetIndex(0x20105);
    EXPECT_EQ(file.GetIndex(), 0x20105);
    file.CloseBaseFile();
    EXPECT_EQ(file.GetIndex(), -1);
    EXPECT_EQ(file.GetFileLength(), -1);
}

TEST_F(ContainerWriteTest, ClearLeavesAnEmptyContainerThatStaysOpen)
{
    ASSERT_EQ(file.ClearBaseFile(), ERR_OK);
    EXPECT_EQ(file.GetFileLength(), 0);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")).size(), 32u);
    ASSERT_EQ(file.WriteBaseFile("q", 0, 1), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), Stored(FromText("q")));
    // Still the one opener of the new file.
    CFileBase other;
    EXPECT_EQ(other.OpenBaseFile(Path("w.kxdb")), ERR_OPEN);
}

TEST_F(ContainerWriteTest, SaveAsCopiesTheStoredBytesAndReplacesATarget)
{
    WriteBytes(Path("copy.kxdb"), FromText("old content"));
    ASSERT_EQ(file.SaveAs(Path("copy.kxdb")), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("copy.kxdb")), ReadBytes(Path("w.kxdb")));
    CFileBase copy;
    ASSERT_EQ(copy.OpenBaseFile(Path("copy.kxdb")), ERR_OK);
    EXPECT_EQ(copy.GetFileLength(), 10);
    // The source stays open and usable.
    ASSERT_EQ(file.WriteBaseFile("z", 10, 1), ERR_OK);
    EXPECT_EQ(Payload(), "0123456789z");
}

TEST_F(ContainerWriteTest, SaveAsRefusesTheSourceItselfAndKeepsItWhenTheTargetCannotBeCreated)
{
    const Bytes before = ReadBytes(Path("w.kxdb"));
    EXPECT_EQ(file.SaveAs(Path("w.kxdb")), ERR_PARAMETER);
    // The same file under another spelling, so comparing the path text alone would not notice it.
    EXPECT_EQ(file.SaveAs(m_dir + "/./w.kxdb"), ERR_PARAMETER);
    EXPECT_EQ(file.SaveAs(Path("no/such/folder.kxdb")), ERR_CREATE);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), before);
    EXPECT_EQ(Payload(), "0123456789");
}

// A target held open by another opener is not replaced under it: the holder's later writes must
// land in the file at that path, and nobody else may open it meanwhile.
TEST_F(ContainerWriteTest, SaveAsRefusesATargetAnotherOpenerHolds)
{
    CFileBase holder;
    ASSERT_EQ(holder.OpenBaseFile(Path("held.kxdb")), ERR_OK);
    ASSERT_EQ(holder.WriteBaseFile("abc", 0, 3), ERR_OK);
    const Bytes held = ReadBytes(Path("held.kxdb"));
    EXPECT_EQ(file.SaveAs(Path("held.kxdb")), ERR_CREATE);
    EXPECT_EQ(ReadBytes(Path("held.kxdb")), held);
    ASSERT_EQ(holder.WriteBaseFile("d", 3, 1), ERR_OK);
    CFileBase third;
    EXPECT_EQ(third.OpenBaseFile(Path("held.kxdb")), ERR_OPEN);
    holder.CloseBaseFile();
    ASSERT_EQ(third.OpenBaseFile(Path("held.kxdb")), ERR_OK);
    std::string payload(4, '\0');
    ASSERT_EQ(third.GetFileLength(), 4);
    ASSERT_EQ(third.ReadBaseFile(payload.data(), 0, 4), ERR_OK);
    EXPECT_EQ(payload, "abcd");
    // Once let go, the target is replaced as any other.
    third.CloseBaseFile();
    EXPECT_EQ(file.SaveAs(Path("held.kxdb")), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("held.kxdb")), ReadBytes(Path("w.kxdb")));
    // The source's own data stays as it was throughout.
    EXPECT_EQ(Payload(), "0123456789");
}

// Failed writes: an injected write that stops part-way (as a full disk or a crash would) must
// leave a file that opens with its old content.
// Lets g_allowed bytes through, then fails one write part-way; later writes (the undo) succeed.
long g_allowed = 0;
// Stands in for pwrite. With g_allowed at 3 and a count of 6 it writes 3 bytes, returns 3 and
// raises the allowance to 1 << 40, so that the writes of the undo pass. With nothing left to allow
// it reports a full disk as -1 with ENOSPC. A count equal to the allowance passes whole, and the
// failure then falls on the next write.
long ShortWrite(int fd, const void* buf, unsigned long count, long offset)
{
    long n = static_cast<long>(count);
    if (n <= g_allowed) {
        g_allowed -= n;
    } else {
        n = g_allowed;
        g_allowed = 1L << 40;
    }
    if (n == 0) {
        errno = ENOSPC;
        return -1;
    }
    return pwrite(fd, buf, static_cast<size_t>(n), offset);
}

struct FailedWrite {
    const char* name;
    int offset;
    std::string data;
    long allowed; // bytes that reach the file before the failure
};

class ContainerFailedWriteTest : public ContainerWriteTest, public ::testing::WithParamInterface<FailedWrite> {
protected:
    // Takes the hook out even when the test body has returned early on a failed check; the
    // replacement is global and would otherwise reach the writes of later tests.
    void TearDown() override
    {
        KXSetPwriteForTest(nullptr);
        ContainerWriteTest::TearDown();
    }
};

TEST_P(ContainerFailedWriteTest, KeepsTheOldContent)
{
    const Bytes before = ReadBytes(Path("w.kxdb"));
    g_allowed = GetParam().allowed;
    KXSetPwriteForTest(&ShortWrite);
    EXPECT_EQ(file.WriteBaseFile(GetParam().data.data(), GetParam().offset, static_cast<int>(GetParam().data.size())),
              ERR_IO);
    KXSetPwriteForTest(nullptr);
    EXPECT_EQ(file.GetFileLength(), 10);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), before);
    file.CloseBaseFile();
    CFileBase again;
    EXPECT_EQ(again.OpenBaseFile(Path("w.kxdb")), ERR_OK);
}

// The payload holds ten bytes, so offset 10 appends, 7 replaces three bytes and adds three, and 2
// stays inside. In the last two cases old payload bytes are at stake, not just the closing magic.
INSTANTIATE_TEST_SUITE_P(Writes, ContainerFailedWriteTest,
                         ::testing::Values(FailedWrite{"AppendNothingWritten", 10, "abcdef", 0},
                                           FailedWrite{"AppendPayloadOnly", 10, "abcdef", 6},
                                           FailedWrite{"AppendPartOfMagic", 10, "abcdef", 12},
                                           FailedWrite{"OverlapHalf", 7, "abcdef", 3},
                                           FailedWrite{"InsideHalf", 2, "abcdef", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContainerWriteTest, FailedReplaceKeepsTheOldFileOpen)
{
    // The new container is 16 + 3 + 16 = 35 bytes, so an allowance of 20 runs out part-way.
    g_allowed = 20;
    KXSetPwriteForTest(&ShortWrite);
    EXPECT_EQ(file.ReplaceBaseFile("new", 3), ERR_IO);
    // The failure above left the allowance at 1 << 40, so it has to be set to 0 again for the
    // clear to fail.
    g_allowed = 0;
    EXPECT_EQ(file.ClearBaseFile(), ERR_IO);
    KXSetPwriteForTest(nullptr);
    EXPECT_EQ(Payload(), "0123456789");
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), Stored(FromText("0123456789")));
    ASSERT_EQ(file.ReplaceBaseFile("new", 3), ERR_OK);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), Stored(FromText("new")));
}

// Every write is flushed to the disk before it counts as done, so a record reported written
// survives a power cut; a flush that fails is reported and the write undone like a failed write.
int g_syncs = 0;
int CountingSync(int fd)
{
    ++g_syncs;
    return fdatasync(fd);
}
int FailingSync(int)
{
    errno = EIO;
    return -1;
}

struct FlushedWrite {
    const char* name;
    int offset;
    std::string data;
};
// GoogleTest finds this by the argument's type and prints the name; without it the parameter would
// be shown as raw bytes.
void PrintTo(const FlushedWrite& w, std::ostream* os) { *os << w.name; }

class ContainerFlushTest : public ContainerWriteTest, public ::testing::WithParamInterface<FlushedWrite> {
protected:
    void TearDown() override
    {
        KXSetSyncForTest(nullptr);
        ContainerWriteTest::TearDown();
    }
};

TEST_P(ContainerFlushTest, EveryWriteIsFlushed)
{
    g_syncs = 0;
    KXSetSyncForTest(&CountingSync);
    EXPECT_EQ(file.WriteBaseFile(GetParam().data.data(), GetParam().offset, static_cast<int>(GetParam().data.size())),
              ERR_OK);
    // At least one flush is asked for, not an exact number. The Nothing case counts too: its empty
    // write changes no byte but is still expected to flush.
    EXPECT_GE(g_syncs, 1);
}

TEST_P(ContainerFlushTest, AFailedFlushIsReportedAndKeepsTheOldContent)
{
    const Bytes before = ReadBytes(Path("w.kxdb"));
    // The hook stays in during the undo as well, so the old bytes must come back although each
    // flush fails.
    KXSetSyncForTest(&FailingSync);
    EXPECT_EQ(file.WriteBaseFile(GetParam().data.data(), GetParam().offset, static_cast<int>(GetParam().data.size())),
              ERR_IO);
    KXSetSyncForTest(nullptr);
    EXPECT_EQ(file.GetFileLength(), 10);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), before);
    EXPECT_EQ(Payload(), "0123456789");
}

// A write of the bytes already stored (a drive's answer that repeats the values saved before)
// neither writes nor flushes; one changed byte does both.
int g_pwrites = 0;
long CountingPwrite(int fd, const void* data, unsigned long size, long offset)
{
    ++g_pwrites;
    return pwrite(fd, data, size, offset);
}

TEST_F(ContainerWriteTest, RewritingTheStoredBytesWritesAndFlushesNothing)
{
    g_syncs = 0;
    g_pwrites = 0;
    // This fixture's TearDown does not reset the hooks. The checks up to the reset are EXPECT,
    // which goes on after a failure; an ASSERT could leave the hooks in place for later tests.
    KXSetSyncForTest(&CountingSync);
    KXSetPwriteForTest(&CountingPwrite);
    const Bytes before = ReadBytes(Path("w.kxdb"));
    // The payload has "2345" at offset 2, so nothing differs. "2346" then differs in one byte and
    // costs one write and one flush.
    EXPECT_EQ(file.WriteBaseFile("2345", 2, 4), ERR_OK);
    EXPECT_EQ(g_pwrites, 0);
    EXPECT_EQ(g_syncs, 0);
    EXPECT_EQ(ReadBytes(Path("w.kxdb")), before);
    EXPECT_EQ(file.WriteBaseFile("2346", 2, 4), ERR_OK);
    EXPECT_EQ(g_pwrites, 1);
    EXPECT_EQ(g_syncs, 1);
    // The same bytes reaching past the end still grow the payload.
    EXPECT_EQ(file.WriteBaseFile("89", 8, 2), ERR_OK);
    // "89" at offset 8 matches and ends at 10, so it costs nothing. "89x" ends at 11 and is
    // written although its first two bytes match, which takes the flush count from 1 to 2.
    EXPECT_EQ(file.WriteBaseFile("89x", 8, 3), ERR_OK);
    EXPECT_EQ(g_syncs, 2);
    KXSetPwriteForTest(nullptr);
    KXSetSyncForTest(nullptr);
    EXPECT_EQ(Payload(), "0123466789x");
}

INSTANTIATE_TEST_SUITE_P(Writes, ContainerFlushTest,
                         ::testing::Values(FlushedWrite{"Append", 10, "abcdef"}, FlushedWrite{"Overlap", 7, "abcdef"},
                                           FlushedWrite{"Inside", 2, "abc"}, FlushedWrite{"Nothing", 3, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
