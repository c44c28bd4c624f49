/*
 * Round-trip and damage tests for the parser that cuts a byte stream into frames, followed by a
 * table test for the rule that judges block addresses. Known values go through the encoder to make
 * wire bytes, which are fed to a CBlockParser whole, split, damaged or mixed with garbage, and the
 * events that come out are compared with the values that went in. This checks encoder and parser
 * against each other; the exact bytes are pinned in the codec tests. A parser keeps its state
 * between feeds, so cases that must not influence each other get a fresh one.
 */
#include "comms/BlockParser.h"

#include "comms/BlockAddress.h"
#include "comms/FrameCodec.h"
#include "FrameBytes.h"

#include <gtest/gtest.h>

namespace {

// One frame together with what must come out of it: data holds the bytes the parser reports, free
// of escapes, while frame holds the bytes on the wire with escapes and check bytes.
struct Sample
{
    const char* name;
    bool programFrame;  // sent by the program (else by a logger)
    std::uint8_t type;
    std::uint32_t address;
    QByteArray data;
    QByteArray frame;

    // The dialect decides which type bytes can open a frame. A parser for program frames passes
    // over a logger block as garbage, so each sample has to be read in its own dialect.
    FrameDialect dialect() const { return programFrame ? FrameDialect::ProgramFrames() : FrameDialect::LoggerBlocks(); }
};

Sample loggerBlock(const char* name, std::uint8_t type, std::uint32_t address, const QByteArray& data)
{
    return {name, false, type, address, data, BuildBlock(type, address, data)};
}

// The three calls depend on their order. AllocFrameBuffer leaves room for the header and returns
// where the data begins, EscapeInto writes there and counts the bytes in total, and
// FinishDataFrame adds filler, header and check bytes. Only then is start known, because the
// header grows when a length byte needs an escape.
QByteArray uploadFrame(const QByteArray& data)
{
    QByteArray buffer;
    int position = AllocFrameBuffer(buffer, 100);
    int total = 0;
    int start = 0;
    int length = 0;
    EscapeInto(buffer, position, reinterpret_cast<const std::uint8_t*>(data.constData()), data.size(), total);
    FinishDataFrame(buffer, position, total, start, length, false);
    return buffer.mid(start, length);
}

// Data, lengths and addresses chosen to need escapes in every field.
std::vector<Sample> sampleFrames()
{
    QByteArray controls;
    // Each byte here needs an escape, so 40 data bytes take 80 on the wire, while the length field
    // counts them unescaped.
    for (int i = 0; i < 40; ++i)
        controls.append(static_cast<char>(i % 2 ? 0x16 : 0x10));
    QByteArray ramp;
    // 7 and 256 share no factor, so the low byte runs through all 256 values before it repeats,
    // and plain and escaped bytes both occur. For example i = 37 gives 259, stored as 3.
    for (int i = 0; i < 1000; ++i)
        ramp.append(static_cast<char>(i * 7));
    // The parser does not take a command apart: its data still starts with the kind byte, here 4.
    // BuildFrame leaves off the closing EOT CR that the other program frames already carry, so the
    // command adds it by hand. The upload expects its 21 bytes plus one '_' filler, together 22 or
    // 0x16, a length that must itself be escaped.
    return {
        loggerBlock("empty final block", BlockType::Final, 0x000C, {}),
        loggerBlock("short block of control values", BlockType::Data, 0x160D04, controls),
        loggerBlock("restart block", BlockType::Restart, 0x10, bytesOf({0x04, 0x0D})),
        loggerBlock("short block, length 0x0D", BlockType::Data, 0x0100, QByteArray(0x0D, 'a')),
        loggerBlock("full short block", BlockType::Data, 0x0200, ramp.left(255)),
        loggerBlock("two-byte length", BlockType::Data16, 0x001004, ramp.left(0x1016)),
        loggerBlock("three-byte length", BlockType::Data24, 0x123456, ramp),
        loggerBlock("largest long block", BlockType::Data24, 0, QByteArray(kMaxBlockData, '\x16')),
        {"command", true, FrameKind::Command, 0x0201, bytesOf({4, 'U', 0x10, 0, 0}),
         BuildFrame(FrameKind::Command, 0x0201, 1, bytesOf({4, 'U', 0x10, 0, 0})) + "\x04\x0D"},
        {"acknowledgement", true, FrameKind::Acknowledge, 0x0D0416, bytesOf({AckCode::Accept}),
         BuildAcknowledgeFrame(AckCode::Accept, 0x0D0416)},
        {"go-ahead with its escaped kind", true, FrameKind::GoAhead, 0, "D", BuildGoAheadFrame('D')},
        {"upload data", true, FrameKind::UploadData, 0, QByteArray(21, 'A') + "_", uploadFrame(QByteArray(21, 'A'))},
    };
}

void expectFrame(const std::vector<FrameEvent>& events, const Sample& sample, const std::string& where)
{
    // Stops before events[0] is touched when there is none. A second event is as wrong as a
    // missing one, so a spurious error report fails here too.
    ASSERT_EQ(events.size(), 1u) << sample.name << where;
    EXPECT_TRUE(events[0].good()) << sample.name << where;
    EXPECT_EQ(events[0].type, sample.type) << sample.name << where;
    EXPECT_EQ(events[0].address, sample.address) << sample.name << where;
    EXPECT_EQ(events[0].data, sample.data) << sample.name << where;
}

// Bad frames produce events as well, so the number of events does not tell how many frames were
// accepted.
int goodCount(const std::vector<FrameEvent>& events)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const FrameEvent& e) { return e.good(); }));
}

}

