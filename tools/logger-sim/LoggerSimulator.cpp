/*
 * Plays the loggers' end of the line to a program that reads them. A thread polls a descriptor and
 * feeds the bytes to a frame parser; tagged commands set a small state machine going, which sends
 * a reply block by block and waits for an acknowledgement after each. Answers are queued in
 * m_outputs and written on the thread's next round. One mutex guards the shared state: the public
 * calls take it, and the private helpers that act on frames, transfers and faults expect it to be
 * held. Faults are armed beforehand and used up as matching moments come.
 */
#include "tools/logger-sim/LoggerSimulator.h"

#include "comms/CommandFrame.h"
#include "comms/FrameCodec.h"

#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Replies to reads begin with 12 bytes that describe them; the program skips them.
constexpr int kPreambleSize = 12;
// The prompt a logger gives when it is ready for upload data, and what a
// logger that misunderstood the command sends instead.
constexpr char kUploadPrompt = 'W';
constexpr char kWrongPrompt = 'X';
// Under the WrongAddress fault a block at offset 512 announces 4608 while its data stay the same.
constexpr std::uint32_t kWrongAddressShift = 0x1000;
// Bounds each wait on the line, so that the thread soon notices a stop, a newly queued answer or a
// timer that has run out.
constexpr int kPollMs = 5;

// Layout: letter, kind, the low 16 bits of the address, then the payload size in four bytes, both
// low byte first; the last four bytes stay zero. Address 0x0203 gives 03 02, and a size of 300
// gives 2C 01 00 00.
QByteArray preamble(const SimCommand& command, int payloadSize)
{
    QByteArray bytes(kPreambleSize, '\0');
    bytes[0] = command.letter;
    bytes[1] = static_cast<char>(command.kind);
    bytes[2] = static_cast<char>(command.address & 0xFF);
    bytes[3] = static_cast<char>((command.address >> 8) & 0xFF);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(payloadSize), bytes.data() + 4);
    return bytes;
}

// Flips one bit in the last byte but one of the unescaped body. The frame is unescaped and escaped
// again around the change because the old or the new value may need an escape, and a flip in the
// raw bytes could break the framing instead of the check.
QByteArray withWrongCheckByte(const QByteArray& frame)
{
    QByteArray body = Unescape(frame.mid(1));
    body[body.size() - 2] = static_cast<char>(body[body.size() - 2] ^ 0x01);
    QByteArray damaged(1, static_cast<char>(FrameControl::SYN));
    AppendEscaped(damaged, body);
    return damaged;
}

// Splits inside the first escape pair when there is one, so that the
// receiver must hold a lone DLE over to its next read.
int splitPoint(const QByteArray& frame)
{
    // The result is the size of the first part: a DLE at index 7 gives 8, so the DLE is the last
    // byte of that part. The search skips the leading byte.
    const int dle = frame.indexOf(static_cast<char>(FrameControl::DLE), 1);
    return dle > 0 ? dle + 1 : frame.size() / 2;
}

// The low byte is the position and the next one the suitcase: 0x0305 is position 5 of suitcase 3.
// reachedLoggers takes position 0 as all positions.
int positionOf(std::uint32_t address)
{
    return static_cast<int>(address & 0xFF);
}

std::uint8_t suitcaseOf(std::uint32_t address)
{
    return static_cast<std::uint8_t>((address >> 8) & 0xFF);
}

}

CLoggerSimulator::CLoggerSimulator(SimOptions options)
    : m_options(options)
    , m_parser(FrameDialect::ProgramFrames())
{
    const int largest = BlockLengthWidth(m_options.blockType) == 1 ? kMaxShortBlockData : kMaxBlockData;
    // A block type without a length field cannot carry the reply data, so Data takes its place.
    if (BlockLengthWidth(m_options.blockType) == 0)
        m_options.blockType = BlockType::Data;
    m_options.blockSize = std::clamp(m_options.blockSize, 1, largest);
}

CLoggerSimulator::~CLoggerSimulator()
{
    // Destroying a std::thread that is still joinable ends the program, so the thread is joined
    // first.
    Stop();
}

