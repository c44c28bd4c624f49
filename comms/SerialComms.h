#pragma once

#include "comms/BlockAddress.h"
#include "comms/BlockParser.h"
#include "comms/CommsErrorCode.h"
#include "comms/TransactionArgs.h"
#include "platform/serial/SerialPort.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

class CCommsClock;
class CCommsTimerHost;

// The link engine: runs one transaction at a time on the open port as a short
// list of steps (send the command, wait for a prompt, pause, send data in
// chunks, wait for an acknowledgement, receive framed blocks, receive a
// download announcement). It never waits for input: a timer calls Tick, which
// reads whatever has arrived, moves the current step on and ends the
// transaction with a CommsErrorCode. The only waits inside a tick are the
// pauses between the characters of a command, which wake the loggers.
//
// Silence time-outs and the overall limit are measured on the clock, not in
// ticks, so they mean the same at every tick period. A transaction's result is
// fixed when it ends, and its end is reported once, through OnStepsDone.
class CSerialComms : public CSerialPort
{
public:
    static constexpr int kDefaultTickMilliseconds = 100;
    static constexpr int kPauseTickMilliseconds = 50;
    static constexpr int kStepCount = 10;
    // Upload data goes out in pieces the loggers' input buffer takes whole.
    static constexpr int kDataChunkSize = 20;
    static constexpr int kPromptPauseMilliseconds = 200;
    static constexpr int kProgressReceived = 4;
    static constexpr char kAcknowledge = 0x06;
    static constexpr char kNegativeAcknowledge = 0x15;

    enum Step : std::uint8_t {
        StepSendCommand = 0,
        StepEnd = 4,
        StepWaitAcknowledge = 9,
        StepReceiveBlocks = 18,
        StepWaitPrompt = 19,
        StepPause = 20,
        StepSendData = 22,
        StepReceiveAnnouncement = 27,
    };

    // `limitSeconds`: the longest a transaction may run.
    explicit CSerialComms(int limitSeconds, CPortMap portMap = CPortMap());
    ~CSerialComms() override;

    // The clock must outlive the engine.
    void SetClock(CCommsClock& clock);
    void SetTimerHost(std::unique_ptr<CCommsTimerHost> host);
    CCommsTimerHost* GetTimerHost() const { return m_timerHost.get(); }

    int GetTickPeriod() const { return m_tickPeriod; }
    void SetTickPeriod(int milliseconds) { m_tickPeriod = milliseconds; }

    // Sets the transaction up and starts it; false (and nothing changed) for a
    // type the engine does not know.
    bool StartTransaction(const TransactionArgs& args);
    // The timer step; the owner calls it on every timer event while busy.
    virtual bool Tick();
    // Asks the running transaction to end with CommsAborted; returns true.
    bool Abort();
    // Ends driving: idle, timer stopped, result files closed.
    void Stop();
    // Ends the transaction at once without an error and without reporting it.
    void FinishQuietly();

    // The result of the last transaction; `received` gets the bytes of the
    // last read.
    CommsErrorCode GetResult(QByteArray* received = nullptr) const;
    // Closes the record file so that it can be read; returns its path.
    QString CloseRecordFile();
    // Reads reply data from the record file at `path`, or, when `path` is
    // empty, from the engine's own record file after closing it.
    int ReadBlockData(std::span<std::uint8_t> destination, bool strict, const QString& path, bool skipHeader);
    // Data bytes announced by the last download announcement.
    std::uint32_t GetAnnouncedValue() const { return m_announcedValue; }

    // Why the last transaction's record file failed (CommsRecordFileError).
    QString GetRecordFileError() const { return m_recordFileError; }

    bool IsIdle() const { return m_idle; }
    bool IsBusy() const { return m_busy; }
    bool IsAborting() const { return m_abort; }
    int GetCurrentStep() const { return m_currentStep; }

protected:
    // Timer and busy hooks: the busy engine ticks on the timer host.
    virtual void SetBusy();
    void ClearBusy() override;
    virtual void RestartTimer(int milliseconds);
    virtual void OnExpectedLength(int length) { Q_UNUSED(length); }
    // The transaction has ended; called once per transaction.
    virtual bool OnStepsDone();
    // Base: stops the engine.
    virtual bool OnTransactionComplete();

    void OnOpening() override;
    void OnWriteRetriesExhausted() override;
    qint64 GetPurgeTimeLimitMilliseconds() const override { return m_timeoutMs; }

private:
    qint64 Now() const;
    void ResetSteps();
    void ResetAckChars();
    void ClearBlockReceiveState();
    void FillSteps(const TransactionArgs& args);
    void NextStep();
    void ReceiveStep();
    void ResetSilence();
    bool HasTimedOut() const;

    void SendCommandCharacters();
    void SendDataChunk();
    void WaitForAcknowledge();
    void WaitForPrompt();
    void ReceiveFrames(bool announcement);
    void TakeFrame(const FrameEvent& frame, bool announcement);
    void TakeBlock(const FrameEvent& block);
    void AcceptBlock(const FrameEvent& block, std::uint32_t address);
    void TakeAnnouncement(const FrameEvent& frame);
    bool IsAnnouncementAgain(const FrameEvent& block) const;
    void RejectFrame(CommsErrorCode error);
    void RestoreTimeout();

    void SendAcknowledge(std::uint8_t code, std::uint32_t address);
    void SendGoAhead(std::uint8_t code);
    void WriteFrame(const QByteArray& frame);

    CCommsClock* m_clock;
    std::unique_ptr<CCommsTimerHost> m_timerHost;
    int m_tickPeriod = kDefaultTickMilliseconds;
    qint64 m_limitMs = 0;

    // Silence and limits, in clock milliseconds.
    qint64 m_timeoutMs = 0;
    qint64 m_savedTimeoutMs = 0;
    bool m_timeoutExtended = false;
    bool m_timeoutForced = false;
    qint64 m_silenceStart = 0;
    qint64 m_transactionStart = 0;
    // A step change or the start of a block.
    qint64 m_lastActivity = 0;
    qint64 m_pauseDeadline = 0;
    bool m_pauseDone = false;

    CommsErrorCode m_error = CommsNoError;
    std::array<std::uint8_t, kStepCount> m_steps {};
    std::array<int, kStepCount> m_pauseLengths {};
    int m_stepIndex = -1;
    std::uint8_t m_currentStep = StepEnd;
    bool m_idle = true;
    bool m_busy = false;
    bool m_abort = false;
    bool m_completionReported = false;
    std::uint8_t m_acknowledgeFlag = 0;
    std::uint8_t m_acknowledgeMode = 0;
    TransactionSpec m_spec;

    QByteArray m_command;
    int m_commandSent = 0;
    int m_characterPause = 0;
    int m_laterPause = 0;
    int m_pausePosition = 0;

    QByteArray m_chunkData;
    int m_chunkSent = 0;

    QByteArray m_readBuffer;
    QByteArray m_received;
    CBlockParser m_parser;
    BlockAddressState m_addresses;
    bool m_finalAccepted = false;
    bool m_announcementTaken = false;
    std::uint32_t m_announcedValue = 0;
    // The announcement taken in this transaction (type -1: none yet).
    int m_announcementType = -1;
    std::uint32_t m_announcementAddress = 0;
    QByteArray m_announcementData;
    int m_retryCount = 0;
    // The reply cannot be kept: the transaction ends with CommsRecordFileError.
    bool m_recordFileFailed = false;
    QString m_recordFileError;
    // The data of the step's first block, to tell a resend from new data.
    QByteArray m_firstBlockData;
};
