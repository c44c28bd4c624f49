#pragma once

#include "comms/BlockParser.h"
#include "tools/logger-sim/SimSuitcase.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// How the loggers hang on the port: on a bus (suitcase 0, positions are bus
// addresses), in suitcases chained on the port, or one USB suitcase at a time.
enum class LinkMode { Bus, Chained, Usb };

// Faults the simulator can be told to make, each once.
enum class SimFault {
    BadCheckByte,       // the block at the fault's index goes out with a wrong first check byte
    RepeatedAddress,    // the block at the index is sent a second time after its acceptance
    WrongAddress,       // the block at the index carries an address 0x1000 too far
    Silence,            // the next command gets no answer
    WrongPrompt,        // the next upload command is answered 'X' instead of 'W'
    Nak,                // the next upload is refused with 0x15
    MissingFinalBlock,  // the next reply ends without its final block
    SplitBlock,         // the block at the index is written in two parts with a pause between
    ShortReply,         // the next reply's data comes one byte short (its preamble says so)
    ShortImage,         // the memory image at the index (counting the images sent from 0) comes one
                        // byte shorter than its announcement says
};

struct SimOptions
{
    LinkMode mode = LinkMode::Chained;
    std::uint8_t blockType = 0;          // data blocks of type 0, 64 or 128
    int blockSize = 255;                 // data bytes per block (at most 255 for type 0)
    int ackTimeoutMs = 1000;             // a block not acknowledged by then is sent again
    int maxResends = 5;                  // then the logger gives up
    std::uint8_t downloadWaitSeconds = 1;  // the wait a download announcement asks for
    int splitPauseMs = 30;               // between the two parts of a split block
};

// A command as the simulator received it.
struct SimCommand
{
    char letter = 0;
    std::uint8_t kind = 0;       // payload kind: 2, or 4 for the alternative kind
    std::uint32_t address = 0;
    QByteArray parameters;       // the bytes after the letter
};

// Plays loggers and suitcases on one end of a serial line (a pseudo-terminal
// or a port): answers the program's commands with prompts, data blocks,
// download announcements and acknowledgements, built from the same frame codec
// the program uses. Runs in a thread of its own; every accessor may be called
// from any thread.
class CLoggerSimulator
{
public:
    explicit CLoggerSimulator(SimOptions options = {});
    ~CLoggerSimulator();

    CLoggerSimulator(const CLoggerSimulator&) = delete;
    CLoggerSimulator& operator=(const CLoggerSimulator&) = delete;

    void AddSuitcase(SimSuitcase suitcase);
    // USB: the suitcase the cable is plugged into (the first added one at first).
    void ConnectSuitcase(std::uint8_t number);
    // `blockIndex` counts the data blocks of a reply from 0 (for ShortImage
    // the memory images sent); -1 means every block for SplitBlock and the
    // next one for the others.
    void InjectFault(SimFault fault, int blockIndex = 0);

    std::vector<SimCommand> Commands() const;
    // A command without an answer ends its transaction as it leaves, before
    // the simulator has read it: waits until `count` commands have come or
    // `bound` has passed, and says whether they came.
    bool WaitForCommands(std::size_t count, std::chrono::milliseconds bound) const;
    // The records of every upload frame received, as they arrived.
    std::vector<QByteArray> Uploads() const;
    std::optional<SimLogger> Logger(std::uint8_t suitcase, int position) const;
    // The logger as a USB suitcase's recording set left it (SimSuitcase::LoggerInSet).
    std::optional<SimLogger> LoggerInSet(std::uint8_t suitcase, int position, int set) const;
    // Runs `change` on a logger while the simulator is held still.
    bool ChangeLogger(std::uint8_t suitcase, int position, const std::function<void(SimLogger&)>& change);

    // Serves the line on `fd` (the simulator does not own it) until Stop().
    void Start(int fd);
    void Stop();

    // Bytes as they arrive from the program; what the simulator answers is
    // written to the line. Start() feeds it; exposed for a caller's own loop.
    void Receive(const QByteArray& bytes);
    // Time-outs: resends blocks the program did not acknowledge.
    void CheckTimers();

private:
    enum class State { Idle, AwaitAck, AwaitGoAhead, AwaitUpload };

    struct Output
    {
        QByteArray bytes;
        int pauseBeforeMs = 0;
    };

    struct Transfer
    {
        QByteArray data;
        int offset = 0;          // of the block in flight
        int length = 0;
        int blockIndex = -1;     // of the block in flight
        int resends = 0;
        bool finalSent = false;
        bool announcement = false;
        QByteArray announced;    // the data that follows the go-ahead
    };

    void serve(int fd);
    void flushOutputs(int fd);
    bool writeAll(int fd, const QByteArray& bytes);

    void onFrame(const FrameEvent& frame, bool tagged);
    void onCommand(const SimCommand& command);
    void onAcknowledge(std::uint8_t code, std::uint32_t address);
    void onUpload(const FrameEvent& frame);

    void answerBlocks(const SimCommand& command, QByteArray payload, bool withPreamble);
    void answerDownload(const SimCommand& command);
    void startTransfer(QByteArray data);
    void sendBlock(int offset);
    void resendCurrent();
    void sendFinal();
    void queueBlock(QByteArray frame, int blockIndex);
    void finishTransfer();

    SimSuitcase* connectedSuitcase();
    SimSuitcase* suitcase(std::uint8_t number);
    SimLogger* addressedLogger(std::uint32_t address);
    std::vector<SimLogger*> reachedLoggers(std::uint32_t address);
    bool takeFault(SimFault fault, int blockIndex);

    SimOptions m_options;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_commandCame;
    std::map<std::uint8_t, SimSuitcase> m_suitcases;
    std::uint8_t m_connected = 0;
    std::vector<std::pair<SimFault, int>> m_faults;
    std::vector<SimCommand> m_commands;
    std::vector<QByteArray> m_uploads;

    CBlockParser m_parser;
    QByteArray m_textBeforeFrame;
    State m_state = State::Idle;
    Transfer m_transfer;
    std::uint32_t m_uploadAddress = 0;
    int m_nextBlockIndex = 0;
    int m_imagesSent = 0;
    std::chrono::steady_clock::time_point m_sentAt;
    std::vector<Output> m_outputs;

    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
