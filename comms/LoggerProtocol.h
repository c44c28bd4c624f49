#pragma once

#include "comms/CommandFrame.h"
#include "comms/SerialComms.h"

// The command layer over the link engine: builds a logger command frame
// (wake-up periods, tag, framed payload) and starts the transaction that sends
// it and collects the answer. The caller reads the answer after the
// transaction ends: GetResult, the record file, GetAnnouncedValue.
class CLoggerProtocol : public CSerialComms
{
public:
    // The longest transaction: a full recording download over a slow line.
    static constexpr int kLimitSeconds = 3600;
    // Suitcases on USB answer at once and take the command without pacing,
    // so the engine runs ten times faster for them.
    static constexpr int kUsbTickMilliseconds = 10;

    explicit CLoggerProtocol(CPortMap portMap = CPortMap());

    // For loggers on a bus and suitcases chained on a serial port. False,
    // with nothing sent and the engine as it was, for a letter that is not a
    // command or parameters that do not fit.
    bool SendCommand(const CommandArgs& args);
    // For suitcases on USB: drops DTR and runs the engine on 10 ms ticks
    // from now on, then sends as SendCommand does (without pacing unless
    // `wake` is set).
    bool SendUsbCommand(const CommandArgs& args);

private:
    bool StartCommand(const CommandFrame& frame, const CommandArgs& args);
};
