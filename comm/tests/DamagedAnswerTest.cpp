// Damaged answers against a request in flight: every answer check must refuse what is not a
// well-formed answer to that request, never read outside the bytes it was given, and never
// store values from an answer it did not accept.
#include "CommuFrame.h"
#include "Mutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace {

using mutate::Bytes;
using mutate::LengthField;

// Fills the value array beforehand, so that a stored value shows as a change; zeros could be
// mistaken for real register contents.
constexpr u16 kSentinel = 0xA55A;

// Fills the whole of wData and not just nCount entries, so that a store past the requested
// registers is seen too.
tagTaskItem Task(u8 fn, u32 address, int reg, int count, int id = 0)
{
    tagTaskItem t;
    t.byFunCode = fn;
    t.dwAddress = address;
    t.nRegister = reg;
    t.nCount = count;
    t.nID = id;
    std::fill(std::begin(t.wData), std::end(t.wData), kSentinel);
    return t;
}

void PushBe16(Bytes& b, u16 v)
{
    b.push_back(static_cast<u8>(v >> 8));
    b.push_back(static_cast<u8>(v));
}
void PushLe16(Bytes& b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}
// Lowest byte first: 77 becomes 4D 00 00 00.
void PushLe32(Bytes& b, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<u8>(v >> (8 * i)));
}
u16 Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
u16 Le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
// The top byte is widened to u32 before the shift, since a value of 0x80 or more moved up by 24
// would not fit a signed int.
u32 Le32(const u8* p) { return static_cast<u32>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<u32>(p[3]) << 24); }

// The CRC is taken over the bytes as they stand and then appended low byte first, as Modbus RTU
// sends it.
Bytes WithCrc(Bytes b)
{
    PushLe16(b, GetCRC(b.data(), static_cast<int>(b.size())));
    return b;
}

// A copy on the heap of exactly the mutant's size, so that a read past its end is seen by the
// address sanitizer.
std::unique_ptr<u8[]> Exact(const Bytes& b)
{
    std::unique_ptr<u8[]> p(new u8[b.size() ? b.size() : 1]);
    // data() of an empty vector may be null, which memcpy must not be given even for a length of
    // 0.
    if (!b.empty())
        std::memcpy(p.get(), b.data(), b.size());
    return p;
}

bool DataUntouched(const tagTaskItem& t)
{
    return std::all_of(std::begin(t.wData), std::end(t.wData), [](u16 w) { return w == kSentinel; });
}

// ---- Modbus RTU -------------------------------------------------------------------------

// The reference check of an accepted RTU read: the bytes fed up to the verdict end in a frame of
// station, function 3, byte count, the values and a valid CRC, and the values stored are its own.
bool RtuReadFrameEndsAt(const Bytes& fed, const tagTaskItem& t)
{
    // Station, function, byte count and two CRC bytes make 5, plus two for each register: 11 bytes
    // for 3 registers. The frame is measured from the end of the fed bytes because the assembler
    // may have skipped others before it.
    const std::size_t len = static_cast<std::size_t>(2 * t.nCount + 5);
    if (fed.size() < len)
        return false;
    const u8* f = fed.data() + fed.size() - len;
    if (f[0] != static_cast<u8>(t.dwAddress) || f[1] != 3 || f[2] != 2 * t.nCount)
        return false;
    if (GetCRC(f, static_cast<int>(len) - 2) != Le16(f + len - 2))
        return false;
    for (int i = 0; i < t.nCount; ++i)
        if (t.wData[i] != Be16(f + 3 + 2 * i))
            return false;
    return true;
}

// The outcome of one run: the last verdict, the bytes consumed up to it and the fill level of the
// assembler at that point.
struct RtuRun {
    tagAnswerVerdict verdict;
    Bytes fed;
    int gathered = 0;
};

// Feeds a new assembler byte by byte and stops at the first verdict. The last byte in fed is
// therefore the one that completed the frame, on which the checks at the end of fed rely.
RtuRun FeedRtu(const Bytes& answer, tagTaskItem& t)
{
    RtuRun run;
    CRtuAnswer a;
    for (u8 b : answer) {
        run.fed.push_back(b);
        run.verdict = a.Feed(b, t);
        if (run.verdict.kind != tagAnswerVerdict::NONE)
            break;
    }
    run.gathered = a.Gathered();
    return run;
}

