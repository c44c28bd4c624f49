/*
 * Checks how a command letter with its arguments becomes the bytes and timing for one transaction.
 * BuildCommandFrame puts wake text in front of an escaped frame and returns it with pauses,
 * timeout, transaction type and prompt, or returns nothing when the letter or its data cannot be
 * framed. The route matters throughout: it changes the wake text, the pauses and which letters are
 * allowed. Expected frames are written out byte by byte, so a change in layout shows up here
 * directly.
 */
#include "comms/CommandFrame.h"

#include "FrameBytes.h"

#include <gtest/gtest.h>

namespace {

CommandArgs command(char letter, std::uint32_t address, QByteArray data = {}, std::uint8_t parameter = 0,
                    std::uint8_t alternativeKind = 0, std::uint32_t wake = 0)
{
    CommandArgs args;
    args.letter = letter;
    args.address = address;
    args.data = data;
    args.parameter = parameter;
    args.alternativeKind = alternativeKind;
    args.wake = wake;
    return args;
}

// Drops the wake text whatever its number of periods. The six-letter marker must be present, since
// the cut is counted from where it is found.
QByteArray framePart(const QByteArray& bytes)
{
    return bytes.mid(bytes.indexOf("TVKBSC") + 6);
}

}

TEST(CommandFrame, TemperatureReadForPositionOneOfSuitcaseTwo)
{
    // The address goes out low byte first, so 0x0201 becomes 01 02 00: position 1, then suitcase
    // 2. The count 02 covers the kind byte 02 and the letter 54, and 27 7C are the check bytes.
    const auto frame = BuildCommandFrame(command('T', 0x0201), CommandRoute::Serial);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes,
              QByteArray("....TVKBSC")
                  + bytesOf({0x16, 0x02, 0x01, 0x02, 0x00, 0x02, 0x02, 0x54, 0x27, 0x7C, 0x04, 0x0D}));
    EXPECT_EQ(frame->transactionType, TransactionType::Blocks);
}

TEST(CommandFrame, PayloadsByLetterByteForByte)
{
    struct Row { const char* name; CommandArgs args; QByteArray expected; };
    // The count is taken before escaping. P sends one of its two data bytes, 0x10, as the pair 10
    // 30, yet its count is 3: kind, letter, data. In the U row the count is 5, and the pair 10 24
    // behind it is the kind byte 4. In the D row the pair is the count itself, 4.
    const Row rows[] = {
        {"P escapes its data byte", command('P', 0x0500, bytesOf({0x10, 0x99})),
         bytesOf({0x16, 0x02, 0x00, 0x05, 0x00, 0x03, 0x02, 0x50, 0x10, 0x30, 0xA4, 0xF0, 0x04, 0x0D})},
        {"U with kind 4 escapes its count", command('U', 0x0203, {}, 7, 0x40),
         bytesOf({0x16, 0x02, 0x03, 0x02, 0x00, 0x05, 0x10, 0x24, 0x55, 0x07, 0x00, 0x00, 0xBA, 0xDA, 0x04, 0x0D})},
        {"D to every logger with position and set", command('D', 0, bytesOf({3, 1})),
         bytesOf({0x16, 0x02, 0x00, 0x00, 0x00, 0x10, 0x24, 0x02, 0x44, 0x03, 0x01, 0xAF, 0x01, 0x04, 0x0D})},
    };
    for (const Row& row : rows) {
        const auto frame = BuildCommandFrame(row.args, CommandRoute::Serial);
        ASSERT_TRUE(frame) << row.name;
        EXPECT_EQ(framePart(frame->bytes).toHex(' '), row.expected.toHex(' ')) << row.name;
    }
}