TEST(BlockParser, EveryFrameWholeAndSplitAtEveryByte)
{
    for (const Sample& sample : sampleFrames()) {
        CBlockParser whole(sample.dialect());
        expectFrame(whole.FeedAll(sample.frame), sample, " whole");

        // Long blocks are split at the boundaries around the header and the
        // check bytes; short ones at every byte.
        const QByteArray& frame = sample.frame;
        for (int split = 1; split < frame.size(); ++split) {
            // For frames above 600 bytes this leaves splits 1 to 40 and the last 40, which keeps
            // the largest block from being parsed thousands of times.
            if (frame.size() > 600 && split > 40 && split < frame.size() - 40)
                continue;
            CBlockParser parser(sample.dialect());
            std::vector<FrameEvent> events = parser.FeedAll(frame.left(split));
            // A program frame is complete before its closing EOT CR.
            const int frameEnd = static_cast<int>(frame.size()) - (sample.programFrame ? 2 : 0);
            // The first part may give an event only once it holds the whole frame. The go-ahead
            // frame has 12 bytes, so frameEnd is 10: splits 1 to 9 must give nothing, splits 10
            // and 11 must already give the event.
            EXPECT_EQ(events.empty(), split < frameEnd) << sample.name << " split " << split;
            // When the split lies at or behind frameEnd, the rest is only EOT or CR and must not
            // add another event.
            const std::vector<FrameEvent> rest = parser.FeedAll(frame.mid(split));
            events.insert(events.end(), rest.begin(), rest.end());
            expectFrame(events, sample, " split " + std::to_string(split));
        }
    }
}

TEST(BlockParser, ByteByByteWithTheEscapePairSplit)
{
    // The address bytes and four of the five data bytes are sent as pairs, so the parser has to
    // remember a pending 0x10 from one call to the next.
    const Sample sample = loggerBlock("escapes", BlockType::Data, 0x101010, bytesOf({0x10, 0x16, 0x04, 0x0D, 0x00}));
    CBlockParser parser(sample.dialect());
    std::vector<FrameEvent> events;
    for (char byte : sample.frame) {
        const std::vector<FrameEvent> some = parser.FeedAll(QByteArray(1, byte));
        events.insert(events.end(), some.begin(), some.end());
        // Until the frame is complete, being inside a frame and holding bytes must mean the same.
        // After the event this is no longer compared.
        if (events.empty()) {
            EXPECT_EQ(parser.InFrame(), parser.HeldBytes() > 0);
        }
    }
    expectFrame(events, sample, "");
}

