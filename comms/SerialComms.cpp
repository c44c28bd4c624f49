#include "comms/SerialComms.h"

#include "comms/CommandFrame.h"
#include "comms/CommsClock.h"
#include "comms/CommsTimerHost.h"
#include "comms/FrameCodec.h"
#include "comms/RecordFile.h"

#include <QtEndian>
#include <algorithm>

namespace {

// A command that has written nothing for this long is given up for this tick.
constexpr qint64 kSendWindowMs = 10000;
// Receiving that has gone on this many time-outs without a block starting is
// a line that never falls silent; it is ended as a time-out.
constexpr int kEndlessInputFactor = 4;
// Acknowledgement or go-ahead frames sent without a good block in between
// before the engine stops answering.
constexpr int kMaxRetries = 3;
// Aborting: after this many rejections the step ends at the next tick.
constexpr int kAbortRetries = 2;
// The announcement's data: 4 bytes of length, 1 byte of seconds to wait.
constexpr int kAnnouncementSize = 5;
constexpr std::uint8_t kGoAheadDownload = 'D';

bool isJudgedByAddress(std::uint8_t type)
{
    return type == BlockType::Data || type == BlockType::Data16 || type == BlockType::Data24;
}

}

CSerialComms::CSerialComms(int limitSeconds, CPortMap portMap)
    : CSerialPort(std::move(portMap))
    , m_clock(&CCommsClock::System())
    , m_limitMs(qint64(limitSeconds) * 1000)
    , m_readBuffer(kReadChunkSize, '\0')
    , m_parser(FrameDialect::LoggerBlocks())
{
    ResetSteps();
    ResetAckChars();
}

CSerialComms::~CSerialComms()
{
    // Closing here, not in the base, lets ClearBusy stop the timer host.
    Close();
}

void CSerialComms::SetClock(CCommsClock& clock)
{
    m_clock = &clock;
}

void CSerialComms::SetTimerHost(std::unique_ptr<CCommsTimerHost> host)
{
    m_timerHost = std::move(host);
}

qint64 CSerialComms::Now() const
{
    return m_clock->NowMilliseconds();
}

void CSerialComms::ResetSteps()
{
    m_steps.fill(StepEnd);
    m_pauseLengths.fill(0);
    m_currentStep = StepEnd;
    m_idle = true;
    m_stepIndex = -1;
    m_command.clear();
}

void CSerialComms::ResetAckChars()
{
    m_abort = false;
    m_transactionStart = Now();
}

void CSerialComms::ClearBlockReceiveState()
{
    m_parser.Reset();
    m_addresses.totalData = 0;
    m_addresses.blocksCounted = 0;
    m_finalAccepted = false;
    m_announcementTaken = false;
}

bool CSerialComms::StartTransaction(const TransactionArgs& args)
{
    const int type = args.spec.type;
    if (type != TransactionType::NoReply && type != TransactionType::Blocks && type != TransactionType::Upload
        && type != TransactionType::Download)
        return false;

    OnExpectedLength(args.expectedReplyLength);
    m_characterPause = args.characterPauseMs;
    m_pausePosition = args.pausePosition;
    m_laterPause = args.laterPauseMs;
    ResetZeroWriteCount();
    m_timeoutMs = m_savedTimeoutMs = qint64(args.timeoutSeconds) * 1000;
    m_timeoutExtended = false;
    m_timeoutForced = false;
    m_retryCount = 0;
    m_addresses = BlockAddressState();
    m_addresses.expectedTotal = args.spec.expectedTotal;
    m_addresses.firstExpected = args.firstExpectedAddress;
    m_announcedValue = 0;
    m_announcementType = -1;
    m_announcementData.clear();

    ResetSteps();
    ClearBlockReceiveState();
    PurgeInput();
    m_error = CommsNoError;
    ResetAckChars();
    m_completionReported = false;

    // Only transactions that receive blocks keep them; a reply that could not
    // be kept must not read as one that came.
    GetResultFiles().Close();
    m_recordFileFailed = false;
    m_recordFileError.clear();
    if (type == TransactionType::Blocks || type == TransactionType::Download)
        m_recordFileFailed = !GetResultFiles().Recreate(&m_recordFileError);

    m_chunkData.clear();
    m_chunkSent = 0;
    FillSteps(args);
    m_spec = args.spec;
    m_acknowledgeFlag = args.acknowledgeFlag;
    m_acknowledgeMode = args.acknowledgeMode;

    m_command = args.command;
    if (IsCrMode() && !m_command.endsWith('\r'))
        m_command.append('\r');
    m_commandSent = 0;

    m_idle = false;
    m_stepIndex = -1;
    if (m_recordFileFailed) {
        // Nothing is sent; the next tick reports the failure.
        m_error = CommsRecordFileError;
        m_steps.fill(StepEnd);
        m_currentStep = StepEnd;
        SetBusy();
        return true;
    }
    SetBusy();
    m_currentStep = m_steps[0];
    NextStep();
    return true;
}