// The first suitcase added becomes the connected one, until ConnectSuitcase picks another. Adding
// a number again replaces the suitcase held under it.
void CLoggerSimulator::AddSuitcase(SimSuitcase suitcase)
{
    std::lock_guard lock(m_mutex);
    if (m_suitcases.empty())
        m_connected = suitcase.number;
    m_suitcases[suitcase.number] = std::move(suitcase);
}

// The number may be one that was never added: in USB mode, commands that need a suitcase then go
// unanswered.
void CLoggerSimulator::ConnectSuitcase(std::uint8_t number)
{
    std::lock_guard lock(m_mutex);
    m_connected = number;
}

void CLoggerSimulator::InjectFault(SimFault fault, int blockIndex)
{
    std::lock_guard lock(m_mutex);
    m_faults.emplace_back(fault, blockIndex);
}

std::vector<SimCommand> CLoggerSimulator::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

// Counts the commands since the simulator was made, not since the call, so it returns at once when
// enough have come already. False means the time ran out.
bool CLoggerSimulator::WaitForCommands(std::size_t count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_mutex);
    return m_commandCame.wait_for(lock, bound, [&] { return m_commands.size() >= count; });
}

std::vector<QByteArray> CLoggerSimulator::Uploads() const
{
    std::lock_guard lock(m_mutex);
    return m_uploads;
}

// Gives a copy, so the caller can look at it while the thread goes on changing the logger.
std::optional<SimLogger> CLoggerSimulator::Logger(std::uint8_t suitcase, int position) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_suitcases.find(suitcase);
    if (found == m_suitcases.end())
        return std::nullopt;
    const auto logger = found->second.loggers.find(position);
    if (logger == found->second.loggers.end())
        return std::nullopt;
    return logger->second;
}

std::optional<SimLogger> CLoggerSimulator::LoggerInSet(std::uint8_t number, int position, int set) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_suitcases.find(number);
    return found == m_suitcases.end() ? std::nullopt : found->second.LoggerInSet(position, set);
}

// The change runs with the lock held, so it must not call the simulator's public methods, which
// take the same lock. False means there is no such logger and the change was not run.
bool CLoggerSimulator::ChangeLogger(std::uint8_t number, int position, const std::function<void(SimLogger&)>& change)
{
    std::lock_guard lock(m_mutex);
    SimSuitcase* found = suitcase(number);
    SimLogger* logger = found ? found->Logger(position) : nullptr;
    if (logger)
        change(*logger);
    return logger != nullptr;
}

void CLoggerSimulator::Start(int fd)
{
    Stop();
    m_stop = false;
    // With a non-blocking descriptor a full line makes write return at once, so writeAll can keep
    // checking for a stop. The descriptor is not closed here or in Stop; that stays with the
    // caller.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_thread = std::thread([this, fd] { serve(fd); });
}

// Takes no lock, since the thread may need the mutex to finish its round before it can be joined.
// A second call does nothing more.
void CLoggerSimulator::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void CLoggerSimulator::serve(int fd)
{
    char buffer[4096];
    while (!m_stop) {
        flushOutputs(fd);
        // revents starts at 0 because the else branch reads it even when poll fails and may have
        // left it untouched.
        pollfd poller{fd, POLLIN, 0};
        if (poll(&poller, 1, kPollMs) > 0 && (poller.revents & POLLIN)) {
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count > 0)
                Receive(QByteArray(buffer, static_cast<int>(count)));
        } else if (poller.revents & (POLLHUP | POLLERR)) {
            // Nobody holds the other end of the line: wait for the next program.
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
        CheckTimers();
    }
}

void CLoggerSimulator::flushOutputs(int fd)
{
    std::vector<Output> outputs;
    {
        // The queue is taken over under the lock and written without it, so pauses and a slow line
        // do not hold up calls from other threads.
        std::lock_guard lock(m_mutex);
        outputs.swap(m_outputs);
    }
    for (const Output& output : outputs) {
        if (output.pauseBeforeMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(output.pauseBeforeMs));
        // When the line fails or a stop comes, the outputs not yet written are dropped with the
        // local list.
        if (!writeAll(fd, output.bytes))
            return;
    }
}

