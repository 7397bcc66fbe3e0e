// Frames byte for byte and the answer checks of the three protocols, without threads.
#include "CommuFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<u8>;

// Builds a request without touching the other task fields. The data list may be shorter than
// count, since reads pass none, but it must fit in wData because nothing checks the index.
tagTaskItem Task(u8 fn, u32 address, int reg, int count, std::initializer_list<u16> data = {}, int id = 0)
{
    tagTaskItem t;
    t.byFunCode = fn;
    t.dwAddress = address;
    t.nRegister = reg;
    t.nCount = count;
    t.nID = id;
    int i = 0;
    for (u16 v : data)
        t.wData[i++] = v;
    return t;
}

Bytes Rtu(const tagTaskItem& t)
{
    u8 out[COMMU_FRAME_SIZE];
    // The builder returns the frame length, so a function it does not support (length 0) comes out
    // as an empty vector.
    const int n = BuildRtuRequest(t, out);
    return Bytes(out, out + n);
}

// Appends the CRC low byte first: for 01 83 02 the CRC is 0xF1C0, and C0 F1 is added.
Bytes WithCrc(Bytes b)
{
    const u16 crc = GetCRC(b.data(), static_cast<int>(b.size()));
    b.push_back(static_cast<u8>(crc));
    b.push_back(static_cast<u8>(crc >> 8));
    return b;
}

// Feeds the answer byte by byte, as a serial line would deliver it, and stops at the first verdict
// other than NONE. Bytes after that verdict are not examined. NONE at the end means the frame was
// incomplete or not meant for this task. Values read are left in t.
tagAnswerVerdict FeedRtu(const Bytes& answer, tagTaskItem& t)
{
    CRtuAnswer a;
    tagAnswerVerdict v;
    for (u8 b : answer) {
        v = a.Feed(b, t);
        if (v.kind != tagAnswerVerdict::NONE)
            break;
    }
    return v;
}

void Le32(Bytes& b, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<u8>(v >> (8 * i)));
}

// Lays out a datagram with a 16-byte header: CRC, command, direction, a 32-bit word (the id or
// packet number), four zero bytes and the payload length, all little-endian. The tests use
// direction 0 for requests, 1 for answers and 2 for streams.
Bytes Udp(u8 cmd, u8 dir, u32 word, const Bytes& payload, bool goodCrc = true)
{
    Bytes b{0, 0, cmd, dir};
    Le32(b, word);
    Le32(b, 0);
    Le32(b, static_cast<u32>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    // The CRC skips its own two bytes, so it can be worked out while they still hold zero.
    u16 crc = GetCRC(b.data() + 2, static_cast<int>(b.size()) - 2);
    // Flips one bit in each CRC byte, so the result is certain to be wrong.
    if (!goodCrc)
        crc ^= 0x0101;
    b[0] = static_cast<u8>(crc);
    b[1] = static_cast<u8>(crc >> 8);
    return b;
}

// The count is passed apart from the values so that a test can make them disagree, such as a count
// of 10 followed by three values.
Bytes ReadPayload(u8 status, u32 count, const std::vector<u16>& values)
{
    Bytes p{status, 0, 0, 0};
    Le32(p, count);
    for (u16 v : values) {
        p.push_back(static_cast<u8>(v));
        p.push_back(static_cast<u8>(v >> 8));
    }
    return p;
}

} // namespace

TEST(Crc16Modbus, KnownValues)
{
    // These nine digits are the customary check input for CRC algorithms. With no bytes at all,
    // the result is the starting value, 0xFFFF.
    const u8 check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(GetCRC(check, 9), 0x4B37);
    EXPECT_EQ(GetCRC(check, 0), 0xFFFF);
}

TEST(RtuFrame, GoldenRequests)
{
    // Register and count go high byte first but the CRC low byte first, so the final CB 0B stands
    // for 0x0BCB.
    EXPECT_EQ(Rtu(Task(3, 1, 0x3000, 2)), (Bytes{0x01, 0x03, 0x30, 0x00, 0x00, 0x02, 0xCB, 0x0B}));
    EXPECT_EQ(Rtu(Task(6, 5, 0x2000, 1, {0x1234})), (Bytes{0x05, 0x06, 0x20, 0x00, 0x12, 0x34, 0x8E, 0xF9}));
    // A block write carries both the register count (2) and the byte count (4) ahead of its
    // values.
    EXPECT_EQ(Rtu(Task(16, 1, 0x10, 2, {0x0102, 0x0304})),
              (Bytes{0x01, 0x10, 0x00, 0x10, 0x00, 0x02, 0x04, 0x01, 0x02, 0x03, 0x04, 0x53, 0xAC}));
    EXPECT_TRUE(Rtu(Task(4, 1, 0, 1)).empty());
}

