#include "comms/CommandFrame.h"

#include "comms/FrameCodec.h"

#include <cstring>

namespace {

// Loggers in suitcases and on a bus sleep between commands; the commands that
// reach every logger or carry data are preceded by a longer wake-up text.
int wakePeriods(const CommandArgs& args, CommandRoute route)
{
    if (route == CommandRoute::Usb)
        return args.wake != 0 ? 4 : 0;
    return std::strchr("IRSW", args.letter) != nullptr ? 20 : 4;
}

// The letter and its parameters after the kind byte, or nothing when the
// parameters the letter needs are missing or too long for the count byte.
std::optional<QByteArray> letterPayload(const CommandArgs& args)
{
    QByteArray payload(1, args.letter);
    switch (args.letter) {
    case 'D':
        if (args.data.size() < 2)
            return std::nullopt;
        payload.append(args.data.left(2));
        break;
    case 'P':
        if (args.data.isEmpty())
            return std::nullopt;
        payload.append(args.data.left(1));
        break;
    case 'S':
        // The count byte also counts the kind byte and the letter.
        if (args.data.size() > 253)
            return std::nullopt;
        payload.append(args.data);
        break;
    case 'H':
    case 'h':
    case 'W':
        payload.append(static_cast<char>(args.parameter));
        break;
    case 'U':
        payload.append(static_cast<char>(args.parameter));
        payload.append(2, '\0');
        break;
    default:
        break;
    }
    return payload;
}

}

int CommandTransactionType(char letter, CommandRoute route)
{
    switch (letter) {
    case 'D':
        return TransactionType::Download;
    case 'I':
    case 'R':
    case 'S':
        return TransactionType::NoReply;
    case 'W':
        return TransactionType::Upload;
    case 'H':
    case 'h':
    case 'M':
    case 'X':
    case 'P':
    case 'T':
    case 'U':
        return TransactionType::Blocks;
    case 'm':
        return route == CommandRoute::Usb ? TransactionType::Blocks : 0;
    default:
        return 0;
    }
}

std::optional<CommandFrame> BuildCommandFrame(const CommandArgs& args, CommandRoute route)
{
    const int type = CommandTransactionType(args.letter, route);
    if (type == 0)
        return std::nullopt;
    std::optional<QByteArray> letterBytes = letterPayload(args);
    if (!letterBytes)
        return std::nullopt;

    const std::uint8_t kind = args.alternativeKind == kAlternativeKindFlag ? kAlternativePayloadKind : kPayloadKind;
    const QByteArray payload = QByteArray(1, static_cast<char>(kind)) + *letterBytes;

    CommandFrame frame;
    const int periods = wakePeriods(args, route);
    frame.bytes = QByteArray(periods, '.') + kCommandTag
        + BuildFrame(FrameKind::Command, args.address & 0xFFFFFF, 1, payload);
    frame.bytes.append(static_cast<char>(FrameControl::EOT));
    frame.bytes.append(static_cast<char>(FrameControl::CR));
    frame.transactionType = type;
    frame.prompt = args.letter == 'W' ? 'W' : 0;
    // The wake periods and the first two tag characters go out slowly, giving
    // the logger time to wake; by then it listens and the rest goes faster.
    frame.pausePosition = periods + static_cast<int>(std::strlen(kCommandTag)) - 5;
    const bool paced = route == CommandRoute::Serial || args.wake != 0;
    frame.leadingPauseMs = paced ? 50 : 0;
    frame.laterPauseMs = paced ? 10 : 0;
    return frame;
}