// Goes on after partial writes and waits briefly while the line is full. Returns false on any
// other error, or when a stop comes before the last byte.
bool CLoggerSimulator::writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size() && !m_stop) {
        const ssize_t count = write(fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
        if (count > 0) {
            written += count;
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd poller{fd, POLLOUT, 0};
            poll(&poller, 1, kPollMs);
        }
    }
    return written == bytes.size();
}

void CLoggerSimulator::Receive(const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    for (char byte : bytes) {
        // Bytes are fed singly so that those outside a frame can be kept apart. The two bytes that
        // open a frame still land in this text, which is why the tag is looked for together with
        // them; 16 characters are kept.
        if (!m_parser.InFrame())
            m_textBeforeFrame = (m_textBeforeFrame + byte).right(16);
        m_parser.Feed(reinterpret_cast<const std::uint8_t*>(&byte), 1);
        if (!m_parser.HasEvent())
            continue;
        // A command counts only when the tag came right before its frame.
        const bool tagged = m_textBeforeFrame.endsWith(QByteArray(kCommandTag) + "\x16\x02");
        // Cleared after each frame, so one tag cannot vouch for a second frame.
        m_textBeforeFrame.clear();
        onFrame(m_parser.TakeEvent(), tagged);
    }
}

void CLoggerSimulator::onFrame(const FrameEvent& frame, bool tagged)
{
    // Comes before the check for damage because a damaged upload must be answered with a
    // rejection. Other damaged frames are dropped, and the timer then sends the waiting block
    // again.
    if (frame.type == FrameKind::UploadData && m_state == State::AwaitUpload) {
        onUpload(frame);
        return;
    }
    if (!frame.good())
        return;
    if (frame.type == FrameKind::Command && tagged && frame.data.size() >= 2) {
        SimCommand command;
        command.kind = static_cast<std::uint8_t>(frame.data[0]);
        command.letter = frame.data[1];
        command.address = frame.address;
        command.parameters = frame.data.mid(2);
        // Recorded before it is carried out, so commands that get no answer also show in Commands.
        m_commands.push_back(command);
        m_commandCame.notify_all();
        onCommand(command);
    } else if (frame.type == FrameKind::Acknowledge && m_state == State::AwaitAck && frame.data.size() == 1) {
        onAcknowledge(static_cast<std::uint8_t>(frame.data[0]), frame.address);
    } else if (frame.type == FrameKind::GoAhead && m_state == State::AwaitGoAhead && frame.data == "D") {
        // Taken out first because startTransfer replaces m_transfer.
        const QByteArray data = m_transfer.announced;
        startTransfer(data);
    }
}