void CSerialComms::FillSteps(const TransactionArgs& args)
{
    int position = 0;
    const auto add = [this, &position](Step step, int pauseMs = 0) {
        m_pauseLengths[std::size_t(position)] = pauseMs;
        m_steps[std::size_t(position++)] = step;
    };
    if (args.leadingPauseMs >= 1)
        add(StepPause, args.leadingPauseMs);
    add(StepSendCommand);
    switch (args.spec.type) {
    case TransactionType::Blocks:
        add(StepReceiveBlocks);
        break;
    case TransactionType::Upload:
        add(StepWaitPrompt);
        add(StepPause, kPromptPauseMilliseconds);
        add(StepSendData);
        m_chunkData = args.spec.data;
        break;
    case TransactionType::Download:
        add(StepReceiveAnnouncement);
        add(StepReceiveBlocks);
        break;
    default:
        break;
    }
}

void CSerialComms::NextStep()
{
    m_lastActivity = Now();
    if (m_currentStep == StepEnd)
        return;
    if (m_currentStep == StepPause) {
        // Whatever the logger said before the pause belongs to no step.
        ClearBlockReceiveState();
        PurgeInput();
        m_error = CommsNoError;
    }
    ResetSilence();
    m_timeoutForced = false;
    m_retryCount = 0;
    m_addresses.blocksCounted = 0;

    const int next = m_stepIndex + 1;
    const std::uint8_t nextStep = next < kStepCount ? m_steps[std::size_t(next)] : std::uint8_t(StepEnd);
    if (nextStep == StepPause) {
        m_pauseDeadline = Now() + m_pauseLengths[std::size_t(next)];
        m_pauseDone = false;
        RestartTimer(kPauseTickMilliseconds);
    }
    m_stepIndex = next;
    m_currentStep = nextStep;
    if (m_currentStep != StepPause)
        ReceiveStep();
}

void CSerialComms::ReceiveStep()
{
    switch (m_currentStep) {
    case StepWaitAcknowledge:
        WaitForAcknowledge();
        break;
    case StepWaitPrompt:
        WaitForPrompt();
        break;
    case StepReceiveBlocks:
        ReceiveFrames(false);
        break;
    case StepReceiveAnnouncement:
        ReceiveFrames(true);
        break;
    case StepSendCommand:
        // Two characters left are the frame's end (EOT CR), which the logger
        // answers: input read now would be its reply.
        if (m_command.size() - m_commandSent > 2)
            PurgeInput();
        SendCommandCharacters();
        break;
    case StepSendData:
        if (m_chunkData.size() - m_chunkSent > kDataChunkSize)
            PurgeInput();
        SendDataChunk();
        break;
    case StepEnd:
        PurgeInput();
        break;
    default:
        break;
    }
}

void CSerialComms::ResetSilence()
{
    m_silenceStart = Now();
}

bool CSerialComms::HasTimedOut() const
{
    const qint64 now = Now();
    return m_timeoutForced || now - m_silenceStart >= m_timeoutMs || now - m_transactionStart >= m_limitMs;
}