TEST(BlockParser, FeedStopsRightAfterTheFirstFrame)
{
    const QByteArray first = BuildBlock(BlockType::Data, 0, "abc");
    const QByteArray garbage("xx");
    const QByteArray second = BuildBlock(BlockType::Final, 3, {});
    CBlockParser parser(FrameDialect::LoggerBlocks());
    const QByteArray all = garbage + first + second;
    // Feed returns how many bytes it used up, with the skipped garbage counted in, and leaves the
    // second frame untouched. The caller must pass the remaining bytes again, as the later Feed
    // does.
    EXPECT_EQ(parser.Feed(all), garbage.size() + first.size());
    ASSERT_TRUE(parser.HasEvent());
    EXPECT_EQ(parser.TakeEvent().data, "abc");
    EXPECT_FALSE(parser.HasEvent());
    EXPECT_EQ(parser.Feed(all.mid(garbage.size() + first.size())), second.size());
    EXPECT_EQ(parser.TakeEvent().type, BlockType::Final);
}

TEST(BlockParser, ASingleFlippedBitAnywhereIsNeverAccepted)
{
    for (const Sample& sample : sampleFrames()) {
        // Each remaining sample is parsed eight times per frame byte, which would take long with
        // blocks of a thousand bytes or more.
        if (sample.data.size() > 300)
            continue;
        // The frame after the damaged one: a damaged length may leave the
        // parser waiting, and this one must still get through.
        const QByteArray next = sample.programFrame ? BuildAcknowledgeFrame(AckCode::Reject, 0x777)
                                                    : BuildBlock(BlockType::Final, 0x777, "next");
        for (int byte = 0; byte < sample.frame.size(); ++byte) {
            for (int bit = 0; bit < 8; ++bit) {
                QByteArray damaged = sample.frame;
                damaged[byte] = static_cast<char>(damaged[byte] ^ (1 << bit));
                CBlockParser parser(sample.dialect());
                const std::vector<FrameEvent> events = parser.FeedAll(damaged + next);
                // Guards the events.back() below, which must not be called on an empty vector.
                ASSERT_FALSE(events.empty());
                const std::string where = std::string(sample.name) + " byte " + std::to_string(byte) + " bit " + std::to_string(bit);
                // Flipping the EOT or CR that closes a program frame damages nothing.
                const bool inFrame = !sample.programFrame || byte < sample.frame.size() - 2;
                // A flip inside the frame leaves only the following frame good, hence 1. A flip in
                // the closing EOT or CR comes after the check bytes, so both frames count, hence
                // 2. Whether the damaged frame also yields an error event is left open, since a
                // damaged SYN may make it vanish as garbage.
                EXPECT_EQ(goodCount(events), inFrame ? 1 : 2) << where;
                // Address 0x777 identifies the following frame, so the last event cannot be the
                // damaged one let through.
                EXPECT_TRUE(events.back().good() && events.back().address == 0x777) << where;
            }
        }
    }
}

TEST(BlockParser, WrongCheckBytesReportTheBlockAndItsData)
{
    QByteArray frame = BuildBlock(BlockType::Data, 0x30, "payload");
    // Only the last check byte changes; type, address, length and data stay intact, so the event
    // can still report them next to the error.
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 0x01);
    CBlockParser parser(FrameDialect::LoggerBlocks());
    const auto events = parser.FeedAll(frame);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].error, FrameError::CheckBytes);
    EXPECT_EQ(events[0].address, 0x30u);
    EXPECT_EQ(events[0].data, "payload");
    EXPECT_EQ(ErrorForBadFrame(events[0].error), CommsCrcError);
}