// Separates three outcomes. FINISHED means the drive answered, even with an exception, whose code
// becomes the result. FAILED means a damaged or contradictory frame and asks for a purge. NONE
// means keep listening.
TEST(RtuAnswer, Checks)
{
    struct Case {
        const char* name;
        tagTaskItem task;
        Bytes answer;
        tagAnswerVerdict::Kind kind;
        u8 result;
        bool purge;
    };
    const tagTaskItem read = Task(3, 1, 0x3000, 2);
    const tagTaskItem write = Task(6, 5, 0x2000, 1, {0x1234});
    const tagTaskItem block = Task(16, 1, 0x10, 2, {1, 2});
    Bytes good = WithCrc({1, 3, 4, 0x12, 0x34, 0xAB, 0xCD});
    Bytes swapped = good;
    // Bytes 7 and 8 are the CRC, after three leading bytes and four data bytes.
    std::swap(swapped[7], swapped[8]);
    // Apart from the deliberate CRC faults, the complete frames carry a valid CRC, so a FORMAT
    // result can come only from the content. For example, a read of two registers must announce 4
    // bytes, and 5 is refused.
    const Case cases[] = {
        {"read answer", read, good, tagAnswerVerdict::FINISHED, 0, false},
        {"swapped crc", read, swapped, tagAnswerVerdict::FAILED, TASK_RESULT_CRC, true},
        {"byte count", read, WithCrc({1, 3, 5, 0x12, 0x34, 0xAB, 0xCD}), tagAnswerVerdict::FAILED, TASK_RESULT_FORMAT,
         true},
        {"exception", read, {0x01, 0x83, 0x02, 0xC0, 0xF1}, tagAnswerVerdict::FINISHED, 2, false},
        {"exception bad crc", read, {0x01, 0x83, 0x02, 0xF1, 0xC0}, tagAnswerVerdict::FAILED, TASK_RESULT_CRC, true},
        // An exception without a code is no answer the drive can mean; it must not pass for success.
        {"exception code 0", read, WithCrc({0x01, 0x83, 0x00}), tagAnswerVerdict::FAILED, TASK_RESULT_FORMAT, true},
        {"other station", read, WithCrc({2, 3, 4, 0x12, 0x34, 0xAB, 0xCD}), tagAnswerVerdict::NONE, 0, false},
        {"other function", read, WithCrc({1, 4, 4, 0x12, 0x34, 0xAB, 0xCD}), tagAnswerVerdict::NONE, 0, false},
        {"short", read, {1, 3, 4, 0x12}, tagAnswerVerdict::NONE, 0, false},
        {"echo", write, WithCrc({5, 6, 0x20, 0x00, 0x12, 0x34}), tagAnswerVerdict::FINISHED, 0, false},
        {"echo other value", write, WithCrc({5, 6, 0x20, 0x00, 0x12, 0x35}), tagAnswerVerdict::FAILED,
         TASK_RESULT_FORMAT, true},
        {"echo other register", write, WithCrc({5, 6, 0x20, 0x01, 0x12, 0x34}), tagAnswerVerdict::FAILED,
         TASK_RESULT_FORMAT, true},
        {"block write", block, WithCrc({1, 16, 0, 0x10, 0, 2}), tagAnswerVerdict::FINISHED, 0, false},
        {"block write count", block, WithCrc({1, 16, 0, 0x10, 0, 3}), tagAnswerVerdict::FAILED, TASK_RESULT_FORMAT,
         true},
    };
    for (const auto& c : cases) {
        // Each case gets its own copy because feeding an answer can write values into the task.
        tagTaskItem t = c.task;
        const auto v = FeedRtu(c.answer, t);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(v.byResult, c.result) << c.name;
        EXPECT_EQ(v.bPurge, c.purge) << c.name;
    }
    // The good answer is fed once more because the loop's copies are gone. It shows that values
    // arrive high byte first: 12 34 becomes 0x1234.
    tagTaskItem t = read;
    ASSERT_EQ(FeedRtu(good, t).kind, tagAnswerVerdict::FINISHED);
    EXPECT_EQ(t.wData[0], 0x1234);
    EXPECT_EQ(t.wData[1], 0xABCD);
    EXPECT_EQ(good.size(), 9u);
}