bool CSerialComms::Tick()
{
    if (m_idle)
        return true;
    if (m_completionReported) {
        // The result stands; input that still trickles in is drained.
        PurgeInput();
        return true;
    }
    if (m_currentStep == StepPause) {
        if (!m_pauseDone && Now() >= m_pauseDeadline) {
            m_pauseDone = true;
            RestartTimer(m_tickPeriod);
            NextStep();
        }
    } else {
        ReceiveStep();
        if (m_currentStep != StepEnd && HasTimedOut()) {
            if (m_error == CommsNoError)
                m_error = CommsTimeoutError;
            m_currentStep = StepEnd;
        }
    }
    if (m_currentStep != StepEnd)
        return true;
    if (m_abort)
        m_error = CommsAborted;
    if (m_recordFileFailed)
        m_error = CommsRecordFileError;
    m_completionReported = true;
    return OnStepsDone();
}

void CSerialComms::SendCommandCharacters()
{
    qint64 window = Now() + kSendWindowMs;
    while (m_commandSent < m_command.size()) {
        if (m_characterPause > 0)
            m_clock->Wait(m_characterPause);
        if (m_commandSent == m_pausePosition)
            m_characterPause = m_laterPause;
        const int remaining = int(m_command.size()) - m_commandSent;
        // In CR mode the frame's closing EOT CR goes out as one write.
        const int count = IsCrMode() && remaining == 2 && m_command.endsWith('\r') ? 2 : 1;
        const int written = Write(m_command.constData() + m_commandSent, count, true);
        if (written > 0) {
            window = Now() + kSendWindowMs;
            ResetSilence();
        }
        m_commandSent += written;
        if (m_commandSent >= m_command.size() || m_characterPause >= m_tickPeriod || Now() > window
            || m_timeoutForced)
            break;
    }
    if (m_commandSent >= m_command.size())
        NextStep();
}

void CSerialComms::SendDataChunk()
{
    ResetSilence();
    if (m_chunkSent < m_chunkData.size()) {
        const int count = std::min<int>(kDataChunkSize, int(m_chunkData.size()) - m_chunkSent);
        m_chunkSent += Write(m_chunkData.constData() + m_chunkSent, count, true);
        return;
    }
    // The upload is out; its acknowledgement ends the transaction.
    m_currentStep = StepWaitAcknowledge;
}

void CSerialComms::WaitForAcknowledge()
{
    char last = 0;
    qint64 count = 0;
    while ((count = Read(m_readBuffer.data(), m_readBuffer.size())) > 0) {
        m_received = m_readBuffer.left(count);
        for (char byte : std::as_const(m_received)) {
            if (byte == kAcknowledge || byte == kNegativeAcknowledge)
                last = byte;
        }
    }
    // An aborted transaction cannot be acknowledged into success: it waits
    // for its time-out and ends as aborted.
    if (m_abort && (m_acknowledgeFlag || m_acknowledgeMode))
        return;
    if (last == kAcknowledge) {
        ResetSilence();
        m_error = CommsNoError;
        NextStep();
    } else if (last == kNegativeAcknowledge) {
        ResetSilence();
        m_error = CommsBinaryAckError;
    }
}

void CSerialComms::WaitForPrompt()
{
    bool anyInput = false;
    bool prompted = false;
    qint64 count = 0;
    while ((count = Read(m_readBuffer.data(), m_readBuffer.size())) > 0) {
        m_received = m_readBuffer.left(count);
        anyInput = true;
        prompted = prompted || m_received.contains(m_spec.prompt);
    }
    if (!anyInput)
        return;
    ResetSilence();
    if (prompted) {
        OnProgress(kProgressReceived);
        m_error = CommsNoError;
        NextStep();
    } else {
        // A later prompt still succeeds and clears this.
        m_error = CommsWrongCharacter;
    }
}

void CSerialComms::ReceiveFrames(bool announcement)
{
    const auto stepDone = [this, announcement] { return announcement ? m_announcementTaken : m_finalAccepted; };
    qint64 count = 0;
    while (!stepDone() && (count = Read(m_readBuffer.data(), m_readBuffer.size())) > 0) {
        m_received = m_readBuffer.left(count);
        if (Now() - m_lastActivity > kEndlessInputFactor * m_timeoutMs) {
            m_timeoutForced = true;
            break;
        }
        // While aborting, the logger's repeats must not keep the step alive.
        if (announcement || !m_abort)
            ResetSilence();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_received.constData());
        int done = 0;
        while (done < count) {
            const bool wasInFrame = m_parser.InFrame();
            done += m_parser.Feed(bytes + done, int(count) - done);
            if (!wasInFrame && (m_parser.InFrame() || m_parser.HasEvent())) {
                ResetSilence();
                m_lastActivity = Now();
            }
            if (!m_parser.HasEvent())
                continue;
            const FrameEvent frame = m_parser.TakeEvent();
            if (frame.error == FrameError::Truncated)
                continue;
            TakeFrame(frame, announcement);
            // A logger sends its next block only after this one's answer:
            // anything behind it in the same read is not part of the reply.
            m_parser.Reset();
            break;
        }
    }
    if (!stepDone())
        return;
    if (!announcement)
        PurgeInput();
    NextStep();
}