TEST(DamagedRtuAnswer, ReadAnswerMutants)
{
    // Station 7, function 3, 6 data bytes and the registers 0x1122, 0x3344 and 0x5566.
    const Bytes golden = WithCrc({0x07, 0x03, 0x06, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
    {
        // The undamaged answer must pass first; otherwise refusing every mutant would prove
        // nothing.
        tagTaskItem t = Task(3, 7, 0x3000, 3);
        ASSERT_EQ(FeedRtu(golden, t).verdict.kind, tagAnswerVerdict::FINISHED);
        ASSERT_EQ(t.wData[2], 0x5566);
    }
    // The length field named here is the byte count, one byte at offset 2.
    const auto mutants = mutate::Mutants(golden, 0xC0FFEE, 2000, {LengthField{2, 1, false}});
    int accepted = 0;
    for (const auto& m : mutants) {
        SCOPED_TRACE(m.what);
        tagTaskItem t = Task(3, 7, 0x3000, 3);
        const RtuRun run = FeedRtu(m.bytes, t);
        EXPECT_GE(run.gathered, 0);
        EXPECT_LE(run.gathered, COMMU_ANSWER_SIZE);
        if (run.verdict.kind == tagAnswerVerdict::FINISHED && run.verdict.byResult == TASK_RESULT_OK) {
            ++accepted;
            EXPECT_TRUE(RtuReadFrameEndsAt(run.fed, t));
        } else {
            // Holds for each outcome other than an accepted read, including answers that never
            // completed and exception answers.
            EXPECT_TRUE(DataUntouched(t)) << "values stored from a refused answer";
        }
        if (run.verdict.kind == tagAnswerVerdict::FINISHED && run.verdict.byResult != TASK_RESULT_OK) {
            // An exception answer: station, function | 0x80, a code that is not 0, a valid CRC.
            ASSERT_GE(run.fed.size(), 5u);
            const u8* f = run.fed.data() + run.fed.size() - 5;
            EXPECT_EQ(f[1], 0x83);
            EXPECT_NE(f[2], 0);
            EXPECT_EQ(GetCRC(f, 3), Le16(f + 3));
        }
    }
    // Only the mutants that leave a valid frame (for example an inserted byte the station check
    // skips) may pass; the systematic damage must mostly be refused.
    EXPECT_LT(accepted, static_cast<int>(mutants.size()) / 10);
}

// In a write task wData holds the value to send, so an answer may be compared with it but must not
// replace it. The value is checked after every mutant, whatever the verdict.
TEST(DamagedRtuAnswer, WriteEchoMutantsNeverChangeTheValueToWrite)
{
    struct Case {
        const char* name;
        u8 fn;
        Bytes golden;
    };
    // Single echoes register 0x2000 and the value 0x1234, Block echoes the register and the count
    // 2, and Exception is function 6 with 0x80 added and code 2.
    const Case cases[] = {
        {"Single", 6, WithCrc({0x05, 0x06, 0x20, 0x00, 0x12, 0x34})},
        {"Block", 16, WithCrc({0x05, 0x10, 0x20, 0x00, 0x00, 0x02})},
        {"Exception", 6, WithCrc({0x05, 0x86, 0x02})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& m : mutate::Mutants(c.golden, 17, 1000)) {
            SCOPED_TRACE(m.what);
            tagTaskItem t = Task(c.fn, 5, 0x2000, c.fn == 16 ? 2 : 1);
            // Replaces the sentinel with the value in the Single echo, so that an undamaged echo
            // matches its request.
            t.wData[0] = 0x1234;
            const RtuRun run = FeedRtu(m.bytes, t);
            EXPECT_EQ(t.wData[0], 0x1234);
            if (run.verdict.kind == tagAnswerVerdict::FINISHED && run.verdict.byResult == TASK_RESULT_OK) {
                // An accepted echo has 8 bytes: station, function, register and value or count at
                // two bytes each, and the CRC.
                ASSERT_GE(run.fed.size(), 8u);
                const u8* f = run.fed.data() + run.fed.size() - 8;
                EXPECT_EQ(f[0], 5);
                EXPECT_EQ(f[1], c.fn);
                EXPECT_EQ(Be16(f + 2), 0x2000);
                EXPECT_EQ(Be16(f + 4), c.fn == 16 ? 2 : 0x1234);
                EXPECT_EQ(GetCRC(f, 6), Le16(f + 6));
            }
        }
    }
}

// The assembler lives through all inputs of one function and count, so leftovers of one stream
// meet the next, and feeding goes on after a verdict.
TEST(DamagedRtuAnswer, RandomBytesAgainstEveryRequestKind)
{
    // Long random streams through one assembler: it never holds more than its buffer and every
    // accepted read is a real frame.
    const auto inputs = mutate::RandomInputs(99, 300, 2 * COMMU_ANSWER_SIZE);
    for (u8 fn : {u8{3}, u8{6}, u8{16}}) {
        // With 125 registers a read answer takes 2 * 125 + 5 = 255 bytes, so short, middle and
        // long frames are expected in turn.
        for (int count : {1, 60, 125}) {
            CRtuAnswer a;
            for (const Bytes& in : inputs) {
                // The station is the first byte of the input, so that the stream does not fail at
                // the station check from its very start. An empty input has no such byte and uses
                // 1.
                tagTaskItem t = Task(fn, in.empty() ? 1 : in[0], 0, fn == 6 ? 1 : count);
                Bytes fed;
                for (u8 b : in) {
                    fed.push_back(b);
                    const tagAnswerVerdict v = a.Feed(b, t);
                    ASSERT_LE(a.Gathered(), COMMU_ANSWER_SIZE);
                    if (fn == 3 && v.kind == tagAnswerVerdict::FINISHED && v.byResult == TASK_RESULT_OK) {
                        EXPECT_TRUE(RtuReadFrameEndsAt(fed, t));
                    }
                }
            }
        }
    }
}

// ---- Modbus-TCP -------------------------------------------------------------------------

Bytes TcpReadAnswer(u16 tid, u8 unit, const std::vector<u16>& values)
{
    Bytes b;
    PushBe16(b, tid);
    PushBe16(b, 0);
    // The length field counts what follows it: unit, function, byte count and values. Three
    // registers give 3 + 6 = 9.
    PushBe16(b, static_cast<u16>(3 + 2 * values.size()));
    b.push_back(unit);
    b.push_back(3);
    b.push_back(static_cast<u8>(2 * values.size()));
    for (u16 v : values)
        PushBe16(b, v);
    return b;
}

// Somewhere in the stream stands a well-formed answer to the request whose values were stored.
bool TcpReadFrameFound(const Bytes& stream, u16 tid, const tagTaskItem& t)
{
    // Six bytes up to the end of the length field, then unit, function and byte count, make 9;
    // three registers bring it to 15.
    const std::size_t len = static_cast<std::size_t>(9 + 2 * t.nCount);
    // Written as k + len, because size() - len would wrap around for a stream shorter than a
    // frame.
    for (std::size_t k = 0; k + len <= stream.size(); ++k) {
        const u8* f = stream.data() + k;
        if (Be16(f) != tid || Be16(f + 2) != 0 || Be16(f + 4) != 3 + 2 * t.nCount ||
            f[6] != static_cast<u8>(t.dwAddress) || f[7] != 3 || f[8] != 2 * t.nCount)
            continue;
        // A matching header with other values does not end the search; a later frame may hold the
        // stored ones.
        bool same = true;
        for (int i = 0; i < t.nCount && same; ++i)
            same = t.wData[i] == Be16(f + 9 + 2 * i);
        if (same)
            return true;
    }
    return false;
}

TEST(DamagedModbusTcpAnswer, MutantsInRandomPieces)
{
    const u16 tid = 0x0102;
    Bytes golden = TcpReadAnswer(0x0101, 9, {0xAAAA}); // a late answer to the previous request
    const Bytes current = TcpReadAnswer(tid, 9, {0x1111, 0x2222, 0x3333});
    // The late answer takes 9 + 2 = 11 bytes, so the current one starts at offset 11 and has its
    // byte count at 11 + 8 = 19. The assembler must get past the first to reach the second.
    golden.insert(golden.end(), current.begin(), current.end());
    const auto mutants = mutate::Mutants(
        golden, 4242, 2000,
        {LengthField{4, 2, true}, LengthField{11, 2, true}, LengthField{8, 1, false}, LengthField{19, 1, false}});
    // A fixed seed, so the same pieces are cut in each run and a failure can be repeated.
    std::mt19937 rng(7);
    for (const auto& m : mutants) {
        SCOPED_TRACE(m.what);
        tagTaskItem t = Task(3, 9, 0x10, 3);
        CModbusTcpAnswer a;
        tagAnswerVerdict v;
        std::size_t pos = 0;
        while (pos < m.bytes.size() && v.kind == tagAnswerVerdict::NONE) {
            // Pieces of 1 to 8 bytes, cut to what is left, so that headers and values are split at
            // changing places. Each piece is its own heap block, which exposes a read beyond the
            // piece just fed.
            const std::size_t piece = std::min<std::size_t>(1 + rng() % 8, m.bytes.size() - pos);
            const auto chunk = Exact(
                Bytes(m.bytes.begin() + static_cast<long>(pos), m.bytes.begin() + static_cast<long>(pos + piece)));
            v = a.Feed(chunk.get(), static_cast<int>(piece), tid, t);
            pos += piece;
            ASSERT_GE(a.Gathered(), 0);
            ASSERT_LE(a.Gathered(), COMMU_ANSWER_SIZE);
        }
        if (v.kind == tagAnswerVerdict::FINISHED && v.byResult == TASK_RESULT_OK)
            EXPECT_TRUE(TcpReadFrameFound(m.bytes, tid, t));
        else
            EXPECT_TRUE(DataUntouched(t)) << "values stored from a refused answer";
    }
}

// A length of zero or below must leave the assembler empty and give no verdict. After that one
// assembler and one task serve all random streams, so the final check of the data covers every one
// of them.
TEST(DamagedModbusTcpAnswer, ExtremeFeedLengthsAndRandomStreams)
{
    CModbusTcpAnswer a;
    tagTaskItem t = Task(3, 1, 0, 2);
    const u8 dummy[1] = {0};
    EXPECT_EQ(a.Feed(dummy, 0, 1, t).kind, tagAnswerVerdict::NONE);
    EXPECT_EQ(a.Feed(dummy, -1, 1, t).kind, tagAnswerVerdict::NONE);
    EXPECT_EQ(a.Feed(dummy, INT32_MIN, 1, t).kind, tagAnswerVerdict::NONE);
    EXPECT_EQ(a.Gathered(), 0);
    // The size bound is one and a half times the buffer, so that a single feed can offer more than
    // fits.
    for (const Bytes& in : mutate::RandomInputs(5, 400, 3 * COMMU_ANSWER_SIZE / 2)) {
        const auto p = Exact(in);
        const tagAnswerVerdict v = a.Feed(p.get(), static_cast<int>(in.size()), 0x0001, t);
        ASSERT_GE(a.Gathered(), 0);
        ASSERT_LE(a.Gathered(), COMMU_ANSWER_SIZE);
        if (v.kind == tagAnswerVerdict::FINISHED && v.byResult == TASK_RESULT_OK)
            ADD_FAILURE() << "random bytes accepted as an answer";
    }
    EXPECT_TRUE(DataUntouched(t));
}

// ---- UDP answers ------------------------------------------------------------------------

constexpr u32 kDrive = 0xC0A80164;

// Lays out the header as CRC in bytes 0 and 1, command, direction, word at 4, zero at 8 and
// payload size at 12; the payload starts at 16. The CRC covers everything after itself and is
// filled in last, when those bytes are final.
Bytes UdpDatagram(u8 cmd, u8 dir, u32 word, const Bytes& payload)
{
    Bytes b{0, 0, cmd, dir};
    PushLe32(b, word);
    PushLe32(b, 0);
    PushLe32(b, static_cast<u32>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    const u16 crc = GetCRC(b.data() + 2, static_cast<int>(b.size()) - 2);
    b[0] = static_cast<u8>(crc);
    b[1] = static_cast<u8>(crc >> 8);
    return b;
}

bool UdpWellFormed(const Bytes& d, const tagTaskItem& t)
{
    // The size is tested first, since the reads at offsets 4 and 12 need a full header. A huge
    // payload size cannot slip through either: should the sum wrap around, it ends up smaller than
    // the header and matches no datagram that got this far.
    if (d.size() < UDP_HEADER_SIZE || Le32(d.data() + 12) + UDP_HEADER_SIZE != d.size() || d[3] != 1 ||
        Le32(d.data() + 4) != static_cast<u32>(t.nID))
        return false;
    return GetCRC(d.data() + 2, static_cast<int>(d.size()) - 2) == Le16(d.data());
}

TEST(DamagedUdpAnswer, MutantsOfEveryAnswerKind)
{
    struct Case {
        const char* name;
        u8 fn;
        int count;
        Bytes golden;
    };
    Bytes readPayload{0, 0, 0, 0};
    // Four zero bytes, the register count and three values of two bytes make 14, so the datagram
    // has 16 + 14 = 30 bytes with the values from offset 24.
    PushLe32(readPayload, 3);
    for (u16 v : {0x0A0B, 0x0C0D, 0x0E0F})
        PushLe16(readPayload, v);
    // All goldens carry 77, the nID of the task below. A task with function 7 is answered with
    // command 6, like the single write.
    const Case cases[] = {
        {"Read", 3, 3, UdpDatagram(3, 1, 77, readPayload)},
        {"Write", 6, 1, UdpDatagram(6, 1, 77, {0})},
        {"BlockWrite", 7, 2, UdpDatagram(6, 1, 77, {0})},
        {"Search", 8, 0, UdpDatagram(8, 1, 77, {1, 2, 3, 4})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offset 12 is the payload size; in the read answer, offset 20 is the register count.
        const auto mutants =
            mutate::Mutants(c.golden, 31337, 1200, {LengthField{12, 4, false}, LengthField{20, 4, false}});
        for (const auto& m : mutants) {
            SCOPED_TRACE(m.what);
            tagTaskItem t = Task(c.fn, kDrive, 0x100, c.count, 77);
            const auto p = Exact(m.bytes);
            const tagAnswerVerdict v = CheckUdpAnswer(p.get(), static_cast<int>(m.bytes.size()), kDrive, t);
            if (v.kind == tagAnswerVerdict::FINISHED) {
                EXPECT_TRUE(UdpWellFormed(m.bytes, t));
                if (c.fn == 3) {
                    // The request asks for 3 registers, so only a datagram of exactly 30 bytes can
                    // be its answer.
                    ASSERT_EQ(m.bytes.size(), 24u + 6u);
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(t.wData[i], Le16(m.bytes.data() + 24 + 2 * i));
                }
            } else if (c.fn == 3) {
                EXPECT_TRUE(DataUntouched(t)) << "values stored from a refused answer";
            }
        }
    }
}

TEST(DamagedUdpAnswer, RandomDatagramsAndForeignSenders)
{
    // The bound lies 8 above the answer buffer size, so that datagrams larger than it can occur as
    // well.
    const auto inputs = mutate::RandomInputs(2024, 1500, COMMU_ANSWER_SIZE + 8);
    for (const Bytes& in : inputs) {
        tagTaskItem t = Task(3, kDrive, 0, 4, 1);
        const auto p = Exact(in);
        const tagAnswerVerdict v = CheckUdpAnswer(p.get(), static_cast<int>(in.size()), kDrive, t);
        if (v.kind == tagAnswerVerdict::FINISHED)
            EXPECT_TRUE(UdpWellFormed(in, t));
        else
            EXPECT_TRUE(DataUntouched(t));
    }
    // A perfect answer from another address is not an answer at all.
    Bytes readPayload{0, 0, 0, 0};
    PushLe32(readPayload, 1);
    PushLe16(readPayload, 5);
    const Bytes good = UdpDatagram(3, 1, 1, readPayload);
    tagTaskItem t = Task(3, kDrive, 0, 1, 1);
    // Only the sender differs from what the task expects; content, CRC and nID are all right.
    EXPECT_EQ(CheckUdpAnswer(good.data(), static_cast<int>(good.size()), kDrive + 1, t).kind, tagAnswerVerdict::NONE);
    EXPECT_TRUE(DataUntouched(t));
    // Lengths a receive call cannot give, handed over anyway.
    EXPECT_EQ(CheckUdpAnswer(good.data(), -1, kDrive, t).kind, tagAnswerVerdict::NONE);
    EXPECT_EQ(CheckUdpAnswer(good.data(), INT32_MIN, kDrive, t).kind, tagAnswerVerdict::NONE);
}

// ---- Oscilloscope stream ----------------------------------------------------------------

Bytes OscilloRecords(int n, u16 firstChannel)
{
    Bytes r;
    for (int i = 0; i < n; ++i) {
        // A record is a channel word and 130 data bytes, 132 in all. Channels count up from
        // firstChannel.
        PushLe16(r, static_cast<u16>(firstChannel + i));
        for (int k = 0; k < 130; ++k)
            r.push_back(static_cast<u8>(i + k));
    }
    return r;
}

// The payload is the record count, one more word and then the records. For n = 2 that is 4 + 264 =
// 268 bytes, a datagram of 284.
Bytes Oscillo10(int n)
{
    Bytes payload;
    PushLe16(payload, static_cast<u16>(n));
    PushLe16(payload, 0x0055);
    const Bytes r = OscilloRecords(n, 1);
    payload.insert(payload.end(), r.begin(), r.end());
    return UdpDatagram(10, 2, 12345, payload);
}

// Checks an accepted packet against the raw bytes. base must be the very buffer that was parsed,
// because pRecords points into it and is turned into an offset by subtraction.
void CheckParsed(const Bytes& d, const u8* base, const tagOscilloPacket& p)
{
    ASSERT_GE(p.pRecords, base);
    const std::size_t start = static_cast<std::size_t>(p.pRecords - base);
    // With two records from offset 20, 20 + 264 = 284 is just the size of the datagram; one record
    // more would reach past it.
    EXPECT_LE(start + 132u * p.wCount, d.size()) << "records reach past the datagram";
    EXPECT_EQ(Le32(d.data() + 12) + UDP_HEADER_SIZE, d.size());
    EXPECT_EQ(d[3], 2);
    for (int i = 0; i < p.wCount; ++i) {
        const u16 ch = Le16(p.pRecords + 132 * i);
        EXPECT_GE(ch, 1);
        EXPECT_LE(ch, OSCILLO_CHANNEL_MAX);
    }
}

TEST(DamagedOscilloDatagram, MutantsOfBothStreamCommands)
{
    // Ten records for channels 3 to 12, following the header directly without a count word.
    const Bytes d37 = UdpDatagram(37, 2, 0x0B, OscilloRecords(10, 3));
    const struct {
        const char* name;
        Bytes golden;
        int randomCases;
    } cases[] = {{"Command10", Oscillo10(2), 1500}, {"Command37", d37, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tagOscilloPacket check;
        ASSERT_TRUE(ParseOscilloDatagram(c.golden.data(), static_cast<int>(c.golden.size()), check));
        // Every truncation and every field value; bit flips of the records matter only in the
        // channel words, which the random damage reaches.
        std::vector<mutate::Mutant> mutants;
        for (std::size_t len = 0; len < c.golden.size(); ++len)
            mutants.push_back({"truncate to " + std::to_string(len),
                               Bytes(c.golden.begin(), c.golden.begin() + static_cast<long>(len))});
        // Only the first 24 bytes are damaged and the untouched rest is put back behind them,
        // which keeps the number of cases small. Offset 16 is the record count for command 10, but
        // the first channel word for command 37.
        for (auto& m : mutate::Mutants(Bytes(c.golden.begin(), c.golden.begin() + 24), 1, 0,
                                       {LengthField{12, 4, false}, LengthField{16, 2, false}})) {
            m.bytes.insert(m.bytes.end(), c.golden.begin() + 24, c.golden.end());
            mutants.push_back(std::move(m));
        }
        // Keeps the mutants whose name begins with "random"; the systematic ones over all the
        // record bytes are left out.
        for (auto& m : mutate::Mutants(c.golden, 555, c.randomCases))
            if (m.what.rfind("random", 0) == 0)
                mutants.push_back(std::move(m));
        for (const auto& m : mutants) {
            SCOPED_TRACE(m.what);
            const auto p = Exact(m.bytes);
            tagOscilloPacket packet;
            // A refusal needs no further check here; what matters is that each accepted packet
            // stays within its datagram.
            if (ParseOscilloDatagram(p.get(), static_cast<int>(m.bytes.size()), packet))
                CheckParsed(m.bytes, p.get(), packet);
        }
    }
}

TEST(DamagedOscilloDatagram, RandomDatagrams)
{
    // These inputs are not built to be valid, so the parser may refuse them all; the exact-size
    // copy still exposes a read past the end.
    for (const Bytes& in : mutate::RandomInputs(8080, 1000, 600)) {
        const auto p = Exact(in);
        tagOscilloPacket packet;
        if (ParseOscilloDatagram(p.get(), static_cast<int>(in.size()), packet))
            CheckParsed(in, p.get(), packet);
    }
    // A valid datagram, so that nothing but the negative length can be the reason for refusing it.
    const Bytes good = Oscillo10(1);
    tagOscilloPacket packet;
    EXPECT_FALSE(ParseOscilloDatagram(good.data(), -1, packet));
    EXPECT_FALSE(ParseOscilloDatagram(good.data(), INT32_MIN, packet));
}

} // namespace