TEST(BlockParser, GarbageTruncationAndDuplicates)
{
    const QByteArray block = BuildBlock(BlockType::Data, 0x40, "data");
    const QByteArray final = BuildBlock(BlockType::Final, 0x44, {});
    struct Row { const char* name; QByteArray stream; std::vector<FrameError> errors; };
    // A bare SYN inside a frame can only open a new one, because a 0x16 in the data travels as
    // 0x10 0x36. That is how the parser notices a cut block. In the truncated row the length 4 is
    // sent as 0x10 0x24, so the first six bytes end in the middle of that pair. Duplicates are
    // both reported: dropping repeats is the business of the address rules, not of the parser.
    const Row rows[] = {
        {"garbage around frames, SYN before a non-type byte",
         QByteArray("noise\x16\x02\x16\x16", 9) + block + "\x04\x0D tail" + final,
         {FrameError::None, FrameError::None}},
        {"truncated block followed by the next", block.left(6) + final, {FrameError::Truncated, FrameError::None}},
        {"duplicated block", block + block + final, {FrameError::None, FrameError::None, FrameError::None}},
        {"escape partner lost before the next SYN", block.left(3) + QByteArray(1, 0x10) + final,
         {FrameError::Truncated, FrameError::None}},
    };
    for (const Row& row : rows) {
        CBlockParser parser(FrameDialect::LoggerBlocks());
        const auto events = parser.FeedAll(row.stream);
        std::vector<FrameError> errors;
        for (const FrameEvent& event : events)
            errors.push_back(event.error);
        EXPECT_EQ(errors, row.errors) << row.name;
        // Garbage or a cut block must not leave the parser waiting once the last frame has been
        // delivered.
        EXPECT_FALSE(parser.InFrame()) << row.name;
    }
}

TEST(BlockParser, OversizedAnnouncementIsABadFrameAndTheParserRecovers)
{
    struct Row { const char* name; QByteArray header; };
    // The length is sent low byte first: 0x01, 0x20 reads as 0x2001, which is 8193.
    const Row rows[] = {
        {"two-byte length 8193", bytesOf({0x16, 64, 0, 0, 0, 0x01, 0x20})},
        {"three-byte length 0xFFFFFF", bytesOf({0x16, 128, 0, 0, 0, 0xFF, 0xFF, 0xFF})},
    };
    const QByteArray good = BuildBlock(BlockType::Data, 0x10, "ok");
    for (const Row& row : rows) {
        CBlockParser parser(FrameDialect::LoggerBlocks());
        // Only 100 bytes follow the announced thousands. The parser must refuse on the length
        // alone, since waiting for the data would swallow the good block, and it must skip the 'z'
        // bytes without further events.
        const auto events = parser.FeedAll(row.header + QByteArray(100, 'z') + good);
        ASSERT_EQ(events.size(), 2u) << row.name;
        EXPECT_EQ(events[0].error, FrameError::TooLong) << row.name;
        EXPECT_EQ(ErrorForBadFrame(events[0].error), CommsCrcError);
        EXPECT_TRUE(events[1].good()) << row.name;
        EXPECT_EQ(events[1].data, "ok") << row.name;
    }
}

TEST(BlockParser, HeldBytesAreCapped)
{
    // The second argument caps the bytes held at 100, while the block needs at least 510 on the
    // wire, so it can never be completed.
    CBlockParser parser(FrameDialect::LoggerBlocks(), 100);
    const QByteArray big = BuildBlock(BlockType::Data24, 0, QByteArray(500, 'q'));
    int consumed = 0;
    int maxHeld = 0;
    while (consumed < big.size() && !parser.HasEvent()) {
        // Feeding single bytes lets HeldBytes be sampled after each one, so a brief excess over
        // the cap would show.
        consumed += parser.Feed(big.mid(consumed, 1));
        maxHeld = std::max(maxHeld, parser.HeldBytes());
    }
    ASSERT_TRUE(parser.HasEvent());
    EXPECT_EQ(parser.TakeEvent().error, FrameError::Overflow);
    EXPECT_LE(maxHeld, 100);
    EXPECT_FALSE(parser.InFrame());
    // What is left of the big block is now garbage to the parser, and the final block behind it
    // must still come through.
    const auto events = parser.FeedAll(big.mid(consumed) + BuildBlock(BlockType::Final, 1, {}));
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().good());
    EXPECT_EQ(events.back().type, BlockType::Final);
}

