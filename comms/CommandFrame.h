#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

// The arguments of a logger command, as both command builders take them.
struct CommandArgs
{
    char letter = 0;
    // Position (or bus address) in the low byte, suitcase number in the
    // second; only the low three bytes are sent. 0 reaches every logger.
    std::uint32_t address = 0;
    // Parameter bytes of 'D', 'P' and 'S'; 'W' sends its data later, as the
    // upload frame.
    QByteArray data;
    // The second command byte of 'H', 'h', 'U' and 'W'.
    std::uint8_t parameter = 0;
    // 0x40 selects payload kind 4 instead of 2.
    std::uint8_t alternativeKind = 0;
    // Suitcases on USB only: non-zero puts the wake-up periods before the tag.
    std::uint32_t wake = 0;
};

// How loggers are reached decides the wake-up text and the pacing: loggers on
// a bus or in chained suitcases wake on periods sent slowly; suitcases on USB
// need no wake text unless asked for.
enum class CommandRoute { Serial, Usb };

// Transaction types of the link engine that commands start.
namespace TransactionType {
constexpr int NoReply = 5;
constexpr int Blocks = 12;
constexpr int Upload = 16;
constexpr int Download = 20;
}

// A built command: the text to send and how the link engine should run it.
struct CommandFrame
{
    QByteArray bytes;              // wake periods, tag, framed payload, EOT CR
    int transactionType = 0;
    char prompt = 0;               // 'W' for the upload command
    int timeoutSeconds = 5;
    int characterPauseMs = 50;     // before each character up to pausePosition
    int leadingPauseMs = 50;       // a pause step before the command
    int pausePosition = 0;         // last character that still waits characterPauseMs
    int laterPauseMs = 10;         // before each later character
};

// The tag every command carries between the wake text and the frame.
inline constexpr char kCommandTag[] = "TVKBSC";

constexpr std::uint8_t kAlternativeKindFlag = 0x40;
constexpr std::uint8_t kPayloadKind = 2;
constexpr std::uint8_t kAlternativePayloadKind = 4;

// The command frame for the letter, or nothing for a letter the route does not
// know or parameters that do not fit (then no transaction is started).
std::optional<CommandFrame> BuildCommandFrame(const CommandArgs& args, CommandRoute route);

// The transaction type a letter starts, or 0 for an unknown letter.
int CommandTransactionType(char letter, CommandRoute route);
