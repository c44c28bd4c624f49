/*
 * Turns command arguments into a framed logger command and starts it on the link engine. Both send
 * methods build the frame for their route first and give up if that fails; StartCommand then
 * copies the frame's type, prompt and timing into a transaction.
 */
#include "comms/LoggerProtocol.h"

CLoggerProtocol::CLoggerProtocol(CPortMap portMap)
    : CSerialComms(kLimitSeconds, std::move(portMap))
{
}

bool CLoggerProtocol::SendCommand(const CommandArgs& args)
{
    const std::optional<CommandFrame> frame = BuildCommandFrame(args, CommandRoute::Serial);
    return frame && StartCommand(*frame, args);
}

bool CLoggerProtocol::SendUsbCommand(const CommandArgs& args)
{
    const std::optional<CommandFrame> frame = BuildCommandFrame(args, CommandRoute::Usb);
    if (!frame)
        return false;
    // Done only once the frame is built, so a refused command changes nothing. The tick period
    // must be set before the transaction starts, because its timer is started with that period.
    SwitchDtrOff();
    SetTickPeriod(kUsbTickMilliseconds);
    return StartCommand(*frame, args);
}

bool CLoggerProtocol::StartCommand(const CommandFrame& frame, const CommandArgs& args)
{
    TransactionArgs transaction;
    transaction.command = frame.bytes;
    transaction.acknowledgeMode = 1;
    transaction.acknowledgeFlag = 1;
    transaction.spec.type = static_cast<std::uint8_t>(frame.transactionType);
    transaction.spec.prompt = frame.prompt;
    // The upload command carries its prepared data frame, sent after the prompt.
    if (frame.transactionType == TransactionType::Upload)
        transaction.spec.data = args.data;
    transaction.timeoutSeconds = frame.timeoutSeconds;
    transaction.characterPauseMs = frame.characterPauseMs;
    transaction.leadingPauseMs = frame.leadingPauseMs;
    transaction.pausePosition = frame.pausePosition;
    transaction.laterPauseMs = frame.laterPauseMs;
    return StartTransaction(transaction);
}