TEST(RtuAnswer, OtherStationIsDroppedAtItsFirstByte)
{
    tagTaskItem t = Task(3, 1, 0x3000, 1);
    CRtuAnswer a;
    a.Feed(2, t);
    EXPECT_EQ(a.Gathered(), 0);
    // The answer of station 1 that follows is still taken.
    const Bytes good = WithCrc({1, 3, 2, 0, 7});
    tagAnswerVerdict v;
    // There is no early exit, so v belongs to the last byte: FINISHED must be reported exactly
    // when the seventh byte completes the frame.
    for (u8 b : good)
        v = a.Feed(b, t);
    EXPECT_EQ(v.kind, tagAnswerVerdict::FINISHED);
    EXPECT_EQ(t.wData[0], 7);
}

TEST(ModbusTcpFrame, GoldenRequests)
{
    u8 out[COMMU_FRAME_SIZE];
    // The frame is 12 bytes: a six-byte prefix with transaction, protocol 0 and length, then the
    // six bytes that length counts, from the unit onwards. The transaction goes high byte first
    // and there is no CRC.
    ASSERT_EQ(BuildModbusTcpRequest(Task(3, 1, 0x3000, 3), 0x0102, out), 12);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{0x01, 0x02, 0, 0, 0, 6, 1, 3, 0x30, 0x00, 0, 3}));
    ASSERT_EQ(BuildModbusTcpRequest(Task(6, 7, 0x2000, 1, {0xBEEF}), 9, out), 12);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{0, 9, 0, 0, 0, 6, 7, 6, 0x20, 0x00, 0xBE, 0xEF}));
    // Function 16 gives length 0 here, although the RTU builder supports it.
    EXPECT_EQ(BuildModbusTcpRequest(Task(16, 1, 0, 1), 1, out), 0);
}

TEST(ModbusTcpAnswer, ReassemblesAndMatchesTheTransaction)
{
    // Answers transaction 5. The length 9 covers unit, function, byte count and six data bytes;
    // with the six bytes up to and including the length field that makes 15.
    const Bytes read3{0, 5, 0, 0, 0, 9, 1, 3, 6, 0, 1, 0, 2, 0, 3};
    ASSERT_EQ(read3.size(), 15u);
    struct Case {
        const char* name;
        // Each block stands for one delivery from the stream. TCP keeps no message boundaries, so
        // a block may hold part of an answer or more than one.
        std::vector<Bytes> blocks;
        tagAnswerVerdict::Kind kind;
        u8 result;
    };
    const Case cases[] = {
        {"whole", {read3}, tagAnswerVerdict::FINISHED, 0},
        {"split in three",
         {Bytes(read3.begin(), read3.begin() + 3), Bytes(read3.begin() + 3, read3.begin() + 10),
          Bytes(read3.begin() + 10, read3.end())},
         tagAnswerVerdict::FINISHED,
         0},
        {"14 of 15 bytes", {Bytes(read3.begin(), read3.end() - 1)}, tagAnswerVerdict::NONE, 0},
        {"stale answer first",
         {Bytes{0, 4, 0, 0, 0, 9, 1, 3, 6, 9, 9, 9, 9, 9, 9}, read3},
         tagAnswerVerdict::FINISHED,
         0},
        {"stale and current in one block",
         {[&] {
             // A nine-byte exception for transaction 4 stands in front of the wanted answer. The
             // parser has to step over exactly that frame to find transaction 5 in the same block.
             Bytes b{0, 4, 0, 0, 0, 3, 1, 0x83, 2};
             b.insert(b.end(), read3.begin(), read3.end());
             return b;
         }()},
         tagAnswerVerdict::FINISHED,
         0},
        {"other transaction", {Bytes{0, 6, 0, 0, 0, 9, 1, 3, 6, 0, 1, 0, 2, 0, 3}}, tagAnswerVerdict::NONE, 0},
        {"other protocol", {Bytes{0, 5, 0, 1, 0, 9, 1, 3, 6, 0, 1, 0, 2, 0, 3}}, tagAnswerVerdict::NONE, 0},
        {"other unit", {Bytes{0, 5, 0, 0, 0, 9, 2, 3, 6, 0, 1, 0, 2, 0, 3}}, tagAnswerVerdict::NONE, 0},
        {"exception", {Bytes{0, 5, 0, 0, 0, 3, 1, 0x83, 2}}, tagAnswerVerdict::FINISHED, 2},
        {"exception code 0", {Bytes{0, 5, 0, 0, 0, 3, 1, 0x83, 0}}, tagAnswerVerdict::FAILED, TASK_RESULT_FORMAT},
        {"byte count wrong",
         {Bytes{0, 5, 0, 0, 0, 9, 1, 3, 5, 0, 1, 0, 2, 0, 3}},
         tagAnswerVerdict::FAILED,
         TASK_RESULT_FORMAT},
    };
    for (const auto& c : cases) {
        tagTaskItem t = Task(3, 1, 0x3000, 3);
        // One parser serves all blocks of a case, since it must remember a partial frame between
        // calls. A new one per case keeps leftovers from leaking into the next.
        CModbusTcpAnswer a;
        tagAnswerVerdict v;
        for (const auto& b : c.blocks) {
            v = a.Feed(b.data(), static_cast<int>(b.size()), 5, t);
            if (v.kind != tagAnswerVerdict::NONE)
                break;
        }
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(v.byResult, c.result) << c.name;
        // Exceptions carry no register values, so the data is compared only after a successful
        // read.
        if (c.kind == tagAnswerVerdict::FINISHED && c.result == 0) {
            EXPECT_EQ(t.wData[0], 1) << c.name;
            EXPECT_EQ(t.wData[2], 3) << c.name;
        }
    }
}