TEST(BlockParser, ProgramFramesInTheLoggersDialect)
{
    CBlockParser parser(FrameDialect::ProgramFrames());
    // The wake text in front and the EOT CR between the frames are passed over silently. The
    // logger block at the end is no program frame, so exactly three events remain and none of them
    // is an error.
    const auto events = parser.FeedAll(QByteArray("....TVKBSC") + BuildFrame(FrameKind::Command, 0x0201, 1, bytesOf({2, 'T'}))
                                       + "\x04\x0D" + BuildAcknowledgeFrame(AckCode::Accept, 0x1234)
                                       + BuildGoAheadFrame('D') + BuildBlock(BlockType::Data, 0, "logger block"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, FrameKind::Command);
    EXPECT_EQ(events[0].address, 0x0201u);
    EXPECT_EQ(events[0].data, bytesOf({2, 'T'}));
    EXPECT_EQ(events[1].type, FrameKind::Acknowledge);
    EXPECT_EQ(events[1].address, 0x1234u);
    EXPECT_EQ(events[1].data, bytesOf({AckCode::Accept}));
    EXPECT_EQ(events[2].type, FrameKind::GoAhead);
    EXPECT_EQ(events[2].data, "D");
}

TEST(BlockAddress, AcceptanceRulesInOrder)
{
    struct Row {
        const char* name; BlockAddressState state; std::uint32_t frame; AddressVerdict verdict; std::uint32_t kept;
        // Only the first row sets this to false. Its state and frame address equal those of the
        // row for a repeated first block, so the data comparison alone turns Repeated into Accept.
        bool sameDataAsFirst = true;
    };
    // Several rows differ in a single value. With 0 as the second number a frame at 400 is
    // accepted, with 5 it is a repeat. Frame 900 is out of line for the plain state but accepted
    // once the fourth and fifth numbers are both 300. Frame 0x10384 matches the first expected
    // address 0x0384 in its low 16 bits.
    const Row rows[] = {
        {"second block at the first one's address with other bytes is data", {500, 1, 400, 100, 0, 0}, 400,
         AddressVerdict::Accept, 400, false},
        {"expected address", {500, 5, 400, 300, 0, 0}, 500, AddressVerdict::Accept, 500},
        {"first blocks of a step anywhere", {500, 1, 400, 300, 0, 0}, 900, AddressVerdict::Accept, 900},
        {"repeat of the first block of a step", {500, 1, 400, 100, 0, 0}, 400, AddressVerdict::Repeated, 500},
        {"first block of a step at the last good address", {500, 0, 400, 300, 0, 0}, 400, AddressVerdict::Accept, 400},
        {"expected 12 takes any address", {12, 5, 0, 12, 0, 0}, 900, AddressVerdict::Accept, 900},
        {"repeat of the last good block", {500, 5, 400, 300, 0, 0}, 400, AddressVerdict::Repeated, 500},
        {"expected total reached", {500, 5, 400, 300, 300, 0}, 900, AddressVerdict::Accept, 500},
        {"first expected address", {500, 5, 400, 300, 0, 0x0384}, 0x10384, AddressVerdict::Accept, 500},
        {"out of line", {500, 5, 400, 300, 0, 0}, 900, AddressVerdict::Rejected, 500},
    };
    for (const Row& row : rows) {
        const AddressCheck check = CheckBlockAddress(row.state, row.frame, row.sameDataAsFirst);
        EXPECT_EQ(check.verdict, row.verdict) << row.name;
        // A repeat or a rejection keeps the expected 500. An accepted frame mostly brings its own
        // address, such as 900, but the rows for the reached total and the first expected address
        // keep 500 as well.
        EXPECT_EQ(check.address, row.kept) << row.name;
    }
}
