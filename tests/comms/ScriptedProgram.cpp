/*
 * Plays the program's end of the line on a raw descriptor, with poll and a time limit deciding
 * when the other side has gone quiet. Incoming bytes pass through one read loop whose parser turns
 * them into frame events for a callback; the callback sends the answers and says when to stop. A
 * download is two such passes in a fixed order: the announcement with its go-ahead, then the data
 * blocks.
 */
#include "ScriptedProgram.h"

#include "comms/FrameCodec.h"

#include <QtEndian>
#include <chrono>
#include <poll.h>
#include <unistd.h>

void ScriptedProgram::Send(const QByteArray& bytes) const
{
    // A write may take only part of the bytes, so the position moves by what was taken; when
    // nothing was taken, the rest is tried again after 1 ms.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(m_fd, bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written));
        if (count > 0)
            written += count;
        else
            ::usleep(1000);
    }
}

void ScriptedProgram::SendInChunks(const QByteArray& bytes, int chunk) const
{
    // `chunk` must be above zero for the loop to advance. 45 bytes in chunks of 20 go out as 20,
    // 20 and 5.
    for (qsizetype start = 0; start < bytes.size(); start += chunk) {
        Send(bytes.mid(start, chunk));
        ::usleep(2000);
    }
}

QByteArray ScriptedProgram::Read(int firstByteMs, int quietMs) const
{
    QByteArray bytes;
    char buffer[4096];
    pollfd poller{m_fd, POLLIN, 0};
    while (poll(&poller, 1, bytes.isEmpty() ? firstByteMs : quietMs) > 0) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        bytes.append(buffer, static_cast<int>(count));
    }
    return bytes;
}

bool ScriptedProgram::readFrames(const std::function<bool(const FrameEvent&)>& onFrame, int quietMs) const
{
    // One parser serves the whole call, so a frame split over two reads is still joined. Events
    // behind the one that ends the call are dropped.
    CBlockParser parser(FrameDialect::LoggerBlocks());
    char buffer[4096];
    pollfd poller{m_fd, POLLIN, 0};
    while (poll(&poller, 1, quietMs) > 0) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            return false;
        for (const FrameEvent& event : parser.FeedAll(QByteArray(buffer, static_cast<int>(count)))) {
            if (onFrame(event))
                return true;
        }
    }
    return false;
}

ScriptedProgram::Reply ScriptedProgram::ReceiveBlocks(const QString& path, int quietMs) const
{
    Reply reply;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return reply;
    BlockAddressState state;
    auto answer = [&](std::uint8_t code, std::uint32_t address) { Send(BuildAcknowledgeFrame(code, address)); };
    reply.complete = readFrames([&](const FrameEvent& block) {
        if (!block.good()) {
            ++reply.rejected;
            answer(AckCode::Reject, state.expected);
            return false;
        }
        std::uint32_t address = block.address;
        if (block.type != BlockType::Final && block.type != BlockType::Restart) {
            const AddressCheck check = CheckBlockAddress(state, block.address);
            if (check.verdict != AddressVerdict::Accept) {
                ++(check.verdict == AddressVerdict::Repeated ? reply.repeats : reply.rejected);
                // A repeat is accepted again without being written a second time, and both answers
                // name the address still expected.
                answer(check.verdict == AddressVerdict::Repeated ? AckCode::Accept : AckCode::Reject, state.expected);
                return false;
            }
            address = check.address;
        }
        ++reply.accepted;
        AppendBlockRecord(file, block, address);
        const std::uint32_t next = address + static_cast<std::uint32_t>(block.data.size());
        answer(AckCode::Accept, next);
        state.blocksCounted = block.type == BlockType::Restart ? 0 : state.blocksCounted + 1;
        state.totalData += static_cast<std::uint32_t>(block.data.size());
        // A restart block is recorded and answered, but the expected address stays where it was.
        if (block.type != BlockType::Restart) {
            state.lastGood = address;
            state.expected = next;
        }
        return block.type == BlockType::Final;
    }, quietMs);
    return reply;
}

ScriptedProgram::Reply ScriptedProgram::ReceiveDownload(const QString& path, std::uint32_t& announced, int quietMs) const
{
    const bool heard = readFrames([&](const FrameEvent& block) {
        // The count takes four bytes and one more must follow; a damaged or shorter block gets no
        // answer and the wait goes on.
        if (!block.good() || block.data.size() < 5)
            return false;
        announced = qFromLittleEndian<std::uint32_t>(block.data.constData());
        Send(BuildGoAheadFrame('D'));
        return true;
    }, quietMs);
    return heard ? ReceiveBlocks(path, quietMs) : Reply();
}