TEST(ModbusTcpAnswer, WriteEchoMustMatch)
{
    struct Case {
        Bytes answer;
        tagAnswerVerdict::Kind kind;
    };
    // The first answer repeats the request exactly. The second names register 0x2001 instead of
    // 0x2000, and the third returns 0xBEEE instead of 0xBEEF; either difference must fail the
    // write.
    const Case cases[] = {
        {{0, 1, 0, 0, 0, 6, 7, 6, 0x20, 0x00, 0xBE, 0xEF}, tagAnswerVerdict::FINISHED},
        {{0, 1, 0, 0, 0, 6, 7, 6, 0x20, 0x01, 0xBE, 0xEF}, tagAnswerVerdict::FAILED},
        {{0, 1, 0, 0, 0, 6, 7, 6, 0x20, 0x00, 0xBE, 0xEE}, tagAnswerVerdict::FAILED},
    };
    for (const auto& c : cases) {
        tagTaskItem t = Task(6, 7, 0x2000, 1, {0xBEEF});
        CModbusTcpAnswer a;
        EXPECT_EQ(a.Feed(c.answer.data(), static_cast<int>(c.answer.size()), 1, t).kind, c.kind);
    }
}

TEST(UdpFrame, GoldenRequests)
{
    u8 out[COMMU_FRAME_SIZE];
    // The 16-byte header is followed by 8 payload bytes, register and count as 32-bit
    // little-endian numbers, 24 bytes in all. The drive's address does not appear in a read
    // request.
    const int n = BuildUdpRequest(Task(3, 0x7F000002, 0x1000, 10, {}, 0x11), out);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{0x24, 0x9A, 0x03, 0x00, 0x11, 0,    0, 0, 0,    0, 0, 0,
                                          0x08, 0,    0,    0,    0x00, 0x10, 0, 0, 0x0A, 0, 0, 0}));
    const int w = BuildUdpRequest(Task(7, 1, 0x20, 5, {1, 2, 3, 4, 5}, 3), out);
    // Of the 34 bytes 16 are header, which leaves the payload length of 18. The five values take
    // 10 of those, from offset 24 to 33, so the fifth starts at 32.
    EXPECT_EQ(w, 34);
    EXPECT_EQ(out[12], 18);
    EXPECT_EQ(out[24], 1);
    EXPECT_EQ(out[32], 5);
    EXPECT_EQ(GetCRC(out + 2, w - 2), out[0] | (out[1] << 8));
    const int s = BuildUdpRequest(Task(6, 1, 0x20, 1, {0xFFFF}, 3), out);
    EXPECT_EQ(s, 24);
    // A single value is sent in four bytes. 0xFFFF must be filled up with zeros, not sign-extended
    // to FF FF FF FF.
    EXPECT_EQ(Bytes(out + 20, out + 24), (Bytes{0xFF, 0xFF, 0, 0}));
    const int o = BuildUdpRequest(Task(8, 0xC0A80005, 0, 0), out);
    EXPECT_EQ(o, 20);
    // The payload of function 8 is the task's own address, low byte first: 0xC0A80005 becomes 05
    // 00 A8 C0.
    EXPECT_EQ(Bytes(out + 16, out + 20), (Bytes{0x05, 0x00, 0xA8, 0xC0}));
}