TEST(CommandFrame, WakeTextAndPacingByRoute)
{
    struct Row { char letter; CommandRoute route; std::uint32_t wake; int periods; int pausePosition; int leading; int later; };
    const Row rows[] = {
        {'T', CommandRoute::Serial, 0, 4, 5, 50, 10},
        {'H', CommandRoute::Serial, 0, 4, 5, 50, 10},
        {'I', CommandRoute::Serial, 0, 20, 21, 50, 10},
        {'R', CommandRoute::Serial, 0, 20, 21, 50, 10},
        {'W', CommandRoute::Serial, 0, 20, 21, 50, 10},
        {'T', CommandRoute::Usb, 1, 4, 5, 50, 10},
        {'I', CommandRoute::Usb, 1, 4, 5, 50, 10},
        {'T', CommandRoute::Usb, 0, 0, 1, 0, 0},
    };
    for (const Row& row : rows) {
        const auto frame = BuildCommandFrame(command(row.letter, 0x0101, {}, 0, 0, row.wake), row.route);
        ASSERT_TRUE(frame) << row.letter;
        // The marker must follow the periods at once, so this prefix also proves that there are
        // not more of them than expected.
        EXPECT_TRUE(frame->bytes.startsWith(QByteArray(row.periods, '.') + "TVKBSC\x16")) << row.letter;
        // The position is one more than the number of periods: 4 gives 5, 20 gives 21, and none
        // gives 1.
        EXPECT_EQ(frame->pausePosition, row.pausePosition) << row.letter;
        EXPECT_EQ(frame->leadingPauseMs, row.leading) << row.letter;
        EXPECT_EQ(frame->laterPauseMs, row.later) << row.letter;
        EXPECT_EQ(frame->characterPauseMs, 50);
        EXPECT_EQ(frame->timeoutSeconds, 5);
    }
    // S is checked apart because the loop above builds its commands without data, and this one
    // carries six clock bytes.
    const auto clock = BuildCommandFrame(command('S', 0, QByteArray(6, 1)), CommandRoute::Serial);
    ASSERT_TRUE(clock);
    EXPECT_TRUE(clock->bytes.startsWith(QByteArray(20, '.') + "TVKBSC"));
}

TEST(CommandFrame, TransactionTypesAndPrompt)
{
    struct Row { char letter; CommandRoute route; int type; };
    // Type 0 means that there is no transaction for the letter on that route. So m has one over
    // USB but not over the serial line, and BuildCommandFrame refuses it there.
    const Row rows[] = {
        {'D', CommandRoute::Serial, 20}, {'H', CommandRoute::Serial, 12}, {'h', CommandRoute::Serial, 12},
        {'I', CommandRoute::Serial, 5}, {'R', CommandRoute::Serial, 5}, {'M', CommandRoute::Serial, 12},
        {'X', CommandRoute::Serial, 12}, {'P', CommandRoute::Serial, 12}, {'S', CommandRoute::Serial, 5},
        {'T', CommandRoute::Serial, 12}, {'U', CommandRoute::Serial, 12}, {'W', CommandRoute::Serial, 16},
        {'m', CommandRoute::Usb, 12}, {'m', CommandRoute::Serial, 0}, {'Q', CommandRoute::Serial, 0},
        {'\0', CommandRoute::Usb, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CommandTransactionType(row.letter, row.route), row.type) << row.letter;
    const auto upload = BuildCommandFrame(command('W', 0x0102, {}, 9), CommandRoute::Serial);
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->prompt, 'W');
    EXPECT_EQ(upload->transactionType, TransactionType::Upload);
}

TEST(CommandFrame, RefusesWhatItCannotFrame)
{
    EXPECT_FALSE(BuildCommandFrame(command('Q', 0), CommandRoute::Serial));
    EXPECT_FALSE(BuildCommandFrame(command('m', 0), CommandRoute::Serial));
    EXPECT_TRUE(BuildCommandFrame(command('m', 0), CommandRoute::Usb));
    // The count byte counts kind byte and letter too: 253 clock bytes fill it.
    const auto longest = BuildCommandFrame(command('S', 0, QByteArray(253, 'a')), CommandRoute::Serial);
    ASSERT_TRUE(longest);
    // Index 5 is the count byte, behind SYN, the kind and three address bytes. An address of 0
    // needs no escapes that would shift it. 253 data bytes plus kind and letter make 255.
    EXPECT_EQ(static_cast<std::uint8_t>(framePart(longest->bytes)[5]), 255);
    EXPECT_FALSE(BuildCommandFrame(command('S', 0, QByteArray(254, 'a')), CommandRoute::Serial));
    // 300 bytes would make a count of 302, which cut to one byte would read as a plausible 46, so
    // the length must be tested before it is narrowed.
    EXPECT_FALSE(BuildCommandFrame(command('S', 0, QByteArray(300, 'a')), CommandRoute::Serial));
    // Parameters a letter needs must be there.
    EXPECT_FALSE(BuildCommandFrame(command('D', 0, bytesOf({1})), CommandRoute::Usb));
    EXPECT_FALSE(BuildCommandFrame(command('P', 0), CommandRoute::Serial));
}