void CSerialComms::TakeFrame(const FrameEvent& frame, bool announcement)
{
    if (announcement) {
        TakeAnnouncement(frame);
        return;
    }
    RestoreTimeout();
    TakeBlock(frame);
}

void CSerialComms::RestoreTimeout()
{
    if (!m_timeoutExtended)
        return;
    m_timeoutMs = m_savedTimeoutMs;
    m_timeoutExtended = false;
}

void CSerialComms::TakeBlock(const FrameEvent& block)
{
    if (IsAnnouncementAgain(block)) {
        // The logger announced again before our go-ahead reached it: answer
        // once more, and keep the announcement out of the data.
        SendGoAhead(kGoAheadDownload);
        return;
    }
    const bool complete = block.error == FrameError::None || block.error == FrameError::CheckBytes;
    if (!complete) {
        RejectFrame(ErrorForBadFrame(block.error));
        return;
    }
    std::uint32_t address = block.address;
    if (isJudgedByAddress(block.type)) {
        const AddressCheck check = CheckBlockAddress(m_addresses, block.address, block.data == m_firstBlockData);
        if (check.verdict == AddressVerdict::Repeated) {
            // The logger missed our acceptance: accept again, keep one copy.
            if (m_acknowledgeFlag)
                SendAcknowledge(AckCode::Accept, m_addresses.expected);
            m_error = CommsBlockRetryError;
            return;
        }
        if (check.verdict == AddressVerdict::Rejected) {
            if (m_acknowledgeFlag)
                SendAcknowledge(AckCode::Reject, m_addresses.expected);
            m_error = CommsBlockAddressError;
            return;
        }
        address = check.address;
    }
    if (!block.good()) {
        RejectFrame(CommsCrcError);
        return;
    }
    AcceptBlock(block, address);
}

void CSerialComms::RejectFrame(CommsErrorCode error)
{
    if (m_acknowledgeFlag)
        SendAcknowledge(AckCode::Reject, m_addresses.expected);
    m_error = error;
}

void CSerialComms::AcceptBlock(const FrameEvent& block, std::uint32_t address)
{
    const auto length = std::uint32_t(block.data.size());
    // While aborting no block counts as good: the refusals add up and end
    // the step even when the logger moves on to its next block.
    if (!m_abort)
        m_retryCount = 0;
    if (m_acknowledgeFlag)
        SendAcknowledge(AckCode::Accept, address + length);
    // The final block clears only a repeat: a rejected block before it means
    // data may be missing, and that must still show.
    if (block.type != BlockType::Final || m_error == CommsBlockRetryError)
        m_error = CommsNoError;
    if (block.type == BlockType::Restart)
        m_addresses.blocksCounted = 0;
    else
        ++m_addresses.blocksCounted;
    m_addresses.totalData += length;
    m_finalAccepted = block.type == BlockType::Final;
    if (m_addresses.blocksCounted == 1)
        m_firstBlockData = block.data;
    if (!m_recordFileFailed && !AppendBlockRecord(GetResultFiles().GetRecordFile(), block, address)) {
        // A full disk: the rest of the reply could not be kept either.
        m_recordFileFailed = true;
        m_recordFileError = GetResultFiles().RecordWriteError();
        m_timeoutForced = true;
    }
    if (block.type != BlockType::Restart) {
        m_addresses.lastGood = address;
        m_addresses.expected = address + length;
    }
    OnProgress(kProgressReceived);
}