// A datagram from another address, or with another id, direction or command, is ignored so that
// the wait goes on. One that matches but has a bad CRC or inconsistent content fails. A non-zero
// status still finishes and becomes the result.
TEST(UdpAnswer, CheckOrder)
{
    const u32 drive = 0x7F000002;
    std::vector<u16> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Case {
        const char* name;
        tagTaskItem task;
        u32 sender;
        Bytes answer;
        tagAnswerVerdict::Kind kind;
        u8 result;
    };
    const tagTaskItem read = Task(3, drive, 0x1000, 10, {}, 0x11);
    // A block write may be answered under command 6 as well as 7; both forms appear below.
    const tagTaskItem block = Task(7, drive, 0x20, 5, {1, 2, 3, 4, 5}, 4);
    // Announces ten values but carries three. Its CRC and length field are right, so only the
    // comparison of count and data can reject it.
    Bytes shortRead = Udp(3, 1, 0x11, ReadPayload(0, 10, {1, 2, 3}));
    const Case cases[] = {
        {"read", read, drive, Udp(3, 1, 0x11, ReadPayload(0, 10, ten)), tagAnswerVerdict::FINISHED, 0},
        {"other address", read, drive + 1, Udp(3, 1, 0x11, ReadPayload(0, 10, ten)), tagAnswerVerdict::NONE, 0},
        {"other id", read, drive, Udp(3, 1, 0x12, ReadPayload(0, 10, ten)), tagAnswerVerdict::NONE, 0},
        {"request direction", read, drive, Udp(3, 0, 0x11, ReadPayload(0, 10, ten)), tagAnswerVerdict::NONE, 0},
        {"other command", read, drive, Udp(6, 1, 0x11, ReadPayload(0, 10, ten)), tagAnswerVerdict::NONE, 0},
        {"bad crc", read, drive, Udp(3, 1, 0x11, ReadPayload(0, 10, ten), false), tagAnswerVerdict::FAILED,
         TASK_RESULT_CRC},
        {"count 9", read, drive, Udp(3, 1, 0x11, ReadPayload(0, 9, ten)), tagAnswerVerdict::FAILED, TASK_RESULT_FORMAT},
        {"values missing", read, drive, shortRead, tagAnswerVerdict::FAILED, TASK_RESULT_FORMAT},
        {"status 3", read, drive, Udp(3, 1, 0x11, ReadPayload(3, 10, ten)), tagAnswerVerdict::FINISHED, 3},
        {"block answered by 6", block, drive, Udp(6, 1, 4, {0}), tagAnswerVerdict::FINISHED, 0},
        {"block answered by 7 status 5", block, drive, Udp(7, 1, 4, {5}), tagAnswerVerdict::FINISHED, 5},
        {"stream request", Task(8, drive, 0, 0), drive, Udp(8, 1, 0, {1, 2, 3, 4}), tagAnswerVerdict::FINISHED, 0},
    };
    for (const auto& c : cases) {
        tagTaskItem t = c.task;
        const auto v = CheckUdpAnswer(c.answer.data(), static_cast<int>(c.answer.size()), c.sender, t);
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(v.byResult, c.result) << c.name;
    }
    tagTaskItem t = read;
    const Bytes status3 = Udp(3, 1, 0x11, ReadPayload(3, 10, ten));
    CheckUdpAnswer(status3.data(), static_cast<int>(status3.size()), drive, t);
    // Status 3 does not stop the values from being stored: the tenth one is there.
    EXPECT_EQ(t.wData[9], 10);
    // A length field that does not match the datagram makes it no answer at all.
    Bytes bad = Udp(3, 1, 0x11, ReadPayload(0, 10, ten));
    // The payload is really 28 bytes (8 plus 20) and now claims 7. The CRC covers this byte and is
    // not recomputed, so NONE rather than a CRC failure shows that the length is judged first.
    bad[12] = 7;
    t = read;
    EXPECT_EQ(CheckUdpAnswer(bad.data(), static_cast<int>(bad.size()), drive, t).kind, tagAnswerVerdict::NONE);
}