void CLoggerSimulator::onCommand(const SimCommand& command)
{
    // A new command ends whatever the logger was doing.
    m_state = State::Idle;
    if (takeFault(SimFault::Silence, -1))
        return;
    SimLogger* logger = addressedLogger(command.address);
    // The first parameter is the recording's index for 'U' and the suitcase's number for 'P' on a
    // chain; without parameters it is 0.
    const int k = command.parameters.isEmpty() ? 0 : static_cast<std::uint8_t>(command.parameters[0]);
    switch (command.letter) {
    case 'H':
        if (logger)
            answerBlocks(command, logger->HeaderBytes(), true);
        break;
    case 'h':
        if (logger)
            answerBlocks(command, logger->ParamsBytes(), true);
        break;
    case 'T':
        if (logger)
            answerBlocks(command, logger->TemperatureBytes(), true);
        break;
    case 'U':
        if (logger && k < static_cast<int>(logger->recordings.size()))
            answerBlocks(command, logger->RecordingBytes(k), true);
        break;
    case 'X':
        // The payload is empty, so the reply is the preamble with size 0.
        answerBlocks(command, {}, true);
        break;
    case 'P':
        if (m_options.mode == LinkMode::Usb && connectedSuitcase()) {
            answerBlocks(command, connectedSuitcase()->UsbIdentity(static_cast<int>(m_suitcases.size())), false);
        } else if (m_options.mode == LinkMode::Chained && suitcase(static_cast<std::uint8_t>(k))) {
            SimSuitcase* answering = suitcase(static_cast<std::uint8_t>(k));
            // The map is in order of number, so with suitcases 1, 2 and 4 just number 4 reports
            // the end of the chain, unless it is set to hide it.
            const bool last = k == m_suitcases.rbegin()->first && !answering->hidesChainEnd;
            answerBlocks(command, answering->ChainedIdentity(last), true);
        }
        break;
    case 'M':
    case 'm':
        if (m_options.mode == LinkMode::Usb && connectedSuitcase())
            answerBlocks(command, connectedSuitcase()->Directory(command.letter == 'm'), false);
        break;
    case 'D':
        answerDownload(command);
        break;
    case 'S':
        for (SimLogger* reached : reachedLoggers(command.address)) {
            if (!reached->missesClockSync)
                reached->SetClock(command.parameters);
        }
        break;
    case 'W':
        // The state stays Idle after the wrong prompt, so upload data sent all the same are
        // ignored.
        if (takeFault(SimFault::WrongPrompt, -1)) {
            m_outputs.push_back({QByteArray(1, kWrongPrompt), 0});
            break;
        }
        // Kept because onUpload picks its loggers by the command's address, not by that of the
        // data frame.
        m_uploadAddress = command.address;
        m_state = State::AwaitUpload;
        m_outputs.push_back({QByteArray(1, kUploadPrompt), 0});
        break;
    default:
        // 'I' and 'R' are taken without an answer, like any letter the
        // loggers do not know.
        break;
    }
}

void CLoggerSimulator::onUpload(const FrameEvent& frame)
{
    m_state = State::Idle;
    m_uploads.push_back(frame.data);
    // The Nak fault is looked at only for a good frame, so a damaged one does not use it up.
    bool accepted = frame.good() && !takeFault(SimFault::Nak, -1);
    if (accepted) {
        // ApplyUpload stands first in the && so that every reached logger gets the data even after
        // one has refused. A single refusal rejects the upload.
        for (SimLogger* logger : reachedLoggers(m_uploadAddress))
            accepted = logger->ApplyUpload(frame.data) && accepted;
    }
    m_outputs.push_back({QByteArray(1, static_cast<char>(accepted ? AckCode::Accept : AckCode::Reject)), 0});
}

void CLoggerSimulator::answerBlocks(const SimCommand& command, QByteArray payload, bool withPreamble)
{
    // Shortened before the preamble is made, so the preamble gives the shortened size.
    if (takeFault(SimFault::ShortReply, -1))
        payload.chop(1);
    startTransfer(withPreamble ? preamble(command, static_cast<int>(payload.size())) + payload : payload);
}

// Announces a memory image in five bytes, its size low byte first and the seconds to wait, and
// holds the image back until the go-ahead arrives. The two parameters are position and set; a
// missing logger or any mode but USB gets no answer.
void CLoggerSimulator::answerDownload(const SimCommand& command)
{
    SimSuitcase* connected = connectedSuitcase();
    if (m_options.mode != LinkMode::Usb || !connected || command.parameters.size() < 2)
        return;
    const std::optional<SimLogger> logger = connected->LoggerInSet(static_cast<std::uint8_t>(command.parameters[0]),
                                                                   static_cast<std::uint8_t>(command.parameters[1]));
    if (!logger)
        return;
    m_transfer = Transfer();
    m_transfer.announced = logger->MemoryImage();
    m_transfer.announcement = true;
    QByteArray announcement(5, '\0');
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(m_transfer.announced.size()), announcement.data());
    // The size is already in the announcement, so the image sent later is one byte shorter than
    // promised. The counter rises with every download: a fault armed for index 2 hits the third.
    if (takeFault(SimFault::ShortImage, m_imagesSent++))
        m_transfer.announced.chop(1);
    announcement[4] = static_cast<char>(m_options.downloadWaitSeconds);
    m_transfer.data = announcement;
    m_transfer.length = static_cast<int>(announcement.size());
    m_state = State::AwaitGoAhead;
    queueBlock(BuildBlock(BlockType::Data, 0, announcement), -1);
}