void CSerialComms::TakeAnnouncement(const FrameEvent& frame)
{
    if (!frame.good() || frame.data.size() < kAnnouncementSize) {
        RejectFrame(frame.good() ? CommsCrcError : ErrorForBadFrame(frame.error));
        return;
    }
    m_retryCount = 0;
    m_announcementType = frame.type;
    m_announcementAddress = frame.address;
    m_announcementData = frame.data;
    m_announcedValue = qFromLittleEndian<std::uint32_t>(frame.data.constData());
    const int waitSeconds = std::uint8_t(frame.data[4]);
    // The logger needs that long to gather the data before the first block.
    if (!m_timeoutExtended)
        m_savedTimeoutMs = m_timeoutMs;
    m_timeoutExtended = true;
    m_timeoutMs = m_savedTimeoutMs + qint64(waitSeconds) * 1000;
    SendGoAhead(kGoAheadDownload);
    m_error = CommsNoError;
    m_addresses.blocksCounted = 0;
    OnProgress(kProgressReceived);
    m_announcementTaken = true;
}

bool CSerialComms::IsAnnouncementAgain(const FrameEvent& block) const
{
    // Only before the first data block: from then on the logger has heard us.
    return m_addresses.blocksCounted == 0 && block.good() && block.type == m_announcementType
        && block.address == m_announcementAddress && block.data == m_announcementData;
}

void CSerialComms::SendAcknowledge(std::uint8_t code, std::uint32_t address)
{
    if (m_retryCount > kMaxRetries)
        return;
    ++m_retryCount;
    ResetSilence();
    // While aborting every block is refused, so the logger gives up.
    WriteFrame(BuildAcknowledgeFrame(m_abort ? AckCode::Reject : code, address));
    if (!m_abort)
        ResetSilence();
    else if (m_retryCount > kAbortRetries)
        m_timeoutForced = true;
}

void CSerialComms::SendGoAhead(std::uint8_t code)
{
    if (m_abort || m_retryCount > kMaxRetries)
        return;
    ++m_retryCount;
    ResetSilence();
    WriteFrame(BuildGoAheadFrame(code));
    ResetSilence();
}

void CSerialComms::WriteFrame(const QByteArray& frame)
{
    PurgeInput();
    // One write for the frame and its EOT CR: a logger may answer as soon as
    // the check bytes are in, and its answer must not be purged.
    int sent = 0;
    while (sent < frame.size()) {
        const int written = Write(frame.constData() + sent, int(frame.size()) - sent, false);
        if (written <= 0)
            break;
        sent += written;
    }
}

bool CSerialComms::Abort()
{
    m_abort = true;
    return m_abort;
}

void CSerialComms::Stop()
{
    m_idle = true;
    ClearBusy();
    GetResultFiles().Close();
    m_chunkData.clear();
    ResetAckChars();
}

void CSerialComms::FinishQuietly()
{
    Stop();
    m_error = CommsNoError;
    m_steps.fill(StepEnd);
    m_currentStep = StepEnd;
}

CommsErrorCode CSerialComms::GetResult(QByteArray* received) const
{
    if (received)
        *received = m_received;
    return m_error;
}

QString CSerialComms::CloseRecordFile()
{
    return GetResultFiles().CloseRecordFile();
}

int CSerialComms::ReadBlockData(std::span<std::uint8_t> destination, bool strict, const QString& path,
                                bool skipHeader)
{
    const QString source = path.isEmpty() ? CloseRecordFile() : path;
    return ::ReadBlockData(destination, strict, source, skipHeader);
}

void CSerialComms::SetBusy()
{
    m_busy = true;
    if (m_timerHost)
        m_timerHost->StartTimer(m_tickPeriod);
}

void CSerialComms::ClearBusy()
{
    m_busy = false;
    if (m_timerHost)
        m_timerHost->StopTimer();
}

void CSerialComms::RestartTimer(int milliseconds)
{
    if (m_timerHost && m_busy)
        m_timerHost->StartTimer(milliseconds);
}

bool CSerialComms::OnStepsDone()
{
    return OnTransactionComplete();
}

bool CSerialComms::OnTransactionComplete()
{
    if (!m_idle)
        Stop();
    return true;
}

void CSerialComms::OnOpening()
{
    ResetAckChars();
}

void CSerialComms::OnWriteRetriesExhausted()
{
    m_error = CommsTxRetryError;
    m_timeoutForced = true;
}