TEST(OscilloStream, Datagrams)
{
    // Builds records of 132 bytes: channel, address 0x1234 and 64 samples. A sample holds its
    // position in the low byte and the record index in the high byte, so any mix-up of records or
    // offsets shows in the value.
    auto records = [](int n, u16 channel) {
        Bytes r;
        for (int i = 0; i < n; ++i) {
            r.push_back(static_cast<u8>(channel));
            r.push_back(0);
            r.push_back(0x34);
            r.push_back(0x12);
            for (int s = 0; s < 64; ++s) {
                r.push_back(static_cast<u8>(s));
                r.push_back(static_cast<u8>(i));
            }
        }
        return r;
    };
    // Command 10 puts a record count and an extra word, 0x1122, before the records. The padding is
    // included in the length field and the CRC, so it upsets nothing but the match between count
    // and payload size.
    auto cmd10 = [&](int n, u16 channel, int extraPad = 0) {
        Bytes p{static_cast<u8>(n), 0, 0x22, 0x11};
        Bytes r = records(n, channel);
        p.insert(p.end(), r.begin(), r.end());
        p.insert(p.end(), static_cast<size_t>(extraPad), 0);
        return Udp(10, 2, 0x12345678, p);
    };
    tagOscilloPacket pk;
    Bytes two = cmd10(2, 1);
    // 16 header bytes, 4 prefix bytes and two records of 132 make 284.
    ASSERT_EQ(two.size(), 284u);
    ASSERT_TRUE(ParseOscilloDatagram(two.data(), static_cast<int>(two.size()), pk));
    EXPECT_EQ(pk.wCount, 2);
    EXPECT_EQ(pk.wExtra, 0x1122);
    EXPECT_EQ(pk.dwPacket, 0x12345678u);
    // Views the raw bytes as structs, so the checks below depend on a 132-byte record layout and a
    // little-endian host.
    const auto* rec = reinterpret_cast<const tagEthernetOscilloBody*>(pk.pRecords);
    EXPECT_EQ(rec[1].wAddress, 0x1234);
    // Record 1, sample 63: high byte 0x01, low byte 0x3F.
    EXPECT_EQ(rec[1].wSample[63], 0x013F);

    Bytes padded = cmd10(2, 1, 2);
    EXPECT_FALSE(ParseOscilloDatagram(padded.data(), static_cast<int>(padded.size()), pk)) << "payload 270";
    // These lie just outside the accepted channels; 1 and 20 both pass elsewhere in this test.
    for (u16 ch : {0, 21}) {
        Bytes bad = cmd10(1, ch);
        EXPECT_FALSE(ParseOscilloDatagram(bad.data(), static_cast<int>(bad.size()), pk)) << ch;
    }
    // Command 37 has no prefix: the count of 10 has to come from the payload size, 1320 / 132, and
    // the extra word reads as 0.
    Bytes wave = Udp(37, 2, 13, records(10, 20));
    ASSERT_TRUE(ParseOscilloDatagram(wave.data(), static_cast<int>(wave.size()), pk));
    EXPECT_EQ(pk.wCount, 10);
    EXPECT_EQ(pk.wExtra, 0);
    // Unlike command 10, which hands its header word through unchanged, this command turns 13 into
    // packet number 5.
    EXPECT_EQ(pk.dwPacket, 5u);
    // The direction and the record are acceptable here, so the refusal rests on the command.
    Bytes other = Udp(11, 2, 0, records(1, 1));
    EXPECT_FALSE(ParseOscilloDatagram(other.data(), static_cast<int>(other.size()), pk));
    Bytes answerDir = cmd10(1, 1);
    // Changed after the CRC was computed, but the parser ignores the CRC, so it is the direction
    // that gets this datagram refused.
    answerDir[3] = 1;
    EXPECT_FALSE(ParseOscilloDatagram(answerDir.data(), static_cast<int>(answerDir.size()), pk));
    Bytes badCrc = cmd10(1, 1);
    badCrc[0] ^= 0xFF;
    EXPECT_TRUE(ParseOscilloDatagram(badCrc.data(), static_cast<int>(badCrc.size()), pk)) << "the CRC is not examined";
}