void CLoggerSimulator::startTransfer(QByteArray data)
{
    m_transfer = Transfer();
    m_transfer.data = std::move(data);
    m_nextBlockIndex = 0;
    // Set before sendBlock, which may end the transfer at once and put the state back to Idle.
    m_state = State::AwaitAck;
    sendBlock(0);
}

// A block's address is the offset of its data. 1000 bytes in blocks of 256 go out at 0, 256, 512
// and 768, the last with 232 bytes, then a final block with address 1000. Empty data send the
// final block alone.
void CLoggerSimulator::sendBlock(int offset)
{
    if (offset >= m_transfer.data.size()) {
        if (takeFault(SimFault::MissingFinalBlock, -1)) {
            finishTransfer();
            return;
        }
        sendFinal();
        return;
    }
    m_transfer.offset = offset;
    m_transfer.length = std::min<int>(m_options.blockSize, static_cast<int>(m_transfer.data.size()) - offset);
    m_transfer.blockIndex = m_nextBlockIndex++;
    m_transfer.resends = 0;
    const int index = m_transfer.blockIndex;
    std::uint32_t address = static_cast<std::uint32_t>(offset);
    // Only the sent address is shifted; m_transfer keeps the true offset, so a resend is correct.
    if (takeFault(SimFault::WrongAddress, index))
        address += kWrongAddressShift;
    QByteArray frame = BuildBlock(m_options.blockType, address, m_transfer.data.mid(offset, m_transfer.length));
    if (takeFault(SimFault::BadCheckByte, index))
        frame = withWrongCheckByte(frame);
    queueBlock(frame, index);
}

void CLoggerSimulator::resendCurrent()
{
    // Timeouts and rejections share this count. With a limit of 3 the block is repeated three
    // times, and the fourth call drops the transfer without a word.
    if (++m_transfer.resends > m_options.maxResends) {
        finishTransfer();
        return;
    }
    if (m_state == State::AwaitGoAhead) {
        queueBlock(BuildBlock(BlockType::Data, 0, m_transfer.data), -1);
    } else if (m_transfer.finalSent) {
        queueBlock(BuildBlock(BlockType::Final, static_cast<std::uint32_t>(m_transfer.data.size()), {}), -1);
    } else {
        queueBlock(BuildBlock(m_options.blockType, static_cast<std::uint32_t>(m_transfer.offset),
                              m_transfer.data.mid(m_transfer.offset, m_transfer.length)), -1);
    }
}

void CLoggerSimulator::sendFinal()
{
    m_transfer.finalSent = true;
    m_transfer.resends = 0;
    queueBlock(BuildBlock(BlockType::Final, static_cast<std::uint32_t>(m_transfer.data.size()), {}), -1);
}

void CLoggerSimulator::queueBlock(QByteArray frame, int blockIndex)
{
    m_sentAt = std::chrono::steady_clock::now();
    // Index -1 marks resends, final blocks and announcements, which are not split. It must be
    // ruled out here because takeFault would match it with any armed split.
    if (blockIndex >= 0 && takeFault(SimFault::SplitBlock, blockIndex)) {
        const int at = splitPoint(frame);
        m_outputs.push_back({frame.left(at), 0});
        m_outputs.push_back({frame.mid(at), m_options.splitPauseMs});
        return;
    }
    m_outputs.push_back({frame, 0});
}

