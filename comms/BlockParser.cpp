/*
 * Turns a raw byte stream into frame events, one byte at a time. Outside a frame it waits for a
 * SYN and a type byte the dialect knows; inside, it collects unescaped bytes in m_decoded until
 * the length field fixes the total size, then tests the check bytes. Progress lives in members, so
 * a frame may span several Feed calls. Good and bad frames alike end in finish, which fills the
 * single event slot and resets the progress, so the event must be taken before the next frame
 * ends.
 */
#include "comms/BlockParser.h"

#include "comms/FrameCodec.h"

#include <utility>

namespace {

// Type, three address bytes.
constexpr int kAddressEnd = 4;
// Two check bytes close every frame.
constexpr int kCheckBytes = 2;

}

FrameDialect FrameDialect::LoggerBlocks()
{
    // Widths and maxData start at zero, so unlisted types start no frame, and without maxData a
    // frame that announces data would end as TooLong.
    FrameDialect dialect;
    for (std::uint8_t type : {BlockType::Data, BlockType::Final, BlockType::Restart, BlockType::Data16, BlockType::Data24})
        dialect.lengthWidth[type] = static_cast<std::uint8_t>(BlockLengthWidth(type));
    dialect.maxData = kMaxBlockData;
    return dialect;
}

FrameDialect FrameDialect::ProgramFrames()
{
    FrameDialect dialect;
    dialect.lengthWidth[FrameKind::Command] = 1;
    dialect.lengthWidth[FrameKind::Acknowledge] = 1;
    dialect.lengthWidth[FrameKind::GoAhead] = 1;
    dialect.lengthWidth[FrameKind::UploadData] = 3;
    dialect.maxData = kMaxBlockData;
    return dialect;
}

CBlockParser::CBlockParser(FrameDialect dialect, int heldLimit)
    : m_dialect(dialect)
    , m_heldLimit(heldLimit)
{
}

int CBlockParser::Feed(const std::uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i) {
        if (feedByte(bytes[i]))
            return i + 1;
    }
    return count;
}

int CBlockParser::Feed(const QByteArray& bytes)
{
    return Feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
}

std::vector<FrameEvent> CBlockParser::FeedAll(const QByteArray& bytes)
{
    std::vector<FrameEvent> events;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    int done = 0;
    // A frame still open when the bytes run out gives no event; its progress stays for the next
    // call.
    while (done < bytes.size()) {
        done += Feed(data + done, bytes.size() - done);
        if (m_hasEvent)
            events.push_back(TakeEvent());
    }
    return events;
}

FrameEvent CBlockParser::TakeEvent()
{
    m_hasEvent = false;
    return std::exchange(m_event, FrameEvent());
}

// Leaves m_event and m_hasEvent alone, so finish can call it after filling the event.
void CBlockParser::Reset()
{
    m_synSeen = false;
    m_typeEscaped = false;
    m_inFrame = false;
    m_dlePending = false;
    m_held = 0;
    m_expectedLength = -1;
    m_decoded.clear();
}

bool CBlockParser::feedByte(std::uint8_t byte)
{
    if (!m_inFrame)
        return feedOutside(byte);

    if (++m_held > m_heldLimit)
        return finish(FrameError::Overflow);
    if (byte == FrameControl::SYN) {
        // Inside a frame a SYN is always escaped (and never follows a DLE),
        // so a bare one begins the next frame: this one lost its end.
        finish(FrameError::Truncated);
        // Set after finish, whose Reset clears it; this SYN then already counts as the start of
        // the next frame.
        m_synSeen = true;
        return true;
    }
    if (m_dlePending) {
        m_dlePending = false;
        return appendDecoded(static_cast<std::uint8_t>(byte - FrameControl::EscapeOffset));
    }
    if (byte == FrameControl::DLE) {
        m_dlePending = true;
        return false;
    }
    return appendDecoded(byte);
}

bool CBlockParser::feedOutside(std::uint8_t byte)
{
    // A type byte that is a control value (the go-ahead's 0x04) arrives
    // escaped; any other escaped type byte is not a frame.
    if (m_synSeen && m_typeEscaped) {
        const auto type = static_cast<std::uint8_t>(byte - FrameControl::EscapeOffset);
        if (IsControlByte(type) && m_dialect.lengthWidth[type] != 0)
            return startFrame(type, 2);
    } else if (m_synSeen && m_dialect.lengthWidth[byte] != 0) {
        return startFrame(byte, 1);
    }
    // A DLE right after a SYN keeps the start alive until the type byte follows; a fresh SYN
    // begins the wait again.
    m_typeEscaped = m_synSeen && byte == FrameControl::DLE;
    m_synSeen = byte == FrameControl::SYN || m_typeEscaped;
    return false;
}

bool CBlockParser::startFrame(std::uint8_t type, int rawBytes)
{
    m_synSeen = false;
    m_typeEscaped = false;
    m_inFrame = true;
    m_held = rawBytes;
    m_decoded = QByteArray(1, static_cast<char>(type));
    return false;
}

bool CBlockParser::appendDecoded(std::uint8_t byte)
{
    m_decoded.append(static_cast<char>(byte));
    const int width = m_dialect.lengthWidth[static_cast<std::uint8_t>(m_decoded[0])];
    const int lengthEnd = kAddressEnd + width;
    // True once per frame, when the last length byte arrives. With width 1 and length 5, lengthEnd
    // is 5 and the whole frame takes 5 + 5 + 2 = 12 bytes; the data then fills offsets 5 to 9 and
    // the check bytes 10 and 11.
    if (m_decoded.size() == lengthEnd) {
        const std::uint32_t length = fieldAt(kAddressEnd, width);
        if (length > static_cast<std::uint32_t>(m_dialect.maxData))
            return finish(FrameError::TooLong);
        m_expectedLength = lengthEnd + static_cast<int>(length) + kCheckBytes;
    }
    if (m_expectedLength < 0 || m_decoded.size() < m_expectedLength)
        return false;

    const auto* body = reinterpret_cast<const std::uint8_t*>(m_decoded.constData());
    const int sumEnd = m_expectedLength - kCheckBytes;
    const bool matches = FrameSumMatches(body, sumEnd, body[sumEnd], body[sumEnd + 1]);
    m_event.data = m_decoded.mid(lengthEnd, sumEnd - lengthEnd);
    return finish(matches ? FrameError::None : FrameError::CheckBytes);
}

// Reads type and address from m_decoded before Reset empties it. The result is true for every
// error value, so callers can return it directly as "the frame ended".
bool CBlockParser::finish(FrameError error)
{
    m_event.error = error;
    m_event.type = static_cast<std::uint8_t>(m_decoded.isEmpty() ? 0 : m_decoded[0]);
    m_event.address = m_decoded.size() >= kAddressEnd ? fieldAt(1, 3) : 0;
    if (error != FrameError::None && error != FrameError::CheckBytes)
        m_event.data.clear();
    m_hasEvent = true;
    Reset();
    return true;
}

std::uint32_t CBlockParser::fieldAt(int offset, int width) const
{
    std::uint32_t value = 0;
    // The low byte comes first, so the loop runs from the last byte down: 34 12 00 gives 0x001234.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(m_decoded[offset + i]);
    return value;
}