void CLoggerSimulator::onAcknowledge(std::uint8_t code, std::uint32_t address)
{
    if (code != AckCode::Accept) {
        // The program asks for the block at `address` again.
        const int offset = static_cast<int>(address);
        // Moves to the block asked for: a rejection at offset 512 that names 256 goes back to 256.
        // An address outside the data, or a rejection of the final block, repeats what was sent
        // last.
        if (!m_transfer.finalSent && offset >= 0 && offset < m_transfer.data.size() && offset != m_transfer.offset) {
            m_transfer.offset = offset;
            m_transfer.length = std::min<int>(m_options.blockSize, static_cast<int>(m_transfer.data.size()) - offset);
        }
        resendCurrent();
        return;
    }
    if (m_transfer.finalSent) {
        finishTransfer();
        return;
    }
    // The accepted block goes out a second time under its old address. Setting the index to -1
    // afterwards keeps another such fault from catching the same block again.
    if (m_transfer.blockIndex >= 0 && takeFault(SimFault::RepeatedAddress, m_transfer.blockIndex)) {
        queueBlock(BuildBlock(m_options.blockType, static_cast<std::uint32_t>(m_transfer.offset),
                              m_transfer.data.mid(m_transfer.offset, m_transfer.length)), -1);
        m_transfer.blockIndex = -1;  // its acceptance carries the next address
        return;
    }
    // The acceptance carries the next expected address: go on from there.
    const bool inRange = address <= static_cast<std::uint32_t>(m_transfer.data.size());
    // An address equal to the data size is in range and brings the final block. A larger one is
    // ignored in favour of the offset after the current block.
    sendBlock(inRange ? static_cast<int>(address) : m_transfer.offset + m_transfer.length);
}

void CLoggerSimulator::finishTransfer()
{
    m_state = State::Idle;
    m_transfer = Transfer();
}

void CLoggerSimulator::CheckTimers()
{
    std::lock_guard lock(m_mutex);
    // Waiting for upload data has no time limit. Each resend goes through queueBlock, which starts
    // the time anew.
    if (m_state != State::AwaitAck && m_state != State::AwaitGoAhead)
        return;
    const auto waited = std::chrono::steady_clock::now() - m_sentAt;
    if (waited >= std::chrono::milliseconds(m_options.ackTimeoutMs))
        resendCurrent();
}

SimSuitcase* CLoggerSimulator::connectedSuitcase()
{
    return suitcase(m_connected);
}

SimSuitcase* CLoggerSimulator::suitcase(std::uint8_t number)
{
    auto found = m_suitcases.find(number);
    return found == m_suitcases.end() ? nullptr : &found->second;
}

SimLogger* CLoggerSimulator::addressedLogger(std::uint32_t address)
{
    SimSuitcase* holder = m_options.mode == LinkMode::Usb ? connectedSuitcase()
        : m_options.mode == LinkMode::Bus                 ? suitcase(0)
                                                          : suitcase(suitcaseOf(address));
    return holder ? holder->Logger(positionOf(address)) : nullptr;
}

// On a chain 0x0203 reaches one logger, 0x0200 all of suitcase 2, and 0 the loggers of every
// suitcase. In USB mode the suitcase byte is ignored and the connected suitcase alone is reached.
std::vector<SimLogger*> CLoggerSimulator::reachedLoggers(std::uint32_t address)
{
    std::vector<SimLogger*> reached;
    const bool everySuitcase = (address & 0xFFFF) == 0 && m_options.mode != LinkMode::Usb;
    for (auto& [number, held] : m_suitcases) {
        const bool thisSuitcase = m_options.mode == LinkMode::Usb ? number == m_connected
            : m_options.mode == LinkMode::Bus                     ? number == 0
                                                                  : number == suitcaseOf(address);
        if (!everySuitcase && !thisSuitcase)
            continue;
        for (auto& [position, logger] : held.loggers) {
            if (positionOf(address) == 0 || positionOf(address) == position)
                reached.push_back(&logger);
        }
    }
    return reached;
}

bool CLoggerSimulator::takeFault(SimFault fault, int blockIndex)
{
    // An index of -1 on either side matches any block. The oldest match is taken and removed, so a
    // fault armed twice strikes twice.
    const auto found = std::find_if(m_faults.begin(), m_faults.end(), [&](const auto& pending) {
        return pending.first == fault && (pending.second == blockIndex || pending.second == -1 || blockIndex == -1);
    });
    if (found == m_faults.end())
        return false;
    // A split of every block stays armed.
    if (!(fault == SimFault::SplitBlock && found->second == -1))
        m_faults.erase(found);
    return true;
}
